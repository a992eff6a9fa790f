// FOUNDATION Fieldbus H1 and Block Type Manager communication documents. A transaction carries
// one service element of the FF H1 namespace; the Block Type Manager relay hands such elements
// from one document to the other as IXMLDOMNode.
#include "framework/xml/xmlcommunication.h"

#include <climits>

namespace OrvFDT::xml {

namespace {

// Builds and reads fieldbus messages as XML. Send members check the values they can check, start
// the content element in m_doc, add a service element below it where one is needed, and report
// through Accept or Refuse. Recv members look up the expected element, read its attributes through
// a Reader that remembers failures, and fill the caller's variables once everything has been read.
// PutServiceNode and TakeServiceNode carry whole service elements instead, using the kServices
// table, and serve both communication classes. The document in m_doc is the state that links one
// call to the next.
const std::vector<const char*> kFFContents = {
    "ConnectRequest", "ConnectResponse", "DisconnectRequest", "DisconnectResponse", "TransactionRequest",
    "TransactionResponse", "CommunicationError", "SequenceBegin", "SequenceStart", "SequenceEnd", "Abort",
};

// Links a service element name to its direction (true for a request) and to the
// CommunicationContent value callers use for it. FFServiceOf searches this table, so the node
// relay, GetTransactionType and GetSmFindTagQueryType recognise a service only through its row. A
// new service needs a row here even though BeginService and ExpectService work from the bare name
// and would run without it.
const FFService kServices[] = {
    {"FmsInitiateRequest", true, FmsInitiateRequest},
    {"FmsAbortRequest", true, FmsAbortRequest},
    {"FmsStatusRequest", true, FmsStatusRequest},
    {"FmsIdentifyRequest", true, FmsIdentifyRequest},
    {"FmsReadRequest", true, FmsReadRequest},
    {"FmsWriteRequest", true, FmsWriteRequest},
    {"FmsGetOdRequestNamed", true, FmsGetOdRequestNamed},
    {"FmsGetOdRequestIndexed", true, FmsGetOdRequestIndexed},
    {"SmSetPDTagRequest", true, SmSetPDTagRequest},
    {"SmSetAddressRequest", true, SmSetAddressRequest},
    {"SmClearAddressRequest", true, SmClearAddressRequest},
    {"SmIdentifyRequest", true, SmIdentifyRequest},
    {"SmFindTagQueryPD", true, SmFindTagQueryPD},
    {"SmFindTagQueryVFD", true, SmFindTagQueryVFD},
    {"SmFindTagQueryFB", true, SmFindTagQueryFB},
    {"ReadRequest", true, ReadRequest},
    {"WriteRequest", true, WriteRequest},
    {"FmsInitiateResponse", false, FmsInitiateResponse},
    {"FmsInitiateError", false, FmsInitiateError},
    {"FmsAbortIndication", false, FmsAbortIndication},
    {"FmsStandardResponse", false, FmsStandardResponse},
    {"FmsStatusResponse", false, FmsStatusResponse},
    {"FmsServiceError", false, FmsServiceError},
    {"FmsServiceErrorOd", false, FmsServiceErrorOd},
    {"FmsIdentifyResponse", false, FmsIdentifyResponse},
    {"FmsReadResponse", false, FmsReadResponse},
    {"FmsGetOdResponse", false, FmsGetOdResponse},
    {"SmStandardResponse", false, SmStandardResponse},
    {"SmIdentifyResponse", false, SmIdentifyResponse},
    {"SmFindTagReplyPD", false, SmFindTagReplyPD},
    {"SmFindTagReplyVFD", false, SmFindTagReplyVFD},
    {"SmFindTagReplyFB", false, SmFindTagReplyFB},
    {"ReadResponse", false, ReadResponse},
    {"WriteResponse", false, WriteResponse},
};

// The direction flag used throughout this file picks the wrapper element here, so writers and
// readers of a service agree on the wrapper as long as they pass the same flag.
const char* TransactionOf(bool request) { return request ? "TransactionRequest" : "TransactionResponse"; }

// Identifiers of 16 bits travel as SHORT; the documents write them unsigned.
long long U16(SHORT v) { return static_cast<uint16_t>(v); }
// The way back from the unsigned document value to the signed COM type keeps the bit pattern. A
// document value of 40000 becomes the SHORT -25536, and U16 turns that into 40000 again. Readers
// limit the value to 0..65535 first, so the inner cast loses nothing.
SHORT S16(long long v) { return static_cast<SHORT>(static_cast<uint16_t>(v)); }

// An optional VARIANT argument: ok false for a value of the wrong kind or range.
struct IntArg {
    // Stays true for an argument that was left out: missing is allowed, and only a value that is
    // present but unusable turns it false. Test this before looking at value.
    bool ok = true;
    // Empty both for a missing argument and for a bad one, so it can't tell the two apart without
    // ok.
    std::optional<long long> value;
};
// Sorts an optional argument into three outcomes. With the range 0..65535, a missing VARIANT gives
// ok without a value, 1200 gives ok with 1200, and 70000 gives not ok. Callers convert all their
// arguments this way before they begin an element, so that a bad one is refused while the document
// is still as it was.
IntArg IntArgOf(const VARIANT& v, long long lo, long long hi)
{
    long long n = 0;
    switch (IntegerOf(&v, n)) {
    case VariantInt::missing: return {};
    case VariantInt::bad: return {false, std::nullopt};
    case VariantInt::ok: break;
    }
    // Both limits belong to the range, so with 0..255 the value 255 passes and 256 is refused.
    if (n < lo || n > hi)
        return {false, std::nullopt};
    return {true, n};
}

// The truth-value counterpart of IntArg, with the same reading of its two members: ok without a
// value means the caller left the argument out.
struct BoolArg {
    bool ok = true;
    std::optional<bool> value;
};
BoolArg BoolArgOf(const VARIANT& v)
{
    if (IsMissing(&v))
        return {};
    // An empty result here means the VARIANT holds something that can't be taken as a truth value,
    // since missing arguments have already returned above.
    auto b = BoolOf(&v);
    return b ? BoolArg{true, b} : BoolArg{false, std::nullopt};
}

// An argument without a value writes no attribute at all, which GetOptInt later reports as
// VT_EMPTY. An omitted argument therefore stays distinguishable from an explicit 0. Callers test
// ok beforehand, because a bad argument would be skipped here just as quietly.
void SetOpt(xmlNode* e, const char* name, const IntArg& a)
{
    if (a.value)
        SetAttrInt(e, name, *a.value);
}
// As above, a missing truth value leaves the attribute out instead of writing false, so the
// receiver can tell "not stated" from "no".
void SetOpt(xmlNode* e, const char* name, const BoolArg& a)
{
    if (a.value)
        SetAttrBool(e, name, *a.value);
}

// The attribute as VT_I4 (VT_UI4 above the signed range), VT_EMPTY when absent.
void GetOptInt(Reader& r, xmlNode* e, const char* name, long long lo, long long hi, VARIANT* out)
{
    // Clearing comes before the test for the attribute because the empty VARIANT is itself the
    // answer when the attribute is absent.
    VariantClear(out);
    if (!HasAttr(e, name))
        return;
    // A present but unreadable or out-of-range value is recorded in the Reader, not reported here.
    // Callers must check r.ok() before they pass the VARIANT on.
    const long long n = r.Int(name, lo, hi);
    // VT_I4 ends at 2147483647, so an index such as 3000000000 would turn negative in it. That
    // value goes out as VT_UI4, while 5 stays a plain VT_I4. Receivers of unsigned 32-bit
    // attributes must be ready for both types.
    if (n > INT32_MAX) {
        out->vt = VT_UI4;
        out->ulVal = static_cast<ULONG>(n);
    } else {
        PutInt(out, static_cast<LONG>(n));
    }
}

void GetOptBool(Reader& r, xmlNode* e, const char* name, VARIANT* out)
{
    // As in GetOptInt, an absent attribute leaves VT_EMPTY behind rather than a false value.
    VariantClear(out);
    if (HasAttr(e, name))
        PutBool(out, r.Bool(name));
}

// The object an FMS read or write request addresses: index and sub-index, which the request
// must carry, and the access flags it may carry.
struct FmsObjectAddress {
    // Held in CComVariant so that values already read are released on their own when a later
    // attribute fails and the caller's variables stay untouched.
    CComVariant index, sub, readAccess, writeAccess;

    FmsObjectAddress(Reader& r, xmlNode* e)
    {
        // These two reads throw their values away. Their purpose is to make the Reader record an
        // error when an attribute is missing, because GetOptInt below accepts absence without
        // complaint. Removing them would turn index and subIndex into optional attributes.
        r.Int("index", 0, UINT32_MAX);
        r.Int("subIndex", 0, UINT32_MAX);
        GetOptInt(r, e, "index", 0, UINT32_MAX, &index);
        GetOptInt(r, e, "subIndex", 0, UINT32_MAX, &sub);
        GetOptBool(r, e, "readAccess", &readAccess);
        GetOptBool(r, e, "writeAccess", &writeAccess);
    }

    // Hands the four values over to the caller's VARIANTs, leaving this object empty. It belongs
    // after a successful r.ok(), since the constructor collects values even when one of them
    // failed. The parameters run index, sub-index, read, write, which is not the order of the Recv
    // members' own parameters.
    void Detach(VARIANT* indexOut, VARIANT* subOut, VARIANT* readOut, VARIANT* writeOut)
    {
        index.Detach(indexOut);
        sub.Detach(subOut);
        readAccess.Detach(readOut);
        writeAccess.Detach(writeOut);
    }
};

// Hex bytes in any accepted spelling, written in the documents' own.
std::optional<std::string> NormalHex(BSTR text)
{
    auto bytes = ParseHexBytes(Utf8(text));
    if (!bytes)
        return std::nullopt;
    // Parsing and writing again gives equal bytes equal text in the document, whatever spelling
    // the caller used, and proves the text is valid hex before any element is started.
    return HexBytes(*bytes);
}

// Translates a content value into the element that starts such a document. The data exchange
// values map to the Transaction elements, the one place where the two names differ in more than a
// shortened word. A value without a content element of its own, such as FmsReadRequest, gives
// null, which Init takes as "start nothing".
const char* ElementOfContent(CommunicationContent c)
{
    switch (c) {
    case ConnectRequest: return "ConnectRequest";
    case ConnectResponse: return "ConnectResponse";
    case DisconnectRequest: return "DisconnectRequest";
    case DisconnectResponse: return "DisconnectResponse";
    case DataExchangeRequest: return "TransactionRequest";
    case DataExchangeResponse: return "TransactionResponse";
    case CommError: return "CommunicationError";
    default: return nullptr;
    }
}

}  // namespace

// Uses kFFContents, which must stay defined above this constant: within one source file such
// objects are initialised from top to bottom. The namespace given here is also the one FFServiceOf
// demands of a service element.
const Kind kFFH1Communication{"FF H1 communication document", "urn:orvfdt:fdt:ffh1-communication:1",
                              "ffh1-communication.xsd", kFFContents, true};
// Its content elements are a subset of the FF H1 ones, without the sequence and abort elements.
// The service elements inside its transactions still belong to the FF H1 namespace, which is what
// lets a node pass between the two document kinds unchanged.
const Kind kBTMCommunication{"Block Type Manager communication document", "urn:orvfdt:fdt:btm-communication:1",
                             "btm-communication.xsd",
                             {"ConnectRequest", "ConnectResponse", "DisconnectRequest", "DisconnectResponse",
                              "TransactionRequest", "TransactionResponse", "CommunicationError"},
                             true};

// Finds the table row of a service element, or null if the element is not one. The result points
// into the static table, so callers keep it freely and must not delete it. Null is a permitted
// argument, which lets callers pass the result of FirstElement straight in.
const FFService* FFServiceOf(xmlNode* element)
{
    // The namespace is compared before the name, so an element that merely shares a name with a
    // service, such as a ReadRequest from another vocabulary, is not taken for one. An element
    // without a namespace is rejected too.
    if (!element || !element->ns || !xmlStrEqual(element->ns->href, BAD_CAST kFFH1Communication.ns))
        return nullptr;
    for (const FFService& s : kServices)
        if (xmlStrEqual(element->name, BAD_CAST s.element))
            return &s;
    return nullptr;
}

// Puts a caller's DOM node into the document as the service of a new transaction. The node has to
// pass three checks: it can be imported within the limits, it is a service of the wanted
// direction, and its content value equals cc. The transaction element is started after all three,
// so a refusal keeps the previous content.
HRESULT PutServiceNode(Document& doc, bool request, IXMLDOMNode* node, CommunicationContent cc, BSTR commreference,
                       VARIANT_BOOL* result)
{
    if (!node || !result)
        return E_POINTER;
    // The node is taken into a scratch tree first, so that a refused node leaves the document alone.
    DocPtr scratch(xmlNewDoc(BAD_CAST "1.0"));
    // ImportNode needs a parent element to attach its copy to, hence the throwaway root. DocPtr
    // frees the scratch tree, including that copy, on every way out.
    xmlNode* holder = xmlNewDocNode(scratch.get(), nullptr, BAD_CAST "scratch", nullptr);
    xmlDocSetRootElement(scratch.get(), holder);
    xmlNode* copy = nullptr;
    // The size and depth limits of the document's own settings also apply to nodes that come from
    // outside, not just to parsed text.
    Status s = ImportNode(node, holder, doc.settings().limits, &copy);
    if (!s.ok())
        return doc.Refuse(result, s.text);
    const FFService* service = FFServiceOf(copy);
    // Stops a response from being wrapped in a request and the reverse. With request true, an
    // FmsReadResponse node is found in the table but refused, since its row says false.
    if (!service || service->request != request)
        return doc.Refuse(result, std::string("the node <") + reinterpret_cast<const char*>(copy->name) +
                                      "> is not an FF H1 " + (request ? "request" : "response") + " service");
    // The caller states the content separately from the node, and the two must agree. An
    // FmsReadRequest node passed with the value FmsWriteRequest is refused here instead of being
    // sent under the wrong label.
    if (cc != service->content)
        return doc.Refuse(result, "the content " + std::to_string(cc) + " does not name the node <" +
                                      service->element + ">");
    // From here on the document is being changed, so everything that can refuse the arguments has
    // to stay above this line.
    xmlNode* e = doc.Begin(TransactionOf(request));
    SetAttrBstr(e, "communicationReference", commreference);
    // The checked copy belongs to the scratch tree and is freed with it, so the document needs its
    // own. The argument 1 asks libxml2 for a deep copy with attributes, namespaces and children.
    xmlNode* moved = xmlDocCopyNode(copy, doc.doc(), 1);
    if (!moved)
        return E_OUTOFMEMORY;
    // Linking the copy below the transaction passes its ownership to the document tree; it must
    // not be freed separately afterwards.
    xmlAddChild(e, moved);
    return doc.Accept(result);
}

// The reverse of PutServiceNode: hands out the service element of a transaction as a DOM node,
// along with its content value and the reference. The node pointer is an in-out parameter, so the
// caller must set it to null or to an interface it owns before the call; an uninitialised pointer
// would be released below.
HRESULT TakeServiceNode(Document& doc, bool request, IXMLDOMNode** node, CommunicationContent* cc, BSTR* commreference,
                        VARIANT_BOOL* result)
{
    if (!node || !cc || !commreference || !result)
        return E_POINTER;
    // Leaves the function with a refusal when the document holds another content element.
    // Otherwise it provides e, the transaction element, and r, its Reader, which the following
    // lines use.
    ORV_EXPECT(doc, TransactionOf(request), result);
    // The reference is optional because some transactions have none, such as the one
    // SendFmsInitiateError writes.
    const std::string ref = r.OptText("communicationReference");
    // Only the first child element is looked at, in keeping with one service per transaction.
    xmlNode* serviceElement = FirstElement(e);
    const FFService* service = FFServiceOf(serviceElement);
    if (!service)
        return doc.Refuse(result, std::string("its ") + TransactionOf(request) + " holds no FF H1 service");
    IXMLDOMNode* made = nullptr;
    // The new node is made before any out-parameter changes, so a failure here leaves the caller
    // with the node it passed in.
    HRESULT hr = MakeNode(serviceElement, &made);
    if (FAILED(hr))
        return hr;
    // The caller's old interface gives up its reference now that its replacement exists. A caller
    // may thus reuse one variable over several messages without releasing it in between.
    if (*node)
        (*node)->Release();
    *node = made;
    *cc = service->content;
    Put(commreference, ref);
    return doc.Accept(result);
}

// ---- FF H1 ---------------------------------------------------------------------------------------

xmlNode* CXMLFFH1Communication::BeginService(bool request, const char* service, BSTR commreference)
{
    // Starts the transaction and returns the service element below it, to which Send members add
    // their attributes. The communication reference goes on the outer element and not on the
    // service. Since this changes the document, callers finish checking their arguments before
    // they call it.
    xmlNode* e = m_doc.Begin(TransactionOf(request));
    SetAttrBstr(e, "communicationReference", commreference);
    return AddElement(e, service);
}

// Finds the service element a Recv member wants, or returns null with the reason stored in the
// document, which the caller then passes on through Refused. The reference is taken from the
// transaction around the service and is written only on success.
xmlNode* CXMLFFH1Communication::ExpectService(bool request, const char* service, std::string* reference)
{
    xmlNode* e = m_doc.Expect(TransactionOf(request));
    if (!e)
        return nullptr;
    xmlNode* s = FirstElement(e);
    // An empty transaction and one with a different service both fail, and the stored text names
    // what was found. If an FmsWriteRequest is there when FmsReadRequest is wanted, the text says
    // that it holds a FmsWriteRequest.
    if (!s || !xmlStrEqual(s->name, BAD_CAST service)) {
        m_doc.SetError(std::string(m_doc.kind().title) + ": its " + TransactionOf(request) + " holds " +
                       (s ? std::string("a ") + reinterpret_cast<const char*>(s->name) : std::string("nothing")) +
                       ", not a " + service);
        return nullptr;
    }
    // A missing attribute doesn't fail the call; AttrOr supplies a fallback, so a transaction
    // without a reference can still be read.
    if (reference)
        *reference = AttrOr(e, "communicationReference");
    return s;
}

// The service element a Recv member reads (as e, with its Reader r and the transaction's
// reference), or the refusal.
#define ORV_SERVICE(request, name, result)                 \
    std::string reference;                                 \
    xmlNode* e = ExpectService(request, name, &reference); \
    if (!e)                                                \
        return m_doc.Refused(result);                      \
    Reader r(m_doc, e)

STDMETHODIMP CXMLFFH1Communication::get_Content(CommunicationContent* result) { return GetContent(m_doc, m_content, result); }
STDMETHODIMP CXMLFFH1Communication::get_CommunicationReference(BSTR* result) { return GetReference(m_doc, result); }

STDMETHODIMP CXMLFFH1Communication::SendConnectRequest(VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The message is the bare element. Its presence alone carries the request, so nothing is added
    // to it.
    m_doc.Begin("ConnectRequest");
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvConnectRequest(VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // There is nothing to read, so finding the element is the whole test. Expect has kept the
    // reason if it is absent, and Refused reports that.
    return m_doc.Expect("ConnectRequest") ? m_doc.Accept(result) : m_doc.Refused(result);
}

// This member and the disconnect, abort, sequence start and sequence end members below carry
// nothing but a communication reference. They share SendReference and RecvReference and differ in
// the element name, which has to be identical in a Send member and its Recv partner.
STDMETHODIMP CXMLFFH1Communication::SendConnectResponse(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "ConnectResponse", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvConnectResponse(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "ConnectResponse", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::SendDisconnectRequest(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectRequest", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvDisconnectRequest(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectRequest", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::SendDisconnectResponse(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectResponse", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvDisconnectResponse(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectResponse", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::SendAbort(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "Abort", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvAbort(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "Abort", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::SendSequenceStart(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceStart", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvSequenceStart(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceStart", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::SendSequenceEnd(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceEnd", commreference, result);
}
STDMETHODIMP CXMLFFH1Communication::RecvSequenceEnd(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceEnd", commreference, result);
}

STDMETHODIMP CXMLFFH1Communication::SendSequenceBegin(BSTR commreference, VARIANT varLongsequenecTime,
                                                      VARIANT varLongdelayTime, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Both times are mandatory, unlike the optional arguments handled by IntArgOf: here a missing
    // VARIANT counts as an error, because anything other than VariantInt::ok is refused. The
    // limits match those RecvSequenceBegin reads with, so a document written here can be read
    // back.
    long long sequence = 0, delay = 0;
    if (IntegerOf(&varLongsequenecTime, sequence) != VariantInt::ok || sequence < INT32_MIN || sequence > INT32_MAX ||
        IntegerOf(&varLongdelayTime, delay) != VariantInt::ok || delay < INT32_MIN || delay > INT32_MAX)
        return m_doc.Refuse(result, "the sequence and delay times must be 32-bit integers");
    xmlNode* e = m_doc.Begin("SequenceBegin");
    SetAttrBstr(e, "communicationReference", commreference);
    SetAttrInt(e, "sequenceTime", sequence);
    SetAttrInt(e, "delayTime", delay);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSequenceBegin(BSTR* commreference, VARIANT* varLongsequenceTime,
                                                      VARIANT* varLongdelayTime, VARIANT_BOOL* result)
{
    if (!commreference || !varLongsequenceTime || !varLongdelayTime || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "SequenceBegin", result);
    const std::string ref = r.Text("communicationReference");
    const long long sequence = r.Int("sequenceTime", INT32_MIN, INT32_MAX);
    const long long delay = r.Int("delayTime", INT32_MIN, INT32_MAX);
    // The three values go out together or not at all. Done then turns the Reader's state into the
    // result, which is why it is called in both cases.
    if (r.ok()) {
        Put(commreference, ref);
        PutInt(varLongsequenceTime, static_cast<LONG>(sequence));
        PutInt(varLongdelayTime, static_cast<LONG>(delay));
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendCommunicationError(BSTR tag, FDTCommunicationError err, BSTR errorCode,
                                                           BSTR descriptor, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The shared helper checks the error value and writes the common part. It returns null when it
    // refuses and has then stored the reason, so Refused is used here rather than Refuse with a
    // new text.
    xmlNode* e = BeginCommunicationError(m_doc, tag, err);
    if (!e)
        return m_doc.Refused(result);
    SetAttrBstr(e, "errorCode", errorCode);
    SetAttrBstr(e, "descriptor", descriptor);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err,
                                                           VARIANT_BOOL* result)
{
    return RecvError(m_doc, tag, descriptor, err, result);
}

// This class sends transaction requests and receives transaction responses as nodes. The Block
// Type Manager class does the opposite with the same two helpers, so a request can travel from one
// to the other and its response back.
STDMETHODIMP CXMLFFH1Communication::SendTransactionRequest(IXMLDOMNode* fmsnode, CommunicationContent cc,
                                                           BSTR commreference, VARIANT_BOOL* result)
{
    return PutServiceNode(m_doc, true, fmsnode, cc, commreference, result);
}

STDMETHODIMP CXMLFFH1Communication::RecvTransactionResponse(IXMLDOMNode** fmsnode, CommunicationContent* cc,
                                                            BSTR* commreference, VARIANT_BOOL* result)
{
    return TakeServiceNode(m_doc, false, fmsnode, cc, commreference, result);
}

// Answers what the document is about at the finest level available. A TransactionRequest around an
// FmsReadRequest gives FmsReadRequest, not the general transaction value.
STDMETHODIMP CXMLFFH1Communication::GetTransactionType(CommunicationContent* transactionType, VARIANT_BOOL* result)
{
    if (!transactionType || !result)
        return E_POINTER;
    xmlNode* c = m_doc.Content();
    if (!c)
        return m_doc.Refuse(result, "it holds nothing");
    // Content such as ConnectRequest has no service below it. FirstElement then has nothing to
    // give, FFServiceOf answers null, and the content element itself decides the value.
    const FFService* service = FFServiceOf(FirstElement(c));
    *transactionType = service ? service->content : CommunicationContentOf(c);
    return m_doc.Accept(result);
}

// ---- FMS initiate --------------------------------------------------------------------------------------

STDMETHODIMP CXMLFFH1Communication::SendFmsInitiateRequest(BSTR commreference, BSTR connectoption, BSTR vfdTag,
                                                           BSTR pdTag, FFH1FmsInitiateInfo* info, VARIANT_BOOL* result)
{
    if (!info || !result)
        return E_POINTER;
    // An argument that is null or empty falls back to the matching member of info; SysStringLen
    // gives 0 for both. The same rule applies to the two tags below, so explicit arguments
    // override the structure one by one.
    const std::string optionText = Utf8(SysStringLen(connectoption) ? connectoption : info->connectoption);
    // The option may be given by name or as a number in text. The name is tried first, and a
    // number counts only if the table has a name for it.
    std::optional<LONG> option = ValueOf(kConnectOptions, optionText);
    if (!option) {
        auto n = ParseInteger(optionText);
        if (n && NameOf(kConnectOptions, static_cast<LONG>(*n)))
            option = static_cast<LONG>(*n);
    }
    if (!option)
        return m_doc.Refuse(result, "no connect option \"" + optionText + "\"");
    // Options are settled by now, so the element can be started without risk of a later refusal
    // from this member.
    xmlNode* e = BeginService(true, "FmsInitiateRequest", commreference);
    SetAttrEnum(e, "connectOption", kConnectOptions, *option);
    SetAttrBstr(e, "vfdTag", SysStringLen(vfdTag) ? vfdTag : info->vfdTag);
    SetAttrBstr(e, "pdTag", SysStringLen(pdTag) ? pdTag : info->tag);
    // The addresses come from info alone and have no overriding arguments. U16 keeps them unsigned
    // in the text: a SHORT of -1 is written as 65535, where a plain conversion would give -1 and
    // fall outside the reader's range.
    SetAttrInt(e, "linkId", U16(info->linkId));
    SetAttrInt(e, "nodeId", U16(info->nodeId));
    SetAttrInt(e, "selector", U16(info->selector));
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsInitiateRequest(
    FFConnectOption* connectoption, BSTR* commreference, BSTR* pdTag, VARIANT* varLongversionOdCalling,
    VARIANT* varLongprofileNumberCalling, VARIANT* varBoolaccessProtectionSupportedCalling,
    BSTR* passwordAndAccessGroupsCalling, SHORT* linkId, SHORT* nodeId, SHORT* selector, BSTR* vfdTag,
    VARIANT_BOOL* result)
{
    // All out-parameters are required, even those whose attributes are optional. An absent
    // attribute is reported as an empty VARIANT or string, not by passing null.
    if (!connectoption || !commreference || !pdTag || !varLongversionOdCalling || !varLongprofileNumberCalling ||
        !varBoolaccessProtectionSupportedCalling || !passwordAndAccessGroupsCalling || !linkId || !nodeId ||
        !selector || !vfdTag || !result)
        return E_POINTER;
    // Supplies reference, e and r, or returns the refusal. The transaction's reference is already
    // in a local string at this point, so it can be written along with everything else.
    ORV_SERVICE(true, "FmsInitiateRequest", result);
    const LONG option = r.Enum("connectOption", kConnectOptions);
    const std::string pd = r.Text("pdTag");
    const std::string vfd = r.Text("vfdTag");
    const long long link = r.Int("linkId", 0, 65535);
    const long long node = r.Int("nodeId", 0, 65535);
    const long long sel = r.Int("selector", 0, 65535);
    const std::string password = r.OptText("passwordAndAccessGroups");
    // Optional values wait in these temporaries until the whole message has been read; on a
    // failure they are dropped without touching the caller's VARIANTs.
    CComVariant version, profile, access;
    GetOptInt(r, e, "versionOd", INT32_MIN, INT32_MAX, &version);
    GetOptInt(r, e, "profileNumber", INT32_MIN, INT32_MAX, &profile);
    GetOptBool(r, e, "accessProtectionSupported", &access);
    // No out-parameter has been written before this test. A failed read leaves the caller with its
    // old values, never with half a message.
    if (r.ok()) {
        *connectoption = static_cast<FFConnectOption>(option);
        Put(commreference, reference);
        Put(pdTag, pd);
        Put(vfdTag, vfd);
        Put(passwordAndAccessGroupsCalling, password);
        *linkId = S16(link);
        *nodeId = S16(node);
        *selector = S16(sel);
        // The caller may pass a VARIANT that still holds a string or an interface, so its content
        // is released before the new value moves in. Detach transfers the value without a copy and
        // leaves the temporary empty.
        VariantClear(varLongversionOdCalling);
        version.Detach(varLongversionOdCalling);
        VariantClear(varLongprofileNumberCalling);
        profile.Detach(varLongprofileNumberCalling);
        VariantClear(varBoolaccessProtectionSupportedCalling);
        access.Detach(varBoolaccessProtectionSupportedCalling);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsInitiateResponse(BSTR commreference, VARIANT varShortversionOd,
                                                            VARIANT varShortprofileNumberCalled,
                                                            VARIANT varBoolaccessProtectionSupportedCalled,
                                                            VARIANT varShortpasswordAndAccessGroupsCalled,
                                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // All four values are optional, and the password is a number here although
    // RecvFmsInitiateRequest reads the attribute of that name in the request as text.
    const IntArg version = IntArgOf(varShortversionOd, 0, 65535);
    const IntArg profile = IntArgOf(varShortprofileNumberCalled, 0, 65535);
    const BoolArg access = BoolArgOf(varBoolaccessProtectionSupportedCalled);
    const IntArg password = IntArgOf(varShortpasswordAndAccessGroupsCalled, 0, 65535);
    // One combined test, so a single bad argument refuses the whole response before any element
    // exists. Omitted arguments pass, since their ok is true.
    if (!version.ok || !profile.ok || !access.ok || !password.ok)
        return m_doc.Refuse(result, "the initiate response values must be 16-bit numbers and a truth value");
    xmlNode* e = BeginService(false, "FmsInitiateResponse", commreference);
    SetOpt(e, "versionOd", version);
    SetOpt(e, "profileNumber", profile);
    SetOpt(e, "accessProtectionSupported", access);
    SetOpt(e, "passwordAndAccessGroups", password);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsInitiateResponse(BSTR* fmsreference, VARIANT_BOOL* result)
{
    if (!fmsreference || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsInitiateResponse", result);
    // The reference is the one value handed out; the optional attributes SendFmsInitiateResponse
    // may have written are not read. It needs no r.ok() test because nothing has been read through
    // r that could have failed.
    Put(fmsreference, reference);
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsInitiateError(VARIANT varChmaxFmsPduSendingCalled,
                                                         VARIANT varChmaxFmsPduReceivingCalled,
                                                         BSTR fmsFeaturesSupported, BYTE errorClass, BYTE errorCode,
                                                         VARIANT additionalCode, BSTR additionalDescription,
                                                         VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The sizes must fit in a byte: 255 is accepted and 256 is refused. Omitting either one is
    // allowed and leaves its attribute out.
    const IntArg sending = IntArgOf(varChmaxFmsPduSendingCalled, 0, 255);
    const IntArg receiving = IntArgOf(varChmaxFmsPduReceivingCalled, 0, 255);
    // The range spans both readings of a 16-bit number, from -32768 for a signed one up to 65535
    // for an unsigned one. The value is written as given, so -1 and 65535 stay different texts
    // although they share a bit pattern.
    const IntArg additional = IntArgOf(additionalCode, INT16_MIN, 65535);
    if (!sending.ok || !receiving.ok || !additional.ok)
        return m_doc.Refuse(result, "the PDU sizes must be bytes and the additional code a 16-bit number");
    // The initiate failed, so there is no communication reference.
    xmlNode* e = AddElement(m_doc.Begin("TransactionResponse"), "FmsInitiateError");
    SetAttrInt(e, "errorClass", errorClass);
    SetAttrInt(e, "errorCode", errorCode);
    SetAttrBstr(e, "fmsFeaturesSupported", fmsFeaturesSupported);
    SetAttrBstr(e, "additionalDescription", additionalDescription);
    SetOpt(e, "maxFmsPduSending", sending);
    SetOpt(e, "maxFmsPduReceiving", receiving);
    SetOpt(e, "additionalCode", additional);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsInitiateError(BYTE* errorClass, BYTE* errorCode, VARIANT_BOOL* result)
{
    if (!errorClass || !errorCode || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsInitiateError", result);
    // Values above 255 are refused rather than cut down, so the casts to BYTE below can't change
    // them.
    const long long c = r.Int("errorClass", 0, 255);
    const long long code = r.Int("errorCode", 0, 255);
    if (r.ok()) {
        *errorClass = static_cast<BYTE>(c);
        *errorCode = static_cast<BYTE>(code);
    }
    return r.Done(result);
}

// ---- FMS read, write, get OD -------------------------------------------------------------------------

STDMETHODIMP CXMLFFH1Communication::SendFmsReadRequest(BSTR commreference, ULONG Index, ULONG subindex,
                                                       VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(true, "FmsReadRequest", commreference);
    // Both numbers are unsigned 32-bit values and go into the document as such. FmsObjectAddress
    // reads them with the same upper limit of 4294967295.
    SetAttrInt(e, "index", Index);
    SetAttrInt(e, "subIndex", subindex);
    return m_doc.Accept(result);
}

// Mind the parameter order: the sub-index comes first and the index after the access flags, unlike
// in FmsObjectAddress.
STDMETHODIMP CXMLFFH1Communication::RecvFmsReadRequest(BSTR* commreference, VARIANT* varLongsubIndex,
                                                       VARIANT* varboolreadAccess, VARIANT* varboolwriteAccess,
                                                       VARIANT* varLongindex, VARIANT_BOOL* result)
{
    if (!commreference || !varLongsubIndex || !varboolreadAccess || !varboolwriteAccess || !varLongindex || !result)
        return E_POINTER;
    ORV_SERVICE(true, "FmsReadRequest", result);
    // Reads the whole address into temporaries and leaves any failure in r, which is why the test
    // follows directly.
    FmsObjectAddress address(r, e);
    if (r.ok()) {
        Put(commreference, reference);
        // The arguments are rearranged to the order Detach expects. Since all four are VARIANT
        // pointers, the compiler would not notice a swap.
        address.Detach(varLongindex, varLongsubIndex, varboolreadAccess, varboolwriteAccess);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsReadResponse(BSTR commreference, BSTR communicationData, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Converted before the response is started, so text that is not hexadecimal is refused while
    // the old content is still in place.
    auto data = NormalHex(communicationData);
    if (!data)
        return m_doc.Refuse(result, "the communication data must be hexadecimal bytes");
    SetAttr(BeginService(false, "FmsReadResponse", commreference), "communicationData", *data);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsReadResponse(BSTR* commreference, BSTR* data, VARIANT_BOOL* result)
{
    if (!commreference || !data || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsReadResponse", result);
    const std::vector<uint8_t> bytes = r.Bytes("communicationData");
    if (r.ok()) {
        Put(commreference, reference);
        // The bytes are written as text again instead of passing the attribute through, so the
        // caller gets the documents' own hex spelling even if the sender used another accepted
        // one.
        Put(data, HexBytes(bytes));
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsWriteRequest(BSTR commreference, ULONG Index, ULONG subindex, BSTR* data,
                                                        VARIANT_BOOL* result)
{
    // The data is passed by pointer here although it is only read, so the pointer itself has to be
    // checked before it is followed.
    if (!data || !result)
        return E_POINTER;
    // Same order as in SendFmsReadResponse: convert, refuse if needed, and then start the element.
    auto hex = NormalHex(*data);
    if (!hex)
        return m_doc.Refuse(result, "the communication data must be hexadecimal bytes");
    xmlNode* e = BeginService(true, "FmsWriteRequest", commreference);
    SetAttrInt(e, "index", Index);
    SetAttrInt(e, "subIndex", subindex);
    SetAttr(e, "communicationData", *hex);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsWriteRequest(BSTR* commreference, VARIANT* varLongsubIndex,
                                                        VARIANT* varboolreadAccess, VARIANT* varboolwriteAccess,
                                                        VARIANT* varLongindex, BSTR* communicationData,
                                                        VARIANT_BOOL* result)
{
    if (!commreference || !varLongsubIndex || !varboolreadAccess || !varboolwriteAccess || !varLongindex ||
        !communicationData || !result)
        return E_POINTER;
    ORV_SERVICE(true, "FmsWriteRequest", result);
    // The address and the data share one Reader, so the single r.ok() below covers both. Bad hex
    // data also holds back an address that was read correctly.
    FmsObjectAddress address(r, e);
    const std::vector<uint8_t> bytes = r.Bytes("communicationData");
    if (r.ok()) {
        Put(commreference, reference);
        Put(communicationData, HexBytes(bytes));
        address.Detach(varLongindex, varLongsubIndex, varboolreadAccess, varboolwriteAccess);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsStandardResponse(BSTR commreference, FFResponseType responseType,
                                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The check relies on the enumeration running without gaps from FmsWrite to FmsAbort. A type
    // added outside these two ends needs this test and the one in RecvFmsStandardResponse widened
    // together.
    if (responseType < FmsWrite || responseType > FmsAbort)
        return m_doc.Refuse(result, "no response type " + std::to_string(responseType));
    SetAttrInt(BeginService(false, "FmsStandardResponse", commreference), "responseType", responseType);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsStandardResponse(BSTR* commreference, FFResponseType* responseType,
                                                            VARIANT_BOOL* result)
{
    if (!commreference || !responseType || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsStandardResponse", result);
    // The same two limits as on the sending side, so the cast below produces a value inside that
    // span.
    const long long type = r.Int("responseType", FmsWrite, FmsAbort);
    if (r.ok()) {
        Put(commreference, reference);
        *responseType = static_cast<FFResponseType>(type);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsGetOdRequest(BSTR commreference, FFGetOdRequestType ReqType,
                                                        VARIANT_BOOL allAttributes, VARIANT_BOOL startFlag,
                                                        VARIANT requestId, VARIANT readAccess, VARIANT writeAccess,
                                                        VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The type must have a name in the table, because the attribute is written through that table
    // further down.
    if (!NameOf(kGetOdRequestTypes, ReqType))
        return m_doc.Refuse(result, "no object-dictionary request type " + std::to_string(ReqType));
    // Splits the request types into the two service elements: odIndex and odStartIndex use the
    // indexed one, the remaining named types the other.
    const bool indexed = ReqType == odIndex || ReqType == odStartIndex;
    VARIANT id;
    VariantInit(&id);
    // Follows a by-reference VARIANT to its value, so callers from script languages may pass a
    // variable. The id is mandatory, and a missing one is refused before the copy is tried.
    if (IsMissing(&requestId) || FAILED(VariantCopyInd(&id, &requestId)))
        return m_doc.Refuse(result, "the request needs an object index or name");
    std::string name;
    long long index = 0;
    // A string counts as a name only if it doesn't read as an integer. "OUT" is a name, while
    // "401" is not and goes on to the index test. The text is copied into name inside the
    // condition, so it outlives the VARIANT.
    const bool byName = id.vt == VT_BSTR && !ParseInteger(name = Utf8(id.bstrVal));
    // Tested only when the id is not a name. An index has to fit in 32 unsigned bits: 4294967295
    // passes, and 4294967296 or -1 is refused.
    const bool byIndex = !byName && IntegerOf(&id, index) == VariantInt::ok && index >= 0 && index <= UINT32_MAX;
    // Releases the local copy before the refusals below, so that none of the later returns has to
    // do it. Nothing after this line may use id.
    VariantClear(&id);
    if (!byName && !byIndex)
        return m_doc.Refuse(result, "the request id must be an object index or name");
    // Access flags that are left out are fine and write no attribute; only a value that is no
    // truth value refuses the request.
    const BoolArg ra = BoolArgOf(readAccess), wa = BoolArgOf(writeAccess);
    if (!ra.ok || !wa.ok)
        return m_doc.Refuse(result, "read and write access must be truth values");
    xmlNode* e = BeginService(true, indexed ? "FmsGetOdRequestIndexed" : "FmsGetOdRequestNamed", commreference);
    SetAttrEnum(e, "type", kGetOdRequestTypes, ReqType);
    // Comparing with VARIANT_FALSE treats any non-zero value as true. A caller that passes 1
    // instead of VARIANT_TRUE, which is -1, still gets true in the document.
    SetAttrBool(e, "allAttributes", allAttributes != VARIANT_FALSE);
    SetAttrBool(e, "startFlag", startFlag != VARIANT_FALSE);
    // The id is written under one of two attribute names, depending on how it was classified
    // above. RecvFmsGetOdRequest uses the presence of requestName to tell which one it has.
    if (byName)
        SetAttr(e, "requestName", name);
    else
        SetAttrInt(e, "requestIndex", index);
    SetOpt(e, "readAccess", ra);
    SetOpt(e, "writeAccess", wa);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsGetOdRequest(BSTR* commreference, FFGetOdRequestType* type,
                                                        VARIANT_BOOL* allAttributes, VARIANT_BOOL* startFlag,
                                                        VARIANT* requestId, VARIANT* readAccess, VARIANT* writeAccess,
                                                        VARIANT_BOOL* result)
{
    if (!commreference || !type || !allAttributes || !startFlag || !requestId || !readAccess || !writeAccess ||
        !result)
        return E_POINTER;
    // ORV_SERVICE can't be used here, because it accepts a single service name and this member
    // takes two. The transaction element t is kept as well, since the reference is an attribute of
    // it and not of the service.
    xmlNode* t = m_doc.Expect("TransactionRequest");
    xmlNode* e = t ? FirstElement(t) : nullptr;
    if (!t)
        return m_doc.Refused(result);
    // A null e means an empty transaction and gets the same refusal as a wrong service.
    if (!e || (!xmlStrEqual(e->name, BAD_CAST "FmsGetOdRequestNamed") &&
               !xmlStrEqual(e->name, BAD_CAST "FmsGetOdRequestIndexed")))
        return m_doc.Refuse(result, "its TransactionRequest holds no object-dictionary request");
    Reader r(m_doc, e);
    const LONG kind = r.Enum("type", kGetOdRequestTypes);
    const bool all = r.Bool("allAttributes");
    const bool start = r.Bool("startFlag");
    CComVariant id, ra, wa;
    // The name wins if it is present. The id then goes out as a string, and otherwise as a number,
    // so the receiver learns from the VARIANT type how the object is addressed.
    if (HasAttr(e, "requestName"))
        Put(&id, r.Text("requestName"));
    else
        GetOptInt(r, e, "requestIndex", 0, UINT32_MAX, &id);
    // Still empty means that neither attribute was there. Reading the required requestIndex makes
    // the Reader record that failure, since GetOptInt had accepted the absence; without this the
    // request would go out with an empty id.
    if (id.vt == VT_EMPTY)
        r.Text("requestIndex");
    GetOptBool(r, e, "readAccess", &ra);
    GetOptBool(r, e, "writeAccess", &wa);
    if (r.ok()) {
        // Read from the transaction at the last moment; AttrOr can't fail, so it does not disturb
        // the rule that all values are written or none.
        Put(commreference, AttrOr(t, "communicationReference"));
        *type = static_cast<FFGetOdRequestType>(kind);
        *allAttributes = Vb(all);
        *startFlag = Vb(start);
        VariantClear(requestId);
        id.Detach(requestId);
        VariantClear(readAccess);
        ra.Detach(readAccess);
        VariantClear(writeAccess);
        wa.Detach(writeAccess);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsGetOdResponse(BSTR commreference, VARIANT_BOOL moreFollows,
                                                         BYTE numberOfObjectDescriptions, BSTR communicationData,
                                                         VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The hex text is the only argument that can be refused. The flag and the count fit their
    // attributes for every value of their types, the count being a BYTE from 0 to 255.
    auto data = NormalHex(communicationData);
    if (!data)
        return m_doc.Refuse(result, "the communication data must be hexadecimal bytes");
    xmlNode* e = BeginService(false, "FmsGetOdResponse", commreference);
    SetAttrBool(e, "moreFollows", moreFollows != VARIANT_FALSE);
    SetAttrInt(e, "numberOfObjectDescriptions", numberOfObjectDescriptions);
    SetAttr(e, "communicationData", *data);
    return m_doc.Accept(result);
}

// ---- FMS identify, status, abort, service errors ----------------------------------------------------------

STDMETHODIMP CXMLFFH1Communication::SendFmsIdentifyRequest(BSTR commreference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The service has no attributes, so the returned element is not needed; the empty element
    // inside the transaction is the complete request.
    BeginService(true, "FmsIdentifyRequest", commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsIdentifyRequest(BSTR* commreference, VARIANT_BOOL* result)
{
    if (!commreference || !result)
        return E_POINTER;
    ORV_SERVICE(true, "FmsIdentifyRequest", result);
    // Written without testing r.ok() because no attribute has been read through r. If attributes
    // are ever added here, this line has to move behind such a test.
    Put(commreference, reference);
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsIdentifyResponse(BSTR commreference, BSTR vendor, BSTR modelName,
                                                            BSTR revision, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(false, "FmsIdentifyResponse", commreference);
    SetAttrBstr(e, "vendor", vendor);
    SetAttrBstr(e, "modelName", modelName);
    SetAttrBstr(e, "revision", revision);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsIdentifyResponse(BSTR* commreference, BSTR* vendor, BSTR* modelName,
                                                            BSTR* revision, VARIANT_BOOL* result)
{
    if (!commreference || !vendor || !modelName || !revision || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsIdentifyResponse", result);
    // All three texts are required. The Reader carries a failure along, so they can be read in a
    // row and judged once.
    const std::string v = r.Text("vendor"), m = r.Text("modelName"), rev = r.Text("revision");
    if (r.ok()) {
        Put(commreference, reference);
        Put(vendor, v);
        Put(modelName, m);
        Put(revision, rev);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsStatusRequest(BSTR commreference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    BeginService(true, "FmsStatusRequest", commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsStatusRequest(BSTR* commreference, VARIANT_BOOL* result)
{
    if (!commreference || !result)
        return E_POINTER;
    ORV_SERVICE(true, "FmsStatusRequest", result);
    // As in RecvFmsIdentifyRequest, the transaction's reference is the whole content, and no
    // attribute read can fail before it.
    Put(commreference, reference);
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsStatusResponse(BSTR commreference, FFLogicalStatus logicalStatus,
                                                          FFPhysicalStatus physicalStatus, BSTR localDetail,
                                                          VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Both checks depend on the order of the enumerators, with the named first and last ones as
    // the limits. RecvFmsStatusResponse uses the same four, so the two sides have to change
    // together.
    if (logicalStatus < stateChangesAllowed || logicalStatus > odLoadingInteracting || physicalStatus < operational ||
        physicalStatus > needsCommissioning)
        return m_doc.Refuse(result, "no such logical or physical status");
    xmlNode* e = BeginService(false, "FmsStatusResponse", commreference);
    SetAttrInt(e, "logicalStatus", logicalStatus);
    SetAttrInt(e, "physicalStatus", physicalStatus);
    SetAttrBstr(e, "localDetail", localDetail);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsStatusResponse(BSTR* commreference, FFLogicalStatus* logicalStatus,
                                                          FFPhysicalStatus* physicalStatus, VARIANT* localDetail,
                                                          VARIANT_BOOL* result)
{
    if (!commreference || !logicalStatus || !physicalStatus || !localDetail || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsStatusResponse", result);
    const long long logical = r.Int("logicalStatus", stateChangesAllowed, odLoadingInteracting);
    const long long physical = r.Int("physicalStatus", operational, needsCommissioning);
    // The detail is optional and doesn't make the message fail when absent. It is handed out
    // through a VARIANT, while the sender passes it as a BSTR.
    const std::string detail = r.OptText("localDetail");
    if (r.ok()) {
        Put(commreference, reference);
        *logicalStatus = static_cast<FFLogicalStatus>(logical);
        *physicalStatus = static_cast<FFPhysicalStatus>(physical);
        Put(localDetail, detail);
    }
    return r.Done(result);
}

namespace {

// Accepts an abort identifier as a name from the table or as a number in text that has a name
// there. No match gives an empty result, which the caller reports with the original text.
std::optional<LONG> AbortIdentifierOf(BSTR text)
{
    const std::string t = Utf8(text);
    if (auto v = ValueOf(kAbortIdentifiers, t))
        return v;
    if (auto n = ParseInteger(t); n && NameOf(kAbortIdentifiers, static_cast<LONG>(*n)))
        return static_cast<LONG>(*n);
    return std::nullopt;
}

}  // namespace

STDMETHODIMP CXMLFFH1Communication::SendFmsAbortRequest(BSTR commreference, BSTR abortIdentifier, BYTE abortReason,
                                                        BSTR abortDetail, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    auto id = AbortIdentifierOf(abortIdentifier);
    if (!id)
        return m_doc.Refuse(result, "no abort identifier \"" + Utf8(abortIdentifier) + "\"");
    xmlNode* e = BeginService(true, "FmsAbortRequest", commreference);
    // Whichever spelling the caller used, the value goes through the table, so a name and its
    // number lead to the same attribute.
    SetAttrEnum(e, "abortIdentifier", kAbortIdentifiers, *id);
    SetAttrInt(e, "abortReason", abortReason);
    SetAttrBstr(e, "abortDetail", abortDetail);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsAbortRequest(BSTR* commreference, FFAbortIdentifier* abortIdentifier,
                                                        BYTE* abortReason, BSTR* abortDetail, VARIANT_BOOL* result)
{
    if (!commreference || !abortIdentifier || !abortReason || !abortDetail || !result)
        return E_POINTER;
    ORV_SERVICE(true, "FmsAbortRequest", result);
    const LONG id = r.Enum("abortIdentifier", kAbortIdentifiers);
    // Limited to a byte so that the cast below keeps the value as it is.
    const long long reason = r.Int("abortReason", 0, 255);
    const std::string detail = r.OptText("abortDetail");
    if (r.ok()) {
        Put(commreference, reference);
        *abortIdentifier = static_cast<FFAbortIdentifier>(id);
        *abortReason = static_cast<BYTE>(reason);
        Put(abortDetail, detail);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsAbortIndication(BSTR* commreference, VARIANT_BOOL* locallyGenerated,
                                                           FFAbortIdentifier* abortIdentifier, CHAR* abortReason,
                                                           BSTR* abortDetail, VARIANT_BOOL* result)
{
    if (!commreference || !locallyGenerated || !abortIdentifier || !abortReason || !abortDetail || !result)
        return E_POINTER;
    ORV_SERVICE(false, "FmsAbortIndication", result);
    const bool local = r.Bool("locallyGenerated");
    const LONG id = r.Enum("abortIdentifier", kAbortIdentifiers);
    // The reason is read as 0..255 but goes out through a CHAR, which is signed on Windows by
    // default. A document value of 200 arrives as -56; the caller gets 200 back by casting to
    // BYTE. RecvFmsAbortRequest returns its reason as a BYTE and needs no such step.
    const long long reason = r.Int("abortReason", 0, 255);
    const std::string detail = r.OptText("abortDetail");
    if (r.ok()) {
        Put(commreference, reference);
        *locallyGenerated = Vb(local);
        *abortIdentifier = static_cast<FFAbortIdentifier>(id);
        *abortReason = static_cast<CHAR>(static_cast<uint8_t>(reason));
        Put(abortDetail, detail);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsServiceError(BSTR commreference, BYTE errorClass, BYTE errorCode,
                                                        VARIANT additionalCode, BSTR additionalDescription,
                                                        VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Accepts signed and unsigned 16-bit values alike, as SendFmsInitiateError does, and may be
    // left out.
    const IntArg additional = IntArgOf(additionalCode, INT16_MIN, 65535);
    if (!additional.ok)
        return m_doc.Refuse(result, "the additional code must be a 16-bit number");
    xmlNode* e = BeginService(false, "FmsServiceError", commreference);
    SetAttrInt(e, "errorClass", errorClass);
    SetAttrInt(e, "errorCode", errorCode);
    SetOpt(e, "additionalCode", additional);
    SetAttrBstr(e, "additionalDescription", additionalDescription);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::SendFmsServiceErrorOd(BSTR commreference, BYTE errorClass, BYTE errorCode,
                                                          VARIANT additionalCode, BSTR additionalDescription,
                                                          VARIANT varboolreadAccess, VARIANT varboolwriteAccess,
                                                          LONG odErrorTypeindex, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    const IntArg additional = IntArgOf(additionalCode, INT16_MIN, 65535);
    const BoolArg ra = BoolArgOf(varboolreadAccess), wa = BoolArgOf(varboolwriteAccess);
    // Three optional values are judged at once. The index has no test, since a LONG fits the
    // signed 32-bit range its reader allows.
    if (!additional.ok || !ra.ok || !wa.ok)
        return m_doc.Refuse(result, "the additional code must be a 16-bit number and the accesses truth values");
    xmlNode* e = BeginService(false, "FmsServiceErrorOd", commreference);
    SetAttrInt(e, "errorClass", errorClass);
    SetAttrInt(e, "errorCode", errorCode);
    SetOpt(e, "additionalCode", additional);
    SetAttrBstr(e, "additionalDescription", additionalDescription);
    SetOpt(e, "readAccess", ra);
    SetOpt(e, "writeAccess", wa);
    // Unlike the optional values above, the index is written in every case, because
    // RecvFmsServiceError requires it for this service.
    SetAttrInt(e, "index", odErrorTypeindex);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvFmsServiceError(BSTR* commreference, VARIANT_BOOL* nonOdError, BYTE* errorClass,
                                                        BYTE* errorCode, VARIANT* additionalCode,
                                                        BSTR* additionalDescription, VARIANT* Index,
                                                        VARIANT_BOOL* result)
{
    if (!commreference || !nonOdError || !errorClass || !errorCode || !additionalCode || !additionalDescription ||
        !Index || !result)
        return E_POINTER;
    // One member reads both kinds of service error, so the transaction is fetched directly instead
    // of through ORV_SERVICE, which knows one name.
    xmlNode* t = m_doc.Expect("TransactionResponse");
    if (!t)
        return m_doc.Refused(result);
    xmlNode* e = FirstElement(t);
    // Decides between the two forms and later becomes nonOdError: true for FmsServiceError, false
    // for FmsServiceErrorOd. The second test checks e again because plain is also false when the
    // transaction is empty.
    const bool plain = e && xmlStrEqual(e->name, BAD_CAST "FmsServiceError");
    if (!plain && !(e && xmlStrEqual(e->name, BAD_CAST "FmsServiceErrorOd")))
        return m_doc.Refuse(result, "its TransactionResponse holds no service error");
    Reader r(m_doc, e);
    const long long c = r.Int("errorClass", 0, 255);
    const long long code = r.Int("errorCode", 0, 255);
    const std::string description = r.OptText("additionalDescription");
    CComVariant additional, index;
    GetOptInt(r, e, "additionalCode", INT16_MIN, 65535, &additional);
    // An index exists only in the object-dictionary form. For the plain form the temporary stays
    // empty, and the caller receives VT_EMPTY.
    if (!plain) {
        // Read once for its error alone, so that a missing index fails the message; GetOptInt on
        // the next line would let it pass.
        r.Int("index", INT32_MIN, INT32_MAX);
        GetOptInt(r, e, "index", INT32_MIN, INT32_MAX, &index);
    }
    if (r.ok()) {
        Put(commreference, AttrOr(t, "communicationReference"));
        *nonOdError = Vb(plain);
        *errorClass = static_cast<BYTE>(c);
        *errorCode = static_cast<BYTE>(code);
        VariantClear(additionalCode);
        additional.Detach(additionalCode);
        Put(additionalDescription, description);
        // Cleared in both forms, so an index left over from an earlier message can't be mistaken
        // for part of a plain error.
        VariantClear(Index);
        index.Detach(Index);
    }
    return r.Done(result);
}

// ---- system management ---------------------------------------------------------------------------------

STDMETHODIMP CXMLFFH1Communication::SendSmIdentifyRequest(BSTR commreference, SHORT linkId, SHORT nodeId, SHORT selector,
                                                          VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(true, "SmIdentifyRequest", commreference);
    // The three address parts are 16-bit values in signed parameters and are written unsigned, as
    // in the initiate request. A selector passed as -32768 appears as 32768.
    SetAttrInt(e, "linkId", U16(linkId));
    SetAttrInt(e, "nodeId", U16(nodeId));
    SetAttrInt(e, "selector", U16(selector));
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmIdentifyRequest(BSTR* commreference, SHORT* linkId, SHORT* nodeId,
                                                          SHORT* selector, VARIANT_BOOL* result)
{
    if (!commreference || !linkId || !nodeId || !selector || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmIdentifyRequest", result);
    // Every part must be present and within 0..65535, which is what makes the conversion by S16
    // below keep all bits.
    const long long l = r.Int("linkId", 0, 65535), n = r.Int("nodeId", 0, 65535), s = r.Int("selector", 0, 65535);
    if (r.ok()) {
        Put(commreference, reference);
        *linkId = S16(l);
        *nodeId = S16(n);
        *selector = S16(s);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmIdentifyResponse(BSTR commreference, BSTR pdTag, BSTR devID,
                                                           VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(false, "SmIdentifyResponse", commreference);
    // The texts are written as they come, with no check in this member. The reader on the other
    // side requires both attributes.
    SetAttrBstr(e, "pdTag", pdTag);
    SetAttrBstr(e, "deviceId", devID);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmIdentifyResponse(BSTR* commreference, BSTR* tag, BSTR* devID,
                                                           VARIANT_BOOL* result)
{
    if (!commreference || !tag || !devID || !result)
        return E_POINTER;
    ORV_SERVICE(false, "SmIdentifyResponse", result);
    // Parameter tag and attribute pdTag are the same value under two names; the device id likewise
    // travels as deviceId.
    const std::string t = r.Text("pdTag"), d = r.Text("deviceId");
    if (r.ok()) {
        Put(commreference, reference);
        Put(tag, t);
        Put(devID, d);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmSetAddressRequest(BSTR commreference, BSTR tag, SHORT nodeId,
                                                            BYTE smAPClockSyncInterval, BYTE smPrimaryAPTimePublisher,
                                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(true, "SmSetAddressRequest", commreference);
    SetAttrBstr(e, "pdTag", tag);
    SetAttrInt(e, "nodeId", U16(nodeId));
    // The two timing values are BYTE parameters and need no range test: their type already limits
    // them to the 0..255 that the reader accepts.
    SetAttrInt(e, "clockSyncInterval", smAPClockSyncInterval);
    SetAttrInt(e, "primaryTimePublisher", smPrimaryAPTimePublisher);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmSetAddressRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId,
                                                            CHAR* smAPClockSyncInterval, CHAR* smPrimaryAPTimePublisher,
                                                            VARIANT_BOOL* result)
{
    if (!commreference || !tag || !nodeId || !smAPClockSyncInterval || !smPrimaryAPTimePublisher || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmSetAddressRequest", result);
    const std::string t = r.Text("pdTag");
    const long long n = r.Int("nodeId", 0, 65535);
    // Read as 0..255 and returned in CHAR variables, while the sender takes BYTE. A clock interval
    // of 250 therefore comes back as -6, and casting to BYTE restores 250. The detour over uint8_t
    // keeps the bit pattern explicit.
    const long long clock = r.Int("clockSyncInterval", 0, 255);
    const long long publisher = r.Int("primaryTimePublisher", 0, 255);
    if (r.ok()) {
        Put(commreference, reference);
        Put(tag, t);
        *nodeId = S16(n);
        *smAPClockSyncInterval = static_cast<CHAR>(static_cast<uint8_t>(clock));
        *smPrimaryAPTimePublisher = static_cast<CHAR>(static_cast<uint8_t>(publisher));
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmSetPDTagRequest(BSTR commreference, BSTR tag, SHORT nodeId, BSTR deviceid,
                                                          VARIANT_BOOL clearPDTag, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(true, "SmSetPDTagRequest", commreference);
    SetAttrBstr(e, "pdTag", tag);
    SetAttrInt(e, "nodeId", U16(nodeId));
    SetAttrBstr(e, "deviceId", deviceid);
    // Any non-zero flag counts as set. Tag, node and device id are written regardless of it, and
    // RecvSmSetPDTagRequest requires them in either case.
    SetAttrBool(e, "clearPDTag", clearPDTag != VARIANT_FALSE);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmSetPDTagRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId, BSTR* devID,
                                                          VARIANT_BOOL* clearPDTag, VARIANT_BOOL* result)
{
    if (!commreference || !tag || !nodeId || !devID || !clearPDTag || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmSetPDTagRequest", result);
    const std::string t = r.Text("pdTag"), d = r.Text("deviceId");
    const long long n = r.Int("nodeId", 0, 65535);
    // A required attribute: a request that doesn't state whether to clear the tag is refused
    // rather than read as false.
    const bool clear = r.Bool("clearPDTag");
    if (r.ok()) {
        Put(commreference, reference);
        Put(tag, t);
        Put(devID, d);
        *nodeId = S16(n);
        *clearPDTag = Vb(clear);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmClearAddressRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId,
                                                              BSTR* devID, VARIANT_BOOL* result)
{
    if (!commreference || !tag || !nodeId || !devID || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmClearAddressRequest", result);
    // Tag, device id and node are all mandatory here. They are the same three values as in
    // SmSetPDTagRequest, without the clear flag.
    const std::string t = r.Text("pdTag"), d = r.Text("deviceId");
    const long long n = r.Int("nodeId", 0, 65535);
    if (r.ok()) {
        Put(commreference, reference);
        Put(tag, t);
        Put(devID, d);
        *nodeId = S16(n);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmStandardResponse(BSTR commreference, FFReasonCode reasonCode,
                                                           FFSmServiceID smServiceID, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Tests two enumerations by their first and last members, which presumes that there are no
    // gaps between them. The limits recur in RecvSmStandardResponse.
    if (reasonCode < success || reasonCode > remoteErrorStartingSMOperational || smServiceID < SMSSetPDTag ||
        smServiceID > SMSSetAssignmentInfo)
        return m_doc.Refuse(result, "no such reason code or service id");
    xmlNode* e = BeginService(false, "SmStandardResponse", commreference);
    SetAttrInt(e, "reasonCode", reasonCode);
    SetAttrInt(e, "serviceId", smServiceID);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmStandardResponse(BSTR* commreference, FFReasonCode* reasonCode,
                                                           FFSmServiceID* smServiceID, VARIANT_BOOL* result)
{
    if (!commreference || !reasonCode || !smServiceID || !result)
        return E_POINTER;
    ORV_SERVICE(false, "SmStandardResponse", result);
    // Both numbers are checked against the enumerations before they are cast, so a document can't
    // bring in a code beyond the last known one.
    const long long reason = r.Int("reasonCode", success, remoteErrorStartingSMOperational);
    const long long service = r.Int("serviceId", SMSSetPDTag, SMSSetAssignmentInfo);
    if (r.ok()) {
        Put(commreference, reference);
        *reasonCode = static_cast<FFReasonCode>(reason);
        *smServiceID = static_cast<FFSmServiceID>(service);
    }
    return r.Done(result);
}

// Tells a receiver which of the three RecvSmFindTagQuery members fits the document. It reads
// without changing anything, so the matching member can be called afterwards.
STDMETHODIMP CXMLFFH1Communication::GetSmFindTagQueryType(SmFindTagQueryType* type, VARIANT_BOOL* result)
{
    if (!type || !result)
        return E_POINTER;
    xmlNode* t = m_doc.Expect("TransactionRequest");
    if (!t)
        return m_doc.Refused(result);
    const FFService* service = FFServiceOf(FirstElement(t));
    // Depends on the query contents standing next to each other in CommunicationContent, from PD
    // to FB. The distance from the first becomes the query type, so PD gives 0, and
    // SmFindTagQueryType must list its values in that same order.
    if (!service || service->content < SmFindTagQueryPD || service->content > SmFindTagQueryFB)
        return m_doc.Refuse(result, "its TransactionRequest holds no find-tag query");
    *type = static_cast<SmFindTagQueryType>(service->content - SmFindTagQueryPD);
    return m_doc.Accept(result);
}

namespace {

// Holds what the three find-tag queries have in common until the whole message is known to be
// good. The numbers are kept in the signed form the out-parameters use.
struct QueryAddress {
    std::string reference, tag;
    SHORT link = 0, node = 0, selector = 0;
};

// Fills the address part of a query; the reference is set by the caller, since it comes from the
// transaction. A failed attribute leaves its mark in r, so q may be used only after r.ok().
void ReadQuery(Reader& r, QueryAddress& q)
{
    q.link = S16(r.Int("linkId", 0, 65535));
    q.node = S16(r.Int("nodeId", 0, 65535));
    q.selector = S16(r.Int("selector", 0, 65535));
    q.tag = r.Text("tag");
}

// Writes the common part to the caller's variables. It belongs behind a successful r.ok(), so that
// a query which fails on its own extra attribute leaves the address variables alone too.
bool PutQuery(const QueryAddress& q, BSTR* reference, SHORT* link, SHORT* node, SHORT* selector, BSTR* tag)
{
    Put(reference, q.reference);
    *link = q.link;
    *node = q.node;
    *selector = q.selector;
    Put(tag, q.tag);
    return true;
}

// A reply names two stations: the source group for the one that answers and the destination group
// for the one addressed. All six are SHORT, so the compiler can't notice swapped arguments; each
// group runs link, node, selector.
void WriteReplyAddress(xmlNode* e, SHORT srcLinkId, SHORT srcNodeId, SHORT srcSelector, SHORT destLinkId,
                       SHORT destNodeId, SHORT destSelector)
{
    SetAttrInt(e, "sourceLinkId", U16(srcLinkId));
    SetAttrInt(e, "sourceNodeId", U16(srcNodeId));
    SetAttrInt(e, "sourceSelector", U16(srcSelector));
    SetAttrInt(e, "destinationLinkId", U16(destLinkId));
    SetAttrInt(e, "destinationNodeId", U16(destNodeId));
    SetAttrInt(e, "destinationSelector", U16(destSelector));
}

}  // namespace

STDMETHODIMP CXMLFFH1Communication::RecvSmFindTagQueryPhysicalDevice(BSTR* commreference, SHORT* linkId, SHORT* nodeId,
                                                                     SHORT* selector, BSTR* tag, VARIANT_BOOL* result)
{
    if (!commreference || !linkId || !nodeId || !selector || !tag || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmFindTagQueryPD", result);
    // Loads the address into a local first. This query has no attribute beyond the common ones, so
    // the check can follow at once.
    QueryAddress q;
    q.reference = reference;
    ReadQuery(r, q);
    if (r.ok())
        PutQuery(q, commreference, linkId, nodeId, selector, tag);
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmFindTagQueryVFD(BSTR* commreference, SHORT* linkId, SHORT* nodeId,
                                                          SHORT* selector, BSTR* tag, BSTR* vfdTag, VARIANT_BOOL* result)
{
    if (!commreference || !linkId || !nodeId || !selector || !tag || !vfdTag || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmFindTagQueryVFD", result);
    QueryAddress q;
    q.reference = reference;
    ReadQuery(r, q);
    // Read after the common part but before the check, so a missing vfdTag holds back the address
    // as well.
    const std::string vfd = r.Text("vfdTag");
    if (r.ok()) {
        PutQuery(q, commreference, linkId, nodeId, selector, tag);
        Put(vfdTag, vfd);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::RecvSmFindTagQueryFB(BSTR* commreference, SHORT* linkId, SHORT* nodeId,
                                                         SHORT* selector, BSTR* tag, LONG* elementId,
                                                         VARIANT_BOOL* result)
{
    if (!commreference || !linkId || !nodeId || !selector || !tag || !elementId || !result)
        return E_POINTER;
    ORV_SERVICE(true, "SmFindTagQueryFB", result);
    QueryAddress q;
    q.reference = reference;
    ReadQuery(r, q);
    // The element id is a signed 32-bit number, not a 16-bit address, and so it is returned
    // directly as a LONG without S16.
    const long long element = r.Int("elementId", INT32_MIN, INT32_MAX);
    if (r.ok()) {
        PutQuery(q, commreference, linkId, nodeId, selector, tag);
        *elementId = static_cast<LONG>(element);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmFindTagReplyPhysicalDevice(BSTR commreference, SHORT srcLinkId,
                                                                     SHORT srcNodeId, SHORT srcSelector,
                                                                     SHORT destLinkId, SHORT destNodeId,
                                                                     SHORT destSelector, BSTR devID, BYTE devAdr,
                                                                     VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(false, "SmFindTagReplyPD", commreference);
    // Arguments pass in the same order as this member's own parameters: source first, then
    // destination.
    WriteReplyAddress(e, srcLinkId, srcNodeId, srcSelector, destLinkId, destNodeId, destSelector);
    SetAttrBstr(e, "deviceId", devID);
    // A BYTE, so the address is written as 0 to 255 without any sign handling.
    SetAttrInt(e, "deviceAddress", devAdr);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmFindTagReplyVFD(BSTR commreference, SHORT srcLinkId, SHORT srcNodeId,
                                                          SHORT srcSelector, SHORT destLinkId, SHORT destNodeId,
                                                          SHORT destSelector, LONG vfdRef, VARIANT_BOOL moreVCRL,
                                                          SHORT versionOd, LONG listCount, LONG Index, BYTE devAdr,
                                                          VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(false, "SmFindTagReplyVFD", commreference);
    WriteReplyAddress(e, srcLinkId, srcNodeId, srcSelector, destLinkId, destNodeId, destSelector);
    SetAttrInt(e, "vfdReference", vfdRef);
    SetAttrBool(e, "moreVcrl", moreVCRL != VARIANT_FALSE);
    // The one SHORT outside the address groups. It is written unsigned as well, while the LONG
    // values around it keep their sign.
    SetAttrInt(e, "versionOd", U16(versionOd));
    SetAttrInt(e, "listCount", listCount);
    SetAttrInt(e, "index", Index);
    SetAttrInt(e, "deviceAddress", devAdr);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLFFH1Communication::SendSmFindTagReplyFB(BSTR commreference, SHORT srcLinkId, SHORT srcNodeId,
                                                         SHORT srcSelector, SHORT destLinkId, SHORT destNodeId,
                                                         SHORT destSelector, LONG vfdRef, VARIANT_BOOL moreVCRL,
                                                         SHORT versionOd, VARIANT_BOOL objReadAccess,
                                                         VARIANT_BOOL objWiteAccess, LONG objIndex, LONG listCount,
                                                         BSTR indexList, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginService(false, "SmFindTagReplyFB", commreference);
    WriteReplyAddress(e, srcLinkId, srcNodeId, srcSelector, destLinkId, destNodeId, destSelector);
    SetAttrInt(e, "vfdReference", vfdRef);
    SetAttrBool(e, "moreVcrl", moreVCRL != VARIANT_FALSE);
    SetAttrInt(e, "versionOd", U16(versionOd));
    // For this reply the access rights are plain VARIANT_BOOL arguments, so both attributes are
    // written every time. In the object-dictionary messages they are optional VARIANTs and may be
    // left out.
    SetAttrBool(e, "readAccess", objReadAccess != VARIANT_FALSE);
    SetAttrBool(e, "writeAccess", objWiteAccess != VARIANT_FALSE);
    SetAttrInt(e, "objectIndex", objIndex);
    SetAttrInt(e, "listCount", listCount);
    // Passed through as text, with no check here that it agrees with listCount.
    SetAttrBstr(e, "indexList", indexList);
    return m_doc.Accept(result);
}

// ---- block parameters ------------------------------------------------------------------------------

namespace {

// SysStringLen accepts a null BSTR and gives 0, so null and empty paths are both invalid.
bool ValidPath(BSTR path) { return SysStringLen(path) > 0; }

// A block parameter service: its address (block index and parameter path) and, where 'bytes'
// is given, its data. 'begin' makes the service element.
template <class Begin>
HRESULT SendBlockService(Document& doc, Begin begin, LONG blockIndex, BSTR path, const std::vector<uint8_t>* bytes,
                         VARIANT_BOOL* result)
{
    // Tested before begin is called. The element is created by a callable instead of being passed
    // in ready-made for just this reason: a refusal must come before the document changes. Index 0
    // is valid, -1 is not.
    if (blockIndex < 0 || !ValidPath(path))
        return doc.Refuse(result, "a block parameter needs a block index of 0 or more and a parameter path");
    xmlNode* e = begin();
    SetAttrInt(e, "blockIndex", blockIndex);
    SetAttrBstr(e, "parameterPath", path);
    // A null pointer means the service has no data, as for a read request or a write response. An
    // empty vector is different: it still writes the attribute.
    if (bytes)
        SetAttr(e, "data", HexBytes(*bytes));
    return doc.Accept(result);
}

// The variant for services that carry data. It checks the pointers, which its callers leave to it,
// converts the array to bytes and passes everything to SendBlockService.
template <class Begin>
HRESULT SendBlockData(Document& doc, Begin begin, LONG blockIndex, BSTR path, SAFEARRAY** data, VARIANT_BOOL* result)
{
    if (!data || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    // Converting first means an array of another element type is refused before the address is
    // looked at and before any element is started.
    if (!BytesOf(*data, bytes))
        return doc.Refuse(result, "the data is not an array of bytes");
    return SendBlockService(doc, begin, blockIndex, path, &bytes, result);
}

// The address of a block parameter service read by 'r' and, where 'data' is given, its data;
// the out-parameters are written only when all of it reads.
HRESULT RecvBlockService(Reader& r, const std::string& reference, BSTR* commreference, LONG* blockIndex,
                         BSTR* parameterPath, SAFEARRAY** data, VARIANT_BOOL* result)
{
    // The upper limit is that of a LONG, so the cast below is exact, and negative indexes are
    // refused just as they are on the sending side.
    const long long block = r.Int("blockIndex", 0, INT32_MAX);
    const std::string path = r.Text("parameterPath");
    // Without a data pointer the attribute isn't read at all, so a service that has no data
    // doesn't fail for lacking it.
    const std::vector<uint8_t> bytes = data ? r.Bytes("data") : std::vector<uint8_t>{};
    if (r.ok()) {
        if (data) {
            // Filling the array is the one step here that can still fail after a good read, so it
            // comes before the other out-parameters. If it fails, its HRESULT is returned and the
            // reference, index and path keep their old values.
            HRESULT hr = PutBytes(data, bytes);
            if (FAILED(hr))
                return hr;
        }
        Put(commreference, reference);
        *blockIndex = static_cast<LONG>(block);
        Put(parameterPath, path);
    }
    return r.Done(result);
}

}  // namespace

STDMETHODIMP CXMLFFH1Communication::SendReadRequest(BSTR commreference, LONG blockIndex, BSTR parameterPath,
                                                    VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The lambda postpones BeginService until SendBlockService has accepted the address. The null
    // pointer says that a read request has no data.
    return SendBlockService(
        m_doc, [&] { return BeginService(true, "ReadRequest", commreference); }, blockIndex, parameterPath, nullptr,
        result);
}

STDMETHODIMP CXMLFFH1Communication::RecvReadRequest(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                                    VARIANT_BOOL* result)
{
    if (!commreference || !blockIndex || !parameterPath || !result)
        return E_POINTER;
    ORV_SERVICE(true, "ReadRequest", result);
    // Passing null for the data makes the shared reader skip it; address and reference are treated
    // as in the other block services.
    return RecvBlockService(r, reference, commreference, blockIndex, parameterPath, nullptr, result);
}

STDMETHODIMP CXMLFFH1Communication::SendReadResponse(BSTR commreference, LONG blockIndex, BSTR parameterPath,
                                                     SAFEARRAY** data, VARIANT_BOOL* result)
{
    // No null check is needed at this level, since SendBlockData tests both data and result before
    // it uses them.
    return SendBlockData(
        m_doc, [&] { return BeginService(false, "ReadResponse", commreference); }, blockIndex, parameterPath, data,
        result);
}

STDMETHODIMP CXMLFFH1Communication::RecvReadResponse(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                                     SAFEARRAY** data, VARIANT_BOOL* result)
{
    // The data pointer must be tested here: RecvBlockService takes null to mean a service without
    // data and would leave it out without an error.
    if (!commreference || !blockIndex || !parameterPath || !data || !result)
        return E_POINTER;
    ORV_SERVICE(false, "ReadResponse", result);
    return RecvBlockService(r, reference, commreference, blockIndex, parameterPath, data, result);
}

STDMETHODIMP CXMLFFH1Communication::SendWriteRequest(BSTR commreference, LONG blockIndex, BSTR parameterPath,
                                                     SAFEARRAY** data, VARIANT_BOOL* result)
{
    // The same path as SendReadResponse; the direction flag and the service name are what differ,
    // because here the request carries the data.
    return SendBlockData(
        m_doc, [&] { return BeginService(true, "WriteRequest", commreference); }, blockIndex, parameterPath, data,
        result);
}

STDMETHODIMP CXMLFFH1Communication::RecvWriteRequest(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                                     SAFEARRAY** data, VARIANT_BOOL* result)
{
    // As in RecvReadResponse, a null data pointer has to be turned away before the shared reader
    // sees it.
    if (!commreference || !blockIndex || !parameterPath || !data || !result)
        return E_POINTER;
    ORV_SERVICE(true, "WriteRequest", result);
    return RecvBlockService(r, reference, commreference, blockIndex, parameterPath, data, result);
}

STDMETHODIMP CXMLFFH1Communication::SendWriteResponse(BSTR commreference, LONG blockIndex, BSTR parameterPath,
                                                      VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // A write response repeats the address but carries no data, so it uses SendBlockService
    // directly, after checking result itself.
    return SendBlockService(
        m_doc, [&] { return BeginService(false, "WriteResponse", commreference); }, blockIndex, parameterPath,
        nullptr, result);
}

STDMETHODIMP CXMLFFH1Communication::RecvWriteResponse(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                                      VARIANT_BOOL* result)
{
    if (!commreference || !blockIndex || !parameterPath || !result)
        return E_POINTER;
    ORV_SERVICE(false, "WriteResponse", result);
    // The caller learns which parameter was written from the address; there is no data to return.
    return RecvBlockService(r, reference, commreference, blockIndex, parameterPath, nullptr, result);
}

#undef ORV_SERVICE

// ---- Block Type Manager ----------------------------------------------------------------------------

void CXMLBTMCommunication::Init(bool loadTemplate, CommunicationContent content)
{
    m_content = content;
    // Starts the content element only if a template is wanted and the value has an element. For
    // DataExchangeRequest that is TransactionRequest; for a value without one, ElementOfContent
    // gives null and the document stays as it is. The content value has been remembered in either
    // case.
    if (const char* element = loadTemplate ? ElementOfContent(content) : nullptr)
        m_doc.Begin(element);
}

STDMETHODIMP CXMLBTMCommunication::get_Content(CommunicationContent* result) { return GetContent(m_doc, m_content, result); }
STDMETHODIMP CXMLBTMCommunication::get_CommunicationReference(BSTR* result) { return GetReference(m_doc, result); }

// Here the connect request carries a tag and an index that say which block is meant, whereas the
// FF H1 one is an empty element.
STDMETHODIMP CXMLBTMCommunication::RecvConnectRequest(BSTR* tag, LONG* Index, VARIANT_BOOL* result)
{
    if (!tag || !Index || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "ConnectRequest", result);
    const std::string t = r.Text("tag");
    const long long index = r.Int("index", INT32_MIN, INT32_MAX);
    // The tag and the index are written together, so a bad index doesn't leave the caller with a
    // new tag and an old number.
    if (r.ok()) {
        Put(tag, t);
        *Index = static_cast<LONG>(index);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLBTMCommunication::SendConnectResponse(BSTR tag, LONG Index, BSTR commreference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Repeats the tag and index that came with the request and adds the reference, by which later
    // messages of the connection are identified.
    xmlNode* e = m_doc.Begin("ConnectResponse");
    SetAttrBstr(e, "tag", tag);
    SetAttrInt(e, "index", Index);
    SetAttrBstr(e, "communicationReference", commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLBTMCommunication::RecvDisconnectRequest(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectRequest", commreference, result);
}

STDMETHODIMP CXMLBTMCommunication::SendDisconnectResponse(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectResponse", commreference, result);
}

STDMETHODIMP CXMLBTMCommunication::RecvTransactionRequest(IXMLDOMNode** fmsnode, CommunicationContent* cc,
                                                          BSTR* commreference, VARIANT_BOOL* result)
{
    // True selects the request direction: this class takes requests apart. The node it hands out
    // can go straight to SendTransactionRequest of the FF H1 class, together with its content
    // value.
    return TakeServiceNode(m_doc, true, fmsnode, cc, commreference, result);
}

STDMETHODIMP CXMLBTMCommunication::SendTransactionResponse(IXMLDOMNode* fmsnode, CommunicationContent cc,
                                                           BSTR commreference, VARIANT_BOOL* result)
{
    // Closes the round trip: a response node obtained from RecvTransactionResponse of the FF H1
    // class goes in here with the same content value. A request node would be refused.
    return PutServiceNode(m_doc, false, fmsnode, cc, commreference, result);
}

STDMETHODIMP CXMLBTMCommunication::SendCommunicationError(FDTCommunicationError err, BSTR tag, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The helper writes everything this message needs, so its result is tested for null and not
    // used further; the FF H1 version adds an error code and a descriptor to it.
    xmlNode* e = BeginCommunicationError(m_doc, tag, err);
    if (!e)
        return m_doc.Refused(result);
    return m_doc.Accept(result);
}

}  // namespace OrvFDT::xml

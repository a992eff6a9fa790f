// The communication documents: HART (and Beamlink2, which carries HART-style transactions in a
// namespace of its own), Orvcom, PROFIBUS DP-V1, FOUNDATION Fieldbus H1 and the Block Type
// Manager relay. Every Send member replaces the document by one request or response; every Recv
// member reads the one the document holds and answers false (with the reason in
// XMLErrorString) when it holds another.
#pragma once

#include <cstdint>

#include "framework/xml/xmlffh1blocks.h"
#include "framework/xml/xmlobjects.h"

namespace OrvFDT::xml {

// Declares COM objects that build and read fieldbus communication XML, with free helpers that work
// on any Document. Every class holds one Document by value, made for its own Kind, and a content
// value that starts as CommError. When reading, ORV_EXPECT asks the Document for the named element
// and leaves the calling function through Refused when there is none; otherwise a Reader collects
// attributes and its Done gives the verdict. A Send member overwrites what the object held, so the
// text of one message must be taken out before the next Send. Services nested inside a Fieldbus
// transaction go through the FFService lookup at the end.
extern const Kind kHartCommunication;
// This Kind has no class of its own: CXMLHartCommunication starts out with kHartCommunication and
// its Init switches to this one for bcBeamlink2.
extern const Kind kBeamlink2Communication;
extern const Kind kOrvcomCommunication;
extern const Kind kPBDPV1Communication;
extern const Kind kFFH1Communication;
extern const Kind kBTMCommunication;

// Reads the attributes of one content element; the first missing or bad one makes Done answer
// false with a message that names it.
class Reader {
public:
    // The Reader keeps a reference and a raw pointer and frees neither, so it must not outlive the
    // Document, nor survive a Send that replaces the tree under the element. It takes the element
    // as given; ORV_EXPECT declares its Reader after testing the pointer for null.
    Reader(Document& doc, xmlNode* element) : m_doc(doc), m_element(element) {}

    // The getters return plain values with no status, so a returned value proves nothing by
    // itself. Check ok() or Done before relying on it.
    std::string Text(const char* name);
    // A std::string has no null state, so the return value alone cannot tell an absent attribute
    // from one that holds the same text.
    std::string OptText(const char* name);
    // The limits are long long so that a value can be tested before it is narrowed to the caller's
    // type. For a BYTE such as commandnumber, limits of 0 and 255 keep 256 from turning into 0 in
    // the cast.
    long long Int(const char* name, long long lo, long long hi);
    // A fallback that is also a legal value hides whether the attribute was there. Where that
    // difference matters, the caller has to find it out another way.
    long long OptInt(const char* name, long long lo, long long hi, long long fallback);
    // This is a C++ bool, while the COM members hand out VARIANT_BOOL, whose true is -1. Convert
    // it to VARIANT_TRUE or VARIANT_FALSE; a plain assignment would store 1, which fails a
    // comparison with VARIANT_TRUE.
    bool Bool(const char* name);
    bool OptBool(const char* name, bool fallback);
    // The vector owns its bytes and dies with the calling function, so a Recv member with a
    // SAFEARRAY** parameter has to copy them into an array that it hands to its caller.
    std::vector<uint8_t> Bytes(const char* name);
    std::vector<uint8_t> OptBytes(const char* name);
    // Returning LONG lets one getter serve every enumeration; the table decides which one, and the
    // caller casts the result to the matching type, so table and cast must be changed together.
    LONG Enum(const char* name, EnumTable table);
    // A child element that must be there.
    xmlNode* Child(const char* name);

    // Success is simply an empty m_bad. It can be asked in the middle of a read, for instance
    // before following a node that Child returned.
    bool ok() const { return m_bad.empty(); }
    // Call this after the last getter: a read that fails later cannot change the answer already
    // written to result. Content trouble is reported through result, so a caller that tests just
    // the HRESULT can miss it.
    HRESULT Done(VARIANT_BOOL* result);

private:
    // The recorded text must not be empty, because ok() would then still report success. The first
    // record has to survive later ones for the message to name the attribute that failed first.
    void Bad(const char* name);

    // Being a reference, it cannot be pointed at another document, and it makes the Reader
    // unassignable. Make a new Reader for each content element.
    Document& m_doc;
    xmlNode* m_element;
    std::string m_bad;
};

// The element a Recv member reads (as e, with its Reader r), or the refusal Expect recorded.
#define ORV_EXPECT(doc, element, result)   \
    xmlNode* e = (doc).Expect(element);    \
    if (!e)                                \
        return (doc).Refused(result);      \
    ::OrvFDT::xml::Reader r((doc), e)

// The content a communication document holds: its element's kind, the transaction responses
// of HART-style documents DataExchangeResponseCommStat when they carry a communication status.
CommunicationContent CommunicationContentOf(xmlNode* content);
// The created value comes in by value and the answer leaves through result, so this function
// cannot update the m_content of the object that calls it. The helpers take a Document instead of
// being base class members because the five classes implement different COM interfaces.
HRESULT GetContent(Document& doc, CommunicationContent created, CommunicationContent* result);
// There is no VARIANT_BOOL here, so the HRESULT and the string are all the caller gets. By the COM
// rule for returned strings, the caller frees the result with SysFreeString.
HRESULT GetReference(Document& doc, BSTR* result);

// Send and Recv of a content element with only a communication reference.
HRESULT SendReference(Document& doc, const char* element, BSTR reference, VARIANT_BOOL* result);
// The element name must match the one given to SendReference, since it is what tells one
// reference-only message from another. The shape suits members such as RecvDisconnectRequest or
// RecvSequenceEnd, whose sole datum is a reference.
HRESULT RecvReference(Document& doc, const char* element, BSTR* reference, VARIANT_BOOL* result);
// <CommunicationError tag="..." communicationError="..."> begun in 'doc'; null for an error
// without a name, with the reason recorded.
xmlNode* BeginCommunicationError(Document& doc, BSTR tag, FDTCommunicationError err);
// A communication error with its descriptor.
HRESULT SendError(Document& doc, BSTR tag, BSTR descriptor, FDTCommunicationError err, VARIANT_BOOL* result);
// Tag, descriptor and error come in the same order as in SendError. The FF H1 and BTM senders have
// other arguments (an extra errorCode in one, no descriptor in the other), which SendError cannot
// express; BeginCommunicationError is the part that fits those.
HRESULT RecvError(Document& doc, BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result);

// Serves both HART and Beamlink2 through one interface. CComSingleThreadModel gives a plain,
// non-interlocked reference count and no lock, so the object and its document belong to the
// apartment that created them. The ATL root class leaves IUnknown to a wrapper such as CComObject,
// so the class cannot be instantiated directly with new. The same holds for the other classes
// here.
class CXMLHartCommunication : public CComObjectRootEx<CComSingleThreadModel>,
                              public IXMLHartCommunication,
                              public CXMLInfoPart<CXMLHartCommunication> {
public:
    // The macro takes a single protocol interface. Classes that expose two of them write their
    // interface map out in full instead.
    ORV_XML_CUSTOM_MAP(CXMLHartCommunication, IXMLHartCommunication)

    // bcBeamlink2 makes the document a Beamlink2 document.
    void Init(BusCategory bus, CommunicationContent content);

    // A response that carries a communication status is reported as DataExchangeResponseCommStat,
    // so a switch over the content must handle that value beside the plain data exchange response.
    STDMETHODIMP get_Content(CommunicationContent* result) override;
    STDMETHODIMP get_CommunicationReference(BSTR* result) override;
    STDMETHODIMP SendConnectRequest(BSTR tag, HartConnectInfo* info, VARIANT_BOOL* result) override;
    // The two outputs follow different ownership rules: tag is a string the caller frees
    // afterwards, while info points to a structure the caller supplies and this member fills in.
    STDMETHODIMP RecvConnectRequest(BSTR* tag, HartConnectInfo* info, VARIANT_BOOL* result) override;
    // The connect request has no parameter for a communication reference; in a connection's
    // exchange this response is the first message with one. The later disconnect, data and
    // sequence messages take a reference as uuid.
    STDMETHODIMP SendConnectResponse(BSTR tag, BSTR commreference, HartConnectInfo* info, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvConnectResponse(BSTR* tag, BSTR* commreference, HartConnectInfo* info, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectRequest(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectRequest(BSTR* uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectResponse(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectResponse(BSTR* uuid, VARIANT_BOOL* result) override;
    // The array is passed as SAFEARRAY** although it is input, which is how Automation clients
    // such as Visual Basic pass arrays. The BYTE type limits command numbers to 0 through 255.
    STDMETHODIMP SendDataExchangeRequest(BSTR uuid, BYTE commandnumber, SAFEARRAY** data, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDataExchangeRequest(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDataExchangeResponse(BSTR uuid, BYTE commandnumber, SAFEARRAY** data, HartDataExchangeInfo* info,
                                          VARIANT_BOOL* result) override;
    // On success the caller owns both the string and the array and releases them with
    // SysFreeString and SafeArrayDestroy; info is again the caller's own storage.
    STDMETHODIMP RecvDataExchangeResponse(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data, HartDataExchangeInfo* info,
                                          VARIANT_BOOL* result) override;
    STDMETHODIMP SendCommunicationError(BSTR tag, BSTR descriptor, FDTCommunicationError err, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result) override;
    // Begin, Start and End are separate messages, and each one replaces the whole document. The
    // object therefore does not gather a sequence; the caller delivers the steps one by one and
    // keeps their order.
    STDMETHODIMP SendSequenceBegin(BSTR uuid, LONG sequenecTime, LONG delayTime, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceBegin(BSTR* uuid, LONG* sequenecTime, LONG* delayTime, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceStart(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceStart(BSTR* uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceEnd(BSTR* uuid, VARIANT_BOOL* result) override;

    // The initializer makes this a HART document from construction on, before Init has run. It is
    // public, so code outside the class can work on it without friendship.
    Document m_doc{kHartCommunication, nullptr};
    // The starting value gives the object a defined content even if Init is never called.
    CommunicationContent m_content = CommError;
};

// Unlike the HART class this one has no Init, so its Kind is fixed at construction. Connecting
// also differs: there is no connect info structure, and the response carries a byte array instead.
class CXMLOrvcomCommunication : public CComObjectRootEx<CComSingleThreadModel>,
                                public IXMLOrvcomCommunication,
                                public CXMLInfoPart<CXMLOrvcomCommunication> {
public:
    ORV_XML_CUSTOM_MAP(CXMLOrvcomCommunication, IXMLOrvcomCommunication)

    STDMETHODIMP get_Content(CommunicationContent* result) override;
    STDMETHODIMP get_CommunicationReference(BSTR* result) override;
    STDMETHODIMP SendConnectRequest(BSTR tag, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvConnectRequest(BSTR* tag, VARIANT_BOOL* result) override;
    // The array stands between the tag and the reference, whereas the HART counterpart has the
    // reference directly after the tag. Keep that in mind when moving calls between the two
    // classes.
    STDMETHODIMP SendConnectResponse(BSTR tag, SAFEARRAY** tranId, BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvConnectResponse(BSTR* tag, SAFEARRAY** tranId, BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectRequest(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectRequest(BSTR* uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectResponse(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectResponse(BSTR* uuid, VARIANT_BOOL* result) override;
    // VARIANT_BOOL is a short and converts silently to LONG, so mixing up issecure, replylength
    // and delayTime still compiles. Check the order at every call.
    STDMETHODIMP SendDataExchangeRequest(BSTR uuid, BYTE commandnumber, VARIANT_BOOL issecure, LONG replylength,
                                         LONG delayTime, SAFEARRAY** data, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDataExchangeRequest(BSTR* uuid, BYTE* commandnumber, VARIANT_BOOL* issecure, LONG* replylength,
                                         LONG* delayTime, SAFEARRAY** data, VARIANT_BOOL* result) override;
    // The security flag, reply length and delay of the request have no parameter here, so a caller
    // that needs them again when answering must keep them from RecvDataExchangeRequest.
    STDMETHODIMP SendDataExchangeResponse(BSTR uuid, BYTE commandnumber, SAFEARRAY** data, OrvcomDataExchangeInfo* info,
                                          VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDataExchangeResponse(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data,
                                          OrvcomDataExchangeInfo* info, VARIANT_BOOL* result) override;
    STDMETHODIMP SendCommunicationError(BSTR tag, BSTR descriptor, FDTCommunicationError err, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceBegin(BSTR uuid, LONG sequenecTime, LONG delayTime, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceBegin(BSTR* uuid, LONG* sequenecTime, LONG* delayTime, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceStart(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceStart(BSTR* uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceEnd(BSTR* uuid, VARIANT_BOOL* result) override;

    // Every message of this class, including the error, is built in this one document, so sending
    // an error discards a response that has not been taken out yet.
    Document m_doc{kOrvcomCommunication, nullptr};
    CommunicationContent m_content = CommError;
};

// The connect, disconnect, read and write exchanges are seen mainly from the requesting side, with
// Send for requests and Recv for responses. The exceptions are the connect and disconnect
// responses, which can also be sent.
class CXMLPBDPV1Communication : public CComObjectRootEx<CComSingleThreadModel>,
                                public IXMLPBDPV1CommunicationEx,
                                public CXMLInfoPart<CXMLPBDPV1Communication> {
public:
    // The class derives from the Ex interface alone, and the base interface is reached through it,
    // so both need an entry to be found. Several bases lead to IDispatch, which makes a direct
    // cast ambiguous; COM_INTERFACE_ENTRY2 settles on the IXMLInfo branch. A client that asks for
    // IDispatch thus gets that branch, not the one of the protocol interface.
    BEGIN_COM_MAP(CXMLPBDPV1Communication)
    COM_INTERFACE_ENTRY(IXMLPBDPV1Communication)
    COM_INTERFACE_ENTRY(IXMLPBDPV1CommunicationEx)
    COM_INTERFACE_ENTRY(IXMLInfo)
    COM_INTERFACE_ENTRY2(IDispatch, IXMLInfo)
    COM_INTERFACE_ENTRY(::OrvFDT::xml::IOrvXMLDocument)
    END_COM_MAP()

    STDMETHODIMP get_Content(CommunicationContent* result) override;
    STDMETHODIMP get_CommunicationReference(BSTR* result) override;
    // Both arguments are BYTE, so the compiler does not notice when they are swapped; api comes
    // first here and in the matching responses.
    STDMETHODIMP SendConnectRequest(BYTE api, BYTE busAddress, VARIANT_BOOL* result) override;
    // The result flag tells whether the document could be read as this response, while errorCode
    // is data taken from it. A caller has to look at both before treating the connection as made.
    STDMETHODIMP RecvConnectResponse(BYTE* api, BYTE* busAddress, BSTR* commreference, SAFEARRAY** errorCode,
                                     VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectRequest(BYTE api, BYTE busAddress, BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectResponse(BYTE* api, BYTE* busAddress, BSTR* commreference, SAFEARRAY** errorCode,
                                        VARIANT_BOOL* result) override;
    STDMETHODIMP SendReadRequest(BYTE slot, BYTE Index, BSTR commreference, VARIANT_BOOL* result) override;
    // Two arrays come back with the same type, the error code before the data, so exchanging them
    // compiles. The caller destroys both.
    STDMETHODIMP RecvReadResponse(BYTE* slot, BYTE* Index, BSTR* commreference, SAFEARRAY** errorCode, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    STDMETHODIMP SendWriteRequest(BYTE slot, BYTE Index, BSTR commreference, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    STDMETHODIMP RecvWriteResponse(BYTE* slot, BYTE* Index, BSTR* commreference, SAFEARRAY** errorCode,
                                   VARIANT_BOOL* result) override;
    // No sequence or delay time can be given here, unlike in the HART, Orvcom and FF H1 versions
    // of this member.
    STDMETHODIMP SendSequenceBegin(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceEnd(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceStart(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendAbort(VARIANT_BOOL* result) override;
    STDMETHODIMP RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result) override;
    // Answers the same kind of question as get_Content but adds a flag, so it can say no without
    // failing the call. Test the flag before using the content value.
    STDMETHODIMP GetTransactionType(CommunicationContent* eCommunicationContent, VARIANT_BOOL* vbResult) override;
    // Takes the reference alone; api and busAddress have no parameter in this direction, although
    // RecvConnectResponse has outputs for them.
    STDMETHODIMP SendConnectResponse(BSTR bstrCommReference, VARIANT_BOOL* vbResult) override;
    STDMETHODIMP SendDisconnectResponse(BSTR bstrCommReference, VARIANT_BOOL* vbResult) override;
    // SendAbort has no argument to say which connection is meant. This variant takes the
    // reference, so use it where more than one connection may be open.
    STDMETHODIMP SendAbortEx(BSTR bstrCommReference, VARIANT_BOOL* result) override;

    Document m_doc{kPBDPV1Communication, nullptr};
    CommunicationContent m_content = CommError;
};

// Plays both ends of a Fieldbus exchange, since most services exist as Send and Recv for request
// and response alike. The block access interface works by block index and parameter path instead
// of object index, yet shares the same document, so a call through either interface replaces what
// the other one left there.
class CXMLFFH1Communication : public CComObjectRootEx<CComSingleThreadModel>,
                              public IXMLFFH1Communication,
                              public IXMLFFH1BlockAccess,
                              public CXMLInfoPart<CXMLFFH1Communication> {
public:
    // Here the two protocol interfaces are separate direct bases. A further interface has to be
    // added to the base list and to this map; without the map entry QueryInterface answers
    // E_NOINTERFACE even though the class implements it.
    BEGIN_COM_MAP(CXMLFFH1Communication)
    COM_INTERFACE_ENTRY(IXMLFFH1Communication)
    COM_INTERFACE_ENTRY(IXMLFFH1BlockAccess)
    COM_INTERFACE_ENTRY(IXMLInfo)
    COM_INTERFACE_ENTRY2(IDispatch, IXMLInfo)
    COM_INTERFACE_ENTRY(::OrvFDT::xml::IOrvXMLDocument)
    END_COM_MAP()

    STDMETHODIMP get_Content(CommunicationContent* result) override;
    STDMETHODIMP get_CommunicationReference(BSTR* result) override;
    STDMETHODIMP SendConnectRequest(VARIANT_BOOL* result) override;
    STDMETHODIMP RecvConnectResponse(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectRequest(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectResponse(BSTR* commreference, VARIANT_BOOL* result) override;
    // The connect option goes out as text but comes back from RecvFmsInitiateRequest as an
    // FFConnectOption value, so a program that forwards the message must translate between the
    // two.
    STDMETHODIMP SendFmsInitiateRequest(BSTR commreference, BSTR connectoption, BSTR vfdTag, BSTR pdTag,
                                        FFH1FmsInitiateInfo* info, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsInitiateResponse(BSTR* fmsreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result) override;
    // The times are VARIANT rather than LONG, which leaves room for a value that is not given. Set
    // the variant's type along with its value.
    STDMETHODIMP SendSequenceBegin(BSTR commreference, VARIANT varLongsequenecTime, VARIANT varLongdelayTime,
                                   VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceStart(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSequenceEnd(BSTR commreference, VARIANT_BOOL* result) override;
    // Index and subindex are ULONG, so values up to 4294967295 are possible; they fit the long
    // long limits of Reader but not a LONG.
    STDMETHODIMP SendFmsReadRequest(BSTR commreference, ULONG Index, ULONG subindex, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsWriteRequest(BSTR commreference, ULONG Index, ULONG subindex, BSTR* data, VARIANT_BOOL* result) override;
    // Link, node and selector are three neighbouring SHORT values, and a swapped pair compiles
    // without complaint. The signed type ends at 32767.
    STDMETHODIMP SendSmIdentifyRequest(BSTR commreference, SHORT linkId, SHORT nodeId, SHORT selector,
                                       VARIANT_BOOL* result) override;
    STDMETHODIMP SendSmSetAddressRequest(BSTR commreference, BSTR tag, SHORT nodeId, BYTE smAPClockSyncInterval,
                                         BYTE smPrimaryAPTimePublisher, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSmSetPDTagRequest(BSTR commreference, BSTR tag, SHORT nodeId, BSTR deviceid, VARIANT_BOOL clearPDTag,
                                       VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsAbortRequest(BSTR commreference, BSTR abortIdentifier, BYTE abortReason, BSTR abortDetail,
                                     VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmIdentifyResponse(BSTR* commreference, BSTR* tag, BSTR* devID, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsReadResponse(BSTR* commreference, BSTR* data, VARIANT_BOOL* result) override;
    // The general way to send a service: the caller brings a ready service node and cc states what
    // it is. The two must agree, because PutServiceNode, which has the matching parameters, checks
    // the node's element against cc.
    STDMETHODIMP SendTransactionRequest(IXMLDOMNode* fmsnode, CommunicationContent cc, BSTR commreference,
                                        VARIANT_BOOL* result) override;
    // The node is returned as a COM interface pointer, so the caller has to Release it besides
    // freeing the reference string.
    STDMETHODIMP RecvTransactionResponse(IXMLDOMNode** fmsnode, CommunicationContent* cc, BSTR* commreference,
                                         VARIANT_BOOL* result) override;
    // There is nothing to read out of this message, so the flag is the whole answer: it says
    // whether the document holds a connect request.
    STDMETHODIMP RecvConnectRequest(VARIANT_BOOL* result) override;
    STDMETHODIMP SendConnectResponse(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectRequest(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectResponse(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvAbort(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendAbort(BSTR commreference, VARIANT_BOOL* result) override;
    // Look at the type field of each VARIANT before reading its value, since a VARIANT can also be
    // empty, and clear both after use.
    STDMETHODIMP RecvSequenceBegin(BSTR* commreference, VARIANT* varLongsequenceTime, VARIANT* varLongdelayTime,
                                   VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceStart(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSequenceEnd(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP GetTransactionType(CommunicationContent* transactionType, VARIANT_BOOL* result) override;
    // Here connectoption comes ahead of the reference, while the other service readers that return
    // a reference put it first. Several neighbouring outputs share the type VARIANT*, so the
    // compiler does not catch a mixed-up order.
    STDMETHODIMP RecvFmsInitiateRequest(FFConnectOption* connectoption, BSTR* commreference, BSTR* pdTag,
                                        VARIANT* varLongversionOdCalling, VARIANT* varLongprofileNumberCalling,
                                        VARIANT* varBoolaccessProtectionSupportedCalling,
                                        BSTR* passwordAndAccessGroupsCalling, SHORT* linkId, SHORT* nodeId,
                                        SHORT* selector, BSTR* vfdTag, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsInitiateResponse(BSTR commreference, VARIANT varShortversionOd,
                                         VARIANT varShortprofileNumberCalled,
                                         VARIANT varBoolaccessProtectionSupportedCalled,
                                         VARIANT varShortpasswordAndAccessGroupsCalled, VARIANT_BOOL* result) override;
    // The reason is a CHAR here but a BYTE in RecvFmsAbortRequest. Cast it to BYTE before
    // comparing the two, or values above 127 look negative where char is signed.
    STDMETHODIMP RecvFmsAbortIndication(BSTR* commreference, VARIANT_BOOL* locallyGenerated,
                                        FFAbortIdentifier* abortIdentifier, CHAR* abortReason, BSTR* abortDetail,
                                        VARIANT_BOOL* result) override;
    // The subindex is the first VARIANT and the index the last, the reverse of SendFmsReadRequest,
    // where Index precedes subindex. Passing variables in the order of the sender exchanges the
    // two without a compile error.
    STDMETHODIMP RecvFmsReadRequest(BSTR* commreference, VARIANT* varLongsubIndex, VARIANT* varboolreadAccess,
                                    VARIANT* varboolwriteAccess, VARIANT* varLongindex, VARIANT_BOOL* result) override;
    // The data is a string here, whereas the block access SendReadResponse takes a byte array, so
    // the two cannot be fed from the same variable.
    STDMETHODIMP SendFmsReadResponse(BSTR commreference, BSTR communicationData, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsWriteRequest(BSTR* commreference, VARIANT* varLongsubIndex, VARIANT* varboolreadAccess,
                                     VARIANT* varboolwriteAccess, VARIANT* varLongindex, BSTR* communicationData,
                                     VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsIdentifyRequest(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsIdentifyRequest(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsIdentifyResponse(BSTR commreference, BSTR vendor, BSTR modelName, BSTR revision,
                                         VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsIdentifyResponse(BSTR* commreference, BSTR* vendor, BSTR* modelName, BSTR* revision,
                                         VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsAbortRequest(BSTR* commreference, FFAbortIdentifier* abortIdentifier, BYTE* abortReason,
                                     BSTR* abortDetail, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsStatusRequest(BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsStatusRequest(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsStatusResponse(BSTR commreference, FFLogicalStatus logicalStatus, FFPhysicalStatus physicalStatus,
                                       BSTR localDetail, VARIANT_BOOL* result) override;
    // The local detail is a string when sent but a VARIANT when received, which lets the reader
    // distinguish a missing detail from an empty one. Check its type before treating it as a
    // string.
    STDMETHODIMP RecvFmsStatusResponse(BSTR* commreference, FFLogicalStatus* logicalStatus,
                                       FFPhysicalStatus* physicalStatus, VARIANT* localDetail, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsGetOdRequest(BSTR* commreference, FFGetOdRequestType* type, VARIANT_BOOL* allAttributes,
                                     VARIANT_BOOL* startFlag, VARIANT* requestId, VARIANT* readAccess,
                                     VARIANT* writeAccess, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsGetOdRequest(BSTR commreference, FFGetOdRequestType ReqType, VARIANT_BOOL allAttributes,
                                     VARIANT_BOOL startFlag, VARIANT requestId, VARIANT readAccess, VARIANT writeAccess,
                                     VARIANT_BOOL* result) override;
    // The count is a BYTE, so one response describes at most 255 objects. Longer dictionaries need
    // several responses, with moreFollows set on those that are not the last.
    STDMETHODIMP SendFmsGetOdResponse(BSTR commreference, VARIANT_BOOL moreFollows, BYTE numberOfObjectDescriptions,
                                      BSTR communicationData, VARIANT_BOOL* result) override;
    // Unlike SendFmsServiceError, this takes no communication reference. The maximum PDU sizes and
    // additionalCode are VARIANT, so they can be passed without a value.
    STDMETHODIMP SendFmsInitiateError(VARIANT varChmaxFmsPduSendingCalled, VARIANT varChmaxFmsPduReceivingCalled,
                                      BSTR fmsFeaturesSupported, BYTE errorClass, BYTE errorCode, VARIANT additionalCode,
                                      BSTR additionalDescription, VARIANT_BOOL* result) override;
    // One member covers several services, and responseType selects which of them is answered; the
    // reader returns that type so the caller can match the reply to its request.
    STDMETHODIMP SendFmsStandardResponse(BSTR commreference, FFResponseType responseType, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvFmsStandardResponse(BSTR* commreference, FFResponseType* responseType, VARIANT_BOOL* result) override;
    STDMETHODIMP SendFmsServiceError(BSTR commreference, BYTE errorClass, BYTE errorCode, VARIANT additionalCode,
                                     BSTR additionalDescription, VARIANT_BOOL* result) override;
    // Extends the plain service error with access flags and an object index. On the receiving side
    // both forms meet in RecvFmsServiceError.
    STDMETHODIMP SendFmsServiceErrorOd(BSTR commreference, BYTE errorClass, BYTE errorCode, VARIANT additionalCode,
                                       BSTR additionalDescription, VARIANT varboolreadAccess, VARIANT varboolwriteAccess,
                                       LONG odErrorTypeindex, VARIANT_BOOL* result) override;
    // The error precedes the two strings here, while the other classes with a descriptor put it
    // last. errorCode and descriptor are both BSTR, so swapping them goes unnoticed by the
    // compiler.
    STDMETHODIMP SendCommunicationError(BSTR tag, FDTCommunicationError err, BSTR errorCode, BSTR descriptor,
                                        VARIANT_BOOL* result) override;
    STDMETHODIMP SendSmStandardResponse(BSTR commreference, FFReasonCode reasonCode, FFSmServiceID smServiceID,
                                        VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmStandardResponse(BSTR* commreference, FFReasonCode* reasonCode, FFSmServiceID* smServiceID,
                                        VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmSetPDTagRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId, BSTR* devID,
                                       VARIANT_BOOL* clearPDTag, VARIANT_BOOL* result) override;
    // Both clock values are CHAR, while SendSmSetAddressRequest takes BYTE. With signed char, a
    // sent 200 reads as 200 - 256 = -56, so cast to BYTE before using the number.
    STDMETHODIMP RecvSmSetAddressRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId, CHAR* smAPClockSyncInterval,
                                         CHAR* smPrimaryAPTimePublisher, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmClearAddressRequest(BSTR* commreference, BSTR* tag, SHORT* nodeId, BSTR* devID,
                                           VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmIdentifyRequest(BSTR* commreference, SHORT* linkId, SHORT* nodeId, SHORT* selector,
                                       VARIANT_BOOL* result) override;
    STDMETHODIMP SendSmIdentifyResponse(BSTR commreference, BSTR pdTag, BSTR devID, VARIANT_BOOL* result) override;
    // Ask this first when a find tag query arrives. Its answer tells which of the three readers
    // below applies: they differ in what they return after the tag, namely nothing, a VFD tag or
    // an element id.
    STDMETHODIMP GetSmFindTagQueryType(SmFindTagQueryType* type, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmFindTagQueryPhysicalDevice(BSTR* commreference, SHORT* linkId, SHORT* nodeId, SHORT* selector,
                                                  BSTR* tag, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmFindTagQueryVFD(BSTR* commreference, SHORT* linkId, SHORT* nodeId, SHORT* selector, BSTR* tag,
                                       BSTR* vfdTag, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvSmFindTagQueryFB(BSTR* commreference, SHORT* linkId, SHORT* nodeId, SHORT* selector, BSTR* tag,
                                      LONG* elementId, VARIANT_BOOL* result) override;
    // Six SHORT values in a row describe source and destination, source first, each as link, node
    // and selector. Exchanging the two groups compiles and sends the reply with its ends reversed.
    STDMETHODIMP SendSmFindTagReplyPhysicalDevice(BSTR commreference, SHORT srcLinkId, SHORT srcNodeId, SHORT srcSelector,
                                                  SHORT destLinkId, SHORT destNodeId, SHORT destSelector, BSTR devID,
                                                  BYTE devAdr, VARIANT_BOOL* result) override;
    STDMETHODIMP SendSmFindTagReplyVFD(BSTR commreference, SHORT srcLinkId, SHORT srcNodeId, SHORT srcSelector,
                                       SHORT destLinkId, SHORT destNodeId, SHORT destSelector, LONG vfdRef,
                                       VARIANT_BOOL moreVCRL, SHORT versionOd, LONG listCount, LONG Index, BYTE devAdr,
                                       VARIANT_BOOL* result) override;
    // The tail differs from the VFD reply: the object index comes before listCount, the list
    // itself is passed as text, and there is no devAdr. A call copied from the VFD member needs
    // its last arguments reworked.
    STDMETHODIMP SendSmFindTagReplyFB(BSTR commreference, SHORT srcLinkId, SHORT srcNodeId, SHORT srcSelector,
                                      SHORT destLinkId, SHORT destNodeId, SHORT destSelector, LONG vfdRef,
                                      VARIANT_BOOL moreVCRL, SHORT versionOd, VARIANT_BOOL objReadAccess,
                                      VARIANT_BOOL objWiteAccess, LONG objIndex, LONG listCount, BSTR indexList,
                                      VARIANT_BOOL* result) override;
    // Returns just the class and code; the PDU sizes, additional code and description that
    // SendFmsInitiateError accepts have no output here.
    STDMETHODIMP RecvFmsInitiateError(BYTE* errorClass, BYTE* errorCode, VARIANT_BOOL* result) override;
    // A single reader handles errors with and without object dictionary details. Test nonOdError
    // first, since Index belongs to the dictionary form, and check the VARIANT types before using
    // their values.
    STDMETHODIMP RecvFmsServiceError(BSTR* commreference, VARIANT_BOOL* nonOdError, BYTE* errorClass, BYTE* errorCode,
                                     VARIANT* additionalCode, BSTR* additionalDescription, VARIANT* Index,
                                     VARIANT_BOOL* result) override;

    // IXMLFFH1BlockAccess
    STDMETHODIMP SendReadRequest(BSTR commreference, LONG blockIndex, BSTR parameterPath, VARIANT_BOOL* result) override;
    // The block index and path come back with the data, which lets a caller match the response to
    // its request when several are under way. Free the strings and destroy the array afterwards.
    STDMETHODIMP RecvReadResponse(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    STDMETHODIMP SendWriteRequest(BSTR commreference, LONG blockIndex, BSTR parameterPath, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    // A write response has no data and no error code among its outputs. It identifies the block
    // and parameter written, and a failure has to be read as another kind of message.
    STDMETHODIMP RecvWriteResponse(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                   VARIANT_BOOL* result) override;
    STDMETHODIMP RecvReadRequest(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, VARIANT_BOOL* result) override;
    STDMETHODIMP SendReadResponse(BSTR commreference, LONG blockIndex, BSTR parameterPath, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    STDMETHODIMP RecvWriteRequest(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, SAFEARRAY** data,
                                  VARIANT_BOOL* result) override;
    STDMETHODIMP SendWriteResponse(BSTR commreference, LONG blockIndex, BSTR parameterPath, VARIANT_BOOL* result) override;

    // Both interfaces and the private helpers BeginService and ExpectService work on this
    // document. An element obtained from it should be used before the next Send, not stored.
    Document m_doc{kFFH1Communication, nullptr};
    CommunicationContent m_content = CommError;

private:
    // <TransactionRequest|Response communicationReference="..."><service/></...>: the new service
    // element; a null reference leaves the attribute out.
    xmlNode* BeginService(bool request, const char* service, BSTR commreference);
    // The service element of the transaction the document holds, when it is the one named.
    xmlNode* ExpectService(bool request, const char* service, std::string* reference = nullptr);
};

// Takes the answering side: its Recv members read requests, and its Send members build responses
// or an error. It is thus the counterpart of SendTransactionRequest and RecvTransactionResponse in
// the FF H1 class.
class CXMLBTMCommunication : public CComObjectRootEx<CComSingleThreadModel>,
                             public IXMLBTMCommunication,
                             public CXMLInfoPart<CXMLBTMCommunication> {
public:
    ORV_XML_CUSTOM_MAP(CXMLBTMCommunication, IXMLBTMCommunication)

    // With the template flag the document starts as an empty element of the content named.
    void Init(bool loadTemplate, CommunicationContent content);

    // After Init with the template flag the document holds an element before any Send has run, so
    // a reported content does not prove that a complete message is present.
    STDMETHODIMP get_Content(CommunicationContent* result) override;
    STDMETHODIMP get_CommunicationReference(BSTR* result) override;
    STDMETHODIMP RecvConnectRequest(BSTR* tag, LONG* Index, VARIANT_BOOL* result) override;
    STDMETHODIMP SendConnectResponse(BSTR tag, LONG Index, BSTR commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP RecvDisconnectRequest(BSTR* commreference, VARIANT_BOOL* result) override;
    STDMETHODIMP SendDisconnectResponse(BSTR commreference, VARIANT_BOOL* result) override;
    // The inner service is handed over as a node instead of being split into arguments. Release
    // the node and free the reference when done, and use cc to decide how to read it.
    STDMETHODIMP RecvTransactionRequest(IXMLDOMNode** fmsnode, CommunicationContent* cc, BSTR* commreference,
                                        VARIANT_BOOL* result) override;
    // The node must be a response service that agrees with cc. A request node received through
    // RecvTransactionRequest cannot simply be passed back; the answer needs its own service
    // element.
    STDMETHODIMP SendTransactionResponse(IXMLDOMNode* fmsnode, CommunicationContent cc, BSTR commreference,
                                         VARIANT_BOOL* result) override;
    // The error comes before the tag and there is no descriptor, which differs from the error
    // senders of the other classes.
    STDMETHODIMP SendCommunicationError(FDTCommunicationError err, BSTR tag, VARIANT_BOOL* result) override;

    Document m_doc{kBTMCommunication, nullptr};
    CommunicationContent m_content = CommError;
};

// The FF H1 services a transaction carries: whether a request or a response, and its content.
struct FFService {
    // A borrowed pointer: the structure neither copies nor frees the name, so it has to point to
    // text that lives as long as the entry, such as a string literal.
    const char* element;
    // Keeps the direction apart from the content, so that an entry can be compared with the
    // request argument of PutServiceNode and TakeServiceNode.
    bool request;
    CommunicationContent content;
};
// The entry is returned as a pointer to const: callers read it but neither change nor free it.
// Test it for null before use, since an element need not be a service.
const FFService* FFServiceOf(xmlNode* element);
// Copies a service element of a node into a transaction of doc ("TransactionRequest" or
// "TransactionResponse") after checking that it is one and that cc names it.
HRESULT PutServiceNode(Document& doc, bool request, IXMLDOMNode* node, CommunicationContent cc, BSTR commreference,
                       VARIANT_BOOL* result);
// The service node, its content and the reference of the transaction doc holds.
HRESULT TakeServiceNode(Document& doc, bool request, IXMLDOMNode** node, CommunicationContent* cc, BSTR* commreference,
                        VARIANT_BOOL* result);

}  // namespace OrvFDT::xml

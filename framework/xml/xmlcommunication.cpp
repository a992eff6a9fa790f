/*
 * Builds and reads the XML documents that carry connect, exchange, error and sequence messages for
 * HART, Beamlink2, Orvcom and PROFIBUS DP-V1. A Send method checks its pointers, begins an element
 * in the object's document, sets the attributes and ends in Accept, unless the input is refused. A
 * Recv method reads the expected element through a Reader into locals and fills the caller's
 * outputs only when no field was bad. The Reader remembers what failed, and Done turns that into
 * acceptance or refusal. The bus classes share helpers that take the document as an argument, so
 * they differ mainly in the attributes they carry.
 */
#include "framework/xml/xmlcommunication.h"

#include <climits>

namespace OrvFDT::xml {

namespace {

// Must stay above the kinds that use it: objects at namespace scope in one source file are
// initialized in the order of their definition, and this vector is an initializer for three of
// them.
const std::vector<const char*> kHartContents = {
    "ConnectRequest", "ConnectResponse", "DisconnectRequest", "DisconnectResponse",
    "TransactionRequest", "TransactionResponse", "CommunicationError", "SequenceBegin",
    "SequenceStart", "SequenceEnd", "Abort",
};

}  // namespace

const Kind kHartCommunication{"HART communication document", "urn:orvfdt:fdt:hart-communication:1",
                              "hart-communication.xsd", kHartContents, true};
// Same content names as HART; the title, the urn and the schema name differ.
// CXMLHartCommunication::Init picks between the two, so one class serves both buses.
const Kind kBeamlink2Communication{"Beamlink2 communication document", "urn:orvfdt:fdt:beamlink2-communication:1",
                                   "beamlink2-communication.xsd", kHartContents, true};
const Kind kOrvcomCommunication{"Orvcom communication document", "urn:orvfdt:fdt:orvcom-communication:1",
                                "orvcom-communication.xsd", kHartContents, true};
// Reads and writes are separate messages here and take the place of TransactionRequest and
// TransactionResponse, so this kind has its own list instead of the shared one.
const Kind kPBDPV1Communication{"PROFIBUS DP-V1 communication document", "urn:orvfdt:fdt:pbdpv1-communication:1",
                                "pbdpv1-communication.xsd",
                                {"ConnectRequest", "ConnectResponse", "DisconnectRequest", "DisconnectResponse",
                                 "ReadRequest", "ReadResponse", "WriteRequest", "WriteResponse",
                                 "CommunicationError", "SequenceBegin", "SequenceStart", "SequenceEnd", "Abort"},
                                true};

// ---- reader -------------------------------------------------------------------------------------

void Reader::Bad(const char* name)
{
    // Keeps the first name only, so the refusal names the earliest failure in reading order and
    // later ones do not overwrite it.
    if (m_bad.empty())
        m_bad = name;
}

// Returns an empty string after noting a failure instead of stopping, so a caller can read all its
// fields in a row and test ok() once at the end.
std::string Reader::Text(const char* name)
{
    auto v = Attr(m_element, name);
    if (!v)
        Bad(name);
    return v.value_or(std::string());
}

// Has no call to Bad, so a missing attribute never causes a refusal.
std::string Reader::OptText(const char* name) { return AttrOr(m_element, name); }

// Returns 0 after a failure, which can also be a genuine value, so ok() must be tested before the
// result is used. Callers narrow the result with a cast and therefore pass limits that fit the
// target type, such as 0 to 255 for a BYTE.
long long Reader::Int(const char* name, long long lo, long long hi)
{
    auto v = AttrInt(m_element, name, lo, hi);
    if (!v)
        Bad(name);
    return v.value_or(0);
}

// The fallback stands in for an absent attribute only. One that is present goes through Int, so a
// value that Int cannot read still fails the document instead of silently becoming the fallback.
long long Reader::OptInt(const char* name, long long lo, long long hi, long long fallback)
{
    if (!HasAttr(m_element, name))
        return fallback;
    return Int(name, lo, hi);
}

bool Reader::Bool(const char* name)
{
    auto v = AttrBool(m_element, name);
    if (!v)
        Bad(name);
    return v.value_or(false);
}

// Follows the same rule as OptInt: absent gives the fallback, present but unreadable is a failure.
bool Reader::OptBool(const char* name, bool fallback)
{
    if (!HasAttr(m_element, name))
        return fallback;
    return Bool(name);
}

// An absent attribute and text that ParseHexBytes rejects end the same way, with the name noted
// and an empty vector returned. ok() tells whether the read worked; the size of the vector does
// not.
std::vector<uint8_t> Reader::Bytes(const char* name)
{
    auto v = Attr(m_element, name);
    auto bytes = v ? ParseHexBytes(*v) : std::nullopt;
    if (!bytes)
        Bad(name);
    return bytes.value_or(std::vector<uint8_t>());
}

// Absent gives an empty vector without a failure, while an attribute that is present must parse.
std::vector<uint8_t> Reader::OptBytes(const char* name)
{
    if (!HasAttr(m_element, name))
        return {};
    return Bytes(name);
}

// The 0 returned on failure may be the number of a real table entry, so it means nothing until
// ok() has been tested.
LONG Reader::Enum(const char* name, EnumTable table)
{
    auto v = AttrEnum(m_element, name, table);
    if (!v)
        Bad(name);
    return v.value_or(0);
}

// Returns null after noting the name, so the caller must test the pointer or ok() before building
// a Reader on the child.
xmlNode* Reader::Child(const char* name)
{
    xmlNode* c = FirstElement(m_element, name);
    if (!c)
        Bad(name);
    return c;
}

// Judges all the reads made so far, so it comes after the last of them. Outputs are not written
// here; the caller must have stored them already when ok() holds.
HRESULT Reader::Done(VARIANT_BOOL* result)
{
    if (ok())
        return m_doc.Accept(result);
    // libxml2 keeps names as unsigned characters, hence the cast. For a missing tag the reason
    // reads: its ConnectRequest lacks a valid tag.
    return m_doc.Refuse(result, std::string("its ") + reinterpret_cast<const char*>(m_element->name) +
                                    " lacks a valid " + m_bad);
}

// ---- content -----------------------------------------------------------------------------------

CommunicationContent CommunicationContentOf(xmlNode* content)
{
    // A document without content is classed as an error, so callers that want another answer for
    // it, such as GetContent, test for null first.
    if (!content)
        return CommError;
    const std::string name = reinterpret_cast<const char*>(content->name);
    // These names are compared before the table is consulted, so their results do not depend on
    // what the table holds.
    if (name == "TransactionRequest")
        return DataExchangeRequest;
    // One element name stands for two kinds of content, and the flag written by WriteExchangeInfo
    // decides between them. When the flag gives no value it counts as true, so the response is
    // taken as a DataExchangeResponse.
    if (name == "TransactionResponse")
        return AttrBool(content, "isCommandResponse").value_or(true) ? DataExchangeResponse
                                                                      : DataExchangeResponseCommStat;
    if (name == "CommunicationError")
        return CommError;
    // The remaining names come from the table. A name it lacks is answered as CommError rather
    // than making the call fail.
    auto v = ValueOf(kCommunicationContents, name);
    return v ? static_cast<CommunicationContent>(*v) : CommError;
}

HRESULT GetContent(Document& doc, CommunicationContent created, CommunicationContent* result)
{
    if (!result)
        return E_POINTER;
    // While the document has no content element the answer is the kind passed in as 'created';
    // once there is one, its name decides and 'created' is ignored.
    xmlNode* c = doc.Content();
    *result = c ? CommunicationContentOf(c) : created;
    return S_OK;
}

// Looks at whichever element is the content, without checking its name, so it serves all message
// types. By COM convention the caller frees the returned string.
HRESULT GetReference(Document& doc, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = Bstr(AttrOr(doc.Content(), "communicationReference"));
    return S_OK;
}

namespace {

// ---- shared HART-style steps ----------------------------------------------------------------------

void WriteConnectInfo(xmlNode* parent, const HartConnectInfo& info)
{
    // The plain settings become attributes and the long address a nested element. ReadConnectInfo
    // requires these same names, so a name changed here must change there as well.
    xmlNode* e = AddElement(parent, "ConnectInfo");
    SetAttrInt(e, "preambleCount", info.preamblecount);
    SetAttrBool(e, "primaryMaster", info.primarymaster != VARIANT_FALSE);
    SetAttrBool(e, "longFrameRequired", info.longframerequired != VARIANT_FALSE);
    SetAttrInt(e, "shortAddress", info.shortaddress);
    xmlNode* a = AddElement(e, "LongAddress");
    // manufacturerId is a signed SHORT but is written as an unsigned number, so -1 goes out as
    // 65535. Without the cast, identifiers above 32767 would be written as negative numbers,
    // outside the range of 0 to 65535 that the reading side asks for.
    SetAttrInt(a, "manufacturerId", static_cast<uint16_t>(info.longaddress.manufacturerId));
    SetAttrInt(a, "deviceTypeId", info.longaddress.deviceTypeId);
    SetAttrInt(a, "addr1", info.longaddress.addr1);
    SetAttrInt(a, "addr2", info.longaddress.addr2);
    SetAttrInt(a, "addr3", info.longaddress.addr3);
    // In the structure this flag stands beside the address; in the XML it is an attribute of
    // LongAddress, so it is read back there too.
    SetAttrBool(a, "valid", info.longaddressvalid != VARIANT_FALSE);
}

// Each nested element gets its own Reader, so a bad field inside ConnectInfo is not noted in
// outer; only a missing ConnectInfo is. A false answer while outer.ok() still holds therefore
// means a fault further in, and the callers depend on that. info may be partly filled when the
// answer is false, so callers pass a local.
bool ReadConnectInfo(Reader& outer, HartConnectInfo& info, Document& doc)
{
    xmlNode* e = outer.Child("ConnectInfo");
    if (!e)
        return false;
    Reader r(doc, e);
    info.preamblecount = static_cast<BYTE>(r.Int("preambleCount", 0, 255));
    info.primarymaster = Vb(r.Bool("primaryMaster"));
    info.longframerequired = Vb(r.Bool("longFrameRequired"));
    info.shortaddress = static_cast<BYTE>(r.Int("shortAddress", 0, 255));
    xmlNode* a = r.Child("LongAddress");
    // Must come before the next Reader: a may be null here, and a bad field read above already
    // settles the answer.
    if (!r.ok())
        return false;
    Reader ra(doc, a);
    // Undoes the writer's cast: 65535 passes through uint16_t and becomes the SHORT -1 again.
    info.longaddress.manufacturerId = static_cast<SHORT>(static_cast<uint16_t>(ra.Int("manufacturerId", 0, 65535)));
    info.longaddress.deviceTypeId = static_cast<BYTE>(ra.Int("deviceTypeId", 0, 255));
    info.longaddress.addr1 = static_cast<BYTE>(ra.Int("addr1", 0, 255));
    info.longaddress.addr2 = static_cast<BYTE>(ra.Int("addr2", 0, 255));
    info.longaddress.addr3 = static_cast<BYTE>(ra.Int("addr3", 0, 255));
    info.longaddressvalid = Vb(ra.Bool("valid"));
    // r was tested above and has not been used since, so ra alone decides.
    return ra.ok();
}

}  // namespace

// Serves the messages whose only content is a reference, such as SequenceStart and SequenceEnd.
// The element name is an argument, so a new message of this shape needs no helper of its own.
HRESULT SendReference(Document& doc, const char* element, BSTR reference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    SetAttrBstr(doc.Begin(element), "communicationReference", reference);
    return doc.Accept(result);
}

HRESULT RecvReference(Document& doc, const char* element, BSTR* reference, VARIANT_BOOL* result)
{
    if (!reference || !result)
        return E_POINTER;
    // The reader r used below is introduced by ORV_EXPECT, so this line has to come before the
    // first read. result is handed to it, which is why the null check stands above.
    ORV_EXPECT(doc, element, result);
    const std::string ref = r.Text("communicationReference");
    // Stores the reference only for a good document, so a refusal leaves the caller's variable as
    // it was.
    if (r.ok())
        Put(reference, ref);
    return r.Done(result);
}

// Starts the error element with its tag and code and leaves acceptance to the caller, who may add
// attributes first. A null return means the code was refused, and the caller must then end with
// doc.Refused instead of Accept.
xmlNode* BeginCommunicationError(Document& doc, BSTR tag, FDTCommunicationError err)
{
    // Tested before Begin, so a code without a name in the table never starts an element.
    if (!NameOf(kCommunicationErrors, err)) {
        // This function has no result pointer to pass on, so Refuse gets null here and the caller
        // answers its own result through Refused.
        doc.Refuse(nullptr, "no communication error " + std::to_string(err));
        return nullptr;
    }
    xmlNode* e = doc.Begin("CommunicationError");
    SetAttrBstr(e, "tag", tag);
    SetAttrEnum(e, "communicationError", kCommunicationErrors, err);
    return e;
}

HRESULT SendError(Document& doc, BSTR tag, BSTR descriptor, FDTCommunicationError err, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = BeginCommunicationError(doc, tag, err);
    if (!e)
        return doc.Refused(result);
    // BeginCommunicationError sets the tag and the code; the descriptor is the one attribute left
    // to add.
    SetAttrBstr(e, "descriptor", descriptor);
    return doc.Accept(result);
}

HRESULT RecvError(Document& doc, BSTR* tag, BSTR* descriptor, FDTCommunicationError* err, VARIANT_BOOL* result)
{
    if (!tag || !descriptor || !err || !result)
        return E_POINTER;
    ORV_EXPECT(doc, "CommunicationError", result);
    // The tag and the descriptor may be missing and the error is still accepted;
    // communicationError is the one attribute it must have.
    const std::string t = r.OptText("tag");
    const std::string d = r.OptText("descriptor");
    const LONG code = r.Enum("communicationError", kCommunicationErrors);
    if (r.ok()) {
        Put(tag, t);
        Put(descriptor, d);
        *err = static_cast<FDTCommunicationError>(code);
    }
    return r.Done(result);
}

namespace {

// Used by HART and Orvcom, whose SequenceBegin carries two times. The PROFIBUS DP-V1 form has none
// and goes through SendReference instead.
HRESULT SendSequenceBeginTimes(Document& doc, BSTR reference, long long sequenceTime, long long delayTime,
                               VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    xmlNode* e = doc.Begin("SequenceBegin");
    SetAttrBstr(e, "communicationReference", reference);
    SetAttrInt(e, "sequenceTime", sequenceTime);
    SetAttrInt(e, "delayTime", delayTime);
    return doc.Accept(result);
}

HRESULT RecvSequenceBeginTimes(Document& doc, BSTR* reference, LONG* sequenceTime, LONG* delayTime,
                               VARIANT_BOOL* result)
{
    if (!reference || !sequenceTime || !delayTime || !result)
        return E_POINTER;
    ORV_EXPECT(doc, "SequenceBegin", result);
    const std::string ref = r.Text("communicationReference");
    // The limits are those of a 32-bit LONG, so the casts below lose nothing. Negative times are
    // not ruled out here.
    const long long s = r.Int("sequenceTime", INT32_MIN, INT32_MAX);
    const long long d = r.Int("delayTime", INT32_MIN, INT32_MAX);
    if (r.ok()) {
        Put(reference, ref);
        *sequenceTime = static_cast<LONG>(s);
        *delayTime = static_cast<LONG>(d);
    }
    return r.Done(result);
}

// The bytes of an in/out data array; false (with the reason) for an array of another type.
bool TakeBytes(Document& doc, SAFEARRAY** data, std::vector<uint8_t>& bytes, VARIANT_BOOL* result)
{
    // Dereferences data at once, so callers must have checked that pointer for null. On a false
    // return the refusal has already been given, and the caller only has to return.
    if (BytesOf(*data, bytes))
        return true;
    doc.Refuse(result, "the data is not an array of bytes");
    return false;
}

// A template because the HART and Orvcom info structures are separate types with the same field
// names; a field renamed in one of them would stop that instance from compiling.
template <class Info>
void WriteExchangeInfo(xmlNode* e, const Info& info)
{
    SetAttrInt(e, "deviceStatus", info.deviceStatus);
    SetAttrInt(e, "commandResponse", info.commandresponse);
    SetAttrInt(e, "communicationStatus", info.communicationstatus);
    // CommunicationContentOf reads this flag again to tell DataExchangeResponse from
    // DataExchangeResponseCommStat.
    SetAttrBool(e, "isCommandResponse", info.iscommandresponse != VARIANT_FALSE);
}

// Assigns the fields even when a read fails, then with 0 or false. RecvResponse therefore passes a
// local and copies it out only after testing ok().
template <class Info>
void ReadExchangeInfo(Reader& r, Info& info)
{
    info.deviceStatus = static_cast<BYTE>(r.Int("deviceStatus", 0, 255));
    info.commandresponse = static_cast<BYTE>(r.Int("commandResponse", 0, 255));
    info.communicationstatus = static_cast<BYTE>(r.Int("communicationStatus", 0, 255));
    info.iscommandresponse = Vb(r.Bool("isCommandResponse"));
}

template <class Info>
HRESULT SendResponse(Document& doc, BSTR uuid, BYTE command, SAFEARRAY** data, Info* info, VARIANT_BOOL* result)
{
    if (!data || !info || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    // A wrong array type is a refusal told through result, so the call itself still answers S_OK.
    // The test stands before Begin so that no TransactionResponse is started for data that cannot
    // be written.
    if (!TakeBytes(doc, data, bytes, result))
        return S_OK;
    xmlNode* e = doc.Begin("TransactionResponse");
    SetAttrBstr(e, "communicationReference", uuid);
    SetAttrInt(e, "commandNumber", command);
    SetAttr(e, "data", HexBytes(bytes));
    WriteExchangeInfo(e, *info);
    return doc.Accept(result);
}

template <class Info>
HRESULT RecvResponse(Document& doc, BSTR* uuid, BYTE* command, SAFEARRAY** data, Info* info, VARIANT_BOOL* result)
{
    if (!uuid || !command || !data || !info || !result)
        return E_POINTER;
    ORV_EXPECT(doc, "TransactionResponse", result);
    const std::string ref = r.Text("communicationReference");
    const long long cmd = r.Int("commandNumber", 0, 255);
    const std::vector<uint8_t> bytes = r.Bytes("data");
    Info read{};
    ReadExchangeInfo(r, read);
    if (r.ok()) {
        // The array goes first because this is the step whose failure is checked. If it fails, its
        // code is returned directly and uuid, command and info stay untouched.
        HRESULT hr = PutBytes(data, bytes);
        if (FAILED(hr))
            return hr;
        Put(uuid, ref);
        *command = static_cast<BYTE>(cmd);
        *info = read;
    }
    return r.Done(result);
}

}  // namespace

// ---- HART ------------------------------------------------------------------------------------------

void CXMLHartCommunication::Init(BusCategory bus, CommunicationContent content)
{
    // Only bcBeamlink2 selects the Beamlink2 kind; any other bus value gets HART. The content kept
    // beside it is what get_Content answers while the document is still empty.
    m_doc.SetKind(bus == bcBeamlink2 ? kBeamlink2Communication : kHartCommunication);
    m_content = content;
}

STDMETHODIMP CXMLHartCommunication::get_Content(CommunicationContent* result) { return GetContent(m_doc, m_content, result); }
STDMETHODIMP CXMLHartCommunication::get_CommunicationReference(BSTR* result) { return GetReference(m_doc, result); }

STDMETHODIMP CXMLHartCommunication::SendConnectRequest(BSTR tag, HartConnectInfo* info, VARIANT_BOOL* result)
{
    // tag is not part of this check because a null BSTR is COM's usual form of an empty string.
    if (!info || !result)
        return E_POINTER;
    xmlNode* e = m_doc.Begin("ConnectRequest");
    SetAttrBstr(e, "tag", tag);
    WriteConnectInfo(e, *info);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLHartCommunication::RecvConnectRequest(BSTR* tag, HartConnectInfo* info, VARIANT_BOOL* result)
{
    if (!tag || !info || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "ConnectRequest", result);
    const std::string t = r.Text("tag");
    HartConnectInfo read{};
    // The two tests cover different readers: ReadConnectInfo answers for the nested elements,
    // r.ok() for the tag read before it. Dropping the second would accept a request without a tag.
    if (ReadConnectInfo(r, read, m_doc) && r.ok()) {
        Put(tag, t);
        *info = read;
        return m_doc.Accept(result);
    }
    // If r is still ok, the fault lies inside ConnectInfo, whose readers do not report to r. Done
    // would accept the document in that case, so the refusal is spelled out here; otherwise Done
    // names the bad field.
    return r.ok() ? m_doc.Refuse(result, "its ConnectRequest lacks a valid ConnectInfo") : r.Done(result);
}

STDMETHODIMP CXMLHartCommunication::SendConnectResponse(BSTR tag, BSTR commreference, HartConnectInfo* info,
                                                        VARIANT_BOOL* result)
{
    if (!info || !result)
        return E_POINTER;
    xmlNode* e = m_doc.Begin("ConnectResponse");
    SetAttrBstr(e, "tag", tag);
    // This reference sets the response apart from the request, and the disconnect, exchange and
    // sequence messages carry the same attribute.
    SetAttrBstr(e, "communicationReference", commreference);
    WriteConnectInfo(e, *info);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLHartCommunication::RecvConnectResponse(BSTR* tag, BSTR* commreference, HartConnectInfo* info,
                                                        VARIANT_BOOL* result)
{
    if (!tag || !commreference || !info || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "ConnectResponse", result);
    const std::string t = r.Text("tag");
    const std::string ref = r.Text("communicationReference");
    HartConnectInfo read{};
    // As in RecvConnectRequest, both tests must pass before any output is written. Here r.ok()
    // covers the tag and the reference.
    if (ReadConnectInfo(r, read, m_doc) && r.ok()) {
        Put(tag, t);
        Put(commreference, ref);
        *info = read;
        return m_doc.Accept(result);
    }
    return r.ok() ? m_doc.Refuse(result, "its ConnectResponse lacks a valid ConnectInfo") : r.Done(result);
}

// The parameter is called uuid here and in the methods that follow, but it is written to and read
// from the attribute communicationReference.
STDMETHODIMP CXMLHartCommunication::SendDisconnectRequest(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectRequest", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::RecvDisconnectRequest(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectRequest", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::SendDisconnectResponse(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectResponse", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::RecvDisconnectResponse(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectResponse", uuid, result);
}

STDMETHODIMP CXMLHartCommunication::SendDataExchangeRequest(BSTR uuid, BYTE commandnumber, SAFEARRAY** data,
                                                            VARIANT_BOOL* result)
{
    if (!data || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    // Converting the array before Begin means that one of the wrong type starts no element; the
    // refusal is already in result.
    if (!TakeBytes(m_doc, data, bytes, result))
        return S_OK;
    xmlNode* e = m_doc.Begin("TransactionRequest");
    SetAttrBstr(e, "communicationReference", uuid);
    SetAttrInt(e, "commandNumber", commandnumber);
    // The bytes travel as hex text in one attribute, which the receiving side turns back through
    // ParseHexBytes.
    SetAttr(e, "data", HexBytes(bytes));
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLHartCommunication::RecvDataExchangeRequest(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data,
                                                            VARIANT_BOOL* result)
{
    if (!uuid || !commandnumber || !data || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "TransactionRequest", result);
    const std::string ref = r.Text("communicationReference");
    // The limits match a BYTE, so the cast further down cannot change the number.
    const long long cmd = r.Int("commandNumber", 0, 255);
    const std::vector<uint8_t> bytes = r.Bytes("data");
    if (r.ok()) {
        // A failure here returns before uuid and commandnumber are written, so the caller does not
        // see a new command paired with old data.
        HRESULT hr = PutBytes(data, bytes);
        if (FAILED(hr))
            return hr;
        Put(uuid, ref);
        *commandnumber = static_cast<BYTE>(cmd);
    }
    return r.Done(result);
}

// The type of info selects the HART instance of the shared template, which also makes the null
// checks, so none are needed here.
STDMETHODIMP CXMLHartCommunication::SendDataExchangeResponse(BSTR uuid, BYTE commandnumber, SAFEARRAY** data,
                                                             HartDataExchangeInfo* info, VARIANT_BOOL* result)
{
    return SendResponse(m_doc, uuid, commandnumber, data, info, result);
}

STDMETHODIMP CXMLHartCommunication::RecvDataExchangeResponse(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data,
                                                             HartDataExchangeInfo* info, VARIANT_BOOL* result)
{
    return RecvResponse(m_doc, uuid, commandnumber, data, info, result);
}

STDMETHODIMP CXMLHartCommunication::SendCommunicationError(BSTR tag, BSTR descriptor, FDTCommunicationError err,
                                                           VARIANT_BOOL* result)
{
    return SendError(m_doc, tag, descriptor, err, result);
}

STDMETHODIMP CXMLHartCommunication::RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err,
                                                           VARIANT_BOOL* result)
{
    return RecvError(m_doc, tag, descriptor, err, result);
}

// Widens the two LONG times to the helper's long long; the helper checks result.
STDMETHODIMP CXMLHartCommunication::SendSequenceBegin(BSTR uuid, LONG sequenecTime, LONG delayTime, VARIANT_BOOL* result)
{
    return SendSequenceBeginTimes(m_doc, uuid, sequenecTime, delayTime, result);
}
STDMETHODIMP CXMLHartCommunication::RecvSequenceBegin(BSTR* uuid, LONG* sequenecTime, LONG* delayTime,
                                                      VARIANT_BOOL* result)
{
    return RecvSequenceBeginTimes(m_doc, uuid, sequenecTime, delayTime, result);
}
STDMETHODIMP CXMLHartCommunication::SendSequenceStart(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceStart", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::RecvSequenceStart(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceStart", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceEnd", uuid, result);
}
STDMETHODIMP CXMLHartCommunication::RecvSequenceEnd(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceEnd", uuid, result);
}

// ---- Orvcom ------------------------------------------------------------------------------------------

STDMETHODIMP CXMLOrvcomCommunication::get_Content(CommunicationContent* result)
{
    // m_content counts only while the document has no content element, as in the HART class.
    return GetContent(m_doc, m_content, result);
}
STDMETHODIMP CXMLOrvcomCommunication::get_CommunicationReference(BSTR* result) { return GetReference(m_doc, result); }

// Orvcom connects with a tag alone. It has no ConnectInfo, so the two-level reading and the
// special refusal of the HART connect are not needed.
STDMETHODIMP CXMLOrvcomCommunication::SendConnectRequest(BSTR tag, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    SetAttrBstr(m_doc.Begin("ConnectRequest"), "tag", tag);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLOrvcomCommunication::RecvConnectRequest(BSTR* tag, VARIANT_BOOL* result)
{
    if (!tag || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "ConnectRequest", result);
    const std::string t = r.Text("tag");
    if (r.ok())
        Put(tag, t);
    // Called on both paths: it accepts once the tag has been stored, and otherwise refuses and
    // names the tag.
    return r.Done(result);
}

STDMETHODIMP CXMLOrvcomCommunication::SendConnectResponse(BSTR tag, SAFEARRAY** tranId, BSTR commreference,
                                                          VARIANT_BOOL* result)
{
    if (!tranId || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    // tranId is a byte array like the exchange data and goes through the same type check, again
    // before the element is begun.
    if (!TakeBytes(m_doc, tranId, bytes, result))
        return S_OK;
    xmlNode* e = m_doc.Begin("ConnectResponse");
    SetAttrBstr(e, "tag", tag);
    SetAttr(e, "transactionId", HexBytes(bytes));
    SetAttrBstr(e, "communicationReference", commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLOrvcomCommunication::RecvConnectResponse(BSTR* tag, SAFEARRAY** tranId, BSTR* commreference,
                                                          VARIANT_BOOL* result)
{
    if (!tag || !tranId || !commreference || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "ConnectResponse", result);
    const std::string t = r.Text("tag");
    // Required here, so a ConnectResponse without transactionId is refused even if its tag and
    // reference are good.
    const std::vector<uint8_t> id = r.Bytes("transactionId");
    const std::string ref = r.Text("communicationReference");
    if (r.ok()) {
        // Stored before the two strings, so a failure leaves tag and commreference as the caller
        // had them.
        HRESULT hr = PutBytes(tranId, id);
        if (FAILED(hr))
            return hr;
        Put(tag, t);
        Put(commreference, ref);
    }
    return r.Done(result);
}

STDMETHODIMP CXMLOrvcomCommunication::SendDisconnectRequest(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectRequest", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvDisconnectRequest(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectRequest", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::SendDisconnectResponse(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "DisconnectResponse", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvDisconnectResponse(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "DisconnectResponse", uuid, result);
}

// Carries isSecure, replyLength and delayTime on top of what the HART request has.
// RecvDataExchangeRequest requires all three, so leaving one out here would get the document
// refused there.
STDMETHODIMP CXMLOrvcomCommunication::SendDataExchangeRequest(BSTR uuid, BYTE commandnumber, VARIANT_BOOL issecure,
                                                              LONG replylength, LONG delayTime, SAFEARRAY** data,
                                                              VARIANT_BOOL* result)
{
    if (!data || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    if (!TakeBytes(m_doc, data, bytes, result))
        return S_OK;
    xmlNode* e = m_doc.Begin("TransactionRequest");
    SetAttrBstr(e, "communicationReference", uuid);
    SetAttrInt(e, "commandNumber", commandnumber);
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE: any nonzero value, 1 included,
    // counts as true.
    SetAttrBool(e, "isSecure", issecure != VARIANT_FALSE);
    SetAttrInt(e, "replyLength", replylength);
    SetAttrInt(e, "delayTime", delayTime);
    SetAttr(e, "data", HexBytes(bytes));
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLOrvcomCommunication::RecvDataExchangeRequest(BSTR* uuid, BYTE* commandnumber, VARIANT_BOOL* issecure,
                                                              LONG* replylength, LONG* delayTime, SAFEARRAY** data,
                                                              VARIANT_BOOL* result)
{
    if (!uuid || !commandnumber || !issecure || !replylength || !delayTime || !data || !result)
        return E_POINTER;
    ORV_EXPECT(m_doc, "TransactionRequest", result);
    const std::string ref = r.Text("communicationReference");
    const long long cmd = r.Int("commandNumber", 0, 255);
    const bool secure = r.Bool("isSecure");
    // The reply length and the delay may take any 32-bit value, negative ones included; this class
    // puts no narrower limit on them.
    const long long reply = r.Int("replyLength", INT32_MIN, INT32_MAX);
    const long long delay = r.Int("delayTime", INT32_MIN, INT32_MAX);
    const std::vector<uint8_t> bytes = r.Bytes("data");
    if (r.ok()) {
        // Of the seven pointers, data is served first, because a failure here must return before
        // the plain outputs are changed.
        HRESULT hr = PutBytes(data, bytes);
        if (FAILED(hr))
            return hr;
        Put(uuid, ref);
        *commandnumber = static_cast<BYTE>(cmd);
        *issecure = Vb(secure);
        *replylength = static_cast<LONG>(reply);
        *delayTime = static_cast<LONG>(delay);
    }
    return r.Done(result);
}

// Shares the template with HART; the XML has the same attributes, and only the info type differs.
STDMETHODIMP CXMLOrvcomCommunication::SendDataExchangeResponse(BSTR uuid, BYTE commandnumber, SAFEARRAY** data,
                                                               OrvcomDataExchangeInfo* info, VARIANT_BOOL* result)
{
    return SendResponse(m_doc, uuid, commandnumber, data, info, result);
}

STDMETHODIMP CXMLOrvcomCommunication::RecvDataExchangeResponse(BSTR* uuid, BYTE* commandnumber, SAFEARRAY** data,
                                                               OrvcomDataExchangeInfo* info, VARIANT_BOOL* result)
{
    return RecvResponse(m_doc, uuid, commandnumber, data, info, result);
}

STDMETHODIMP CXMLOrvcomCommunication::SendCommunicationError(BSTR tag, BSTR descriptor, FDTCommunicationError err,
                                                             VARIANT_BOOL* result)
{
    return SendError(m_doc, tag, descriptor, err, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err,
                                                             VARIANT_BOOL* result)
{
    return RecvError(m_doc, tag, descriptor, err, result);
}
// Writes the same SequenceBegin attributes as the HART class, since both use one helper.
STDMETHODIMP CXMLOrvcomCommunication::SendSequenceBegin(BSTR uuid, LONG sequenecTime, LONG delayTime,
                                                        VARIANT_BOOL* result)
{
    return SendSequenceBeginTimes(m_doc, uuid, sequenecTime, delayTime, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvSequenceBegin(BSTR* uuid, LONG* sequenecTime, LONG* delayTime,
                                                        VARIANT_BOOL* result)
{
    return RecvSequenceBeginTimes(m_doc, uuid, sequenecTime, delayTime, result);
}
STDMETHODIMP CXMLOrvcomCommunication::SendSequenceStart(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceStart", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvSequenceStart(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceStart", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceEnd", uuid, result);
}
STDMETHODIMP CXMLOrvcomCommunication::RecvSequenceEnd(BSTR* uuid, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceEnd", uuid, result);
}

// ---- PROFIBUS DP-V1 ----------------------------------------------------------------------------------

namespace {

// Starts an element with two byte attributes whose names are arguments: api and busAddress for
// connecting, slot and index for reading and writing. It returns the element without accepting it,
// so SendWriteRequest can still add its data.
xmlNode* BeginAddressed(Document& doc, const char* element, const char* a, BYTE av, const char* b, BYTE bv,
                        BSTR reference)
{
    xmlNode* e = doc.Begin(element);
    SetAttrInt(e, a, av);
    SetAttrInt(e, b, bv);
    // A null reference leaves the attribute out altogether. SendConnectRequest relies on this, as
    // it has no reference to send.
    if (reference)
        SetAttrBstr(e, "communicationReference", reference);
    return e;
}

// An addressed response: two byte attributes (optional ones read as 0 when absent), the
// reference, an optional error code and, when data is asked for, optional data.
HRESULT RecvAddressed(Document& doc, const char* element, const char* a, const char* b, bool optional, BYTE* av,
                      BYTE* bv, BSTR* commreference, SAFEARRAY** errorCode, SAFEARRAY** data, VARIANT_BOOL* result)
{
    // data is missing from this check on purpose of its meaning: null says that the caller wants
    // no data. A method that does want it has to check the pointer itself.
    if (!av || !bv || !commreference || !errorCode || !result)
        return E_POINTER;
    ORV_EXPECT(doc, element, result);
    // Connect and disconnect responses pass true, so a missing api or busAddress reads as 0. Read
    // and write responses pass false, and a missing slot or index is refused. A value that is
    // present but unreadable is refused either way.
    const long long x = optional ? r.OptInt(a, 0, 255, 0) : r.Int(a, 0, 255);
    const long long y = optional ? r.OptInt(b, 0, 255, 0) : r.Int(b, 0, 255);
    const std::string ref = r.Text("communicationReference");
    // Without an errorCode attribute the vector is empty, and that empty array is still stored
    // below, so the caller's output is set for a good response too.
    const std::vector<uint8_t> code = r.OptBytes("errorCode");
    // When no data is wanted the attribute is not looked at, so a malformed one cannot cause a
    // refusal.
    const std::vector<uint8_t> bytes = data ? r.OptBytes("data") : std::vector<uint8_t>();
    if (r.ok()) {
        // The arrays come first because their storing can fail. A failure returns before the two
        // bytes and the reference are written, though errorCode may already hold its new value if
        // it was data that failed.
        HRESULT hr = PutBytes(errorCode, code);
        if (SUCCEEDED(hr) && data)
            hr = PutBytes(data, bytes);
        if (FAILED(hr))
            return hr;
        *av = static_cast<BYTE>(x);
        *bv = static_cast<BYTE>(y);
        Put(commreference, ref);
    }
    return r.Done(result);
}

}  // namespace

STDMETHODIMP CXMLPBDPV1Communication::get_Content(CommunicationContent* result)
{
    return GetContent(m_doc, m_content, result);
}
STDMETHODIMP CXMLPBDPV1Communication::get_CommunicationReference(BSTR* result) { return GetReference(m_doc, result); }

STDMETHODIMP CXMLPBDPV1Communication::SendConnectRequest(BYTE api, BYTE busAddress, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // nullptr leaves communicationReference out of the request.
    BeginAddressed(m_doc, "ConnectRequest", "api", api, "busAddress", busAddress, nullptr);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLPBDPV1Communication::RecvConnectResponse(BYTE* api, BYTE* busAddress, BSTR* commreference,
                                                          SAFEARRAY** errorCode, VARIANT_BOOL* result)
{
    // true makes api and busAddress optional, and nullptr means that no data is read.
    return RecvAddressed(m_doc, "ConnectResponse", "api", "busAddress", true, api, busAddress, commreference, errorCode,
                         nullptr, result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendDisconnectRequest(BYTE api, BYTE busAddress, BSTR commreference,
                                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Unlike the connect request this passes a reference on, beside the same two address
    // attributes.
    BeginAddressed(m_doc, "DisconnectRequest", "api", api, "busAddress", busAddress, commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLPBDPV1Communication::RecvDisconnectResponse(BYTE* api, BYTE* busAddress, BSTR* commreference,
                                                             SAFEARRAY** errorCode, VARIANT_BOOL* result)
{
    return RecvAddressed(m_doc, "DisconnectResponse", "api", "busAddress", true, api, busAddress, commreference,
                         errorCode, nullptr, result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendReadRequest(BYTE slot, BYTE Index, BSTR commreference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // Uses the connect helper with other attribute names: slot 1 and Index 5 become slot and index
    // with those numbers.
    BeginAddressed(m_doc, "ReadRequest", "slot", slot, "index", Index, commreference);
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLPBDPV1Communication::RecvReadResponse(BYTE* slot, BYTE* Index, BSTR* commreference,
                                                       SAFEARRAY** errorCode, SAFEARRAY** data, VARIANT_BOOL* result)
{
    // RecvAddressed takes a null data pointer as data not wanted, so a missing pointer has to be
    // caught here or the bytes would be dropped without an error.
    if (!data)
        return E_POINTER;
    return RecvAddressed(m_doc, "ReadResponse", "slot", "index", false, slot, Index, commreference, errorCode, data,
                         result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendWriteRequest(BYTE slot, BYTE Index, BSTR commreference, SAFEARRAY** data,
                                                       VARIANT_BOOL* result)
{
    if (!data || !result)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    // Has to precede BeginAddressed, so that an array of another type starts no WriteRequest.
    if (!TakeBytes(m_doc, data, bytes, result))
        return S_OK;
    xmlNode* e = BeginAddressed(m_doc, "WriteRequest", "slot", slot, "index", Index, commreference);
    SetAttr(e, "data", HexBytes(bytes));
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLPBDPV1Communication::RecvWriteResponse(BYTE* slot, BYTE* Index, BSTR* commreference,
                                                        SAFEARRAY** errorCode, VARIANT_BOOL* result)
{
    // false makes slot and index required, as in the read response, but a write response has no
    // data to hand back.
    return RecvAddressed(m_doc, "WriteResponse", "slot", "index", false, slot, Index, commreference, errorCode, nullptr,
                         result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendSequenceBegin(BSTR commreference, VARIANT_BOOL* result)
{
    // This SequenceBegin carries the reference alone, without the sequenceTime and delayTime of
    // the HART and Orvcom form.
    return SendReference(m_doc, "SequenceBegin", commreference, result);
}
STDMETHODIMP CXMLPBDPV1Communication::RecvSequenceEnd(BSTR* commreference, VARIANT_BOOL* result)
{
    return RecvReference(m_doc, "SequenceEnd", commreference, result);
}
STDMETHODIMP CXMLPBDPV1Communication::SendSequenceStart(BSTR commreference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceStart", commreference, result);
}
STDMETHODIMP CXMLPBDPV1Communication::SendSequenceEnd(BSTR uuid, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "SequenceEnd", uuid, result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendAbort(VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    // The returned element is not needed, because this Abort has no attributes; SendAbortEx sends
    // the same element with a reference.
    m_doc.Begin("Abort");
    return m_doc.Accept(result);
}

STDMETHODIMP CXMLPBDPV1Communication::SendAbortEx(BSTR bstrCommReference, VARIANT_BOOL* result)
{
    return SendReference(m_doc, "Abort", bstrCommReference, result);
}

STDMETHODIMP CXMLPBDPV1Communication::RecvCommunicationError(BSTR* tag, BSTR* descriptor, FDTCommunicationError* err,
                                                             VARIANT_BOOL* result)
{
    return RecvError(m_doc, tag, descriptor, err, result);
}

STDMETHODIMP CXMLPBDPV1Communication::GetTransactionType(CommunicationContent* eCommunicationContent,
                                                         VARIANT_BOOL* vbResult)
{
    if (!eCommunicationContent || !vbResult)
        return E_POINTER;
    xmlNode* c = m_doc.Content();
    // Unlike get_Content, which falls back on m_content, an empty document is refused here and the
    // content output stays untouched.
    if (!c)
        return m_doc.Refuse(vbResult, "it holds nothing");
    *eCommunicationContent = CommunicationContentOf(c);
    // Any content element is accepted, even one whose name is unknown; CommunicationContentOf has
    // then answered CommError.
    return m_doc.Accept(vbResult);
}

STDMETHODIMP CXMLPBDPV1Communication::SendConnectResponse(BSTR bstrCommReference, VARIANT_BOOL* vbResult)
{
    // Writes the reference without api and busAddress. RecvConnectResponse can still read such a
    // document, because it treats both as optional and gives 0 for them.
    return SendReference(m_doc, "ConnectResponse", bstrCommReference, vbResult);
}

STDMETHODIMP CXMLPBDPV1Communication::SendDisconnectResponse(BSTR bstrCommReference, VARIANT_BOOL* vbResult)
{
    // As with the connect response, the address is left out, and RecvDisconnectResponse reads both
    // missing numbers as 0.
    return SendReference(m_doc, "DisconnectResponse", bstrCommReference, vbResult);
}

}  // namespace OrvFDT::xml

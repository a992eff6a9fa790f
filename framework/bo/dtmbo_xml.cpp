// The FDT documents the business object reads and builds, all through its XML manager.
#include "framework/bo/dtmbo.h"
#include "framework/bo/dtmboutil.h"
#include "framework/xml/xmlmanager.h"

#include <algorithm>

namespace OrvFDT {

using bo::Text;
using bo::Vb;

namespace {

// Asks the document for its IXMLInfo interface and lets it write its text. On success the BSTR in
// out belongs to the caller: ConnectRequestDocument and DisconnectRequestDocument free it with
// SysFreeString, while the other builders hand it on through their own out parameter.
HRESULT TextOf(IUnknown* document, BSTR* out)
{
    CComQIPtr<IXMLInfo> info(document);
    if (!info)
        return E_NOINTERFACE;
    return info->GetXML(out);
}

// Loads text into a document; false (with the document's reason) when it refuses it.
HRESULT LoadInto(IUnknown* document, BSTR text, CString& why)
{
    CComQIPtr<IXMLInfo> info(document);
    if (!info)
        return E_NOINTERFACE;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = info->LoadXML(text, &ok);
    // A document can refuse in two ways: a failed HRESULT, or a successful call that leaves ok at
    // something other than VARIANT_TRUE. Both have to be tested.
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        BSTR reason = nullptr;
        info->XMLErrorString(&reason);
        why = Text(reason);
        // The reason string is owned here, so it is freed once its text has been copied into why.
        SysFreeString(reason);
        if (why.IsEmpty())
            why = "the document is refused";
        // When LoadXML itself succeeded but ok was not set, returning hr would look like success
        // to the callers, so FDT_E_BADDOCUMENT takes its place.
        return FAILED(hr) ? hr : FDT_E_BADDOCUMENT;
    }
    return S_OK;
}

// Turns year-month-day text into an OLE date: "2004-3-15" scans to 2004, 3 and 15. Text without
// three numbers, or with an impossible date such as month 13, gives 0.0.
DATE DateOf(const CString& ymd)
{
    COleDateTime d;
    int y = 0, m = 0, day = 0;
    if (std::sscanf(ymd.GetString(), "%d-%d-%d", &y, &m, &day) == 3)
        d.SetDate(y, m, day);
    return d.GetStatus() == COleDateTime::valid ? static_cast<DATE>(d) : 0.0;
}

}  // namespace

// Guard to run before m_xmlManager is used. The callers leave at once on a failure, so their
// outputs stay unwritten apart from those they reset first.
HRESULT DTMBO::NeedXML()
{
    return m_xmlManager ? S_OK : Refuse(FDT_E_NOXMLMANAGER, "the business object has no XML manager");
}

// Shared path of the readers: make is the IXMLManager method that creates the wanted document
// type, and Doc is deduced from it. The document is created, then filled from text. noDocument is
// the message when creation fails; what names the document in the refusal message.
template <class Doc>
HRESULT DTMBO::LoadDocument(HRESULT (IXMLManager::*make)(Doc**), const char* noDocument, const char* what, BSTR text,
                            CComPtr<Doc>& doc)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    // The raw pointer p is needed because CComPtr does not overload the ->* operator. doc must
    // come in empty, since CComPtr's address operator expects a null pointer.
    if (HRESULT hr = (m_xmlManager.p->*make)(&doc); FAILED(hr))
        return Refuse(hr, noDocument);
    CString why;
    // Whatever code LoadInto returns, the caller sees a refusal with FDT_E_BADDOCUMENT; the detail
    // survives only in the message text.
    if (HRESULT hr = LoadInto(doc, text, why); FAILED(hr))
        return Refuse(FDT_E_BADDOCUMENT, CString(what) + " is refused: " + why);
    return S_OK;
}

// The three outputs are written by the document's Get alone, so a call that cannot be loaded
// leaves them as they were.
HRESULT DTMBO::ReadFunctionCall(BSTR functionCall, LONG& functionId, FDTOperationPhase& phase,
                                FDTApplicationId& appId)
{
    CComPtr<IXMLDtmFunctionCall> call;
    if (HRESULT hr = LoadDocument(&IXMLManager::newXMLDtmFunctionCall, "no function-call document",
                                  "the function call", functionCall, call);
        FAILED(hr))
        return hr;
    return call->Get(&functionId, &phase, &appId);
}

HRESULT DTMBO::DecodeFunctionCall(BSTR functionCall, LONG& functionId, FDTOperationPhase& phase,
                                  FDTApplicationId& appId)
{
    // Hook 30 may read a call the framework's document does not know; false leaves it to that.
    int id = 0;
    // The hook works on local variables, so a hook that writes something and then returns false
    // cannot disturb the caller's values. A hook that accepts but sets only the id yields "none
    // selected" for phase and application.
    eFDTOperationPhase p = fdtnoOperationPhaseSelected;
    eFDTApplicationId a = fdtnoAppIdSelected;
    if (OnDTMBOOpenActiveXControlRequest(Text(functionCall), &id, &p, &a)) {
        functionId = id;
        phase = p;
        appId = a;
        return S_OK;
    }
    return ReadFunctionCall(functionCall, functionId, phase, appId);
}

HRESULT DTMBO::ReadOperationPhase(BSTR document, FDTOperationPhase& phase)
{
    CComPtr<IXMLFDTOperationPhase> doc;
    if (HRESULT hr = LoadDocument(&IXMLManager::newXMLFDTOperationPhase, "no operation-phase document",
                                  "the operation phase", document, doc);
        FAILED(hr))
        return hr;
    return doc->Get(&phase);
}

// Only checks that the text loads as an information document. Nothing is read from it, and the
// document is released on return.
HRESULT DTMBO::ReadInformationRequest(BSTR document)
{
    CComPtr<IXMLDtmInformation> doc;
    return LoadDocument(&IXMLManager::newXMLDtmInformation, "no DTM information document", "the information request",
                        document, doc);
}

HRESULT DTMBO::ReadUserInformation(BSTR document, FDTUserInformation& info)
{
    CComPtr<IXMLFDTUserInformation> doc;
    if (HRESULT hr = LoadDocument(&IXMLManager::newXMLFDTUserInformation, "no user-information document",
                                  "the user information", document, doc);
        FAILED(hr))
        return hr;
    return doc->Get(&info);
}

// Combines three sources: the information file supplies protocols and device types, hook 10
// supplies name, version and date, and the family and additional text hooks add to each device
// type's description.
HRESULT DTMBO::InformationDocument(BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    const DtmInformationFile* file = GetInformationFile();
    DTMInfo info;
    OnDTMBOGetDtmInfo(info);
    CComPtr<IXMLDtmInformation> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmInformation(&doc); FAILED(hr))
        return Refuse(hr, "no DTM-information document");
    // A date whose status is not valid is passed as 0.0, as DateOf does for the device types.
    const DATE date = info.m_date.GetStatus() == COleDateTime::valid ? static_cast<DATE>(info.m_date) : 0.0;
    doc->Set(CComBSTR(info.m_strName.GetString()), CComBSTR(info.m_strVersion.GetString()), date);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The protocol collection is initialised before the loop adds the first protocol to it.
    doc->InitSuppProtColl(&ok);
    for (const DtmInformationFile::Protocol& p : file->protocols)
        doc->AddSuppProtToColl(CComBSTR(p.busCategory.GetString()), CComBSTR(p.name.GetString()), &ok);
    // A device type's information text: the DTM's family, the file's text, the additional text.
    const CString family = OnDTMBOGetFamilyString();
    const CString additional = OnDTMBOGetAdditionalText();
    // False for the first device type and true for the rest: three types are passed false, true,
    // true.
    bool append = false;
    for (const DtmInformationFile::DeviceType& t : file->deviceTypes) {
        // Separators appear only between parts that exist. Family "F", info "I" and additional "A"
        // give "F: I A"; without a family the result is "I A", and with the additional text alone
        // it is "A".
        CString text = family;
        if (!t.info.IsEmpty())
            text += (text.IsEmpty() ? "" : ": ") + t.info;
        if (!additional.IsEmpty())
            text += (text.IsEmpty() ? "" : " ") + additional;
        doc->SetNewDtmDeviceType(Vb(append), CComBSTR(t.name.GetString()), CComBSTR(t.vendor.GetString()),
                                 CComBSTR(t.version.GetString()), CComBSTR(""), DateOf(t.date),
                                 CComVariant(static_cast<int>(t.manufacturerId)),
                                 CComVariant(static_cast<int>(t.deviceTypeId)),
                                 CComVariant(static_cast<int>(t.subDeviceType)), CComVariant(text.GetString()));
        append = true;
    }
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the DTM-information document cannot be written");
    return Succeed();
}

HRESULT DTMBO::FunctionsDocument(const FunctionCollector& functions, BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    CComPtr<IXMLDtmFunctions> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmFunctions(&doc); FAILED(hr))
        return Refuse(hr, "no functions document");
    doc->Clear();
    // Names of the groups already added. Records with the groups "A", "", "A", "B" cause two
    // AddGroup calls, one before the first function of "A" and one before that of "B"; the
    // function with the empty name gets no group.
    std::vector<CString> groups;
    for (const FunctionCollector::Entry& e : functions.entries) {
        const DTMFunctionRecord& r = e.record;
        // A named group is made with its first function.
        if (!r.m_strGroup.IsEmpty() && std::find(groups.begin(), groups.end(), r.m_strGroup) == groups.end()) {
            CComBSTR group(r.m_strGroup.GetString());
            // The group takes its standard flag from the first function that names it; later
            // functions of the same group do not change it. A refused group ends the whole build
            // before out is written.
            if (HRESULT hr = doc->AddGroup(Vb(e.isStandard), nullptr, group, group, nullptr, fdtnoAppIdSelected);
                FAILED(hr))
                return Refuse(hr, CString("the function group ") + r.m_strGroup + " is refused");
            groups.push_back(r.m_strGroup);
        }
        // The record's int flags count as set for any nonzero value. The result is kept in a
        // variable so that the refusal below can add the document's own error text while doc still
        // exists.
        const HRESULT added = doc->AddFunction(Vb(e.isStandard), r.m_nFunctionId, CComBSTR(r.m_strGroup.GetString()),
                         CComBSTR(r.m_strName.GetString()), CComBSTR(r.m_strLabel.GetString()),
                         CComBSTR(r.m_strHelp.GetString()), r.m_nApplicationIdMask, Vb(r.m_nHasGui != 0),
                         Vb(r.m_nToggle != 0), Vb(r.m_nChecked != 0), Vb(r.m_nEnabled != 0), Vb(r.m_nHidden != 0),
                         Vb(r.m_nSeparator != 0));
        if (FAILED(added))
            return Refuse(added, CString("the function ") + r.m_strName + " is refused: " + XMLErrorText(doc));
    }
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the functions document cannot be written");
    return Succeed();
}

HRESULT DTMBO::DeviceStatusDocument(eStatusFlag status, const std::list<DTMErrorDescription>& entries, BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    CComPtr<IXMLDtmDeviceStatus> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmDeviceStatus(&doc); FAILED(hr))
        return Refuse(hr, "no device-status document");
    // The status is set even when there are no entries; the entries then follow in list order.
    doc->Set(status);
    for (const DTMErrorDescription& e : entries)
        doc->AddError(e.number, CComBSTR(e.name.GetString()), CComBSTR(e.description.GetString()));
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the device-status document cannot be written");
    return Succeed();
}

// The equal flag is written as given and not derived from the list, so the caller must keep the
// two consistent.
HRESULT DTMBO::CompareDocument(bool equal, const std::vector<std::pair<CString, CString>>& differences, BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    CComPtr<IXMLDtmOnlineCompare> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmOnlineCompare(&doc); FAILED(hr))
        return Refuse(hr, "no compare document");
    doc->Set(Vb(equal));
    // Differences are numbered from 0 in the order of the vector: two of them get 0 and 1.
    SHORT nr = 0;
    for (const auto& [name, value] : differences)
        doc->AddError(nr++, CComBSTR(name.GetString()), CComBSTR(value.GetString()));
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the compare document cannot be written");
    return Succeed();
}

HRESULT DTMBO::DocumentationDocument(BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    const CString name = OnDTMBOGetDocumentationFile();
    DocumentationFile file;
    CString why;
    // The empty name is tested first, so no file is read without a name. In that case why is still
    // empty, which is the reason for the fixed message.
    if (name.IsEmpty() || !ReadDocumentationFile(ProductPath(name), file, why))
        return Refuse(FDT_E_PRODUCTFILE, name.IsEmpty() ? CString("the DTM names no documentation file") : why);
    CComPtr<IXMLDtmDocumentation> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmDocumentation(&doc); FAILED(hr))
        return Refuse(hr, "no documentation document");
    doc->AddDeviceInformation(file.manufacturerId, static_cast<SHORT>(file.deviceType), CComBSTR(file.path.GetString()));
    for (const DocumentationFile::Variable& v : file.variables) {
        // A variable the business object has no parameter for keeps its row, with an empty value.
        DevParam* p = GetParameter(v.name.GetString());
        const CString value = p ? p->FormatValue(p->variantvalue()) : CString();
        doc->AddVariable(CComBSTR(v.name.GetString()), CComBSTR(value.GetString()),
                         CComBSTR(v.descriptor.GetString()));
    }
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the documentation document cannot be written");
    return Succeed();
}

// The operation phase and application id are unnamed because they do not affect the result; only
// the user level filters the entries.
HRESULT DTMBO::NavigationDocument(FDTOperationPhase, FDTApplicationId, BSTR* out)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    const NavigationFile* nav = GetNavigation();
    if (!nav)
        return Refuse(FDT_E_PRODUCTFILE, "the DTM's navigation file cannot be read");
    CComPtr<IXMLDtmPONavigation> doc;
    if (HRESULT hr = m_xmlManager->newXMLDtmPONavigation(&doc); FAILED(hr))
        return Refuse(hr, "no navigation document");
    for (const NavigationFile::Entry& e : nav->entries) {
        // Levels are compared by value and an equal level is enough: with a minimum of 2, a user
        // at level 1 does not get the entry and a user at level 2 does.
        if (m_userInfo.userLevel < e.minUserLevel)
            continue;
        // Any icon text other than "iconParameterlist", including an empty one, selects
        // iconConfiguration.
        const NavigationIcon icon = e.icon == "iconParameterlist" ? iconParameterlist : iconConfiguration;
        doc->Set(CComBSTR(e.name.GetString()), CComBSTR(e.group.GetString()), CComBSTR(e.progId.GetString()), icon,
                 e.functionId);
    }
    if (HRESULT hr = TextOf(doc, out); FAILED(hr))
        return Refuse(hr, "the navigation document cannot be written");
    return Succeed();
}

HRESULT DTMBO::ConnectRequestDocument(CString& xml)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    // Checked before a document is created, because the request is built as a HART communication
    // document for both bus categories.
    if (buscategory() != bcHart && buscategory() != bcBeamlink2)
        return Refuse(FDT_E_NOTCONNECTED, "the DTM connects over HART or Beamlink2 only");
    CComPtr<IXMLHartCommunication> doc;
    if (HRESULT hr = m_xmlManager->newXMLHartCommunication(ConnectRequest, &doc); FAILED(hr))
        return Refuse(hr, "no connect document");
    // Zero initialisation matters here: longaddressvalid stays false unless the DEVID block below
    // fills in the address bytes.
    HartConnectInfo info{};
    info.preamblecount = 5;
    info.primarymaster = VARIANT_TRUE;
    info.longframerequired = VARIANT_FALSE;
    info.shortaddress = GetPollingAddress();
    if (const DtmInformationFile* f = GetInformationFile()) {
        // Manufacturer and device type come from the first device type in the information file.
        info.longaddress.manufacturerId = static_cast<SHORT>(f->deviceTypes.front().manufacturerId);
        info.longaddress.deviceTypeId = static_cast<BYTE>(f->deviceTypes.front().deviceTypeId);
    }
    if (DevParam* id = GetParameter("DEVID"); id && id->hasvalue()) {
        CComVariant v;
        // The address is marked valid only if DEVID holds a value that converts to a 32-bit
        // integer. Otherwise the request goes on with the short address and longaddressvalid
        // unset.
        if (SUCCEEDED(VariantChangeType(&v, &id->variantvalue(), 0, VT_I4))) {
            // The low 24 bits of DEVID are split with the highest byte first: 0x123456 gives 0x12,
            // 0x34 and 0x56. Bits above them are dropped by the casts.
            info.longaddress.addr1 = static_cast<BYTE>(v.lVal >> 16);
            info.longaddress.addr2 = static_cast<BYTE>(v.lVal >> 8);
            info.longaddress.addr3 = static_cast<BYTE>(v.lVal);
            info.longaddressvalid = VARIANT_TRUE;
        }
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc->SendConnectRequest(CComBSTR(m_systemTag.GetString()), &info, &ok)) || ok != VARIANT_TRUE)
        return Refuse(FDT_E_NOTCONNECTED, "the connect request cannot be built");
    BSTR text = nullptr;
    if (HRESULT hr = TextOf(doc, &text); FAILED(hr))
        return Refuse(hr, "the connect request cannot be written");
    xml = Text(text);
    SysFreeString(text);
    return S_OK;
}

// The return value and success answer different questions: S_OK means the response could be read,
// success whether the connection was accepted. A caller has to test both.
HRESULT DTMBO::ReadConnectResponse(BSTR response, bool& success)
{
    success = false;
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    CComPtr<IXMLHartCommunication> doc;
    if (HRESULT hr = m_xmlManager->newXMLHartCommunication(CommError, &doc); FAILED(hr))
        return hr;
    CString why;
    if (HRESULT hr = LoadInto(doc, response, why); FAILED(hr))
        return Refuse(FDT_E_BADDOCUMENT, CString("the connect response is refused: ") + why);
    // Starts as CommError so that a get_Content call that sets nothing is treated as an error
    // answer.
    CommunicationContent content = CommError;
    doc->get_Content(&content);
    if (content != ConnectResponse)
        return Refuse(FDT_E_NOTCONNECTED, "the frame answered the connect request with an error");
    BSTR tag = nullptr;
    BSTR reference = nullptr;
    HartConnectInfo info{};
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->RecvConnectResponse(&tag, &reference, &info, &ok);
    // Kept in the object because DisconnectRequestDocument must name the connection by this
    // reference later. It is stored before ok is evaluated, so a set reference does not by itself
    // prove a connection.
    m_commReference = Text(reference);
    // The tag is not used, but the call hands it over along with the reference, so both strings
    // are freed.
    SysFreeString(tag);
    SysFreeString(reference);
    success = ok == VARIANT_TRUE;
    return S_OK;
}

// Relies on the reference stored by ReadConnectResponse, so it belongs after a connect. Past the
// XML manager check, failures are returned as bare codes without going through Refuse.
HRESULT DTMBO::DisconnectRequestDocument(CString& xml)
{
    if (HRESULT hr = NeedXML(); FAILED(hr))
        return hr;
    CComPtr<IXMLHartCommunication> doc;
    if (HRESULT hr = m_xmlManager->newXMLHartCommunication(DisconnectRequest, &doc); FAILED(hr))
        return hr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc->SendDisconnectRequest(CComBSTR(m_commReference.GetString()), &ok)) || ok != VARIANT_TRUE)
        return E_FAIL;
    BSTR text = nullptr;
    if (HRESULT hr = TextOf(doc, &text); FAILED(hr))
        return hr;
    xml = Text(text);
    SysFreeString(text);
    return S_OK;
}

}  // namespace OrvFDT

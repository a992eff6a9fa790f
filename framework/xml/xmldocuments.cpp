// The documents the framework builds for the frame (information, parameters, functions,
// navigation, topology, protocols, channel parameters, diagnosis, documentation, audit trail,
// items, user message) and the ones the frame hands in (init, user information, function call,
// operation phase). Each starts as its empty content element; adding members append entries.
#include "framework/xml/xmldocuments.h"

#include <algorithm>

namespace OrvFDT::xml {

// Each Kind holds a document's title, namespace, schema and content elements. The title opens the
// text of a refused device-type id in SetIdAttr, and Body reads contents.front(), so a kind whose
// documents go through Body must list at least one content element.
const Kind kDtmInformation{"DTM information document", "urn:orvfdt:fdt:dtm-information:1", "dtm-information.xsd",
                           {"DtmInformation"}};
const Kind kDtmParameter{"DTM parameter document", "urn:orvfdt:fdt:dtm-parameter:1", "dtm-parameter.xsd",
                         {"DtmParameter"}};
// The one kind here with an empty content list. Body takes contents.front(), and an empty list has
// no front, so Body and the helpers built on it must not be used on a document of this kind.
const Kind kDeviceParameters{"device description", "urn:orvfdt:devicedescription:1", nullptr, {}, true,
                             "DeviceParameters", "schema/devdescription.xsd"};
const Kind kDtmFunctions{"DTM functions document", "urn:orvfdt:fdt:dtm-functions:1", "dtm-functions.xsd",
                         {"Functions"}};
// Shares namespace and schema with the functions document, as the operation phase does below. The
// content element is what tells the three apart, so a change to that namespace or schema name has
// to be made in all three kinds.
const Kind kDtmFunctionCall{"function call document", "urn:orvfdt:fdt:dtm-functions:1", "dtm-functions.xsd",
                            {"FunctionCall"}};
const Kind kFDTOperationPhase{"operation phase document", "urn:orvfdt:fdt:dtm-functions:1", "dtm-functions.xsd",
                              {"OperationPhase"}};
// The two init documents, the user information and the user message share one session schema and
// namespace and differ in their content element.
const Kind kDtmInit{"DTM init document", "urn:orvfdt:fdt:dtm-session:1", "dtm-session.xsd", {"DtmInit"}};
const Kind kBtmInit{"Block Type Manager init document", "urn:orvfdt:fdt:dtm-session:1", "dtm-session.xsd",
                    {"BtmInit"}};
const Kind kFDTUserInformation{"user information document", "urn:orvfdt:fdt:dtm-session:1", "dtm-session.xsd",
                               {"UserInformation"}};
const Kind kUserMessage{"user message document", "urn:orvfdt:fdt:dtm-session:1", "dtm-session.xsd", {"UserMessage"}};
const Kind kDtmPONavigation{"navigation document", "urn:orvfdt:fdt:dtm-navigation:1", "dtm-navigation.xsd",
                            {"Navigation"}};
// Topology, protocols and channel parameters share the channel schema in the same way.
const Kind kDtmTopology{"topology document", "urn:orvfdt:fdt:dtm-channel:1", "dtm-channel.xsd", {"Topology"}};
const Kind kDtmProtocols{"protocols document", "urn:orvfdt:fdt:dtm-channel:1", "dtm-channel.xsd", {"Protocols"}};
const Kind kChannelParameter{"channel parameter document", "urn:orvfdt:fdt:dtm-channel:1", "dtm-channel.xsd",
                             {"ChannelParameter"}};
const Kind kDtmDeviceStatus{"device status document", "urn:orvfdt:fdt:dtm-diagnosis:1", "dtm-diagnosis.xsd",
                            {"DeviceStatus"}};
const Kind kDtmOnlineCompare{"compare document", "urn:orvfdt:fdt:dtm-diagnosis:1", "dtm-diagnosis.xsd", {"Compare"}};
const Kind kDtmAuditTrail{"audit trail document", "urn:orvfdt:fdt:dtm-audit-trail:1", "dtm-audit-trail.xsd",
                          {"AuditTrail"}};
const Kind kDtmDocumentation{"documentation document", "urn:orvfdt:fdt:dtm-documentation:1", "dtm-documentation.xsd",
                             {"Documentation"}};
// The three item kinds share one schema. Information describes items, the selection names them and
// the list carries their values.
const Kind kDtmItemInfoList{"item information document", "urn:orvfdt:fdt:dtm-items:1", "dtm-items.xsd",
                            {"ItemInfoList"}};
const Kind kDtmItemSelection{"item selection document", "urn:orvfdt:fdt:dtm-items:1", "dtm-items.xsd",
                             {"ItemSelection"}};
const Kind kDtmItemList{"item list document", "urn:orvfdt:fdt:dtm-items:1", "dtm-items.xsd", {"ItemList"}};

namespace {

// The content element of a document that always has one.
xmlNode* Body(Document& doc) { return doc.Ensure(doc.kind().contents.front()); }

// The named child, made as the last child when missing.
xmlNode* Section(xmlNode* parent, const char* name)
{
    // Looking first is what lets a setter be called again and update the same element instead of
    // adding a second one. As a missing section goes in last, sections stand in the order in which
    // they were first asked for. With several children of the same name, the first is the one
    // used.
    xmlNode* s = FirstElement(parent, name);
    return s ? s : AddElement(parent, name);
}

// Removes the direct children of that name and leaves other children and the parent's attributes
// alone. Setters call it before they write a repeated element anew.
void RemoveAll(xmlNode* parent, const char* name)
{
    // Elements gives a finished list, so removing a node inside the loop does not disturb the
    // walk.
    for (xmlNode* n : Elements(parent, name))
        RemoveElement(n);
}

// Records the text in the document and yields E_INVALIDARG, so a method can refuse its arguments
// in one return statement. Callers are expected to do this before their first write.
HRESULT Invalid(Document& doc, std::string text) { return doc.Fail(E_INVALIDARG, std::move(text)); }

// Device-type ids are numbers; a VARIANT may hold any integer type or a numeric text.
bool SetIdAttr(Document& doc, xmlNode* e, const char* name, const VARIANT& v)
{
    // Three outcomes: a missing VARIANT removes the attribute, a number in range is written, and
    // anything else is refused with the attribute left as it was. For example 4294967295 is
    // stored, while -1 and 4294967296 are refused.
    long long n = 0;
    switch (IntegerOf(&v, n)) {
    case VariantInt::missing: RemoveAttr(e, name); return true;
    case VariantInt::ok:
        if (n >= 0 && n <= UINT32_MAX) {
            SetAttrInt(e, name, n);
            return true;
        }
        // A number out of range leaves the switch here and ends in the same refusal as a value
        // that is no number.
        break;
    case VariantInt::bad: break;
    }
    doc.SetError(std::string(doc.kind().title) + ": " + name + " must be a number from 0 to 4294967295");
    return false;
}

// The counterpart of SetIdAttr. An attribute that is absent or out of range leaves the VARIANT
// empty, which a caller can tell from an id of 0. The VARIANT must be initialised beforehand,
// because VariantClear frees whatever its type says it holds.
void GetIdAttr(xmlNode* e, const char* name, VARIANT* out)
{
    VariantClear(out);
    if (auto n = AttrInt(e, name, 0, UINT32_MAX)) {
        // Ids above 2147483647 do not fit a signed LONG: 4294967295 would come back as -1. They
        // are returned as VT_UI4, smaller ones as a plain LONG, so the value a caller reads is the
        // number that was stored.
        if (*n > INT32_MAX) {
            out->vt = VT_UI4;
            out->ulVal = static_cast<ULONG>(*n);
        } else {
            PutInt(out, static_cast<LONG>(*n));
        }
    }
}

// The three ids are read together or not at all: one null pointer refuses the call before an
// output is touched. An id the element lacks is still a success and comes back as an empty
// VARIANT.
HRESULT GetIds(xmlNode* e, VARIANT* manufacturerId, VARIANT* deviceTypeId, VARIANT* subDeviceType)
{
    if (!manufacturerId || !deviceTypeId || !subDeviceType)
        return E_POINTER;
    GetIdAttr(e, "manufacturerId", manufacturerId);
    GetIdAttr(e, "deviceTypeId", deviceTypeId);
    GetIdAttr(e, "subDeviceType", subDeviceType);
    return S_OK;
}

HRESULT SetIds(Document& doc, xmlNode* e, const VARIANT& manufacturerId, const VARIANT& deviceTypeId,
               const VARIANT& subDeviceType)
{
    // Checked before anything is written, so that a refusal changes nothing.
    long long n = 0;
    // Applies the same test as SetIdAttr to the three values in advance. Without it, a bad third
    // id would be noticed after the first two had been replaced. A missing value passes, since it
    // means that the attribute is to be removed.
    for (const VARIANT* v : {&manufacturerId, &deviceTypeId, &subDeviceType}) {
        const VariantInt k = IntegerOf(v, n);
        if (k == VariantInt::bad || (k == VariantInt::ok && (n < 0 || n > UINT32_MAX)))
            return Invalid(doc, "device-type ids must be numbers from 0 to 4294967295");
    }
    // The results can be ignored because the loop above has already refused what SetIdAttr would
    // refuse. If the range changes in one of the two places, it has to change in the other as
    // well.
    SetIdAttr(doc, e, "manufacturerId", manufacturerId);
    SetIdAttr(doc, e, "deviceTypeId", deviceTypeId);
    SetIdAttr(doc, e, "subDeviceType", subDeviceType);
    return S_OK;
}

// A device type's ids (refused as SetIds refuses them, before anything is written), name,
// vendor, version and date.
HRESULT SetDeviceType(Document& doc, xmlNode* t, BSTR name, BSTR vendor, BSTR vers, DATE date,
                      const VARIANT& manufacturerId, const VARIANT& deviceTypeId, const VARIANT& subDeviceType)
{
    // The ids come first because they are the one part that can be refused. The parameter document
    // passes its live element here, so writing the name before this check would leave a
    // half-updated device type after a refusal.
    HRESULT hr = SetIds(doc, t, manufacturerId, deviceTypeId, subDeviceType);
    if (FAILED(hr))
        return hr;
    SetAttrBstr(t, "name", name);
    SetAttrBstr(t, "vendor", vendor);
    SetAttrBstr(t, "version", vers);
    SetAttr(t, "date", DateText(date));
    return S_OK;
}

// Relies on the bus categories being numbered without gaps from bcUnknown to bcBeamlink2. A
// category added past that end must move the bound here and also in CXMLDtmProtocols::GetProtocol.
// bcUnknown passes, so callers that need a real bus have to exclude it themselves.
bool ValidBus(BusCategory bc) { return bc >= bcUnknown && bc <= bcBeamlink2; }

// ---- supported protocols, shared by the information and parameter documents ------------------------

HRESULT InitProtocols(Document& doc, VARIANT_BOOL* success)
{
    // Starts the list of supported protocols afresh: the section is made if missing and emptied
    // otherwise. AddProtocol appends, so a caller who wants to replace the list calls this first
    // and then adds the protocols in order.
    if (!success)
        return E_POINTER;
    // The section itself stays, so a document with no protocols added afterwards still carries an
    // empty SupportedProtocols element.
    RemoveAll(Section(Body(doc), "SupportedProtocols"), "Protocol");
    *success = VARIANT_TRUE;
    return S_OK;
}

HRESULT AddProtocol(Document& doc, BSTR busCategory, BSTR name, VARIANT_BOOL* success)
{
    // The flag is set to false before the category is looked at and changes through Refuse or
    // Accept, so the caller finds a definite answer in it on both paths. Duplicates are not looked
    // for: adding the same category twice makes two entries.
    if (!success)
        return E_POINTER;
    *success = VARIANT_FALSE;
    // SysStringLen gives 0 for a null BSTR as well as for an empty one, so both are refused, and
    // this happens before Section could create the list.
    if (!SysStringLen(busCategory))
        return doc.Refuse(success, "a supported protocol needs its bus category");
    // The category is stored as the text it came in, without checking it against the known buses.
    // It is turned into a BusCategory later, when FirstProtocol reads it.
    xmlNode* p = AddElement(Section(Body(doc), "SupportedProtocols"), "Protocol");
    SetAttrBstr(p, "busCategory", busCategory);
    SetAttrBstr(p, "busCategoryName", name);
    return doc.Accept(success);
}

BusCategory FirstProtocol(Document& doc)
{
    // The protocol added first counts as the one the document asks for, which makes the order of
    // the AddProtocol calls matter. Without an entry the answer is bcUnknown. FirstElement is used
    // here, not Section, so that asking does not add an empty section.
    xmlNode* p = FirstElement(FirstElement(Body(doc), "SupportedProtocols"), "Protocol");
    return p ? BusCategoryOf(AttrOr(p, "busCategory")) : bcUnknown;
}

// ---- the information document ------------------------------------------------------------------------

class CXMLDtmInformation : public CComObjectRootEx<CComSingleThreadModel>,
                           public CXMLDual<IXMLDtmInformation>,
                           public CXMLInfoPart<CXMLDtmInformation> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmInformation, IXMLDtmInformation)

    void Init()
    {
        // Runs once from NewDtmInformation and reads the vendor from the document's settings, so
        // these must be attached before it is called. It also makes DtmInfo the first section,
        // whatever the caller adds later.
        xmlNode* info = Section(Body(m_doc), "DtmInfo");
        SetAttr(info, "vendor", m_doc.settings().vendor);
        if (!m_doc.settings().manufacturer.empty())
            SetAttr(info, "manufacturer", m_doc.settings().manufacturer);
    }

    STDMETHODIMP Set(BSTR name, BSTR vers, DATE date) override
    {
        // Finds the DtmInfo section that Init made, so the vendor and manufacturer written there
        // stay as they are. A second call overwrites name, version and date.
        xmlNode* info = Section(Body(m_doc), "DtmInfo");
        SetAttrBstr(info, "name", name);
        SetAttrBstr(info, "version", vers);
        SetAttr(info, "date", DateText(date));
        return S_OK;
    }
    STDMETHODIMP GetSuppProtColl(_Collection** records) override
    {
        // c is a plain pointer used for filling the collection, while the reference the caller is
        // to release is the one in records. That is why nothing is released here.
        CXMLCollection* c = nullptr;
        HRESULT hr = CXMLCollection::Create(records, &c);
        if (FAILED(hr))
            return hr;
        // Entries come out in document order with the category as the key and its name as the
        // text. With no SupportedProtocols section the result is meant to be an empty collection,
        // not a failure, and the section is not created by the lookup.
        for (xmlNode* p : Elements(FirstElement(Body(m_doc), "SupportedProtocols"), "Protocol")) {
            CComVariant id(AttrOr(p, "busCategory").c_str());
            c->Append(id, AttrOr(p, "busCategoryName"));
        }
        return S_OK;
    }
    STDMETHODIMP InitSuppProtColl(VARIANT_BOOL* success) override { return InitProtocols(m_doc, success); }
    STDMETHODIMP AddSuppProtToColl(BSTR busCategory, BSTR busCategoryName, VARIANT_BOOL* success) override
    {
        return AddProtocol(m_doc, busCategory, busCategoryName, success);
    }
    STDMETHODIMP SetNewDtmDeviceType(VARIANT_BOOL append, BSTR name, BSTR vendor, BSTR vers, BSTR ico, DATE date,
                                     VARIANT manufacturerId, VARIANT deviceTypeId, VARIANT subDeviceType,
                                     VARIANT deviceTypeInfo) override
    {
        // Builds the entry apart from the document and moves it in when it is complete. A refused
        // id therefore leaves the existing device types in place, even when append is false. The
        // DtmDeviceTypes section itself may already have been made by then.
        xmlNode* types = Section(Body(m_doc), "DtmDeviceTypes");
        // The scratch document owns the new element once it is the root, so the early return below
        // frees the element together with the document. The element borrows the namespace of the
        // section it is meant for.
        DocPtr scratch(xmlNewDoc(BAD_CAST "1.0"));
        xmlNode* t = xmlNewDocNode(scratch.get(), types->ns, BAD_CAST "DtmDeviceType", nullptr);
        xmlDocSetRootElement(scratch.get(), t);
        HRESULT hr = SetDeviceType(m_doc, t, name, vendor, vers, date, manufacturerId, deviceTypeId, subDeviceType);
        if (FAILED(hr))
            return hr;
        // The icon and the type information are optional and are left off when empty. The element
        // is new, so there is no earlier value to remove, unlike in the parameter document.
        if (SysStringLen(ico))
            SetAttrBstr(t, "icon", ico);
        if (auto info = TextOf(&deviceTypeInfo))
            SetAttr(t, "deviceTypeInfo", *info);
        // Replacing comes after the last refusal. With two types present, append false leaves the
        // new one alone, while append true makes it the third.
        if (append == VARIANT_FALSE)
            RemoveAll(types, "DtmDeviceType");
        // A node belongs to one document, so a deep copy made for the target document is linked
        // in, and the original goes away with the scratch document. Until xmlAddChild takes it
        // over, the copy has no owner.
        xmlNode* moved = xmlDocCopyNode(t, m_doc.doc(), 1);
        if (!moved)
            return E_OUTOFMEMORY;
        xmlAddChild(types, moved);
        return S_OK;
    }
    STDMETHODIMP GetDtmDeviceTypeIDs(VARIANT* manufacturerId, VARIANT* deviceTypeId, VARIANT* subDeviceType) override
    {
        // Reports the first device type in the list, even when SetNewDtmDeviceType has appended
        // several. The lookup does not create the list or an entry.
        return GetIds(FirstElement(FirstElement(Body(m_doc), "DtmDeviceTypes"), "DtmDeviceType"), manufacturerId,
                      deviceTypeId, subDeviceType);
    }
    STDMETHODIMP GetReqProtocol(BusCategory* bc) override
    {
        // The answer comes from the supported protocols, not from the device types: it is the
        // category of the first protocol added.
        if (!bc)
            return E_POINTER;
        *bc = FirstProtocol(m_doc);
        return S_OK;
    }

    Document m_doc{kDtmInformation, nullptr};
};

// ---- the parameter document ------------------------------------------------------------------------

class CXMLDtmParameter : public CComObjectRootEx<CComSingleThreadModel>,
                         public CXMLDual<IXMLDtmParameter>,
                         public CXMLInfoPart<CXMLDtmParameter> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmParameter, IXMLDtmParameter)

    STDMETHODIMP SetInit(BSTR tag, BSTR deviceid, LONG slaveaddress, BSTR datasetState, BSTR storageState,
                         SAFEARRAY** chanRef) override
    {
        // Both checks come before DtmInit is touched, so a bad channel array or a negative address
        // leaves the earlier init data whole. A null chanRef is allowed and means no channels.
        std::vector<std::string> channels;
        if (chanRef && !StringsOf(*chanRef, channels))
            return Invalid(m_doc, "the channel references must be an array of texts");
        if (slaveaddress < 0)
            return Invalid(m_doc, "the slave address must not be negative");
        xmlNode* init = Section(Body(m_doc), "DtmInit");
        // The call replaces the whole set of references. Going from three channels to one leaves
        // one, and passing none removes them. The other values are attributes and are simply
        // overwritten.
        RemoveAll(init, "ChannelReference");
        SetAttrBstr(init, "tag", tag);
        SetAttrBstr(init, "deviceId", deviceid);
        SetAttrInt(init, "slaveAddress", slaveaddress);
        SetAttrBstr(init, "datasetState", datasetState);
        SetAttrBstr(init, "storageState", storageState);
        for (const std::string& c : channels)
            SetAttr(AddElement(init, "ChannelReference"), "id", c);
        return S_OK;
    }
    STDMETHODIMP SetExportedVariable(BSTR name, BSTR descr, BSTR value, VARIANT varvalue, LONG valueIdx,
                                     DataStorageType valueType, BSTR unit, LONG unitIdx, BSTR min, VARIANT minvalue,
                                     BSTR max, VARIANT maxvalue, VARIANT_BOOL isreadableparam,
                                     VARIANT_BOOL iswritableparam, BSTR status) override
    {
        // The name identifies the variable: a first call with a name adds an element and a later
        // call with the same name updates it. Name and type are checked before the lookup, as the
        // lookup may already add to the document.
        if (!SysStringLen(name))
            return Invalid(m_doc, "an exported variable needs a name");
        if (!NameOf(kDataStorageTypes, valueType))
            return Invalid(m_doc, "no data type " + std::to_string(valueType));
        const std::string n = Utf8(name);
        // m_variables is an index over elements that the document owns, so it is brought into line
        // with the current section before it is searched. Section is used because a variable is
        // about to be written. Skipping the Sync could leave the index pointing at elements the
        // document no longer has.
        m_variables.Sync(m_doc, Section(Body(m_doc), "ExportedVariables"));
        xmlNode* v = m_variables.Find(n);
        // Append is given the name and makes the new element, which is why the name is not among
        // the attributes set below. Two calls for "Level" thus lead to one element holding the
        // values of the second.
        if (!v)
            v = m_variables.Append(n);
        SetAttrBstr(v, "descr", descr);
        SetAttrBstr(v, "value", value);
        SetAttrInt(v, "valueIndex", valueIdx);
        SetAttrEnum(v, "dataType", kDataStorageTypes, valueType);
        SetAttrBstr(v, "unit", unit);
        SetAttrInt(v, "unitIndex", unitIdx);
        SetAttrBstr(v, "min", min);
        SetAttrBstr(v, "max", max);
        SetAttrBool(v, "readable", isreadableparam != VARIANT_FALSE);
        SetAttrBool(v, "writable", iswritableparam != VARIANT_FALSE);
        SetAttrBstr(v, "status", status);
        // The typed values are kept as text beside the display strings. One that has no text form
        // is removed instead of skipped, since the element may be from an earlier call and would
        // otherwise pair an old typedMin with a new value.
        const std::pair<const char*, const VARIANT*> typed[] = {
            {"typedValue", &varvalue}, {"typedMin", &minvalue}, {"typedMax", &maxvalue}};
        for (const auto& [attr, var] : typed) {
            if (auto text = TextOf(var))
                SetAttr(v, attr, *text);
            else
                RemoveAttr(v, attr);
        }
        return S_OK;
    }
    STDMETHODIMP GetInit(BSTR* tag, BSTR* deviceid, LONG* slaveaddress, LONG* nvariables) override
    {
        // The outputs are tested together, so a null pointer is refused before a string has been
        // allocated into one of the others.
        if (!tag || !deviceid || !slaveaddress || !nvariables)
            return E_POINTER;
        // A read does not create DtmInit. An address that was not set is reported as 0, which the
        // caller cannot tell from a stored 0.
        xmlNode* init = FirstElement(Body(m_doc), "DtmInit");
        Put(tag, AttrOr(init, "tag"));
        Put(deviceid, AttrOr(init, "deviceId"));
        *slaveaddress = static_cast<LONG>(AttrInt(init, "slaveAddress", 0, INT32_MAX).value_or(0));
        *nvariables = static_cast<LONG>(Variables().size());
        return S_OK;
    }
    STDMETHODIMP GetExportedVariable(LONG nparam, BSTR* name, BSTR* descr, BSTR* value, BSTR* unit, BSTR* min,
                                     BSTR* max, BSTR* status) override
    {
        if (!name || !descr || !value || !unit || !min || !max || !status)
            return E_POINTER;
        // The position counts from 0 and the valid range follows from nvariables of GetInit. With
        // three variables 0 to 2 are accepted, while 3 is refused with a text that gives the
        // count. The sign is tested first because -1 cast to size_t would become a huge number.
        const NamedElements& vars = Variables();
        if (nparam < 0 || static_cast<size_t>(nparam) >= vars.size())
            return Invalid(m_doc, "no exported variable " + std::to_string(nparam) + " (it has " +
                                      std::to_string(vars.size()) + ")");
        xmlNode* v = vars.At(static_cast<size_t>(nparam));
        PutAttr(name, v, "name");
        PutAttr(descr, v, "descr");
        PutAttr(value, v, "value");
        PutAttr(unit, v, "unit");
        PutAttr(min, v, "min");
        PutAttr(max, v, "max");
        PutAttr(status, v, "status");
        return S_OK;
    }
    STDMETHODIMP SetDtmDeviceTypeIDs(VARIANT manufacturerId, VARIANT deviceTypeId, VARIANT subDeviceType) override
    {
        // Changes the three ids of the one DtmDeviceType element and leaves the name, vendor and
        // other details that SetNewDtmDeviceType writes to the same element. A missing id removes
        // its attribute.
        return SetIds(m_doc, Section(Body(m_doc), "DtmDeviceType"), manufacturerId, deviceTypeId, subDeviceType);
    }
    STDMETHODIMP GetDtmDeviceTypeIDs(VARIANT* manufacturerId, VARIANT* deviceTypeId, VARIANT* subDeviceType) override
    {
        return GetIds(FirstElement(Body(m_doc), "DtmDeviceType"), manufacturerId, deviceTypeId, subDeviceType);
    }
    STDMETHODIMP GetProtocol(BusCategory* bc) override
    {
        // Same rule as in the information document: the first supported protocol decides, and none
        // gives bcUnknown.
        if (!bc)
            return E_POINTER;
        *bc = FirstProtocol(m_doc);
        return S_OK;
    }
    STDMETHODIMP InitSuppProtColl(VARIANT_BOOL* success) override { return InitProtocols(m_doc, success); }
    STDMETHODIMP AddSuppProtToColl(BSTR busCategory, BSTR busCategoryName, VARIANT_BOOL* success) override
    {
        return AddProtocol(m_doc, busCategory, busCategoryName, success);
    }
    STDMETHODIMP SetNewDtmDeviceType(BSTR name, BSTR vendor, BSTR vers, DATE date, VARIANT manufacturerId,
                                     VARIANT deviceTypeId, VARIANT subDeviceType, VARIANT deviceTypeInfo,
                                     VARIANT_BOOL basicStatisticSupp) override
    {
        // This document describes a single device type, so the element is updated in place and
        // there is no append choice as in the information document. Ids are still checked first,
        // inside SetDeviceType.
        xmlNode* t = Section(Body(m_doc), "DtmDeviceType");
        HRESULT hr = SetDeviceType(m_doc, t, name, vendor, vers, date, manufacturerId, deviceTypeId, subDeviceType);
        if (FAILED(hr))
            return hr;
        // As the element is reused, information left by an earlier call has to be removed when
        // this call brings none.
        if (auto info = TextOf(&deviceTypeInfo))
            SetAttr(t, "deviceTypeInfo", *info);
        else
            RemoveAttr(t, "deviceTypeInfo");
        SetAttrBool(t, "basicStatistic", basicStatisticSupp != VARIANT_FALSE);
        return S_OK;
    }

    Document m_doc{kDtmParameter, nullptr};

private:
    // The way in for readers. It brings the index into line with the document but does not create
    // the ExportedVariables section. The reference is to the member, so a later Sync on the same
    // object changes what it shows.
    const NamedElements& Variables()
    {
        m_variables.Sync(m_doc, FirstElement(Body(m_doc), "ExportedVariables"));
        return m_variables;
    }

    // Finds variables by their name attribute and by position. It holds no data of its own that
    // matters beyond the next Sync; the XML is what counts.
    NamedElements m_variables{"ExportedVariable", "name"};
};

// ---- functions, function call, operation phase --------------------------------------------------------------

xmlNode* FindGroup(xmlNode* parent, const std::string& name)
{
    // Depth first in document order: a group is compared, then its inner groups, then its next
    // sibling. With A containing B and followed by C, a search for C looks at A, B and C. If two
    // groups share a name, the first one reached is the one returned.
    for (xmlNode* g : Elements(parent, "FunctionGroup")) {
        if (AttrOr(g, "name") == name)
            return g;
        if (xmlNode* inner = FindGroup(g, name))
            return inner;
    }
    return nullptr;
}

// Builds a tree of function groups and functions. A group must be added before anything is placed
// in it, since Parent resolves the group name against what the document holds at that moment.
class CXMLDtmFunctions : public CComObjectRootEx<CComSingleThreadModel>,
                         public CXMLDual<IXMLDtmFunctions>,
                         public CXMLInfoPart<CXMLDtmFunctions> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmFunctions, IXMLDtmFunctions)

    STDMETHODIMP Clear() override
    {
        m_doc.Begin("Functions");
        return S_OK;
    }
    STDMETHODIMP AddGroup(VARIANT_BOOL isstandard, BSTR grp, BSTR nm, BSTR label, BSTR help,
                          FDTApplicationId appId) override
    {
        // Name, application id and parent are checked before AddElement, so a refused group leaves
        // no trace. NameOf gives null for a value outside its table, which makes it the validity
        // test for enum arguments throughout these classes.
        if (!SysStringLen(nm))
            return Invalid(m_doc, "a function group needs a name");
        if (!NameOf(kApplicationIds, appId))
            return Invalid(m_doc, "no application id " + std::to_string(appId));
        xmlNode* parent = Parent(grp);
        // Parent fails when a group is named that has not been added yet. The name is matched
        // exactly, as given to an earlier AddGroup call.
        if (!parent)
            return Invalid(m_doc, "no function group \"" + Utf8(grp) + "\"");
        xmlNode* g = AddElement(parent, "FunctionGroup");
        SetAttrBstr(g, "name", nm);
        SetAttrBstr(g, "label", label);
        SetAttrBstr(g, "help", help);
        SetAttrBool(g, "standard", isstandard != VARIANT_FALSE);
        SetAttrEnum(g, "applicationId", kApplicationIds, appId);
        return S_OK;
    }
    STDMETHODIMP AddFunction(VARIANT_BOOL isstandard, LONG functionid, BSTR grp, BSTR nm, BSTR label, BSTR help,
                             LONG ApplicationIdMask, VARIANT_BOOL hasgui, VARIANT_BOOL toggle, VARIANT_BOOL checked,
                             VARIANT_BOOL enabled, VARIANT_BOOL hidden, VARIANT_BOOL separator) override
    {
        // Turns the bit mask into a list of names separated by spaces, in table order. Bits that
        // find a name are cleared from rest. If the table named bits 1 and 4, a mask of 5 would
        // give both names, while 7 would leave bit 2 in rest and be refused.
        std::string ids;
        LONG rest = ApplicationIdMask;
        for (const EnumName& e : kApplicationIds)
            if (e.value && (ApplicationIdMask & e.value)) {
                ids += (ids.empty() ? "" : " ") + std::string(e.name);
                rest &= ~e.value;
            }
        if (rest)
            return Invalid(m_doc, "the application-id mask has bits that name no application");
        // A mask of 0 names no application. The table entry with value 0 cannot match a bit and is
        // skipped in the loop, so its name is put in here and the attribute is not left empty.
        if (ids.empty())
            ids = NameOf(kApplicationIds, fdtnoAppIdSelected);
        xmlNode* parent = Parent(grp);
        if (!parent)
            return Invalid(m_doc, "no function group \"" + Utf8(grp) + "\"");
        // Functions are appended without looking for an earlier one with the same id, so adding an
        // id twice gives two entries. Clear is the way to start over.
        xmlNode* f = AddElement(parent, "Function");
        SetAttrInt(f, "id", functionid);
        SetAttrBstr(f, "name", nm);
        SetAttrBstr(f, "label", label);
        SetAttrBstr(f, "help", help);
        SetAttrBool(f, "standard", isstandard != VARIANT_FALSE);
        SetAttr(f, "applicationIds", ids);
        SetAttrBool(f, "hasGui", hasgui != VARIANT_FALSE);
        SetAttrBool(f, "toggle", toggle != VARIANT_FALSE);
        SetAttrBool(f, "checked", checked != VARIANT_FALSE);
        SetAttrBool(f, "enabled", enabled != VARIANT_FALSE);
        SetAttrBool(f, "hidden", hidden != VARIANT_FALSE);
        SetAttrBool(f, "separator", separator != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP DOM(IDispatch** dom) override;

    Document m_doc{kDtmFunctions, nullptr};

private:
    xmlNode* Parent(BSTR grp)
    {
        // An empty or null group name means the top level, directly under the content element.
        // Null is returned when a named group does not exist, and both callers turn that into a
        // refusal.
        xmlNode* body = Body(m_doc);
        return SysStringLen(grp) ? FindGroup(body, Utf8(grp)) : body;
    }
};

// The root element of a document as a node object (a copy).
HRESULT DomOf(Document& doc, IDispatch** dom)
{
    if (!dom)
        return E_POINTER;
    *dom = nullptr;
    // The output is cleared first, so a failure leaves the caller with null and not a stale
    // pointer. On success the reference that comes with the new node passes to the caller, which
    // is why there is no further AddRef or Release.
    IXMLDOMNode* node = nullptr;
    HRESULT hr = MakeNode(xmlDocGetRootElement(doc.doc()), &node);
    if (FAILED(hr))
        return hr;
    *dom = node;  // IXMLDOMNode is an IDispatch
    return S_OK;
}

// Defined outside the class because DomOf is declared after it.
STDMETHODIMP CXMLDtmFunctions::DOM(IDispatch** dom) { return DomOf(m_doc, dom); }

// One function id with the phase and application it is called for, kept as attributes of the
// content element. The id is required when reading; the other two have a fallback.
class CXMLDtmFunctionCall : public CComObjectRootEx<CComSingleThreadModel>,
                            public CXMLDual<IXMLDtmFunctionCall>,
                            public CXMLInfoPart<CXMLDtmFunctionCall> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmFunctionCall, IXMLDtmFunctionCall)

    STDMETHODIMP Set(LONG functionid, FDTOperationPhase phase, FDTApplicationId appId) override
    {
        // Both enums are tested before the first attribute is written, so a call with one bad
        // value does not leave a new id beside an old phase.
        if (!NameOf(kOperationPhases, phase) || !NameOf(kApplicationIds, appId))
            return Invalid(m_doc, "no such operation phase or application id");
        xmlNode* c = Body(m_doc);
        SetAttrInt(c, "functionId", functionid);
        SetAttrEnum(c, "operationPhase", kOperationPhases, phase);
        SetAttrEnum(c, "applicationId", kApplicationIds, appId);
        return S_OK;
    }
    STDMETHODIMP Get(LONG* functionid, FDTOperationPhase* phase, FDTApplicationId* appId) override
    {
        if (!functionid || !phase || !appId)
            return E_POINTER;
        xmlNode* c = Body(m_doc);
        // The whole LONG range is valid, so 0 or a negative id counts as a function. What fails is
        // a missing or unreadable attribute. The outputs are written after that test, so they stay
        // untouched on this failure.
        auto id = AttrInt(c, "functionId", INT32_MIN, INT32_MAX);
        if (!id)
            return m_doc.Fail(E_FAIL, "the function call names no function");
        *functionid = static_cast<LONG>(*id);
        *phase = static_cast<FDTOperationPhase>(AttrEnum(c, "operationPhase", kOperationPhases).value_or(0));
        *appId = static_cast<FDTApplicationId>(AttrEnum(c, "applicationId", kApplicationIds).value_or(0));
        return S_OK;
    }

    Document m_doc{kDtmFunctionCall, nullptr};
};

// Has a reader and no setter, as this document is handed in by the frame. Its attribute is called
// "phase", unlike "operationPhase" in the function call, so the two are not interchangeable.
class CXMLFDTOperationPhase : public CComObjectRootEx<CComSingleThreadModel>,
                              public CXMLDual<IXMLFDTOperationPhase>,
                              public CXMLInfoPart<CXMLFDTOperationPhase> {
public:
    ORV_XML_DUAL_MAP(CXMLFDTOperationPhase, IXMLFDTOperationPhase)

    STDMETHODIMP Get(FDTOperationPhase* opphase) override
    {
        if (!opphase)
            return E_POINTER;
        // The phase is the whole content here, so a missing or unknown one is an error. The
        // function call instead falls back to 0 for the same enum.
        auto phase = AttrEnum(Body(m_doc), "phase", kOperationPhases);
        if (!phase)
            return m_doc.Fail(E_FAIL, "the document names no operation phase");
        *opphase = static_cast<FDTOperationPhase>(*phase);
        return S_OK;
    }

    Document m_doc{kFDTOperationPhase, nullptr};
};

// ---- init, user information, user message --------------------------------------------------------------

class CXMLDtmInit : public CComObjectRootEx<CComSingleThreadModel>,
                    public CXMLDual<IXMLDtmInit>,
                    public CXMLInfoPart<CXMLDtmInit> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmInit, IXMLDtmInit)

    STDMETHODIMP Get(BSTR* name, BusCategory* bc, LONG* languageid) override
    {
        if (!name || !bc || !languageid)
            return E_POINTER;
        // Reading is lenient: a missing name is meant to come back as an empty text and a missing
        // language as 0. The bus is stored as a protocol id text and turned back into the enum
        // here, the reverse of what Set does.
        xmlNode* c = Body(m_doc);
        Put(name, AttrOr(c, "name"));
        *bc = BusCategoryOf(AttrOr(c, "busCategory"));
        *languageid = static_cast<LONG>(AttrInt(c, "languageId", INT32_MIN, INT32_MAX).value_or(0));
        return S_OK;
    }
    STDMETHODIMP Set(BSTR name, BusCategory bc, LONG languageid) override
    {
        // bcUnknown is accepted here, unlike in CXMLDtmProtocols::SetProtocol, because ValidBus
        // counts it as in range.
        if (!ValidBus(bc))
            return Invalid(m_doc, "no bus category " + std::to_string(bc));
        xmlNode* c = Body(m_doc);
        SetAttrBstr(c, "name", name);
        SetAttr(c, "busCategory", ProtocolIdOf(bc));
        SetAttrInt(c, "languageId", languageid);
        return S_OK;
    }
    STDMETHODIMP GetDtmDeviceTypeIDs(VARIANT* manufacturerId, VARIANT* deviceTypeId, VARIANT* subDeviceType) override
    {
        return GetIds(FirstElement(Body(m_doc), "DtmDeviceType"), manufacturerId, deviceTypeId, subDeviceType);
    }

    Document m_doc{kDtmInit, nullptr};
};

// Carries the bus as free text, an id and a name, where the other init document uses the
// BusCategory enum. Set therefore has nothing to refuse, and Get returns both texts without
// interpreting them.
class CXMLBtmInit : public CComObjectRootEx<CComSingleThreadModel>,
                    public CXMLDual<IXMLBtmInit>,
                    public CXMLInfoPart<CXMLBtmInit> {
public:
    ORV_XML_DUAL_MAP(CXMLBtmInit, IXMLBtmInit)

    STDMETHODIMP Get(BSTR* name, BSTR* bc, BSTR* bcname, LONG* languageid) override
    {
        // The four outputs are tested up front, before the first string is handed to the caller.
        if (!name || !bc || !bcname || !languageid)
            return E_POINTER;
        xmlNode* c = Body(m_doc);
        Put(name, AttrOr(c, "name"));
        Put(bc, AttrOr(c, "busCategory"));
        Put(bcname, AttrOr(c, "busCategoryName"));
        *languageid = static_cast<LONG>(AttrInt(c, "languageId", INT32_MIN, INT32_MAX).value_or(0));
        return S_OK;
    }
    STDMETHODIMP Set(BSTR name, BSTR bc, BSTR bcname, LONG languageid) override
    {
        xmlNode* c = Body(m_doc);
        SetAttrBstr(c, "name", name);
        SetAttrBstr(c, "busCategory", bc);
        SetAttrBstr(c, "busCategoryName", bcname);
        SetAttrInt(c, "languageId", languageid);
        return S_OK;
    }

    Document m_doc{kBtmInit, nullptr};
};

// Uses the custom map, not the dual one, and passes the user's data as a structure through a
// pointer. The level is required, while the two flags are optional when read.
class CXMLFDTUserInformation : public CComObjectRootEx<CComSingleThreadModel>,
                               public IXMLFDTUserInformation,
                               public CXMLInfoPart<CXMLFDTUserInformation> {
public:
    ORV_XML_CUSTOM_MAP(CXMLFDTUserInformation, IXMLFDTUserInformation)

    STDMETHODIMP Set(FDTUserInformation* userinfo) override
    {
        if (!userinfo)
            return E_POINTER;
        // The level is checked before the content is touched, so a refused structure leaves the
        // stored user as it was.
        if (!NameOf(kUserLevels, userinfo->userLevel))
            return Invalid(m_doc, "no user level " + std::to_string(userinfo->userLevel));
        xmlNode* c = Body(m_doc);
        SetAttrEnum(c, "userLevel", kUserLevels, userinfo->userLevel);
        SetAttrBool(c, "oemService", userinfo->oemService != VARIANT_FALSE);
        SetAttrBool(c, "administrator", userinfo->administrator != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP Get(FDTUserInformation* userinfo) override
    {
        if (!userinfo)
            return E_POINTER;
        xmlNode* c = Body(m_doc);
        // A document without a known user level is refused and the caller's structure is left
        // unchanged. The level gets no default, since a guess here would decide what kind of user
        // is assumed.
        auto level = AttrEnum(c, "userLevel", kUserLevels);
        if (!level)
            return m_doc.Fail(E_FAIL, "the document names no user level");
        userinfo->userLevel = static_cast<eFDTUserLevel>(*level);
        // A missing flag reads as false, so neither role is granted unless the document says so.
        // Vb turns the bool into a VARIANT_BOOL, whose true is -1.
        userinfo->oemService = Vb(AttrBool(c, "oemService").value_or(false));
        userinfo->administrator = Vb(AttrBool(c, "administrator").value_or(false));
        return S_OK;
    }

    Document m_doc{kFDTUserInformation, nullptr};
};

class CXMLUserMessage : public CComObjectRootEx<CComSingleThreadModel>,
                        public CXMLDual<IXMLUserMessage>,
                        public CXMLInfoPart<CXMLUserMessage> {
public:
    ORV_XML_DUAL_MAP(CXMLUserMessage, IXMLUserMessage)

    STDMETHODIMP SetUserMessage(BSTR textline) override
    {
        // Appends in spite of its name: two calls give two Line elements in the order of the
        // calls. An empty text still adds a line.
        SetAttrBstr(AddElement(Body(m_doc), "Line"), "text", textline);
        return S_OK;
    }

    Document m_doc{kUserMessage, nullptr};
};

// ---- navigation, topology, protocols, channel parameters -------------------------------------------------

class CXMLDtmPONavigation : public CComObjectRootEx<CComSingleThreadModel>,
                            public CXMLDual<IXMLDtmPONavigation>,
                            public CXMLInfoPart<CXMLDtmPONavigation> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmPONavigation, IXMLDtmPONavigation)

    STDMETHODIMP get_DOM(IDispatch** dom) override { return DomOf(m_doc, dom); }
    // One entry per function: a second Set for the same function replaces its entry.
    STDMETHODIMP Set(BSTR name, BSTR group, BSTR progid, NavigationIcon iconid, LONG funcId) override
    {
        // The icon is checked before the search, so that a refused call neither changes an entry
        // nor adds one.
        if (!NameOf(kNavigationIcons, iconid))
            return Invalid(m_doc, "no navigation icon " + std::to_string(iconid));
        xmlNode* body = Body(m_doc);
        xmlNode* entry = nullptr;
        // An entry without a readable function id gives an empty optional, which is unequal to a
        // number, so it is not matched even by function 0. The loop runs to the end, so if a
        // document handed in holds several entries for one function, the last is updated.
        for (xmlNode* e : Elements(body, "Entry"))
            if (AttrInt(e, "functionId", INT32_MIN, INT32_MAX) == funcId)
                entry = e;
        if (!entry)
            entry = AddElement(body, "Entry");
        SetAttrBstr(entry, "name", name);
        SetAttrBstr(entry, "group", group);
        SetAttrBstr(entry, "progId", progid);
        SetAttrEnum(entry, "icon", kNavigationIcons, iconid);
        SetAttrInt(entry, "functionId", funcId);
        return S_OK;
    }

    Document m_doc{kDtmPONavigation, nullptr};
};

// Reads the 16 bits of a SHORT as unsigned. Automation callers have no unsigned short to pass, so
// an id of 40000 arrives as -25536 and is written as 40000 again. Without the cast the sign would
// end up in the document.
long long U16(SHORT v) { return static_cast<uint16_t>(v); }

// A list of devices found on one bus. The bus is fixed when the document is made, and the Set
// methods append one device element per call without looking for duplicates.
class CXMLDtmTopology : public CComObjectRootEx<CComSingleThreadModel>,
                        public CXMLDual<IXMLDtmTopology>,
                        public CXMLInfoPart<CXMLDtmTopology> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmTopology, IXMLDtmTopology)

    void Init(BusCategory bc) { SetAttr(Body(m_doc), "busCategory", ProtocolIdOf(bc)); }

    STDMETHODIMP SetClear() override
    {
        // Removes the device elements whatever their name, unlike the protocols document, which
        // removes by name. The busCategory attribute is no element, so the topology stays tied to
        // the bus given to Init.
        xmlNode* body = Body(m_doc);
        for (xmlNode* e : Elements(body))
            RemoveElement(e);
        return S_OK;
    }
    STDMETHODIMP SetHARTDevice(SHORT manuf, SHORT devtyp, BSTR tag, SHORT addr) override
    {
        return AddAddressed("HartDevice", manuf, devtyp, tag, addr);
    }
    STDMETHODIMP SetOrvcomDevice(SHORT devtyp, BSTR tag, SHORT serialnumber) override
    {
        xmlNode* d = AddElement(Body(m_doc), "OrvcomDevice");
        SetAttrInt(d, "deviceTypeId", U16(devtyp));
        SetAttrBstr(d, "tag", tag);
        SetAttrInt(d, "serialNumber", U16(serialnumber));
        return S_OK;
    }
    STDMETHODIMP get_DOM(IDispatch** dom) override { return DomOf(m_doc, dom); }
    STDMETHODIMP SetFFDevice(FFDeviceType deviceType, BSTR tag, BSTR devID, BSTR manufId, BYTE deviceRevision,
                             BYTE ddRevision, SHORT linkId, SHORT nodeId, SHORT selector, BSTR vfdTag,
                             BSTR DevType) override
    {
        // The device type is the one argument that can be refused, and this happens before the
        // element is added. The two revisions are BYTEs and cannot be negative, so they need no
        // U16 as the three SHORT values do.
        if (!NameOf(kFFDeviceTypes, deviceType))
            return Invalid(m_doc, "no fieldbus device type " + std::to_string(deviceType));
        xmlNode* d = AddElement(Body(m_doc), "FFDevice");
        SetAttrEnum(d, "deviceType", kFFDeviceTypes, deviceType);
        SetAttrBstr(d, "tag", tag);
        SetAttrBstr(d, "deviceId", devID);
        SetAttrBstr(d, "manufacturerId", manufId);
        SetAttrInt(d, "deviceRevision", deviceRevision);
        SetAttrInt(d, "ddRevision", ddRevision);
        SetAttrInt(d, "linkId", U16(linkId));
        SetAttrInt(d, "nodeId", U16(nodeId));
        SetAttrInt(d, "selector", U16(selector));
        SetAttrBstr(d, "vfdTag", vfdTag);
        SetAttrBstr(d, "ffDeviceType", DevType);
        return S_OK;
    }
    STDMETHODIMP SetBeamlink2Device(SHORT manuf, SHORT devtyp, BSTR tag, SHORT addr) override
    {
        return AddAddressed("Beamlink2Device", manuf, devtyp, tag, addr);
    }

    Document m_doc{kDtmTopology, nullptr};

private:
    // The two kinds of device that share this layout differ only in the element name. The three
    // SHORT values pass through U16, so the numbers written lie between 0 and 65535.
    HRESULT AddAddressed(const char* element, SHORT manuf, SHORT devtyp, BSTR tag, SHORT addr)
    {
        xmlNode* d = AddElement(Body(m_doc), element);
        SetAttrInt(d, "manufacturerId", U16(manuf));
        SetAttrInt(d, "deviceTypeId", U16(devtyp));
        SetAttrBstr(d, "tag", tag);
        SetAttrInt(d, "address", U16(addr));
        return S_OK;
    }
};

// An ordered list of protocols, filled by enum or by text. Positions given to GetProtocol are the
// order of adding, starting at 0, and SetClear makes that count start again.
class CXMLDtmProtocols : public CComObjectRootEx<CComSingleThreadModel>,
                         public CXMLDual<IXMLDtmProtocols>,
                         public CXMLInfoPart<CXMLDtmProtocols> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmProtocols, IXMLDtmProtocols)

    STDMETHODIMP SetClear() override
    {
        RemoveAll(Body(m_doc), "Protocol");
        return S_OK;
    }
    STDMETHODIMP SetProtocol(BusCategory bc) override
    {
        // Stricter than ValidBus alone: an entry added by enum must name a real bus. An unknown
        // protocol can still be added as text through SetProtocolString.
        if (!ValidBus(bc) || bc == bcUnknown)
            return Invalid(m_doc, "no bus category " + std::to_string(bc));
        Add(ProtocolIdOf(bc), bc);
        return S_OK;
    }
    STDMETHODIMP GetNProtocols(SHORT* nprot) override
    {
        // The output is a SHORT, so the count is capped before the cast. Without the cap 40000
        // entries would be reported as -25536.
        if (!nprot)
            return E_POINTER;
        *nprot = static_cast<SHORT>(std::min<size_t>(Elements(Body(m_doc), "Protocol").size(), 32767));
        return S_OK;
    }
    // nprot counts from 0.
    STDMETHODIMP GetProtocol(SHORT nprot, BusCategory* bc) override
    {
        if (!bc)
            return E_POINTER;
        // The negative test comes before the cast to size_t, which would turn -1 into a huge
        // number. A list of two accepts 0 and 1 and refuses 2.
        const std::vector<xmlNode*> list = Elements(Body(m_doc), "Protocol");
        if (nprot < 0 || static_cast<size_t>(nprot) >= list.size())
            return Invalid(m_doc, "no protocol " + std::to_string(nprot) + " (it has " + std::to_string(list.size()) +
                                      ")");
        xmlNode* p = list[static_cast<size_t>(nprot)];
        // The stored number is preferred, provided it lies in the known range. For an entry
        // without one, such as a protocol added by an unrecognised text, the id is interpreted
        // instead.
        auto category = AttrInt(p, "category", bcUnknown, bcBeamlink2);
        *bc = category ? static_cast<BusCategory>(*category) : BusCategoryOf(AttrOr(p, "id"));
        return S_OK;
    }
    // A protocol id (a bus-category identifier or name); an empty id adds nothing.
    STDMETHODIMP SetProtocolString(BSTR bcstr) override
    {
        // The text is kept as the id exactly as it came, and the category it stands for is worked
        // out alongside. A text that matches no bus is still recorded and merely lacks category
        // and name.
        if (SysStringLen(bcstr))
            Add(Utf8(bcstr), BusCategoryOf(Utf8(bcstr)));
        return S_OK;
    }

    Document m_doc{kDtmProtocols, nullptr};

private:
    // The common end of both setters. It appends without checking for an equal entry, so adding a
    // protocol twice counts as two.
    void Add(const std::string& id, BusCategory bc)
    {
        xmlNode* p = AddElement(Body(m_doc), "Protocol");
        SetAttr(p, "id", id);
        // Leaving out the category for an unknown bus, instead of writing bcUnknown, is what sends
        // GetProtocol on to the id. An explicit unknown number would be in range there and would
        // hide it.
        if (bc != bcUnknown) {
            SetAttrInt(p, "category", bc);
            SetAttr(p, "name", ProtocolNameOf(bc));
        }
    }
};

// The four channel-parameter documents differ in protocol and in the name of their length.
template <class Itf>
class CXMLChannelParameterT : public CComObjectRootEx<CComSingleThreadModel>,
                              public Itf,
                              public CXMLInfoPart<CXMLChannelParameterT<Itf>> {
public:
    ORV_XML_CUSTOM_MAP(CXMLChannelParameterT, Itf)

    void Init(const char* protocol, const char* lengthName)
    {
        // The pointer is kept, not the text, so the name must outlive the object. The factories
        // pass string literals, which do. Init has to run before Set, as Set writes the length
        // under this name.
        m_lengthName = lengthName;
        SetAttr(Body(m_doc), "protocol", protocol);
    }

    STDMETHODIMP Set(BSTR name, BSTR version, DATE dtmdate, BSTR tag, BSTR id, VARIANT_BOOL isprotected,
                     DataStorageType typ, LONG length, BSTR unitparam, BSTR minparam, BSTR maxparam,
                     BSTR lowalarmparam, BSTR lowlowalarmparam, BSTR highalarmparam, BSTR highhighalarmparam,
                     VARIANT_BOOL isinput) override
    {
        // The data type is tested before the first attribute, so a refused call leaves the channel
        // as it was. The call otherwise rewrites the whole description; the protocol attribute
        // from Init is left alone.
        if (!NameOf(kDataStorageTypes, typ))
            return Invalid(m_doc, "no data type " + std::to_string(typ));
        xmlNode* c = Body(m_doc);
        SetAttrBstr(c, "name", name);
        SetAttrBstr(c, "version", version);
        SetAttr(c, "date", DateText(dtmdate));
        SetAttrBstr(c, "tag", tag);
        SetAttrBstr(c, "id", id);
        SetAttrBool(c, "protected", isprotected != VARIANT_FALSE);
        SetAttrEnum(c, "dataType", kDataStorageTypes, typ);
        // The attribute name depends on the protocol: "byteLength" for HART and OrvCOM, "number"
        // for FFH1 and PBDPV1. Code that reads these documents has to look for the right one.
        SetAttrInt(c, m_lengthName, length);
        // The seven references to other parameters are optional. An empty or null one removes its
        // attribute, so a second Set does not keep an alarm or limit reference from the first.
        const std::pair<const char*, BSTR> params[] = {
            {"unitParam", unitparam},         {"minParam", minparam},
            {"maxParam", maxparam},           {"lowAlarmParam", lowalarmparam},
            {"lowLowAlarmParam", lowlowalarmparam}, {"highAlarmParam", highalarmparam},
            {"highHighAlarmParam", highhighalarmparam},
        };
        for (const auto& [attr, value] : params) {
            if (SysStringLen(value))
                SetAttrBstr(c, attr, value);
            else
                RemoveAttr(c, attr);
        }
        SetAttrBool(c, "input", isinput != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP Get(VARIANT_BOOL* isprotected) override
    {
        if (!isprotected)
            return E_POINTER;
        // Protection must be stated. Reporting a missing attribute as unprotected would be an
        // assumption, so it is a failure and the output stays untouched.
        auto p = AttrBool(Body(m_doc), "protected");
        if (!p)
            return m_doc.Fail(E_FAIL, "the channel parameter says nothing about protection");
        *isprotected = Vb(*p);
        return S_OK;
    }

    Document m_doc{kChannelParameter, nullptr};

protected:
    // The default holds until Init replaces it, so Set has a valid attribute name even on an
    // object that was not initialised.
    const char* m_lengthName = "byteLength";
};

// Adds the address within a PROFIBUS device to the common channel parameter. The rest, including
// Init and the "number" length name, comes from the template.
class CXMLPBDPV1ChannelParameter : public CXMLChannelParameterT<IXMLFDTPBDPV1ChannelParameter> {
public:
    STDMETHODIMP SetPBDP(LONG bitPosition, LONG bitLength, BYTE api, BYTE slotNumber, BYTE Index) override
    {
        // The LONG arguments can be negative and are checked; the three BYTE arguments run from 0
        // to 255 by type. The address is a section, so a second call overwrites the first and does
        // not add another.
        if (bitPosition < 0 || bitLength < 0)
            return Invalid(m_doc, "bit position and length must not be negative");
        xmlNode* a = Section(Body(m_doc), "ProfibusAddress");
        SetAttrInt(a, "bitPosition", bitPosition);
        SetAttrInt(a, "bitLength", bitLength);
        SetAttrInt(a, "api", api);
        SetAttrInt(a, "slot", slotNumber);
        SetAttrInt(a, "index", Index);
        return S_OK;
    }
};

// ---- device status, compare, audit trail, documentation --------------------------------------------------

// <element number name description>: an error of the device status, a difference of a comparison.
void AddNumbered(xmlNode* parent, const char* element, long nr, BSTR name, BSTR description)
{
    // Appends without looking for an equal number, so the entries keep the order of the calls and
    // a number may occur more than once.
    xmlNode* e = AddElement(parent, element);
    SetAttrInt(e, "number", nr);
    SetAttrBstr(e, "name", name);
    SetAttrBstr(e, "description", description);
}

// A status flag plus a list of errors. The two are independent: adding an error does not change
// the flag, so a caller who reports errors also has to call Set.
class CXMLDtmDeviceStatus : public CComObjectRootEx<CComSingleThreadModel>,
                            public CXMLDual<IXMLDtmDeviceStatus>,
                            public CXMLInfoPart<CXMLDtmDeviceStatus> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmDeviceStatus, IXMLDtmDeviceStatus)

    void Init() { SetAttrEnum(Body(m_doc), "status", kStatusFlags, fdtStatusOk); }

    STDMETHODIMP Set(StatusFlag flag) override
    {
        // The test and the write are one step here: SetAttrEnum reports whether the flag has a
        // name in the table, so no separate NameOf check is needed.
        if (!SetAttrEnum(Body(m_doc), "status", kStatusFlags, flag))
            return Invalid(m_doc, "no status flag " + std::to_string(flag));
        return S_OK;
    }
    STDMETHODIMP AddError(LONG nr, BSTR name, BSTR description) override
    {
        AddNumbered(Body(m_doc), "Error", nr, name, description);
        return S_OK;
    }

    Document m_doc{kDtmDeviceStatus, nullptr};
};

// The result of a comparison: an equal flag, the differences and at most one communication error
// written through SetCommError. A new document says equal, and AddError does not change that, so
// the caller has to call Set with false when there are differences.
class CXMLDtmOnlineCompare : public CComObjectRootEx<CComSingleThreadModel>,
                             public CXMLDual<IXMLDtmOnlineCompare>,
                             public CXMLInfoPart<CXMLDtmOnlineCompare> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmOnlineCompare, IXMLDtmOnlineCompare)

    void Init() { SetAttrBool(Body(m_doc), "equal", true); }

    STDMETHODIMP Set(VARIANT_BOOL isequal) override
    {
        SetAttrBool(Body(m_doc), "equal", isequal != VARIANT_FALSE);
        return S_OK;
    }
    // One communication error per comparison: a second replaces the first.
    STDMETHODIMP SetCommError(FDTCommunicationError err, BSTR tag) override
    {
        // Checked before the earlier error is removed, so that an unknown code does not cost the
        // one already recorded.
        if (!NameOf(kCommunicationErrors, err))
            return Invalid(m_doc, "no communication error " + std::to_string(err));
        xmlNode* body = Body(m_doc);
        RemoveAll(body, "CommunicationError");
        // Made by hand because AddElement would put it last. The communication error goes in front
        // of whatever is there, including differences added earlier, so its place does not depend
        // on the order of the calls. It takes the namespace of its parent.
        xmlNode* e = xmlNewNode(body->ns, BAD_CAST "CommunicationError");
        if (body->children)
            xmlAddPrevSibling(body->children, e);
        else
            xmlAddChild(body, e);
        SetAttrEnum(e, "communicationError", kCommunicationErrors, err);
        SetAttrBstr(e, "tag", tag);
        return S_OK;
    }
    STDMETHODIMP AddError(SHORT nr, BSTR name, BSTR description) override
    {
        AddNumbered(Body(m_doc), "Difference", nr, name, description);
        return S_OK;
    }

    Document m_doc{kDtmOnlineCompare, nullptr};
};

// A log of events in the order they are reported. Entry creates each of them with its time, so the
// caller cannot supply one, and there is no method for changing or removing an event.
class CXMLDtmAuditTrail : public CComObjectRootEx<CComSingleThreadModel>,
                          public CXMLDual<IXMLDtmAuditTrail>,
                          public CXMLInfoPart<CXMLDtmAuditTrail> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmAuditTrail, IXMLDtmAuditTrail)

    STDMETHODIMP FunctionEvent(BSTR event) override
    {
        SetAttrBstr(Entry("FunctionEvent"), "event", event);
        return S_OK;
    }
    STDMETHODIMP VariableEvent(BSTR name, BSTR oldvalue, BSTR newvalue) override
    {
        xmlNode* e = Entry("VariableEvent");
        SetAttrBstr(e, "name", name);
        SetAttrBstr(e, "oldValue", oldvalue);
        SetAttrBstr(e, "newValue", newvalue);
        return S_OK;
    }
    STDMETHODIMP DeviceStatusEvent(StatusFlag flag, SHORT nr, BSTR event, BSTR description) override
    {
        // The check precedes Entry, since calling Entry already appends a stamped element to the
        // trail.
        if (!NameOf(kStatusFlags, flag))
            return Invalid(m_doc, "no status flag " + std::to_string(flag));
        xmlNode* e = Entry("DeviceStatusEvent");
        SetAttrEnum(e, "status", kStatusFlags, flag);
        SetAttrInt(e, "number", nr);
        SetAttrBstr(e, "event", event);
        SetAttrBstr(e, "description", description);
        return S_OK;
    }
    STDMETHODIMP VariableEvent2(BSTR name, BSTR description, BSTR oldvalue, BSTR newvalue, BSTR status) override
    {
        // Writes the same element as VariableEvent with a description and a status in addition. A
        // reader therefore has to treat those two attributes as optional.
        xmlNode* e = Entry("VariableEvent");
        SetAttrBstr(e, "name", name);
        SetAttrBstr(e, "description", description);
        SetAttrBstr(e, "oldValue", oldvalue);
        SetAttrBstr(e, "newValue", newvalue);
        SetAttrBstr(e, "status", status);
        return S_OK;
    }

    Document m_doc{kDtmAuditTrail, nullptr};

private:
    // The time is taken at the moment of the call, so events should be reported as they happen and
    // not collected for later.
    xmlNode* Entry(const char* element)
    {
        xmlNode* e = AddElement(Body(m_doc), element);
        SetAttr(e, "time", NowText());
        return e;
    }
};

// Collects variables, pictures and device information for a printed or displayed documentation.
// Entries of the three sorts are appended to the same parent, so they stay mixed in the order of
// the calls.
class CXMLDtmDocumentation : public CComObjectRootEx<CComSingleThreadModel>,
                             public CXMLDual<IXMLDtmDocumentation>,
                             public CXMLInfoPart<CXMLDtmDocumentation> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmDocumentation, IXMLDtmDocumentation)

    STDMETHODIMP AddVariable(BSTR name, BSTR value, BSTR descriptor) override
    {
        xmlNode* e = AddElement(Body(m_doc), "Variable");
        SetAttrBstr(e, "name", name);
        SetAttrBstr(e, "value", value);
        SetAttrBstr(e, "descriptor", descriptor);
        return S_OK;
    }
    STDMETHODIMP AddGraphicReference(BSTR path) override
    {
        SetAttrBstr(AddElement(Body(m_doc), "GraphicReference"), "path", path);
        return S_OK;
    }
    STDMETHODIMP AddDeviceInformation(LONG manuId, SHORT devtyp, BSTR path) override
    {
        // The manufacturer id is a LONG with room for its sign, so a negative one is an error. The
        // device type is a SHORT and may be negative just because it exceeds 32767, hence U16
        // below instead of a refusal.
        if (manuId < 0)
            return Invalid(m_doc, "the manufacturer id must not be negative");
        xmlNode* e = AddElement(Body(m_doc), "DeviceInformation");
        SetAttrInt(e, "manufacturerId", manuId);
        SetAttrInt(e, "deviceType", U16(devtyp));
        SetAttrBstr(e, "path", path);
        return S_OK;
    }

    Document m_doc{kDtmDocumentation, nullptr};
};

// ---- items ------------------------------------------------------------------------------------------

class CXMLDtmItemInfoList : public CComObjectRootEx<CComSingleThreadModel>,
                            public CXMLDual<IXMLDtmItemInfoList>,
                            public CXMLInfoPart<CXMLDtmItemInfoList> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmItemInfoList, IXMLDtmItemInfoList)

    STDMETHODIMP SetAttributes(VARIANT nodeId, BSTR itemId, BSTR semanticId, VARIANT address, BSTR name,
                               DataStorageType dataType, ItemType itemType, VARIANT descriptor, VARIANT modulName,
                               VARIANT readAccess, VARIANT writeAccess, VARIANT label, SAFEARRAY** ItemKind) override
    {
        // The arguments are checked and converted first and the element is added after the last
        // refusal, so a bad item kind or access value does not leave a partial ItemInfo behind.
        if (!SysStringLen(itemId))
            return Invalid(m_doc, "an item needs an id");
        if (!NameOf(kDataStorageTypes, dataType) || !NameOf(kItemTypes, itemType))
            return Invalid(m_doc, "no such data type or item type");
        std::string kinds;
        // The kinds are optional, so both a null pointer and a null array are accepted.
        if (ItemKind && *ItemKind) {
            VARTYPE vt = VT_EMPTY;
            SAFEARRAY* a = *ItemKind;
            // The element type is checked because SafeArrayGetElement copies as many bytes as the
            // array's elements have. VT_I4 and VT_INT are four bytes wide and fit the LONG below;
            // a wider type would write past it.
            if (SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt)) || (vt != VT_I4 && vt != VT_INT))
                return Invalid(m_doc, "the item kinds must be an array of numbers");
            // The starting values describe an empty range, so an array without elements skips the
            // loop. The bounds are asked for because a SAFEARRAY need not start at 0: bounds 1 to
            // 3 give three elements.
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(a, 1, &lo);
            SafeArrayGetUBound(a, 1, &hi);
            for (LONG i = lo; i <= hi; ++i) {
                LONG k = 0;
                SafeArrayGetElement(a, &i, &k);
                const char* n = NameOf(kItemKinds, k);
                if (!n)
                    return Invalid(m_doc, "no item kind " + std::to_string(k));
                // Names are joined with single spaces in array order, and a kind listed twice
                // appears twice.
                kinds += (kinds.empty() ? "" : " ") + std::string(n);
            }
        }
        // An access flag has three cases: missing leaves the attribute out, a truth value is
        // written, and something else is refused. This lets a reader tell "not stated" from "no
        // access".
        auto ra = BoolOf(&readAccess), wa = BoolOf(&writeAccess);
        if ((!IsMissing(&readAccess) && !ra) || (!IsMissing(&writeAccess) && !wa))
            return Invalid(m_doc, "read and write access must be truth values");
        xmlNode* e = AddElement(Body(m_doc), "ItemInfo");
        SetAttrBstr(e, "itemId", itemId);
        if (auto t = TextOf(&nodeId))
            SetAttr(e, "nodeId", *t);
        SetAttrBstr(e, "semanticId", semanticId);
        if (auto t = TextOf(&address))
            SetAttr(e, "address", *t);
        SetAttrBstr(e, "name", name);
        SetAttrEnum(e, "dataType", kDataStorageTypes, dataType);
        SetAttrEnum(e, "itemType", kItemTypes, itemType);
        if (auto t = TextOf(&descriptor))
            SetAttr(e, "descriptor", *t);
        if (auto t = TextOf(&modulName))
            SetAttr(e, "moduleName", *t);
        if (ra)
            SetAttrBool(e, "readAccess", *ra);
        if (wa)
            SetAttrBool(e, "writeAccess", *wa);
        if (auto t = TextOf(&label))
            SetAttr(e, "label", *t);
        // An empty array is treated like no array, and the attribute is left out.
        if (!kinds.empty())
            SetAttr(e, "itemKinds", kinds);
        return S_OK;
    }

    Document m_doc{kDtmItemInfoList, nullptr};
};

// The ids of the chosen items, one element each. The order of selection is kept and an id selected
// twice is listed twice.
class CXMLDtmItemSelection : public CComObjectRootEx<CComSingleThreadModel>,
                             public CXMLDual<IXMLDtmItemSelection>,
                             public CXMLInfoPart<CXMLDtmItemSelection> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmItemSelection, IXMLDtmItemSelection)

    STDMETHODIMP GetItemSelectionList(SAFEARRAY** itemSelList) override
    {
        if (!itemSelList)
            return E_POINTER;
        *itemSelList = nullptr;
        std::vector<std::string> ids;
        // An Item without an itemId is meant to give an empty text, not to be skipped, so the
        // array has as many entries as there are items.
        for (xmlNode* i : Elements(Body(m_doc), "Item"))
            ids.push_back(AttrOr(i, "itemId"));
        return PutStrings(itemSelList, ids);
    }
    STDMETHODIMP SetItemSelection(BSTR itemId) override
    {
        if (!SysStringLen(itemId))
            return Invalid(m_doc, "an item needs an id");
        SetAttrBstr(AddElement(Body(m_doc), "Item"), "itemId", itemId);
        return S_OK;
    }
    // The documents are built without a template entry, so there is none to remove.
    STDMETHODIMP RemoveTemplateNode() override { return S_OK; }

    Document m_doc{kDtmItemSelection, nullptr};
};

// Item values as they are passed on, with quality, error flag and type. The typed value and the
// display text are kept in separate attributes, and reading prefers the text.
class CXMLDtmItemList : public CComObjectRootEx<CComSingleThreadModel>,
                        public CXMLDual<IXMLDtmItemList>,
                        public CXMLInfoPart<CXMLDtmItemList> {
public:
    ORV_XML_DUAL_MAP(CXMLDtmItemList, IXMLDtmItemList)

    STDMETHODIMP SetDtmItem(BSTR itemId, BSTR timeStamp, QualityBits quality, VARIANT_BOOL isItemError,
                            DataStorageType valueType, VARIANT varvalue, BSTR strValue) override
    {
        // Id, quality and data type are checked before the element is added. A second call with
        // the same id appends another entry and does not replace the first.
        if (!SysStringLen(itemId))
            return Invalid(m_doc, "an item needs an id");
        if (!NameOf(kQualityBits, quality) || !NameOf(kDataStorageTypes, valueType))
            return Invalid(m_doc, "no such quality or data type");
        xmlNode* e = AddElement(Body(m_doc), "Item");
        SetAttrBstr(e, "itemId", itemId);
        SetAttrBstr(e, "timeStamp", timeStamp);
        SetAttrEnum(e, "quality", kQualityBits, quality);
        SetAttrBool(e, "error", isItemError != VARIANT_FALSE);
        SetAttrEnum(e, "dataType", kDataStorageTypes, valueType);
        // The value is left out when the VARIANT has no text form, whereas the display text is
        // handed on in each case. GetDtmItemList falls back to the value when that text is empty.
        if (auto t = TextOf(&varvalue))
            SetAttr(e, "value", *t);
        SetAttrBstr(e, "text", strValue);
        return S_OK;
    }
    // The ids and, for each, its text (or its value when it has no text).
    STDMETHODIMP GetDtmItemList(SAFEARRAY** itemSelList, SAFEARRAY** itemValList) override
    {
        if (!itemSelList || !itemValList)
            return E_POINTER;
        *itemSelList = nullptr;
        *itemValList = nullptr;
        // The two lists grow together, one entry in each per item, so position n in one array
        // belongs to position n in the other. An item with text "12.5 mA" and value "12.5" yields
        // the text; with an empty text it yields "12.5".
        std::vector<std::string> ids, values;
        for (xmlNode* i : Elements(Body(m_doc), "Item")) {
            ids.push_back(AttrOr(i, "itemId"));
            const std::string text = AttrOr(i, "text");
            values.push_back(text.empty() ? AttrOr(i, "value") : text);
        }
        HRESULT hr = PutStrings(itemSelList, ids);
        // The values are handed out after the ids have succeeded, and the result is that of the
        // last step attempted.
        if (SUCCEEDED(hr))
            hr = PutStrings(itemValList, values);
        return hr;
    }
    STDMETHODIMP RemoveTemplateNode() override { return S_OK; }

    Document m_doc{kDtmItemList, nullptr};
};

}  // namespace

HRESULT NewDtmInformation(SettingsPtr s, IXMLDtmInformation** out)
{
    // The function passed last fills in the starting content once the object exists. The factories
    // without one leave the document with its bare content element.
    return CreateDocument<CXMLDtmInformation>(std::move(s), out, [](CXMLDtmInformation& d) { d.Init(); });
}
HRESULT NewDtmParameter(SettingsPtr s, IXMLDtmParameter** out) { return CreateDocument<CXMLDtmParameter>(std::move(s), out); }
HRESULT NewDtmFunctions(SettingsPtr s, IXMLDtmFunctions** out) { return CreateDocument<CXMLDtmFunctions>(std::move(s), out); }
HRESULT NewDtmFunctionCall(SettingsPtr s, IXMLDtmFunctionCall** out)
{
    return CreateDocument<CXMLDtmFunctionCall>(std::move(s), out);
}
HRESULT NewFDTOperationPhase(SettingsPtr s, IXMLFDTOperationPhase** out)
{
    return CreateDocument<CXMLFDTOperationPhase>(std::move(s), out);
}
HRESULT NewDtmInit(SettingsPtr s, IXMLDtmInit** out) { return CreateDocument<CXMLDtmInit>(std::move(s), out); }
HRESULT NewBtmInit(SettingsPtr s, IXMLBtmInit** out) { return CreateDocument<CXMLBtmInit>(std::move(s), out); }
HRESULT NewFDTUserInformation(SettingsPtr s, IXMLFDTUserInformation** out)
{
    return CreateDocument<CXMLFDTUserInformation>(std::move(s), out);
}
HRESULT NewUserMessage(SettingsPtr s, IXMLUserMessage** out) { return CreateDocument<CXMLUserMessage>(std::move(s), out); }
HRESULT NewDtmPONavigation(SettingsPtr s, IXMLDtmPONavigation** out)
{
    return CreateDocument<CXMLDtmPONavigation>(std::move(s), out);
}
HRESULT NewDtmTopology(SettingsPtr s, BusCategory bc, IXMLDtmTopology** out)
{
    // Refused before an object exists, so there is no document to hold an error text and the
    // caller gets the bare code. The check is needed here because Init has no way to report a bad
    // category.
    if (!ValidBus(bc))
        return E_INVALIDARG;
    return CreateDocument<CXMLDtmTopology>(std::move(s), out, [bc](CXMLDtmTopology& d) { d.Init(bc); });
}
HRESULT NewDtmProtocols(SettingsPtr s, IXMLDtmProtocols** out) { return CreateDocument<CXMLDtmProtocols>(std::move(s), out); }
HRESULT NewDtmAuditTrail(SettingsPtr s, IXMLDtmAuditTrail** out) { return CreateDocument<CXMLDtmAuditTrail>(std::move(s), out); }
HRESULT NewDtmDeviceStatus(SettingsPtr s, IXMLDtmDeviceStatus** out)
{
    // Init gives the new document the status fdtStatusOk, so it is complete even if the caller
    // reports nothing.
    return CreateDocument<CXMLDtmDeviceStatus>(std::move(s), out, [](CXMLDtmDeviceStatus& d) { d.Init(); });
}
HRESULT NewDtmOnlineCompare(SettingsPtr s, IXMLDtmOnlineCompare** out)
{
    return CreateDocument<CXMLDtmOnlineCompare>(std::move(s), out, [](CXMLDtmOnlineCompare& d) { d.Init(); });
}
HRESULT NewDtmDocumentation(SettingsPtr s, IXMLDtmDocumentation** out)
{
    return CreateDocument<CXMLDtmDocumentation>(std::move(s), out);
}
HRESULT NewHartChannelParameter(SettingsPtr s, IXMLFDTHartChannelParameter** out)
{
    using T = CXMLChannelParameterT<IXMLFDTHartChannelParameter>;
    // The protocol text and the length name are the two things that differ between the
    // channel-parameter factories, and they have to fit together. Both are literals, as Init keeps
    // the pointer to the second.
    return CreateDocument<T>(std::move(s), out, [](T& d) { d.Init("HART", "byteLength"); });
}
HRESULT NewOrvcomChannelParameter(SettingsPtr s, IXMLFDTOrvcomChannelParameter** out)
{
    using T = CXMLChannelParameterT<IXMLFDTOrvcomChannelParameter>;
    return CreateDocument<T>(std::move(s), out, [](T& d) { d.Init("OrvCOM", "byteLength"); });
}
HRESULT NewFFChannelParameter(SettingsPtr s, IXMLFDTFFChannelParameter** out)
{
    using T = CXMLChannelParameterT<IXMLFDTFFChannelParameter>;
    return CreateDocument<T>(std::move(s), out, [](T& d) { d.Init("FFH1", "number"); });
}
HRESULT NewPBDPV1ChannelParameter(SettingsPtr s, IXMLFDTPBDPV1ChannelParameter** out)
{
    using T = CXMLPBDPV1ChannelParameter;
    // Uses the derived class, since the plain template has no SetPBDP. Init is inherited from the
    // template and called in the same way.
    return CreateDocument<T>(std::move(s), out, [](T& d) { d.Init("PBDPV1", "number"); });
}
HRESULT NewDtmItemInfoList(SettingsPtr s, IXMLDtmItemInfoList** out)
{
    return CreateDocument<CXMLDtmItemInfoList>(std::move(s), out);
}
HRESULT NewDtmItemSelection(SettingsPtr s, IXMLDtmItemSelection** out)
{
    return CreateDocument<CXMLDtmItemSelection>(std::move(s), out);
}
HRESULT NewDtmItemList(SettingsPtr s, IXMLDtmItemList** out) { return CreateDocument<CXMLDtmItemList>(std::move(s), out); }

}  // namespace OrvFDT::xml

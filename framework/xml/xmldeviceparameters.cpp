// The device-description document (IXMLDeviceParameters) with its parameters (IXMLDevParam),
// commands (IXMLDevCmd) and command layouts (IXMLDevCmd2Param). It reads the product's device
// description files (DeviceParameters in the device-description namespace); each parameter and
// command object holds a copy of its element, so it outlives the document.
#include "framework/xml/xmldocuments.h"

#include <cstdlib>

namespace OrvFDT::xml {

namespace {

// An element copied into a tree of its own.
class ElementCopy {
public:
    // Copies the element with its whole subtree, so the source document may be freed or reloaded
    // afterwards. The element must not lie inside this object's current tree: the reset below
    // frees that tree before the copy is made.
    void Take(xmlNode* element)
    {
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
        // The 1 asks for a recursive copy. A command needs this, because its ReadParams and
        // WriteParams children are read from the copy long after Take has returned.
        xmlDocSetRootElement(m_doc.get(), xmlDocCopyNode(element, m_doc.get(), 1));
    }
    // The node belongs to m_doc, so the pointer is good only until the next Take or the end of
    // this object. Before the first Take it is null.
    xmlNode* e() const { return xmlDocGetRootElement(m_doc.get()); }

    // A missing attribute gives the fallback with S_OK, so a caller cannot tell it from an
    // attribute that holds the same text. The caller owns the new BSTR; unlike Put, this does not
    // free what *out held before.
    HRESULT Text(const char* name, BSTR* out, std::string_view fallback = {}) const
    {
        if (!out)
            return E_POINTER;
        *out = Bstr(AttrOr(e(), name, fallback));
        return S_OK;
    }
    // The 32-bit bounds given to AttrInt keep the cast from truncating. An attribute that is
    // missing, not an integer or out of range gives the fallback: with the default, "3000000000"
    // reads as 0 and the call still succeeds.
    HRESULT Long(const char* name, LONG* out, LONG fallback = 0) const
    {
        if (!out)
            return E_POINTER;
        *out = static_cast<LONG>(AttrInt(e(), name, INT32_MIN, INT32_MAX).value_or(fallback));
        return S_OK;
    }
    // The fallback covers both a missing attribute and a text that is not a truth value. The
    // getters pass true only where silence in the description means yes, as for waitreply.
    HRESULT Flag(const char* name, VARIANT_BOOL* out, bool fallback = false) const
    {
        if (!out)
            return E_POINTER;
        *out = Vb(AttrBool(e(), name).value_or(fallback));
        return S_OK;
    }

private:
    DocPtr m_doc;
};

// A number of the description: an integer (decimal or 0x) as VT_I4, else a decimal as VT_R8.
HRESULT NumberVariant(const std::optional<std::string>& text, VARIANT* out)
{
    if (!out)
        return E_POINTER;
    // VariantInit only marks the variant empty and releases nothing, so the caller must not pass
    // one that still owns a value. It also gives Put below a valid variant to free.
    VariantInit(out);
    // A missing attribute stays VT_EMPTY with S_OK, which keeps "no limit given" apart from a
    // limit of 0.
    if (!text)
        return S_OK;
    // Integers outside the 32-bit range are not refused but go on to the floating-point branch:
    // "100" becomes VT_I4 100, while "3000000000" becomes VT_R8 3000000000.0.
    if (auto n = ParseInteger(*text); n && *n >= INT32_MIN && *n <= INT32_MAX) {
        PutInt(out, static_cast<LONG>(*n));
        return S_OK;
    }
    char* end = nullptr;
    const double d = std::strtod(text->c_str(), &end);
    // The whole text must have been consumed: "1.5" becomes VT_R8 1.5, but "1.5 mA" stops at the
    // blank and is handed out as text. The test for an empty text is needed because strtod then
    // leaves end on the terminator, which would otherwise pass as the number 0.
    if (end && *end == '\0' && !text->empty()) {
        out->vt = VT_R8;
        out->dblVal = d;
    } else {
        Put(out, *text);
    }
    return S_OK;
}

// One Param entry of a command's ReadParams or WriteParams list. LayoutCollection creates it empty
// and fills m_element before handing it out.
class CXMLDevCmd2Param : public CComObjectRootEx<CComSingleThreadModel>, public CXMLDual<IXMLDevCmd2Param> {
public:
    BEGIN_COM_MAP(CXMLDevCmd2Param)
    COM_INTERFACE_ENTRY(IXMLDevCmd2Param)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP get_name(BSTR* name) override { return m_element.Text("name", name); }
    STDMETHODIMP get_position(LONG* position) override { return m_element.Long("position", position); }

    // Public because CreateInstance takes no constructor arguments, so the creator has to fill the
    // copy afterwards.
    ElementCopy m_element;
};

// Each getter reads its attribute from the copied element on every call; nothing is cached. Unless
// a getter names another default, an absent attribute reads as "", 0 or false with S_OK.
class CXMLDevParam : public CComObjectRootEx<CComSingleThreadModel>, public CXMLDual<IXMLDevParam> {
public:
    BEGIN_COM_MAP(CXMLDevParam)
    COM_INTERFACE_ENTRY(IXMLDevParam)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP get_name(BSTR* name) override { return E().Text("name", name); }
    STDMETHODIMP get_storage(BSTR* storage) override { return E().Text("storage", storage); }
    STDMETHODIMP get_descriptionId(LONG* res) override { return E().Long("descriptionId", res); }
    STDMETHODIMP get_revision(LONG* rev) override { return E().Long("revision", rev); }
    STDMETHODIMP get_hht(LONG* hht) override { return E().Long("hht", hht); }
    STDMETHODIMP get_pc20rdorder(LONG* order) override { return E().Long("pc20rdorder", order); }
    STDMETHODIMP get_pc20wrorder(LONG* order) override { return E().Long("pc20wrorder", order); }
    STDMETHODIMP get_docuorder(LONG* order) override { return E().Long("docuorder", order); }
    STDMETHODIMP get_tokenizeid(LONG* id) override { return E().Long("tokenizeid", id); }
    STDMETHODIMP get_updatecycle(LONG* cycle) override { return E().Long("updatecycle", cycle); }
    STDMETHODIMP get_ischannel(VARIANT_BOOL* ischan) override { return E().Flag("ischannel", ischan); }
    STDMETHODIMP get_isexportedvariable(VARIANT_BOOL* isvar) override { return E().Flag("isexportedvariable", isvar); }
    // The limits are variants because a description may give an integer, a decimal or no limit at
    // all; see NumberVariant for the type that results.
    STDMETHODIMP get_upperLimit(VARIANT* upper) override { return NumberVariant(Attr(E().e(), "upperLimit"), upper); }
    STDMETHODIMP get_lowerLimit(VARIANT* lower) override { return NumberVariant(Attr(E().e(), "lowerLimit"), lower); }
    STDMETHODIMP get_unit(BSTR* unit) override { return E().Text("unit", unit); }
    STDMETHODIMP get_isworking(VARIANT_BOOL* isw) override { return E().Flag("isworking", isw); }
    // The default as its value kind says: number, index (VT_I4), string, date (VT_DATE), bytes.
    STDMETHODIMP get_defaultvalue(VARIANT* defvalue) override
    {
        if (!defvalue)
            return E_POINTER;
        // From here on each early return leaves a valid variant: VT_EMPTY when there is no default
        // or when building the byte array fails.
        VariantInit(defvalue);
        auto text = Attr(E().e(), "defaultvalue");
        if (!text)
            return S_OK;
        // Without a valuekind the default is treated as a string, so "12" is then handed out as
        // text and not as a number.
        const std::string kind = AttrOr(E().e(), "valuekind", "string");
        if (kind == "number" || kind == "index")
            return NumberVariant(text, defvalue);
        if (kind == "date") {
            // A text that does not parse as a date is not an error: control falls through to the
            // end and the raw text is returned. The bytes branch does the same.
            if (auto d = ParseDateTime(*text)) {
                defvalue->vt = VT_DATE;
                defvalue->date = *d;
                return S_OK;
            }
        }
        if (kind == "bytes") {
            if (auto bytes = ParseHexBytes(*text)) {
                // Must start as null, since PutBytes destroys whatever array the pointer already
                // holds.
                SAFEARRAY* a = nullptr;
                HRESULT hr = PutBytes(&a, *bytes);
                if (FAILED(hr))
                    return hr;
                // The type is set only once the array exists, and ownership passes to the variant,
                // so the caller's VariantClear frees it. For example, "0A 1B" arrives as an array
                // of the two bytes 0x0A and 0x1B.
                defvalue->vt = VT_ARRAY | VT_UI1;
                defvalue->parray = a;
                return S_OK;
            }
        }
        // Reached for strings, for unknown kinds and for dates or bytes that could not be parsed.
        Put(defvalue, *text);
        return S_OK;
    }
    STDMETHODIMP get_isaudittrail(VARIANT_BOOL* isit) override { return E().Flag("isaudittrail", isit); }
    STDMETHODIMP get_isonlinediagnosis(VARIANT_BOOL* isit) override { return E().Flag("isonlinediagnosis", isit); }
    STDMETHODIMP get_istrend(VARIANT_BOOL* istrend) override { return E().Flag("istrend", istrend); }
    STDMETHODIMP get_editgroup(BSTR* editgroup) override { return E().Text("editgroup", editgroup); }
    STDMETHODIMP get_description(BSTR* description) override { return E().Text("description", description); }
    STDMETHODIMP get_devicestorage(BSTR* storage) override
    {
        // Falls back to the general storage attribute when devicestorage is missing. The temporary
        // string behind the fallback view lives until the full expression ends, so it is still
        // valid while Text copies it.
        return E().Text("devicestorage", storage, AttrOr(E().e(), "storage"));
    }
    STDMETHODIMP get_isspecialparam(VARIANT_BOOL* isspecial) override { return E().Flag("isspecialparam", isspecial); }
    STDMETHODIMP get_parammeaning(DevParamMeaning* meaning) override
    {
        if (!meaning)
            return E_POINTER;
        // The attribute holds the enumerator's name. A missing or unlisted name reads as
        // paramStandard, so a new meaning must be added here or it will silently look like an
        // ordinary parameter.
        static const EnumName names[] = {
            {paramStandard, "paramStandard"},       {paramFWRevision, "paramFWRevision"},
            {paramDevTyp, "paramDevTyp"},           {paramDevSubtyp, "paramDevSubtyp"},
            {paramManufacturer, "paramManufacturer"}, {paramDevStatus, "paramDevStatus"},
            {paramDevProcessVar, "paramDevProcessVar"}, {paramFFDeviceTyp, "paramFFDeviceTyp"},
            {paramDeviceRevision, "paramDeviceRevision"}, {paramDDRevision, "paramDDRevision"},
            {paramPBDeviceTyp, "paramPBDeviceTyp"},
        };
        *meaning = static_cast<DevParamMeaning>(AttrEnum(E().e(), "parammeaning", names).value_or(paramStandard));
        return S_OK;
    }
    STDMETHODIMP get_minparam(BSTR* result) override { return E().Text("minparam", result); }
    STDMETHODIMP get_maxparam(BSTR* result) override { return E().Text("maxparam", result); }
    STDMETHODIMP get_unitparam(BSTR* result) override { return E().Text("unitparam", result); }
    STDMETHODIMP get_highhighalarmparam(BSTR* result) override { return E().Text("highhighalarmparam", result); }
    STDMETHODIMP get_highalarmparam(BSTR* result) override { return E().Text("highalarmparam", result); }
    STDMETHODIMP get_lowalarmparam(BSTR* result) override { return E().Text("lowalarmparam", result); }
    STDMETHODIMP get_lowlowalarmparam(BSTR* result) override { return E().Text("lowlowalarmparam", result); }
    // Defaults to true, unlike the other flags; CmdInfo uses the same default for commands.
    STDMETHODIMP get_waitreply(VARIANT_BOOL* waitreply) override { return E().Flag("waitreply", waitreply, true); }
    STDMETHODIMP get_enumvalues(BSTR* enumvalues) override { return E().Text("enum", enumvalues); }
    STDMETHODIMP get_label(BSTR* label) override { return E().Text("label", label); }
    STDMETHODIMP get_maxLength(LONG* maxLength) override { return E().Long("maxLength", maxLength); }

    const ElementCopy& E() const { return m_element; }
    ElementCopy m_element;
};

// Builds a new collection on each call, with one object per Param child in document order. The
// layout is what FirstElement found, so it can be null for a command without that list.
HRESULT LayoutCollection(xmlNode* layout, _Collection** out)
{
    CXMLCollection* c = nullptr;
    HRESULT hr = CXMLCollection::Create(out, &c);
    if (FAILED(hr))
        return hr;
    for (xmlNode* p : Elements(layout, "Param")) {
        CComObject<CXMLDevCmd2Param>* param = nullptr;
        hr = CComObject<CXMLDevCmd2Param>::CreateInstance(&param);
        if (FAILED(hr))
            return hr;
        param->m_element.Take(p);
        // CreateInstance hands back an object with a reference count of zero, and the variant
        // takes the first reference. It drops it at the end of each pass, so the object lives on
        // through the reference the collection holds.
        CComVariant item(static_cast<IDispatch*>(param));
        // Appended without a key, unlike parameters and commands, which are also filed under their
        // names.
        c->Append(item);
    }
    return S_OK;
}

// Used by GetIndexGroup to match names. Its numeric path takes AddrAssignment to TrendObject as
// the bounds, so an enumerator beyond these needs a change there as well as an entry here.
const EnumName kIndexGroupNames[] = {
    {AddrAssignment, "AddrAssignment"}, {SmAgent, "SmAgent"},         {SyncSched, "SyncSched"},
    {VfdList, "VfdList"},               {FbSched, "FbSched"},         {StackMgmt, "StackMgmt"},
    {VCRList, "VCRList"},               {DlmeBasic, "DlmeBasic"},     {DlmeLinkMaster, "DlmeLinkMaster"},
    {DlmeBridge, "DlmeBridge"},         {LinkScheduler, "LinkScheduler"}, {PlmeBasic, "PlmeBasic"},
    {BlockParam, "BlockParam"},         {BlockView, "BlockView"},     {RBView4, "RBView4"},
    {LinkObject, "LinkObject"},         {AlertObject, "AlertObject"}, {TrendObject, "TrendObject"},
};

// Offers no IDispatch, only its custom interface, which is why DevCmds wraps it as IUnknown while
// the parameters travel as IDispatch.
class CXMLDevCmd : public CComObjectRootEx<CComSingleThreadModel>, public IXMLDevCmd {
public:
    BEGIN_COM_MAP(CXMLDevCmd)
    COM_INTERFACE_ENTRY(IXMLDevCmd)
    END_COM_MAP()

    STDMETHODIMP get_name(BSTR* name) override { return m_element.Text("name", name); }
    STDMETHODIMP CmdInfo(DevCmdInfo* info) override
    {
        if (!info)
            return E_POINTER;
        // The results are ignored on purpose: Long and Flag fail only for a null target, and the
        // addresses of the structure's members are never null. Missing attributes leave their
        // defaults in the structure.
        m_element.Long("jflag", &info->jflag);
        m_element.Long("cflag", &info->cflag);
        m_element.Long("revision", &info->revision);
        m_element.Long("reqlength", &info->reqlength);
        m_element.Long("replylength", &info->replylength);
        m_element.Long("cmdgroup", &info->cmdgroup);
        m_element.Long("rwdelaytime", &info->rwdelaytime);
        m_element.Long("cmddelaytime", &info->cmddelaytime);
        m_element.Flag("issecure", &info->issecure);
        m_element.Flag("isgencommand", &info->isgencommand);
        m_element.Flag("checknotinuse", &info->checknotinuse);
        m_element.Flag("waitreply", &info->waitreply, true);
        return S_OK;
    }
    // Any integer attribute of the command by name (number, index, the lengths...).
    STDMETHODIMP CmdAttribute(BSTR nm, LONG* value, VARIANT_BOOL* found) override
    {
        if (!value || !found)
            return E_POINTER;
        // An attribute that exists but is not an integer, or does not fit 32 bits, is reported as
        // not found, just like a missing one.
        auto v = AttrInt(m_element.e(), Utf8(nm).c_str(), INT32_MIN, INT32_MAX);
        *found = Vb(v.has_value());
        // *value is left untouched when nothing was found, so callers must look at *found, not at
        // the HRESULT, which is S_OK either way.
        if (v)
            *value = static_cast<LONG>(*v);
        return S_OK;
    }
    STDMETHODIMP ReadParams(_Collection** param) override
    {
        return LayoutCollection(FirstElement(m_element.e(), "ReadParams"), param);
    }
    STDMETHODIMP WriteParams(_Collection** param) override
    {
        return LayoutCollection(FirstElement(m_element.e(), "WriteParams"), param);
    }
    // A device command is one transaction on the bus.
    STDMETHODIMP GetCmd(CommunicationContent* Content) override
    {
        if (!Content)
            return E_POINTER;
        *Content = DataExchangeRequest;
        return S_OK;
    }
    // The command's index group when the description names one (fieldbus objects); S_FALSE with
    // AddrAssignment (0) for commands without.
    STDMETHODIMP GetIndexGroup(IndexGroup* group) override
    {
        if (!group)
            return E_POINTER;
        // The name is tried first, then a number within the enumeration's range. An attribute "0"
        // gives AddrAssignment with S_OK, whereas a missing or unreadable one gives the same value
        // with S_FALSE; only the HRESULT tells them apart.
        auto v = AttrEnum(m_element.e(), "indexgroup", kIndexGroupNames);
        if (!v) {
            if (auto n = AttrInt(m_element.e(), "indexgroup", AddrAssignment, TrendObject))
                v = static_cast<LONG>(*n);
        }
        *group = static_cast<IndexGroup>(v.value_or(AddrAssignment));
        return v ? S_OK : S_FALSE;
    }

    ElementCopy m_element;
};

// The loaded description is kept in m_doc, and DevParams and DevCmds build new collections from it
// on each call. Their items are copies, so a later load changes neither the collections nor the
// objects already handed out.
class CXMLDeviceParameters : public CComObjectRootEx<CComSingleThreadModel>,
                             public CXMLDual<IXMLDeviceParameters>,
                             public CXMLInfoPart<CXMLDeviceParameters> {
public:
    ORV_XML_DUAL_MAP(CXMLDeviceParameters, IXMLDeviceParameters)

    STDMETHODIMP get_BusCategory(BusCategory* bc) override
    {
        if (!bc)
            return E_POINTER;
        xmlNode* root = m_doc.doc() ? xmlDocGetRootElement(m_doc.doc()) : nullptr;
        // The attribute is read as a number, not as a category name. A missing or out-of-range
        // value gives bcUnknown with S_OK; E_FAIL is kept for the case that no document is loaded.
        auto v = AttrInt(root, "busCategory", bcUnknown, bcBeamlink2);
        *bc = static_cast<BusCategory>(v.value_or(bcUnknown));
        return root ? S_OK : m_doc.Fail(E_FAIL, "no device description is loaded");
    }
    STDMETHODIMP DevParams(_Collection** records) override
    {
        if (!records)
            return E_POINTER;
        *records = nullptr;
        xmlNode* root = Root();
        if (!root)
            return m_doc.Fail(E_FAIL, "no device description is loaded");
        CXMLCollection* c = nullptr;
        HRESULT hr = CXMLCollection::Create(records, &c);
        if (FAILED(hr))
            return hr;
        // Only Parameter elements inside the first Parameters child of the root are taken, in
        // document order.
        for (xmlNode* p : Elements(FirstElement(root, "Parameters"), "Parameter")) {
            CComObject<CXMLDevParam>* param = nullptr;
            hr = CComObject<CXMLDevParam>::CreateInstance(&param);
            if (FAILED(hr))
                return hr;
            // The copy is made before the object goes into the collection, so no getter can be
            // called on an empty element.
            param->m_element.Take(p);
            CComVariant item(static_cast<IDispatch*>(param));
            // The name serves as the item's key; a parameter without a name attribute is appended
            // with an empty one.
            c->Append(item, AttrOr(p, "name"));
        }
        return S_OK;
    }
    STDMETHODIMP DevCmds(_Collection** cmds) override
    {
        if (!cmds)
            return E_POINTER;
        *cmds = nullptr;
        xmlNode* root = Root();
        if (!root)
            return m_doc.Fail(E_FAIL, "no device description is loaded");
        CXMLCollection* c = nullptr;
        HRESULT hr = CXMLCollection::Create(cmds, &c);
        if (FAILED(hr))
            return hr;
        for (xmlNode* e : Elements(FirstElement(root, "Commands"), "Command")) {
            CComObject<CXMLDevCmd>* cmd = nullptr;
            hr = CComObject<CXMLDevCmd>::CreateInstance(&cmd);
            if (FAILED(hr))
                return hr;
            cmd->m_element.Take(e);
            // The cast selects the IUnknown form of CComVariant (VT_UNKNOWN), since the command
            // class has no IDispatch. Callers must query the item for IXMLDevCmd.
            CComVariant item(static_cast<IUnknown*>(cmd));
            c->Append(item, AttrOr(e, "name"));
        }
        return S_OK;
    }

    Document m_doc{kDeviceParameters, nullptr};

private:
    // Looked up anew for each call, because loading or clearing replaces the whole tree and would
    // leave a stored root pointer dangling.
    xmlNode* Root() { return m_doc.doc() ? xmlDocGetRootElement(m_doc.doc()) : nullptr; }
};

}  // namespace

// The class sits in the unnamed namespace, so code outside can create the document only through
// this function and sees just the interface.
HRESULT NewDeviceParameters(SettingsPtr s, IXMLDeviceParameters** out)
{
    return CreateDocument<CXMLDeviceParameters>(std::move(s), out);
}

}  // namespace OrvFDT::xml

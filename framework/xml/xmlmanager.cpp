/*
 * Makes the XML documents of the framework and loads them from files behind one COM object. Its
 * state is a shared settings object and the text of the last refusal. The factory calls pass the
 * settings to the code that builds the document; communication documents first have their content
 * value checked. A file is read within the byte limit and then goes either straight into a
 * document of this framework or, as text, through LoadXML of a foreign one. The free functions at
 * the end accept plain COM pointers and find the object behind them by QueryInterface.
 * CreateXMLManager must fill the settings before other calls are made.
 */
#include "framework/xml/xmlmanager.h"

#include <cstdlib>
#include <filesystem>

#include "framework/xml/xmlcommunication.h"
#include "framework/xml/xmldocuments.h"
#include "platform/win32/fileio.h"

namespace OrvFDT {

namespace xml {
namespace {

// Answered by the manager, so that the helpers below reach its settings and last refusal.
inline constexpr IID IID_IOrvXMLManager = {0x9b77b5af, 0x5593, 0x4828, {0x87, 0x9d, 0xa2, 0x26, 0x5d, 0xa9, 0x6f, 0xbc}};
// The methods return C++ references into the manager, so a caller must hold a reference on it
// while using the result and copy whatever it wants to keep.
struct IOrvXMLManager : public IUnknown {
    virtual const std::string& LastError() const = 0;
    virtual const Settings& CurrentSettings() const = 0;
};

}  // namespace
}  // namespace xml
}  // namespace OrvFDT

ORV_UUIDOF(OrvFDT::xml::IOrvXMLManager, OrvFDT::xml::IID_IOrvXMLManager);

namespace OrvFDT {

bool DefaultValidateOutput()
{
    // Only the first character of the variable is looked at. An empty value counts like an unset
    // one and leaves the choice to the build type.
    if (const char* env = std::getenv("ORVFDT_XML_VALIDATE"); env && *env)
        return env[0] == '1';
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

namespace xml {
namespace {

// Both ends are included. A COM caller can pass any integer as the enumeration, so the range is
// tested here. A content value added outside these two ends is refused until the bounds are moved.
bool ValidContent(CommunicationContent c) { return c >= ConnectRequest && c <= WriteResponse; }

// References are counted without interlocking (CComSingleThreadModel), so one manager must not be
// shared between threads. The members are public because CreateXMLManager sets the settings from
// outside.
class CXMLManager : public CComObjectRootEx<CComSingleThreadModel>, public IXMLManager, public IOrvXMLManager {
public:
    BEGIN_COM_MAP(CXMLManager)
    COM_INTERFACE_ENTRY(IXMLManager)
    COM_INTERFACE_ENTRY(IOrvXMLManager)
    END_COM_MAP()

    std::shared_ptr<Settings> m_settings;
    // Fail writes this text and a successful file load clears it. Creating a document leaves it
    // alone unless the content value is refused, so it can describe an earlier call.
    std::string m_error;
    // Holds a reference on the object passed to Config until the next Config call or the end of
    // the manager.
    CComPtr<IUnknown> m_callback;

    const std::string& LastError() const override { return m_error; }
    // Dereferences without a test, which relies on CreateXMLManager having set the pointer.
    const Settings& CurrentSettings() const override { return *m_settings; }

    // Returns the code it is given, so a refusal can be recorded and returned in one statement.
    // The code may also be S_OK, as in LoadFromXMLFile, where the result flag carries the refusal.
    HRESULT Fail(HRESULT hr, std::string text)
    {
        m_error = std::move(text);
        return hr;
    }

    // A communication document of the content named, set up by 'init'.
    template <class T, class I, class Init>
    HRESULT NewCommunication(CommunicationContent content, I** xmldoc, Init init)
    {
        // The check comes before the document is made, so 'init' does not see a value outside the
        // range.
        if (!ValidContent(content))
            return Fail(E_INVALIDARG, "no communication content " + std::to_string(content));
        return CreateDocument<T>(m_settings, xmldoc, init);
    }

    // A communication document that only records its content.
    template <class T, class I>
    HRESULT NewCommunication(CommunicationContent content, I** xmldoc)
    {
        return NewCommunication<T>(content, xmldoc, [=](T& d) { d.m_content = content; });
    }

    STDMETHODIMP Init(BSTR vendor, BSTR manufacturer, VARIANT_BOOL* result) override
    {
        if (!result)
            return E_POINTER;
        // Changes the settings object in place instead of replacing it, so whoever shares the
        // pointer sees the new names too.
        m_settings->vendor = Utf8(vendor);
        m_settings->manufacturer = Utf8(manufacturer);
        *result = VARIANT_TRUE;
        return S_OK;
    }

    // The frame's schema path is taken only when it holds this framework's schemas; the frame's
    // own schema files describe other documents.
    STDMETHODIMP Config(BSTR systemtag, IUnknown* callback, BSTR schemaPath) override
    {
        m_settings->systemTag = Utf8(systemtag);
        m_callback = callback;
        const std::string folder = orvplat::MapPath(Utf8(schemaPath));
        std::error_code ec;
        // The file fdt-types.xsd serves as the marker: for the folder /opt/s the test is whether
        // /opt/s/fdt-types.xsd is a regular file. If not, the schemas set before stay in use and
        // the call still answers S_OK. The error_code form keeps a bad path from throwing.
        if (!folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / "fdt-types.xsd", ec))
            m_settings->schemas = SchemasOf(folder);
        return S_OK;
    }

    // Reads a file within the size limit.
    HRESULT ReadText(BSTR filename, std::string& path, std::string& text)
    {
        path = orvplat::MapPath(Utf8(filename));
        if (path.empty())
            return Fail(E_INVALIDARG, "no file name");
        std::error_code ec;
        // If the size cannot be had, for example because the file is missing, ec is set, the limit
        // test is skipped and ReadFile below supplies the reason.
        const auto size = std::filesystem::file_size(path, ec);
        // A file of exactly the limit passes: with 16777216 bytes allowed, 16777217 is the first
        // size refused. Testing before reading lets the message name both numbers.
        if (!ec && size > m_settings->limits.maxBytes)
            return Fail(XML_E_TOOLARGE, path + ": the file has " + std::to_string(size) +
                                            " bytes, more than the limit of " +
                                            std::to_string(m_settings->limits.maxBytes));
        std::string why;
        // The size taken above may be unknown or out of date by now, so the limit is handed to
        // ReadFile as well.
        if (!orvplat::ReadFile(path, text, &why, m_settings->limits.maxBytes))
            return Fail(XML_E_FILE, path + ": the file cannot be read (" + why + ")");
        return S_OK;
    }

    // On success *result is true and the last refusal is cleared. A null argument answers
    // E_POINTER without touching the recorded text.
    STDMETHODIMP LoadFromXMLFile(BSTR filename, IXMLInfo* to, VARIANT_BOOL* result) override
    {
        if (!to || !result)
            return E_POINTER;
        *result = VARIANT_FALSE;
        std::string path, text;
        HRESULT hr = ReadText(filename, path, text);
        // Looked up before the read result is tested, so that a read failure can be recorded on
        // the document as well as on the manager. Null means a foreign IXMLInfo.
        Document* core = CoreOf(to);
        if (FAILED(hr)) {
            if (core)
                core->SetError(m_error);
            return hr;
        }
        if (core) {
            // Some kinds of document name a schema relative to the file itself. For
            // /data/a/dev.xml and a fileSchema of ../s.xsd the path becomes /data/s.xsd;
            // lexically_normal folds the dots without touching the disk. This is done before Load
            // takes in the text.
            if (core->kind().fileSchema)
                core->SetSchemaPath(
                    (std::filesystem::path(path).parent_path() / core->kind().fileSchema).lexically_normal().string());
            // The text is raw bytes from the file, not a converted BSTR, hence Encoding::declared.
            Status s = core->Load(text, Encoding::declared);
            if (!s.ok()) {
                // The path is put in front on the document first and the result is then copied to
                // the manager, so both report the same text.
                core->SetError(path + ": " + core->Error());
                return Fail(s.hr, core->Error());
            }
            m_error.clear();
            *result = VARIANT_TRUE;
            return S_OK;
        }
        Status parsed;
        // A foreign document takes only a BSTR, so the bytes are parsed here under the manager's
        // limits and turned into text for its LoadXML.
        DocPtr doc = Parse(text, m_settings->limits, parsed, Encoding::declared);
        if (!doc)
            return Fail(parsed.hr, path + ": " + parsed.text);
        BSTR b = Bstr(Utf8Text(doc.get(), text));
        hr = to->LoadXML(b, result);
        SysFreeString(b);
        // A foreign document may refuse with a success code and a false flag. The call then
        // returns S_OK with the reason recorded, so callers must look at *result as well as the
        // HRESULT.
        if (FAILED(hr) || *result == VARIANT_FALSE)
            return Fail(FAILED(hr) ? hr : S_OK, path + ": the document refused the file");
        m_error.clear();
        return hr;
    }

    // Gives back the text of a file without filling a document. The text must pass Parse first,
    // and *xmldoc stays null on failure.
    STDMETHODIMP LoadXMLFile(BSTR filename, BSTR* xmldoc) override
    {
        if (!xmldoc)
            return E_POINTER;
        *xmldoc = nullptr;
        std::string path, text;
        HRESULT hr = ReadText(filename, path, text);
        if (FAILED(hr))
            return hr;
        Status s;
        DocPtr doc = Parse(text, m_settings->limits, s, Encoding::declared);
        if (!doc)
            return Fail(s.hr, path + ": " + s.text);
        m_error.clear();
        *xmldoc = Bstr(Utf8Text(doc.get(), text));
        return S_OK;
    }

    // The plain factory calls from here on pass the settings along and return the HRESULT
    // unchanged; they do not write m_error.
    STDMETHODIMP newXMLDtmInformation(IXMLDtmInformation** xmldoc) override { return NewDtmInformation(m_settings, xmldoc); }
    STDMETHODIMP newXMLDtmParameter(IXMLDtmParameter** xmldoc) override { return NewDtmParameter(m_settings, xmldoc); }
    STDMETHODIMP newXMLDeviceParameters(IXMLDeviceParameters** xmldoc) override
    {
        return NewDeviceParameters(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmFunctions(IXMLDtmFunctions** xmldoc) override { return NewDtmFunctions(m_settings, xmldoc); }
    STDMETHODIMP newXMLHartCommunication(CommunicationContent Content, IXMLHartCommunication** xmldoc) override
    {
        // Copied to a local because the lambda captures by value. The bus is thus the one set when
        // the document is made.
        const BusCategory bus = m_settings->hartBus;
        return NewCommunication<CXMLHartCommunication>(Content, xmldoc,
                                                       [=](CXMLHartCommunication& d) { d.Init(bus, Content); });
    }
    STDMETHODIMP newXMLDtmFunctionCall(IXMLDtmFunctionCall** xmldoc) override
    {
        return NewDtmFunctionCall(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmInit(IXMLDtmInit** xmldoc) override { return NewDtmInit(m_settings, xmldoc); }
    STDMETHODIMP newXMLDtmPONavigation(IXMLDtmPONavigation** xmldoc) override
    {
        return NewDtmPONavigation(m_settings, xmldoc);
    }
    // The bus comes from the caller here, not from the hartBus setting.
    STDMETHODIMP newXMLDtmTopology(BusCategory bc, IXMLDtmTopology** xmldoc) override
    {
        return NewDtmTopology(m_settings, bc, xmldoc);
    }
    STDMETHODIMP newXMLDtmProtocols(IXMLDtmProtocols** xmldoc) override { return NewDtmProtocols(m_settings, xmldoc); }
    STDMETHODIMP newXMLDtmAuditTrail(IXMLDtmAuditTrail** xmldoc) override { return NewDtmAuditTrail(m_settings, xmldoc); }
    STDMETHODIMP newXMLDtmDeviceStatus(IXMLDtmDeviceStatus** xmldoc) override
    {
        return NewDtmDeviceStatus(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmOnlineCompare(IXMLDtmOnlineCompare** xmldoc) override
    {
        return NewDtmOnlineCompare(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmDocumentation(IXMLDtmDocumentation** xmldoc) override
    {
        return NewDtmDocumentation(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLOrvcomCommunication(CommunicationContent Content, IXMLOrvcomCommunication** xmldoc) override
    {
        return NewCommunication<CXMLOrvcomCommunication>(Content, xmldoc);
    }
    STDMETHODIMP newXMLFDTUserInformation(IXMLFDTUserInformation** xmldoc) override
    {
        return NewFDTUserInformation(m_settings, xmldoc);
    }
    STDMETHODIMP newIXMLFDTHartChannelParameter(IXMLFDTHartChannelParameter** xmldoc) override
    {
        return NewHartChannelParameter(m_settings, xmldoc);
    }
    STDMETHODIMP newIXMLFDTOrvcomChannelParameter(IXMLFDTOrvcomChannelParameter** xmldoc) override
    {
        return NewOrvcomChannelParameter(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLFDTOperationPhase(IXMLFDTOperationPhase** xmldoc) override
    {
        return NewFDTOperationPhase(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLFFH1Communication(CommunicationContent Content, IXMLFFH1Communication** xmldoc) override
    {
        return NewCommunication<CXMLFFH1Communication>(Content, xmldoc);
    }
    STDMETHODIMP newIXMLFDTFFChannelParameter(IXMLFDTFFChannelParameter** xmldoc) override
    {
        return NewFFChannelParameter(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLBtmInit(IXMLBtmInit** xmldoc) override { return NewBtmInit(m_settings, xmldoc); }
    STDMETHODIMP newXMLBTMCommunication(VARIANT_BOOL loadtemplate, CommunicationContent Content,
                                        IXMLBTMCommunication** xmldoc) override
    {
        // Any value other than VARIANT_FALSE counts as true, so a caller passing 1 gets the same
        // as with VARIANT_TRUE (-1).
        const bool withTemplate = loadtemplate != VARIANT_FALSE;
        return NewCommunication<CXMLBTMCommunication>(
            Content, xmldoc, [=](CXMLBTMCommunication& d) { d.Init(withTemplate, Content); });
    }
    STDMETHODIMP newXMLPBDPV1Communication(CommunicationContent Content, IXMLPBDPV1Communication** xmldoc) override
    {
        return NewCommunication<CXMLPBDPV1Communication>(Content, xmldoc);
    }
    STDMETHODIMP newIXMLFDTPBDPV1ChannelParameter(IXMLFDTPBDPV1ChannelParameter** xmldoc) override
    {
        return NewPBDPV1ChannelParameter(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmItemInfoList(IXMLDtmItemInfoList** xmldoc) override
    {
        return NewDtmItemInfoList(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmItemSelection(IXMLDtmItemSelection** xmldoc) override
    {
        return NewDtmItemSelection(m_settings, xmldoc);
    }
    STDMETHODIMP newXMLDtmItemList(IXMLDtmItemList** xmldoc) override { return NewDtmItemList(m_settings, xmldoc); }
    STDMETHODIMP newXMLUserMessage(IXMLUserMessage** xmldoc) override { return NewUserMessage(m_settings, xmldoc); }
};

// The holder owns the reference, so the returned pointer is good only while the holder lives. Pass
// an empty holder; it stays empty, and the result is null, for a null object or one that is not
// this manager.
const IOrvXMLManager* ManagerOf(IUnknown* object, CComPtr<IOrvXMLManager>& holder)
{
    if (object)
        object->QueryInterface(IID_IOrvXMLManager, reinterpret_cast<void**>(&holder));
    return holder;
}

}  // namespace
}  // namespace xml

HRESULT CreateXMLManager(const XMLManagerOptions& options, IXMLManager** manager)
{
    if (!manager)
        return E_POINTER;
    *manager = nullptr;
    CComObject<xml::CXMLManager>* p = nullptr;
    HRESULT hr = CComObject<xml::CXMLManager>::CreateInstance(&p);
    if (FAILED(hr))
        return hr;
    // Must precede handing out the pointer, since the methods use the settings without a null
    // test.
    p->m_settings = xml::MakeSettings(options);
    // CreateInstance leaves the count at zero; this is the one reference the caller receives and
    // must release.
    p->AddRef();
    *manager = p;
    return S_OK;
}

HRESULT ValidateXMLDocument(IUnknown* document, CString* error)
{
    xml::Document* core = xml::CoreOf(document);
    if (!core) {
        if (error)
            *error = "not a document of the XML manager";
        return E_INVALIDARG;
    }
    const xml::Status s = core->Validate();
    // On success the error text is emptied, so an old message does not linger in the caller's
    // string. A refusal starts with the title of the document kind.
    if (error)
        *error = s.ok() ? std::string() : std::string(core->kind().title) + ": " + s.text;
    return s.hr;
}

// Tries the object as a document first, then as a manager. Both lookups accept null, which ends in
// an empty string.
CString XMLErrorText(IUnknown* documentOrManager)
{
    if (xml::Document* core = xml::CoreOf(documentOrManager))
        return core->Error();
    CComPtr<xml::IOrvXMLManager> holder;
    // LastError refers into the manager; the returned string is built before the holder lets go of
    // it.
    if (const xml::IOrvXMLManager* m = xml::ManagerOf(documentOrManager, holder))
        return m->LastError();
    return CString();
}

// Reads the current settings, so a folder accepted by Config shows up here. Null or a foreign
// manager gives an empty string.
CString XMLSchemaFolder(IXMLManager* manager)
{
    CComPtr<xml::IOrvXMLManager> holder;
    if (const xml::IOrvXMLManager* m = xml::ManagerOf(manager, holder))
        return m->CurrentSettings().schemas->Folder();
    return CString();
}

}  // namespace OrvFDT

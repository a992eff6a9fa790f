/*
 * Tests the FDT type library module from two sides. The first test reads the registry entries,
 * loads the library by its identifier and from the .tlb file, and confirms that unregistering
 * removes the keys. The second puts a small IDtm object behind IDispatch and calls it by method
 * name, so arguments pass through the library's type information before they reach the C++
 * methods. Both tests begin with a RegisteredLibraries object, because the lookups that follow
 * need the library's registry entries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fdt100.h"
#include "platform/com/atlobject.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/registry.h"
#include "platform/win32/text.h"
#include "tests/typelib/registered_libraries.h"

namespace {

const std::string kLibKey = "TypeLib\\{3B88DF66-AF44-4789-A24D-6E11C92AF260}";

TEST(FdtLibraryTest, TheModuleRegistersTheLibraryAndItsAutomationInterfaces)
{
    RegisteredLibraries registered{FDT100_MODULE};
    // The registered path is compared as text, so links and relative parts are resolved first;
    // canonical throws if the module does not exist.
    const std::string module = std::filesystem::canonical(FDT100_MODULE).string();
    std::string v;
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, kLibKey + "\\1.0\\0\\win32", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, module);
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, kLibKey + "\\1.0\\HELPDIR", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, std::filesystem::path(module).parent_path().string());
    const std::string dtm = "Interface\\" + orvplat::GuidToString(IID_IDtm);
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, dtm, nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "IDtm");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, dtm + "\\TypeLib", nullptr, v), ERROR_SUCCESS);
    // Case is ignored because the hexadecimal digits of a GUID mean the same in either case.
    EXPECT_TRUE(orvplat::EqualNoCase(v, orvplat::GuidToString(LIBID_FDT100)));

    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_FDT100, 1, 0, 0, &lib), S_OK) << orvplat::ErrorMessage();
    // The library also describes the platform's stream interfaces, which other libraries name.
    for (const IID* iid : {&IID_IStream, &IID_ISequentialStream, &IID_IXMLDOMNode, &IID_IFdtChannel}) {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(*iid, &info), S_OK) << orvplat::GuidToString(*iid);
        if (info)
            info->Release();
    }
    lib->Release();

    // The module serves no class.
    HMODULE h = LoadLibrary(FDT100_MODULE);
    ASSERT_NE(h, nullptr);
    auto getClass = orvplat::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(h, "DllGetClassObject"));
    ASSERT_NE(getClass, nullptr);
    void* p = nullptr;
    // An interface identifier stands in for the class here, and the module must refuse it.
    EXPECT_EQ(getClass(IID_IDtm, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    FreeLibrary(h);
    EXPECT_EQ(RegisteredLibraries::Call(FDT100_MODULE, "DllCanUnloadNow"), S_OK);

    EXPECT_EQ(RegisteredLibraries::Call(FDT100_MODULE, "DllUnregisterServer"), S_OK) << orvplat::ErrorMessage();
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, kLibKey));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, dtm));

    // The same library is in the .tlb file beside the module.
    const std::u16string beside = orvplat::Utf8ToUtf16(module.substr(0, module.size() - 3) + ".tlb");
    // The path swaps the last three characters of the module name for .tlb, so it relies on a
    // suffix such as .so. The variable lib is free for reuse because its first reference was
    // released above.
    ASSERT_EQ(LoadTypeLib(beside.c_str(), &lib), S_OK) << orvplat::ErrorMessage();
    TLIBATTR* la = nullptr;
    lib->GetLibAttr(&la);
    EXPECT_TRUE(IsEqualGUID(la->guid, LIBID_FDT100));
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 0);
    // The attributes belong to the library and must be handed back before the library itself is
    // released.
    lib->ReleaseTLibAttr(la);
    lib->Release();
}

// A business object's life-cycle interface, answered through the FDT library's type information.
class CDtm : public CComObjectRootEx<CComSingleThreadModel>,
             public IDispatchImpl<IDtm, &IID_IDtm, &LIBID_FDT100, 1, 0> {
public:
    // IDispatch is reached through IDtm, so both entries lead to the same dispatch implementation.
    BEGIN_COM_MAP(CDtm)
    COM_INTERFACE_ENTRY(IDtm)
    COM_INTERFACE_ENTRY2(IDispatch, IDtm)
    END_COM_MAP()

    STDMETHODIMP Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        m_tag = orvplat::Utf8FromBstr(systemTag);
        m_hadContainer = container != nullptr;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP InitNew(BSTR, VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP Config(BSTR, VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP SetCommunication(IFdtCommunication*, VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP SetLanguage(LONG languageId, VARIANT_BOOL* result) override
    {
        m_language = languageId;
        *result = languageId > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The state is pasted in without XML escaping, and the caller owns the returned string.
    STDMETHODIMP GetFunctions(BSTR operationState, BSTR* result) override
    {
        const std::string state = orvplat::Utf8FromBstr(operationState);
        *result = orvplat::BstrFromUtf8("<Functions state=\"" + state + "\"/>");
        return S_OK;
    }
    STDMETHODIMP InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* result) override { return Answer(result); }
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        *result = enabled;
        return S_OK;
    }

    std::string m_tag;
    // Starts as true so that a false value proves Environment ran and received a null container.
    bool m_hadContainer = true;
    LONG m_language = 0;

private:
    static HRESULT Answer(VARIANT_BOOL* result)
    {
        *result = VARIANT_FALSE;
        return S_OK;
    }
};

TEST(FdtLibraryTest, IDtmIsDispatchableThroughTheRegisteredLibrary)
{
    RegisteredLibraries registered{FDT100_MODULE};
    CComObject<CDtm>* object = nullptr;
    ASSERT_EQ(CComObject<CDtm>::CreateInstance(&object), S_OK);
    CComPtr<IDispatch> disp;
    // This query takes the reference that disp holds; the raw object pointer stays usable only
    // while disp lives.
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);

    // Calls a method as a script would, by looking up its identifier and then invoking it. A
    // failed lookup is returned before Invoke is reached.
    auto call = [&](const char16_t* name, std::vector<VARIANT> args, VARIANT* result, DISPID* id = nullptr) {
        std::u16string n(name);
        LPOLESTR names[] = {n.data()};
        DISPID dispid = 0;
        HRESULT hr = disp->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
        if (FAILED(hr))
            return hr;
        if (id)
            *id = dispid;
        // DISPPARAMS expects the last argument first, so Environment(tag, container) is passed as
        // {container, tag}.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return disp->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
    };
    CComVariant result;
    DISPID id = 0;
    // The text 1031 must be converted to the LONG parameter. The CComVariant temporaries own their
    // strings and live until the whole call expression ends.
    ASSERT_EQ(call(u"SetLanguage", {CComVariant(u"1031")}, &result, &id), S_OK);
    // SetLanguage is the ninth method of the interface as CDtm lists it.
    EXPECT_EQ(id, 9);
    EXPECT_EQ(object->m_language, 1031);
    EXPECT_TRUE(result == CComVariant(true));

    ASSERT_EQ(call(u"GetFunctions", {CComVariant(u"<OperationPhase/>")}, &result), S_OK);
    EXPECT_TRUE(result == CComVariant(u"<Functions state=\"<OperationPhase/>\"/>"));

    // An interface argument must be a container; none at all is accepted.
    ASSERT_EQ(call(u"Environment", {CComVariant(u"DTM_1"), CComVariant()}, &result), S_OK);
    EXPECT_EQ(object->m_tag, "DTM_1");
    EXPECT_FALSE(object->m_hadContainer);
    // A plain VARIANT borrows the pointer without adding a reference, so it must not be cleared.
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_DISPATCH;
    self.pdispVal = disp;
    EXPECT_EQ(call(u"Environment", {CComVariant(u"DTM_2"), self}, &result), DISP_E_TYPEMISMATCH);
    // The old tag shows that the mismatch was found before the method body ran.
    EXPECT_EQ(object->m_tag, "DTM_1");

    EXPECT_EQ(call(u"Connect", {}, &result), DISP_E_UNKNOWNNAME);

    ITypeInfo* info = nullptr;
    ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* ta = nullptr;
    info->GetTypeAttr(&ta);
    EXPECT_TRUE(IsEqualGUID(ta->guid, IID_IDtm));
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    // These are the twelve IDtm methods that CDtm overrides; the inherited IDispatch methods are
    // not counted.
    EXPECT_EQ(ta->cFuncs, 12);
    info->ReleaseTypeAttr(ta);
    info->Release();
}

}  // namespace

// Dual interfaces of the library driven through IDispatch by small objects that implement them,
// and the call tables of every dual interface checked against its registered type information.
#include <gtest/gtest.h>

#include <vector>

#include "OrvFdt2.h"
#include "platform/com/atlobject.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/dispatchimpl.h"
#include "platform/win32/text.h"
#include "registered_libraries.h"

namespace {

// The log mask of a business object; its type information is asked for as LIBID_ORVFDT 1.0.
class CDebugObject : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<IDtmOrvDebug, &IID_IDtmOrvDebug, &LIBID_ORVFDT, 1, 0> {
public:
    BEGIN_COM_MAP(CDebugObject)
    COM_INTERFACE_ENTRY(IDtmOrvDebug)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP get_logmask(LONG* mask) override
    {
        if (!mask)
            return E_POINTER;
        *mask = m_mask;
        return S_OK;
    }
    STDMETHODIMP put_logmask(LONG mask) override
    {
        m_mask = mask;
        return S_OK;
    }

    // Public so that a test can compare what Invoke delivered with the stored value without going
    // through the getter.
    LONG m_mask = 0;
};

// An init document: in/out parameters of text, enumeration and number, out VARIANTs.
class CInitDocument : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IXMLDtmInit, &IID_IXMLDtmInit, &LIBID_OrvFdt2, 3, 0> {
public:
    BEGIN_COM_MAP(CInitDocument)
    COM_INTERFACE_ENTRY(IXMLDtmInit)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP Get(BSTR* name, BusCategory* bc, LONG* languageid) override
    {
        if (!name || !bc || !languageid)
            return E_POINTER;
        m_seen = orvplat::Utf8FromBstr(*name);  // what the caller's in/out text held
        // An in/out BSTR changes hands: the callee frees the string that came in and leaves a new
        // allocation that the caller frees. The old text therefore has to be read before this
        // line, and the copy keeps m_name the object's own.
        SysFreeString(*name);
        *name = m_name.Copy();
        *bc = m_bc;
        *languageid = m_language;
        return S_OK;
    }
    STDMETHODIMP Set(BSTR name, BusCategory bc, LONG languageid) override
    {
        // The range is tested before anything is stored, so a refused call leaves the earlier
        // name, category and language in place. The value 99 used below ends here.
        if (bc < bcUnknown || bc > bcBeamlink2)
            return E_INVALIDARG;
        m_name = name;
        m_bc = bc;
        m_language = languageid;
        return S_OK;
    }
    STDMETHODIMP GetDtmDeviceTypeIDs(VARIANT* manufacturerId, VARIANT* deviceTypeId, VARIANT* subDeviceType) override
    {
        // VariantClear looks at vt to decide what to free, so the caller must pass initialised
        // VARIANTs. Clearing first releases whatever they held before the fields are overwritten.
        VariantClear(manufacturerId);
        VariantClear(deviceTypeId);
        VariantClear(subDeviceType);
        manufacturerId->vt = VT_I4;
        manufacturerId->lVal = 0x26;
        deviceTypeId->vt = VT_UI1;
        deviceTypeId->bVal = 0xEE;
        subDeviceType->vt = VT_BSTR;
        subDeviceType->bstrVal = SysAllocString(u"HART");
        return S_OK;
    }

    CComBSTR m_name;
    BusCategory m_bc = bcUnknown;
    LONG m_language = 0;
    std::string m_seen;
};

// CreateInstance hands out an object with no reference counted, and the QueryInterface below takes
// the first one. The returned pointer thus keeps the object alive; the raw pointer in *object is
// for looking at its fields and is valid only while a reference is held.
template <class T>
CComPtr<IDispatch> Make(CComObject<T>** object)
{
    EXPECT_EQ(CComObject<T>::CreateInstance(object), S_OK);
    CComPtr<IDispatch> disp;
    EXPECT_EQ((*object)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
    return disp;
}

class LibraryDispatchTest : public ::testing::Test {
protected:
    // Ids of a member and its parameters by name.
    std::vector<DISPID> Ids(IDispatch* disp, std::vector<std::u16string> names, HRESULT expected = S_OK)
    {
        // GetIDsOfNames wants an array of writable string pointers. They point into the by-value
        // names, which must not be changed until the call is done. The first name is the member,
        // the others are its parameters.
        std::vector<LPOLESTR> p;
        for (std::u16string& n : names)
            p.push_back(n.data());
        std::vector<DISPID> ids(names.size(), 0);
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, p.data(), static_cast<UINT>(p.size()), 0, ids.data()), expected);
        return ids;
    }
    // Arguments in call order; Invoke takes them last to first.
    HRESULT Call(IDispatch* disp, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                 EXCEPINFO* excep = nullptr)
    {
        // Arguments a, b, c are laid out as c, b, a. These are plain structure copies that share
        // the strings of the caller's CComVariant temporaries, which live until the end of the
        // full expression with the Call; nothing here may clear them.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put must name its new value with DISPID_PROPERTYPUT, so a put passes one
        // named argument and other calls none. The id is a local variable because DISPPARAMS takes
        // its address.
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        DISPPARAMS dp{reversed.data(), isPut ? &put : nullptr, static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
        return disp->Invoke(id, IID_NULL, 0, flags, &dp, result, excep, nullptr);
    }
    // For example VT_I4 becomes VT_BYREF | VT_I4 with the address of a LONG. The VARIANT does not
    // own the target, which has to outlive the call.
    static VARIANT ByRef(VARTYPE vt, void* p)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
        v.byref = p;
        return v;
    }

    // As a fixture member it is built before each test's body and destroyed after the body's
    // locals, so the COM pointers held there go first.
    RegisteredLibraries registered{ORVFDT_MODULE, FDT100_MODULE};
};

TEST_F(LibraryDispatchTest, APropertyGetAndPutByIdAndByNameThroughTheOlderLibraryVersion)
{
    CComObject<CDebugObject>* object = nullptr;
    CComPtr<IDispatch> disp = Make(&object);
    ASSERT_TRUE(disp);
    EXPECT_EQ(Ids(disp, {u"LogMask"}), std::vector<DISPID>{1});

    ASSERT_EQ(Call(disp, 1, DISPATCH_PROPERTYPUT, {CComVariant(u"4660")}, nullptr), S_OK);  // converted to long
    EXPECT_EQ(object->m_mask, 4660);
    CComVariant mask;
    ASSERT_EQ(Call(disp, 1, DISPATCH_PROPERTYGET, {}, &mask), S_OK);
    EXPECT_TRUE(mask == CComVariant(LONG(4660)));
    object->m_mask = -1;
    // Callers that cannot tell a property from a method without arguments send both flags, and a
    // property get has to accept the pair.
    ASSERT_EQ(Call(disp, Ids(disp, {u"logmask"})[0], DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &mask), S_OK);
    EXPECT_TRUE(mask == CComVariant(LONG(-1)));

    // The property has no method and no other member.
    EXPECT_EQ(Call(disp, 1, DISPATCH_PROPERTYPUTREF, {CComVariant(LONG(1))}, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(disp, 2, DISPATCH_PROPERTYGET, {}, &mask), DISP_E_MEMBERNOTFOUND);
    Ids(disp, {u"mask"}, DISP_E_UNKNOWNNAME);

    // Asked for as version 1.0, the type information is that of the registered 3.0.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK) << orvplat::ErrorMessage();
    ITypeLib* lib = nullptr;
    ASSERT_EQ(info->GetContainingTypeLib(&lib, nullptr), S_OK);
    TLIBATTR* la = nullptr;
    lib->GetLibAttr(&la);
    EXPECT_TRUE(IsEqualGUID(la->guid, LIBID_OrvFdt2));
    EXPECT_EQ(la->wMajorVerNum, 3);
    lib->ReleaseTLibAttr(la);
    lib->Release();
    info->Release();
}

TEST_F(LibraryDispatchTest, InOutAndOutParametersTravelByReference)
{
    CComObject<CInitDocument>* object = nullptr;
    CComPtr<IDispatch> disp = Make(&object);
    ASSERT_TRUE(disp);
    // Set has id 2, while parameters get their zero-based place in the signature: bc is second and
    // gives 1, name is first and gives 0, whatever the order asked.
    EXPECT_EQ(Ids(disp, {u"Set", u"bc", u"name"}), (std::vector<DISPID>{2, 1, 0}));

    // Enumerations travel as 32-bit integers.
    ASSERT_EQ(Call(disp, 2, DISPATCH_METHOD,
                   {CComVariant(u"LT-101"), CComVariant(LONG(bcBeamlink2)), CComVariant(SHORT(7))}, nullptr),
              S_OK);
    EXPECT_TRUE(object->m_name == u"LT-101");
    EXPECT_EQ(object->m_bc, bcBeamlink2);
    EXPECT_EQ(object->m_language, 7);

    // The address of m_str lets Get free the old string and put its own in place; the wrapper then
    // frees the new one.
    CComBSTR name(u"old");
    LONG bc = 0, language = 0;
    ASSERT_EQ(Call(disp, Ids(disp, {u"Get"})[0], DISPATCH_METHOD,
                   {ByRef(VT_BSTR, &name.m_str), ByRef(VT_I4, &bc), ByRef(VT_I4, &language)}, nullptr),
              S_OK);
    EXPECT_EQ(object->m_seen, "old");
    EXPECT_TRUE(name == u"LT-101");
    EXPECT_EQ(bc, bcBeamlink2);
    EXPECT_EQ(language, 7);

    // Out VARIANTs receive what the member writes, whatever their type.
    CComVariant ids[3];
    ASSERT_EQ(Call(disp, 3, DISPATCH_METHOD,
                   {ByRef(VT_VARIANT, &ids[0]), ByRef(VT_VARIANT, &ids[1]), ByRef(VT_VARIANT, &ids[2])}, nullptr),
              S_OK);
    EXPECT_TRUE(ids[0] == CComVariant(LONG(0x26)));
    EXPECT_TRUE(ids[1] == CComVariant(BYTE(0xEE)));
    EXPECT_TRUE(ids[2] == CComVariant(u"HART"));

    // Failures of the member and of the caller's arguments.
    EXCEPINFO excep{};
    EXPECT_EQ(Call(disp, 2, DISPATCH_METHOD, {CComVariant(u"x"), CComVariant(LONG(99)), CComVariant(LONG(0))}, nullptr,
                   &excep),
              DISP_E_EXCEPTION);
    // Invoke does not return the member's own failure: it reports DISP_E_EXCEPTION and puts the
    // code, here the E_INVALIDARG from Set, into scode.
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_EQ(Call(disp, 3, DISPATCH_METHOD, {CComVariant(LONG(1)), CComVariant(LONG(2)), CComVariant(LONG(3))},
                   nullptr),
              DISP_E_TYPEMISMATCH);  // out parameters passed by value have nowhere to go
    EXPECT_EQ(Call(disp, 2, DISPATCH_METHOD, {CComVariant(u"x")}, nullptr), DISP_E_PARAMNOTOPTIONAL);
}

// Every member of a dual interface, own and inherited, has a call in the interface's table,
// under the id and kind the registered library gives it, in slot order.
template <class I>
void ExpectCallsForEveryMember(const char* name)
{
    SCOPED_TRACE(name);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(orvplat::GetRegisteredTypeInfo(LIBID_ORVFDT, 1, 0, orvplat::UuidOf<I>::value, &info), S_OK)
        << orvplat::ErrorMessage();
    std::vector<std::pair<LONG, WORD>> members;
    // Walks from the interface to its bases through implemented type 0, with t the level being
    // read. Each pass puts its members ahead of those collected: with C in the derived interface
    // and A, B in its base, the list goes from C to A, B, C, which is slot order.
    for (ITypeInfo* t = info; t;) {
        TYPEATTR* ta = nullptr;
        t->GetTypeAttr(&ta);
        std::vector<std::pair<LONG, WORD>> own;
        for (UINT i = 0; i < ta->cFuncs; ++i) {
            FUNCDESC* fd = nullptr;
            t->GetFuncDesc(i, &fd);
            // The kind is kept beside the id because a property's get and put share one id.
            own.emplace_back(fd->memid, static_cast<WORD>(fd->invkind));
            t->ReleaseFuncDesc(fd);
        }
        members.insert(members.begin(), own.begin(), own.end());
        HREFTYPE ref = 0;
        ITypeInfo* base = nullptr;
        // Found while ta and t are still held, as both are needed to reach the base; a level
        // without one ends the walk.
        const bool more = ta->cImplTypes && SUCCEEDED(t->GetRefTypeOfImplType(0, &ref)) &&
                          SUCCEEDED(t->GetRefTypeInfo(ref, &base));
        t->ReleaseTypeAttr(ta);
        // info is the loop's mark for the first level and is released once after the loop; only
        // the bases obtained on the way are released here.
        if (t != info)
            t->Release();
        t = more ? base : nullptr;
    }
    info->Release();
    size_t count = 0;
    const orvplat::DispatchEntry* entries = orvplat::DispatchTable<I>::Entries(count);
    // Fatal, because the loop below indexes both lists up to count.
    ASSERT_EQ(count, members.size());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].memid, members[i].first) << i;
        EXPECT_EQ(entries[i].invkind, members[i].second) << i;
        EXPECT_NE(entries[i].call, nullptr) << i;
    }
}

TEST_F(LibraryDispatchTest, EveryDualInterfaceHasACallForEachMember)
{
// The macro gives the template both the type and its spelling, which the trace shows on a failure.
// A fatal failure returns from that one helper call, so the remaining interfaces are still
// checked.
#define ORV_DUAL(I) ExpectCallsForEveryMember<I>(#I)
    ORV_DUAL(IDtmOrvPO);
    ORV_DUAL(IDtmOrvPONavigation);
    ORV_DUAL(IDtmOrvDebug);
    ORV_DUAL(IContainerOrvDebug);
    ORV_DUAL(IOrvScan);
    ORV_DUAL(IOrvScanCB);
    ORV_DUAL(IRegistryManager);
    ORV_DUAL(IRegistryManager2);
    ORV_DUAL(IDtmManager);
    ORV_DUAL(IOCXLoader);
    ORV_DUAL(IPropBagCallback);
    ORV_DUAL(IVBPropBag);
    ORV_DUAL(IVBIStream);
    ORV_DUAL(IChannelDictionary);
    ORV_DUAL(IXMLInfo);
    ORV_DUAL(_Collection);
    ORV_DUAL(IXMLDtmInformation);
    ORV_DUAL(IXMLDtmParameter);
    ORV_DUAL(IXMLDeviceParameters);
    ORV_DUAL(IXMLDtmFunctions);
    ORV_DUAL(IXMLDtmFunctionCall);
    ORV_DUAL(IXMLDtmInit);
    ORV_DUAL(IXMLDtmPONavigation);
    ORV_DUAL(IXMLDtmTopology);
    ORV_DUAL(IXMLDtmProtocols);
    ORV_DUAL(IXMLDtmAuditTrail);
    ORV_DUAL(IXMLDtmDeviceStatus);
    ORV_DUAL(IXMLDtmOnlineCompare);
    ORV_DUAL(IXMLDtmDocumentation);
    ORV_DUAL(IXMLFDTOperationPhase);
    ORV_DUAL(IXMLBtmInit);
    ORV_DUAL(IXMLDtmItemInfoList);
    ORV_DUAL(IXMLDtmItemSelection);
    ORV_DUAL(IXMLDtmItemList);
    ORV_DUAL(IXMLUserMessage);
    ORV_DUAL(IXMLDevParam);
    ORV_DUAL(IXMLDevCmd2Param);
#undef ORV_DUAL
}

}  // namespace

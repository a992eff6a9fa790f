/*
 * Calls the test object purely through IDispatch, as a script client would, to check how arguments
 * are converted, passed by reference and reported when wrong. The fixture registers the test
 * module, creates one object and keeps it in disp; Call turns arguments in natural order into the
 * reversed layout that Invoke expects. Tests mostly use member ids directly and compare results as
 * variants, which checks type and value together. The object's description comes from its
 * registered type library, so registration must come before any call.
 */
#include <gtest/gtest.h>

#include "platform/com/cocreate.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/registry.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/text.h"
#include "temp_registry.h"
#include "testmodule/testitf.h"

namespace {

HRESULT CallEntry(const char* module, const char* name)
{
    HMODULE h = LoadLibrary(module);
    auto fn = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, name));
    HRESULT hr = fn ? fn() : E_FAIL;
    FreeLibrary(h);
    return hr;
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CallEntry(ORVTEST_COM_MODULE, "DllRegisterServer"), S_OK) << orvplat::ErrorMessage();
        // Creation finds the class through the entries written just above, so the order of these
        // two steps is fixed.
        ASSERT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&disp)),
                  S_OK)
            << orvplat::ErrorMessage();
    }
    void TearDown() override
    {
        // The object has to go first: while it lives, its module counts as in use and would not be
        // freed.
        disp.Release();
        CoFreeUnusedLibraries();
    }

    DISPID Id(const char16_t* name)
    {
        // GetIDsOfNames takes pointers to writable characters, so the name is copied out of the
        // constant literal.
        std::u16string n(name);
        LPOLESTR names[] = {n.data()};
        DISPID id = 0;
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << orvplat::Utf16ToUtf8(name);
        return id;
    }

    // Arguments in call order; Invoke wants them reversed.
    HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, UINT* argErr = nullptr,
                 EXCEPINFO* excep = nullptr)
    {
        // These are shallow copies that own nothing. Strings and arrays in them belong to the
        // caller's CComVariant temporaries, which live until the full call expression ends, and so
        // outlast Invoke.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put must mark the new value as a named argument with this special id; other
        // calls pass no named arguments.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{reversed.data(), (flags & DISPATCH_PROPERTYPUT) ? &put : nullptr, static_cast<UINT>(reversed.size()),
                      (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
        return disp->Invoke(id, IID_NULL, 0, flags, &dp, result, excep, argErr);
    }

    TempRegistry reg;
    CComPtr<IDispatch> disp;
};

TEST_F(DispatchTest, MethodsAndPropertiesByIdWithConvertedArguments)
{
    EXPECT_EQ(Id(u"add"), 1);
    CComVariant sum;
    // The string "2" is converted to the parameter's integer type, so 40 + 2 gives 42.
    ASSERT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(int(40)), CComVariant(u"2")}, &sum), S_OK);
    EXPECT_TRUE(sum == CComVariant(int(42)));
    // Property reads of a method are accepted, as script clients send both flags.
    ASSERT_EQ(Call(1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {CComVariant(1.6), CComVariant(SHORT(1))}, &sum), S_OK);
    EXPECT_TRUE(sum == CComVariant(int(3)));

    CComVariant name;
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYGET, {}, &name), S_OK);
    EXPECT_TRUE(name == CComVariant(u"calc"));
    // The property holds a string, so the integer 7 is stored, and read back, as "7".
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYPUT, {CComVariant(int(7))}, nullptr), S_OK);
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYGET, {}, &name), S_OK);
    EXPECT_TRUE(name == CComVariant(u"7"));

    ITypeInfo* info = nullptr;
    ASSERT_EQ(disp->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* ta = nullptr;
    info->GetTypeAttr(&ta);
    EXPECT_TRUE(IsEqualGUID(ta->guid, IID_ITestCalc));
    info->Release();
}

TEST_F(DispatchTest, OutAndInOutParametersTravelByReference)
{
    CComBSTR text(u"abc");
    double value = 1.5;
    VARIANT t, v;
    VariantInit(&t);
    VariantInit(&v);
    t.vt = VT_BYREF | VT_BSTR;
    // The variant points at the string's own storage, so the method can replace the BSTR in place
    // and text remains its owner.
    t.pbstrVal = &text.m_str;
    v.vt = VT_BYREF | VT_R8;
    v.pdblVal = &value;
    ASSERT_EQ(Call(3, DISPATCH_METHOD, {t, v}, nullptr), S_OK);
    EXPECT_TRUE(text == u"cba");
    EXPECT_EQ(value, -1.5);

    // A by-reference VARIANT receives the result in the parameter's own type.
    CComVariant holder(int(5));
    VARIANT h;
    VariantInit(&h);
    h.vt = VT_BYREF | VT_VARIANT;
    h.pvarVal = &holder;
    ASSERT_EQ(Call(3, DISPATCH_METHOD, {CComVariant(u"xy"), h}, nullptr), S_OK);
    EXPECT_TRUE(holder == CComVariant(-5.0));

    // Enumerations are plain 32-bit integers to dispatch clients.
    LONG next = 0;
    VARIANT n;
    VariantInit(&n);
    n.vt = VT_BYREF | VT_I4;
    n.plVal = &next;
    CComVariant known;
    ASSERT_EQ(Call(4, DISPATCH_METHOD, {CComVariant(int(shapeRound)), n}, &known), S_OK);
    EXPECT_EQ(next, shapeSquare);
    EXPECT_TRUE(known == CComVariant(true));

    // An out parameter passed by value has nowhere to go.
    UINT argErr = 99;
    EXPECT_EQ(Call(4, DISPATCH_METHOD, {CComVariant(int(1)), CComVariant(int(0))}, &known, &argErr), DISP_E_TYPEMISMATCH);
    // Two arguments are stored in reverse, so call position 1 becomes index 2 - 1 - 1 = 0.
    EXPECT_EQ(argErr, 0u);  // rgvarg index of the second argument
}

TEST_F(DispatchTest, ArraysVariantsInterfacesAndOptionalArguments)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, 3);
    for (LONG i = 0; i < 3; ++i) {
        // The elements are 10, 20 and 30, which gives the total of 60 expected below.
        BYTE b = static_cast<BYTE>(10 * (i + 1));
        SafeArrayPutElement(sa, &i, &b);
    }
    CComVariant bytes(sa);
    // The variant made its own copy of the array, so the original can be destroyed before the
    // call.
    SafeArrayDestroy(sa);
    CComVariant total;
    ASSERT_EQ(Call(6, DISPATCH_METHOD, {bytes}, &total), S_OK);
    EXPECT_TRUE(total == CComVariant(int(60)));
    UINT argErr = 99;
    EXPECT_EQ(Call(6, DISPATCH_METHOD, {CComVariant(int(1))}, &total, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);

    CComVariant echo;
    ASSERT_EQ(Call(7, DISPATCH_METHOD, {CComVariant(u"back")}, &echo), S_OK);
    EXPECT_TRUE(echo == CComVariant(u"back"));

    CComVariant self;
    ASSERT_EQ(Call(8, DISPATCH_METHOD, {}, &self), S_OK);
    ASSERT_EQ(self.vt, VT_DISPATCH);
    // Compares COM identity rather than raw pointers, since one object may hand out different
    // addresses for different interfaces.
    EXPECT_TRUE(CComPtr<IDispatch>(disp).IsEqualObject(self.pdispVal));

    CComVariant given;
    // The second argument may be left out; when it is given, as in the next call, its value 2 is
    // what comes back.
    ASSERT_EQ(Call(10, DISPATCH_METHOD, {CComVariant(int(1))}, &given), S_OK);
    EXPECT_TRUE(given == CComVariant(int(1)));
    ASSERT_EQ(Call(10, DISPATCH_METHOD, {CComVariant(int(1)), CComVariant(int(2))}, &given), S_OK);
    EXPECT_TRUE(given == CComVariant(int(2)));
}

// A peer the test object talks to through its interface parameter.
class Peer final : public ITestPeer {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // All three ids share one pointer, as ITestPeer derives from the other two interfaces.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_ITestPeer)) {
            *ppv = static_cast<ITestPeer*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Counts but never deletes, because the test keeps the peer on the stack. That lets the count
    // be read after the call.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR* name) override
    {
        *name = SysAllocString(u"peer");
        return S_OK;
    }
    ULONG refs = 1;
};

TEST_F(DispatchTest, InterfaceArgumentsAreQueriedForTheDeclaredInterface)
{
    Peer peer;
    CComVariant answer;
    ASSERT_EQ(Call(11, DISPATCH_METHOD, {CComVariant(static_cast<IDispatch*>(&peer))}, &answer), S_OK);
    EXPECT_TRUE(answer == CComVariant(u"peer"));
    // The variant's own reference is gone too, as the temporary died with the call expression,
    // which leaves the initial 1.
    EXPECT_EQ(peer.refs, 1u);  // the call's reference is given back

    // An object without that interface does not fit.
    CComVariant self;
    // Member 8 returns the test object itself, a valid IDispatch that does not offer the peer
    // interface.
    ASSERT_EQ(Call(8, DISPATCH_METHOD, {}, &self), S_OK);
    UINT argErr = 99;
    EXPECT_EQ(Call(11, DISPATCH_METHOD, {self}, &answer, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(Call(11, DISPATCH_METHOD, {CComVariant()}, &answer), DISP_E_EXCEPTION);  // null: E_POINTER
}

TEST_F(DispatchTest, ErrorsNameTheFault)
{
    CComVariant r;
    UINT argErr = 99;
    // Shared by all cases. The one that raises an exception is placed last, so its details are
    // still here after the loop.
    EXCEPINFO ex{};
    struct Case {
        DISPID id;
        WORD flags;
        std::vector<CComVariant> args;  // owned here: the calls see shallow copies
        HRESULT hr;
    } cases[] = {
        {99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {1, DISPATCH_METHOD, {CComVariant(int(1))}, DISP_E_PARAMNOTOPTIONAL},
        {1, DISPATCH_METHOD, {CComVariant(int(1)), CComVariant(int(2)), CComVariant(int(3))}, DISP_E_BADPARAMCOUNT},
        {1, DISPATCH_METHOD, {CComVariant(u"one"), CComVariant(int(2))}, DISP_E_TYPEMISMATCH},
        {1, DISPATCH_METHOD, {CComVariant(int(1)), CComVariant(5e10)}, DISP_E_OVERFLOW},
        {9, DISPATCH_METHOD, {CComVariant(int(0))}, DISP_E_BADVARTYPE},  // records do not pass
        {2, DISPATCH_PROPERTYPUT | DISPATCH_METHOD, {}, DISP_E_PARAMNOTOPTIONAL},
        {5, DISPATCH_METHOD, {CComVariant(int(E_ACCESSDENIED))}, DISP_E_EXCEPTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.id, c.flags, std::vector<VARIANT>(c.args.begin(), c.args.end()), &r, &argErr, &ex), c.hr) << c.id;
    EXPECT_EQ(ex.scode, E_ACCESSDENIED);
    argErr = 99;
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(u"one"), CComVariant(int(2))}, &r, &argErr), DISP_E_TYPEMISMATCH);
    // With two arguments, call position 0 sits at index 2 - 1 - 0 = 1.
    EXPECT_EQ(argErr, 1u);  // the first argument is the last in rgvarg

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The interface id argument of Invoke is reserved and must be IID_NULL; any real id is
    // rejected before the missing arguments matter.
    EXPECT_EQ(disp->Invoke(1, IID_ITestCalc, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
    std::u16string bad = u"nope";
    LPOLESTR names[] = {bad.data()};
    DISPID id = 0;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);

    // Without its registered library the object cannot describe itself.
    ASSERT_EQ(UnRegisterTypeLib(LIBID_OrvTestLib, 1, 0, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(int(1)), CComVariant(int(2))}, &r), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace

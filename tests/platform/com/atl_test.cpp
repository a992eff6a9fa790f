/*
 * Exercises the COM object framework on one class, CTwo, which inherits IDispatch twice through
 * two interfaces, so each base has its own address. One test follows a good object from creation
 * through interface queries to its last release; the other makes construction fail. They share two
 * statics: m_fail sets what FinalConstruct returns, and g_finalReleases counts destructions. Each
 * test zeroes the counter before the step it measures, and the failing test puts m_fail back to
 * S_OK at its end.
 */
#include <gtest/gtest.h>

#include "platform/com/atlobject.h"
#include "platform/com/dispatch.h"

namespace {

inline constexpr IID IID_IFirst = {0x11, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr IID IID_ISecond = {0x11, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr IID IID_IOther = {0x11, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

struct IFirst : public IDispatch {
    STDMETHOD(First)() = 0;
};
struct ISecond : public IDispatch {
    STDMETHOD(Second)() = 0;
};

int g_finalReleases = 0;

class CTwo : public CComObjectRootEx<CComSingleThreadModel>, public IFirst, public ISecond {
public:
    // Entry order matters: IUnknown is answered with the first entry, IFirst. The IDispatch entry
    // has to name ISecond, since a plain cast to IDispatch would be ambiguous between the two
    // bases.
    BEGIN_COM_MAP(CTwo)
    COM_INTERFACE_ENTRY_IID(IID_IFirst, IFirst)
    COM_INTERFACE_ENTRY2(IDispatch, ISecond)
    COM_INTERFACE_ENTRY_IID(IID_ISecond, ISecond)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        AddRef();
        Release();  // the count is held during construction, so this does not destroy it
        return m_fail;
    }
    void FinalRelease() { ++g_finalReleases; }

    STDMETHODIMP First() override { return S_OK; }
    STDMETHODIMP Second() override { return S_FALSE; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    static HRESULT m_fail;
};
HRESULT CTwo::m_fail = S_OK;

TEST(AtlObjectTest, InterfaceMapAnswersInOrderWithTheFirstEntryAsIdentity)
{
    CComObject<CTwo>* obj = nullptr;
    ASSERT_EQ(CComObject<CTwo>::CreateInstance(&obj), S_OK);
    obj->AddRef();
    // CreateInstance hands back an object whose count is zero, so the single AddRef above makes it
    // 1 and the one Release at the end destroys it.
    EXPECT_EQ(obj->m_dwRef, 1);

    void* p = nullptr;
    ASSERT_EQ(obj->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(static_cast<IFirst*>(obj)));
    static_cast<IUnknown*>(p)->Release();
    ASSERT_EQ(obj->QueryInterface(IID_IDispatch, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(static_cast<ISecond*>(obj)));
    EXPECT_EQ(static_cast<ISecond*>(static_cast<IDispatch*>(p))->Second(), S_FALSE);
    static_cast<IUnknown*>(p)->Release();
    // A non-null start value proves that the failed query clears the pointer.
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(obj->QueryInterface(IID_IOther, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(obj->QueryInterface(IID_IFirst, nullptr), E_POINTER);

    g_finalReleases = 0;
    EXPECT_EQ(obj->Release(), 0u);
    EXPECT_EQ(g_finalReleases, 1);
}

TEST(AtlObjectTest, AFailingFinalConstructDestroysTheObject)
{
    CTwo::m_fail = E_ACCESSDENIED;
    g_finalReleases = 0;
    CComObject<CTwo>* obj = reinterpret_cast<CComObject<CTwo>*>(1);
    EXPECT_EQ(CComObject<CTwo>::CreateInstance(&obj), E_ACCESSDENIED);
    EXPECT_EQ(obj, nullptr);
    // Destruction after a failed FinalConstruct still goes through FinalRelease, exactly once.
    EXPECT_EQ(g_finalReleases, 1);
    IUnknown* unk = nullptr;
    EXPECT_EQ(CComCreator<CComObject<CTwo>>::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)),
              E_ACCESSDENIED);
    EXPECT_EQ(CComCreator<CComObject<CTwo>>::CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    CTwo::m_fail = S_OK;
}

}  // namespace

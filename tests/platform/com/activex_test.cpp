// ActiveX controls and their containers: a window control of the template library served by
// a class object of this program, embedded in a control site (by class id, by ProgID through
// the class library, by an ActiveX item of a dialog template), late-bound calls through the
// dispatch driver, and the control's events routed to the event sink map of the window that
// holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/atlctl.h"
#include "platform/com/atlobject.h"
#include "platform/com/axhost.h"
#include "platform/com/cocreate.h"
#include "platform/com/combstr.h"
#include "platform/com/registry.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/oledisp.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/dialogtemplate.h"
#include "platform/win32/window.h"
#include "temp_registry.h"

namespace {

inline constexpr CLSID kKnob = {0x6b1f0c2e, 0x5a9d, 0x4c33, {0x9e, 0x11, 0x2a, 0x7c, 0x44, 0x01, 0x52, 0x01}};
inline constexpr IID kKnobEvents = {0x6b1f0c2e, 0x5a9d, 0x4c33, {0x9e, 0x11, 0x2a, 0x7c, 0x44, 0x01, 0x52, 0x02}};
// Has to spell the same id as kKnob. The registry entries and the dialog template name the class
// by this text, while the class object is registered under the binary form.
const char* const kKnobText = "{6B1F0C2E-5A9D-4C33-9E11-2A7C44015201}";

// The control offers no name lookup, so callers use these ids directly. kTurned identifies the
// event and is repeated in the dialog's sink map.
enum : DISPID { kValue = 1, kTurn = 2, kTurned = 5 };

// Counted in the constructor and destructor, so a test can prove that destroying a site released
// the last reference to its control.
int g_knobs = 0;  // live instances

// A window control with a late-bound property Value, a method Turn(code) and an event
// Turned(code, text).
class Knob : public CComControl<Knob>,
             public IDispatch,
             public IOleObjectImpl<Knob>,
             public IOleInPlaceObjectWindowlessImpl<Knob>,
             public IViewObjectExImpl<Knob>,
             public IConnectionPointContainerImpl<Knob>,
             public IProvideClassInfo2Impl<&kKnob, &kKnobEvents>,
             public CComObjectRootEx<CComSingleThreadModel> {
public:
    Knob()
    {
        // Forces a window of its own even in a container that could host the control windowless;
        // the tests look for that window.
        m_bWindowOnly = true;
        // A container can subscribe only to an interface that has a connection point, so this one
        // is added before anybody can ask for it.
        AddConnectionPoint(kKnobEvents);
        ++g_knobs;
    }
    ~Knob() override { --g_knobs; }
    static const CLSID& WINAPI GetObjectCLSID() { return kKnob; }

    // QueryInterface answers for the interfaces listed here, so base interfaces need entries of
    // their own. ControlWindowOf, for example, asks for IOleWindow.
    BEGIN_COM_MAP(Knob)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY(IOleWindow)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    void FinalRelease()
    {
        // Runs when the last reference is gone, before the destructor. Sinks are dropped first so
        // that no event reaches them during teardown, then the control is deactivated, and the
        // client site is released last so that it is still there during deactivation.
        UnadviseAll();
        IOleInPlaceObject_InPlaceDeactivate();
        m_spClientSite.Release();
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Selects by id and flags together, because reading and writing Value share one id. An unknown
    // id, the wrong kind of call or the wrong number of arguments falls through to
    // DISP_E_MEMBERNOTFOUND.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        if (id == kValue && (flags & DISPATCH_PROPERTYGET) && result) {
            VariantClear(result);
            result->vt = VT_R8;
            result->dblVal = value;
            return S_OK;
        }
        if (id == kValue && (flags & DISPATCH_PROPERTYPUT) && params->cArgs == 1) {
            // Converting into a local variant accepts other types, so an integer 7 is stored as
            // 7.0. Text that is no number is refused before value is touched.
            CComVariant v;
            if (FAILED(VariantChangeType(&v, &params->rgvarg[0], 0, VT_R8)))
                return DISP_E_TYPEMISMATCH;
            value = v.dblVal;
            return S_OK;
        }
        if (id == kTurn && (flags & DISPATCH_METHOD) && params->cArgs == 1) {
            CComVariant code;
            if (FAILED(VariantChangeType(&code, &params->rgvarg[0], 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            // The arguments are listed in the order the handler declares them. The dialog test
            // looks at the result right after the call without pumping messages, so the event has
            // to be delivered before this returns.
            return FireEvent(kKnobEvents, kTurned, {CComVariant(static_cast<int>(code.lVal)), CComVariant("turned")});
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    double value = 0;
};

class KnobFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the factory is a member of the test fixture, which alone
    // decides how long it lives.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CComObject<Knob>* knob = nullptr;
        if (FAILED(CComObject<Knob>::CreateInstance(&knob)))
            return E_OUTOFMEMORY;
        // A new CComObject starts with a count of zero. This reference keeps it alive through
        // QueryInterface; the Release after it leaves the caller as sole owner, or destroys the
        // knob if the interface was refused.
        knob->AddRef();
        const HRESULT hr = knob->QueryInterface(riid, ppv);
        knob->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// A dialog that holds the knob as template item 3020 and takes its event.
class KnobDialog : public CDialog {
public:
    // The cast selects the constructor taking a resource id, since a plain 0 could also mean a
    // null template name. No resource is loaded: the test creates the dialog from a template in
    // memory.
    KnobDialog() : CDialog(static_cast<UINT>(0)) {}
    // The parameters have to match the VTS_I4 VTS_BSTR list in the sink map, which determines how
    // the event's arguments are passed.
    void OnTurned(LONG code, CString text)
    {
        turned.push_back(std::to_string(code) + " " + text.GetString());
    }
    std::vector<std::string> turned;
    DECLARE_EVENTSINK_MAP()
};

// 3020 must equal the id of the item in the dialog template; that id and kTurned together lead an
// event to its handler.
BEGIN_EVENTSINK_MAP(KnobDialog, CDialog)
    ON_EVENT(KnobDialog, 3020, kTurned, &KnobDialog::OnTurned, VTS_I4 VTS_BSTR)
END_EVENTSINK_MAP()

class ActiveXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes kKnob creatable inside this process without a server module. The cookie is needed
        // to revoke the registration in TearDown.
        ASSERT_EQ(CoRegisterClassObject(kKnob, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        // The ProgID and the status bits a container reads before it sets the client site.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Orv.Knob\\CLSID", &key), ERROR_SUCCESS);
        // REG_SZ sizes include the terminating zero: 38 characters of the braced id plus one. The
        // 7 below is six digits plus one.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kKnobText), 39);
        RegCloseKey(key);
        ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kKnobText + "\\MiscStatus").c_str(), &key),
                  ERROR_SUCCESS);
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("131473"), 7);
        RegCloseKey(key);
        // The class library has to be told to host controls before a window creates one.
        AfxEnableControlContainer();
        ASSERT_TRUE(parent.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The order matters: destroying the window takes the sites with it, pumping lets pending
        // work finish, and only then is the class object revoked and the count of live knobs
        // meaningful.
        if (parent.m_hWnd)
            parent.DestroyWindow();
        orvplat::PumpUntilIdle();
        CoRevokeClassObject(cookie);
        EXPECT_EQ(g_knobs, 0) << "a knob outlived its site";
    }

    // Declared first, so it is constructed before the factory and the parent window and destroyed
    // after them.
    TempRegistry registry;
    KnobFactory factory;
    DWORD cookie = 0;
    CWnd parent;
};

// Answers null when the control has no IOleWindow and also when it has no window to report. The
// queried reference is dropped on return.
HWND ControlWindowOf(IUnknown* control)
{
    CComQIPtr<IOleWindow> window(control);
    HWND hwnd = nullptr;
    return window && SUCCEEDED(window->GetWindow(&hwnd)) ? hwnd : nullptr;
}

TEST_F(ActiveXTest, ASiteEmbedsTheControlsWindowAndTheControlFollowsItsSize)
{
    HRESULT hr = E_FAIL;
    // The rectangle is 110 - 10 = 100 wide and 60 - 10 = 50 high, and the control's own window is
    // expected to fill it.
    HWND site = orvplat::CreateControlSite(kKnob, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, parent.m_hWnd, 77, &hr);
    ASSERT_TRUE(site) << std::hex << hr;
    EXPECT_EQ(::GetDlgCtrlID(site), 77);
    // The pointer is borrowed from the site: the test does not release it and must not use it once
    // the site is destroyed.
    IUnknown* control = orvplat::ControlOfSite(site);
    ASSERT_TRUE(control);
    HWND own = ControlWindowOf(control);
    ASSERT_TRUE(own);
    EXPECT_EQ(::GetParent(own), site);
    RECT r{};
    ::GetClientRect(own, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);

    ::MoveWindow(site, 0, 0, 200, 120, TRUE);
    ::GetClientRect(own, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 120);

    // The status bits come from the registry.
    CComQIPtr<IOleObject> ole(control);
    DWORD status = 0;
    ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    // This reference has to go before the site does, or the knob would outlive it and the count
    // below would be 1.
    ole.Release();

    // The site going takes the control with it.
    ::DestroyWindow(site);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(g_knobs, 0);
    EXPECT_FALSE(::IsWindow(own));

    // A class nobody serves: no site, the reason, nothing left behind.
    const CLSID unknown = {0x6b1f0c2e, 0x5a9d, 0x4c33, {0x9e, 0x11, 0x2a, 0x7c, 0x44, 0x01, 0x52, 0x99}};
    // Set to success first, so the check below proves that the failing call wrote its reason.
    hr = S_OK;
    EXPECT_FALSE(orvplat::CreateControlSite(unknown, WS_CHILD, RECT{0, 0, 10, 10}, parent.m_hWnd, 78, &hr));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(::GetDlgItem(parent.m_hWnd, 78));
}

TEST_F(ActiveXTest, TheClassLibraryCreatesAControlByProgIdAndCallsItLateBound)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateControl("Orv.Knob", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 40}, &parent, 5));
    ASSERT_TRUE(wnd.GetControlUnknown());
    wnd.SetProperty(kValue, VT_R8, 4.5);
    double value = 0;
    wnd.GetProperty(kValue, VT_R8, &value);
    EXPECT_DOUBLE_EQ(value, 4.5);

    CComQIPtr<IDispatch> dispatch(wnd.GetControlUnknown());
    // FALSE leaves ownership with dispatch; the driver only borrows the pointer and does not
    // release it.
    COleDispatchDriver driver(dispatch.p, FALSE);
    // Written as an integer and read back as a double, which shows the conversion in Knob::Invoke.
    driver.SetProperty(kValue, VT_I4, 7);
    driver.GetProperty(kValue, VT_R8, &value);
    EXPECT_DOUBLE_EQ(value, 7.0);
    EXPECT_EQ(orvplat::LastInvokeResult(), S_OK);
    // A member the control lacks: no exception, the result left empty, the reason kept.
    double none = 3;
    driver.InvokeHelper(99, DISPATCH_PROPERTYGET, VT_R8, &none, nullptr);
    EXPECT_EQ(orvplat::LastInvokeResult(), DISP_E_MEMBERNOTFOUND);
    // The variable held 3 before the call, so 0 shows that the failed read cleared it.
    EXPECT_EQ(none, 0);
    // This byte list tells InvokeHelper how to read its variable arguments, so it must agree with
    // what is passed after it.
    static const BYTE text[] = VTS_BSTR;
    driver.InvokeHelper(kValue, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, text, "not a number");
    EXPECT_EQ(orvplat::LastInvokeResult(), DISP_E_TYPEMISMATCH);
    // Both are let go before the window is destroyed, so no reference of the test keeps the knob
    // alive past TearDown's check.
    driver.ReleaseDispatch();
    dispatch.Release();

    CWnd missing;
    EXPECT_FALSE(missing.CreateControl("Orv.NoSuchControl", "", WS_CHILD, RECT{0, 0, 10, 10}, &parent, 6));
    wnd.DestroyWindow();
}

TEST_F(ActiveXTest, AnActiveXItemOfATemplateIsTheControlAndItsEventsReachTheSinkMap)
{
    orvplat::DialogTemplate tmpl;
    tmpl.style = WS_CHILD | WS_VISIBLE;
    tmpl.cx = 200;
    tmpl.cy = 100;
    orvplat::DialogItem item;
    item.className = "ActiveX";
    item.clsid = kKnobText;
    item.id = 3020;
    item.style = WS_CHILD | WS_VISIBLE;
    item.x = 10;
    item.y = 10;
    item.cx = 80;
    item.cy = 40;
    tmpl.items.push_back(item);
    // Differs from the good item in class id and id only. A failing item must not keep the dialog
    // or its neighbour from being created.
    orvplat::DialogItem bad = item;
    bad.clsid = "{not a class id}";
    bad.id = 3021;
    tmpl.items.push_back(bad);

    KnobDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(tmpl, &parent));
    HWND site = ::GetDlgItem(dialog.m_hWnd, 3020);
    ASSERT_TRUE(site);
    ASSERT_TRUE(orvplat::IsControlSite(site));
    // An item that names no class keeps its place as a placeholder.
    ASSERT_TRUE(::GetDlgItem(dialog.m_hWnd, 3021));
    EXPECT_FALSE(orvplat::IsControlSite(::GetDlgItem(dialog.m_hWnd, 3021)));

    COleDispatchDriver knob;
    CComQIPtr<IDispatch> dispatch(orvplat::ControlOfSite(site));
    // Detach hands the reference over to the driver, which gives it back in ReleaseDispatch.
    // Passing the bare pointer would have both objects release the same reference.
    knob.AttachDispatch(dispatch.Detach());
    static const BYTE code[] = VTS_I4;
    // The call runs through Knob::Invoke, which fires kTurned; the site passes it to the dialog's
    // sink map, and OnTurned records the code 12 and the text.
    knob.InvokeHelper(kTurn, DISPATCH_METHOD, VT_EMPTY, nullptr, code, 12);
    EXPECT_EQ(dialog.turned, std::vector<std::string>{"12 turned"});
    knob.ReleaseDispatch();

    dialog.DestroyWindow();
    orvplat::PumpUntilIdle();
    EXPECT_EQ(g_knobs, 0);
}

TEST(HiMetric, PixelsAndHiMetricConvertAtTheScreensResolution)
{
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch. The expected numbers hold
    // for 96 pixels per inch: 96 pixels are one inch, and 48 are half an inch or 1270 units.
    const SIZEL pixels{96, 48};
    SIZEL himetric{};
    AtlPixelToHiMetric(&pixels, &himetric);
    EXPECT_EQ(himetric.cx, 2540);
    EXPECT_EQ(himetric.cy, 1270);
    SIZEL back{};
    AtlHiMetricToPixel(&himetric, &back);
    EXPECT_EQ(back.cx, 96);
    EXPECT_EQ(back.cy, 48);
}

}  // namespace

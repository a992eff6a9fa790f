/*
 * Takes an ActiveX presentation object through its whole life in a frame. The steps share
 * m_control and m_window: Embed needs the control Create stored, and Activate needs the window
 * Embed made. Init hands over the business object, and its success decides whether Shut asks the
 * control to prepare for release. A failing step leaves its text for Error() and answers the code.
 * Open and Shut chain the steps at either end of that life.
 */
#include "frame/host/pohost.h"

#include "frame/host/session.h"
#include "platform/com/axhost.h"
#include "platform/com/cocreate.h"
#include "platform/com/combstr.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"

namespace orvframe {

namespace {

// A control that names no extent gets this window.
constexpr int kDefaultWidth = 836;
constexpr int kDefaultHeight = 590;

}  // namespace

// Shut is for a control still held; the Release after it then finds both members empty and merely
// pumps messages.
PresentationHost::~PresentationHost()
{
    if (m_control)
        Shut();
    Release();
}

HRESULT PresentationHost::Fail(HRESULT hr, const std::string& step)
{
    m_error = step + " failed: " + DtmResultText(hr);
    return hr;
}

HRESULT PresentationHost::Create(REFCLSID clsid)
{
    if (m_control)
        return Fail(E_UNEXPECTED, "creating the presentation object twice");
    IUnknown* control = nullptr;
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control));
    if (FAILED(hr) || !control) {
        const std::string detail = orvplat::ErrorMessage();
        m_error = "cannot create the presentation object " + orvplat::GuidToString(clsid) + ": " +
                  orvplat::HResultText(hr) + (detail.empty() ? "" : " (" + detail + ")");
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    m_control.Attach(control);
    // A class without the interface is let go at once, so m_control stays empty and Create can be
    // called again.
    if (!As<IDtmActiveXControl>()) {
        m_control.Release();
        return Fail(E_NOINTERFACE, "the class is no DTM presentation object: IDtmActiveXControl");
    }
    m_error.clear();
    return S_OK;
}

HRESULT PresentationHost::Create(const std::string& progId)
{
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(orvplat::Utf8ToUtf16(progId).c_str(), &clsid);
    if (FAILED(hr)) {
        m_error = "no presentation object " + progId + " is registered";
        return hr;
    }
    return Create(clsid);
}

HRESULT PresentationHost::Embed()
{
    if (!m_control)
        return Fail(E_UNEXPECTED, "embedding without a presentation object");
    if (!m_window) {
        // The control's natural extent.
        SIZEL himetric{};
        // Both sides fall back together: an extent with one side zero or negative leaves 836 by
        // 590. Extents come in hundredths of a millimetre, so 25400 by 12700 becomes 960 by 480
        // pixels at 96 dpi.
        SIZEL pixels{kDefaultWidth, kDefaultHeight};
        if (CComPtr<IOleObject> ole = As<IOleObject>();
            ole && SUCCEEDED(ole->GetExtent(DVASPECT_CONTENT, &himetric)) && himetric.cx > 0 && himetric.cy > 0)
            AtlHiMetricToPixel(&himetric, &pixels);
        const RECT rect{0, 0, pixels.cx, pixels.cy};
        m_window = orvplat::CreateControlSiteWindow(WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
        if (!m_window)
            return Fail(E_FAIL, "the host window");
    }
    const HRESULT hr = orvplat::SiteSetControl(m_window, m_control);
    return FAILED(hr) ? Fail(hr, "IOleObject::SetClientSite") : S_OK;
}

HRESULT PresentationHost::Activate()
{
    if (!m_window)
        return Fail(E_UNEXPECTED, "activating before embedding");
    const HRESULT hr = orvplat::SiteActivate(m_window);
    return FAILED(hr) ? Fail(hr, "IOleObject::DoVerb (in place)") : S_OK;
}

HRESULT PresentationHost::Init(IDtm* dtm, const std::string& invokeId, const std::string& functionCall)
{
    CComPtr<IDtmActiveXControl> control = As<IDtmActiveXControl>();
    if (!control)
        return Fail(E_UNEXPECTED, "IDtmActiveXControl::Init without a presentation object");
    // Starts as false, so a control that succeeds without setting it counts as refusing.
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = control->Init(CComBSTR(invokeId.c_str()), CComBSTR(functionCall.c_str()), dtm, &ok);
    orvplat::PumpUntilIdle();
    if (FAILED(hr))
        return Fail(hr, "IDtmActiveXControl::Init");
    // VARIANT_TRUE is -1, so a control that answers 1 is refused too.
    if (ok != VARIANT_TRUE)
        return Fail(E_FAIL, "IDtmActiveXControl::Init (the presentation object answered false)");
    m_initialised = true;
    m_error.clear();
    return S_OK;
}

HRESULT PresentationHost::PrepareToRelease()
{
    CComPtr<IDtmActiveXControl> control = As<IDtmActiveXControl>();
    if (!control)
        return Fail(E_UNEXPECTED, "IDtmActiveXControl::PrepareToRelease without a presentation object");
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = control->PrepareToRelease(&ok);
    orvplat::PumpUntilIdle();
    if (FAILED(hr))
        return Fail(hr, "IDtmActiveXControl::PrepareToRelease");
    if (ok != VARIANT_TRUE)
        return Fail(E_FAIL, "IDtmActiveXControl::PrepareToRelease (the presentation object answered false)");
    // Shut reads this, so a control the caller has already prepared is not asked again.
    m_prepared = true;
    return S_OK;
}

HRESULT PresentationHost::Deactivate()
{
    if (!m_window)
        return S_FALSE;
    const HRESULT hr = orvplat::SiteDeactivate(m_window);
    return FAILED(hr) ? Fail(hr, "IOleInPlaceObject::InPlaceDeactivate") : hr;
}

// Without a window there is nothing to close. S_FALSE is a success code, so Shut does not take it
// for a failure.
HRESULT PresentationHost::Close()
{
    if (!m_window)
        return S_FALSE;
    const HRESULT hr = orvplat::SiteClose(m_window);
    return FAILED(hr) ? Fail(hr, "IOleObject::Close") : hr;
}

// The control's reference goes before the window, and both members end empty, so a second call
// finds nothing to free. IsWindow covers a window that was destroyed in the meantime.
void PresentationHost::Release()
{
    m_control.Release();
    if (m_window && ::IsWindow(m_window))
        ::DestroyWindow(m_window);
    m_window = nullptr;
    orvplat::PumpUntilIdle();
}

HWND PresentationHost::ControlWindow() const
{
    HWND window = nullptr;
    if (CComPtr<IOleWindow> w = As<IOleWindow>(); w && SUCCEEDED(w->GetWindow(&window)))
        return window;
    return nullptr;
}

HRESULT PresentationHost::Open(const std::string& progId, IDtm* dtm, const std::string& invokeId,
                               const std::string& functionCall)
{
    // A control made beforehand with Create is kept, and progId is then not looked at. The first
    // failing step ends the chain without undoing the earlier ones; that is left to Shut or the
    // destructor.
    HRESULT hr = m_control ? S_OK : Create(progId);
    if (SUCCEEDED(hr))
        hr = Embed();
    if (SUCCEEDED(hr))
        hr = Activate();
    if (SUCCEEDED(hr))
        hr = Init(dtm, invokeId, functionCall);
    return hr;
}

HRESULT PresentationHost::Shut()
{
    HRESULT hr = S_OK;
    // Only an initialised control is prepared: the others have nothing to let go of.
    if (m_control && m_initialised && !m_prepared)
        hr = PrepareToRelease();
    // Closing goes on even when preparing failed, and the first failure is the code answered.
    // Close works through the window, so it has to come before Release.
    const HRESULT closed = Close();
    if (SUCCEEDED(hr) && FAILED(closed))
        hr = closed;
    Release();
    return hr;
}

}  // namespace orvframe

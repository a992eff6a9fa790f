/*
 * Embeds ActiveX controls in windows, each paired with a reference-counted site object that a map
 * finds by window handle. Creation makes the window and its site, connects the control's events,
 * sets the client site and activates the control in place. The window procedure passes size
 * changes to the site and takes it apart on WM_DESTROY. Events travel from the control through the
 * site's sink to one handler shared by all sites. The exported functions look the site up first,
 * so a handle of some other window is refused instead of misused.
 */
#include "platform/com/axhost.h"

#include <map>
#include <utility>

#include "platform/com/cocreate.h"
#include "platform/com/comptr.h"
#include "platform/win32/platlog.h"

namespace {

const char kSiteClass[] = "OrvAxHost";

class ControlSite;

// Allocated once and never deleted, so a window destroyed during static destruction can still look
// up its site.
std::map<HWND, ControlSite*>& Sites()
{
    static auto* sites = new std::map<HWND, ControlSite*>();
    return *sites;
}

// Starts as an empty function, which is why the sink tests it before calling.
orvplat::ControlEventHandler& EventHandler()
{
    static auto* handler = new orvplat::ControlEventHandler();
    return *handler;
}

// The site of one embedded control. It lives while its window does (the window holds one
// reference) and while the control holds it as its client site.
class ControlSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    // The sink only stores the pointer here, so passing this from the initializer list is fine.
    explicit ControlSite(HWND window) : m_window(window), m_sink(this) {}
    virtual ~ControlSite() = default;

    // ---- IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Both bases contain an IUnknown; answering through IOleClientSite each time keeps the
        // site's identity pointer the same. IOleWindow is the base of IOleInPlaceSite, hence the
        // shared answer.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow))
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        const LONG r = --m_ref;
        if (r == 0)
            delete this;
        return static_cast<ULONG>(r);
    }

    // ---- IOleClientSite
    STDMETHOD(SaveObject)() override { return S_OK; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    // No container is offered, so a control cannot reach its sibling items through the site.
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) override
    {
        if (ppContainer)
            *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD(ShowObject)() override { return S_OK; }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }

    // ---- IOleInPlaceSite
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_window;
        // Teardown clears m_window, so a control that still holds the site afterwards gets E_FAIL,
        // not a dead handle.
        return m_window ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(CanInPlaceActivate)() override { return m_window ? S_OK : S_FALSE; }
    STDMETHOD(OnInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnUIActivate)() override { return S_OK; }
    // Offers neither a frame nor a document interface. Position and clip are both the whole client
    // area, so a client area of 300 by 200 gives {0, 0, 300, 200} twice.
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override
    {
        if (ppFrame)
            *ppFrame = nullptr;
        if (ppDoc)
            *ppDoc = nullptr;
        RECT client{};
        ::GetClientRect(m_window, &client);
        if (lprcPosRect)
            *lprcPosRect = client;
        if (lprcClipRect)
            *lprcClipRect = client;
        if (lpFrameInfo) {
            lpFrameInfo->fMDIApp = FALSE;
            lpFrameInfo->hwndFrame = ::GetParent(m_window);
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
    STDMETHOD(OnUIDeactivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnInPlaceDeactivate)() override { return S_OK; }
    STDMETHOD(DiscardUndoState)() override { return S_OK; }
    STDMETHOD(DeactivateAndUndo)() override { return S_OK; }
    // Grants the rectangle the control asks for without comparing it with the client area. The
    // next WM_SIZE makes the control fill the window again.
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override
    {
        CComPtr<IOleInPlaceObject> ip;
        if (lprcPosRect && m_control &&
            SUCCEEDED(m_control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip))))
            ip->SetObjectRects(lprcPosRect, lprcPosRect);
        return S_OK;
    }

    // ---- the embedding
    HRESULT SetControl(IUnknown* control)
    {
        // A site holds one control at a time; Close has to come before another can be set.
        if (m_control)
            return E_UNEXPECTED;
        m_control = control;
        // Needs m_control, and comes before the client site and activation so that events fired
        // during those steps already reach the handler.
        ConnectEvents();
        CComPtr<IOleObject> ole;
        if (FAILED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
            return S_FALSE;  // a control without a window: its dispatch interface is all there is
        const HRESULT hr = ole->SetClientSite(this);
        // Close also disconnects the events and empties m_control, leaving the site ready for
        // another control.
        if (FAILED(hr)) {
            Close();
            return hr;
        }
        // Gives the control its default state after the client site is set, so it can query the
        // site meanwhile. Support is optional and the result is not checked.
        CComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))))
            persist->InitNew();
        return S_OK;
    }
    // Passes the site and its window to the control, which creates its own window inside the
    // client rectangle. S_FALSE means there is no control or it has no IOleObject.
    HRESULT Activate()
    {
        CComPtr<IOleObject> ole;
        if (!m_control || FAILED(m_control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
            return S_FALSE;
        RECT client{};
        ::GetClientRect(m_window, &client);
        return ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_window, &client);
    }
    // The control stays in m_control with its events connected, so Activate can follow again.
    HRESULT Deactivate()
    {
        CComPtr<IOleInPlaceObject> ip;
        if (!m_control || FAILED(m_control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip))))
            return S_FALSE;
        return ip->InPlaceDeactivate();
    }
    HRESULT Embed(IUnknown* control)
    {
        HRESULT hr = SetControl(control);
        // SetControl answers S_FALSE for a control without IOleObject. Activation is then skipped
        // and the final line turns S_FALSE into S_OK, so such a control counts as embedded.
        if (hr == S_OK)
            hr = Activate();
        if (FAILED(hr))
            Close();
        return FAILED(hr) ? hr : S_OK;
    }
    void Resize()
    {
        CComPtr<IOleInPlaceObject> ip;
        if (m_control && SUCCEEDED(m_control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip)))) {
            RECT client{};
            ::GetClientRect(m_window, &client);
            ip->SetObjectRects(&client, &client);
        }
    }
    // Events disconnected, the control closed and let go.
    HRESULT Close()
    {
        // Disconnected first, so nothing fired while the control closes reaches the handler. A set
        // m_point means that Advise succeeded and m_cookie is valid.
        if (m_point) {
            m_point->Unadvise(m_cookie);
            m_point.Release();
        }
        // Empties the member before calling out, so a nested Close finds no control and stops with
        // S_FALSE. The local reference keeps the control alive to the end of the function.
        CComPtr<IUnknown> control = std::move(m_control);
        CComPtr<IOleObject> ole;
        if (!control || FAILED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
            return S_FALSE;
        const HRESULT hr = ole->Close(OLECLOSE_NOSAVE);
        // Done even when Close failed: the site and the control refer to each other, and this
        // makes the control drop its side.
        ole->SetClientSite(nullptr);
        return hr;
    }
    // The window goes: the control is closed and let go.
    void Teardown()
    {
        // The window handle stays available while the control closes, since the control may still
        // ask for it; only then is it cleared.
        Close();
        m_window = nullptr;
    }
    IUnknown* Control() const { return m_control; }
    HWND Window() const { return m_window; }

private:
    // The sink of the control's default event interface: its calls are the events.
    class EventSink : public IDispatch {
    public:
        // The sink is a member of the site and forwards its counting there, so a connection point
        // holding the sink keeps the whole site alive and the plain pointer valid.
        explicit EventSink(ControlSite* site) : m_site(site) {}
        STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
        {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            // The event interface's own IID is accepted too, because a connection point may ask
            // for it in Advise. It gets the same IDispatch pointer.
            if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
                !IsEqualIID(riid, m_site->m_eventIid))
                return E_NOINTERFACE;
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        STDMETHOD_(ULONG, AddRef)() override { return m_site->AddRef(); }
        STDMETHOD_(ULONG, Release)() override { return m_site->Release(); }
        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
        {
            if (!pctinfo)
                return E_POINTER;
            *pctinfo = 0;
            return S_OK;
        }
        STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** pp) override
        {
            if (pp)
                *pp = nullptr;
            return E_NOTIMPL;
        }
        STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                          UINT*) override
        {
            if (result)
                VariantInit(result);
            // Stands in for missing arguments, so the handler never receives a null params
            // pointer.
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            // Null once Teardown has finished, so late events are dropped.
            const HWND window = m_site->m_window;
            if (window && EventHandler())
                EventHandler()(window, dispid, params ? params : &none);
            return S_OK;  // an event nobody handles is no failure of the control's
        }

    private:
        ControlSite* m_site;
    };

    // Asks the control for the IID of its default source interface, finds the connection point for
    // it and advises the sink. A control lacking one of these steps is still hosted, with m_point
    // left empty.
    void ConnectEvents()
    {
        CComPtr<IProvideClassInfo2> info;
        CComPtr<IConnectionPointContainer> container;
        if (FAILED(m_control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info))) ||
            FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_eventIid)) ||
            FAILED(m_control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
            FAILED(container->FindConnectionPoint(m_eventIid, &m_point)))
            return;  // a control that raises no events
        // Dropping the point keeps Close from calling Unadvise with a cookie that was never
        // issued.
        if (FAILED(m_point->Advise(&m_sink, &m_cookie)))
            m_point.Release();
    }

    // Starts at 0; CreateControlSiteWindow adds the first reference.
    LONG m_ref = 0;
    HWND m_window;
    CComPtr<IUnknown> m_control;
    GUID m_eventIid = GUID_NULL;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    EventSink m_sink;
};

// Null for a window that is not a site and for a site whose WM_DESTROY has begun.
ControlSite* SiteOf(HWND hwnd)
{
    auto it = Sites().find(hwnd);
    return it == Sites().end() ? nullptr : it->second;
}

LRESULT CALLBACK SiteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        // A WM_SIZE sent while the window is being created arrives before the map has an entry and
        // is ignored.
        if (ControlSite* s = SiteOf(hwnd))
            s->Resize();
        return 0;
    case WM_DESTROY:
        if (ControlSite* s = SiteOf(hwnd)) {
            // Removed first, so calls made by the closing control find no site for this window.
            // The window's reference keeps s valid through Teardown; Release gives it up and may
            // delete the site.
            Sites().erase(hwnd);
            s->Teardown();
            s->Release();
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool RegisterSiteClass()
{
    // Runs once per process. A failed registration is remembered too, and every later site window
    // then comes back null.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = SiteProc;
        wc.lpszClassName = kSiteClass;
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

HWND SiteWindow(DWORD style, const RECT& rect, HWND parent, int id)
{
    if (!RegisterSiteClass())
        return nullptr;
    // A window with a parent is forced to be a child, because only then does the menu argument
    // below carry the item id.
    if (parent)
        style |= WS_CHILD;
    // The rectangle gives edges, the call wants sizes: {10, 20, 110, 70} becomes position 10, 20
    // and size 100 by 50.
    return CreateWindowEx(0, kSiteClass, "", style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent,
                          parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr, nullptr, nullptr);
}

}  // namespace

namespace orvplat {

HWND CreateControlSiteWindow(DWORD style, const RECT& rect, HWND parent, int id)
{
    HWND window = SiteWindow(style, rect, parent, id);
    if (window) {
        auto* site = new ControlSite(window);
        // Without it the first AddRef and Release pair from a control would delete a site that the
        // map still points to.
        site->AddRef();  // the window's
        Sites()[window] = site;
    }
    return window;
}

HRESULT SiteSetControl(HWND window, IUnknown* control)
{
    ControlSite* site = SiteOf(window);
    // S_FALSE can come back as well; the control is then held but has nothing to activate.
    return !site || !control ? E_INVALIDARG : site->SetControl(control);
}

HRESULT SiteActivate(HWND window)
{
    ControlSite* site = SiteOf(window);
    return site ? site->Activate() : E_INVALIDARG;
}

HRESULT SiteDeactivate(HWND window)
{
    ControlSite* site = SiteOf(window);
    return site ? site->Deactivate() : E_INVALIDARG;
}

HRESULT SiteClose(HWND window)
{
    ControlSite* site = SiteOf(window);
    // Window and site remain, so SiteSetControl can put in another control afterwards.
    return site ? site->Close() : E_INVALIDARG;
}

HWND CreateControlSiteFor(IUnknown* control, DWORD style, const RECT& rect, HWND parent, int id, HRESULT* hr)
{
    // A null control keeps E_INVALIDARG and makes no window, a window that cannot be created gives
    // E_FAIL, and otherwise Embed decides.
    HRESULT result = E_INVALIDARG;
    HWND window = control ? CreateControlSiteWindow(style, rect, parent, id) : nullptr;
    if (window) {
        ControlSite* site = SiteOf(window);
        result = site->Embed(control);
        if (FAILED(result)) {
            // WM_DESTROY removes the map entry and releases the site, so the failure path needs no
            // cleanup of its own.
            DestroyWindow(window);
            window = nullptr;
        }
    } else if (control) {
        result = E_FAIL;
    }
    if (hr)
        *hr = result;
    return window;
}

HWND CreateControlSite(REFCLSID clsid, DWORD style, const RECT& rect, HWND parent, int id, HRESULT* hr)
{
    CComPtr<IUnknown> control;
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control));
    if (FAILED(created)) {
        if (hr)
            *hr = created;
        return nullptr;
    }
    // The local reference ends on return; the site's own keeps the control alive.
    return CreateControlSiteFor(control, style, rect, parent, id, hr);
}

// The pointer is borrowed and lasts only while the site holds the control. Null also comes back
// for an empty site, where IsControlSite is still true.
IUnknown* ControlOfSite(HWND site)
{
    ControlSite* s = SiteOf(site);
    return s ? s->Control() : nullptr;
}

bool IsControlSite(HWND hwnd) { return SiteOf(hwnd) != nullptr; }

// Replaces the handler for existing sites as well as new ones; an empty function switches event
// delivery off.
void SetControlEventHandler(ControlEventHandler handler) { EventHandler() = std::move(handler); }

void EnableControlSites()
{
    SetActiveXSiteFactory([](const std::string& clsidText, DWORD style, const RECT& pixels, HWND parent, int id) {
        GUID clsid{};
        // This value is what the log shows when the class id does not parse, as CreateControlSite
        // then never runs.
        HRESULT hr = E_INVALIDARG;
        HWND site = ParseGuid(clsidText, clsid) ? CreateControlSite(clsid, style, pixels, parent, id, &hr) : nullptr;
        if (site)
            return site;
        LogFormat("ActiveX control %s (id %d) could not be created (%s); a placeholder stands in", clsidText.c_str(),
                  id, HResultText(hr).c_str());
        // The placeholder gets the same id and rectangle, so a lookup by item id still finds a
        // window. It is not in the site map, so IsControlSite is false for it.
        return CreateWindowEx(0, "AtlAxWin", clsidText.c_str(), style | WS_CHILD, pixels.left, pixels.top,
                              pixels.right - pixels.left, pixels.bottom - pixels.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    });
}

}  // namespace orvplat

/*
 * Carries the container side of an ActiveX control: activation in a site, size, drawing and change
 * notices, with helpers for registry look-ups and events. DoVerb leads to InPlaceActivate, which
 * negotiates with the client site, then creates or adopts the control window; InPlaceDeactivate
 * takes this back, and Close goes through it. Two flags, in-place active and UI active, guard both
 * directions, so a repeated call does not notify the site twice. ConnectionPoint keeps the event
 * sinks under cookies and calls them through IDispatch.
 */
#include "platform/com/atlctl.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/com/registry.h"
#include "platform/win32/platlog.h"

void AtlPixelToHiMetric(const SIZEL* lpSizeInPix, LPSIZEL lpSizeInHiMetric)
{
    // A HIMETRIC unit is 0.01 mm, so an inch has 2540 of them against 96 pixels. MulDiv rounds to
    // the nearest: 100 pixels give 2646.
    lpSizeInHiMetric->cx = MulDiv(lpSizeInPix->cx, 2540, 96);
    lpSizeInHiMetric->cy = MulDiv(lpSizeInPix->cy, 2540, 96);
}

void AtlHiMetricToPixel(const SIZEL* lpSizeInHiMetric, LPSIZEL lpSizeInPix)
{
    // 2000 units give 76 pixels, and converting those back gives 2011; do not pass a stored size
    // back and forth.
    lpSizeInPix->cx = MulDiv(lpSizeInHiMetric->cx, 96, 2540);
    lpSizeInPix->cy = MulDiv(lpSizeInHiMetric->cy, 96, 2540);
}

// ---- CComControlBase -------------------------------------------------------------------------

CComControlBase::CComControlBase(HWND& hWnd) : m_hWndCD(hWnd)
{
    // A control with no other size: 2 x 2 cm.
    m_sizeExtent = SIZEL{2000, 2000};
    m_sizeNatural = m_sizeExtent;
    m_rcPos = RECT{0, 0, 0, 0};
}

CComControlBase::~CComControlBase()
{
    // A container that released the control without deactivating it leaves no window behind.
    if (m_hWndCD && ::IsWindow(m_hWndCD))
        ::DestroyWindow(m_hWndCD);
}

// IViewObject_Draw enters here, and the call goes on to OnDraw, which by itself paints nothing and
// reports success.
HRESULT CComControlBase::OnDrawAdvanced(ATL_DRAWINFO& di) { return OnDraw(di); }

HRESULT CComControlBase::OnDraw(ATL_DRAWINFO&) { return S_OK; }

HRESULT CComControlBase::InPlaceActivate(LONG iVerb, const RECT* prcPos, HWND hwndParent)
{
    // An active control skips the whole negotiation, so a position passed with a later verb has no
    // effect; SetObjectRects moves it.
    if (!m_bInPlaceActive) {
        CComPtr<IOleInPlaceSite> site;
        if (m_spClientSite)
            m_spClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site));
        if (!site && !hwndParent)
            return E_UNEXPECTED;  // nowhere to go
        HWND parent = hwndParent;
        // The position is chosen in this order: the caller's rectangle, the one the site reports,
        // the last one remembered.
        RECT pos = prcPos ? *prcPos : m_rcPos;
        if (site) {
            // Compared with S_OK and not tested with SUCCEEDED, because a site refuses with
            // S_FALSE, which is a success code.
            if (site->CanInPlaceActivate() != S_OK)
                return E_FAIL;
            site->OnInPlaceActivate();
            CComPtr<IOleInPlaceFrame> frame;
            CComPtr<IOleInPlaceUIWindow> doc;
            RECT sitePos{}, clip{};
            OLEINPLACEFRAMEINFO info{};
            info.cb = sizeof info;
            if (SUCCEEDED(site->GetWindowContext(&frame, &doc, &sitePos, &clip, &info)) && !prcPos)
                pos = sitePos;
            // The site's own window wins over hwndParent, which is only the fallback.
            HWND siteWindow = nullptr;
            if (SUCCEEDED(site->GetWindow(&siteWindow)) && siteWindow)
                parent = siteWindow;
        }
        if (!parent || !::IsWindow(parent)) {
            // The site has already been told of the activation, so it has to hear of the end as
            // well.
            if (site)
                site->OnInPlaceDeactivate();
            return E_FAIL;
        }
        m_spInPlaceSite = site;
        m_rcPos = pos;
        // Site, position and flag are set before the window exists, so code that runs during its
        // creation already finds the control active. If creation fails, the flag and the site are
        // taken back below.
        m_bInPlaceActive = true;
        if (!m_hWndCD) {
            if (!CreateControlWindow(parent, m_rcPos)) {
                m_bInPlaceActive = false;
                if (m_spInPlaceSite)
                    m_spInPlaceSite->OnInPlaceDeactivate();
                m_spInPlaceSite.Release();
                orvplat::LogFormat("an ActiveX control could not create its window");
                return E_FAIL;
            }
        } else {
            ::SetParent(m_hWndCD, parent);
            ::MoveWindow(m_hWndCD, m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left,
                         m_rcPos.bottom - m_rcPos.top, TRUE);
        }
    }
    if (iVerb != OLEIVERB_HIDE)
        ::ShowWindow(m_hWndCD, SW_SHOW);
    // Runs for a control that was already active too, so a later verb can raise it to UI active.
    // The flag is set before the site is called, so a call back into here does not notify again.
    if (iVerb == OLEIVERB_UIACTIVATE && !m_bUIActive) {
        m_bUIActive = true;
        if (m_spInPlaceSite)
            m_spInPlaceSite->OnUIActivate();
    }
    return S_OK;
}

HRESULT CComControlBase::FireViewChange()
{
    // An active control repaints through its own window; otherwise the container shows the picture
    // and has to be told to fetch a new one. The -1 stands for the whole view.
    if (m_bInPlaceActive && m_hWndCD)
        ::InvalidateRect(m_hWndCD, nullptr, TRUE);
    else if (m_spAdviseSink)
        m_spAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
    return S_OK;
}

HRESULT CComControlBase::IOleObject_SetClientSite(IOleClientSite* pClientSite)
{
    m_spClientSite = pClientSite;
    return S_OK;
}

HRESULT CComControlBase::IOleObject_GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_spClientSite;
    // The caller gets a reference of its own and releases it. With no site set, the answer is null
    // with S_OK.
    if (*ppClientSite)
        (*ppClientSite)->AddRef();
    return S_OK;
}

HRESULT CComControlBase::IOleObject_Close(DWORD)
{
    // Ends the activation and drops the view sink, but keeps the client site, so the control can
    // be activated again afterwards.
    IOleInPlaceObject_InPlaceDeactivate();
    m_spAdviseSink.Release();
    return S_OK;
}

HRESULT CComControlBase::IOleObject_DoVerb(LONG iVerb, LPMSG, IOleClientSite*, LONG, HWND hwndParent,
                                           LPCRECT lprcPosRect)
{
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(iVerb, lprcPosRect, hwndParent);
    case OLEIVERB_HIDE:
        if (m_hWndCD)
            ::ShowWindow(m_hWndCD, SW_HIDE);
        return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        // Verbs above zero are the control's own; an unknown one gets OLEOBJ_S_INVALIDVERB, which
        // is a success code. Unknown negative verbs fail.
        return iVerb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT CComControlBase::IOleObject_SetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    // Only the size in HIMETRIC is recorded here; the window keeps its place until SetObjectRects
    // is called.
    m_sizeExtent = *psizel;
    return S_OK;
}

HRESULT CComControlBase::IOleObject_GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    *psizel = m_sizeExtent;
    return S_OK;
}

HRESULT CComControlBase::IOleWindow_GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_hWndCD;
    // Without a window the caller gets both a null handle and E_FAIL.
    return m_hWndCD ? S_OK : E_FAIL;
}

HRESULT CComControlBase::IOleInPlaceObject_InPlaceDeactivate()
{
    if (!m_bInPlaceActive)
        return S_OK;
    // The UI state goes first, while m_spInPlaceSite is still held, since OnUIDeactivate is sent
    // through it.
    IOleInPlaceObject_UIDeactivate();
    m_bInPlaceActive = false;
    if (m_hWndCD && ::IsWindow(m_hWndCD))
        ::DestroyWindow(m_hWndCD);
    // The member is emptied before the site is called, so if the container calls back during
    // OnInPlaceDeactivate, the control already counts as inactive and holds no site.
    CComPtr<IOleInPlaceSite> site = std::move(m_spInPlaceSite);
    if (site)
        site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT CComControlBase::IOleInPlaceObject_UIDeactivate()
{
    if (!m_bUIActive)
        return S_OK;
    // Cleared before the call out, for the same reason as on activation.
    m_bUIActive = false;
    if (m_spInPlaceSite)
        m_spInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT CComControlBase::IOleInPlaceObject_SetObjectRects(LPCRECT prcPos, LPCRECT)
{
    if (!prcPos)
        return E_POINTER;
    // Kept even without a window, as the position for a later activation that is given no other.
    m_rcPos = *prcPos;
    if (m_hWndCD)
        ::MoveWindow(m_hWndCD, m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left, m_rcPos.bottom - m_rcPos.top,
                     TRUE);
    return S_OK;
}

HRESULT CComControlBase::IViewObject_Draw(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                          HDC hdcDraw, LPCRECTL prcBounds, LPCRECTL prcWBounds)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hdcDraw || !prcBounds)
        return E_INVALIDARG;
    ATL_DRAWINFO di{};
    di.cbSize = sizeof di;
    di.dwDrawAspect = dwDrawAspect;
    di.lindex = lindex;
    di.ptd = ptd;
    di.hicTargetDev = hicTargetDev;
    di.hdcDraw = hdcDraw;
    di.prcBounds = prcBounds;
    di.prcWBounds = prcWBounds;
    // The flag holds only while the drawing call runs; a return added between the two assignments
    // would leave it set.
    m_bDrawingForContainer = true;
    const HRESULT hr = OnDrawAdvanced(di);
    m_bDrawingForContainer = false;
    return hr;
}

HRESULT CComControlBase::IViewObject_SetAdvise(DWORD aspects, DWORD, IAdviseSink* pAdvSink)
{
    // The aspect matters only when a sink is being set; a null sink clears the present one
    // whatever the aspect.
    if (aspects != DVASPECT_CONTENT && pAdvSink)
        return DV_E_DVASPECT;
    // There is room for one sink, so a new one replaces the old.
    m_spAdviseSink = pAdvSink;
    return S_OK;
}

HRESULT CComControlBase::IViewObject_GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    // Each out pointer is optional. The flags are answered as 0 because SetAdvise does not store
    // them.
    if (pAspects)
        *pAspects = DVASPECT_CONTENT;
    if (pAdvf)
        *pAdvf = 0;
    if (ppAdvSink) {
        *ppAdvSink = m_spAdviseSink;
        if (*ppAdvSink)
            (*ppAdvSink)->AddRef();
    }
    return S_OK;
}

HRESULT CComControlBase::IViewObject_GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    return IOleObject_GetExtent(dwDrawAspect, psizel);
}

HRESULT CComControlBase::IOleControl_FreezeEvents(BOOL bFreeze)
{
    // Freezes nest, and the count stops at zero: an unfreeze too many leaves 0, so the next freeze
    // still counts as 1.
    m_nFreezeEvents = std::max(0, m_nFreezeEvents + (bFreeze ? 1 : -1));
    return S_OK;
}

// ---- helpers ---------------------------------------------------------------------------------

namespace orvplat::atl {

HRESULT RegisteredMiscStatus(REFCLSID clsid, DWORD aspect, DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = 0;
    const std::string key = "CLSID\\" + GuidToString(clsid) + "\\MiscStatus";
    HKEY k = nullptr;
    // A class without the key is no error; its status is 0.
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return S_OK;
    // Reads the default value of a subkey, or of the given key itself when sub is null; only a key
    // opened here is closed here. The number is stored as decimal text.
    auto read = [](HKEY from, const char* sub, DWORD& out) {
        HKEY h = from;
        if (sub && RegOpenKeyEx(from, sub, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        char text[32] = {};
        // One byte is held back, so the zero-filled buffer stays terminated even if the stored
        // text has no terminator.
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        const bool ok = RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                            ERROR_SUCCESS &&
                        type == REG_SZ;
        if (sub)
            RegCloseKey(h);
        if (ok)
            out = static_cast<DWORD>(std::strtoul(text, nullptr, 10));
        return ok;
    };
    const std::string sub = std::to_string(aspect);
    // The aspect's own subkey goes first, for aspect 1 MiscStatus\1; the value on MiscStatus
    // itself serves aspects without one. If both are missing, the 0 from above stands.
    if (!read(k, sub.c_str(), *pdwStatus))
        read(k, nullptr, *pdwStatus);
    RegCloseKey(k);
    return S_OK;
}

bool DrawWindowInto(HWND hwnd, HDC dc, const RECTL& bounds)
{
    HBITMAP picture = RenderWindow(hwnd);
    if (!picture)
        return false;
    BITMAP info{};
    GetObject(picture, sizeof info, &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, picture);
    // Scales the whole picture to the bounds, so proportions change when the two shapes differ.
    const BOOL ok = StretchBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, mem,
                               0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory DC before it is deleted, since GDI does not delete a
    // selected one.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(picture);
    return ok != FALSE;
}

HRESULT GetCoClassTypeInfo(const GUID& libid, WORD major, WORD minor, const CLSID& clsid, ITypeInfo** ppTI)
{
    // The caller's version numbers apply only to a library it names itself; with GUID_NULL the
    // class's TypeLib key supplies the library.
    if (!IsEqualGUID(libid, GUID_NULL))
        return GetRegisteredTypeInfo(libid, major, minor, clsid, ppTI);
    // The library the class's registration names.
    const std::string key = "CLSID\\" + GuidToString(clsid) + "\\TypeLib";
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return TYPE_E_LIBNOTREGISTERED;
    char text[64] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const bool read = RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    GUID registered{};
    // A missing value, one of another type and text that is no GUID all count as an unregistered
    // library.
    if (!read || type != REG_SZ || !ParseGuid(std::string_view(text), registered))
        return TYPE_E_LIBNOTREGISTERED;
    return GetRegisteredTypeInfo(registered, 1, 0, clsid, ppTI);
}

// ---- connection points ----

ConnectionPoint::~ConnectionPoint() = default;

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The connection point has its own identity: the container's interfaces are not reached from
    // here but through GetConnectionPointContainer.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint))
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = m_owner;
    // The reference belongs to the caller, who releases it.
    m_owner->AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    // The sink is reached by dispatch: the event interface itself, else its IDispatch.
    CComPtr<IDispatch> sink;
    // The pointer is kept as IDispatch even when it was asked for by the event interface's id, so
    // m_iid has to name an interface derived from IDispatch or a dispinterface.
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
        return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = m_nextCookie++;
    // The list holds a reference to the sink until Unadvise or UnadviseAll, so a client that
    // forgets its cookie keeps its sink alive.
    m_sinks.emplace_back(*pdwCookie, sink);
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD dwCookie)
{
    auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [dwCookie](const auto& s) { return s.first == dwCookie; });
    if (it == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    CComPtr<IDispatch> keep = it->second;  // released after the list no longer holds it
    m_sinks.erase(it);
    return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT ConnectionPoint::Fire(DISPID dispid, const std::vector<CComVariant>& args)
{
    // A sink may unadvise while it handles the event: fire to a copy.
    const std::vector<std::pair<DWORD, CComPtr<IDispatch>>> sinks = m_sinks;
    // DISPPARAMS wants the last argument first: (a, b, c) is passed as c, b, a. These are plain
    // copies that free nothing; args owns the contents and outlives the calls.
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    HRESULT all = S_OK;
    for (const auto& s : sinks) {
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        const HRESULT hr = s.second->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        // A failing sink does not keep the event from the others; the result is the last failure,
        // or S_OK when there was none or no sink is connected.
        if (FAILED(hr))
            all = hr;
    }
    return all;
}

void ConnectionPoint::UnadviseAll()
{
    // The references move to a local and are released when it goes out of scope, so a sink that
    // calls back while being released finds an empty list.
    const auto sinks = std::move(m_sinks);
    m_sinks.clear();
}

}  // namespace orvplat::atl

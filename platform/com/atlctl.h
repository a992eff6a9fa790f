// ActiveX controls of the template library: CComControlBase (the state and behaviour the
// OLE interfaces of a control share), CComControl (a control with its own window),
// CComCompositeControl (a control whose window is a dialog from template T::IDD of the
// control's module), the implementations of the standard control interfaces, connection
// points for the control's events and its class information.
//
// A container embeds a control by giving it its client site (IOleObject::SetClientSite) and
// activating it in place (DoVerb OLEIVERB_INPLACEACTIVATE or OLEIVERB_SHOW): the control asks
// the site's IOleInPlaceSite for the parent window and its rectangle and creates its window
// there. InPlaceDeactivate and Close destroy that window again. Windowless activation is not
// offered: these controls are window-only.
#pragma once

#include <utility>
#include <vector>

#include "platform/com/atlobject.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/olectl.h"
#include "platform/win32/atlwin.h"
#include "platform/win32/module.h"
#include "platform/win32/resources.h"

struct ATL_DRAWINFO {
    UINT cbSize;
    DWORD dwDrawAspect;
    LONG lindex;
    DVTARGETDEVICE* ptd;
    HDC hicTargetDev;
    HDC hdcDraw;
    LPCRECTL prcBounds;   // where to draw, in the DC's units
    LPCRECTL prcWBounds;
    BOOL bOptimize;
    BOOL bZoomed;
    BOOL bRectInHimetric;
    SIZEL ZoomNum;
    SIZEL ZoomDen;
};

class CComControlBase {
public:
    explicit CComControlBase(HWND& hWnd);
    virtual ~CComControlBase();
    CComControlBase(const CComControlBase&) = delete;
    CComControlBase& operator=(const CComControlBase&) = delete;

    // ---- the control's own side
    // Creates the control's window as a child of hWndParent at rcPos; null when it cannot.
    virtual HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) = 0;
    // Drawing into a device context: OnDrawAdvanced prepares the draw information and
    // calls OnDraw, which a control overrides.
    virtual HRESULT OnDrawAdvanced(ATL_DRAWINFO& di);
    virtual HRESULT OnDraw(ATL_DRAWINFO& di);
    // The object's controlling IUnknown (no reference kept).
    virtual IUnknown* GetControllingUnknown() = 0;

    // Activates the control in place: finds the site's window and rectangle (or takes
    // hwndParent and *prcPos when given), creates the window and shows it.
    HRESULT InPlaceActivate(LONG iVerb, const RECT* prcPos = nullptr, HWND hwndParent = nullptr);
    // Repaints the window, or tells the view's advise sink that the picture changed.
    HRESULT FireViewChange();

    // ---- what the interface implementations forward to
    HRESULT IOleObject_SetClientSite(IOleClientSite* pClientSite);
    HRESULT IOleObject_GetClientSite(IOleClientSite** ppClientSite);
    HRESULT IOleObject_Close(DWORD dwSaveOption);
    HRESULT IOleObject_DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                              LPCRECT lprcPosRect);
    HRESULT IOleObject_SetExtent(DWORD dwDrawAspect, SIZEL* psizel);
    HRESULT IOleObject_GetExtent(DWORD dwDrawAspect, SIZEL* psizel);
    HRESULT IOleWindow_GetWindow(HWND* phwnd);
    HRESULT IOleInPlaceObject_InPlaceDeactivate();
    HRESULT IOleInPlaceObject_UIDeactivate();
    HRESULT IOleInPlaceObject_SetObjectRects(LPCRECT prcPos, LPCRECT prcClip);
    HRESULT IViewObject_Draw(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev, HDC hdcDraw,
                             LPCRECTL prcBounds, LPCRECTL prcWBounds);
    HRESULT IViewObject_SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink);
    HRESULT IViewObject_GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink);
    HRESULT IViewObject_GetExtent(DWORD dwDrawAspect, SIZEL* psizel);
    HRESULT IOleControl_FreezeEvents(BOOL bFreeze);

    CComPtr<IOleClientSite> m_spClientSite;
    CComPtr<IOleInPlaceSite> m_spInPlaceSite;
    CComPtr<IAdviseSink> m_spAdviseSink;
    HWND& m_hWndCD;       // the control's window (the window object's handle)
    SIZEL m_sizeExtent;   // HIMETRIC
    SIZEL m_sizeNatural;  // HIMETRIC
    RECT m_rcPos;         // in the parent's client coordinates
    int m_nFreezeEvents = 0;
    bool m_bWindowOnly = true;
    bool m_bInPlaceActive = false;
    bool m_bUIActive = false;
    bool m_bDrawingForContainer = false;  // OnDraw runs for IViewObject::Draw, not for a paint
};

template <class T, class WinBase = CWindowImpl<T>>
class CComControl : public CComControlBase, public WinBase {
public:
    CComControl() : CComControlBase(this->m_hWnd) {}

    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        // A window class of its own; a dialog-based control (CComCompositeControl) makes its own.
        if constexpr (requires(WinBase& w) { w.Create(hWndParent, rcPos, nullptr, DWORD(0)); })
            return WinBase::Create(hWndParent, rcPos, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        else
            return nullptr;
    }
    IUnknown* GetControllingUnknown() override
    {
        IUnknown* unk = nullptr;
        static_cast<T*>(this)->_InternalQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        if (unk)
            unk->Release();  // the object lives on; no reference is handed out
        return unk;
    }

    BEGIN_MSG_MAP(CComControl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        PAINTSTRUCT ps{};
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(this->m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(this->m_hWnd, &client);
        RECTL bounds{client.left, client.top, client.right, client.bottom};
        ATL_DRAWINFO di{};
        di.cbSize = sizeof di;
        di.dwDrawAspect = DVASPECT_CONTENT;
        di.lindex = -1;
        di.hdcDraw = dc;
        di.prcBounds = &bounds;
        OnDrawAdvanced(di);
        if (!wParam)
            ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }
};

namespace orvplat::atl {
// The OLEMISC flags of a class for an aspect: HKCR\CLSID\{clsid}\MiscStatus\<aspect>, else
// its default value; S_OK and 0 when none is registered.
HRESULT RegisteredMiscStatus(REFCLSID clsid, DWORD aspect, DWORD* pdwStatus);
// Draws a control window's current picture (its whole tree) into a device context, scaled
// to the bounds; false when the window cannot be rendered.
bool DrawWindowInto(HWND hwnd, HDC dc, const RECTL& bounds);
}  // namespace orvplat::atl

// A control whose window is dialog T::IDD, looked up in the module the class is compiled
// into, then along the resource chain.
template <class T>
class CComCompositeControl : public CComControl<T, CDialogImpl<T>> {
public:
    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        HINSTANCE holder = ORV_THIS_MODULE();
        const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(holder, MAKEINTRESOURCE(T::IDD));
        if (!t)
            t = orvplat::FindDialogTemplateInChain(MAKEINTRESOURCE(T::IDD), &holder);
        if (!t)
            return nullptr;
        HWND h = this->CreateFromTemplate(*t, holder, hWndParent);
        if (h)
            ::MoveWindow(h, rcPos.left, rcPos.top, rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, FALSE);
        return h;
    }
    // The dialog's children are windows and paint themselves; a container that asks for a
    // picture (IViewObject::Draw) gets the picture of the whole window.
    HRESULT OnDraw(ATL_DRAWINFO& di) override
    {
        if (!this->m_bDrawingForContainer || !di.prcBounds)
            return S_OK;
        if (this->m_hWnd && orvplat::atl::DrawWindowInto(this->m_hWnd, di.hdcDraw, *di.prcBounds))
            return S_OK;
        const RECT r{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
        ::FillRect(di.hdcDraw, &r, ::GetSysColorBrush(COLOR_3DFACE));
        return S_OK;
    }

    using ControlBase = CComControl<T, CDialogImpl<T>>;
    BEGIN_MSG_MAP(CComCompositeControl)
    CHAIN_MSG_MAP(ControlBase)
    END_MSG_MAP()
};

// ---- the standard interfaces; each forwards to CComControlBase, or answers E_NOTIMPL
// where no container of this platform relies on it.

template <class T>
class IOleObjectImpl : public IOleObject {
public:
    STDMETHOD(SetClientSite)(IOleClientSite* p) override { return Self()->IOleObject_SetClientSite(p); }
    STDMETHOD(GetClientSite)(IOleClientSite** pp) override { return Self()->IOleObject_GetClientSite(pp); }
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHOD(Close)(DWORD dwSaveOption) override { return Self()->IOleObject_Close(dwSaveOption); }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* site, LONG lindex, HWND hwndParent, LPCRECT rc) override
    {
        return Self()->IOleObject_DoVerb(iVerb, lpmsg, site, lindex, hwndParent, rc);
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override
    {
        if (!pClsid)
            return E_POINTER;
        *pClsid = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR* psz) override
    {
        if (psz)
            *psz = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* s) override { return Self()->IOleObject_SetExtent(aspect, s); }
    STDMETHOD(GetExtent)(DWORD aspect, SIZEL* s) override { return Self()->IOleObject_GetExtent(aspect, s); }
    STDMETHOD(Advise)(IAdviseSink*, DWORD* pdw) override
    {
        if (pdw)
            *pdw = 0;
        return E_NOTIMPL;
    }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    // As registered under the class's MiscStatus key.
    STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* pdw) override
    {
        return ::orvplat::atl::RegisteredMiscStatus(T::GetObjectCLSID(), aspect, pdw);
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    T* Self() { return static_cast<T*>(this); }
};

template <class T>
class IOleInPlaceObjectWindowlessImpl : public IOleInPlaceObjectWindowless {
public:
    STDMETHOD(GetWindow)(HWND* phwnd) override { return static_cast<T*>(this)->IOleWindow_GetWindow(phwnd); }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override { return static_cast<T*>(this)->IOleInPlaceObject_InPlaceDeactivate(); }
    STDMETHOD(UIDeactivate)() override { return static_cast<T*>(this)->IOleInPlaceObject_UIDeactivate(); }
    STDMETHOD(SetObjectRects)(LPCRECT pos, LPCRECT clip) override
    {
        return static_cast<T*>(this)->IOleInPlaceObject_SetObjectRects(pos, clip);
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    // Window-only: no message comes this way.
    STDMETHOD(OnWindowMessage)(UINT, WPARAM, LPARAM, LRESULT* plResult) override
    {
        if (plResult)
            *plResult = 0;
        return S_FALSE;
    }
    STDMETHOD(GetDropTarget)(IDropTarget** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
};

template <class T>
class IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    STDMETHOD(GetWindow)(HWND* phwnd) override { return static_cast<T*>(this)->IOleWindow_GetWindow(phwnd); }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(TranslateAccelerator)(LPMSG) override { return S_FALSE; }
    STDMETHOD(OnFrameWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnDocWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
};

template <class T>
class IOleControlImpl : public IOleControl {
public:
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
    STDMETHOD(FreezeEvents)(BOOL bFreeze) override { return static_cast<T*>(this)->IOleControl_FreezeEvents(bFreeze); }
};

template <class T>
class IViewObjectExImpl : public IViewObjectEx {
public:
    STDMETHOD(Draw)(DWORD aspect, LONG lindex, void*, DVTARGETDEVICE* ptd, HDC hicTargetDev, HDC hdcDraw,
                    LPCRECTL bounds, LPCRECTL wbounds, ViewObjectContinue, ULONG_PTR) override
    {
        return static_cast<T*>(this)->IViewObject_Draw(aspect, lindex, ptd, hicTargetDev, hdcDraw, bounds, wbounds);
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* sink) override
    {
        return static_cast<T*>(this)->IViewObject_SetAdvise(aspects, advf, sink);
    }
    STDMETHOD(GetAdvise)(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override
    {
        return static_cast<T*>(this)->IViewObject_GetAdvise(aspects, advf, sink);
    }
    STDMETHOD(GetExtent)(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL s) override
    {
        return static_cast<T*>(this)->IViewObject_GetExtent(aspect, s);
    }
    STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) override
    {
        if (!pdwStatus)
            return E_POINTER;
        *pdwStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
        return S_OK;
    }
    STDMETHOD(QueryHitPoint)(DWORD, LPCRECT, POINT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override
    {
        return E_NOTIMPL;
    }
};

// Persistence: the controls here carry no properties of their own, so a stream holds nothing.
template <class T>
class IPersistStreamInitImpl : public IPersistStreamInit {
public:
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(Load)(LPSTREAM pStm) override { return pStm ? S_OK : E_POINTER; }
    STDMETHOD(Save)(LPSTREAM pStm, BOOL) override { return pStm ? S_OK : E_POINTER; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcb) override
    {
        if (!pcb)
            return E_POINTER;
        pcb->QuadPart = 0;
        return S_OK;
    }
    STDMETHOD(InitNew)() override { return S_OK; }
};

template <class T>
class IPersistStorageImpl : public IPersistStorage {
public:
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(InitNew)(IStorage*) override { return E_NOTIMPL; }
    STDMETHOD(Load)(IStorage*) override { return E_NOTIMPL; }
    STDMETHOD(Save)(IStorage*, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(SaveCompleted)(IStorage*) override { return E_NOTIMPL; }
    STDMETHOD(HandsOffStorage)() override { return E_NOTIMPL; }
};

template <class T>
class IDataObjectImpl : public IDataObject {
public:
    STDMETHOD(GetData)(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(GetDataHere)(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(QueryGetData)(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(SetData)(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(EnumFormatEtc)(DWORD, IEnumFORMATETC** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(DAdvise)(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(DUnadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
};

template <class T>
class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    // No property pages.
    STDMETHOD(GetPages)(CAUUID* pPages) override
    {
        if (!pPages)
            return E_POINTER;
        pPages->cElems = 0;
        pPages->pElems = nullptr;
        return S_OK;
    }
};

template <class T>
class IQuickActivateImpl : public IQuickActivate {
public:
    STDMETHOD(QuickActivate)(QACONTAINER*, QACONTROL*) override { return E_NOTIMPL; }
    STDMETHOD(SetContentExtent)(LPSIZEL s) override { return static_cast<T*>(this)->IOleObject_SetExtent(DVASPECT_CONTENT, s); }
    STDMETHOD(GetContentExtent)(LPSIZEL s) override { return static_cast<T*>(this)->IOleObject_GetExtent(DVASPECT_CONTENT, s); }
};

namespace orvplat::atl {
// The registered type information of a coclass of a type library (newest version).
HRESULT GetCoClassTypeInfo(const GUID& libid, WORD major, WORD minor, const CLSID& clsid, ITypeInfo** ppTI);
}  // namespace orvplat::atl

// Class information: the coclass from the registered type library and the control's
// default source (event) interface.
template <const CLSID* pcoclsid, const IID* psrcid, const GUID* plibid = &GUID_NULL, WORD wMajor = 1, WORD wMinor = 0>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    STDMETHOD(GetClassInfo)(ITypeInfo** pptinfo) override
    {
        if (!pptinfo)
            return E_POINTER;
        *pptinfo = nullptr;
        return ::orvplat::atl::GetCoClassTypeInfo(*plibid, wMajor, wMinor, *pcoclsid, pptinfo);
    }
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (!pGUID)
            return E_POINTER;
        *pGUID = GUID_NULL;
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        if (IsEqualGUID(*psrcid, GUID_NULL))
            return E_FAIL;
        *pGUID = *psrcid;
        return S_OK;
    }
};

// ---- connection points: one per outgoing (event) interface, each keeping the sinks advised
// to it; events are fired as IDispatch::Invoke on every sink.

namespace orvplat::atl {

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* owner, const IID& iid) : m_owner(owner), m_iid(iid) {}
    virtual ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // Its life is its container's: references count on the container.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return m_owner->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_owner->Release(); }
    STDMETHOD(GetConnectionInterface)(IID* pIID) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHOD(Unadvise)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override;

    const IID& Iid() const { return m_iid; }
    // Invokes the member on every sink, with the arguments in declared order; S_OK when
    // every sink took it.
    HRESULT Fire(DISPID dispid, const std::vector<CComVariant>& args);
    size_t SinkCount() const { return m_sinks.size(); }
    void UnadviseAll();

private:
    IConnectionPointContainer* m_owner;
    IID m_iid;
    std::vector<std::pair<DWORD, CComPtr<IDispatch>>> m_sinks;
    DWORD m_nextCookie = 1;
};

}  // namespace orvplat::atl

// The container of a control's connection points; T names its event interfaces with
// AddConnectionPoint in its constructor.
template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    ~IConnectionPointContainerImpl()
    {
        for (orvplat::atl::ConnectionPoint* cp : m_points)
            delete cp;
    }
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        for (orvplat::atl::ConnectionPoint* cp : m_points) {
            if (IsEqualIID(cp->Iid(), riid)) {
                *ppCP = cp;
                cp->AddRef();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }

protected:
    void AddConnectionPoint(const IID& iid) { m_points.push_back(new orvplat::atl::ConnectionPoint(this, iid)); }
    // Fires an event of the interface to its sinks.
    HRESULT FireEvent(const IID& iid, DISPID dispid, const std::vector<CComVariant>& args = {})
    {
        for (orvplat::atl::ConnectionPoint* cp : m_points)
            if (IsEqualIID(cp->Iid(), iid))
                return cp->Fire(dispid, args);
        return CONNECT_E_NOCONNECTION;
    }
    void UnadviseAll()
    {
        for (orvplat::atl::ConnectionPoint* cp : m_points)
            cp->UnadviseAll();
    }

private:
    std::vector<orvplat::atl::ConnectionPoint*> m_points;
};

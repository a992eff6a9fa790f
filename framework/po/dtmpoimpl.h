// DTMPOImpl: the framework's class template of a DTM's ActiveX presentation object, over the
// class itself, its class id, its resource-library list, its frame dialog (DTMPOStyleGuideDlg
// or DTMPOStyleGuideDlg2) and its document.
//
// It is an ATL composite control on dialog 1000 of the module it is compiled into (window-only;
// its natural extent is the dialog's size, converted from dialog units to pixels and then to
// HIMETRIC), with the standard control interfaces, IDtmActiveXControl and IDtmOrvPO. Its parts
// are made in this order: the composite control with its interfaces, the resource-library
// list, the frame dialog, the document, the COM object root; they go in the reverse order.
// Every method of the two DTM interfaces switches to the module's class-library state and
// forwards to the frame dialog's DTMPO member <Interface>_<Method>, returning its HRESULT.
//
// The messages of the control's window go to the frame dialog in this order (each handled,
// result 0): WM_COMMAND, the mouse messages, WM_SIZE, and (main frame dialog only) WM_TIMER and
// WM_USER+200 to +203 to OnDTMPOMessage; the frame's kDTMPOMsgShowItem to ShowItem (result 1
// when shown); WM_NOTIFY with TBN_DROPDOWN from any control (main
// frame dialog only) and with the tree notifications from control 2502 to OnDTMPONotify;
// WM_CTLCOLORSTATIC to OnControlColorStatic with its result and handled flag. The rest goes to
// the composite control.
//
// The class supplies the presentation object's own hook slots: 3 (empty), 13 to 19 and 41
// here; the device-specific slots from 42 on are the derived class's.
#pragma once

#include <type_traits>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "framework/resources/resourcemanager.h"
#include "platform/com/atlctl.h"
#include "platform/com/atlmodule.h"
#include "platform/com/dispatchimpl.h"
#include "platform/mfc/modulestate.h"

namespace OrvFDT::po_detail {

// Holders that put the list and the document where the construction order wants them.
template <class L>
struct DLLListPart {
    L m_DLLList;
};
template <class D>
struct DocumentPart {
    D m_XmtrDoc;
};

// The two DTM interfaces: each method reaches the framework member through a layer of its own,
// so that no method shares a slot with a hook of the same name.
template <class T>
class DtmActiveXControlForwarder : public IDispatchImpl<IDtmActiveXControl, &IID_IDtmActiveXControl, &LIBID_FDT100, 1, 0> {
public:
    STDMETHODIMP Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return Self()->IDtmActiveXControl_Init(invokeId, functionCall, dtm, result);
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return Self()->IDtmActiveXControl_PrepareTorelease(result);
    }

private:
    DTMPO* Self() { return static_cast<T*>(this); }
};

template <class T>
class DtmOrvPOForwarder : public IDispatchImpl<IDtmOrvPO, &IID_IDtmOrvPO, &LIBID_ORVFDT, 1, 0> {
public:
#define ORV_PO_FORWARD(method, params, args)                \
    STDMETHODIMP method params override                     \
    {                                                       \
        AFX_MANAGE_STATE(AfxGetStaticModuleState());        \
        return Self()->IDtmOrvPO_##method args;             \
    }
    ORV_PO_FORWARD(OnUploadFinished, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnDownloadFinished, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(NavigationContext, (IDtmOrvPONavigation * navigation), (navigation))
    ORV_PO_FORWARD(OnRegisteredParametersChanged, (LONG cycle), (cycle))
    ORV_PO_FORWARD(OnOnlineStateChanged, (VARIANT_BOOL online), (online))
    ORV_PO_FORWARD(OnCommandGroupLoaded, (SHORT group), (group))
    ORV_PO_FORWARD(OnDeviceCommandFinished, (DeviceCommand command, VARIANT_BOOL result), (command, result))
    ORV_PO_FORWARD(OnParamChanged,
                   (BSTR name, databaseSource source, VARIANT value, BSTR storageText, paramStatus storage,
                    BSTR deviceText, paramStatus device),
                   (name, source, value, storageText, storage, deviceText, device))
    ORV_PO_FORWARD(OnDTMSettingChanged, (BSTR ocxid), (ocxid))
    ORV_PO_FORWARD(OnReceiveMessage, (BSTR message), (message))
    ORV_PO_FORWARD(SetAuditTrailCurrentFocus, (VARIANT_BOOL current), (current))
    ORV_PO_FORWARD(OnReconnectDone, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnExchangeParamProgress, (SHORT percent, VARIANT_BOOL done), (percent, done))
    ORV_PO_FORWARD(OnStartPOTimer, (SHORT task), (task))
    ORV_PO_FORWARD(OnStopPOTimer, (SHORT task), (task))
    ORV_PO_FORWARD(OnLockDataSet, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnUnlockDataSet, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnConnectState, (LONG state), (state))
    ORV_PO_FORWARD(OnGetOCXId, (BSTR * ocxid), (ocxid))
    ORV_PO_FORWARD(OnSetParentOCXId, (BSTR ocxid), (ocxid))
    ORV_PO_FORWARD(OnUploadStart, (VARIANT_BOOL byPO), (byPO))
    ORV_PO_FORWARD(OnDownloadStart, (VARIANT_BOOL byPO), (byPO))
    ORV_PO_FORWARD(OnCommunicationSetUploadFinished, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnAfterConnectUploadStarted, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnAfterConnectUploadFinished, (VARIANT_BOOL success), (success))
    ORV_PO_FORWARD(OnCancelIODone, (VARIANT_BOOL upload), (upload))
    ORV_PO_FORWARD(OnInvokeFunction, (LONG functionId), (functionId))
    ORV_PO_FORWARD(OnPrepareToReleaseCommunication, (VARIANT_BOOL * success), (success))
    ORV_PO_FORWARD(OnSubExchangeDone, (VARIANT_BOOL upload, VARIANT_BOOL lastRequest, SAFEARRAY** names, SHORT error),
                   (upload, lastRequest, names, error))
    ORV_PO_FORWARD(OnBOUpDownloadRequest, (VARIANT_BOOL upload, VARIANT_BOOL* result), (upload, result))
#undef ORV_PO_FORWARD

private:
    DTMPO* Self() { return static_cast<T*>(this); }
};

}  // namespace OrvFDT::po_detail

namespace OrvFDT {

template <class T, const CLSID* pclsid, class DLLList, class FrameDlg, class Doc>
class DTMPOImpl : public CComCompositeControl<T>,
                  public IViewObjectExImpl<T>,
                  public IOleInPlaceObjectWindowlessImpl<T>,
                  public IOleInPlaceActiveObjectImpl<T>,
                  public IOleControlImpl<T>,
                  public IOleObjectImpl<T>,
                  public IPersistStreamInitImpl<T>,
                  public ISpecifyPropertyPagesImpl<T>,
                  public IQuickActivateImpl<T>,
                  public IPersistStorageImpl<T>,
                  public IDataObjectImpl<T>,
                  public IProvideClassInfo2Impl<pclsid, &GUID_NULL>,
                  public po_detail::DtmActiveXControlForwarder<T>,
                  public po_detail::DtmOrvPOForwarder<T>,
                  public po_detail::DLLListPart<DLLList>,
                  public FrameDlg,
                  public po_detail::DocumentPart<Doc>,
                  public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<T, pclsid> {
    static_assert(std::is_base_of_v<DTMPO, FrameDlg>, "the frame dialog is a DTMPO");
    // The main frame dialog hands on the timer, the user messages and the toolbar's drop-down.
    static constexpr bool kMainFrameDialog = std::is_base_of_v<DTMPOStyleGuideDlg, FrameDlg>;

public:
    enum { IDD = 1000 };

    DTMPOImpl()
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        this->m_bWindowOnly = true;
        ComputeExtent();
        this->ConnectXmtrDoc(&this->m_XmtrDoc);
        this->m_XmtrDoc.ConnectDTMPO(static_cast<DTMPO*>(this));
        // Missing libraries are not reported here; LoadResourceDLLs reports them.
        this->m_DLLList.Attach(g_pModuleResourceManager);
        this->m_DLLList.Load(this->languageId(), nullptr, false);
    }

    BEGIN_COM_MAP(DTMPOImpl)
    COM_INTERFACE_ENTRY2(IDispatch, IDtmActiveXControl)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IPersistStreamInit)
    COM_INTERFACE_ENTRY2(IPersist, IPersistStreamInit)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IPersistStorage)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IDtmActiveXControl)
    COM_INTERFACE_ENTRY(IDtmOrvPO)
    END_COM_MAP()

    BEGIN_MSG_MAP(DTMPOImpl)
    MESSAGE_HANDLER(WM_COMMAND, OnPOMessage)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnPOMessage)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnPOMessage)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnPOMessage)
    MESSAGE_HANDLER(WM_SIZE, OnPOMessage)
    MESSAGE_HANDLER(WM_TIMER, OnPOMainMessage)
    MESSAGE_RANGE_HANDLER(WM_USER + 200, WM_USER + 203, OnPOMainMessage)
    MESSAGE_HANDLER(kDTMPOMsgShowItem, OnPOShowItem)
    MESSAGE_HANDLER(WM_NOTIFY, OnPONotify)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnPOControlColorStatic)
    CHAIN_MSG_MAP(CComCompositeControl<T>)
    END_MSG_MAP()

    // ---- the COM object's life
    HRESULT FinalConstruct()
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return this->OnFinalConstruct();
    }
    void FinalRelease()
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        this->OnFinalRelease();
        // The window goes while the frame dialog is still there to see it go.
        this->IOleInPlaceObject_InPlaceDeactivate();
        this->m_spClientSite.Release();
    }

    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        HWND window = CComCompositeControl<T>::CreateControlWindow(hWndParent, rcPos);
        if (window)
            this->OnControlWindowCreated(window);
        return window;
    }

    // The framework's drawing first, the extent again, then the composite control's.
    HRESULT OnDraw(ATL_DRAWINFO& di) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        DTMPO::OnDraw(di);
        ComputeExtent();
        return CComCompositeControl<T>::OnDraw(di);
    }

    // ---- the presentation object's own hook slots
    void OnDTMPOPrepare() override {}
    bool IsControlWindow() override { return this->m_hWnd && ::IsWindow(this->m_hWnd); }
    HWND GetControlItem(int id) override { return this->m_hWnd ? ::GetDlgItem(this->m_hWnd, id) : nullptr; }
    IUnknown* GetUnknown() override { return this->GetControllingUnknown(); }
    CComModule* GetModule() override { return static_cast<CComModule*>(_pAtlModule); }
    ResourceManager* GetResourceManager() override { return g_pModuleResourceManager; }
    bool LoadResourceDLLs(LONG, bool) override
    {
        CString missing;
        const bool loaded = this->m_DLLList.Load(this->languageId(), &missing, true);
        if (!missing.IsEmpty()) {
            CString text;
            if (ResourceManager* resources = GetResourceManager())
                resources->LoadString(34702, text);
            this->ErrorMessage(text + missing);
        }
        return loaded;
    }
    void NotifyText(CString) override {}
    HWND OnDTMPOGetWindow() override { return this->m_hWnd; }

protected:
    LRESULT OnPOMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&)
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        FrameDlg::OnDTMPOMessage(uMsg, wParam, lParam);
        return 0;
    }
    LRESULT OnPOMainMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        if constexpr (!kMainFrameDialog) {
            bHandled = FALSE;
            return 0;
        }
        return OnPOMessage(uMsg, wParam, lParam, bHandled);
    }
    LRESULT OnPOShowItem(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return this->ShowItem(static_cast<int>(wParam)) ? 1 : 0;
    }
    LRESULT OnPONotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const bool tree = header && header->idFrom == static_cast<UINT_PTR>(kDTMPOTreeId) &&
                          (header->code == TVN_SELCHANGING || header->code == TVN_SELCHANGED ||
                           header->code == TVN_ITEMEXPANDING || header->code == TVN_ITEMEXPANDED);
        const bool dropDown = kMainFrameDialog && header && header->code == TBN_DROPDOWN;
        if (!tree && !dropDown) {
            bHandled = FALSE;
            return 0;
        }
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        bool handled = true;
        FrameDlg::OnDTMPONotify(static_cast<int>(header->idFrom), header, handled);
        return 0;
    }
    LRESULT OnPOControlColorStatic(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        bool handled = false;
        const LRESULT result = this->OnControlColorStatic(uMsg, wParam, lParam, handled);
        bHandled = handled ? TRUE : FALSE;
        return result;
    }

private:
    // The natural extent: dialog 1000 of this module in HIMETRIC; the control default when the
    // module has none.
    void ComputeExtent()
    {
        const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(ORV_THIS_MODULE(), MAKEINTRESOURCE(IDD));
        if (!t)
            return;
        const SIZE pixels = orvplat::DialogTemplateSizePixels(*t);
        SIZEL extent{};
        AtlPixelToHiMetric(&pixels, &extent);
        this->m_sizeExtent = extent;
        this->m_sizeNatural = extent;
    }
};

}  // namespace OrvFDT

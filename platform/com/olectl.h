// The OLE interfaces of embedded controls and their containers: the object and its client
// site, in-place activation, views, persistence to storages, data transfer, class
// information and connection points (events), with the records they pass.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/stream.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/window.h"

// The interfaces below name these types only through pointers, so a declaration is enough.
// IOleInPlaceActiveObject and IOleInPlaceUIWindow refer to each other, so one of them has to be
// declared ahead.
struct IMoniker;
struct IStorage;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IEnumFORMATETC;
struct IDropTarget;
struct IOleContainer;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;

typedef SIZE SIZEL;
typedef SIZE* LPSIZEL;
// A type of its own, unlike SIZEL, which is just SIZE: a RECT pointer does not convert to
// LPCRECTL. Draw and GetRect take RECTL, while the hit tests and the in-place calls take RECT.
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECTL* LPRECTL;
typedef const RECTL* LPCRECTL;
// A RECT used as four thicknesses, one for each side, and not as two corners: left = 20 reserves a
// strip 20 wide on the left edge.
typedef RECT BORDERWIDTHS;
typedef const RECT* LPCBORDERWIDTHS;
typedef HANDLE HOLEMENU;
typedef WORD CLIPFORMAT;

// Variable length: tdSize counts the whole block, and the offsets run from the start of the
// structure to data stored from tdData on. Copy tdSize bytes, since sizeof covers only the first
// byte of that data.
struct DVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    // A set of bits in a request, naming the media the caller can take. In STGMEDIUM the same
    // field holds the one medium actually used.
    DWORD tymed;
};

// tymed tells which union member is valid, so read it first. It also decides how the content is
// freed.
struct STGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    // When null, whoever owns the medium frees its content; otherwise the content belongs to the
    // provider and is given up by releasing this pointer. Doing both would free it twice.
    IUnknown* pUnkForRelease;
};

struct LOGPALETTE;

struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};
typedef OLEINPLACEFRAMEINFO* LPOLEINPLACEFRAMEINFO;

// Counts of top-level menus by group. The container fills entries 0, 2 and 4, the object 1, 3 and
// 5. With container counts 1, 2 and 1 and two object menus in group 1, group 3 starts at menu
// position 1 + 2 + 2 = 5.
struct OLEMENUGROUPWIDTHS {
    LONG width[6];
};
typedef OLEMENUGROUPWIDTHS* LPOLEMENUGROUPWIDTHS;

struct CONTROLINFO {
    ULONG cb;
    void* hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};

// The callee allocates the array and the caller frees it with CoTaskMemFree. The two may sit in
// different modules, so both must use the task allocator rather than new and delete.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;  // CoTaskMemAlloc'ed
};

struct QACONTAINER;
struct QACONTROL;
struct DVEXTENTINFO {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};

// Verbs.
#define OLEIVERB_PRIMARY (0L)
// Negative numbers are the predefined verbs passed to DoVerb; positive ones are left for the
// object's own verbs.
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)

// Alternatives for the dwSaveOption of Close, not bits to combine.
#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define OLECLOSE_PROMPTSAVE 2

// Single bits, so SetAdvise can take several in one mask; a drawing or extent call deals with one
// aspect at a time.
#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

// OLEMISC flags; the presentation objects register 131473 (0x20191).
#define OLEMISC_RECOMPOSEONRESIZE 0x1
#define OLEMISC_ONLYICONIC 0x2
#define OLEMISC_INSERTNOTREPLACE 0x4
#define OLEMISC_STATIC 0x8
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_CANLINKBYOLE1 0x20
#define OLEMISC_ISLINKOBJECT 0x40
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_ALWAYSRUN 0x800
#define OLEMISC_ACTSLIKEBUTTON 0x1000
#define OLEMISC_ACTSLIKELABEL 0x2000
#define OLEMISC_NOUIACTIVATE 0x4000
#define OLEMISC_ALIGNABLE 0x8000
#define OLEMISC_SIMPLEFRAME 0x10000
// Asks the container to call SetClientSite before InitNew or Load, so that the object can reach
// its site while loading. The 0x20191 above is this flag plus 0x100, 0x80, 0x10 and 0x1: activate
// when visible, inside out, cannot link inside, recompose on resize.
#define OLEMISC_SETCLIENTSITEFIRST 0x20000

#define USERCLASSTYPE_FULL 1
#define USERCLASSTYPE_SHORT 2

#define VIEWSTATUS_OPAQUE 1
#define VIEWSTATUS_SOLIDBKGND 2

// Passed to GetGUID to get the IID of the default event interface, which the caller can then hand
// to FindConnectionPoint.
#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

#define OLE_E_NOCONNECTION ((HRESULT)0x80040004L)
#define OLE_E_NOTRUNNING ((HRESULT)0x80040005L)
#define OLE_E_NOT_INPLACEACTIVE ((HRESULT)0x80040010L)
// The top bit is clear, so SUCCEEDED accepts it even though the verb was not recognised. It shares
// the low word 0x0180 with OLEOBJ_E_NOVERBS, so HRESULT_CODE alone cannot tell them apart.
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)
#define OLEOBJ_E_NOVERBS ((HRESULT)0x80040180L)
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#define VIEW_E_DRAW ((HRESULT)0x80040140L)

// These values are the published COM ids; a changed digit makes QueryInterface fail against
// components built elsewhere. Many of them differ only in Data1, so check that field first when
// adding one.
inline constexpr IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleInPlaceObjectWindowless = {0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleInPlaceActiveObject = {0x00000117, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IViewObject2 = {0x00000127, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IViewObjectEx = {0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISpecifyPropertyPages = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IQuickActivate = {0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
inline constexpr IID IID_IProvideClassInfo = {0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2 = {0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

inline constexpr IID IID_IAdviseSink = {0x0000010F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The notifications return nothing, so a sink cannot report a failure to the sender. The medium
// given to OnDataChange still belongs to the sender and must not be freed by the sink.
struct IAdviseSink : public IUnknown {
    STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) = 0;
    STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) = 0;
    STDMETHOD_(void, OnRename)(IMoniker* pmk) = 0;
    STDMETHOD_(void, OnSave)() = 0;
    STDMETHOD_(void, OnClose)() = 0;
};
// Lets __uuidof accept the interface or a pointer to it. The general UuidOf template has no
// definition, so an interface without this line fails to compile there.
ORV_UUIDOF(IAdviseSink, IID_IAdviseSink);

// Inherited without virtual, so a class implementing both IOleInPlaceObject and
// IOleInPlaceActiveObject holds two IOleWindow bases. A cast to IOleWindow or IUnknown must go
// through one of them, and QueryInterface should pick the same one for IUnknown each time.
struct IOleWindow : public IUnknown {
    STDMETHOD(GetWindow)(HWND* phwnd) = 0;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) = 0;
};
ORV_UUIDOF(IOleWindow, IID_IOleWindow);

struct IOleInPlaceObject : public IOleWindow {
    STDMETHOD(InPlaceDeactivate)() = 0;
    STDMETHOD(UIDeactivate)() = 0;
    // The position rectangle sets the object's size and scale, the clip rectangle only what may
    // show. With a position 200 wide and a clip 150 wide, the object still lays out for 200 and
    // loses the last 50.
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    STDMETHOD(ReactivateAndUndo)() = 0;
};
ORV_UUIDOF(IOleInPlaceObject, IID_IOleInPlaceObject);

struct IOleInPlaceObjectWindowless : public IOleInPlaceObject {
    // For an object without a window of its own: the container forwards the messages. The HRESULT
    // says whether the message was handled (S_FALSE if not), and plResult carries the window
    // procedure's answer.
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) = 0;
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) = 0;
};
ORV_UUIDOF(IOleInPlaceObjectWindowless, IID_IOleInPlaceObjectWindowless);

struct IOleInPlaceActiveObject : public IOleWindow {
    // S_OK means the key was used up, S_FALSE that the caller should go on with it. Both pass
    // SUCCEEDED, so compare with S_OK.
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) = 0;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) = 0;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) = 0;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) = 0;
    STDMETHOD(EnableModeless)(BOOL fEnable) = 0;
};
ORV_UUIDOF(IOleInPlaceActiveObject, IID_IOleInPlaceActiveObject);

struct IOleInPlaceUIWindow : public IOleWindow {
    STDMETHOD(GetBorder)(LPRECT lprectBorder) = 0;
    // Only asks whether the space could be granted; SetBorderSpace is the call that claims it.
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS pborderwidths) = 0;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS pborderwidths) = 0;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) = 0;
};
ORV_UUIDOF(IOleInPlaceUIWindow, IID_IOleInPlaceUIWindow);

struct IOleInPlaceFrame : public IOleInPlaceUIWindow {
    STDMETHOD(InsertMenus)(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) = 0;
    STDMETHOD(SetMenu)(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) = 0;
    STDMETHOD(RemoveMenus)(HMENU hmenuShared) = 0;
    STDMETHOD(SetStatusText)(LPCOLESTR pszStatusText) = 0;
    STDMETHOD(EnableModeless)(BOOL fEnable) = 0;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg, WORD wID) = 0;
};
ORV_UUIDOF(IOleInPlaceFrame, IID_IOleInPlaceFrame);

// Activation runs CanInPlaceActivate, OnInPlaceActivate, then OnUIActivate, and is undone in
// reverse with OnUIDeactivate before OnInPlaceDeactivate. A refusal from CanInPlaceActivate is
// S_FALSE, so SUCCEEDED is the wrong test.
struct IOleInPlaceSite : public IOleWindow {
    STDMETHOD(CanInPlaceActivate)() = 0;
    STDMETHOD(OnInPlaceActivate)() = 0;
    STDMETHOD(OnUIActivate)() = 0;
    // Both interface pointers come back with a reference for the caller to release. ppDoc receives
    // null when the document window is the frame window itself.
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
    STDMETHOD(Scroll)(SIZE scrollExtant) = 0;
    STDMETHOD(OnUIDeactivate)(BOOL fUndoable) = 0;
    STDMETHOD(OnInPlaceDeactivate)() = 0;
    STDMETHOD(DiscardUndoState)() = 0;
    STDMETHOD(DeactivateAndUndo)() = 0;
    // The container replies by calling SetObjectRects on the object, possibly before this call
    // returns, so the object must be ready to be re-entered.
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) = 0;
};
ORV_UUIDOF(IOleInPlaceSite, IID_IOleInPlaceSite);

struct IOleClientSite : public IUnknown {
    STDMETHOD(SaveObject)() = 0;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) = 0;
    STDMETHOD(ShowObject)() = 0;
    STDMETHOD(OnShowWindow)(BOOL fShow) = 0;
    STDMETHOD(RequestNewObjectLayout)() = 0;
};
ORV_UUIDOF(IOleClientSite, IID_IOleClientSite);

struct IDataObject;

struct IOleObject : public IUnknown {
    // The object keeps a reference to its site while the container holds the object. Passing null
    // releases the site and breaks that cycle at shutdown.
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) = 0;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) = 0;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
    STDMETHOD(Close)(DWORD dwSaveOption) = 0;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) = 0;
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                      LPCRECT lprcPosRect) = 0;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) = 0;
    STDMETHOD(Update)() = 0;
    STDMETHOD(IsUpToDate)() = 0;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) = 0;
    // The string comes from the task allocator and the caller frees it with CoTaskMemFree.
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
    // Sizes here are in HIMETRIC, not pixels: at 96 dots per inch, a width of 96 pixels is passed
    // as 2540.
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    STDMETHOD(Unadvise)(DWORD dwConnection) = 0;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) = 0;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) = 0;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) = 0;
};
ORV_UUIDOF(IOleObject, IID_IOleObject);

struct IOleControl : public IUnknown {
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) = 0;
    STDMETHOD(OnMnemonic)(MSG* pMsg) = 0;
    // DISPID_UNKNOWN (-1) stands for more than one changed property, so the control should then
    // read again all the ambient values it uses.
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) = 0;
    // Calls nest: after two with TRUE, events resume only at the second FALSE. A control therefore
    // keeps a count, not a flag.
    STDMETHOD(FreezeEvents)(BOOL bFreeze) = 0;
};
ORV_UUIDOF(IOleControl, IID_IOleControl);

// Called now and then during a long Draw; FALSE asks it to stop. It is a plain function pointer,
// so any state of the caller travels in dwContinue.
typedef BOOL (*ViewObjectContinue)(ULONG_PTR dwContinue);

struct IViewObject : public IUnknown {
    // lprcWBounds matters only when hdcDraw is a metafile context and is null otherwise.
    // lprcBounds is the rectangle to draw into.
    STDMETHOD(Draw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                    HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, ViewObjectContinue pfnContinue,
                    ULONG_PTR dwContinue) = 0;
    STDMETHOD(GetColorSet)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                           LOGPALETTE** ppColorSet) = 0;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) = 0;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) = 0;
    // Holds one sink: a new call replaces the previous one and null removes it. Advise on
    // IOleObject instead keeps several, told apart by their cookies.
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) = 0;
};
ORV_UUIDOF(IViewObject, IID_IViewObject);

struct IViewObject2 : public IViewObject {
    // Differs in its parameters from GetExtent of IOleObject, so a class with both interfaces must
    // implement both overloads or it stays abstract.
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) = 0;
};
ORV_UUIDOF(IViewObject2, IID_IViewObject2);

struct IViewObjectEx : public IViewObject2 {
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) = 0;
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) = 0;
    // The HRESULT only reports whether the test ran; hit or miss is in pHitResult.
    STDMETHOD(QueryHitPoint)(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) = 0;
    STDMETHOD(QueryHitRect)(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
                            DWORD* pHitResult) = 0;
    STDMETHOD(GetNaturalExtent)(DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                DVEXTENTINFO* pExtentInfo, LPSIZEL pSizel) = 0;
};
ORV_UUIDOF(IViewObjectEx, IID_IViewObjectEx);

// An instance gets one call of either InitNew or Load. After Save it must not write to its storage
// until SaveCompleted, and after HandsOffStorage it holds no storage until SaveCompleted passes
// one in.
struct IPersistStorage : public IPersist {
    // S_OK means changed and S_FALSE unchanged; both count as success, so SUCCEEDED would report
    // any object as changed.
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(InitNew)(IStorage* pStg) = 0;
    STDMETHOD(Load)(IStorage* pStg) = 0;
    STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    STDMETHOD(SaveCompleted)(IStorage* pStgNew) = 0;
    STDMETHOD(HandsOffStorage)() = 0;
};
ORV_UUIDOF(IPersistStorage, IID_IPersistStorage);

struct IDataObject : public IUnknown {
    // The object allocates the medium and the caller releases it. In GetDataHere the caller
    // supplies the medium and the object only fills it.
    STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    STDMETHOD(QueryGetData)(FORMATETC* pformatetc) = 0;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    // With fRelease TRUE a successful call passes the medium to the object, which frees it; with
    // FALSE it stays with the caller.
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    STDMETHOD(DUnadvise)(DWORD dwConnection) = 0;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) = 0;
};
ORV_UUIDOF(IDataObject, IID_IDataObject);

struct ISpecifyPropertyPages : public IUnknown {
    STDMETHOD(GetPages)(CAUUID* pPages) = 0;
};
ORV_UUIDOF(ISpecifyPropertyPages, IID_ISpecifyPropertyPages);

struct IQuickActivate : public IUnknown {
    // Bundles the setup calls between container and control into one exchange. A container falls
    // back to the separate calls when the control lacks this interface.
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) = 0;
    STDMETHOD(SetContentExtent)(LPSIZEL pSizel) = 0;
    STDMETHOD(GetContentExtent)(LPSIZEL pSizel) = 0;
};
ORV_UUIDOF(IQuickActivate, IID_IQuickActivate);

struct IProvideClassInfo : public IUnknown {
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) = 0;
};
ORV_UUIDOF(IProvideClassInfo, IID_IProvideClassInfo);

struct IProvideClassInfo2 : public IProvideClassInfo {
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) = 0;
};
ORV_UUIDOF(IProvideClassInfo2, IID_IProvideClassInfo2);

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IConnectionPoint : public IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) = 0;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) = 0;
    // The sink comes as IUnknown, and the connection point queries it for the interface named by
    // GetConnectionInterface; a sink without it gets CONNECT_E_CANNOTCONNECT. The reference kept
    // on the sink lasts until Unadvise with the returned cookie, so a sink that also holds the
    // source forms a cycle until then.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    STDMETHOD(Unadvise)(DWORD dwCookie) = 0;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) = 0;
};
ORV_UUIDOF(IConnectionPoint, IID_IConnectionPoint);

struct IConnectionPointContainer : public IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) = 0;
    // riid is the event interface the sink implements, not one the source does. An unsupported one
    // gives CONNECT_E_NOCONNECTION.
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) = 0;
};
ORV_UUIDOF(IConnectionPointContainer, IID_IConnectionPointContainer);

// HIMETRIC (0.01 mm) and pixels at the platform's 96 dots per inch.
void AtlPixelToHiMetric(const SIZEL* lpSizeInPix, LPSIZEL lpSizeInHiMetric);
// One pixel is 2540 / 96, about 26.46 units, so whole numbers lose the fraction: 1000 HIMETRIC is
// about 37.8 pixels. Keep the original size instead of converting back and forth, or it may drift.
void AtlHiMetricToPixel(const SIZEL* lpSizeInHiMetric, LPSIZEL lpSizeInPix);

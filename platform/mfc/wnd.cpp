/*
 * Connects CWnd objects to platform windows and routes their messages. A permanent map links a
 * handle to the object attached to it, and a temporary map owns wrappers made on demand for other
 * windows. AfxWndProc finds the object, records the message on a per-thread stack and calls
 * WindowProc, which tries the message map through OnWndMsg and otherwise falls back to the
 * window's previous procedure. Notifications from controls can be reflected to the control's own
 * object. The message stack lets Default and ReflectLastMsg repeat the message in progress, so
 * both only work while one is being handled.
 */
#include "platform/mfc/wnd.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/platlog.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// The permanent map holds at most one object per window and does not own it. The temporary map
// owns its wrappers and frees them when the window is destroyed.
struct Maps {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::vector<std::unique_ptr<CWnd>>> temporary;
};

void ForgetWindow(HWND hwnd);

// The first call also registers ForgetWindow, so no entry can exist before its clean-up is in
// place.
Maps& M()
{
    static Maps* maps = [] {
        auto* m = new Maps();  // lives as long as the process: windows may outlive static objects
        orvplat::AddDestroyListener(ForgetWindow);
        return m;
    }();
    return *maps;
}

// A handler that sends another message causes a nested AfxWndProc call, so this is a stack and not
// a single value.
thread_local std::vector<MSG> t_current;  // messages being processed, innermost last
thread_local HWND t_lockout = nullptr;     // the window whose UpdateData is running
bool g_controlContainer = false;

const char* const kDefaultClass = "AfxWnd";

// The function-local static makes registration happen once, on the first CreateEx. The class uses
// DefWindowProc; AfxWndProc is put in front of it for each window when an object attaches with
// subclassing.
void EnsureDefaultClass()
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = kDefaultClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
}

// The wrapper's type follows the kind of control, so a caller may cast the CWnd* it gets for a
// button to CButton*. Windows of other kinds get a plain CWnd.
std::unique_ptr<CWnd> MakeTemporary(HWND hwnd)
{
    using orvplat::ControlKind;
    switch (orvplat::KindOfWindow(hwnd)) {
    case ControlKind::Button: return std::make_unique<CButton>();
    case ControlKind::Edit: return std::make_unique<CEdit>();
    case ControlKind::Static: return std::make_unique<CStatic>();
    case ControlKind::ComboBox: return std::make_unique<CComboBox>();
    case ControlKind::ListBox: return std::make_unique<CListBox>();
    case ControlKind::ScrollBar: return std::make_unique<CScrollBar>();
    case ControlKind::ListView: return std::make_unique<CListCtrl>();
    case ControlKind::TreeView: return std::make_unique<CTreeCtrl>();
    case ControlKind::UpDown: return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::Progress: return std::make_unique<CProgressCtrl>();
    case ControlKind::TrackBar: return std::make_unique<CSliderCtrl>();
    case ControlKind::DateTime: return std::make_unique<CDateTimeCtrl>();
    case ControlKind::Tab: return std::make_unique<CTabCtrl>();
    case ControlKind::ToolBar: return std::make_unique<CToolBarCtrl>();
    case ControlKind::ToolTip: return std::make_unique<CToolTipCtrl>();
    default: return std::make_unique<CWnd>();
    }
}

}  // namespace

// Private access for the window procedure and the destroy listener.
struct CWndAccess {
    // Clears the fields without touching the window, which is already going. With m_hWnd null,
    // ~CWnd will not try to destroy it again.
    static void Forget(CWnd* w)
    {
        w->m_hWnd = nullptr;
        w->m_pfnSuper = nullptr;
    }
    static void MarkTemporary(CWnd* w, HWND hwnd)
    {
        // This flag makes ~CWnd leave the window alone, since a wrapper only refers to a window
        // that belongs to someone else.
        w->m_temporary = true;
        w->m_hWnd = hwnd;
    }
};

namespace {

// Called by the platform when a window is destroyed. A subclassed window has normally left the
// permanent map by then, through WM_NCDESTROY in AfxWndProc. The temporary wrappers are deleted
// here, so a pointer from FromHandle must not be kept beyond the life of its window.
void ForgetWindow(HWND hwnd)
{
    Maps& m = M();
    if (auto it = m.permanent.find(hwnd); it != m.permanent.end()) {
        CWndAccess::Forget(it->second);  // attached without subclassing; nothing told it
        m.permanent.erase(it);
    }
    if (auto it = m.temporary.find(hwnd); it != m.temporary.end()) {
        for (auto& w : it->second)
            CWndAccess::Forget(w.get());
        m.temporary.erase(it);
    }
}

// Looks only for a permanent object, because a temporary wrapper is of a library class and has no
// handlers written for this control.
BOOL ReflectMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CWnd* w = CWnd::FromHandlePermanent(child);
    return w ? w->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

}  // namespace

// The window procedure of every subclassed window. A window with no attached object, for example
// one just detached, gets the platform's default handling.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    if (!w)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Kept until the handler returns, so that Default, GetCurrentMessage and ReflectLastMsg can
    // find the raw parameters that handlers receive only in decoded form.
    t_current.push_back(MSG{hwnd, message, wParam, lParam, GetMessageTime(), POINT{0, 0}});
    // Handlers run under the state of the module that was current when the object was attached,
    // whichever module sent the message.
    AFX_MAINTAIN_STATE2 state(w->m_pModuleState ? w->m_pModuleState : AfxGetModuleState());
    LRESULT result = 0;
    try {
        result = w->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // As the class library does: an exception ends at the window, not in the platform.
        orvplat::LogFormat("window message 0x%04X: %s", message, e->GetMessage().GetString());
        e->Delete();
        // An answer of -1 to WM_CREATE makes window creation fail, so an object whose OnCreate
        // threw is not left with a half-built window.
        result = message == WM_CREATE ? -1 : 0;
    }
    t_current.pop_back();
    // WM_NCDESTROY is the last message of a window. The map is asked again because a handler may
    // have detached or deleted the object, and the pointer is only compared, not followed, before
    // that is known.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == w) {
        // Detaching comes first, so that an object deleted by PostNcDestroy has no handle left for
        // ~CWnd to destroy. Nothing may touch w after that call.
        w->DetachPermanent();
        w->PostNcDestroy();  // may delete the object
    }
    return result;
}

// Compares before setting, so a control that already shows the text is not repainted and sends no
// change notification. A null text counts as empty.
void AfxSetWindowText(HWND hWndCtrl, LPCTSTR lpszNew)
{
    const std::string wanted = lpszNew ? lpszNew : "";
    char old[256];
    // Texts that do not fit the comparison buffer are always set.
    if (wanted.size() >= sizeof old || GetWindowText(hWndCtrl, old, sizeof old) != static_cast<int>(wanted.size()) ||
        wanted != old)
        SetWindowText(hWndCtrl, wanted.c_str());
}

namespace orvplat {
void InstallControlContainer();  // platform/mfc/oledisp.cpp
}

// The flag makes repeated calls harmless: the container is installed on the first one only.
void AfxEnableControlContainer()
{
    if (!g_controlContainer)
        orvplat::InstallControlContainer();
    g_controlContainer = true;
}

namespace orvplat {

bool ControlContainerEnabled() { return g_controlContainer; }

namespace msgmap {

CWnd* WndFromHandle(HWND hwnd) { return hwnd ? CWnd::FromHandle(hwnd) : nullptr; }
CDC* DCFromHandle(HDC dc) { return dc ? CDC::FromHandle(dc) : nullptr; }

}  // namespace msgmap

}  // namespace orvplat

// --- CWnd ---

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The handle is saved because DetachPermanent clears m_hWnd. As the object is detached before
    // the window goes, its OnDestroy and PostNcDestroy are not called on this path; clean-up
    // needed in both cases belongs in the destructor too.
    if (m_hWnd && !m_temporary) {
        const HWND h = m_hWnd;
        DetachPermanent();  // no messages reach a half-destroyed object
        ::DestroyWindow(h);
    }
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

bool CWnd::AttachPermanent(HWND hwnd, bool subclass)
{
    Maps& m = M();
    // Keeps the link one to one: an object has at most one window, and a window at most one
    // permanent object.
    if (!hwnd || m_hWnd || m.permanent.count(hwnd)) {
        orvplat::LogFormat("CWnd: window %p is already attached", static_cast<void*>(hwnd));
        return false;
    }
    m_hWnd = hwnd;
    m.permanent[hwnd] = this;
    // Remembered for AfxWndProc, which switches to this state for each message.
    m_pModuleState = AfxGetModuleState();
    if (subclass) {
        m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
        // If AfxWndProc is installed already, storing it as the previous procedure would make
        // DefWindowProc call it again without end. The platform default takes its place.
        if (m_pfnSuper == AfxWndProc)
            m_pfnSuper = ::DefWindowProc;
        else
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
    return true;
}

void CWnd::DetachPermanent()
{
    // A second call finds no handle and does nothing, so the destructor, Detach and AfxWndProc can
    // each call it without checking.
    if (!m_hWnd)
        return;
    Maps& m = M();
    // The check against this keeps an object from removing an entry that belongs to another object
    // with the same handle.
    if (auto it = m.permanent.find(m_hWnd); it != m.permanent.end() && it->second == this)
        m.permanent.erase(it);
    // The old procedure is put back only while AfxWndProc is still the outermost one. If someone
    // subclassed the window later, restoring here would cut off their procedure; AfxWndProc then
    // stays in the chain and uses the default, as it finds no object.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)) == AfxWndProc)
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Maps& m = M();
    auto it = m.permanent.find(hwnd);
    return it == m.permanent.end() ? nullptr : it->second;
}

// Prefers the attached object and otherwise makes a wrapper once and reuses it: two calls for the
// same unattached button give the same CButton. The caller must not delete the result.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    // Without the IsWindow check a dead handle would get a wrapper, though its destroy notice,
    // which frees wrappers, has already passed.
    if (!hwnd || !::IsWindow(hwnd))
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    auto& list = M().temporary[hwnd];
    if (list.empty()) {
        auto w = MakeTemporary(hwnd);
        CWndAccess::MarkTemporary(w.get(), hwnd);
        list.push_back(std::move(w));
    }
    return list.back().get();
}

// Attaches without subclassing: the object can operate the window, but messages do not reach its
// message map. The object also takes over the window, so call Detach first if the window should
// outlive it.
BOOL CWnd::Attach(HWND hwnd) { return AttachPermanent(hwnd, false) ? TRUE : FALSE; }

HWND CWnd::Detach()
{
    // Read before DetachPermanent clears it. The window lives on, and the caller is now
    // responsible for it.
    const HWND h = m_hWnd;
    DetachPermanent();  // a subclassed window gets its own procedure back
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || !AttachPermanent(hwnd, true))
        return FALSE;
    // Runs after the attachment, so an override can already use m_hWnd and send messages to the
    // control.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    const HWND h = m_hWnd;
    DetachPermanent();
    return h;
}

// Adds WS_CHILD whatever style is given, and passes the context on as the window's creation
// parameter.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the rectangle into a position and a size: {10, 20, 110, 50} becomes x 10, y 20, width
    // 100, height 30. For a child window the menu argument carries the control ID, hence the cast
    // of nID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd) {
        orvplat::LogLine("CWnd::CreateEx: the object has a window already");
        return FALSE;
    }
    EnsureDefaultClass();
    // Filled by position in the order of the Win32 structure, where height comes before width and
    // y before x.
    CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                    static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    // An override may change any field of cs, and the changed values are used below. If it
    // refuses, PostNcDestroy may delete the object, so nothing may use this afterwards.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // The hook attaches the object during the creation call and not after it, so that messages
    // sent while the window is being created can already reach its handlers.
    const HWND hwnd = orvplat::CreateWindowWithHook(
        cs.dwExStyle, cs.lpszClass ? cs.lpszClass : kDefaultClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
        cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams,
        [this](HWND h) { AttachPermanent(h, true); });
    // Tests the local handle and not m_hWnd, because after a failed creation the object may have
    // deleted itself.
    return hwnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Destroying the window leads to PostNcDestroy for a subclassed object, so a class that
    // deletes itself there is gone when this returns.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
// Does nothing here, so a plain CWnd outlives its window. Classes made with new that should go
// with their window override it to delete themselves.
void CWnd::PostNcDestroy() {}
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Returns TRUE when a handler took the message, with its answer in *pResult; FALSE sends the
// message on to DefWindowProc. Commands and notifications take their own routes, as they are also
// offered to the control that sent them.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || !hdr->hwndFrom || !OnNotify(wParam, lParam, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    const AFX_MSGMAP* map = GetMessageMap();
    orvplat::msgmap::Call call{message, wParam, lParam, 0, 0, nullptr};
    // Folds the seven colour messages into one WM_CTLCOLOR entry and passes the control type as
    // the code: WM_CTLCOLOREDIT gives 1 and WM_CTLCOLORSTATIC gives 6. Here the parent's handler
    // comes first and the control second, the opposite of commands and notifications.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        call.code = message - WM_CTLCOLORMSGBOX;
        if (orvplat::msgmap::Dispatch(this, map, WM_CTLCOLOR, 0, 0, call, r)) {
            *pResult = r;
            return TRUE;
        }
        // Without a handler of its own the control may colour itself.
        if (ReflectMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    if (orvplat::msgmap::Dispatch(this, map, message, 0, 0, call, r)) {
        *pResult = r;
        return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed control gets its real behaviour from its previous procedure; calling the
    // platform default instead would leave a button or edit field without function.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const HWND hCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // Accelerators arrive with 1 in the high word and menus with 0; setting CN_COMMAND lets one
    // map entry serve both.
    if (!hCtrl) {
        nCode = CN_COMMAND;  // a menu or accelerator command
    } else {
        // While UpdateData fills the controls, their change notifications would call handlers that
        // see half-transferred data. TRUE counts them as handled.
        if (t_lockout == m_hWnd)
            return TRUE;  // raised by this window's own data exchange
        // The control's own object is asked first. If it handles the notification, the parent's
        // map does not see it.
        if (ReflectMsg(hCtrl, WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Follows the order of OnCommand: lockout, then the control itself, then this window's map by
// control ID and code. During the lockout *pResult is left as the caller set it, which is 0 in
// OnWndMsg.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (t_lockout == m_hWnd)
        return TRUE;
    if (ReflectMsg(hdr->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    LRESULT r = 0;
    const UINT id = static_cast<UINT>(hdr->idFrom);
    const orvplat::msgmap::Call call{WM_NOTIFY, wParam, lParam, id, hdr->code, pResult};
    if (!orvplat::msgmap::Dispatch(this, GetMessageMap(), WM_NOTIFY, hdr->code, id, call, r))
        return FALSE;
    *pResult = r;
    return TRUE;
}

// The point where a control class can override what happens to messages reflected from its parent;
// by default they go to the control's message map.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks up reflected messages under WM_REFLECT_BASE plus the message number, so a control's
// entries for its own notifications do not mix with those for its children. The ID is 0 because
// the sender is the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const AFX_MSGMAP* map = GetMessageMap();
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        const UINT code = HIWORD(wParam);
        const orvplat::msgmap::Call call{message, wParam, lParam, 0, code, nullptr};
        if (!orvplat::msgmap::Dispatch(this, map, WM_REFLECT_BASE + WM_COMMAND, code, 0, call, r))
            return FALSE;
        // OnCommand passes no result pointer, so it has to be checked here.
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        const orvplat::msgmap::Call call{message, wParam, lParam, 0, code, pResult};
        if (!orvplat::msgmap::Dispatch(this, map, WM_REFLECT_BASE + WM_NOTIFY, code, 0, call, r))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const orvplat::msgmap::Call call{message, wParam, lParam, 0, message - WM_CTLCOLORMSGBOX, nullptr};
        if (!orvplat::msgmap::Dispatch(this, map, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, call, r))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return FALSE;
}

// Lets a handler that has only decoded arguments offer the original message to a child, as
// OnCtlColor does. Returns FALSE outside message processing.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    if (t_current.empty())
        return FALSE;
    const MSG& m = t_current.back();
    return ReflectMsg(hWndChild, m.message, m.wParam, m.lParam, pResult);
}

LRESULT CWnd::Default()
{
    if (t_current.empty())
        return 0;
    // A copy, because the default procedure may send nested messages, and pushing these can move
    // the elements of t_current.
    const MSG m = t_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The pointer refers to an element of t_current, so it must not be kept past the current handler
// or across a call that sends messages.
const MSG* CWnd::GetCurrentMessage() { return t_current.empty() ? nullptr : &t_current.back(); }

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) { ::WinHelp(m_hWnd, nullptr, nCmd, dwData); }

// Runs DoDataExchange in the given direction, TRUE from the controls to the members and FALSE the
// other way. A failure ends the exchange and gives FALSE; nothing here takes back values already
// transferred.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    // Saved and restored rather than cleared, since an exchange may lead to UpdateData of another
    // window, after which the outer lockout must hold again.
    const HWND oldLockout = t_lockout;
    t_lockout = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (CUserException* e) {
        e->Delete();  // the user has been told already
    } catch (CException* e) {
        orvplat::LogFormat("UpdateData: %s", e->GetMessage().GetString());
        e->Delete();
    }
    // Reached after success and after either catch, so a failed exchange does not leave the window
    // deaf to its controls.
    t_lockout = oldLockout;
    return ok;
}

// --- Attributes ---

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD old = GetStyle();
    // Removal comes before adding, so a bit in both masks ends up set: style 5 with remove 1 and
    // add 3 gives 7.
    const DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    // The zero position and size are ignored because of the flags. A caller passes
    // SWP_FRAMECHANGED, for instance, to have the frame redrawn for the new style.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Works like ModifyStyle on the extended style; FALSE again means that nothing changed, not that
// an error occurred.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD old = GetExStyle();
    const DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// A child window has no owner in the platform's sense, so its parent is given instead.
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

// Gives the raw handle and so creates no temporary wrapper.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    if (phWnd)
        *phWnd = ::GetDlgItem(m_hWnd, nID);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int nID)
{
    // The return value is the previous ID.
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, nID));
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }

// --- Text ---

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }

void CWnd::GetWindowText(CString& rString) const
{
    const int n = ::GetWindowTextLength(m_hWnd);
    // One extra byte for the terminator. The reported length may exceed the text actually copied,
    // so the string is cut at the first zero afterwards.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::GetWindowText(m_hWnd, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    rString = CString(s);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return 0;
    CWnd* w = FromHandle(h);
    w->GetWindowText(rString);
    // Counts bytes, not characters: a two-byte UTF-8 letter adds 2.
    return rString.GetByteLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

// Expects the group's IDs to be consecutive and returns the first checked one; 0 means that none
// is checked.
int CWnd::GetCheckedRadioButton(int first, int last)
{
    for (int id = first; id <= last; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    }
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

// --- Messages ---

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::SendMessage(m_hWnd, message, wParam, lParam); }
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::PostMessage(m_hWnd, message, wParam, lParam); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // Without a caption the box shows the name of the application whose module state is current,
    // or an empty title if there is none.
    const char* app = AfxGetModuleState()->m_lpszCurrentAppName;
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : (app ? app : ""), nType);
}

// --- Geometry ---

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter equals HWND_TOP and raises the window, so pass SWP_NOZORDER to keep
    // its place.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

// Treats the rectangle as two points, left/top and right/bottom. With the client origin at (100,
// 50) on the screen, {0, 0, 20, 10} becomes {100, 50, 120, 60}.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

// A RECT is laid out as two POINTs, hence the count of 2. A null target means screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // The window does not take ownership of the font, so the font object must live as long as the
    // window uses it. A null font selects the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0));
    return font ? CFont::FromHandle(static_cast<HFONT>(font)) : nullptr;
}

// Pair each call with ReleaseDC on the same window. The same holds for GetWindowDC, which also
// covers the frame.
CDC* CWnd::GetDC()
{
    HDC dc = ::GetDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

CDC* CWnd::GetWindowDC()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn*, UINT flags) { return ::RedrawWindow(m_hWnd, lpRectUpdate, nullptr, flags); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) { ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const { ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos); }
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The platform call returns the scroll position, where 0 is a normal value, so it cannot serve
    // as a success flag.
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    // Overwrites the caller's fMask, so the parts to fetch are chosen with nMask only.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }

// With a last argument of 0, the first argument is a direction: 0 goes to the next control, 1 to
// the previous. GotoDlgCtrl passes 1 there, which makes it a window handle.
void CWnd::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CWnd::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CWnd::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

// --- Default handlers: the platform's default for the message being processed ---

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers ignore their arguments, since Default repeats the stored message. An override
// that calls its base with changed values therefore does not change what the platform receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r = 0;
    // Reached when a derived handler calls its base or the map leads here. The control may then
    // still choose its own colours before the platform's default brush is used.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
// Returns the previous procedure's answer, so an override can add its own DLGC flags to what the
// control already asks for.
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

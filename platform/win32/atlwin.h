// The window classes of the template library: CWindow (a handle with its calls),
// CWindowImpl (a window whose messages go to a message map of the class) and CDialogImpl
// (the same for a dialog from a template), with BEGIN_MSG_MAP/MESSAGE_HANDLER/
// ALT_MSG_MAP/CHAIN_MSG_MAP maps. A handler is LRESULT f(UINT, WPARAM, LPARAM, BOOL&
// bHandled) with bHandled preset to TRUE; what no entry handles goes to the default
// window procedure.
#pragma once

#include <string>

#include "platform/win32/dialogtemplate.h"
#include "platform/win32/window.h"

// Lets Create take a RECT, a pointer to one or nullptr in the same parameter, through implicit
// constructors. Only the address is kept, so the rectangle must live until the call returns; null
// asks for default position and size.
struct _U_RECT {
    _U_RECT(LPRECT lpRect) : m_lpRect(lpRect) {}
    _U_RECT(RECT& rc) : m_lpRect(&rc) {}
    _U_RECT(std::nullptr_t) : m_lpRect(nullptr) {}
    LPRECT m_lpRect;
};

// Window creation uses its menu argument as the child identifier when the window is a child, so
// both forms end up in one HMENU. An identifier is widened to pointer size first: 1001 becomes the
// handle value 0x3E9.
struct _U_MENUorID {
    _U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    _U_MENUorID(UINT nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))) {}
    HMENU m_hMenu;
};

// Holds a handle without owning it: the destructor leaves the window alone, and copies of the
// object refer to the same window. The calls hand m_hWnd on as it is, without checking it for
// null.
class CWindow {
public:
    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    HWND m_hWnd;

    operator HWND() const { return m_hWnd; }
    void Attach(HWND hWndNew) { m_hWnd = hWndNew; }
    // Changes only m_hWnd and leaves the window alive. The binding that routes messages to an
    // implementation object is a separate matter, undone by UnsubclassWindow.
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow()
    {
        // On failure m_hWnd is left as it was.
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessage(m_hWnd, message, wParam, lParam); }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessage(m_hWnd, message, wParam, lParam); }
    // With no callback the timer arrives as WM_TIMER at this window, where a MESSAGE_HANDLER entry
    // can take it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL SetWindowText(LPCTSTR lpszString) { return ::SetWindowText(m_hWnd, lpszString); }
    // nMaxCount counts the terminating null, while GetWindowTextLength does not, so a buffer for
    // the whole text needs that length plus one.
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) { return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
    }
    BOOL Invalidate(BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    // GetWindowLong returns a signed value; the cast keeps the top bit, WS_POPUP, usable in
    // unsigned style arithmetic.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
    // Removes first and adds second, so a bit in both arguments ends up set. With style 0x5,
    // removing 0x1 and adding 0x2 gives 0x6. FALSE means the style already had the wanted value
    // and nothing was written.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd)
    {
        const DWORD old = GetStyle();
        const DWORD now = (old & ~dwRemove) | dwAdd;
        if (now == old)
            return FALSE;
        ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
        return TRUE;
    }
    static LPCTSTR GetWndClassName() { return nullptr; }
};

// The interface the window and dialog procedures call for every message of a bound window. The
// handle table stores pointers to this base, whatever the full type of the object.
class CMessageMap {
public:
    // Returns TRUE when an entry took the message, with the answer in lResult. On FALSE the caller
    // supplies the default handling, and lResult carries no meaning for it. dwMsgMapID picks the
    // section of the map; the procedures here pass 0, and chaining can pass another.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through the pointer kept in the
    // handle table; deletion has to go through a derived type.
    ~CMessageMap() = default;
};

// Supplies default styles when the caller passes 0. A nonzero style replaces the default as a
// whole instead of being combined with it, so a caller who wants one extra bit must repeat the
// others. A style of 0 can only come from traits whose own value is 0.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
// Adds nothing, so a style of 0 passed to Create stays 0.
typedef CWinTraits<0, 0> CNullTraits;

// A window class registered once per implementation class; its name is generated when
// the class gives none.
struct CWndClassInfo {
    const char* m_lpszClassName;
    UINT m_style;
    // Zero until registration succeeds; a nonzero value makes Register return at once.
    ATOM m_atom;
    std::string m_szAutoName;
    ATOM Register(WNDPROC proc);
    // A given name wins over the generated one, which is empty until Register has run, so register
    // before asking for it. The pointer for a generated name refers to this object's own string.
    const char* Name() const { return m_lpszClassName ? m_lpszClassName : m_szAutoName.c_str(); }
};

// Defines the class record as a function-local static, so it is built on first use and every
// window of the class shares one atom. Passing nullptr as the name makes Register generate one.
#define DECLARE_WND_CLASS(WndClassName)                                                  \
    static CWndClassInfo& GetWndClassInfo()                                              \
    {                                                                                    \
        static CWndClassInfo wc{WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 0, {}}; \
        return wc;                                                                       \
    }
// The same record with the class style chosen by the caller instead of the redraw and double-click
// set above.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)         \
    static CWndClassInfo& GetWndClassInfo()                      \
    {                                                            \
        static CWndClassInfo wc{WndClassName, style, 0, {}};     \
        return wc;                                               \
    }

namespace orvplat::atl {

// The implementation object of a window made or subclassed by these templates.
void Bind(HWND hwnd, CMessageMap* impl);
// Null for a handle without a binding. The caller casts the result to its own template type, so it
// has to know which kind of object was bound.
CMessageMap* Bound(HWND hwnd);
// Does nothing for a handle that is not in the table.
void Unbind(HWND hwnd);
// A dialog template by id along the resource chain of the current module state.
const DialogTemplate* FindDialog(UINT id, HINSTANCE& holder);

}  // namespace orvplat::atl

// Joins a handle wrapper with a message map. A window gets here either by CreateWithClass, whose
// class has WindowProc as its procedure, or by SubclassWindow, which swaps WindowProc into an
// existing window. Both set m_hWnd and enter the object in the handle table; WM_NCDESTROY or
// UnsubclassWindow takes both back.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public TBase, public CMessageMap {
public:
    // Where messages go that the map does not handle. It stays ::DefWindowProc for a window of our
    // own class and becomes the previous procedure after SubclassWindow, so WindowProc also uses
    // it to tell the two cases apart.
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProc;

    // Called at the end of WM_NCDESTROY, when m_hWnd is already null and the binding is gone; the
    // old handle comes as the argument. An object created with new can delete itself here.
    virtual void OnFinalMessage(HWND) {}

    // Hides the global function of the same name inside the class. For a subclassed window it runs
    // the original behaviour, so a handler can call it to let the control act before or after its
    // own work. It needs m_hWnd to be set.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProc(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // The table holds the CMessageMap part, which need not lie at the start of the object. The
        // cast corrects the address and requires that the bound object is of this same
        // instantiation.
        auto* self = static_cast<CWindowImplBaseT*>(orvplat::atl::Bound(hWnd));
        // Messages that arrive before binding or after unbinding have no object and get the system
        // default.
        if (!self)
            return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
        LRESULT lRes = 0;
        // The map sees WM_NCDESTROY too, and sees it before the cleanup below, so a handler for it
        // can still use m_hWnd.
        if (!self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0))
            lRes = self->DefWindowProc(uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) {
            orvplat::atl::Unbind(hWnd);
            // The old procedure is put back only if WindowProc is still the installed one. If
            // someone subclassed the window after us, writing here would cut their procedure out
            // of the chain.
            if (self->m_pfnSuperWindowProc != ::DefWindowProc &&
                reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == &WindowProc)
                ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->m_pfnSuperWindowProc));
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);  // may delete the object
        }
        // lRes is a local, so returning it does not touch an object that OnFinalMessage may have
        // deleted.
        return lRes;
    }

    // Takes over the messages of an existing window. It refuses when this object already has a
    // window, when the handle is not a window, or when another object is bound to it, since the
    // table has room for one object per handle.
    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd || !::IsWindow(hWnd) || orvplat::atl::Bound(hWnd))
            return FALSE;
        this->m_hWnd = hWnd;
        // Bound before the procedure is swapped, so the first message that reaches WindowProc
        // already finds its object.
        orvplat::atl::Bind(hWnd, static_cast<CWindowImplBaseT*>(this));
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
        return TRUE;
    }

    // Hands the window back to its earlier procedure and returns its handle; the window itself
    // lives on. Returns null when nothing is attached. OnFinalMessage is not called, because the
    // window is not being destroyed.
    HWND UnsubclassWindow()
    {
        HWND h = this->m_hWnd;
        if (!h)
            return nullptr;
        ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        m_pfnSuperWindowProc = ::DefWindowProc;
        orvplat::atl::Unbind(h);
        this->m_hWnd = nullptr;
        return h;
    }

protected:
    // Creates a window of the given class for this object. Returns null if the object already has
    // a window or the class cannot be registered. Registration comes first because it also
    // produces the automatic name that info.Name() returns.
    HWND CreateWithClass(CWndClassInfo& info, HWND hWndParent, _U_RECT rect, LPCTSTR szWindowName, DWORD dwStyle,
                         DWORD dwExStyle, _U_MENUorID MenuOrID, LPVOID lpCreateParam)
    {
        if (this->m_hWnd || !info.Register(&WindowProc))
            return nullptr;
        RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
        // Width and height need their own default case: with CW_USEDEFAULT in all four fields,
        // right minus left would be 0. A real rectangle of 10, 20, 110, 70 gives position 10, 20
        // and size 100 by 50.
        const bool defaults = !rect.m_lpRect;
        return orvplat::CreateWindowWithHook(
            TWinTraits::GetWndExStyle(dwExStyle), info.Name(), szWindowName, TWinTraits::GetWndStyle(dwStyle), r.left,
            r.top, defaults ? CW_USEDEFAULT : r.right - r.left, defaults ? CW_USEDEFAULT : r.bottom - r.top,
            hWndParent, MenuOrID.m_hMenu, nullptr, lpCreateParam, [this](HWND h) {
                // Ties the new handle to the object. Until this callback has run, WindowProc finds
                // no binding and the map sees nothing, so the binding cannot wait for the returned
                // handle if creation messages are to reach the map.
                this->m_hWnd = h;
                orvplat::atl::Bind(h, static_cast<CWindowImplBaseT*>(this));
            });
    }
};

// T is the class that derives from this template, which lets Create reach T's class record without
// a virtual call.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // Gives each T its own record and generated name even when T declares none, because the static
    // belongs to this instantiation. A declaration in T hides this one.
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCTSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr)
    {
        // Looked up through T, so that a DECLARE_WND_CLASS in T takes effect.
        return this->CreateWithClass(T::GetWndClassInfo(), hWndParent, rect, szWindowName, dwStyle, dwExStyle,
                                     MenuOrID, lpCreateParam);
    }
};

// A dialog from template T::IDD whose messages go to T's message map.
template <class T, class TBase = CWindow>
class CDialogImpl : public TBase, public CMessageMap {
public:
    // The counterpart of the window version: runs last, after the binding and m_hWnd have been
    // cleared.
    virtual void OnFinalMessage(HWND) {}

    // Makes a modeless dialog. Returns null when the template is not found or this object already
    // has a dialog. The holder filled in by FindDialog is passed on together with the template.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0)
    {
        HINSTANCE holder = nullptr;
        const orvplat::DialogTemplate* t = orvplat::atl::FindDialog(T::IDD, holder);
        if (!t || this->m_hWnd)
            return nullptr;
        return orvplat::CreateDialogFromTemplate(*t, holder, hWndParent, &DialogProc, dwInitParam,
                                                 [this](HWND h) { Bind(h); });
    }

    // Runs the dialog modally and returns the code given to EndDialog; -1 reports a missing
    // template or an object already in use, so it makes a poor choice as a result code. The
    // default parent is evaluated at each call.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0)
    {
        HINSTANCE holder = nullptr;
        const orvplat::DialogTemplate* t = orvplat::atl::FindDialog(T::IDD, holder);
        if (!t || this->m_hWnd)
            return -1;
        return orvplat::DialogBoxFromTemplate(*t, holder, hWndParent, &DialogProc, dwInitParam,
                                              [this](HWND h) { Bind(h); });
    }

    // For dialogs started by DoModal; a modeless one is closed with DestroyWindow.
    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

    // A modeless dialog from a template found elsewhere (a module's own resources).
    HWND CreateFromTemplate(const orvplat::DialogTemplate& tmpl, HINSTANCE holder, HWND hWndParent, LPARAM dwInitParam = 0)
    {
        // One object serves one dialog at a time, since m_hWnd has room for a single handle.
        if (this->m_hWnd)
            return nullptr;
        return orvplat::CreateDialogFromTemplate(tmpl, holder, hWndParent, &DialogProc, dwInitParam,
                                                 [this](HWND h) { Bind(h); });
    }

    // A dialog procedure answers differently from a window procedure: FALSE asks the dialog
    // manager for its default handling, so no default procedure is called here. Messages that come
    // before the object is bound are also answered with FALSE.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CDialogImpl*>(orvplat::atl::Bound(hWnd));
        if (!self)
            return FALSE;
        LRESULT lRes = 0;
        const BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0);
        // Returns from inside this block, because the object may no longer exist after
        // OnFinalMessage; handled was saved in a local beforehand.
        if (uMsg == WM_NCDESTROY) {
            orvplat::atl::Unbind(hWnd);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return handled;
        }
        if (!handled)
            return FALSE;
        // For some messages the dialog manager reads the return value itself as the answer. For
        // the others the answer goes into DWLP_MSGRESULT and TRUE only says that the message was
        // handled.
        if (orvplat::DialogProcAnswersDirectly(uMsg))
            return static_cast<INT_PTR>(lRes);
        ::SetWindowLongPtr(hWnd, DWLP_MSGRESULT, lRes);
        return TRUE;
    }

private:
    // Hides the namespace function of the same name, hence the qualified call inside. Create,
    // DoModal and CreateFromTemplate all attach the object through it.
    void Bind(HWND h)
    {
        this->m_hWnd = h;
        orvplat::atl::Bind(h, static_cast<CDialogImpl*>(this));
    }
};

// Opens ProcessWindowMessage and the switch over map sections, starting with section 0;
// END_MSG_MAP has to close both. Entries become plain if statements that run in the order written,
// so the first one that handles a message wins. Members declared after the map are public unless
// another access label follows.
#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0)                                                          \
    {                                                                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)uMsg;                                                                                          \
        (void)wParam;                                                                                        \
        (void)lParam;                                                                                        \
        (void)lResult;                                                                                       \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

// Ends the section before it and starts another. The number becomes a case label, so it must be a
// constant, differ from the other sections and not be 0, which BEGIN_MSG_MAP already uses.
#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

// bHandled is set again before the call because an earlier handler may have cleared it. A handler
// that sets it to FALSE lets the search go on with later entries, and after those with the default
// handling, whose result replaces the handler's own.
#define MESSAGE_HANDLER(msg, func)                               \
    if (uMsg == (msg)) {                                         \
        bHandled = TRUE;                                         \
        lResult = func(uMsg, wParam, lParam, bHandled);          \
        if (bHandled)                                            \
            return TRUE;                                         \
    }

// Both ends of the range are included. The handler gets uMsg, so it can tell the messages apart.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)           \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {               \
        bHandled = TRUE;                                         \
        lResult = func(uMsg, wParam, lParam, bHandled);          \
        if (bHandled)                                            \
            return TRUE;                                         \
    }

// WM_COMMAND packs the identifier into the low word and the notification code into the high word:
// wParam 0x00010064 means identifier 100 with code 1. The handler receives code, identifier and
// control handle in that order; the handle is null for a menu command.
#define COMMAND_HANDLER(id, code, func)                                                                  \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                       \
        bHandled = TRUE;                                                                                 \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);        \
        if (bHandled)                                                                                    \
            return TRUE;                                                                                 \
    }

// Matches whatever the code is, so menu picks, accelerators and control notifications with this
// identifier all arrive. Put a COMMAND_HANDLER for the same identifier above it, or this entry
// sees the message first.
#define COMMAND_ID_HANDLER(id, func)                                                                     \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                  \
        bHandled = TRUE;                                                                                 \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);        \
        if (bHandled)                                                                                    \
            return TRUE;                                                                                 \
    }

// Matches on the code from whichever control sent it. Code 0 is shared by BN_CLICKED and menu
// commands, so an entry for it receives both.
#define COMMAND_CODE_HANDLER(code, func)                                                                 \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                                \
        bHandled = TRUE;                                                                                 \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);        \
        if (bHandled)                                                                                    \
            return TRUE;                                                                                 \
    }

// Takes a block of identifiers, both ends included: 100 to 102 covers three commands. The
// handler's second argument tells which one it was.
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                     \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {              \
        bHandled = TRUE;                                                                                 \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);        \
        if (bHandled)                                                                                    \
            return TRUE;                                                                                 \
    }

// The test for WM_NOTIFY must come first: lParam points to an NMHDR only for that message, and the
// && keeps it from being read otherwise. The handler can cast the header to the larger structure
// that belongs to the code.
#define NOTIFY_HANDLER(id, cd, func)                                                                          \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&                             \
        (cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                                                    \
        bHandled = TRUE;                                                                                      \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);                \
        if (bHandled)                                                                                         \
            return TRUE;                                                                                      \
    }

// Takes all notifications of one control; the handler tells them apart by the code in the header.
#define NOTIFY_ID_HANDLER(id, func)                                                                           \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom) {                             \
        bHandled = TRUE;                                                                                      \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);                \
        if (bHandled)                                                                                         \
            return TRUE;                                                                                      \
    }

// Takes one notification code from whichever control sends it; idFrom in the header names the
// sender.
#define NOTIFY_CODE_HANDLER(cd, func)                                                                         \
    if (uMsg == WM_NOTIFY && (cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                               \
        bHandled = TRUE;                                                                                      \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);                \
        if (bHandled)                                                                                         \
            return TRUE;                                                                                      \
    }

// Offers the message to the map of a base class, on the same object. The qualified name makes the
// call non-virtual; an unqualified one would enter the derived map again without end. If the base
// does not handle the message, the entries below go on.
#define CHAIN_MSG_MAP(theChainClass)                                                       \
    {                                                                                      \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))   \
            return TRUE;                                                                   \
    }

// The same, but enters the base map at the section that ALT_MSG_MAP opened with this number. A
// number the base map lacks falls to its default and counts as not handled.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                 \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))    \
            return TRUE;                                                                           \
    }

// Offers the message to another object that has a map of its own. That object gets this window's
// handle as hWnd, and its own m_hWnd is not touched.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                   \
    {                                                                                          \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))     \
            return TRUE;                                                                       \
    }

// Closes the last section, the switch and the function. Reaching the end, by an unknown section
// number or because no entry handled the message, returns FALSE.
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }

// Message maps: tables that route window messages, commands and notifications to member
// functions, each table chained to its base class's. The entry macros check the handler's
// signature at compile time.
//
//   class CMyPage : public CPropertyPage {
//       afx_msg void OnChangeRange();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyPage, CPropertyPage)
//       ON_EN_CHANGE(3510, &CMyPage::OnChangeRange)
//       ON_WM_TIMER()                                    // calls CMyPage::OnTimer(UINT_PTR)
//   END_MESSAGE_MAP()
#pragma once

#include <type_traits>

#include "platform/mfc/atltypes.h"
#include "platform/mfc/object.h"
#include "platform/win32/controls.h"

// Handlers take these classes by pointer, so declarations are enough for the thunks below.
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

#define afx_msg

// Control notifications reflected back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00
// The message map's name for all WM_CTLCOLOR* messages.
#define WM_CTLCOLOR 0x0019
// The kinds follow the order of the Win32 messages, so a kind is the message minus
// WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC gives 0x0138 - 0x0132 = 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define CN_COMMAND 0

namespace orvplat::msgmap {

// One routed message as a handler thunk sees it.
struct Call {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The range thunks hand this to the handler, which can then tell the controls or commands of
    // its range apart.
    UINT id;         // command or control id
    // The colour thunks pass this on as the handler's last argument, because the single
    // WM_CTLCOLOR entry covers several messages.
    UINT code;       // notification code, or the WM_CTLCOLOR kind
    LRESULT* result; // where WM_NOTIFY handlers write their result
};

// Answers TRUE when the message was handled; *result receives the message result.
using Thunk = BOOL (*)(CCmdTarget* target, const Call& call, LRESULT& result);

// Left undefined on purpose of matching: a handler that is static, const or noexcept does not fit
// the specialization below, so its entry fails to compile.
template <class F>
struct Member;
// Splits a member function pointer into its class and plain signature: void (CMyPage::*)(UINT_PTR)
// gives Class CMyPage and Signature void(UINT_PTR).
template <class C, class R, class... A>
struct Member<R (C::*)(A...)> {
    using Class = C;
    using Signature = R(A...);
};

// This is the class that declares the function. When a map names &Derived::OnSize and OnSize is
// inherited from Base, the pointer's type belongs to Base, and so does the result.
template <auto F>
using ClassOf = typename Member<decltype(F)>::Class;

// The comparison is exact and allows no conversions: a handler taking int where UINT is expected
// is rejected, although a call would compile.
template <auto F, class Sig>
inline constexpr bool HasSignature = std::is_same_v<typename Member<decltype(F)>::Signature, Sig>;

// Turns the routed target back into the handler's class. The cast is not checked at run time, so a
// map must be dispatched only on an object of the class it was written for, or of one derived from
// it.
template <auto F>
auto* Self(CCmdTarget* t)
{
    return static_cast<ClassOf<F>*>(t);
}

// Window objects for handler arguments (temporary wrappers where no object is attached).
CWnd* WndFromHandle(HWND hwnd);
CDC* DCFromHandle(HDC dc);
CMenu* MenuFromHandle(HMENU menu);

// Thunk for commands and control notifications whose handler returns nothing. It answers TRUE, so
// the message counts as handled once the handler has run; the result is left as the caller set it.
template <auto F>
BOOL Command(CCmdTarget* t, const Call&, LRESULT&)
{
    static_assert(HasSignature<F, void()>, "handler must be void f()");
    (Self<F>(t)->*F)();
    return TRUE;
}

// Variant that lets the handler decide whether the message was handled.
template <auto F>
BOOL CommandEx(CCmdTarget* t, const Call&, LRESULT&)
{
    static_assert(HasSignature<F, BOOL()>, "handler must be BOOL f()");
    // The handler's FALSE travels back through Dispatch, and the caller can then offer the message
    // elsewhere.
    return (Self<F>(t)->*F)();
}

// Serves a span of ids with one handler, which receives the id that actually matched.
template <auto F>
BOOL CommandRange(CCmdTarget* t, const Call& c, LRESULT&)
{
    static_assert(HasSignature<F, void(UINT)>, "handler must be void f(UINT id)");
    (Self<F>(t)->*F)(c.id);
    return TRUE;
}

// The handler gets the address of the dispatch result and writes its answer there directly. A
// handler that writes nothing leaves the caller's initial value in place.
template <auto F>
BOOL Notify(CCmdTarget* t, const Call& c, LRESULT& r)
{
    // The handler must take a plain NMHDR*, even for notifications that carry a larger structure;
    // it casts to the larger type itself.
    static_assert(HasSignature<F, void(NMHDR*, LRESULT*)>, "handler must be void f(NMHDR*, LRESULT*)");
    (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &r);
    return TRUE;
}

template <auto F>
BOOL NotifyEx(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, BOOL(NMHDR*, LRESULT*)>, "handler must be BOOL f(NMHDR*, LRESULT*)");
    // Two separate answers: the return value says whether the notification was handled, while
    // *result holds the value for the sender. A handler can set the latter and still return FALSE.
    return (Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &r);
}

// Combines the id of the range with the notification header; the message counts as handled
// whatever the handler writes to the result.
template <auto F>
BOOL NotifyRange(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, NMHDR*, LRESULT*)>, "handler must be void f(UINT, NMHDR*, LRESULT*)");
    (Self<F>(t)->*F)(c.id, reinterpret_cast<NMHDR*>(c.lParam), &r);
    return TRUE;
}

// General thunk for ON_MESSAGE. It passes both parameters unopened and takes the handler's return
// value as the message result.
template <auto F>
BOOL Message(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, LRESULT(WPARAM, LPARAM)>, "handler must be LRESULT f(WPARAM, LPARAM)");
    r = (Self<F>(t)->*F)(c.wParam, c.lParam);
    return TRUE;
}

template <auto F>
BOOL Create(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, int(LPCREATESTRUCT)>, "handler must be int OnCreate(LPCREATESTRUCT)");
    // The handler's int becomes the result of WM_CREATE, where Win32 takes -1 as a request to
    // abandon the window and 0 as consent to go on.
    r = (Self<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}

// For messages without arguments. Unlike Command, it sets the result, since a window procedure
// must return a value and 0 is the usual one for a processed message.
template <auto F>
BOOL Void(CCmdTarget* t, const Call&, LRESULT& r)
{
    static_assert(HasSignature<F, void()>, "handler must be void f()");
    (Self<F>(t)->*F)();
    r = 0;
    return TRUE;
}

// Unpacks WM_SIZE: wParam is the kind of resizing, and lParam holds the client width in its low
// word and the height in its high word.
template <auto F>
BOOL Size(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, int, int)>, "handler must be void OnSize(UINT, int, int)");
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)),
                     static_cast<SHORT>(HIWORD(c.lParam)));
    r = 0;
    return TRUE;
}

// The casts through SHORT keep the sign of coordinates, which are negative left of or above the
// origin: a low word of 0xFFF6 arrives as -10, not 65526.
template <auto F>
BOOL Move(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(int, int)>, "handler must be void OnMove(int, int)");
    (Self<F>(t)->*F)(static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam)));
    r = 0;
    return TRUE;
}

// Shared by vertical and horizontal scrolling. The low word of wParam is the scroll request and
// the high word the position, so positions reach the handler with 16 bits.
template <auto F>
BOOL Scroll(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, UINT, CScrollBar*)>,
                  "handler must be void OnVScroll(UINT, UINT, CScrollBar*)");
    // A null lParam means the window's own scroll bar, and the handler gets nullptr. CScrollBar is
    // merely declared here, so a static_cast from CWnd* would not compile; the reinterpret_cast
    // leaves the address unchanged.
    CScrollBar* bar = c.lParam ? reinterpret_cast<CScrollBar*>(WndFromHandle(reinterpret_cast<HWND>(c.lParam))) : nullptr;
    (Self<F>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam), bar);
    r = 0;
    return TRUE;
}

// Passes the timer id at full pointer width, since an id may be wider than a UINT.
template <auto F>
BOOL Timer(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT_PTR)>, "handler must be void OnTimer(UINT_PTR)");
    (Self<F>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
    r = 0;
    return TRUE;
}

// One thunk for button and movement messages: wParam carries the key and button flags, and lParam
// the packed cursor position.
template <auto F>
BOOL Mouse(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, CPoint)>, "handler must be void f(UINT, CPoint)");
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
    r = 0;
    return TRUE;
}

template <auto F>
BOOL HelpInfo(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, BOOL(HELPINFO*)>, "handler must be BOOL OnHelpInfo(HELPINFO*)");
    // The handler's BOOL becomes the message result here, not the routing answer. Returning FALSE
    // therefore does not make Dispatch report the message as unhandled.
    r = (Self<F>(t)->*F)(reinterpret_cast<HELPINFO*>(c.lParam));
    return TRUE;
}

// Wraps the device context and the control's window for the handler, and returns its brush as the
// message result.
template <auto F>
BOOL CtlColor(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, HBRUSH(CDC*, CWnd*, UINT)>, "handler must be HBRUSH OnCtlColor(CDC*, CWnd*, UINT)");
    r = reinterpret_cast<LRESULT>((Self<F>(t)->*F)(DCFromHandle(reinterpret_cast<HDC>(c.wParam)),
                                                   WndFromHandle(reinterpret_cast<HWND>(c.lParam)), c.code));
    return TRUE;
}

// Runs in the control itself, so the handler needs no window argument. A null brush sets the
// result to 0 and leaves the message unhandled.
template <auto F>
BOOL CtlColorReflect(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, HBRUSH(CDC*, UINT)>, "handler must be HBRUSH CtlColor(CDC*, UINT)");
    HBRUSH brush = (Self<F>(t)->*F)(DCFromHandle(reinterpret_cast<HDC>(c.wParam)), c.code);
    r = reinterpret_cast<LRESULT>(brush);
    return brush != nullptr;  // no brush: the parent colours the control
}

// The window passed is the other party to the change: the one losing the focus for WM_SETFOCUS,
// the one gaining it for WM_KILLFOCUS.
template <auto F>
BOOL Focus(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(CWnd*)>, "handler must be void f(CWnd*)");
    (Self<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)));
    r = 0;
    return TRUE;
}

template <auto F>
BOOL EraseBkgnd(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, BOOL(CDC*)>, "handler must be BOOL OnEraseBkgnd(CDC*)");
    // A nonzero result tells the system that the background has been erased; with 0 it stays
    // marked for erasing.
    r = (Self<F>(t)->*F)(DCFromHandle(reinterpret_cast<HDC>(c.wParam)));
    return TRUE;
}

template <auto F>
BOOL ShowWindow(CCmdTarget* t, const Call& c, LRESULT& r)
{
    // The UINT is the reason for the change; Win32 sends 0 when it comes from a ShowWindow call.
    static_assert(HasSignature<F, void(BOOL, UINT)>, "handler must be void OnShowWindow(BOOL, UINT)");
    (Self<F>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    r = 0;
    return TRUE;
}

// wParam is TRUE when the window is being enabled and FALSE when it is being disabled.
template <auto F>
BOOL Enable(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(BOOL)>, "handler must be void OnEnable(BOOL)");
    (Self<F>(t)->*F)(static_cast<BOOL>(c.wParam));
    r = 0;
    return TRUE;
}

// The point is in screen coordinates. Win32 sends (-1, -1) when the menu was requested from the
// keyboard, so a handler must then choose a position itself.
template <auto F>
BOOL ContextMenu(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(CWnd*, CPoint)>, "handler must be void OnContextMenu(CWnd*, CPoint)");
    (Self<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)), CPoint(c.lParam));
    r = 0;
    return TRUE;
}

template <auto F>
BOOL InitMenuPopup(CCmdTarget* t, const Call& c, LRESULT& r)
{
    // The UINT is the position of the submenu in its parent menu, and the BOOL tells whether it is
    // the window menu.
    static_assert(HasSignature<F, void(CMenu*, UINT, BOOL)>, "handler must be void OnInitMenuPopup(CMenu*, UINT, BOOL)");
    (Self<F>(t)->*F)(MenuFromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam));
    r = 0;
    return TRUE;
}

// Splits lParam into the repeat count and the flags word, whose low byte is the scan code:
// 0x001E0001 gives count 1 and flags 0x001E.
template <auto F>
BOOL Key(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, UINT, UINT)>, "handler must be void f(UINT, UINT, UINT)");
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    r = 0;
    return TRUE;
}

template <auto F>
BOOL GetDlgCode(CCmdTarget* t, const Call&, LRESULT& r)
{
    static_assert(HasSignature<F, UINT()>, "handler must be UINT OnGetDlgCode()");
    // The result is a set of DLGC_* bits telling the dialog manager which keys the control wants
    // for itself.
    r = (Self<F>(t)->*F)();
    return TRUE;
}

// wParam is passed whole. Win32 uses its low four bits internally, so a handler compares nID &
// 0xFFF0 with the SC_* values.
template <auto F>
BOOL SysCommand(CCmdTarget* t, const Call& c, LRESULT& r)
{
    static_assert(HasSignature<F, void(UINT, LPARAM)>, "handler must be void OnSysCommand(UINT, LPARAM)");
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    r = 0;
    return TRUE;
}

}  // namespace orvplat::msgmap

// The entry macros fill this by position, so changing the order of the fields means changing the
// macros and both end markers as well.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message, WM_COMMAND, WM_NOTIFY or WM_REFLECT_BASE + message
    // The window message macros store 0 here, so Dispatch must be given code 0 for them. That
    // includes WM_CTLCOLOR, whose kind travels in Call::code instead.
    UINT nCode;     // notification code
    UINT nID;       // first control or command id
    // Inclusive, and equal to nID for a single id. Window message and reflected entries use 0 for
    // both, so they match id 0.
    UINT nLastID;   // last id of a range
    // Null marks the end of a table.
    orvplat::msgmap::Thunk pfn;
};

struct AFX_MSGMAP {
    // A function rather than a pointer to the map, so each base table is built when first asked
    // for and does not depend on initialization order across source files. Null at the root of the
    // chain.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace orvplat::msgmap {
// The first entry along the map chain that matches, or null.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
// Calls matching entries along the chain until one handles the message.
BOOL Dispatch(CCmdTarget* target, const AFX_MSGMAP* map, UINT message, UINT code, UINT id, const Call& call,
              LRESULT& result);
}  // namespace orvplat::msgmap

// Entry handlers are named qualified, as &CMyPage::OnChangeRange; the ON_WM_* entries take
// the platform's handler names (OnSize, OnTimer, ...) as found in ThisClass.
#define ORV_PMF(memberFxn) memberFxn

// Leaves the class in its protected section, so members declared after it are protected unless a
// new access label follows.
#define DECLARE_MESSAGE_MAP()                                \
protected:                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();            \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function and an array that END_MESSAGE_MAP must close, with entries alone in between.
// The virtual GetMessageMap finds the map of the object's real class, while the static
// GetThisMessageMap lets a derived map name its base explicitly.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                              \
    {                                                                            \
        using ThisClass [[maybe_unused]] = theClass;                             \
        using TheBaseClass = baseClass;                                          \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The same for a class template with one type parameter; type_name is the name that parameter has
// inside the entries.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)               \
    template <typename type_name>                                                \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <typename type_name>                                                \
    const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap()                   \
    {                                                                            \
        using ThisClass [[maybe_unused]] = theClass<type_name>;                  \
        using TheBaseClass = baseClass;                                          \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the end marker, so a map without entries is still valid, and links to the base. If
// baseClass declares no map of its own, the name resolves to the nearest ancestor's, and the chain
// skips a level without harm.
#define END_MESSAGE_MAP()                                                        \
        {0, 0, 0, 0, nullptr}};                                                  \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                      \
    }

// --- Commands and control notifications (WM_COMMAND) ---
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), &::orvplat::msgmap::Command<ORV_PMF(memberFxn)>},
// Both ends belong to the range: with 100 and 104, five commands reach the handler.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), &::orvplat::msgmap::CommandRange<ORV_PMF(memberFxn)>},
// The casts let negative codes be used, which a braced initializer would otherwise reject as
// narrowing; OnCmdMsg casts its code the same way, so the two compare equal.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), &::orvplat::msgmap::Command<ORV_PMF(memberFxn)>},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), &::orvplat::msgmap::CommandRange<ORV_PMF(memberFxn)>},
// Placed in the control's own map. The ids are 0 because the control is itself the sender, and the
// offset message keeps these entries apart from commands sent by its children.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, &::orvplat::msgmap::Command<ORV_PMF(memberFxn)>},
// Use this form when the handler should be able to return FALSE and leave the notification
// unhandled.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, &::orvplat::msgmap::CommandEx<ORV_PMF(memberFxn)>},
// BN_CLICKED is 0 in Win32, like CN_COMMAND, so this entry and ON_COMMAND for the same id match
// the same message; the one listed first wins.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// ON_EN_CHANGE(3510, &CMyPage::OnChangeRange) becomes an entry for WM_COMMAND with code EN_CHANGE,
// ids 3510 to 3510 and the Command thunk, so the handler must be void f().
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Code values repeat between control types: LBN_SELCHANGE and CBN_SELCHANGE are both 1 in Win32.
// The id alone tells such entries apart.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// --- Notifications (WM_NOTIFY) ---
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), &::orvplat::msgmap::Notify<ORV_PMF(memberFxn)>},
// The handler's first argument is the id, unlike in ON_NOTIFY.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), &::orvplat::msgmap::NotifyRange<ORV_PMF(memberFxn)>},
#define ON_NOTIFY_EX(code, id, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), &::orvplat::msgmap::NotifyEx<ORV_PMF(memberFxn)>},
// Matched with id 0 like the reflected commands, and handled for good once the handler has run.
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, &::orvplat::msgmap::Notify<ORV_PMF(memberFxn)>},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, &::orvplat::msgmap::NotifyEx<ORV_PMF(memberFxn)>},

// --- Window messages ---
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, &::orvplat::msgmap::Message<ORV_PMF(memberFxn)>},
// The ON_WM_* entries take the address of a handler with a fixed name, so the class must have or
// inherit it, and an overloaded name is ambiguous and does not compile.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, &::orvplat::msgmap::Create<&ThisClass::OnCreate>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &::orvplat::msgmap::Void<&ThisClass::OnDestroy>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, &::orvplat::msgmap::Void<&ThisClass::OnClose>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &::orvplat::msgmap::Void<&ThisClass::OnPaint>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, &::orvplat::msgmap::Size<&ThisClass::OnSize>},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, &::orvplat::msgmap::Move<&ThisClass::OnMove>},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, &::orvplat::msgmap::Scroll<&ThisClass::OnVScroll>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, &::orvplat::msgmap::Scroll<&ThisClass::OnHScroll>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &::orvplat::msgmap::Timer<&ThisClass::OnTimer>},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnLButtonUp>},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnLButtonDblClk>},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnRButtonDown>},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnRButtonUp>},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, &::orvplat::msgmap::Mouse<&ThisClass::OnMouseMove>},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, &::orvplat::msgmap::HelpInfo<&ThisClass::OnHelpInfo>},
#define ON_WM_CTLCOLOR() {WM_CTLCOLOR, 0, 0, 0, &::orvplat::msgmap::CtlColor<&ThisClass::OnCtlColor>},
// The handler is named CtlColor, without the On prefix of its parent-side counterpart, so one
// class can have both.
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, &::orvplat::msgmap::CtlColorReflect<&ThisClass::CtlColor>},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, &::orvplat::msgmap::Focus<&ThisClass::OnSetFocus>},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, &::orvplat::msgmap::Focus<&ThisClass::OnKillFocus>},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, &::orvplat::msgmap::EraseBkgnd<&ThisClass::OnEraseBkgnd>},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, &::orvplat::msgmap::ShowWindow<&ThisClass::OnShowWindow>},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, &::orvplat::msgmap::Enable<&ThisClass::OnEnable>},
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, &::orvplat::msgmap::ContextMenu<&ThisClass::OnContextMenu>},
#define ON_WM_INITMENUPOPUP() \
    {WM_INITMENUPOPUP, 0, 0, 0, &::orvplat::msgmap::InitMenuPopup<&ThisClass::OnInitMenuPopup>},
// Shares the Key thunk with the key messages below, but the first argument is a character code
// here and a virtual key code there.
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, &::orvplat::msgmap::Key<&ThisClass::OnChar>},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, &::orvplat::msgmap::Key<&ThisClass::OnKeyDown>},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, &::orvplat::msgmap::Key<&ThisClass::OnKeyUp>},
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, &::orvplat::msgmap::GetDlgCode<&ThisClass::OnGetDlgCode>},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, &::orvplat::msgmap::SysCommand<&ThisClass::OnSysCommand>},

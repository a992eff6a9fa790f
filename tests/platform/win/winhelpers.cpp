/*
 * Logs what reaches a test window so that a test can check it afterwards. The constructor passes
 * its own address to CreateWindowEx, Proc stores it as a window property on WM_NCCREATE, and later
 * messages find their Recorder through it, are logged and then offered to the handler. Count and
 * Codes read those logs.
 */
#include "winhelpers.h"

namespace wintest {

namespace {

const char* kClass = "OrvTestRecorder";

void EnsureClass()
{
    static bool done = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder::Proc;
        wc.lpszClassName = kClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)done;
}

}  // namespace

Recorder::Recorder(HWND parent, DWORD style, RECT rect)
{
    EnsureClass();
    m_hwnd = CreateWindowEx(0, kClass, "recorder", style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, nullptr, nullptr, this);
}

Recorder::~Recorder()
{
    if (IsWindow(m_hwnd)) {
        // Dropping the property first makes Proc pass the messages of DestroyWindow to
        // DefWindowProc instead of logging them in an object being destroyed.
        RemoveProp(m_hwnd, "recorder");
        DestroyWindow(m_hwnd);
    }
}

int Recorder::Count(UINT message) const
{
    int n = 0;
    for (UINT m : messages)
        n += m == message;
    return n;
}

std::vector<int> Recorder::Codes(int id) const
{
    std::vector<int> out;
    for (const Note& n : notes) {
        if (n.id == id && (n.message == WM_COMMAND || n.message == WM_NOTIFY))
            out.push_back(n.code);
    }
    return out;
}

LRESULT Recorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        SetProp(hwnd, "recorder", reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
    // Null before WM_NCCREATE, when a top-level window already gets WM_GETMINMAXINFO, and after
    // the destructor removed it.
    auto* self = static_cast<Recorder*>(GetProp(hwnd, "recorder"));
    if (!self)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    self->messages.push_back(msg);
    if (msg == WM_COMMAND)
        self->notes.push_back(Note{msg, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    if (msg == WM_NOTIFY) {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
        // NMHDR holds the code unsigned; the cast restores negative ones, so NM_CLICK reads -2.
        self->notes.push_back(Note{msg, static_cast<int>(h->idFrom), static_cast<int>(h->code), h->hwndFrom});
    }
    // Here id takes the high word, such as a thumb position, and code the low word: the scroll
    // request or the timer id.
    if (msg == WM_VSCROLL || msg == WM_HSCROLL || msg == WM_TIMER)
        self->notes.push_back(Note{msg, static_cast<int>(HIWORD(wParam)), LOWORD(wParam), reinterpret_cast<HWND>(lParam)});
    LRESULT result = 0;
    if (self->m_handler && self->m_handler(hwnd, msg, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void WinTest::TearDown()
{
    orvplat::PumpUntilIdle();
    EXPECT_EQ(orvplat::ModalDepth(), 0);
}

HWND Child(HWND parent, const char* cls, int id, DWORD style, const char* text, RECT rect)
{
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                          nullptr);
}

}  // namespace wintest

// Test windows that record what reaches them, and scopes that leave the process clean.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/platlog.h"
#include "platform/win32/window.h"

namespace wintest {

struct Note {
    UINT message;
    int id;      // control id of WM_COMMAND/WM_NOTIFY
    int code;    // notification code
    HWND from;
};

// A window whose messages go to a handler and whose notifications are noted.
class Recorder {
public:
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

    explicit Recorder(HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE, RECT rect = RECT{0, 0, 400, 300});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    HWND hwnd() const { return m_hwnd; }
    void On(Handler handler) { m_handler = std::move(handler); }
    std::vector<UINT> messages;  // every message in arrival order
    std::vector<Note> notes;     // WM_COMMAND, WM_NOTIFY, WM_VSCROLL, WM_HSCROLL, WM_TIMER
    int Count(UINT message) const;
    std::vector<int> Codes(int id) const;  // notification codes from one control, in order

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hwnd = nullptr;
    Handler m_handler;
};

// A virtual clock for the test, and no windows left behind.
class WinTest : public ::testing::Test {
protected:
    void TearDown() override;
    orvplat::VirtualClock clock;
    orvplat::ScopedClock clockScope{clock};
};

HWND Child(HWND parent, const char* cls, int id, DWORD style = 0, const char* text = "",
           RECT rect = RECT{10, 10, 110, 31});

}  // namespace wintest

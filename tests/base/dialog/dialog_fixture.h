// A dialog of three edits whose exchange a test gives, with the satellite's messages, a
// locale the test sets and a virtual clock (2026-01-01).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/mfc/dialog.h"
#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "tests/base/satellite_fixture.h"

namespace dialogtest {

// The fixture's text helpers work on the first edit only; the other two are for tests that need a
// second control.
constexpr int kEdit = 4101;
constexpr int kSecond = 4102;
constexpr int kThird = 4103;

// A satellite message with its placeholders filled.
inline std::string Msg(UINT id, const char* a = nullptr, const char* b = nullptr)
{
    // Null arguments become empty strings, so a message with one placeholder or none can use the
    // same call. An empty result fails at once; otherwise a missing string could match an equally
    // empty message unnoticed.
    CString text;
    AfxFormatString2(text, id, a ? a : "", b ? b : "");
    EXPECT_FALSE(text.IsEmpty()) << "no string " << id;
    return text.Str();
}

// A pixel inside an edit, near its right end (clear of its text), in a picture of the
// window that holds it.
inline COLORREF EditPixel(CWnd& window, CWnd& edit)
{
    HBITMAP picture = orvplat::RenderWindow(window.m_hWnd);
    EXPECT_NE(picture, nullptr);
    CRect r;
    edit.GetWindowRect(&r);
    // The edit's rectangle arrives in screen coordinates, while the pixel is read in the window's
    // client coordinates.
    window.ScreenToClient(&r);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, picture);
    const COLORREF pixel = GetPixel(dc, r.right - 3, r.CenterPoint().y);
    // The context goes first, because a bitmap must not be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(picture);
    return pixel;
}

// The starting values differ from zero and from the empty text, so a refused exchange that leaves
// its member alone can be told from one that wrote 0 or "".
struct Members {
    float f = 7;
    double d = 7;
    int i = 7;
    LONG l = 7;
    BYTE b = 7;
    CString s = "old";
};

class CExchangeDialog : public CDialog {
public:
    CExchangeDialog() : CDialog(4100) {}
    std::function<void(CDataExchange*)> exchange;

protected:
    // Runs for both directions of UpdateData. Until a test gives an exchange it does nothing,
    // since calling an empty std::function would throw.
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (exchange)
            exchange(pDX);
    }
};

class DialogTest : public basetest::SatelliteTest {
protected:
    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        std::string error;
        m_dialogs = orvplat::LoadResourceFile(std::string(ORV_BASE_DIALOG_FIXTURES) + "/dialogs.xml", &error);
        ASSERT_TRUE(m_dialogs) << error;
        // Has to precede Create, which looks up template 4100 in the attached resources.
        orvplat::AttachResourceLibrary(m_dialogs);
        m_locale = orvplat::GetLocaleSettings();
        ASSERT_TRUE(dialog.Create(4100));
    }
    // Undoes SetUp backwards: the window goes before the resources it was made from, and the
    // library is detached before it is freed.
    void TearDown() override
    {
        dialog.DestroyWindow();
        orvplat::SetLocaleSettings(m_locale);
        orvplat::DetachResourceLibrary(m_dialogs);
        orvplat::FreeResourceFile(m_dialogs);
        basetest::SatelliteTest::TearDown();
    }

    // Starts from the locale saved in SetUp, not from the current one, so a second call replaces
    // the first one's changes instead of adding to them.
    void UseLocale(char order, const char* separator, bool available = true)
    {
        orvplat::LocaleSettings s = m_locale;
        s.dateOrder = order;
        s.dateSeparator = separator;
        s.available = available;
        orvplat::SetLocaleSettings(s);
    }

    // Types the text into the first edit and saves; UpdateData's answer.
    bool Save(const std::string& typed, std::function<void(CDataExchange*)> exchange)
    {
        SetEditText(typed);
        // The function stays installed after the call, until the next Save or Show replaces it.
        dialog.exchange = std::move(exchange);
        return dialog.UpdateData(TRUE) != FALSE;
    }
    void Show(std::function<void(CDataExchange*)> exchange)
    {
        dialog.exchange = std::move(exchange);
        // Showing must not be refused, so a failure is reported here and callers need no check.
        EXPECT_TRUE(dialog.UpdateData(FALSE));
    }
    void SetEditText(const std::string& text) { dialog.SetDlgItemText(kEdit, text.c_str()); }
    std::string EditText()
    {
        CString text;
        dialog.GetDlgItemText(kEdit, text);
        return text.Str();
    }

    orvplat::VirtualClock clock;
    // Refers to the clock above and must stay declared after it: members are destroyed in reverse
    // order, so the scope ends while the clock still exists.
    orvplat::ScopedClock clockScope{clock};
    CExchangeDialog dialog;

private:
    HINSTANCE m_dialogs = nullptr;
    orvplat::LocaleSettings m_locale;
};

}  // namespace dialogtest

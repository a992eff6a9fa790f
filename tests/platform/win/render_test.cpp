// Pictures of windows: a dialog from a template with its controls drawn plainly, and a
// scrolled view painting through OnDraw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "mfchelpers.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/views.h"
#include "platform/win32/resources.h"

namespace {

namespace fs = std::filesystem;

// Dialog units of this font are 1.5 pixels across and 1.625 down (rounded): the static is
// at (9,10)-(69,26), the edit (75,7)-(165,26), the check box (9,36)-(84,52), the list box
// (90,36)-(171,85), the hidden edit (9,65)-(69,85) and the button (90,98)-(165,120).
const char* const kTemplate = R"(<resources>
  <dialog id="700" style="WS_POPUP|DS_SETFONT" rect="0,0,120,80" caption="Render" font="MS Shell Dlg,8">
    <control class="static" id="701" text="Level" style="SS_LEFT" rect="6,6,40,10"/>
    <control class="edit" id="702" text="12.5" style="ES_AUTOHSCROLL|WS_BORDER" rect="50,4,60,12"/>
    <control class="button" id="703" text="Auto" style="BS_AUTOCHECKBOX" rect="6,22,50,10"/>
    <control class="listbox" id="704" style="WS_BORDER|LBS_NOTIFY" rect="60,22,54,30"/>
    <control class="edit" id="705" style="WS_BORDER" rect="6,40,40,12" hidden="true"/>
    <control class="button" id="1" text="OK" style="BS_DEFPUSHBUTTON" rect="60,60,50,14"/>
  </dialog>
</resources>)";

// Pixels of a picture.
class Picture {
public:
    explicit Picture(HBITMAP bitmap) : m_bitmap(bitmap), m_dc(CreateCompatibleDC(nullptr))
    {
        SelectObject(m_dc, m_bitmap);
    }
    ~Picture()
    {
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Pixels in a rectangle that match, with the box they fill.
    template <class Match>
    int Matching(const RECT& r, Match match, RECT* box = nullptr) const
    {
        int n = 0;
        RECT found{r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                if (!match(At(x, y)))
                    continue;
                ++n;
                found = RECT{std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                             std::max(found.bottom, y + 1)};
            }
        if (box)
            *box = found;
        return n;
    }
    int Count(const RECT& r, COLORREF color) const
    {
        return Matching(r, [color](COLORREF c) { return c == color; });
    }
    // Dark pixels, as text is drawn in the default colours (smoothed at its edges).
    int Ink(const RECT& r, RECT* box = nullptr) const
    {
        return Matching(r, [](COLORREF c) { return GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96; }, box);
    }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
};

class RenderTest : public mfctest::MfcTest {
protected:
    void SetUp() override
    {
        mfctest::MfcTest::SetUp();
        std::string error;
        holder_ = orvplat::LoadResourceText(kTemplate, "render.xml", &error);
        ASSERT_TRUE(holder_) << error;
        orvplat::AttachResourceLibrary(holder_);
    }
    void TearDown() override
    {
        orvplat::DetachResourceLibrary(holder_);
        orvplat::FreeResourceFile(holder_);
        mfctest::MfcTest::TearDown();
    }
    HINSTANCE holder_ = nullptr;
};

TEST_F(RenderTest, DialogShowsItsControlsFramesAndTexts)
{
    HWND dialog = CreateDialogParam(holder_, MAKEINTRESOURCE(700), nullptr, nullptr, 0);
    ASSERT_TRUE(dialog);
    CheckDlgButton(dialog, 703, BST_CHECKED);
    for (const char* unit : {"inH2O", "bar"})
        SendDlgItemMessage(dialog, 704, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    SendDlgItemMessage(dialog, 704, LB_SETCURSEL, 1, 0);

    // The dialog is not shown; its picture is taken all the same.
    const fs::path png = fs::temp_directory_path() / ("orv_render_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(dialog, png.string(), &error)) << error;
    Picture p(orvplat::LoadBitmapFile(png.string()));
    fs::remove(png);
    BITMAP bm{};
    HBITMAP direct = orvplat::RenderWindow(dialog);  // the same picture, straight from the window
    GetObject(direct, sizeof bm, &bm);
    DeleteObject(direct);
    EXPECT_EQ(bm.bmWidth, 180);
    EXPECT_EQ(bm.bmHeight, 130);

    const COLORREF face = GetSysColor(COLOR_3DFACE), white = RGB(255, 255, 255);
    struct Case {
        const char* what;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"dialog background", 4, 4, face},
        {"edit frame, outer top left", 75, 7, GetSysColor(COLOR_BTNSHADOW)},
        {"edit frame, inner top left", 76, 8, GetSysColor(COLOR_3DDKSHADOW)},
        {"edit frame, outer bottom right", 164, 25, GetSysColor(COLOR_BTNHIGHLIGHT)},
        {"edit field", 160, 16, white},
        {"check box frame", 9, 37, GetSysColor(COLOR_BTNSHADOW)},
        {"check box inside, away from the mark", 20, 48, white},
        {"list box field", 168, 80, white},
        {"default button frame", 90, 98, GetSysColor(COLOR_WINDOWFRAME)},
        {"button face", 94, 102, face},
        {"hidden edit leaves the background", 9, 65, face},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.At(c.x, c.y), c.expected) << c.what;

    // Texts: ink where the static, the edit, the check box and the button write.
    RECT box;
    EXPECT_GT(p.Ink(RECT{9, 10, 69, 26}, &box), 20) << "static";
    EXPECT_LE(box.left, 12);
    EXPECT_GT(p.Ink(RECT{78, 9, 120, 23}), 15) << "edit text";
    EXPECT_GT(p.Ink(RECT{26, 35, 84, 52}), 15) << "check box text";
    EXPECT_GT(p.Ink(RECT{11, 39, 21, 49}), 8) << "check mark";
    EXPECT_GT(p.Ink(RECT{92, 100, 163, 118}, &box), 10) << "button text";
    EXPECT_NEAR((box.left + box.right) / 2.0, 127.5, 3);  // centred
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 109, 3);
    EXPECT_EQ(p.Ink(RECT{40, 60, 85, 90}), 0) << "nothing where no control is";

    // The list box: the second row selected, the first in the field's colours.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const RECT list{92, 37, 169, 82};
    EXPECT_GT(p.Count(list, highlight), 300);
    int firstHighlighted = -1;
    for (int y = list.top; y < list.bottom && firstHighlighted < 0; ++y)
        if (p.At(120, y) == highlight)
            firstHighlighted = y;
    EXPECT_GT(firstHighlighted, list.top + 8);  // below the first row
    EXPECT_GT(p.Ink(RECT{92, 37, 169, firstHighlighted}), 10) << "first row text";
    DestroyWindow(dialog);
}

TEST_F(RenderTest, WindowsPaintParentsFirstIntoTheirBackingStore)
{
    HWND dialog = CreateDialogParam(holder_, MAKEINTRESOURCE(700), nullptr, nullptr, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    orvplat::PumpUntilIdle();
    // What the window's DC shows is what the picture shows: the edit over the dialog.
    HDC dc = GetDC(dialog);
    EXPECT_EQ(GetPixel(dc, 75, 7), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc, 4, 4), GetSysColor(COLOR_3DFACE));
    ReleaseDC(dialog, dc);
    // A capture of the client area through a memory DC, as pages take pictures of themselves.
    dc = GetDC(dialog);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP capture = CreateCompatibleBitmap(dc, 180, 130 - 46);
    HGDIOBJ old = SelectObject(mem, capture);
    EXPECT_TRUE(BitBlt(mem, 0, 0, 180, 130 - 46, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 75, 7), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(mem, 160, 16), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(capture);
    DeleteDC(mem);
    ReleaseDC(dialog, dc);
    // A repaint of the dialog alone brings its children back on top.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    orvplat::PumpUntilIdle();
    dc = GetDC(dialog);
    EXPECT_EQ(GetPixel(dc, 160, 16), RGB(255, 255, 255));
    ReleaseDC(dialog, dc);

    EXPECT_EQ(orvplat::RenderWindow(nullptr), nullptr);
    std::string error;
    EXPECT_FALSE(orvplat::RenderWindowPng(reinterpret_cast<HWND>(0x4242), "/tmp/none.png", &error));
    EXPECT_FALSE(error.empty());
    DestroyWindow(dialog);
}

// A dialog that colours itself and one of its statics, as pages do in OnCtlColor.
class CColouredDialog : public CDialog {
public:
    CColouredDialog() : CDialog(700) {}
    CBrush m_sky{RGB(200, 220, 255)};
    CBrush m_yellow{RGB(255, 255, 0)};

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        if (nCtlColor == CTLCOLOR_DLG)
            return m_sky;
        if (nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == 701) {
            pDC->SetTextColor(RGB(255, 0, 0));
            return m_yellow;
        }
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredDialog, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(RenderTest, ControlsTakeTheColoursTheirParentAnswersAndTheDialogFont)
{
    CColouredDialog dlg;
    ASSERT_TRUE(dlg.Create(700));
    Picture p(orvplat::RenderWindow(dlg.m_hWnd));
    EXPECT_EQ(p.At(4, 4), RGB(200, 220, 255));   // the dialog's own brush
    EXPECT_EQ(p.At(66, 24), RGB(255, 255, 0));   // the static's brush
    auto red = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 64 && GetBValue(c) < 64; };
    EXPECT_GT(p.Matching(RECT{9, 10, 69, 26}, red), 10);  // and its text colour
    EXPECT_EQ(p.At(160, 16), RGB(255, 255, 255));  // the edit keeps its own

    // Every control has the template's font; GetDC draws where the picture shows the window.
    CFont* font = dlg.GetDlgItem(702)->GetFont();
    ASSERT_NE(font, nullptr);
    LOGFONT lf{};
    font->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 dots per inch
    EXPECT_EQ(font->m_hObject, dlg.GetFont()->m_hObject);
    CDC* dc = dlg.GetDlgItem(702)->GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dlg.GetDlgItem(702)->ReleaseDC(dc), 1);
    dlg.DestroyWindow();
}

class CBarView : public CScrollView {
protected:
    void OnDraw(CDC* pDC) override
    {
        CBrush red(RGB(255, 0, 0));
        CRect bar(10, 40, 30, 60);
        pDC->FillRect(&bar, &red);
        pDC->TextOut(40, 40, CString("Level"));
    }
};

TEST_F(RenderTest, ScrolledViewDrawsThroughOnDrawAtItsScrollPosition)
{
    wintest::Recorder host(nullptr, WS_POPUP, RECT{0, 0, 120, 100});
    auto* view = new CBarView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 90),
                             CWnd::FromHandle(host.hwnd()), 1));
    view->SetScrollSizes(MM_TEXT, CSize(100, 300));
    const COLORREF red = RGB(255, 0, 0);
    {
        Picture p(orvplat::RenderWindow(view->m_hWnd));
        EXPECT_EQ(p.At(20, 50), red);
        EXPECT_EQ(p.At(20, 35), RGB(255, 255, 255));
        EXPECT_GT(p.Ink(RECT{40, 40, 100, 60}), 10);
    }
    view->ScrollToPosition(CPoint(0, 30));
    {
        Picture p(orvplat::RenderWindow(view->m_hWnd));
        EXPECT_EQ(p.At(20, 15), red);
        EXPECT_NE(p.At(20, 35), red);
    }
    {
        // In its host's picture the view sits at its place.
        Picture p(orvplat::RenderWindow(host.hwnd()));
        EXPECT_EQ(p.At(30, 25), red);
    }
    view->DestroyWindow();
}

}  // namespace

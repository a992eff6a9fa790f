// The view base: its defaults, its help id, its error object and its number formatting.
#include <gtest/gtest.h>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmposcrollview.h"
#include "po_fixture.h"

namespace {

// Holds the view base to its defaults with a small derived view that draws a fixed bar and text.
// The view is rendered before and after SetReportTime, and SamePicture compares the two bitmaps;
// the getters and hooks are then called on the same view. FormatFloat is static and is checked
// from a table without a view.
class CLevelView : public OrvFDT::DTMPOScrollView {
public:
    explicit CLevelView(OrvFDT::FDTXmtrDoc* doc) : DTMPOScrollView(doc) {}

protected:
    void OnDraw(CDC* pDC) override
    {
        CBrush red(RGB(255, 0, 0));
        CRect bar(10, 20, 30, 60);
        pDC->FillRect(&bar, &red);
        pDC->TextOut(40, 30, CString("Level 42.0 %"));
    }
};

// Whether two pictures of the same size show the same pixels.
bool SamePicture(HBITMAP a, HBITMAP b)
{
    BITMAP ba{}, bb{};
    ::GetObject(a, sizeof ba, &ba);
    ::GetObject(b, sizeof bb, &bb);
    if (ba.bmWidth != bb.bmWidth || ba.bmHeight != bb.bmHeight)
        return false;
    // GetPixel reads through a device context, and a bitmap can be selected into one context at a
    // time, so each gets its own.
    HDC da = ::CreateCompatibleDC(nullptr), db = ::CreateCompatibleDC(nullptr);
    ::SelectObject(da, a);
    ::SelectObject(db, b);
    bool same = true;
    for (int y = 0; same && y < ba.bmHeight; ++y)
        for (int x = 0; same && x < ba.bmWidth; ++x)
            same = ::GetPixel(da, x, y) == ::GetPixel(db, x, y);
    ::DeleteDC(da);
    ::DeleteDC(db);
    return same;
}

TEST(ScrollViewBase, KeepsItsDefaultsAndShowsTheSameAfterAReportTime)
{
    OrvFDT::FDTXmtrDoc doc;
    potest::PageHost host(220, 120);
    auto* view = new CLevelView(&doc);  // the view deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host.window, 1060));

    HBITMAP before = orvplat::RenderWindow(view->m_hWnd);
    view->SetReportTime("05/16/2026 10:00", "05/16/2026 11:00");
    HBITMAP after = orvplat::RenderWindow(view->m_hWnd);
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(SamePicture(before, after));
    ::DeleteObject(before);
    ::DeleteObject(after);

    EXPECT_TRUE(view->GetCyclicParameters().empty());
    EXPECT_TRUE(view->GetConfiguredParameters().empty());
    EXPECT_EQ(view->OnStartTest(), TRUE);
    view->OnStopTest();
    view->ExternalUpdate();
    view->PrintReport();
    view->SetHelpID(0x20409);
    view->SetHelpID(0x20412);
    EXPECT_EQ(view->GetHelpID(), 0x20412);
    EXPECT_EQ(view->_GetAppInfo(), doc.GetFDTAppInfo());
    EXPECT_EQ(view->GetXmtrDoc(), &doc);
    view->DestroyWindow();

    // Without a document the view falls back to the default application info. It is given no
    // window, so it can live on the stack although a view with a window deletes itself.
    CLevelView orphan(nullptr);
    EXPECT_EQ(orphan._GetAppInfo(), OrvFDT::GetDefaultAppInfo());
}

TEST(ScrollViewBase, FormatFloatRoundsNumberTextsAndLeavesOtherTexts)
{
    struct Case {
        const char* text;
        int decimals;
        const char* formatted;
    };
    // -3.25 lies exactly between two results in binary and goes to the even -3.2; -0.0004 rounds
    // to zero and loses its sign; -1 decimals count as 0. Text after the number, as in 12.5 kg,
    // leaves the whole text untouched, and inf and nan stay as they are.
    const Case cases[] = {
        {"12.3456", 2, "12.35"}, {"12.3456", 0, "12"},  {" 7 ", 3, "7.000"},    {"-3.25", 1, "-3.2"},
        {"-0.0004", 3, "0.000"}, {"1e3", 1, "1000.0"},  {"2.7", -1, "3"},       {"abc", 2, "abc"},
        {"", 2, ""},             {"12.5 kg", 1, "12.5 kg"}, {"inf", 2, "inf"},  {"nan", 2, "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvFDT::DTMPOScrollView::FormatFloat(c.text, c.decimals), c.formatted) << c.text;
}

}  // namespace

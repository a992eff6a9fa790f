// The info view: the pairs of a tilde text in the satellite's format strings by table, the text
// drawn centred on the 800 x 500 canvas of the view's window, and the view that was given no
// text.
#include <gtest/gtest.h>

#include <string>

#include "base/pages/InfoView.h"
#include "platform/win32/window.h"
#include "tests/base/satellite_fixture.h"
#include "tests/po/po_fixture.h"

namespace {

class InfoViewTest : public basetest::SatelliteTest {
protected:
    static std::string Format(UINT id, std::initializer_list<const char*> strings)
    {
        CString text;
        AfxFormatStrings(text, id, std::data(strings), static_cast<int>(strings.size()));
        return text.Str();
    }
    // The view in a window of its canvas's size; the caller's host keeps the window.
    CInfoView* Show(potest::PageHost& host, const char* text)
    {
        auto* view = new CInfoView(nullptr);  // deletes itself with its window
        if (text)
            view->setInfo(text);
        EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &host.window, 1060));
        return view;
    }
    // The box of what differs from the background in the window's picture.
    static CRect Inked(HWND window)
    {
        HBITMAP picture = orvplat::RenderWindow(window);
        EXPECT_TRUE(picture);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(picture);
        const COLORREF background = dc.GetPixel(1, 1);
        CRect box(800, 500, 0, 0);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 800; ++x)
                if (dc.GetPixel(x, y) != background) {
                    box.left = std::min<int>(box.left, x);
                    box.top = std::min<int>(box.top, y);
                    box.right = std::max<int>(box.right, x + 1);
                    box.bottom = std::max<int>(box.bottom, y + 1);
                }
        dc.SelectObject(old);
        ::DeleteObject(picture);
        return box;
    }
};

TEST_F(InfoViewTest, LabelAndValuePairsGoIntoTheFormatOfTheirNumber)
{
    struct Case {
        const char* text;
        std::string shown;
    } cases[] = {
        {"The blocks are not live.", "The blocks are not live."},
        {"TB~OOS", Format(35056, {"TB", "OOS"})},
        {"TB~OOS~AI", Format(35056, {"TB", "OOS"})},  // an odd last field is dropped
        {"TB~OOS~AI~OOS~", Format(35059, {"TB", "OOS", "AI", "OOS"})},
        {"RB~OOS~TB~OOS~AI~OOS", Format(35060, {"RB", "OOS", "TB", "OOS", "AI", "OOS"})},
        {"RB~OOS~TB~OOS~AI~OOS~AR~Auto", Format(35060, {"RB", "OOS", "TB", "OOS", "AI", "OOS"})},
        {"TB~", ""},
        {"~", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInfoView::FormatInfo(c.text).Str(), c.shown) << c.text;
    EXPECT_EQ(Format(35060, {"RB", "OOS", "TB", "OOS", "AI", "OOS"}),
              "The function needs the RB block in the mode OOS, the TB block in the mode OOS and the AI block in the "
              "mode OOS.");
}

TEST_F(InfoViewTest, TheTextIsFormattedOnCreationAndDrawnCentred)
{
    for (const char* text : {"AI~OOS", "Block modes", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(text ? text : "(never set)");
        potest::PageHost host(820, 520);
        CInfoView* view = Show(host, text);
        ASSERT_TRUE(view->m_hWnd);
        const std::string shown = text ? CInfoView::FormatInfo(text).Str() : "Info text";
        EXPECT_EQ(view->GetInfo().Str(), shown);
        EXPECT_EQ(view->GetHelpID(), 0) << "a deriving view sets the help id";
        const CRect ink = Inked(view->m_hWnd);
        ASSERT_LT(ink.left, ink.right) << "something is drawn";
        EXPECT_NEAR(ink.left + ink.right, 800, 4) << "centred across";
        EXPECT_NEAR(ink.top + ink.bottom, 500, 8) << "centred down";
        if (text && std::string(text) == "AI~OOS") {
            std::string error;
            EXPECT_TRUE(orvplat::RenderWindowPng(view->m_hWnd, potest::PicturePath("infoview.png"), &error)) << error;
        }
        view->DestroyWindow();
    }
}

}  // namespace

// The local display page on its own: LCDCFG decoded into the three choices and encoded back in
// six bits, the third group only on the fieldbus, the contrast's bounds, the writes without a
// window, the preview drawn at the anchor, and what a failed read leaves.
#include "dtm/pages/X730LCDPage.h"
#include "display_pages.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::PageWindow;

// The page with its drawing in reach of the tests.
class LCDPage : public CX730LCDPage {
public:
    using CX730LCDPage::CX730LCDPage;
    using CX730LCDPage::DrawPreview;
};

class LCDPageTest : public pagetest::PagesTest {
protected:
    // 0xEE is none of the values the tests expect, so an unfilled result cannot pass for a stored
    // one.
    BYTE Stored(CQLM730Doc& doc, const char* name)
    {
        BYTE v = 0xEE;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }
};

TEST_F(LCDPageTest, TheConfigurationByteDecodesIntoTheChoicesAndGoesBackInSixBits)
{
    // Bit 4 is the first choice. The low four bits are the second, where the 5, 10 and 15 tried
    // here count as 2. Bit 5 is the third, where a set bit means 0. So 0x0F gives 0, 2 and 1, and
    // encoding these yields 0x02, because the 15 in the low bits has become 2.
    struct Case {
        devsim::Bus bus;
        BYTE config;
        int first, second, third;
        // The index is second * 4 + first * 2, plus 1 when the third choice is 0: 0x31 gives 4 + 2
        // + 1 = 7.
        int preview;
        // The resource ids do not follow the order of the index, 7 being 181 and 8 being 185, so
        // PreviewBitmap has to be asked.
        UINT bitmap;
        BYTE written;
    } cases[] = {
        {devsim::Bus::FFH1, 0x31, 1, 1, 0, 7, 181, 0x31},
        {devsim::Bus::FFH1, 0x0F, 0, 2, 1, 8, 185, 0x02},
        {devsim::Bus::FFH1, 0x00, 0, 0, 1, 0, 183, 0x00},
        {devsim::Bus::FFH1, 0xE2, 0, 2, 0, 9, 180, 0x22},  // bits 6 and 7 go
        // The HART page hides the third group and writes bit 5 back as it was read.
        {devsim::Bus::Hart, 0x25, 0, 2, 0, 9, 180, 0x22},
        {devsim::Bus::Hart, 0x11, 1, 1, 1, 6, 186, 0x11},
        {devsim::Bus::Beamlink2, 0x3A, 1, 2, 0, 11, 179, 0x32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << pagetest::BusName(c.bus) << " 0x" << std::hex << int(c.config));
        auto doc = Document(c.bus);
        ASSERT_TRUE(doc->SetVariable("LCDCFG", c.config));
        ASSERT_TRUE(doc->SetVariable("LCDCTRAST", BYTE{37}));
        PageWindow host;
        LCDPage page(doc.get());
        ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
        EXPECT_EQ(displaytest::Checked(page, c.first ? 3503 : 3499), true);
        EXPECT_EQ(displaytest::Checked(page, 3500 + c.second), true);
        // This holds on HART and Beamlink2 too, where the group is hidden but its button is still
        // set.
        EXPECT_EQ(displaytest::Checked(page, c.third ? 3506 : 3505), true);
        EXPECT_EQ(pagetest::Text(page, 3507), "37");
        EXPECT_EQ(page.GetPreviewIndex(), c.preview);
        EXPECT_EQ(CX730LCDPage::PreviewBitmap(page.GetPreviewIndex()), c.bitmap);
        const bool fieldbus = c.bus == devsim::Bus::FFH1;
        for (int id : {4402, 3505, 3506})
            EXPECT_EQ(pagetest::Visible(page, id), fieldbus) << id;
        page.UpdateDocument();
        EXPECT_EQ(Stored(*doc, "LCDCFG"), c.written);
        EXPECT_EQ(Stored(*doc, "LCDCTRAST"), 37);
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

// 0x3F decodes to 1, 2 and 0, which gives index 11 and the byte 0x10 + 0x02 + 0x20 = 0x32.
TEST_F(LCDPageTest, WithoutAWindowTheMembersAreFilledAndWrittenAndNoControlIsTouched)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("LCDCFG", BYTE{0x3F}));
    ASSERT_TRUE(doc->SetVariable("LCDCTRAST", BYTE{90}));
    LCDPage page(doc.get());
    EXPECT_EQ(page.GetPreviewIndex(), 1);  // the picture the dialog's start shows
    page.SetValues();
    EXPECT_EQ(page.GetPreviewIndex(), 11);
    // Zeros in the document make sure that the values read back below come from the page's
    // members.
    ASSERT_TRUE(doc->SetVariable("LCDCFG", BYTE{0}));
    ASSERT_TRUE(doc->SetVariable("LCDCTRAST", BYTE{0}));
    page.UpdateDocument();
    EXPECT_EQ(Stored(*doc, "LCDCFG"), 0x32);
    EXPECT_EQ(Stored(*doc, "LCDCTRAST"), 90);
    EXPECT_FALSE(page.m_hWnd);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

TEST_F(LCDPageTest, ClicksMarkTheirGroupAndChangeThePreviewAndTheContrastStaysWithinItsBounds)
{
    auto doc = Document(devsim::Bus::FFH1);
    ASSERT_TRUE(doc->SetVariable("LCDCFG", BYTE{0x20}));
    ASSERT_TRUE(doc->SetVariable("LCDCTRAST", BYTE{50}));
    PageWindow host;
    LCDPage page(doc.get());
    ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
    EXPECT_EQ(page.GetPreviewIndex(), 1);

    // Each group is marked against its loaded choice; back at it, the mark goes.
    struct Step {
        int click;
        // A group's mark is kept under its first button, 3499, 3500 or 3505, whichever button was
        // clicked.
        int element;
        int preview;
        int state;
    } steps[] = {
        {3503, 3499, 3, OrvFDT::elementChanged},    {3502, 3500, 11, OrvFDT::elementChanged},
        {3506, 3505, 10, OrvFDT::elementChanged},   {3505, 3505, 11, OrvFDT::elementUnchanged},
        {3499, 3499, 9, OrvFDT::elementUnchanged},
    };
    // The clicks build on each other: from 0x20 the index goes 1, 3, 11, 10, 11, 9.
    for (const Step& s : steps) {
        ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, s.click)) << s.click;
        EXPECT_EQ(page.GetPreviewIndex(), s.preview) << s.click;
        EXPECT_EQ(page.GetCtrlModified(s.element), s.state) << s.click;
    }
    // The second group stays at 3502 while the other two are back at their loaded buttons, so its
    // mark remains.
    EXPECT_EQ(page.GetCtrlModified(3500), OrvFDT::elementChanged);

    // 101 can be typed but lies beyond the upper bound of 100; this single rejected field makes
    // the whole page rejected.
    EXPECT_TRUE(orvplat::user::Type(displaytest::Control(page, 3507), "101"));
    EXPECT_EQ(page.GetCtrlModified(3507), OrvFDT::elementRejected);
    EXPECT_EQ(page.GetPageModifiedState(), OrvFDT::elementRejected);  // the host applies nothing
    EXPECT_TRUE(orvplat::user::Type(displaytest::Control(page, 3507), "100"));
    EXPECT_EQ(page.GetCtrlModified(3507), OrvFDT::elementChanged);
    page.UpdateDocument();
    EXPECT_EQ(Stored(*doc, "LCDCFG"), 0x22);
    EXPECT_EQ(Stored(*doc, "LCDCTRAST"), 100);
    displaytest::Picture(host, "lcd_fieldbus.png");
}

TEST_F(LCDPageTest, ThePreviewIsItsBitmapAtTheAnchorsCornerInItsNaturalSize)
{
    auto doc = Document(devsim::Bus::FFH1);
    ASSERT_TRUE(doc->SetVariable("LCDCFG", BYTE{0x31}));
    PageWindow host;
    LCDPage page(doc.get());
    ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
    // The anchor is a hidden control that only lends its position; the size of the picture comes
    // from the bitmap.
    const CRect anchor = displaytest::PlaceOf(page, 3466);

    // Drawing into a recording device context shows the exact call and its arguments instead of
    // pixels. The calls are fetched before the context is deleted.
    HDC recording = orvplat::CreateRecordingDC(600, 400);
    page.DrawPreview(CDC::FromHandle(recording));
    const std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(recording);
    ::DeleteDC(recording);
    CBitmap expected;
    ASSERT_TRUE(expected.LoadBitmap(181));
    BITMAP bm{};
    expected.GetBitmap(&bm);
    ASSERT_EQ(calls.size(), 1u);
    // White, 0xFFFFFF, is the colour left out, and equal source and target sizes mean that nothing
    // is stretched.
    EXPECT_EQ(calls[0].name, "TransparentBlt");
    EXPECT_EQ(calls[0].args, (std::vector<int64_t>{anchor.left, anchor.top, bm.bmWidth, bm.bmHeight, 0, 0,
                                                   bm.bmWidth, bm.bmHeight, 0xFFFFFF}));
    EXPECT_FALSE(pagetest::Visible(page, 3466));

    // The page's own paint shows the same picture there, its white left transparent.
    displaytest::Pixels picture(orvplat::RenderWindow(page.m_hWnd), true);
    displaytest::Pixels bitmap(expected);
    const auto [same, total] = displaytest::Matching(picture, anchor.left, anchor.top, bitmap);
    // Guards the next check, which would also hold for 0 of 0 pixels.
    EXPECT_GT(total, 1000);
    EXPECT_EQ(same, total);
    EXPECT_EQ(picture.At(anchor.left, anchor.top), ::GetSysColor(COLOR_3DFACE));  // a white corner
}

TEST_F(LCDPageTest, AClickAndANewReadingThatChangeThePreviewPaintThePageAgain)
{
    auto doc = Document(devsim::Bus::FFH1);
    PageWindow host;
    LCDPage page(doc.get());
    ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
    // UpdateWindow paints what is pending, so each call reports only what has been invalidated
    // since the one before.
    const auto needsPaint = [&] {
        RECT r{};
        const BOOL pending = ::GetUpdateRect(page.m_hWnd, &r, FALSE);
        ::UpdateWindow(page.m_hWnd);
        return pending != FALSE;
    };
    needsPaint();
    page.SetValues();  // the same reading: the same picture
    EXPECT_FALSE(needsPaint());
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, 3503));
    EXPECT_TRUE(needsPaint());
    // 0x02 has bits 4 and 5 clear, so the choices are 0, 2 and 1 and the index is 8.
    ASSERT_TRUE(doc->SetVariable("LCDCFG", BYTE{0x02}));
    page.SetValues();
    EXPECT_EQ(page.GetPreviewIndex(), 8);
    EXPECT_TRUE(needsPaint());
}

// Without LCDCFG in the device description the read fails and one error is displayed; the page
// keeps its starting choices, index 1 with 3499 checked, and goes on to the contrast. The failed
// write of the same variable adds the second error.
TEST_F(LCDPageTest, AFailedReadLeavesTheChoicesAndThePreviewAndTheContrastIsStillRead)
{
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"LCDCFG"}));
    ASSERT_TRUE(doc->SetVariable("LCDCTRAST", BYTE{64}));
    PageWindow host;
    LCDPage page(doc.get());
    ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(page.GetPreviewIndex(), 1);
    EXPECT_TRUE(displaytest::Checked(page, 3499));
    EXPECT_EQ(pagetest::Text(page, 3507), "64");
    // The contrast is still written after the configuration byte failed.
    page.UpdateDocument();
    EXPECT_EQ(Errors(*doc).DisplayCount(), 2);
    EXPECT_EQ(Stored(*doc, "LCDCTRAST"), 64);
}

// The window that holds the page counts the help requests that reach it.
int g_helpRequests = 0;
// A window procedure is handed no data of the test, so the replaced one is kept here for
// forwarding.
WNDPROC g_hostProc = nullptr;
// Counts and then passes each message on, so the host window behaves as before while it is
// watched.
LRESULT CALLBACK CountingHelp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP)
        ++g_helpRequests;
    return ::CallWindowProc(g_hostProc, hwnd, message, wParam, lParam);
}

TEST_F(LCDPageTest, HelpIdAndF1GoToTheClassLibrarysHandling)
{
    auto doc = Document(devsim::Bus::Hart);
    PageWindow host;
    LCDPage page(doc.get());
    EXPECT_EQ(page.GetHelpID(), 132116);
    ASSERT_TRUE(host.Show(page, CX730LCDPage::kDialogId));
    g_helpRequests = 0;
    // SetWindowLongPtr returns the procedure it replaces, which CountingHelp needs for forwarding.
    // That procedure is put back right after the key press, so the counting lasts for this one key
    // only.
    g_hostProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(host.host.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingHelp)));
    ASSERT_TRUE(orvplat::user::PressKey(displaytest::Control(page, 3507), VK_F1));
    ::SetWindowLongPtr(host.host.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
    EXPECT_EQ(g_helpRequests, 1);  // passed on to the window that holds the page
}

}  // namespace

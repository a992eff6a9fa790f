// The alarm level page on its own: ALMLEVEL's codes as page levels and back, the hidden
// conditions kept, a shorter answer grading only the bytes it holds, the clicks through the
// five levels with their pictures and marks, the pictures given up freed, and the legend at its
// anchors.
#include <algorithm>
#include <array>
#include <vector>

#include "dtm/pages/X730AlarmLevelPage.h"
#include "display_pages.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::PageWindow;
using Codes = std::array<BYTE, 32>;

// The using-declarations pass on the base constructors and make DrawLegend callable from a test,
// which hands it a recording DC. Nothing is overridden, so what runs is the page's own behaviour.
class AlarmLevelPage : public CX730AlarmLevelPage {
public:
    using CX730AlarmLevelPage::CX730AlarmLevelPage;
    using CX730AlarmLevelPage::DrawLegend;
};

// Conditions whose buttons must not be visible. The page still keeps a level for each of them and
// writes it back, so the tests check their bytes like the others.
constexpr int kHidden[] = {0, 1, 2, 4, 8, 30, 31};

// The 32 buttons have consecutive ids, so condition 0 is 3525 and condition 31 is 3556. The loops
// over conditions depend on that run having no gap.
int Button(int condition) { return 3525 + condition; }

class AlarmLevelPageTest : public pagetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        doc = Document(devsim::Bus::Hart);
    }
    // The length goes in as the capacity of the array and comes back as the number of bytes held.
    // Anything but 32 fails the test, so this helper cannot be used while a shorter answer is
    // stored. The array starts zeroed and is returned even when the read fails.
    Codes Stored()
    {
        Codes codes{};
        int len = static_cast<int>(codes.size());
        EXPECT_TRUE(doc->GetVariableBuffer("ALMLEVEL", codes.data(), &len));
        EXPECT_EQ(len, 32);
        return codes;
    }
    // A failed ASSERT leaves only this helper. The test is marked as failed, but the calling test
    // goes on.
    void Store(const Codes& codes) { ASSERT_TRUE(doc->SetVariableBuffer("ALMLEVEL", codes.data(), 32)); }
    // The picture the button shows, as the bitmap it holds.
    HBITMAP Picture(CWnd& page, int condition)
    {
        // BM_GETIMAGE returns the handle the button is using, not a copy. The caller must not
        // delete it, and a later click or refill can make it invalid.
        return reinterpret_cast<HBITMAP>(::SendMessage(displaytest::Control(page, Button(condition)), BM_GETIMAGE,
                                                       IMAGE_BITMAP, 0));
    }
    // Whether a button's picture is that of a level: the same colour in its middle.
    bool ShowsLevel(CWnd& page, int condition, int level)
    {
        CBitmap expected;
        if (!expected.LoadBitmap(CX730AlarmLevelPage::LevelBitmap(level)))
            return false;
        displaytest::Pixels shown(Picture(page, condition));
        displaytest::Pixels wanted(expected);
        // Only pixels present in both pictures can be compared, so an empty overlap would count as
        // equal without the check on total. The size comparison rejects a picture that matches
        // merely as part of a larger one.
        const auto [same, total] = displaytest::Matching(shown, 0, 0, wanted);
        return total > 0 && same == total && shown.size == wanted.size;
    }

    std::unique_ptr<CQLM730Doc> doc;
};

TEST_F(AlarmLevelPageTest, CodesBecomeLevelsAndGoBackAsCodesWithTheHiddenConditionsKept)
{
    // The description's default, the simulated transmitter's too.
    const Codes defaults = Stored();
    // The index is the condition and the value its code: condition 5 holds 6, condition 10 holds
    // 5, and the hidden conditions 30 and 31 hold 4.
    const Codes expectedDefaults{8, 4, 8, 8, 6, 6, 6, 7, 6, 8, 5, 7, 8, 8, 8, 8,
                                 8, 8, 8, 8, 8, 8, 8, 8, 5, 6, 6, 6, 6, 6, 4, 4};
    ASSERT_EQ(defaults, expectedDefaults);
    PageWindow host;
    AlarmLevelPage page(doc.get(), nullptr);
    EXPECT_EQ(page.GetHelpID(), 132095);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    // Level and picture are checked for all 32 conditions, the hidden ones included; only the
    // visibility differs between them.
    for (int i = 0; i < 32; ++i) {
        const bool hidden = std::find(std::begin(kHidden), std::end(kHidden), i) != std::end(kHidden);
        EXPECT_EQ(pagetest::Visible(page, Button(i)), !hidden) << i;
        EXPECT_EQ(page.GetLevel(i), CX730AlarmLevelPage::LevelOfCode(defaults[i])) << i;
        EXPECT_TRUE(ShowsLevel(page, i, page.GetLevel(i))) << i;
    }
    // Seven labels, as many as kHidden has entries, must be out of sight along with the buttons.
    for (int label = 4404; label <= 4410; ++label)
        EXPECT_FALSE(pagetest::Visible(page, label)) << label;
    EXPECT_EQ(page.GetLevel(5), 3);  // 6: out of specification

    // An apply without clicks leaves ALMLEVEL as it was.
    page.UpdateDocument();
    EXPECT_EQ(Stored(), defaults);
    // Writing the same 32 bytes back must not mark the variable, or an untouched page would look
    // like a change still to be sent.
    EXPECT_FALSE(doc->IsVariableModified("ALMLEVEL"));

    // Two clicks turn condition 5's 06 into 04; the hidden conditions keep theirs.
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, Button(5)));
    page.UpdateDocument();
    Codes changed = defaults;
    changed[5] = 4;
    EXPECT_EQ(Stored(), changed);
    for (int i : kHidden)
        EXPECT_EQ(Stored()[i], defaults[i]) << i;
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    displaytest::Picture(host, "alarmlevel_page.png");
}

TEST_F(AlarmLevelPageTest, EveryCodeHasItsLevelAndAnythingElseIsNone)
{
    // Levels do not follow the order of the codes: code 5 is level 4 while code 8 is level 1. A
    // code outside 4 to 8 falls to level 0 and is written as 4, so a 9 does not survive an apply
    // even when nobody clicks.
    struct Case {
        BYTE code;
        int level;
        BYTE written;
    } cases[] = {{4, 0, 4}, {5, 4, 5}, {6, 3, 6}, {7, 2, 7}, {8, 1, 8}, {0, 0, 4}, {3, 0, 4}, {9, 0, 4}, {255, 0, 4}};
    Codes codes{};
    // Nine bytes are set here; the other 23 stay 0 and are graded as unknown codes too.
    for (size_t i = 0; i < std::size(cases); ++i)
        codes[i] = cases[i].code;
    Store(codes);
    PageWindow host;
    AlarmLevelPage page(doc.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    page.UpdateDocument();
    const Codes written = Stored();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(page.GetLevel(static_cast<int>(i)), cases[i].level) << int(cases[i].code);
        EXPECT_EQ(written[i], cases[i].written) << int(cases[i].code);
    }

    // All zero: every condition none, written back as 32 bytes of 4.
    Store(Codes{});
    // The open page still holds the levels of the codes stored before. Without this reload the
    // apply would write those back over the zeros.
    page.SetValues();
    page.UpdateDocument();
    Codes fours;
    fours.fill(4);
    EXPECT_EQ(Stored(), fours);
}

TEST_F(AlarmLevelPageTest, AShorterAnswerGradesOnlyTheBytesItHolds)
{
    PageWindow host;
    AlarmLevelPage page(doc.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    // Taken before the short buffer goes in, because Stored() insists on 32 bytes. The page is
    // already showing by now, so it has levels from the full answer to fall back on.
    const Codes defaults = Stored();
    const std::vector<BYTE> shorter(16, 5);
    ASSERT_TRUE(doc->SetVariableBuffer("ALMLEVEL", shorter.data(), 16));
    page.SetValues();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(page.GetLevel(i), i < 16 ? 4 : CX730AlarmLevelPage::LevelOfCode(defaults[i])) << i;
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    // The apply writes all 32: the bytes read and, behind them, the levels the page kept.
    page.UpdateDocument();
    Codes expected = defaults;
    std::fill_n(expected.begin(), 16, BYTE{5});
    EXPECT_EQ(Stored(), expected);
}

TEST_F(AlarmLevelPageTest, FiveClicksGoRoundTheLevelsAndEveryPictureGivenUpIsFreed)
{
    PageWindow host;
    AlarmLevelPage page(doc.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    const int first = page.GetLevel(5);
    ASSERT_EQ(first, 3);
    // Starting from 3, the levels run 4, 0, 1, 2 and back to 3.
    for (int n = 1; n <= 5; ++n) {
        // The handle has to be fetched before the click, since afterwards the button holds the new
        // picture. GetObjectType answers 0 for a handle that no longer names a GDI object.
        HBITMAP before = Picture(page, 5);
        ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, Button(5)));
        const int level = (first + n) % 5;
        EXPECT_EQ(page.GetLevel(5), level) << n;
        EXPECT_TRUE(ShowsLevel(page, 5, level)) << n;
        EXPECT_EQ(::GetObjectType(before), 0u) << n;  // the picture given up is gone
        // The mark compares with the loaded level instead of counting clicks, so the fifth click,
        // which restores level 3, clears it again.
        EXPECT_EQ(page.GetCtrlModified(Button(5)), n < 5 ? OrvFDT::elementChanged : OrvFDT::elementUnchanged) << n;
    }
    EXPECT_EQ(page.GetPageModifiedState(), OrvFDT::elementUnchanged);

    // Many clicks and refills later the buttons hold one picture each, all alive.
    std::vector<HBITMAP> shown;
    // Conditions 5 and 3 get 100 clicks each, a whole number of rounds. The refills come at n = 0,
    // 50, 100 and 150.
    for (int n = 0; n < 200; ++n) {
        ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, Button(n % 2 ? 3 : 5)));
        if (n % 50 == 0) {
            // Condition 20 is never clicked, so only SetValues can replace its picture. Its old
            // handle must be dead right after the refill, which shows that a refill frees pictures
            // too.
            shown.push_back(Picture(page, 20));
            page.SetValues();
            EXPECT_EQ(::GetObjectType(shown.back()), 0u);
        }
    }
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(::GetObjectType(Picture(page, i)), static_cast<DWORD>(OBJ_BITMAP)) << i;
}

TEST_F(AlarmLevelPageTest, TheLegendIsDrawnInTheAnchorRectanglesWhichStayHidden)
{
    PageWindow host;
    AlarmLevelPage page(doc.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    HDC recording = orvplat::CreateRecordingDC(600, 400);
    page.DrawLegend(CDC::FromHandle(recording));
    // The recorded calls are copied out before the DC is deleted.
    const std::vector<orvplat::GdiCall> calls = orvplat::RecordedCalls(recording);
    ::DeleteDC(recording);
    // One blit for each level. The loop below indexes calls up to 4, so any other count must end
    // the test here.
    ASSERT_EQ(calls.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const CRect r = displaytest::PlaceOf(page, 3448 + k);
        EXPECT_EQ(calls[k].name, "TransparentBlt");
        ASSERT_GE(calls[k].args.size(), 4u);
        // The first four recorded arguments are the destination's left, top, width and height.
        // Comparing call k with anchor 3448 + k also fixes the order of the legend.
        EXPECT_EQ(std::vector<int64_t>(calls[k].args.begin(), calls[k].args.begin() + 4),
                  (std::vector<int64_t>{r.left, r.top, r.Width(), r.Height()}))
            << k;
        // TransparentBlt's last argument is the colour left out of the copy: white.
        EXPECT_EQ(calls[k].args.back(), 0xFFFFFF);
        EXPECT_FALSE(pagetest::Visible(page, 3448 + k));
    }

    // The page's own paint shows each level's colour in its rectangle.
    displaytest::Pixels picture(orvplat::RenderWindow(page.m_hWnd), true);
    for (int k = 0; k < 5; ++k) {
        CBitmap level;
        ASSERT_TRUE(level.LoadBitmap(CX730AlarmLevelPage::LevelBitmap(k)));
        displaytest::Pixels colours(level);
        // One pixel of the level's bitmap stands for its colour, so it has to lie on the coloured
        // part of the picture and not on the white that is skipped.
        const COLORREF colour = colours.At(1, 10);
        const CRect r = displaytest::PlaceOf(page, 3448 + k);
        int found = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                found += picture.At(x, y) == colour;
        // White pixels are not drawn, so a full match is not required. A rectangle of 30 by 12,
        // for example, would need more than 120 pixels of exactly this colour.
        EXPECT_GT(found, r.Width() * r.Height() / 3) << k;
    }
}

TEST_F(AlarmLevelPageTest, AFailedReadChangesNothingAndAFailedWriteIsShown)
{
    // This document has no ALMLEVEL at all, so reading and writing both fail. It takes the place
    // of the fixture's document in this test.
    auto bare = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"ALMLEVEL"}));
    PageWindow host;
    AlarmLevelPage page(bare.get(), nullptr);
    ASSERT_TRUE(host.Show(page, CX730AlarmLevelPage::kDialogId));
    // The failed read while the page is shown gives the first error and leaves every level at 0.
    // The count is cumulative, so the 2 after the apply means one more error from the write.
    EXPECT_EQ(Errors(*bare).DisplayCount(), 1);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(page.GetLevel(i), 0) << i;
    page.UpdateDocument();
    EXPECT_EQ(Errors(*bare).DisplayCount(), 2);
}

TEST_F(AlarmLevelPageTest, WithoutAWindowNothingIsWritten)
{
    // The page is never shown here. SetValues still fills the levels without a window, so the page
    // has something it could write.
    AlarmLevelPage page(doc.get(), nullptr);
    page.SetValues();
    EXPECT_EQ(page.GetLevel(5), 3);
    // Zeros differ from what the page holds. Had UpdateDocument written anything, ALMLEVEL would
    // no longer be all zero.
    Store(Codes{});
    page.UpdateDocument();
    EXPECT_EQ(Stored(), Codes{});
    EXPECT_FALSE(page.m_hWnd);
}

}  // namespace

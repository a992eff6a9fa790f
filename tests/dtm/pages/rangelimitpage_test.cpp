// The range limit page on the transmitter's document without a presentation object: the limits
// proposed from the output scaling (with and without a window), the fieldbus option bits read
// and written as only the page's bits, the HART set that never touches them, the hysteresis
// bounds under both of its names, and pictures of the page on each bus.
#include <cmath>

#include "dtm/pages/X730RangeLimitPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::Text;
using pagetest::Visible;

constexpr UINT kDialog = CX730RangeLimitPage::kDialogId;

class RangeLimitPageTest : public pagetest::PagesTest {
protected:
    // Reads the state from the live button, so the page must already be shown. An indeterminate
    // box counts as not checked.
    static bool Checked(CWnd& page, int id) { return ::IsDlgButtonChecked(page.m_hWnd, id) == BST_CHECKED; }
};

// The outer limits lie 1 % of the signed span beyond the scaling ends and the inner ones 0.5 %.
// For 200/0 that is 2 and 1, giving 202, 201, -1 and -2. With 0/100 the span is -100, so the high
// limits fall below 0 and the low ones rise above 100.
TEST_F(RangeLimitPageTest, OutputScalingProposesLimitsJustOutsideTheOutputRange)
{
    struct Case {
        float at100, at0;
        const char* highHigh;
        const char* high;
        const char* low;
        const char* lowLow;
        // The mark follows from comparing the proposal with the stored limit, not from the call
        // itself: 100/0 proposes what the document already holds and stays unchanged.
        int mark;
    } cases[] = {
        // The device's own limits: nothing to mark.
        {100.0f, 0.0f, "101.00", "100.50", "-0.50", "-1.00", OrvFDT::elementUnchanged},
        {200.0f, 0.0f, "202.00", "201.00", "-1.00", "-2.00", OrvFDT::elementChanged},
        {0.0f, 100.0f, "-1.00", "-0.50", "100.50", "101.00", OrvFDT::elementChanged},  // reversed scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at100) + "/" + std::to_string(c.at0));
        // A fresh document and page for each case keep the limits and marks of one scaling out of
        // the next.
        auto doc = Document(devsim::Bus::Hart);
        pagetest::PageWindow window;
        CX730RangeLimitPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        page.SetOutputScaling("mbar", c.at100, c.at0);
        EXPECT_EQ(Text(page, 4327), c.highHigh);
        EXPECT_EQ(Text(page, 4328), c.high);
        EXPECT_EQ(Text(page, 4329), c.low);
        EXPECT_EQ(Text(page, 4330), c.lowLow);
        for (int id : {4344, 4345, 4346, 4347})
            EXPECT_EQ(Text(page, id), "mbar");
        for (int id : {4327, 4328, 4329, 4330})
            EXPECT_EQ(page.GetCtrlModified(id), c.mark) << id;
        // The proposal stands in the controls until this call carries it into the document, which
        // is what the reads below check.
        page.UpdateDocument();
        float v = NAN;
        ASSERT_TRUE(doc->GetVariable("HIHI_LIM", &v));
        EXPECT_FLOAT_EQ(v, std::stof(c.highHigh));
        ASSERT_TRUE(doc->GetVariable("LOLO_LIM", &v));
        EXPECT_FLOAT_EQ(v, std::stof(c.lowLow));
        // An empty unit text keeps the unit.
        page.SetOutputScaling("", c.at100, c.at0);
        EXPECT_EQ(Text(page, 4344), "mbar");
    }
}

// The limits are proposed through the page's controls. With no window the scaling call can still
// replace the unit text, but the limits loaded from the document stay as they were.
TEST_F(RangeLimitPageTest, WithoutAWindowOnlyTheUnitTextChanges)
{
    struct Case {
        const char* unit;
        const char* kept;
    } cases[] = {{"mbar", "mbar"}, {"", "%"}};
    for (const Case& c : cases) {
        auto doc = Document(devsim::Bus::Hart);
        CX730RangeLimitPage page(doc.get(), nullptr);
        // The page is not shown here, so its values are loaded by an explicit call before the
        // scaling arrives.
        page.SetValues();
        page.SetOutputScaling(c.unit, 200.0f, 0.0f);
        EXPECT_EQ(page.ShownUnitText(), c.kept);
        page.UpdateDocument();
        float v = NAN;
        ASSERT_TRUE(doc->GetVariable("HIHI_LIM", &v));
        // For 200/0 a proposal would have written 202; 101 is the limit that was already in the
        // document.
        EXPECT_EQ(v, 101.0f);
    }
}

// Each option word is split into check boxes and composed again from them on writing. The start
// values mix bits that have a box with bits that have none, so both directions show which bits
// belong to the page.
TEST_F(RangeLimitPageTest, FieldbusOptionBitsAreShownAndWrittenAsOnlyThePagesBits)
{
    auto doc = Document(devsim::Bus::FFH1);
    ASSERT_TRUE(doc->SetVariable("IO_OPTS", static_cast<unsigned short>(0x0408)));
    ASSERT_TRUE(doc->SetVariable("STATUS_OPTS", static_cast<unsigned short>(0x1241)));
    pagetest::PageWindow window;
    CX730RangeLimitPage page(doc.get(), nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_FALSE(Checked(page, 4331));
    EXPECT_TRUE(Checked(page, 4332));
    EXPECT_TRUE(Checked(page, 4333));
    EXPECT_TRUE(Checked(page, 4334));
    EXPECT_FALSE(Checked(page, 4335));
    EXPECT_FALSE(Checked(page, 4336));
    // Nothing was ticked, yet the words are composed anew: 0x0408 becomes 0x0008 and 0x1241
    // becomes 0x1200, because bits without a box do not enter the result.
    page.UpdateDocument();
    unsigned short word = 0;
    ASSERT_TRUE(doc->GetVariable("IO_OPTS", &word));
    EXPECT_EQ(word, 0x0008);
    ASSERT_TRUE(doc->GetVariable("STATUS_OPTS", &word));
    EXPECT_EQ(word, 0x1200);

    // A tick marks the composed word.
    EXPECT_EQ(page.GetCtrlModified(1), OrvFDT::elementUnchanged);
    ASSERT_TRUE(orvplat::user::Click(::GetDlgItem(page.m_hWnd, 4331)));
    // The ids 1 and 2 address the composed words, IO_OPTS and STATUS_OPTS, rather than a single
    // check box, so a tick in one of a word's boxes marks the whole word.
    EXPECT_EQ(page.GetCtrlModified(1), OrvFDT::elementChanged);
    ASSERT_TRUE(orvplat::user::Click(::GetDlgItem(page.m_hWnd, 4336)));
    EXPECT_EQ(page.GetCtrlModified(2), OrvFDT::elementChanged);
    page.UpdateDocument();
    ASSERT_TRUE(doc->GetVariable("IO_OPTS", &word));
    // Box 4331 adds 0x0020 to the 0x0008 that was already set.
    EXPECT_EQ(word, 0x0028);
    ASSERT_TRUE(doc->GetVariable("STATUS_OPTS", &word));
    // Box 4336 adds 0x0080 to 0x1200.
    EXPECT_EQ(word, 0x1280);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

TEST_F(RangeLimitPageTest, HartHidesTheOptionsAndNeverTouchesThem)
{
    for (devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        SCOPED_TRACE(pagetest::BusName(bus));
        // The HART descriptions have no option words: any read or write would show an error.
        auto doc = Document(bus);
        pagetest::PageWindow window;
        CX730RangeLimitPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        for (int id : {4354, 4331, 4332, 4355, 4333, 4334, 4335, 4336})
            EXPECT_FALSE(Visible(page, id)) << id;
        for (int id : {4327, 4328, 4329, 4330, 4344})
            EXPECT_TRUE(Visible(page, id)) << id;
        // A real edit gives the update something to write, so the check for errors covers a write
        // and not just an idle pass.
        ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 4327), "150"));
        page.UpdateDocument();
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
        EXPECT_TRUE(agent.boxes.empty());
        float v = NAN;
        ASSERT_TRUE(doc->GetVariable("HIHI_LIM", &v));
        EXPECT_EQ(v, 150.0f);
        const std::string name = std::string("rangelimitpage_") + (bus == devsim::Bus::Hart ? "hart" : "beamlink2") + ".png";
        ASSERT_TRUE(orvplat::RenderWindowPng(window.host.m_hWnd, pagetest::PicturePath(name)));
    }
}

// Both bounds are inclusive: 5 and 0 are accepted, while 5.001 and -0.1 are rejected. The same
// control 4326 serves both buses; the variable it is written to has a different name on each.
TEST_F(RangeLimitPageTest, HysteresisRunsFromZeroToFiveUnderBothNames)
{
    struct Case {
        devsim::Bus bus;
        const char* name;
    } buses[] = {{devsim::Bus::Hart, "HYSTERESIS"}, {devsim::Bus::FFH1, "ALARM_HYS"}};
    struct Entry {
        const char* typed;
        int state;
    } entries[] = {{"5", OrvFDT::elementChanged}, {"0", OrvFDT::elementChanged},
                   {"5.001", OrvFDT::elementRejected}, {"-0.1", OrvFDT::elementRejected}};
    for (const Case& b : buses) {
        SCOPED_TRACE(b.name);
        auto doc = Document(b.bus);
        pagetest::PageWindow window;
        CX730RangeLimitPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        // The entries go into the same control one after another, so each state must come from the
        // latest text and not from an earlier one.
        for (const Entry& e : entries) {
            ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 4326), e.typed));
            EXPECT_EQ(page.GetCtrlModified(4326), e.state) << e.typed;
        }
        // A valid entry after two rejected ones must be accepted again and reach the document. 2.5
        // has an exact float form, so the plain comparison below holds.
        ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 4326), "2.5"));
        page.UpdateDocument();
        float v = NAN;
        ASSERT_TRUE(doc->GetVariable(b.name, &v));
        EXPECT_EQ(v, 2.5f);
        // The HART look of the page is already pictured by the test that hides the options.
        if (b.bus == devsim::Bus::FFH1)
            ASSERT_TRUE(orvplat::RenderWindowPng(window.host.m_hWnd, pagetest::PicturePath("rangelimitpage_ff.png")));
    }
}

}  // namespace

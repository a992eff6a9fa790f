// The configuration pages' shared protocol on a page of the test's own without a window: the
// protocol sets by the document's bus at each use, codes as int or byte, unit texts by code
// with the special unit's description, reads and writes that show each failure once and go on,
// the page's own error, the input range value and the gravity.
#include "dtm/pages/X730ConfigPage.h"
#include "pages_fixture.h"

namespace {

// The protocol's helpers in reach of the tests; the page has nothing of its own.
class ProtocolPage : public CX730ConfigPage {
public:
    explicit ProtocolPage(CQLM730Doc* doc) : CX730ConfigPage(doc, 1010) {}
    // Both are empty, so that whatever is read or written comes from a test's own calls.
    void SetValues() override {}
    void UpdateDocument() override {}

    using CX730ConfigPage::Gravity;
    using CX730ConfigPage::InputUnitList;
    using CX730ConfigPage::KilogramUnitCode;
    using CX730ConfigPage::MeasuringTaskList;
    using CX730ConfigPage::OutputUnitList;
    using CX730ConfigPage::PercentUnitCode;
    using CX730ConfigPage::Read;
    using CX730ConfigPage::ReadCode;
    using CX730ConfigPage::ReadInputRangeValue;
    using CX730ConfigPage::ShowOwnError;
    using CX730ConfigPage::SpecialUnitCode;
    using CX730ConfigPage::UnitText;
    using CX730ConfigPage::Write;
    using CX730ConfigPage::WriteCode;
    using CX730ConfigPage::EnableControl;
    using CX730ConfigPage::SetControlText;
    using CX730ConfigPage::ShowMembers;
    using CX730ConfigPage::TakeMembers;
};

class ConfigPageProtocol : public pagetest::PagesTest {};

// The codes and list numbers must not be kept from the page's construction. Hart and Beamlink2
// share one set, while fieldbus differs in all six values, so a page that remembered its first bus
// would fail at the third case.
TEST_F(ConfigPageProtocol, TheProtocolSetFollowsTheDocumentsBusAtEachUse)
{
    struct Case {
        devsim::Bus bus;
        int special, percent, kilogram;
        UINT outputUnits, inputUnits, measuringTasks;
    } cases[] = {
        {devsim::Bus::Hart, 253, 57, 61, 27965, 27966, 27804},
        {devsim::Bus::Beamlink2, 253, 57, 61, 27965, 27966, 27804},
        {devsim::Bus::FFH1, 1999, 1342, 1088, 27968, 27969, 27803},
    };
    auto doc = Document(devsim::Bus::Hart);
    ProtocolPage page(doc.get());
    // 0x3F2 is 1010, the number handed to the base's constructor, on top of 0x20000.
    EXPECT_EQ(page.GetHelpID(), 0x203F2);
    for (const Case& c : cases) {
        // One page, its document's bus changed under it: the page asks at every use.
        doc->GetCmdSet()->SetBusCategory(static_cast<BusCategory>(c.bus));
        SCOPED_TRACE(pagetest::BusName(c.bus));
        EXPECT_EQ(page.SpecialUnitCode(), c.special);
        EXPECT_EQ(page.PercentUnitCode(), c.percent);
        EXPECT_EQ(page.KilogramUnitCode(), c.kilogram);
        EXPECT_EQ(page.OutputUnitList(), c.outputUnits);
        EXPECT_EQ(page.InputUnitList(), c.inputUnits);
        EXPECT_EQ(page.MeasuringTaskList(), c.measuringTasks);
    }
}

// A fieldbus code such as 1999 does not fit a byte, so the width has to follow the bus. Each value
// is read back twice, through the page and straight from the document with the type that bus uses,
// so a wrong width on both ways of the page cannot cancel itself out.
TEST_F(ConfigPageProtocol, CodesTravelAsIntUnderFieldbusAndAsBytesOtherwise)
{
    auto ff = Document(devsim::Bus::FFH1);
    ProtocolPage ffPage(ff.get());
    int code = 0;
    ASSERT_TRUE(ffPage.WriteCode("OUT_UNIT", 1999));
    ASSERT_TRUE(ffPage.ReadCode("OUT_UNIT", code));
    EXPECT_EQ(code, 1999);
    int stored = 0;
    ASSERT_TRUE(ff->GetVariable("OUT_UNIT", &stored));
    EXPECT_EQ(stored, 1999);

    auto hart = Document(devsim::Bus::Hart);
    ProtocolPage hartPage(hart.get());
    ASSERT_TRUE(hartPage.WriteCode("OUT_UNIT", 253));
    // Read as a byte here, where the fieldbus document was read as an int.
    BYTE byte = 0;
    ASSERT_TRUE(hart->GetVariable("OUT_UNIT", &byte));
    EXPECT_EQ(byte, 253);
    ASSERT_TRUE(hartPage.ReadCode("OUT_UNIT", code));
    EXPECT_EQ(code, 253);
    // The right type was used at the first try: no failed attempt was shown on either document.
    EXPECT_EQ(Errors(*ff).DisplayCount() + Errors(*hart).DisplayCount(), 0);
}

// The special unit's text comes from a variable of the document, every other text from the list of
// the bus. Which code is the special one depends on the bus too: 253 gives the description on Hart
// and nothing on fieldbus, where 1999 takes its place.
TEST_F(ConfigPageProtocol, UnitTextsComeFromTheListTheSpecialUnitFromItsDescription)
{
    struct Case {
        devsim::Bus bus;
        int code;
        const char* text;
    } cases[] = {
        {devsim::Bus::Hart, 68, "N"},
        {devsim::Bus::Hart, 57, "%"},
        {devsim::Bus::Hart, 253, "m³/h abcd"},
        {devsim::Bus::Hart, 200, ""},
        {devsim::Bus::Beamlink2, 61, "kg"},
        {devsim::Bus::Beamlink2, 253, "m³/h abcd"},
        {devsim::Bus::FFH1, 1120, "N"},
        {devsim::Bus::FFH1, 1999, "m³/h abcd"},
        // 253 is no special unit under FOUNDATION Fieldbus H1, nor a code of its list.
        {devsim::Bus::FFH1, 253, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pagetest::BusName(c.bus)) + " " + std::to_string(c.code));
        auto doc = Document(c.bus);
        // Set for every case, so an ordinary code that wrongly took the description would show it.
        ASSERT_TRUE(doc->SetVariable("EGUDESC", CString("m³/h abcd")));
        ProtocolPage page(doc.get());
        // Filled beforehand, to show that an unknown code empties the text and does not leave the
        // old one standing.
        CString text("before");
        // An unknown code is no failure: the call succeeds with an empty text. The list is asked
        // of the page, so it fits the bus of the document.
        ASSERT_TRUE(page.UnitText(c.code, page.OutputUnitList(), "EGUDESC", text));
        EXPECT_EQ(text, c.text);
    }
}

// Each failure is shown once and stays with its own variable: the next read or write works as
// usual and adds nothing to the number of errors shown. A failed read leaves the caller's value
// alone, so a page can go on with what it had.
TEST_F(ConfigPageProtocol, AFailedReadOrWriteShowsOneErrorAndThePageGoesOn)
{
    // With DAMPING taken out of the description, reading and writing it both fail, while URV
    // beside it still works.
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"DAMPING"}));
    ProtocolPage page(doc.get());
    // 7.5 is a start value that must survive the failed read; 0 for the upper value must be
    // replaced.
    float damping = 7.5f, upper = 0.0f;
    EXPECT_FALSE(page.Read("DAMPING", damping));
    EXPECT_EQ(damping, 7.5f);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    // The message names the variable, so the user can tell which one failed.
    EXPECT_NE(Errors(*doc).LastDisplayed().Find("DAMPING"), -1) << Errors(*doc).LastDisplayed().GetString();
    EXPECT_TRUE(page.Read("URV", upper));
    EXPECT_FLOAT_EQ(upper, 15.9019f);
    // Still 1: the good read neither shows the old error again nor adds one.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);

    EXPECT_FALSE(page.Write("DAMPING", 2.5f));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 2);
    EXPECT_TRUE(page.Write("URV", 30.0f));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 2);
    // A code read in vain must leave the 42 as it is, like the float above.
    int code = 42;
    EXPECT_FALSE(page.ReadCode("NO_SUCH_CODE", code));
    EXPECT_EQ(code, 42);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 3);
}

// An error of the page itself has no failed access behind it. It is an error and not a warning,
// carries the code 0 and has the resource text as its message; showing it does not take it away,
// so it is still pending afterwards.
TEST_F(ConfigPageProtocol, ThePagesOwnErrorIsItsMessageMadePendingAndShown)
{
    auto doc = Document(devsim::Bus::Hart);
    ProtocolPage page(doc.get());
    page.ShowOwnError(34390);
    // Loaded from the same resource number, so the check follows the text whatever its wording.
    CString expected;
    ASSERT_TRUE(expected.LoadString(34390));
    EXPECT_TRUE(Errors(*doc)._IsError());
    EXPECT_EQ(Errors(*doc)._GetErrorCode(), 0);
    EXPECT_TRUE(Errors(*doc)._IsErrorNotWarning());
    EXPECT_EQ(Errors(*doc)._GetError(), expected);
    // Shown once by the call itself, without a further step by the caller.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(Errors(*doc).LastDisplayed(), expected);
}

TEST_F(ConfigPageProtocol, TheInputRangeValueAndTheGravityByProtocol)
{
    auto hart = Document(devsim::Bus::Beamlink2);
    ProtocolPage hartPage(hart.get());
    ASSERT_TRUE(hart->SetVariable("CONGAIN", 0.5f));
    ASSERT_TRUE(hart->SetVariable("CONOFFS", 2.0f));
    float value = 0.0f;
    ASSERT_TRUE(hartPage.ReadInputRangeValue(value));
    // Outside fieldbus the value is worked out from gain and offset at 100 %: 0.5 * 100 + 2 = 52.
    EXPECT_FLOAT_EQ(value, 52.0f);

    auto ff = Document(devsim::Bus::FFH1);
    ProtocolPage ffPage(ff.get());
    ASSERT_TRUE(ff->SetVariable("PRIM_EU100", 80.0f));
    ASSERT_TRUE(ffPage.ReadInputRangeValue(value));
    // On fieldbus the value is the upper end as it stands, without any calculation.
    EXPECT_FLOAT_EQ(value, 80.0f);
    // PRIM_EU0 must be readable too.
    auto lacking = Document(devsim::Bus::FFH1, DescriptionWithout(devsim::Bus::FFH1, {"PRIM_EU0"}));
    ProtocolPage lackingPage(lacking.get());
    // Must survive the failed call: PRIM_EU100 could be read, but the result is handed over only
    // when both ends were.
    value = 3.0f;
    EXPECT_FALSE(lackingPage.ReadInputRangeValue(value));
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(Errors(*lacking).DisplayCount(), 1);

    struct Case {
        float gravity;
        float used;
    } cases[] = {{9.81f, 9.81f}, {0.0f, 9.80665f}, {-3.0f, 9.80665f}};
    // Only a gravity above zero is used. Zero and negative values give way to the standard
    // 9.80665, so whoever calculates with the result never divides by zero or turns a sign.
    for (const Case& c : cases) {
        ASSERT_TRUE(hart->SetVariable("GRAVITY", c.gravity));
        EXPECT_FLOAT_EQ(hartPage.Gravity(), c.used) << c.gravity;
    }
    // Falling back from an unusable value is silent; the failed read below gives the same number
    // but is shown as an error.
    EXPECT_EQ(Errors(*hart).DisplayCount(), 0);
    auto noGravity = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"GRAVITY"}));
    ProtocolPage noGravityPage(noGravity.get());
    EXPECT_FLOAT_EQ(noGravityPage.Gravity(), 9.80665f);
    EXPECT_EQ(Errors(*noGravity).DisplayCount(), 1);
}

// A page can be asked to set up its controls before its window exists. The helpers then have to do
// nothing, and TakeMembers has to say false, so that a caller does not take the members for values
// the user entered.
TEST_F(ConfigPageProtocol, WithoutAWindowTheControlHelpersTouchNothing)
{
    auto doc = Document(devsim::Bus::Hart);
    ProtocolPage page(doc.get());
    // The control number does not matter here, since there is no window to look it up in.
    page.EnableControl(3758, false);
    page.SetControlText(3758, "1");
    page.ShowMembers();
    EXPECT_FALSE(page.TakeMembers());
    EXPECT_EQ(page.m_hWnd, nullptr);
}

}  // namespace

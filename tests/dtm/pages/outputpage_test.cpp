// The output page on the transmitter's document without a presentation object: the setters of
// the auto-range mode by input unit (also without a window), SetValues without a window and on
// a description that lacks a parameter, the upper sensor limit 0 on and off line, the unit
// codes and texts of both protocols, the HART-only controls, the block-mode gate, the entry
// checks, values written back as they were read, and the scroll rule.
#include <cmath>

#include "dtm/pages/X730OutputPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::Enabled;
using pagetest::Text;
using pagetest::Visible;

constexpr UINT kDialog = CX730OutputPage::kDialogId;

// Tests declare the document first, then the window, then the page. Destruction runs the other
// way, so the page goes while its host window and document still exist.
class OutputPageTest : public pagetest::PagesTest {
protected:
    // NAN equals nothing, so if the read fails, the comparison in the calling test fails as well.
    static float Value(CQLM730Doc& doc, const char* name)
    {
        float v = NAN;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }
    // Errors are compared with the string resource itself, so a test does not depend on the
    // wording in the satellite.
    static std::string Message(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }
};

TEST_F(OutputPageTest, RangeFromForcesByInputUnitInAutoRangeOnly)
{
    // For kg the force is divided by GRAVITY, and by 9.80665 when that is 0: 98.0665 / 9.80665 =
    // 10 and 98.1 / 9.81 = 10. For % it is the place between the limits: 80 N of 0 to 100 N gives
    // 80. N passes through unchanged. The last two rows keep the 15.9019 and 0 that the document
    // already had.
    struct Case {
        const char* what;
        BYTE inputUnit;
        float gravity, usl, lsl, gain;
        float upperForce, lowerForce;
        bool autoRange;
        float urv, lrv;
    } cases[] = {
        {"kg, GRAVITY 0", 61, 0.0f, 39.2266f, 0.0f, 0.392266f, 98.0665f, 19.6133f, true, 10.0f, 2.0f},
        {"kg, GRAVITY 9.81", 61, 9.81f, 39.2266f, 0.0f, 0.392266f, 98.1f, 19.62f, true, 10.0f, 2.0f},
        {"% of limits 0 to 100 N", 57, 9.80665f, 100.0f, 0.0f, 1.0f, 80.0f, 20.0f, true, 80.0f, 20.0f},
        // Equal limits: the range is the input range (lower input LSL x upper / USL = 50).
        {"% of equal limits", 57, 9.80665f, 5.0f, 5.0f, 0.5f, 80.0f, 20.0f, true, 50.0f, 50.0f},
        {"N", 68, 9.80665f, 39.2266f, 0.0f, 0.392266f, 30.0f, 10.0f, true, 30.0f, 10.0f},
        {"another unit", 12, 9.80665f, 39.2266f, 0.0f, 0.392266f, 30.0f, 10.0f, true, 15.9019f, 0.0f},
        {"manual mode", 68, 9.80665f, 39.2266f, 0.0f, 0.392266f, 30.0f, 10.0f, false, 15.9019f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("EGUULRV", c.inputUnit));
        ASSERT_TRUE(doc->SetVariable("GRAVITY", c.gravity));
        ASSERT_TRUE(doc->SetVariable("USL", c.usl));
        ASSERT_TRUE(doc->SetVariable("LSL", c.lsl));
        ASSERT_TRUE(doc->SetVariable("CONGAIN", c.gain));
        // The marks are cleared after the setup, so a mark found later can come from nothing but
        // the page.
        doc->SetVariableModified("URV", false);
        doc->SetVariableModified("LRV", false);
        doc->m_bAutoRange = c.autoRange ? 1 : 0;
        CX730OutputPage page(doc.get(), nullptr);
        page.SetValues();
        page.SetRangeFromForces(c.upperForce, c.lowerForce);
        // No window was ever made, so the setter has to reach the document without one.
        EXPECT_EQ(page.m_hWnd, nullptr);
        // The results come from float divisions, hence a tolerance and not an exact comparison.
        EXPECT_NEAR(Value(*doc, "URV"), c.urv, 1e-4);
        EXPECT_NEAR(Value(*doc, "LRV"), c.lrv, 1e-4);
        // Computed, not entered: no change marks, also where they changed.
        EXPECT_FALSE(doc->IsVariableModified("URV"));
        EXPECT_FALSE(doc->IsVariableModified("LRV"));
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(OutputPageTest, SensorLimitsAndDisplacerTextsInAutoRangeOnly)
{
    // The upper force is 98.0665 N. N shows 98.066, because the nearest float lies just below
    // 98.0665; kg shows 98.0665 / 9.80665 = 10; % shows 100, not the force's share of USL. The
    // other rows keep the 39.227 shown before the call.
    struct Case {
        const char* what;
        BYTE inputUnit;
        bool autoRange;
        const char* upperInput;  // what 3750 shows after SetSensorLimits(98.0665, 19.6133)
    } cases[] = {
        {"N", 68, true, "98.066"},
        {"kg, GRAVITY 0", 61, true, "10.000"},
        {"%", 57, true, "100.000"},
        {"another unit", 12, true, "39.227"},
        {"manual mode", 68, false, "39.227"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("EGUULRV", c.inputUnit));
        ASSERT_TRUE(doc->SetVariable("GRAVITY", 0.0f));
        doc->m_bAutoRange = c.autoRange ? 1 : 0;
        pagetest::PageWindow window;
        CX730OutputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        // The displacer texts belong to auto-range mode, so 4009 is hidden in manual mode.
        EXPECT_EQ(Visible(page, 4009), c.autoRange);
        page.SetSensorLimits(98.0665f, 19.6133f);
        EXPECT_EQ(Text(page, 3750), c.upperInput);

        // The index does not follow the control ids: 0 goes to 4009, 1 to 4011 and 2 to 4010. In
        // manual mode the calls change nothing and the former texts stay.
        page.SetDisplacerValueText(123.4564f, 0);
        page.SetDisplacerValueText(1.5f, 1);
        page.SetDisplacerValueText(300.0f, 2);
        page.SetDisplacerValueText(7.0f, 3);  // no such text
        EXPECT_EQ(Text(page, 4009), c.autoRange ? "123.456" : "356.000");
        EXPECT_EQ(Text(page, 4011), c.autoRange ? "1.500" : "0.000");
        EXPECT_EQ(Text(page, 4010), c.autoRange ? "300.000" : "356.000");
    }
}

TEST_F(OutputPageTest, SetValuesWithoutAWindowFillsTheMembersAndAMissingParameterShowsOneError)
{
    // Each description line that names DAMPING is dropped, so reading it fails while the other
    // parameters stay readable.
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"DAMPING"}));
    ASSERT_TRUE(doc->SetVariable("OUT_EU100", 200.0f));
    CX730OutputPage page(doc.get(), nullptr);
    page.SetValues();
    EXPECT_EQ(page.m_hWnd, nullptr);
    // The missing parameter costs one error and does not stop the filling: OUT_EU100, set to 200
    // above, is shown further down.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_NE(Errors(*doc).LastDisplayed().Find("DAMPING"), -1);
    // Without a window the page writes nothing.
    ASSERT_TRUE(doc->SetVariable("URV", 20.0f));
    // The page's member still holds 15.9019 while the document now has 20. An update that wrote
    // without a window would undo the 20.
    page.UpdateDocument();
    EXPECT_EQ(Value(*doc, "URV"), 20.0f);
    ASSERT_TRUE(doc->SetVariable("URV", 15.9019f));

    // The window shows what SetValues left in the members; the damping kept its initial value.
    pagetest::PageWindow window;
    // Create is used and not Show, because Show calls SetValues again. That would refill the
    // members under test and raise the DAMPING error a second time.
    ASSERT_TRUE(window.Create(page, kDialog));
    EXPECT_EQ(Text(page, 3758), "15.902");
    EXPECT_EQ(Text(page, 3755), "0.000");
    EXPECT_EQ(Text(page, 3750), "39.227");
    EXPECT_EQ(Text(page, 3759), "N");
    EXPECT_EQ(Text(page, 3977), "200.000");
    EXPECT_EQ(Text(page, 3975), "Manual");
    EXPECT_EQ(Text(page, 4010), "356.000");
    EXPECT_EQ(Text(page, 3767), "0.000");
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
}

TEST_F(OutputPageTest, UpperSensorLimitZeroGivesLowerInputZeroAndItsErrorOnLineOnly)
{
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "on line" : "off line");
        // The connected device exists in both rounds, but the off-line round works on a separate
        // document; doc points to the one under test.
        commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::Hart);
        std::unique_ptr<CQLM730Doc> offline;
        CQLM730Doc* doc = &device.doc;
        if (!online) {
            offline = Document(devsim::Bus::Hart);
            doc = offline.get();
        }
        // Checks the premise of the round, since the number of errors expected below depends on
        // it.
        ASSERT_EQ(doc->ConnectedToXmtr(), online);
        // USL 0 with LSL 5: the lower input value is 0, never LSL x upper / 0.
        ASSERT_TRUE(doc->SetVariable("USL", 0.0f));
        ASSERT_TRUE(doc->SetVariable("LSL", 5.0f));
        ASSERT_TRUE(doc->SetVariable("EGUULRV", static_cast<BYTE>(57)));
        doc->m_bAutoRange = 1;
        CX730OutputPage page(doc, nullptr);
        page.SetValues();
        // Both documents hold the same zero limit, but the error is shown on line only; off line
        // the page settles for the lower input value 0 in silence.
        EXPECT_EQ(Errors(*doc).DisplayCount(), online ? 1 : 0);
        if (online) {
            EXPECT_EQ(Errors(*doc).LastDisplayed().GetString(), Message(27962));
        }
        // "%" with forces at LSL: each range value is the lower input value.
        page.SetRangeFromForces(5.0f, 5.0f);
        // The exact comparison would also fail on the infinity or NaN that a division by the zero
        // limit could leave.
        EXPECT_EQ(Value(*doc, "URV"), 0.0f);
        EXPECT_EQ(Value(*doc, "LRV"), 0.0f);
    }
}

TEST_F(OutputPageTest, UnitCodesByProtocolAndTheSpecialUnitsDescription)
{
    // The protocols number their units differently: the special unit is 253 on HART and Beamlink2
    // but 1999 on fieldbus, and % is 57 or 1342. Both must end in the same text on the page.
    struct Case {
        devsim::Bus bus;
        int code;
        bool special;
        const char* name;  // what 3980 and 3981 show
    } cases[] = {
        {devsim::Bus::Hart, 253, true, "m³/h abcd"},
        {devsim::Bus::Hart, 57, false, "%"},
        {devsim::Bus::Beamlink2, 253, true, "m³/h abcd"},
        {devsim::Bus::FFH1, 1999, true, "m³/h abcd"},
        {devsim::Bus::FFH1, 1342, false, "%"},
        {devsim::Bus::FFH1, 1120, false, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pagetest::BusName(c.bus)) + " " + std::to_string(c.code));
        auto doc = Document(c.bus);
        // The variable is a byte on HART and Beamlink2 and an int on fieldbus, whose codes, such
        // as 1999, do not fit in a byte.
        if (c.bus == devsim::Bus::FFH1)
            ASSERT_TRUE(doc->SetVariable("OUT_UNIT", c.code));
        else
            ASSERT_TRUE(doc->SetVariable("OUT_UNIT", static_cast<BYTE>(c.code)));
        ASSERT_TRUE(doc->SetVariable("OUT_UNIT_DESC", CString("m³/h abcd")));
        // Cleared here so that the check after UpdateDocument shows whether writing the same code
        // back sets a mark.
        doc->SetVariableModified("OUT_UNIT", false);
        pagetest::PageWindow window;
        CX730OutputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        // The names are the box's item texts; its window text is the code.
        char code[16] = {};
        ::SendDlgItemMessage(page.m_hWnd, 3979, WM_GETTEXT, sizeof code, reinterpret_cast<LPARAM>(code));
        EXPECT_EQ(std::string(code), std::to_string(c.code));
        EXPECT_EQ(Text(page, 3980), c.name);
        EXPECT_EQ(Text(page, 3981), c.name);
        // These three controls serve the free description of the special unit, so they are visible
        // for 253 and 1999 and hidden for the listed units.
        for (int id : {3990, 3982, 3976})
            EXPECT_EQ(Visible(page, id), c.special) << id;
        if (c.bus == devsim::Bus::Hart && c.special) {
            ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, pagetest::PicturePath("outputpage_unit253.png")));
        }
        // Back into the document as the protocol stores it.
        page.UpdateDocument();
        // Reading into an int covers both storage types; a fieldbus code cut to a byte would show
        // here, as 1999 would become 207.
        int stored = 0;
        ASSERT_TRUE(doc->GetVariable("OUT_UNIT", &stored));
        EXPECT_EQ(stored, c.code);
        EXPECT_FALSE(doc->IsVariableModified("OUT_UNIT"));
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(OutputPageTest, TheSpecialUnitsDescriptionHoldsNineCharacters)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("OUT_UNIT", static_cast<BYTE>(253)));
    pagetest::PageWindow window;
    CX730OutputPage page(doc.get(), nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    HWND description = ::GetDlgItem(page.m_hWnd, 3976);
    // The text has nine characters but takes ten bytes in UTF-8, where the superscript three needs
    // two, so it also tells a limit in characters from one in bytes.
    EXPECT_TRUE(orvplat::user::Type(description, "m³/h abcd"));
    EXPECT_EQ(page.GetCtrlModified(3976), OrvFDT::elementChanged);
    // The unit text beside the values follows the description as it is typed, before anything
    // reaches the document.
    EXPECT_EQ(Text(page, 3980), "m³/h abcd");
    EXPECT_FALSE(orvplat::user::TypeMore(description, "e"));  // a tenth character is refused
    EXPECT_EQ(Text(page, 3976), "m³/h abcd");
    page.UpdateDocument();
    CString stored;
    ASSERT_TRUE(doc->GetStringVariable("OUT_UNIT_DESC", stored));
    EXPECT_EQ(stored, "m³/h abcd");
}

TEST_F(OutputPageTest, FieldbusHidesTheHartOnlyControlsAndItsBlockModesGateTheEditableOnes)
{
    // HART and Beamlink2 show them; off line they cannot be edited.
    for (devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        auto doc = Document(bus);
        pagetest::PageWindow window;
        CX730OutputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        for (int id : {3774, 3775, 3773, 3564, 3565, 3566})
            EXPECT_TRUE(Visible(page, id)) << pagetest::BusName(bus) << " " << id;
        for (int id : {3565, 3566, 3774, 3775})
            EXPECT_FALSE(Enabled(page, id)) << pagetest::BusName(bus) << " " << id;
        // Being off line locks the address and loop current mode controls but not the range edits,
        // which are kept in the document.
        EXPECT_TRUE(Enabled(page, 3758));
    }

    // On line to a fieldbus device whose blocks run in Auto: the editable controls are
    // disabled and still show their values; the decimal places are not gated.
    commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::FFH1);
    ASSERT_TRUE(device.comm().UploadAll()) << device.comm().LastMessage().GetString();
    // The premise of the gate: the blocks are not in OOS, the fieldbus mode Out of Service. If
    // this check passed, the edits below would be enabled.
    ASSERT_FALSE(device.doc.CheckFBlockGroupMode("TB~OOS~AI~OOS~"));
    pagetest::PageWindow window;
    CX730OutputPage page(&device.doc, nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    for (int id : {3774, 3775, 3773, 3564, 3344, 3565, 3566})
        EXPECT_FALSE(Visible(page, id)) << id;
    for (int id : {3758, 3755, 3767, 3979, 3976, 3977, 3978})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, 3986));
    // A disabled edit must still be filled, so that the values can be read while the blocks run.
    EXPECT_FALSE(Text(page, 3758).empty());
    EXPECT_EQ(Text(page, 3980), "%");
    ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, pagetest::PicturePath("outputpage_ffh1_blocks_in_auto.png")));
}

TEST_F(OutputPageTest, EntryChecksMarkChangedOrRejected)
{
    // The pairs sit on both sides of a bound: 1.25 x 39.2266 = 49.03 lets 49 and -49 pass and
    // stops 50 and -50; damping ends at 32, the address at 63 and the decimal places at 3. 100.4
    // becomes 100 at 0 decimals, which equals the value read, so it counts as unchanged although
    // 200 was typed before it.
    struct Case {
        int control;
        const char* typed;
        int state;
    } cases[] = {
        {3758, "30", OrvFDT::elementChanged},
        {3758, "49", OrvFDT::elementChanged},
        {3758, "50", OrvFDT::elementRejected},  // above 1.25 x 39.2266
        {3755, "-49", OrvFDT::elementChanged},
        {3755, "-50", OrvFDT::elementRejected},
        {3767, "32", OrvFDT::elementChanged},
        {3767, "33", OrvFDT::elementRejected},
        {3774, "63", OrvFDT::elementChanged},
        {3774, "64", OrvFDT::elementRejected},
        {3986, "3", OrvFDT::elementChanged},
        {3986, "4", OrvFDT::elementRejected},
        {3977, "200", OrvFDT::elementChanged},
        {3977, "100.4", OrvFDT::elementUnchanged},  // judged at 0 decimals
        {3978, "20000000", OrvFDT::elementRejected},
    };
    // On line, so that the polling address can be edited.
    commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::Hart);
    pagetest::PageWindow window;
    CX730OutputPage page(&device.doc, nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    // One page serves all the rows in order, so a control's state has to be judged anew at every
    // entry, from changed to rejected and back to unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
        // Type succeeds for rejected entries too: the text stays in the edit and the state alone
        // tells them apart.
        EXPECT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, c.control), c.typed));
        EXPECT_EQ(page.GetCtrlModified(c.control), c.state);
    }
}

TEST_F(OutputPageTest, ValuesTheEngineerLeftAloneGoBackAsTheyWereRead)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("OUT_EU0", 0.12345f));
    // A unit code the list lacks: nothing is selected, and the code stays.
    ASSERT_TRUE(doc->SetVariable("OUT_UNIT", static_cast<BYTE>(32)));
    for (const char* name : {"URV", "OUT_EU0", "OUT_UNIT"})
        doc->SetVariableModified(name, false);
    pagetest::PageWindow window;
    CX730OutputPage page(doc.get(), nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_EQ(Text(page, 3758), "15.902");
    EXPECT_EQ(Text(page, 3978), "0.123");
    // One real edit makes the update do some work; the other controls must not be written along
    // with it from their rounded texts.
    EXPECT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 3767), "2.5"));
    page.UpdateDocument();
    // Exact on purpose: a value read back from the shown text would be 15.902 and not 15.9019. For
    // OUT_EU0 it would be 0.123 and not 0.12345.
    EXPECT_EQ(Value(*doc, "URV"), 15.9019f);
    EXPECT_EQ(Value(*doc, "OUT_EU0"), 0.12345f);
    BYTE unit = 0;
    ASSERT_TRUE(doc->GetVariable("OUT_UNIT", &unit));
    // With nothing selected in the list there is no code to take from it, so the unknown 32 has to
    // survive the update.
    EXPECT_EQ(unit, 32);
    for (const char* name : {"URV", "OUT_EU0", "OUT_UNIT"})
        EXPECT_FALSE(doc->IsVariableModified(name)) << name;
    EXPECT_EQ(Value(*doc, "DAMPING"), 2.5f);
    EXPECT_TRUE(doc->IsVariableModified("DAMPING"));

    // An edit the engineer changed goes back as typed.
    EXPECT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 3758), "15.9"));
    page.UpdateDocument();
    // Once an edit has been changed, its text counts and the value read earlier no longer does.
    EXPECT_EQ(Value(*doc, "URV"), 15.9f);
    EXPECT_TRUE(doc->IsVariableModified("URV"));
}

TEST_F(OutputPageTest, TheSpinScrollsTheAddressNotThePage)
{
    commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::Hart);
    pagetest::PageWindow window;
    CX730OutputPage page(&device.doc, nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    // A page area lower than the page: the page scrolls.
    page.MoveWindow(0, 0, 520, 150);
    // Takes the screen position of one control on the page as the measure: it changes when the
    // page scrolls and stays when it does not.
    const auto top = [&] {
        CRect r;
        ::GetWindowRect(::GetDlgItem(page.m_hWnd, 3758), &r);
        return r.top;
    };
    const LONG before = top();
    // A spin control reports to its parent with WM_VSCROLL, the same message a window's own scroll
    // bar sends, so the page has to tell the two apart.
    EXPECT_TRUE(orvplat::user::Spin(::GetDlgItem(page.m_hWnd, 3775), 1));
    EXPECT_EQ(Text(page, 3774), "1");
    EXPECT_EQ(top(), before);
    // The last parameter is 0, which marks the page's own scroll bar; for a spin it would be the
    // control's handle. One line down moves the content up, so the top gets smaller.
    page.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_LT(top(), before);
}

}  // namespace

// The input page and its unit list on the transmitter's document without a presentation
// object: the conversion kinds, the unit factors, the auto-range texts of the unit handler, the
// two display-only setters, the range ratio on a former range of 0, the writes of both
// protocols and pictures of the page on each bus.
#include <cmath>

#include "dtm/pages/X730InputPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::Text;

constexpr UINT kDialog = CX730InputPage::kDialogId;

class InputPageTest : public pagetest::PagesTest {
protected:
    // Starting from NAN makes a failed read unequal to any expected number. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    static float Value(CQLM730Doc& doc, const char* name)
    {
        float v = NAN;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }
    // The unit list as the output page receives it.
    class Units : public CX730DeviceEgu {
    public:
        using CX730DeviceEgu::CX730DeviceEgu;
        using CX730DeviceEgu::Get;
    };
};

TEST_F(InputPageTest, ConversionKindsByPressureClassOfTheEightBitCodes)
{
    // The cases place 0, 6, 7 and 12 in the pressure class and 13, 61 and 68 outside it. Kind 0 is
    // no change, 1 a change outside the class, 2 into it, 3 out of it and 4 within it. Only the
    // low byte counts: 1120 and 1088 become 96 and 64, two different units outside the class,
    // hence 1.
    struct Case {
        int previous, next, kind;
    } cases[] = {
        {7, 7, 0},    {68, 68, 0},  {68, 61, 1},  {68, 7, 2},  {7, 68, 3},
        {7, 6, 4},    {12, 13, 3},  {13, 12, 2},  {0, 12, 4},  {1120, 1088, 1},
        // Compared as bytes: 256 + 7 is bar again.
        {263, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CX730InputPage::GetConversionKind(c.previous, c.next), c.kind) << c.previous << " -> " << c.next;
}

TEST_F(InputPageTest, TheUnitListHoldsTheThirtyNineUnitsWithTheirFactorsPerBar)
{
    Units units(nullptr);
    CStringArray names;
    ASSERT_EQ(units.Get(names), tfoDone);
    ASSERT_EQ(names.GetSize(), 39);
    EXPECT_EQ(units.GetSelection(), 0);
    EXPECT_EQ(units.m_fFactor, 1.0f);
    // Each pressure factor is the amount of the unit that makes one bar, so 1 bar is 14.50377 psi;
    // the units outside the pressure class listed here carry 1.
    struct Case {
        WORD index;
        const char* name;
        float factor;
    } cases[] = {
        {0, "inH2O", 401.47f}, {1, "mmH2O", 10197.4f}, {2, "mmHg", 750.06f}, {3, "psi", 14.50377f},
        {4, "bar", 1.0f},      {5, "mbar", 1000.0f},   {6, "PA", 100000.0f}, {7, "kPA", 100.0f},
        {8, "CuFt/min", 1.0f}, {27, "%", 1.0f},        {37, "N", 1.0f},      {38, "kg", 1.0f},
    };
    for (const Case& c : cases) {
        CString name;
        // Neither start value is an expected result, so a Get that leaves them alone is noticed.
        float factor = 0.0f, offset = -1.0f;
        ASSERT_EQ(units.Get(c.index, name, factor, offset), tfoDone) << c.index;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(factor, c.factor) << c.name;
        EXPECT_EQ(offset, 0.0f);
    }
    // The output list's "Pa" and "kPa" find the units by their lower-case names.
    ASSERT_EQ(units.SetSelection(CString("Pa")), tfoDone);
    EXPECT_EQ(units.GetSelection(), 6);
    // Rescale converts from the unit selected before to the current one, so both selections are
    // needed: 2 Pa / 100000 * 1 gives 2.0e-5 bar.
    ASSERT_EQ(units.SetSelection(CString("bar")), tfoDone);
    float value = 2.0f;
    ASSERT_EQ(units.Rescale(value), tfoDone);
    EXPECT_FLOAT_EQ(value, 2.0e-5f);
    // An unknown name fails and leaves bar, entry 4, selected.
    EXPECT_EQ(units.SetSelection(CString("furlong")), tfoFailed);
    EXPECT_EQ(units.GetSelection(), 4);
}

TEST_F(InputPageTest, AutoRangeUnitChoiceShowsTheRangeOfTheUpperSensorLimit)
{
    // The text is the upper sensor limit of 98.0665 in the chosen unit: 98.0665 / 9.80665 gives 10
    // kg, % gives 100, and N takes the limit itself. The nearest float to 98.0665 lies just below
    // it, hence 98.066 and not 98.067.
    struct Case {
        const char* unit;
        float gravity;
        const char* shown;
    } cases[] = {
        {"kg", 9.80665f, "10.000"},
        {"kg", 0.0f, "10.000"},  // no usable GRAVITY: standard gravity
        {"%", 9.80665f, "100.000"},
        {"N", 9.80665f, "98.066"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.gravity));
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("USL", 98.0665f));
        ASSERT_TRUE(doc->SetVariable("GRAVITY", c.gravity));
        // Starting from bar makes each choice, N included, a real change of unit.
        ASSERT_TRUE(doc->SetVariable("EGUDEST", BYTE(7)));
        doc->m_bAutoRange = 1;
        pagetest::PageWindow window;
        CX730InputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        EXPECT_TRUE(::GetWindowLong(::GetDlgItem(page.m_hWnd, 3510), GWL_STYLE) & ES_READONLY);
        ASSERT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, 3752), c.unit));
        EXPECT_EQ(Text(page, 3510), c.shown);
        // The page keeps the full value while the text has three places, so 98.0665 against 98.066
        // needs the tolerance.
        EXPECT_NEAR(page.InputRangeValue(), std::stof(c.shown), 1e-3);
        EXPECT_EQ(page.GetCtrlModified(3510), OrvFDT::elementChanged);
        EXPECT_EQ(page.GetCtrlModified(3752), OrvFDT::elementChanged);
    }
}

TEST_F(InputPageTest, SensorTypeAndMeasuringTaskFollowTheirSettersAndCannotBeChangedHere)
{
    // The codes depend on the protocol: the 734SB is 18 on HART, its fieldbus variant 82.
    struct Case {
        devsim::Bus bus;
        int sensorType, task;
        const char* sensorText;
        const char* taskText;
    } cases[] = {
        {devsim::Bus::Hart, 18, 2, "734SB", "Interface"},
        {devsim::Bus::FFH1, 82, 3, "734SB fieldbus", "Density"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pagetest::BusName(c.bus));
        auto doc = Document(c.bus);
        CX730InputPage page(doc.get(), nullptr);
        // Kept without a window and shown once the window exists.
        page.SetSensorType(c.sensorType);
        pagetest::PageWindow window;
        ASSERT_TRUE(window.Create(page, kDialog));
        page.SetMeasuringTask(c.task);
        auto* sensor = static_cast<CComboBox*>(page.GetDlgItem(3509));
        auto* task = static_cast<CComboBox*>(page.GetDlgItem(3508));
        CString text;
        ASSERT_GE(sensor->GetCurSel(), 0);
        sensor->GetLBText(sensor->GetCurSel(), text);
        EXPECT_EQ(text, c.sensorText);
        ASSERT_GE(task->GetCurSel(), 0);
        task->GetLBText(task->GetCurSel(), text);
        EXPECT_EQ(text, c.taskText);
        for (int id : {3509, 3508}) {
            HWND box = ::GetDlgItem(page.m_hWnd, id);
            EXPECT_FALSE(::IsWindowEnabled(box));
            EXPECT_FALSE(orvplat::user::SelectCombo(box, 0));
            // The edit field of a combo box is its child window; its read-only style is checked
            // apart from the disabled box around it.
            HWND edit = ::GetWindow(box, GW_CHILD);
            ASSERT_TRUE(edit);
            EXPECT_TRUE(::GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
        }
    }
}

// The ratio is the new range divided by the former one, which has no usable result for a former
// range of 0. The page reports 1 instead, and the new range is handed over as a value of its own.
TEST_F(InputPageTest, AFormerRangeOfZeroGivesTheRatioOne)
{
    // CONGAIN 0 in the device: the range a change starts from is 0.
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("CONGAIN", 0.0f));
    ASSERT_TRUE(doc->SetVariable("USL", 40.0f));
    {
        pagetest::PageWindow window;
        CX730InputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 3510), "20"));
        // Called directly, this is what leaving the page does: it fills the unit list with the
        // ratio, the range and the conversion kind for the output page.
        page.OnKillActive();
        EXPECT_EQ(page.UnitList().m_fFactor, 1.0f);
        EXPECT_EQ(page.UnitList().m_fRangeValue, 20.0f);
        EXPECT_EQ(page.UnitList().m_nConversionKind, 0);
        // Handed over once: leaving again changes nothing.
        page.OnKillActive();
        EXPECT_EQ(page.UnitList().m_fFactor, 1.0f);
    }
    // The sensor limits in auto-range mode ("N") start from the same 0.
    doc->m_bAutoRange = 1;
    // A second page on the same document reads gain 0 again, as UpdateDocument was never called on
    // the first one.
    CX730InputPage page(doc.get(), nullptr);
    page.SetValues();
    page.SetSensorLimits(30.0f, 0.0f);
    EXPECT_EQ(page.InputRangeValue(), 30.0f);
    EXPECT_EQ(page.UnitList().m_fFactor, 1.0f);
    EXPECT_EQ(page.UnitList().m_fRangeValue, 30.0f);
    // The first call made 30 the former range, so this one gives 60 / 30 = 2.
    page.SetSensorLimits(60.0f, 0.0f);
    EXPECT_EQ(page.UnitList().m_fFactor, 2.0f);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

TEST_F(InputPageTest, SensorLimitsMoveTheRangeOnlyInAutoRangeModeByUnit)
{
    // With auto-range on, N takes 49.0332 itself, kg gives 49.0332 / 9.80665, which is 5 within
    // the tolerance, and % gives 100. The 39.2266 is the range loaded by SetValues, kept for bar
    // and in manual mode.
    struct Case {
        BYTE unit;
        bool autoRange;
        float range;
    } cases[] = {
        {68, true, 49.0332f},  // N
        {61, true, 5.0f},      // kg
        {57, true, 100.0f},    // %
        {7, true, 39.2266f},   // bar: stays
        {68, false, 39.2266f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + (c.autoRange ? " auto" : " manual"));
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("EGUDEST", c.unit));
        doc->m_bAutoRange = c.autoRange ? 1 : 0;
        CX730InputPage page(doc.get(), nullptr);
        page.SetValues();
        page.SetSensorLimits(49.0332f, 0.0f);
        EXPECT_NEAR(page.InputRangeValue(), c.range, 1e-4);
    }
}

// On HART the range goes out as a gain, 100 / 100 = 1, with offset 0; on the fieldbus it goes out
// as its two end values, PRIM_EU100 and PRIM_EU0.
TEST_F(InputPageTest, ApplyWritesTheRangeAndUnitOfEachProtocol)
{
    {
        auto doc = Document(devsim::Bus::Hart);
        pagetest::PageWindow window;
        CX730InputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 3510), "100"));
        page.UpdateDocument();
        EXPECT_EQ(Value(*doc, "CONGAIN"), 1.0f);
        EXPECT_EQ(Value(*doc, "CONOFFS"), 0.0f);
        BYTE unit = 0;
        ASSERT_TRUE(doc->GetVariable("EGUULRV", &unit));
        EXPECT_EQ(unit, 68);
    }
    auto doc = Document(devsim::Bus::FFH1);
    // A lower end other than 0 shows that the 0 read back was written by the page.
    ASSERT_TRUE(doc->SetVariable("PRIM_EU0", 5.0f));
    pagetest::PageWindow window;
    CX730InputPage page(doc.get(), nullptr);
    ASSERT_TRUE(window.Show(page, kDialog));
    ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(page.m_hWnd, 3510), "100"));
    ASSERT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, 3752), "kg"));
    page.UpdateDocument();
    EXPECT_EQ(Value(*doc, "PRIM_EU100"), 100.0f);
    EXPECT_EQ(Value(*doc, "PRIM_EU0"), 0.0f);
    // The fieldbus code 1088 does not fit in the byte used for HART, so it is read as an int.
    int unit = 0;
    ASSERT_TRUE(doc->GetVariable("EGUDEST", &unit));
    EXPECT_EQ(unit, 1088);
    ASSERT_TRUE(doc->GetVariable("EGUULRV", &unit));
    EXPECT_EQ(unit, 1088);
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

// SetValues loads the gain from the document, which is then changed to 0.5. Had UpdateDocument
// written the loaded gain, the 0.5 would be gone. The local display page behaves differently and
// writes its members without a window.
TEST_F(InputPageTest, NothingIsWrittenWithoutAWindow)
{
    auto doc = Document(devsim::Bus::Hart);
    CX730InputPage page(doc.get(), nullptr);
    page.SetValues();
    ASSERT_TRUE(doc->SetVariable("CONGAIN", 0.5f));
    page.UpdateDocument();
    EXPECT_EQ(Value(*doc, "CONGAIN"), 0.5f);
}

TEST_F(InputPageTest, PicturesPerBus)
{
    for (devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1}) {
        SCOPED_TRACE(pagetest::BusName(bus));
        auto doc = Document(bus);
        pagetest::PageWindow window;
        CX730InputPage page(doc.get(), nullptr);
        ASSERT_TRUE(window.Show(page, kDialog));
        EXPECT_EQ(Text(page, 3763), "N");
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
        const char* suffix = bus == devsim::Bus::Hart ? "hart" : bus == devsim::Bus::Beamlink2 ? "beamlink2" : "ff";
        const std::string name = std::string("inputpage_") + suffix + ".png";
        ASSERT_TRUE(orvplat::RenderWindowPng(window.host.m_hWnd, pagetest::PicturePath(name)));
    }
}

}  // namespace

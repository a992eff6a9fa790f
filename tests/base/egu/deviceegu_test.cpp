// Unit lists: the four ready-made lists over the product's satellite, conversion between
// every pair of their units, selections by name, index and HART code, the custom unit, and
// lists that cannot be built.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/egu/deviceegulists.h"
#include "framework/errors/fdtappinfo.h"
#include "platform/mfc/atltypes.h"
#include "platform/mfc/wnd.h"
#include "tests/base/satellite_fixture.h"

namespace {

// Opens protected operations for the tests.
class CTestEgu : public CDeviceEgu {
public:
    // The base gets a null argument and no units, so a list made here stays empty until a test
    // calls Init, which EmptyAndFailedListsAnswerFailure relies on.
    CTestEgu() : CDeviceEgu(nullptr) {}
    using CDeviceEgu::Get;
    using CDeviceEgu::GetDefault;
    using CDeviceEgu::SetAt;
};

// The result of Get is not checked, so a list without units simply counts as 0.
int Count(CDeviceEgu& list)
{
    CStringArray names;
    list.Get(names);
    return static_cast<int>(names.GetSize());
}

// The "(none)" text survives when the list has no current unit, because a failing GetSelection
// leaves the name alone. A wrong state then shows up in the comparison instead of as an empty
// string.
std::string Current(CDeviceEgu& list)
{
    CString name = "(none)";
    list.GetSelection(name);
    return name.Str();
}

// Reading must leave the error in place: ABuiltInNameIsRefusedAsCustomUnit calls this twice in a
// row and needs the text both times.
CString PendingError() { return OrvFDT::GetDefaultAppInfo()->GetErrorInstance()->_GetError(); }

// The result of LoadString is not checked, so a missing string gives an empty text. A comparison
// with it should therefore come with a check that the other side is not empty.
CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Holds a factory rather than a list, so that every test starts from a freshly built list with its
// default selected and nothing left over from earlier selections.
struct ListCase {
    const char* name;
    std::function<std::unique_ptr<CDeviceEgu>()> make;
    int count;
    WORD defaultIndex;
    float offsetScale;  // largest offset of the list: the scale of its rounding
};

// The 460 is the 459.67 of °F rounded up. The other lists have no offsets, so their rounding
// depends on the value alone.
std::vector<ListCase> Lists()
{
    return {
        {"temperature", [] { return std::make_unique<CDeviceEguTemperature>(nullptr); }, 4, 0, 460.0f},
        {"pressure", [] { return std::make_unique<CDeviceEguPressure>(nullptr); }, 3, 0, 0.0f},
        {"HART pressure", [] { return std::make_unique<CDeviceEguHartPressure>(nullptr); }, 16, 5, 0.0f},
        {"HART flow", [] { return std::make_unique<CDeviceEguHartPressureSq>(nullptr); }, 27, 25, 0.0f},
    };
}

class EguTest : public basetest::SatelliteTest {
protected:
    // The error instance is reached through the default application info and not through the test,
    // so a message left by an earlier test is cleared before _IsError or _GetError is asked.
    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        OrvFDT::GetDefaultAppInfo()->GetErrorInstance()->_ClearError();
    }
};

TEST_F(EguTest, ListsAreBuiltWithTheirDefaultSelected)
{
    for (const ListCase& c : Lists()) {
        auto list = c.make();
        EXPECT_EQ(Count(*list), c.count) << c.name;
        EXPECT_EQ(list->GetSelection(), c.defaultIndex) << c.name;
        EXPECT_EQ(list->GetPreviousSelection(), c.defaultIndex) << c.name;
        // Right after building, previous and current are the default: nothing changes.
        float value = 42.5f;
        // The comparison is exact on purpose: adding and subtracting an offset such as 273.15
        // could already change the last bits of the float.
        EXPECT_EQ(list->Rescale(value), tfoDone) << c.name;
        EXPECT_EQ(value, 42.5f) << c.name;
    }
    // The order is checked as well as the names, because other tests address these units by index,
    // such as K at 2 in the combo box.
    CDeviceEguTemperature temperature(nullptr);
    CStringArray names;
    ASSERT_EQ(temperature.Get(names), tfoDone);
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_EQ(names[0], "\u00B0C");
    EXPECT_EQ(names[1], "\u00B0F");
    EXPECT_EQ(names[2], "K");
    EXPECT_EQ(names[3], "\u00B0R");
}

TEST_F(EguTest, EveryUnitPairRoundTripsWithinFloatPrecision)
{
    for (const ListCase& c : Lists()) {
        auto list = c.make();
        for (int a = 0; a < c.count; ++a) {
            for (int b = 0; b < c.count; ++b) {
                for (float v : {1.0f, -40.0f, 123.456f, 98765.4f}) {
                    // Rescale converts from the previous selection to the current one. Selecting a
                    // and then b sets up that pair whatever was selected before, and with a equal
                    // to b both are the same unit.
                    ASSERT_EQ(list->SetSelection(static_cast<WORD>(a)), tfoDone);
                    ASSERT_EQ(list->SetSelection(static_cast<WORD>(b)), tfoDone);
                    float x = v;
                    ASSERT_EQ(list->Rescale(x), tfoDone);
                    const float converted = x;
                    // Selecting a again makes b the previous unit, so the next Rescale runs the
                    // same conversion backwards on the value just converted.
                    ASSERT_EQ(list->SetSelection(static_cast<WORD>(a)), tfoDone);
                    ASSERT_EQ(list->Rescale(x), tfoDone);
                    // The error grows with the largest number handled, offset included: 1.0 in the
                    // temperature list may be off by 4e-6 * 461 = 0.0018, in a list without
                    // offsets by only 4e-6. Without fabs the bound for -40 would be negative there
                    // and no result could pass.
                    const float tolerance = 4e-6f * (std::fabs(v) + c.offsetScale);
                    EXPECT_NEAR(x, v, tolerance) << c.name << ": " << a << " -> " << b << " (" << converted << ")";
                }
            }
        }
    }
}

TEST_F(EguTest, ConversionsGiveTheKnownFigures)
{
    CDeviceEguTemperature temperature(nullptr);
    ASSERT_EQ(temperature.SetSelection(CString("\u00B0F")), tfoDone);
    float t = 100.0f;
    // (100 + 273.15) * 1.8 - 459.67 = 212: the old offset is added, the factor applied, the new
    // offset subtracted.
    ASSERT_EQ(temperature.Rescale(t), tfoDone);
    EXPECT_NEAR(t, 212.0f, 1e-3f);
    // Without a new selection the next rescale again starts from the previous unit (°C).
    ASSERT_EQ(temperature.Rescale(t), tfoDone);
    // The 212 is taken as °C once more and becomes 413.6. Callers must therefore rescale each
    // value once per selection, and Rescale itself does not move the previous unit on.
    EXPECT_NEAR(t, (212.0f + 273.15f) * 1.8f - 459.67f, 1e-3f);
    // This makes °F the previous unit, so 32 gives (32 + 459.67) / 1.8 = 273.15.
    ASSERT_EQ(temperature.SetSelection(CString("K")), tfoDone);
    t = 32.0f;  // °F
    ASSERT_EQ(temperature.Rescale(t), tfoDone);
    EXPECT_NEAR(t, 273.15f, 1e-3f);

    CDeviceEguPressure pressure(nullptr);
    ASSERT_EQ(pressure.SetSelection(CString("kPa")), tfoDone);
    float p = 10.0f;
    ASSERT_EQ(pressure.Rescale(p), tfoDone);
    EXPECT_NEAR(p, 68.95f, 1e-4f);

    CDeviceEguHartPressure hart(nullptr);  // psi
    // The argument is a HART code and not an index: 12 is kPa, which sits at index 11, while index
    // 12 is MPa.
    ASSERT_EQ(hart.SetSelectionCode(12, true), tfoDone);  // kPa
    p = 1.0f;
    ASSERT_EQ(hart.Rescale(p), tfoDone);
    EXPECT_NEAR(p, 6.895f, 1e-5f);
}

// The factor says how many of the unit make one of the list's factor 1 unit, so a conversion
// multiplies by the new factor and divides by the old one: 120 gal/h are 120 * 3.785412 / 60 =
// 7.570824 l/min.
struct HartUnit {
    WORD index;
    BYTE code;
    const char* name;
    float factor;
};

TEST_F(EguTest, HartListsPairNamesFactorsAndCodes)
{
    // Codes do not follow the indexes: MPa has code 237 and stands between kPa (12) and torr (13).
    const HartUnit pressure[] = {
        {0, 1, "inH2O", 27.729757f},   {1, 2, "inHg", 2.036f},     {2, 3, "ftH2O", 2.310813f},
        {3, 4, "mmH2O", 704.3359f},    {4, 5, "mmHg", 51.715f},    {5, 6, "psi", 1.0f},
        {6, 7, "bar", 0.06895f},       {7, 8, "mbar", 68.94757f},  {8, 9, "g/cm\u00B2", 70.30695f},
        {9, 10, "kg/cm\u00B2", 0.07030695f}, {10, 11, "Pa", 6894.757f}, {11, 12, "kPa", 6.895f},
        {12, 237, "MPa", 0.006894755f}, {13, 13, "torr", 51.715f}, {14, 14, "atm", 0.0680459f},
        {15, 253, "Special", 1.0f},
    };
    const HartUnit flow[] = {
        {0, 22, "gal/s", 0.01666667f},       {1, 16, "gal/min", 1.0f},          {2, 136, "gal/h", 60.0f},
        {3, 235, "gal/d", 1440.0f},          {4, 23, "Mgal/d", 0.00144f},       {5, 26, "ft\u00B3/s", 0.002228009f},
        {6, 15, "ft\u00B3/min", 0.1336806f}, {7, 130, "ft\u00B3/h", 8.020833f}, {8, 27, "ft\u00B3/d", 192.5f},
        {9, 137, "ImpGal/s", 0.01387792f},   {10, 18, "ImpGal/min", 0.832675f}, {11, 30, "ImpGal/h", 49.9605f},
        {12, 31, "ImpGal/d", 1199.052f},     {13, 24, "l/s", 0.0630902f},       {14, 17, "l/min", 3.785412f},
        {15, 138, "l/h", 227.1247f},         {16, 25, "Ml/d", 0.005450993f},    {17, 28, "m\u00B3/s", 6.30902e-05f},
        {18, 131, "m\u00B3/min", 0.003785412f}, {19, 19, "m\u00B3/h", 0.2271247f}, {20, 29, "m\u00B3/d", 5.450993f},
        {21, 132, "bbl/s", 0.0003968254f},   {22, 133, "bbl/min", 0.02380952f}, {23, 134, "bbl/h", 1.4285715f},
        {24, 135, "bbl/d", 34.28571f},       {25, 57, "%", 1.0f},               {26, 253, "Special", 1.0f},
    };
    // Generic because the lists differ in type and the tables in length. A failing ASSERT returns
    // from this lambda only, so the flow table is still checked when the pressure table stops
    // early.
    auto check = [](auto& list, const auto& table, const char* what) {
        for (const HartUnit& u : table) {
            CString name;
            // The offset starts at -1 so that the expected 0 proves Get wrote it.
            float factor = 0, offset = -1;
            ASSERT_EQ(list.Get(u.index, name, factor, offset), tfoDone) << what << " " << u.index;
            EXPECT_EQ(name, u.name) << what << " " << u.index;
            EXPECT_EQ(factor, u.factor) << what << " " << u.index;
            EXPECT_EQ(offset, 0.0f) << what << " " << u.index;
            // Selecting by code, then reading both index and code, checks the mapping in both
            // directions.
            ASSERT_EQ(list.SetSelectionCode(u.code, true), tfoDone) << what << " code " << int(u.code);
            EXPECT_EQ(list.GetSelection(), u.index) << what << " code " << int(u.code);
            EXPECT_EQ(list.GetSelectionCode(), u.code) << what << " " << u.index;
        }
    };
    CDeviceEguHartPressure hartPressure(nullptr);
    check(hartPressure, pressure, "pressure");
    CDeviceEguHartPressureSq hartFlow(nullptr);
    check(hartFlow, flow, "flow");
}

TEST_F(EguTest, UnknownHartCodesFailOrFallBack)
{
    CDeviceEguHartPressure pressure(nullptr);
    // Index 2 is neither the default (5) nor the fallback (6), so a kept selection can be told
    // from either.
    ASSERT_EQ(pressure.SetSelection(WORD(2)), tfoDone);
    // With true an unknown code fails and keeps the selection; with false it succeeds and selects
    // the list's fallback unit.
    EXPECT_EQ(pressure.SetSelectionCode(99, true), tfoFailed);
    EXPECT_EQ(pressure.GetSelection(), 2);
    EXPECT_EQ(pressure.SetSelectionCode(99, false), tfoDone);
    EXPECT_EQ(pressure.GetSelection(), 6);  // bar, not the default psi
    // The fallback counts as an ordinary selection: the unit selected before it becomes the
    // previous one, so a Rescale would convert from index 2 to bar.
    EXPECT_EQ(pressure.GetPreviousSelection(), 2);

    CDeviceEguHartPressureSq flow(nullptr);
    // The flow list's fallback is also its default, so the selection is first moved to 26 to make
    // the return to 25 visible.
    EXPECT_EQ(flow.SetSelectionCode(253, true), tfoDone);
    EXPECT_EQ(flow.GetSelection(), 26);
    EXPECT_EQ(flow.SetSelectionCode(99, false), tfoDone);
    EXPECT_EQ(flow.GetSelection(), 25);  // percent
}

TEST_F(EguTest, TheCustomUnitHasTheSpecialHartCode)
{
    CDeviceEguHartPressure pressure(nullptr);
    // The custom unit goes behind the 16 built-in ones, at index 16, and the last argument selects
    // it. It shares code 253 with the built-in "Special" at index 15, so the code alone does not
    // tell the two apart.
    ASSERT_EQ(pressure.AddCustom("cmH2O", 70.3f, 0.0f, true), tfoDone);
    EXPECT_EQ(pressure.GetSelection(), 16);
    EXPECT_EQ(pressure.GetSelectionCode(), 253);
    CDeviceEguHartPressureSq flow(nullptr);
    ASSERT_EQ(flow.AddCustom("hl/h", 2.27f, 0.0f, true), tfoDone);
    EXPECT_EQ(flow.GetSelection(), 27);
    EXPECT_EQ(flow.GetSelectionCode(), 253);
}

// Only the outer blanks are dropped: "k Pa" with a blank inside is an unknown name.
TEST_F(EguTest, SelectionsByNameIgnoreCaseAndOuterBlanks)
{
    CDeviceEguPressure pressure(nullptr);
    for (const char* name : {"KPA", "  kPa\t", "kpa"}) {
        // Starting each round from index 0 makes sure that the name, and not the round before,
        // selected kPa.
        ASSERT_EQ(pressure.SetSelection(WORD(0)), tfoDone);
        ASSERT_EQ(pressure.SetSelection(CString(name)), tfoDone) << name;
        EXPECT_EQ(pressure.GetSelection(), 1) << name;
        EXPECT_EQ(Current(pressure), "kPa") << name;  // the name as listed
    }
    // Unknown names and indexes change nothing.
    EXPECT_EQ(pressure.SetSelection(CString("k Pa")), tfoFailed);
    // With three units, index 3 is the first one out of range.
    EXPECT_EQ(pressure.SetSelection(WORD(3)), tfoFailed);
    EXPECT_EQ(pressure.GetSelection(), 1);
    // Still the 0 from the last round of the loop: neither failed call moved the previous unit.
    EXPECT_EQ(pressure.GetPreviousSelection(), 0);
    // Selecting the current unit again makes previous and current equal.
    ASSERT_EQ(pressure.SetSelection(WORD(1)), tfoDone);
    EXPECT_EQ(pressure.GetPreviousSelection(), 1);
    float v = 7.0f;
    ASSERT_EQ(pressure.Rescale(v), tfoDone);
    EXPECT_FLOAT_EQ(v, 7.0f);
}

TEST_F(EguTest, ABuiltInNameIsRefusedAsCustomUnit)
{
    CDeviceEguPressure pressure(nullptr);
    // Names are matched here as in a selection, without case and outer blanks, so " BAR" collides
    // with "bar".
    EXPECT_EQ(pressure.AddCustom(" BAR", 2.0f, 0.0f, true), tfoFailed);
    EXPECT_EQ(PendingError(), Text(34416));
    // Without this check two empty strings would pass the comparison above.
    EXPECT_FALSE(PendingError().IsEmpty());
    EXPECT_EQ(Count(pressure), 3);
    EXPECT_EQ(pressure.GetSelection(), 0);
    CString name;
    // The 99 is a marker: a failing GetCustom must not write the index.
    WORD index = 99;
    float factor = 0, offset = 0;
    EXPECT_EQ(pressure.GetCustom(name, index, factor, offset), tfoFailed);
    EXPECT_EQ(index, 99);
    CString bar;
    ASSERT_EQ(pressure.Get(WORD(2), bar, factor, offset), tfoDone);
    EXPECT_EQ(factor, 0.06895f);  // the built-in unit kept its factor

    // The next AddCustom starts with the error cleared.
    EXPECT_EQ(pressure.AddCustom("mH2O", 0.7031f, 0.0f, false), tfoDone);
    EXPECT_FALSE(OrvFDT::GetDefaultAppInfo()->GetErrorInstance()->_IsError());
}

TEST_F(EguTest, ThereIsOneCustomUnitAtOneIndex)
{
    CDeviceEguPressure pressure(nullptr);
    ASSERT_EQ(pressure.AddCustom("mH2O", 0.7031f, 0.0f, true), tfoDone);
    EXPECT_EQ(Count(pressure), 4);
    EXPECT_EQ(pressure.GetSelection(), 3);
    EXPECT_EQ(pressure.GetPreviousSelection(), 0);

    // A second name replaces the first at the same index; the selection follows it.
    ASSERT_EQ(pressure.AddCustom("cmH2O", 70.31f, 1.0f, false), tfoDone);
    // Three built-in units and one custom unit: the second AddCustom took over the place instead
    // of adding a fifth.
    EXPECT_EQ(Count(pressure), 4);
    EXPECT_EQ(pressure.SetSelection(CString("mH2O")), tfoFailed);
    CString name;
    WORD index = 0;
    float factor = 0, offset = 0;
    ASSERT_EQ(pressure.GetCustom(name, index, factor, offset), tfoDone);
    EXPECT_EQ(name, "cmH2O");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(factor, 70.31f);
    EXPECT_EQ(offset, 1.0f);
    // The second AddCustom did not ask to be selected, yet its unit is current, because the
    // selection is kept as index 3.
    EXPECT_EQ(Current(pressure), "cmH2O");

    // The same custom name again sets its factor and offset.
    ASSERT_EQ(pressure.AddCustom("CMH2O", 70.0f, 0.0f, true), tfoDone);
    ASSERT_EQ(pressure.GetCustom(name, index, factor, offset), tfoDone);
    // The name matched without case, so the spelling given first is kept and only the factor and
    // offset change.
    EXPECT_EQ(name, "cmH2O");
    EXPECT_EQ(factor, 70.0f);
    EXPECT_EQ(Count(pressure), 4);
}

TEST_F(EguTest, RescaleFromAUnitWithoutFactorFails)
{
    CDeviceEguPressure pressure(nullptr);
    // AddCustom accepts a factor of 0. The failure comes only when a value is converted from that
    // unit, which is why the next line has to make it the previous one.
    ASSERT_EQ(pressure.AddCustom("broken", 0.0f, 0.0f, true), tfoDone);
    ASSERT_EQ(pressure.SetSelection(WORD(1)), tfoDone);  // from the custom unit to kPa
    float v = 12.5f;
    EXPECT_EQ(pressure.Rescale(v), tfoFailed);
    EXPECT_EQ(v, 12.5f);
}

TEST_F(EguTest, EmptyAndFailedListsAnswerFailure)
{
    CTestEgu empty;
    float v = 3.0f;
    // These starting values are markers: calls that fail must leave the name and the index as they
    // were.
    CString name = "kept";
    float factor = 9, offset = 9;
    EXPECT_EQ(empty.Rescale(v), tfoFailed);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(empty.Get(name, factor, offset), tfoFailed);
    EXPECT_EQ(empty.GetSelection(name), tfoFailed);
    EXPECT_EQ(name, "kept");
    // An empty list also answers 0 here, the same as a list with its first unit selected. The
    // previous selection is what tells them apart.
    EXPECT_EQ(empty.GetSelection(), 0);
    EXPECT_EQ(empty.GetPreviousSelection(), CDeviceEgu::kNoSelection);
    WORD index = 7;
    EXPECT_EQ(empty.GetDefault(name, index, factor, offset), tfoFailed);
    EXPECT_EQ(index, 7);

    const float factors[] = {1.0f, 2.0f, 3.0f, 4.0f};
    CStringArray none;
    // The count promises four units but there are no names, so none is made and the list stays
    // empty.
    EXPECT_EQ(empty.Init(none, factors, 4, 0, nullptr), tfoFailed);
    EXPECT_EQ(Count(empty), 0);
    EXPECT_EQ(empty.Rescale(v), tfoFailed);
    EXPECT_EQ(empty.Get(name, factor, offset), tfoFailed);
}

TEST_F(EguTest, AShortNameListKeepsTheUnitsBeforeIt)
{
    const float factors[] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float offsets[] = {0.0f, 0.5f, 0.0f, 0.0f};
    CStringArray two;
    two.Add("one");
    two.Add("two");
    // Init is told of four units but finds two names. It fails, yet keeps units 0 and 1, and the
    // default index decides which of them is current.
    struct Case {
        WORD defaultIndex;
        const char* current;  // what the current-unit forms find
        WORD index;
    } cases[] = {
        {1, "two", 1},  // the default was made: it stays current
        {3, "one", 0},  // never made: the current unit comes from the current index
    };
    for (const Case& c : cases) {
        CTestEgu list;
        EXPECT_EQ(list.Init(two, factors, 4, c.defaultIndex, offsets), tfoFailed);
        EXPECT_EQ(Count(list), 2);
        EXPECT_EQ(Current(list), c.current) << c.defaultIndex;
        EXPECT_EQ(list.GetSelection(), c.index) << c.defaultIndex;
        CString name;
        float factor = 0, offset = 0;
        ASSERT_EQ(list.Get(WORD(1), name, factor, offset), tfoDone);
        EXPECT_EQ(offset, 0.5f);
        // Index 2 is the first unit that had a factor but no name.
        EXPECT_EQ(list.Get(WORD(2), name, factor, offset), tfoFailed);
    }
}

TEST_F(EguTest, InitFromStringsNeedsEveryString)
{
    // Only the first factor is 1 and the rest are 0, which does not matter because both calls
    // below must fail.
    const float factors[16] = {1.0f};
    CDeviceEguTemperature temperature(nullptr);
    // A string that is not there leaves the list as it was.
    EXPECT_EQ(temperature.Init(4711, factors, 1, 0, nullptr, 0), tfoFailed);
    // The first string exists and only the second is missing, but nothing of the first may be
    // taken over. This differs from Init with a name array, which keeps the units it could make.
    EXPECT_EQ(temperature.Init(34693, factors, 16, 0, nullptr, 4711), tfoFailed);
    EXPECT_EQ(Count(temperature), 4);
    EXPECT_EQ(Current(temperature), "\u00B0C");

    // A second string continues the first one's list.
    std::vector<float> both(16 + 27, 1.0f);
    CTestEgu joined;
    // The first string gives 16 names and the second 27, so default index 16 is the first unit of
    // the second string, "gal/s".
    ASSERT_EQ(joined.Init(34693, both.data(), 16 + 27, 16, nullptr, 34516), tfoDone);
    EXPECT_EQ(Count(joined), 43);
    EXPECT_EQ(Current(joined), "gal/s");
}

TEST_F(EguTest, SetAtReplacesTheFieldsOfOneUnit)
{
    CTestEgu list;
    const float factors[] = {1.0f, 2.0f};
    CStringArray names;
    names.Add("a");
    names.Add("b");
    ASSERT_EQ(list.Init(names, factors, 2, 0, nullptr), tfoDone);
    ASSERT_EQ(list.SetAt(1, "c", 5.0f, 1.0f), tfoDone);
    // SetAt only replaces: index 2, one past the end, is refused and does not append.
    EXPECT_EQ(list.SetAt(2, "d", 5.0f, 1.0f), tfoFailed);
    CString name;
    float factor = 0, offset = 0;
    ASSERT_EQ(list.Get(WORD(1), name, factor, offset), tfoDone);
    EXPECT_EQ(name, "c");
    EXPECT_EQ(factor, 5.0f);
    EXPECT_EQ(offset, 1.0f);
    WORD index = 9;
    ASSERT_EQ(list.GetDefault(name, index, factor, offset), tfoDone);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(index, 0);
}

TEST_F(EguTest, TheComboBoxShowsTheListAndTheCurrentUnit)
{
    CDeviceEguTemperature temperature(nullptr);
    EXPECT_EQ(temperature.SetComboBoxEGUs(nullptr), tfoFailed);

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "#32770", "units", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 110, 110), &parent, 3752));
    // This entry must be gone afterwards; if the box were only added to, the count would be 5.
    combo.AddString("stale");
    ASSERT_EQ(temperature.SetSelection(CString("K")), tfoDone);
    ASSERT_EQ(temperature.SetComboBoxEGUs(&combo), tfoDone);
    ASSERT_EQ(combo.GetCount(), 4);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_EQ(text, "\u00B0C");
    combo.GetLBText(3, text);
    EXPECT_EQ(text, "\u00B0R");
    // The box is created without sorting, so its positions match the list's indexes and K is at 2
    // in both.
    EXPECT_EQ(combo.GetCurSel(), 2);
    // The child goes first, since destroying the parent would take the combo box's window with it.
    combo.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace

// The displacer page's calculation against values this test computes from the formulas
// (double arithmetic, rounded to float, shown "%.3f"), chained as the page chains them: each
// value enters the next step with the three decimals it is shown with. Texts that hold no
// usable number and results a float cannot hold leave nothing non-finite. The hint table, the
// weight band and its colours, the hints' values, and the satellite's hint formats.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "displacer_formulas.h"
#include "base/wizards/WizardFormat.h"
#include "dtm/pages/X730DisplacerForces.h"
#include "tests/base/satellite_fixture.h"

namespace {

namespace xd = x730displacer;

using displacertest::DisplacerData;
using displacertest::Expected;

std::string Shown(double v) { return displacertest::Text(v); }

// What the page shows, through the unit under test: V shown, Fw shown, then the range forces
// from the shown texts.
displacertest::Shown Compute(const DisplacerData& e, bool& computed)
{
    displacertest::Shown c;
    float V = 0.0f, Fw = 0.0f, ref = 0.0f;
    EXPECT_TRUE(xd::Volume(e.D, e.L, V));
    c.volume = Shown(V);
    EXPECT_TRUE(xd::WeightForces(e.W, e.g, e.rhoU, xd::ReadNumber(c.volume.c_str()), Fw, ref));
    c.weightForce = Shown(Fw);
    xd::RangeInputs in;
    in.g = e.g;
    in.weightForce = xd::ReadNumber(c.weightForce.c_str());
    in.length = e.L;
    in.volume = xd::ReadNumber(c.volume.c_str());
    in.lowerDensity = e.rhoL;
    in.upperDensity = e.rhoU;
    in.lowerRangePoint = e.P;
    in.measuringLength = e.M;
    const xd::RangeForces f = xd::ComputeRangeForces(in, ref);
    computed = f.computed;
    c.lowerForce = f.lower;
    c.upperForce = f.upper;
    c.lower = Shown(f.lower);
    c.upper = Shown(f.upper);
    c.reference = Shown(f.reference);
    return c;
}

TEST(DisplacerForces, TheChainFollowsTheFormulas)
{
    struct Case {
        DisplacerData entry;
        const char *volume, *weightForce, *lower, *upper;
    } cases[] = {
        // The simulated transmitter's data set.
        {{"defaults", 3.0, 76.2, 356, 0, 356, 1.2, 1000, 9.80665}, "1623.491", "29.420", "29.401", "13.499"},
        {{"length 400", 3.0, 76.2, 400, 0, 400, 1.2, 1000, 9.80665}, "1824.147", "29.420", "29.399", "11.531"},
        {{"D 100, L 1000", 2.5, 100, 1000, 100, 800, 1.2, 1000, 9.80665}, "7853.981", "24.517", nullptr, nullptr},
        // Without a gravity the weight force takes the standard one, the range forces g as 0.
        {{"gravity 0", 2.5, 76.2, 356, 0, 356, 1.2, 1000, 0.0}, "1623.491", "24.517", "24.517", "24.517"},
        {{"gravity 9.81", 3.0, 76.2, 356, 50, 200, 1.2, 1000, 9.81}, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.what);
        bool computed = false;
        const displacertest::Shown got = Compute(c.entry, computed);
        const displacertest::Shown want = Expected(c.entry);
        ASSERT_TRUE(computed);
        EXPECT_EQ(got.volume, want.volume);
        EXPECT_EQ(got.weightForce, want.weightForce);
        EXPECT_EQ(got.reference, want.reference);
        EXPECT_EQ(got.lower, want.lower);
        EXPECT_EQ(got.upper, want.upper);
        if (c.volume) {
            EXPECT_EQ(got.volume, c.volume);
        }
        if (c.weightForce) {
            EXPECT_EQ(got.weightForce, c.weightForce);
        }
        if (c.lower) {
            EXPECT_EQ(got.lower, c.lower);
        }
        if (c.upper) {
            EXPECT_EQ(got.upper, c.upper);
        }
    }
    // In kg while a force edit has the focus.
    bool computed = false;
    const displacertest::Shown d = Compute(cases[0].entry, computed);
    const double g = xd::EffectiveGravity(9.80665);
    EXPECT_EQ(Shown(d.lowerForce / g), "2.998");
    EXPECT_EQ(Shown(d.upperForce / g), "1.377");
}

TEST(DisplacerForces, TextsWithoutAUsableNumberCountZeroAndNothingTurnsNonFinite)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},       {"abc", 0.0},   {"inf", 0.0},    {"-inf", 0.0},  {"nan", 0.0},
        {"1e39", 0.0},   {"-1e39", 0.0}, {"  12.5", 12.5}, {"12abc", 12.0}, {"3.4e38", 3.4e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xd::ReadNumber(c.text), c.value);
    }
    EXPECT_EQ(xd::ReadNumber(nullptr), 0.0);

    // A length of 0 (also what "abc", "inf" and "1e39" give): no range forces, the reference
    // force stays as it was.
    xd::RangeInputs in;
    in.g = 9.80665;
    in.weightForce = 29.42;
    in.volume = 1623.491;
    in.upperDensity = 1.2;
    in.lowerDensity = 1000;
    in.measuringLength = 356;
    for (const char* length : {"0", "-5", "abc", "inf", "1e39"}) {
        SCOPED_TRACE(length);
        in.length = xd::ReadNumber(length);
        const xd::RangeForces f = xd::ComputeRangeForces(in, 29.401f);
        EXPECT_FALSE(f.computed);
        EXPECT_EQ(f.lower, 0.0f);
        EXPECT_EQ(f.upper, 0.0f);
        EXPECT_EQ(f.reference, 29.401f);
    }

    // Numbers a float holds whose results it does not: nothing comes back.
    float V = 1.0f, Fw = 2.0f, ref = 3.0f;
    EXPECT_FALSE(xd::Volume(3e38, 3e38, V));
    EXPECT_EQ(V, 1.0f);
    EXPECT_FALSE(xd::WeightForces(3e38, 10.0, 1.2, 1000.0, Fw, ref));
    EXPECT_FALSE(xd::WeightForces(3.0, 9.80665, 3e38, 3e38, Fw, ref));
    EXPECT_EQ(Fw, 2.0f);
    EXPECT_EQ(ref, 3.0f);
    in.length = 1e-30;
    in.lowerRangePoint = 3e38;
    in.lowerDensity = 3e38;
    const xd::RangeForces f = xd::ComputeRangeForces(in, 29.401f);
    EXPECT_FALSE(f.computed);
    EXPECT_TRUE(std::isfinite(f.lower) && std::isfinite(f.upper) && std::isfinite(f.reference));
    const xd::RangePoint s = xd::UpperRangePoint(3e38, 3e38, 1000);
    EXPECT_FALSE(s.finite);
    // The band stops at the largest float.
    const xd::WeightBand band = xd::Band(5.0f, 1.0f, 3e38);
    EXPECT_EQ(band.upper, FLT_MAX);
}

TEST(DisplacerForces, UpperRangePointIsRedPastTheDisplacersEnd)
{
    struct Case {
        double L, P, M;
        const char* shown;
        bool past;
    } cases[] = {
        {1000, 100, 800, "900.000", false},
        {1000, 100, 900, "1000.000", false},
        {1000, 100, 950, "1050.000", true},
    };
    for (const Case& c : cases) {
        const xd::RangePoint s = xd::UpperRangePoint(c.P, c.M, c.L);
        EXPECT_TRUE(s.finite);
        EXPECT_EQ(Shown(s.value), c.shown);
        EXPECT_EQ(s.pastTheEnd, c.past) << c.shown;
    }
}

TEST(DisplacerForces, TheWeightBandColoursTheRangeForces)
{
    // Gravity 9.81, LWL 5, UWL 1: the band runs from 9.8096 to 49.0504 N.
    const xd::WeightBand band = xd::Band(5.0f, 1.0f, 9.81);
    EXPECT_EQ(band.upper, static_cast<float>(5.0 * 9.81 + 0.0004));
    EXPECT_EQ(band.lower, static_cast<float>(1.0 * 9.81 - 0.0004));
    EXPECT_NEAR(band.upper, 49.0504, 1e-4);
    EXPECT_NEAR(band.lower, 9.8096, 1e-4);

    struct Case {
        const char* what;
        float lower, upper, minSpan;
        BYTE lowerOut, upperOut;
        COLORREF lowerColour, upperColour;
    } cases[] = {
        {"both inside, span enough", 29.401f, 13.499f, 1.96133f, 0, 0, xd::kBlack, xd::kBlack},
        {"both inside, span too small", 20.0f, 19.0f, 1.96133f, 0, 0, xd::kBlue, xd::kBlue},
        {"lower above", 50.0f, 13.499f, 1.96133f, 1, 0, xd::kRed, xd::kBlack},
        {"upper below", 29.401f, 9.0f, 1.96133f, 0, 1, xd::kBlack, xd::kRed},
        {"both out", 60.0f, 5.0f, 1.96133f, 1, 1, xd::kRed, xd::kRed},
        {"on the bounds", band.upper, band.lower, 1.96133f, 0, 0, xd::kBlack, xd::kBlack},
        // Zero forces (no length) lie below the band.
        {"no length", 0.0f, 0.0f, 1.96133f, 1, 1, xd::kRed, xd::kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const xd::ForceMarks m = xd::CheckBand(c.lower, c.upper, band, c.minSpan);
        EXPECT_EQ(m.lowerOut, c.lowerOut);
        EXPECT_EQ(m.upperOut, c.upperOut);
        EXPECT_EQ(m.lowerColour, c.lowerColour);
        EXPECT_EQ(m.upperColour, c.upperColour);
    }
}

TEST(DisplacerForces, TheFirstConditionThatHoldsForTheEditedValueSelectsItsHint)
{
    // Good data: no hint for any value.
    xd::HintInputs good;
    good.upperDensity = 1.2;
    good.lowerDensity = 1000;
    good.length = 356;
    good.lowerRangePoint = 0;
    good.measuringLength = 356;
    good.lowerForce = 29.401f;
    good.upperForce = 13.499f;
    good.minimumSpan = 1.96133f;
    for (int which = -1; which <= 7; ++which)
        EXPECT_EQ(xd::HintFor(which, good), 0u) << which;

    xd::HintInputs equalDensities = good;  // also a span too small: the densities come first
    equalDensities.upperDensity = 1000;
    equalDensities.upperForce = 29.0f;
    xd::HintInputs out = good;  // out of the band, span too small, past the end
    out.lowerOut = 1;
    out.upperForce = 29.0f;
    out.measuringLength = 400;
    xd::HintInputs smallSpan = good;
    smallSpan.upperForce = 28.0f;
    xd::HintInputs pastTheEnd = smallSpan;
    pastTheEnd.lowerRangePoint = 100;
    xd::HintInputs upperOut = good;
    upperOut.upperOut = 1;

    struct Case {
        const char* what;
        const xd::HintInputs& in;
        UINT hints[7];  // which 0 to 6
    } cases[] = {
        {"equal densities", equalDensities, {28463, 28465, 0, 28472, 0, 0, 28473}},
        {"out of the band", out, {28464, 28474, 28467, 28469, 28475, 28470, 28471}},
        {"upper force out of the band", upperOut, {0, 28474, 28467, 28469, 28475, 0, 0}},
        {"span too small", smallSpan, {28464, 28466, 0, 28472, 0, 0, 28473}},
        {"past the end", pastTheEnd, {28464, 28466, 28468, 28472, 0, 28470, 28471}},
    };
    for (const Case& c : cases)
        for (int which = 0; which < 7; ++which)
            EXPECT_EQ(xd::HintFor(which, c.in), c.hints[which]) << c.what << ", which " << which;
}

TEST(DisplacerForces, FormattedHintsTakeTheBandThenTheLimits)
{
    const xd::HintValues v = xd::HintValuesFor(5.0f, 1.0f, 9.81);
    EXPECT_EQ(v.upperProduct, static_cast<double>(static_cast<float>(1.0 * 9.81)));
    EXPECT_EQ(v.lowerProduct, static_cast<double>(static_cast<float>(5.0 * 9.81)));
    EXPECT_EQ(v.upperWeightLimit, 1.0);
    EXPECT_EQ(v.lowerWeightLimit, 5.0);
    // Beyond the float range the products stop at the largest float.
    EXPECT_EQ(xd::HintValuesFor(5.0f, 1.0f, 1e38).lowerProduct, static_cast<double>(FLT_MAX));
    for (UINT id : {28467u, 28469u, 28474u, 28475u})
        EXPECT_TRUE(xd::IsFormattedHint(id)) << id;
    EXPECT_FALSE(xd::IsFormattedHint(28471));
}

class DisplacerHintTexts : public basetest::SatelliteTest {};

TEST_F(DisplacerHintTexts, EveryHintHasItsTextAndTheFormattedOnesTakeFourFloats)
{
    for (UINT id = 28463; id <= 28475; ++id) {
        CString text;
        ASSERT_TRUE(text.LoadString(id)) << id;
        EXPECT_FALSE(text.IsEmpty()) << id;
        CString format;
        EXPECT_EQ(OrvFDTBase::LoadCheckedFormat(id, "ffff", format), xd::IsFormattedHint(id)) << id << ": " << text.GetString();
        if (!xd::IsFormattedHint(id)) {
            EXPECT_EQ(text.Find('%'), -1) << id;
        }
    }
}

}  // namespace

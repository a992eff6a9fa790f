// The displacer page's calculation: volume, weight force, range forces, weight band, hints.
#include "dtm/pages/X730DisplacerForces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace x730displacer {

namespace {

// pi/4, with millimetres giving cm³ through the factor 1e-3.
constexpr double kVolumeFactor = 0.0007853981634;
// Widens the band at both ends, so a force that misses a limit product only by float rounding
// still counts as inside.
constexpr double kBandMargin = 0.0004;

// A product of the band rounded to a float; beyond the float range it stops at the largest.
float BandValue(double value)
{
    // Tested first because the clamp would let a NaN through, and every later comparison with it
    // would be false.
    if (std::isnan(value))
        return 0.0f;
    // Clamped before the cast, as converting a double beyond the float range is undefined.
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Hint string ids.
constexpr UINT kUpperDensitiesHint = 28463;
constexpr UINT kUpperSpanHint = 28464;
constexpr UINT kLowerDensitiesHint = 28465;
constexpr UINT kLowerSpanHint = 28466;
constexpr UINT kLengthBandHint = 28467;
constexpr UINT kLengthPastTheEndHint = 28468;
constexpr UINT kDiameterBandHint = 28469;
constexpr UINT kLowerRangePointPastTheEndHint = 28470;
constexpr UINT kMeasuringLengthPastTheEndHint = 28471;
constexpr UINT kDiameterSpanHint = 28472;
constexpr UINT kMeasuringLengthSpanHint = 28473;
constexpr UINT kLowerDensityBandHint = 28474;
constexpr UINT kWeightBandHint = 28475;

// The tests behind these names are in the lambda 'holds' of HintFor.
enum Condition { densities, band, span, pastTheEnd };

// One entry of a value's hint table; its place in the table is its priority.
struct Check {
    Condition condition;
    UINT hint;
};

}  // namespace

double ReadNumber(const char* text)
{
    double value = 0.0;
    // sscanf gives 0 for text without a number and EOF for an empty one, so both are caught by !=
    // 1. "12.5 mm" reads as 12.5, while "1e39" is a number but too large for a float and becomes
    // 0.
    if (!text || std::sscanf(text, "%lf", &value) != 1 || !FiniteAsFloat(value))
        return 0.0;
    return value;
}

bool FiniteAsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

bool Volume(double diameter, double length, float& volume)
{
    // A diameter of 20 mm and a length of 1000 mm give 0.000785398 x 400 x 1000 = 314.16 cm³.
    const double v = kVolumeFactor * diameter * diameter * length;
    if (!FiniteAsFloat(v))
        return false;
    volume = static_cast<float>(v);
    return true;
}

double EffectiveGravity(double g) { return g > 0.0 ? g : kStandardGravity; }

bool WeightForces(double weight, double g, double upperDensity, double volume, float& weightForce,
                  float& referenceForce)
{
    const double gEff = EffectiveGravity(g);
    const double w = weight * gEff;
    if (!FiniteAsFloat(w))
        return false;
    const float wf = static_cast<float>(w);
    // Starts from the rounded weight force, so the two results agree with each other. The 1e-6
    // turns cm³ into m³. With weight 1.5, g 9.80665, density 1000 and volume 314.16 this is 14.71
    // - 3.08 = 11.63 N.
    const double ref = static_cast<double>(wf) - upperDensity * gEff * volume * 1e-6;
    if (!FiniteAsFloat(ref))
        return false;
    weightForce = wf;
    referenceForce = static_cast<float>(ref);
    return true;
}

// Each force is the weight force less the buoyancy, with the two densities weighted by the length
// each fluid covers. For weight force 15, g 10, V 1000, L 1000, P 100, M 800 and densities 800
// (upper) and 1000 (lower), vg is 0.01: the reference is 15 - 8 = 7, the lower force 15 - 8.2 =
// 6.8 and the upper force 15 - 9.8 = 5.2.
RangeForces ComputeRangeForces(const RangeInputs& in, float reference)
{
    RangeForces out;
    out.reference = reference;
    const double L = in.length;
    // Keeps the divisions by L below from meeting zero; a NaN length is turned away too.
    if (!(L > 0.0))
        return out;
    const double vg = in.volume * 1e-6 * in.g;
    const double P = in.lowerRangePoint;
    const double M = in.measuringLength;
    const double ref = in.weightForce - vg * in.upperDensity;
    const double lower = in.weightForce - vg * (P * in.lowerDensity + (L - P) * in.upperDensity) / L;
    const double upper = in.weightForce - vg * ((L - P - M) * in.upperDensity + (P + M) * in.lowerDensity) / L;
    // All three or none: one unusable force leaves the caller's reference and zero range forces.
    if (!FiniteAsFloat(ref) || !FiniteAsFloat(lower) || !FiniteAsFloat(upper))
        return out;
    out.computed = true;
    out.reference = static_cast<float>(ref);
    out.lower = static_cast<float>(lower);
    out.upper = static_cast<float>(upper);
    return out;
}

// The limits cross over: the lower weight limit gives the upper bound. LWL 2, UWL 0.5 and g 10
// give a band from 4.9996 to 20.0004. The g is used as passed, without EffectiveGravity.
WeightBand Band(float lowerWeightLimit, float upperWeightLimit, double g)
{
    WeightBand band;
    band.upper = BandValue(static_cast<double>(lowerWeightLimit) * g + kBandMargin);
    band.lower = BandValue(static_cast<double>(upperWeightLimit) * g - kBandMargin);
    return band;
}

ForceMarks CheckBand(float lower, float upper, const WeightBand& band, float minimumSpan)
{
    ForceMarks marks;
    const auto inside = [&band](float f) { return band.lower <= f && f <= band.upper; };
    if (inside(lower) && inside(upper)) {
        // The difference is signed: with a positive minimum span, an upper force above the lower
        // one also turns both blue. Forces 12 and 11 with a minimum of 2 are blue, 12 and 10
        // black.
        const COLORREF c = lower - upper < minimumSpan ? kBlue : kBlack;
        marks.lowerColour = marks.upperColour = c;
        return marks;
    }
    // Strict comparisons, the counterpart of the inclusive test above: a force exactly on a bound
    // is not flagged.
    marks.lowerOut = (lower > band.upper || lower < band.lower) ? 1 : 0;
    marks.upperOut = (upper > band.upper || upper < band.lower) ? 1 : 0;
    marks.lowerColour = marks.lowerOut ? kRed : kBlack;
    marks.upperColour = marks.upperOut ? kRed : kBlack;
    return marks;
}

RangePoint UpperRangePoint(double lowerRangePoint, double measuringLength, double length)
{
    RangePoint point;
    point.value = lowerRangePoint + measuringLength;
    point.finite = FiniteAsFloat(point.value);
    // Ending exactly at the displacer's end is allowed: 100 + 900 on a length of 1000 is not past
    // it.
    point.pastTheEnd = point.value > length;
    return point;
}

// Looks up the edited value's table and returns the first hint whose condition holds, so table
// order decides. For 'which' 1 with sound densities, a force outside the band gives 28474 even
// when the span is also too small.
UINT HintFor(int which, const HintInputs& in)
{
    static const Check upperDensity[] = {{densities, kUpperDensitiesHint}, {span, kUpperSpanHint}};
    static const Check lowerDensity[] = {
        {densities, kLowerDensitiesHint}, {band, kLowerDensityBandHint}, {span, kLowerSpanHint}};
    static const Check length[] = {{band, kLengthBandHint}, {pastTheEnd, kLengthPastTheEndHint}};
    static const Check diameter[] = {{band, kDiameterBandHint}, {span, kDiameterSpanHint}};
    static const Check weight[] = {{band, kWeightBandHint}};
    static const Check lowerRangePoint[] = {{pastTheEnd, kLowerRangePointPastTheEndHint}};
    static const Check measuringLength[] = {
        {pastTheEnd, kMeasuringLengthPastTheEndHint}, {span, kMeasuringLengthSpanHint}};
    struct Row {
        const Check* checks;
        size_t count;
    };
    // Indexed by 'which', so the rows must stay in the order of its numbering, 0 to 6.
    static const Row rows[] = {
        {upperDensity, std::size(upperDensity)},       {lowerDensity, std::size(lowerDensity)},
        {length, std::size(length)},                   {diameter, std::size(diameter)},
        {weight, std::size(weight)},                   {lowerRangePoint, std::size(lowerRangePoint)},
        {measuringLength, std::size(measuringLength)},
    };
    if (which < 0 || which >= static_cast<int>(std::size(rows)))
        return 0;
    const auto holds = [&in](Condition c) {
        switch (c) {
        // Equal densities count as well, since the interface then makes no difference in force.
        case densities: return in.upperDensity >= in.lowerDensity;
        case band: return in.lowerOut != 0 || in.upperOut != 0;
        case span: return in.lowerForce - in.upperForce < in.minimumSpan;
        case pastTheEnd: return in.lowerRangePoint + in.measuringLength > in.length;
        }
        return false;
    };
    const Row& row = rows[which];
    for (size_t i = 0; i < row.count; ++i)
        if (holds(row.checks[i].condition))
            return row.checks[i].hint;
    return 0;
}

bool IsFormattedHint(UINT id)
{
    // These are the hints the tables attach to the band condition; a new band hint with
    // placeholders has to be added here too.
    return id == kLengthBandHint || id == kDiameterBandHint || id == kLowerDensityBandHint || id == kWeightBandHint;
}

HintValues HintValuesFor(float lowerWeightLimit, float upperWeightLimit, double g)
{
    HintValues v;
    // The plain products, without the margin that Band adds. The upper weight limit's product is
    // the band's lower end.
    v.upperProduct = BandValue(static_cast<double>(upperWeightLimit) * g);
    v.lowerProduct = BandValue(static_cast<double>(lowerWeightLimit) * g);
    v.upperWeightLimit = upperWeightLimit;
    v.lowerWeightLimit = lowerWeightLimit;
    return v;
}

}  // namespace x730displacer

// The displacer page's calculation: the displacer volume, the weight force, the forces on the
// displacer with the interface at the lower and at the upper range point, the band of the
// sensor's weight limits with the colours of the two range forces, and which hint the value
// just edited calls for. Plain numbers in, plain numbers out; the page reads its controls,
// calls these and shows the results.
//
// Inputs come from the texts of controls, so anything can stand in them: ReadNumber turns
// every text that holds no number a float can carry into 0, and a result that a float cannot
// carry is reported, never returned, so the page neither stores, shows nor sends it.
#pragma once

#include "platform/win32/types.h"

namespace x730displacer {

// The force of gravity where the entered gravity is not above 0, in m/s².
inline constexpr double kStandardGravity = 9.80665;

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// A text read as a decimal number in the manner of "%lf" (leading blanks skipped, the longest
// number at the start taken); 0 for a text without one and for "inf", "nan" and numbers
// beyond the range of a float.
double ReadNumber(const char* text);

// Whether a value survives the rounding to a 32-bit float as a finite number.
bool FiniteAsFloat(double value);

// pi/4 x D² x L: mm in, cm³ out, rounded to a float. False when the float would not be finite.
bool Volume(double diameter, double length, float& volume);

// The gravity the weight force and the kg display use: g when above 0, else the standard.
double EffectiveGravity(double g);

// The weight force W x g' (N) and the reference force, the displacer wholly in the upper
// fluid: weight force - rho_u x g' x V x 1e-6. False (both left alone) when either would not
// be a finite float.
bool WeightForces(double weight, double g, double upperDensity, double volume, float& weightForce,
                  float& referenceForce);

// The inputs of the range forces as read from the controls; g as entered, without the
// substitution of EffectiveGravity; V in cm³.
struct RangeInputs {
    double g = 0.0;
    double weightForce = 0.0;
    double length = 0.0;
    double volume = 0.0;
    double lowerDensity = 0.0;
    double upperDensity = 0.0;
    double lowerRangePoint = 0.0;
    double measuringLength = 0.0;
};

struct RangeForces {
    // False when the length is not above 0 or a force would not be a finite float: the two
    // range forces are then 0, the page shows "------", and the reference force stays.
    bool computed = false;
    float reference = 0.0f;
    float lower = 0.0f;
    float upper = 0.0f;
};

// The forces with the interface at the lower range point P and at the upper one P + M; the
// reference force comes back as 'reference' when not computed.
RangeForces ComputeRangeForces(const RangeInputs& in, float reference);

// The band the range forces must keep to: upper bound LWL x g + 0.0004, lower bound
// UWL x g - 0.0004, each rounded to a float (a bound beyond the float range stops at the
// largest float).
struct WeightBand {
    float upper = 0.0f;
    float lower = 0.0f;
};
WeightBand Band(float lowerWeightLimit, float upperWeightLimit, double g);

// What the band check makes of the two range forces: the out flags and the text colours.
struct ForceMarks {
    BYTE lowerOut = 0;
    BYTE upperOut = 0;
    COLORREF lowerColour = kBlack;
    COLORREF upperColour = kBlack;
};
// Both in the band: both blue when their difference is below the minimum span, else black.
// Otherwise each force outside the band is red and flagged, the other black.
ForceMarks CheckBand(float lower, float upper, const WeightBand& band, float minimumSpan);

// The upper range point on the displacer, P + M, and whether it lies past the displacer's end.
struct RangePoint {
    bool finite = false;
    double value = 0.0;
    bool pastTheEnd = false;
};
RangePoint UpperRangePoint(double lowerRangePoint, double measuringLength, double length);

// What the hint conditions look at: values as read from the controls, and the forces and
// flags as the last range-force calculation left them.
struct HintInputs {
    double upperDensity = 0.0;
    double lowerDensity = 0.0;
    double length = 0.0;
    double lowerRangePoint = 0.0;
    double measuringLength = 0.0;
    BYTE lowerOut = 0;
    BYTE upperOut = 0;
    float lowerForce = 0.0f;
    float upperForce = 0.0f;
    float minimumSpan = 0.0f;
};

// Which of the values was edited: 0 UPDEN, 1 LOWDEN, 2 DISLEN, 3 DISPDIAM, 4 DISWEI,
// 5 DISP_LRP, 6 DISPMLEN.
// The string id of the hint the edited value calls for, the first whose condition holds;
// 0 for none (also for any other 'which').
UINT HintFor(int which, const HintInputs& in);

// Hints that are format strings, filled with the four values of HintValues.
bool IsFormattedHint(UINT id);

// What a formatted hint is filled with, in this order: UWL x g, LWL x g (the products rounded
// to floats, stopping at the largest float), UWL and LWL.
struct HintValues {
    double upperProduct = 0.0;
    double lowerProduct = 0.0;
    double upperWeightLimit = 0.0;
    double lowerWeightLimit = 0.0;
};
HintValues HintValuesFor(float lowerWeightLimit, float upperWeightLimit, double g);

}  // namespace x730displacer

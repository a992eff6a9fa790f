/*
 * Fills the ready-made unit lists and translates between list positions and HART unit codes. Each
 * constructor calls its class's private Init, which passes names, factors and a default index to a
 * base-class overload. Temperature and pressure split their names from a literal, while the HART
 * lists load theirs from string resources. In the HART lists one index ties together name, factor
 * and code, so the code lookups need nothing but the current index or a table search.
 */
#include "base/egu/deviceegulists.h"

#include <iterator>

namespace {

constexpr UINT kIdsHartPressureUnits = 34693;
constexpr UINT kIdsHartFlowUnits = 34516;

// The HART unit code that stands for a unit outside the tables.
constexpr BYTE kHartSpecialUnit = 253;

// Factors and offsets lead from kelvin to each unit: 298.15 K gives 298.15 * 1 - 273.15 = 25 °C
// and 298.15 * 1.8 - 459.67 = 77 °F.
constexpr float kTemperatureFactors[] = {1.0f, 1.8f, 1.0f, 1.8f};
constexpr float kTemperatureOffsets[] = {-273.15f, -459.67f, 0.0f, 0.0f};

constexpr float kPressureFactors[] = {1.0f, 6.895f, 0.06895f};

constexpr BYTE kHartPressureCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 237, 13, 14, 253};
constexpr float kHartPressureFactors[] = {
    27.729757f, 2.036f,     2.310813f, 704.3359f,    51.715f, 1.0f,      0.06895f,  68.94757f,
    70.30695f,  0.07030695f, 6894.757f, 6.895f, 0.006894755f, 51.715f, 0.0680459f, 1.0f,
};
// A unit added to one table needs its partner at the same position in the other. The check catches
// differing counts, but neither a changed order nor a mismatch with the names in the string
// resource.
static_assert(std::size(kHartPressureCodes) == std::size(kHartPressureFactors));
// An unknown code selects bar.
constexpr WORD kHartPressureFallback = 6;

constexpr BYTE kHartFlowCodes[] = {22, 16,  136, 235, 23, 26, 15, 130, 27, 137, 18, 30, 31, 24,
                                   17, 138, 25,  28,  131, 19, 29, 132, 133, 134, 135, 57, 253};
constexpr float kHartFlowFactors[] = {
    0.01666667f, 1.0f,        60.0f,      1440.0f,    0.00144f,     0.002228009f, 0.1336806f,
    8.020833f,   192.5f,      0.01387792f, 0.832675f, 49.9605f,     1199.052f,    0.0630902f,
    3.785412f,   227.1247f,   0.005450993f, 6.30902e-05f, 0.003785412f, 0.2271247f, 5.450993f,
    0.0003968254f, 0.02380952f, 1.4285715f, 34.28571f,  1.0f,         1.0f,
};
static_assert(std::size(kHartFlowCodes) == std::size(kHartFlowFactors));
// An unknown code selects percent.
constexpr WORD kHartFlowFallback = 25;

// Position 6 of the pressure table gives code 7; position 16 lies past its 16 entries and gives
// 253, as does kNoSelection.
template <size_t N>
BYTE CodeOf(const BYTE (&codes)[N], WORD index)
{
    return index < N ? codes[index] : kHartSpecialUnit;
}

// The position of the matching code is the list index to select: pressure code 237 stands at
// position 12, so unit 12 becomes current.
template <size_t N>
TypeFunctionOutcome SelectCode(CDeviceEgu& list, const BYTE (&codes)[N], BYTE code, bool strict, WORD fallback)
{
    for (size_t i = 0; i < N; ++i) {
        if (codes[i] == code)
            return list.SetSelection(static_cast<WORD>(i));
    }
    // Returning before any SetSelection keeps the current unit when a strict caller passes an
    // unknown code.
    if (strict)
        return tfoFailed;
    return list.SetSelection(fallback);
}

}  // namespace

CDeviceEguTemperature::CDeviceEguTemperature(OrvFDT::FDTXmtrDoc* doc) : CDeviceEgu(doc) { Init(); }

TypeFunctionOutcome CDeviceEguTemperature::Init()
{
    CStringArray names;
    ParseEguString("\u00B0C~\u00B0F~K~\u00B0R", names);
    // The argument count picks the base overload that takes a name array, so this does not call
    // itself.
    return Init(names, kTemperatureFactors, static_cast<int>(std::size(kTemperatureFactors)), 0,
                kTemperatureOffsets);
}

CDeviceEguPressure::CDeviceEguPressure(OrvFDT::FDTXmtrDoc* doc) : CDeviceEgu(doc) { Init(); }

TypeFunctionOutcome CDeviceEguPressure::Init()
{
    CStringArray names;
    ParseEguString("psig~kPa~bar", names);
    return Init(names, kPressureFactors, static_cast<int>(std::size(kPressureFactors)), 0, nullptr);
}

CDeviceEguHartPressure::CDeviceEguHartPressure(OrvFDT::FDTXmtrDoc* doc) : CDeviceEgu(doc) { Init(); }

TypeFunctionOutcome CDeviceEguHartPressure::Init()
{
    return Init(kIdsHartPressureUnits, kHartPressureFactors, static_cast<int>(std::size(kHartPressureFactors)), 5,
                nullptr, 0);
}

BYTE CDeviceEguHartPressure::GetSelectionCode() { return CodeOf(kHartPressureCodes, GetSelection()); }

TypeFunctionOutcome CDeviceEguHartPressure::SetSelectionCode(BYTE code, bool strict)
{
    return SelectCode(*this, kHartPressureCodes, code, strict, kHartPressureFallback);
}

CDeviceEguHartPressureSq::CDeviceEguHartPressureSq(OrvFDT::FDTXmtrDoc* doc) : CDeviceEgu(doc) { Init(); }

TypeFunctionOutcome CDeviceEguHartPressureSq::Init()
{
    // Index 25 is also the fallback for unknown codes, so both lead to percent.
    return Init(kIdsHartFlowUnits, kHartFlowFactors, static_cast<int>(std::size(kHartFlowFactors)), 25, nullptr, 0);
}

BYTE CDeviceEguHartPressureSq::GetSelectionCode() { return CodeOf(kHartFlowCodes, GetSelection()); }

TypeFunctionOutcome CDeviceEguHartPressureSq::SetSelectionCode(BYTE code, bool strict)
{
    return SelectCode(*this, kHartFlowCodes, code, strict, kHartFlowFallback);
}

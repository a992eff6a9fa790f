// The displacer process model. A displacer of weight W and volume V hangs in a vessel; the
// lower fluid (density rL) stands at a fraction f of its length, the upper fluid (rU) fills the
// rest. The sensor measures the force F = g (W - V (rU + f (rL - rU))). The device turns it
// into the raw input (percent of the sensor limits), the input value (gain and offset, in the
// input unit), the PV equivalent (the buoyancy gained over the empty vessel, less the zero),
// the percent of range, the characterized output value and the loop current.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "devsim/device.h"

namespace devsim {

namespace {

// Other shares the newton branch in the conversions below, so an unknown unit code passes values
// through unscaled.
enum class ForceUnit { Newton, Kilogram, Percent, Other };

// HART and fieldbus codes of the units the input side uses.
ForceUnit ForceUnitOf(int64_t code)
{
    switch (code) {
    case 68:
    case 1120: return ForceUnit::Newton;
    case 61:
    case 1088: return ForceUnit::Kilogram;
    case 57:
    case 1342: return ForceUnit::Percent;
    default: return ForceUnit::Other;
    }
}

bool DensityInGramsPerCm3(int64_t code) { return code == 91 || code == 1100; }

constexpr double kStandardGravity = 9.80665;

// Limits of the temperature conditions, degrees Celsius.
constexpr double kElectronicsMin = -40.0, kElectronicsMax = 89.0;
constexpr double kSensorMin = -60.0, kSensorMax = 160.0;

// Loop current: saturation limits and the error-state test currents, mA.
constexpr double kSaturationLow = 3.8, kSaturationHigh = 20.5;
// Both lie outside the saturation band of 3.8 to 20.5 mA, so UpdateProcess sets them after the
// clamp.
constexpr double kErrorLow = 3.6, kErrorHigh = 21.0;

// Diagnosis bits the model sets itself.
constexpr uint8_t kDiagPvOutOfSensorLimits = 0x10;
constexpr uint8_t kDiagSensorTemperature = 0x20;
constexpr uint8_t kDiagInternalTemperature = 0x40;
constexpr uint8_t kDiagRangeInvalid = 0x80;
constexpr uint8_t kExtOutOfMeasuringRange = 0x01;  // extended byte 0
// These bits are collected in ext[2], which UpdateDiagnosis stores in bytes 4 and 5 of DIAGER_EXT.
constexpr uint8_t kExtHi = 0x04, kExtHiHi = 0x08, kExtLo = 0x10, kExtLoLo = 0x20;  // byte 4

// Severity has to be compared as levels, not as these codes: level 8 ranks above level 7 but gives
// 8 against 32.
uint8_t NamurCode(int level)
{
    switch (level) {
    case 4: return 0;
    case 5: return 1;
    case 6: return 16;
    case 7: return 32;
    default: return level < 4 ? 0 : 8;
    }
}

}  // namespace

// The result is positive whatever GRAVITY holds, so FromNewton can divide by it.
double Device::Gravity() const
{
    const double g = Num(k.GRAVITY, kStandardGravity);
    return g > 0.0 ? g : kStandardGravity;
}

// A span of zero or less becomes 1.0, which protects the divisions by it here and in
// UpdateProcess. Limits of 0 and 5 kg give about 49.03 N at standard gravity.
double Device::SensorSpanN() const
{
    // Sensor limits are forces; a percent or unknown unit is taken as newtons.
    const double scale = ForceUnitOf(Int(k.EGUUSL, 68)) == ForceUnit::Kilogram ? Gravity() : 1.0;
    const double span = (Num(k.USL, 100.0) - Num(k.LSL, 0.0)) * scale;
    return span > 0.0 ? span : 1.0;
}

// Percent is a share of the sensor span with LSL not added: 25 % of a 40 N span is 10 N.
double Device::ToNewton(double v, int64_t unit) const
{
    switch (ForceUnitOf(unit)) {
    case ForceUnit::Kilogram: return v * Gravity();
    case ForceUnit::Percent: return v / 100.0 * SensorSpanN();
    default: return v;
    }
}

double Device::FromNewton(double n, int64_t unit) const
{
    switch (ForceUnitOf(unit)) {
    case ForceUnit::Kilogram: return n / Gravity();
    case ForceUnit::Percent: return n * 100.0 / SensorSpanN();
    default: return n;
    }
}

// Without CONGAIN the gain turns percent of the span back into newtons: a 40 N span gives 0.4 N
// per percent.
double Device::InputGain() const
{
    return k.CONGAIN >= 0 ? Num(k.CONGAIN) : SensorSpanN() / 100.0;
}

double Device::InputOffset() const
{
    return Num(k.CONOFFS, 0.0);
}

// The sum is in percent of the sensor span, so UpdateProcess multiplies it by the gain.
// ZEROSPCLOFF counts only while ZEROSPCLM is 1.
double Device::ZeroOffsetPercent() const
{
    double z = Num(k.ZEROPT) + Num(k.ZEROCORR);
    if (Int(k.ZEROSPCLM) == 1)
        z += Num(k.ZEROSPCLOFF);
    return z;
}

double Device::PercentOfRange(double pvEq) const
{
    const int64_t pvUnit = Int(k.EGUDEST, 68);
    const int64_t rangeUnit = Int(k.EGUULRV, pvUnit);
    double x = pvEq, lrv = Num(k.LRV), urv = Num(k.URV, 100.0);
    // With equal units the ratio below needs no conversion; otherwise the three values must all go
    // to newtons.
    if (pvUnit != rangeUnit) {
        x = ToNewton(x, pvUnit);
        lrv = ToNewton(lrv, rangeUnit);
        urv = ToNewton(urv, rangeUnit);
    }
    if (urv == lrv)
        return 0.0;
    // The result is not clamped, and a reversed range works: LRV 10, URV 0 and a value of 2 give
    // 80 %.
    return 100.0 * (x - lrv) / (urv - lrv);
}

// CHARPV 0 linear, 1 square root, 253 the curve of NUMPAIRS points (x in 1/256 %, y in % as a
// signed byte), flat beyond its ends.
double Device::Characterize(double percent) const
{
    const int64_t kind = Int(k.CHARPV);
    // Scaled so that 100 % stays 100 % and 25 % becomes 50 %; negative input is cut to 0 because
    // its root would be NaN.
    if (kind == 1)
        return percent <= 0.0 ? 0.0 : 10.0 * std::sqrt(percent);
    if (kind != 253 || k.XVAL[0] < 0)
        return percent;
    // At most 32 points are used, and fewer than two form no segment, so the input is then
    // returned unchanged.
    const int n = static_cast<int>(std::clamp<int64_t>(Int(k.NUMPAIRS), 0, 32));
    if (n < 2)
        return percent;
    // A stored x of 6400 means 25 %; a stored y of 0xF6 means -10 %.
    auto px = [&](int i) { return static_cast<double>(Int(k.XVAL[static_cast<size_t>(i)])) / 256.0; };
    auto py = [&](int i) {
        return static_cast<double>(static_cast<int8_t>(Int(k.YVAL[static_cast<size_t>(i)])));
    };
    if (percent <= px(0))
        return py(0);
    // Takes the first segment whose right end reaches percent, so the x values must ascend.
    // Between (25, 10) and (75, 90), 40 % gives 10 + 15 / 50 * 80 = 34 %.
    for (int i = 1; i < n; ++i) {
        if (percent <= px(i)) {
            const double dx = px(i) - px(i - 1);
            return dx <= 0.0 ? py(i) : py(i - 1) + (percent - px(i - 1)) / dx * (py(i) - py(i - 1));
        }
    }
    return py(n - 1);
}

// Runs one step of the model at nowMs, which must not lie before m_startMs, since the unsigned
// difference would wrap. Overrides replace computed values along the way, and the results are
// stored before the diagnosis reads them.
void Device::UpdateProcess(uint64_t nowMs)
{
    m_lastUpdateMs = nowMs;
    const double t = static_cast<double>(nowMs - m_startMs) / 1000.0;

    const double g = Gravity();
    const double densityScale = DensityInGramsPerCm3(Int(k.DENEGU, 92)) ? 1000.0 : 1.0;
    const double rU = Num(k.UPDEN, 1.2) * densityScale;
    const double rL = Num(k.LOWDEN, 1000.0) * densityScale;
    const double volume = Num(k.DISVOL, 1000.0) * 1e-6;  // cm3 -> m3
    const double weight = Num(k.DISWEI, 3.0);
    double f = level;
    if (levelAmplitude != 0.0 && levelPeriodS > 0.0)
        f += levelAmplitude * std::sin(2.0 * std::numbers::pi * t / levelPeriodS);
    // The swing flattens at an empty or full displacer: level 0.5 with amplitude 0.6 is cut at
    // both ends.
    f = std::clamp(f, 0.0, 1.0);

    // With 3 kg, 1000 cm3, densities 1.2 and 1000 kg/m3, f = 0.5 and standard gravity, the force
    // is about 24.51 N, against 29.41 N when empty.
    const double force = g * (weight - volume * (rU + f * (rL - rU)));
    const double forceEmpty = g * (weight - volume * rU);
    const double scale = ForceUnitOf(Int(k.EGUUSL, 68)) == ForceUnit::Kilogram ? g : 1.0;
    const double lslN = Num(k.LSL, 0.0) * scale;
    const double span = SensorSpanN();
    const double raw = 100.0 * (force - lslN) / span;
    const double rawEmpty = 100.0 * (forceEmpty - lslN) / span;
    const double gain = InputGain();
    // The force falls as the level rises, so subtracting from the empty reading makes the PV grow
    // with level; LSL cancels out.
    const double pvEq = (rawEmpty - raw) * gain - ZeroOffsetPercent() * gain;

    double percent = Characterize(PercentOfRange(pvEq));
    const double eu0 = Num(k.OUT_EU0, 0.0), eu100 = Num(k.OUT_EU100, 100.0);
    double meas1 = eu0 + percent / 100.0 * (eu100 - eu0);
    // The percent is worked back from the override so that current and diagnosis follow it: 50 on
    // a 0 to 200 scale gives 25 % and 8 mA.
    if (m_meas1Override) {
        meas1 = *m_meas1Override;
        percent = eu100 == eu0 ? 0.0 : 100.0 * (meas1 - eu0) / (eu100 - eu0);
    }
    m_percent = percent;

    double mA = 4.0 + 16.0 * percent / 100.0;
    // Has to be judged before the clamp, which removes the evidence. The limits correspond to
    // -1.25 % and 103.125 %.
    m_saturated = mA < kSaturationLow || mA > kSaturationHigh;
    mA = std::clamp(mA, kSaturationLow, kSaturationHigh);
    const int64_t errorState = Int(k.WD_STATE);
    // The first match wins, from an inactive loop down to a frozen current, and these values
    // bypass the clamp. m_currentOverride is a fraction of the span: 0.5 gives 12 mA.
    if (!LoopActive())
        mA = 4.0;
    else if (errorState == 1 || errorState == 2)
        mA = errorState == 1 ? kErrorLow : kErrorHigh;
    else if (m_fixedCurrent)
        mA = *m_fixedCurrent;
    else if (m_calibrationCurrent)
        mA = *m_calibrationCurrent;
    else if (m_currentOverride)
        mA = 4.0 + 16.0 * *m_currentOverride;
    else if (m_frozenCurrent)
        mA = *m_frozenCurrent;
    if (LoopCurrentFixed())
        m_saturated = false;

    // Unless overridden, the temperature drifts by 0.5 degrees either way over half an hour; the
    // sensor's drifts by 1 degree over an hour.
    const double electronics = m_meas2Override
        ? *m_meas2Override
        : electronicsC + 0.5 * std::sin(2.0 * std::numbers::pi * t / 1800.0);
    const double sensor = m_meas3Override
        ? *m_meas3Override
        : sensorC + 1.0 * std::sin(2.0 * std::numbers::pi * t / 3600.0);

    PutNum(k.FORCE_EQ, force);
    PutNum(k.RAWINP, raw);
    PutNum(k.PV_EQ, pvEq);
    PutNum(k.PV_PERC, percent);
    // On the fieldbus the analog input block decides what its output shows.
    if (m_bus != Bus::FFH1)
        PutNum(k.MEAS1, meas1);
    m_meas1 = meas1;
    PutNum(k.PV_MA, mA);
    PutNum(k.MEAS2, electronics);
    PutNum(k.MEAS3, sensor);
    // Counts in tenths of an hour (360000 ms), dropping the unfinished one.
    if (k.LIFETIME >= 0)
        PutInt(k.LIFETIME, m_lifetimeBase + static_cast<int64_t>((nowMs - m_startMs) / 360000));

    // Must follow the stores above, because the diagnosis reads FORCE_EQ and the MEAS values back.
    UpdateDiagnosis();
    if (m_bus == Bus::FFH1)
        UpdateBlocks();
}

void Device::UpdateDiagnosis()
{
    const double force = Num(k.FORCE_EQ);
    const double scale = ForceUnitOf(Int(k.EGUUSL, 68)) == ForceUnit::Kilogram ? Gravity() : 1.0;
    // Starts from the forced bits on each call, so a condition that has gone also leaves DIAGER.
    uint8_t diager = forcedDiager;
    if (k.USL >= 0 && (force < Num(k.LSL) * scale || force > Num(k.USL) * scale))
        diager |= kDiagPvOutOfSensorLimits;
    const double meas2 = Num(k.MEAS2), meas3 = Num(k.MEAS3);
    if (meas3 < kSensorMin || meas3 > kSensorMax)
        diager |= kDiagSensorTemperature;
    if (meas2 < kElectronicsMin || meas2 > kElectronicsMax)
        diager |= kDiagInternalTemperature;
    if (k.URV >= 0 && Num(k.URV) == Num(k.LRV))
        diager |= kDiagRangeInvalid;

    std::array<uint8_t, 3> ext = forcedDiagerExt;
    if (m_percent < 0.0 || m_percent > 100.0)
        ext[0] |= kExtOutOfMeasuringRange;
    if (k.HI_LIM >= 0) {
        const double m1 = Num(k.MEAS1);
        const double hyst = std::max(0.0, Num(k.HYSTERESIS));
        // m_alarm carries each state to the next call. With limit 80 and hysteresis 5, a high
        // alarm sets above 80 and clears at 75 or below; the low ones mirror this.
        auto high = [&](bool& on, double limit) {
            on = on ? m1 > limit - hyst : m1 > limit;
        };
        auto low = [&](bool& on, double limit) {
            on = on ? m1 < limit + hyst : m1 < limit;
        };
        high(m_alarm[0], Num(k.HIHI_LIM));
        high(m_alarm[1], Num(k.HI_LIM));
        low(m_alarm[2], Num(k.LO_LIM));
        low(m_alarm[3], Num(k.LOLO_LIM));
        ext[2] |= (m_alarm[0] ? kExtHiHi : 0) | (m_alarm[1] ? kExtHi : 0) |
                  (m_alarm[2] ? kExtLo : 0) | (m_alarm[3] ? kExtLoLo : 0);
    }

    if (k.DIAGER >= 0) {
        PutInt(k.DIAGER, diager);
        // ORed with the stored value, so bits stay set here after they have left DIAGER.
        PutInt(k.DIAGER1, Int(k.DIAGER1) | diager);
    }
    if (k.DIAGER_EXT >= 0) {
        Bytes bytes(6, 0);
        if (auto b = std::get_if<Bytes>(&Get(k.DIAGER_EXT)))
            std::copy_n(b->begin(), std::min<size_t>(b->size(), 6), bytes.begin());
        // Even bytes show the present state, while odd bytes accumulate, which is why the stored
        // value is copied in first.
        for (size_t i = 0; i < 3; ++i) {
            bytes[2 * i] = ext[i];
            bytes[2 * i + 1] |= ext[i];
        }
        Put(k.DIAGER_EXT, bytes);
    }

    if (k.NAMURSTATUS < 0)
        return;
    if (forcedNamur) {
        PutInt(k.NAMURSTATUS, *forcedNamur);
        return;
    }
    Bytes levels;
    if (auto b = k.ALMLEVEL >= 0 ? std::get_if<Bytes>(&Get(k.ALMLEVEL)) : nullptr)
        levels = *b;
    // Missing entries count as level 8, the highest NamurCode distinguishes, so an absent ALMLEVEL
    // makes a counted bit yield code 8.
    levels.resize(32, 8);
    int worst = 4;
    auto take = [&](uint8_t bits, size_t first, int count) {
        for (int b = 0; b < count; ++b)
            if (bits & (1u << b))
                worst = std::max<int>(worst, levels[first + static_cast<size_t>(b)]);
    };
    // Bit 1 of diager is masked out and does not affect the status. The offsets place the four
    // bytes one after another in levels, so kExtHi, bit 2 of ext[2], uses levels[26].
    take(diager & static_cast<uint8_t>(~0x02), 0, 8);
    take(ext[0], 8, 8);
    take(ext[1], 16, 8);
    take(ext[2], 24, 6);
    const bool outputManipulated = LoopActive() && LoopCurrentFixed();
    // Raises the status to at least level 7, code 32; a level 8 already found is kept.
    if (outputManipulated || (mode != kModeOnline && mode != kModeOnlineNoWrite))
        worst = std::max(worst, 7);
    PutInt(k.NAMURSTATUS, NamurCode(worst));
}

}  // namespace devsim

/*
 * Converts the compensation records into the three device images and reverses the bytes of their
 * fields. The set functions fill an image in host order, either narrowing to single precision or
 * scaling and rounding to 16-bit codes, and return an error code at the first failed check, which
 * can leave an image partly filled. The swap functions work in place and come last; a second call
 * undoes the first.
 */
#include "fingerprint/setstrct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "fingerprint/cmath.h"

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "image floats are IEEE 754; narrowing rounds and overflows to infinity");

namespace {

// A double beyond the float range becomes infinity here, which is why callers test the narrowed
// value and not the input.
float Single(double v)
{
    return static_cast<float>(v);
}

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Written so that NaN fails the check.
bool InRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// Low 16 bits of an integral value, taken modulo 2^16; NaN and infinities give 0.
uint16_t Low16(double v)
{
    if (!std::isfinite(v))
        return 0;
    // fmod keeps the sign, so negative values are shifted up: -1 becomes 65535, which reads as -1
    // again in a signed field. 65537 wraps to 1.
    double m = std::fmod(std::trunc(v), 65536.0);
    if (m < 0.0)
        m += 65536.0;
    return static_cast<uint16_t>(m);
}

template <class Image>
void SwapField(Image* image, size_t offset, int size)
{
    swap_bytes(reinterpret_cast<unsigned char*>(image) + offset, size);
}

}  // namespace

int set_float_image(const FpNewData* data, FpFloatImage* image)
{
    // Only the first n entries are copied and checked, since the record leaves those beyond its
    // count unwritten.
    const int n = std::min<int>(data->count, FP_MAX_TEMPS);
    image->count = data->count;
    for (int i = 0; i < n; ++i)
        image->temp[i] = Single(data->temp[i]);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 7; ++j)
            image->coeff[i][j] = Single(data->coeff[i][j]);
    }
    image->ni100R = Single(data->ni100R);
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(image->temp[i]) ||
            !std::all_of(image->coeff[i], image->coeff[i] + 7, [](float v) { return std::isfinite(v); }))
            return FP_ERR_FIT;
    }
    return std::isfinite(image->ni100R) ? 0 : FP_ERR_FIT;
}

int set_param_image(const FpOldData* data, FpParamImage* image)
{
    // The image polynomial takes percent instead of a fraction. With kP[2] = 0.02, position 50 %
    // has an error of 0.02 * 0.25 = 0.005, and 0.0002 * 2500 gives the same 0.5 %. The linear
    // coefficient needs no scaling.
    image->kP2 = Single(data->kP[2] / 100.0);
    image->kP1 = Single(data->kP[1]);
    // The sign flips because the negative branch is evaluated at the absolute position with the
    // result negated; the linear term keeps its sign under that mirroring.
    image->kN2 = Single(-data->kN[2] / 100.0);
    image->kN1 = Single(data->kN[1]);
    if (!Finite({image->kP2, image->kP1, image->kN2, image->kN1}))
        return FP_ERR_FIT;
    for (int i = 0; i < FP_MAX_TEMPS; ++i) {
        // Hundredths of a degree: 25.5 becomes 2550. The range check has to precede the cast, as
        // converting a double that does not fit is undefined.
        const double temp = cm_round(data->temp[i] * 100.0);
        if (!InRange(temp, -32768.0, 32767.0))
            return FP_ERR_TEMP_RANGE;
        image->temp[i] = static_cast<int16_t>(temp);
        // An offset ratio of 0.0005 becomes 17750; the field ends at a ratio of about 0.00092.
        const double offset = cm_round(data->offset[i] * 35500.0 * 1000.0);
        if (!InRange(offset, -32768.0, 32767.0))
            return FP_ERR_OFFSET_RANGE;
        image->offset[i] = static_cast<int16_t>(offset);
        // Codes start at a ratio of 0.00145, so 0.002 gives 0.55 * 25500 = 14025. Smaller ratios
        // would be negative and are refused, as are those above about 0.00402.
        const double pos = cm_round((data->posRatio[i] * 1000.0 - 1.45) * 25500.0);
        if (!InRange(pos, 0.0, 65535.0))
            return FP_ERR_POS_SPAN_RANGE;
        image->posSpan[i] = static_cast<uint16_t>(pos);
        const double neg = cm_round((-data->negRatio[i] * 1000.0 - 1.45) * 25500.0);
        if (!InRange(neg, 0.0, 65535.0))
            return FP_ERR_NEG_SPAN_RANGE;
        image->negSpan[i] = static_cast<uint16_t>(neg);
    }
    std::memset(image->zero, 0, sizeof image->zero);
    // A zero multiplier gives infinity, which the check below turns into FP_ERR_FIT.
    image->invNi100Mult = Single(1.0 / data->ni100Mult);
    return std::isfinite(image->invNi100Mult) ? 0 : FP_ERR_FIT;
}

int set_eeprom_image(const FpOldData* data, FpEepromImage* image)
{
    image->kP1 = Single(data->kP[1]);
    image->kN1 = Single(data->kN[1]);
    image->kP2 = Single(data->kP[2]);
    image->kN2 = Single(data->kN[2]);

    double maxOff = 0.0;
    double minSpan = data->posRatio[0] * 1000.0;
    double maxSpan = minSpan;
    // Both branches share one base and one scale, so the extremes are taken over all ten spans,
    // with the negative ones made positive first.
    for (int i = 0; i < FP_MAX_TEMPS; ++i) {
        maxOff = std::max(maxOff, std::fabs(data->offset[i] * 1000.0));
        for (const double span : {data->posRatio[i] * 1000.0, -data->negRatio[i] * 1000.0}) {
            if (span < minSpan)
                minSpan = span;
            if (span > maxSpan)
                maxSpan = span;
        }
    }
    // The largest absolute offset maps to 32767: with 0.4 the scale is 81917.5. All-zero offsets
    // get a fixed scale to avoid dividing by zero.
    const float offsetScale = maxOff == 0.0 ? 32767.0f : Single(32767.0 / maxOff);
    // Keeps the base code at 32767 or below.
    if (minSpan > 3.2767)
        minSpan = 3.2767;
    const uint16_t spanBase = Low16(minSpan * 10000.0);
    const float spanScale = minSpan == maxSpan ? 32767.0f : Single(32767.0 / (maxSpan - minSpan));
    image->spanScale = spanScale;
    image->spanBase = spanBase;
    image->offsetScale = offsetScale;
    if (!Finite({image->kP1, image->kN1, image->kP2, image->kN2, spanScale, offsetScale}))
        return FP_ERR_FIT;

    // Rebuilt from the stored code, not from minSpan, so the codes match the base the image
    // carries. A minimum of 1.45678 is stored as 14567 and gives 1.4567; with a maximum of 1.95678
    // the scale is 65534 and the largest code 32772.
    const double base = spanBase / 10000.0;
    for (int i = 0; i < FP_MAX_TEMPS; ++i) {
        const double temp = cm_round(data->temp[i] * 100.0);
        if (!InRange(temp, -32768.0, 32767.0))
            return FP_ERR_TEMP_RANGE;
        image->temp[i] = static_cast<int16_t>(temp);
        image->offset[i] = static_cast<int16_t>(Low16(cm_round(data->offset[i] * 1000.0 * offsetScale)));
        image->posSpan[i] = Low16(cm_round((data->posRatio[i] * 1000.0 - base) * spanScale));
        image->negSpan[i] = Low16(cm_round((-data->negRatio[i] * 1000.0 - base) * spanScale));
    }
    image->invNi100Mult = Single(1.0 / data->ni100Mult);
    return std::isfinite(image->invNi100Mult) ? 0 : FP_ERR_FIT;
}

void swap_bytes(void* p, int n)
{
    auto* b = static_cast<unsigned char*>(p);
    // A negative size counts as zero and changes nothing.
    std::reverse(b, b + std::max(n, 0));
}

void swap_float_image(FpFloatImage* image)
{
    // The loop bound is read from the image itself, whose count is not swapped. A row of seven
    // floats takes 28 bytes.
    const int n = std::min<int>(image->count, FP_MAX_TEMPS);
    for (int i = 0; i < n; ++i)
        SwapField(image, offsetof(FpFloatImage, temp) + 4 * i, 4);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 7; ++j)
            SwapField(image, offsetof(FpFloatImage, coeff) + 28 * i + 4 * j, 4);
    }
    SwapField(image, offsetof(FpFloatImage, ni100R), 4);
}

void swap_param_image(FpParamImage* image)
{
    // The loops run from one named field to the next, so they depend on the field order in
    // FpParamImage; a field inserted between would be swapped with the wrong width.
    for (size_t off = offsetof(FpParamImage, kP2); off < offsetof(FpParamImage, temp); off += 4)
        SwapField(image, off, 4);
    for (size_t off = offsetof(FpParamImage, temp); off < offsetof(FpParamImage, zero); off += 2)
        SwapField(image, off, 2);
    SwapField(image, offsetof(FpParamImage, zero), 4);
    SwapField(image, offsetof(FpParamImage, invNi100Mult), 4);
}

void swap_eeprom_image(FpEepromImage* image)
{
    // Stops at unused1, which keeps its bytes; the 16-bit codes resume at temp.
    for (size_t off = offsetof(FpEepromImage, kP1); off < offsetof(FpEepromImage, unused1); off += 4)
        SwapField(image, off, 4);
    for (size_t off = offsetof(FpEepromImage, temp); off < offsetof(FpEepromImage, spanScale); off += 2)
        SwapField(image, off, 2);
    SwapField(image, offsetof(FpEepromImage, spanScale), 4);
    SwapField(image, offsetof(FpEepromImage, spanBase), 2);
    SwapField(image, offsetof(FpEepromImage, offsetScale), 4);
    SwapField(image, offsetof(FpEepromImage, invNi100Mult), 4);
}

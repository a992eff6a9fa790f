// Device images: byte-exact layouts in host order and after the byte swap, range checks
// and the EEPROM scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fingerprint/setstrct.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

// An expected image: starts as the fill pattern of the image under test, fields are put
// as the hexadecimal values worked out by hand, little or big endian.
class Expected {
public:
    // The fill has to be the one the image under test was given, because a byte that no field
    // covers is expected to keep it.
    Expected(size_t size, uint8_t fill) : m_bytes(size, fill) {}
    // Byte i takes the bits from 8 * i upwards, so 0x09C4 with size 2 gives C4, then 09. The index
    // is not checked: off + size must stay within the image.
    void Le(size_t off, uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // The highest of the size bytes goes first: 0x09C4 with size 2 is shifted by 8, then by 0, and
    // gives 09, then C4.
    void Be(size_t off, uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes[off + i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Copies the whole object, gaps and unwritten fields included, so that a stray write between the
// fields shows up in a comparison.
template <class Image>
std::vector<uint8_t> BytesOf(const Image& image)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&image);
    return std::vector<uint8_t>(p, p + sizeof image);
}

// The fill reaches every byte of the object, so a field the builder skips can be told from one it
// sets to zero.
template <class Image>
Image Filled(uint8_t fill)
{
    alignas(8) Image image;
    std::memset(&image, fill, sizeof image);
    return image;
}

struct Field {
    size_t offset;
    uint32_t value;
    int size;
};

// One field table serves both byte orders. The whole image is compared, so a byte written outside
// the listed fields fails the test just as a wrong value does.
void ExpectImage(const std::vector<uint8_t>& actual, size_t size, uint8_t fill, const std::vector<Field>& fields,
                 bool bigEndian)
{
    Expected e(size, fill);
    for (const Field& f : fields) {
        if (bigEndian)
            e.Be(f.offset, f.value, f.size);
        else
            e.Le(f.offset, f.value, f.size);
    }
    EXPECT_EQ(actual, e.Bytes()) << (bigEndian ? "swapped" : "host order");
}

TEST(FpImages, FloatImageBytes)
{
    FpNewData data{};
    data.count = 2;
    data.temp[0] = 25.0;
    data.temp[1] = 85.0;
    // Each coefficient is a short binary fraction that single precision holds exactly, so the
    // expected words need no rounding: -1.0 is 0xBF800000 and 0.0625 is 0x3D800000.
    const double c0[7] = {-1.0, 0.5, 2.0, 0.25, -0.125, 4.0, 8.0};
    const double c1[7] = {1.5, -2.5, 3.0, -0.75, 0.0625, 16.0, -32.0};
    std::memcpy(data.coeff[0], c0, sizeof c0);
    std::memcpy(data.coeff[1], c1, sizeof c1);
    data.temp[2] = data.coeff[2][0] = 99.0;  // beyond the count: never copied
    data.ni100R = 100.0;

    // Point i has its seven coefficients from 20 + 28 * i, so the second set starts at 48. Nothing
    // is listed from 76 to 210, which holds those bytes to the fill. The count is the single byte
    // at 211 and is the same in both orders.
    const std::vector<Field> fields = {
        {0, 0x41C80000, 4},   {4, 0x42AA0000, 4},   {20, 0xBF800000, 4},  {24, 0x3F000000, 4},
        {28, 0x40000000, 4},  {32, 0x3E800000, 4},  {36, 0xBE000000, 4},  {40, 0x40800000, 4},
        {44, 0x41000000, 4},  {48, 0x3FC00000, 4},  {52, 0xC0200000, 4},  {56, 0x40400000, 4},
        {60, 0xBF400000, 4},  {64, 0x3D800000, 4},  {68, 0x41800000, 4},  {72, 0xC2000000, 4},
        {211, 0x02, 1},       {212, 0x42C80000, 4},
    };
    alignas(8) FpFloatImage image = Filled<FpFloatImage>(0xAA);
    EXPECT_EQ(set_float_image(&data, &image), 0);
    // Host order is compared as little endian, so this check holds on a little-endian host only.
    ExpectImage(BytesOf(image), sizeof image, 0xAA, fields, false);
    swap_float_image(&image);
    ExpectImage(BytesOf(image), sizeof image, 0xAA, fields, true);
}

// Five complete records that pass the range checks. The temperatures ±0.125 fall halfway between
// two codes and the ratios ±0.00145 sit on the lower limit, so rounding and the zero code are both
// covered.
FpOldData ParamData()
{
    return FpOldData{5,
                     {25.0, 40.0, -10.5, 0.125, -0.125},
                     {0.0001, -0.0002, 0.0, 0.0005, -0.00025},
                     {0.0023, 0.00145, 0.002, 0.0030, 0.0040},
                     {-0.0021, -0.00145, -0.0025, -0.0030, -0.0035},
                     {0.1, 0.5, 25.0, -3.0},
                     {0.2, -1.0, -50.0, 1.0},
                     0.8};
}

TEST(FpImages, ParamImageBytes)
{
    const FpOldData data = ParamData();
    // Temperatures are stored times 100 and halves round away from zero: 0.125 gives 13 (0x000D),
    // -0.125 gives -13 (0xFFF3). Offsets are scaled by 35,500,000, so 0.0001 gives 3,550 (0x0DDE).
    // Ratios are scaled by 25,500,000 above 0.00145, so 0.0023 gives 0.00085 x 25,500,000 = 21,675
    // (0x54AB). The last word is 1.25, the reciprocal of the multiplier 0.8.
    const std::vector<Field> fields = {
        {0, 0x3E800000, 4},  {4, 0x3F000000, 4},  {8, 0x3F000000, 4},  {12, 0xBF800000, 4},
        {16, 0x09C4, 2},     {18, 0x0FA0, 2},     {20, 0xFBE6, 2},     {22, 0x000D, 2},     {24, 0xFFF3, 2},
        {26, 0x0DDE, 2},     {28, 0xE444, 2},     {30, 0x0000, 2},     {32, 0x4556, 2},     {34, 0xDD55, 2},
        {36, 0x54AB, 2},     {38, 0x0000, 2},     {40, 0x36C9, 2},     {42, 0x9A65, 2},     {44, 0xFE01, 2},
        {46, 0x40BF, 2},     {48, 0x0000, 2},     {50, 0x6897, 2},     {52, 0x9A65, 2},     {54, 0xCC33, 2},
        {56, 0x00000000, 4}, {60, 0x3FA00000, 4},
    };
    alignas(8) FpParamImage image = Filled<FpParamImage>(0xAA);
    EXPECT_EQ(set_param_image(&data, &image), 0);
    ExpectImage(BytesOf(image), sizeof image, 0xAA, fields, false);
    swap_param_image(&image);
    ExpectImage(BytesOf(image), sizeof image, 0xAA, fields, true);
}

TEST(FpImages, ParamImageRangeChecks)
{
    // The enumerators index both the array list and the field offsets in the loop below, so the
    // three must keep the same order.
    enum Which { kTemp, kOffset, kPos, kNeg };
    // The limits follow from the 16-bit codes. 327.67 gives 32,767 and fits, 327.68 gives 32,768
    // and does not; an offset of 0.001 gives 35,500. A positive ratio of 0.004023 gives about
    // 65,612, above the unsigned 65,535, and 0.0014 lies below the base and would be negative. A
    // NaN compares false with both limits, so a check that only looks for values outside them
    // would let it pass.
    const struct {
        const char* name;
        int slot;
        Which field;
        double value;
        int result;
    } cases[] = {
        {"temperature 327.67", 4, kTemp, 327.67, 0},
        {"temperature 327.68", 4, kTemp, 327.68, FP_ERR_TEMP_RANGE},
        {"temperature -327.68", 2, kTemp, -327.68, 0},
        {"temperature -327.69", 2, kTemp, -327.69, FP_ERR_TEMP_RANGE},
        {"temperature not a number", 1, kTemp, NAN, FP_ERR_TEMP_RANGE},
        {"temperature infinite", 0, kTemp, INFINITY, FP_ERR_TEMP_RANGE},
        {"offset 0.001", 2, kOffset, 0.001, FP_ERR_OFFSET_RANGE},
        {"offset not a number", 0, kOffset, NAN, FP_ERR_OFFSET_RANGE},
        {"positive ratio 0.0014", 3, kPos, 0.0014, FP_ERR_POS_SPAN_RANGE},
        {"positive ratio 0.004023", 3, kPos, 0.004023, FP_ERR_POS_SPAN_RANGE},
        {"positive ratio infinite", 3, kPos, INFINITY, FP_ERR_POS_SPAN_RANGE},
        {"negative ratio -0.0014", 1, kNeg, -0.0014, FP_ERR_NEG_SPAN_RANGE},
        {"negative ratio not a number", 1, kNeg, NAN, FP_ERR_NEG_SPAN_RANGE},
    };
    for (const auto& c : cases) {
        FpOldData data = ParamData();
        double* arrays[] = {data.temp, data.offset, data.posRatio, data.negRatio};
        arrays[c.field][c.slot] = c.value;
        alignas(8) FpParamImage image = Filled<FpParamImage>(0xAA);
        EXPECT_EQ(set_param_image(&data, &image), c.result) << c.name;
        const auto bytes = BytesOf(image);
        if (c.result == 0)
            continue;
        // The failing field and everything after it in build order keep their bytes.
        const size_t fieldOffset[] = {16, 26, 36, 46};
        // Each code takes two bytes, so slot 3 of the positive ratios, which start at 36, is at
        // 42.
        const size_t failing = fieldOffset[c.field] + 2 * c.slot;
        EXPECT_EQ(bytes[failing], 0xAA) << c.name;
        EXPECT_EQ(bytes[failing + 1], 0xAA) << c.name;
        // The two words at 56 and 60 are stored after the slots, so a failing slot leaves them
        // untouched.
        for (size_t off = 56; off < 64; ++off)
            EXPECT_EQ(bytes[off], 0xAA) << c.name;
        // Within a slot the temperature is stored first, so it is already there when one of the
        // other three fields fails.
        if (c.field != kTemp) {
            EXPECT_NE(bytes[16 + 2 * c.slot], 0xAA) << c.name << ": the slot's temperature is written";
        }
        // The negative ratio is the last field of a slot. Finding it written in the slot before
        // shows that the build goes slot by slot and not array by array.
        if (c.slot > 0) {
            EXPECT_NE(bytes[fieldOffset[kNeg] + 2 * (c.slot - 1)], 0xAA) << c.name << ": earlier slots are written";
        }
    }
}

FpOldData EepromData() { return fptest::FiveTempRecords(); }

TEST(FpImages, EepromImageBytes)
{
    // Offset scale 32,767 / 0.25 = 131,068; span base 19,000 from the smallest span
    // 1.90004; span scale 32,767 / (2.8 - 1.90004) rounded to single precision.
    const FpOldData data = EepromData();
    // The code 0xCCCD is -13,107, which is -0.1 x 131,068 rounded. Span codes count from the base:
    // 2.0 gives (2.0 - 1.9) x 36,409.39 = 3,641 (0x0E39). The base 1.9 lies just under the
    // smallest span 1.90004, so that span gets code 1 and the largest, 2.8, gets 32,768 (0x8000).
    // Span codes must therefore be read as unsigned.
    const std::vector<Field> fields = {
        {0x29, 0x3F400000, 4}, {0x2D, 0x3FC00000, 4}, {0x31, 0xBF000000, 4}, {0x35, 0x3E800000, 4},
        {0x60, 0x07D0, 2},     {0x62, 0x0BB8, 2},     {0x64, 0x0FA0, 2},     {0x66, 0x1388, 2},
        {0x68, 0x1770, 2},     {0x6A, 0x7FFF, 2},     {0x6C, 0xCCCD, 2},     {0x6E, 0x0000, 2},
        {0x70, 0x1999, 2},     {0x72, 0x6666, 2},     {0x74, 0x0E39, 2},     {0x76, 0x2AAB, 2},
        {0x78, 0x471D, 2},     {0x7A, 0x638F, 2},     {0x7C, 0x8000, 2},     {0x7E, 0x0001, 2},
        {0x80, 0x1C72, 2},     {0x82, 0x38E4, 2},     {0x84, 0x5556, 2},     {0x86, 0x71C8, 2},
        {0x88, 0x470E3965, 4}, {0x8C, 0x4A38, 2},     {0x8E, 0x47FFFE00, 4}, {0x92, 0x3F800000, 4},
    };
    alignas(8) FpEepromImage image = Filled<FpEepromImage>(0x55);
    EXPECT_EQ(set_eeprom_image(&data, &image), 0);
    ExpectImage(BytesOf(image), sizeof image, 0x55, fields, false);
    swap_eeprom_image(&image);
    ExpectImage(BytesOf(image), sizeof image, 0x55, fields, true);
}

TEST(FpImages, EepromScales)
{
    const float kScale01 = static_cast<float>(32767.0 / 0.1);  // largest |offset ratio x 1,000| 0.1
    // The first two rows have nothing to divide by, no offset or no spread of spans, and the scale
    // falls back to 32,767. In the third the smallest span is 4.0, but the base, stored times
    // 10,000, stops at 32,767. The code for 4.0 is then (4.0 - 3.2767) x 32,767 / 1.7233 = 13,753.
    const struct {
        const char* name;
        double offset, pos, neg;
        float offsetScale, spanScale;
        uint16_t spanBase;
        int16_t offsetCode;
        uint16_t posCode, negCode;
    } cases[] = {
        {"all offsets zero", 0.0, 0.0020, -0.0025, 32767.0f, static_cast<float>(32767.0 / 0.5), 20000, 0, 0, 32767},
        {"equal spans", 0.0001, 0.0020, -0.0020, kScale01, 32767.0f, 20000, 32767, 0, 0},
        {"minimum span limited to 3.2767", 0.0001, 0.0040, -0.0050, kScale01,
         static_cast<float>(32767.0 / (5.0 - 3.2767)), 32767, 32767, 13753, 32767},
    };
    for (const auto& c : cases) {
        FpOldData data = EepromData();
        for (int i = 0; i < 5; ++i) {
            data.offset[i] = c.offset;
            data.posRatio[i] = c.pos;
            data.negRatio[i] = c.neg;
        }
        alignas(8) FpEepromImage image{};
        ASSERT_EQ(set_eeprom_image(&data, &image), 0) << c.name;
        // EXPECT_EQ takes its arguments by reference, which a misaligned float cannot give; the
        // offset scale lies at 0x8E.
        const float offsetScale = image.offsetScale, spanScale = image.spanScale;  // unaligned fields
        EXPECT_EQ(offsetScale, c.offsetScale) << c.name;
        EXPECT_EQ(spanScale, c.spanScale) << c.name;
        EXPECT_EQ(image.spanBase, c.spanBase) << c.name;
        EXPECT_EQ(image.offset[4], c.offsetCode) << c.name;
        // One count of tolerance covers the rounding of the scale to single precision before it
        // multiplies the span.
        EXPECT_NEAR(image.posSpan[4], c.posCode, 1) << c.name;
        EXPECT_NEAR(image.negSpan[4], c.negCode, 1) << c.name;
    }
}

TEST(FpImages, EepromValuesThatAreNotNumbers)
{
    FpOldData data = EepromData();
    data.offset[1] = NAN;
    data.posRatio[2] = INFINITY;
    alignas(8) FpEepromImage image = Filled<FpEepromImage>(0x55);
    // Unlike the parameter builder, which answers FP_ERR_OFFSET_RANGE for an offset that is not a
    // number, this one still succeeds.
    ASSERT_EQ(set_eeprom_image(&data, &image), 0);
    EXPECT_EQ(image.offset[1], 0) << "a code that is not a number is stored as 0";
    EXPECT_EQ(image.posSpan[2], 0);

    data = EepromData();
    data.temp[3] = NAN;
    // The earlier build wrote every slot, so the fill has to be renewed before an untouched slot
    // can be recognised.
    image = Filled<FpEepromImage>(0x55);
    EXPECT_EQ(set_eeprom_image(&data, &image), FP_ERR_TEMP_RANGE);
    EXPECT_EQ(image.temp[2], 4000);
    EXPECT_EQ(static_cast<uint16_t>(image.temp[3]), 0x5555) << "the build ends at the failing slot";
    EXPECT_EQ(image.spanBase, 19000) << "scales are stored before the slots";

    data = EepromData();
    data.temp[0] = 327.68;
    EXPECT_EQ(set_eeprom_image(&data, &image), FP_ERR_TEMP_RANGE);
}

// A value that overflows single precision never makes an image: the builder answers as a
// failed fit does.
TEST(FpImages, FieldsBeyondSinglePrecisionFailTheBuild)
{
    FpNewData nd{};
    nd.count = 2;
    nd.temp[0] = 25.0;
    nd.temp[1] = 85.0;
    nd.ni100R = 100.0;
    alignas(8) FpFloatImage fi{};
    EXPECT_EQ(set_float_image(&nd, &fi), 0);
    // Single precision ends near 3.4e38, so 1e39 is a valid double that becomes infinite in the
    // image. In the last row the count is 2, so point 2 is skipped and its value does no harm.
    const struct {
        const char* name;
        void (*spoil)(FpNewData&);
        int result;
    } floatCases[] = {
        {"temperature", [](FpNewData& d) { d.temp[1] = 1e39; }, FP_ERR_FIT},
        {"coefficient", [](FpNewData& d) { d.coeff[1][6] = -1e39; }, FP_ERR_FIT},
        {"Ni100 resistance", [](FpNewData& d) { d.ni100R = 1e308; }, FP_ERR_FIT},
        {"beyond the count, never written", [](FpNewData& d) { d.coeff[2][0] = 1e39; }, 0},
    };
    for (const auto& c : floatCases) {
        FpNewData d = nd;
        c.spoil(d);
        EXPECT_EQ(set_float_image(&d, &fi), c.result) << c.name;
    }

    // The multiplier is stored as its reciprocal, and 1 / 1e-40 = 1e40 overflows. Offsets of
    // 1e-300 simply give code 0 in the parameter image, but the EEPROM scale divides by the
    // largest offset and overflows.
    const struct {
        const char* name;
        void (*spoil)(FpOldData&);
        int param;
        int eeprom;
    } cases[] = {
        {"coefficient", [](FpOldData& d) { d.kP[1] = 1e39; }, FP_ERR_FIT, FP_ERR_FIT},
        {"tiny Ni100 multiplier", [](FpOldData& d) { d.ni100Mult = 1e-40; }, FP_ERR_FIT, FP_ERR_FIT},
        {"tiny offsets", [](FpOldData& d) { std::fill(d.offset, d.offset + 5, 1e-300); }, 0, FP_ERR_FIT},
    };
    for (const auto& c : cases) {
        // Fresh data for each row keeps one spoiled field from deciding the result of the next.
        FpOldData d = ParamData();
        c.spoil(d);
        alignas(8) FpParamImage pi{};
        alignas(8) FpEepromImage ei{};
        EXPECT_EQ(set_param_image(&d, &pi), c.param) << c.name;
        EXPECT_EQ(set_eeprom_image(&d, &ei), c.eeprom) << c.name;
    }
}

TEST(FpImages, SwapBytes)
{
    unsigned char b[4] = {1, 2, 3, 4};
    swap_bytes(b, 4);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
    // Only the first two bytes may change, so 4, 3 turns into 3, 4 and the tail stays 2, 1.
    swap_bytes(b, 2);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{3, 4, 2, 1}));
    swap_bytes(b, 1);
    swap_bytes(b, 0);
    EXPECT_EQ(b[0], 3);

    // A float image with a damaged count swaps no more than its five points.
    alignas(8) FpFloatImage image = Filled<FpFloatImage>(0);
    // Two hundred points of 28 bytes would run far past the 216 bytes of the image. The resistance
    // at 212 shows the limit: 1.0f is 0x3F800000, so 0x3F must come first after exactly one swap.
    image.count = 200;
    image.ni100R = 1.0f;
    swap_float_image(&image);
    EXPECT_EQ(BytesOf(image)[212], 0x3F);
}

}  // namespace

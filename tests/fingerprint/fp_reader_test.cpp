// The reader end to end: result codes with their line numbers, warnings, branch layouts,
// block selection and the returned images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fingerprint/fp.h"
#include "fingerprint/setstrct.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

using fptest::Block;
using fptest::Concat;
using fptest::Temp;
using fptest::TempFolder;
using fptest::TwoTemps;
using Lines = std::vector<std::string>;

// Two neighbouring points at position 0 separate the branches. This one ends at 0 and kNeg begins
// there, so joining the two lists in this order gives a valid pair of branches.
const Lines kPos = {"LIN 100 103.0", "LIN 75 79.4", "LIN 50 56.1", "LIN 25 32.9", "LIN 0 10.0"};
const Lines kNeg = {"LIN 0 10.0", "LIN -50 -36.5", "LIN -100 -83.2"};

// The image pointer refers to a buffer that the reader uses again, so its bytes have to be copied
// before the next read if they are needed later.
struct Read {
    int result;
    int line;
    unsigned char* image;
};

Read ReadCal(const std::string& path, int dataType = FP_TYPE_FLOAT_HOST, const char* ident = nullptr)
{
    // The line starts at -1, which no test expects, so a reader that leaves it unset is noticed.
    Read r{-1, -1, nullptr};
    r.result = fp_read_fingerprint(path.c_str(), ident, &r.image, dataType, &r.line);
    return r;
}

// Takes a snapshot that outlives the next read into the same buffer.
std::vector<unsigned char> Bytes(const unsigned char* p, size_t n)
{
    return std::vector<unsigned char>(p, p + n);
}

// Spreads n points evenly from 0 to 100 with rising outputs. n must be at least 2 because of the
// division by n - 1. Seventeen digits carry a double through text unchanged, and the last position
// is exactly 100, as the end check of the branch needs.
Lines Positions(int n)
{
    Lines lines;
    for (int i = 0; i < n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "LIN %.17g %.17g", i * 100.0 / (n - 1), 10.0 + i);
        lines.push_back(buf);
    }
    return lines;
}

// Leaves room for the checksum appended when the line is written: the keyword, n - 2 fillers and
// that field make n tokens.
std::string ManyTokens(int n)
{
    std::string text = "NOTE";
    for (int i = 1; i < n - 1; ++i)
        text += " x";
    return text;
}

TEST(FpReadFingerprint, ResultCodesAndLines)
{
    const struct {
        const char* name;
        Lines lines;
        int result;
        int line;
    } cases[] = {
        {"valid", Block(Concat({TwoTemps(), kPos, kNeg})), FP_OK, 0},
        {"no block", {"# nothing here", "LIN 0 1"}, FP_ERR_EOF, 3},
        {"no END", {"BEGIN", Temp(25, 114.129), Temp(85, 151.573)}, FP_ERR_EOF, 4},
        {"damaged line before the block", Concat({{"!NOTE 1 2 3"}, Block(TwoTemps())}), FP_ERR_CHECKSUM, 1},
        {"damaged line after the block", Concat({Block(TwoTemps()), {"!NOTE 1 2 3"}}), FP_OK, 0},
        {"identification without checksum", {"BEGIN", "!SENSOR_IDENT S1", Temp(25, 114.129), "END"},
         FP_ERR_CHECKSUM, 2},
        {"exempt LIN line", Block(Concat({TwoTemps(), {"!LIN 0 10.0 CHECKSUM", "LIN 50 55", "LIN 100 101"}})),
         FP_OK, 0},
        {"TEMP with five values", Block({"TEMP 25 114.129 1.0 -0.0021 0.0", Temp(85, 151.573)}),
         FP_ERR_TEMP_TOKENS, 4},
        {"LIN with three values", Block(Concat({TwoTemps(), {"LIN 0 1 2", "LIN 50 3", "LIN 100 5"}})),
         FP_ERR_LIN_TOKENS, 6},
        {"one TEMP line", Block({Temp(25, 114.129)}), FP_ERR_TEMP_COUNT, 5},
        {"six TEMP lines", Block(Concat({TwoTemps(), TwoTemps(), TwoTemps()})), FP_ERR_TEMP_COUNT, 10},
        {"two LIN lines", Block(Concat({TwoTemps(), {"LIN 0 1", "LIN 100 5"}})), FP_ERR_LIN_COUNT, 8},
        {"positive branch not from 0", Block(Concat({TwoTemps(), {"LIN 10 1", "LIN 50 3", "LIN 100 5"}})),
         FP_ERR_POS_START, 0},
        {"positive branch not to 100", Block(Concat({TwoTemps(), {"LIN 0 1", "LIN 50 3", "LIN 90 5"}})),
         FP_ERR_POS_END, 0},
        {"negative position in the positive branch",
         Block(Concat({TwoTemps(), {"LIN 0 1", "LIN -50 3", "LIN 100 5"}})), FP_ERR_POS_NEGATIVE, 0},
        {"negative branch not to -100",
         Block(Concat({TwoTemps(), kPos, {"LIN 0 10", "LIN -50 -30", "LIN -90 -70"}})), FP_ERR_NEG_END, 0},
        {"mixed first branch",
         Block(Concat({TwoTemps(), {"LIN 50 1", "LIN -50 2", "LIN 0 3", "LIN 0 3", "LIN -100 4"}})),
         FP_ERR_MIXED_BRANCH, 0},
        {"two positive branches", Block(Concat({TwoTemps(), kPos, {"LIN 0 10", "LIN 50 56", "LIN 100 103"}})),
         FP_ERR_NEG_END, 0},
        {"both branches from 0 without separator",
         Block(Concat({TwoTemps(), {"LIN 0 10", "LIN 50 56", "LIN 100 103", "LIN 0 10", "LIN -50 -36",
                                    "LIN -100 -83"}})),
         FP_ERR_POS_END, 0},
        {"30 points in a branch", Block(Concat({TwoTemps(), Positions(30)})), FP_OK, 0},
        {"31 points in a branch", Block(Concat({TwoTemps(), Positions(31)})), FP_ERR_BRANCH_POINTS, 0},
        {"65 tokens on a line", Block(Concat({TwoTemps(), {ManyTokens(65)}})), FP_ERR_LINE_TOKENS, 6},
        {"equal normalised outputs at exact interpolation",
         Block(Concat({TwoTemps(), {"LIN 0 10", "LIN 50 20", "LIN 60 20", "LIN 100 30"}})), FP_ERR_FIT, 0},
        {"equal outputs at both ends",
         Block(Concat({TwoTemps(), {"LIN 0 10", "LIN 25 12", "LIN 50 14", "LIN 75 12", "LIN 100 10"}})),
         FP_ERR_FIT, 0},
    };
    TempFolder dir;
    // In the branch rows a branch ends where two zero positions meet. Positions 0, 50, 100, 0,
    // -50, -100 hold no such pair, so all six count as one branch, which does not end at 100.
    // Where the pair is present and the second branch runs to +100, the error is the missing -100
    // instead.
    for (const auto& c : cases) {
        const std::string path = dir.Write("case.cal", c.lines);
        // The reader writes to standard output itself when a branch has too many points. Capturing
        // every case also shows that the other results stay silent.
        testing::internal::CaptureStdout();
        const Read r = ReadCal(path);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
        // In these cases an image comes with success only, and every error leaves the pointer
        // null.
        EXPECT_EQ(r.image != nullptr, c.result == FP_OK) << c.name;
        EXPECT_EQ(out, c.result == FP_ERR_BRANCH_POINTS ? "Zuviele LIN Zeilen\n" : "") << c.name;
    }
}

TEST(FpReadFingerprint, MissingFile)
{
    TempFolder dir;
    const Read r = ReadCal(dir.File("absent.cal"));
    EXPECT_EQ(r.result, FP_ERR_OPEN);
    // Nothing was read, so there is no line to report.
    EXPECT_EQ(r.line, 0);
    EXPECT_EQ(r.image, nullptr);
}

TEST(FpReadFingerprint, PlausibilityWarnings)
{
    // Warnings are 0x8000 with one bit for each finding. A TEMP line gives temperature,
    // resistance, reference, then the outputs at negative, zero and positive. In the second span
    // row the ratio 0.0017 alone would pass, but less the offset 0.0004 only 0.0013 remains. With
    // a reference of 2.0 the output 0.0046 counts as 0.0023. Resistances are brought to 0 degrees
    // first: 173.10 / 1.6178 is about 107, which lies 3.5 from the mean 103.5, beyond the 3.0
    // allowed.
    const struct {
        const char* name;
        Lines temps;
        int result;
    } cases[] = {
        {"plausible", TwoTemps(), FP_OK},
        {"low positive ratio", {"TEMP 25 114.129 1.0 -0.0021 0.0 0.0014", Temp(85, 151.573)}, 0x8004},
        {"small positive span", {"TEMP 25 114.129 1.0 -0.0021 0.0004 0.0017", Temp(85, 151.573)}, 0x8002},
        {"high negative ratio", {"TEMP 25 114.129 1.0 -0.0014 0.0 0.0023", Temp(85, 151.573)}, 0x8010},
        {"small negative span", {"TEMP 25 114.129 1.0 -0.0017 -0.0004 0.0023", Temp(85, 151.573)}, 0x8008},
        {"large offset", {"TEMP 25 114.129 1.0 -0.0021 0.0006 0.0023", Temp(85, 151.573)}, 0x8020},
        {"limits themselves pass", {"TEMP 25 114.129 1.0 -0.00145 0.0005 0.00195", Temp(85, 151.573)}, FP_OK},
        {"ratios over the reference", {"TEMP 25 114.129 2.0 -0.0042 0.0002 0.0046", Temp(85, 151.573)}, FP_OK},
        {"base resistances 100 and 107", {Temp(0, 100.0), Temp(100, 173.10)}, 0x8001},
        {"base resistances 3.0 from the mean", {Temp(0, 100.0), Temp(0, 106.0)}, FP_OK},
        {"base resistances 3.05 from the mean", {Temp(0, 100.0), Temp(0, 106.1)}, 0x8001},
        {"DIN 43760 at 100 degrees", {Temp(0, 100.0), Temp(100, 161.78)}, FP_OK},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const Read r = ReadCal(dir.Write("w.cal", Block(Concat({c.temps, kPos, kNeg}))));
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.line, 0) << c.name;
        // A warning does not withhold the image, so a caller cannot treat every nonzero result as
        // a failure.
        EXPECT_NE(r.image, nullptr) << c.name;
    }
}

// Records that would put infinities or numbers that are not numbers into an image: the
// read fails as a fit does, for every data type, and the last images stay as they were.
TEST(FpReadFingerprint, RecordsThatDoNotScaleOrOverflowGiveNoImage)
{
    // A zero span or a zero reference would end up as a divisor. 1e400 is already infinite when
    // read as a double, while 1e39 is finite there and overflows only in single precision.
    const struct {
        const char* name;
        std::string temp;
    } cases[] = {
        {"zero positive span", "TEMP 25 114.129 1.0 -0.0021 0.0002 0.0002"},
        {"zero negative span", "TEMP 25 114.129 1.0 0.0002 0.0002 0.0023"},
        {"zero reference", "TEMP 25 114.129 0 -0.0021 0.0001 0.0023"},
        {"zero reference and outputs", "TEMP 25 114.129 0 0 0 0"},
        {"temperature beyond double", "TEMP 1e400 114.129 1.0 -0.0021 0.0001 0.0023"},
        {"temperature beyond single precision", "TEMP 1e39 114.129 1.0 -0.0021 0.0001 0.0023"},
        {"Ni100 resistance of 1e308", "TEMP 25 1e308 1.0 -0.0021 0.0001 0.0023"},
        {"output beyond double", "TEMP 25 114.129 1.0 -0.0021 0.0001 1e400"},
        {"negative output beyond double", "TEMP 25 114.129 1.0 -1e400 0.0001 0.0023"},
    };
    TempFolder dir;
    const std::string good = dir.Write("good.cal", Block(Concat({TwoTemps(), kPos, kNeg})));
    for (const auto& c : cases) {
        const std::string bad = dir.Write("bad.cal", Block(Concat({{c.temp, Temp(85, 151.573)}, kPos, kNeg})));
        // Even the types that store 16-bit codes answer FP_ERR_FIT for 1e39 degrees and not a
        // temperature range error, so this check comes before the image is built.
        for (const int type : {FP_TYPE_FLOAT_1, FP_TYPE_FLOAT_2, FP_TYPE_PARAM, FP_TYPE_EEPROM, FP_TYPE_FLOAT_HOST}) {
            // Reading the good file first puts known contents into the buffer of this data type;
            // without it there would be nothing to compare after the failed read.
            const Read before = ReadCal(good, type);
            ASSERT_EQ(before.result, FP_OK) << c.name;
            const size_t size = type == FP_TYPE_PARAM    ? sizeof(FpParamImage)
                                : type == FP_TYPE_EEPROM ? sizeof(FpEepromImage)
                                                         : sizeof(FpFloatImage);
            const auto kept = Bytes(before.image, size);
            const Read r = ReadCal(bad, type);
            EXPECT_EQ(r.result, FP_ERR_FIT) << c.name << ", type " << type;
            EXPECT_EQ(r.line, 0) << c.name;
            EXPECT_EQ(r.image, nullptr) << c.name << ", type " << type;
            // The old pointer is still read after the failure, so a failed read must neither
            // release the buffer nor begin to fill it.
            EXPECT_EQ(Bytes(before.image, size), kept) << c.name << ", type " << type;
        }
    }
}

TEST(FpReadFingerprint, TemperaturesAreSorted)
{
    TempFolder dir;
    // Each record has an offset of its own, which comes back as coefficient 3. That shows whole
    // records being moved by the sort, not just their temperatures.
    const Read r = ReadCal(dir.Write("s.cal", Block({Temp(85, 151.573, 0.0003), Temp(-20, 89.296, -0.0002),
                                                     Temp(25, 114.129, 0.0001)})));
    ASSERT_EQ(r.result, FP_OK);
    alignas(8) FpFloatImage image;
    // The bytes are copied into a real image object, as the reader hands out a plain byte pointer.
    std::memcpy(&image, r.image, sizeof image);
    EXPECT_EQ(image.count, 3);
    EXPECT_EQ(image.temp[0], -20.0f);
    EXPECT_EQ(image.temp[1], 25.0f);
    EXPECT_EQ(image.temp[2], 85.0f);
    EXPECT_EQ(image.coeff[0][3], -0.0002f);
    EXPECT_EQ(image.coeff[1][3], 0.0001f);
    EXPECT_EQ(image.coeff[2][3], 0.0003f);
}

TEST(FpReadFingerprint, BranchLayoutsGiveTheSameImage)
{
    TempFolder dir;
    // Returns a copy because every call reads into the same buffer. A failed read gives an empty
    // vector, so the comparison fails without touching a null pointer.
    auto image = [&](const Lines& lins) {
        const Read r = ReadCal(dir.Write("b.cal", Block(Concat({TwoTemps(), lins}))));
        EXPECT_EQ(r.result, FP_OK);
        return r.image ? Bytes(r.image, sizeof(FpFloatImage)) : std::vector<unsigned char>();
    };
    const auto reference = image(Concat({kPos, kNeg}));
    // Here the pair of zeros comes after the negative points, so neither branch has a fixed place
    // in the file.
    const Lines negFirst = {"LIN -100 -83.2", "LIN -50 -36.5", "LIN 0 10.0", "LIN 0 10.0", "LIN 25 32.9",
                            "LIN 50 56.1", "LIN 75 79.4", "LIN 100 103.0"};
    EXPECT_EQ(image(negFirst), reference) << "negative branch first";
    // Order is free only within a branch: the two zeros still stand side by side in the middle,
    // where they mark the change.
    const Lines shuffled = {"LIN 50 56.1", "LIN 100 103.0", "LIN 25 32.9", "LIN 75 79.4", "LIN 0 10.0",
                            "LIN 0 10.0", "LIN -100 -83.2", "LIN -50 -36.5"};
    EXPECT_EQ(image(shuffled), reference) << "free order within the branches";

    // Equal positions merge into their mean output.
    EXPECT_EQ(image({"LIN 0 10", "LIN 50 55", "LIN 50 57", "LIN 100 101"}),
              image({"LIN 0 10", "LIN 50 56", "LIN 100 101"}));
}

TEST(FpReadFingerprint, WithoutLinearityPointsTheCurvesAreIdentities)
{
    TempFolder dir;
    const Read r = ReadCal(dir.Write("t.cal", Block(TwoTemps())));
    ASSERT_EQ(r.result, FP_OK);
    alignas(8) FpFloatImage image;
    std::memcpy(&image, r.image, sizeof image);
    // Without LIN lines only the scaling remains: coefficient 2 is 1 / (offset - negative ratio)
    // and coefficient 6 is 1 / (positive ratio - offset). Both come to 1 / 0.0022, about 454.5.
    const float negMult = static_cast<float>(1.0 / (0.0001 + 0.0021));
    const float posMult = static_cast<float>(1.0 / (0.0023 - 0.0001));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(image.coeff[i][0], 0.0f);
        EXPECT_EQ(image.coeff[i][1], 0.0f);
        EXPECT_FLOAT_EQ(image.coeff[i][2], negMult);
        EXPECT_EQ(image.coeff[i][3], 0.0001f);
        EXPECT_EQ(image.coeff[i][4], 0.0f);
        EXPECT_EQ(image.coeff[i][5], 0.0f);
        EXPECT_FLOAT_EQ(image.coeff[i][6], posMult);
    }
    // Both resistances lead back to about 100 at 0 degrees, and the test allows for the rounding
    // of their three decimals.
    EXPECT_NEAR(image.ni100R, 100.0f, 0.01f);

    // Old-style error coefficients are zero (the parameter image holds them swapped).
    const Read p = ReadCal(dir.File("t.cal"), FP_TYPE_PARAM);
    ASSERT_EQ(p.result, FP_OK);
    for (int i = 0; i < 4; ++i) {
        // Reverses the four bytes by hand, so that the check does not depend on the reader's own
        // swap function.
        unsigned char b[4] = {p.image[4 * i + 3], p.image[4 * i + 2], p.image[4 * i + 1], p.image[4 * i]};
        float v;
        std::memcpy(&v, b, 4);
        EXPECT_EQ(v, 0.0f) << "coefficient " << i;
    }
}

TEST(FpReadFingerprint, DataTypesSelectImageAndByteOrder)
{
    TempFolder dir;
    const std::string path = dir.Write("d.cal", Block(Concat({TwoTemps(), kPos, kNeg})));
    const Read host = ReadCal(path, FP_TYPE_FLOAT_HOST);
    ASSERT_EQ(host.result, FP_OK);
    // The swapped reads below land in this same buffer, so the host-order bytes have to be saved
    // first.
    const auto hostBytes = Bytes(host.image, sizeof(FpFloatImage));
    for (const int type : {FP_TYPE_FLOAT_1, FP_TYPE_FLOAT_2}) {
        const Read swapped = ReadCal(path, type);
        ASSERT_EQ(swapped.result, FP_OK);
        EXPECT_EQ(swapped.image, host.image);
        auto expected = hostBytes;
        // Collects the start of each four-byte field for the two points in use: temperatures at 0
        // and 4, coefficients from 20 and 48, and the resistance at 212. Every other byte is
        // expected to be the same in both orders.
        std::vector<size_t> fields;
        for (int i = 0; i < 2; ++i) {
            fields.push_back(4 * i);
            for (int j = 0; j < 7; ++j)
                fields.push_back(20 + 28 * i + 4 * j);
        }
        fields.push_back(212);
        for (const size_t off : fields)
            std::reverse(expected.begin() + off, expected.begin() + off + 4);
        EXPECT_EQ(Bytes(swapped.image, sizeof(FpFloatImage)), expected) << "type " << type;
        // The count is one byte and has no order to swap.
        EXPECT_EQ(swapped.image[211], 2);
    }

    // Parameter and EEPROM images: the builders' output, swapped.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    long offset = 0;
    // The offset found here is what fp_parse_block needs to start at the block, so the search has
    // to come first.
    ASSERT_EQ(fp_find_block(f, nullptr, &offset), FP_OK);
    FpNewData nd{};
    FpOldData od{};
    char debugName[FP_DEBUG_NAME_SIZE];
    ASSERT_EQ(fp_parse_block(f, offset, &nd, &od, debugName), FP_OK);
    std::fclose(f);
    alignas(8) FpParamImage param{};
    // Builder and swap run in the same order as in the image tests: the builder works in host
    // order and the swap comes last, once no field is needed as a number.
    ASSERT_EQ(set_param_image(&od, &param), FP_OK);
    swap_param_image(&param);
    const Read p = ReadCal(path, FP_TYPE_PARAM);
    ASSERT_EQ(p.result, FP_OK);
    EXPECT_EQ(Bytes(p.image, sizeof param), Bytes(reinterpret_cast<unsigned char*>(&param), sizeof param));
    alignas(8) FpEepromImage eeprom{};
    ASSERT_EQ(set_eeprom_image(&od, &eeprom), FP_OK);
    swap_eeprom_image(&eeprom);
    const Read e = ReadCal(path, FP_TYPE_EEPROM);
    ASSERT_EQ(e.result, FP_OK);
    // The comparison starts at kP1 and leaves out the bytes ahead of it, so a difference there
    // goes unseen.
    const size_t first = offsetof(FpEepromImage, kP1);
    EXPECT_EQ(Bytes(e.image + first, sizeof eeprom - first),
              Bytes(reinterpret_cast<unsigned char*>(&eeprom) + first, sizeof eeprom - first));

    // An unknown data type answers the parse result and hands out no image.
    const Read unknown = ReadCal(path, 3);
    EXPECT_EQ(unknown.result, FP_OK);
    EXPECT_EQ(unknown.image, nullptr);
}

TEST(FpReadFingerprint, ImageRangeFailuresOnlyForTheirImages)
{
    TempFolder dir;
    // 327.68 degrees is the first value past the 16-bit code, 32,768 against 32,767, but is no
    // problem for a float. The float types therefore give just the warning about the resistances,
    // which 250.0 at that temperature sets off.
    const std::string path = dir.Write("hot.cal", Block({Temp(25, 114.129), Temp(327.68, 250.0)}));
    const struct {
        int type;
        int result;
    } cases[] = {{FP_TYPE_FLOAT_HOST, 0x8001}, {FP_TYPE_FLOAT_2, 0x8001}, {FP_TYPE_PARAM, FP_ERR_TEMP_RANGE},
                 {FP_TYPE_EEPROM, FP_ERR_TEMP_RANGE}};
    for (const auto& c : cases) {
        const Read r = ReadCal(path, c.type);
        EXPECT_EQ(r.result, c.result) << "type " << c.type;
        EXPECT_EQ(r.line, 0);
        // This differs from a failed fit, which gives a null pointer. A caller must go by the
        // result, since a pointer alone does not mean a complete image.
        EXPECT_NE(r.image, nullptr) << "a partly built image is still handed out";
    }
}

TEST(FpReadFingerprint, SensorIdentificationSelectsTheBlock)
{
    TempFolder dir;
    const Lines lines = Concat({{"BEGIN", "SENSOR_IDENT A1", Temp(25, 114.129), Temp(85, 151.573), "END"},
                                {"BEGIN", "SENSOR_IDENT B2", Temp(30, 116.5), Temp(60, 135.34), "END"},
                                {"BEGIN", "SENSOR_IDENT C3", Temp(30, 116.5), "END"}});
    const std::string path = dir.Write("ids.cal", lines);
    // D4 matches no block, so the search reads all 14 lines and reports 15 for the read that meets
    // the end.
    const struct {
        const char* ident;
        int result;
        int line;
        float firstTemp;
    } cases[] = {{nullptr, FP_OK, 0, 25.0f},
                 {"A1", FP_OK, 0, 25.0f},
                 {"B2", FP_OK, 0, 30.0f},
                 {"C3", FP_ERR_TEMP_COUNT, 14, 0.0f},
                 {"D4", FP_ERR_EOF, 15, 0.0f}};
    for (const auto& c : cases) {
        const Read r = ReadCal(path, FP_TYPE_FLOAT_HOST, c.ident);
        const char* name = c.ident ? c.ident : "first";
        EXPECT_EQ(r.result, c.result) << name;
        EXPECT_EQ(r.line, c.line) << name;
        if (c.result == FP_OK) {
            alignas(8) FpFloatImage image;
            std::memcpy(&image, r.image, sizeof image);
            EXPECT_EQ(image.temp[0], c.firstTemp) << name;
        }
    }
}

TEST(FpReadFingerprint, NumbersAreReadAsLeadingDecimalText)
{
    TempFolder dir;
    // Each number ends at the first character that cannot continue it: 2.5e1kelvin is 25 and
    // 1.0E-4x is 0.0001. Hexadecimal is not accepted, so 0x55 stops after its zero.
    const Read r = ReadCal(dir.Write("n.cal", Block({"TEMP 2.5e1kelvin +114.129 1 -21e-4 1.0E-4x 0.0023",
                                                     "TEMP 0x55 151.573 1.0 -0.0021 0.0001 0.0023"})));
    ASSERT_EQ(r.result, 0x8001) << "the second temperature reads as 0";
    alignas(8) FpFloatImage image;
    std::memcpy(&image, r.image, sizeof image);
    // The record read as 0 degrees sorts ahead of the one at 25, although it comes second in the
    // file. Its 151.573 taken as the value at 0 degrees is far from the other record's 100, which
    // explains the warning.
    EXPECT_EQ(image.temp[0], 0.0f);
    EXPECT_EQ(image.temp[1], 25.0f);
    EXPECT_EQ(image.coeff[1][3], 0.0001f);
}

}  // namespace

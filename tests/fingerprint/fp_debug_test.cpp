// Debug report: the exact text of its sections, its error curves, and where the reader
// writes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fingerprint/fp.h"
#include "fingerprint/fp_debug_print.h"
#include "fingerprint/setstrct.h"
#include "platform/win32/fileio.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

using fptest::Block;
using fptest::Concat;
using fptest::TempFolder;
using fptest::TwoTemps;

// The five structures a report is built from. They start zeroed, so slots beyond the filled points
// hold zeros rather than stray values.
struct Records {
    FpNewData nd{};
    FpOldData od{};
    FpFloatImage fi{};
    FpParamImage pi{};
    FpEepromImage ei{};

    // Formats the members as they are at the time of the call, so a test can change a sample first
    // and see the change in the text.
    std::string Report() const { return fp_format_debug_report(&nd, &od, &fi, &pi, &ei); }
};

Records Sample()
{
    Records r;
    r.nd.count = 2;
    r.nd.temp[0] = 25.0;
    r.nd.temp[1] = 85.0;
    // The order is k3n, k2n, k1n, offs, k3p, k2p, k1p, as the expected text shows. The values are
    // exact in binary, which lets the curve tests compare without a tolerance.
    const double c0[7] = {-1.0, 0.5, 2.0, 0.25, -0.125, 4.0, 8.0};
    const double c1[7] = {1.5, -2.5, 3.0, -0.75, 0.0625, 16.0, -32.0};
    std::memcpy(r.nd.coeff[0], c0, sizeof c0);
    std::memcpy(r.nd.coeff[1], c1, sizeof c1);
    r.nd.ni100R = 100.0;
    r.nd.posSpan[0] = r.nd.posSpan[1] = 1.0;
    r.nd.negSpan[0] = r.nd.negSpan[1] = 1.0;

    r.od = fptest::FiveTempRecords();

    // Must follow the filling of nd, from which the image is built. Changing ni100R only
    // afterwards makes the first section print 100.000 and the last one 99.500.
    set_float_image(&r.nd, &r.fi);
    r.fi.ni100R = 99.5f;  // the float image section reads the image, not the record
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns Records.
    EXPECT_EQ(set_param_image(&r.od, &r.pi), 0);
    EXPECT_EQ(set_eeprom_image(&r.od, &r.ei), 0);
    return r;
}

const char kHead[] =
        "##############################\n"
        "# META Kordane Style Section\n"
        "##############################\n"
        "\n"
        "# NoSTemps=2\n"
        "\n"
        "# temp[0] =  25.00\n"
        "# k3n = -1.000000e+00   k2n =  5.000000e-01   k1n =  2.000000e+00 \n"
        "# offs =  2.500000e-01 \n"
        "# k3p = -1.250000e-01   k2p =  4.000000e+00   k1p =  8.000000e+00 \n"
        "\n"
        "# temp[1] =  85.00\n"
        "# k3n =  1.500000e+00   k2n = -2.500000e+00   k1n =  3.000000e+00 \n"
        "# offs = -7.500000e-01 \n"
        "# k3p =  6.250000e-02   k2p =  1.600000e+01   k1p = -3.200000e+01 \n"
        "\n"
        "# Ni100R =  100.000\n"
        "\n"
        "\n"
        "##############################\n"
        "# META Old Style Section\n"
        "##############################\n"
        "\n"
        "# NoSTemps=5\n"
        "\n"
        "# temp[0] =      20.00\n"
        "# offs[0]   = 2.5000e-04\n"
        "# pfs[0] = 2.0000e-03\n"
        "# nfs[0] = -1.9000e-03\n"
        "\n"
        "# temp[1] =      30.00\n"
        "# offs[1]   = -1.0000e-04\n"
        "# pfs[1] = 2.2000e-03\n"
        "# nfs[1] = -2.1000e-03\n"
        "\n"
        "# temp[2] =      40.00\n"
        "# offs[2]   = 0.0000e+00\n"
        "# pfs[2] = 2.4000e-03\n"
        "# nfs[2] = -2.3000e-03\n"
        "\n"
        "# temp[3] =      50.00\n"
        "# offs[3]   = 5.0000e-05\n"
        "# pfs[3] = 2.6000e-03\n"
        "# nfs[3] = -2.5000e-03\n"
        "\n"
        "# temp[4] =      60.00\n"
        "# offs[4]   = 2.0000e-04\n"
        "# pfs[4] = 2.8000e-03\n"
        "# nfs[4] = -2.7000e-03\n"
        "\n"
        "# k3p =  0.000000e+00   k2p = -5.000000e-01   k1p =  7.500000e-01   k0p =  0.000000e+00 \n"
        "# k3n =  0.000000e+00   k2n =  2.500000e-01   k1n =  1.500000e+00   k0n =  0.000000e+00 \n"
        "# Ni100RMult =   1.0000\n"
        "\n"
        "\n"
        "##############################\n"
        "# Old QLM630 HART Section\n"
        "##############################\n"
        "\n"
        "# Par175..179:   2000   3000   4000   5000   6000\n"
        "# Par180..184:   8875  -3550      0   1775   7100\n"
        "# Par185..189:  14025  19125  24225  29325  34425\n"
        "# Par190..194:  11476  16575  21675  26775  31875\n"
        "# k3p..k0p: -2.500000e-05 -5.000000e-03  7.500000e-01  0.000000e+00\n"
        "# k3n..k0n: -1.250000e-04 -2.500000e-03  1.500000e+00  0.000000e+00\n"
        "# Par196:   1.0000\n"
        "\n"
        "\n"
        "##############################\n"
        "# Old QLM630 Orvcom Section\n"
        "##############################\n"
        "# eep.s64.k2p= -5.000000e-01\n"
        "# eep.s64.k1p=  7.500000e-01\n"
        "# eep.s64.k2n=  2.500000e-01\n"
        "# eep.s64.k1n=  1.500000e+00\n"
        "\n"
        "# eep.s128.temp:    2000   3000   4000   5000   6000\n"
        "# eep.s128.p0:     32767 -13107      0   6553  26214\n"
        "# eep.s128.pp100:   3641  10923  18205  25487  32768\n"
        "# eep.s128.pm100:      1   7282  14564  21846  29128\n"
        "# eep.s128.ni100_gain   1.0000\n"
        "# eep.s128.p100_scale 36409.3945\n"
        "# eep.s128.p100_offs    19000\n"
        "# eep.s128.p0_scale 131068.0000\n"
        "##############################\n"
        "# Kordane Style Section\n"
        "##############################\n"
        "\n"
        "# NoSTemps=2\n"
        "\n"
        "# temp[0] =  25.00\n"
        "# k3n = -1.000000e+00   k2n =  5.000000e-01   k1n =  2.000000e+00 \n"
        "# offs =  2.500000e-01 \n"
        "# k3p = -1.250000e-01   k2p =  4.000000e+00   k1p =  8.000000e+00 \n"
        "\n"
        "# temp[1] =  85.00\n"
        "# k3n =  1.500000e+00   k2n = -2.500000e+00   k1n =  3.000000e+00 \n"
        "# offs = -7.500000e-01 \n"
        "# k3p =  6.250000e-02   k2p =  1.600000e+01   k1p = -3.200000e+01 \n"
        "\n"
        "# Ni100R =   99.500\n"
        "\n"
    ;

// Marks where the fixed sections end and the curves begin; the tests split the report here.
const char kGraphic[] = "##############################\n# META Kordane Style Graphic\n";

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feed and yields no empty last line for text that ends in one, so the
    // last element is the last printed line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The points of one curve: the 52 lines after the line 'label'.
std::vector<std::pair<double, double>> Curve(const std::string& report, const std::string& label, size_t from = 0)
{
    // The line feeds on both sides make the label match a whole line. The match starts at the
    // first of them, so the points begin label.size() + 3 characters later, counting two line
    // feeds and the quote.
    const size_t at = report.find("\n\"" + label + "\n", from);
    EXPECT_NE(at, std::string::npos) << label;
    std::vector<std::pair<double, double>> points;
    // EXPECT does not stop the function, and adding the offset to npos would wrap round to a small
    // index and parse unrelated text.
    if (at == std::string::npos)
        return points;
    const auto lines = LinesOf(report.substr(at + label.size() + 3));
    // A report that is cut short gives fewer points, which the callers catch by checking the size
    // before they index.
    for (size_t i = 0; i < 52 && i < lines.size(); ++i) {
        // Each line is two 13-character numbers with a space between them, 27 in all, so the
        // second number starts at index 14.
        EXPECT_EQ(lines[i].size(), 27u) << label << " point " << i << ": " << lines[i];
        points.emplace_back(std::strtod(lines[i].c_str(), nullptr), std::strtod(lines[i].c_str() + 14, nullptr));
    }
    return points;
}

TEST(FpDebugReport, SectionsAToE)
{
    const std::string report = Sample().Report();
    const size_t graphic = report.find(kGraphic);
    ASSERT_NE(graphic, std::string::npos);
    EXPECT_EQ(report.substr(0, graphic), kHead);
}

TEST(FpDebugReport, ErrorCurves)
{
    Records r = Sample();
    const std::string report = r.Report();
    const size_t graphic = report.find(kGraphic);
    ASSERT_NE(graphic, std::string::npos);
    const std::string start =
        "##############################\n\nTitleText: Linearity Error\nXUnitText: P [o/o]\n"
        "YUnitText: Err [o/oo]\n\n\"newT=25.0\n";
    // The hash line that opens this text closes the heading begun in kGraphic, so nothing can slip
    // in between the two.
    EXPECT_EQ(report.substr(graphic + std::strlen(kGraphic), start.size()), start);

    // Positions: -100 to 0, then 0 to 100, in steps of 4.
    const auto newT = Curve(report, "newT=85.0");
    ASSERT_EQ(newT.size(), 52u);
    for (size_t i = 0; i < 26; ++i) {
        // Zero occurs twice, at index 25 as the end of the negative branch and at index 26 as the
        // start of the positive one.
        EXPECT_EQ(newT[i].first, -100.0 + 4.0 * i);
        EXPECT_EQ(newT[26 + i].first, 4.0 * i);
    }
    // Point 1, span 1 at P = +100: s = 1, e = 1 - (0.0625 + 16 - 32) = 16.9375 -> per mille.
    EXPECT_DOUBLE_EQ(newT[51].second, 16937.5);
    // P = -100: s = -1, e = -1 - (-1.5 - 2.5 - 3) = 6.
    EXPECT_DOUBLE_EQ(newT[0].second, 6000.0);

    // Old style at u = +1: k3 + k2 + k1 + k0 = 0.25; at u = -1: -k3 + k2 - k1 + k0 = -1.25.
    const auto oldT = Curve(report, "oldT");
    ASSERT_EQ(oldT.size(), 52u);
    EXPECT_DOUBLE_EQ(oldT[51].second, 250.0);
    EXPECT_DOUBLE_EQ(oldT[0].second, -1250.0);
    EXPECT_EQ(oldT[25].second, 0.0);

    // The parameter-image curve vanishes at 0 and at +-100 whatever its coefficients.
    const auto hartT = Curve(report, "HartT");
    ASSERT_EQ(hartT.size(), 52u);
    for (const size_t i : {size_t{0}, size_t{25}, size_t{26}, size_t{51}})
        EXPECT_NEAR(hartT[i].second, 0.0, 1e-9) << i;
    // Index 13 is P = -100 + 4 * 13 = -48. Without a clear error there, a curve of nothing but
    // zeros would pass the checks above.
    EXPECT_GT(std::fabs(hartT[13].second), 1.0);

    // The file ends with the last point of that curve.
    const auto lines = LinesOf(report);
    EXPECT_EQ(report.back(), '\n');
    EXPECT_EQ(lines.back().substr(0, 14), " 1.000000e+02 ");
    // The label line takes 7 characters and each of the 52 points takes 27 plus a line feed, so
    // equality means that nothing follows the curve.
    EXPECT_EQ(report.find("\"HartT\n") + 7 + 52 * 28, report.size());
}

TEST(FpDebugReport, IdentityCurvesHaveNoError)
{
    Records r = Sample();
    for (int i = 0; i < 2; ++i) {
        // Only the two linear coefficients are 1, so the polynomial returns its input on both
        // branches and the error is s - s = 0.
        const double identity[7] = {0, 0, 1, 0, 0, 0, 1};
        std::memcpy(r.nd.coeff[i], identity, sizeof identity);
    }
    const std::string report = r.Report();
    for (const char* label : {"newT=25.0", "newT=85.0"}) {
        for (const auto& p : Curve(report, label))
            EXPECT_EQ(p.second, 0.0) << label << " at " << p.first;
    }
    // Compared as text as well, because a printed minus zero would still equal 0.0 in the loop
    // above.
    EXPECT_NE(report.find("\"newT=85.0\n-1.000000e+02  0.000000e+00\n"), std::string::npos);
}

TEST(FpDebugReport, ThreePointsFiveSlots)
{
    Records r = Sample();
    r.nd.count = 3;
    r.nd.temp[2] = 125.0;
    // The image was built while the record had two points, so its own count must be raised for the
    // last section to show a third.
    r.fi.count = 3;
    const std::string report = r.Report();
    EXPECT_NE(report.find("# temp[2] = 125.00\n"), std::string::npos);
    EXPECT_NE(report.find("\"newT=125.0\n"), std::string::npos);
    // The old-style section takes its count from od and keeps its five temperatures.
    EXPECT_NE(report.find("# temp[4] =      60.00\n"), std::string::npos);
    size_t points = 0;
    // The space after offs keeps the old-style lines, written as offs[0], out of the count.
    for (size_t at = report.find("# offs = "); at != std::string::npos; at = report.find("# offs = ", at + 1))
        ++points;
    EXPECT_EQ(points, 6u) << "three points in each of sections A and E";
}

TEST(FpDebugReport, WriteReplacesTheFileOrReportsOnStandardError)
{
    TempFolder dir;
    const Records r = Sample();
    // The old content is far longer than the report, so a write that failed to truncate would
    // leave x characters behind and break the comparison.
    const std::string path = dir.WriteRaw("out.txt", std::string(100000, 'x'));
    EXPECT_EQ(fp_write_debug_report(path.c_str(), &r.nd, &r.od, &r.fi, &r.pi, &r.ei), 0);
    std::string written;
    ASSERT_TRUE(orvplat::ReadFile(path, written));
    EXPECT_EQ(written, r.Report());

    testing::internal::CaptureStderr();
    EXPECT_EQ(fp_write_debug_report(dir.File("missing/out.txt").c_str(), &r.nd, &r.od, &r.fi, &r.pi, &r.ei), 1);
    // The message carries a fixed name, not the path that was passed in.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening fpdebug.out\n");
}

TEST(FpDebugReport, ReaderWritesBesideTheFingerprintFile)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.Path() / "sub");
    const std::string longName(600, 'n');
    // Each row gives the DEBUG lines of one fingerprint file and what must come of them. The last
    // DEBUG line decides, so a good name after a refused one succeeds and the reverse fails. A
    // refused name changes the result code, yet the image is still delivered.
    const struct {
        const char* name;
        // Write signs these lines. A lone DEBUG stays unsigned because it is a single token, while
        // the leading '!' keeps an already signed line from being signed twice: that row puts
        // DEBUG 1099 in the file, a checksum with no name.
        std::vector<std::string> debugLines;
        int result;
        // It is also null for the 511-character name, which the reader accepts but the file system
        // cannot create.
        const char* written;  // file expected in the .cal folder, or nullptr
    } cases[] = {
        {"bare name", {"DEBUG fpdebug.out"}, FP_OK, "fpdebug.out"},
        {"quoted name", {"DEBUG \"report.txt\""}, FP_OK, "report.txt"},
        {"last line counts", {"DEBUG first.txt", "DEBUG second.txt"}, FP_OK, "second.txt"},
        {"refused then bare", {"DEBUG ../x.txt", "DEBUG ok.txt"}, FP_OK, "ok.txt"},
        {"parent folder", {"DEBUG ../escape.txt"}, 0x8040, nullptr},
        {"absolute path", {"DEBUG /tmp/escape.txt"}, 0x8040, nullptr},
        {"sub folder", {"DEBUG sub/escape.txt"}, 0x8040, nullptr},
        {"backslash folder", {"DEBUG sub\\escape.txt"}, 0x8040, nullptr},
        {"dot dot", {"DEBUG .."}, 0x8040, nullptr},
        {"no name", {"DEBUG"}, 0x8040, nullptr},
        {"checksum only", {"!" + fptest::Signed("DEBUG")}, 0x8040, nullptr},
        {"bare then refused", {"DEBUG ok.txt", "DEBUG /etc/escape"}, 0x8040, nullptr},
        {"the fingerprint file itself", {"DEBUG d.cal"}, 0x8040, nullptr},
        {"name longer than 511 characters", {"DEBUG " + longName}, 0x8080, nullptr},
        {"name of 511 characters", {"DEBUG " + std::string(511, 'n')}, FP_OK, nullptr},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so leftovers are removed first; otherwise a report from an
        // earlier row would be counted for this one. The folder sub stays because some rows aim at
        // it.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().filename() != "sub")
                std::filesystem::remove_all(entry.path());
        }
        const std::string cal = dir.Write("d.cal", Block(Concat({TwoTemps(), c.debugLines})));
        unsigned char* image = nullptr;
        // Starts at -1 so that the zero expected below must have been written by the reader.
        int line = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(fp_read_fingerprint(cal.c_str(), nullptr, &image, FP_TYPE_FLOAT_HOST, &line), c.result) << c.name;
        // The capture must be ended in every round, since only one can be active at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(image, nullptr) << c.name;
        EXPECT_EQ(line, 0) << c.name;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().filename() != "d.cal" && entry.path().filename() != "sub")
                files.push_back(entry.path().filename().string());
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "sub")) << c.name;
        std::string calText;
        ASSERT_TRUE(orvplat::ReadFile(cal, calText));
        // rfind with position 0 tests only the start of the text. The row that names d.cal itself
        // would fail here if the report had replaced its input.
        EXPECT_EQ(calText.rfind("# fingerprint\n", 0), 0u) << c.name << ": the fingerprint file stays";
        if (c.written) {
            EXPECT_EQ(files, std::vector<std::string>{c.written}) << c.name;
            std::string text;
            ASSERT_TRUE(orvplat::ReadFile(dir.File(c.written), text)) << c.name;
            EXPECT_EQ(text.rfind("##############################\n# META Kordane Style Section\n", 0), 0u) << c.name;
        } else if (c.result != FP_OK) {
            EXPECT_TRUE(files.empty()) << c.name;
        }
        // Only the 511-character row gets here: the result stays FP_OK and the failed open shows
        // on standard error alone.
        if (c.result == FP_OK && !c.written) {
            EXPECT_EQ(err, "Error opening fpdebug.out\n") << c.name << ": the file system refuses that name";
        }
    }
    // The parent-folder row would have put its file here, outside the folder that the loop
    // inspects.
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape.txt"));
}

// Other fingerprint files of the folder are as safe from the report as the file read.
TEST(FpDebugReport, NeverReplacesAnotherFingerprintFile)
{
    // An existing .cal file is protected whatever the case of its name, so Upper.cal is refused
    // because of UPPER.CAL. The extension alone is no reason to refuse, as new.cal shows.
    const struct {
        const char* name;
        const char* debugName;
        int result;
        const char* created;  // the report's file, or nullptr
    } cases[] = {
        {"another fingerprint file", "other.cal", 0x8040, nullptr},
        {"another fingerprint file in other case", "OTHER.CAL", 0x8040, nullptr},
        {"a fingerprint file of upper-case name", "Upper.cal", 0x8040, nullptr},
        {"a new name with the extension", "new.cal", FP_OK, "new.cal"},
        {"a name beside it", "other.cal.txt", FP_OK, "other.cal.txt"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each row keeps the file count below exact.
        TempFolder dir;
        const std::string other = dir.WriteRaw("other.cal", "# kept\n");
        const std::string upper = dir.WriteRaw("UPPER.CAL", "# kept too\n");
        const std::string cal = dir.Write("d.cal", Block(Concat({TwoTemps(), {std::string("DEBUG ") + c.debugName}})));
        unsigned char* image = nullptr;
        int line = -1;
        EXPECT_EQ(fp_read_fingerprint(cal.c_str(), nullptr, &image, FP_TYPE_FLOAT_2, &line), c.result) << c.name;
        EXPECT_NE(image, nullptr) << c.name;
        std::string text;
        ASSERT_TRUE(orvplat::ReadFile(other, text));
        EXPECT_EQ(text, "# kept\n") << c.name;
        ASSERT_TRUE(orvplat::ReadFile(upper, text));
        EXPECT_EQ(text, "# kept too\n") << c.name;
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            (void)entry;
            ++files;
        }
        // The folder starts with other.cal, UPPER.CAL and d.cal. A fourth file may only be the
        // report, which also exposes a stray OTHER.CAL on a case-sensitive file system.
        EXPECT_EQ(files, c.created ? 4u : 3u) << c.name;
        if (c.created) {
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / c.created)) << c.name;
        }
    }
}

TEST(FpDebugReport, ReportFailureLeavesTheResultAlone)
{
    TempFolder dir;
    // A folder of that name lets DEBUG taken pass the name check and then makes opening the file
    // fail, so the error arises only when the report is written.
    std::filesystem::create_directory(dir.Path() / "taken");
    const std::string cal = dir.Write("d.cal", Block(Concat({TwoTemps(), {"DEBUG taken"}})));
    unsigned char* image = nullptr;
    int line = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fp_read_fingerprint(cal.c_str(), nullptr, &image, FP_TYPE_FLOAT_2, &line), FP_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening fpdebug.out\n");
    EXPECT_NE(image, nullptr);
}

}  // namespace

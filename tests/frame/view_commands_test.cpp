// fdtframe's view and report commands on the tests' presentation object: the drawing view as a
// picture of all of it and as the values, labels and units it shows, against the simulated
// transmitter; the two-page report printed to PDF on line and off line; and the usage rules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "devsim/devsim.h"
#include "frame/host/commandline.h"
#include "frame_fixture.h"

namespace {

// Runs the frame's commands on the presentation object OrvTestPO.TestPO and checks the exit code,
// the printed text and the files they leave. SetUp registers the object's module before a command
// names it, and Po adds the object to the command line of each run. The view test compares the
// printed values with those of a Devsim of its own, and the report test reads the PDF back as
// text, page by page. Output files are named relatively on the command line and looked for in
// m_dir. The small helpers turn missing data into values that fail the checks.
class ViewCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A fatal failure here keeps the test body from running, so no command is tried on an
        // unregistered object.
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
    }
    frametest::RunResult Po(const std::string& args) { return Frame(args + " --po OrvTestPO.TestPO --quiet"); }
};

// A name the simulator does not know and a value that is not a double both give -1, which then
// fails the comparison with the shown value.
double Number(devsim::Devsim& sim, const char* name)
{
    const std::optional<devsim::Value> v = sim.Get(name);
    const double* d = v ? std::get_if<double>(&*v) : nullptr;
    return d ? *d : -1;
}

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& path)
{
    // The 24 bytes are the signature (8), the length and type of the first chunk (4 + 4), then
    // width at 16 and height at 20, both big-endian: 00 00 02 80 is 2 * 256 + 128 = 640. A file
    // that cannot be read leaves zeros, so the size comes out as 0 by 0.
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// First and last page are the same number, so the text of one page comes back. The result of the
// command is not looked at: a failed conversion shows as text that lacks the expected strings.
std::string PdfPage(const std::string& pdf, int page)
{
    const std::string cmd = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                            pdf + "' - 2>/dev/null";
    std::string out;
    orvtest::RunCommand(cmd, &out);
    return out;
}

TEST_F(ViewCommands, ViewPicturesAllOfTheViewAndListsWhatItShowsAsTheDeviceHasIt)
{
    const frametest::RunResult r = Po("view Drawing --png drawing.png --text");
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind from position 0 can match only at the start, so this asks whether the output begins
    // with the line.
    EXPECT_EQ(r.out.rfind("view 5 Drawing\n", 0), 0u) << r.out;
    std::unique_ptr<devsim::Devsim> sim = devsim::Devsim::Create(devsim::Bus::Hart, SOURCE_ROOT "/product/sdrx730");
    ASSERT_TRUE(sim);
    // The process moves while the frame runs: a shown value is the device's within a few
    // hundredths.
    const struct {
        const char* label;
        const char* name;
        // The unit starts with its blank, because it is compared with everything from the first
        // blank of the shown value on.
        const char* unit;
    } values[] = {{"ValueBox PV: ", "MEAS1", " %"},
                  {"ValueStatusBox Loop current: ", "PV_MA", " mA [Good]"},
                  {"ValueBox Raw Value: ", "RAWINP", " %"},
                  {"ValueBox Force Equiv.: ", "FORCE_EQ", " N"}};
    for (const auto& v : values) {
        // The newline in front ties the label to the start of a line.
        const size_t at = r.out.find(std::string("\n") + v.label);
        ASSERT_NE(at, std::string::npos) << v.label << "\n" << r.out;
        // The match stands on the newline before the line. With newlines at 10 and 30 the line
        // starts at 11 and has 30 - 10 - 1 = 19 characters.
        const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        const std::string shown = line.substr(std::strlen(v.label));
        // atof stops at the blank before the unit, so "12.34 %" is compared as 12.34.
        EXPECT_NEAR(std::atof(shown.c_str()), Number(*sim, v.name), 0.05) << line;
        EXPECT_EQ(shown.substr(shown.find(' ')), v.unit) << line;
    }
    for (const char* line : {"VariableBox Damping: T~Deadband", "SwitchElement Mode: AUTO~MAN", "Text Primary Value Type"})
        EXPECT_NE(r.out.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << r.out;
    // The view's whole canvas, larger than the page area that shows it.
    const auto [width, height] = PngSize(m_dir + "/drawing.png");
    EXPECT_EQ(width, 640);
    EXPECT_GE(height, 360);

    struct Case {
        const char* args;
        int code;
        const char* error;
    } failures[] = {
        {"view 2", orvframe::kExitFailure, "shows no view for 2"},
        {"view Nowhere", orvframe::kExitFailure, "the tree has no item Nowhere"},
        {"view", orvframe::kExitUsage, "view needs the tree item"},
        {"view 5 --pdf x.pdf", orvframe::kExitUsage, "--pdf belongs to report"},
        {"view 5 --click Print", orvframe::kExitUsage, "takes no page steps"},
        {"page 2 --text", orvframe::kExitUsage, "--text belongs to view"},
        {"report 6", orvframe::kExitUsage, "report needs --pdf FILE"},
        {"report 6 --pdf r.pdf --png r.png", orvframe::kExitUsage, "report takes no --png"},
        {"params --text", orvframe::kExitUsage, "belong to tree, page, view and report"},
    };
    // kExitFailure stands for a well-formed command that the tree cannot satisfy, kExitUsage for
    // options that do not go with the command. The error is matched as a part of the error output.
    for (const Case& c : failures) {
        const frametest::RunResult f = Po(c.args);
        EXPECT_EQ(f.code, c.code) << c.args;
        EXPECT_NE(f.err.find(c.error), std::string::npos) << c.args << ": " << f.err;
    }
}

TEST_F(ViewCommands, ReportPrintsEachPageWithItsHeaderAndItsTextsInOrderOnAndOffLine)
{
    ::setenv("ORV_PRINTER", "none", 1);
    for (const char* mode : {"", " --offline"}) {
        SCOPED_TRACE(mode);
        const std::string pdf = m_dir + "/report.pdf";
        // The report of the first mode must go, or the second pass could read it as its own.
        std::filesystem::remove(pdf);
        // No default printer: the print dialog's answer is the PDF printer writing the file.
        const frametest::RunResult r = Po(std::string("report Report --pdf report.pdf") + mode);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "report 6 Report\nreport written: report.pdf (2 pages)\n");
        for (int page = 1; page <= 2; ++page) {
            const std::string text = PdfPage(pdf, page);
            // The position is carried on from header to title to rows, so each search starts where
            // the last one matched and the order on the page is checked too.
            size_t at = text.find("Test Company");
            EXPECT_NE(at, std::string::npos) << text;
            EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << text;
            // A missing header is reported above; the search then starts at 0, since one from npos
            // could find nothing.
            at = text.find(page == 1 ? "FIRST PAGE" : "SECOND PAGE", at == std::string::npos ? 0 : at);
            ASSERT_NE(at, std::string::npos) << text;
            for (int row = 1; row <= 12; ++row) {
                // The newline after the number keeps row 1 from matching row 10, 11 or 12.
                at = text.find("Page " + std::to_string(page) + " row " + std::to_string(row) + "\n", at);
                ASSERT_NE(at, std::string::npos) << row << "\n" << text;
            }
        }
    }
    ::unsetenv("ORV_PRINTER");
    // An item without a report view prints nothing.
    const frametest::RunResult f = Po("report 2 --pdf none.pdf --offline");
    EXPECT_EQ(f.code, orvframe::kExitFailure);
    EXPECT_NE(f.err.find("shows no view for 2"), std::string::npos) << f.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/none.pdf"));
}

}  // namespace

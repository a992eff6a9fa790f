// fdtframe's cyclic reads and printing on the grid list pages of the tests' presentation
// object: a status list pictured after a cyclic read, the parameter list pictured on and off
// line and printed to PDF, and the failures and usage errors of --cycles and --print.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "frame/host/commandline.h"
#include "frame_fixture.h"

namespace {

class GridListCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
        ::setenv("ORV_PRINTER_OUTPUT", (m_dir + "/printed-%d.pdf").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ORV_PRINTER_OUTPUT");
        ::unsetenv("ORV_PRINTER");
        FrameTest::TearDown();
    }
    frametest::RunResult Po(const std::string& args) { return Frame(args + " --po OrvTestPO.TestPO --quiet"); }
    static std::string PdfText(const std::string& path)
    {
        std::string text;
        orvtest::RunCommand("pdftotext -layout '" + path + "' - 2>/dev/null", &text);
        return text;
    }
};

TEST_F(GridListCommands, TheStatusListIsPicturedAfterACyclicRead)
{
    const frametest::RunResult r = Po("page 55 --cycles 1 --png status.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 55 Device Status\n");
    EXPECT_GT(std::filesystem::file_size(m_dir + "/status.png"), 1000u);

    // A page that reads nothing cyclically cannot wait for a read.
    const frametest::RunResult none = Po("page 2 --cycles 1");
    EXPECT_EQ(none.code, orvframe::kExitFailure);
    EXPECT_NE(none.err.find("nothing is read cyclically"), std::string::npos) << none.err;
}

TEST_F(GridListCommands, TheParameterListIsPicturedOnAndOffLineAndPrintedToPdf)
{
    ASSERT_EQ(Po("page 132 --png online.png").code, 0);
    ASSERT_EQ(Frame("upload --quiet").code, 0);  // the project keeps an instance to show off line
    const frametest::RunResult offline = Po("page 132 --offline --png offline.png");
    ASSERT_EQ(offline.code, 0) << offline.err;
    EXPECT_GT(std::filesystem::file_size(m_dir + "/online.png"), 1000u);
    EXPECT_GT(std::filesystem::file_size(m_dir + "/offline.png"), 1000u);

    const frametest::RunResult printed = Po("page 132 --print");
    ASSERT_EQ(printed.code, 0) << printed.err;
    ASSERT_TRUE(std::filesystem::exists(m_dir + "/printed-1.pdf"));
    const std::string text = PdfText(m_dir + "/printed-1.pdf");
    EXPECT_NE(text.find("TAGNMB"), std::string::npos);
    EXPECT_NE(text.find("Description"), std::string::npos);
    EXPECT_EQ(text.find("Storage"), std::string::npos);

    // Without a printer nothing is printed, and the command says so.
    ::setenv("ORV_PRINTER", "none", 1);
    const frametest::RunResult refused = Po("page 132 --print");
    EXPECT_EQ(refused.code, orvframe::kExitFailure);
    EXPECT_NE(refused.err.find("printed nothing"), std::string::npos) << refused.err;
}

TEST_F(GridListCommands, UsageErrorsOfCyclesAndPrint)
{
    for (const char* args : {"page 55 --cycles 0", "page 55 --cycles x", "page 55 --cycles", "tree --cycles 1",
                             "tree --print", "params --print", "page 55 --offline --cycles 1"}) {
        const frametest::RunResult r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args << ": " << r.err;
    }
}

}  // namespace

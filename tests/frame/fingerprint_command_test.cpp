// fdtframe on the factory fingerprint page as a person runs it: measuring, fingerprint mode,
// the serial number typed, the download started, the file chosen and Continue pressed once the
// dialog waits; on HART on line the device refuses the serial number and nothing is downloaded.
#include <cstdlib>
#include <fstream>

#include "frame_fixture.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

class FingerprintCommand : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The dialog keeps its folder in the profile: the test's own.
        ::setenv("ORVPLAT_PROFILE_DIR", m_dir.c_str(), 1);
        std::ofstream cal(m_dir + "/B.cal");
        for (const std::string& line : fptest::SignAll(fptest::GoodFile()))
            cal << line << "\n";
        std::ofstream(m_dir + "/ok.txt") << "button:Continue\n";
    }
    void TearDown() override
    {
        ::unsetenv("ORVPLAT_PROFILE_DIR");
        FrameTest::TearDown();
    }
    frametest::RunResult Download(const std::string& bus, const std::string& more = "")
    {
        return Frame("page 183 --factory --bus " + bus + " " + more +
                     " --click 3262 --click 3262 --set 3214=abcde --click 3215 --file B.cal --answers ok.txt");
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(FingerprintCommand, TheChosenFileIsDownloadedAndItsNameWrittenAsSerialNumber)
{
    for (const char* run : {"beamlink2", "hart --device-mode factory"}) {
        SCOPED_TRACE(run);
        const frametest::RunResult r = Download(run, "--png fp.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 183 Fingerprint\n");
        EXPECT_NE(r.err.find("DTM file dialog: Open -> B.cal"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("DTM dialog Fingerprint Download: clicked Continue"), std::string::npos) << r.err;
        // ABCDE before the download, B after it.
        EXPECT_EQ(Count(r.err, "(command 165;"), 2) << r.err;
        EXPECT_GT(Count(r.err, "(command 209)"), 0) << r.err;
        EXPECT_EQ(r.err.find("DTM message"), std::string::npos) << r.err;
    }
}

TEST_F(FingerprintCommand, AHartDeviceOnLineRefusesTheSerialNumber)
{
    const frametest::RunResult r = Download("hart");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("DTM message: The serial number could not be written"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("DTM file dialog"), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, "(command 209)"), 0) << r.err;
}

}  // namespace

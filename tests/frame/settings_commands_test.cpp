// fdtframe on the DTM's settings presentation object ("DTM Settings", function 3): its tree,
// the user level that offers it, the log message view showing the exchanges of an upload, the
// settings pages applied off line into the project, and the usage of --function.
#include <filesystem>

#include "platform/win32/fileio.h"

#include "frame/host/commandline.h"
#include "frame_fixture.h"
#include "platform/com/registry.h"

namespace {

using SettingsCommands = frametest::FrameTest;

TEST_F(SettingsCommands, TheSettingsTreeOpensForFunctionThreeAboveTheMaintenanceLevel)
{
    for (const char* args : {"tree --function 3 --quiet", "tree --function 3 --user-level planning --offline --quiet"}) {
        const frametest::RunResult r = Frame(args);
        ASSERT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out,
                  "Tree of SDRX730-hart (Orvfdtqlm730_3l.QLM730PO2OCX)\n"
                  "  1 SETTINGS [group]\n"
                  "*   2 Pre-Setting [page]\n"
                  "    3 Update Cycle [page]\n"
                  "  20 MESSAGES [group]\n"
                  "    21 Log Message [item]\n")
            << args;
    }
    // The main presentation object stays the default.
    frametest::RunResult r = Frame("tree --offline --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Tree of SDRX730-hart (Orvfdtqlm730_3l.QLM730POOCX)\n", 0), 0u) << r.out;

    // A function the DTM does not offer at the user level is refused, with one line.
    for (const char* args : {"tree --function 3 --user-level maintenance --offline", "page 21 --function 3 --user-level observer",
                             "tree --function 9 --offline"}) {
        r = Frame(std::string(args) + " --quiet");
        EXPECT_EQ(r.code, orvframe::kExitFailure) << args;
        EXPECT_NE(r.err.find("the DTM offers no function "), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    for (const char* args : {"tree --function", "tree --function three", "tree --function 0", "functions --function 3",
                             "tree --user-level planner"}) {
        r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

TEST_F(SettingsCommands, TheLogPageShowsTheExchangesOfAnUploadWhileItIsOpen)
{
    // The serial manager's category, as the registry manager keeps it for the user.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Orvelle Halvern\\OrvFDT", 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const DWORD mask = 0x4;
    RegSetValueEx(key, "LogMask", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mask), sizeof mask);
    RegCloseKey(key);

    const std::string png = m_dir + "/log.png";
    const frametest::RunResult r = Frame("page 21 --function 3 --click Upload --png '" + png + "' --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 21 Log Message\n");
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

TEST_F(SettingsCommands, ThePresetAndAnUpdateCycleAppliedOffLineStayWithTheProject)
{
    frametest::RunResult r = Frame("page 2 --function 3 --offline --select 3504=1 --apply --png pre.png --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 2 Pre-Setting\n");
    EXPECT_GT(std::filesystem::file_size(m_dir + "/pre.png"), 0u);

    // The second variant's default data set over HART, with its sensor code and classification.
    r = Frame("params --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    // "  NAME  label  value  unit  raw" a line.
    const auto line = [&r](const std::string& name) {
        const size_t at = r.out.find("\n  " + name + " ");
        return at == std::string::npos ? std::string() : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(line("SENPLT").find("734SB"), std::string::npos) << line("SENPLT");
    EXPECT_EQ(line("SENPLT").substr(line("SENPLT").size() - 3), " 18") << line("SENPLT");
    EXPECT_NE(line("_DTMClassification").find("Level (734SB)"), std::string::npos) << line("_DTMClassification");
    EXPECT_NE(line("MODELCODE").find("730-734SB-HART"), std::string::npos) << line("MODELCODE");
    EXPECT_NE(line("USL").find("78.4532"), std::string::npos) << line("USL");

    r = Frame("page 3 --function 3 --offline --set 4379=3 --apply --png cyc.png --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 3 Update Cycle\n");
    EXPECT_GT(std::filesystem::file_size(m_dir + "/cyc.png"), 0u);

    // A cycle that four bits cannot hold is refused, and the project stays as it was.
    std::string before, after;
    ASSERT_TRUE(orvplat::ReadFile(m_dir + "/fdtframe.project", before));
    r = Frame("page 3 --function 3 --offline --set 4379=16 --apply --quiet");
    EXPECT_EQ(r.code, orvframe::kExitFailure) << r.err;
    ASSERT_TRUE(orvplat::ReadFile(m_dir + "/fdtframe.project", after));
    EXPECT_EQ(after, before);
}

}  // namespace

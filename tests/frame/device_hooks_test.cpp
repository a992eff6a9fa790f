// What a person sees of the device hooks through fdtframe: the functions per user level, the
// connect upload on the bus trace, and a HART 5 parameter file loaded into an instance.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "frame/host/commandline.h"
#include "frame/host/project.h"
#include "frame_fixture.h"

namespace {

using frametest::FrameTest;

// The command numbers of the requests on a --trace, in order.
std::vector<int> RequestCommands(const std::string& err)
{
    // Commands stay in the order they were sent, duplicates included, so callers can compare
    // sequences as well as counts.
    std::vector<int> commands;
    std::istringstream lines(err);
    // Lines not starting with '>' are skipped. The last "cmd " on a request line is the one used,
    // and atoi stops at the first non-digit, so "> ... cmd 128" yields 128.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '>')
            if (const auto at = line.rfind("cmd "); at != std::string::npos)
                commands.push_back(std::atoi(line.c_str() + at + 4));
    return commands;
}

TEST_F(FrameTest, FunctionsShowWhatTheUserLevelOffersWithTheirPresentationObjects)
{
    // The settings flag says whether the DTM Settings row must show. The run without a user level
    // expects it, as the two planning levels do; maintenance and observer must not get it.
    struct Case {
        const char* args;
        bool settings;
    } cases[] = {{"functions", true},
                 {"functions --user-level maintenance", false},
                 {"functions --user-level planning", true},
                 {"functions --user-level observer --bus beamlink2", false},
                 {"functions --user-level planning-engineer --bus beamlink2", true}};
    for (const Case& c : cases) {
        const frametest::RunResult r = Frame(std::string(c.args) + " --quiet");
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        // The row is matched through its newline, so an object name with anything appended would
        // fail.
        EXPECT_NE(r.out.find("    2  Main Operation           Orvfdtqlm730_3l.QLM730POOCX\n"), std::string::npos)
            << r.out;
        // Comparing the search result with the flag checks both directions: a missing row fails
        // for planning, an extra one fails for observer.
        EXPECT_EQ(r.out.find("    3  DTM Settings             Orvfdtqlm730_3l.QLM730PO2OCX\n") != std::string::npos,
                  c.settings)
            << c.args << ": " << r.out;
        EXPECT_NE(r.out.find("Help file: sdrx730.chm"), std::string::npos);
    }
    // Listing functions only reads; none of the five runs may leave a project behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));

    for (const char* args : {"load", "load a b", "functions --trace", "load x --fault timeout",
                             "functions --user-level admin", "list --user-level observer"}) {
        const frametest::RunResult r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args;
        // Exactly one newline is wanted, so a silent refusal fails and so does a page of usage
        // text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

TEST_F(FrameTest, AnUploadReadsTheConnectListRightAfterTheConnect)
{
    const frametest::RunResult r = Frame("upload --trace --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int> commands = RequestCommands(r.err);
    // The identification requests (command 0) that open the connection are dropped, however many
    // there are. If nothing else was sent the list becomes empty and the size check below stops
    // the test.
    commands.erase(commands.begin(), std::find_if(commands.begin(), commands.end(), [](int c) { return c != 0; }));
    // Order and repetition both matter here: 130 is read twice, once before 16 and again after 48.
    const std::vector<int> connectList = {128, 14, 161, 15, 13, 130, 16, 48, 130, 20, 7, 137};
    // This has to be an ASSERT, since the next line forms an iterator twelve elements past
    // begin().
    ASSERT_GE(commands.size(), connectList.size()) << r.err;
    // Only the first twelve commands are compared; the rest of the upload may follow in whatever
    // order.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + connectList.size()), connectList);
    // Curve points beyond the number of pairs and the confirmation blocks are not read.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 197), 2);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 136), 0);
}

TEST_F(FrameTest, LoadTakesAHart5FileIntoTheInstanceOnlyWithTheEngineersYes)
{
    // The absolute path is kept because the success message prints it in full, although the
    // command line passes only the bare name.
    const std::string file = m_dir + "/lt5.xml";
    ASSERT_TRUE(orvplat::WriteFileAtomic(
        file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<fdt:DtmParameter xmlns:fdt=\"urn:orvfdt:dtmparameter:1\" formatVersion=\"1\">\n"
              "  <fdt:DtmInit tag=\"LT-5\" deviceId=\"0004711\" slaveAddress=\"0\" datasetState=\"default\" "
              "storageState=\"notSaved\"/>\n"
              "  <fdt:DtmDeviceType deviceTypeId=\"5\" manufacturerId=\"0xE0F0\" subDeviceType=\"12\" busCategory=\"2\">\n"
              "    <fdt:DeviceRevision deviceRevision=\"1\"   version=\"7\"/>\n"
              "  </fdt:DtmDeviceType>\n"
              "  <fdt:DtmVariables>\n"
              "    <fdt:DtmVariable name=\"TAGNMB\" storage=\"PackedAc08\">\n"
              "      <fdt:Value string=\"LT-5\"/>\n"
              "    </fdt:DtmVariable>\n"
              "    <fdt:DtmVariable name=\"OUT_UNIT\" storage=\"DataByte1\">\n"
              "      <fdt:Value index=\"240\"/>\n"
              "    </fdt:DtmVariable>\n"
              "  </fdt:DtmVariables>\n"
              "</fdt:DtmParameter>\n"));
    // Without an answer the safe default declines it: nothing is loaded, no project written.
    frametest::RunResult r = Frame("load lt5.xml");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_NE(r.err.find("You are using data from a HART5 device. Do you want to continue? -> no"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("was not loaded"), std::string::npos) << r.err;
    // With no project left by the declined load, the accepted load below starts from the same
    // state.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));

    r = Frame("load lt5.xml --answer HART5=yes --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "loaded " + file + " into SDRX730-hart\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/__lt5.xml"));
    // Each call of Frame is a process of its own, so the values shown here must have been stored
    // by the load before it.
    r = Frame("params --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Parameters of LT-5"), std::string::npos) << r.out;
    // The unit as converted, read as its text beside its code.
    const auto at = r.out.find("\n  OUT_UNIT ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The match begins at the newline before the row, so the text starts at at + 1. With at = 100
    // and the next newline at 140, 39 characters are taken, without either newline.
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find("Output unit"), std::string::npos) << line;
    // The file gave the unit as index 240, and the row must end in 68, so a value loaded
    // unconverted fails. The row holds at least the searched name, so subtracting 3 cannot
    // underflow.
    EXPECT_EQ(line.substr(line.size() - 3), " 68") << line;
}

}  // namespace

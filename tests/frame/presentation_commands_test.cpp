// fdtframe's presentation commands on the tests' presentation object (registered by the test):
// the tree, a page shown, acted on and pictured, Apply on and off line, the factory tree, the
// simulated transmitter's variant and mode, file dialogs answered by the script, and the
// parameters as a person reads them.
#include <filesystem>

#include "frame/host/commandline.h"
#include "frame_fixture.h"

namespace {

class PresentationCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
    }
    frametest::RunResult Po(const std::string& args) { return Frame(args + " --po OrvTestPO.TestPO --quiet"); }
    // The line of the parameter table that shows the parameter.
    static std::string Row(const std::string& table, const std::string& name)
    {
        const auto at = table.find("\n  " + name + " ");
        if (at == std::string::npos)
            return "<no row " + name + ">";
        return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    }
    std::string Project()
    {
        std::string text;
        orvplat::ReadFile(m_dir + "/fdtframe.project", text);
        return text;
    }
};

TEST_F(PresentationCommands, TreeShowsIdsCaptionsAndIconsIndentedAndTheFactoryTree)
{
    frametest::RunResult r = Po("tree");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Tree of SDRX730-hart (OrvTestPO.TestPO)\n"
              "  1 Test Device [group]\n"
              "*   2 Values [level 4]\n"
              "    3 Live [level 4]\n"
              "    4 Trend [item]\n"
              "    5 Drawing [item]\n"
              "    6 Report [item]\n"
              "    7 Interface Test [item]\n"
              "    54 Trend View [item]\n"
              "    55 Device Status [item]\n"
              "    132 Parameter List [item]\n");
    r = Po("tree --factory --offline");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Tree of SDRX730-hart (OrvTestPO.TestPO)\n"
              "  170 Factory [group]\n"
              "*   171 Factory Values [page]\n");
    // Looking changes nothing: no project is written.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));
}

TEST_F(PresentationCommands, PageActsInOrderAndWritesAPictureOfTheWholeWindow)
{
    const frametest::RunResult r = Po("page Values --select 2018=1 --goto 3 --png live.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 3 Live\n");
    EXPECT_GT(std::filesystem::file_size(m_dir + "/live.png"), 1000u);
    // Nothing applied, nothing kept.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));

    struct Case {
        const char* args;
        const char* error;
    } failures[] = {
        {"page Nowhere", "the tree has no item Nowhere"},
        {"page 2 --set 9999=1", "no control 9999"},
        {"page 3 --select 3010=1", "has no entries to select"},
        {"page 2 --click Frobnicate", "no control or toolbar button Frobnicate"},
    };
    for (const Case& c : failures) {
        const frametest::RunResult f = Po(c.args);
        EXPECT_EQ(f.code, orvframe::kExitFailure) << c.args;
        EXPECT_NE(f.err.find(c.error), std::string::npos) << c.args << ": " << f.err;
    }
}

TEST_F(PresentationCommands, ApplyKeepsTheValuesInTheProjectAndOnLineWritesThemToTheDevice)
{
    // A rejected value: refused, nothing written, no project.
    frametest::RunResult r = Po("page Values --set 2012=40 --apply --trace");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_NE(r.err.find("Apply was refused: A value of the page is not valid"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cmd 34"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));

    // On line: the damping goes to the device (write command 34) and into the project.
    r = Po("page Values --set 2012=2.5 --apply --trace");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("cmd 34"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cmd 18"), std::string::npos) << r.err;  // the tag stayed
    r = Frame("params --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Row(r.out, "DAMPING").find("Damping"), std::string::npos) << Row(r.out, "DAMPING");
    EXPECT_EQ(Row(r.out, "DAMPING").substr(Row(r.out, "DAMPING").size() - 4), " 2.5") << r.out;

    // Off line: the project's data, changed without a device.
    const std::string before = Project();
    r = Po("page Values --offline --set 2010=LT-9 --select 2018=1 --apply");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Project(), before);
    r = Frame("params --quiet");
    EXPECT_NE(Row(r.out, "TAGNMB").find("LT-9"), std::string::npos) << r.out;
    // An enumeration reads as its text beside its code.
    EXPECT_NE(Row(r.out, "CHARPV").find("Square root"), std::string::npos) << Row(r.out, "CHARPV");
    EXPECT_EQ(Row(r.out, "CHARPV").back(), '1');
    EXPECT_NE(Row(r.out, "DAMPING").find(" s "), std::string::npos) << Row(r.out, "DAMPING");
}

TEST_F(PresentationCommands, TheSimulatedTransmitterStartsFromTheVariantAndModeAsked)
{
    frametest::RunResult r = Frame("upload --quiet --variant 734SB --device-mode factory");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("730-734SB-HART"), std::string::npos) << r.out;
    r = Frame("params --quiet");
    EXPECT_EQ(Row(r.out, "DEVMODE").back(), '2') << Row(r.out, "DEVMODE");
}

TEST_F(PresentationCommands, AFileDialogOfTheDtmTakesTheScriptedFile)
{
    const std::string file = std::string(SOURCE_ROOT) + "/product/sdrx730/def734SB_h";
    frametest::RunResult r = Po("page Values --offline --answer file:" + file + " --click Load --apply");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Frame("params --quiet");
    EXPECT_NE(Row(r.out, "MODELCODE").find("730-734SB-HART"), std::string::npos) << r.out;

    // Without an answer the dialog is cancelled, said so, and nothing is loaded.
    std::filesystem::remove(m_dir + "/fdtframe.project");
    r = Frame("page Values --po OrvTestPO.TestPO --offline --click Load --apply");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("DTM file dialog: Open -> cancelled"), std::string::npos) << r.err;
    r = Frame("params --quiet");
    EXPECT_NE(Row(r.out, "MODELCODE").find("730-734SA-HART"), std::string::npos) << r.out;
}

TEST_F(PresentationCommands, UsageErrorsOfThePresentationOptions)
{
    const char* cases[] = {
        "page",
        "tree --apply",
        "tree 2",
        "page 2 --select 2018=x",
        "page 2 --set 2012",
        "upload --variant 734SC",
        "upload --device-mode online",
        "params --png x.png",
        "params --variant 734SB",
        "upload --factory",
        "page 2 --offline --fault timeout",
        "list --variant 734SA",
    };
    for (const char* args : cases) {
        const frametest::RunResult r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace

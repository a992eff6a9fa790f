// fdtframe on the sensor pages as a person runs it: the first variant's page pictured on HART
// and Beamlink2, a measuring task applied that changes nothing else, the construction data
// applied from the factory tree, and the second variant's page.
#include <filesystem>
#include <sstream>

#include "frame_fixture.h"

namespace {

// Each test chains separate runs of the frame that share m_dir: one run applies a page, a later
// params run prints the table, and Row or Without picks out of that text what the test compares.
class SensorPageCommands : public frametest::FrameTest {
protected:
    frametest::RunResult Run(const std::string& args) { return Frame(args + " --quiet"); }
    // The parameter table without the rows of the names given.
    static std::string Without(const std::string& table, std::initializer_list<const char*> names)
    {
        std::istringstream in(table);
        std::string line, kept;
        while (std::getline(in, line)) {
            bool named = false;
            // The name must follow two spaces at the start of the line and be followed by a space,
            // so STAT2 drops its own row but would keep one named STAT21.
            for (const char* n : names)
                named = named || line.rfind(std::string("  ") + n + " ", 0) == 0;
            if (!named)
                kept += line + "\n";
        }
        return kept;
    }
    static std::string Row(const std::string& table, const std::string& name)
    {
        // The newline before the name ties the match to the start of a row. A missing row gives a
        // marker text, which fails the caller's search and shows up in its message.
        const auto at = table.find("\n  " + name + " ");
        if (at == std::string::npos)
            return "<no row " + name + ">";
        // With the match at 10 and the next newline at 50, the row is the 39 characters from 11. A
        // last row without a newline runs to the end of the table.
        return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    }
};

TEST_F(SensorPageCommands, TheMeasuringTaskIsAllAClosedFactoryTreeApplies)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        // Each bus starts without the project of the one before, so the table taken as the
        // baseline comes from its own upload.
        std::filesystem::remove(m_dir + "/fdtframe.project");
        frametest::RunResult r = Run(std::string("upload --bus ") + bus);
        ASSERT_EQ(r.code, 0) << r.err;
        r = Run(std::string("params --bus ") + bus);
        ASSERT_EQ(r.code, 0) << r.err;
        // Copied because r is reused by the runs below.
        const std::string before = r.out;
        r = Run(std::string("page 9 --bus ") + bus + " --png sa.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 9 Sensor\n");
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/sa.png"));
        r = Run(std::string("page 9 --bus ") + bus + " --select 3656=1 --apply");
        ASSERT_EQ(r.code, 0) << r.err;
        r = Run(std::string("params --bus ") + bus);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(Row(r.out, "MEATASK").find("Interface"), std::string::npos) << Row(r.out, "MEATASK");
        // Beside the task only the measured values and the device's configuration-changed
        // status differ.
        const auto kept = [](const std::string& table) {
            return Without(table, {"MEATASK", "STAT2", "PV_MA", "PV_PERC", "MEAS1", "PV_EQ", "MEAS2", "RAWINP",
                                   "FORCE_EQ", "MEAS3"});
        };
        EXPECT_EQ(kept(r.out), kept(before));
    }
}

TEST_F(SensorPageCommands, TheFactoryTreeAppliesTheConstructionDataOfEitherVariant)
{
    frametest::RunResult r = Run("page 172 --factory --select 3662=4 --apply --png sa_factory.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 172 Sensor\n");
    r = Run("params");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Row(r.out, "NPRESS").find("PN 100"), std::string::npos) << Row(r.out, "NPRESS");

    // The first variant's applied data must not carry over into the runs for the second; the
    // pictures stay in the directory for the check at the end.
    std::filesystem::remove(m_dir + "/fdtframe.project");
    r = Run("page 9 --variant 734SB --png sb.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 9 Sensor\n");
    r = Run("page 172 --factory --variant 734SB --select 3704=2 --apply --png sb_factory.png");
    ASSERT_EQ(r.code, 0) << r.err;
    // No variant is named here: the values come from the project that the apply above left.
    r = Run("params");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Row(r.out, "SEALMAT").find("PTFE"), std::string::npos) << Row(r.out, "SEALMAT");
    for (const char* png : {"sa_factory.png", "sb.png", "sb_factory.png"})
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/" + png)) << png;
}

}  // namespace

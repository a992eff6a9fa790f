// fdtframe on the transmitter's identification, failsafe and exterior pages as a person runs it:
// texts typed and a date picked on HART and Beamlink2, a text the device cannot store refused, a
// fault condition cleared and the local keys chosen; the project keeps what was applied.
#include <filesystem>

#include "frame/host/commandline.h"
#include "frame_fixture.h"

namespace {

class ConfigPageCommands : public frametest::FrameTest {
protected:
    frametest::RunResult Run(const std::string& args) { return Frame(args + " --quiet"); }
    // The line of the parameter table that shows the parameter.
    static std::string Row(const std::string& table, const std::string& name)
    {
        const auto at = table.find("\n  " + name + " ");
        if (at == std::string::npos)
            return "<no row " + name + ">";
        return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    }
};

TEST_F(ConfigPageCommands, TheIdentifierPageWritesTheTagAndThePickedDate)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        std::filesystem::remove(m_dir + "/fdtframe.project");
        frametest::RunResult r = Run(std::string("page 2 --bus ") + bus +
                                     " --set 3584=TANK2 --set 2150=2024-05-20 --apply --png id.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 2 Identifier\n");
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/id.png"));
        r = Run(std::string("params --bus ") + bus);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(Row(r.out, "TAGNMB").find("TANK2"), std::string::npos) << Row(r.out, "TAGNMB");
        EXPECT_NE(Row(r.out, "TAGDATE").find("2024"), std::string::npos) << Row(r.out, "TAGDATE");
    }
    // A tilde is not in the device's character set: refused, nothing kept.
    std::filesystem::remove(m_dir + "/fdtframe.project");
    frametest::RunResult refused = Run("page 2 --set 3584=TANK~2 --apply");
    EXPECT_EQ(refused.code, orvframe::kExitFailure);
    EXPECT_NE(refused.err.find("Apply was refused"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));
    // A date that is none cannot be picked.
    refused = Run("page 2 --set 2150=2024-02-30");
    EXPECT_EQ(refused.code, orvframe::kExitFailure);
    EXPECT_NE(refused.err.find("--set 2150=2024-02-30"), std::string::npos) << refused.err;
}

TEST_F(ConfigPageCommands, TheFailsafeAndExteriorPagesWriteWhatWasChosen)
{
    // Each run reads the device first: the project holds what that run applied.
    frametest::RunResult r = Run("page 7 --click 3930 --apply");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 7 Failsafe\n");
    r = Run("params");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Row(r.out, "FAULTS").substr(Row(r.out, "FAULTS").size() - 4), " 114") << Row(r.out, "FAULTS");
    r = Run("page 8 --select 3609=1 --apply");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 8 Exterior\n");
    r = Run("params");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Row(r.out, "LKEYS").find("Disabled"), std::string::npos) << Row(r.out, "LKEYS");
}

}  // namespace

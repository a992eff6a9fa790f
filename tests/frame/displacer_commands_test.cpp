// fdtframe on the displacer page: a longer displacer applied on HART and Beamlink2 with its
// picture, the factory twin, and a gravity out of range refused.
#include <filesystem>

#include "frame_fixture.h"

namespace {

class DisplacerCommands : public frametest::FrameTest {
protected:
    frametest::RunResult Run(const std::string& args) { return Frame(args + " --quiet"); }
};

TEST_F(DisplacerCommands, ALongerDisplacerIsAppliedAndPictured)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        const frametest::RunResult r = Run(std::string("page 10 --bus ") + bus + " --set 3724=400 --apply --png disp.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 10 Displacer\n");
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/disp.png"));
        std::filesystem::remove(m_dir + "/disp.png");
    }
    const frametest::RunResult factory = Run("page 173 --factory");
    ASSERT_EQ(factory.code, 0) << factory.err;
    EXPECT_EQ(factory.out, "page 173 Displacer\n");
    const frametest::RunResult refused = Run("page 10 --set 4003=12 --apply");
    EXPECT_EQ(refused.code, 1) << refused.err;
}

}  // namespace

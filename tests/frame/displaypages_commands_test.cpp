// fdtframe on the transmitter's local display and alarm level pages: the clicks and entries of
// the command line reach the device with the Apply, as the trace of the link shows, on HART
// and Beamlink2; a contrast above 100 is refused.
#include <filesystem>
#include <sstream>

#include "frame_fixture.h"

namespace {

class DisplayPageCommands : public frametest::FrameTest {
protected:
    frametest::RunResult Run(const std::string& args) { return Frame(args + " --quiet --trace"); }
    // The request lines of the trace that send a command.
    static std::string Requests(const std::string& trace, int command)
    {
        std::istringstream lines(trace);
        std::string line, found;
        const std::string tail = " cmd " + std::to_string(command);
        while (std::getline(lines, line))
            if (line.rfind("> ", 0) == 0 && line.size() >= tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                found += line + "\n";
        return found;
    }
};

TEST_F(DisplayPageCommands, TheLCDPageWritesItsChoicesAndContrastAndRefusesAContrastAbove100)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        const frametest::RunResult r =
            Run(std::string("page 13 --bus ") + bus + " --click 3503 --set 3507=80 --apply --png lcd.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 13 LCD\n");
        // Command 140: display mode, local keys, LCDCFG with bit 4 set, contrast 80.
        EXPECT_NE(Requests(r.err, 140).find(" 8C 04 00 00 10 50 "), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/lcd.png"));
        std::filesystem::remove(m_dir + "/lcd.png");
    }
    const frametest::RunResult refused = Run("page 13 --set 3507=101 --apply");
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_EQ(Requests(refused.err, 140), "");
}

TEST_F(DisplayPageCommands, AClickOnAnAlarmLevelButtonWritesItsNextLevel)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        const frametest::RunResult r = Run(std::string("page 11 --bus ") + bus + " --click 3530 --apply --png alarm.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 11 Alarm Level\n");
        // Command 138 carries ALMLEVEL from its seventh byte: condition 5 from 06 to 05.
        EXPECT_NE(Requests(r.err, 138).find(" 08 04 08 08 06 05 06 07 06 08 05 07 "), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/alarm.png"));
        std::filesystem::remove(m_dir + "/alarm.png");
    }
}

}  // namespace

// fdtframe's progress lines: one per transaction, with the DTM's "k of n" while it runs an upload
// or download whose plan it knows.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "frame_fixture.h"

namespace {

using frametest::FrameTest;

struct Step {
    std::string what;
    int done = 0;
    int total = 0;
};

std::vector<Step> Steps(const std::string& err)
{
    std::vector<Step> steps;
    const std::regex line(R"(fdtframe: transaction \d+ \(command \d+; ([^:]+): (\d+) of (\d+)\))");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator(); ++it)
        steps.push_back({(*it)[1], std::stoi((*it)[2]), std::stoi((*it)[3])});
    return steps;
}

TEST_F(FrameTest, ProgressLinesCountTheStepsOfTheDtmsKnownPlans)
{
    const frametest::RunResult r = Frame("upload --bus hart");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Step> steps = Steps(r.err);
    ASSERT_FALSE(steps.empty()) << r.err;
    // The connect upload's list runs inside the data set's first transaction; each plan counts
    // its own steps from 1 to its end, repeats (retries) aside.
    std::map<std::string, std::vector<Step>> plans;
    for (const Step& s : steps)
        plans[s.what].push_back(s);
    ASSERT_EQ(plans.size(), 2u) << r.err;
    for (const auto& [what, list] : plans) {
        SCOPED_TRACE(what);
        EXPECT_EQ(list.front().done, 1);
        EXPECT_EQ(list.back().done, list.back().total);
        for (size_t i = 1; i < list.size(); ++i) {
            EXPECT_EQ(list[i].total, list.front().total);
            EXPECT_EQ(list[i].done, list[i - 1].done + 1);
        }
    }
    EXPECT_EQ(plans["Reading the device identification"].back().total, 12);

    const frametest::RunResult quiet = Frame("upload --bus hart --quiet");
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_TRUE(Steps(quiet.err).empty()) << quiet.err;
}

}  // namespace

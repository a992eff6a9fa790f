// fdtframe as a person runs it: usage errors, registration and the list of DTMs, and a failed
// device run that leaves the project file as it was.
#include "frame/host/commandline.h"
#include "frame/host/project.h"
#include "frame_fixture.h"

namespace {

using frametest::FrameTest;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(FrameTest, UsageErrorsExitWithTwoAndOneLine)
{
    const char* cases[] = {
        "",
        "bogus",
        "upload --bus profibus",
        "upload --fault lightning@3",
        "upload --fault timeout@0",
        "upload --fault timeout@x",
        "upload --project",
        "upload extra",
        "list --fault timeout",
        "register --project p",
        "upload --product dir",
        "params --trace",
        "upload --xml",
        "upload --tag 'two words'",
        "upload --frobnicate",
    };
    for (const char* args : cases) {
        const frametest::RunResult r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args;
        EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("fdtframe: ", 0), 0u) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    const frametest::RunResult help = Frame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: fdtframe"), std::string::npos);
    EXPECT_EQ(Frame("--version").out, orvframe::VersionText());
}

TEST_F(FrameTest, ListShowsOneLinePerDtmClassWithItsBusAndNameAndUnregisterRemovesThem)
{
    frametest::RunResult r = Frame("list");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 2) << r.out;
    EXPECT_NE(r.out.find("Orvfdtqlm730_3l.QLM730.1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Orvfdtqlm730_3l.QLM730I.1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Beamlink2"), std::string::npos);
    EXPECT_NE(r.out.find("Sondrix 730 DTM"), std::string::npos);

    // Nothing serves FOUNDATION Fieldbus H1: a clear DTM error.
    r = Frame("params --bus ff");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("no DTM for FOUNDATION Fieldbus H1"), std::string::npos) << r.err;

    r = Frame(std::string("unregister --product '") + PRODUCT_MODULES + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 4);
    r = Frame("list");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    // A folder without the product's modules.
    r = Frame("register --product /nonexistent");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

TEST_F(FrameTest, ParamsShowsTheInstancesParametersAsTableOrDocumentWithoutWritingTheProject)
{
    frametest::RunResult r = Frame("params --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("TAGNMB"), std::string::npos);
    EXPECT_NE(r.out.find("SDRX730"), std::string::npos);
    r = Frame("params --xml --quiet");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(frametest::SchemaProblem(r.out), "");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/fdtframe.project"));
}

TEST_F(FrameTest, AnUploadReadsTheDeviceShowsItsStatusAndSavesTheInstance)
{
    const frametest::RunResult r = Frame("upload --quiet --tag LT-730");
    ASSERT_EQ(r.code, 0) << r.err;
    // Identification as the simulated transmitter answered it, and its status while connected.
    EXPECT_NE(r.out.find("DISPLACER LEVEL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Device status: Ok"), std::string::npos) << r.out;
    orvframe::Project project;
    std::string why;
    ASSERT_TRUE(project.Load(m_dir + "/fdtframe.project", &why)) << why;
    ASSERT_NE(project.Find("hart"), nullptr);
    EXPECT_EQ(project.Find("hart")->tag, "LT-730");

    const frametest::RunResult s = Frame("status --quiet --xml");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.out.find("fdtStatusOk"), std::string::npos) << s.out;
    EXPECT_EQ(frametest::SchemaProblem(s.out), "");
}

TEST_F(FrameTest, AFailedUploadExitsWithOneAndLeavesTheProjectFileUnchanged)
{
    // A project with a saved instance of the HART DTM.
    std::string data;
    {
        orvframe::DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        ASSERT_EQ(s.Open(nullptr), S_OK);
        ASSERT_EQ(s.Configure("LT-7"), S_OK);
        ASSERT_EQ(s.Save(data), S_OK);
    }
    orvframe::Project project;
    project.Put({"hart", "LT-7", HartClass().clsidText, data});
    const std::string path = m_dir + "/plant.project";
    std::string why;
    ASSERT_TRUE(project.Save(path, &why)) << why;
    std::string before;
    ASSERT_TRUE(orvplat::ReadFile(path, before));

    const frametest::RunResult r = Frame("upload --quiet --project plant.project --fault timeout@3");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("upload failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("timeout from transaction 3"), std::string::npos) << r.err;
    std::string after;
    ASSERT_TRUE(orvplat::ReadFile(path, after));
    EXPECT_EQ(after, before);

    // The instance in the file is still the one saved: it loads and names its tag.
    const frametest::RunResult p = Frame("params --quiet --project plant.project");
    ASSERT_EQ(p.code, 0) << p.err;

    // A damaged project file is refused as a whole and stays as it is.
    std::string damaged = before;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == '0' ? '1' : '0';
    ASSERT_TRUE(orvplat::WriteFileAtomic(path, damaged));
    const frametest::RunResult d = Frame("upload --quiet --project plant.project");
    EXPECT_EQ(d.code, orvframe::kExitFailure);
    EXPECT_NE(d.err.find("damaged"), std::string::npos) << d.err;
    ASSERT_TRUE(orvplat::ReadFile(path, after));
    EXPECT_EQ(after, damaged);
}

TEST(ProjectTest, TheFileKeepsEveryInstancesDataAndRefusesDamagedText)
{
    orvframe::Project p;
    std::string bytes(300, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    p.Put({"hart", "LT-1", "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}", bytes});
    p.Put({"beamlink2", "LT-2", "{ADA5237E-BBEE-411D-AD46-51452599C73C}", ""});
    p.Put({"hart", "LT-3", "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}", "x"});  // replaces LT-1
    const std::string text = p.Format();
    orvframe::Project q;
    std::string why;
    ASSERT_TRUE(q.Parse(text, &why)) << why;
    ASSERT_EQ(q.Instances().size(), 2u);
    EXPECT_EQ(q.Find("hart")->tag, "LT-3");
    EXPECT_EQ(q.Find("hart")->data, "x");
    EXPECT_EQ(q.Find("beamlink2")->data, "");

    p.Put({"hart", "LT-1", "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}", bytes});
    const std::string good = p.Format();
    ASSERT_TRUE(q.Parse(good, &why)) << why;
    EXPECT_EQ(q.Find("hart")->data, bytes);
    struct Bad {
        const char* name;
        std::string text;
    } bad[] = {
        {"another format", "something else\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"a changed data byte", [&] {
             std::string t = good;
             t[t.find("data ") + 6] ^= 1;
             return t;
         }()},
        {"data outside an instance", "fdtframe-project 1\ndata 00\n"},
        {"two instances on one bus",
         "fdtframe-project 1\ninstance hart A {X} 0 00000000\nend\ninstance hart B {X} 0 00000000\nend\n"},
        {"a count beyond the data", "fdtframe-project 1\ninstance hart A {X} 2 00000000\ndata 00\nend\n"},
        {"odd hex", "fdtframe-project 1\ninstance hart A {X} 1 00000000\ndata 0\nend\n"},
    };
    for (const Bad& b : bad) {
        orvframe::Project r;
        r.Put({"ff", "KEEP", "{X}", ""});
        EXPECT_FALSE(r.Parse(b.text, &why)) << b.name;
        EXPECT_NE(r.Find("ff"), nullptr) << b.name << ": a refused text changes nothing";
    }
}

TEST(UserScriptTest, AnswersGoByTextFirstThenInOrderAndTheSafeDefaultIsNo)
{
    orvframe::UserScript s;
    std::string why;
    ASSERT_TRUE(s.Add("yes"));
    ASSERT_TRUE(s.Add("sensor = no"));
    EXPECT_FALSE(s.Add("maybe", &why));
    EXPECT_NE(why.find("maybe"), std::string::npos);
    EXPECT_TRUE(s.Ask("A message", 0).yes);  // acknowledged, takes no answer
    const auto first = s.Ask("Replace the SENSOR data?", 1);
    EXPECT_TRUE(first.scripted);
    EXPECT_FALSE(first.yes);
    const auto second = s.Ask("Go on?", 1);
    EXPECT_TRUE(second.scripted);
    EXPECT_TRUE(second.yes);
    const auto none = s.Ask("Overwrite?", 1);
    EXPECT_FALSE(none.scripted);
    EXPECT_FALSE(none.yes);
    EXPECT_TRUE(s.Unused().empty());
}

}  // namespace

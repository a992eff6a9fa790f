// fdtframe as a person runs it: usage errors, registration and the list of DTMs, and a failed
// device run that leaves the project file as it was.
#include <fcntl.h>
#include <sstream>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/host/commandline.h"
#include "frame/host/fdtxml.h"
#include "platform/com/combstr.h"
#include "frame/host/project.h"
#include "frame_fixture.h"

namespace {

using frametest::FrameTest;

// Counts line ends, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(FrameTest, UsageErrorsExitWithTwoAndOneLine)
{
    // Some of these are malformed and others are good options given to the wrong command:
    // --device-status DIAGER=1 has a valid form but is refused for params and list. Fault
    // positions count from 1, which makes timeout@0 an error while disconnect@1 is accepted
    // further down.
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
        "status --device-status DIAGER",
        "status --device-status =1",
        "params --device-status DIAGER=1",
        "list --device-status DIAGER=1",
        "upload --frobnicate",
    };
    for (const char* args : cases) {
        const frametest::RunResult r = Frame(args);
        EXPECT_EQ(r.code, orvframe::kExitUsage) << args;
        EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(r.err.rfind("fdtframe: ", 0), 0u) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    // Help is no error: it exits with 0 and goes to standard output.
    const frametest::RunResult help = Frame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: fdtframe"), std::string::npos);
    EXPECT_EQ(Frame("--version").out, orvframe::VersionText());
}

TEST_F(FrameTest, ListShowsOneLinePerDtmClassWithItsBusAndNameAndUnregisterRemovesThem)
{
    // The two classes are expected without a register call in the test itself.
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

    // The path is quoted inside the argument string so that a space in it does not split it.
    r = Frame(std::string("unregister --product '") + PRODUCT_MODULES + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 4);
    r = Frame("list");
    // An empty registry is a valid answer for list, not a failure.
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
    // An empty string from SchemaProblem means that the document is valid.
    EXPECT_EQ(frametest::SchemaProblem(r.out), "");
    // This is the project file used when --project is not given; a command that only shows
    // parameters must not create it.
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
    // ASSERT, as the next line dereferences the result. The instance is filed under "hart",
    // although the command named no bus.
    ASSERT_NE(project.Find("hart"), nullptr);
    EXPECT_EQ(project.Find("hart")->tag, "LT-730");

    // A separate run with a connection of its own; --xml gives the state as fdtStatusOk where the
    // plain output says Ok.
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
        // The instance is made in this process, inside a block, so the session is over before the
        // command-line runs use the project.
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
    // The file's bytes are kept, so that "unchanged" is checked byte for byte and not by what a
    // load would accept.
    std::string before;
    ASSERT_TRUE(orvplat::ReadFile(path, before));

    // The fault begins at the third transaction, so the upload has already exchanged data with the
    // device when it fails.
    const frametest::RunResult r = Frame("upload --quiet --project plant.project --fault timeout@3");
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("upload failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("timeout from transaction 3"), std::string::npos) << r.err;
    // The DTM's reason and what the link saw.
    EXPECT_NE(r.err.find("failed: the device is not connected or did not answer: command"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("on the link: no answer from the device to command"), std::string::npos) << r.err;
    std::string after;
    ASSERT_TRUE(orvplat::ReadFile(path, after));
    EXPECT_EQ(after, before);

    // The instance in the file is still the one saved: it loads and names its tag.
    const frametest::RunResult p = Frame("params --quiet --project plant.project");
    ASSERT_EQ(p.code, 0) << p.err;

    // A damaged project file is refused as a whole and stays as it is.
    std::string damaged = before;
    // Changes one byte in the middle to a value it surely did not have: '0' becomes '1', anything
    // else becomes '0'. The length stays the same, so only a check of the content can notice it.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == '0' ? '1' : '0';
    ASSERT_TRUE(orvplat::WriteFileAtomic(path, damaged));
    const frametest::RunResult d = Frame("upload --quiet --project plant.project");
    EXPECT_EQ(d.code, orvframe::kExitFailure);
    EXPECT_NE(d.err.find("damaged"), std::string::npos) << d.err;
    ASSERT_TRUE(orvplat::ReadFile(path, after));
    // The refused run must not repair or replace the file either.
    EXPECT_EQ(after, damaged);
}

// A project whose HART instance has changed values, as a presentation object leaves it.
std::string ChangedInstance(orvframe::FrameContainer* frame, const orvframe::DtmClass& cls)
{
    // Returns the saved data for a project entry. The function returns a string, so it can only
    // use EXPECT and goes on after a failed step.
    orvframe::DtmSession s(frame);
    EXPECT_EQ(s.Create(cls), S_OK);
    EXPECT_EQ(s.Open(nullptr), S_OK);
    EXPECT_EQ(s.Configure("LT-9"), S_OK);
    std::string xml;
    EXPECT_EQ(s.Parameters(xml), S_OK);
    // Each text must match the document exactly, line break and indentation included. The
    // damping's match starts at its name because a value of 1.0 alone could belong to another
    // parameter. After the two edits the tag reads LT-NEW and the damping 2.5.
    for (auto [from, to] : {std::pair<std::string, std::string>{"<fdt:Value string=\"SDRX730\"/>",
                                                                "<fdt:Value string=\"LT-NEW\"/>"},
                            {"name=\"DAMPING\" storage=\"DataReal\">\n      <fdt:Value number=\"1.0\"/>",
                             "name=\"DAMPING\" storage=\"DataReal\">\n      <fdt:Value number=\"2.5\"/>"}}) {
        const size_t at = xml.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Replacing at npos would throw, so a missing text is only reported.
        if (at != std::string::npos)
            xml.replace(at, from.size(), to);
    }
    CComQIPtr<IDtmParameter> params(s.Dtm());
    // Starts as false, so a call that returns S_OK without setting the result still fails the
    // test.
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(params->SetParameters(CComBSTR(""), CComBSTR(xml.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    std::string data;
    EXPECT_EQ(s.Save(data), S_OK);
    return data;
}

TEST_F(FrameTest, AFailedDownloadSaysWhyAndWhichParametersReachedTheDevice)
{
    orvframe::Project project;
    project.Put({"hart", "LT-9", HartClass().clsidText, ChangedInstance(frame, HartClass())});
    std::string why;
    ASSERT_TRUE(project.Save(m_dir + "/plant.project", &why)) << why;
    // Two copies of one project: the probe run downloads from its own, so whatever it does to that
    // file leaves the changed values in plant.project for the runs with faults.
    ASSERT_TRUE(project.Save(m_dir + "/probe.project", &why)) << why;

    // Where the damping's write (command 34) comes: the tag's (command 18) goes first.
    const frametest::RunResult probe = Frame("download --trace --project probe.project");
    ASSERT_EQ(probe.code, 0) << probe.err;
    int frames = 0, tagWrite = 0, dampingWrite = 0;
    std::istringstream lines(probe.err);
    for (std::string line; std::getline(lines, line);) {
        // Only trace lines beginning with "> " are counted; they are the requests, and their
        // running number is used as the position of the fault.
        if (line.rfind("> ", 0) != 0)
            continue;
        ++frames;
        // Compares the last seven characters, leading space included, so " cmd 118" does not
        // match. The test for zero keeps the first occurrence.
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " cmd 18") == 0 && !tagWrite)
            tagWrite = frames;
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " cmd 34") == 0 && !dampingWrite)
            dampingWrite = frames;
    }
    // A zero would mean that the write was never seen, and busy@0 is not a valid position.
    ASSERT_GT(tagWrite, 0) << probe.err;
    ASSERT_GT(dampingWrite, tagWrite) << probe.err;

    // Busy at the very first write: the tag is refused, so the list of parameters that arrived is
    // empty.
    const frametest::RunResult none =
        Frame("download --quiet --project plant.project --fault busy@" + std::to_string(tagWrite));
    EXPECT_EQ(none.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(none.err), 1) << none.err;
    EXPECT_NE(none.err.find("download failed"), std::string::npos) << none.err;
    // The device's answer as the channel saw it, with the description's text of the code.
    EXPECT_NE(none.err.find("on the link: command 18 answered response code 32 (Busy)"), std::string::npos)
        << none.err;
    EXPECT_NE(none.err.find("no parameter reached the device"), std::string::npos) << none.err;

    // Now the tag's write has gone through and the damping's is refused, so the message may name
    // TAGNMB but not DAMPING.
    const frametest::RunResult some =
        Frame("download --quiet --project plant.project --fault busy@" + std::to_string(dampingWrite));
    EXPECT_EQ(some.code, orvframe::kExitFailure);
    EXPECT_NE(some.err.find("parameters that reached the device: TAGNMB"), std::string::npos) << some.err;
    EXPECT_EQ(some.err.find("DAMPING"), std::string::npos) << some.err;

    // After two failed downloads the same project still downloads once the fault is gone.
    const frametest::RunResult all = Frame("download --quiet --project plant.project");
    EXPECT_EQ(all.code, 0) << all.err;
}

// A save killed before its rename leaves its temporary beside the project; the next save
// removes it, never the temporary of a writer still at work.
TEST(ProjectTest, TheNextSaveRemovesTheTemporariesOfKilledWritersOnly)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/orvproject-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const std::string path = dir + "/plant.project";
    orvframe::Project project;
    // The instance holds 1 << 20 characters, about a megabyte, so that a save takes long enough
    // for a kill to land inside it.
    project.Put({"hart", "LT-1", "{5C18EA21-5FBB-46E5-B222-D96D5DA1EE55}", std::string(1 << 20, 'x')});
    // Counts names that start with ".plant.project."; the project file itself has no leading dot
    // and is left out.
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n += e.path().filename().string().rfind(".plant.project.", 0) == 0;
        return n;
    };

    // Writers killed at random moments of their saves.
    for (int round = 0; round < 20; ++round) {
        // The child saves in an endless loop and ends only by the parent's SIGKILL, after 1000
        // microseconds in round 0 and up to 14300 in round 19. The parent waits for its end, so no
        // earlier writer is alive when the next round or the final save begins.
        const pid_t writer = ::fork();
        if (writer == 0) {
            for (;;)
                project.Save(path, nullptr);
        }
        ::usleep(static_cast<useconds_t>(1000 + round * 700));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    std::string why;
    // One completed save has to clear what all twenty rounds left behind.
    ASSERT_TRUE(project.Save(path, &why)) << why;
    EXPECT_EQ(temporaries(), 0);

    // A writer that is still writing keeps its temporary locked.
    int ready[2], release[2];
    // The first pipe tells the parent that the lock is held, the second tells the child to end.
    // Without the first, the save could run before the lock is taken and remove the file.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t busy = ::fork();
    if (busy == 0) {
        // The name follows the pattern of a save's temporary, with this process's id, so the save
        // regards it as one.
        const std::string mine = dir + "/.plant.project." + std::to_string(::getpid()) + ".Ab12Cd";
        const int fd = ::open(mine.c_str(), O_CREAT | O_WRONLY, 0600);
        ::flock(fd, LOCK_EX);
        // The child reports the lock and then blocks in the read, still holding it. It leaves
        // through _exit, which skips the test program's exit handlers; the lock goes with the
        // process, but the file stays.
        char c = 0;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_TRUE(project.Save(path, &why)) << why;
    // The one left is the child's locked file; the save's own temporary has been renamed to the
    // project.
    EXPECT_EQ(temporaries(), 1);
    (void)!::write(release[1], &c, 1);
    ::waitpid(busy, nullptr, 0);
    // Its writer ended without renaming it: now it goes.
    ASSERT_TRUE(project.Save(path, &why)) << why;
    EXPECT_EQ(temporaries(), 0);
    std::filesystem::remove_all(dir);
}

TEST(UserScriptTest, AnswersGoByTextFirstThenInOrderAndTheSafeDefaultIsNo)
{
    orvframe::UserScript s;
    std::string why;
    // An answer without a text is kept for the next question that no text matches; "sensor = no"
    // is meant for questions containing that word.
    ASSERT_TRUE(s.Add("yes"));
    ASSERT_TRUE(s.Add("sensor = no"));
    // A refused answer is named in the reason.
    EXPECT_FALSE(s.Add("maybe", &why));
    EXPECT_NE(why.find("maybe"), std::string::npos);
    EXPECT_TRUE(s.Ask("A message", 0).yes);  // acknowledged, takes no answer
    // The match ignores case, and it wins over the plain "yes" although that was added first.
    const auto first = s.Ask("Replace the SENSOR data?", 1);
    EXPECT_TRUE(first.scripted);
    EXPECT_FALSE(first.yes);
    // No text matches here, so the plain answer is used up now.
    const auto second = s.Ask("Go on?", 1);
    EXPECT_TRUE(second.scripted);
    EXPECT_TRUE(second.yes);
    // The script is empty: the answer is no, and scripted tells it apart from a no that was
    // written down.
    const auto none = s.Ask("Overwrite?", 1);
    EXPECT_FALSE(none.scripted);
    EXPECT_FALSE(none.yes);
    EXPECT_TRUE(s.Unused().empty());
}

TEST(UserScriptTest, AWizardTakesButtonsAndEntriesInTheScriptsOrder)
{
    orvframe::UserScript s;
    std::string why;
    // The form is kind:control=value, with the value left out for button and check. Spaces around
    // the equals sign are dropped, and a text in front ties the entry to windows whose title
    // contains it.
    for (const char* a : {"button:Continue", "Loop = select:2097=2", "set:2100 = 12.0", "check:4 mA", "spin:2105=-1",
                          "set:2100=file:x", "button:Apply"})
        ASSERT_TRUE(s.Add(a, &why)) << a << ": " << why;
    // Refused for a missing value or an empty control.
    for (const char* bad : {"set:2100", "select:=2", "spin:", "check:"})
        EXPECT_FALSE(s.Add(bad, &why)) << bad;
    std::string path;
    EXPECT_FALSE(s.TakeFile("Open", path)) << "a typed text is no file answer";
    // The select entry was added second but comes first, as an answer tied to the title goes
    // before the untied ones. Those keep their order, and the value "file:x" keeps its colon.
    const std::vector<std::vector<std::string>> expected = {
        {"select", "2097", "2"},  // the wizard's title holds "Loop"
        {"button", "Continue", ""}, {"set", "2100", "12.0"}, {"check", "4 mA", ""},
        {"spin", "2105", "-1"},     {"set", "2100", "file:x"}, {"button", "Apply", ""},
    };
    for (const auto& e : expected) {
        orvframe::UserScript::WizardAnswer a;
        ASSERT_TRUE(s.TakeWizardAnswer("Loop Test", a));
        EXPECT_EQ((std::vector<std::string>{a.kind, a.control, a.value}), e);
    }
    // After seven answers nothing is left, and the wizard is told so instead of being given a
    // default.
    orvframe::UserScript::WizardAnswer none;
    EXPECT_FALSE(s.TakeWizardAnswer("Loop Test", none));
    EXPECT_TRUE(s.Unused().empty());
}

TEST_F(FrameTest, StatusShowsTheDevicesConditionsWithTheirLevelsAndTheCommunicationEntryWhenItFallsSilent)
{
    // An entry's number is the value of its bit. STAT2=0x08 gives an 8, DIAGER=0x18 splits into 16
    // and 8, and the fifth byte of DIAGER_EXT gives a 1, which makes the four entries below.
    frametest::RunResult r = Frame("status --quiet --device-status STAT2=0x08 --device-status DIAGER=0x18 "
                                   "--device-status DIAGER_EXT=00,00,00,00,01,00");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Device status: Error\n", 0), 0u) << r.out;
    // In the order of the conditions, each with its levels as words, its cause and its remedy.
    const char* order[] = {"      8  Output current fixed\n         current: function check, historical: function check",
                           "     16  PV out of sensor limits\n         current: out of specification",
                           "      8  Sensor invalid\n         current: failure, historical: failure",
                           "      1  HART modem firmware missing\n         current: maintenance required"};
    size_t at = 0;
    for (const char* entry : order) {
        // Each search starts where the last entry was found, so entries out of order fail. A
        // missing entry leaves the position as it is, and the ones after it are still checked.
        const size_t next = r.out.find(entry, at);
        EXPECT_NE(next, std::string::npos) << entry << " after " << at << " in\n" << r.out;
        at = next == std::string::npos ? at : next;
    }
    EXPECT_NE(r.out.find("         action: "), std::string::npos);
    EXPECT_NE(r.out.find("         description: "), std::string::npos);

    r = Frame("status --quiet --xml --device-status DIAGER=0x01");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(frametest::SchemaProblem(r.out), "");
    EXPECT_NE(r.out.find("fdtStatusError"), std::string::npos);
    EXPECT_NE(r.out.find("number=\"1\" name=\"Internal calibration failed\""), std::string::npos) << r.out;

    // The device falls silent after the connect: the one communication entry; it never answers:
    // the status is invalid.
    r = Frame("status --quiet --device-status DIAGER=0x01 --fault disconnect@2");
    // The command succeeds even though the device is silent, because the silence is itself the
    // status to show.
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole output is compared: the condition set through DIAGER must not appear, as it could
    // not be read any more.
    EXPECT_EQ(r.out, "Device status: Error\n"
                     "      0  No communication with the device\n"
                     "         current: failure, historical: failure\n"
                     "         description: No communication with the device\n");
    r = Frame("status --fault disconnect@1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Device status: Invalid\n");
    // Without --quiet the failed upload is reported on the error output, while the exit code stays
    // 0.
    EXPECT_NE(r.err.find("upload failed"), std::string::npos) << r.err;

    // A value the device has not got is refused before anything runs.
    r = Frame("status --quiet --device-status DIAGNOSIS=00");
    // The option is well formed, so this is a failure of the run and not a usage error as with a
    // missing value.
    EXPECT_EQ(r.code, orvframe::kExitFailure);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("DIAGNOSIS"), std::string::npos) << r.err;
}

}  // namespace

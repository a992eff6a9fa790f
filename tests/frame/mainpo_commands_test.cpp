// fdtframe's presentation commands on the DTM's own main presentation object: its tree on HART
// and Beamlink2, on line and off line, the factory tree, and a picture of the whole object.
#include <filesystem>

#include "frame/host/commandline.h"
#include "frame_fixture.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/window.h"

namespace {

// Runs within one test share the test's folder, so a file or project written by one is there for
// the next; each test starts with a fresh folder.
class MainPOCommands : public frametest::FrameTest {
protected:
    frametest::RunResult Run(const std::string& args) { return Frame(args + " --quiet"); }
};

TEST_F(MainPOCommands, TreeShowsTheTransmittersTreeOnEveryBusOnAndOffLine)
{
    // The online flag drives the two rows that must vanish with --offline; the other rows are
    // expected in all four runs.
    struct Case {
        const char* args;
        const char* title;
        bool online;
    } cases[] = {
        {"tree", "Tree of SDRX730-hart (Orvfdtqlm730_3l.QLM730POOCX)\n", true},
        {"tree --offline", "Tree of SDRX730-hart (Orvfdtqlm730_3l.QLM730POOCX)\n", false},
        {"tree --bus beamlink2", "Tree of SDRX730-beamlink2 (Orvfdtqlm730_3l.QLM730POOCX)\n", true},
        {"tree --bus beamlink2 --offline", "Tree of SDRX730-beamlink2 (Orvfdtqlm730_3l.QLM730POOCX)\n", false},
    };
    for (const Case& c : cases) {
        const frametest::RunResult r = Run(c.args);
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the title must be the first output.
        EXPECT_EQ(r.out.rfind(c.title, 0), 0u) << r.out;
        // Both rows are matched as one string, so Identifier must follow its group directly and
        // carry the asterisk.
        EXPECT_NE(r.out.find("  1 Parameterization [group]\n*   2 Identifier [page]\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("    9 Sensor [page]\n    10 Displacer [page]\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  130 Report [group]\n"), std::string::npos) << r.out;
        // The diagnosis levels show as the status items' icons, on line only.
        EXPECT_EQ(r.out.find("    56 Status View [level 4]\n") != std::string::npos, c.online) << r.out;
        // As with the status level, equality with the flag requires the group on line and forbids
        // it off line.
        EXPECT_EQ(r.out.find("  140 Advanced [group]\n") != std::string::npos, c.online) << r.out;
    }
    // The factory tree replaces the normal one instead of extending it, so Parameterization must
    // be absent.
    const frametest::RunResult factory = Run("tree --factory");
    ASSERT_EQ(factory.code, 0) << factory.err;
    EXPECT_EQ(factory.out.find("1 Parameterization"), std::string::npos) << factory.out;
    EXPECT_NE(factory.out.find("  170 Factory [group]\n    171 Basic Config [page]\n    172 Sensor [page]\n"),
              std::string::npos)
        << factory.out;
}

TEST_F(MainPOCommands, PagePicturesTheHeaderTheTreeAndThePageArea)
{
    const frametest::RunResult r = Run("page 56 --png po.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 56 Status View\n");
    HBITMAP picture = orvplat::LoadBitmapFile(m_dir + "/po.png");
    // The drawing calls below need a valid bitmap, so a picture that cannot be read back ends the
    // test here.
    ASSERT_TRUE(picture);
    BITMAP info{};
    ASSERT_TRUE(::GetObject(picture, sizeof info, &info));
    // The minimum size also ensures that the sampled points, which reach down to y = 300, lie
    // inside the picture.
    EXPECT_GT(info.bmWidth, 600);
    EXPECT_GT(info.bmHeight, 400);
    // Pixels can be read only through a device context holding the bitmap. The previous object is
    // kept so that it can be selected back before the picture is deleted.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, picture);
    // The sensor variant's picture in the header (the green of its display), text in the tree.
    int display = 0, tree = 0;
    // Counts exact matches of one colour among the 6400 pixels of the top left corner; each true
    // comparison adds 1.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            display += ::GetPixel(dc, x, y) == RGB(186, 214, 170);
    // The pixel at (5, 300) serves as the background colour, and each pixel of the tree area that
    // differs from it counts as drawn.
    for (int y = 90; y < 300; ++y)
        for (int x = 10; x < 90; ++x)
            tree += ::GetPixel(dc, x, y) != ::GetPixel(dc, 5, 300);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
    // The thresholds are low on purpose, 21 of 6400 and 201 of 16800 pixels, so small differences
    // in rendering do not matter.
    EXPECT_GT(display, 20);
    EXPECT_GT(tree, 200);
}

TEST_F(MainPOCommands, PageOpensTheDeviceCommandsByTheirIdAndTheAuditTrailFromTheToolbar)
{
    // Item 144 is served outside the tree: the mode command carries each button's function.
    struct Case {
        // A button may be named by its control number or by its caption, as Calibrate shows.
        const char* button;
        // D3 is the command number, 211 in decimal. In D3 02 04 00 two data bytes follow: function
        // 4, option 0.
        const char* request;  // the mode command's data: byte count, function, option
    } cases[] = {{"2260", "D3 02 01 00"}, {"2263", "D3 02 02 00"}, {"Calibrate", "D3 02 04 00"}};
    for (const Case& c : cases) {
        const frametest::RunResult r = Run(std::string("page 144 --trace --click ") + c.button);
        ASSERT_EQ(r.code, 0) << c.button << ": " << r.err;
        // The trace goes to stderr, so the request is looked for there even though the run
        // succeeded.
        EXPECT_NE(r.err.find(std::string(c.request)), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("page 144 (outside the tree)\n"), std::string::npos) << r.out;
    }
    // This run has no trace, so on Beamlink2 only the exit code and the picture are checked.
    const frametest::RunResult beamlink2 = Run("page 144 --bus beamlink2 --click 2261 --png cmd.png");
    ASSERT_EQ(beamlink2.code, 0) << beamlink2.err;
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/cmd.png"));

    const frametest::RunResult audit = Run("page audit --check 2191 --png audit.png");
    ASSERT_EQ(audit.code, 0) << audit.err;
    EXPECT_EQ(audit.out, "page audit Audit Trail\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/audit.png"));

    // An item that neither the tree nor the object serves must fail by name instead of showing an
    // empty page.
    const frametest::RunResult none = Run("page 999");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("shows nothing for item 999"), std::string::npos) << none.err;
}

TEST_F(MainPOCommands, TheOutputPageWritesTheRangeAndTheAddressAndRefusesAnAddressAbove63)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        const frametest::RunResult r = Run(std::string("page 5 --bus ") + bus +
                                           " --set 3758=30 --click 3566 --set 3774=5 --apply --png out.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 5 Output\n");
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/out.png"));
        // Removing the picture keeps the second bus from passing on the file left by the first.
        std::filesystem::remove(m_dir + "/out.png");
    }
    // 64 is the first value above the permitted addresses. No bus is given, so this runs on HART,
    // the default.
    const frametest::RunResult refused = Run("page 5 --set 3774=64 --apply");
    EXPECT_EQ(refused.code, 1) << refused.err;
}

TEST_F(MainPOCommands, TheCharacterizationPageAddsAPointSendsTheCountAfterThePointsAndKeepsTheCurveInAFile)
{
    for (const char* bus : {"hart", "beamlink2"}) {
        SCOPED_TRACE(bus);
        const frametest::RunResult r = Run(std::string("page 4 --bus ") + bus +
                                           " --trace --select 2159=2 --set 2166=50 --set 2165=40 --click 2155 --apply"
                                           " --png char.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "page 4 Characterization\n");
        // The new last point (index 2), then the count of 3.
        const size_t point = r.err.find("C6 04 02 64 00");
        // Both requests are command 198, C6 in hex, told apart by their byte counts. The points
        // have indexes 0 to 2, hence the 03 that ends this one.
        const size_t count = r.err.find("C6 02 60 03");
        // Both must be checked for npos before the comparison: a missing count would be the
        // largest size_t and let the order test pass.
        EXPECT_NE(point, std::string::npos) << r.err;
        EXPECT_NE(count, std::string::npos) << r.err;
        EXPECT_LT(point, count);
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/char.png"));
        std::filesystem::remove(m_dir + "/char.png");
    }
    const std::string file = m_dir + "/c.chr";
    // The first run saves the curve and the later one loads that same file, so the pair also shows
    // that the program can read what it wrote.
    ASSERT_EQ(Run("page 4 --select 2159=2 --click 2244 --file " + file).code, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The size less five must be a multiple of five: 20 bytes leave 15 and pass, 22 leave 17 and
    // fail with remainder 2.
    EXPECT_EQ((std::filesystem::file_size(file) - 5) % 5, 0u);
    const frametest::RunResult load = Run("page 4 --select 2159=2 --click 2243 --file " + file);
    EXPECT_EQ(load.code, 0) << load.err;
}

}  // namespace

// The trend view's files on the page shown standalone with its chart: a trend file written
// and read byte for byte (the long and the UTF-16 string forms, refused formats, no samples,
// damaged and truncated files, more curves than the chart holds) and the text export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/pages/TrendViewPage.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/mfc/archive.h"
#include "platform/trend/trendchart.h"
#include "platform/win32/fileio.h"
#include "tests/base/satellite_fixture.h"
#include "tests/support/framedialog.h"
#include "tests/support/registrymanager.h"

namespace {

// Stands for a gap: a stamp for which a curve has no value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kJan1 = 46023.0;  // 2026-01-01 00:00 UTC
// Times are counted in days, so a second is the 86400th part of 1.
constexpr double kSecond = 1.0 / 86400.0;

// A trend file as the format says, field by field.
class TrendBytes {
public:
    TrendBytes& U16(unsigned v) { return Raw(v, 2); }
    TrendBytes& U32(unsigned long v) { return Raw(v, 4); }
    // Goes through the unsigned 32-bit type, so a negative number keeps its bit pattern and is not
    // widened with its sign.
    TrendBytes& I32(int v) { return Raw(static_cast<uint32_t>(v), 4); }
    TrendBytes& F64(double v)
    {
        // Copies the bits of the double unchanged, so a NaN is written with exactly the pattern it
        // has in memory.
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        return Raw(bits, 8);
    }
    // An archive string in its single-byte form.
    TrendBytes& Str(const std::string& s)
    {
        Length(s.size());
        bytes += s;
        return *this;
    }
    // The UTF-16 form: 255, 0xFFFE, then the length in 16-bit units.
    TrendBytes& Wide(const std::string& ascii)
    {
        // The length counts 16-bit units and not bytes: "Current [mA]" has length 12 and takes 24
        // bytes. Each character gets a zero high byte, so this works for ASCII text only.
        Raw(0xFF, 1).U16(0xFFFE);
        Length(ascii.size());
        for (char c : ascii)
            Raw(static_cast<unsigned char>(c), 2);
        return *this;
    }
    std::string bytes;

private:
    // Writes the lowest byte first: 300 is 0x012C and becomes 2C 01 in two bytes.
    TrendBytes& Raw(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    void Length(size_t n)
    {
        // Three forms by length: 12 takes one byte, 300 takes 255 and two bytes, and from 0xFFFE
        // on a further marker 0xFFFF and four bytes follow. 0xFFFE itself cannot be written as a
        // two-byte length, because there it marks the UTF-16 form.
        if (n < 0xFF)
            Raw(n, 1);
        else if (n < 0xFFFE)
            Raw(0xFF, 1).U16(static_cast<unsigned>(n));
        else
            Raw(0xFF, 1).U16(0xFFFF).U32(n);
    }
};

// Ten characters and 290 more make 300, which is beyond what the one-byte length can say.
const std::string kLongLabel = "Level [m] " + std::string(290, 'x');

// The parts of the file that vary between tests; the defaults give a file that the page accepts.
struct Golden {
    bool wide = false;        // labels in the UTF-16 form
    int secondVisible = 0;    // as saved; a loaded curve is always shown
    WORD version = 2;
};

// Two curves of three samples: the first with a 300-character label and a gap, the second hidden.
std::string GoldenFile(const Golden& g)
{
    TrendBytes b;
    // The head holds the format and version, the base name, the device type, the number of curves
    // and the time range shown. For each curve its label, value range and visibility follow.
    b.U16(1).U16(g.version).Str("lt.abc1.TANK1#").Str("lt.abc1").U16(2).F64(kJan1).F64(kJan1 + 60 * kSecond);
    (g.wide ? b.Wide(kLongLabel) : b.Str(kLongLabel)).F64(4).F64(20).I32(1);
    (g.wide ? b.Wide("Current [mA]") : b.Str("Current [mA]")).F64(3.5).F64(21).I32(g.secondVisible);
    // The sample count comes after the curve heads. Then come all the stamps, and after them the
    // values curve by curve, not sample by sample.
    b.U32(3);
    for (int k = 0; k < 3; ++k)
        b.F64(kJan1 + k * kSecond);
    b.F64(10.25).F64(11.5).F64(kNaN);
    b.F64(4).F64(12).F64(20);
    return b.bytes;
}

// A window that holds the page, as the page host's page area does.
struct PageArea {
    PageArea() { EXPECT_TRUE(window.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr)); }
    ~PageArea() { window.DestroyWindow(); }
    CWnd window;
};

class TrendFileTest : public basetest::SatelliteTest {
protected:
    // The description and the two variables must be in the document before the page is created,
    // because the page forms its file name from them: "LT (ABC) 1" becomes "lt.abc1" and "TANK 1?"
    // becomes "TANK1#".
    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        CString why;
        ASSERT_TRUE(doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml", &why)) << why.GetString();
        ASSERT_TRUE(doc.SetVariable("_DTMDevtype", "LT (ABC) 1"));
        ASSERT_TRUE(doc.SetVariable("TAGNMB", "TANK 1?"));
        doc.ConnectDTMPO(&po);
        ASSERT_TRUE(page.Create(CTrendViewPage::kDialogId, &host.window));
        ASSERT_TRUE(page.GetTrendViewer());
        dir = registry.dir;
    }
    void TearDown() override
    {
        // The page's window is destroyed before the base fixture takes down what it set up.
        page.DestroyWindow();
        basetest::SatelliteTest::TearDown();
    }

    std::string Path(const char* name) const { return dir + "/" + name; }
    void Write(const char* name, const std::string& bytes) const
    {
        ASSERT_TRUE(orvplat::WriteFileAtomic(Path(name), bytes));
    }
    std::string Read(const char* name) const
    {
        std::string bytes;
        EXPECT_TRUE(orvplat::ReadFile(Path(name), bytes));
        return bytes;
    }
    // Loads a file into the page: its refusal (0 when taken) or -1 for an archive error.
    int Load(const char* name)
    {
        CFile file;
        EXPECT_TRUE(file.Open(Path(name).c_str(), CFile::modeRead | CFile::typeBinary));
        // Stays -1 when the load throws, which keeps an archive error apart from the refusal codes
        // 102 and 103.
        int result = -1;
        try {
            result = static_cast<int>(page.LoadTrendFile(file));
        } catch (CArchiveException* e) {
            // The exception arrives as a pointer that the catcher has to release with Delete.
            e->Delete();
        }
        // Abort closes the file without throwing, which suits both a finished load and one that
        // broke off.
        file.Abort();
        return result;
    }
    void Save(const char* name)
    {
        CFile file;
        ASSERT_TRUE(file.Open(Path(name).c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        page.SaveTrendFile(file);
        // Closed before the test reads the file back, so all the bytes have arrived by then.
        file.Close();
    }
    void Export(const char* name)
    {
        CFile file;
        ASSERT_TRUE(file.Open(Path(name).c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        page.ExportTrendFile(file);
        file.Close();
    }
    orvplat::trend::ChartState Chart() const
    {
        // A copy of the chart's state at this moment; a test has to ask again after each change.
        orvplat::trend::ChartState state;
        EXPECT_TRUE(orvplat::trend::GetChartState(page.GetTrendViewer()->m_hWnd, state));
        return state;
    }

    // Sets up the directory for the test files but no registry manager, which the last test relies
    // on for the refusal of the dialogs.
    orvtest::RegistryManagerSetup registry{false};
    orvtest::DialogAgent agent;
    // Refers to the agent and so has to be declared after it. In the same way the page comes after
    // the document and the host window, which then outlive it.
    orvplat::ScopedUserAgent agentScope{agent};
    OrvFDT::FDTXmtrDoc doc;
    orvtest::CEmptyFrameDialog po;
    PageArea host;
    CTrendViewPage page{&doc};
    std::string dir;
};

TEST_F(TrendFileTest, AGoldenFileIsReadAndWrittenByteForByteInBothStringForms)
{
    // Set up from the document before anything is loaded; no business object, no curves.
    EXPECT_EQ(page.GetFileBaseName(), "lt.abc1.TANK1#");
    EXPECT_EQ(page.GetDeviceType(), "lt.abc1");
    EXPECT_EQ(page.GetCurveCount(), 0);

    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16 labels" : "single-byte labels");
        // The second curve is written as hidden, so the later check that it is visible really
        // tests the load.
        Write("in.trd", GoldenFile(Golden{wide, 0}));
        ASSERT_EQ(Load("in.trd"), 0);
        EXPECT_EQ(page.GetCurveCount(), 2);
        EXPECT_FALSE(page.IsRecording());
        const orvplat::trend::ChartState chart = Chart();
        EXPECT_EQ(chart.model.scales[0].text, kLongLabel);
        EXPECT_EQ(chart.model.scales[1].text, "Current [mA]");
        EXPECT_EQ(chart.model.scales[1].range.actualMin, 3.5);
        EXPECT_EQ(chart.model.axis.range.actualMax, kJan1 + 60 * kSecond);
        EXPECT_TRUE(chart.model.curves[1].visible);  // hidden when saved, shown when loaded
        // The file has two curves, so the third slot of the chart must be switched off.
        EXPECT_FALSE(chart.model.curves[2].enabled);
        ASSERT_EQ(chart.model.stamps.size(), 3u);
        EXPECT_TRUE(std::isnan(chart.model.curves[0].values[2]));
        EXPECT_EQ(chart.model.curves[1].values[1], 12);
        CString caption;
        page.GetWindowText(caption);
        EXPECT_EQ(caption.Str(), "Trend lt.abc1.TANK1# (lt.abc1) from " + Path("in.trd"));

        // Saved again: the single-byte form, the long length for the long label, and the
        // loaded curve now visible.
        Save("out.trd");
        // Compared with a file that differs from the input in two points: the labels are in the
        // single-byte form and the second curve is marked visible. So the UTF-16 input also comes
        // out as single-byte text.
        EXPECT_EQ(Read("out.trd"), GoldenFile(Golden{false, 1}));
        const std::string bytes = Read("out.trd");
        // The first byte 255 in the file is the marker of the long label's length; the strings
        // before it are short, with one-byte lengths.
        const size_t at = bytes.find('\xFF');
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(bytes.substr(at, 3), std::string("\xFF\x2C\x01", 3));  // 255, then 300
    }
}

TEST_F(TrendFileTest, TheExportIsTheGoldenText)
{
    Write("in.trd", GoldenFile(Golden{}));
    ASSERT_EQ(Load("in.trd"), 0);
    Export("out.txt");
    // 60 seconds are 60 / 86400 = 0.000694 days, hence the end of the time range. Values are
    // padded to 12 places with two decimals, and a gap is printed as nan.
    const std::string expected = "Trend file format 1, version 2\r\n"
                                 "File: lt.abc1.TANK1#\r\n"
                                 "Device type: lt.abc1\r\n"
                                 "Curves: 2\r\n"
                                 "Time shown from: 46023.000000\r\n"
                                 "Time shown to: 46023.000694\r\n"
                                 "Curve 0: " + kLongLabel + ", shown from 4.000000 to 20.000000, visible 1\r\n"
                                 "Curve 1: Current [mA], shown from 3.500000 to 21.000000, visible 1\r\n"
                                 "Sample\tDate\tTime\t" + kLongLabel + "\tCurrent [mA]\r\n"
                                 "   0\t01/01/2026\t00:00:00\t       10.25\t        4.00\r\n"
                                 "   1\t01/01/2026\t00:00:01\t       11.50\t       12.00\r\n"
                                 "   2\t01/01/2026\t00:00:02\t         nan\t       20.00\r\n";
    EXPECT_EQ(Read("out.txt"), expected);

    // A stamp that is no date gives -1 in every field of its line.
    CTrendCurve curve(page.GetTrendViewer()->GetCurve(0));
    CTrendData data(curve.GetData());
    // Adds a fourth stamp, number 3 in the text, without any value, so both curves show a gap in
    // that line.
    data.SetXValue(1e10);
    Export("out.txt");
    const std::string text = Read("out.txt");
    EXPECT_EQ(text.substr(text.rfind("   3\t")), "   3\t-1/-1/-001\t-1:-1:-1\t         nan\t         nan\r\n");
}

TEST_F(TrendFileTest, ARefusedFormatLeavesTheChartClearedAndTheRecordingOff)
{
    Write("good.trd", GoldenFile(Golden{}));
    // A good file is loaded first so that there is something to clear; on an empty chart the
    // checks below would prove nothing.
    ASSERT_EQ(Load("good.trd"), 0);
    Write("v3.trd", GoldenFile(Golden{false, 0, 3}));
    // The version is 3 here and the format number is right, which gives a different code from the
    // wrong format number below.
    EXPECT_EQ(Load("v3.trd"), 103);
    EXPECT_TRUE(Chart().model.stamps.empty());
    EXPECT_TRUE(Chart().model.curves[1].values.empty());
    EXPECT_FALSE(page.IsRecording());
    EXPECT_EQ(page.GetFileBaseName(), "lt.abc1.TANK1#");

    std::string other = GoldenFile(Golden{});
    // Changes the low byte of the first field, so the format number reads 7 instead of 1 while the
    // version stays valid.
    other[0] = 7;
    Write("other.trd", other);
    EXPECT_EQ(Load("other.trd"), 102);
}

TEST_F(TrendFileTest, NoSamplesSaveAndExportOnlyTheirHeaders)
{
    TrendBytes b;
    // The label is short and the curve is marked visible, so nothing changes on the way through
    // the page and the saved file can be compared with the input itself.
    b.U16(1).U16(2).Str("a.b").Str("a").U16(1).F64(kJan1).F64(kJan1 + 1).Str("Level").F64(0).F64(1).I32(1).U32(0);
    Write("empty.trd", b.bytes);
    ASSERT_EQ(Load("empty.trd"), 0);
    EXPECT_EQ(page.GetCurveCount(), 1);
    Save("out.trd");
    EXPECT_EQ(Read("out.trd"), b.bytes);
    Export("out.txt");
    const std::string text = Read("out.txt");
    // The search from the end finds the column header, and nothing may follow it.
    EXPECT_EQ(text.substr(text.rfind("Sample")), "Sample\tDate\tTime\tLevel\r\n");
}

TEST_F(TrendFileTest, ADamagedOrTruncatedFileKeepsWhatWasRead)
{
    const std::string golden = GoldenFile(Golden{});
    // Cut in the second curve's values: the stamps, the first curve and one value stay.
    Write("cut.trd", golden.substr(0, golden.size() - 12));
    // The second curve's values take 3 * 8 = 24 bytes. With 12 cut off, one whole value and half
    // of the next remain, and the read breaks off in that half.
    EXPECT_EQ(Load("cut.trd"), -1);
    orvplat::trend::ChartState chart = Chart();
    EXPECT_EQ(chart.model.scales[1].text, "Current [mA]");
    EXPECT_EQ(chart.model.stamps.size(), 3u);
    EXPECT_EQ(chart.model.curves[0].values.size(), 3u);
    EXPECT_EQ(chart.model.curves[1].values.size(), 1u);
    EXPECT_FALSE(page.IsRecording());

    // A sample count the file cannot hold is refused before any stamp is read.
    std::string damaged = golden;
    // Behind the count stand three stamps and six values of 8 bytes each, so stepping back over
    // these 72 bytes and the 4 of the count gives its offset.
    const size_t n = golden.size() - 9 * 8 - 4;
    // Sets the highest byte of the count, which turns 3 into 0x7F000003, over two thousand million
    // samples.
    damaged[n + 3] = '\x7F';
    Write("count.trd", damaged);
    EXPECT_EQ(Load("count.trd"), -1);
    chart = Chart();
    EXPECT_TRUE(chart.model.stamps.empty());
    // The curve heads come before the count, so they were already taken over when the load was
    // refused.
    EXPECT_EQ(chart.model.scales[0].text, kLongLabel);

    // A string length past the end.
    TrendBytes b;
    b.U16(1).U16(2).U16(0xFFFF).U16(0);
    // Five bytes remain: format, version and a single 255, which announces a two-byte length that
    // is no longer there.
    Write("string.trd", b.bytes.substr(0, 5));
    EXPECT_EQ(Load("string.trd"), -1);
}

TEST_F(TrendFileTest, CurvesBeyondTheChartAreReadAndDropped)
{
    TrendBytes b;
    b.U16(1).U16(2).Str("a.b").Str("a").U16(12).F64(kJan1).F64(kJan1 + 1);
    // The heads of the two surplus curves stand before the sample count, so they have to be read
    // through although the chart has no place for them.
    for (int i = 0; i < 12; ++i)
        b.Str("C" + std::to_string(i)).F64(0).F64(100).I32(1);
    b.U32(2).F64(kJan1).F64(kJan1 + kSecond);
    for (int i = 0; i < 12; ++i)
        b.F64(i).F64(i + 0.5);
    Write("twelve.trd", b.bytes);
    ASSERT_EQ(Load("twelve.trd"), 0);
    EXPECT_EQ(page.GetCurveCount(), 10);
    const orvplat::trend::ChartState chart = Chart();
    EXPECT_EQ(chart.model.scales[9].text, "C9");
    // The tenth curve keeps its own values 9 and 9.5, so dropping the rest does not shift the
    // values between curves.
    EXPECT_EQ(chart.model.curves[9].values, (std::vector<double>{9, 9.5}));
    // Saved again, the file holds the ten curves the page shows.
    TrendBytes ten;
    // The count written is 10 and not the 12 of the loaded file; the heads and values are cut to
    // match.
    ten.U16(1).U16(2).Str("a.b").Str("a").U16(10).F64(kJan1).F64(kJan1 + 1);
    for (int i = 0; i < 10; ++i)
        ten.Str("C" + std::to_string(i)).F64(0).F64(100).I32(1);
    ten.U32(2).F64(kJan1).F64(kJan1 + kSecond);
    for (int i = 0; i < 10; ++i)
        ten.F64(i).F64(i + 0.5);
    Save("out.trd");
    EXPECT_EQ(Read("out.trd"), ten.bytes);
}

TEST_F(TrendFileTest, SavingGivesAShortCurveGapsForTheStampsItLacks)
{
    TrendBytes b;
    b.U16(1).U16(2).Str("a.b").Str("a").U16(2).F64(kJan1).F64(kJan1 + 1);
    b.Str("A").F64(0).F64(1).I32(1).Str("B").F64(0).F64(1).I32(1).U32(0);
    Write("two.trd", b.bytes);
    ASSERT_EQ(Load("two.trd"), 0);
    // The first curve's data carry the stamps; the second curve is given values without stamps of
    // its own.
    CTrendCurve first(page.GetTrendViewer()->GetCurve(0));
    CTrendData stamps(first.GetData());
    CTrendCurve second(page.GetTrendViewer()->GetCurve(1));
    CTrendData short_(second.GetData());
    for (int k = 0; k < 3; ++k) {
        stamps.SetXValue(kJan1 + k * kSecond);
        stamps.SetYValue(k);
    }
    // One value against three stamps: it belongs to the first stamp, and the save has to fill up
    // the other two.
    short_.SetYValue(7);
    Save("out.trd");
    TrendBytes expected;
    // Takes the loaded file without its last 4 bytes, the sample count of 0, and goes on with the
    // new count and the samples.
    expected.bytes = b.bytes.substr(0, b.bytes.size() - 4);
    expected.U32(3).F64(kJan1).F64(kJan1 + kSecond).F64(kJan1 + 2 * kSecond);
    // The second curve is written as 7 and two NaN. As the files are compared byte for byte, the
    // gap has to have the same bit pattern as kNaN.
    expected.F64(0).F64(1).F64(2).F64(7).F64(kNaN).F64(kNaN);
    EXPECT_EQ(Read("out.trd"), expected.bytes);
}

TEST_F(TrendFileTest, WithoutPrivateDialogsTheButtonsTellSoAndOpenNothing)
{
    for (int button : {2252, 2253, 2256}) {
        // Cleared for each button, so that exactly one message per click can be asked for.
        agent.shown.clear();
        // The same message that a real button sends to its parent when clicked, with the id and
        // the notification in one parameter and the button's window in the other.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(button)->m_hWnd));
        CString refusal;
        // The expected text is loaded from the resources by its id, so the test does not depend on
        // the wording.
        refusal.LoadString(119);
        ASSERT_EQ(agent.shown.size(), 1u) << button;
        EXPECT_EQ(agent.shown[0], refusal.Str()) << button;
    }
}

}  // namespace

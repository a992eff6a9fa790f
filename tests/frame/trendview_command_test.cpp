// fdtframe on the trend view of the tests' presentation object against the simulated
// transmitter: cyclic reads made to happen at once, the picture that shows them, and the trend
// file saved, loaded and exported through the page's buttons with the files given on the
// command line.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/host/commandline.h"
#include "frame_fixture.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/fileio.h"

namespace {

// A trend file as its format is written down, read field by field.
struct TrendFile {
    struct Curve {
        std::string label;
        double shownMin = 0, shownMax = 0;
        int visible = 0;
        std::vector<double> values;
    };
    std::string baseName, deviceType;
    double from = 0, to = 0;
    std::vector<Curve> curves;
    std::vector<double> stamps;

    // False when the bytes are not one whole trend file of format 1, version 2.
    bool Read(const std::string& bytes)
    {
        m_bytes = &bytes;
        m_at = 0;
        if (U(2) != 1 || U(2) != 2)
            return false;
        baseName = Str();
        deviceType = Str();
        curves.resize(U(2));
        from = F();
        to = F();
        for (Curve& c : curves) {
            c.label = Str();
            c.shownMin = F();
            c.shownMax = F();
            c.visible = static_cast<int>(U(4));
        }
        stamps.resize(U(4));
        for (double& t : stamps)
            t = F();
        for (Curve& c : curves) {
            c.values.resize(stamps.size());
            for (double& v : c.values)
                v = F();
        }
        return m_ok && m_at == bytes.size();
    }

private:
    uint64_t U(int n)
    {
        uint64_t v = 0;
        if (m_at + n > m_bytes->size()) {
            m_ok = false;
            return 0;
        }
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>((*m_bytes)[m_at + i])) << (8 * i);
        m_at += n;
        return v;
    }
    double F()
    {
        const uint64_t bits = U(8);
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // The single-byte form only: the page never writes the other.
    std::string Str()
    {
        uint64_t n = U(1);
        if (n == 0xFF) {
            n = U(2);
            if (n == 0xFFFF)
                n = U(4);
        }
        if (m_at + n > m_bytes->size()) {
            m_ok = false;
            return {};
        }
        std::string s = m_bytes->substr(m_at, n);
        m_at += n;
        return s;
    }
    const std::string* m_bytes = nullptr;
    size_t m_at = 0;
    bool m_ok = true;
};

class TrendViewCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
    }
    frametest::RunResult Trend(const std::string& args)
    {
        return Frame("page 54 --po OrvTestPO.TestPO --quiet " + args);
    }
    TrendFile ReadTrend(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(orvplat::ReadFile(m_dir + "/" + name, bytes)) << name;
        TrendFile file;
        EXPECT_TRUE(file.Read(bytes)) << name;
        return file;
    }
};

// Pixels of a picture file.
class Picture {
public:
    explicit Picture(const std::string& path) : m_bitmap(orvplat::LoadBitmapFile(path)), m_dc(CreateCompatibleDC(nullptr))
    {
        if (m_bitmap) {
            SelectObject(m_dc, m_bitmap);
            BITMAP info{};
            GetObject(m_bitmap, sizeof info, &info);
            width = info.bmWidth;
            height = info.bmHeight;
        }
    }
    ~Picture()
    {
        DeleteDC(m_dc);
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // The frame of the chart's plot: the grey rectangle of the largest extent.
    RECT Plot() const
    {
        const COLORREF grey = RGB(128, 128, 128);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != grey)
                    continue;
                int right = x, bottom = y;
                while (right + 1 < width && At(right + 1, y) == grey)
                    ++right;
                while (bottom + 1 < height && At(x, bottom + 1) == grey)
                    ++bottom;
                if (right - x > 150 && bottom - y > 100)
                    return RECT{x, y, right, bottom};
            }
        return RECT{0, 0, 0, 0};
    }
    bool Near(int x, int y, COLORREF colour) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            if (At(x, y + dy) == colour)
                return true;
        return false;
    }
    int width = 0, height = 0;

private:
    HBITMAP m_bitmap;
    HDC m_dc;
};

TEST_F(TrendViewCommands, CyclesRecordTheDevicesValuesAndThePictureShowsThem)
{
    const frametest::RunResult r = Trend("--cycles 30 --click 2253 --file t.trd --png trend.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "page 54 Trend View\n");
    const TrendFile t = ReadTrend("t.trd");
    EXPECT_EQ(t.baseName, "sondrix730.hart.SDRX730");
    EXPECT_EQ(t.deviceType, "sondrix730.hart");
    ASSERT_EQ(t.curves.size(), 5u);
    EXPECT_EQ(t.curves[1].label, "PV (OUT)");
    ASSERT_EQ(t.stamps.size(), 31u);  // the first show, then 30 cyclic reads
    EXPECT_NEAR(t.stamps.back() - t.stamps.front(), 30 * 2.5 / 86400.0, 1e-6);
    // The level moves slowly in the simulated transmitter: so does its curve.
    const std::vector<double>& level = t.curves[1].values;
    EXPECT_NE(level.front(), level.back());
    for (size_t k = 1; k < level.size(); ++k) {
        EXPECT_GT(level[k], 35.0);
        EXPECT_LT(level[k], 65.0);
        EXPECT_LT(std::fabs(level[k] - level[k - 1]), 2.0) << k;
    }

    // The picture: the level's curve (red) at its samples' places in the shown time and range.
    Picture p(m_dir + "/trend.png");
    const RECT plot = p.Plot();
    ASSERT_GT(plot.right - plot.left, 150) << "no plot in the picture";
    const TrendFile::Curve& c = t.curves[1];
    int found = 0;
    for (size_t k = 0; k < t.stamps.size(); k += 5) {
        if (t.stamps[k] < t.from)
            continue;
        const double across = (t.stamps[k] - t.from) / (t.to - t.from);
        const double up = (level[k] - c.shownMin) / (c.shownMax - c.shownMin);
        // The newest sample lies on the plot's right edge, under its frame: a pixel before it.
        const int x = std::min<int>(plot.right - 1, plot.left + std::lround(across * (plot.right - plot.left)));
        const int y = plot.bottom - static_cast<int>(std::lround(up * (plot.bottom - plot.top)));
        EXPECT_TRUE(p.Near(x, y, RGB(255, 0, 0))) << "sample " << k << " at " << x << "," << y;
        ++found;
    }
    EXPECT_GT(found, 2);
}

TEST_F(TrendViewCommands, ALoadedFileIsShownAndExportedAsItWasSaved)
{
    ASSERT_EQ(Trend("--cycles 4 --click 2253 --file t.trd").code, 0);
    const TrendFile saved = ReadTrend("t.trd");
    ASSERT_EQ(saved.stamps.size(), 5u);

    const frametest::RunResult r = Trend("--click 2252 --file t.trd --click 2256 --file t.txt --png loaded.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/loaded.png"));
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(m_dir + "/t.txt", text));
    EXPECT_EQ(text.rfind("Trend file format 1, version 2\r\nFile: sondrix730.hart.SDRX730\r\n", 0), 0u) << text;
    // One line per loaded sample, the level's value in the second curve column.
    const size_t header = text.find("Sample\t");
    ASSERT_NE(header, std::string::npos);
    std::vector<std::string> lines;
    for (size_t at = text.find("\r\n", header) + 2; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), saved.stamps.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        char value[32];
        std::snprintf(value, sizeof value, "\t%12.2f\t", saved.curves[1].values[k]);
        EXPECT_NE(lines[k].find(value), std::string::npos) << lines[k];
    }

    // Without a file given the dialog is cancelled and nothing is written.
    const frametest::RunResult none = Frame("page 54 --po OrvTestPO.TestPO --click 2253");
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_NE(none.err.find("DTM file dialog: Save As -> cancelled"), std::string::npos) << none.err;
}

TEST_F(TrendViewCommands, CyclesAreAStepInTheirPlace)
{
    // Saved before the reads: the sample of the first show alone.
    ASSERT_EQ(Trend("--click 2253 --file before.trd --cycles 2").code, 0);
    EXPECT_EQ(ReadTrend("before.trd").stamps.size(), 1u);
    ASSERT_EQ(Trend("--cycles 2 --click 2253 --file after.trd").code, 0);
    EXPECT_EQ(ReadTrend("after.trd").stamps.size(), 3u);
}

}  // namespace

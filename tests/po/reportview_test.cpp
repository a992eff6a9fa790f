// The report view base: a two-page report printed to PDF and read back, on screen, in a
// preview, a report that asks for too many pages, its pictures and its fonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "po_fixture.h"
#include "testviews.h"

namespace {

namespace fs = std::filesystem;
using OrvFDT::DTMPOReportBasicView;
using potest::CTwoPageReport;

// Puts the two-page report through a print job, a window and a memory device context and compares
// what comes out with fixed texts, pixels and counts. A printed page comes back as text by way of
// PageText, which runs pdftotext through Shell. The fixture sets the printer state in orvplat
// before each test, and the tests read their jobs from its list. Picture scaling and fonts are
// checked by direct calls on a report without a window.
std::string Shell(const std::string& command)
{
    std::string out;
    // The deleter closes the pipe when the function ends. A failed popen leaves p null, so nothing
    // is read and the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

// Equal -f and -l limit the output to one page, and -layout keeps a printed row on one line, which
// the row search relies on. With stderr dropped, a missing PDF shows up as empty text.
std::string PageText(const std::string& pdf, int page)
{
    return Shell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
               "' - 2>/dev/null");
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("reportview_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        orvplat::SetDefaultPrinterPresent(true);
        orvplat::SetPrinterOutput((folder / "report-%d.pdf").string());
        // Job records outlast a test, so without this the size checks would count the jobs of
        // earlier tests.
        orvplat::ClearPrintJobs();
    }
    void TearDown() override
    {
        orvplat::SetPrinterOutput("");
        // The printing test leaves refusal switched on. TearDown also runs after a failed ASSERT,
        // so the next test can print.
        orvplat::SetPrinterRefusesJobs(false);
        fs::remove_all(folder);
    }
    fs::path folder;
    OrvFDT::FDTXmtrDoc doc;
};

TEST_F(ReportTest, PrintsEachPageOnASheetWithItsHeaderAndItsTextsInOrder)
{
    ASSERT_NE(Shell("command -v pdftotext"), "") << "pdftotext comes from poppler-utils (scripts/setup)";
    CTwoPageReport report(&doc);
    report.PrintReport();
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_EQ(jobs[0].docName, "Test DTM");
    EXPECT_EQ(report.GetNumPages(), 2);
    EXPECT_EQ(report.GetOutput(), DTMPOReportBasicView::outputScreen);

    for (int page = 1; page <= 2; ++page) {
        const std::string text = PageText(jobs[0].path, page);
        SCOPED_TRACE(text);
        // Each hit moves the start of the next search, so the order counts as well as the
        // presence. A miss sets it back to 0, because a search from npos would make the remaining
        // texts fail too.
        size_t at = 0;
        for (std::string expected : {std::string("Test Company"), "Page " + std::to_string(page),
                                     std::string("Test Transmitter"), std::string("Test DTM"),
                                     std::string(page == 1 ? "FIRST PAGE" : "SECOND PAGE")}) {
            at = text.find(expected, at);
            EXPECT_NE(at, std::string::npos) << expected;
            if (at == std::string::npos)
                at = 0;
        }
        for (int row = 1; row <= 12; ++row) {
            const std::string line = "Page " + std::to_string(page) + " row " + std::to_string(row);
            // The line break pins the number: without it, row 1 would also be found in row 10.
            const size_t found = text.find(line + "\n", at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        // The other page's texts stay on their own sheet.
        EXPECT_EQ(text.find(page == 1 ? "SECOND PAGE" : "FIRST PAGE"), std::string::npos);
        EXPECT_EQ(text.find(page == 1 ? "Page 2 row" : "Page 1 row"), std::string::npos);
    }

    // A printer that refuses the job: nothing is written, and the user is told.
    orvplat::SetPrinterRefusesJobs(true);
    const int shown = report._GetAppInfo()->GetErrorInstance()->DisplayCount();
    report.PrintReport();
    EXPECT_EQ(orvplat::PrintJobs().size(), 1u);
    EXPECT_EQ(report._GetAppInfo()->GetErrorInstance()->DisplayCount(), shown + 1);
}

TEST_F(ReportTest, OnScreenTheReportRunsOnAndAPreviewShowsOnePage)
{
    potest::PageHost host(960, 600);
    auto* report = new CTwoPageReport(&doc);  // deletes itself with its window
    ASSERT_TRUE(report->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 600), &host.window, 1062));
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(host.window.m_hWnd, potest::PicturePath("reportview_screen.png"), &error))
        << error;
    EXPECT_EQ(report->m_breaks, 0);  // no page breaks on screen
    // Two pages of 12 rows at 13 a row make 312. If the second page began at the top again, the
    // last position would cover one page only.
    EXPECT_GT(report->m_lastY, 2 * 12 * 13);  // both pages one below the other
    int mode = 0;
    SIZE total{}, page{}, line{};
    report->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(CSize(total), CSize(960, 4700));

    // A preview of the second page: a sheet of A4 at 96 dpi with that page alone.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // 210 x 297 mm at 96 dots per 25.4 mm gives 793.7 x 1122.5, rounded up to whole pixels.
    HBITMAP sheet = orvplat::CreateColorBitmap(794, 1123, RGB(255, 255, 255));
    HGDIOBJ old = dc.SelectObject(sheet);
    orvplat::SetDCRecording(dc.m_hDC, true);
    report->OnPrint(&dc, 2);
    EXPECT_EQ(report->m_breaks, 1);
    int dark = 0;
    for (int y = 0; y < 1123; y += 2)
        for (int x = 0; x < 794; x += 2)
            dark += dc.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_GT(dark, 100);
    EXPECT_TRUE(orvplat::SaveDCPng(dc.m_hDC, potest::PicturePath("reportview_preview_page2.png")));
    dc.SelectObject(old);
    ::DeleteObject(sheet);
    report->DestroyWindow();
}

TEST_F(ReportTest, AReportAskingForTooManyPagesEndsWithABoundedCount)
{
    CTwoPageReport runaway(&doc, 500, 1);
    runaway.PrintReport();
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].pages, DTMPOReportBasicView::kMaxPages);
    EXPECT_EQ(runaway.GetNumPages(), DTMPOReportBasicView::kMaxPages);
    // The count is bounded below as well: -3 becomes 1.
    runaway.SetNumPages(-3);
    EXPECT_EQ(runaway.GetNumPages(), 1);
}

TEST_F(ReportTest, PicturesScaleIntoTheDrawAreaAndAbsurdOnesAreRefused)
{
    CTwoPageReport report(&doc);
    struct Case {
        int width, height;
        float scale;
        int drawn;
    };
    // Room between the indent and the right margin: 960 - 2 x 15 - 5 = 925.
    const Case cases[] = {
        {600, 400, 1.0f, 400},  {1850, 600, 0.5f, 300}, {0, 400, 0, 0},      {400, -1, 0, 0},
        {100000, 50, 0, 0},     {50, 100000, 0, 0},     {200, 3072, 0.4f, 1229},
    };
    for (const Case& c : cases) {
        // -1 is no expected result, so a refusal that failed to set the scale to 0 would show. A
        // width of 1850 in 925 gives 0.5 and a height of 300; 600 already fits and is not
        // enlarged; 200 x 3072 is limited by its height, 3072 x 0.4 = 1228.8, drawn as 1229.
        float scale = -1;
        EXPECT_EQ(report.ScaleBitmapSize(c.width, c.height, scale), c.drawn) << c.width << "x" << c.height;
        EXPECT_NEAR(scale, c.scale, 1e-3) << c.width << "x" << c.height;
    }

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP target = orvplat::CreateColorBitmap(200, 200, RGB(255, 255, 255));
    HGDIOBJ old = dc.SelectObject(target);
    HBITMAP picture = orvplat::CreateColorBitmap(40, 20, RGB(0, 128, 0));
    // Doubled, 40 x 20 from 10, 10 covers x 10 to 89 and y 10 to 49: the first probe lies inside,
    // the second outside.
    EXPECT_TRUE(report.BitmapOut(&dc, picture, 10, 10, 2.0f, 0));
    EXPECT_EQ(dc.GetPixel(85, 45), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(95, 55), RGB(255, 255, 255));
    for (float scale : {0.0f, -1.0f, NAN, INFINITY, 1e9f})
        EXPECT_FALSE(report.BitmapOut(&dc, picture, 100, 100, scale, 0)) << scale;
    EXPECT_FALSE(report.BitmapOut(&dc, nullptr, 100, 100, 1.0f, 0));
    // A picture blown up from 100, 100 would have covered this point, so white shows that the
    // refused scales drew nothing.
    EXPECT_EQ(dc.GetPixel(150, 150), RGB(255, 255, 255));
    ::DeleteObject(picture);
    EXPECT_FALSE(report.BitmapOut(&dc, picture, 100, 100, 1.0f, 0));  // a deleted handle
    dc.SelectObject(old);
    ::DeleteObject(target);
}

TEST_F(ReportTest, FiveFontsForTitlesHeadingsRowsAndCaptions)
{
    CTwoPageReport report(&doc);
    LOGFONT lf[5]{};
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(report.GetTextFont(n)->GetLogFont(&lf[n - 1]));
    // Character heights are negative in LOGFONT, so the sign is turned to let the larger font
    // compare as larger.
    EXPECT_GT(-lf[0].lfHeight, -lf[1].lfHeight);
    EXPECT_GT(-lf[1].lfHeight, -lf[2].lfHeight);
    EXPECT_EQ(lf[0].lfWeight, FW_BOLD);
    EXPECT_EQ(lf[2].lfWeight, FW_NORMAL);
    EXPECT_EQ(lf[3].lfEscapement, 0);
    // Tenths of a degree: 900 is text running straight up.
    EXPECT_EQ(lf[4].lfEscapement, 900);
    // Numbers outside 1 to 5 fall back to font 3.
    EXPECT_EQ(report.GetTextFont(0), report.GetTextFont(3));
    EXPECT_EQ(report.GetTextFont(9), report.GetTextFont(3));
    report.SetDrawSize(CSize(1200, 5000), 15, 30, 5);
    EXPECT_EQ(report.GetDrawSize(), CSize(1200, 5000));
}

}  // namespace

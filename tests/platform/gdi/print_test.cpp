// One drawing on a memory DC (pixels) and on the PDF printer (pages and text); print
// jobs, the print dialog and the printer's device capabilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/mfc/commondialogs.h"
#include "platform/win32/platlog.h"

namespace {

namespace fs = std::filesystem;

// Sends drawings to memory DCs, where pixels are read back, and to printer DCs, where the job
// records and the PDF files are examined. The fixture points the printer at a folder per process
// and clears the job list before each test, so the expected file numbers start at 1. A job runs
// StartDoc, StartPage, drawing, EndPage, EndDoc, and the records are read afterwards. Run captures
// a command's output, and the PDF helpers build on it to get page counts and text. The dialog
// tests either have no user agent or install PrintingUser, whose output path decides between
// accepting and cancelling.
std::string Run(const std::string& command)
{
    std::string out;
    // pclose as the deleter closes the pipe on either return path; unique_ptr does not call it for
    // null, so a failed popen simply yields an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

// Gives -1 when the label is not in the output, so a missing file or tool shows up as a wrong page
// count in the caller's check.
int PdfPages(const std::string& path)
{
    std::string info = Run("pdfinfo '" + path + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    // The 6 skips "Pages:" itself and atoi skips the blanks after it: "Pages:   2" gives 2.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The lone dash sends the text to standard output, where Run can collect it; stderr is dropped, so
// a failed conversion looks like empty text.
std::string PdfText(const std::string& path) { return Run("pdftotext -layout '" + path + "' - 2>/dev/null"); }

bool HavePoppler() { return Run("command -v pdftotext; command -v pdfinfo").find("pdfinfo") != std::string::npos; }

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, which is why TearDown removes the folder.
        dir_ = fs::temp_directory_path() / ("orv_gdi_print_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The job number replaces %d, so the first job of a test is expected in job-1.pdf.
        orvplat::SetPrinterOutput((dir_ / "job-%d.pdf").string());
        orvplat::ClearPrintJobs();
    }
    void TearDown() override
    {
        // These two switches outlive a test. They are reset here because TearDown also runs after
        // a failed ASSERT has left the test body early.
        orvplat::SetPrinterRefusesJobs(false);
        orvplat::SetDefaultPrinterPresent(true);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// Text, lines, filled shapes and a bitmap in logical units of 'unit' device pixels.
void DrawSample(CDC& dc, int unit, const char* title)
{
    LOGFONT lf{};
    // Negative asks for a character height: 14 pixels for unit 1 on the memory DC, 84 for unit 6
    // on the printer.
    lf.lfHeight = -14 * unit;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 128));
    dc.TextOut(10 * unit, 5 * unit, CString(title));
    // The font is a local object, so it has to leave the DC before the function returns and
    // destroys it. The pen, the brushes and the bitmap below follow the same rule.
    dc.SelectObject(oldFont);

    CPen pen(PS_SOLID, unit, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(10 * unit, 30 * unit);
    dc.LineTo(150 * unit, 30 * unit);

    CBrush red(RGB(255, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&red);
    dc.Rectangle(10 * unit, 40 * unit, 60 * unit, 70 * unit);
    CBrush green(RGB(0, 200, 0));
    // Selecting green also frees red from the DC. The returned pointer is dropped on purpose:
    // oldBrush still holds the brush to restore.
    dc.SelectObject(&green);
    dc.Ellipse(70 * unit, 40 * unit, 100 * unit, 70 * unit);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);

    // A 2x2 checker bitmap blown up to 20x20 units.
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    // Attach hands the bitmap handle to bmp, whose destructor deletes it.
    bmp.Attach(orvplat::CreateColorBitmap(2, 2, RGB(255, 255, 0)));
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    // Yellow stays at (0,0) and (1,1), blue goes to the other two. Each source pixel becomes 10x10
    // units, so with unit 1 the columns 110-119 come from source column 0 and 120-129 from column
    // 1.
    mem.SetPixel(1, 0, RGB(0, 0, 255));
    mem.SetPixel(0, 1, RGB(0, 0, 255));
    dc.StretchBlt(110 * unit, 40 * unit, 20 * unit, 20 * unit, &mem, 0, 0, 2, 2, SRCCOPY);
    mem.SelectObject(oldBmp);
}

TEST_F(PrintTest, OneDrawingOnAMemoryDCAndOnThePrinter)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.Attach(orvplat::CreateColorBitmap(160, 80, RGB(255, 255, 255)));
    CBitmap* old = mem.SelectObject(&canvas);
    DrawSample(mem, 1, "Sample report");
    EXPECT_EQ(mem.GetPixel(20, 30), RGB(0, 0, 0));       // the line
    // One row above the line must still be white, which shows the pen is a single pixel wide at
    // unit 1.
    EXPECT_EQ(mem.GetPixel(20, 29), RGB(255, 255, 255));
    EXPECT_EQ(mem.GetPixel(35, 55), RGB(255, 0, 0));     // the rectangle
    EXPECT_EQ(mem.GetPixel(10, 40), RGB(0, 0, 0));       // its outline
    EXPECT_EQ(mem.GetPixel(85, 55), RGB(0, 200, 0));     // the ellipse
    EXPECT_EQ(mem.GetPixel(112, 42), RGB(255, 255, 0));  // bitmap, top left quarter
    EXPECT_EQ(mem.GetPixel(127, 42), RGB(0, 0, 255));    // top right quarter
    // x 127 falls in source column 1 and y 57 in row 1, so this is the second yellow pixel of the
    // checker.
    EXPECT_EQ(mem.GetPixel(127, 57), RGB(255, 255, 0));
    int ink = 0;
    // Glyph shapes depend on the installed font, so the title is only checked for a minimum number
    // of non-white pixels in its band.
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 150; ++x)
            ink += mem.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_GT(ink, 50);  // the title
    mem.SelectObject(old);

    ASSERT_TRUE(HavePoppler()) << "pdftotext and pdfinfo come from poppler-utils (scripts/setup)";
    CDC printer;
    ASSERT_TRUE(printer.Attach(orvplat::CreatePrinterDC()));
    // Integer division: 600 / 96 gives 6 device pixels per unit, so the drawing keeps roughly its
    // screen size on paper.
    int unit = printer.GetDeviceCaps(LOGPIXELSX) / 96;
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "sample";
    ASSERT_GT(printer.StartDoc(&di), 0);
    // StartDoc and EndDoc stay outside the loop, which makes the two pages one job and one file.
    for (const char* title : {"Sample report page one", "Sample report page two"}) {
        ASSERT_GT(printer.StartPage(), 0);
        DrawSample(printer, unit, title);
        ASSERT_GT(printer.EndPage(), 0);
    }
    ASSERT_GT(printer.EndDoc(), 0);
    printer.DeleteDC();

    std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_EQ(jobs[0].docName, "sample");
    EXPECT_EQ(jobs[0].path, (dir_ / "job-1.pdf").string());
    EXPECT_EQ(PdfPages(jobs[0].path), 2);
    std::string text = PdfText(jobs[0].path);
    EXPECT_NE(text.find("Sample report page one"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample report page two"), std::string::npos) << text;
    EXPECT_LT(text.find("page one"), text.find("page two"));
}

// The specification-sheet sequence: default printer without a dialog, the font sized from
// the two resolutions, one job named "factory" of one page per copy.
TEST_F(PrintTest, OneJobPerCopy)
{
    // FALSE selects the print dialog rather than printer setup; GetDefaults then fills it without
    // showing anything.
    CPrintDialog dlg(FALSE);
    ASSERT_TRUE(dlg.GetDefaults());
    HDC hdc = dlg.CreatePrinterDC();
    ASSERT_NE(hdc, nullptr);
    CDC dc;
    dc.Attach(hdc);
    // In MM_TEXT one logical unit is one device pixel, so sizes worked out from the resolutions
    // can be used directly.
    dc.SetMapMode(MM_TEXT);
    int vp = dc.GetDeviceCaps(LOGPIXELSY);
    CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    int vs = screen->GetDeviceCaps(LOGPIXELSY);
    ::ReleaseDC(nullptr, screen->m_hDC);
    CFont font;
    // With 600 and 96 dpi this is 13 * (600 - 60) / 96 = 73.125, rounded to 73. Being positive, it
    // is the cell height.
    font.CreateFont(static_cast<int>(std::lround(13.0 * (vp - vp / 10) / vs)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                    ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                    "Courier New");
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int margin = dc.GetDeviceCaps(LOGPIXELSX) / 12;
    EXPECT_EQ(margin, 50);
    for (int copy = 0; copy < 3; ++copy) {
        // The null output name leaves the choice of file to the printer's pattern.
        DOCINFO di{sizeof(DOCINFO), "factory", nullptr, nullptr, 0};
        ASSERT_GT(dc.StartDoc(&di), 0);
        dc.StartPage();
        int y = 2 * tm.tmHeight;
        for (const char* line : {"SPECIFICATION SHEET", "Serial Number        123456/07"}) {
            // Advancing before drawing puts the first line at three text heights and the second at
            // four.
            y += tm.tmHeight;
            dc.TextOut(margin, y, CString(line));
        }
        dc.EndPage();
        dc.EndDoc();
    }
    dc.SelectObject(old);
    dc.DeleteDC();

    std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].docName, "factory");
        EXPECT_EQ(jobs[i].pages, 1);
        EXPECT_EQ(jobs[i].path, (dir_ / ("job-" + std::to_string(i + 1) + ".pdf")).string());
        EXPECT_TRUE(fs::exists(jobs[i].path));
    }
    ASSERT_TRUE(HavePoppler());
    std::string text = PdfText(jobs[2].path);
    EXPECT_NE(text.find("SPECIFICATION SHEET"), std::string::npos) << text;
    EXPECT_NE(text.find("123456/07"), std::string::npos) << text;
}

TEST_F(PrintTest, JobsThatCannotStartOrDoNotEndWriteNothing)
{
    HDC dc = orvplat::CreatePrinterDC();
    DOCINFO di{sizeof(DOCINFO), "factory", nullptr, nullptr, 0};

    orvplat::SetPrinterRefusesJobs(true);
    EXPECT_LE(::StartDoc(dc, &di), 0);
    orvplat::SetPrinterRefusesJobs(false);
    // A missing DOCINFO and, below, a DC that is no printer must be turned down even though the
    // printer accepts jobs again.
    EXPECT_LE(::StartDoc(dc, nullptr), 0);
    HDC mem = ::CreateCompatibleDC(nullptr);
    EXPECT_LE(::StartDoc(mem, &di), 0);
    ::DeleteDC(mem);
    EXPECT_LE(::StartPage(dc), 0);  // no document

    ASSERT_GT(::StartDoc(dc, &di), 0);
    EXPECT_LE(::StartDoc(dc, &di), 0);  // one job at a time
    ::StartPage(dc);
    ::TextOut(dc, 10, 10, "discarded", 9);
    EXPECT_GT(::AbortDoc(dc), 0);

    // Starting again on the same DC shows that AbortDoc leaves it usable for a new job.
    ASSERT_GT(::StartDoc(dc, &di), 0);
    ::StartPage(dc);
    ::DeleteDC(dc);  // the job dies with its DC

    std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    // Only the aborted job and the one that lost its DC are recorded; the refused StartDoc calls
    // leave no entry.
    ASSERT_EQ(jobs.size(), 2u);
    for (const auto& j : jobs) {
        EXPECT_TRUE(j.aborted);
        EXPECT_FALSE(j.completed);
        EXPECT_TRUE(j.path.empty());
    }
    EXPECT_TRUE(fs::is_empty(dir_));

    // An explicit output file wins over the printer's pattern.
    dc = orvplat::CreatePrinterDC();
    std::string out = (dir_ / "explicit.pdf").string();
    DOCINFO named{sizeof(DOCINFO), "named", out.c_str(), nullptr, 0};
    ASSERT_GT(::StartDoc(dc, &named), 0);
    ::StartPage(dc);
    EXPECT_GT(::EndDoc(dc), 0);  // ends the open page too
    ::DeleteDC(dc);
    // The two aborted records are still in the list, so the new job is looked up at its end.
    EXPECT_EQ(orvplat::PrintJobs().back().path, out);
    EXPECT_EQ(orvplat::PrintJobs().back().pages, 1);
}

// A user who answers the print dialog: a printer writing where the test says, or Cancel.
class PrintingUser : public orvplat::UserAgent {
public:
    orvplat::PrinterChoice PrintDialog(const orvplat::PrintDialogRequest& request) override
    {
        seen.push_back(request);
        orvplat::PrinterChoice choice;
        // An empty output path stands for Cancel; any other path accepts the dialog.
        choice.accepted = !output.empty();
        choice.printerName = "Sheets";
        choice.outputFile = output;
        choice.copies = 3;
        return choice;
    }
    std::string output;
    // Keeps the requests in order so that tests can tell a shown dialog from a defaults-only
    // query.
    std::vector<orvplat::PrintDialogRequest> seen;
};

TEST_F(PrintTest, PrintDialogWithoutAnAgentTakesTheDefaultPrinter)
{
    orvplat::ScopedLogCapture log;
    orvplat::SetDefaultPrinterPresent(false);
    {
        CPrintDialog dlg(FALSE);
        EXPECT_FALSE(dlg.GetDefaults());
        EXPECT_EQ(dlg.CreatePrinterDC(), nullptr);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // DoModal returns IDCANCEL for a user's Cancel too; the extended error is what tells a
        // missing printer apart.
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_NODEFAULTPRN));
        EXPECT_EQ(orvplat::CreatePrinterDC(), nullptr);
    }
    orvplat::SetDefaultPrinterPresent(true);
    {
        // PD_RETURNDC makes DoModal create the printer DC as well, and the caller must delete it.
        CPrintDialog dlg(FALSE, PD_RETURNDC);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_NE(dlg.GetPrinterDC(), nullptr);
        EXPECT_EQ(dlg.GetDeviceName(), orvplat::DefaultPrinterName());
        EXPECT_NE(dlg.m_pd.hDevNames, nullptr);
        ::DeleteDC(dlg.GetPrinterDC());
    }
    EXPECT_TRUE(log.Contains("no answer from a user agent: print dialog; the default printer")) << log.Text();
}

TEST_F(PrintTest, PrintDialogAnsweredByTheUserPrintsWhereTheUserChose)
{
    PrintingUser user;
    // user is declared before the scope, so it is still alive when the scope ends.
    orvplat::ScopedUserAgent scope(user);
    // The test does not create the "chosen" folder, so the PDFs can only be found there if
    // printing creates it.
    user.output = (dir_ / "chosen" / "sheet-%d.pdf").string();
    CPrintDialog dlg(FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_FALSE(user.seen[0].defaultsOnly);
    EXPECT_EQ(user.seen[0].copies, 1);
    EXPECT_EQ(dlg.GetCopies(), 3);
    EXPECT_EQ(dlg.GetDeviceName(), "Sheets");
    EXPECT_EQ(dlg.GetPrinterDC(), nullptr);  // no PD_RETURNDC

    CDC dc;
    ASSERT_TRUE(dc.Attach(dlg.CreatePrinterDC()));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    // The dialog only reports the number of copies; the caller prints them, here as one job each.
    for (int copy = 1; copy <= dlg.GetCopies(); ++copy) {
        ASSERT_GT(dc.StartDoc("factory"), 0);
        dc.StartPage();
        dc.TextOut(100, 100, CString("SPECIFICATION SHEET copy ") + CString(std::to_string(copy)));
        dc.EndPage();
        dc.EndDoc();
    }
    dc.DeleteDC();
    std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 3u);
    ASSERT_TRUE(HavePoppler());
    for (int copy = 1; copy <= 3; ++copy) {
        const std::string& path = jobs[copy - 1].path;
        EXPECT_EQ(path, (dir_ / "chosen" / ("sheet-" + std::to_string(copy) + ".pdf")).string());
        EXPECT_EQ(PdfPages(path), 1);
        const std::string text = PdfText(path);
        EXPECT_NE(text.find("SPECIFICATION SHEET copy " + std::to_string(copy)), std::string::npos) << text;
    }

    // Defaults come from the user too; a cancelled dialog gives no printer.
    CPrintDialog defaults(FALSE, PD_RETURNDC);
    ASSERT_TRUE(defaults.GetDefaults());
    EXPECT_TRUE(user.seen.back().defaultsOnly);
    EXPECT_NE(defaults.GetPrinterDC(), nullptr);
    ::DeleteDC(defaults.GetPrinterDC());
    user.output.clear();
    CPrintDialog cancelled(FALSE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.CreatePrinterDC(), nullptr);
    // The same dialog object succeeded above; with output cleared, asking again must fail.
    EXPECT_FALSE(defaults.GetDefaults());
}

TEST_F(PrintTest, DeviceCapabilities)
{
    HDC printer = orvplat::CreatePrinterDC();
    HDC screen = ::GetDC(nullptr);
    // The printer sizes describe one A4 sheet: 210 mm at 600 dpi is 210 / 25.4 * 600 = 4960.6, so
    // 4961, and 297 mm gives 7016. The printable width equals the physical width, in line with the
    // zero offset.
    struct Case {
        HDC dc;
        int index, value;
    } cases[] = {
        {printer, LOGPIXELSX, 600},   {printer, LOGPIXELSY, 600},     {printer, HORZRES, 4961},
        {printer, VERTRES, 7016},     {printer, HORZSIZE, 210},       {printer, VERTSIZE, 297},
        {printer, PHYSICALWIDTH, 4961}, {printer, PHYSICALOFFSETX, 0}, {printer, TECHNOLOGY, DT_RASPRINTER},
        {screen, LOGPIXELSX, 96},     {screen, LOGPIXELSY, 96},       {screen, TECHNOLOGY, DT_RASDISPLAY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(::GetDeviceCaps(c.dc, c.index), c.value) << c.index;
    HDC mem = ::CreateCompatibleDC(printer);  // a memory DC takes its reference's caps
    EXPECT_EQ(::GetDeviceCaps(mem, LOGPIXELSY), 600);
    ::DeleteDC(mem);
    ::DeleteDC(printer);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace

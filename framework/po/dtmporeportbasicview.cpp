/*
 * Lays out a report on a logical page and sends the same drawing to the screen, a preview bitmap
 * or a printer. The output mode and the current sheet are shared state: BeginSheets sets them,
 * DrawSheets runs OnDraw under them and then returns to screen mode. While drawing, StartNewPage
 * marks the page breaks; on paper it changes the sheet or moves unwanted pages out of the clip,
 * and on the screen it breaks nothing. The draw size must be set before drawing, since page
 * height, scale and picture sizes derive from it.
 */
#include "framework/po/dtmporeportbasicview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/resources/textformat.h"
#include "platform/mfc/commondialogs.h"

namespace OrvFDT {

namespace {

constexpr int kPageAspectTenths = 16;  // a printed page is 1.6 times as high as it is wide
// Upper bound, in logical units, for the draw size and for the sides of a drawn picture.
constexpr int kMaxLogical = 32767;

// Heights are negative, which makes GDI take them as character height without internal leading.
// Escapement is in tenths of a degree, so 900 is a quarter turn.
struct FontSpec {
    int height;
    int weight;
    int escapement;
};
constexpr FontSpec kFonts[5] = {
    {-20, FW_BOLD, 0},    // titles
    {-15, FW_BOLD, 0},    // headings
    {-12, FW_NORMAL, 0},  // rows
    {-11, FW_NORMAL, 0},  // captions
    {-11, FW_NORMAL, 900},  // vertical captions, reading upwards
};

int TextHeight(CDC* pDC)
{
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    return std::max<int>(1, tm.tmHeight);
}

}  // namespace

// The printable part of the sheet being drawn and the scale of a logical page onto it.
struct DTMPOReportBasicView::Sheet {
    CRect printable;  // device pixels
    // Device pixels per logical unit, the same for both directions.
    double scale = 1;
};

IMPLEMENT_DYNAMIC(DTMPOReportBasicView, DTMPOScrollView)

BEGIN_MESSAGE_MAP(DTMPOReportBasicView, DTMPOScrollView)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

DTMPOReportBasicView::DTMPOReportBasicView(FDTXmtrDoc* doc) : DTMPOScrollView(doc), m_pReportDoc(doc) {}

DTMPOReportBasicView::~DTMPOReportBasicView() = default;

BOOL DTMPOReportBasicView::PreCreateWindow(CREATESTRUCT& cs) { return DTMPOScrollView::PreCreateWindow(cs); }

int DTMPOReportBasicView::OnCreate(LPCREATESTRUCT lpcs) { return CView::OnCreate(lpcs); }

BOOL DTMPOReportBasicView::OnEraseBkgnd(CDC* pDC)
{
    // A report shows on white paper.
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    // TRUE tells Windows that the background is done, so it is not erased again.
    return TRUE;
}

// ---------------------------------------------------------------- layout

void DTMPOReportBasicView::SetDrawSize(CSize size, int leftMargin, int topMargin, int indent)
{
    m_drawSize = CSize(std::clamp<int>(size.cx, 0, kMaxLogical), std::clamp<int>(size.cy, 0, kMaxLogical));
    m_leftMargin = std::max(0, leftMargin);
    m_topMargin = std::max(0, topMargin);
    m_indent = std::max(0, indent);
    // An empty size leaves the scroll sizes as they were.
    if (m_drawSize.cx > 0 && m_drawSize.cy > 0)
        SetScrollSizes(MM_TEXT, m_drawSize);
}

void DTMPOReportBasicView::SetReportInfo(const CString& company, const CString& device, const CString& dtm)
{
    m_company = company;
    m_device = device;
    m_dtm = dtm;
}

// Numbers 1 to 5 pick a row of kFonts; any other number gets the font for rows. Each font is made
// on first use and stays owned by the view, so callers must not delete it.
CFont* DTMPOReportBasicView::GetTextFont(int n)
{
    const int index = n >= 1 && n <= 5 ? n - 1 : 2;
    if (!m_fonts[index]) {
        LOGFONT lf{};
        lf.lfHeight = kFonts[index].height;
        lf.lfWeight = kFonts[index].weight;
        lf.lfEscapement = lf.lfOrientation = kFonts[index].escapement;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The structure starts zeroed and the last character is never written, so the name stays
        // terminated.
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        m_fonts[index] = std::make_unique<CFont>();
        m_fonts[index]->CreateFontIndirect(&lf);
    }
    return m_fonts[index].get();
}

int DTMPOReportBasicView::PageHeight() const
{
    // A draw width of 600 gives a height of 960. The draw size's own height plays no part here.
    return std::max(1, static_cast<int>(static_cast<LONGLONG>(std::max<int>(m_drawSize.cx, 1)) * kPageAspectTenths / 10));
}

// ---------------------------------------------------------------- pages

void DTMPOReportBasicView::DrawPageHeader(CDC* pDC, int page, int& y)
{
    // Set before the check, so that a caller without a DC still gets a valid position.
    y = m_topMargin;
    if (!pDC)
        return;
    const int left = m_leftMargin;
    const int right = std::max(left, static_cast<int>(m_drawSize.cx) - m_leftMargin);
    const UINT oldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = pDC->SetTextColor(RGB(0, 0, 0));

    int top = m_topMargin;
    CFont* oldFont = pDC->SelectObject(GetTextFont(2));
    pDC->TextOut(left, top, m_company);
    // The screen shows one continuous report, so a page number appears only on preview and paper.
    if (m_output != outputScreen) {
        CString number;
        number.Format("Page %d", page);
        pDC->SetTextAlign(TA_RIGHT | TA_TOP);
        pDC->TextOut(right, top, number);
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
    }
    top += TextHeight(pDC);

    pDC->SelectObject(GetTextFont(3));
    CString identity = m_device;
    if (!m_dtm.IsEmpty())
        identity += identity.IsEmpty() ? m_dtm : "  -  " + m_dtm;
    pDC->TextOut(left, top, identity);
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(right, top, FormatCurrentDate());
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    const int h3 = TextHeight(pDC);
    // With a row height of 12 the rule lies 16 below the top of the identity line, and the content
    // starts 4 below the rule.
    top += h3 + h3 / 3;

    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(left, top);
    pDC->LineTo(right, top);
    // The pen is destroyed at the end of this function and must not stay selected.
    pDC->SelectObject(oldPen);

    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
    pDC->SetTextAlign(oldAlign);
    y = top + h3 / 3;
}

// Returns 0 on the screen and leaves y alone, so the drawing carries on below. Otherwise it
// returns 1 with y below the new header, for hidden pages too, so that the layout runs the same
// whichever page is wanted.
int DTMPOReportBasicView::StartNewPage(CDC* pDC, int page, int& y)
{
    m_pagesSeen = std::clamp(std::max(m_pagesSeen, page), 1, kMaxPages);
    if (m_output == outputScreen || !pDC || !m_sheet)
        return 0;
    bool visible = page == m_printPage;
    if (m_printPage == kEveryPage) {
        // Printing the whole report: every page on a new sheet, up to the bound; pages past
        // it, or after the printer failed, go nowhere.
        visible = !m_printFailed && m_sheets < kMaxPages;
        if (visible) {
            // The sheet before this one is still open; the first was opened by PrintReport.
            pDC->EndPage();
            if (pDC->StartPage() > 0) {
                ++m_sheets;
            } else {
                m_printFailed = true;
                visible = false;
            }
        }
    }
    // Mapping comes before the header, so that a hidden page's header leaves the sheet as well.
    MapPage(pDC, visible);
    DrawPageHeader(pDC, page, y);
    return 1;
}

void DTMPOReportBasicView::SetNumPages(int pages) { m_nNumPages = std::clamp(pages, 1, kMaxPages); }

void DTMPOReportBasicView::MapPage(CDC* pDC, bool visible)
{
    const Sheet& s = *m_sheet;
    const int width = std::max<int>(m_drawSize.cx, 1);
    const int height = PageHeight();
    // The mode must be set first, because the fixed mapping modes ignore the extents. A page of
    // 600 x 960 at scale 5 covers 3000 x 4800 pixels.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(width, height);
    pDC->SetViewportExt(std::max(1, static_cast<int>(std::lround(width * s.scale))),
                        std::max(1, static_cast<int>(std::lround(height * s.scale))));
    // Another page's drawing lands far above the sheet, outside its clip.
    const int offset = visible ? 0 : -4 * std::max<int>(s.printable.bottom, 1);
    pDC->SetViewportOrg(s.printable.left, s.printable.top + offset);
}

// ---------------------------------------------------------------- pictures

int DTMPOReportBasicView::ScaleBitmapSize(int width, int height, float& scale)
{
    // Stays 0 on refusal, a scale that BitmapOut turns down.
    scale = 0;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return 0;
    const int room = static_cast<int>(m_drawSize.cx) - 2 * m_leftMargin - m_indent;
    if (room <= 0)
        return 0;
    // Never enlarged; at most four fifths of a page high, leaving room for header and title.
    const double fit = std::min({1.0, static_cast<double>(room) / width, PageHeight() * 0.8 / height});
    scale = static_cast<float>(fit);
    return std::max(1, static_cast<int>(std::lround(height * fit)));
}

// Draws the bitmap at (x, y) in logical units; the bitmap stays the caller's.
BOOL DTMPOReportBasicView::BitmapOut(CDC* pDC, HBITMAP bitmap, int x, int y, float scale, int flag)
{
    (void)flag;
    BITMAP bm{};
    if (!pDC || !bitmap || !::GetObject(bitmap, sizeof bm, &bm) || !std::isfinite(scale) || scale <= 0)
        return FALSE;
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kMaxBitmapSide || bm.bmHeight > kMaxBitmapSide)
        return FALSE;
    // The sizes stay floating point until the bounds are checked, so a huge scale cannot overflow
    // the conversion to int.
    const double w = std::round(bm.bmWidth * static_cast<double>(scale));
    const double h = std::round(bm.bmHeight * static_cast<double>(scale));
    if (w < 1 || h < 1 || w > kMaxLogical || h > kMaxLogical)
        return FALSE;
    CDC source;
    if (!source.CreateCompatibleDC(pDC))
        return FALSE;
    HGDIOBJ old = source.SelectObject(bitmap);
    const int oldMode = pDC->SetStretchBltMode(HALFTONE);
    const BOOL ok = pDC->StretchBlt(x, y, static_cast<int>(w), static_cast<int>(h), &source, 0, 0, bm.bmWidth,
                                    bm.bmHeight, SRCCOPY);
    pDC->SetStretchBltMode(oldMode);
    // Deselected so that the caller can delete the bitmap or select it into another DC.
    source.SelectObject(old);
    return ok;
}

// ---------------------------------------------------------------- printing

bool DTMPOReportBasicView::BeginSheets(CDC* pDC, int page)
{
    CSize device;
    // A printer reports its page size itself; for a preview the bitmap selected into the DC stands
    // for the sheet.
    if (pDC->IsPrinting()) {
        device = CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    } else {
        BITMAP bm{};
        CBitmap* target = pDC->GetCurrentBitmap();
        if (!target || !target->GetBitmap(&bm))
            return false;
        device = CSize(bm.bmWidth, bm.bmHeight);
    }
    // A third of an inch on each side, 200 pixels at 600 dpi.
    const int mx = std::max(0, pDC->GetDeviceCaps(LOGPIXELSX) / 3);
    const int my = std::max(0, pDC->GetDeviceCaps(LOGPIXELSY) / 3);
    auto sheet = std::make_unique<Sheet>();
    sheet->printable = CRect(mx, my, device.cx - mx, device.cy - my);
    if (sheet->printable.Width() <= 0 || sheet->printable.Height() <= 0)
        return false;
    // The whole page must fit: 600 x 960 on 4500 x 6300 printable pixels gives min(7.5, 6.5625) =
    // 6.5625.
    sheet->scale = std::min(static_cast<double>(sheet->printable.Width()) / std::max<int>(m_drawSize.cx, 1),
                            static_cast<double>(sheet->printable.Height()) / PageHeight());
    // The view's state changes only after the last check, so a false return leaves it in its
    // former mode.
    m_sheet = std::move(sheet);
    m_output = pDC->IsPrinting() ? outputPrinter : outputPreview;
    m_printPage = page;
    m_pagesSeen = 1;
    // Counts the sheet that is already open when drawing begins.
    m_sheets = 1;
    m_printFailed = false;
    return true;
}

// Needs a successful BeginSheets before it, as m_sheet is used unchecked.
void DTMPOReportBasicView::DrawSheets(CDC* pDC)
{
    const int saved = pDC->SaveDC();
    // The clip rectangle is in device pixels but is taken in logical units, so the mapping is made
    // one to one first.
    pDC->SetMapMode(MM_TEXT);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
    pDC->IntersectClipRect(m_sheet->printable);
    // OnDraw begins with page 1 without a call of StartNewPage, so that page is mapped here.
    MapPage(pDC, m_printPage == kEveryPage || m_printPage == 1);
    OnDraw(pDC);
    pDC->RestoreDC(saved);
    // Later paints of the window must not take the sheet path; m_printFailed is kept for
    // PrintReport to read.
    m_output = outputScreen;
    m_printPage = 0;
    m_sheet.reset();
}

// Runs the whole report for one sheet: with page 3, the pages 1, 2 and 4 are drawn too, but
// outside the clip. The caller opens and closes the sheet.
void DTMPOReportBasicView::OnPrint(CDC* pDC, int page)
{
    if (!pDC || page < 1 || page > kMaxPages || !BeginSheets(pDC, page))
        return;
    DrawSheets(pDC);
}

void DTMPOReportBasicView::PrintReport()
{
    CPrintDialog dialog(FALSE);
    dialog.m_pd.hwndOwner = m_hWnd;
    if (dialog.DoModal() != IDOK)
        return;
    CDC dc;
    // Attach refuses a null handle, so this also covers a printer DC that could not be created.
    if (!dc.Attach(dialog.CreatePrinterDC()))
        return;
    dc.m_bPrinting = TRUE;
    const CString name = m_dtm.IsEmpty() ? CString("Report") : m_dtm;
    DOCINFO info{};
    info.cbSize = sizeof info;
    info.lpszDocName = name;
    FDTConfigError* error = _GetAppInfo()->GetErrorInstance();
    // Records the message in the application's error object and shows it at once.
    auto fail = [&](const char* text) {
        error->_SetError(0, text, true);
        error->_DisplayError();
    };
    if (dc.StartDoc(&info) <= 0)
        return fail("The printer did not take the report.");
    // One pass: StartNewPage moves on to the next sheet.
    if (dc.StartPage() <= 0 || !BeginSheets(&dc, kEveryPage)) {
        dc.AbortDoc();
        return fail("The printer did not take the report.");
    }
    DrawSheets(&dc);
    if (m_printFailed) {
        // Cancels the job instead of ending it, since a later sheet could not be started.
        dc.AbortDoc();
        return fail("The printer did not take the report.");
    }
    // StartNewPage ends only the sheet before the one it opens, so the last is ended here.
    dc.EndPage();
    if (dc.EndDoc() <= 0)
        fail("The report could not be written by the printer.");
}

}  // namespace OrvFDT

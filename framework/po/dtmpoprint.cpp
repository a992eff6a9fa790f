// Printing a page: a header with the page's caption, the device and the date, then a picture
// of the page or the lines of a text, on the printer the user agent chooses.
#include <algorithm>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpopropertypage.h"
#include "framework/resources/textformat.h"
#include "platform/mfc/commondialogs.h"

namespace OrvFDT {

namespace {

constexpr int kTextPoints = 100;  // tenths of a point

// The chosen printer's DC, attached to 'dc'; false when the user cancelled or there is none.
bool OpenPrinter(CDC& dc, HWND owner)
{
    // FALSE asks for the print dialog itself, not the printer setup.
    CPrintDialog dialog(FALSE);
    dialog.m_pd.hwndOwner = owner;
    if (dialog.DoModal() != IDOK)
        return false;
    HDC h = dialog.CreatePrinterDC();
    if (!h)
        return false;
    dc.Attach(h);
    // Marks the DC as a printer's for drawing code that asks IsPrinting().
    dc.m_bPrinting = TRUE;
    return true;
}

// Half an inch by the vertical resolution, used on all four sides: 300 pixels at 600 dpi.
int Margin(CDC* pDC) { return std::max(1, pDC->GetDeviceCaps(LOGPIXELSY) / 2); }

// Measures the font selected at the time of the call, so the callers select theirs first. The
// lower bound of 1 keeps PrintDoc moving down the page.
int LineHeight(CDC* pDC)
{
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    return std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
}

// A picture of 'wnd', scaled to fit the rectangle and kept in proportion.
void DrawWindowPicture(CDC* pDC, HWND wnd, SIZE size, const CRect& area)
{
    // The bitmap belongs to this function from here on and is deleted at its end.
    HBITMAP picture = orvplat::RenderWindow(wnd);
    if (!picture)
        return;
    BITMAP bm{};
    ::GetObject(picture, sizeof bm, &bm);
    // A side of 0 or less means the bitmap's whole side. A smaller size crops, since the copy
    // starts at the top left: 300 x 0 of a 400 x 200 bitmap takes the left 300 columns at full
    // height.
    const int w = size.cx > 0 ? std::min<int>(size.cx, bm.bmWidth) : bm.bmWidth;
    const int h = size.cy > 0 ? std::min<int>(size.cy, bm.bmHeight) : bm.bmHeight;
    if (w > 0 && h > 0 && area.Width() > 0 && area.Height() > 0) {
        // The tighter side decides, and small pictures grow: 400 x 200 in an area of 4000 x 6000
        // gives min(10, 30) = 10, so 4000 x 2000.
        const double scale = std::min(static_cast<double>(area.Width()) / w, static_cast<double>(area.Height()) / h);
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        HGDIOBJ old = memory.SelectObject(picture);
        pDC->SetStretchBltMode(HALFTONE);
        pDC->StretchBlt(area.left, area.top, static_cast<int>(w * scale), static_cast<int>(h * scale), &memory, 0, 0,
                        w, h, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a DC.
        memory.SelectObject(old);
    }
    ::DeleteObject(picture);
}

}  // namespace

void DTMPOPropertyPage::DeviceInfo(CString& device, CString& serial)
{
    device.Empty();
    serial.Empty();
    if (!m_pXmtrDoc)
        return;
    device = m_pXmtrDoc->GetFamilyString();
    // The separating space is added only after a family text, so a sensor text alone starts flush.
    if (!m_pXmtrDoc->m_strSensorText.IsEmpty())
        device += device.IsEmpty() ? m_pXmtrDoc->m_strSensorText : " " + m_pXmtrDoc->m_strSensorText;
    serial = m_pXmtrDoc->m_strDeviceSerial;
}

// Draws with the font the caller has selected and returns in 'height' the distance to the first
// free line, 0 without a DC.
void DTMPOPropertyPage::PrintPageHeader(CDC* pDC, int x, int y, int& height)
{
    height = 0;
    if (!pDC)
        return;
    CString caption = m_strCaption;
    if (caption.IsEmpty() && m_hWnd)
        GetWindowText(caption);
    CString device, serial;
    DeviceInfo(device, serial);
    CString second = device;
    if (!serial.IsEmpty())
        second += second.IsEmpty() ? serial : "  " + serial;
    const CString date = FormatCurrentDate();
    const int line = LineHeight(pDC);
    pDC->TextOut(x, y, caption);
    const CSize dateSize = pDC->GetTextExtent(date);
    const int right = pDC->GetDeviceCaps(HORZRES) - x;
    // A date wider than the line starts at x instead of running off to the left.
    pDC->TextOut(std::max(x, right - static_cast<int>(dateSize.cx)), y, date);
    pDC->TextOut(x, y + line, second);
    // With a line of 40 pixels the rule is drawn 90 below y and the height becomes 110, which
    // leaves half a line free under the rule.
    const int rule = y + 2 * line + line / 4;
    pDC->MoveTo(x, rule);
    pDC->LineTo(right, rule);
    height = rule - y + line / 2;
}

// Calls neither StartDoc nor StartPage: the caller must have a page open on the DC.
void DTMPOPropertyPage::OnPrint(CDC* pDC, int page)
{
    (void)page;
    if (!pDC || !m_hWnd)
        return;
    CFont font;
    font.CreatePointFont(kTextPoints, "Arial", pDC);
    CFont* oldFont = pDC->SelectObject(&font);
    const int margin = Margin(pDC);
    int header = 0;
    PrintPageHeader(pDC, margin, margin, header);
    const CRect area(margin, margin + header, pDC->GetDeviceCaps(HORZRES) - margin,
                     pDC->GetDeviceCaps(VERTRES) - margin);
    DrawWindowPicture(pDC, m_hWnd, SIZE{0, 0}, area);
    pDC->SelectObject(oldFont);
}

void DTMPOPropertyPage::PrintWnd(HWND wnd, SIZE size)
{
    if (!wnd)
        wnd = m_hWnd;
    if (!wnd || !::IsWindow(wnd))
        return;
    CDC dc;
    if (!OpenPrinter(dc, m_hWnd))
        return;
    // Zero or less means that no print job was started, so there is nothing to end.
    if (dc.StartDoc(m_strCaption.IsEmpty() ? "Page" : m_strCaption.GetString()) <= 0)
        return;
    dc.StartPage();
    CFont font;
    font.CreatePointFont(kTextPoints, "Arial", &dc);
    CFont* oldFont = dc.SelectObject(&font);
    const int margin = Margin(&dc);
    int header = 0;
    PrintPageHeader(&dc, margin, margin, header);
    const CRect area(margin, margin + header, dc.GetDeviceCaps(HORZRES) - margin, dc.GetDeviceCaps(VERTRES) - margin);
    DrawWindowPicture(&dc, wnd, size, area);
    // The font is destroyed before the DC, being declared after it, so it must not stay selected.
    dc.SelectObject(oldFont);
    dc.EndPage();
    dc.EndDoc();
}

void DTMPOPropertyPage::PrintDoc(CString text)
{
    CDC dc;
    if (!OpenPrinter(dc, m_hWnd))
        return;
    if (dc.StartDoc(m_strCaption.IsEmpty() ? "Page" : m_strCaption.GetString()) <= 0)
        return;
    CFont font;
    // A fixed-pitch font keeps columns aligned that the text makes with spaces.
    font.CreatePointFont(kTextPoints, "Courier New", &dc);
    CFont* oldFont = dc.SelectObject(&font);
    const int margin = Margin(&dc);
    const int bottom = dc.GetDeviceCaps(VERTRES) - margin;
    const int line = LineHeight(&dc);
    text.Replace("\r", "");
    // Starting at the bottom makes the first line fail the room test below, so the loop opens the
    // first page the same way as the later ones.
    int y = bottom;  // no page open yet
    bool open = false;
    int start = 0;
    // The comparison includes the length, so an empty text still prints one page with a header,
    // and "a\n" gives the line "a" and an empty one.
    while (start <= text.GetLength()) {
        int end = text.Find('\n', start);
        if (end < 0)
            end = text.GetLength();
        if (y + line > bottom) {
            if (open)
                dc.EndPage();
            dc.StartPage();
            open = true;
            int header = 0;
            PrintPageHeader(&dc, margin, margin, header);
            y = margin + header;
        }
        dc.TextOut(margin, y, text.Mid(start, end - start));
        y += line;
        start = end + 1;
    }
    if (open)
        dc.EndPage();
    dc.SelectObject(oldFont);
    dc.EndDoc();
}

}  // namespace OrvFDT

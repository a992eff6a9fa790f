/*
 * Draws the two test views. The primitives view refreshes its value texts from the document,
 * paints on a memory canvas made at window creation and copies that to the screen at the end. The
 * report writes straight to the given device context, carrying one vertical position through
 * header, page breaks and rows, and leaves its counters for a test to read.
 */
#include "testviews.h"

namespace potest {

namespace {

// Measures the font selected at the moment of the call, so it has to follow the SelectObject it is
// meant for.
int Height(CDC* pDC)
{
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    return tm.tmHeight;
}

}  // namespace

// The entry routes WM_CREATE to OnCreate, which makes the memory canvas; without it m_pMemDC would
// still be null when OnDraw paints.
BEGIN_MESSAGE_MAP(CPrimitivesView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

void CPrimitivesView::OnDraw(CDC* pDC)
{
    if (!m_pDoc->ConnectedToXmtr())
        return;
    // The index pairs each table row with its text in m_values, so the array needs at least as
    // many entries as the table. A failed read keeps the last text, which is "****" until the
    // first success.
    for (size_t i = 0; i < std::size(kShownValues); ++i) {
        float v = 0;
        if (m_pDoc->GetVariable(kShownValues[i].name, &v))
            m_values[i] = UpdateTipTextToField(v, 2, kShownValues[i].unit, kShownValues[i].tip);
        else
            _GetAppInfo()->GetErrorInstance()->_DisplayError();
    }
    // 1006 is the tip id that the status half of the "Loop current" box is given below.
    UpdateTipTextToField(CString("Good_NonCascade"), 1006);

    CBrush background(pDC->GetBkColor());
    CRect all(0, 0, kWidth, kHeight);
    // Clears the whole canvas, as it still holds the previous drawing.
    m_pMemDC->FillRect(&all, &background);

    CString caption;
    caption.Format("Test Block (Tag = %s)", m_tag.GetString());
    const CRect title = BlockBox(2, 20, 20, 600, 320, caption, RGB(0, 0, 255), RGB(255, 255, 255), nullptr);
    AddToolTipToField("Test Block", title, 1000);
    VariableBox(40, 60, 110, "Damping", "T~Deadband");
    GVariableBox(180, 60, 120, 70, 190, 70, "RANGE~EXTENSION", 0);
    // The variable box is reused, so each tool tip must be attached before the next ValueBox call
    // overwrites the rectangle.
    CRect box = ValueBox(340, 70, 90, 24, "PV", m_values[0], "%", RGB(200, 255, 200), 1, 1);
    AddToolTipToField("PV", box, 1001);
    CRect valueRect, statusRect;
    ValueStatusBox(460, 82, valueRect, statusRect, "Loop current", m_values[1], "mA", "Good", RGB(200, 255, 200),
                   1, 1);
    AddToolTipToField("Loop current", valueRect, statusRect, 1002, 1006);
    box = ValueBox(340, 150, 90, 24, "Raw Value", m_values[2], "%", RGB(200, 255, 200), 0, 1);
    AddToolTipToField("Raw Value", box, 1003);
    box = ValueBox(460, 150, 90, 24, "Force Equiv.", m_values[3], "N", RGB(255, 255, 128), 2, 1);
    AddToolTipToField("Force Equiv.", box, 1004);
    Line(150, 90, 180, 90, 150, 5, 0);
    Line(300, 100, 340, 160, 320, 5, 0);
    Line(240, 130, 520, 205, 200, 6, 0);
    ArrowLine(430, 82, 450, 82, 13, 10, 2, 0, RGB(200, 255, 200), 0);
    Arrow(60, 200, 15, 8, 0, 2, RGB(102, 204, 204), 0);
    ControlElement(200, 190, 10, 50, "GAIN", 4, 1, 0);
    SwitchElement(260, 260, 60, 20, "Mode~AUTO~MAN", 0);
    Limiter(360, 240, 40, 60);
    Converter(440, 240, 70, 60, "%", "N");
    HalfCircle(560, 200, 560, 220, 10, 6, 0);
    Intersection(560, 280, 4, RGB(255, 50, 0));
    Text(60, 300, "Primary Value Type", 0, 2);

    // Comes last, so the finished canvas appears in one copy.
    pDC->BitBlt(0, 0, kWidth, kHeight, m_pMemDC, 0, 0, SRCCOPY);
}

void CTwoPageReport::OnDraw(CDC* pDC)
{
    const int x = 20;
    int y = 0;
    DrawPageHeader(pDC, 1, y);
    for (int page = 1; page <= m_pages; ++page) {
        if (page > 1) {
            // StartNewPage works on a copy, so y moves only when a page was really begun;
            // otherwise the rows continue below the previous ones.
            int next = y;
            if (StartNewPage(pDC, page, next)) {
                ++m_breaks;
                y = next;
            }
        }
        // Keeps the caller's font. The second SelectObject returns the heading font, so its result
        // is not kept.
        CFont* old = pDC->SelectObject(GetTextFont(1));
        const int h1 = Height(pDC);
        // With a heading height of 20, a row height of 15 and 12 rows, a page adds 20 + 20 + 180 =
        // 220 to y.
        y += h1;
        pDC->TextOut(x, y, page == 1 ? CString("FIRST PAGE") : page == 2 ? CString("SECOND PAGE")
                                                                        : CString("MORE PAGE"));
        y += h1;
        pDC->SelectObject(GetTextFont(3));
        const int h3 = Height(pDC);
        for (int row = 1; row <= m_rows; ++row) {
            CString text;
            text.Format("Page %d row %d", page, row);
            pDC->TextOut(x, y, text);
            y += h3;
        }
        pDC->SelectObject(old);
    }
    // With no pages asked for, this is the position after the header.
    m_lastY = y;
    SetNumPages(m_pages);
}

}  // namespace potest

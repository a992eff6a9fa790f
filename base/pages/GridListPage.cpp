/*
 * The shared base of the grid list pages attaches the grid control, lets the derived page fill it
 * and lays it out again on each size change. OnInitDialog calls the page's InitGrid, which can use
 * Opening to clear the grid, switch updating and reach the business object. Cell text and colours
 * go through WriteCell, which handles the lock. Resizing and printing call back into the page for
 * its column widths before the grid acts on them.
 */
#include "base/pages/GridListPage.h"

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"

namespace {

constexpr int kGridId = 1003;
constexpr int kPrintRefusedText = 119;
constexpr int kInset = 10;
constexpr double kFinishMode = 4;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGreyText = RGB(229, 229, 229);

}  // namespace

// The parameter is a plain DWORD, so a colour outside ENM_BACK_COLOR is accepted and gets the
// light grey text.
COLORREF GridTextColour(DWORD background)
{
    switch (background) {
    case BACK_LIGHT_GREY:
    case BACK_IVORY:
    case BACK_BUTTON_FACE:
    case BACK_LIGHT_YELLOW:
    case BACK_RED: return kBlack;
    default: return kLightGreyText;
    }
}

BEGIN_MESSAGE_MAP(CGridListPage, OrvFDT::DTMPOStatusDlg)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGridListPage, OrvFDT::DTMPOStatusDlg)
    ON_EVENT(CGridListPage, kGridId, 46, &CGridListPage::OnPrintDone, VTS_I4 VTS_DISPATCH)
END_EVENTSINK_MAP()

CGridListPage::CGridListPage(OrvFDT::FDTXmtrDoc* doc, UINT dlgId) : DTMPOStatusDlg(doc, dlgId, 0)
{
    // The help id is the dialog id plus 0x20000, the MFC base for dialog help: dialog 253 gives
    // 0x200FD.
    SetHelpID(static_cast<int>(0x20000 + dlgId));
}

CGridListPage::~CGridListPage() = default;

void CGridListPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOStatusDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kGridId, m_grid);
}

BOOL CGridListPage::OnInitDialog()
{
    // The base call has to come first: InitGrid works on m_grid, which DDX_Control attaches during
    // the data exchange.
    DTMPOStatusDlg::OnInitDialog();
    InitGrid();
    return TRUE;
}

// ---- business object and update switch ---------------------------------------------------------

CGridListPage::BOAccess::BOAccess(OrvFDT::FDTXmtrDoc* doc)
{
    OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr;
    if (!po)
        return;
    // Attach takes over the reference GetDtm returns without adding one; it is released when this
    // object goes out of scope.
    m_bo.Attach(po->GetDtm());
    if (m_bo)
        m_ocx = po->GetOCXId().GetString();
}

void CGridListPage::UpdateSwitch::Restore()
{
    if (m_restored)
        return;
    // Set before the calls, so the destructor does nothing after an explicit Restore.
    m_restored = true;
    m_grid.SetUpdateSwitch(m_kept);
    m_grid.FinishLayout(kFinishMode);
}

CGridListPage::Opening::Opening(CGridListPage& page)
    : m_reset(page.m_grid), fill(page.m_grid), bo(page.m_pXmtrDoc),
      m_ok(bo && SUCCEEDED(bo->GetNParameters(bo.Ocx(), &count)))
{
}

// ---- cell writers -------------------------------------------------------------------------------

void CGridListPage::WriteCell(double row, double column, LPCTSTR text, COLORREF back, COLORREF fore, bool lock)
{
    // The lock is lifted before the text and colours are written and set last, so a cell that is
    // already locked can be rewritten.
    BOOL locked = FALSE;
    m_grid.CellLocked(row, column, &locked, TRUE);
    if (locked) {
        BOOL unlock = FALSE;
        m_grid.CellLocked(row, column, &unlock, FALSE);
    }
    m_grid.SetCellText(row, column, text);
    LONG backColour = static_cast<LONG>(back);
    m_grid.CellBackColour(row, column, &backColour, FALSE);
    LONG textColour = static_cast<LONG>(fore);
    m_grid.CellTextColour(row, column, &textColour, FALSE);
    BOOL locking = lock ? TRUE : FALSE;
    m_grid.CellLocked(row, column, &locking, FALSE);
}

void CGridListPage::SetCellValue(double row, double column, CString& text, ENM_BACK_COLOR colour, int editable)
{
    WriteCell(row, column, text, colour, GridTextColour(colour), editable == 0);
}

void CGridListPage::SetCellParamValue(double row, double column, CString& text, paramStatus, int editable)
{
    WriteCell(row, column, text, editable ? BACK_LIGHT_GREY : BACK_IVORY, kBlack, editable == 0);
}

void CGridListPage::WriteTitles(const char* const* titles, int count, int first)
{
    for (int i = 0; i < count; ++i) {
        // A copy is needed because SetCellValue takes a non-const CString reference.
        CString title(titles[i]);
        SetCellValue(0, first + i, title, BACK_BUTTON_FACE, 0);
    }
}

// ---- layout --------------------------------------------------------------------------------------

void CGridListPage::SetWidth(int firstColumn, int lastColumn, LONG width)
{
    m_grid.ColumnWidth(firstColumn, lastColumn, &width, FALSE);
}

void CGridListPage::SetWeightedWidths(int first, const double* weights, int count, int width, int reserve,
                                      bool recount)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += weights[i];
    if (sum <= 0)
        return;
    // With weights 1 and 3, width 420 and reserve 20 the share is 100, so the columns get 100 and
    // 300. A sum of zero has already returned, which keeps the division valid and the widths
    // unchanged.
    const double share = (width - reserve) / sum;
    for (int i = 0; i < count; ++i) {
        const int column = first + i;
        if (recount && column >= m_grid.GetColumnCount())
            break;
        SetWidth(column, column, static_cast<LONG>(weights[i] * share));
    }
}

void CGridListPage::OnSize(UINT, int, int)
{
    // WM_SIZE can arrive while the dialog is still being created, before the grid is attached and
    // filled.
    if (!m_hWnd || !m_bGridReady)
        return;
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(kInset);
    m_grid.MoveWindow(&area, TRUE);
    m_grid.SetViewArea(0, area.Height(), 0, area.Width());
    // The page gets the width left after the inset, and its columns must be set before
    // FinishLayout.
    LayoutColumns(area.Width());
    m_grid.FinishLayout(kFinishMode);
}

// Attach takes the reference the grid hands out; the queried pointer holds its own, so the first
// object can be released on return.
CComPtr<IDispatch> CGridListPage::StyleObject()
{
    CComPtr<IDispatch> object;
    object.Attach(m_grid.GetStyleObject());
    CComPtr<IDispatch> style;
    if (object)
        object->QueryInterface(IID_IGridCellStyle, reinterpret_cast<void**>(&style));
    return style;
}

CComPtr<IDispatch> CGridListPage::RangeObject()
{
    CComPtr<IDispatch> object;
    object.Attach(m_grid.GetRangeObject());
    CComPtr<IDispatch> range;
    if (object)
        object->QueryInterface(IID_IGridCellRange, reinterpret_cast<void**>(&range));
    return range;
}

// ---- printing ------------------------------------------------------------------------------------

void CGridListPage::PrintWnd(HWND, SIZE)
{
    OrvFDT::DTMPO* po = m_pXmtrDoc ? m_pXmtrDoc->GetPO() : nullptr;
    if (!po)
        return;
    if (!po->privatedialogenabled()) {
        CString text;
        text.LoadString(kPrintRefusedText);
        po->IFdtDialog_UserDialog(text, 0);
        return;
    }
    // The page's print widths must be in place before the grid starts to print.
    SetPrintWidths();
    m_grid.PrintGrid();
}

// Does nothing by default; the event map calls it virtually, so a page can override it to act when
// printing has ended.
void CGridListPage::OnPrintDone(UINT, IDispatch*) {}

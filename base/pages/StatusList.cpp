/*
 * Shows the device's status entries in a six-column grid, with the severities as coloured cells.
 * InitGrid asks the business object which optional columns the device supports, prepares the
 * titles and collects the names of the status parameters. SetValues then reads the current entries
 * and sizes the table to their number, or shows a single "No Error" row if there are none. The
 * column flags set by InitGrid act in LayoutColumns, where they turn the weights of the optional
 * columns on or off.
 */
#include "base/pages/StatusList.h"

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/com/oleauto.h"

namespace {

constexpr int kColumns = 6;
const char* const kTitles[kColumns] = {"Status", "Current", "Historical", "Category", "Description", "Action"};
constexpr int kReserve = 18;

struct Severity {
    const char* label;
    COLORREF colour;
};

// Gives the label and the background colour of a severity; a level without a case of its own gets
// those of "Good". The labels are string literals, so the pointer stays valid after the return.
Severity SeverityOf(int level)
{
    switch (level) {
    case statusMaintenanceRequired: return {"Maintenance Required", RGB(100, 150, 255)};
    case statusOutOfSpec: return {"Out of Specification", RGB(255, 255, 128)};
    case statusCheck: return {"Function Check", RGB(254, 128, 64)};
    case statusFailure: return {"Failure", RGB(255, 50, 0)};
    default: return {"Good", RGB(200, 255, 200)};
    }
}

}  // namespace

CStatusList::CStatusList(OrvFDT::FDTXmtrDoc* doc) : CGridListPage(doc, 287) {}

CStatusList::~CStatusList() = default;

void CStatusList::SetCellStatusSeverity(double row, double column, eSeverityFlag severity)
{
    const Severity s = SeverityOf(severity);
    CString text;
    // The number comes from the severity itself and not from the table, so a level without its own
    // case still shows its own number before "Good".
    text.Format("(%i) %s", static_cast<int>(severity), s.label);
    WriteCell(row, column, text, s.colour, RGB(0, 0, 0), true);
}

void CStatusList::InitGrid()
{
    Opening open(*this);
    if (!open)
        return;
    const BOAccess& bo = open.bo;
    VARIANT_BOOL historical = VARIANT_FALSE, category = VARIANT_FALSE, description = VARIANT_FALSE,
                 action = VARIANT_FALSE, ok = VARIANT_FALSE;
    // Without a valid layout answer the method ends here, before it touches the grid or sets
    // m_bGridReady.
    if (FAILED(bo->GetDeviceStatusLayout(bo.Ocx(), &historical, &category, &description, &action, &ok)) ||
        ok == VARIANT_FALSE)
        return;
    // A flag is only ever set here, never cleared.
    if (historical == VARIANT_TRUE)
        m_nHistorical = 1;
    if (category == VARIANT_TRUE)
        m_nCategory = 1;
    if (description == VARIANT_TRUE)
        m_nDescription = 1;
    if (action == VARIANT_TRUE)
        m_nAction = 1;

    m_grid.SetColumnCount(kColumns);
    m_grid.SetRowCount(1);
    BOOL optionC = TRUE, optionD = FALSE;
    m_grid.SetupOption(10, 6, &optionC, &optionD, FALSE);

    CComPtr<IDispatch> answer;
    CComPtr<IDispatch> style = StyleObject();
    if (style)
        answer.Attach(CGridCellStyle(style, FALSE).SetHeaderStyle(TRUE));
    answer.Release();
    CComPtr<IDispatch> range = RangeObject();
    if (range)
        answer.Attach(CGridCellRange(range, FALSE).SetRowCells(0, kColumns));
    // The style carries the header look and the range covers row 0, so both must be set up before
    // this call and both must exist.
    if (style && range)
        m_grid.ApplyStyle(range, style, 2);
    WriteTitles(kTitles, kColumns, 0);
    open.fill.Restore();

    // The call gets a valid empty array to fill or replace. Whatever the pointer holds afterwards
    // belongs to this method and is destroyed below, also when the call fails.
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 0);
    VARIANT_BOOL listed = VARIANT_FALSE;
    const HRESULT hr = bo->GetCyclicParameters(bo.Ocx(), &names, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, &listed);
    // The start values describe an empty range. An array without elements has the bounds 0 and -1
    // too, so upper >= lower lets through just arrays with at least one name.
    LONG lower = 0, upper = -1;
    if (SUCCEEDED(hr) && names && SUCCEEDED(SafeArrayGetLBound(names, 1, &lower)) &&
        SUCCEEDED(SafeArrayGetUBound(names, 1, &upper)) && upper >= lower) {
        if (OrvFDT::DTMPO* po = m_pXmtrDoc->GetPO())
            po->SafearrayToList(names, m_statusParameters);
    }
    if (names)
        SafeArrayDestroy(names);
    // The grid counts as ready even if the parameter names could not be read, as the table itself
    // does not need them.
    m_bGridReady = true;
}

void CStatusList::SetValues()
{
    BOAccess bo(m_pXmtrDoc);
    if (!bo)
        return;
    LONG count = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // A negative count is no answer: the table keeps its rows rather than report no error.
    if (FAILED(bo->GetDeviceStatusEntries(bo.Ocx(), &count, &ok)) || ok == VARIANT_FALSE || count < 0)
        return;
    UpdateSwitch fill(m_grid);
    // No entries means a healthy device, which is shown as one row of its own and not as an empty
    // table. Setting the row count to 1 removes rows left from earlier entries.
    if (count == 0) {
        CString good("Good"), empty, noError("No Error"), none("None");
        SetCellValue(1, 0, good, BACK_IVORY, 0);
        SetCellStatusSeverity(1, 1, statusGood);
        SetCellStatusSeverity(1, 2, statusGood);
        SetCellValue(1, 3, empty, BACK_IVORY, 0);
        SetCellValue(1, 4, noError, BACK_IVORY, 0);
        SetCellValue(1, 5, none, BACK_IVORY, 0);
        m_grid.SetRowCount(1);
        return;
    }
    // The table gets its new size before the cells are written, so that a row exists for each
    // entry; entry 0 goes to row 1, below the titles.
    m_grid.SetRowCount(count);
    for (LONG index = 0; index < count; ++index) {
        const double row = index + 1;
        INT number = 0;
        CComBSTR name, category, description, action;
        // The severities start as good and are written to the grid only after the call has
        // succeeded.
        severityFlag current = statusGood, historical = statusGood;
        VARIANT_BOOL got = VARIANT_FALSE;
        if (FAILED(bo->GetDeviceStatusEntry(bo.Ocx(), index, &number, &name, &current, &historical, &category,
                                            &description, &action, &got)) ||
            got == VARIANT_FALSE)
            continue;  // the row keeps what it showed
        CString text(name);
        SetCellValue(row, 0, text, BACK_IVORY, 0);
        SetCellStatusSeverity(row, 1, current);
        SetCellStatusSeverity(row, 2, historical);
        text = CString(category);
        SetCellValue(row, 3, text, BACK_IVORY, 0);
        text = CString(description);
        SetCellValue(row, 4, text, BACK_IVORY, 0);
        text = CString(action);
        SetCellValue(row, 5, text, BACK_IVORY, 0);
    }
    fill.Restore();
    if (m_hWnd)
        UpdateData(FALSE);
}

void CStatusList::LayoutColumns(int width)
{
    // The flags are 0 or 1, so a column the device does not support gets the weight 0. With the
    // description as the sole optional column the weights are 4, 3, 0, 0, 8, 0, a sum of 15; with
    // all of them the sum is 29.
    const double weights[kColumns] = {4, 3, 3.0 * m_nHistorical, 3.0 * m_nCategory, 8.0 * m_nDescription,
                                      8.0 * m_nAction};
    SetWeightedWidths(0, weights, kColumns, width, kReserve, false);
    CComPtr<IDispatch> range = RangeObject();
    if (!range)
        return;
    const double rows = m_grid.GetRowCount();
    CGridCellRange all(range, FALSE);
    CComPtr<IDispatch> answer;
    // The range starts at the title row: with 3 entries it covers rows 0 to 3.
    answer.Attach(all.SetRows(0, rows));
    m_grid.RangeOperation(range);
}

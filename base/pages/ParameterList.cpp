/*
 * Fills a grid with one row per parameter of the business object and keeps single rows up to date
 * afterwards. InitGrid walks the parameters by index and writes their cells in stages, so a failed
 * query for name, unit or description ends the work on that row and the loop goes on with the
 * next. OnParamChangedPO finds a row again by the name in column 1 and rewrites its values. Both
 * share WriteValueColumns, which keeps the texts and colours of columns 4 to 6 the same on either
 * path. The column numbers are written out in the code, so the titles, weights and print widths
 * must change together with them.
 */
#include "base/pages/ParameterList.h"

#include "platform/win32/locale.h"

namespace {

constexpr int kColumns = 10;
// These nine titles belong to columns 1 to 9, the first being the name; the empty one heads the
// marker column 2.
const char* const kTitles[] = {"Name",     "",     "Actual",      "Device",            "Storage",
                               "Template", "Unit", "Description", "Download Behaviour"};
constexpr int kReserve = 158;
constexpr int kWeighted = 7;
// One weight for each of the columns 3 to 9, so index 0 is "Actual" and index 5 "Description",
// which has the largest share with 4 of 19.5.
constexpr double kWeights[kWeighted] = {3, 3, 3, 3, 1, 4, 2.5};

const char* DownloadText(DownloadBehaviour behaviour)
{
    switch (behaviour) {
    case nodownload: return "No Download";
    case onlyIfChanged: return "Download if Changed";
    case downloadEveryTime: return "Download every Time";
    default: return "";
    }
}

// The marker of an inheritance state; 0 for a state that has none.
ULONG MarkerCode(InheritState state)
{
    switch (state) {
    case unlocked: return 2009;
    case lockedByMe: return 2003;
    case lockedByParent: return 2007;
    default: return 0;
    }
}

}  // namespace

CParameterList::CParameterList(OrvFDT::FDTXmtrDoc* doc) : CGridListPage(doc, 286) {}

CParameterList::~CParameterList() = default;

void CParameterList::InitGrid()
{
    Opening open(*this);
    if (!open)
        return;
    const BOAccess& bo = open.bo;
    const short count = open.count < 0 ? short{0} : open.count;  // a negative count lists nothing
    // Cleared before the rows are read, so a new build does not keep the answer of an earlier one.
    m_bEditingEnabled = false;
    m_grid.SetColumnCount(kColumns);
    m_grid.SetRowCount(count);
    BOOL optionC = TRUE, optionD = FALSE;
    m_grid.SetupOption(0, 0, &optionC, &optionD, FALSE);
    optionC = TRUE;
    optionD = FALSE;
    m_grid.SetupOption(10, 10, &optionC, &optionD, FALSE);
    WriteTitles(kTitles, kColumns - 1, 1);

    for (short i = 0; i < count; ++i) {
        // Parameters count from 0 and grid rows from 1, because row 0 holds the titles: parameter
        // 0 goes to row 1.
        const double row = i + 1;
        CComBSTR name;
        if (FAILED(bo->GetParameterName(bo.Ocx(), i, &name)))
            continue;
        CString text(name);
        SetCellValue(row, 1, text, BACK_BUTTON_FACE, 0);

        CComBSTR unit;
        if (FAILED(bo->GetParameterUnit(bo.Ocx(), name, &unit)))
            continue;
        text = CString(unit);
        SetCellValue(row, 7, text, BACK_BUTTON_FACE, 0);

        CComBSTR description, tokens, group;
        DeviceParameterDescriptor descriptor{};
        const HRESULT described =
            bo->getParameterDescription(bo.Ocx(), name, &description, &tokens, &group, &descriptor);
        // The limits are released before the result is checked, so they are freed on the failure
        // path too. The descriptor starts zeroed, which makes both variants VT_EMPTY and clearing
        // them valid even if the call filled nothing.
        VariantClear(&descriptor.upperLimit);
        VariantClear(&descriptor.lowerLimit);
        if (FAILED(described))
            continue;
        text = CString(description);
        SetCellValue(row, 8, text, BACK_BUTTON_FACE, 0);

        CComBSTR storageText, deviceText;
        paramStatus storageStatus = undefparstat, deviceStatus = undefparstat;
        bo->getParamAllStatus(bo.Ocx(), name, &storageText, &storageStatus, &deviceText, &deviceStatus);
        // A state the call does not answer has no marker.
        auto inherit = static_cast<InheritState>(-1);
        bo->GetParamInheritState(bo.Ocx(), name, &inherit);

        const bool writable = descriptor.iswritableparam == VARIANT_TRUE;
        if (writable) {
            // One writable parameter in the unlocked state is enough to set this flag for the
            // whole page.
            if (inherit == unlocked)
                m_bEditingEnabled = true;
            if (const ULONG marker = MarkerCode(inherit))
                ApplyMarker(row, marker);
        }

        // The start value matches no case of DownloadText, so a call that does not answer leaves
        // the cell with an empty text.
        auto behaviour = static_cast<DownloadBehaviour>(-1);
        bo->GetDownloadBehaviour(bo.Ocx(), name, &behaviour);
        text = DownloadText(behaviour);
        SetCellValue(row, 9, text, BACK_BUTTON_FACE, 0);

        CComBSTR actual;
        bo->getParameterAsString(bo.Ocx(), name, &actual);
        CString actualText(actual);
        const int editable = m_bEditingEnabled && writable ? 1 : 0;
        SetCellParamValue(row, 3, actualText, deviceStatus, editable);
        WriteValueColumns(bo, name, row, actualText);
    }
    open.fill.Restore();
    m_bGridReady = true;
}

// The marker lands on cell (row, 2).
void CParameterList::ApplyMarker(double row, ULONG marker)
{
    CComPtr<IDispatch> answer;
    CComPtr<IDispatch> style = StyleObject();
    if (style)
        answer.Attach(CGridCellStyle(style, FALSE).SetMarker(marker));
    answer.Release();
    CComPtr<IDispatch> range = RangeObject();
    if (range)
        answer.Attach(CGridCellRange(range, FALSE).SetCells(row, 2, row, 2));
    if (style && range)
        m_grid.ApplyStyle(range, style, 2);
}

void CParameterList::WriteValueColumns(const BOAccess& bo, BSTR name, double row, const CString& actual)
{
    CComBSTR device;
    // Both flags start as false, so a query that sets nothing gives the light yellow of a missing
    // value.
    VARIANT_BOOL hasDevice = VARIANT_FALSE;
    bo->getDeviceParameterAsString(bo.Ocx(), name, &device);
    bo->isDeviceParameterValue(bo.Ocx(), name, &hasDevice);
    CString text(device);
    SetCellValue(row, 4, text, hasDevice == VARIANT_TRUE ? BACK_IVORY : BACK_LIGHT_YELLOW, 0);

    CComBSTR storage;
    VARIANT_BOOL hasStorage = VARIANT_FALSE;
    bo->getStorageParameterAsString(bo.Ocx(), name, &storage);
    bo->isStorageParameterValue(bo.Ocx(), name, &hasStorage);
    text = CString(storage);
    SetCellValue(row, 5, text, hasStorage == VARIANT_TRUE ? BACK_IVORY : BACK_LIGHT_YELLOW, 0);

    CComBSTR defaults;
    bo->getDefaultParameterAsString(bo.Ocx(), name, &defaults);
    text = CString(defaults);
    // The comparison is between texts, with outer blanks removed from copies so that the cell
    // still shows the template as delivered. " 5.0" and "5.0" count as equal, while "5.0" and "5"
    // differ and turn the cell light yellow.
    CString trimmedTemplate = text, trimmedActual = actual;
    trimmedTemplate.Trim();
    trimmedActual.Trim();
    SetCellValue(row, 6, text, trimmedTemplate == trimmedActual ? BACK_IVORY : BACK_LIGHT_YELLOW, 0);
}

void CParameterList::SetValues()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

// The name selects the row and deviceStatus goes into the actual-value cell; the values themselves
// are read again from the business object, not taken from the arguments.
void CParameterList::OnParamChangedPO(LPWSTR name, databaseSource, VARIANT, LPWSTR, paramStatus, LPWSTR,
                                      paramStatus deviceStatus)
{
    const double rows = m_grid.GetRowCount();
    if (rows < 1)
        return;
    const CString wanted(name);
    // Row 0 is the title row and can never be a hit, so 0 serves as "not found".
    double row = 0;
    for (double r = 1; r <= rows; ++r) {
        const CString shown = m_grid.GetCellText(r, 1);
        if (CompareString(LOCALE_USER_DEFAULT, 0, shown, -1, wanted, -1) == CSTR_EQUAL) {
            row = r;
            break;
        }
    }
    if (row == 0)
        return;
    BOAccess bo(m_pXmtrDoc);
    if (!bo)
        return;
    // The lock state of the cell is read before the cell is written, so that the update keeps it
    // as editable or as locked as it was.
    BOOL locked = FALSE;
    m_grid.CellLocked(row, 3, &locked, TRUE);
    CComBSTR parameter(name), actual;
    bo->getParameterAsString(bo.Ocx(), parameter, &actual);
    CString actualText(actual);
    SetCellParamValue(row, 3, actualText, deviceStatus, locked ? 0 : 1);
    WriteValueColumns(bo, parameter, row, actualText);
}

void CParameterList::LayoutColumns(int width)
{
    SetWidth(1, 1, 120);
    SetWidth(2, 2, 20);
    SetWeightedWidths(3, kWeights, kWeighted, width, kReserve, true);
}

// Width 0 hides the device, storage, template and download columns on paper. Name, actual value
// and description get 120 + 240 + 240 = 600 together, and columns 2 and 7 keep their screen
// widths.
void CParameterList::SetPrintWidths()
{
    SetWidth(4, 6, 0);
    SetWidth(9, 9, 0);
    SetWidth(1, 1, 120);
    SetWidth(3, 3, 240);
    SetWidth(8, 8, 240);
}

void CParameterList::OnPrintDone(UINT, IDispatch*) { SendMessage(WM_SIZE, 0, 0); }

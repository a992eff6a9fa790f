/*
 * Runs a live trend chart on a device status page. Opening the dialog creates the chart, sets up
 * its time axis, then asks the business object which parameters to plot and gives each one a curve
 * and a scale. Every later value refresh appends one time stamp and one value per parameter while
 * recording is on. The curve index ties together the parameter list, the chart's curves and
 * scales, and the zoom reset table, so their order must stay the same. The buttons clear, unzoom
 * or picture this state, and loading a trend file replaces the curves and pauses recording.
 */
#include "base/pages/TrendViewPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/pages/RegistryManagerAccess.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/com/combstr.h"
#include "platform/com/comvariant.h"
#include "platform/gdi/wingdi.h"
#include "platform/win32/clock.h"

namespace {

constexpr int kReportButton = 2259;
// The row of buttons at the bottom of the page, left to right.
constexpr int kButtons[] = {2252, 2253, 2256, 2257, 2258, kReportButton};
// The button row at the bottom is left out of the report pictures.
constexpr int kButtonRowHeight = 46;

// Indexed by curve: the first six curves have their own colour, and later ones fall back to black
// in CurveColour.
const COLORREF kCurveColours[] = {RGB(0, 0, 255),   RGB(255, 0, 0),   RGB(0, 255, 0),
                                  RGB(255, 0, 255), RGB(228, 160, 1), RGB(64, 128, 128)};

COLORREF CurveColour(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kCurveColours)) ? kCurveColours[index] : RGB(0, 0, 0);
}

// The caption of the report button for the step the presentation object keeps.
const char* ReportCaption(int step)
{
    // The steps form a cycle, 0 to 3 and back to 0: add the first picture, add the second, remove
    // the second, remove the first. The caption names the action the next click performs, so it
    // must agree with the switch in OnClickedAddToReport.
    switch (step) {
    case 0: return "1.Add To Report";
    case 1: return "2.Add To Report";
    case 2: return "2.Remove from Report";
    case 3: return "1.Remove from Report";
    default: return "";
    }
}

// A limit of a trend parameter: a value of any numeric type; false when there is none.
bool Limit(const VARIANT& v, double& out)
{
    if (v.vt == VT_EMPTY || v.vt == VT_NULL)
        return false;
    CComVariant d;
    // Infinities and NaN count as no limit, because the margins computed from them would be
    // useless as a scale. The output is left untouched on failure.
    if (FAILED(VariantChangeType(&d, &v, 0, VT_R8)) || !std::isfinite(d.dblVal))
        return false;
    out = d.dblVal;
    return true;
}

// Both limits, spanning something: equal limits leave nothing to draw in and count as none.
bool Limits(const VARIANT& minimum, const VARIANT& maximum, double& low, double& high)
{
    // The low limit may already be written when the high one fails, so callers may use the outputs
    // only after a true result. A high limit below the low one is accepted.
    return Limit(minimum, low) && Limit(maximum, high) && high != low;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTrendViewPage, OrvFDT::DTMPOStatusDlg)
    ON_BN_CLICKED(2252, &CTrendViewPage::OnClickedLoad)
    ON_BN_CLICKED(2253, &CTrendViewPage::OnClickedSave)
    ON_BN_CLICKED(2256, &CTrendViewPage::OnClickedExport)
    ON_BN_CLICKED(2257, &CTrendViewPage::OnClickedClear)
    ON_BN_CLICKED(2258, &CTrendViewPage::OnClickedUnzoom)
    ON_BN_CLICKED(kReportButton, &CTrendViewPage::OnClickedAddToReport)
    ON_WM_SIZE()
END_MESSAGE_MAP()

// The page handles no event of the chart.
BEGIN_EVENTSINK_MAP(CTrendViewPage, OrvFDT::DTMPOStatusDlg)
END_EVENTSINK_MAP()

CTrendViewPage::CTrendViewPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOStatusDlg(doc, kDialogId, 0)
{
    SetHelpID(0x20000 + kDialogId);
}

CTrendViewPage::~CTrendViewPage() = default;

void CTrendViewPage::DoDataExchange(CDataExchange* pDX) { DTMPOStatusDlg::DoDataExchange(pDX); }

BOOL CTrendViewPage::OnInitDialog()
{
    DTMPOStatusDlg::OnInitDialog();
    auto chart = std::make_unique<CTrendViewer>();
    // The chart starts with an empty rectangle; OnSize gives it its real place.
    if (!chart->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kChartId))
        return FALSE;  // no chart: nothing further is set up
    // The member must be set before the InitTrend calls, which do nothing without it. Until then
    // OnSize also leaves early, so size messages during creation are harmless to the layout.
    m_pTrendViewer = std::move(chart);
    InitTrend(settingChart, 0, "", "", 0, 0, 0, 0);
    InitTrend(settingTimeAxis, 0, "Time", "", 0, 0, 0, 0);
    InitEnvrionment();
    return TRUE;
}

// ---- the chart's objects ----------------------------------------------------------------------

LPDISPATCH CTrendViewPage::Curve(int index)
{
    // The callers in the page wrap the returned dispatch pointer in a driver object at once, and
    // that object releases it. Without a chart the answer is null, which Data checks before going
    // on to the curve's data.
    return m_pTrendViewer ? m_pTrendViewer->GetCurve(static_cast<short>(index)) : nullptr;
}

LPDISPATCH CTrendViewPage::Data(int index)
{
    CTrendCurve curve(Curve(index));
    return curve.m_lpDispatch ? curve.GetData() : nullptr;
}

LPDISPATCH CTrendViewPage::YScale(int index)
{
    return m_pTrendViewer ? m_pTrendViewer->GetYScale(static_cast<short>(index)) : nullptr;
}

LPDISPATCH CTrendViewPage::XScale(int index)
{
    return m_pTrendViewer ? m_pTrendViewer->GetXScale(static_cast<short>(index)) : nullptr;
}

IDtmOrvBO* CTrendViewPage::BusinessObject() const { return m_pPO ? m_pPO->GetDtm() : nullptr; }

void CTrendViewPage::ShowFrameworkError() { GetAppInfo()->GetErrorInstance()->_DisplayError(); }

// ---- setting up ---------------------------------------------------------------------------------

void CTrendViewPage::InitTrend(eSetting setting, int index, LPCTSTR text, LPCTSTR curveText, double minimum,
                               double maximum, double shownMinimum, double shownMaximum)
{
    if (!m_pTrendViewer)
        return;
    // The arguments used depend on the setting: the chart takes none of them, the time axis only
    // the index and the text, and a curve takes them all.
    switch (setting) {
    case settingChart:
        m_pTrendViewer->SetAutoScaleVisibility(TRUE);
        m_pTrendViewer->SetDataWindows(TRUE);
        m_pTrendViewer->SetCurveButtons(1);
        m_pTrendViewer->SetFontScaleFactor(0.8);
        m_pTrendViewer->SetOvBarsRangeColor(RGB(187, 224, 227));
        m_pTrendViewer->SetZoom(2);
        break;
    case settingTimeAxis: {
        CTrendXScale axis(XScale(index));
        axis.SetShared(1);
        axis.SetType(1);
        axis.SetText(text);
        axis.SetFollowModeButton(1);
        axis.SetAutoFollowMode(1);
        m_TimeStart = CurrentTime();
        // The span's arguments are days, hours, minutes and seconds, so the axis opens on one
        // minute. Both ends are kept because OnClickedUnzoom returns to them.
        m_TimeEnd = m_TimeStart + COleDateTimeSpan(0, 0, 1, 0);
        CTrendRange range(axis.GetRange());
        range.SetActualMin(m_TimeStart);
        range.SetActualMax(m_TimeEnd);
        break;
    }
    case settingCurve: {
        // The zoom reset table holds the curves there can be.
        if (index < 0 || index >= kMaxCurves)
            return;
        const COLORREF colour = CurveColour(index);
        CTrendYScale scale(YScale(index));
        scale.SetText(text);
        scale.SetForeColor(colour);
        CTrendRange range(scale.GetRange());
        // The scale's full range and its shown part are separate: the first may carry margins
        // around the second.
        range.SetMin(minimum);
        range.SetMax(maximum);
        range.SetActualMin(shownMinimum);
        range.SetActualMax(shownMaximum);
        CTrendCurve curve(Curve(index));
        CTrendLineStyle style(curve.GetLineStyle());
        style.SetColor(colour);
        curve.SetText(curveText);
        curve.SetEnabled(1);
        curve.SetVisible(1);
        // Kept from setup, since zooming changes the range in the chart and the original could not
        // be read back from there.
        m_ZoomReset[index] = {shownMinimum, shownMaximum};
        break;
    }
    }
}

void CTrendViewPage::InitEnvrionment()
{
    m_strDataPath = COrvRegistryManager::GetFolder(COrvRegistryManager::folderAppData);

    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    CString deviceType;
    if (!doc->GetStringVariable("_DTMDevtype", deviceType))
        ShowFrameworkError();
    // The cleaned type becomes part of file names: "ABC (X 1)" loses its blanks and closing
    // bracket, the opening one turns into a dot, and the result is "abc.x1".
    deviceType.Remove(' ');
    deviceType.Remove(')');
    deviceType.Replace('(', '.');
    deviceType.MakeLower();
    m_strDevType = deviceType;

    CString tag;
    if (!doc->GetStringVariable(doc->IsRunningWithFFh1() ? "PdTag" : "TAGNMB", tag))
        ShowFrameworkError();
    m_strFileName.Format("%s.%s", m_strDevType.GetString(), tag.GetString());
    m_strFileName.Remove(' ');
    // A question mark is not allowed in a Windows file name. With the type "abc.x1", the tag "FT
    // 10?" gives "abc.x1.FT10#".
    m_strFileName.Replace('?', '#');

    // Must come before BusinessObject is called, which reaches the business object through this
    // pointer.
    m_pPO = doc->GetPO();
    // Set before the early return below, so a page without a business object has no curves to walk
    // over.
    m_nCurves = 0;
    CComPtr<IDtmOrvBO> bo;
    // Attach takes over the reference without adding one, and the smart pointer releases it when
    // the method ends.
    bo.Attach(BusinessObject());
    if (m_pPO)
        m_strOCXId = m_pPO->GetOCXId();
    if (!bo)
        return;
    const CComBSTR ocx(m_strOCXId.GetString());

    // A failed or negative count sets up no curve; more than the chart or the zoom reset table
    // holds are left out.
    LONG count = 0;
    if (FAILED(bo->GetNTrendParameters(ocx, &count)) || count < 0)
        count = 0;
    // GetCurves is treated as the highest curve index, hence the one added to get a count. Without
    // a chart the limit is 0 and no parameter is asked for.
    const int chartCurves = m_pTrendViewer ? m_pTrendViewer->GetCurves() + 1 : 0;
    m_nCurves = static_cast<int>(std::min<LONG>({count, kMaxCurves, std::max(chartCurves, 0)}));

    for (int i = 0; i < m_nCurves; ++i) {
        CComVariant minimum, maximum;
        CComBSTR unit, name;
        bo->GetTrendParameter(ocx, i, &minimum, &maximum, &unit, &name);
        CComBSTR description, tokens, group;
        DeviceParameterDescriptor descriptor{};
        bo->getParameterDescription(ocx, name, &description, &tokens, &group, &descriptor);
        // The descriptor is a plain structure whose variants do not free themselves, unlike the
        // smart strings and variants around it. Only the description is used from this call.
        VariantClear(&descriptor.upperLimit);
        VariantClear(&descriptor.lowerLimit);

        CString label(description.m_str);
        const CString unitText(unit.m_str);
        // A unit that already has a bracket is appended as it stands, others get a blank and
        // brackets: "Current" with "mA" becomes "Current [mA]". An empty unit adds nothing.
        if (!unitText.IsEmpty())
            label += unitText.Find('[') < 0 ? " [" + unitText + "]" : unitText;
        CString curveText;
        curveText.Format("Curve %d", i + 1);
        // The position in this list is the curve index; SetValues counts along it to find the
        // curve for each name.
        m_TrendParams.push_back(CString(name.m_str));

        double low = 0, high = 0;
        double lowest = -10, highest = 100, shownLow = -10, shownHigh = 100;
        // Half the span is added on both sides: limits 0 and 100 give a full range of -50 to 150
        // with 0 to 100 shown. Without usable limits, -10 to 100 serves for both.
        if (Limits(minimum, maximum, low, high)) {
            const double margin = 0.5 * (high - low);
            lowest = low - margin;
            highest = high + margin;
            shownLow = low;
            shownHigh = high;
        }
        InitTrend(settingCurve, i, label, curveText, lowest, highest, shownLow, shownHigh);
    }
    DisableUnusedCurves();

    // A failed query keeps -1, for which ReportCaption gives an empty caption.
    INT step = -1;
    if (FAILED(bo->GetAddRemoveStep(ocx, &step)))
        step = -1;
    SetDlgItemText(kReportButton, ReportCaption(step));
}

void CTrendViewPage::DisableUnusedCurves()
{
    if (!m_pTrendViewer)
        return;
    // This is an index, not a count, so the loop includes it: with 3 curves in use and a highest
    // index of 5, curves 3, 4 and 5 are disabled together with their scales.
    const int highest = m_pTrendViewer->GetCurves();
    for (int i = std::max(m_nCurves, 0); i <= highest; ++i) {
        CTrendYScale scale(YScale(i));
        scale.SetEnabled(FALSE);
        CTrendCurve curve(Curve(i));
        curve.SetEnabled(FALSE);
    }
}

COleDateTime CTrendViewPage::CurrentTime()
{
    SYSTEMTIME now{};
    // GetSystemTime gives UTC, so the axis and the recorded stamps do not jump when daylight
    // saving changes.
    GetSystemTime(&now);
    return COleDateTime(now);
}

// ---- recording ----------------------------------------------------------------------------------

void CTrendViewPage::SetValues()
{
    if (!m_bRecording || !m_pTrendViewer)
        return;
    CTrendData stamps(Data(0));
    // One stamp, written through the first curve's data, serves all curves. Each parameter must
    // therefore add exactly one value per call, or its later values would slide to wrong times.
    stamps.SetXValue(CurrentTime());
    int i = 0;
    for (const CString& name : m_TrendParams) {
        float value = 0;
        CTrendData data(Data(i++));
        if (GetXmtrDoc()->GetVariable(name.GetString(), &value)) {
            data.SetYValue(value);
        } else {
            ShowFrameworkError();
            // Values pair with the stamps by position: a gap keeps the later values at theirs.
            data.SetYValue(std::numeric_limits<double>::quiet_NaN());
        }
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void CTrendViewPage::ClearCurves(bool record)
{
    // Walks the current curve count, so a caller that is about to change m_nCurves has to clear
    // first, as LoadTrendFile does.
    for (int i = 0; i < m_nCurves; ++i) {
        CTrendData data(Data(i));
        data.DeleteData();
    }
    // With false, SetValues adds nothing more, which keeps live values out of a loaded file's
    // curves. The business object is told to pause or resume to match.
    m_bRecording = record;
    CComPtr<IDtmOrvBO> bo;
    bo.Attach(BusinessObject());
    if (bo) {
        const CComBSTR ocx(m_strOCXId.GetString());
        VARIANT_BOOL done = VARIANT_FALSE;
        if (record)
            bo->ResumeMeasurement(ocx, &done);
        else
            bo->PauseMeasurement(ocx, &done);
    }
}

void CTrendViewPage::OnClickedClear()
{
    if (m_pTrendViewer)
        ClearCurves(true);
}

void CTrendViewPage::OnClickedUnzoom()
{
    if (!m_pTrendViewer)
        return;
    CTrendXScale axis(XScale(0));
    CTrendRange time(axis.GetRange());
    time.SetActualMin(m_TimeStart);
    time.SetActualMax(m_TimeEnd);
    // Bounded by the table's size as well as the curve count, since m_ZoomReset has kMaxCurves
    // entries.
    for (int i = 0; i < std::min(m_nCurves, kMaxCurves); ++i) {
        CTrendYScale scale(YScale(i));
        CTrendRange range(scale.GetRange());
        range.SetActualMin(m_ZoomReset[i].first);
        range.SetActualMax(m_ZoomReset[i].second);
    }
}

void CTrendViewPage::OnClickedAddToReport()
{
    if (!m_pTrendViewer || !m_pPO)
        return;
    // Updates stay locked while the step is handled; every path after this point must reach the
    // unlock at the end.
    m_pTrendViewer->SetLockUpdate(TRUE);
    int slot = -1;
    bool take = false;
    int next = 0;
    // Slots are filled 0 then 1 and emptied 1 then 0. An unknown step leaves the slot at -1, and
    // then neither the caption, the step nor a picture changes.
    switch (m_pPO->GetAddRemoveStep()) {
    case 0: slot = 0, take = true, next = 1; break;
    case 1: slot = 1, take = true, next = 2; break;
    case 2: slot = 1, take = false, next = 3; break;
    case 3: slot = 0, take = false, next = 0; break;
    default: break;
    }
    if (slot >= 0) {
        SetDlgItemText(kReportButton, ReportCaption(next));
        m_pPO->SetAddRemoveStep(next);
        if (take) {
            // The client area as it shows, less the button row.
            CRect client;
            GetClientRect(&client);
            const int width = std::max(client.Width(), 1);
            // A client area 400 high gives a picture of 354 rows. The lower bound of 1 keeps the
            // bitmap size valid when the page is smaller than the button row.
            const int height = std::max(client.Height() - kButtonRowHeight, 1);
            // The copy below reads pixels from the window itself, so pending painting of the page
            // and its children has to be finished first.
            RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            HDC window = ::GetDC(m_hWnd);
            HDC memory = CreateCompatibleDC(window);
            HBITMAP picture = CreateCompatibleBitmap(window, width, height);
            HGDIOBJ old = SelectObject(memory, picture);
            BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
            // The bitmap must be out of the memory context before that context is deleted and the
            // handle is passed on.
            SelectObject(memory, old);
            DeleteDC(memory);
            ::ReleaseDC(m_hWnd, window);
            m_pPO->SetTrendView(slot, picture);
            DeleteObject(picture);
        } else {
            // A null picture empties the slot.
            m_pPO->SetTrendView(slot, nullptr);
        }
    }
    m_pTrendViewer->SetLockUpdate(FALSE);
}

void CTrendViewPage::OnSize(UINT nType, int cx, int cy)
{
    DTMPOStatusDlg::OnSize(nType, cx, cy);
    if (!m_pTrendViewer || !m_pTrendViewer->m_hWnd)
        return;
    CRect rect;
    GetClientRect(&rect);
    // The host may adjust the rectangle, so the chart and the buttons are placed only after this
    // call.
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
        host->OnPageWithinDefaultSize(rect);
    // A rectangle 600 wide and 400 high gives a chart of 540 by 340 at (20, 10), ending 10 above
    // the buttons. Small pages are held at size 0 rather than a negative one.
    m_pTrendViewer->MoveWindow(rect.left + 20, rect.top + 10, std::max<int>((rect.right - 40) - (rect.left + 20), 0),
                               std::max<int>((rect.bottom - 50) - (rect.top + 10), 0));
    int x = 4;
    for (int id : kButtons) {
        CWnd* button = GetDlgItem(id);
        if (!button)
            continue;
        CRect r;
        button->GetWindowRect(&r);
        button->MoveWindow(x, rect.bottom - 40, r.Width(), r.Height());
        // Each button keeps its own size and the next starts 4 further right: widths of 80 give x
        // = 4, 88, 172. A button missing from the dialog leaves no gap.
        x += r.Width() + 4;
    }
}

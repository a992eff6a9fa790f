/*
 * Runs the loop test as a series of numbered steps that the base class's OnContinue calls through
 * NextStep. A derived InitMeasurementTypes fills four parallel lists; SetTestPrompt loads the
 * combo from them and takes position 0, and OnSelchangeMeasurement takes another position.
 * TakeType copies the chosen entry into the members that the range check in DoDataExchange and the
 * call of ApplyTestOutput use. OnApplyTestOutput does not move the step counter, so values can be
 * applied repeatedly while step 7 waits for Continue. The steps after that restore the parameters
 * and put the device back on line.
 */
#include "base/wizards/OrvTestOutput.h"

#include "base/dialog/orvelleddx.h"
#include "base/wizards/WizardControls.h"
#include "base/wizards/WizardFormat.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/messagebox.h"

namespace {

constexpr UINT iddTestOutput = 257;
constexpr int idcHelp = 2092;
constexpr int idcApply = 2095;
constexpr int idcTypeLabel = 2096;
constexpr int idcTypes = 2097;
constexpr int idcRange = 2098;
constexpr int idcUnit = 2099;
constexpr int idcValue = 2100;
constexpr int idcValueLabel = 2192;
constexpr int idcSetValueLabel = 2193;

constexpr UINT idsAnalogPrompt = 34319;
constexpr UINT idsDigitalPrompt = 34320;
constexpr UINT idsAnalogCaption = 34346;
constexpr UINT idsRangeFormat = 34352;  // lower, upper, unit
constexpr UINT idsDigitalCaption = 34355;

// Devices whose test value is a setpoint, not checked against the range.
constexpr int kTypeSetpoint = 14;
constexpr int kTypeUncheckedFirst = 14;
constexpr int kTypeUncheckedLast = 16;
// How far beyond the range a test value may go, as a part of the range.
constexpr float kRangeMargin = 0.2f;
constexpr float kMinimumSpan = 1e-10f;

}  // namespace

IMPLEMENT_DYNAMIC(COrvTestOutput, COrvOperationWizard)

BEGIN_MESSAGE_MAP(COrvTestOutput, COrvOperationWizard)
ON_BN_CLICKED(idcApply, &COrvTestOutput::OnApplyTestOutput)
ON_CBN_SELCHANGE(idcTypes, &COrvTestOutput::OnSelchangeMeasurement)
END_MESSAGE_MAP()

COrvTestOutput::COrvTestOutput(OrvFDT::FDTXmtrDoc* pDoc, TestType testType, bool initialLoad)
    : COrvOperationWizard(pDoc, iddTestOutput, 0, initialLoad), m_eTestType(testType)
{
    // The base paused them; the test shows the output's effect on them.
    if (pDoc)
        pDoc->ResumeDynamicMeasurements(false);
    // Dialog 257 gives 0x20101, which PageHelpContext passes on unchanged because it is not below
    // 0x20000.
    SetHelpID(0x20000 + iddTestOutput);
}

COrvTestOutput::~COrvTestOutput() = default;

void COrvTestOutput::DoDataExchange(CDataExchange* pDX)
{
    COrvOperationWizard::DoDataExchange(pDX);
    DDX_CBIndex(pDX, idcTypes, m_nSelectedType);
    DDX_Text(pDX, idcUnit, m_strUnit);
    DDX_Text(pDX, idcRange, m_strRange);
    DDX_Control(pDX, idcTypeLabel, m_ctlTypeLabel);
    DDX_Control(pDX, idcUnit, m_ctlUnit);
    DDX_Control(pDX, idcRange, m_ctlRange);
    DDX_Control(pDX, idcTypes, m_ctlTypes);
    DDX_Control(pDX, idcValue, m_ctlValue);
    DDX_Control(pDX, idcApply, m_ctlApply);
    DDX_Text(pDX, idcValue, m_fTestValue);
    // Without a document the type counts as 0, so the value is still checked against the range.
    const int type = GetXmtrDoc() ? GetXmtrDoc()->m_nXmtrType : 0;
    if (type < kTypeUncheckedFirst || type > kTypeUncheckedLast) {
        // A range of 4 to 20 gives a margin of 0.2 * 16 = 3.2, so 0.8 to 23.2 is accepted. The
        // sorted limits keep the margin from turning negative when a type's upper value lies below
        // its lower one.
        const float margin = kRangeMargin * (m_fMaximum - m_fMinimum);
        const float low = m_fMinimum - margin;
        const float high = m_fMaximum + margin;
        // By MFC convention a validation follows directly after the exchange of its own control,
        // so keep this behind the DDX_Text of the value edit.
        DDV_OrvelleMinMaxFloat(pDX, m_fTestValue, low, high, GetXmtrDoc());
    }
}

BOOL COrvTestOutput::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    // Must follow the base call, which reads the window text into the wizard caption and would
    // overwrite this one. The caption also heads the start and end events in the audit trail.
    SetWizardCaption(m_eTestType == analogTest ? idsAnalogCaption : idsDigitalCaption);
    if (GetXmtrDoc() && GetXmtrDoc()->m_nXmtrType == kTypeSetpoint) {
        SetDlgItemText(idcValueLabel, "Setpoint Value:");
        SetDlgItemText(idcSetValueLabel, "Set Setpoint Value:");
    }
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* help = GetDlgItem(idcHelp))
        help->ShowWindow(SW_HIDE);
    // A restart adds the types again: all four lists start empty, so that every entry of a
    // position belongs to the same type.
    m_typeLabels.clear();
    m_typeUnits.clear();
    m_typeUppers.clear();
    m_typeLowers.clear();
    // Runs steps 1 and 2 at once and returns at the first wait, so the lists and the caption have
    // to be ready by now. The base call above has set the counter to step 1.
    OnContinue();
    return TRUE;
}

int COrvTestOutput::NextStep(int step)
{
    switch (step) {
    case 1:
        m_bModeChanged = false;
        EnableControls(FALSE);
        return stepNext;
    case 2:
        PutLoopInManualPrompt();
        // The start event is reported on the next Continue, when the user has answered the prompt,
        // and not when the page opens.
        return stepWaitBegin;
    case 3:
        return UploadParameters();
    case 4: {
        int outcome = stepNext;
        if (GetXmtrDoc() && !GetXmtrDoc()->IsRunningWithHART())
            outcome = GoIntoLocalMode(0);
        // Set whatever GoIntoLocalMode answered, and under HART too, so that a later Abort calls
        // PutOnline even after a mode change that reported an error.
        m_bModeChanged = true;
        return outcome;
    }
    case 5:
        // At least one type has to be added here, otherwise step 7 ends in stepError.
        return InitMeasurementTypes();
    case 6:
        EnableControls(TRUE);
        return stepNext;
    case 7:
        // The test itself happens during this wait: Apply and the combo work through their own
        // message handlers until Continue starts step 8.
        return SetTestPrompt(1);
    case 8:
        EnableControls(FALSE);
        return stepNext;
    case 9: {
        CWaitCursor wait;
        // Ends what the constructor resumed, before the parameters are restored and the device
        // goes back on line.
        if (GetXmtrDoc())
            GetXmtrDoc()->PauseDynamicMeasurements();
        return RestoreParameters();
    }
    case 10:
        return PutOnline(1, true);
    case 11:
        return PutLoopInAutoPrompt();
    default:
        return stepEndStayOpen;
    }
}

void COrvTestOutput::Abort()
{
    // Before step 4 has run the device's mode is untouched, so there is nothing to take back.
    if (!m_bModeChanged)
        return;
    if (GetXmtrDoc())
        GetXmtrDoc()->PauseDynamicMeasurements();
    PutOnline(1, true);
}

int COrvTestOutput::ApplyTestOutput(int selectedType, float value, float lower, float upper)
{
    (void)selectedType;
    (void)value;
    (void)lower;
    (void)upper;
    // 0 makes OnApplyTestOutput show its failure message, so a derived test has to override this
    // and answer nonzero on success.
    return 0;
}

int COrvTestOutput::UploadParameters() { return stepNext; }

int COrvTestOutput::RestoreParameters() { return stepNext; }

int COrvTestOutput::InitMeasurementTypes() { return stepNext; }

// The position in the lists identifies a type, and the combo index is used as that position.
// Labels are therefore given for each type or for none: a single null label would shift the labels
// behind it against the values.
void COrvTestOutput::AddMeasurementType(float upper, float lower, const char* unit, const char* label)
{
    m_typeUppers.push_back(upper);
    m_typeLowers.push_back(lower);
    m_typeUnits.push_back(unit ? CString(unit) : CString());
    if (label)
        m_typeLabels.push_back(label);
}

// The position must be below the size of the upper and lower lists; both callers check this, and
// only the unit list is checked here.
void COrvTestOutput::TakeType(size_t position)
{
    m_fUpper = m_typeUppers[position];
    m_fLower = m_typeLowers[position];
    // Keeps the device's direction in m_fUpper and m_fLower and sorts a copy for the range check:
    // upper 0 and lower 100 give minimum 0 and maximum 100.
    if (m_fUpper < m_fLower) {
        m_fMaximum = m_fLower;
        m_fMinimum = m_fUpper;
    } else {
        m_fMaximum = m_fUpper;
        m_fMinimum = m_fLower;
    }
    m_strUnit = position < m_typeUnits.size() ? m_typeUnits[position] : CString();
    CString format;
    // The text comes from the resources, so its conversions are compared with two numbers and a
    // text before Format reads its arguments. If they differ, the range stays blank.
    if (OrvFDTBase::LoadCheckedFormat(idsRangeFormat, "ffs", format))
        m_strRange.Format(format.GetString(), static_cast<double>(m_fLower), static_cast<double>(m_fUpper),
                          m_strUnit.GetString());
    else
        m_strRange.Empty();
}

int COrvTestOutput::SetTestPrompt(int showPrompt)
{
    // Without labels the combo is left as it is, and position 0 is still taken below.
    if (!m_typeLabels.empty()) {
        if (m_hWnd && m_ctlTypes.m_hWnd) {
            m_ctlTypes.ResetContent();
            for (const CString& label : m_typeLabels)
                m_ctlTypes.AddString(label);
        }
        m_nSelectedType = 0;
    }
    // A test without types has nothing to apply.
    if (m_typeUppers.empty() || m_typeLowers.empty())
        return stepError;
    TakeType(0);
    // Setting the message also runs UpdateData(FALSE), which brings the selection, unit and range
    // text to the screen.
    if (showPrompt)
        SetMainMessage(m_eTestType == digitalTest ? idsDigitalPrompt : idsAnalogPrompt);
    return stepWaitContinue;
}

void COrvTestOutput::OnSelchangeMeasurement()
{
    if (!m_hWnd || !m_ctlTypes.m_hWnd)
        return;
    const int selected = m_ctlTypes.GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) >= m_typeUppers.size() ||
        static_cast<size_t>(selected) >= m_typeLowers.size())
        return;
    // Renews the limits at once, so the next Apply is checked against the new type.
    // m_nSelectedType follows only when UpdateData(TRUE) reads the combo.
    TakeType(static_cast<size_t>(selected));
    m_ctlUnit.SetWindowText(m_strUnit);
    m_ctlRange.SetWindowText(m_strRange);
}

void COrvTestOutput::OnApplyTestOutput()
{
    // Fills m_nSelectedType and m_fTestValue and runs the range check; when that fails, nothing is
    // sent.
    if (!UpdateData(TRUE))
        return;
    // Passes the unsorted lower and upper values, so a derived test sees a reversed range as the
    // device has it.
    if (ApplyTestOutput(m_nSelectedType, m_fTestValue, m_fLower, m_fUpper))
        return;
    if (GetXmtrDoc() && GetXmtrDoc()->GetPO())
        GetXmtrDoc()->GetPO()->IFdtDialog_UserDialog("Test failed!", 0);
}

void COrvTestOutput::HideMeasSelectionCtrl()
{
    if (!m_hWnd)
        return;
    if (CWnd* label = GetDlgItem(idcTypeLabel))
        label->ShowWindow(SW_HIDE);
    if (CWnd* types = GetDlgItem(idcTypes))
        types->ShowWindow(SW_HIDE);
}

int COrvTestOutput::EnableControls(BOOL enable)
{
    OrvFDTBase::EnableEntryControls(*this, {idcTypes, idcValue, idcApply}, enable, idcApply, idcValue);
    return 1;
}

// 8 in a range from 4 to 20 gives 4 / 16 = 0.25; with lower 20 and upper 4 it gives -12 / -16 =
// 0.75. The result is not limited to 0 to 1.
float COrvTestOutput::CalcOutputAsFractionOfRange(float value, float lower, float upper)
{
    // Equal limits would divide by zero. A tiny span is widened to 1e-10 with its sign kept, so
    // the direction of the range survives.
    float span = upper - lower;
    if (span >= 0.0f && span < kMinimumSpan)
        span = kMinimumSpan;
    else if (span < 0.0f && span > -kMinimumSpan)
        span = -kMinimumSpan;
    return (value - lower) / span;
}

void COrvTestOutput::ShowReadError()
{
    // A read of the cache leaves no communication text: its reason is the pending error.
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (doc && doc->GetCommErrorMessage().IsEmpty() && GetAppInfo())
        SetErrorMessage(GetAppInfo()->GetErrorInstance()->_GetError().GetString());
    else
        SetErrorMessage();
}

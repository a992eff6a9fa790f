/*
 * Walks the user through trimming the current output, with NextStep as the ordered script whose
 * helpers return the outcome of each step. The selected radio decides which point is driven and
 * which running total Apply adds to; the step size comes from a table indexed by the spin
 * position. COrvCalmA handles sequence, display and totals, and leaves loading, moving the output
 * and storing to virtual methods. CXmtrCalmA fills these in, and must load its two count
 * parameters before a step can be converted and written. m_bModeChanged tells Abort whether the
 * device has to be put back on line.
 */
#include "base/wizards/OrvCalmA.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/wizards/WizardControls.h"
#include "base/wizards/WizardFormat.h"
#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/errors/fdtappinfo.h"
#include "framework/po/dtmpo.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/messagebox.h"

namespace {

constexpr UINT iddCalmA = 258;
constexpr int idcApply = 2101;
// The three point ids must stay consecutive and in the order of SelectedFunction:
// OnCalibrateFunction subtracts idc4mA from the checked id, so 2103 gives 1, function20mA.
constexpr int idc4mA = 2102;
constexpr int idc20mA = 2103;
constexpr int idcThird = 2104;
constexpr int idcSpin = 2105;
constexpr int idcTotal = 2106;
constexpr int idcStep = 2107;

constexpr UINT idsCalibrateThird = 34348;
constexpr UINT idsCalibrate = 34349;
constexpr UINT idsVerifyTotals = 34350;  // 4 mA total, 20 mA total
constexpr UINT idsVerifyThird = 34351;
constexpr UINT idsInvalidSettings = 34356;
constexpr UINT idsStepTooLarge = 34358;

// The index is the spin position and InitControls starts at index 0, so the first entry, -0.5 mA,
// is the step shown at the start.
constexpr float kDefaultSteps[] = {-0.5f, -0.05f, -0.005f, 0.005f, 0.05f, 0.5f};
constexpr float kZeroCorrection = 0.005f;
// A fraction of the mA override per mA of trim: the 16 mA of the range.
constexpr float kFractionPerMilliamp = 0.0625f;

}  // namespace

// ---------------------------------------------------------------- COrvCalmA

IMPLEMENT_DYNAMIC(COrvCalmA, COrvOperationWizard)

BEGIN_MESSAGE_MAP(COrvCalmA, COrvOperationWizard)
ON_NOTIFY(UDN_DELTAPOS, idcSpin, &COrvCalmA::OnSpinValue)
ON_BN_CLICKED(idcApply, &COrvCalmA::OnOrvwizApply)
ON_BN_CLICKED(idc4mA, &COrvCalmA::OnCalibrateFunction)
ON_BN_CLICKED(idc20mA, &COrvCalmA::OnCalibrateFunction)
ON_BN_CLICKED(idcThird, &COrvCalmA::OnCalibrateFunction)
END_MESSAGE_MAP()

COrvCalmA::COrvCalmA(OrvFDT::FDTXmtrDoc* pDoc, int thirdFunction)
    : COrvOperationWizard(pDoc, iddCalmA, 0, false), m_bThirdFunction(thirdFunction)
{
    SetHelpID(0x20000 + iddCalmA);
}

COrvCalmA::~COrvCalmA() = default;

void COrvCalmA::DoDataExchange(CDataExchange* pDX)
{
    COrvOperationWizard::DoDataExchange(pDX);
    DDX_Radio(pDX, idc4mA, m_nFunction);
    DDX_Text(pDX, idcStep, m_fStepValue);
    DDX_Text(pDX, idcTotal, m_fShownTotal);
    DDX_Control(pDX, idcStep, m_ctlStep);
    DDX_Control(pDX, idcSpin, m_ctlSpin);
    DDX_Control(pDX, idcApply, m_ctlApply);
}

BOOL COrvCalmA::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    if (m_bThirdFunction)
        if (CWnd* third = GetDlgItem(idcThird))
            third->ShowWindow(SW_SHOW);
    OnContinue();
    return TRUE;
}

int COrvCalmA::NextStep(int step)
{
    switch (step) {
    case 1:
        // Cleared here so that an Abort before the mode change sends nothing to the device.
        m_bModeChanged = false;
        EnableControls(FALSE);
        return PutLoopStartPrompt();
    case 2:
        return PutLoopInManualPrompt();
    case 3:
        return UploadParameters();
    case 4:
        return CheckDeviceMaValues();
    case 5:
        return ResetDeviceMaValues();
    case 6: {
        const int outcome = GoIntoLocalMode(0);
        // Set even when the command failed, a case in which ChangeMode leaves the flag alone:
        // Abort then still puts the device on line.
        m_bModeChanged = true;
        return outcome;
    }
    case 7:
        return InitStepValues();
    case 8:
        return InitControls();
    case 9:
        return EnableControls(TRUE);
    case 10:
        return SetCalibratePrompt();
    case 11:
        // Apply is locked from here on, so the totals shown for verification are still the ones in
        // force when the calibration is written.
        return EnableControls(FALSE);
    case 12:
        return VerifyCalibrationPrompt();
    case 13:
        return PutOffline(0, true);
    case 14:
        // Set before the write, so that the destructor reports written parameters to the document
        // even if WriteCalibration fails.
        m_bParametersWritten = true;
        return WriteCalibration();
    case 15:
        return RestoreParameters();
    case 16:
        return PutOnline(1, true);
    case 17:
        return PutLoopInAutoPrompt();
    default:
        return PutLoopEndPrompt();
    }
}

void COrvCalmA::Abort()
{
    CWaitCursor wait;
    if (m_bModeChanged && GetXmtrDoc())
        GetXmtrDoc()->DeviceOnLine(false, true, true, false, true, true);
}

// In the base the upload, restore and write hooks do nothing and let the sequence run on; a
// derived class overrides those it needs.
int COrvCalmA::UploadParameters() { return stepNext; }

int COrvCalmA::RestoreParameters() { return stepNext; }

int COrvCalmA::WriteCalibration() { return stepNext; }

// Must run before InitControls, which takes the spin range and the first step from this table.
int COrvCalmA::InitStepValues()
{
    SetIncrementalSteps(kDefaultSteps, static_cast<int>(std::size(kDefaultSteps)));
    return stepNext;
}

int COrvCalmA::SetCalibratePrompt()
{
    SetMainMessage(m_bThirdFunction ? idsCalibrateThird : idsCalibrate);
    // The selection starts at the 4 mA point, so the output is driven there before Continue is
    // awaited; afterwards the radios drive it.
    SetupToAdjust4mASignal();
    return stepWaitContinue;
}

int COrvCalmA::VerifyCalibrationPrompt()
{
    if (m_nFunction == functionThird) {
        SetMainMessage(idsVerifyThird);
        return stepWaitContinue;
    }
    CString format, text;
    // When the format is not accepted no text is set, yet the step still waits for Continue.
    if (OrvFDTBase::LoadCheckedFormat(idsVerifyTotals, "ff", format)) {
        text.Format(format.GetString(), static_cast<double>(m_f4mATotal), static_cast<double>(m_f20mATotal));
        SetMainMessage(text.GetString());
    }
    return stepWaitContinue;
}

// The base has no way to move the output: unless a derived class overrides this, Apply reports an
// error and leaves the total unchanged.
COrvCalmA::TypeFunctionOutcome COrvCalmA::ApplyStep(float step)
{
    (void)step;
    return functionFailed;
}

COrvCalmA::TypeFunctionOutcome COrvCalmA::SetupToAdjustSignal(float fraction, float total, bool withTrim)
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    CWaitCursor wait;
    // The point itself is commanded first; the trim follows as a second command, and only if this
    // one succeeded.
    if (!doc || !doc->SendCommand(CMDmaOverride, 0, fraction, true))
        return functionFailed;
    if (!withTrim || IsZeroCorrection(total))
        return functionDone;
    // The override takes a fraction of the 16 mA span: a total of -0.5 mA at the 20 mA point gives
    // -0.5 x 0.0625 + 1.0 = 0.96875, which is 19.5 mA.
    return doc->SendCommand(CMDmaOverride, 0, total * kFractionPerMilliamp + fraction, true) ? functionDone
                                                                                           : functionFailed;
}

COrvCalmA::TypeFunctionOutcome COrvCalmA::SetupToAdjust4mASignal() { return SetupToAdjustSignal(0.0f, m_f4mATotal, true); }

COrvCalmA::TypeFunctionOutcome COrvCalmA::SetupToAdjust20mASignal()
{
    return SetupToAdjustSignal(1.0f, m_f20mATotal, true);
}

int COrvCalmA::IsValidMaSettings() { return 1; }

int COrvCalmA::ResetMaParameters() { return 1; }

void COrvCalmA::SetIncrementalSteps(const CArray<float>& steps) { m_aSteps.Copy(steps); }

void COrvCalmA::SetIncrementalSteps(const float* values, int count)
{
    if (!values || count <= 0)
        return;
    // The values must not point into m_aSteps itself, because the table is emptied before the
    // copy.
    m_aSteps.RemoveAll();
    for (int i = 0; i < count; ++i)
        m_aSteps.Add(values[i]);
}

int COrvCalmA::InitControls()
{
    // An empty table leaves the step value and the spin range as they were; OnSpinValue then
    // refuses any move, since no position is below a size of 0.
    if (m_aSteps.GetSize() == 0)
        return 1;
    m_fStepValue = m_aSteps[0];
    if (m_hWnd && m_ctlSpin.m_hWnd) {
        m_ctlSpin.SetRange(0, static_cast<short>(m_aSteps.GetSize() - 1));
        m_ctlSpin.SetPos(0);
    }
    if (m_hWnd)
        UpdateData(FALSE);
    return 1;
}

void COrvCalmA::OnSpinValue(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMUPDOWN* spin = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    // iPos is the position before the move and iDelta the change asked for. With the six default
    // steps the range is 0 to 5, so +1 at 5 gives 6 and is refused.
    const int position = spin->iPos + spin->iDelta;
    int lower = 0, upper = 0;
    m_ctlSpin.GetRange(lower, upper);
    // The spin's range is set only for a table that has entries: the table bounds the step too.
    const bool inside = position >= std::min(lower, upper) && position <= std::max(lower, upper) && position >= 0 &&
                        position < m_aSteps.GetSize();
    // A nonzero result makes the control keep its old position, so that position and step value
    // stay in line.
    if (!inside) {
        *pResult = 1;
        return;
    }
    m_fStepValue = m_aSteps[position];
    UpdateData(FALSE);
    *pResult = 0;
}

void COrvCalmA::OnCalibrateFunction()
{
    if (!m_hWnd)
        return;
    // GetCheckedRadioButton gives 0 when no radio is checked; the current selection then stands.
    const int checked = GetCheckedRadioButton(idc4mA, idcThird);
    const int function = checked ? checked - idc4mA : m_nFunction;
    // A click on the point already selected sends no command, so the output stays where the
    // applied steps left it.
    if (function != m_nFunction) {
        m_nFunction = function;
        switch (function) {
        case function4mA:
            SetupToAdjust4mASignal();
            m_fShownTotal = m_f4mATotal;
            break;
        case function20mA:
            SetupToAdjust20mASignal();
            m_fShownTotal = m_f20mATotal;
            break;
        default:
            m_fShownTotal = 0.0f;
            break;
        }
    }
    const BOOL trim = m_nFunction == function4mA || m_nFunction == function20mA;
    for (int id : {idcSpin, idcStep, idcApply})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(trim);
    UpdateData(FALSE);
}

void COrvCalmA::OnOrvwizApply()
{
    if (m_nFunction != function4mA && m_nFunction != function20mA)
        return;
    // The total follows only a step that ApplyStep reported as done: 0.05 with a step of -0.005
    // becomes 0.045. It starts at 0 and sums this wizard's steps; it is not read from the device.
    if (ApplyStep(m_fStepValue) == functionDone) {
        float& total = m_nFunction == function4mA ? m_f4mATotal : m_f20mATotal;
        total += m_fStepValue;
        m_fShownTotal = total;
        UpdateData(FALSE);
        return;
    }
    OrvFDT::FDTAppInfo* info = GetAppInfo();
    const CString error = info ? info->GetErrorInstance()->_GetError() : CString();
    if (GetXmtrDoc() && GetXmtrDoc()->GetPO())
        GetXmtrDoc()->GetPO()->IFdtDialog_UserDialog(error, 0);
}

int COrvCalmA::EnableControls(BOOL enable)
{
    OrvFDTBase::EnableEntryControls(*this, {idcSpin, idcStep, idcApply, idc4mA, idc20mA, idcThird}, enable, idcApply,
                                    idcStep);
    return 1;
}

int COrvCalmA::CheckDeviceMaValues()
{
    if (IsValidMaSettings()) {
        m_bSettingsInvalid = 0;
        return stepNext;
    }
    m_bSettingsInvalid = 1;
    SetMainMessage(idsInvalidSettings);
    return stepWaitContinue;
}

// Acts on the flag CheckDeviceMaValues set one step earlier, so a reset comes only after the user
// has seen the prompt and continued.
int COrvCalmA::ResetDeviceMaValues() { return m_bSettingsInvalid ? ResetMaParameters() : stepNext; }

// The comparison is strict: a total of 0.005 still counts as a trim and is commanded, while a
// rounding remainder such as 0.000001 after opposite steps does not.
bool COrvCalmA::IsZeroCorrection(float value) { return std::fabs(value) < kZeroCorrection; }

// ---------------------------------------------------------------- CXmtrCalmA

IMPLEMENT_DYNAMIC(CXmtrCalmA, COrvCalmA)

CXmtrCalmA::CXmtrCalmA(OrvFDT::FDTXmtrDoc* pDoc) : COrvCalmA(pDoc, 0) {}

// StepCounts needs both values: while they are 0 it turns a step into 0 counts.
int CXmtrCalmA::UploadParameters()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    CStringArray names;
    names.Add("MA_OFF");
    names.Add("MA_FS");
    bool ok;
    {
        CWaitCursor wait;
        ok = doc && doc->LoadDeviceParameters(names, false, true);
    }
    // A null document also ends here, so doc is not null for the reads below.
    if (!ok) {
        SetErrorMessage();
        return stepError;
    }
    doc->GetVariable("MA_FS", &m_nFullScale);
    doc->GetVariable("MA_OFF", &m_nOffset);
    return stepNext;
}

COrvCalmA::TypeFunctionOutcome CXmtrCalmA::SetupToAdjust4mASignal() { return SetupToAdjustSignal(0.0f, 0.0f, false); }

COrvCalmA::TypeFunctionOutcome CXmtrCalmA::SetupToAdjust20mASignal() { return SetupToAdjustSignal(1.0f, 0.0f, false); }

bool CXmtrCalmA::StepCounts(float step, int& counts) const
{
    // With a span of 16000 counts, a step of 0.05 mA gives 16000 x 0.003125 + 0.5 = 50.5, cut to
    // 50.
    const float raw = static_cast<float>(m_nFullScale - m_nOffset) * (step * kFractionPerMilliamp) + 0.5f;
    // The device takes the 16-bit pattern of a signed or an unsigned count.
    if (!(raw > -32769.0f && raw < 65536.0f))
        return false;
    // Within the limits tested above the truncated value lies in -32768 to 65535. The negated test
    // also turns away a NaN, which would fail both comparisons.
    counts = static_cast<int>(raw);
    return true;
}

COrvCalmA::TypeFunctionOutcome CXmtrCalmA::ApplyStep(float step)
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return functionFailed;
    int counts = 0;
    if (!StepCounts(step, counts)) {
        // The text is stored rather than shown, because OnOrvwizApply displays what _GetError
        // returns.
        CString text;
        text.LoadString(idsStepTooLarge);
        if (OrvFDT::FDTAppInfo* info = GetAppInfo())
            info->GetErrorInstance()->_SetError(0, text, true);
        return functionFailed;
    }
    // A negative count goes out as its 16-bit two's complement: -3 becomes 65533.
    CComVariant value(static_cast<USHORT>(counts));
    // MA_ADJ carries the single step, not the running total, so it is set anew and saved for each
    // Apply.
    if (!doc->setValue("MA_ADJ", value))
        return functionFailed;
    CWaitCursor wait;
    return OrvFDTBase::SaveWizardParameter(doc, "MA_ADJ") ? functionDone : functionFailed;
}

int CXmtrCalmA::WriteCalibration()
{
    bool ok;
    {
        CWaitCursor wait;
        // MABURN is given no value here; it is saved as the document holds it.
        ok = OrvFDTBase::SaveWizardParameter(GetXmtrDoc(), "MABURN");
    }
    if (!ok) {
        SetErrorMessage();
        return stepError;
    }
    return stepNext;
}

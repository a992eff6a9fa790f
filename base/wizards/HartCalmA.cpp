/*
 * Trims a device's loop current at 4 and 20 mA. NextStep leads through the loop prompts, fixes the
 * current at each point and waits while the user enters the measured value, which OnOrvwizApply
 * sends as the trim. Each action has two paths: with HART it goes through document variables that
 * are saved to the device, otherwise through direct device commands. m_bFixedCurrent records that
 * the output may be fixed, and ExitFPVCurrentMode uses it to release the current before the loop
 * returns to automatic, on a failed setup or on abort. m_nTrimPoint links the step, the radio
 * buttons and the trim that is sent.
 */
#include "base/wizards/HartCalmA.h"

#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/messagebox.h"

namespace {

constexpr UINT iddHartCalmA = 259;
constexpr int idcHelp = 2092;
constexpr int idcApply = 2101;
constexpr int idcZeroPoint = 2102;
constexpr int idcGainPoint = 2103;
constexpr int idcCurrent = 2107;

constexpr UINT idsActionFailed = 34390;
constexpr UINT idsReleaseFailed = 34421;
constexpr UINT idsTrimFailed = 34422;
constexpr UINT idsTrimPrompt = 34423;

// These are compared and sent as exact values; SetupToAdjustSignal tells the two points apart by
// equality with kZeroPoint.
constexpr float kZeroPoint = 4.0f;
constexpr float kGainPoint = 20.0f;
// The value of a device command that carries none.
constexpr float kNoValue = 1e-10f;
// Calibrate mode for the loop current.
constexpr BYTE kCalibrateCurrent = 2;
constexpr BYTE kFixAtZeroPoint = 0x80;
constexpr BYTE kFixAtGainPoint = 0x81;
constexpr BYTE kTrimZero = 0x82;
constexpr BYTE kTrimGain = 0x83;
constexpr BYTE kReleaseCurrent = 0x84;

}  // namespace

IMPLEMENT_DYNAMIC(CHartCalmA, COrvOperationWizard)

BEGIN_MESSAGE_MAP(CHartCalmA, COrvOperationWizard)
ON_BN_CLICKED(idcApply, &CHartCalmA::OnOrvwizApply)
ON_BN_CLICKED(idcZeroPoint, &CHartCalmA::OnCalibrateFunction)
ON_BN_CLICKED(idcGainPoint, &CHartCalmA::OnCalibrateFunction)
END_MESSAGE_MAP()

CHartCalmA::CHartCalmA(OrvFDT::FDTXmtrDoc* pDoc) : COrvOperationWizard(pDoc, iddHartCalmA, 0, false)
{
    SetHelpID(0x20000 + iddHartCalmA);
}

void CHartCalmA::DoDataExchange(CDataExchange* pDX)
{
    COrvOperationWizard::DoDataExchange(pDX);
    // The radio group maps to an index counted from idcZeroPoint: 0 is the zero point, 1 the gain
    // point, and -1 means none is selected.
    DDX_Radio(pDX, idcZeroPoint, m_nTrimPoint);
    DDX_Text(pDX, idcCurrent, m_fMeasuredCurrent);
    DDX_Control(pDX, idcCurrent, m_ctlCurrent);
    DDX_Control(pDX, idcApply, m_ctlApply);
}

BOOL CHartCalmA::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    // Must come before OnContinue, because the steps it starts enable the controls they need.
    DisableControls();
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* help = GetDlgItem(idcHelp))
        help->ShowWindow(SW_HIDE);
    OnContinue();
    return TRUE;
}

int CHartCalmA::NextStep(int step)
{
    switch (step) {
    case 1:
        DisableControls();
        return PutLoopStartPrompt();
    case 2:
        return PutLoopInManualPrompt();
    case 3:
        // Set before the call, since SetCalibratePrompt picks the target from it: 0 gives 4 mA,
        // and 1 in step 5 gives 20 mA.
        m_nTrimPoint = 0;
        return SetCalibratePrompt();
    case 4:
        // Locks the entry again, so no trim can be applied while the output moves to the next
        // point.
        DisableControls();
        return stepNext;
    case 5:
        m_nTrimPoint = 1;
        return SetCalibratePrompt();
    case 6:
        DisableControls();
        return stepNext;
    case 7:
        // The release comes before the prompt of step 8, so the loop is not handed back to
        // automatic control while the current is still held.
        return ExitFPVCurrentMode();
    case 8:
        return PutLoopInAutoPrompt();
    default:
        return PutLoopEndPrompt();
    }
}

void CHartCalmA::Abort()
{
    CWaitCursor wait;
    // Does nothing when no current was fixed, so aborting at an early step sends no command.
    ExitFPVCurrentMode();
}

int CHartCalmA::DisableControls()
{
    // The steps also run without a window; there is then nothing to disable, and GetDlgItem needs
    // a valid handle.
    if (!m_hWnd)
        return 1;
    for (int id : {idcCurrent, idcApply, idcZeroPoint, idcGainPoint})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    return 1;
}

int CHartCalmA::SetCalibratePrompt()
{
    SetMainMessage(idsTrimPrompt);
    int point = 0;
    float target = 0.0f;
    switch (m_nTrimPoint) {
    case 0:
        point = idcZeroPoint;
        target = kZeroPoint;
        break;
    case 1:
        point = idcGainPoint;
        target = kGainPoint;
        break;
    default:
        ExitFPVCurrentMode();
        return stepError;
    }
    if (m_hWnd)
        if (CWnd* radio = GetDlgItem(point))
            radio->EnableWindow(TRUE);
    // The measured value and the apply button stay disabled until the current is fixed, since a
    // trim is only meaningful against a held output. A failure releases whatever was already set.
    if (SetupToAdjustSignal(target) != functionDone) {
        ExitFPVCurrentMode();
        return stepError;
    }
    if (m_hWnd)
        for (int id : {idcCurrent, idcApply})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(TRUE);
    return stepWaitContinue;
}

CHartCalmA::TypeFunctionOutcome CHartCalmA::SetupToAdjustSignal(float mA)
{
    CWaitCursor wait;
    // Prefills the entry with the target, so at 20 mA the field starts at 20 and the user corrects
    // it to the meter reading. UpdateData(FALSE) also moves the radio selection to m_nTrimPoint.
    m_fMeasuredCurrent = mA;
    if (m_hWnd)
        UpdateData(FALSE);
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return functionFailed;
    const bool stored = doc->SetVariable("FPV_CL", mA);
    if (!stored) {
        SetErrorMessage(idsActionFailed);
        return functionFailed;
    }
    if (!doc->IsRunningWithHART()) {
        if (doc->SendCommand(CMDcalibrateMode, kCalibrateCurrent, kNoValue, true)) {
            // From here on the device is off its normal operation: the release puts it on line.
            m_bFixedCurrent = 1;
            m_bModeChanged = true;
        }
        // Exact float comparison works because the callers pass the constants themselves: 4.0f
        // selects kFixAtZeroPoint and 20.0f kFixAtGainPoint.
        const BYTE option = mA == kZeroPoint ? kFixAtZeroPoint : kFixAtGainPoint;
        if (!doc->SendCommand(CMDfixCurrentCalKordan, option, kNoValue, true)) {
            SetErrorMessage();
            return functionFailed;
        }
        m_bFixedCurrent = 1;
        m_bModeChanged = true;
        return functionDone;
    }
    // The save may fix the current even when its answer is lost or refused: release it then too.
    m_bFixedCurrent = 1;
    CStringArray names;
    names.Add("FPV_CL");
    if (!doc->SaveDeviceParameters(names, true)) {
        SetErrorMessage();
        return functionFailed;
    }
    // A save can be reported as done although the device answered with a response code; any bit
    // under the mask counts as a refusal.
    if (doc->GetCommReturnCode() & OrvFDTBase::kCommResponseMask) {
        SetErrorMessage(idsActionFailed);
        return functionFailed;
    }
    return functionDone;
}

int CHartCalmA::ExitFPVCurrentMode()
{
    // Makes the call repeatable: with nothing fixed it succeeds at once, so several exit paths may
    // call it.
    if (!m_bFixedCurrent)
        return stepNext;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    // A failure here leaves m_bFixedCurrent set, so a later call tries the release again.
    if (!doc || !doc->SetVariable("FPV_CL", 0.0f)) {
        SetErrorMessage(idsReleaseFailed);
        return stepError;
    }
    // Cleared before the release goes out, so a second call, such as one from Abort, does not send
    // it again.
    m_bFixedCurrent = 0;
    if (!doc->IsRunningWithHART()) {
        bool released;
        {
            CWaitCursor wait;
            released = doc->SendCommand(CMDfixCurrentCalKordan, kReleaseCurrent, kNoValue, true);
        }
        if (!released)
            SetErrorMessage();
        // On line whatever the release answered; a device left off line is a failure too.
        const int online = PutOnline(0, true);
        // Both results count: a successful release followed by a failed return on line is still
        // stepError.
        return released && online == stepNext ? stepNext : stepError;
    }
    bool released;
    {
        CWaitCursor wait;
        released = OrvFDTBase::ReleaseFixedCurrent(doc, false);
    }
    if (!released) {
        SetMainMessage(idsReleaseFailed);
        return stepError;
    }
    return stepNext;
}

void CHartCalmA::OnOrvwizApply()
{
    // Reads the radio index and the typed current into the members; text that is not a number
    // makes it fail, and nothing is sent.
    if (!UpdateData(TRUE))
        return;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return;
    // The name stays null for any index other than 0 or 1, and the check below then reports the
    // failure before SetVariable is called.
    const char* name = m_nTrimPoint == 0 ? "TPV_ZERO" : m_nTrimPoint == 1 ? "TPV_GAIN" : nullptr;
    CString failed;
    failed.LoadString(idsTrimFailed);
    auto tell = [&] {
        if (doc->GetPO())
            doc->GetPO()->IFdtDialog_UserDialog(failed, 0);
    };
    if (!name || !doc->SetVariable(name, m_fMeasuredCurrent)) {
        tell();
        return;
    }
    CWaitCursor wait;
    if (!doc->IsRunningWithHART()) {
        // The device gets the measured value, not the target: a meter reading of 4.02 at the zero
        // point sends kTrimZero with 4.02.
        const BYTE option = m_nTrimPoint == 0 ? kTrimZero : kTrimGain;
        if (!doc->SendCommand(CMDtrimCurrentCalKordan, option, m_fMeasuredCurrent, true)) {
            SetErrorMessage();
            tell();
        }
        return;
    }
    // With HART the same value is already in the document under this name, and saving that one
    // parameter performs the trim.
    if (!OrvFDTBase::SaveWizardParameter(doc, name))
        tell();
}

// Selecting a point sends nothing; the choice takes effect when OnOrvwizApply reads the radio
// index.
void CHartCalmA::OnCalibrateFunction() {}

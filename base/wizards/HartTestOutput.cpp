#include "base/wizards/HartTestOutput.h"

#include "base/dialog/orvelleddx.h"
#include "base/wizards/WizardControls.h"
#include "base/wizards/WizardFormat.h"
#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"

namespace {

constexpr UINT iddLoopTest = 260;
constexpr int kMaHelpId = 0x20104;

constexpr UINT idsUnit = 34314;
constexpr UINT idsPrompt = 34319;
constexpr UINT idsOtherPrompt = 34320;
constexpr UINT idsCaption = 34346;
constexpr UINT idsRangeFormat = 34352;
constexpr UINT idsOtherCaption = 34355;
constexpr UINT idsActionFailed = 34390;
constexpr UINT idsReadBackFailed = 34420;
constexpr UINT idsReleaseFailed = 34421;

constexpr int idcHelp = 2092;
constexpr int idcApply = 2095;
constexpr int idcRange = 2098;
constexpr int idcSetpoint = 2100;
constexpr int idcReadBack = 2147;
constexpr int idcUnit = 2186;
constexpr int idcReadBackUnit = 2187;
constexpr int idcValueLabel = 2192;
constexpr int idcSetpointLabel = 2193;

// Devices whose loop current stands for a setpoint.
constexpr int kSetpointDeviceType = 14;
// Devices that drive up to 22 mA from firmware revision 8.
constexpr int kWideRangeDeviceType = 18;
constexpr int kWideRangeFirmware = 8;
constexpr float kWideUpperLimit = 22.0f;

// The loop current as a fraction of the 4-20 mA span.
constexpr float kSpanStart = 4.0f;
constexpr float kPerMilliAmp = 0.0625f;

}  // namespace

// ---------------------------------------------------------------- CHartTestOutput

IMPLEMENT_DYNAMIC(CHartTestOutput, COrvOperationWizard)

BEGIN_MESSAGE_MAP(CHartTestOutput, COrvOperationWizard)
ON_BN_CLICKED(idcApply, &CHartTestOutput::OnApplyTestOutput)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHartTestOutput::CHartTestOutput(OrvFDT::FDTXmtrDoc* pDoc, TestType testType, float upperLimit, float lowerLimit,
                                 bool initialLoad)
    : COrvOperationWizard(pDoc, iddLoopTest, 0, initialLoad), m_nTestType(testType), m_fUpperLimit(upperLimit),
      m_fLowerLimit(lowerLimit)
{
    m_strUnit.LoadString(idsUnit);
    if (!pDoc)
        return;
    // The measured values keep coming during the test.
    pDoc->ResumeDynamicMeasurements(false);
    if (pDoc->m_nXmtrType == kWideRangeDeviceType && pDoc->m_nFirmwareRevision >= kWideRangeFirmware)
        m_fUpperLimit = kWideUpperLimit;
}

CHartTestOutput::~CHartTestOutput() = default;

void CHartTestOutput::DoDataExchange(CDataExchange* pDX)
{
    COrvOperationWizard::DoDataExchange(pDX);
    DDX_Text(pDX, idcRange, m_strRange);
    DDX_Text(pDX, idcSetpoint, m_fSetpoint);
    DDX_Text(pDX, idcUnit, m_strUnit);
    DDX_Text(pDX, idcReadBackUnit, m_strUnit);
    DDX_Text(pDX, idcReadBack, m_fReadBack);
    DDX_Control(pDX, idcReadBack, m_ctlReadBack);
    DDX_Control(pDX, idcSetpoint, m_ctlSetpoint);
    DDX_Control(pDX, idcApply, m_ctlApply);
    DDX_Control(pDX, idcRange, m_ctlRange);
    DDV_OrvelleMinMaxFloat(pDX, m_fSetpoint, m_fLowerLimit, m_fUpperLimit, GetXmtrDoc());
}

void CHartTestOutput::StartSteps()
{
    for (int id : {IDCANCEL, idcHelp})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    OnContinue();
}

BOOL CHartTestOutput::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    SetWizardCaption(m_nTestType == testMilliAmp ? idsCaption : idsOtherCaption);
    if (GetXmtrDoc() && GetXmtrDoc()->m_nXmtrType == kSetpointDeviceType) {
        SetDlgItemText(idcValueLabel, "Setpoint Value:");
        SetDlgItemText(idcSetpointLabel, "Set Setpoint Value:");
    }
    StartSteps();
    return TRUE;
}

int CHartTestOutput::NextStep(int step)
{
    switch (step) {
    case 1:
        EnableControls(0);
        return stepNext;
    case 2:
        PutLoopInManualPrompt();
        return stepWaitBegin;
    case 3:
        return SetMeasurementRange();
    case 4:
        EnableControls(1);
        return stepNext;
    case 5:
        SetTestPrompt(1);
        return stepWaitContinue;
    case 6:
        EnableControls(0);
        return stepNext;
    case 7:
        return RestoreParameters();
    case 8:
        return PutLoopInAutoPrompt();
    default:
        return stepEndStayOpen;
    }
}

int CHartTestOutput::SetMeasurementRange() { return 1; }

int CHartTestOutput::EnableControls(int enable)
{
    OrvFDTBase::EnableEntryControls(*this, {idcSetpoint, idcReadBack, idcApply}, enable, idcApply, idcSetpoint);
    return 1;
}

bool CHartTestOutput::ReadBack(const CString& failure)
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (doc && doc->LoadDeviceParameters("PV_MA", true) && doc->GetVariable("PV_MA", &m_fReadBack))
        return true;
    if (OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(failure, 0);
    return false;
}

int CHartTestOutput::SetTestPrompt(int show)
{
    CString failure;
    failure.LoadString(idsReadBackFailed);
    ReadBack(failure);
    m_fSetpoint = m_fLowerLimit;
    CString format, unit;
    unit.LoadString(idsUnit);
    m_strRange.Empty();
    if (OrvFDTBase::LoadCheckedFormat(idsRangeFormat, "ffs", format))
        m_strRange.Format(format, static_cast<double>(m_fLowerLimit), static_cast<double>(m_fUpperLimit),
                          unit.GetString());
    if (show)
        SetMainMessage(m_nTestType == testMilliAmp ? idsPrompt : idsOtherPrompt);
    return stepWaitContinue;
}

void CHartTestOutput::ApplyFailed()
{
    EnableContinue(FALSE);
    if (CWnd* apply = GetDlgItem(idcApply))
        apply->EnableWindow(FALSE);
}

void CHartTestOutput::OnApplyTestOutput()
{
    if (!UpdateData(TRUE))
        return;  // the check has told the engineer
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc || !doc->SetVariable("FPV_CL", m_fSetpoint)) {
        SetErrorMessage(idsActionFailed);
        ApplyFailed();
        return;
    }
    // From here the output may be forced, whatever the write answers: only a release clears it.
    if (!doc->IsRunningWithHART()) {
        GoIntoLocalMode(1);
        m_bOutputSet = 1;
        m_bOutputForced = true;
        if (!doc->SendCommand(CMDmaOverride, 0, (m_fSetpoint - kSpanStart) * kPerMilliAmp, true)) {
            SetErrorMessage();
            ApplyFailed();
        }
        return;
    }
    m_bOutputSet = 1;
    m_bOutputForced = true;
    if (!OrvFDTBase::SaveWizardParameter(doc, "FPV_CL")) {
        SetErrorMessage(idsActionFailed);
        ApplyFailed();
        return;
    }
    CString failure;
    failure.LoadString(idsReadBackFailed);
    if (ReadBack(failure))
        UpdateData(FALSE);
}

int CHartTestOutput::RestoreParameters()
{
    if (!m_bOutputSet)
        return stepNext;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc || !doc->SetVariable("FPV_CL", 0.0f)) {
        SetErrorMessage(idsReleaseFailed);
        return stepError;
    }
    if (doc->IsRunningWithHART()) {
        const bool released = OrvFDTBase::ReleaseFixedCurrent(doc);
        m_bOutputSet = 0;
        if (!released) {
            SetMainMessage(idsReleaseFailed);
            return stepError;
        }
        m_bOutputForced = false;
        return stepNext;
    }
    // The flag stays: a later abort puts the device on line again.
    if (PutOnline(0, true) == stepNext)
        m_bOutputForced = false;
    return stepNext;
}

void CHartTestOutput::Abort()
{
    RestoreParameters();
    COrvWizard::Abort();
}

void CHartTestOutput::OnDestroy()
{
    if (m_bOutputSet && m_bOutputForced)
        OnCancel();
    COrvOperationWizard::OnDestroy();
}

// ---------------------------------------------------------------- CXmtrHartTestMa

IMPLEMENT_DYNAMIC(CXmtrHartTestMa, CHartTestOutput)

CXmtrHartTestMa::CXmtrHartTestMa(OrvFDT::FDTXmtrDoc* pDoc) : CHartTestOutput(pDoc, testMilliAmp, 21.0f, 3.7f, false)
{
    SetHelpID(kMaHelpId);
}

CXmtrHartTestMa::~CXmtrHartTestMa() = default;

BOOL CXmtrHartTestMa::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    StartSteps();
    return TRUE;
}

int CXmtrHartTestMa::SetMeasurementRange() { return 1; }

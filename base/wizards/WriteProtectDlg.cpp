/*
 * Toggles the device's write protection: it reads WPROTECT, shows the state, and on Continue
 * writes the opposite value. m_nProtectionState holds the state as read and is not updated after
 * the write; the stored value, the document's flag and the closing message are all derived from
 * it. CurrentEncoding picks the value type and numbers for the protocol in use. Cancelling does
 * not stop the steps but sets m_bSkip, so that the rest runs without the write.
 */
#include "base/wizards/WriteProtectDlg.h"

#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"

namespace {

constexpr UINT iddWizard = 256;
constexpr int kHelpId = 0x6000B;
constexpr int idcTitle = 2240;
constexpr int idcHelp = 2092;

constexpr UINT idsSaveFailed = 34372;
constexpr UINT idsWriteProtect = 34480;
constexpr UINT idsNotProtected = 34481;
constexpr UINT idsProtected = 34482;
constexpr UINT idsEndsProtected = 34483;
constexpr UINT idsEndsUnprotected = 34484;

constexpr const char* kParam = "WPROTECT";

constexpr unsigned short kProfibusProtect = 0;
constexpr unsigned short kProfibusUnprotect = 2457;
constexpr BYTE kFieldbusProtect = 2;
constexpr BYTE kFieldbusUnprotect = 1;
constexpr BYTE kOtherProtect = 1;
constexpr BYTE kOtherUnprotect = 0;

}  // namespace

IMPLEMENT_DYNAMIC(CWriteProtectDlg, COrvOperationWizard)

CWriteProtectDlg::CWriteProtectDlg(OrvFDT::FDTXmtrDoc* pDoc) : COrvOperationWizard(pDoc, iddWizard, 0, false)
{
    SetHelpID(kHelpId);
}

void CWriteProtectDlg::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CWriteProtectDlg::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    SetDlgItemText(idcTitle, "Write Protect");
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* help = GetDlgItem(idcHelp))
        help->ShowWindow(SW_HIDE);
    // Cleared before OnContinue, so a cancel from an earlier run of the page does not suppress the
    // write.
    m_bSkip = 0;
    OnContinue();
    return TRUE;
}

CWriteProtectDlg::Encoding CWriteProtectDlg::CurrentEncoding() const
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (doc && doc->IsRunningWithOrvProfi())
        return Encoding::profibus;
    if (doc && doc->IsRunningWithFFh1())
        return Encoding::fieldbus;
    // HART and a page without a document end up here too.
    return Encoding::other;
}

// Narrower than Encoding::other: HART shares that encoding but is excluded here, so steps 4 and 6
// leave its mode alone.
bool CWriteProtectDlg::OtherBus() const
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    return doc && !doc->IsRunningWithHART() && !doc->IsRunningWithOrvProfi() && !doc->IsRunningWithFFh1();
}

int CWriteProtectDlg::NextStep(int step)
{
    switch (step) {
    case 1:
        SetMainMessage(idsWriteProtect);
        // Needed before the first wait: without the flag OnContinue would keep Continue disabled
        // on a protected device, and the protection could not be removed.
        SetWizardWriteProtect(1);
        return stepWaitBegin;
    case 2:
        return UploadParameters();
    case 3:
        return SetTestPrompt(1);
    case 4:
        return OtherBus() ? PutOffline(0, true) : stepNext;
    case 5:
        return m_bSkip ? stepNext : SetWriteProtection();
    case 6:
        return OtherBus() ? PutOnline(1, true) : stepNext;
    case 7:
        return WriteProtectDonePrompt();
    default:
        return stepEndStayOpen;
    }
}

int CWriteProtectDlg::UploadParameters()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    // The order matters: the value is loaded from the device into the document first, and
    // ReadProtectionState then takes it from there.
    if (!doc || !doc->LoadDeviceParameters(kParam, false) || !ReadProtectionState()) {
        SetErrorMessage();
        return stepError;
    }
    return stepNext;
}

// A value other than the protocol's protect number counts as unprotected, and so does a failed
// read, where the result false stops the wizard.
bool CWriteProtectDlg::ReadProtectionState()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return false;
    bool ok = false;
    switch (CurrentEncoding()) {
    case Encoding::profibus: {
        // The variable's width follows the protocol, unsigned short here and BYTE in the other
        // cases, and StoreOppositeState writes with the same types.
        unsigned short value = 0;
        ok = doc->GetVariable(kParam, &value);
        m_nProtectionState = ok && value == kProfibusProtect ? 1 : 0;
        break;
    }
    case Encoding::fieldbus: {
        BYTE value = 0;
        ok = doc->GetVariable(kParam, &value);
        m_nProtectionState = ok && value == kFieldbusProtect ? 1 : 0;
        break;
    }
    case Encoding::other: {
        BYTE value = 0;
        ok = doc->GetVariable(kParam, &value);
        m_nProtectionState = ok && value == kOtherProtect ? 1 : 0;
        break;
    }
    }
    return ok;
}

int CWriteProtectDlg::RestoreParameters() { return stepNext; }

int CWriteProtectDlg::InitMeasurementTypes() { return stepNext; }

int CWriteProtectDlg::SetTestPrompt(int show)
{
    if (show) {
        SetWizardCaption(idsWriteProtect);
        SetMainMessage(m_nProtectionState == 1 ? idsProtected : idsNotProtected);
    }
    return stepWaitContinue;
}

int CWriteProtectDlg::SetWriteProtection()
{
    if (!StoreOppositeState()) {
        SetErrorMessage();
        return stepError;
    }
    // Not null here, because StoreOppositeState fails without a document.
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!OrvFDTBase::SaveWizardParameter(doc, kParam)) {
        SetErrorMessage(idsSaveFailed);
        return stepError;
    }
    // Reached only after the device has accepted the value, so a failed save does not change the
    // document's protection flag.
    doc->SetWriteProtection(m_nProtectionState == 0 ? 1 : 0);
    return stepNext;
}

bool CWriteProtectDlg::StoreOppositeState()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return false;
    // State 0 stores the protect number and state 1 the unprotect number, for fieldbus 2 and 1.
    const bool protect = m_nProtectionState == 0;
    switch (CurrentEncoding()) {
    case Encoding::profibus: return doc->SetVariable(kParam, protect ? kProfibusProtect : kProfibusUnprotect);
    case Encoding::fieldbus: return doc->SetVariable(kParam, protect ? kFieldbusProtect : kFieldbusUnprotect);
    case Encoding::other: return doc->SetVariable(kParam, protect ? kOtherProtect : kOtherUnprotect);
    }
    return false;
}

int CWriteProtectDlg::WriteProtectDonePrompt()
{
    // The state turns over unless the write was skipped: read as 1 and written ends unprotected,
    // read as 1 and skipped stays protected, read as 0 and written ends protected.
    const bool endsProtected = m_nProtectionState == 1 ? m_bSkip != 0 : m_bSkip == 0;
    SetMainMessage(endsProtected ? idsEndsProtected : idsEndsUnprotected);
    return stepWaitContinue;
}

// Called by OnCancel, which has just disabled both buttons. Continue is enabled again so the user
// can go on to the closing message, while step 5 sees m_bSkip and writes nothing.
void CWriteProtectDlg::Abort()
{
    EnableCancel(FALSE);
    EnableContinue(TRUE);
    m_bSkip = 1;
}

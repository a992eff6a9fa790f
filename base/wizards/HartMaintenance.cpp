#include "base/wizards/HartMaintenance.h"

#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"

namespace {

constexpr UINT iddWizard = 256;
constexpr int idcHelp = 2092;

constexpr UINT idsActionFailed = 34390;
constexpr UINT idsReturnFailed = 34421;
constexpr UINT idsResetCaption = 34468;
constexpr UINT idsSelfTestCaption = 34469;
constexpr UINT idsFailsafeCaption = 34470;
constexpr UINT idsConfigFlagCaption = 34471;
constexpr UINT idsConfigFlagPrompt = 34472;

// The span fraction that ends a loop current override.
constexpr float kEndOverride = -0.25f;

// The wizard's own start: caption, Cancel and Help hidden where asked, then the steps.
void StartWizard(COrvWizard& wizard, UINT caption, bool hideCancelAndHelp)
{
    wizard.SetWizardCaption(caption);
    if (hideCancelAndHelp) {
        if (CWnd* cancel = wizard.GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
        if (CWnd* help = wizard.GetDlgItem(idcHelp))
            help->ShowWindow(SW_HIDE);
    }
    wizard.OnContinue();
}

// Saves the one-name list of an action; Cancel is disabled afterwards whatever the result.
int SaveAction(COrvWizard& wizard, const char* name)
{
    const bool ok = OrvFDTBase::SaveWizardParameter(wizard.GetXmtrDoc(), name);
    if (!ok)
        wizard.SetErrorMessage(idsActionFailed);
    wizard.EnableCancel(FALSE);
    return ok ? COrvWizard::stepNext : COrvWizard::stepError;
}

bool Hart(const COrvWizard& wizard) { return wizard.GetXmtrDoc() && wizard.GetXmtrDoc()->IsRunningWithHART(); }

}  // namespace

// ---------------------------------------------------------------- CHartReset

IMPLEMENT_DYNAMIC(CHartReset, COrvOperationWizard)

CHartReset::CHartReset(OrvFDT::FDTXmtrDoc* pDoc) : COrvOperationWizard(pDoc, iddWizard, 0, false)
{
    SetHelpID(0x60007);
}

void CHartReset::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CHartReset::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    StartWizard(*this, idsResetCaption, true);
    return TRUE;
}

int CHartReset::NextStep(int step)
{
    switch (step) {
    case 1:
        PutLoopInManualPrompt();
        return stepWaitBegin;
    case 2:
        return DoReset();
    case 3:
        return PutLoopInAutoPrompt();
    default:
        return stepEndStayOpen;
    }
}

int CHartReset::DoReset() { return SaveAction(*this, "RESET"); }

void CHartReset::Abort() { COrvWizard::Abort(); }

// ---------------------------------------------------------------- CHartTestSelf

IMPLEMENT_DYNAMIC(CHartTestSelf, COrvOperationWizard)

CHartTestSelf::CHartTestSelf(OrvFDT::FDTXmtrDoc* pDoc) : COrvOperationWizard(pDoc, iddWizard, 0, false)
{
    SetHelpID(0x6000A);
}

void CHartTestSelf::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CHartTestSelf::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    StartWizard(*this, idsSelfTestCaption, false);
    return TRUE;
}

int CHartTestSelf::NextStep(int step)
{
    switch (step) {
    case 1:
        return PutLoopInManualPrompt();
    case 2:
        return DoSelfTest();
    case 3:
        return PutLoopInAutoPrompt();
    default:
        return stepEnd;
    }
}

int CHartTestSelf::DoSelfTest() { return SaveAction(*this, "SLFTEST"); }

void CHartTestSelf::Abort() { COrvWizard::Abort(); }

// ---------------------------------------------------------------- CHartRtnFailsafe

IMPLEMENT_DYNAMIC(CHartRtnFailsafe, COrvOperationWizard)

CHartRtnFailsafe::CHartRtnFailsafe(OrvFDT::FDTXmtrDoc* pDoc)
    : COrvOperationWizard(pDoc, iddWizard, idsFailsafeCaption, false)
{
    SetHelpID(0x60008);
}

void CHartRtnFailsafe::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CHartRtnFailsafe::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    StartWizard(*this, idsFailsafeCaption, true);
    return TRUE;
}

int CHartRtnFailsafe::NextStep(int step)
{
    switch (step) {
    case 1:
        PutLoopInManualPrompt();
        return stepWaitBegin;
    case 2:
        return DoReturnFromFailsafe();
    case 3:
        return PutLoopInAutoPrompt();
    default:
        return stepEndStayOpen;
    }
}

int CHartRtnFailsafe::DoReturnFromFailsafe()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc || !doc->SetVariable("FPV_CL", 0.0f)) {
        SetErrorMessage(idsReturnFailed);
        return stepError;
    }
    if (!doc->IsRunningWithHART()) {
        GoIntoLocalMode(1);
        const bool ok = doc->SendCommand(CMDmaOverride, 0, kEndOverride, true);
        // On line again whether or not the override ended.
        PutOnline(0, true);
        if (!ok) {
            SetErrorMessage(idsReturnFailed);
            return stepError;
        }
        return stepNext;
    }
    if (!OrvFDTBase::ReleaseFixedCurrent(doc)) {
        SetErrorMessage(idsReturnFailed);
        return stepError;
    }
    return stepNext;
}

void CHartRtnFailsafe::Abort() { COrvWizard::Abort(); }

// ---------------------------------------------------------------- CHartResetConfigChangeFlag

IMPLEMENT_DYNAMIC(CHartResetConfigChangeFlag, COrvOperationWizard)

CHartResetConfigChangeFlag::CHartResetConfigChangeFlag(OrvFDT::FDTXmtrDoc* pDoc)
    : COrvOperationWizard(pDoc, iddWizard, idsConfigFlagCaption, false)
{
    SetHelpID(0x60009);
}

void CHartResetConfigChangeFlag::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CHartResetConfigChangeFlag::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    StartWizard(*this, idsConfigFlagCaption, true);
    return TRUE;
}

int CHartResetConfigChangeFlag::NextStep(int step)
{
    switch (step) {
    case 1:
        return PutResetPrompt(1);
    case 2:
        return DoReset();
    default:
        return stepEndStayOpen;
    }
}

int CHartResetConfigChangeFlag::PutResetPrompt(int show)
{
    if (show)
        SetMainMessage(idsConfigFlagPrompt);
    return stepWaitContinue;
}

int CHartResetConfigChangeFlag::DoReset()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    const bool hart = Hart(*this);
    if (!hart) {
        if (!doc || !doc->SetVariable("RCHGFLG", static_cast<BYTE>(0))) {
            SetErrorMessage(idsActionFailed);
            return stepError;
        }
        PutOffline(1, true);
    }
    // Over HART the value the document holds is written as it is.
    if (!OrvFDTBase::SaveWizardParameter(doc, "RCHGFLG")) {
        SetErrorMessage(idsActionFailed);
        return stepError;
    }
    if (!hart)
        PutOnline(1, true);
    EnableCancel(FALSE);
    return stepNext;
}

void CHartResetConfigChangeFlag::Abort()
{
    if (!Hart(*this))
        PutOnline(1, true);
    COrvWizard::Abort();
}

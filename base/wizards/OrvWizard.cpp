/*
 * Drives a wizard page through its numbered steps. OnContinue is both the button handler and the
 * engine: it calls NextStep, moves the counter and goes on until an outcome asks it to wait, stop
 * or end. A derived page calls it once from OnInitDialog to start, after the base OnInitDialog has
 * reset the counter. Messages and errors are kept in members and reach the screen through
 * UpdateData. OnCancel serves both the user's cancel and the regular end, and m_bFinished tells
 * the two apart.
 */
#include "base/wizards/OrvWizard.h"

#include <map>

#include "base/pages/RegistryManagerAccess.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"

namespace {

constexpr int idcContinue = 2091;
constexpr int idcHelp = 2092;
constexpr int idcErrorIcon = 2093;
constexpr int idcMainMessage = 2094;
constexpr int idcErrorText = 2066;
constexpr UINT idiError = 273;

constexpr DWORD kPageHelpBase = 0x20000;
constexpr DWORD kControlHelpBase = 0x40000;

}  // namespace

using OrvFDT::DTMPOWizardPage;

IMPLEMENT_DYNAMIC(COrvWizard, DTMPOWizardPage)

BEGIN_MESSAGE_MAP(COrvWizard, DTMPOWizardPage)
ON_BN_CLICKED(idcHelp, &COrvWizard::OnHelp)
ON_BN_CLICKED(idcContinue, &COrvWizard::OnContinue)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

COrvWizard::COrvWizard(OrvFDT::FDTXmtrDoc* pDoc, UINT nIDTemplate, UINT nIDCaption)
    : DTMPOWizardPage(pDoc, nIDTemplate, nIDCaption), m_pDoc(pDoc)
{
}

COrvWizard::~COrvWizard() = default;

// 0 is not a named outcome, so the loop goes straight on; a page without its own NextStep runs
// through to kStepLimit and ends there.
int COrvWizard::NextStep(int step)
{
    (void)step;
    return 0;
}

void COrvWizard::Abort() {}

void COrvWizard::DoDataExchange(CDataExchange* pDX)
{
    DTMPOWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, idcMainMessage, m_ctlMainMessage);
    DDX_Control(pDX, idcErrorIcon, m_ctlErrorIcon);
    DDX_Control(pDX, idcErrorText, m_ctlErrorText);
    DDX_Text(pDX, idcMainMessage, m_strMainMessage);
    DDX_Text(pDX, idcErrorText, m_strErrorMessage);
}

BOOL COrvWizard::OnInitDialog()
{
    DTMPOWizardPage::OnInitDialog();
    // Also empties messages set before the window existed, so a page sets its texts after this
    // base call.
    ReInit();
    LPCSTR icon = MAKEINTRESOURCE(idiError);
    // Finds the module that really holds the icon, which in MFC may be an extension or resource
    // library and not the program itself.
    if (HINSTANCE holder = AfxFindResourceHandle(icon, RT_GROUP_ICON))
        m_ctlErrorIcon.SetIcon(::LoadIcon(holder, icon));
    m_ctlMainMessage.ShowWindow(SW_SHOW);
    m_ctlErrorIcon.ShowWindow(SW_HIDE);
    m_ctlErrorText.ShowWindow(SW_HIDE);
    // Takes the dialog's own title as the caption until SetWizardCaption replaces it.
    GetWindowText(m_strWizardCaption);
    return TRUE;
}

void COrvWizard::ReInit()
{
    m_strMainMessage.Empty();
    m_strErrorMessage.Empty();
    m_nCurStep = 1;
    m_bFinished = 0;
    m_bRepeatStep = 0;
    m_bBeginPending = 0;
}

// UpdateData(FALSE) runs the derived page's DoDataExchange as well. Setting a message therefore
// writes the page's members back to its controls and replaces entries not yet fetched with
// UpdateData(TRUE).
void COrvWizard::Refresh()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void COrvWizard::SetWizardCaption(UINT nID)
{
    CString caption;
    // A missing string leaves the old caption in place, in the window and in the audit trail.
    if (!caption.LoadString(nID))
        return;
    m_strWizardCaption = caption;
    if (m_hWnd)
        SetWindowText(caption);
}

void COrvWizard::SetMainMessage(const char* text)
{
    m_strMainMessage = text;
    Refresh();
}

void COrvWizard::SetMainMessage(UINT nID)
{
    CString text;
    if (text.LoadString(nID))
        SetMainMessage(text.GetString());
}

void COrvWizard::SetErrorMessage()
{
    m_strErrorMessage = m_pDoc ? m_pDoc->GetCommErrorMessage() : CString();
    ShowErrorMessage();
}

void COrvWizard::SetErrorMessage(const char* text)
{
    m_strErrorMessage = text;
    ShowErrorMessage();
}

void COrvWizard::SetErrorMessage(UINT nID)
{
    CString text;
    if (text.LoadString(nID))
        SetErrorMessage(text.GetString());
}

void COrvWizard::ShowErrorMessage()
{
    if (!m_hWnd)
        return;
    m_ctlErrorIcon.ShowWindow(SW_SHOW);
    m_ctlErrorText.ShowWindow(SW_SHOW);
    // The error takes the place of the main message. Within this class only OnInitDialog shows the
    // main message again, so a later SetMainMessage changes a hidden text.
    m_ctlMainMessage.ShowWindow(SW_HIDE);
    Refresh();
}

BOOL COrvWizard::EnableContinue(BOOL enable)
{
    if (m_hWnd)
        if (CWnd* button = GetDlgItem(idcContinue))
            button->EnableWindow(enable);
    return TRUE;
}

BOOL COrvWizard::EnableCancel(BOOL enable)
{
    if (m_hWnd)
        if (CWnd* button = GetDlgItem(IDCANCEL))
            button->EnableWindow(enable);
    return TRUE;
}

void COrvWizard::FunctionEvent(const char* event, const char* tracePrefix)
{
    const CString text = m_strWizardCaption + event;
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg()) {
        host->AuditTrailFunctionEvent(text);
        host->TraceMessage(CString(tracePrefix) + text);
    }
}

void COrvWizard::OnContinue()
{
    // Keeps the user from starting a second run while steps are working. Of the outcomes below,
    // only the two that wait for Continue enable the button again.
    EnableContinue(FALSE);
    int outcome = stepNext;
    std::map<int, int> calls;  // of each step number in this run
    bool limit = false;
    // A step may destroy the window; the loop then ends, and the check behind it leaves without an
    // end event.
    while (m_hWnd) {
        if (m_pDoc)
            m_pDoc->UploadWithBlockingMsgQueueMode(false);
        // Set by stepWaitBegin in the previous run, so the start is reported once, after the user
        // has pressed Continue.
        if (m_bBeginPending) {
            FunctionEvent("\tStart", "COrvWizard::OnContinue: Function event: ");
            if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
                host->OnDTMPOStyleGuideWizardBegin();
            m_bBeginPending = 0;
        }
        // Remembered because NextStep may change m_nCurStep, while the call count belongs to the
        // step that was actually called.
        const int step = m_nCurStep;
        const int callsOfStep = ++calls[step];
        outcome = NextStep(step);
        if (outcome == stepWaitBegin)
            m_bBeginPending = 1;
        // The increment comes on top of what the step did itself: IncCurStep(1) in step 3 leads to
        // step 5, DecCurStep(1) to step 3 again. With the repeat flag set the counter stays where
        // the step left it.
        if (!m_bRepeatStep)
            ++m_nCurStep;
        if (outcome == stepEnd || outcome == stepEndStayOpen)
            break;
        // Tested after the end outcomes but before the waits: step 1000 may still end normally,
        // but a wait there is taken as the end.
        if (m_nCurStep > kStepLimit || callsOfStep >= kRepeatCallLimit) {
            limit = true;
            break;
        }
        if (outcome == stepWaitContinue || outcome == stepWaitBegin) {
            // The repeat flag lasts only up to a wait. The same step runs once more on Continue
            // and has to set the flag again to be repeated further.
            m_bRepeatStep = 0;
            if (m_bWizardWriteProtect)
                EnableContinue(TRUE);
            else
                EnableContinue(!m_pDoc || m_pDoc->IsWriteProtected() == 0);
            return;
        }
        if (outcome == stepWaitEvent) {
            m_bRepeatStep = 0;
            return;
        }
        // The counter has already moved past the failed step, so calling OnContinue again would
        // not retry it.
        if (outcome == stepError) {
            if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
                host->OnDTMPOStyleGuideWizardError();
            EnableContinue(FALSE);
            return;
        }
    }
    if (!m_hWnd)
        return;
    FunctionEvent("\tEnd", "COrvWizard::OnContinue Function event: ");
    // m_bFinished stays 0 on this path, so a cancel after the last step still calls Abort, and
    // derived versions have to cope with that.
    if (outcome == stepEndStayOpen && !limit) {
        SetMainMessage("The wizard can be left now.");
        if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
            host->OnDTMPOStyleGuideWizardEnd();
    } else {
        // Set before OnCancel, which then only disables both buttons and does not call Abort.
        m_bFinished = 1;
        OnCancel();
    }
}

void COrvWizard::OnCancel()
{
    if (!m_hWnd)
        return;
    EnableContinue(FALSE);
    EnableCancel(FALSE);
    if (!m_bFinished)
        Abort();
}

DWORD COrvWizard::PageHelpContext() const
{
    const DWORD id = static_cast<DWORD>(GetHelpID());
    // 257 becomes 0x20101, while an id such as 0x6000B is passed on as it is.
    return id < kPageHelpBase ? id + kPageHelpBase : id;
}

void COrvWizard::Help(UINT command, DWORD context)
{
    // No help folder: no file name, and the help is still asked for.
    const CString folder = COrvRegistryManager::GetFolder(COrvRegistryManager::folderHelp);
    const CString file = folder.IsEmpty() ? CString() : COrvRegistryManager::FolderFile(folder, "orvfdt.hlp");
    ::WinHelp(m_hWnd, file, command, context);
}

void COrvWizard::OnHelp() { Help(HELP_CONTEXT, PageHelpContext()); }

BOOL COrvWizard::OnHelpInfo(HELPINFO* pHelpInfo)
{
    (void)pHelpInfo;
    CWnd* focus = CWnd::GetFocus();
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    // Only a direct child of the page has its own topic: Continue, 2091, asks for 0x4082B. A focus
    // deeper down, such as the edit inside a combo, gets the page's topic.
    if (id > 0 && focus->GetParent() && focus->GetParent()->m_hWnd == m_hWnd)
        Help(HELP_CONTEXT, kControlHelpBase + static_cast<DWORD>(id));
    else if (id > 0)
        Help(HELP_CONTEXT, PageHelpContext());
    else
        Help(HELP_CONTEXTPOPUP, 1);
    return TRUE;
}

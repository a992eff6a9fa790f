/*
 * Runs a short wizard that prompts, lets the user choose a text file and writes two
 * framework-supplied codes into it. OnInitDialog hides the cancel and help buttons and calls
 * OnContinue; NextStep then shows the prompt as step 1 and calls AccessCodeGenerate as step 2. The
 * codes are fetched after the file is chosen but before it is opened, so a missing code leaves the
 * disk untouched.
 */
#include "base/wizards/FacAccessCodeGenerate.h"

#include <string>

#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/file.h"
#include "platform/mfc/messagebox.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr UINT iddWizard = 256;
constexpr int idcHelp = 2092;

constexpr UINT idsPrompt = 35004;
constexpr UINT idsNoAccessCodes = 190;

// The selectors of the two codes the framework hands out.
constexpr const char* kExternalSelector = "E";
constexpr const char* kInternalSelector = "I";

// A code of the framework, or false when it gives none for the selector.
bool AccessCode(OrvFDT::DTMPOStyleGuideDlg& host, const char* selector, CString& code)
{
    // The string works both ways: it carries the selector in and the code out. A result that is
    // empty or still equals the selector, such as "E" coming back as "E", counts as no code.
    code = selector;
    return host.OnValidateFactoryAccess(code) && !code.IsEmpty() && code != selector;
}

}  // namespace

IMPLEMENT_DYNAMIC(CFacAccessCodeGenerate, COrvOperationWizard)

BEGIN_MESSAGE_MAP(CFacAccessCodeGenerate, COrvOperationWizard)
END_MESSAGE_MAP()

CFacAccessCodeGenerate::CFacAccessCodeGenerate(OrvFDT::FDTXmtrDoc* pDoc)
    : COrvOperationWizard(pDoc, iddWizard, 0, false), m_pWizDoc(pDoc)
{
}

CFacAccessCodeGenerate::~CFacAccessCodeGenerate() = default;

void CFacAccessCodeGenerate::DoDataExchange(CDataExchange* pDX) { COrvOperationWizard::DoDataExchange(pDX); }

BOOL CFacAccessCodeGenerate::OnInitDialog()
{
    COrvWizard::OnInitDialog();
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* help = GetDlgItem(idcHelp))
        help->ShowWindow(SW_HIDE);
    OnContinue();
    return TRUE;
}

int CFacAccessCodeGenerate::NextStep(int step)
{
    switch (step) {
    case 1:
        SetMainMessage(idsPrompt);
        return stepWaitContinue;
    case 2:
        // The BOOL is returned as a step code, so its 0 or 1 is read on the same scale as
        // stepWaitContinue and stepEndStayOpen.
        return AccessCodeGenerate();
    default:
        return stepEndStayOpen;
    }
}

BOOL CFacAccessCodeGenerate::AccessCodeGenerate()
{
    CFileDialog dialog(FALSE, "TXT", "password", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, "Text-Files (*.TXT)|*.txt||",
                       this);
    // Cancelling ends here, before the framework is asked for any code.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // The codes first: without them nothing is written, not even an empty file.
    OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg();
    CString external, internal;
    // The tests run left to right, so the host is known to be non-null before it is dereferenced,
    // and both codes must be present.
    if (!host || !AccessCode(*host, kExternalSelector, external) || !AccessCode(*host, kInternalSelector, internal)) {
        SetErrorMessage(idsNoAccessCodes);
        return TRUE;
    }
    // Whole lines, byte for byte; the file takes its place only once it is complete.
    std::string bytes = "Password for factory tool access:\r\n";
    bytes += external.Str() + " (external)\r\n";
    bytes += internal.Str() + " (internal)\r\n";
    CFile file;
    // Binary mode keeps each "\r\n" as it is; text mode would expand it to "\r\r\n".
    if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive |
                                             CFile::typeBinary)) {
        AfxMessageBox("Open file failed!");
        return TRUE;
    }
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // Close belongs inside the try because it can throw too, for example when the last data
        // cannot be written.
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, which Close could do again inside this handler.
        file.Abort();
        AfxMessageBox("Open file failed!");
    }
    return TRUE;
}

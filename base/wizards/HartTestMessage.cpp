#include "base/wizards/HartTestMessage.h"

#include "base/dialog/orvelleddx.h"
#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"

namespace {

constexpr UINT iddMessage = 262;
constexpr int idcMessage = 2148;
constexpr int kMaxMessage = 32;
constexpr UINT idsActionFailed = 34390;
constexpr UINT idsMessageRefused = 34539;
constexpr const char* kParam = "MSG";

}  // namespace

IMPLEMENT_DYNAMIC(CHartTestMessage, CDialog)

CHartTestMessage::CHartTestMessage(CWnd* pParent) : CDialog(iddMessage, pParent) {}

void CHartTestMessage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, idcMessage, m_strMessage);
    DDV_OrvelleMaxChars(pDX, m_strMessage, kMaxMessage, m_pDoc);
}

BOOL CHartTestMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pDoc) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CStringArray names;
    names.Add(kParam);
    CString message;
    if (!m_pDoc->LoadDeviceParameters(names, true, true) || !m_pDoc->GetStringVariable(kParam, message))
        message.Empty();
    m_strMessage = message;
    UpdateData(FALSE);
    return TRUE;
}

void CHartTestMessage::Tell(UINT nID)
{
    CString text;
    text.LoadString(nID);
    if (OrvFDT::DTMPO* po = m_pDoc ? m_pDoc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
}

void CHartTestMessage::OnOK()
{
    if (!m_pDoc)
        return;
    if (!UpdateData(TRUE))
        return;
    if (!m_pDoc->SetVariable(kParam, m_strMessage)) {
        Tell(idsMessageRefused);
        return;
    }
    if (!OrvFDTBase::SaveWizardParameter(m_pDoc, kParam)) {
        Tell(idsActionFailed);
        return;
    }
    EndDialog(IDOK);
}

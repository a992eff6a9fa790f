// The download dialog of the fingerprint classes (template 850).
#include "fingerprint/fingerprint.h"

BEGIN_MESSAGE_MAP(CFingerprint, CDialog)
END_MESSAGE_MAP()

BOOL CFingerprint::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

void CFingerprint::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

void CFingerprint::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);
}

void CFingerprint::OnContinue()
{
    EndDialog(IDCANCEL);
}

void CFingerprint::OnHelp() {}

int CFingerprint::OpenFingerprintFile()
{
    return 0;
}

void CFingerprint::SaveFingerPrintData() {}

int CFingerprint::Download()
{
    return 0;
}

int CFingerprint::FP_DisplayError(int code, int lineNumber)
{
    (void)code;
    (void)lineNumber;
    return 0;
}

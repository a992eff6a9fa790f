/*
 * Carries a print choice between the caller and the platform's print agent. The constructor fills
 * m_pd, DoModal copies it into a request and copies the answer back, and GetDefaults skips the
 * question. Both mark success by setting hDevNames, which CreatePrinterDC and the name getters
 * test, so one of them must succeed before a DC can be made.
 */
#include "platform/gdi/printdialog.h"

namespace {
// Stands for the chosen printer's device names; only its being set matters.
char g_devNames;
}  // namespace

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd*)
{
    m_pd.lStructSize = sizeof(PRINTDLG);
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 0xFFFF;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
}

INT_PTR CPrintDialog::DoModal()
{
    orvplat::PrintDialogRequest request;
    request.flags = m_pd.Flags;
    request.copies = m_pd.nCopies;
    request.fromPage = m_pd.nFromPage;
    request.toPage = m_pd.nToPage;
    request.minPage = m_pd.nMinPage;
    request.maxPage = m_pd.nMaxPage;
    // On cancel, m_pd keeps the caller's values, because the answer is copied back only below. An
    // accepted request still counts as cancelled when no default printer is present.
    if (!orvplat::AskPrintDialog(request) || !orvplat::DefaultPrinterPresent())
        return IDCANCEL;
    m_pd.Flags = request.flags;
    m_pd.nCopies = request.copies;
    m_pd.nFromPage = request.fromPage;
    m_pd.nToPage = request.toPage;
    m_pd.hDevNames = &g_devNames;
    m_printer = request.printerName.c_str();
    if (m_pd.Flags & PD_RETURNDC)
        CreatePrinterDC();
    return IDOK;
}

BOOL CPrintDialog::GetDefaults()
{
    if (!orvplat::DefaultPrinterPresent())
        return FALSE;
    m_pd.hDevNames = &g_devNames;
    m_printer = orvplat::DefaultPrinterName();
    if (m_pd.Flags & PD_RETURNDC)
        CreatePrinterDC();
    return TRUE;
}

HDC CPrintDialog::CreatePrinterDC()
{
    if (!m_pd.hDevNames)
        return nullptr;
    m_pd.hDC = orvplat::CreatePrinterDC();
    return m_pd.hDC;
}

CString CPrintDialog::GetDeviceName() const { return m_pd.hDevNames ? m_printer : CString(); }

/*
 * Fills the Win32 OPENFILENAME and PRINTDLG structures that the two dialog classes carry, runs the
 * dialogs and reads the answers back. The file dialog's constructor points the structure at
 * buffers inside the object, the platform call writes the chosen path there, and the getters cut
 * that path up afresh on each call. DoModal and GetDefaults of the print dialog both go through
 * Ask, which keeps the printer choice that the getters and CreatePrinterDC use.
 */
#include "platform/mfc/commondialogs.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CCmdTarget)
IMPLEMENT_DYNAMIC(CPrintDialog, CCmdTarget)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags;
    if (lpszDefExt) {
        m_defExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_defExt.c_str();
    }
    // The buffer starts zeroed and the copy stops one byte short, so even a cut name stays
    // terminated.
    if (lpszFileName)
        std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
    if (lpszFilter) {
        // "desc|pattern|...||" becomes the platform's "desc\0pattern\0...\0\0".
        m_filter = lpszFilter;
        for (char& c : m_filter) {
            if (c == '|')
                c = '\0';
        }
        m_filter.push_back('\0');
        // Taken only after push_back, which may move the string's storage. "Text|*.txt||" is now
        // "Text\0*.txt\0\0" plus one more zero.
        m_ofn.lpstrFilter = m_filter.data();
    }
}

INT_PTR CFileDialog::DoModal()
{
    const BOOL ok = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const
{
    const std::string path = GetPathName().GetString();
    const size_t slash = path.find_last_of("/\\");
    return CString(slash == std::string::npos ? path : path.substr(slash + 1));
}

// For "/docs/a.tar.gz" this gives "gz", since the last dot counts; GetFileTitle gives "a.tar" and
// GetFolderPath "/docs".
CString CFileDialog::GetFileExt() const
{
    const std::string name = GetFileName().GetString();
    const size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const
{
    const std::string name = GetFileName().GetString();
    const size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const
{
    const std::string path = GetPathName().GetString();
    const size_t slash = path.find_last_of("/\\");
    return CString(slash == std::string::npos ? std::string() : path.substr(0, slash));
}

namespace {
// Stands for the chosen printer's device names; only its being set matters.
char g_devNames;
}  // namespace

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
{
    m_pd.lStructSize = sizeof m_pd;
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 0xFFFF;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
}

CPrintDialog::~CPrintDialog() = default;

bool CPrintDialog::Ask(bool defaultsOnly)
{
    orvplat::PrintDialogRequest request;
    request.owner = m_pd.hwndOwner;
    // PD_RETURNDEFAULT goes into the request alone, so m_pd.Flags stays fit for a later DoModal.
    request.flags = m_pd.Flags | (defaultsOnly ? PD_RETURNDEFAULT : 0);
    request.defaultsOnly = defaultsOnly;
    request.copies = m_pd.nCopies ? m_pd.nCopies : 1;
    // The stored choice is replaced even on a refusal, so the printer getters no longer show an
    // earlier one.
    m_printer = orvplat::PrintDialog(request);
    m_pd.hDevNames = m_printer.accepted ? &g_devNames : nullptr;
    if (!m_printer.accepted)
        return false;
    m_pd.nCopies = static_cast<WORD>(m_printer.copies);
    if (m_printer.collate)
        m_pd.Flags |= PD_COLLATE;
    // Must follow the assignment to m_printer, from which the DC is made.
    if (m_pd.Flags & PD_RETURNDC)
        CreatePrinterDC();
    return true;
}

INT_PTR CPrintDialog::DoModal() { return Ask(false) ? IDOK : IDCANCEL; }

BOOL CPrintDialog::GetDefaults() { return Ask(true) ? TRUE : FALSE; }

HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = orvplat::CreatePrinterDC(m_printer);
    return m_pd.hDC;
}

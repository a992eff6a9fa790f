// The file and print dialogs of the class library, answered by the user agent. A file
// dialog passes its flags exactly as given; the answer is checked against them
// (OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_OVERWRITEPROMPT) as the platform's dialog does.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/useragent.h"

class CFileDialog : public CCmdTarget {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: "description|pattern|...|" ending with "||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK or IDCANCEL; after a failure CommDlgExtendedError says why.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;

    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    char m_szFileName[MAX_PATH] = {};
    char m_szFileTitle[MAX_PATH] = {};
    std::string m_filter;  // '\0'-separated
    std::string m_defExt;
};

// The printer choice. DoModal asks the user agent; GetDefaults asks it for the default
// printer without a dialog (without an agent: the default printer, none when
// ORV_PRINTER=none). With PD_RETURNDC both make the printer's DC; CreatePrinterDC makes
// one later. The caller deletes the DC (DeleteDC); the dialog does not.
class CPrintDialog : public CCmdTarget {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // The default printer, without a dialog; FALSE when there is none.
    BOOL GetDefaults();
    // A device context for the chosen printer (the caller deletes it), or null.
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    CString GetDeviceName() const { return CString(m_printer.printerName); }
    CString GetPortName() const { return CString(m_printer.portName); }
    CString GetDriverName() const { return CString(m_printer.accepted ? "orvplat" : ""); }
    int GetCopies() const { return m_printer.accepted ? m_printer.copies : m_pd.nCopies; }
    BOOL PrintCollate() const { return m_printer.collate || (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    const orvplat::PrinterChoice& GetPrinter() const { return m_printer; }

    PRINTDLG m_pd{};

private:
    bool Ask(bool defaultsOnly);
    orvplat::PrinterChoice m_printer;
};

// CDialog, CPropertyPage and CPropertySheet. Templates come from the resource chain
// (AfxFindResourceHandle); modal dialogs run the one message queue's modal loop, which
// ends with the safe default when nothing is left that could end it.
#pragma once

#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/dialogtemplate.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    using CWnd::Create;
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modal: IDOK/IDCANCEL or the EndDialog value; -1 when the template is missing.
    virtual INT_PTR DoModal();
    // Modeless, as a child (pages) or a pop-up, per the template's style.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const orvplat::DialogTemplate& tmpl, CWnd* pParentWnd = nullptr, HINSTANCE hInst = nullptr);
    // A template given in memory instead of by id (used by DoModal when set).
    void InitModalIndirect(const orvplat::DialogTemplate* tmpl) { m_pTemplate = tmpl; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    INT_PTR m_nModalResult = -1;
    const orvplat::DialogTemplate* m_pTemplate = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    const orvplat::DialogTemplate* FindTemplate(LPCTSTR name, HINSTANCE& holder) const;
};

// Notifications a property sheet sends its pages (WM_NOTIFY codes).
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define AFX_IDC_TAB_CONTROL 0x3020

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCSTR pszTemplate;
    LPCSTR pszTitle;
    LPARAM lParam;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));

    // Refreshes the controls from the members on every activation but the first.
    virtual BOOL OnSetActive();
    // Validates and stores the controls (UpdateData(TRUE)); FALSE keeps the page.
    virtual BOOL OnKillActive();
    // Pages do not end anything on OK or Cancel; the sheet or host decides.
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    const CString& GetCaption() const { return m_strCaption; }

    PROPSHEETPAGE m_psp{};

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL m_bFirstSetActive = TRUE;
    BOOL m_bModified = FALSE;
    CString m_strCaption;

    DECLARE_MESSAGE_MAP()
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    using CWnd::Create;
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    void SetWizardMode() { m_wizard = true; }
    void SetWizardButtons(DWORD dwFlags);
    CTabCtrl* GetTabControl() const;
    void EndDialog(int nEndID);
    BOOL PressButton(int nButton);

    virtual INT_PTR DoModal();
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);

protected:
    afx_msg void OnOKButton();
    afx_msg void OnCancelButton();
    afx_msg void OnApplyButton();
    afx_msg void OnBackButton();
    afx_msg void OnNextButton();
    afx_msg void OnFinishButton();
    afx_msg void OnTabChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPageUnchanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitSheet(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    orvplat::DialogTemplate BuildTemplate(bool child) const;
    bool Activate(int nPage, bool alreadyLeft = false);
    LRESULT NotifyPage(CPropertyPage* page, UINT code);
    bool ApplyAll();
    void Step(UINT code, int direction);
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    UINT m_startPage = 0;
    bool m_wizard = false;
    orvplat::DialogTemplate m_template;
};

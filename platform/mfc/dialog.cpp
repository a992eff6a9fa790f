/*
 * Runs dialogs, property pages and the tabbed or wizard sheets around them. A CDialog finds its
 * template in the resource chain, has the window created and bound to itself, and exchanges data
 * when it opens and again on OK. A CPropertySheet builds its own template, creates a page's window
 * when that page is first activated, and speaks to pages through PSN_ notifications, which
 * CPropertyPage::OnNotify turns into method calls. In the answers, zero lets the sheet go on. The
 * order of m_pages must match the tabs, because m_active and the tab selection are used as the
 * same index.
 */
#include "platform/mfc/dialog.h"

#include <algorithm>

#include "platform/mfc/dynlinklibrary.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"

// Runtime class information; the second name is the base class that IsKindOf goes on to.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// Names the searched modules in search order, so the log of a failed lookup shows where the
// template was expected.
std::string ChainText()
{
    std::string out;
    for (HINSTANCE h : orvplat::ResourceChain()) {
        const std::string path = orvplat::ResourceFilePath(h);
        out += (out.empty() ? "" : ", ") + (path.empty() ? std::string("(a module without resources)") : path);
    }
    return out;
}

}  // namespace

// --- CDialog ---

CDialog::CDialog() = default;

// The numeric template id doubles as the help id; a template named by a string has no such number.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd)
{
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

// The two commands come from buttons with these ids; Esc produces IDCANCEL even in a dialog
// without a Cancel button.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

const orvplat::DialogTemplate* CDialog::FindTemplate(LPCTSTR name, HINSTANCE& holder) const
{
    // holder receives the module chosen by the search, which the caller passes on when it creates
    // the window. Without a name it is left as it was.
    if (!name) {
        orvplat::LogLine("dialog: no template named");
        return nullptr;
    }
    holder = AfxFindResourceHandle(name, RT_DIALOG);
    const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(holder, name);
    if (!t)
        orvplat::LogLine("dialog template " + orvplat::ResourceNameText(name) +
                         " is in none of the resource libraries: " + ChainText());
    return t;
}

// Answers -1 without opening a window when the template is missing or the dialog is open already.
INT_PTR CDialog::DoModal()
{
    HINSTANCE holder = nullptr;
    // A template set in m_pTemplate goes before the name; holder then stays null.
    const orvplat::DialogTemplate* t = m_pTemplate ? m_pTemplate : FindTemplate(m_lpszTemplateName, holder);
    if (!t)
        return -1;
    if (m_hWnd) {
        orvplat::LogLine("CDialog::DoModal: the dialog is open already");
        return -1;
    }
    // Clears the result of an earlier run of the same object; EndDialog stores the new one.
    m_nModalResult = -1;
    const HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // The callback ties this object to the new window. That has to happen before WM_INITDIALOG is
    // handled, because HandleInitDialog is found through this object's message map and the
    // exchange needs m_hWnd.
    const INT_PTR r = orvplat::DialogBoxFromTemplate(*t, holder, parent, nullptr, 0,
                                                     [this](HWND h) { AttachPermanent(h, true); });
    return r;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // A help id set earlier is kept. MAKEINTRESOURCE carries the id in the pointer value itself,
    // so the cast gets the number back; a real string has none to give.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
    HINSTANCE holder = nullptr;
    const orvplat::DialogTemplate* t = FindTemplate(lpszTemplateName, holder);
    return t ? CreateIndirect(*t, pParentWnd, holder) : FALSE;
}

// Creates a modeless window from a template the caller already holds; CPropertySheet::Activate
// makes its page windows this way. A null parent keeps the one given to the constructor.
BOOL CDialog::CreateIndirect(const orvplat::DialogTemplate& tmpl, CWnd* pParentWnd, HINSTANCE hInst)
{
    if (m_hWnd) {
        orvplat::LogLine("CDialog::Create: the dialog exists already");
        return FALSE;
    }
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    const HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    const HWND h = orvplat::CreateDialogFromTemplate(tmpl, hInst, parent, nullptr, 0,
                                                     [this](HWND w) { AttachPermanent(w, true); });
    return h ? TRUE : FALSE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// Fills the controls from the variables. If that fails, a modal dialog closes with -1, the value
// DoModal also gives for a missing template, while a modeless one stays open.
BOOL CDialog::OnInitDialog()
{
    if (!UpdateData(FALSE)) {
        orvplat::LogFormat("dialog %s: data exchange failed while the dialog opened",
                           orvplat::ResourceNameText(m_lpszTemplateName).c_str());
        if (orvplat::IsModal(m_hWnd)) {
            EndDialog(-1);
            return FALSE;
        }
    }
    // TRUE lets the system put the focus on the first control that can take it.
    return TRUE;
}

// Input that fails validation keeps the dialog open, with the variables after the bad one not yet
// read.
void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The result is stored before the window is told to close, so code that runs during closing can
// read it.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    ::EndDialog(m_hWnd, nResult);
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// --- CPropertyPage ---

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof m_psp; }

// The template is kept twice: CDialog uses its copy to find the template, and Step compares
// m_psp.pszTemplate with the id a wizard page answers. A caption id of 0 loads no caption.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD dwSize) : CDialog(nIDTemplate)
{
    m_psp.dwSize = dwSize;
    m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

// Step compares pszTemplate with a numeric id, so a page named by a string is not reached by such
// an answer, only by its place in the order.
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize) : CDialog(lpszTemplateName)
{
    m_psp.dwSize = dwSize;
    m_psp.pszTemplate = lpszTemplateName;
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

// Without entries of its own, the page passes its messages on to the map of CDialog.
BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

BOOL CPropertyPage::OnSetActive()
{
    // The first activation follows the creation of the window, where OnInitDialog has filled the
    // controls already. Later ones fill them again, so data changed on another page shows up.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Leaving a page stores its input. FALSE on invalid input becomes a nonzero answer in OnNotify,
// and the sheet stays on the page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// Empty because the versions in CDialog would end the dialog, and a page closes with its sheet.
// OnApply and OnReset call them as hooks for a page's own work.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Does not read the controls: the sheet sends PSN_KILLACTIVE to the active page first, and the
// others stored their input when the user left them.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    m_bModified = FALSE;
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

void CPropertyPage::SetModified(BOOL bChanged)
{
    // Must precede the message, because on PSM_UNCHANGED the sheet asks its pages for IsModified
    // and disables Apply if none has changes.
    m_bModified = bChanged;
    if (HWND sheet = ::GetParent(m_hWnd))
        ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The sender tells the sheet's notifications from those of controls on the page: NotifyPage puts
// the sheet's handle into hwndFrom. TRUE means handled, with the answer in pResult.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->hwndFrom == ::GetParent(m_hWnd)) {
        switch (hdr->code) {
        case PSN_SETACTIVE:
            *pResult = OnSetActive() ? 0 : -1;
            return TRUE;
        // The sense is reversed here: the method says TRUE for "may leave", the notification wants
        // nonzero for "stay". PSN_QUERYCANCEL and PSN_WIZFINISH are turned the same way.
        case PSN_KILLACTIVE:
            *pResult = OnKillActive() ? FALSE : TRUE;
            return TRUE;
        // ApplyAll stops at a nonzero answer and brings this page to the front.
        case PSN_APPLY:
            *pResult = OnApply() ? 0 : 2;
            return TRUE;
        case PSN_RESET:
            OnReset();
            *pResult = 0;
            return TRUE;
        case PSN_QUERYCANCEL:
            *pResult = OnQueryCancel() ? FALSE : TRUE;
            return TRUE;
        // Passed on unchanged, since Step tells 0, -1 and a template id apart.
        case PSN_WIZBACK:
            *pResult = OnWizardBack();
            return TRUE;
        case PSN_WIZNEXT:
            *pResult = OnWizardNext();
            return TRUE;
        case PSN_WIZFINISH:
            *pResult = OnWizardFinish() ? FALSE : TRUE;
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// --- CPropertySheet ---

CPropertySheet::CPropertySheet() = default;

// The start page is not checked here, as no pages exist yet; OnInitSheet limits it to the pages
// there are.
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_startPage(iSelectPage)
{
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_startPage(iSelectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    // The pages belong to their creator; their windows go with the sheet's.
    if (m_hWnd) {
        // The object lets go of the window before destroying it, so the messages sent during
        // destruction are not routed to a sheet that is half destroyed. The handle is copied first
        // because detaching separates it from the object.
        const HWND h = m_hWnd;
        DetachPermanent();
        ::DestroyWindow(h);
    }
}

// The commands come from the buttons laid out by BuildTemplate or from PressButton, the
// notifications from the tab control, and the PSM_ messages from CPropertyPage::SetModified.
BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::OnInitSheet)
    ON_COMMAND(IDOK, &CPropertySheet::OnOKButton)
    ON_COMMAND(IDCANCEL, &CPropertySheet::OnCancelButton)
    ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyButton)
    ON_COMMAND(ID_WIZBACK, &CPropertySheet::OnBackButton)
    ON_COMMAND(ID_WIZNEXT, &CPropertySheet::OnNextButton)
    ON_COMMAND(ID_WIZFINISH, &CPropertySheet::OnFinishButton)
    ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanging)
    ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanged)
    ON_MESSAGE(PSM_CHANGED, &CPropertySheet::OnPageChanged)
    ON_MESSAGE(PSM_UNCHANGED, &CPropertySheet::OnPageUnchanged)
END_MESSAGE_MAP()

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    // The pointer is stored without ownership, so the page must outlive its use by the sheet.
    // Before the window exists there is no tab control and OnInitSheet adds the tabs; later the
    // new tab goes to the end, like the page. Pages added later do not enlarge the sheet.
    m_pages.push_back(pPage);
    if (CTabCtrl* tab = GetTabControl()) {
        CString caption = pPage->GetCaption();
        tab->InsertItem(tab->GetItemCount(), caption);
    }
}

// A page that is not in the sheet gives -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[nPage];
    // The window goes without a PSN_KILLACTIVE, so input on the page is neither validated nor
    // stored.
    if (page->m_hWnd)
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + nPage);
    if (CTabCtrl* tab = GetTabControl())
        tab->DeleteItem(nPage);
    // Keeps m_active on the same page: with page 3 active, removing page 1 makes it 2. When the
    // active page goes, -1 marks that none is showing, and without it Activate(0) could take page
    // 0 for the current one and do nothing.
    if (m_active == nPage)
        m_active = -1;
    else if (m_active > nPage)
        --m_active;
    if (m_active < 0 && m_hWnd && !m_pages.empty())
        Activate(0);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Without a window the index is kept for OnInitSheet. With one, FALSE can also mean that the
    // current page refused to be left.
    if (!m_hWnd) {
        m_startPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return Activate(nPage) ? TRUE : FALSE;
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT)
{
    m_strCaption = lpszText;
    if (m_hWnd)
        SetWindowText(lpszText);
}

// The flags are not stored, so the call has no effect before the window exists. A button whose
// flag is missing is disabled.
void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    if (!m_hWnd)
        return;
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZBACK), (dwFlags & PSWIZB_BACK) != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), (dwFlags & PSWIZB_NEXT) != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZFINISH), (dwFlags & PSWIZB_FINISH) != 0);
}

// Null without a window, which AddPage and RemovePage use to see whether there are tabs to update.
CTabCtrl* CPropertySheet::GetTabControl() const
{
    return m_hWnd ? static_cast<CTabCtrl*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL))) : nullptr;
}

// ::EndDialog ends a modal loop; a modeless sheet has none, so its window is destroyed and nEndID
// goes unused.
void CPropertySheet::EndDialog(int nEndID)
{
    if (orvplat::IsModal(m_hWnd))
        ::EndDialog(m_hWnd, nEndID);
    else if (m_hWnd)
        DestroyWindow();
}

// Acts like a click and returns after the command was handled. A disabled button refuses; an id
// without a button is still sent, with a null handle.
BOOL CPropertySheet::PressButton(int nButton)
{
    if (!m_hWnd)
        return FALSE;
    HWND b = ::GetDlgItem(m_hWnd, nButton);
    if (b && !::IsWindowEnabled(b))
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), reinterpret_cast<LPARAM>(b));
    return TRUE;
}

// Lays the sheet out in dialog units. The tab control is 8 wider and 20 higher than the largest
// page: Activate places a page 4 from its left and 16 from its top, which leaves 4 at the right
// and bottom. A largest page of 278 by 100 gives a tab control of 286 by 120 and a sheet of 300 by
// 155.
orvplat::DialogTemplate CPropertySheet::BuildTemplate(bool child) const
{
    // Room for the largest page under the tabs, and a row of buttons below.
    short pageCx = 100, pageCy = 60;
    // A page whose template is not found does not count for the size; Activate logs it when the
    // page should appear.
    for (CPropertyPage* page : m_pages) {
        HINSTANCE holder = AfxFindResourceHandle(page->m_lpszTemplateName, RT_DIALOG);
        if (const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(holder, page->m_lpszTemplateName)) {
            pageCx = std::max(pageCx, t->cx);
            pageCy = std::max(pageCy, t->cy);
        }
    }
    orvplat::DialogTemplate t;
    t.style = child ? (WS_CHILD | DS_SETFONT | DS_CONTROL) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
    t.caption = m_strCaption.GetString();
    const short tabCx = static_cast<short>(pageCx + 8), tabCy = static_cast<short>(pageCy + 20);
    t.cx = static_cast<short>(tabCx + 14);
    // 7 above and 7 below the tab control, then 21 for a button of 14 and the margin of 7 under
    // it.
    t.cy = static_cast<short>(tabCy + 14 + 21);
    orvplat::DialogItem tab;
    tab.className = WC_TABCONTROL;
    tab.id = AFX_IDC_TAB_CONTROL;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    tab.x = 7;
    tab.y = 7;
    tab.cx = tabCx;
    tab.cy = tabCy;
    t.items.push_back(tab);
    // Reads t.cx and t.cy through the capture, so the sheet's size must be final before the first
    // call.
    auto button = [&](int id, const char* text, int slot, bool isDefault) {
        orvplat::DialogItem b;
        b.className = WC_BUTTON;
        b.id = id;
        b.text = text;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.cx = 50;
        b.cy = 14;
        // Slots count from the right, 54 apart: 50 for the button and 4 for the gap. In a sheet
        // 300 wide, slot 0 runs from 243 to 293, 7 from the edge, and slot 1 starts at 189.
        b.x = static_cast<short>(t.cx - 7 - (slot + 1) * 54 + 4);
        b.y = static_cast<short>(t.cy - 7 - 14);
        t.items.push_back(b);
    };
    if (m_wizard) {
        button(ID_WIZBACK, "< Back", 3, false);
        button(ID_WIZNEXT, "Next >", 2, true);
        button(ID_WIZFINISH, "Finish", 1, false);
        button(IDCANCEL, "Cancel", 0, false);
    } else {
        button(IDOK, "OK", 2, true);
        button(IDCANCEL, "Cancel", 1, false);
        button(ID_APPLY_NOW, "Apply", 0, false);
    }
    return t;
}

LRESULT CPropertySheet::OnInitSheet(WPARAM, LPARAM)
{
    // Adds the tabs for pages collected before the window existed, in page order, so that both
    // share one index.
    if (CTabCtrl* tab = GetTabControl()) {
        for (size_t i = 0; i < m_pages.size(); ++i) {
            CString caption = m_pages[i]->GetCaption();
            tab->InsertItem(static_cast<int>(i), caption);
        }
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), FALSE);
    // The list must not be empty here, as size() - 1 would wrap round to a huge number. A start
    // page of 5 with three pages becomes 2.
    if (!m_pages.empty())
        Activate(static_cast<int>(std::min<size_t>(m_startPage, m_pages.size() - 1)));
    return TRUE;
}

// Zero, meaning no objection, is also the answer for a null page or one without a window, so OK
// closes a sheet that has no pages. hdr may live on the stack because SendMessage returns after
// the page has handled it.
LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code)
{
    if (!page || !page->m_hWnd)
        return 0;
    NMHDR hdr{m_hWnd, 0, code};
    return page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
}

// Switches pages, and answers false if the current page refuses, the index is invalid or the
// window cannot be created; the old page then stays visible. alreadyLeft says that PSN_KILLACTIVE
// has been answered already, which spares the page a second validation.
bool CPropertySheet::Activate(int nPage, bool alreadyLeft)
{
    if (nPage == m_active)
        return true;
    CPropertyPage* current = GetActivePage();
    if (current && !alreadyLeft && NotifyPage(current, PSN_KILLACTIVE))
        return false;  // the page keeps the user
    // An index past either end gives null, as when Step goes back from the first page.
    CPropertyPage* next = GetPage(nPage);
    if (!next)
        return false;
    if (!next->m_hWnd) {
        HINSTANCE holder = AfxFindResourceHandle(next->m_lpszTemplateName, RT_DIALOG);
        const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(holder, next->m_lpszTemplateName);
        if (!t) {
            orvplat::LogLine("property sheet: page template " + orvplat::ResourceNameText(next->m_lpszTemplateName) +
                             " not found");
            return false;
        }
        // A copy, because the found template belongs to its resource library. The page becomes a
        // child without a frame, and hidden, so that it does not appear before it is in place.
        orvplat::DialogTemplate pageTemplate = *t;
        pageTemplate.style = (pageTemplate.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) |
                             WS_CHILD;
        if (!next->CreateIndirect(pageTemplate, this, holder))
            return false;
    }
    // Hidden after the new window exists, so a failed creation does not leave the sheet empty.
    if (current && current->m_hWnd)
        current->ShowWindow(SW_HIDE);
    RECT tab{};
    if (CTabCtrl* t = GetTabControl()) {
        ::GetWindowRect(t->m_hWnd, &tab);
        // The page is a child of the sheet, so its position is needed in the sheet's client
        // coordinates, while GetWindowRect gives screen coordinates.
        ScreenToClient(&tab);
        // A selection made by code sends no TCN_SELCHANGING or TCN_SELCHANGE, so Activate is not
        // entered again.
        t->SetCurSel(nPage);
    }
    // In dialog units, turned into pixels by the sheet's font; they belong to the 8 and 20 added
    // in BuildTemplate.
    RECT offset{4, 16, 0, 0};
    ::MapDialogRect(m_hWnd, &offset);
    next->SetWindowPos(nullptr, tab.left + offset.left, tab.top + offset.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Set before PSN_SETACTIVE, so a page that calls GetActivePage from there gets itself. The
    // page is shown last, with its controls already refreshed.
    m_active = nPage;
    NotifyPage(next, PSN_SETACTIVE);
    next->ShowWindow(SW_SHOW);
    return true;
}

bool CPropertySheet::ApplyAll()
{
    // Leaving the active page first validates and stores its input, on which OnApply relies.
    if (NotifyPage(GetActivePage(), PSN_KILLACTIVE))
        return false;
    // Pages without a window hold no input and are skipped. Pages ahead of one that refuses have
    // been applied by then and stay so.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->m_hWnd && NotifyPage(m_pages[i], PSN_APPLY)) {
            Activate(static_cast<int>(i), true);
            return false;
        }
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), FALSE);
    return true;
}

void CPropertySheet::OnOKButton()
{
    if (ApplyAll())
        EndDialog(IDOK);
}

void CPropertySheet::OnCancelButton()
{
    // The active page alone may object to closing; afterwards the pages that have a window get
    // PSN_RESET.
    if (NotifyPage(GetActivePage(), PSN_QUERYCANCEL))
        return;
    for (CPropertyPage* page : m_pages) {
        if (page->m_hWnd)
            NotifyPage(page, PSN_RESET);
    }
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyButton() { ApplyAll(); }

// A wizard page answers 0 (the neighbour), -1 (stay) or the template id of the page to go to.
void CPropertySheet::Step(UINT code, int direction)
{
    const LRESULT r = NotifyPage(GetActivePage(), code);
    if (r == -1)
        return;
    if (r == 0) {
        // Activate still sends PSN_KILLACTIVE, so invalid input holds the page even when its
        // answer here was 0.
        Activate(m_active + direction);
        return;
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // The answer is put into the pointer form that the numeric page constructor stored: 130
        // finds the page made with id 130. An id without a page leaves the current one showing.
        if (m_pages[i]->m_psp.pszTemplate == MAKEINTRESOURCE(r))
            Activate(static_cast<int>(i));
    }
}

void CPropertySheet::OnBackButton() { Step(PSN_WIZBACK, -1); }

void CPropertySheet::OnNextButton() { Step(PSN_WIZNEXT, +1); }

// The sheet ends with ID_WIZFINISH, not IDOK, so callers have to test for that.
void CPropertySheet::OnFinishButton()
{
    if (!NotifyPage(GetActivePage(), PSN_WIZFINISH))
        EndDialog(ID_WIZFINISH);
}

// A nonzero result makes the tab control keep its selection, so invalid input holds the user on
// the page.
void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* pResult) { *pResult = NotifyPage(GetActivePage(), PSN_KILLACTIVE); }

void CPropertySheet::OnTabChanged(NMHDR*, LRESULT* pResult)
{
    // OnTabChanging has had the old page's consent by now, hence alreadyLeft.
    if (CTabCtrl* tab = GetTabControl())
        Activate(tab->GetCurSel(), true);
    *pResult = 0;
}

LRESULT CPropertySheet::OnPageChanged(WPARAM, LPARAM)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), TRUE);
    return 0;
}

LRESULT CPropertySheet::OnPageUnchanged(WPARAM, LPARAM)
{
    // Another page may still have changes, so Apply is disabled only when no page is modified.
    const bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); });
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), any ? TRUE : FALSE);
    return 0;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd)
        return -1;
    // Built at each opening, so the pages have to be added before this for the size to fit them.
    m_template = BuildTemplate(false);
    // After an earlier run m_active would still hold an index, and Activate would take the start
    // page for one already showing.
    m_active = -1;
    const HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return orvplat::DialogBoxFromTemplate(m_template, nullptr, parent, nullptr, 0,
                                          [this](HWND h) { AttachPermanent(h, true); });
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd)
        return FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_template = BuildTemplate(false);
    // -1 asks for the default style; another value replaces it entirely except for DS_SETFONT.
    if (dwStyle != static_cast<DWORD>(-1))
        m_template.style = dwStyle | DS_SETFONT;
    // A modeless window is not shown by a modal loop, so it has to be created visible.
    m_template.style |= WS_VISIBLE;
    m_template.exStyle = dwExStyle;
    m_active = -1;
    const HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return orvplat::CreateDialogFromTemplate(m_template, nullptr, parent, nullptr, 0,
                                             [this](HWND h) { AttachPermanent(h, true); })
               ? TRUE
               : FALSE;
}

/*
 * Shows log messages in a list below a search box and a toolbar, and lets the user choose which
 * categories are logged. Initialize takes the business object from the presentation object, builds
 * toolbar and list, and then registers the page by its id; OnReceiveMessage adds incoming texts to
 * the list. The category menu edits a mask kept by the registry manager, and each stored change is
 * followed by another registration. The destructor signs the page off before it lets the business
 * object go. The flag m_bInitialised holds back the size and focus handlers until both child
 * windows exist.
 */
#include "base/pages/LogMessageView.h"

#include <algorithm>
#include <string>

#include "base/pages/MessageView.h"
#include "base/pages/RegistryManagerAccess.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/com/combstr.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/win32/resources.h"

namespace {

constexpr UINT kDialogId = 289;
constexpr UINT kComboId = 2282;
constexpr UINT kToolBarId = 2283;
// The four button ids run on without a gap, because CreateToolBarCtrl adds the image index to the
// first one. Icons and captions are numbered in the same way, so all three series must keep the
// same order.
constexpr UINT kSearchId = 2284;
constexpr UINT kSaveId = 2285;
constexpr UINT kClearId = 2286;
constexpr UINT kCategoriesId = 2287;
constexpr UINT kListId = 1004;
constexpr UINT kCategoryMenuId = 139;
constexpr UINT kFirstIconId = 140;
constexpr UINT kFirstCaptionId = 120;  // + image index; the tooltips are the captions
constexpr UINT kIdsClearQuestion = 124;
constexpr int kIconCount = 4;
constexpr int kDropDownPosition = 7;
constexpr int kHistorySize = 25;
constexpr int kListTop = 34;

// Registrations with the business object.
constexpr SHORT kRegisterOpen = 2;
constexpr SHORT kRegisterMask = 4;  // with an empty id: the page closes

// The category of each menu item: its bit of the stored log mask.
struct Category {
    UINT menuId;
    DWORD bit;
};
constexpr Category kCategories[] = {
    {2300, 0x1},    // business-object messages
    {2301, 0x2},    // device command set
    {2302, 0x4},    // serial manager
    {2303, 0x10},   // communication documents
    {2304, 0x20},   // online parameters
    {2305, 0x1000}, // presentation-object messages
    {2306, 0x10000},// XML files
};

// An unknown id gives 0, which changes nothing when it is set in or cleared from a mask.
DWORD BitOf(UINT menuId)
{
    for (const Category& c : kCategories)
        if (c.menuId == menuId)
            return c.bit;
    return 0;
}

HICON LoadLibraryIcon(UINT id)
{
    LPCSTR name = MAKEINTRESOURCE(id);
    // Looks for the module that holds the icon, since it may lie in an extension library and not
    // in the program itself.
    HINSTANCE holder = AfxFindResourceHandle(name, RT_GROUP_ICON);
    return holder ? ::LoadIcon(holder, name) : nullptr;
}

}  // namespace

// A toolbar button reports its command with notification code 0, which equals BN_CLICKED, so the
// button macros catch the toolbar as well. The arrow of the category button arrives as
// TBN_DROPDOWN instead.
BEGIN_MESSAGE_MAP(CLogMessageView, OrvFDT::DTMPOStatusDlg)
    ON_CBN_KILLFOCUS(kComboId, &CLogMessageView::OnComboBoxKillFocus)
    ON_BN_CLICKED(kSearchId, &CLogMessageView::OnClickedSearchText)
    ON_BN_CLICKED(kSaveId, &CLogMessageView::OnClickedSaveToFile)
    ON_BN_CLICKED(kClearId, &CLogMessageView::OnClickedClearAll)
    ON_COMMAND(2300, &CLogMessageView::OnSelectMenuBOMessage)
    ON_COMMAND(2301, &CLogMessageView::OnSelectMenuDevCommSet)
    ON_COMMAND(2302, &CLogMessageView::OnSelectMenuSerialManager)
    ON_COMMAND(2303, &CLogMessageView::OnSelectMenuCommDocuments)
    ON_COMMAND(2304, &CLogMessageView::OnSelectMenuOnlineParameter)
    ON_COMMAND(2305, &CLogMessageView::OnSelectMenuPOMessage)
    ON_COMMAND(2306, &CLogMessageView::OnSelectMenuXMLFiles)
    ON_NOTIFY(TBN_DROPDOWN, kToolBarId, &CLogMessageView::OnToolButtonDropDown)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLogMessageView, OrvFDT::DTMPOStatusDlg)
END_EVENTSINK_MAP()

CLogMessageView::CLogMessageView(OrvFDT::FDTXmtrDoc* doc) : DTMPOStatusDlg(doc, kDialogId, 0)
{
    SetHelpID(0x20000 + kDialogId);
}

CLogMessageView::~CLogMessageView()
{
    // This must come before the Release below, while the pointer is still held.
    if (m_spBO) {
        CComBSTR none(u"");
        m_spBO->RegisterCallbackFunctions(none, kRegisterMask);
    }
    SysFreeString(m_bstrOCXId);
    m_spBO.Release();
}

void CLogMessageView::DoDataExchange(CDataExchange* pDX) { DTMPOStatusDlg::DoDataExchange(pDX); }

BOOL CLogMessageView::OnInitDialog()
{
    DTMPOStatusDlg::OnInitDialog();
    Initialize();
    return TRUE;
}

void CLogMessageView::SetValues()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CLogMessageView::Initialize()
{
    // A list of an earlier window of this page went with that window.
    m_pListView = nullptr;
    m_bInitialised = false;
    OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr;
    m_spBO.Release();
    // Attach adds no reference, so the pointer from GetDtm is taken as already counted for this
    // view, and the Release calls here and in the destructor give that count back.
    if (po)
        m_spBO.Attach(po->GetDtm());
    if (!m_spBO)
        return;
    // The id is an owned string. The old one is freed before Detach hands over a new one, so a
    // repeated Initialize does not leak it; freeing a null string does nothing.
    SysFreeString(m_bstrOCXId);
    m_bstrOCXId = CComBSTR(po->GetOCXId().GetString()).Detach();
    const bool toolBar = CreateToolBarCtrl();
    const bool list = CreateListView();
    m_bInitialised = toolBar && list;
    // Registration comes after the list is made, so a message that arrives at once has somewhere
    // to go. If the list could not be made, OnReceiveMessage drops the text.
    m_spBO->RegisterCallbackFunctions(m_bstrOCXId, kRegisterOpen);
}

bool CLogMessageView::CreateToolBarCtrl()
{
    m_ToolBar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NODIVIDER | CCS_NORESIZE |
                         CCS_NOPARENTALIGN,
                     CRect(0, 0, 0, 0), this, kToolBarId);
    m_ToolBar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    m_ImageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, kIconCount, 0);
    for (int i = 0; i < kIconCount; ++i)
        m_ImageList.Add(LoadLibraryIcon(kFirstIconId + static_cast<UINT>(i)));
    m_ToolBar.SetImageList(&m_ImageList);

    // A separator before each button; the last button opens the category menu. The table has
    // four entries more than the list has images.
    const int entries = std::min(kButtons, std::max(m_ImageList.GetImageCount(), 0) + 4);
    // Even positions are separators and odd ones buttons. Position 7 therefore gets image 3,
    // command 2284 + 3 = 2287 and caption 120 + 3 = 123, and it is the one with the drop-down
    // arrow.
    for (int pos = 0, image = 0; pos < entries; ++pos) {
        TBBUTTON& b = m_Buttons[pos];
        b = TBBUTTON{};
        b.fsState = TBSTATE_ENABLED;
        if (pos % 2 == 0) {
            b.fsStyle = BTNS_SEP;
            continue;
        }
        b.iBitmap = image;
        b.idCommand = static_cast<int>(kSearchId) + image;
        b.fsStyle = pos == kDropDownPosition ? BTNS_DROPDOWN : BTNS_BUTTON;
        CString caption;
        caption.LoadString(kFirstCaptionId + static_cast<UINT>(image));
        std::string strings(caption.GetString());
        // The toolbar expects a list of strings closed by an extra null character. The result of
        // AddStrings is the index of the new string, which the button stores in place of a
        // pointer.
        strings.append(2, '\0');
        b.iString = m_ToolBar.AddStrings(strings.c_str());
        ++image;
    }
    for (int pos = 0; pos < entries; ++pos)
        m_ToolBar.AddButtons(1, &m_Buttons[pos]);

    m_ToolTip.Create(this);
    // The buttons must already be in the toolbar, because their rectangles are asked from it. Each
    // rectangle is taken once, so a later change of the button layout would leave the tips in the
    // old places.
    for (int pos = 1; pos < entries; pos += 2) {
        const UINT tip = kFirstCaptionId + static_cast<UINT>(m_Buttons[pos].iBitmap);
        CRect rect;
        m_ToolBar.GetItemRect(pos, &rect);
        m_ToolTip.AddTool(&m_ToolBar, tip, &rect, tip);
    }
    m_ToolBar.SetToolTips(&m_ToolTip);
    m_ToolTip.Activate(TRUE);

    m_CategoryMenu.LoadMenu(kCategoryMenuId);
    return true;
}

bool CLogMessageView::CreateListView()
{
    auto* view = new CMessageView(GetXmtrDoc());
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, kListId)) {
        delete view;  // no window, so nothing else deletes it
        return false;
    }
    m_pListView = view;
    return true;
}

// Gives the list only while the page has a window, since the stored pointer is not reset when the
// window goes. Callers must expect null.
CMessageView* CLogMessageView::GetMessageView() const { return m_hWnd ? m_pListView : nullptr; }

void CLogMessageView::OnReceiveMessage(CString text)
{
    if (CMessageView* list = GetMessageView(); list && !text.IsEmpty())
        list->AddMessage(text);
}

void CLogMessageView::OnClickedSearchText()
{
    CMessageView* list = GetMessageView();
    if (!list)
        return;
    // If the combo box still has the focus, it loses it here, and OnComboBoxKillFocus puts the
    // text into the history before the search runs.
    list->SetFocus();
    CString text;
    GetDlgItemText(kComboId, text);
    list->SearchText(text);
}

void CLogMessageView::OnClickedClearAll()
{
    CMessageView* list = GetMessageView();
    if (!list || list->IsEmpty())
        return;
    OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr;
    CString question;
    question.LoadString(kIdsClearQuestion);
    // Only an answer of 1 clears the list; without a presentation object nobody can be asked and
    // the messages stay.
    if (po && po->IFdtDialog_UserDialog(question, 1) == 1)
        list->ClearAll();
}

void CLogMessageView::OnClickedSaveToFile()
{
    if (CMessageView* list = GetMessageView())
        list->SaveToFile();
}

void CLogMessageView::OnComboBoxKillFocus()
{
    if (!m_bInitialised)
        return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kComboId));
    if (!combo)
        return;
    CString text;
    combo->GetWindowText(text);
    // Empty texts and texts already listed are not added again; the comparison ignores case.
    if (text.IsEmpty() || combo->FindStringExact(-1, text) != CB_ERR)
        return;
    // With 25 entries stored, entry 0 goes before the new text comes in, so the count stays at 25.
    if (combo->GetCount() >= kHistorySize)
        combo->DeleteString(0);
    combo->AddString(text);
}

void CLogMessageView::OnToolButtonDropDown(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMenu* categories = m_CategoryMenu.GetSubMenu(0);
    if (!categories)
        return;
    CRect window, button;
    m_ToolBar.GetWindowRect(&window);
    m_ToolBar.GetItemRect(kDropDownPosition, &button);
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    categories->SetMenuInfo(&info);
    DWORD mask = 0;
    COrvRegistryManager::GetLogMask(mask);
    // The marks are set anew from the stored mask at every opening. A mask of 0x11 checks items
    // 2300 and 2303 and clears the others.
    for (const Category& c : kCategories)
        categories->CheckMenuItem(c.menuId, MF_BYCOMMAND | ((mask & c.bit) ? MF_CHECKED : MF_UNCHECKED));
    // The menu opens at the left edge of the button and the lower edge of the toolbar, in screen
    // coordinates. The choice comes back to this window as a command and reaches SetLogMask.
    categories->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, window.left + button.left, window.bottom, this);
}

// Switches one category on or off. The mark in the menu decides the direction, and the bit is
// changed in a freshly read mask so that the other categories keep their state: with 0x11 stored
// and item 2303 checked, 0x10 is removed and 0x1 remains.
void CLogMessageView::SetLogMask(UINT menuId)
{
    CMenu* categories = m_CategoryMenu.GetSubMenu(0);
    if (!categories)
        return;
    DWORD mask = 0;
    const bool manager = COrvRegistryManager::GetLogMask(mask);
    const DWORD bit = BitOf(menuId);
    if (categories->GetMenuState(menuId, MF_BYCOMMAND) & MF_CHECKED) {
        categories->CheckMenuItem(menuId, MF_BYCOMMAND | MF_UNCHECKED);
        mask &= ~bit;
    } else {
        categories->CheckMenuItem(menuId, MF_BYCOMMAND | MF_CHECKED);
        mask |= bit;
    }
    // The business object is told only once the new mask is stored. If storing fails, the mark
    // just changed is put right at the next opening of the menu.
    if (manager && COrvRegistryManager::SetLogMask(mask) && m_spBO)
        m_spBO->RegisterCallbackFunctions(m_bstrOCXId, kRegisterMask);
}

void CLogMessageView::OnSelectMenuBOMessage() { SetLogMask(2300); }
void CLogMessageView::OnSelectMenuDevCommSet() { SetLogMask(2301); }
void CLogMessageView::OnSelectMenuSerialManager() { SetLogMask(2302); }
void CLogMessageView::OnSelectMenuCommDocuments() { SetLogMask(2303); }
void CLogMessageView::OnSelectMenuOnlineParameter() { SetLogMask(2304); }
void CLogMessageView::OnSelectMenuPOMessage() { SetLogMask(2305); }
void CLogMessageView::OnSelectMenuXMLFiles() { SetLogMask(2306); }

void CLogMessageView::OnSize(UINT nType, int cx, int cy)
{
    DTMPOStatusDlg::OnSize(nType, cx, cy);
    // Size messages already arrive while the window is being created, before toolbar and list
    // exist.
    if (!m_hWnd || !m_bInitialised)
        return;
    if (CWnd* combo = GetDlgItem(kComboId)) {
        CRect rect;
        combo->GetWindowRect(&rect);
        // Places the toolbar 10 pixels to the right of the combo box, 200 wide and of the same
        // height. The rectangle is in screen coordinates until ScreenToClient converts it for
        // MoveWindow.
        rect.left = rect.right + 10;
        rect.right = rect.left + 200;
        ScreenToClient(&rect);
        m_ToolBar.MoveWindow(&rect);
    }
    CRect client;
    GetClientRect(&client);
    // The list takes the full width below the top strip: a client area of 600 by 400 gives it 600
    // by 366, starting at 34.
    if (CMessageView* list = GetMessageView())
        list->MoveWindow(0, kListTop, client.Width(), client.Height() - kListTop);
}

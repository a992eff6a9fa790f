/*
 * Carries out the control wrappers' calls by packing the arguments into Win32 structures and
 * sending them as messages to the control's window; text and item data are read back from the
 * window, not kept here. Short overloads fill in a structure and pass it to the overload that
 * takes a pointer to one. Image lists and menus wrap a handle instead, with a flag that says
 * whether the destructor destroys it. For a bare handle, FromHandle hands out a non-owning object
 * from one of two process-wide maps, one for menus and one for image lists.
 */
#include "platform/mfc/controls.h"

#include <map>
#include <memory>

#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/resources.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Objects handed out for handles nobody attached; they never destroy what they name, and
// handles are never reused, so an entry never names another menu or list.
template <class T, class H>
T* Temporary(std::map<H, std::unique_ptr<T>>& map, H h, H T::*handle)
{
    // Makes an empty slot on first sight of h; later calls with the same handle return the same
    // object.
    auto& slot = map[h];
    if (!slot) {
        slot = std::make_unique<T>();
        (*slot).*handle = h;
    }
    return slot.get();
}

std::map<HMENU, std::unique_ptr<CMenu>>& TemporaryMenus()
{
    // Allocated once and never deleted, so pointers from FromHandle still work while static
    // objects are destroyed at exit.
    static auto* m = new std::map<HMENU, std::unique_ptr<CMenu>>();
    return *m;
}

std::map<HIMAGELIST, std::unique_ptr<CImageList>>& TemporaryLists()
{
    static auto* m = new std::map<HIMAGELIST, std::unique_ptr<CImageList>>();
    return *m;
}

CString ItemText(HWND hwnd, UINT msg, int index)
{
    const LRESULT n = ::SendMessage(hwnd, msg == CB_GETLBTEXT ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
                                    static_cast<WPARAM>(index), 0);
    // CB_ERR and LB_ERR are negative, as for an index out of range; without this test the resize
    // below would get a huge size.
    if (n < 0)
        return CString();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::SendMessage(hwnd, msg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return CString(s);
}

}  // namespace

namespace orvplat::msgmap {
CMenu* MenuFromHandle(HMENU menu) { return menu ? CMenu::FromHandle(menu) : nullptr; }
}  // namespace orvplat::msgmap

void CComboBox::GetLBText(int nIndex, CString& rString) const { rString = ItemText(m_hWnd, CB_GETLBTEXT, nIndex); }
void CListBox::GetText(int nIndex, CString& rString) const { rString = ItemText(m_hWnd, LB_GETTEXT, nIndex); }

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

// The control gets only the handle, so pImageList stays the owner and must outlive its use there.
// The result wraps the list set before, as a non-owning object, or is null if there was none.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

// --- List control ---

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // The mask names only the text, so the zeros after it are ignored.
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// The message reports how many characters it copied, not how many there are, so a nearly full
// buffer may mean cut text and is tried again four times larger. A text of 100 characters fills
// the 64-byte buffer, fails the test against 60, and fits the 256-byte one, where 100 is below
// 252.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    std::string buf(64, '\0');
    for (;;) {
        // Rebuilt on each pass, since assign below may move the buffer that pszText points into.
        LVITEM item{};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = static_cast<int>(buf.size());
        const int n = static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        // The size limit ends the loop: after 1048576 bytes comes one last try with 4194304, whose
        // result is taken even if cut.
        if (n < static_cast<int>(buf.size()) - 4 || buf.size() > (1u << 20)) {
            buf.resize(static_cast<size_t>(std::max(n, 0)));
            return CString(buf);
        }
        buf.assign(buf.size() * 4, '\0');
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Only the bits in nMask change; to clear a bit, name it in nMask and leave it out of nState.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    // Zeroed so that lParam reads 0 if GetItem fails without writing to it; the caller can't tell
    // that from a stored 0.
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
        reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

// --- Tree control ---

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    is.item.pszText = const_cast<LPSTR>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    is.item.state = nState;
    is.item.stateMask = nStateMask;
    is.item.lParam = lParam;
    return InsertItem(&is);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // 0 stands for a failed lookup as well as for an item whose data is 0.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// GetItem gives no length, so the text is read up to its first zero byte; with this buffer at most
// 1023 characters come back.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    std::string buf(1024, '\0');
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = buf.data();
    item.cchTextMax = static_cast<int>(buf.size());
    if (!GetItem(&item))
        return CString();
    return CString(buf.c_str());
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEM item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    return GetItem(&item) && item.cChildren != 0;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
        reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

// --- Tool tips ---

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // WS_POPUP is added whatever the caller passes, so the tip window isn't clipped to the parent,
    // which is only its owner.
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, nullptr);
}

// Builds the key by which the control finds a tool, so add, update and delete must be given the
// same pWnd and nIDTool. With nIDTool 0 the whole window is the tool: its handle is the id, and
// its parent goes into hwnd. With nIDTool 5 the tool is an area inside pWnd, known as 5.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = TOOLINFO{};
    ti.cbSize = sizeof ti;
    const HWND owner = pWnd ? pWnd->m_hWnd : nullptr;
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(owner);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(owner);
    } else {
        ti.hwnd = owner;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // String tables are stored in blocks of 16 and searched for by block: id 100 gives 100 / 16 =
    // 6, plus 1, so block 7. The module found goes into hinst, because lpszText carries only the
    // id.
    ti.hinst = AfxFindResourceHandle(MAKEINTRESOURCE((nIDText >> 4) + 1), RT_STRING);
    ti.lpszText = const_cast<LPSTR>(MAKEINTRESOURCE(nIDText));
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxFindResourceHandle(MAKEINTRESOURCE((nIDText >> 4) + 1), RT_STRING);
    ti.lpszText = const_cast<LPSTR>(MAKEINTRESOURCE(nIDText));
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRect)
        ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

// --- Toolbar ---

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The toolbar must know the size of TBBUTTON before buttons are added, so this is sent right
    // after creation.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}

CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

int CToolBarCtrl::AddString(UINT nStringID)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCE((nStringID >> 4) + 1), RT_STRING);
    return static_cast<int>(SendMessage(TB_ADDSTRING, reinterpret_cast<WPARAM>(h), nStringID));
}

// --- Image lists ---

CImageList::~CImageList()
{
    if (m_owned)
        DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST h) { return h ? Temporary(TemporaryLists(), h, &CImageList::m_hImageList) : nullptr; }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Refuses to replace a handle already held, which would otherwise leak; call DeleteImageList
    // or Detach first.
    if (m_hImageList)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    m_owned = m_hImageList != nullptr;
    return m_owned ? TRUE : FALSE;
}

// Takes ownership: the destructor will destroy h unless Detach is called first. A null h is
// refused.
BOOL CImageList::Attach(HIMAGELIST h)
{
    if (m_hImageList || !h)
        return FALSE;
    m_hImageList = h;
    m_owned = true;
    return TRUE;
}

// Gives up the handle without destroying it; that becomes the caller's task.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    m_owned = false;
    return h;
}

// Destroys the list whether or not this object owns it, so a call on an object from FromHandle
// ends the list for its real owner too. The handle is forgotten even if the destroy fails.
BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    const BOOL ok = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    m_owned = false;
    return ok;
}

// --- Menus ---

CMenu::~CMenu()
{
    if (m_owned)
        DestroyMenu();
}

// Looks only in the map of temporaries, so the result is a different object from the CMenu that
// created or attached the handle.
CMenu* CMenu::FromHandle(HMENU hMenu) { return hMenu ? Temporary(TemporaryMenus(), hMenu, &CMenu::m_hMenu) : nullptr; }

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreateMenu();
    m_owned = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreatePopupMenu();
    m_owned = true;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::LoadMenu(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName);
    m_owned = m_hMenu != nullptr;
    return m_owned ? TRUE : FALSE;
}

// A second call returns FALSE, since the first clears the handle. ::DestroyMenu takes submenus
// with it.
BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    const BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_owned = false;
    return ok;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    m_owned = true;
    return TRUE;
}

// Needed once a window has taken the menu, since the window destroys its menu itself and the
// destructor would do so again.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    m_owned = false;
    return h;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // A null buffer asks for the length alone; the second call gets n + 1 bytes to make room for
    // the terminator. A length of 0, as for a missing item, leaves rString empty.
    const int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::GetMenuString(m_hMenu, nIDItem, s.data(), n + 1, nFlags);
    s.resize(static_cast<size_t>(n));
    rString = CString(s);
    return n;
}

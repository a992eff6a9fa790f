/*
 * Runs the navigation tree, page area, header and toolbar in a presentation object's window and
 * decides which page or view is on show. A tree selection passes OnSelChanging, which asks the
 * shown page whether it may be left, and then OnSelChanged, which has the hooks create the item's
 * content; that comes back through ShowPage or ShowView. At most one of m_currentPage and
 * m_currentView is set, and Leave clears both. Item pages are kept in m_itemPages with their tree
 * item, other pages only until they are left. While m_updating is set, the selection handlers do
 * nothing.
 */
#include "framework/po/pagehost.h"

#include <algorithm>
#include <vector>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/model/devcmdset.h"
#include "framework/model/devparam.h"
#include "framework/po/dtmpopropertypage.h"
#include "framework/po/dtmposcrollview.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/com/combstr.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/views.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"

namespace OrvFDT {

namespace {

// The window id of a shown view.
constexpr int kViewWindowId = 0xE900;

// Page types whose page the engineer applies: the parameterization and factory item pages.
bool Appliable(int pageType) { return pageType == 0 || pageType == 13 || pageType == 14 || pageType == 15; }
// Types 14 and 15 are in both sets: such a page can be applied, and its printing goes out as
// request 17. Type 16 is printed that way but not applied.
bool FactoryPageType(int pageType) { return pageType >= 14 && pageType <= 16; }
// This type is in neither set above; Command looks for it after an upload and before a download.
constexpr int kCloningPageType = 17;

// The id a button sends is kDTMPOToolbarBase + command; CreateFrameWindows and UpdateButtons must
// build it the same way.
struct ToolbarButton {
    int command;
    const char* text;
};
const ToolbarButton kToolbar[] = {
    {cmdUpload, "Upload"},     {cmdDownload, "Download"}, {cmdLoadFile, "Load"},     {cmdAuditTrail, "Audit Trail"},
    {cmdHelp, "Help"},         {cmdPrint, "Print"},       {cmdFactory, "Factory"},
};

CComPtr<IDtmOrvBO> BusinessObject(DTMPO& po)
{
    // Attach takes the pointer without adding a reference, so the reference GetDtm handed out is
    // released with the smart pointer. Assigning it instead would add a second one.
    CComPtr<IDtmOrvBO> bo;
    bo.Attach(po.GetDtm());
    return bo;
}

}  // namespace

// Tells the host when a view it shows deletes itself (a view goes with its window).
class PageHost::ViewWatch : public CDocument {
public:
    // The host owns its watch, so the reference stays valid as long as the watch lives.
    explicit ViewWatch(PageHost& host) : m_host(host) {}
    void OnChangedViewList() override { m_host.ViewListChanged(); }

private:
    PageHost& m_host;
};

PageHost::PageHost(DTMPO& po, PageHostHooks& hooks)
    : m_po(po), m_hooks(hooks), m_viewWatch(std::make_unique<ViewWatch>(*this))
{
    // The listener hears of other windows too, hence the comparison. It covers a control window
    // destroyed without a Detach before it.
    m_destroyListener = orvplat::AddDestroyListener([this](HWND gone) {
        if (gone == m_window)
            WindowGone();
    });
}

PageHost::~PageHost()
{
    // The listener holds this object's address, so it goes first; windows destroyed by ReleaseAll
    // then no longer call back into a host that is being taken down.
    orvplat::RemoveDestroyListener(m_destroyListener);
    ReleaseAll();
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

// ---- the control's window ---------------------------------------------------------------------

bool PageHost::HasWindow() const { return m_window && ::IsWindow(m_window); }

CWnd* PageHost::WindowObject() const { return m_window ? CWnd::FromHandle(m_window) : nullptr; }

bool PageHost::Attach(HWND window)
{
    // A dead or null handle is refused and leaves the current window attached. Attaching the same
    // window again changes nothing, while another window first releases all pages and views of the
    // old one.
    if (!window || !::IsWindow(window))
        return false;
    if (m_window == window)
        return true;
    if (m_window)
        Detach();
    m_window = window;
    CreateFrameWindows();
    return true;
}

void PageHost::CreateFrameWindows()
{
    RECT client{};
    ::GetClientRect(m_window, &client);
    // The page area is the template's white frame; without one, the right part below the header.
    if (HWND frame = ::GetDlgItem(m_window, kDTMPOPageAreaId)) {
        RECT r{};
        ::GetWindowRect(frame, &r);
        m_pageArea = CRect(r);
        m_po.AddWhiteStatic(frame);
    } else {
        // For a client area of 1200 by 800 this gives left 200, top 100, right 1192 and bottom
        // 600, which leaves room for the tree on the left and the toolbar below.
        m_pageArea = CRect(client.right / 6, client.bottom / 8, client.right - 8, client.bottom * 3 / 4);
    }
    // With a page area top of 100 the header is 96 high, the bitmap 88 a side, and the texts start
    // at x 100 in three lines of 29. The lower limits keep the controls usable when the area
    // starts near the top edge.
    const int headerHeight = std::max(24, m_pageArea.top - 4);
    // For a child window the menu argument carries the control id, hence the cast.
    auto make = [this](const char* cls, DWORD style, int id, int x, int y, int w, int h, DWORD ex = 0) {
        return ::CreateWindowEx(ex, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    if (m_hooks.HasHeader()) {
        m_headerBitmap = make(WC_STATIC, SS_BITMAP, kDTMPOHeaderBitmapId, 4, 4, headerHeight - 8, headerHeight - 8);
        const int textX = headerHeight + 4;
        const int lineH = std::max(14, (headerHeight - 8) / 3);
        const int width = client.right - textX - 4;
        m_headerTitle = make(WC_STATIC, SS_LEFT | SS_NOPREFIX, kDTMPOHeaderTitleId, textX, 4, width, lineH);
        m_headerModel = make(WC_STATIC, SS_LEFT | SS_NOPREFIX, kDTMPOHeaderModelId, textX, 4 + lineH, width, lineH);
        m_headerTag = make(WC_STATIC, SS_LEFT | SS_NOPREFIX, kDTMPOHeaderTagId, textX, 4 + 2 * lineH, width, lineH);
        for (HWND h : {m_headerBitmap, m_headerTitle, m_headerModel, m_headerTag})
            if (h)
                m_po.AddWhiteStatic(h);
    }
    m_tree = make(WC_TREEVIEW, WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                  kDTMPOTreeId, 4, m_pageArea.top, std::max(40, m_pageArea.left - 8), m_pageArea.Height());
    m_toolbar = make(TOOLBARCLASSNAME, TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, kDTMPOToolbarId, 4,
                     m_pageArea.bottom + 4, std::max(100, m_pageArea.right - 4), 24);
    if (m_toolbar) {
        ::SendMessage(m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // Text buttons: wide enough for the longest caption.
        ::SendMessage(m_toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(72, 22));
        // The toolbar takes one block of texts, each ended by a null character and the block by
        // one more. It answers the index of the first text, and button i uses that index plus i:
        // if the first is 0, "Help" is text 4. Both loops must therefore run over kToolbar in the
        // same order.
        std::string strings;
        for (const ToolbarButton& b : kToolbar)
            strings.append(b.text).push_back('\0');
        strings.push_back('\0');
        const LRESULT first = ::SendMessage(m_toolbar, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.data()));
        int i = 0;
        for (const ToolbarButton& b : kToolbar) {
            TBBUTTON button{};
            button.iBitmap = -1;
            button.idCommand = kDTMPOToolbarBase + b.command;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_AUTOSIZE;
            button.iString = static_cast<INT_PTR>(first + i++);
            ::SendMessage(m_toolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button));
        }
    }
    // The buttons were added enabled; this brings them in line with the navigation state and the
    // empty page area.
    UpdateButtons();
}

void PageHost::Detach()
{
    // Released while the window still exists, so that pages with a window can be cancelled and
    // views destroyed properly. Only then are the handles forgotten.
    ReleaseAll();
    m_window = m_tree = m_toolbar = nullptr;
    m_headerBitmap = m_headerTitle = m_headerModel = m_headerTag = nullptr;
    m_po.ClearWhiteStatics();
}

void PageHost::WindowGone()
{
    // The children went with it: page windows are gone (their objects stay until deleted
    // here), views deleted themselves.
    m_window = m_tree = m_toolbar = nullptr;
    m_headerBitmap = m_headerTitle = m_headerModel = m_headerTag = nullptr;
    m_po.ClearWhiteStatics();
    ReleaseAll();
}

// ---- tree -------------------------------------------------------------------------------------

int PageHost::IdOf(HTREEITEM item) const
{
    // -1 stands for no item, no tree or a failed query, so a usable item id must not be negative.
    if (!m_tree || !item)
        return -1;
    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    if (!::SendMessage(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)))
        return -1;
    return static_cast<int>(it.lParam);
}

HTREEITEM PageHost::Insert(const CString& caption, HTREEITEM parent, int id, HTREEITEM after, bool itemPage)
{
    // Adds a tree item and, for an item page, creates its page in the same step. Without a window
    // it answers null and creates nothing.
    if (!HasWindow() || !m_tree)
        return nullptr;
    TVINSERTSTRUCT is{};
    is.hParent = !parent ? TVI_ROOT : parent;
    is.hInsertAfter = !after ? TVI_LAST : after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    is.item.pszText = const_cast<char*>(caption.GetString());
    is.item.lParam = id;
    is.item.iImage = is.item.iSelectedImage = itemPage ? iconPage : iconItem;
    // The previous value is put back rather than false, because Build and Update insert items
    // while they hold the flag themselves.
    const bool wasUpdating = m_updating;
    m_updating = true;
    auto* h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    m_updating = wasUpdating;
    if (!h || !itemPage)
        return h;
    // An item page of that id that is still there goes first: one page per item id.
    if (auto old = m_itemPages.find(id); old != m_itemPages.end()) {
        // A copy of the handle is passed, since the deletion sets the handle it is given to null
        // and erases the map entry this one came from.
        HTREEITEM stale = old->second.item;
        DeleteItemPage(stale, id);
    }
    CPropertyPage* page = nullptr;
    int dlgId = 0;
    m_hooks.CreatePage(id, page, dlgId);
    // The entry is stored even when the hook made no page, so code that walks m_itemPages must
    // expect a null page.
    m_itemPages[id] = ItemPage{h, page, dlgId};
    if (auto* base = dynamic_cast<DTMPOPropertyPage*>(page))
        base->SetStyleGuideDlg(dynamic_cast<DTMPOStyleGuideDlg*>(&m_po));
    return h;
}

bool PageHost::IsInSubtree(HTREEITEM item, HTREEITEM root) const
{
    // Climbs from the item to its root, so an item counts as part of its own subtree and a null
    // item belongs to none.
    for (HTREEITEM h = item; h; h = Parent(h))
        if (h == root)
            return true;
    return false;
}

void PageHost::ForgetSubtree(HTREEITEM item)
{
    // Deletes the pages of the item and of everything below it. It must run while the items are
    // still in the tree, because the parent chain is read from there.
    for (auto it = m_itemPages.begin(); it != m_itemPages.end();) {
        if (IsInSubtree(it->second.item, item)) {
            CPropertyPage* page = it->second.page;
            // The entry is erased first, then the page leaves the page area, and the object is
            // deleted last. Leave only hides an item page, so the page is still there for
            // DeleteObject.
            it = m_itemPages.erase(it);
            if (page == m_currentPage)
                Leave();
            DeleteObject(page);
        } else {
            ++it;
        }
    }
}

void PageHost::DeleteItemPage(HTREEITEM& item, int id)
{
    (void)id;  // the item says which pages go: its own and those of its children
    DeleteTreeItem(item);
}

void PageHost::DeleteTreeItem(HTREEITEM& item)
{
    if (!item)
        return;
    // The caller's handle is cleared at once, so it cannot be used again even when the tree is
    // already gone.
    HTREEITEM h = item;
    item = nullptr;
    if (!m_tree || !::IsWindow(m_tree))
        return;
    // If the shown item lies in the branch being removed, its content goes first and a reselection
    // is noted; AfterTreeChange or Reselect picks it up once the tree has settled.
    HTREEITEM shown = m_currentItem >= 0 ? Selected() : nullptr;
    if (shown && IsInSubtree(shown, h)) {
        Leave();
        m_needReselect = true;
    }
    ForgetSubtree(h);
    const bool wasUpdating = m_updating;
    // Deleting the selected item makes the tree move its selection; the flag keeps that from
    // showing another item in the middle of the change.
    m_updating = true;
    ::SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(h));
    m_updating = wasUpdating;
}

HTREEITEM PageHost::Find(int id, HTREEITEM parent) const
{
    if (!m_tree)
        return nullptr;
    // Looks at one level only: the roots when no parent is given, else the direct children.
    // FindAnywhere searches the whole tree.
    HTREEITEM h = (!parent || parent == TVI_ROOT)
                      ? reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))
                      : reinterpret_cast<HTREEITEM>(
                            ::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; h; h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        if (IdOf(h) == id)
            return h;
    return nullptr;
}

HTREEITEM PageHost::FindAnywhere(int id) const
{
    if (!m_tree)
        return nullptr;
    // Searches with a stack instead of recursion. The item pushed last is looked at first, so if
    // an id occurs twice, the one under the later root is found.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
         h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        pending.push_back(h);
    while (!pending.empty()) {
        HTREEITEM h = pending.back();
        pending.pop_back();
        if (IdOf(h) == id)
            return h;
        for (HTREEITEM c = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                     reinterpret_cast<LPARAM>(h)));
             c; c = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
            pending.push_back(c);
    }
    return nullptr;
}

HTREEITEM PageHost::Selected() const
{
    return m_tree ? reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) : nullptr;
}

HTREEITEM PageHost::Parent(HTREEITEM item) const
{
    return m_tree && item ? reinterpret_cast<HTREEITEM>(
                                ::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)))
                          : nullptr;
}

void PageHost::SetId(HTREEITEM item, int id)
{
    // Gives an item another id and keeps the page table and m_currentItem in step. A missing item
    // has the id -1 and is left alone.
    const int old = IdOf(item);
    if (!m_tree || old < 0)
        return;
    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    it.lParam = id;
    ::SendMessage(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    if (auto p = m_itemPages.find(old); p != m_itemPages.end() && p->second.item == item && old != id) {
        // One page per id: an item page that already has the new id is removed together with its
        // tree item.
        if (auto clash = m_itemPages.find(id); clash != m_itemPages.end()) {
            HTREEITEM stale = clash->second.item;
            DeleteTreeItem(stale);
        }
        // Copied before the erase, which makes p invalid.
        ItemPage moved = p->second;
        m_itemPages.erase(old);
        m_itemPages[id] = moved;
    }
    if (m_currentItem == old)
        m_currentItem = id;
}

void PageHost::SetText(HTREEITEM item, const CString& caption)
{
    if (!m_tree || !item)
        return;
    TVITEM it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = const_cast<char*>(caption.GetString());
    ::SendMessage(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}

void PageHost::SetIcon(HTREEITEM item, int icon)
{
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    it.hItem = item;
    // Both images are set, so the icon does not change when the item is selected.
    it.iImage = it.iSelectedImage = icon;
    ::SendMessage(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}

void PageHost::ExpandAll(HTREEITEM parent)
{
    // A null parent starts at the roots; each call expands one level and goes on into the
    // children.
    HTREEITEM h = parent ? reinterpret_cast<HTREEITEM>(
                               ::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)))
                         : reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; h; h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)))) {
        ::SendMessage(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
        ExpandAll(h);
    }
}

// ---- building, updating, selection -------------------------------------------------------------

void PageHost::Build()
{
    // Builds the tree with the selection handlers silent, then makes the first selection with them
    // active, so that the start item's content is created the same way as after a click.
    if (!HasWindow())
        return;
    m_updating = true;
    m_po.OnDTMPOPrepare();
    m_startCode = m_hooks.BuildTree(true, false, false);
    m_updating = false;
    RequestRecord constant;
    m_po.Request(14, &constant);
    RequestRecord notFieldbus;
    m_po.Request(15, &notFieldbus);
    AfterTreeChange(false);
    // A selection left from the building was made silently and shows nothing yet; m_currentItem is
    // still -1 then, and the default start is chosen.
    if (!Selected() || m_currentItem < 0)
        SelectDefault();
}

void PageHost::Update(bool full)
{
    if (!HasWindow())
        return;
    // The hook sets this when its change calls for a new selection; it starts false for a hook
    // that does not touch it.
    bool reselect = false;
    m_updating = true;
    m_hooks.UpdateTree(full, false, false, &reselect);
    m_updating = false;
    AfterTreeChange(reselect);
}

void PageHost::AfterTreeChange(bool reselect)
{
    ExpandAll(nullptr);
    RefreshIcons();
    RefreshHeader();
    // A reselection is needed when the hook asks for one, when DeleteTreeItem removed the shown
    // item, or when the shown id is no longer in the tree. An empty page area with m_currentItem
    // at -1 does not ask for one by itself.
    if (reselect || m_needReselect || (m_currentItem >= 0 && !FindAnywhere(m_currentItem)))
        Defer(kDTMPOMsgReselect);
}

void PageHost::Reselect()
{
    m_needReselect = false;
    if (!HasWindow())
        return;
    if (m_currentItem >= 0 && FindAnywhere(m_currentItem) && Selected() == FindAnywhere(m_currentItem))
        return;  // what is shown is still there
    // Read before Leave, which sets m_currentItem to -1.
    const int lost = m_currentItem;
    Leave();
    // The group the lost item belonged to, by the groups' id ranges; else the default start.
    for (const auto& [group, last] : m_hooks.GroupRanges()) {
        (void)last;
        int first = group;
        // With a group 100 whose last item is 120, a lost item 115 leads back to group 100. A
        // group that is no longer in the tree is passed over.
        if (lost >= first && lost <= last)
            if (HTREEITEM g = FindAnywhere(group)) {
                // The tree reports no change when the selected item is selected again. Clearing
                // the selection first makes OnSelChanged run and create the content.
                if (Selected() == g)
                    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, 0);
                ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(g));
                return;
            }
    }
    SelectDefault();
}

void PageHost::SelectDefault()
{
    if (!m_tree)
        return;
    // The roots are collected in tree order, as the choice below goes by position. An empty tree
    // selects nothing.
    std::vector<HTREEITEM> roots;
    for (HTREEITEM h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
         h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        roots.push_back(h);
    if (roots.empty())
        return;
    // Start code 2 starts with the second group (the on-line one), the others with the first.
    HTREEITEM start = m_startCode == 2 && roots.size() > 1 ? roots[1] : roots[0];
    // Cleared first for the same reason as in Reselect: selecting the item that already has the
    // selection would show nothing.
    if (Selected() == start)
        ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, 0);
    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(start));
}

bool PageHost::Select(int itemId)
{
    HTREEITEM h = FindAnywhere(itemId);
    if (!h)
        return false;
    // Success without any work needs both: the tree may have the item selected while m_currentItem
    // says that nothing or something else is shown.
    if (Selected() == h && m_currentItem == itemId)
        return true;
    if (Selected() == h)
        ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, 0);
    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
    // A group passes the selection on to its default item.
    return Selected() == h || (Selected() && IsInSubtree(Selected(), h));
}

// Shows an item's content whether or not the tree has the item. For an item in the tree it answers
// true only if that very item ends up shown: a group that passes the selection on to its default
// leaves m_currentItem at the child's id and gives false.
bool PageHost::ShowItem(int itemId)
{
    if (!HasWindow() || !m_navigationEnabled)
        return false;
    if (FindAnywhere(itemId))
        return Select(itemId) && m_currentItem == itemId && (m_currentPage || m_currentView);
    // A page whose check refuses keeps the engineer, as a click in the tree would.
    if (DTMPOPropertyPage* page = ShownPage(); page && page->m_hWnd && !page->Verify())
        return false;
    // Nothing in the tree stands for this item, so the selection is cleared. It is done silently,
    // because OnSelChanged would otherwise empty the page area before the new content is known.
    m_updating = true;
    ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, 0);
    m_updating = false;
    // m_shows counts the calls of ShowPage and ShowView. If it is unchanged after the hook ran,
    // nothing was handed over, and the old content must go. m_selectingId supplies the item id to
    // a call that names none.
    const int shows = m_shows;
    m_selectingId = itemId;
    m_hooks.CreateView(itemId);
    m_selectingId = -1;
    if (m_shows == shows) {
        Leave();
        return false;
    }
    // Set again here, as the hook may have passed an id of its own to ShowPage or ShowView.
    m_currentItem = itemId;
    return m_currentPage || m_currentView;
}

void PageHost::OnSelChanging(const NMTREEVIEW& nm)
{
    (void)nm;
    if (m_updating)
        return;
    // A page whose check refuses keeps the engineer: the selection goes back to it.
    DTMPOPropertyPage* page = ShownPage();
    // Only noted here; the change itself goes ahead, and OnSelChanged undoes it. A page without a
    // window has nothing entered and is not asked.
    m_leaveRefused = page && page->m_hWnd && !page->Verify();
    m_leftItem = nm.itemOld.hItem;
}

void PageHost::OnSelChanged(const NMTREEVIEW& nm)
{
    if (m_updating)
        return;
    if (m_leaveRefused) {
        // The mark is used up before the selection is put back. The flag keeps that step from
        // starting another round of checks or creating the old item's content anew.
        m_leaveRefused = false;
        m_updating = true;
        ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_leftItem));
        m_updating = false;
        return;
    }
    HTREEITEM item = nm.itemNew.hItem;
    // This happens when code clears the selection to force a fresh notification, or when the tree
    // has nothing selected.
    if (!item) {
        Leave();
        return;
    }
    const int id = IdOf(item);
    // A group selects its default item when it has one.
    DTMPOItemMap defaults;
    m_hooks.GroupDefaults(defaults);
    int child = 0;
    // The default must be a direct child of the group. Selecting it calls this handler again for
    // the child, which does the showing, so the outer call ends here.
    if (defaults.Lookup(id, child))
        if (HTREEITEM h = Find(child, item)) {
            ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
            return;
        }
    // The counter tells whether the hook handed anything over, as in ShowItem; the hook's own
    // answer is not used for that.
    const int shows = m_shows;
    m_selectingId = id;
    m_hooks.CreateView(id);
    m_selectingId = -1;
    if (m_shows == shows)
        Leave();  // the factory had nothing for the item: the page area stays empty
    // Set last, since both the Leave above and the show calls write m_currentItem.
    m_currentItem = id;
}

// ---- the page area ----------------------------------------------------------------------------

CPropertyPage* PageHost::Page(int itemId) const
{
    auto it = m_itemPages.find(itemId);
    return it == m_itemPages.end() ? nullptr : it->second.page;
}

bool PageHost::OwnsPage(CPropertyPage* page) const
{
    // This decides what becomes of a page when it is left: one found here is hidden and kept,
    // another is deleted.
    return std::any_of(m_itemPages.begin(), m_itemPages.end(), [page](const auto& p) { return p.second.page == page; });
}

DTMPOPropertyPage* PageHost::ShownPage() const { return dynamic_cast<DTMPOPropertyPage*>(m_currentPage); }

DTMPOScrollView* PageHost::ShownView() const { return dynamic_cast<DTMPOScrollView*>(m_currentView); }

bool PageHost::CreatePageWindow(CPropertyPage* page, int dlgId)
{
    // A page that comes without a dialog id falls back on its own template name.
    LPCTSTR name = dlgId ? MAKEINTRESOURCE(dlgId) : page->m_lpszTemplateName;
    HINSTANCE holder = AfxFindResourceHandle(name, RT_DIALOG);
    const orvplat::DialogTemplate* t = holder ? orvplat::FindDialogTemplate(holder, name) : nullptr;
    if (!t) {
        orvplat::LogLine("page host: the page's dialog template " + orvplat::ResourceNameText(name) + " is not found");
        return false;
    }
    // Works on a copy, as the template found belongs to the resources. The copy loses its frame
    // and popup styles to fit into the page area, and WS_VISIBLE, so that the page stays hidden
    // until ShowPage has placed and filled it.
    orvplat::DialogTemplate child = *t;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD;
    return page->CreateIndirect(child, WindowObject(), holder) && page->m_hWnd;
}

void PageHost::PlaceInPageArea(HWND child)
{
    ::MoveWindow(child, m_pageArea.left, m_pageArea.top, m_pageArea.Width(), m_pageArea.Height(), FALSE);
}

void PageHost::ShowPage(CPropertyPage* page, int dlgId, int pageType, int itemId, bool exists, bool sixth)
{
    // Counted before any check, so the callers that compare m_shows see that the hook answered
    // even if no page could be shown.
    ++m_shows;
    if (!page || !HasWindow())
        return;
    // Ownership goes by what the table holds, not by what the caller says in 'exists'.
    const bool itemPage = OwnsPage(page);
    if (exists && !itemPage)
        orvplat::LogFormat("page host: item %d: a page shown as existing is not one the host holds; it is taken as new",
                           itemId);
    if (itemId < 0)
        itemId = m_selectingId;
    // Showing the current page again skips Leave, which would delete a page that is not an item
    // page.
    if (page != m_currentPage) {
        Leave();
        m_currentPage = page;
        m_currentOwned = !itemPage;
    }
    m_currentType = pageType;
    m_currentItem = itemId;
    m_currentSixth = sixth;
    DTMPOPropertyPage* base = dynamic_cast<DTMPOPropertyPage*>(page);
    if (base)
        base->SetStyleGuideDlg(dynamic_cast<DTMPOStyleGuideDlg*>(&m_po));
    if (!page->m_hWnd) {
        // The page stays the current one although it has no window; the next Leave disposes of it
        // like any other.
        if (!CreatePageWindow(page, dlgId)) {
            UpdateButtons();
            return;
        }
        // The first show: OnInitDialog ran as the window was made.
        PlaceInPageArea(page->m_hWnd);
        if (base) {
            // Filled once, when its window is made. Later shows only bring it back, since FillAll
            // keeps hidden item pages up to date.
            base->SetValues();
            base->ResetPageParamIcon();
        }
    } else {
        PlaceInPageArea(page->m_hWnd);
    }
    // Only the pointer value is compared here, because the page may have been deleted meanwhile.
    if (m_currentPage != page)
        return;  // the page's own start left the page area
    page->OnSetActive();
    if (page->m_hWnd)
        ::ShowWindow(page->m_hWnd, SW_SHOW);
    UpdateButtons();
    // The polled names depend on what is shown, so the registration is renewed after the page has
    // become current. The one-time read comes last, as it may fill the page again or display an
    // error.
    m_po.UpdateCyclicRegistration();
    ReadConfigured();
}

void PageHost::ShowView(CView* view, int id, int kind, int itemId)
{
    ++m_shows;
    (void)id;
    if (!view)
        return;
    if (!HasWindow()) {
        delete view;  // nowhere to show it: it was handed over, so it goes
        return;
    }
    if (view == m_currentView)
        return;
    // The old content is gone before the new state is written; Leave resets the type and the item,
    // so the other order would lose them.
    Leave();
    if (itemId < 0)
        itemId = m_selectingId;
    m_currentType = kind;
    m_currentItem = itemId;
    // Set before the view joins the watch and before its window is made: if creation fails and the
    // view deletes itself, ViewListChanged finds it missing and clears the pointer.
    m_currentView = view;
    m_viewWatch->AddView(view);
    // The view names its parameters before its first drawing (that call may set it up).
    if (DTMPOScrollView* base = ShownView())
        (void)base->GetCyclicParameters();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, m_pageArea, WindowObject(),
                      kViewWindowId)) {
        // A view whose window could not be made deletes itself; the watch has forgotten it.
        orvplat::LogFormat("page host: item %d: the view's window could not be created", itemId);
        UpdateButtons();
        return;
    }
    // Making the window can run code that leaves the view again; then it must not be touched any
    // more.
    if (m_currentView == view) {
        view->OnInitialUpdate();
        UpdateButtons();
        m_po.UpdateCyclicRegistration();
        ReadConfigured();
    }
}

void PageHost::ViewListChanged()
{
    // A change that still lists the shown view is ignored. When Leave deletes a view it has
    // already cleared m_currentView, so this acts only on views that went by themselves.
    if (m_currentView && std::find(m_viewWatch->GetViews().begin(), m_viewWatch->GetViews().end(), m_currentView) ==
                             m_viewWatch->GetViews().end()) {
        // The view went with its window.
        m_currentView = nullptr;
        m_currentType = -1;
    }
}

void PageHost::SetAuditPage(CPropertyPage* page, int dlgId)
{
    if (!page)
        return;
    // A page opened by a selection belongs to the item being selected; one opened from the toolbar
    // keeps the item already shown. It goes in as a new page, so the host deletes it when it is
    // left.
    ShowPage(page, dlgId, 3, m_selectingId >= 0 ? m_selectingId : m_currentItem, false, true);
    // Remembered only if it really became the shown page. DeleteObject clears the pointer again.
    if (m_currentPage == page)
        m_auditPage = page;
}

void PageHost::Leave()
{
    // Empties the page area. Each pointer is cleared before its object is touched, so a nested
    // call made while the object closes finds nothing and cannot delete it twice.
    if (m_currentView) {
        CView* view = m_currentView;
        m_currentView = nullptr;
        DeleteView(view);
    }
    if (m_currentPage) {
        CPropertyPage* page = m_currentPage;
        const bool owned = m_currentOwned;
        m_currentPage = nullptr;
        m_currentOwned = false;
        // A page outside the table is deleted. An item page is only deactivated and hidden, and
        // keeps its entries for the next time its item is selected.
        if (owned) {
            DeleteObject(page);
        } else if (page->m_hWnd) {
            page->OnKillActive();
            ::ShowWindow(page->m_hWnd, SW_HIDE);
        }
    }
    m_currentType = -1;
    m_currentItem = -1;
    UpdateButtons();
}

void PageHost::DeleteObject(CPropertyPage* page)
{
    if (!page)
        return;
    // No pointer to the page may outlast it, and its link to the frame is cut before it is
    // cancelled and destroyed.
    if (page == m_auditPage)
        m_auditPage = nullptr;
    if (auto* base = dynamic_cast<DTMPOPropertyPage*>(page))
        base->SetStyleGuideDlg(nullptr);
    if (page->m_hWnd) {
        // A page left for good is cancelled first, so one that holds the device in a state of
        // its own (a wizard with a fixed loop current) can put it back.
        page->OnCancel();
        page->DestroyWindow();
    }
    delete page;
}

void PageHost::DeleteView(CView* view)
{
    // Out of the watch first: this deletion is the host's own.
    m_viewWatch->RemoveView(view);
    if (view->m_hWnd)
        view->DestroyWindow();  // the view deletes itself with its window
    else
        delete view;
}

void PageHost::ReleaseAll()
{
    // The shown content goes first, so that none of the pages deleted below is still the current
    // one.
    Leave();
    // The first entry is fetched anew each round and erased before its page is deleted, because
    // closing a page may change the table.
    while (!m_itemPages.empty()) {
        CPropertyPage* page = m_itemPages.begin()->second.page;
        m_itemPages.erase(m_itemPages.begin());
        DeleteObject(page);
    }
    m_groups.RemoveAll();
    if (m_tree && ::IsWindow(m_tree)) {
        // Emptying the tree moves the selection; without the flag, items would be shown while
        // everything is being released.
        m_updating = true;
        ::SendMessage(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        m_updating = false;
    }
    m_auditPage = nullptr;
}

// ---- filling ----------------------------------------------------------------------------------

void PageHost::FillAll()
{
    // A page may drop itself from the host while it fills: work on a copy.
    std::vector<CPropertyPage*> pages;
    for (const auto& [id, p] : m_itemPages)
        if (p.page)
            pages.push_back(p.page);
    // A shown page outside the table, such as a wizard, would be missed otherwise. Item pages are
    // already in the list, hence the check of m_currentOwned.
    if (m_currentPage && m_currentOwned)
        pages.push_back(m_currentPage);
    // Before each call the page is looked up again: filling an earlier page may have deleted this
    // one, and then its pointer must not be used. Hidden pages are filled too.
    for (CPropertyPage* page : pages)
        if (OwnsPage(page) || page == m_currentPage)
            if (auto* base = dynamic_cast<DTMPOPropertyPage*>(page))
                base->SetValues();
    if (m_currentView && m_currentView->m_hWnd)
        ::InvalidateRect(m_currentView->m_hWnd, nullptr, FALSE);
    RefreshIcons();
}

void PageHost::FillShown()
{
    // Fills only what is on show; hidden item pages are left to FillAll. A view is redrawn instead
    // of filled.
    if (DTMPOPropertyPage* page = ShownPage())
        page->SetValues();
    if (m_currentView && m_currentView->m_hWnd)
        ::InvalidateRect(m_currentView->m_hWnd, nullptr, FALSE);
    RefreshIcons();
}

void PageHost::OnlineChanged(bool online)
{
    // Works on a copy and looks each page up again, as in FillAll, since a page may react by
    // leaving the host.
    std::vector<CPropertyPage*> pages;
    for (const auto& [id, p] : m_itemPages)
        if (p.page)
            pages.push_back(p.page);
    if (m_currentPage && m_currentOwned)
        pages.push_back(m_currentPage);
    for (CPropertyPage* page : pages)
        if (OwnsPage(page) || page == m_currentPage)
            if (auto* base = dynamic_cast<DTMPOPropertyPage*>(page))
                base->OnOnlineStateChanged(online);
}

std::list<CString> PageHost::PolledNames()
{
    // The names to read cyclically come from the shown page or, failing that, the shown view. An
    // empty page area polls nothing.
    if (DTMPOPropertyPage* page = ShownPage())
        return page->GetStatusParameters();
    if (DTMPOScrollView* view = ShownView())
        return view->GetCyclicParameters();
    return {};
}

void PageHost::ReadConfigured()
{
    std::list<CString> names;
    if (DTMPOPropertyPage* page = ShownPage())
        names = page->GetConfiguredParameters();
    else if (DTMPOScrollView* view = ShownView())
        names = view->GetConfiguredParameters();
    FDTXmtrDoc* doc = m_po.GetXmtrDoc();
    // Off line there is no device to read from, and what is shown keeps the document's values.
    if (names.empty() || !doc || !Online())
        return;
    CStringArray list;
    for (const CString& n : names)
        list.Add(n);
    // New values reach the screen through FillShown, which does not come back here, so one show
    // leads to one read.
    if (doc->LoadDeviceParameters(list, false, true))
        FillShown();
    else
        doc->GetFDTAppInfo()->GetErrorInstance()->_DisplayError();
}

bool PageHost::Online() const { return m_po.isonline(); }

// ---- Apply, buttons, toolbar --------------------------------------------------------------------

bool PageHost::Apply()
{
    DTMPOPropertyPage* page = ShownPage();
    FDTXmtrDoc* doc = m_po.GetXmtrDoc();
    // Refuses without a message when nothing can be applied: no page, no document, a page type
    // that is not applied, or a navigation blocked by a running action.
    if (!page || !doc || !Appliable(m_currentType) || !m_navigationEnabled)
        return false;
    if (!page->Verify())
        return false;
    FDTConfigError* error = doc->GetFDTAppInfo()->GetErrorInstance();
    // A rejected entry never reaches the document, nor the device.
    if (page->GetPageModifiedState() == elementRejected) {
        error->_SetError(fdtErrValueRefused, "A value of the page is not valid; the page is not applied.", true);
        error->_DisplayError();
        return false;
    }
    page->UpdateDocument();
    // Comes after the page has written the document, so that those told by the settings dialog's
    // request 7 find the new values there.
    m_hooks.AfterUpdateDocument();
    if (Online()) {
        // What changed goes to the device; what the device does not take keeps its mark.
        // In the order the page marked them: a page that marks a count after its points has
        // the device take the points first.
        std::vector<const DevParam*> changed;
        // A parameter is sent only if it is modified, writable and not excluded from downloads by
        // its behaviour.
        if (DevCmdSet* set = doc->GetCmdSet())
            for (int i = 0, n = set->GetParameterCount(); i < n; ++i) {
                const DevParam* p = set->GetParameterAt(i);
                const DownloadBehaviour b = p->downloadbehaviour();
                if (p->ismodified() && p->iswritable() && b != nodownload && b != nodownloadcmd)
                    changed.push_back(p);
            }
        // Parameters with equal marks stay in the order of the command set: marks 5, 2, 2 go out
        // as 2, 2, 5, with the two 2s as they stood.
        std::stable_sort(changed.begin(), changed.end(),
                         [](const DevParam* a, const DevParam* b) { return a->markorder() < b->markorder(); });
        CStringArray names;
        for (const DevParam* p : changed)
            names.Add(p->name());
        // If the download fails, the document keeps the values already written, and the page's
        // icons are not reset.
        if (names.GetSize() > 0 && !doc->SaveDeviceParameters(names, true)) {
            error->_DisplayError();
            return false;
        }
    }
    page->ResetPageParamIcon();
    return true;
}

void PageHost::UpdateButtons()
{
    if (!HasWindow())
        return;
    // Apply needs an appliable page. OK is also free when no property page is shown, as over a
    // view or an empty area, but not over a page that cannot be applied. The toolbar follows the
    // navigation state alone.
    const bool applies = m_navigationEnabled && ShownPage() && Appliable(m_currentType);
    if (HWND b = ::GetDlgItem(m_window, kDTMPOApplyId))
        ::EnableWindow(b, applies);
    if (HWND b = ::GetDlgItem(m_window, kDTMPOOkId))
        ::EnableWindow(b, applies || (m_navigationEnabled && !ShownPage()));
    if (m_toolbar)
        for (const ToolbarButton& t : kToolbar)
            ::SendMessage(m_toolbar, TB_ENABLEBUTTON, static_cast<WPARAM>(kDTMPOToolbarBase + t.command),
                          MAKELPARAM(m_navigationEnabled ? 1 : 0, 0));
}

void PageHost::EnableNavigation(bool enable)
{
    // Blocking covers more than the tree: Apply and ShowItem read the flag as well. WindowUpdate
    // with code 8 lifts it.
    m_navigationEnabled = enable;
    if (m_tree && ::IsWindow(m_tree))
        ::EnableWindow(m_tree, enable);
    UpdateButtons();
}

void PageHost::SetFactoryOpen(bool open)
{
    // Without a change there is no update, which would otherwise walk the whole tree for nothing.
    // The flag is set first, so hooks that ask for it during the update see the new state.
    if (m_factoryOpen == open)
        return;
    m_factoryOpen = open;
    Update(true);
}

void PageHost::Command(int command)
{
    CComPtr<IDtmOrvBO> bo = BusinessObject(m_po);
    const CComBSTR ocx(m_po.GetOCXId().GetString());
    RequestRecord record;
    switch (command) {
    case cmdUpload:
    case cmdDeviceUpload: {
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The start counts as refused if there is no business object, the call fails, or it
        // succeeds but answers anything other than VARIANT_TRUE.
        const HRESULT hr = bo ? bo->UploadParameterAllStart(ocx, &ok) : E_POINTER;
        m_ioCancelled = FAILED(hr) || ok != VARIANT_TRUE;
        if (!m_ioCancelled) {
            m_factorySettingReady = true;
            // Only the device upload sets the document up anew, and it does so before the pages
            // are filled from it.
            if (command == cmdDeviceUpload && m_po.GetXmtrDoc())
                m_po.GetXmtrDoc()->InitializeDocument();
        }
        FillAll();
        // The tree is updated after the filling, and only for the device upload; a plain upload
        // changes values, not items.
        if (command == cmdDeviceUpload)
            Update(true);
        if (m_factoryOpen && m_currentType == kCloningPageType) {
            record.value = 5;
            m_po.Request(19, &record);
        }
        break;
    }
    case cmdDownload: {
        if (m_factoryOpen) {
            // Request 16 goes out before the download starts and says in its result whether the
            // cloning page is the one shown.
            record.result = m_currentType == kCloningPageType;
            m_po.Request(16, &record);
        }
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = bo ? bo->DownloadParameterAllStart(ocx, VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE, &ok)
                              : E_POINTER;
        m_ioCancelled = FAILED(hr) || ok != VARIANT_TRUE;
        break;
    }
    case cmdLoadFile: {
        // Cleared first, so that a cancelled dialog or disabled private dialogs do not leave an
        // earlier success standing.
        m_loadSaveSuccess = false;
        if (!m_po.privatedialogenabled())
            break;
        char path[1024] = {};
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m_window;
        // The dialog reads pairs of text and pattern up to an empty string; the literal's own
        // terminator supplies the final null.
        ofn.lpstrFilter = "Parameter files (*.xml)\0*.xml\0All files\0*\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        if (!::GetOpenFileName(&ofn) || !bo)
            break;
        if (m_factoryOpen) {
            record.value = 3;
            m_po.Request(18, &record);
        }
        m_loadSaveSuccess = SUCCEEDED(bo->LoadDefaultFromFile(ocx, CComBSTR(path), VARIANT_FALSE));
        // With the factory branch open, request 18 precedes the loading and request 19 follows it,
        // also when the loading failed.
        if (m_factoryOpen) {
            RequestRecord restore;
            restore.value = 4;
            m_po.Request(19, &restore);
        }
        FillAll();
        break;
    }
    case cmdAuditTrail:
        record.value = 6;
        m_po.Request(9, &record);
        break;
    case cmdHelp: {
        RequestRecord file;
        m_po.Request(10, &file);
        RequestRecord id;
        id.value = 1;
        m_po.Request(11, &id);
        DTMPOPropertyPage* page = ShownPage();
        // The page's own help id wins. Without one, the id the presentation object answered is
        // used, which stays 1 if it changes nothing. Without a help file nothing opens.
        const int help = page && page->GetHelpID() ? page->GetHelpID() : id.value;
        if (!file.text.IsEmpty())
            ::WinHelp(m_window, file.text.GetString(), HELP_CONTEXT, static_cast<ULONG_PTR>(help));
        break;
    }
    case cmdPrint:
        // The factory page types leave the printing to the presentation object; another page
        // prints its window. As page and view are not shown together, the view's printing below
        // does not add a second printout.
        if (FactoryPageType(m_currentType)) {
            record.value = 2;
            m_po.Request(17, &record);
        } else if (DTMPOPropertyPage* page = ShownPage()) {
            page->PrintWnd(nullptr, SIZE{0, 0});
        }
        // A shown view prints itself (a report its pages).
        if (DTMPOScrollView* view = ShownView())
            view->PrintReport();
        break;
    case cmdFactory:
        SetFactoryOpen(!m_factoryOpen);
        break;
    default:
        break;
    }
}

// ---- header, icons, window updates ------------------------------------------------------------

void PageHost::RefreshHeader()
{
    if (!HasWindow())
        return;
    HBITMAP bitmap = nullptr;
    CString title, model, tag;
    // A refusal, as from the dialog without a header, leaves the present header as it is.
    if (!m_hooks.Header(bitmap, title, model, tag))
        return;
    ::SetWindowText(m_headerTitle, title.GetString());
    ::SetWindowText(m_headerModel, model.GetString());
    ::SetWindowText(m_headerTag, tag.GetString());
    ::SendMessage(m_headerBitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    // The bitmap is the host's from now on.
    if (m_bitmap && m_bitmap != bitmap)
        ::DeleteObject(m_bitmap);
    // The control has received the new bitmap before the old one was deleted, so it does not hold
    // a dead handle. The comparison covers a hook that hands over the same bitmap again.
    m_bitmap = bitmap;
}

void PageHost::RefreshIcons()
{
    if (!m_tree || !::IsWindow(m_tree))
        return;
    // Collects the group items first, as their icon takes precedence over any level. An entry of
    // m_groups may hold no item.
    std::set<HTREEITEM> groups;
    for (POSITION pos = m_groups.GetStartPosition(); pos;) {
        int group = 0;
        HTREEITEM item = nullptr;
        m_groups.GetNextAssoc(pos, group, item);
        if (item)
            groups.insert(item);
    }
    DTMPOItemMap levels;
    const bool status = m_hooks.StatusItems(levels);
    if (status) {
        // The overview item: the default of the group whose range holds the status items.
        RequestRecord overview;
        m_po.Request(0, &overview);
        DTMPOItemMap defaults;
        m_hooks.GroupDefaults(defaults);
        for (const auto& [group, last] : m_hooks.GroupRanges()) {
            // For a group 100 with last item 120, default item 101 and a status item 110, item 101
            // receives the overview level, unless the hook already gave it one of its own.
            bool holds = false;
            for (POSITION pos = levels.GetStartPosition(); pos;) {
                int item = 0, level = 0;
                levels.GetNextAssoc(pos, item, level);
                holds = holds || (item >= group && item <= last);
            }
            int item = 0;
            int level = 0;
            if (holds && defaults.Lookup(group, item) && !levels.Lookup(item, level))
                levels.SetAt(item, overview.value);
        }
    }
    std::vector<HTREEITEM> pending;
    for (HTREEITEM h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
         h = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        pending.push_back(h);
    while (!pending.empty()) {
        HTREEITEM h = pending.back();
        pending.pop_back();
        const int id = IdOf(h);
        // The plain icon is the starting point. A level of 6 gives iconLevel4 + 2, while a level
        // outside 4 to 8 leaves the plain icon. The level icons must therefore follow one another
        // without gaps.
        int icon = IsItemPage(id) ? iconPage : iconItem;
        int level = 0;
        if (groups.count(h))
            icon = iconGroup;
        else if (levels.Lookup(id, level) && level >= 4 && level <= 8)
            icon = iconLevel4 + (level - 4);
        SetIcon(h, icon);
        for (HTREEITEM c = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                     reinterpret_cast<LPARAM>(h)));
             c; c = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
            pending.push_back(c);
    }
}

void PageHost::WindowUpdate(int code)
{
    switch (code) {
    case 8:  // a factory action is over: the navigation is free again
        EnableNavigation(true);
        break;
    case 0:
    case 9:
    case 11:
    case 21:
    case 22:
        // This refreshes the header as well, through AfterTreeChange; the remaining codes touch
        // the header alone.
        Update(true);
        break;
    default:
        RefreshHeader();
        break;
    }
}

void PageHost::Defer(UINT msg)
{
    // Posted, the message runs after the current tree change or notification has returned. A
    // dialog that does not route user messages reselects right here, which works because
    // AfterTreeChange is called with m_updating already lowered.
    if (m_hooks.RoutesUserMessages() && HasWindow()) {
        ::PostMessage(m_window, msg, 0, 0);
        return;
    }
    if (msg == kDTMPOMsgReselect)
        Reselect();
}

}  // namespace OrvFDT

// The page host of the frame dialogs (framework-internal): the windows the framework puts into
// the presentation object's window (the header, the navigation tree, the toolbar and the page
// area beside the template's OK, Cancel and Apply), the tree items with their item pages, the
// page or view shown, and Apply.
//
// Ownership: every page and view handed to the host is the host's and is deleted exactly
// once: an item page when its item goes, anything else when another object takes the page
// area, and all of them when the host lets go (PrepareToRelease, the window going, the last
// release). A view whose window someone else destroys deletes itself, as views do; the host
// learns of it and forgets the view.
//
// Page life: an item page's object is made when its item is inserted (its SetValues may run
// without a window); on its first show its window is created, then OnInitDialog, SetValues,
// ResetPageParamIcon and OnSetActive run; later shows only activate it again. Its window stays,
// hidden, until its item goes. SetValues runs after uploads, loads and cyclic reads, never on
// a selection or on another page's Apply.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/po/dtmpo.h"

class CWnd;

namespace OrvFDT {

class DTMPOPropertyPage;
class DTMPOScrollView;

// The device-specific slots of a frame dialog, as the page host calls them.
class PageHostHooks {
public:
    virtual HWND Window() = 0;
    // Whether the dialog shows a header (the second frame dialog has none).
    virtual bool HasHeader() = 0;
    // False: no header texts now.
    virtual bool Header(HBITMAP& bitmap, CString& title, CString& model, CString& tag) = 0;
    // Item id ranges of the groups: (group, first, last).
    virtual std::vector<std::pair<int, int>> GroupRanges() = 0;
    virtual void GroupDefaults(DTMPOItemMap& defaults) = 0;
    // False: no status items.
    virtual bool StatusItems(DTMPOItemMap& items) = 0;
    virtual void CreatePage(int id, CPropertyPage*& page, int& dlgId) = 0;
    virtual int BuildTree(bool first, bool second, bool third) = 0;
    virtual int UpdateTree(bool full, bool second, bool third, bool* reselect) = 0;
    virtual bool CreateView(int id) = 0;
    virtual void Request(int code, RequestRecord* record) = 0;
    // Apply wrote the shown page into the document.
    virtual void AfterUpdateDocument() = 0;
    // Whether the control's window hands its timer and user messages on (main frame dialog).
    virtual bool RoutesUserMessages() = 0;
    // Whether the second frame dialog's own request for log texts applies (request 8/7).
    virtual bool LogTextsByRequest8() = 0;

protected:
    ~PageHostHooks() = default;
};

class PageHost {
public:
    PageHost(DTMPO& po, PageHostHooks& hooks);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // ---- the control's window
    // Puts the framework's windows into it; false when it is no window.
    bool Attach(HWND window);
    HWND Window() const { return m_window; }
    HWND Tree() const { return m_tree; }
    bool HasWindow() const;
    // The window goes (or went): every page and view is let go, the tree is empty.
    void Detach();

    // ---- tree
    DTMPOTreeGroupMap& Groups() { return m_groups; }
    HTREEITEM Insert(const CString& caption, HTREEITEM parent, int id, HTREEITEM after, bool itemPage);
    void DeleteItemPage(HTREEITEM& item, int id);
    void DeleteTreeItem(HTREEITEM& item);
    HTREEITEM Find(int id, HTREEITEM parent) const;
    HTREEITEM FindAnywhere(int id) const;
    HTREEITEM Selected() const;
    HTREEITEM Parent(HTREEITEM item) const;
    void SetId(HTREEITEM item, int id);
    void SetText(HTREEITEM item, const CString& caption);
    int IdOf(HTREEITEM item) const;
    bool IsItemPage(int id) const { return m_itemPages.count(id) != 0; }

    // ---- building and updating (hooks 47 and 48), selection
    void Build();
    void Update(bool full);
    bool Select(int itemId);
    // Shows what the view factory serves for an id, also one the tree does not hold (the
    // tree's selection is then cleared); false when the page area shows nothing for it.
    bool ShowItem(int itemId);
    void SelectDefault();
    // The shown item went with the tree: something of its group is selected anew.
    void Reselect();
    void OnSelChanging(const NMTREEVIEW& nm);
    void OnSelChanged(const NMTREEVIEW& nm);

    // ---- what the page area shows
    CPropertyPage* Page(int itemId) const;
    void ShowPage(CPropertyPage* page, int dlgId, int pageType, int itemId, bool exists, bool sixth);
    void ShowView(CView* view, int id, int kind, int itemId);
    void SetAuditPage(CPropertyPage* page, int dlgId);
    CPropertyPage* AuditPage() const { return m_auditPage; }
    CPropertyPage* CurrentPage() const { return m_currentPage; }
    // The shown page is an item page (not one made for the selection).
    bool ShowsItemPage() const { return m_currentPage && !m_currentOwned; }
    CView* CurrentView() const { return m_currentView; }
    int CurrentType() const { return m_currentType; }
    int CurrentItem() const { return m_currentItem; }
    // The shown page or view as the framework's bases (null for others).
    DTMPOPropertyPage* ShownPage() const;
    DTMPOScrollView* ShownView() const;
    CRect PageArea() const { return m_pageArea; }

    // ---- filling
    // Every page the host holds (after uploads and loads).
    void FillAll();
    // The shown page and view (after a cyclic read).
    void FillShown();
    void OnlineChanged(bool online);
    // The parameters the shown page or view names for the cyclic reading.
    std::list<CString> PolledNames();

    // ---- buttons, toolbar, header, icons
    bool Apply();
    void Command(int command);
    bool IOCancelled() const { return m_ioCancelled; }
    bool LoadSaveFileSuccess() const { return m_loadSaveSuccess; }
    bool FactoryOpen() const { return m_factoryOpen; }
    void SetFactoryOpen(bool open);
    bool FactorySettingReady() const { return m_factorySettingReady; }
    void SetFactorySettingReady(bool ready) { m_factorySettingReady = ready; }
    void EnableNavigation(bool enable);
    bool NavigationEnabled() const { return m_navigationEnabled; }
    void RefreshHeader();
    void RefreshIcons();
    void WindowUpdate(int code);

    // ---- letting go
    void ReleaseAll();

    // Tree icons (image indexes of the items): levels 4 to 8 are iconLevel4 + level - 4.
    enum Icon { iconGroup = 0, iconPage = 1, iconItem = 2, iconLevel4 = 3 };

private:
    class ViewWatch;
    struct ItemPage {
        HTREEITEM item = nullptr;
        CPropertyPage* page = nullptr;
        int dlgId = 0;
    };

    void Layout();
    void CreateFrameWindows();
    CWnd* WindowObject() const;
    bool CreatePageWindow(CPropertyPage* page, int dlgId);
    void PlaceInPageArea(HWND child);
    // The shown object leaves the page area: an item page is hidden, anything else deleted.
    void Leave();
    // Deletes an object the host owns: page or view, with its window.
    void DeleteObject(CPropertyPage* page);
    void DeleteView(CView* view);
    bool OwnsPage(CPropertyPage* page) const;
    bool IsInSubtree(HTREEITEM item, HTREEITEM root) const;
    void ForgetSubtree(HTREEITEM item);
    void ExpandAll(HTREEITEM parent);
    void SetIcon(HTREEITEM item, int icon);
    void UpdateButtons();
    void ReadConfigured();
    void AfterTreeChange(bool reselect);
    void Defer(UINT msg);
    void ViewListChanged();
    void WindowGone();
    bool Online() const;

    DTMPO& m_po;
    PageHostHooks& m_hooks;
    HWND m_window = nullptr;
    HWND m_tree = nullptr;
    HWND m_toolbar = nullptr;
    HWND m_headerBitmap = nullptr;
    HWND m_headerTitle = nullptr;
    HWND m_headerModel = nullptr;
    HWND m_headerTag = nullptr;
    HBITMAP m_bitmap = nullptr;
    CRect m_pageArea;
    int m_destroyListener = 0;
    std::unique_ptr<ViewWatch> m_viewWatch;

    DTMPOTreeGroupMap m_groups;
    std::map<int, ItemPage> m_itemPages;

    CPropertyPage* m_currentPage = nullptr;
    bool m_currentOwned = false;  // created on a selection: deleted when it leaves
    CView* m_currentView = nullptr;
    int m_currentType = -1;
    int m_currentItem = -1;
    bool m_currentSixth = true;
    CPropertyPage* m_auditPage = nullptr;
    int m_shows = 0;

    bool m_updating = false;   // the tree changes: selections are not followed
    int m_selectingId = -1;    // the item whose selection the factory answers
    bool m_leaveRefused = false;
    HTREEITEM m_leftItem = nullptr;
    bool m_needReselect = false;
    int m_startCode = 0;
    bool m_factoryOpen = false;
    bool m_factorySettingReady = false;
    bool m_ioCancelled = false;
    bool m_loadSaveSuccess = false;
    bool m_navigationEnabled = true;
};

}  // namespace OrvFDT

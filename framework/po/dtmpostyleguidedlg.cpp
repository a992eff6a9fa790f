/*
 * Connects the two frame dialogs to their page host. Each dialog owns a Hooks object that turns
 * the host's questions into calls of the dialog's own virtual slots, and registers it with
 * SetPageHostHooks for as long as the dialog lives. In the other direction, OnCreatePropertyPage
 * hands a created page to the host's ShowPage. The settings dialog differs in its fixed hook
 * answers, in bracketing each view creation and in keeping a short record of the pages it was
 * handed.
 */
#include "framework/po/dtmpostyleguidedlg.h"

#include "framework/po/pagehost.h"
#include "platform/mfc/dialog.h"

namespace OrvFDT {

// ---- DTMPOStyleGuideDlg -------------------------------------------------------------------------

class DTMPOStyleGuideDlg::Hooks final : public PageHostHooks {
public:
    explicit Hooks(DTMPOStyleGuideDlg& dlg) : m_dlg(dlg) {}

    HWND Window() override { return m_dlg.OnDTMPOGetWindow(); }
    bool HasHeader() override { return true; }
    bool Header(HBITMAP& bitmap, CString& title, CString& model, CString& tag) override
    {
        // Cleared first, so an override that sets no bitmap leaves null rather than a stray
        // handle.
        bitmap = nullptr;
        return m_dlg.OnDTMPOGetHeader(bitmap, title, model, tag);
    }
    std::vector<std::pair<int, int>> GroupRanges() override
    {
        // Copies the map into pairs of group id and last item id. The pairs come in the map's own
        // order, which is not sorted, and a refusal gives an empty list.
        DTMPOItemMap ranges;
        std::vector<std::pair<int, int>> out;
        if (!m_dlg.OnDTMPOGetGroupRanges(ranges))
            return out;
        for (POSITION pos = ranges.GetStartPosition(); pos;) {
            int group = 0, last = 0;
            ranges.GetNextAssoc(pos, group, last);
            out.emplace_back(group, last);
        }
        return out;
    }
    void GroupDefaults(DTMPOItemMap& defaults) override
    {
        // On a refusal, entries the override may already have added are dropped, so the host finds
        // no default for any group.
        if (!m_dlg.OnDTMPOGetGroupDefaults(defaults))
            defaults.RemoveAll();
    }
    bool StatusItems(DTMPOItemMap& items) override
    {
        m_dlg.OnDTMPOGetStatusItems(items);
        return true;
    }
    void CreatePage(int id, CPropertyPage*& page, int& dlgId) override
    {
        // Both outputs start empty; a slot that does not know the id leaves a null page, which the
        // host stores as it is.
        page = nullptr;
        dlgId = 0;
        m_dlg.OnDTMPOCreatePage(id, page, dlgId);
    }
    int BuildTree(bool first, bool second, bool third) override { return m_dlg.OnDTMPOBuildTree(first, second, third); }
    int UpdateTree(bool full, bool second, bool third, bool* reselect) override
    {
        return m_dlg.OnDTMPOUpdateTree(full, second, third, reselect);
    }
    bool CreateView(int id) override { return m_dlg.OnDTMPOCreateView(id); }
    void Request(int code, RequestRecord* record) override { m_dlg.OnDTMPORequest(code, record); }
    void AfterUpdateDocument() override {}
    // With true, PageHost::Defer posts its message to the window instead of acting at once.
    bool RoutesUserMessages() override { return true; }
    bool LogTextsByRequest8() override { return false; }

private:
    DTMPOStyleGuideDlg& m_dlg;
};

// The hooks only keep a reference to the dialog here; its virtual slots belong to a derived class
// and are not called until construction is over.
DTMPOStyleGuideDlg::DTMPOStyleGuideDlg() : m_hooks(std::make_unique<Hooks>(*this)) { SetPageHostHooks(m_hooks.get()); }

// The registration is withdrawn before m_hooks deletes the object it points to.
DTMPOStyleGuideDlg::~DTMPOStyleGuideDlg() { SetPageHostHooks(nullptr); }

void DTMPOStyleGuideDlg::OnCreatePropertyPage(CPropertyPage* page, int dlgId, int pageType, int itemId, bool exists,
                                              bool sixth)
{
    // Without a host nobody else would delete a new page. An existing one is left alone, since it
    // was not handed over with this call.
    PageHost* host = Host();
    if (!host) {
        if (!exists)
            delete page;  // handed over, so it goes
        return;
    }
    host->ShowPage(page, dlgId, pageType, itemId, exists, sixth);
}

// ---- DTMPOStyleGuideDlg2 ------------------------------------------------------------------------

class DTMPOStyleGuideDlg2::Hooks final : public PageHostHooks {
public:
    explicit Hooks(DTMPOStyleGuideDlg2& dlg) : m_dlg(dlg) {}

    HWND Window() override { return m_dlg.OnDTMPOGetWindow(); }
    // With false, CreateFrameWindows makes no header controls.
    bool HasHeader() override { return false; }
    bool Header(HBITMAP& bitmap, CString&, CString&, CString&) override
    {
        bitmap = nullptr;
        return false;
    }
    std::vector<std::pair<int, int>> GroupRanges() override
    {
        // This dialog has a single range, given as two numbers: first 10 and last 20 become the
        // one pair (10, 20). A refusal gives an empty list.
        int first = 0, last = 0;
        std::vector<std::pair<int, int>> out;
        if (m_dlg.OnDTMPOGetGroupRanges(first, last))
            out.emplace_back(first, last);
        return out;
    }
    void GroupDefaults(DTMPOItemMap& defaults) override
    {
        if (!m_dlg.OnDTMPOGetGroupDefaults(defaults))
            defaults.RemoveAll();
    }
    bool StatusItems(DTMPOItemMap&) override { return false; }
    void CreatePage(int id, CPropertyPage*& page, int& dlgId) override
    {
        page = nullptr;
        dlgId = 0;
        m_dlg.OnDTMPOCreatePage(id, page, dlgId);
    }
    int BuildTree(bool first, bool second, bool third) override { return m_dlg.OnDTMPOBuildTree(first, second, third); }
    int UpdateTree(bool full, bool second, bool third, bool* reselect) override
    {
        return m_dlg.OnDTMPOUpdateTree(full, second, third, reselect);
    }
    bool CreateView(int id) override
    {
        // The two transit slots enclose the creation, and the second runs whether or not a page
        // was made, so whatever the first one starts can be ended there.
        m_dlg.OnDTMPOPreActionTransit();
        const bool done = m_dlg.OnDTMPOCreateView(id);
        m_dlg.OnDTMPOPostActionTransit();
        return done;
    }
    void Request(int code, RequestRecord* record) override { m_dlg.OnDTMPORequest(code, record); }
    // A settings page wrote the settings: the presentation object tells the others (request 7).
    void AfterUpdateDocument() override
    {
        RequestRecord record;
        m_dlg.Request(7, &record);
    }
    // With false, PageHost::Defer runs a reselection at once, inside the call that asked for it.
    bool RoutesUserMessages() override { return false; }
    bool LogTextsByRequest8() override { return true; }

private:
    DTMPOStyleGuideDlg2& m_dlg;
};

// As in the main dialog, the hooks must exist before they are registered and be withdrawn before
// they are deleted.
DTMPOStyleGuideDlg2::DTMPOStyleGuideDlg2() : m_hooks(std::make_unique<Hooks>(*this)) { SetPageHostHooks(m_hooks.get()); }

DTMPOStyleGuideDlg2::~DTMPOStyleGuideDlg2() { SetPageHostHooks(nullptr); }

void DTMPOStyleGuideDlg2::OnCreatePropertyPage(CPropertyPage* page, int dlgId, int pageType, bool exists, bool flag,
                                               bool sixth)
{
    // Recorded before the host is looked up, so calls without a host are listed too. The 101st
    // entry pushes out the oldest.
    m_shown.push_back(ShownPage{page, dlgId, pageType, exists, flag, sixth});
    if (m_shown.size() > kShownKept)
        m_shown.pop_front();
    // 'flag' is what the settings pages pass beside 'exists'; the host decides by what it holds.
    PageHost* host = Host();
    if (!host) {
        if (!exists)
            delete page;
        return;
    }
    // This dialog's page form carries no item id; -1 makes the host use the id of the selection
    // being handled.
    host->ShowPage(page, dlgId, pageType, -1, exists, sixth);
}

void DTMPOStyleGuideDlg2::OnDTMPOPreActionTransit() {}
void DTMPOStyleGuideDlg2::OnDTMPOPostActionTransit() {}

// The settings presentation object's own versions: its tree does not follow the device's
// state, and the log texts go to the page that shows them.
void DTMPOStyleGuideDlg2::OnDTMPOConstruct() { DTMPO::OnDTMPOConstruct(); }
void DTMPOStyleGuideDlg2::OnDTMPOInitialize() { DTMPO::OnDTMPOInitialize(); }
void DTMPOStyleGuideDlg2::OnDTMPOMeasureData() { DTMPO::OnDTMPOMeasureData(); }
void DTMPOStyleGuideDlg2::OnDTMPOUpdateData() { DTMPO::OnDTMPOUpdateData(); }

void DTMPOStyleGuideDlg2::OnDTMPOOnlineStateChanged(bool online)
{
    // Only the host's pages are told; the base version is not called.
    if (PageHost* host = Host())
        host->OnlineChanged(online);
}

void DTMPOStyleGuideDlg2::OnDTMPOCommandGroupLoaded(short group) { DTMPO::OnDTMPOCommandGroupLoaded(group); }
void DTMPOStyleGuideDlg2::OnDTMPODetachFromBO() { DTMPO::OnDTMPODetachFromBO(); }
void DTMPOStyleGuideDlg2::OnUploadFinished(bool success) { DTMPO::OnUploadFinished(success); }
void DTMPOStyleGuideDlg2::OnDownloadFinished(bool) {}

void DTMPOStyleGuideDlg2::OnDTMSettingChanged(CString)
{
    // Another presentation object changed the settings: the settings pages show them again.
    // Nothing is told on from here, or two settings objects would tell each other for ever.
    DTMPO::OnDTMPOUpdateData();
}

void DTMPOStyleGuideDlg2::OnCommunicationSetUploadFinished(bool success)
{
    DTMPO::OnCommunicationSetUploadFinished(success);
}

void DTMPOStyleGuideDlg2::OnAfterConnectUploadStarted(bool) {}

void DTMPOStyleGuideDlg2::OnAfterConnectUploadFinished(bool success)
{
    // After a failed upload the pages keep what they show.
    if (success)
        DTMPO::OnDTMPOUpdateData();
}

void DTMPOStyleGuideDlg2::OnReceiveMessage(CString message)
{
    // Log texts go to the log page, the page this object shows on a selection (its settings
    // pages are item pages), and only while it is shown.
    PageHost* host = Host();
    // Three conditions drop the text: no host, an empty page area, or an item page on show.
    if (!host || !host->CurrentPage() || host->ShowsItemPage())
        return;
    RequestRecord record;
    record.value = 7;
    record.text = message;
    Request(8, &record);
}

void DTMPOStyleGuideDlg2::OnLockDataSet(bool) {}
void DTMPOStyleGuideDlg2::OnUnlockDataSet(bool) {}

}  // namespace OrvFDT

// The settings presentation object ("DTM Settings"): its tree built and built again, the group
// tables, what its factories hand the second frame dialog for every item, its requests, the
// messages its window hands on, and what request 7 reaches with the main presentation object
// open beside it. The module's own object opens for the business object's function 3, with its
// settings pages for the settings items and its log message view taking the framework's
// messages.
#include "settingspo_fixture.h"

#include <map>

#include "base/pages/LogMessageView.h"
#include "base/pages/MessageView.h"
#include "framework/model/devparam.h"
#include "platform/win32/useractions.h"

// Counts the test pages in existence. The fixture expects 0 after each test, so a page that is
// leaked or deleted twice shows up there.
int settingspo::TestSettingsPage::alive = 0;
// The fixture sets this back to true before each test, so a test may leave it false.
bool settingspo::TestSettingsPage::made = true;

// Notes how many settings requests the host had issued at the moment of writing. A 0 on the first
// Apply proves that the page is written before the others are told; the opposite order would leave
// 1 here.
void settingspo::TestSettingsPage::UpdateDocument()
{
    ++written;
    requestsBeforeWrite = Issued(host, 7);
}

// Stands in for the module's page factory when the program's copy asks for a page. Items other
// than 2 and 3, and every item while made is false, get null, which the caller has to take as "no
// page". The new page belongs to the caller. The dialog numbers must match the templates among the
// program's resources.
CPropertyPage* NewSettingsPage(int itemId, CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host)
{
    if (!settingspo::TestSettingsPage::made || (itemId != 2 && itemId != 3))
        return nullptr;
    return new settingspo::TestSettingsPage(doc, itemId, itemId == 2 ? 1043 : 1086, host);
}

namespace {

using settingspo::Hosted;
using settingspo::SettingsPOTest;
using settingspo::TestSettingsPage;

// Must match the form TreeText gives: two blanks for each level, the item number, a blank, the
// caption and a line end.
const char* const kTree =
    "1 SETTINGS\n"
    "  2 Pre-Setting\n"
    "  3 Update Cycle\n"
    "20 MESSAGES\n"
    "  21 Log Message\n";

// The map hands out its entries in no defined order, so they are sorted by key first. The entries
// 20 to 21 and 1 to 2 give "1=2 20=21" whichever comes first; an empty map gives an empty string.
std::string Entries(const OrvFDT::DTMPOItemMap& map)
{
    std::map<int, int> sorted;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        sorted[key] = value;
    }
    std::string text;
    for (const auto& [key, value] : sorted)
        text += (text.empty() ? "" : " ") + std::to_string(key) + "=" + std::to_string(value);
    return text;
}

// Gives -1 when there is no view or no list in it, which keeps that case apart from an empty list
// with 0 rows.
int Rows(CLogMessageView* view)
{
    CMessageView* list = view ? view->GetMessageView() : nullptr;
    return list ? list->GetListCtrl().GetItemCount() : -1;
}

// The buffer is zeroed first, so a control that doesn't exist gives an empty string. Texts longer
// than 127 characters are cut.
std::string WindowText(HWND w)
{
    char text[128] = {};
    ::GetWindowText(w, text, sizeof text);
    return text;
}

// Builds the tree, keeps the handles and page pointers, builds again and compares. Identity is the
// point: the settings group must get new handles and pages, while the messages group and the log
// page on show must remain the very same ones.
TEST_F(SettingsPOTest, BuildingTheTreeAgainMakesTheSettingsPagesAnewAndKeepsTheMessages)
{
    OpenInstance(false);
    Hosted* s = OpenPO();
    ASSERT_TRUE(s && s->dlg);
    EXPECT_EQ(s->TreeText(), kTree);
    // The group starts with its default item page.
    EXPECT_EQ(s->po->OnGetCurrentItem(), 2);
    TestSettingsPage* pre = s->Page(2);
    TestSettingsPage* cycle = s->Page(3);
    ASSERT_TRUE(pre && cycle);
    EXPECT_EQ(s->po->OnGetCurrentPage(), pre);
    EXPECT_EQ(pre->host, s->dlg);
    // Item 3 has not been selected yet but its page exists, so the pages are made with the tree
    // and not on first selection.
    EXPECT_EQ(TestSettingsPage::alive, 2);

    // The log page shown stays through the new build.
    ASSERT_TRUE(s->po->SelectItem(21));
    auto* log = dynamic_cast<CLogMessageView*>(s->po->OnGetCurrentPage());
    ASSERT_TRUE(log);
    const HTREEITEM settings = s->Item(1), messages = s->Item(20), logItem = s->Item(21);

    // The first argument asks for the settings group to be made anew. From here on pre and cycle
    // point to deleted pages and must not be used.
    EXPECT_EQ(s->dlg->OnDTMPOBuildTree(true, false, false), 1);
    // SETTINGS comes again, appended at the root after the MESSAGES that stayed.
    EXPECT_EQ(s->TreeText(),
              "20 MESSAGES\n"
              "  21 Log Message\n"
              "1 SETTINGS\n"
              "  2 Pre-Setting\n"
              "  3 Update Cycle\n");
    EXPECT_NE(s->Item(1), settings);
    EXPECT_EQ(s->Item(20), messages);
    EXPECT_EQ(s->Item(21), logItem);
    // Two new pages minus two old ones leaves 2. A count of 4 would mean that the old pages were
    // left behind.
    EXPECT_EQ(TestSettingsPage::alive, 2) << "the old settings pages went";
    ASSERT_TRUE(s->Page(2) && s->Page(3));
    EXPECT_EQ(s->po->OnGetCurrentPage(), log);
    HTREEITEM group = nullptr;
    // The group map has to follow the tree: its entry for group 1 must be the new handle, as the
    // old one no longer names an item.
    EXPECT_TRUE(s->po->OnGetTreeGroup().Lookup(1, group));
    EXPECT_EQ(group, s->Item(1));
    EXPECT_TRUE(s->po->OnGetTreeGroup().Lookup(20, group));
    EXPECT_EQ(group, messages);

    // A group the map no longer names is built anew; the update changes nothing.
    s->po->OnGetTreeGroup().RemoveKey(20);
    // The map entry and the tree item both have to go. With only the map entry removed, the build
    // would add a second MESSAGES group beside the old one.
    HTREEITEM stale = messages;
    s->po->OnDeleteTreeItem(stale);
    // With the first argument false the existing SETTINGS group stays and just the missing group
    // is added. It is appended at the end, which brings back the original order.
    EXPECT_EQ(s->dlg->OnDTMPOBuildTree(false, false, false), 1);
    EXPECT_EQ(s->TreeText(), kTree);
    bool reselect = false;
    EXPECT_EQ(s->dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 0);
    EXPECT_FALSE(reselect);
    EXPECT_EQ(s->TreeText(), kTree);
}

// Puts the same questions to the module's object and to the program's copy. Tables and dialog
// numbers must agree; only the class of the pages differs, because each has its own page factory.
TEST_F(SettingsPOTest, TheGroupTablesAndThePageFactoryAnswerTheSettingsItems)
{
    OpenInstance(false);
    Hosted* module = OpenPO(settingspo::kModuleProgId);
    Hosted* program = OpenPO();
    ASSERT_TRUE(module && module->dlg && program && program->dlg);
    EXPECT_EQ(module->TreeText(), kTree);

    // The range covers the SETTINGS group and its two items, 1 to 3. The messages items 20 and 21
    // lie outside it.
    int first = 0, last = 0;
    EXPECT_TRUE(module->dlg->OnDTMPOGetGroupRanges(first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    OrvFDT::DTMPOItemMap defaults;
    // An entry that doesn't belong there is put in first, and the call is made twice. The result
    // "1=2 20=21" shows that the table is emptied before it is filled, so nothing old remains.
    defaults.SetAt(40, 41);
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(module->dlg->OnDTMPOGetGroupDefaults(defaults));
        EXPECT_EQ(Entries(defaults), "1=2 20=21");
    }

    // Both make a page for items 2 and 3, the module its own settings pages.
    const struct {
        int id;
        int dialog;
    } cases[] = {{2, 1043}, {3, 1086}, {0, 0}, {1, 0}, {4, 0}, {20, 0}, {21, 0}, {99, 0}};
    for (const auto& c : cases) {
        for (Hosted* h : {module, program}) {
            SCOPED_TRACE((h == module ? "module, item " : "program, item ") + std::to_string(c.id));
            // Both outputs start with values the factory would never give. For an item without a
            // page it must still set null and 0; a pointer left at 1 would break the cast below.
            CPropertyPage* page = reinterpret_cast<CPropertyPage*>(1);
            int dialog = -1;
            h->dlg->OnDTMPOCreatePage(c.id, page, dialog);
            EXPECT_EQ(dialog, c.dialog);
            auto* made = dynamic_cast<TestSettingsPage*>(page);
            EXPECT_EQ(page != nullptr, c.dialog != 0);
            // The module's pages are of its own classes, so this cast gives null for them even
            // when a page was made.
            EXPECT_EQ(made != nullptr, h == program && c.dialog != 0);
            if (made) {
                EXPECT_EQ(made->item, c.id);
                EXPECT_EQ(made->host, h->dlg);
                EXPECT_EQ(made->GetXmtrDoc(), h->po->GetXmtrDoc());
            }
            if (auto* base = dynamic_cast<OrvFDT::DTMPOPropertyPage*>(page)) {
                EXPECT_EQ(base->GetXmtrDoc(), h->po->GetXmtrDoc());
                if (h == module) {
                    // The help number is the dialog number on top of 0x20000: for dialog 1043 that
                    // is 131072 + 1043 = 132115.
                    EXPECT_EQ(base->GetHelpID(), 0x20000 + c.dialog);
                }
                // A page asked for directly is owned by the caller and is not among those the
                // object keeps. Without this the fixture's count of living pages would not return
                // to 0.
                delete base;
            }
        }
    }
}

// Calls the view factory item by item and reads back what it gave the frame dialog. A group number
// shows the same as its default item: 1 shows the page of item 2, and 20 the log view of item 21.
TEST_F(SettingsPOTest, TheViewFactoryShowsItsItemsWithTheirDialogTypeAndFlags)
{
    OpenInstance(false);
    Hosted* s = OpenPO();
    ASSERT_TRUE(s && s->dlg);
    enum Shows { none, pre, cycle, log };
    // In the flags, the settings items show pages that already exist and are kept, whereas the log
    // view is made for the occasion.
    const struct {
        int id;
        Shows shows;
        int dialog, type;
        bool exists, flag;
    } cases[] = {
        {1, pre, 1043, 0, true, true},    {2, pre, 1043, 0, true, true},     {3, cycle, 1086, 0, true, true},
        {20, log, 289, 3, false, false},  {21, log, 289, 3, false, false},   {0, none, 0, 0, false, false},
        {4, none, 0, 0, false, false},    {19, none, 0, 0, false, false},    {22, none, 0, 0, false, false},
        {99, none, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.id));
        const size_t before = s->dlg->PagesShown().size();
        CPropertyPage* current = s->po->OnGetCurrentPage();
        // The answer is true for unknown items as well, so it doesn't tell whether a view was
        // shown. That is read from the growth of the list of shown pages.
        EXPECT_TRUE(s->dlg->OnDTMPOCreateView(c.id));
        if (c.shows == none) {
            EXPECT_EQ(s->dlg->PagesShown().size(), before);
            EXPECT_EQ(s->po->OnGetCurrentPage(), current);
            continue;
        }
        ASSERT_EQ(s->dlg->PagesShown().size(), before + 1);
        const OrvFDT::DTMPOStyleGuideDlg2::ShownPage& shown = s->dlg->PagesShown().back();
        EXPECT_EQ(shown.dlgId, c.dialog);
        EXPECT_EQ(shown.pageType, c.type);
        EXPECT_EQ(shown.exists, c.exists);
        EXPECT_EQ(shown.flag, c.flag);
        EXPECT_TRUE(shown.sixth);
        CPropertyPage* page = s->po->OnGetCurrentPage();
        EXPECT_EQ(shown.page, page);
        ASSERT_TRUE(page && page->m_hWnd);
        if (c.shows == log) {
            EXPECT_TRUE(dynamic_cast<CLogMessageView*>(page));
            // The rows for 20 and 21 follow each other, so at 21 the current page is the log view
            // made for 20, and a second one has to replace it.
            EXPECT_NE(page, current) << "a new log message view on every selection";
            EXPECT_TRUE(::GetDlgItem(page->m_hWnd, 2282)) << "dialog 289";
        } else {
            EXPECT_EQ(page, s->po->OnGetPage(c.shows == pre ? 2 : 3));
            // The text comes from the dialog template, so it shows that the window was made from
            // the right one and not just that the right page object was used.
            EXPECT_EQ(WindowText(::GetDlgItem(page->m_hWnd, 4000)),
                      c.shows == pre ? "test page of item 2" : "test page of item 3");
        }
        EXPECT_EQ(s->po->OnGetPageType(), c.type);
    }

    // Without the settings pages their items show the empty page area.
    TestSettingsPage::made = false;
    // The pages are made with the tree, so the switch above takes effect only through this new
    // build.
    EXPECT_EQ(s->dlg->OnDTMPOBuildTree(true, false, false), 1);
    for (int id : {1, 2, 3}) {
        const size_t before = s->dlg->PagesShown().size();
        ASSERT_TRUE(s->po->SelectItem(id)) << id;
        EXPECT_EQ(s->dlg->PagesShown().size(), before) << id;
        // The page shown before must not remain: the current page becomes null although nothing
        // new is added to the list of shown pages.
        EXPECT_EQ(s->po->OnGetCurrentPage(), nullptr) << id;
    }
}

// Sends requests straight to the handler with each kind of page on show, then lets the framework
// issue them itself. Only code 8 with value 7 while the log view is current may add a row.
TEST_F(SettingsPOTest, LogTextsReachOnlyTheLogMessageViewAndOtherRequestsDoNothing)
{
    OpenInstance(false);
    Hosted* s = OpenPO();
    ASSERT_TRUE(s && s->dlg);
    CLogMessageView* log = nullptr;
    enum Current { logView, settingsPage, nothing };
    const struct {
        int code, sub;
        Current current;
        int rows;  // rows the log view gains
    } cases[] = {
        {8, 7, logView, 1}, {8, 7, settingsPage, 0}, {8, 7, nothing, 0}, {8, 6, logView, 0},
        {1, 7, logView, 0}, {9, 7, logView, 0},      {0, 0, logView, 0}, {10, 0, logView, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.code) + "/" + std::to_string(c.sub) + " with " +
                     (c.current == logView ? "the log view" : c.current == settingsPage ? "a settings page" : "nothing") +
                     " shown");
        // Has to be set before the build, which makes the pages or leaves them out. In the
        // "nothing" case item 2 then has no page to show.
        TestSettingsPage::made = c.current != nothing;
        EXPECT_EQ(s->dlg->OnDTMPOBuildTree(true, false, false), 1);
        ASSERT_TRUE(s->po->SelectItem(c.current == logView ? 21 : 2));
        log = dynamic_cast<CLogMessageView*>(s->po->OnGetCurrentPage());
        ASSERT_EQ(log != nullptr, c.current == logView);
        ASSERT_EQ(s->po->OnGetCurrentPage() == nullptr, c.current == nothing);
        const int rows = Rows(log);
        OrvFDT::RequestRecord record;
        // All fields get recognisable values so that the checks after the call can show that the
        // handler left the record untouched.
        record.value = c.sub;
        record.text = "a log text";
        record.result = true;
        s->dlg->OnDTMPORequest(c.code, &record);
        EXPECT_EQ(record.value, c.sub);
        EXPECT_EQ(record.text, "a log text");
        EXPECT_TRUE(record.result);
        if (log) {
            EXPECT_EQ(Rows(log), rows + c.rows);
            if (c.rows) {
                // Rows count from 0, so the former row count is the index of the new row: with 0
                // rows before, the text stands in row 0. The text is in column 1.
                EXPECT_EQ(log->GetMessageView()->GetListCtrl().GetItemText(rows, 1), "a log text");
            }
        }
    }
    // The framework hands a text on as request 8/7 while a page made for the selection shows.
    CComPtr<IDtmOrvPO> orv = s->host.As<IDtmOrvPO>();
    TestSettingsPage::made = true;
    EXPECT_EQ(s->dlg->OnDTMPOBuildTree(true, false, false), 1);
    ASSERT_TRUE(s->po->SelectItem(2));
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("on the settings page")), S_OK);
    // The requests made by hand above went directly to the handler and are not among the issued
    // ones. The 0 therefore means that the framework issued none for a text that arrived over a
    // settings page.
    EXPECT_EQ(settingspo::Issued(s->po, 8), 0);
    ASSERT_TRUE(s->po->SelectItem(21));
    log = dynamic_cast<CLogMessageView*>(s->po->OnGetCurrentPage());
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("on the log page")), S_OK);
    EXPECT_EQ(s->po->IssuedRequests().back(), std::make_pair(8, 7));
    // The selection made a new view, so the one row is the text just received and the one sent
    // over the settings page was not kept for later.
    EXPECT_EQ(Rows(log), 1);
}

// Sends the same messages to the settings object and the main one and compares how many reach the
// framework's handling. The main object serves as the control: it shows that a message kept back
// by the settings window would otherwise have been handled.
TEST_F(SettingsPOTest, TheWindowHandsOnNoTimerNoUserMessageAndOnlyTheTreesNotifications)
{
    OpenInstance(false);
    Hosted* s = OpenPO(settingspo::kModuleProgId);
    Hosted* main = OpenPO(settingspo::kMainProgId, 2);
    ASSERT_TRUE(s && s->dlg && main);
    const HTREEITEM settings = s->Item(1);
    // Builds a notification as the control itself would send it, with window handle and number
    // agreeing, since a handler may look at either one.
    const auto notify = [](HWND window, int from, UINT code) {
        NMHDR header{};
        header.hwndFrom = ::GetDlgItem(window, from);
        header.idFrom = static_cast<UINT_PTR>(from);
        header.code = code;
        return ::SendMessage(window, WM_NOTIFY, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&header));
    };
    const struct {
        const char* what;
        UINT msg;
        WPARAM wParam;
        int from;    // WM_NOTIFY: the control
        UINT code;   // WM_NOTIFY: the notification
        bool settingsHandsOn, mainHandsOn;
    } cases[] = {
        {"WM_TIMER", WM_TIMER, 77, 0, 0, false, true},
        {"WM_USER+200", WM_USER + 200, 0, 0, 0, false, true},
        {"WM_USER+201", WM_USER + 201, 0, 0, 0, false, true},
        {"WM_USER+203", WM_USER + 203, 0, 0, 0, false, true},
        {"WM_COMMAND", WM_COMMAND, MAKEWPARAM(9999, BN_CLICKED), 0, 0, true, true},
        {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, 0, 0, true, true},
        {"WM_LBUTTONUP", WM_LBUTTONUP, 0, 0, 0, true, true},
        {"WM_SIZE", WM_SIZE, 0, 0, 0, true, true},
        {"TVN_ITEMEXPANDED from the tree", WM_NOTIFY, 0, 2502, static_cast<UINT>(TVN_ITEMEXPANDED), true, true},
        {"TVN_SELCHANGED from another control", WM_NOTIFY, 0, 2503, static_cast<UINT>(TVN_SELCHANGED), false, false},
        {"TBN_DROPDOWN", WM_NOTIFY, 0, 2504, static_cast<UINT>(TBN_DROPDOWN), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Hosted* h : {s, main}) {
            const HWND window = h->host.ControlWindow();
            // The count is taken anew for each message and compared as a difference, because
            // earlier messages of the same kind have already been counted.
            const int before = h->po->GetHandledMessageCount(c.msg);
            if (c.msg == WM_NOTIFY) {
                notify(window, c.from, c.code);
            } else {
                // WM_SIZE carries the real client size, so the window is told the size it already
                // has and its layout stays as it was. The other messages ignore the rectangle.
                RECT client{};
                ::GetClientRect(window, &client);
                ::SendMessage(window, c.msg, c.wParam,
                              c.msg == WM_SIZE ? MAKELPARAM(client.right, client.bottom) : 0);
            }
            orvplat::PumpUntilIdle();
            EXPECT_EQ(h->po->GetHandledMessageCount(c.msg), before + ((h == s ? c.settingsHandsOn : c.mainHandsOn) ? 1 : 0))
                << (h == s ? "settings" : "main");
        }
    }
    // The timer's and the user messages' work did not happen either: the tree is the one built.
    EXPECT_EQ(s->Item(1), settings);
    EXPECT_EQ(s->TreeText(), kTree);
    // The white page-area frame takes its colour from the framework.
    HDC dc = ::GetDC(s->host.ControlWindow());
    const LRESULT brush = ::SendMessage(s->host.ControlWindow(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(::GetDlgItem(s->host.ControlWindow(), 2503)));
    ::ReleaseDC(s->host.ControlWindow(), dc);
    EXPECT_NE(brush, 0);
}

// Opens the main object and two settings objects on one instance and counts what each does when
// one settings object issues request 7. Counters are read beforehand and compared as differences,
// as opening the objects already fills pages and issues requests.
TEST_F(SettingsPOTest, TheSettingsChangeReachesTheBusinessObjectAndTheOtherPresentationObjectsOnce)
{
    OpenInstance(false);
    Hosted* main = OpenPO(settingspo::kMainProgId, 2);
    Hosted* s = OpenPO();
    Hosted* other = OpenPO();
    ASSERT_TRUE(main && s && other && s->dlg && other->dlg);
    OrvFDT::DevParam* senplt = bo->GetParameter("SENPLT");
    ASSERT_TRUE(senplt);
    // The business object's hook keeps the sensor byte the settings name; a disconnect puts it back.
    const auto storedSensor = [&] {
        // The sensor byte the business object keeps can't be read directly, so a disconnect is
        // made to write it into the parameter, where it is read. The parameter's former value is
        // then put back, which lets this be called repeatedly without disturbing the test.
        const CComVariant kept(senplt->variantvalue());
        EXPECT_TRUE(bo->OnDTMBODisconnectDone());
        CComVariant value;
        EXPECT_EQ(VariantChangeType(&value, &senplt->variantvalue(), 0, VT_I4), S_OK);
        senplt->variantvalue(kept);
        return static_cast<int>(value.lVal);
    };
    const int described = storedSensor();
    // Flipping two bits gives a value that is sure to differ from the described one, whatever that
    // is: 2 becomes 4, for instance.
    ASSERT_TRUE(senplt->variantvalue(CComVariant(static_cast<BYTE>(described ^ 0x06))));
    const int overviewBefore = settingspo::Issued(main->po, 0);
    const int filledBefore = s->Page(2)->filled;
    const int otherPre = other->Page(2)->filled, otherCycle = other->Page(3)->filled;

    OrvFDT::RequestRecord record;
    s->dlg->OnDTMPORequest(7, &record);
    orvplat::PumpUntilIdle();
    // The kept byte has taken over the changed parameter, so the request did reach the business
    // object.
    EXPECT_EQ(storedSensor(), described ^ 0x06);
    // The main object updated its tree once (its icons ask for the overview level again).
    EXPECT_EQ(settingspo::Issued(main->po, 0), overviewBefore + 1);
    // The other settings object shows the settings again and tells nobody.
    EXPECT_EQ(other->Page(2)->filled, otherPre + 1);
    EXPECT_EQ(other->Page(3)->filled, otherCycle + 1);
    // The object that is told must only refresh itself. A request 7 of its own would send the
    // change round again.
    EXPECT_EQ(settingspo::Issued(other->po, 7), 0);
    EXPECT_EQ(s->Page(2)->filled, filledBefore) << "the sender is not told";

    // Apply on a settings page writes the page, then issues request 7.
    ASSERT_TRUE(s->po->SelectItem(2));
    // The first request was made by calling the handler; this one goes the way of the user,
    // through the framework, and so is recorded as issued.
    ASSERT_TRUE(orvplat::user::Click(::GetDlgItem(s->host.ControlWindow(), OrvFDT::kDTMPOApplyId)));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(s->Page(2)->written, 1);
    // No request 7 had been issued when the page was written, and one has been by now: first the
    // values go to the document, then the others are told.
    EXPECT_EQ(s->Page(2)->requestsBeforeWrite, 0);
    EXPECT_EQ(settingspo::Issued(s->po, 7), 1);
    EXPECT_EQ(settingspo::Issued(main->po, 0), overviewBefore + 2);
    EXPECT_EQ(other->Page(2)->filled, otherPre + 2);
    EXPECT_EQ(settingspo::Issued(other->po, 7), 0);

    // A document whose presentation object is gone only updates the window.
    senplt->variantvalue(CComVariant(static_cast<BYTE>(described)));
    OrvFDT::FDTXmtrDoc* doc = s->po->GetXmtrDoc();
    doc->ConnectDTMPO(nullptr);
    // The parameter is back at the described value before this call. If the business object were
    // told, it would now keep that value; that it still keeps the flipped one shows that the
    // request stopped at the document.
    s->dlg->OnDTMPORequest(7, &record);
    // The link is restored before anything else runs, as the rest of the test and the closing of
    // the object work with a connected document.
    doc->ConnectDTMPO(s->po);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(storedSensor(), described ^ 0x06) << "the business object was not told";
    EXPECT_EQ(settingspo::Issued(main->po, 0), overviewBefore + 2);
}

// Takes the ProgID from the business object instead of naming it, so the answer for function 3,
// the opening of the control and its release are tested as one path.
TEST_F(SettingsPOTest, TheModulesObjectOpensForDtmSettingsWithItsLogMessageView)
{
    OpenInstance(false);
    std::string progId;
    ASSERT_EQ(session->ActiveXProgId(3, progId), S_OK) << session->Error();
    Hosted* s = OpenPO(progId);
    ASSERT_TRUE(s && s->dlg);
    EXPECT_EQ(s->TreeText(), kTree);
    // The control window is dialog 1000 of the module, without a header.
    for (int id : {2800, 2801, 2802, 2503})
        EXPECT_TRUE(::GetDlgItem(s->host.ControlWindow(), id)) << id;
    EXPECT_FALSE(::GetDlgItem(s->host.ControlWindow(), OrvFDT::kDTMPOHeaderTitleId)) << "no header";
    // The interface map of the main presentation object; IDispatch is IDtmActiveXControl.
    for (const IID* iid :
         {&IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject, &IID_IOleInPlaceObjectWindowless,
          &IID_IOleInPlaceObject, &IID_IOleWindow, &IID_IOleInPlaceActiveObject, &IID_IOleControl, &IID_IOleObject,
          &IID_IPersistStreamInit, &IID_IPersist, &IID_ISpecifyPropertyPages, &IID_IQuickActivate,
          &IID_IPersistStorage, &IID_IDataObject, &IID_IProvideClassInfo, &IID_IProvideClassInfo2,
          &IID_IDtmActiveXControl, &IID_IDtmOrvPO}) {
        // The smart pointer lives for one round, so each interface is released before the next is
        // asked for.
        CComPtr<IUnknown> p;
        EXPECT_EQ(s->host.Control()->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK)
            << orvplat::GuidToString(*iid);
    }
    CComPtr<IDispatch> dispatch = s->host.As<IDispatch>();
    // Several bases could supply IDispatch; the same address shows which one answers, and so whose
    // methods a caller without type information reaches.
    EXPECT_EQ(static_cast<void*>(dispatch.p), static_cast<void*>(s->host.As<IDtmActiveXControl>().p));
    // Its settings pages: the group shows the pre-setting page.
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(s->po->SelectItem(id)) << id;
        // Group 1 has no page of its own and shows that of its default item 2, so items 1 and 2
        // must give the same page.
        const int item = id == 3 ? 3 : 2;
        EXPECT_EQ(s->po->OnGetCurrentPage(), s->po->OnGetPage(item)) << id;
        ASSERT_TRUE(s->po->OnGetCurrentPage()) << id;
        EXPECT_TRUE(s->po->OnGetCurrentPage()->m_hWnd) << id;
        EXPECT_EQ(s->dlg->PagesShown().back().dlgId, item == 2 ? 1043 : 1086) << id;
    }
    ASSERT_TRUE(s->po->SelectItem(20));
    // Selecting the group moves the selection on to its default item, so the current item is 21
    // and not 20.
    EXPECT_EQ(s->po->OnGetCurrentItem(), 21);
    ASSERT_TRUE(dynamic_cast<CLogMessageView*>(s->po->OnGetCurrentPage()));
    // Starts as false so that the true checked below must come from the call.
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(s->host.As<IDtmActiveXControl>()->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
}

// Runs against the simulated transmitter and uploads after each selection. As every selection
// makes a new log view, the messages have to be led to the new one each time; a view that stayed
// connected only the first time would gain no rows later.
TEST_F(SettingsPOTest, TheLogViewShowsTheExchangesAfterEveryNewSelection)
{
    // Stored before the instance is opened, so the setting is already in place when the instance
    // starts.
    StoreLogMask(0x4);  // the serial manager's messages
    OpenInstance(true);
    Hosted* s = OpenPO(settingspo::kModuleProgId);
    ASSERT_TRUE(s && s->dlg);
    // Presses the Upload button as a user would, and waits until all messages are worked off, so
    // that the rows can be counted right after. An ASSERT that fails in here leaves only this
    // function; the row check after the call then stops the test.
    const auto upload = [&] {
        HWND toolbar = nullptr;
        int command = 0;
        ASSERT_TRUE(orvframe::FindToolbarButton(s->host.ControlWindow(), "Upload", toolbar, command));
        ASSERT_TRUE(orvplat::user::ClickToolbar(toolbar, command));
        orvplat::PumpUntilIdle();
    };
    CLogMessageView* first = nullptr;
    for (int id : {20, 21, 20}) {
        SCOPED_TRACE("after selecting " + std::to_string(id));
        ASSERT_TRUE(s->po->SelectItem(id));
        orvplat::PumpUntilIdle();
        auto* log = dynamic_cast<CLogMessageView*>(s->po->OnGetCurrentPage());
        ASSERT_TRUE(log);
        // Kept for comparing addresses only; the view may be gone once another item is selected.
        if (!first)
            first = log;
        const int rows = Rows(log);
        upload();
        // Only growth is checked, not a number of rows, since that depends on how many exchanges
        // an upload takes.
        ASSERT_GT(Rows(log), rows);
    }
    EXPECT_NE(s->po->OnGetCurrentPage(), first) << "the second selection of 20 made a new view";
}

}  // namespace

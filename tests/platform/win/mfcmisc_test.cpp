/*
 * Exercises the class library through real windows: property sheets, scroll, list and form views,
 * file and print dialogs, message boxes, wait cursors and extension libraries. The tests build on
 * the fixture's resource library, and modal dialogs get their answers from a user agent that
 * ScopedUserAgent installs for the rest of its block. Script plays steps into a running sheet,
 * while DialogAgent stores each request and returns a fixed answer. Views are made with new and
 * delete themselves with their window, so the tests end them with DestroyWindow and never with
 * delete.
 */
#include <gtest/gtest.h>

#include <functional>

#include "mfchelpers.h"
#include "platform/gdi/orvgdi.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/messagebox.h"
#include "platform/mfc/views.h"
#include "platform/win32/useractions.h"

namespace {

class ClassLibraryTest : public mfctest::MfcTest {};

// --- Property sheets ---

class CLimitPage : public CPropertyPage {
public:
    // Template 1100 with caption string 201, which the test reads back as "Level".
    CLimitPage() : CPropertyPage(1100, 201) {}
    int m_value = 1;
    int applied = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 4326, m_value);
        // The range check must directly follow the exchange of the same value, because a failure
        // puts the focus on the control exchanged last. Both bounds are allowed: 9 brings up the
        // message box, 3 passes.
        DDV_MinMaxInt(pDX, m_value, 0, 5);
    }
    BOOL OnApply() override
    {
        // Counted before the base class runs, so this records calls and not successes.
        ++applied;
        return CPropertyPage::OnApply();
    }
};

class CCyclePage : public CPropertyPage {
public:
    CCyclePage() : CPropertyPage(1101, 202) {}
    int activations = 0;

protected:
    // Runs when the page becomes the active one. The refused tab switch must not get this far, so
    // two attempts count one activation.
    BOOL OnSetActive() override
    {
        ++activations;
        return CPropertyPage::OnSetActive();
    }
};

// An agent that plays a list of user steps, one each time the modal sheet is idle.
class Script : public mfctest::Agent {
public:
    std::vector<std::function<void(HWND)>> steps;
    bool OnModalIdle(HWND dialog) override
    {
        // False tells the loop that this user has nothing left to do.
        if (next >= steps.size())
            return false;
        // The index moves on before the step runs, so a step that itself leads to another idle
        // call continues with its successor and is not repeated.
        steps[next++](dialog);
        return true;
    }
    size_t next = 0;
};

// The edits are children of a page, and the page is a child of the sheet, so GetDlgItem on the
// sheet itself would not find them. This asks each direct child in turn and returns null if no
// existing page holds the id.
HWND PageEdit(HWND sheet, int id)
{
    for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (HWND e = GetDlgItem(c, id))
            return e;
    }
    return nullptr;
}

TEST_F(ClassLibraryTest, PropertySheetKeepsAnInvalidPageAndAppliesOnOk)
{
    CLimitPage limits;
    CCyclePage cycles;
    CPropertySheet sheet("Settings");
    sheet.AddPage(&limits);
    sheet.AddPage(&cycles);
    Script script;
    // Inside this scope the script takes the callbacks instead of the fixture's agent, so the
    // refusal text is found in script.boxes.
    orvplat::ScopedUserAgent scope(script);
    bool refused = false;
    // One step per idle call: 9 is outside 0 to 5, so leaving the page fails with a message box; 3
    // is accepted, the same switch then succeeds, and OK closes the sheet.
    script.steps = {
        [](HWND sheetWnd) { orvplat::user::Type(PageEdit(sheetWnd, 4326), "9"); },
        [&](HWND sheetWnd) { refused = !orvplat::user::SelectTab(GetDlgItem(sheetWnd, AFX_IDC_TAB_CONTROL), 1); },
        [](HWND sheetWnd) { orvplat::user::Type(PageEdit(sheetWnd, 4326), "3"); },
        [](HWND sheetWnd) { orvplat::user::SelectTab(GetDlgItem(sheetWnd, AFX_IDC_TAB_CONTROL), 1); },
        [](HWND sheetWnd) { orvplat::user::Click(sheetWnd, IDOK); },
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(refused);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0], "Please enter an integer between 0 and 5.");
    EXPECT_EQ(limits.m_value, 3);
    // OK applies the pages as well, although no step pressed Apply.
    EXPECT_EQ(limits.applied, 1);
    EXPECT_EQ(cycles.activations, 1);
    // The page object outlives its window, so its handle must be cleared once the sheet has
    // closed.
    EXPECT_FALSE(limits.m_hWnd);
    EXPECT_EQ(limits.GetCaption(), "Level");
}

// --- Views ---

class CMeasureView : public CScrollView {
public:
    // Counts living views, so a test can see that a view deleted itself without touching the
    // dangling pointer.
    static int alive;
    CMeasureView() { ++alive; }
    ~CMeasureView() override { --alive; }
    void OnDraw(CDC*) override {}
};
int CMeasureView::alive = 0;

class CLogView : public CListView {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The test passes style 0 to Create, so these bits must be added before the window exists.
        // Report mode is what shows the columns.
        cs.style |= WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT;
        cs.dwExStyle |= WS_EX_STATICEDGE;
        return CListView::PreCreateWindow(cs);
    }
};

TEST_F(ClassLibraryTest, ScrollViewJoinsItsDocumentScrollsAndDeletesItself)
{
    wintest::Recorder host;
    CDocument doc;
    CCreateContext context;
    // The creation context carries the document to the view, which joins it while being created.
    context.m_pCurrentDoc = &doc;
    auto* view = new CMeasureView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 100), CWnd::FromHandle(host.hwnd()),
                             1034, &context));
    EXPECT_EQ(view->GetDocument(), &doc);
    ASSERT_EQ(doc.GetViews().size(), 1u);
    view->SetScrollSizes(MM_TEXT, CSize(400, 300));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    view->GetScrollInfo(SB_VERT, &si);
    // Scroll ranges include both ends: a height of 300 gives 0 to 299. With a page of 100 the last
    // reachable position is 299 - 100 + 1 = 200.
    EXPECT_EQ(si.nMax, 299);
    EXPECT_EQ(si.nPage, 100u);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 30));  // a tenth of the size per page by default
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 200);  // the last page shows the end
    // 500 x 400 exceeds the 400 x 300 content in both directions.
    view->MoveWindow(0, 0, 500, 400);
    EXPECT_EQ(view->GetScrollPosition().y, 0);  // everything fits now

    view->DestroyWindow();  // the view goes with its window
    // The view pointer is dangling from here on, so only the static count and the document are
    // asked.
    EXPECT_EQ(CMeasureView::alive, 0);
    EXPECT_TRUE(doc.GetViews().empty());

    auto* log = new CLogView;
    ASSERT_TRUE(log->Create(nullptr, nullptr, 0, CRect(0, 0, 300, 100), CWnd::FromHandle(host.hwnd()), 1004));
    char cls[32];
    GetClassName(log->m_hWnd, cls, sizeof cls);
    // The view's window is itself a list control, which is why GetListCtrl can work on the view's
    // own handle.
    EXPECT_STREQ(cls, WC_LISTVIEW);
    EXPECT_TRUE(log->GetExStyle() & WS_EX_STATICEDGE);
    CListCtrl& list = log->GetListCtrl();
    EXPECT_EQ(list.InsertColumn(0, "Date/Time", LVCFMT_LEFT, 130), 0);
    EXPECT_EQ(list.InsertItem(0, "2026-01-01"), 0);
    list.SetItemText(0, 0, "2026-01-02");
    EXPECT_EQ(list.GetItemText(0, 0), "2026-01-02");
    log->DestroyWindow();
}

// --- Common dialogs, message boxes, cursors ---

class DialogAgent : public mfctest::Agent {
public:
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        file = request;
        // The path has no extension on purpose: the dialog object has to add its default "txt" to
        // arrive at sheet.txt.
        return {true, "/tmp/sheets/sheet", 0};
    }
    orvplat::PrinterChoice PrintDialog(const orvplat::PrintDialogRequest& request) override
    {
        print = request;
        orvplat::PrinterChoice p;
        p.accepted = true;
        p.printerName = "PDF";
        p.outputFile = "/tmp/sheet.pdf";
        p.copies = 2;
        return p;
    }
    orvplat::FileDialogRequest file;
    orvplat::PrintDialogRequest print;
};

TEST_F(ClassLibraryTest, FileDialogUsesTheCallersFlagsAndFilter)
{
    DialogAgent dialogs;
    orvplat::ScopedUserAgent scope(dialogs);
    // The explicit 0 replaces the constructor's default flags. The filter alternates description
    // and pattern between bars and ends with two bars, so four fields make two filters.
    CFileDialog save(FALSE, "txt", "sheet.txt", 0, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    char name[256] = "sheet.txt";
    // The caller's buffer holds the initial name and must stay valid while the dialog uses it; its
    // size has to be set along with it.
    save.m_ofn.lpstrFile = name;
    save.m_ofn.nMaxFile = sizeof name;
    save.m_ofn.lpstrTitle = "Save Sheet";
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(dialogs.file.flags, 0u);
    EXPECT_FALSE(dialogs.file.open);
    EXPECT_EQ(dialogs.file.title, "Save Sheet");
    ASSERT_EQ(dialogs.file.filters.size(), 2u);
    EXPECT_EQ(dialogs.file.filters[1].first, "All Files (*.*)");
    EXPECT_EQ(save.GetPathName(), "/tmp/sheets/sheet.txt");
    EXPECT_EQ(save.GetFileName(), "sheet.txt");
    EXPECT_EQ(save.GetFileExt(), "txt");
    EXPECT_EQ(save.GetFileTitle(), "sheet");
    EXPECT_EQ(save.GetFolderPath(), "/tmp/sheets");
}

TEST_F(ClassLibraryTest, PrintDefaultsComeFromTheAgentAndPrinterContextsFromTheDrawingLayer)
{
    {
        // Restored at the end of the block, since the rest of the test needs a printer. The checks
        // between are EXPECTs, which do not return early and skip that.
        orvplat::SetDefaultPrinterPresent(false);  // as ORV_PRINTER=none
        CPrintDialog none(FALSE);
        orvplat::ScopedLogCapture log;
        EXPECT_FALSE(none.GetDefaults());
        EXPECT_FALSE(none.CreatePrinterDC());
        orvplat::SetDefaultPrinterPresent(true);
    }
    DialogAgent dialogs;
    orvplat::ScopedUserAgent scope(dialogs);
    CPrintDialog pd(FALSE);
    // Asks the agent for defaults only; the name and the 2 copies below come from its answer.
    ASSERT_TRUE(pd.GetDefaults());
    EXPECT_TRUE(dialogs.print.defaultsOnly);
    EXPECT_EQ(pd.GetDeviceName(), "PDF");
    EXPECT_EQ(pd.GetCopies(), 2);
    HDC printer = pd.CreatePrinterDC();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(pd.GetPrinterDC(), printer);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    // The device context belongs to the caller, although the dialog object still reports its
    // handle.
    DeleteDC(printer);
}

TEST_F(ClassLibraryTest, MessageBoxTextsComeFromTheChainAndWaitCursorsNest)
{
    // 300 is a string id resolved through the resource chain. The fixture's agent gives the
    // cautious answer, Cancel.
    EXPECT_EQ(AfxMessageBox(300, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(agent.boxes.back(), "The range is out of bounds.");

    orvplat::ClearCursorHistory();
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(orvplat::WaitCursorDepth(), 2);
        }
        // One wait cursor is still alive, so the end of the inner one must not bring back the
        // arrow.
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), arrow);
    // Two nested objects leave a single IDC_WAIT entry: the inner one changes the depth, not the
    // cursor.
    EXPECT_EQ(orvplat::CursorHistory(), (std::vector<std::string>{"IDC_ARROW", "IDC_WAIT", "IDC_ARROW"}));
}

TEST_F(ClassLibraryTest, ExtensionLibraryJoinsTheResourceChainOfTheCurrentModule)
{
    std::string error;
    HINSTANCE ext = orvplat::LoadResourceFile(std::string(ORV_WIN_FIXTURES) + "/sat/orvfdtqlm730.en.xml", &error);
    ASSERT_TRUE(ext) << error;
    AFX_EXTENSION_MODULE module;
    ASSERT_TRUE(AfxInitExtensionModule(module, ext));
    // A null instance is refused and leaves the module usable, as the lookups below show.
    EXPECT_FALSE(AfxInitExtensionModule(module, nullptr));
    // A resource that is found nowhere yields the default resource handle, not null.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(850), RT_DIALOG), AfxGetResourceHandle());
    // The object links itself into the module's library list, and AfxTermExtensionModule deletes
    // it, so no pointer is kept.
    new CDynLinkLibrary(module);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(850), RT_DIALOG), ext);
    // Satellites are searched before extension libraries.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(1009), RT_DIALOG), library);
    CDialog fingerprint(850);
    orvplat::ScopedLogCapture log;
    EXPECT_EQ(fingerprint.DoModal(), IDCANCEL);  // nobody answers; it opened from the library
    EXPECT_TRUE(log.Contains("\"Fingerprint\" template 850")) << log.Text();
    // Must come before the library is freed, or the search chain would still lead to it.
    AfxTermExtensionModule(module);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(850), RT_DIALOG), AfxGetResourceHandle());
    orvplat::FreeResourceFile(ext);
}

}  // namespace

namespace {

class CCycleForm : public CFormView {
public:
    CCycleForm() : CFormView(1101) {}
    int m_cycle = 15;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4330, m_cycle); }
};

TEST_F(ClassLibraryTest, FormViewShowsItsTemplateAndExchangesData)
{
    wintest::Recorder host;
    auto* form = new CCycleForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 0, 0), CWnd::FromHandle(host.hwnd()), 1036));
    // No frame window is there to trigger the initial update, so the test calls it; it copies
    // m_cycle into the edit.
    form->OnInitialUpdate();
    CString text;
    form->GetDlgItemText(4330, text);
    EXPECT_EQ(text, "15");
    // Horizontal units are quarters and vertical ones eighths of the base units. With 6 x 13 that
    // is 120 * 6 / 4 = 180 and 90 * 13 / 8 = 146.25, cut to 146.
    EXPECT_EQ(form->GetTotalSize(), CSize(180, 146));  // 120 x 90 dialog units
    const std::string tree = orvplat::DescribeWindowTree(host.hwnd());
    EXPECT_NE(tree.find("Edit id=4330 \"15\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("dlu=(10,10,60,12)"), std::string::npos) << tree;
    form->DestroyWindow();
}

}  // namespace

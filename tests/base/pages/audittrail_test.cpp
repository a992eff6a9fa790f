// The audit-trail view as the main presentation object opens it (the toolbar's Audit Trail,
// request 9/6) on the simulated transmitter: the check boxes from and to the business object's
// attribute word, the rows its audit messages make (a download while the page is open), the
// registration that ends with the page, the layout; and the list's rows by table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pages/AuditTrailView.h"
#include "base/pages/OutputViewNew.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"
#include "tests/po/po_fixture.h"

namespace {

// Control ids of the six check boxes, used to find their windows on the page.
constexpr int kDevParameter = 2191;
constexpr int kProcessVariable = 2192;
constexpr int kDevStatus = 2194;
constexpr int kAuditToFile = 2195;
constexpr int kFunctionEvent = 2198;
constexpr int kAuditRead = 2272;

// Drives the page from three sides: clicks on its boxes, the attribute word in the business
// object, and messages sent to the presentation object. The helpers below use the page pointer, so
// OpenAudit must have succeeded first.
class AuditTrailTest : public mainpo::MainPOTest {
protected:
    // The audit trail of the instance whose attribute word is 'attributes'.
    CAuditTrailView* OpenAudit(LONG attributes, bool online = true)
    {
        Open(mainpo::Bus::Hart, online);
        // Since this function returns a pointer, it cannot use ASSERT; it returns null instead,
        // and the tests assert on the result.
        if (HasFatalFailure())
            return nullptr;
        // The word is set before the page opens, so the boxes have to pick it up while the page is
        // being made.
        bo->IDtmOrvBO_SetAuditTrailAttributes(nullptr, attributes);
        po->OnClickedSimulate(OrvFDT::cmdAuditTrail);
        orvplat::PumpUntilIdle();
        // The cast gives null if another kind of page is current. The checks below allow for that,
        // so a wrong page is reported without a crash.
        page = dynamic_cast<CAuditTrailView*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        EXPECT_EQ(po->OnGetAudittrailPage(), page);
        EXPECT_EQ(po->OnGetPageType(), 3);
        EXPECT_EQ(page ? page->GetHelpID() : 0, 131362);
        return page;
    }
    HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
    bool Checked(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Windows reports a control as visible only if its parents are visible too, so this also
    // depends on the page being shown.
    bool Shown(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    CListCtrl& List() const { return page->GetListView()->GetListCtrl(); }
    int Rows() const { return List().GetItemCount(); }
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> cells;
        for (int column = 0; column < COutputViewNew::kColumns; ++column)
            cells.push_back(List().GetItemText(row, column).Str());
        return cells;
    }
    LONG Attributes()
    {
        // Starts from -1, which none of the tests expects, so a call that leaves the word unset
        // cannot look like a result.
        LONG word = -1;
        bo->IDtmOrvBO_GetAuditTrailAttributes(nullptr, &word);
        return word;
    }
    void Receive(const std::string& message)
    {
        // Hands the text straight to the presentation object's interface, past the business
        // object, so the row does not depend on the attribute word being set for it.
        CComPtr<IDtmOrvPO> orv = host->As<IDtmOrvPO>();
        ASSERT_TRUE(orv);
        ASSERT_EQ(orv->OnReceiveMessage(CComBSTR(message.c_str())), S_OK);
    }

    // Not owned by the test. The pointer is stale once the host is reset or another page is
    // selected, until OpenAudit sets it again.
    CAuditTrailView* page = nullptr;
};

// The word is a sum of bits, one for each box: 0x1018 is 0x1000 for audit reads, 0x10 for function
// events and 0x08 for device parameters, so these three boxes are ticked.
TEST_F(AuditTrailTest, TheBoxesFollowTheAttributeWordAndTheReadBoxesShowOnlyWithAuditReads)
{
    struct Case {
        LONG word;
        std::vector<int> ticked;
        bool readBoxes;
    } cases[] = {
        {0x1018, {kDevParameter, kFunctionEvent, kAuditRead}, true},
        {0x0018, {kDevParameter, kFunctionEvent}, false},
        {0x1007, {kProcessVariable, kDevStatus, kAuditToFile, kAuditRead}, true},
        {0x0000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(OpenAudit(c.word));
        // Goes through all six boxes and not just the ticked ones, so a box that is ticked without
        // its bit is found as well.
        for (int id : {kDevParameter, kProcessVariable, kDevStatus, kAuditToFile, kFunctionEvent, kAuditRead}) {
            const bool ticked = std::find(c.ticked.begin(), c.ticked.end(), id) != c.ticked.end();
            EXPECT_EQ(Checked(id), ticked) << id;
        }
        // Visibility follows the 0x1000 bit and not the boxes' own bits: with 0x1018 both are
        // shown though neither is ticked.
        EXPECT_EQ(Shown(kProcessVariable), c.readBoxes);
        EXPECT_EQ(Shown(kDevStatus), c.readBoxes);
        EXPECT_EQ(page->GetAttributes(), static_cast<DWORD>(c.word));
        // Host and session are dropped, the host first, so that the next case opens its page from
        // the start with its own word.
        host.reset();
        session.reset();
    }
}

TEST_F(AuditTrailTest, EachBoxSetsItsOwnBitAndAuditReadOffClearsTheList)
{
    ASSERT_TRUE(OpenAudit(0x1018));
    // Takes 0x08 out of 0x1018, which leaves 0x1010.
    ASSERT_TRUE(orvplat::user::Click(Item(kDevParameter)));
    EXPECT_EQ(Attributes(), 0x1010);
    // Each step builds on the one before. The process variable adds 0x02, the device status 0x04
    // and the file box 0x01; function events were on, so their click removes 0x10 and gives
    // 0x1007; the last click puts 0x08 back.
    struct Step {
        int box;
        LONG word;
    } steps[] = {{kProcessVariable, 0x1012}, {kDevStatus, 0x1016}, {kAuditToFile, 0x1017},
                 {kFunctionEvent, 0x1007},   {kDevParameter, 0x100F}};
    for (const Step& s : steps) {
        ASSERT_TRUE(orvplat::user::Click(Item(s.box))) << s.box;
        EXPECT_EQ(Attributes(), s.word) << s.box;
    }

    Receive("2024-05-16 10:00:00~TAGNMB~Tag~Write~TANK1");
    Receive("2024-05-16 10:00:01~Function Event~Rezero\tStart");
    ASSERT_EQ(Rows(), 2);
    // Turning audit reads off removes only 0x1000 from 0x100F. The bits 0x02 and 0x04 stay in the
    // word although their boxes disappear, so turning it on again below brings back the same
    // selection.
    ASSERT_TRUE(orvplat::user::Click(Item(kAuditRead)));
    EXPECT_EQ(Attributes(), 0x000F);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(Shown(kProcessVariable));
    EXPECT_FALSE(Shown(kDevStatus));
    ASSERT_TRUE(orvplat::user::Click(Item(kAuditRead)));
    EXPECT_EQ(Attributes(), 0x100F);
    EXPECT_TRUE(Shown(kProcessVariable));
    EXPECT_TRUE(Shown(kDevStatus));
}

TEST_F(AuditTrailTest, ADownloadWhileThePageIsOpenAddsAFullRow)
{
    ASSERT_TRUE(OpenAudit(0x0008));
    ASSERT_EQ(Rows(), 0);
    // Changes the value in the document only; the download that follows carries it to the device
    // and so causes the audit message.
    ASSERT_TRUE(po->GetXmtrDoc()->SetVariable("TAGNMB", "TANK2"));
    po->OnClickedSimulate(OrvFDT::cmdDownload);
    orvplat::PumpUntilIdle();
    // Only the first five characters are compared, so anything that follows the text in the device
    // does not matter.
    EXPECT_EQ(device.Text("TAGNMB").substr(0, 5), "TANK2");
    // The download may record other parameters too, so the row is searched by its name in the
    // second column. If the name occurs more than once, the last row counts.
    int row = -1;
    for (int i = 0; i < Rows(); ++i)
        if (List().GetItemText(i, 1) == "TAGNMB")
            row = i;
    ASSERT_GE(row, 0) << Rows() << " rows";
    const std::vector<std::string> cells = Row(row);
    EXPECT_EQ(cells[0].size(), 19u) << cells[0];  // "YYYY-MM-DD hh:mm:ss"
    EXPECT_EQ(cells[2], "Tag");
    EXPECT_EQ(cells[3], "Write");
    EXPECT_EQ(cells[4].substr(0, 5), "TANK2");

    // Reads are recorded only with audit reads: an upload adds nothing now.
    const int before = Rows();
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(Rows(), before);
    // With audit reads each parameter read comes as a row with the access "Read".
    bo->IDtmOrvBO_SetAuditTrailAttributes(nullptr, 0x1008);
    // The word was changed in the business object while the page stayed open, so the new setting
    // has to take effect without a click or a new page.
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    ASSERT_GT(Rows(), before);
    EXPECT_EQ(Row(Rows() - 1)[3], "Read");
    // Process values only by their own bit: a read of the PV with 0x1002 comes as its row.
    bo->IDtmOrvBO_SetAuditTrailAttributes(nullptr, 0x1002);
    // Counted after the word was changed. New rows go to the end, so this count is also the index
    // of the row that the read below adds.
    const int all = Rows();
    CStringArray pv;
    pv.Add("MEAS1");
    ASSERT_TRUE(po->GetXmtrDoc()->LoadDeviceParameters(pv, false, true));
    orvplat::PumpUntilIdle();
    ASSERT_EQ(Rows(), all + 1);
    EXPECT_EQ(Row(all)[1], "MEAS1");
    EXPECT_EQ(Row(all)[3], "Read");
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("audittrail.png"), &error))
        << error;
}

TEST_F(AuditTrailTest, TheDeliveryEndsWithThePageAndAClickGivesItTheFocus)
{
    ASSERT_TRUE(OpenAudit(0x0010));
    ::SendMessage(page->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 100));
    EXPECT_EQ(bo->GetAuditTrailFocus(), po->GetOCXId());
    // The tab parts the name of the function from its state. The message arrives as a row because
    // 0x0010 is the bit for function events.
    bo->IDtmOrvBO_AuditTrailFunctionEvent(nullptr, CComBSTR("Rezero\tStart"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)[1], "Function Event");

    // Another page takes the page area: the view is gone, and so is its registration.
    ASSERT_TRUE(po->SelectItem(55));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(po->OnGetAudittrailPage(), nullptr);
    // With the page gone there is no list left to count rows in, so the test counts the requests
    // the presentation object has issued and expects the second event to add none.
    const size_t requests = po->IssuedRequests().size();
    bo->IDtmOrvBO_AuditTrailFunctionEvent(nullptr, CComBSTR("Rezero\tEnd"));
    EXPECT_EQ(po->IssuedRequests().size(), requests) << "no audit text reaches the presentation object";
}

TEST_F(AuditTrailTest, TheListFillsThePageBelowTheBoxesAndTheFileAndReadBoxesSitAtTheRight)
{
    ASSERT_TRUE(OpenAudit(0x1000));
    CRect client;
    page->GetClientRect(&client);
    // Turns a window's screen rectangle into the page's client coordinates, in which the layout
    // below is given.
    const auto at = [this](HWND w) {
        CRect r;
        ::GetWindowRect(w, &r);
        page->ScreenToClient(&r);
        return r;
    };
    const CRect list = at(page->GetListView()->m_hWnd);
    EXPECT_EQ(list, CRect(0, 27, client.Width(), client.Height()));
    const CRect file = at(Item(kAuditToFile));
    const CRect read = at(Item(kAuditRead));
    // Both boxes are placed from the right edge. In a page 600 wide with boxes 100 wide, the file
    // box starts at 600 - 10 - 100 = 490 and the read box at 600 - 20 - 200 = 380, ending at 480
    // with a gap of 10.
    EXPECT_EQ(file.left, client.Width() - 10 - file.Width());
    EXPECT_EQ(read.left, client.Width() - 20 - 2 * read.Width());
    EXPECT_EQ(file.top, 5);
    EXPECT_EQ(read.top, 5);
    // Each position uses the box's own width, so a file box more than 10 pixels wider than the
    // read box would break this.
    EXPECT_LE(read.right, file.left) << "the two boxes do not overlap";
}

// The list on its own: one message, one row.
class OutputListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 200), &host.window, 1004));
    }
    std::vector<std::string> Row(int row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < COutputViewNew::kColumns; ++column)
            cells.push_back(list.GetListCtrl().GetItemText(row, column).Str());
        return cells;
    }
    potest::PageHost host{600, 300};
    COutputViewNew& list = *new COutputViewNew;  // deletes itself with its window
};

// Tilde, tab and line break all part the fields. A parameter message fills up to five columns and
// its sixth field is dropped. A function event fills four, so in "Rezero~Start~extra" the last
// field is dropped and the fifth column stays empty.
TEST_F(OutputListTest, AMessageBecomesOneRowAndMissingFieldsStayEmpty)
{
    struct Case {
        const char* message;
        std::vector<std::string> row;
    } cases[] = {
        {"d~TAGNMB~Tag~Write~TANK2", {"d", "TAGNMB", "Tag", "Write", "TANK2"}},
        {"d\tTAGNMB\tTag\tWrite\tTANK2", {"d", "TAGNMB", "Tag", "Write", "TANK2"}},
        {"d~TAGNMB\r\nTag~Write~TANK2", {"d", "TAGNMB", "Tag", "Write", "TANK2"}},
        {"d~Function Event~Rezero\tStart", {"d", "Function Event", "Rezero", "Start", ""}},
        {"d~Function Event~Rezero~Start~extra", {"d", "Function Event", "Rezero", "Start", ""}},
        {"d~TAGNMB", {"d", "TAGNMB", "", "", ""}},
        {"only", {"only", "", "", "", ""}},
        {"d~TAGNMB~Tag~Write~TANK2~more", {"d", "TAGNMB", "Tag", "Write", "TANK2"}},
    };
    for (const Case& c : cases) {
        // The row count before the call is the index of the new row, as rows are added at the end.
        const int before = list.GetListCtrl().GetItemCount();
        list.TextToList(c.message);
        ASSERT_EQ(list.GetListCtrl().GetItemCount(), before + 1) << c.message;
        EXPECT_EQ(Row(before), c.row) << c.message;
    }
    list.ClearList();
    EXPECT_EQ(list.GetListCtrl().GetItemCount(), 0);
}

TEST_F(OutputListTest, AboveTheCapEachNewRowRemovesTheOldest)
{
    CString text;
    // The loop includes the cap itself, so it adds one row more than kRowCap, numbered from 0, and
    // none has been removed yet.
    for (int i = 0; i <= COutputViewNew::kRowCap; ++i) {
        text.Format("%d~K", i);
        list.TextToList(text.GetString());
    }
    CListCtrl& rows = list.GetListCtrl();
    ASSERT_EQ(rows.GetItemCount(), COutputViewNew::kRowCap + 1);
    // One row beyond that drops row "0": the count stays the same, the first row is now "1" and
    // the new one is last.
    list.TextToList("60001~K");
    EXPECT_EQ(rows.GetItemCount(), COutputViewNew::kRowCap + 1);
    EXPECT_EQ(rows.GetItemText(0, 0), "1");
    EXPECT_EQ(rows.GetItemText(rows.GetItemCount() - 1, 0), "60001");
}

}  // namespace

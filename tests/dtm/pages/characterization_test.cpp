// The characterization pages in the module's main presentation object, driven as a person
// drives them: points added, modified and deleted with the refusals and their messages, what
// an Apply gives the simulated transmitter, what the document receives and which parameters it
// marks, a device count above the page's 32 slots, the fieldbus page's block-mode refusal, the
// curve file's buttons, and pictures of both pages.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/pages/RegistryManagerAccess.h"
#include "dtm/pages/X730CharacterizationPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// The file dialog chooses 'file' (none: cancelled); every other question as the recording agent.
class FileAgent : public orvtest::RecordingAgent {
public:
    // Each request is recorded before it is answered, so a test can tell a save from a load and
    // can prove that no dialog came up at all. The answer is accepted exactly when a path is set.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        requests.push_back(request);
        orvplat::FileDialogAnswer answer;
        answer.accepted = !file.empty();
        answer.path = file;
        return answer;
    }
    // Read anew at each dialog, so a test may change it between two clicks.
    std::string file;
    std::vector<orvplat::FileDialogRequest> requests;
};

// A custom curve of n points, X 0, 100/(n-1), ... 100 % and Y 0, 3, 6, ... on the device.
void CurveOn(devsim::Devsim& d, int n)
{
    // A failing ASSERT leaves only this helper, not the test that called it; the tests therefore
    // look at HasFatalFailure after Open.
    ASSERT_TRUE(d.Set("CHARPV", int64_t{253}));
    ASSERT_TRUE(d.Set("NUMPAIRS", int64_t{n}));
    for (int i = 0; i < n; ++i) {
        // X is held in steps of 1/256 percent, so 100 % is 25600. With n = 5 the point 1 gets
        // 25600 * 1 / 4 = 6400, which is 25 %. The divisor is n - 1, so n must be at least 2.
        ASSERT_TRUE(d.Set("XVAL" + std::to_string(i), int64_t{25600 * i / (n - 1)}));
        ASSERT_TRUE(d.Set("YVAL" + std::to_string(i), int64_t{3 * i}));
    }
}

// Reaches the page through the presentation object and works it by its control numbers: 2166 and
// 2165 take X and Y, 2180 is the table, 2155 adds, 2156 modifies and 2157 deletes. Results are
// read from three places that change at different times: the table after a click, the document
// after an update, the simulated device after an Apply.
class CharacterizationPO : public MainPOTest {
protected:
    // The fieldbus device shows another page class under the same item, so its test names that
    // class; the cast below yields null when the page is of a different class.
    template <typename P = C730CharacterizationPage>
    P& Page()
    {
        EXPECT_TRUE(po->SelectItem(4));
        // Messages posted by the selection are worked off before the page is asked for.
        orvplat::PumpUntilIdle();
        auto* page = dynamic_cast<P*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        return *page;
    }
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    // Types the point and clicks the button (2155 add, 2156 modify).
    static void Enter(CWnd& page, const char* x, const char* y, int button = 2155)
    {
        EXPECT_TRUE(orvplat::user::Type(Control(page, 2166), x));
        EXPECT_TRUE(orvplat::user::Type(Control(page, 2165), y));
        EXPECT_TRUE(orvplat::user::Click(Control(page, button)));
        orvplat::PumpUntilIdle();
    }
    // Modify and delete act on the selected row, so this comes before the click on their buttons,
    // and before Enter when a point is modified.
    static void Row(CWnd& page, int row)
    {
        EXPECT_TRUE(orvplat::user::SelectListItem(Control(page, 2180), row));
        orvplat::PumpUntilIdle();
    }
    // One string per row, as "X|Y" with the padding kept, so a single comparison covers the number
    // of rows, their order and the number format.
    std::vector<std::string> Rows(CWnd& page)
    {
        std::vector<std::string> rows;
        CListCtrl* list = static_cast<CListCtrl*>(page.GetDlgItem(2180));
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(std::string(list->GetItemText(i, 0).GetString()) + "|" + list->GetItemText(i, 1).GetString());
        return rows;
    }
    // Reads the simulator itself, not the document, and so proves what was really sent. A double
    // is cut to its whole part. A name without a numeric value gives -1, which none of the
    // expectations here use.
    int64_t Device(const std::string& name)
    {
        const std::optional<devsim::Value> v = device.sim->Get(name);
        if (const int64_t* i = v ? std::get_if<int64_t>(&*v) : nullptr)
            return *i;
        if (const double* d = v ? std::get_if<double>(&*v) : nullptr)
            return static_cast<int64_t>(*d);
        return -1;
    }
    std::vector<std::string> Messages() { return frame->Details("message"); }
    std::string LastMessage()
    {
        const std::vector<std::string> m = Messages();
        // Without any message the text is empty, so a comparison with an expected text fails
        // instead of reaching into an empty list.
        return m.empty() ? std::string() : m.back();
    }
    int CurveChanged()
    {
        OrvFDT::RequestRecord r;
        r.value = 0;
        // The result starts at 7, which is neither of the two answers expected (0 unchanged, 1
        // changed), so a request that nobody answers is noticed.
        r.result = 7;
        dlg->OnDTMPORequest(1, &r);
        return r.result;
    }
    // The satellite's texts of the messages.
    static std::string Res(UINT id)
    {
        // The texts are written out here instead of loaded, so a changed wording in the resources
        // shows as a failure. The text of 28563 is only a beginning: the path of the saved file
        // follows it.
        switch (id) {
        case 27940: return "The curve needs at least two points: this point cannot be deleted.";
        case 28561: return "The frame allows no file dialog of the DTM: no curve file can be chosen to load.";
        case 28562: return "The curve file cannot be read or is not a characterization curve file.";
        case 28563: return "The frame allows no file dialog of the DTM; the curve is saved as ";
        case 34514: return "The table is full. No more points can be added.";
        case 34667: return "The point does not fit the curve and was not taken.";
        default: return {};
        }
    }
    // The document's curve as CurveOn puts it on the device, with its count.
    void CurveInDocument(int n, int count)
    {
        // Written straight into the document, so a page that is already open does not follow by
        // itself; the tests call SetValues afterwards to bring the curve into it.
        CQLM730Doc& doc = Doc();
        ASSERT_TRUE(doc.SetVariable("CHARPV", BYTE{253}));
        ASSERT_TRUE(doc.SetVariable("NUMPAIRS", static_cast<BYTE>(count)));
        for (int i = 0; i < n; ++i) {
            // With n = 3 the X values are 0, 12800 and 25600, that is 0, 50 and 100 %. With n = 32
            // the division cuts: point 1 gets 25600 / 31 = 825, about 3.2227 %.
            ASSERT_TRUE(doc.SetVariable(("XVAL" + std::to_string(i)).c_str(), 25600 * i / (n - 1)));
            ASSERT_TRUE(doc.SetVariable(("YVAL" + std::to_string(i)).c_str(), static_cast<BYTE>(3 * i)));
        }
    }
};

// The edit stays in the page until OnApply. The new point takes index 1, so the former last point
// has to be written again at index 2 and the count raised; checking only the new point would miss
// a curve whose end was lost.
TEST_F(CharacterizationPO, APointAddedInsideTheCurveReachesTheDeviceInOrder)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        // The curve is put on the simulated device during Open, so the rows checked below come
        // from the device and not from an entry.
        Open(bus, true, [](devsim::Devsim& d) { CurveOn(d, 2); });
        ASSERT_FALSE(HasFatalFailure());
        auto& page = Page();
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"   0.0000|   0", " 100.0000|   3"}));
        // A curve just read counts as unchanged; only the edit below turns the answer to 1, and
        // the Apply turns it back to 0.
        EXPECT_EQ(CurveChanged(), 0);
        Enter(page, "50", "2");
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"   0.0000|   0", "  50.0000|   2", " 100.0000|   3"}));
        EXPECT_EQ(CurveChanged(), 1);
        ASSERT_TRUE(po->OnApply());
        orvplat::PumpUntilIdle();
        EXPECT_EQ(CurveChanged(), 0);
        EXPECT_EQ(Device("NUMPAIRS"), 3);
        // 50 % times 256 steps.
        EXPECT_EQ(Device("XVAL1"), 12800);
        EXPECT_EQ(Device("YVAL1"), 2);
        // The point of 100 % moved up from index 1.
        EXPECT_EQ(Device("XVAL2"), 25600);
        EXPECT_EQ(Device("YVAL2"), 3);
    }
}

TEST_F(CharacterizationPO, ALongerDeviceCurveIsReadWholeWithItsCount)
{
    // The points beyond the former count come into use with the count read in the same upload.
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true, [](devsim::Devsim& d) { CurveOn(d, 5); });
        auto& page = Page();
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"   0.0000|   0", "  25.0000|   3", "  50.0000|   6",
                                                         "  75.0000|   9", " 100.0000|  12"}));
        // Host and session of this bus are given up before the next round opens its own, the host
        // first.
        host.reset();
        session.reset();
    }
}

// The curve is X 0, 100 and Y 0, 3, and Y must rise strictly with X, so a point at X 50 can take
// only 1 or 2. That makes 0 and 3 the two nearest refusals. For X, 127.9961 is 32767 / 256, while
// 128 would need 32768 steps.
TEST_F(CharacterizationPO, RefusedEntriesShowTheirMessagesAndChangeNothing)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { CurveOn(d, 2); });
    ASSERT_FALSE(HasFatalFailure());
    auto& page = Page();
    const std::vector<std::string> before = Rows(page);
    struct Case {
        const char* x;
        const char* y;
        int button;
        std::string message;  // empty: the entry check's own box
    } cases[] = {
        {"128.0", "1", 2155, ""},        // X above 127.9961
        {"50", "128", 2155, ""},         // Y above a signed byte
        {"50", "0", 2155, Res(34667)},   // Y equal to the row before
        {"50", "3", 2155, Res(34667)},   // Y equal to the row after
        {"100", "5", 2155, "A point with the X value  100.0000 exists already."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        // Both counts are kept because the entry check may report by a box or by a message; for
        // those cases only the sum has to grow.
        const size_t boxes = agent.boxes.size(), messages = Messages().size();
        Enter(page, c.x, c.y, c.button);
        EXPECT_EQ(Rows(page), before);
        EXPECT_EQ(CurveChanged(), 0);
        if (c.message.empty()) {
            EXPECT_GT(agent.boxes.size() + Messages().size(), boxes + messages);
        } else {
            // Two cases in a row expect the same text, so the count must have grown before the
            // last message is compared; otherwise the one left by the case before would pass.
            ASSERT_GT(Messages().size(), messages);
            EXPECT_EQ(LastMessage(), c.message);
        }
    }
    // A delete that would leave one point.
    Row(page, 1);
    // The curve has two points, so taking out the selected one would leave a single point, which
    // is no curve.
    EXPECT_TRUE(orvplat::user::Click(Control(page, 2157)));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(LastMessage(), Res(27940));
    EXPECT_EQ(Rows(page), before);
}

TEST_F(CharacterizationPO, TheTableTakesNoThirtyThirdPoint)
{
    Open(Bus::Hart, false);
    ASSERT_FALSE(HasFatalFailure());
    CurveInDocument(32, 32);
    auto& page = Page();
    // The page reads the 32 points from the document here.
    page.SetValues();
    EXPECT_EQ(page.GetPointCount(), 32);
    EXPECT_EQ(Rows(page).size(), 32u);
    // Add is offered only below 32 points; the base's own limit stands behind it.
    EXPECT_TRUE(orvplat::user::Type(Control(page, 2166), "1"));
    EXPECT_TRUE(orvplat::user::Type(Control(page, 2165), "1"));
    EXPECT_FALSE(::IsWindowEnabled(Control(page, 2155)));
    // A disabled button takes no click, so the command is sent to the page directly. This reaches
    // the handler behind the button and shows that it refuses the point by itself.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(2155, BN_CLICKED), reinterpret_cast<LPARAM>(Control(page, 2155)));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(LastMessage(), Res(34514));
    EXPECT_EQ(page.GetPointCount(), 32);
    EXPECT_EQ(Rows(page).size(), 32u);
}

// A document whose description lets the count go past 32 (the device's byte can).
class CharacterizationPageAlone : public pagetest::PagesTest {};

// The count is a byte and may say more points than there are slots. The page must cut it to 32
// when it reads, or it would go on to slots that do not exist.
TEST_F(CharacterizationPageAlone, ACountAboveThirtyTwoHoldsAndListsThirtyTwoPoints)
{
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(commtest::DescriptionFile(devsim::Bus::Hart), text));
    // The search for the limit starts at this name, so the first limit of 32 after it is the one
    // replaced and not one of a variable described earlier.
    const size_t at = text.find("name=\"NUMPAIRS\"");
    ASSERT_NE(at, std::string::npos);
    const size_t limit = text.find("upperLimit=\"32\"", at);
    ASSERT_NE(limit, std::string::npos);
    // With the limit left at 32 the document could not be given the counts 40 and 255 below.
    text.replace(limit, std::strlen("upperLimit=\"32\""), "upperLimit=\"255\"");
    const std::string path = commtest::DescriptionIn(m_dir, devsim::Bus::Hart);
    ASSERT_TRUE(orvplat::WriteFileAtomic(path, text));
    auto doc = Document(devsim::Bus::Hart, path);
    ASSERT_TRUE(doc->SetVariable("CHARPV", BYTE{253}));
    for (int i = 0; i < 32; ++i) {
        // One percent per point: X runs from 0 to 31 % and Y from 0 to 31, both rising strictly,
        // so the 32 points form a valid curve.
        ASSERT_TRUE(doc->SetVariable(("XVAL" + std::to_string(i)).c_str(), 256 * i));
        ASSERT_TRUE(doc->SetVariable(("YVAL" + std::to_string(i)).c_str(), static_cast<BYTE>(i)));
    }
    // 40 lies a little above the slots, 255 is the largest count a byte can hold.
    for (int count : {40, 255}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(doc->SetVariable("NUMPAIRS", static_cast<BYTE>(count)));
        // A new page for each count, since the count is taken when the page is shown. The window
        // is declared before the page and so outlives it.
        pagetest::PageWindow window;
        C730CharacterizationPage page(doc.get());
        ASSERT_TRUE(window.Show(page, C730CharacterizationPage::kDialogId));
        EXPECT_EQ(page.GetPointCount(), 32);
        EXPECT_EQ(static_cast<CListCtrl*>(page.GetDlgItem(2180))->GetItemCount(), 32);
        // The count shown beside the table is the cut one, not the 40 or 255 of the document.
        EXPECT_EQ(pagetest::Text(page, 2162), "32");
        page.DestroyWindow();
    }
}

// A point is taken only where both X and Y stay strictly rising, and a refused one must leave rows
// and change state as they were. The hard case is a modify, which takes the old point out before
// it adds the new one and so has to put the old one back when the add fails.
TEST_F(CharacterizationPO, HookCasesOfAddModifyAndDelete)
{
    // Rows X 0, 50, 100 and Y 0, 3, 6.
    struct Case {
        const char* what;
        int row;  // selected row; -1 none
        const char* x;
        const char* y;
        int button;
        std::vector<std::string> rows;  // empty: unchanged
    } cases[] = {
        {"between rows 1 and 2", -1, "75", "4", 2155,
         {"   0.0000|   0", "  50.0000|   3", "  75.0000|   4", " 100.0000|   6"}},
        {"before every X", -1, "-5", "-1", 2155,
         {"  -5.0000|  -1", "   0.0000|   0", "  50.0000|   3", " 100.0000|   6"}},
        {"before every X, Y not below row 0", -1, "-5", "0", 2155, {}},
        {"after every X", -1, "120", "7", 2155,
         {"   0.0000|   0", "  50.0000|   3", " 100.0000|   6", " 120.0000|   7"}},
        {"modify keeps four decimals", 1, "60.5", "4", 2156, {"   0.0000|   0", "  60.5000|   4", " 100.0000|   6"}},
        {"modify onto another row's X", 1, "100", "4", 2156, {}},
        {"modify to a Y that breaks the order", 1, "50", "6", 2156, {}},
        // Passes the modify check, not the add after the point is taken out: it stays.
        {"modify refused after the take-out", 0, "25", "4", 2156, {}},
        {"delete of three leaves two", 1, "", "", 2157, {"   0.0000|   0", " 100.0000|   6"}},
    };
    Open(Bus::Hart, false);
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the same three points, whatever the case before did to the
        // page.
        CurveInDocument(3, 3);
        auto& page = Page();
        page.SetValues();
        // Comes after SetValues, so that the case begins with the changed state at 0 and the 1
        // expected later can only stem from its own click.
        page.ResetPageParamIcon();
        const std::vector<std::string> before = Rows(page);
        ASSERT_EQ(before.size(), 3u);
        if (c.row >= 0)
            Row(page, c.row);
        // An empty X marks the delete, which needs a selected row but no typed point.
        if (*c.x) {
            Enter(page, c.x, c.y, c.button);
        } else {
            EXPECT_TRUE(orvplat::user::Click(Control(page, c.button)));
            orvplat::PumpUntilIdle();
        }
        // For the refused take-out: row 0 (0 | 0) is to become 25 | 4. Once it is out, 50 | 3 is
        // the first row, and 25 lies before it with a Y of 4 that is not below 3. The add fails
        // and 0 | 0 has to be back in its place.
        EXPECT_EQ(Rows(page), c.rows.empty() ? before : c.rows);
        EXPECT_EQ(CurveChanged(), c.rows.empty() ? 0 : 1);
        // The numeric curve follows the rows.
        for (int i = 0; i + 1 < page.GetPointCount(); ++i)
            EXPECT_LT(page.GetX(i), page.GetX(i + 1)) << i;
    }
}

// Two rules meet here: the document holds X only in whole steps of 1/256, and an update without an
// edit marks nothing, so that merely showing the page gives an Apply nothing to send.
TEST_F(CharacterizationPO, TheDocumentGetsTheCurveInStepsOf256AndMarksOnlyAfterAnEdit)
{
    Open(Bus::Hart, false);
    ASSERT_FALSE(HasFatalFailure());
    CQLM730Doc& doc = Doc();
    ASSERT_TRUE(doc.SetVariable("CHARPV", BYTE{253}));
    ASSERT_TRUE(doc.SetVariable("NUMPAIRS", BYTE{2}));
    ASSERT_TRUE(doc.SetVariable("XVAL0", -256 * 10));
    ASSERT_TRUE(doc.SetVariable("XVAL1", 256 * 10));
    // Y is a signed byte stored in an unsigned one: 0xF6 is 246, and 246 - 256 = -10.
    ASSERT_TRUE(doc.SetVariable("YVAL0", BYTE{0xF6}));  // -10
    ASSERT_TRUE(doc.SetVariable("YVAL1", BYTE{10}));
    auto& page = Page();
    page.SetValues();
    page.ResetPageParamIcon();
    // The setup itself wrote these variables, so their marks are taken away first; a mark found
    // later then comes from the page.
    for (const char* name : {"CHARPV", "NUMPAIRS", "XVAL0", "YVAL0", "XVAL1", "YVAL1"})
        doc.SetVariableModified(name, false);
    page.UpdateDocument();
    for (const char* name : {"CHARPV", "NUMPAIRS", "XVAL0", "YVAL0", "XVAL1"})
        EXPECT_FALSE(doc.IsVariableModified(name)) << name;

    struct Case {
        const char* x;
        const char* y;
        const char* name;  // of the X written
        int value;
        const char* shown;
    } cases[] = {{"1.3", "1", "XVAL1", 332, "   1.2969"}, {"-1.3", "-1", "XVAL1", -332, "  -1.2969"}};
    // 1.3 * 256 = 332.8 is cut to 332, and -332.8 to -332: toward zero, not down to -333. Both
    // points land at index 1, the first between -10 and 10, the second between -10 and 1.3, which
    // moves on to index 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Enter(page, c.x, c.y);
        page.UpdateDocument();
        int value = 0;
        ASSERT_TRUE(doc.GetVariable(c.name, &value));
        EXPECT_EQ(value, c.value);
        // Read back from the document, the table shows the stored step and not the typed number:
        // 332 / 256 = 1.296875, shown as 1.2969.
        page.SetValues();
        // The fifth character of the name is the index of the point, which is also its row; this
        // works for indexes of one digit.
        EXPECT_EQ(std::string(static_cast<CListCtrl*>(page.GetDlgItem(2180))->GetItemText(c.name[4] - '0', 0).GetString()),
                  c.shown);
    }
    // After the edits: every point below the count, then the count and the type, are marked.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(doc.IsVariableModified(("XVAL" + std::to_string(i)).c_str())) << i;
        EXPECT_TRUE(doc.IsVariableModified(("YVAL" + std::to_string(i)).c_str())) << i;
    }
    // Two points and two adds make four, so index 4 lies beyond the count and stays untouched.
    EXPECT_FALSE(doc.IsVariableModified("XVAL4"));
    EXPECT_TRUE(doc.IsVariableModified("NUMPAIRS"));
    EXPECT_TRUE(doc.IsVariableModified("CHARPV"));
}

// The mode is looked at when the curve is chosen, not just when the page is shown. On line a
// refusal has to put the former curve type back; off line there is no block whose mode could
// matter, and the choice goes through.
TEST_F(CharacterizationPO, TheFieldbusPageRefusesTheCustomCurveOutsideOutOfServiceAndTakesItOffLine)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "on line" : "off line");
        Open(Bus::Fieldbus, online);
        ASSERT_FALSE(HasFatalFailure());
        if (online) {
            // Both blocks out of service when the page opens, the transducer block back in
            // automatic when the custom curve is chosen.
            for (const char* block : {"Block[2]", "Block[3]"})
                ASSERT_TRUE(Doc().SetVariable((std::string(block) + ".MODE_BLK.Target").c_str(), "OOS"));
        }
        auto& page = Page<C730CharacterizationFFPage>();
        // Lets the page take up the modes just set, which on line enables the box of curve types.
        page.OnSetActive();
        ASSERT_TRUE(::IsWindowEnabled(Control(page, 2159)));
        // OnSetActive is not called again, so the box is still enabled and the refusal has to come
        // from the choice itself.
        if (online)
            ASSERT_TRUE(Doc().SetVariable("Block[2].MODE_BLK.Target", "Auto"));
        const BYTE before = page.GetCurveType();
        // Were the custom curve already the current one, choosing it would prove nothing.
        ASSERT_NE(before, 4);
        const size_t messages = Messages().size();
        // The fourth entry of the box is the custom curve, curve type 4.
        EXPECT_TRUE(orvplat::user::SelectCombo(Control(page, 2159), 3));
        orvplat::PumpUntilIdle();
        if (online) {
            ASSERT_EQ(Messages().size(), messages + 1);
            EXPECT_EQ(LastMessage(), "The Custom Curve can be chosen only while the TB block is in the mode OOS.");
            EXPECT_EQ(page.GetCurveType(), before);
            // The table belongs to the custom curve and stays disabled with the choice refused.
            EXPECT_FALSE(::IsWindowEnabled(Control(page, 2180)));
        } else {
            EXPECT_EQ(Messages().size(), messages);
            EXPECT_EQ(page.GetCurveType(), 4);
            EXPECT_TRUE(::IsWindowEnabled(Control(page, 2180)));
            // Four decimals for Y as well.
            Row(page, 0);
            Enter(page, "55.5", "44.25");
            // The other rows are the document's own and not set here, so the new row is looked for
            // by its text and not by its position.
            bool found = false;
            for (const std::string& r : Rows(page))
                found = found || r == "  55.5000|  44.2500";
            EXPECT_TRUE(found);
            EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("characterization_ff.png")));
        }
    }
}

TEST_F(CharacterizationPO, TheCurveFileIsSavedAndLoadedThroughTheButtons)
{
    FileAgent files;
    // Puts the agent in place for as long as this object lives; the agent is declared first and so
    // outlives it.
    orvplat::ScopedUserAgent scoped{files};
    Open(Bus::Hart, true, [](devsim::Devsim& d) { CurveOn(d, 2); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(session->PrivateDialogs(true), S_OK);
    auto& page = Page();
    const std::string path = std::string(::testing::TempDir()) + "/w41-curve.chr";
    files.file = path;
    EXPECT_TRUE(orvplat::user::Click(Control(page, 2244)));
    orvplat::PumpUntilIdle();
    ASSERT_FALSE(files.requests.empty());
    // The save button asks for a file to write, the load button further down for one to open.
    EXPECT_FALSE(files.requests.back().open);
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
        // One byte of curve type, four bytes of count with the lowest first, then five bytes per
        // point: X as a float and Y as a signed byte. Two points make 5 + 2 * 5 = 15 bytes; 100.0
        // as a float is 0x42C80000, hence the 0xC8, 0x42 near the end.
        EXPECT_EQ(bytes, (std::vector<unsigned char>{0xFD, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x42, 3}));
    }
    EXPECT_EQ(CurveChanged(), 0);  // saving changes nothing

    // A file of three points with an X that is no step of 1/256: loaded as the device holds it.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const unsigned char head[] = {0xFD, 3, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(head), 5);
        // X and Y are written one by one, since a struct of both would carry padding bytes into
        // the file.
        for (const auto& [x, y] : {std::pair<float, signed char>{0.0f, 0}, {1.3f, 1}, {100.0f, 9}}) {
            out.write(reinterpret_cast<const char*>(&x), 4);
            out.write(reinterpret_cast<const char*>(&y), 1);
        }
    }
    EXPECT_TRUE(orvplat::user::Click(Control(page, 2243)));
    orvplat::PumpUntilIdle();
    EXPECT_TRUE(files.requests.back().open);
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"   0.0000|   0", "   1.2969|   1", " 100.0000|   9"}));
    // 332 / 256 has an exact float value, so the plain comparison holds. The page itself keeps the
    // step, not the 1.3 of the file.
    EXPECT_EQ(page.GetX(1), 1.296875f);
    EXPECT_EQ(CurveChanged(), 1);
    // No UpdateDocument is called here: loading marks the variables at once, while a typed point
    // waits for the update.
    for (const char* name : {"CHARPV", "NUMPAIRS", "XVAL2", "YVAL2"})
        EXPECT_TRUE(Doc().IsVariableModified(name)) << name;
    EXPECT_FALSE(Doc().IsVariableModified("XVAL3"));
    EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("characterization_hart.png")));

    // Damaged files change neither the page nor the document.
    page.UpdateDocument();
    page.ResetPageParamIcon();
    const std::vector<std::string> rows = Rows(page);
    // The first file ends inside its five byte head, the second has a count of 0xFFFFFFFE, which
    // is -2 when read as signed, and the third says 33 points, one more than the page holds.
    for (const std::vector<unsigned char>& bad :
         {std::vector<unsigned char>{0xFD, 3, 0}, {0xFD, 0xFE, 0xFF, 0xFF, 0xFF}, {0xFD, 33, 0, 0, 0}}) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the click reads them.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
        EXPECT_TRUE(orvplat::user::Click(Control(page, 2243)));
        orvplat::PumpUntilIdle();
        EXPECT_EQ(LastMessage(), Res(28562));
        EXPECT_EQ(Rows(page), rows);
        EXPECT_EQ(CurveChanged(), 0);
        // The count of the curve loaded before is still there: the file is checked as a whole
        // before anything is taken from it.
        BYTE count = 0;
        EXPECT_TRUE(Doc().GetVariable("NUMPAIRS", &count));
        EXPECT_EQ(count, 3);
    }
    std::filesystem::remove(path);

    // Without dialogs of its own: save writes the default file in the folder and tells its
    // path; load tells it cannot choose and opens nothing.
    ASSERT_EQ(session->PrivateDialogs(false), S_OK);
    const CString folder = COrvRegistryManager::GetFolder(COrvRegistryManager::folderLogfile);
    const CString defaultFile = COrvRegistryManager::FolderFile(folder, "characterization_QLM.chr");
    // The message is compared with the path as the module writes it; the file system calls get it
    // with slashes, which separate folders on every platform.
    std::string onDisk = defaultFile.GetString();
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    if (!folder.IsEmpty())
        std::filesystem::create_directories(std::filesystem::path(onDisk).parent_path());
    // The number of dialogs so far; it must be the same after both clicks.
    const size_t asked = files.requests.size();
    EXPECT_TRUE(orvplat::user::Click(Control(page, 2244)));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(LastMessage(), Res(28563) + defaultFile.GetString());
    EXPECT_TRUE(std::filesystem::exists(onDisk)) << onDisk;
    std::filesystem::remove(onDisk);
    EXPECT_TRUE(orvplat::user::Click(Control(page, 2243)));
    orvplat::PumpUntilIdle();
    const std::vector<std::string> m = Messages();
    ASSERT_GE(m.size(), 2u);
    // A refused load gives two messages, first why no file can be chosen, then that no curve was
    // read.
    EXPECT_EQ(m[m.size() - 2], Res(28561));
    EXPECT_EQ(m.back(), Res(28562));
    EXPECT_EQ(files.requests.size(), asked);
    EXPECT_EQ(Rows(page), rows);
}

}  // namespace

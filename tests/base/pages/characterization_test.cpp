// The characterization page base under a test page with a numeric curve of its own (the
// device's limits: at most 32 points, at least 2), shown standalone on dialog 281: the enabling
// rules, add, modify and delete with their messages, and the faults of the flow that the base
// mends (no action position, no selection, a refused replacement, the add limit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/pages/CharacterizationPage.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/win32/useractions.h"
#include "tests/base/satellite_fixture.h"
#include "tests/po/po_fixture.h"
#include "tests/support/framedialog.h"

namespace {

// Control ids on dialog 281. The two pairs run in opposite order: the Y edit comes before the X
// edit (2165, 2166), but the X spin comes before the Y spin (2168, 2170), so an id must not be
// worked out from its neighbour.
constexpr int kAdd = 2155;
constexpr int kModify = 2156;
constexpr int kDelete = 2157;
constexpr int kLoad = 2243;
constexpr int kSave = 2244;
constexpr int kCurveType = 2159;
constexpr int kPointCount = 2162;
constexpr int kEditY = 2165;
constexpr int kEditX = 2166;
constexpr int kSpinX = 2168;
constexpr int kSpinY = 2170;
constexpr int kPoints = 2180;

// The curve type that opens the editing. It has to match the number before "Custom" in the list
// that OnInitDialog gives the combo box, and it is the value handed to the base's OnInitDialog.
constexpr BYTE kCustom = 3;

using Curve = std::vector<std::pair<float, float>>;

// A deriving page as the device's are: its curve beside the base's texts, X ascending, both
// values from 0 to 100.
class CTestCurvePage : public CCharacterizationPage {
public:
    // Fills the base's text arrays from the curve, so that both start with the same rows in the
    // same order. The number of points is not checked here; a caller has to stay within the base's
    // table. A value of 50 becomes the text "50.00", which is why the expected texts in the tests
    // carry two decimals.
    CTestCurvePage(OrvFDT::FDTXmtrDoc* doc, const Curve& points, int curveType, bool setsPosition = true)
        : CCharacterizationPage(doc, 32, 2), curve(points), setsPosition(setsPosition)
    {
        // The add limit is a member of its own beside the maximum of 32 passed to the base, so
        // SetAddLimit can raise it without touching that maximum.
        m_nAddLimit = 32;
        m_nCurveType = curveType;
        m_nPointCount = static_cast<int>(curve.size());
        for (size_t i = 0; i < curve.size(); ++i) {
            std::snprintf(m_szXText[i], kPointTextSize, "%.2f", curve[i].first);
            std::snprintf(m_szYText[i], kPointTextSize, "%.2f", curve[i].second);
        }
    }
    // The base goes first, then the combo box gets its entries, and only then does
    // UpdateData(FALSE) move the members into the controls, so the curve type finds its entry in
    // the list. The enabling comes last because it depends on the curve type shown.
    BOOL OnInitDialog() override
    {
        const BOOL result = CCharacterizationPage::OnInitDialog(kCustom);
        m_cbCurveType.Initialize(CString("1~Linear~2~Square root~3~Custom~"));
        UpdateData(FALSE);
        EnableCustomCurveCtrl();
        return result;
    }
    // Writes the entered texts straight into the base's members and leaves the edit controls
    // alone. The add and modify handlers work from these members, so a test can set both values
    // without typing. Text that is too long is cut to the buffer.
    void Enter(const char* x, const char* y)
    {
        std::snprintf(m_szEnteredX, kEnteredTextSize, "%s", x);
        std::snprintf(m_szEnteredY, kEnteredTextSize, "%s", y);
    }
    // Returns nonzero when the entered X is already in the curve, and leaves in m_nActionPos the
    // place the other overrides use. With X at 0, 50 and 100, an entry of 25 stops at index 1 and
    // returns 0, so the new point goes in before 50; an entry of 50 also stops at 1 but returns 1.
    // An X above 100 would give 3, the end of the curve.
    int FindEntry() override
    {
        // Plays a page that reports "not found" without saying where the point belongs;
        // m_nActionPos keeps whatever the base left in it.
        if (!setsPosition)
            return 0;
        const float x = static_cast<float>(std::atof(m_szEnteredX));
        size_t i = 0;
        while (i < curve.size() && curve[i].first < x)
            ++i;
        m_nActionPos = static_cast<int>(i);
        // The bound is tested first, because i equals the size when every X is smaller than the
        // entry. The exact comparison of floats works since both sides come from short decimal
        // numbers converted to the same type.
        return i < curve.size() && curve[i].first == x;
    }
    // Relies on FindEntry having set m_nActionPos between 0 and the size of the curve; the size
    // itself is allowed and appends.
    void InsertEntry() override
    {
        curve.insert(curve.begin() + m_nActionPos,
                     {static_cast<float>(std::atof(m_szEnteredX)), static_cast<float>(std::atof(m_szEnteredY))});
    }
    // Needs a position below the size of the curve: unlike an insert, an erase at the end is
    // undefined.
    void DeleteEntry() override { curve.erase(curve.begin() + m_nActionPos); }
    // Both ends count as valid, so 0 and 100 pass and 140 is refused.
    int ValidAddValue() override
    {
        const double x = std::atof(m_szEnteredX), y = std::atof(m_szEnteredY);
        return x >= 0 && x <= 100 && y >= 0 && y <= 100;
    }
    // Accepts everything, so a modify that is refused in these tests was stopped by the add checks
    // or by the search for a duplicate X.
    int ValidModifyValue() override { return 1; }
    // Counts the call before handing on to the base, which shows that a click arrives at the
    // override and that the base's work still follows.
    void OnAdd() override
    {
        ++adds;
        CCharacterizationPage::OnAdd();
    }
    // Does not call the base, so a click on Load leaves nothing behind but the count.
    void OnLoad() override { ++loads; }
    void SetAddLimit(int limit) { m_nAddLimit = limit; }
    CListCtrl& Table() { return m_lcPoints; }
    HWND SpinBuddy() { return m_spinX.GetBuddy() ? m_spinX.GetBuddy()->m_hWnd : nullptr; }
    // Reads the base's text arrays, not the curve and not the list control. The tests compare all
    // three, since each could fall out of step with the others.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_nPointCount; ++i)
            texts.push_back(std::string(m_szXText[i]) + "/" + m_szYText[i]);
        return texts;
    }

    Curve curve;
    bool setsPosition;
    int adds = 0;
    int loads = 0;
};

class CharacterizationTest : public basetest::SatelliteTest {
protected:
    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        doc.ConnectDTMPO(&frame);
    }
    // The window goes while its page object still exists, then the object, and both before the
    // base fixture is torn down. The null check covers a test that ended before it showed a page.
    void TearDown() override
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        basetest::SatelliteTest::TearDown();
    }
    // Can be called several times in one test. Each call destroys the page before it, so a pointer
    // from an earlier call must be replaced by the new one. The checks are EXPECT because the
    // fatal ASSERT forms cannot be used in a function that returns a value.
    CTestCurvePage* Show(const Curve& points, int curveType = kCustom, bool setsPosition = true)
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page = std::make_unique<CTestCurvePage>(&doc, points, curveType, setsPosition);
        EXPECT_TRUE(page->Create(281, &host.window));
        page->ShowWindow(SW_SHOW);
        return page.get();
    }
    // X and Y are both three times the index, so 32 points end at 93 and 33 points at 96. That
    // keeps the values ascending and within 100, and leaves free X values between the points and
    // above them.
    static Curve Points(int n)
    {
        Curve c;
        for (int i = 0; i < n; ++i)
            c.push_back({static_cast<float>(i * 3), static_cast<float>(i * 3)});
        return c;
    }
    HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    std::string Text(int id) const
    {
        char text[64] = {};
        ::GetWindowText(Item(id), text, sizeof text);
        return text;
    }
    // Asks the list control itself, so a row missing from the display shows up even when the
    // base's point count is right.
    int Rows() const { return static_cast<int>(::SendMessage(Item(kPoints), LVM_GETITEMCOUNT, 0, 0)); }
    std::string Cell(int row, int column) const { return page->Table().GetItemText(row, column).Str(); }
    bool Select(int row) { return orvplat::user::SelectListItem(Item(kPoints), row); }
    // The engineer types into an edit field (which takes the focus).
    void Type(int id, const char* text) { ASSERT_TRUE(orvplat::user::Type(Item(id), text)); }
    std::vector<std::string> Messages() const { return agent.shown; }
    // Loads the expected message from the string resources, with the argument put in where one is
    // given, so the tests name messages by id and do not repeat their wording.
    std::string Satellite(UINT id, const char* argument = nullptr) const
    {
        CString text;
        if (argument)
            AfxFormatString1(text, id, argument);
        else
            text.LoadString(id);
        return text.Str();
    }

    orvtest::DialogAgent agent;
    // Declared after the agent it refers to, so it is built later and destroyed earlier than the
    // agent.
    orvplat::ScopedUserAgent scopedAgent{agent};
    OrvFDT::FDTXmtrDoc doc;
    orvtest::CEmptyFrameDialog frame;
    potest::PageHost host{560, 360};
    std::unique_ptr<CTestCurvePage> page;
};

TEST_F(CharacterizationTest, TheTableShowsThePointsAndACustomCurveOffersTheEditing)
{
    Show({{0, 0}, {50, 40}, {100, 100}});
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(1, 0), "50.00");
    EXPECT_EQ(Cell(1, 1), "40.00");
    EXPECT_EQ(Text(kPointCount), "3");
    EXPECT_EQ(Text(kCurveType), "3");
    // Row 0 is chosen: its values in the edit fields.
    EXPECT_EQ(page->GetSelectedRow(), 0);
    EXPECT_EQ(Text(kEditX), "0.00");
    EXPECT_TRUE(Enabled(kEditX) && Enabled(kSpinY) && Enabled(kDelete));
    EXPECT_EQ(::GetDlgCtrlID(reinterpret_cast<HWND>(::SendMessage(Item(kSpinX), UDM_GETBUDDY, 0, 0))), kEditX);
    // Starting from -1 makes the checks fail if the spin never fills in its range.
    int lo = -1, hi = -1;
    ::SendMessage(Item(kSpinY), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(page->m_hWnd, potest::PicturePath("characterization_base.png"), &error))
        << error;
}

TEST_F(CharacterizationTest, ANonCustomCurveDisablesTheTableTheEditsTheSpinsAndAllButtons)
{
    Show({{0, 0}, {100, 100}}, 1);
    for (int id : {kPoints, kEditX, kEditY, kSpinX, kSpinY, kAdd, kModify, kDelete, kLoad, kSave})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(::GetWindowLong(Item(kPoints), GWL_STYLE) & LVS_SHOWSELALWAYS, 0);
}

TEST_F(CharacterizationTest, TypingOffersAddBelowTheMaximumAndDeleteAboveTheMinimum)
{
    // The counts sit on the limits: 2 is the minimum, where nothing may be deleted, 31 still has
    // room for one point, and 32 is full.
    struct Case {
        int points;
        bool add, remove;
    } cases[] = {{2, true, false}, {3, true, true}, {31, true, true}, {32, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Show(Points(c.points));
        Type(kEditY, "7");
        EXPECT_EQ(Enabled(kAdd), c.add);
        EXPECT_TRUE(Enabled(kModify));
        EXPECT_EQ(Enabled(kDelete), c.remove);
    }
    // A text the page itself puts there, the focus elsewhere, offers nothing.
    ::SetFocus(Item(kPoints));
    ::SetWindowText(Item(kEditX), "12");
    EXPECT_FALSE(Enabled(kAdd) || Enabled(kModify) || Enabled(kDelete));
}

TEST_F(CharacterizationTest, AddPutsThePointInItsPlaceAndTheChecksStopItWithTheirMessages)
{
    CTestCurvePage* p = Show({{0, 0}, {50, 40}, {100, 100}});
    p->Enter("25.00", "20.00");
    ASSERT_TRUE(orvplat::user::Click(Item(kAdd)));
    EXPECT_EQ(p->adds, 1) << "the click reaches the deriving page's OnAdd";
    EXPECT_EQ(p->Texts(), (std::vector<std::string>{"0.00/0.00", "25.00/20.00", "50.00/40.00", "100.00/100.00"}));
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(Cell(1, 0), "25.00");
    EXPECT_EQ(Cell(1, 1), "20.00");
    EXPECT_EQ(p->curve.size(), 4u);
    EXPECT_TRUE(p->GetModified());
    EXPECT_TRUE(Messages().empty());

    struct Case {
        const char* x;
        const char* y;
        std::string message;
    } refused[] = {
        {"50.00", "10.00", Satellite(34515, "50.00")},  // the X exists
        {"60.00", "140.00", Satellite(34667)},          // the curve refuses the value
    };
    // The curve holds four points by now, the added 25 included. An X of 50 is found as a
    // duplicate; 60 is free, but its Y of 140 is over 100. The messages are cleared before each
    // case so that exactly one is expected.
    for (const Case& c : refused) {
        agent.shown.clear();
        p->Enter(c.x, c.y);
        p->OnAdd();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.x;
        EXPECT_EQ(p->GetPointCount(), 4);
        EXPECT_EQ(p->curve.size(), 4u);
        EXPECT_EQ(Rows(), 4);
    }
    // A point text keeps at most nine characters.
    p->Enter("12.3456789", "1");
    p->OnAdd();
    // The entry has ten characters and loses the last one. Its X lies between 0 and 25, hence
    // index 1.
    EXPECT_EQ(p->Texts()[1], "12.345678/1");
}

TEST_F(CharacterizationTest, AtTheAddLimitAnAddShowsTheFullTableAndChangesNothing)
{
    CTestCurvePage* p = Show(Points(32));
    // 99.50 is in range and above the last X of 93, so nothing but the limit can refuse it.
    p->Enter("99.50", "99.50");
    p->OnAdd();
    EXPECT_EQ(Messages(), std::vector<std::string>{Satellite(34514)});
    EXPECT_EQ(p->GetPointCount(), 32);
    EXPECT_EQ(p->curve.size(), 32u);
    EXPECT_FALSE(p->GetModified());

    // The limit never goes past the table's 64 entries, whatever a deriving page sets.
    p = Show(Points(33));
    p->SetAddLimit(100);
    // The X values run from 99.5 down to 60.5 and never meet a multiple of 3, so none is a
    // duplicate. Starting from 33 points, 31 adds fill the 64 entries and the other nine must be
    // refused.
    for (int i = 0; i < 40; ++i) {
        CString x;
        x.Format("%d.5", 99 - i);
        p->Enter(x.GetString(), "1");
        p->OnAdd();
    }
    EXPECT_EQ(p->GetPointCount(), CCharacterizationPage::kTablePoints);
}

TEST_F(CharacterizationTest, WithoutAnActionPositionTheAddIsRefused)
{
    CTestCurvePage* p = Show({{0, 0}, {100, 100}}, kCustom, false);
    // The point is free and in range, so the refusal can come only from the missing position. It
    // uses the same message as a value the curve refuses.
    p->Enter("50.00", "50.00");
    p->OnAdd();
    EXPECT_EQ(Messages(), std::vector<std::string>{Satellite(34667)});
    EXPECT_EQ(p->GetPointCount(), 2);
    EXPECT_EQ(p->curve.size(), 2u);
}

TEST_F(CharacterizationTest, DeleteTakesTheSelectedPointAndWithoutASelectionDoesNothing)
{
    CTestCurvePage* p = Show({{0, 0}, {50, 40}, {100, 100}});
    ASSERT_TRUE(Select(1));
    ASSERT_TRUE(orvplat::user::Click(Item(kDelete)));
    EXPECT_EQ(p->Texts(), (std::vector<std::string>{"0.00/0.00", "100.00/100.00"}));
    EXPECT_EQ(p->curve, (Curve{{0, 0}, {100, 100}}));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Text(kPointCount), "2");
    EXPECT_EQ(page->GetSelectedRow(), 1) << "the row now at the place is chosen";

    // The last row went: no row is selected any more, and a delete does nothing.
    p->OnDelete();
    // Calling the handler directly goes past the button and its enabling rule, so the minimum of 2
    // does not stop this delete and one point is left.
    EXPECT_EQ(p->GetPointCount(), 1);
    // The earlier deletes are cleared from the flag, so the check at the end speaks for the delete
    // without a selection alone.
    p->SetModified(FALSE);
    p->OnDelete();
    EXPECT_EQ(p->GetPointCount(), 1);
    EXPECT_EQ(p->curve.size(), 1u);
    EXPECT_FALSE(p->GetModified());
}

TEST_F(CharacterizationTest, ModifyReplacesThePointAndARefusedReplacementKeepsIt)
{
    CTestCurvePage* p = Show({{0, 0}, {50, 40}, {100, 100}});
    ASSERT_TRUE(Select(1));
    // The same X with a new Y.
    Type(kEditY, "45");
    // The typing was needed to offer the Modify button. The entered texts are then set directly,
    // which is why the row reads 45.00 and not 45. Keeping its own X must not count as a
    // duplicate.
    p->Enter("50.00", "45.00");
    ASSERT_TRUE(orvplat::user::Click(Item(kModify)));
    EXPECT_EQ(p->Texts()[1], "50.00/45.00");
    EXPECT_EQ(p->curve[1], (std::pair<float, float>{50, 45}));
    EXPECT_TRUE(Messages().empty());

    // An X that another row holds.
    ASSERT_TRUE(Select(1));
    p->Enter("100.00", "45.00");
    p->OnModify();
    EXPECT_EQ(Messages(), std::vector<std::string>{Satellite(34515, "100.00")});
    EXPECT_EQ(p->Texts()[1], "50.00/45.00");

    // A replacement the add checks refuse: the point stays as it was, in its place.
    agent.shown.clear();
    ASSERT_TRUE(Select(1));
    p->SetModified(FALSE);
    // The X of 60 is free and ValidModifyValue accepts it, so the refusal comes late, from the add
    // check on 140. Texts, curve, rows, selection and modified flag must all be as before.
    p->Enter("60.00", "140.00");
    p->OnModify();
    EXPECT_EQ(Messages(), std::vector<std::string>{Satellite(34667)});
    EXPECT_EQ(p->Texts(), (std::vector<std::string>{"0.00/0.00", "50.00/45.00", "100.00/100.00"}));
    EXPECT_EQ(p->curve, (Curve{{0, 0}, {50, 45}, {100, 100}}));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(1, 1), "45.00");
    EXPECT_FALSE(p->GetModified());
    EXPECT_EQ(page->GetSelectedRow(), 1);

    // Without a selected row there is nothing to modify.
    p = Show({});
    p->Enter("10.00", "10.00");
    p->OnModify();
    EXPECT_EQ(p->GetPointCount(), 0);
}

TEST_F(CharacterizationTest, TheSpinsStepsStayInThePageAndLoadReachesTheDerivingPage)
{
    CTestCurvePage* p = Show({{0, 0}, {100, 100}});
    // A spin reports its steps to the parent as WM_VSCROLL with its own handle in the last
    // parameter, where the window's own scroll bar sends zero. A page that mixed the two up would
    // scroll when the engineer steps a value.
    const int before = ::GetScrollPos(p->m_hWnd, SB_VERT);
    EXPECT_EQ(::SendMessage(p->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(Item(kSpinX))),
              0);
    EXPECT_EQ(::GetScrollPos(p->m_hWnd, SB_VERT), before);
    ASSERT_TRUE(orvplat::user::Click(Item(kLoad)));
    EXPECT_EQ(p->loads, 1);
}

}  // namespace

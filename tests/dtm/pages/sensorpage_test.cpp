// The two sensor pages on the transmitter's document without a presentation object: which rows
// can be changed with the factory tree closed and open, what an apply writes with and without
// a window, the limit kept from the factory configuration, the shared icon of the limit and
// its unit, and the measuring task gated by the fieldbus blocks' modes.
#include <memory>
#include <string>

#include "display_pages.h"
#include "dtm/pages/X730SensorPage.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::PageWindow;
using pagetest::Text;
using R = CDisplayCtrlRecord;

// The state of each row's control: 0 disabled, 1 editable, 2 read-only.
std::string States(CX730SensorPage& page)
{
    // One character per row in row order, so a character's index in the result is the row's index.
    // The state is read from the control's first child window where it has one, as the edit inside
    // a combo box has, and otherwise from the control itself.
    std::string states;
    for (int i = 0; i < page.Rows().GetSize(); ++i) {
        const HWND ctrl = ::GetDlgItem(page.m_hWnd, page.Rows()[i].GetCtrlId());
        const HWND edit = ::GetWindow(ctrl, GW_CHILD);
        const HWND shown = edit ? edit : ctrl;
        const bool readOnly = (::GetWindowLong(shown, GWL_STYLE) & ES_READONLY) != 0;
        // The order of the tests matters: a disabled control counts as 0 even when its style is
        // read-only. IsWindowEnabled reports only a window's own state, so an edit that is still
        // enabled inside a disabled control needs the second check to come out as 0 instead of 1.
        states += !::IsWindowEnabled(shown) ? '0' : readOnly ? '2' : (::IsWindowEnabled(ctrl) ? '1' : '0');
    }
    return states;
}

// Gives an empty string when the control is missing or nothing is selected (CB_ERR is -1), so a
// comparison with an expected entry fails instead of the test crashing.
std::string Selected(CWnd& page, int id)
{
    auto* box = static_cast<CComboBox*>(page.GetDlgItem(id));
    CString text;
    if (box && box->GetCurSel() >= 0)
        box->GetLBText(box->GetCurSel(), text);
    return text.GetString();
}

class SensorPageTest : public pagetest::PagesTest {
protected:
    // Returns either page through the common base, so that one test body can run over both; the
    // null argument is the absent presentation object.
    static std::unique_ptr<CX730SensorPage> Make(CQLM730Doc* doc, bool second, bool editable)
    {
        if (second)
            return std::make_unique<CX730SBSensorPage>(doc, nullptr, editable);
        return std::make_unique<CX730SASensorPage>(doc, nullptr, editable);
    }
};

// The strings read row by row: on the first page 212211111 means that the type, the limit and the
// limit's unit (rows 0, 2 and 3) stay read-only even with the factory tree open, while rows 4 to 8
// become editable. The second page has one row more, hence ten characters.
TEST_F(SensorPageTest, OnlyTheMeasuringTaskChangesUnlessTheFactoryTreeIsOpen)
{
    struct Case {
        bool second;
        bool editable;
        UINT dialog;
        int help;
        const char* states;
    } cases[] = {
        {false, false, 1018, 0x203FA, "212222222"},
        {false, true, 1018, 0x203FA, "212211111"},
        {true, false, 1020, 0x203FC, "2122222222"},
        {true, true, 1020, 0x203FC, "2122111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + (c.editable ? " open" : " closed"));
        auto doc = Document(devsim::Bus::Hart);
        // The document's sensor code and SENPLT are set to the same value, so the type row has the
        // entry of the page under test to select.
        doc->m_nSensorCode = c.second ? 18 : 12;
        ASSERT_TRUE(doc->SetVariable("SENPLT", BYTE(doc->m_nSensorCode)));
        auto page = Make(doc.get(), c.second, c.editable);
        EXPECT_EQ(page->GetHelpID(), c.help);
        // The read-only mode forced on a closed page does not reach the measuring task: its
        // character is 1 in all four strings.
        EXPECT_EQ(page->ForcedMode(), c.editable ? R::kNoForcedMode : R::modeReadOnly);
        PageWindow window;
        ASSERT_TRUE(window.Show(*page, c.dialog));
        EXPECT_EQ(States(*page), c.states);
        const int type = page->Rows()[0].GetCtrlId();
        EXPECT_EQ(Selected(*page, type), c.second ? "734SB" : "734SA");
        EXPECT_EQ(Selected(*page, page->Rows()[1].GetCtrlId()), "Level");
        // The limit is shown with three decimals: the document's 39.2266 appears as 39.227.
        EXPECT_EQ(Text(*page, page->Rows()[2].GetCtrlId()), "39.227");
        EXPECT_EQ(Selected(*page, page->Rows()[3].GetCtrlId()), "N");
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
}

TEST_F(SensorPageTest, AClosedPageWritesOnlyTheMeasuringTaskAlsoAfterTheProgramChangedTheLimit)
{
    auto doc = Document(devsim::Bus::Hart);
    PageWindow window;
    CX730SASensorPage page(doc.get(), nullptr, false);
    ASSERT_TRUE(window.Show(page, CX730SASensorPage::kDialogId));
    // A read-only edit refuses typing but still takes text set by the program. This puts 12.5 on
    // the screen in a row the page must not write.
    page.SetDlgItemText(3658, "12.5");
    ASSERT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, 3656), "Interface"));
    // The flags are cleared just before the write-back, so a flag found set afterwards comes from
    // UpdateDocument and not from the set-up or from filling the page.
    for (const char* name : {"SENPLT", "MEATASK", "USL", "EGUUSL", "DISHEAD", "NPRESS", "FLFAC", "HEADMAT", "TUBEMAT"})
        doc->SetVariableModified(name, false);
    page.UpdateDocument();
    for (const char* name : {"SENPLT", "USL", "EGUUSL", "DISHEAD", "NPRESS", "FLFAC", "HEADMAT", "TUBEMAT"})
        EXPECT_FALSE(doc->IsVariableModified(name)) << name;
    EXPECT_TRUE(doc->IsVariableModified("MEATASK"));
    EXPECT_EQ(Byte(*doc, "MEATASK"), 2);
    float usl = 0.0f;
    ASSERT_TRUE(doc->GetVariable("USL", &usl));
    // The document still holds its own limit, not the 12.5 on the screen. The tolerance is there
    // because 39.2266 has no exact float value.
    EXPECT_NEAR(usl, 39.2266f, 1e-5);
}

TEST_F(SensorPageTest, WithoutAWindowThePageWritesItsEditableRowsFromTheRecords)
{
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "open" : "closed");
        auto doc = Document(devsim::Bus::Hart);
        // Set before SetValues, so the record of this row holds 3 when the document is later
        // changed to 0.
        ASSERT_TRUE(doc->SetVariable("NPRESS", BYTE(3)));
        CX730SASensorPage page(doc.get(), nullptr, editable);
        page.SetValues();
        EXPECT_FALSE(page.m_hWnd);
        // The document changes behind the page; the apply writes what the records hold, only
        // for the rows the page could change.
        ASSERT_TRUE(doc->SetVariable("MEATASK", BYTE(2)));
        ASSERT_TRUE(doc->SetVariable("NPRESS", BYTE(0)));
        ASSERT_TRUE(doc->SetVariable("SENPLT", BYTE(18)));
        ASSERT_TRUE(doc->SetVariable("EGUUSL", BYTE(7)));
        ASSERT_TRUE(doc->SetVariable("USL", 5.0f));
        page.UpdateDocument();
        // The measuring task goes back from 2 to the 1 its record took in SetValues, in both
        // rounds. NPRESS goes back to 3 only on the open page; on the closed one the document's 0
        // stays.
        EXPECT_EQ(Byte(*doc, "MEATASK"), 1);
        EXPECT_EQ(Byte(*doc, "NPRESS"), editable ? 3 : 0);
        // Type, unit and limit are read-only even on the open page, so the values changed behind
        // it survive both rounds.
        EXPECT_EQ(Byte(*doc, "SENPLT"), 18);
        EXPECT_EQ(Byte(*doc, "EGUUSL"), 7);
        float usl = 0.0f;
        ASSERT_TRUE(doc->GetVariable("USL", &usl));
        EXPECT_EQ(usl, 5.0f);
    }
}

TEST_F(SensorPageTest, TheFactoryLimitIsShownAndKeptOverTheDocumentsLimit)
{
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second" : "first");
        auto doc = Document(devsim::Bus::Hart);
        doc->m_nSensorCode = second ? 18 : 12;
        // Without a window the value is only kept.
        auto page = Make(doc.get(), second, false);
        page->SetUpperSensorLimit(15.5f, 0.0f);
        EXPECT_FALSE(page->m_hWnd);
        EXPECT_TRUE(page->KeepsUpperLimit());
        // The limit reaches the row's record at once, before there is a control to show it; the
        // window opened below then starts with 15.500 and not with the document's limit.
        EXPECT_EQ(page->Rows()[CX730SensorPage::rowUpperLimit].GetFloatValue(), 15.5f);

        PageWindow window;
        ASSERT_TRUE(window.Show(*page, second ? 1020 : 1018));
        const int limit = page->Rows()[CX730SensorPage::rowUpperLimit].GetCtrlId();
        const int unit = page->Rows()[CX730SensorPage::rowLimitUnit].GetCtrlId();
        EXPECT_EQ(Text(*page, limit), "15.500");
        page->SetUpperSensorLimit(20.25f, 0.0f);
        EXPECT_EQ(Text(*page, limit), "20.250");
        // The new limit is marked against the value of the last reset, on the icon it shares
        // with its unit.
        EXPECT_EQ(page->GetCtrlModified(limit), OrvFDT::elementChanged);
        // The shared icon is visible although the unit itself is unchanged: one changed row of the
        // two is enough.
        EXPECT_EQ(page->GetCtrlModified(unit), OrvFDT::elementUnchanged);
        const int icon = second ? 3305 : 3292;
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, icon)));
        // A refill from the document would normally bring 39 into the row; the kept factory limit
        // must win over it.
        ASSERT_TRUE(doc->SetVariable("USL", 39.0f));
        page->SetValues();
        EXPECT_EQ(Text(*page, limit), "20.250");
        // Never written by the page.
        page->UpdateDocument();
        float usl = 0.0f;
        ASSERT_TRUE(doc->GetVariable("USL", &usl));
        EXPECT_EQ(usl, 39.0f);
    }
}

TEST_F(SensorPageTest, OnTheFieldbusTheMeasuringTaskFollowsTheBlockModesAndTravelsAsInt)
{
    // The page is open in both rounds, so the block modes alone make the difference. With target
    // 0x80 the states equal those of the open HART page; with 0x08 the second character turns from
    // 1 to 0, which means disabled, not read-only.
    for (bool oos : {false, true}) {
        SCOPED_TRACE(oos ? "out of service" : "automatic");
        commtest::ConnectedDoc<CQLM730Doc> ff(devsim::Bus::FFH1, [&](devsim::Devsim& d) {
            ASSERT_TRUE(d.Set("Block[2].MODE_BLK.Target", int64_t(oos ? 0x80 : 0x08)));
            ASSERT_TRUE(d.Set("Block[3].MODE_BLK.Target", int64_t(oos ? 0x80 : 0x08)));
            ASSERT_TRUE(d.Set("Block[2].MEATASK", int64_t(3)));
            ASSERT_TRUE(d.Set("Block[2].EGUUSL", int64_t(1137)));
        });
        ASSERT_TRUE(ff.connected);
        // Brings the block values set on the simulated device into the document, from which the
        // page is filled.
        ASSERT_TRUE(ff.comm().UploadAll()) << ff.comm().LastMessage().GetString();
        PageWindow window;
        CX730SASensorPage page(&ff.doc, nullptr, true);
        EXPECT_EQ(page.Rows()[1].GetKind(), R::kindIntCode);
        EXPECT_EQ(page.Rows()[3].GetListId(), 27968);
        ASSERT_TRUE(window.Show(page, CX730SASensorPage::kDialogId));
        // The task code 3 set in the block arrives as an int and selects "Density"; the unit code
        // 1137 is looked up in the fieldbus list checked above and gives "bar".
        EXPECT_EQ(page.Rows()[1].GetIntValue(), 3);
        EXPECT_EQ(Selected(page, 3656), "Density");
        EXPECT_EQ(Selected(page, 3733), "bar");
        EXPECT_EQ(Selected(page, 3654), "734SA fieldbus");
        // Only the measuring task is gated; the other rows keep their modes.
        EXPECT_EQ(States(page), oos ? "212211111" : "202211111");
        displaytest::Picture(window, oos ? "sensor_sa_fieldbus_factory_oos.png" : "sensor_sa_fieldbus_factory_automatic.png");
    }
}

TEST_F(SensorPageTest, TheSecondFieldbusPageClosedAndOpen)
{
    for (bool editable : {false, true}) {
        commtest::ConnectedDoc<CQLM730Doc> ff(devsim::Bus::FFH1, [](devsim::Devsim& d) {
            // On the fieldbus SENPLT carries 64 on top of the sensor code: 82 is 64 + 18. The
            // document's m_nSensorCode, set below, is the plain 18.
            ASSERT_TRUE(d.Set("Block[2].SENPLT", int64_t(82)));
            // Both blocks get the target that leaves the measuring task editable, so that the two
            // rounds differ only by the factory tree.
            ASSERT_TRUE(d.Set("Block[2].MODE_BLK.Target", int64_t(0x80)));
            ASSERT_TRUE(d.Set("Block[3].MODE_BLK.Target", int64_t(0x80)));
        });
        ASSERT_TRUE(ff.connected);
        ASSERT_TRUE(ff.comm().UploadAll()) << ff.comm().LastMessage().GetString();
        ff.doc.m_nSensorCode = 18;
        PageWindow window;
        CX730SBSensorPage page(&ff.doc, nullptr, editable);
        ASSERT_TRUE(window.Show(page, CX730SBSensorPage::kDialogId));
        EXPECT_EQ(Selected(page, 3690), "734SB fieldbus");
        // The same strings as for the second page on HART: closed, the measuring task alone can be
        // changed; open, rows 4 to 9 join it.
        EXPECT_EQ(States(page), editable ? "2122111111" : "2122222222");
        displaytest::Picture(window, editable ? "sensor_sb_fieldbus_factory.png" : "sensor_sb_fieldbus_closed.png");
    }
}

}  // namespace

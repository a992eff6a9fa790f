// The parameter-table binder on the transmitter's document: the display modes of the three
// tables for every sensor type code, forced modes, the control state each mode gives, the
// rows that do not apply, the protocol patch on each page's own copy, and which values are
// read back and written.
#include <cmath>
#include <string>
#include <vector>

#include "dtm/pages/X730ParamTable.h"
#include "pages_fixture.h"
#include "platform/mfc/ddx.h"
#include "platform/win32/useractions.h"
#include "tests/po/po_fixture.h"

namespace {

using R = CDisplayCtrlRecord;

// A page that shows one table's rows, each in a control of the row's kind, as the
// table-driven pages do: every record exchanged with the same code and forced mode.
class CTablePage : public OrvFDT::DTMPOPropertyPage {
public:
    // The template id 9100 is the one TemplateOf gives. The rows are patched here, on the page's
    // own copy, before anything is loaded, since the patch decides whether a code is read as a
    // byte or as an int.
    CTablePage(OrvFDT::FDTXmtrDoc* doc, const PageDescriptorRow* table) : DTMPOPropertyPage(doc, 9100, 0), rows(table)
    {
        rows.PatchProtocol(doc);
    }
    // Fills the records and leaves the controls alone; they show the values at the next
    // UpdateData(FALSE) or when the window is created. LoadValue returns false for a row that does
    // not apply, which is no error here.
    void SetValues() override
    {
        for (int i = 0; i < rows.GetSize(); ++i)
            rows[i].LoadValue(code, GetXmtrDoc());
    }
    void UpdateDocument() override
    {
        for (int i = 0; i < rows.GetSize(); ++i) {
            // The mode is settled before the store, because a record starts out editable. On a
            // page that was never exchanged, StoreValue would otherwise write the empty records
            // over the document.
            rows[i].SettleMode(code, forced);
            rows[i].StoreValue(code, GetXmtrDoc());
        }
    }
    // Runs in both directions. Besides moving the value, each row's exchange sets the record's
    // mode and the state of its control from the code and the forced mode.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DTMPOPropertyPage::DoDataExchange(pDX);
        for (int i = 0; i < rows.GetSize(); ++i)
            rows[i].Exchange(pDX, code, forced);
    }

    CDisplayCtrlTable rows;
    // Code 12 is one that the first sensor page applies to. A test that wants another code sets it
    // before the window is made, because filling and exchange both depend on it.
    int code = 12;
    int forced = R::kNoForcedMode;
};

// The page's template: a combo box with an edit part for each combo row, an edit for the
// others.
orvplat::DialogTemplate TemplateOf(const PageDescriptorRow* table)
{
    orvplat::DialogTemplate t;
    t.id = 9100;
    t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
    t.cx = 200;
    t.cy = 240;
    short y = 4;
    // The table ends at the row without a name. With 18 units a row, the eleven rows of the
    // displacer table start at 4 and the last at 184, within the height of 240.
    for (const PageDescriptorRow* row = table; row->pszParamName; ++row, y += 18) {
        // Both coded kinds give a combo box, so a template made from the shared table also fits a
        // page whose copy was patched from byte to int codes.
        const bool combo = row->nKind == R::kindByteCode || row->nKind == R::kindIntCode;
        t.items.push_back(combo ? potest::Item("combobox", row->nCtrlId, "", CBS_DROPDOWN | WS_VSCROLL, 80, y, 90, 60)
                                : potest::Item("edit", row->nCtrlId, "", ES_AUTOHSCROLL | WS_BORDER, 80, y, 90, 12));
    }
    return t;
}

// The control state a mode gives: 0 disabled, 1 enabled, 2 read-only (an enabled read-only
// edit; a disabled combo box with an enabled read-only edit part).
int StateOf(HWND ctrl)
{
    // Read-only is a style of the edit and not of its enabled state, so the two have to be asked
    // for separately.
    const auto readOnly = [](HWND w) { return (::GetWindowLong(w, GWL_STYLE) & ES_READONLY) != 0; };
    char cls[32] = {};
    ::GetClassName(ctrl, cls, sizeof cls);
    // Window class names ignore case, and the name reported may be spelled either way.
    if (std::string(cls) == "edit" || std::string(cls) == "Edit")
        return !::IsWindowEnabled(ctrl) ? 0 : readOnly(ctrl) ? 2 : 1;
    if (::IsWindowEnabled(ctrl))
        return 1;
    // The first child of a drop-down combo box is its edit part. A disabled box counts as
    // read-only only if that part is enabled and read-only; otherwise the whole control is
    // disabled.
    const HWND edit = ::GetWindow(ctrl, GW_CHILD);
    return edit && ::IsWindowEnabled(edit) && readOnly(edit) ? 2 : 0;
}

// An empty result means that nothing is selected, which the tests compare with "" directly.
std::string Selected(HWND combo)
{
    const int sel = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (sel < 0)
        return {};
    char text[128] = {};
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
    return text;
}

// A page is a local of its test while the host window is a member, so the page is destroyed before
// its host.
class ParamTableTest : public pagetest::PagesTest {
protected:
    struct Table {
        const char* name;
        const PageDescriptorRow* rows;
        int count;
        // Each row's modes for the codes 0 to 20, one digit a code.
        std::vector<std::pair<const char*, const char*>> modes;
    };
    // The expected modes are written out by hand, apart from the tables under test. A digit's
    // position is the code and its value the mode: 0 not applicable, 1 editable, 2 read-only. In
    // "000000220000220000000" the 2s stand at 6, 7, 12 and 13. The second sensor page applies to
    // 10, 11 and 18. Codes 19 and 20 are 0 in every row.
    static std::vector<Table> Tables()
    {
        return {
            {"first sensor page",
             g_SASensorPageTable,
             9,
             {{"SENPLT", "000000220000220000000"},
              {"MEATASK", "000000110000110000000"},
              {"USL", "000000220000220000000"},
              {"EGUUSL", "000000220000220000000"},
              {"DISHEAD", "000000110000110000000"},
              {"NPRESS", "000000110000110000000"},
              {"FLFAC", "000000110000110000000"},
              {"HEADMAT", "000000110000110000000"},
              {"TUBEMAT", "000000110000110000000"}}},
            {"second sensor page",
             g_SBSensorPageTable,
             10,
             {{"SENPLT", "000000000022000000200"},
              {"MEATASK", "000000000011000000100"},
              {"USL", "000000000022000000200"},
              {"EGUUSL", "000000000022000000200"},
              {"FLTYP", "000000000011000000100"},
              {"FLFAC", "000000000011000000100"},
              {"FLMAT", "000000000011000000100"},
              {"SENIMAT", "000000000011000000100"},
              {"SEALMAT", "000000000011000000100"},
              {"SENFF", "000000000011000000100"}}},
            {"displacer page",
             g_DisplacerPageTable,
             11,
             {{"DENEGU", "000000111111110001100"},
              {"UPDEN", "000000111111110001100"},
              {"LOWDEN", "000000111111110001100"},
              {"DISMAT", "000000110011110000100"},
              {"DISLEN", "000000110011110000100"},
              {"DISVOL", "000000110011110000100"},
              {"DISWEI", "000000110011110000100"},
              {"DISPDIAM", "000000110011110000100"},
              {"SUSPLEN", "000000110011110000100"},
              {"DISP_LRP", "000000110011110000100"},
              {"DISPMLEN", "000000110011110000100"}}},
        };
    }

    // The page's window made from its template in a host, filled first.
    bool Open(CTablePage& page, const orvplat::DialogTemplate& tmpl)
    {
        // Filled before the window exists, so that the exchange run at its creation already shows
        // the loaded values. In the other order the controls would show the empty records until
        // the next exchange.
        page.SetValues();
        return page.CreateIndirect(tmpl, &window.host) && page.m_hWnd;
    }
    HWND Ctrl(CTablePage& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }

    pagetest::PageWindow window;
};

TEST_F(ParamTableTest, TablesHoldTheirRowsAndModesForEverySensorCode)
{
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(CountTableRows(t.rows), t.count);
        // Asserted because the loop below uses one index for both lists.
        ASSERT_EQ(static_cast<int>(t.modes.size()), t.count);
        CDisplayCtrlTable rows(t.rows);
        ASSERT_EQ(rows.GetSize(), t.count);
        for (int i = 0; i < t.count; ++i) {
            EXPECT_STREQ(rows[i].GetParamName(), t.modes[i].first);
            std::string modes;
            for (int code = 0; code <= 20; ++code)
                modes += static_cast<char>('0' + rows[i].GetModeFor(code));
            EXPECT_EQ(modes, t.modes[i].second) << t.modes[i].first;
            // Control ids are the dialog's own, combo rows carry a list, edit rows none.
            const bool combo = rows[i].GetKind() <= R::kindIntCode;
            // The comparison by number works because the two coded kinds are numbered below the
            // float and int kinds.
            EXPECT_EQ(rows[i].GetListId() != 0, combo) << t.modes[i].first;
        }
    }
}

TEST_F(ParamTableTest, EachModeGivesItsControlStateAndDocumentAccessForCodesZeroToTwenty)
{
    for (const Table& t : Tables())
        for (int code = 0; code <= 20; ++code) {
            SCOPED_TRACE(std::string(t.name) + " code " + std::to_string(code));
            // Every code gets a fresh document, because the update at the end of the round changes
            // the editable values.
            auto doc = Document(devsim::Bus::Hart);
            CTablePage page(doc.get(), t.rows);
            // Set before Open, which loads the records and settles their modes for this code.
            page.code = code;
            const orvplat::DialogTemplate tmpl = TemplateOf(t.rows);
            ASSERT_TRUE(Open(page, tmpl));
            for (int i = 0; i < page.rows.GetSize(); ++i) {
                const R& r = page.rows[i];
                const int mode = r.GetModeFor(code);
                EXPECT_EQ(r.GetMode(), mode) << r.GetParamName();
                // StateOf uses the same numbers as the modes, so the two can be compared without a
                // translation.
                EXPECT_EQ(StateOf(Ctrl(page, r.GetCtrlId())), mode) << r.GetParamName();
                if (mode != R::modeNotApplicable)
                    continue;
                const std::string shown = r.GetKind() == R::kindFloat ? pagetest::Text(page, r.GetCtrlId())
                                                                      : Selected(Ctrl(page, r.GetCtrlId()));
                EXPECT_EQ(shown, r.GetKind() == R::kindFloat ? "0.000" : "not applicable") << r.GetParamName();
            }
            // Every value the page holds goes to the document; only editable rows write.
            for (int i = 0; i < page.rows.GetSize(); ++i) {
                R& r = page.rows[i];
                // The value goes into the records and not into the controls. No UpdateData(TRUE)
                // may follow before the update, as it would read the editable controls back over
                // the 77.
                if (r.GetKind() == R::kindFloat)
                    r.SetFloatValue(77.0f);
            }
            // A second, untouched document supplies the defaults that the rows in the other modes
            // must still have.
            auto before = Document(devsim::Bus::Hart);
            page.UpdateDocument();
            for (int i = 0; i < page.rows.GetSize(); ++i) {
                const R& r = page.rows[i];
                if (r.GetKind() != R::kindFloat)
                    continue;
                float now = 0.0f, was = 0.0f;
                ASSERT_TRUE(doc->GetVariable(r.GetParamName(), &now));
                ASSERT_TRUE(before->GetVariable(r.GetParamName(), &was));
                // With code 12, for instance, a float row with digit 1 must now hold 77, while USL
                // with digit 2 keeps its default.
                EXPECT_EQ(now, r.GetModeFor(code) == R::modeEditable ? 77.0f : was) << r.GetParamName();
            }
        }
}

TEST_F(ParamTableTest, ARowThatDoesNotApplyIsNeitherReadNorWrittenAndShowsTheNotApplicableItem)
{
    auto doc = Document(devsim::Bus::Hart);
    // The 2 in the document differs from an empty record's 0, so the code 0 found below proves
    // that the row was not loaded.
    ASSERT_TRUE(doc->SetVariable("DISHEAD", BYTE(2)));
    CTablePage page(doc.get(), g_SASensorPageTable);
    page.code = 10;  // the first page's rows apply to 6, 7, 12 and 13 only
    // Forcing the editable mode is the hardest case: it must not bring a row that does not apply
    // to life.
    page.forced = R::modeEditable;
    const orvplat::DialogTemplate tmpl = TemplateOf(g_SASensorPageTable);
    ASSERT_TRUE(Open(page, tmpl));
    CDisplayCtrlRecord& head = *page.rows.Find("DISHEAD");
    EXPECT_EQ(head.GetCode(), 0);
    const HWND box = Ctrl(page, 3660);
    // The coded items and the extra item, which is selected; the box stays disabled even
    // under a forced mode 1.
    EXPECT_EQ(::SendMessage(box, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Selected(box), "not applicable");
    EXPECT_EQ(StateOf(box), R::modeNotApplicable);
    EXPECT_EQ(head.GetMode(), R::modeNotApplicable);
    // The extra item is appended, so behind four coded items it has index 4. That index stands for
    // no code and must not be stored as one.
    EXPECT_EQ(head.GetCurSel(), 4);
    // The document changes after the page was filled. Reading the controls back and updating must
    // leave this 3, and write neither the record's 0 nor the index 4.
    ASSERT_TRUE(doc->SetVariable("DISHEAD", BYTE(3)));
    EXPECT_TRUE(page.UpdateData(TRUE));
    page.UpdateDocument();
    EXPECT_EQ(Byte(*doc, "DISHEAD"), 3);
    // The refusal is the same for code 10, which the other sensor page uses, and for 19, which
    // none of the tables applies to; the record stays untouched.
    EXPECT_FALSE(head.LoadValue(10, doc.get()));
    EXPECT_FALSE(head.LoadValue(19, doc.get()));
    EXPECT_EQ(head.GetCode(), 0);
}

TEST_F(ParamTableTest, ForcedModesReplaceTheModesOfApplicableRowsOnly)
{
    // A forced mode works both ways on a row that applies: 2 locks the editable MEATASK and 1
    // opens the read-only USL. Where the table says 0, as for DISHEAD at 18 or MEATASK at 19, the
    // row stays at 0 whatever is forced.
    struct Case {
        int forced;
        int code;
        const char* param;
        int mode;
    } cases[] = {
        {R::kNoForcedMode, 12, "SENPLT", 2}, {R::kNoForcedMode, 12, "MEATASK", 1}, {R::kNoForcedMode, 12, "USL", 2},
        {R::kNoForcedMode, 12, "EGUUSL", 2}, {R::kNoForcedMode, 12, "NPRESS", 1},  {2, 12, "MEATASK", 2},
        {2, 12, "TUBEMAT", 2},               {2, 12, "USL", 2},                    {2, 18, "DISHEAD", 0},
        {1, 12, "SENPLT", 1},                {1, 12, "USL", 1},                    {1, 18, "USL", 0},
        {1, 19, "MEATASK", 0},               {2, 20, "USL", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " forced " + std::to_string(c.forced) + " code " + std::to_string(c.code));
        auto doc = Document(devsim::Bus::Hart);
        CTablePage page(doc.get(), g_SASensorPageTable);
        page.code = c.code;
        page.forced = c.forced;
        const orvplat::DialogTemplate tmpl = TemplateOf(g_SASensorPageTable);
        ASSERT_TRUE(Open(page, tmpl));
        const R& r = *page.rows.Find(c.param);
        // The mode computed, the mode the record took in the exchange and the state of the real
        // control must all agree.
        EXPECT_EQ(r.EffectiveMode(c.code, c.forced), c.mode);
        EXPECT_EQ(r.GetMode(), c.mode);
        EXPECT_EQ(StateOf(Ctrl(page, r.GetCtrlId())), c.mode);
    }
}

TEST_F(ParamTableTest, EditableRowsReadTheirControlsBackAndReadOnlyRowsDoNot)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("USL", 39.2266f));
    ASSERT_TRUE(doc->SetVariable("MEATASK", BYTE(1)));
    ASSERT_TRUE(doc->SetVariable("NPRESS", BYTE(2)));
    CTablePage page(doc.get(), g_SASensorPageTable);
    const orvplat::DialogTemplate tmpl = TemplateOf(g_SASensorPageTable);
    ASSERT_TRUE(Open(page, tmpl));
    EXPECT_EQ(pagetest::Text(page, 3658), "39.227");
    EXPECT_EQ(Selected(Ctrl(page, 3656)), "Level");
    EXPECT_EQ(Selected(Ctrl(page, 3662)), "PN 40");
    // Kept to compare later: the record binds its control at the first exchange and must not bind
    // another one.
    CWnd* bound = page.rows.Find("USL")->GetControl();
    ASSERT_NE(bound, nullptr);

    // The program changes the read-only limit; the engineer picks a task and a pressure.
    page.SetDlgItemText(3658, "12.5");
    ASSERT_TRUE(orvplat::user::SelectComboText(Ctrl(page, 3656), "Density"));
    ASSERT_TRUE(orvplat::user::SelectComboText(Ctrl(page, 3662), "PN 100"));
    ASSERT_TRUE(page.UpdateData(TRUE));
    // The 12.5 in the control is ignored since the row is read-only; the record still has what was
    // loaded.
    EXPECT_NEAR(page.rows.Find("USL")->GetFloatValue(), 39.2266f, 1e-6);
    // The records take the code that belongs to the chosen text, here 3 for "Density" and 4 for
    // "PN 100".
    EXPECT_EQ(page.rows.Find("MEATASK")->GetCode(), 3);
    EXPECT_EQ(page.rows.Find("NPRESS")->GetCode(), 4);
    page.UpdateDocument();
    EXPECT_EQ(Byte(*doc, "MEATASK"), 3);
    EXPECT_EQ(Byte(*doc, "NPRESS"), 4);
    float usl = 0.0f;
    ASSERT_TRUE(doc->GetVariable("USL", &usl));
    EXPECT_NEAR(usl, 39.2266f, 1e-6);
    // Later exchanges move values only: the control stays the one bound first.
    ASSERT_TRUE(page.UpdateData(FALSE));
    EXPECT_EQ(page.rows.Find("USL")->GetControl(), bound);
    // Showing the values again replaces the 12.5 with the record's own value, also in a read-only
    // edit.
    EXPECT_EQ(pagetest::Text(page, 3658), "39.227");
}

TEST_F(ParamTableTest, EditRowsReadTheirTextLikeAtofAndAtoi)
{
    // A small table of its own, with an edit of each kind and mode 1 throughout, so that the
    // parsing is tested apart from the modes.
    static const PageDescriptorRow table[] = {
        {"UPDEN", 3571, R::kindFloat, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {"DISPPOS", 3572, R::kindInt, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {nullptr, 0, 0, {0}, 0},
    };
    // The number at the start of the text counts and the rest is dropped: "-3.5kg" gives -3.5 as a
    // float and -3 as an int. A text without a leading number gives 0.
    struct Case {
        const char* text;
        float f;
        int i;
    } cases[] = {{"12.75", 12.75f, 12}, {"abc", 0.0f, 0}, {"-3.5kg", -3.5f, -3}, {"", 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = Document(devsim::Bus::Hart);
        CTablePage page(doc.get(), table);
        const orvplat::DialogTemplate tmpl = TemplateOf(table);
        ASSERT_TRUE(Open(page, tmpl));
        page.SetDlgItemText(3571, c.text);
        page.SetDlgItemText(3572, c.text);
        ASSERT_TRUE(page.UpdateData(TRUE));
        EXPECT_EQ(page.rows[0].GetFloatValue(), c.f);
        EXPECT_EQ(page.rows[1].GetIntValue(), c.i);
    }
    // A text beyond what the record's type holds keeps the record's value.
    const Case beyond[] = {{"1e39", 7.5f, 1}, {"inf", 7.5f, 0}, {"nan", 7.5f, 0}, {"99999999999", 1e11f, 7}};
    // "1e39" exceeds a float, so 7.5 stays, but as an int it reads 1 because the digits end at the
    // "e". "inf" and "nan" are refused as floats and hold no digits for an int, hence 0.
    // "99999999999" fits a float, as 1e11, but not an int, so the 7 stays.
    for (const Case& c : beyond) {
        SCOPED_TRACE(c.text);
        auto doc = Document(devsim::Bus::Hart);
        CTablePage page(doc.get(), table);
        const orvplat::DialogTemplate tmpl = TemplateOf(table);
        ASSERT_TRUE(Open(page, tmpl));
        // Values other than 0 are read in first, so that a kept value can be told from a text that
        // was parsed as 0.
        page.SetDlgItemText(3571, "7.5");
        page.SetDlgItemText(3572, "7");
        ASSERT_TRUE(page.UpdateData(TRUE));
        page.SetDlgItemText(3571, c.text);
        page.SetDlgItemText(3572, c.text);
        ASSERT_TRUE(page.UpdateData(TRUE));
        EXPECT_EQ(page.rows[0].GetFloatValue(), c.f);
        EXPECT_EQ(page.rows[1].GetIntValue(), c.i);
    }
    // Shown as "%.3f" and "%d".
    auto doc = Document(devsim::Bus::Hart);
    CTablePage page(doc.get(), table);
    const orvplat::DialogTemplate tmpl = TemplateOf(table);
    ASSERT_TRUE(Open(page, tmpl));
    // Set in the record after the window was made, so it takes an exchange towards the controls to
    // show it.
    page.rows[0].SetFloatValue(2.0f);
    ASSERT_TRUE(page.UpdateData(FALSE));
    EXPECT_EQ(pagetest::Text(page, 3571), "2.000");
}

TEST_F(ParamTableTest, FieldbusPagesTakeIntCodesWithTheirListsOnTheirOwnCopy)
{
    auto hart = Document(devsim::Bus::Hart);
    auto ff = Document(devsim::Bus::FFH1);
    // Pages of one class in instances of both protocols, alive at once, each patched.
    CTablePage hartPage(hart.get(), g_SASensorPageTable);
    CTablePage ffPage(ff.get(), g_SASensorPageTable);
    // Tables can also be patched without a page; both displacer copies come from the same shared
    // table, for different protocols.
    CDisplayCtrlTable ffDisplacer(g_DisplacerPageTable);
    ffDisplacer.PatchProtocol(ff.get());
    CDisplayCtrlTable beamlinkDisplacer(g_DisplacerPageTable);
    auto beamlink = Document(devsim::Bus::Beamlink2);
    beamlinkDisplacer.PatchProtocol(beamlink.get());
    // Patched a second time, after the copies of the other protocols: neither the repetition nor
    // the other patches may change the HART rows.
    hartPage.rows.PatchProtocol(hart.get());

    // Kind 1 is a byte code and 2 an int code. On fieldbus MEATASK, EGUUSL and DENEGU turn to kind
    // 2 with another list, while SENPLT keeps kind 1, so the patch must pick its rows. Beamlink2
    // keeps the byte kind for DENEGU.
    struct Case {
        CDisplayCtrlTable* rows;
        const char* param;
        int kind;
        int list;
    } cases[] = {
        {&hartPage.rows, "MEATASK", 1, 27804},       {&hartPage.rows, "EGUUSL", 1, 27965},
        {&ffPage.rows, "MEATASK", 2, 27803},         {&ffPage.rows, "EGUUSL", 2, 27968},
        {&ffPage.rows, "SENPLT", 1, 27820},          {&ffDisplacer, "DENEGU", 2, 28566},
        {&beamlinkDisplacer, "DENEGU", 1, 27811},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_EQ(c.rows->Find(c.param)->GetKind(), c.kind);
        EXPECT_EQ(c.rows->Find(c.param)->GetListId(), c.list);
    }
    // The shared tables keep the HART kinds.
    EXPECT_EQ(g_SASensorPageTable[1].nKind, 1);
    EXPECT_EQ(g_SASensorPageTable[3].nListId, 27965);
    EXPECT_EQ(g_DisplacerPageTable[0].nKind, 1);

    // The fieldbus page reads and writes the int codes and shows them in the fieldbus list.
    ASSERT_TRUE(ff->SetVariable("MEATASK", 2));
    // 1137 does not fit in a byte, so the value survives only if the row really uses the int kind.
    ASSERT_TRUE(ff->SetVariable("EGUUSL", 1137));
    const orvplat::DialogTemplate tmpl = TemplateOf(g_SASensorPageTable);
    ASSERT_TRUE(Open(ffPage, tmpl));
    EXPECT_EQ(ffPage.rows.Find("MEATASK")->GetIntValue(), 2);
    EXPECT_EQ(Selected(Ctrl(ffPage, 3656)), "Interface");
    EXPECT_EQ(Selected(Ctrl(ffPage, 3733)), "bar");
    ASSERT_TRUE(orvplat::user::SelectComboText(Ctrl(ffPage, 3656), "Density"));
    ASSERT_TRUE(ffPage.UpdateData(TRUE));
    ffPage.UpdateDocument();
    int task = 0;
    ASSERT_TRUE(ff->GetVariable("MEATASK", &task));
    // The choice goes all the way back: the text gives code 3, the exchange puts it in the record
    // and the update stores it as an int.
    EXPECT_EQ(task, 3);
}

TEST_F(ParamTableTest, AComboWithoutSelectionKeepsTheValueItHolds)
{
    // The code 300 is tried on fieldbus alone, as HART keeps the task in a byte.
    struct Case {
        devsim::Bus bus;
        int code;  // a code the task list lacks
    } cases[] = {{devsim::Bus::Hart, 9}, {devsim::Bus::FFH1, 9}, {devsim::Bus::FFH1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto doc = Document(c.bus);
        if (c.bus == devsim::Bus::Hart) {
            ASSERT_TRUE(doc->SetVariable("MEATASK", BYTE(c.code)));
            ASSERT_TRUE(doc->SetVariable("NPRESS", BYTE(c.code)));
        } else {
            ASSERT_TRUE(doc->SetVariable("MEATASK", c.code));
        }
        CTablePage page(doc.get(), g_SASensorPageTable);
        const orvplat::DialogTemplate tmpl = TemplateOf(g_SASensorPageTable);
        // As the page host shows a page: the window first, showing the records' zeros (the
        // first item), then the values filled and shown.
        ASSERT_TRUE(page.CreateIndirect(tmpl, &window.host) && page.m_hWnd);
        // Here the first item is selected because the record is still 0. This is the selection
        // that must not remain once an unlisted code is loaded.
        EXPECT_EQ(Selected(Ctrl(page, 3662)), "None");
        page.SetValues();
        ASSERT_TRUE(page.UpdateData(FALSE));
        // The unlisted code has to clear the former selection. If "None" or the first task stayed
        // selected, the next read would replace the code with that item's.
        EXPECT_EQ(Selected(Ctrl(page, 3656)), "");
        // Reading back with nothing selected must leave the record's code alone, so that the
        // update stores the same code again.
        ASSERT_TRUE(page.UpdateData(TRUE));
        page.UpdateDocument();
        int now = 0;
        // The variable is read in the type its protocol stores, a byte on HART and an int on
        // fieldbus.
        if (c.bus == devsim::Bus::Hart)
            now = Byte(*doc, "MEATASK");
        else
            ASSERT_TRUE(doc->GetVariable("MEATASK", &now));
        EXPECT_EQ(now, c.code);
        if (c.bus == devsim::Bus::Hart) {
            EXPECT_EQ(Selected(Ctrl(page, 3662)), "");
            EXPECT_EQ(Byte(*doc, "NPRESS"), c.code);
        }
    }
}

TEST_F(ParamTableTest, WithoutAWindowModesAreSettledBeforeTheFirstStore)
{
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("SENPLT", BYTE(12)));
    ASSERT_TRUE(doc->SetVariable("USL", 39.0f));
    ASSERT_TRUE(doc->SetVariable("NPRESS", BYTE(2)));
    CTablePage page(doc.get(), g_SASensorPageTable);
    page.forced = R::modeReadOnly;
    // Never filled, never shown: a record starts editable, yet nothing but what applies in
    // mode 1 may reach the document.
    EXPECT_EQ(page.rows[0].GetMode(), R::modeEditable);
    // The records were never loaded and differ from the document's 12, 2 and 39. Settling the
    // forced read-only mode first is what keeps them from being stored over those.
    page.UpdateDocument();
    EXPECT_EQ(Byte(*doc, "SENPLT"), 12);
    EXPECT_EQ(Byte(*doc, "NPRESS"), 2);
    float usl = 0.0f;
    ASSERT_TRUE(doc->GetVariable("USL", &usl));
    EXPECT_EQ(usl, 39.0f);
    // Code 12 applies to all nine rows of this table, so the forced mode reaches every one of
    // them.
    for (int i = 0; i < page.rows.GetSize(); ++i)
        EXPECT_EQ(page.rows[i].GetMode(), R::modeReadOnly) << page.rows[i].GetParamName();
    // An exchange without a window binds nothing.
    CDataExchange dx(&page, FALSE);
    // The 1 returned is not the row's mode, which is 2 for SENPLT at code 12. The call has to
    // succeed although there is no control to find.
    EXPECT_EQ(page.rows[0].Exchange(&dx, 12, R::kNoForcedMode), 1);
    EXPECT_EQ(page.rows[0].GetControl(), nullptr);
    // Without a bound control there is no selection to report, hence -1.
    EXPECT_EQ(page.rows[0].GetCurSel(), -1);
}

}  // namespace

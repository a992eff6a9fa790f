// The parameter list on a scripted business object: its columns and colours, the page-wide
// editing flag with the inheritance markers, rows a failed read leaves incomplete, the
// refresh of one row, the re-layout and refused printing.
#include <string>
#include <vector>

#include "base/pages/ParameterList.h"
#include "gridlist_fixture.h"

namespace {

using gridtest::RegisteredTest;
using orvplat::grid::GridState;

// The cast yields a state different from unlocked, lockedByParent and lockedByMe, so the editing
// test can show that such a value gets no marker and still leaves the row editable.
constexpr InheritState kNoState = static_cast<InheritState>(7);

// The defaults describe a complete, read-only parameter whose four values are all "1", so its
// template matches its actual value. A test therefore sets only the fields it is about.
struct ListedParam {
    std::string name;
    bool writable = false;
    InheritState inherit = unlocked;
    DownloadBehaviour download = onlyIfChanged;
    std::string actual = "1", device = "1", storage = "1", templ = "1";
    // These flags are independent of the texts above. A parameter with hasStorage cleared still
    // returns "1" as its stored text, and the page has to go by the flag to colour the cell.
    bool hasDevice = true, hasStorage = true;
    std::string unit = "mA", description = "A parameter";
    // Each flag makes one getter return E_FAIL without writing its outs, while the other getters
    // go on answering for the same parameter.
    bool nameFails = false, unitFails = false, descriptionFails = false;
};

// Answers the page's reads from params at the moment of each call. A change made to params after
// the page has opened therefore shows only in cells the page reads again.
class ParamBO : public gridtest::ShellBO {
public:
    std::vector<ListedParam> params;
    bool countFails = false;
    int edits = 0;

    // The match is exact and case-sensitive, and the first of several equal names wins. The
    // pointer goes into params, so it holds only until that vector changes. An unknown name gives
    // null, which only the unit and description getters check; the value, status flag and
    // inheritance getters dereference it at once and must be asked for listed names only.
    const ListedParam* Find(BSTR name) const
    {
        const std::string n = CString(name).Str();
        for (const ListedParam& p : params)
            if (p.name == n)
                return &p;
        return nullptr;
    }
    // Detach passes ownership of the string to the caller, who has to free it. Without it the
    // temporary CComBSTR would free the string at the end of the statement and leave a dangling
    // pointer in out.
    static HRESULT Text(const std::string& text, BSTR* out)
    {
        *out = CComBSTR(text.c_str()).Detach();
        return S_OK;
    }

    // The count is written even when the call fails, so the page has to go by the result and not
    // by the number.
    STDMETHODIMP GetNParameters(BSTR, SHORT* n) override
    {
        *n = static_cast<SHORT>(params.size());
        return countFails ? E_FAIL : S_OK;
    }
    STDMETHODIMP GetParameterName(BSTR, SHORT i, BSTR* name) override
    {
        // The index counts from 0, and params[i] ends up in grid row i + 1 because row 0 holds the
        // titles. An index outside the list makes at() throw.
        const ListedParam& p = params.at(static_cast<size_t>(i));
        return p.nameFails ? E_FAIL : Text(p.name, name);
    }
    STDMETHODIMP GetParameterUnit(BSTR, BSTR name, BSTR* unit) override
    {
        const ListedParam* p = Find(name);
        return !p || p->unitFails ? E_FAIL : Text(p->unit, unit);
    }
    STDMETHODIMP getParameterDescription(BSTR, BSTR name, BSTR* description, BSTR* tokens, BSTR* group,
                                         DeviceParameterDescriptor* d) override
    {
        // The outs are overwritten without being freed, so a string already in one of them would
        // leak.
        EXPECT_TRUE(*description == nullptr && *tokens == nullptr && *group == nullptr) << "the outs go in empty";
        const ListedParam* p = Find(name);
        // On failure the descriptor and the three strings stay as the caller passed them.
        if (!p || p->descriptionFails)
            return E_FAIL;
        d->iswritableparam = p->writable ? VARIANT_TRUE : VARIANT_FALSE;
        d->upperLimit.vt = VT_BSTR;  // the page clears what the record holds
        // The record takes over the string. Clearing a VT_BSTR variant frees it with
        // SysFreeString, so it has to be a real BSTR that nothing else owns.
        d->upperLimit.bstrVal = CComBSTR("100").Detach();
        Text("tokens", tokens);
        Text("group", group);
        return Text(p->description, description);
    }
    STDMETHODIMP getParamAllStatus(BSTR, BSTR, BSTR* storageText, paramStatus* storage, BSTR* deviceText,
                                   paramStatus* device) override
    {
        *storage = storageLoaded;
        *device = uploaded;
        Text("storageLoaded", storageText);
        return Text("uploaded", deviceText);
    }
    STDMETHODIMP GetParamInheritState(BSTR, BSTR name, InheritState* state) override
    {
        *state = Find(name)->inherit;
        return S_OK;
    }
    STDMETHODIMP GetDownloadBehaviour(BSTR, BSTR name, DownloadBehaviour* b) override
    {
        *b = Find(name)->download;
        return S_OK;
    }
    STDMETHODIMP getParameterAsString(BSTR, BSTR name, BSTR* v) override { return Text(Find(name)->actual, v); }
    STDMETHODIMP getDeviceParameterAsString(BSTR, BSTR name, BSTR* v) override { return Text(Find(name)->device, v); }
    STDMETHODIMP isDeviceParameterValue(BSTR, BSTR name, VARIANT_BOOL* v) override
    {
        *v = Find(name)->hasDevice ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP getStorageParameterAsString(BSTR, BSTR name, BSTR* v) override
    {
        return Text(Find(name)->storage, v);
    }
    STDMETHODIMP isStorageParameterValue(BSTR, BSTR name, VARIANT_BOOL* v) override
    {
        *v = Find(name)->hasStorage ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP getDefaultParameterAsString(BSTR, BSTR name, BSTR* v) override { return Text(Find(name)->templ, v); }
    // Both setters only count the call and refuse it, so edits staying 0 proves that the page
    // tried neither of them.
    STDMETHODIMP setParameterAsString(BSTR, BSTR, BSTR, BSTR*, VARIANT_BOOL*) override
    {
        ++edits;
        return E_NOTIMPL;
    }
    STDMETHODIMP setParameterValue(BSTR, BSTR, VARIANT, BSTR*, VARIANT_BOOL*) override
    {
        ++edits;
        return E_NOTIMPL;
    }
};

class ParameterListTest : public RegisteredTest {
protected:
    // The script is filled before the page is shown, because the page reads its rows while
    // opening. The result can be null, which the tests check before using it.
    CParameterList* Open(std::vector<ListedParam> params, bool countFails = false)
    {
        dtm = NewBO<ParamBO>(&script);
        script->params = std::move(params);
        script->countFails = countFails;
        OpenPO(dtm);
        return Show<CParameterList>(132);
    }
    // A row's cells 1 to 9, as shown.
    static std::vector<std::string> Row(const GridState& s, int row)
    {
        std::vector<std::string> cells;
        for (int c = 1; c <= 9; ++c)
            cells.push_back(Cell(s, row, c));
        return cells;
    }
    // A plain pointer that holds no reference; dtm keeps one on the same object. Each Open
    // replaces both, so script always means the object of the latest page.
    ParamBO* script = nullptr;
    CComPtr<IDtm> dtm;
};

ListedParam Named(const char* name)
{
    ListedParam p;
    p.name = name;
    return p;
}

TEST_F(ParameterListTest, ColumnsShowValuesUnitDescriptionAndDownloadBehaviourInTheirColours)
{
    std::vector<ListedParam> params(6);
    const char* const names[] = {"P0", "P1", "P2", "P3", "P4", "P5"};
    const DownloadBehaviour downloads[] = {nodownload, onlyIfChanged, downloadEveryTime, nodownloadcmd,
                                           static_cast<DownloadBehaviour>(3), onlyIfChanged};
    for (size_t i = 0; i < params.size(); ++i) {
        params[i].name = names[i];
        params[i].download = downloads[i];
    }
    // Row 1 compares "5" with " 5 ", which match once trimmed, so the template cell is ivory
    // although it still shows the blanks. Row 2 compares "5" with "6" and turns yellow.
    params[0].actual = "5";
    params[0].templ = " 5 ";
    params[1].actual = "5";
    params[1].templ = "6";
    params[2].hasDevice = false;
    params[2].device = "";
    params[3].hasStorage = false;
    params[4].actual = "Abc";
    params[4].templ = "abc";
    params[5].unit = " kg ";

    CParameterList* page = Open(params);
    ASSERT_TRUE(page && page->IsGridReady());
    const GridState s = Grid(page);
    EXPECT_EQ(s.model.ColumnCount(), 10);
    EXPECT_EQ(s.model.RowCount(), 6);
    EXPECT_EQ(Row(s, 0), (std::vector<std::string>{"Name", "", "Actual", "Device", "Storage", "Template", "Unit",
                                                   "Description", "Download Behaviour"}));
    EXPECT_EQ(Cell(s, 0, 0), "") << "column 0 is not written";
    EXPECT_EQ(s.setupOptions, (std::vector<std::vector<double>>{{0, 0, 1, 0}, {10, 10, 1, 0}}));

    EXPECT_EQ(Row(s, 1), (std::vector<std::string>{"P0", "", "5", "1", "1", " 5 ", "mA", "A parameter", "No Download"}));
    EXPECT_EQ(s.model.At(1, 6)->back, BACK_IVORY) << "the template equals the actual value once trimmed";
    EXPECT_EQ(s.model.At(2, 6)->back, BACK_LIGHT_YELLOW);
    EXPECT_EQ(Cell(s, 2, 9), "Download if Changed");
    EXPECT_EQ(s.model.At(3, 4)->back, BACK_LIGHT_YELLOW) << "no device value";
    EXPECT_EQ(s.model.At(3, 5)->back, BACK_IVORY);
    EXPECT_EQ(Cell(s, 3, 9), "Download every Time");
    EXPECT_EQ(s.model.At(4, 5)->back, BACK_LIGHT_YELLOW) << "no stored value";
    EXPECT_EQ(Cell(s, 4, 9), "") << "nodownloadcmd";
    EXPECT_EQ(Cell(s, 5, 9), "");
    EXPECT_EQ(s.model.At(5, 6)->back, BACK_LIGHT_YELLOW) << "the comparison is case-sensitive";
    EXPECT_EQ(Cell(s, 6, 7), " kg ") << "the unit as returned";
    for (int c : {1, 7, 8, 9})
        EXPECT_EQ(s.model.At(1, c)->back, BACK_BUTTON_FACE) << "column " << c;
    // Column 2 is left out of both loops; it holds the inheritance marker and is checked through
    // that.
    for (int c : {1, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(s.model.At(1, c)->locked) << "a read-only parameter's row is locked, column " << c;
    EXPECT_EQ(s.model.At(1, 3)->back, BACK_IVORY);
    EXPECT_EQ(s.model.At(1, 2)->marker, 0u) << "no marker for a read-only parameter";
    EXPECT_FALSE(page->IsEditingEnabled());
}

TEST_F(ParameterListTest, EditingIsEnabledFromTheFirstWritableUnlockedParameterOnAndNoEditIsTakenOver)
{
    // Inside this test the name hides the fixture's Row function.
    struct Row {
        const char* name;
        bool writable;
        InheritState inherit;
        UINT marker;
        bool editable;
    };
    // The order of the entries matters. BEFORE and PARENT have the same settings, but only PARENT
    // is editable, because FIRST has switched the page-wide flag on in between. READONLY is
    // unlocked too, yet does not switch it on.
    const Row rows[] = {
        {"BEFORE", true, lockedByParent, 2007, false},  // before any writable unlocked one
        {"READONLY", false, unlocked, 0, false},        // read-only: no marker, no editing
        {"FIRST", true, unlocked, 2009, true},
        {"PARENT", true, lockedByParent, 2007, true},
        {"MINE", true, lockedByMe, 2003, true},
        {"ODD", true, kNoState, 0, true},  // a state without a marker code
    };
    std::vector<ListedParam> params;
    for (const Row& r : rows) {
        ListedParam p = Named(r.name);
        p.writable = r.writable;
        p.inherit = r.inherit;
        params.push_back(p);
    }
    CParameterList* page = Open(params);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->IsEditingEnabled());
    const GridState s = Grid(page);
    for (int i = 0; i < 6; ++i) {
        const orvplat::grid::Cell* actual = s.model.At(i + 1, 3);
        EXPECT_EQ(s.model.At(i + 1, 2)->marker, rows[i].marker) << rows[i].name;
        EXPECT_EQ(!actual->locked, rows[i].editable) << rows[i].name;
        EXPECT_EQ(actual->back, rows[i].editable ? BACK_LIGHT_GREY : BACK_IVORY) << rows[i].name;
        EXPECT_EQ(actual->textColour, RGB(0, 0, 0));
    }
    // Text typed into an editable cell stays the grid's.
    EXPECT_TRUE(orvplat::grid::TypeIntoCell(GridOf(page), 3, 3, "7"));
    // The cell held "1" and the typed "7" is added behind it. The script still says "1", so a
    // reread after SetValues would bring that back.
    EXPECT_EQ(Cell(Grid(page), 3, 3), "17");
    EXPECT_FALSE(orvplat::grid::TypeIntoCell(GridOf(page), 1, 3, "7")) << "a locked cell refuses the edit";
    page->SetValues();
    EXPECT_EQ(script->edits, 0);
    EXPECT_EQ(Cell(Grid(page), 3, 3), "17") << "the refresh rereads nothing";
}

TEST_F(ParameterListTest, AFailedReadLeavesItsRowIncompleteAndAFailedCountTheGridReset)
{
    // The reads go name, unit, description, then the values, and a row ends at its first failure.
    // NOUNIT thus keeps only its name, while NODESC has name and unit but no values.
    std::vector<ListedParam> params = {Named("NONAME"), Named("NOUNIT"), Named("NODESC"), Named("WHOLE")};
    params[0].nameFails = true;
    params[1].unitFails = true;
    params[2].descriptionFails = true;
    CParameterList* page = Open(params);
    ASSERT_TRUE(page && page->IsGridReady());
    const GridState s = Grid(page);
    const std::vector<std::string> empty(9, "");
    EXPECT_EQ(Row(s, 1), empty);
    EXPECT_EQ(Row(s, 2), (std::vector<std::string>{"NOUNIT", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(s, 3), (std::vector<std::string>{"NODESC", "", "", "", "", "", "mA", "", ""}));
    // A failed row does not stop the loop: the row after the three failures is filled to the end.
    EXPECT_EQ(Cell(s, 4, 8), "A parameter");
    EXPECT_FALSE(s.updateSwitch);

    for (const bool countFails : {false, true}) {
        // The page from the previous Open is closed first, since each pass opens a new one on a
        // new script.
        ClosePO();
        CParameterList* none = Open({}, countFails);
        ASSERT_TRUE(none);
        const GridState n = Grid(none);
        EXPECT_EQ(none->IsGridReady(), !countFails);
        EXPECT_EQ(n.model.RowCount(), 0);
        EXPECT_EQ(n.model.ColumnCount(), countFails ? 0 : 10) << "titles only, or the grid reset";
        EXPECT_FALSE(n.updateSwitch);
    }
}

TEST_F(ParameterListTest, ANotificationRefreshesTheValuesOfTheFirstRowOfThatExactName)
{
    // Find returns the first TAG for both rows, so row 2 would show "NEW" as well if it were
    // refreshed. DAMP is read-only and stays locked although the first TAG has enabled editing.
    std::vector<ListedParam> params = {Named("TAG"), Named("TAG"), Named("DAMP")};
    params[0].writable = true;
    CParameterList* page = Open(params);
    ASSERT_TRUE(page);
    // Actual and template change together, so the template cell stays ivory after the refresh.
    script->params[0].actual = "NEW";
    script->params[0].hasDevice = false;
    script->params[0].templ = "NEW";
    script->params[0].unit = "unit changed";
    script->params[2].actual = "9";

    CComQIPtr<IDtmOrvPO> events(host->Control());
    ASSERT_TRUE(events);
    auto notify = [&](const char* name) {
        // The value is passed empty, so the new text in the grid can only come from the page
        // asking the business object again.
        CComVariant value;
        EXPECT_EQ(events->OnParamChanged(CComBSTR(name), alldbsrc, value, CComBSTR("storageLoaded"), storageLoaded,
                                         CComBSTR("uploaded"), uploaded),
                  S_OK);
    };
    notify("tag");      // differs in case only
    notify("UNKNOWN");  // in no row
    GridState s = Grid(page);
    EXPECT_EQ(Cell(s, 1, 3), "1");
    EXPECT_EQ(Cell(s, 3, 3), "1");

    notify("TAG");
    s = Grid(page);
    EXPECT_EQ(Cell(s, 1, 3), "NEW");
    EXPECT_FALSE(s.model.At(1, 3)->locked) << "an editable cell stays editable";
    EXPECT_EQ(s.model.At(1, 4)->back, BACK_LIGHT_YELLOW);
    EXPECT_EQ(s.model.At(1, 6)->back, BACK_IVORY);
    EXPECT_EQ(Cell(s, 1, 7), "mA") << "the unit is not read again";
    EXPECT_EQ(Cell(s, 2, 3), "1") << "only the first row of the name";

    notify("DAMP");
    s = Grid(page);
    EXPECT_EQ(Cell(s, 3, 3), "9");
    EXPECT_TRUE(s.model.At(3, 3)->locked) << "a locked cell stays locked";
    EXPECT_EQ(s.model.At(3, 6)->back, BACK_LIGHT_YELLOW);
}

TEST_F(ParameterListTest, ReLayoutSharesTheWidthByTheWeightsAndPrintingIsRefusedWithoutPrivateDialogs)
{
    CParameterList* page = Open({Named("A"), Named("B")});
    ASSERT_TRUE(page);
    ::MoveWindow(page->m_hWnd, 0, 0, 373, 300, FALSE);
    GridState s = Grid(page);
    std::vector<LONG> widths;
    for (int c = 1; c <= 9; ++c)
        widths.push_back(s.model.Width(c));
    // The nine widths add up to 335, which stays within the window's 373.
    EXPECT_EQ(widths, (std::vector<LONG>{120, 20, 30, 30, 30, 30, 10, 40, 25}));
    EXPECT_EQ(s.model.Width(0), 0) << "the control's own";

    VARIANT_BOOL ok = VARIANT_FALSE;
    script->IDtm_PrivateDialogEnabled(VARIANT_FALSE, &ok);
    // Taken before the click, so that an equal count afterwards shows the refused print ran no
    // further layout.
    const int finished = s.finishLayouts;
    ASSERT_TRUE(ClickPrint());
    s = Grid(page);
    EXPECT_EQ(s.printJobs, 0);
    EXPECT_EQ(s.model.Width(4), 30) << "the grid is left untouched";
    EXPECT_EQ(s.finishLayouts, finished);
    const std::vector<std::string> messages = frame->Details("message");
    // Stops the test unless there is exactly one message, which also guards the access to
    // messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Printing is not available"), std::string::npos) << messages[0];
}

}  // namespace

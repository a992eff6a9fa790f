// The page bases on a document connected through the frame's channel to the simulated
// transmitter: filling, the element table and its marks, the validators, block-mode gates,
// the page timer, scrolling, printing and the defaults of the property, wizard and status
// page bases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <unistd.h>

#include "framework/po/dtmpostatusdlg.h"
#include "framework/po/dtmpowizardpage.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/resources.h"
#include "platform/win32/useractions.h"
#include "po_fixture.h"

using namespace potest;
using OrvFDT::DTMPOPropertyPage;
using OrvFDT::DTMPOWizardPage;
using OrvFDT::elementChanged;
using OrvFDT::elementRejected;
using OrvFDT::elementUnchanged;

namespace {

// Control ids of the level page.
enum {
    idcUrv = 1001, idcTag = 1002, idcMode = 1003, idcNormal = 1004, idcInverted = 1005, idcProtect = 1006,
    // A mark's id is its control's id plus 1000. The option word has no control of its own and
    // uses 2006, next to the write protection button.
    idcSpare = 1010, idcBottom = 1099, icoUrv = 2001, icoTag = 2002, icoMode = 2003, icoOption = 2006,
    icoSpare = 2010,
    elemOption = 1,  // the option word composed of the direction and the write protection
};

// The level page's template: a child page of 'height' dialog units.
orvplat::DialogTemplate LevelTemplate(short height = 110)
{
    // The height moves nothing but the last label, which sits 14 units above the end: at 96 for a
    // page of 110 and at 286 for one of 300. A taller page therefore has the same controls at the
    // same places, with an empty stretch before the label.
    orvplat::DialogTemplate t;
    t.id = 9001;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = 230;
    t.cy = height;
    t.items = {
        Item("static", -1, "Upper range value", SS_LEFT, 8, 10, 80, 8),
        Item("edit", idcUrv, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 92, 8, 60, 12),
        Mark(icoUrv, 158, 9),
        Item("static", -1, "Tag", SS_LEFT, 8, 28, 80, 8),
        Item("edit", idcTag, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 92, 26, 60, 12),
        Mark(icoTag, 158, 27),
        Item("static", -1, "Loop current mode", SS_LEFT, 8, 46, 80, 8),
        Item("combobox", idcMode, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 92, 44, 60, 40),
        Mark(icoMode, 158, 45),
        Item("button", idcNormal, "Normal", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 64, 50, 10),
        Item("button", idcInverted, "Inverted", BS_AUTORADIOBUTTON, 60, 64, 50, 10),
        Item("button", idcProtect, "Write protected", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 112, 64, 70, 10),
        Mark(icoOption, 188, 64),
        Item("edit", idcSpare, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 92, 82, 60, 12),
        Mark(icoSpare, 158, 83),
        Item("static", idcBottom, "End of page", SS_LEFT, 8, static_cast<short>(height - 14), 80, 8),
    };
    // Index 7 is the combo box by its position in the list above, so an item inserted before it
    // must move this index too. The entries must stay in the order of the device's codes, because
    // the page uses the list position as the LCURRMODE value.
    t.items[7].entries = {"Multidrop", "Analog"};  // LCURRMODE 0 and 1
    return t;
}

// A parameter page as the configuration pages are built: members of the stored types, a
// check and a mark on every edit, an option word validated by its negated element id.
class CLevelPage : public DTMPOPropertyPage {
public:
    explicit CLevelPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, 9001, 0) {}

    // The members hold the last accepted entries: a validator writes its member when the entry is
    // valid and leaves it alone when it is rejected.
    float m_urv = 0.0f;
    CString m_tag;
    int m_mode = 0;       // list position of LCURRMODE
    int m_direction = 0;  // radio index
    int m_protect = 0;    // check state
    short m_option = 0;   // direction | protect << 1
    int ticks = 0;
    // Zero means the timer is not stopped from its tick, since ticks is raised before it is
    // compared and so is at least 1.
    int stopAfterTicks = 0;

    // Values go from the document to the members and from there to the controls. A failed read
    // shows its error and the next one is still tried, so one missing parameter does not keep the
    // others from being filled.
    void SetValues() override
    {
        OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
        // The document stores the mode as a byte while the list exchange needs an int, so it is
        // read into a byte first and copied when the read succeeded.
        BYTE mode = 0;
        if (!doc->GetVariable("URV", &m_urv))
            GetAppInfo()->GetErrorInstance()->_DisplayError();
        if (!doc->GetStringVariable("TAGNMB", m_tag))
            GetAppInfo()->GetErrorInstance()->_DisplayError();
        if (doc->GetVariable("LCURRMODE", &mode))
            m_mode = mode;
        else
            GetAppInfo()->GetErrorInstance()->_DisplayError();
        // Without a window there are no controls to exchange with, and the members alone are
        // filled.
        if (m_hWnd)
            UpdateData(FALSE);
    }
    // The reverse way: controls to members, then members to document. The exchange has no range
    // checks of its own, so the controls must hold accepted entries when this is called. The
    // option word is not written; it exists for the element table only.
    void UpdateDocument() override
    {
        if (m_hWnd)
            UpdateData(TRUE);
        OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
        doc->SetVariable("URV", m_urv);
        doc->SetVariable("TAGNMB", m_tag);
        doc->SetVariable("LCURRMODE", static_cast<BYTE>(m_mode));
    }
    // The values held at this moment become the references that later entries are judged against.
    // It must follow SetValues, or the rows would record the values from before the fill.
    void ResetPageParamIcon() override
    {
        AddElement(idcUrv, icoUrv, CComVariant(m_urv), "URV");
        AddElement(idcTag, icoTag, CComVariant(m_tag.GetString()), "TAGNMB");
        // The reference is the combo box's own selection, so the window must exist and be filled
        // by now. An int is used, the type that ValidateCBIndex works with.
        AddElement(idcMode, icoMode, CComVariant(static_cast<int>(SendDlgItemMessage(idcMode, CB_GETCURSEL))),
                   "LCURRMODE");
        AddElement(elemOption, icoOption, CComVariant(static_cast<int>(m_option)), "");
        // Id 0 stands for the whole table: the rows go back to unchanged and their marks are
        // hidden.
        ResetElementIcon(0);
    }
    void OnTimerEvent() override
    {
        // The test is for equality, so ticks has to be set back before a second run can stop at
        // the same count.
        if (++ticks == stopAfterTicks)
            StopPropPageTimer();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DTMPOPropertyPage::DoDataExchange(pDX);
        DDX_Text(pDX, idcUrv, m_urv);
        DDX_Text(pDX, idcTag, m_tag);
        DDX_CBIndex(pDX, idcMode, m_mode);
        // The exchange is given the first button of the group and yields the index within it: 0
        // for Normal, 1 for Inverted. The group ends at the next WS_GROUP item, the write
        // protection box, so the order and styles in the template matter.
        DDX_Radio(pDX, idcNormal, m_direction);
        DDX_Check(pDX, idcProtect, m_protect);
    }
    afx_msg void OnChangeUrv()
    {
        // The validator records the element's state and SetElementIcon shows what is recorded. In
        // the other order the mark would lag one entry behind. The same order holds in the
        // handlers below.
        ValidateText(idcUrv, m_urv, 3, 0.0f, 100.0f);
        SetElementIcon(idcUrv);
    }
    afx_msg void OnChangeTag()
    {
        // Eight is the length limit in characters, and true asks for packed ASCII: lower case then
        // equals upper case, and characters such as braces are refused.
        ValidateText(idcTag, m_tag, 8, true);
        SetElementIcon(idcTag);
    }
    afx_msg void OnSelchangeMode()
    {
        ValidateCBIndex(idcMode, m_mode);
        SetElementIcon(idcMode);
    }
    // Direction and protection share one word, so a click on one of the three buttons reads both
    // and composes the word again.
    afx_msg void OnOption()
    {
        // The table built by ResetPageParamIcon has no rows for these two button ids, so the calls
        // serve to fetch the buttons' state. The judgement falls on the composed word.
        ValidateRadio(idcNormal, m_direction);
        ValidateCheck(idcProtect, m_protect);
        // Direction is bit 0 and protection bit 1: Inverted and protected give 1 | (1 << 1) = 3,
        // Normal and protected give 2.
        short option = static_cast<short>(m_direction | (m_protect << 1));
        // The negated id passes the value itself, since no control shows the word. The local copy
        // keeps m_option at its last valid value if the check fails.
        if (ValidateText(-elemOption, option, -32768, 32767))
            m_option = option;
        SetElementIcon(elemOption);
    }

    DECLARE_MESSAGE_MAP()
};

// The spare edit has no entry here, so pasting into it runs no handler and the tests call its
// validator themselves.
BEGIN_MESSAGE_MAP(CLevelPage, DTMPOPropertyPage)
    ON_EN_CHANGE(idcUrv, &CLevelPage::OnChangeUrv)
    ON_EN_CHANGE(idcTag, &CLevelPage::OnChangeTag)
    ON_CBN_SELCHANGE(idcMode, &CLevelPage::OnSelchangeMode)
    ON_BN_CLICKED(idcNormal, &CLevelPage::OnOption)
    ON_BN_CLICKED(idcInverted, &CLevelPage::OnOption)
    ON_BN_CLICKED(idcProtect, &CLevelPage::OnOption)
END_MESSAGE_MAP()

// What a mark icon shows: "-" hidden, "changed", "rejected" or "?" for anything else.
std::string MarkOf(CWnd& page, int icon)
{
    // The three outcomes are told apart in order: no such control, not visible, then the picture.
    // A hidden mark reads "-" whatever icon it still holds. Visibility depends on the parent
    // windows too, so the page must be shown before its marks are read.
    CWnd* w = page.GetDlgItem(icon);
    if (!w)
        return "no icon";
    if (!w->IsWindowVisible())
        return "-";
    const HICON shown = reinterpret_cast<HICON>(w->SendMessage(STM_GETICON));
    // System icons loaded without an instance are shared, so loading the same one again gives the
    // same handle and handles can be compared.
    if (shown == ::LoadIcon(nullptr, IDI_INFORMATION))
        return "changed";
    if (shown == ::LoadIcon(nullptr, IDI_ERROR))
        return "rejected";
    return "?";
}

std::string Text(CWnd& page, int id)
{
    CString s;
    page.GetDlgItemText(id, s);
    return std::string(s);
}

// The id must be on the page, as the control's pointer is used directly.
HWND Control(CWnd& page, int id) { return page.GetDlgItem(id)->m_hWnd; }

class LevelPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.connected);
        // The device's values, read into the document as an upload does.
        ASSERT_TRUE(dev.sim->Set("URV", 12.5));
        ASSERT_TRUE(dev.sim->Set("TAGNMB", std::string("LT-101")));
        // Mode 1 differs from the member's initial 0, so a fill that did nothing would be noticed.
        ASSERT_TRUE(dev.sim->Set("LCURRMODE", int64_t{1}));
        Load();
    }
    void Load()
    {
        // Setting a value in the simulator does not change the document. Tests that alter the
        // device call this again before they fill the page.
        CStringArray names;
        for (const char* name : {"URV", "TAGNMB", "LCURRMODE"})
            names.Add(name);
        ASSERT_TRUE(dev.doc.LoadDeviceParameters(names)) << dev.doc.GetCommErrorMessage().GetString();
    }
    // The page's window in the host, filled and with its element table, as the host opens it.
    void Open(short height = 110)
    {
        tmpl = LevelTemplate(height);
        ASSERT_TRUE(page.CreateIndirect(tmpl, &host.window));
        // The order matters: the fill gives the members and the combo box their values, and the
        // element table then takes them as references.
        page.SetValues();
        page.ResetPageParamIcon();
        page.ShowWindow(SW_SHOW);
    }

    commtest::Connected dev{devsim::Bus::Hart};
    orvplat::DialogTemplate tmpl;
    PageHost host;
    // The page holds a pointer to the document of dev and its window lives in host. Declared last,
    // it is destroyed first, while both still exist.
    CLevelPage page{&dev.doc};
};

TEST_F(LevelPageTest, FillsFromTheDocumentWithAndWithoutItsWindow)
{
    page.SetValues();  // no window yet: the members only
    EXPECT_FALSE(page.m_hWnd);
    EXPECT_FLOAT_EQ(page.m_urv, 12.5f);
    EXPECT_EQ(page.m_tag, "LT-101");
    EXPECT_EQ(page.m_mode, 1);

    Open();
    // The number is compared and not the text, so the test does not depend on how many digits the
    // exchange prints.
    EXPECT_FLOAT_EQ(std::stof(Text(page, idcUrv)), 12.5f);
    EXPECT_EQ(Text(page, idcTag), "LT-101");
    EXPECT_EQ(page.SendDlgItemMessage(idcMode, CB_GETCURSEL), 1);
    for (int icon : {icoUrv, icoTag, icoMode, icoOption})
        EXPECT_EQ(MarkOf(page, icon), "-");
    EXPECT_EQ(page.GetPageModifiedState(), elementUnchanged);

    // A new device value reaches the shown controls.
    ASSERT_TRUE(dev.sim->Set("URV", 14.25));
    Load();
    // Only the fill is repeated. The element table keeps 12.5 as its reference, which is why no
    // marks are checked after this.
    page.SetValues();
    EXPECT_FLOAT_EQ(std::stof(Text(page, idcUrv)), 14.25f);
    // SetValues displays an error for each read that fails, so a count of zero shows that the
    // fills above, with and without a window, found their parameters.
    EXPECT_EQ(page.GetAppInfo()->GetErrorInstance()->DisplayCount(), 0);
}

TEST_F(LevelPageTest, TypedEntriesAreMarkedChangedOrRejectedAgainstTheReference)
{
    Open();
    // The expected state is checked in the element table and on the icon separately, since a
    // handler could record one and fail to show it.
    struct Case {
        int control;
        const char* typed;
        int state;
        const char* mark;
    };
    const Case cases[] = {
        {idcUrv, "12.501", elementChanged, "changed"},
        {idcUrv, "150", elementRejected, "rejected"},      // above the page's bound of 100
        {idcUrv, "abc", elementRejected, "rejected"},
        {idcUrv, "", elementRejected, "rejected"},
        {idcUrv, " 12.5004 ", elementUnchanged, "-"},      // the reference at three decimals
        {idcUrv, "0", elementChanged, "changed"},          // both bounds are allowed
        {idcUrv, "-0.001", elementRejected, "rejected"},
        {idcUrv, "100", elementChanged, "changed"},
        {idcTag, "lt-101", elementUnchanged, "-"},         // packed ASCII is upper case
        {idcTag, "LT-102", elementChanged, "changed"},
        {idcTag, "TAG{1}", elementRejected, "rejected"},   // braces are not packed ASCII
        {idcTag, "ABCDEFGHI", elementRejected, "rejected"},  // nine of eight characters
        {idcTag, "ABCDEFGH", elementChanged, "changed"},
    };
    // These follow the last accepted entry through the cases, which run on one page without a
    // reset. What a rejected case must leave in place comes from the cases before it.
    float urv = page.m_urv;
    CString tag = page.m_tag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Pasting raises the edit's change notification, so the page's own handler validates and
        // marks. The test calls no validator here.
        ASSERT_TRUE(orvplat::user::Paste(Control(page, c.control), c.typed));
        EXPECT_EQ(page.GetCtrlModified(c.control), c.state);
        EXPECT_EQ(MarkOf(page, c.control == idcUrv ? icoUrv : icoTag), c.mark);
        // A rejected entry leaves the member at the last valid one.
        if (c.state != elementRejected) {
            // The member takes the entry as typed, even where it counts as unchanged: " 12.5004 "
            // rounds to the reference 12.500 but is stored as 12.5004, and "lt-101" stays in lower
            // case.
            if (c.control == idcUrv)
                urv = std::stof(c.typed);
            else
                tag = c.typed;
        }
        EXPECT_FLOAT_EQ(page.m_urv, urv);
        EXPECT_EQ(page.m_tag, tag);
    }

    ASSERT_TRUE(orvplat::user::SelectCombo(Control(page, idcMode), 0));
    EXPECT_EQ(page.GetCtrlModified(idcMode), elementChanged);
    // The state compares with the reference and not with the previous choice, so going back to
    // position 1 hides the mark again.
    ASSERT_TRUE(orvplat::user::SelectCombo(Control(page, idcMode), 1));
    EXPECT_EQ(page.GetCtrlModified(idcMode), elementUnchanged);
    EXPECT_EQ(MarkOf(page, icoMode), "-");
}

TEST_F(LevelPageTest, NegatedIdsJudgeThePassedValueForTheElementOfThatId)
{
    Open();
    // The option word has no control: its buttons compose it and it is judged for element 1.
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, idcInverted));
    EXPECT_EQ(page.m_option, 1);
    EXPECT_EQ(page.GetCtrlModified(elemOption), elementChanged);
    EXPECT_EQ(MarkOf(page, icoOption), "changed");
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, idcNormal));
    EXPECT_EQ(page.GetCtrlModified(elemOption), elementUnchanged);
    EXPECT_EQ(MarkOf(page, icoOption), "-");

    // An edit's negated id reads no control: the value passed is judged for its element.
    const std::string shown = Text(page, idcUrv);
    struct Case {
        float value;
        BOOL valid;
        int state;
    };
    for (const Case& c : {Case{60.0f, TRUE, elementChanged}, Case{150.0f, FALSE, elementRejected},
                          Case{12.5f, TRUE, elementUnchanged}}) {
        // The validator takes a reference, so a copy is passed. It must come back untouched for
        // the accepted values as well as for 150.
        float value = c.value;
        EXPECT_EQ(page.ValidateText(-idcUrv, value, 3, 0.0f, 100.0f), c.valid);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(page.GetCtrlModified(idcUrv), c.state);
    }
    EXPECT_EQ(Text(page, idcUrv), shown);
    EXPECT_FLOAT_EQ(page.m_urv, 12.5f);

    // 70000 fits an int but lies above 32767. The int form of the validator rejects it and records
    // that on the same option element.
    int wide = 70000;
    EXPECT_FALSE(page.ValidateText(-elemOption, wide, -32768, 32767));
    EXPECT_EQ(page.GetCtrlModified(elemOption), elementRejected);
    // Without an element the value is judged and nothing is recorded.
    int free = 5;
    // No row has the id 4711. The range check still answers, and asking for the state of an
    // unknown id gives unchanged.
    EXPECT_TRUE(page.ValidateText(-4711, free, 0, 9));
    EXPECT_EQ(page.GetCtrlModified(4711), elementUnchanged);

    // Negated ids need no window; a control id does.
    CLevelPage closed(&dev.doc);
    closed.AddElement(idcUrv, icoUrv, CComVariant(12.5f), "URV");
    float value = 50.0f;
    EXPECT_TRUE(closed.ValidateText(-idcUrv, value, 3, 0.0f, 100.0f));
    EXPECT_EQ(closed.GetCtrlModified(idcUrv), elementChanged);
    // 50 lies within the bounds and was accepted one step earlier, so the refusal comes from the
    // missing window. The state recorded by the call before it stays.
    EXPECT_FALSE(closed.ValidateText(idcUrv, value, 3, 0.0f, 100.0f));
    EXPECT_EQ(closed.GetCtrlModified(idcUrv), elementChanged);
}

TEST_F(LevelPageTest, ARejectedEntryNeverReachesTheDocumentOrTheDevice)
{
    Open();
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcUrv), "14.5"));
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcTag), "TAG{1}"));
    // The page reports the worst state among its rows: the upper range value is changed, the tag
    // rejected, so the page is rejected.
    EXPECT_EQ(page.GetPageModifiedState(), elementRejected);

    // The host's apply: the page's values into the document; only the valid change is marked.
    page.m_tag = "LT-101";  // what the validator kept; the control still shows the rejected text
    // UpdateDocument reads the controls again, so the kept tag has to be put back into its edit
    // first. Otherwise the exchange would fetch "TAG{1}" and pass it on.
    page.UpdateData(FALSE);
    page.UpdateDocument();
    // UpdateDocument sets three variables, but the tag and the mode equal what the document
    // already holds. Writing an equal value does not mark a variable as modified.
    EXPECT_TRUE(dev.doc.IsVariableModified("URV"));
    EXPECT_FALSE(dev.doc.IsVariableModified("TAGNMB"));
    EXPECT_FALSE(dev.doc.IsVariableModified("LCURRMODE"));
    CStringArray changed;
    changed.Add("URV");
    ASSERT_TRUE(dev.doc.SaveDeviceParameters(changed)) << dev.doc.GetCommErrorMessage().GetString();
    // 14.5 has an exact binary form, so the float on the page and the double in the simulator can
    // be compared for equality.
    EXPECT_EQ(std::get<double>(*dev.sim->Get("URV")), 14.5);
    EXPECT_EQ(std::get<std::string>(*dev.sim->Get("TAGNMB")), "LT-101");
}

TEST_F(LevelPageTest, ElementRowsAreReplacedResetAndShareMarks)
{
    Open();
    BYTE address = 0;
    // The second row with the same id takes the place of the first. With the reference still at 5,
    // the 7 pasted below would count as changed.
    page.AddElement(idcSpare, icoSpare, CComVariant(BYTE{5}), "POLL_ADDR");
    page.AddElement(idcSpare, icoSpare, CComVariant(BYTE{7}), "POLL_ADDR");  // replaces the row
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcSpare), "7"));
    EXPECT_TRUE(page.ValidateText(idcSpare, address, 0, 63));
    EXPECT_EQ(page.GetCtrlModified(idcSpare), elementUnchanged);
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcSpare), "64"));
    EXPECT_FALSE(page.ValidateText(idcSpare, address, 0, 63));
    EXPECT_EQ(address, 7);

    // Two rows on one icon show the worse of their states.
    page.AddElement(idcSpare, icoUrv, CComVariant(BYTE{7}), "POLL_ADDR");
    EXPECT_FALSE(page.ValidateText(idcSpare, address, 0, 63));
    // The edit's handler paints the shared icon from its own row alone and so shows changed.
    // SetElementsIcon looks at both rows and lets the worse one win.
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcUrv), "13"));
    EXPECT_EQ(MarkOf(page, icoUrv), "changed");
    page.SetElementsIcon(idcUrv, idcSpare);
    EXPECT_EQ(MarkOf(page, icoUrv), "rejected");

    page.SetCtrlModified(idcMode, elementChanged);
    page.SetElementIcon(idcMode);
    EXPECT_EQ(MarkOf(page, icoMode), "changed");
    // A state outside the known ones and an id without a row are both ignored: the mode keeps
    // changed, and no row appears for 4711.
    page.SetCtrlModified(idcMode, 7);  // no such state
    page.SetCtrlModified(4711, elementChanged);
    EXPECT_EQ(page.GetCtrlModified(idcMode), elementChanged);
    EXPECT_EQ(page.GetCtrlModified(4711), elementUnchanged);

    // With an id, a single row is reset. The upper range value and the mode are still changed, so
    // the page is too, until the reset with 0 clears the rest.
    page.ResetElementIcon(idcSpare);
    EXPECT_EQ(page.GetCtrlModified(idcSpare), elementUnchanged);
    EXPECT_EQ(page.GetCtrlModified(idcUrv), elementChanged);
    EXPECT_EQ(page.GetPageModifiedState(), elementChanged);
    page.ResetElementIcon(0);
    EXPECT_EQ(page.GetPageModifiedState(), elementUnchanged);
    for (int icon : {icoUrv, icoMode})
        EXPECT_EQ(MarkOf(page, icon), "-");
}

TEST_F(LevelPageTest, EveryValidatorFormChecksItsRangeAndItsReference)
{
    Open();
    // The kind selects the type of the reference and with it the overload of ValidateText, so the
    // same edit serves five forms.
    enum class Kind { Byte, Short, Int, ULong, Text };
    // Whole numbers must be plain decimal: "0x10" and "3.0" are refused though their values would
    // fit. 2147485696 is 0x80000800, the bit map's reference, and 4294967296 is one past the
    // largest 32-bit value. Text length counts characters and not UTF-8 bytes, and without packing
    // the comparison minds upper and lower case.
    struct Case {
        Kind kind;
        const char* typed;
        int state;
    };
    // References: byte 5 (0..63), short -300, int 1342 (0..65535), bit map 0x80000800, text
    // "Level" (nine characters, not packed).
    const Case cases[] = {
        {Kind::Byte, "12", elementChanged},       {Kind::Byte, "5", elementUnchanged},
        {Kind::Byte, "64", elementRejected},      {Kind::Byte, "-1", elementRejected},
        {Kind::Byte, "0x10", elementRejected},    {Kind::Byte, "3.0", elementRejected},
        {Kind::Short, "-300", elementUnchanged},  {Kind::Short, "40000", elementRejected},
        {Kind::Int, "1999", elementChanged},      {Kind::Int, "65536", elementRejected},
        {Kind::ULong, "4294967295", elementChanged}, {Kind::ULong, "2147485696", elementUnchanged},
        {Kind::ULong, "4294967296", elementRejected}, {Kind::ULong, "-1", elementRejected},
        {Kind::Text, "F\xC3\xBCllstand", elementChanged},     // nine characters in ten bytes
        {Kind::Text, "F\xC3\xBCllstand1", elementRejected},
        {Kind::Text, "Level", elementUnchanged},  {Kind::Text, "level", elementChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The values are set up afresh in each round and the row is replaced, so one case does not
        // depend on the entry or state of the one before.
        BYTE b = 5;
        short s = -300;
        int i = 1342;
        unsigned long map = 0x80000800UL;
        CString text("Level");
        switch (c.kind) {
        case Kind::Byte: page.AddElement(idcSpare, icoSpare, CComVariant(b), ""); break;
        case Kind::Short: page.AddElement(idcSpare, icoSpare, CComVariant(s), ""); break;
        case Kind::Int: page.AddElement(idcSpare, icoSpare, CComVariant(i), ""); break;
        case Kind::ULong: page.AddElement(idcSpare, icoSpare, CComVariant(static_cast<ULONG>(map)), ""); break;
        case Kind::Text: page.AddElement(idcSpare, icoSpare, CComVariant(text.GetString()), ""); break;
        }
        ASSERT_TRUE(orvplat::user::Paste(Control(page, idcSpare), c.typed));
        BOOL valid = FALSE;
        switch (c.kind) {
        case Kind::Byte: valid = page.ValidateText(idcSpare, b, 0, 63); break;
        case Kind::Short: valid = page.ValidateText(idcSpare, s, -32768, 32767); break;
        case Kind::Int: valid = page.ValidateText(idcSpare, i, 0, 65535); break;
        // The upper bound is a long long constant, as 4294967295 does not fit a signed 32-bit int.
        case Kind::ULong: valid = page.ValidateText(idcSpare, map, 0, 0xFFFFFFFFLL); break;
        case Kind::Text: valid = page.ValidateText(idcSpare, text, 9, false); break;
        }
        // An entry equal to its reference is valid as well; changed and unchanged both return
        // true.
        EXPECT_EQ(valid, c.state != elementRejected);
        EXPECT_EQ(page.GetCtrlModified(idcSpare), c.state);
    }

    // Lists and buttons with nothing chosen are rejected.
    int index = 1;
    // Selecting by message sends no selection notification, so the handler does not run and the
    // validator is called by hand.
    page.SendDlgItemMessage(idcMode, CB_SETCURSEL, static_cast<WPARAM>(-1));
    EXPECT_FALSE(page.ValidateCBIndex(idcMode, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(page.GetCtrlModified(idcMode), elementRejected);
    // The page's own table has no row for the radio group, so one is added to give the validator a
    // place to record its result. The reference 0 is Normal, which makes Inverted a change.
    page.AddElement(idcNormal, icoOption, CComVariant(0), "");
    page.CheckRadioButton(idcNormal, idcInverted, idcInverted);
    EXPECT_TRUE(page.ValidateRadio(idcNormal, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(page.GetCtrlModified(idcNormal), elementChanged);
    // Clearing the chosen button leaves the group without a choice, which a user's click on an
    // automatic radio button cannot do.
    page.CheckDlgButton(idcInverted, BST_UNCHECKED);
    EXPECT_FALSE(page.ValidateRadio(idcNormal, index));
    EXPECT_EQ(page.GetCtrlModified(idcNormal), elementRejected);
    page.AddElement(idcProtect, icoOption, CComVariant(0), "");
    page.CheckDlgButton(idcProtect, BST_CHECKED);
    int state = 0;
    EXPECT_TRUE(page.ValidateCheck(idcProtect, state));
    EXPECT_EQ(state, BST_CHECKED);
    EXPECT_EQ(page.GetCtrlModified(idcProtect), elementChanged);
}

TEST(PageState, BlockModesGateEditingUnderFieldbusOnly)
{
    commtest::ConnectedDoc<BlockModeDoc> ff(devsim::Bus::FFH1);
    ASSERT_TRUE(ff.connected);
    CLevelPage page(&ff.doc);
    // The page judges what the document has read, so the modes are set in the simulated blocks and
    // then loaded. The first argument goes to block 2 and the second to block 3.
    auto modes = [&](int64_t tb, int64_t ai) {
        ASSERT_TRUE(ff.sim->Set("Block[2].MODE_BLK.Target", tb));
        ASSERT_TRUE(ff.sim->Set("Block[3].MODE_BLK.Target", ai));
        CStringArray names;
        names.Add("Block[2].MODE_BLK.Target");
        names.Add("Block[3].MODE_BLK.Target");
        ASSERT_TRUE(ff.doc.LoadDeviceParameters(names)) << ff.doc.GetCommErrorMessage().GetString();
    };
    const int64_t oos = 0x80, automatic = 0x08;
    modes(oos, oos);
    // The text lists pairs of block and required mode, and each listed pair must hold. With the
    // second block in automatic, the text naming both locks the page, while the one naming TB
    // alone still lets it be edited.
    EXPECT_NE(page.GetPageState(4348, "TB~OOS~AI~OOS~"), 0);
    modes(oos, automatic);
    EXPECT_EQ(page.GetPageState(4348, "TB~OOS~AI~OOS~"), 0);
    EXPECT_NE(page.GetPageState(4348, "TB~OOS~"), 0);

    // The framework document's own check answers false, so its fieldbus pages stay locked.
    commtest::Connected plain(devsim::Bus::FFH1);
    CLevelPage plainPage(&plain.doc);
    EXPECT_EQ(plainPage.GetPageState(4348, "TB~OOS~"), 0);

    // HART pages are editable whatever the document would say of blocks it does not have.
    commtest::ConnectedDoc<BlockModeDoc> hart(devsim::Bus::Hart);
    CLevelPage hartPage(&hart.doc);
    EXPECT_NE(hartPage.GetPageState(4348, "TB~OOS~AI~OOS~"), 0);
    // A page without a document has no block modes to ask for and counts as editable.
    CLevelPage orphan(nullptr);
    EXPECT_NE(orphan.GetPageState(4348, "TB~OOS~"), 0);
}

TEST_F(LevelPageTest, PageTimerTicksOnTheVirtualClockUntilStopped)
{
    // The timer belongs to the window, so starting it on a page that has none must fail and leave
    // it not running.
    EXPECT_FALSE(page.StartPropPageTimer(1000));  // no window
    EXPECT_FALSE(page.IsPropPageTimerRunning());
    Open();
    ASSERT_TRUE(page.StartPropPageTimer(1500));
    // The virtual clock makes the edge exact: nothing at 1499 ms, the first tick at 1500, and two
    // more in the following 3000, which makes three.
    orvplat::PumpFor(1499);
    EXPECT_EQ(page.ticks, 0);
    orvplat::PumpFor(1);
    EXPECT_EQ(page.ticks, 1);
    orvplat::PumpFor(3000);
    EXPECT_EQ(page.ticks, 3);
    page.StopPropPageTimer();
    orvplat::PumpFor(5000);
    EXPECT_EQ(page.ticks, 3);

    // Stopped from its own tick, as a wizard's one-shot timer is.
    page.ticks = 0;
    page.stopAfterTicks = 1;
    ASSERT_TRUE(page.StartPropPageTimer(1000));
    orvplat::PumpFor(10000);
    EXPECT_EQ(page.ticks, 1);
    EXPECT_FALSE(page.IsPropPageTimerRunning());

    // The timer goes with the window.
    ASSERT_TRUE(page.StartPropPageTimer(1000));
    page.DestroyWindow();
    EXPECT_FALSE(page.IsPropPageTimerRunning());
    // A tick after the window is gone would raise the count to 2, so the unchanged 1 shows that
    // none arrived.
    orvplat::PumpFor(5000);
    EXPECT_EQ(page.ticks, 1);
}

TEST_F(LevelPageTest, ATallPageScrollsVerticallyInAShorterWindow)
{
    Open(300);  // 300 dialog units: 488 pixels
    // Positions are taken in the page's client coordinates, so they change by scrolling and not by
    // where the page stands on the screen.
    auto top = [&](int id) {
        CRect r;
        page.GetDlgItem(id)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        return static_cast<int>(r.top);
    };
    auto bottom = [&](int id) {
        CRect r;
        page.GetDlgItem(id)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        return static_cast<int>(r.bottom);
    };
    // The unscrolled position and the full client size are the base for the checks below and must
    // be taken before the window shrinks.
    const int first = top(idcUrv);
    CRect full;
    page.GetClientRect(&full);
    EXPECT_FALSE(page.GetStyle() & WS_VSCROLL);

    page.MoveWindow(0, 0, 400, 150);
    ASSERT_TRUE(page.GetStyle() & WS_VSCROLL);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(page.GetScrollInfo(SB_VERT, &si));
    // The range is inclusive, so it ends at the height minus one. The furthest position is nMax -
    // nPage + 1: for 488 pixels and a page of 150 that is 487 - 150 + 1 = 338, the full height
    // less the window's.
    EXPECT_EQ(si.nMax, full.Height() - 1);
    EXPECT_EQ(si.nPage, 150u);

    page.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    // The size of a line step is left open. What must agree is the distance the controls moved and
    // the position the scroll bar reports.
    const int line = first - top(idcUrv);
    EXPECT_GT(line, 0);
    EXPECT_EQ(page.GetScrollPos(SB_VERT), line);
    // A spin button's scrolling leaves the page where it is.
    page.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(Control(page, idcSpare)));
    EXPECT_EQ(top(idcUrv), first - line);

    page.SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(page.GetScrollPos(SB_VERT), full.Height() - 150);
    // The last label ends at 300 - 14 + 8 = 294 units, six short of the page's end. At the bottom
    // position it therefore stands just above the window's lower edge, between 130 and 150 pixels.
    EXPECT_LE(bottom(idcBottom), 150);
    EXPECT_GT(bottom(idcBottom), 130);
    page.SendMessage(WM_VSCROLL, SB_PAGEDOWN);  // no further than the end
    EXPECT_EQ(page.GetScrollPos(SB_VERT), full.Height() - 150);
    // The position travels in the high word of the message parameter, beside the scroll code in
    // the low word.
    page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40));
    EXPECT_EQ(top(idcUrv), first - 40);
    page.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(top(idcUrv), first);

    // Room for the whole page again: back at the top, no scroll bar.
    page.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    page.MoveWindow(0, 0, 400, full.Height() + 20);
    EXPECT_FALSE(page.GetStyle() & WS_VSCROLL);
    EXPECT_EQ(top(idcUrv), first);
}

TEST_F(LevelPageTest, ShownStandaloneWithItsMarksAsAPicture)
{
    Open();
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcUrv), "14"));
    ASSERT_TRUE(orvplat::user::Paste(Control(page, idcTag), "TAG{1}"));
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, idcInverted));
    const std::string file = PicturePath("pagebase_levelpage.png");
    std::string error;
    // The host window is drawn, with the page inside it. The file is checked for having content
    // only; the marks are read from the icons below.
    ASSERT_TRUE(orvplat::RenderWindowPng(host.window.m_hWnd, file, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(MarkOf(page, icoUrv), "changed");
    EXPECT_EQ(MarkOf(page, icoTag), "rejected");
    EXPECT_EQ(MarkOf(page, icoOption), "changed");
}

TEST_F(LevelPageTest, PrintsItsPictureAndTextsWithAHeader)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pagebase_print_" +
                                                                                   std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    orvplat::SetDefaultPrinterPresent(true);
    orvplat::SetPrinterOutput((folder / "job-%d.pdf").string());
    // The job list outlives a single test, so it is emptied for the counts below to cover this
    // test's jobs alone.
    orvplat::ClearPrintJobs();
    Open();
    page.PrintWnd(nullptr, SIZE{0, 0});
    CString lines;
    // The text is made long enough to need a second page. The check asks for at least two, since
    // the lines on a page depend on the font and the paper.
    for (int i = 0; i < 150; ++i)
        lines.AppendFormat("Line %d\r\n", i);
    page.PrintDoc(lines);
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_TRUE(jobs[1].completed);
    EXPECT_GE(jobs[1].pages, 2);
    EXPECT_TRUE(std::filesystem::exists(jobs[1].path));

    // No printer: nothing is printed and nothing fails.
    orvplat::SetDefaultPrinterPresent(false);
    page.PrintWnd(nullptr, SIZE{0, 0});
    // The count stays at the two earlier jobs, so the call without a printer left no record, not
    // even a failed one.
    EXPECT_EQ(orvplat::PrintJobs().size(), 2u);
    // Output path and printer presence are shared by the whole process and are put back for the
    // tests that follow.
    orvplat::SetPrinterOutput("");
    orvplat::SetDefaultPrinterPresent(true);
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------- defaults of the bases

class CPlainPage : public DTMPOPropertyPage {
public:
    // The page supplies the fill and the apply with empty bodies and leaves the rest to the base,
    // so the calls in the test reach the base's defaults.
    explicit CPlainPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, 9001, 0) {}
    void SetValues() override {}
    void UpdateDocument() override {}
};

class CRefusingPage : public CPlainPage {
public:
    using CPlainPage::CPlainPage;
    // Refusing to be left is this page's one difference, so a FALSE from Verify can come from here
    // alone.
    BOOL OnKillActive() override { return FALSE; }
};

// Counts how often the dialog is initialised. The base's own initialisation still runs after the
// count.
class CTestWizard : public OrvFDT::DTMPOWizardPage {
public:
    explicit CTestWizard(OrvFDT::FDTXmtrDoc* doc) : DTMPOWizardPage(doc, 9001, 0) {}
    int starts = 0;
    BOOL OnInitDialog() override
    {
        ++starts;
        return DTMPOWizardPage::OnInitDialog();
    }
};

// Counts the fills, so the test can tell that a call through the page reached the override.
class CTestStatus : public OrvFDT::DTMPOStatusDlg {
public:
    explicit CTestStatus(OrvFDT::FDTXmtrDoc* doc) : DTMPOStatusDlg(doc, 9001, 0) {}
    int fills = 0;
    void SetValues() override { ++fills; }
};

TEST_F(LevelPageTest, APageOverridingOnlyFillAndApplyKeepsTheDefaults)
{
    CPlainPage plain(&dev.doc);
    EXPECT_TRUE(plain.GetStatusParameters().empty());
    EXPECT_TRUE(plain.GetConfiguredParameters().empty());
    // The page has no window yet, so the defaults from here to the help id must work without one.
    EXPECT_EQ(plain.OnStartTest(), TRUE);
    plain.OnOnlineStateChanged(false);
    plain.ExternalUpdate();
    plain.OnStopTest();
    plain.ResetPageParamIcon();
    plain.OnTimerEvent();
    EXPECT_EQ(plain.GetPageModifiedState(), elementUnchanged);
    EXPECT_EQ(plain.GetStyleGuideDlg(), nullptr);
    // The later help id replaces the earlier one.
    plain.SetHelpID(0x20000 + 1009);
    plain.SetHelpID(0x20000 + 9001);
    EXPECT_EQ(plain.GetHelpID(), 0x20000 + 9001);

    // Verify is the page's own leaving check.
    tmpl = LevelTemplate();
    // The plain page gets its window before its default leaving check runs. The refusing page's
    // override touches no window and is asked without one.
    ASSERT_TRUE(plain.CreateIndirect(tmpl, &host.window));
    EXPECT_EQ(plain.Verify(), TRUE);
    CRefusingPage refusing(&dev.doc);
    EXPECT_EQ(refusing.Verify(), FALSE);

    // One error object: the document's, whichever way it is reached.
    EXPECT_EQ(plain.GetAppInfo(), dev.doc.GetFDTAppInfo());
    BYTE b = 0;
    // An unknown name makes the read fail and records an error in the document's error object. The
    // page finds it there, which shows that both reach the same one.
    EXPECT_FALSE(dev.doc.GetVariable("NO_SUCH_PARAMETER", &b));
    EXPECT_TRUE(plain.GetAppInfo()->GetErrorInstance()->_IsError());
    // A page without a document falls back on the framework's default object instead of a null
    // pointer.
    EXPECT_EQ(CPlainPage(nullptr).GetAppInfo(), OrvFDT::GetDefaultAppInfo());
}

TEST_F(LevelPageTest, WizardAndStatusPagesKeepTheirDefaults)
{
    tmpl = LevelTemplate();
    // The page is owned through the base class pointer, as a list of mixed pages would own it, and
    // is also destroyed through it.
    std::unique_ptr<DTMPOPropertyPage> wizardPage(new CTestWizard(&dev.doc));
    auto* wizard = static_cast<CTestWizard*>(wizardPage.get());
    ASSERT_TRUE(wizard->CreateIndirect(tmpl, &host.window));
    // Creating the window runs OnInitDialog once, so the count of 2 after Restart is exactly one
    // more run.
    EXPECT_EQ(wizard->starts, 1);
    const HWND window = wizard->m_hWnd;
    wizard->Restart();  // the wizard's own initialisation again, on the same window
    EXPECT_EQ(wizard->starts, 2);
    EXPECT_EQ(wizard->m_hWnd, window);
    // The mark is cleared first, so that finding it still clear afterwards shows that the wizard's
    // default fill and apply changed nothing.
    ASSERT_TRUE(dev.doc.SetVariableModified("URV", false));
    wizard->SetValues();
    wizard->UpdateDocument();
    EXPECT_FALSE(dev.doc.IsVariableModified("URV"));

    std::unique_ptr<DTMPOPropertyPage> statusPage(new CTestStatus(&dev.doc));
    auto* status = static_cast<CTestStatus*>(statusPage.get());
    status->SetValues();
    EXPECT_EQ(status->fills, 1);
    // The status page has no window here, and its default apply and end must cope with that.
    status->UpdateDocument();
    status->StatusDlgEnd();
    EXPECT_TRUE(status->GetStatusParameters().empty());
    EXPECT_TRUE(status->GetConfiguredParameters().empty());
    EXPECT_FALSE(dev.doc.IsVariableModified("URV"));
    // The test classes declare no runtime class of their own, so the answer comes from the
    // framework's declarations: the status base must name the property page among its ancestors,
    // and the wizard base must name itself.
    EXPECT_TRUE(status->IsKindOf(RUNTIME_CLASS(DTMPOPropertyPage)));
    EXPECT_TRUE(wizard->IsKindOf(RUNTIME_CLASS(DTMPOWizardPage)));
}

}  // namespace

// The identification pages. In the module's main presentation object on line to the simulated
// transmitter: the HART and Beamlink2 texts reaching the device with the header following the
// tag, the long tag padded on the way and read back trimmed, the tag's length limit and the
// packed character set, the HART modem firmware revision; on a fieldbus document the block-mode
// gate of the seven edits, the read-only tag written back as it was, the dates never written;
// the identity texts the main presentation object's callback refreshes. On their own: nothing
// written and no update without a window, and ShowIdentification with and without one.
#include <set>

#include "dtm/pages/X730FFIdentifierPage.h"
#include "dtm/pages/X730IdentifierPage.h"
#include "dtm/core/QLM730POOCX.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;
using pagetest::Enabled;
using pagetest::Text;

// These numbers are dialog control ids, looked up with ::GetDlgItem on both the HART and the
// fieldbus page. The tag, message, ECEP info and identity texts use the same id in both dialogs,
// so the helpers and checks serve either page.
constexpr int kTag = 3584;
constexpr int kDescriptor = 3586;
constexpr int kMessage = 2149;
constexpr int kDate = 2150;
constexpr int kLongTag = 4401;
constexpr int kECEPInfo = 4068;
constexpr int kHartFirmware = 4019;
constexpr int kAssembly = 3574;
constexpr int kFirmware = 3576;
constexpr int kSerialNumber = 3578;
constexpr int kHardware = 3580;
constexpr int kDeviceId = 3582;
// The seven edits of the fieldbus page.
constexpr int kFieldbusEdits[] = {3584, 4068, 2149, 2246, 2247, 2248, 2249};

// Both blocks the pages' gate names out of service on the fieldbus device.
void BlocksOutOfService(devsim::Devsim& d)
{
    // A failed ASSERT returns only from this function: the second write is then skipped, while the
    // test that passed it to Open goes on with the failure recorded.
    ASSERT_EQ(d.WriteFF(2, "MODE_BLK.Target", int64_t{0x80}), devsim::FFStatus::Ok);
    ASSERT_EQ(d.WriteFF(3, "MODE_BLK.Target", int64_t{0x80}), devsim::FFStatus::Ok);
}

// Fixture for the pages inside a running presentation object. A test calls Open first, takes a
// page's window through Page, and compares what it typed with the simulator (DeviceText), the
// header (HeaderTag) and the document's exchange log (Saved). A test that opens more than once
// calls Close between rounds.
class IdentifierPagePO : public MainPOTest {
protected:
    // Selecting the tree item is what gives the page its window; OnGetPage alone returns a page
    // without one. The checks are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    CWnd& Page(int item = 2)
    {
        EXPECT_TRUE(po->SelectItem(item));
        auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        return *page;
    }
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    // Reads the simulator itself, not the document, so a text that only reached the document does
    // not pass. A missing or non-text parameter gives a marker such as "<no text MSG>", which
    // makes the comparison fail with the name in the message.
    std::string DeviceText(const char* name)
    {
        const std::optional<devsim::Value> v = device.sim->Get(name);
        const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
        return s ? *s : "<no text " + std::string(name) + ">";
    }
    // Returns the whole header line, cut at 255 characters. Callers compare either its beginning
    // or the line as a whole before and after a step.
    std::string HeaderTag() const
    {
        char text[256] = {};
        ::GetWindowText(::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOHeaderTagId), text, sizeof text);
        return text;
    }
    // The names of the document's saves from the 'from'-th exchange on.
    std::set<std::string> Saved(size_t from) const
    {
        // A set drops order and repeats: the tests ask which parameters were saved, not how often.
        // Callers take the log's size just before the step they watch, so exchanges from opening
        // the page do not count, and log entries of other calls are skipped.
        std::set<std::string> names;
        const auto& log = Doc().GetExchangeLog();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].call == "SaveDeviceParameters")
                for (const CString& n : log[i].names)
                    names.insert(n.GetString());
        return names;
    }
    void Close()
    {
        // The host goes first, while the session still exists. Both must be gone before the next
        // round of a loop calls Open again.
        host.reset();
        session.reset();
    }
};

// Follows five edits through the whole path, control to document to device, and back again after a
// reconnect. It runs on both buses because the same page class has to work over either.
TEST_F(IdentifierPagePO, TheTextsReachTheDeviceAndTheHeaderShowsTheNewTag)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true);
        CWnd& page = Page();
        EXPECT_EQ(po->OnGetPageType(), 0);
        EXPECT_EQ(Text(page, kTag), "SDRX730");
        EXPECT_EQ(Text(page, kLongTag), "SDRX730 displacer level");
        EXPECT_TRUE(orvplat::user::Type(Control(page, kTag), "TANK2"));
        EXPECT_TRUE(orvplat::user::Type(Control(page, kDescriptor), "LEVEL TANK 2"));
        EXPECT_TRUE(orvplat::user::Type(Control(page, kMessage), "CHECK WEEKLY"));
        EXPECT_TRUE(orvplat::user::PickDate(Control(page, kDate), 2024, 5, 20));
        EXPECT_TRUE(orvplat::user::Type(Control(page, kLongTag), "TANK2"));
        auto* base = dynamic_cast<OrvFDT::DTMPOPropertyPage*>(&page);
        ASSERT_TRUE(base);
        // Typing alone must mark each control as changed. This is checked before OnApply, since a
        // successful Apply sets the page back to unchanged.
        for (int id : {kTag, kDescriptor, kMessage, kDate, kLongTag})
            EXPECT_EQ(base->GetCtrlModified(id), OrvFDT::elementChanged) << id;
        ASSERT_TRUE(po->OnApply());
        EXPECT_EQ(DeviceText("TAGNMB"), "TANK2");
        EXPECT_EQ(DeviceText("TAGNME"), "LEVEL TANK 2");
        EXPECT_EQ(DeviceText("MSG"), "CHECK WEEKLY");
        // The long tag is stored at a fixed 32 characters: the 5 of "TANK2" plus 27 blanks. The
        // page adds them on writing and removes them on reading.
        EXPECT_EQ(DeviceText("TAGNMBL"), "TANK2" + std::string(27, ' '));
        const std::optional<devsim::Value> date = device.sim->Get("TAGDATE");
        ASSERT_TRUE(date && std::holds_alternative<devsim::Date>(*date));
        EXPECT_EQ(std::get<devsim::Date>(*date), (devsim::Date{2024, 5, 20}));
        // rfind with position 0 can match only at the start, so this is a "begins with" check;
        // what the header shows after the tag is left open.
        EXPECT_EQ(HeaderTag().rfind("Tag Number:  TANK2", 0), 0u) << HeaderTag();
        EXPECT_EQ(base->GetPageModifiedState(), OrvFDT::elementUnchanged);
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();

        // Read back from the device, the long tag comes without its blanks.
        Disconnect();
        // A new connection makes the page show what the device holds rather than what was typed.
        // The page is fetched again instead of using the earlier reference.
        Connect();
        CWnd& again = Page();
        EXPECT_EQ(Text(again, kLongTag), "TANK2");
        EXPECT_EQ(Text(again, kTag), "TANK2");
        Close();
    }
}

TEST_F(IdentifierPagePO, ATextTheDeviceCannotStoreIsRefusedAndNothingIsWritten)
{
    Open(Bus::Hart, true);
    CWnd& page = Page();
    // The tag holds eight characters: a ninth cannot be typed.
    orvplat::user::Type(Control(page, kTag), "ABCDEFGHI");
    // The edit's length limit drops the ninth character while typing, which is a different barrier
    // from the character set check below: there the text stays in the control and is marked as
    // rejected.
    EXPECT_EQ(Text(page, kTag), "ABCDEFGH");
    struct Case {
        int control;
        const char* typed;
    } cases[] = {
        {kTag, "TANK~2"},       // the packed character set has no tilde
        {kDescriptor, "LT{1}"},  // nor braces
        {kMessage, "TANK Ä"},   // nor letters beyond ASCII
    };
    auto* base = dynamic_cast<OrvFDT::DTMPOPropertyPage*>(&page);
    ASSERT_TRUE(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The accepted text is kept so that it can be typed back at the end of the round.
        // Otherwise the rejected control would still block OnApply in the next case, and that case
        // would pass for the wrong reason.
        const std::string before = Text(page, c.control);
        ASSERT_TRUE(orvplat::user::Type(Control(page, c.control), c.typed));
        EXPECT_EQ(base->GetCtrlModified(c.control), OrvFDT::elementRejected);
        const size_t exchanges = Doc().GetExchangeLog().size();
        // One rejected control stops the whole Apply: it returns false and the log gains no save
        // from that point on.
        EXPECT_FALSE(po->OnApply());
        EXPECT_TRUE(Saved(exchanges).empty());
        EXPECT_TRUE(orvplat::user::Type(Control(page, c.control), before));
    }
    EXPECT_EQ(DeviceText("TAGNMB"), "SDRX730");
    EXPECT_EQ(DeviceText("TAGNME"), "DISPLACER LEVEL");
    EXPECT_EQ(DeviceText("MSG"), "SONDRIX 730 LEVEL TRANSMITTER");
    // In HART, command 18 writes tag, descriptor and date, and command 17 writes the message. Zero
    // requests of either show that the refusal came before anything was sent.
    EXPECT_EQ(device.sim->RequestsFor(18), 0u);
    EXPECT_EQ(device.sim->RequestsFor(17), 0u);
}

// The lowest byte comes first and each byte is shown in decimal. 0x030201 gives 1, 2, 3; in
// 0x7F0A0B0C the bytes 0x0C, 0x0B, 0x0A give "12.11.10" and the top byte 0x7F is dropped.
TEST_F(IdentifierPagePO, TheHartModemFirmwareRevisionIsItsThreeLowBytes)
{
    struct Case {
        int64_t value;
        const char* shown;
    } cases[] = {{0x030201, "1.2.3"}, {0, "0.0.0"}, {0x7F0A0B0C, "12.11.10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The value is set on the simulator through Open's preparation callback, so it is in place
        // when the page reads it.
        Open(Bus::Hart, true, [&c](devsim::Devsim& d) { ASSERT_TRUE(d.Set("HRTFWREV", c.value)); });
        EXPECT_EQ(Text(Page(), kHartFirmware), c.shown);
        Close();
    }
}

TEST_F(IdentifierPagePO, OnTheFieldbusTheBlockModesGateTheSevenEditsAndTheTagIsNeverTyped)
{
    // Runs the same page with both gate states; only the enabled state of the seven edits may
    // differ between the rounds. The shown texts, and the refusal to take a typed tag, must be the
    // same in both.
    for (bool outOfService : {false, true}) {
        SCOPED_TRACE(outOfService ? "blocks out of service" : "blocks in Auto");
        Open(Bus::Fieldbus, true,
             outOfService ? std::function<void(devsim::Devsim&)>(BlocksOutOfService) : std::function<void(devsim::Devsim&)>());
        CWnd& page = Page();
        EXPECT_TRUE(Control(page, 2246)) << "dialog 1081";
        // The tag's edit is among the seven, so it is enabled together with the others. What keeps
        // it from being typed over is its ES_READONLY style, checked below, not the gate.
        for (int id : kFieldbusEdits)
            EXPECT_EQ(Enabled(page, id), outOfService) << id;
        // The read-only texts show what the device holds.
        EXPECT_EQ(Text(page, kTag), "SDRX730");
        // Both date texts must differ from kInitialDate, which shows that they were filled with
        // values and do not still hold the page's starting text.
        EXPECT_NE(Text(page, 4115), CX730FFIdentifierPage::kInitialDate);
        EXPECT_NE(Text(page, 4162), CX730FFIdentifierPage::kInitialDate);
        EXPECT_EQ(Text(page, kAssembly), Doc().m_strDeviceSerial.GetString());
        EXPECT_TRUE(::GetWindowLong(Control(page, kTag), GWL_STYLE) & ES_READONLY);
        // Type has to report failure here even in the round where the control is enabled.
        EXPECT_FALSE(orvplat::user::Type(Control(page, kTag), "OTHER"));
        Close();
    }
}

TEST_F(IdentifierPagePO, OnTheFieldbusTheMessagesAreWrittenTheTagGoesBackAsReadTheDatesNever)
{
    // The blocks must be out of service, or the edits typed into below would be disabled.
    Open(Bus::Fieldbus, true, BlocksOutOfService);
    CWnd& page = Page();
    EXPECT_TRUE(orvplat::user::Type(Control(page, 2246), "SECOND LINE"));
    EXPECT_TRUE(orvplat::user::Type(Control(page, 2249), "fifth line"));
    EXPECT_TRUE(orvplat::user::Type(Control(page, kECEPInfo), "X-12"));
    const size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    // The comparison is for the exact set: three edits were typed, three names are saved. The
    // untouched messages, the tag and the dates must therefore be absent, not merely unchanged in
    // value.
    EXPECT_EQ(Saved(before), (std::set<std::string>{"Block[1].MSG2", "Block[1].MSG5", "Block[1].ECEPINFO"}));
    EXPECT_EQ(DeviceText("MSG2"), "SECOND LINE");
    EXPECT_EQ(DeviceText("MSG5"), "fifth line");
    EXPECT_EQ(DeviceText("ECEPINFO"), "X-12");
    EXPECT_EQ(DeviceText("PdTag"), "SDRX730");
    // The tag passes through the document with the value that was read, so it must not count as
    // modified. A modified flag here would send it to the device with the next save.
    EXPECT_FALSE(Doc().IsVariableModified("PdTag"));
    EXPECT_FALSE(Doc().IsVariableModified("MFGDAT"));
    EXPECT_FALSE(Doc().IsVariableModified("ECALDATE"));
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("identifierpage_fieldbus.png")));
}

TEST_F(IdentifierPagePO, TheCallbackShowsTheNewAssemblyDeviceIdAndSerialNumberOnly)
{
    for (Bus bus : {Bus::Hart, Bus::Fieldbus}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true);
        auto* main = dynamic_cast<QLM730POOCX*>(po);
        ASSERT_TRUE(main);
        // Before the page was shown it has no window: nothing is shown, nothing fails.
        ASSERT_TRUE(po->OnGetPage(2));
        // OnGetPage has created the page object but not its window, so this call covers the
        // callback arriving before the user has opened the page.
        main->OnIdentificationChanged();
        CWnd& page = Page();
        // Firmware and hardware are remembered because the callback must leave them alone,
        // although the document gets new values for them below.
        const std::string firmware = Text(page, kFirmware), hardware = Text(page, kHardware);
        // The document's members are set directly, without any device exchange, so whatever
        // changes on the page comes from the callback alone.
        Doc().m_strDeviceSerial = "99/123456";
        Doc().m_strDeviceId = "9912345";
        Doc().m_strSerialNumber = "42 / AAABQ";
        Doc().m_strFirmwareText = "9.9.9";
        Doc().m_strHardwareRevision = "77";
        main->OnIdentificationChanged();
        EXPECT_EQ(Text(page, kAssembly), "99/123456");
        EXPECT_EQ(Text(page, kDeviceId), "9912345");
        EXPECT_EQ(Text(page, kSerialNumber), "42 / AAABQ");
        EXPECT_EQ(Text(page, kFirmware), firmware);
        EXPECT_EQ(Text(page, kHardware), hardware);
        Close();
    }
}

// Every page has a normal item and a factory twin: 2 and 174, 7 and 179, 8 and 180. Asking for
// either number must lead to the one belonging to the tree now open, and a page of the factory
// tree reports type 14 instead of 0.
TEST_F(IdentifierPagePO, TheFactoryTwinsShowTheirPagesWithType14)
{
    struct Case {
        // For example {179, 7, 1013, false, 0}: in the normal tree a request for 179 shows page 7,
        // made from dialog 1013, with type 0. In the factory tree the same request shows 179
        // itself, with type 14.
        int asked, shown, dialog;
        bool factory;
        int type;
    } cases[] = {
        {1, 2, 1012, false, 0},     {2, 2, 1012, false, 0},     {174, 2, 1012, false, 0},
        {7, 7, 1013, false, 0},     {179, 7, 1013, false, 0},   {8, 8, 1014, false, 0},
        {180, 8, 1014, false, 0},   {174, 174, 1012, true, 14}, {2, 174, 1012, true, 14},
        {179, 179, 1013, true, 14}, {7, 179, 1013, true, 14},   {180, 180, 1014, true, 14},
    };
    Open(Bus::Hart, true);
    for (bool factory : {false, true}) {
        po->OnSetFactoryOpen(factory);
        orvplat::PumpUntilIdle();
        if (factory) {
            // The factory tree has no failsafe item; one put there, as another tree might, gets
            // its page from the page factory.
            EXPECT_EQ(po->OnGetPage(179), nullptr);
            // The new item is hung under the group registered as 170, so that lookup must succeed
            // first. Without the insertion the cases asking for 179 and 7 in the factory tree
            // would have no page to show.
            HTREEITEM group = nullptr;
            ASSERT_TRUE(po->OnGetTreeGroup().Lookup(170, group));
            ASSERT_TRUE(po->OnInsertItemPage("Failsafe", group, 179, nullptr));
        }
        // Each group has its own pages.
        for (int n : {2, 7, 8}) {
            // Exactly one of the twins exists at a time: n in the normal tree, ItemOfPage(n, true)
            // in the factory tree.
            EXPECT_EQ(po->OnGetPage(n) != nullptr, !factory) << n;
            EXPECT_EQ(po->OnGetPage(QLM730POOCX::ItemOfPage(n, true)) != nullptr, factory) << n;
        }
        for (const Case& c : cases) {
            if (c.factory != factory)
                continue;
            SCOPED_TRACE(testing::Message() << "asked " << c.asked << (factory ? " (factory tree)" : ""));
            ASSERT_TRUE(dlg->OnDTMPOCreateView(c.asked));
            orvplat::PumpUntilIdle();
            ASSERT_TRUE(po->OnGetPage(c.shown));
            EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(c.shown));
            EXPECT_EQ(po->OnGetPageType(), c.type);
            auto* shown = static_cast<CWnd*>(po->OnGetCurrentPage());
            ASSERT_TRUE(shown && shown->m_hWnd);
            CPropertyPage* made = nullptr;
            int dialog = 0;
            // This makes a further page object, separate from the one on display, and the test
            // owns it; hence the delete at the end of the round.
            dlg->OnDTMPOCreatePage(c.shown, made, dialog);
            EXPECT_TRUE(made);
            EXPECT_EQ(dialog, c.dialog);
            delete made;
        }
    }
}

TEST_F(IdentifierPagePO, APageWithoutAWindowWritesNothingAndHasTheHeaderLeftAlone)
{
    Open(Bus::Hart, true);
    // The factory twin exists from the tree's build on; it was never shown.
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    auto* twin = dynamic_cast<CX730IdentifierPage*>(po->OnGetPage(174));
    ASSERT_TRUE(twin);
    ASSERT_EQ(twin->m_hWnd, nullptr);
    const std::string header = HeaderTag();
    // The document gets a tag that the header does not show yet, and its modified flag is cleared.
    // If UpdateDocument then redrew the header or wrote a value, the header text or one of the
    // flags would give it away.
    ASSERT_TRUE(Doc().SetVariable("TAGNMB", CString("OTHER")));
    ASSERT_TRUE(Doc().SetVariableModified("TAGNMB", false));
    twin->UpdateDocument();
    EXPECT_EQ(HeaderTag(), header);
    for (const char* name : {"TAGNME", "TAGNMB", "TAGDATE", "ECEPINFO", "TAGNMBL", "MSG"})
        EXPECT_FALSE(Doc().IsVariableModified(name)) << name;
    // Shown, its Apply has the header redrawn.
    ASSERT_TRUE(po->SelectItem(174));
    ASSERT_TRUE(twin->m_hWnd);
    // Once it has a window, the page takes its text from the document, so the value set above
    // appears although the device never held it.
    EXPECT_EQ(Text(*twin, kTag), "OTHER");
    ASSERT_TRUE(orvplat::user::Type(::GetDlgItem(twin->m_hWnd, kTag), "LT-174"));
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(HeaderTag().rfind("Tag Number:  LT-174", 0), 0u) << HeaderTag();
}

TEST_F(IdentifierPagePO, APictureOfTheHartPageOnLine)
{
    Open(Bus::Hart, true);
    CWnd& page = Page();
    EXPECT_EQ(Text(page, kHartFirmware), "1.2.3");
    EXPECT_FALSE(Text(page, kAssembly).empty());
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("identifierpage_hart.png")));
}

// ---- the pages on their own ----------------------------------------------------------------------

class IdentifierPageTest : public pagetest::PagesTest {
protected:
    // Sets five texts, of which ShowIdentification refreshes only three. Firmware and hardware are
    // there to show that they are left out.
    static void NewIdentity(CQLM730Doc& doc)
    {
        doc.m_strDeviceSerial = "12/000345";
        doc.m_strDeviceId = "1234567";
        doc.m_strSerialNumber = "7 / AAAAH";
        doc.m_strFirmwareText = "4.5.6";
        doc.m_strHardwareRevision = "3";
    }

    // Page supplies both the class under test and its kDialogId. Each part has its own scope, so
    // the first page and window are gone before the second pair is built on the same document.
    template <class Page>
    void ShowIdentificationWithAndWithoutAWindow(devsim::Bus bus)
    {
        SCOPED_TRACE(pagetest::BusName(bus));
        auto doc = Document(bus);
        {
            // Without a window: the members only, which the window shows once it is made.
            pagetest::PageWindow window;
            Page page(doc.get());
            NewIdentity(*doc);
            page.ShowIdentification();
            // Create only makes the window, whereas Show also loads the page's values. That is why
            // the firmware text is empty here but reads "4.5.6" in the second part.
            ASSERT_TRUE(window.Create(page, Page::kDialogId));
            EXPECT_EQ(Text(page, kAssembly), "12/000345");
            EXPECT_EQ(Text(page, kDeviceId), "1234567");
            EXPECT_EQ(Text(page, kSerialNumber), "7 / AAAAH");
            EXPECT_EQ(Text(page, kFirmware), "");
        }
        {
            pagetest::PageWindow window;
            Page page(doc.get());
            ASSERT_TRUE(window.Show(page, Page::kDialogId));
            EXPECT_EQ(Text(page, kFirmware), "4.5.6");
            doc->m_strDeviceSerial = "34/000001";
            doc->m_strFirmwareText = "7.7.7";
            doc->m_strHardwareRevision = "9";
            // Only the assembly number may follow the document now. Firmware and hardware keep
            // "4.5.6" and "3", the values loaded by Show.
            page.ShowIdentification();
            EXPECT_EQ(Text(page, kAssembly), "34/000001");
            EXPECT_EQ(Text(page, kFirmware), "4.5.6");
            EXPECT_EQ(Text(page, kHardware), "3");
        }
        EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
    }
};

TEST_F(IdentifierPageTest, ShowIdentificationWithAndWithoutAWindow)
{
    ShowIdentificationWithAndWithoutAWindow<CX730IdentifierPage>(devsim::Bus::Hart);
    ShowIdentificationWithAndWithoutAWindow<CX730FFIdentifierPage>(devsim::Bus::FFH1);
}

TEST_F(IdentifierPageTest, WithoutAWindowNothingIsWritten)
{
    auto hart = Document(devsim::Bus::Hart);
    CX730IdentifierPage page(hart.get());
    // Both calls are made on a page that never had a window, whose texts were therefore never
    // loaded. Writing them would replace good values in the document with unloaded ones.
    page.SetValues();
    page.UpdateDocument();
    for (const char* name : {"TAGNME", "TAGNMB", "TAGDATE", "ECEPINFO", "TAGNMBL", "MSG"})
        EXPECT_FALSE(hart->IsVariableModified(name)) << name;
    CString longTag;
    ASSERT_TRUE(hart->GetStringVariable("TAGNMBL", longTag));
    // The flags alone would not reveal a value changed without being marked, so the long tag's
    // content is compared too.
    EXPECT_EQ(longTag, "SDRX730 displacer level");

    auto ff = Document(devsim::Bus::FFH1);
    CX730FFIdentifierPage ffPage(ff.get());
    ffPage.SetValues();
    ffPage.UpdateDocument();
    for (const char* name : {"PdTag", "ECEPINFO", "MSG", "MSG2", "MSG3", "MSG4", "MSG5"})
        EXPECT_FALSE(ff->IsVariableModified(name)) << name;
    EXPECT_EQ(Errors(*hart).DisplayCount() + Errors(*ff).DisplayCount(), 0);
}

TEST_F(IdentifierPageTest, BothPagesShowTheHelpOfTheHartPage)
{
    auto doc = Document(devsim::Bus::FFH1);
    // Both page classes are built on the same fieldbus document, so the equal help id does not
    // come from a difference in bus.
    EXPECT_EQ(CX730IdentifierPage(doc.get()).GetHelpID(), 132084);
    EXPECT_EQ(CX730FFIdentifierPage(doc.get()).GetHelpID(), 132084);
}

TEST_F(IdentifierPageTest, AParameterTheDescriptionLacksShowsOneErrorAndTheOthersAreRead)
{
    auto doc = Document(devsim::Bus::Hart, DescriptionWithout(devsim::Bus::Hart, {"ECEPINFO"}));
    // The message gets a text of its own, so finding it on the page proves that loading went on
    // after the failed ECEPINFO read, which leaves its own edit empty.
    ASSERT_TRUE(doc->SetVariable("MSG", CString("AFTER THE GAP")));
    pagetest::PageWindow window;
    CX730IdentifierPage page(doc.get());
    ASSERT_TRUE(window.Show(page, CX730IdentifierPage::kDialogId));
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(Text(page, kMessage), "AFTER THE GAP");
    EXPECT_EQ(Text(page, kECEPInfo), "");
}

}  // namespace

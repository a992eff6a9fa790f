// The generic identification pages on the transmitter's document, on line to the simulated
// transmitter: the values as read (trailing blanks gone), the tag number the fieldbus assigns,
// the date label, the whole texts written back, an entry that fails its check writing nothing,
// and each failed read or write shown while the page goes on; hosted in the tests' wizard
// presentation object, they are pictured and applied to the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pages/IdentifierPage.h"
#include "framework/errors/fdtappinfo.h"
#include "platform/win32/text.h"
#include "tests/base/hosted_satellite.h"
#include "tests/base/wizards/wizard_fixture.h"
#include "tests/po/po_fixture.h"

namespace {

using namespace wiztest;

// The controls' ids in the two dialogs, 253 for the generic page and 275 for the HART page. Some
// serve both, such as the tag number and the tag name, so one helper reads either page.
constexpr int idcText1 = 2001;
constexpr int idcTagNumber = 2002;
constexpr int idcTagName = 2003;
constexpr int idcLocation = 2004;
constexpr int idcDeviceName = 2005;
constexpr int idcText5 = 2006;
constexpr int idcText4 = 2112;
constexpr int idcText2 = 2113;
constexpr int idcText3 = 2114;
constexpr int idcDateLabel = 2144;
constexpr int idcMessage = 2149;
constexpr int idcDate = 2150;

// The pages on a window of their own, filled from the document as the page host fills them.
class Identification : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The framework's error display is replaced by one that collects the texts. It captures
        // this fixture, so TearDown has to put the previous one back before the fixture is gone.
        previous = OrvFDT::SetErrorDisplay([this](const CString& text, bool) { errors.push_back(text.Str()); });
    }
    void TearDown() override
    {
        // The display is restored first, then the page closed, and the base is torn down last: the
        // page points to the document and its window is a child of the test's window, so both must
        // still exist when it goes.
        OrvFDT::SetErrorDisplay(previous);
        ClosePage();
        WizardTest::TearDown();
    }
    // The document on line, with the values the pages show read from the device.
    void ConnectTo(devsim::Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        Connect(bus, ORV_PRODUCT_DIR, prepare);
        CStringArray names;
        // The fieldbus list is short because its description lacks the other names; asking for
        // them would fail the ASSERT below before a page is even opened.
        for (const char* name : bus == devsim::Bus::FFH1
                                    ? std::vector<const char*>{"TAGNMB", "MSG"}
                                    : std::vector<const char*>{"TAGNME", "TAGNMB", "LOCATE", "DEVNAM", "TAGDATE", "MSG"})
            names.Add(name);
        ASSERT_TRUE(doc.LoadDeviceParameters(names, false, true)) << doc.GetCommErrorMessage().GetString();
        // These texts are not parameters and are set on the document directly. The date text is
        // left alone, so that a test can choose it.
        doc.m_strInfoText = "info";
        doc.m_strFirmwareText = "8.1.0";
        doc.m_strSensorText = "734SA";
        doc.m_strDeviceSerial = "12/000042";
    }
    template <class P>
    P* OpenPage(UINT dialog)
    {
        // The typed pointer is kept beside the owner, which knows the page only by its base class.
        // The caller must not delete it; it is valid until ClosePage() or the next OpenPage().
        auto made = std::make_unique<P>(&doc);
        P* p = made.get();
        shown = std::move(made);
        EXPECT_TRUE(p->Create(dialog, &window));
        p->ShowWindow(SW_SHOW);
        // Comes after Create() because it fills the controls. A read that fails is reported here,
        // so a test that counts errors has to clear them before opening the page if older ones are
        // left.
        p->SetValues();
        return p;
    }
    void ClosePage()
    {
        // The window is destroyed while its C++ object still lives, since messages reach the
        // object during the destruction. A second call finds nothing to do, so a test may close
        // the page itself and leave the rest to TearDown.
        if (shown && shown->m_hWnd)
            shown->DestroyWindow();
        shown.reset();
    }
    HWND PageItem(int id) const { return shown && shown->m_hWnd ? ::GetDlgItem(shown->m_hWnd, id) : nullptr; }
    std::string PageText(int id) const
    {
        // Zeroed, so an absent control reads as an empty text. Longer texts are cut to 255
        // characters, far above the 33 used here.
        char text[256] = {};
        ::GetWindowText(PageItem(id), text, sizeof text);
        return text;
    }
    bool ReadOnly(int id) const { return (::GetWindowLong(PageItem(id), GWL_STYLE) & ES_READONLY) != 0; }
    // The date picker takes its text as set; an edit as pasted.
    void Type(int id, const std::string& text)
    {
        if (id == idcDate)
            ASSERT_TRUE(::SetWindowText(PageItem(id), text.c_str()));
        else
            ASSERT_TRUE(orvplat::user::Paste(PageItem(id), text));
    }
    std::string DocText(const char* name)
    {
        CString value;
        EXPECT_TRUE(doc.GetStringVariable(name, value)) << name;
        return value.Str();
    }
    // The parameter stays known but loses its value: it now holds an empty VARIANT, so a page that
    // reads it meets a failure.
    void Drop(const char* name) { doc.GetCmdSet()->GetParameter(name)->variantvalue(CComVariant()); }
    void Disconnect()
    {
        // Makes the fixture ready for another ConnectTo() within the same test: the page is closed
        // before the channel is withdrawn, and both lists are emptied so the next case counts from
        // 0.
        ClosePage();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        errors.clear();
        agent.shown.clear();
    }

    std::unique_ptr<OrvFDT::DTMPOPropertyPage> shown;
    std::vector<std::string> errors;
    OrvFDT::ErrorDisplay previous;
};

TEST_F(Identification, TheValuesShowWithoutTheirTrailingBlanks)
{
    // device is what the simulator holds, shown what the page must display. The pair with "  TANK"
    // shows that leading blanks stay and only trailing ones go.
    struct Case {
        const char* name;
        int control;
        std::string device;
        std::string shown;
    } cases[] = {
        {"LOCATE", idcLocation, "TANK 7   ", "TANK 7"},
        {"LOCATE", idcLocation, "  TANK", "  TANK"},
        {"LOCATE", idcLocation, "Tank \xC3\xBC", "Tank \xC3\xBC"},  // the device's code page 1252 byte
        {"DEVNAM", idcDeviceName, "LT 1  ", "LT 1"},
        {"TAGNME", idcTagName, "LEVEL A", "LEVEL A"},
        {"TAGNMB", idcTagNumber, "LT 2", "LT 2"},
    };
    for (const Case& c : cases) {
        for (const bool hart : {false, true}) {
            // The HART page is tried only with the tag name and the tag number. Of the six cases
            // four run once and two run twice, which makes eight connections.
            if (hart && c.control != idcTagName && c.control != idcTagNumber)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << " \"" << c.device << "\"" << (hart ? " (HART page)" : ""));
            ConnectTo(devsim::Bus::Hart, [&](devsim::Devsim& d) { ASSERT_TRUE(d.Set(c.name, c.device)); });
            if (hart)
                OpenPage<CHartIdentifierPage>(275);
            else
                OpenPage<CIdentifierPage>(253);
            EXPECT_EQ(PageText(c.control), c.shown);
            EXPECT_TRUE(errors.empty());
            Disconnect();
        }
    }
}

TEST_F(Identification, TheFieldbusAssignsTheTagNumberWhichIsWrittenBackWhole)
{
    // On the fieldbus the page asks for the tag name, the location and the device name in vain,
    // hence 3; the tag number is found there.
    struct Case {
        devsim::Bus bus;
        bool readOnly;
        size_t failedReads;  // the names the bus's description lacks
    } cases[] = {{devsim::Bus::Hart, false, 0}, {devsim::Bus::Beamlink2, false, 0}, {devsim::Bus::FFH1, true, 3}};
    const std::string tag32 = "FIELDBUS DISPLACER LEVEL TAG 032";
    // Guards the literal itself: with a shorter text the check against cutting would prove less.
    ASSERT_EQ(tag32.size(), 32u);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bus));
        ConnectTo(c.bus, [&](devsim::Devsim& d) {
            // The tag is set on the simulator as PdTag and appears in the document as TAGNMB. The
            // other buses keep the simulator's own tag.
            if (c.bus == devsim::Bus::FFH1) {
                ASSERT_TRUE(d.Set("PdTag", tag32));
            }
        });
        OpenPage<CIdentifierPage>(253);
        EXPECT_EQ(ReadOnly(idcTagNumber), c.readOnly);
        EXPECT_FALSE(ReadOnly(idcTagName));
        EXPECT_EQ(errors.size(), c.failedReads);
        if (c.bus == devsim::Bus::FFH1) {
            EXPECT_EQ(PageText(idcTagNumber), tag32);
            // The reads' errors are dropped so that the 3 counted below come from the writes
            // alone.
            errors.clear();
            shown->UpdateDocument();
            EXPECT_EQ(DocText("TAGNMB"), tag32) << "never cut to the smallest buffer";
            // Writing back the same text does not mark the value as changed, so an unedited
            // read-only tag does not count as an edit.
            EXPECT_FALSE(doc.IsVariableModified("TAGNMB"));
            EXPECT_EQ(errors.size(), c.failedReads) << "each missing name is shown, the others are written";
        }
        Disconnect();
    }
}

TEST_F(Identification, TheDocumentsTextsAndTheDateLabelShowBesideTheValues)
{
    for (const char* date : {"", "05/16/2018"}) {
        SCOPED_TRACE(testing::Message() << "date text \"" << date << "\"");
        ConnectTo(devsim::Bus::Hart);
        // Set before the page opens, because SetValues() copies it into the controls.
        doc.m_strDateText = date;
        OpenPage<CHartIdentifierPage>(275);
        // The label depends on the date text: empty in the first pass, the resource text 34415 in
        // the second.
        EXPECT_EQ(PageText(idcDateLabel), *date ? Text(34415) : "");
        EXPECT_EQ(PageText(idcText2), date);
        EXPECT_EQ(PageText(idcText3), "8.1.0");
        EXPECT_EQ(PageText(idcText4), "734SA");
        EXPECT_EQ(PageText(idcText5), "12/000042");
        // The picker shows the device's own date and so is filled in both passes, also when the
        // date text is empty.
        EXPECT_EQ(PageText(idcDate), "05/16/2018");
        // Only the page is closed: the generic page opens on the same connected document and must
        // show the same texts.
        ClosePage();
        OpenPage<CIdentifierPage>(253);
        EXPECT_EQ(PageText(idcText1), "info");
        EXPECT_EQ(PageText(idcText2), date);
        EXPECT_EQ(PageText(idcText5), "12/000042");
        Disconnect();
    }
}

TEST_F(Identification, AnEntryThatFailsItsCheckWritesNothing)
{
    // Each text is one character over its limit: 15 against 14, 7 against 6, 9 against 8 and 33
    // against 32. The last case is an impossible date; its empty message means that the wording is
    // not compared.
    struct Case {
        const char* name;
        UINT dialog;
        int control;
        std::string typed;
        std::string message;
    } cases[] = {
        {"location of 15 characters", 253, idcLocation, "ABCDEFGHIJKLMNO", "Enter no more than 14 characters."},
        {"device name of 7 characters", 253, idcDeviceName, "LT73000", "Enter no more than 6 characters."},
        {"HART tag of 9 characters", 275, idcTagNumber, "LT-101-AB", "Enter no more than 8 characters."},
        {"message of 33 characters", 275, idcMessage, std::string(33, 'M'), "Enter no more than 32 characters."},
        {"no date", 275, idcDate, "31/31/2018", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectTo(devsim::Bus::Hart);
        if (c.dialog == 253)
            OpenPage<CIdentifierPage>(253);
        else
            OpenPage<CHartIdentifierPage>(275);
        // A valid change beside the refused one stays out of the document too.
        Type(idcTagName, "NEW NAME");
        // The whole text arrives in the control; the length is judged in UpdateDocument().
        Type(c.control, c.typed);
        // Taken after the typing, which changes the controls alone. What the comparison covers is
        // thus the effect of UpdateDocument().
        const std::string before[] = {DocText("TAGNME"), DocText("TAGNMB"), DocText("LOCATE"), DocText("DEVNAM"),
                                      DocText("MSG")};
        shown->UpdateDocument();
        // One refusal gives one message, which goes to the user agent and not to the error
        // display.
        ASSERT_EQ(agent.shown.size(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(agent.shown[0], c.message);
        }
        const std::string after[] = {DocText("TAGNME"), DocText("TAGNMB"), DocText("LOCATE"), DocText("DEVNAM"),
                                     DocText("MSG")};
        for (size_t i = 0; i < std::size(before); ++i)
            EXPECT_EQ(after[i], before[i]) << i;
        // The date is not among the texts compared above, so the modified flag is what covers it.
        for (const char* name : {"TAGNME", "TAGNMB", "LOCATE", "DEVNAM", "MSG", "TAGDATE"})
            EXPECT_FALSE(doc.IsVariableModified(name)) << name;
        Disconnect();
    }
}

TEST_F(Identification, EveryValueIsWrittenWhole)
{
    ConnectTo(devsim::Bus::Hart);
    OpenPage<CIdentifierPage>(253);
    // The location has exactly 14 characters and the device name exactly 6, the limits of the
    // refused entries in the test before: the limit itself is still allowed.
    Type(idcTagName, "SIXTEEN CHARS 16");
    Type(idcLocation, "FOURTEEN CHARS");
    Type(idcDeviceName, "LT-730");
    shown->UpdateDocument();
    EXPECT_TRUE(agent.shown.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(DocText("TAGNME"), "SIXTEEN CHARS 16");
    EXPECT_EQ(DocText("LOCATE"), "FOURTEEN CHARS");
    EXPECT_EQ(DocText("DEVNAM"), "LT-730");
    ClosePage();

    // The second page works on the same document without a new connection. Its message has exactly
    // 32 characters, again the limit.
    OpenPage<CHartIdentifierPage>(275);
    Type(idcMessage, "A MESSAGE OF THIRTY-TWO LETTERS.");
    Type(idcDate, "01/02/2020");
    shown->UpdateDocument();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(DocText("MSG"), "A MESSAGE OF THIRTY-TWO LETTERS.");
    CString date;
    // Read as a date, in the form in which the picker takes and shows it, and not as a plain
    // string.
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date.Str(), "01/02/2020");
}

TEST_F(Identification, EachFailedReadOrWriteIsShownAndTheNextIsStillDone)
{
    ConnectTo(devsim::Bus::Hart);
    // Emptied before the page opens, so the failures arise while it fills its controls. The tag
    // number and the message, which are intact, must still appear.
    Drop("TAGNME");
    Drop("TAGDATE");
    OpenPage<CHartIdentifierPage>(275);
    EXPECT_EQ(errors.size(), 2u) << "the descriptor and the date";
    EXPECT_EQ(PageText(idcTagNumber), "SDRX730");
    EXPECT_EQ(PageText(idcMessage), "SONDRIX 730 LEVEL TRANSMITTER");
    ClosePage();

    // The document refuses a tag outside the HART character set; the message after it is written.
    errors.clear();
    // Connecting again reads all the values anew, which brings back the two emptied above. The
    // single error counted below therefore covers both the opening of the page and the update.
    ConnectTo(devsim::Bus::Hart);
    OpenPage<CHartIdentifierPage>(275);
    // '~' is 0x7E, while HART's packed characters end at 0x5F. The text is short enough for the
    // length check, so it gets as far as the document, which refuses it.
    Type(idcTagNumber, "LT~1");
    Type(idcMessage, "NEW MESSAGE");
    shown->UpdateDocument();
    ASSERT_EQ(errors.size(), 1u);
    // The error names the parameter concerned, and the document keeps the former tag.
    EXPECT_NE(errors[0].find("TAGNMB"), std::string::npos) << errors[0];
    EXPECT_EQ(DocText("MSG"), "NEW MESSAGE");
    EXPECT_EQ(DocText("TAGNMB"), "SDRX730");

    // The generic page reads each value raw; one the document lacks is shown, the others read.
    ClosePage();
    errors.clear();
    // The connection stays and only this value is taken away, so exactly one error is due when the
    // generic page fills itself.
    Drop("LOCATE");
    OpenPage<CIdentifierPage>(253);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(PageText(idcDeviceName), "LT730");
}

// ---------------------------------------------------------------- hosted

using HostedIdentification = basetest::HostedWithSatellite;

TEST_F(HostedIdentification, BothPagesArePicturedAndAnAppliedValueReachesTheDevice)
{
    OpenInstance(true);
    ASSERT_FALSE(HasFatalFailure());
    OpenPO("OrvTestPO.TestWizardPO");
    ASSERT_FALSE(HasFatalFailure());
    // The order matters for what follows: item 52 is selected last, so the HART page with its
    // message control is the one shown after the loop.
    for (const auto& [item, picture] : {std::pair{51, "identifier_page.png"}, std::pair{52, "hart_identifier_page.png"}}) {
        ASSERT_TRUE(po->SelectItem(item));
        // Lets the page finish its pending messages before it is read and drawn.
        orvplat::PumpUntilIdle();
        ASSERT_TRUE(Page());
        EXPECT_EQ(Text(idcTagNumber), "SDRX730");
        std::string error;
        EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath(picture), &error)) << error;
    }
    // The HART page is shown: a new message is applied and reaches the device.
    ASSERT_TRUE(orvplat::user::Paste(Control(idcMessage), "APPLIED MESSAGE"));
    commands.clear();
    // The whole way is covered here: from the control through the document to the simulator, whose
    // own value is then read back.
    ASSERT_TRUE(po->OnApply());
    const std::optional<devsim::Value> message = device.sim->Get("MSG");
    // Both the presence and the type are checked, because std::get would throw on another type.
    ASSERT_TRUE(message && std::holds_alternative<std::string>(*message));
    EXPECT_EQ(std::get<std::string>(*message), "APPLIED MESSAGE");

    // A location of 15 characters on the generic page: the Apply is refused, nothing is written.
    ASSERT_TRUE(po->SelectItem(51));
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(orvplat::user::Paste(Control(idcLocation), "ABCDEFGHIJKLMNO"));
    // Cleared directly before the Apply, so commands caused by selecting the page do not count.
    // The list must then stay empty: a refused entry sends nothing to the device.
    commands.clear();
    EXPECT_FALSE(po->OnApply());
    EXPECT_TRUE(commands.empty());
    const std::optional<devsim::Value> location = device.sim->Get("LOCATE");
    ASSERT_TRUE(location && std::holds_alternative<std::string>(*location));
    // The simulator's location from before the attempt.
    EXPECT_EQ(std::get<std::string>(*location), "TANK 1");
}

}  // namespace

// The factory fingerprint page (item 183) in the module's main presentation object on line to
// the simulated transmitter: its opening state, the toggle between measuring and fingerprint
// mode with the navigation tree, a write-protected device, the live values with their units,
// and the download: the serial number written before and after the fingerprint dialog, put
// back when the download does not end well, and what it refuses.
#include <deque>
#include <filesystem>
#include <fstream>

#include "fingerprint/fingerprint.h"
#include "framework/po/dtmpowizardpage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/fingerprint/cal_fixture.h"
#include "tests/fingerprint/fp_fixture.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// Controls of dialog 1006 and of the fingerprint dialog 850.
constexpr int kSerial = 3214;
constexpr int kDownload = 3215;
constexpr int kToggle = 3262;
// In this order the fields show MEAS1, RAWINP, PV_MA, MEAS3 and MEAS2, as the test of the formats
// checks.
constexpr int kValueFields[] = {3253, 3254, 3255, 3256, 3257};
// Stays empty until the fingerprint dialog has started its work, which the engineer below uses to
// know when to wait.
constexpr int kStatus = 13000;
constexpr int kContinue = 13001;

using fptest::kFactoryArea;
using fptest::kFactoryAreaSize;
using fptest::kFill;

using fptest::GoodFile;

// Uses the document's own conversion, so the tests compare numbers without repeating its rule.
// "abcde" and "ABCDE" are expected to mean the same number, which the download tests rely on.
DWORD SerialOf(const char* letters)
{
    DWORD value = 0;
    CQLM730Doc::LettersToSerialNumber(letters, &value);
    return value;
}

// A message of the product's satellite.
std::string Message(UINT id)
{
    std::string error;
    // The expected text is taken from the resource by its id, so a change of wording in the
    // satellite does not break the tests. The text is copied out before the satellite is released.
    HINSTANCE satellite = orvplat::LoadResourceFile(ORV_PRODUCT_DIR "/orvfdtqlm730.en.xml", &error);
    EXPECT_TRUE(satellite) << error;
    char text[512] = {};
    EXPECT_GT(::LoadString(satellite, id, text, sizeof text), 0) << id;
    if (satellite)
        orvplat::FreeResourceFile(satellite);
    return text;
}

// The engineer at the fingerprint dialog: files chosen in the file selection in turn (none
// left: cancelled), Continue pressed once the download is finished, Cancel once it failed.
class Engineer : public orvtest::RecordingAgent {
public:
    // Each request is recorded, also one that ends cancelled, so a test can tell "no selection was
    // opened" from "it was opened and cancelled". Each accepted answer uses up one entry of files.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        selections.push_back(request);
        orvplat::FileDialogAnswer answer;
        if (!files.empty()) {
            answer.accepted = true;
            answer.path = files.front();
            files.pop_front();
        }
        return answer;
    }
    // Answers the fingerprint dialog from inside its modal loop, while the test itself waits in
    // the click on the download button. A true result means that a button was pressed; false
    // leaves the dialog to go on by itself.
    bool OnModalIdle(HWND dialog) override
    {
        // Tells the fingerprint dialog from other modal dialogs, which have no such control and
        // are left alone.
        if (!::GetDlgItem(dialog, kContinue))
            return false;
        // Still starting by itself: its timer comes first.
        if (::GetWindowTextLength(::GetDlgItem(dialog, kStatus)) == 0)
            return false;
        const bool next = ::IsWindowEnabled(::GetDlgItem(dialog, kContinue)) != FALSE;
        const bool cancel = ::IsWindowEnabled(::GetDlgItem(dialog, IDCANCEL)) != FALSE;
        // Continue alone enabled means a finished download. When Cancel is enabled it wins, even
        // if Continue is enabled too. With both disabled the download is still running and nothing
        // is pressed.
        if (next && !cancel)
            return orvplat::user::Click(::GetDlgItem(dialog, kContinue));
        if (cancel)
            return orvplat::user::Click(::GetDlgItem(dialog, IDCANCEL));
        return false;
    }

    // Must be filled before the download button is clicked, because the selection opens within
    // that click.
    std::deque<std::string> files;
    std::vector<orvplat::FileDialogRequest> selections;
};

class FingerprintPagePO : public MainPOTest {
protected:
    void TearDown() override
    {
        // The folder is a static member shared by all tests in the process; left set, it would
        // point a later test at a folder that is removed here.
        CFingerprint::fingerprintDefaultDirectory.Empty();
        std::error_code ec;
        // The error code overload does not throw, so the base class is still torn down when the
        // folder cannot be removed. m_cal is empty in tests that never asked for the folder.
        std::filesystem::remove_all(m_cal, ec);
        MainPOTest::TearDown();
    }

    // On line with the factory tree open and item 183 selected: the page it shows.
    CWnd& OpenPage(Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        Open(bus, true, prepare);
        // Item 183 belongs to the factory tree, so the tree is opened and its messages are handled
        // before the item is selected.
        po->OnSetFactoryOpen(true);
        orvplat::PumpUntilIdle();
        EXPECT_TRUE(po->SelectItem(183)) << TreeText();
        auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        // EXPECT and not ASSERT, since a fatal assertion can return only from a void function and
        // this one returns a reference. A null page is therefore reported here and then still
        // dereferenced.
        EXPECT_TRUE(page && page->m_hWnd);
        return *page;
    }
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(Control(page, id)) != FALSE; }
    bool TreeEnabled() const { return ::IsWindowEnabled(Tree()) != FALSE; }
    static bool Click(CWnd& page, int id) { return orvplat::user::Click(Control(page, id)); }

    long DeviceSerial()
    {
        // The simulator holds the number as an integer or as decimal text, and both come back as a
        // long; -1 stands for a missing value or another type. Text that does not start with a
        // number makes stol throw, so the test with "x1" reads the text directly.
        const std::optional<devsim::Value> v = device.sim->Get("SERNO");
        if (!v)
            return -1;
        if (const int64_t* i = std::get_if<int64_t>(&*v))
            return static_cast<long>(*i);
        if (const std::string* s = std::get_if<std::string>(&*v))
            return std::stol(*s);
        return -1;
    }
    // Counts the saves that carry SERNO and nothing else, from the given position of the log on. A
    // save of SERNO together with other parameters is not counted.
    size_t SerialSaves(size_t from) const
    {
        size_t saves = 0;
        const auto& log = Doc().GetExchangeLog();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].call == "SaveDeviceParameters" && log[i].names.size() == 1 && log[i].names[0] == "SERNO")
                ++saves;
        return saves;
    }
    // The messages the DTM showed through the frame's user dialog.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& e : frame->Events())
            if (e.what == "message")
                texts.push_back(e.detail);
        return texts;
    }
    // The fingerprint folder of the dialog, with a separator at its end.
    std::string CalFolder()
    {
        // Made at the first call and then kept, so a test that loops over buses uses one folder
        // throughout. mkdtemp writes the final name into its argument, which is why the template
        // is a local array and not a literal.
        if (m_cal.empty()) {
            char tmpl[] = "/tmp/orvcal-XXXXXX";
            m_cal = ::mkdtemp(tmpl);
        }
        return m_cal + "/";
    }

    Engineer engineer;
    // Has to follow engineer: members are built in the order of declaration and destroyed in
    // reverse, so the agent exists for as long as it is registered.
    orvplat::ScopedUserAgent scopedEngineer{engineer};
    std::string m_cal;
};

TEST_F(FingerprintPagePO, TheToggleAlternatesBetweenMeasuringAndFingerprintMode)
{
    for (Bus bus : {Bus::Beamlink2, Bus::Hart, Bus::Fieldbus}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        CWnd& page = OpenPage(bus);
        EXPECT_EQ(po->OnGetPageType(), 16);
        // The button names the mode the next click leads to, not the present one. The opening
        // state therefore has the same text as fingerprint mode, but with the serial number and
        // the download locked.
        EXPECT_EQ(pagetest::Text(page, kToggle), "Do Measurement");
        EXPECT_FALSE(Enabled(page, kSerial));
        EXPECT_FALSE(Enabled(page, kDownload));
        for (int id : kValueFields)
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_TRUE(TreeEnabled());

        // Measuring: live values, serial number and download locked, the tree free.
        ASSERT_TRUE(Click(page, kToggle));
        EXPECT_EQ(pagetest::Text(page, kToggle), "Do Fingerprint");
        EXPECT_FALSE(Enabled(page, kSerial));
        EXPECT_FALSE(Enabled(page, kDownload));
        for (int id : kValueFields)
            EXPECT_TRUE(Enabled(page, id)) << id;
        EXPECT_TRUE(TreeEnabled());
        // The live values arrive with time and not with the click, so messages are handled for a
        // while before a text is expected.
        orvplat::PumpFor(2500);
        EXPECT_FALSE(pagetest::Text(page, 3253).empty());
        ASSERT_TRUE(orvplat::RenderWindowPng(
            host->ControlWindow(),
            pagetest::PicturePath(std::string("fingerprint_measuring_") + mainpo::BusName(bus) + ".png")));

        // Fingerprint mode: values frozen, serial number and download open, the tree held.
        ASSERT_TRUE(Click(page, kToggle));
        EXPECT_EQ(pagetest::Text(page, kToggle), "Do Measurement");
        EXPECT_TRUE(Enabled(page, kSerial));
        EXPECT_TRUE(Enabled(page, kDownload));
        for (int id : kValueFields)
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_FALSE(TreeEnabled());
        ASSERT_TRUE(orvplat::RenderWindowPng(
            host->ControlWindow(),
            pagetest::PicturePath(std::string("fingerprint_fingerprintmode_") + mainpo::BusName(bus) + ".png")));

        // The serial number takes five characters.
        EXPECT_FALSE(orvplat::user::Type(Control(page, kSerial), "abcdefg")) << "two keys refused";
        EXPECT_EQ(pagetest::Text(page, kSerial), "abcde");

        // Back to measuring, which must free the tree, and then into fingerprint mode again, so
        // that the restart below begins with the tree held.
        ASSERT_TRUE(Click(page, kToggle));
        EXPECT_TRUE(TreeEnabled());
        EXPECT_FALSE(Enabled(page, kSerial));
        ASSERT_TRUE(Click(page, kToggle));
        EXPECT_FALSE(TreeEnabled());
        // A restart in fingerprint mode frees the tree and starts over.
        auto* wizard = dynamic_cast<OrvFDT::DTMPOWizardPage*>(po->OnGetCurrentPage());
        ASSERT_TRUE(wizard);
        wizard->Restart();
        EXPECT_TRUE(TreeEnabled());
        EXPECT_EQ(pagetest::Text(page, kToggle), "Do Measurement");
        EXPECT_FALSE(Enabled(page, kSerial));
        // Ends this bus's session before the loop opens the next one.
        host.reset();
        session.reset();
    }
}

TEST_F(FingerprintPagePO, OnAWriteProtectedDeviceSerialNumberAndDownloadStayLockedAndTheTreeFree)
{
    for (Bus bus : {Bus::Beamlink2, Bus::Fieldbus}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        CWnd& page = OpenPage(bus, [bus](devsim::Devsim& d) {
            // The value that means write-protected differs by bus: 2 on the fieldbus, 1 on
            // Beamlink2. The assertion on IsWriteProtected below makes sure that the chosen value
            // took effect, as otherwise the locked controls would prove nothing.
            ASSERT_TRUE(d.Set("WPROTECT", int64_t(bus == Bus::Fieldbus ? 2 : 1)));
        });
        ASSERT_TRUE(Doc().IsWriteProtected());
        // State 0 is measuring and state 1 fingerprint mode. The second is the telling one, since
        // there an unprotected device opens both controls and holds the tree.
        for (int state = 0; state < 2; ++state) {
            ASSERT_TRUE(Click(page, kToggle));
            EXPECT_FALSE(Enabled(page, kSerial)) << state;
            EXPECT_FALSE(Enabled(page, kDownload)) << state;
            EXPECT_TRUE(TreeEnabled()) << state;
        }
        ASSERT_TRUE(orvplat::RenderWindowPng(
            host->ControlWindow(),
            pagetest::PicturePath(std::string("fingerprint_writeprotected_") + mainpo::BusName(bus) + ".png")));
        host.reset();
        session.reset();
    }
}

TEST_F(FingerprintPagePO, TheValuesShowInTheirFormatsWithTheUnitsOfTheBus)
{
    // Each row prepares a device and names the texts expected from it. The same RXMTREGU of 12
    // gives kPa on HART but a percent sign on Beamlink2, and a serial number of 0 shows as five
    // "@" characters. OUT_UNIT 253 on Beamlink2 and 1999 on the fieldbus make the page take the
    // unit from OUT_UNIT_DESC.
    struct Case {
        Bus bus;
        std::function<void(devsim::Devsim&)> prepare;
        const char* serial;
        const char* rawUnit;
        const char* pvUnit;
        bool loopCurrent;
    } cases[] = {
        {Bus::Hart,
         [](devsim::Devsim& d) {
             ASSERT_TRUE(d.Set("RXMTREGU", int64_t(12)));
             ASSERT_TRUE(d.Set("OUT_UNIT", int64_t(45)));
             ASSERT_TRUE(d.Set("SERNO", int64_t(0)));
         },
         "@@@@@", "kPa", "meters", true},
        // Beamlink2 keeps the raw input in percent; the special unit is the device's own text.
        {Bus::Beamlink2,
         [](devsim::Devsim& d) {
             ASSERT_TRUE(d.Set("RXMTREGU", int64_t(12)));
             ASSERT_TRUE(d.Set("OUT_UNIT", int64_t(253)));
             ASSERT_TRUE(d.Set("OUT_UNIT_DESC", std::string("furlong")));
         },
         "SDRXA", "%", "furlong", true},
        // Multidrop: no loop current.
        {Bus::Hart, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LCURRMODE", int64_t(0))); }, "SDRXA", "%", "%",
         false},
        {Bus::Fieldbus,
         [](devsim::Devsim& d) {
             ASSERT_TRUE(d.Set("OUT_UNIT", int64_t(1999)));
             ASSERT_TRUE(d.Set("OUT_UNIT_DESC", std::string("furlong")));
         },
         "SDRXA", "%", "furlong", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(mainpo::BusName(c.bus)) + " " + c.pvUnit);
        CWnd& page = OpenPage(c.bus, c.prepare);
        EXPECT_EQ(pagetest::Text(page, kSerial), c.serial);
        EXPECT_EQ(pagetest::Text(page, 3259), c.rawUnit);
        EXPECT_EQ(pagetest::Text(page, 3258), c.pvUnit);
        // Builds the expected text from the document's value with the format of the field. The
        // width counts: with "%12.3f" a value of 1.5 becomes seven blanks followed by 1.500, while
        // RAWINP has no width and no padding.
        const auto shown = [&](const char* name, const char* format) {
            float v = 0.0f;
            EXPECT_TRUE(Doc().GetVariable(name, &v)) << name;
            CString text;
            text.Format(format, static_cast<double>(v));
            return std::string(text.GetString());
        };
        EXPECT_EQ(pagetest::Text(page, 3253), shown("MEAS1", "%12.3f"));
        EXPECT_EQ(pagetest::Text(page, 3254), shown("RAWINP", "%.3f"));
        // N/A is expected on the multidrop HART device and on the fieldbus, where there is no loop
        // current to show.
        EXPECT_EQ(pagetest::Text(page, 3255), c.loopCurrent ? shown("PV_MA", "%12.2f") : "N/A");
        EXPECT_EQ(pagetest::Text(page, 3256), shown("MEAS3", "%12.1f"));
        EXPECT_EQ(pagetest::Text(page, 3257), shown("MEAS2", "%12.1f"));
        if (c.bus == Bus::Fieldbus)
            ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(),
                                                 pagetest::PicturePath("fingerprint_fieldbus.png")));
        host.reset();
        session.reset();
    }
}

TEST_F(FingerprintPagePO, AHartDeviceOnLineRefusesTheSerialNumberAndNothingIsDownloaded)
{
    CWnd& page = OpenPage(Bus::Hart);
    const long before = DeviceSerial();
    // The first click starts measuring and the second enters fingerprint mode; until then the
    // serial number field is locked and could not be typed into.
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(orvplat::user::Type(Control(page, kSerial), "abcde"));
    // Taken after the typing, so the count below covers just what the download click causes.
    const size_t from = Doc().GetExchangeLog().size();
    ASSERT_TRUE(Click(page, kDownload));
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(27899)});
    EXPECT_TRUE(engineer.selections.empty()) << "no dialog";
    EXPECT_EQ(DeviceSerial(), before);
    long cached = 0;
    ASSERT_TRUE(Doc().GetVariable("SERNO", &cached));
    // The entered number was put into the document for the write. After the refusal it must be
    // gone again and leave no modified mark, or a later Apply could send it.
    EXPECT_EQ(cached, before) << "the document follows the device";
    EXPECT_FALSE(Doc().IsVariableModified("SERNO"));
    // One attempt and no second write to restore the number, because the device never took the new
    // one.
    EXPECT_EQ(SerialSaves(from), 1u);
    for (size_t i = from; i < Doc().GetExchangeLog().size(); ++i)
        EXPECT_NE(Doc().GetExchangeLog()[i].call.Find("Line"), 0) << Doc().GetExchangeLog()[i].call.GetString();
    EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
}

TEST_F(FingerprintPagePO, AFailedFirstWriteKeepsThePreviousNumberInDocumentAndDevice)
{
    CWnd& page = OpenPage(Bus::Beamlink2);
    const long before = DeviceSerial();
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(orvplat::user::Type(Control(page, kSerial), "abcde"));
    // Set up after the page is open and the number typed, right before the click, so that the
    // fault meets the download's exchanges and not those of opening the page.
    device.sim->InjectFault({devsim::FaultKind::ResponseCode, 165, 10, 7});
    ASSERT_TRUE(Click(page, kDownload));
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(27899)});
    EXPECT_TRUE(engineer.selections.empty());
    EXPECT_EQ(DeviceSerial(), before);
    // As with the refusal on HART, the document has to fall back to the device's number, here
    // after a fault on a bus that would accept the write.
    long cached = 0;
    ASSERT_TRUE(Doc().GetVariable("SERNO", &cached));
    EXPECT_EQ(cached, before);
    EXPECT_FALSE(Doc().IsVariableModified("SERNO"));
    // The device is put on line again after the refusal.
    EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
}

TEST_F(FingerprintPagePO, AnUnreadablePreviousNumberStopsTheDownloadBeforeAnythingIsWritten)
{
    CWnd& page = OpenPage(Bus::Fieldbus, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("SERNO", std::string("x1"))); });
    // Text that is no number shows as four asterisks instead of letters.
    EXPECT_EQ(pagetest::Text(page, kSerial), "****");
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(Click(page, kToggle));
    ASSERT_TRUE(orvplat::user::Type(Control(page, kSerial), "abcde"));
    const size_t from = Doc().GetExchangeLog().size();
    // The error display is counted before and after, since the count may already be above zero
    // from opening the page.
    const int shown = Doc().GetFDTAppInfo()->GetErrorInstance()->DisplayCount();
    ASSERT_TRUE(Click(page, kDownload));
    EXPECT_GT(Doc().GetFDTAppInfo()->GetErrorInstance()->DisplayCount(), shown);
    // Without a readable previous number there would be nothing to put back after a failed
    // download, so not even the first write may happen.
    EXPECT_EQ(SerialSaves(from), 0u);
    EXPECT_TRUE(engineer.selections.empty());
    EXPECT_EQ(std::get<std::string>(*device.sim->Get("SERNO")), "x1");
}

TEST_F(FingerprintPagePO, ACancelledDownloadPutsThePreviousNumberBackAndTheIdentifierPageFollows)
{
    for (Bus bus : {Bus::Beamlink2, Bus::Fieldbus}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        // The folder holds no ABCDE.cal and the engineer has no files to offer, so the file
        // selection is cancelled and the dialog ends without a download.
        CFingerprint::fingerprintDefaultDirectory = CalFolder().c_str();
        CWnd& page = OpenPage(bus);
        // The identifier page of the factory group has been shown.
        ASSERT_TRUE(po->SelectItem(174));
        ASSERT_TRUE(po->SelectItem(183));
        CWnd& fingerprint = *static_cast<CWnd*>(po->OnGetCurrentPage());
        (void)page;
        const long before = DeviceSerial();
        ASSERT_TRUE(Click(fingerprint, kToggle));
        ASSERT_TRUE(Click(fingerprint, kToggle));
        ASSERT_TRUE(orvplat::user::Type(Control(fingerprint, kSerial), "abcde"));
        const size_t from = Doc().GetExchangeLog().size();
        ASSERT_TRUE(Click(fingerprint, kDownload));
        EXPECT_EQ(DeviceSerial(), before);
        EXPECT_EQ(SerialSaves(from), 2u) << "the entered number, then the previous one";
        EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
        bool offline = false, online = false;
        for (size_t i = from; i < Doc().GetExchangeLog().size(); ++i) {
            // An on-line call counts only once an off-line call has been seen, so the order is
            // checked and not just the presence of both.
            offline = offline || Doc().GetExchangeLog()[i].call == "DeviceOffLine";
            online = online || (offline && Doc().GetExchangeLog()[i].call == "DeviceOnLine");
        }
        EXPECT_TRUE(offline && online);
        auto* identifier = static_cast<CWnd*>(po->OnGetPage(174));
        ASSERT_TRUE(identifier && identifier->m_hWnd);
        // Compared with the document's text, which after the restore must again be that of the
        // previous number.
        EXPECT_EQ(pagetest::Text(*identifier, 3578), Doc().m_strSerialNumber.GetString());
        host.reset();
        session.reset();
    }
}

// The page in fingerprint mode with the factory area filled and the fingerprint folder set:
// types the serial number and starts the download.
class DownloadPO : public FingerprintPagePO {
protected:
    // Leaves the page in fingerprint mode, ready for Download. The order matters: the folder is
    // set before the dialog can need it, the memory can be filled only once a device is open, and
    // the previous number is noted before anything is typed.
    CWnd& Ready(Bus bus, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        CFingerprint::fingerprintDefaultDirectory = CalFolder().c_str();
        CWnd& first = OpenPage(bus, prepare);
        (void)first;
        // A known pattern over the whole area lets Downloaded see whether anything was written
        // there.
        EXPECT_TRUE(device.sim->PokeMemory(kFactoryArea, devsim::Bytes(kFactoryAreaSize, kFill)));
        // The identifier page of the factory group has been shown once.
        EXPECT_TRUE(po->SelectItem(174));
        EXPECT_TRUE(po->SelectItem(183));
        CWnd& page = *static_cast<CWnd*>(po->OnGetCurrentPage());
        EXPECT_TRUE(Click(page, kToggle));
        EXPECT_TRUE(Click(page, kToggle));
        m_before = DeviceSerial();
        return page;
    }
    // The fingerprint dialog runs inside the click, so when this returns the engineer has dealt
    // with it and the results can be checked. A fatal failure here returns from this method but
    // does not stop the calling test.
    void Download(CWnd& page, const char* typed)
    {
        ASSERT_TRUE(orvplat::user::Type(Control(page, kSerial), typed));
        m_from = Doc().GetExchangeLog().size();
        ASSERT_TRUE(Click(page, kDownload));
    }
    // Writes a good, signed file under a path relative to the fingerprint folder and creates the
    // folders on the way, such as lot.7. The stream closes when the method returns, so the file is
    // complete before a download reads it.
    void Write(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(CalFolder()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path);
        for (const std::string& line : fptest::SignAll(GoodFile()))
            out << line << "\n";
    }
    // True as soon as one byte differs from the fill. It says that something was written, not that
    // the content is right.
    bool Downloaded() const
    {
        return device.sim->PeekMemory(kFactoryArea, kFactoryAreaSize).value() !=
               devsim::Bytes(kFactoryAreaSize, kFill);
    }
    // Needs the identifier page to have been shown before; Ready sees to that.
    std::string IdentifierSerialText() const
    {
        auto* identifier = static_cast<CWnd*>(po->OnGetPage(174));
        EXPECT_TRUE(identifier && identifier->m_hWnd);
        return identifier ? pagetest::Text(*identifier, 3578) : std::string();
    }
    // The identifier page's text of the serial number of a name.
    static std::string SerialText(const char* name)
    {
        // Five letters and the terminating zero. The letters are converted back from the number,
        // so the result has the form the page gives for a stored number: decimal, " / ", letters.
        char letters[6] = {};
        CQLM730Doc::SerialNumberToLetters(static_cast<int>(SerialOf(name)), letters);
        return std::to_string(SerialOf(name)) + " / " + letters;
    }

    long m_before = 0;
    size_t m_from = 0;
};

TEST_F(DownloadPO, TheSerialNumbersFileRunsByItselfAndTheNumberStaysWithOneWrite)
{
    // HART is not switched by the page: the device runs in off-line factory mode.
    for (Bus bus : {Bus::Beamlink2, Bus::Hart, Bus::Fieldbus}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        // With HART already in off-line factory mode the serial number is accepted; on line it is
        // refused, as an earlier test shows.
        CWnd& page = Ready(bus, [bus](devsim::Devsim& d) {
            if (bus == Bus::Hart)
                ASSERT_EQ(d.SetMode(devsim::kModeOfflineFactory), 0);
        });
        // The number is typed in small letters below, but the file is looked for under the capital
        // letters that the number converts back to.
        Write("ABCDE.cal");
        Download(page, "abcde");
        EXPECT_TRUE(engineer.selections.empty()) << "the serial number's file was found";
        EXPECT_TRUE(Downloaded());
        EXPECT_EQ(DeviceSerial(), static_cast<long>(SerialOf("ABCDE")));
        EXPECT_EQ(SerialSaves(m_from), 1u) << "the same name is not written twice";
        // The field keeps what was typed, because the dialog's name means the same number and
        // brings no new one.
        EXPECT_EQ(pagetest::Text(page, kSerial), "abcde");
        // The fieldbus identifier page shows the device's text, the decimal number.
        EXPECT_EQ(IdentifierSerialText(),
                  bus == Bus::Fieldbus ? std::to_string(SerialOf("ABCDE")) : SerialText("ABCDE"));
        EXPECT_TRUE(Messages().empty());
        // HART is left out because it was put off line by the test, not by the page.
        if (bus != Bus::Hart)
            EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
        host.reset();
        session.reset();
    }
}

TEST_F(DownloadPO, AnotherFileChosenGivesItsNameAsTheSerialNumber)
{
    CWnd& page = Ready(Bus::Beamlink2);
    // Both dots are there on purpose: the one in the folder name must not cut the path, and the
    // name must end at the first dot of the file name, giving AB123 and not AB123.old.
    Write("lot.7/AB123.old.cal");
    engineer.files = {CalFolder() + "lot.7/AB123.old.cal"};
    Download(page, "abcde");
    EXPECT_EQ(engineer.selections.size(), 1u) << "ABCDE.cal is missing";
    EXPECT_TRUE(Downloaded());
    EXPECT_EQ(pagetest::Text(page, kSerial), "AB123");
    EXPECT_EQ(DeviceSerial(), static_cast<long>(SerialOf("AB123")));
    // The entered ABCDE goes out before the dialog opens, and AB123 after the download, since it
    // is a different number.
    EXPECT_EQ(SerialSaves(m_from), 2u);
    EXPECT_EQ(IdentifierSerialText(), SerialText("AB123"));
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("fingerprint_downloaded.png")));
}

TEST_F(DownloadPO, ADownloadThatFailsItsVerificationPutsThePreviousNumberBack)
{
    CWnd& page = Ready(Bus::Beamlink2);
    Write("ABCDE.cal");
    // The file itself is good; the fault spoils the memory, so the failure comes from the dialog's
    // verification and not from reading the file.
    device.sim->InjectFault({devsim::FaultKind::CorruptMemory, 209, 1, 0});
    Download(page, "abcde");
    EXPECT_EQ(DeviceSerial(), m_before);
    // The entered number, then the previous one again, as after a cancelled selection.
    EXPECT_EQ(SerialSaves(m_from), 2u);
    EXPECT_EQ(IdentifierSerialText(), Doc().m_strSerialNumber.GetString());
    EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
}

TEST_F(DownloadPO, AChosenFileWithoutANameIsNotWrittenAsSerialNumberZero)
{
    CWnd& page = Ready(Bus::Beamlink2);
    // The dialog returns the name before its first '.': none.
    Write(".cal");
    // ABCDE.cal does not exist here, so the file selection opens and this file is the answer.
    engineer.files = {CalFolder() + ".cal"};
    Download(page, "abcde");
    EXPECT_TRUE(Downloaded());
    EXPECT_EQ(DeviceSerial(), static_cast<long>(SerialOf("ABCDE"))) << "the number entered stays";
    // The empty name causes no second write; converted like a real name it could have replaced the
    // number just written.
    EXPECT_EQ(SerialSaves(m_from), 1u);
    EXPECT_EQ(pagetest::Text(page, kSerial), "abcde");
}

}  // namespace

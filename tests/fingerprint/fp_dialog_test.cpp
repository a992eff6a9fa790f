// The fingerprint download dialog, run modally on a virtual clock against the simulated
// transmitter, with a scripted user who chooses files and clicks once the dialog waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fingerprint/fingerprint.h"
#include "fingerprint/fingerprintlib.h"
#include "fingerprint/fp.h"
#include "platform/mfc/winapp.h"
#include "platform/win32/fmode.h"
#include "platform/win32/useractions.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window.h"
#include "tests/comm/comm_fixture.h"
#include "tests/fingerprint/cal_fixture.h"
#include "tests/fingerprint/fp_fixture.h"

namespace {

using namespace fptest;

// Dialog control ids, resolved through GetDlgItem. The first is read as the status text; the
// second is tested for being enabled and queued as a click.
constexpr int kStatus = 13000;
constexpr int kContinue = 13001;

using Fingerprint = Opened<C630NewFingerprint>;

// Window text of one control. Text longer than 1023 characters comes back cut to the buffer size.
std::string ControlText(HWND dialog, int id)
{
    // The buffer starts zeroed, so a call that copies nothing yields an empty string, which
    // OnModalIdle takes as no status shown yet.
    char text[1024] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// IsWindowEnabled returns a BOOL where any nonzero value means enabled, hence the comparison with
// FALSE and not with TRUE.
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// The scripted user. The dialog waits for the user once it shows a status (the automatic
// start shows none until its timer has run) and no timer of its is due.
class User : public orvplat::UserAgent {
public:
    // A snapshot of the dialog at one wait, stored before onWait and the click run, so it holds
    // what the user saw and not what the click changed.
    struct Wait {
        uint64_t atMs;
        std::string status;
        bool continueEnabled;
        bool cancelEnabled;
    };

    // Records the request, then takes one scripted answer from the front of the queue. With an
    // empty queue the answer stays as default-constructed.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        fileRequests.push_back(request);
        orvplat::FileDialogAnswer answer;
        if (!files.empty()) {
            answer.path = files.front();
            // An empty path stands for a cancelled selection: files = {""} gives accepted ==
            // false, while a real path is accepted.
            answer.accepted = !answer.path.empty();
            files.pop_front();
        }
        return answer;
    }
    // Keeps the text for the test to check and answers 1, the value of IDOK, so a message box does
    // not hold up the modal run.
    int UserDialog(const orvplat::UserDialogRequest& request) override
    {
        messages.push_back(request.text);
        return 1;
    }
    // One turn of the scripted user: decide whether the dialog is really waiting, store a
    // snapshot, run onWait, then make one queued click. It returns false when no click was
    // attempted, otherwise the result of the click.
    bool OnModalIdle(HWND dialog) override
    {
        uint64_t due = 0;
        // Idle calls during start-up are not recorded as waits, which is what lets tests demand an
        // exact waits.size(). clickWhileStarting skips this check, so the snapshot and click then
        // happen even with an empty status or a due timer.
        if (!clickWhileStarting && (ControlText(dialog, kStatus).empty() || orvplat::NextTimerDue(due)))
            return false;
        // The exemption holds for one wait. Later idle calls must again show a status and have no
        // timer due.
        clickWhileStarting = false;
        waits.push_back({orvplat::GetClock().MonotonicMs(), ControlText(dialog, kStatus),
                         Enabled(dialog, kContinue), Enabled(dialog, IDCANCEL)});
        if (onWait)
            onWait(dialog);
        // The wait is already recorded and onWait has run, so a test with too few clicks still
        // sees the wait at which its script ended.
        if (clicks.empty())
            return false;
        // The id is taken off the queue before the click is sent, so if the click leads to another
        // idle call, that call finds the next id and not this one again.
        const int id = clicks.front();
        clicks.pop_front();
        return orvplat::user::Click(::GetDlgItem(dialog, id));
    }

    std::deque<std::string> files;  // "" cancels the selection
    // Control ids, one used per recorded wait. A test whose dialog waits twice needs two entries
    // to close it.
    std::deque<int> clicks;
    bool clickWhileStarting = false;  // the first click comes before the automatic start
    // Runs after the snapshot is stored and before the click, so during the first wait
    // waits.size() is already 1.
    std::function<void(HWND)> onWait;
    std::vector<orvplat::FileDialogRequest> fileRequests;
    std::vector<std::string> messages;
    std::vector<Wait> waits;
};

// A transmitter on the bus with its factory area filled, the fingerprint folder D (ending
// in a separator) and the scripted user.
class Bench {
public:
    // The body needs the temporary folder, which exists by then because members are built before
    // the constructor body runs.
    explicit Bench(devsim::Bus bus) : c(bus)
    {
        // This static string is shared by all the dialogs in the process. It is set here so the
        // dialog looks for files in this bench's own folder, and the destructor empties it again
        // so that the next test does not inherit a deleted folder.
        CFingerprint::fingerprintDefaultDirectory = Folder().c_str();
        // A known fill pattern lets AreaUntouched detect a write by comparing the whole area
        // against the same bytes.
        EXPECT_TRUE(c.sim->PokeMemory(kFactoryArea, devsim::Bytes(kFactoryAreaSize, kFill)));
    }
    ~Bench() { CFingerprint::fingerprintDefaultDirectory.Empty(); }

    std::string Folder() const { return dir.Path().string() + "/"; }
    // ASSERT_EQ returns from this helper alone. If the mode change fails, the calling test is
    // marked as failed but keeps running.
    void FactoryMode() { ASSERT_EQ(c.sim->SetMode(devsim::kModeOfflineFactory), 0); }
    devsim::Bytes Area() const { return c.sim->PeekMemory(kFactoryArea, kFactoryAreaSize).value(); }
    bool AreaUntouched() const { return Area() == devsim::Bytes(kFactoryAreaSize, kFill); }
    // The first stretch of the float image as the device holds it.
    bool AreaHolds(const unsigned char* image) const
    {
        const devsim::Bytes area = Area();
        // A null image counts as not held and is tested before the comparison. The comparison
        // covers 160 bytes, so a difference further on in the area does not show here.
        return image && std::equal(area.begin(), area.begin() + 160, image);
    }
    // Keeps the two mode-switching calls in log order and drops other exchanges, so a test can
    // check their order, their number or their absence with one vector comparison.
    std::vector<std::string> Switches() const
    {
        std::vector<std::string> calls;
        for (const auto& r : c.doc.GetExchangeLog()) {
            const std::string call = r.call.GetString();
            if (call == "DeviceOffLine" || call == "DeviceOnLine")
                calls.push_back(call);
        }
        return calls;
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse.
    // The agent refers to user, so it must stay below it to be built after it and destroyed before
    // it.
    commtest::Connected c;
    TempFolder dir;
    Satellite satellite;
    User user;
    orvplat::ScopedUserAgent agent{user};
};

std::string Text(UINT id) { return Satellite::Text(id).GetString(); }

// Creates the folder when needed; create_directories accepts one that already exists, so repeated
// calls do no harm.
std::string PicturePath(const std::string& name)
{
    const std::filesystem::path folder(ORV_PICTURES_DIR);
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// S1.cal lies in the default folder, so the dialog finds it from the serial number, needs no file
// selection and needs just one click to close.
TEST(FpDialog, TheSerialNumbersFileRunsByItselfAfter100MsAndContinueEndsWithOk)
{
    for (devsim::Bus bus : {devsim::Bus::Beamlink2, devsim::Bus::Hart}) {
        SCOPED_TRACE(bus == devsim::Bus::Hart ? "HART" : "Beamlink2");
        Bench b(bus);
        b.FactoryMode();  // the page switches non-HART devices itself; HART runs in factory mode
        b.dir.Write("S1.cal", GoodFile());
        b.user.clicks = {kContinue};
        // Both passes of the loop write the same picture name, so the file left at the end shows
        // the HART run.
        b.user.onWait = [](HWND dialog) {
            orvplat::RenderWindowPng(dialog, PicturePath("fingerprint_850_finished.png"));
        };
        Fingerprint fp(&b.c.doc, "S1", 1);
        EXPECT_EQ(fp.DoModal(), IDOK);

        EXPECT_TRUE(b.user.fileRequests.empty());
        // Exactly one wait means that no idle call before the automatic start was counted. The
        // time check below then shows that the start timer came first.
        ASSERT_EQ(b.user.waits.size(), 1u);
        EXPECT_GE(b.user.waits[0].atMs, 100u);
        EXPECT_EQ(b.user.waits[0].status, Text(49844));
        EXPECT_TRUE(b.user.waits[0].continueEnabled);
        // After a good download Continue is the one way out, the reverse of the verification
        // failure tested below.
        EXPECT_FALSE(b.user.waits[0].cancelEnabled);
        EXPECT_TRUE(b.user.messages.empty());
        EXPECT_TRUE(b.AreaHolds(fp.Image()));
        EXPECT_TRUE(b.Switches().empty()) << "flag 1 leaves the switching to the caller";
        EXPECT_EQ(fp.GetReturnedFileName(), "S1");
    }
}

// S1.cal is not written here, so the automatic start cannot open it and turns to the file
// selection.
TEST(FpDialog, AMissingFileAsksSilentlyAndTheChosenNameIsCutAtItsFirstDot)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    // The folder name has a dot too. The cut must apply to the file name alone: "AB123.old.cal"
    // becomes "AB123", while "lot.2026" survives in the default directory checked at the end.
    std::filesystem::create_directories(b.dir.Path() / "lot.2026");
    const std::string chosen = b.dir.Write("lot.2026/AB123.old.cal", GoodFile());
    b.user.files = {chosen};
    b.user.clicks = {kContinue};
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDOK);

    ASSERT_EQ(b.user.fileRequests.size(), 1u);
    const orvplat::FileDialogRequest& r = b.user.fileRequests[0];
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.defExt, "CAL");
    // The selection proposes the full path that was just tried, built from the default folder, the
    // serial number and the extension.
    EXPECT_EQ(r.initialName, b.Folder() + "S1.cal");
    EXPECT_EQ(r.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, "Fingerprint Files (*.CAL)");
    EXPECT_EQ(r.filters[0].second, "*.cal");
    EXPECT_NE(r.owner, nullptr);

    EXPECT_TRUE(b.user.messages.empty()) << "a file that cannot be opened shows no message";
    EXPECT_TRUE(b.AreaHolds(fp.Image()));
    EXPECT_EQ(fp.GetReturnedFileName(), "AB123");
    // Choosing a file makes its folder the new default, again ending in a separator, so that a
    // name can be appended directly.
    EXPECT_EQ(CFingerprint::fingerprintDefaultDirectory, (b.dir.Path() / "lot.2026").string() + "/");
}

// Counts the log entries whose call text starts with "FactoryDownload". Find gives 0 for a match
// at the start and -1 for no match, so the name occurring later in the text does not count.
size_t Writes(const Bench& b)
{
    size_t n = 0;
    for (const auto& r : b.c.doc.GetExchangeLog())
        n += r.call.Find("FactoryDownload") == 0 ? 1 : 0;
    return n;
}

// Continue before the automatic start: the chosen file is the one run.
TEST(FpDialog, ContinueBeforeTheStartRunsOnlyTheChosenFile)
{
    // The number of write exchanges is measured from one ordinary run and not written down as a
    // constant, so the test still holds if the download is divided differently.
    size_t oneRun = 0;
    {
        Bench b(devsim::Bus::Beamlink2);
        b.FactoryMode();
        b.dir.Write("S1.cal", GoodFile());
        b.user.clicks = {kContinue};
        Fingerprint fp(&b.c.doc, "S1", 1);
        ASSERT_EQ(fp.DoModal(), IDOK);
        oneRun = Writes(b);
        ASSERT_GT(oneRun, 0u);
    }
    // The first bench has left its scope by now. Two at once would share the static folder, and
    // the first one's destructor would empty it for both.
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    b.dir.Write("S1.cal", GoodFile());
    b.user.files = {b.dir.Write("S2.cal", GoodFile())};
    b.user.clickWhileStarting = true;
    // The first click comes before the start timer and opens the selection for S2; the second
    // closes the finished dialog. That makes the two waits expected below.
    b.user.clicks = {kContinue, kContinue};
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDOK);
    // An equal count shows that the pending automatic start did not add a second download of
    // S1.cal.
    EXPECT_EQ(Writes(b), oneRun);
    EXPECT_EQ(b.user.waits.size(), 2u);
    EXPECT_EQ(fp.GetReturnedFileName(), "S2");
}

TEST(FpDialog, CancellingTheSelectionClosesWithCancelAndKeepsTheSerialNumber)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    // No clicks are queued: S1.cal is missing, the selection opens by itself, and cancelling it
    // must close the dialog before it waits for the user.
    b.user.files = {""};
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDCANCEL);
    EXPECT_EQ(b.user.fileRequests.size(), 1u);
    EXPECT_TRUE(b.user.waits.empty());
    EXPECT_TRUE(b.AreaUntouched());
    EXPECT_EQ(fp.GetReturnedFileName(), "S1");
}

TEST(FpDialog, AVerificationFailureLeavesOnlyCancel)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    b.dir.Write("S1.cal", GoodFile());
    // The fault is in place before DoModal, since the automatic start leaves no later step at
    // which the script could inject it.
    b.c.sim->InjectFault({devsim::FaultKind::CorruptMemory, kWriteMemory, 1, 0});
    b.user.clicks = {IDCANCEL};
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDCANCEL);

    ASSERT_EQ(b.user.messages.size(), 1u);
    // The message box and the status line carry different texts, 49843 and 49838, so each is
    // checked.
    EXPECT_EQ(b.user.messages[0], Text(49843));
    ASSERT_EQ(b.user.waits.size(), 1u);
    EXPECT_EQ(b.user.waits[0].status, Text(49838));
    EXPECT_FALSE(b.user.waits[0].continueEnabled);
    EXPECT_TRUE(b.user.waits[0].cancelEnabled);
    EXPECT_EQ(fp.GetReturnedFileName(), "S1");
}

// Flag 0: off line before the write and on line after it, whether the write succeeds or not.
TEST(FpDialog, FlagZeroSwitchesTheDeviceAroundTheWriteEvenWhenItFails)
{
    for (bool corrupt : {false, true}) {
        SCOPED_TRACE(corrupt ? "failing write" : "good write");
        // FactoryMode is not called here. With flag 0 the dialog must make the switch itself, so
        // the bench leaves the device's mode alone.
        Bench b(devsim::Bus::Beamlink2);
        b.dir.Write("S1.cal", GoodFile());
        if (corrupt)
            b.c.sim->InjectFault({devsim::FaultKind::CorruptMemory, kWriteMemory, 1, 0});
        // The queued click has to match the button left enabled: Cancel after a failed write,
        // Continue after a good one.
        b.user.clicks = {corrupt ? IDCANCEL : kContinue};
        // The cursor history outlives a single dialog. Clearing it here means that an IDC_WAIT
        // found afterwards was set during this run.
        orvplat::ClearCursorHistory();
        Fingerprint fp(&b.c.doc, "S1", 0);
        EXPECT_EQ(fp.DoModal(), corrupt ? IDCANCEL : IDOK);
        const std::vector<std::string>& cursors = orvplat::CursorHistory();
        EXPECT_NE(std::find(cursors.begin(), cursors.end(), "IDC_WAIT"), cursors.end()) << "the download waits";

        // Comparing whole vectors fixes the order and also that each switch happens exactly once,
        // in the failing run as well.
        EXPECT_EQ(b.Switches(), (std::vector<std::string>{"DeviceOffLine", "DeviceOnLine"}));
        const auto& log = b.c.doc.GetExchangeLog();
        // The recorded flags are the boolean arguments of the two calls. The loop pins them by
        // position, so swapped arguments would fail here even though the call names match.
        for (const auto& r : log) {
            if (r.call == "DeviceOffLine") {
                EXPECT_EQ(r.flags, (std::vector<bool>{true, false, false, true}));
            }
            if (r.call == "DeviceOnLine") {
                EXPECT_EQ(r.flags, (std::vector<bool>{false, false, false, true, true, true}));
            }
        }
        EXPECT_EQ(b.c.sim->Mode(), devsim::kModeOnline);
        EXPECT_EQ(b.AreaHolds(fp.Image()), !corrupt);
        ASSERT_EQ(b.user.waits.size(), 1u);
        EXPECT_EQ(b.user.waits[0].status, Text(corrupt ? 49838 : 49844));
    }
}

// A reader error is shown once with its line; Continue picks another file, which downloads.
TEST(FpDialog, AReadErrorLeavesTheDialogOpenForAnotherFile)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    // The lines are signed first and damaged afterwards. Done the other way round, the checksum
    // would cover the extra digit and the file would read without error.
    std::vector<std::string> damaged = fptest::SignAll(GoodFile());
    damaged[4] += "1";  // the second TEMP line's checksum no longer matches
    std::string bytes;
    for (const std::string& line : damaged)
        bytes += line + "\n";
    b.dir.WriteRaw("S1.cal", bytes);
    const std::string good = b.dir.Write("S2.cal", GoodFile());
    b.user.files = {good};
    b.user.clicks = {kContinue, kContinue};
    // The snapshot is stored before this runs, so a size of 1 picks the first wait, the one
    // showing the read error.
    b.user.onWait = [&b](HWND dialog) {
        if (b.user.waits.size() == 1)
            orvplat::RenderWindowPng(dialog, PicturePath("fingerprint_850_failed_read.png"));
    };
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDOK);

    ASSERT_EQ(b.user.messages.size(), 1u);
    EXPECT_NE(b.user.messages[0].find(Text(49804)), std::string::npos);
    CString line;
    line.Format(Satellite::Text(49836).GetString(), 5);
    EXPECT_NE(b.user.messages[0].find(line.GetString()), std::string::npos) << b.user.messages[0];
    // The first wait follows the read error with both buttons enabled; the second follows the good
    // download of S2.
    ASSERT_EQ(b.user.waits.size(), 2u);
    EXPECT_EQ(b.user.waits[0].status, Text(49839));
    EXPECT_TRUE(b.user.waits[0].continueEnabled);
    EXPECT_TRUE(b.user.waits[0].cancelEnabled);
    EXPECT_EQ(b.user.waits[1].status, Text(49844));
    // One request in all: S1.cal could be opened, so its damage alone opened no selection. The
    // request came from the click on Continue.
    EXPECT_EQ(b.user.fileRequests.size(), 1u);
    EXPECT_TRUE(b.AreaHolds(fp.Image()));
    EXPECT_EQ(fp.GetReturnedFileName(), "S2");
}

TEST(FpDialog, WarningsAreShownAndTheDownloadGoesAhead)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    // The fit tests pair 85.0 with 151.573; here it comes with 170.0. The run answers with warning
    // text 49823 but still downloads.
    b.dir.Write("S1.cal", Block(Concat({{Temp(25.0, 114.129), Temp(85.0, 170.0)}, GoodPoints()})));
    b.user.clicks = {kContinue};
    Fingerprint fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DoModal(), IDOK);
    ASSERT_EQ(b.user.messages.size(), 1u);
    EXPECT_NE(b.user.messages[0].find(Text(49823)), std::string::npos) << b.user.messages[0];
    EXPECT_TRUE(b.AreaHolds(fp.Image()));
}

TEST(FpDialog, WithoutASerialNumberTheEngineerChoosesTheFile)
{
    Bench b(devsim::Bus::Beamlink2);
    b.FactoryMode();
    const std::string file = b.dir.Write("T7.cal", GoodFile());
    b.user.files = {file};
    // The first Continue opens the file selection, the second closes the dialog after the
    // download.
    b.user.clicks = {kContinue, kContinue};
    Fingerprint fp(&b.c.doc, nullptr, 1);
    EXPECT_EQ(fp.DoModal(), IDOK);
    ASSERT_EQ(b.user.waits.size(), 2u);
    EXPECT_EQ(b.user.waits[0].status, Text(34309));
    EXPECT_EQ(b.user.waits[0].atMs, 0u) << "no start timer";
    // The closing status without a serial number is text 34413, not the 49844 seen in the runs
    // that start from one.
    EXPECT_EQ(b.user.waits[1].status, Text(34413));
    // With no serial number the proposed name is the folder followed by the bare extension.
    EXPECT_EQ(b.user.fileRequests.at(0).initialName, b.Folder() + ".cal");
    EXPECT_EQ(fp.GetReturnedFileName(), "T7");
}

// FP_DisplayError is called directly, without DoModal, and its message is compared in full with
// text composed here from the same resource strings.
TEST(FpDialog, FpDisplayErrorComposesItsTextAndAnswersTheCategory)
{
    Bench b(devsim::Bus::Beamlink2);
    Fingerprint fp(&b.c.doc, "S1", 1);
    auto error = [](int code, UINT message, UINT category) {
        CString text;
        text.Format(Satellite::Text(49835).GetString(), code, Satellite::Text(category).GetString(),
                    Satellite::Text(message).GetString());
        return std::string(text.GetString());
    };
    // Warnings share one frame, filled with the whole code and the texts of the bits that are set,
    // passed in by the case table.
    auto warning = [](int code, const std::string& bits) {
        CString text;
        text.Format(Satellite::Text(49837).GetString(), code, Satellite::Text(49833).GetString(), bits.c_str());
        return std::string(text.GetString());
    };
    CString line12;
    line12.Format(Satellite::Text(49836).GetString(), 12);
    struct Case {
        int code;
        int line;
        int category;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0x8002 | 0x8020, 0, 4, warning(0x8022, "\n" + Text(49824) + "\n" + Text(49828))},
        {0x8001 | 0x8004, 0, 4, warning(0x8005, Text(49823) + "\n" + Text(49825))},
        {0x8040, 0, 4, warning(0x8040, "\n" + Text(49829))},
        {0x8080, 0, 4, warning(0x8080, "\n" + Text(49845))},
        {513, 12, 2, error(513, 49804, 49831) + "\r\n\n" + line12.GetString()},
        {257, 0, 1, error(257, 49800, 49830)},
        {260, 0, 1, error(260, 49803, 49830)},
        {520, 0, 2, error(520, 49811, 49831)},
        {521, 0, 2, error(521, 49812, 49831)},
        {532, 0, 2, error(532, 49817, 49831)},
        {769, 0, 3, error(769, 49818, 49832)},
        {773, 0, 3, error(773, 49822, 49832)},
        {1, 0, 5, error(1, 49834, 0)},
        {522, 0, 5, error(522, 49834, 0)},
        {533, 0, 5, error(533, 49834, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Messages add up across cases, so they are cleared to let the size check apply to this
        // code alone.
        b.user.messages.clear();
        EXPECT_EQ(fp.FP_DisplayError(c.code, c.line), c.category);
        ASSERT_EQ(b.user.messages.size(), 1u);
        EXPECT_EQ(b.user.messages[0], c.text);
    }
    b.user.messages.clear();
    // Code 0 means success: no message appears even though a line number is passed.
    EXPECT_EQ(fp.FP_DisplayError(0, 7), 0);
    EXPECT_TRUE(b.user.messages.empty());
    for (UINT id = 49800; id <= 49844; ++id)
        EXPECT_FALSE(Satellite::Text(id).IsEmpty()) << id;
}

// The read sets the binary default file mode and puts the previous one back.
TEST(FpDialog, TheReadKeepsTheDefaultFileModeAsItWas)
{
    Bench b(devsim::Bus::Beamlink2);
    b.dir.Write("S1.cal", GoodFile());
    Fingerprint fp(&b.c.doc, "S1", 1);
    // Both modes are tried because a read that simply left one fixed mode behind would pass for
    // that mode and fail for the other.
    for (int mode : {_O_TEXT, _O_BINARY}) {
        ASSERT_EQ(_set_fmode(mode), 0);
        int line = 0;
        EXPECT_EQ(fp.GetFingerprintData(&line), FP_OK);
        int after = 0;
        ASSERT_EQ(_get_fmode(&after), 0);
        EXPECT_EQ(after, mode);
    }
    // The default file mode belongs to the whole process, so it is set to text again for the tests
    // that follow.
    _set_fmode(_O_TEXT);
}

// The folder comes from the profile when none is set and goes back there with every dialog.
TEST(FpDialog, TheFolderLivesInTheApplicationProfile)
{
    TempFolder profiles;
    const char* old = std::getenv("ORVPLAT_PROFILE_DIR");
    // The value is copied before setenv runs, because changing the variable may invalidate the
    // memory getenv returned. The pointer itself serves later just to tell set from unset.
    const std::string previous = old ? old : "";
    setenv("ORVPLAT_PROFILE_DIR", profiles.Path().c_str(), 1);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());  // as the device module's entry points do
        CWinApp app("FpDialogTest");
        ASSERT_TRUE(app.WriteProfileString("Directories", "CAL Path", "/cal/in/profile/"));
        // The static folder has to be empty here, or the constructor would keep it and the profile
        // would go unread.
        CFingerprint::fingerprintDefaultDirectory.Empty();
        {
            // The dialog is built and destroyed without being run: the constructor loads the
            // folder from the profile, and the end of this scope stores the changed one.
            C630FieldBusFingerprint fp(nullptr, "S9", 1);
            EXPECT_EQ(CFingerprint::fingerprintDefaultDirectory, "/cal/in/profile/");
            CFingerprint::fingerprintDefaultDirectory = "/cal/chosen/";
        }
        EXPECT_EQ(app.GetProfileString("Directories", "CAL Path"), "/cal/chosen/");
        // The static string would otherwise carry /cal/chosen/ into later tests.
        CFingerprint::fingerprintDefaultDirectory.Empty();
    }
    // A variable that was unset before must be removed again and not set to an empty string, which
    // getenv would report as present.
    if (old)
        setenv("ORVPLAT_PROFILE_DIR", previous.c_str(), 1);
    else
        unsetenv("ORVPLAT_PROFILE_DIR");
}

TEST(FpLibrary, StartsAsAnExtensionModuleWhenLoaded)
{
    // Checked before the explicit Init below, so it is loading that must have started the module.
    EXPECT_TRUE(fingerprint::IsStarted());
    Init();  // once more into the caller's chain; unloading removes it with the first
}

}  // namespace

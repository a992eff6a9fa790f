// Background reads, their pause and the cancel path of a document's exchanges, against the
// simulated transmitter on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/comm/comm_fixture.h"

namespace {

using commtest::AllNames;
using commtest::Connected;
using commtest::PumpUntil;
using OrvFDT::DevCommHooks;
using OrvFDT::DevProgress;
using OrvFDT::DevTransferRule;

CStringArray ArrayOf(const std::vector<CString>& names)
{
    CStringArray a;
    for (const CString& n : names)
        a.Add(n);
    return a;
}

// Whether the device's text begins with 'prefix' (device texts may come padded).
bool DeviceTextIs(Connected& c, const CString& name, const std::string& prefix)
{
    const auto v = c.sim->Get(name.GetString());
    const auto* t = v ? std::get_if<std::string>(&*v) : nullptr;
    return t && t->rfind(prefix, 0) == 0;
}

CString Text(OrvFDT::FDTXmtrDoc& doc, const CString& name)
{
    CString v;
    EXPECT_TRUE(doc.GetStringVariable(name.GetString(), v)) << name.GetString();
    return v;
}

// The text parameter of the fixture first, then the first parameters of other commands of a full
// upload, 'count' in all.
std::vector<CString> SpreadNames(Connected& c, const CString& first, size_t count)
{
    std::vector<CString> names{first};
    const OrvFDT::DevCmd* own = c.set().GetParameter(first.GetString())->readcommand();
    for (const auto& step : c.comm().PlanUpload(AllNames(c.set()), DevTransferRule::Behaviour))
        if (names.size() < count && (!step.command || step.command != own) && step.params.front()->name() != first)
            names.push_back(step.params.front()->name());
    return names;
}

// Writable texts outside the secured commands, each written by a command of its own (or on its
// own on the fieldbus).
std::vector<CString> TextsOfOwnCommands(Connected& c)
{
    std::vector<CString> names;
    std::vector<const OrvFDT::DevCmd*> commands;
    for (int i = 0; i < c.set().GetParameterCount(); ++i) {
        OrvFDT::DevParam* p = c.set().GetParameterAt(i);
        const OrvFDT::DevCmd* w = p->writecommand();
        if (!p->iswritable() || !p->isreadable() || p->variantvalue().vt != VT_BSTR || p->maxlength() < 4 ||
            (w && w->info().issecure) || (w && std::count(commands.begin(), commands.end(), w)))
            continue;
        commands.push_back(w);
        names.push_back(p->name());
    }
    return names;
}

class Background : public ::testing::TestWithParam<devsim::Bus> {};

// The read is queued and the call returns; its transactions then run one at a time with the
// queue's timers served between them, and the values come into the cache at the end.
TEST_P(Background, ANonWaitingReadRunsWhileTheQueueServesTimers)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    const CString text = commtest::WritableText(c.set());
    ASSERT_TRUE(c.sim->Set(text.GetString(), std::string("BGRD")));
    const std::vector<CString> names = SpreadNames(c, text, 6);
    const size_t steps = c.comm().PlanUpload(names, DevTransferRule::Named).size();
    ASSERT_GE(steps, 4u);

    static std::vector<uint64_t> ticks;
    static Connected* current;
    ticks.clear();
    current = &c;
    const uint64_t start = c.BusTransactions();
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        ticks.push_back(current->BusTransactions());
    });
    ASSERT_TRUE(c.doc.LoadDeviceParameters(ArrayOf(names), false, false));
    EXPECT_EQ(c.BusTransactions(), start);
    EXPECT_TRUE(c.doc.IOWaiting());
    EXPECT_NE(Text(c.doc, text), "BGRD");
    ASSERT_TRUE(PumpUntil([&] { return !c.doc.IOWaiting(); }));
    KillTimer(nullptr, timer);

    EXPECT_EQ(c.BusTransactions() - start, steps);
    const auto between = std::count_if(ticks.begin(), ticks.end(),
                                       [&](uint64_t t) { return t > start && t < start + steps; });
    EXPECT_GE(static_cast<size_t>(between), steps - 1) << testing::PrintToString(ticks);
    EXPECT_EQ(Text(c.doc, text), "BGRD");
    EXPECT_TRUE(c.doc.GetCommErrorMessage().IsEmpty()) << c.doc.GetCommErrorMessage().GetString();
}

// Paused while its third transaction is on the way, the framework's data-set upload ends that one
// and sends no other; nothing reaches the cache until a resume has let it finish.
TEST_P(Background, APausedDataSetUploadHoldsBetweenTransactionsAndAResumeCompletesIt)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    const CString text = commtest::WritableText(c.set());
    ASSERT_TRUE(c.sim->Set(text.GetString(), std::string("PAUS")));
    const size_t steps = c.comm().PlanUpload(AllNames(c.set()), DevTransferRule::Behaviour).size();
    // A resume without a pause leaves the next pause holding.
    c.doc.ResumeUploadDeviceParameter();
    DevCommHooks hooks;
    hooks.progress = [&](const DevProgress& p) {
        if (p.background && !p.finished && p.done == 3)
            c.doc.PauseUploadDeviceParameter();
    };
    c.comm().SetHooks(hooks);

    const uint64_t start = c.BusTransactions();
    c.doc.InitialDeviceParametersLoad();
    EXPECT_TRUE(c.doc.IOWaiting());
    ASSERT_TRUE(PumpUntil([&] { return c.comm().BackgroundUploadPaused(); }));
    orvplat::PumpFor(10000);
    EXPECT_EQ(c.BusTransactions() - start, 3u);
    EXPECT_TRUE(c.doc.IOWaiting());
    EXPECT_NE(Text(c.doc, text), "PAUS");

    c.comm().SetHooks({});
    c.doc.ResumeUploadDeviceParameter();
    ASSERT_TRUE(PumpUntil([&] { return !c.doc.IOWaiting(); }));
    EXPECT_EQ(c.BusTransactions() - start, steps);
    EXPECT_EQ(Text(c.doc, text), "PAUS");
}

// Cancelled while its second transaction is on the way, an exchange sends no third: a download
// leaves the device with what the first two carried and the rest marked; an upload, also one in
// the background, takes nothing.
TEST_P(Background, ACancelledExchangeStopsBeforeItsNextTransaction)
{
    enum Kind { Download, Upload, BackgroundRead };
    for (Kind kind : {Download, Upload, BackgroundRead}) {
        SCOPED_TRACE(kind == Download ? "download" : kind == Upload ? "upload" : "background read");
        Connected c(GetParam());
        ASSERT_TRUE(c.connected);
        const std::vector<CString> texts = TextsOfOwnCommands(c);
        ASSERT_GE(texts.size(), 3u);
        for (const CString& n : texts) {
            if (kind == Download)
                ASSERT_TRUE(c.doc.SetVariable(n.GetString(), CString("CNCL"))) << n.GetString();
            else
                ASSERT_TRUE(c.sim->Set(n.GetString(), std::string("CNCL")));
        }
        EXPECT_FALSE(c.comm().Cancel()) << "nothing runs";
        DevCommHooks hooks;
        bool cancelled = false;
        hooks.progress = [&](const DevProgress& p) {
            if (!p.finished && p.done == 2) {
                EXPECT_TRUE(c.comm().Cancel());
            }
        };
        hooks.cancelled = [&](bool upload) {
            cancelled = true;
            EXPECT_EQ(upload, kind != Download);
        };
        c.comm().SetHooks(hooks);
        const uint64_t start = c.BusTransactions();
        if (kind == Download) {
            EXPECT_FALSE(c.doc.SaveDeviceParameters(ArrayOf(texts), true));
        } else if (kind == Upload) {
            EXPECT_FALSE(c.doc.LoadDeviceParameters(ArrayOf(texts), false, true));
        } else {
            ASSERT_TRUE(c.doc.LoadDeviceParameters(ArrayOf(texts), false, false));
            ASSERT_TRUE(PumpUntil([&] { return !c.doc.IOWaiting(); }));
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(c.BusTransactions() - start, 2u);
        EXPECT_EQ(c.doc.GetCommReturnCode() & 0xFFFF, kind == BackgroundRead ? 0u : OrvFDT::kCommTransportCancelled);
        EXPECT_NE(c.doc.GetCommErrorMessage().Find("cancelled"), -1) << c.doc.GetCommErrorMessage().GetString();
        for (size_t i = 0; i < texts.size(); ++i) {
            const char* n = texts[i].GetString();
            if (kind == Download) {
                EXPECT_EQ(DeviceTextIs(c, texts[i], "CNCL"), i < 2) << n;
                EXPECT_EQ(c.doc.IsVariableModified(n), i >= 2) << n;
            } else {
                EXPECT_NE(Text(c.doc, texts[i]), "CNCL") << n;
            }
        }
        c.comm().SetHooks({});
        EXPECT_FALSE(c.comm().Cancel());
    }
}

INSTANTIATE_TEST_SUITE_P(Comm, Background,
                         ::testing::Values(devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1),
                         [](const auto& info) {
                             return info.param == devsim::Bus::Hart        ? "Hart"
                                    : info.param == devsim::Bus::Beamlink2 ? "Beamlink2"
                                                                           : "FFH1";
                         });

// A read whose document goes, or is given up with IODone(false), stops before its next
// transaction and reaches neither the cache nor the document; IODone(true) waits for its end.
TEST(Comm, AReadNobodyWaitsForAnyMoreStopsAndDeliversNothing)
{
    enum Way { DocumentGone, GivenUp, WaitedFor };
    for (Way way : {DocumentGone, GivenUp, WaitedFor}) {
        SCOPED_TRACE(way == DocumentGone ? "document gone" : way == GivenUp ? "IODone(false)" : "IODone(true)");
        Connected c(devsim::Bus::Hart);
        ASSERT_TRUE(c.connected);
        const CString text = commtest::WritableText(c.set());
        ASSERT_TRUE(c.sim->Set(text.GetString(), std::string("GONE")));
        const std::vector<CString> names = SpreadNames(c, text, 6);
        const size_t steps = c.comm().PlanUpload(names, DevTransferRule::Named).size();
        auto doc = std::make_unique<OrvFDT::FDTXmtrDoc>();
        doc->AttachCmdSet(&c.set());
        DevCommHooks hooks;
        hooks.progress = [&](const DevProgress& p) {
            if (!p.finished && p.done == 2 && way == DocumentGone)
                doc.reset();
            else if (!p.finished && p.done == 2 && way == GivenUp)
                doc->IODone(false);
        };
        c.comm().SetHooks(hooks);
        const uint64_t start = c.BusTransactions();
        ASSERT_TRUE(doc->LoadDeviceParameters(ArrayOf(names), false, false));
        if (way == WaitedFor) {
            doc->IODone(true);
            EXPECT_FALSE(doc->IOWaiting());
            EXPECT_EQ(c.BusTransactions() - start, steps);
            EXPECT_EQ(Text(c.doc, text), "GONE");
            continue;
        }
        orvplat::PumpFor(10000);
        EXPECT_EQ(c.comm().BackgroundJobs(), 0u);
        EXPECT_EQ(c.BusTransactions() - start, 2u);
        EXPECT_NE(Text(c.doc, text), "GONE");
        if (doc) {
            EXPECT_FALSE(doc->IOWaiting());
            EXPECT_TRUE(doc->GetCommErrorMessage().IsEmpty());
        }
    }
}

// A window whose message runs a download, as a click of the user does.
class UserWindow {
public:
    UserWindow()
    {
        static const bool registered = [] {
            WNDCLASS wc = {};
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m == WM_USER)
                    if (auto* self = reinterpret_cast<UserWindow*>(GetWindowLongPtr(h, GWLP_USERDATA)))
                        self->action();
                return DefWindowProc(h, m, w, l);
            };
            wc.lpszClassName = "BackgroundTestUser";
            return RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd = CreateWindowEx(0, "BackgroundTestUser", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~UserWindow() { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
    std::function<void()> action;
};

// A download the user starts while a background transaction is under way waits for its answer,
// goes out before the next background transaction, and no request ever waits at the channel.
TEST(Comm, AForegroundExchangeGoesBeforeTheBackgroundReadButNeverInsideItsTransaction)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    std::vector<std::pair<int, size_t>> requests;  // command, requests waiting at the channel
    c.channel->SetTrace([&](const std::string& line) {
        if (!line.empty() && line[0] == '>')
            requests.emplace_back(std::atoi(line.c_str() + line.rfind("cmd ") + 4), c.channel->PendingRequests());
    });
    UserWindow user;
    bool written = false;
    user.action = [&] {
        CStringArray names;
        names.Add("TAGNMB");
        written = c.doc.SetVariable("TAGNMB", CString("FG-1")) && c.doc.SaveDeviceParameters(names, true);
    };
    DevCommHooks hooks;
    bool clicked = false;
    hooks.progress = [&](const DevProgress& p) {
        if (p.background && !p.finished && p.done == 2 && !clicked)
            clicked = PostMessage(user.hwnd, WM_USER, 0, 0);
    };
    c.comm().SetHooks(hooks);
    const auto plan = c.comm().PlanUpload(AllNames(c.set()), DevTransferRule::Behaviour);
    c.doc.InitialDeviceParametersLoad();
    ASSERT_TRUE(PumpUntil([&] { return !c.doc.IOWaiting(); }));
    c.channel->SetTrace(nullptr);

    EXPECT_TRUE(written) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_TRUE(DeviceTextIs(c, "TAGNMB", "FG-1"));
    ASSERT_EQ(requests.size(), plan.size() + 1) << testing::PrintToString(requests);
    EXPECT_EQ(requests[2].first, 18) << "the download right after the background transaction it waited for";
    EXPECT_EQ(requests[1].first, plan[1].command->number());
    EXPECT_EQ(requests[3].first, plan[2].command->number());
    for (const auto& [command, waiting] : requests)
        EXPECT_EQ(waiting, 0u) << "command " << command;
}

// Every exchange of a document is kept with the flags it was called with.
TEST(Comm, EachExchangeIsRecordedWithItsFlags)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    CStringArray names;
    names.Add("TAGNMB");
    c.doc.SaveDeviceParameters(names, false);
    c.doc.LoadDeviceParameters(names, true, true);
    c.doc.LoadDeviceParameters("URV", false);
    const uint64_t before = c.BusTransactions();
    EXPECT_TRUE(c.doc.LoadDeviceParameters("URV", true, false));  // the name form waits all the same
    EXPECT_GT(c.BusTransactions(), before);
    EXPECT_FALSE(c.doc.IOWaiting());
    c.doc.SendCommand(CMDcalibrateMode, 0, 1e-10f, true);
    c.doc.DeviceOffLine(true, false, false, true);
    c.doc.DeviceOnLine(false, true, true, false, true, true);
    struct Expected {
        const char* call;
        std::vector<CString> names;
        std::vector<bool> flags;
    } expected[] = {
        {"SaveDeviceParameters", {"TAGNMB"}, {false}},
        {"LoadDeviceParameters", {"TAGNMB"}, {true, true}},
        {"LoadDeviceParameters", {"URV"}, {false, true}},
        {"LoadDeviceParameters", {"URV"}, {true, false}},
        {"SendCommand 4 0x00 1e-10", {}, {true}},
        {"DeviceOffLine", {}, {true, false, false, true}},
        {"DeviceOnLine", {}, {false, true, true, false, true, true}},
    };
    const auto& log = c.doc.GetExchangeLog();
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].call, expected[i].call);
        EXPECT_EQ(log[i].names, expected[i].names) << expected[i].call;
        EXPECT_EQ(log[i].flags, expected[i].flags) << expected[i].call;
    }
}

// A special parameter's answer goes to the device's decode hook too; the value is taken only when
// the hook answers true.
TEST(Comm, ASpecialParameterIsDecodedWithTheDevicesHookToo)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orvcomm-special-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ifstream in(commtest::DescriptionFile(devsim::Bus::Hart));
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const std::string tag = "<Parameter name=\"TAGNMB\" ";
    ASSERT_NE(xml.find(tag), std::string::npos);
    xml.replace(xml.find(tag), tag.size(), tag + "isspecialparam=\"true\" ");
    std::ofstream(commtest::DescriptionIn(folder.string(), devsim::Bus::Hart)) << xml;
    // The simulated transmitter starts from the product's defaults.
    std::filesystem::copy_file(ORV_PRODUCT_DIR "/def734SA_h", folder / "def734SA_h",
                               std::filesystem::copy_options::overwrite_existing);

    static bool answer;
    static std::vector<std::string> calls;
    calls.clear();
    {
        Connected c(devsim::Bus::Hart, {}, folder.string());
        ASSERT_TRUE(c.connected);
        c.set().OnUploadSpecialParam([](OrvFDT::DevCmdSet*, OrvFDT::DevParam* p, BYTE*, int requestLength, BYTE*,
                                        int replyLength) {
            calls.push_back(std::string(p->name().GetString()) + " " + std::to_string(requestLength) + " " +
                            std::to_string(replyLength));
            return answer;
        });
        for (bool a : {true, false}) {
            answer = a;
            const std::string value = a ? "TAKEN" : "LEFT";
            ASSERT_TRUE(c.sim->Set("TAGNMB", value));
            ASSERT_TRUE(c.doc.LoadDeviceParameters("TAGNMB", false)) << c.doc.GetCommErrorMessage().GetString();
            EXPECT_EQ(Text(c.doc, "TAGNMB"), "TAKEN");
        }
        // Command 13 asks with no data and answers 21 bytes; TAGDATE and TAGNME are no special ones.
        EXPECT_EQ(calls, (std::vector<std::string>{"TAGNMB 0 21", "TAGNMB 0 21"}));
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

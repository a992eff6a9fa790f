// Wizards on a page of their own: the product's satellite on the resource chain (dialog 256,
// the texts, icon 273), the transmitter's document connected through the frame's channel to a
// simulated transmitter on a virtual clock, a frame dialog whose user dialog reaches a recording
// user agent, and a window that holds the wizard's page as the page host's page area does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/wizards/OrvWizard.h"
#include "devsim/devsim.h"
#include "dtm/core/CQLM730Doc.h"
#include "frame/channel/devicechannel.h"
#include "framework/comm/devcomm.h"
#include "platform/win32/clock.h"
#include "platform/win32/useractions.h"
#include "platform/win32/useragent.h"
#include "tests/base/satellite_fixture.h"
#include "tests/support/framedialog.h"

namespace wiztest {

namespace fs = std::filesystem;

constexpr int idcContinue = 2091;
constexpr int idcHelp = 2092;
constexpr int idcErrorIcon = 2093;
constexpr int idcMainMessage = 2094;
constexpr int idcErrorText = 2066;
constexpr int idcTitle = 2240;

// HART commands the wizards send.
constexpr int kCmdReadDeviceInfo = 15;
constexpr int kCmdWriteMessage = 17;
constexpr int kCmdResetConfigFlag = 38;
constexpr int kCmdFixCurrent = 40;
constexpr int kCmdSelfTest = 41;
constexpr int kCmdReset = 42;
constexpr int kCmdWriteProtect = 177;
constexpr int kCmdDeviceMode = 211;
constexpr int kCmdOverride = 212;

// A satellite text.
inline std::string Text(UINT id)
{
    CString s;
    EXPECT_TRUE(s.LoadString(id)) << "no string " << id;
    return s.Str();
}

// A copy of the product folder in which files are edited.
class EditedProduct {
public:
    EditedProduct()
    {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("wizard_product_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Not the DTM's "__" copies of loaded files, which other tests may be writing.
        for (const fs::directory_entry& e : fs::directory_iterator(ORV_PRODUCT_DIR)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("__", 0) != 0 && name.rfind(".__", 0) != 0)
                fs::copy(e.path(), dir / name, fs::copy_options::recursive);
        }
    }
    ~EditedProduct() { fs::remove_all(dir); }
    void Replace(const char* file, const std::string& from, const std::string& to)
    {
        std::ifstream in(dir / file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    fs::path dir;
};

inline const char* DescriptionName(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return "qlm730hartdevparameter.xml";
    case devsim::Bus::Beamlink2: return "qlm730beamlink2devparameter.xml";
    case devsim::Bus::FFH1: return "qlm730ffdevparameter.xml";
    }
    return "";
}

// The person at the screen: answers the user dialog, keeps what it showed and the help asked
// for, and acts on a modal dialog when it has nothing left to do.
class Agent : public orvplat::UserAgent {
public:
    int UserDialog(const orvplat::UserDialogRequest& request) override
    {
        shown.push_back(request.text);
        return 1;
    }
    bool Help(const orvplat::HelpRequest& request) override
    {
        help.push_back(request);
        return true;
    }
    bool OnModalIdle(HWND dialog) override
    {
        if (!onModal)
            return false;
        std::function<bool(HWND)> act = onModal;
        return act(dialog);
    }
    std::vector<std::string> shown;
    std::vector<orvplat::HelpRequest> help;
    std::function<bool(HWND)> onModal;
};

class WizardTest : public basetest::SatelliteTest {
protected:
    void TearDown() override
    {
        Close();
        if (channel)
            channel->SetTrace(nullptr);
        if (window.m_hWnd)
            window.DestroyWindow();
        if (doc.GetCmdSet())
            doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        basetest::SatelliteTest::TearDown();
    }

    // The document on the bus's description of the folder, connected to a simulated
    // transmitter made from the same folder; 'prepare' runs on the device before the connect.
    void Connect(devsim::Bus bus, const fs::path& folder = ORV_PRODUCT_DIR,
                 const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        std::string error;
        sim = devsim::Devsim::Create(bus, folder.string(), &error);
        ASSERT_TRUE(sim) << error;
        if (prepare)
            prepare(*sim);
        CString why;
        ASSERT_TRUE(doc.LoadDeviceDescription((folder / DescriptionName(bus)).string().c_str(), &why))
            << why.GetString();
        doc.GetCmdSet()->SetBusCategory(static_cast<BusCategory>(bus));
        if (bus != devsim::Bus::FFH1)
            doc.GetCmdSet()->SetPollingAddress(sim->PollAddress());
        orvframe::DeviceChannel* c = nullptr;
        ASSERT_EQ(S_OK, orvframe::DeviceChannel::Create(sim, orvframe::DeviceChannelOptions{}, &c));
        channel.Attach(c);
        doc.GetCmdSet()->Comm().SetChannel(channel, nullptr);
        ASSERT_TRUE(doc.GetCmdSet()->Comm().Connect(CString("LT-101")))
            << doc.GetCmdSet()->Comm().LastMessage().GetString();
        doc.ConnectDTMPO(&frameDialog);
    }

    // Makes the wizard's page on dialog 256, which starts its steps as it opens.
    template <class W, class... Args>
    W* Open(Args&&... args)
    {
        return OpenOn<W>(256, std::forward<Args>(args)...);
    }
    // The same on a dialog of the wizard's own.
    template <class W, class... Args>
    W* OpenOn(UINT dialog, Args&&... args)
    {
        auto wizard = std::make_unique<W>(&doc, std::forward<Args>(args)...);
        W* w = wizard.get();
        page = std::move(wizard);
        EXPECT_TRUE(w->Create(dialog, &window));
        w->ShowWindow(SW_SHOW);
        return w;
    }
    void Close()
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
    }

    HWND Item(int id) const { return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, id) : nullptr; }
    bool Enabled(int id) const { return Item(id) && ::IsWindowEnabled(Item(id)); }
    bool Visible(int id) const { return Item(id) && ::IsWindowVisible(Item(id)); }
    std::string ItemText(int id) const
    {
        char text[512] = {};
        if (HWND w = Item(id))
            ::GetWindowText(w, text, sizeof text);
        return text;
    }
    // What the page shows now: the main message, or the error text while the error area is up.
    std::string Shown() const { return Visible(idcErrorText) ? ItemText(idcErrorText) : ItemText(idcMainMessage); }
    bool ErrorShown() const { return Visible(idcErrorText) && Visible(idcErrorIcon) && !Visible(idcMainMessage); }
    // The user presses Continue; false when it is not there to press.
    bool Continue() { return orvplat::user::Click(Item(idcContinue)); }
    // Cancel as the dialog manager gives it (the button may be hidden; Escape reaches it too).
    void Cancel() { ::SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // The HART commands the device got, in order, from now on.
    void RecordCommands()
    {
        commands.clear();
        channel->SetTrace([this](const std::string& line) {
            if (!line.empty() && line[0] == '>')
                if (const auto at = line.rfind("cmd "); at != std::string::npos)
                    commands.push_back(std::atoi(line.c_str() + at + 4));
        });
    }
    bool LoopCurrentFixed() { return (sim->DeviceStatus(true) & devsim::kStatusLoopCurrentFixed) != 0; }
    double DeviceNumber(const char* name)
    {
        const std::optional<devsim::Value> v = sim->Get(name);
        EXPECT_TRUE(v && std::holds_alternative<double>(*v)) << name;
        return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : -1.0;
    }
    // The document's device commands and saves from now on, as the document logs them.
    void MarkExchanges() { exchangesSeen = doc.GetExchangeLog().size(); }
    std::vector<std::string> Exchanges() const
    {
        std::vector<std::string> out;
        const auto& log = doc.GetExchangeLog();
        for (size_t i = exchangesSeen; i < log.size(); ++i) {
            std::string call = log[i].call.Str();
            for (const CString& name : log[i].names)
                call += " " + name.Str();
            out.push_back(call);
        }
        return out;
    }

    int64_t DeviceInt(const char* name)
    {
        const std::optional<devsim::Value> v = sim->Get(name);
        EXPECT_TRUE(v && std::holds_alternative<int64_t>(*v)) << name;
        return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : -1;
    }

    Agent agent;
    orvplat::ScopedUserAgent agentScope{agent};
    orvplat::VirtualClock clock;
    orvplat::ScopedClock clockScope{clock};
    std::shared_ptr<devsim::Devsim> sim;
    CComPtr<orvframe::DeviceChannel> channel;
    CQLM730Doc doc;
    orvtest::CEmptyFrameDialog frameDialog;
    CWnd window;
    std::unique_ptr<COrvWizard> page;
    std::vector<int> commands;
    size_t exchangesSeen = 0;

    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        ASSERT_TRUE(window.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    }
};

}  // namespace wiztest

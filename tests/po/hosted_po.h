// The tests' presentation object hosted as a frame hosts one: a registry file of its own with
// the product's modules and the test module registered, an instance of the product's HART DTM
// driven by the frame's session (on line to the simulated transmitter when asked), and the
// presentation object created, embedded in a headless host window, activated and initialised
// with that instance.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/host/catalog.h"
#include "frame/host/pohost.h"
#include "frame/host/session.h"
#include "framework/orvfdt.h"
#include "platform/com/cocreate.h"
#include "platform/win32/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/useractions.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window.h"
#include "tests/support/modulecall.h"
#include "tests/support/registeredproduct.h"
#include "tests/support/testframe.h"

namespace potest {

inline constexpr const char* kTestPO = "OrvTestPO.TestPO";

using orvtest::RecordingAgent;

class HostedPO : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(product.error.empty()) << product.error;
        ASSERT_EQ(orvtest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
        ASSERT_TRUE(device.sim);
        device.channel->SetTrace([this](const std::string& line) {
            if (!line.empty() && line[0] == '>')
                if (const auto at = line.rfind("cmd "); at != std::string::npos)
                    commands.push_back(std::atoi(line.c_str() + at + 4));
        });
    }
    void TearDown() override
    {
        host.reset();
        session.reset();
        device.channel->SetTrace(nullptr);
        frame.Release();
        orvplat::PumpUntilIdle();
    }

    // The instance: new, configured and, on line, connected with the whole data set read.
    void OpenInstance(bool online)
    {
        std::vector<orvframe::DtmClass> classes;
        ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
        ASSERT_EQ(classes.size(), 1u);
        session = std::make_unique<orvframe::DtmSession>(frame);
        ASSERT_EQ(session->Create(classes.front()), S_OK) << session->Error();
        ASSERT_EQ(session->Open(nullptr), S_OK) << session->Error();
        ASSERT_EQ(session->Configure("LT-101"), S_OK) << session->Error();
        if (online) {
            ASSERT_EQ(session->Communicate(device.Channel()), S_OK) << session->Error();
            ASSERT_EQ(session->Upload(), S_OK) << session->Error();
        }
        bo = dynamic_cast<OrvFDT::DTMBO*>(session->Dtm());
        ASSERT_TRUE(bo);
    }
    // The presentation object on the instance, as the frame opens it.
    void OpenPO(const char* progId = kTestPO)
    {
        host = std::make_unique<orvframe::PresentationHost>();
        ASSERT_EQ(host->Open(progId, session->Dtm(), "po-1", docs.FunctionCall(1).GetString()), S_OK)
            << host->Error();
        po = dynamic_cast<OrvFDT::DTMPO*>(host->Control());
        ASSERT_TRUE(po);
        ASSERT_TRUE(host->ControlWindow());
    }
    void Open(bool online = true)
    {
        OpenInstance(online);
        if (!HasFatalFailure())
            OpenPO();
    }

    // The shown page's window, or null.
    CWnd* Page() const
    {
        return po ? static_cast<CWnd*>(po->OnGetCurrentPage()) : nullptr;
    }
    HWND Control(int id) const
    {
        CWnd* page = Page();
        return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, id) : nullptr;
    }
    std::string Text(int id) const
    {
        char text[256] = {};
        if (HWND w = Control(id))
            ::GetWindowText(w, text, sizeof text);
        return text;
    }
    // What a change-mark icon shows: "-" hidden, "changed", "rejected" or "?" for anything else.
    std::string Mark(int icon) const
    {
        HWND w = Control(icon);
        if (!w)
            return "no icon";
        if (!::IsWindowVisible(w))
            return "-";
        const HICON shown = reinterpret_cast<HICON>(::SendMessage(w, STM_GETICON, 0, 0));
        if (shown == ::LoadIcon(nullptr, IDI_INFORMATION))
            return "changed";
        if (shown == ::LoadIcon(nullptr, IDI_ERROR))
            return "rejected";
        return "?";
    }
    // The write commands that went to the device since the last call.
    std::vector<int> Writes()
    {
        std::vector<int> writes;
        for (int c : commands)
            if (c == 18 || c == 34 || c == 47 || c == 133)
                writes.push_back(c);
        commands.clear();
        return writes;
    }
    HWND Tree() const { return ::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOTreeId); }

    orvtest::RegisteredProduct product{PRODUCT_MODULES};
    RecordingAgent agent;
    orvplat::ScopedUserAgent scopedAgent{agent};
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    testframe::Documents docs;
    std::unique_ptr<orvframe::DtmSession> session;
    std::unique_ptr<orvframe::PresentationHost> host;
    OrvFDT::DTMBO* bo = nullptr;
    OrvFDT::DTMPO* po = nullptr;
    std::vector<int> commands;
};

}  // namespace potest

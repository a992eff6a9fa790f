// The device command page as the main presentation object shows it (item 144, outside its
// tree) on the simulated transmitter over HART and Beamlink2: each button's mode reaches the
// device, the buttons stay disabled while the command runs and come back with its end; a
// command the device refuses says so at once. The status line and the secure flag by table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pages/DeviceCommand.h"
#include "tests/dtm/core/mainpo_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/po/po_fixture.h"

namespace {

constexpr int kOnline = 2259;
constexpr int kOffline = 2260;
constexpr int kLocalMode = 2261;
constexpr int kCalibrate = 2262;
constexpr int kOfflineFactory = 2263;
constexpr int kStatusLine = 2264;
// Every button that has to lock during a command; EnabledButtons counts over this list, so 5 means
// all are usable and 0 means all are locked.
constexpr int kButtons[] = {kOnline, kOffline, kLocalMode, kCalibrate, kOfflineFactory};
constexpr int kModeCommand = 211;  // the device's mode command (0xd3)

class DeviceCommandTest : public mainpo::MainPOTest {
protected:
    // The page of item 144, shown by its id.
    CDeviceCommand* OpenPage(mainpo::Bus bus, bool online = true)
    {
        Open(bus, online);
        // A fatal failure inside Open leaves only Open itself, so it has to be asked for here
        // before the presentation object is used.
        if (HasFatalFailure())
            return nullptr;
        EXPECT_TRUE(po->ShowItem(144));
        orvplat::PumpUntilIdle();
        // The cast gives null if some other page is showing, which the checks below report without
        // reading through the pointer.
        auto* page = dynamic_cast<CDeviceCommand*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        EXPECT_EQ(po->OnGetPageType(), 11);
        EXPECT_EQ(po->OnGetCurrentItem(), 144);
        EXPECT_EQ(page ? page->GetHelpID() : 0, 131363);
        return page;
    }
    HWND Item(int id) const
    {
        CWnd* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        return page ? ::GetDlgItem(page->m_hWnd, id) : nullptr;
    }
    std::string Line() const
    {
        char text[256] = {};
        ::GetWindowText(Item(kStatusLine), text, sizeof text);
        return text;
    }
    // A missing page or button counts as disabled, because IsWindowEnabled returns zero for a null
    // handle.
    int EnabledButtons() const
    {
        int n = 0;
        for (int id : kButtons)
            n += ::IsWindowEnabled(Item(id)) ? 1 : 0;
        return n;
    }
};

TEST_F(DeviceCommandTest, EachButtonPutsTheDeviceInItsModeAndLocksTheButtonsUntilTheEnd)
{
    // Online stands last because the simulated device is online to begin with; placed first, that
    // button would prove nothing. In this order each click has to change the mode.
    struct Case {
        int button;
        int mode;
        const char* text;
    } cases[] = {
        {kOffline, devsim::kModeOffline, "offline"},
        {kLocalMode, devsim::kModeLocal, "local mode"},
        {kCalibrate, devsim::kModeCalibrate, "calibrate"},
        {kOfflineFactory, devsim::kModeOfflineFactory, "offline factory"},
        {kOnline, devsim::kModeOnline, "online"},
    };
    for (mainpo::Bus bus : {mainpo::Bus::Hart, mainpo::Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        CDeviceCommand* page = OpenPage(bus);
        ASSERT_TRUE(page);
        // The expected start of the line. Over HART it ends in the bus name, "Sondrix 730 (HART) -
        // LT-101 - HART", while over Beamlink2 nothing follows the tag.
        const std::string identity = std::string("Sondrix 730 (") + mainpo::BusName(bus) + ") - LT-101" +
                                     (bus == mainpo::Bus::Hart ? " - HART" : "");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            ASSERT_TRUE(orvplat::user::Click(Item(c.button)));
            // Started: the end has not come yet, and no second command can be pressed.
            EXPECT_EQ(Line(), identity + ": " + c.text);
            // No messages have been pumped since the click, so this sees the page in the middle of
            // the command. The click on the locked Online button has to report failure as well.
            EXPECT_EQ(EnabledButtons(), 0);
            EXPECT_FALSE(orvplat::user::Click(Item(kOnline)));
            EXPECT_TRUE(page->GetSecure());
            // Pumping lets the command finish and its end reach the page; the device's mode is
            // looked at only after that.
            orvplat::PumpUntilIdle();
            EXPECT_EQ(device.sim->Mode(), c.mode);
            EXPECT_EQ(Line(), identity + ": command done");
            EXPECT_EQ(EnabledButtons(), 5);
        }
        std::string error;
        EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(),
                                             potest::PicturePath(std::string("devicecommand_") +
                                                                 mainpo::BusName(bus) + ".png"),
                                             &error))
            << error;
        // Both are given up before the loop opens the other bus, so the second pass starts with a
        // host and a session of its own.
        host.reset();
        session.reset();
    }
}

TEST_F(DeviceCommandTest, ARefusedCommandSaysSoAtOnceAndLeavesTheButtonsUsable)
{
    CDeviceCommand* page = OpenPage(mainpo::Bus::Hart);
    ASSERT_TRUE(page);
    // The fault applies to the mode command alone and makes the simulator answer it with a
    // response code instead of carrying it out.
    devsim::Fault refuse;
    refuse.kind = devsim::FaultKind::ResponseCode;
    refuse.command = kModeCommand;
    refuse.responseCode = devsim::kRcAccessRestricted;
    device.sim->InjectFault(refuse);
    ASSERT_TRUE(orvplat::user::Click(Item(kOffline)));
    // Read before any pumping, so the refusal has to be reported within the click itself. The
    // pumping further down would bring out a late end that overwrites the line or changes the
    // mode.
    EXPECT_EQ(Line(), "Sondrix 730 (HART) - LT-101 - HART: command failed");
    EXPECT_EQ(EnabledButtons(), 5);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(device.sim->Mode(), devsim::kModeOnline);
    EXPECT_EQ(Line(), "Sondrix 730 (HART) - LT-101 - HART: command failed") << "no end follows a refusal";
}

TEST_F(DeviceCommandTest, OffLineTheBusinessObjectRefusesTheCommand)
{
    // Opened without going online. The failure has to show without any pumping, and the buttons
    // must be usable again straight away.
    CDeviceCommand* page = OpenPage(mainpo::Bus::Hart, false);
    ASSERT_TRUE(page);
    ASSERT_TRUE(orvplat::user::Click(Item(kCalibrate)));
    EXPECT_EQ(Line(), "Sondrix 730 (HART) - LT-101 - HART: command failed");
    EXPECT_EQ(EnabledButtons(), 5);
}

TEST_F(DeviceCommandTest, TheEndOfACommandReachesOnlyTheDeviceCommandPage)
{
    CDeviceCommand* page = OpenPage(mainpo::Bus::Hart);
    ASSERT_TRUE(page);
    // Request 12 with the command in the value and the success in the result.
    CComPtr<IDtmOrvPO> orv = host->As<IDtmOrvPO>();
    ASSERT_TRUE(orv);
    // The end is reported by hand with no command started before it, so the line can come only
    // from this call. VARIANT_FALSE turns into "command failed".
    ASSERT_EQ(orv->OnDeviceCommandFinished(CMDoffline, VARIANT_FALSE), S_OK);
    EXPECT_EQ(Line(), "Sondrix 730 (HART) - LT-101 - HART: command failed");
    const std::pair<int, int> request{12, CMDoffline};
    EXPECT_EQ(po->IssuedRequests().back(), request);

    // Another page shown: the end changes nothing there.
    ASSERT_TRUE(po->SelectItem(55));
    orvplat::PumpUntilIdle();
    // The call still has to succeed with no device command page to receive it.
    ASSERT_EQ(orv->OnDeviceCommandFinished(CMDonline, VARIANT_TRUE), S_OK);
    EXPECT_FALSE(dynamic_cast<CDeviceCommand*>(po->OnGetCurrentPage()));
}

TEST(DeviceCommandLine, TheIdentityTheBusAndTheOutcome)
{
    // Only HART and OrvCom add a bus name after the tag; Beamlink2 and bcFFH1 add none. An empty
    // text drops the colon too, so the line ends with the identity.
    struct Case {
        const char* subDevice;
        BusCategory bus;
        const char* text;
        const char* line;
    } cases[] = {
        {"Sondrix 730 (HART)", bcHart, "online", "Sondrix 730 (HART) - LT-101 - HART: online"},
        {"KVA61 (Orvcom)", bcOrvCOM, "command done", "KVA61 (Orvcom) - LT-101 - OrvCom: command done"},
        {"Sondrix 730 (Beamlink2)", bcBeamlink2, "offline", "Sondrix 730 (Beamlink2) - LT-101: offline"},
        {"Sondrix 730 (HART)", bcFFH1, "calibrate", "Sondrix 730 (HART) - LT-101: calibrate"},
        {"Sondrix 730 (HART)", bcHart, "", "Sondrix 730 (HART) - LT-101 - HART"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDeviceCommand::StatusLine(c.subDevice, "LT-101", c.bus, c.text), c.line);
}

TEST(DeviceCommandLine, OnlyTheTwoFlowTransmittersSendUnsecured)
{
    // The whole name must match, letter case included: "KVA61 (Orvcom)" is sent unsecured, but
    // "KVA61 (OrvCom)" and the bare "KVA61" are secure. An unknown or empty name counts as secure.
    struct Case {
        const char* subDevice;
        bool secure;
    } cases[] = {
        {"KVA61 (Orvcom)", false}, {"KVB48 (Orvcom)", false}, {"kva61 (orvcom)", true},
        {"KVA61 (OrvCom)", true},  {"KVA61", true},          {"", true},
        {"Sondrix 730 (HART)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDeviceCommand::IsSecureSubDevice(c.subDevice), c.secure) << c.subDevice;
}

}  // namespace

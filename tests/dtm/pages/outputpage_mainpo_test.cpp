// The output page in the module's main presentation object on line to the simulated
// transmitter, driven as a person drives it: what an Apply writes, the entries it refuses, the
// polling address and loop current mode written at once with the tree following the loop
// current mode before the Apply, a write-protected device refusing them, the factory twin, and
// pictures of the page on line and in auto-range mode.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/win32/useractions.h"
#include "pages_fixture.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// Drives the page through its real controls, by id, and judges the result in the simulated device.
// Tests that run more than one round release host and then session at the end of a round, so the
// next Open starts afresh.
class OutputPagePO : public MainPOTest {
protected:
    // Item 5 selected: the output page it shows.
    CWnd& Page() { return MainPOTest::Page(5); }
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static std::string Text(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text.GetString();
    }
    // The address starts at 0xFF so that a failed read cannot pass for 0 or 5, the addresses the
    // tests expect.
    BYTE FrameworkAddress()
    {
        BYTE address = 0xFF;
        EXPECT_TRUE(Doc().GetPollingAddress(address));
        return address;
    }
};

TEST_F(OutputPagePO, AnApplyWritesWhatWasChangedAndNothingElse)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        // A value with more decimals than the page shows must reach the device unchanged.
        Open(bus, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("LRV", 1.23456)); });
        CWnd& page = Page();
        // Page type 0 is the output page of the normal tree; its factory twin reports 14.
        EXPECT_EQ(po->OnGetPageType(), 0);
        EXPECT_EQ(Text(page, 3755), "1.235");
        EXPECT_TRUE(orvplat::user::Type(Control(page, 3758), "30"));
        EXPECT_TRUE(orvplat::user::Type(Control(page, 3767), "2.5"));
        EXPECT_TRUE(orvplat::user::Type(Control(page, 3977), "200"));
        // The mark is taken after the typing, so what follows it in the log comes from the Apply
        // alone.
        const size_t before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        // LRV must be missing here: the page shows 1.235 for 1.23456, and writing the shown text
        // back would both add LRV to this set and change the device's value.
        const std::set<std::string> changed{"URV", "DAMPING", "OUT_EU100"};
        EXPECT_EQ(Saves(before), std::vector<std::set<std::string>>{changed});
        // 30, 2.5 and 200 are exact in binary and can be compared directly; 1.23456 is not, so LRV
        // is compared as a float below.
        EXPECT_EQ(DeviceValue("URV"), 30.0);
        EXPECT_EQ(DeviceValue("DAMPING"), 2.5);
        EXPECT_EQ(DeviceValue("OUT_EU100"), 200.0);
        EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("LRV")), 1.23456f);
        // Command 6 writes the polling address. Neither the address nor the loop current mode was
        // edited, so none may be sent.
        EXPECT_EQ(device.sim->RequestsFor(6), 0u);
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
        host.reset();
        session.reset();
    }
}

TEST_F(OutputPagePO, EntriesOutOfBoundsAreRefusedAndNothingIsWritten)
{
    // The first bound is 1.25 x 39.2266 = 49.03, so 50 lies just above it; the address may go up
    // to 63, so 64 is the first one refused.
    struct Case {
        int control;
        const char* typed;
    } cases[] = {
        {3758, "50"},  // above 1.25 x 39.2266
        {3774, "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(Bus::Hart, true);
        CWnd& page = Page();
        // The typing itself succeeds: the edit takes the characters, and the refusal shows in what
        // OnApply returns.
        EXPECT_TRUE(orvplat::user::Type(Control(page, c.control), c.typed));
        const size_t before = Doc().GetExchangeLog().size();
        EXPECT_FALSE(po->OnApply());
        EXPECT_TRUE(Saves(before).empty());
        EXPECT_FLOAT_EQ(static_cast<float>(DeviceValue("URV")), 15.9019f);
        EXPECT_EQ(device.sim->PollAddress(), 0);
        EXPECT_EQ(device.sim->RequestsFor(6), 0u);
        // Command 35 writes the range values, so its count shows that no range went out by that
        // way either.
        EXPECT_EQ(device.sim->RequestsFor(35), 0u);
        host.reset();
        session.reset();
    }
}

TEST_F(OutputPagePO, TheSecondRadioAndAddressFiveReachTheDeviceAtOnceAndTheNextConnectFindsIt)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true);
        CWnd& page = Page();
        // Item 145 must exist before the click, or its absence afterwards would prove nothing.
        ASSERT_TRUE(Item(145)) << TreeText();
        EXPECT_TRUE(orvplat::user::Click(Control(page, 3566)));
        // The tree follows the loop current mode before the Apply.
        EXPECT_EQ(Doc().m_bAnalogOutput, 0);
        EXPECT_EQ(Item(145), nullptr) << TreeText();
        EXPECT_EQ(po->OnGetCurrentItem(), 5);
        EXPECT_TRUE(orvplat::user::Type(Control(page, 3774), "5"));
        const size_t before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        // One save carries both names, because command 6 takes the address and the loop current
        // mode together; two saves would mean two commands.
        EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"POLL_ADDR", "LCURRMODE"}}));
        EXPECT_EQ(device.sim->PollAddress(), 5);
        EXPECT_EQ(DeviceValue("LCURRMODE"), 0.0);
        EXPECT_EQ(device.sim->RequestsFor(6), 1u);
        // The framework's address has to follow the device to 5, or the next connect would look
        // for it at 0.
        EXPECT_EQ(FrameworkAddress(), 5);
        EXPECT_FALSE(Doc().IsVariableModified("POLL_ADDR"));
        EXPECT_FALSE(Doc().IsVariableModified("LCURRMODE"));

        // Reconnecting uses the address the framework now holds, which tests it against a device
        // that answers at 5.
        Disconnect();
        Connect();
        EXPECT_TRUE(Doc().ConnectedToXmtr());
        EXPECT_EQ(device.sim->PollAddress(), 5);
        host.reset();
        session.reset();
    }
}

TEST_F(OutputPagePO, AWriteProtectedDeviceKeepsItsAddressAndThePageAndDocumentGoBack)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("WPROTECT", int64_t(1))); });
    CWnd& page = Page();
    EXPECT_TRUE(orvplat::user::Click(Control(page, 3566)));
    EXPECT_EQ(Item(145), nullptr);
    EXPECT_TRUE(orvplat::user::Type(Control(page, 3774), "5"));
    // The errors are counted before the Apply, so that the check below sees an error the Apply
    // itself raised.
    const int shown = Doc().GetFDTAppInfo()->GetErrorInstance()->DisplayCount();
    po->OnApply();
    // The error stays shown; no second command 6 follows with the rest of the Apply.
    EXPECT_GT(Doc().GetFDTAppInfo()->GetErrorInstance()->DisplayCount(), shown);
    EXPECT_FALSE(agent.boxes.empty());
    // Exactly one command 6 was tried and refused; the device still has address 0 and mode 1.
    EXPECT_EQ(device.sim->RequestsFor(6), 1u);
    EXPECT_EQ(device.sim->PollAddress(), 0);
    EXPECT_EQ(DeviceValue("LCURRMODE"), 1.0);
    EXPECT_EQ(FrameworkAddress(), 0);
    // Both start at 0xFF, which differs from the expected 0 and 1, so a variable left unread is
    // noticed.
    BYTE address = 0xFF, mode = 0xFF;
    ASSERT_TRUE(Doc().GetVariable("POLL_ADDR", &address));
    ASSERT_TRUE(Doc().GetVariable("LCURRMODE", &mode));
    EXPECT_EQ(address, 0);
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(Doc().IsVariableModified("POLL_ADDR"));
    EXPECT_FALSE(Doc().IsVariableModified("LCURRMODE"));
    // The page shows the former values and the tree the analog output again.
    EXPECT_EQ(Text(page, 3774), "0");
    // The first radio stands for loop current mode 1, so it must be checked again once the second
    // one's choice was refused.
    EXPECT_EQ(::SendMessage(Control(page, 3565), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Doc().m_bAnalogOutput, 1);
    EXPECT_TRUE(Item(145)) << TreeText();
    // A later Apply sends nothing.
    const size_t before = Doc().GetExchangeLog().size();
    po->OnApply();
    EXPECT_TRUE(Saves(before).empty());
    // The count is still 1: with page, document and marks all back at the former values, there is
    // no difference left to send.
    EXPECT_EQ(device.sim->RequestsFor(6), 1u);
}

TEST_F(OutputPagePO, TheFactoryTreeShowsTheTwinOfTheOutputPage)
{
    Open(Bus::Hart, true);
    po->OnSetFactoryOpen(true);
    // The switch of trees is followed by pumping messages until idle, so that queued work is done
    // before an item of the new tree is selected.
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(177));
    EXPECT_EQ(po->OnGetPageType(), 14);
    CPropertyPage* twin = po->OnGetCurrentPage();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin, po->OnGetPage(177));
    // Item 5 has no page while the factory tree is open, and the twin answers under 177 instead;
    // after the switch back, item 5 has its page again.
    EXPECT_EQ(po->OnGetPage(5), nullptr);
    po->OnSetFactoryOpen(false);
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(5));
    EXPECT_EQ(po->OnGetPageType(), 0);
    EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(5));
}

TEST_F(OutputPagePO, PicturesOnLineAndInAutoRangeMode)
{
    Open(Bus::Hart, true);
    CWnd& page = Page();
    EXPECT_EQ(Text(page, 3975), "Manual");
    EXPECT_FALSE(::IsWindowVisible(Control(page, 4009)));
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("outputpage_hart_online.png")));
    host.reset();
    session.reset();

    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("CONFIGMODE", int64_t(1))); });
    // The mode comes from CONFIGMODE in the device. It is asserted because the visible text 4009
    // and the read-only edits below depend on it.
    ASSERT_EQ(Doc().m_bAutoRange, 1);
    CWnd& autoPage = Page();
    EXPECT_EQ(Text(autoPage, 3975), "Auto-range");
    EXPECT_TRUE(::IsWindowVisible(Control(autoPage, 4009)));
    EXPECT_EQ(Text(autoPage, 4009), "356.000");
    EXPECT_TRUE(::GetWindowLong(Control(autoPage, 3758), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(::GetWindowLong(Control(autoPage, 3755), GWL_STYLE) & ES_READONLY);
    // Typing into a read-only edit fails, which confirms the style bit by behaviour.
    EXPECT_FALSE(orvplat::user::Type(Control(autoPage, 3758), "30"));
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath("outputpage_autorange.png")));
}

}  // namespace

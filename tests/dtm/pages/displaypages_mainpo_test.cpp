// The local display, alarm level and alarm mapping pages in the module's main presentation
// object on line to the simulated transmitter, driven as a person drives them: what an Apply
// writes to the device and what it leaves, the entries it refuses, the factory twins' page
// types, the alarm mapping page on the fieldbus blocks with their modes, and pictures.
#include <algorithm>
#include <set>

#include "display_pages.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;
using Bytes = devsim::Bytes;

const Bytes kAlarmDefaults{8, 4, 8, 8, 6, 6, 6, 7, 6, 8, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 5, 6, 6, 6, 6, 6, 4, 4};

class DisplayPagesPO : public MainPOTest {
protected:
    // The page the item shows, selected as a click on it selects it.
    CWnd& Page(int item)
    {
        EXPECT_TRUE(po->SelectItem(item)) << item;
        auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd) << item;
        return *page;
    }
    int64_t Number(const char* name)
    {
        const std::optional<devsim::Value> v = device.sim->Get(name);
        const int64_t* i = v ? std::get_if<int64_t>(&*v) : nullptr;
        EXPECT_TRUE(i) << name;
        return i ? *i : -1;
    }
    Bytes AlarmLevels()
    {
        const std::optional<devsim::Value> v = device.sim->Get("ALMLEVEL");
        const Bytes* b = v ? std::get_if<Bytes>(&*v) : nullptr;
        EXPECT_TRUE(b);
        return b ? *b : Bytes{};
    }
    // The parameters of the document's saves from the 'from'-th exchange on.
    std::set<std::string> Saved(size_t from) const
    {
        std::set<std::string> names;
        const auto& log = Doc().GetExchangeLog();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].call == "SaveDeviceParameters")
                for (const CString& n : log[i].names)
                    names.insert(n.GetString());
        return names;
    }
    void Picture(const char* name)
    {
        ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath(name)));
    }
    void Close()
    {
        host.reset();
        session.reset();
    }
};

TEST_F(DisplayPagesPO, TwoClicksOnConditionFiveWriteItsLevelAndTheRestStays)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2}) {
        SCOPED_TRACE(mainpo::BusName(bus));
        Open(bus, true);
        ASSERT_EQ(AlarmLevels(), kAlarmDefaults);
        CWnd& page = Page(11);
        EXPECT_EQ(po->OnGetPageType(), 0);

        // An Apply without clicks, or after five that went round the levels, leaves ALMLEVEL
        // as it was and sends nothing.
        size_t before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE(orvplat::user::Click(displaytest::Control(page, 3530)));
        ASSERT_TRUE(po->OnApply());
        EXPECT_EQ(Saved(before), std::set<std::string>{});
        EXPECT_EQ(AlarmLevels(), kAlarmDefaults);

        for (int n = 0; n < 2; ++n)
            ASSERT_TRUE(orvplat::user::Click(displaytest::Control(page, 3530)));
        before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        EXPECT_EQ(Saved(before), std::set<std::string>{"ALMLEVEL"});
        Bytes expected = kAlarmDefaults;
        expected[5] = 4;
        EXPECT_EQ(AlarmLevels(), expected);  // the hidden 0, 1, 2, 4, 8, 30, 31 as they were
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
        if (bus == Bus::Hart)
            Picture("alarmlevel_hart.png");
        Close();
    }
}

TEST_F(DisplayPagesPO, AnAlarmLevelOfZerosGoesBackAsNone)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("ALMLEVEL", Bytes(32, 0))); });
    Page(11);
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(AlarmLevels(), Bytes(32, 4));
}

TEST_F(DisplayPagesPO, TheLCDWritesItsChoicesAndContrastAndRefusesAContrastAbove100)
{
    Open(Bus::Hart, true);
    ASSERT_EQ(Number("LCDCFG"), 0);
    CWnd& page = Page(13);
    EXPECT_EQ(po->OnGetPageType(), 0);
    EXPECT_FALSE(pagetest::Visible(page, 3505));
    EXPECT_TRUE(orvplat::user::Type(displaytest::Control(page, 3507), "101"));
    size_t before = Doc().GetExchangeLog().size();
    EXPECT_FALSE(po->OnApply());
    EXPECT_EQ(Saved(before), std::set<std::string>{});
    EXPECT_EQ(Number("LCDCTRAST"), 50);

    ASSERT_TRUE(orvplat::user::Click(displaytest::Control(page, 3503)));
    EXPECT_TRUE(orvplat::user::Type(displaytest::Control(page, 3507), "80"));
    before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Saved(before), (std::set<std::string>{"LCDCFG", "LCDCTRAST"}));
    EXPECT_EQ(Number("LCDCFG"), 0x10);
    EXPECT_EQ(Number("LCDCTRAST"), 80);
    Picture("lcd_hart.png");
}

TEST_F(DisplayPagesPO, TheFactoryTwinsShowTheirPagesWithTheFactoryPageType)
{
    Open(Bus::Hart, true);
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(182));
    EXPECT_EQ(po->OnGetPageType(), 14);
    EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(182));
    // The factory group offers no alarm level page; its twin still has its page and dialog.
    CPropertyPage* twin = nullptr;
    int dialog = 0;
    dlg->OnDTMPOCreatePage(181, twin, dialog);
    EXPECT_TRUE(twin);
    EXPECT_EQ(dialog, 1023);
    delete twin;
    po->OnSetFactoryOpen(false);
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(13));
    EXPECT_EQ(po->OnGetPageType(), 0);
}

TEST_F(DisplayPagesPO, TheAlarmMappingPageFollowsTheBlockModesAndWritesWhatWasClicked)
{
    Open(Bus::Fieldbus, true);
    ASSERT_EQ(Number("Block[1].FD_CHECK_MAP"), 0x80000800);
    CWnd& page = Page(12);
    EXPECT_EQ(po->OnGetPageType(), 0);
    EXPECT_TRUE(displaytest::Checked(page, 4290 + 11));
    EXPECT_TRUE(displaytest::Checked(page, 4290 + 17));
    const auto enabledBoxes = [](CWnd& shown) {
        int enabled = 0;
        for (int m = 0; m < 4; ++m)
            for (int r = 0; r < 18; ++r)
                enabled += pagetest::Enabled(shown, 4230 + 20 * m + r);
        return enabled;
    };
    // The blocks run in automatic: no box can be changed.
    EXPECT_EQ(enabledBoxes(page), 0);

    // Out of service, read again, shown again: all 72 can.
    ASSERT_TRUE(device.sim->Set("Block[2].MODE_BLK.Target", int64_t(0x80)));
    ASSERT_TRUE(device.sim->Set("Block[3].MODE_BLK.Target", int64_t(0x80)));
    CStringArray modes;
    modes.Add("Block[2].MODE_BLK.Target");
    modes.Add("Block[3].MODE_BLK.Target");
    ASSERT_TRUE(Doc().LoadDeviceParameters(modes, false, true));
    ASSERT_TRUE(po->SelectItem(55));
    CWnd& again = Page(12);
    EXPECT_EQ(enabledBoxes(again), 72);
    ASSERT_TRUE(orvplat::user::Click(displaytest::Control(again, 4270 + 2)));
    const size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Saved(before), std::set<std::string>{"Block[1].FD_MAINT_MAP"});
    EXPECT_EQ(Number("Block[1].FD_MAINT_MAP"), 0x4);
    EXPECT_EQ(Number("Block[1].FD_CHECK_MAP"), 0x80000800);
    Picture("alarmmap_fieldbus.png");
}

TEST_F(DisplayPagesPO, TheFieldbusLCDShowsItsThirdGroup)
{
    Open(Bus::Fieldbus, true);
    CWnd& page = Page(13);
    for (int id : {4402, 3505, 3506})
        EXPECT_TRUE(pagetest::Visible(page, id)) << id;
    EXPECT_TRUE(displaytest::Checked(page, 3506));  // bit 5 clear
    Picture("lcd_fieldbus_mainpo.png");
}

}  // namespace

// The sensor pages in the module's main presentation object on line to the simulated
// transmitter: each variant shows the device's values; an Apply with the factory tree closed
// sends only the measuring task, with it open the construction data too; a code outside a
// list survives; the measuring task and new sensor limits reach the other pages.
#include <set>
#include <string>
#include <vector>

#include "dtm/core/QLM730POOCX.h"
#include "dtm/pages/X730SensorPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

class SensorPagePO : public MainPOTest {
protected:
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    // Returns an empty string when the control is missing or nothing is selected; the test with an
    // unknown code relies on the latter. The id must belong to a combo box, since the cast is not
    // checked.
    static std::string Selected(CWnd& page, int id)
    {
        auto* box = static_cast<CComboBox*>(page.GetDlgItem(id));
        CString text;
        if (box && box->GetCurSel() >= 0)
            box->GetLBText(box->GetCurSel(), text);
        return text.GetString();
    }
    // Asks the simulator rather than the document, so a match proves that the value arrived in the
    // device. A missing or non-integer parameter fails the test and yields -1.
    int64_t Device(const char* name)
    {
        const std::optional<devsim::Value> v = device.sim->Get(name);
        const int64_t* i = v ? std::get_if<int64_t>(&*v) : nullptr;
        EXPECT_TRUE(i) << name;
        return i ? *i : -1;
    }
    void Picture(const std::string& name)
    {
        std::string error;
        EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), pagetest::PicturePath(name), &error)) << error;
    }
    QLM730POOCX& Main()
    {
        auto* main = dynamic_cast<QLM730POOCX*>(po);
        EXPECT_TRUE(main);
        return *main;
    }
};

// The controls of a variant's rows.
struct Variant {
    // The value of SENPLT that makes the module choose this variant's page.
    int code;
    const char* name;
    // Control ids of the rows. The control two ids below firstConstruction shows the head or
    // flange type, whose code one test sets outside its list.
    int type, task, limit, unit, firstConstruction;
    const char* constructionParam;  // a construction row's parameter
    const char* constructionText;   // an item of its list other than the device's
    // The code the device must hold once constructionText has been applied.
    int constructionCode;
};
constexpr Variant kSA{12, "sa", 3654, 3656, 3658, 3733, 3662, "NPRESS", "PN 100", 4};
constexpr Variant kSB{18, "sb", 3690, 3692, 3694, 3734, 3698, "FLFAC", "Flat face", 3};

// Runs every pairing of bus and variant against a device prepared with its own limit and unit, so
// the texts shown must come from the device and not from defaults.
TEST_F(SensorPagePO, ClosedFactoryTreeShowsTheDeviceAndAppliesOnlyTheMeasuringTask)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2})
        for (const Variant& v : {kSA, kSB}) {
            SCOPED_TRACE(std::string(mainpo::BusName(bus)) + " " + v.name);
            // The callback sets up the simulated device before the document reads it, which is why
            // the sensor code can be checked right after opening.
            Open(bus, true, [&](devsim::Devsim& d) {
                ASSERT_TRUE(d.Set("SENPLT", int64_t{v.code}));
                ASSERT_TRUE(d.Set("USL", 41.5));
                ASSERT_TRUE(d.Set("EGUUSL", int64_t{7}));
            });
            ASSERT_EQ(Doc().m_nSensorCode, v.code);
            CWnd& page = Page(9);
            EXPECT_EQ(po->OnGetPageType(), 13);
            EXPECT_EQ(v.code == 12 ? dynamic_cast<CX730SASensorPage*>(&page) != nullptr
                                   : dynamic_cast<CX730SBSensorPage*>(&page) != nullptr,
                      true);
            EXPECT_EQ(Selected(page, v.type), v.code == 12 ? "734SA" : "734SB");
            EXPECT_EQ(Selected(page, v.task), "Level");
            EXPECT_EQ(pagetest::Text(page, v.limit), "41.500");
            EXPECT_EQ(Selected(page, v.unit), "bar");
            EXPECT_TRUE(pagetest::Enabled(page, v.task));
            EXPECT_FALSE(pagetest::Enabled(page, v.firstConstruction));
            Picture(std::string("sensor_") + v.name + "_" + (bus == Bus::Hart ? "hart" : "beamlink2") + ".png");

            // The program changes the limit's text; the engineer the measuring task.
            page.SetDlgItemText(v.limit, "12.5");
            ASSERT_TRUE(orvplat::user::SelectComboText(Control(page, v.task), "Interface"));
            // The log keeps growing, so its length is noted first and Saves looks just at what
            // this Apply adds.
            const size_t before = Doc().GetExchangeLog().size();
            ASSERT_TRUE(po->OnApply());
            // One save with one parameter: the limit text set by the program is not sent, although
            // it differs from the device's 41.5.
            EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"MEATASK"}}));
            EXPECT_EQ(Device("MEATASK"), 2);
            EXPECT_EQ(Device("EGUUSL"), 7);
            EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
            // The host goes before the session, and both are released so that the next round opens
            // from a clean start.
            host.reset();
            session.reset();
        }
}

// With the factory tree open the same variants appear as page 172 of type 15 instead of page 9 of
// type 13, with the construction rows enabled and the sensor type locked.
TEST_F(SensorPagePO, OpenFactoryTreeSendsTheConstructionDataAndKeepsACodeOutsideItsList)
{
    for (const Variant& v : {kSA, kSB}) {
        SCOPED_TRACE(v.name);
        Open(Bus::Hart, true, [&](devsim::Devsim& d) {
            ASSERT_TRUE(d.Set("SENPLT", int64_t{v.code}));
            // A head or flange type the lists do not know.
            ASSERT_TRUE(d.Set(v.code == 12 ? "DISHEAD" : "FLTYP", int64_t{9}));
        });
        // Opening the tree changes which pages exist, so pending messages are worked off before
        // the page is asked for.
        po->OnSetFactoryOpen(true);
        orvplat::PumpUntilIdle();
        CWnd& page = Page(172);
        EXPECT_EQ(po->OnGetPageType(), 15);
        // Asking again for the same number must hand back the existing page, not a second one.
        EXPECT_EQ(&page, static_cast<CWnd*>(po->OnGetPage(172)));
        EXPECT_TRUE(pagetest::Enabled(page, v.firstConstruction));
        EXPECT_FALSE(pagetest::Enabled(page, v.type));
        EXPECT_EQ(Selected(page, v.firstConstruction - 2), "");  // the unknown code
        Picture(std::string("sensor_") + v.name + "_hart_factory.png");
        ASSERT_TRUE(orvplat::user::SelectComboText(Control(page, v.firstConstruction), v.constructionText));
        const size_t before = Doc().GetExchangeLog().size();
        ASSERT_TRUE(po->OnApply());
        // The row with the unknown code has no selection, yet it is not part of the save; the
        // device therefore still holds 9 below.
        EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{v.constructionParam}}));
        EXPECT_EQ(Device(v.constructionParam), v.constructionCode);
        EXPECT_EQ(Device(v.code == 12 ? "DISHEAD" : "FLTYP"), 9);
        EXPECT_EQ(Device("SENPLT"), v.code);
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
        host.reset();
        session.reset();
    }
}

TEST_F(SensorPagePO, ASensorCodeWithoutAPageGetsNoneAndNoItem)
{
    Open(Bus::Hart, true, [](devsim::Devsim& d) { ASSERT_TRUE(d.Set("SENPLT", int64_t{20})); });
    // Both outputs start with values that cannot be a valid result, so the checks prove that the
    // call sets them itself. The pointer is just compared, not followed.
    CPropertyPage* page = reinterpret_cast<CPropertyPage*>(1);
    int dialog = -1;
    Main().OnDTMPOCreatePage(9, page, dialog);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(dialog, 0);
}

// Both pages are created before anything changes, since the test watches a change in one page or
// in the main object arrive in the other.
TEST_F(SensorPagePO, TheMeasuringTaskAndNewLimitsReachTheOtherPages)
{
    Open(Bus::Hart, true);
    CWnd& input = Page(3);
    CWnd& sensor = Page(9);
    ASSERT_TRUE(orvplat::user::SelectComboText(Control(sensor, 3656), "Density"));
    EXPECT_EQ(Selected(input, 3508), "Density");

    // A code the sensor pages do not know skips the sensor page, not the input page.
    Doc().m_nSensorCode = 20;
    Main().OnSensorLimitsChanged(50.0f, 0.0f);
    // The sensor page still shows the device's 39.2266, rounded to three decimals, while the input
    // page has already taken 50.
    EXPECT_EQ(pagetest::Text(sensor, 3658), "39.227");
    EXPECT_EQ(pagetest::Text(input, 3762), "50");
    // With a known code again, the same call reaches both pages.
    Doc().m_nSensorCode = 12;
    Main().OnSensorLimitsChanged(15.5f, 0.0f);
    EXPECT_EQ(pagetest::Text(sensor, 3658), "15.500");
    EXPECT_EQ(pagetest::Text(input, 3762), "15.5");
    // Kept over the device's USL when the page fills again, and never written.
    Page(3);
    Page(9);
    EXPECT_EQ(pagetest::Text(sensor, 3658), "15.500");
    const size_t before = Doc().GetExchangeLog().size();
    ASSERT_TRUE(po->OnApply());
    // The task chosen at the start is the one edit by the user; the limits passed in from outside
    // are shown but not sent.
    EXPECT_EQ(Saves(before), (std::vector<std::set<std::string>>{{"MEATASK"}}));
    EXPECT_NEAR(std::get<double>(*device.sim->Get("USL")), 39.2266, 1e-4);
}

// The task stays locked until both block modes have been changed in the device and read back into
// the document.
TEST_F(SensorPagePO, OnTheFieldbusTheTaskTravelsAsIntAndWaitsForTheBlocksOutOfService)
{
    Open(Bus::Fieldbus, true);
    CWnd& input = Page(3);
    CWnd& sensor = Page(9);
    // The blocks run in automatic: the task cannot be chosen.
    EXPECT_FALSE(pagetest::Enabled(sensor, 3656));
    EXPECT_EQ(Selected(sensor, 3654), "734SA fieldbus");
    Picture("sensor_sa_fieldbus_mainpo.png");
    ASSERT_TRUE(device.sim->Set("Block[2].MODE_BLK.Target", int64_t(0x80)));
    ASSERT_TRUE(device.sim->Set("Block[3].MODE_BLK.Target", int64_t(0x80)));
    CStringArray modes;
    modes.Add("Block[2].MODE_BLK.Target");
    modes.Add("Block[3].MODE_BLK.Target");
    // The simulator was changed behind the document's back, so the modes must be loaded again;
    // showing the pages anew then lets them re-evaluate which controls are enabled.
    ASSERT_TRUE(Doc().LoadDeviceParameters(modes, false, true));
    Page(3);
    Page(9);
    EXPECT_TRUE(pagetest::Enabled(sensor, 3656));
    ASSERT_TRUE(orvplat::user::SelectComboText(Control(sensor, 3656), "Interface"));
    EXPECT_EQ(Selected(input, 3508), "Interface");
    // Row 1 is the measuring task. It holds the integer 2 for Interface, the same code the HART
    // device receives.
    EXPECT_EQ(dynamic_cast<CX730SensorPage&>(sensor).Rows()[1].GetIntValue(), 2);
    ASSERT_TRUE(po->OnApply());
    // On the fieldbus the parameter is addressed through its block, unlike the plain MEATASK on
    // HART.
    EXPECT_EQ(Device("Block[2].MEATASK"), 2);
}

}  // namespace

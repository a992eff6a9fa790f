// The navigation tree of the main presentation object: its items for each bus and device state
// against the item table, the sensor items following the sensor code, the factory group, the
// reselect flag, the function-block walk and the updates of the Advanced group.
#include "mainpo_fixture.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// What decides the tree: the bus, the connection and the device's values before it connects.
struct Device {
    const char* name;
    Bus bus;
    bool online;
    int senplt = -1;     // sensor byte: sensor code in the low six bits, electronics above (HART)
    int loopMode = -1;   // LCURRMODE: 0 multidrop (digital), 1 analog output
    int configMode = -1; // CONFIGMODE: 1 auto range
    const char* firmware = nullptr;  // fieldbus FW_REV text

    void Prepare(devsim::Devsim& sim) const
    {
        if (senplt >= 0)
            EXPECT_TRUE(sim.Set("SENPLT", int64_t{senplt}));
        if (loopMode >= 0)
            EXPECT_TRUE(sim.Set("LCURRMODE", int64_t{loopMode}));
        if (configMode >= 0)
            EXPECT_TRUE(sim.Set("CONFIGMODE", int64_t{configMode}));
        if (firmware)
            EXPECT_TRUE(sim.Set("FW_REV", std::string(firmware)));
    }
};

// The device's state as the document holds it: read from the device on line, the document's
// first values off line (sensor code 12, electronics 0, analog output, manual range).
struct State {
    bool fieldbus, online, electronics0, electronics1, analog, autoRange, firmware8;
};

State StateOf(const Device& d)
{
    const bool ff = d.bus == Bus::Fieldbus;
    State s{ff, d.online, true, false, true, false, false};
    if (!d.online)
        return s;
    const int senplt = d.senplt >= 0 ? d.senplt : ff ? 76 : 12;
    const int electronics = ff ? 1 : d.bus == Bus::Hart ? senplt >> 6 : 0;
    s.electronics0 = electronics == 0;
    s.electronics1 = electronics == 1;
    s.analog = !ff && d.loopMode != 0;
    s.autoRange = d.configMode == 1;
    s.firmware8 = ff && std::string(d.firmware ? d.firmware : "8.1.0").rfind("8.", 0) == 0;
    return s;
}

// The item table: every item in the order shown, with its depth and its condition.
std::string ExpectedTree(const State& s)
{
    std::string text;
    const auto add = [&](int depth, int id, const char* caption, bool when = true) {
        if (when)
            text += std::string(2 * static_cast<size_t>(depth), ' ') + std::to_string(id) + " " + caption + "\n";
    };
    add(0, 1, "Parameterization");
    add(1, 2, "Identifier");
    add(1, 3, "Input");
    add(1, 4, "Characterization");
    add(1, 5, "Output");
    add(1, 6, "Range Limit");
    add(1, 7, "Failsafe", s.electronics0);
    add(1, 8, "Exterior");
    add(1, 9, "Sensor");
    add(1, 10, "Displacer");
    add(1, 12, "Alarm Mapping", s.fieldbus);
    add(1, 11, "Alarm Level", !s.fieldbus && s.electronics0);
    add(1, 13, "LCD");
    if (s.online) {
        add(0, 40, "Online Diagnostics");
        add(1, 41, "Overview");
        add(1, 42, "Block Diagram");
        if (s.fieldbus) {
            add(1, 43, "FF Block View");
            add(2, 47, "TD Block");
            const char* blocks[] = {"AI Block", "AI2 Block", "PID Block", "IS Block", "OS Block", "AR Block"};
            for (int i = 0; i < 6; ++i)
                add(2, 48 + i, blocks[i], s.firmware8);
            add(2, 46, "Block Link");
        }
        add(1, 54, "Trend View");
        add(1, 55, "Status List");
        add(1, 56, "Status View");
        add(1, 57, "Ext. Status View", !s.fieldbus);
    }
    add(0, 130, "Report");
    add(1, 131, "Device Report");
    add(1, 132, "Parameter List");
    if (s.online) {
        add(0, 140, "Advanced");
        add(1, 141, "Write Protect");
        add(1, 142, "SIL Mode", s.electronics0);
        add(1, 143, "Config Mode");
        add(1, 145, "Simulation mA", s.analog && s.electronics0);
        add(1, 148, "Return From Failsafe", s.analog && s.electronics0);
        add(1, 146, "Error State Test", s.electronics0);
        add(1, 149, "Language Download", !s.fieldbus);
        add(1, 151, "Reset Status");
        add(1, 153, "Restore Factory");
        add(1, 155, "Restart Device");
        add(1, 150, "Adapt Range", !s.autoRange);
        add(1, 188, "FF Block Mode", s.fieldbus);
        add(0, 160, "Calibration");
        add(1, 161, "User ReZero");
    }
    return text;
}

const Device kDevices[] = {
    {"HartAnalogManualRange", Bus::Hart, true},
    {"HartOffLine", Bus::Hart, false},
    {"HartElectronics1MultidropAutoRangeSecondSensor", Bus::Hart, true, 18 | 1 << 6, 0, 1},
    {"HartSecondSensorMultidrop", Bus::Hart, true, 18, 0},
    {"Beamlink2", Bus::Beamlink2, true},
    {"Beamlink2OffLine", Bus::Beamlink2, false},
    {"Beamlink2KeepsElectronics0AutoRange", Bus::Beamlink2, true, 18 | 1 << 6, 1, 1},
    {"FieldbusFirmware8", Bus::Fieldbus, true},
    {"FieldbusFirmware8SecondSensorAutoRange", Bus::Fieldbus, true, 82, -1, 1, "8.2.1"},
    {"FieldbusFirmware7", Bus::Fieldbus, true, -1, -1, -1, "7.4.0"},
    {"FieldbusOffLine", Bus::Fieldbus, false},
};

class TreeTable : public MainPOTest, public testing::WithParamInterface<Device> {};

TEST_P(TreeTable, HoldsTheItemsOfItsDeviceInTheirOrder)
{
    const Device& d = GetParam();
    Open(d.bus, d.online, [&d](devsim::Devsim& sim) { d.Prepare(sim); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(d)));
    // Every group is in the framework's map, the block view as group 45.
    const State s = StateOf(d);
    for (int group : {1, 40, 45, 130, 140, 160, 170}) {
        HTREEITEM item = nullptr;
        po->OnGetTreeGroup().Lookup(group, item);
        const bool shown = group == 1 || group == 130 || (s.online && group != 170 && (group != 45 || s.fieldbus));
        EXPECT_EQ(item != nullptr, shown) << "group " << group;
        if (item)
            EXPECT_EQ(item, Item(group == 45 ? 43 : group)) << "group " << group;
    }
    // The tree starts with the identifier page of the first group.
    ASSERT_TRUE(orvframe::ReadTree(Tree()).size() > 1);
    EXPECT_EQ(po->OnGetCurrentItem(), 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, TreeTable, testing::ValuesIn(kDevices),
                         [](const testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

TEST_F(MainPOTest, TheTreeFollowsTheConnectionAndTheDtmSettingOnlySetsTheStart)
{
    OpenInstance(Bus::Hart, false);
    // Bit 4 of the DTM settings starts on line with the second group.
    bo->SetSetting("DTMSetting", 1 << 4);
    OpenPO();
    const Device offline{"", Bus::Hart, false};
    const Device online{"", Bus::Hart, true};
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(offline)));
    EXPECT_EQ(po->OnGetCurrentItem(), 2);

    Connect();
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(online)));
    EXPECT_EQ(dlg->OnDTMPOBuildTree(true, false, false), 2);
    EXPECT_EQ(dlg->OnDTMPOBuildTree(false, true, false), 2);
    bo->SetSetting("DTMSetting", 0);
    EXPECT_EQ(dlg->OnDTMPOBuildTree(true, false, false), 1);
    EXPECT_EQ(dlg->OnDTMPOBuildTree(false, false, true), 3);
    EXPECT_EQ(dlg->OnDTMPOBuildTree(false, false, false), 3);
    // Building again changes nothing.
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(online)));

    Disconnect();
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(offline)));
    EXPECT_EQ(dlg->OnDTMPOBuildTree(true, false, false), 1);
    HTREEITEM blocks = nullptr;
    EXPECT_TRUE(po->OnGetTreeGroup().Lookup(40, blocks));
    EXPECT_EQ(blocks, nullptr);
}

TEST_F(MainPOTest, ADifferentSensorCodeAfterAReconnectMakesTheSensorPageAnew)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    // The first update takes the sensor code the tree shows.
    bool reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 1);
    EXPECT_EQ(Doc().m_nTreeSensorCode, 12);
    HTREEITEM sensor = Item(9);
    const HTREEITEM displacer = Item(10);
    ASSERT_TRUE(sensor && displacer);
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    EXPECT_EQ(Item(9), sensor) << "the same code leaves the sensor item";
    EXPECT_FALSE(reselect);

    ASSERT_TRUE(po->SelectItem(9));
    Disconnect();
    ASSERT_TRUE(device.sim->Set("SENPLT", int64_t{18}));
    Connect();
    EXPECT_EQ(Doc().m_nSensorCode, 18);
    EXPECT_EQ(Doc().m_nTreeSensorCode, 18);
    EXPECT_NE(Item(9), sensor) << "the sensor page is made for the new code";
    EXPECT_EQ(Item(10), displacer) << "the displacer page stays";
    EXPECT_EQ(TreeText(), ExpectedTree(StateOf(Device{"", Bus::Hart, true, 18})));

    // An update finding another code while the sensor item is selected asks for a new selection.
    sensor = Item(9);
    ASSERT_TRUE(po->SelectItem(9));
    Doc().m_nSensorCode = 12;
    reselect = false;
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    EXPECT_TRUE(reselect);
    EXPECT_NE(Item(9), sensor);
    EXPECT_EQ(Doc().m_nTreeSensorCode, 12);
}

// The factory group as a fresh build shows it.
std::string FactoryGroup(bool analogElectronics0, bool electronics1, bool cloning)
{
    std::string text = "170 Factory\n  171 Basic Config\n  172 Sensor\n  173 Displacer\n  174 Identifier\n"
                       "  175 Input\n  177 Output\n  178 Range Limit\n  180 Exterior\n  182 LCD\n  183 Fingerprint\n";
    if (analogElectronics0)
        text += "  186 mA Calibration\n";
    text += "  185 Sensor Trim\n  184 ReZero\n";
    if (electronics1)
        text += "  187 Comm Test\n";
    if (cloning)
        text += "  189 Cloning\n";
    return text;
}

// The tree's lines from the factory group on.
std::string FromFactory(const std::string& tree)
{
    const auto at = tree.find("170 Factory\n");
    return at == std::string::npos ? "<no factory group>\n" + tree : tree.substr(at);
}

TEST_F(MainPOTest, TheFactoryTreeTakesThePlaceOfParameterizationAndCalibration)
{
    struct Case {
        Device device;
        bool upload;  // the toolbar's upload after the opening makes the factory settings ready
        std::string group;
    } cases[] = {
        {{"", Bus::Hart, true}, false, FactoryGroup(true, false, false)},
        {{"", Bus::Hart, true}, true, FactoryGroup(true, false, true)},
        {{"", Bus::Hart, true, 12 | 1 << 6, 0}, true, FactoryGroup(false, true, true)},
        {{"", Bus::Hart, false}, false, FactoryGroup(true, false, false)},
        {{"", Bus::Fieldbus, true}, true, FactoryGroup(false, true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(mainpo::BusName(c.device.bus)) + (c.device.online ? " on line" : " off line") +
                     (c.upload ? ", uploaded" : ""));
        Open(c.device.bus, c.device.online, [&c](devsim::Devsim& sim) { c.device.Prepare(sim); });
        ASSERT_FALSE(HasFatalFailure());
        if (c.upload) {
            po->OnClickedSimulate(OrvFDT::cmdUpload);
            ASSERT_FALSE(po->OnGetIOCancelled());
        }
        const std::string closed = TreeText();

        po->OnSetFactoryOpen(true);
        orvplat::PumpUntilIdle();
        const std::string open = TreeText();
        EXPECT_EQ(FromFactory(open), c.group);
        EXPECT_EQ(open.find("1 Parameterization\n"), std::string::npos);
        EXPECT_EQ(open.find("160 Calibration\n"), std::string::npos);
        EXPECT_EQ(open.find("140 Advanced\n") != std::string::npos, c.device.online);
        EXPECT_EQ(open.find("40 Online Diagnostics\n") != std::string::npos, c.device.online);

        po->OnSetFactoryOpen(false);
        orvplat::PumpUntilIdle();
        EXPECT_EQ(TreeText(), closed);
        host.reset();
        session.reset();
    }
}

TEST_F(MainPOTest, TheReselectFlagIsSetWhenAnUpdateTakesTheSelectionAway)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    bool reselect = false;
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);  // the sensor code the tree shows

    // Opening: a selected Parameterization item goes with its group.
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    HTREEITEM parameterization = Group(1, "Parameterization", {3});
    ASSERT_TRUE(po->SelectItem(3));
    reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 4);
    EXPECT_TRUE(reselect);
    EXPECT_EQ(Item(1), nullptr);
    EXPECT_TRUE(po->OnGetTreeGroup().Lookup(1, parameterization));
    EXPECT_EQ(parameterization, nullptr);

    // Open again with the selection elsewhere: the flag stays as it was.
    ASSERT_TRUE(po->SelectItem(175));
    Group(1, "Parameterization", {3});
    reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 4);
    EXPECT_FALSE(reselect);

    // Closing: a selected Factory item goes with its group.
    po->OnSetFactoryOpen(false);
    orvplat::PumpUntilIdle();
    Group(170, "Factory", {171, 183});
    ASSERT_TRUE(po->SelectItem(183));
    reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 1);
    EXPECT_TRUE(reselect);
    EXPECT_EQ(Item(170), nullptr);

    // An update without 'full' follows no factory state and says so.
    reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(false, false, false, &reselect), 0);
    EXPECT_FALSE(reselect);
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(false, false, false, nullptr), 0);
}

TEST_F(MainPOTest, TheNextDeviceFlagTakesTheDeviceFunctionsOutOfTheFactoryGroupAndBack)
{
    Open(Bus::Hart, true, [](devsim::Devsim& sim) { EXPECT_TRUE(sim.Set("SENPLT", int64_t{12 | 1 << 6})); });
    ASSERT_FALSE(HasFatalFailure());
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    const std::string full = FactoryGroup(false, true, false);
    ASSERT_EQ(FromFactory(TreeText()), full);

    po->SetNextDeviceFlag(true);
    ASSERT_TRUE(po->SelectItem(185));
    bool reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(true, false, false, &reselect), 4);
    EXPECT_TRUE(reselect) << "the selected Sensor Trim went";
    EXPECT_EQ(FromFactory(TreeText()), "170 Factory\n  171 Basic Config\n  172 Sensor\n  173 Displacer\n"
                                       "  174 Identifier\n  175 Input\n  177 Output\n  178 Range Limit\n"
                                       "  180 Exterior\n  182 LCD\n");
    // Reopened while the flag is set, the group has none of them either.
    po->OnSetFactoryOpen(false);
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(FromFactory(TreeText()).find("183"), std::string::npos);

    po->SetNextDeviceFlag(false);
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    EXPECT_EQ(FromFactory(TreeText()), full) << "back in their order";
}

TEST_F(MainPOTest, WithTheAccessCodeSettingOffAnUpdateRemovesAccessCodeAndKeepsCommTest)
{
    Open(Bus::Hart, true, [](devsim::Devsim& sim) { EXPECT_TRUE(sim.Set("SENPLT", int64_t{12 | 1 << 6})); });
    ASSERT_FALSE(HasFatalFailure());
    po->OnSetFactoryOpen(true);
    orvplat::PumpUntilIdle();
    HTREEITEM factory = nullptr;
    ASSERT_TRUE(po->OnGetTreeGroup().Lookup(170, factory));
    // As a factory group built while the setting was on holds it.
    ASSERT_TRUE(po->OnInsertTreeItem("Access Code", factory, 190, nullptr));
    ASSERT_FALSE(po->IsSettingEnable(2));
    bool reselect = false;
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    EXPECT_EQ(Item(190), nullptr);
    EXPECT_NE(Item(187), nullptr);
}

TEST_F(MainPOTest, AnUpdateOfAdvancedFollowsTheRangeModeAndTheAnalogOutput)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    HTREEITEM advanced = nullptr;
    ASSERT_TRUE(po->OnGetTreeGroup().Lookup(140, advanced));
    // Items another state of the tree left behind: 152 goes, 154 becomes Restore Factory.
    HTREEITEM restore = Item(153);
    po->OnDeleteTreeItem(restore);
    po->OnInsertTreeItem("item 152", advanced, 152, nullptr);
    po->OnInsertTreeItem("item 154", advanced, 154, nullptr);
    HTREEITEM adapt = Item(150);
    po->OnDeleteTreeItem(adapt);
    HTREEITEM simulation = Item(145);
    po->OnDeleteTreeItem(simulation);

    bool reselect = false;
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    std::string tree = TreeText();
    const std::string group = tree.substr(tree.find("140 Advanced\n"));
    EXPECT_EQ(group.substr(0, group.find("160 ")),
              "140 Advanced\n  141 Write Protect\n  142 SIL Mode\n  143 Config Mode\n  145 Simulation mA\n"
              "  148 Return From Failsafe\n  146 Error State Test\n  149 Language Download\n  151 Reset Status\n"
              "  155 Restart Device\n  153 Restore Factory\n  150 Adapt Range\n");

    // Auto range and multidrop take Adapt Range and Simulation mA away.
    Doc().m_bAutoRange = 1;
    Doc().m_bAnalogOutput = 0;
    dlg->OnDTMPOUpdateTree(true, false, false, &reselect);
    tree = TreeText();
    EXPECT_EQ(tree.find("150 Adapt Range"), std::string::npos);
    EXPECT_EQ(tree.find("145 Simulation mA"), std::string::npos);
    EXPECT_NE(tree.find("148 Return From Failsafe"), std::string::npos);
}

// ---- the function-block walk ----------------------------------------------------------------

// The fieldbus description with some blocks not live, in the test's folder.
std::string DescriptionWithDeadBlocks(const std::string& folder, std::initializer_list<int> dead)
{
    std::ifstream in(std::string(ORV_PRODUCT_DIR) + "/qlm730ffdevparameter.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int block : dead) {
        const std::regex e("(<Block index=\"" + std::to_string(block) + "\"[^>]*live=\")true\"");
        text = std::regex_replace(text, e, "$1false\"");
    }
    const std::string path = folder + "/qlm730ffdevparameter.xml";
    std::ofstream(path) << text;
    return path;
}

// The ids of the items under FF Block View.
std::string BlockItems(const std::string& tree)
{
    std::string ids;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    ", 0) == 0)
            ids += (ids.empty() ? "" : " ") + line.substr(4, line.find(' ', 4) - 4);
    return ids;
}

TEST_F(MainPOTest, TheBlockItemsFollowTheLiveBlocksAndTheBlockRange)
{
    OpenInstance(Bus::Fieldbus, true, {}, DescriptionWithDeadBlocks(product.dir, {5, 7}));
    ASSERT_FALSE(HasFatalFailure());
    OpenPO();
    long first = 0, last = 0;
    EXPECT_TRUE(Doc().GetVariable("_FirstFBlockIndex", &first));
    EXPECT_TRUE(Doc().GetVariable("_FBCount", &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(BlockItems(TreeText()), "47 48 49 51 53 46");
    for (int block = 1; block <= 8; ++block)
        EXPECT_EQ(Doc().m_bBlockLive[block], block == 5 || block == 7 ? 0 : 1) << "block " << block;

    // Items that are missing come back after Block Link; those of blocks not live go.
    HTREEITEM ai = Item(48);
    po->OnDeleteTreeItem(ai);
    po->OnInsertTreeItem("PID Block", Item(43), 50, nullptr);
    bool reselect = false;
    EXPECT_EQ(dlg->OnDTMPOUpdateTree(false, false, false, &reselect), 0);
    EXPECT_EQ(BlockItems(TreeText()), "47 49 51 53 46 48");

    // A walk over the analog input brings its item back; where nothing is walked it stays away.
    struct Range {
        CComVariant first, last;  // empty: no value
        const char* items;
    } ranges[] = {
        {CComVariant(3), CComVariant(4), "47 49 51 53 46 48"},
        {CComVariant(6), CComVariant(2), "47 49 51 53 46"},            // reversed
        {CComVariant(), CComVariant(8), "47 49 51 53 46"},             // no first index
        {CComVariant(1), CComVariant(), "47 49 51 53 46"},             // no last index
        {CComVariant(-40), CComVariant(100000), "47 49 51 53 46 48"},  // beyond the blocks: they alone
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.items);
        HTREEITEM item = Item(48);
        po->OnDeleteTreeItem(item);
        ASSERT_TRUE(bo->GetParameter("_FirstFBlockIndex")->variantvalue(r.first));
        ASSERT_TRUE(bo->GetParameter("_FBCount")->variantvalue(r.last));
        dlg->OnDTMPOUpdateTree(false, false, false, &reselect);
        EXPECT_EQ(BlockItems(TreeText()), r.items);
    }
    // Without a block range the tree is built without block items.
    ASSERT_TRUE(bo->GetParameter("_FBCount")->variantvalue(CComVariant()));
    host.reset();
    OpenPO();
    EXPECT_EQ(BlockItems(TreeText()), "47 46");
}

}  // namespace

// The transmitter's document over the simulated transmitter on each bus: the identification it
// takes after a connect, the function-block checks of the fieldbus variant, the trend channels
// and the serial-number letter code.
#include <cmath>
#include <vector>

#include "document_fixture.h"
#include "framework/resources/tildelist.h"
#include "tests/support/framedialog.h"

namespace {

using devsim::Bus;
using doctest::DocumentTest;
using doctest::Transmitter;
using Values = std::vector<std::pair<const char*, devsim::Value>>;

// Writes the values in list order. A refused name is reported and the rest are still set, so one
// run shows all the names that are wrong.
void SetAll(devsim::Devsim& sim, const Values& values)
{
    for (const auto& [name, value] : values)
        EXPECT_TRUE(sim.Set(name, value)) << name;
}

TEST_F(DocumentTest, TheIdentificationComesFromTheDeviceOnEachBus)
{
    // FW_REV_EXT packs three numbers with 12 bits for each of the lower two: (1 << 24) + (2 << 12)
    // + 3 reads "1.2.3", while the revision fields come from FW_REV and REVMIN. HDWRREV 0x13 is 19
    // on Beamlink2 and 0x13 >> 3 = 2 on HART. A SENPLT of 76 or 82 gives the sensor code 12 or 18,
    // which is 64 less. SERNO is shown as the number followed by its five letters, except on FF
    // H1, where it is a text.
    struct Case {
        Bus bus;
        Values device;
        const char* firmwareText;
        int firmware, minor;
        int sensorCode, electronics;
        const char* sensorText;
        const char* deviceId;
        const char* deviceSerial;
        const char* serialNumber;
        const char* hardware;
        int writeProtected, autoRange, analogOutput, silModeRequest;
        float lwl, uwl;
    } cases[] = {
        {Bus::Hart,
         {{"FW_REV", int64_t(8)}, {"REVMIN", int64_t(1)}, {"FW_REV_EXT", int64_t((1 << 24) + (2 << 12) + 3)},
          {"SENPLT", int64_t(18)}, {"DEVID", int64_t(1234567)}, {"FINASS", int64_t(0xABCDEF)}, {"SERNO", int64_t(0)},
          {"HDWRREV", int64_t(0x13)}, {"WPROTECT", int64_t(1)}, {"CONFIGMODE", int64_t(1)}, {"LWL", 2.5}, {"UWL", 7.5}},
         "1.2.3", 8, 1, 18, 0, "734SB", "1234567", "12/11259375", "0 / @@@@@", "2", 1, 1, 1, 0, 2.5f, 7.5f},
        // Beamlink2: the hardware byte unshifted, the electronics code kept, WPROTECT 1 protects.
        {Bus::Beamlink2,
         {{"FW_REV", int64_t(7)}, {"REVMIN", int64_t(3)}, {"FW_REV_EXT", int64_t((7 << 24) + (3 << 12) + 4095)},
          {"SENPLT", int64_t(76)}, {"DEVID", int64_t(42)}, {"FINASS", int64_t(7)}, {"SERNO", int64_t(0xFFFFFF)},
          {"HDWRREV", int64_t(0x13)}, {"WPROTECT", int64_t(0)}, {"CONFIGMODE", int64_t(0)}, {"LWL", 1.0}, {"UWL", 9.0}},
         "7.3.4095", 7, 3, 12, 0, "734SA", "0000042", "00/000007", "16777215 / _O___", "19", 0, 0, 1, 0, 1.0f, 9.0f},
        // FF H1: texts trimmed, WRITE_LOCK 2 protects, the weight limits are not read.
        {Bus::FFH1,
         {{"FW_REV", std::string("8.1.5")}, {"SENPLT", int64_t(82)}, {"DeviceId", std::string("  DEV-42 ")},
          {"DEVSERNUM", std::string(" 12/000042")}, {"SERNO", std::string("S-100 ")}, {"HDWRREV", std::string("3")},
          {"WPROTECT", int64_t(2)}, {"CONFIGMODE", int64_t(1)}, {"LWL", 2.5}},
         "8.1.5", 8, 1, 18, 1, "734SB", "DEV-42", "12/000042", "S-100", "3", 1, 1, 0, 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(doctest::BusName(c.bus));
        // The callback puts the case's values into the simulator, so each bus identifies a device
        // with known data.
        Transmitter<> t(c.bus, [&](devsim::Devsim& sim) { SetAll(sim, c.device); });
        ASSERT_TRUE(t.connected);
        // InitializeDocument works on cached values, so the upload must come first.
        ASSERT_TRUE(t.ReadAll()) << t.Comm().LastMessage().GetString();
        CQLM730Doc& d = t.doc;
        // Both texts are filled so that the checks below can see the initialization clear them.
        d.m_strInfoText = "info";
        d.m_strDateText = "01.02.2020";
        ASSERT_TRUE(d.InitializeDocument());
        EXPECT_EQ(d.m_strFirmwareText, c.firmwareText);
        EXPECT_EQ(d.m_nFirmwareRevision, c.firmware);
        EXPECT_EQ(d.m_nMinorRevision, c.minor);
        EXPECT_EQ(d.m_nSensorCode, c.sensorCode);
        EXPECT_EQ(d.m_nElectronics, c.electronics);
        EXPECT_EQ(d.m_strSensorText, c.sensorText);
        EXPECT_EQ(d.m_strDeviceId, c.deviceId);
        EXPECT_EQ(d.m_strDeviceSerial, c.deviceSerial);
        EXPECT_EQ(d.m_strSerialNumber, c.serialNumber);
        EXPECT_EQ(d.m_strHardwareRevision, c.hardware);
        EXPECT_EQ(d.m_bWriteProtected, c.writeProtected);
        EXPECT_EQ(d.IsWriteProtected(), c.writeProtected);
        EXPECT_EQ(d.m_bAutoRange, c.autoRange);
        EXPECT_EQ(d.m_bAnalogOutput, c.analogOutput);
        EXPECT_EQ(d.m_nSilModeRequest, c.silModeRequest);
        EXPECT_FLOAT_EQ(d.m_fLWL, c.lwl);
        EXPECT_FLOAT_EQ(d.m_fUWL, c.uwl);
        EXPECT_EQ(d.m_strInfoText, "");
        EXPECT_EQ(d.m_strDateText, "");
        EXPECT_EQ(d.m_nXmtrType, 19);
        // The flags of blocks 1 to 8 are set on all three buses, not just on the fieldbus. Index 0
        // belongs to no block here and is left out.
        for (int block = 1; block <= 8; ++block)
            EXPECT_EQ(d.m_bBlockLive[block], 1) << block;
    }
}

// No transmitter is connected, so these values come from the constructor alone. Code that runs
// before the first InitializeDocument relies on them.
TEST_F(DocumentTest, TheConstructorDefinesEveryFieldUntilTheFirstInitialization)
{
    const CQLM730Doc d;
    EXPECT_EQ(d.m_nXmtrType, 19);
    EXPECT_EQ(d.m_nSensorCode, 12);
    EXPECT_EQ(d.m_wDocFlags, 0xFFFC);
    EXPECT_EQ(d.m_nTreeSensorCode, -1);
    EXPECT_EQ(d.m_bAnalogOutput, 1);
    EXPECT_EQ(d.m_nSilModeRequest, 0);
    EXPECT_EQ(d.m_bWriteProtected, 0);
    EXPECT_EQ(d.m_bAutoRange, 0);
    EXPECT_EQ(d.m_fLWL, 0.0f);
    EXPECT_EQ(d.m_fUWL, 0.0f);
    // All nine entries start at 0, index 0 included. Until an initialization sets them, a block
    // counts as not instantiated.
    for (int block = 0; block <= 8; ++block)
        EXPECT_EQ(d.m_bBlockLive[block], 0) << block;
    // Level 4 is the lowest one, so a new document shows no condition.
    EXPECT_EQ(d.m_nOverviewLevel, 4);
    EXPECT_EQ(d.m_nStatusLevel, 4);
    EXPECT_EQ(d.m_nExtStatusLevel, 4);
}

TEST_F(DocumentTest, TheFieldbusFirmwareTextGivesItsFirstTwoNumbers)
{
    // A number counts only when a dot follows it: "8.1" gives 8 and 0, and "8" gives 0 and 0. Each
    // number keeps its low byte, so 300 becomes 300 - 256 = 44. At most seven digits are taken:
    // 12345678 is read as 1234567, and its low byte is 135.
    struct Case {
        const char* text;
        int revision, minor;
    } cases[] = {{"8.1.5", 8, 1}, {"8.1", 8, 0}, {"8", 0, 0}, {".5.2", 0, 5}, {"300.258.1", 44, 2},
                 {"7.12345678.1", 7, 1234567 % 256}, {"", 0, 0}, {"9.2.é", 9, 2}};
    Transmitter<> t(Bus::FFH1);
    ASSERT_TRUE(t.connected);
    ASSERT_TRUE(t.ReadAll());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The new text reaches the document in two steps: Read brings it into the cache, and
        // InitializeDocument splits it.
        ASSERT_TRUE(t.sim->Set("FW_REV", std::string(c.text)));
        ASSERT_TRUE(t.Read({"FW_REV"}));
        ASSERT_TRUE(t.doc.InitializeDocument());
        EXPECT_EQ(t.doc.m_strFirmwareText, c.text);
        EXPECT_EQ(t.doc.m_nFirmwareRevision, c.revision);
        EXPECT_EQ(t.doc.m_nMinorRevision, c.minor);
    }
}

TEST_F(DocumentTest, AFailedRequiredReadStopsTheInitializationAndKeepsWhatFollows)
{
    Transmitter<> t(Bus::Hart);
    ASSERT_TRUE(t.connected);
    ASSERT_TRUE(t.ReadAll());
    CQLM730Doc& d = t.doc;
    // Marks fields that are filled late in the initialization with values the device would not
    // give, so that any later write to them is noticed.
    d.m_strDeviceId = "before";
    d.m_strHardwareRevision = "before";
    d.m_bWriteProtected = 1;
    d.m_bBlockLive[3] = 0;
    // FINASS holds no value: the serial texts and everything after them stay as they were.
    ASSERT_TRUE(d.GetCmdSet()->GetParameter("FINASS")->variantvalue(CComVariant()));
    EXPECT_FALSE(d.InitializeDocument());
    // The firmware and sensor texts are set before FINASS is needed, so a failed initialization
    // leaves the document partly updated. A caller must not take the fields as one consistent set
    // after FALSE.
    EXPECT_EQ(d.m_strFirmwareText, "8.1.0");
    EXPECT_EQ(d.m_strSensorText, "734SA");
    EXPECT_EQ(d.m_strDeviceId, "before");
    EXPECT_EQ(d.m_strHardwareRevision, "before");
    EXPECT_EQ(d.m_bWriteProtected, 1);
    EXPECT_EQ(d.m_bBlockLive[3], 0);
    EXPECT_TRUE(d.GetFDTAppInfo()->GetErrorInstance()->_IsError());

    // A SENPLT without a value is no failure: the sensor keeps its code.
    ASSERT_TRUE(t.Read({"FINASS"}));
    // FINASS is back in the cache, so SENPLT is now the only gap. The code 18 is not the device's
    // own, and "734SB" shows that the sensor text is built from the kept code.
    d.m_nSensorCode = 18;
    ASSERT_TRUE(d.GetCmdSet()->GetParameter("SENPLT")->variantvalue(CComVariant()));
    EXPECT_TRUE(d.InitializeDocument());
    EXPECT_EQ(d.m_nSensorCode, 18);
    EXPECT_EQ(d.m_strSensorText, "734SB");
    // The 1 set before the first attempt is replaced now, which shows that this run got past the
    // point where the other one stopped.
    EXPECT_EQ(d.m_bWriteProtected, 0);
}

TEST_F(DocumentTest, WriteProtectionMeansTwoOnTheFieldbusAndOneElsewhere)
{
    // The FF H1 case with value 1 is the important one: the same number that protects on the other
    // two buses means unprotected there.
    struct Case {
        Bus bus;
        int64_t value;
        int expected;
    } cases[] = {{Bus::Hart, 1, 1}, {Bus::Hart, 0, 0}, {Bus::Beamlink2, 1, 1}, {Bus::FFH1, 2, 1}, {Bus::FFH1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(doctest::BusName(c.bus)) + " " + std::to_string(c.value));
        Transmitter<> t(c.bus);
        ASSERT_TRUE(t.ReadAll());
        ASSERT_TRUE(t.sim->Set("WPROTECT", c.value));
        ASSERT_TRUE(t.Read({"WPROTECT"}));
        ASSERT_TRUE(t.doc.InitializeDocument());
        EXPECT_EQ(t.doc.IsWriteProtected(), c.expected);
        // The opposite state is set in the document and returned. IsWriteProtected follows at
        // once, with no read from the device in between.
        EXPECT_EQ(t.doc.SetWriteProtection(1 - c.expected), 1 - c.expected);
        EXPECT_EQ(t.doc.IsWriteProtected(), 1 - c.expected);
    }
}

// A document that counts the block checks a group check makes through the virtual table.
class CountingDoc : public CQLM730Doc {
public:
    // Notes the block before handing over to the base class, so a check that fails is recorded
    // too. This depends on the group check calling the method through the virtual table.
    bool CheckFBlockMode(int block, CString mode) override
    {
        checked.push_back(block);
        return CQLM730Doc::CheckFBlockMode(block, mode);
    }
    std::vector<int> checked;
};

TEST_F(DocumentTest, BlockModesAreCheckedAgainstTheTargetAndEveryPairOfAGroupIsEvaluated)
{
    Transmitter<CountingDoc> t(Bus::FFH1);
    ASSERT_TRUE(t.connected);
    ASSERT_TRUE(t.ReadAll());
    CountingDoc& d = t.doc;
    ASSERT_TRUE(d.InitializeDocument());
    // Sets the target mode on the device and reads it back, so that device and cache agree before
    // a check. For block 2 the name becomes "Block[2].MODE_BLK.Target".
    auto target = [&](int block, int64_t modes) {
        const CString name = d.GetFBlockName(block) + "MODE_BLK.Target";
        ASSERT_TRUE(t.sim->Set(name.GetString(), modes));
        ASSERT_TRUE(t.Read({name.GetString()}));
    };
    EXPECT_EQ(d.GetFBlockName(3), "Block[3].");

    // Mode bits: OOS 0x80, Man 0x10, Auto 0x08; mode codes: OOS 1, Man 8, Auto 16.
    struct Case {
        // The check is no plain comparison. A target of Man passes where Auto is required. OOS
        // together with Auto, 0x80 | 0x08 = 0x88, passes for OOS, while Man with Auto, 0x18, does
        // not. A mode name that is not known fails whatever the target is.
        int64_t modes;
        const char* required;
        bool passes;
    } single[] = {{0x80, "OOS", true}, {0x08, "OOS", false}, {0x08, "Auto", true}, {0x10, "Auto", true},
                  {0x18, "OOS", false}, {0x88, "OOS", true}, {0x08, "Nonsense", false}};
    for (const Case& c : single) {
        SCOPED_TRACE(std::to_string(c.modes) + " " + c.required);
        target(2, c.modes);
        EXPECT_EQ(d.CheckFBlockMode(2, c.required), c.passes);
    }

    // Both pairs are checked even when the first fails.
    target(2, 0x08);
    target(3, 0x80);
    // The direct checks above went through the same override and left their entries, so the list
    // is emptied before each group.
    d.checked.clear();
    // TB is block 2 and AI block 3. Block 2 has the target Auto and fails, yet block 3 must still
    // be checked; stopping at the first failure would leave out the later blocks.
    EXPECT_FALSE(d.CheckFBlockGroupMode("TB~OOS~AI~OOS~"));
    EXPECT_EQ(d.checked, (std::vector<int>{2, 3}));
    target(2, 0x80);
    d.checked.clear();
    EXPECT_TRUE(d.CheckFBlockGroupMode("TB~OOS~AI~OOS"));
    EXPECT_EQ(d.checked, (std::vector<int>{2, 3}));
    // An odd trailing element is no pair; an unknown block never passes.
    d.checked.clear();
    // AI has no mode after it, so block 3 is not checked and the result rests on TB alone.
    EXPECT_TRUE(d.CheckFBlockGroupMode("TB~OOS~AI"));
    EXPECT_EQ(d.checked, std::vector<int>{2});
    EXPECT_FALSE(d.CheckFBlockGroupMode("XX~OOS"));

    // A block that is not instantiated refuses on firmware 8 only.
    d.m_bBlockLive[3] = 0;
    // Block 3 still has the target OOS and would pass on its mode, so the refusal comes from the
    // cleared flag. Firmware 7 ignores the flag, and the same call passes.
    EXPECT_FALSE(d.CheckFBlockMode(3, "OOS"));
    d.m_nFirmwareRevision = 7;
    EXPECT_TRUE(d.CheckFBlockMode(3, "OOS"));
}

TEST_F(DocumentTest, EachBlockThatIsNotInstantiatedIsToldThroughThePresentationObject)
{
    Transmitter<> t(Bus::FFH1);
    ASSERT_TRUE(t.ReadAll());
    ASSERT_TRUE(t.doc.InitializeDocument());
    t.doc.m_bBlockLive[3] = 0;
    t.doc.m_bBlockLive[4] = 0;
    orvtest::DialogAgent agent;
    // The agent receives the dialogs only while this object lives, so it has to exist before the
    // first check.
    orvplat::ScopedUserAgent scoped(agent);
    // Without a presentation object nothing can be shown; the answer is the same.
    EXPECT_FALSE(t.doc.CheckFBlockGroupMode("AI~OOS"));
    EXPECT_TRUE(agent.shown.empty());
    // A presentation object before the frame initialised it: its user dialog reaches the agent.
    orvtest::CEmptyFrameDialog po;
    t.doc.ConnectDTMPO(&po);
    // Blocks 3 and 4 are both reported, in the order of the group text, which again needs the
    // check to go on after a failure. Block 2 is live and gives no message.
    EXPECT_FALSE(t.doc.CheckFBlockGroupMode("TB~OOS~AI~OOS~AI2~OOS~"));
    EXPECT_EQ(agent.shown, (std::vector<std::string>{"Function block AI is not instantiated.",
                                                      "Function block AI2 is not instantiated."}));
    EXPECT_EQ(agent.kinds, (std::vector<int>{0, 0}));
    // The presentation object is declared after the transmitter and is destroyed first, so the
    // document must let go of its pointer here.
    t.doc.ConnectDTMPO(nullptr);
}

TEST_F(DocumentTest, BlockChecksPassWithoutReadingOffTheFieldbusOrOffLine)
{
    for (Bus bus : {Bus::Hart, Bus::Beamlink2, Bus::FFH1}) {
        SCOPED_TRACE(doctest::BusName(bus));
        Transmitter<CountingDoc> t(bus);
        ASSERT_TRUE(t.connected);
        // On the fieldbus the checks are skipped only without a connection, so this bus is
        // disconnected first. The other two stay connected and pass because of their bus.
        if (bus == Bus::FFH1) {
            ASSERT_TRUE(t.Comm().Disconnect());
            ASSERT_FALSE(t.doc.ConnectedToXmtr());
        }
        // Off the fieldbus there is no target to read; on it the cache's would fail the check.
        if (bus == Bus::FFH1) {
            // 0x08 is Auto, which fails for OOS when the check is really made. A pass therefore
            // shows that the cached target was not looked at.
            ASSERT_TRUE(t.doc.GetCmdSet()->GetParameter("Block[2].MODE_BLK.Target")->variantvalue(CComVariant(0x08)));
        }
        EXPECT_TRUE(t.doc.CheckFBlockMode(2, "OOS"));
        // The direct call above is itself recorded by the override and would hide whether the
        // group check made any.
        t.doc.checked.clear();
        EXPECT_TRUE(t.doc.CheckFBlockGroupMode("TB~OOS~AI~OOS"));
        EXPECT_TRUE(t.doc.checked.empty()) << "the group is not split into block checks";
    }
}

TEST_F(DocumentTest, TheFunctionBlockItemsExistOnFirmwareEightForBlocksTwoToEight)
{
    CQLM730Doc d;
    // The item number is the block number plus 45: block 2 gives 47 and block 8 gives 53. For
    // other blocks both outputs keep what the caller passed in.
    struct Case {
        int block;
        const char* caption;
        int item;
    } cases[] = {{1, "kept", -1},        {2, "TD Block", 47},  {3, "AI Block", 48}, {4, "AI2 Block", 49},
                 {5, "PID Block", 50},   {6, "IS Block", 51},  {7, "OS Block", 52}, {8, "AR Block", 53},
                 {9, "kept", -1},        {0, "kept", -1}};
    // Firmware 7 must leave caption and item alone for the same blocks, so a caller has to preset
    // both before the call.
    for (int firmware : {8, 7}) {
        d.m_nFirmwareRevision = firmware;
        for (const Case& c : cases) {
            CString caption = "kept";
            int item = -1;
            d.GetFBlockTreeItem(c.block, caption, item);
            EXPECT_EQ(caption, firmware == 8 ? c.caption : "kept") << c.block;
            EXPECT_EQ(item, firmware == 8 ? c.item : -1) << c.block;
        }
    }
}

TEST_F(DocumentTest, TrendChannelsNameTheirUnitsAndRangesPerBus)
{
    // The expected limits are computed in float, as 1.1f * 100.0f differs from the double 110.0 by
    // more than EXPECT_DOUBLE_EQ allows.
    struct Channel {
        int channel;
        BOOL result;
        const char* name;
        const char* unit;
        double minimum, maximum;
    };
    // MEAS1 moves each limit outward by a tenth of its value: -20 and 100 become -22 and 110. With
    // OUT_EU0 at 5 and OUT_EU100 at -10 the factor is 0.9, which gives 4.5 and -9; a reversed
    // range is not swapped. The temperature ranges are the same in both units: -100 °C * 1.8 + 32
    // = -148 °F, and 150 °C gives 302 °F.
    struct Case {
        Bus bus;
        Values device;
        std::vector<Channel> channels;
    } cases[] = {
        {Bus::Hart,
         {{"OUT_UNIT", int64_t(57)}, {"OUT_EU100", 100.0}, {"OUT_EU0", -20.0}, {"MEAS2EGU", int64_t(33)}},
         {{1, TRUE, "MEAS1", "%", 1.1f * -20.0f, 1.1f * 100.0f},
          {2, TRUE, "RAWINP", "%", -500, 500},
          {3, TRUE, "MEAS2", "°F", -148, 302},
          {4, TRUE, "MEAS3", "°F", -148, 302},
          {5, TRUE, "PV_MA", "mA", 0, 30},
          {6, FALSE, "", "", 0, 0},
          {0, FALSE, "", "", 0, 0}}},
        // The described unit takes its text from OUT_UNIT_DESC; Beamlink2 has the HART lists.
        {Bus::Beamlink2,
         {{"OUT_UNIT", int64_t(253)}, {"OUT_UNIT_DESC", std::string("bbl")}, {"OUT_EU100", -10.0}, {"OUT_EU0", 5.0},
          {"MEAS2EGU", int64_t(32)}},
         {{1, TRUE, "MEAS1", "bbl", 0.9f * 5.0f, 0.9f * -10.0f},
          {3, TRUE, "MEAS2", "°C", -100, 150},
          {5, TRUE, "PV_MA", "mA", 0, 30}}},
        {Bus::FFH1,
         {{"OUT_UNIT", int64_t(1342)}, {"OUT_EU100", 50.0}, {"OUT_EU0", 0.0}, {"MEAS2EGU", int64_t(1002)}},
         {{1, TRUE, "MEAS1", "%", 0, 1.1f * 50.0f},
          {3, TRUE, "MEAS2", "°F", -148, 302},
          {4, TRUE, "MEAS3", "°F", -148, 302},
          {5, FALSE, "", "", 0, 0}}},
        {Bus::FFH1,
         {{"OUT_UNIT", int64_t(1999)}, {"OUT_UNIT_DESC", std::string("t/h")}, {"MEAS2EGU", int64_t(1001)}},
         {{1, TRUE, "MEAS1", "t/h", 0, 1.1f * 100.0f}, {4, TRUE, "MEAS3", "°C", -100, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(doctest::BusName(c.bus));
        Transmitter<> t(c.bus, [&](devsim::Devsim& sim) { SetAll(sim, c.device); });
        ASSERT_TRUE(t.ReadAll());
        for (const Channel& ch : c.channels) {
            SCOPED_TRACE(ch.channel);
            // The outputs start with values that no channel gives. An unknown channel must clear
            // them to empty texts and zeros and not just return FALSE.
            CString name = "stale", unit = "stale";
            double minimum = 99, maximum = 99;
            EXPECT_EQ(t.doc.GetTrendParameterInfo(ch.channel, name, unit, &minimum, &maximum), ch.result);
            EXPECT_EQ(name, ch.name);
            EXPECT_EQ(unit, ch.unit);
            EXPECT_DOUBLE_EQ(minimum, ch.minimum);
            EXPECT_DOUBLE_EQ(maximum, ch.maximum);
        }
    }
}

TEST_F(DocumentTest, TheLoopCurrentChannelIsThereOnlyForAnAnalogOutput)
{
    Transmitter<> t(Bus::Hart, [](devsim::Devsim& sim) { sim.Set("LCURRMODE", int64_t(0)); });
    ASSERT_TRUE(t.ReadAll());
    CString name, unit;
    double minimum = 1, maximum = 1;
    // Channel 5 exists on HART, but with LCURRMODE 0 it is refused like an unknown one and its
    // outputs are cleared.
    EXPECT_FALSE(t.doc.GetTrendParameterInfo(5, name, unit, &minimum, &maximum));
    EXPECT_EQ(name, "");
    EXPECT_EQ(maximum, 0.0);
    // The document's own flag follows the same setting, so the trend list and m_bAnalogOutput
    // agree.
    ASSERT_TRUE(t.doc.InitializeDocument());
    EXPECT_EQ(t.doc.m_bAnalogOutput, 0);
}

TEST_F(DocumentTest, AFailedTrendReadIsShownAndTheChannelAnswersWithWhatItHas)
{
    Transmitter<> t(Bus::Hart);
    ASSERT_TRUE(t.ReadAll());
    std::vector<CString> shown;
    // The handler collects the messages in place of the normal display. It refers to the local
    // vector, so the former handler is put back right after the call.
    const OrvFDT::ErrorDisplay previous =
        OrvFDT::SetErrorDisplay([&](const CString& text, bool) { shown.push_back(text); });
    OrvFDT::FDTConfigError* error = t.doc.GetFDTAppInfo()->GetErrorInstance();
    ASSERT_TRUE(t.doc.GetCmdSet()->GetParameter("OUT_EU100")->variantvalue(CComVariant()));
    ASSERT_TRUE(t.doc.GetCmdSet()->GetParameter("OUT_UNIT")->variantvalue(CComVariant()));
    CString name, unit;
    double minimum = 1, maximum = 1;
    // The answer is TRUE although two values are missing: a failed read costs the channel its unit
    // or limit, not its existence.
    EXPECT_TRUE(t.doc.GetTrendParameterInfo(1, name, unit, &minimum, &maximum));
    OrvFDT::SetErrorDisplay(previous);
    // One message for each missing value, the unit before the upper limit. A change in the order
    // of the reads would show here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].Find("OUT_UNIT"), -1);
    EXPECT_NE(shown[1].Find("OUT_EU100"), -1);
    EXPECT_TRUE(error->_IsError());
    EXPECT_EQ(name, "MEAS1");
    EXPECT_EQ(unit, "");
    EXPECT_EQ(maximum, 0.0);
    EXPECT_DOUBLE_EQ(minimum, 0.0);  // OUT_EU0 is 0
}

TEST(DocumentCodes, SerialNumbersBecomeFiveLettersAndBack)
{
    // The 24 bits are split into 5, 4, 5, 5 and 5 from the top, and 0x40 is added to each group.
    // For "SDRXA" the groups are 19, 4, 18, 24 and 1: (19 << 19) + (4 << 15) + (18 << 10) + (24 <<
    // 5) + 1 = 10111745. The second group has four bits, so its highest letter is O where the
    // others reach the underscore.
    struct Case {
        int value;
        const char* letters;
    } cases[] = {{0, "@@@@@"},
                 {0xFFFFFF, "\x5F\x4F\x5F\x5F\x5F"},
                 {(1 << 19) | (2 << 15) | (3 << 10) | (26 << 5) | 27, "ABCZ["},
                 {0x7FFFFFFF, "\x5F\x4F\x5F\x5F\x5F"},  // bits above 23 are not part of the code
                 {10111745, "SDRXA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Five letters and a terminator need six characters. The x filling makes the string
        // comparison fail if the terminator is not written.
        char letters[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
        CQLM730Doc::SerialNumberToLetters(c.value, letters);
        EXPECT_STREQ(letters, c.letters);
        DWORD back = 0;
        CQLM730Doc::LettersToSerialNumber(letters, &back);
        // The way back gives the low 24 bits, so 0x7FFFFFFF returns as 0xFFFFFF.
        EXPECT_EQ(back, static_cast<DWORD>(c.value) & 0xFFFFFF);
    }
    // The two results start with different values, so they can't be equal unless the calls write
    // them.
    DWORD upper = 0, lower = 1;
    CQLM730Doc::LettersToSerialNumber("SDRXA", &upper);
    CQLM730Doc::LettersToSerialNumber("sdrxa", &lower);
    EXPECT_EQ(upper, lower);
    // A shorter text ends at its terminator: nothing after it is read.
    const char shortText[] = {'A', 0, 'Z', 'Z', 'Z'};
    DWORD value = 1;
    CQLM730Doc::LettersToSerialNumber(shortText, &value);
    EXPECT_EQ(value, 1u << 19);
}

TEST(DocumentCodes, TheSensorCodeOfAModelText)
{
    // The model is found anywhere in the text, and upper and lower case are told apart. A text
    // that names both models gives 12, and so does one that names neither, so 12 is no proof that
    // 734SA was found.
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"734SA", 12}, {"SDRX730-734SB-F", 18}, {"734SA 734SB", 12}, {"734sb", 12}, {"", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(CQLM730Doc::SensorCodeFromVariantText(c.text), c.code) << c.text;
}

}  // namespace

// The document's diagnosis operations over the simulated transmitter's status values: the
// status buffer of each bus, the worst level of the status items and the level colours.
#include <algorithm>
#include <vector>

#include "document_fixture.h"

namespace {

using devsim::Bus;
using doctest::DocumentTest;
using doctest::Transmitter;

// Turns one value of the simulator into the bytes it takes in the status buffer. Bytes are copied
// whole and an integer becomes a single byte. A missing name or another value type gives an empty
// vector, which would move the later bytes of a concatenation forward.
std::vector<BYTE> DeviceBytes(devsim::Devsim& sim, const char* name)
{
    const std::optional<devsim::Value> v = sim.Get(name);
    // The conditional keeps an empty optional from being dereferenced. The pointer from get_if
    // points into v, so the bytes are copied out before v ends.
    if (const auto* b = v ? std::get_if<devsim::Bytes>(&*v) : nullptr)
        return std::vector<BYTE>(b->begin(), b->end());
    if (const auto* i = v ? std::get_if<int64_t>(&*v) : nullptr)
        return {static_cast<BYTE>(*i)};
    return {};
}

TEST_F(DocumentTest, TheStatusBufferHoldsEachBussStatusBytes)
{
    {
        SCOPED_TRACE("HART");
        Transmitter<> t(Bus::Hart);
        // DIAGER1 is set to 0x80 but reads back as 0x91 further down, which is 0x80 | 0x11 with
        // the current DIAGER bits.
        t.Status({"STAT2=0x0C", "DIAGER=0x11", "DIAGER1=0x80", "NAMURSTATUS=16", "DIAGER_EXT=01,03,04,04,20,20"});
        BYTE s[16];
        // The 0xAA filling tells a byte that was written as zero from one that was left alone.
        std::fill(std::begin(s), std::end(s), BYTE(0xAA));
        ASSERT_TRUE(t.doc.ReadDiagnosticStatus(s, true));
        // The expected buffer comes from the simulator and not from the document's cache. Five
        // single bytes and the six of DIAGER_EXT make 11, and the resize adds five zeros to reach
        // 16.
        std::vector<BYTE> expected;
        for (const char* n : {"STAT1", "STAT2", "DIAGER", "DIAGER1", "NAMURSTATUS", "DIAGER_EXT"})
            for (BYTE b : DeviceBytes(*t.sim, n))
                expected.push_back(b);
        expected.resize(16, 0);
        EXPECT_EQ(std::vector<BYTE>(s, s + 16), expected);
        // The mask leaves the other bits of STAT2 open, as the test sets no expectation for them.
        EXPECT_EQ(s[1] & 0x0C, 0x0C);
        EXPECT_EQ(s[2], 0x11);
        EXPECT_EQ(s[3], 0x91);  // the history keeps the current bits too
        EXPECT_EQ(s[4], 16);
        EXPECT_EQ(s[5], 0x01);
        EXPECT_EQ(s[6], 0x03);

        // Without reload the cache answers; a short DIAGER_EXT leaves zeros, not old bytes.
        t.Status({"DIAGER=0x40"});
        const BYTE shortExt[] = {0x02, 0x02};
        // The two bytes go into the cache alone. The device now has DIAGER 0x40 while the buffer
        // must still show the cached 0x11, and s[7] to s[15] must be cleared of the longer value
        // read before.
        ASSERT_TRUE(t.doc.SetVariableBuffer("DIAGER_EXT", shortExt, 2));
        ASSERT_TRUE(t.doc.ReadDiagnosticStatus(s, false));
        EXPECT_EQ(s[2], 0x11);
        EXPECT_EQ(std::vector<BYTE>(s + 5, s + 16), (std::vector<BYTE>{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

        // A read that fails answers FALSE; with no communication a reload is not even tried.
        ASSERT_TRUE(t.doc.GetCmdSet()->GetParameter("NAMURSTATUS")->variantvalue(CComVariant()));
        EXPECT_FALSE(t.doc.ReadDiagnosticStatus(s, false));
        t.sim->InjectFault({devsim::FaultKind::Disconnect, devsim::kAnyCommand, 0, 0});
        EXPECT_FALSE(t.doc.ReadDiagnosticStatus(s, true));
        ASSERT_EQ(t.doc.GetCommReturnCode(), 0xFFFFu);
        // The count is taken after the first failed reload, because that one had to run to set the
        // return code to 0xFFFF. The second reload must leave the count as it is.
        const uint64_t requests = t.sim->Requests();
        EXPECT_FALSE(t.doc.ReadDiagnosticStatus(s, true));
        EXPECT_EQ(t.sim->Requests(), requests);
    }
    {
        SCOPED_TRACE("FF H1");
        Transmitter<> t(Bus::FFH1);
        t.Status({"DIAGNOSIS=01 02 03 00 00 04 05 06"});
        BYTE s[16];
        std::fill(std::begin(s), std::end(s), BYTE(0xAA));
        ASSERT_TRUE(t.doc.ReadDiagnosticStatus(s, true));
        // The eight DIAGNOSIS bytes land at s[2] to s[9]. The two bytes before them and the six
        // after them are written as zeros.
        EXPECT_EQ(std::vector<BYTE>(s, s + 16),
                  (std::vector<BYTE>{0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
    }
    {
        SCOPED_TRACE("Beamlink2");
        Transmitter<> t(Bus::Beamlink2);
        t.Status({"DIAGER=0x01"});
        BYTE s[16];
        std::fill(std::begin(s), std::end(s), BYTE(0xAA));
        const uint64_t requests = t.sim->Requests();
        // Here the answer is TRUE although nothing is requested and the buffer stays untouched, so
        // a caller on this bus can't take TRUE to mean that the bytes were filled.
        EXPECT_TRUE(t.doc.ReadDiagnosticStatus(s, true));
        EXPECT_EQ(t.sim->Requests(), requests);
        EXPECT_TRUE(std::all_of(std::begin(s), std::end(s), [](BYTE b) { return b == 0xAA; }));
    }
}

// Gives all 32 entries the level 8. A case that still expects 4 with this table shows that its bit
// takes no level from it.
const char* const kAllFailures = "ALMLEVEL=08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 "
                                 "08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 08";

// Levels as the default ALMLEVEL of the description has them: 8 4 8 8 6 6 6 7 | 6 8 5 7 8 ... |
// ... | 5 6 6 6 6 6 4 4.
TEST_F(DocumentTest, TheStatusItemsOfHartTakeTheWorstConfiguredLevel)
{
    // Part -1 asks for the whole item. The levels run from 4 to 8 and the highest one wins: DIAGER
    // 0x90 has bits 4 and 7, whose table entries are 6 and 7, so the result is 7. In DIAGER_EXT
    // the bytes at index 0, 2 and 4 use the table from entries 8, 16 and 24: 0x20 at index 4 is
    // entry 24 + 5 = 29, level 6. The bytes between them are history and raise nothing.
    struct Case {
        const char* what;
        std::vector<const char*> status;
        int item, part;
        int expected;
    } cases[] = {
        {"STAT2 bits 2 and 3, no diagnosis", {"STAT2=0x0C"}, 56, -1, 7},
        {"STAT2 bit 2", {"STAT2=0x04"}, 56, -1, 6},
        {"DIAGER bit 1 alone, every level a failure", {"DIAGER=0x02", kAllFailures}, 56, -1, 4},
        {"DIAGER bits 4 and 7", {"DIAGER=0x90"}, 56, -1, 7},
        {"DIAGER bit 0 above STAT2", {"DIAGER=0x01", "STAT2=0x08"}, 56, -1, 8},
        {"history only", {"DIAGER1=0x01"}, 56, -1, 4},
        {"ALMLEVEL changed", {"DIAGER=0x01", "ALMLEVEL=05 04 08 08 06 06 06 07 06 08 05 07 08 08 08 08 "
                                                      "08 08 08 08 08 08 08 08 05 06 06 06 06 06 04 04"},
         56, -1, 5},
        {"first extended byte", {"DIAGER_EXT=04,00,00,00,00,00"}, 57, -1, 5},
        {"second extended byte", {"DIAGER_EXT=00,00,80,00,00,00"}, 57, -1, 8},
        {"third extended byte bit 5", {"DIAGER_EXT=00,00,00,00,20,00"}, 57, -1, 6},
        {"third extended byte bits 6 and 7", {"DIAGER_EXT=00,00,00,00,C0,00", kAllFailures}, 57, -1, 4},
        {"extended history only", {"DIAGER_EXT=00,FF,00,FF,00,FF"}, 57, -1, 4},
        {"NAMURSTATUS 0", {"NAMURSTATUS=0"}, 41, -1, 4},
        {"NAMURSTATUS 1", {"NAMURSTATUS=1"}, 41, -1, 5},
        {"NAMURSTATUS 8", {"NAMURSTATUS=8"}, 41, -1, 8},
        {"NAMURSTATUS 16", {"NAMURSTATUS=16"}, 41, -1, 6},
        {"NAMURSTATUS 32", {"NAMURSTATUS=32"}, 41, -1, 7},
        {"NAMURSTATUS 24", {"NAMURSTATUS=24"}, 41, -1, 8},
        {"primary value", {"DIAGER=0x10", "DIAGER_EXT=00,00,00,00,04,00", "NAMURSTATUS=0"}, 41, 0, 6},
        {"primary value, measuring range", {"DIAGER_EXT=01,00,00,00,00,00"}, 41, 0, 6},
        {"MEAS2", {"DIAGER=0x40"}, 41, 1, 6},
        {"MEAS3", {"DIAGER=0x20"}, 41, 2, 6},
        {"MEAS3 untouched by MEAS2", {"DIAGER=0x40"}, 41, 2, 4},
        {"no status item", {"DIAGER=0xFF"}, 40, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new transmitter for each case keeps the status bits and ALMLEVEL of one case out of
        // the next.
        Transmitter<> t(Bus::Hart);
        for (const char* s : c.status)
            t.Status({s});
        ASSERT_TRUE(t.Read({"STAT1", "STAT2", "DIAGER", "DIAGER1", "NAMURSTATUS", "DIAGER_EXT", "ALMLEVEL"}));
        CQLM730Doc& d = t.doc;
        // Zero is no level, so a field that still holds 0 after the call was not written by it.
        d.m_nOverviewLevel = d.m_nStatusLevel = d.m_nExtStatusLevel = 0;
        EXPECT_EQ(d.GetItemDiagnosisLevel(c.item, c.part), c.expected);
        // The whole items keep their result; the parts of the overview and other items do not.
        EXPECT_EQ(d.m_nStatusLevel, c.item == 56 ? c.expected : 0);
        EXPECT_EQ(d.m_nExtStatusLevel, c.item == 57 ? c.expected : 0);
        EXPECT_EQ(d.m_nOverviewLevel, c.item == 41 && c.part == -1 ? c.expected : 0);
    }
}

TEST_F(DocumentTest, TheStatusItemsOfTheFieldbusTakeTheFieldDiagnosticsMaps)
{
    Transmitter<> t(Bus::FFH1);
    ASSERT_TRUE(t.ReadAll());
    CQLM730Doc& d = t.doc;
    ASSERT_TRUE(d.InitializeDocument());
    ASSERT_EQ(d.m_nFirmwareRevision, 8);
    // Sets the device, refreshes the cache and asks for the three items. The braces evaluate from
    // left to right, and that order matters: item 56 stores the status level which item 41 then
    // takes into account.
    auto levels = [&](std::initializer_list<const char*> status) {
        t.Status(status);
        EXPECT_TRUE(t.Read({"DIAGNOSIS", "FD_FAIL_MAP", "FD_CHECK_MAP", "FD_OFFSPEC_MAP", "FD_MAINT_MAP",
                            "FD_FAIL_ACTIVE", "FD_CHECK_ACTIVE", "FD_OFFSPEC_ACTIVE", "FD_MAINT_ACTIVE"}));
        // As the status pages ask: extended view, status view, overview.
        return std::vector<int>{d.GetItemDiagnosisLevel(57, -1), d.GetItemDiagnosisLevel(56, -1),
                                d.GetItemDiagnosisLevel(41, -1)};
    };
    // Default maps: failure bits 0-10 and 16, function check 11 and 31, out of specification 12-15.
    EXPECT_EQ(levels({}), (std::vector<int>{4, 4, 4}));
    // The bit positions in DIAGNOSIS are not the condition numbers of the maps. Further down, 0x80
    // in the second byte raises condition 1, and 0x70 in the first byte raises 12, 14 and 15.
    EXPECT_EQ(levels({"DIAGNOSIS=08 00 00 00 00 00 00 00"}), (std::vector<int>{4, 8, 8}));
    EXPECT_EQ(levels({"DIAGNOSIS=10 10 00 00 00 00 00 00"}), (std::vector<int>{4, 6, 6}));
    // The status view at 5 (condition 1 maintenance only), then function check 31 active: 7.
    EXPECT_EQ(levels({"FD_FAIL_MAP=0x107FD", "FD_MAINT_MAP=0x2", "DIAGNOSIS=00 80 00 00 00 00 00 00"}),
              (std::vector<int>{4, 5, 5}));
    // The earlier settings still stand. The default failure map 0x107FF without bit 1 is 0x107FD,
    // which lets condition 1 count as maintenance, level 5. Bit 31 is active here without a
    // DIAGNOSIS bit, so it lifts the overview and not the status view.
    EXPECT_EQ(levels({"FD_CHECK_ACTIVE=0x80000000"}), (std::vector<int>{4, 5, 7}));
    EXPECT_EQ(d.m_nOverviewLevel, 7);
    // The overview keeps the status-view level it finds stored.
    d.m_nStatusLevel = 8;
    // The stored 8 beats the 7 found before, so an outdated status level raises the overview until
    // item 56 is asked again.
    EXPECT_EQ(d.GetItemDiagnosisLevel(41, -1), 8);
    // Parts of the overview: the primary value, MEAS2 and MEAS3.
    t.Status({"DIAGNOSIS=70 00 00 00 00 00 00 00"});
    ASSERT_TRUE(t.Read({"DIAGNOSIS"}));
    EXPECT_EQ(d.GetItemDiagnosisLevel(41, 0), 6);  // condition 12: out of specification
    EXPECT_EQ(d.GetItemDiagnosisLevel(41, 1), 6);  // 15
    EXPECT_EQ(d.GetItemDiagnosisLevel(41, 2), 6);  // 14
    // The parts answered 6 and did not store it; the 8 is from the last request for the whole
    // overview.
    EXPECT_EQ(d.m_nOverviewLevel, 8);

    // Firmware 7 has no per-condition status view; the extended view is no fieldbus item.
    d.m_nFirmwareRevision = 7;
    t.Status({"DIAGNOSIS=FF FF FF 00 00 00 00 00"});
    ASSERT_TRUE(t.Read({"DIAGNOSIS"}));
    EXPECT_EQ(d.GetItemDiagnosisLevel(56, -1), 4);
    d.m_nExtStatusLevel = 8;
    // The preset 8 must give way to 4: item 57 stores its result on this bus even though no
    // condition feeds it.
    EXPECT_EQ(d.GetItemDiagnosisLevel(57, -1), 4);
    EXPECT_EQ(d.m_nExtStatusLevel, 4);
}

TEST_F(DocumentTest, UnreadableLevelsAndStatusBytesCountAsNoCondition)
{
    Transmitter<> t(Bus::Hart);
    t.Status({"DIAGER=0x01"});
    ASSERT_TRUE(t.ReadAll());
    CQLM730Doc& d = t.doc;
    // An empty variant takes the value out of the cache while the device keeps its own. DIAGER bit
    // 0 would give 8, but without a level table it counts as 4.
    ASSERT_TRUE(d.GetCmdSet()->GetParameter("ALMLEVEL")->variantvalue(CComVariant()));
    EXPECT_EQ(d.GetItemDiagnosisLevel(56, -1), 4);
    // A missing DIAGER_EXT leaves the bytes read before it.
    ASSERT_TRUE(t.Read({"ALMLEVEL"}));
    ASSERT_TRUE(d.GetCmdSet()->GetParameter("DIAGER_EXT")->variantvalue(CComVariant()));
    // With ALMLEVEL read again, only DIAGER_EXT is missing. DIAGER bit 0 therefore reaches its
    // level 8, and the extended item falls back to 4.
    EXPECT_EQ(d.GetItemDiagnosisLevel(56, -1), 8);
    EXPECT_EQ(d.GetItemDiagnosisLevel(57, -1), 4);
}

// Failure gives 8, function check 7, out of specification 6, maintenance 5 and no map 4; a bit in
// several maps takes the highest. Entries 0 to 16 stand for the bits of the same number and entry
// 17 for bit 31, which is why 0x20000 (bit 17) leaves entry 17 at 4.
TEST(DocumentLevels, EachMapBitTakesItsWorstSeverity)
{
    CQLM730Doc d;
    struct Case {
        DWORD fail, check, offSpec, maintenance;
        int index;
        int level;
    } cases[] = {{0x1, 0, 0, 0x1, 0, 8},     {0, 0x2, 0, 0x2, 1, 7},         {0, 0, 0x4, 0x4, 2, 6},
                 {0, 0, 0, 0x8, 3, 5},       {0, 0, 0, 0, 4, 4},             {0x10000, 0, 0, 0, 16, 8},
                 {0, 0x80000000, 0, 0, 17, 7}, {0x20000, 0x20000, 0, 0, 17, 4}};
    for (const Case& c : cases) {
        BYTE levels[18];
        // Zero is no level, so an entry that the call fails to write shows up in the loop below,
        // which expects 4.
        std::fill(std::begin(levels), std::end(levels), BYTE(0));
        d.GetAlarmMapLevels(levels, c.fail, c.check, c.offSpec, c.maintenance);
        EXPECT_EQ(levels[c.index], c.level) << c.index;
        for (int i = 0; i < 18; ++i) {
            if (i != c.index) {
                EXPECT_EQ(levels[i], 4) << i;
            }
        }
    }
}

TEST(DocumentLevels, EachLevelHasItsColour)
{
    // A COLORREF holds red in its lowest byte, so 0x0032FF for level 8 is a strong red. Levels
    // outside the table, such as 0 and 10, get the colour of level 4.
    struct Case {
        int level;
        COLORREF colour;
    } cases[] = {{4, 0xC8FFC8}, {5, 0xFF9664}, {6, 0x80FFFF}, {7, 0x4080FE},
                 {8, 0x0032FF}, {9, 0xFFFFFF}, {0, 0xC8FFC8}, {10, 0xC8FFC8}};
    for (const Case& c : cases)
        EXPECT_EQ(CQLM730Doc::GetDiagnosisLevelColor(c.level), c.colour) << c.level;
}

}  // namespace

// The alarm mapping page on a fieldbus document on line to the simulated transmitter's blocks:
// the maps' rows and bit 31, the unshown bits cleared by an apply, a click that marks only its
// map, the boxes disabled while the blocks are not out of service, and a map that cannot be read.
#include <string>

#include "display_pages.h"
#include "dtm/pages/X730AlarmMapPage.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::PageWindow;

// 0x800 is bit 11, shown in row 11. 0x80000000 is bit 31, which has row 17, since the rows do not
// follow the bits after 16.
constexpr DWORD kCheckMapDefault = 0x80000800;  // rows 11 and 17

// Most tests here run against a connected pair: Doc() is the document and ff->sim the simulated
// device. A value set in the simulator reaches the document only through a read, and an edit
// reaches the simulator only through a save.
class AlarmMapPageTest : public pagetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ff = std::make_unique<commtest::ConnectedDoc<CQLM730Doc>>(devsim::Bus::FFH1);
        ASSERT_TRUE(ff->connected);
        // The upload fills the document before any page opens, so the pages start from the
        // device's values.
        ASSERT_TRUE(ff->comm().UploadAll()) << ff->comm().LastMessage().GetString();
    }
    CQLM730Doc& Doc() { return ff->doc; }
    // Asks the simulator and not the document, so it shows what really arrived. The 64-bit result
    // keeps a map with bit 31 set positive. A missing or non-integer value fails the test and
    // gives -1.
    int64_t Device(const char* name)
    {
        const std::optional<devsim::Value> v = ff->sim->Get(name);
        const int64_t* i = v ? std::get_if<int64_t>(&*v) : nullptr;
        EXPECT_TRUE(i) << name;
        return i ? *i : -1;
    }
    // Changes the simulator alone; call Read() with the same name afterwards, or the document
    // keeps its old value.
    void SetDevice(const char* name, int64_t value) { ASSERT_TRUE(ff->sim->Set(name, value)) << name; }
    bool Read(std::initializer_list<const char*> names)
    {
        CStringArray list;
        for (const char* n : names)
            list.Add(n);
        return Doc().LoadDeviceParameters(list, false, true);
    }
    // The page's apply as the page host makes it: the page into the document, then what
    // changed to the device.
    bool Apply(CX730AlarmMapPage& page)
    {
        // A page with a rejected entry is not applied at all: neither the document nor the device
        // is touched.
        if (page.GetPageModifiedState() == OrvFDT::elementRejected)
            return false;
        page.UpdateDocument();
        CStringArray changed;
        // Only maps the document reports as modified are sent. The page may write all four into
        // the document, but a map whose word is unchanged causes no transfer.
        for (int m = 1; m <= 4; ++m)
            if (Doc().IsVariableModified(CX730AlarmMapPage::MapParameter(m)))
                changed.Add(CX730AlarmMapPage::MapParameter(m));
        // With nothing changed the save is skipped, and the apply still counts as successful.
        const bool saved = changed.GetSize() == 0 || Doc().SaveDeviceParameters(changed, true);
        // The marks are reset whether or not the save succeeded, so a caller has to look at the
        // returned value.
        page.ResetPageParamIcon();
        return saved;
    }
    // The blocks the page needs out of service (transducer, analog input), read again.
    void BlocksOutOfService(bool oos)
    {
        // In the target mode 0x80 is out of service and 0x08 automatic. Both blocks are switched
        // together, then read so that a page opened next sees the new modes.
        SetDevice("Block[2].MODE_BLK.Target", oos ? 0x80 : 0x08);
        SetDevice("Block[3].MODE_BLK.Target", oos ? 0x80 : 0x08);
        ASSERT_TRUE(Read({"Block[2].MODE_BLK.Target", "Block[3].MODE_BLK.Target"}));
    }
    // Gives one character per row, row 0 first: "x................x" means that rows 0 and 17 are
    // ticked.
    static std::string Checks(CWnd& page, int map)
    {
        std::string rows;
        for (int r = 0; r < CX730AlarmMapPage::kRows; ++r)
            rows += displaytest::Checked(page, CX730AlarmMapPage::CheckBox(map, r)) ? 'x' : '.';
        return rows;
    }

    std::unique_ptr<commtest::ConnectedDoc<CQLM730Doc>> ff;
};

TEST_F(AlarmMapPageTest, TheDefaultMapsTickTheirRowsAndGoBackUnchanged)
{
    ASSERT_EQ(Device("Block[1].FD_CHECK_MAP"), kCheckMapDefault);
    BlocksOutOfService(true);
    PageWindow host;
    CX730AlarmMapPage page(&Doc());
    EXPECT_EQ(page.GetHelpID(), 132152);
    ASSERT_TRUE(host.Show(page, CX730AlarmMapPage::kDialogId));
    EXPECT_EQ(Checks(page, 4), "...........x.....x");
    EXPECT_EQ(page.GetMap(4), kCheckMapDefault);
    EXPECT_EQ(Checks(page, 1), "xxxxxxxxxxx.....x.");  // 67583: bits 0 to 10 and 16
    EXPECT_EQ(Checks(page, 3), "..................");
    const int64_t before[] = {Device("Block[1].FD_FAIL_MAP"), Device("Block[1].FD_OFFSPEC_MAP"),
                              Device("Block[1].FD_MAINT_MAP")};
    // The counter is taken after the page has opened, so the comparison covers the apply alone and
    // would notice even a single read.
    const uint64_t writes = ff->BusTransactions();
    ASSERT_TRUE(Apply(page));
    EXPECT_EQ(ff->BusTransactions(), writes);  // nothing changed, nothing sent
    EXPECT_EQ(Device("Block[1].FD_CHECK_MAP"), kCheckMapDefault);
    EXPECT_EQ(Device("Block[1].FD_FAIL_MAP"), before[0]);
    EXPECT_EQ(Device("Block[1].FD_OFFSPEC_MAP"), before[1]);
    EXPECT_EQ(Device("Block[1].FD_MAINT_MAP"), before[2]);
    EXPECT_EQ(Errors(Doc()).DisplayCount(), 0);
    displaytest::Picture(host, "alarmmap_page.png");
}

TEST_F(AlarmMapPageTest, RowSeventeenIsBitThirtyOneAndTheBitsBetweenAreClearedByAnApply)
{
    // Each case gives the device's word, the ticks it must show and the word after an apply
    // without clicks. 0x00FE0000 sets bits 17 to 23, which have no row, so nothing is ticked and 0
    // is written. 0x7FFFFFFF keeps bits 0 to 16, giving 0x0001FFFF, and leaves row 17 empty
    // because bit 31 is clear.
    struct Case {
        const char* name;
        int map;
        DWORD device;
        const char* rows;
        DWORD written;
    } cases[] = {
        {"Block[1].FD_FAIL_MAP", 1, 0x80000001, "x................x", 0x80000001},
        {"Block[1].FD_MAINT_MAP", 3, 0x00FE0000, "..................", 0},
        {"Block[1].FD_OFFSPEC_MAP", 2, 0x7FFFFFFF, "xxxxxxxxxxxxxxxxx.", 0x0001FFFF},
    };
    BlocksOutOfService(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is changed and read before the page is made, and each case gets a new page,
        // so no ticks carry over from the case before.
        SetDevice(c.name, c.device);
        ASSERT_TRUE(Read({c.name}));
        PageWindow host;
        CX730AlarmMapPage page(&Doc());
        ASSERT_TRUE(host.Show(page, CX730AlarmMapPage::kDialogId));
        EXPECT_EQ(Checks(page, c.map), c.rows);
        ASSERT_TRUE(Apply(page));
        EXPECT_EQ(Device(c.name), c.written);
    }
}

TEST_F(AlarmMapPageTest, AClickMarksOnlyItsMapAndChangesOnlyItsWord)
{
    BlocksOutOfService(true);
    PageWindow host;
    CX730AlarmMapPage page(&Doc());
    ASSERT_TRUE(host.Show(page, CX730AlarmMapPage::kDialogId));
    // The maps are numbered from 1 but the array from 0, so maps[2] is the word of map 3.
    const DWORD maps[] = {page.GetMap(1), page.GetMap(2), page.GetMap(3), page.GetMap(4)};
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, CX730AlarmMapPage::CheckBox(3, 17)));
    for (int m = 1; m <= 4; ++m) {
        // GetCtrlModified takes the map's number here, not a check box id: the 18 boxes of a map
        // share one mark.
        EXPECT_EQ(page.GetCtrlModified(m), m == 3 ? OrvFDT::elementChanged : OrvFDT::elementUnchanged) << m;
        EXPECT_EQ(page.GetMap(m), m == 3 ? maps[2] | 0x80000000 : maps[m - 1]) << m;
    }
    ASSERT_TRUE(Apply(page));
    EXPECT_EQ(Device("Block[1].FD_MAINT_MAP"), maps[2] | 0x80000000);
    EXPECT_EQ(Device("Block[1].FD_CHECK_MAP"), kCheckMapDefault);
    // After the apply the word with bit 31 set is the one later clicks are compared with. That is
    // why the next click, which clears the bit, counts as a change and the one after it does not.
    EXPECT_EQ(page.GetCtrlModified(3), OrvFDT::elementUnchanged);

    // A second click takes the box back: the word is the loaded one, the mark goes.
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, CX730AlarmMapPage::CheckBox(3, 17)));
    EXPECT_EQ(page.GetCtrlModified(3), OrvFDT::elementChanged);
    ASSERT_TRUE(orvplat::user::Click(page.m_hWnd, CX730AlarmMapPage::CheckBox(3, 17)));
    EXPECT_EQ(page.GetCtrlModified(3), OrvFDT::elementUnchanged);
}

TEST_F(AlarmMapPageTest, BlocksNotOutOfServiceDisableAllSeventyTwoBoxes)
{
    for (bool oos : {false, true}) {
        SCOPED_TRACE(oos ? "out of service" : "in automatic");
        BlocksOutOfService(oos);
        PageWindow host;
        CX730AlarmMapPage page(&Doc());
        ASSERT_TRUE(host.Show(page, CX730AlarmMapPage::kDialogId));
        int enabled = 0;
        for (int m = 1; m <= 4; ++m)
            for (int r = 0; r < CX730AlarmMapPage::kRows; ++r)
                enabled += pagetest::Enabled(page, CX730AlarmMapPage::CheckBox(m, r));
        // Four maps of 18 rows make 72 boxes. They are enabled or disabled together.
        EXPECT_EQ(enabled, oos ? 72 : 0);
        EXPECT_EQ(Checks(page, 4), "...........x.....x");  // the values show all the same
        if (!oos) {
            // Click reports false for a disabled box, so the map cannot be edited in this state.
            EXPECT_FALSE(orvplat::user::Click(page.m_hWnd, CX730AlarmMapPage::CheckBox(1, 0)));
        }
    }
}

TEST_F(AlarmMapPageTest, AMapThatCannotBeReadKeepsItsBoxesAndTheOthersAreFilled)
{
    // The parameter is taken out under both its block-qualified name and its short one, so the
    // page cannot find it by either.
    auto doc = Document(devsim::Bus::FFH1,
                        DescriptionWithout(devsim::Bus::FFH1, {"Block[1].FD_OFFSPEC_MAP", "FD_OFFSPEC_MAP"}));
    PageWindow host;
    CX730AlarmMapPage page(doc.get());
    ASSERT_TRUE(host.Show(page, CX730AlarmMapPage::kDialogId));
    // Only map 2 fails to load, which gives one error. Map 4 comes after it and is still ticked,
    // so the failure does not stop the loading.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(Checks(page, 2), "..................");
    EXPECT_EQ(Checks(page, 4), "...........x.....x");
    // Off line every box can be edited; the apply writes the other three and shows the fourth.
    page.UpdateDocument();
    EXPECT_EQ(Errors(*doc).DisplayCount(), 2);
    // The check map still reads 0x80000800 after the apply, so the failed write of map 2 did not
    // damage it.
    DWORD check = 0;
    ASSERT_TRUE(doc->GetVariable("FD_CHECK_MAP", &check));
    EXPECT_EQ(check, kCheckMapDefault);
}

}  // namespace

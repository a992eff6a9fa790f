// The function-block views at their edges: reads that fail (every one, or all but the
// cyclic ones), values at the ends of their ranges, tags with blanks, a device that goes
// away, and a view drawn before the framework asked it for its names and without its bitmap.
#include "base/fbviews/FFDIBlockView.h"
#include "fbview_fixture.h"
#include "platform/com/oleauto.h"

namespace {

using namespace fbtest;

class ViewEdges : public FBViewTest {
protected:
    // Every value and status box shows 'text' in the colour of a value without status.
    void ExpectAllBoxes(const char* text)
    {
        for (const DTMPODrawnItem& item : view->GetDrawnItems()) {
            if (item.kind != "ValueBox" && item.kind != "ValueStatusBox")
                continue;
            SCOPED_TRACE(item.label.Str());
            EXPECT_EQ(item.value, text);
            if (item.kind == "ValueStatusBox") {
                EXPECT_EQ(item.status, text);
            }
            EXPECT_EQ(item.color, kNoStatus);
        }
    }
};

TEST_F(ViewEdges, EveryReadFailingShowsEachErrorAndKeepsTheFirstTexts)
{
    Open(Device::FixtureEmpty);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item;
        int errors;  // one for each read of a cycle
        const char* title;
    };
    for (const Case& c : {Case{kMAI, 21, "Multiple Analog Input Function Block (Tag = )"},
                          Case{kDI, 11, "Discrete Input Function Block (Tag = )"},
                          Case{kDO, 21, "Discrete Output Function Block (Tag = )"},
                          Case{kAO, 23, "Analog Output Function Block (Tag = )"}}) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(Show(c.item));
        EXPECT_EQ(Paint(), c.errors);
        ASSERT_TRUE(Title());
        EXPECT_EQ(Title()->label, c.title);
        ExpectAllBoxes("****");
        EXPECT_EQ(view->GetToolTipText(1000), "");
        // The outputs of the multiple analog input are in percent whatever was read.
        if (c.item == kMAI) {
            EXPECT_EQ(Item("ValueStatusBox", "OUT_5")->unit, "%");
        }
    }
}

TEST_F(ViewEdges, EveryReadFailingOnTheProductsFurtherBlocksKeepsTheFirstTexts)
{
    Open(Device::ProductEmpty);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item;
        int errors;         // one for each read of a cycle
        const char* title;
        const char* unit;   // of every value box
    };
    for (const Case& c : {Case{kPID, 36, "Proportional Integral Derivative Function Block (Tag = )", ""},
                          Case{kIS, 23, "Input Selector Function Block (Tag = )", "%"},
                          Case{kOS, 21, "Output Splitter Function Block (Tag = )", "%"},
                          Case{kAR, 20, "Arithmetic Function Block (Tag = )", ""}}) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(Show(c.item));
        EXPECT_EQ(Paint(), c.errors);
        ASSERT_TRUE(Title());
        EXPECT_EQ(Title()->label, c.title);
        ExpectAllBoxes("****");
        for (const DTMPODrawnItem& item : view->GetDrawnItems())
            if (item.kind == "ValueStatusBox") {
                EXPECT_EQ(item.unit, c.unit) << item.label.Str();
            }
    }
}

struct UnitCase {
    const char* name;
    Device device;
    int item, block;
    const char* unit;                  // the scale that never read
    std::vector<std::string> without;  // the boxes of its signals
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitNeverRead : public ViewEdges, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitNeverRead, LeavesExactlyItsSignalsWithoutAUnit)
{
    const UnitCase& c = GetParam();
    Open(c.device);
    ASSERT_FALSE(HasFatalFailure());
    // The first cycle: every value of the block read but that unit.
    ReadBlockBut(c.block, {c.unit});
    ASSERT_TRUE(Show(c.item));
    EXPECT_EQ(Paint(), 1);
    for (const DTMPODrawnItem& item : view->GetDrawnItems()) {
        if (item.kind != "ValueStatusBox")
            continue;
        SCOPED_TRACE(item.label.Str());
        EXPECT_NE(item.value, "****");
        const bool without = std::find(c.without.begin(), c.without.end(), item.label.Str()) != c.without.end();
        // The discrete tracking input has no unit at all.
        if (without || item.label == "TRK_IN_D") {
            EXPECT_EQ(item.unit, "");
        } else {
            EXPECT_FALSE(item.unit.IsEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, UnitNeverRead,
    ::testing::Values(
        UnitCase{"PIDOutputScale", Device::ProductEmpty, kPID, 5, "Out_Scale.Units",
                 {"BKCAL_IN", "ROUT_IN", "OUT", "ROUT_OUT"}},
        UnitCase{"AOTransducerScale", Device::FixtureEmpty, kAO, 5, "Xd_Scale.Units", {"OUT", "READBACK"}},
        UnitCase{"ARPVScale", Device::ProductEmpty, kAR, 8, "Pv_Scale.Units", {"IN", "IN_LO", "IN_1", "IN_2", "IN_3", "PV"}}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST_F(ViewEdges, TheCyclicReadAloneBringsTheListedValuesWithoutTheirStatus)
{
    Open(Device::FixtureEmpty);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item;
        const char* box;    // the box of the listed value
        const char* value;  // as it shows now
        const char* other;  // a box of a value that was not read
        int errors;         // the reads that fail still
    };
    for (const Case& c : {Case{kDI, "PV_D", "1", "OUT_D", 5}, Case{kMAI, "OUT_1", "10.00", "OUT_2", 15},
                          Case{kDO, "PV_D", "1", "SP_D", 15}}) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        EXPECT_EQ(Paint(), c.errors);
        // The value is new, its status read failed: no status, no colour.
        const DTMPODrawnItem* listed = Item("ValueStatusBox", c.box);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->value, c.value);
        EXPECT_EQ(listed->status, "****");
        EXPECT_EQ(listed->color, kNoStatus);
        EXPECT_EQ(Item("ValueStatusBox", c.other)->value, "****");
        EXPECT_EQ(view->GetToolTipText(1000), "Actual Block Mode = Auto");
    }
}

TEST_F(ViewEdges, ValuesAtTheEndsOfTheirRangesAndTagsWithBlanks)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item;
        const char* parameter;
        devsim::Value value;
        const char* kind;
        const char* label;
        const char* shown;
    };
    const Case cases[] = {
        // A channel is signed: all bits set is -1, never coloured.
        {kMAI, "Block[2].Channel", int64_t{0xFFFF}, "ValueBox", "CHANNEL", "-1"},
        {kDI, "Block[3].Channel", int64_t{0xFFFF}, "ValueBox", "CHANNEL", "-1"},
        {kDO, "Block[4].Channel", int64_t{0xFFFF}, "ValueBox", "CHANNEL", "-1"},
        // A discrete state is unsigned: 255 is 255.
        {kDI, "Block[3].Pv.Value", int64_t{255}, "ValueStatusBox", "PV_D", "255"},
        {kDO, "Block[4].Readback.Value", int64_t{255}, "ValueStatusBox", "READBACK_D", "255"},
        // Tags lose their blanks at both ends.
        {kMAI, "Block[2].BlockTag", std::string("  MAI 7  "), "BlockBox",
         "Multiple Analog Input Function Block (Tag = MAI 7)", nullptr},
        {kDI, "Block[3].BlockTag", std::string("\tDI 2"), "BlockBox", "Discrete Input Function Block (Tag = DI 2)",
         nullptr},
        {kDO, "Block[4].BlockTag", std::string("DO 3 "), "BlockBox", "Discrete Output Function Block (Tag = DO 3)",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        ASSERT_TRUE(SetDevice(c.parameter, c.value));
        ReadAll();
        ASSERT_TRUE(Show(c.item));
        ReadCycle();
        EXPECT_EQ(Paint(), 0);
        const DTMPODrawnItem* item = Item(c.kind, c.label);
        ASSERT_TRUE(item);
        if (c.shown) {
            EXPECT_EQ(item->value, c.shown);
            EXPECT_EQ(item->color, kNoStatus);
        }
    }
    // The discrete value reached its tool tip as the number it is.
    ASSERT_TRUE(Show(kDI));
    ReadCycle();
    Paint();
    EXPECT_EQ(view->GetToolTipText(1001), "255");
}

TEST_F(ViewEdges, AUnitCodeWithoutATextShowsAsItsNumber)
{
    Open(Device::Product);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SetDevice("Block[3].Out_Scale.Units", int64_t{1234}));  // no entry of the unit list
    ReadAll();
    ASSERT_TRUE(Show(kAI));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    EXPECT_EQ(Item("ValueStatusBox", "PV")->unit, "1234");
    EXPECT_EQ(Item("ValueStatusBox", "FIELD_VAL")->unit, "N");
}

TEST_F(ViewEdges, WithoutTheDeviceAViewDrawsAndCopiesNothing)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Show(kDO));
    ReadCycle();
    EXPECT_EQ(Paint(), 0);
    EXPECT_FALSE(view->GetDrawnItems().empty());
    EXPECT_TRUE(ShowsBlockBitmap(130, 120));
    auto frameShows = [&] {
        HBITMAP picture = orvplat::RenderWindow(view->m_hWnd);
        EXPECT_TRUE(picture);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(picture);
        const bool blue = dc.GetPixel(130, 120) == RGB(0, 0, 255);  // the block frame's corner
        dc.SelectObject(old);
        ::DeleteObject(picture);
        return blue;
    };
    EXPECT_TRUE(frameShows());

    ASSERT_TRUE(Comm().Disconnect());
    EXPECT_EQ(Paint(), 0);
    EXPECT_TRUE(view->GetDrawnItems().empty());
    EXPECT_FALSE(frameShows());
}

TEST_F(ViewEdges, AViewShownOnItsOwnReadsItsBlockAndDrawsWithoutItsBitmap)
{
    Open(Device::Fixture);
    ASSERT_FALSE(HasFatalFailure());
    // Shown on its own, without the framework's call for its cyclic names.
    potest::PageHost host(CFFDIBlockView::kCanvasWidth, CFFDIBlockView::kCanvasHeight);
    auto* own = new CFFDIBlockView(&doc, 3);  // goes with its window
    ASSERT_TRUE(own->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                            CRect(0, 0, CFFDIBlockView::kCanvasWidth, CFFDIBlockView::kCanvasHeight), &host.window,
                            1070));
    view = own;
    EXPECT_EQ(Paint(), 0);
    ASSERT_TRUE(Title());
    EXPECT_EQ(Title()->label, "Discrete Input Function Block (Tag = DI_TEST)");
    // Outside the presentation object's module no satellite holds bitmap 272: the title band
    // goes without the block's picture.
    EXPECT_FALSE(ShowsBlockBitmap(100, 40));
    EXPECT_EQ(view->GetToolTipText(1000), "Actual Block Mode = Auto");
    EXPECT_EQ(own->GetCyclicParameters().front(), "Block[3].BlockTag");
    own->DestroyWindow();
    view = nullptr;
}

// A byte array of the given bytes from a lower bound; null for none at all.
CComVariant ByteArray(std::initializer_list<BYTE> bytes, LONG lower = 0)
{
    CComVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size()));
    LONG i = lower;
    for (BYTE b : bytes) {
        SafeArrayPutElement(array, &i, &b);
        ++i;
    }
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

TEST(FloatArrayRule, BytesBecomeTheirFloatsAndAnythingElseIsNoArray)
{
    SAFEARRAYBOUND square[2] = {{2, 0}, {4, 0}};
    CComVariant twoDimensions;
    twoDimensions.vt = VT_ARRAY | VT_UI1;
    twoDimensions.parray = SafeArrayCreate(VT_UI1, 2, square);
    CComVariant longs;
    longs.vt = VT_ARRAY | VT_I4;
    longs.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    struct Case {
        const char* what;
        CComVariant value;
        bool array;
        const char* text;  // after the rule, from "old"
    } cases[] = {
        {"eight bytes", ByteArray({0x42, 0x48, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00}), true, "50.0  100.0"},
        {"six bytes", ByteArray({0x42, 0x48, 0x00, 0x00, 0x42, 0xC8}), true, "50.0"},
        {"empty", ByteArray({}), true, ""},
        {"from lower bound 1", ByteArray({0xC1, 0x20, 0x00, 0x00}, 1), true, "-10.0"},
        {"a number", CComVariant(7), false, "old"},
        {"a text", CComVariant("50.0"), false, "old"},
        {"two dimensions", twoDimensions, false, "old"},
        {"not bytes", longs, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CString text = "old";
        EXPECT_EQ(FBFloatArrayText(c.value, text), c.array);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace

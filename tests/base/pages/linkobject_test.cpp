// The link-object list: the index texts per service operation and kind on a scripted business
// object, and the list of a FOUNDATION Fieldbus business object of the framework connected to
// the simulated transmitter's link objects.
#include <map>
#include <string>
#include <vector>

#include "base/pages/LinkObject.h"
#include "framework/comm/devcomm.h"
#include "gridlist_fixture.h"

namespace {

using gridtest::RegisteredTest;
using orvplat::grid::GridState;

// Block parameters by index, and the values of the link objects, as the test sets them.
class LinkBO : public gridtest::ShellBO {
public:
    // An index missing here is reported as failed, while an index with two empty names succeeds
    // and names nothing. The page has to cope with both.
    std::map<int, std::pair<std::string, std::string>> blockParams;
    std::map<std::string, CComVariant> values;  // device values; the count is the actual value
    std::vector<std::string> reads;

    STDMETHODIMP GetBlockParam(BSTR, INT index, BSTR* block, BSTR* param, VARIANT_BOOL* result) override
    {
        // The method hands over strings it has detached, which the caller then owns; a string
        // already in an out would be overwritten and lost.
        EXPECT_TRUE(*block == nullptr && *param == nullptr) << "the outs go in empty";
        auto it = blockParams.find(index);
        *result = it == blockParams.end() ? VARIANT_FALSE : VARIANT_TRUE;
        if (it != blockParams.end()) {
            *block = CComBSTR(it->second.first.c_str()).Detach();
            *param = CComBSTR(it->second.second.c_str()).Detach();
        }
        return it == blockParams.end() ? E_FAIL : S_OK;  // the page looks at neither
    }
    STDMETHODIMP getParameterValue(BSTR ocxid, BSTR name, VARIANT* v) override
    {
        return Value(ocxid, name, v, false);
    }
    STDMETHODIMP getDeviceParameterValue(BSTR ocxid, BSTR name, VARIANT* v) override
    {
        return Value(ocxid, name, v, true);
    }

private:
    // Both reads end here: a scripted value wins for either, and device matters just where none is
    // scripted and the base class has to answer. The scripted variant is copied, so the caller may
    // clear its result without touching the map.
    HRESULT Value(BSTR ocxid, BSTR name, VARIANT* v, bool device)
    {
        const std::string n = CString(name).Str();
        reads.push_back(n);
        auto it = values.find(n);
        if (it == values.end())
            return device ? ShellBO::getDeviceParameterValue(ocxid, name, v)
                          : ShellBO::getParameterValue(ocxid, name, v);
        return VariantCopy(v, &it->second);
    }
};

class LinkObjectTest : public RegisteredTest {
protected:
    CLinkObject* Open(std::map<std::string, CComVariant> values = {})
    {
        // NewBO also points script at the new object, so the values can be put in before the
        // presentation object opens and the page reads its count. Block parameters set after Open
        // do not show until the page fills its grid again.
        dtm = NewBO<LinkBO>(&script, bcFFH1);
        script->values = std::move(values);
        OpenPO(dtm);
        return Show<CLinkObject>(46);
    }
    LinkBO* script = nullptr;
    CComPtr<IDtm> dtm;
};

struct IndexCase {
    int operation;
    int kind;
    int value;
    const char* text;
};

TEST_F(LinkObjectTest, IndexTextsPerServiceOperationAndKind)
{
    CLinkObject* page = Open();
    ASSERT_TRUE(page);
    // Indexes 0 and 9 exist but name nothing, 5 has a parameter without a block, and 308 has both,
    // which gives "AI.OUT" with a dot between them.
    script->blockParams = {{0, {"", ""}}, {5, {"", "ALARM_SUM"}}, {308, {"AI", "OUT"}}, {9, {"", ""}}};
    // Kinds 1 and 2 look the value up as a block parameter, 3 and 4 show it as a number, but the
    // operation can change the result. Index 9 is empty for operation 6 and kind 1, yet UNDEFINED
    // for operation 2 and kind 2; operation 10 shows 308 of kind 1 as a plain number, and
    // operation 9 gives UNDEFINED even for kind 3.
    const IndexCase cases[] = {
        {0, 1, 308, ""},  {0, 3, 4, ""},  // service operation 0: empty
        {2, 1, 308, "AI.OUT"},              {3, 2, 308, "AI.OUT"},  // a block names a block parameter
        {6, 1, 0, "All Alarms/Events"},     {6, 1, 5, "ALARM_SUM"},  {6, 1, 9, ""},
        {6, 2, 0, "UNDEFINED"},             {6, 2, 5, "ALARM_SUM"},
        {2, 1, 5, "ALARM_SUM"},             {2, 2, 9, "UNDEFINED"},  {7, 1, 0, "UNDEFINED"},
        {2, 3, 4, "4"},                     {2, 4, 3, "3"},          {1, 5, 3, "UNDEFINED"},
        {8, 1, 308, "UNDEFINED"},           {9, 3, 4, "UNDEFINED"},  {11, 4, 3, "UNDEFINED"},
        {10, 1, 308, "308"},                {10, 2, 308, "UNDEFINED"}, {10, 3, 4, "4"}, {10, 4, 3, "3"},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(page->GetIndexAsString(c.operation, c.kind, c.value), c.text)
            << "operation " << c.operation << " kind " << c.kind << " value " << c.value;

    // Without a business object every text is empty.
    OrvFDT::FDTXmtrDoc bare;
    CLinkObject alone(&bare);
    EXPECT_EQ(alone.GetIndexAsString(2, 3, 4), "");
}

TEST_F(LinkObjectTest, RowsFromTheCountWithTheFirstFillOnIndexZeroAndAFailedFieldEndingItsRow)
{
    // Link 1 is complete, link 2 has its operation alone, and link 3 breaks off at a remote index
    // that is text, with nothing after it.
    std::map<std::string, CComVariant> values = {
        {"_NumberOfLinkObjects", CComVariant(static_cast<SHORT>(3))},
        {"LinkObject[1].ServiceOperation", CComVariant(static_cast<BYTE>(2))},
        {"LinkObject[1].LocalIndex", CComVariant(static_cast<USHORT>(308))},
        {"LinkObject[1].RemoteIndex", CComVariant(static_cast<USHORT>(0))},
        {"LinkObject[1].VCRNumber", CComVariant(static_cast<USHORT>(65535))},
        {"LinkObject[1].StaleCountLimit", CComVariant(static_cast<BYTE>(3))},
        {"LinkObject[2].ServiceOperation", CComVariant(static_cast<BYTE>(0))},
        {"LinkObject[3].ServiceOperation", CComVariant(static_cast<BYTE>(10))},
        {"LinkObject[3].LocalIndex", CComVariant(static_cast<USHORT>(21))},
        {"LinkObject[3].RemoteIndex", CComVariant("not a number")},
    };
    CLinkObject* page = Open(values);
    ASSERT_TRUE(page && page->IsGridReady());
    EXPECT_EQ(page->GetLinkObjectCount(), 3);
    EXPECT_EQ(page->GetStatusParameters(),
              (std::list<CString>{"LinkObject[1].ServiceOperation", "LinkObject[2].ServiceOperation",
                                  "LinkObject[3].ServiceOperation"}));
    script->blockParams = {{308, {"AI", "OUT"}}};
    // A snapshot, so later changes on the page need a new call of Grid. The cells were filled
    // while the script still lacked index 308, which is why the local index reads UNDEFINED until
    // SetValues fills them again.
    GridState s = Grid(page);
    EXPECT_EQ(s.model.ColumnCount(), 6);
    EXPECT_EQ(s.model.RowCount(), 3);
    const char* const titles[] = {"Link", "Service Operation", "Local", "Remote", "VCR Number", "Stale Count Limit"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(Cell(s, 0, c), titles[c]);
    EXPECT_EQ(s.setupOptions, (std::vector<std::vector<double>>{{6, 6, 1, 0}}));
    // The device values (the host refreshed the page as it showed it).
    EXPECT_EQ((std::vector<std::string>{Cell(s, 1, 0), Cell(s, 1, 1), Cell(s, 1, 2), Cell(s, 1, 3), Cell(s, 1, 4),
                                        Cell(s, 1, 5)}),
              (std::vector<std::string>{"1", "Publisher", "UNDEFINED", "UNDEFINED", "65535", "3"}));
    EXPECT_EQ(s.model.At(1, 0)->back, BACK_BUTTON_FACE);
    EXPECT_EQ(s.model.At(1, 2)->back, BACK_IVORY);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(Cell(s, 2, c), "") << "service operation 0, column " << c;
    EXPECT_EQ(Cell(s, 3, 1), "Interface");
    EXPECT_EQ(Cell(s, 3, 2), "21");
    EXPECT_EQ(Cell(s, 3, 3), "") << "a value that is no number ends the row";

    page->SetValues();
    EXPECT_EQ(Cell(Grid(page), 1, 2), "AI.OUT");
    // The first fill takes index 0 for every index cell.
    page->SetLinkObjects(1, 1);
    s = Grid(page);
    EXPECT_EQ(Cell(s, 1, 2), "UNDEFINED");
    // The link has 65535 and 3 scripted for these two cells, yet the first fill writes 0.
    EXPECT_EQ(Cell(s, 1, 4), "0");
    EXPECT_EQ(Cell(s, 1, 5), "0");
    EXPECT_FALSE(s.updateSwitch);
}

TEST_F(LinkObjectTest, ANegativeOrZeroCountListsNothing)
{
    struct Count {
        CComVariant value;
        bool ready;
    };
    // The count is taken as a signed 16-bit number: 0xFFFF arrives as 65535 in a LONG and counts
    // as -1, which lists nothing. The text cannot be turned into a number, so the grid is not even
    // set up and has no columns.
    const Count counts[] = {{CComVariant(static_cast<SHORT>(-2)), true},
                            {CComVariant(static_cast<LONG>(0xFFFF)), true},  // -1 as 16 bits
                            {CComVariant(static_cast<SHORT>(0)), true},
                            {CComVariant("many"), false}};
    for (const Count& c : counts) {
        ClosePO();
        CLinkObject* page = Open({{"_NumberOfLinkObjects", c.value}});
        ASSERT_TRUE(page);
        EXPECT_EQ(page->IsGridReady(), c.ready);
        EXPECT_EQ(page->GetLinkObjectCount(), 0);
        EXPECT_TRUE(page->GetStatusParameters().empty());
        const GridState s = Grid(page);
        EXPECT_EQ(s.model.RowCount(), 0);
        EXPECT_EQ(s.model.ColumnCount(), c.ready ? 6 : 0);
        EXPECT_FALSE(s.updateSwitch);
    }
}

TEST_F(LinkObjectTest, ReLayoutGivesTheWeightedColumnsTheirShare)
{
    CLinkObject* page = Open();
    ASSERT_TRUE(page && page->IsGridReady());
    ::MoveWindow(page->m_hWnd, 0, 0, 618, 300, FALSE);
    const GridState s = Grid(page);
    std::vector<LONG> widths;
    for (int c = 0; c < 6; ++c)
        widths.push_back(s.model.Width(c));
    // The first column gets 80 and the other five 100 each, 580 together in a window 618 wide.
    EXPECT_EQ(widths, (std::vector<LONG>{80, 100, 100, 100, 100, 100}));
}

// The list of the framework's fieldbus business object whose command set read the link
// objects from the simulated transmitter over the frame's channel (the framework's business
// object connects over HART and Beamlink2 only, so its device communication connects here).
TEST_F(LinkObjectTest, TheLinkObjectsOfTheSimulatedTransmitter)
{
    testframe::Device device = testframe::Device::Open(devsim::Bus::FFH1, ORV_PRODUCT_DIR);
    // Makes link 2 differ from link 1, so the 3 and the 7 checked at the end show that each of
    // these rows has its own link's value.
    ASSERT_TRUE(device.sim->Set("LinkObject[2].StaleCountLimit", int64_t{7}));
    dtm = NewBO<LinkBO>(&script, bcFFH1);
    script->Comm().SetChannel(device.Channel(), nullptr);
    ASSERT_TRUE(script->Comm().Connect(CString("LT-101"))) << script->Comm().LastMessage().GetString();
    OrvFDT::FDTXmtrDoc reader;
    // The values are loaded through the business object itself, so the page finds them there when
    // it opens; script->values stays empty and Value falls through to the base class.
    reader.AttachCmdSet(script);
    CStringArray names;
    names.Add("_NumberOfLinkObjects");
    for (int i = 1; i <= 4; ++i)
        for (const char* field : {"ServiceOperation", "LocalIndex", "RemoteIndex", "VCRNumber", "StaleCountLimit"}) {
            CString name;
            name.Format("LinkObject[%d].%s", i, field);
            names.Add(name);
        }
    ASSERT_TRUE(reader.LoadDeviceParameters(names, false, true));

    OpenPO(dtm);
    CLinkObject* page = Show<CLinkObject>(46);
    ASSERT_TRUE(page && page->IsGridReady());
    EXPECT_EQ(page->GetLinkObjectCount(), 4);
    const GridState s = Grid(page);
    EXPECT_EQ(s.model.RowCount(), 4);
    for (int link = 1; link <= 2; ++link) {
        EXPECT_EQ(Cell(s, link, 1), "Publisher");
        EXPECT_EQ(Cell(s, link, 2), "UNDEFINED") << "the framework names no block parameters";
        EXPECT_EQ(Cell(s, link, 4), std::to_string(link)) << "VCR number";
    }
    EXPECT_EQ(Cell(s, 1, 5), "3");
    EXPECT_EQ(Cell(s, 2, 5), "7");
    // Links 3 and 4 show empty cells, but they still count as rows and as status parameters.
    EXPECT_EQ(Cell(s, 3, 1), "");
    EXPECT_EQ(Cell(s, 4, 5), "");
    EXPECT_EQ(page->GetStatusParameters().size(), 4u);
    EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), gridtest::PicturePath("gridlist_linkobjects.png")));
    // The business object belongs to the fixture and outlives device, a local of this test, so the
    // channel is taken back while the device still exists.
    script->Comm().SetChannel(nullptr, nullptr);
}

}  // namespace

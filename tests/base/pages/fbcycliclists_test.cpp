// The cyclic parameter lists of the function-block views: content and order, the prefix taken
// from the document at every call, and the product's blocks carrying every name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pages/FBCyclicLists.h"
#include "framework/document/fdtxmtrdoc.h"

namespace {

// The device document's prefix of a block, with a format the test can change.
class BlockDocument : public OrvFDT::FDTXmtrDoc {
public:
    // Must hold exactly one %d, since the block number is the only argument it is formatted with.
    std::string format = "Block[%d].";
    // Builds the name afresh on each call, so a change of the format shows in the next list that
    // is asked for.
    CString GetFBlockName(int block) override
    {
        CString s;
        s.Format(format.c_str(), block);
        return s;
    }
};

// GetNext returns the entry at the position and moves on, and the position becomes null after the
// last one. An empty list therefore gives an empty vector.
std::vector<std::string> Names(const CStringList& list)
{
    std::vector<std::string> names;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        names.push_back(list.GetNext(pos).GetString());
    return names;
}

using V = std::vector<std::string>;

// The vectors are compared whole, so a missing, extra or moved name fails. Block 5 serves for
// every view, which shows that the list follows the view asked for and not the block number.
TEST(FBCyclicLists, EveryViewListsItsParametersInItsOrderBehindTheBlockPrefix)
{
    const struct {
        eFBView view;
        const char* viewClass;
        V names;
    } views[] = {
        {fbvTransducer, "CFFQLMTDBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Primary_Value.Value", "Raw_Value", "Electronic_Temp.Value",
          "Sensor_Temp.Value", "Force_Equivalent", "BLOCK_ERR", "BLK_ERR_DESC", "Primary_Value_Range.Units"}},
        {fbvAnalogInput, "CFFAIBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Channel", "Out_Scale.Units", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvAnalogOutput, "CFFAOBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Channel", "Pv_Scale.Units", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvMultipleAnalogInput, "CFFMAIBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Out_1.Value", "Channel", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvPID, "CFFPIDBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Pv_Scale.Units", "FF_Scale.Units", "Trk_Scale.Units",
          "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvDiscreteInput, "CFFDIBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Channel", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvDiscreteOutput, "CFFDOBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Channel", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvInputSelector, "CFFISBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Out.Value", "Status_Opts", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvOutputSplitter, "CFFOSBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Out_1.Value", "InArray", "BLOCK_ERR", "BLK_ERR_DESC"}},
        {fbvArithmetic, "CFFARBlockView",
         {"BlockTag", "MODE_BLK.Actual", "Pv_Scale.Units", "Pv.Value", "BLOCK_ERR", "BLK_ERR_DESC"}},
    };
    // Ties the table to the number of views, so a view added to the enum fails here until it has a
    // row. The class name in a row serves only as a label in the failure output.
    ASSERT_EQ(std::size(views), static_cast<size_t>(kFBViewCount));
    BlockDocument doc;
    for (const auto& v : views) {
        SCOPED_TRACE(v.viewClass);
        // A new, empty prefix for each view, so the check on it proves that this call filled it
        // in.
        CString prefix;
        V expected;
        for (const std::string& n : v.names)
            expected.push_back("Block[5]." + n);
        EXPECT_EQ(Names(FBCyclicParameters(&doc, 5, prefix, v.view)), expected);
        EXPECT_EQ(prefix, CString("Block[5]."));
    }
}

TEST(FBCyclicLists, EachCallTakesThePrefixTheDocumentGivesThen)
{
    BlockDocument doc;
    CString prefix;
    // Kept while later calls are made, to show afterwards that they do not change a list already
    // handed out.
    const CStringList first = FBCyclicParameters(&doc, 2, prefix, fbvTransducer);
    const V names = Names(first);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "Block[2].BlockTag");
    EXPECT_EQ(names.back(), "Block[2].Primary_Value_Range.Units");
    // A repeated call must give the same ten names again and not add them to those of the first
    // call.
    EXPECT_EQ(Names(FBCyclicParameters(&doc, 2, prefix, fbvTransducer)), names);

    doc.format = "Block[%d].Sub.";
    EXPECT_EQ(Names(FBCyclicParameters(&doc, 3, prefix, fbvTransducer)).front(), "Block[3].Sub.BlockTag");
    EXPECT_EQ(prefix, CString("Block[3].Sub."));
    EXPECT_EQ(Names(first), names);  // an earlier list is the caller's own

    // The framework's own document has no block names of its own.
    OrvFDT::FDTXmtrDoc plain;
    // The block number 4 does not appear: the framework's document answers with the fixed
    // "Block[x]." whatever block is asked for.
    EXPECT_EQ(Names(FBCyclicParameters(&plain, 4, prefix, fbvPID)).front(), "Block[x].BlockTag");
}

// The device's blocks (2 transducer, 3 and 4 analog input, 5 PID, 6 input selector, 7 output
// splitter, 8 arithmetic) carry every name their views read cyclically.
TEST(FBCyclicLists, TheProductsFieldbusBlocksCarryEveryCyclicName)
{
    BlockDocument doc;
    CString error;
    // Fatal on purpose, because without the description the lookups below would have no parameters
    // to search. The directory macro is joined to the file name as a string literal, so it has to
    // expand to one.
    ASSERT_TRUE(doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730ffdevparameter.xml", &error)) << error.GetString();
    // Pairs each block number with the view that shows it; both analog input blocks are checked,
    // since each has parameters under its own prefix.
    const struct {
        int block;
        eFBView view;
    } blocks[] = {{2, fbvTransducer}, {3, fbvAnalogInput}, {4, fbvAnalogInput}, {5, fbvPID},
                  {6, fbvInputSelector}, {7, fbvOutputSplitter}, {8, fbvArithmetic}};
    for (const auto& b : blocks) {
        CString prefix;
        // The name is looked up with its prefix, for example "Block[2].BlockTag", so the
        // document's default format has to agree with the names in the description.
        for (const std::string& name : Names(FBCyclicParameters(&doc, b.block, prefix, b.view)))
            EXPECT_NE(doc.GetCmdSet()->GetParameter(name.c_str()), nullptr) << name;
    }
}

}  // namespace

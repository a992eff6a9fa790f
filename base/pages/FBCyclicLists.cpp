/*
 * Each function-block view gets a fixed table of parameter names, and the text list the framework
 * reads cyclically is built from it. FBCyclicNames picks the table for a view, and
 * FBCyclicParameters puts the block's prefix in front of each name. The tables are constant and
 * nothing is kept between calls, so the block index, the view and the caller's prefix settle the
 * result.
 */
#include "base/pages/FBCyclicLists.h"

#include "framework/document/fdtxmtrdoc.h"

namespace {

// "Raw_Value" and "Force_Equivalent" have no ".Value" member; the arithmetic view lists its
// unit before its value.
constexpr const char* kTransducer[] = {"BlockTag",          "MODE_BLK.Actual",       "Primary_Value.Value",
                                       "Raw_Value",         "Electronic_Temp.Value", "Sensor_Temp.Value",
                                       "Force_Equivalent",  "BLOCK_ERR",             "BLK_ERR_DESC",
                                       "Primary_Value_Range.Units"};
constexpr const char* kAnalogInput[] = {"BlockTag",        "MODE_BLK.Actual", "Pv.Value",    "Channel",
                                        "Out_Scale.Units", "BLOCK_ERR",       "BLK_ERR_DESC"};
constexpr const char* kAnalogOutput[] = {"BlockTag",       "MODE_BLK.Actual", "Pv.Value",    "Channel",
                                         "Pv_Scale.Units", "BLOCK_ERR",       "BLK_ERR_DESC"};
// Read through its first output, Out_1.Value, where the analog input list has Pv.Value; the output
// splitter list does the same.
constexpr const char* kMultipleAnalogInput[] = {"BlockTag", "MODE_BLK.Actual", "Out_1.Value",
                                                "Channel",  "BLOCK_ERR",       "BLK_ERR_DESC"};
constexpr const char* kPID[] = {"BlockTag",        "MODE_BLK.Actual", "Pv.Value",  "Pv_Scale.Units",
                                "FF_Scale.Units",  "Trk_Scale.Units", "BLOCK_ERR", "BLK_ERR_DESC"};
constexpr const char* kDiscrete[] = {"BlockTag", "MODE_BLK.Actual", "Pv.Value", "Channel", "BLOCK_ERR", "BLK_ERR_DESC"};
constexpr const char* kInputSelector[] = {"BlockTag",    "MODE_BLK.Actual", "Out.Value",
                                          "Status_Opts", "BLOCK_ERR",       "BLK_ERR_DESC"};
constexpr const char* kOutputSplitter[] = {"BlockTag", "MODE_BLK.Actual", "Out_1.Value",
                                           "InArray",  "BLOCK_ERR",       "BLK_ERR_DESC"};
constexpr const char* kArithmetic[] = {"BlockTag", "MODE_BLK.Actual", "Pv_Scale.Units",
                                       "Pv.Value", "BLOCK_ERR",       "BLK_ERR_DESC"};

}  // namespace

// The span points at a static table, so it stays valid after the call and nobody frees it.
std::span<const char* const> FBCyclicNames(eFBView view)
{
    switch (view) {
    case fbvTransducer:
        return kTransducer;
    case fbvAnalogInput:
        return kAnalogInput;
    case fbvAnalogOutput:
        return kAnalogOutput;
    case fbvMultipleAnalogInput:
        return kMultipleAnalogInput;
    case fbvPID:
        return kPID;
    // Discrete input and output share one table; a name added there reaches both views.
    case fbvDiscreteInput:
    case fbvDiscreteOutput:
        return kDiscrete;
    case fbvInputSelector:
        return kInputSelector;
    case fbvOutputSplitter:
        return kOutputSplitter;
    case fbvArithmetic:
        return kArithmetic;
    }
    // A value outside the enumeration gets an empty span, and so an empty parameter list.
    return {};
}

CStringList FBCyclicParameters(OrvFDT::FDTXmtrDoc* doc, int blockIndex, CString& blockPrefix, eFBView view)
{
    // Without a document the caller's blockPrefix stays as it was and is still put before the
    // names.
    if (doc)
        blockPrefix = doc->GetFBlockName(blockIndex);
    CStringList list;
    // No separator is inserted, so the prefix must bring its own: "X." gives "X.BlockTag",
    // "X.MODE_BLK.Actual" and so on.
    for (const char* name : FBCyclicNames(view))
        list.AddTail(blockPrefix + name);
    return list;
}

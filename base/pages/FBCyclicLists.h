// What each function-block view has the framework read cyclically while it is shown: the
// block's parameters, each behind the block prefix the document gives for the view's block,
// in the order of the view's list. The names are the mixed-case paths the views read
// ("Pv.Value", "Out_Scale.Units"); the upper-case captions of the diagrams are no parameters.
#pragma once

#include <span>

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

// One per view class: CFFQLMTDBlockView, CFFAIBlockView, CFFAOBlockView, CFFMAIBlockView,
// CFFPIDBlockView, CFFDIBlockView, CFFDOBlockView, CFFISBlockView, CFFOSBlockView, CFFARBlockView.
enum eFBView {
    fbvTransducer,
    fbvAnalogInput,
    fbvAnalogOutput,
    fbvMultipleAnalogInput,
    fbvPID,
    fbvDiscreteInput,
    fbvDiscreteOutput,
    fbvInputSelector,
    fbvOutputSplitter,
    fbvArithmetic,
};
inline constexpr int kFBViewCount = fbvArithmetic + 1;

// The view's parameter names without the prefix, in list order.
std::span<const char* const> FBCyclicNames(eFBView view);

// A view's GetCyclicParameters: blockPrefix becomes the document's prefix of the block
// (GetFBlockName), then a new list of prefix + name for each name of the view.
CStringList FBCyclicParameters(OrvFDT::FDTXmtrDoc* doc, int blockIndex, CString& blockPrefix, eFBView view);

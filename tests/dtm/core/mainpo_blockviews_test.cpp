// The main presentation object on a fieldbus device opens the transmitter's function-block
// views from the items of its "FF Block View" group: each the library view of its block, with
// the device's help id, drawing that block's values.
#include "framework/po/dtmpobasicview.h"
#include "mainpo_fixture.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

TEST_F(MainPOTest, TheFunctionBlockItemsShowTheViewsOfTheirBlocks)
{
    Open(Bus::Fieldbus, true);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int item, block, helpId;
        const char* title;
    } cases[] = {
        {43, 2, 0x2041D, "Transducer Block (Tag = TB_SDRX730)"},
        {47, 2, 0x2041D, "Transducer Block (Tag = TB_SDRX730)"},
        {48, 3, 0x2041E, "Analog Input Function Block (Tag = AI_LEVEL)"},
        {49, 4, 0x2041E, "Analog Input Function Block (Tag = AI_TEMP)"},  // the first one's help id
        {50, 5, 0x20420, "Proportional Integral Derivative Function Block (Tag = PID_1)"},
        {51, 6, 0x20421, "Input Selector Function Block (Tag = IS_1)"},
        {52, 7, 0x20422, "Output Splitter Function Block (Tag = OS_1)"},
        {53, 8, 0x20423, "Arithmetic Function Block (Tag = AR_1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(po->SelectItem(c.item));
        orvplat::PumpUntilIdle();
        auto* view = dynamic_cast<OrvFDT::DTMPOBasicView*>(po->OnGetCurrentView());
        ASSERT_TRUE(view && view->m_hWnd);
        EXPECT_EQ(po->OnGetPageType(), 2);  // the view kind of the function-block views
        EXPECT_EQ(po->OnGetCurrentItem(), c.item);
        EXPECT_EQ(view->GetHelpID(), c.helpId);
        const std::list<CString> names = view->GetCyclicParameters();
        ASSERT_FALSE(names.empty());
        CString first;
        first.Format("Block[%d].BlockTag", c.block);
        EXPECT_EQ(names.front(), first);

        view->ResetDrawnItems();
        ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(view->m_hWnd);
        ASSERT_FALSE(view->GetDrawnItems().empty());
        EXPECT_EQ(view->GetDrawnItems().front().kind, "BlockBox");
        EXPECT_EQ(view->GetDrawnItems().front().label, c.title);
    }
}

}  // namespace

// The hook table of the presentation object: device modules fill it by slot, so the slots must
// follow each other in their order, 1 to 40 in the framework's table and 41 to 50 in each frame
// dialog's. A virtual member's pointer carries its table offset (plus one) in this ABI.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "framework/orvfdt.h"

namespace {

using namespace OrvFDT;

// One virtual member's place in its class's table, in bytes from the start. An offset of -1 stands
// for a member that is not virtual.
struct Slot {
    const char* name;
    std::ptrdiff_t offset;
};

template <class M>
Slot At(const char* name, M member)
{
    // A member function pointer is two words here. The assertion stops the build on an ABI with
    // another size, where the copy into raw would not match the pointer.
    static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    // The language has no cast from a member pointer to an integer, so its bytes are copied out.
    std::memcpy(raw, &member, sizeof raw);
    // An odd first word is a table offset plus one: the third slot of a table with 8-byte entries
    // is stored as 17 and comes back as 16. An even first word is the address of a plain function
    // and gives -1, which ExpectConsecutive reports as not virtual.
    return Slot{name, (raw[0] & 1) ? raw[0] - 1 : -1};
}
// The name is also turned into a string, so a failure can say which member is out of place. The
// macro passes the bare member address, so where a signature has to be picked, as for
// OnDTMPOGetGroupRanges, At is called directly with a cast.
#define SLOT(cls, name) At(#name, &cls::name)

// Every slot is virtual and the next one in the table.
void ExpectConsecutive(const std::vector<Slot>& slots, int firstSlot)
{
    // The check is relative: a slot is compared with the one before it, and the first has no
    // predecessor. firstSlot only numbers the trace text and takes no part in the comparison.
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(firstSlot + static_cast<int>(i)) + " " + slots[i].name);
        // This ends the helper at the first member that is not virtual, because its -1 would make
        // the next distance meaningless. The calling test goes on after it.
        ASSERT_GE(slots[i].offset, 0) << "not virtual";
        if (i > 0)
            EXPECT_EQ(slots[i].offset, slots[i - 1].offset + static_cast<std::ptrdiff_t>(sizeof(void*)));
    }
}

TEST(HookTable, TheFrameworkSlotsOneToFortyFollowInTheirOrder)
{
    // The list is the expected order itself. Moving, inserting or removing a virtual member in
    // DTMPOHook shifts the offsets behind it, and the trace names the first slot that no longer
    // follows.
    ExpectConsecutive(
        {
            SLOT(DTMPOHook, OnDTMPOConstruct),
            SLOT(DTMPOHook, OnDTMPOInitialize),
            SLOT(DTMPOHook, OnDTMPOPrepare),
            SLOT(DTMPOHook, OnDTMPOMeasureData),
            SLOT(DTMPOHook, OnDTMPOUpdateData),
            SLOT(DTMPOHook, OnDTMPOOnlineStateChanged),
            SLOT(DTMPOHook, OnDTMPOCommandGroupLoaded),
            SLOT(DTMPOHook, OnDTMPODetachFromBO),
            SLOT(DTMPOHook, OnDTMPOExchangeParamProgress),
            SLOT(DTMPOHook, OnDTMPOStartTimer),
            SLOT(DTMPOHook, OnDTMPOStopTimer),
            SLOT(DTMPOHook, OnReconnectDone),
            SLOT(DTMPOHook, IsControlWindow),
            SLOT(DTMPOHook, GetControlItem),
            SLOT(DTMPOHook, GetUnknown),
            SLOT(DTMPOHook, GetModule),
            SLOT(DTMPOHook, GetResourceManager),
            SLOT(DTMPOHook, LoadResourceDLLs),
            SLOT(DTMPOHook, NotifyText),
            SLOT(DTMPOHook, OnUploadFinished),
            SLOT(DTMPOHook, OnDownloadFinished),
            SLOT(DTMPOHook, OnDeviceCommandFinished),
            SLOT(DTMPOHook, OnParamChangedPO),
            SLOT(DTMPOHook, OnDTMSettingChanged),
            SLOT(DTMPOHook, OnUploadStart),
            SLOT(DTMPOHook, OnDownloadStart),
            SLOT(DTMPOHook, OnConnectState),
            SLOT(DTMPOHook, OnCommunicationSetUploadFinished),
            SLOT(DTMPOHook, OnAfterConnectUploadStarted),
            SLOT(DTMPOHook, OnAfterConnectUploadFinished),
            SLOT(DTMPOHook, OnPrepareToReleaseCommunication),
            SLOT(DTMPOHook, OnSubExchangeDone),
            SLOT(DTMPOHook, OnCancelIODone),
            SLOT(DTMPOHook, OnInvokeFunction),
            SLOT(DTMPOHook, OnBOUpDownloadRequest),
            SLOT(DTMPOHook, OnTrendParameterHandling),
            SLOT(DTMPOHook, OnReceiveMessage),
            SLOT(DTMPOHook, OnSetAuditTrailCurrentFocus),
            SLOT(DTMPOHook, OnLockDataSet),
            SLOT(DTMPOHook, OnUnlockDataSet),
        },
        1);
    // The list above proves distances only. This pins its start to offset 0, so with 8-byte
    // pointers the fortieth slot lies at 39 * 8 = 312.
    EXPECT_EQ(At("first", &DTMPOHook::OnDTMPOConstruct).offset, 0);
}

TEST(HookTable, EachFrameDialogAddsItsSlotsFortyOneToFiftyInOrder)
{
    // The list starts anew at a dialog's own first slot, so the comparison covers the ten added
    // members and not the step from slot 40 to 41. The cast selects the OnDTMPOGetGroupRanges that
    // takes an item map.
    ExpectConsecutive(
        {
            SLOT(DTMPOStyleGuideDlg, OnDTMPOGetWindow),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOGetHeader),
            At("OnDTMPOGetGroupRanges",
               static_cast<bool (DTMPOStyleGuideDlg::*)(DTMPOItemMap&)>(&DTMPOStyleGuideDlg::OnDTMPOGetGroupRanges)),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOGetGroupDefaults),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOGetStatusItems),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOCreatePage),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOBuildTree),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOUpdateTree),
            SLOT(DTMPOStyleGuideDlg, OnDTMPOCreateView),
            SLOT(DTMPOStyleGuideDlg, OnDTMPORequest),
        },
        41);
    // The second dialog orders its ten slots differently: group ranges is 42 here and 43 in the
    // first dialog, and the two action transit hooks come last. Its OnDTMPOGetGroupRanges takes
    // two int references, so the cast differs as well.
    ExpectConsecutive(
        {
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOGetWindow),
            At("OnDTMPOGetGroupRanges", static_cast<bool (DTMPOStyleGuideDlg2::*)(int&, int&)>(
                                            &DTMPOStyleGuideDlg2::OnDTMPOGetGroupRanges)),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOGetGroupDefaults),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOCreatePage),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOBuildTree),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOUpdateTree),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOCreateView),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPORequest),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOPreActionTransit),
            SLOT(DTMPOStyleGuideDlg2, OnDTMPOPostActionTransit),
        },
        41);
}

}  // namespace

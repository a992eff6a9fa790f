/*
 * Runs the device wizards from a frame's tree, all on the one document m_XmtrDoc. OnDTMPOBuildTree
 * puts numbered items under four groups, and OnDTMPOCreateView turns such a number into a new
 * wizard with its dialog and page type. Items 51 and 52 go another way: OnDTMPOCreatePage makes
 * their pages, and OnDTMPOCreateView shows the page the host holds. The numbers in the group
 * ranges, the tree and the two switch points have to agree, so a new item touches each of them.
 */
#include "testwizards.h"

#include "base/pages/IdentifierPage.h"
#include "base/wizards/HartCalmA.h"
#include "base/wizards/HartMaintenance.h"
#include "base/wizards/HartRezero.h"
#include "base/wizards/HartTestOutput.h"
#include "base/wizards/OrvCalmA.h"
#include "base/wizards/WriteProtectDlg.h"
#include "base/wizards/XmtrTestOutput.h"

namespace {

// A group's own number and its last item's number bound its range: 1 and 6 cover the items 2 to 6.
// An item added past the end needs the last number raised too.
constexpr int kGroup = 1;
constexpr int kLastItem = 6;
constexpr int kWizardDialog = 256;
// The output tests and the calibrations of the loop current, each on its own dialog.
constexpr int kOutputGroup = 20;
constexpr int kOutputLastItem = 25;
constexpr int kTestOutputDialog = 257;
constexpr int kCalmADialog = 258;
constexpr int kHartCalmADialog = 259;
constexpr int kMaintenancePage = 10;  // the page type of maintenance wizards
// The HART operations, each on its own dialog.
constexpr int kHartGroup = 40;
constexpr int kHartLastItem = 43;
constexpr int kLoopTestDialog = 260;
constexpr int kRezeroDialog = 261;
constexpr int kCalibrationPage = 6;  // the page type of the wizards that rezero
// The library's identification pages, as item pages.
constexpr int kIdentGroup = 50;
constexpr int kIdentLastItem = 52;
constexpr int kIdentifierDialog = 253;
constexpr int kHartIdentifierDialog = 275;

}  // namespace

// The arguments are references to the caller's variables, so each is set or emptied; otherwise
// earlier text or a bitmap could stay in the header.
bool TestWizardPO::OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag)
{
    bitmap = nullptr;
    title = "Wizards";
    model.Empty();
    tag.Empty();
    return true;
}

// Each entry maps a group's number to its last item: 1 to 6, 20 to 25, 40 to 43 and 50 to 52. The
// ranges must not overlap, since an item number alone decides what is started.
bool TestWizardPO::OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges)
{
    ranges.RemoveAll();
    ranges.SetAt(kGroup, kLastItem);
    ranges.SetAt(kOutputGroup, kOutputLastItem);
    ranges.SetAt(kHartGroup, kHartLastItem);
    ranges.SetAt(kIdentGroup, kIdentLastItem);
    return true;
}

bool TestWizardPO::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    // No default: a wizard starts only when its item is chosen.
    defaults.RemoveAll();
    return true;
}

// The map is emptied before false is returned, so entries from an earlier use do not remain in it.
bool TestWizardPO::OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items)
{
    items.RemoveAll();
    return false;
}

// Both results are reset first, so an id other than 51 or 52 comes back with a null page and
// dialog 0. The new page passes to the caller through the reference; nothing here deletes it.
void TestWizardPO::OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId)
{
    page = nullptr;
    dlgId = 0;
    if (id == 51) {
        page = new CIdentifierPage(&m_XmtrDoc);
        dlgId = kIdentifierDialog;
    } else if (id == 52) {
        page = new CHartIdentifierPage(&m_XmtrDoc);
        dlgId = kHartIdentifierDialog;
    }
}

int TestWizardPO::OnDTMPOBuildTree(bool first, bool, bool)
{
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM group = nullptr;
    // The entry for group 1 marks the tree as built: a later call finds it and returns before any
    // item is inserted twice. The one lookup is enough because the four groups are inserted
    // together.
    if (!first || groups.Lookup(kGroup, group))
        return 1;
    group = OnInsertTreeItem("Maintenance", TVI_ROOT, kGroup, TVI_FIRST);
    OnInsertTreeItem("Write Protection", group, 2, nullptr);
    OnInsertTreeItem("Device Reset", group, 3, nullptr);
    OnInsertTreeItem("Self Test", group, 4, nullptr);
    OnInsertTreeItem("Return from Fixed Output", group, 5, nullptr);
    OnInsertTreeItem("Reset Configuration Changed Flag", group, 6, nullptr);
    // Recording the handle is what the lookup above relies on in the next call.
    groups.SetAt(kGroup, group);
    HTREEITEM output = OnInsertTreeItem("Output and Calibration", TVI_ROOT, kOutputGroup, nullptr);
    OnInsertTreeItem("Loop Test", output, 21, nullptr);
    OnInsertTreeItem("Digital Output Test", output, 22, nullptr);
    OnInsertTreeItem("Three Measurements Test", output, 23, nullptr);
    OnInsertTreeItem("mA Calibration", output, 24, nullptr);
    OnInsertTreeItem("Loop Current Trim", output, 25, nullptr);
    groups.SetAt(kOutputGroup, output);
    HTREEITEM hart = OnInsertTreeItem("HART Operations", TVI_ROOT, kHartGroup, nullptr);
    OnInsertTreeItem("Rezero", hart, 41, nullptr);
    OnInsertTreeItem("HART Loop Test", hart, 42, nullptr);
    OnInsertTreeItem("HART mA Loop Test", hart, 43, nullptr);
    groups.SetAt(kHartGroup, hart);
    HTREEITEM ident = OnInsertTreeItem("Identification", TVI_ROOT, kIdentGroup, nullptr);
    // These two are inserted as item pages, not tree items, and so match the ids that
    // OnDTMPOCreatePage serves.
    OnInsertItemPage("Identifier", ident, 51, nullptr);
    OnInsertItemPage("HART Identifier", ident, 52, nullptr);
    groups.SetAt(kIdentGroup, ident);
    return 1;
}

// The tree does not change once built, so there is nothing to update, and the reselect flag is
// left as the caller set it.
int TestWizardPO::OnDTMPOUpdateTree(bool, bool, bool, bool*) { return 0; }

// The defaults suit the maintenance wizards, and a case changes only what differs. Id 2 keeps
// dialog 256 and page type 10; id 41 takes dialog 261 and page type 6. Ids without a case, such as
// the group 20, start nothing, yet the result is still true.
bool TestWizardPO::OnDTMPOCreateView(int id)
{
    CQLM730Doc* doc = &m_XmtrDoc;
    CPropertyPage* wizard = nullptr;
    int dialog = kWizardDialog;
    int pageType = kMaintenancePage;
    switch (id) {
    case 2: wizard = new CWriteProtectDlg(doc); break;
    case 3: wizard = new CHartReset(doc); break;
    case 4: wizard = new CHartTestSelf(doc); break;
    case 5: wizard = new CHartRtnFailsafe(doc); break;
    case 6: wizard = new CHartResetConfigChangeFlag(doc); break;
    // The comma joins both assignments into one statement, so the dialog changes together with the
    // wizard it belongs to.
    case 21: wizard = new CXmtrTestMa(doc), dialog = kTestOutputDialog; break;
    case 22: wizard = new CXmtrTestDigital(doc), dialog = kTestOutputDialog; break;
    case 23: wizard = new CXmtrTestDigital3Meas(doc), dialog = kTestOutputDialog; break;
    case 24: wizard = new CXmtrCalmA(doc), dialog = kCalmADialog; break;
    case 25: wizard = new CHartCalmA(doc), dialog = kHartCalmADialog; break;
    case 41: wizard = new CHartRezero(doc), dialog = kRezeroDialog, pageType = kCalibrationPage; break;
    case 42: wizard = new CHartTestOutput(doc), dialog = kLoopTestDialog; break;
    case 43: wizard = new CXmtrHartTestMa(doc), dialog = kLoopTestDialog; break;
    // Both ids share this branch and leave wizard null, so the call after the switch is skipped.
    // When the host holds no page for the id, nothing is shown.
    case 51:
    case 52:
        // The item pages the host holds.
        if (CPropertyPage* page = OnGetPage(id))
            OnCreatePropertyPage(page, id == 51 ? kIdentifierDialog : kHartIdentifierDialog, 0, id, true, true);
        break;
    default: break;
    }
    if (wizard)
        OnCreatePropertyPage(wizard, dialog, pageType, id, false, true);
    return true;
}

// Only request 0 is answered, by writing into the caller's record, which must exist then. For
// other codes the record stays untouched.
void TestWizardPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (code == 0)
        record->value = 4;
}

#include "testwizards.h"

#include "base/wizards/HartCalmA.h"
#include "base/wizards/HartMaintenance.h"
#include "base/wizards/OrvCalmA.h"
#include "base/wizards/WriteProtectDlg.h"
#include "base/wizards/XmtrTestOutput.h"

namespace {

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

}  // namespace

bool TestWizardPO::OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag)
{
    bitmap = nullptr;
    title = "Wizards";
    model.Empty();
    tag.Empty();
    return true;
}

bool TestWizardPO::OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges)
{
    ranges.RemoveAll();
    ranges.SetAt(kGroup, kLastItem);
    ranges.SetAt(kOutputGroup, kOutputLastItem);
    return true;
}

bool TestWizardPO::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    // No default: a wizard starts only when its item is chosen.
    defaults.RemoveAll();
    return true;
}

bool TestWizardPO::OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items)
{
    items.RemoveAll();
    return false;
}

void TestWizardPO::OnDTMPOCreatePage(int, CPropertyPage*& page, int& dlgId)
{
    page = nullptr;
    dlgId = 0;
}

int TestWizardPO::OnDTMPOBuildTree(bool first, bool, bool)
{
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM group = nullptr;
    if (!first || groups.Lookup(kGroup, group))
        return 1;
    group = OnInsertTreeItem("Maintenance", TVI_ROOT, kGroup, TVI_FIRST);
    OnInsertTreeItem("Write Protection", group, 2, nullptr);
    OnInsertTreeItem("Device Reset", group, 3, nullptr);
    OnInsertTreeItem("Self Test", group, 4, nullptr);
    OnInsertTreeItem("Return from Fixed Output", group, 5, nullptr);
    OnInsertTreeItem("Reset Configuration Changed Flag", group, 6, nullptr);
    groups.SetAt(kGroup, group);
    HTREEITEM output = OnInsertTreeItem("Output and Calibration", TVI_ROOT, kOutputGroup, nullptr);
    OnInsertTreeItem("Loop Test", output, 21, nullptr);
    OnInsertTreeItem("Digital Output Test", output, 22, nullptr);
    OnInsertTreeItem("Three Measurements Test", output, 23, nullptr);
    OnInsertTreeItem("mA Calibration", output, 24, nullptr);
    OnInsertTreeItem("Loop Current Trim", output, 25, nullptr);
    groups.SetAt(kOutputGroup, output);
    return 1;
}

int TestWizardPO::OnDTMPOUpdateTree(bool, bool, bool, bool*) { return 0; }

bool TestWizardPO::OnDTMPOCreateView(int id)
{
    CQLM730Doc* doc = &m_XmtrDoc;
    CPropertyPage* wizard = nullptr;
    int dialog = kWizardDialog;
    switch (id) {
    case 2: wizard = new CWriteProtectDlg(doc); break;
    case 3: wizard = new CHartReset(doc); break;
    case 4: wizard = new CHartTestSelf(doc); break;
    case 5: wizard = new CHartRtnFailsafe(doc); break;
    case 6: wizard = new CHartResetConfigChangeFlag(doc); break;
    case 21: wizard = new CXmtrTestMa(doc), dialog = kTestOutputDialog; break;
    case 22: wizard = new CXmtrTestDigital(doc), dialog = kTestOutputDialog; break;
    case 23: wizard = new CXmtrTestDigital3Meas(doc), dialog = kTestOutputDialog; break;
    case 24: wizard = new CXmtrCalmA(doc), dialog = kCalmADialog; break;
    case 25: wizard = new CHartCalmA(doc), dialog = kHartCalmADialog; break;
    default: break;
    }
    if (wizard)
        OnCreatePropertyPage(wizard, dialog, kMaintenancePage, id, false, true);
    return true;
}

void TestWizardPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (code == 0)
        record->value = 4;
}

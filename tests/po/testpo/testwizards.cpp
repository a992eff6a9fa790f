#include "testwizards.h"

#include "base/wizards/HartMaintenance.h"
#include "base/wizards/WriteProtectDlg.h"

namespace {

constexpr int kGroup = 1;
constexpr int kLastItem = 6;
constexpr int kWizardDialog = 256;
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
    return 1;
}

int TestWizardPO::OnDTMPOUpdateTree(bool, bool, bool, bool*) { return 0; }

bool TestWizardPO::OnDTMPOCreateView(int id)
{
    CQLM730Doc* doc = &m_XmtrDoc;
    CPropertyPage* wizard = nullptr;
    switch (id) {
    case 2: wizard = new CWriteProtectDlg(doc); break;
    case 3: wizard = new CHartReset(doc); break;
    case 4: wizard = new CHartTestSelf(doc); break;
    case 5: wizard = new CHartRtnFailsafe(doc); break;
    case 6: wizard = new CHartResetConfigChangeFlag(doc); break;
    default: break;
    }
    if (wizard)
        OnCreatePropertyPage(wizard, kWizardDialog, kMaintenancePage, id, false, true);
    return true;
}

void TestWizardPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (code == 0)
        record->value = 4;
}

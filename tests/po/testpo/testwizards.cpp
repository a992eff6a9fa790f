#include "testwizards.h"

#include "base/pages/IdentifierPage.h"
#include "base/wizards/HartMaintenance.h"
#include "base/wizards/HartRezero.h"
#include "base/wizards/HartTestOutput.h"
#include "base/wizards/WriteProtectDlg.h"

namespace {

constexpr int kGroup = 1;
constexpr int kLastItem = 6;
constexpr int kWizardDialog = 256;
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

bool TestWizardPO::OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items)
{
    items.RemoveAll();
    return false;
}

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
    if (!first || groups.Lookup(kGroup, group))
        return 1;
    group = OnInsertTreeItem("Maintenance", TVI_ROOT, kGroup, TVI_FIRST);
    OnInsertTreeItem("Write Protection", group, 2, nullptr);
    OnInsertTreeItem("Device Reset", group, 3, nullptr);
    OnInsertTreeItem("Self Test", group, 4, nullptr);
    OnInsertTreeItem("Return from Fixed Output", group, 5, nullptr);
    OnInsertTreeItem("Reset Configuration Changed Flag", group, 6, nullptr);
    groups.SetAt(kGroup, group);
    HTREEITEM hart = OnInsertTreeItem("HART Operations", TVI_ROOT, kHartGroup, nullptr);
    OnInsertTreeItem("Rezero", hart, 41, nullptr);
    OnInsertTreeItem("HART Loop Test", hart, 42, nullptr);
    OnInsertTreeItem("HART mA Loop Test", hart, 43, nullptr);
    groups.SetAt(kHartGroup, hart);
    HTREEITEM ident = OnInsertTreeItem("Identification", TVI_ROOT, kIdentGroup, nullptr);
    OnInsertItemPage("Identifier", ident, 51, nullptr);
    OnInsertItemPage("HART Identifier", ident, 52, nullptr);
    groups.SetAt(kIdentGroup, ident);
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
    if (wizard) {
        OnCreatePropertyPage(wizard, kWizardDialog, kMaintenancePage, id, false, true);
        return true;
    }
    switch (id) {
    case 41:
        OnCreatePropertyPage(new CHartRezero(doc), kRezeroDialog, kCalibrationPage, id, false, true);
        break;
    case 42:
    case 43: {
        CHartTestOutput* test = id == 42 ? new CHartTestOutput(doc) : new CXmtrHartTestMa(doc);
        OnCreatePropertyPage(test, kLoopTestDialog, kMaintenancePage, id, false, true);
        break;
    }
    case 51:
    case 52:
        if (CPropertyPage* page = OnGetPage(id))
            OnCreatePropertyPage(page, id == 51 ? kIdentifierDialog : kHartIdentifierDialog, 0, id, true, true);
        break;
    default:
        break;
    }
    return true;
}

void TestWizardPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (code == 0)
        record->value = 4;
}

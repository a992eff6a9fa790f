// The settings presentation object: its tree group tables, page factory, tree, view factory
// and requests.
#include "dtm/core/QLM730PO2OCX.h"

#include <new>

#include "base/pages/LogMessageView.h"
#include "platform/mfc/modulestate.h"

namespace {

// The navigation items.
constexpr int kSettingsGroup = 1;
constexpr int kPreSetting = 2;
constexpr int kUpdateCycle = 3;
constexpr int kMessagesGroup = 20;
constexpr int kLogMessage = 21;

// Dialog templates of the two settings pages and of the log message view.
constexpr int kPreSettingDialog = 1043;
constexpr int kUpdateCycleDialog = 1086;
constexpr int kLogMessageDialog = 289;

// Page types the frame dialog is told.
constexpr int kParameterizationPage = 0;
constexpr int kDiagnosisPage = 3;

// Request codes and the sub-code of a log text.
constexpr int kRequestSettingChanged = 7;
constexpr int kRequestMessage = 8;
constexpr int kSubCodeLogText = 7;

}  // namespace

// ---- tree groups --------------------------------------------------------------------------------

bool QLM730PO2OCX::OnDTMPOGetGroupRanges(int& first, int& last)
{
    first = kSettingsGroup;
    last = kUpdateCycle;
    return true;
}

bool QLM730PO2OCX::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    defaults.RemoveAll();
    defaults.SetAt(kSettingsGroup, kPreSetting);
    defaults.SetAt(kMessagesGroup, kLogMessage);
    return true;
}

// ---- page factory, tree -------------------------------------------------------------------------

void QLM730PO2OCX::OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId)
{
    page = nullptr;
    dlgId = 0;
    if (id == kPreSetting)
        dlgId = kPreSettingDialog;
    else if (id == kUpdateCycle)
        dlgId = kUpdateCycleDialog;
    else
        return;
    // The dialog stays named when the page cannot be made.
    page = NewSettingsPage(id, &m_XmtrDoc, this);
}

int QLM730PO2OCX::OnDTMPOBuildTree(bool, bool, bool)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM settings = nullptr;
    HTREEITEM messages = nullptr;
    groups.Lookup(kSettingsGroup, settings);
    groups.Lookup(kMessagesGroup, messages);
    // The settings pages are always made anew; the messages stay with their log page.
    if (settings)
        OnDeleteItemPage(settings, kSettingsGroup);
    if (!settings) {
        settings = OnInsertTreeItem("SETTINGS", TVI_ROOT, kSettingsGroup, TVI_LAST);
        OnInsertItemPage("Pre-Setting", settings, kPreSetting, TVI_LAST);
        OnInsertItemPage("Update Cycle", settings, kUpdateCycle, TVI_LAST);
    }
    if (!messages) {
        messages = OnInsertTreeItem("MESSAGES", TVI_ROOT, kMessagesGroup, TVI_LAST);
        OnInsertTreeItem("Log Message", messages, kLogMessage, TVI_LAST);
    }
    groups.SetAt(kSettingsGroup, settings);
    groups.SetAt(kMessagesGroup, messages);
    return 1;
}

int QLM730PO2OCX::OnDTMPOUpdateTree(bool, bool, bool, bool*) { return 0; }

// ---- view factory -------------------------------------------------------------------------------

bool QLM730PO2OCX::OnDTMPOCreateView(int id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const auto showItemPage = [this](int item, int dialog) {
        if (CPropertyPage* page = OnGetPage(item))
            OnCreatePropertyPage(page, dialog, kParameterizationPage, true, true, true);
    };
    switch (id) {
    case kSettingsGroup:
    case kPreSetting:
        showItemPage(kPreSetting, kPreSettingDialog);
        break;
    case kUpdateCycle:
        showItemPage(kUpdateCycle, kUpdateCycleDialog);
        break;
    case kMessagesGroup:
    case kLogMessage:
        if (CLogMessageView* view = new (std::nothrow) CLogMessageView(&m_XmtrDoc))
            OnCreatePropertyPage(view, kLogMessageDialog, kDiagnosisPage, false, false, true);
        break;
    default:
        break;
    }
    return true;
}

// ---- requests -----------------------------------------------------------------------------------

void QLM730PO2OCX::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (code == kRequestSettingChanged) {
        OnDTMPOWindowUpdate(0);
        // A released document has no presentation object left to tell.
        if (OrvFDT::DTMPO* po = m_XmtrDoc.GetPO())
            po->DTMSettingChanged();
    } else if (code == kRequestMessage && record && record->value == kSubCodeLogText) {
        if (auto* log = dynamic_cast<CLogMessageView*>(OnGetCurrentPage()))
            log->OnReceiveMessage(record->text);
    }
}

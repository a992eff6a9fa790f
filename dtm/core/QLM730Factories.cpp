// The page factory (the property page of an item page, made while the tree is built) and the
// view factory (what a selected item shows). An item whose page, view or wizard class is not
// here yet leaves the framework's page area empty.
#include <new>

#include "base/pages/DeviceCommand.h"
#include "base/pages/LinkObject.h"
#include "base/pages/ParameterList.h"
#include "base/pages/StatusList.h"
#include "base/pages/TrendViewPage.h"
#include "dtm/core/QLM730POOCX.h"
#include "dtm/diagnostics/QLM730FFBlockViews.h"
#include "dtm/pages/X730AlarmLevelPage.h"
#include "dtm/pages/X730AlarmMapPage.h"
#include "dtm/pages/X730CharacterizationPage.h"
#include "dtm/pages/X730DevicePage.h"
#include "dtm/pages/X730FacFingerPrint.h"
#include "dtm/pages/X730FFIdentifierPage.h"
#include "dtm/pages/X730FailurePage.h"
#include "dtm/pages/X730IdentifierPage.h"
#include "dtm/pages/X730InputPage.h"
#include "dtm/pages/X730LCDPage.h"
#include "dtm/pages/X730OutputPage.h"
#include "dtm/pages/X730RangeLimitPage.h"
#include "dtm/pages/X730SensorPage.h"
#include "platform/mfc/modulestate.h"

namespace {

// The parameterization item page (n of 2 to 13) an asked id shows: the group item 1 shows the
// identifier, the factory twins their parameterization page; 0 for any other id.
int PageShownFor(int id)
{
    if (id == 1)
        return 2;
    if (id >= 2 && id <= 13)
        return id;
    for (int n = 2; n <= 13; ++n)
        if (n != 12 && QLM730POOCX::ItemOfPage(n, true) == id)
            return n;
    return 0;
}

// The dialog of item page n, by bus and sensor code.
int PageDialog(int n, bool fieldbus, int sensorCode)
{
    switch (n) {
    case 2: return fieldbus ? 1081 : 1012;
    case 3: return 1009;
    case 4: return 281;
    case 5: return 1010;
    case 6: return 1084;
    case 7: return 1013;
    case 8: return 1014;
    case 9: return sensorCode == 12 ? 1018 : sensorCode == 18 ? 1020 : 0;
    case 10: return 1022;
    case 11: return 1023;
    case 12: return 1080;
    case 13: return 1044;
    default: return 0;
    }
}

// The function-block view of an item with its view id; null for any other item (and when the
// view cannot be made).
CView* NewBlockView(int id, CQLM730Doc& doc, int& viewId)
{
    switch (id) {
    case 43:
    case 47: viewId = 1053; return new (std::nothrow) CQLM730FFTDBlockView(&doc);
    case 48: viewId = 1054; return new (std::nothrow) CQLM730FFAIBlockView(&doc);
    case 49: viewId = 1055; return new (std::nothrow) CQLM730FFAI2BlockView(&doc);
    case 50: viewId = 1056; return new (std::nothrow) CQLM730FFPIDBlockView(&doc);
    case 51: viewId = 1057; return new (std::nothrow) CQLM730FFISBlockView(&doc);
    case 52: viewId = 1058; return new (std::nothrow) CQLM730FFOSBlockView(&doc);
    case 53: viewId = 1059; return new (std::nothrow) CQLM730FFARBlockView(&doc);
    default: return nullptr;
    }
}

}  // namespace

void QLM730POOCX::OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId)
{
    // The item pages join here with their classes; a failed allocation still names the dialog.
    page = nullptr;
    dlgId = 0;
    switch (id) {
    case 2:
    case 174:
        if (m_XmtrDoc.IsRunningWithFFh1()) {
            page = new (std::nothrow) CX730FFIdentifierPage(&m_XmtrDoc);
            dlgId = CX730FFIdentifierPage::kDialogId;
        } else {
            page = new (std::nothrow) CX730IdentifierPage(&m_XmtrDoc);
            dlgId = CX730IdentifierPage::kDialogId;
        }
        break;
    case 3:
    case 175:
        page = new (std::nothrow) CX730InputPage(&m_XmtrDoc, this);
        dlgId = CX730InputPage::kDialogId;
        break;
    case 4:
    case 176:
        if (m_XmtrDoc.IsRunningWithFFh1())
            page = new (std::nothrow) C730CharacterizationFFPage(&m_XmtrDoc);
        else
            page = new (std::nothrow) C730CharacterizationPage(&m_XmtrDoc);
        dlgId = C730CharacterizationPage::kDialogId;
        break;
    case 5:
    case 177:
        page = new (std::nothrow) CX730OutputPage(&m_XmtrDoc, this);
        dlgId = CX730OutputPage::kDialogId;
        break;
    case 6:
    case 178:
        page = new (std::nothrow) CX730RangeLimitPage(&m_XmtrDoc, this);
        dlgId = CX730RangeLimitPage::kDialogId;
        break;
    case 7:
    case 179:
        page = new (std::nothrow) CX730FailurePage(&m_XmtrDoc, this);
        dlgId = CX730FailurePage::kDialogId;
        break;
    case 8:
    case 180:
        page = new (std::nothrow) CX730DevicePage(&m_XmtrDoc);
        dlgId = CX730DevicePage::kDialogId;
        break;
    case 9:
    case 172:
        // The page of the sensor variant; the construction rows are editable while the factory
        // tree is open.
        if (m_XmtrDoc.m_nSensorCode == 12) {
            page = new (std::nothrow) CX730SASensorPage(&m_XmtrDoc, this, OnGetFactoryOpen());
            dlgId = CX730SASensorPage::kDialogId;
        } else if (m_XmtrDoc.m_nSensorCode == 18) {
            page = new (std::nothrow) CX730SBSensorPage(&m_XmtrDoc, this, OnGetFactoryOpen());
            dlgId = CX730SBSensorPage::kDialogId;
        }
        break;
    case 11:
    case 181:
        page = new (std::nothrow) CX730AlarmLevelPage(&m_XmtrDoc, this);
        dlgId = CX730AlarmLevelPage::kDialogId;
        break;
    case 12:
        page = new (std::nothrow) CX730AlarmMapPage(&m_XmtrDoc);
        dlgId = CX730AlarmMapPage::kDialogId;
        break;
    case 13:
    case 182:
        page = new (std::nothrow) CX730LCDPage(&m_XmtrDoc);
        dlgId = CX730LCDPage::kDialogId;
        break;
    default:
        break;
    }
}

bool QLM730POOCX::OnDTMPOCreateView(int id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const bool factory = OnGetFactoryOpen();

    // Item pages: the page the tree holds for the group it shows, whatever id was asked.
    if (id == 170 || id == 171) {
        if (CPropertyPage* page = OnGetPage(171))
            OnCreatePropertyPage(page, 1005, 14, id, true, true);
        return true;
    }
    if (const int n = PageShownFor(id)) {
        const bool sensorPage = n == 9 || n == 10;
        const int type = n == 12 ? 0 : factory ? (sensorPage ? 15 : 14) : (sensorPage ? 13 : 0);
        if (CPropertyPage* page = OnGetPage(ItemOfPage(n, factory)))
            OnCreatePropertyPage(page, PageDialog(n, m_XmtrDoc.IsRunningWithFFh1(), m_XmtrDoc.m_nSensorCode), type, id,
                                 true, true);
        return true;
    }
    // The function-block views.
    int viewId = 0;
    if (CView* view = NewBlockView(id, m_XmtrDoc, viewId)) {
        OnCreateScrollView(view, viewId, 2, id);
        return true;
    }
    // Pages made for the selection; the list pages on the grid control take the sixth flag false.
    // Further views and the wizards join here with their classes.
    const auto show = [&](CPropertyPage* page, int dialog, int type, bool sixth) {
        if (page)
            OnCreatePropertyPage(page, dialog, type, id, false, sixth);
    };
    switch (id) {
    case 46: show(new (std::nothrow) CLinkObject(&m_XmtrDoc), 288, 3, false); break;
    case 54: show(new (std::nothrow) CTrendViewPage(&m_XmtrDoc), 285, 8, true); break;
    case 55: show(new (std::nothrow) CStatusList(&m_XmtrDoc), 287, 3, false); break;
    case 132: show(new (std::nothrow) CParameterList(&m_XmtrDoc), 286, 9, false); break;
    case 144: show(new (std::nothrow) CDeviceCommand(&m_XmtrDoc), 291, 11, true); break;
    case 183:
        show(new (std::nothrow) CX730FacFingerPrint(&m_XmtrDoc, this), CX730FacFingerPrint::kDialogId,
             CX730FacFingerPrint::kPageType, true);
        break;
    default: break;
    }
    return true;
}

// The classes of the settings item pages: the pre-setting page for item 2, the update-cycle page
// for item 3, each on the document with the presentation object as its page host.
#include <new>

#include "dtm/core/QLM730PO2OCX.h"
#include "dtm/pages/X730PreSettingPage.h"
#include "dtm/pages/X730UpdateCyclePage.h"

CPropertyPage* NewSettingsPage(int itemId, CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host)
{
    switch (itemId) {
    case 2: return new (std::nothrow) CX730PreSettingPage(doc, host);
    case 3: return new (std::nothrow) CX730UpdateCyclePage(doc, host);
    default: return nullptr;
    }
}

// The classes of the settings item pages. The pre-setting and update-cycle pages are not part
// of the module yet, so their items get no page: the framework shows an empty page area.
#include "dtm/core/QLM730PO2OCX.h"

CPropertyPage* NewSettingsPage(int, CQLM730Doc*, OrvFDT::DTMPOStyleGuideDlg2*) { return nullptr; }

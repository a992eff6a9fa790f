/*
 * Supplies the runtime class and an empty message map for DTMPOStatusDlg.
 */
#include "framework/po/dtmpostatusdlg.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOStatusDlg, DTMPOPropertyPage)

BEGIN_MESSAGE_MAP(DTMPOStatusDlg, DTMPOPropertyPage)
END_MESSAGE_MAP()

}  // namespace OrvFDT

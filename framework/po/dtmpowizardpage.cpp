/*
 * Supplies the runtime class and an empty message map for DTMPOWizardPage.
 */
#include "framework/po/dtmpowizardpage.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOWizardPage, DTMPOPropertyPage)

BEGIN_MESSAGE_MAP(DTMPOWizardPage, DTMPOPropertyPage)
END_MESSAGE_MAP()

}  // namespace OrvFDT

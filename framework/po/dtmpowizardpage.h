// The page base of the wizards: a page that fills and applies nothing of its own and can
// start over.
#pragma once

#include "framework/po/dtmpopropertypage.h"

namespace OrvFDT {

class DTMPOWizardPage : public DTMPOPropertyPage {
    DECLARE_DYNAMIC(DTMPOWizardPage)
public:
    DTMPOWizardPage(FDTXmtrDoc* doc, UINT dlgId, UINT captionId) : DTMPOPropertyPage(doc, dlgId, captionId) {}
    ~DTMPOWizardPage() override {}

    void SetValues() override {}
    void UpdateDocument() override {}
    // Runs the page's own initialisation again (through the virtual table, so a wizard's
    // override starts it over) without creating the window anew.
    virtual void Restart() { OnInitDialog(); }

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace OrvFDT

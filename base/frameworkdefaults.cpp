// The default bodies of the framework's page and view bases, compiled into this library and
// exported under their class-qualified names, so that a page or view derived in any
// deliverable links the same bodies.
//
// The bodies are inline in the framework's headers (the framework's own virtual tables need
// them there). Here one class per base that overrides none of the defaults has its key
// function, so its virtual table, and every default it names, is emitted in this library;
// this file is built without inlining so that the constructors and destructors it chains
// are emitted as well. The non-virtual defaults are emitted by taking their addresses. The
// classes themselves stay hidden: only the framework's names are exported.
#include "framework/po/dtmposcrollview.h"
#include "framework/po/dtmpostatusdlg.h"
#include "framework/po/dtmpowizardpage.h"

namespace OrvFDTBase::defaults {

using OrvFDT::DTMPOPropertyPage;
using OrvFDT::DTMPOScrollView;
using OrvFDT::DTMPOStatusDlg;
using OrvFDT::DTMPOWizardPage;

class __attribute__((visibility("hidden"))) PropertyPage : public DTMPOPropertyPage {
public:
    PropertyPage();
    void SetValues() override;
    void UpdateDocument() override;
};

class __attribute__((visibility("hidden"))) WizardPage : public DTMPOWizardPage {
public:
    WizardPage();
    void OnStopTest() override;
};

class __attribute__((visibility("hidden"))) StatusDlg : public DTMPOStatusDlg {
public:
    StatusDlg();
    void SetValues() override;
};

class __attribute__((visibility("hidden"))) ScrollView : public DTMPOScrollView {
public:
    ScrollView();
    void OnDraw(CDC* pDC) override;
};

// Key functions: each class's virtual table lands here.
void PropertyPage::SetValues() {}
void PropertyPage::UpdateDocument() {}
void WizardPage::OnStopTest() { DTMPOWizardPage::OnStopTest(); }
void StatusDlg::SetValues() {}
void ScrollView::OnDraw(CDC*) {}

PropertyPage::PropertyPage() : DTMPOPropertyPage(nullptr, 0, 0) {}
WizardPage::WizardPage() : DTMPOWizardPage(nullptr, 0, 0) {}
StatusDlg::StatusDlg() : DTMPOStatusDlg(nullptr, 0, 0) {}
ScrollView::ScrollView() : DTMPOScrollView(nullptr) {}

struct NonVirtualDefaults {
    void (DTMPOPropertyPage::*setHelpID)(int);
    int (DTMPOPropertyPage::*getHelpID)() const;
    void (DTMPOStatusDlg::*statusDlgEnd)();
    void (DTMPOScrollView::*viewSetHelpID)(int);
    int (DTMPOScrollView::*viewGetHelpID)() const;
};

[[gnu::used]] const NonVirtualDefaults kNonVirtualDefaults = {
    &DTMPOPropertyPage::SetHelpID, &DTMPOPropertyPage::GetHelpID, &DTMPOStatusDlg::StatusDlgEnd,
    &DTMPOScrollView::SetHelpID,   &DTMPOScrollView::GetHelpID,
};

}  // namespace OrvFDTBase::defaults

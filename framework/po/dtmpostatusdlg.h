// The page base of the status pages: it writes nothing into the document and names no
// parameters of its own; every status page supplies SetValues.
#pragma once

#include "OrvFdt2.h"
#include "framework/po/dtmpopropertypage.h"

namespace OrvFDT {

class DTMPOStatusDlg : public DTMPOPropertyPage {
    DECLARE_DYNAMIC(DTMPOStatusDlg)
public:
    DTMPOStatusDlg(FDTXmtrDoc* doc, UINT dlgId, UINT captionId) : DTMPOPropertyPage(doc, dlgId, captionId) {}
    ~DTMPOStatusDlg() override {}

    void UpdateDocument() override {}
    std::list<CString> GetStatusParameters() override { return {}; }
    std::list<CString> GetConfiguredParameters() override { return {}; }

    void StatusDlgEnd() {}

    // A parameter of the business object changed (IDtmOrvPO::OnParamChanged, handed on to the
    // page shown); a page that lists parameters refreshes it. The last virtual slot.
    virtual void OnParamChangedPO(LPWSTR, databaseSource, VARIANT, LPWSTR, paramStatus, LPWSTR, paramStatus) {}

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace OrvFDT

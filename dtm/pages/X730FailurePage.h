// The configuration page "Failsafe" (dialog 1013): five bits of the fault byte FAULTS as check
// boxes and three bits of the fail-safe control byte FSCTRL as choices; every Apply also sets the
// fail-safe level FSLEVEL to 0. The bits the page does not show go back as 0. The choice of
// FSCTRL bit 0 is never shown: it keeps the value read.
#pragma once

#include "dtm/pages/X730ConfigPage.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}

class CX730FailurePage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1013;

    // The page host is not kept: the page notifies no one.
    CX730FailurePage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730FailurePage() override;

    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnClickFault(UINT id);
    afx_msg void OnClickFailsafeAction();
    afx_msg void OnClickSecondChoice();
    afx_msg void OnSelectThirdChoice();

    DECLARE_MESSAGE_MAP()

private:
    int m_nFault1;
    int m_nFault4;
    int m_nFault5;
    int m_nFault6;
    int m_nFault7;
    int m_nFailsafeAction;  // 0: FSCTRL bit 0 set
    float m_fFailsafeLevel;
    BYTE m_byFailsafeControl;
    int m_nSecondChoice;  // FSCTRL bit 7
    int m_nThirdChoice;   // FSCTRL bit 1, the list position of 4108
};

// The DTM settings page "Update Cycle" (dialog 1086) of the settings presentation object: four
// update cycles of this DTM instance, 1 to 15 each, kept in bits 8 to 23 of the DTM setting word
// (cycle 1 in the lowest four bits; cycle 2 shown on FOUNDATION Fieldbus H1 only), and the
// framework's request block size. The edits take entries off line only; the spins stay usable.
#pragma once

#include "dtm/pages/X730ConfigPage.h"
#include "platform/mfc/controls.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg2;
}
class QLM730PO2OCX;

class CX730UpdateCyclePage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1086;
    static constexpr int kCycles = 4;
    static constexpr int kMinCycle = 1;
    static constexpr int kMaxCycle = 15;

    // The page host is the settings presentation object; without it the page reads and writes
    // no setting.
    CX730UpdateCyclePage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host);
    ~CX730UpdateCyclePage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;
    void OnOnlineStateChanged(bool online) override;

    // The setting word with bits 8 to 23 replaced by the cycles, cycle 1 lowest; a cycle
    // outside 1 to 15 keeps its four bits.
    static DWORD WithCycles(DWORD word, const int (&cycles)[kCycles]);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // The page's own scrolling; a spin button's scrolling stays with the spin button.
    afx_msg LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void OnChangeCycle1();
    afx_msg void OnChangeCycle2();
    afx_msg void OnChangeCycle3();
    afx_msg void OnChangeCycle4();
    afx_msg void OnChangeRequestBlockSize();

    DECLARE_MESSAGE_MAP()

private:
    void ChangeCycle(int index);

    QLM730PO2OCX* m_pPO;
    int m_nCycle[kCycles];
    CSpinButtonCtrl m_spinCycle[kCycles];
    int m_nRequestBlockSize;
    DWORD m_dwSetting;
};

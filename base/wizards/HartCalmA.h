// The loop current trim against a reference meter: the output is held at 4.0 mA and then at
// 20.0 mA, the engineer types the current the meter shows and Apply (2101) writes it as the zero
// trim ("TPV_ZERO") and the gain trim ("TPV_GAIN"). Over HART the wizard writes parameters
// ("FPV_CL" holds the current), over the other buses it sends the calibration commands.
//
// Dialog 259: the points 2102 (4 mA) and 2103 (20 mA), which only show the point in work, the
// meter reading 2107 and Apply 2101.
#pragma once

#include "base/wizards/OrvOperationWizard.h"

class CHartCalmA : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartCalmA)
public:
    enum TypeFunctionOutcome { functionDone = 0, functionFailed = 1 };

    explicit CHartCalmA(OrvFDT::FDTXmtrDoc* pDoc);

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // A current this wizard fixed is released (with the retry of the fixed-current release),
    // so that a wizard left mid-trim does not leave the loop current fixed.
    void Abort() override;

    // Main message and output for the trim point; the reading is taken while it waits.
    virtual int SetCalibratePrompt();

    TypeFunctionOutcome SetupToAdjustSignal(float mA);
    int ExitFPVCurrentMode();
    int DisableControls();

    int GetTrimPoint() const { return m_nTrimPoint; }
    int IsCurrentFixed() const { return m_bFixedCurrent; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnOrvwizApply();
    afx_msg void OnCalibrateFunction();

    DECLARE_MESSAGE_MAP()

    float m_fMeasuredCurrent = 0.0f;
    CEdit m_ctlCurrent;
    CButton m_ctlApply;
    int m_nTrimPoint = 0;
    int m_bFixedCurrent = 0;
};

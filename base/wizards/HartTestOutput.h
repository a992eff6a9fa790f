// The HART loop test: the engineer forces the loop current to values within limits, sees the
// current the device then measures ("PV_MA") and the output is released at the end or on abort.
//
//   CHartTestOutput   the loop test (dialog 260); the upper limit is 22 mA on devices of type
//                     code 18 from firmware revision 8
//   CXmtrHartTestMa   its mA variant with the limits 3.7 to 21 mA, help id 0x20104
//
// Over HART a setpoint is written as "FPV_CL" and read back; over the other buses it is sent
// as the loop current override, a fraction of the 4-20 mA span, in local mode. Once a forcing
// write has gone out the output counts as forced until the release succeeds: Abort releases
// it, and so does the page when it goes while the output is forced.
#pragma once

#include "base/wizards/OrvOperationWizard.h"

class CHartTestOutput : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartTestOutput)
public:
    // Only 0 and any other value are told apart.
    enum TestType { testMilliAmp = 0, testOther = 1 };

    explicit CHartTestOutput(OrvFDT::FDTXmtrDoc* pDoc, TestType testType = testMilliAmp, float upperLimit = 21.0f,
                             float lowerLimit = 3.7f, bool initialLoad = false);
    ~CHartTestOutput() override;

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // Releases the output first.
    void Abort() override;

    virtual int RestoreParameters();
    virtual int SetMeasurementRange();
    virtual int SetTestPrompt(int show);
    virtual void OnApplyTestOutput();

    int EnableControls(int enable);

    float GetUpperLimit() const { return m_fUpperLimit; }
    float GetLowerLimit() const { return m_fLowerLimit; }
    float GetReadBack() const { return m_fReadBack; }
    int IsOutputSet() const { return m_bOutputSet; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The host lets the page go while the output is forced: released as an abort would.
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // Hides Cancel and Help and starts the steps.
    void StartSteps();

private:
    // After a write that failed: Continue and Apply disabled.
    void ApplyFailed();
    // The current the device measures into the read-back; 34420 through the frame when it cannot.
    bool ReadBack(const CString& failure);

    CString m_strRange;
    CString m_strUnit;
    CEdit m_ctlReadBack;
    CEdit m_ctlSetpoint;
    CButton m_ctlApply;
    CStatic m_ctlRange;
    int m_nTestType;
    float m_fUpperLimit;
    float m_fLowerLimit;
    float m_fSetpoint = 0.0f;
    float m_fReadBack = 0.0f;
    int m_bOutputSet = 0;
    // A forcing write went out and no release has succeeded since.
    bool m_bOutputForced = false;
};

class CXmtrHartTestMa : public CHartTestOutput {
    DECLARE_DYNAMIC(CXmtrHartTestMa)
public:
    explicit CXmtrHartTestMa(OrvFDT::FDTXmtrDoc* pDoc);
    ~CXmtrHartTestMa() override;

    // Without the caption and the setpoint labels of the loop test.
    BOOL OnInitDialog() override;
    int SetMeasurementRange() override;

private:
    CString m_strText;
};

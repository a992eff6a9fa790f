// The 4-20 mA output calibration (trim): the output is driven to its 4 mA or its 20 mA point,
// the user compares it with a meter and moves it by the step chosen with the spin (2105) until
// they match (Apply, 2101); the trim accumulated at each point is then stored in the device.
// CXmtrCalmA is the transmitter's, on its count parameters.
//
// Dialog 258: step edit 2107 with spin 2105, total 2106, Apply 2101, the points 2102 (4 mA) and
// 2103 (20 mA) and the third function 2104, shown only when the wizard is made with it.
#pragma once

#include "base/wizards/OrvOperationWizard.h"
#include "platform/mfc/collections.h"

class COrvCalmA : public COrvOperationWizard {
    DECLARE_DYNAMIC(COrvCalmA)
public:
    enum SelectedFunction {
        function4mA = 0,
        function20mA = 1,
        functionThird = 2,  // no trim: the total shows 0.0 and Apply does nothing
    };
    enum TypeFunctionOutcome { functionDone = 0, functionFailed = 1 };

    // thirdFunction: radio 2104 is offered and the calibration prompt says so.
    COrvCalmA(OrvFDT::FDTXmtrDoc* pDoc, int thirdFunction);
    ~COrvCalmA() override;

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // The device back on line when the wizard changed its mode.
    void Abort() override;

    // ---- the concrete calibration's operations, in this order
    virtual int UploadParameters();
    virtual int RestoreParameters();
    virtual int WriteCalibration();
    // The default steps: -0.5, -0.05, -0.005, 0.005, 0.05, 0.5 mA.
    virtual int InitStepValues();
    virtual int SetCalibratePrompt();
    virtual int VerifyCalibrationPrompt();
    // Moves the output of the selected point by 'step' mA.
    virtual TypeFunctionOutcome ApplyStep(float step);
    // The output to 0 % (100 %) of its range and, when the point has a trim, on by the trim.
    virtual TypeFunctionOutcome SetupToAdjust4mASignal();
    virtual TypeFunctionOutcome SetupToAdjust20mASignal();
    virtual int IsValidMaSettings();
    virtual int ResetMaParameters();

    void SetIncrementalSteps(const CArray<float>& steps);
    // Leaves the table as it is for no values.
    void SetIncrementalSteps(const float* values, int count);
    int InitControls();
    int EnableControls(BOOL enable);
    int CheckDeviceMaValues();
    int ResetDeviceMaValues();
    // A trim too small to command (below 0.005 mA either way).
    static bool IsZeroCorrection(float value);

    int GetmAFunction() const { return m_nFunction; }
    float Get4mATotal() const { return m_f4mATotal; }
    float Get20mATotal() const { return m_f20mATotal; }
    float GetStepValue() const { return m_fStepValue; }
    int GetStepCount() const { return static_cast<int>(m_aSteps.GetSize()); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSpinValue(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnOrvwizApply();
    afx_msg void OnCalibrateFunction();
    // The mA override to 'fraction' of the range and, when 'total' is a trim and withTrim is
    // set, on to the trimmed current.
    TypeFunctionOutcome SetupToAdjustSignal(float fraction, float total, bool withTrim);

    DECLARE_MESSAGE_MAP()

    float m_fStepValue = 0.0f;
    float m_fShownTotal = 0.0f;
    CEdit m_ctlStep;
    CSpinButtonCtrl m_ctlSpin;
    CButton m_ctlApply;
    int m_nFunction = function4mA;
    CArray<float> m_aSteps;
    float m_f4mATotal = 0.0f;
    float m_f20mATotal = 0.0f;
    int m_bThirdFunction = 0;
    int m_bSettingsInvalid = 0;
};

class CXmtrCalmA : public COrvCalmA {
    DECLARE_DYNAMIC(CXmtrCalmA)
public:
    explicit CXmtrCalmA(OrvFDT::FDTXmtrDoc* pDoc);

    // "MA_FS" and "MA_OFF" from the device.
    int UploadParameters() override;
    // Stores the trim in the device ("MABURN").
    int WriteCalibration() override;
    // One "MA_ADJ" write of the step in counts of the output's span.
    TypeFunctionOutcome ApplyStep(float step) override;
    // Only the point's current: the device keeps its own trim.
    TypeFunctionOutcome SetupToAdjust4mASignal() override;
    TypeFunctionOutcome SetupToAdjust20mASignal() override;

    // The counts of a step: (MA_FS - MA_OFF) x step / 16 mA + 0.5, truncated toward zero.
    // False when they do not fit the device's 16 bits.
    bool StepCounts(float step, int& counts) const;

protected:
    int m_nFullScale = 0;  // "MA_FS"
    int m_nOffset = 0;     // "MA_OFF"
};

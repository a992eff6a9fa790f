// The output (loop) test: with the control loop in manual the user picks a measurement type,
// enters a value and presses Apply (2095) as often as wanted; each Apply drives the device's
// output, or a digital measurement, to that value. Continue ends the test and returns the
// device to normal operation. The concrete tests (XmtrTestOutput.h) say which types there are,
// what they read from the device and which command an Apply sends.
//
// Dialog 257: type label 2096 and combo 2097, unit 2099, range 2098, value edit 2100 with the
// labels 2192 and 2193, Apply 2095.
#pragma once

#include <vector>

#include "base/wizards/OrvOperationWizard.h"

class COrvTestOutput : public COrvOperationWizard {
    DECLARE_DYNAMIC(COrvTestOutput)
public:
    enum TestType {
        analogTest = 0,   // the analog mA output
        digitalTest = 1,  // the digital measurements
    };

    // initialLoad: as the operation wizard's. The live measurements keep running during the test.
    COrvTestOutput(OrvFDT::FDTXmtrDoc* pDoc, TestType testType, bool initialLoad);
    ~COrvTestOutput() override;

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // The device back on line when the test changed its mode; the test values are not undone.
    void Abort() override;

    // ---- the concrete test's operations, in this order
    // 1 when the device took the value, else 0.
    virtual int ApplyTestOutput(int selectedType, float value, float lower, float upper);
    // Reads what the types need from the device; a step outcome.
    virtual int UploadParameters();
    // Undoes what the test changed; a step outcome.
    virtual int RestoreParameters();
    // Adds the types (AddMeasurementType); a step outcome.
    virtual int InitMeasurementTypes();
    // Fills the combo with the types and takes the first; the prompt when showPrompt is set.
    virtual int SetTestPrompt(int showPrompt);

    // One type: its 100 % and 0 % values and its unit; the label shows in the combo (none: null).
    void AddMeasurementType(float upper, float lower, const char* unit, const char* label);
    void InitTestOutput(float value) { m_fTestValue = value; }
    float GetTestOutput() const { return m_fTestValue; }
    void HideMeasSelectionCtrl();
    // The combo, the value edit and Apply; enabled, Apply is the default button.
    int EnableControls(BOOL enable);

    int GetSelectedType() const { return m_nSelectedType; }
    const CString& GetUnitText() const { return m_strUnit; }
    const CString& GetRangeText() const { return m_strRange; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnApplyTestOutput();
    afx_msg void OnSelchangeMeasurement();

    // (value - lower) / (upper - lower), the span kept at least 1e-10 from zero.
    static float CalcOutputAsFractionOfRange(float value, float lower, float upper);
    // The communication text of a failed upload, or the reason of a failed document read.
    void ShowReadError();

    DECLARE_MESSAGE_MAP()

    int m_nSelectedType = -1;
    float m_fTestValue = 0.0f;
    CString m_strUnit;
    CString m_strRange;
    CStatic m_ctlTypeLabel;
    CStatic m_ctlUnit;
    CStatic m_ctlRange;
    CComboBox m_ctlTypes;
    CEdit m_ctlValue;
    CButton m_ctlApply;
    float m_fUpper = 0.0f;
    float m_fLower = 0.0f;
    float m_fMaximum = 0.0f;
    float m_fMinimum = 0.0f;
    std::vector<CString> m_typeLabels;
    std::vector<CString> m_typeUnits;
    std::vector<float> m_typeUppers;
    std::vector<float> m_typeLowers;
    TestType m_eTestType;

private:
    // Upper, lower, maximum, minimum, unit and range text from the type at that position.
    void TakeType(size_t position);
};

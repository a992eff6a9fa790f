// The transmitter's output tests:
//
//   CXmtrTestMa             the analog output: engineering units, percent and mA of the range,
//                           driven as a fraction of the range (mA override)
//   CXmtrTestDigital        two digital measurements, each overridden with the value
//   CXmtrTestDigital3Meas   three digital measurements: the primary value over the range the
//                           sensor limits and the input gain give, and the two temperatures
#pragma once

#include "base/wizards/OrvTestOutput.h"

class CXmtrTestMa : public COrvTestOutput {
    DECLARE_DYNAMIC(CXmtrTestMa)
public:
    explicit CXmtrTestMa(OrvFDT::FDTXmtrDoc* pDoc);
    int ApplyTestOutput(int selectedType, float value, float lower, float upper) override;
    int UploadParameters() override;
    int InitMeasurementTypes() override;

protected:
    float m_fLowerRangeValue = 0.0f;
    float m_fUpperRangeValue = 0.0f;
    CString m_strUnitName;
};

class CXmtrTestDigital : public COrvTestOutput {
    DECLARE_DYNAMIC(CXmtrTestDigital)
public:
    explicit CXmtrTestDigital(OrvFDT::FDTXmtrDoc* pDoc);
    int ApplyTestOutput(int selectedType, float value, float lower, float upper) override;
    int UploadParameters() override;
    int InitMeasurementTypes() override;

protected:
    float m_fOffset1 = 0.0f;
    float m_fFactor1 = 0.0f;
    float m_fOffset2 = 0.0f;
    float m_fFactor2 = 0.0f;
    CString m_strUnitName1;
    CString m_strUnitName2;
};

class CXmtrTestDigital3Meas : public COrvTestOutput {
    DECLARE_DYNAMIC(CXmtrTestDigital3Meas)
public:
    explicit CXmtrTestDigital3Meas(OrvFDT::FDTXmtrDoc* pDoc);
    int ApplyTestOutput(int selectedType, float value, float lower, float upper) override;
    // Every read checked; sensor limits and input gain that give no finite range end the step
    // with an error.
    int UploadParameters() override;
    int InitMeasurementTypes() override;
    void Abort() override;

protected:
    float m_fLower1 = 0.0f;
    float m_fUpper1 = 0.0f;
    float m_fLower2 = 0.0f;
    float m_fUpper2 = 0.0f;
    float m_fLower3 = 0.0f;
    float m_fUpper3 = 0.0f;
    CString m_strUnitName1;
    CString m_strUnitName2;
    CString m_strUnitName3;
};

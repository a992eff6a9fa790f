// The transducer block of the displacer transmitter as a block diagram with its live values:
// damping, smoothing, sensor calibration, zero point and range stages, the raw value, the
// force equivalent, the primary value and the two temperatures with their status, and the
// block error texts.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFQLMTDBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 900;
    static constexpr int kCanvasHeight = 460;

    CFFQLMTDBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFQLMTDBlockView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    std::list<CString> GetCyclicParameters() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The texts and colours from the document's cache; FALSE when the device is not connected.
    BOOL GetMeasureValues();
    void SetAllMeasurementsColor(COLORREF color);

    DECLARE_MESSAGE_MAP()

    OrvFDT::FDTXmtrDoc* m_pDoc;
    CDC* m_pMemDC = nullptr;  // the framework's
    CBitmap m_bmpBlock;
    CSize m_sizeCanvas;
    int m_nBlockIndex;
    CString m_strBlockPrefix;
    CString m_strTag;
    CString m_strRawValue;
    CString m_strForceEquivalent;
    CString m_strPrimaryValue;
    CString m_strSensorTemp;
    CString m_strElectronicTemp;
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strPrimaryValueStatus;
    CString m_strSensorTempStatus;
    CString m_strElectronicTempStatus;
    CString m_strPrimaryValueUnit;
    COLORREF m_crRawValue = kFBNoStatusColor;
    COLORREF m_crForceEquivalent = kFBNoStatusColor;
    COLORREF m_crPrimaryValue = kFBNoStatusColor;
    COLORREF m_crSensorTemp = kFBNoStatusColor;
    COLORREF m_crElectronicTemp = kFBNoStatusColor;
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

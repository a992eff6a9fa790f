// The input selector function block as a block diagram with its live values: the four inputs
// and the output with value and status, the selection stage with what steers it (the disable
// flags, the operator selection, the selection type, the minimum number of good inputs, the
// status options) as the block reports it, the number of the selected input, and the block
// error texts. The view selects nothing itself; every value is shown in percent.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFISBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 790;
    static constexpr int kCanvasHeight = 500;
    static constexpr int kInputs = 4;

    CFFISBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFISBlockView() override;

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
    CString m_strIn[kInputs];
    CString m_strOut;
    CString m_strDisable[kInputs];
    CString m_strOpSelect;
    CString m_strSelected;
    CString m_strSelectType;
    CString m_strMinGood;
    CString m_strStatusOpts;
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strInStatus[kInputs];
    CString m_strOutStatus;
    CString m_strUnit;  // not read: "%" from the first cycle on
    COLORREF m_crIn[kInputs] = {};
    COLORREF m_crOut = kFBNoStatusColor;
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

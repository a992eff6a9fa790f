// The multiple analog input function block as a block diagram with its live values: the
// channel, the snapshot of eight transducer outputs, the block algorithm, the outputs OUT_1
// to OUT_8 with value, unit and status, and the block error texts.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFMAIBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 780;
    static constexpr int kCanvasHeight = 490;
    static constexpr int kOutputs = 8;

    CFFMAIBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFMAIBlockView() override;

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
    CString m_strChannel;
    CString m_strOut[kOutputs];
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strOutStatus[kOutputs];
    CString m_strUnit;  // not read: "%" from the first cycle on
    COLORREF m_crOut[kOutputs] = {kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor,
                                  kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor};
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

// The output splitter function block as a block diagram with its live values: the cascade
// input with the switch in front of the splitter stage, the setpoint inside that stage, the
// two back-calculation inputs, the two outputs and the back-calculation output with value and
// status, the split characteristic (the breakpoint arrays as their floats, the lock value)
// and the block error texts. The view splits nothing itself; every value is shown in percent.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFOSBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 790;
    static constexpr int kCanvasHeight = 440;

    // The signals, each a value with its status, in member order.
    enum Signal { sigSetpoint, sigCasIn, sigBkcalIn1, sigBkcalIn2, sigOut1, sigOut2, sigBkcalOut, kSignals };

    CFFOSBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFOSBlockView() override;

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
    CString m_strValue[kSignals];
    CString m_strInArray;
    CString m_strOutArray;
    CString m_strLockVal;
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strStatus[kSignals];
    CString m_strUnit;  // not read: "%" from the first cycle on
    COLORREF m_crSignal[kSignals] = {};
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

// The arithmetic function block as a block diagram with its live values: the range-extension
// stage fed by IN and IN_LO, the three input stages with their bias and gain, the algorithm
// stage, the output stage with gain and bias, the output limiter, PV and OUT, and the block
// error texts. The inputs and PV are shown in the PV scale's unit, OUT in the output range's;
// the steering parameters are drawn by name only.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFARBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 920;
    static constexpr int kCanvasHeight = 440;

    // The signals, each a value with its status, in member order.
    enum Signal { sigIn, sigInLo, sigIn1, sigIn2, sigIn3, sigPv, sigOut, kSignals };

    CFFARBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFARBlockView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    std::list<CString> GetCyclicParameters() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The texts and colours from the document's cache; FALSE when the device is not connected.
    BOOL GetMeasureValues();
    void SetAllMeasurementsColor(COLORREF color);
    // The unit of a signal: the output range's for OUT, the PV scale's for the others.
    const CString& UnitOf(Signal s) const { return s == sigOut ? m_strOutUnit : m_strPvUnit; }

    DECLARE_MESSAGE_MAP()

    OrvFDT::FDTXmtrDoc* m_pDoc;
    CDC* m_pMemDC = nullptr;  // the framework's
    CBitmap m_bmpBlock;
    CSize m_sizeCanvas;
    int m_nBlockIndex;
    CString m_strBlockPrefix;
    CString m_strTag;
    CString m_strValue[kSignals];
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strPvUnit;  // each unit keeps its last text when a read fails
    CString m_strOutUnit;
    CString m_strStatus[kSignals];
    COLORREF m_crSignal[kSignals] = {};
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

// The discrete output function block as a block diagram with its live values: the cascade
// and remote-cascade inputs feeding the setpoint stage, the invert and output stages, the
// mode stage with its shed option, the fault-state and simulate stages, the channel, the
// back-calculation and remote-cascade outputs, the setpoint, process value, output and
// readback with their status, and the block error texts. Discrete values are states shown
// without a unit.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFDOBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 810;
    static constexpr int kCanvasHeight = 490;

    // The signals, each a value with its status, in member order.
    enum Signal {
        sigCasIn,
        sigRcasIn,
        sigBkcalOut,
        sigRcasOut,
        sigSetpoint,
        sigPv,
        sigOut,
        sigReadback,
        kSignals
    };

    CFFDOBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFDOBlockView() override;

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
    CString m_strChannel;
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strStatus[kSignals];
    COLORREF m_crSignal[kSignals] = {kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor,
                                     kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor, kFBNoStatusColor};
    COLORREF m_crChannel = kFBNoStatusColor;  // never from a status
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

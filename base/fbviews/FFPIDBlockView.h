// The PID function block as a block diagram with its live values: the setpoint stage fed by
// the cascade and remote-cascade inputs, the bypass, the feed-forward stage, the output stage
// with its remote-output and back-calculation inputs, the controller with the process-value
// filter and the alarms, output tracking, and every input and output with its value, unit
// and status.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFPIDBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 900;
    static constexpr int kCanvasHeight = 600;

    // The signals, each a value with its status, in member order.
    enum Signal {
        sigCasIn,
        sigRcasIn,
        sigIn,
        sigBkcalIn,
        sigRoutIn,
        sigTrkInD,
        sigTrkVal,
        sigFFVal,
        sigBkcalOut,
        sigRcasOut,
        sigSetpoint,
        sigPv,
        sigOut,
        sigRoutOut,
        kSignals
    };
    // The value texts: the signals, then the two block error texts.
    enum { valBlockErr = kSignals, valBlkErrDesc, kValues };
    // The units, each read from its scale.
    enum Unit { unitPvScale, unitOutScale, unitFFScale, unitTrkScale, kUnits, unitNone = kUnits };

    CFFPIDBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFPIDBlockView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    std::list<CString> GetCyclicParameters() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The texts and colours from the document's cache; FALSE when the device is not connected.
    BOOL GetMeasureValues();
    void SetAllMeasurementsColor(COLORREF color);
    // The unit text of a signal's scale; Trk_In_D has none.
    CString UnitText(Unit unit) const { return unit == unitNone ? CString() : m_strUnit[unit]; }

    DECLARE_MESSAGE_MAP()

    OrvFDT::FDTXmtrDoc* m_pDoc;
    CDC* m_pMemDC = nullptr;  // the framework's
    CBitmap m_bmpBlock;
    CSize m_sizeCanvas;
    int m_nBlockIndex;
    CString m_strBlockPrefix;
    CString m_strTag;
    CString m_strValue[kValues];
    CString m_strStatus[kSignals];
    CString m_strUnit[kUnits];
    COLORREF m_crValue[kValues] = {};
};

// The analog output function block as a block diagram with its live values: the setpoint
// stage fed by the cascade and remote-cascade inputs, the conversion to the transducer scale,
// the output stage with simulation and fault state, the read-back path converted back to the
// process-value scale, the channel, and every input and output with its value, unit and
// status. OUT and READBACK are in the transducer scale's unit, the other signals in the
// process-value scale's.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFAOBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 820;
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
    // The value texts: the signals, then the channel and the two block error texts.
    enum { valChannel = kSignals, valBlockErr, valBlkErrDesc, kValues };

    CFFAOBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFAOBlockView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    std::list<CString> GetCyclicParameters() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The texts and colours from the document's cache; FALSE when the device is not connected.
    BOOL GetMeasureValues();
    void SetAllMeasurementsColor(COLORREF color);
    // The unit of a signal: the transducer scale's for OUT and READBACK.
    const CString& UnitOf(Signal s) const
    {
        return s == sigOut || s == sigReadback ? m_strXdScaleUnit : m_strPvScaleUnit;
    }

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
    CString m_strPvScaleUnit;
    CString m_strXdScaleUnit;
    COLORREF m_crValue[kValues] = {};  // the channel's is never from a status
};

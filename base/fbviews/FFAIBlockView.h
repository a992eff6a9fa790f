// The analog input function block as a block diagram with its live values: the channel from
// the transducer, the simulate, convert, cutoff and filter stages, the field value, the
// process value and the output with their units and status, the alarm and mode stages, and
// the block error texts.
#pragma once

#include "base/fbviews/FBViewSupport.h"

class CFFAIBlockView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kCanvasWidth = 900;
    static constexpr int kCanvasHeight = 370;

    CFFAIBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex);
    ~CFFAIBlockView() override;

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
    CString m_strPv;
    CString m_strOut;
    CString m_strFieldVal;
    CString m_strChannel;
    CString m_strBlockErr;
    CString m_strBlkErrDesc;
    CString m_strPvStatus;
    CString m_strOutStatus;
    CString m_strFieldValStatus;
    CString m_strXdScaleUnit;
    CString m_strOutScaleUnit;
    COLORREF m_crPv = kFBNoStatusColor;
    COLORREF m_crOut = kFBNoStatusColor;
    COLORREF m_crFieldVal = kFBNoStatusColor;
    COLORREF m_crChannel = kFBNoStatusColor;  // never from a status
    COLORREF m_crBlockErr = kFBNoStatusColor;
    COLORREF m_crBlkErrDesc = kFBNoStatusColor;
};

// A plain view with one line of information centred on its canvas (why a function cannot be
// offered now, for example). A text of label and value pairs ("TB~OOS~AI~OOS") is put into
// the format string of one, two or three pairs; any other text is shown as it is. A deriving
// view sets the text before the window is created.
#pragma once

#include "framework/po/dtmpobasicview.h"

class CInfoView : public OrvFDT::DTMPOBasicView {
public:
    // Pairs the format strings hold at most; further pairs are left out.
    static constexpr int kMaxPairs = 3;

    explicit CInfoView(OrvFDT::FDTXmtrDoc* doc);
    ~CInfoView() override;

    void setInfo(CString text) { m_strInfo = text; }
    const CString& GetInfo() const { return m_strInfo; }
    // The text shown for an info text: the pairs in their format string, else the text.
    static CString FormatInfo(const CString& text);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()

private:
    OrvFDT::FDTXmtrDoc* m_pDoc;
    CDC* m_pMemDC = nullptr;  // the framework's
    CSize m_sizeCanvas;
    CString m_strInfo = "Info text";
};

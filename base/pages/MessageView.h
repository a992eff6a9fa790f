// The list of the log message view: one row per line of a received message, a hidden first
// column with the row's running number and the text in the second. It searches the rows
// (underlining the hit once in red), clears them and saves them to a log file.
#pragma once

#include "platform/mfc/views.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

class CMessageView : public CListView {
    DECLARE_DYNAMIC(CMessageView)
public:
    // The list drops its oldest row for each message that comes while it holds more rows.
    static constexpr int kRowCap = 60000;

    explicit CMessageView(OrvFDT::FDTXmtrDoc* doc);
    ~CMessageView() override;

    // Appends the message: each line (CR LF or "~" ends one) a row, tabs after the first
    // line as six blanks; the last row is made visible.
    void AddMessage(CString text);
    // Shows the next occurrence of the text (not case-sensitive) from the last hit on; past
    // the last row it says so and starts again at the top.
    void SearchText(CString text);
    void ClearAll();
    bool IsEmpty();
    // Asks for a file (a name of the local time and a new GUID offered) and writes every
    // row into it, one line each; a cancelled dialog or a failed write leaves it at that.
    void SaveToFile();

    int GetHitRow() const { return m_nHitRow; }
    int GetHitStart() const { return m_nHitStart; }
    int GetHitEnd() const { return m_nHitEnd; }
    bool IsHitPending() const { return m_bHitPending; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ResetSearch();
    void Message(UINT id);

    int m_nFirstColumnWidth = 0;
    int m_nSecondColumnWidth = 2500;
    int m_nHitRow = 0;
    int m_nHitStart = -1;
    int m_nHitEnd = 0;
    bool m_bHitPending = false;
    OrvFDT::FDTXmtrDoc* m_pDoc;
};

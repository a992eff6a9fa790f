// The list of the audit-trail view: a report-style list with the columns date and time,
// parameter key, parameter description, access and new value. One tilde-separated message
// (tabs and CR LF separate fields too) becomes one row; the oldest row goes for each row added
// above the cap.
#pragma once

#include "platform/mfc/views.h"

class COutputViewNew : public CListView {
    DECLARE_DYNAMIC(COutputViewNew)
public:
    // More rows than this make each new row remove the oldest: the list holds at most
    // kRowCap + 1 rows.
    static constexpr int kRowCap = 60000;
    static constexpr int kColumns = 5;

    COutputViewNew();
    ~COutputViewNew() override;

    // Adds one row for the message; fields it lacks leave their columns empty, and a function
    // event ("Function Event" in the text) leaves "New Value" empty.
    void TextToList(const char* text);
    void ClearList();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    int m_nColumnWidth[kColumns] = {130, 150, 240, 60, 700};
};

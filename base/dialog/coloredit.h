// An edit control whose text and background colours the page sets, for instance to mark a
// rejected entry. It answers its parent's colour request itself (reflected WM_CTLCOLOR).
#pragma once

#include "platform/gdi/gdiobj.h"
#include "platform/mfc/controls.h"

class CColorEdit : public CEdit {
public:
    // Background: the system colour of button faces; text: black.
    CColorEdit();
    ~CColorEdit() override;

    // Each change repaints the control at once.
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    // TRUE (exactly 1) keeps the current background colour, anything else makes it white;
    // then sets the edit's read-only state. Answers the edit's answer.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

    COLORREF GetTextColor() const { return m_crTextColor; }
    COLORREF GetBkColor() const { return m_crBkColor; }

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();

    CBrush m_brBkgnd;
    COLORREF m_crBkColor;
    COLORREF m_crTextColor;
};

/*
 * Keeps a text colour, a background colour and a brush of that background for an edit control. The
 * setters change them and force a redraw, during which CtlColor hands all three to the reflected
 * colour request.
 */
#include "base/dialog/coloredit.h"

#include "platform/gdi/cdc.h"

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kWhite = 0xFFFFFF;
}

CColorEdit::CColorEdit() : m_crBkColor(::GetSysColor(COLOR_BTNFACE)), m_crTextColor(0)
{
    m_brBkgnd.CreateSolidBrush(m_crBkColor);
}

CColorEdit::~CColorEdit() { m_brBkgnd.DeleteObject(); }

void CColorEdit::SetTextColor(COLORREF color)
{
    m_crTextColor = color;
    Repaint();
}

void CColorEdit::SetBkColor(COLORREF color)
{
    m_crBkColor = color;
    // The brush must match m_crBkColor: the colour fills behind the characters, the brush the
    // rest. The old GDI brush goes before another is created.
    m_brBkgnd.DeleteObject();
    m_brBkgnd.CreateSolidBrush(color);
    Repaint();
}

BOOL CColorEdit::SetReadOnly(BOOL bReadOnly)
{
    SetBkColor(bReadOnly == TRUE ? m_crBkColor : kWhite);
    return CEdit::SetReadOnly(bReadOnly);
}

HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT nCtlColor)
{
    (void)nCtlColor;
    pDC->SetTextColor(m_crTextColor);
    pDC->SetBkColor(m_crBkColor);
    return static_cast<HBRUSH>(m_brBkgnd.GetSafeHandle());
}

void CColorEdit::Repaint()
{
    // The colours may be set before the control is bound to its window.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The page base's life: document and error object, help id, the page timer and the
// vertical scrolling of a page taller than its window. The element table and the
// validators are in dtmpoelements.cpp, printing in dtmpoprint.cpp.
#include "framework/po/dtmpopropertypage.h"

#include <algorithm>

#include "framework/document/fdtxmtrdoc.h"

namespace OrvFDT {

namespace {

// The page timer's id; pages' own timers use small ids.
constexpr UINT_PTR kPropPageTimer = 0x7D10;

}  // namespace

IMPLEMENT_DYNAMIC(DTMPOPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(DTMPOPropertyPage, CPropertyPage)
    ON_MESSAGE(WM_INITDIALOG, &DTMPOPropertyPage::OnPageInitDialog)
    ON_MESSAGE(WM_VSCROLL, &DTMPOPropertyPage::OnVScroll)
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

DTMPOPropertyPage::DTMPOPropertyPage(FDTXmtrDoc* doc, UINT dlgId, UINT captionId)
    : CPropertyPage(dlgId, captionId), m_pXmtrDoc(doc)
{
}

DTMPOPropertyPage::~DTMPOPropertyPage() = default;

FDTAppInfo* DTMPOPropertyPage::GetAppInfo() const { return OrvFDT::GetAppInfo(m_pXmtrDoc); }

void DTMPOPropertyPage::OnTimerEvent() {}

// ---------------------------------------------------------------- page timer

BOOL DTMPOPropertyPage::StartPropPageTimer(UINT ms)
{
    if (!m_hWnd || !SetTimer(kPropPageTimer, ms))
        return FALSE;
    m_timerRunning = true;
    return TRUE;
}

void DTMPOPropertyPage::StopPropPageTimer()
{
    if (m_timerRunning && m_hWnd)
        KillTimer(kPropPageTimer);
    m_timerRunning = false;
}

void DTMPOPropertyPage::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPropPageTimer) {
        if (m_timerRunning)
            OnTimerEvent();
        return;
    }
    CPropertyPage::OnTimer(nIDEvent);
}

void DTMPOPropertyPage::OnDestroy()
{
    StopPropPageTimer();
    m_scrollPos = 0;
    CPropertyPage::OnDestroy();
}

// ---------------------------------------------------------------- scrolling

LRESULT DTMPOPropertyPage::OnPageInitDialog(WPARAM wParam, LPARAM lParam)
{
    // The window has the template's size here, before a host fits it into its page area.
    CRect client;
    GetClientRect(&client);
    m_pageHeight = client.Height();
    m_scrollPos = 0;
    return HandleInitDialog(wParam, lParam);
}

void DTMPOPropertyPage::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    UpdateScrollBar();
}

void DTMPOPropertyPage::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Height() <= 0 || m_pageHeight <= client.Height()) {
        ScrollTo(0);
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = m_pageHeight - 1;
    si.nPage = static_cast<UINT>(client.Height());
    SetScrollInfo(SB_VERT, &si, TRUE);
    ShowScrollBar(SB_VERT, TRUE);
    ScrollTo(m_scrollPos);  // a taller window may leave less to scroll
}

LRESULT DTMPOPropertyPage::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    // A spin button's or a slider's scrolling is the control's, not the page's.
    if (!m_hWnd || lParam != 0)
        return 0;
    CRect client;
    GetClientRect(&client);
    CRect line(0, 0, 0, 8);  // one line of the dialog's font
    MapDialogRect(&line);
    const int lineStep = std::max(1, static_cast<int>(line.Height()));
    const int pageStep = std::max(lineStep, static_cast<int>(client.Height()) - lineStep);
    int pos = m_scrollPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= lineStep; break;
    case SB_LINEDOWN: pos += lineStep; break;
    case SB_PAGEUP: pos -= pageStep; break;
    case SB_PAGEDOWN: pos += pageStep; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<short>(HIWORD(wParam)); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = m_pageHeight; break;
    default: return 0;
    }
    ScrollTo(pos);
    return 0;
}

void DTMPOPropertyPage::ScrollTo(int pos)
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int most = std::max(0, m_pageHeight - static_cast<int>(client.Height()));
    pos = std::clamp(pos, 0, most);
    const int delta = m_scrollPos - pos;
    m_scrollPos = pos;
    if (delta != 0) {
        // What ScrollWindow does for a dialog: every child moves by the scrolled distance.
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            CRect r;
            ::GetWindowRect(child, &r);
            ScreenToClient(&r);
            ::MoveWindow(child, r.left, r.top + delta, r.Width(), r.Height(), FALSE);
        }
        Invalidate();
    }
    if (GetStyle() & WS_VSCROLL)
        SetScrollPos(SB_VERT, pos, TRUE);
}

}  // namespace OrvFDT

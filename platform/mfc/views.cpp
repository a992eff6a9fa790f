/*
 * Links documents with the windows that show them and supplies scrolling, dialog-based and list
 * views. A view joins its document while its window is created, through the CCreateContext, and
 * leaves it in its destructor; both sides keep plain pointers that are cleared when either one
 * goes. Painting runs OnPrepareDC and then OnDraw, and CScrollView uses the first to shift the
 * drawing by the scroll bar positions, which are the only record of where the view is scrolled to.
 */
#include "platform/mfc/views.h"

#include <algorithm>

#include "platform/mfc/dialog.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/win32/platlog.h"

// Each line ties a class record to that of its base. IsKindOf on a CFormView thus walks through
// CFormView, CScrollView and CView and on to CWnd, so the base named here must match the real one.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CListView, CView)

// --- CDocument ---

CDocument::~CDocument()
{
    // A view may outlive its document. With the pointer cleared, its destructor does not call
    // RemoveView on a destroyed object.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView)
{
    // Null and repeated views are ignored, so attaching the same view from two places is harmless
    // and sends no second notification.
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// The view is out of the list and its pointer cleared before OnChangedViewList runs, so an
// override sees the final state. This also runs from ~CView, when the derived parts of the view
// are already gone.
void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Iterates over a copy because OnUpdate may add or remove views, which would invalidate
    // iterators of m_views. The copy holds plain pointers, so OnUpdate must not destroy a view
    // that is still to be visited.
    const std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
    }
}

// --- CView ---

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = nullptr;  // the class library's plain window class
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The cast is unchecked: whatever creates a view must pass either null or a CCreateContext as
    // the creation parameter.
    if (auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams); context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    // BeginPaint and EndPaint run even if there is no CDC to draw with. They validate the update
    // region, without which WM_PAINT would keep coming.
    if (CDC* dc = orvplat::msgmap::DCFromHandle(hdc)) {
        OnPrepareDC(dc);
        OnDraw(dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

// The view frees itself once its window is gone, so it must be created with new and not be touched
// after its window is destroyed. The destructor then takes it off the document.
void CView::PostNcDestroy() { delete this; }

// --- CScrollView ---

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    if (nMapMode != MM_TEXT)
        orvplat::LogFormat("CScrollView: mapping mode %d is drawn as MM_TEXT", nMapMode);
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    // Defaults as the class library's: a tenth of the size per page, a tenth of that per line.
    m_pageDev = sizePage.cx || sizePage.cy ? CSize(sizePage) : CSize(sizeTotal.cx / 10, sizeTotal.cy / 10);
    m_lineDev = sizeLine.cx || sizeLine.cy ? CSize(sizeLine) : CSize(m_pageDev.cx / 10, m_pageDev.cy / 10);
    if (m_hWnd)
        UpdateBars();
}

// The range is 0 to total - 1 with the client size as the page, and Windows limits the position to
// nMax - nPage + 1. For a total of 1000 and a client of 300 that is 999 - 300 + 1 = 700, where the
// last pixel meets the edge.
void CScrollView::UpdateBars()
{
    RECT client;
    GetClientRect(&client);
    const int bars[2] = {SB_HORZ, SB_VERT};
    const int total[2] = {m_totalLog.cx, m_totalLog.cy};
    const int page[2] = {client.right, client.bottom};
    for (int i = 0; i < 2; ++i) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, std::max(total[i] - 1, 0),
                      static_cast<UINT>(std::max(page[i], 0)), 0, 0};
        // When everything fits, the position goes back to 0 so the drawing is not left shifted,
        // and the empty range hides the bar.
        if (total[i] <= page[i]) {
            si.fMask |= SIF_POS;
            si.nPos = 0;
            si.nMax = 0;
            si.nPage = 0;
        }
        ::SetScrollInfo(m_hWnd, bars[i], &si, TRUE);
    }
}

// Logical and device positions are the same here, since each mapping mode is drawn as MM_TEXT.
CPoint CScrollView::GetScrollPosition() const { return GetDeviceScrollPosition(); }

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalLog;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    ::SetScrollPos(m_hWnd, SB_HORZ, pt.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, pt.y, TRUE);
    Invalidate();
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    // Scrolled down by 120, the origin becomes (0, -120), so the content at y = 120 appears at the
    // top of the window. Printing passes a CPrintInfo and is not shifted.
    if (pDC && !pInfo) {
        const CPoint pos = GetDeviceScrollPosition();
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A mode of 0 means SetScrollSizes has not set one yet, so there is no range to apply.
    if (m_nMapMode)
        UpdateBars();
}

void CScrollView::ScrollBy(int bar, UINT code, UINT pos)
{
    // Serves both bars: the left and right codes of a horizontal bar have the same values as the
    // up and down codes used below.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &si);
    const int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    const int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    int p = si.nPos;
    switch (code) {
    case SB_LINEUP: p -= std::max(line, 1); break;
    case SB_LINEDOWN: p += std::max(line, 1); break;
    case SB_PAGEUP: p -= std::max(page, 1); break;
    case SB_PAGEDOWN: p += std::max(page, 1); break;
    case SB_TOP: p = si.nMin; break;
    case SB_BOTTOM: p = si.nMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = static_cast<int>(pos); break;
    // Other codes, such as SB_ENDSCROLL, do not move the position.
    default: return;
    }
    if (::SetScrollPos(m_hWnd, bar, p, TRUE) != ::GetScrollPos(m_hWnd, bar))
        Invalidate();
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A non-null pointer means the message came from a scroll bar control rather than the view's
    // own bar, so the view must not scroll.
    if (pScrollBar)
        return CView::OnVScroll(nSBCode, nPos, pScrollBar);
    ScrollBy(SB_VERT, nSBCode, nPos);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar)
        return CView::OnHScroll(nSBCode, nPos, pScrollBar);
    ScrollBy(SB_HORZ, nSBCode, nPos);
}

// --- CFormView ---

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}
CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
END_MESSAGE_MAP()

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    HINSTANCE holder = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    const orvplat::DialogTemplate* t = orvplat::FindDialogTemplate(holder, m_lpszTemplateName);
    if (!t || !pParentWnd) {
        orvplat::LogLine("form view: template " + orvplat::ResourceNameText(m_lpszTemplateName) +
                         (t ? " needs a parent window" : " not found"));
        return FALSE;
    }
    // The style is changed on a copy, because the template found is reached through a const
    // pointer and is still needed for its size below.
    orvplat::DialogTemplate child = *t;
    // A dialog template may describe a framed popup; inside a frame it has to be a plain child.
    // Visibility follows the caller's dwStyle, not the template.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE)) | WS_CHILD |
                  (dwStyle & WS_VISIBLE);
    const HWND h = orvplat::CreateDialogFromTemplate(child, holder, pParentWnd->m_hWnd, nullptr, 0,
                                                     [this](HWND w) { AttachPermanent(w, true); });
    if (!h)
        return FALSE;
    SetDlgCtrlID(static_cast<int>(nID));
    // The context is not passed on as a creation parameter above, so the view is attached to its
    // document here.
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    SetScrollSizes(MM_TEXT, orvplat::DialogTemplateSizePixels(*t));
    // A rectangle with neither width nor height leaves the window at the size it was created with.
    if (rect.right > rect.left || rect.bottom > rect.top)
        MoveWindow(&rect);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    // Fills the controls from the members first, so that OnUpdate, called next, finds them loaded.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

// --- CListView ---

BEGIN_MESSAGE_MAP(CListView, CView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// The list control paints itself (with its custom drawing); OnDraw has no part in it.
void CListView::OnPaint() { Default(); }

// m_list only borrows the view's window handle. Clearing it leaves the member's own destructor no
// window to act on.
CListView::~CListView() { m_list.m_hWnd = nullptr; }

CListCtrl& CListView::GetListCtrl() const
{
    // Set again on each call, so the returned control follows the view's present window. It is the
    // view's own member and must not be kept beyond the view's life.
    m_list.m_hWnd = m_hWnd;
    return m_list;
}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The view's window is itself the list control, which is why GetListCtrl can share its handle.
    cs.lpszClass = WC_LISTVIEW;
    return CView::PreCreateWindow(cs);
}

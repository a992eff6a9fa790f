// Documents and views: CDocument (the views that show it), CView (draws in OnDraw, deletes
// itself when its window goes), CScrollView (scroll sizes and position), CFormView (a
// view on a dialog template) and CListView (a view that is a list control).
#pragma once

#include <vector>

#include "platform/gdi/cdc.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/dialogtemplate.h"

class CView;
struct CPrintInfo;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    // CDocument stores plain pointers to its views and does not own them. The comment at CView
    // says that a view deletes itself with its window, so a view must be taken off the list with
    // RemoveView before it goes.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // Returns the document's own vector, not a copy, so a change to the list while a caller loops
    // over it can invalidate the caller's iterators.
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but the sender (OnUpdate).
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    virtual void OnChangedViewList() {}

protected:
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

// CWnd::Create hands a pointer to this struct on as the creation parameter, so a WM_CREATE handler
// finds it in lpCreateParams of its CREATESTRUCT.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CWnd* m_pCurrentFrame = nullptr;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // A FALSE answer makes CWnd::CreateEx call PostNcDestroy, so a view whose creation is refused
    // here must not be used or deleted by the caller afterwards.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A view belongs to its window: it deletes itself when the window is destroyed.
    void PostNcDestroy() override;

protected:
    // Protected, so views are made through derived classes. As PostNcDestroy deletes the object, a
    // view must come from new, not from the stack or a member.
    CView() = default;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    // Lets CDocument reach the protected m_pDocument, for which CView has a public getter but no
    // setter.
    friend class CDocument;
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;

    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    void ScrollToPosition(POINT pt);
    // Moves the drawing origin by the scroll position.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    CScrollView() = default;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void UpdateBars();
    void ScrollBy(int bar, UINT code, UINT pos);

    // Zero is not a GDI mapping mode (MM_TEXT is 1), so it differs from any valid mode given to
    // SetScrollSizes.
    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    DECLARE_MESSAGE_MAP()
};

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

protected:
    // A literal 0 fits this constructor and the next one equally well and does not compile; pass a
    // UINT or a string pointer.
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCTSTR lpszTemplateName);
    LPCTSTR m_lpszTemplateName;

    DECLARE_MESSAGE_MAP()
};

class CListView : public CView {
    DECLARE_DYNAMIC(CListView)
public:
    // m_list is a CWnd, and ~CWnd destroys a window it still holds. The borrowed handle must
    // therefore be out of m_list before the members are destroyed.
    ~CListView() override;
    CListCtrl& GetListCtrl() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC*) override {}

protected:
    CListView() = default;
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    mutable CListCtrl m_list;  // borrows this view's window; never owns it
};

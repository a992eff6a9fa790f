/*
 * Generates the members of seven function-block views from one macro, each a thin layer over a
 * library view. The constructor passes the document and a fixed block index to the library view
 * and then sets the help id. Creation and drawing are forwarded unchanged, and messages other than
 * WM_CREATE pass through the message map to the library view.
 */
#include "dtm/diagnostics/QLM730FFBlockViews.h"

#include "platform/mfc/msgmap.h"

#define QLM730_FF_BLOCK_VIEW_BODY(Class, LibraryView, blockIndex, helpId)                         \
    BEGIN_MESSAGE_MAP(Class, LibraryView)                                                         \
        ON_WM_CREATE()                                                                            \
    END_MESSAGE_MAP()                                                                             \
                                                                                                  \
    Class::Class(CQLM730Doc* pDoc) : LibraryView(pDoc, blockIndex) { SetHelpID(helpId); }         \
    Class::~Class() = default;                                                                    \
    BOOL Class::PreCreateWindow(CREATESTRUCT& cs) { return LibraryView::PreCreateWindow(cs); }    \
    int Class::OnCreate(LPCREATESTRUCT lpcs) { return LibraryView::OnCreate(lpcs); }              \
    void Class::OnDraw(CDC* pDC) { LibraryView::OnDraw(pDC); }

// The index alone separates two views of one kind: both analog input views use CFFAIBlockView,
// with index 3 reading one block and 4 the other.
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFTDBlockView, CFFQLMTDBlockView, 2, 0x2041D)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFAIBlockView, CFFAIBlockView, 3, 0x2041E)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFAI2BlockView, CFFAIBlockView, 4, 0x2041E)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFPIDBlockView, CFFPIDBlockView, 5, 0x20420)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFISBlockView, CFFISBlockView, 6, 0x20421)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFOSBlockView, CFFOSBlockView, 7, 0x20422)
QLM730_FF_BLOCK_VIEW_BODY(CQLM730FFARBlockView, CFFARBlockView, 8, 0x20423)

// The transmitter's function-block views: each binds a view of the base-class library to the
// transmitter's block of its kind and gives it the device's help id. They hold no values of
// their own; the library views read everything at every repaint.
//
//   class                   library view        block             items    view id  help id
//   CQLM730FFTDBlockView    CFFQLMTDBlockView   2 transducer      43, 47   1053     0x2041D
//   CQLM730FFAIBlockView    CFFAIBlockView      3 analog input    48       1054     0x2041E
//   CQLM730FFAI2BlockView   CFFAIBlockView      4 analog input    49       1055     0x2041E
//   CQLM730FFPIDBlockView   CFFPIDBlockView     5 PID             50       1056     0x20420
//   CQLM730FFISBlockView    CFFISBlockView      6 input selector  51       1057     0x20421
//   CQLM730FFOSBlockView    CFFOSBlockView      7 output splitter 52       1058     0x20422
//   CQLM730FFARBlockView    CFFARBlockView      8 arithmetic      53       1059     0x20423
//
// The second analog input shares the first one's help id.
#pragma once

#include "base/fbviews/FFAIBlockView.h"
#include "base/fbviews/FFARBlockView.h"
#include "base/fbviews/FFISBlockView.h"
#include "base/fbviews/FFOSBlockView.h"
#include "base/fbviews/FFPIDBlockView.h"
#include "base/fbviews/FFQLMTDBlockView.h"
#include "dtm/core/CQLM730Doc.h"

// One device class: the library view's window and drawing as they are, WM_CREATE through the
// class's own map.
#define QLM730_FF_BLOCK_VIEW(Class, LibraryView)                          \
    class Class : public LibraryView {                                   \
    public:                                                              \
        explicit Class(CQLM730Doc* pDoc);                                \
        ~Class() override;                                               \
        BOOL PreCreateWindow(CREATESTRUCT& cs) override;                 \
        void OnDraw(CDC* pDC) override;                                  \
                                                                         \
    protected:                                                           \
        afx_msg int OnCreate(LPCREATESTRUCT lpcs);                       \
        DECLARE_MESSAGE_MAP()                                            \
    };

QLM730_FF_BLOCK_VIEW(CQLM730FFTDBlockView, CFFQLMTDBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFAIBlockView, CFFAIBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFAI2BlockView, CFFAIBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFPIDBlockView, CFFPIDBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFISBlockView, CFFISBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFOSBlockView, CFFOSBlockView)
QLM730_FF_BLOCK_VIEW(CQLM730FFARBlockView, CFFARBlockView)

#undef QLM730_FF_BLOCK_VIEW

// The drawing view base: a scroll view that draws into a framework-owned memory canvas with
// the framework's primitives (boxes, value boxes, connector lines, arrows, switches) and
// copies the canvas to the screen in one blit.
//
// Every primitive also records what it drew (its kind, rectangle, texts, colour and the
// arguments it was given; the ids of the tool tips placed on it), so that tests and the frame
// can read what a view shows. The record of a pass starts empty when the
// framework paints the view; a view that is not connected draws nothing and records nothing.
// The view's window text is what that record shows in words: one line for every drawn item
// with a text (DTMPODrawnItem::Describe).
//
// Tool tips are kept per id (1000 is the block title by convention; ids are local to a
// view): the rectangles come from AddToolTipToField at each pass, the texts from
// UpdateTipTextToField at each read, in either order.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/po/dtmposcrollview.h"
#include "platform/mfc/controls.h"

namespace OrvFDT {

// What one primitive drew.
struct DTMPODrawnItem {
    CString kind;   // the primitive: "ValueBox", "VariableBox", "Line", ...
    CRect rect;     // the canvas area it covers
    CString label;  // caption, label or title
    CString value;  // value text; the label lines of a stage, joined by "~"
    CString unit;
    CString status;
    // The integer arguments of the call as given (positions, sizes, layout and side flags,
    // colours), in their order.
    std::vector<int> args;
    COLORREF color = 0;     // the fill of a box, the colour of a line or a frame
    std::vector<int> tips;  // the tool-tip ids AddToolTipToField placed on it, in that order

    // One line for people: kind, label, value, unit and status as far as there are any.
    CString Describe() const;
};

class DTMPOBasicView : public DTMPOScrollView {
    DECLARE_DYNAMIC(DTMPOBasicView)
public:
    explicit DTMPOBasicView(FDTXmtrDoc* doc);
    ~DTMPOBasicView() override;

    // A canvas of that size for the view to draw into (white at first). The framework owns
    // it and frees it with the view; it works before and without the base OnCreate. The
    // primitives draw into the canvas made last. A size the platform cannot hold gives a
    // canvas that keeps nothing.
    CDC* CreateMemoryDC(CSize size);
    // The view fonts: 1 values and texts, 2 labels (any other number gives font 1).
    CFont* GetTextFont(int n);

    // ---- primitives (canvas coordinates; colours 0 mean black)
    // The block frame in fg on bg with the title band on top (and the bitmap, when loaded,
    // at its left); answers the title band.
    CRect BlockBox(int style, int x, int y, int width, int height, const CString& title, COLORREF fg, COLORREF bg,
                   CBitmap* bitmap);
    // A processing stage: caption on top, one label per line below ("~" separates them);
    // its height follows the number of lines.
    CRect VariableBox(int x, int y, int width, const CString& caption, const CString& labels);
    // A stage of a given size whose label lines ("~" starts a line) start at (labelX, labelY).
    CRect GVariableBox(int x, int y, int width, int height, int labelX, int labelY, const CString& label, int flag);
    // A value in a box of the fill colour with its unit, the label above it. Layout 0 input,
    // 1 output or process value, 2 error texts and labels: a layout-2 box without value and
    // unit shows its label inside.
    CRect ValueBox(int x, int y, int width, int height, const CString& label, const CString& value,
                   const CString& unit, COLORREF fill, int layout, int flag);
    // A value box and a status box side by side (120 wide) with the label below them. Side 0
    // (an input) has its top at y; sides 1 (an output, a readout) and 2 (inside a stage) are
    // centred on y, side 1 with its lead-in from x - 10.
    void ValueStatusBox(int x, int y, CRect& valueRect, CRect& statusRect, const CString& label, const CString& value,
                        const CString& unit, const CString& status, COLORREF color, int side, int flag);
    // Routing 5: (x1,y1) (bend,y1) (bend,y2) (x2,y2); routing 6: (x1,y1) (x1,bend) (x2,bend)
    // (x2,y2); any other routing a straight line.
    void Line(int x1, int y1, int x2, int y2, int bend, int routing, COLORREF color);
    // A straight line with a head at (x2, y2) pointing the way the line runs; 'direction'
    // (0 left, 2 right, 3 up, 4 down) orients a line without length.
    void ArrowLine(int x1, int y1, int x2, int y2, int headLength, int headWidth, int direction, int style,
                   COLORREF fill, COLORREF line);
    // An arrow head with its base centred on (x, y), pointing 'direction' as above.
    void Arrow(int x, int y, int length, int width, int style, int direction, COLORREF fill, COLORREF line);
    // A vertical control path at x + width / 2 of the given length: direction 4 runs down
    // onto a stage's top edge at y + length (its parameter label above y), 3 runs from a
    // stage's bottom edge at y down to its label; endMark 1 puts a head on the stage end.
    void ControlElement(int x, int y, int width, int length, const CString& label, int direction, int endMark,
                        int last);
    // A switch between contacts at (x, y) and (x + width, y): "caption~position~position".
    void SwitchElement(int x, int y, int width, int height, const CString& list, int flag);
    void Limiter(int x, int y, int width, int height);
    // A conversion box from one unit to another.
    void Converter(int x, int y, int width, int height, const CString& fromUnit, const CString& toUnit);
    // A line's hop of the given radius over a crossing line, from (x1,y1) to (x2,y2).
    void HalfCircle(int x1, int y1, int x2, int y2, int radius, int routing, int flag);
    // The out-of-service mark.
    void Intersection(int x, int y, int radius, COLORREF color);
    // A text: horizontal 0 left, 1 centred, 2 right of x; vertical 0 top, 1 centred,
    // 2 bottom at y.
    void Text(int x, int y, const CString& text, int horizontal, int vertical);

    // ---- tool tips
    void AddToolTipToField(const CString& label, CRect rect, int id);
    void AddToolTipToField(const CString& label, CRect valueRect, CRect statusRect, int idValue, int idStatus);
    // Each sets the tip of the id and answers the display text: a status as its quality
    // ("Good_NonCascade" shows "Good"), any other text as it is; an integer with "%d"; a
    // float with the given digits (the tip adds the unit).
    CString UpdateTipTextToField(const CString& text, int id);
    CString UpdateTipTextToField(int value, int id);
    CString UpdateTipTextToField(float value, int digits, const CString& unit, int id);
    // The colour of a value's box from its status display text: good (or none yet) light
    // green, uncertain yellow, bad red; a block error text green when it names no error.
    COLORREF GetStatusColor(const CString& statusText);

    // ---- what the view shows
    CString GetToolTipText(int id) const;
    CString GetToolTipLabel(int id) const;
    // The id of the tool tip at a canvas point, 0 when none is there.
    int ToolTipAt(CPoint point) const;
    // The tool-tip control of the view's window (no window yet: one without a window).
    CToolTipCtrl* GetToolTips() { return &m_toolTip; }
    const std::vector<DTMPODrawnItem>& GetDrawnItems() const { return m_drawn; }
    // The record's items with texts, one a line.
    CString DescribeDrawnItems() const;
    void ResetDrawnItems() { m_drawn.clear(); }
    // The size of the canvas made last (0 x 0 before CreateMemoryDC).
    CSize GetCanvasSize() const { return m_canvasSize; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    // The record of a paint is that paint's own.
    afx_msg void OnPaint();
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct Canvas;
    struct Tip {
        CString label;
        CString text;
        std::vector<CRect> rects;
        unsigned placed = 0;  // when the rectangles were last set
    };

    CDC* DC();
    void Record(const char* kind, const CRect& rect, std::initializer_list<int> args, COLORREF color,
                const CString& label = {}, const CString& value = {}, const CString& unit = {},
                const CString& status = {});
    // The tip belongs to the item drawn last that holds its rectangle.
    void RecordTip(const CRect& rect, int id);
    void SetTipRects(int id, const CString& label, std::vector<CRect> rects);
    void SetTipText(int id, const CString& text);
    void SyncToolTip(int id);
    void EnsureToolTipWindow();
    // Text clipped to the box, at the alignment given (TA_* flags), in the font given; a
    // text wider than the box starts at its left edge.
    void BoxText(const CRect& box, int x, int y, UINT align, const CString& text, int font);
    int LineHeight(int font);

    std::vector<std::unique_ptr<Canvas>> m_canvases;
    CSize m_canvasSize;
    std::unique_ptr<CFont> m_fonts[2];
    std::map<int, Tip> m_tips;
    unsigned m_tipsPlaced = 0;
    CToolTipCtrl m_toolTip;
    std::vector<DTMPODrawnItem> m_drawn;
};

}  // namespace OrvFDT

// What the function-block views share without sharing a base class: the reads of one cycle
// from the document's cache, each failed read shown through the framework's error display,
// and the frame and boxes of a block diagram with their tool tips.
#pragma once

#include <list>
#include <span>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpobasicview.h"
#include "platform/com/comvariant.h"
#include "platform/gdi/gdiobj.h"
#include "platform/mfc/collections.h"

// The colour of a value without a status; every read cycle starts from it.
inline constexpr COLORREF kFBNoStatusColor = RGB(200, 255, 200);
// Tool tip of the block title: the block's actual mode.
inline constexpr int kFBModeTip = 1000;
// The picture of a function block in the title band.
inline constexpr UINT kFBBlockBitmap = 272;

// The reads of one cycle of a view. Names are block parameter paths; the reader puts the
// block prefix in front. A read that fails shows the framework's current error and leaves
// its outputs as they were, so the view keeps its last text and the colour of step one.
class CFBViewReads {
public:
    // A view whose prefix was never asked for (GetCyclicParameters) gets it here, as that
    // call would set it.
    CFBViewReads(OrvFDT::DTMPOBasicView& view, OrvFDT::FDTXmtrDoc& doc, int blockIndex, CString& prefix);
    ~CFBViewReads();
    CFBViewReads(const CFBViewReads&) = delete;
    CFBViewReads& operator=(const CFBViewReads&) = delete;

    // "BlockTag", trimmed at both ends.
    void Tag(CString& tag);
    // "MODE_BLK.Actual" into tool tip 1000 as "Actual Block Mode = %s".
    void Mode();
    // A text as the document gives it (a unit).
    void Text(const char* name, CString& text);
    // A status, BLOCK_ERR or BLK_ERR_DESC: its display text (and tip) and the colour of the
    // box it belongs to.
    void Status(const char* name, int tip, CString& status, COLORREF& color);
    // A float shown with its digits and unit in tool tip 'tip'.
    void Value(const char* name, int digits, const CString& unit, int tip, CString& text);
    // A float the view formats itself, with a fixed count of decimals ("%.3f" for three).
    void Fixed(const char* name, int decimals, CString& text);
    // A discrete state: an unsigned byte handed on as 0 to 255.
    void Discrete(const char* name, int tip, CString& text);
    // A signal of the block: "<parameter>.Value" as a float with two digits and its unit in
    // tool tip 'tip', then "<parameter>.Status" in the next tip with the colour of its box.
    void Signal(const char* parameter, const CString& unit, int tip, CString& value, CString& status, COLORREF& color);
    // A channel number: a signed 16-bit value as "%d".
    void Channel(const char* name, CString& text);
    // An unsigned byte the view shows as its number ("%d"): a count, a selection, a lock value.
    void Byte(const char* name, CString& text);
    // A discrete input shown as "On" (any byte but 0) or "Off", with its tool tip.
    void OnOff(const char* name, int tip, CString& text);
    // A breakpoint array as its floats (FBFloatArrayText); anything but a byte array is a
    // failed read.
    void FloatArray(const char* name, CString& text);

private:
    CString Name(const char* name) const { return m_prefix + name; }
    // getValue as text: a string variant as it is, a number as its digits; an empty variant
    // or anything else is a failed read.
    bool ReadText(const char* name, CString& text);
    void Failed();

    OrvFDT::DTMPOBasicView& m_view;
    OrvFDT::FDTXmtrDoc& m_doc;
    const CString m_prefix;
    CComVariant m_value;  // one variant serves every read of the cycle
};

// The floats of a one-dimensional byte array, four bytes each with the most significant
// first, from its lower bound on, each as "%.1f" and two blanks apart; the bytes of a last
// incomplete group are left out and an element that cannot be fetched counts as 0. False,
// with the text as it was, for any other value.
bool FBFloatArrayText(const VARIANT& value, CString& text);

// A view's cyclic list as the view base returns it.
std::list<CString> FBNameList(const CStringList& names);

// Bitmap 272 from the resource module that holds it; without one the bitmap stays empty.
void FBLoadBlockBitmap(CBitmap& bitmap);

// The block frame of a diagram on its canvas.
struct FBFrame {
    int x, y, width, height;
};
// Steps two to four of a drawing: the canvas filled with the target's background colour,
// the block frame with its title, and tool tip 1000 on the title.
void FBDrawFrame(OrvFDT::DTMPOBasicView& view, CDC* canvas, CDC* target, CSize size, const FBFrame& frame,
                 const CString& title, CBitmap& bitmap);
// The last step: the canvas onto the target in one copy.
void FBCopyCanvas(CDC* canvas, CDC* target, CSize size);

// A value box with its tool tip (tip 0: none).
void FBValueBox(OrvFDT::DTMPOBasicView& view, int x, int y, int width, int height, const char* label,
                const CString& value, const CString& unit, COLORREF color, int layout, int tip = 0);
// A value with its status and their two tool tips.
void FBValueStatusBox(OrvFDT::DTMPOBasicView& view, int x, int y, const char* label, const CString& value,
                      const CString& unit, const CString& status, COLORREF color, int side, int valueTip,
                      int statusTip);

// A signal of a diagram: its parameter (".Value" and ".Status" follow) and its
// value-and-status box; the status tip follows the value tip.
template <class Signal>
struct FBSignalBox {
    Signal signal;
    const char* parameter;
    const char* label;
    int x, y, side, tip;
};
template <class Signal, size_t N>
const FBSignalBox<Signal>& FBBoxOf(const FBSignalBox<Signal> (&boxes)[N], Signal signal)
{
    for (const FBSignalBox<Signal>& box : boxes)
        if (box.signal == signal)
            return box;
    return boxes[0];
}

// A processing stage of a diagram.
struct FBStage {
    int x, y, width;
    const char* caption;
    const char* labels;
};
void FBStages(OrvFDT::DTMPOBasicView& view, std::span<const FBStage> stages);

// A vertical control path from a steering parameter to its stage, as ControlElement takes it.
struct FBControl {
    int x, y, width, length;
    const char* label;
    int direction, endMark, last;
};
void FBControls(OrvFDT::DTMPOBasicView& view, std::span<const FBControl> controls);
// The three steering parameters of the input selector's and the output splitter's stage,
// whose top edge lies at y 220, each on a path of its own.
inline constexpr FBControl kFBStageControls[] = {
    {310, 70, 20, 150, "", 4, 1, 0},
    {350, 115, 20, 105, "", 4, 1, 0},
    {390, 160, 20, 60, "", 4, 1, 0},
};

// A black connector line, as Line takes it.
struct FBLine {
    int x1, y1, x2, y2, bend, routing;
};
void FBLines(OrvFDT::DTMPOBasicView& view, std::span<const FBLine> lines);

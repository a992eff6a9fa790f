/*
 * Reads function-block values for the diagram views and draws the parts their diagrams share. A
 * CFBViewReads object lives for one read cycle: it puts the block prefix before each parameter
 * name, fetches the value from the document and turns it into display text, a tool tip or a status
 * colour. Failed reads go to the framework's error display and leave the caller's text alone. The
 * drawing helpers expect FBDrawFrame first, because it fills the canvas, then the boxes and lines,
 * and FBCopyCanvas last.
 */
#include "base/fbviews/FBViewSupport.h"

#include <bit>
#include <cstdint>

#include "framework/model/devvalue.h"

// ---------------------------------------------------------------- reads

namespace {

// The prefix is the view's own string, so the block name is looked up only while that string is
// empty and later cycles reuse it.
const CString& BlockPrefix(OrvFDT::FDTXmtrDoc& doc, int blockIndex, CString& prefix)
{
    if (prefix.IsEmpty())
        prefix = doc.GetFBlockName(blockIndex);
    return prefix;
}

}  // namespace

CFBViewReads::CFBViewReads(OrvFDT::DTMPOBasicView& view, OrvFDT::FDTXmtrDoc& doc, int blockIndex, CString& prefix)
    : m_view(view), m_doc(doc), m_prefix(BlockPrefix(doc, blockIndex, prefix))
{
}

CFBViewReads::~CFBViewReads() { m_value.Clear(); }

// Displays the error already held by the error object and sets none itself, so a caller that
// detects the problem on its own must call _SetError first.
void CFBViewReads::Failed() { m_view._GetAppInfo()->GetErrorInstance()->_DisplayError(); }

bool CFBViewReads::ReadText(const char* name, CString& text)
{
    // The variant is shared by successive reads; clearing it releases the last string or array and
    // keeps an old value from passing for the new one.
    m_value.Clear();
    const CString full = Name(name);
    if (!m_doc.getValue(full.GetString(), m_value)) {
        Failed();
        return false;
    }
    if (m_value.vt == VT_BSTR) {
        text = CString(m_value.bstrVal);
        return true;
    }
    OrvFDT::NumberValue n;
    // An empty variant is ruled out before the conversion, so a missing value is reported instead
    // of being shown as a number.
    if (m_value.vt != VT_EMPTY && OrvFDT::NumberFromVariant(m_value, n)) {
        // Integers keep all their digits, while %g rounds to six significant ones: 1234567.0
        // becomes 1.23457e+06.
        if (n.integral)
            text.Format("%lld", static_cast<long long>(n.i));
        else
            text.Format("%g", n.d);
        return true;
    }
    // Nothing a text can be made of: the display says which value it was.
    CString why;
    // getValue succeeded here, so the error to display has to be set by hand.
    why.Format("Parameter \"%s\" gives no text to show.", full.GetString());
    m_view._GetAppInfo()->GetErrorInstance()->_SetError(0, why, true);
    Failed();
    return false;
}

void CFBViewReads::Tag(CString& tag)
{
    CString text;
    if (ReadText("BlockTag", text))
        tag = text.Trim();
}

void CFBViewReads::Mode()
{
    CString mode;
    if (!ReadText("MODE_BLK.Actual", mode))
        return;
    CString tip;
    tip.Format("Actual Block Mode = %s", mode.GetString());
    m_view.UpdateTipTextToField(tip, kFBModeTip);
}

void CFBViewReads::Text(const char* name, CString& text)
{
    CString read;
    if (ReadText(name, read))
        text = read;
}

void CFBViewReads::Status(const char* name, int tip, CString& status, COLORREF& color)
{
    CString read;
    if (!ReadText(name, read))
        return;
    // The colour is looked up from the display text that UpdateTipTextToField returns, not from
    // the raw text, so this order matters.
    status = m_view.UpdateTipTextToField(read, tip);
    color = m_view.GetStatusColor(status);
}

void CFBViewReads::Value(const char* name, int digits, const CString& unit, int tip, CString& text)
{
    float value = 0;
    if (m_doc.GetVariable(Name(name).GetString(), &value))
        text = m_view.UpdateTipTextToField(value, digits, unit, tip);
    else
        Failed();
}

void CFBViewReads::Signal(const char* parameter, const CString& unit, int tip, CString& value, CString& status,
                          COLORREF& color)
{
    const CString name = parameter;
    // With tip 1001 the value goes to tip 1001 and the status to 1002, so a caller has to keep two
    // consecutive numbers free. The two reads are independent: a failed value still lets the
    // status update.
    Value((name + ".Value").GetString(), 2, unit, tip, value);
    Status((name + ".Status").GetString(), tip + 1, status, color);
}

void CFBViewReads::Fixed(const char* name, int decimals, CString& text)
{
    float value = 0;
    if (m_doc.GetVariable(Name(name).GetString(), &value))
        text.Format("%.*f", decimals, static_cast<double>(value));
    else
        Failed();
}

void CFBViewReads::Discrete(const char* name, int tip, CString& text)
{
    BYTE value = 0;
    // The cast hands the byte on as a number, so that no overload or format can take it for a
    // character.
    if (m_doc.GetVariable(Name(name).GetString(), &value))
        text = m_view.UpdateTipTextToField(static_cast<int>(value), tip);
    else
        Failed();
}

void CFBViewReads::Channel(const char* name, CString& text)
{
    short value = 0;
    if (m_doc.GetVariable(Name(name).GetString(), &value))
        text.Format("%d", value);
    else
        Failed();
}

void CFBViewReads::Byte(const char* name, CString& text)
{
    BYTE value = 0;
    if (m_doc.GetVariable(Name(name).GetString(), &value))
        text.Format("%d", static_cast<int>(value));
    else
        Failed();
}

void CFBViewReads::OnOff(const char* name, int tip, CString& text)
{
    BYTE value = 0;
    if (!m_doc.GetVariable(Name(name).GetString(), &value)) {
        Failed();
        return;
    }
    CString state;
    state.Format("%s", value ? "On" : "Off");
    text = m_view.UpdateTipTextToField(state, tip);
}

void CFBViewReads::FloatArray(const char* name, CString& text)
{
    m_value.Clear();
    const CString full = Name(name);
    if (!m_doc.getValue(full.GetString(), m_value)) {
        Failed();
        return;
    }
    // The text is written only on success, so the last breakpoints stay visible when the value has
    // another type.
    if (FBFloatArrayText(m_value, text))
        return;
    CString why;
    why.Format("Parameter \"%s\" gives no byte array.", full.GetString());
    m_view._GetAppInfo()->GetErrorInstance()->_SetError(0, why, true);
    Failed();
}

bool FBFloatArrayText(const VARIANT& value, CString& text)
{
    // Accepts only a variant that directly holds an array of unsigned bytes; a null array pointer
    // fails the same test below. An array without elements succeeds and gives an empty text.
    SAFEARRAY* array = value.vt == (VT_ARRAY | VT_UI1) ? value.parray : nullptr;
    LONG lower = 0, upper = -1;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return false;
    CString floats;
    std::uint32_t bits = 0;
    int inGroup = 0;
    for (LONG i = lower; i <= upper; ++i) {
        BYTE b = 0;
        // A failed element still fills its place as 0; skipping it would shift all later bytes
        // into the wrong groups of four.
        if (FAILED(SafeArrayGetElement(array, &i, &b)))
            b = 0;
        // Shifting left puts the first byte on top: 3F 80 00 00 becomes 0x3F800000, which is 1.0,
        // and a following 40 20 00 00 is 2.5, giving "1.0  2.5".
        bits = bits << 8 | b;
        if (++inGroup == 4) {
            CString one;
            one.Format("%.1f  ", static_cast<double>(std::bit_cast<float>(bits)));
            floats += one;
            bits = 0;
            inGroup = 0;
        }
    }
    // Removes the two blanks that follow the last number.
    text = floats.TrimRight(' ');
    return true;
}

// ---------------------------------------------------------------- window and drawing

std::list<CString> FBNameList(const CStringList& names)
{
    std::list<CString> list;
    for (POSITION pos = names.GetHeadPosition(); pos;)
        list.push_back(names.GetNext(pos));
    return list;
}

void FBLoadBlockBitmap(CBitmap& bitmap)
{
    // A CBitmap holds one handle at a time, so the old bitmap must go before another is loaded.
    bitmap.DeleteObject();
    bitmap.LoadBitmap(kFBBlockBitmap);
}

void FBDrawFrame(OrvFDT::DTMPOBasicView& view, CDC* canvas, CDC* target, CSize size, const FBFrame& frame,
                 const CString& title, CBitmap& bitmap)
{
    // The canvas may still hold the previous picture, so it is wiped over its full size before the
    // frame is drawn.
    CBrush background(target->GetBkColor());
    const CRect all(0, 0, size.cx, size.cy);
    canvas->FillRect(&all, &background);
    // BlockBox returns the rectangle of the title band, which is where the mode tip is attached.
    const CRect band = view.BlockBox(2, frame.x, frame.y, frame.width, frame.height, title, RGB(0, 0, 255),
                                     RGB(255, 255, 255), &bitmap);
    view.AddToolTipToField(title, band, kFBModeTip);
}

void FBCopyCanvas(CDC* canvas, CDC* target, CSize size) { target->BitBlt(0, 0, size.cx, size.cy, canvas, 0, 0, SRCCOPY); }

void FBValueBox(OrvFDT::DTMPOBasicView& view, int x, int y, int width, int height, const char* label,
                const CString& value, const CString& unit, COLORREF color, int layout, int tip)
{
    const CRect box = view.ValueBox(x, y, width, height, label, value, unit, color, layout, 1);
    if (tip)
        view.AddToolTipToField(label, box, tip);
}

void FBValueStatusBox(OrvFDT::DTMPOBasicView& view, int x, int y, const char* label, const CString& value,
                      const CString& unit, const CString& status, COLORREF color, int side, int valueTip,
                      int statusTip)
{
    // ValueStatusBox fills both rectangles, so the tips can be attached only after it has run.
    CRect valueRect, statusRect;
    view.ValueStatusBox(x, y, valueRect, statusRect, label, value, unit, status, color, side, 1);
    view.AddToolTipToField(label, valueRect, statusRect, valueTip, statusTip);
}

void FBStages(OrvFDT::DTMPOBasicView& view, std::span<const FBStage> stages)
{
    for (const FBStage& s : stages)
        view.VariableBox(s.x, s.y, s.width, s.caption, s.labels);
}

void FBControls(OrvFDT::DTMPOBasicView& view, std::span<const FBControl> controls)
{
    for (const FBControl& c : controls)
        view.ControlElement(c.x, c.y, c.width, c.length, c.label, c.direction, c.endMark, c.last);
}

// Lines are drawn in table order, all in black; the bend and routing values pass through
// unchanged.
void FBLines(OrvFDT::DTMPOBasicView& view, std::span<const FBLine> lines)
{
    for (const FBLine& l : lines)
        view.Line(l.x1, l.y1, l.x2, l.y2, l.bend, l.routing, RGB(0, 0, 0));
}

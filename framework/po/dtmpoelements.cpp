// The page base's element table, its marks, the validators and the block-mode gate.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpopropertypage.h"
#include "framework/resources/textformat.h"
#include "platform/win32/resources.h"
#include "platform/win32/text.h"

namespace OrvFDT {

namespace {

CString Trimmed(const CString& text)
{
    CString t(text);
    t.Trim();
    return t;
}

// A whole decimal number, blanks around it allowed.
bool ParseInteger(const CString& text, LONGLONG& value)
{
    const CString t = Trimmed(text);
    // An empty text must be refused here: strtoll would stop on its terminator, and the test below
    // would take it as 0.
    if (t.IsEmpty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.GetString(), &end, 10);
    // Anything after the digits fails, so "12a" and "12.0" are refused. strtoll sets errno on
    // overflow but does not clear it on success, which is why it is set to 0 first.
    if (errno == ERANGE || !end || *end != '\0')
        return false;
    value = v;
    return true;
}

double RoundTo(double v, int precision)
{
    const double scale = std::pow(10.0, std::clamp(precision, 0, 9));
    return std::round(v * scale) / scale;
}

bool ReferenceNumber(const VARIANT& reference, double& value)
{
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &reference, 0, VT_R8)))
        return false;
    value = number.dblVal;
    return true;
}

bool PackedAsciiText(const CString& text)
{
    const std::string_view s = text.View();
    for (size_t pos = 0; pos < s.size();) {
        char32_t cp = orvplat::DecodeUtf8(s, pos);
        // Lower case is folded just for the check: 'a' (0x61) becomes 0x41 and passes, while '{'
        // (0x7B) is above 0x5F and fails. The text itself is not changed.
        if (cp >= 'a' && cp <= 'z')
            cp = cp - 'a' + 'A';
        if (cp < 0x20 || cp > 0x5F)
            return false;
    }
    return true;
}

// The element a (possibly negated) id names.
int ElementId(int id) { return id < 0 && id != INT_MIN ? -id : id; }

HICON MarkIcon(int state)
{
    switch (state) {
    case elementChanged: return ::LoadIcon(nullptr, IDI_INFORMATION);
    case elementRejected: return ::LoadIcon(nullptr, IDI_ERROR);
    default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- element table

DTMPOPropertyPage::Element* DTMPOPropertyPage::FindElement(int ctrlId)
{
    for (Element& e : m_elements)
        if (e.ctrlId == ctrlId)
            return &e;
    return nullptr;
}

const DTMPOPropertyPage::Element* DTMPOPropertyPage::FindElement(int ctrlId) const
{
    return const_cast<DTMPOPropertyPage*>(this)->FindElement(ctrlId);
}

void DTMPOPropertyPage::AddElement(int ctrlId, int iconCtrlId, const VARIANT& reference, const CString& paramName)
{
    Element row;
    row.ctrlId = ctrlId;
    row.iconCtrlId = iconCtrlId;
    row.reference = reference;
    row.paramName = paramName;
    // A control registered again gets its row replaced, so one control has one row and
    // FindElement's first match is the right one.
    if (Element* e = FindElement(ctrlId))
        *e = std::move(row);
    else
        m_elements.push_back(std::move(row));
}

void DTMPOPropertyPage::ResetElementIcon(int ctrlId)
{
    for (Element& e : m_elements) {
        if (ctrlId != 0 && e.ctrlId != ctrlId)
            continue;
        e.state = elementUnchanged;
        ShowMark(e.iconCtrlId, elementUnchanged);
    }
}

void DTMPOPropertyPage::SetElementIcon(int ctrlId)
{
    // The validators record a state without showing it; this puts it on the screen.
    if (const Element* e = FindElement(ctrlId))
        ShowMark(e->iconCtrlId, e->state);
}

void DTMPOPropertyPage::SetElementsIcon(int ctrlId, int otherCtrlId)
{
    const Element* a = FindElement(ctrlId);
    const Element* b = FindElement(otherCtrlId);
    // Both marks show the worse of the two states, which relies on the element states rising from
    // unchanged through changed to rejected; a changed and a rejected control both show the error
    // icon. The stored states stay as they are.
    const int state = std::max(a ? a->state : elementUnchanged, b ? b->state : elementUnchanged);
    if (a)
        ShowMark(a->iconCtrlId, state);
    if (b && (!a || b->iconCtrlId != a->iconCtrlId))
        ShowMark(b->iconCtrlId, state);
}

int DTMPOPropertyPage::GetCtrlModified(int ctrlId) const
{
    const Element* e = FindElement(ctrlId);
    return e ? e->state : elementUnchanged;
}

void DTMPOPropertyPage::SetCtrlModified(int ctrlId, int state)
{
    if (state < elementUnchanged || state > elementRejected)
        return;
    if (Element* e = FindElement(ctrlId))
        e->state = state;
}

int DTMPOPropertyPage::GetPageModifiedState() const
{
    int state = elementUnchanged;
    for (const Element& e : m_elements)
        state = std::max(state, e.state);
    return state;
}

void DTMPOPropertyPage::ShowMark(int iconCtrlId, int state)
{
    // An icon id of 0 means the element has no mark. Before the window exists nothing is shown,
    // but the state stays in the table for a later call.
    if (!m_hWnd || iconCtrlId == 0)
        return;
    CWnd* icon = GetDlgItem(iconCtrlId);
    if (!icon)
        return;
    icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(MarkIcon(state)), 0);
    icon->ShowWindow(state == elementUnchanged ? SW_HIDE : SW_SHOW);
}

// ---------------------------------------------------------------- validators

void DTMPOPropertyPage::Judge(int ctrlId, bool valid, bool same)
{
    // A negative id names the same row as its positive one, so a validator called with -1001 marks
    // element 1001. Without a row nothing is recorded, but the validator's result still stands.
    if (Element* e = FindElement(ElementId(ctrlId)))
        e->state = !valid ? elementRejected : same ? elementUnchanged : elementChanged;
}

bool DTMPOPropertyPage::SameAsReference(int ctrlId, double value, int precision) const
{
    const Element* e = FindElement(ElementId(ctrlId));
    double reference = 0;
    // No row or no numeric reference counts as different, so a valid value is judged as changed.
    if (!e || !ReferenceNumber(e->reference, reference))
        return false;
    // A negative precision asks for exact equality, as integers and choices do. Otherwise both
    // sides are rounded: at precision 1, 2.04 and 2.0 agree, so digits beyond the precision do not
    // count as a change.
    if (precision < 0)
        return value == reference;
    return RoundTo(value, precision) == RoundTo(reference, precision);
}

bool DTMPOPropertyPage::SameAsReference(int ctrlId, const CString& text, bool packed) const
{
    const Element* e = FindElement(ElementId(ctrlId));
    if (!e || e->reference.vt != VT_BSTR)
        return false;
    CString reference(e->reference.bstrVal);
    if (!packed)
        return text == reference;
    CString a(text), b(reference);
    a.MakeUpper();
    b.MakeUpper();
    return a == b;
}

HWND DTMPOPropertyPage::Ctrl(int ctrlId) const { return m_hWnd ? ::GetDlgItem(m_hWnd, ctrlId) : nullptr; }

bool DTMPOPropertyPage::ControlText(int ctrlId, CString& text) const
{
    HWND c = Ctrl(ctrlId);
    if (!c)
        return false;
    CWnd::FromHandle(c)->GetWindowText(text);
    return true;
}

template <class T>
BOOL DTMPOPropertyPage::ValidateInteger(int ctrlId, T& value, LONGLONG minValue, LONGLONG maxValue)
{
    LONGLONG v = static_cast<LONGLONG>(value);
    // A negative ctrlId means the caller's value is checked instead of the control's text.
    if (ctrlId >= 0) {
        CString text;
        // A missing control fails without a verdict, leaving the element's state as it was.
        if (!ControlText(ctrlId, text))
            return FALSE;
        if (!ParseInteger(text, v)) {
            Judge(ctrlId, false, false);
            return FALSE;
        }
    }
    // The member's own range bounds whatever the page allows.
    const bool valid = v >= minValue && v <= maxValue && v >= static_cast<LONGLONG>(std::numeric_limits<T>::min()) &&
                       v <= static_cast<LONGLONG>(std::numeric_limits<T>::max());
    // For a BYTE, 300 is invalid even under a page maximum of 1000. The state is set before the
    // early return, so a refused entry is marked, and value is written only once it has passed.
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, static_cast<double>(v), -1));
    if (!valid)
        return FALSE;
    value = static_cast<T>(v);
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, BYTE& value, LONGLONG minValue, LONGLONG maxValue)
{
    return ValidateInteger(ctrlId, value, minValue, maxValue);
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, short& value, LONGLONG minValue, LONGLONG maxValue)
{
    return ValidateInteger(ctrlId, value, minValue, maxValue);
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, int& value, LONGLONG minValue, LONGLONG maxValue)
{
    return ValidateInteger(ctrlId, value, minValue, maxValue);
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, unsigned long& value, LONGLONG minValue, LONGLONG maxValue)
{
    // A bit map of 32 bits, whatever the width of 'unsigned long'.
    DWORD v = static_cast<DWORD>(value);
    // The cast above drops high bits where unsigned long has 64 bits, turning 0x100000001 into 1,
    // so a passed-in value is tested at full width. Text from a control is bounded by the DWORD
    // range in ValidateInteger.
    if (ctrlId < 0 && value > 0xFFFFFFFFUL) {
        Judge(ctrlId, false, false);
        return FALSE;
    }
    if (!ValidateInteger(ctrlId, v, minValue, maxValue))
        return FALSE;
    value = v;
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, float& value, int precision, float minValue, float maxValue)
{
    double v = value;
    if (ctrlId >= 0) {
        CString text;
        if (!ControlText(ctrlId, text))
            return FALSE;
        if (!ParseNumberText(text, v)) {
            Judge(ctrlId, false, false);
            return FALSE;
        }
    }
    // isfinite refuses NaN and infinity, and the float maximum keeps the cast below in range: 1e39
    // fits a double but not a float.
    const bool valid = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() && v >= minValue &&
                       v <= maxValue;
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, v, precision));
    if (!valid)
        return FALSE;
    value = static_cast<float>(v);
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateText(int ctrlId, CString& value, int maxLength, bool packed)
{
    CString text = value;
    if (ctrlId >= 0 && !ControlText(ctrlId, text))
        return FALSE;
    // Lengths count characters, not bytes.
    const bool valid = (maxLength < 0 || text.GetLength() <= maxLength) && (!packed || PackedAsciiText(text));
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, text, packed));
    if (!valid)
        return FALSE;
    value = text;
    return TRUE;
}

BOOL DTMPOPropertyPage::AcceptChoice(int ctrlId, int& member, int value)
{
    // A combo box without a selection reports -1, which lands here as rejected and leaves member
    // alone.
    const bool valid = value >= 0;
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, value, -1));
    if (!valid)
        return FALSE;
    member = value;
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateCBIndex(int ctrlId, int& index)
{
    int v = index;
    if (ctrlId >= 0) {
        HWND box = Ctrl(ctrlId);
        if (!box)
            return FALSE;
        v = static_cast<int>(::SendMessage(box, CB_GETCURSEL, 0, 0));
    }
    return AcceptChoice(ctrlId, index, v);
}

BOOL DTMPOPropertyPage::ValidateRadio(int ctrlId, int& index)
{
    int v = index;
    if (ctrlId >= 0) {
        HWND h = Ctrl(ctrlId);
        if (!h)
            return FALSE;
        // The checked button of the group that starts at the control, in template order.
        v = -1;
        int button = 0;
        do {
            // Counts radio buttons alone, so a label between them does not shift the index: radio,
            // static, checked radio gives 1. The first checked one wins, and with none checked v
            // stays -1 and is refused.
            if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                if (v < 0 && ::SendMessage(h, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
                    v = button;
                ++button;
            }
            // The first control of a group carries WS_GROUP itself, so the style is tested after
            // stepping on; testing it at the top would end the loop at once.
            h = ::GetWindow(h, GW_HWNDNEXT);
        } while (h && !(::GetWindowLong(h, GWL_STYLE) & WS_GROUP));
    }
    return AcceptChoice(ctrlId, index, v);
}

BOOL DTMPOPropertyPage::ValidateCheck(int ctrlId, int& state)
{
    int v = state;
    if (ctrlId >= 0) {
        HWND button = Ctrl(ctrlId);
        if (!button)
            return FALSE;
        v = static_cast<int>(::SendMessage(button, BM_GETCHECK, 0, 0));
    }
    // BM_GETCHECK gives 0 to 2; a larger member value is turned into -1 so that AcceptChoice
    // refuses it.
    if (v > BST_INDETERMINATE)
        v = -1;
    return AcceptChoice(ctrlId, state, v);
}

// ---------------------------------------------------------------- block modes

int DTMPOPropertyPage::GetPageState(int ctrlId, const CString& modes)
{
    (void)ctrlId;
    // The null test must come first. Without a document running with FFh1 the modes are not looked
    // at and the answer is 1.
    if (!m_pXmtrDoc || !m_pXmtrDoc->IsRunningWithFFh1())
        return 1;
    return m_pXmtrDoc->CheckFBlockGroupMode(modes) ? 1 : 0;
}

}  // namespace OrvFDT

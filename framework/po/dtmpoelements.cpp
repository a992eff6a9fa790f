// The page base's element table, its marks, the validators and the block-mode gate.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpopropertypage.h"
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
    if (t.IsEmpty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.GetString(), &end, 10);
    if (errno == ERANGE || !end || *end != '\0')
        return false;
    value = v;
    return true;
}

// A finite decimal number in the C locale's notation, blanks around it allowed.
bool ParseFloat(const CString& text, double& value)
{
    const CString t = Trimmed(text);
    if (t.IsEmpty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.GetString(), &end);
    if (!end || *end != '\0' || !std::isfinite(v))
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
    const std::string_view s(text.GetString(), static_cast<size_t>(text.GetLength()));
    for (size_t pos = 0; pos < s.size();) {
        char32_t cp = orvplat::DecodeUtf8(s, pos);
        if (cp >= 'a' && cp <= 'z')
            cp = cp - 'a' + 'A';
        if (cp < 0x20 || cp > 0x5F)
            return false;
    }
    return true;
}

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
    if (const Element* e = FindElement(ctrlId))
        ShowMark(e->iconCtrlId, e->state);
}

void DTMPOPropertyPage::SetElementsIcon(int ctrlId, int otherCtrlId)
{
    const Element* a = FindElement(ctrlId);
    const Element* b = FindElement(otherCtrlId);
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
    if (Element* e = FindElement(ctrlId < 0 ? -ctrlId : ctrlId))
        e->state = !valid ? elementRejected : same ? elementUnchanged : elementChanged;
}

bool DTMPOPropertyPage::SameAsReference(int ctrlId, double value, int precision) const
{
    const Element* e = FindElement(ctrlId < 0 ? -ctrlId : ctrlId);
    double reference = 0;
    if (!e || !ReferenceNumber(e->reference, reference))
        return false;
    if (precision < 0)
        return value == reference;
    return RoundTo(value, precision) == RoundTo(reference, precision);
}

bool DTMPOPropertyPage::SameAsReference(int ctrlId, const CString& text, bool packed) const
{
    const Element* e = FindElement(ctrlId < 0 ? -ctrlId : ctrlId);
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

bool DTMPOPropertyPage::ControlText(int ctrlId, CString& text) const
{
    CWnd* c = m_hWnd ? GetDlgItem(ctrlId) : nullptr;
    if (!c)
        return false;
    c->GetWindowText(text);
    return true;
}

template <class T>
BOOL DTMPOPropertyPage::ValidateInteger(int ctrlId, T& value, LONGLONG minValue, LONGLONG maxValue)
{
    LONGLONG v = static_cast<LONGLONG>(value);
    if (ctrlId >= 0) {
        CString text;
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
        if (!ParseFloat(text, v)) {
            Judge(ctrlId, false, false);
            return FALSE;
        }
    }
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
    const size_t chars = orvplat::Utf8Length(std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
    const bool valid = (maxLength < 0 || chars <= static_cast<size_t>(maxLength)) && (!packed || PackedAsciiText(text));
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, text, packed));
    if (!valid)
        return FALSE;
    value = text;
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateCBIndex(int ctrlId, int& index)
{
    int v = index;
    if (ctrlId >= 0) {
        CWnd* c = m_hWnd ? GetDlgItem(ctrlId) : nullptr;
        if (!c)
            return FALSE;
        v = static_cast<int>(c->SendMessage(CB_GETCURSEL));
    }
    const bool valid = v >= 0;
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, v, -1));
    if (!valid)
        return FALSE;
    index = v;
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateRadio(int ctrlId, int& index)
{
    int v = index;
    if (ctrlId >= 0) {
        CWnd* first = m_hWnd ? GetDlgItem(ctrlId) : nullptr;
        if (!first)
            return FALSE;
        // The buttons of the group that starts at the control, in template order.
        v = -1;
        int button = 0;
        HWND h = first->m_hWnd;
        do {
            if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                if (v < 0 && ::SendMessage(h, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
                    v = button;
                ++button;
            }
            h = ::GetWindow(h, GW_HWNDNEXT);
        } while (h && !(::GetWindowLong(h, GWL_STYLE) & WS_GROUP));
    }
    const bool valid = v >= 0;
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, v, -1));
    if (!valid)
        return FALSE;
    index = v;
    return TRUE;
}

BOOL DTMPOPropertyPage::ValidateCheck(int ctrlId, int& state)
{
    int v = state;
    if (ctrlId >= 0) {
        CWnd* c = m_hWnd ? GetDlgItem(ctrlId) : nullptr;
        if (!c)
            return FALSE;
        v = static_cast<int>(c->SendMessage(BM_GETCHECK));
    }
    const bool valid = v >= BST_UNCHECKED && v <= BST_INDETERMINATE;
    Judge(ctrlId, valid, valid && SameAsReference(ctrlId, v, -1));
    if (!valid)
        return FALSE;
    state = v;
    return TRUE;
}

// ---------------------------------------------------------------- block modes

int DTMPOPropertyPage::GetPageState(int ctrlId, const CString& modes)
{
    (void)ctrlId;
    if (!m_pXmtrDoc || !m_pXmtrDoc->IsRunningWithFFh1())
        return 1;
    return m_pXmtrDoc->CheckFBlockGroupMode(modes) ? 1 : 0;
}

}  // namespace OrvFDT

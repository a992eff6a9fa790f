/*
 * Presents a drop-down list as a numeric field, turning texts into codes and back. Filling splits
 * the coded list, adds the texts to the box and stores each code at the position the box reports.
 * Selection is then tracked in a cached index, which both code selection and the box's command
 * messages update. The get-text and set-text window messages are answered from that index and the
 * code array, so nothing works until the box has been filled.
 */
#include "base/pages/TokenizedComboBox.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// atoi of a code field: leading blanks, a sign and the leading decimal digits; a field
// without digits gives 0. Saturates instead of overflowing.
int CodeOf(const CString& field)
{
    const char* p = field.GetString();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // The value is capped one above INT_MAX so that INT_MIN stays reachable: "-2147483648"
    // converts exactly, while the same digits without the sign end as INT_MAX.
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

CTokenizedComboBox::CTokenizedComboBox() : m_nCurIndex(-1), m_pCodes(nullptr) {}

CTokenizedComboBox::~CTokenizedComboBox()
{
    delete m_pCodes;
    if (m_hWnd)
        DestroyWindow();
}

void CTokenizedComboBox::Initialize(UINT stringId)
{
    CString list;
    if (!list.LoadString(stringId))
        list.Empty();
    Initialize(list);
}

void CTokenizedComboBox::Initialize(const CString& codedList)
{
    // A second fill starts a new code array; the earlier one goes.
    delete m_pCodes;
    m_pCodes = new CArray<UINT, UINT>;
    CString rest = codedList;
    while (!rest.IsEmpty()) {
        // For "1~On~2~Off~" the first round takes "1" and "On" and leaves "2~Off~". A field
        // without its closing tilde ends the loop, so "1~On~2~Off" adds On alone.
        int tilde = rest.Find('~');
        if (tilde < 0)
            break;
        const CString code = rest.Left(tilde);
        rest = rest.Mid(tilde + 1);
        tilde = rest.Find('~');
        if (tilde < 0)
            break;
        const CString text = rest.Left(tilde);
        rest = rest.Mid(tilde + 1);
        const int pos = AddString(text);
        // The code goes where the box put the text; a negative position means the add failed, and
        // no code is stored.
        if (pos >= 0)
            m_pCodes->SetAtGrow(pos, static_cast<UINT>(CodeOf(code)));
    }
    SetCurCodeSel(249);
}

int CTokenizedComboBox::GetCurCode()
{
    if (!m_pCodes || m_nCurIndex < 0 || m_nCurIndex >= m_pCodes->GetSize())
        return -1;
    return static_cast<int>(m_pCodes->GetAt(m_nCurIndex));
}

int CTokenizedComboBox::SetCurCodeSel(UINT code)
{
    if (!m_pCodes || !m_hWnd)
        return -1;
    const int count = GetCount();
    for (int i = 0; i < count && i < m_pCodes->GetSize(); ++i) {
        if (m_pCodes->GetAt(i) == code) {
            SetCurSel(i);
            m_nCurIndex = i;
            return i;
        }
    }
    return count;
}

BOOL CTokenizedComboBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL handled = CComboBox::OnCommand(wParam, lParam);
    // Read after the base class has handled the command, so the cached index follows the box's own
    // selection.
    m_nCurIndex = GetCurSel();
    return handled;
}

LRESULT CTokenizedComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETTEXT) {
        char* buffer = reinterpret_cast<char*>(lParam);
        const int size = static_cast<int>(wParam);
        if (!m_pCodes || !buffer || size <= 0)
            return 0;
        // Sixteen bytes hold the longest int with its sign. With code 249 and a buffer of three,
        // the caller gets "24" and a length of 2.
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%i", GetCurCode());
        // Cut to the caller's buffer, always terminated.
        const int copied = length < size ? length : size - 1;
        std::memcpy(buffer, text, static_cast<size_t>(copied));
        buffer[copied] = '\0';
        return copied;
    }
    if (message == WM_SETTEXT) {
        if (!m_pCodes)
            return 0;
        // Stored codes went through the same cast to UINT, so a negative number in the text still
        // matches its item.
        const char* text = reinterpret_cast<const char*>(lParam);
        return SetCurCodeSel(static_cast<UINT>(CodeOf(CString(text)))) == -1 ? 0 : 1;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

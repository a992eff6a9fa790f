/*
 * Moves values between a dialog's controls and its variables, and checks them when they are saved.
 * A CDataExchange carries the direction: with m_bSaveAndValidate set, values go from the controls
 * to the variables, otherwise the other way. PrepareCtrl and PrepareEditCtrl find a control and
 * note it as the last one. DDV_MaxChars and Fail work on that note, so a DDV_ call belongs
 * directly after the DDX_ call for the same value. Bad input is reported in a message box and then
 * leaves through Fail, which throws, so the exchanges that would follow do not run.
 */
#include "platform/mfc/ddx.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/mfc/exceptions.h"
#include "platform/mfc/messagebox.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"

namespace {

// The class library's own strings, found after every resource library of the chain.
const bool g_stringsAdded = [] {
    // The lambda runs when this file's globals are initialized; the bool exists to give it
    // something to initialize. FailParse shows its prompts by id, without filling in anything.
    orvplat::AddBuiltInString(AFX_IDP_PARSE_INT, "Please enter an integer.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_REAL, "Please enter a number.");
    // FailRange supplies the two bounds, the minimum as %1 and the maximum as %2.
    orvplat::AddBuiltInString(AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_RADIO_BUTTON, "Please select a button.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_BYTE, "Please enter an integer between 0 and 255.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_UINT, "Please enter a positive integer.");
    orvplat::AddBuiltInString(AFX_IDP_PARSE_DATETIME, "Please enter a date and/or time.");
    return true;
}();

// Sizes the buffer from the length the window reports, so a long text is not cut as it would be in
// the fixed buffer of NumberText.
std::string Text(HWND h)
{
    const int n = GetWindowTextLength(h);
    // One element more than the text, for the null that GetWindowText writes; the resize below
    // drops it, so an empty control gives an empty string.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

// Numbers are read into a fixed buffer, as the class library does: a control that
// redefines its text (a coded combo box answering WM_GETTEXT with a code) is read fully
// whatever its WM_GETTEXTLENGTH says.
std::string NumberText(HWND h)
{
    // Room for 63 characters and the null, far more than the sign and ten digits of the largest
    // integer accepted here.
    char buf[64];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

// A line break does not count as space, so it makes a number invalid in both parsers.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Whole-text integer: blanks, optional sign, digits, blanks; nothing else, no overflow.
bool ParseInteger(const std::string& text, long long minVal, long long maxVal, long long& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // The start of the digits is kept so that a text with blanks or a sign but no digit, such as
    // "-", is refused after the loop.
    const size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        // The cap is 4294967295, the widest bound the callers pass. Testing it after each digit
        // also keeps v from overflowing: the largest value computed is 4294967295 * 10 + 9.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    if (i == digits)
        return false;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // Something other than blanks follows the digits, as in "12a" or "1 2".
    if (i != text.size())
        return false;
    // The sign is applied before the range check: with a minimum of 0, "-1" fails while "-0"
    // becomes 0 and passes. On failure out is left untouched.
    v = negative ? -v : v;
    if (v < minVal || v > maxVal)
        return false;
    out = v;
    return true;
}

// Whole-text decimal number (no hexadecimal, infinity or NaN spellings).
bool ParseReal(const std::string& text, double& out)
{
    // The syntax is checked by hand first, because strtod would stop at trailing text without
    // complaint and take spellings such as "0x10" or "inf".
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Digits on either side of the point will do: "5." and ".5" pass, "." alone does not.
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        // An exponent letter needs at least one digit after it: "1e-5" goes on, "1e" and "1e+" are
        // refused.
        const size_t expDigits = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j == expDigits)
            return false;
        i = j;
    }
    const std::string number = text.substr(start, i - start);
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i != text.size())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would be mistaken for its own.
    errno = 0;
    out = std::strtod(number.c_str(), nullptr);
    // An overflow such as 1e999 is refused; 1e-999 also reports ERANGE but yields zero, and is
    // accepted as 0.
    return errno != ERANGE || out == 0.0;
}

// Fail throws, so the code after a FailParse call runs for valid input alone.
void FailParse(CDataExchange* pDX, UINT prompt)
{
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Serves the integer overloads of DDX_Text. The bounds must fit T, as the parsed number is cast
// without another check, and format must take one long long, because the value is widened to that
// before printing.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal, UINT prompt,
                     const char* format)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v;
        // v has no value when parsing fails, but it is not read then: FailParse throws, and the
        // caller's variable keeps its old content.
        if (!ParseInteger(NumberText(h), minVal, maxVal, v))
            FailParse(pDX, prompt);
        value = static_cast<T>(v);
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, format, static_cast<long long>(value));
        AfxSetWindowText(h, buf);
    }
}

// digits is the number of significant digits shown, FLT_DIG or DBL_DIG. With the 6 of FLT_DIG a
// float of 0.1f appears as 0.1 and not with the extra digits of its binary value.
template <class T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v;
        if (!ParseReal(NumberText(h), v))
            FailParse(pDX, AFX_IDP_PARSE_REAL);
        value = static_cast<T>(v);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        AfxSetWindowText(h, buf);
    }
}

// While showing, there is no user input to correct, so the value is logged and the exchange goes
// on. While saving, the user sees the bounds and the exchange ends with an exception.
void FailRange(CDataExchange* pDX, UINT prompt, const std::string& minText, const std::string& maxText)
{
    if (!pDX->m_bSaveAndValidate) {
        orvplat::LogFormat("DDV: a value out of %s..%s is shown in control %u", minText.c_str(), maxText.c_str(),
                           pDX->m_idLastControl);
        return;
    }
    CString message;
    const char* args[] = {minText.c_str(), maxText.c_str()};
    AfxFormatStrings(message, prompt, args, 2);
    AfxMessageBox(message, MB_ICONEXCLAMATION, prompt);
    pDX->Fail();
}

// Both bounds are inclusive: with 1 and 10, a value of 10 passes and 11 brings "Please enter an
// integer between 1 and 10."
template <class T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    if (value >= minVal && value <= maxVal)
        return;
    FailRange(pDX, AFX_IDP_PARSE_INT_RANGE, std::to_string(minVal), std::to_string(maxVal));
}

// Uses the format of ExchangeReal, so a bound in a message looks the way the same number looks in
// the control.
std::string RealText(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

}  // namespace

// The id is noted after the control was found, so a missing control leaves the previous note in
// place. The edit flag is cleared on each call; otherwise Fail would send a text selection to a
// check box that follows an edit.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h) {
        orvplat::LogFormat("data exchange: the dialog has no control %d", nIDC);
        AfxThrowNotSupportedException();
    }
    m_idLastControl = static_cast<UINT>(nIDC);
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// The exception is thrown in both directions, but the focus moves while saving alone, and when a
// control has been noted.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_idLastControl && m_pDlgWnd) {
        if (HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl))) {
            ::SetFocus(h);
            // The range 0 to -1 selects the whole text, so typing replaces the bad entry.
            if (m_bEditLastControl)
                ::SendMessage(h, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
    __builtin_unreachable();
}

// Works the same in both directions. For a control that is bound already PrepareCtrl is not
// reached, so m_idLastControl still names the control before it.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;  // bound once
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) {
        orvplat::LogFormat("DDX_Control: control %d could not be bound", nIDC);
        AfxThrowNotSupportedException();
    }
}

// Takes the text as it is; a length limit is up to DDV_MaxChars.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = CString(Text(h));
    else
        AfxSetWindowText(h, value);
}

// The bounds are the range of a BYTE, so the cast loses nothing; "256", "-1" and "abc" bring the
// same prompt.
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    ExchangeInteger(pDX, nIDC, value, 0, 255, AFX_IDP_PARSE_BYTE, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    ExchangeInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT, "%lld");
}

// A minus sign is refused through the minimum of 0, except in "-0"; "0" itself is accepted.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, AFX_IDP_PARSE_UINT, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    // The platform's long is 32 bits wide; the value is kept to that range.
    ExchangeInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, AFX_IDP_PARSE_INT, "%lld");
}

// UINT32_MAX holds the entry to 4294967295 even where the compiler's unsigned long has 64 bits.
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value)
{
    ExchangeInteger(pDX, nIDC, value, 0, UINT32_MAX, AFX_IDP_PARSE_UINT, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, FLT_DIG); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, DBL_DIG); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        // value is a reference, so the correction to 0 also reaches the caller's variable.
        if (value < 0 || value > 2) {
            orvplat::LogFormat("DDX_Check: value %d for control %d is not a check state; unchecked", value, nIDC);
            value = 0;
        }
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// Walks the siblings from nIDC to the next control with WS_GROUP, or to the last one. Other
// controls in between are not counted: in radio, label, radio the second radio button has index 1.
// While showing, -1 matches no button and clears the group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_GROUP))
        orvplat::LogFormat("DDX_Radio: control %d does not start a group (WS_GROUP)", nIDC);
    // Set before the walk, so a group with no checked button gives -1.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int button = 0;
    // The condition is tested at the end because the first control normally has WS_GROUP itself
    // and would stop the walk at once.
    do {
        if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessage(h, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
                    value = button;
            } else {
                ::SendMessage(h, BM_SETCHECK, button == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++button;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLong(h, GWL_STYLE) & WS_GROUP));
}

// -1 stands for no selection both ways: CB_GETCURSEL answers CB_ERR, which is -1, and CB_SETCURSEL
// with -1 clears the selection.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// CB_SELECTSTRING searches the whole list (-1) for an item that begins with value, ignoring case,
// so "Ar" can select "Arial".
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = CString(Text(h));
    } else if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               CB_ERR) {
        AfxSetWindowText(h, value);  // a drop-down list keeps its selection
    }
}

// Unlike DDX_CBString it wants the whole item to match, though still ignoring case: "Ar" does not
// select "Arial". CB_FINDSTRINGEXACT just finds the item, so selecting it takes a second message.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = CString(Text(h));
        return;
    }
    const LRESULT i =
        ::SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (i == CB_ERR)
        AfxSetWindowText(h, value);
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// LB_ERR is -1 too, so no selection reads as -1, and writing -1 clears the selection.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Without a selection the string is emptied; showing a string that begins no item clears the
// selection.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const LRESULT i = ::SendMessage(h, LB_GETCURSEL, 0, 0);
        if (i == LB_ERR) {
            value.Empty();
            return;
        }
        const LRESULT n = ::SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXTLEN leaves out the null that LB_GETTEXT writes, hence the extra element and
        // the later resize.
        std::string s(static_cast<size_t>(n) + 1, '\0');
        ::SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(n));
        value = CString(s);
    } else if (::SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               LB_ERR) {
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

// SB_CTL says that h is itself a scroll bar control, not a window with scroll bars at its edges.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ::GetScrollPos(h, SB_CTL);
    else
        ::SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        CString message;
        const std::string n = std::to_string(nChars);
        const char* args[] = {n.c_str()};
        AfxFormatStrings(message, AFX_IDP_PARSE_STRING_SIZE, args, 1);
        AfxMessageBox(message, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
        pDX->Fail();
    }
    // Limits further typing, in both directions. The flag is set when the value came through
    // PrepareEditCtrl, as in DDX_Text. A combo box takes the limit by a message of its own.
    if (pDX->m_idLastControl && pDX->m_bEditLastControl && pDX->m_pDlgWnd) {
        HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl));
        const bool combo = orvplat::KindOfWindow(h) == orvplat::ControlKind::ComboBox;
        ::SendMessage(h, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}

// Naming int widens the three arguments, so one instance of CheckRange serves bytes and shorts.
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckRange<int>(pDX, value, minVal, maxVal);
}

void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    CheckRange<int>(pDX, value, minVal, maxVal);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { CheckRange(pDX, value, minVal, maxVal); }

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { CheckRange(pDX, value, minVal, maxVal); }

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

// The bounds are inclusive and become text at FLT_DIG digits, so a maximum of 0.1f reads 0.1 in
// the message.
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, AFX_IDP_PARSE_REAL_RANGE, RealText(minVal, FLT_DIG), RealText(maxVal, FLT_DIG));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (value < minVal || value > maxVal)
        FailRange(pDX, AFX_IDP_PARSE_REAL_RANGE, RealText(minVal, DBL_DIG), RealText(maxVal, DBL_DIG));
}

/*
 * Moves numbers, dates and texts between dialog controls and members, in the direction
 * m_bSaveAndValidate gives. A conversion prepares its control, then either writes the formatted
 * value or reads the text, checks it and stores it; the float and double forms meet in
 * ExchangeReal, the int and LONG forms in ExchangeInteger. The validations test the member, so
 * they belong after the conversion of the same control, which is also the control that gets the
 * focus back. Refuse ends the exchange without returning, whereas the correcting validations
 * report through ShowMessage, replace the value and let the exchange continue.
 */
#include "base/dialog/orvelleddx.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "framework/resources/textformat.h"
#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/platlog.h"
#include "platform/win32/window.h"

namespace {

// Longest texts the conversions read, in characters: a number or date that does not fit is
// refused rather than cut into another one.
constexpr int kMaxRealChars = 127;
constexpr int kMaxIntegerChars = 63;

// Shows a refusal in the frame's user dialog of the document's presentation object.
void ShowMessage(void* pDoc, const CString& text)
{
    // The cast is unchecked: the untyped pointer must be null or really point to an FDTXmtrDoc.
    auto* doc = static_cast<OrvFDT::FDTXmtrDoc*>(pDoc);
    if (!doc)
        return;
    OrvFDT::DTMPO* po = doc->GetPO();
    if (!po) {
        orvplat::LogFormat("data exchange: no presentation object to show \"%s\"", text.GetString());
        return;
    }
    po->IFdtDialog_UserDialog(text, 0);
}

CString Message(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString Message(UINT id, const CString& a)
{
    CString text;
    AfxFormatString1(text, id, a);
    return text;
}

CString Message(UINT id, const CString& a, const CString& b)
{
    CString text;
    AfxFormatString2(text, id, a, b);
    return text;
}

// Callers store the value directly after their check with no else branch, so this must not return:
// Fail has to leave by an exception. The message comes first because nothing after Fail runs.
[[noreturn]] void Refuse(CDataExchange* pDX, void* pDoc, const CString& message)
{
    ShowMessage(pDoc, message);
    pDX->Fail();
}

// The control's whole text, read into a buffer of at least 'minBytes' whatever the control
// says its length is (a control may answer WM_GETTEXT with a text of its own).
CString ReadWholeText(HWND h, int minBytes = 0)
{
    const int length = GetWindowTextLength(h);
    // One extra byte is for the terminating zero, the other is spare. The size passed to
    // GetWindowText includes the terminator.
    std::string buffer(static_cast<size_t>(std::max(length, minBytes) + 2), '\0');
    GetWindowText(h, buffer.data(), static_cast<int>(buffer.size()));
    // Cuts the buffer at the first zero byte, so the string's length is that of the text received
    // and not that of the buffer.
    buffer.resize(std::strlen(buffer.c_str()));
    return CString(std::move(buffer));
}

// The control's text; false when it holds more than maxChars characters.
bool ReadText(HWND h, int maxChars, CString& text)
{
    // The minimum size keeps a text that is too long recognisable even if the control reports a
    // length of 0: for 127 characters the buffer has 510 bytes, so 200 plain characters arrive
    // whole and are refused instead of being cut to a valid number.
    text = ReadWholeText(h, 4 * maxChars);
    return text.GetLength() <= maxChars;
}

// Saving of every float and double form: the strict check, then the target type's range.
template <class T>
void SaveReal(CDataExchange* pDX, HWND h, T* target, void* pDoc)
{
    CString text;
    double v = 0;
    // The last test is made on the target type: 1e300 is a finite double but becomes infinity as a
    // float, so a float field refuses it and a double field takes it. A refusal leaves *target
    // unchanged.
    if (!ReadText(h, kMaxRealChars, text) || !IsValidFloatText(text, v) || !std::isfinite(static_cast<T>(v)))
        Refuse(pDX, pDoc, Message(IDS_ORVELLE_NOT_A_NUMBER));
    // With a null target the text is still checked, but the number is dropped.
    if (target)
        *target = static_cast<T>(v);
}

// The float and double forms: 'shown' makes the text when showing.
template <class T, class Shown>
void ExchangeReal(CDataExchange* pDX, int nIDC, T* target, void* pDoc, Shown shown)
{
    // Needed in both directions: it yields the control's window and records the control as the one
    // a later Fail returns to.
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        SaveReal(pDX, h, target, pDoc);
    else
        OrvFDT::MfxSetWindowText(h, shown());
}

// The fixed form of a value; a value that rounds to zero is written without its minus sign,
// so that the text reads back as the number it shows.
CString FixedText(double value, int digits)
{
    CString text;
    // The width of 3 pads short numbers with leading blanks, such as "  5" for 5 without decimals;
    // IsValidFloatText skips them on the way back.
    text.Format("%*.*f", 3, digits, value);
    CString zero;
    zero.Format("%*.*f", 3, digits, 0.0);
    zero.TrimLeft();
    CString shown = text;
    shown.TrimLeft();
    // Example with two decimals: -0.004 gives "-0.00", which equals "-" plus "0.00" and becomes
    // "0.00". The minus sign has to go because IsValidFloatText refuses a zero that does not start
    // with the digit 0. -0.006 gives "-0.01" and stays.
    if (shown == "-" + zero)
        text = shown.Mid(1);
    return text;
}

// Keeps "no digits at all" apart from "too large for long long", because DDX_OrvelleByte answers
// the two with different messages.
enum class IntegerText { number, none, outOfRange };

// The leading integer of the text as sscanf reads one ("12abc" is 12).
IntegerText ReadInteger(const CString& text, long long& out)
{
    const char* p = text.GetString();
    char* end = nullptr;
    // strtoll sets errno only on an error, so a value left by an earlier call would look like an
    // overflow. 'out' is written only for IntegerText::number.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p)
        return IntegerText::none;
    if (errno == ERANGE)
        return IntegerText::outOfRange;
    out = v;
    return IntegerText::number;
}

// The integer forms: 'shown' is the value as the caller's format writes it.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, const CString& shown, UINT nIDPrompt, void* pDoc, T& value,
                     long long minVal, long long maxVal)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        AfxSetWindowText(h, shown);
        return;
    }
    CString text;
    long long v = 0;
    // Reading as long long lets the range be tested before the value is narrowed: "3000000000" is
    // read correctly and then refused for an int, where a direct cast would give another number.
    // The order of the tests matters too, as v means something only after ReadInteger has answered
    // number.
    if (!ReadText(h, kMaxIntegerChars, text) || ReadInteger(text, v) != IntegerText::number || v < minVal ||
        v > maxVal)
        Refuse(pDX, pDoc, Message(nIDPrompt));
    value = static_cast<T>(v);
}

CString IntText(long long v)
{
    CString s;
    s.Format("%lld", v);
    return s;
}

CString RealText(const char* format, double v)
{
    CString s;
    s.Format(format, v);
    return s;
}

// Writes a correcting validation's replacement into its control.
void WriteReplacement(CDataExchange* pDX, int nIDC, const CString& text)
{
    // Looks the control up directly instead of preparing it for the exchange. Without a window or
    // control only the text is lost: the caller has already corrected the member.
    HWND h = pDX->m_pDlgWnd ? ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h) {
        orvplat::LogFormat("data exchange: the dialog has no control %d for the corrected value", nIDC);
        return;
    }
    OrvFDT::MfxSetWindowText(h, text);
}

// strchr also finds the terminating zero of its list, so the zero character must be excluded
// first.
bool IsHexDigit(char c) { return c && std::strchr("0123456789abcdefABCDEF", c); }

}  // namespace

bool IsValidFloatText(const char* text, double& result)
{
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    const char first = *p;
    char* end = nullptr;
    // strtod returns 0 both for a text without a number and for one too small to represent, so a
    // zero result counts only if the first character is the digit 0. "abc" and "1e-400" fail here,
    // while "0.0" passes.
    result = std::strtod(p, &end);
    if (result == 0 && first != '0')
        return false;
    if (!std::isfinite(result))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Whatever is left after the number refuses the text: "12 34" stops at the 3 and "0abc" at the
    // a. 'result' has been written by then, so callers may use it only when the answer is true.
    return *end == '\0';
}

// ---- conversions

void DDX_OrvelleFloat(CDataExchange* pDX, int nIDC, float& value, int digits, int mode, void* pDoc)
{
    // The value goes in twice: the copy is what showing formats, the pointer is where saving
    // stores.
    if (mode == 1)
        OrvelleSigFloatFormat(pDX, nIDC, &value, value, digits, pDoc);
    else
        OrvelleFloatFormat(pDX, nIDC, &value, value, digits, pDoc);
}

void DDX_OrvelleDouble(CDataExchange* pDX, int nIDC, double& value, int digits, int mode, void* pDoc)
{
    if (mode == 1)
        OrvelleSigDoubleFormat(pDX, nIDC, &value, value, digits, pDoc);
    else
        OrvelleDoubleFormat(pDX, nIDC, &value, value, digits, pDoc);
}

void OrvelleFloatFormat(CDataExchange* pDX, int nIDC, float* target, float value, int digits, void* pDoc)
{
    ExchangeReal(pDX, nIDC, target, pDoc, [&] {
        // Both limits still use the fixed form. With two decimals 10000000 is shown as
        // "10000000.00" and 25000000 as "2.50E+07"; IsValidFloatText reads either form back.
        if (value >= -1.0e7f && value <= 1.0e7f)
            return FixedText(value, digits);
        CString text;
        text.Format("%*.*E", 3, digits, static_cast<double>(value));
        return text;
    });
}

void OrvelleDoubleFormat(CDataExchange* pDX, int nIDC, double* target, double value, int digits, void* pDoc)
{
    ExchangeReal(pDX, nIDC, target, pDoc, [&] { return FixedText(value, digits); });
}

void OrvelleSigFloatFormat(CDataExchange* pDX, int nIDC, float* target, float value, int digits, void* pDoc)
{
    ExchangeReal(pDX, nIDC, target, pDoc, [&] {
        char text[OrvFDT::kSignificantTextSize];
        OrvFDT::FormatFloatSignificant(value, digits, text);
        return CString(text);
    });
}

void OrvelleSigDoubleFormat(CDataExchange* pDX, int nIDC, double* target, double value, int digits, void* pDoc)
{
    ExchangeReal(pDX, nIDC, target, pDoc, [&] {
        char text[OrvFDT::kSignificantTextSize];
        OrvFDT::FormatDoubleSignificant(value, digits, text);
        return CString(text);
    });
}

void DDX_TextWithFormat(CDataExchange* pDX, int nIDC, const char* format, UINT nIDPrompt, void* pDoc, int& value)
{
    // "%ld" prints a C long, which is wider than the 32-bit LONG here.
    CString shown;
    // The argument must have the size the format asks for, hence the cast. Only a format with "%l"
    // directly together takes this branch, so one with a width, such as "%5ld", must not be
    // passed.
    if (std::strstr(format, "%l"))
        shown.Format(format, static_cast<long>(value));
    else
        shown.Format(format, value);
    ExchangeInteger(pDX, nIDC, shown, nIDPrompt, pDoc, value, INT_MIN, INT_MAX);
}

void DDX_OrvelleInt(CDataExchange* pDX, int nIDC, int& value, void* pDoc)
{
    DDX_TextWithFormat(pDX, nIDC, "%d", IDS_ORVELLE_NOT_AN_INTEGER, pDoc, value);
}

void DDX_OrvelleLong(CDataExchange* pDX, int nIDC, LONG& value, void* pDoc)
{
    DDX_TextWithFormat(pDX, nIDC, "%ld", IDS_ORVELLE_NOT_AN_INTEGER, pDoc, value);
}

void DDX_OrvelleByte(CDataExchange* pDX, int nIDC, BYTE& value, void* pDoc)
{
    // Does not use ExchangeInteger because it needs two messages: "abc" is refused as no integer,
    // "300" and "-1" as outside a byte. "12abc" stores 12.
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format("%u", static_cast<unsigned>(value));
        AfxSetWindowText(h, text);
        return;
    }
    CString text;
    long long v = value;
    if (!ReadText(h, kMaxIntegerChars, text))
        Refuse(pDX, pDoc, Message(IDS_ORVELLE_NOT_AN_INTEGER));
    const IntegerText read = ReadInteger(text, v);
    if (read == IntegerText::none)
        Refuse(pDX, pDoc, Message(IDS_ORVELLE_NOT_AN_INTEGER));
    // Read as unsigned: a negative number stands for one far above 255.
    if (read == IntegerText::outOfRange || v < 0 || v > 255)
        Refuse(pDX, pDoc, Message(IDS_ORVELLE_BYTE_OR_HEX));
    value = static_cast<BYTE>(v);
}

void DDX_OrvelleDate(CDataExchange* pDX, int nIDC, CString& value, void* pDoc)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        AfxSetWindowText(h, value);
        return;
    }
    // The member takes the text before the check, so after a refusal it holds the refused text and
    // not the earlier date.
    value = ReadWholeText(h);
    WORD year = 0, month = 0, day = 0;
    if (!orvplat::ParseShortDate(value.View(), year, month, day)) {
        SYSTEMTIME today{};
        GetLocalTime(&today);
        // Today's date, written in the user's own form, serves as the example of what the field
        // expects.
        Refuse(pDX, pDoc,
               Message(IDS_ORVELLE_INVALID_DATE, orvplat::FormatShortDate(today.wYear, today.wMonth, today.wDay)));
    }
}

void DDX_TextHexNumber(CDataExchange* pDX, int nIDC, CString& value, void* pDoc)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        AfxSetWindowText(h, value);
        return;
    }
    // As with the date, the member already holds the text when it is refused. Blanks and prefixes
    // are not skipped: "1F" passes, "0x1F" fails on the x and "1F " on the blank.
    value = ReadWholeText(h);
    bool valid = !value.IsEmpty();
    for (const char* p = value.GetString(); valid && *p; ++p)
        valid = IsHexDigit(*p);
    if (!valid)
        Refuse(pDX, pDoc, Message(IDS_ORVELLE_BYTE_OR_HEX));
}

// ---- validations

void DDV_OrvelleMinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal, void* pDoc)
{
    // The bytes widen to int without change, so the int form serves for both the test and the
    // message.
    DDV_OrvelleMinMaxInt(pDX, value, minVal, maxVal, pDoc);
}

void DDV_OrvelleMinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal, void* pDoc)
{
    // Both limits belong to the range: with 1 to 10, 1 and 10 pass while 0 and 11 are refused.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    Refuse(pDX, pDoc, Message(IDS_ORVELLE_INT_RANGE, IntText(minVal), IntText(maxVal)));
}

void DDV_OrvelleMaxChars(CDataExchange* pDX, const CString& value, int maxLength, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || value.GetLength() <= maxLength)
        return;
    Refuse(pDX, pDoc, Message(IDS_ORVELLE_TEXT_LENGTH, IntText(maxLength)));
}

void DDV_OrvelleMinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal, void* pDoc)
{
    // A value equal to a limit passes. The message writes the limits with six decimals, so 0.5
    // appears as "0.500000".
    if (!pDX->m_bSaveAndValidate || !(value < minVal || value > maxVal))
        return;
    Refuse(pDX, pDoc, Message(IDS_ORVELLE_FLOAT_RANGE, RealText("%f", minVal), RealText("%f", maxVal)));
}

void DDV_OrvelleMinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || !(value < minVal || value > maxVal))
        return;
    Refuse(pDX, pDoc, Message(IDS_ORVELLE_FLOAT_RANGE, RealText("%f", minVal), RealText("%f", maxVal)));
}

void DDV_FloatNotZero(CDataExchange* pDX, float value, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || value != 0.0f)
        return;
    Refuse(pDX, pDoc, Message(IDS_ORVELLE_ZERO));
}

// ---- correcting validations

void DDV_OrvelleMinMaxByte_(CDataExchange* pDX, int nIDC, BYTE& value, BYTE replacement, BYTE minVal, BYTE maxVal,
                            void* pDoc)
{
    // The int form needs an int reference, so a copy is corrected and written back. It ends as
    // either the old byte or the replacement, so the cast loses nothing.
    int v = value;
    DDV_OrvelleMinMaxInt_(pDX, nIDC, v, replacement, minVal, maxVal, pDoc);
    value = static_cast<BYTE>(v);
}

void DDV_OrvelleMinMaxInt_(CDataExchange* pDX, int nIDC, int& value, int replacement, int minVal, int maxVal,
                           void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    ShowMessage(pDoc, Message(IDS_ORVELLE_INT_RANGE, IntText(minVal), IntText(maxVal)));
    // The replacement is not tested against the range, so the caller must choose one that fits.
    // Setting member and control together keeps a later showing or saving consistent with what the
    // user sees.
    value = replacement;
    WriteReplacement(pDX, nIDC, IntText(replacement));
}

void DDV_OrvelleMinMaxLong_(CDataExchange* pDX, int nIDC, LONG& value, LONG replacement, LONG minVal, LONG maxVal,
                            void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString minText, maxText, text;
    minText.Format("%ld", static_cast<long>(minVal));
    maxText.Format("%ld", static_cast<long>(maxVal));
    ShowMessage(pDoc, Message(IDS_ORVELLE_INT_RANGE, minText, maxText));
    value = replacement;
    text.Format("%ld", static_cast<long>(replacement));
    WriteReplacement(pDX, nIDC, text);
}

void DDV_OrvelleMaxChars_(CDataExchange* pDX, int nIDC, CString& value, int maxLength, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || value.GetLength() <= maxLength)
        return;
    ShowMessage(pDoc, Message(IDS_ORVELLE_TEXT_LENGTH, IntText(maxLength)));
    // With a maximum of 5, "ABCDEFG" becomes "ABCDE" in the member, and that same cut text goes to
    // the control.
    value = value.Left(maxLength);
    WriteReplacement(pDX, nIDC, value);
}

namespace {

CString ReplacementText(double replacement)
{
    // Two decimals would show a small replacement such as 0.004 as "0.00"; here it becomes
    // "0.0040". The limits themselves use two decimals, so 0.1 gives "0.10".
    return RealText(replacement > -0.1 && replacement < 0.1 ? "%.4f" : "%.2f", replacement);
}

}  // namespace

void DDV_OrvelleMinMaxFloat_(CDataExchange* pDX, int nIDC, float& value, float replacement, float minVal,
                             float maxVal, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || !(value < minVal || value > maxVal))
        return;
    ShowMessage(pDoc, Message(IDS_ORVELLE_FLOAT_RANGE, RealText("%f", minVal), RealText("%f", maxVal)));
    // The member gets the replacement in full while the control gets it rounded: 12.346 is stored
    // and "12.35" is shown, so saving again reads 12.35.
    value = replacement;
    WriteReplacement(pDX, nIDC, ReplacementText(replacement));
}

void DDV_OrvelleMinMaxDouble_(CDataExchange* pDX, int nIDC, double& value, double replacement, double minVal,
                              double maxVal, void* pDoc)
{
    if (!pDX->m_bSaveAndValidate || !(value < minVal || value > maxVal))
        return;
    // The limits are written in exponent form with four decimals, 0.5 as "5.0000e-01", unlike the
    // plain double check with its "%f".
    ShowMessage(pDoc, Message(IDS_ORVELLE_FLOAT_RANGE, RealText("%.4e", minVal), RealText("%.4e", maxVal)));
    value = replacement;
    WriteReplacement(pDX, nIDC, ReplacementText(replacement));
}

// Dialog data exchange and validation of the pages and wizards: fixed number formats, a
// strict number check, dates in the user's locale order, hexadecimal texts and range
// checks, with refusals shown as messages of the frame's user dialog.
//
// Every function takes the exchange context first and the device document (untyped, an
// OrvFDT::FDTXmtrDoc*) last; the document leads to the presentation object whose user
// dialog shows a refusal. A refusal of a conversion or a plain validation shows its message
// and then fails the exchange (CDataExchange::Fail: the save is abandoned and the focus
// goes back to the control last prepared). The conversions take a null document and then
// refuse without a message.
//
// Numbers that are not finite, or that the target type cannot hold, are refused: nothing
// that is not a number reaches the members and, through them, the document or the device.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ddx.h"
#include "platform/win32/types.h"

// Message ids of the refusals (texts in the satellite resource libraries).
inline constexpr UINT IDS_ORVELLE_INVALID_DATE = 34424;   // %1: today in the expected form
inline constexpr UINT IDS_ORVELLE_INT_RANGE = 34738;      // %1 minimum, %2 maximum
inline constexpr UINT IDS_ORVELLE_FLOAT_RANGE = 34739;    // %1 minimum, %2 maximum
inline constexpr UINT IDS_ORVELLE_TEXT_LENGTH = 34740;    // %1 maximum length
inline constexpr UINT IDS_ORVELLE_BYTE_OR_HEX = 34741;
inline constexpr UINT IDS_ORVELLE_NOT_A_NUMBER = 34742;
inline constexpr UINT IDS_ORVELLE_NOT_AN_INTEGER = 35000;
inline constexpr UINT IDS_ORVELLE_ZERO = 35001;

// ---- conversions (both directions)

// mode 1: significant digits (OrvelleSigFloatFormat); any other mode: decimals
// (OrvelleFloatFormat).
void DDX_OrvelleFloat(CDataExchange* pDX, int nIDC, float& value, int digits, int mode, void* pDoc);
void DDX_OrvelleDouble(CDataExchange* pDX, int nIDC, double& value, int digits, int mode, void* pDoc);

// Showing writes 'value'; saving stores the control's number into *target. Fixed form with
// 'digits' decimals, the exponent form beyond plus or minus 1.0e7; a value that rounds to
// zero is shown without a minus sign.
void OrvelleFloatFormat(CDataExchange* pDX, int nIDC, float* target, float value, int digits, void* pDoc);
// Always the fixed form with 'digits' decimals.
void OrvelleDoubleFormat(CDataExchange* pDX, int nIDC, double* target, double value, int digits, void* pDoc);
// 'digits' significant digits.
void OrvelleSigFloatFormat(CDataExchange* pDX, int nIDC, float* target, float value, int digits, void* pDoc);
void OrvelleSigDoubleFormat(CDataExchange* pDX, int nIDC, double* target, double value, int digits, void* pDoc);

// Integers: the leading number of the text ("12abc" gives 12); a text without one, or one
// the type cannot hold, is refused with message 35000.
void DDX_OrvelleInt(CDataExchange* pDX, int nIDC, int& value, void* pDoc);
void DDX_OrvelleLong(CDataExchange* pDX, int nIDC, LONG& value, void* pDoc);
// As an integer; more than 255 (or below 0) is refused with message 34741.
void DDX_OrvelleByte(CDataExchange* pDX, int nIDC, BYTE& value, void* pDoc);
// The shared step of the integer forms (LONG is int here): 'format' ("%d", "%ld" or "%u")
// shows the value; saving reads one number or refuses with message nIDPrompt.
void DDX_TextWithFormat(CDataExchange* pDX, int nIDC, const char* format, UINT nIDPrompt, void* pDoc, int& value);

// The text as it stands; saving takes the whole text and then refuses a date that is not
// valid in the user's short-date order and separator (years 1986 to 2035; two-digit years
// below 86 are 20xx) with message 34424.
void DDX_OrvelleDate(CDataExchange* pDX, int nIDC, CString& value, void* pDoc);
// The text as it stands; saving takes the whole text and refuses an empty one or one with a
// character that is not a hexadecimal digit with message 34741.
void DDX_TextHexNumber(CDataExchange* pDX, int nIDC, CString& value, void* pDoc);

// The strict number check of every float and double conversion: blanks and tabs around one
// number and nothing else; a zero must be written with a leading digit zero ("0", "0.0",
// "0e5"), so ".0", "+0", "-0", words and the empty text are refused, and so are "nan",
// "inf" and numbers beyond the range of a double. 'result' receives the converted value.
bool IsValidFloatText(const char* text, double& result);

// ---- validations (only while saving); the document must be given

void DDV_OrvelleMinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal, void* pDoc);
void DDV_OrvelleMinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal, void* pDoc);
// Counts characters.
void DDV_OrvelleMaxChars(CDataExchange* pDX, const CString& value, int maxLength, void* pDoc);
void DDV_OrvelleMinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal, void* pDoc);
void DDV_OrvelleMinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal, void* pDoc);
// Zero is refused with message 35001 (a null document: without a message).
void DDV_FloatNotZero(CDataExchange* pDX, float value, void* pDoc);

// ---- correcting validations (only while saving): a value outside the range is reported,
// then the replacement stands in the member and in the control; the exchange goes on.

void DDV_OrvelleMinMaxByte_(CDataExchange* pDX, int nIDC, BYTE& value, BYTE replacement, BYTE minVal, BYTE maxVal,
                            void* pDoc);
void DDV_OrvelleMinMaxInt_(CDataExchange* pDX, int nIDC, int& value, int replacement, int minVal, int maxVal,
                           void* pDoc);
void DDV_OrvelleMinMaxLong_(CDataExchange* pDX, int nIDC, LONG& value, LONG replacement, LONG minVal, LONG maxVal,
                            void* pDoc);
// A longer text is cut to its first maxLength characters.
void DDV_OrvelleMaxChars_(CDataExchange* pDX, int nIDC, CString& value, int maxLength, void* pDoc);
// The replacement is written with four decimals when it lies strictly between -0.1 and 0.1,
// else with two.
void DDV_OrvelleMinMaxFloat_(CDataExchange* pDX, int nIDC, float& value, float replacement, float minVal,
                             float maxVal, void* pDoc);
void DDV_OrvelleMinMaxDouble_(CDataExchange* pDX, int nIDC, double& value, double replacement, double minVal,
                              double maxVal, void* pDoc);

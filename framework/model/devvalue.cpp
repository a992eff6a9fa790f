/*
 * Converts parameter values between text, VARIANT and the cache type of a data type, refusing what
 * does not fit. The table kStorage drives it: StorageSpec copies one row into a ValueSpec, and
 * ValueRule checks values against that spec and its own optional limits. Parse turns text into a
 * wide VARIANT and hands it to Convert, so range, length and charset are checked in one place for
 * both. Format goes the other way, guided by the VARIANT's type alone. A refused value returns
 * false with a reason in the why argument and leaves the output VARIANT as it was.
 */
#include "framework/model/devvalue.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/com/datetime.h"
#include "platform/win32/text.h"

namespace OrvFDT {

namespace {

// One row per data type. The integer range counts for the Integer and Boolean classes only, and
// chars only for Text and Bytes, where 0 means no length limit.
struct StorageEntry {
    eDataStorageType type;
    const char* name;
    ValueClass cls;
    VARTYPE vt;
    LONGLONG minInt;
    LONGLONG maxInt;
    int chars;  // text: characters; bytes: most bytes
    TextCharset charset;
    int deviceSize;  // -1 from the size attribute
};

constexpr LONGLONG kI32Min = INT32_MIN;
constexpr LONGLONG kI32Max = INT32_MAX;
constexpr LONGLONG kU32Max = UINT32_MAX;

// Builds the enumerator, its name, the byte limit and the device size from one number, so they
// cannot drift apart: ORV_BYTES(4) gives DataByte4, "DataByte4", at most 4 bytes, 4 bytes on the
// device.
#define ORV_BYTES(n) {DataByte##n, "DataByte" #n, ValueClass::Bytes, VT_ARRAY | VT_UI1, 0, 0, n, TextCharset::Any, n}
// The same number serves as character limit and device size, one byte per character, which is why
// the charset is a single-byte code page.
#define ORV_CHARS(n) {DataChar##n, "DataChar" #n, ValueClass::Text, VT_BSTR, 0, 0, n, TextCharset::Cp1252, n}

// The range may be narrower than the VARIANT type: DataInt24 takes 0 to 16777215 and dtI3 -8388608
// to 8388607, both kept in a VT_I4. Packed text needs 6 bits per character, so 8 characters take 6
// bytes. DataByte1 is a plain integer, unlike the longer DataByte types, which are arrays. Each
// range must fit its VARTYPE, because Convert casts without a further check.
const StorageEntry kStorage[] = {
    {DataEndInput, "DataEndInput", ValueClass::None, VT_EMPTY, 0, 0, 0, TextCharset::Any, 0},
    {DataReal, "DataReal", ValueClass::Float, VT_R4, 0, 0, 0, TextCharset::Any, 4},
    {DataReal2, "DataReal2", ValueClass::None, VT_EMPTY, 0, 0, 0, TextCharset::Any, 0},
    {DataInt, "DataInt", ValueClass::Integer, VT_I2, INT16_MIN, INT16_MAX, 0, TextCharset::Any, 2},
    {DataLong, "DataLong", ValueClass::Integer, VT_I4, kI32Min, kI32Max, 0, TextCharset::Any, 4},
    {DataInt24, "DataInt24", ValueClass::Integer, VT_I4, 0, 0xFFFFFF, 0, TextCharset::Any, 3},
    {PackedAc08, "PackedAc08", ValueClass::Text, VT_BSTR, 0, 0, 8, TextCharset::PackedAscii, 6},
    {PackedAc16, "PackedAc16", ValueClass::Text, VT_BSTR, 0, 0, 16, TextCharset::PackedAscii, 12},
    {PackedAc32, "PackedAc32", ValueClass::Text, VT_BSTR, 0, 0, 32, TextCharset::PackedAscii, 24},
    {DataByte1, "DataByte1", ValueClass::Integer, VT_UI1, 0, 255, 0, TextCharset::Any, 1},
    ORV_BYTES(2), ORV_BYTES(3), ORV_BYTES(4), ORV_BYTES(5), ORV_BYTES(6), ORV_BYTES(7), ORV_BYTES(8),
    ORV_BYTES(9), ORV_BYTES(10), ORV_BYTES(12), ORV_BYTES(14), ORV_BYTES(16), ORV_BYTES(18),
    ORV_BYTES(20), ORV_BYTES(24), ORV_BYTES(25), ORV_BYTES(28), ORV_BYTES(32), ORV_BYTES(48),
    ORV_BYTES(52), ORV_BYTES(128),
    {DataNOBYTE, "DataNOBYTE", ValueClass::None, VT_EMPTY, 0, 0, 0, TextCharset::Any, 0},
    ORV_CHARS(6), ORV_CHARS(8), ORV_CHARS(9), ORV_CHARS(12), ORV_CHARS(14), ORV_CHARS(16),
    ORV_CHARS(32), ORV_CHARS(96),
    {Ascii07, "Ascii07", ValueClass::Text, VT_BSTR, 0, 0, 7, TextCharset::Ascii, 7},
    {Ascii09, "Ascii09", ValueClass::Text, VT_BSTR, 0, 0, 9, TextCharset::Ascii, 9},
    {DataDate1, "DataDate1", ValueClass::Date, VT_DATE, 0, 0, 0, TextCharset::Any, 3},
    {NullByte, "NullByte", ValueClass::None, VT_EMPTY, 0, 0, 0, TextCharset::Any, 0},
    {dtI1, "dtI1", ValueClass::Integer, VT_I1, INT8_MIN, INT8_MAX, 0, TextCharset::Any, 1},
    {dtI2, "dtI2", ValueClass::Integer, VT_I2, INT16_MIN, INT16_MAX, 0, TextCharset::Any, 2},
    {dtI3, "dtI3", ValueClass::Integer, VT_I4, -0x800000, 0x7FFFFF, 0, TextCharset::Any, 3},
    {dtI4, "dtI4", ValueClass::Integer, VT_I4, kI32Min, kI32Max, 0, TextCharset::Any, 4},
    {dtUi1, "dtUi1", ValueClass::Integer, VT_UI1, 0, 255, 0, TextCharset::Any, 1},
    {dtUi2, "dtUi2", ValueClass::Integer, VT_UI2, 0, 0xFFFF, 0, TextCharset::Any, 2},
    {dtUi3, "dtUi3", ValueClass::Integer, VT_UI4, 0, 0xFFFFFF, 0, TextCharset::Any, 3},
    {dtUi4, "dtUi4", ValueClass::Integer, VT_UI4, 0, kU32Max, 0, TextCharset::Any, 4},
    {dtR4, "dtR4", ValueClass::Float, VT_R4, 0, 0, 0, TextCharset::Any, 4},
    {dtEnumeration, "dtEnumeration", ValueClass::Integer, VT_UI1, 0, 255, 0, TextCharset::Any, 1},
    {dtBoolean, "dtBoolean", ValueClass::Boolean, VT_BOOL, 0, 1, 0, TextCharset::Any, 1},
    {dtString, "dtString", ValueClass::Text, VT_BSTR, 0, 0, 0, TextCharset::Cp1252, -1},
    {dtBinhex, "dtBinhex", ValueClass::Bytes, VT_ARRAY | VT_UI1, 0, 0, 0, TextCharset::Any, -1},
    {dtDate, "dtDate", ValueClass::Date, VT_DATE, 0, 0, 0, TextCharset::Any, 7},
    {dtUuid, "dtUuid", ValueClass::Text, VT_BSTR, 0, 0, 0, TextCharset::Ascii, -1},
    {dtUri, "dtUri", ValueClass::Text, VT_BSTR, 0, 0, 0, TextCharset::Ascii, -1},
};

#undef ORV_BYTES
#undef ORV_CHARS

// Returns null for a type without a row, so callers must test the result. The pointer refers to
// static data and stays valid.
const StorageEntry* FindEntry(eDataStorageType type)
{
    for (const StorageEntry& e : kStorage)
        if (e.type == type)
            return &e;
    return nullptr;
}

// The position is the numeric value of the ValueKind: names and enumerators are converted by
// casting the index, so the order must follow the enumeration.
const char* const kValueKindNames[] = {"number", "index", "string", "date", "bytes"};

// Dates a one-byte year (year - 1900) can carry.
constexpr int kFirstYear = 1900;
// 1900 + 255, the largest offset one byte can hold.
constexpr int kLastYear = 2155;

// The result is a view into the caller's text and lives no longer than it. Line breaks are not
// removed, so a number followed by one is refused later.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads an optional sign, then decimal or 0x digits: "-0x10" gives -16. A leading zero does not
// mean octal, so "010" is 10. out is written only on success.
bool ParseInteger(std::string_view text, LONGLONG& out)
{
    std::string s(TrimBlanks(text));
    if (s.empty())
        return false;
    int base = 10;
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // strtoull would itself skip blanks and take a second sign, so "- 5" and "--5" must be stopped
    // here.
    if (!*p || !std::isxdigit(static_cast<unsigned char>(*p)))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, base);
    // A stop before the end means stray characters, as in "12a" or a decimal text starting with a
    // letter.
    if (errno == ERANGE || *end != '\0')
        return false;
    if (negative) {
        // The negative range reaches one further than the positive. That last magnitude,
        // 9223372036854775808, cannot be negated as a LONGLONG and is mapped to LLONG_MIN
        // directly.
        if (v > static_cast<unsigned long long>(LLONG_MAX) + 1)
            return false;
        out = v == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<LONGLONG>(v);
    } else {
        if (v > static_cast<unsigned long long>(LLONG_MAX))
            return false;
        out = static_cast<LONGLONG>(v);
    }
    return true;
}

bool ParseDouble(std::string_view text, double& out)
{
    std::string s(TrimBlanks(text));
    if (s.empty())
        return false;
    // Only plain decimal numbers: no hexadecimal floats, infinities or NaNs.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The character filter still lets through texts such as "1-2" or "1e", which strtod reads only
    // in part; the end test refuses those, and ERANGE refuses "1e400".
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Tries growing precision until the text reads back unchanged. 0.1f stops at 6 digits with "0.1",
// while 16777216 needs 8, because 6 digits would give 16777200.
CString FormatFloat(float f)
{
    char buf[64];
    // The shortest text that reads back (the way Parse reads it) to the same float.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
        if (static_cast<float>(std::strtod(buf, nullptr)) == f)
            break;
    }
    CString s(buf);
    // Keeps a whole number recognisable as a float: 5 becomes "5.0". The letter n in the set
    // covers "inf" and "nan", which must get no suffix.
    if (s.FindOneOf(".eEn") < 0)
        s += ".0";
    return s;
}

// NUL is refused in every charset. Packed ASCII ends at 0x5F and so has no lower-case letters;
// Convert raises a to z before asking.
bool CharsetAccepts(TextCharset charset, char32_t cp)
{
    switch (charset) {
    case TextCharset::Any: return cp != 0;
    case TextCharset::Cp1252: return cp != 0 && orvplat::Cp1252FromCodePoint(cp) >= 0;
    case TextCharset::Ascii: return cp >= 0x20 && cp <= 0x7E;
    case TextCharset::PackedAscii: return cp >= 0x20 && cp <= 0x5F;
    }
    return false;
}

const char* CharsetName(TextCharset charset)
{
    switch (charset) {
    case TextCharset::Cp1252: return "in code page 1252";
    case TextCharset::Ascii: return "ASCII";
    case TextCharset::PackedAscii: return "packed ASCII";
    default: return "text";
    }
}

}  // namespace

// Returns false, with spec untouched, for unknown types and for those of class None, which hold no
// value. Otherwise spec is rebuilt from scratch, so nothing of an earlier type remains in it.
bool StorageSpec(eDataStorageType type, ValueSpec& spec)
{
    const StorageEntry* e = FindEntry(type);
    if (!e || e->cls == ValueClass::None)
        return false;
    spec = ValueSpec();
    spec.cls = e->cls;
    spec.vt = e->vt;
    spec.minInt = e->minInt;
    spec.maxInt = e->maxInt;
    // The table's chars column is a character limit for text and a byte limit for arrays; the
    // limit that does not apply keeps its default.
    if (e->cls == ValueClass::Text)
        spec.maxChars = e->chars;
    if (e->cls == ValueClass::Bytes)
        spec.maxBytes = e->chars;
    spec.charset = e->charset;
    spec.deviceSize = e->deviceSize;
    return true;
}

// The result may be -1, when the size comes from the description, so callers must test it before
// using it as a length. Unknown types give 0, as do those without device data.
int StorageDeviceSize(eDataStorageType type)
{
    const StorageEntry* e = FindEntry(type);
    return e ? e->deviceSize : 0;
}

const char* StorageTypeName(eDataStorageType type)
{
    const StorageEntry* e = FindEntry(type);
    return e ? e->name : "";
}

// The match is exact, including case. An unknown name leaves type unchanged.
bool StorageTypeFromName(std::string_view name, eDataStorageType& type)
{
    for (const StorageEntry& e : kStorage)
        if (name == e.name) {
            type = e.type;
            return true;
        }
    return false;
}

bool ValueKindFromName(std::string_view name, ValueKind& kind)
{
    // The count must follow the length of kValueKindNames.
    for (int i = 0; i < 5; ++i)
        if (name == kValueKindNames[i]) {
            kind = static_cast<ValueKind>(i);
            return true;
        }
    return false;
}

// Indexes the name table unchecked, so kind must be one of the named enumerators.
const char* ValueKindName(ValueKind kind)
{
    return kValueKindNames[static_cast<int>(kind)];
}

// Integers may be written as a number or as an index, floats only as a number. Class None fits no
// kind, so Parse refuses it at its first test.
bool ValueKindFits(ValueKind kind, ValueClass cls)
{
    switch (cls) {
    case ValueClass::Integer:
    case ValueClass::Boolean: return kind == ValueKind::Number || kind == ValueKind::Index;
    case ValueClass::Float: return kind == ValueKind::Number;
    case ValueClass::Text: return kind == ValueKind::String;
    case ValueClass::Bytes: return kind == ValueKind::Bytes;
    case ValueClass::Date: return kind == ValueKind::Date;
    case ValueClass::None: return false;
    }
    return false;
}

// For whole-number types both n.i and n.d are filled; for floating types only n.d is, so callers
// must look at integral before using n.i. Text is not read as a number: a VT_BSTR "5" returns
// false.
bool NumberFromVariant(const VARIANT& v, NumberValue& n)
{
    n = NumberValue();
    n.integral = true;
    switch (v.vt) {
    case VT_UI1: n.i = v.bVal; break;
    case VT_I1: n.i = v.cVal; break;
    case VT_I2: n.i = v.iVal; break;
    case VT_UI2: n.i = v.uiVal; break;
    case VT_I4:
    case VT_INT: n.i = v.lVal; break;
    case VT_UI4:
    case VT_UINT: n.i = v.ulVal; break;
    case VT_I8: n.i = v.llVal; break;
    case VT_UI8:
        // Values above LLONG_MAX do not fit n.i, so they are passed on as a double; Convert then
        // refuses them by range for integer parameters.
        if (v.ullVal > static_cast<ULONGLONG>(LLONG_MAX)) {
            n.integral = false;
            n.d = static_cast<double>(v.ullVal);
            return true;
        }
        n.i = static_cast<LONGLONG>(v.ullVal);
        break;
    case VT_BOOL: n.i = v.boolVal ? 1 : 0; break;
    case VT_R4:
        n.integral = false;
        n.d = v.fltVal;
        return true;
    case VT_R8:
        n.integral = false;
        n.d = v.dblVal;
        return true;
    default: return false;
    }
    n.d = static_cast<double>(n.i);
    return true;
}

// Checks first and touches out last, so a refused value leaves the old one in place. The lower and
// upper limits apply to numbers only, not to text, bytes or dates.
bool ValueRule::Convert(const VARIANT& in, CComVariant& out, CString& why) const
{
    // No value is accepted for every class, None included, and passes no limit check.
    if (in.vt == VT_EMPTY) {
        out.Clear();
        return true;
    }
    switch (spec.cls) {
    case ValueClass::Integer:
    case ValueClass::Boolean: {
        NumberValue n;
        if (!NumberFromVariant(in, n)) {
            why = "a number is expected";
            return false;
        }
        LONGLONG i = n.i;
        if (!n.integral) {
            // The range must be tested before the cast below, since casting a double too large for
            // the integer type is undefined. 12.0 is taken as 12; 12.5 and NaN are refused.
            if (!std::isfinite(n.d) || n.d != std::trunc(n.d) || n.d < static_cast<double>(spec.minInt) ||
                n.d > static_cast<double>(spec.maxInt)) {
                why.Format("%g is not a whole number from %lld to %lld", n.d, static_cast<long long>(spec.minInt),
                           static_cast<long long>(spec.maxInt));
                return false;
            }
            i = static_cast<LONGLONG>(n.d);
        }
        // Catches values that arrived as integers, such as 70000 for a DataInt, which ends at
        // 32767.
        if (i < spec.minInt || i > spec.maxInt) {
            why.Format("%lld is outside %lld to %lld", static_cast<long long>(i), static_cast<long long>(spec.minInt),
                       static_cast<long long>(spec.maxInt));
            return false;
        }
        // Limits are inclusive. A missing one is shown as infinity in the message.
        if ((hasLower && static_cast<double>(i) < lower) || (hasUpper && static_cast<double>(i) > upper)) {
            why.Format("%lld is outside the limits %g to %g", static_cast<long long>(i), hasLower ? lower : -INFINITY,
                       hasUpper ? upper : INFINITY);
            return false;
        }
        out.Clear();
        out.vt = spec.vt;
        // The casts lose nothing, because the value has passed the range of its table row.
        switch (spec.vt) {
        case VT_UI1: out.bVal = static_cast<BYTE>(i); break;
        case VT_I1: out.cVal = static_cast<CHAR>(i); break;
        case VT_I2: out.iVal = static_cast<SHORT>(i); break;
        case VT_UI2: out.uiVal = static_cast<USHORT>(i); break;
        case VT_I4: out.lVal = static_cast<LONG>(i); break;
        case VT_UI4: out.ulVal = static_cast<ULONG>(i); break;
        case VT_BOOL: out.boolVal = i ? VARIANT_TRUE : VARIANT_FALSE; break;
        default: break;
        }
        return true;
    }
    case ValueClass::Float: {
        NumberValue n;
        if (!NumberFromVariant(in, n)) {
            why = "a number is expected";
            return false;
        }
        // Tested before narrowing, since a double such as 1e39 has no float counterpart.
        if (!std::isfinite(n.d) || std::fabs(n.d) > FLT_MAX) {
            why.Format("%g is not a single-precision number", n.d);
            return false;
        }
        const float f = static_cast<float>(n.d);
        // The limits are narrowed as well. 0.1 as a float is slightly above 0.1 as a double, so
        // comparing with the double would refuse a value equal to its own upper limit.
        if ((hasLower && f < static_cast<float>(lower)) || (hasUpper && f > static_cast<float>(upper))) {
            why.Format("%g is outside the limits %g to %g", static_cast<double>(f), hasLower ? lower : -INFINITY,
                       hasUpper ? upper : INFINITY);
            return false;
        }
        out.Clear();
        out.vt = VT_R4;
        out.fltVal = f;
        return true;
    }
    case ValueClass::Text: {
        if (in.vt != VT_BSTR) {
            why = "a text is expected";
            return false;
        }
        // Works on a UTF-8 copy, so in stays unchanged and the text can be shortened.
        std::string text = orvplat::Utf8FromBstr(in.bstrVal);
        size_t chars = orvplat::Utf8Length(text);
        // Blanks past the limit are padding, not content.
        while (spec.maxChars > 0 && chars > static_cast<size_t>(spec.maxChars) && !text.empty() &&
               text.back() == ' ') {
            text.pop_back();
            --chars;
        }
        if (spec.maxChars > 0 && chars > static_cast<size_t>(spec.maxChars)) {
            why.Format("the text has %zu characters, at most %d fit", chars, spec.maxChars);
            return false;
        }
        std::string stored;
        // Rebuilds the text one code point at a time; DecodeUtf8 moves pos forward. For packed
        // ASCII "pt100" is stored as "PT100". The charset only limits which characters are
        // allowed, the cached text remains Unicode.
        for (size_t pos = 0; pos < text.size();) {
            char32_t cp = orvplat::DecodeUtf8(text, pos);
            if (spec.charset == TextCharset::PackedAscii && cp >= 'a' && cp <= 'z')
                cp = cp - 'a' + 'A';
            if (!CharsetAccepts(spec.charset, cp)) {
                why.Format("the character U+%04X is not %s", static_cast<unsigned>(cp), CharsetName(spec.charset));
                return false;
            }
            orvplat::AppendUtf8(stored, cp);
        }
        out.Clear();
        out.vt = VT_BSTR;
        out.bstrVal = orvplat::BstrFromUtf8(stored);
        return true;
    }
    case ValueClass::Bytes: {
        std::string bytes;
        if (!BytesFromVariant(in, bytes)) {
            why = "a byte array is expected";
            return false;
        }
        if (spec.maxBytes > 0 && bytes.size() > static_cast<size_t>(spec.maxBytes)) {
            why.Format("%zu bytes given, at most %d fit", bytes.size(), spec.maxBytes);
            return false;
        }
        // Allocated before out is cleared, so running out of memory keeps the old value.
        // Afterwards out owns the array.
        SAFEARRAY* sa = NewByteArray(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        if (!sa) {
            why = "out of memory";
            return false;
        }
        out.Clear();
        out.vt = VT_ARRAY | VT_UI1;
        out.parray = sa;
        return true;
    }
    case ValueClass::Date: {
        if (in.vt != VT_DATE) {
            why = "a date is expected";
            return false;
        }
        int y = 0, m = 0, d = 0;
        if (!YmdFromDate(in.date, y, m, d) || y < kFirstYear || y > kLastYear) {
            why.Format("dates run from %d to %d", kFirstYear, kLastYear);
            return false;
        }
        // Rebuilding the date from year, month and day drops the time of day, so 45000.75 is
        // stored as 45000.0 and two times on one day compare equal.
        DATE day = 0;
        DateFromYmd(y, m, d, day);
        out.Clear();
        out.vt = VT_DATE;
        out.date = day;
        return true;
    }
    case ValueClass::None: break;
    }
    // Reached only for class None with a value other than VT_EMPTY.
    why = "the parameter holds no value of its own";
    return false;
}

// Does the syntax only; Convert applies ranges, limits and charset at the end. Empty text becomes
// an empty string or an empty array for those classes, never "no value", and is refused for
// numbers and dates.
bool ValueRule::Parse(ValueKind kind, std::string_view text, CComVariant& out, CString& why) const
{
    if (!ValueKindFits(kind, spec.cls)) {
        why.Format("values of this type are not written as %s", ValueKindName(kind));
        return false;
    }
    CComVariant v;
    switch (spec.cls) {
    case ValueClass::Integer:
    case ValueClass::Boolean: {
        LONGLONG i = 0;
        const std::string_view t = TrimBlanks(text);
        // A Boolean also takes 0 and 1 as numbers; 2 passes here and fails in Convert.
        if (spec.cls == ValueClass::Boolean && (t == "true" || t == "false"))
            i = t == "true";
        else if (!ParseInteger(t, i)) {
            why.Format("\"%.*s\" is not a whole number", static_cast<int>(text.size()), text.data());
            return false;
        }
        // The widest integer type carries the value whole to Convert, so "300" for a dtUi1 is
        // reported as outside 0 to 255 instead of being cut.
        v.vt = VT_I8;
        v.llVal = i;
        break;
    }
    case ValueClass::Float: {
        double d = 0;
        if (!ParseDouble(text, d)) {
            why.Format("\"%.*s\" is not a number", static_cast<int>(text.size()), text.data());
            return false;
        }
        v.vt = VT_R8;
        v.dblVal = d;
        break;
    }
    case ValueClass::Text:
        // Not trimmed, since blanks can be part of a text.
        v.vt = VT_BSTR;
        v.bstrVal = orvplat::BstrFromUtf8(text);
        break;
    case ValueClass::Date: {
        int y = 0, m = 0, d = 0;
        char tail = 0;
        const std::string t(TrimBlanks(text));
        // The fixed length and dash positions force two-digit months and days, so "2024-2-5" is
        // refused, and IsValidYmd refuses "2024-02-30". A year such as 1850 passes here and is
        // turned down by Convert.
        if (t.size() != 10 || t[4] != '-' || t[7] != '-' ||
            std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || !IsValidYmd(y, m, d)) {
            why.Format("\"%.*s\" is not a date YYYY-MM-DD", static_cast<int>(text.size()), text.data());
            return false;
        }
        DATE date = 0;
        DateFromYmd(y, m, d, date);
        v.vt = VT_DATE;
        v.date = date;
        break;
    }
    case ValueClass::Bytes: {
        std::string bytes;
        size_t pos = 0;
        while (pos < text.size()) {
            if (text[pos] == ' ') {
                ++pos;
                continue;
            }
            // Each pair must be followed by a blank or the end: "0A ff" gives the bytes 0A and FF,
            // "0AFF" is refused, and so is a single digit.
            if (pos + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])) ||
                !std::isxdigit(static_cast<unsigned char>(text[pos + 1])) ||
                (pos + 2 < text.size() && text[pos + 2] != ' ')) {
                why = "bytes are written as pairs of hexadecimal digits separated by blanks";
                return false;
            }
            bytes.push_back(static_cast<char>(std::strtoul(std::string(text.substr(pos, 2)).c_str(), nullptr, 16)));
            pos += 2;
        }
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = NewByteArray(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        if (!v.parray) {
            // Without an array the VARIANT must not keep the array type, because its destructor
            // would then treat it as one.
            v.vt = VT_EMPTY;
            why = "out of memory";
            return false;
        }
        break;
    }
    case ValueClass::None: why = "the parameter holds no value of its own"; return false;
    }
    // v frees its string or array on return; Convert has made its own copy for out.
    return Convert(v, out, why);
}

// The VARIANT's own type decides the form. A VT_R8 is narrowed to float first, the precision of
// the cache. Booleans come out as 1 or 0, which Parse reads back, and types not handled give "".
CString ValueRule::Format(ValueKind kind, const VARIANT& value) const
{
    (void)kind;
    CString s;
    switch (value.vt) {
    case VT_EMPTY: return s;
    case VT_R4: return FormatFloat(value.fltVal);
    case VT_R8: return FormatFloat(static_cast<float>(value.dblVal));
    case VT_BSTR: return CString(orvplat::Utf8FromBstr(value.bstrVal));
    case VT_DATE: {
        int y = 0, m = 0, d = 0;
        if (YmdFromDate(value.date, y, m, d))
            s.Format("%04d-%02d-%02d", y, m, d);
        return s;
    }
    case VT_ARRAY | VT_UI1: {
        std::string bytes;
        BytesFromVariant(value, bytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            s.AppendFormat(i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        return s;
    }
    default: {
        NumberValue n;
        if (NumberFromVariant(value, n) && n.integral)
            s.Format("%lld", static_cast<long long>(n.i));
        return s;
    }
    }
}

// Types must match too, so a VT_UI1 5 and a VT_I4 5 differ; compare values already converted to
// the cache type. Byte arrays are compared by content, not by pointer.
bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    if (a.vt == (VT_ARRAY | VT_UI1)) {
        std::string x, y;
        return BytesFromVariant(a, x) && BytesFromVariant(b, y) && x == y;
    }
    return static_cast<const CComVariant&>(CComVariant(a)) == b;
}

// Returns a one-dimensional array with lower bound 0 that the caller owns, or null on failure. A
// count of 0 gives a valid empty array, and data is not read then.
SAFEARRAY* NewByteArray(const BYTE* data, size_t count)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    if (!sa || count == 0)
        return sa;
    void* p = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &p))) {
        // The new array has no owner yet, so it is destroyed here.
        SafeArrayDestroy(sa);
        return nullptr;
    }
    std::memcpy(p, data, count);
    SafeArrayUnaccessData(sa);
    return sa;
}

// Copies the content, so the result does not depend on the VARIANT's lifetime. Other types and
// arrays of more than one dimension are refused.
bool BytesFromVariant(const VARIANT& v, std::string& bytes)
{
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray || SafeArrayGetDim(v.parray) != 1)
        return false;
    LONG lo = 0, hi = -1;
    if (FAILED(SafeArrayGetLBound(v.parray, 1, &lo)) || FAILED(SafeArrayGetUBound(v.parray, 1, &hi)))
        return false;
    bytes.clear();
    // An empty array has an upper bound below its lower one; it counts as success with no bytes.
    if (hi < lo)
        return true;
    void* p = nullptr;
    if (FAILED(SafeArrayAccessData(v.parray, &p)))
        return false;
    // Both bounds are inclusive, hence the + 1: 0 to 3 are 4 bytes.
    bytes.assign(static_cast<const char*>(p), static_cast<size_t>(hi - lo + 1));
    SafeArrayUnaccessData(v.parray);
    return true;
}

// Years start at 100, where the OLE Automation date range begins. The month is tested before it
// serves as an index into kDays.
bool IsValidYmd(int year, int month, int day)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The result is midnight of that day, as the time fields stay zero.
bool DateFromYmd(int year, int month, int day, DATE& date)
{
    if (!IsValidYmd(year, month, day))
        return false;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    return SystemTimeToVariantTime(&st, &date) != 0;
}

// Ignores the time of day. The outputs are written only on success; NaN and infinity are sorted
// out before the system call.
bool YmdFromDate(DATE date, int& year, int& month, int& day)
{
    SYSTEMTIME st = {};
    if (!std::isfinite(date) || !VariantTimeToSystemTime(date, &st))
        return false;
    year = st.wYear;
    month = st.wMonth;
    day = st.wDay;
    return true;
}

}  // namespace OrvFDT

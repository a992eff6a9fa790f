/*
 * Converts typed parameter values between file text, an in-memory variant and big-endian device
 * bytes. ClassOf sorts the storages into a few classes, and parsing, checking, encoding and
 * decoding all depend on that class, so a new storage has to be placed there first. Text passes
 * through ParseValueText to a Value, CheckValue adapts its type and tests its limits, and
 * EncodeValue writes the bytes; DecodeValue and ValueToText lead back. EncodeValue cuts what is
 * too long instead of reporting it, so CheckValue has to come before it. Nothing here keeps state
 * between calls.
 */
#include "devsim/values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/text.h"

namespace devsim {

namespace {

struct NamedStorage {
    const char* name;
    Storage storage;
    int size;
};

// DataByteN and DataCharN are absent because their names carry a number; StorageFromName handles
// them after this table.
constexpr NamedStorage kStorages[] = {
    {"DataReal", Storage::DataReal, 4},     {"DataReal2", Storage::DataReal2, 4},
    {"DataInt", Storage::DataInt, 2},       {"DataLong", Storage::DataLong, 4},
    {"DataInt24", Storage::DataInt24, 3},   {"PackedAc08", Storage::PackedAc08, 6},
    {"PackedAc16", Storage::PackedAc16, 12}, {"PackedAc32", Storage::PackedAc32, 24},
    {"DataByte1", Storage::DataByte1, 1},   {"DataNOBYTE", Storage::DataNOBYTE, 0},
    {"Ascii07", Storage::Ascii07, 7},       {"Ascii09", Storage::Ascii09, 9},
    {"DataDate1", Storage::DataDate1, 3},   {"NullByte", Storage::NullByte, 1},
    {"dtI1", Storage::dtI1, 1},             {"dtI2", Storage::dtI2, 2},
    {"dtI3", Storage::dtI3, 3},             {"dtI4", Storage::dtI4, 4},
    {"dtUi1", Storage::dtUi1, 1},           {"dtUi2", Storage::dtUi2, 2},
    {"dtUi3", Storage::dtUi3, 3},           {"dtUi4", Storage::dtUi4, 4},
    {"dtR4", Storage::dtR4, 4},             {"dtEnumeration", Storage::dtEnumeration, 1},
    {"dtBoolean", Storage::dtBoolean, 1},   {"dtString", Storage::dtString, 0},
    {"dtBinhex", Storage::dtBinhex, 0},     {"dtDate", Storage::dtDate, 7},
    {"dtUuid", Storage::dtUuid, 16},        {"dtUri", Storage::dtUri, 0},
};

// Takes decimal or 0x hexadecimal with an optional minus, and the whole text has to be used up.
// "-0x10" gives -16, while "12 " and "+5" fail and leave out untouched.
bool ParseInteger(std::string_view t, int64_t& out)
{
    if (t.empty())
        return false;
    int base = 10;
    bool negative = false;
    if (t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    uint64_t u = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), u, base);
    // The limit of 2 to the power 62 keeps both the cast and the negation inside int64_t.
    if (ec != std::errc() || p != t.data() + t.size() || u > (uint64_t(1) << 62))
        return false;
    out = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

// strtod needs a terminated string, which a string_view does not promise, so the text is copied
// into a buffer with room for 64 characters and the zero.
bool ParseDouble(std::string_view t, double& out)
{
    if (t.empty() || t.size() > 64)
        return false;
    char buf[65];
    std::memcpy(buf, t.data(), t.size());
    buf[t.size()] = 0;
    char* end = nullptr;
    out = std::strtod(buf, &end);
    // A partial match such as "1.5x" ends early and fails; isfinite rejects "inf", "nan" and
    // overflow such as "1e999". out is written even then, so callers must look at the result.
    return end == buf + t.size() && std::isfinite(out);
}

// The month is tested before it indexes kDays, so 0 or 13 cannot read outside the table. The year
// plays no part here; CheckValue limits it.
bool ValidDate(const Date& d)
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= kDays[d.month - 1];
}

}  // namespace

std::optional<Storage> StorageFromName(std::string_view name, int* nameSize)
{
    int size = 0;
    std::optional<Storage> found;
    for (const auto& s : kStorages) {
        if (name == s.name) {
            found = s.storage;
            size = s.size;
        }
    }
    // Handles names that end in their byte count: "DataChar9" gives DataCharN with size 9. A name
    // the table has matched is left alone, so "DataByte1" stays DataByte1 instead of becoming
    // DataByteN.
    auto suffix = [&](std::string_view prefix, Storage st) {
        if (found || name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            return;
        int64_t n = 0;
        if (ParseInteger(name.substr(prefix.size()), n) && n > 0 && n <= 255) {
            found = st;
            size = static_cast<int>(n);
        }
    };
    suffix("DataByte", Storage::DataByteN);
    suffix("DataChar", Storage::DataCharN);
    if (nameSize)
        *nameSize = size;
    return found;
}

std::optional<ValueKind> ValueKindFromName(std::string_view name)
{
    if (name == "number")
        return ValueKind::Number;
    if (name == "index")
        return ValueKind::Index;
    if (name == "string")
        return ValueKind::String;
    if (name == "date")
        return ValueKind::Date;
    if (name == "bytes")
        return ValueKind::Bytes;
    return std::nullopt;
}

// There is no default label, so compilers that warn about unhandled enumerators point here when
// Storage grows.
ValueClass ClassOf(Storage s)
{
    switch (s) {
    case Storage::DataReal:
    case Storage::DataReal2:
    case Storage::dtR4:
        return ValueClass::Float;
    case Storage::DataInt:
    case Storage::DataLong:
    case Storage::DataInt24:
    case Storage::DataByte1:
    case Storage::dtI1:
    case Storage::dtI2:
    case Storage::dtI3:
    case Storage::dtI4:
    case Storage::dtUi1:
    case Storage::dtUi2:
    case Storage::dtUi3:
    case Storage::dtUi4:
    case Storage::dtEnumeration:
    case Storage::dtBoolean:
        return ValueClass::Integer;
    case Storage::PackedAc08:
    case Storage::PackedAc16:
    case Storage::PackedAc32:
    case Storage::DataCharN:
    case Storage::Ascii07:
    case Storage::Ascii09:
    case Storage::dtString:
    case Storage::dtUri:
        return ValueClass::Text;
    case Storage::DataByteN:
    case Storage::dtBinhex:
    case Storage::NullByte:
    case Storage::dtUuid:
        return ValueClass::Bytes;
    case Storage::DataDate1:
    case Storage::dtDate:
        return ValueClass::Date;
    case Storage::DataNOBYTE:
        return ValueClass::None;
    }
    return ValueClass::None;
}

// Covers each storage that ClassOf calls Integer; for the others it returns false without touching
// lo and hi.
bool IntegerRange(Storage s, int64_t& lo, int64_t& hi)
{
    switch (s) {
    case Storage::DataByte1:
    case Storage::dtUi1:
    case Storage::dtEnumeration:
        lo = 0, hi = 0xFF;
        return true;
    case Storage::dtBoolean:
        lo = 0, hi = 1;
        return true;
    case Storage::dtI1:
        lo = -128, hi = 127;
        return true;
    case Storage::DataInt:
    case Storage::dtI2:
        lo = -32768, hi = 32767;
        return true;
    case Storage::dtUi2:
        lo = 0, hi = 0xFFFF;
        return true;
    case Storage::dtI3:
        lo = -(int64_t(1) << 23), hi = (int64_t(1) << 23) - 1;
        return true;
    // DataInt24 is unsigned, unlike DataInt and DataLong, so FF FF FF decodes to 16777215 and not
    // to -1.
    case Storage::DataInt24:
    case Storage::dtUi3:
        lo = 0, hi = 0xFFFFFF;
        return true;
    case Storage::DataLong:
    case Storage::dtI4:
        lo = INT32_MIN, hi = INT32_MAX;
        return true;
    case Storage::dtUi4:
        lo = 0, hi = UINT32_MAX;
        return true;
    default:
        return false;
    }
}

// An int64_t beyond 2 to the power 53 may be rounded on its way to double.
std::optional<double> AsNumber(const Value& v)
{
    if (auto p = std::get_if<int64_t>(&v))
        return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&v))
        return *p;
    return std::nullopt;
}

int64_t ToInt64(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    // The bounds lie a little inside the int64_t limits of about 9.223e18, since casting a double
    // outside those limits is undefined.
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Kind and storage class have to agree: a well-formed date for a float storage still gives
// nullopt. Ranges and lengths are left to CheckValue.
std::optional<Value> ParseValueText(ValueKind kind, Storage storage, std::string_view text)
{
    const ValueClass cls = ClassOf(storage);
    switch (kind) {
    case ValueKind::Number:
    case ValueKind::Index: {
        // Number and Index read alike; the storage decides the type. "2" becomes the double 2.0
        // for DataReal and the integer 2 for DataInt, while "2.5" for DataInt fails at the point.
        if (cls == ValueClass::Float) {
            double d = 0;
            if (!ParseDouble(text, d))
                return std::nullopt;
            return std::optional<Value>(std::in_place, d);
        }
        if (cls != ValueClass::Integer)
            return std::nullopt;
        int64_t i = 0;
        if (!ParseInteger(text, i))
            return std::nullopt;
        return std::optional<Value>(std::in_place, i);
    }
    case ValueKind::String:
        if (cls != ValueClass::Text)
            return std::nullopt;
        return std::optional<Value>(std::in_place, std::string(text));
    case ValueKind::Date: {
        // The length is tested before the dashes are indexed, so a short text is never read past
        // its end.
        if (cls != ValueClass::Date || text.size() != 10 || text[4] != '-' || text[7] != '-')
            return std::nullopt;
        int64_t y = 0, m = 0, d = 0;
        if (!ParseInteger(text.substr(0, 4), y) || !ParseInteger(text.substr(5, 2), m) ||
            !ParseInteger(text.substr(8, 2), d))
            return std::nullopt;
        Date date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
        if (!ValidDate(date))
            return std::nullopt;
        return std::optional<Value>(std::in_place, date);
    }
    case ValueKind::Bytes: {
        if (cls != ValueClass::Bytes)
            return std::nullopt;
        Bytes out;
        size_t i = 0;
        // Reads pairs of hex digits with blanks allowed between pairs: "1A 2b" and "1A2B" both
        // give two bytes. "1 A" fails because the blank falls inside a pair; an empty text gives
        // zero bytes.
        while (i < text.size()) {
            if (text[i] == ' ') {
                ++i;
                continue;
            }
            if (i + 2 > text.size())
                return std::nullopt;
            uint8_t b = 0;
            auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
            if (ec != std::errc() || p != text.data() + i + 2)
                return std::nullopt;
            out.push_back(b);
            i += 2;
        }
        return std::optional<Value>(std::in_place, std::move(out));
    }
    }
    return std::nullopt;
}

std::string ValueToText(const Value& v)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const
        {
            char buf[40];
            // Nine significant digits are enough to get the same single-precision number back from
            // the text; 0.1f prints as 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Bytes& b) const
        {
            std::string out;
            char buf[4];
            for (size_t i = 0; i < b.size(); ++i) {
                // The blank goes before each byte but the first, giving "1A 2B", which
                // ParseValueText can read back.
                std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
                out += buf;
            }
            return out;
        }
        std::string operator()(const Date& d) const
        {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
            return buf;
        }
    };
    return std::visit(Visitor{}, v);
}

size_t CharacterCount(std::string_view utf8)
{
    return orvplat::Utf8Length(utf8);
}

std::string DeviceTextToUtf8(std::string_view bytes) { return orvplat::Cp1252ToUtf8(bytes); }

std::string Utf8ToDeviceText(std::string_view text) { return orvplat::Utf8ToCp1252(text); }

// v keeps its converted type even when a range fault follows: 300.0 for DataByte1 comes back as
// the integer 300 with TooLarge.
ValueFault CheckValue(Storage storage, int size, std::optional<int> maxLength, Value& v)
{
    switch (ClassOf(storage)) {
    case ValueClass::Integer: {
        if (auto d = std::get_if<double>(&v)) {
            // Up to 9.0e15, just below 2 to the power 53, integral doubles are exact, so the cast
            // loses nothing. 5.0 passes as 5; 5.5 is WrongType.
            if (!std::isfinite(*d) || *d != std::trunc(*d) || std::fabs(*d) > 9.0e15)
                return ValueFault::WrongType;
            v = static_cast<int64_t>(*d);
        }
        auto i = std::get_if<int64_t>(&v);
        if (!i)
            return ValueFault::WrongType;
        int64_t lo = 0, hi = 0;
        if (IntegerRange(storage, lo, hi)) {
            if (*i > hi)
                return ValueFault::TooLarge;
            if (*i < lo)
                return ValueFault::TooSmall;
        }
        return ValueFault::None;
    }
    case ValueClass::Float: {
        if (auto i = std::get_if<int64_t>(&v))
            v = static_cast<double>(*i);
        auto d = std::get_if<double>(&v);
        if (!d)
            return ValueFault::WrongType;
        if (!std::isfinite(*d))
            return ValueFault::Invalid;
        // This is the largest finite float; a larger double would not fit EncodeValue's narrowing
        // cast.
        if (std::fabs(*d) > 3.4028234663852886e38)
            return *d > 0 ? ValueFault::TooLarge : ValueFault::TooSmall;
        return ValueFault::None;
    }
    case ValueClass::Text: {
        auto s = std::get_if<std::string>(&v);
        if (!s)
            return ValueFault::WrongType;
        // This limit applies in addition to the storage's own size, which is tested below.
        if (maxLength) {
            if (CharacterCount(*s) > static_cast<size_t>(*maxLength))
                return ValueFault::TooLarge;
        }
        const bool packed = storage == Storage::PackedAc08 || storage == Storage::PackedAc16 ||
                            storage == Storage::PackedAc32;
        // Packed text gets four characters per three bytes: size 6 gives 6 * 4 / 3 = 8. Other
        // texts are measured after conversion to the device's code page, since UTF-8 may use
        // several bytes for one character. Size 0 sets no limit.
        const size_t room = packed ? static_cast<size_t>(size) * 4 / 3 : static_cast<size_t>(size);
        if (size > 0 && (packed ? CharacterCount(*s) : Utf8ToDeviceText(*s).size()) > room)
            return ValueFault::TooLarge;
        return ValueFault::None;
    }
    case ValueClass::Bytes: {
        auto b = std::get_if<Bytes>(&v);
        if (!b)
            return ValueFault::WrongType;
        if (size > 0 && b->size() > static_cast<size_t>(size))
            return ValueFault::TooLarge;
        return ValueFault::None;
    }
    case ValueClass::Date: {
        auto d = std::get_if<Date>(&v);
        if (!d)
            return ValueFault::WrongType;
        // The year travels as one byte counted from 1900, which spans 1900 to 2155.
        if (!ValidDate(*d) || d->year < 1900 || d->year > 1900 + 255)
            return ValueFault::Invalid;
        return ValueFault::None;
    }
    case ValueClass::None:
        return ValueFault::WrongType;
    }
    return ValueFault::WrongType;
}

// memcpy moves the bit pattern without breaking aliasing rules; 3F 80 00 00 gives 1.0. Four
// readable bytes are needed at in.
float FloatFromBytes(const uint8_t* in)
{
    const uint32_t u = BigEndian(in, 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void FloatToBytes(float f, uint8_t* out)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutBigEndian(u, 4, out);
}

// Earlier bytes shift up as each new one arrives: 01 02 03 gives 0x010203. The result has 32 bits,
// so with more than four bytes the leading ones drop out.
uint32_t BigEndian(const uint8_t* in, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | in[i];
    return v;
}

// Fills from the last byte backwards and drops what does not fit. Negative numbers arrive as two's
// complement: -2 in two bytes is FF FE.
void PutBigEndian(uint64_t v, int bytes, uint8_t* out)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

namespace {

bool IsPacked(Storage s)
{
    return s == Storage::PackedAc08 || s == Storage::PackedAc16 || s == Storage::PackedAc32;
}

// Where a date's day, month and year stand among the bytes; -1 when the storage has no date of
// that size.
int DatePosition(Storage storage, int size)
{
    if (storage == Storage::DataDate1 && size == 3)
        return 0;
    if (storage == Storage::dtDate && size == 7)
        return 4;  // after milliseconds (2), minute and hour; midnight
    return -1;
}

}  // namespace

Bytes PackAscii(std::string_view text, size_t bytes)
{
    // Whole groups only: 6 bytes hold 8 characters. Longer text is cut there, and bytes after the
    // last group of three stay zero.
    const size_t chars = bytes / 3 * 4;
    Bytes out(bytes, 0);
    size_t pos = 0;
    for (size_t i = 0; i < chars; ++i) {
        char32_t cp = pos < text.size() ? orvplat::DecodeUtf8(text, pos) : U' ';
        if (cp >= U'a' && cp <= U'z')
            cp = cp - U'a' + U'A';
        // Six bits can tell 64 characters apart; the range kept runs from blank to underscore.
        if (cp < 0x20 || cp > 0x5F)
            cp = U'?';
        // Dropping the upper bits maps 0x40..0x5F to 0..0x1F and leaves 0x20..0x3F as they are;
        // "A" (0x41) becomes 1.
        const uint32_t six = cp & 0x3F;
        const size_t bit = i * 6;
        // Big-endian bit stream: character i occupies bits bit..bit+5 from the first byte's top.
        for (int b = 0; b < 6; ++b) {
            // For "AB", the 1 of A sets stream bit 5, which is 0x04 in byte 0, and the 2 of B sets
            // bit 10, which is 0x20 in byte 1.
            if (six & (0x20u >> b)) {
                const size_t at = bit + b;
                out[at / 8] |= static_cast<uint8_t>(0x80u >> (at % 8));
            }
        }
    }
    return out;
}

std::string UnpackAscii(const uint8_t* in, size_t bytes)
{
    const size_t chars = bytes / 3 * 4;
    std::string out;
    for (size_t i = 0; i < chars; ++i) {
        uint32_t six = 0;
        for (int b = 0; b < 6; ++b) {
            const size_t at = i * 6 + b;
            six = (six << 1) | ((in[at / 8] >> (7 - at % 8)) & 1);
        }
        // Codes below 0x20 came from 0x40..0x5F, so that bit is put back: 1 becomes "A", while
        // 0x20 stays a blank.
        out.push_back(static_cast<char>(six < 0x20 ? six | 0x40 : six));
    }
    // Padding and blanks that ended the original text look the same, so both go.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool EncodeValue(Storage storage, int size, const Value& v, uint8_t* out)
{
    // Size 0 succeeds without touching out or looking at the value; a negative size fails.
    if (size <= 0)
        return size == 0;
    // Clearing first supplies the zero padding of short texts and byte strings and the leading
    // bytes of a dtDate. A false return after this point leaves out cleared.
    std::memset(out, 0, static_cast<size_t>(size));
    switch (ClassOf(storage)) {
    case ValueClass::Integer: {
        auto n = AsNumber(v);
        if (!n)
            return false;
        // Only the low size bytes are written, so 300 in one byte becomes 2C; CheckValue reports
        // such a value beforehand.
        PutBigEndian(static_cast<uint64_t>(ToInt64(*n)), size, out);
        return true;
    }
    case ValueClass::Float: {
        auto n = AsNumber(v);
        if (!n || size != 4)
            return false;
        FloatToBytes(static_cast<float>(*n), out);
        return true;
    }
    case ValueClass::Text: {
        auto s = std::get_if<std::string>(&v);
        if (!s)
            return false;
        if (IsPacked(storage)) {
            const Bytes packed = PackAscii(*s, static_cast<size_t>(size));
            std::memcpy(out, packed.data(), packed.size());
            return true;
        }
        const std::string bytes = Utf8ToDeviceText(*s);
        // A text that fills the field gets no terminating zero; DecodeValue then stops at size
        // instead.
        std::memcpy(out, bytes.data(), std::min(bytes.size(), static_cast<size_t>(size)));
        return true;
    }
    case ValueClass::Bytes: {
        auto b = std::get_if<Bytes>(&v);
        if (!b)
            return false;
        std::memcpy(out, b->data(), std::min(b->size(), static_cast<size_t>(size)));
        return true;
    }
    case ValueClass::Date: {
        auto d = std::get_if<Date>(&v);
        if (!d)
            return false;
        const int at = DatePosition(storage, size);
        if (at < 0)
            return false;
        out[at] = static_cast<uint8_t>(d->day);
        out[at + 1] = static_cast<uint8_t>(d->month);
        // 2024 is stored as 124, and DecodeValue adds the 1900 back.
        out[at + 2] = static_cast<uint8_t>(d->year - 1900);
        return true;
    }
    case ValueClass::None:
        return false;
    }
    return false;
}

Value DecodeValue(Storage storage, int size, const uint8_t* in)
{
    if (size <= 0)
        return {};
    switch (ClassOf(storage)) {
    case ValueClass::Integer: {
        // BigEndian returns 32 bits, so no more than four bytes are read.
        const int bytes = std::min(size, 4);
        uint64_t u = BigEndian(in, bytes);
        int64_t lo = 0, hi = 0;
        IntegerRange(storage, lo, hi);
        // A negative lower bound marks the storage as signed. For FF FE in a DataInt, u is 65534
        // and the sign bit 0x8000 is set, so 65536 is subtracted, giving -2.
        if (lo < 0) {
            const uint64_t sign = uint64_t(1) << (bytes * 8 - 1);
            if (u & sign)
                return Value(static_cast<int64_t>(u) - static_cast<int64_t>(sign << 1));
        }
        return Value(static_cast<int64_t>(u));
    }
    case ValueClass::Float:
        if (size != 4)
            return {};
        return Value(static_cast<double>(FloatFromBytes(in)));
    case ValueClass::Text:
        if (IsPacked(storage))
            return Value(UnpackAscii(in, static_cast<size_t>(size)));
        {
            size_t n = 0;
            while (n < static_cast<size_t>(size) && in[n] != 0)
                ++n;
            return Value(DeviceTextToUtf8(std::string_view(reinterpret_cast<const char*>(in), n)));
        }
    case ValueClass::Bytes:
        // The whole field comes back, so zero bytes that EncodeValue added as padding are part of
        // the result.
        return Value(Bytes(in, in + size));
    case ValueClass::Date: {
        const int at = DatePosition(storage, size);
        if (at < 0)
            return {};
        // A dtDate's day byte has the weekday in its top three bits.
        const int day = storage == Storage::dtDate ? in[at] & 0x1F : in[at];
        return Value(Date{1900 + in[at + 2], in[at + 1], day});
    }
    case ValueClass::None:
        return {};
    }
    return {};
}

}  // namespace devsim

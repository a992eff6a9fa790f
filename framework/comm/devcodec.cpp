/*
 * Turns values into the bytes a device stores and back, driven by the value class StorageSpec
 * gives for a data type. EncodeDeviceValue zeroes the target, tests the value against class, range
 * and size, then writes it; DecodeDeviceValue builds a plain variant from the bytes. The parameter
 * versions take type and size from the parameter, and decoding then passes the plain value through
 * ConvertValue. No state is kept between calls, and a refusal returns false with its reason in
 * why.
 */
#include "framework/comm/devcodec.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/model/devparam.h"
#include "framework/model/devvalue.h"
#include "platform/win32/text.h"

namespace OrvFDT {

namespace {

bool IsPacked(eDataStorageType t) { return t == PackedAc08 || t == PackedAc16 || t == PackedAc32; }

// Writes from the last byte backwards: 0x0102 in 2 bytes gives 01 02. Higher bits that do not fit
// are dropped, so the caller checks the range first.
void PutBigEndian(uint64_t v, int bytes, BYTE* out)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<BYTE>(v & 0xFF);
        v >>= 8;
    }
}

uint64_t BigEndian(const BYTE* in, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | in[i];
    return v;
}

// UTF-8 to the device's code page 1252 bytes; false when a character has no byte there.
bool ToDeviceText(const std::string& utf8, std::string& out, bool asciiOnly)
{
    out.clear();
    for (size_t pos = 0; pos < utf8.size();) {
        // DecodeUtf8 moves pos past the character it reads, which is what advances this loop.
        const char32_t cp = orvplat::DecodeUtf8(utf8, pos);
        const int b = asciiOnly ? (cp <= 0x7F ? static_cast<int>(cp) : -1) : orvplat::Cp1252FromCodePoint(cp);
        if (b < 0)
            return false;
        out.push_back(static_cast<char>(b));
    }
    return true;
}

// Bytes into the device's field of size bytes; tooLong formats the refusal from the two sizes.
bool PutFitting(const std::string& bytes, int size, const char* tooLong, BYTE* out, CString& why)
{
    if (bytes.size() > static_cast<size_t>(size)) {
        why.Format(tooLong, bytes.size(), size);
        return false;
    }
    // Bytes behind the copied ones keep what out held; EncodeDeviceValue has zeroed them, which
    // gives the zero padding.
    std::memcpy(out, bytes.data(), bytes.size());
    return true;
}

// Where a date's day, month and year stand among the device's bytes; -1, with the reason, when
// the type has no date of that size.
int DatePosition(eDataStorageType type, int size, CString& why)
{
    if (type == DataDate1 && size == 3)
        return 0;
    if (type == dtDate && size == 7)
        return 4;  // after milliseconds (2), minute and hour
    why.Format("a date of %s takes %d bytes, not %d", StorageTypeName(type), type == DataDate1 ? 3 : 7, size);
    return -1;
}

bool TextOf(const VARIANT& v, std::string& text)
{
    if (v.vt != VT_BSTR)
        return false;
    text = orvplat::Utf8FromBstr(v.bstrVal);
    return true;
}

}  // namespace

std::vector<BYTE> PackAscii(const std::string& utf8, size_t bytes)
{
    // Whole groups of three bytes count: 6 bytes hold 8 characters, and 7 bytes hold 8 as well,
    // with the last byte left zero.
    const size_t chars = bytes / 3 * 4;
    std::vector<BYTE> out(bytes, 0);
    size_t pos = 0;
    for (size_t i = 0; i < chars; ++i) {
        char32_t cp = pos < utf8.size() ? orvplat::DecodeUtf8(utf8, pos) : U' ';
        if (cp >= U'a' && cp <= U'z')
            cp = cp - U'a' + U'A';
        if (cp < 0x20 || cp > 0x5F)
            cp = U'?';
        // The low six bits identify a character of 0x20 to 0x5F: 'A' (0x41) becomes 0x01, '0'
        // (0x30) stays 0x30.
        const uint32_t six = cp & 0x3F;
        for (int b = 0; b < 6; ++b)
            if (six & (0x20u >> b)) {
                // Bits are numbered from the top of the first byte. The first bit of the second
                // character is bit 6, so it lands in byte 0 under the mask 0x02.
                const size_t at = i * 6 + static_cast<size_t>(b);
                out[at / 8] |= static_cast<BYTE>(0x80u >> (at % 8));
            }
    }
    return out;
}

std::string UnpackAscii(const BYTE* in, size_t bytes)
{
    const size_t chars = bytes / 3 * 4;
    std::string out;
    for (size_t i = 0; i < chars; ++i) {
        uint32_t six = 0;
        for (int b = 0; b < 6; ++b) {
            const size_t at = i * 6 + static_cast<size_t>(b);
            six = (six << 1) | ((in[at / 8] >> (7 - at % 8)) & 1u);
        }
        // Undoes the cut to six bits: values below 0x20 came from 0x40 to 0x5F, so 0x01 becomes
        // 'A' again, while 0x30 stays '0'.
        out.push_back(static_cast<char>(six < 0x20 ? six | 0x40 : six));
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool EncodeDeviceValue(eDataStorageType type, int size, const VARIANT& value, BYTE* out, CString& why)
{
    ValueSpec spec;
    if (size < 0 || !StorageSpec(type, spec)) {
        why.Format("the data type %s has no device encoding", StorageTypeName(type));
        return false;
    }
    if (size == 0) {
        why = "the parameter has no bytes on the device";
        return false;
    }
    // Clearing first supplies the zero padding of short texts and byte strings, and the date bytes
    // that are not set below. It also means that a later refusal leaves zeros in out.
    std::memset(out, 0, static_cast<size_t>(size));
    switch (spec.cls) {
    case ValueClass::Integer:
    case ValueClass::Boolean: {
        NumberValue n;
        // A floating value passes when it has no fraction: 3.0 is taken as 3, while 3.5,
        // infinities and NaN are refused.
        if (!NumberFromVariant(value, n) || (!n.integral && (!std::isfinite(n.d) || n.d != std::trunc(n.d)))) {
            why = "a whole number is expected";
            return false;
        }
        const LONGLONG i = n.integral ? n.i : static_cast<LONGLONG>(n.d);
        // The type's range, narrowed to what fits the bytes the device has for it.
        LONGLONG lo = spec.minInt, hi = spec.maxInt;
        // For a signed type in 3 bytes, span is 16777216 and the limits become -8388608 to
        // 8388607; an unsigned type in 2 bytes gets 0 to 65535. With 8 bytes the shift would
        // overflow, so the type's own range stands.
        if (size < 8) {
            const LONGLONG span = LONGLONG(1) << (8 * size);
            lo = std::max(lo, spec.minInt < 0 ? -(span / 2) : LONGLONG(0));
            hi = std::min(hi, spec.minInt < 0 ? span / 2 - 1 : span - 1);
        }
        if (i < lo || i > hi) {
            why.Format("%lld does not fit %d byte(s) of %s", static_cast<long long>(i), size, StorageTypeName(type));
            return false;
        }
        // The cast keeps two's complement: -2 in 2 bytes is written as FF FE.
        PutBigEndian(static_cast<uint64_t>(i), size, out);
        return true;
    }
    case ValueClass::Float: {
        NumberValue n;
        if (!NumberFromVariant(value, n) || !std::isfinite(n.d) || std::fabs(n.d) > FLT_MAX) {
            why = "a single-precision number is expected";
            return false;
        }
        if (size != 4) {
            why.Format("a float takes 4 bytes, not %d", size);
            return false;
        }
        // A value that is already single precision is used as it is, without a detour through
        // double.
        const float f = value.vt == VT_R4 ? value.fltVal : static_cast<float>(n.d);
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        PutBigEndian(u, 4, out);
        return true;
    }
    case ValueClass::Text: {
        std::string text;
        if (!TextOf(value, text)) {
            why = "a text is expected";
            return false;
        }
        if (IsPacked(type)) {
            const size_t chars = static_cast<size_t>(size) / 3 * 4;
            // Counted in characters, not UTF-8 bytes. PackAscii itself cuts a longer text without
            // notice, so the length has to be refused here.
            if (orvplat::Utf8Length(text) > chars) {
                why.Format("the text has more than the %zu characters of %s", chars, StorageTypeName(type));
                return false;
            }
            const std::vector<BYTE> packed = PackAscii(text, static_cast<size_t>(size));
            std::memcpy(out, packed.data(), packed.size());
            return true;
        }
        std::string bytes;
        if (!ToDeviceText(text, bytes, spec.charset == TextCharset::Ascii)) {
            why = "the text has characters the device cannot store";
            return false;
        }
        return PutFitting(bytes, size, "the text has %zu bytes; the device stores %d", out, why);
    }
    case ValueClass::Bytes: {
        std::string bytes;
        if (!BytesFromVariant(value, bytes)) {
            why = "a byte string is expected";
            return false;
        }
        return PutFitting(bytes, size, "%zu bytes do not fit the %d the device stores", out, why);
    }
    case ValueClass::Date: {
        int y = 0, m = 0, d = 0;
        if (value.vt != VT_DATE || !YmdFromDate(value.date, y, m, d)) {
            why = "a date is expected";
            return false;
        }
        // The year is sent as one byte counted from 1900, so 255 gives the upper limit 2155.
        if (y < 1900 || y > 2155) {
            why.Format("the year %d cannot be sent (1900 to 2155)", y);
            return false;
        }
        const int at = DatePosition(type, size, why);
        if (at < 0)
            return false;
        out[at] = static_cast<BYTE>(d);
        out[at + 1] = static_cast<BYTE>(m);
        out[at + 2] = static_cast<BYTE>(y - 1900);
        return true;
    }
    case ValueClass::None:
        break;
    }
    why.Format("the data type %s has no device encoding", StorageTypeName(type));
    return false;
}

bool DecodeDeviceValue(eDataStorageType type, int size, const BYTE* in, CComVariant& out, CString& why)
{
    ValueSpec spec;
    // Cleared before the checks, so a refused decode does not leave the previous value in out.
    out.Clear();
    if (size <= 0 || !StorageSpec(type, spec)) {
        why.Format("the data type %s has no device encoding", StorageTypeName(type));
        return false;
    }
    switch (spec.cls) {
    case ValueClass::Integer:
    case ValueClass::Boolean: {
        if (size > 8) {
            why.Format("an integer of %d bytes cannot be read", size);
            return false;
        }
        uint64_t u = BigEndian(in, size);
        LONGLONG i = static_cast<LONGLONG>(u);
        // Sign extension for short signed integers: FF FE reads as 65534, has the sign bit 32768
        // set, and becomes 65534 - 65536 = -2. Eight bytes need no step, as the cast already gives
        // the signed value.
        if (spec.minInt < 0 && size < 8) {
            const uint64_t sign = uint64_t(1) << (8 * size - 1);
            if (u & sign)
                i = static_cast<LONGLONG>(u) - static_cast<LONGLONG>(sign << 1);
        }
        out.vt = VT_I8;
        out.llVal = i;
        return true;
    }
    case ValueClass::Float: {
        if (size != 4) {
            why.Format("a float takes 4 bytes, not %d", size);
            return false;
        }
        const uint32_t u = static_cast<uint32_t>(BigEndian(in, 4));
        float f = 0;
        std::memcpy(&f, &u, 4);
        out.vt = VT_R4;
        out.fltVal = f;
        return true;
    }
    case ValueClass::Text: {
        std::string text;
        if (IsPacked(type)) {
            text = UnpackAscii(in, static_cast<size_t>(size));
        } else {
            size_t n = 0;
            // The text ends at the first zero byte or at the field's end, so a text that fills the
            // field needs no terminator.
            while (n < static_cast<size_t>(size) && in[n] != 0)
                ++n;
            text = orvplat::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(in), n));
        }
        out = CComVariant(text.c_str());
        return true;
    }
    case ValueClass::Bytes:
        out.vt = VT_ARRAY | VT_UI1;
        out.parray = NewByteArray(in, static_cast<size_t>(size));
        if (!out.parray) {
            // The type is taken back so that the variant does not claim an array it does not have.
            out.vt = VT_EMPTY;
            why = "out of memory";
            return false;
        }
        return true;
    case ValueClass::Date: {
        const int at = DatePosition(type, size, why);
        if (at < 0)
            return false;
        // A dtDate's day byte has the weekday in its top three bits.
        const int d = type == dtDate ? in[at] & 0x1F : in[at], m = in[at + 1], y = 1900 + in[at + 2];
        DATE date = 0;
        if (!DateFromYmd(y, m, d, date)) {
            why.Format("%02d.%02d.%04d is not a date", d, m, y);
            return false;
        }
        out.vt = VT_DATE;
        out.date = date;
        return true;
    }
    case ValueClass::None:
        break;
    }
    why.Format("the data type %s has no device encoding", StorageTypeName(type));
    return false;
}

bool EncodeParamValue(const DevParam& param, const VARIANT& value, BYTE* out, CString& why)
{
    return EncodeDeviceValue(param.devicedatatype(), param.size(), value, out, why);
}

bool DecodeParamValue(const DevParam& param, const BYTE* in, int available, CComVariant& out, CString& why)
{
    // available can be negative when the field starts behind the end of the answer; the message
    // then says 0 bytes.
    if (available < param.size()) {
        why.Format("the answer holds %d of its %d bytes", available < 0 ? 0 : available, param.size());
        return false;
    }
    CComVariant plain;
    if (!DecodeDeviceValue(param.devicedatatype(), param.size(), in, plain, why))
        return false;
    // The plain value still has to pass the parameter's own conversion; its refusal comes back
    // with the reason in why.
    return param.ConvertValue(plain, out, &why);
}

}  // namespace OrvFDT

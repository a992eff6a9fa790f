// Values of device parameters: what each data type holds in the cache, how a value of
// another type is taken over, and the text form of values in description and parameter
// files.
//
// Cache value per data type (eDataStorageType):
//   DataReal, dtR4                       VT_R4
//   DataByte1, dtUi1, dtEnumeration      VT_UI1        dtI1  VT_I1
//   DataInt, dtI2                        VT_I2         dtUi2 VT_UI2
//   DataLong, dtI4, dtI3, DataInt24      VT_I4         dtUi4, dtUi3 VT_UI4
//   dtBoolean                            VT_BOOL
//   PackedAc08/16/32, DataCharN, Ascii07/09, dtString, dtUuid, dtUri   VT_BSTR
//   DataByteN (N > 1), dtBinhex          VT_ARRAY|VT_UI1 (lower bound 0, at most N bytes)
//   DataDate1, dtDate                    VT_DATE (whole days)
// A cache value VT_EMPTY means "no value".
//
// Taking over a value (Convert): into an integer type only an integral value within the
// type's range (and the parameter's limits); into a float any finite value within float
// range, rounded; texts only from text, within the length and character set of the type
// (packed ASCII is upper case); bytes only from a byte array; dates only from a date.
#pragma once

#include <string>
#include <string_view>

#include "OrvFdt2.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

enum class ValueClass { None, Integer, Float, Text, Bytes, Date, Boolean };

// Device texts: the single bytes of code page 1252 (Cp1252), ASCII, or HART packed ASCII.
enum class TextCharset { Any, Cp1252, Ascii, PackedAscii };

// How values are written as text (valuekind of the description files).
enum class ValueKind { Number, Index, String, Date, Bytes };

struct ValueSpec {
    ValueClass cls = ValueClass::None;
    VARTYPE vt = VT_EMPTY;
    LONGLONG minInt = 0;  // integer range of the type
    LONGLONG maxInt = 0;
    int maxChars = 0;  // text: most characters, 0 = no limit of its own
    TextCharset charset = TextCharset::Any;
    int maxBytes = 0;    // bytes: most bytes, 0 = given by the parameter's size
    int deviceSize = 0;  // bytes on the device; -1 = given by the size attribute
};

// The spec of a data type; false for types that hold no cache value (DataNOBYTE,
// NullByte, DataEndInput, DataReal2).
bool StorageSpec(eDataStorageType type, ValueSpec& spec);
// Fixed device size of a type in bytes: -1 when the size attribute gives it, 0 for none.
int StorageDeviceSize(eDataStorageType type);
const char* StorageTypeName(eDataStorageType type);
bool StorageTypeFromName(std::string_view name, eDataStorageType& type);

bool ValueKindFromName(std::string_view name, ValueKind& kind);
const char* ValueKindName(ValueKind kind);
// Whether values of this class may be written in this kind.
bool ValueKindFits(ValueKind kind, ValueClass cls);

// A parameter's full value rule: its type's spec narrowed by its limits and device range.
struct ValueRule {
    ValueSpec spec;
    bool hasLower = false;
    bool hasUpper = false;
    double lower = 0;
    double upper = 0;

    // Takes 'in' over into the cache type. VT_EMPTY stays empty ("no value").
    bool Convert(const VARIANT& in, CComVariant& out, CString& why) const;
    // Reads the text form of a value (valuekind) into the cache type.
    bool Parse(ValueKind kind, std::string_view text, CComVariant& out, CString& why) const;
    // The text form of a cache value; "" for no value.
    CString Format(ValueKind kind, const VARIANT& value) const;
};

// Numeric content of a variant (integers, floats and BOOL).
struct NumberValue {
    bool integral = false;
    LONGLONG i = 0;
    double d = 0;
};
bool NumberFromVariant(const VARIANT& v, NumberValue& n);

// Same type and value; byte arrays compare by content.
bool SameValue(const VARIANT& a, const VARIANT& b);

// Byte arrays of the cache.
SAFEARRAY* NewByteArray(const BYTE* data, size_t count);
// The bytes of a one-dimensional VT_UI1 array; false for anything else.
bool BytesFromVariant(const VARIANT& v, std::string& bytes);

// Calendar dates as DATE (whole days) and back.
bool DateFromYmd(int year, int month, int day, DATE& date);
bool YmdFromDate(DATE date, int& year, int& month, int& day);
bool IsValidYmd(int year, int month, int day);

}  // namespace OrvFDT

// Parameter values of the simulated transmitter and their encodings: the text form of the
// description and parameter files, and the bytes of a HART command's data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace devsim {

using Bytes = std::vector<uint8_t>;

struct Date {
    int year = 1900;
    int month = 1;
    int day = 1;
    bool operator==(const Date&) const = default;
};

// Integers (every integer storage), floats, texts (UTF-8), byte strings and dates.
// monostate is "no value".
using Value = std::variant<std::monostate, int64_t, double, std::string, Bytes, Date>;

// eDataStorageType, by its name in the description.
enum class Storage {
    DataReal, DataReal2, DataInt, DataLong, DataInt24, PackedAc08, PackedAc16, PackedAc32,
    DataByte1, DataByteN, DataNOBYTE, DataCharN, Ascii07, Ascii09, DataDate1, NullByte,
    dtI1, dtI2, dtI3, dtI4, dtUi1, dtUi2, dtUi3, dtUi4, dtR4, dtEnumeration, dtBoolean,
    dtString, dtBinhex, dtDate, dtUuid, dtUri,
};

// What a storage holds as a Value.
enum class ValueClass { Integer, Float, Text, Bytes, Date, None };

enum class ValueKind { Number, Index, String, Date, Bytes };

// nameSize receives the bytes the name itself implies (DataChar9: 9, PackedAc08: 6), else 0.
std::optional<Storage> StorageFromName(std::string_view name, int* nameSize = nullptr);
std::optional<ValueKind> ValueKindFromName(std::string_view name);
ValueClass ClassOf(Storage s);
// Inclusive range of an integer storage.
bool IntegerRange(Storage s, int64_t& lo, int64_t& hi);

// The text of a defaultvalue or parameter-file value, read as its kind says, into the
// class of the storage. nullopt when the text does not fit.
std::optional<Value> ParseValueText(ValueKind kind, Storage storage, std::string_view text);
std::string ValueToText(const Value& v);

// Why a value cannot be written.
enum class ValueFault { None, WrongType, Invalid, TooLarge, TooSmall };

// Checks a value against its storage: type, integer range, text length (maxLength in
// characters, else the size in bytes), byte count, calendar date. Integers given for a float
// storage and integral floats given for an integer storage are converted.
ValueFault CheckValue(Storage storage, int size, std::optional<int> maxLength, Value& v);

// Device encoding (most significant byte first) into size bytes at out; false when the value
// does not suit the storage. Texts are padded (blanks for packed ASCII, zero bytes otherwise).
bool EncodeValue(Storage storage, int size, const Value& v, uint8_t* out);
// Decodes size bytes; packed ASCII loses its trailing blanks, texts end at the first zero byte.
// Dates come back as given, whether valid or not.
Value DecodeValue(Storage storage, int size, const uint8_t* in);

// HART packed ASCII: four 6-bit characters in three bytes.
Bytes PackAscii(std::string_view text, size_t bytes);
std::string UnpackAscii(const uint8_t* in, size_t bytes);

// Device texts are the single bytes of code page 1252.
std::string DeviceTextToUtf8(std::string_view bytes);
// Characters without a code page 1252 byte become '?'.
std::string Utf8ToDeviceText(std::string_view text);
size_t CharacterCount(std::string_view utf8);

float FloatFromBytes(const uint8_t* in);
void FloatToBytes(float f, uint8_t* out);
uint32_t BigEndian(const uint8_t* in, int bytes);
void PutBigEndian(uint64_t v, int bytes, uint8_t* out);

inline std::optional<int64_t> AsInteger(const Value& v)
{
    if (auto p = std::get_if<int64_t>(&v))
        return *p;
    return std::nullopt;
}
std::optional<double> AsNumber(const Value& v);
// Rounds toward zero and saturates; NaN gives 0.
int64_t ToInt64(double d);

}  // namespace devsim

/*
 * Checks the conversions between a Value and its stored forms. PackAscii and UnpackAscii handle
 * six-bit text, EncodeValue and DecodeValue the bytes of a storage type, ParseValueText the text
 * form, and CheckValue tells whether a value fits its storage. The encoding table runs in both
 * directions, so one entry pins the bytes as well as the value read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "devsim/values.h"

namespace devsim {
namespace {

// The 24 bits 000001 000010 000011 000100 regroup into the bytes 04 20 C4.
TEST(Values, PackedAsciiKnownPatternAndPadding)
{
    // A=01 B=02 C=03 D=04 as six-bit groups
    EXPECT_EQ(PackAscii("ABCD", 3), (Bytes{0x04, 0x20, 0xC4}));
    // lower case goes up, blanks pad, characters outside the set become '?'
    const Bytes packed = PackAscii("ab~", 6);
    // Six bytes hold eight characters; the trailing blanks are dropped on the way back.
    EXPECT_EQ(UnpackAscii(packed.data(), packed.size()), "AB?");
    const Bytes tag = PackAscii("SDRX730", 6);
    EXPECT_EQ(UnpackAscii(tag.data(), tag.size()), "SDRX730");
    const Bytes blanks = PackAscii("", 6);
    EXPECT_EQ(UnpackAscii(blanks.data(), blanks.size()), "");
}

TEST(Values, DeviceEncodingsAreMostSignificantByteFirst)
{
    struct Case {
        Storage storage;
        int size;
        Value value;
        Bytes bytes;
    };
    // 1200042 is 0x124FAA. Dates store the year less 1900, so 2018 gives 118, and dtDate puts four
    // zero bytes in front. The two UTF-8 bytes of the accented letter become the single byte 0xE9.
    const Case cases[] = {
        {Storage::DataReal, 4, 1.0, {0x3F, 0x80, 0x00, 0x00}},
        {Storage::dtR4, 4, -2.5, {0xC0, 0x20, 0x00, 0x00}},
        {Storage::DataInt, 2, int64_t(-2), {0xFF, 0xFE}},
        {Storage::dtUi2, 2, int64_t(57584), {0xE0, 0xF0}},
        {Storage::DataInt24, 3, int64_t(1200042), {0x12, 0x4F, 0xAA}},
        {Storage::DataLong, 4, int64_t(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
        {Storage::DataByte1, 1, int64_t(253), {0xFD}},
        {Storage::DataDate1, 3, Date{2018, 5, 16}, {16, 5, 118}},
        {Storage::dtDate, 7, Date{2018, 5, 16}, {0, 0, 0, 0, 16, 5, 118}},
        {Storage::DataCharN, 6, std::string("LT\xC3\xA9"), {'L', 'T', 0xE9, 0, 0, 0}},
        {Storage::DataByteN, 4, Bytes{1, 2}, {1, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        // The filler 0xAA shows up in the comparison if EncodeValue leaves padding unwritten.
        Bytes out(static_cast<size_t>(c.size), 0xAA);
        ASSERT_TRUE(EncodeValue(c.storage, c.size, c.value, out.data())) << ValueToText(c.value);
        EXPECT_EQ(out, c.bytes) << ValueToText(c.value);
        const Value back = DecodeValue(c.storage, c.size, c.bytes.data());
        // The length of a short byte string is not stored, so it comes back with its zero padding.
        if (c.storage == Storage::DataByteN)
            EXPECT_EQ(back, Value(Bytes{1, 2, 0, 0}));
        else
            EXPECT_EQ(back, c.value) << ValueToText(back);
    }
}

TEST(Values, TextOfTheFilesByKind)
{
    EXPECT_EQ(ParseValueText(ValueKind::Number, Storage::DataReal, "15.9019"), Value(15.9019));
    EXPECT_EQ(ParseValueText(ValueKind::Number, Storage::DataLong, "134221824"), Value(int64_t(134221824)));
    EXPECT_EQ(ParseValueText(ValueKind::Index, Storage::DataByte1, "0x39"), Value(int64_t(57)));
    EXPECT_EQ(ParseValueText(ValueKind::Date, Storage::DataDate1, "2018-04-20"), Value(Date{2018, 4, 20}));
    EXPECT_EQ(ParseValueText(ValueKind::Bytes, Storage::DataByteN, "08 04 0A"), Value(Bytes{8, 4, 10}));
    EXPECT_EQ(ParseValueText(ValueKind::Bytes, Storage::dtBinhex, ""), Value(Bytes{}));
    // Refused are a fraction for a byte, a number that is not finite, a day that does not exist, a
    // two-digit year, half a byte, and text for a real.
    for (const auto& [kind, storage, text] : std::initializer_list<std::tuple<ValueKind, Storage, const char*>>{
             {ValueKind::Number, Storage::DataByte1, "1.5"},
             {ValueKind::Number, Storage::DataReal, "nan"},
             {ValueKind::Date, Storage::DataDate1, "2018-02-30"},
             {ValueKind::Date, Storage::DataDate1, "18-02-01"},
             {ValueKind::Bytes, Storage::DataByteN, "0"},
             {ValueKind::String, Storage::DataReal, "x"},
         })
        EXPECT_FALSE(ParseValueText(kind, storage, text)) << text;
}

TEST(Values, CheckValueByStorage)
{
    struct Case {
        Storage storage;
        int size;
        std::optional<int> maxLength;
        Value value;
        ValueFault fault;
    };
    // A text limit tighter than the field wins: 50 characters would fit 96 bytes but exceed the
    // maximum of 49. Length counts characters, so four letters of two UTF-8 bytes each fit into 6.
    // The real 3.0 passes as an integer because it has no fraction, and 1e39 exceeds the range of
    // a four-byte float.
    const Case cases[] = {
        {Storage::DataByte1, 1, {}, int64_t(255), ValueFault::None},
        {Storage::DataByte1, 1, {}, int64_t(256), ValueFault::TooLarge},
        {Storage::DataInt, 2, {}, int64_t(-32769), ValueFault::TooSmall},
        {Storage::DataByte1, 1, {}, 3.0, ValueFault::None},
        {Storage::DataByte1, 1, {}, 3.5, ValueFault::WrongType},
        {Storage::DataReal, 4, {}, std::string("1"), ValueFault::WrongType},
        {Storage::DataReal, 4, {}, std::nan(""), ValueFault::Invalid},
        {Storage::DataReal, 4, {}, 1e39, ValueFault::TooLarge},
        {Storage::PackedAc08, 6, 8, std::string("12345678"), ValueFault::None},
        {Storage::PackedAc08, 6, 8, std::string("123456789"), ValueFault::TooLarge},
        {Storage::DataCharN, 96, 49, std::string(50, 'x'), ValueFault::TooLarge},
        {Storage::DataCharN, 6, {}, std::string("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), ValueFault::None},
        {Storage::DataByteN, 6, {}, Bytes(7, 0), ValueFault::TooLarge},
        {Storage::DataDate1, 3, {}, Date{2018, 13, 1}, ValueFault::Invalid},
        {Storage::DataDate1, 3, {}, Date{1899, 1, 1}, ValueFault::Invalid},
    };
    for (const auto& c : cases) {
        // CheckValue gets a copy, so the failure text shows the value as the table has it.
        Value v = c.value;
        EXPECT_EQ(CheckValue(c.storage, c.size, c.maxLength, v), c.fault) << ValueToText(c.value);
    }
}

}  // namespace
}  // namespace devsim

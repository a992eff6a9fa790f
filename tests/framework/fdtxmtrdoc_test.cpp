// The document's cache: typed reads and writes, change marks, missing names, buffers,
// block modes, dates, protocol state and the device side that is not connected yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "platform/win32/clock.h"
#include "platform/win32/locale.h"

using namespace OrvFDT;

namespace {

// Picks which document accessor a table row goes through. Short and Int are written through the
// same int call and differ only in the read; Text and CharBuf differ only in the write.
enum class Access { Byte, Short, UShort, Int, Long, DWord, Float, Text, CharBuf, Date, Bytes };

// Turns text such as "0C 1F" into bytes, one hex number per separator. An empty text gives an
// empty vector, because the loop never starts.
std::vector<BYTE> Hex(const char* text)
{
    std::vector<BYTE> out;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        out.push_back(static_cast<BYTE>(std::strtoul(p, &end, 16)));
        // strtoul stops at the character after the number. One separator is skipped; at the
        // terminator the pointer stays where it is, so the loop ends instead of running past the
        // string.
        p = *end ? end + 1 : end;
    }
    return out;
}

// Renders bytes in the notation that Hex reads: two upper-case digits with single spaces between
// them. A table row can therefore use one string both as the value written and as the text
// expected back.
std::string HexOf(const BYTE* data, int n)
{
    std::string s;
    // Exactly large enough for a space, two digits and the terminator.
    char buf[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        s += buf;
    }
    return s;
}

// Converts the table's text to the C++ type that the access stands for and hands it to the
// matching setter. The result is the document's own answer, so refusal tests can check it
// directly.
bool Write(FDTXmtrDoc& doc, const char* name, Access a, const char* v)
{
    switch (a) {
    // The cast drops everything above eight bits before the document sees the number. A row that
    // tests a value too wide for a byte must use Int instead, as the "256" refusal does.
    case Access::Byte: return doc.SetVariable(name, static_cast<BYTE>(std::atoi(v)));
    // A short goes in as an int, so "40000" or "-300" reaches the document unclipped and the range
    // check is the document's.
    case Access::Short:
    case Access::Int: return doc.SetVariable(name, std::atoi(v));
    case Access::UShort: return doc.SetVariable(name, static_cast<unsigned short>(std::atoi(v)));
    case Access::Long: return doc.SetVariable(name, std::atol(v));
    // Base 0 lets a row write the number in decimal or with a 0x prefix.
    case Access::DWord: return doc.SetVariable(name, static_cast<unsigned long>(std::strtoul(v, nullptr, 0)));
    case Access::Float: return doc.SetVariable(name, static_cast<float>(std::atof(v)));
    case Access::Text: return doc.SetVariable(name, CString(v));
    // Passes a char array instead of a CString. The zeroed buffer and the limit of 39 characters
    // guarantee a terminator even for a longer text.
    case Access::CharBuf: {
        char buffer[40] = {};
        std::strncpy(buffer, v, sizeof buffer - 1);
        return doc.SetVariable(name, buffer);
    }
    case Access::Date: return doc.SetVariableDate(name, v);
    // The length comes from the parsed text, so a row can offer more bytes than the parameter
    // holds: the nine-byte DIAGNOSIS row depends on this.
    case Access::Bytes: {
        const std::vector<BYTE> bytes = Hex(v);
        return doc.SetVariableBuffer(name, bytes.data(), static_cast<int>(bytes.size()));
    }
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return false;
}

// The value read back as text, or "(false)" when the read fails.
std::string Read(FDTXmtrDoc& doc, const char* name, Access a)
{
    char buf[64];
    // The type of the first argument selects the GetVariable overload, so each case below tests a
    // different typed read. The cast then gives snprintf an argument that matches the format,
    // whatever width the platform type has.
    auto num = [&](auto value, const char* fmt, auto cast) -> std::string {
        if (!doc.GetVariable(name, &value))
            return "(false)";
        std::snprintf(buf, sizeof buf, fmt, cast(value));
        return buf;
    };
    switch (a) {
    // The zero only fixes the type and gives the variable a defined start; a failed read returns
    // "(false)" and never prints it.
    case Access::Byte: return num(BYTE(0), "%d", [](BYTE v) { return int(v); });
    case Access::Short: return num(short(0), "%d", [](short v) { return int(v); });
    case Access::UShort: return num(static_cast<unsigned short>(0), "%u", [](unsigned short v) { return unsigned(v); });
    case Access::Int: return num(int(0), "%d", [](int v) { return v; });
    case Access::Long: return num(long(0), "%ld", [](long v) { return v; });
    case Access::DWord: return num(DWORD(0), "0x%X", [](DWORD v) { return unsigned(v); });
    // %g drops trailing zeros, so 12.5 reads back as "12.5" and 20 as "20", just as the rows write
    // them.
    case Access::Float: return num(0.0f, "%g", [](float v) { return double(v); });
    // Both text accesses read through the CString form. The form that fills a char buffer is
    // tested separately in the buffer test.
    case Access::Text:
    case Access::CharBuf: {
        CString s;
        return doc.GetStringVariable(name, s) ? s.Str() : "(false)";
    }
    // The date comes back in the order of the current locale settings, so the expected texts in
    // the tables hold for month-day-year with slashes.
    case Access::Date: {
        CString s;
        return doc.GetVariableDate(name, s) ? s.Str() : "(false)";
    }
    // len goes in as the capacity and comes back as the number of bytes read, which is what HexOf
    // then prints. A parameter of more than 64 bytes would need a larger array here.
    case Access::Bytes: {
        BYTE data[64];
        int len = sizeof data;
        return doc.GetVariableBuffer(name, data, &len) ? HexOf(data, len) : "(false)";
    }
    }
    return "(false)";
}

// One write and the text expected from reading it back through the same access. readBack differs
// from written where the document normalises the value, as with "lt-101" and "LT-101".
struct RoundTrip {
    const char* file;
    const char* name;
    Access access;
    const char* written;
    const char* readBack;
    bool marked;  // the write changed the value
};

// 32 bytes, the full size of ALMLEVEL: six runs of 04 to 08 and two more 04. A change in the count
// would turn the round trip into a size error.
const char* const kLevels =
    "04 05 06 07 08 04 05 06 07 08 04 05 06 07 08 04 05 06 07 08 04 05 06 07 08 04 05 06 07 08 04 04";

// Each row runs on a freshly loaded document, so several rows may use one name without affecting
// each other. A row with marked set to false must write the value that the description already
// gives the parameter, otherwise the mark would be set.
const RoundTrip kRoundTrips[] = {
    // HART: every data type its description uses
    {fwtest::kHart, "SENPLT", Access::Byte, "18", "18", true},                 // DataByte1
    {fwtest::kHart, "SENPLT", Access::Byte, "12", "12", false},                // the value it holds
    {fwtest::kHart, "YVAL3", Access::Int, "255", "255", true},                 // DataByte1 from an int
    {fwtest::kHart, "URV", Access::Float, "12.5", "12.5", true},               // DataReal
    {fwtest::kHart, "URV", Access::Int, "20", "20", true},                     // DataReal from an int
    {fwtest::kHart, "SMOOTHDMP", Access::Short, "-300", "-300", true},         // DataInt
    {fwtest::kHart, "FW_REV_EXT", Access::Long, "16785411", "16785411", true}, // DataLong
    {fwtest::kHart, "SERNO", Access::DWord, "0xFFFFFF", "0xFFFFFF", true},     // DataLong on DataInt24
    {fwtest::kHart, "DEVID", Access::Int, "9999999", "9999999", true},
    {fwtest::kHart, "MA_FS", Access::UShort, "50000", "50000", true},          // dtUi2
    {fwtest::kHart, "MA_ADJ", Access::Int, "65532", "65532", true},
    {fwtest::kHart, "TAGNMB", Access::CharBuf, "lt-101", "LT-101", true},      // PackedAc08, upper case
    {fwtest::kHart, "TAGNME", Access::Text, "LEVEL TANK 7", "LEVEL TANK 7", true},  // PackedAc16
    {fwtest::kHart, "MSG", Access::Text, "", "", true},                        // PackedAc32
    {fwtest::kHart, "TAGNMBL", Access::Text, "F\xC3\xBCllstand Tank 1", "F\xC3\xBCllstand Tank 1", true},  // DataChar32
    {fwtest::kHart, "EGUDESC", Access::Text, "kg/m\xC2\xB3", "kg/m\xC2\xB3", true},  // DataChar9
    {fwtest::kHart, "DEVNAM", Access::Text, "LT7", "LT7", true},               // DataChar6
    {fwtest::kHart, "LOCATE", Access::CharBuf, "TANK 12", "TANK 12", true},    // DataChar14
    {fwtest::kHart, "CONFIRM_BLK0", Access::Text, "0123456789ABCDEF", "0123456789ABCDEF", true},  // DataChar16
    {fwtest::kHart, "EGUNAM", Access::Text, "mm", "mm", true},                 // DataChar8
    {fwtest::kHart, "MNU_TXT", Access::Text, "Display menu entry", "Display menu entry", true},  // DataChar96
    {fwtest::kHart, "TAGDATE", Access::Date, "12/24/2021", "12/24/2021", true},  // DataDate1
    {fwtest::kHart, "TAGDATE", Access::Date, "5/16/18", "05/16/2018", false},  // two-digit year, the default
    {fwtest::kHart, "ALMLEVEL", Access::Bytes, kLevels, kLevels, true},        // DataByte32
    {fwtest::kHart, "DIAGER_EXT", Access::Bytes, "01 02 03 04 05 06", "01 02 03 04 05 06", true},  // DataByte6
    {fwtest::kHart, "STAT2", Access::Bytes, "0C", "0C", true},                 // a byte as a buffer
    {fwtest::kHart, "_DTMClassification", Access::Text, "Level (734SB)", "Level (734SB)", true},  // dtString
    {fwtest::kBeamlink2, "HDWRREV", Access::Byte, "3", "3", true},
    // FOUNDATION Fieldbus H1: its data types, by alias and by block path
    {fwtest::kFieldbus, "CONFIGMODE", Access::Byte, "1", "1", true},           // dtUi1 through an alias
    {fwtest::kFieldbus, "Block[2].CONFIGMODE", Access::Int, "0", "0", false},
    {fwtest::kFieldbus, "EGUDEST", Access::Int, "1342", "1342", true},         // dtUi2, codes as int
    {fwtest::kFieldbus, "FD_FAIL_MAP", Access::DWord, "0x80000001", "0x80000001", true},  // dtUi4
    {fwtest::kFieldbus, "Block[2].SMOOTHDMP", Access::Short, "-5", "-5", true},  // dtI2
    {fwtest::kFieldbus, "_FBCount", Access::Long, "6", "6", true},             // dtI4
    {fwtest::kFieldbus, "USL", Access::Float, "-1.25", "-1.25", true},         // dtR4
    {fwtest::kFieldbus, "MSG2", Access::Text, "second message", "second message", true},  // dtString
    {fwtest::kFieldbus, "MFGDAT", Access::Date, "01/02/2003", "01/02/2003", true},  // dtDate
    {fwtest::kFieldbus, "DIAGNOSIS", Access::Bytes, "80 00 01 00 00 00 00 00", "80 00 01 00 00 00 00 00", true},  // dtBinhex
};

class CacheRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Checks three things per row: the write is accepted, the value reads back as expected, and the
// change mark appears only when the value really changed. The same write is then repeated on the
// cleared mark.
TEST_P(CacheRoundTrip, WritesReadBackWithTheChangeMark)
{
    const RoundTrip& c = GetParam();
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, c.file);
    // Loading a description must not count as a change; without this check a mark left by the load
    // could pass for one set by the write.
    EXPECT_FALSE(doc.IsVariableModified(c.name));
    // The pending error text is printed on failure, so a refused row shows the document's reason
    // and not only its name.
    ASSERT_TRUE(Write(doc, c.name, c.access, c.written)) << doc.GetFDTAppInfo()->GetErrorInstance()->_GetError().GetString();
    EXPECT_EQ(Read(doc, c.name, c.access), c.readBack);
    EXPECT_EQ(doc.IsVariableModified(c.name), c.marked);
    EXPECT_FALSE(doc.GetFDTAppInfo()->GetErrorInstance()->_IsError());

    // Writing the value again changes nothing, and the mark can be taken back.
    ASSERT_TRUE(doc.SetVariableModified(c.name, false));
    // The comparison has to happen after conversion: "lt-101" is written again while the cache
    // holds "LT-101", and this must still count as no change.
    ASSERT_TRUE(Write(doc, c.name, c.access, c.written));
    EXPECT_FALSE(doc.IsVariableModified(c.name));
}

// Makes one test of every table row, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(DataTypes, CacheRoundTrip, testing::ValuesIn(kRoundTrips));

// One access that must be refused. With written set, access names the type of the write; with null
// it names the type of the read tried on the value from the description.
struct Refusal {
    const char* file;
    const char* name;
    Access access;
    const char* written;  // null: the read itself is refused
};

// The numeric rows sit at or beyond the edge of a range: 256 is one more than a byte holds, and
// 16777216 is 2 to the power of 24, one more than 24 bits hold. The rows ending in nullptr read a
// loaded value through a type that cannot represent it.
const Refusal kRefusals[] = {
    {fwtest::kHart, "SENPLT", Access::Int, "256"},          // wider than the byte
    {fwtest::kHart, "SENPLT", Access::Float, "2.5"},        // not a whole number
    {fwtest::kHart, "MA_FS", Access::Int, "-1"},            // unsigned
    {fwtest::kHart, "SERNO", Access::Long, "16777216"},     // 24 bits on the device
    {fwtest::kHart, "SMOOTHDMP", Access::Int, "40000"},     // signed 16 bits
    {fwtest::kHart, "DAMPING", Access::Float, "33"},        // above its limit
    {fwtest::kHart, "URV", Access::Text, "12.5"},           // a text into a number
    {fwtest::kHart, "TAGNMB", Access::Text, "TOO LONG TAG"},
    {fwtest::kHart, "TAGNMB", Access::Text, "TAG{1}"},      // not packed ASCII
    {fwtest::kHart, "TAGNMBL", Access::Text, "\xCE\xA9 10"},  // omega has no code page 1252 byte
    {fwtest::kHart, "TAGDATE", Access::Date, "2/30/2021"},
    {fwtest::kHart, "TAGDATE", Access::Date, "16.05.2018"},  // not the locale's order
    {fwtest::kHart, "ALMLEVEL", Access::Text, "level"},
    {fwtest::kFieldbus, "DIAGNOSIS", Access::Bytes, "00 00 00 00 00 00 00 00 00"},  // 9 of 8 bytes
    {fwtest::kHart, "MA_FS", Access::Byte, nullptr},        // 40960 is no byte
    {fwtest::kHart, "URV", Access::Int, nullptr},           // 15.9019 is no whole number
    {fwtest::kHart, "TAGNMB", Access::Byte, nullptr},
    {fwtest::kHart, "ALMLEVEL", Access::Text, nullptr},
    {fwtest::kHart, "URV", Access::Date, nullptr},
    {fwtest::kFieldbus, "FD_CHECK_MAP", Access::Short, nullptr},  // 32 bits into 16
    {fwtest::kHart, "FW_REV_EXT", Access::Short, nullptr},  // a signed value too wide
};

// An unsigned value too large for the signed type of the same width is read as its bit pattern:
// 65535 becomes 65535 - 65536 = -1, and 40960 becomes -24576. A wider target gets the number
// itself, a narrower one is refused, and a negative signed value is not turned into an unsigned
// one.
TEST(Cache, SignedReadsTakeAnUnsignedValueOfTheirWidthByItsBits)
{
    // The value is stored with one access and read with another. storedAs has no effect in rows
    // where stored is null, since nothing is written there.
    struct Case {
        const char* file;
        const char* name;
        Access storedAs;
        const char* stored;  // null: the description's default
        Access access;
        const char* read;
    };
    // 0x80000800 is 2147485696, and less 4294967296 that gives -2147481600. The same result is
    // expected through long, so the value counts as 32 bits wide there too, whatever size long has
    // on the platform. 0x000107FF has its top bit clear and stays 67583.
    const Case cases[] = {
        {fwtest::kHart, "MA_ADJ", Access::UShort, "65535", Access::Short, "-1"},           // dtUi2
        {fwtest::kHart, "MA_FS", Access::UShort, nullptr, Access::Short, "-24576"},        // 40960
        {fwtest::kHart, "MA_ADJ", Access::UShort, "65535", Access::Int, "65535"},          // it fits as it is
        {fwtest::kFieldbus, "FD_CHECK_MAP", Access::DWord, nullptr, Access::Int, "-2147481600"},  // 0x80000800
        {fwtest::kFieldbus, "FD_CHECK_MAP", Access::DWord, nullptr, Access::Long, "-2147481600"},
        {fwtest::kFieldbus, "FD_CHECK_MAP", Access::DWord, nullptr, Access::DWord, "0x80000800"},
        {fwtest::kFieldbus, "FD_FAIL_MAP", Access::DWord, nullptr, Access::Int, "67583"},
        {fwtest::kFieldbus, "FD_CHECK_MAP", Access::DWord, nullptr, Access::Short, "(false)"},  // wider
        {fwtest::kHart, "SMOOTHDMP", Access::Short, "-300", Access::UShort, "(false)"},    // signed stays signed
    };
    // A new document for each row keeps a value stored by one row from being taken for the
    // description's default in the next.
    for (const Case& c : cases) {
        FDTXmtrDoc doc;
        fwtest::LoadDoc(doc, c.file);
        if (c.stored) {
            ASSERT_TRUE(Write(doc, c.name, c.storedAs, c.stored));
        }
        // A row that expects "(false)" expects the read to be refused, because Read returns that
        // text when the accessor fails.
        EXPECT_EQ(Read(doc, c.name, c.access), c.read) << c.name;
    }
}

class CacheRefusal : public testing::TestWithParam<Refusal> {};

// A refused access must have no side effect except the error: same value, no change mark, and a
// pending message that contains the parameter's name.
TEST_P(CacheRefusal, LeavesTheValueAndMarkAndAnErrorNamingTheParameter)
{
    const Refusal& c = GetParam();
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, c.file);
    // The parameter is fetched from the command set so that its value and mark can be checked
    // directly. Reading them through the document's accessors could itself fail or replace the
    // pending error.
    DevParam* p = doc.GetCmdSet()->GetParameter(c.name);
    ASSERT_NE(p, nullptr);
    // The value is held in a separate variant before the attempt, so the later comparison sees any
    // partial write, even one that would still read back plausibly.
    const CComVariant before(p->variantvalue());
    if (c.written)
        EXPECT_FALSE(Write(doc, c.name, c.access, c.written));
    else
        EXPECT_EQ(Read(doc, c.name, c.access), "(false)");
    EXPECT_TRUE(SameValue(p->variantvalue(), before));
    EXPECT_FALSE(p->ismodified());
    FDTConfigError* e = doc.GetFDTAppInfo()->GetErrorInstance();
    EXPECT_TRUE(e->_IsError());
    EXPECT_NE(e->_GetError().Find(c.name), -1) << e->_GetError().GetString();
}

INSTANTIATE_TEST_SUITE_P(Values, CacheRefusal, testing::ValuesIn(kRefusals));

// Covers each typed accessor with a name the description lacks. Callers may preset a variable and
// ignore a failed read, so the out value has to survive untouched.
TEST(Cache, AMissingNameAnswersFalseAndTouchesNoOutValue)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kHart);
    FDTConfigError* e = doc.GetFDTAppInfo()->GetErrorInstance();
    const char* missing = "NO_SUCH_PARAMETER";

    // Every out value starts with a recognisable content that is not zero. An accessor that
    // cleared its output before failing would be noticed, which a zero start would hide.
    BYTE b = 0x5A;
    short s = 0x5A5A;
    unsigned short us = 0x5A5A;
    int i = 0x5A5A5A5A;
    long l = 0x5A5A5A5A;
    DWORD dw = 0x5A5A5A5A;
    float f = 42.0f;
    CString text("untouched");
    char chars[8] = "keepme";
    BYTE buffer[4] = {1, 2, 3, 4};
    int len = 4;
    // The variant starts as an int holding 7. Type and value are both checked afterwards, as a
    // call that only cleared it would change the type.
    CComVariant v(7);
    EXPECT_FALSE(doc.GetVariable(missing, &b));
    EXPECT_FALSE(doc.GetVariable(missing, &s));
    EXPECT_FALSE(doc.GetVariable(missing, &us));
    EXPECT_FALSE(doc.GetVariable(missing, &i));
    EXPECT_FALSE(doc.GetVariable(missing, &l));
    EXPECT_FALSE(doc.GetVariable(missing, &dw));
    EXPECT_FALSE(doc.GetVariable(missing, &f));
    EXPECT_FALSE(doc.GetStringVariable(missing, text));
    EXPECT_FALSE(doc.GetStringVariable(missing, chars, sizeof chars));
    EXPECT_FALSE(doc.GetVariableBuffer(missing, buffer, &len));
    EXPECT_FALSE(doc.GetVariableDate(missing, text));
    EXPECT_FALSE(doc.getValue(missing, v));
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(s, 0x5A5A);
    EXPECT_EQ(us, 0x5A5A);
    EXPECT_EQ(i, 0x5A5A5A5A);
    EXPECT_EQ(l, 0x5A5A5A5A);
    EXPECT_EQ(dw, 0x5A5A5A5Au);
    EXPECT_EQ(f, 42.0f);
    EXPECT_EQ(text, "untouched");
    EXPECT_STREQ(chars, "keepme");
    EXPECT_EQ(HexOf(buffer, 4), "01 02 03 04");
    EXPECT_EQ(len, 4);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 7);
    EXPECT_TRUE(e->_IsError());
    EXPECT_NE(e->_GetError().Find(missing), -1);
    // The code is checked along with the text, so a caller can tell an unknown name from other
    // failures without searching the message.
    EXPECT_EQ(e->_GetErrorCode(), fdtErrUnknownParameter);

    // Writes are skipped.
    const int parameters = doc.GetCmdSet()->GetParameterCount();
    // The setters are tried with a number, a text, a buffer, a date and a variant, since each
    // could have its own way of looking up the name.
    EXPECT_FALSE(doc.SetVariable(missing, 1));
    EXPECT_FALSE(doc.SetVariable(missing, CString("x")));
    EXPECT_FALSE(doc.SetVariableBuffer(missing, buffer, 4));
    EXPECT_FALSE(doc.SetVariableDate(missing, "01/01/2020"));
    EXPECT_FALSE(doc.setValue(missing, CComVariant(1)));
    EXPECT_FALSE(doc.SetVariableModified(missing, true));
    EXPECT_FALSE(doc.SetCurrentDateVariable(missing));
    // A write to an unknown name must not create the parameter. The unchanged count also rules out
    // an entry added under some other name.
    EXPECT_EQ(doc.GetCmdSet()->GetParameter(missing), nullptr);
    EXPECT_EQ(doc.GetCmdSet()->GetParameterCount(), parameters);

    // A document without a description answers the same way.
    FDTXmtrDoc empty;
    // This document has no description loaded at all, yet the read fails in the ordinary way with
    // an error that names the parameter, and b keeps the value it had.
    EXPECT_FALSE(empty.GetVariable("TAGNMB", &b));
    EXPECT_EQ(b, 0x5A);
    EXPECT_NE(empty.GetFDTAppInfo()->GetErrorInstance()->_GetError().Find("TAGNMB"), -1);
}

// The length is the capacity on the way in and the byte count on the way out. A value that does
// not fit is refused whole, never cut, and the length then keeps its old value.
TEST(Cache, BufferReadsNeverWritePastTheCapacity)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kHart);
    // count is the length reported after a successful read and is not used when fits is false. A
    // successful read may report 0 bytes, as EGUDESC does for an empty text, while a capacity of 0
    // is refused for a value that has bytes.
    struct Case {
        const char* name;
        int capacity;
        bool fits;
        int count;
    };
    const Case cases[] = {
        {"ALMLEVEL", 31, false, 0}, {"ALMLEVEL", 32, true, 32},   {"DIAGER_EXT", 11, true, 6},
        {"TAGNMBL", 10, false, 0},  {"TAGNMBL", 23, true, 23},    {"EGUDESC", 10, true, 0},
        {"DIAGER_EXT", 0, false, 0},
    };
    for (const Case& c : cases) {
        // The area is larger than the largest capacity in the table, 32 bytes, so writing somewhat
        // too far lands in memory the test owns and can inspect.
        BYTE area[48];
        std::memset(area, 0xAA, sizeof area);
        int len = c.capacity;
        EXPECT_EQ(doc.GetVariableBuffer(c.name, area, &len), c.fits) << c.name << " " << c.capacity;
        // After a refusal the length must still be the capacity that was passed in, so a caller
        // must go by the return value and not by the length.
        EXPECT_EQ(len, c.fits ? c.count : c.capacity) << c.name;
        // After a success the bytes beyond the count must be untouched; after a refusal the check
        // starts at byte 0, so even a partial copy fails. For DIAGER_EXT with capacity 11 it
        // covers bytes 6 to 47.
        for (int k = c.fits ? c.count : 0; k < static_cast<int>(sizeof area); ++k)
            ASSERT_EQ(area[k], 0xAA) << c.name << " byte " << k;
    }
    int len = 8;
    // Neither a null buffer nor a null length pointer may be followed; both calls answer false.
    EXPECT_FALSE(doc.GetVariableBuffer("ALMLEVEL", static_cast<BYTE*>(nullptr), &len));
    BYTE one[1];
    EXPECT_FALSE(doc.GetVariableBuffer("ALMLEVEL", one, nullptr));

    // The text form with a terminator: a 20-byte buffer takes 19 bytes and the zero.
    char text[20];
    std::memset(text, '#', sizeof text);
    EXPECT_FALSE(doc.GetStringVariable("TAGNMBL", text, 20));  // 23 bytes
    // The first character still being '#' shows that a text too long for the buffer is not copied
    // in shortened form.
    EXPECT_EQ(text[0], '#');
    EXPECT_TRUE(doc.GetStringVariable("TAGNMB", text, 20));
    EXPECT_STREQ(text, "SDRX730");
}

// A mode is a byte of bits, with one name for each bit. OOS is 0x80 and Auto is 0x08, so "OOS |
// Auto" is 0x88. getValue and the text accessors use the names, while the typed reads give the
// bits.
TEST(Cache, FieldbusModesRenderAsNamesAndParseBackByWholeNames)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kFieldbus);
    CComVariant v;
    ASSERT_TRUE(doc.getValue("Block[1].MODE_BLK.Permitted", v));
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(CString(v.bstrVal), "OOS | Auto");
    ASSERT_TRUE(doc.getValue("Block[6].MODE_BLK.Target", v));
    EXPECT_EQ(CString(v.bstrVal), "OOS");
    CString text;
    ASSERT_TRUE(doc.GetStringVariable("Block[1].MODE_BLK.Actual", text));
    EXPECT_EQ(text, "Auto");
    BYTE bits = 0;
    ASSERT_TRUE(doc.GetVariable("Block[1].MODE_BLK.Permitted", &bits));
    EXPECT_EQ(bits, 0x88);

    struct Case {
        const char* text;
        bool accepted;
        BYTE bits;
    };
    // Names match regardless of case and may be separated by "|" or a comma, with or without
    // spaces. Each must match as a whole: "Aut" and "Manual" are refused although they resemble
    // "Auto" and "Man", and one unknown name refuses the entire text.
    const Case cases[] = {
        {"OOS | Auto", true, 0x88}, {"Auto|OOS", true, 0x88}, {"oos , auto", true, 0x88},
        {"Man", true, 0x10},        {"IMan", true, 0x40},     {"RCas | ROut", true, 0x03},
        {"Aut", false, 0},          {"OOS | Automatic", false, 0}, {"Manual", false, 0},
    };
    const char* target = "Block[3].MODE_BLK.Target";
    // All rows work on the same parameter, so each one starts from what the previous accepted row
    // left behind.
    for (const Case& c : cases) {
        // Read again for each row, because a refused text must leave exactly these bits.
        BYTE before = 0;
        ASSERT_TRUE(doc.GetVariable(target, &before));
        EXPECT_EQ(doc.setValue(target, CComVariant(c.text)), c.accepted) << c.text;
        BYTE after = 0;
        ASSERT_TRUE(doc.GetVariable(target, &after));
        EXPECT_EQ(after, c.accepted ? c.bits : before) << c.text;
        if (c.accepted) {
            ASSERT_TRUE(doc.getValue(target, v));
            CComVariant again;
            ASSERT_TRUE(doc.setValue(target, v));  // the rendering parses back to the same bits
            ASSERT_TRUE(doc.GetVariable(target, &after));
            EXPECT_EQ(after, c.bits);
        }
    }
    // The typed text setter parses mode names just as setValue does.
    EXPECT_TRUE(doc.SetVariable(target, CString("OOS")));
    ASSERT_TRUE(doc.GetVariable(target, &bits));
    EXPECT_EQ(bits, 0x80);
    EXPECT_TRUE(doc.setValue(target, CComVariant(static_cast<USHORT>(8))));  // numbers still go in as numbers
    ASSERT_TRUE(doc.GetVariable(target, &bits));
    EXPECT_EQ(bits, 0x08);
}

// getValue translates a fieldbus number into text where names for it are known. The quality in a
// status lies in its top two bits: 0x8C and 0x80 share them and give the same text, while 0x03 has
// neither set and gives "Bad".
TEST(Cache, FieldbusStatusesAndBlockErrorsComeAsTheirTexts)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kFieldbus);
    // An empty text and a null are different expectations: with "" the variant is still a string,
    // with null it must keep a numeric type.
    struct Case {
        const char* name;
        int value;
        const char* text;  // null: the value stays a number
    };
    // Block errors are built from single bits: 0x8008 is 0x8000 and 0x0008 together, so two names
    // appear, joined by " | ". A set bit without a name adds nothing to the text, whereas an
    // enumeration code without a name leaves the value a number.
    const Case cases[] = {
        {"Block[2].Primary_Value.Status", 0x80, "Good_NonCascade"},
        {"Block[2].Primary_Value.Status", 0x8C, "Good_NonCascade"},  // the quality bits decide
        {"Block[3].Out.Status", 0x40, "Uncertain"},
        {"Block[3].Out.Status", 0x03, "Bad"},
        {"Block[2].BLOCK_ERR", 0, ""},  // no bit set, no text
        {"Block[2].BLOCK_ERR", 0x8000, "Out-of-Service"},
        {"Block[2].BLOCK_ERR", 0x8008, "Simulate Active | Out-of-Service"},
        {"Block[2].BLK_ERR_DESC", 0x40, ""},  // a bit without a name
        {"Block[1].WRITE_LOCK", 2, "Locked"},
        {"Block[1].WRITE_LOCK", 7, nullptr},  // a code the enumeration lacks
        {"Block[3].Channel", 1, nullptr},  // no enumeration, no coded list
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(doc.SetVariable(c.name, c.value)) << c.name;
        CComVariant v;
        ASSERT_TRUE(doc.getValue(c.name, v)) << c.name;
        if (c.text) {
            ASSERT_EQ(v.vt, VT_BSTR) << c.name << " " << c.value;
            EXPECT_EQ(CString(v.bstrVal), c.text) << c.name << " " << c.value;
        } else {
            EXPECT_NE(v.vt, VT_BSTR) << c.name << " " << c.value;
        }
    }
    // The other accessors keep the numbers.
    BYTE status = 0;
    // The last row for this parameter stored 0x03, and the typed read returns that number even
    // though getValue gives "Bad" for it.
    ASSERT_TRUE(doc.GetVariable("Block[3].Out.Status", &status));
    EXPECT_EQ(status, 0x03);

    // HART codes stay numbers.
    FDTXmtrDoc hart;
    fwtest::LoadDoc(hart, fwtest::kHart);
    CComVariant v;
    ASSERT_TRUE(hart.getValue("SENPLT", v));
    EXPECT_EQ(v.vt, VT_UI1);
}

// A variant read with getValue has the type in which the cache keeps the value: an unsigned 16-bit
// number, a date or a byte array.
TEST(Cache, VariantsGoInByValueAndComeOutAsTheCacheType)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kHart);
    EXPECT_TRUE(doc.setValue("MA_ADJ", CComVariant(static_cast<USHORT>(0xFFFC))));  // a 16-bit pattern
    unsigned short counts = 0;
    ASSERT_TRUE(doc.GetVariable("MA_ADJ", &counts));
    EXPECT_EQ(counts, 0xFFFC);
    CComVariant v;
    ASSERT_TRUE(doc.getValue("MA_ADJ", v));
    EXPECT_EQ(v.vt, VT_UI2);
    ASSERT_TRUE(doc.getValue("TAGDATE", v));
    EXPECT_EQ(v.vt, VT_DATE);
    // The date goes back in just as it came out, so callers can copy such a value without turning
    // it into text first.
    EXPECT_TRUE(doc.setValue("TAGDATE", v));
    ASSERT_TRUE(doc.getValue("ALMLEVEL", v));
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    EXPECT_FALSE(doc.setValue("URV", CComVariant()));  // no value is no value to write
}

// Date texts are read and written in the order and with the separator of the locale settings. The
// stored date does not depend on them: 24 December 2021, entered as "24.12.2021", later appears as
// "2021-12-24" without a new write.
TEST(Cache, DatesFollowTheLocaleOrderAndTodayComesFromTheClock)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kHart);
    CString date;
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "05/16/2018");

    // The locale settings are shared beyond this test. The destructor puts them back even when a
    // failed ASSERT leaves the function early, so later tests do not inherit the changed order.
    struct RestoreLocale {
        orvplat::LocaleSettings saved = orvplat::GetLocaleSettings();
        ~RestoreLocale() { orvplat::SetLocaleSettings(saved); }
    } restore;
    orvplat::LocaleSettings locale = restore.saved;
    // '1' selects day-month-year and '2', further down, year-month-day. The separator is set
    // independently of the order.
    locale.dateOrder = '1';
    locale.dateSeparator = ".";
    orvplat::SetLocaleSettings(locale);
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "16.05.2018");
    EXPECT_TRUE(doc.SetVariableDate("TAGDATE", "24.12.2021"));
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "24.12.2021");
    locale.dateOrder = '2';
    locale.dateSeparator = "-";
    orvplat::SetLocaleSettings(locale);
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "2021-12-24");
    // The order '2' and the separator "-" are still in the structure, but they must be ignored
    // once the locale is marked as unavailable.
    locale.available = false;  // a locale that cannot be read: month-day-year with "/"
    orvplat::SetLocaleSettings(locale);
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "12/24/2021");
    // The clock part below expects a date in the saved order, so the settings go back now and not
    // only when the function ends.
    orvplat::SetLocaleSettings(restore.saved);

    // 2026-03-01 23:30 UTC is already 2 March two hours east of it.
    orvplat::VirtualClock clock(1772407800000LL, 2 * 3600);
    // Installs the fixed clock for the rest of the scope. The expected date is the local day, so
    // code that took the UTC day would give 03/01/2026.
    orvplat::ScopedClock scoped(clock);
    ASSERT_TRUE(doc.SetCurrentDateVariable("TAGDATE"));
    ASSERT_TRUE(doc.GetVariableDate("TAGDATE", date));
    EXPECT_EQ(date, "03/02/2026");
    EXPECT_TRUE(doc.IsVariableModified("TAGDATE"));
}

// The protocol comes from the loaded description, the connection from the command set. Exactly one
// protocol flag is true for each file in the table.
TEST(Document, ProtocolAndConnectionState)
{
    struct Case {
        const char* file;
        bool hart, ff, beamlink2, digital;
        int tagLength;
    };
    const Case cases[] = {
        {fwtest::kHart, true, false, false, false, 8},
        {fwtest::kBeamlink2, false, false, true, false, 8},
        {fwtest::kFieldbus, false, true, false, true, 32},
    };
    for (const Case& c : cases) {
        FDTXmtrDoc doc;
        fwtest::LoadDoc(doc, c.file);
        EXPECT_EQ(doc.IsRunningWithHART(), c.hart) << c.file;
        EXPECT_EQ(doc.IsRunningWithFFh1(), c.ff) << c.file;
        EXPECT_EQ(doc.IsRunningWithBeamlink2(), c.beamlink2) << c.file;
        EXPECT_FALSE(doc.IsRunningWithOrvCom());
        EXPECT_FALSE(doc.IsRunningWithOrvProfi());
        EXPECT_EQ(doc.DigitalCommunications(), c.digital) << c.file;
        EXPECT_EQ(doc.GetProtocolParamLength(TAGNUMBER_LENGTH), c.tagLength);
        // Loading a description alone does not count as being connected; the state follows the
        // online flag of the command set.
        EXPECT_FALSE(doc.ConnectedToXmtr());
        doc.GetCmdSet()->SetOnline(true);
        EXPECT_TRUE(doc.ConnectedToXmtr());
    }
    // Without a description no protocol applies, so a length that depends on the protocol is 0.
    FDTXmtrDoc none;
    EXPECT_FALSE(none.IsRunningWithHART());
    EXPECT_EQ(none.GetProtocolParamLength(MESSAGE_LENGTH), 0);

    FDTXmtrDoc hart;
    fwtest::LoadDoc(hart, fwtest::kHart);
    ASSERT_TRUE(hart.SetVariable("LCURRMODE", BYTE(0)));  // multidrop: no analog current
    EXPECT_TRUE(hart.DigitalCommunications());
    // 99 differs from the address expected next, so the 0 must come from the call.
    BYTE address = 99;
    ASSERT_TRUE(hart.GetPollingAddress(address));
    EXPECT_EQ(address, 0);
    EXPECT_TRUE(hart.SetPollingAddress(15));
    ASSERT_TRUE(hart.GetPollingAddress(address));
    EXPECT_EQ(address, 15);
    // 64 is refused, where 15 was accepted just before.
    EXPECT_FALSE(hart.SetPollingAddress(64));
    FDTXmtrDoc ff;
    fwtest::LoadDoc(ff, fwtest::kFieldbus);
    // The fieldbus document has no polling address to give. The call fails and leaves the variable
    // at the 15 read from the HART document.
    EXPECT_FALSE(ff.GetPollingAddress(address));
    EXPECT_EQ(address, 15);
}

// Every exchange with the device must fail at once with an error that says "not connected", so
// callers can already handle the answer.
TEST(Document, DeviceExchangesAreNotConnectedYet)
{
    FDTXmtrDoc doc;
    fwtest::LoadDoc(doc, fwtest::kHart);
    FDTConfigError* e = doc.GetFDTAppInfo()->GetErrorInstance();
    CStringArray names;
    names.Add("URV");
    BYTE data[4] = {};
    // All the calls run, in the order listed, before the first result is checked. The pending
    // error examined below is therefore the state after the whole series.
    const bool results[] = {
        doc.SaveDeviceParameters(names, true),
        doc.LoadDeviceParameters(names),
        doc.LoadDeviceParameters(names, true, true),
        doc.LoadDeviceParameters("URV", false),
        doc.LoadDeviceParameters("URV", true, true),
        doc.SendCommand(CMDcalibrateMode, 0, 1e-10f, true),
        doc.DeviceOffLine(false, false, true, true),
        doc.DeviceOnLine(false, true, true, true, true, true),
        doc.FactoryDownload(0x0200, 4, data, 16),
        doc.FactoryUpload(0xFF02, 2, data, 64),
    };
    for (bool r : results)
        EXPECT_FALSE(r);
    EXPECT_TRUE(e->_IsError());
    EXPECT_NE(e->_GetError().Find("not connected"), -1);
    EXPECT_NE(doc.GetCommErrorMessage().Find("not connected"), -1);
    EXPECT_EQ(doc.GetCommReturnCode(), 0xFFFFu);
    // A document without a description reports the same return code.
    EXPECT_EQ(FDTXmtrDoc().GetCommReturnCode(), 0xFFFFu);
    // These calls return nothing that could be checked; the test asks only that they come back
    // without a device and that the document is not waiting afterwards.
    doc.PauseDynamicMeasurements();
    doc.ResumeDynamicMeasurements(false);
    doc.InitialDeviceParametersLoad();
    doc.ResumeUploadDeviceParameter();  // safe without a pause
    doc.UploadWithBlockingMsgQueueMode(false);
    EXPECT_FALSE(doc.IOWaiting());
}

TEST(Document, OwnedOrGivenCommandSet)
{
    // Declared before the documents that use it, so it is destroyed after them. A document does
    // not own a set given to it through AttachCmdSet, so the caller has to keep it alive.
    DevCmdSet shared;
    ASSERT_TRUE(shared.LoadDescription(fwtest::ProductFile(fwtest::kHart).c_str()));
    FDTXmtrDoc doc;
    doc.AttachCmdSet(&shared);
    EXPECT_EQ(doc.GetCmdSet(), &shared);
    ASSERT_TRUE(doc.SetVariable("URV", 10.0f));
    // The write is looked up in the set itself, which shows that the document works on the given
    // set and not on a copy of it.
    EXPECT_FLOAT_EQ(shared.GetParameter("URV")->variantvalue().fltVal, 10.0f);
    EXPECT_TRUE(shared.GetParameter("URV")->ismodified());

    // A copy works on the same set; a document loading its own leaves the given one alone.
    FDTXmtrDoc copy(doc);
    float urv = 0;
    ASSERT_TRUE(copy.GetVariable("URV", &urv));
    EXPECT_FLOAT_EQ(urv, 10.0f);
    fwtest::LoadDoc(doc, fwtest::kHart);
    // After loading its own description the document no longer uses the given set. URV then reads
    // 15.9019 from the description instead of the 10 written earlier.
    EXPECT_NE(doc.GetCmdSet(), &shared);
    ASSERT_TRUE(doc.GetVariable("URV", &urv));
    EXPECT_NEAR(urv, 15.9019f, 1e-4);
    CString error;
    // A failed load reports the path in its error text and must not replace the set already in
    // use.
    EXPECT_FALSE(doc.LoadDeviceDescription("/no/such/description.xml", &error));
    EXPECT_NE(error.Find("/no/such/description.xml"), -1);
    EXPECT_TRUE(doc.GetVariable("URV", &urv));  // still the one it had
    // Attaching null leaves the document without a set, so reads fail from here on as they do for
    // an empty document.
    doc.AttachCmdSet(nullptr);
    EXPECT_FALSE(doc.GetVariable("URV", &urv));
}

// Overrides one virtual method so that the test can see a call through the base class reach the
// override.
class DerivedDoc : public FDTXmtrDoc {
public:
    int IsWriteProtected() override { return 1; }
};

TEST(Document, VirtualDefaultsInlineDataAndRecords)
{
    FDTXmtrDoc doc;
    EXPECT_TRUE(doc.InitializeDocument());
    EXPECT_EQ(doc.IsWriteProtected(), 0);
    EXPECT_EQ(doc.SetWriteProtection(1), 0);
    EXPECT_EQ(doc.GetFBlockName(3), "Block[x].");
    EXPECT_FALSE(doc.CheckFBlockMode(3, "OOS"));
    EXPECT_FALSE(doc.CheckFBlockGroupMode("TB~OOS~"));
    EXPECT_EQ(doc.GetXmtrDoc(), &doc);
    DerivedDoc derived;
    FDTXmtrDoc* base = &derived;
    EXPECT_EQ(base->IsWriteProtected(), 1);

    // The values all differ, so a field copied from the wrong source would show up in the
    // comparison.
    doc.m_nXmtrType = 19;
    doc.m_wDocFlags = 0xFFFC;
    doc.m_wOnlineValue = 0x1234;
    doc.m_wOfflineValue = 0x4321;
    doc.StoreFunctionID(7);
    doc.m_strDateText = "05/16/2018";
    doc.m_strDeviceSerial = "12/000042";
    // Only the address matters: the test compares the pointer that GetPO returns and never uses
    // the object behind it.
    doc.ConnectDTMPO(reinterpret_cast<DTMPO*>(&derived));
    FDTXmtrDoc copy(doc);
    FDTXmtrDoc assigned;
    assigned = doc;
    // The copy constructor and the assignment are separate paths, so a field forgotten in either
    // of them fails here.
    for (const FDTXmtrDoc* d : {&copy, &assigned}) {
        EXPECT_EQ(d->m_nXmtrType, 19);
        EXPECT_EQ(d->m_wDocFlags, 0xFFFC);
        EXPECT_EQ(d->OnlineValue(), 0x1234);
        EXPECT_EQ(d->OfflineValue(), 0x4321);
        EXPECT_EQ(d->GetFunctionID(), 7);
        EXPECT_EQ(d->m_strDateText, "05/16/2018");
        EXPECT_EQ(d->m_strDeviceSerial, "12/000042");
        EXPECT_EQ(d->GetPO(), doc.GetPO());
    }

    const DTMErrorDescription entry;
    EXPECT_EQ(entry.number, 0);
    EXPECT_EQ(entry.currentLevel, 8);
    EXPECT_EQ(entry.historicalLevel, 8);
    EXPECT_TRUE(entry.name.IsEmpty() && entry.category.IsEmpty() && entry.description.IsEmpty() &&
                entry.action.IsEmpty());
    const DeviceStatusInfo info;
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.number + info.causeNumber + info.remedyNumber, 0);
    const NotifierInput notifier;
    EXPECT_EQ(notifier.event + notifier.status + notifier.source, 0);
    EXPECT_TRUE(notifier.parameters.empty());
}

// The measured range maps linearly to 4 to 20 mA: 4 + 16 * (50 - 0) / (100 - 0) = 12. Results are
// limited to 3 and 22 mA, so -50, which would give -4, becomes 3, and 200, which would give 36,
// becomes 22.
TEST(Document, MilliAmpEquivalent)
{
    struct Case {
        float pv, low, high;
        const char* fmt;
        bool done;
        const char* out;
    };
    // With low equal to high there is no span to divide by: the call answers false and leaves the
    // text alone. A format that is not a plain number format is replaced by one with three
    // decimals, hence "12.000".
    const Case cases[] = {
        {50, 0, 100, "%.2f", true, "12.00"},  {0, 0, 100, "%.1f mA", true, "4.0 mA"},
        {-50, 0, 100, "%.2f", true, "3.00"},  {200, 0, 100, "%.2f", true, "22.00"},
        {5, 5, 5, "%.2f", false, "kept"},     {50, 0, 100, "%s", true, "12.000"},  // not a number format
        {50, 0, 100, "%f%n", true, "12.000"},
    };
    FDTXmtrDoc doc;
    for (const Case& c : cases) {
        // Set anew for each row, so that an untouched output can be told from a result left by the
        // previous row.
        CString out("kept");
        EXPECT_EQ(doc.CalculateMilliAmpEquivalent(c.pv, c.low, c.high, c.fmt, out), c.done) << c.fmt;
        EXPECT_EQ(out, c.out) << c.fmt;
    }
}

}  // namespace

/*
 * Pins down the exact bytes CArchive writes, and the values and error causes it gives when
 * reading. Store runs a callback over a storing archive on a temporary file and returns the bytes
 * that reached the file. Load puts given bytes into the same file, runs a callback over a loading
 * archive and answers the exception cause or -1. Expected bytes are written out by hand and used
 * in both directions, so a mistake shared by writer and reader cannot cancel itself out. In both
 * helpers the archive is closed while its CFile is still open, because closing flushes or
 * repositions that file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"

namespace fs = std::filesystem;

namespace {

// Takes ints so that values above 0x7F can be listed without a cast at each one. Zero bytes are
// kept, where a string built from a C literal would stop at the first.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Each test gets its own directory with one file in it. Store and Load both replace that file's
// content, so a test that needs earlier bytes has to keep the string Store returned.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // string and dir_ can be set only after the call.
        std::string tmpl = (fs::temp_directory_path() / "orvarch.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "data.arc").string();
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A small bufSize makes values and strings straddle the archive's flushes; the bytes returned
    // must not depend on it.
    std::string Store(const std::function<void(CArchive&)>& body, int bufSize = 4096)
    {
        CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        CArchive ar(&f, CArchive::store, bufSize);
        EXPECT_TRUE(ar.IsStoring());
        body(ar);
        // Close writes out what is still buffered, so it has to come before f.Close and before the
        // file is read back. Otherwise the returned string would lack its tail.
        ar.Close();
        f.Close();
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs body over the bytes; answers the CArchiveException cause, or -1 when none.
    int Load(const std::string& bytes, const std::function<void(CArchive&)>& body, int bufSize = 4096)
    {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before CFile opens it.
        std::ofstream(path_, std::ios::binary) << bytes;
        CFile f(path_.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&f, CArchive::load, bufSize);
        EXPECT_TRUE(ar.IsLoading());
        try {
            body(ar);
        } catch (CArchiveException* e) {
            // The cause is copied first because Delete may destroy the exception object.
            const int cause = e->m_cause;
            EXPECT_EQ(e->m_strFileName, path_.c_str());
            e->Delete();
            return cause;
        }
        // Reached only when body did not throw. Since the position below must equal the full size,
        // a body that leaves bytes unread fails even if the values it read were right.
        ar.Close();
        // The archive hands the file back just after what it consumed.
        EXPECT_EQ(f.GetPosition(), bytes.size());
        return -1;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ArchiveTest, NumbersAreLittleEndianWithFixedWidths)
{
    // Integers are two's complement with the low byte first: short -2 is 0xFFFE and becomes FE FF.
    // Floating-point values are stored as their IEEE bit patterns in the same order: 1.0f is
    // 0x3F800000, hence 00 00 80 3F.
    const std::string expected = Bytes({
        0x12,                                            // BYTE
        0xFE,                                            // char -2
        0x80,                                            // signed char -128
        0x01,                                            // bool
        0xFE, 0xFF,                                      // short -2
        0x34, 0x12,                                      // WORD
        0xFE, 0xFF, 0xFF, 0xFF,                          // int -2
        0x78, 0x56, 0x34, 0x12,                          // DWORD
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // LONGLONG -2
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // ULONGLONG
        0x00, 0x00, 0x80, 0x3F,                          // float 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF,  // double -1
    });
    // The argument type picks the overload and so the width. The bare -2 is an int of four bytes,
    // 1.0f takes four and -1.0 takes eight.
    EXPECT_EQ(Store([](CArchive& ar) {
                  ar << static_cast<BYTE>(0x12) << static_cast<char>(-2) << static_cast<signed char>(-128)
                     << true << static_cast<short>(-2) << static_cast<WORD>(0x1234) << -2
                     << static_cast<DWORD>(0x12345678) << static_cast<LONGLONG>(-2)
                     << static_cast<ULONGLONG>(0x0102030405060708ull) << 1.0f << -1.0;
              }),
              expected);

    BYTE b;
    char c;
    signed char sc;
    bool flag;
    short s;
    WORD w;
    int i;
    DWORD d;
    LONGLONG ll;
    ULONGLONG ull;
    float f;
    double x;
    // The stream carries no type tags, so the variables must be read in the order and with the
    // types they were written; one wrong width would shift everything after it.
    EXPECT_EQ(Load(expected, [&](CArchive& ar) { ar >> b >> c >> sc >> flag >> s >> w >> i >> d >> ll >> ull >> f >> x; }),
              -1);
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(sc, -128);
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_EQ(ll, -2);
    EXPECT_EQ(ull, 0x0102030405060708ull);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(x, -1.0);
}

// The layout is a type byte, a four-byte count, then a four-byte float and one signed byte per
// point. That is 5 + 5n bytes, so 15 for two points. 100.0f is 0x42C80000 and appears as 00 00 C8
// 42; -128 appears as 80.
TEST_F(ArchiveTest, CurveFileBytes)
{
    // Type 253, points (0.0, -128) and (100.0, 127): float X, signed byte Y.
    const std::string hart = Bytes({0xFD, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
                                    0x00, 0x00, 0xC8, 0x42, 0x7F});
    EXPECT_EQ(Store([](CArchive& ar) {
                  ar << static_cast<BYTE>(253) << 2 << 0.0f << static_cast<signed char>(-128) << 100.0f
                     << static_cast<signed char>(127);
              }),
              hart);
    BYTE type = 0;
    int n = 0;
    // The start values differ from the expected ones, so a read that leaves its variable alone is
    // noticed.
    float x0 = -1, x1 = -1;
    signed char y0 = 0, y1 = 0;
    EXPECT_EQ(Load(hart, [&](CArchive& ar) { ar >> type >> n >> x0 >> y0 >> x1 >> y1; }), -1);
    EXPECT_EQ(type, 253);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(x0, 0.0f);
    EXPECT_EQ(y0, -128);
    EXPECT_EQ(x1, 100.0f);
    EXPECT_EQ(y1, 127);

    // The float-pair variant: 5 + 8n bytes.
    const std::string ff = Store([](CArchive& ar) { ar << static_cast<BYTE>(4) << 2 << 0.0f << 0.0f << 100.0f << 100.0f; });
    // Two points of two floats give 5 + 16 = 21 bytes; the first point is the eight zero bytes.
    EXPECT_EQ(ff, Bytes({0x04, 0x02, 0x00, 0x00, 0x00}) + std::string(8, '\0') +
                      Bytes({0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42}));
}

// The length prefix widens with the string: one byte up to 254, FF and 16 bits up to 65533, then
// FF FF FF and 32 bits. The cases sit on both sides of each border. 300 is 0x012C and gives FF 2C
// 01; 70000 is 0x00011170 and gives 70 11 01 00 after the three FF bytes.
TEST_F(ArchiveTest, StringLengthForms)
{
    struct Case {
        size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        // 0xFFFE is the UTF-16 tag, so from here on the 32-bit form is used.
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        // A running alphabet shows chunks that were swapped or repeated at a buffer border; a
        // string of one letter would hide them as long as the length was right.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string bytes = Store([&](CArchive& ar) { ar << CString(text); });
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.substr(c.prefix.size()), text);
        CString back;
        EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> back; }), -1);
        EXPECT_EQ(back.Str(), text);
    }
}

// Text that fits code page 1252 is stored in it, and the length counts the converted bytes: m³/h
// has five bytes in UTF-8 but four in 1252, so its prefix is 04. One character outside 1252
// switches the whole string to UTF-16 behind the tag FF FE FF, which is why the a of aΩ also takes
// two bytes.
TEST_F(ArchiveTest, StringsUseCodePage1252OrElseUtf16)
{
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    // The UTF-16 length counts 16-bit units, not characters. U+1F600 becomes the surrogate pair
    // D83D DE00, so this single character has length 2.
    const Case cases[] = {
        {"m\xC2\xB3/h", Bytes({0x04, 'm', 0xB3, '/', 'h'})},              // m³/h
        {"\xE2\x82\xAC" "5", Bytes({0x02, 0x80, '5'})},                   // €5
        {"a\xCE\xA9", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 0xA9, 0x03})},  // aΩ
        {"\xF0\x9F\x98\x80", Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE})},  // U+1F600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Store([&](CArchive& ar) { ar << c.utf8; }), c.bytes);
        CString back;
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { ar >> back; }), -1);
        EXPECT_EQ(back, c.utf8);
    }

    // 300 units do not fit the one-byte length, so after the three tag bytes the length takes FF
    // and 16 bits. That makes 6 bytes in front of 300 * 2 = 600 bytes of text.
    std::string omegas;
    for (int i = 0; i < 300; ++i)
        omegas += "\xCE\xA9";
    const std::string bytes = Store([&](CArchive& ar) { ar << CString(omegas); });
    ASSERT_EQ(bytes.size(), 6u + 600u);
    EXPECT_EQ(bytes.substr(0, 6), Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    CString back;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> back; }), -1);
    EXPECT_EQ(back.Str(), omegas);
}

// These inputs include forms the writer does not choose, such as a 32-bit length for two
// characters or UTF-16 for text that would fit 1252. The reader has to accept a length wider than
// necessary.
TEST_F(ArchiveTest, ReadsHandMadeStrings)
{
    // 256 is 0x0100, stored as 00 01; a reader that swapped the two bytes would get length 1.
    std::string wide256 = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01});
    for (int i = 0; i < 256; ++i)
        wide256 += Bytes({'b', 0x00});
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {Bytes({0x03, 'm', 0xB2, 0x80}), "m\xC2\xB2\xE2\x82\xAC"},  // 1252 bytes become UTF-8
        {Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
        {Bytes({0xFF, 0xFE, 0xFF, 0x03, 'x', 0x00, 0xB3, 0x00, 0xAC, 0x20}), "x\xC2\xB3\xE2\x82\xAC"},
        {Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'z', 0x00}), "z"},
        {wide256, std::string(256, 'b')},
        {Bytes({0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'o', 'k'}), "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8.substr(0, 10));
        // Starting with text proves that the zero-length case empties the target and that the
        // others replace its content instead of appending.
        CString s("previous");
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { ar >> s; }), -1);
        EXPECT_EQ(s.Str(), c.utf8);
    }
}

// The record is 93 bytes long and the buffer asked for is 16, so values have to cross flushes and
// refills. The first double starts at offset 15, right before the first border.
TEST_F(ArchiveTest, TrendFileSequenceAcrossSmallBuffers)
{
    // In these doubles only the top two bytes are not zero, and they come last: 1.0 is 3FF0, 100.0
    // is 4059, 50.0 is 4049 and 60.0 is 404E.
    const std::string expected =
        Bytes({0x01, 0x00, 0x02, 0x00, 0x03, 'p', 't', '1', 0x04, 'S', 'D', 'R', 'X', 0x01, 0x00}) +
        std::string(8, '\0') + Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) +           // shown 0 .. 1
        Bytes({0x05, 'L', 'e', 'v', 'e', 'l'}) + std::string(8, '\0') +            // label, min 0
        Bytes({0, 0, 0, 0, 0, 0, 0x59, 0x40}) + Bytes({0x01, 0, 0, 0}) +           // max 100, visible
        Bytes({0x02, 0, 0, 0}) +                                                   // N = 2
        Bytes({0, 0, 0, 0, 0, 0, 0, 0x40}) + Bytes({0, 0, 0, 0, 0, 0, 0x08, 0x40}) +  // stamps 2, 3
        Bytes({0, 0, 0, 0, 0, 0, 0x49, 0x40}) + Bytes({0, 0, 0, 0, 0, 0, 0x4E, 0x40});  // 50, 60
    const std::string written = Store(
        [](CArchive& ar) {
            // The bare 1 is written as a four-byte int, unlike the two-byte WORDs. All stamps come
            // before all values; they are not stored as pairs.
            ar << static_cast<WORD>(1) << static_cast<WORD>(2) << CString("pt1") << CString("SDRX")
               << static_cast<WORD>(1) << 0.0 << 1.0 << CString("Level") << 0.0 << 100.0 << 1
               << static_cast<DWORD>(2) << 2.0 << 3.0 << 50.0 << 60.0;
        },
        16);
    EXPECT_EQ(written, expected);

    WORD format = 0, version = 0, curves = 0;
    CString base, type, label;
    double from, to, min, max, t0, t1, v0, v1;
    int visible = 0;
    DWORD n = 0;
    EXPECT_EQ(Load(expected,
                   [&](CArchive& ar) {
                       ar >> format >> version >> base >> type >> curves >> from >> to >> label >> min >> max >>
                           visible >> n >> t0 >> t1 >> v0 >> v1;
                   },
                   16),
              -1);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(base, "pt1");
    EXPECT_EQ(type, "SDRX");
    EXPECT_EQ(curves, 1);
    EXPECT_EQ(label, "Level");
    EXPECT_EQ(max, 100.0);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(t1, 3.0);
    EXPECT_EQ(v1, 60.0);
}

// Data that ends before what its prefix announces gives endOfFile, however large the announced
// length is. The 64-bit length form is refused with badSchema instead. Load catches only
// CArchiveException, so another exception, such as one for lack of memory on a huge length, would
// escape and fail the test.
TEST_F(ArchiveTest, TruncatedOrMalformedDataThrows)
{
    auto readString = [](CArchive& ar) { CString s; ar >> s; };
    auto readDword = [](CArchive& ar) { DWORD d; ar >> d; };
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(CArchive&)> body;
        int cause;
    };
    const Case cases[] = {
        {"empty", "", readDword, CArchiveException::endOfFile},
        {"short number", Bytes({0x01, 0x00, 0x00}), readDword, CArchiveException::endOfFile},
        {"no length", "", readString, CArchiveException::endOfFile},
        {"short chars", Bytes({0x05, 'a', 'b'}), readString, CArchiveException::endOfFile},
        {"no 16-bit length", Bytes({0xFF, 0x2C}), readString, CArchiveException::endOfFile},
        {"short 16-bit form", Bytes({0xFF, 0x2C, 0x01, 'a'}), readString, CArchiveException::endOfFile},
        {"no 32-bit length", Bytes({0xFF, 0xFF, 0xFF, 0x00}), readString, CArchiveException::endOfFile},
        {"huge 32-bit length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), readString,
         CArchiveException::endOfFile},
        {"64-bit form", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 'a'}), readString,
         CArchiveException::badSchema},
        {"odd UTF-16 bytes", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 'b'}), readString,
         CArchiveException::endOfFile},
        {"UTF-16 tag only", Bytes({0xFF, 0xFE, 0xFF}), readString, CArchiveException::endOfFile},
        {"huge UTF-16 length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}),
         readString, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes, c.body), c.cause);
    }

    // A count read from the file does not make the reader run past the end either.
    int n = 0;
    // The count says 3, but the eight bytes behind it hold a single double. The read at i = 1
    // throws, and n keeps the value it was given.
    EXPECT_EQ(Load(Bytes({0x03, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}),
                   [&](CArchive& ar) {
                       ar >> n;
                       for (int i = 0; i < n; ++i) {
                           double v;
                           ar >> v;
                       }
                   }),
              CArchiveException::endOfFile);
    EXPECT_EQ(n, 3);
}

TEST_F(ArchiveTest, DirectionAndRawBytes)
{
    // The refused read is caught inside the callback because Store has no handler of its own. It
    // must also leave no trace: the file holds just the three raw bytes, without a length prefix.
    std::string bytes = Store([](CArchive& ar) {
        ar.Write("raw", 3);
        BYTE b;
        int cause = -1;
        try {
            ar >> b;
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CArchiveException::writeOnly);
    });
    EXPECT_EQ(bytes, "raw");

    EXPECT_EQ(Load(bytes, [](CArchive& ar) { ar << static_cast<BYTE>(1); }), CArchiveException::readOnly);

    // Raw reads return what is there; the file continues after the consumed bytes.
    std::ofstream(path_, std::ios::binary) << "abcdef";
    CFile f(path_.c_str(), CFile::modeRead);
    {
        // The archive may have buffered more than the one byte consumed. Close sets the file
        // position back to 1 and lets go of the file, which lets a second archive continue on the
        // same CFile.
        CArchive ar(&f, CArchive::load);
        char c;
        ar >> c;
        EXPECT_EQ(c, 'a');
        EXPECT_EQ(ar.GetFile(), &f);
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
    }
    EXPECT_EQ(f.GetPosition(), 1u);
    CArchive ar(&f, CArchive::load);
    char buf[10];
    // Ten bytes are asked for and five are left. Read answers the shorter count, and 0 at the end,
    // where the extraction operators would throw.
    EXPECT_EQ(ar.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "bcdef");
    EXPECT_EQ(ar.Read(buf, 1), 0u);
}

}  // namespace

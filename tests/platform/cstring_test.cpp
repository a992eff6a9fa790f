/*
 * Checks a string class that stores UTF-8 but counts in characters: searching, cutting, editing,
 * printf formatting and conversion to and from UTF-16 and code page 1252. The tests share no
 * state. Editing calls change the object and return a count or the new length, so within a test
 * the order of the lines matters.
 */
#include <gtest/gtest.h>

#include "platform/mfc/cstring.h"
#include "platform/win32/text.h"

namespace {

TEST(CStringTest, PositionsCountCharactersNotBytes)
{
    // Five bytes but four characters: m is 0, the superscript three is 1, the slash 2 and h 3.
    CString s("m\xC2\xB3/h");  // "m³/h"
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s.Find('/'), 2);
    EXPECT_EQ(s.Left(2), "m\xC2\xB3");
    EXPECT_EQ(s.Mid(1, 1), "\xC2\xB3");
    EXPECT_EQ(s.Right(2), "/h");
    EXPECT_EQ(s.GetAt(1), U'\u00B3');
    EXPECT_EQ(s.ReverseFind('h'), 3);
}

TEST(CStringTest, FindMidTrimReplaceRemoveInsert)
{
    CString s("  a~b~~c  ");
    s.Trim();
    EXPECT_EQ(s, "a~b~~c");
    EXPECT_EQ(s.Find("~~"), 3);
    EXPECT_EQ(s.Find('~', 2), 3);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find("b", 10), -1);
    EXPECT_EQ(s.Mid(20), "");
    EXPECT_EQ(s.Left(-3), "");
    // Returns the number of replacements. Three tildes become six hyphens, which Remove then
    // counts, leaving "abc". Insert and Delete return the new length: 3 + 2 = 5, then 5 - 2 = 3.
    EXPECT_EQ(s.Replace("~", "--"), 3);
    EXPECT_EQ(s, "a--b----c");
    EXPECT_EQ(s.Remove('-'), 6);
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    EXPECT_EQ(s, "aXYbc");
    EXPECT_EQ(s.Delete(1, 2), 3);
    CString t("**1.5*");
    t.Remove('*');
    EXPECT_EQ(t, "1.5");
    CString u("xxhixx");
    u.TrimLeft('x');
    EXPECT_EQ(u, "hixx");
    u.TrimRight("x");
    EXPECT_EQ(u, "hi");
}

TEST(CStringTest, TokenizeFollowsClassLibrary)
{
    CString s("~TB~OOS~~AI~");
    int pos = 0;
    std::vector<std::string> tokens;
    // Leading and repeated separators yield no empty tokens. The position turns negative when no
    // token is left, so it is tested after each call and before the token is used.
    for (CString t = s.Tokenize("~", pos); pos >= 0; t = s.Tokenize("~", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"TB", "OOS", "AI"}));
}

TEST(CStringTest, CaseOperations)
{
    CString s("Grad \xC3\xA4");  // "Grad ä"
    // MakeUpper and MakeLower change the object itself, so they work on copies of s.
    EXPECT_EQ(CString(s).MakeUpper(), "GRAD \xC3\x84");
    EXPECT_EQ(CString(s).MakeLower(), "grad \xC3\xA4");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("abd"), 0);
    EXPECT_GT(CString("b").Compare("a"), 0);
}

TEST(CStringTest, FormatFollowsPrintf)
{
    struct Case {
        std::string expected;
        std::string actual;
    };
    CString a, b, c, d, e, f, g;
    a.Format("%u.%u.%u", 1u, 2u, 3u);
    b.Format("%07d|%02ld|%06d", 42, 7L, 5);
    c.Format("%.3f|%9.4f|%.4e|%12.2f", 1.5, 3.14159, 12345.678, -2.0);
    // Each star takes an int from the arguments ahead of the value: width 8 and precision 2 for
    // 1.234.
    d.Format("%*.*f|%*.*E", 8, 2, 1.234, 10, 3, 0.5);
    e.Format("Block[%d].%s", 3, "MODE_BLK.Target");
    f.Format("%4d\t%02d/%02d/%04d", 7, 5, 16, 2018);
    g.Format("%-6s|%6s|%.2s|%c", "m\xC2\xB3", "ab", "m\xC2\xB3/h", 'x');
    const Case cases[] = {
        {"1.2.3", a.GetString()},
        {"0000042|07|000005", b.GetString()},
        {"1.500|   3.1416|1.2346e+04|       -2.00", c.GetString()},
        {"    1.23| 5.000E-01", d.GetString()},
        {"Block[3].MODE_BLK.Target", e.GetString()},
        {"   7\t05/16/2018", f.GetString()},
        // widths and precisions of %s count characters
        {"m\xC2\xB3    |    ab|m\xC2\xB3|x", g.GetString()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.actual, k.expected);
}

TEST(CStringTest, WideAndCodePageConversions)
{
    const CString s(u"\u00B0C \u20AC");
    // The literal is split because C is a hex digit and would otherwise join the \xB0 escape.
    EXPECT_EQ(s, "\xC2\xB0" "C \xE2\x82\xAC");
    EXPECT_EQ(s.ToUtf16(), u"\u00B0C \u20AC");
    bool lossless = false;
    EXPECT_EQ(s.ToCp1252(&lossless), "\xB0" "C \x80");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(CString::FromCp1252("m\xB3"), "m\xC2\xB3");
    // The character has no place in code page 1252. The flag was true before, so the call must
    // have cleared it.
    CString(u"\u4E2D").ToCp1252(&lossless);
    EXPECT_FALSE(lossless);
    // Every single byte survives the trip through UTF-8.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(CString::FromCp1252(all).ToCp1252(), all);
}

TEST(CStringTest, InvalidUtf8BytesAreKeptAsCodePage)
{
    EXPECT_EQ(orvplat::TextFromBytes("m\xB3"), "m\xC2\xB3");
    EXPECT_EQ(orvplat::TextFromBytes("m\xC2\xB3"), "m\xC2\xB3");
    EXPECT_EQ(CString("a\xB3" "b").GetLength(), 3);
}

TEST(CStringTest, FormatStringsPlaceholders)
{
    CString out;
    const char* args[] = {"730", "TAG-1"};
    // A placeholder beyond the argument count becomes empty, and a percent sign without a digit
    // stays.
    AfxFormatStrings(out, "%1 (%2) %3 100%", args, 2);
    EXPECT_EQ(out, "730 (TAG-1)  100%");
}

TEST(CStringTest, LoadStringLeavesTextWhenMissing)
{
    CString s("keep");
    EXPECT_FALSE(s.LoadString(65000));
    EXPECT_EQ(s, "keep");
}

}  // namespace

// Tilde lists, numbers with significant digits, control texts and the other small text
// helpers of the framework.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/orvfdt.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/msgmap.h"
#include "platform/win32/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/locale.h"
#include "platform/win32/resources.h"
#include "platform/win32/useractions.h"

namespace {

// Splits a text with ParseTildeString and copies the result into a plain vector, so that the table
// below can compare whole lists, and gtest can print them when they differ.
std::vector<std::string> Pieces(const char* text)
{
    CStringArray out;
    // A stale entry goes in first: the parse must replace the array's content, not append to it.
    // For "" the expected list is empty, so the array has to be cleared even when there is nothing
    // to split.
    out.Add("left over");
    const int n = OrvFDT::ParseTildeString(text, out);
    EXPECT_EQ(n, out.GetSize());
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < out.GetSize(); ++i)
        v.push_back(std::string(out[i]));
    return v;
}

// A tilde ends a piece, so the empty rest after a final tilde is not a piece of its own. "a~~"
// therefore gives "a" and "", "~" gives one empty piece, and "" gives none.
TEST(TildeListTest, ParseKeepsInnerEmptyPiecesAndDropsOneTrailingOne)
{
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V pieces;
    } cases[] = {
        {"TB~OOS~AI~OOS~", {"TB", "OOS", "AI", "OOS"}},
        {"TB~OOS~AI~OOS", {"TB", "OOS", "AI", "OOS"}},
        {"RB~OOS~TB~OOS~AI~OOS", {"RB", "OOS", "TB", "OOS", "AI", "OOS"}},
        {"a~~b~", {"a", "", "b"}},  // fields keep their positions
        {"a~~", {"a", ""}},
        {"~a", {"", "a"}},
        {"~", {""}},
        {"", {}},
        {"Level (734SA)", {"Level (734SA)"}},
        {" x ~ y ~", {" x ", " y "}},  // pieces as they stand
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pieces(c.text), c.pieces) << '"' << c.text << '"';
}

// A coded list alternates code and text: code~text~code~text~. The tests look up a text by its
// code and a code by its text.
TEST(TildeListTest, CodedListLookupsBothWays)
{
    // The literal is split before the C because a hex escape takes in every hex digit that
    // follows, and C is one. The two bytes are the UTF-8 degree sign.
    const CString units = "57~%~68~N~61~kg~32~\xC2\xB0" "C~1342~percent~";
    const struct {
        int code;
        const char* text;
    } byCode[] = {
        {57, "%"}, {68, "N"}, {32, "\xC2\xB0" "C"}, {1342, "percent"},
        {58, ""},   // unknown code: empty text
        {-1, ""},
    };
    // Both lookup functions have to give the same answer here, including the empty text for an
    // unknown code.
    for (const auto& c : byCode) {
        EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(c.code, units), c.text) << c.code;
        EXPECT_EQ(OrvFDT::ResourceTokenizer(c.code, units), c.text) << c.code;
    }

    // Damaged lists keep their pairing: in "1~RB~x~TB~3~AI~" the pair with code x is passed over
    // and 3 still finds AI. A code must be a number as a whole, so "2x" is not 2. The first of two
    // equal codes wins, and a code too large for an int must not turn up under -1.
    const struct {
        const char* list;
        int code;
        const char* text;
    } odd[] = {
        {"1~RB~2~TB~3", 3, ""},          // an odd trailing item is no code
        {"1~RB~x~TB~3~AI~", 3, "AI"},    // a piece that is no number is never a code
        {"1~RB~2x~TB~", 2, ""},
        {" 2 ~TB~", 2, "TB"},            // blanks around a code
        {"1~~2~TB~", 1, ""},             // an empty text
        {"2~first~2~second~", 2, "first"},
        {"", 0, ""},
        {"0~zero~", 0, "zero"},
        {"99999999999~big~", -1, ""},
    };
    for (const auto& c : odd)
        EXPECT_EQ(OrvFDT::ResourceTokenizerWithCode(c.code, c.list), c.text) << c.list;

    // Lookup by text ignores case and surrounding blanks but compares the whole text, so "Ma" does
    // not find Man and "RCas" does not find Cas. -1 means not found.
    const CString modes = "1~OOS~2~IMan~4~LO~8~Man~16~Auto~32~Cas~";
    const struct {
        const char* text;
        int code;
    } byText[] = {
        {"OOS", 1}, {"Auto", 16}, {"auto", 16}, {" Man ", 8}, {"Ma", -1}, {"", -1}, {"Cas~", -1}, {"RCas", -1},
    };
    for (const auto& c : byText)
        EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode(c.text, modes), c.code) << '"' << c.text << '"';
    EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode("AI", "1~RB~3~AI~4~AI2~"), 3);
    EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode("AI2", "1~RB~3~AI~4~AI2~"), 4);
    // The last item, 2, has no text after it, so the search ends with -1 and does not read past
    // the list.
    EXPECT_EQ(OrvFDT::ResourceTokenizerGetCode("TB", "1~RB~2"), -1);
}

TEST(SignificantDigitsTest, FloatsAndDoublesWithoutExponentWhereTheyFit)
{
    // Digits count from the first one that is not zero, and places before the decimal point are
    // filled up with zeros: 1234567 with 3 digits becomes 1230000. Trailing zeros of the fraction
    // are dropped, so 100.0 with 6 digits is "100". A count of -3 is taken as 1, which rounds 56
    // to 60.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {98.0665, 4, "98.07"},
        {98.0665, 6, "98.0665"},
        {0.1, 6, "0.1"},
        {100.0, 6, "100"},
        {1234567.0, 3, "1230000"},
        {1234567.0, 7, "1234567"},
        {0.000125, 6, "0.000125"},
        {-0.000125, 2, "-0.00013"},
        {9.996, 3, "10"},     // rounding carries into a new digit
        {-9.996, 3, "-10"},
        {0.0, 6, "0"},
        {-0.0, 6, "0"},
        {5.0, 0, "5"},        // fewer than one digit counts as one
        {56.0, -3, "60"},
        {1.5e-7, 2, "0.00000015"},
        {3.0e38, 2, "300000000000000000000000000000000000000"},
        {1.0 / 3.0, 30, "0.33333333333333331"},  // at most 17 digits
    };
    for (const auto& c : cases) {
        char text[OrvFDT::kSignificantTextSize];
        const int n = OrvFDT::FormatDoubleSignificant(c.value, c.digits, text);
        EXPECT_STREQ(text, c.text) << c.value << " " << c.digits;
        // The result is the text's length without the terminating zero.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
    // Floats: the float's own value, as the callers pass it (98.0665f is 98.066498...).
    const struct {
        float value;
        int digits;
        const char* text;
    } floats[] = {{0.1f, 6, "0.1"}, {0.1f, 9, "0.100000001"}, {98.0665f, 5, "98.066"}, {-12.5f, 3, "-12.5"},
                  {16777216.0f, 4, "16780000"}};
    for (const auto& c : floats) {
        char text[128];
        OrvFDT::FormatFloatSignificant(c.value, c.digits, text);
        EXPECT_STREQ(text, c.text) << c.value << " " << c.digits;
    }
}

// The capacity counts the terminating zero: "123456" fits in 7 bytes but not in 6, and "0.5" needs
// 4.
TEST(SignificantDigitsTest, TheBufferIsNeverOverrun)
{
    // A number whose fixed form does not fit takes the exponent form; one whose forms both do
    // not fit gives an empty text. Guard bytes after the capacity stay untouched.
    const struct {
        double value;
        int digits;
        int capacity;
        const char* text;
    } cases[] = {
        {1.5e300, 3, 128, "1.5e+300"},
        {-1.25e-200, 3, 128, "-1.25e-200"},
        {123456.0, 6, 7, "123456"},
        {123456.0, 6, 6, "1.23456e+05"},  // does not fit either: see below
        {0.5, 1, 4, "0.5"},
        {0.5, 1, 3, ""},
        {0.5, 1, 1, ""},
        {std::numeric_limits<double>::infinity(), 6, 128, "inf"},
        {-std::numeric_limits<double>::infinity(), 6, 128, "-inf"},
    };
    for (const auto& c : cases) {
        char buf[140];
        // The buffer is larger than any capacity in the table and filled with a marker, so a write
        // beyond the capacity shows.
        std::memset(buf, '#', sizeof buf);
        const int n = OrvFDT::FormatDoubleSignificant(c.value, c.digits, buf, c.capacity);
        // The table names the text the number would have with enough room. "1.23456e+05" has 11
        // characters, so with a capacity of 6 the expected text becomes "".
        const std::string expected = static_cast<int>(std::strlen(c.text)) < c.capacity ? c.text : "";
        EXPECT_EQ(std::string(buf), expected) << c.value << " in " << c.capacity;
        EXPECT_EQ(n, static_cast<int>(expected.size()));
        for (int i = c.capacity; i < static_cast<int>(sizeof buf) - 1; ++i)
            ASSERT_EQ(buf[i], '#') << c.value << " wrote past " << c.capacity;
    }
    char nan[16];
    OrvFDT::FormatDoubleSignificant(std::nan(""), 6, nan, sizeof nan);
    // Whether a NaN is printed with a sign depends on the C library, so both forms pass.
    EXPECT_TRUE(std::string(nan) == "nan" || std::string(nan) == "-nan") << nan;
    // With no buffer or no capacity, nothing may be written, not even the terminating zero.
    EXPECT_EQ(OrvFDT::FormatDoubleSignificant(1.0, 6, nullptr, 128), 0);
    char none[1] = {'#'};
    EXPECT_EQ(OrvFDT::FormatDoubleSignificant(1.0, 6, none, 0), 0);
    EXPECT_EQ(none[0], '#');
}

// A dialog whose edits pass their text on: 3510 -> 3511 (with a unit) -> 3512.
class CChainDialog : public CDialog {
public:
    CChainDialog() : CDialog(850) {}
    // What the handlers did, in order. A nested handler's entry stands between "first:" and "first
    // done".
    std::vector<std::string> trail;

protected:
    std::string Text(int id)
    {
        CString s;
        GetDlgItemText(id, s);
        return std::string(s);
    }
    // The closing entry is added only after MfxSetWindowText returns, which shows whether the
    // later handlers ran inside that call or after it.
    afx_msg void OnChangeFirst()
    {
        trail.push_back("first:" + Text(3510));
        OrvFDT::MfxSetWindowText(GetDlgItem(3511)->m_hWnd, (Text(3510) + " N").c_str());
        trail.push_back("first done");
    }
    afx_msg void OnChangeSecond()
    {
        trail.push_back("second:" + Text(3511));
        OrvFDT::MfxSetWindowText(GetDlgItem(3512)->m_hWnd, Text(3511).c_str());
    }
    afx_msg void OnChangeThird() { trail.push_back("third:" + Text(3512)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChainDialog, CDialog)
    ON_EN_CHANGE(3510, &CChainDialog::OnChangeFirst)
    ON_EN_CHANGE(3511, &CChainDialog::OnChangeSecond)
    ON_EN_CHANGE(3512, &CChainDialog::OnChangeThird)
END_MESSAGE_MAP()

class ControlTextTest : public ::testing::Test {
protected:
    // The library must be attached before Create, which looks for dialog template 850 in the
    // attached libraries.
    void SetUp() override
    {
        std::string error;
        library = orvplat::LoadResourceFile(std::string(ORV_FRAMEWORK_FIXTURES) + "/sat/orvfdtfix.en.xml", &error);
        ASSERT_TRUE(library) << error;
        orvplat::AttachResourceLibrary(library);
        ASSERT_TRUE(dlg.Create(850));
    }
    // The window goes before the library its template came from.
    void TearDown() override
    {
        dlg.DestroyWindow();
        orvplat::FreeResourceFile(library);
    }
    HINSTANCE library = nullptr;
    CChainDialog dlg;
};

TEST_F(ControlTextTest, AChangedTextRaisesEnChangeBeforeItReturnsAnUnchangedOneNothing)
{
    using V = std::vector<std::string>;
    HWND first = dlg.GetDlgItem(3510)->m_hWnd;
    OrvFDT::MfxSetWindowText(first, "12.5");
    // The whole chain ran inside the first handler.
    EXPECT_EQ(dlg.trail, (V{"first:12.5", "second:12.5 N", "third:12.5 N", "first done"}));

    dlg.trail.clear();
    OrvFDT::MfxSetWindowText(first, "12.5");
    EXPECT_TRUE(dlg.trail.empty());
    // A plain SetWindowText always notifies; the chain stops where a text is unchanged.
    SetWindowText(first, "12.5");
    // The first handler writes "12.5 N" again, which 3511 already holds, so the second handler is
    // not called.
    EXPECT_EQ(dlg.trail, (V{"first:12.5", "first done"}));

    // An unchanged text leaves what the user did to the edit; a changed one replaces it.
    HWND second = dlg.GetDlgItem(3511)->m_hWnd;
    dlg.trail.clear();
    ASSERT_TRUE(orvplat::user::Type(second, "7"));
    // The text is read back, not assumed, because the typed character joins what the edit already
    // held.
    const std::string typed = [&] {
        CString s;
        dlg.GetDlgItemText(3511, s);
        return std::string(s);
    }();
    ASSERT_EQ(SendMessage(second, EM_GETMODIFY, 0, 0), TRUE);
    dlg.trail.clear();
    // Setting a text clears the edit's modify flag, so a flag that is still set shows that the
    // unchanged text was not written.
    OrvFDT::MfxSetWindowText(second, typed.c_str());
    EXPECT_EQ(SendMessage(second, EM_GETMODIFY, 0, 0), TRUE);
    EXPECT_TRUE(dlg.trail.empty());
    OrvFDT::MfxSetWindowText(second, "");
    EXPECT_EQ(SendMessage(second, EM_GETMODIFY, 0, 0), FALSE);
    EXPECT_EQ(dlg.trail, (V{"second:", "third:"}));
    OrvFDT::MfxSetWindowText(second, nullptr);  // the same as ""
    EXPECT_EQ(dlg.trail.size(), 2u);
}

TEST(SmallHelpersTest, SwapWordBytes)
{
    const struct {
        WORD in, out;
    } cases[] = {{0x3412, 0x1234}, {0x0001, 0x0100}, {0x0000, 0x0000}, {0xFF00, 0x00FF}, {0xABAB, 0xABAB}};
    // The swap works in place, and a second swap must bring the first value back.
    for (const auto& c : cases) {
        WORD w = c.in;
        OrvFDT::SwapWordBytes(w);
        EXPECT_EQ(w, c.out) << std::hex << c.in;
        OrvFDT::SwapWordBytes(w);
        EXPECT_EQ(w, c.in);
    }
}

TEST(SmallHelpersTest, CurrentDateInTheLocalesOrderReadsBack)
{
    // The locale settings outlast the test, so a destructor restores them, also when an ASSERT
    // leaves the test early.
    struct RestoreLocale {
        orvplat::LocaleSettings saved = orvplat::GetLocaleSettings();
        ~RestoreLocale() { orvplat::SetLocaleSettings(saved); }
    } restore;
    // 2026-03-01 23:30 UTC is 2 March at two hours east.
    orvplat::VirtualClock clock(1772407800000LL, 2 * 3600);
    // Local time is 01:30 on 2 March, so a date taken from UTC would show 1 March and fail.
    orvplat::ScopedClock scoped(clock);
    const struct {
        char order;
        const char* separator;
        bool available;
        const char* text;
    } cases[] = {
        {'0', "/", true, "03/02/2026"},
        {'1', ".", true, "02.03.2026"},
        {'2', "-", true, "2026-03-02"},
        {'1', ".", false, "03/02/2026"},  // the locale cannot be read: month-day-year and "/"
    };
    for (const auto& c : cases) {
        // Each case starts from the saved settings, so nothing carries over from the case before.
        orvplat::LocaleSettings locale = restore.saved;
        locale.dateOrder = c.order;
        locale.dateSeparator = c.separator;
        locale.available = c.available;
        orvplat::SetLocaleSettings(locale);
        const CString today = OrvFDT::FormatCurrentDate();
        EXPECT_EQ(today, c.text) << c.order;
        WORD y = 0, m = 0, d = 0;
        ASSERT_TRUE(orvplat::ParseShortDate(today.View(), y, m, d)) << today.GetString();
        // Year, month and day are checked as one number: 2026 * 10000 + 3 * 100 + 2. Swapping day
        // and month would give 20260203.
        EXPECT_EQ(y * 10000 + m * 100 + d, 20260302);
    }
}

}  // namespace

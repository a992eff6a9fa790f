// The library's data exchange on a dialog of edits: one table of what saving accepts,
// refuses and corrects (numbers, ranges, lengths, dates, hexadecimal texts, non-finite
// input), one of what showing writes, and where a refusal leaves the focus.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/dialog/orvelleddx.h"
#include "ddx_fixture.h"

namespace {

using ddxtest::DdxTest;
using ddxtest::Members;
using ddxtest::Msg;

constexpr int kEdit = ddxtest::kEdit;

// Nine significant digits are enough to tell any two floats apart, and short values stay short:
// 12.5 gives "12.5" and 1e39 gives "1e+39". A value without an exact float, such as 1.6f, is
// expected through this same function rather than as "1.6".
std::string Str(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// One field of the dialog: how it is exchanged and how its member reads afterwards.
struct Field {
    // The last parameter is the document, null for the rows that run without one.
    std::function<void(CDataExchange*, Members&, void*)> exchange;
    std::function<std::string(const Members&)> value;
};

// Digits and mode are captured by value, because the returned functions outlive this call.
Field Float(int digits = 2, int mode = 0)
{
    return {[=](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleFloat(dx, kEdit, m.f, digits, mode, doc); },
            [](const Members& m) { return Str(m.f); }};
}
// Differs from Float in the range it accepts: "1e39" is refused for a float and taken for a
// double.
Field Double(int digits = 2, int mode = 0)
{
    return {[=](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleDouble(dx, kEdit, m.d, digits, mode, doc); },
            [](const Members& m) { return Str(m.d); }};
}
Field Int()
{
    return {[](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleInt(dx, kEdit, m.i, doc); },
            [](const Members& m) { return std::to_string(m.i); }};
}
Field Long()
{
    return {[](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleLong(dx, kEdit, m.l, doc); },
            [](const Members& m) { return std::to_string(m.l); }};
}
// std::to_string promotes the BYTE to int, so 255 reads "255" and not as a character.
Field Byte()
{
    return {[](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleByte(dx, kEdit, m.b, doc); },
            [](const Members& m) { return std::to_string(m.b); }};
}
Field Date()
{
    return {[](CDataExchange* dx, Members& m, void* doc) { DDX_OrvelleDate(dx, kEdit, m.s, doc); },
            [](const Members& m) { return m.s.Str(); }};
}
Field Hex()
{
    return {[](CDataExchange* dx, Members& m, void* doc) { DDX_TextHexNumber(dx, kEdit, m.s, doc); },
            [](const Members& m) { return m.s.Str(); }};
}
// Uses the framework's plain text exchange, which takes no document; in the rows built on it, a
// refusal therefore comes from the validation that follows.
Field Text()
{
    return {[](CDataExchange* dx, Members& m, void*) { DDX_Text(dx, kEdit, m.s); },
            [](const Members& m) { return m.s.Str(); }};
}
// A conversion followed by a validation of the same member.
Field Then(Field f, std::function<void(CDataExchange*, Members&, void*)> check)
{
    // The order matters: the check judges the member the conversion has just written. That is why
    // "101" against 0 to 100 is refused and still leaves 101 in the member, whereas "abc" fails in
    // the conversion and leaves 7. The value reader is the conversion's own, as both steps work on
    // the same member.
    return {[=](CDataExchange* dx, Members& m, void* doc) {
                f.exchange(dx, m, doc);
                check(dx, m, doc);
            },
            f.value};
}

// One row of the saving table. A null control means that the control's text is not checked; an
// empty message means that the user dialog must stay silent.
struct SaveCase {
    const char* what;
    Field field;
    std::string typed;
    bool accepted;
    std::string message;    // what the user dialog shows; "" for nothing
    std::string value;      // the member afterwards
    const char* control = nullptr;  // the control's text afterwards, when it is corrected
    bool withDocument = true;
};

// Built on call and not as a static table, because Msg reads the satellite's strings, which are
// there only after the fixture's SetUp.
std::vector<SaveCase> SaveCases()
{
    const std::string notANumber = Msg(34742);
    const std::string notAnInteger = Msg(35000);
    const std::string byteOrHex = Msg(34741);
    // The message carries today's date as a sample of the expected form, so this text depends on
    // both the virtual clock and the locale the test sets.
    const std::string badDate = Msg(34424, "01.01.2026");  // today on the test clock, day-month-year
    const std::string longText(130, '1');
    using D = CDataExchange;
    using M = Members;
    // A refused number leaves the member at 7, while dates and hexadecimal texts keep what was
    // typed. Floats must be numbers as a whole, so "12.5x" is refused, but integers take a leading
    // number, so "12abc" gives 12. Years run from 1986 to 2035, which decides the two-digit ones:
    // 86 is 1986, and 85 becomes 2085 and is refused. Correcting validations show their message
    // and still accept; their replacement is not held to the limits, as 0.05 for the range 1 to 10
    // shows. Lengths count characters: two degree signs and two letters are six UTF-8 bytes but
    // fit a limit of 4.
    return {
        // the strict number check
        {"blanks around a number", Float(), " 12.5\t", true, "", "12.5"},
        {"trailing letters", Float(), "12.5x", false, notANumber, "7"},
        {"a word", Float(), "abc", false, notANumber, "7"},
        {"zero with a leading point", Float(), ".0", false, notANumber, "7"},
        {"zero with a sign", Float(), "-0", false, notANumber, "7"},
        {"plus zero", Double(), "+0", false, notANumber, "7"},
        {"the empty text", Float(), "", false, notANumber, "7"},
        {"zero", Float(), "0", true, "", "0"},
        {"zero with decimals", Float(), "0.0", true, "", "0"},
        {"zero with an exponent", Double(), "0e5", true, "", "0"},
        {"significant form reads the same", Float(3, 1), "-1.25e2", true, "", "-125"},
        {"no document: refused without a message", Float(), "abc", false, "", "7", nullptr, false},
        // nothing that is not a finite number of the target type
        {"nan", Float(), "nan", false, notANumber, "7"},
        {"inf", Float(), "inf", false, notANumber, "7"},
        {"infinity", Double(), "-Infinity", false, notANumber, "7"},
        {"beyond a float", Float(), "1e39", false, notANumber, "7"},
        {"within a double", Double(), "1e39", true, "", "1e+39"},
        {"beyond a double", Double(), "1e400", false, notANumber, "7"},
        {"beyond a double in the significant form", Double(4, 1), "-1e999", false, notANumber, "7"},
        {"128 characters are not cut into a number", Float(), longText, false, notANumber, "7"},
        // integers
        {"leading number of a text", Int(), "12abc", true, "", "12"},
        {"no number", Int(), "abc", false, notAnInteger, "7"},
        {"empty integer", Int(), "", false, notAnInteger, "7"},
        {"beyond an int", Int(), "2147483648", false, notAnInteger, "7"},
        {"smallest int", Int(), "-2147483648", true, "", "-2147483648"},
        {"long", Long(), " -5", true, "", "-5"},
        {"beyond a 32-bit long", Long(), "99999999999", false, notAnInteger, "7"},
        {"64 characters are not cut into an integer", Int(), std::string(64, '1'), false, notAnInteger, "7"},
        {"largest byte", Byte(), "255", true, "", "255"},
        {"byte above 255", Byte(), "256", false, byteOrHex, "7"},
        {"negative byte", Byte(), "-1", false, byteOrHex, "7"},
        {"byte far above 255", Byte(), "99999999999999999999999", false, byteOrHex, "7"},
        {"byte without a number", Byte(), "x", false, notAnInteger, "7"},
        // hexadecimal texts: the text is taken before it is judged
        {"hexadecimal digits", Hex(), "1A2bF0", true, "", "1A2bF0"},
        {"empty hexadecimal", Hex(), "", false, byteOrHex, ""},
        {"not a hexadecimal digit", Hex(), "12G", false, byteOrHex, "12G"},
        {"blank in hexadecimal", Hex(), "12 3", false, byteOrHex, "12 3"},
        // dates, day-month-year with full stops (the fixture's locale)
        {"leap day", Date(), "29.2.2016", true, "", "29.2.2016"},
        {"no leap day", Date(), "29.2.2015", false, badDate, "29.2.2015"},
        {"leap day of 2000", Date(), "29.02.2000", true, "", "29.02.2000"},
        {"two-digit year 85 is 2085", Date(), "1.1.85", false, badDate, "1.1.85"},
        {"two-digit year 86 is 1986", Date(), "1.1.86", true, "", "1.1.86"},
        {"last year", Date(), "31.12.2035", true, "", "31.12.2035"},
        {"after the last year", Date(), "1.1.2036", false, badDate, "1.1.2036"},
        {"before the first year", Date(), "31.12.1985", false, badDate, "31.12.1985"},
        {"day 31 of April", Date(), "31.4.2020", false, badDate, "31.4.2020"},
        {"month 13", Date(), "1.13.2020", false, badDate, "1.13.2020"},
        {"a negative year", Date(), "1.1.-5", false, badDate, "1.1.-5"},
        {"another separator", Date(), "1/1/2020", false, badDate, "1/1/2020"},
        {"two numbers", Date(), "1.1", false, badDate, "1.1"},
        // plain validations
        {"int in range", Then(Int(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxInt(dx, m.i, 0, 100, doc); }),
         "100", true, "", "100"},
        {"int out of range", Then(Int(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxInt(dx, m.i, 0, 100, doc); }),
         "101", false, Msg(34738, "0", "100"), "101"},
        {"byte out of range",
         Then(Byte(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxByte(dx, m.b, 10, 20, doc); }), "9", false,
         Msg(34738, "10", "20"), "9"},
        {"float out of range",
         Then(Float(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxFloat(dx, m.f, -1.5f, 1.5f, doc); }), "1.6",
         false, Msg(34739, "-1.500000", "1.500000"), Str(1.6f)},
        {"double on its limit",
         Then(Double(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxDouble(dx, m.d, 0.0, 2.5, doc); }), "2.5",
         true, "", "2.5"},
        {"double out of range",
         Then(Double(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxDouble(dx, m.d, 0.0, 2.5, doc); }), "-1",
         false, Msg(34739, "0.000000", "2.500000"), "-1"},
        {"text too long", Then(Text(), [](D* dx, M& m, void* doc) { DDV_OrvelleMaxChars(dx, m.s, 4, doc); }),
         "abcde", false, Msg(34740, "4"), "abcde"},
        {"characters, not bytes",
         Then(Text(), [](D* dx, M& m, void* doc) { DDV_OrvelleMaxChars(dx, m.s, 4, doc); }), "\u00B0C\u00B0F", true,
         "", "\u00B0C\u00B0F"},
        {"zero refused", Then(Float(), [](D* dx, M& m, void* doc) { DDV_FloatNotZero(dx, m.f, doc); }), "0", false,
         Msg(35001), "0"},
        {"zero refused without a document",
         Then(Float(), [](D* dx, M& m, void* doc) { DDV_FloatNotZero(dx, m.f, doc); }), "0", false, "", "0",
         nullptr, false},
        {"not a number counts as inside a range",
         {[](D* dx, M& m, void* doc) {
              // Typing cannot produce this value, since the conversion refuses "nan", so the row
              // sets the member directly and ignores the edit. Comparisons of NaN with less,
              // greater or equal are all false, so neither the limits nor the zero check is
              // expected to refuse it. The reader below tests isnan because the printed form of
              // NaN can carry a sign.
              m.f = std::numeric_limits<float>::quiet_NaN();
              DDV_OrvelleMinMaxFloat(dx, m.f, 0.0f, 1.0f, doc);
              DDV_FloatNotZero(dx, m.f, doc);
          },
          [](const M& m) { return std::isnan(m.f) ? std::string("nan") : Str(m.f); }},
         "", true, "", "nan"},
        // correcting validations: the exchange goes on with the replacement
        {"float corrected with four decimals",
         Then(Float(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxFloat_(dx, kEdit, m.f, 0.05f, 1, 10, doc); }),
         "20", true, Msg(34739, "1.000000", "10.000000"), Str(0.05f), "0.0500"},
        {"float corrected with two decimals",
         Then(Float(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxFloat_(dx, kEdit, m.f, 5, 1, 10, doc); }),
         "0.5", true, Msg(34739, "1.000000", "10.000000"), "5", "5.00"},
        {"float in range stays",
         Then(Float(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxFloat_(dx, kEdit, m.f, 5, 1, 10, doc); }),
         "2.5", true, "", "2.5", "2.5"},
        {"double corrected, limits in exponent form",
         Then(Double(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxDouble_(dx, kEdit, m.d, -0.05, 1, 10, doc); }),
         "11", true, Msg(34739, "1.0000e+00", "1.0000e+01"), "-0.05", "-0.0500"},
        {"int corrected",
         Then(Int(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxInt_(dx, kEdit, m.i, 50, 0, 100, doc); }), "-3",
         true, Msg(34738, "0", "100"), "50", "50"},
        {"long corrected",
         Then(Long(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxLong_(dx, kEdit, m.l, -7, -10, 10, doc); }),
         "11", true, Msg(34738, "-10", "10"), "-7", "-7"},
        {"byte corrected",
         Then(Byte(), [](D* dx, M& m, void* doc) { DDV_OrvelleMinMaxByte_(dx, kEdit, m.b, 3, 1, 5, doc); }), "6",
         true, Msg(34738, "1", "5"), "3", "3"},
        {"text cut to its first characters",
         Then(Text(), [](D* dx, M& m, void* doc) { DDV_OrvelleMaxChars_(dx, kEdit, m.s, 4, doc); }), "abc\u00B0efg",
         true, Msg(34740, "4"), "abc\u00B0", "abc\u00B0"},
    };
}

// Each row is saved through the same dialog, then judged by four results: the answer of
// UpdateData, the member, the messages shown and, where the row names it, the control's text.
TEST_F(DdxTest, SavingAcceptsRefusesAndCorrectsAsTheTableSays)
{
    // Order '1' is day-month-year; the date rows and the sample date in their message rely on it.
    UseLocale('1', ".");
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, so the expected "7" of a refused number cannot be a leftover of the
        // row before.
        Members m;
        Field field = c.field;
        // The captures refer to this iteration's locals, yet the dialog keeps the function after
        // Save returns. UpdateData must not run again before the next Save or Show has replaced
        // it.
        const bool accepted = Save(c.typed, [&](CDataExchange* dx) {
            field.exchange(dx, m, c.withDocument ? static_cast<void*>(&doc) : nullptr);
        });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(field.value(m), c.value);
        if (c.message.empty()) {
            // The streamed text is evaluated only when the expectation fails, that is when there
            // is a first message to print.
            EXPECT_TRUE(Shown().empty()) << Shown().front();
        } else {
            // Comparing the whole list also fails when the same refusal is shown twice.
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        }
        // Rows that name the control's text cover more than corrections: "2.5" within its limits
        // must stay "2.5" and not be rewritten as "2.50".
        if (c.control) {
            EXPECT_EQ(EditText(), c.control);
        }
        // The agent collects messages until it is cleared; without this the next row would be
        // judged by this row's messages too.
        ClearShown();
    }
}

// The same digits change their meaning with the order: "2/29/2016" is a leap day under '0',
// month-day-year, while "29/2/2016" would need a month 29. Order '2' reads year-month-day and
// takes "20-2-29" as 2020, a leap year.
TEST_F(DdxTest, DatesFollowTheLocaleOrderAndSeparator)
{
    struct Case {
        char order;
        const char* separator;
        const char* typed;
        bool valid;
        const char* today;  // the form the message shows ("" for an order it does not know)
    } cases[] = {
        {'0', "/", "2/29/2016", true, "01/01/2026"},
        {'0', "/", "29/2/2016", false, "01/01/2026"},
        {'0', "/", " 12/31/99", true, "01/01/2026"},
        {'2', "-", "2020-02-29", true, "2026-01-01"},
        {'2', "-", "20-2-29", true, "2026-01-01"},
        {'2', "-", "2021-02-29", false, "2026-01-01"},
        {'5', "/", "2/29/2016", true, ""},  // an unknown order reads month-day-year
        {'5', "/", "29/2/2016", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set anew for each row, before the save, because both the reading of the date and the
        // sample in the message follow it.
        UseLocale(c.order, c.separator);
        Members m;
        const bool accepted = Save(c.typed, [&](CDataExchange* dx) { DDX_OrvelleDate(dx, kEdit, m.s, &doc); });
        EXPECT_EQ(accepted, c.valid);
        // Holds for refused rows as well, and the text is not tidied: " 12/31/99" keeps its
        // leading blank.
        EXPECT_EQ(m.s, c.typed);
        if (!c.valid) {
            // The sample is today's date, 2026-01-01 on the virtual clock, written in the row's
            // order with its separator.
            EXPECT_EQ(Shown(), std::vector<std::string>{Msg(34424, c.today)});
        }
        ClearShown();
    }
    // Without a locale the order is month-day-year and the separator "/".
    UseLocale('1', ".", false);
    // The order and separator passed above are still day-month-year and ".", under which
    // "2/29/2016" would be refused twice over. Its acceptance shows that they are ignored when the
    // locale is not available.
    Members m;
    EXPECT_TRUE(Save("2/29/2016", [&](CDataExchange* dx) { DDX_OrvelleDate(dx, kEdit, m.s, &doc); }));
}

// The exchange carries its own value, so unlike SaveCase a row needs no Members and only the
// edit's text is compared.
struct ShowCase {
    const char* what;
    std::function<void(CDataExchange*, void*)> exchange;
    const char* shown;
    bool readsBack = true;  // saving the shown text is accepted
};

TEST_F(DdxTest, ShowingWritesTheFormsOfTheTable)
{
    // Each run copies the value into a local, because the exchange needs a variable it can write
    // to. The saving pass may change that copy without changing what a later run shows.
    auto float_ = [](float v, int digits, int mode = 0) {
        return [=](CDataExchange* dx, void* doc) {
            float x = v;
            DDX_OrvelleFloat(dx, kEdit, x, digits, mode, doc);
        };
    };
    // Kept apart from the float form because the two differ for large values: 2.0e7 with two
    // decimals is "2.00E+07" as a float and "20000000.00" as a double.
    auto double_ = [](double v, int digits, int mode = 0) {
        return [=](CDataExchange* dx, void* doc) {
            double x = v;
            DDX_OrvelleDouble(dx, kEdit, x, digits, mode, doc);
        };
    };
    // Rounding comes before the sign is judged: -0.0004 with three decimals rounds to zero and
    // loses its minus, while -0.0006 becomes "-0.001". Short results are padded to three places,
    // so 1.5 without decimals is "  2", but the suppressed negative zero is a bare "0". The
    // exponent form starts strictly beyond 1.0e7 in either direction. In mode 1 the digits count
    // significant places: 98.0665 with 4 gives "98.07".
    const ShowCase cases[] = {
        {"fixed", float_(12.345f, 1), "12.3"},
        {"a small negative value rounds to zero without its sign", float_(-0.0004f, 3), "0.000"},
        {"the same without decimals", float_(-0.4f, 0), "0"},
        {"a negative value keeps its sign", float_(-0.0006f, 3), "-0.001"},
        {"width three", float_(1.5f, 0), "  2"},
        {"exponent form above 1.0e7", float_(2.0e7f, 2), "2.00E+07"},
        {"exponent form below -1.0e7", float_(-2.5e7f, 1), "-2.5E+07"},
        {"1.0e7 itself is fixed", float_(1.0e7f, 2), "10000000.00"},
        {"significant digits", float_(98.0665f, 4, 1), "98.07"},
        {"a non-finite value is shown but never read back", float_(std::numeric_limits<float>::infinity(), 2),
         "INF", false},
        {"double always fixed", double_(2.0e7, 2), "20000000.00"},
        {"double small negative", double_(-0.0004, 3), "0.000"},
        {"double significant", double_(0.000125, 6, 1), "0.000125"},
        {"int", [](CDataExchange* dx, void* doc) { int v = -5; DDX_OrvelleInt(dx, kEdit, v, doc); }, "-5"},
        {"long", [](CDataExchange* dx, void* doc) { LONG v = -2147483647 - 1; DDX_OrvelleLong(dx, kEdit, v, doc); },
         "-2147483648"},
        {"byte", [](CDataExchange* dx, void* doc) { BYTE v = 200; DDX_OrvelleByte(dx, kEdit, v, doc); }, "200"},
        {"date as it stands",
         [](CDataExchange* dx, void* doc) { CString v = "29.2.2016"; DDX_OrvelleDate(dx, kEdit, v, doc); },
         "29.2.2016"},
        {"hexadecimal as it stands",
         [](CDataExchange* dx, void* doc) { CString v = "0aF"; DDX_TextHexNumber(dx, kEdit, v, doc); }, "0aF"},
    };
    // Needed for the date row, whose "29.2.2016" has to be accepted when it is read back.
    UseLocale('1', ".");
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes an exchange that writes nothing fail, instead of passing on the text of the row
        // before.
        SetEditText("stale");
        Show([&](CDataExchange* dx) { c.exchange(dx, &doc); });
        EXPECT_EQ(EditText(), c.shown);
        // Types the expected text and runs the same exchange in the other direction, so a form
        // that is written must also be readable: the blanks of "  2" are accepted. Infinity is the
        // exception, shown as "INF" and refused on saving.
        EXPECT_EQ(Save(c.shown, [&](CDataExchange* dx) { c.exchange(dx, &doc); }), c.readsBack);
        // The refused "INF" leaves a message behind, which is no part of this test.
        ClearShown();
    }
}

// Every value here breaks its rule, so a validation that ran while showing would be noticed: 500
// exceeds 100, the text has 12 characters against 3, and the float is zero.
TEST_F(DdxTest, ValidationsActOnlyWhileSaving)
{
    Members m;
    m.i = 500;
    m.s = "far too long";
    Show([&](CDataExchange* dx) {
        DDV_OrvelleMinMaxInt(dx, m.i, 0, 100, &doc);
        // The correcting forms are the ones that could do damage here: acting, this one would turn
        // 500 into 1 and the text form below would cut the member to "far".
        DDV_OrvelleMinMaxInt_(dx, kEdit, m.i, 1, 0, 100, &doc);
        DDV_OrvelleMaxChars(dx, m.s, 3, &doc);
        DDV_OrvelleMaxChars_(dx, kEdit, m.s, 3, &doc);
        DDV_FloatNotZero(dx, 0.0f, &doc);
    });
    EXPECT_EQ(m.i, 500);
    EXPECT_EQ(m.s, "far too long");
    EXPECT_TRUE(Shown().empty());
}

// Covers both ways to a refusal. The second edit holds a text that no conversion accepts; the
// third holds a number that converts and then fails its range.
TEST_F(DdxTest, ARefusalReturnsTheFocusToItsControl)
{
    Members m;
    dialog.SetDlgItemText(ddxtest::kSecond, "abc");
    dialog.SetDlgItemText(ddxtest::kThird, "150");
    // Separate from the Members so that the first conversion can be checked on its own: it has
    // finished and keeps its result although the second one is refused.
    float first = 0;
    // The conversion's own control takes the focus.
    EXPECT_FALSE(Save("1.5", [&](CDataExchange* dx) {
        DDX_OrvelleFloat(dx, kEdit, first, 2, 0, &doc);
        DDX_OrvelleFloat(dx, ddxtest::kSecond, m.f, 2, 0, &doc);
    }));
    // The focus goes to the control that was refused, not to the first one of the exchange.
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ddxtest::kSecond);
    // An exact comparison is sound, as 1.5 has an exact binary form.
    EXPECT_EQ(first, 1.5f);
    // A validation's refusal focuses the control exchanged just before it.
    EXPECT_FALSE(Save("1.5", [&](CDataExchange* dx) {
        DDX_OrvelleInt(dx, ddxtest::kThird, m.i, &doc);
        // The validation is given no control id, so it depends on the conversion before it to say
        // which control to focus. Another exchange placed between the two would send the focus for
        // the refused 150 to the wrong edit.
        DDV_OrvelleMinMaxInt(dx, m.i, 0, 100, &doc);
    }));
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ddxtest::kThird);
}

}  // namespace

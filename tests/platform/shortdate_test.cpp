// The one short date: written in the locale's order with its separator, read back with the
// rules of the pages' date check (two-digit years, 1986 to 2035, the month's length).
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/locale.h"

namespace {

class ShortDate : public ::testing::Test {
protected:
    void SetUp() override { m_saved = orvplat::GetLocaleSettings(); }
    void TearDown() override { orvplat::SetLocaleSettings(m_saved); }
    static void Use(char order, const char* separator, bool available = true)
    {
        orvplat::LocaleSettings s;
        s.dateOrder = order;
        s.dateSeparator = separator;
        s.available = available;
        orvplat::SetLocaleSettings(s);
    }
    // "Y-M-D" of the text, or "refused".
    static std::string Read(const std::string& text)
    {
        WORD y = 0, m = 0, d = 0;
        if (!orvplat::ParseShortDate(text, y, m, d))
            return "refused";
        return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
    }

private:
    orvplat::LocaleSettings m_saved;
};

TEST_F(ShortDate, TheTextIsReadInTheLocalesOrderWithTheDateChecksRules)
{
    struct Case {
        char order;
        const char* separator;
        const char* text;
        const char* read;
    } cases[] = {
        {'1', ".", "29.2.2016", "2016-2-29"},
        {'1', ".", "29.2.2015", "refused"},
        {'1', ".", "29.2.2000", "2000-2-29"},  // divisible by 400
        {'1', ".", "1.1.85", "refused"},       // 2085, past 2035
        {'1', ".", "1.1.86", "1986-1-1"},
        {'1', ".", "31.12.35", "2035-12-31"},
        {'1', ".", "31.12.1985", "refused"},
        {'1', ".", " 1. 2. 2016 and more", "2016-2-1"},  // blanks before numbers; the rest ignored
        {'1', ".", "1.2", "refused"},
        {'1', ".", "1/2/2016", "refused"},  // not the locale's separator
        {'1', ".", "1.1.-5", "refused"},  // a negative year is no year below 86
        {'1', ".", "31.4.2016", "refused"},
        {'0', "/", "2/29/16", "2016-2-29"},
        {'2', "-", "2018-05-16", "2018-5-16"},
        {'7', "/", "5/16/2018", "2018-5-16"},  // an unknown order reads month-day-year
        {'1', "%", "16%5%2018", "2018-5-16"},  // the separator is a character, never a format
        {'1', " ", "16  5 2018", "2018-5-16"},
        {'1', ".", "99999999999999999999.1.2016", "refused"},
    };
    for (const Case& c : cases) {
        Use(c.order, c.separator);
        EXPECT_EQ(Read(c.text), c.read) << c.order << " '" << c.separator << "' " << c.text;
    }
}

TEST_F(ShortDate, TheDateIsWrittenInTheLocalesOrderAndReadsBack)
{
    struct Case {
        char order;
        const char* separator;
        bool available;
        const char* text;
    } cases[] = {
        {'0', "/", true, "05/06/2018"},
        {'1', ".", true, "06.05.2018"},
        {'2', "-", true, "2018-05-06"},
        {'1', ".", false, "05/06/2018"},  // the locale cannot be read: month-day-year and "/"
        {'1', "", true, "06/05/2018"},    // no separator: "/"
        {'9', "/", true, ""},             // no order to write in
    };
    for (const Case& c : cases) {
        Use(c.order, c.separator, c.available);
        const std::string text = orvplat::FormatShortDate(2018, 5, 6);
        EXPECT_EQ(text, c.text) << c.order;
        if (!text.empty())
            EXPECT_EQ(Read(text), "2018-5-6") << text;
    }
}

}  // namespace

// Line reading: checksums, comments, tokens and line numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fingerprint/fp.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

using fptest::Checksum;
using fptest::Signed;

// Holds what one read produced, copied out of the reader so that later reads cannot change it.
struct LineResult {
    int result;
    int lines;                    // lines consumed
    std::vector<std::string> tokens;
};

// Makes a single fp_read_line call on a memory stream. The end-of-file case passes no bytes, so
// the stream must also open on an empty buffer. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
LineResult ReadOne(const std::string& bytes)
{
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    EXPECT_NE(f, nullptr);
    // The line number runs on from earlier reads, so only the difference says how many lines this
    // call took.
    const int before = fp_line_number();
    LineResult r;
    r.result = fp_read_line(f);
    r.lines = fp_line_number() - before;
    for (int i = 0; i < fp_token_count(); ++i)
        r.tokens.push_back(fp_token(i));
    std::fclose(f);
    return r;
}

TEST(FpChecksum, WorkedExampleAndLeadingBlanks)
{
    // Each byte is multiplied by its position, counted from 1: 76 x 1 + 73 x 2 + 78 x 3 and so on
    // gives 3,366. Two leading blanks move all eleven bytes, whose plain sum is 603, up by two
    // places: 3,366 + 2 x 603 + 32 x 1 + 32 x 2 = 4,668.
    EXPECT_EQ(Checksum("LIN 50 49.8"), 3366u);
    EXPECT_EQ(Checksum("  LIN 50 49.8"), 4668u);
}

TEST(FpReadLine, ChecksumCases)
{
    // As signed characters these bytes are negative (0xE4 is -28), and at the high positions they
    // outweigh the keyword.
    const std::string highBytes = "SENSOR_IDENT \xE4\xF6\xFC\xC4\xD6\xDC\xE4\xF6\xFC\xC4\xD6\xDC";
    ASSERT_GT(Checksum(highBytes), 0x80000000u) << "the fixture needs a negative signed sum";
    // The last token is taken as the checksum as soon as a line has more than one, which is why an
    // unsigned identification fails. 4294970662 is 2^32 + 3,366 and would match if the field were
    // cut to 32 bits.
    const struct {
        const char* name;
        std::string line;
        int result;
    } cases[] = {
        {"worked example", "LIN 50 49.8 3366\n", FP_OK},
        {"two leading blanks", "  LIN 50 49.8 4668\n", FP_OK},
        {"leading blanks shift the positions", "  LIN 50 49.8 3366\n", FP_ERR_CHECKSUM},
        {"trailing blanks", "LIN 50 49.8 3366  \t \n", FP_OK},
        {"CR LF", "LIN 50 49.8 3366\r\n", FP_OK},
        {"no line end at end of file", "LIN 50 49.8 3366", FP_OK},
        {"one byte changed", "LIN 50 49.9 3366\n", FP_ERR_CHECKSUM},
        {"exempt", "LIN 50 49.8 CHECKSUM\n", FP_OK},
        {"tab separated", Signed("LIN\t50\t49.8") + "\n", FP_OK},
        {"negative sum as unsigned field", Signed(highBytes) + "\n", FP_OK},
        {"a signed field puts its minus sign into the text",
         highBytes + " " + std::to_string(static_cast<int32_t>(Checksum(highBytes))) + "\n", FP_ERR_CHECKSUM},
        {"identification taken as checksum", "SENSOR_IDENT AB12\n", FP_ERR_CHECKSUM},
        {"digits of an identification", "SENSOR_IDENT 12\n", FP_ERR_CHECKSUM},
        {"single keyword has no checksum", "BEGIN\n", FP_OK},
        {"field beyond 32 bits does not wrap onto the sum", "LIN 50 49.8 4294970662\n", FP_ERR_CHECKSUM},
        {"field with leading zeros", "LIN 50 49.8 0000000000003366\n", FP_OK},
        {"end of file", "", FP_ERR_EOF},
        {"only comments", "# one\n\n   \n", FP_ERR_EOF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOne(c.line).result, c.result) << c.name;
}

TEST(FpReadLine, CommentsCountInLineNumbers)
{
    const LineResult r = ReadOne("# comment\n\n   \t\n   # indented comment\r\nLIN 50 49.8 3366\n");
    EXPECT_EQ(r.result, FP_OK);
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(r.tokens, (std::vector<std::string>{"LIN", "50", "49.8", "3366"}));
    // The data count leaves out the checksum: four tokens, three of data. It describes the last
    // line read, so it must be asked before the next ReadOne.
    EXPECT_EQ(fp_data_token_count(), 3);

    // Reading past the last line counts the read that meets the end.
    EXPECT_EQ(ReadOne("# only\n").lines, 2);
}

TEST(FpReadLine, QuotesAreStrippedFromWholeTokens)
{
    // Blanks split tokens even inside quotes, so the quoted word with a trailing blank falls into
    // two tokens, each with one unpaired quote that stays.
    const LineResult r = ReadOne(Signed("DEBUG \"out.txt\" \"half \" \"") + "\n");
    ASSERT_EQ(r.result, FP_OK);
    EXPECT_EQ(r.tokens[1], "out.txt");
    EXPECT_EQ(r.tokens[2], "\"half");
    EXPECT_EQ(r.tokens[3], "\"");
    EXPECT_EQ(r.tokens[4], "\"");  // a lone quote stays as it is
}

TEST(FpReadLine, LongLinesAreSplitAt1023Bytes)
{
    // 1,500 bytes: the first 1,023 are a comment, the rest is a line of its own whose
    // checksum fails.
    std::string text = "#";
    while (text.size() < 1500)
        text += " abcdefghijklmnop";
    const LineResult r = ReadOne(text + "\n");
    // The second piece ends in a word of letters, which cannot be a checksum. Both pieces count as
    // lines.
    EXPECT_EQ(r.result, FP_ERR_CHECKSUM);
    EXPECT_EQ(r.lines, 2);
}

TEST(FpReadLine, TokenLimit)
{
    // One keyword, tokens - 2 ones and the checksum appended by Signed make up the count, so 64
    // means 62 ones.
    auto lineOf = [](int tokens) {
        std::string text = "X";
        for (int i = 1; i < tokens - 1; ++i)
            text += " 1";
        return Signed(text) + "\n";
    };
    const LineResult ok = ReadOne(lineOf(64));
    EXPECT_EQ(ok.result, FP_OK);
    EXPECT_EQ(ok.tokens.size(), 64u);
    EXPECT_EQ(ReadOne(lineOf(65)).result, FP_ERR_LINE_TOKENS);
    EXPECT_EQ(ReadOne(lineOf(400)).result, FP_ERR_LINE_TOKENS);
}

TEST(FpFindBlock, SelectsBlockByIdentification)
{
    fptest::TempFolder dir;
    const std::string path = dir.Write("two.cal", {"BEGIN", "SENSOR_IDENT A1", "END", "# second", "BEGIN",
                                                  "SENSOR_IDENT B2", "END"});
    // "B" is only the beginning of "B2" and must not select it; a null identification takes the
    // first block.
    const struct {
        const char* ident;
        int result;
    } cases[] = {{nullptr, FP_OK}, {"A1", FP_OK}, {"B2", FP_OK}, {"B", FP_ERR_EOF}};
    for (const auto& c : cases) {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        long offset = -1;
        const int before = fp_line_number();
        EXPECT_EQ(fp_find_block(f, c.ident, &offset), c.result) << (c.ident ? c.ident : "first");
        if (c.result == FP_OK) {
            // The file is left after the BEGIN line, and the next line is that block's.
            EXPECT_EQ(std::ftell(f), offset);
            // The search has already read the identification to compare it, so it must go back for
            // this read to deliver the same line again.
            ASSERT_EQ(fp_read_line(f), FP_OK);
            EXPECT_STREQ(fp_token(1), c.ident ? c.ident : "A1");
        } else {
            // Seven lines in the file plus the read that meets its end.
            EXPECT_EQ(fp_line_number() - before, 8);
        }
        std::fclose(f);
    }
}

}  // namespace

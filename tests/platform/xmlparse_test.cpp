/*
 * Checks what the XML parser refuses and what it hands back. One table pairs forbidden or broken
 * texts with the expected reason and line; the other tests set the size limit and the encoding
 * option, and read the root's text from the resulting tree. A failed parse gives a null document
 * and fills the XmlParseError, and one error object may serve several calls in turn.
 */
#include "platform/xml/xmlparse.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>

#include "platform/win32/fileio.h"

namespace {

using orvplat::ParseXml;
using orvplat::XmlParseError;
using orvplat::XmlParseOptions;
using orvplat::XmlRefusal;

// The text as UTF-16 with a byte-order mark, little or big endian (ASCII texts only).
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        // 'r' becomes 72 00 in little endian and 00 72 in big endian.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

const std::string kEntity = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<r>&x;</r>";

TEST(XmlParse, EveryWayOfBringingInADtdOrAnIncludeIsRefusedByTheParser)
{
    // Well formed apart from its 300 levels, so the depth limit is what must refuse it.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    struct Case {
        const char* what;
        std::string bytes;
        XmlRefusal refusal;
        int line;
    };
    const Case cases[] = {
        {"internal subset with an external entity", kEntity, XmlRefusal::dtd, 1},
        {"external DTD on the network", "<?xml version=\"1.0\"?>\n\n<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>",
         XmlRefusal::dtd, 3},
        {"behind a comment", "<!-- <r/> -->\n<!DOCTYPE r [<!ENTITY a \"b\">]><r>&a;</r>", XmlRefusal::dtd, 2},
        // A byte search for "<!DOCTYPE" finds none of these two.
        {"UTF-16 little endian", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kEntity, false),
         XmlRefusal::dtd, 2},
        {"UTF-16 big endian", Utf16(kEntity, true), XmlRefusal::dtd, 1},
        {"XInclude", "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n<xi:include href=\"/etc/passwd\"/></r>",
         XmlRefusal::xinclude, 2},
        {"nested too deep", deep, XmlRefusal::tooDeep, 1},
        {"undefined entity", "<r>&x;</r>", XmlRefusal::malformed, 1},
        {"mismatched tag", "<r>\n<a></b></r>", XmlRefusal::malformed, 2},
        {"blanks only", " \r\n", XmlRefusal::empty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so a reason left by the one before cannot satisfy the checks.
        XmlParseError error;
        EXPECT_FALSE(ParseXml(c.bytes, XmlParseOptions{}, &error));
        EXPECT_EQ(error.refusal, c.refusal) << error.Text();
        EXPECT_EQ(error.line, c.line) << error.Text();
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(XmlParse, SizeIsCheckedBeforeParsingAndTheEncodingIsTheDeclaredOneOrUtf8)
{
    XmlParseOptions small;
    // The text has 3 + 20 + 4 = 27 bytes, over the limit of 16.
    small.maxBytes = 16;
    XmlParseError error;
    EXPECT_FALSE(ParseXml("<r>" + std::string(20, 'x') + "</r>", small, &error));
    EXPECT_EQ(error.refusal, XmlRefusal::tooLarge);

    // A clean UTF-16 file is read as what it declares; the tree is UTF-8.
    orvplat::XmlDocPtr doc = ParseXml(Utf16("<r a=\"b\">text</r>", false), XmlParseOptions{}, &error);
    ASSERT_TRUE(doc) << error.Text();
    xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "text");
    // xmlNodeGetContent returns a copy that the caller must free; it does not go with the
    // document.
    xmlFree(text);

    // A text that came as a wide string is UTF-8 whatever it declares.
    XmlParseOptions utf8;
    // C2 B3 is one character in UTF-8 but two in ISO-8859-1. Had the declaration been followed,
    // the tree would hold four bytes after the m instead of these two.
    utf8.declaredEncoding = false;
    doc = ParseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>m\xC2\xB3</r>", utf8, &error);
    ASSERT_TRUE(doc) << error.Text();
    text = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "m\xC2\xB3");
    xmlFree(text);
}

TEST(XmlParse, AFileThatCannotBeReadIsRefusedWithTheReason)
{
    XmlParseError error;
    EXPECT_FALSE(orvplat::ParseXmlFile("/nonexistent/x.xml", XmlParseOptions{}, &error));
    EXPECT_EQ(error.refusal, XmlRefusal::unreadable);
    EXPECT_NE(error.message.find("/nonexistent/x.xml"), std::string::npos) << error.message;

    const std::string path = (std::filesystem::temp_directory_path() / "xmlparse_test_large.xml").string();
    ASSERT_TRUE(orvplat::WriteFileAtomic(path, "<r>" + std::string(100, 'x') + "</r>"));
    // The file has 107 bytes, so it can be read and its size alone refuses it.
    XmlParseOptions small;
    small.maxBytes = 50;
    EXPECT_FALSE(orvplat::ParseXmlFile(path, small, &error));
    EXPECT_EQ(error.refusal, XmlRefusal::tooLarge);
    std::filesystem::remove(path);
}

}  // namespace

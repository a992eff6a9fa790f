// Texts the XML manager refuses: entities, DTDs, sizes, depths, wrong documents, malformed text
// and schema faults. Each refusal has its code, a text that says why, and leaves the document as
// it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "OrvFdt2.h"
#include "platform/win32/text.h"
#include "xml_testing.h"

using namespace xmltest;

namespace {

// The namespace a HART document must have on its root. The row with the wrong namespace also
// expects to find it in the error text.
const char* const kHart = "urn:orvfdt:fdt:hart-communication:1";

// One text and how it must be refused. The text is a std::u16string because it carries its own
// length, which a row with a NUL character inside needs.
struct Refusal {
    const char* name;
    std::u16string text;
    HRESULT hr;
    const char* says;  // part of the error text
};

std::u16string W(const std::string& s) { return orvplat::Utf8ToUtf16(s); }

// Puts the content into a HART root exactly as given, without escaping, so that callers can pass
// entity references and broken markup.
std::string Hart(const std::string& content)
{
    return std::string("<FDT xmlns=\"") + kHart + "\">" + content + "</FDT>";
}

std::vector<Refusal> Refusals()
{
    // 100 nested elements inside the root make 101 levels, well over the limit of 64. They are
    // also unknown elements, so the code XML_E_TOODEEP shows that the depth is judged before the
    // content.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    for (int i = 0; i < 100; ++i)
        deep += "</a>";
    // The rows with a DOCTYPE must fail for having one, before any entity is expanded: in the
    // nested case a is 10 characters and each further entity repeats the one before ten times, so
    // h would grow to 100 million. The same reference &x; without a DOCTYPE is merely malformed.
    return {
        {"external entity reading a local file",
         W("<?xml version=\"1.0\"?><!DOCTYPE FDT [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
           Hart("<CommunicationError communicationError=\"fdtCEabort\" descriptor=\"&x;\"/>")),
         OrvFDT::XML_E_DTD, "document type declaration"},
        {"billion laughs",
         W("<!DOCTYPE FDT [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
           "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
           "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>" +
           Hart("<CommunicationError communicationError=\"fdtCEabort\" descriptor=\"&h;\"/>")),
         OrvFDT::XML_E_DTD, "DTDs and entities are not accepted"},
        {"external DTD on the network",
         W("<!DOCTYPE FDT SYSTEM \"http://127.0.0.1:9/fdt.dtd\">" + Hart("<Abort communicationReference=\"r\"/>")),
         OrvFDT::XML_E_DTD, "document type declaration"},
        {"parameter entity", W("<!DOCTYPE FDT [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><FDT/>"),
         OrvFDT::XML_E_DTD, "document type declaration"},
        {"undefined entity", W(Hart("<CommunicationError communicationError=\"fdtCEabort\" descriptor=\"&x;\"/>")),
         OrvFDT::XML_E_MALFORMED, "not well-formed"},
        {"XInclude of a local file",
         W(std::string("<FDT xmlns=\"") + kHart + "\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
           "<xi:include href=\"/etc/passwd\" parse=\"text\"/></FDT>"),
         OrvFDT::XML_E_MALFORMED, "XInclude"},
        {"wrong root", u"<Root/>", OrvFDT::XML_E_WRONGDOCUMENT, "expected the root element <FDT>"},
        {"wrong namespace", u"<FDT xmlns=\"urn:other\"><Abort communicationReference=\"r\"/></FDT>",
         OrvFDT::XML_E_WRONGDOCUMENT, "urn:orvfdt:fdt:hart-communication:1"},
        {"document of another kind",
         u"<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\"><ConnectRequest tag=\"AI\" index=\"3\"/></FDT>",
         OrvFDT::XML_E_WRONGDOCUMENT, "btm-communication"},
        {"unknown content", W(Hart("<Bogus/>")), OrvFDT::XML_E_WRONGDOCUMENT, "found <Bogus>"},
        {"two contents", W(Hart("<Abort communicationReference=\"r\"/><Abort communicationReference=\"s\"/>")),
         OrvFDT::XML_E_WRONGDOCUMENT, "more than one element"},
        {"no content", W(Hart("")), OrvFDT::XML_E_WRONGDOCUMENT, "holds no content"},
        {"unclosed element", W(Hart("<Abort communicationReference=\"r\">")), OrvFDT::XML_E_MALFORMED, "line 1"},
        {"not XML", u"not XML at all", OrvFDT::XML_E_MALFORMED, "not well-formed"},
        {"empty", u"", OrvFDT::XML_E_MALFORMED, "empty"},
        {"blanks only", u" \r\n\t", OrvFDT::XML_E_MALFORMED, "empty"},
        {"NUL character", std::u16string(u"<FDT xmlns=\"a\">\0</FDT>", 23), OrvFDT::XML_E_MALFORMED,
         "not well-formed"},
        {"missing required attribute", W(Hart("<TransactionRequest communicationReference=\"r\" data=\"\"/>")),
         OrvFDT::XML_E_SCHEMA, "commandNumber"},
        {"value out of range",
         W(Hart("<TransactionRequest communicationReference=\"r\" commandNumber=\"300\" data=\"\"/>")),
         OrvFDT::XML_E_SCHEMA, "commandNumber"},
        {"bad bytes", W(Hart("<TransactionRequest communicationReference=\"r\" commandNumber=\"3\" data=\"0G\"/>")),
         OrvFDT::XML_E_SCHEMA, "data"},
        {"nested too deep", W(Hart(deep)), OrvFDT::XML_E_TOODEEP, "deeper than the limit of 64"},
    };
}

// Gives a document that already holds a message, so that a refused load has something it could
// damage.
CComPtr<IXMLHartCommunication> HartHolding(IXMLManager* m, const char* reference)
{
    CComPtr<IXMLHartCommunication> doc;
    EXPECT_EQ(m->newXMLHartCommunication(CommError, &doc), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->SendDisconnectRequest(CComBSTR(reference), &ok), S_OK);
    return doc;
}

}  // namespace

TEST(XmlParse, HostileAndBrokenTextsAreRefusedAndLeaveTheDocumentAlone)
{
    auto m = Manager();
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.name);
        // A new document for each row, so neither a content nor an error text from the row before
        // can make a check pass.
        auto doc = HartHolding(m, "kept-reference");
        const std::string before = Xml(doc);
        CComQIPtr<IXMLInfo> info(doc);
        VARIANT_BOOL ok = VARIANT_TRUE;
        // Built with an explicit length, because a constructor that looks for the terminator would
        // cut the text at the embedded NUL. The Load helper passes c_str() and cannot be used here
        // for that reason.
        CComBSTR text(static_cast<int>(r.text.size()), r.text.data());
        EXPECT_EQ(info->LoadXML(text, &ok), r.hr) << ErrorOf(doc);
        EXPECT_EQ(ok, VARIANT_FALSE);
        const std::string error = ErrorOf(doc);
        EXPECT_NE(error.find("HART communication document: "), std::string::npos) << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        // The password file of a Unix system normally has an entry starting with root:, so finding
        // it in the error would mean that an entity or an XInclude had been resolved.
        EXPECT_EQ(error.find("root:"), std::string::npos) << "a local file leaked: " << error;
        // The helper function and the interface method must give the same text, and reading it
        // once does not use it up.
        EXPECT_EQ(OrvFDT::XMLErrorText(doc).GetString(), error);
        // The refused text must not have replaced or emptied the message written before the load.
        EXPECT_EQ(Xml(doc), before);
    }
}

TEST(XmlParse, SizeLimitRefusesBeforeParsing)
{
    OrvFDT::XMLManagerOptions small;
    small.limits.maxBytes = 4096;
    auto m = Manager(small);
    auto doc = HartHolding(m, "r");
    // Blanks after the root element are well-formed XML, so the 5000 added here leave the size as
    // the only ground for refusal.
    const std::string pad(5000, ' ');
    bool ok = true;
    EXPECT_EQ(Load(doc, Hart("<Abort communicationReference=\"r\"/>") + pad, &ok), OrvFDT::XML_E_TOOLARGE);
    EXPECT_FALSE(ok);
    EXPECT_NE(ErrorOf(doc).find("more than the limit of 4096"), std::string::npos) << ErrorOf(doc);
    // The same document takes the short text afterwards: a refusal for size does not stick.
    EXPECT_EQ(Load(doc, Hart("<Abort communicationReference=\"r\"/>"), &ok), S_OK);
    EXPECT_TRUE(ok);

    // The default limit is 16 MiB; a larger text is refused by its length alone.
    auto big = HartHolding(Manager(), "r");
    // 16 << 20 is 16777216, so this is one character over the limit. The x characters filled in
    // below are not XML either, so XML_E_TOOLARGE instead of XML_E_MALFORMED shows that the length
    // is checked first.
    CComBSTR huge(static_cast<int>((16u << 20) + 1));
    for (unsigned i = 0; i < huge.Length(); ++i)
        huge.m_str[i] = u'x';
    CComQIPtr<IXMLInfo> info(big);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(info->LoadXML(huge, &result), OrvFDT::XML_E_TOOLARGE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST(XmlParse, EncodingDeclarationOfAWideTextIsIgnored)
{
    auto doc = HartHolding(Manager(), "r");
    bool ok = false;
    // The string reaches the parser as a BSTR, which is already wide whatever the declaration
    // claims. The letter outside ASCII would come out changed if the declared encoding were
    // applied to the text a second time.
    EXPECT_EQ(Load(doc, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                            Hart("<Abort communicationReference=\"r\u00e9\"/>"), &ok),
              S_OK)
        << ErrorOf(doc);
    EXPECT_TRUE(ok);
    CComBSTR reference;
    EXPECT_EQ(doc->get_CommunicationReference(&reference), S_OK);
    EXPECT_EQ(reference.ToUtf8(), "r\u00e9");
}

// Gives each test a directory of its own, removed with its files afterwards, so tests running side
// by side do not meet in the same file names.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place.
        char tmpl[] = "/tmp/orvxml-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can open the path. The bytes go out unconverted, which the ISO-8859-1
        // test needs.
        std::ofstream(path) << text;
        return path;
    }
    std::string m_dir;
};

TEST_F(XmlFiles, FilesAreReadWithinTheLimitAndParsedAsSafely)
{
    OrvFDT::XMLManagerOptions options;
    options.limits.maxBytes = 4096;
    auto m = Manager(options);
    const std::string good = Write("good.xml", Hart("<SequenceEnd communicationReference=\"r7\"/>"));
    const std::string dtd = Write("dtd.xml", "<!DOCTYPE FDT [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><FDT>&x;</FDT>");
    const std::string large = Write("large.xml", Hart("<Abort communicationReference=\"r\"/>") + std::string(5000, ' '));
    const std::string missing = m_dir + "/missing.xml";

    CComPtr<IXMLHartCommunication> doc;
    ASSERT_EQ(m->newXMLHartCommunication(CommError, &doc), S_OK);
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The manager reads the file and loads it into the document behind info, so the result is read
    // from doc.
    EXPECT_EQ(m->LoadFromXMLFile(CComBSTR(good.c_str()), info, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    CComBSTR reference;
    EXPECT_EQ(doc->RecvSequenceEnd(&reference, &ok), S_OK);
    EXPECT_EQ(reference.ToUtf8(), "r7");

    const struct {
        std::string path;
        HRESULT hr;
        const char* says;
    } refusals[] = {
        {dtd, OrvFDT::XML_E_DTD, "document type declaration"},
        {large, OrvFDT::XML_E_TOOLARGE, "more than the limit of 4096"},
        {missing, OrvFDT::XML_E_FILE, "cannot be read"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.path);
        ok = VARIANT_TRUE;
        EXPECT_EQ(m->LoadFromXMLFile(CComBSTR(r.path.c_str()), info, &ok), r.hr);
        EXPECT_EQ(ok, VARIANT_FALSE);
        const std::string error = ErrorOf(doc);
        // Errors from files also name the path, which a text passed as a string does not have.
        EXPECT_NE(error.find(r.path), std::string::npos) << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        // The reason is kept at the manager as well as at the document, since LoadXMLFile below
        // has no document to keep it.
        EXPECT_EQ(std::string(OrvFDT::XMLErrorText(m).GetString()).find(r.says) != std::string::npos, true);

        CComBSTR text;
        // Fetching just the text applies the same rules as loading a document: the DTD and the
        // size are refused with the same codes, and no text is handed out.
        EXPECT_EQ(m->LoadXMLFile(CComBSTR(r.path.c_str()), &text), r.hr);
        EXPECT_EQ(text.m_str, nullptr);
    }
    CComBSTR text;
    EXPECT_EQ(m->LoadXMLFile(CComBSTR(good.c_str()), &text), S_OK);
    EXPECT_NE(text.ToUtf8().find("r7"), std::string::npos);
    // A successful call clears the manager's error, so the last refusal of the loop is no longer
    // reported.
    EXPECT_EQ(OrvFDT::XMLErrorText(m), CString());
}

TEST_F(XmlFiles, AFileIsReadInTheEncodingItDeclares)
{
    auto m = Manager();
    // The byte E9 is a whole letter in ISO-8859-1 but not valid on its own in UTF-8, so the file
    // can be read only by following its declaration. This is the opposite of a text passed as a
    // BSTR, where the declaration is ignored.
    const std::string latin1 = Write("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                                       Hart("<SequenceEnd communicationReference=\"r\xe9\"/>"));
    CComPtr<IXMLHartCommunication> doc;
    ASSERT_EQ(m->newXMLHartCommunication(CommError, &doc), S_OK);
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(m->LoadFromXMLFile(CComBSTR(latin1.c_str()), info, &ok), S_OK) << ErrorOf(doc);
    CComBSTR reference;
    EXPECT_EQ(doc->get_CommunicationReference(&reference), S_OK);
    EXPECT_EQ(reference.ToUtf8(), "r\u00e9");
    CComBSTR text;
    ASSERT_EQ(m->LoadXMLFile(CComBSTR(latin1.c_str()), &text), S_OK);
    // LoadXMLFile has to decode as well: it returns wide text, not the bytes of the file.
    EXPECT_NE(text.ToUtf8().find("r\u00e9"), std::string::npos) << text.ToUtf8();
}

// The device-description document over the product's description files: parameters and
// commands as IXMLDevParam and IXMLDevCmd, validated against the product's own schema.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OrvFdt2.h"
#include "xml_testing.h"

using namespace xmltest;

namespace {

// ORV_PRODUCT_DIR has to come from the build as a string; paths are made by appending "/name", so
// it needs no trailing slash.
const std::string kProduct = ORV_PRODUCT_DIR;

// Loads through the document's IXMLInfo side and checks that the HRESULT and the flag agree: the
// flag is VARIANT_TRUE only when S_OK is expected. The document is returned after a refused load
// too, because callers read its error text with ErrorOf.
CComPtr<IXMLDeviceParameters> LoadDescription(IXMLManager* m, const std::string& path, HRESULT expected = S_OK)
{
    CComPtr<IXMLDeviceParameters> doc;
    EXPECT_EQ(m->newXMLDeviceParameters(&doc), S_OK);
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(m->LoadFromXMLFile(CComBSTR(path.c_str()), info, &ok), expected) << ErrorOf(doc);
    EXPECT_EQ(ok, expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    return doc;
}

// Counts in the raw text, so the expected number does not depend on the XML code under test.
// Callers end the tag with a space, which keeps longer element names such as "<Parameters>" out of
// the count. A file that cannot be read counts as 0.
size_t Occurrences(const std::string& path, const std::string& what)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// The start value -1 tells a Count that wrote nothing from an empty collection.
LONG CountOf(_Collection* c)
{
    LONG n = -1;
    EXPECT_EQ(c->Count(&n), S_OK);
    return n;
}

// Looks an item up by its text key and queries it for I. The result is null when the item lacks
// that interface, which is why callers assert on it before use.
template <class I>
CComPtr<I> ItemOf(_Collection* c, const char* key)
{
    CComVariant index(key), item;
    EXPECT_EQ(c->Item(&index, &item), S_OK) << key;
    CComQIPtr<I> p(item.punkVal);
    return CComPtr<I>(p.p);
}

}  // namespace

TEST(XmlDeviceParameters, HartDescriptionGivesItsParametersAndCommands)
{
    auto m = Manager();
    const std::string file = kProduct + "/qlm730hartdevparameter.xml";
    auto doc = LoadDescription(m, file);
    BusCategory bc = bcUnknown;
    EXPECT_EQ(doc->get_BusCategory(&bc), S_OK);
    EXPECT_EQ(bc, bcHart);

    CComPtr<_Collection> params;
    ASSERT_EQ(doc->DevParams(&params), S_OK);
    EXPECT_EQ(static_cast<size_t>(CountOf(params)), Occurrences(file, "<Parameter "));
    auto tag = ItemOf<IXMLDevParam>(params, "TAGNMB");
    ASSERT_TRUE(tag);
    CComBSTR storage, deviceStorage, group;
    EXPECT_EQ(tag->get_storage(&storage), S_OK);
    EXPECT_EQ(storage.ToUtf8(), "PackedAc08");
    EXPECT_EQ(tag->get_devicestorage(&deviceStorage), S_OK);
    EXPECT_EQ(deviceStorage.ToUtf8(), "PackedAc08");  // the same unless the description says otherwise
    EXPECT_EQ(tag->get_editgroup(&group), S_OK);
    EXPECT_EQ(group.ToUtf8(), "Identification");
    LONG length = 0;
    EXPECT_EQ(tag->get_maxLength(&length), S_OK);
    EXPECT_EQ(length, 8);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(tag->get_isexportedvariable(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The flag still holds VARIANT_TRUE from the getter before, so VARIANT_FALSE shows that this
    // getter wrote its answer.
    EXPECT_EQ(tag->get_istrend(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    CComVariant text;
    EXPECT_EQ(tag->get_defaultvalue(&text), S_OK);
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(Utf8(text.bstrVal), "SDRX730");

    auto damping = ItemOf<IXMLDevParam>(params, "DAMPING");
    CComVariant value, upper, lower;
    EXPECT_EQ(damping->get_defaultvalue(&value), S_OK);
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_DOUBLE_EQ(value.dblVal, 1.0);
    EXPECT_EQ(damping->get_upperLimit(&upper), S_OK);
    EXPECT_EQ(upper.vt, VT_R8);  // written "32.0"
    EXPECT_DOUBLE_EQ(upper.dblVal, 32.0);
    // Starts at a value other than the expected one, so a getter that leaves it untouched fails
    // the check.
    DevParamMeaning meaning = paramFWRevision;
    EXPECT_EQ(damping->get_parammeaning(&meaning), S_OK);
    EXPECT_EQ(meaning, paramStandard);
    CComVariant none;
    auto urv = ItemOf<IXMLDevParam>(params, "URV");
    // A limit the parameter does not have is S_OK with an empty variant, not an error; a caller
    // must look at vt before reading the number.
    EXPECT_EQ(urv->get_lowerLimit(&none), S_OK);
    EXPECT_EQ(none.vt, VT_EMPTY);
    CComBSTR unitParam;
    EXPECT_EQ(urv->get_unitparam(&unitParam), S_OK);
    EXPECT_EQ(unitParam.ToUtf8(), "EGUULRV");

    CComPtr<_Collection> cmds;
    ASSERT_EQ(doc->DevCmds(&cmds), S_OK);
    EXPECT_EQ(static_cast<size_t>(CountOf(cmds)), Occurrences(file, "<Command "));
    // The key is the hexadecimal text 0xd00, which is 13 * 256; 13 is the number attribute read
    // below.
    auto cmd13 = ItemOf<IXMLDevCmd>(cmds, "0xd00");
    ASSERT_TRUE(cmd13);
    DevCmdInfo info{};
    EXPECT_EQ(cmd13->CmdInfo(&info), S_OK);
    EXPECT_EQ(info.replylength, 21);
    EXPECT_EQ(info.reqlength, 0);
    EXPECT_EQ(info.isgencommand, VARIANT_TRUE);
    EXPECT_EQ(info.waitreply, VARIANT_TRUE);  // the description's default
    LONG number = 0;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(cmd13->CmdAttribute(CComBSTR("number"), &number, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(number, 13);
    // An attribute without a numeric answer still returns S_OK. Only the found flag tells, and it
    // was VARIANT_TRUE from the call before.
    EXPECT_EQ(cmd13->CmdAttribute(CComBSTR("label"), &number, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    CComPtr<_Collection> reads, writes;
    ASSERT_EQ(cmd13->ReadParams(&reads), S_OK);
    ASSERT_EQ(cmd13->WriteParams(&writes), S_OK);
    EXPECT_EQ(CountOf(reads), 3);
    EXPECT_EQ(CountOf(writes), 0);
    // Collection positions count from 1, so 3 is the last of the three parameters read.
    CComVariant third(3), item;
    ASSERT_EQ(reads->Item(&third, &item), S_OK);
    CComQIPtr<IXMLDevCmd2Param> date(item.pdispVal);
    CComBSTR name;
    LONG position = 0;
    EXPECT_EQ(date->get_name(&name), S_OK);
    EXPECT_EQ(date->get_position(&position), S_OK);
    EXPECT_EQ(name.ToUtf8(), "TAGDATE");
    // HART command 13 answers with a 6-byte tag, a 12-byte descriptor and a 3-byte date: the date
    // starts at 6 + 12 = 18 and the reply is 21 bytes long.
    EXPECT_EQ(position, 18);
    CommunicationContent content = CommError;
    EXPECT_EQ(cmd13->GetCmd(&content), S_OK);
    EXPECT_EQ(content, DataExchangeRequest);
    // S_FALSE passes SUCCEEDED, so callers have to compare the code itself. The out value is
    // written all the same: it goes from BlockView to AddrAssignment.
    IndexGroup group2 = BlockView;
    EXPECT_EQ(cmd13->GetIndexGroup(&group2), S_FALSE);  // HART commands have none
    EXPECT_EQ(group2, AddrAssignment);
}

TEST(XmlDeviceParameters, FieldbusDescriptionLoads)
{
    auto doc = LoadDescription(Manager(), kProduct + "/qlm730ffdevparameter.xml");
    BusCategory bc = bcUnknown;
    EXPECT_EQ(doc->get_BusCategory(&bc), S_OK);
    EXPECT_EQ(bc, bcFFH1);
    CComPtr<_Collection> params;
    ASSERT_EQ(doc->DevParams(&params), S_OK);
    auto lock = ItemOf<IXMLDevParam>(params, "Block[1].WRITE_LOCK");
    ASSERT_TRUE(lock);
    CComBSTR values;
    EXPECT_EQ(lock->get_enumvalues(&values), S_OK);
    EXPECT_EQ(values.ToUtf8(), "WRITE_LOCK");
    CComPtr<_Collection> cmds;
    ASSERT_EQ(doc->DevCmds(&cmds), S_OK);
    EXPECT_EQ(CountOf(cmds), 0);
}

// Gives each test its own folder and the undamaged description text in m_text, so a test can break
// a copy and leave the product's file alone.
class XmlDamagedDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/orvdd-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        std::ifstream in(kProduct + "/qlm730hartdevparameter.xml");
        std::stringstream text;
        text << in.rdbuf();
        m_text = text.str();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Keeps one file name and replaces its content, so a path from an earlier call stays good. The
    // temporary stream closes at the end of its statement, so the text is on disk before the path
    // is returned.
    std::string Write(const std::string& text)
    {
        const std::string path = m_dir + "/qlm730hartdevparameter.xml";
        std::ofstream(path) << text;
        return path;
    }
    std::string m_dir, m_text;
};

TEST_F(XmlDamagedDescription, IsRefusedNamingFileAndLine)
{
    auto m = Manager();
    // Without the product's schema beside it a description cannot be checked, so it is refused.
    const std::string path = Write(m_text);
    auto unchecked = LoadDescription(m, path, OrvFDT::XML_E_NOSCHEMA);
    EXPECT_NE(ErrorOf(unchecked).find("devdescription.xsd is missing"), std::string::npos) << ErrorOf(unchecked);

    // The schema is added while the same manager lives on, so its first failure to find the schema
    // must not stick.
    std::filesystem::create_directory(m_dir + "/schema");
    std::filesystem::copy_file(kProduct + "/schema/devdescription.xsd", m_dir + "/schema/devdescription.xsd");
    std::string broken = m_text;
    // The leading space goes with the attribute, so the tag stays well formed and only the
    // schema's rule is broken.
    const size_t at = broken.find(" storage=\"PackedAc08\"");
    ASSERT_NE(at, std::string::npos);
    broken.erase(at, std::string(" storage=\"PackedAc08\"").size());
    Write(broken);
    auto doc = LoadDescription(m, path, OrvFDT::XML_E_SCHEMA);
    const std::string error = ErrorOf(doc);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    const std::string line = "line " + std::to_string(1 + std::count(broken.begin(), broken.begin() + at, '\n'));
    EXPECT_NE(error.find(line), std::string::npos) << error;
    EXPECT_NE(error.find("'storage' is required"), std::string::npos) << error;
    CComPtr<_Collection> params;
    EXPECT_EQ(doc->DevParams(&params), E_FAIL);  // nothing was loaded

    // With the original text back at the same path the load succeeds, so the refusal came from the
    // content and not from the path or the schema copy.
    Write(m_text);
    LoadDescription(m, path);
}

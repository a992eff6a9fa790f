// The device descriptions of the product and the loader's refusal of broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "framework_fixture.h"

using namespace OrvFDT;
using fwtest::ProductFile;

namespace {

// Loads the product's device descriptions into a DevCmdSet and checks what came out of them, then
// checks that damaged descriptions are refused. The product cases run once per bus and compare
// identity, parameter count and default values; two further tests look at details of the HART and
// Fieldbus files. For the damaged ones, each case edits one of two small XML texts held here,
// writes the result to a scratch folder and loads it into a set that already has a good
// description. The error must start with the file and the line, and the earlier description must
// still be there.
struct ProductCase {
    const char* file;
    BusCategory bus;
    // Compared with the loaded protocol and also used as the name of the test instance, so it has
    // to be unique among the rows and made of letters, digits or underscores.
    const char* protocol;
    // Expected at position 9 of the version record: 12 in the HART and Beamlink2 rows, 76 in the
    // Fieldbus row.
    BYTE sensorByte;
    // Expected for TAGNAME_LENGTH, which is 32 on Fieldbus and 16 on the other two.
    int tagNameLength;
};

// A new row gets the whole parametrised test without further code.
const ProductCase kProducts[] = {
    {fwtest::kHart, bcHart, "HART", 12, 16},
    {fwtest::kBeamlink2, bcBeamlink2, "Beamlink2", 12, 16},
    {fwtest::kFieldbus, bcFFH1, "FFH1", 76, 32},
};

// Parameter elements of a file, counted in its text.
int ParameterElements(const char* file)
{
    // A file that cannot be opened gives an empty text and a count of 0.
    std::ifstream in(ProductFile(file));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    // The blank after the name matters: it keeps the enclosing <Parameters> element out of the
    // count.
    for (size_t pos = text.find("<Parameter "); pos != std::string::npos; pos = text.find("<Parameter ", pos + 1))
        ++n;
    return n;
}

// The instances run under the suite name Product/ProductDescription, which keeps them apart from
// the plain TESTs named ProductDescription below, although those do not use this class.
class ProductDescription : public testing::TestWithParam<ProductCase> {};

TEST_P(ProductDescription, LoadsWithItsIdentityAndEveryDefaultRoundTrips)
{
    const ProductCase& c = GetParam();
    DevCmdSet set;
    CString error;
    ASSERT_TRUE(set.LoadDescription(ProductFile(c.file).c_str(), &error)) << error.GetString();
    EXPECT_EQ(set.buscategory(), c.bus);
    EXPECT_EQ(set.description()->protocol, c.protocol);
    EXPECT_EQ(set.version()[9], c.sensorByte);
    // Position 4 of the version record repeats the bus category as a number.
    EXPECT_EQ(set.version()[4], static_cast<BYTE>(c.bus));
    // The count from the raw text does not depend on the loader, so a parameter dropped or added
    // while loading shows up here.
    EXPECT_EQ(set.GetParameterCount(), ParameterElements(c.file));
    EXPECT_GT(set.GetParameterCount(), 200);
    EXPECT_EQ(set.GetProtocolParamLength(TAGNAME_LENGTH), c.tagNameLength);
    // An unknown name and a null name both give a null pointer, not a failure.
    EXPECT_EQ(set.GetParameter("NO_SUCH_PARAMETER"), nullptr);
    EXPECT_EQ(set.GetParameter(nullptr), nullptr);
    EXPECT_EQ(set.description()->identity.deviceTypeId, 16135);

    // The text form of every value is read back to the same value.
    for (int i = 0; i < set.GetParameterCount(); ++i) {
        DevParam* p = set.GetParameterAt(i);
        // Access by position and by name must lead to the same object. This holds for names
        // reported by the parameter itself; an alias is not such a name.
        ASSERT_EQ(set.GetParameter(p->name()), p);
        if (!p->hasdefaultvalue())
            continue;
        // Default value to text and back: FormatValue writes what ParseValue must accept, and the
        // result must equal the start value. A format that loses digits or a type that changes on
        // the way would fail here.
        const CString text = p->FormatValue(p->defaultvalue());
        CComVariant back;
        CString why;
        ASSERT_TRUE(p->ParseValue(text, back, &why)) << p->name().GetString() << ": " << why.GetString();
        EXPECT_TRUE(SameValue(back, p->defaultvalue())) << p->name().GetString() << " \"" << text.GetString() << "\"";
        // Right after loading, the current value is the default value.
        EXPECT_TRUE(SameValue(p->variantvalue(), p->defaultvalue())) << p->name().GetString();
    }
}

// The generator names the instances by protocol, for example HART, instead of by their position in
// the table.
INSTANTIATE_TEST_SUITE_P(Product, ProductDescription, testing::ValuesIn(kProducts),
                         [](const testing::TestParamInfo<ProductCase>& i) { return std::string(i.param.protocol); });

TEST(ProductDescription, HartCommandsCarryTheirLayoutAndInformation)
{
    DevCmdSet set;
    ASSERT_TRUE(set.LoadDescription(ProductFile(fwtest::kHart).c_str()));

    // A command's name is its number and index in hexadecimal, number * 256 + index: command 13
    // without an index is 13 * 256 = 0xd00.
    DevCmd* tag = set.GetCommand("0xd00");
    ASSERT_NE(tag, nullptr);
    // The size is asserted first because the next lines index into the layout.
    ASSERT_EQ(tag->replylayout().size(), 3u);
    EXPECT_EQ(tag->replylayout()[1].param, set.GetParameter("TAGNME"));
    EXPECT_EQ(tag->replylayout()[1].position, 6);
    EXPECT_EQ(tag->replylayout()[1].size, 12);
    // The links run both ways: the layout names its parameters, and a parameter knows the command
    // that reads it and the one that writes it, here two different commands.
    EXPECT_EQ(set.GetParameter("TAGNMB")->readcommand(), tag);
    EXPECT_EQ(set.GetParameter("TAGNMB")->writecommand(), set.GetCommand("0x1200"));

    DevCmd* count = set.GetCommand("0xc660");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->name(), "0xc660");
    // 0xc660 splits into 0xc6 = 198 for the number and 0x60 for the index.
    EXPECT_EQ(count->number(), 198);
    EXPECT_EQ(count->index(), 0x60);
    EXPECT_TRUE(count->hasindex());
    EXPECT_EQ(count->info().rwdelaytime, 200);
    EXPECT_EQ(count->info().checknotinuse, VARIANT_TRUE);
    EXPECT_EQ(count->requestlayout()[0].position, 1);  // after the index byte

    // Answers of every command update STAT1 and STAT2 from the status bytes.
    EXPECT_EQ(set.description()->responseCodeParam, "STAT1");
    EXPECT_EQ(set.description()->deviceStatusParam, "STAT2");
    const DevResponseCode* own = set.FindResponseCode(set.GetCommand("0xd500"), 14);
    ASSERT_NE(own, nullptr);
    // Find gives -1 when the text is not there.
    EXPECT_NE(own->text.Find("Span"), -1);
    const DevResponseCode* general = set.FindResponseCode(tag, 7);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->kind, DevResponseCode::Error);

    const DevDeviceCommand* ma = set.GetDeviceCommand(CMDmaOverride);
    ASSERT_NE(ma, nullptr);
    // 0xd400 is command 212 with index 0.
    EXPECT_EQ(ma->command, set.GetCommand("0xd400"));
    EXPECT_EQ(ma->function, 5);
    EXPECT_TRUE(ma->usesValue);
    // A device command that the transmitter does not support still has an entry, marked as
    // unsupported, so the pointer can be used without a null result here.
    EXPECT_FALSE(set.GetDeviceCommand(CMDkvaZero)->supported);
    EXPECT_EQ(set.GetDeviceCommand(CMDcalibrateMode)->options, (std::vector<BYTE>{0, 1, 2}));
    EXPECT_EQ(set.description()->factoryMemory.readCommand, set.GetCommand("0xd000"));
}

// Checks that a short name leads to the parameter of a block, and that blocks and mode bits are
// resolved from the description.
TEST(ProductDescription, FieldbusAliasesBlocksAndModes)
{
    DevCmdSet set;
    ASSERT_TRUE(set.LoadDescription(ProductFile(fwtest::kFieldbus).c_str()));
    DevParam* senplt = set.GetParameter("SENPLT");
    ASSERT_NE(senplt, nullptr);
    // The alias SENPLT and the full name give one shared object, not two. The object reports the
    // full name, while block() and path() give its two parts, 2 and SENPLT.
    EXPECT_EQ(senplt, set.GetParameter("Block[2].SENPLT"));
    EXPECT_EQ(senplt->name(), "Block[2].SENPLT");
    EXPECT_EQ(senplt->block(), 2);
    EXPECT_EQ(senplt->path(), "SENPLT");

    ASSERT_EQ(set.description()->blocks.size(), 8u);
    EXPECT_EQ(set.GetBlock(2)->name, "TB");
    // Blocks are asked for by their number, so 8 is valid although the last subscript of the
    // vector is 7.
    EXPECT_EQ(set.GetBlock(8)->name, "AR");
    EXPECT_TRUE(set.GetParameter("Block[3].MODE_BLK.Target")->ismodeparam());
    // 0x88 is 0x80 + 0x08, and each set bit gives its name, joined by the separator.
    EXPECT_EQ(set.FormatModes(0x88), "OOS | Auto");
    EXPECT_EQ(set.description()->deviceCommandBlock, 2);
    EXPECT_EQ(set.description()->deviceFunctionPath, "DEV_FUNCTION");
    EXPECT_FALSE(set.description()->factoryMemory.msbFirst);
}

// ---------------------------------------------------------------- broken files

const char* const kSmallDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<DeviceParameters xmlns="urn:orvfdt:devicedescription:1" formatVersion="1" busCategory="2" busCategoryName="bcHart" protocol="HART">
  <Device name="T" vendor="V" manufacturerIdText="M" manufacturerId="0xE0F0" deviceTypeId="16135" deviceRevision="1"/>
  <Version>
    <Byte position="0" value="1"/><Byte position="1" value="2"/><Byte position="2" value="3"/><Byte position="3" value="4"/>
    <Byte position="4" value="2"/><Byte position="5" value="8"/><Byte position="6" value="1"/><Byte position="7" value="0"/>
    <Byte position="8" value="0"/><Byte position="9" value="12"/><Byte position="10" value="1"/><Byte position="11" value="0"/>
    <Byte position="12" value="7"/><Byte position="13" value="226"/><Byte position="14" value="5"/>
    <Byte position="15" value="16"/>
  </Version>
  <ProtocolLengths tagNumber="8" tagName="16" message="32" modelCode="32" bottomLineLabel="16" serialNumber="8"/>
  <Parameters>
    <Parameter name="TAGNMB" storage="PackedAc08" size="6" valuekind="string" defaultvalue="TAG" read="0xd00"/>
    <Parameter name="DAMPING" storage="DataReal" size="4" valuekind="number" defaultvalue="1.0" lowerLimit="0" upperLimit="32" read="0xd00"/>
  </Parameters>
  <Commands>
    <Command name="0xd00" number="13" cmdgroup="0" reqlength="0" replylength="10">
      <ReadParams>
        <Param name="TAGNMB" position="0"/>
        <Param name="DAMPING" position="6"/>
      </ReadParams>
    </Command>
  </Commands>
</DeviceParameters>
)";

// The second base text for the cases that need blocks, mode names or aliases, which the HART text
// does not have. A parameter's name is made of its block and path: block 1 with path
// MODE_BLK.Target is Block[1].MODE_BLK.Target. An edit to one of them alone therefore breaks the
// text, and cases below rely on that.
const char* const kSmallFieldbus = R"(<?xml version="1.0" encoding="UTF-8"?>
<DeviceParameters xmlns="urn:orvfdt:devicedescription:1" formatVersion="1" busCategory="3" busCategoryName="bcFFH1" protocol="FFH1">
  <Device name="T" vendor="V" manufacturerIdText="M" manufacturerId="0xE0F0" deviceTypeId="16135" deviceRevision="1"/>
  <Version>
    <Byte position="0" value="1"/><Byte position="1" value="2"/><Byte position="2" value="3"/><Byte position="3" value="4"/>
    <Byte position="4" value="3"/><Byte position="5" value="8"/><Byte position="6" value="1"/><Byte position="7" value="0"/>
    <Byte position="8" value="1"/><Byte position="9" value="76"/><Byte position="10" value="1"/><Byte position="11" value="0"/>
    <Byte position="12" value="7"/><Byte position="13" value="226"/><Byte position="14" value="5"/><Byte position="15" value="16"/>
  </Version>
  <ProtocolLengths tagNumber="32" tagName="32" message="32" modelCode="32" bottomLineLabel="16" serialNumber="32"/>
  <Blocks>
    <Block index="1" name="RB" kind="resource" tag="RB_1"/>
  </Blocks>
  <ModeNames separator=" | ">
    <Mode name="OOS" mask="0x80"/>
    <Mode name="Auto" mask="0x08"/>
  </ModeNames>
  <Parameters>
    <Parameter name="Block[1].MODE_BLK.Target" block="1" path="MODE_BLK.Target" storage="dtUi1" size="1" valuekind="number" defaultvalue="8" enum="MODE" writable="true"/>
  </Parameters>
  <Aliases>
    <Alias name="RB_TARGET" target="Block[1].MODE_BLK.Target"/>
  </Aliases>
</DeviceParameters>
)";

// One edit to a good description and the refusal expected for it. The rows are filled by position,
// so the order of the fields matters.
struct BrokenCase {
    // Becomes the test's name with blanks turned into underscores, so it must be unique and hold
    // only letters, digits and blanks.
    const char* what;
    const char* from;     // replaced in the small description (every occurrence)
    const char* to;
    const char* lineOf;   // the expected line is the first line holding this text
    const char* message;  // part of the error
    // A row that leaves this out edits the HART text; the Fieldbus rows name their base as the
    // last entry.
    const char* base = kSmallDescription;
};

// Each row should break one rule only, or the error may name another line. Some rest on
// arithmetic: DAMPING starts at byte 6 and takes 4, so it ends at 10 and no longer fits a reply
// cut to 8. Number 14 calls for the name 0xe00 while the command is still named 0xd00. Mask 0x88
// contains 0x80, which OOS already has.
const BrokenCase kBroken[] = {
    {"mismatched tag", "</Command>", "</Comand>", "</Comand>", "not well-formed XML"},
    {"internal entity", "<DeviceParameters ", "<!DOCTYPE d [<!ENTITY big \"xxxxxxxx\">]>\n<DeviceParameters ",
     "<!DOCTYPE", "document type declaration is not allowed"},
    {"external entity", "<DeviceParameters ",
     "<!DOCTYPE d [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n<DeviceParameters ", "<!DOCTYPE",
     "document type declaration is not allowed"},
    {"wrong root", "DeviceParameters", "DeviceSettings", "<DeviceSettings", "root element is <DeviceSettings>"},
    {"wrong namespace", "urn:orvfdt:devicedescription:1", "urn:orvfdt:other", "<DeviceParameters",
     "root element"},
    {"bus and name differ", "busCategory=\"2\"", "busCategory=\"3\"", "<DeviceParameters",
     "busCategory 3 is not bcHart"},
    {"unknown attribute", "deviceRevision=\"1\"", "deviceRevision=\"1\" colour=\"red\"", "<Device ",
     "unknown attribute colour"},
    {"missing element", "  <ProtocolLengths tagNumber=\"8\" tagName=\"16\" message=\"32\" modelCode=\"32\" "
                        "bottomLineLabel=\"16\" serialNumber=\"8\"/>\n",
     "", "<DeviceParameters", "lacks <ProtocolLengths>"},
    {"short version", "\n    <Byte position=\"15\" value=\"16\"/>", "", "<Version>", "has 15 bytes, not 16"},
    {"unknown data type", "storage=\"DataReal\"", "storage=\"DataFloat\"", "\"DAMPING\"",
     "storage \"DataFloat\" is not a data type"},
    {"size of the type", "storage=\"DataReal\" size=\"4\"", "storage=\"DataReal\" size=\"2\"", "\"DAMPING\"",
     "does not match DataReal (4 bytes)"},
    {"default not a number", "defaultvalue=\"1.0\"", "defaultvalue=\"one\"", "\"DAMPING\"", "is not a number"},
    {"default above the limit", "defaultvalue=\"1.0\"", "defaultvalue=\"40.0\"", "\"DAMPING\"",
     "outside the limits"},
    {"default not packed ASCII", "defaultvalue=\"TAG\"", "defaultvalue=\"T~G\"", "\"TAGNMB\"", "packed ASCII"},
    {"kind of the type", "valuekind=\"string\"", "valuekind=\"number\"", "\"TAGNMB\"", "is not written as number"},
    {"duplicate parameter", "name=\"DAMPING\" storage", "name=\"TAGNMB\" storage", "name=\"TAGNMB\" storage=\"DataReal",
     "\"TAGNMB\" is given twice"},
    {"unknown read command", "defaultvalue=\"TAG\" read=\"0xd00\"", "defaultvalue=\"TAG\" read=\"0xe00\"",
     "\"TAGNMB\"", "read command 0xe00 is not described"},
    {"reply lacks the parameter", "        <Param name=\"DAMPING\" position=\"6\"/>\n", "", "\"DAMPING\"",
     "does not carry it"},
    {"layout past the reply", "replylength=\"10\"", "replylength=\"8\"", "<Param name=\"DAMPING\"",
     "runs past the 8 data bytes of the reply"},
    {"command name and number", "number=\"13\"", "number=\"14\"", "<Command ", "is named 0xe00"},
    {"unknown layout parameter", "<Param name=\"DAMPING\"", "<Param name=\"DAMPNG\"", "<Param name=\"DAMPNG\"",
     "unknown parameter \"DAMPNG\""},
    {"alias to nothing", "</Parameters>", "</Parameters>\n  <Aliases><Alias name=\"DMP\" target=\"NOPE\"/></Aliases>",
     "<Aliases>", "unknown parameter \"NOPE\""},
    {"text in an element", "<Commands>", "<Commands>stray", "<Commands>", "holds text"},
    {"fieldbus path and name", "path=\"MODE_BLK.Target\"", "path=\"MODE_BLK.Actual\"", "<Parameter ",
     "name \"Block[1].MODE_BLK.Actual\"", kSmallFieldbus},
    {"fieldbus block not described", "block=\"1\"", "block=\"2\"", "<Parameter ", "block 2 is not described",
     kSmallFieldbus},
    {"mode bit twice", "mask=\"0x08\"", "mask=\"0x88\"", "name=\"Auto\"", "repeats a name or a bit", kSmallFieldbus},
    {"alias of an alias", "</Aliases>", "<Alias name=\"T2\" target=\"RB_TARGET\"/></Aliases>", "name=\"T2\"",
     "points at the alias", kSmallFieldbus},
    {"fieldbus parameter with a command", "writable=\"true\"", "writable=\"true\" read=\"0x100\"", "<Parameter ",
     "not by command", kSmallFieldbus},
};

// Changing every occurrence is needed for the wrong root: start and end tag are renamed together,
// so the text stays well-formed and the loader gets as far as the root's name. The text to replace
// must not be empty, since an empty string matches at any position.
std::string Mutate(const BrokenCase& c)
{
    std::string text = c.base;
    const std::string from = c.from, to = c.to;
    // The search goes on behind the inserted text. The DOCTYPE cases insert a text that itself
    // holds "<DeviceParameters ", which would otherwise be replaced again without end.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

int LineOf(const std::string& text, const char* marker)
{
    const size_t pos = text.find(marker);
    return pos == std::string::npos ? -1 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
}

// If a base text were refused by itself, the broken cases would be refused for the wrong reason.
// This test tells the two apart.
TEST(BrokenDescription, TheSmallFixtureItselfLoads)
{
    DevCmdSet set;
    CString error;
    EXPECT_TRUE(set.LoadDescriptionText(kSmallDescription, "small.xml", &error)) << error.GetString();
    EXPECT_EQ(set.version()[9], 12);
    // The second load goes into the same set and replaces the first description.
    EXPECT_TRUE(set.LoadDescriptionText(kSmallFieldbus, "small_ff.xml", &error)) << error.GetString();
    EXPECT_EQ(set.GetParameter("RB_TARGET"), set.GetParameter("Block[1].MODE_BLK.Target"));
}

class BrokenDescription : public testing::TestWithParam<BrokenCase> {};

// Runs once for each row of kBroken, from the edit to the check of the error and of the set's
// state.
TEST_P(BrokenDescription, IsRefusedNamingFileAndLine)
{
    const BrokenCase& c = GetParam();
    fwtest::ScratchDir dir;
    const std::string text = Mutate(c);
    // Catches a row whose search text no longer occurs in the base after the base was changed.
    ASSERT_NE(text, c.base) << "the case changes nothing";
    const std::string file = dir.Write("broken.xml", text);
    // The line is taken from the edited text, because an edit can add or remove lines.
    const int line = LineOf(text, c.lineOf);
    ASSERT_GT(line, 0);

    // A refused file leaves the description the set already had.
    DevCmdSet set;
    ASSERT_TRUE(set.LoadDescriptionText(kSmallDescription, "small.xml"));
    CString error;
    EXPECT_FALSE(set.LoadDescription(file.c_str(), &error));
    // The error has to begin with file, line and a colon, such as "broken.xml:2: " with the folder
    // in front. The row's message may stand anywhere after it.
    const std::string prefix = file + ":" + std::to_string(line) + ": ";
    EXPECT_EQ(error.Str().rfind(prefix, 0), 0u) << "expected \"" << prefix << "...\", got \"" << error.Str() << "\"";
    EXPECT_NE(error.Find(c.message), -1) << error.GetString();
    ASSERT_TRUE(set.IsLoaded());
    // The path is still that of the first load, so neither the name nor the parameters of the
    // refused file have got into the set.
    EXPECT_EQ(set.description()->path, "small.xml");
    EXPECT_NE(set.GetParameter("DAMPING"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixture, BrokenDescription, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenCase>& i) {
                             // Test names may not hold blanks: "mismatched tag" becomes
                             // mismatched_tag.
                             std::string n = i.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// These refusals do not come from a faulty element, so no exact line is expected.
TEST(BrokenDescription, MissingEmptyAndOversizedFiles)
{
    fwtest::ScratchDir dir;
    DevCmdSet set;
    CString error;
    // The suffix is added to the path of a written file, which gives a name in an existing folder
    // for a file that does not exist.
    const std::string missing = dir.Write("x.xml", "") + ".absent";
    EXPECT_FALSE(set.LoadDescription(missing.c_str(), &error));
    EXPECT_EQ(error.Find(missing.c_str()), 0) << error.GetString();
    EXPECT_NE(error.Find("cannot be read"), -1);

    EXPECT_FALSE(set.LoadDescription(dir.Write("empty.xml", "").c_str(), &error));
    EXPECT_NE(error.Find("empty.xml:"), -1) << error.GetString();

    // One byte more than the limit. The content is only blanks, so the message also shows that the
    // size is reported and not the missing XML.
    const std::string huge(DevDescriptionLoader::kMaxFileBytes + 1, ' ');
    EXPECT_FALSE(set.LoadDescriptionText(huge, "huge.xml", &error));
    EXPECT_NE(error.Find("huge.xml: the device description is larger than"), -1) << error.GetString();
    // No load in this test succeeded, so the set must still be without a description.
    EXPECT_FALSE(set.IsLoaded());
}

}  // namespace

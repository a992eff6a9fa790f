// The parameter-file check of QLM730: the "__" copy of every file the framework loads, and the
// conversion of HART 5 files into the instance once the engineer agrees. The HART 5 files are
// made here, in the layout of the parameter files (three lines per variable).
#include <filesystem>
#include <string>
#include <vector>

#include "dtm_fixture.h"
#include "platform/win32/fileio.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;
using OrvFDT::DevParam;
using OrvFDT::DTMBO;

// One variable element of a parameter file. The attribute field names the attribute of fdt:Value
// that carries the value, "number", "index" or "string" in these tests, and the value is kept as
// text.
struct Variable {
    std::string name, storage, attribute, value;
};

// The texts go in without XML escaping, so names and values must not hold quotes, ampersands or
// angle brackets. The line layout counts too: tests compare whole copies with text built here.
std::string Lines(const Variable& v)
{
    return "    <fdt:DtmVariable name=\"" + v.name + "\" storage=\"" + v.storage + "\">\n      <fdt:Value " +
           v.attribute + "=\"" + v.value + "\"/>\n    </fdt:DtmVariable>\n";
}

// A parameter file of the given device type and version holding the variables.
std::string ParameterFile(const std::string& deviceType, const std::string& version, const std::vector<Variable>& vars)
{
    // The device type and the version stand on lines of their own, because the check can stop
    // between them. The three spaces before version= put it at offset 45, beyond the column 30
    // that the version test works around.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<fdt:DtmParameter xmlns:fdt=\"urn:orvfdt:dtmparameter:1\" formatVersion=\"1\">\n"
                    "  <fdt:DtmInit tag=\"LT-5\" deviceId=\"0004711\" slaveAddress=\"0\" datasetState=\"default\" "
                    "storageState=\"notSaved\"/>\n"
                    "  <fdt:DtmDeviceType deviceTypeId=\"" +
                    deviceType +
                    "\" manufacturerId=\"0xE0F0\" subDeviceType=\"12\" busCategory=\"2\">\n"
                    "    <fdt:DeviceRevision deviceRevision=\"1\"   version=\"" +
                    version + "\"/>\n  </fdt:DtmDeviceType>\n  <fdt:DtmVariables>\n";
    // The order of the vector is the order in the file, which the tests use to put one variable
    // before another. An empty vector gives a DtmVariables element with nothing in it.
    for (const Variable& v : vars)
        s += Lines(v);
    return s + "  </fdt:DtmVariables>\n</fdt:DtmParameter>\n";
}

const Variable kTag{"TAGNMB", "PackedAc08", "string", "LT-5"};
// All eight bits are set, so the converted value shows exactly which bits are kept: 255 & 0xF2 =
// 242.
const Variable kFaults{"FAULTS", "DataByte1", "number", "255"};

// An ALMLEVEL text of the HART 5 generation: 16 levels, each followed by a comma.
const char* const kAlarmText = "0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,";
// The 32 bytes expected from the 16 levels of kAlarmText. The fourteen 8s can only come from level
// 8, as no other level has that value. Bytes 1 and 26 to 31 are the same for the short text "7,x"
// further down, so they do not follow the levels.
const std::vector<BYTE> kAlarmLevels = {0, 4, 4, 5, 2, 6, 3, 5, 4, 0, 3, 3, 8, 8, 8, 8,
                                        8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6, 6, 6, 4, 4};

// Gives each test a fresh DTM in a scripted frame, with helpers that write a file, run the check
// on it and read back the copy and the instance's parameters.
class MigrationTest : public RegisteredModule {
protected:
    // The order matters: the base class sets up first, then the DTM is created, initialised with
    // InitNew and given the frame's container. A failed ASSERT here is fatal, so the test body is
    // not run on a half-made instance.
    void SetUp() override
    {
        RegisteredModule::SetUp();
        dtm = Create<IDtm>(CLSID_QLM730);
        // A plain pointer obtained from the DTM. It is not counted, so it must not be used once
        // dtm has been released.
        bo = Framework(dtm);
        CComQIPtr<IPersistStreamInit> persist(dtm);
        ASSERT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(dtm->Environment(CComBSTR("LT-101"), frame->Container(), &ok), S_OK);
    }
    void TearDown() override
    {
        // Released by hand because the member's destructor would run only after TearDown, when the
        // base class has already done its own cleanup.
        dtm.Release();
        RegisteredModule::TearDown();
    }
    // Writing the same name again replaces the earlier content, so the cases of a loop can share
    // one file name.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(orvplat::WriteFileAtomic(path, text));
        return path;
    }
    // The result of ReadFile is dropped: the text starts empty, and a test that must tell a
    // missing file from an empty one has to ask the file system.
    static std::string Read(const std::string& path)
    {
        std::string text;
        orvplat::ReadFile(path, text);
        return text;
    }
    // Runs the check on a file; its answer, the path it gives back in *copy.
    bool Check(const std::string& path, std::string* copy = nullptr)
    {
        // The check rewrites the string it is given, from the source path to the path of the copy.
        // The tests expect that new path after a refusal as well as after a success.
        CString p(path.c_str());
        const bool answer = bo->OnDTMBOXmlFileCheck(p);
        if (copy)
            *copy = p.GetString();
        return answer;
    }
    // Goes through VT_R8 so that byte, long and real parameters can be compared in the same way,
    // whatever type the variant holds.
    double Number(const char* name)
    {
        CComVariant d;
        EXPECT_EQ(VariantChangeType(&d, &bo->GetParameter(name)->variantvalue(), 0, VT_R8), S_OK) << name;
        return d.dblVal;
    }
    std::vector<BYTE> Bytes(const char* name)
    {
        // A value that is no byte array gives an empty vector, so a comparison with 32 expected
        // bytes fails instead of reading the wrong variant member.
        const VARIANT& v = bo->GetParameter(name)->variantvalue();
        std::vector<BYTE> out;
        if (v.vt != (VT_ARRAY | VT_UI1))
            return out;
        // The loop index serves directly as the array index, which relies on one dimension with a
        // lower bound of 0.
        for (LONG i = 0; i < static_cast<LONG>(v.parray->rgsabound[0].cElements); ++i) {
            BYTE b = 0;
            SafeArrayGetElement(v.parray, &i, &b);
            out.push_back(b);
        }
        return out;
    }
    // The frame keeps its records for the whole test, so a loop has to compare with the count
    // taken before each call.
    size_t Questions() const { return frame->Details("question").size(); }

    // Made together with the fixture, before SetUp runs, because SetUp passes its container to the
    // DTM.
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    CComPtr<IDtm> dtm;
    DTMBO* bo = nullptr;
};

TEST_F(MigrationTest, AFileOfTheCurrentDeviceTypeIsCopiedUnchangedBesideItself)
{
    // The instance's own default file went through it when the instance was made.
    const std::filesystem::path product = std::filesystem::path(DTM_MODULE).parent_path() / "sdrx730";
    EXPECT_EQ(Read((product / "__def734sa_h").string()), Read((product / "def734sa_h").string()));

    struct Case {
        const char* what;
        std::string text;
        // Empty means that the copy must equal the source text byte for byte.
        std::string copy;
    } cases[] = {
        {"current device type", ParameterFile("16135", "8", {kTag, kFaults}), ""},
        {"device type 50 is no HART 5 marker", ParameterFile("50", "8", {kTag, kFaults}), ""},
        {"a last line without a line end gets one", "<a>\n<b/>", "<a>\n<b/>\n"},
        {"carriage returns stay", "<a>\r\n<b/>\r\n", ""},
    };
    for (const Case& c : cases) {
        // Each round uses the same name, so the copy of the round before must be replaced and not
        // added to.
        const std::string path = Write("file.xml", c.text);
        std::string copy;
        EXPECT_TRUE(Check(path, &copy)) << c.what;
        EXPECT_EQ(copy, m_dir + "/__file.xml");
        EXPECT_EQ(Read(copy), c.copy.empty() ? c.text : c.copy) << c.what;
    }
    // None of the four files may ask the engineer anything. Device type 50 matters here: it begins
    // with the 5 that marks a HART 5 file, so a comparison of the first digit alone would ask.
    EXPECT_EQ(Questions(), 0u);
    // A file that cannot be read reads as empty: no copy, not even an earlier one.
    Write("__missing.xml", "an earlier copy");
    std::string copy;
    // A missing source still lets the load go on, but the stale copy has to go, or old data could
    // be taken for the current file.
    EXPECT_TRUE(Check(m_dir + "/missing.xml", &copy));
    EXPECT_EQ(copy, m_dir + "/__missing.xml");
    EXPECT_FALSE(std::filesystem::exists(copy));
    // A name without a folder: the copy's name starts with the "__".
    CString bare("nofolder.xml");
    // Only the name is of interest, so the answer is ignored. The removal below keeps the working
    // folder free of a copy and does no harm if there is none.
    bo->OnDTMBOXmlFileCheck(bare);
    EXPECT_EQ(bare, "__nofolder.xml");
    std::filesystem::remove("__nofolder.xml");
}

TEST_F(MigrationTest, TheEngineerDecidesAndASisterProductFileIsRefused)
{
    // The expected copies are cut from this one text: marker is where the device type line starts,
    // version where the revision line starts.
    const std::string head = ParameterFile("5", "7", {});
    const size_t marker = head.find("  <fdt:DtmDeviceType");
    const size_t version = head.find("    <fdt:DeviceRevision");
    // The device type line with 5 replaced by 16135. The piece taken from head runs up to the
    // revision line and so brings the line end with it.
    const std::string converted = head.substr(0, marker) + "  <fdt:DtmDeviceType deviceTypeId=\"16135\"" +
                                  head.substr(head.find(" manufacturerId"), version - head.find(" manufacturerId"));
    struct Case {
        const char* what;
        const char* answer;
        const char* version;
        bool result;
        // A refused file leaves a copy that ends before the line that stopped it: "no" stops
        // before the device type line, version 5 after the converted device type line but before
        // the revision line. Empty stands for the complete converted file.
        std::string copy;  // what the copy holds
        const char* message;
    } cases[] = {
        {"no", "no", "7", false, head.substr(0, marker), nullptr},
        {"yes, version 5", "yes", "5", false, converted,
         "The HART5 device is a Kordane device, cloning to a Sondrix device is not supported!"},
        {"yes, version 6", "yes", "6", true, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer must be in the script before Check runs, because the question is asked during
        // the call.
        ASSERT_TRUE(frame->script.Add(std::string("HART5 = ") + c.answer));
        const size_t questions = Questions();
        const size_t messages = frame->Details("message").size();
        std::string copy;
        EXPECT_EQ(Check(Write("lt5.xml", ParameterFile("5", c.version, {})), &copy), c.result);
        ASSERT_EQ(Questions(), questions + 1);
        EXPECT_EQ(frame->Details("question").back(), "You are using data from a HART5 device. Do you want to continue?");
        if (c.message) {
            ASSERT_EQ(frame->Details("message").size(), messages + 1);
            EXPECT_EQ(frame->Details("message").back(), c.message);
        }
        EXPECT_EQ(copy, m_dir + "/__lt5.xml");
        // The revision line is spelled out because head was made with version 7 while this case
        // has 6. The check changes the device type and leaves the version as it was.
        const std::string expected =
            c.copy.empty() ? converted + "    <fdt:DeviceRevision deviceRevision=\"1\"   version=\"6\"/>\n" +
                                 head.substr(head.find("  </fdt:DtmDeviceType>"))
                           : c.copy;
        EXPECT_EQ(Read(copy), expected);
    }
}

TEST_F(MigrationTest, TheVersionIsTakenFromItsColumnOrElseFromAnywhereOnTheLine)
{
    struct Case {
        const char* what;
        // In the layout of ParameterFile version= stands at offset 45; in the short lines it
        // stands at 20, so a search that begins at column 30 misses it and has to fall back to the
        // whole line.
        std::string line;
        bool refused;
    } cases[] = {
        {"at its column", "    <fdt:DeviceRevision deviceRevision=\"1\"   version=\"5\"/>", true},
        {"before column 30", "<fdt:DeviceRevision version=\"4\"/>", true},
        {"before column 30, current", "<fdt:DeviceRevision version=\"9\"/>", false},
        // Not the version line: the next one is.
        {"without a value", "<fdt:Note version=/>\n<fdt:DeviceRevision version=\"5\"/>", true},
        {"with an empty value", "<fdt:Note version=\"\"/>\n<fdt:DeviceRevision version=\"8\"/>", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(frame->script.Add("yes"));
        const std::string text = "<fdt:DtmDeviceType deviceTypeId=\"5\">\n" + c.line + "\n<rest/>\n";
        std::string copy;
        EXPECT_EQ(Check(Write("v.xml", text), &copy), !c.refused) << c.what;
        // Copying ends at a refusal, so the line after the version reaches the copy exactly when
        // the file is accepted.
        EXPECT_EQ(Read(copy).find("<rest/>") == std::string::npos, c.refused) << c.what;
    }
}

TEST_F(MigrationTest, EachRuleConvertsItsValueIntoTheInstanceAndTheElementLeavesTheCopy)
{
    struct Expect {
        const char* name;
        double value;
    };
    struct Case {
        const char* what;
        // The order inside a case matters: FSLEVEL changes FSCTRL and may come before or after it.
        // With 1 and 20.0 the result is 1 | 2 = 3; with 20.5 first and then 0 it is 0 | 2 = 2. 257
        // is 0x101, whose low byte is 1.
        std::vector<Variable> vars;
        std::vector<Expect> expect;
    } cases[] = {
        {"FAULTS keeps the bits of the current generation", {kFaults}, {{"FAULTS", 242}}},
        {"FSCTRL takes the low byte", {{"FSCTRL", "DataByte1", "index", "257"}}, {{"FSCTRL", 1}}},
        {"an FSLEVEL above 16 mA sets bit 1 of FSCTRL",
         {{"FSCTRL", "DataByte1", "index", "1"}, {"FSLEVEL", "DataReal", "number", "20.0"}},
         {{"FSCTRL", 3}, {"FSLEVEL", 0}}},
        {"an FSLEVEL of 16 mA leaves FSCTRL",
         {{"FSCTRL", "DataByte1", "index", "1"}, {"FSLEVEL", "DataReal", "number", "16.0"}},
         {{"FSCTRL", 1}, {"FSLEVEL", 0}}},
        {"FSLEVEL before FSCTRL",
         {{"FSLEVEL", "DataReal", "number", "20.5"}, {"FSCTRL", "DataByte1", "index", "0"}},
         {{"FSCTRL", 2}, {"FSLEVEL", 0}}},
        {"unit 240 becomes 68",
         {{"OUT_UNIT", "DataByte1", "index", "240"}, {"EGUUSL", "DataByte1", "index", "240"},
          {"EGUULRV", "DataByte1", "index", "240"}, {"EGUDEST", "DataByte1", "index", "240"}},
         {{"OUT_UNIT", 68}, {"EGUUSL", 68}, {"EGUULRV", 68}, {"EGUDEST", 68}}},
        {"other units stay", {{"OUT_UNIT", "DataByte1", "index", "241"}}, {{"OUT_UNIT", 241}}},
        {"square root becomes linear", {{"CHARPV", "DataByte1", "index", "1"}}, {{"CHARPV", 0}}},
        {"other characterizations stay", {{"CHARPV", "DataByte1", "index", "253"}}, {{"CHARPV", 253}}},
        {"a listed variable without a rule is only dropped", {{"SERNO", "DataLong", "number", "5"}},
         {{"SERNO", 10111745}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every parameter first gets a value that the conversion must change, so a result left
        // from an earlier case cannot pass. SERNO is the reverse: it is preset to the expected
        // number, which the 5 in the file must not replace.
        for (const Expect& e : c.expect)
            ASSERT_TRUE(bo->GetParameter(e.name)->variantvalue(
                CComVariant(e.name == std::string("FSLEVEL") ? 9.0 : e.name == std::string("SERNO") ? 10111745.0 : 99.0)));
        ASSERT_TRUE(frame->script.Add("yes"));
        // The tag is not converted, so its element must stay while all three lines of the others
        // disappear.
        std::vector<Variable> vars = {kTag};
        vars.insert(vars.end(), c.vars.begin(), c.vars.end());
        std::string copy;
        ASSERT_TRUE(Check(Write("lt5.xml", ParameterFile("5", "7", vars)), &copy));
        EXPECT_EQ(Read(copy), ParameterFile("16135", "7", {kTag}));
        for (const Expect& e : c.expect)
            EXPECT_DOUBLE_EQ(Number(e.name), e.value) << e.name;
    }

    ASSERT_TRUE(frame->script.Add("yes"));
    ASSERT_TRUE(Check(Write("lt5.xml", ParameterFile("5", "7", {{"ALMLEVEL", "DataByte32", "string", kAlarmText}}))));
    EXPECT_EQ(Bytes("ALMLEVEL"), kAlarmLevels);
    // Short or odd texts count missing levels as 0.
    ASSERT_TRUE(frame->script.Add("yes"));
    // Level 0 is 7 and lands in bytes 0 and 9; "x" and the fourteen missing levels count as 0.
    // What remains are the bytes that do not depend on the text: 4 at byte 1 and 6, 6, 6, 6, 4, 4
    // at the end.
    ASSERT_TRUE(Check(Write("lt5.xml", ParameterFile("5", "7", {{"ALMLEVEL", "DataByte32", "string", "7,x"}}))));
    EXPECT_EQ(Bytes("ALMLEVEL"), (std::vector<BYTE>{7, 4, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 4, 4}));
}

TEST_F(MigrationTest, AValueOnALaterLineOfItsElementAndAnElementOnOneLineAreConverted)
{
    // The header comes from ParameterFile, cut before the closing DtmVariables tag, and the
    // elements are written by hand to leave the three-line layout. The tag comes last to show that
    // dropping an element on one line does not swallow the lines after it.
    const std::string text = ParameterFile("5", "7", {}).substr(0, ParameterFile("5", "7", {}).find("  </fdt:DtmVariables>")) +
                             "    <fdt:DtmVariable name=\"FAULTS\" storage=\"DataByte1\">\n"
                             "      <fdt:Comment text=\"first\"/>\n"
                             "      <fdt:Value number=\"253\"/>\n"
                             "    </fdt:DtmVariable>\n"
                             "    <fdt:DtmVariable name=\"CHARPV\" storage=\"DataByte1\"><fdt:Value index=\"1\"/></fdt:DtmVariable>\n" +
                             Lines(kTag) + "  </fdt:DtmVariables>\n</fdt:DtmParameter>\n";
    // Preset to a value other than 0, so that the 0 expected below can only come from the
    // conversion.
    ASSERT_TRUE(bo->GetParameter("CHARPV")->variantvalue(CComVariant(BYTE(253))));
    ASSERT_TRUE(frame->script.Add("yes"));
    std::string copy;
    ASSERT_TRUE(Check(Write("lt5.xml", text), &copy));
    // 0xFD & 0xF2 = 0xF0, which is 240: the value is found even though a comment line stands
    // between it and the opening tag.
    EXPECT_DOUBLE_EQ(Number("FAULTS"), 253 & 0xF2);
    EXPECT_DOUBLE_EQ(Number("CHARPV"), 0);
    EXPECT_EQ(Read(copy), ParameterFile("16135", "7", {kTag}));
}

TEST_F(MigrationTest, AMissingVariableLeavesEveryLaterOneConvertedAndAnyOtherNameInTheCopy)
{
    // The variables in the order of the list without SENTYP, and others between them.
    const Variable unitText{"OUT_UNIT_DESC", "DataChar9", "string", "m"};
    const std::vector<Variable> listed = {
        {"DEVTYPEID", "DataByte1", "number", "5"},   {"SERNO", "DataLong", "number", "77"},
        {"EGUUSL", "DataByte1", "index", "240"},     {"XFERFCT", "DataByte1", "index", "0"},
        {"EGUULRV", "DataByte1", "index", "240"},    kFaults,
        {"FSCTRL", "DataByte1", "index", "0"},       {"FSLEVEL", "DataReal", "number", "21.0"},
        {"EGUSRC", "DataByte1", "index", "1"},       {"EGUDEST", "DataByte1", "index", "240"},
        {"DIAEXT", "DataByte1", "index", "1"},       {"DVENTMAT", "DataByte1", "index", "1"},
        {"SEALTYP", "DataByte1", "index", "1"},      {"SEALFF", "DataByte1", "index", "1"},
        {"SEALIMAT", "DataByte1", "index", "1"},     {"PROCONN", "DataByte1", "index", "1"},
        {"CAPTYP", "DataByte1", "index", "1"},       {"LFREQ", "DataByte1", "index", "1"},
        {"CHARPV", "DataByte1", "index", "1"},       {"UXMTREGU", "DataByte1", "index", "1"},
        {"UXMTRVAR", "DataByte1", "index", "1"},     {"LXMTREGU", "DataByte1", "index", "1"},
        {"LXMTRVAR", "DataByte1", "index", "1"},     {"ALMLIMIT", "DataByte1", "index", "1"},
        {"OUT_UNIT", "DataByte1", "index", "240"},   {"ALMLEVEL", "DataByte32", "string", kAlarmText},
    };
    std::vector<Variable> vars = {kTag};
    // The text variable goes between OUT_UNIT and ALMLEVEL. Its name begins with OUT_UNIT, so it
    // stays in the copy only if names are compared in full, and ALMLEVEL after it must still be
    // converted.
    for (const Variable& v : listed) {
        vars.push_back(v);
        if (v.name == "OUT_UNIT")
            vars.push_back(unitText);
    }
    // Read before the check, because the file carries a DEVTYPEID of 5 that must be dropped
    // without reaching the instance.
    const BYTE before = static_cast<BYTE>(Number("DEVTYPEID"));
    ASSERT_TRUE(frame->script.Add("yes"));
    std::string copy;
    ASSERT_TRUE(Check(Write("lt5.xml", ParameterFile("5", "7", vars)), &copy));
    EXPECT_EQ(Read(copy), ParameterFile("16135", "7", {kTag, unitText}));
    struct Expect {
        const char* name;
        double value;
    } expect[] = {{"EGUUSL", 68}, {"EGUULRV", 68}, {"FAULTS", 242}, {"FSCTRL", 2}, {"FSLEVEL", 0},
                  {"EGUDEST", 68}, {"CHARPV", 0},  {"OUT_UNIT", 68}, {"DEVTYPEID", static_cast<double>(before)}};
    for (const Expect& e : expect)
        EXPECT_DOUBLE_EQ(Number(e.name), e.value) << e.name;
    EXPECT_EQ(Bytes("ALMLEVEL"), kAlarmLevels);
    EXPECT_NE(Number("SERNO"), 77);
}

TEST_F(MigrationTest, ACopyThatCannotBeWrittenStopsTheLoad)
{
    // A file of the current device type asks nothing, so no answer is scripted and the failed
    // write is the only reason to stop.
    const std::string path = Write("lt5.xml", ParameterFile("16135", "8", {kTag}));
    // A folder of the copy's name, with something in it, cannot be replaced by a file.
    std::filesystem::create_directories(m_dir + "/__lt5.xml/keep");
    std::string copy;
    EXPECT_FALSE(Check(path, &copy));
    EXPECT_EQ(copy, m_dir + "/__lt5.xml");
    ASSERT_EQ(frame->Details("message").size(), 1u);
    EXPECT_NE(frame->Details("message")[0].find("cannot be copied to " + copy), std::string::npos);
    EXPECT_TRUE(bo->GetAppInfo()->GetErrorInstance()->_IsError());

    CComQIPtr<IDtmOrvBO> orv(dtm);
    // The load runs the same check and must turn its refusal into an error code. The tag of the
    // instance then stays SDRX730 instead of becoming LT-5.
    EXPECT_EQ(orv->LoadDefaultFromFile(nullptr, CComBSTR(path.c_str()), VARIANT_FALSE), FDT_E_PRODUCTFILE);
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "SDRX730");
}

TEST_F(MigrationTest, AHart5FileLoadsIntoTheInstanceOnlyWhenTheEngineerAgrees)
{
    const std::string path = Write("lt5.xml", ParameterFile("5", "7", {{"DEVTYPEID", "DataByte1", "number", "5"},
                                                                       kTag,
                                                                       kFaults,
                                                                       {"OUT_UNIT", "DataByte1", "index", "240"}}));
    CComQIPtr<IDtmOrvBO> orv(dtm);
    // The same source file is loaded twice, and the refusal must leave both the instance and the
    // source fit for the second attempt, which needs an answer of its own.
    ASSERT_TRUE(frame->script.Add("no"));
    EXPECT_EQ(orv->LoadDefaultFromFile(nullptr, CComBSTR(path.c_str()), VARIANT_FALSE), FDT_E_PRODUCTFILE);
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "SDRX730");

    ASSERT_TRUE(frame->script.Add("yes"));
    // Neither the 240 of the file nor the expected 68, so the result proves that the conversion
    // took place.
    ASSERT_TRUE(bo->GetParameter("OUT_UNIT")->variantvalue(CComVariant(BYTE(57))));
    ASSERT_EQ(orv->LoadDefaultFromFile(nullptr, CComBSTR(path.c_str()), VARIANT_FALSE), S_OK)
        << bo->GetLastErrorText().GetString();
    // The tag comes in with the load itself, while FAULTS and OUT_UNIT are set by the check and
    // their elements leave the copy. The load must therefore not reset parameters that it does not
    // find.
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "LT-5");
    EXPECT_DOUBLE_EQ(Number("FAULTS"), 242);
    EXPECT_DOUBLE_EQ(Number("OUT_UNIT"), 68);
    EXPECT_DOUBLE_EQ(Number("DEVTYPEID"), 7);  // the DTM's own, not the HART 5 device type
}

}  // namespace

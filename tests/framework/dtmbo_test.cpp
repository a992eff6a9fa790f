// The framework business object on the product's files: life cycle, the data set in a stream,
// parameter documents, the maker interface's parameter model and the framework defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/bo/dtmbostream.h"
#include "framework/orvfdt.h"
#include "framework_fixture.h"
#include "platform/com/cocreate.h"
#include "platform/win32/clock.h"
#include "platform/win32/fileio.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

using namespace OrvFDT;

namespace {

// Two class ids that differ in the last byte alone, 01 against 02. A TestBO takes the first by
// default. The stream test saves one data set under the second, so that a stream which is whole
// and well formed is still refused for the class it was saved for.
inline constexpr CLSID kClassA = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
inline constexpr CLSID kClassB = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};

// A business object of a class that overrides only what the framework cannot know; the
// hooks it passes through are recorded.
class TestBO : public DTMBO {
public:
    // The information file decides the bus: the default gives a HART business object, and tests
    // that need the other bus pass the beamlink2 file. The class id is kept in the object because
    // GetCLSID hands out a reference.
    explicit TestBO(const char* info = "sdrx730\\qlm730hartDtmInformation.xml", const CLSID& clsid = kClassA)
        : m_infoFile(info), m_clsid(clsid)
    {
    }
    // This and the overrides below give neutral answers: no text found, no window, no module and
    // no resource manager. The tests therefore run on what the framework reads from the product's
    // files and on its own defaults.
    bool LoadString(int, CString&) override { return false; }
    int QueryExtension(int, int) override { return 0; }
    bool CheckCommand(int) override { return true; }
    bool CheckCommandIndex(int, BYTE, bool) override { return false; }
    HWND GetMsgWindow() override { return nullptr; }
    CComModule* GetModule() override { return nullptr; }
    // The reference points into this object, so a caller may use it no longer than the object
    // lives.
    const CLSID& GetCLSID() override { return m_clsid; }
    ResourceManager* GetResourceManager() override { return nullptr; }
    DTMResourceDLLList* GetResourceDLLList() override { return nullptr; }
    CString OnDTMBOGetDtmInformationFile() override { return m_infoFile; }

    // The name is recorded before the base method runs, so hooks that the base calls in turn come
    // after it in the list. Recording afterwards would reverse the order the tests compare.
    void OnDTMBOInitialize() override
    {
        hooks.push_back("Initialize");
        DTMBO::OnDTMBOInitialize();
    }
    bool OnDTMBOLoadDefaults() override
    {
        hooks.push_back("LoadDefaults");
        return DTMBO::OnDTMBOLoadDefaults();
    }
    // Recorded without a call to the base, unlike the two hooks above; the tests check here merely
    // that the framework asks.
    void OnDTMBOCParameterDescription() override { hooks.push_back("CParameterDescription"); }
    // Stands for the device class's check of the sensor at connect. The result follows
    // sensorMismatch, and on a mismatch the message is completed with the two sensor codes, 76
    // first and 12 second.
    bool OnDTMBOCommunicationSetCheck(CString& message) override
    {
        hooks.push_back("CommunicationSetCheck");
        // The message is the format on the way in and the text on the way out, so
        // FormatTwoUnsigned has to be done with the format before it writes the result. A format
        // without exactly two %u would leave the message as it came, and the connect test would
        // then find "%u" in the dialog.
        if (sensorMismatch)
            FormatTwoUnsigned(message, 76, 12, message);
        // False does not end the connect by itself: the user is asked with the message, "no"
        // leaves the object offline and "yes" lets it go on to OnDTMBOCommunicationSet.
        return !sensorMismatch;
    }
    bool OnDTMBOCommunicationSet() override
    {
        hooks.push_back("CommunicationSet");
        return true;
    }
    // The request id and its text go into one entry, such as "CommRequestDone 1 Reading", so one
    // comparison checks both.
    bool OnDTMBOCommRequestDone(int requestId, CString text) override
    {
        hooks.push_back("CommRequestDone " + std::to_string(requestId) + " " + text.GetString());
        return true;
    }
    bool OnDTMBODisconnectDone() override
    {
        hooks.push_back("DisconnectDone");
        return true;
    }
    // Appends one fixed entry. The current level and the historical level differ on purpose: a
    // mix-up of the two on the way to GetDeviceStatusEntry would show.
    eStatusFlag OnDTMBOGetDeviceStatus(std::list<DTMErrorDescription>& entries, CString) override
    {
        DTMErrorDescription e;
        e.number = 4;
        e.name = "Sensor failure";
        e.currentLevel = statusFailure;
        e.historicalLevel = statusCheck;
        e.description = "The sensor does not answer.";
        entries.push_back(e);
        return fdtStatusError;
    }
    // Has to be set before Connect, which runs the check. Left false, the connect goes through
    // without a question.
    bool sensorMismatch = false;
    // Just the last part of the path is recorded, so the expected lists do not depend on the
    // folder of the installation. The base still gets the full path and decides.
    bool OnDTMBOXmlFileCheck(CString& path) override
    {
        hooks.push_back("XmlFileCheck " + std::filesystem::path(path.GetString()).filename().string());
        return DTMBO::OnDTMBOXmlFileCheck(path);
    }

    // The recorded calls in the order they came. Nothing empties the list by itself, so a test
    // that looks at one step clears it before that step.
    std::vector<std::string> hooks;

private:
    CString m_infoFile;
    CLSID m_clsid;
};

// A business object of no module finds the product folder beside the test program.
class DTMBOTest : public ::testing::Test {
protected:
    // A frame's container for the tests that look at no frame.
    static IFdtContainer* AnyFrame()
    {
        // One frame, made at the first call and held by the static pointer until the program ends,
        // which keeps the returned raw container pointer valid. What it records runs together over
        // the tests that share it, so a test that checks frame events makes a frame of its own.
        static const CComPtr<testframe::Frame> frame = testframe::Frame::New();
        return frame->Container();
    }
    // Takes a new object to dtmboConfigured in the order the state checks demand: the data set
    // first, then Environment with the tag "TT-101". A failed ASSERT leaves this function but not
    // the calling test, which then goes on with a half-made object.
    static void Configure(DTMBO& bo, IFdtContainer* container = nullptr)
    {
        // Called by hand because the object is a plain C++ variable; ATL would call it from
        // CreateInstance of a CComObject.
        ASSERT_EQ(bo.OnFinalConstruct(), S_OK);
        ASSERT_EQ(bo.IPersist_InitNew(), S_OK) << bo.GetLastErrorText().GetString();
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(bo.IDtm_Environment(CComBSTR("TT-101"), container ? container : AnyFrame(), &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }
    // Returns the data set as bytes. TRUE asks the object to clear its dirty mark, so a caller
    // that wants to see the mark has to ask IPersist_IsDirty before it saves.
    static std::string Save(DTMBO& bo)
    {
        IStream* stream = nullptr;
        EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        EXPECT_EQ(bo.IPersist_Save(stream, TRUE), S_OK);
        std::string bytes;
        // The content is copied out before the release: the stream was created with TRUE, so its
        // memory goes with the last reference.
        orvplat::MemoryStreamContent(stream, bytes);
        stream->Release();
        return bytes;
    }
    // Hands the result back instead of asserting S_OK, because the tests of refused streams expect
    // an error here.
    static HRESULT Load(DTMBO& bo, const std::string& bytes)
    {
        IStream* stream = nullptr;
        EXPECT_EQ(orvplat::CreateMemoryStream(bytes.data(), bytes.size(), &stream), S_OK);
        const HRESULT hr = bo.IPersist_Load(stream);
        stream->Release();
        return hr;
    }
    static CString Text(DTMBO& bo, const char* name)
    {
        BSTR b = nullptr;
        EXPECT_EQ(bo.IDtmOrvBO_getParameterAsString(nullptr, CComBSTR(name), &b), S_OK) << name;
        CString s(b);
        SysFreeString(b);
        return s;
    }
    // Two answers have to be checked. The call returns S_OK even for a value it refuses; the
    // refusal shows in ok, with its reason in why. Testing the HRESULT alone would let a rejected
    // value pass as set.
    static void Set(DTMBO& bo, const char* name, const char* text)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        BSTR why = nullptr;
        ASSERT_EQ(bo.IDtmOrvBO_setParameterAsString(nullptr, CComBSTR(name), CComBSTR(text), &why, &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE) << name << ": " << CString(why).GetString();
        SysFreeString(why);
    }
};

// The handles of the fieldbus operations are 32 bits wide on every platform: a device class
// overrides them with LONG, never with the C type long.
static_assert(std::is_same_v<decltype(&DTMBO::GetSystemMgmDir), bool (DTMBO::*)(LONG, const char*)>);
static_assert(std::is_same_v<decltype(&DTMBO::GetNetworkMgmDir), bool (DTMBO::*)(LONG, const char*)>);
// Comparing the member pointer types fixes the return type and the way the arguments are passed as
// well. The tag is the last argument and a reference, through which an override returns its
// result; the block above it is passed by value.
static_assert(
    std::is_same_v<decltype(&DTMBO::GetVfdTagFromProtocolID), bool (DTMBO::*)(LONG, CString, CString&)>);

// Calls the framework's own versions, none of which TestBO overrides. They report no handle, an
// empty text or false, so a device class has to override just the operations its bus offers.
TEST_F(DTMBOTest, FrameworkDefaultsOfTheFieldbusAndInheritanceOperations)
{
    TestBO bo;
    // The text is filled beforehand so that a default which cleared its output would be seen: a
    // refused lookup has to leave the caller's value alone.
    CString tag("kept");
    EXPECT_FALSE(bo.GetVfdTagFromProtocolID(7, "proto", tag));
    EXPECT_EQ(tag, "kept");
    CString block("b"), param("p");
    bo.GetBlockParam(3, block, param);
    EXPECT_EQ(block, "b");
    EXPECT_EQ(param, "p");
    LONG device = 5;
    std::vector<LONG> handles;
    CStringList devices, protocols;
    EXPECT_EQ(bo.GetDDEngineNDTHandles(), 0);
    EXPECT_EQ(bo.GetDDEngineDevHandle(), 0);
    EXPECT_EQ(bo.GetDTHandleFromDevTag("x"), 0);
    EXPECT_TRUE(bo.GetFFDevTag().IsEmpty());
    EXPECT_TRUE(bo.GetDevTagFromSubdeviceString("x").IsEmpty());
    EXPECT_TRUE(bo.GetSystemVfdTag().IsEmpty());
    EXPECT_FALSE(bo.GetFFDeviceFromDevTag("x", device));
    EXPECT_FALSE(bo.GetAllVFDHandles(handles));
    EXPECT_FALSE(bo.GetAllFBlockHandles(handles));
    EXPECT_FALSE(bo.GetSystemMgmDir(1, "x"));
    EXPECT_FALSE(bo.GetNetworkMgmDir(1, "x"));
    EXPECT_FALSE(bo.GetSuppBTMProtocols("p", devices, protocols));
    EXPECT_FALSE(bo.GetLiveBlocks(3));
    EXPECT_EQ(bo.SecurityInheritance(), unlocked);
    EXPECT_EQ(bo.DownloadBehInheritance(), unlocked);
    EXPECT_EQ(bo.UploadBehInheritance(), unlocked);
    EXPECT_EQ(bo.InitialDownloadBehaviour(), onlyIfChanged);
    EXPECT_EQ(bo.InitialUploadBehaviour(), uploadEveryTime);
}

TEST_F(DTMBOTest, TwoUnsignedFormatsAreSubstitutedOnlyWhenTheyHoldExactlyTwoConversions)
{
    // A bare %u counts as a conversion and %% as a literal percent sign, so "%u%% and %u" holds
    // two and gives "12% and 76". Another type, a width as in %08u, a wrong count or a single
    // percent sign at the end refuses the whole format. With printf, %s or a third %u would read
    // an argument of the wrong type or one never passed, and %n would write through it.
    struct Case {
        const char* format;
        bool ok;
        const char* text;
    } cases[] = {
        {"sensor %u, data set %u?", true, "sensor 12, data set 76?"},
        {"%u%% and %u", true, "12% and 76"},
        {"only %u", false, ""},
        {"%u %u %u", false, ""},
        {"%s and %u", false, ""},
        {"%u and %n", false, ""},
        {"%u then %08u", false, ""},
        {"trailing %u %u %", false, ""},
    };
    for (const Case& c : cases) {
        // The starting text tells the two outcomes apart: after a refusal it must still be there,
        // not an empty or half-formatted one.
        CString out("untouched");
        EXPECT_EQ(FormatTwoUnsigned(c.format, 12, 76, out), c.ok) << c.format;
        EXPECT_EQ(out, c.ok ? CString(c.text) : CString("untouched")) << c.format;
    }
}

// InitNew alone is enough to reach dtmboInitialised with a parameter model, the bus taken from the
// information file and the default values; no frame or Environment is involved yet.
TEST_F(DTMBOTest, InitNewLoadsTheDescriptionAndTheDefaultsThroughTheHooks)
{
    TestBO bo;
    ASSERT_EQ(bo.IPersist_InitNew(), S_OK) << bo.GetLastErrorText().GetString();
    EXPECT_EQ(bo.GetState(), dtmboInitialised);
    EXPECT_EQ(bo.buscategory(), bcHart);
    // The whole list is compared, so a missing hook, an extra one, a repeated one or a changed
    // order fails. The description has to be there before the defaults, which are values of the
    // parameters it describes.
    const std::vector<std::string> expected = {"Initialize", "CParameterDescription", "LoadDefaults",
                                               "XmlFileCheck def734sa_h"};
    EXPECT_EQ(bo.hooks, expected);
    EXPECT_EQ(Text(bo, "TAGNMB"), "SDRX730");
    // Default values are no changes of the user, so a new data set starts clean. S_FALSE is a
    // success code as well, hence the exact comparison instead of a SUCCEEDED test.
    EXPECT_EQ(bo.IPersist_IsDirty(), S_FALSE);
    LONG manufacturer = 0, type = 0, sub = 0;
    int count = 0;
    ASSERT_TRUE(bo.GetDtmDeviceTypeIDs(manufacturer, type, sub, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(type, 16135);
}

// Walks one object through its states and tries in each the calls that do not belong there. A
// refusal must leave the state as it is, so the next block can build on it.
TEST_F(DTMBOTest, CallsInAWrongStateAreRefusedWithTheFdtErrorAndChangeNothing)
{
    TestBO bo;
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A value that is neither null nor a real string: the refused call has to overwrite it with
    // null, or a caller would go on to free it. For the same reason ok starts as VARIANT_TRUE.
    BSTR text = reinterpret_cast<BSTR>(1);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);

    // Created: only InitNew or Load make a data set.
    EXPECT_EQ(bo.IDtm_Environment(CComBSTR("T"), nullptr, &ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(bo.IPersist_Save(stream, TRUE), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.IDtm_GetFunctions(nullptr, &text), FDT_E_WRONGSTATE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(bo.IDtm_SetCommunication(nullptr, nullptr, &ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.GetState(), dtmboCreated);
    // The error text names the state in which the call was refused, so it has to be read before a
    // later call can replace it.
    EXPECT_NE(bo.GetLastErrorText().Find("created"), -1);

    ASSERT_EQ(bo.IPersist_InitNew(), S_OK);
    // Initialised: no second data set, no offline work before Environment.
    EXPECT_EQ(bo.IPersist_InitNew(), FDT_E_WRONGSTATE);
    // The stream is still empty, as the earlier save was refused. The answer is nevertheless the
    // wrong state and not FDT_E_BADSTREAM, which shows that the state is checked before the stream
    // is read.
    EXPECT_EQ(bo.IPersist_Load(stream), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.IDtmParameter_SetParameters(nullptr, CComBSTR("<x/>"), &ok, false, false, true), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.IDtmOnlineParameter_UploadRequest(CComBSTR("1"), nullptr, &ok), FDT_E_WRONGSTATE);
    ASSERT_EQ(bo.IDtm_Environment(CComBSTR("TT-101"), AnyFrame(), &ok), S_OK);
    // Configured: online requests need the frame's channel; Environment comes once.
    EXPECT_EQ(bo.IDtm_Environment(CComBSTR("T2"), AnyFrame(), &ok), FDT_E_WRONGSTATE);
    // The refused second call came with "T2"; the tag of the first call has to stay.
    EXPECT_EQ(bo.GetSystemTag(), "TT-101");
    EXPECT_EQ(bo.IDtmOnlineParameter_DownloadRequest(CComBSTR("1"), nullptr, &ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.IDtm_ReleaseCommunication(&ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.Connect(), FDT_E_WRONGSTATE);
    // Releasing: the data set can still be saved, nothing else starts.
    ASSERT_EQ(bo.IDtm_PrepareToRelease(&ok), S_OK);
    EXPECT_EQ(bo.GetState(), dtmboReleasing);
    // Saving is allowed in this state so that a frame can still store the data set after it has
    // announced the release.
    EXPECT_EQ(bo.IPersist_Save(stream, TRUE), S_OK);
    EXPECT_EQ(bo.IDtmDocumentation_GetDocumentation(&text), FDT_E_WRONGSTATE);
    EXPECT_EQ(bo.IDtm_SetCommunication(nullptr, nullptr, &ok), FDT_E_WRONGSTATE);
    stream->Release();
}

// Besides the values, the data set has to carry the defaults, the modified marks, the download
// behaviours, the tag name and the add/remove step, so the first instance gets something other
// than its starting state in most of them before it is saved.
TEST_F(DTMBOTest, TheDataSetGoesThroughAStreamIntoANewInstanceWithEqualParameters)
{
    TestBO first;
    Configure(first);
    // A text, a number and a date, so that different kinds of value pass through the stream. 29
    // February exists in 2024 because it is a leap year, which makes it a date that a careless
    // conversion would lose.
    Set(first, "TAGNMB", "LT-4711");
    Set(first, "URV", "1.25");
    Set(first, "TAGDATE", "2024-02-29");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // LRV gets a behaviour and a modified mark but no new value. The two therefore have to be
    // stored for themselves; they could not be worked out from a value that differs from its
    // default.
    ASSERT_EQ(first.IDtmOrvBO_SetDownloadBehaviour(nullptr, CComBSTR("LRV"), nodownload), S_OK);
    ASSERT_EQ(first.IDtmOrvBO_setParameterModified(nullptr, CComBSTR("LRV"), VARIANT_TRUE, &ok), S_OK);
    ASSERT_EQ(first.IDtmOrvBO_SetAddRemoveStep(nullptr, 2), S_OK);
    first.OnDTMBOSetTagName("LT-4711");
    EXPECT_EQ(first.IPersist_IsDirty(), S_OK);
    const std::string bytes = Save(first);
    // Saving with TRUE has taken the mark back, from S_OK for changed to S_FALSE for unchanged.
    EXPECT_EQ(first.IPersist_IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    // The size is asked after the save, with nothing changed in between, and has to match the
    // written bytes exactly rather than be a mere upper bound.
    ASSERT_EQ(first.IPersist_GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, bytes.size());

    TestBO second;
    ASSERT_EQ(Load(second, bytes), S_OK) << second.GetLastErrorText().GetString();
    EXPECT_EQ(second.GetState(), dtmboInitialised);
    EXPECT_EQ(second.IPersist_IsDirty(), S_FALSE);
    // The loaded instance runs no default load.
    EXPECT_EQ(std::count(second.hooks.begin(), second.hooks.end(), "LoadDefaults"), 0);
    // The comparison goes by position, so both instances must list their parameters in the same
    // order. The assertion on the counts keeps index i within the second list.
    ASSERT_EQ(first.GetParameterCount(), second.GetParameterCount());
    for (int i = 0; i < first.GetParameterCount(); ++i) {
        DevParam* a = first.GetParameterAt(i);
        DevParam* b = second.GetParameterAt(i);
        EXPECT_TRUE(SameValue(a->variantvalue(), b->variantvalue())) << a->name().GetString();
        EXPECT_TRUE(SameValue(a->defaultvalue(), b->defaultvalue())) << a->name().GetString();
        EXPECT_EQ(a->ismodified(), b->ismodified()) << a->name().GetString();
        EXPECT_EQ(a->downloadbehaviour(), b->downloadbehaviour()) << a->name().GetString();
    }
    EXPECT_EQ(Text(second, "URV"), Text(first, "URV"));
    EXPECT_EQ(second.OnDTMBOGetTagName(), "LT-4711");
    INT step = 0;
    second.IDtmOrvBO_GetAddRemoveStep(nullptr, &step);
    EXPECT_EQ(step, 2);
    // The same data set saves to the same bytes.
    VARIANT_BOOL ok2 = VARIANT_FALSE;
    // The tag is the one Configure gave the first instance, so the two differ in nothing but the
    // way they got their data set when the bytes are compared.
    ASSERT_EQ(second.IDtm_Environment(CComBSTR("TT-101"), AnyFrame(), &ok2), S_OK);
    EXPECT_EQ(Save(second), bytes);
}

// Covers faults in the header, in the payload and in what a valid stream belongs to. They all have
// to end in the same error, with the target unchanged and still able to load.
TEST_F(DTMBOTest, ADamagedOrForeignStreamIsRefusedAndTheInstanceStaysAsItWas)
{
    TestBO source;
    Configure(source);
    const std::string good = Save(source);
    // Works on a copy, so the good stream stays whole for the other cases. The offsets used below
    // follow the header: by the case names, byte 0 belongs to the magic, 4 to the format version,
    // 11 to the payload size and 12 to the checksum. A changed header layout has to be followed
    // there.
    const auto with = [&good](size_t at, char value) {
        std::string s = good;
        s[at] = value;
        return s;
    };
    // A payload changed together with its checksum: a field that does not parse.
    std::string badField = good.substr(0, DataSetStream::kHeaderBytes) + good.substr(DataSetStream::kHeaderBytes, 16) +
                           std::string("\x02\x00\x00\x00", 4);
    {
        // The first 16 payload bytes of the good stream and four foreign ones make a payload of 20
        // bytes. Frame gives it a fresh header, so size and checksum fit and the load gets as far
        // as the fields. The length 4 in the literal above is needed because its zero bytes would
        // otherwise end the string.
        const std::string payload = badField.substr(DataSetStream::kHeaderBytes);
        badField = DataSetStream::Frame(payload);
    }
    // This stream and the beamlink one are saved correctly by their own objects. What makes them
    // wrong is the target: the first has another class id and the same information file, the
    // second the same class id and another bus.
    TestBO otherClass("sdrx730\\qlm730hartDtmInformation.xml", kClassB);
    otherClass.IPersist_InitNew();
    VARIANT_BOOL ok = VARIANT_FALSE;
    otherClass.IDtm_Environment(CComBSTR("X"), AnyFrame(), &ok);
    const std::string foreign = Save(otherClass);
    TestBO beamlink("sdrx730\\qlm730beamlink2DtmInformation.xml");
    beamlink.IPersist_InitNew();
    beamlink.IDtm_Environment(CComBSTR("X"), AnyFrame(), &ok);
    const std::string otherBus = Save(beamlink);

    // The two flipped bytes are changed with XOR, which alters the byte whatever it holds; a fixed
    // value could happen to equal the old one and leave the stream good.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated header", good.substr(0, 10)},
        {"truncated payload", good.substr(0, good.size() - 7)},
        {"wrong magic", with(0, 'X')},
        {"other format version", with(4, 2)},
        {"flipped payload byte", with(good.size() / 2, static_cast<char>(good[good.size() / 2] ^ 0x40))},
        {"flipped checksum", with(12, static_cast<char>(good[12] ^ 1))},
        {"payload size beyond the limit", with(11, 0x7F)},
        {"field that does not parse", badField},
        {"another class", foreign},
        {"another bus", otherBus},
    };
    for (const Case& c : cases) {
        TestBO target;
        // The load starts in dtmboCreated, and a refusal has to leave it there. Had the target
        // moved on to dtmboInitialised, the good load below would be turned away with
        // FDT_E_WRONGSTATE.
        EXPECT_EQ(Load(target, c.bytes), FDT_E_BADSTREAM) << c.what;
        EXPECT_EQ(target.GetState(), dtmboCreated) << c.what;
        EXPECT_FALSE(target.GetLastErrorText().IsEmpty()) << c.what;
        // The instance can still take a good data set.
        EXPECT_EQ(Load(target, good), S_OK) << c.what << ": " << target.GetLastErrorText().GetString();
    }
}

// The document of one object is given to another, then a damaged copy to a third, so that no
// earlier value can hide whether a document was applied.
TEST_F(DTMBOTest, ParameterDocumentsReadBackAndARefusedDocumentChangesNothing)
{
    TestBO bo;
    Configure(bo);
    Set(bo, "URV", "2.5");
    BSTR xml = nullptr;
    ASSERT_EQ(bo.IDtmParameter_GetParameters(nullptr, &xml, false, true), S_OK) << bo.GetLastErrorText().GetString();
    const CString document(xml);
    SysFreeString(xml);
    EXPECT_NE(document.Find("ExportedVariable name=\"PV_MA\""), -1);
    EXPECT_NE(document.Find("DtmVariable name=\"URV\""), -1);

    TestBO other;
    Configure(other);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(other.IDtmParameter_SetParameters(nullptr, CComBSTR(document.GetString()), &ok, false, false, true), S_OK)
        << other.GetLastErrorText().GetString();
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(Text(other, "URV"), Text(bo, "URV"));
    // A value that comes in by document counts as a change like one set by hand, so it carries the
    // modified mark afterwards.
    VARIANT_BOOL modified = VARIANT_FALSE;
    other.IDtmOrvBO_getParameterModified(nullptr, CComBSTR("URV"), &modified, &ok);
    EXPECT_EQ(modified, VARIANT_TRUE);

    // One refused value keeps every value of the document out.
    CString bad = document;
    // The search text has to match the written document character by character, including the line
    // break and the six spaces, so a new layout of the document has to be followed here. The new
    // tag has 18 characters and is refused as too long.
    bad.Replace("name=\"TAGNMB\" storage=\"PackedAc08\">\n      <fdt:Value string=\"SDRX730\"/>",
                "name=\"TAGNMB\" storage=\"PackedAc08\">\n      <fdt:Value string=\"FAR TOO LONG A TAG\"/>");
    // The second change gives URV another value in the same document. If values were applied one
    // by one, URV could already be 7.5 when the tag is refused; the comparison with before rules
    // that out.
    bad.Replace("<fdt:Value number=\"2.5\"/>", "<fdt:Value number=\"7.5\"/>");
    ASSERT_NE(bad, document);
    TestBO third;
    Configure(third);
    const CString before = Text(third, "URV");
    EXPECT_EQ(third.IDtmParameter_SetParameters(nullptr, CComBSTR(bad.GetString()), &ok, false, false, true),
              FDT_E_BADDOCUMENT);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(Text(third, "URV"), before);

    // Three ways to be refused: text that is not well-formed XML, a well-formed document with
    // another root, and one with a document type declaration whose entity names a local file. They
    // share one error code, so the case name is printed to tell them apart.
    struct Case {
        const char* what;
        const char* xml;
    } refused[] = {
        {"not XML", "<fdt:DtmParameter"},
        {"another document", "<other xmlns=\"urn:x\"/>"},
        {"document type", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(third.IDtmParameter_SetParameters(nullptr, CComBSTR(c.xml), &ok, false, false, true),
                  FDT_E_BADDOCUMENT)
            << c.what;
    // Names are separated by semicolons, and one unknown name refuses the whole request although
    // URV is known. The caller gets an error instead of a shorter document.
    EXPECT_EQ(third.IDtmParameter_GetParameters(CComBSTR("URV;NOSUCH"), &xml, false, false), FDT_E_UNKNOWNPARAMETER);
}

// The template of the exported variables is read (and handed to the file hook) once; a changed
// file is read again, and a file gone takes its variables with it.
TEST_F(DTMBOTest, TheParameterTemplateIsReadAgainOnlyWhenItChanged)
{
    fwtest::ScratchDir dir;
    std::string original;
    {
        // A plain object is asked for the template it uses by default, so the test starts from the
        // product's own file and works on a copy that it may change and remove.
        TestBO plain;
        ASSERT_TRUE(orvplat::ReadFile(ResolveInstallPath(nullptr, plain.OnDTMBOGetDtmParameterFile().GetString()),
                                      original, nullptr, 1 << 20));
    }
    const std::string file = dir.Write("template.xml", original);
    // The path is returned as it stands at the time of the call, so it has to be set before
    // Configure; until then the object would name an empty file.
    class TemplateBO : public TestBO {
    public:
        CString path;
        CString OnDTMBOGetDtmParameterFile() override { return path; }
    } bo;
    bo.path = file.c_str();
    Configure(bo);
    // Each call builds the document anew and so makes the object decide whether its template is
    // still current. EXPECT is used since ASSERT cannot be used in a function that returns a
    // value.
    auto document = [&] {
        BSTR xml = nullptr;
        EXPECT_EQ(bo.IDtmParameter_GetParameters(nullptr, &xml, false, true), S_OK) << bo.GetLastErrorText().GetString();
        const std::string text = orvplat::Utf8FromBstr(xml);
        SysFreeString(xml);
        return text;
    };
    // The hooks are not cleared in this test, so the numbers 1, 2 and 3 checked below are running
    // totals since the object was made, not reads per step.
    auto reads = [&] { return std::count(bo.hooks.begin(), bo.hooks.end(), "XmlFileCheck template.xml"); };

    EXPECT_NE(document().find("descr=\"Percent of range\""), std::string::npos);
    EXPECT_NE(document().find("descr=\"Percent of range\""), std::string::npos);
    EXPECT_EQ(reads(), 1);

    std::string changed = original;
    const size_t at = changed.find("Percent of range");
    ASSERT_NE(at, std::string::npos);
    // "Percent of range" has 16 characters and its replacement 15, so the file becomes one byte
    // shorter. Its size therefore differs even if both writes carry the same file time.
    changed.replace(at, 16, "Percent of span");
    dir.Write("template.xml", changed);
    EXPECT_NE(document().find("descr=\"Percent of span\""), std::string::npos);
    // A second document from the changed file: the total has to stay at 2, or the template would
    // be read for every document once it had changed.
    document();
    EXPECT_EQ(reads(), 2);

    std::filesystem::remove(file);
    EXPECT_EQ(document().find("ExportedVariable"), std::string::npos);
    // The missing file still goes through the file hook once, and the document is then made
    // without exported variables instead of failing.
    EXPECT_EQ(reads(), 3);
}

// Goes through the calls with which a presentation object reads and sets parameters. Output
// variables mostly start with a value other than the expected one, so a call that returns S_OK
// without writing them is noticed.
TEST_F(DTMBOTest, TheMakerInterfaceAnswersFromTheParameterModel)
{
    TestBO bo;
    Configure(bo);
    SHORT n = 0;
    ASSERT_EQ(bo.IDtmOrvBO_GetNParameters(nullptr, &n), S_OK);
    EXPECT_EQ(n, bo.GetParameterCount());
    BSTR name = nullptr;
    ASSERT_EQ(bo.IDtmOrvBO_GetParameterName(nullptr, 0, &name), S_OK);
    EXPECT_EQ(CString(name), bo.GetParameterAt(0)->name());
    SysFreeString(name);
    // Indexes run from 0 to n - 1, so n is the first one refused.
    EXPECT_EQ(bo.IDtmOrvBO_GetParameterName(nullptr, n, &name), E_INVALIDARG);

    // Values of the databases: the device has none before an upload.
    VARIANT_BOOL has = VARIANT_TRUE;
    ASSERT_EQ(bo.IDtmOrvBO_isDeviceParameterValue(nullptr, CComBSTR("URV"), &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    ASSERT_EQ(bo.IDtmOrvBO_isStorageParameterValue(nullptr, CComBSTR("URV"), &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    BSTR text = nullptr;
    EXPECT_EQ(bo.IDtmOrvBO_getDefaultParameterAsString(nullptr, CComBSTR("TAGNMB"), &text), S_OK);
    EXPECT_EQ(CString(text), "SDRX730");
    SysFreeString(text);
    BSTR sdescr = nullptr, ddescr = nullptr;
    // The two start with the status the other one is expected to lack: undefparstat must become
    // storageLoaded, and initial must become undefparstat, as no value has come from the device
    // yet.
    paramStatus sstatus = undefparstat, dstatus = initial;
    ASSERT_EQ(bo.IDtmOrvBO_getParamAllStatus(nullptr, CComBSTR("URV"), &sdescr, &sstatus, &ddescr, &dstatus), S_OK);
    EXPECT_EQ(sstatus, storageLoaded);
    EXPECT_EQ(CString(sdescr), "storageLoaded");
    EXPECT_EQ(dstatus, undefparstat);
    SysFreeString(sdescr);
    SysFreeString(ddescr);
    DeviceParameterDescriptor d{};
    BSTR descr = nullptr, tokens = nullptr, group = nullptr;
    ASSERT_EQ(bo.IDtmOrvBO_getParameterDescription(nullptr, CComBSTR("URV"), &descr, &tokens, &group, &d), S_OK);
    EXPECT_EQ(d.iswritableparam, VARIANT_TRUE);
    SysFreeString(descr);
    SysFreeString(tokens);
    SysFreeString(group);
    // The limits are variants inside the descriptor and belong to the caller after the call, like
    // the three strings above, so they have to be cleared one by one.
    VariantClear(&d.upperLimit);
    VariantClear(&d.lowerLimit);

    // Behaviours: one store for both spellings, unknown values refused.
    DownloadBehaviour dl = nodownload;
    ASSERT_EQ(bo.IDtmOrvBO_SetDownloadBehaviour(nullptr, CComBSTR("URV"), downloadEveryTime), S_OK);
    // LRV gets a different behaviour right after URV, so the reading below also shows that setting
    // one parameter does not touch the other.
    EXPECT_TRUE(bo.SetParameterDownloadBehavior("LRV", nodownload));
    bo.IDtmOrvBO_GetDownloadBehaviour(nullptr, CComBSTR("URV"), &dl);
    EXPECT_EQ(dl, downloadEveryTime);
    // This call returns the behaviour as a SHORT. The 9 is a starting value that has to be
    // overwritten with nodownload.
    SHORT shortDl = 9;
    VARIANT_BOOL ok = VARIANT_FALSE;
    bo.IDtmOrvBO_getParameterDownloadBehavior(nullptr, CComBSTR("LRV"), &shortDl, &ok);
    EXPECT_EQ(shortDl, nodownload);
    // The casts are needed to pass numbers the enumerations do not name: 3 is refused as a
    // download behaviour and 4 as an upload behaviour. The error is E_INVALIDARG, apart from the
    // one for an unknown parameter below.
    EXPECT_EQ(bo.IDtmOrvBO_SetDownloadBehaviour(nullptr, CComBSTR("URV"), static_cast<DownloadBehaviour>(3)),
              E_INVALIDARG);
    EXPECT_EQ(bo.IDtmOrvBO_SetUploadBehaviour(nullptr, CComBSTR("URV"), static_cast<UploadBehaviour>(4)), E_INVALIDARG);
    EXPECT_EQ(bo.IDtmOrvBO_GetDownloadBehaviour(nullptr, CComBSTR("NOSUCH"), &dl), FDT_E_UNKNOWNPARAMETER);
    InheritState inherit = lockedByParent;
    ASSERT_EQ(bo.IDtmOrvBO_GetParamInheritState(nullptr, CComBSTR("URV"), &inherit), S_OK);
    EXPECT_EQ(inherit, unlocked);

    // A refused value keeps the old one and says why.
    BSTR why = nullptr;
    ok = VARIANT_TRUE;
    ASSERT_EQ(bo.IDtmOrvBO_setParameterAsString(nullptr, CComBSTR("TAGNMB"), CComBSTR("FAR TOO LONG A TAG"), &why, &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // SysStringLen gives 0 for a null pointer as well, so this covers both a missing reason and an
    // empty one.
    EXPECT_NE(SysStringLen(why), 0u);
    SysFreeString(why);
    EXPECT_EQ(Text(bo, "TAGNMB"), "SDRX730");
}

TEST_F(DTMBOTest, TrendChannelsDeviceStatusAndCyclicListsComeFromTheHooksAndTheDescription)
{
    TestBO bo;
    Configure(bo);
    LONG before = 0;
    bo.IDtmOrvBO_GetNTrendParameters(nullptr, &before);
    // Whether URV already is a trend channel depends on the product's description, so the expected
    // count is worked out from it: one more if it was not, the same if it was. Setting a channel
    // twice must not count it twice.
    const bool wasTrend = bo.GetParameter("URV")->istrend();
    ASSERT_EQ(bo.IDtmOrvBO_SetTrendParameter(nullptr, VARIANT_TRUE, CComVariant(0.0), CComVariant(250.0),
                                             CComBSTR("mm"), CComBSTR("URV")),
              S_OK);
    LONG after = 0;
    bo.IDtmOrvBO_GetNTrendParameters(nullptr, &after);
    EXPECT_EQ(after, before + (wasTrend ? 0 : 1));
    EXPECT_EQ(bo.GetParameter("URV")->GetMaxVal(), "250.0");
    // An empty name is refused, an unknown one accepted without change.
    EXPECT_EQ(bo.IDtmOrvBO_SetTrendParameter(nullptr, VARIANT_TRUE, CComVariant(0.0), CComVariant(1.0), CComBSTR(""),
                                             CComBSTR("")),
              S_FALSE);
    EXPECT_EQ(bo.IDtmOrvBO_SetTrendParameter(nullptr, VARIANT_TRUE, CComVariant(0.0), CComVariant(1.0), CComBSTR(""),
                                             CComBSTR("NOSUCH")),
              S_OK);

    // The framework's own status hook: nothing to report, the status invalid while offline.
    std::list<DTMErrorDescription> entries;
    // The qualified name bypasses the override in TestBO, which would report its one fixed entry,
    // and reaches the framework's version.
    EXPECT_EQ(bo.DTMBO::OnDTMBOGetDeviceStatus(entries, CString()), fdtStatusInvalid);
    EXPECT_TRUE(entries.empty());
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Each flag starts as the opposite of what is expected below, so a flag the call leaves alone
    // fails the test.
    VARIANT_BOOL h = VARIANT_TRUE, c = VARIANT_TRUE, d = VARIANT_FALSE, a = VARIANT_TRUE;
    ASSERT_EQ(bo.IDtmOrvBO_GetDeviceStatusLayout(nullptr, &h, &c, &d, &a, &ok), S_OK);
    EXPECT_EQ(h, VARIANT_FALSE);
    EXPECT_EQ(c, VARIANT_FALSE);
    EXPECT_EQ(d, VARIANT_TRUE);
    EXPECT_EQ(a, VARIANT_FALSE);

    SAFEARRAY* names = nullptr;
    ASSERT_EQ(bo.IDtmOrvBO_GetCyclicParameters(nullptr, &names, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, &ok), S_OK);
    // An array from index 0 without elements has the upper bound -1, and a failed call would leave
    // the -1 set here. An upper bound of 0 or more therefore means at least one name.
    LONG hi = -1;
    SafeArrayGetUBound(names, 1, &hi);
    EXPECT_GE(hi, 0) << "the description marks dynamic parameters";
    SafeArrayDestroy(names);

    BSTR help = nullptr;
    bo.IDtmOrvBO_GetHelpfile(nullptr, &help);
    EXPECT_EQ(CString(help), "sdrx730.chm");
    SysFreeString(help);
}

// Checks two filters, the log mask for trace messages and the attribute word for audit events. In
// both a text that is held back gives S_FALSE and not an error, so the caller can go on.
TEST_F(DTMBOTest, LogAndAuditTextsReachOnlyWhatTheMasksAndRegistrationsLetThrough)
{
    TestBO bo;
    Configure(bo);
    bo.IDtmOrvDebug_put_logmask(0x04);
    // One common bit is enough to pass the mask 0x04: 0x02 & 0x04 is 0, so this text is dropped,
    // while 0x06 & 0x04 is 0x04 and the next one is kept.
    EXPECT_EQ(bo.IDtmOrvBO_TraceMessage(nullptr, 0x02, CComBSTR("hidden")), S_FALSE);
    EXPECT_EQ(bo.IDtmOrvBO_TraceMessage(nullptr, 0x06, CComBSTR("shown")), S_OK);
    ASSERT_EQ(bo.GetTrace().size(), 1u);
    EXPECT_EQ(bo.GetTrace()[0], "shown");

    // Each kind of audit event by its own bit of the attribute word; the device-status events
    // are reads, recorded only with audit reads (0x1000). 0x0001 only sends them to a file.
    struct Case {
        LONG attributes;
        bool enabled, function, status;
    } cases[] = {
        {0x0000, false, false, false}, {0x0001, false, false, false}, {0x0010, true, true, false},
        {0x0004, true, false, false},  {0x1004, true, false, true},   {0x101F, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        bo.IDtmOrvBO_SetAuditTrailAttributes(nullptr, c.attributes);
        // The trail keeps the entries of the earlier cases, so growth is measured from here. The
        // two bools are added as 0 or 1: a case that records both events adds two entries.
        const size_t before = bo.GetAuditTrail().size();
        VARIANT_BOOL enabled = VARIANT_FALSE;
        bo.IDtmOrvBO_AuditTrailEnabled(nullptr, &enabled);
        EXPECT_EQ(enabled == VARIANT_TRUE, c.enabled);
        EXPECT_EQ(bo.IDtmOrvBO_AuditTrailFunctionEvent(nullptr, CComBSTR("Rezero\tStart")), c.function ? S_OK : S_FALSE);
        EXPECT_EQ(bo.IDtmOrvBO_AuditTrailDeviceStatusEvent(nullptr, fdtStatusWarning, 3, CComBSTR("Device Status"),
                                                           CComBSTR("Sensor drift")),
                  c.status ? S_OK : S_FALSE);
        EXPECT_EQ(bo.GetAuditTrail().size(), before + c.function + c.status);
    }
    // Date and time, then the fields the audit view splits at "~" (and at the tab).
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d~)");
    // The entries come from three cases: 0x0010 gives a function event, 0x1004 a status event and
    // 0x101F one of each. That makes four, and fixes entry 0 as a function event and entry 1 as a
    // status event for the checks below.
    ASSERT_EQ(bo.GetAuditTrail().size(), 4u);
    for (const CString& e : bo.GetAuditTrail())
        EXPECT_TRUE(std::regex_search(e.Str(), stamp)) << e.GetString();
    // The stamp takes 20 characters: ten for the date, a space, eight for the time and the "~".
    // Mid(20) is what follows it.
    EXPECT_EQ(bo.GetAuditTrail()[0].Mid(20), "Function Event~Rezero\tStart");
    // The status event puts the kind first, then the text, then "Read" and last the level with its
    // number, here 3 in brackets.
    EXPECT_EQ(bo.GetAuditTrail()[1].Mid(20), "Device Status~Sensor drift~Read~Warning (3)");
    for (SHORT type : {0, 2, 3, 4})
        EXPECT_EQ(bo.IDtmOrvBO_RegisterCallbackFunctions(CComBSTR(""), type), S_OK) << type;
    // The types 0, 2, 3 and 4 are accepted even with an empty name, while the unknown type 7 is
    // refused although a name is given.
    EXPECT_EQ(bo.IDtmOrvBO_RegisterCallbackFunctions(CComBSTR("PO1"), 7), E_INVALIDARG);
}

// The frame channel's sink of a business object without a COM shell.
class Sink : public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100, 1, 0>,
             public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(Sink)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    END_COM_MAP()
    STDMETHODIMP OnAbort(BSTR r) override { return bo->IFdtCommunicationEvents_OnAbort(r); }
    STDMETHODIMP OnConnectResponse(BSTR i, BSTR r) override { return bo->IFdtCommunicationEvents_OnConnectResponse(i, r); }
    STDMETHODIMP OnDisconnectResponse(BSTR i, BSTR r) override
    {
        return bo->IFdtCommunicationEvents_OnDisconnectResponse(i, r);
    }
    STDMETHODIMP OnTransactionResponse(BSTR i, BSTR r) override
    {
        return bo->IFdtCommunicationEvents_OnTransactionResponse(i, r);
    }
    // Not owned, and used by the event methods without a check. It has to be set before the sink
    // is handed to a channel, and the business object has to live until the last event has come.
    DTMBO* bo = nullptr;
};

// CreateInstance returns an object with a reference count of zero, so the CComPtr made on return
// takes the first reference and the sink lives as long as someone holds it.
CComPtr<Sink> SinkOf(DTMBO& bo)
{
    CComObject<Sink>* p = nullptr;
    CComObject<Sink>::CreateInstance(&p);
    p->bo = &bo;
    return CComPtr<Sink>(p);
}

TEST_F(DTMBOTest, FdtDocumentsComeFromTheProductFilesAndTheHooks)
{
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    const testframe::Documents docs;
    TestBO bo;
    Configure(bo, frame->Container());
    // DTM information: the identity and the device types of the information file.
    BSTR text = nullptr;
    ASSERT_EQ(bo.IDtmInformation_GetInformation(nullptr, &text), S_OK) << bo.GetLastErrorText().GetString();
    CComPtr<IXMLDtmInformation> info;
    // The text is loaded into a second document object and read from there, which shows that it is
    // a document the schema objects accept and not just a text that contains the number.
    docs.manager->newXMLDtmInformation(&info);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(CComQIPtr<IXMLInfo>(info)->LoadXML(text, &ok), S_OK);
    SysFreeString(text);
    CComVariant manufacturer, type, sub;
    info->GetDtmDeviceTypeIDs(&manufacturer, &type, &sub);
    CComVariant t;
    // Converted first because a variant may carry the number in another type; reading lVal
    // directly would then give a wrong value.
    VariantChangeType(&t, &type, 0, VT_I4);
    EXPECT_EQ(t.lVal, 16135);

    // Functions: the settings presentation object only above the maintenance level.
    struct Level {
        eFDTUserLevel level;
        bool settings;
    } levels[] = {{fdtMaintenance, false}, {fdtPlanningEngineer, true}};
    for (const Level& l : levels) {
        ASSERT_EQ(bo.IDtm_Config(CComBSTR(docs.UserInformation(l.level).GetString()), &ok), S_OK)
            << bo.GetLastErrorText().GetString();
        ASSERT_EQ(bo.IDtm_GetFunctions(nullptr, &text), S_OK) << bo.GetLastErrorText().GetString();
        const CString functions(text);
        SysFreeString(text);
        EXPECT_NE(functions.Find("Main Operation"), -1) << functions.GetString();
        EXPECT_EQ(functions.Find("DTM Settings") != -1, l.settings) << l.level;
    }
    EXPECT_EQ(bo.IDtm_Config(CComBSTR("<not a user/>"), &ok), FDT_E_BADDOCUMENT);
    // The refused user document must not change the level, so it is still the one from the last
    // turn of the loop above.
    EXPECT_EQ(bo.GetUserLevel(), fdtPlanningEngineer);

    // Presentation objects by function, and a request to show one.
    struct Function {
        LONG id;
        const char* progId;
    } functions[] = {{2, "Orvfdtqlm730_3l.QLM730POOCX"}, {3, "Orvfdtqlm730_3l.QLM730PO2OCX"}, {9, ""}};
    // Function 9 does not exist. Asking for its presentation object is no error and gives an empty
    // text, whereas the request to run it below is refused with FDT_E_BADDOCUMENT.
    for (const Function& f : functions) {
        ASSERT_EQ(bo.IDtmActiveXInformation_GetActiveXProgId(CComBSTR(docs.FunctionCall(f.id).GetString()), &text),
                  S_OK);
        EXPECT_EQ(CString(text), f.progId) << f.id;
        SysFreeString(text);
    }
    ASSERT_EQ(bo.IDtm_InvokeFunctionRequest(CComBSTR("i1"), CComBSTR(docs.FunctionCall(2).GetString()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The list has exactly one entry, equal to the document passed in: the frame is asked once and
    // gets the function call unchanged.
    EXPECT_EQ(frame->Details("open control"), std::vector<std::string>{docs.FunctionCall(2).GetString()});
    EXPECT_EQ(frame->Last(), "function finished");
    // A frame that does not open it: the function has failed.
    frame->opensControls = false;
    // The request itself was valid, so the call returns S_OK; that the frame did not open the
    // control shows in ok and in the "function failed" event.
    ASSERT_EQ(bo.IDtm_InvokeFunctionRequest(CComBSTR("i1b"), CComBSTR(docs.FunctionCall(2).GetString()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(frame->Last(), "function failed");
    EXPECT_EQ(bo.IDtm_InvokeFunctionRequest(CComBSTR("i2"), CComBSTR(docs.FunctionCall(9).GetString()), &ok),
              FDT_E_BADDOCUMENT);
    EXPECT_EQ(bo.IDtm_InvokeFunctionRequest(CComBSTR("i3"), CComBSTR("<garbage"), &ok), FDT_E_BADDOCUMENT);

    // Device status from hook 22, in the document and entry by entry.
    ASSERT_EQ(bo.IDtmOnlineDiagnosis_GetDeviceStatus(&text), S_OK) << bo.GetLastErrorText().GetString();
    EXPECT_NE(CString(text).Find("Sensor failure"), -1);
    SysFreeString(text);
    LONG n = 0;
    bo.IDtmOrvBO_GetDeviceStatusEntries(nullptr, &n, &ok);
    // Asserted, not just expected, because entry 0 is read next. The single entry is the one that
    // OnDTMBOGetDeviceStatus in TestBO appends.
    ASSERT_EQ(n, 1);
    INT number = 0;
    BSTR name = nullptr, cat = nullptr, des = nullptr, act = nullptr;
    severityFlag cur = statusGood, hist = statusGood;
    ASSERT_EQ(bo.IDtmOrvBO_GetDeviceStatusEntry(nullptr, 0, &number, &name, &cur, &hist, &cat, &des, &act, &ok), S_OK);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(CString(name), "Sensor failure");
    EXPECT_EQ(cur, statusFailure);
    EXPECT_EQ(hist, statusCheck);
    // The strings belong to the caller. SysFreeString accepts null, so entries without a category
    // or an action need no special case.
    for (BSTR b : {name, cat, des, act})
        SysFreeString(b);

    // Documentation: the variables of the documentation file with their values.
    ASSERT_EQ(bo.IDtmDocumentation_GetDocumentation(&text), S_OK) << bo.GetLastErrorText().GetString();
    const CString doc(text);
    SysFreeString(text);
    EXPECT_NE(doc.Find("SDRX730"), -1);
    EXPECT_NE(doc.Find("Lower range value"), -1);

    IDispatch* channels = nullptr;
    ASSERT_EQ(bo.IDtmChannel_GetChannels(&channels), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    CComVariant count;
    // The collection is known just as an IDispatch here, so its count is read as the property with
    // dispatch id 1 and without arguments. A business object without channels gives an empty
    // collection, not a null pointer.
    ASSERT_EQ(channels->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr), S_OK);
    EXPECT_EQ(count.lVal, 0);
    channels->Release();
}

// A business object whose hooks without a device answer record their calls and answer as set.
class QueryBO : public TestBO {
public:
    // This and the next override return fixed texts, which the information test finds around the
    // description of the device type: the family before it, the additional text after it.
    CString OnDTMBOGetFamilyString() override
    {
        hooks.push_back("GetFamilyString");
        return "Family";
    }
    CString OnDTMBOGetAdditionalText() override
    {
        hooks.push_back("GetAdditionalText");
        return "(additional)";
    }
    void OnDTMBOSetText(CString text) override { hooks.push_back("SetText " + std::string(text.GetString())); }
    CString OnDTMBOGetText() override
    {
        hooks.push_back("GetText");
        return "free text";
    }
    bool OnDTMBOQuery() override
    {
        hooks.push_back("Query");
        return answer;
    }
    bool OnDTMBOQueryValue(int value) override
    {
        hooks.push_back("QueryValue " + std::to_string(value));
        return answer;
    }
    bool OnDTMBOQueryState(int state) override
    {
        hooks.push_back("QueryState " + std::to_string(state));
        return answer;
    }
    // Knows the single word "settings" and turns it into function 3 by filling the three outputs.
    // For other calls it returns false and leaves the outputs alone, and the framework then reads
    // the call as its own document.
    bool OnDTMBOOpenActiveXControlRequest(CString call, int* functionId, eFDTOperationPhase* phase,
                                          eFDTApplicationId* appId) override
    {
        hooks.push_back("OpenActiveXControlRequest " + std::string(call.GetString()));
        if (call != "settings")
            return false;
        *functionId = 3;
        *phase = fdtEngineering;
        *appId = fdtOfflineParameterize;
        return true;
    }
    // Shared by the three query hooks, so one run of the test has them all agree or all refuse.
    // The test sets it before Configure.
    bool answer = true;
};

TEST_F(DTMBOTest, TheHooksWithoutADeviceAnswerAreAskedAtTheirFdtCalls)
{
    const testframe::Documents docs;
    // Both runs check that a hook was called, whatever it answered; the expected results then
    // depend on the answer where the hook is a question.
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        QueryBO bo;
        bo.answer = answer;
        Configure(bo);
        bo.hooks.clear();
        // Looking up a hook empties the list, so it may be used once per step, as the last check.
        // Where a step has two hooks to check, the first is searched with std::find directly.
        const auto called = [&bo](const std::string& hook) {
            const bool found = std::find(bo.hooks.begin(), bo.hooks.end(), hook) != bo.hooks.end();
            bo.hooks.clear();
            return found;
        };
        BSTR text = nullptr;
        VARIANT_BOOL ok = VARIANT_FALSE;

        // 2 and 16: the information text of the device types.
        ASSERT_EQ(bo.IDtmInformation_GetInformation(nullptr, &text), S_OK);
        EXPECT_NE(CString(text).Find("Family: Displacer level transmitter, sensor 734SA or 734SB (additional)"), -1)
            << CString(text).GetString();
        SysFreeString(text);
        EXPECT_TRUE(std::find(bo.hooks.begin(), bo.hooks.end(), "GetAdditionalText") != bo.hooks.end());
        EXPECT_TRUE(called("GetFamilyString"));
        // 6 and 5: the free text goes with the data set.
        const std::string bytes = Save(bo);
        EXPECT_TRUE(called("GetText"));
        QueryBO loaded;
        // This object gets its data set from the stream, so Configure cannot be used: its InitNew
        // would make a data set, and the load would then be refused.
        ASSERT_EQ(loaded.OnFinalConstruct(), S_OK);
        ASSERT_EQ(Load(loaded, bytes), S_OK);
        EXPECT_TRUE(std::find(loaded.hooks.begin(), loaded.hooks.end(), "SetText free text") != loaded.hooks.end());
        // 21: the language, which a refusal keeps.
        ASSERT_EQ(bo.IDtm_SetLanguage(0x0407, &ok), S_OK);
        EXPECT_EQ(ok, answer ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(bo.GetLanguageId(), answer ? 0x0407 : 0x0409);
        EXPECT_TRUE(called("QueryValue 1031"));
        // 29: the functions of the operation phase; a refusal offers none.
        ASSERT_EQ(bo.IDtm_GetFunctions(nullptr, &text), S_OK);
        EXPECT_EQ(CString(text).Find("Main Operation") != -1, answer);
        SysFreeString(text);
        EXPECT_TRUE(called("QueryState 0"));
        // 30: the hook reads a call the framework's document does not know.
        ASSERT_EQ(bo.IDtmActiveXInformation_GetActiveXProgId(CComBSTR("settings"), &text), S_OK);
        EXPECT_EQ(CString(text), "Orvfdtqlm730_3l.QLM730PO2OCX");
        SysFreeString(text);
        EXPECT_TRUE(called("OpenActiveXControlRequest settings"));
        const CString call = docs.FunctionCall(2);
        ASSERT_EQ(bo.IDtmActiveXInformation_GetActiveXProgId(CComBSTR(call.GetString()), &text), S_OK);
        EXPECT_EQ(CString(text), "Orvfdtqlm730_3l.QLM730POOCX");
        SysFreeString(text);
        // The hook was also asked for a call the framework can read itself, so a device class sees
        // the call first. Its refusal led to the normal reading and to function 2.
        EXPECT_TRUE(called("OpenActiveXControlRequest " + std::string(call.GetString())));
        // 18: the deletion, which a refusal keeps from going on.
        ASSERT_EQ(bo.IDtm_PrepareToDelete(&ok), S_OK);
        EXPECT_EQ(ok, answer ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_TRUE(called("Query"));
    }
}

// The connection and the device exchanges of a business object on the frame's channel to the
// simulated transmitter, on both buses of this business object.
TEST_F(DTMBOTest, AConnectRunsTheCheckThenTheSetUpAndADisconnectItsHook)
{
    struct Bus {
        devsim::Bus bus;
        const char* informationFile;
    } buses[] = {{devsim::Bus::Hart, "sdrx730\\qlm730hartDtmInformation.xml"},
                 {devsim::Bus::Beamlink2, "sdrx730\\qlm730beamlink2DtmInformation.xml"}};
    for (const Bus& b : buses) {
        SCOPED_TRACE(b.informationFile);
        // Clock and scope are declared before the device and the objects that use them, so they
        // are destroyed after them and the virtual clock is still in place during their clean-up.
        orvplat::VirtualClock clock;
        orvplat::ScopedClock scoped(clock);
        const testframe::Device device = testframe::Device::Open(b.bus, ORV_PRODUCT_DIR);
        ASSERT_TRUE(device.channel);
        // Differs from the default "SDRX730", so finding it after the upload proves that the value
        // came from the device.
        ASSERT_TRUE(device.sim->Set("TAGNMB", std::string("LIC-0815")));
        CComPtr<testframe::Frame> frame = testframe::Frame::New();
        TestBO bo(b.informationFile);
        Configure(bo, frame->Container());
        CComPtr<Sink> sink = SinkOf(bo);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(bo.IDtm_SetCommunication(device.Channel(), sink, &ok), S_OK);
        EXPECT_EQ(bo.GetState(), dtmboCommunicationSet);
        bo.hooks.clear();
        ASSERT_EQ(bo.Connect(), S_OK) << bo.GetLastErrorText().GetString();
        EXPECT_EQ(bo.GetState(), dtmboConnected);
        EXPECT_TRUE(bo.isonline());
        EXPECT_EQ(bo.hooks, (std::vector<std::string>{"CommunicationSetCheck", "CommunicationSet"}));
        EXPECT_EQ(frame->Last(), "online");
        // The connect sends command 0 exactly once. The check has to stand before the uploads and
        // the later connects, since the simulator keeps counting.
        EXPECT_EQ(device.sim->RequestsFor(0), 1u);
        EXPECT_EQ(device.channel->OpenConnections(), 1u);
        // A connected object does not give up its channel: it has to disconnect and release the
        // communication first, or the open connection would be left without an owner.
        EXPECT_EQ(bo.IDtm_SetCommunication(nullptr, sink, &ok), FDT_E_WRONGSTATE);

        // An upload reads the device's values.
        ASSERT_EQ(bo.IDtmOnlineParameter_UploadRequest(CComBSTR("u1"), CComBSTR("TAGNMB"), &ok), S_OK)
            << bo.GetLastErrorText().GetString();
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(frame->Last(), "upload finished");
        EXPECT_EQ(Text(bo, "TAGNMB"), "LIC-0815");
        // A device that has stopped answering: the request ran into "not connected".
        device.Silence();
        ASSERT_EQ(bo.IDtmOnlineParameter_UploadRequest(CComBSTR("u2"), CComBSTR("TAGNMB"), &ok), FDT_E_NOTCONNECTED);
        EXPECT_EQ(ok, VARIANT_FALSE);
        EXPECT_EQ(frame->Last(), "upload failed");
        // The failed upload ends too, but with completion 0 instead of 1. The frame needs this
        // second signal to stop waiting for request "u2".
        EXPECT_EQ(frame->Completion("u1"), 1);
        EXPECT_EQ(frame->Completion("u2"), 0);
        device.sim->ClearFaults();

        // A download writes the changed values into the device.
        Set(bo, "URV", "2.5");
        ASSERT_EQ(bo.IDtmOnlineParameter_DownloadRequest(CComBSTR("d1"), CComBSTR("URV"), &ok), S_OK)
            << bo.GetLastErrorText().GetString();
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(frame->Last(), "download finished");
        EXPECT_FLOAT_EQ(device.Number("URV"), 2.5);
        VARIANT_BOOL modified = VARIANT_TRUE;
        bo.IDtmOrvBO_getParameterModified(nullptr, CComBSTR("URV"), &modified, &ok);
        // Once the device holds the value, the parameter is no longer marked, so a download of
        // changed values alone would leave it out.
        EXPECT_EQ(modified, VARIANT_FALSE);
        Set(bo, "URV", "3.5");
        device.Silence();
        EXPECT_EQ(bo.IDtmOnlineParameter_DownloadRequest(CComBSTR("d2"), CComBSTR("URV"), &ok), FDT_E_NOTCONNECTED);
        EXPECT_EQ(ok, VARIANT_FALSE);
        EXPECT_EQ(frame->Last(), "download failed");
        // The new value 3.5 exists just in the object: the device still has 2.5 from the first
        // download.
        EXPECT_FLOAT_EQ(device.Number("URV"), 2.5);
        bo.IDtmOrvBO_getParameterModified(nullptr, CComBSTR("URV"), &modified, &ok);
        EXPECT_EQ(modified, VARIANT_TRUE) << "what was not written stays marked";
        device.sim->ClearFaults();

        // A user-function upload is queued, runs when the hidden window's exchange message comes
        // and ends with hook 25; the framework owns and drops the request record.
        struct Run {
            bool silent;
            bool success;
        } runs[] = {{false, true}, {true, false}};
        for (const Run& r : runs) {
            if (r.silent)
                device.Silence();
            CStringList names;
            names.AddTail("SENPLT");
            names.AddTail("SERNO");
            // Filled in when the queued upload runs, after UploadParameterList has returned, so it
            // has to live until the exchange message below has been handled.
            DevCommRequestResult result;
            bo.hooks.clear();
            ASSERT_TRUE(
                bo.UploadParameterList(&names, new DevCommRequestInfoUserfunction(1, "Reading", true), false, &result));
            // The caller's list is emptied while the upload still waits. The two names found in
            // the queue show that the framework took a copy.
            names.RemoveAll();
            ASSERT_EQ(bo.PendingUploads().size(), 1u);
            EXPECT_EQ(bo.PendingUploads().front().names.size(), 2u);
            BOOL handled = TRUE;
            // The test calls the message handler itself instead of running a message loop, so the
            // queue is worked off at this point and the state before and after can be checked.
            bo.OnDTMBOExchangeDone(OrvFDT::kDTMBOMsgExchangeDone, 0, 0, handled);
            EXPECT_TRUE(bo.PendingUploads().empty());
            // The hook comes with a silent device as well. It says that the request is over;
            // whether it worked has to be taken from result.success.
            EXPECT_EQ(bo.hooks, std::vector<std::string>{"CommRequestDone 1 Reading"});
            EXPECT_TRUE(result.done);
            EXPECT_EQ(result.success, r.success) << (r.silent ? "silent device" : "answering device");
            device.sim->ClearFaults();
        }
        EXPECT_EQ(Text(bo, "SERNO"), CString(device.Text("SERNO").c_str()));

        bo.hooks.clear();
        ASSERT_EQ(bo.Disconnect(), S_OK);  // returns once the channel answered
        // Disconnecting goes back one step: the channel is still set, and ReleaseCommunication
        // below takes the object on to dtmboConfigured.
        EXPECT_EQ(bo.GetState(), dtmboCommunicationSet);
        EXPECT_FALSE(bo.isonline());
        EXPECT_EQ(bo.hooks, std::vector<std::string>{"DisconnectDone"});
        EXPECT_EQ(frame->Last(), "offline");
        EXPECT_EQ(device.channel->OpenConnections(), 0u);
        ASSERT_EQ(bo.IDtm_ReleaseCommunication(&ok), S_OK);
        EXPECT_EQ(bo.GetState(), dtmboConfigured);

        // A device that does not answer command 0, or refuses it, leaves the instance offline;
        // once it answers again the instance connects.
        ASSERT_EQ(bo.IDtm_SetCommunication(device.Channel(), sink, &ok), S_OK);
        devsim::Fault silent;
        silent.kind = devsim::FaultKind::NoAnswer;
        silent.command = 0;
        devsim::Fault refusing;
        refusing.kind = devsim::FaultKind::ResponseCode;
        refusing.command = 0;
        refusing.responseCode = devsim::kRcAccessRestricted;
        // The two faults reach the connect in different ways, one as a missing answer and one as
        // an answer with an error code. The return values may differ, so the test asks merely that
        // it is not S_OK.
        for (const devsim::Fault& f : {silent, refusing}) {
            device.sim->InjectFault(f);
            EXPECT_NE(bo.Connect(), S_OK);
            EXPECT_EQ(bo.GetState(), dtmboCommunicationSet);
            EXPECT_FALSE(bo.isonline());
            EXPECT_EQ(frame->Last(), "offline");
            device.sim->ClearFaults();
        }
        // One count for each fault means that a connect asks command 0 once and does not try
        // again. The counts are still there after ClearFaults, which removes the faults but not
        // the statistics.
        EXPECT_EQ(device.sim->Faults().noAnswer, 1u);
        EXPECT_EQ(device.sim->Faults().responseCode, 1u);
        EXPECT_EQ(device.channel->OpenConnections(), 0u);
        ASSERT_EQ(bo.Connect(), S_OK) << bo.GetLastErrorText().GetString();
        EXPECT_TRUE(bo.isonline());
        bo.Disconnect();
        EXPECT_FALSE(bo.isonline());
    }
}

// With a mismatch the check hook returns false and the user decides. The test runs through both
// answers and checks that the question carries the two codes from the hook.
TEST_F(DTMBOTest, ASensorMismatchAtConnectAsksTheUserWithTheHooksMessage)
{
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        orvplat::VirtualClock clock;
        orvplat::ScopedClock scoped(clock);
        const testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
        ASSERT_TRUE(device.channel);
        CComPtr<testframe::Frame> frame = testframe::Frame::New();
        // The answer has to be in the script before the connect, since the question comes while
        // Connect and the messages after it run.
        ASSERT_TRUE(frame->script.Add(answer));
        TestBO bo;
        bo.sensorMismatch = true;
        Configure(bo, frame->Container());
        CComPtr<Sink> sink = SinkOf(bo);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(bo.IDtm_SetCommunication(device.Channel(), sink, &ok), S_OK);
        bo.hooks.clear();
        // The result is not checked here because it depends on the answer; the two branches below
        // look at the state instead.
        bo.Connect();
        orvplat::PumpUntilIdle();
        const std::vector<std::string> dialogs = frame->Details("question");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_NE(dialogs[0].find("sensor code 76"), std::string::npos) << dialogs[0];
        EXPECT_NE(dialogs[0].find("sensor code 12"), std::string::npos);
        EXPECT_EQ(dialogs[0].find("%u"), std::string::npos);
        // Empty means that the question was answered from the script. Had the frame fallen back to
        // a default answer, the branch could pass without testing the user's choice.
        EXPECT_TRUE(frame->DefaultsTaken().empty());
        if (std::string(answer) == "yes") {
            EXPECT_TRUE(bo.isonline());
            EXPECT_EQ(bo.hooks, (std::vector<std::string>{"CommunicationSetCheck", "CommunicationSet"}));
            EXPECT_EQ(device.channel->OpenConnections(), 1u);
            bo.Disconnect();
            orvplat::PumpUntilIdle();
        } else {
            EXPECT_FALSE(bo.isonline());
            EXPECT_EQ(std::count(bo.hooks.begin(), bo.hooks.end(), "CommunicationSet"), 0);
        }
        // Either way the connection the device made is closed again.
        EXPECT_EQ(device.channel->OpenConnections(), 0u);
    }
}

// A document that counts the refreshes the framework gives it.
class CountingDocument : public FDTXmtrDoc {
public:
    CountingDocument() = default;
    // Copies the base and with it the attachment to the command set, but leaves the counter at
    // zero. The copy can then be checked for exactly one refresh however many the source has had.
    // Declaring it also makes the defaulted constructor above necessary.
    CountingDocument(const CountingDocument& other) : FDTXmtrDoc(other) {}
    bool InitializeDocument() override
    {
        ++initialized;
        return true;
    }
    int initialized = 0;
};

// A business object whose connection queues two uploads, as a device's set-up does.
class ConnectUploadBO : public TestBO {
public:
    // Queues one upload for each name during the set-up hook, so two requests are pending when
    // Connect returns. Their names lists are local, which works because the queue keeps copies.
    bool OnDTMBOCommunicationSet() override
    {
        for (const char* name : {"TAGNMB", "SERNO"}) {
            CStringList names;
            names.AddTail(name);
            UploadParameterList(&names, new DevCommRequestInfoUserfunction(1, "Reading", true), false, nullptr);
        }
        return TestBO::OnDTMBOCommunicationSet();
    }
};

// Documents shown while a connection is made must not be refreshed with values still to be read.
// The test follows the refresh through the queue, the whole upload, a copied document and the loss
// of the business object.
TEST_F(DTMBOTest, OpenDocumentsAreInitializedOnceTheConnectUploadsAreInAndAfterTheDataSetUpload)
{
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped(clock);
    const testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
    ASSERT_TRUE(device.channel);
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    ConnectUploadBO bo;
    Configure(bo, frame->Container());
    CComPtr<Sink> sink = SinkOf(bo);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(bo.IDtm_SetCommunication(device.Channel(), sink, &ok), S_OK);
    CountingDocument onBo, other;
    onBo.AttachCmdSet(&bo);
    // This document gets a model of its own, so its counter has to stay at zero whatever happens
    // on the business object.
    fwtest::LoadDoc(other, fwtest::kHart);
    BOOL handled = TRUE;

    // The second turn shows that the refresh is due again after each new connect and is not used
    // up by the first.
    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        const int before = onBo.initialized;
        ASSERT_EQ(bo.Connect(), S_OK) << bo.GetLastErrorText().GetString();
        ASSERT_EQ(bo.PendingUploads().size(), 2u);
        EXPECT_EQ(onBo.initialized, before) << "the connect uploads are still queued";
        // A user function's upload queued behind them is no connect upload.
        CStringList names;
        names.AddTail("SENPLT");
        bo.UploadParameterList(&names, nullptr, false, nullptr);
        // One message works off the whole queue, here three requests. The document is refreshed
        // once for the connection, not once for each upload.
        bo.OnDTMBOExchangeDone(kDTMBOMsgExchangeDone, 0, 0, handled);
        EXPECT_TRUE(bo.PendingUploads().empty());
        EXPECT_EQ(onBo.initialized, before + 1);
        EXPECT_EQ(other.initialized, 0) << "a document on another command set";
        bo.UploadParameterList(&names, nullptr, false, nullptr);
        bo.OnDTMBOExchangeDone(kDTMBOMsgExchangeDone, 0, 0, handled);
        // This upload came after the connect uploads were done, so it refreshes nothing.
        EXPECT_EQ(onBo.initialized, before + 1);
        ASSERT_EQ(bo.Disconnect(), S_OK);
    }

    // The upload of the whole data set after a connect refreshes every document on the set,
    // copies included.
    ASSERT_EQ(bo.Connect(), S_OK);
    // Empties the queue of the third connect first. The refresh that belongs to it has then
    // happened before the counter is read on the next line.
    bo.OnDTMBOExchangeDone(kDTMBOMsgExchangeDone, 0, 0, handled);
    const int before = onBo.initialized;
    {
        CountingDocument copy(onBo);
        bo.OnDTMBOUploadAll(kDTMBOMsgUploadAll, 0, 0, handled);
        EXPECT_EQ(onBo.initialized, before + 1);
        EXPECT_EQ(copy.initialized, 1);
    }
    // The copy has been destroyed with its block, so the framework must have dropped it from its
    // documents; the one left is still refreshed.
    bo.OnDTMBOUploadAll(kDTMBOMsgUploadAll, 0, 0, handled);
    EXPECT_EQ(onBo.initialized, before + 2);
    bo.Disconnect();

    // A document that outlives its business object is left without a model.
    CountingDocument orphan;
    {
        // Declared in an inner block so that it is destroyed before the document, which then has
        // to lose its pointer to the command set rather than keep one to a dead object.
        TestBO gone;
        orphan.AttachCmdSet(&gone);
    }
    EXPECT_EQ(orphan.GetCmdSet(), nullptr);
    EXPECT_FALSE(orphan.ConnectedToXmtr());
}

}  // namespace

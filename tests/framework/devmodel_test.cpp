// Parameters, commands, hooks and requests of the command set.
#include <gtest/gtest.h>

#include <cstring>

#include "framework_fixture.h"

using namespace OrvFDT;
using fwtest::ProductFile;

namespace {

// Exercises a loaded command set through its parameters, commands, hooks and upload queue, without
// a device. The fixture loads the HART description anew for each test, so values, hooks and
// requests left by one test do not reach the next. The tests change a value or a state through the
// set or a parameter and read it back, with refused changes checked to leave the old value. Two
// tests at the end need no description: they cover command names and delays, and the mapping of
// protocol ids to bus categories.
class HartSet : public testing::Test {
protected:
    void SetUp() override
    {
        CString error;
        ASSERT_TRUE(set.LoadDescription(ProductFile(fwtest::kHart).c_str(), &error)) << error.GetString();
    }
    // A missing name is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value. The null pointer is still returned, and the tests use it directly, so a
    // misspelt name also ends the test run there.
    DevParam* P(const char* name)
    {
        DevParam* p = set.GetParameter(name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    DevCmdSet set;
};

// variantvalue without an argument reads the value; with one it sets it and returns whether it was
// accepted.
TEST_F(HartSet, ValueSetterRefusesWrongTypeRangeAndReadOnlyAndKeepsTheValue)
{
    DevParam* senplt = P("SENPLT");  // DataByte1
    ASSERT_EQ(senplt->variantvalue().vt, VT_UI1);
    EXPECT_EQ(senplt->variantvalue().bVal, 12);

    struct Case {
        CComVariant value;
        bool accepted;
    };
    // The value decides, not its VARIANT type: 200 and 3.0 fit a byte without loss, while 256, -1
    // and 2.5 do not. Text is refused even when it reads as a number.
    const Case cases[] = {
        {CComVariant(static_cast<BYTE>(0x4C)), true},
        {CComVariant(200), true},          // an int within the byte
        {CComVariant(256), false},         // too wide
        {CComVariant(-1), false},
        {CComVariant(3.0), true},          // a whole number as a double
        {CComVariant(2.5), false},
        {CComVariant("12"), false},        // text into a number
    };
    for (const Case& c : cases) {
        // Read again in each round, since accepted values stay: 256 is refused while the parameter
        // holds 200, and 200 must remain.
        const BYTE before = senplt->variantvalue().bVal;
        EXPECT_EQ(senplt->variantvalue(c.value), c.accepted) << c.value.vt;
        if (!c.accepted) {
            EXPECT_EQ(senplt->variantvalue().bVal, before);
        }
    }
    senplt->setreadonly(true);
    // The value itself would fit, so only the read-only mark can be the reason for the refusal.
    EXPECT_FALSE(senplt->variantvalue(CComVariant(static_cast<BYTE>(1))));
    senplt->setreadonly(false);

    DevParam* damping = P("DAMPING");  // DataReal, limits 0 to 32
    // The upper limit belongs to the range: 32.0 is accepted and 32.5 is not, which leaves 32.0 in
    // place.
    EXPECT_TRUE(damping->variantvalue(CComVariant(32.0f)));
    EXPECT_FALSE(damping->variantvalue(CComVariant(32.5f)));
    EXPECT_FLOAT_EQ(damping->variantvalue().fltVal, 32.0f);

    DevParam* tag = P("TAGNMB");  // PackedAc08
    EXPECT_TRUE(tag->variantvalue(CComVariant("tank 12")));
    EXPECT_EQ(CString(tag->variantvalue().bstrVal), "TANK 12");  // packed ASCII is upper case
    // Twelve characters for a tag of eight. The tag further down is just as long, but its last
    // four are blanks.
    EXPECT_FALSE(tag->variantvalue(CComVariant("TOO LONG TAG")));
    EXPECT_FALSE(tag->variantvalue(CComVariant("T{}")));
    EXPECT_TRUE(tag->variantvalue(CComVariant("EIGHTCHR    ")));  // blanks past the end are padding
    EXPECT_EQ(CString(tag->variantvalue().bstrVal), "EIGHTCHR");

    // VT_EMPTY takes the value away: the parameter then holds none.
    DevParam* numpairs = P("NUMPAIRS");
    EXPECT_TRUE(numpairs->variantvalue(CComVariant()));
    EXPECT_FALSE(numpairs->hasvalue());
}

// A parameter keeps its current, default, storage and device values apart. The test moves a value
// from one to the next and checks that the others change only when asked to.
TEST_F(HartSet, DatabasesDefaultsAndActualValues)
{
    DevParam* cls = P("_DTMClassification");
    EXPECT_TRUE(cls->isdtmonly());
    EXPECT_TRUE(cls->hasdefaultvalue());
    EXPECT_FALSE(cls->hasdevicevalue());
    EXPECT_FALSE(cls->hasstoragevalue());
    EXPECT_EQ(cls->storagestatus(), initial);
    EXPECT_EQ(cls->devicestatus(), undefparstat);

    // The second argument is kept as the status text.
    ASSERT_TRUE(cls->variantvalue(CComVariant("Level (734SB)"), "set by the test"));
    EXPECT_EQ(cls->statustext(), "set by the test");
    // Setting the current value leaves the default alone until setasdefaultvalue copies it there.
    EXPECT_EQ(CString(cls->defaultvalue().bstrVal), "Level (734SA)");
    cls->setasdefaultvalue();
    EXPECT_EQ(CString(cls->defaultvalue().bstrVal), "Level (734SB)");
    cls->setmodified(true);
    // Copies the current value to the storage value and clears the modified mark set just before.
    cls->setasactualvalue();
    EXPECT_EQ(CString(cls->storagevalue().bstrVal), "Level (734SB)");
    EXPECT_FALSE(cls->ismodified());

    DevParam* urv = P("URV");
    EXPECT_TRUE(urv->setdevicevalue(CComVariant(12.5f)));
    EXPECT_TRUE(urv->hasdevicevalue());
    // The device value is checked against the type as well, and a refused one leaves 12.5.
    EXPECT_FALSE(urv->setdevicevalue(CComVariant("x")));
    EXPECT_FLOAT_EQ(urv->devicevalue().fltVal, 12.5f);
    urv->setdevicestatus(uploaded);
    EXPECT_EQ(urv->devicestatus(), uploaded);
    EXPECT_EQ(urv->downloadbehaviour(), onlyIfChanged);
    urv->setdownloadbehaviour(nodownload);
    EXPECT_EQ(urv->downloadbehaviour(), nodownload);
    EXPECT_EQ(P("MENU_ID")->downloadbehaviour(), nodownloadcmd);
    EXPECT_EQ(P("FACSET")->uploadbehaviour(), nouploadcmd);
    EXPECT_EQ(urv->inheritstate(), unlocked);
    EXPECT_EQ(urv->unitparam(), "EGUULRV");

    // Byte arrays come as VT_ARRAY|VT_UI1 with lower bound 0, read element by element.
    const VARIANT& levels = P("ALMLEVEL")->variantvalue();
    ASSERT_EQ(levels.vt, VT_ARRAY | VT_UI1);
    // Both start at -1, so a call that fails without writing them is noticed.
    LONG lo = -1, hi = -1;
    SafeArrayGetLBound(levels.parray, 1, &lo);
    SafeArrayGetUBound(levels.parray, 1, &hi);
    EXPECT_EQ(lo, 0);
    // The upper bound is the last valid index: 0 to 31 makes 32 bytes.
    EXPECT_EQ(hi, 31);
    LONG index = 4;
    BYTE level = 0;
    ASSERT_EQ(SafeArrayGetElement(levels.parray, &index, &level), S_OK);
    EXPECT_EQ(level, 6);
}

TEST_F(HartSet, TrendDescriptionUnitAndTemporaryValue)
{
    DevParam* gravity = P("GRAVITY");
    // The single byte B2 is the superscript two in code page 1252; in UTF-8 it becomes the two
    // bytes C2 B2.
    gravity->SetUnitStr("m/s\xB2");  // code page 1252 from the device hooks
    EXPECT_EQ(gravity->GetUnitStr(), "m/s\xC2\xB2");
    // C2 B3 is already valid UTF-8. Converting it once more would turn each of its bytes into a
    // character of its own.
    gravity->SetUnitStr("cm\xC2\xB3");  // already UTF-8 stays
    EXPECT_EQ(gravity->GetUnitStr(), "cm\xC2\xB3");

    DevParam* meas1 = P("MEAS1");
    meas1->settrend(false);
    meas1->SetMinVal("-10.0");
    meas1->SetMaxVal("110.0");
    meas1->setdescription("PV (OUT)");
    EXPECT_FALSE(meas1->istrend());
    EXPECT_EQ(meas1->GetMinVal(), "-10.0");
    EXPECT_EQ(meas1->GetMaxVal(), "110.0");
    EXPECT_EQ(meas1->getdescription(), "PV (OUT)");
    // The descriptor follows settrend, so it has to be fetched after the change.
    EXPECT_EQ(meas1->descriptor().istrendvariable, VARIANT_FALSE);
    EXPECT_EQ(meas1->descriptor().ischannel, VARIANT_TRUE);

    meas1->temporaryvalue(CComVariant("{036D1498-387B-11D4-86E1-00E0987270B9}"));
    EXPECT_EQ(meas1->temporaryvalue().vt, VT_BSTR);

    const DeviceParameterDescriptor d = P("DAMPING")->descriptor();
    EXPECT_EQ(d.dataType, DataReal);
    EXPECT_EQ(d.isreadableparam, VARIANT_TRUE);
    EXPECT_EQ(d.iswritableparam, VARIANT_TRUE);
    // The limit comes as a double although the parameter's own type is DataReal.
    ASSERT_EQ(d.upperLimit.vt, VT_R8);
    EXPECT_DOUBLE_EQ(d.upperLimit.dblVal, 32.0);
    const DeviceParameterDescriptor s = P("SERNO")->descriptor();
    EXPECT_EQ(s.dataType, DataLong);
    // The type used in the program and the type on the device can differ: here a long stands for a
    // 24-bit integer.
    EXPECT_EQ(s.devicedatatype, DataInt24);
    EXPECT_EQ(P("STAT1")->descriptor().iswritableparam, VARIANT_FALSE);
}

TEST_F(HartSet, ConnectionStateAndVersion)
{
    EXPECT_FALSE(set.IsOnline());
    // Before a connection the low 16 bits of the status are all set.
    EXPECT_EQ(set.GetCommunicationStatus() & 0xFFFF, 0xFFFF);
    EXPECT_FALSE(set.CanCommunicate());
    set.SetOnline(true);
    set.SetCommunicationStatus(0);
    // Communication needs the set on line and a status of 0; the test sets both before it asks.
    EXPECT_TRUE(set.CanCommunicate());

    DevCmdSetVersion v = set.version();
    // This changes a copy. The set sees the new byte only after SetVersion.
    v.bytes[9] = 18;
    set.SetVersion(v);
    EXPECT_EQ(set.version()[9], 18);
    EXPECT_EQ(set.version()[16], 0);  // outside the record
    set.SetBusCategory(bcBeamlink2);
    EXPECT_EQ(set.buscategory(), bcBeamlink2);
}

TEST_F(HartSet, UploadRequestsAreQueuedWithACopyOfTheListAndTheRequestRecord)
{
    auto* list = new CStringList;
    list->AddTail("SENPLT");
    list->AddTail("SERNO");
    EXPECT_TRUE(set.UploadParameterList(list, new DevCommRequestInfoUserfunction(1, "Uploading", true), false,
                                        nullptr));
    delete list;  // the caller frees its list right after the call
    // A null list is refused and must not be queued, which the count of two below confirms.
    EXPECT_TRUE(set.UploadParameterList(nullptr, nullptr, true, nullptr) == false);
    CStringList second;
    second.AddTail("DIAGER");
    EXPECT_TRUE(set.UploadParameterList(&second, nullptr, true, nullptr));  // without a record it still runs

    ASSERT_EQ(set.PendingUploads().size(), 2u);
    DevUploadRequest r;
    // Requests come out in the order they went in, and each one taken leaves the queue.
    ASSERT_TRUE(set.TakeUploadRequest(r));
    EXPECT_EQ(r.names, (std::vector<CString>{"SENPLT", "SERNO"}));
    ASSERT_NE(r.request, nullptr);
    EXPECT_EQ(r.request->GetId(), 1);
    EXPECT_EQ(r.request->GetText(), "Uploading");
    EXPECT_TRUE(r.request->GetFlag());
    EXPECT_FALSE(r.flag);
    ASSERT_TRUE(set.TakeUploadRequest(r));
    // The same variable is used again, so the record of the first request must have been replaced
    // by null.
    EXPECT_EQ(r.request, nullptr);
    EXPECT_FALSE(set.TakeUploadRequest(r));
}

// The hooks are plain functions and cannot carry state, so the answer to give and the command
// asked about are kept in globals.
bool g_inUse = false;
DevCmd* g_askedFor = nullptr;
bool CheckInUse(DevCmdSet*, DevCmd* cmd)
{
    g_askedFor = cmd;
    return g_inUse;
}
bool UploadSpecial(DevCmdSet*, DevParam*, BYTE*, int, BYTE*, int)
{
    return true;
}

TEST_F(HartSet, ParameterHooksAreRegisteredAndAsked)
{
    DevCmd* cmd = set.GetCommand("0xc51f");
    EXPECT_TRUE(set.CallCheckParamInUse(&set, cmd));  // nothing registered: in use
    set.OnCheckParamInUse(&CheckInUse);
    set.OnUploadSpecialParam(&UploadSpecial);
    EXPECT_EQ(set.CheckParamInUseRegistrations(), 1);
    EXPECT_EQ(set.UploadSpecialParamRegistrations(), 1);
    EXPECT_EQ(set.GetCheckParamInUse(), &CheckInUse);
    // The answer is no, unlike the one given without a hook, so the result shows that the hook was
    // really called.
    g_inUse = false;
    EXPECT_FALSE(set.CallCheckParamInUse(&set, cmd));
    EXPECT_EQ(g_askedFor, cmd);
    EXPECT_TRUE(set.CallUploadSpecialParam(&set, set.GetParameter("SENPLT"), nullptr, 0, nullptr, 0));
}

TEST(DevCmd, NamesAndDelays)
{
    struct Case {
        int number, index;
        const char* name;
    };
    for (const Case& c : {Case{13, 0, "0xd00"}, Case{0xC5, 0x60, "0xc560"}, Case{0, 0, "0x0"}, Case{197, 31, "0xc51f"}}) {
        // Name and number are checked in both directions: 0xC5 and 0x60 give 0xc560, and number 0
        // without an index gives 0x0, with no leading zeros.
        EXPECT_EQ(DevCmd(c.number, c.index, c.index != 0).name(), c.name);
        // Neither -1 is a value the cases expect, so a parser that leaves one unset is caught.
        int n = -1, i = -1;
        ASSERT_TRUE(ParseDevCmdName(c.name, n, i));
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(i, c.index);
    }
    int n = 0, i = 0;
    // A name needs the 0x, then at least one and no more than four hexadecimal digits, and nothing
    // after them, not even a blank.
    for (const char* bad : {"", "0x", "c560", "0xg1", "0x12345", "0x1 "})
        EXPECT_FALSE(ParseDevCmdName(bad, n, i)) << bad;

    DevCmd cmd(130, 0x21, true);
    cmd.setreplylength(12);
    cmd.setdelay(40);
    EXPECT_EQ(cmd.info().replylength, 12);
    EXPECT_EQ(cmd.info().cmddelaytime, 40);
    // On a DevCmd setdelay changes only the command delay. On a DevCmdOrvcom, below, the same call
    // sets the read/write delay as well.
    EXPECT_EQ(cmd.info().rwdelaytime, 0);
    DevCmdOrvcom orv(5, 0, false);
    orv.setreplylength(7);
    orv.setdelay(250);
    EXPECT_EQ(orv.info().replylength, 7);
    EXPECT_EQ(orv.info().cmddelaytime, 250);
    EXPECT_EQ(orv.info().rwdelaytime, 250);
}

// The ids are compared without regard to case, and whatever is not a known bus id, a null pointer
// included, gives bcUnknown.
TEST(DevBusCategoryManager, ProtocolIdsToCategories)
{
    struct Case {
        const char* id;
        BusCategory category;
    };
    const Case cases[] = {
        {"{036D1498-387B-11D4-86E1-00E0987270B9}", bcHart},
        {"{036d1498-387b-11d4-86e1-00e0987270b9}", bcHart},
        {"{036D1691-387B-11D4-86E1-00E0987270B9}", bcFFH1},
        {"{E0C4EF39-1CB7-4E15-8B6F-F4CD5E290F2D}", bcBeamlink2},
        {"{e0c4ef39-1cb7-4e15-8b6f-f4cd5e290f2d}", bcBeamlink2},
        {"{036D1490-387B-11D4-86E1-00E0987270B9}", bcUnknown},  // "FDT DTM", not a bus
        {"HART", bcUnknown},
        {"", bcUnknown},
        {nullptr, bcUnknown},
    };
    // The null case is printed as a word, since a null char pointer must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(DevBusCategoryManager(c.id).buscategory(), c.category) << (c.id ? c.id : "(null)");
    // The way back: the id given for a category must lead to that category again.
    EXPECT_EQ(DevBusCategoryManager(DevBusCategoryManager::ProtocolId(bcBeamlink2)).buscategory(), bcBeamlink2);
}

}  // namespace

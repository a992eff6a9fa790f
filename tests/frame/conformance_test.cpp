// The device DTM driven through the FDT life cycle as frames drive it: the orders a frame may
// use, calls out of order (refused with the FDT error and without effect), every document it
// answers against the schemas, and no module lock left behind by a released instance.
#include <functional>

#include "frame/host/fdtxml.h"
#include "frame_fixture.h"
#include "fdt/fdterrors.h"
#include "platform/com/combstr.h"
#include "platform/com/stream.h"

namespace {

using frametest::FrameTest;
using orvframe::DtmSession;

// Every document the instance answers offline, each valid against its schema.
void ExpectValidDocuments(DtmSession& s, const char* order)
{
    struct Doc {
        const char* name;
        std::function<HRESULT(std::string&)> get;
    } docs[] = {
        {"information", [&](std::string& x) { return s.Information(x); }},
        {"functions", [&](std::string& x) { return s.Functions(x); }},
        {"parameters", [&](std::string& x) { return s.Parameters(x); }},
        {"named parameters", [&](std::string& x) { return s.Parameters(x, "TAGNMB;DEVID"); }},
        {"documentation", [&](std::string& x) { return s.Documentation(x); }},
        {"device status", [&](std::string& x) { return s.DeviceStatus(x); }},
        {"verification", [&](std::string& x) { return s.Verify(x); }},
    };
    for (const Doc& d : docs) {
        std::string xml;
        ASSERT_EQ(d.get(xml), S_OK) << order << ", " << d.name << ": " << s.Error();
        EXPECT_EQ(frametest::SchemaProblem(xml), "") << order << ", " << d.name << ":\n" << xml;
    }
}

TEST_F(FrameTest, TheDtmGoesThroughTheLifeCycleInTheOrdersAFrameMayUse)
{
    // A saved data set to load, from a first instance.
    std::string saved;
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
        ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
        ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
        ASSERT_EQ(s.Save(saved), S_OK) << s.Error();
        ASSERT_EQ(s.Release(), S_OK) << s.Error();
    }

    struct Order {
        const char* name;
        std::function<void(DtmSession&)> run;
    } orders[] = {
        {"InitNew, Environment, Config, SetLanguage",
         [&](DtmSession& s) {
             ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
         }},
        {"Load, Environment, Config, SetLanguage",
         [&](DtmSession& s) {
             ASSERT_EQ(s.Open(&saved), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
         }},
        {"IDtm::InitNew with a device type, then Environment",
         [&](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             ASSERT_EQ(s.Dtm()->InitNew(CComBSTR("Sondrix 730"), &ok), S_OK);
             ASSERT_EQ(ok, VARIANT_TRUE);
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
         }},
        {"SetLanguage and PrivateDialogEnabled before the data set, then InitNew, Environment",
         [&](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             ASSERT_EQ(s.Dtm()->SetLanguage(0x0407, &ok), S_OK);
             ASSERT_EQ(s.Dtm()->PrivateDialogEnabled(VARIANT_FALSE, &ok), S_OK);
             ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1", "fdtObserver"), S_OK) << s.Error();
         }},
        {"Environment, a null channel set and cleared, offline work",
         [&](DtmSession& s) {
             ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
             ASSERT_EQ(s.Communicate(nullptr), S_OK) << s.Error();
         }},
    };
    for (const Order& o : orders) {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
        o.run(s);
        if (HasFatalFailure())
            return;
        ExpectValidDocuments(s, o.name);
        std::string again;
        EXPECT_EQ(s.Save(again), S_OK) << o.name << ": " << s.Error();
        EXPECT_EQ(s.Release(), S_OK) << o.name << ": " << s.Error();
    }
    // Information is answered before any data set, too.
    DtmSession fresh(frame);
    ASSERT_EQ(fresh.Create(HartClass()), S_OK);
    std::string xml;
    ASSERT_EQ(fresh.Information(xml), S_OK) << fresh.Error();
    EXPECT_EQ(frametest::SchemaProblem(xml), "");
    orvframe::DtmInformation info;
    std::string why;
    ASSERT_TRUE(orvframe::ParseDtmInformation(xml, info, why)) << why;
    EXPECT_EQ(info.name, "Sondrix 730 DTM");
    ASSERT_EQ(info.protocols.size(), 1u);
    EXPECT_EQ(orvframe::BusOfCategory(info.protocols[0].busCategory), orvframe::FindBus("hart"));
}

TEST_F(FrameTest, CallsOutOfOrderAreRefusedWithTheFdtErrorAndChangeNothing)
{
    std::string saved;
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        ASSERT_EQ(s.Open(nullptr), S_OK);
        ASSERT_EQ(s.Save(saved), S_OK);
    }
    using Step = std::function<HRESULT(DtmSession&)>;
    const Step initNew = [](DtmSession& s) { return s.Open(nullptr); };
    const Step configure = [](DtmSession& s) { return s.Configure("LT-1"); };
    const Step releaseDtm = [](DtmSession& s) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        return s.Dtm()->PrepareToRelease(&ok);
    };
    struct Case {
        const char* name;
        std::vector<Step> before;  // the right steps done first
        Step wrong;
        HRESULT expected;
        Step next;  // a right step that still works afterwards (null: none)
    } cases[] = {
        {"Environment before the data set", {}, configure, FDT_E_WRONGSTATE, initNew},
        {"Load after InitNew", {initNew}, [&](DtmSession& s) { return s.Open(&saved); }, FDT_E_WRONGSTATE,
         configure},
        {"InitNew twice", {initNew}, initNew, FDT_E_WRONGSTATE, configure},
        {"SetCommunication before Environment",
         {initNew},
         [](DtmSession& s) { return s.Communicate(nullptr); },
         FDT_E_WRONGSTATE,
         configure},
        {"Upload without a channel",
         {initNew, configure},
         [](DtmSession& s) { return s.Upload(); },
         FDT_E_WRONGSTATE,
         [](DtmSession& s) {
             std::string x;
             return s.Parameters(x);
         }},
        {"ReleaseCommunication without a channel",
         {initNew, configure},
         [](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             return s.Dtm()->ReleaseCommunication(&ok);
         },
         FDT_E_WRONGSTATE,
         releaseDtm},
        {"GetFunctions before Environment",
         {initNew},
         [](DtmSession& s) {
             std::string x;
             return s.Functions(x);
         },
         FDT_E_WRONGSTATE,
         configure},
        {"Environment after PrepareToRelease", {initNew, configure, releaseDtm}, configure, FDT_E_WRONGSTATE,
         [](DtmSession& s) {
             std::string x;
             return s.Save(x);
         }},
        {"IDtm::InitNew twice",
         {},
         [](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             s.Dtm()->InitNew(CComBSTR("Sondrix 730"), &ok);
             return s.Dtm()->InitNew(CComBSTR("Sondrix 730"), &ok);
         },
         FDT_E_WRONGSTATE,
         configure},
        {"Environment without a container",
         {initNew},
         [](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_TRUE;
             const HRESULT hr = s.Dtm()->Environment(CComBSTR("LT-1"), nullptr, &ok);
             return ok == VARIANT_FALSE ? hr : E_UNEXPECTED;
         },
         FDT_E_NOFRAME,
         configure},
        {"SetLanguage after PrepareToRelease",
         {initNew, configure, releaseDtm},
         [](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_TRUE;
             const HRESULT hr = s.Dtm()->SetLanguage(0x0407, &ok);
             return ok == VARIANT_FALSE ? hr : E_UNEXPECTED;
         },
         FDT_E_WRONGSTATE,
         [](DtmSession& s) {
             std::string x;
             return s.Save(x);
         }},
        {"GetInformation with a malformed request",
         {initNew},
         [](DtmSession& s) {
             CComQIPtr<IDtmInformation> info(s.Dtm());
             BSTR text = nullptr;
             const HRESULT hr = info->GetInformation(CComBSTR("<FDT><DtmInformation"), &text);
             SysFreeString(text);
             return text ? E_UNEXPECTED : hr;
         },
         FDT_E_BADDOCUMENT,
         [](DtmSession& s) {
             std::string x;
             return s.Information(x);
         }},
        {"a damaged data set",
         {},
         [&](DtmSession& s) {
             std::string damaged = saved;
             damaged[damaged.size() / 2] ^= 0x20;
             return s.Open(&damaged);
         },
         FDT_E_BADSTREAM,
         [&](DtmSession& s) { return s.Open(&saved); }},
    };
    for (const Case& c : cases) {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        for (const Step& b : c.before)
            ASSERT_EQ(b(s), S_OK) << c.name << ": " << s.Error();
        EXPECT_EQ(c.wrong(s), c.expected) << c.name << ": " << s.Error();
        if (c.next) {
            EXPECT_EQ(c.next(s), S_OK) << c.name << ", then: " << s.Error();
        }
    }
}

TEST_F(FrameTest, AReleasedDtmLeavesNoModuleLockBehind)
{
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        ASSERT_EQ(s.Open(nullptr), S_OK);
        ASSERT_EQ(s.Configure("LT-1"), S_OK);
        ASSERT_EQ(s.Communicate(nullptr), S_OK);
        EXPECT_EQ(frametest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_FALSE);
        ASSERT_EQ(s.Release(), S_OK) << s.Error();
        EXPECT_EQ(s.Dtm(), nullptr);
    }
    EXPECT_EQ(frametest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_OK);
    // The platform unloaded the module with the last instance.
    EXPECT_FALSE(orvplat::IsServerLoaded(std::filesystem::canonical(DTM_MODULE).string()));
    // The events the frame was told, in order.
    std::vector<std::string> events;
    for (const auto& e : frame->Events())
        events.push_back(e.what);
    EXPECT_EQ(events.back(), "prepared to release");
}

}  // namespace

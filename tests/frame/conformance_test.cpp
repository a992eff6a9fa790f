// The device DTM driven through the FDT life cycle as frames drive it: the orders a frame may
// use, calls out of order (refused with the FDT error and without effect), every document it
// answers against the schemas, no module lock left behind by a released instance, and a
// presentation object opened and released in right and wrong orders.
#include <functional>

#include "frame/host/fdtxml.h"
#include "frame/host/pohost.h"
#include "frame/host/poview.h"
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
    // Each row pairs a name for failure messages with the call that fetches the document. The
    // lambdas hold the session by reference, so the table is only good inside this call. The named
    // row passes a semicolon-separated list, here two parameters, where the row before it passes
    // none.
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
    // A call that fails ends this function at once, so the remaining documents are not asked for,
    // but the caller still goes on to Save and Release. A schema problem is only recorded and the
    // loop continues.
    for (const Doc& d : docs) {
        std::string xml;
        ASSERT_EQ(d.get(xml), S_OK) << order << ", " << d.name << ": " << s.Error();
        EXPECT_EQ(frametest::SchemaProblem(xml), "") << order << ", " << d.name << ":\n" << xml;
    }
}

// Runs each permitted order on a new instance and then demands the same of all of them: the
// documents are valid, Save works and Release succeeds. A new order therefore only needs a row in
// the table, ending in a configured instance.
TEST_F(FrameTest, TheDtmGoesThroughTheLifeCycleInTheOrdersAFrameMayUse)
{
    // A saved data set to load, from a first instance.
    std::string saved;
    {
        // The explicit Release lets its result be checked. The text in saved outlives this
        // instance, so the Load order below reads a data set written by another one.
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
        ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
        ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
        ASSERT_EQ(s.Save(saved), S_OK) << s.Error();
        ASSERT_EQ(s.Release(), S_OK) << s.Error();
    }

    // The run member returns void because the ASSERT macros need a void function. The failure text
    // comes from the name, so it should list the calls in the order they are made.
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
             // A pointer to a saved data set makes Open load it, while nullptr starts a new one.
             // Both ways must leave the instance ready for the same Configure.
             ASSERT_EQ(s.Open(&saved), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
         }},
        {"IDtm::InitNew with a device type, then Environment",
         [&](DtmSession& s) {
             // Starts as VARIANT_FALSE, so the VARIANT_TRUE expected below can only have been
             // written by the call. InitNew is called on the interface itself here because Open
             // takes no device type.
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
             // The two calls above must not count as choosing a data set: Open still has to
             // succeed after them, although a second InitNew would be refused.
             ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1", "fdtObserver"), S_OK) << s.Error();
         }},
        {"Environment, a null channel set and cleared, offline work",
         [&](DtmSession& s) {
             ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
             ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
             // A null channel is accepted once Configure has run; the test of wrong orders shows
             // the same call refused before it. The documents fetched afterwards must still be
             // answered with no channel.
             ASSERT_EQ(s.Communicate(nullptr), S_OK) << s.Error();
         }},
    };
    for (const Order& o : orders) {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
        o.run(s);
        // An ASSERT inside run leaves only the lambda, not this test. Without this check the loop
        // would go on with an instance that was never set up.
        if (HasFatalFailure())
            return;
        ExpectValidDocuments(s, o.name);
        std::string again;
        // Saving comes after the documents, which shows that fetching them leaves the instance in
        // a state that can still be saved and released.
        EXPECT_EQ(s.Save(again), S_OK) << o.name << ": " << s.Error();
        EXPECT_EQ(s.Release(), S_OK) << o.name << ": " << s.Error();
    }
    // Information is answered before any data set, too.
    DtmSession fresh(frame);
    // Only Create is done on this instance, with neither Open nor Configure, so the answer cannot
    // depend on a data set.
    ASSERT_EQ(fresh.Create(HartClass()), S_OK);
    std::string xml;
    ASSERT_EQ(fresh.Information(xml), S_OK) << fresh.Error();
    EXPECT_EQ(frametest::SchemaProblem(xml), "");
    orvframe::DtmInformation info;
    std::string why;
    ASSERT_TRUE(orvframe::ParseDtmInformation(xml, info, why)) << why;
    EXPECT_EQ(info.name, "Sondrix 730 DTM");
    // Must stay an ASSERT: the next line indexes element 0, which an empty list does not have.
    ASSERT_EQ(info.protocols.size(), 1u);
    EXPECT_EQ(orvframe::BusOfCategory(info.protocols[0].busCategory), orvframe::FindBus("hart"));
}

// Each case brings a new instance to a known state, makes one wrong call, compares its exact
// HRESULT and then makes a call that must still work. That last call is what shows the refusal had
// no effect.
TEST_F(FrameTest, CallsOutOfOrderAreRefusedWithTheFdtErrorAndChangeNothing)
{
    // Saved right after Open, without Configure, so Save is also shown to work before Environment.
    // Two cases use it: the load after InitNew and the damaged data set.
    std::string saved;
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        ASSERT_EQ(s.Open(nullptr), S_OK);
        ASSERT_EQ(s.Save(saved), S_OK);
    }
    using Step = std::function<HRESULT(DtmSession&)>;
    // The shared steps return their HRESULT instead of asserting, so one step can serve in any
    // role: initNew is a preparation, the wrong call itself and the call that works afterwards.
    const Step initNew = [](DtmSession& s) { return s.Open(nullptr); };
    const Step configure = [](DtmSession& s) { return s.Configure("LT-1"); };
    // PrepareToRelease goes straight to the interface rather than through the session's Release,
    // which drops the interface pointer. The cases that use it still need that pointer for the
    // calls that follow.
    const Step releaseDtm = [](DtmSession& s) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        return s.Dtm()->PrepareToRelease(&ok);
    };
    // Example, "Load after InitNew": Open(nullptr) gives S_OK, Open(&saved) must give
    // FDT_E_WRONGSTATE, and Configure must then give S_OK, so the first data set is still in
    // place.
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
             // Parameters are answered without a channel, so this works directly after the refused
             // upload.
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
             // Saving is still allowed after PrepareToRelease, unlike Environment and SetLanguage.
             std::string x;
             return s.Save(x);
         }},
        {"IDtm::InitNew twice",
         {},
         [](DtmSession& s) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             // This first call is the preparation and its result is not compared; only the HRESULT
             // of the second one is returned. The Configure that follows relies on the data set
             // the first call made.
             s.Dtm()->InitNew(CComBSTR("Sondrix 730"), &ok);
             return s.Dtm()->InitNew(CComBSTR("Sondrix 730"), &ok);
         },
         FDT_E_WRONGSTATE,
         configure},
        {"Environment without a container",
         {initNew},
         [](DtmSession& s) {
             // Starts as VARIANT_TRUE, so the refusal must also write VARIANT_FALSE. If it does
             // not, E_UNEXPECTED is returned in place of the real code and the case fails.
             VARIANT_BOOL ok = VARIANT_TRUE;
             const HRESULT hr = s.Dtm()->Environment(CComBSTR("LT-1"), nullptr, &ok);
             return ok == VARIANT_FALSE ? hr : E_UNEXPECTED;
         },
         FDT_E_NOFRAME,
         configure},
        {"SetLanguage after PrepareToRelease",
         {initNew, configure, releaseDtm},
         [](DtmSession& s) {
             // Preset to the opposite of the expected answer, as in the case without a container,
             // so an output left untouched fails the case.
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
             // The text must stay null when the request is refused. SysFreeString accepts null and
             // does not change the variable, so the test after it looks only at the pointer value
             // and never reads the freed string.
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
             // Flips one bit in the middle byte, for example 0x41 becomes 0x61. The length stays
             // the same, so the damage has to be noticed from the content. The change is made on a
             // copy because the next step loads the intact data set into the same instance.
             damaged[damaged.size() / 2] ^= 0x20;
             return s.Open(&damaged);
         },
         FDT_E_BADSTREAM,
         [&](DtmSession& s) { return s.Open(&saved); }},
    };
    for (const Case& c : cases) {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        // A preparation that fails ends the whole test, since the wrong call would otherwise be
        // judged from the wrong state.
        for (const Step& b : c.before)
            ASSERT_EQ(b(s), S_OK) << c.name << ": " << s.Error();
        EXPECT_EQ(c.wrong(s), c.expected) << c.name << ": " << s.Error();
        // Calling an empty std::function throws, so a case without a following step has to be
        // skipped here.
        if (c.next) {
            EXPECT_EQ(c.next(s), S_OK) << c.name << ", then: " << s.Error();
        }
    }
}

// Asks the module itself through DllCanUnloadNow, once with a live instance and once after it is
// gone. The first answer matters: without S_FALSE there, the later S_OK would prove nothing.
TEST_F(FrameTest, AReleasedDtmLeavesNoModuleLockBehind)
{
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK);
        ASSERT_EQ(s.Open(nullptr), S_OK);
        ASSERT_EQ(s.Configure("LT-1"), S_OK);
        ASSERT_EQ(s.Communicate(nullptr), S_OK);
        // S_FALSE is COM's answer for a module still in use, here by the instance that s holds.
        EXPECT_EQ(frametest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_FALSE);
        ASSERT_EQ(s.Release(), S_OK) << s.Error();
        EXPECT_EQ(s.Dtm(), nullptr);
    }
    // Asked outside the block, when the session object is destroyed as well and cannot hold a
    // reference.
    EXPECT_EQ(frametest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_OK);
    // The platform unloaded the module with the last instance.
    EXPECT_FALSE(orvplat::IsServerLoaded(std::filesystem::canonical(DTM_MODULE).string()));
    // The events the frame was told, in order.
    std::vector<std::string> events;
    for (const auto& e : frame->Events())
        events.push_back(e.what);
    // Only the last event is compared, so steps before the release may add events without breaking
    // this test.
    EXPECT_EQ(events.back(), "prepared to release");
}

// The presentation object opened and released in the orders a frame may use, and in wrong
// ones: every step answers as FDT says (a refused step with FDT_E_WRONGSTATE, never a crash),
// and when both are released neither module holds a lock.
TEST_F(FrameTest, APresentationObjectOpensAndGoesInTheOrdersAFrameMayUse)
{
    // Registration has to come first because the create step finds the control by its ProgID.
    ASSERT_EQ(frametest::CallEntry(TESTPO_MODULE, "DllRegisterServer"), S_OK);
    using orvframe::PresentationHost;
    using Step = std::function<void(DtmSession&, PresentationHost&)>;
    const auto create = [](DtmSession&, PresentationHost& po) { ASSERT_EQ(po.Create("OrvTestPO.TestPO"), S_OK) << po.Error(); };
    const auto embed = [](DtmSession&, PresentationHost& po) { ASSERT_EQ(po.Embed(), S_OK) << po.Error(); };
    const auto activate = [](DtmSession&, PresentationHost& po) { ASSERT_EQ(po.Activate(), S_OK) << po.Error(); };
    // Init hands over the session's IDtm, so it belongs before releaseDtm in an order.
    const auto init = [](DtmSession& s, PresentationHost& po) {
        ASSERT_EQ(po.Init(s.Dtm(), "po-1", orvframe::FunctionCallDocument(2)), S_OK) << po.Error();
    };
    const auto prepare = [](DtmSession&, PresentationHost& po) { ASSERT_EQ(po.PrepareToRelease(), S_OK) << po.Error(); };
    // Builds a step that makes the call and compares its HRESULT, going on even if it differs.
    // Some orders pass S_OK, for calls that must succeed at an unusual moment. The returned lambda
    // copies its captures because it outlives these parameters.
    const auto refused = [](HRESULT expected, const char* what, std::function<HRESULT(DtmSession&, PresentationHost&)> f) {
        return [=](DtmSession& s, PresentationHost& po) { EXPECT_EQ(f(s, po), expected) << what << ": " << po.Error(); };
    };
    // Any success code will do here and in close, S_FALSE included, whereas the steps above insist
    // on S_OK.
    const auto deactivate = [](DtmSession&, PresentationHost& po) { ASSERT_TRUE(SUCCEEDED(po.Deactivate())) << po.Error(); };
    const auto close = [](DtmSession&, PresentationHost& po) { ASSERT_TRUE(SUCCEEDED(po.Close())) << po.Error(); };
    const auto release = [](DtmSession&, PresentationHost& po) { po.Release(); };
    const auto releaseDtm = [](DtmSession& s, PresentationHost&) { ASSERT_EQ(s.Release(), S_OK) << s.Error(); };
    // Belongs after both activate and init, in whichever order those two came: the window must
    // exist and must already contain the tree.
    const auto shown = [](DtmSession&, PresentationHost& po) {
        HWND window = po.ControlWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(orvframe::FindTree(window)) << "no tree in the control's window";
    };

    // An order is plain data: its steps run left to right on one session and one host, so each
    // step relies on what the earlier ones left.
    struct Order {
        const char* name;
        std::vector<Step> steps;
    } orders[] = {
        {"embed, activate, Init, PrepareToRelease, deactivate, close, release",
         {create, embed, activate, init, shown, prepare, deactivate, close, release}},
        {"Init before the control has a window", {create, init, embed, activate, shown, prepare, close, release}},
        {"Init between embedding and activation", {create, embed, init, activate, shown, prepare, close, release}},
        {"released without ever being initialised", {create, embed, activate, close, release}},
        {"never embedded", {create, init, prepare, release}},
        {"the last reference without PrepareToRelease", {create, embed, activate, init, release}},
        {"closed before PrepareToRelease",
         {create, embed, activate, init, close,
          refused(S_OK, "PrepareToRelease after Close", [](DtmSession&, PresentationHost& po) { return po.PrepareToRelease(); }),
          release}},
        {"PrepareToRelease twice, Init after it",
         {create, embed, activate, init, prepare,
          refused(FDT_E_WRONGSTATE, "PrepareToRelease again",
                  [](DtmSession&, PresentationHost& po) {
                      VARIANT_BOOL ok = VARIANT_TRUE;
                      // Called on the control's own interface, so the HRESULT compared is the
                      // control's answer and not one from PresentationHost.
                      return po.As<IDtmActiveXControl>()->PrepareToRelease(&ok);
                  }),
          refused(FDT_E_WRONGSTATE, "Init after PrepareToRelease",
                  [](DtmSession& s, PresentationHost& po) { return po.Init(s.Dtm(), "po-2", ""); }),
          close, release}},
        {"Init twice",
         {create, embed, activate, init,
          refused(FDT_E_WRONGSTATE, "Init again",
                  [](DtmSession& s, PresentationHost& po) { return po.Init(s.Dtm(), "po-2", ""); }),
          prepare, close, release}},
        {"Init without a business object",
         {create, embed, activate,
          refused(E_INVALIDARG, "Init with no IDtm", [](DtmSession&, PresentationHost& po) { return po.Init(nullptr, "po-1", ""); }),
          init, prepare, close, release}},
        {"the instance deleted from the project while its presentation object is open",
         {create, embed, activate, init,
          refused(S_OK, "PrepareToDelete", [](DtmSession& s, PresentationHost&) { return s.PrepareToDelete(); }),
          prepare, close, release}},
        {"the business object released first", {create, embed, activate, init, releaseDtm, prepare, close, release}},
        {"the business object released first, no PrepareToRelease", {create, embed, activate, init, releaseDtm, release}},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        {
            // The inner block destroys the host and the session before the modules are asked about
            // locks below.
            DtmSession s(frame);
            ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
            ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
            ASSERT_EQ(s.Configure("LT-1"), S_OK) << s.Error();
            // Declared after the session and so destroyed before it, which also covers orders that
            // leave references for the destructor.
            PresentationHost po;
            for (const Step& step : o.steps) {
                step(s, po);
                // The steps assert inside lambdas, which ends only the lambda; this stops the test
                // before a later step uses a control that was not created or initialised.
                if (HasFatalFailure())
                    return;
            }
            // Window messages still queued are handled before the business object is released and
            // the locks are checked.
            orvplat::PumpUntilIdle();
            // In the two orders containing releaseDtm this is the second Release on the same
            // session, and it must answer S_OK again.
            EXPECT_EQ(s.Release(), S_OK) << s.Error();
        }
        // Asks COM to unload the libraries that report no further use, now that both objects are
        // gone.
        CoFreeUnusedLibraries();
        EXPECT_EQ(frametest::CallEntry(TESTPO_MODULE, "DllCanUnloadNow"), S_OK);
        EXPECT_EQ(frametest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_OK);
    }

    // As a frame opens it for a function: InvokeFunctionRequest, answered by the container's
    // OpenActiveXControlRequest; the function is reported finished.
    {
        DtmSession s(frame);
        ASSERT_EQ(s.Create(HartClass()), S_OK) << s.Error();
        ASSERT_EQ(s.Open(nullptr), S_OK) << s.Error();
        ASSERT_EQ(s.Configure("LT-2"), S_OK) << s.Error();
        PresentationHost po;
        // Called back while InvokeFunction is still running, and opens the control there. The
        // lambda returns a bool, so it can use EXPECT but not ASSERT; returning false tells the
        // frame that the control did not open.
        frame->openControl = [&](const std::string& tag, const std::string& call) {
            EXPECT_EQ(tag, "LT-2");
            return SUCCEEDED(po.Open("OrvTestPO.TestPO", s.Dtm(), "function-1", call));
        };
        ASSERT_EQ(s.InvokeFunction("function-1", 2), S_OK) << s.Error() << " " << po.Error();
        // The callback refers to s and po, which end with this block, while the frame is used
        // beyond it. It must be cleared before they go.
        frame->openControl = nullptr;
        EXPECT_TRUE(po.Initialised());
        EXPECT_EQ(frame->Events().back().what, "function finished");
        // The control is shut before its business object is released, and both results are checked
        // before the module is asked about its locks.
        EXPECT_EQ(po.Shut(), S_OK) << po.Error();
        EXPECT_EQ(s.Release(), S_OK) << s.Error();
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(frametest::CallEntry(TESTPO_MODULE, "DllCanUnloadNow"), S_OK);
}

}  // namespace

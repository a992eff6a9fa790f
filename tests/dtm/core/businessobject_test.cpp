// The business objects QLM730 and QLM730I through the module's entry points, as a frame
// creates and drives them.
#include <algorithm>
#include <vector>

#include "dtm_fixture.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/win32/clock.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;

// An outer object that aggregates a class of the module.
class Outer : public IUnknown {
public:
    // Only IUnknown is answered here, which makes the outer object the identity of the pair; every
    // other interface is asked of the inner object. Until inner is set the answer is
    // E_NOINTERFACE, and *ppv stays as the caller left it.
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Counts down without deleting, because the object lives on the test's stack; reaching zero
    // has no effect.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // Borrowed pointer to the inner object's own IUnknown. Outer neither adds a reference nor
    // releases it, so the test clears the member before it gives the inner object up.
    IUnknown* inner = nullptr;
    // Starts at one for the test that holds the object on its stack; references taken on the inner
    // object's interfaces are added on top.
    ULONG refs = 1;
};

template <class T>
CComPtr<T> NewObject()
{
    CComObject<T>* p = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&p), S_OK);
    return CComPtr<T>(p);
}

TEST_F(RegisteredModule, ClassObjectsAreMadeOnceAndOnlyForTheMappedClasses)
{
    // The test holds its own reference on the module, so the function pointer fetched from it
    // stays valid until the FreeLibrary at the end.
    HMODULE module = LoadLibrary(DTM_MODULE);
    ASSERT_NE(module, nullptr);
    auto getClassObject = orvplat::ProcAs<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    // The same class is asked for twice and must give one and the same factory. Each call still
    // hands out a reference of its own, so both pointers are released although they are equal.
    ASSERT_EQ(getClassObject(CLSID_QLM730I, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(getClassObject(CLSID_QLM730I, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second);
    first->Release();
    second->Release();
    // Starts as a non-null value, so that the check for null below shows that the refused call
    // really wrote to the out parameter.
    void* none = reinterpret_cast<void*>(1);
    // The type library's id is a well-formed GUID but no class of the module, so the lookup itself
    // has to fail.
    EXPECT_EQ(getClassObject(LIBID_ORVFDTQLM730Lib, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
    FreeLibrary(module);
}

TEST_F(RegisteredModule, TheStartPutsTheBaseLibraryOnTheModulesResourceChainAndTheClassReadsTheSatellite)
{
    // The object is made before anything is asked of the module, because the checks below expect
    // the framework to be initialised by then.
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    ASSERT_TRUE(dtm);
    // Both libraries are expected to be in the process already. LoadLibrary then returns the
    // existing handle and adds a reference, which the two FreeLibrary calls give back.
    HMODULE module = LoadLibrary(DTM_MODULE);
    HMODULE base = LoadLibrary(BASE_LIBRARY);
    ASSERT_TRUE(module && base);
    ASSERT_TRUE(OrvFDT::IsInitialized(module));
    const std::vector<HINSTANCE> chain = orvplat::ResourceChain(OrvFDT::GetModuleStateOf(module));
    // Only membership in the chain is checked, not the position of the base library in it.
    EXPECT_NE(std::find(chain.begin(), chain.end(), base), chain.end());
    // The class's string operation reads the satellite through the module's resource manager.
    CString text;
    EXPECT_TRUE(Framework(dtm)->LoadString(34726, text));
    EXPECT_EQ(text, "Reading the device identification");
    // The text is filled beforehand because a failed load must leave the caller's string as it
    // was; an empty string could not show the difference.
    CString kept("kept");
    EXPECT_FALSE(Framework(dtm)->LoadString(1, kept));
    EXPECT_EQ(kept, "kept");
    FreeLibrary(base);
    FreeLibrary(module);
}

TEST_F(RegisteredModule, TheModuleRefusesToUnloadWhileAnyOfItsObjectsLives)
{
    {
        // One object of each of two classes. The inner scope ends their lives before the last
        // check, which expects the module to be free again.
        CComPtr<IDtm> bo = Create<IDtm>(CLSID_QLM730);
        CComPtr<IDtmActiveXControl> po = Create<IDtmActiveXControl>(CLSID_QLM730PO2OCX);
        ASSERT_TRUE(bo && po);
        EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
        // Giving up the business object alone is not enough: the presentation object still keeps
        // the module in use.
        bo.Release();
        EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
        // Released before it was ever initialised, it lives on until its last reference goes.
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(po->PrepareToRelease(&ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
}

TEST_F(RegisteredModule, EveryInterfaceOfTheMapIsAnsweredAndIDispatchIsIDtm)
{
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    ASSERT_TRUE(dtm);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(dtm->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // The raw addresses are compared, without a cast that could adjust them. The object has
    // several dual interfaces, each with an IDispatch base, and the one handed out must be that of
    // IDtm.
    EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(dtm.p));
    dispatch->Release();
    const IID* map[] = {&IID_IDtmInformation, &IID_IDtmActiveXInformation, &IID_IDtm, &IID_IDtmParameter,
                        &IID_IDtmOrvDebug, &IID_IDtmOrvBO, &IID_IFdtEvents, &IID_IDtmChannel,
                        &IID_IFdtCommunicationEvents, &IID_IDtmDocumentation, &IID_IDtmOnlineDiagnosis,
                        &IID_IDtmDiagnosis, &IID_IPersistStreamInit, &IID_IDtmImportExport, &IID_IDtmOnlineParameter};
    // COM's identity rule: asking for IUnknown through whichever interface must give the same
    // pointer. It is fetched once here and compared in the loop with the answer of each interface.
    IUnknown* identity = nullptr;
    ASSERT_EQ(dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    for (const IID* iid : map) {
        IUnknown* p = nullptr;
        ASSERT_EQ(dtm->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        IUnknown* back = nullptr;
        // The way back goes through the interface just received, not through dtm, so a map entry
        // that leads to a foreign object would show.
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
        EXPECT_EQ(back, identity);
        back->Release();
        p->Release();
    }
    identity->Release();
    void* none = nullptr;
    // IFdtChannel is not among the interfaces of the map, so this covers the refusal.
    EXPECT_EQ(dtm->QueryInterface(IID_IFdtChannel, &none), E_NOINTERFACE);

    // The dual interfaces answer from their registered libraries.
    CComPtr<IDtmOrvDebug> debug;
    dtm->QueryInterface(IID_IDtmOrvDebug, reinterpret_cast<void**>(&debug));
    // Set through the vtable and read back below through Invoke with dispatch id 1. The 6 must
    // arrive by both routes, which ties the type library's numbering to the implementation.
    ASSERT_EQ(debug->put_logmask(6), S_OK);
    DISPPARAMS none2 = {nullptr, nullptr, 0, 0};
    VARIANT mask;
    VariantInit(&mask);
    ASSERT_EQ(debug->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none2, &mask, nullptr, nullptr), S_OK);
    EXPECT_EQ(mask.lVal, 6);
    // GetIDsOfNames takes a pointer to non-const text, although the name is only an input; the
    // cast adds no right to write to the literal.
    LPOLESTR name = const_cast<LPOLESTR>(u"GetFunctions");
    DISPID id = 0;
    EXPECT_EQ(dtm->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 10);
}

TEST_F(RegisteredModule, AnAggregatedBusinessObjectAnswersForItsOuterObject)
{
    Outer outer;
    IUnknown* inner = nullptr;
    // With an outer object COM allows only IID_IUnknown to be asked for at creation. The pointer
    // returned is the inner object's own IUnknown, which does not delegate and controls its
    // lifetime.
    ASSERT_EQ(CoCreateInstance(CLSID_QLM730, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    outer.inner = inner;
    IDtm* dtm = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IDtm, reinterpret_cast<void**>(&dtm)), S_OK);
    // Read after the QueryInterface above, since the reference it returned is already counted on
    // the outer object. AddRef through IDtm must then raise this count by exactly one.
    const ULONG before = outer.refs;
    dtm->AddRef();
    EXPECT_EQ(outer.refs, before + 1);
    dtm->Release();
    IUnknown* viaInterface = nullptr;
    dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaInterface));
    // IUnknown asked through an inner interface must lead to the outer object, or a client would
    // see two identities.
    EXPECT_EQ(viaInterface, static_cast<IUnknown*>(&outer));
    viaInterface->Release();
    // The interface is released while the outer object still exists, because this call lands in
    // Outer::Release. The inner object's own IUnknown goes last and ends the object, after which
    // the module can unload.
    dtm->Release();
    outer.inner = nullptr;
    inner->Release();
    EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
}

TEST_F(RegisteredModule, EachClassReportsItsOwnIdentityAndIsOfflineForAnyPresentationObject)
{
    struct Case {
        const CLSID* clsid;
        const char* informationFile;
    } cases[] = {{&CLSID_QLM730, "sdrx730\\qlm730hartDtmInformation.xml"},
                 {&CLSID_QLM730I, "sdrx730\\qlm730beamlink2DtmInformation.xml"}};
    for (const Case& c : cases) {
        CComPtr<IPersistStreamInit> persist = Create<IPersistStreamInit>(*c.clsid);
        ASSERT_TRUE(persist);
        CLSID clsid = CLSID_NULL;
        ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        // A missing out pointer is reported as an error and not written through.
        EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
        CComQIPtr<IDtm> dtm(persist);
        OrvFDT::DTMBO* bo = Framework(dtm);
        ASSERT_NE(bo, nullptr);
        EXPECT_EQ(bo->GetCLSID(), *c.clsid);
        EXPECT_EQ(bo->OnDTMBOGetDtmInformationFile(), c.informationFile);
        CComQIPtr<IDtmOrvBO> orv(persist);
        // An empty, a plausible and an unknown name must give the same answer on an object that
        // was never connected. The result starts as VARIANT_TRUE, so a call that wrote nothing
        // would fail the check.
        for (const char16_t* ocx : {u"", u"PO1", u"anything"}) {
            VARIANT_BOOL online = VARIANT_TRUE;
            ASSERT_EQ(orv->isonline(CComBSTR(ocx), &online), S_OK);
            EXPECT_EQ(online, VARIANT_FALSE);
        }
    }
}

TEST_F(RegisteredModule, TheHiddenWindowTakesTheFrameworksMessagesAndLeavesUser2ToTheDefault)
{
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    OrvFDT::DTMBO* bo = Framework(dtm);
    ASSERT_NE(bo, nullptr);
    HWND w = bo->GetMsgWindow();
    ASSERT_TRUE(IsWindow(w));
    char text[32] = {};
    GetWindowText(w, text, sizeof text);
    EXPECT_STREQ(text, "MyAtlWindow");
    EXPECT_EQ(GetParent(w), nullptr);
    // WS_POPUP is the highest bit of the style, which makes the LONG from GetWindowLong negative;
    // both sides are cast to DWORD so that they compare as unsigned values.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 100);

    // Six messages, WM_USER to WM_USER + 5, are only queued here, each with 99 as wParam. The two
    // timer messages below are sent and so handled at once, before the queued ones are pumped.
    for (UINT m = WM_USER; m <= WM_USER + 5; ++m)
        PostMessage(w, m, 99, 0);
    SendMessage(w, WM_TIMER, OrvFDT::kDTMBOCyclicTimer, 0);
    SendMessage(w, WM_TIMER, 42, 0);  // not the framework's timer: the default procedure's
    orvplat::PumpUntilIdle();
    for (UINT m : {WM_USER + 0, WM_USER + 1, WM_USER + 3, WM_USER + 4, WM_USER + 5})
        EXPECT_EQ(bo->GetHandledMessageCount(m), 1) << m - WM_USER;
    // WM_USER + 2 was posted like its neighbours, so a count of zero means that the window
    // procedure passed it on.
    EXPECT_EQ(bo->GetHandledMessageCount(WM_USER + 2), 0);
    // Two timer messages were sent but only the one with the framework's timer id is counted.
    EXPECT_EQ(bo->GetHandledMessageCount(WM_TIMER), 1);
    // The 99 is the wParam of the posted messages, which a handler has stored as the delay.
    EXPECT_EQ(bo->GetOnLineParameterDelay(), 99);

    // This was the last reference, so the object goes and takes its window along. From here on bo
    // points to nothing and only the window handle may still be asked about.
    dtm.Release();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(RegisteredModule, AnInstanceGoesThroughItsLifeCycleAndItsDataSetIntoANewInstance)
{
    orvplat::VirtualClock clock;
    // Takes the clock by reference and is declared after it, so it is destroyed first and does not
    // outlive what it refers to.
    orvplat::ScopedClock scoped(clock);
    const testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
    ASSERT_TRUE(device.channel);
    ASSERT_TRUE(device.sim->Set("TAGNMB", std::string("LIC-0815")));
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    const testframe::Documents docs;
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    ASSERT_TRUE(dtm);
    OrvFDT::DTMBO* bo = Framework(dtm);
    CComQIPtr<IPersistStreamInit> persist(dtm);
    CComQIPtr<IDtmParameter> params(dtm);
    CComQIPtr<IDtmOnlineParameter> online(dtm);
    CComQIPtr<IDtmOrvBO> orv(dtm);
    VARIANT_BOOL ok = VARIANT_FALSE;

    // Created: a call before the data set exists is refused and changes nothing.
    EXPECT_EQ(dtm->Environment(CComBSTR("LT-1"), frame->Container(), &ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(bo->GetState(), OrvFDT::dtmboCreated);
    // Initialised, configured.
    ASSERT_EQ(persist->InitNew(), S_OK);
    // A data set exists now, and a second InitNew must not replace it.
    EXPECT_EQ(persist->InitNew(), FDT_E_WRONGSTATE);
    ASSERT_EQ(dtm->Environment(CComBSTR("LT-1"), frame->Container(), &ok), S_OK);
    ASSERT_EQ(dtm->Config(CComBSTR(docs.UserInformation(fdtPlanningEngineer).GetString()), &ok), S_OK);
    ASSERT_EQ(dtm->SetLanguage(0x0409, &ok), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(dtm->GetFunctions(nullptr, &text), S_OK);
    EXPECT_NE(CString(text).Find("DTM Settings"), -1);
    SysFreeString(text);
    VARIANT_BOOL done = VARIANT_FALSE;
    BSTR why = nullptr;
    // This off line change is followed through the test: it makes the data set dirty here,
    // outlives the connect and is written into the device by the download further down.
    ASSERT_EQ(orv->setParameterAsString(nullptr, CComBSTR("URV"), CComBSTR("1.5"), &why, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    SysFreeString(why);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // No channel has been set yet, so the request is refused for the state and leaves no entry in
    // the frame's list of events.
    EXPECT_EQ(online->UploadRequest(CComBSTR("u0"), nullptr, &ok), FDT_E_WRONGSTATE);

    // A null channel clears the communication; the framework still gets the own sink.
    ASSERT_EQ(dtm->SetCommunication(nullptr, &ok), S_OK);
    CComQIPtr<IFdtCommunicationEvents> own(dtm);
    EXPECT_EQ(bo->GetCommunicationSink(), own.p);
    EXPECT_EQ(bo->GetState(), OrvFDT::dtmboConfigured);
    // With the frame's channel an online request connects first, then reads from the device.
    ASSERT_EQ(dtm->SetCommunication(device.Channel(), &ok), S_OK);
    EXPECT_EQ(bo->GetCommunicationSink(), own.p);
    EXPECT_EQ(online->UploadRequest(CComBSTR("u1"), CComBSTR("TAGNMB"), &ok), S_OK)
        << bo->GetLastErrorText().GetString();
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(bo->GetState(), OrvFDT::dtmboConnected);
    // Command 0 was sent exactly once, so connecting and reading did not each ask for the
    // identity.
    EXPECT_EQ(device.sim->RequestsFor(0), 1u);
    EXPECT_EQ(device.channel->OpenConnections(), 1u);
    BSTR tag = nullptr;
    ASSERT_EQ(orv->getParameterAsString(nullptr, CComBSTR("TAGNMB"), &tag), S_OK);
    EXPECT_EQ(CString(tag), CString(device.Text("TAGNMB").c_str()));
    SysFreeString(tag);
    // The value changed off line goes into the device.
    EXPECT_EQ(online->DownloadRequest(CComBSTR("d1"), CComBSTR("URV"), &ok), S_OK)
        << bo->GetLastErrorText().GetString();
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_FLOAT_EQ(device.Number("URV"), 1.5);
    // A device that has stopped answering: the request runs into "not connected".
    device.Silence();
    EXPECT_EQ(online->UploadRequest(CComBSTR("u2"), CComBSTR("TAGNMB"), &ok), FDT_E_NOTCONNECTED);
    EXPECT_EQ(ok, VARIANT_FALSE);
    device.sim->ClearFaults();
    VARIANT_BOOL isOnline = VARIANT_FALSE;
    // The failed request did not end the connection: the object still counts as on line.
    orv->isonline(CComBSTR("PO7"), &isOnline);
    EXPECT_EQ(isOnline, VARIANT_TRUE);
    // The channel cannot be taken away while connected; PrepareToReleaseCommunication and
    // ReleaseCommunication have to come first.
    EXPECT_EQ(dtm->SetCommunication(nullptr, &ok), FDT_E_WRONGSTATE);
    // Prepared only once the device's connection is closed: off line at once, no pumping.
    ASSERT_EQ(dtm->PrepareToReleaseCommunication(&ok), S_OK);
    orv->isonline(CComBSTR("PO7"), &isOnline);
    EXPECT_EQ(isOnline, VARIANT_FALSE);
    EXPECT_EQ(device.channel->OpenConnections(), 0u);
    ASSERT_EQ(dtm->ReleaseCommunication(&ok), S_OK);
    const std::vector<std::string> names = frame->Names();
    // The exact events in order: u1 gives "online" and "upload finished", d1 "download finished",
    // u2 "upload failed", and the release the last two. The refused calls and the null channel add
    // none.
    const std::vector<std::string> expected = {"online", "upload finished", "download finished", "upload failed",
                                               "offline", "prepared to release communication"};
    EXPECT_EQ(names, expected);

    // Saved into a stream and loaded by a new instance: equal parameters.
    HRESULT hr = E_FAIL;
    const std::string bytes = dtmtest::SaveToBytes(persist, &hr);
    ASSERT_EQ(hr, S_OK);
    // S_FALSE means unchanged: saving has cleared the mark that the change of URV had set.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Fetched before PrepareToRelease, because the object is in its final state afterwards and
    // refuses calls such as Environment.
    BSTR before = nullptr;
    ASSERT_EQ(params->GetParameters(nullptr, &before), S_OK);
    ASSERT_EQ(dtm->PrepareToRelease(&ok), S_OK);
    EXPECT_EQ(frame->Last(), "prepared to release");
    EXPECT_EQ(dtm->Environment(CComBSTR("LT-1"), frame->Container(), &ok), FDT_E_WRONGSTATE);
    // All six pointers refer to the one object, so each has to let go before it is destroyed; bo
    // is invalid from then on.
    dtm.Release();
    persist.Release();
    params.Release();
    online.Release();
    orv.Release();
    own.Release();

    CComPtr<IPersistStreamInit> second = Create<IPersistStreamInit>(CLSID_QLM730);
    // Loading takes the place of InitNew: the data set comes from the stream, and Environment is
    // accepted right after it.
    ASSERT_EQ(dtmtest::LoadFromBytes(second, bytes), S_OK);
    CComQIPtr<IDtm> dtm2(second);
    ASSERT_EQ(dtm2->Environment(CComBSTR("LT-1"), frame->Container(), &ok), S_OK);
    CComQIPtr<IDtmParameter> params2(second);
    BSTR after = nullptr;
    ASSERT_EQ(params2->GetParameters(nullptr, &after), S_OK);
    EXPECT_EQ(CString(after), CString(before));
    SysFreeString(before);
    SysFreeString(after);

    // A damaged stream is refused, and the other class refuses this one's data set.
    std::string damaged = bytes;
    // Flips a single bit of the middle byte, for example 0x41 to 0x51, so the length stays the
    // same and the content is certain to differ.
    damaged[damaged.size() / 2] ^= 0x10;
    CComPtr<IPersistStreamInit> third = Create<IPersistStreamInit>(CLSID_QLM730);
    EXPECT_EQ(dtmtest::LoadFromBytes(third, damaged), FDT_E_BADSTREAM);
    CComPtr<IPersistStreamInit> beamlink = Create<IPersistStreamInit>(CLSID_QLM730I);
    // These are the undamaged bytes, so the refusal can only come from the class.
    EXPECT_EQ(dtmtest::LoadFromBytes(beamlink, bytes), FDT_E_BADSTREAM);
    // The instance that refused the damaged stream takes the good one: a failed load does not use
    // the object up.
    EXPECT_EQ(dtmtest::LoadFromBytes(third, bytes), S_OK);
}

}  // namespace

// The device hooks of QLM730 and QLM730I: the answers per bus and user level, the defaults and
// parameter texts they write, and the command checks the command set asks.
#include <string>
#include <vector>

#include "dtm_fixture.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;
using OrvFDT::DevCmd;
using OrvFDT::DevParam;
using OrvFDT::DTMBO;

// A description without the parameters the hooks write (TAGNMB, SENPLT, NUMPAIRS, ...).
const char* const kBareDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<DeviceParameters xmlns="urn:orvfdt:devicedescription:1" formatVersion="1" busCategory="2" busCategoryName="bcHart" protocol="HART">
  <Device name="T" vendor="V" manufacturerIdText="M" manufacturerId="0xE0F0" deviceTypeId="16135" deviceRevision="1"/>
  <Version>
    <Byte position="0" value="63"/><Byte position="1" value="7"/><Byte position="2" value="1"/><Byte position="3" value="1"/>
    <Byte position="4" value="2"/><Byte position="5" value="8"/><Byte position="6" value="1"/><Byte position="7" value="0"/>
    <Byte position="8" value="0"/><Byte position="9" value="12"/><Byte position="10" value="1"/><Byte position="11" value="0"/>
    <Byte position="12" value="7"/><Byte position="13" value="226"/><Byte position="14" value="5"/><Byte position="15" value="16"/>
  </Version>
  <ProtocolLengths tagNumber="8" tagName="16" message="32" modelCode="32" bottomLineLabel="16" serialNumber="8"/>
  <Parameters>
    <Parameter name="DAMPING" storage="DataReal" size="4" valuekind="number" defaultvalue="1.0" read="0x2200"/>
  </Parameters>
  <Commands>
    <Command name="0x2200" number="34" cmdgroup="0" reqlength="0" replylength="4">
      <ReadParams><Param name="DAMPING" position="0"/></ReadParams>
    </Command>
  </Commands>
</DeviceParameters>
)";

// The order matters: index 0 is the HART class and index 1 the Beamlink2 class, and tables such as
// infoFiles are indexed in step with it.
const CLSID* const kClasses[] = {&CLSID_QLM730, &CLSID_QLM730I};

// Records the functions hook 17 offers.
class FunctionRecorder : public OrvFDT::DTMFunctionCallback {
public:
    // Holds its own copy of the record, so a test can inspect the entries after the hook has
    // returned. The two flags are the ones passed beside the record.
    struct Entry {
        bool isStandard, isSettings;
        OrvFDT::DTMFunctionRecord r;
    };
    // Accepts every function it is offered, so entries holds the whole list in the order the hook
    // gave it.
    bool AddFunction(bool isStandard, bool isSettings, OrvFDT::DTMFunctionRecord record) override
    {
        entries.push_back({isStandard, isSettings, record});
        return true;
    }
    std::vector<Entry> entries;
};

// Adds a simulated frame and the FDT documents to the registered module. Tests either call Create,
// which leaves an instance without data set or user, or Open, which takes it through InitNew,
// Environment and Config. Both hand back a smart pointer held in the test body, so the instances
// are released before frame is destroyed and before TearDown frees unused libraries.
class HookTest : public RegisteredModule {
protected:
    // A new instance of a class with its default data set, configured at a user level.
    CComPtr<IDtm> Open(REFCLSID clsid, eFDTUserLevel level = fdtPlanningEngineer)
    {
        // The checks here are EXPECT and not ASSERT because a fatal gtest assertion needs a
        // function returning void. A failed step is therefore reported, but the instance is still
        // returned to the test. Only the HRESULTs are checked, not the ok flag.
        CComPtr<IDtm> dtm = Create<IDtm>(clsid);
        CComQIPtr<IPersistStreamInit> persist(dtm);
        EXPECT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(dtm->Environment(CComBSTR("LT-101"), frame->Container(), &ok), S_OK);
        // The user level reaches the instance through this document, so a test that needs another
        // level opens another instance.
        EXPECT_EQ(dtm->Config(CComBSTR(docs.UserInformation(level).GetString()), &ok), S_OK);
        return dtm;
    }
    // Anything but a BSTR gives an empty string, so a value of the wrong type fails a comparison
    // with expected text and the wrong union member is never read. It cannot tell an empty BSTR
    // from a wrong type.
    static CString Text(const VARIANT& v) { return v.vt == VT_BSTR ? CString(v.bstrVal) : CString(); }

    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    testframe::Documents docs;
};

// The instances come from Create alone, so these answers must not depend on a loaded data set, an
// environment or a user level.
TEST_F(HookTest, TheFixedAnswersAreTheSameForBothClassesButTheirInformationFile)
{
    const char* const infoFiles[] = {"sdrx730\\qlm730hartDtmInformation.xml",
                                     "sdrx730\\qlm730beamlink2DtmInformation.xml"};
    for (int c = 0; c < 2; ++c) {
        CComPtr<IDtm> dtm = Create<IDtm>(*kClasses[c]);
        DTMBO* bo = Framework(dtm);
        EXPECT_EQ(bo->OnDTMBOConstruct(), 0);
        EXPECT_EQ(bo->OnDTMBOGetFamilyString(), "Sondrix");
        EXPECT_EQ(bo->OnDTMBOGetText(), "");
        // The setter must leave no trace: the text read back is still empty.
        bo->OnDTMBOSetText("ignored");
        EXPECT_EQ(bo->OnDTMBOGetText(), "");
        EXPECT_EQ(bo->OnDTMBOGetAdditionalText(), "");
        EXPECT_TRUE(bo->OnDTMBOQuery());
        EXPECT_TRUE(bo->OnDTMBOQueryValue(7));
        EXPECT_TRUE(bo->OnDTMBOQueryState(3));
        EXPECT_FALSE(bo->OnDTMBOInvokeFunction(2, "i1", fdtOfflineParameterize, fdtEngineering, fdtOperator, false));
        EXPECT_EQ(bo->OnDTMBOGetHelpfile(), "sdrx730.chm");
        EXPECT_EQ(bo->OnDTMBOGetNavigationFile(), "sdrx730\\qlm730navigation.xml");
        EXPECT_EQ(bo->OnDTMBOGetDtmInformationFile(), infoFiles[c]);
        // The three out parameters start with recognisable values, so the checks after the call
        // show that a refused request leaves them untouched.
        int id = -5;
        eFDTOperationPhase phase = fdtRuntime;
        eFDTApplicationId app = fdtDiagnosis;
        EXPECT_FALSE(bo->OnDTMBOOpenActiveXControlRequest("<FDT/>", &id, &phase, &app));
        EXPECT_EQ(id, -5);
        EXPECT_EQ(phase, fdtRuntime);
        EXPECT_EQ(app, fdtDiagnosis);

        OrvFDT::DTMInfo info;
        bo->OnDTMBOGetDtmInfo(info);
        EXPECT_EQ(info.m_strVersion, "1.1.2");
        EXPECT_EQ(info.m_strName, "Sondrix 730 DTM");
        EXPECT_EQ(info.m_strVendor, "Orvelle Halvern");
        EXPECT_EQ(info.m_strManufacturerId, "ORVELLE-HALVERN");
        EXPECT_EQ(info.m_date.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(info.m_date, COleDateTime(2018, 5, 16, 0, 0, 0));

        // Of the ids 0 to 5, 2 and 3 have a control. These are the function ids that Main
        // Operation and DTM Settings carry in the function list, so the two tables have to change
        // together.
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(bo->OnDTMBOGetActiveXProgId(f), f == 2   ? "Orvfdtqlm730_3l.QLM730POOCX"
                                                      : f == 3 ? "Orvfdtqlm730_3l.QLM730PO2OCX"
                                                               : "")
                << f;
        // Zero is VARIANT_FALSE, so each VARIANT_TRUE found below must have been written by the
        // call.
        VARIANT_BOOL answers[4] = {};
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComQIPtr<IDtmOrvBO> orv(dtm);
        ASSERT_EQ(orv->GetDeviceStatusLayout(nullptr, &answers[0], &answers[1], &answers[2], &answers[3], &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        for (VARIANT_BOOL b : answers)
            EXPECT_EQ(b, VARIANT_TRUE);
    }
}

// One instance is switched from bus to bus, which shows that the names are worked out from the
// current category at each call and not fixed at creation. Beamlink2 has parameter files of its
// own but shares the HART documentation file; the last two categories get empty names.
TEST_F(HookTest, TheFileNamesFollowTheBusCategory)
{
    struct Case {
        BusCategory bus;
        const char* dtmParameter;
        const char* devParameter;
        const char* documentation;
    } cases[] = {
        {bcHart, "sdrx730\\qlm730HartDtmParameter.xml", "sdrx730\\qlm730hartdevparameter.xml",
         "sdrx730\\qlm730hartdocumentation.xml"},
        {bcBeamlink2, "sdrx730\\qlm730Beamlink2DtmParameter.xml", "sdrx730\\qlm730beamlink2devparameter.xml",
         "sdrx730\\qlm730hartdocumentation.xml"},
        {bcFFH1, "", "", ""},
        {bcUnknown, "", "", ""},
    };
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    DTMBO* bo = Framework(dtm);
    // Has to come before the loop, which overwrites the category through SetBusCategory.
    EXPECT_EQ(bo->buscategory(), bcHart);  // from the class's information file
    for (const Case& c : cases) {
        bo->SetBusCategory(c.bus);
        EXPECT_EQ(bo->OnDTMBOGetDtmParameterFile(), c.dtmParameter) << c.bus;
        EXPECT_EQ(bo->OnDTMBOGetDevParameterFile(), c.devParameter) << c.bus;
        EXPECT_EQ(bo->OnDTMBOGetDocumentationFile(), c.documentation) << c.bus;
    }
    // The second class must start with its own category. Like the HART check above, this holds
    // straight after Create, before InitNew or Config.
    CComPtr<IDtm> beamlink = Create<IDtm>(CLSID_QLM730I);
    EXPECT_EQ(Framework(beamlink)->buscategory(), bcBeamlink2);
}

// The first half looks for the function names in the document the frame receives, per user level;
// the second half calls the hook directly and compares each field of the records it offers.
TEST_F(HookTest, MainOperationIsOfferedToEveryUserAndTheSettingsAboveMaintenance)
{
    struct Case {
        eFDTUserLevel level;
        bool settings;
    } cases[] = {{fdtObserver, false}, {fdtOperator, false}, {fdtMaintenance, false}, {fdtPlanningEngineer, true}};
    for (const Case& c : cases) {
        // Each level needs a fresh instance, since Open passes the level in with Config.
        CComPtr<IDtm> dtm = Open(CLSID_QLM730, c.level);
        BSTR text = nullptr;
        ASSERT_EQ(dtm->GetFunctions(nullptr, &text), S_OK) << Framework(dtm)->GetLastErrorText().GetString();
        // Copies the text, so the BSTR can be freed before the searches.
        const CString doc(text);
        SysFreeString(text);
        EXPECT_NE(doc.Find("Main Operation"), -1) << c.level;
        EXPECT_EQ(doc.Find("DTM Settings") != -1, c.settings) << c.level;
    }

    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730I);
    DTMBO* bo = Framework(dtm);
    // Without a callback there is nobody to offer the functions to, and the hook answers false.
    // The same arguments with a recorder succeed below, so the null pointer alone decides.
    EXPECT_FALSE(bo->OnDTMBOGetFunctions(fdtEngineering, false, fdtPlanningEngineer, 9, nullptr));
    FunctionRecorder functions;
    ASSERT_TRUE(bo->OnDTMBOGetFunctions(fdtEngineering, false, fdtPlanningEngineer, 9, &functions));
    // Fatal on purpose: the loop below indexes entries 0 and 1.
    ASSERT_EQ(functions.entries.size(), 2u);
    // The integers stand in the order of the ints array in the loop: function id, application id
    // mask, has GUI, toggle, checked, online, enabled, hidden, separator. So {2, 1, 1, 0, 0, 0, 1,
    // 0, 0} is function 2 with mask 1, a GUI and enabled, the rest off.
    struct Expected {
        bool isStandard, isSettings;
        const char* name;
        int ints[9];
    } expected[] = {{true, false, "Main Operation", {2, 1, 1, 0, 0, 0, 1, 0, 0}},
                    {false, true, "DTM Settings", {3, 0, 1, 0, 0, 0, 1, 0, 0}}};
    for (int i = 0; i < 2; ++i) {
        const FunctionRecorder::Entry& e = functions.entries[i];
        const OrvFDT::DTMFunctionRecord& r = e.r;
        EXPECT_EQ(e.isStandard, expected[i].isStandard);
        EXPECT_EQ(e.isSettings, expected[i].isSettings);
        EXPECT_EQ(r.m_strName, expected[i].name);
        EXPECT_EQ(r.m_strGroup, "");
        EXPECT_EQ(r.m_strLabel, expected[i].name);
        EXPECT_EQ(r.m_strHelp, "");
        const int ints[9] = {r.m_nFunctionId, r.m_nApplicationIdMask, r.m_nHasGui,  r.m_nToggle,   r.m_nChecked,
                             r.m_nOnline,     r.m_nEnabled,           r.m_nHidden, r.m_nSeparator};
        // The message counts from 1, so "integer 7" is ints[6], the enabled field.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(ints[k], expected[i].ints[k]) << expected[i].name << " integer " << k + 1;
    }
}

// Value and default are checked separately, because a hook that wrote just one of them would leave
// the parameter differing from its own default.
TEST_F(HookTest, ANewInstanceGetsTheClassDefaultsTheDeviceTypeAndTheClassification)
{
    for (const CLSID* clsid : kClasses) {
        CComPtr<IDtm> dtm = Open(*clsid);
        DTMBO* bo = Framework(dtm);
        const DevParam* type = bo->GetParameter("DEVTYPEID");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->variantvalue().vt, VT_UI1);
        // The parameter is a single byte holding the low four bits of the device type: 16135 is
        // 0x3F07, and masking with 0x0F leaves 7.
        EXPECT_EQ(type->variantvalue().bVal, 16135 & 0x0F);
        EXPECT_EQ(type->defaultvalue().bVal, 16135 & 0x0F);
        const DevParam* classification = bo->GetParameter("_DTMClassification");
        EXPECT_EQ(Text(classification->variantvalue()), "Level (734SA)");
        EXPECT_EQ(Text(classification->defaultvalue()), "Level (734SA)");
        EXPECT_EQ(Text(classification->storagevalue()), "Level (734SA)");
        // Writing the classification must not mark it as changed; value, default and storage value
        // all agree at this point.
        EXPECT_FALSE(classification->ismodified());
        // The default file went through the migration check as a copy beside it.
        EXPECT_EQ(Text(bo->GetParameter("TAGNMB")->variantvalue()), "SDRX730");
    }
    // Without the parameters the defaults cannot be complete.
    CComPtr<IDtm> dtm = Create<IDtm>(CLSID_QLM730);
    // The bare description itself loads, so the false answer comes from the missing parameters and
    // not from a failed load.
    DTMBO* bo = Framework(dtm);
    ASSERT_TRUE(bo->LoadDescriptionText(kBareDescription, "bare.xml"));
    EXPECT_FALSE(bo->OnDTMBOLoadDefaults());
}

// Setting the tag writes both the value and the default of TAGNMB, and reading it goes back to the
// same parameter.
TEST_F(HookTest, TheTagIsTheTagNumberParameter)
{
    CComPtr<IDtm> dtm = Open(CLSID_QLM730);
    DTMBO* bo = Framework(dtm);
    bo->OnDTMBOSetTagName("LT-7");
    const DevParam* tag = bo->GetParameter("TAGNMB");
    EXPECT_EQ(Text(tag->variantvalue()), "LT-7");
    EXPECT_EQ(Text(tag->defaultvalue()), "LT-7");
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "LT-7");
    // A tag the parameter refuses (longer than its eight characters) changes nothing.
    bo->OnDTMBOSetTagName("LT-7-TOO-LONG");
    // The refused text has 13 characters. The default is checked as well as the tag, because a
    // hook that ignored the refusal would leave the default different from the value.
    EXPECT_EQ(Text(tag->defaultvalue()), "LT-7");
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "LT-7");

    ASSERT_TRUE(bo->LoadDescriptionText(kBareDescription, "bare.xml"));
    bo->OnDTMBOSetTagName("LT-8");
    EXPECT_EQ(bo->OnDTMBOGetTagName(), "??");
}

// The counts must be exactly 1 after a full Open: 0 would mean the description registered nothing,
// 2 that one of the steps registered again.
TEST_F(HookTest, TheDescriptionRegistersTheCallbacksAndSetsTheOnlineDelay)
{
    CComPtr<IDtm> dtm = Open(CLSID_QLM730);
    DTMBO* bo = Framework(dtm);
    EXPECT_EQ(bo->CheckParamInUseRegistrations(), 1);
    EXPECT_EQ(bo->UploadSpecialParamRegistrations(), 1);
    EXPECT_NE(bo->GetCheckParamInUse(), nullptr);
    // The special upload must answer true even with null pointers and zero lengths for everything
    // but the object and the parameter.
    EXPECT_TRUE(bo->CallUploadSpecialParam(bo, bo->GetParameter("SENPLT"), nullptr, 0, nullptr, 0));
    EXPECT_EQ(bo->GetOnLineParameterDelay(), 2500);
    // The stored sensor byte is the description's: a disconnect writes it back.
    ASSERT_TRUE(bo->GetParameter("SENPLT")->variantvalue(CComVariant(BYTE(18))));
    EXPECT_TRUE(bo->OnDTMBODisconnectDone());
    EXPECT_EQ(bo->GetParameter("SENPLT")->variantvalue().bVal, bo->version()[9]);
    EXPECT_EQ(bo->GetParameter("SENPLT")->defaultvalue().bVal, 12);
}

// The rows share one parameter and run in order, so each starts from what the previous one left.
// MEAS1 is first switched on, then off, and the row with flag 1 must leave it off: VARIANT_TRUE is
// -1, and another nonzero value does not count.
TEST_F(HookTest, TrendParametersTakeTheFlagAndLimitsWithOneDecimal)
{
    CComPtr<IDtm> dtm = Open(CLSID_QLM730);
    DTMBO* bo = Framework(dtm);
    DevParam* meas = bo->GetParameter("MEAS1");
    meas->settrend(false);
    // A marker no formatted number can equal: while it is still there, the hook has not written
    // the limits.
    meas->SetMinVal("x");
    struct Case {
        const char16_t* name;
        VARIANT_BOOL flag;
        bool answer;
        bool trend;
        const char* min;
        const char* max;
    } cases[] = {
        {u"", VARIANT_TRUE, false, false, "x", ""},              // no name: nothing changes
        {u"NOSUCH", VARIANT_TRUE, true, false, "x", ""},         // unknown: true, nothing changes
        {u"MEAS1", VARIANT_TRUE, true, true, "-2.3", "104.6"},
        {u"MEAS1", VARIANT_FALSE, true, false, "-2.3", "104.6"},
        {u"MEAS1", 1, true, false, "-2.3", "104.6"},  // only VARIANT_TRUE is true
    };
    for (const Case& c : cases) {
        CComBSTR name(c.name);
        CComBSTR unit(u"%");
        // The limits are rounded to one decimal, not cut off: -2.26 becomes "-2.3" and 104.56
        // becomes "104.6", where cutting would give "-2.2" and "104.5". They are written even when
        // the flag is false.
        EXPECT_EQ(bo->OnDTMBOTrendParameterHandling(c.flag, name, unit, CComVariant(-2.26), CComVariant(104.56)),
                  c.answer);
        EXPECT_EQ(meas->istrend(), c.trend);
        EXPECT_EQ(meas->GetMinVal(), c.min);
        EXPECT_EQ(meas->GetMaxVal(), c.max);
    }
}

TEST_F(HookTest, FourParametersGetTheirDescriptionsAndUnits)
{
    CComPtr<IDtm> dtm = Open(CLSID_QLM730I);
    DTMBO* bo = Framework(dtm);
    EXPECT_EQ(bo->GetParameter("MEAS1")->getdescription(), "PV (OUT)");
    EXPECT_EQ(bo->GetParameter("MEAS2")->getdescription(), "Electronic Temperature");
    EXPECT_EQ(bo->GetParameter("GRAVITY")->GetUnitStr(), "m/s\u00b2");
    EXPECT_EQ(bo->GetParameter("DISVOL")->GetUnitStr(), "cm\u00b3");
    // A description without them is no error.
    ASSERT_TRUE(bo->LoadDescriptionText(kBareDescription, "bare.xml"));
    // Nothing is asserted here; the call just has to return when the parameters it describes are
    // absent.
    bo->OnDTMBOCParameterDescription();
}

// Three separate checks are covered: by command number, by number with index and flag, and the
// callback that gets a whole command. They may differ for one command: 226 is false by number,
// while the callback answers true for it as 0xE2.
TEST_F(HookTest, TheCommandChecksAnswerForTheDevice)
{
    CComPtr<IDtm> dtm = Open(CLSID_QLM730);
    DTMBO* bo = Framework(dtm);
    struct Command {
        int number;
        bool inUse;
    } commands[] = {{208, true}, {209, true}, {197, false}, {198, false}, {0, false}, {226, false}};
    for (const Command& c : commands)
        EXPECT_EQ(bo->CheckCommand(c.number), c.inUse) << c.number;
    // The first row is the one match; each later row changes a single item, so number, index and
    // flag must all fit.
    struct Index {
        int number;
        BYTE index;
        bool flag;
        bool inUse;
    } indices[] = {{198, 0x60, true, true}, {198, 0x60, false, false}, {197, 0x60, true, false},
                   {198, 0x5F, true, false}};
    for (const Index& c : indices)
        EXPECT_EQ(bo->CheckCommandIndex(c.number, c.index, c.flag), c.inUse) << c.number << "/" << int(c.index);

    // The callback is fetched once and reused to the end of the test, also after another
    // description has been loaded.
    const auto inUse = bo->GetCheckParamInUse();
    ASSERT_NE(inUse, nullptr);
    // The numbers are the hexadecimal form of those above: 0xC5 is 197 and 0xC6 is 198. The
    // callback refuses the point count write (0xC6, index 0x60), which CheckCommandIndex accepts
    // when its flag is true. An index counts only together with its number: 0x21 is in use under
    // 0x82 but not under 0x83.
    struct Case {
        const char* what;
        int number, index;
        bool inUse;
    } cases[] = {
        {"curve point below the pairs", 0xC5, 1, true}, {"curve point at the pairs", 0xC5, 2, false},
        {"curve write below the pairs", 0xC6, 0, true}, {"point count write", 0xC6, 0x60, false},
        {"device values", 0xE2, 0, true},               {"extended identification", 0x82, 0x21, true},
        {"configuration mode", 0x82, 0x24, true},       {"zero data", 0x82, 0x91, true},
        {"trim points", 0x82, 0x92, true},              {"unknown index", 0x82, 0x22, false},
        {"configuration mode write", 0x83, 0x24, true}, {"other write index", 0x83, 0x21, false},
        {"confirmation block", 0x88, 0, false},         {"any other", 0x0D, 0, false},
    };
    // The curve rows rely on two pairs: index 1 is below the count and in use, index 2 is not.
    // With another count in the default data set those rows would no longer mark the boundary.
    ASSERT_EQ(bo->GetParameter("NUMPAIRS")->variantvalue().bVal, 2);
    for (const Case& c : cases) {
        DevCmd cmd(c.number, c.index, true);
        EXPECT_EQ(inUse(bo, &cmd), c.inUse) << c.what;
    }
    CComQIPtr<IDtmOrvBO> orv(dtm);
    // Confirmation blocks depend on this switch: the table saw 0x88 refused before it was set, and
    // the same number must be accepted now.
    ASSERT_EQ(orv->SetConfirmationUpdate(nullptr, VARIANT_TRUE), S_OK);
    DevCmd confirmation(0x88, 3, true);
    EXPECT_TRUE(inUse(bo, &confirmation));

    // Pairs without a value: no curve point; without the parameter: 32 points.
    ASSERT_TRUE(bo->GetParameter("NUMPAIRS")->variantvalue(CComVariant()));
    DevCmd first(0xC5, 0, true);
    EXPECT_FALSE(inUse(bo, &first));
    ASSERT_TRUE(bo->LoadDescriptionText(kBareDescription, "bare.xml"));
    // Tests both sides of the fallback limit of 32: index 31 is the last point in use and 32 the
    // first refused.
    DevCmd last(0xC5, 31, true), beyond(0xC5, 32, true);
    EXPECT_TRUE(inUse(bo, &last));
    EXPECT_FALSE(inUse(bo, &beyond));
}

}  // namespace

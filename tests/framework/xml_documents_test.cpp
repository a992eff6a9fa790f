// The FDT documents the framework builds through the XML manager: each kind validates against
// its schema and reads back; the getters answer what the setters wrote; incomplete documents and
// missing schemas are refused; the collection; IDispatch on the documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "OrvFdt2.h"
#include "platform/com/cocreate.h"
#include "platform/com/datetime.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/module.h"
#include "xml_testing.h"

using namespace xmltest;

namespace {

// The time fields stay zero, so the result is midnight of that day, a DATE without a fraction. It
// stays 0 if the conversion fails.
DATE Day(int y, int m, int d)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    DATE out = 0;
    SystemTimeToVariantTime(&st, &out);
    return out;
}

// A plain upcast, not a QueryInterface: it lets documents of different interfaces share one
// pointer type in the table below, and the returned pointer holds its own reference.
template <class I>
CComPtr<IUnknown> AsUnknown(const CComPtr<I>& p)
{
    return CComPtr<IUnknown>(static_cast<IUnknown*>(p.p));
}

// The protocol id that the documents answer as bcHart; the getter tests below depend on that
// pairing.
const CComBSTR kHartId("{036D1498-387B-11D4-86E1-00E0987270B9}");

// One row of the table. Making and filling are separate steps because the test needs a second,
// empty document of the same kind to load the written text into.
struct Kind {
    const char* name;
    // A new document of the kind, and one filled the way the framework fills it.
    std::function<CComPtr<IUnknown>(IXMLManager*)> make;
    std::function<void(IUnknown*)> fill;
    const char* shows;  // something the text must hold
};

template <class I>
std::function<CComPtr<IUnknown>(IXMLManager*)> Maker(HRESULT (STDMETHODCALLTYPE IXMLManager::*factory)(I**))
{
    return [factory](IXMLManager* m) {
        CComPtr<I> doc;
        EXPECT_EQ((m->*factory)(&doc), S_OK);
        return AsUnknown(doc);
    };
}

// Gets the typed interface back from the table's IUnknown. A document that lacks the interface is
// recorded as a test failure here.
template <class I>
CComPtr<I> As(IUnknown* doc)
{
    CComQIPtr<I> p(doc);
    EXPECT_TRUE(p);
    return CComPtr<I>(p.p);
}

// The fill functions do not check what the setters return. A refused call shows later, when the
// row's text is searched for its fragment or the document is validated.
std::vector<Kind> Kinds()
{
    return {
        {"DTM information", Maker(&IXMLManager::newXMLDtmInformation),
         [](IUnknown* d) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             auto doc = As<IXMLDtmInformation>(d);
             doc->Set(CComBSTR("Sondrix 730 DTM"), CComBSTR("1.1.2"), Day(2018, 5, 16));
             doc->AddSuppProtToColl(kHartId, CComBSTR("HART"), &ok);
             // The three ids go in as an integer, a text and a byte on purpose: the document has
             // to take a number in each of these variant types.
             doc->SetNewDtmDeviceType(VARIANT_FALSE, CComBSTR("Sondrix 730"), CComBSTR("Orvelle Halvern"),
                                      CComBSTR("1.1.2"), CComBSTR(""), Day(2018, 5, 16), CComVariant(57584),
                                      CComVariant("16135"), CComVariant(BYTE(12)), CComVariant("Displacer level"));
         },
         "date=\"2018-05-16\""},
        {"DTM parameter", Maker(&IXMLManager::newXMLDtmParameter),
         [](IUnknown* d) {
             auto doc = As<IXMLDtmParameter>(d);
             // SafeArrayPutElement copies the string, so the channel and the array are freed
             // independently. The array is passed by address but stays ours, and is destroyed
             // after the call.
             SAFEARRAY* channels = SafeArrayCreateVector(VT_BSTR, 0, 1);
             LONG i = 0;
             CComBSTR channel("PV");
             SafeArrayPutElement(channels, &i, channel.m_str);
             doc->SetInit(CComBSTR("LT-4711"), CComBSTR("1200042"), 0, CComBSTR("uploaded"), CComBSTR("saved"),
                          &channels);
             SafeArrayDestroy(channels);
             doc->SetDtmDeviceTypeIDs(CComVariant(57584), CComVariant(16135), CComVariant(12));
             // The display text and the typed value are kept apart: the text is "12.000", while
             // the float 12.0 has to be written as typedValue="12", which is what the row looks
             // for.
             doc->SetExportedVariable(CComBSTR("PV_MA"), CComBSTR("Loop current"), CComBSTR("12.000"),
                                      CComVariant(12.0f), -1, DataReal, CComBSTR("mA"), -1, CComBSTR("3.8"),
                                      CComVariant(3.8f), CComBSTR("20.5"), CComVariant(20.5f), VARIANT_TRUE,
                                      VARIANT_FALSE, CComBSTR("uploaded"));
         },
         "typedValue=\"12\""},
        {"DTM functions", Maker(&IXMLManager::newXMLDtmFunctions),
         [](IUnknown* d) {
             auto doc = As<IXMLDtmFunctions>(d);
             // The group comes first because AddFunction names it as its parent, and a function
             // for an unknown group is refused.
             doc->AddGroup(VARIANT_TRUE, CComBSTR(""), CComBSTR("Configuration"), CComBSTR("Configuration"),
                           CComBSTR(""), fdtOfflineParameterize);
             // The application ids are bit flags joined with |; the document writes them as names
             // separated by a space, in the order the row expects.
             doc->AddFunction(VARIANT_FALSE, 2, CComBSTR("Configuration"), CComBSTR("Main Operation"),
                              CComBSTR("Main Operation"), CComBSTR(""), fdtOfflineParameterize | fdtOnlineParameterize,
                              VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE);
         },
         "applicationIds=\"fdtOfflineParameterize fdtOnlineParameterize\""},
        {"function call", Maker(&IXMLManager::newXMLDtmFunctionCall),
         [](IUnknown* d) { As<IXMLDtmFunctionCall>(d)->Set(3, fdtEngineering, fdtConfiguration); },
         "functionId=\"3\""},
        {"operation phase", Maker(&IXMLManager::newXMLFDTOperationPhase),
         [](IUnknown* d) {
             // This row fills the document by loading a ready text instead of calling a setter, so
             // writing it out again already follows a load.
             Load(d, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><OperationPhase phase=\"fdtRuntime\"/></FDT>");
         },
         "fdtRuntime"},
        {"DTM init", Maker(&IXMLManager::newXMLDtmInit),
         [](IUnknown* d) { As<IXMLDtmInit>(d)->Set(CComBSTR("LT-4711"), bcBeamlink2, 1033); },
         "{E0C4EF39-1CB7-4E15-8B6F-F4CD5E290F2D}"},
        {"Block Type Manager init", Maker(&IXMLManager::newXMLBtmInit),
         [](IUnknown* d) {
             As<IXMLBtmInit>(d)->Set(CComBSTR("AI"), CComBSTR("{036D1691-387B-11D4-86E1-00E0987270B9}"),
                                     CComBSTR("FF H1"), 1031);
         },
         "languageId=\"1031\""},
        {"user information", Maker(&IXMLManager::newXMLFDTUserInformation),
         [](IUnknown* d) {
             // The members are initialised by position, so a change to their order in the struct
             // would change what this row writes.
             FDTUserInformation info{fdtPlanningEngineer, VARIANT_FALSE, VARIANT_TRUE};
             As<IXMLFDTUserInformation>(d)->Set(&info);
         },
         "fdtPlanningEngineer"},
        {"user message", Maker(&IXMLManager::newXMLUserMessage),
         [](IUnknown* d) {
             As<IXMLUserMessage>(d)->SetUserMessage(CComBSTR("Upload finished."));
             // Holds <, > and & so that the writer has to escape them: "<since>" must come out as
             // "&lt;since&gt;", and the reload must bring back the same text.
             As<IXMLUserMessage>(d)->SetUserMessage(CComBSTR("3 values changed <since> the last save & more"));
         },
         "&lt;since&gt;"},
        {"navigation", Maker(&IXMLManager::newXMLDtmPONavigation),
         [](IUnknown* d) {
             As<IXMLDtmPONavigation>(d)->Set(CComBSTR("Main Operation"), CComBSTR("Sondrix 730"),
                                             CComBSTR("Orvfdtqlm730_3l.QLM730POOCX"), iconConfiguration, 2);
         },
         "iconConfiguration"},
        {"topology",
         [](IXMLManager* m) {
             // This factory also needs a bus category, so Maker cannot be used.
             CComPtr<IXMLDtmTopology> doc;
             EXPECT_EQ(m->newXMLDtmTopology(bcHart, &doc), S_OK);
             return AsUnknown(doc);
         },
         [](IUnknown* d) {
             auto doc = As<IXMLDtmTopology>(d);
             // 0xE0F0 is 57584 and does not fit a signed SHORT, so it arrives as 57584 - 65536 =
             // -7952. The document must treat it as unsigned and write manufacturerId="57584".
             doc->SetHARTDevice(static_cast<SHORT>(0xE0F0), 0x3F07, CComBSTR("LT-4711"), 0);
             doc->SetBeamlink2Device(0x26, 7, CComBSTR("LT-2"), 1);
             doc->SetOrvcomDevice(9, CComBSTR("OC"), 4242);
             // The numbers 57584 and 16135 appear here as hexadecimal text, E0F0 and 3F07, where
             // the HART device took integers.
             doc->SetFFDevice(h1Device, CComBSTR("LT-11"), CComBSTR("E0F0-3F07"), CComBSTR("E0F0"), 1, 1, 1, 0x20, 0,
                              CComBSTR("VFD1"), CComBSTR("3F07"));
         },
         "manufacturerId=\"57584\""},
        {"protocols", Maker(&IXMLManager::newXMLDtmProtocols),
         [](IUnknown* d) {
             As<IXMLDtmProtocols>(d)->SetProtocol(bcHart);
             // A protocol can also be added by text. Here it is the name of the enumerator; a
             // later test passes a GUID to the same method.
             As<IXMLDtmProtocols>(d)->SetProtocolString(CComBSTR("bcPBDPV1"));
         },
         "category=\"2\""},
        {"HART channel parameter", Maker(&IXMLManager::newIXMLFDTHartChannelParameter),
         [](IUnknown* d) {
             // The arguments go by position. The 4 after DataReal is the length that the row looks
             // for as byteLength="4".
             As<IXMLFDTHartChannelParameter>(d)->Set(
                 CComBSTR("PV"), CComBSTR("1.0"), Day(2020, 1, 2), CComBSTR("LT-4711"), CComBSTR("ch1"), VARIANT_TRUE,
                 DataReal, 4, CComBSTR("OUT_UNIT"), CComBSTR("LRV"), CComBSTR("URV"), CComBSTR(""), CComBSTR(""),
                 CComBSTR("HI_LIM"), CComBSTR("HIHI_LIM"), VARIANT_TRUE);
         },
         "byteLength=\"4\""},
        {"Orvcom channel parameter", Maker(&IXMLManager::newIXMLFDTOrvcomChannelParameter),
         [](IUnknown* d) {
             // No argument holds the protocol's name, so the text "OrvCOM" that the row looks for
             // has to come from the document itself.
             As<IXMLFDTOrvcomChannelParameter>(d)->Set(CComBSTR("PV"), CComBSTR(""), Day(2020, 1, 2), CComBSTR("T"),
                                                       CComBSTR(""), VARIANT_FALSE, dtUi2, 2, CComBSTR(""),
                                                       CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""),
                                                       CComBSTR(""), CComBSTR(""), VARIANT_FALSE);
         },
         "protocol=\"OrvCOM\""},
        {"FF channel parameter", Maker(&IXMLManager::newIXMLFDTFFChannelParameter),
         [](IUnknown* d) {
             // The number after the data type has another meaning here than in the HART row: the 8
             // is written as number="8", not as a byte length.
             As<IXMLFDTFFChannelParameter>(d)->Set(CComBSTR("OUT"), CComBSTR(""), Day(2020, 1, 2), CComBSTR("AI"),
                                                   CComBSTR(""), VARIANT_FALSE, dtR4, 8, CComBSTR(""), CComBSTR(""),
                                                   CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""),
                                                   CComBSTR(""), VARIANT_TRUE);
         },
         "number=\"8\""},
        {"PROFIBUS channel parameter", Maker(&IXMLManager::newIXMLFDTPBDPV1ChannelParameter),
         [](IUnknown* d) {
             // Filled in two calls: Set takes the same arguments as the other channel kinds, and
             // SetPBDP adds the numbers that belong to PROFIBUS alone.
             auto doc = As<IXMLFDTPBDPV1ChannelParameter>(d);
             doc->Set(CComBSTR("PV"), CComBSTR(""), Day(2020, 1, 2), CComBSTR("T"), CComBSTR(""), VARIANT_FALSE,
                      dtR4, 1, CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""),
                      CComBSTR(""), VARIANT_TRUE);
             doc->SetPBDP(8, 32, 0, 1, 47);
         },
         "<ProfibusAddress"},
        {"device status", Maker(&IXMLManager::newXMLDtmDeviceStatus),
         [](IUnknown* d) {
             As<IXMLDtmDeviceStatus>(d)->Set(fdtStatusWarning);
             // The error is added on top of the status, so the schema is tried with both in one
             // document.
             As<IXMLDtmDeviceStatus>(d)->AddError(17, CComBSTR("Sensor"), CComBSTR("Displacer temperature high"));
         },
         "fdtStatusWarning"},
        {"compare", Maker(&IXMLManager::newXMLDtmOnlineCompare),
         [](IUnknown* d) {
             auto doc = As<IXMLDtmOnlineCompare>(d);
             doc->Set(VARIANT_FALSE);
             doc->AddError(1, CComBSTR("URV"), CComBSTR("device 2.0, data set 2.5"));
             doc->SetCommError(fdtCEtimeout, CComBSTR("LT-4711"));
         },
         "fdtCEtimeout"},
        {"audit trail", Maker(&IXMLManager::newXMLDtmAuditTrail),
         [](IUnknown* d) {
             // Mixes events of different kinds in one trail, so the schema has to accept them side
             // by side and the reload has to keep their order.
             auto doc = As<IXMLDtmAuditTrail>(d);
             doc->FunctionEvent(CComBSTR("Download"));
             doc->VariableEvent(CComBSTR("URV"), CComBSTR("2.0"), CComBSTR("2.5"));
             doc->DeviceStatusEvent(fdtStatusError, 4, CComBSTR("Device failure"), CComBSTR(""));
             doc->VariableEvent2(CComBSTR("LRV"), CComBSTR("Lower range"), CComBSTR("0"), CComBSTR("0.1"),
                                 CComBSTR("modified"));
         },
         "<DeviceStatusEvent"},
        {"documentation", Maker(&IXMLManager::newXMLDtmDocumentation),
         [](IUnknown* d) {
             auto doc = As<IXMLDtmDocumentation>(d);
             doc->AddDeviceInformation(57584, 16135, CComBSTR("sdrx730.chm"));
             doc->AddGraphicReference(CComBSTR("sdrx730.png"));
             doc->AddVariable(CComBSTR("TAGNMB"), CComBSTR("LT-4711"), CComBSTR("Tag"));
         },
         "deviceType=\"16135\""},
        {"item information", Maker(&IXMLManager::newXMLDtmItemInfoList),
         [](IUnknown* d) {
             // For VT_I4 SafeArrayPutElement takes the address of the value, whereas for the BSTR
             // array above it took the string pointer itself. The value is copied, so i and k can
             // be used again for the second element.
             SAFEARRAY* kinds = SafeArrayCreateVector(VT_I4, 0, 2);
             LONG i = 0, k = itemKind_analogInput;
             SafeArrayPutElement(kinds, &i, &k);
             i = 1;
             k = itemKind_dynamic;
             SafeArrayPutElement(kinds, &i, &k);
             // Empty variants stand for optional values that are left out. The kinds are written
             // in array order, index 0 first, as the row's fragment shows.
             As<IXMLDtmItemInfoList>(d)->SetAttributes(CComVariant(1), CComBSTR("PV"), CComBSTR(""), CComVariant(),
                                                       CComBSTR("Primary value"), DataReal, itemType_standard,
                                                       CComVariant("PV"), CComVariant(), CComVariant(true),
                                                       CComVariant(false), CComVariant("PV"), &kinds);
             SafeArrayDestroy(kinds);
         },
         "itemKinds=\"itemKind_analogInput itemKind_dynamic\""},
        {"item selection", Maker(&IXMLManager::newXMLDtmItemSelection),
         [](IUnknown* d) { As<IXMLDtmItemSelection>(d)->SetItemSelection(CComBSTR("PV")); }, "itemId=\"PV\""},
        {"item list", Maker(&IXMLManager::newXMLDtmItemList),
         [](IUnknown* d) {
             // The item carries both a typed value and a display text; a later test covers the
             // case in which the text is empty.
             As<IXMLDtmItemList>(d)->SetDtmItem(CComBSTR("PV"), CComBSTR("2024-03-01T10:00:00Z"), quality_good,
                                                VARIANT_FALSE, DataReal, CComVariant(1.25), CComBSTR("1.25 m"));
         },
         "quality_good"},
        {"HART communication",
         [](IXMLManager* m) {
             CComPtr<IXMLHartCommunication> doc;
             EXPECT_EQ(m->newXMLHartCommunication(CommError, &doc), S_OK);
             return AsUnknown(doc);
         },
         [](IUnknown* d) {
             VARIANT_BOOL ok = VARIANT_FALSE;
             // The members are set by position; the inner braces are the five bytes of the HART
             // long address.
             HartConnectInfo info{5, VARIANT_TRUE, VARIANT_TRUE, 0, {0x26, 7, 1, 2, 3}, VARIANT_TRUE};
             As<IXMLHartCommunication>(d)->SendConnectRequest(CComBSTR("LT"), &info, &ok);
         },
         "<ConnectInfo"},
        {"FF H1 communication",
         [](IXMLManager* m) {
             CComPtr<IXMLFFH1Communication> doc;
             EXPECT_EQ(m->newXMLFFH1Communication(CommError, &doc), S_OK);
             return AsUnknown(doc);
         },
         [](IUnknown* d) {
             // The ok flag is not looked at here; a request that was not written is noticed
             // because its element is missing from the text.
             VARIANT_BOOL ok = VARIANT_FALSE; As<IXMLFFH1Communication>(d)->SendFmsReadRequest(CComBSTR("r"), 1280, 2, &ok); },
         "<FmsReadRequest"},
        {"Block Type Manager communication",
         [](IXMLManager* m) {
             CComPtr<IXMLBTMCommunication> doc;
             EXPECT_EQ(m->newXMLBTMCommunication(VARIANT_TRUE, CommError, &doc), S_OK);
             return AsUnknown(doc);
         },
         [](IUnknown* d) {
             VARIANT_BOOL ok = VARIANT_FALSE; As<IXMLBTMCommunication>(d)->SendConnectResponse(CComBSTR("AI"), 3, CComBSTR("r"), &ok); },
         "<ConnectResponse"},
    };
}

}  // namespace

// Takes each kind through a full round: make, fill, write, validate, load into a second document
// and write again. A new kind of document is covered by adding a row to Kinds().
TEST(XmlDocuments, EveryKindBuiltThroughTheManagerValidatesAndReadsBack)
{
    auto m = Manager();  // validates what every document writes
    for (const Kind& k : Kinds()) {
        // Puts the kind's name on each failure below. The checks are EXPECTs, so one bad kind does
        // not keep the rest from being tried.
        SCOPED_TRACE(k.name);
        CComPtr<IUnknown> doc = k.make(m);
        k.fill(doc);
        const std::string text = Xml(doc);
        EXPECT_NE(text.find(k.shows), std::string::npos) << text;
        CString why;
        EXPECT_EQ(OrvFDT::ValidateXMLDocument(doc, &why), S_OK) << why.GetString();

        // A new document from the same factory, so whatever it writes can only have come from the
        // loaded text.
        CComPtr<IUnknown> again = k.make(m);
        bool ok = false;
        EXPECT_EQ(Load(again, text, &ok), S_OK) << ErrorOf(again);
        EXPECT_TRUE(ok);
        // Compares whole texts: an element or attribute that the load drops, reorders or formats
        // differently shows up here.
        EXPECT_EQ(Xml(again), text);
    }
}

// Covers the two places where an incomplete document is stopped: on output, when the manager
// validates what is written, and on demand through ValidateXMLDocument.
TEST(XmlDocuments, IncompleteDocumentsBreakTheirSchema)
{
    auto checked = Manager();
    CComPtr<IXMLDtmInformation> info;
    ASSERT_EQ(checked->newXMLDtmInformation(&info), S_OK);
    CComQIPtr<IXMLInfo> text(info);
    CComBSTR xml;
    EXPECT_EQ(text->GetXML(&xml), OrvFDT::XML_E_SCHEMA);  // no name, no protocol
    // A refused document hands out no text at all, not a partial one.
    EXPECT_EQ(xml.m_str, nullptr);
    EXPECT_NE(ErrorOf(info).find("DtmInfo"), std::string::npos) << ErrorOf(info);

    // Without output validation the text is handed out; the check on demand still refuses it.
    OrvFDT::XMLManagerOptions options;
    options.validateOutput = false;
    CComPtr<IXMLManager> unchecked;
    ASSERT_EQ(OrvFDT::CreateXMLManager(options, &unchecked), S_OK);
    CComPtr<IXMLFDTHartChannelParameter> channel;
    ASSERT_EQ(unchecked->newIXMLFDTHartChannelParameter(&channel), S_OK);
    CComQIPtr<IXMLInfo> channelText(channel);
    // xml is still null after the refused call above, so its address can be passed again without
    // losing a string.
    EXPECT_EQ(channelText->GetXML(&xml), S_OK);
    CString why;
    EXPECT_EQ(OrvFDT::ValidateXMLDocument(channel, &why), OrvFDT::XML_E_SCHEMA);
    EXPECT_NE(std::string(why.GetString()).find("'name' is required"), std::string::npos) << why.GetString();
    // A manager is no document, so the answer is E_INVALIDARG and not a schema error.
    EXPECT_EQ(OrvFDT::ValidateXMLDocument(unchecked, &why), E_INVALIDARG);
}

// Starts each test with an empty folder of its own, which the test then fills with whatever
// schemas it needs; TearDown removes it with everything in it.
class XmlSchemaFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvxsd-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

TEST_F(XmlSchemaFolders, MissingOrDamagedSchemasRefuseEveryDocument)
{
    // Both managers below get this same text, and both errors must speak of the schema and not of
    // the text.
    const std::string text =
        "<FDT xmlns=\"urn:orvfdt:fdt:hart-communication:1\"><Abort communicationReference=\"r\"/></FDT>";
    OrvFDT::XMLManagerOptions options;
    options.schemaFolder = m_dir;
    auto missing = Manager(options);
    // A folder given in the options is used as it stands, even when it is empty. Config is
    // stricter, as the next test shows.
    EXPECT_EQ(OrvFDT::XMLSchemaFolder(missing), CString(m_dir));
    CComPtr<IXMLHartCommunication> doc;
    // Making the document succeeds without any schema; the lack is only reported once a text is
    // loaded.
    ASSERT_EQ(missing->newXMLHartCommunication(CommError, &doc), S_OK);
    EXPECT_EQ(Load(doc, text), OrvFDT::XML_E_NOSCHEMA);
    EXPECT_NE(ErrorOf(doc).find("hart-communication.xsd is missing: it is not in the schema folder " + m_dir),
              std::string::npos)
        << ErrorOf(doc);

    const std::string damaged = m_dir + "/damaged";
    std::filesystem::create_directory(damaged);
    // The root element is never closed, so the file exists but is not well-formed XML. The stream
    // is a temporary and has closed the file before the manager reads it.
    std::ofstream(damaged + "/hart-communication.xsd") << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    options.schemaFolder = damaged;
    CComPtr<IXMLHartCommunication> doc2;
    ASSERT_EQ(Manager(options)->newXMLHartCommunication(CommError, &doc2), S_OK);
    // A damaged schema gives the same code as a missing one, so only the error text tells the two
    // apart.
    EXPECT_EQ(Load(doc2, text), OrvFDT::XML_E_NOSCHEMA);
    EXPECT_NE(ErrorOf(doc2).find("is damaged"), std::string::npos) << ErrorOf(doc2);
}

TEST_F(XmlSchemaFolders, TheFramesSchemaPathIsTakenOnlyWhenItHoldsTheseSchemas)
{
    auto m = Manager();
    const CString own = OrvFDT::XMLSchemaFolder(m);
    // Config answers S_OK even when it does not take the folder, here an empty one. A caller has
    // to ask XMLSchemaFolder to learn which folder is in use.
    ASSERT_EQ(m->Config(CComBSTR("tag"), nullptr, CComBSTR(m_dir.c_str())), S_OK);
    EXPECT_EQ(OrvFDT::XMLSchemaFolder(m), own);  // the frame's own schemas are elsewhere

    // Copies the files side by side under their own names, so the test folder holds the same
    // schemas as the manager's own.
    for (const auto& f : std::filesystem::directory_iterator(std::string(own.GetString())))
        std::filesystem::copy_file(f.path(), m_dir + "/" + f.path().filename().string());
    // The very same call now succeeds in switching folders, so the folder's content is looked at
    // again on each call and the earlier refusal is not remembered.
    ASSERT_EQ(m->Config(CComBSTR("tag"), nullptr, CComBSTR(m_dir.c_str())), S_OK);
    EXPECT_EQ(OrvFDT::XMLSchemaFolder(m), CString(m_dir));
    // The manager must still be able to make and write a document after the switch, now with the
    // copied schemas.
    CComPtr<IXMLDtmProtocols> doc;
    ASSERT_EQ(m->newXMLDtmProtocols(&doc), S_OK);
    EXPECT_EQ(doc->SetProtocol(bcHart), S_OK);
    EXPECT_NE(Xml(doc).find("HART"), std::string::npos);
}

// Two documents in turn: the information document with its protocols and device ids, then the
// parameter document with its exported variables.
TEST(XmlDocuments, InformationAndParameterGettersAnswerWhatWasSet)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDtmInformation> info;
    ASSERT_EQ(m->newXMLDtmInformation(&info), S_OK);
    ASSERT_EQ(info->AddSuppProtToColl(kHartId, CComBSTR("HART"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // An empty id is not an error: the call returns S_OK and adds nothing, and only the flag says
    // so. The count of 1 below confirms it.
    EXPECT_EQ(info->AddSuppProtToColl(CComBSTR(""), CComBSTR("none"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // A manufacturer id may also be hexadecimal text; the table above passed a device type as
    // decimal text.
    ASSERT_EQ(info->SetNewDtmDeviceType(VARIANT_TRUE, CComBSTR("Sondrix 730"), CComBSTR("Orvelle Halvern"),
                                        CComBSTR("1"), CComBSTR("sdrx730.ico"), Day(2018, 5, 16), CComVariant("0xE0F0"),
                                        CComVariant(16135), CComVariant(SHORT(12)), CComVariant()),
              S_OK);
    // "many" is not a number, so the call is refused. The ids read next are still those of the
    // first device type, so a refused call must leave the stored one alone.
    EXPECT_EQ(info->SetNewDtmDeviceType(VARIANT_TRUE, CComBSTR("x"), CComBSTR("x"), CComBSTR("x"), CComBSTR(""), 0,
                                        CComVariant("many"), CComVariant(), CComVariant(), CComVariant()),
              E_INVALIDARG);
    CComVariant manufacturer, type, sub;
    // The ids come back as VT_I4 whatever type they went in with: "0xE0F0" is 14 * 4096 + 15 * 16
    // = 57584.
    ASSERT_EQ(info->GetDtmDeviceTypeIDs(&manufacturer, &type, &sub), S_OK);
    EXPECT_EQ(manufacturer.vt, VT_I4);
    EXPECT_EQ(manufacturer.lVal, 57584);
    EXPECT_EQ(type.lVal, 16135);
    EXPECT_EQ(sub.lVal, 12);
    BusCategory bc = bcUnknown;
    // With HART as the one supported protocol, the required protocol is answered from its id as
    // bcHart.
    EXPECT_EQ(info->GetReqProtocol(&bc), S_OK);
    EXPECT_EQ(bc, bcHart);
    CComPtr<_Collection> protocols;
    ASSERT_EQ(info->GetSuppProtColl(&protocols), S_OK);
    LONG count = 0;
    EXPECT_EQ(protocols->Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    // In this collection the protocol's name is the key and its id is the item. The name was added
    // as "HART" and is asked for as "hart", so case must not matter.
    CComVariant byName("hart"), item;
    ASSERT_EQ(protocols->Item(&byName, &item), S_OK);
    EXPECT_EQ(Utf8(item.bstrVal), "{036D1498-387B-11D4-86E1-00E0987270B9}");
    // Empties the supported protocols. With none left the required protocol falls back to
    // bcUnknown, and bc held bcHart before the call.
    EXPECT_EQ(info->InitSuppProtColl(&ok), S_OK);
    EXPECT_EQ(info->GetReqProtocol(&bc), S_OK);
    EXPECT_EQ(bc, bcUnknown);

    CComPtr<IXMLDtmParameter> params;
    ASSERT_EQ(m->newXMLDtmParameter(&params), S_OK);
    // The channel array is optional; a null pointer means that there are none.
    ASSERT_EQ(params->SetInit(CComBSTR("LT-4711"), CComBSTR("1200042"), 3, CComBSTR("edited"), CComBSTR("notSaved"),
                              nullptr),
              S_OK);
    // TAGNMB comes twice on purpose: three calls must leave two variables, with TAGNMB at position
    // 0 and URV at position 1.
    for (const char* name : {"TAGNMB", "URV", "TAGNMB"})
        ASSERT_EQ(params->SetExportedVariable(CComBSTR(name), CComBSTR("d"), CComBSTR(name), CComVariant(), -1,
                                              PackedAc08, CComBSTR(""), -1, CComBSTR(""), CComVariant(), CComBSTR(""),
                                              CComVariant(), VARIANT_TRUE, VARIANT_TRUE, CComBSTR("")),
                  S_OK);
    // The tag starts with a text so that the check below proves GetInit replaces what the caller
    // passed in.
    CComBSTR tag("in/out"), id;
    LONG address = 0, variables = 0;
    ASSERT_EQ(params->GetInit(&tag, &id, &address, &variables), S_OK);
    EXPECT_EQ(tag.ToUtf8(), "LT-4711");
    EXPECT_EQ(id.ToUtf8(), "1200042");
    EXPECT_EQ(address, 3);
    EXPECT_EQ(variables, 2);  // a second TAGNMB replaces the first
    CComBSTR name, descr, value, unit, min, max, status;
    // Variables count from 0, unlike the items of a _Collection. Position 1 is URV, and 2 is
    // already past the end because the second TAGNMB added no entry.
    ASSERT_EQ(params->GetExportedVariable(1, &name, &descr, &value, &unit, &min, &max, &status), S_OK);
    EXPECT_EQ(name.ToUtf8(), "URV");
    EXPECT_EQ(params->GetExportedVariable(2, &name, &descr, &value, &unit, &min, &max, &status), E_INVALIDARG);
    EXPECT_NE(ErrorOf(params).find("no exported variable 2"), std::string::npos);
    // A storage type outside the enumeration is refused at the setter, before it can reach the
    // written text.
    EXPECT_EQ(params->SetExportedVariable(CComBSTR("X"), CComBSTR(""), CComBSTR(""), CComVariant(), 0,
                                          static_cast<DataStorageType>(99), CComBSTR(""), 0, CComBSTR(""),
                                          CComVariant(), CComBSTR(""), CComVariant(), VARIANT_TRUE, VARIANT_TRUE,
                                          CComBSTR("")),
              E_INVALIDARG);
}

// The variables are kept by name: a loaded text replaces them all, and a name set again after
// the load changes the loaded variable in place; texts that are not ASCII pass both ways.
TEST(XmlDocuments, ParameterVariablesFollowTheDocumentThroughLoads)
{
    auto m = Manager();
    // Only the name and the description vary. The unit is UTF-8, where C2 B3 is the superscript
    // three; the escape ends at the slash because that is no hexadecimal digit.
    auto set = [](IXMLDtmParameter* d, const char* name, const char* descr) {
        return d->SetExportedVariable(CComBSTR(name), CComBSTR(descr), CComBSTR("1"), CComVariant(), -1, DataReal,
                                      CComBSTR("m\xC2\xB3/h"), -1, CComBSTR(""), CComVariant(), CComBSTR(""),
                                      CComVariant(), VARIANT_TRUE, VARIANT_FALSE, CComBSTR(""));
    };
    // Renders the variables by position as "name=description ", each with a trailing space, so a
    // single string comparison checks the content, the number and the order.
    auto names = [](IXMLDtmParameter* d) {
        CComBSTR tag, id;
        LONG address = 0, count = 0;
        EXPECT_EQ(d->GetInit(&tag, &id, &address, &count), S_OK);
        std::string out;
        for (LONG i = 0; i < count; ++i) {
            CComBSTR name, descr, value, unit, min, max, status;
            EXPECT_EQ(d->GetExportedVariable(i, &name, &descr, &value, &unit, &min, &max, &status), S_OK);
            out += name.ToUtf8() + "=" + descr.ToUtf8() + " ";
        }
        return out;
    };
    CComPtr<IXMLDtmParameter> written;
    ASSERT_EQ(m->newXMLDtmParameter(&written), S_OK);
    ASSERT_EQ(set(written, "URV", "upper"), S_OK);
    // C3 BC is the UTF-8 form of a u with two dots. URV was set before LRV, and the expected
    // strings keep that order, so the variables are not sorted by name.
    ASSERT_EQ(set(written, "LRV", "lower \xC3\xBC"), S_OK);
    const std::string text = Xml(written);

    CComPtr<IXMLDtmParameter> doc;
    ASSERT_EQ(m->newXMLDtmParameter(&doc), S_OK);
    // This variable exists only before the load; it must be gone afterwards, as a load replaces
    // and does not merge.
    ASSERT_EQ(set(doc, "OLD", "gone after the load"), S_OK);
    EXPECT_EQ(names(doc), "OLD=gone after the load ");
    bool ok = false;
    ASSERT_EQ(Load(doc, text, &ok), S_OK);
    ASSERT_TRUE(ok);
    EXPECT_EQ(names(doc), "URV=upper LRV=lower \xC3\xBC ");
    // URV came from the loaded text, so setting it again has to find it there and keep its first
    // place.
    ASSERT_EQ(set(doc, "URV", "upper again"), S_OK);
    // OLD was dropped by the load, so it counts as a new name and goes to the end instead of back
    // to its former place.
    ASSERT_EQ(set(doc, "OLD", "new"), S_OK);
    EXPECT_EQ(names(doc), "URV=upper again LRV=lower \xC3\xBC OLD=new ");
    CComBSTR name, descr, value, unit, min, max, status;
    // Position 1 is LRV, which was not set again after the load, so its unit has been through the
    // written text and back.
    ASSERT_EQ(doc->GetExportedVariable(1, &name, &descr, &value, &unit, &min, &max, &status), S_OK);
    EXPECT_EQ(unit.ToUtf8(), "m\xC2\xB3/h");
    // Written names stay unique, so the schema takes the document.
    const std::string again = Xml(doc);
    EXPECT_NE(again.find("name=\"OLD\""), std::string::npos);
}

// Covers the smaller documents in turn: first those filled through setters, then those that arrive
// as text from the frame and are only read here.
TEST(XmlDocuments, ProtocolsFunctionsAndFrameDocumentsAnswerWhatTheyHold)
{
    auto m = Manager();
    CComPtr<IXMLDtmProtocols> protocols;
    ASSERT_EQ(m->newXMLDtmProtocols(&protocols), S_OK);
    EXPECT_EQ(protocols->SetProtocol(bcHart), S_OK);
    // The GUID of Beamlink 2 in lower case and without braces; the protocol is recognised all the
    // same and reads back as bcBeamlink2.
    EXPECT_EQ(protocols->SetProtocolString(CComBSTR("e0c4ef39-1cb7-4e15-8b6f-f4cd5e290f2d")), S_OK);
    EXPECT_EQ(protocols->SetProtocolString(CComBSTR("")), S_OK);  // adds nothing
    // A value that is no known category is refused and adds nothing, so the count below stays at
    // 2.
    EXPECT_EQ(protocols->SetProtocol(static_cast<BusCategory>(42)), E_INVALIDARG);
    SHORT n = 0;
    EXPECT_EQ(protocols->GetNProtocols(&n), S_OK);
    EXPECT_EQ(n, 2);
    BusCategory bc = bcUnknown;
    EXPECT_EQ(protocols->GetProtocol(0, &bc), S_OK);
    EXPECT_EQ(bc, bcHart);
    EXPECT_EQ(protocols->GetProtocol(1, &bc), S_OK);
    EXPECT_EQ(bc, bcBeamlink2);
    // Positions count from 0, so with two protocols 2 is the first one past the end.
    EXPECT_EQ(protocols->GetProtocol(2, &bc), E_INVALIDARG);
    EXPECT_EQ(protocols->SetClear(), S_OK);
    EXPECT_EQ(protocols->GetNProtocols(&n), S_OK);
    EXPECT_EQ(n, 0);

    CComPtr<IXMLDtmFunctions> functions;
    ASSERT_EQ(m->newXMLDtmFunctions(&functions), S_OK);
    // An empty parent name puts the group at the top level. "Calibration" then names "Device" as
    // its parent, so the outer group has to be added first.
    ASSERT_EQ(functions->AddGroup(VARIANT_FALSE, CComBSTR(""), CComBSTR("Device"), CComBSTR("Device"), CComBSTR(""),
                                  fdtOnlineParameterize),
              S_OK);
    ASSERT_EQ(functions->AddGroup(VARIANT_FALSE, CComBSTR("Device"), CComBSTR("Calibration"), CComBSTR("Calibration"),
                                  CComBSTR(""), fdtOnlineParameterize),
              S_OK);
    // Application ids of 0 are allowed: no flag is set, and the text then says fdtnoAppIdSelected
    // instead of leaving the attribute empty.
    ASSERT_EQ(functions->AddFunction(VARIANT_FALSE, 7, CComBSTR("Calibration"), CComBSTR("Zero"), CComBSTR("Zero"),
                                     CComBSTR(""), 0, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE,
                                     VARIANT_FALSE, VARIANT_FALSE),
              S_OK);
    // A function whose group does not exist is refused with the group's name in the error, not
    // moved to the top level.
    EXPECT_EQ(functions->AddFunction(VARIANT_FALSE, 8, CComBSTR("Nowhere"), CComBSTR("X"), CComBSTR(""), CComBSTR(""),
                                     0, 0, 0, 0, 0, 0, 0),
              E_INVALIDARG);
    EXPECT_NE(ErrorOf(functions).find("no function group \"Nowhere\""), std::string::npos);
    // The group is the top level this time, so what is refused is the flag 0x40000, which is no
    // application id.
    EXPECT_EQ(functions->AddFunction(VARIANT_FALSE, 8, CComBSTR(""), CComBSTR("X"), CComBSTR(""), CComBSTR(""),
                                     0x40000, 0, 0, 0, 0, 0, 0),
              E_INVALIDARG);
    const std::string text = Xml(functions);
    EXPECT_NE(text.find("<FunctionGroup name=\"Calibration\""), std::string::npos) << text;
    EXPECT_NE(text.find("applicationIds=\"fdtnoAppIdSelected\""), std::string::npos) << text;
    CComPtr<IDispatch> dom;
    // The DOM comes out as a bare IDispatch and has to be queried for the node interface; its root
    // is the FDT element.
    ASSERT_EQ(functions->DOM(&dom), S_OK);
    CComQIPtr<IXMLDOMNode> root(dom);
    ASSERT_TRUE(root);
    CComBSTR rootName;
    EXPECT_EQ(root->get_nodeName(&rootName), S_OK);
    EXPECT_EQ(rootName.ToUtf8(), "FDT");

    // Documents the frame hands in.
    CComPtr<IXMLDtmFunctionCall> call;
    ASSERT_EQ(m->newXMLDtmFunctionCall(&call), S_OK);
    LONG function = 0;
    FDTOperationPhase phase = fdtRuntime;
    FDTApplicationId app = fdtDiagnosis;
    // Before anything is loaded there is no call to read, so Get answers E_FAIL instead of default
    // values.
    EXPECT_EQ(call->Get(&function, &phase, &app), E_FAIL);
    // Only the function's id is in the text. The missing phase must read as the "none selected"
    // value, and phase starts at fdtRuntime to prove that it is written.
    ASSERT_EQ(Load(call, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><FunctionCall functionId=\"2\"/></FDT>"), S_OK);
    ASSERT_EQ(call->Get(&function, &phase, &app), S_OK);
    EXPECT_EQ(function, 2);
    EXPECT_EQ(phase, fdtnoOperationPhaseSelected);

    CComPtr<IXMLFDTUserInformation> user;
    ASSERT_EQ(m->newXMLFDTUserInformation(&user), S_OK);
    // The administrator attribute is left out, and a missing right must read as VARIANT_FALSE.
    ASSERT_EQ(Load(user, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-session:1\">"
                         "<UserInformation userLevel=\"fdtMaintenance\" oemService=\"true\"/></FDT>"),
              S_OK);
    FDTUserInformation who{};
    ASSERT_EQ(user->Get(&who), S_OK);
    EXPECT_EQ(who.userLevel, fdtMaintenance);
    EXPECT_EQ(who.oemService, VARIANT_TRUE);
    EXPECT_EQ(who.administrator, VARIANT_FALSE);

    CComPtr<IXMLDtmInit> init;
    ASSERT_EQ(m->newXMLDtmInit(&init), S_OK);
    // The bus category is a GUID in lower case, and the device type has no subtype; both cases are
    // checked below.
    ASSERT_EQ(Load(init, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-session:1\"><DtmInit name=\"Sondrix 730\" "
                         "busCategory=\"{036d1498-387b-11d4-86e1-00e0987270b9}\" languageId=\"1033\">"
                         "<DtmDeviceType manufacturerId=\"57584\" deviceTypeId=\"16135\"/></DtmInit></FDT>"),
              S_OK)
        << ErrorOf(init);
    CComBSTR initName;
    LONG language = 0;
    ASSERT_EQ(init->Get(&initName, &bc, &language), S_OK);
    EXPECT_EQ(bc, bcHart);
    EXPECT_EQ(language, 1033);
    CComVariant manufacturer, type, sub;
    // An id that the text does not give comes back as VT_EMPTY, so a reader must test vt before
    // using lVal.
    ASSERT_EQ(init->GetDtmDeviceTypeIDs(&manufacturer, &type, &sub), S_OK);
    EXPECT_EQ(type.lVal, 16135);
    EXPECT_EQ(sub.vt, VT_EMPTY);

    CComPtr<IXMLFDTOperationPhase> operation;
    ASSERT_EQ(m->newXMLFDTOperationPhase(&operation), S_OK);
    ASSERT_EQ(Load(operation, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><OperationPhase phase=\"fdtCommissioning\"/></FDT>"),
              S_OK);
    EXPECT_EQ(operation->Get(&phase), S_OK);
    EXPECT_EQ(phase, fdtCommissioning);

    CComPtr<IXMLFDTHartChannelParameter> channel;
    ASSERT_EQ(m->newIXMLFDTHartChannelParameter(&channel), S_OK);
    // Starts at VARIANT_TRUE, the opposite of what Set passes as its first flag, so the final
    // check proves that Get wrote the value. The last argument of Set is VARIANT_TRUE, which would
    // show if Get read the wrong flag.
    VARIANT_BOOL isProtected = VARIANT_TRUE;
    EXPECT_EQ(channel->Get(&isProtected), E_FAIL);
    ASSERT_EQ(channel->Set(CComBSTR("PV"), CComBSTR(""), 0, CComBSTR("T"), CComBSTR(""), VARIANT_FALSE, DataReal, 4,
                           CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""), CComBSTR(""),
                           CComBSTR(""), VARIANT_TRUE),
              S_OK);
    EXPECT_EQ(channel->Get(&isProtected), S_OK);
    EXPECT_EQ(isProtected, VARIANT_FALSE);

    CComPtr<IXMLDtmItemSelection> selection;
    ASSERT_EQ(m->newXMLDtmItemSelection(&selection), S_OK);
    ASSERT_EQ(Load(selection, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-items:1\"><ItemSelection><Item itemId=\"PV\"/>"
                              "<Item itemId=\"SV\"/></ItemSelection></FDT>"),
              S_OK);
    // The list comes back as a new array that the caller owns and must destroy.
    SAFEARRAY* ids = nullptr;
    ASSERT_EQ(selection->GetItemSelectionList(&ids), S_OK);
    LONG upper = -1;
    // SafeArray dimensions are numbered from 1, while the elements here start at 0: an upper bound
    // of 1 means two ids.
    SafeArrayGetUBound(ids, 1, &upper);
    EXPECT_EQ(upper, 1);
    SafeArrayDestroy(ids);

    CComPtr<IXMLDtmItemList> items;
    ASSERT_EQ(m->newXMLDtmItemList(&items), S_OK);
    ASSERT_EQ(items->SetDtmItem(CComBSTR("PV"), CComBSTR(""), quality_good, VARIANT_FALSE, DataReal, CComVariant(2.5),
                                CComBSTR("")),
              S_OK);
    // Ids and values come back as two separate arrays with matching positions; the caller has to
    // destroy both.
    SAFEARRAY* itemIds = nullptr;
    SAFEARRAY* values = nullptr;
    ASSERT_EQ(items->GetDtmItemList(&itemIds, &values), S_OK);
    LONG first = 0;
    CComBSTR v;
    // SafeArrayGetElement hands out a copy of the string, which v frees by itself, so destroying
    // the array later does not affect it.
    ASSERT_EQ(SafeArrayGetElement(values, &first, &v.m_str), S_OK);
    EXPECT_EQ(v.ToUtf8(), "2.5");  // no text: the value
    SafeArrayDestroy(itemIds);
    SafeArrayDestroy(values);
}

// Uses the protocol collection of a new information document, which starts out empty, as a plain
// _Collection.
TEST(XmlDocuments, CollectionsFindItemsByPositionAndKey)
{
    auto m = Manager();
    CComPtr<IXMLDtmInformation> info;
    ASSERT_EQ(m->newXMLDtmInformation(&info), S_OK);
    CComPtr<_Collection> c;
    ASSERT_EQ(info->GetSuppProtColl(&c), S_OK);
    CComVariant a("a"), b("b"), z("z"), keyA("KeyA"), keyB("keyb"), missing;
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how COM callers pass an omitted optional argument. Add
    // must treat it like the null pointers used in the next call.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(c->Add(&a, &keyA, &missing, &missing), S_OK);
    ASSERT_EQ(c->Add(&b, &keyB, nullptr, nullptr), S_OK);
    CComVariant one(1);
    // Inserting before position 1 moves the others up: the order is now z, a, b, and the keys
    // still belong to a and b.
    ASSERT_EQ(c->Add(&z, nullptr, &one, nullptr), S_OK);  // before the first
    EXPECT_EQ(c->Add(&z, &keyA, nullptr, nullptr), E_INVALIDARG);  // keys are unique, whatever their case
    // An item can go before or after another one, not both, so giving the two positions together
    // is refused.
    EXPECT_EQ(c->Add(&z, nullptr, &one, &one), E_INVALIDARG);

    LONG count = 0;
    EXPECT_EQ(c->Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    // The same items by integer position, by key in another case, and by a floating-point
    // position: 3.0 has to work like 3.
    const struct {
        CComVariant index;
        const char* item;
    } finds[] = {{CComVariant(1), "z"}, {CComVariant(2), "a"}, {CComVariant("keya"), "a"}, {CComVariant(3.0), "b"}};
    for (const auto& f : finds) {
        CComVariant got;
        // Item takes a pointer to a non-const variant while the table is const, so each index is
        // copied first.
        CComVariant index(f.index);
        ASSERT_EQ(c->Item(&index, &got), S_OK);
        EXPECT_EQ(Utf8(got.bstrVal), f.item);
    }
    // Position 4 is one past the three items; a bad position and an unknown key give the same
    // error code.
    CComVariant four(4), none("none"), got;
    EXPECT_EQ(c->Item(&four, &got), DISP_E_BADINDEX);
    EXPECT_EQ(c->Item(&none, &got), DISP_E_BADINDEX);
    // Removes a by its key and leaves z, b, so b moves from position 3 to 2 while its key stays
    // the same.
    ASSERT_EQ(c->Remove(&keyA), S_OK);
    EXPECT_EQ(c->Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Keys follow their items when positions move.
    CComVariant two(2), byKey("KEYB"), second;
    ASSERT_EQ(c->Item(&byKey, &got), S_OK);
    EXPECT_EQ(Utf8(got.bstrVal), "b");
    ASSERT_EQ(c->Item(&two, &second), S_OK);
    EXPECT_EQ(Utf8(second.bstrVal), "b");
    got.Clear();  // an out value: Item does not free what it held
    EXPECT_EQ(c->Item(&keyA, &got), DISP_E_BADINDEX);
    ASSERT_EQ(c->Add(&a, &keyA, nullptr, nullptr), S_OK);  // a removed key can come again
    // Starts as a pointer that is not null, so the check proves that the out value is cleared even
    // though the call fails.
    IUnknown* enumerator = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(c->_NewEnum(&enumerator), E_NOTIMPL);
    EXPECT_EQ(enumerator, nullptr);
}

// Documents answer IDispatch from the registered type libraries (OrvFdt2 3.0, FDT100 1.0).
TEST(XmlDocuments, DualInterfacesAreReachedThroughIDispatch)
{
    char self[4096];
    const DWORD n = GetModuleFileName(nullptr, self, sizeof self);
    // Assumes the build's layout: from <root>/<folder>/<test program> two steps up lead to the
    // root, and the modules are in <root>/lib.
    const auto lib = std::filesystem::path(std::string(self, n)).parent_path().parent_path() / "lib";
    // The test needs both type libraries, so it is skipped rather than failed when either module
    // has not been built.
    if (!std::filesystem::exists(lib / "orvfdt_3l.so") || !std::filesystem::exists(lib / "fdt100.so"))
        GTEST_SKIP() << "type-library modules not built";
    // The registry goes to a file in a temporary folder. The variable has to be set before the
    // modules register, or they would write to the usual registry.
    char tmpl[] = "/tmp/orvxmlreg-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    ::setenv("ORVPLAT_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    // Each module is unloaded straight after registering, so the calls below depend on what was
    // written to the registry and not on this handle.
    for (const char* module : {"orvfdt_3l.so", "fdt100.so"}) {
        HMODULE h = LoadLibrary((lib / module).c_str());
        ASSERT_TRUE(h) << module;
        auto reg = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg(), S_OK) << module;
        FreeLibrary(h);
    }

    auto m = Manager();
    CComPtr<IXMLDtmDeviceStatus> status;
    ASSERT_EQ(m->newXMLDtmDeviceStatus(&status), S_OK);
    CComQIPtr<IDispatch> dispatch(status);
    ASSERT_TRUE(dispatch);
    // IDispatch is the document's own interface: Set (id 1) with fdtStatusError.
    CComVariant flag(static_cast<int>(fdtStatusError));
    // One positional argument and no named ones; the order of the fields is arguments, named ids,
    // argument count, named count.
    DISPPARAMS args{&flag, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &args, nullptr, nullptr, nullptr), S_OK);
    CComQIPtr<IXMLInfo> info(status);
    CComVariant text;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The cast keeps IXMLInfo's own IDispatch; a query for IDispatch would give the document's,
    // where id 1 is Set. On IXMLInfo the same id returns the XML text.
    ASSERT_EQ(static_cast<IDispatch*>(info.p)->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &text, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_NE(Utf8(text.bstrVal).find("fdtStatusError"), std::string::npos);

    CComPtr<IDispatch> dom;
    CComPtr<IXMLDtmTopology> topology;
    ASSERT_EQ(m->newXMLDtmTopology(bcHart, &topology), S_OK);
    ASSERT_EQ(topology->get_DOM(&dom), S_OK);
    CComVariant name;
    // The DOM node answers too: its id 1, read as a property without arguments, is the name of the
    // root element.
    EXPECT_EQ(dom->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(Utf8(name.bstrVal), "FDT");

    ::unsetenv("ORVPLAT_REGISTRY");
    // The variable is cleared before the folder goes, so later code in this process is not pointed
    // at a registry file that no longer exists.
    std::filesystem::remove_all(dir);
}

// The device status of the business objects as a frame asks for it, over the simulated
// transmitter's status values: the entries in the order of the conditions, their NE 107
// levels, the communication entry and the answer off line; and a document on a business
// object, which takes the identification once the connect upload is in.
#include <functional>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "dtm_fixture.h"
#include "platform/win32/clock.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;

// One expected status entry. The name is kept as a resource id and loaded for the comparison, so
// the test does not repeat the module's texts.
struct Entry {
    int number;
    int name;  // resource string id
    int current, historical;
};

// A business object of the module connected to a simulated transmitter, its data set uploaded.
class StatusTest : public RegisteredModule {
protected:
    // Everything one case needs, made anew for each, so no cached value passes from one case to
    // the next. The clock comes first, so it is in place before the others and outlives them.
    struct Instance {
        orvplat::VirtualClock clock;
        orvplat::ScopedClock scoped{clock};
        testframe::Device device;
        CComPtr<testframe::Frame> frame = testframe::Frame::New();
        CComPtr<IDtm> dtm;
        OrvFDT::DTMBO* bo = nullptr;
    };

    // Ends with the channel set but not connected; the first Upload connects. It returns void
    // because the ASSERT macros can only leave such a function, so a failure here does not stop
    // the calling test by itself.
    static void Open(Instance& in, const CLSID& clsid, devsim::Bus bus)
    {
        in.device = testframe::Device::Open(bus, ORV_PRODUCT_DIR);
        ASSERT_TRUE(in.device.channel);
        in.dtm = Create<IDtm>(clsid);
        ASSERT_TRUE(in.dtm);
        in.bo = Framework(in.dtm);
        CComQIPtr<IPersistStreamInit> persist(in.dtm);
        const testframe::Documents docs;
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(persist->InitNew(), S_OK);
        ASSERT_EQ(in.dtm->Environment(CComBSTR("LT-730"), in.frame->Container(), &ok), S_OK);
        ASSERT_EQ(in.dtm->Config(CComBSTR(docs.UserInformation(fdtPlanningEngineer).GetString()), &ok), S_OK);
        ASSERT_EQ(in.dtm->SetCommunication(in.device.Channel(), &ok), S_OK);
    }
    // Asks for the whole data set, since no names are given. The flag is dropped because callers
    // go by the HRESULT.
    static HRESULT Upload(Instance& in)
    {
        CComQIPtr<IDtmOnlineParameter> online(in.dtm);
        VARIANT_BOOL ok = VARIANT_FALSE;
        return online->UploadRequest(CComBSTR("u1"), nullptr, &ok);
    }

    // The entries as IDtmOrvBO gives them, and the status of the FDT document.
    static std::vector<OrvFDT::DTMErrorDescription> Entries(Instance& in, std::string* status = nullptr)
    {
        CComQIPtr<IDtmOrvBO> orv(in.dtm);
        // Starts at -1, so if the call fails without writing it the loop below does not run and
        // the list stays empty.
        LONG count = -1;
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(orv->GetDeviceStatusEntries(nullptr, &count, &ok), S_OK);
        std::vector<OrvFDT::DTMErrorDescription> entries;
        for (LONG i = 0; i < count; ++i) {
            INT number = -1;
            severityFlag current = notModified, historical = notModified;
            BSTR name = nullptr, category = nullptr, description = nullptr, action = nullptr;
            EXPECT_EQ(orv->GetDeviceStatusEntry(nullptr, i, &number, &name, &current, &historical, &category,
                                                &description, &action, &ok),
                      S_OK);
            // The texts are copied into CString members first; only then may the BSTRs be freed
            // below.
            OrvFDT::DTMErrorDescription e;
            e.number = number;
            e.name = CString(name);
            e.currentLevel = current;
            e.historicalLevel = historical;
            e.category = CString(category);
            e.description = CString(description);
            e.action = CString(action);
            // The caller owns these four strings. SysFreeString accepts null, so texts that were
            // not set need no test.
            for (BSTR b : {name, category, description, action})
                SysFreeString(b);
            entries.push_back(e);
        }
        if (status) {
            CComQIPtr<IDtmOnlineDiagnosis> diagnosis(in.dtm);
            BSTR xml = nullptr;
            EXPECT_EQ(diagnosis->GetDeviceStatus(&xml), S_OK);
            const std::string text = CString(xml).Str();
            SysFreeString(xml);
            // Cuts the attribute's value out of the document. The 8 is the length of status=" with
            // its quote: with the match at 0 and the closing quote at 19, 11 characters remain, as
            // in fdtStatusOk. Without the attribute the result is empty.
            const auto at = text.find("status=\"");
            *status = at == std::string::npos ? "" : text.substr(at + 8, text.find('"', at + 8) - at - 8);
        }
        return entries;
    }

    static CString Text(Instance& in, int id)
    {
        CString text;
        EXPECT_TRUE(in.bo->LoadString(id, text)) << id;
        return text;
    }

    // Compares entries position by position, so their order is part of the check. It serves
    // condition entries only: the communication entry has an empty action and is checked by hand.
    static void Expect(Instance& in, const std::vector<OrvFDT::DTMErrorDescription>& got,
                       const std::vector<Entry>& expected)
    {
        // Has to be an ASSERT, because the loop indexes expected by the size of got.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            EXPECT_EQ(got[i].number, expected[i].number);
            EXPECT_EQ(got[i].name, Text(in, expected[i].name));
            EXPECT_EQ(got[i].currentLevel, expected[i].current);
            EXPECT_EQ(got[i].historicalLevel, expected[i].historical);
            EXPECT_EQ(got[i].category, "");
            EXPECT_FALSE(got[i].description.IsEmpty());
            EXPECT_FALSE(got[i].action.IsEmpty());
        }
    }
};

// A byte array value for the cache.
CComVariant ByteArray(std::initializer_list<BYTE> bytes)
{
    CComVariant v;
    // Setting the type by hand gives the array to the variant, which destroys it along with
    // itself.
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    LONG i = 0;
    for (BYTE b : bytes) {
        SafeArrayPutElement(v.parray, &i, &b);
        ++i;
    }
    return v;
}

// Level 8 for all 32 conditions, so that a bit without an entry is missing because it is no
// condition, not because its level is low.
const char* const kAllFailures = "ALMLEVEL=08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 "
                                 "08 08 08 08 08 08 08 08 08 08 08 08 08 08 08 08";

// The description's default ALMLEVEL: 8 4 8 8 6 6 6 7 | 6 8 5 7 8 8 8 8 | 8 ... 8 | 5 6 6 6 6 6 4 4.
TEST_F(StatusTest, EachPresentConditionIsOneEntryInTheOrderOfTheConditions)
{
    // A bit that is set takes its level from ALMLEVEL, and one that is not set gives 4. DIAGER1
    // bit 7 alone has only the history, so the entry reads 4 now and 7, the eighth byte, for the
    // past.
    struct Case {
        const char* what;
        // Settings for the simulator, applied before the upload.
        std::vector<const char*> device;
        // What the device cannot hold: a current bit without its history, a short array.
        std::function<void(OrvFDT::DTMBO&)> cache;
        // The number is the bit's mask within its own byte, so 1 can stand for different
        // conditions and the name has to tell them apart. DIAGER_EXT pairs current and history
        // bytes: a value of three bytes lacks the second history, which counts as not set.
        std::vector<Entry> entries;
    } cases[] = {
        {"nothing set", {}, nullptr, {}},
        {"DIAGER bit 0 now, not in the history",
         {"DIAGER=0x01", "ALMLEVEL=06 04 08 08 06 06 06 07 06 08 05 07 08 08 08 08 08 08 08 08 08 08 08 08 05 06 06 "
                         "06 06 06 04 04"},
         [](OrvFDT::DTMBO& bo) { bo.GetParameter("DIAGER1")->variantvalue(CComVariant(BYTE(0))); },
         {{1, 28333, 6, 4}}},
        {"DIAGER1 bit 7 only", {}, [](OrvFDT::DTMBO& bo) { bo.GetParameter("DIAGER1")->variantvalue(CComVariant(BYTE(0x80))); },
         {{128, 28338, 4, 7}}},
        {"DIAGER bit 1 alone", {"DIAGER=0x02", kAllFailures}, nullptr, {}},
        {"DIAGER bits 3 and 4: bit 4 first", {"DIAGER=0x18"}, nullptr, {{16, 28336, 6, 6}, {8, 28598, 8, 8}}},
        {"DIAGER_EXT bytes 0 and 1 with bit 1", {"DIAGER_EXT=02,02,00,00,00,00"}, nullptr, {{2, 28513, 8, 8}}},
        {"STAT2 bits 2 and 3", {"STAT2=0x0C"}, nullptr, {{8, 28344, 7, 7}, {4, 28345, 6, 6}}},
        {"every source at once",
         {"STAT2=0x08", "DIAGER=0x01", "DIAGER_EXT=00,00,00,80,01,00"},
         nullptr,
         {{8, 28344, 7, 7}, {1, 28333, 8, 8}, {128, 28555, 4, 8}, {1, 28558, 5, 5}}},
        {"third extended byte bits 6 and 7", {"DIAGER_EXT=00,00,00,00,C0,C0", kAllFailures}, nullptr, {}},
        {"a short DIAGER_EXT",
         {},
         [](OrvFDT::DTMBO& bo) { bo.GetParameter("DIAGER_EXT")->variantvalue(ByteArray({0x01, 0x01, 0x04})); },
         {{1, 28618, 6, 6}, {4, 28540, 8, 4}}},
        {"levels as configured, not limited",
         {"DIAGER=0x01", "ALMLEVEL=02 04 08 08 06 06 06 07 06 08 05 07 08 08 08 08 08 08 08 08 08 08 08 08 05 06 06 "
                         "06 06 06 04 04"},
         nullptr,
         {{1, 28333, 2, 2}}},
        {"a short ALMLEVEL gives level 0",
         {"DIAGER_EXT=00,00,00,00,20,20"},
         [](OrvFDT::DTMBO& bo) { bo.GetParameter("ALMLEVEL")->variantvalue(ByteArray({8, 8, 8})); },
         {{32, 28671, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance in;
        Open(in, CLSID_QLM730, devsim::Bus::Hart);
        for (const char* s : c.device) {
            std::string why;
            ASSERT_TRUE(in.device.sim->ApplyStatusSetting(s, &why)) << why;
        }
        ASSERT_EQ(Upload(in), S_OK) << in.bo->GetLastErrorText().GetString();
        // Changed after the upload, which would overwrite it, and before the entries are asked
        // for, which are worked out from the cached values.
        if (c.cache)
            c.cache(*in.bo);
        std::string status;
        const std::vector<OrvFDT::DTMErrorDescription> entries = Entries(in, &status);
        Expect(in, entries, c.entries);
        // A single entry is enough for the error status, even one that is present only in the
        // history.
        EXPECT_EQ(status, c.entries.empty() ? "fdtStatusOk" : "fdtStatusError");
    }
}

TEST_F(StatusTest, TheBeamlink2ClassEvaluatesTheSameConditions)
{
    Instance in;
    Open(in, CLSID_QLM730I, devsim::Bus::Beamlink2);
    std::string why;
    ASSERT_TRUE(in.device.sim->ApplyStatusSetting("DIAGER=0x90", &why)) << why;
    ASSERT_EQ(Upload(in), S_OK);
    // 0x90 is 128 + 16. Bit 4 comes before bit 7, as the order of the conditions and not the value
    // of the bit decides; their levels 6 and 7 are the fifth and eighth bytes of the default
    // ALMLEVEL.
    Expect(in, Entries(in), {{16, 28336, 6, 6}, {128, 28338, 7, 7}});
}

TEST_F(StatusTest, ASilentDeviceGivesTheCommunicationEntryAndOffLineThereIsNone)
{
    Instance in;
    Open(in, CLSID_QLM730, devsim::Bus::Hart);
    // Not connected yet: no entries, invalid.
    std::string status;
    EXPECT_TRUE(Entries(in, &status).empty());
    EXPECT_EQ(status, "fdtStatusInvalid");

    std::string why;
    // Sets two conditions first, so that the cache holds something which must not appear once the
    // device is silent.
    ASSERT_TRUE(in.device.sim->ApplyStatusSetting("STAT2=0x0C", &why)) << why;
    ASSERT_EQ(Upload(in), S_OK);
    ASSERT_EQ(Entries(in).size(), 2u);
    in.device.Silence();
    EXPECT_NE(Upload(in), S_OK);
    const std::vector<OrvFDT::DTMErrorDescription> entries = Entries(in, &status);
    // The communication entry replaces the two conditions and is not added to them: values read
    // earlier say nothing about a device that does not answer.
    ASSERT_EQ(entries.size(), 1u);
    // No status bit lies behind this entry, so its number is 0.
    EXPECT_EQ(entries[0].number, 0);
    EXPECT_EQ(entries[0].name, Text(in, 34723));
    EXPECT_EQ(entries[0].description, entries[0].name);
    EXPECT_EQ(entries[0].action, "");
    EXPECT_EQ(entries[0].currentLevel, 8);
    EXPECT_EQ(entries[0].historicalLevel, 8);
    EXPECT_EQ(status, "fdtStatusError");
}

class BusinessObjectDocumentTest : public StatusTest {
protected:
    doctest::ModuleTexts texts;
};

TEST_F(BusinessObjectDocumentTest, ADocumentOnTheBusinessObjectTakesTheIdentificationOnceTheConnectUploadIsIn)
{
    Instance in;
    Open(in, CLSID_QLM730, devsim::Bus::Hart);
    // Set before the connect, because the document is to receive them from the connect upload; the
    // request below names only TAGNMB.
    for (const auto& [name, value] : std::vector<std::pair<const char*, int64_t>>{
             {"SERNO", 0x0A0B0C}, {"FINASS", 0x123456}, {"WPROTECT", 1}, {"CONFIGMODE", 1}})
        ASSERT_TRUE(in.device.sim->Set(name, value)) << name;
    // Declared after the instance and so destroyed before it, while the business object it is
    // attached to still exists.
    CQLM730Doc doc;
    doc.AttachCmdSet(in.bo);
    CComQIPtr<IDtmOnlineParameter> online(in.dtm);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(online->UploadRequest(CComBSTR("u1"), CComBSTR("TAGNMB"), &ok), S_OK);
    // The request has only connected and read the tag; the upload of the identification list is
    // queued and runs here, before the document is looked at.
    orvplat::PumpUntilIdle();
    char letters[6] = {};
    CQLM730Doc::SerialNumberToLetters(0x0A0B0C, letters);
    // The serial number appears in decimal, 0x0A0B0C being 658188, followed by the letters made
    // from the same number.
    EXPECT_EQ(doc.m_strSerialNumber, CString(std::to_string(0x0A0B0C).c_str()) + " / " + letters);
    // The part after the slash is FINASS in decimal: 0x123456 is 1193046.
    EXPECT_EQ(doc.m_strDeviceSerial, "12/1193046");
    EXPECT_EQ(doc.m_bWriteProtected, 1);
    EXPECT_EQ(doc.m_bAutoRange, 1);
    EXPECT_EQ(doc.m_strFirmwareText, "8.1.0");
}

}  // namespace

// The connection hooks of QLM730 against the simulated transmitter: the connect upload lists,
// the download behaviours its completion sets, the sensor byte of the DTM settings from the
// check at connect to the disconnect, and the classification after a connect.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dtm_fixture.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;
using OrvFDT::DevParam;
using OrvFDT::DTMBO;

// The order counts, since the test compares the whole vector. The fourteen names need twelve
// commands; 130 occurs twice there because the names it serves are not neighbours in this list.
const std::vector<CString> kConnectList = {"SENPLT",     "SERNO",  "MODELCODE", "WPROTECT", "TAGNMB",
                                           "FW_REV_EXT", "FINASS", "REVMIN",    "DIAGER",   "NUMPAIRS",
                                           "TAGNMBL",    "CONFIGMODE", "LCURRMODE", "ALMLEVEL"};
// The commands that read the list, in its order (one command for names that share it).
const std::vector<int> kConnectCommands = {128, 14, 161, 15, 13, 130, 16, 48, 130, 20, 7, 137};

// Each test starts with a configured object that has its channel but no connection yet, so it can
// still change the device or the data set before it calls Connect.
class ConnectionTest : public RegisteredModule {
protected:
    void SetUp() override
    {
        RegisteredModule::SetUp();
        ASSERT_TRUE(device.channel);
        // Collects the numbers of the commands sent. Only lines that start with '>' count; the 4
        // skips "cmd " and atoi stops at the first character that is no digit, so "> cmd 128 x"
        // would give 128. Other lines are ignored.
        device.channel->SetTrace([this](const std::string& line) {
            if (!line.empty() && line[0] == '>')
                if (const auto at = line.rfind("cmd "); at != std::string::npos)
                    commands.push_back(std::atoi(line.c_str() + at + 4));
        });
        dtm = Create<IDtm>(CLSID_QLM730);
        bo = Framework(dtm);
        // Assigning through IUnknown makes the smart pointer query for its own interface, so orv
        // and online each hold a reference on the same object as dtm.
        orv = static_cast<IUnknown*>(dtm.p);
        online = static_cast<IUnknown*>(dtm.p);
        CComQIPtr<IPersistStreamInit> persist(dtm);
        // The order is fixed by the object's states: the data set first, then environment and
        // configuration, and the channel last.
        ASSERT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(dtm->Environment(CComBSTR("LT-101"), frame->Container(), &ok), S_OK);
        ASSERT_EQ(dtm->Config(CComBSTR(docs.UserInformation(fdtPlanningEngineer).GetString()), &ok), S_OK);
        ASSERT_EQ(dtm->SetCommunication(device.Channel(), &ok), S_OK);
    }
    void TearDown() override
    {
        // dtm is null if SetUp stopped early. The results are not checked, because a test may have
        // left the object in whatever state it reached.
        if (dtm) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            dtm->PrepareToReleaseCommunication(&ok);
            dtm->ReleaseCommunication(&ok);
            dtm->PrepareToRelease(&ok);
            // Work still queued is served while the object exists, before the references below are
            // given up.
            orvplat::PumpUntilIdle();
        }
        online.Release();
        orv.Release();
        dtm.Release();
        // The callback writes into commands, which is declared after device and so destroyed
        // before it; without this a late trace line would reach a dead vector.
        device.channel->SetTrace(nullptr);
        RegisteredModule::TearDown();
    }
    // Connects by an upload of one parameter and serves the queued work.
    void Connect()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(online->UploadRequest(CComBSTR("u1"), CComBSTR("TAGNMB"), &ok), S_OK)
            << bo->GetLastErrorText().GetString();
        ASSERT_EQ(ok, VARIANT_TRUE);
        orvplat::PumpUntilIdle();
    }
    // Hands the channel over again at the end, so the object is back where SetUp left it and
    // another Connect can follow.
    void Disconnect()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(dtm->PrepareToReleaseCommunication(&ok), S_OK);
        ASSERT_EQ(dtm->ReleaseCommunication(&ok), S_OK);
        ASSERT_EQ(dtm->SetCommunication(device.Channel(), &ok), S_OK);
    }
    DevParam* Param(const char* name) { return bo->GetParameter(name); }
    std::string Text(const char* name)
    {
        // A value that is not a string gives an empty text, so an expected "" also covers a
        // parameter without a value.
        const VARIANT& v = Param(name)->variantvalue();
        return v.vt == VT_BSTR ? CString(v.bstrVal).GetString() : std::string();
    }

    // The order of these members matters: scoped refers to clock, and device and frame are created
    // after both, with the virtual clock already in place. Destruction runs the other way round.
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    testframe::Documents docs;
    CComPtr<IDtm> dtm;
    // Borrowed from dtm without a reference, so it is valid only while the object is held.
    DTMBO* bo = nullptr;
    CComQIPtr<IDtmOrvBO> orv;
    CComQIPtr<IDtmOnlineParameter> online;
    std::vector<int> commands;
};

TEST_F(ConnectionTest, AFirstConnectReadsTheIdentificationListAReconnectTheSensorAndSerial)
{
    // The request the hook hands over: user function 1 with its progress text.
    ASSERT_TRUE(bo->OnDTMBOCommunicationSet());
    ASSERT_EQ(bo->PendingUploads().size(), 1u);
    const OrvFDT::DevUploadRequest& first = bo->PendingUploads().back();
    EXPECT_EQ(first.names, kConnectList);
    ASSERT_TRUE(first.request);
    EXPECT_EQ(first.request->GetId(), 1);
    EXPECT_EQ(first.request->GetText(), "Reading the device identification");
    EXPECT_TRUE(first.request->GetFlag());
    EXPECT_FALSE(first.flag);
    ASSERT_EQ(orv->SetReconnectFlag(nullptr, VARIANT_TRUE), S_OK);
    ASSERT_TRUE(bo->OnDTMBOCommunicationSet());
    EXPECT_EQ(bo->PendingUploads().back().names, (std::vector<CString>{"SENPLT", "SERNO"}));
    OrvFDT::DevUploadRequest drained;
    // Empties the queue of the two requests made by hand and sets the flag back below, otherwise
    // they would run along with the real connect.
    while (bo->TakeUploadRequest(drained)) {
    }
    ASSERT_EQ(orv->SetReconnectFlag(nullptr, VARIANT_FALSE), S_OK);

    // On the bus: the identity, what was asked for (13) and the list's commands in one run.
    Connect();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), 0);
    // search finds the commands only as one unbroken run in this order, so another command in
    // between would fail the test.
    EXPECT_NE(std::search(commands.begin(), commands.end(), kConnectCommands.begin(), kConnectCommands.end()),
              commands.end());
    // Accounts for each command: twelve of the list, one for the tag that Connect asks for, and
    // however many identity requests there were. With a single command 0 that makes 14.
    EXPECT_EQ(commands.size(), kConnectCommands.size() + 1 + std::count(commands.begin(), commands.end(), 0))
        << testing::PrintToString(commands);
    EXPECT_EQ(Param("TAGNMB")->devicestatus(), uploaded);
    EXPECT_EQ(Param("ALMLEVEL")->devicestatus(), uploaded);

    Disconnect();
    commands.clear();
    ASSERT_EQ(orv->ReconnectFromPO(nullptr), S_OK);
    orvplat::PumpUntilIdle();
    // The identity requests are taken out, as their number is not the point here. What remains is
    // 128 for SENPLT and 14 for SERNO; no 13, since nobody asked for the tag this time.
    commands.erase(std::remove(commands.begin(), commands.end(), 0), commands.end());
    EXPECT_EQ(commands, (std::vector<int>{128, 14}));
}

TEST_F(ConnectionTest, TheConnectUploadSetsTheRangeDownloadFromTheConfigurationMode)
{
    const char* range[] = {"URV", "LRV", "EGUULRV"};
    struct Case {
        const char* what;
        int request;
        int configMode;  // -1: the parameter holds no value
        DownloadBehaviour expected;
    } cases[] = {
        {"auto range", 1, 1, nodownload},
        {"manual range", 1, 0, onlyIfChanged},
        {"no mode", 1, -1, onlyIfChanged},
        {"another request", 2, 1, downloadEveryTime},
    };
    for (const Case& c : cases) {
        // Each case starts from downloadEveryTime, which the connect request sets in neither mode,
        // so a behaviour left alone can be told from one that was set.
        for (const char* n : range)
            bo->SetParameterDownloadBehavior(n, downloadEveryTime);
        // A negative mode becomes an empty variant, which must be treated like manual range.
        ASSERT_TRUE(Param("CONFIGMODE")->variantvalue(c.configMode < 0 ? CComVariant()
                                                                       : CComVariant(BYTE(c.configMode))));
        // Request 1 is the connect upload. Request 2 comes with mode 1 as well and must change
        // nothing, so the request number decides before the mode does.
        EXPECT_TRUE(bo->OnDTMBOCommRequestDone(c.request, "text"));
        for (const char* n : range)
            EXPECT_EQ(Param(n)->downloadbehaviour(), c.expected) << c.what << " " << n;
    }
    // Other parameters keep theirs.
    EXPECT_EQ(Param("DAMPING")->downloadbehaviour(), onlyIfChanged);
}

TEST_F(ConnectionTest, InAutoRangeModeADownloadLeavesTheRangeToTheTransmitter)
{
    // Automatic mode comes first, so in the second pass the same object has to turn URV back from
    // nodownload to onlyIfChanged.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(device.sim->Set("CONFIGMODE", int64_t(mode)));
        // The device's values are set anew in each pass, so what the previous download wrote does
        // not matter.
        ASSERT_TRUE(device.sim->Set("URV", 15.0));
        ASSERT_TRUE(device.sim->Set("DAMPING", 1.0));
        Connect();
        EXPECT_EQ(Param("URV")->downloadbehaviour(), mode == 1 ? nodownload : onlyIfChanged);
        BSTR why = nullptr;
        VARIANT_BOOL ok = VARIANT_FALSE;
        for (const auto& [name, value] : {std::pair{"URV", "12.5"}, std::pair{"DAMPING", "2.5"}}) {
            ASSERT_EQ(orv->setParameterAsString(nullptr, CComBSTR(name), CComBSTR(value), &why, &ok), S_OK);
            SysFreeString(why);
            ASSERT_EQ(ok, VARIANT_TRUE) << name;
        }
        // No names are given, so the download behaviours decide what is sent.
        ASSERT_EQ(online->DownloadRequest(CComBSTR("d1"), nullptr, &ok), S_OK) << bo->GetLastErrorText().GetString();
        EXPECT_EQ(ok, VARIANT_TRUE);
        // DAMPING arrives in both modes, which proves that the download ran; in mode 1 URV keeps
        // the device's 15.0 although the data set holds 12.5.
        EXPECT_DOUBLE_EQ(device.Number("DAMPING"), 2.5);
        EXPECT_DOUBLE_EQ(device.Number("URV"), mode == 1 ? 15.0 : 12.5);
        Disconnect();
    }
}

TEST_F(ConnectionTest, AChangeStillToBeDownloadedSurvivesTheConnectUpload)
{
    // Command 15 answers the write protection of the list together with the range.
    BSTR why = nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(orv->setParameterAsString(nullptr, CComBSTR("URV"), CComBSTR("1.5"), &why, &ok), S_OK);
    SysFreeString(why);
    Connect();
    // One answer carried both parameters: URV keeps the pending change while WPROTECT takes the
    // device's value, so the modified mark is respected for each parameter and not for the whole
    // command.
    EXPECT_TRUE(Param("URV")->ismodified());
    EXPECT_FLOAT_EQ(Param("URV")->variantvalue().fltVal, 1.5f);
    EXPECT_EQ(Param("WPROTECT")->devicestatus(), uploaded);
}

TEST_F(ConnectionTest, TheSensorOfTheSettingsIsCheckedAtConnectAndRestoredAfterTheDisconnect)
{
    // Bytes that differ in the electronics bits only are the same sensor.
    ASSERT_TRUE(Param("SENPLT")->variantvalue(CComVariant(BYTE(0x4C))));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(orv->DTMSettingChanged(nullptr, &ok), S_OK);
    CString message("described %u, chosen %u.");
    EXPECT_TRUE(bo->OnDTMBOCommunicationSetCheck(message));
    EXPECT_EQ(message, "described %u, chosen %u.");

    // Another sensor: the framework's question names both, the numbers substituted once.
    ASSERT_TRUE(Param("SENPLT")->variantvalue(CComVariant(BYTE(18))));
    ASSERT_EQ(orv->DTMSettingChanged(nullptr, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    message = "described %u, chosen %u.";
    // False means that the user has to be asked. The first %u takes the described 12 and the
    // second the chosen 18, then the hint is appended after a space.
    EXPECT_FALSE(bo->OnDTMBOCommunicationSetCheck(message));
    EXPECT_EQ(message, "described 12, chosen 18. If yes, do device upload afetr connect is done.");
    // A text that is not a format of two numbers is shown as it stands.
    message = "sensor %s %n %u";
    // Formatting with such a text would read arguments that do not exist or write through one, so
    // it is not used as a format and only the hint is added.
    EXPECT_FALSE(bo->OnDTMBOCommunicationSetCheck(message));
    EXPECT_EQ(message, "sensor %s %n %u If yes, do device upload afetr connect is done.");

    // Connect: the engineer agrees, the whole device is read; the device says 12.
    ASSERT_TRUE(frame->script.Add("upload = yes"));
    Connect();
    const std::vector<std::string> questions = frame->Details("question");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("sensor code 12, the data set holds sensor code 18"), std::string::npos)
        << questions[0];
    EXPECT_NE(questions[0].find("If yes, do device upload afetr connect is done."), std::string::npos);
    // The upload has replaced the chosen 18 by what the device reports, for as long as the
    // connection lasts.
    EXPECT_EQ(Param("SENPLT")->variantvalue().bVal, 12);
    EXPECT_EQ(Param("HDWRREV")->devicestatus(), uploaded);  // not in the connect list: the upload of all

    // Off line the data set shows the sensor of the settings again, as its default.
    Disconnect();
    // Both value and default are checked: the sensor chosen in the settings returns as 18, and the
    // 12 read from the device does not stay behind.
    EXPECT_EQ(Param("SENPLT")->variantvalue().bVal, 18);
    EXPECT_EQ(Param("SENPLT")->defaultvalue().bVal, 18);
}

TEST_F(ConnectionTest, TheClassificationFollowsTheSensorTheDeviceReports)
{
    // 18 and 12 (0x4C without its 64) each have a classification. The 5 has none and comes last,
    // so the text left by the earlier passes must also be cleared.
    struct Case {
        int64_t sensorByte;
        const char* classification;
    } cases[] = {{18, "Level (734SB)"}, {0x4C, "Level (734SA)"}, {5, ""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(device.sim->Set("SENPLT", c.sensorByte));
        Connect();
        EXPECT_EQ(Text("_DTMClassification"), c.classification) << c.sensorByte;
        // Disconnecting makes the next Connect read the sensor again, with the byte set for the
        // following case.
        Disconnect();
    }
}

}  // namespace

// The HART DTM's device exchanges with the device's command answers, against the simulated
// transmitter: which commands an upload and a download send, the frame's cancel of a running
// download, and a release while the data set is read in the background.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dtm_fixture.h"
#include "framework/comm/devcomm.h"
#include "frame/host/catalog.h"
#include "frame/host/session.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

namespace {

using dtmtest::RegisteredModule;

// Requests of a full upload that do not depend on the number of curve points: the identity,
// 31 commands without a check, four of the extended reads (130 with index 0x21, 0x24, 0x91, 0x92)
// and the extended process values (226); the confirmation blocks (136) only with the
// confirmation update.
constexpr size_t kUploadWithoutCurve = 1 + 31 + 4 + 1;

class Exchanges : public RegisteredModule {
protected:
    void SetUp() override
    {
        RegisteredModule::SetUp();
        ASSERT_TRUE(device.channel);
        device.channel->SetTrace([this](const std::string& line) {
            if (line.empty() || line[0] != '>')
                return;
            requests.push_back(std::atoi(line.c_str() + line.rfind("cmd ") + 4));
            if (onRequest)
                onRequest(requests.back());
        });
        std::vector<orvframe::DtmClass> classes;
        ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
        ASSERT_EQ(classes.size(), 1u);
        ASSERT_EQ(session.Create(classes.front()), S_OK) << session.Error();
        ASSERT_EQ(session.Open(nullptr), S_OK) << session.Error();
        ASSERT_EQ(session.Configure("LT-101"), S_OK) << session.Error();
        ASSERT_EQ(session.Communicate(device.Channel()), S_OK) << session.Error();
        bo = Framework(session.Dtm());
        ASSERT_TRUE(bo);
        online = static_cast<IUnknown*>(session.Dtm());
        orv = static_cast<IUnknown*>(session.Dtm());
    }
    void TearDown() override
    {
        onRequest = nullptr;
        device.channel->SetTrace(nullptr);
        online.Release();
        orv.Release();
        session.Release();
        orvplat::PumpUntilIdle();
        RegisteredModule::TearDown();
    }
    void Set(const char* name, const char* value)
    {
        BSTR why = nullptr;
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(orv->setParameterAsString(nullptr, CComBSTR(name), CComBSTR(value), &why, &ok), S_OK);
        SysFreeString(why);
        ASSERT_EQ(ok, VARIANT_TRUE) << name << " = " << value;
    }
    size_t Sent(int command) const { return static_cast<size_t>(std::count(requests.begin(), requests.end(), command)); }

    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    testframe::Device device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    orvframe::DtmSession session{frame};
    OrvFDT::DTMBO* bo = nullptr;
    CComQIPtr<IDtmOnlineParameter> online;
    CComQIPtr<IDtmOrvBO> orv;
    std::vector<int> requests;
    std::function<void(int command)> onRequest;
};

// The device reads a curve point only below the number of curve points the connect upload
// brought; the class adds the write of that number (198, index 0x60), which the device's own
// check leaves out.
TEST_F(Exchanges, TheCurveLengthDecidesThePointsAnUploadReadsAndItsDownloadSendsItsCommand)
{
    for (int pairs : {0, 2, 5, 32}) {
        SCOPED_TRACE(pairs);
        ASSERT_TRUE(device.sim->Set("NUMPAIRS", int64_t(pairs)));
        ASSERT_EQ(session.Upload(), S_OK) << session.Error();  // connects, then the connect upload
        requests.clear();
        ASSERT_EQ(session.Upload(), S_OK) << session.Error();
        EXPECT_EQ(Sent(197), static_cast<size_t>(pairs));
        EXPECT_EQ(Sent(136), 0u);
        EXPECT_EQ(requests.size(), kUploadWithoutCurve + static_cast<size_t>(pairs));

        // The device takes a count its points increase over: the first two are.
        const int changed = pairs == 2 ? 1 : 2;
        Set("NUMPAIRS", std::to_string(changed).c_str());
        requests.clear();
        ASSERT_EQ(session.Download("NUMPAIRS"), S_OK) << session.Error();
        EXPECT_EQ(requests, std::vector<int>{198});
        EXPECT_EQ(device.Number("NUMPAIRS"), changed);
        ASSERT_EQ(session.EndCommunication(), S_OK) << session.Error();
        ASSERT_EQ(session.Communicate(device.Channel()), S_OK) << session.Error();
    }
}

// Factory memory goes through the memory commands the class adds (208, 209).
TEST_F(Exchanges, FactoryMemoryUsesTheCommandsTheClassAdds)
{
    ASSERT_EQ(session.Upload("TAGNMB"), S_OK) << session.Error();
    OrvFDT::FDTXmtrDoc& doc = bo->GetDocument();
    ASSERT_TRUE(doc.DeviceOffLine(true, false, false, true)) << doc.GetCommErrorMessage().GetString();
    const BYTE data[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    requests.clear();
    ASSERT_TRUE(doc.FactoryDownload(0xB600, sizeof data, data, 128)) << doc.GetCommErrorMessage().GetString();
    BYTE back[sizeof data] = {};
    ASSERT_TRUE(doc.FactoryUpload(0xB600, sizeof back, back, 128)) << doc.GetCommErrorMessage().GetString();
    EXPECT_TRUE(std::equal(std::begin(data), std::end(data), back));
    EXPECT_EQ(requests, (std::vector<int>{209, 208}));
    EXPECT_TRUE(doc.DeviceOnLine(false, false, false, true, true, true));
}

// A download the frame cancels while its second command is on the way sends no third: the device
// holds what the first two carried, the rest stays marked; with nothing running the cancel answers
// false. IDtmOnlineParameter::CancelAction and IDtmOrvBO::POCancelIO take the same path.
TEST_F(Exchanges, ACancelledDownloadStopsBetweenItsTransactions)
{
    struct Change {
        const char* name;
        const char* value;  // the run's number follows
        int command;
    } changes[] = {{"TAGNMB", "CANCEL-", 18}, {"DAMPING", "3.", 34}, {"TAGNMBL", "CANCELLED LONG TAG ", 22},
                   {"MSG", "CANCELLED MESSAGE ", 17}};
    int run = 0;
    for (const char* way : {"CancelAction", "POCancelIO"}) {
        SCOPED_TRACE(way);
        ++run;
        auto value = [&](const Change& c) { return c.value + std::to_string(run); };
        auto cancel = [&](VARIANT_BOOL* ok) {
            return std::string(way) == "CancelAction" ? online->CancelAction(CComBSTR("d1"), ok)
                                                      : orv->POCancelIO(nullptr, ok);
        };
        ASSERT_EQ(session.Upload(), S_OK) << session.Error();
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(cancel(&ok), S_OK);
        EXPECT_EQ(ok, VARIANT_FALSE) << "nothing runs";
        for (const Change& c : changes)
            Set(c.name, value(c).c_str());
        std::vector<int> writes;
        onRequest = [&](int command) {
            writes.push_back(command);
            if (writes.size() == 2) {
                VARIANT_BOOL cancelled = VARIANT_FALSE;
                EXPECT_EQ(cancel(&cancelled), S_OK);
                EXPECT_EQ(cancelled, VARIANT_TRUE);
            }
        };
        EXPECT_NE(session.Download(), S_OK);
        onRequest = nullptr;
        ASSERT_EQ(writes.size(), 2u) << testing::PrintToString(writes);
        EXPECT_EQ(frame->Last(), "download failed");
        for (const Change& c : changes) {
            const bool written = std::count(writes.begin(), writes.end(), c.command) > 0;
            VARIANT_BOOL modified = VARIANT_FALSE;
            orv->getParameterModified(nullptr, CComBSTR(c.name), &modified, &ok);
            EXPECT_EQ(modified, written ? VARIANT_FALSE : VARIANT_TRUE) << c.name;
            const std::string held = c.command == 34 ? std::to_string(device.Number(c.name)) : device.Text(c.name);
            EXPECT_EQ(held.rfind(value(c), 0) == 0, written) << c.name << ": " << held;
        }
        // What was left is written by the next download.
        ASSERT_EQ(session.Download(), S_OK) << session.Error();
        for (const Change& c : changes)
            EXPECT_NE(c.command == 34 ? std::to_string(device.Number(c.name)) : device.Text(c.name), "") << c.name;
        EXPECT_EQ(device.Text("MSG").rfind(value(changes[3]), 0), 0u);
    }
}

// A release while the framework reads the data set in the background ends that read before its
// next transaction and is told to the frame only after: at once when the read waits between two
// transactions, from the queue when the release came inside one of them.
TEST_F(Exchanges, AReleaseDuringTheBackgroundUploadIsToldOnceTheUploadHasStopped)
{
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside a transaction" : "between transactions");
        if (inside) {
            // A new instance: the first was released.
            session.Release();
            std::vector<orvframe::DtmClass> classes;
            ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
            ASSERT_EQ(session.Create(classes.front()), S_OK) << session.Error();
            ASSERT_EQ(session.Open(nullptr), S_OK) << session.Error();
            ASSERT_EQ(session.Configure("LT-101"), S_OK) << session.Error();
            ASSERT_EQ(session.Communicate(device.Channel()), S_OK) << session.Error();
            bo = Framework(session.Dtm());
        }
        ASSERT_EQ(session.Upload("TAGNMB"), S_OK) << session.Error();
        OrvFDT::FDTXmtrDoc& doc = bo->GetDocument();
        requests.clear();
        doc.InitialDeviceParametersLoad();
        ASSERT_TRUE(doc.IOWaiting());
        VARIANT_BOOL ok = VARIANT_FALSE;
        std::string toldInside;
        if (inside) {
            onRequest = [&](int) {
                if (requests.size() == 3) {
                    EXPECT_EQ(session.Dtm()->PrepareToRelease(&ok), S_OK);
                    toldInside = frame->Last();
                }
            };
            orvplat::PumpFor(1000);
        } else {
            while (requests.size() < 3)
                orvplat::PumpFor(5);
            EXPECT_EQ(session.Dtm()->PrepareToRelease(&ok), S_OK);
        }
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_NE(toldInside, "prepared to release");
        orvplat::PumpFor(1000);
        onRequest = nullptr;
        EXPECT_EQ(frame->Last(), "prepared to release");
        EXPECT_EQ(requests.size(), 3u) << testing::PrintToString(requests);
        EXPECT_FALSE(bo->Comm().Busy());
        EXPECT_FALSE(bo->isonline());
    }
}

}  // namespace

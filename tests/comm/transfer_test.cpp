#include <gtest/gtest.h>

#include <set>

#include "tests/comm/comm_fixture.h"

namespace {

using commtest::Connected;
using OrvFDT::DevTransferRule;

std::vector<CString> AllNames(OrvFDT::DevCmdSet& set)
{
    std::vector<CString> names;
    for (int i = 0; i < set.GetParameterCount(); ++i)
        names.push_back(set.GetParameterAt(i)->name());
    return names;
}

class Buses : public ::testing::TestWithParam<devsim::Bus> {};

// Every parameter the description lets the device be asked for comes in one command each, and
// the cache then holds what the transmitter holds.
TEST_P(Buses, FullUploadSendsEachCommandOnce)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    const std::vector<OrvFDT::DevComm::PlanStep> plan = c.comm().PlanUpload(AllNames(c.set()), DevTransferRule::Behaviour);
    ASSERT_FALSE(plan.empty());
    std::set<const OrvFDT::DevCmd*> commands;
    for (const auto& step : plan) {
        if (step.command) {
            EXPECT_TRUE(commands.insert(step.command).second) << step.command->name().GetString();
        }
    }
    const uint64_t before = c.BusTransactions();
    ASSERT_TRUE(c.comm().UploadAll()) << c.comm().LastMessage().GetString();
    EXPECT_EQ(plan.size(), c.BusTransactions() - before);
    EXPECT_EQ(0u, c.comm().LastCode() & 0xFFFF);

    int compared = 0;
    for (const auto& step : plan)
        for (OrvFDT::DevParam* p : step.params) {
            ASSERT_TRUE(p->hasvalue()) << p->name().GetString();
            const auto v = c.sim->Get(p->name().GetString());
            if (v && std::holds_alternative<std::string>(*v) && p->variantvalue().vt == VT_BSTR) {
                EXPECT_EQ(std::get<std::string>(*v), CString(p->variantvalue().bstrVal).GetString()) << p->name().GetString();
                ++compared;
            }
        }
    EXPECT_GT(compared, 0);
}

// Changed values of every writable parameter go out with their commands' other fields taken
// from the cache, each command once, and the marks are cleared.
TEST_P(Buses, DownloadOfChangedValuesRoundTrips)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.comm().UploadAll()) << c.comm().LastMessage().GetString();
    std::vector<CString> texts;
    for (int i = 0; i < c.set().GetParameterCount(); ++i) {
        OrvFDT::DevParam* p = c.set().GetParameterAt(i);
        if (p->iswritable() && p->variantvalue().vt == VT_BSTR && p->maxlength() >= 4 &&
            p->downloadbehaviour() == onlyIfChanged && (!p->writecommand() || !p->writecommand()->info().issecure)) {
            ASSERT_TRUE(c.doc.SetVariable(p->name().GetString(), CString("ABCD"))) << p->name().GetString();
            texts.push_back(p->name());
        }
    }
    ASSERT_FALSE(texts.empty());
    const auto plan = c.comm().PlanDownload(AllNames(c.set()), DevTransferRule::Behaviour);
    const uint64_t before = c.BusTransactions();
    ASSERT_TRUE(c.comm().DownloadAll()) << c.comm().LastMessage().GetString();
    EXPECT_EQ(plan.size(), c.BusTransactions() - before);
    for (const CString& n : texts) {
        EXPECT_FALSE(c.doc.IsVariableModified(n.GetString())) << n.GetString();
        const auto v = c.sim->Get(n.GetString());
        ASSERT_TRUE(v && std::holds_alternative<std::string>(*v)) << n.GetString();
        EXPECT_EQ("ABCD", std::get<std::string>(*v).substr(0, 4)) << n.GetString();
    }
    // Nothing marked: nothing to write.
    const uint64_t after = c.BusTransactions();
    ASSERT_TRUE(c.comm().DownloadAll());
    const auto again = c.comm().PlanDownload(AllNames(c.set()), DevTransferRule::Behaviour);
    EXPECT_EQ(again.size(), c.BusTransactions() - after);
}

INSTANTIATE_TEST_SUITE_P(Comm, Buses, ::testing::Values(devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1),
                         [](const auto& info) {
                             return info.param == devsim::Bus::Hart ? "Hart"
                                    : info.param == devsim::Bus::Beamlink2 ? "Beamlink2"
                                                                           : "FFH1";
                         });

TEST(Comm, ResponseCodesCarryTheDescriptionsTextAndTheCodeLayout)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.doc.LoadDeviceParameters("URV", false, true));
    devsim::Fault f;
    f.kind = devsim::FaultKind::ResponseCode;
    f.responseCode = 29;
    c.channel->InjectFault(f);
    ASSERT_TRUE(c.doc.SetVariable("URV", 2.5f));
    CStringArray names;
    names.Add("URV");
    EXPECT_FALSE(c.doc.SaveDeviceParameters(names, true));
    EXPECT_NE(-1, c.doc.GetCommErrorMessage().Find("Span")) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_EQ(29u, (c.doc.GetCommReturnCode() >> 16) & 0xFF);
    EXPECT_EQ(0u, c.doc.GetCommReturnCode() & 0xFFFF);
    EXPECT_TRUE(c.doc.IsVariableModified("URV"));
    // The next exchange starts afresh.
    EXPECT_TRUE(c.doc.LoadDeviceParameters("TAGNMB", false, true));
    EXPECT_TRUE(c.doc.GetCommErrorMessage().IsEmpty());
}

TEST(Comm, NotConnectedIsNoCommunication)
{
    OrvFDT::FDTXmtrDoc doc;
    ASSERT_TRUE(doc.LoadDeviceDescription(commtest::DescriptionFile(devsim::Bus::Hart)));
    CStringArray names;
    names.Add("TAGNMB");
    EXPECT_FALSE(doc.LoadDeviceParameters(names, false, true));
    EXPECT_EQ(0xFFFFu, doc.GetCommReturnCode());
}

TEST(Comm, DeviceCommandsAndFactoryMemory)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    EXPECT_TRUE(c.doc.DeviceOffLine(true, false, false, true)) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_EQ(devsim::kModeOfflineFactory, c.sim->Mode());
    std::vector<BYTE> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    // More than one transfer's worth: split by the description's largest.
    ASSERT_TRUE(c.doc.FactoryDownload(0xB600, 256, data.data(), 128)) << c.doc.GetCommErrorMessage().GetString();
    std::vector<BYTE> back(256, 0);
    ASSERT_TRUE(c.doc.FactoryUpload(0xB600, 256, back.data(), 128)) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
    EXPECT_TRUE(c.doc.DeviceOnLine(false, false, false, true, true, true));
    EXPECT_EQ(devsim::kModeOnline, c.sim->Mode());
    EXPECT_FALSE(c.doc.SendCommand(CMDcalibrateMode, 0x07, 1e-10f, true));  // an option it does not take
}

}  // namespace

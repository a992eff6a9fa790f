#include <gtest/gtest.h>

#include "tests/comm/comm_fixture.h"

namespace {

using commtest::Connected;

struct FaultCase {
    const char* name;
    devsim::FaultKind kind;
    int times;
    uint8_t code;
    bool succeeds;       // the repeats get through
    uint64_t requests;   // requests sent for the faulty command
    DWORD transport;     // low 16 bits of the code after a failure
};

// Each fault on command 13 (tag, descriptor, date) of a one-command upload and download.
const FaultCase kCases[] = {
    {"NoAnswerOnce", devsim::FaultKind::NoAnswer, 1, 0, true, 2, 0},
    {"NoAnswerAlways", devsim::FaultKind::NoAnswer, 100, 0, false, 3, 0xFFFF},
    {"BusyTwice", devsim::FaultKind::Busy, 2, 0, true, 3, 0},
    {"BusyAlways", devsim::FaultKind::Busy, 100, 0, false, 6, 0},
    {"Delayed", devsim::FaultKind::DelayedResponse, 3, 0, true, 4, 0},
    {"GarbledOnce", devsim::FaultKind::Garbled, 1, 0, true, 2, 0},
    {"GarbledAlways", devsim::FaultKind::Garbled, 100, 0, false, 3, DWORD(OrvFDT::kCommTransportChannel) | fdtCEunknownError},
    {"WrongByteCount", devsim::FaultKind::WrongByteCount, 100, 0, false, 3,
     DWORD(OrvFDT::kCommTransportChannel) | fdtCEunknownError},
    {"ResponseCode", devsim::FaultKind::ResponseCode, 1, 7, false, 1, 0},
    {"DisconnectAfterOne", devsim::FaultKind::Disconnect, 1, 0, false, 3, 0xFFFF},  // any command
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, UploadIsAllOrNothing)
{
    const FaultCase& f = GetParam();
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    // TAGNMB (command 13) and the loop configuration (command 7) as cached before.
    ASSERT_TRUE(c.doc.SetVariable("TAGNMB", CString("OLD")));
    ASSERT_TRUE(c.doc.SetVariable("POLL_ADDR", static_cast<BYTE>(9)));
    c.sim->Set("TAGNMB", std::string("NEW"));
    devsim::Fault fault{f.kind, 13, f.times, f.code};
    c.channel->InjectFault(fault);
    const uint64_t before = c.BusTransactions();
    CStringArray names;
    names.Add("POLL_ADDR");
    names.Add("TAGNMB");
    const bool ok = c.doc.LoadDeviceParameters(names, false, true);
    EXPECT_EQ(f.succeeds, ok) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_EQ(1 + f.requests, c.BusTransactions() - before);  // command 7, then 13
    CString tag;
    BYTE poll = 0;
    c.doc.GetStringVariable("TAGNMB", tag);
    c.doc.GetVariable("POLL_ADDR", &poll);
    if (f.succeeds) {
        EXPECT_EQ(CString("NEW"), tag);
        EXPECT_EQ(0u, c.doc.GetCommReturnCode() & 0xFFFF);
    } else {
        // Command 7 came back before 13 failed, and still nothing was taken.
        EXPECT_EQ(CString("OLD"), tag);
        EXPECT_EQ(9, poll);
        EXPECT_EQ(f.transport, c.doc.GetCommReturnCode() & 0xFFFF);
        EXPECT_FALSE(c.doc.GetCommErrorMessage().IsEmpty());
        EXPECT_TRUE(c.doc.GetFDTAppInfo()->GetErrorInstance()->_IsError());
    }
}

TEST_P(Faults, FailedDownloadKeepsTheMarksOfWhatWasNotWritten)
{
    const FaultCase& f = GetParam();
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.comm().UploadAll());
    // The message (command 17) goes first and gets through; the tag (command 18) meets the fault.
    ASSERT_TRUE(c.doc.SetVariable("MSG", CString("HELLO")));
    ASSERT_TRUE(c.doc.SetVariable("TAGNMB", CString("LT-202")));
    devsim::Fault fault{f.kind, 18, f.times, f.code};
    c.channel->InjectFault(fault);
    CStringArray names;
    names.Add("MSG");
    names.Add("TAGNMB");
    const bool ok = c.doc.SaveDeviceParameters(names, true);
    EXPECT_EQ(f.succeeds, ok) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_FALSE(c.doc.IsVariableModified("MSG"));
    EXPECT_EQ(!f.succeeds, c.doc.IsVariableModified("TAGNMB"));
}

INSTANTIATE_TEST_SUITE_P(Comm, Faults, ::testing::ValuesIn(kCases), [](const auto& info) { return info.param.name; });

// A fieldbus device's refusal is its service error, with its text and its class and code in the
// communication code; a busy one is asked again a bounded number of times.
TEST(Comm, TheFieldbusDevicesRefusalsAreItsOwnAndABusyDeviceIsAskedAgain)
{
    struct Case {
        const char* name;
        int busyTimes;  // 0: a value the device refuses
        bool succeeds;
        uint64_t requests;
        BYTE errorClass, errorCode;
    } cases[] = {
        {"busy twice", 2, true, 3, 0, 0},
        {"busy always", 100, false, 6, 2, 1},
        {"refused", 0, false, 1, 5, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Connected c(devsim::Bus::FFH1);
        ASSERT_TRUE(c.connected);
        ASSERT_TRUE(c.doc.DeviceOffLine(true, false, false, true)) << c.doc.GetCommErrorMessage().GetString();
        const BYTE data[4] = {1, 2, 3, 4};
        const uint64_t before = c.BusTransactions();
        bool ok = false;
        if (k.busyTimes > 0) {
            const CString text = commtest::WritableText(c.set());
            devsim::Fault fault{devsim::FaultKind::Busy, c.set().GetParameter(text.GetString())->block(), k.busyTimes, 0};
            c.channel->InjectFault(fault);
            ok = c.doc.LoadDeviceParameters(text.GetString(), false);
        } else {
            // Outside the factory area: the memory window's data write is refused.
            ok = c.doc.FactoryDownload(0xB600, sizeof data, data, 128);
        }
        EXPECT_EQ(ok, k.succeeds) << c.doc.GetCommErrorMessage().GetString();
        const uint64_t sent = c.BusTransactions() - before;
        if (k.busyTimes > 0)
            EXPECT_EQ(sent, k.requests);
        else
            EXPECT_EQ(sent, 3 + k.requests);  // address, length and mode first
        if (k.succeeds)
            continue;
        const DWORD code = c.doc.GetCommReturnCode();
        EXPECT_EQ(code & 0xFFFF, 0u);
        EXPECT_EQ((code >> 16) & 0xFF, k.errorCode);
        EXPECT_EQ(code >> 24, k.errorClass);
        EXPECT_NE(c.doc.GetCommErrorMessage().Find("refused"), -1) << c.doc.GetCommErrorMessage().GetString();
    }
}

}  // namespace

// Faults injected through the API, each kind with what the master sees and what the device did.
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// The tests watch one write, command 34 (0x2200) with DAMPING, because its effect on the device
// can be checked apart from what the master receives.
class FaultsTest : public DeviceTest {
protected:
    std::optional<Answer> WriteDamping(double v) { return Write("0x2200", {{"DAMPING", v}}); }
    // Asks the simulated device directly and sends no frame, so the value can be seen even when
    // the reply was lost or spoiled.
    double Damping() { return AsDouble(sim->Get("DAMPING")); }
};

TEST_F(FaultsTest, EachKindActsAsItSays)
{
    struct Case {
        const char* what;
        Fault fault;
        bool answered;           // a frame came back that parses
        hart::FrameError error;  // when a frame came back that does not
        uint8_t code;
        bool carriedOut;
    };
    // The fault fields are kind, command, count and code. Code 6 is an error, so nothing is stored
    // and no data comes back; code 8 on command 34 is a warning, so the write is done. The two
    // spoiled replies also leave the write done, although the master cannot read the answer.
    const Case cases[] = {
        {"no answer", {FaultKind::NoAnswer}, false, hart::FrameError::None, 0, false},
        {"busy", {FaultKind::Busy}, true, hart::FrameError::None, kRcBusy, false},
        {"garbled", {FaultKind::Garbled}, false, hart::FrameError::BadParity, 0, true},
        {"wrong byte count", {FaultKind::WrongByteCount}, false, hart::FrameError::ByteCount, 0, true},
        {"error code", {FaultKind::ResponseCode, kAnyCommand, 1, 6}, true, hart::FrameError::None, 6, false},
        {"warning code", {FaultKind::ResponseCode, 34, 1, 8}, true, hart::FrameError::None, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a new device, so that neither a leftover fault nor the damping of
        // the previous case can decide the result.
        Restart();
        sim->InjectFault(c.fault);
        auto a = WriteDamping(5.0);
        EXPECT_EQ(a.has_value(), c.answered);
        if (a) {
            EXPECT_EQ(a->code, c.code);
            EXPECT_EQ(a->data.empty(), !c.carriedOut);
        } else if (c.error != hart::FrameError::None) {
            // A reply that fails to parse is still kept by the master, which tells a spoiled frame
            // from silence.
            ASSERT_TRUE(master->lastReply);
            EXPECT_EQ(master->lastError, c.error);
        } else {
            EXPECT_FALSE(master->lastReply);
        }
        // Both 5.0 and 6.0 are exact in single precision, so plain equality holds after the value
        // has been stored.
        EXPECT_EQ(Damping() == 5.0, c.carriedOut);
        // the fault acted once; the retry goes through
        auto retry = WriteDamping(6.0);
        ASSERT_TRUE(retry);
        EXPECT_EQ(retry->code, 0);
        EXPECT_EQ(Damping(), 6.0);
    }
}

TEST_F(FaultsTest, CountsShowBoundedRetries)
{
    // Two faults wait side by side, each tied to its command: busy twice on command 3, and silence
    // three times on command 1.
    sim->InjectFault({FaultKind::Busy, 3, 2});
    sim->InjectFault({FaultKind::NoAnswer, 1, 3});
    int attempts = 0;
    std::optional<Answer> a;
    do {
        a = master->Send(3);
        // Attempts one and two meet the busy fault and the third gets through. The limit of five
        // ends the loop if the fault never ran out.
        ++attempts;
    } while (a && a->code == kRcBusy && attempts < 5);
    EXPECT_EQ(attempts, 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 0);
    EXPECT_EQ(sim->Faults().busy, 2u);
    // the fault on command 1 leaves command 3 alone and stops after three requests
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(master->Send(1));
    EXPECT_TRUE(master->Send(1));
    EXPECT_EQ(sim->Faults().noAnswer, 3u);
    // Requests are counted whether or not they are answered: three silent ones and the fourth that
    // got its reply.
    EXPECT_EQ(sim->RequestsFor(1), 4u);
    EXPECT_EQ(sim->RequestsFor(3), 3u);
}

TEST_F(FaultsTest, DelayedResponseInitiatesRunsThenAnswers)
{
    // The count of 3 covers one answer that the work has begun and two that it is still running;
    // the fourth identical request carries the write out.
    sim->InjectFault({FaultKind::DelayedResponse, 34, 3});
    auto a = WriteDamping(7.0);
    EXPECT_EQ(a->code, kRcDelayedInitiated);
    EXPECT_EQ(sim->ResponseText(34, -1, a->code), "Delayed response initiated");
    EXPECT_EQ(master->Send(1)->code, 0);  // other commands are not held up
    EXPECT_EQ(WriteDamping(7.0)->code, kRcDelayedRunning);
    EXPECT_EQ(WriteDamping(7.0)->code, kRcDelayedRunning);
    // Nothing is stored while the command is still pending.
    EXPECT_NE(Damping(), 7.0);
    a = WriteDamping(7.0);
    EXPECT_EQ(a->code, 0);
    EXPECT_EQ(Damping(), 7.0);
    EXPECT_EQ(sim->Faults().delayedInitiated, 1u);
    EXPECT_EQ(sim->Faults().delayedRunning, 2u);
}

TEST_F(FaultsTest, DisconnectAfterNTransactions)
{
    // For this kind the number is how many transactions still succeed before the connection is
    // lost, not how often the fault acts.
    sim->InjectFault({FaultKind::Disconnect, kAnyCommand, 2});
    EXPECT_TRUE(master->Send(3));
    EXPECT_TRUE(master->Send(3));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(master->Send(3));
    EXPECT_FALSE(master->Identify());
    // Four sends and the identify request met the lost connection. It does not come back by
    // itself, only once the faults are cleared.
    EXPECT_EQ(sim->Faults().disconnected, 5u);
    sim->ClearFaults();
    EXPECT_TRUE(master->Send(3));
}

TEST_F(FaultsTest, CommandDelaysAnswerBusyUntilTheyHavePassed)
{
    // The Write helper lets the command's delay pass, whereas the direct send of command 166
    // (0xa6) on the next line does not, so the device is still inside its 500 ms when command 3
    // arrives.
    ASSERT_EQ(Write("0xa600", {{"FACSET", int64_t(1)}})->code, 0);  // waits its 500 ms
    ASSERT_EQ(master->Send(166, {1})->code, 0);
    EXPECT_EQ(master->Send(3)->code, kRcBusy);
    // After 499 ms the device is still busy, and one more millisecond frees it, which pins the end
    // of the delay exactly.
    clock.Advance(499);
    EXPECT_EQ(master->Send(3)->code, kRcBusy);
    clock.Advance(1);
    EXPECT_EQ(master->Send(3)->code, 0);

    Options options;
    options.enforceCommandDelays = false;
    auto relaxed = Devsim::Create(Bus::Hart, ProductDir(), nullptr, options);
    ASSERT_TRUE(relaxed);
    // This device is a second one, so it needs its own master, which has to identify it before
    // sending other commands.
    Master m(*relaxed);
    ASSERT_TRUE(m.Identify());
    ASSERT_EQ(m.Send(166, {1})->code, 0);
    EXPECT_EQ(m.Send(3)->code, 0);
}

}  // namespace
}  // namespace devsim::testing

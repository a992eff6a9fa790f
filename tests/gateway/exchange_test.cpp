// Block Type Managers on the gateway channel, relayed over the frame's channel to the simulated
// transmitter: connects, block-parameter reads and writes, refusals, errors, aborts, sequences.
#include "gateway_fixture.h"

#include <cstring>

using namespace gwtest;

namespace {

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before anything is made, so that both the channel and whatever the business object
        // holds must be gone by TearDown.
        m_locks = _Module.GetLockCount();
        online = std::make_unique<OnlineBO>();
        // Going online opens the business object's own connection on the frame's channel, which is
        // why the tests count one open connection with no client there.
        online->GoOnline();
        channel = online->Channel();
    }
    void TearDown() override
    {
        // The channel goes before the business object it points to, and both go before the count
        // is compared. Member destructors would run too late for that, hence the explicit reset.
        channel.Release();
        online.reset();
        EXPECT_EQ(_Module.GetLockCount(), m_locks) << "every channel is gone";
    }

    // The device's value of a block parameter in its fieldbus encoding, as hex text.
    std::string DeviceBytes(int block, const std::string& path)
    {
        const devsim::Description& d = online->device.sim->description();
        // The path must name a parameter of that block, since the index is used without a check.
        const devsim::ParamDesc& p = d.params[static_cast<size_t>(d.ParamIndexByPath(block, path))];
        // The value is read from the simulator directly, not through the gateway, so the expected
        // bytes do not depend on the code being tested.
        const devsim::FFResult r = online->device.sim->ReadFF(block, path);
        std::vector<uint8_t> bytes(static_cast<size_t>(p.size));
        EXPECT_TRUE(devsim::EncodeValue(p.deviceStorage, p.size, r.value, bytes.data()));
        std::string hex;
        // Room for a space, two digits and the terminating zero.
        char two[4];
        for (uint8_t b : bytes) {
            // The space goes in front of each byte but the first, so 0x43 and 0x7A give "43 7A",
            // the form in which the documents carry data.
            std::snprintf(two, sizeof two, hex.empty() ? "%02X" : " %02X", b);
            hex += two;
        }
        return hex;
    }
    CQLMBtmCommChannel* Gateway() { return Object(channel); }

    // Declared first and so destroyed last: clients and sessions keep using it while the other
    // members go away.
    Transcript transcript;
    std::unique_ptr<OnlineBO> online;
    CComPtr<IFdtCommunication> channel;

private:
    LONG m_locks = 0;
};

// A channel whose records count how many of them live.
class CountingChannel : public CQLMBtmCommChannel {
public:
    // The counters are shared by all channels of this class and are not reset, so each test has to
    // leave them at zero.
    static inline int clients = 0;
    static inline int transfers = 0;
    // The destructor is virtual in the base, so the count also drops when the framework deletes
    // the record through a pointer to its own type.
    struct Device : CBtmDevice {
        Device() { ++clients; }
        ~Device() override { --clients; }
    };
    struct Transfer : CBtmXferRequestBusInfo {
        Transfer() { ++transfers; }
        ~Transfer() override { --transfers; }
    };
    // Ownership passes to the framework, which must delete each record exactly once.
    OrvFDT::ConnectedClientBusInfo* CreateConnectedClientBusInfo() override { return new Device; }
    OrvFDT::XferRequestBusInfo* CreateXferRequestBusInfo() override { return new Transfer; }
};

}  // namespace

TEST_F(ExchangeTest, ABlockTypeManagerConnectsReadsWritesAndDisconnects)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    // A true result says only that the request was taken. The outcome arrives later as a callback,
    // which Answer waits for by invoke id.
    ASSERT_TRUE(btm.Connect("c1", "AI_LEVEL", 3));
    EXPECT_TRUE(client->answers.empty()) << "answers come from the queue, not inside the call";
    const std::string connected = btm.Answer("c1");
    EXPECT_EQ(Attr(connected, "ConnectResponse", "tag"), "AI_LEVEL") << connected;
    EXPECT_EQ(Attr(connected, "ConnectResponse", "index"), "3");
    // The reference comes with the connect answer, and the later requests need it to name their
    // connection.
    EXPECT_FALSE(btm.reference.empty());
    EXPECT_EQ(online->device.channel->OpenConnections(), 2u) << "the business object's and the client's";

    ASSERT_TRUE(btm.Read("r1", 3, "Out.Value"));
    const std::string read = btm.Answer("r1");
    EXPECT_EQ(Attr(read, "TransactionResponse", "communicationReference"), btm.reference) << read;
    EXPECT_EQ(Attr(read, "ReadResponse", "parameterPath"), "Out.Value");
    EXPECT_EQ(Attr(read, "ReadResponse", "data"), DeviceBytes(3, "Out.Value"));

    // The bytes are a big-endian float: 0x437A0000 has the exponent 134 - 127 = 7 and the mantissa
    // 1.953125, and 1.953125 * 128 = 250.
    ASSERT_TRUE(btm.Write("w1", 3, "Out_Scale.EU_100", "43 7A 00 00"));  // 250.0
    const std::string written = btm.Answer("w1");
    EXPECT_TRUE(Has(written, "WriteResponse")) << written;
    EXPECT_DOUBLE_EQ(online->device.Number("Block[3].Out_Scale.EU_100"), 250.0);

    // The output is the block's own while it runs in AUTO.
    ASSERT_EQ(online->device.Number("Block[3].MODE_BLK.Actual"), 8.0);
    const double before = online->device.Number("Block[3].Out.Value");
    // The bytes stand for 100.0. The request itself is accepted, because it is the device that
    // refuses the write; the refusal comes in the answer as an FMS error, and the value stays as
    // it was.
    ASSERT_TRUE(btm.Write("w2", 3, "Out.Value", "42 C8 00 00"));
    const std::string refused = btm.Answer("w2");
    EXPECT_EQ(Attr(refused, "FmsServiceError", "errorClass"), "3") << refused;
    EXPECT_EQ(Attr(refused, "FmsServiceError", "errorCode"), "2");
    EXPECT_EQ(online->device.Number("Block[3].Out.Value"), before);

    ASSERT_TRUE(btm.Disconnect("d1"));
    const std::string disconnected = btm.Answer("d1");
    EXPECT_EQ(Attr(disconnected, "DisconnectResponse", "communicationReference"), btm.reference) << disconnected;
    EXPECT_EQ(Gateway()->ConnectedClients(), 0u);
    EXPECT_EQ(Gateway()->PendingTransfers(), 0u);
    // What remains is the business object's own connection, which a client's disconnect must not
    // close.
    EXPECT_EQ(online->device.channel->OpenConnections(), 1u);
    EXPECT_EQ(client->answersInsideCalls, 0);
    // One answer for each accepted request: c1, r1, w1, w2 and d1. The refused write counts too.
    EXPECT_EQ(client->answers.size(), 5u);
    // A disconnected client's reference names nothing any more.
    EXPECT_FALSE(btm.Read("r2", 3, "Out.Value"));
}

TEST_F(ExchangeTest, ASilentDeviceIsAnsweredWithAnUnknownErrorAndNoTag)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    btm.Open();
    online->device.Silence();
    // The request is taken as usual, since nothing is known of the silence until the transfer
    // fails.
    ASSERT_TRUE(btm.Read("r1", 3, "Out.Value"));
    const std::string answer = btm.Answer("r1");
    EXPECT_EQ(Attr(answer, "CommunicationError", "communicationError"), "fdtCEunknownError") << answer;
    EXPECT_EQ(Attr(answer, "CommunicationError", "tag"), "");
    EXPECT_EQ(Gateway()->PendingTransfers(), 0u);
    // Cleared before the session closes, so that the disconnect meets a device that answers again.
    online->device.sim->ClearFaults();
    btm.Close();
}

TEST_F(ExchangeTest, AServiceTheFramesChannelRefusesIsAnsweredWithACommunicationError)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    btm.Open();
    // The frame's channel carries the block-parameter services only.
    ASSERT_TRUE(btm.Call("TransactionRequest", "f1", Fixture("fms-read.xml", {{"reference", btm.reference}, {"index", "260"}})));
    const std::string answer = btm.Answer("f1");
    EXPECT_EQ(Attr(answer, "CommunicationError", "communicationError"), "fdtCEunknownError") << answer;
    // The frame's refusal is turned into a queued answer, so the client is not called back while
    // it is still inside its own request.
    EXPECT_EQ(client->answersInsideCalls, 0);
    btm.Close();
}

TEST_F(ExchangeTest, TwoClientsGetTheirOwnAnswers)
{
    CComPtr<Client> first = Client::New("AI", &transcript);
    CComPtr<Client> second = Client::New("PID", &transcript);
    IFdtCommunication* childChannel = nullptr;
    ASSERT_TRUE(Gateway()->CreateChildChannel(CComBSTR("Block[5].Out.Value"), &childChannel));
    CComPtr<IFdtCommunication> child;
    // CreateChildChannel already gave a reference to the caller. Attach takes it over without
    // adding one; a plain assignment would leave a reference too many and TearDown would fail.
    child.Attach(childChannel);
    BtmSession a(channel, first, transcript);
    BtmSession b(channel, second, transcript);
    // This session uses the child channel but the same sink as the first one, so one client object
    // receives the answers of two connections.
    BtmSession c(child, first, transcript);

    // The second connect waits for the first one's answer: each answer keeps its own tag.
    ASSERT_TRUE(a.Connect("a-c", "AI_LEVEL", 3));
    ASSERT_TRUE(b.Connect("b-c", "PID_LOOP", 5));
    // One connect at a time is under way on a channel. The second is held back, not refused, so
    // its call returned true as well.
    EXPECT_EQ(Gateway()->WaitingRequests(), 1u);
    ASSERT_TRUE(c.Connect("c-c", "AI_CHILD", 4));
    EXPECT_EQ(Attr(a.Answer("a-c"), "ConnectResponse", "tag"), "AI_LEVEL");
    EXPECT_EQ(Attr(b.Answer("b-c"), "ConnectResponse", "tag"), "PID_LOOP");
    EXPECT_EQ(Attr(b.Answer("b-c"), "ConnectResponse", "index"), "5");
    EXPECT_EQ(Attr(c.Answer("c-c"), "ConnectResponse", "tag"), "AI_CHILD");
    EXPECT_NE(a.reference, b.reference);
    EXPECT_NE(a.reference, c.reference);

    ASSERT_TRUE(a.Read("a-r", 3, "Out.Value"));
    ASSERT_TRUE(b.Read("b-r", 5, "Out.Value"));
    ASSERT_TRUE(c.Read("c-r", 4, "Pv.Value"));
    // The answers are fetched in another order than the requests were made, which works because
    // they are matched by invoke id and not by position.
    EXPECT_EQ(Attr(b.Answer("b-r"), "TransactionResponse", "communicationReference"), b.reference);
    EXPECT_EQ(Attr(a.Answer("a-r"), "TransactionResponse", "communicationReference"), a.reference);
    EXPECT_EQ(Attr(c.Answer("c-r"), "ReadResponse", "parameterPath"), "Pv.Value");
    EXPECT_EQ(Attr(first->Find("a-r")->text, "ReadResponse", "blockIndex"), "3");
    EXPECT_EQ(Attr(second->Find("b-r")->text, "ReadResponse", "blockIndex"), "5");
    // Nothing may reach the other sink, even though both clients share one channel.
    EXPECT_EQ(second->Find("a-r"), nullptr);
    EXPECT_EQ(first->Find("b-r"), nullptr);

    // A client's reference is its own: another client's request on it names nothing here.
    EXPECT_EQ(first->answersInsideCalls + second->answersInsideCalls, 0);
    // The list holds pointers so that the sessions themselves are used and not copies. All three
    // disconnects are issued before the first answer is fetched, so they overlap.
    for (BtmSession* s : {&a, &b, &c})
        ASSERT_TRUE(s->Disconnect(s == &a ? "a-d" : s == &b ? "b-d" : "c-d"));
    a.Answer("a-d");
    b.Answer("b-d");
    c.Answer("c-d");
    EXPECT_EQ(online->device.channel->OpenConnections(), 1u);
}

TEST_F(ExchangeTest, RequestsAreRefusedWhileTheBusinessObjectCannotCommunicate)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    // The session has to be opened while the business object is still online, because a connect
    // would be refused afterwards.
    btm.Open();
    online->GoOffline();
    // These requests are refused at once through the flag and must not produce a late answer; the
    // count at the end relies on that.
    EXPECT_FALSE(btm.Read("r1", 3, "Out.Value"));
    EXPECT_FALSE(btm.Connect("c2", "AI_OTHER", 4));
    EXPECT_FALSE(btm.Call("SequenceEnd", "s1", Fixture("sequence-end.xml", {{"reference", btm.reference}})));
    // The client can still leave.
    btm.Close();
    Pump();
    // The two are the answers to the connect and the disconnect.
    EXPECT_EQ(client->answers.size(), 2u);
}

TEST_F(ExchangeTest, ARequestThatDoesNotParseIsRefusedAndAWaitingOneIsAnswered)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    // Nothing is waiting on the channel, so the document is parsed inside the call and the refusal
    // can be given at once.
    EXPECT_FALSE(btm.Call("ConnectRequest", "bad", "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\"/>"));
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A missing sink is an ordinary refusal with S_OK, whereas a missing place for the result, as
    // below, is an error of the call.
    EXPECT_EQ(channel->ConnectRequest(nullptr, CComBSTR("x"), CComBSTR("<x/>"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE) << "no sink";
    EXPECT_EQ(channel->ConnectRequest(client, CComBSTR("x"), CComBSTR("<x/>"), nullptr), E_POINTER);

    // A request that waits its turn is taken, and answered with a communication error once it runs.
    ASSERT_TRUE(btm.Connect("c1", "AI_LEVEL", 3));
    // The document is as bad as the first one, but c1 is still under way, so this request is put
    // in the queue unparsed and the call returns true. Since the caller was told yes, the failure
    // has to come as an answer.
    ASSERT_TRUE(btm.Call("ConnectRequest", "late-bad", "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\"/>"));
    // The queue moves on once the first connect is answered, so this comes before the wait for the
    // second one.
    btm.Answer("c1");
    const std::string late = btm.Answer("late-bad");
    EXPECT_EQ(Attr(late, "CommunicationError", "communicationError"), "fdtCEunknownError") << late;
    // The failed connect must leave no client record behind; the one counted is c1.
    EXPECT_EQ(Gateway()->ConnectedClients(), 1u);
    EXPECT_FALSE(btm.Call("TransactionRequest", "t-bad", "<FDT/>"));
    // This document is well formed, but its reference belongs to no client.
    EXPECT_FALSE(btm.Call("DisconnectRequest", "d-bad", Fixture("disconnect.xml", {{"reference", "nobody"}})));
    btm.Close();
}

TEST_F(ExchangeTest, AbortsReachTheOtherSide)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    btm.Open();
    // The client's abort ends its connection on the business object's channel.
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(channel->Abort(CComBSTR(btm.reference.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Checked without serving any messages: the connection is closed before Abort returns.
    EXPECT_EQ(online->device.channel->OpenConnections(), 1u);
    EXPECT_EQ(channel->Abort(CComBSTR(btm.reference.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE) << "known no more";

    // The frame's abort reaches the client, with its reference.
    ASSERT_TRUE(btm.Connect("c2", "AI_LEVEL", 3));
    // The answer must be in before the read, since the new connection has a new reference.
    btm.Answer("c2");
    ASSERT_TRUE(btm.Read("r1", 3, "Out.Value"));
    online->device.channel->AbortConnections();
    // An abort carries no invoke id, so the client files it under the reference. The read is still
    // open at this moment, which is what the checks below are about.
    ASSERT_TRUE(PumpUntil([&] { return client->Find(btm.reference) != nullptr; }));
    EXPECT_EQ(client->Find(btm.reference)->kind, "OnAbort");
    EXPECT_EQ(client->Find("r1"), nullptr) << "the aborted transaction has no answer";
    EXPECT_EQ(Gateway()->ConnectedClients(), 0u);
    EXPECT_EQ(Gateway()->PendingTransfers(), 0u);
}

TEST_F(ExchangeTest, SequencesPassOnTheClientsConnection)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    btm.Open();
    // Only the reference and the sequence time vary between the calls; the delay stays at 10.
    const auto begin = [&](const std::string& reference, const std::string& time) {
        return btm.Call("SequenceBegin", "s",
                        Fixture("sequence-begin.xml", {{"reference", reference}, {"sequence", time}, {"delay", "10"}}));
    };
    EXPECT_TRUE(begin(btm.reference, "2000"));
    EXPECT_FALSE(begin("nobody", "2000"));
    // The reference is good here, but "later" is not a number, so the sequence time cannot be
    // read.
    EXPECT_FALSE(begin(btm.reference, "later"));
    EXPECT_TRUE(btm.Call("SequenceEnd", "e", Fixture("sequence-end.xml", {{"reference", btm.reference}})));
    EXPECT_FALSE(btm.Call("SequenceStart", "e", Fixture("sequence-end.xml", {{"reference", btm.reference}})))
        << "a sequence end is no sequence start";
    btm.Close();
}

TEST_F(ExchangeTest, AnAnswerWaitsForTheHiddenWindowsMessage)
{
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(channel, client, transcript);
    ASSERT_TRUE(btm.Connect("c1", "AI_LEVEL", 3));
    // Serve the frame's channel alone: its answer is built and queued, not handed over.
    MSG msg;
    // The filter starts at WM_APP, 0x8000. The gateway's own message is WM_USER + 1, or 0x0401, so
    // it stays in the queue while the frame's channel is served.
    while (PeekMessage(&msg, nullptr, WM_APP, 0xBFFF, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(Gateway()->QueuedAnswers(), 1u);
    EXPECT_TRUE(client->answers.empty());
    const HWND window = Gateway()->GetMsgWindow()->m_hWnd;
    // SendMessage runs the window procedure right away and passes by the queue, so the posted
    // message is still waiting when this returns.
    SendMessage(window, WM_USER + 1, 0, 0);
    ASSERT_EQ(client->answers.size(), 1u);
    EXPECT_EQ(client->answers[0].kind, "OnConnectResponse");
    EXPECT_EQ(Gateway()->QueuedAnswers(), 0u);
    Pump();  // the posted message finds nothing left
    EXPECT_EQ(client->answers.size(), 1u);
    // The answer has already arrived; fetching it gives the session the reference that Close
    // needs.
    btm.Answer("c1");
    btm.Close();
}

TEST_F(ExchangeTest, TheFrameworkDeletesTheRecordsItAskedFor)
{
    CComPtr<IFdtCommunication> counted = online->Channel<CountingChannel>();
    CComPtr<Client> client = Client::New("AI", &transcript);
    BtmSession btm(counted, client, transcript);
    ASSERT_TRUE(btm.Connect("c1", "AI_LEVEL", 3));
    // The client's record exists as soon as the request is taken, before its answer, and it stays
    // until the client leaves.
    EXPECT_EQ(CountingChannel::clients, 1);
    btm.Answer("c1");
    ASSERT_TRUE(btm.Read("r1", 3, "Out.Value"));
    EXPECT_EQ(CountingChannel::transfers, 1);
    btm.Answer("r1");
    // A transfer's record lives only from the request to its answer, while the client's record
    // remains.
    EXPECT_EQ(CountingChannel::transfers, 0);
    // A request that does not parse leaves no record behind; neither does a failing one.
    EXPECT_FALSE(btm.Call("TransactionRequest", "bad", Fixture("read.xml", {{"reference", btm.reference}, {"block", "x"}, {"path", "Out.Value"}})));
    online->device.Silence();
    ASSERT_TRUE(btm.Read("r2", 3, "Out.Value"));
    btm.Answer("r2");
    // Covers both cases above: the block number "x" that cannot be parsed and the read that failed
    // on the silent device.
    EXPECT_EQ(CountingChannel::transfers, 0);
    online->device.sim->ClearFaults();
    // A transfer still waiting goes with its client.
    ASSERT_TRUE(btm.Read("r3", 3, "Out.Value"));
    VARIANT_BOOL ok = VARIANT_FALSE;
    // No messages are served between the read and this call, so r3 is still open. Both counters
    // are checked right after it, so the records must be deleted before Abort returns.
    counted->Abort(CComBSTR(btm.reference.c_str()), &ok);
    EXPECT_EQ(CountingChannel::clients, 0);
    EXPECT_EQ(CountingChannel::transfers, 0);
    // Serves what the aborted read left in the message queue while the channel is still alive; it
    // must cope with finding its record gone.
    Pump();
}

/*
 * Drives the device channel as a DTM would: XML request documents go in, and the answers come back
 * through a COM sink. A request returns at once with only accepted or refused; its answer is
 * delivered by the message queue, so a test must pump before it looks at the sink. The fixture
 * opens a channel on a simulated transmitter of one bus, connects to get a communication
 * reference, and passes that reference to the transaction helpers. These expect exactly one
 * answer, parse it and clear the sink for the next request. A virtual clock supplies the time,
 * which keeps the traced milliseconds predictable.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frame/channel/commxml.h"
#include "frame/channel/devicechannel.h"
#include "platform/com/combstr.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"

namespace {

using namespace orvframe;

// Records every answer the channel hands to the connection's sink.
class Sink : public CComObjectRootEx<CComSingleThreadModel>,
             public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100> {
public:
    // The channel receives the sink as a COM object, so the events interface has to be obtainable
    // through QueryInterface.
    BEGIN_COM_MAP(Sink)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    struct Answer {
        // kind names the callback that ran. For an abort, invokeId holds the communication
        // reference instead, and text stays empty because an abort brings no document.
        std::string kind, invokeId, text;
    };
    // In order of arrival. Whoever has checked an answer clears the list, since the helpers count
    // from an empty one.
    std::vector<Answer> answers;

    STDMETHODIMP OnAbort(BSTR reference) override { return Note("abort", reference, nullptr); }
    STDMETHODIMP OnConnectResponse(BSTR id, BSTR response) override { return Note("connect", id, response); }
    STDMETHODIMP OnDisconnectResponse(BSTR id, BSTR response) override { return Note("disconnect", id, response); }
    STDMETHODIMP OnTransactionResponse(BSTR id, BSTR response) override { return Note("transaction", id, response); }

private:
    // Shared by all four callbacks. A null BSTR is stored as an empty string, so the tests compare
    // plain strings throughout.
    HRESULT Note(const char* kind, BSTR id, BSTR text)
    {
        answers.push_back({kind, id ? orvplat::Utf8FromBstr(id) : "", text ? orvplat::Utf8FromBstr(text) : ""});
        return S_OK;
    }
};

// Delivers the waiting answers. PeekMessage does not block, so the loop ends once the queue is
// empty, and messages posted by a handler meanwhile are still dispatched in the same call.
void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// A document that does not parse fails the test and yields an empty one, so the caller can go on
// to its own checks without a null to handle.
ParsedDocument Parse(const std::string& text)
{
    std::string why;
    auto doc = ParseCommunicationDocument(text, XmlLimits{}, &why);
    EXPECT_TRUE(doc) << why << "\n" << text;
    return doc ? *doc : ParsedDocument{};
}

class ChannelTest : public ::testing::Test {
protected:
    // Has to run before any other helper. It overwrites the channel pointer without releasing it,
    // so a test that opens twice must release the first channel itself.
    void Open(devsim::Bus bus)
    {
        std::string error;
        std::shared_ptr<devsim::Devsim> sim = devsim::Devsim::Create(bus, ORV_PRODUCT_DIR, &error);
        ASSERT_TRUE(sim) << error;
        // A plain pointer for looking into the transmitter. The local shared pointer ends with
        // this function, so device may be used only as long as the channel lives.
        device = sim.get();
        ASSERT_EQ(S_OK, DeviceChannel::Create(sim, DeviceChannelOptions{}, &channel));
        // CreateInstance returns an object with a reference count of zero; assigning it to the
        // smart pointer takes the first reference.
        CComObject<Sink>* s = nullptr;
        ASSERT_EQ(S_OK, CComObject<Sink>::CreateInstance(&s));
        sink = s;
        // The namespace selects the bus's document format in all later helpers, and Connect also
        // decides by it whether to send HART addressing.
        ns = bus == devsim::Bus::Hart ? kHartNamespace : bus == devsim::Bus::Beamlink2 ? kBeamlink2Namespace
                                                                                        : kFieldbusNamespace;
    }
    void TearDown() override
    {
        // Null when Open failed early or when a test has already released its channel.
        if (channel)
            channel->Release();
    }

    // Sends one document and returns whether the channel accepted it, not how it went on the bus.
    // Anything other than "connect" or "disconnect" goes out as a transaction. The flag starts as
    // false, so a call that fails without setting it counts as refused.
    VARIANT_BOOL Request(const char* what, const std::string& text, const char* invoke = "i1")
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR id(invoke), doc(text.c_str());
        if (std::string(what) == "connect")
            channel->ConnectRequest(sink, id, doc, &ok);
        else if (std::string(what) == "disconnect")
            channel->DisconnectRequest(id, doc, &ok);
        else
            channel->TransactionRequest(id, doc, &ok);
        return ok;
    }

    // Connects and answers the communication reference.
    std::string Connect(int poll = 0)
    {
        XmlWriter w(ns, "ConnectRequest");
        // Compared as strings, because ns is a character pointer and == on two pointers would
        // compare addresses. On fieldbus the polling address is not used at all.
        if (ns != std::string(kFieldbusNamespace)) {
            w.Set("tag", std::string("LT-101"));
            w.Child("ConnectInfo")
                .Set("preambleCount", 5LL)
                .SetBool("primaryMaster", true)
                .SetBool("longFrameRequired", false)
                .Set("shortAddress", static_cast<long long>(poll));
            // Marked as not valid, so the channel has to find the real long address from the
            // polling address.
            w.Child("LongAddress").Set("manufacturerId", 0LL).Set("deviceTypeId", 0LL).Set("addr1", 0LL)
                .Set("addr2", 0LL).Set("addr3", 0LL).SetBool("valid", false);
        }
        EXPECT_EQ(VARIANT_TRUE, Request("connect", w.Text(), "c1"));
        EXPECT_TRUE(sink->answers.empty()) << "answers come from the message queue";
        Pump();
        EXPECT_EQ(1u, sink->answers.size());
        if (sink->answers.empty())
            return "";
        ParsedDocument d = Parse(sink->answers.back().text);
        sink->answers.clear();
        // An empty reference tells the caller that the connect failed, for instance with a
        // CommunicationError. Tests check for it before they build transactions on it.
        if (d.content.name != "ConnectResponse")
            return "";
        return *d.content.Attr("communicationReference");
    }

    // Runs one command and returns its parsed answer. Since the document is written in the
    // fixture's namespace, it serves Beamlink2 as well as HART.
    ParsedDocument Hart(const std::string& ref, int command, const std::vector<uint8_t>& data = {})
    {
        XmlWriter w(ns, "TransactionRequest");
        w.Set("communicationReference", ref).Set("commandNumber", static_cast<long long>(command)).SetHex("data", data);
        EXPECT_EQ(VARIANT_TRUE, Request("transaction", w.Text()));
        Pump();
        EXPECT_EQ(1u, sink->answers.size());
        // The count above is not fatal, so an absent answer gives an empty document here instead
        // of a call of back() on an empty list.
        ParsedDocument d = sink->answers.empty() ? ParsedDocument{} : Parse(sink->answers.back().text);
        sink->answers.clear();
        return d;
    }

    // service is the name of the request element, such as ReadRequest. A null data pointer leaves
    // the attribute out, as a read needs; an empty vector would still write it.
    ParsedDocument Fieldbus(const std::string& ref, const char* service, int block, const std::string& path,
                            const std::vector<uint8_t>* data = nullptr)
    {
        XmlWriter w(ns, "TransactionRequest");
        w.Set("communicationReference", ref);
        w.Child(service).Set("blockIndex", static_cast<long long>(block)).Set("parameterPath", path);
        if (data)
            w.SetHex("data", *data);
        EXPECT_EQ(VARIANT_TRUE, Request("transaction", w.Text()));
        Pump();
        EXPECT_EQ(1u, sink->answers.size());
        ParsedDocument d = sink->answers.empty() ? ParsedDocument{} : Parse(sink->answers.back().text);
        sink->answers.clear();
        return d;
    }

    // Declared before the scope that installs it, so it is destroyed after the scope has ended and
    // is never left installed as a dead object.
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    devsim::Devsim* device = nullptr;
    DeviceChannel* channel = nullptr;
    CComPtr<Sink> sink;
    const char* ns = kHartNamespace;
};

TEST_F(ChannelTest, ConnectFindsTheLongAddressWithCommandZeroInAShortFrame)
{
    Open(devsim::Bus::Hart);
    std::vector<std::string> trace;
    channel->SetTrace([&](const std::string& line) { trace.push_back(line); });
    XmlWriter w(ns, "ConnectRequest");
    w.Set("tag", std::string("LT-101"));
    // The request offers only the polling address; the long address below is zero and not valid.
    // The expected values therefore can come only from the device's answer to command 0.
    w.Child("ConnectInfo").Set("preambleCount", 5LL).SetBool("primaryMaster", true)
        .SetBool("longFrameRequired", false).Set("shortAddress", static_cast<long long>(device->PollAddress()));
    w.Child("LongAddress").Set("manufacturerId", 0LL).Set("deviceTypeId", 0LL).Set("addr1", 0LL).Set("addr2", 0LL)
        .Set("addr3", 0LL).SetBool("valid", false);
    ASSERT_EQ(VARIANT_TRUE, Request("connect", w.Text(), "c1"));
    Pump();
    ASSERT_EQ(1u, sink->answers.size());
    EXPECT_EQ("c1", sink->answers[0].invokeId);
    ParsedDocument d = Parse(sink->answers[0].text);
    ASSERT_EQ("ConnectResponse", d.content.name);
    const XmlElement* la = d.content.Child("ConnectInfo")->Child("LongAddress");
    ASSERT_TRUE(la);
    const devsim::hart::LongAddress expected = device->LongAddress();
    EXPECT_EQ(std::to_string(expected.deviceType), *la->Attr("deviceTypeId"));
    EXPECT_EQ(std::to_string(expected.deviceId[2]), *la->Attr("addr3"));
    EXPECT_EQ(1u, channel->OpenConnections());
    // Command 0 went out in a short frame: delimiter 0x02 after five preambles.
    ASSERT_EQ(2u, trace.size());
    // A find result of 0 means the line starts with this text. The first number is the time in
    // milliseconds, still 0 because nothing has run on the virtual clock before this frame.
    EXPECT_EQ(0u, trace[0].find("> 0 FF FF FF FF FF 02 "));
    EXPECT_NE(std::string::npos, trace[0].find(" cmd 0"));
    EXPECT_EQ('<', trace[1][0]);
    EXPECT_NE(std::string::npos, trace[1].find(" cmd 0 rc 0"));
}

TEST_F(ChannelTest, TransactionCarriesResponseCodeStatusAndDataInALongFrameWithWireTime)
{
    Open(devsim::Bus::Hart);
    const std::string ref = Connect(device->PollAddress());
    ASSERT_FALSE(ref.empty());
    std::vector<std::string> trace;
    // Set after the connect, so that the trace holds just the request and the answer of command 1.
    channel->SetTrace([&](const std::string& line) { trace.push_back(line); });
    // The connect has already used wire time, so only the difference belongs to the transaction.
    const double before = channel->WireSeconds();

    ParsedDocument d = Hart(ref, 1);
    ASSERT_EQ("TransactionResponse", d.content.name);
    EXPECT_EQ("1", *d.content.Attr("commandNumber"));
    EXPECT_EQ("0", *d.content.Attr("commandResponse"));
    EXPECT_EQ("true", *d.content.Attr("isCommandResponse"));
    EXPECT_EQ(5u, HexAttr(d.content, "data")->size());  // unit code and the PV as a float

    // "> ms bytes cmd n": the long frame's delimiter 0x82, then "< ms bytes cmd n rc c".
    ASSERT_EQ(2u, trace.size());
    // The request has 14 characters: 5 preambles, the delimiter, 5 address bytes, command, byte
    // count and checksum. At 11 bits each and 1200 bit/s that is 154 / 1200 s, about 128 ms, the
    // distance expected between the two captured times.
    const std::regex out(R"(^> (\d+) FF FF FF FF FF 82( [0-9A-F]{2})+ cmd 1$)");
    // The number of preambles in the answer is left open, at least one; 86 is the delimiter of an
    // answer in a long frame.
    const std::regex in(R"(^< (\d+) FF( FF)* 86( [0-9A-F]{2})+ cmd 1 rc 0$)");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_match(trace[0], m1, out)) << trace[0];
    ASSERT_TRUE(std::regex_match(trace[1], m2, in)) << trace[1];
    // The answer starts after the request's 14 characters of 11 bits at 1200 bit/s.
    EXPECT_NEAR(double(std::stoul(m1[1])) + 14 * 11 * 1000.0 / 1200, double(std::stoul(m2[1])), 1.0);
    const double wire = channel->WireSeconds() - before;
    EXPECT_DOUBLE_EQ(wire, channel->LastWireSeconds());
    // The request alone takes about 0.128 s, so this bound is reached only if the time for the
    // answer is counted too.
    EXPECT_GT(wire, 0.3);
}

TEST_F(ChannelTest, ErrorAnswersAreStatusOnly)
{
    Open(devsim::Bus::Hart);
    const std::string ref = Connect(device->PollAddress());
    ParsedDocument d = Hart(ref, 6, {});  // polling address write without its byte: too few
    // The device did answer, so this is a normal response with an error code and not a
    // CommunicationError.
    ASSERT_EQ("TransactionResponse", d.content.name);
    EXPECT_EQ("5", *d.content.Attr("commandResponse"));
    EXPECT_TRUE(HexAttr(d.content, "data")->empty());
}

// Each fault the transmitter can show reaches the DTM as the document that says so.
TEST_F(ChannelTest, FaultsBecomeCommunicationErrorsOrStatus)
{
    // Silence becomes a timeout, and an answer that arrives damaged becomes an unknown error.
    // Where the frame is sound the code is passed on: 32 and 33 come from the fault kind itself,
    // while ResponseCode takes its 29 from the row.
    struct Case {
        devsim::FaultKind kind;
        uint8_t code;
        const char* content;
        const char* error;  // communicationError, or the commandResponse of a TransactionResponse
    };
    const Case cases[] = {
        {devsim::FaultKind::NoAnswer, 0, "CommunicationError", "fdtCEtimeout"},
        {devsim::FaultKind::Garbled, 0, "CommunicationError", "fdtCEunknownError"},
        {devsim::FaultKind::WrongByteCount, 0, "CommunicationError", "fdtCEunknownError"},
        {devsim::FaultKind::Busy, 0, "TransactionResponse", "32"},
        {devsim::FaultKind::DelayedResponse, 0, "TransactionResponse", "33"},
        {devsim::FaultKind::ResponseCode, 29, "TransactionResponse", "29"},
        {devsim::FaultKind::Disconnect, 0, "CommunicationError", "fdtCEtimeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Open(devsim::Bus::Hart);
        const std::string ref = Connect(device->PollAddress());
        devsim::Fault f;
        f.kind = c.kind;
        f.responseCode = c.code;
        // The connect is finished by now, so a fault set for one time is spent on the transaction
        // below.
        f.times = c.kind == devsim::FaultKind::Disconnect ? 0 : 1;
        channel->InjectFault(f);
        ParsedDocument d = Hart(ref, 1);
        EXPECT_EQ(c.content, d.content.name);
        // Chosen by the answer that really came, so after a wrong kind of document the check still
        // reads an attribute that fits it.
        const char* attr = d.content.name == "CommunicationError" ? "communicationError" : "commandResponse";
        ASSERT_TRUE(d.content.Attr(attr));
        EXPECT_EQ(c.error, *d.content.Attr(attr));
        // Each pass opens a new channel, so the old one is released here. The pointer is cleared
        // so that TearDown does not release the last one a second time.
        channel->Release();
        channel = nullptr;
    }
}

TEST_F(ChannelTest, RequestsThatAreNotDocumentsOfTheBusAreRefused)
{
    Open(devsim::Bus::Hart);
    const std::string ref = Connect(device->PollAddress());
    // A well-formed request in the fieldbus namespace, with a valid reference, sent to a HART
    // channel: only the namespace is wrong.
    XmlWriter fb(kFieldbusNamespace, "TransactionRequest");
    fb.Set("communicationReference", ref);
    XmlWriter unknown(ns, "TransactionRequest");
    unknown.Set("communicationReference", std::string("other")).Set("commandNumber", 1LL).SetHex("data", {});
    // One more than a command byte can hold, so it must be refused and not cut down to command 0.
    XmlWriter big(ns, "TransactionRequest");
    big.Set("communicationReference", ref).Set("commandNumber", 256LL).SetHex("data", {});
    // A document type declaration with an entity is refused, although the root element carries the
    // right namespace.
    const std::string dtd = "<!DOCTYPE FDT [<!ENTITY x \"y\">]><FDT xmlns=\"" + std::string(ns) + "\"/>";
    for (const std::string& text : {fb.Text(), unknown.Text(), big.Text(), dtd, std::string("<FDT")})
        EXPECT_EQ(VARIANT_FALSE, Request("transaction", text)) << text;
    Pump();
    // A refusal is complete with the return value; nothing may follow later through the sink.
    EXPECT_TRUE(sink->answers.empty());
}

TEST_F(ChannelTest, DisconnectAndAbortEndTheConnection)
{
    Open(devsim::Bus::Hart);
    const std::string ref = Connect(device->PollAddress());
    XmlWriter w(ns, "DisconnectRequest");
    w.Set("communicationReference", ref);
    ASSERT_EQ(VARIANT_TRUE, Request("disconnect", w.Text(), "d1"));
    Pump();
    ASSERT_EQ(1u, sink->answers.size());
    EXPECT_EQ("disconnect", sink->answers[0].kind);
    EXPECT_EQ(0u, channel->OpenConnections());
    // Connect expects an empty list before it pumps, so the disconnect answer has to go first.
    sink->answers.clear();

    // The same channel accepts a new connection after the disconnect, which gives the abort
    // something to end.
    const std::string again = Connect(device->PollAddress());
    channel->AbortConnections();
    Pump();
    ASSERT_EQ(1u, sink->answers.size());
    EXPECT_EQ("abort", sink->answers[0].kind);
    EXPECT_EQ(again, sink->answers[0].invokeId);  // the abort names the reference
}

TEST_F(ChannelTest, NoDeviceAtThePollingAddress)
{
    Open(devsim::Bus::Hart);
    XmlWriter w(ns, "ConnectRequest");
    w.Set("tag", std::string("T"));
    // The neighbouring address is free, as there is just one device. The remainder keeps it within
    // 0 to 63: a device at 63 gives 64 % 64 = 0.
    w.Child("ConnectInfo").Set("preambleCount", 5LL).SetBool("primaryMaster", true)
        .SetBool("longFrameRequired", false).Set("shortAddress", static_cast<long long>((device->PollAddress() + 1) % 64));
    w.Child("LongAddress").Set("manufacturerId", 0LL).Set("deviceTypeId", 0LL).Set("addr1", 0LL).Set("addr2", 0LL)
        .Set("addr3", 0LL).SetBool("valid", false);
    // The request itself is in order and is accepted; that no device answers is known only later
    // and arrives as a document.
    ASSERT_EQ(VARIANT_TRUE, Request("connect", w.Text()));
    Pump();
    ASSERT_EQ(1u, sink->answers.size());
    ParsedDocument d = Parse(sink->answers[0].text);
    EXPECT_EQ("CommunicationError", d.content.name);
    EXPECT_EQ("fdtCEnoConnection", *d.content.Attr("communicationError"));
    EXPECT_EQ(0u, channel->OpenConnections());
}

TEST_F(ChannelTest, Beamlink2SpeaksTheSameTransactions)
{
    Open(devsim::Bus::Beamlink2);
    const std::string ref = Connect(device->PollAddress());
    ASSERT_FALSE(ref.empty());
    ParsedDocument d = Hart(ref, 0);
    EXPECT_EQ("TransactionResponse", d.content.name);
    // The answer has to come back in the namespace of the request, not in the HART one.
    EXPECT_EQ(kBeamlink2Namespace, d.ns);
}

TEST_F(ChannelTest, FieldbusReadsAndWritesByBlockAndPath)
{
    Open(devsim::Bus::FFH1);
    const std::string ref = Connect();
    ASSERT_FALSE(ref.empty());
    ParsedDocument r = Fieldbus(ref, "ReadRequest", 0, "PdTag");
    ASSERT_TRUE(r.content.Child("ReadResponse"));
    std::vector<uint8_t> bytes = *HexAttr(*r.content.Child("ReadResponse"), "data");
    ASSERT_FALSE(bytes.empty());
    // Keeps the length that was read, so the write replaces the whole parameter: an X followed by
    // zero bytes.
    bytes.assign(bytes.size(), 0);
    bytes[0] = 'X';
    ParsedDocument w = Fieldbus(ref, "WriteRequest", 0, "PdTag", &bytes);
    EXPECT_TRUE(w.content.Child("WriteResponse"));
    // Read from the transmitter directly, past the channel. Only the first character is compared,
    // so the filling behind it does not matter.
    EXPECT_EQ(std::string("X"), std::get<std::string>(*device->Get("PdTag")).substr(0, 1));

    // An unknown path is answered by the device with a service error inside a normal response,
    // whereas the lost answer below becomes a CommunicationError.
    ParsedDocument bad = Fieldbus(ref, "ReadRequest", 0, "NO_SUCH_PARAMETER");
    const XmlElement* e = bad.content.Child("FmsServiceError");
    ASSERT_TRUE(e);
    EXPECT_EQ("1", *e->Attr("errorClass"));

    devsim::Fault f;
    f.kind = devsim::FaultKind::NoAnswer;
    f.command = 0;
    channel->InjectFault(f);
    ParsedDocument lost = Fieldbus(ref, "ReadRequest", 0, "PdTag");
    EXPECT_EQ("CommunicationError", lost.content.name);
}

}  // namespace

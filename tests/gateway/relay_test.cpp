// The documents of the relay, one operation at a time: what each reads out of a document, what it
// writes into its answer, and what it leaves alone when the text does not load.
#include "gateway_fixture.h"

using namespace gwtest;

namespace {

// Calls the channel's parse and build operations directly through g, with no client and no
// ConnectRequest in between, so a failure points at one document operation. Each test gets its own
// business object and channel, so a tag or index kept by one test is not seen by the next.
class RelayTest : public ::testing::Test {
protected:
    // The channel parameter has to exist on the business object of the chosen bus: a block
    // parameter for bcFFH1, "URV" otherwise. The initialiser of channel uses online, which works
    // because online is declared first.
    explicit RelayTest(BusCategory bus = bcFFH1) : online(bus), channel(online.Channel(bus == bcFFH1 ? "Block[3].Out.Value" : "URV"))
    {
        // g is a plain pointer that holds no reference of its own; it stays valid as long as
        // channel does.
        g = Object(channel);
    }

    // The returned CComBSTR is a temporary that lives to the end of the full expression, long
    // enough for the call it is passed to.
    static CComBSTR Text(const std::string& s) { return CComBSTR(s.c_str()); }
    std::string ConnectFor(const std::string& tag, int index)
    {
        return Fixture("connect.xml", {{"tag", tag}, {"index", std::to_string(index)}});
    }

    // Members are destroyed in reverse order, so the channel reference is released before the
    // business object it was initialised with is torn down. Keep online ahead of channel.
    OnlineBO online;
    CComPtr<IFdtCommunication> channel;
    CQLMBtmCommChannel* g = nullptr;
};

// The same fixture over a HART business object, for operations whose result depends on the bus.
class HartRelayTest : public RelayTest {
protected:
    HartRelayTest() : RelayTest(bcHart) {}
};

}  // namespace

// The parse keeps tag and index inside the channel and the build reads them back from there; only
// the communication reference is passed in by the caller.
TEST_F(RelayTest, AConnectResponseCarriesTheTagAndIndexOfTheLastConnectRequest)
{
    ASSERT_TRUE(g->ParseBtmConnectRequest(nullptr, Text(ConnectFor("AI_LEVEL", 3))));
    // The second request replaces both kept values, so the answer below must show PID_LOOP and 5,
    // not AI_LEVEL and 3.
    ASSERT_TRUE(g->ParseBtmConnectRequest(nullptr, Text(ConnectFor("PID_LOOP", 5))));
    BSTR answer = nullptr;
    ASSERT_TRUE(g->BuildBtmConnectResponse(nullptr, &answer, CComBSTR("ffh1-9")));
    const std::string xml = Utf8(answer);
    // The built text belongs to the caller, who frees it once it has been copied into a
    // std::string.
    SysFreeString(answer);
    EXPECT_EQ(Attr(xml, "ConnectResponse", "tag"), "PID_LOOP") << xml;
    EXPECT_EQ(Attr(xml, "ConnectResponse", "index"), "5");
    EXPECT_EQ(Attr(xml, "ConnectResponse", "communicationReference"), "ffh1-9");

    // A request that does not load, or is no connect request, leaves the kept ones.
    const std::string refused[] = {"<FDT", "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\"><ConnectRequest tag=\"X\"/></FDT>",
                                   Fixture("disconnect.xml", {{"reference", "r"}})};
    // The three texts fail differently: broken XML, a connect request with tag X but no index, and
    // a well-formed document of another kind. The second shows that a tag is not taken over before
    // the whole request is accepted.
    for (const std::string& text : refused) {
        EXPECT_FALSE(g->ParseBtmConnectRequest(nullptr, Text(text))) << text;
        EXPECT_EQ(Utf8(g->KeptTag()), "PID_LOOP");
        EXPECT_EQ(g->KeptIndex(), 5);
    }
}

TEST_F(RelayTest, DisconnectsAndReferencesAreReadAndWritten)
{
    const CComBSTR request = Text(Fixture("disconnect.xml", {{"reference", "ffh1-4"}}));
    // Starting from a non-null string shows that the parse puts the document's reference in its
    // place.
    BSTR reference = SysAllocString(u"stale");
    ASSERT_TRUE(g->ParseBtmDisconnectRequest(nullptr, request, &reference));
    EXPECT_EQ(Utf8(reference), "ffh1-4");
    SysFreeString(reference);
    // The freed pointer is cleared before it is used as an output again, so that no later step
    // meets a dangling string.
    reference = nullptr;
    ASSERT_TRUE(g->GetBtmCommunicationReference(
        Text(Fixture("read.xml", {{"reference", "ffh1-7"}, {"block", "3"}, {"path", "Out.Value"}})), &reference));
    EXPECT_EQ(Utf8(reference), "ffh1-7");
    // A failed read does not touch the output. The string from the previous call is therefore
    // still owned here and is freed once, after the check.
    EXPECT_FALSE(g->GetBtmCommunicationReference(Text("not xml"), &reference));
    EXPECT_EQ(Utf8(reference), "ffh1-7") << "left as it was";
    SysFreeString(reference);

    BSTR answer = nullptr;
    ASSERT_TRUE(g->BuildBtmDisconnectResponse(nullptr, &answer, CComBSTR("ffh1-4")));
    EXPECT_EQ(Attr(Utf8(answer), "DisconnectResponse", "communicationReference"), "ffh1-4");
    SysFreeString(answer);
}

// Follows a service node both ways: out of a Block Type Manager's request, and out of a fieldbus
// response into the answer for the Block Type Manager. The node is handed on as it is, while the
// reference around it is chosen by the caller.
TEST_F(RelayTest, ATransactionsServiceNodePassesUnchangedIntoTheResponse)
{
    CComPtr<IXMLBTMCommunication> doc;
    CComPtr<IXMLDOMNode> service;
    CommunicationContent content = CommError;
    CComBSTR reference;
    // One parse gives four results: the document, the service node inside it, the kind of service
    // and the communication reference.
    ASSERT_TRUE(g->ParseBtmTransactionRequest(
        nullptr, Text(Fixture("write.xml", {{"reference", "ffh1-2"}, {"block", "3"}, {"path", "Out_Scale.EU_100"}, {"data", "43 7A 00 00"}})),
        &doc, &service, &content, &reference));
    EXPECT_EQ(content, WriteRequest);
    EXPECT_EQ(Utf8(reference), "ffh1-2");
    CComBSTR nodeXml;
    // Serialising the node itself shows that the data text, with its spaces between the bytes, is
    // not rewritten by the parse.
    service->get_xml(&nodeXml);
    EXPECT_EQ(Attr(Utf8(nodeXml), "WriteRequest", "data"), "43 7A 00 00");

    // A response service goes into the answer with the content and reference passed.
    const std::string response = "<FDT xmlns=\"urn:orvfdt:fdt:ffh1-communication:1\"><TransactionResponse "
                                 "communicationReference=\"ffh1-2\"><ReadResponse blockIndex=\"3\" "
                                 "parameterPath=\"Out.Value\" data=\"42 2A 00 00\"/></TransactionResponse></FDT>";
    CString refText;
    CComPtr<IXMLInfo> info;
    ASSERT_TRUE(g->ParseFFH1Communication(response.c_str(), refText, &info));
    // The parse hands out the general IXMLInfo interface; the transaction members are on
    // IXMLFFH1Communication, so it is queried for here.
    CComQIPtr<IXMLFFH1Communication> ff(info);
    CComPtr<IXMLDOMNode> answerService;
    CommunicationContent answerContent = CommError;
    CComBSTR answerReference;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(ff->RecvTransactionResponse(&answerService, &answerContent, &answerReference, &ok), S_OK);
    BSTR answer = nullptr;
    // The response came in under ffh1-2 and leaves under btm-1: the fieldbus reference stays
    // behind with its envelope, and only the ReadResponse node moves across.
    ASSERT_TRUE(g->BuildBtmTransactionResponse(nullptr, &answer, answerService, answerContent, CComBSTR("btm-1")));
    const std::string xml = Utf8(answer);
    SysFreeString(answer);
    EXPECT_EQ(Attr(xml, "TransactionResponse", "communicationReference"), "btm-1") << xml;
    EXPECT_EQ(Attr(xml, "ReadResponse", "data"), "42 2A 00 00");
    // A content that does not name the node is refused.
    answer = nullptr;
    // The node is a ReadResponse but the content says WriteResponse. The build compares the two
    // and gives no text, so answer stays null and there is nothing to free.
    EXPECT_FALSE(g->BuildBtmTransactionResponse(nullptr, &answer, answerService, WriteResponse, CComBSTR("btm-1")));
    EXPECT_EQ(answer, nullptr);

    // The caller keeps the document also when it does not take the text.
    CComPtr<IXMLBTMCommunication> kept;
    CComPtr<IXMLDOMNode> none;
    // On refusal the document output is still set, but the service output stays null, so a caller
    // has to go by the return value and not by the document pointer.
    EXPECT_FALSE(g->ParseBtmTransactionRequest(nullptr, Text("<FDT/>"), &kept, &none, &content, &reference));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(none);
}

TEST_F(RelayTest, ACommunicationErrorIsAlwaysTheUnknownErrorWithAnEmptyTag)
{
    // The first round runs before any connect request, the second with AI_LEVEL kept from the end
    // of the first. Both must give the same error document.
    for (int i = 0; i < 2; ++i) {
        BSTR answer = SysAllocString(u"stale");
        ASSERT_TRUE(g->BuildBtmCommunicationError(nullptr, &answer));
        const std::string xml = Utf8(answer);
        SysFreeString(answer);
        EXPECT_EQ(Attr(xml, "CommunicationError", "communicationError"), "fdtCEunknownError") << xml;
        EXPECT_EQ(Attr(xml, "CommunicationError", "tag"), "");
        // Whatever the kept tag is.
        g->ParseBtmConnectRequest(nullptr, Text(ConnectFor("AI_LEVEL", 3)));
    }
}

// Unlike GetBtmCommunicationReference, this operation resets its outputs on failure: the reference
// becomes null and the content CommError.
TEST_F(RelayTest, FieldbusInformationIsReadOrInitialisedWhenTheTextDoesNotLoad)
{
    struct Case {
        const char* name;
        std::string xml;
        bool ok;
        std::string reference;
        CommunicationContent content;
    } cases[] = {
        {"connect response", Fixture("ffh1-connect-response.xml", {{"reference", "ffh1-3"}}), true, "ffh1-3", ConnectResponse},
        {"sequence end", Fixture("sequence-end.xml", {{"reference", "ffh1-3"}}), true, "ffh1-3", SequenceEnd},
        {"not xml", "<<<", false, "", CommError},
        {"another schema", Fixture("disconnect.xml", {{"reference", "ffh1-3"}}), false, "", CommError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTR reference = SysAllocString(u"stale");
        // FmsReadRequest is expected by none of the cases, so a content that was not written would
        // show up in each of them.
        CommunicationContent content = FmsReadRequest;
        EXPECT_EQ(g->GetFFH1CommunicationInfo(Text(c.xml), &reference, &content), c.ok);
        EXPECT_EQ(Utf8(reference), c.reference);
        // Utf8 gives an empty string for a null BSTR and for an empty one alike, so the null
        // pointer is checked separately.
        EXPECT_EQ(reference == nullptr, c.reference.empty());
        EXPECT_EQ(content, c.content);
        // SysFreeString accepts null, so the failing cases need no branch of their own.
        SysFreeString(reference);
    }
}

// The reference contains characters outside ASCII, which take several bytes each in UTF-8. It must
// come back equal to a CString made from the same bytes.
TEST_F(RelayTest, TheFieldbusParseTakesUtf8Text)
{
    const std::string text = Fixture("ffh1-connect-response.xml", {{"reference", "réf-\xE2\x82\xAC"}});
    CString reference("stale");
    CComPtr<IXMLInfo> doc;
    ASSERT_TRUE(g->ParseFFH1Communication(text.c_str(), reference, &doc));
    EXPECT_EQ(reference, CString("réf-\xE2\x82\xAC"));
    EXPECT_TRUE(doc);
    CComPtr<IXMLInfo> untouched;
    // A failed parse hands out no document, so the pointer stays null and there is nothing to
    // release.
    EXPECT_FALSE(g->ParseFFH1Communication("<FDT", reference, &untouched));
    EXPECT_FALSE(untouched);
}

// Both times are read as signed 32-bit numbers. 2147483647 is the largest that fits and is
// accepted, as is -1; 2147483648 is one too many and fails the whole parse.
TEST_F(RelayTest, ASequenceBeginGivesItsReferenceAndTimes)
{
    struct Case {
        std::string sequence, delay;
        bool ok;
        LONG sequenceTime, delayTime;
    } cases[] = {
        {"2000", "50", true, 2000, 50},
        {"0", "0", true, 0, 0},
        {"-1", "2147483647", true, -1, 2147483647},
        {"2147483648", "0", false, 7, 7},
        {"soon", "0", false, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence + "/" + c.delay);
        BSTR reference = nullptr;
        // The 7s are markers. In the failing cases the delay "0" is valid by itself, yet delay
        // also stays 7: neither time is written unless both can be read.
        LONG sequence = 7, delay = 7;
        EXPECT_EQ(g->ParseFFH1SequenceBegin(
                      Text(Fixture("sequence-begin.xml", {{"reference", "ffh1-5"}, {"sequence", c.sequence}, {"delay", c.delay}})),
                      &reference, &sequence, &delay),
                  c.ok);
        EXPECT_EQ(Utf8(reference), c.ok ? "ffh1-5" : "");
        EXPECT_EQ(sequence, c.sequenceTime);
        EXPECT_EQ(delay, c.delayTime);
        SysFreeString(reference);
    }
}

TEST_F(HartRelayTest, OnAHartBusinessObjectTheFieldbusOperationsAnswerFalse)
{
    const std::string response = Fixture("ffh1-connect-response.xml", {{"reference", "ffh1-3"}});
    CString reference("untouched");
    // The address is a marker that is compared but not dereferenced. A raw pointer is needed,
    // because a CComPtr would call Release on it when destroyed.
    IXMLInfo* doc = reinterpret_cast<IXMLInfo*>(0x1);
    EXPECT_FALSE(g->ParseFFH1Communication(response.c_str(), reference, &doc));
    EXPECT_EQ(reference, CString("untouched"));
    EXPECT_EQ(doc, reinterpret_cast<IXMLInfo*>(0x1));

    BSTR ref = SysAllocString(u"stale");
    CommunicationContent content = ConnectResponse;
    // The same well-formed response is refused here as well, but this operation resets its outputs
    // where ParseFFH1Communication leaves them alone. Callers cannot rely on one failure
    // convention for both.
    EXPECT_FALSE(g->GetFFH1CommunicationInfo(CComBSTR(response.c_str()), &ref, &content));
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(content, CommError);

    // The sequence begin is read whatever the bus.
    LONG sequence = 0, delay = 0;
    // ref is null again after the refusal above, so it can be passed as an output without freeing
    // anything first.
    EXPECT_TRUE(g->ParseFFH1SequenceBegin(
        CComBSTR(Fixture("sequence-begin.xml", {{"reference", "r"}, {"sequence", "10"}, {"delay", "20"}}).c_str()), &ref,
        &sequence, &delay));
    EXPECT_EQ(sequence, 10);
    SysFreeString(ref);
}

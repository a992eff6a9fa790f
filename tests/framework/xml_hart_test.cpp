// HART-style communication documents (HART, Beamlink2, Orvcom, PROFIBUS DP-V1): what one side
// builds, the other side reads back equal from the text.
#include <gtest/gtest.h>

#include "OrvFdt2.h"
#include "xml_testing.h"

using namespace xmltest;

namespace {

// The text of one document, taken in by a new document made the way a reader makes it.
CComPtr<IXMLHartCommunication> Received(IXMLManager* m, IUnknown* sent)
{
    // The receiver starts as CommError, so any other content it reports later must have come from
    // the text. Xml writes out the sender's document and Load parses it here, and a refused load
    // prints the receiver's own error text. The checks are EXPECT because ASSERT returns without a
    // value, which does not compile in a function that has to return one.
    CComPtr<IXMLHartCommunication> doc;
    EXPECT_EQ(m->newXMLHartCommunication(CommError, &doc), S_OK);
    bool ok = false;
    EXPECT_EQ(Load(doc, Xml(sent), &ok), S_OK) << ErrorOf(doc);
    EXPECT_TRUE(ok);
    return doc;
}

// The content given here is what the document reports while it is still empty. A later Send or a
// loaded text decides it anew, which the tests rely on when they create a CommError and then send
// something else.
CComPtr<IXMLHartCommunication> NewHart(IXMLManager* m, CommunicationContent c)
{
    CComPtr<IXMLHartCommunication> doc;
    EXPECT_EQ(m->newXMLHartCommunication(c, &doc), S_OK);
    return doc;
}

CommunicationContent ContentOf(IXMLHartCommunication* doc)
{
    CommunicationContent c = CommError;
    EXPECT_EQ(doc->get_Content(&c), S_OK);
    return c;
}

// Compares field by field, since comparing raw memory would also take in padding bytes, whose
// values are not fixed. The long address counts even when longaddressvalid is false, so a receiver
// may not drop it in that case. A field added to the struct has to be added here too, or its loss
// in transit goes unnoticed.
bool operator==(const HartConnectInfo& a, const HartConnectInfo& b)
{
    return a.preamblecount == b.preamblecount && a.primarymaster == b.primarymaster &&
           a.longframerequired == b.longframerequired && a.shortaddress == b.shortaddress &&
           a.longaddress.manufacturerId == b.longaddress.manufacturerId &&
           a.longaddress.deviceTypeId == b.longaddress.deviceTypeId && a.longaddress.addr1 == b.longaddress.addr1 &&
           a.longaddress.addr2 == b.longaddress.addr2 && a.longaddress.addr3 == b.longaddress.addr3 &&
           a.longaddressvalid == b.longaddressvalid;
}

// Between them the rows give primarymaster, longframerequired and longaddressvalid both values.
// The short addresses 0, 15 and 63 differ, so the trace in the loop below tells which row failed.
const HartConnectInfo kConnects[] = {
    // 0xE0F0 does not fit a signed short: it travels as -8080 and must come back so.
    {5, VARIANT_TRUE, VARIANT_TRUE, 0, {static_cast<SHORT>(0xE0F0), 0x07, 0x12, 0x4F, 0x2A}, VARIANT_TRUE},
    {20, VARIANT_FALSE, VARIANT_FALSE, 15, {0x26, 0xEE, 0, 0, 1}, VARIANT_TRUE},
    // Not yet known: the address fields still round-trip.
    {3, VARIANT_TRUE, VARIANT_FALSE, 63, {0x11, 0x22, 0x33, 0x44, 0x55}, VARIANT_FALSE},
};

}  // namespace

TEST(XmlHart, ConnectRequestAndResponseRoundTrip)
{
    auto m = Manager();
    for (const HartConnectInfo& info : kConnects) {
        SCOPED_TRACE(static_cast<int>(info.shortaddress));
        // Send takes a pointer to a non-const struct, so it gets a copy of the constant row. The
        // results are compared with the row itself, not with this copy.
        HartConnectInfo in = info;
        VARIANT_BOOL ok = VARIANT_FALSE;
        auto request = NewHart(m, ConnectRequest);
        ASSERT_EQ(request->SendConnectRequest(CComBSTR("LT-4711"), &in, &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);

        auto got = Received(m, request);
        EXPECT_EQ(ContentOf(got), ConnectRequest);
        CComBSTR tag("old value");  // in/out: replaced
        // Starts zeroed. Since the preamble counts in the table are 5, 20 and 3, a Recv that fills
        // in nothing cannot compare equal.
        HartConnectInfo out{};
        ASSERT_EQ(got->RecvConnectRequest(&tag, &out, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE) << ErrorOf(got);
        EXPECT_EQ(tag.ToUtf8(), "LT-4711");
        EXPECT_TRUE(out == info);

        // The response carries the same connect info plus the communication reference, so the row
        // is checked in both directions of the exchange.
        auto response = NewHart(m, ConnectResponse);
        ASSERT_EQ(response->SendConnectResponse(CComBSTR("LT-4711"), CComBSTR("{conn-1}"), &in, &ok), S_OK);
        auto back = Received(m, response);
        EXPECT_EQ(ContentOf(back), ConnectResponse);
        // The reference can be read in two ways: by this property without unpacking the message,
        // and as an output of RecvConnectResponse. Both have to give the text that was sent.
        CComBSTR reference;
        EXPECT_EQ(back->get_CommunicationReference(&reference), S_OK);
        EXPECT_EQ(reference.ToUtf8(), "{conn-1}");
        CComBSTR tag2, ref2;
        HartConnectInfo out2{};
        ASSERT_EQ(back->RecvConnectResponse(&tag2, &ref2, &out2, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(tag2.ToUtf8(), "LT-4711");
        EXPECT_EQ(ref2.ToUtf8(), "{conn-1}");
        EXPECT_TRUE(out2 == info);
    }
}

TEST(XmlHart, TransactionRequestAndResponseRoundTrip)
{
    // One row is one command with the bytes sent, the bytes answered, the status that goes with
    // the answer and the content the receiver must report for it. Empty vectors stand for messages
    // without data in either direction.
    const struct {
        BYTE command;
        std::vector<uint8_t> request, response;
        HartDataExchangeInfo info;
        // What the receiver reports for the response after loading it, which depends on the status
        // in info.
        CommunicationContent content;
    } cases[] = {
        {0, {}, {0xFE, 0x3F, 0x07, 5, 7, 8, 1, 0, 0x01, 0x12, 0x4F, 0x2A}, {0x00, 0, 0, VARIANT_TRUE}, DataExchangeResponse},
        {13, {}, std::vector<uint8_t>(21, 0x82), {0x40, 0, 0, VARIANT_TRUE}, DataExchangeResponse},
        {130, {0x21}, {0x21, 1, 0x08, 0, 0, 0}, {0x10, 8, 0, VARIANT_TRUE}, DataExchangeResponse},
        {35, {0x0C, 0x42, 0xC8, 0, 0, 0, 0, 0, 0}, {}, {0x00, 16, 0, VARIANT_TRUE}, DataExchangeResponse},
        // The first status byte reported a communication error: no command response.
        {48, {}, {}, {0x00, 0, 0x88, VARIANT_FALSE}, DataExchangeResponseCommStat},
    };
    auto m = Manager();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        VARIANT_BOOL ok = VARIANT_FALSE;
        auto request = NewHart(m, DataExchangeRequest);
        // The holder owns the array and destroys it at the end of the loop pass, so Send may read
        // it but must not free it. For an empty vector it still holds an array, one with zero
        // elements.
        Array data(c.request);
        ASSERT_EQ(request->SendDataExchangeRequest(CComBSTR("{conn-1}"), c.command, &data.p, &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);

        auto got = Received(m, request);
        EXPECT_EQ(ContentOf(got), DataExchangeRequest);
        CComBSTR reference;
        // 0xFF is not a command of the table, so a Recv that leaves the variable alone fails even
        // in the row for command 0.
        BYTE command = 0xFF;
        Array in({1, 2, 3});  // in/out: replaced
        ASSERT_EQ(got->RecvDataExchangeRequest(&reference, &command, &in.p, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE) << ErrorOf(got);
        EXPECT_EQ(reference.ToUtf8(), "{conn-1}");
        EXPECT_EQ(command, c.command);
        // BytesOf gives an empty vector both for a null pointer and for an array of zero elements,
        // so a row without data accepts either form.
        EXPECT_EQ(BytesOf(in.p), c.request);

        // The document is created as DataExchangeResponse in every row. For command 48 the
        // receiver must still report DataExchangeResponseCommStat, so the kind of answer follows
        // from the info passed to Send, where iscommandresponse is VARIANT_FALSE, and not from the
        // content named at creation.
        auto response = NewHart(m, DataExchangeResponse);
        Array answer(c.response);
        HartDataExchangeInfo info = c.info;
        ASSERT_EQ(response->SendDataExchangeResponse(CComBSTR("{conn-1}"), c.command, &answer.p, &info, &ok), S_OK);
        auto back = Received(m, response);
        EXPECT_EQ(ContentOf(back), c.content);
        CComBSTR ref2;
        BYTE command2 = 0;
        Array out;
        HartDataExchangeInfo got2{};
        ASSERT_EQ(back->RecvDataExchangeResponse(&ref2, &command2, &out.p, &got2, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(ref2.ToUtf8(), "{conn-1}");
        EXPECT_EQ(command2, c.command);
        EXPECT_EQ(BytesOf(out.p), c.response);
        // The status is compared field by field, so a failure names the value that was lost or
        // swapped on the way.
        EXPECT_EQ(got2.deviceStatus, c.info.deviceStatus);
        EXPECT_EQ(got2.commandresponse, c.info.commandresponse);
        EXPECT_EQ(got2.communicationstatus, c.info.communicationstatus);
        EXPECT_EQ(got2.iscommandresponse, c.info.iscommandresponse);
    }
}

TEST(XmlHart, DisconnectSequencesAndErrorsRoundTrip)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    using Send = HRESULT (IXMLHartCommunication::*)(BSTR, VARIANT_BOOL*);
    using Recv = HRESULT (IXMLHartCommunication::*)(BSTR*, VARIANT_BOOL*);
    // These four messages carry nothing but the communication reference and share one signature
    // for Send and one for Recv. Pointers to the member functions therefore let a single loop
    // cover them; a message with further arguments needs its own block, as below.
    const struct {
        Send send;
        Recv recv;
        CommunicationContent content;
    } referenced[] = {
        {&IXMLHartCommunication::SendDisconnectRequest, &IXMLHartCommunication::RecvDisconnectRequest, DisconnectRequest},
        {&IXMLHartCommunication::SendDisconnectResponse, &IXMLHartCommunication::RecvDisconnectResponse,
         DisconnectResponse},
        {&IXMLHartCommunication::SendSequenceStart, &IXMLHartCommunication::RecvSequenceStart, SequenceStart},
        {&IXMLHartCommunication::SendSequenceEnd, &IXMLHartCommunication::RecvSequenceEnd, SequenceEnd},
    };
    for (const auto& r : referenced) {
        SCOPED_TRACE(r.content);
        // Created as CommError, which is none of the contents in the table, so the content found
        // after the round trip must have been set by the Send call.
        auto doc = NewHart(m, CommError);
        // The parentheses around the member access are required: a call binds tighter than .*, so
        // without them the compiler would try to call r.send itself. *doc gives the interface the
        // member pointer is applied to.
        ASSERT_EQ(((*doc).*r.send)(CComBSTR("{conn-2}"), &ok), S_OK);
        auto got = Received(m, doc);
        EXPECT_EQ(ContentOf(got), r.content);
        CComBSTR reference;
        ASSERT_EQ(((*got).*r.recv)(&reference, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(reference.ToUtf8(), "{conn-2}");
    }

    auto begin = NewHart(m, SequenceBegin);
    // The two numbers have the same type and stand side by side, so they differ (5000 and 250) to
    // make a swap between writer and reader visible.
    ASSERT_EQ(begin->SendSequenceBegin(CComBSTR("{conn-2}"), 5000, 250, &ok), S_OK);
    auto gotBegin = Received(m, begin);
    CComBSTR reference;
    LONG sequence = 0, delay = 0;
    ASSERT_EQ(gotBegin->RecvSequenceBegin(&reference, &sequence, &delay, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(sequence, 5000);
    EXPECT_EQ(delay, 250);

    auto error = NewHart(m, CommError);
    ASSERT_EQ(error->SendCommunicationError(CComBSTR("LT-4711"), CComBSTR("no answer"), fdtCEtimeout, &ok), S_OK);
    auto gotError = Received(m, error);
    EXPECT_EQ(ContentOf(gotError), CommError);
    CComBSTR tag, descriptor;
    // Starts at a code other than the one sent, so fdtCEtimeout can only come from the document.
    FDTCommunicationError code = fdtCEabort;
    ASSERT_EQ(gotError->RecvCommunicationError(&tag, &descriptor, &code, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(tag.ToUtf8(), "LT-4711");
    EXPECT_EQ(descriptor.ToUtf8(), "no answer");
    EXPECT_EQ(code, fdtCEtimeout);
}

TEST(XmlHart, RecvOfAnotherContentAnswersFalseAndSaysWhy)
{
    auto m = Manager();
    // Starts as VARIANT_TRUE, so the VARIANT_FALSE expected below has to be written by the Recv
    // call.
    VARIANT_BOOL ok = VARIANT_TRUE;
    auto empty = NewHart(m, DataExchangeRequest);
    EXPECT_EQ(ContentOf(empty), DataExchangeRequest);  // the content named at creation
    // An empty document has a content but no text: the kind named at creation is known, yet GetXML
    // succeeds with an empty string.
    EXPECT_EQ(Xml(empty), "");
    CComBSTR reference("untouched");
    // Asking for the wrong message is an answer, not a failed call: the HRESULT stays S_OK, the
    // flag turns false and the outputs keep their old values. Callers therefore have to look at
    // the flag before using an output.
    EXPECT_EQ(empty->RecvDisconnectRequest(&reference, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(reference.ToUtf8(), "untouched");
    EXPECT_NE(ErrorOf(empty).find("it holds nothing, not a DisconnectRequest"), std::string::npos) << ErrorOf(empty);

    Array data({1});
    // The same document is now filled, so the next refusal has to name what it holds. The error
    // text uses the element name TransactionRequest where the enumeration says
    // DataExchangeRequest.
    ASSERT_EQ(empty->SendDataExchangeRequest(CComBSTR("r"), 1, &data.p, &ok), S_OK);
    HartConnectInfo info{};
    CComBSTR tag("untouched");
    EXPECT_EQ(empty->RecvConnectRequest(&tag, &info, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(tag.ToUtf8(), "untouched");
    EXPECT_NE(ErrorOf(empty).find("it holds a TransactionRequest, not a ConnectRequest"), std::string::npos);

    // Arguments a document cannot write.
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
    // An array of BSTR has the right C++ type but the wrong element type, which can be found out
    // only at run time. The refusal comes through the flag, with S_OK as the HRESULT.
    EXPECT_EQ(empty->SendDataExchangeRequest(CComBSTR("r"), 1, &texts, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_NE(ErrorOf(empty).find("not an array of bytes"), std::string::npos);
    // The refused call has not taken the array over, so the test that created it destroys it.
    SafeArrayDestroy(texts);
    EXPECT_EQ(empty->SendCommunicationError(CComBSTR(""), CComBSTR(""), static_cast<FDTCommunicationError>(0), &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // A null output pointer leaves no place for an answer, so unlike a wrong content it is
    // reported by the HRESULT.
    EXPECT_EQ(empty->RecvDisconnectRequest(nullptr, &ok), E_POINTER);

    CComPtr<IXMLHartCommunication> none;
    // 99 is not a content the manager can create. The failure is an HRESULT here, and the output
    // pointer stays null so that no half-made document gets out.
    EXPECT_EQ(m->newXMLHartCommunication(static_cast<CommunicationContent>(99), &none), E_INVALIDARG);
    EXPECT_FALSE(none);
}

TEST(XmlHart, Beamlink2DocumentsAreTheirOwnKind)
{
    OrvFDT::XMLManagerOptions options;
    // Both kinds of document use the interface IXMLHartCommunication. The bus category of the
    // manager that creates them decides which namespace they write and accept.
    options.busCategory = bcBeamlink2;
    auto beamlink = Manager(options);
    auto hart = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;

    auto request = NewHart(beamlink, DataExchangeRequest);
    Array data({0x80});
    ASSERT_EQ(request->SendDataExchangeRequest(CComBSTR("{bl2}"), 128, &data.p, &ok), S_OK);
    // The text is kept because it is used twice: to look for the namespace, and further down as
    // the document a HART receiver must refuse.
    const std::string text = Xml(request);
    EXPECT_NE(text.find("urn:orvfdt:fdt:beamlink2-communication:1"), std::string::npos) << text;

    auto got = Received(beamlink, request);
    CComBSTR reference;
    BYTE command = 0;
    Array out;
    ASSERT_EQ(got->RecvDataExchangeRequest(&reference, &command, &out.p, &ok), S_OK);
    EXPECT_EQ(command, 128);
    EXPECT_EQ(BytesOf(out.p), std::vector<uint8_t>{0x80});

    // A HART channel takes no Beamlink2 document, and the other way round.
    auto hartDoc = NewHart(hart, CommError);
    // The message inside would be understood by either side; the namespace of the root is what
    // makes it the wrong document.
    EXPECT_EQ(Load(hartDoc, text), OrvFDT::XML_E_WRONGDOCUMENT);
    auto hartRequest = NewHart(hart, DataExchangeRequest);
    // The array already sent through the Beamlink2 document is used again, which works because
    // Send leaves it with its owner.
    ASSERT_EQ(hartRequest->SendDataExchangeRequest(CComBSTR("{h}"), 3, &data.p, &ok), S_OK);
    auto beamlinkDoc = NewHart(beamlink, CommError);
    EXPECT_EQ(Load(beamlinkDoc, Xml(hartRequest)), OrvFDT::XML_E_WRONGDOCUMENT);
}

TEST(XmlHart, OrvcomTransactionsRoundTrip)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLOrvcomCommunication> request, got;
    ASSERT_EQ(m->newXMLOrvcomCommunication(DataExchangeRequest, &request), S_OK);
    Array data({0x10, 0x20});
    // Between the reference and the data these documents also carry a flag and two numbers. 12 and
    // 300 differ so that a swap shows, and 300 would not survive being cut to a byte.
    ASSERT_EQ(request->SendDataExchangeRequest(CComBSTR("{oc}"), 77, VARIANT_TRUE, 12, 300, &data.p, &ok), S_OK);
    ASSERT_EQ(m->newXMLOrvcomCommunication(CommError, &got), S_OK);
    ASSERT_EQ(Load(got, Xml(request)), S_OK) << ErrorOf(got);
    CComBSTR reference;
    BYTE command = 0;
    VARIANT_BOOL secure = VARIANT_FALSE;
    LONG reply = 0, delay = 0;
    Array out;
    ASSERT_EQ(got->RecvDataExchangeRequest(&reference, &command, &secure, &reply, &delay, &out.p, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(reference.ToUtf8(), "{oc}");
    EXPECT_EQ(command, 77);
    EXPECT_EQ(secure, VARIANT_TRUE);
    EXPECT_EQ(reply, 12);
    EXPECT_EQ(delay, 300);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The one-element vector in the Beamlink2 test has no comma and does without them.
    EXPECT_EQ(BytesOf(out.p), (std::vector<uint8_t>{0x10, 0x20}));

    CComPtr<IXMLOrvcomCommunication> connect, gotConnect;
    ASSERT_EQ(m->newXMLOrvcomCommunication(ConnectResponse, &connect), S_OK);
    // The identification travels as bytes here, between two texts, so it needs an array holder on
    // both sides.
    Array id({0xAB, 0xCD});
    ASSERT_EQ(connect->SendConnectResponse(CComBSTR("T1"), &id.p, CComBSTR("{oc}"), &ok), S_OK);
    ASSERT_EQ(m->newXMLOrvcomCommunication(CommError, &gotConnect), S_OK);
    ASSERT_EQ(Load(gotConnect, Xml(connect)), S_OK);
    CComBSTR tag, ref2;
    Array idOut;
    ASSERT_EQ(gotConnect->RecvConnectResponse(&tag, &idOut.p, &ref2, &ok), S_OK);
    EXPECT_EQ(tag.ToUtf8(), "T1");
    EXPECT_EQ(BytesOf(idOut.p), (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST(XmlHart, ProfibusReadsAndWritesRoundTrip)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLPBDPV1Communication> request;
    ASSERT_EQ(m->newXMLPBDPV1Communication(ReadRequest, &request), S_OK);
    ASSERT_EQ(request->SendReadRequest(1, 47, CComBSTR("{pb}"), &ok), S_OK);
    const std::string text = Xml(request);

    // The channel reads the request and answers it.
    CComPtr<IXMLPBDPV1Communication> channel;
    ASSERT_EQ(m->newXMLPBDPV1Communication(CommError, &channel), S_OK);
    ASSERT_EQ(Load(channel, text), S_OK);
    // A second interface of the same object, not a second document. What is sent through ex
    // replaces the request that was loaded through channel.
    CComQIPtr<IXMLPBDPV1CommunicationEx> ex(channel);
    ASSERT_TRUE(ex);
    CommunicationContent type = CommError;
    ASSERT_EQ(ex->GetTransactionType(&type, &ok), S_OK);
    EXPECT_EQ(type, ReadRequest);
    ASSERT_EQ(ex->SendConnectResponse(CComBSTR("{pb}"), &ok), S_OK);
    CComPtr<IXMLPBDPV1Communication> answer;
    ASSERT_EQ(m->newXMLPBDPV1Communication(CommError, &answer), S_OK);
    // Xml(channel) now gives the connect response, because the Send through ex changed the
    // document that both pointers share.
    ASSERT_EQ(Load(answer, Xml(channel)), S_OK) << ErrorOf(answer);
    // Starts at 9 so that the 0 expected for api below must have been written by Recv, even though
    // the document does not give the value.
    BYTE api = 9, address = 9;
    CComBSTR reference;
    Array code;
    ASSERT_EQ(answer->RecvConnectResponse(&api, &address, &reference, &code.p, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(reference.ToUtf8(), "{pb}");
    EXPECT_EQ(api, 0);  // not given by the channel
    EXPECT_TRUE(BytesOf(code.p).empty());

    CComPtr<IXMLPBDPV1Communication> write;
    ASSERT_EQ(m->newXMLPBDPV1Communication(WriteRequest, &write), S_OK);
    Array data({1, 2, 3});
    ASSERT_EQ(write->SendWriteRequest(2, 5, CComBSTR("{pb}"), &data.p, &ok), S_OK);
    // Bytes are written as two-digit hexadecimal numbers with one blank between them, so {1, 2, 3}
    // becomes 01 02 03. This looks at the text itself, since a reader and a writer that share a
    // mistake would still agree with each other.
    EXPECT_NE(Xml(write).find("data=\"01 02 03\""), std::string::npos) << Xml(write);
}

// FOUNDATION Fieldbus H1 and Block Type Manager communication documents: block parameters by
// block index and path, FMS and system-management services, and the relay of an FMS node from a
// Block Type Manager document to the FF H1 channel and back.
#include <gtest/gtest.h>

#include "OrvFdt2.h"
#include "framework/xml/xmlffh1blocks.h"
#include "xml_testing.h"

using namespace xmltest;

namespace {

// Makes an FF H1 document for one content kind. EXPECT is used because gtest's ASSERT macros need
// a function returning void, so a failed creation is recorded here and the test runs on. With the
// default CommError the document serves both for loading received text and for sending a service,
// as the tests below do.
CComPtr<IXMLFFH1Communication> NewFF(IXMLManager* m, CommunicationContent c = CommError)
{
    CComPtr<IXMLFFH1Communication> doc;
    EXPECT_EQ(m->newXMLFFH1Communication(c, &doc), S_OK);
    return doc;
}

// The other side's document of what one side sent.
CComPtr<IXMLFFH1Communication> Across(IXMLManager* m, IUnknown* sent)
{
    // Only the XML text crosses over, so whatever the receiver reports must have been in the
    // serialized document. The new document starts as CommError, which means a different content
    // or transaction type seen later comes from the loaded text and not from its creation.
    auto doc = NewFF(m);
    bool ok = false;
    EXPECT_EQ(Load(doc, Xml(sent), &ok), S_OK) << ErrorOf(doc);
    EXPECT_TRUE(ok);
    return doc;
}

// The block methods sit on a separate interface of the same object, reached by QueryInterface. The
// returned smart pointer holds its own reference, so a call chained as Blocks(doc)->... keeps the
// interface alive until the end of that statement.
CComPtr<IXMLFFH1BlockAccess> Blocks(IXMLFFH1Communication* doc)
{
    CComQIPtr<IXMLFFH1BlockAccess> blocks(doc);
    EXPECT_TRUE(blocks);
    return CComPtr<IXMLFFH1BlockAccess>(blocks.p);
}

CommunicationContent TypeOf(IXMLFFH1Communication* doc)
{
    // Starts as CommError, so a call that wrote no type cannot pass for the ReadRequest,
    // FmsServiceError or other type a test compares against.
    CommunicationContent type = CommError;
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->GetTransactionType(&type, &ok), S_OK);
    return type;
}

// The envelope is in the Block Type Manager namespace while the service element declares the FF H1
// one. That split is what lets the relay test lift the inner node out and place it in an FF H1
// document. The index 1280 and subIndex 2 are checked again on the channel side.
const char* const kBtmRead =
    "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\">"
    "<TransactionRequest communicationReference=\"{btm-7}\">"
    "<FmsReadRequest xmlns=\"urn:orvfdt:fdt:ffh1-communication:1\" index=\"1280\" subIndex=\"2\"/>"
    "</TransactionRequest></FDT>";

}  // namespace

// Runs a read and then a write through request and response, each hop going through serialized
// text. Block index and path identify the parameter in all four messages, and the answering side
// repeats the ones it received.
TEST(XmlFFH1, BlockParametersTravelByBlockIndexAndPath)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;

    auto read = NewFF(m, DataExchangeRequest);
    ASSERT_EQ(Blocks(read)->SendReadRequest(CComBSTR("{ff-1}"), 3, CComBSTR("MODE_BLK.Target"), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto atChannel = Across(m, read);
    CommunicationContent content = CommError;
    EXPECT_EQ(atChannel->get_Content(&content), S_OK);
    EXPECT_EQ(content, DataExchangeRequest);
    EXPECT_EQ(TypeOf(atChannel), ReadRequest);
    CComBSTR reference, path;
    // Starts at a value other than the expected 3, so the comparison below proves that the index
    // was written by the call.
    LONG block = -1;
    ASSERT_EQ(Blocks(atChannel)->RecvReadRequest(&reference, &block, &path, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(reference.ToUtf8(), "{ff-1}");
    EXPECT_EQ(block, 3);
    EXPECT_EQ(path.ToUtf8(), "MODE_BLK.Target");

    auto answer = NewFF(m, DataExchangeResponse);
    Array value({0x08});
    // Reference, block and path are the values just received from the request, not fresh literals,
    // so an error in reading the request would show up in the response as well.
    ASSERT_EQ(Blocks(answer)->SendReadResponse(reference, block, path, &value.p, &ok), S_OK);
    auto atDtm = Across(m, answer);
    EXPECT_EQ(TypeOf(atDtm), ReadResponse);
    CComBSTR ref2, path2;
    LONG block2 = 0;
    Array got;
    ASSERT_EQ(Blocks(atDtm)->RecvReadResponse(&ref2, &block2, &path2, &got.p, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(block2, 3);
    EXPECT_EQ(path2.ToUtf8(), "MODE_BLK.Target");
    EXPECT_EQ(BytesOf(got.p), std::vector<uint8_t>{0x08});

    auto write = NewFF(m, DataExchangeRequest);
    // The two trailing zero bytes matter: all four bytes must come back, so data may not be cut at
    // a zero.
    Array bytes({0x42, 0x48, 0x00, 0x00});
    ASSERT_EQ(Blocks(write)->SendWriteRequest(CComBSTR("{ff-1}"), 2, CComBSTR("PRIMARY_VALUE_RANGE.EU_100"),
                                              &bytes.p, &ok),
              S_OK);
    auto written = Across(m, write);
    CComBSTR ref3, path3;
    LONG block3 = 0;
    Array data;
    ASSERT_EQ(Blocks(written)->RecvWriteRequest(&ref3, &block3, &path3, &data.p, &ok), S_OK);
    EXPECT_EQ(BytesOf(data.p), (std::vector<uint8_t>{0x42, 0x48, 0x00, 0x00}));
    // Created as CommError and still able to carry a write response: the send call settles the
    // transaction, and the content given at creation need not match it.
    auto done = NewFF(m);
    ASSERT_EQ(Blocks(done)->SendWriteResponse(ref3, block3, path3, &ok), S_OK);
    auto doneAtDtm = Across(m, done);
    ASSERT_EQ(Blocks(doneAtDtm)->RecvWriteResponse(&ref3, &block3, &path3, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(path3.ToUtf8(), "PRIMARY_VALUE_RANGE.EU_100");

    // No block parameter without a path.
    EXPECT_EQ(Blocks(done)->SendReadRequest(CComBSTR("{ff-1}"), 3, CComBSTR(""), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // A negative block index is refused in the same way as an empty path. The HRESULT stays S_OK
    // and only the flag turns false, so callers must look at both.
    EXPECT_EQ(Blocks(done)->SendReadRequest(CComBSTR("{ff-1}"), -1, CComBSTR("X"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

// Covers the two forms of a service error, without and with an object dictionary index, which are
// sent by different methods but read by a single one. Also checks that a refused send leaves the
// document as it was.
TEST(XmlFFH1, RefusedServiceComesBackAsServiceError)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    auto refusal = NewFF(m);
    CComVariant additional(7);
    ASSERT_EQ(refusal->SendFmsServiceError(CComBSTR("{ff-2}"), 5, 2, additional, CComBSTR("write locked"), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto atDtm = Across(m, refusal);
    EXPECT_EQ(TypeOf(atDtm), FmsServiceError);

    CComBSTR reference, path, description;
    LONG block = 0;
    Array data;
    // Reading the error as a read response is not a failed call: it returns S_OK with the flag
    // false, and the error text names both the transaction held and the one asked for.
    EXPECT_EQ(Blocks(atDtm)->RecvReadResponse(&reference, &block, &path, &data.p, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_NE(ErrorOf(atDtm).find("holds a FmsServiceError, not a ReadResponse"), std::string::npos) << ErrorOf(atDtm);

    VARIANT_BOOL nonOd = VARIANT_FALSE;
    BYTE errorClass = 0, errorCode = 0;
    CComVariant code, index;
    // The nonOd output tells which form arrived. Here it is true, the additional code 7 returns as
    // a VT_I4, and the index stays VT_EMPTY because this form carries none.
    ASSERT_EQ(atDtm->RecvFmsServiceError(&reference, &nonOd, &errorClass, &errorCode, &code, &description, &index, &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(reference.ToUtf8(), "{ff-2}");
    EXPECT_EQ(nonOd, VARIANT_TRUE);
    EXPECT_EQ(errorClass, 5);
    EXPECT_EQ(errorCode, 2);
    EXPECT_EQ(code.vt, VT_I4);
    EXPECT_EQ(code.lVal, 7);
    EXPECT_EQ(description.ToUtf8(), "write locked");
    EXPECT_EQ(index.vt, VT_EMPTY);

    auto od = NewFF(m);
    // The dictionary form with the additional code left out: an empty variant going in comes back
    // as VT_EMPTY, not as zero, while the index 1283 returns as a VT_I4.
    ASSERT_EQ(od->SendFmsServiceErrorOd(CComBSTR("{ff-2}"), 6, 1, CComVariant(), CComBSTR(""), CComVariant(true),
                                        CComVariant(), 1283, &ok),
              S_OK);
    auto odAtDtm = Across(m, od);
    CComVariant code2, index2;
    // nonOd still holds true from the first error, so the false expected next has to be written by
    // this call.
    ASSERT_EQ(odAtDtm->RecvFmsServiceError(&reference, &nonOd, &errorClass, &errorCode, &code2, &description, &index2,
                                           &ok),
              S_OK);
    EXPECT_EQ(nonOd, VARIANT_FALSE);
    EXPECT_EQ(code2.vt, VT_EMPTY);
    EXPECT_EQ(index2.vt, VT_I4);
    EXPECT_EQ(index2.lVal, 1283);

    // A value of the wrong kind is refused before anything is written.
    const std::string before = Xml(od);
    EXPECT_EQ(od->SendFmsServiceError(CComBSTR("r"), 1, 1, CComVariant("many"), CComBSTR(""), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(Xml(od), before);
}

// Follows one read through the gateway: Block Type Manager request, FF H1 request, FF H1 answer,
// Block Type Manager response. The gateway handles only a node, its content kind and the
// communication reference, and never needs to interpret the service itself.
TEST(XmlFFH1, RelayCarriesTheFmsNodeBetweenBlockTypeManagerAndChannel)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;

    // The gateway loads the Block Type Manager's request (content CommError, no template).
    CComPtr<IXMLBTMCommunication> btmRequest;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_FALSE, CommError, &btmRequest), S_OK);
    ASSERT_EQ(Load(btmRequest, kBtmRead), S_OK) << ErrorOf(btmRequest);
    CComPtr<IXMLDOMNode> node;
    CommunicationContent cc = CommError;
    CComBSTR reference;
    // Splits the envelope into the three things the sending side needs: the service node, the kind
    // that names it, and the reference, which stands on the TransactionRequest element and not on
    // the node.
    ASSERT_EQ(btmRequest->RecvTransactionRequest(&node, &cc, &reference, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(cc, FmsReadRequest);
    EXPECT_EQ(reference.ToUtf8(), "{btm-7}");
    CComBSTR name, nodeText;
    EXPECT_EQ(node->get_nodeName(&name), S_OK);
    EXPECT_EQ(name.ToUtf8(), "FmsReadRequest");
    EXPECT_EQ(node->get_xml(&nodeText), S_OK);
    EXPECT_NE(nodeText.ToUtf8().find("index=\"1280\""), std::string::npos) << nodeText.ToUtf8();

    // ... hands it to the FF H1 channel unchanged ...
    auto ffRequest = NewFF(m, DataExchangeRequest);
    // The node belongs to another document and is passed on together with the content kind
    // obtained with it. The kind must name the node, as the mismatched call further down shows.
    ASSERT_EQ(ffRequest->SendTransactionRequest(node, cc, reference, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE) << ErrorOf(ffRequest);
    auto atChannel = Across(m, ffRequest);
    CComVariant subIndex, readAccess, writeAccess, index;
    CComBSTR channelReference;
    ASSERT_EQ(atChannel->RecvFmsReadRequest(&channelReference, &subIndex, &readAccess, &writeAccess, &index, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(index.lVal, 1280);
    EXPECT_EQ(subIndex.lVal, 2);
    // The request has no access attribute, so the optional value arrives as VT_EMPTY and can be
    // told apart from an explicit false.
    EXPECT_EQ(readAccess.vt, VT_EMPTY);

    // ... the channel answers ...
    auto ffAnswer = NewFF(m);
    // Given as compact lower-case hex, "0102a0" ends up as "01 02 A0" in the final response, so
    // the data is normalised on the way and a comparison of raw text would fail.
    ASSERT_EQ(ffAnswer->SendFmsReadResponse(channelReference, CComBSTR("0102a0"), &ok), S_OK);
    auto ffResponse = Across(m, ffAnswer);
    CComPtr<IXMLDOMNode> answerNode;
    CommunicationContent answerContent = CommError;
    CComBSTR answerReference;
    // The counterpart of RecvTransactionRequest: it yields node, kind and reference of the answer
    // in the form that SendTransactionResponse takes.
    ASSERT_EQ(ffResponse->RecvTransactionResponse(&answerNode, &answerContent, &answerReference, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(answerContent, FmsReadResponse);

    // ... and the gateway builds the Block Type Manager's response (template, content CommError).
    CComPtr<IXMLBTMCommunication> btmResponse;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_TRUE, CommError, &btmResponse), S_OK);
    // Two refusals come before the valid send, on the same document. In this one the node is a
    // FmsReadResponse while the content says FmsReadRequest.
    EXPECT_EQ(btmResponse->SendTransactionResponse(answerNode, FmsReadRequest, answerReference, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);  // the content does not name the node
    EXPECT_NE(ErrorOf(btmResponse).find("does not name the node <FmsReadResponse>"), std::string::npos);
    // Here node and content agree with each other, but both describe a request, so the direction
    // is checked as well as the name.
    EXPECT_EQ(btmResponse->SendTransactionResponse(node, FmsReadRequest, answerReference, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);  // a request is no response
    // Succeeds on the document that refused twice, so a refusal does not make it unusable.
    ASSERT_EQ(btmResponse->SendTransactionResponse(answerNode, answerContent, answerReference, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE) << ErrorOf(btmResponse);
    const std::string text = Xml(btmResponse);
    EXPECT_NE(text.find("communicationReference=\"{btm-7}\""), std::string::npos) << text;
    EXPECT_NE(text.find("communicationData=\"01 02 A0\""), std::string::npos) << text;
    EXPECT_EQ(OrvFDT::ValidateXMLDocument(btmResponse), S_OK);
    // The document was created as CommError; after the send it reports DataExchangeResponse, so
    // the content follows what was last built into it.
    CommunicationContent content = CommError;
    EXPECT_EQ(btmResponse->get_Content(&content), S_OK);
    EXPECT_EQ(content, DataExchangeResponse);
}

// Takes the remaining Block Type Manager messages through loading, reading and answering. The
// first argument of newXMLBTMCommunication decides whether the document starts from a template:
// without one its XML is empty until something is loaded.
TEST(XmlFFH1, BlockTypeManagerConnectDisconnectAndError)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLBTMCommunication> connect;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_FALSE, CommError, &connect), S_OK);
    EXPECT_EQ(Xml(connect), "");  // no template
    ASSERT_EQ(Load(connect, "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\">"
                            "<ConnectRequest tag=\"AI_LEVEL\" index=\"3\"/></FDT>"),
              S_OK);
    CComBSTR tag;
    LONG index = 0;
    ASSERT_EQ(connect->RecvConnectRequest(&tag, &index, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(tag.ToUtf8(), "AI_LEVEL");
    EXPECT_EQ(index, 3);

    CComPtr<IXMLBTMCommunication> response;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_TRUE, ConnectResponse, &response), S_OK);
    CommunicationContent content = CommError;
    // Read before anything is sent: the template for ConnectResponse already reports that content.
    EXPECT_EQ(response->get_Content(&content), S_OK);
    EXPECT_EQ(content, ConnectResponse);
    // Tag and index are repeated from the request, while the reference is new and is supplied by
    // the answering side. The later disconnect names the connection by this reference alone.
    ASSERT_EQ(response->SendConnectResponse(tag, index, CComBSTR("{btm-8}"), &ok), S_OK);
    CComBSTR reference;
    EXPECT_EQ(response->get_CommunicationReference(&reference), S_OK);
    EXPECT_EQ(reference.ToUtf8(), "{btm-8}");
    EXPECT_NE(Xml(response).find("index=\"3\""), std::string::npos);

    CComPtr<IXMLBTMCommunication> disconnect;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_FALSE, CommError, &disconnect), S_OK);
    ASSERT_EQ(Load(disconnect, "<FDT xmlns=\"urn:orvfdt:fdt:btm-communication:1\">"
                               "<DisconnectRequest communicationReference=\"{btm-8}\"/></FDT>"),
              S_OK);
    CComBSTR gone;
    ASSERT_EQ(disconnect->RecvDisconnectRequest(&gone, &ok), S_OK);
    EXPECT_EQ(gone.ToUtf8(), "{btm-8}");
    // Sent from the same document that held the loaded request, so one object can serve for both
    // receiving and answering, even when it was created without a template.
    ASSERT_EQ(disconnect->SendDisconnectResponse(gone, &ok), S_OK);
    EXPECT_NE(Xml(disconnect).find("<DisconnectResponse"), std::string::npos);

    CComPtr<IXMLBTMCommunication> error;
    ASSERT_EQ(m->newXMLBTMCommunication(VARIANT_TRUE, CommError, &error), S_OK);
    // An empty description is accepted here. The error kind is written to the XML under its
    // enumerator name, not as a number.
    ASSERT_EQ(error->SendCommunicationError(fdtCEunknownError, CComBSTR(""), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_NE(Xml(error).find("communicationError=\"fdtCEunknownError\""), std::string::npos) << Xml(error);
}

// Both times are variants, so the caller may pass numbers or numeric text. Whatever was sent, the
// receiver gets a VT_I4, and input that does not fit one is refused.
TEST(XmlFFH1, SequenceTimesAreThirtyTwoBitIntegers)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;
    auto begin = NewFF(m);
    // The delay is given as the string "50" and is received as the integer 50.
    ASSERT_EQ(begin->SendSequenceBegin(CComBSTR("{ff-3}"), CComVariant(1000), CComVariant("50"), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto got = Across(m, begin);
    CComBSTR reference;
    // Already holds a string, so the receive call has to replace both the type and the value of a
    // variant in use.
    CComVariant sequence("old"), delay;
    ASSERT_EQ(got->RecvSequenceBegin(&reference, &sequence, &delay, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(reference.ToUtf8(), "{ff-3}");
    EXPECT_EQ(sequence.vt, VT_I4);
    EXPECT_EQ(sequence.lVal, 1000);
    EXPECT_EQ(delay.vt, VT_I4);
    EXPECT_EQ(delay.lVal, 50);

    EXPECT_EQ(begin->SendSequenceBegin(CComBSTR("r"), CComVariant("soon"), CComVariant(1), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // 1 << 40 is far above the 32-bit maximum of 2147483647. Its low 32 bits are all zero, so
    // plain truncation would turn it into a believable 0; the value must be refused instead.
    EXPECT_EQ(begin->SendSequenceBegin(CComBSTR("r"), CComVariant(LONGLONG(1) << 40), CComVariant(1), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

// Round trips for the FMS services and then for system management. Most outputs start at a value
// other than the one expected, so that a call which wrote nothing would be noticed.
TEST(XmlFFH1, FmsAndSystemManagementServicesRoundTrip)
{
    auto m = Manager();
    VARIANT_BOOL ok = VARIANT_FALSE;

    auto initiate = NewFF(m);
    // 0xF801 is above 0x7FFF and does not fit a SHORT as a positive number. The cast keeps the bit
    // pattern, which reads as -2047, and is needed because brace initialization rejects the
    // narrowing. The check on selector below uses the same cast for that reason.
    FFH1FmsInitiateInfo info{nullptr, nullptr, nullptr, 0x1234, 0x20, static_cast<SHORT>(0xF801)};
    ASSERT_EQ(initiate->SendFmsInitiateRequest(CComBSTR("{ff-4}"), CComBSTR("FBAPConnect"), CComBSTR("VFD1"),
                                               CComBSTR("SDRX730"), &info, &ok),
              S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto atChannel = Across(m, initiate);
    FFConnectOption option = VCRSelector;
    CComBSTR reference, pdTag, password, vfdTag;
    CComVariant version, profile, access;
    SHORT link = 0, node = 0, selector = 0;
    // The connect option is sent as text but received as an enumerator: "FBAPConnect" becomes
    // FBAPConnect. The version was not supplied and so stays VT_EMPTY.
    ASSERT_EQ(atChannel->RecvFmsInitiateRequest(&option, &reference, &pdTag, &version, &profile, &access, &password,
                                                &link, &node, &selector, &vfdTag, &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(option, FBAPConnect);
    EXPECT_EQ(pdTag.ToUtf8(), "SDRX730");
    EXPECT_EQ(vfdTag.ToUtf8(), "VFD1");
    EXPECT_EQ(link, 0x1234);
    EXPECT_EQ(selector, static_cast<SHORT>(0xF801));
    EXPECT_EQ(version.vt, VT_EMPTY);
    auto accepted = NewFF(m);
    ASSERT_EQ(accepted->SendFmsInitiateResponse(reference, CComVariant(1), CComVariant(0x4D47), CComVariant(false),
                                                CComVariant(), &ok),
              S_OK);
    auto acceptedAtDtm = Across(m, accepted);
    CComBSTR fmsReference;
    ASSERT_EQ(acceptedAtDtm->RecvFmsInitiateResponse(&fmsReference, &ok), S_OK);
    EXPECT_EQ(fmsReference.ToUtf8(), "{ff-4}");
    // Since the option is free text on the sending side, an unknown name can only be caught at run
    // time; it clears the flag and leaves the HRESULT at S_OK.
    EXPECT_EQ(initiate->SendFmsInitiateRequest(CComBSTR("r"), CComBSTR("Wireless"), CComBSTR(""), CComBSTR(""), &info,
                                               &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);

    auto identify = NewFF(m);
    ASSERT_EQ(identify->SendFmsIdentifyResponse(CComBSTR("{ff-4}"), CComBSTR("Orvelle Halvern"), CComBSTR("Sondrix 730"),
                                                CComBSTR("1"), &ok),
              S_OK);
    auto identified = Across(m, identify);
    CComBSTR vendor, model, revision;
    ASSERT_EQ(identified->RecvFmsIdentifyResponse(&reference, &vendor, &model, &revision, &ok), S_OK);
    EXPECT_EQ(model.ToUtf8(), "Sondrix 730");

    auto status = NewFF(m);
    ASSERT_EQ(status->SendFmsStatusResponse(CComBSTR("{ff-4}"), limitedServicesPermitted, needsCommissioning,
                                            CComBSTR("00 01"), &ok),
              S_OK);
    auto statusAtDtm = Across(m, status);
    FFLogicalStatus logical = stateChangesAllowed;
    FFPhysicalStatus physical = operational;
    CComVariant detail;
    ASSERT_EQ(statusAtDtm->RecvFmsStatusResponse(&reference, &logical, &physical, &detail, &ok), S_OK);
    EXPECT_EQ(logical, limitedServicesPermitted);
    EXPECT_EQ(physical, needsCommissioning);
    EXPECT_EQ(detail.vt, VT_BSTR);

    auto getOd = NewFF(m);
    // One send method produces two transaction types. With odStartIndex and the integer 256 the
    // request is typed as FmsGetOdRequestIndexed; with odVariable and a name, further down, it
    // becomes FmsGetOdRequestNamed.
    ASSERT_EQ(getOd->SendFmsGetOdRequest(CComBSTR("{ff-4}"), odStartIndex, VARIANT_TRUE, VARIANT_FALSE,
                                         CComVariant(256), CComVariant(), CComVariant(), &ok),
              S_OK);
    auto getOdAtChannel = Across(m, getOd);
    EXPECT_EQ(TypeOf(getOdAtChannel), FmsGetOdRequestIndexed);
    FFGetOdRequestType type = odIndex;
    // Both flags start as the opposite of what was sent, since VARIANT_FALSE for start would
    // otherwise prove nothing.
    VARIANT_BOOL all = VARIANT_FALSE, start = VARIANT_TRUE;
    CComVariant id, ra, wa;
    ASSERT_EQ(getOdAtChannel->RecvFmsGetOdRequest(&reference, &type, &all, &start, &id, &ra, &wa, &ok), S_OK);
    EXPECT_EQ(type, odStartIndex);
    EXPECT_EQ(all, VARIANT_TRUE);
    EXPECT_EQ(start, VARIANT_FALSE);
    EXPECT_EQ(id.vt, VT_I4);
    EXPECT_EQ(id.lVal, 256);
    // Reuses the document that already held the indexed request. The other side sees only the
    // named type, so a new send takes the place of the previous transaction.
    ASSERT_EQ(getOd->SendFmsGetOdRequest(CComBSTR("{ff-4}"), odVariable, VARIANT_FALSE, VARIANT_FALSE,
                                         CComVariant("MODE_BLK"), CComVariant(true), CComVariant(), &ok),
              S_OK);
    EXPECT_EQ(TypeOf(Across(m, getOd)), FmsGetOdRequestNamed);

    auto sm = NewFF(m);
    ASSERT_EQ(sm->SendSmSetPDTagRequest(CComBSTR("{ff-4}"), CComBSTR("LT-11"), 0x20, CComBSTR("E0F0-3F07-0001"),
                                        VARIANT_FALSE, &ok),
              S_OK);
    auto smAtChannel = Across(m, sm);
    CComBSTR tag, device;
    SHORT nodeId = 0;
    VARIANT_BOOL clear = VARIANT_TRUE;
    ASSERT_EQ(smAtChannel->RecvSmSetPDTagRequest(&reference, &tag, &nodeId, &device, &clear, &ok), S_OK);
    EXPECT_EQ(tag.ToUtf8(), "LT-11");
    EXPECT_EQ(nodeId, 0x20);
    EXPECT_EQ(clear, VARIANT_FALSE);
    auto smAnswer = NewFF(m);
    // This response is shared between system management services, so it carries the service it
    // answers beside the reason code, and the receiver needs both to match it to a request.
    ASSERT_EQ(smAnswer->SendSmStandardResponse(reference, deviceFailedRespondSetPDTag, SMSSetPDTag, &ok), S_OK);
    FFReasonCode reason = success;
    FFSmServiceID service = SMSIdentify;
    ASSERT_EQ(Across(m, smAnswer)->RecvSmStandardResponse(&reference, &reason, &service, &ok), S_OK);
    EXPECT_EQ(reason, deviceFailedRespondSetPDTag);
    EXPECT_EQ(service, SMSSetPDTag);

    // A find-tag query the channel's side reads.
    auto query = NewFF(m);
    ASSERT_EQ(Load(query, "<FDT xmlns=\"urn:orvfdt:fdt:ffh1-communication:1\"><TransactionRequest "
                          "communicationReference=\"{ff-5}\"><SmFindTagQueryVFD linkId=\"1\" nodeId=\"32\" "
                          "selector=\"0\" tag=\"LT-11\" vfdTag=\"VFD1\"/></TransactionRequest></FDT>"),
              S_OK)
        << ErrorOf(query);
    SmFindTagQueryType queryType = smftqPhysicalDevice;
    // Tells the kind of query before it is read, so that the caller can pick the matching receive
    // method; the two kinds have different outputs, and only the VFD one returns a VFD tag.
    ASSERT_EQ(query->GetSmFindTagQueryType(&queryType, &ok), S_OK);
    EXPECT_EQ(queryType, smftqVFD);
    SHORT qLink = 0, qNode = 0, qSelector = 0;
    CComBSTR qTag, qVfd;
    ASSERT_EQ(query->RecvSmFindTagQueryVFD(&reference, &qLink, &qNode, &qSelector, &qTag, &qVfd, &ok), S_OK);
    EXPECT_EQ(qNode, 32);
    EXPECT_EQ(qVfd.ToUtf8(), "VFD1");
    // The physical device reader does not accept a VFD query even though the outputs it wants are
    // all present: the element decides, not the attributes.
    EXPECT_EQ(query->RecvSmFindTagQueryPhysicalDevice(&reference, &qLink, &qNode, &qSelector, &qTag, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

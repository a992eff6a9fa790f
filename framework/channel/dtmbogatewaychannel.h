// The gateway part of a channel towards Block Type Managers (the function-block DTMs below a
// FOUNDATION Fieldbus H1 device). A client speaks Block Type Manager communication documents
// to the channel's IFdtCommunication; the gateway relays each request as FF H1 communication on
// the business object's channel (DTMBO::GetChannel), with the channel's own
// IFdtCommunicationEvents (GetCommunicationEvents) as the sink of the answers, and answers the
// client from them:
//
//   connect      ParseBtmConnectRequest keeps the client's tag and index; an FF H1 connect on
//                the business object's channel; its reference goes into BuildBtmConnectResponse
//                and stays the client's communication reference. Connects run one at a time.
//   transaction  the client's reference names its connection; ParseBtmTransactionRequest gives
//                the service node, which goes unchanged into an FF H1 transaction; the answer's
//                service node goes unchanged into BuildBtmTransactionResponse.
//   disconnect   ParseBtmDisconnectRequest; an FF H1 disconnect; BuildBtmDisconnectResponse.
//   abort        both ways: the client's Abort ends its FF H1 connection, the channel's OnAbort
//                reaches the client.
//   sequences    FF H1 sequence documents on the client's connection, passed on unchanged.
//
// A request is refused (result false, nothing changes) while the business object cannot
// communicate, without the hidden window, or when the request does not parse. Once taken, the
// client always gets an answer: when the business object's channel refuses or fails, or a step
// does, it is BuildBtmCommunicationError. Answers are posted to the hidden window (WM_USER + 1)
// and reach the client from there, never inside its own call. The records of slots 22 and 23
// are the framework's: it deletes a transfer when it is answered and a client when it goes.
//
// The virtual operations below are in the order the device's channel class relies on. Those
// named TakeOver... let the device do a step itself (true: it did, and answers the client
// itself); the framework's own work runs when they answer false. Those named Accept... let it
// refuse a step (false: the request is refused, or the client is answered with a
// communication error). The device releases the interface pointers it is handed in 28, 30, 32
// and 33.
#pragma once

#include <list>
#include <memory>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/channel/dtmbochannel.h"
#include "framework/channel/dtmbocommchannel.h"
#include "framework/channel/serialmanager.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DTMBO;

// The kinds of sequence request (TakeOverSequenceRequest).
enum GatewaySequenceKind : LONG { kSequenceBegin = 0, kSequenceStart = 1, kSequenceEnd = 2 };

class DTMBOGatewayChannel : public DTMBOCommChannel, public SerialManager, public IDTMBOChannelRelease {
public:
    DTMBOGatewayChannel();
    ~DTMBOGatewayChannel() override;

    // 1-2 OnFirstClient, OnLastClient (DTMBOCommChannel)
    // 3-6
    virtual bool TakeOverConnectRequest(IFdtCommunicationEvents* sink, BSTR request) = 0;
    virtual bool TakeOverAbort(BSTR communicationReference) = 0;
    virtual bool TakeOverDisconnectRequest(BSTR invokeId, BSTR request) = 0;
    virtual bool TakeOverTransactionRequest(BSTR invokeId, BSTR request) = 0;
    // 7-8
    virtual DTMBO* GetBO() = 0;
    virtual HRESULT IOrvScan_OrvScanRequest(VARIANT_BOOL* done) = 0;
    // 9-16: the channel's own IFdtCommunication methods
    virtual HRESULT IFdtCommunication_Abort(BSTR communicationReference, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                                     VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_GetSupportedProtocols(BSTR* result) = 0;
    virtual HRESULT IFdtCommunication_SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtCommunication_SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    // 17-21: the channel's own IFdtChannelSubTopology methods
    virtual HRESULT IFdtChannelSubTopology_ScanRequest(BSTR protocolId, BSTR* result) = 0;
    virtual HRESULT IFdtChannelSubTopology_ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtChannelSubTopology_ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT IFdtChannelSubTopology_OnAddChild(BSTR systemTag) = 0;
    virtual HRESULT IFdtChannelSubTopology_OnRemoveChild(BSTR systemTag) = 0;
    // 22-27
    virtual XferRequestBusInfo* CreateXferRequestBusInfo() = 0;
    virtual ConnectedClientBusInfo* CreateConnectedClientBusInfo() = 0;
    // An FF H1 document (UTF-8 text): its reference (UTF-8) and its IXMLInfo, with one reference.
    virtual bool ParseFFH1Communication(const char* xml, CString& reference, IXMLInfo** document) = 0;
    virtual bool CanCommunicate() = 0;
    virtual bool CannotCommunicate() = 0;
    virtual bool GetSupportedProtocolList(std::list<BusCategory>& protocols) = 0;
    // 28-36
    virtual bool TakeOverSequenceRequest(ConnectedClientBusInfo* client, CString request, LONG kind,
                                         IFdtCommunicationEvents* sink) = 0;
    virtual bool TakeOverSupportedProtocols(DTMBO* bo, BSTR protocolId, BSTR* result) = 0;
    virtual bool TakeOverRequestService(XferRequestBusInfo* transfer, CommunicationContent content,
                                        IXMLDOMNode* service) = 0;
    virtual bool TakeOverParentConnectResponse(ConnectedClientBusInfo* client, BSTR invokeId, BSTR response) = 0;
    virtual bool TakeOverResponseService(XferRequestBusInfo* transfer, IXMLDOMNode* service,
                                         CommunicationContent content) = 0;
    virtual bool TakeOverClientAnswer(ConnectedClientBusInfo* client, BSTR answer, IFdtCommunicationEvents* sink) = 0;
    virtual bool TakeOverParentDisconnectResponse(ConnectedClientBusInfo* client, BSTR invokeId, BSTR response) = 0;
    virtual bool TakeOverParentAbort(BSTR communicationReference) = 0;
    virtual bool TakeOverParentTransactionResponse(XferRequestBusInfo* transfer, BSTR response) = 0;
    // 37-40
    virtual bool AcceptConnectRequest(CString request) = 0;
    virtual bool AcceptDisconnectRequest(CString request) = 0;
    virtual bool AcceptTransactionRequest(CString request) = 0;
    virtual bool AcceptSequenceRequest(CString request) = 0;
    // 41-44: the answers of the business object's channel (the framework's work)
    virtual HRESULT OnConnectResponse(BSTR invokeId, BSTR response);
    virtual HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response);
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response);
    virtual HRESULT OnAbort(BSTR communicationReference);
    // 45-48
    virtual bool CreateChildChannel(BSTR name, IFdtCommunication** channel) = 0;
    // The channel's own IFdtCommunicationEvents, with one reference for the caller.
    virtual IFdtCommunicationEvents* GetCommunicationEvents() = 0;
    virtual bool GetProtocolId(BSTR* protocolId) = 0;
    virtual bool GetVfdTag(BSTR* vfdTag) = 0;
    // 49-56: the Block Type Manager documents. 'context' is the client the exchange is for.
    virtual bool ParseBtmConnectRequest(ConnectedClientBusInfo* context, BSTR request) = 0;
    virtual bool BuildBtmConnectResponse(ConnectedClientBusInfo* context, BSTR* answer, BSTR reference) = 0;
    virtual bool ParseBtmDisconnectRequest(ConnectedClientBusInfo* context, BSTR request, BSTR* reference) = 0;
    virtual bool BuildBtmDisconnectResponse(ConnectedClientBusInfo* context, BSTR* answer, BSTR reference) = 0;
    virtual bool ParseBtmTransactionRequest(ConnectedClientBusInfo* context, BSTR request,
                                            IXMLBTMCommunication** document, IXMLDOMNode** service,
                                            CommunicationContent* content, BSTR* reference) = 0;
    virtual bool BuildBtmTransactionResponse(ConnectedClientBusInfo* context, BSTR* answer, IXMLDOMNode* service,
                                             CommunicationContent content, BSTR reference) = 0;
    virtual bool BuildBtmCommunicationError(ConnectedClientBusInfo* context, BSTR* answer) = 0;
    virtual bool GetBtmCommunicationReference(BSTR request, BSTR* reference) = 0;
    // 57-62
    virtual bool AcceptParentResponse(BSTR response) = 0;
    virtual bool ParseFFH1SequenceBegin(BSTR xml, BSTR* reference, LONG* sequenceTime, LONG* delayTime) = 0;
    virtual bool AcceptSequenceTimes(LONG sequenceTime, LONG delayTime) = 0;
    virtual bool AcceptClient(ConnectedClientBusInfo* client, BSTR reference) = 0;
    virtual bool GetFFH1CommunicationInfo(BSTR xml, BSTR* reference, CommunicationContent* content) = 0;
    virtual CWindow* GetMsgWindow() = 0;

    // ---- IFdtCommunication of the channel
    HRESULT Abort(BSTR communicationReference, VARIANT_BOOL* result);
    HRESULT ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    // The protocols document: one protocol per bus category of the list, else the kept one.
    HRESULT GetSupportedProtocols(BSTR* result);
    HRESULT SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    HRESULT SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    HRESULT SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result);

    // The hidden window's WM_USER + 1: hands one queued answer to its client; handled false
    // when none waits.
    LRESULT OnGatewayCommunicationResponse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // Clients connected or connecting, and transfers waiting for the business object's channel.
    size_t ConnectedClients() const { return m_clients.size(); }
    size_t PendingTransfers() const { return m_transfers.size(); }

protected:
    // The tag and index of the last Block Type Manager connect request.
    CComBSTR m_bstrTag;
    LONG m_lIndex = 0;

private:
    struct Client;
    struct Transfer;

    IFdtCommunication* Parent();
    IXMLManager* Manager();
    CComBSTR NextInvokeId();
    bool AnswerClient(Client& client, AnswerKind kind, BSTR id, BSTR text);
    bool AnswerError(Client& client, AnswerKind kind, BSTR id);
    void AnswerError(IFdtCommunicationEvents* sink, AnswerKind kind, BSTR id);
    // Runs a connect (the first of its turn): false, and nothing kept, when its request does not parse.
    bool StartConnect(const Request& request);
    // The connect running has been answered: the next waiting one starts.
    void FinishConnect();
    void DropClient(std::list<Client>::iterator it);
    Client* FindClient(BSTR reference);
    Client* ClientOfRequest(BSTR request);
    HRESULT Sequence(GatewaySequenceKind kind, BSTR invokeId, BSTR request, VARIANT_BOOL* result);
    bool BuildConnectAnswer(Client& client, BSTR response, CComBSTR& answer);
    bool BuildTransactionAnswer(Transfer& transfer, BSTR response, CComBSTR& answer);

    std::list<Client> m_clients;
    std::list<Transfer> m_transfers;
    unsigned long m_nextInvoke = 1;
};

}  // namespace OrvFDT

// The channel the transmitter's business object can offer to Block Type Managers: FDT
// communication with Block Type Manager documents, relayed by the framework's gateway as
// FOUNDATION Fieldbus H1 communication on the business object's own channel. The class
// supplies what the gateway leaves to the device: its records, the protocol identity and the
// supported protocols, the hidden window, child channels, the answers of the operations it does
// not use, and the reading and writing of the documents (QLMBtmRelay.cpp).
//
// The class is not registered and not in the module's object map: CreateInstance and
// CreateChildChannel make it. Nothing in the module makes a first one.
#pragma once

#include <list>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/bo/dtmbo.h"
#include "framework/channel/dtmbochannelimpl.h"

// {AD6722F8-8B87-49EB-800E-8C1F52721CDE}
inline constexpr CLSID CLSID_QLMBtmCommChannel = {
    0xad6722f8, 0x8b87, 0x49eb, {0x80, 0x0e, 0x8c, 0x1f, 0x52, 0x72, 0x1c, 0xde}};

// The record the channel makes for a connected client. It adds no data to its base;
// CreateConnectedClientBusInfo is where the gateway gets it, so fields added here would be present
// in each record made there.
class CBtmDevice : public OrvFDT::ConnectedClientBusInfo {
public:
    ~CBtmDevice() override;
};

// The counterpart for a single transfer, made by CreateXferRequestBusInfo and likewise without
// data of its own.
class CBtmXferRequestBusInfo : public OrvFDT::XferRequestBusInfo {
public:
    ~CBtmXferRequestBusInfo() override;
};

// The class passes itself to the gateway template, which calls back through the overrides below.
// They fall into three kinds: TakeOver methods that may claim a step, Accept methods that may
// refuse one, and methods that supply objects, identity or documents. The same object is also a
// window and receives the gateway's response message through its message map.
class CQLMBtmCommChannel : public OrvFDT::DTMBOGatewayChannelImpl<CQLMBtmCommChannel, &CLSID_QLMBtmCommChannel> {
public:
    // IDispatch is mapped by way of IFdtChannel because a class with several dual interfaces has
    // more than one IDispatch base, and a plain entry would be ambiguous. QueryInterface hands out
    // only what is listed here, so a new interface needs an entry as well as a base.
    BEGIN_COM_MAP(CQLMBtmCommChannel)
    COM_INTERFACE_ENTRY(IFdtChannel)
    COM_INTERFACE_ENTRY2(IDispatch, IFdtChannel)
    COM_INTERFACE_ENTRY(IFdtCommunication)
    COM_INTERFACE_ENTRY(IFdtChannelSubTopology)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    COM_INTERFACE_ENTRY(IFdtFunctionBlockData)
    END_COM_MAP()

    BEGIN_MSG_MAP(CQLMBtmCommChannel)
    MESSAGE_HANDLER(OrvFDT::kGatewayMsgResponse, OnCommunicationResponse)
    END_MSG_MAP()

    // ---- the gateway's operations, in its order
    bool TakeOverConnectRequest(IFdtCommunicationEvents* sink, BSTR request) override;
    bool TakeOverAbort(BSTR communicationReference) override;
    bool TakeOverDisconnectRequest(BSTR invokeId, BSTR request) override;
    bool TakeOverTransactionRequest(BSTR invokeId, BSTR request) override;
    OrvFDT::DTMBO* GetBO() override;
    // The methods named after an interface forward to that interface's method on this object; they
    // hold no logic of their own.
    HRESULT IOrvScan_OrvScanRequest(VARIANT_BOOL* done) override;
    HRESULT IFdtCommunication_Abort(BSTR communicationReference, VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                             VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_GetSupportedProtocols(BSTR* result) override;
    HRESULT IFdtCommunication_SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT IFdtCommunication_SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT IFdtChannelSubTopology_ScanRequest(BSTR protocolId, BSTR* result) override;
    HRESULT IFdtChannelSubTopology_ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result) override;
    HRESULT IFdtChannelSubTopology_ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT IFdtChannelSubTopology_OnAddChild(BSTR systemTag) override;
    HRESULT IFdtChannelSubTopology_OnRemoveChild(BSTR systemTag) override;
    // Each call returns a new record that the channel does not keep, so its lifetime is in the
    // caller's hands. The same holds for the client record below.
    OrvFDT::XferRequestBusInfo* CreateXferRequestBusInfo() override;
    OrvFDT::ConnectedClientBusInfo* CreateConnectedClientBusInfo() override;
    bool ParseFFH1Communication(const char* xml, CString& reference, IXMLInfo** document) override;
    bool CanCommunicate() override;
    // Has to be asked separately: without a business object this and CanCommunicate are both
    // false.
    bool CannotCommunicate() override;
    // True with an empty list is a valid answer; the protocols are then in the string behind
    // GetSupportedProtocolsXMLDoc.
    bool GetSupportedProtocolList(std::list<BusCategory>& protocols) override;
    // Releases the sink even though it returns false; the same goes for TakeOverClientAnswer.
    bool TakeOverSequenceRequest(OrvFDT::ConnectedClientBusInfo* client, CString request, LONG kind,
                                 IFdtCommunicationEvents* sink) override;
    bool TakeOverSupportedProtocols(OrvFDT::DTMBO* bo, BSTR protocolId, BSTR* result) override;
    // Releases the service node even though it returns false, as TakeOverResponseService does.
    bool TakeOverRequestService(OrvFDT::XferRequestBusInfo* transfer, CommunicationContent content,
                                IXMLDOMNode* service) override;
    bool TakeOverParentConnectResponse(OrvFDT::ConnectedClientBusInfo* client, BSTR invokeId, BSTR response) override;
    bool TakeOverResponseService(OrvFDT::XferRequestBusInfo* transfer, IXMLDOMNode* service,
                                 CommunicationContent content) override;
    bool TakeOverClientAnswer(OrvFDT::ConnectedClientBusInfo* client, BSTR answer,
                              IFdtCommunicationEvents* sink) override;
    bool TakeOverParentDisconnectResponse(OrvFDT::ConnectedClientBusInfo* client, BSTR invokeId,
                                          BSTR response) override;
    bool TakeOverParentAbort(BSTR communicationReference) override;
    bool TakeOverParentTransactionResponse(OrvFDT::XferRequestBusInfo* transfer, BSTR response) override;
    bool AcceptConnectRequest(CString request) override;
    bool AcceptDisconnectRequest(CString request) override;
    bool AcceptTransactionRequest(CString request) override;
    bool AcceptSequenceRequest(CString request) override;
    // 41-44 stay the framework's.
    bool CreateChildChannel(BSTR name, IFdtCommunication** channel) override;
    // Returns the channel's own event interface with a reference added for the caller to release.
    IFdtCommunicationEvents* GetCommunicationEvents() override;
    // In and out: an existing string is freed, so the variable must start as null or a valid BSTR.
    // It is null after a failure, and after success the caller frees it.
    bool GetProtocolId(BSTR* protocolId) override;
    // Handles its string as GetProtocolId does, and fails when that method finds no id or there is
    // no business object.
    bool GetVfdTag(BSTR* vfdTag) override;
    bool ParseBtmConnectRequest(OrvFDT::ConnectedClientBusInfo* context, BSTR request) override;
    bool BuildBtmConnectResponse(OrvFDT::ConnectedClientBusInfo* context, BSTR* answer, BSTR reference) override;
    bool ParseBtmDisconnectRequest(OrvFDT::ConnectedClientBusInfo* context, BSTR request, BSTR* reference) override;
    bool BuildBtmDisconnectResponse(OrvFDT::ConnectedClientBusInfo* context, BSTR* answer, BSTR reference) override;
    bool ParseBtmTransactionRequest(OrvFDT::ConnectedClientBusInfo* context, BSTR request,
                                    IXMLBTMCommunication** document, IXMLDOMNode** service,
                                    CommunicationContent* content, BSTR* reference) override;
    bool BuildBtmTransactionResponse(OrvFDT::ConnectedClientBusInfo* context, BSTR* answer, IXMLDOMNode* service,
                                     CommunicationContent content, BSTR reference) override;
    bool BuildBtmCommunicationError(OrvFDT::ConnectedClientBusInfo* context, BSTR* answer) override;
    bool GetBtmCommunicationReference(BSTR request, BSTR* reference) override;
    bool AcceptParentResponse(BSTR response) override;
    bool ParseFFH1SequenceBegin(BSTR xml, BSTR* reference, LONG* sequenceTime, LONG* delayTime) override;
    // The implementation agrees to any pair of times.
    bool AcceptSequenceTimes(LONG sequenceTime, LONG delayTime) override;
    bool AcceptClient(OrvFDT::ConnectedClientBusInfo* client, BSTR reference) override;
    bool GetFFH1CommunicationInfo(BSTR xml, BSTR* reference, CommunicationContent* content) override;
    // Points to the channel itself, without a reference; it must not be deleted or used after the
    // channel is gone.
    CWindow* GetMsgWindow() override;

    // The tag and index the last connect request left.
    BSTR KeptTag() const { return m_bstrTag; }
    // Returned by value, whereas KeptTag returns the member's own string, which the caller must
    // neither free nor keep beyond the channel's next change to it.
    LONG KeptIndex() const { return m_lIndex; }

private:
    // Called from the message map for kGatewayMsgResponse; the work is done by the gateway's
    // handler.
    LRESULT OnCommunicationResponse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Null without a business object. GetSupportedProtocolList uses the pointer without releasing
    // it.
    IXMLManager* XMLManager();
    // True only for the bus category bcFFH1; a channel without a business object counts as not
    // fieldbus.
    bool IsFieldbus();
};

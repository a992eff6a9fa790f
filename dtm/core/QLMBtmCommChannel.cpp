// The channel's records, identity, window, child channels and the answers of the gateway
// operations the transmitter does not use. The documents are in QLMBtmRelay.cpp.
#include "dtm/core/QLMBtmCommChannel.h"

#include "framework/channel/channeltext.h"
#include "framework/model/devbuscategory.h"
#include "platform/mfc/modulestate.h"

using OrvFDT::channel::Narrow;

// Both record destructors override a virtual one in their base, so deleting a record through the
// base pointer that the Create methods below return still runs the right one.
CBtmDevice::~CBtmDevice() = default;
CBtmXferRequestBusInfo::~CBtmXferRequestBusInfo() = default;

LRESULT CQLMBtmCommChannel::OnCommunicationResponse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // Set before the forward and not after it, so that a value the gateway's handler may write
    // there is not overwritten.
    handled = TRUE;
    return OnGatewayCommunicationResponse(msg, wParam, lParam, handled);
}

// ---- steps the transmitter leaves to the framework, and checks it does not make

bool CQLMBtmCommChannel::TakeOverConnectRequest(IFdtCommunicationEvents*, BSTR) { return false; }
// Returning false has no side effect here: the string is neither read nor freed and stays the
// caller's.
bool CQLMBtmCommChannel::TakeOverAbort(BSTR) { return false; }
bool CQLMBtmCommChannel::TakeOverDisconnectRequest(BSTR, BSTR) { return false; }
bool CQLMBtmCommChannel::TakeOverTransactionRequest(BSTR, BSTR) { return false; }

// Declining still ends the sink's reference: a sink that is not null is released before the method
// returns false. A caller therefore has to pass a reference that is meant to be given up here.
bool CQLMBtmCommChannel::TakeOverSequenceRequest(OrvFDT::ConnectedClientBusInfo*, CString, LONG,
                                                 IFdtCommunicationEvents* sink)
{
    if (sink)
        sink->Release();
    return false;
}

// The out string is not written, so after false the caller has no answer to read from it.
bool CQLMBtmCommChannel::TakeOverSupportedProtocols(OrvFDT::DTMBO*, BSTR, BSTR*) { return false; }

bool CQLMBtmCommChannel::TakeOverRequestService(OrvFDT::XferRequestBusInfo*, CommunicationContent, IXMLDOMNode* service)
{
    // The node's reference is given up although the service is declined; TakeOverResponseService
    // treats its node the same way.
    if (service)
        service->Release();
    return false;
}

bool CQLMBtmCommChannel::TakeOverParentConnectResponse(OrvFDT::ConnectedClientBusInfo*, BSTR, BSTR) { return false; }

bool CQLMBtmCommChannel::TakeOverResponseService(OrvFDT::XferRequestBusInfo*, IXMLDOMNode* service, CommunicationContent)
{
    if (service)
        service->Release();
    return false;
}

bool CQLMBtmCommChannel::TakeOverClientAnswer(OrvFDT::ConnectedClientBusInfo*, BSTR, IFdtCommunicationEvents* sink)
{
    if (sink)
        sink->Release();
    return false;
}

bool CQLMBtmCommChannel::TakeOverParentDisconnectResponse(OrvFDT::ConnectedClientBusInfo*, BSTR, BSTR) { return false; }

bool CQLMBtmCommChannel::TakeOverParentAbort(BSTR)
{
    // Switches MFC to this module's state until the method returns, when the former state comes
    // back.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return false;
}

bool CQLMBtmCommChannel::TakeOverParentTransactionResponse(OrvFDT::XferRequestBusInfo*, BSTR) { return false; }
// The Accept answers from here to AcceptClient say yes without looking at their arguments. A limit
// on what the device takes would have to be put into one of them.
bool CQLMBtmCommChannel::AcceptConnectRequest(CString) { return true; }
bool CQLMBtmCommChannel::AcceptDisconnectRequest(CString) { return true; }
bool CQLMBtmCommChannel::AcceptTransactionRequest(CString) { return true; }
bool CQLMBtmCommChannel::AcceptSequenceRequest(CString) { return true; }
bool CQLMBtmCommChannel::AcceptParentResponse(BSTR) { return true; }
bool CQLMBtmCommChannel::AcceptSequenceTimes(LONG, LONG) { return true; }
bool CQLMBtmCommChannel::AcceptClient(OrvFDT::ConnectedClientBusInfo*, BSTR) { return true; }

// ---- the channel's own interfaces

OrvFDT::DTMBO* CQLMBtmCommChannel::GetBO() { return DTMBOChannel::GetBO(); }

// This and the following forwarders give an interface method a name that carries its interface.
// The cast selects the interface whose method is meant, the call lands on this same object, and
// arguments and HRESULT pass through unchanged.
HRESULT CQLMBtmCommChannel::IOrvScan_OrvScanRequest(VARIANT_BOOL* done)
{
    return static_cast<IOrvScan*>(this)->OrvScanRequest(done);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_Abort(BSTR communicationReference, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->Abort(communicationReference, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId,
                                                             BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->ConnectRequest(callback, invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->DisconnectRequest(invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->TransactionRequest(invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_GetSupportedProtocols(BSTR* result)
{
    return static_cast<IFdtCommunication*>(this)->GetSupportedProtocols(result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->SequenceBegin(invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->SequenceStart(invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtCommunication_SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return static_cast<IFdtCommunication*>(this)->SequenceEnd(invokeId, request, result);
}

HRESULT CQLMBtmCommChannel::IFdtChannelSubTopology_ScanRequest(BSTR protocolId, BSTR* result)
{
    return static_cast<IFdtChannelSubTopology*>(this)->ScanRequest(protocolId, result);
}

HRESULT CQLMBtmCommChannel::IFdtChannelSubTopology_ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result)
{
    return static_cast<IFdtChannelSubTopology*>(this)->ValidateAddChild(childInformation, result);
}

HRESULT CQLMBtmCommChannel::IFdtChannelSubTopology_ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result)
{
    return static_cast<IFdtChannelSubTopology*>(this)->ValidateRemoveChild(systemTag, result);
}

// Unlike the two Validate forwarders, this one and the next have no result flag; the HRESULT is
// their whole answer.
HRESULT CQLMBtmCommChannel::IFdtChannelSubTopology_OnAddChild(BSTR systemTag)
{
    return static_cast<IFdtChannelSubTopology*>(this)->OnAddChild(systemTag);
}

HRESULT CQLMBtmCommChannel::IFdtChannelSubTopology_OnRemoveChild(BSTR systemTag)
{
    return static_cast<IFdtChannelSubTopology*>(this)->OnRemoveChild(systemTag);
}

IFdtCommunicationEvents* CQLMBtmCommChannel::GetCommunicationEvents()
{
    IFdtCommunicationEvents* events = static_cast<IFdtCommunicationEvents*>(this);
    // The returned pointer carries its own reference, which the caller must release. Without this
    // AddRef that release would take away a reference held by someone else.
    events->AddRef();
    return events;
}

// The window is a base of the channel itself. No reference is taken, so the pointer is good only
// as long as the channel lives.
CWindow* CQLMBtmCommChannel::GetMsgWindow() { return static_cast<CWindow*>(this); }

// ---- records

OrvFDT::XferRequestBusInfo* CQLMBtmCommChannel::CreateXferRequestBusInfo() { return new CBtmXferRequestBusInfo; }
OrvFDT::ConnectedClientBusInfo* CQLMBtmCommChannel::CreateConnectedClientBusInfo() { return new CBtmDevice; }

// ---- communication state and protocols

bool CQLMBtmCommChannel::CanCommunicate()
{
    OrvFDT::DTMBO* bo = GetBO();
    return bo && bo->CanCommunicate();
}

// Not the negation of CanCommunicate: without a business object both return false, so a caller can
// tell "offline" from "no business object".
bool CQLMBtmCommChannel::CannotCommunicate()
{
    OrvFDT::DTMBO* bo = GetBO();
    return bo && !bo->CanCommunicate();
}

IXMLManager* CQLMBtmCommChannel::XMLManager()
{
    OrvFDT::DTMBO* bo = GetBO();
    return bo ? bo->GetXMLManager() : nullptr;
}

bool CQLMBtmCommChannel::IsFieldbus()
{
    OrvFDT::DTMBO* bo = GetBO();
    return bo && bo->buscategory() == bcFFH1;
}

bool CQLMBtmCommChannel::GetProtocolId(BSTR* protocolId)
{
    if (!protocolId)
        return false;
    // The old value is freed first, so the caller must pass in null or a valid BSTR, never an
    // uninitialised pointer. Clearing it then makes every later failure leave null.
    SysFreeString(*protocolId);
    *protocolId = nullptr;
    const OrvFDT::DevParam* param = GetDevParam();
    // A VARIANT is a union, so bstrVal may be read only after the type has been checked.
    if (!param || param->temporaryvalue().vt != VT_BSTR)
        return false;
    CComBSTR copy;
    // The caller gets a copy it must free; the parameter keeps its own string.
    if (!OrvFDT::channel::CopyText(param->temporaryvalue().bstrVal, copy))
        return false;
    *protocolId = copy.Detach();
    return true;
}

bool CQLMBtmCommChannel::GetVfdTag(BSTR* vfdTag)
{
    if (!vfdTag)
        return false;
    SysFreeString(*vfdTag);
    *vfdTag = nullptr;
    CComBSTR id;
    OrvFDT::DTMBO* bo = GetBO();
    // The tag is looked up by protocol id, so without an id there is nothing to ask for, and the
    // output stays null.
    if (!GetProtocolId(&id) || !bo)
        return false;
    CString tag;
    if (!bo->GetVfdTagFromProtocolID(bo->GetDDEngineDevHandle(), Narrow(id), tag))
        return false;
    *vfdTag = tag.AllocSysString();
    return *vfdTag != nullptr;
}

// Answers in one of two forms. A known category gives a list with that one entry, for example just
// bcFFH1. An unknown one leaves the list empty and puts a protocols document into the gateway's
// string instead. Both return true, so true does not mean that the list has entries.
bool CQLMBtmCommChannel::GetSupportedProtocolList(std::list<BusCategory>& protocols)
{
    protocols.clear();
    CComBSTR id;
    GetProtocolId(&id);
    const BusCategory category = OrvFDT::DevBusCategoryManager(Narrow(id)).buscategory();
    if (category != bcUnknown) {
        protocols.push_back(category);
        return true;
    }
    // A reference, not a copy: the assignment at the end fills the gateway's own string. Once it
    // has text, later calls stop here and do not build the document again.
    CString& kept = GetSupportedProtocolsXMLDoc();
    if (!kept.IsEmpty())
        return true;
    IXMLManager* manager = XMLManager();
    CComPtr<IXMLDtmProtocols> doc;
    if (!manager || FAILED(manager->newXMLDtmProtocols(&doc)) || !doc)
        return false;
    doc->SetClear();
    doc->SetProtocolString(id);
    // The document's text is read through a second interface of the same object. If that fails,
    // the kept string stays empty and the next call tries again.
    CComQIPtr<IXMLInfo> info(doc);
    CComBSTR xml;
    if (!info || FAILED(info->GetXML(&xml)))
        return false;
    kept = Narrow(xml);
    return true;
}

// ---- child channels

bool CQLMBtmCommChannel::CreateChildChannel(BSTR name, IFdtCommunication** channel)
{
    if (!channel)
        return false;
    *channel = nullptr;
    CComObject<CQLMBtmCommChannel>* child = nullptr;
    if (FAILED(CreateInstance(&child)) || !child)
        return false;
    // Holds the child through Init and QueryInterface, whatever their outcome.
    child->AddRef();
    OrvFDT::DTMBO* bo = GetBO();
    OrvFDT::DevParam* param = nullptr;
    // A null or empty name has length 0 and selects this channel's own parameter; another name is
    // looked up in the business object.
    if (bo)
        param = SysStringLen(name) ? bo->GetParameter(Narrow(name)) : GetDevParam();
    HRESULT hr = E_FAIL;
    if (param) {
        // Init comes before QueryInterface, so the caller never receives a channel without its
        // parameter and business object.
        child->DTMBOChannel::Init(param, bo);
        hr = child->QueryInterface(IID_IFdtCommunication, reinterpret_cast<void**>(channel));
    }
    // Gives up the reference taken above. After success the one from QueryInterface remains and
    // belongs to the caller (+1 +1 -1); after a failure none of the two is left (+1 -1) and the
    // output is null.
    child->Release();
    return SUCCEEDED(hr);
}

/*
 * Relays client requests to the business object's channel and brings that channel's answers back
 * to the client that asked. A connect or disconnect marks the client's entry with a fresh invoke
 * id and a transaction adds a transfer entry with its own; the response handlers find the entry by
 * that id, build the client's answer and post it. Sequence requests pass straight through without
 * an entry. The entry is stored before the parent channel is called, because the answer may arrive
 * inside that call, and it is searched for again afterwards. The methods share the client list,
 * the transfer list and the serial flag that lets one connect run at a time.
 */
#include "framework/channel/dtmbogatewaychannel.h"

#include <string>

#include "framework/bo/dtmbo.h"
#include "framework/channel/channeltext.h"

namespace OrvFDT {

using channel::Narrow;
using channel::XmlText;

// One entry per client, from its connect until it is dropped. The state moves from Connecting to
// Connected to Disconnecting and never back; it also tells whether parentInvoke belongs to a
// connect or a disconnect, since both use that one field.
struct DTMBOGatewayChannel::Client {
    enum class State { Connecting, Connected, Disconnecting };
    std::unique_ptr<ConnectedClientBusInfo> record;
    CComPtr<IFdtCommunicationEvents> sink;
    State state = State::Connecting;
    CComBSTR connectInvoke;     // the client's invoke id of its connect
    CComBSTR disconnectInvoke;  // and of its disconnect
    CComBSTR parentInvoke;      // of the connect or disconnect running on the parent channel
    // Empty until the parent's connect response has been read, so code that matches by reference
    // must rule out empty values.
    CComBSTR reference;         // of its FF H1 connection, which is also the client's
};

// One transaction waiting for the parent's response. The parent sees parentInvoke, while the
// client is answered under clientInvoke, so equal ids from two clients cannot be confused.
struct DTMBOGatewayChannel::Transfer {
    std::unique_ptr<XferRequestBusInfo> record;
    // Not owned. It stays valid because list nodes do not move and DropClient removes the
    // transfers of a client before the client itself.
    Client* client = nullptr;
    CComBSTR clientInvoke;
    CComBSTR parentInvoke;
};

namespace {

// A null BSTR has length 0 and therefore equals an empty one. Lengths are compared first, so the
// character comparison never reads past either string: lengths 3 and 4 give false without looking
// at a character.
bool SameText(BSTR a, BSTR b)
{
    const UINT n = SysStringLen(a);
    return n == SysStringLen(b) && std::char_traits<OLECHAR>::compare(a ? a : u"", b ? b : u"", n) == 0;
}

// Hands an interface with one reference to a callee that releases it.
template <class I>
I* Handed(I* p)
{
    if (p)
        p->AddRef();
    return p;
}

// An FF H1 request that 'fill' writes into a new document of the manager, handed to the business
// object's channel by 'send' (text, accepted flag); false when it cannot be made or is refused.
template <class Fill, class Send>
bool SendFieldbus(IFdtCommunication* parent, IXMLManager* manager, CommunicationContent content, Fill fill, Send send)
{
    // The manager, the document and its text must all succeed before 'send' runs, so 'send' may
    // use the parent without testing it for null.
    CComPtr<IXMLFFH1Communication> doc;
    if (!parent || !manager || FAILED(manager->newXMLFFH1Communication(content, &doc)) || !doc)
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT filled = fill(doc.p, &ok);
    CComBSTR text;
    // A COM success code is not enough: the document method must also set its flag. The same
    // double test is applied to the parent's call below.
    if (FAILED(filled) || ok != VARIANT_TRUE || !XmlText(doc, text))
        return false;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT sent = send(text.m_str, &accepted);
    // True means that the parent took the request, and its response may already have been handled
    // by now. On false the caller has to answer the client itself.
    return SUCCEEDED(sent) && accepted == VARIANT_TRUE;
}

}  // namespace

// The constructor and destructor are defined here because the lists hold Client and Transfer,
// which are incomplete types in the header.
DTMBOGatewayChannel::DTMBOGatewayChannel() = default;
DTMBOGatewayChannel::~DTMBOGatewayChannel() = default;

// Null without a business object. Callers put the result in a CComPtr, which holds a reference for
// the length of the parent call.
IFdtCommunication* DTMBOGatewayChannel::Parent()
{
    DTMBO* bo = GetBO();
    return bo ? bo->GetChannel() : nullptr;
}

IXMLManager* DTMBOGatewayChannel::Manager()
{
    DTMBO* bo = GetBO();
    return bo ? bo->GetXMLManager() : nullptr;
}

// Gives "gateway-1", then "gateway-2" and so on. Connects, disconnects and transactions draw from
// the same counter, so a response id points to one exchange.
CComBSTR DTMBOGatewayChannel::NextInvokeId() { return CComBSTR(("gateway-" + std::to_string(m_nextInvoke++)).c_str()); }

// The device is offered the answer first and gets its own reference to the sink. If it declines,
// the answer is queued for the client under the client's invoke id, not the parent's.
bool DTMBOGatewayChannel::AnswerClient(Client& client, AnswerKind kind, BSTR id, BSTR text)
{
    if (TakeOverClientAnswer(client.record.get(), text, Handed(client.sink.p)))
        return true;
    return PostAnswer(client.sink, kind, id, text);
}

bool DTMBOGatewayChannel::AnswerError(Client& client, AnswerKind kind, BSTR id)
{
    // Without the error document the client still gets its answer call: it must not wait forever.
    CComBSTR text;
    BuildBtmCommunicationError(client.record.get(), &text);
    return AnswerClient(client, kind, id, text);
}

// For a waiting connect that failed before it had a client entry: there is no record to give as
// context, so the error is built with null and goes straight to the sink.
void DTMBOGatewayChannel::AnswerError(IFdtCommunicationEvents* sink, AnswerKind kind, BSTR id)
{
    CComBSTR text;
    BuildBtmCommunicationError(nullptr, &text);
    PostAnswer(sink, kind, id, text);
}

// The transfers go first because they point at the client. They are discarded without an answer of
// their own, and a late response to one finds no entry and returns S_FALSE. The iterator and any
// pointer to the client are invalid afterwards.
void DTMBOGatewayChannel::DropClient(std::list<Client>::iterator it)
{
    Client* c = &*it;
    m_transfers.remove_if([c](const Transfer& t) { return t.client == c; });
    m_clients.erase(it);
    // Pairs with OnFirstClient in StartConnect, which runs when the list grows to one entry.
    if (m_clients.empty())
        OnLastClient();
}

DTMBOGatewayChannel::Client* DTMBOGatewayChannel::FindClient(BSTR reference)
{
    // Without this test an empty reference would match a client whose own reference is empty, as
    // SameText treats null and empty alike.
    if (!SysStringLen(reference))
        return nullptr;
    for (Client& c : m_clients)
        if (c.state == Client::State::Connected && SameText(c.reference, reference))
            return &c;
    return nullptr;
}

DTMBOGatewayChannel::Client* DTMBOGatewayChannel::ClientOfRequest(BSTR request)
{
    CComBSTR reference;
    if (!GetBtmCommunicationReference(request, &reference))
        return nullptr;
    return FindClient(reference);
}

// ---- connect ------------------------------------------------------------------------------------

HRESULT DTMBOGatewayChannel::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                            VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!callback || CannotCommunicate() || !HasMsgWindow())
        return S_OK;
    // The device's take-over comes before the accept check, so a request it handles itself is
    // neither checked nor queued here.
    if (TakeOverConnectRequest(callback, request)) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    if (!AcceptConnectRequest(Narrow(request)))
        return S_OK;
    Request r;
    r.sink = callback;
    // The request may run long after this call has returned, so it needs its own copies of both
    // strings.
    if (!channel::CopyText(invokeId, r.invokeId) || !channel::CopyText(request, r.text))
        return S_OK;
    // The kept tag belongs to the connect running until its answer is built.
    if (SerialRunning()) {
        // A queued connect counts as taken although it has not been parsed. If it later proves
        // unreadable, FinishConnect sends the error, since the result can no longer say so.
        QueueRequest(std::move(r));
        *result = VARIANT_TRUE;
        return S_OK;
    }
    if (StartConnect(r))
        *result = VARIANT_TRUE;
    return S_OK;
}

// True means that the client has been or will be answered, even when the parent refused the
// connect; false means that the request was unreadable and the caller must report it.
bool DTMBOGatewayChannel::StartConnect(const Request& request)
{
    // Parsing comes before the entry is added, so an unreadable request leaves the list and the
    // serial flag unchanged.
    std::unique_ptr<ConnectedClientBusInfo> record(CreateConnectedClientBusInfo());
    if (!record || !ParseBtmConnectRequest(record.get(), request.text))
        return false;
    Client& c = m_clients.emplace_back();
    c.record = std::move(record);
    c.sink = request.sink;
    c.connectInvoke = request.invokeId;
    c.parentInvoke = NextInvokeId();
    // A local copy, because the client entry may be gone by the time the parent's call returns.
    const CComBSTR parentInvoke = c.parentInvoke;
    // Set before the parent is called: an answer inside the call runs FinishConnect, which clears
    // the flag again.
    SetSerialRunning(true);
    if (m_clients.size() == 1)
        OnFirstClient();

    CComPtr<IFdtCommunication> parent(Parent());
    CComPtr<IFdtCommunicationEvents> events;
    // GetCommunicationEvents already gives a reference, so Attach takes it over without adding a
    // second one.
    events.Attach(GetCommunicationEvents());
    // The parent may answer inside the call: from here on the client is looked up again.
    const bool sent = SendFieldbus(
        parent, Manager(), ::ConnectRequest, [](IXMLFFH1Communication* doc, VARIANT_BOOL* ok) { return doc->SendConnectRequest(ok); },
        [&](BSTR text, VARIANT_BOOL* accepted) { return parent->ConnectRequest(events, parentInvoke, text, accepted); });
    if (!sent) {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            // State and id must both match. If the parent answered inside the call, the client is
            // no longer Connecting under this id, and it does not get a second answer.
            if (it->state == Client::State::Connecting && SameText(it->parentInvoke, parentInvoke)) {
                AnswerError(*it, AnswerKind::Connect, it->connectInvoke);
                DropClient(it);
                break;
            }
        }
        SetSerialRunning(false);
    }
    return true;
}

void DTMBOGatewayChannel::FinishConnect()
{
    SetSerialRunning(false);
    Request next;
    // The flag is tested on each round because StartConnect may leave it set or cleared. Say three
    // connects wait: the first is unreadable and gets the error here, the second is refused by the
    // parent and answered in StartConnect, the third is accepted and keeps the flag set, which
    // ends the loop.
    while (!SerialRunning() && TakeWaiting(next))
        if (!StartConnect(next))
            AnswerError(next.sink, AnswerKind::Connect, next.invokeId);
}

// Fills 'answer' when the response is accepted, is a connect response and carries a reference.
// Otherwise false, and the caller sends the error.
bool DTMBOGatewayChannel::BuildConnectAnswer(Client& client, BSTR response, CComBSTR& answer)
{
    CComBSTR reference;
    CommunicationContent content = CommError;
    if (!AcceptParentResponse(response) || !GetFFH1CommunicationInfo(response, &reference, &content) ||
        content != ConnectResponse || !reference.Length())
        return false;
    // Stored before the answer is built: if building fails, the caller sees the reference and can
    // abort the connection the parent has already opened.
    client.reference = reference;
    return BuildBtmConnectResponse(client.record.get(), &answer, reference);
}

HRESULT DTMBOGatewayChannel::OnConnectResponse(BSTR invokeId, BSTR response)
{
    // Keeps the channel alive through its events interface until the method returns, even if a
    // callee gives up the last outside reference.
    CComPtr<IFdtCommunicationEvents> self;
    self.Attach(GetCommunicationEvents());
    auto it = m_clients.begin();
    // Looks for the connecting client under the parent's invoke id. A repeated or unknown response
    // finds none and returns S_FALSE without changing anything.
    while (it != m_clients.end() && !(it->state == Client::State::Connecting && SameText(it->parentInvoke, invokeId)))
        ++it;
    if (it == m_clients.end())
        return S_FALSE;
    // The device has dealt with the response, so no answer is made here, but the entry still goes
    // and the next waiting connect still gets its turn.
    if (TakeOverParentConnectResponse(it->record.get(), invokeId, response)) {
        DropClient(it);
        FinishConnect();
        return S_OK;
    }
    CComBSTR answer;
    if (BuildConnectAnswer(*it, response, answer)) {
        // Connected before the answer goes out, so that a request carrying the new reference is
        // found by FindClient.
        it->state = Client::State::Connected;
        AnswerClient(*it, AnswerKind::Connect, it->connectInvoke, answer);
    } else {
        // A connection the parent made for a client that cannot be answered is not kept open.
        if (it->reference.Length()) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (CComPtr<IFdtCommunication> parent = Parent())
                parent->Abort(it->reference, &ok);
        }
        AnswerError(*it, AnswerKind::Connect, it->connectInvoke);
        DropClient(it);
    }
    // Runs after the answer is built and on both paths; without it the serial flag would stay set
    // and the waiting connects would never start.
    FinishConnect();
    return S_OK;
}

// ---- disconnect and abort -----------------------------------------------------------------------

HRESULT DTMBOGatewayChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!HasMsgWindow())
        return S_OK;
    if (TakeOverDisconnectRequest(invokeId, request)) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    if (!AcceptDisconnectRequest(Narrow(request)))
        return S_OK;
    Client* c = ClientOfRequest(request);
    CComBSTR reference;
    // The reference is read twice, once to find the client and once with the client's record as
    // context, and both readings must agree before the device is asked to accept.
    if (!c || !ParseBtmDisconnectRequest(c->record.get(), request, &reference) || !SameText(reference, c->reference) ||
        !AcceptClient(c->record.get(), reference))
        return S_OK;
    // Copied before the state changes, so a failed copy leaves the client Connected and the
    // request simply refused.
    if (!channel::CopyText(invokeId, c->disconnectInvoke))
        return S_OK;
    // From here on FindClient skips this client, but aborts from either side still reach it, and
    // its pending transfers can still be answered until it is dropped.
    c->state = Client::State::Disconnecting;
    c->parentInvoke = NextInvokeId();
    const CComBSTR parentInvoke = c->parentInvoke;
    *result = VARIANT_TRUE;

    CComPtr<IFdtCommunication> parent(Parent());
    const bool sent = SendFieldbus(
        parent, Manager(), ::DisconnectRequest,
        [&](IXMLFFH1Communication* doc, VARIANT_BOOL* ok) { return doc->SendDisconnectRequest(reference, ok); },
        [&](BSTR text, VARIANT_BOOL* accepted) { return parent->DisconnectRequest(parentInvoke, text, accepted); });
    if (sent)
        return S_OK;
    // The result already says taken, so a refused disconnect must still end: the parent connection
    // is aborted, the client gets the error and the entry goes. An entry already answered inside
    // the call is not found again.
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->state == Client::State::Disconnecting && SameText(it->parentInvoke, parentInvoke)) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (parent)
                parent->Abort(it->reference, &ok);
            AnswerError(*it, AnswerKind::Disconnect, it->disconnectInvoke);
            DropClient(it);
            break;
        }
    }
    return S_OK;
}

HRESULT DTMBOGatewayChannel::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    CComPtr<IFdtCommunicationEvents> self;
    self.Attach(GetCommunicationEvents());
    auto it = m_clients.begin();
    while (it != m_clients.end() &&
           !(it->state == Client::State::Disconnecting && SameText(it->parentInvoke, invokeId)))
        ++it;
    if (it == m_clients.end())
        return S_FALSE;
    if (!TakeOverParentDisconnectResponse(it->record.get(), invokeId, response)) {
        CComBSTR reference, answer;
        CommunicationContent content = CommError;
        // The answer carries the client's stored reference; the one read from the response is not
        // passed on.
        if (AcceptParentResponse(response) && GetFFH1CommunicationInfo(response, &reference, &content) &&
            content == DisconnectResponse && BuildBtmDisconnectResponse(it->record.get(), &answer, it->reference))
            AnswerClient(*it, AnswerKind::Disconnect, it->disconnectInvoke, answer);
        else
            AnswerError(*it, AnswerKind::Disconnect, it->disconnectInvoke);
    }
    // The client goes whatever the outcome, so it cannot use the connection again even after an
    // error answer.
    DropClient(it);
    return S_OK;
}

// Ends a connection at the client's wish. Success is reported once the entry is found and dropped,
// whatever the parent's own abort returned; an unknown reference leaves the result false with
// S_OK.
HRESULT DTMBOGatewayChannel::Abort(BSTR communicationReference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (TakeOverAbort(communicationReference)) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        // A connecting client has no reference yet, and the length test stops an empty argument
        // from matching.
        if (it->state != Client::State::Connecting && SameText(it->reference, communicationReference) &&
            it->reference.Length()) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (CComPtr<IFdtCommunication> parent = Parent())
                parent->Abort(it->reference, &ok);
            DropClient(it);
            *result = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

HRESULT DTMBOGatewayChannel::OnAbort(BSTR communicationReference)
{
    CComPtr<IFdtCommunicationEvents> self;
    self.Attach(GetCommunicationEvents());
    if (TakeOverParentAbort(communicationReference))
        return S_OK;
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->state != Client::State::Connecting && it->reference.Length() &&
            SameText(it->reference, communicationReference)) {
            // An abort has no document, so the text is null and the reference stands in the place
            // of the invoke id. This comes before the drop, which destroys the sink and the
            // reference.
            AnswerClient(*it, AnswerKind::Abort, it->reference, nullptr);
            DropClient(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

// ---- transactions -------------------------------------------------------------------------------

HRESULT DTMBOGatewayChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (CannotCommunicate() || !HasMsgWindow())
        return S_OK;
    if (TakeOverTransactionRequest(invokeId, request)) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    if (!AcceptTransactionRequest(Narrow(request)))
        return S_OK;
    Client* c = ClientOfRequest(request);
    if (!c || !AcceptClient(c->record.get(), c->reference))
        return S_OK;
    std::unique_ptr<XferRequestBusInfo> record(CreateXferRequestBusInfo());
    CComPtr<IXMLBTMCommunication> btm;
    CComPtr<IXMLDOMNode> service;
    CommunicationContent content = CommError;
    CComBSTR reference;
    // The service node is checked as well as the return value, because it is what gets relayed.
    if (!record || !ParseBtmTransactionRequest(c->record.get(), request, &btm, &service, &content, &reference) ||
        !service)
        return S_OK;
    Transfer t;
    if (!channel::CopyText(invokeId, t.clientInvoke))
        return S_OK;
    *result = VARIANT_TRUE;
    // Taken already, so the client sees success. When the device keeps the service to itself, no
    // transfer is stored and nothing is sent to the parent.
    if (TakeOverRequestService(record.get(), content, Handed(service.p)))
        return S_OK;
    t.record = std::move(record);
    t.client = c;
    t.parentInvoke = NextInvokeId();
    const CComBSTR parentInvoke = t.parentInvoke;
    // Stored before the send, so that a response arriving inside the parent's call finds its
    // transfer.
    m_transfers.push_back(std::move(t));

    CComPtr<IFdtCommunication> parent(Parent());
    // Copied because the client may be dropped while the parent's call runs.
    const CComBSTR clientReference = c->reference;
    const bool sent = SendFieldbus(
        parent, Manager(), DataExchangeRequest,
        [&](IXMLFFH1Communication* doc, VARIANT_BOOL* ok) {
            return doc->SendTransactionRequest(service, content, clientReference, ok);
        },
        [&](BSTR text, VARIANT_BOOL* accepted) { return parent->TransactionRequest(parentInvoke, text, accepted); });
    if (sent)
        return S_OK;
    // If the client was dropped or the transfer answered during the call, no entry matches and
    // nothing more is sent; otherwise the client gets the error under its own invoke id.
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if (SameText(it->parentInvoke, parentInvoke)) {
            AnswerError(*it->client, AnswerKind::Transaction, it->clientInvoke);
            m_transfers.erase(it);
            break;
        }
    }
    return S_OK;
}

// Has three outcomes: false asks the caller for an error answer, true with text gives the answer
// to send, and true with a null answer means that the device took the service and nothing is to be
// sent.
bool DTMBOGatewayChannel::BuildTransactionAnswer(Transfer& transfer, BSTR response, CComBSTR& answer)
{
    CComBSTR reference;
    CommunicationContent content = CommError;
    if (!AcceptParentResponse(response) || !GetFFH1CommunicationInfo(response, &reference, &content) ||
        content != DataExchangeResponse)
        return false;
    CString referenceText;
    CComPtr<IXMLInfo> info;
    // The first reading above gives the kind of document; this one gives an object from which the
    // service node can be taken.
    if (!ParseFFH1Communication(Narrow(response), referenceText, &info))
        return false;
    CComQIPtr<IXMLFFH1Communication> doc(info);
    CComPtr<IXMLDOMNode> service;
    CommunicationContent serviceContent = CommError;
    CComBSTR serviceReference;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (!doc || FAILED(doc->RecvTransactionResponse(&service, &serviceContent, &serviceReference, &ok)) || !ok ||
        !service)
        return false;
    if (TakeOverResponseService(transfer.record.get(), Handed(service.p), serviceContent)) {
        answer.Attach(nullptr);
        return true;
    }
    return BuildBtmTransactionResponse(transfer.client->record.get(), &answer, service, serviceContent,
                                       transfer.client->reference);
}

HRESULT DTMBOGatewayChannel::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    CComPtr<IFdtCommunicationEvents> self;
    self.Attach(GetCommunicationEvents());
    auto it = m_transfers.begin();
    // The id alone is enough here, as transfers have no state; connects and disconnects are kept
    // in the other list.
    while (it != m_transfers.end() && !SameText(it->parentInvoke, invokeId))
        ++it;
    if (it == m_transfers.end())
        return S_FALSE;
    if (!TakeOverParentTransactionResponse(it->record.get(), response)) {
        CComBSTR answer;
        if (!BuildTransactionAnswer(*it, response, answer))
            AnswerError(*it->client, AnswerKind::Transaction, it->clientInvoke);
        else if (answer.m_str)
            AnswerClient(*it->client, AnswerKind::Transaction, it->clientInvoke, answer);
    }
    // Erased after the answer, which needs the transfer's client and invoke id, and also when the
    // device handled the response itself.
    m_transfers.erase(it);
    return S_OK;
}

// ---- sequences ----------------------------------------------------------------------------------

HRESULT DTMBOGatewayChannel::Sequence(GatewaySequenceKind kind, BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (CannotCommunicate() || !AcceptSequenceRequest(Narrow(request)))
        return S_OK;
    CComBSTR reference;
    if (kind == kSequenceBegin) {
        LONG sequenceTime = 0, delayTime = 0;
        // A begin document also carries two times, which the device may turn down before the
        // client is looked up.
        if (!ParseFFH1SequenceBegin(request, &reference, &sequenceTime, &delayTime) ||
            !AcceptSequenceTimes(sequenceTime, delayTime))
            return S_OK;
    } else {
        CommunicationContent content = CommError;
        if (!GetFFH1CommunicationInfo(request, &reference, &content) ||
            content != (kind == kSequenceStart ? ::SequenceStart : ::SequenceEnd))
            return S_OK;
    }
    // The reference must belong to a connected client, so a sequence cannot run on a connection
    // this channel does not hold in that state.
    Client* c = FindClient(reference);
    if (!c || !AcceptClient(c->record.get(), reference))
        return S_OK;
    if (TakeOverSequenceRequest(c->record.get(), Narrow(request), kind, Handed(c->sink.p))) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    CComPtr<IFdtCommunication> parent(Parent());
    if (!parent)
        return S_OK;
    // The client's invoke id and document go on unchanged, and the parent's return code and result
    // become the client's.
    switch (kind) {
    case kSequenceBegin: return parent->SequenceBegin(invokeId, request, result);
    case kSequenceStart: return parent->SequenceStart(invokeId, request, result);
    case kSequenceEnd: return parent->SequenceEnd(invokeId, request, result);
    }
    return S_OK;
}

HRESULT DTMBOGatewayChannel::SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Sequence(kSequenceBegin, invokeId, request, result);
}

HRESULT DTMBOGatewayChannel::SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Sequence(kSequenceStart, invokeId, request, result);
}

HRESULT DTMBOGatewayChannel::SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return Sequence(kSequenceEnd, invokeId, request, result);
}

// ---- protocols and the window -------------------------------------------------------------------

HRESULT DTMBOGatewayChannel::GetSupportedProtocols(BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // There are three sources in order: the device's own answer, the kept document when the
    // category list is empty, and a new document built from the list.
    DTMBO* bo = GetBO();
    CComBSTR id;
    GetProtocolId(&id);
    if (TakeOverSupportedProtocols(bo, id, result))
        return S_OK;
    std::list<BusCategory> protocols;
    if (!GetSupportedProtocolList(protocols))
        return E_FAIL;
    if (protocols.empty()) {
        const CString& kept = GetSupportedProtocolsXMLDoc();
        if (kept.IsEmpty())
            return E_FAIL;
        *result = kept.AllocSysString();
        return *result ? S_OK : E_OUTOFMEMORY;
    }
    CComPtr<IXMLDtmProtocols> doc;
    IXMLManager* manager = Manager();
    if (!manager || FAILED(manager->newXMLDtmProtocols(&doc)) || !doc)
        return E_FAIL;
    doc->SetClear();
    // The first category that fails ends the call with its error code, and the result stays null
    // instead of naming part of the protocols.
    for (BusCategory bc : protocols)
        if (HRESULT hr = doc->SetProtocol(bc); FAILED(hr))
            return hr;
    CComBSTR text;
    if (!XmlText(doc, text))
        return E_FAIL;
    *result = text.Detach();
    return S_OK;
}

LRESULT DTMBOGatewayChannel::OnGatewayCommunicationResponse(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // A client may release the channel in its answer call.
    CComPtr<IFdtCommunicationEvents> self;
    self.Attach(GetCommunicationEvents());
    // One message delivers one answer. With none waiting, the message is marked as not handled so
    // that other handlers may have it.
    if (!DeliverNextAnswer())
        handled = FALSE;
    return 0;
}

}  // namespace OrvFDT

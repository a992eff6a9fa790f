/*
 * Runs exchanges with a device over a channel that answers through callbacks, while callers see
 * plain blocking calls. A transfer opens a Scope, checks readiness, plans which commands carry the
 * wanted parameters, and sends them through HartCommand or FieldbusAccess. Both go through Send,
 * which files the request under an id and serves window messages in Wait until TakeAnswer has
 * stored the answer. Decoded replies gather in a Scratch and reach the parameter cache in Commit.
 * Served messages can replace the channel or end the engine meanwhile, which Send reports as
 * Cleared.
 */
#include "framework/comm/devcomm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "framework/comm/devcodec.h"
#include "framework/comm/devcomm_internal.h"
#include "framework/comm/devreadcover.h"
#include "framework/model/devcmdset.h"
#include "framework/xml/xmlcore.h"
#include "framework/xml/xmlffh1blocks.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/win32/clock.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"

namespace OrvFDT {

namespace {

constexpr BYTE kRcBusy = 32;
constexpr BYTE kRcDelayedInitiated = 33;
constexpr BYTE kRcDelayedRunning = 34;
// Fieldbus service errors: class 2 (resource) code 1 is "busy, try again".
constexpr BYTE kFFClassResource = 2;

uint64_t NowMs() { return orvplat::GetClock().MonotonicMs(); }

CString Utf8(BSTR s) { return CString(orvplat::Utf8FromBstr(s).c_str()); }

template <class I>
bool TextOf(I* doc, CComBSTR& out)
{
    CComQIPtr<IXMLInfo> info(doc);
    BSTR text = nullptr;
    if (!info || FAILED(info->GetXML(&text)) || !text)
        return false;
    // GetXML hands over a string the caller must free; Attach takes ownership without another
    // copy.
    out.Attach(text);
    return true;
}

template <class I>
bool Load(I* doc, BSTR text)
{
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Both results count: a call that succeeds but reports VARIANT_FALSE has not loaded the
    // document.
    return info && SUCCEEDED(info->LoadXML(text, &ok)) && ok == VARIANT_TRUE;
}

const char* CommErrorName(FDTCommunicationError e)
{
    switch (e) {
    case fdtCEabort: return "the connection was aborted";
    case fdtCEbusy: return "the channel is busy";
    case fdtCEinvalidCommunicationReference: return "the connection is not known to the channel";
    case fdtCEnoConnection: return "no connection to the device";
    case fdtCEtimeout: return "the device did not answer";
    default: return "the answer was damaged";
    }
}

// Errors worth a repeat: the device may answer the next time.
bool Transient(FDTCommunicationError e) { return e == fdtCEtimeout || e == fdtCEunknownError || e == fdtCEbusy; }

// A channel's communication-error document: the error and the text to show for it (the
// channel's own description, else one of the error).
struct ChannelError {
    FDTCommunicationError code = fdtCEunknownError;
    CString text;
};

template <class I>
ChannelError ReadChannelError(I* doc)
{
    ChannelError e;
    BSTR tag = nullptr, descriptor = nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->RecvCommunicationError(&tag, &descriptor, &e.code, &ok);
    // The text is copied out before the strings are freed. A channel that gives no description
    // leaves it empty, and the name of the error code takes its place.
    e.text = Utf8(descriptor);
    SysFreeString(tag);
    SysFreeString(descriptor);
    if (e.text.IsEmpty())
        e.text = CommErrorName(e.code);
    return e;
}

// The transport status of a failed exchange: a silent or lost device is no communication.
DWORD TransportOf(FDTCommunicationError e)
{
    // Other errors keep the channel's own code in the status, combined with kCommTransportChannel,
    // so the caller can still tell which one it was.
    return e == fdtCEtimeout || e == fdtCEnoConnection || e == fdtCEabort ? kCommTransportNone
                                                                           : kCommTransportChannel | static_cast<DWORD>(e);
}

// A frame's data bytes for the trace, in hexadecimal.
CString HexBytes(const std::vector<BYTE>& bytes)
{
    CString text;
    text.Format("%u data bytes", static_cast<unsigned>(bytes.size()));
    if (!bytes.empty()) {
        std::string hex;
        // Room for a blank, two digits and the terminating zero. The bytes 0A and FF give "2 data
        // bytes: 0A FF".
        char b[4];
        for (BYTE v : bytes) {
            std::snprintf(b, sizeof b, " %02X", static_cast<unsigned>(v));
            hex += b;
        }
        text += ":" + CString(hex);
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- helpers

struct DevComm::Reply {
    BYTE responseCode = 0;
    BYTE deviceStatus = 0;
    std::vector<BYTE> request;  // what was sent, for the device's decode of special parameters
    std::vector<BYTE> data;
};

// What a command takes besides parameter values. BuildRequest puts each member into the layout
// fields of its kind; a command sent without arguments gets zeros there and no data bytes.
struct DevComm::CommandArgs {
    int function = 0;
    BYTE option = 0;
    float value = 0;
    DWORD address = 0;
    int length = 0;
    int mode = 0;
    // Borrowed from the caller and read while the request is built; left null when memory is read.
    const BYTE* data = nullptr;
};

// The engine's own sink when it is given none: a COM object that hands the answers on while
// the engine lives.
class DevComm::OwnSink : public CComObjectRootEx<CComSingleThreadModel>,
                         public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100> {
public:
    BEGIN_COM_MAP(OwnSink)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    DevComm* engine = nullptr;
    // The channel may hold its reference to the sink longer than the engine lives. The raw engine
    // pointer is used only after this flag has been found alive.
    std::weak_ptr<bool> alive;

    STDMETHODIMP OnAbort(BSTR reference) override { return Live() ? engine->OnAbort(reference) : S_OK; }
    STDMETHODIMP OnConnectResponse(BSTR id, BSTR r) override { return Live() ? engine->OnConnectResponse(id, r) : S_OK; }
    STDMETHODIMP OnDisconnectResponse(BSTR id, BSTR r) override
    {
        return Live() ? engine->OnDisconnectResponse(id, r) : S_OK;
    }
    STDMETHODIMP OnTransactionResponse(BSTR id, BSTR r) override
    {
        return Live() ? engine->OnTransactionResponse(id, r) : S_OK;
    }

private:
    bool Live() const
    {
        const std::shared_ptr<bool> a = alive.lock();
        return a && *a;
    }
};

// The flag is shared: code that waits or calls out keeps a copy, and can read it even after the
// engine itself is gone.
DevComm::DevComm(DevCmdSet& set) : m_set(set), m_alive(std::make_shared<bool>(true)) {}

DevComm::~DevComm()
{
    // Exchanges still waiting further up the stack hold a copy and give up; queued work and
    // the callbacks waiting for the end of it go unheard.
    *m_alive = false;
    m_idle.clear();
    m_jobs.clear();
    if (m_window) {
        // Unhooked first, so messages sent while the window is being destroyed find no engine in
        // WindowProc.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

// ---------------------------------------------------------------- running exchanges

DevComm::Scope::Scope(DevComm& comm, bool upload, Job* job) : m_comm(comm), m_alive(comm.m_alive)
{
    m_running.upload = upload;
    m_running.job = job;
    m_running.background = job != nullptr;
    // The list holds the address of a member of this Scope, so a Scope has to stay in place until
    // its destructor takes the entry out. The last entry is the innermost exchange.
    m_comm.m_running.push_back(&m_running);
}

// Ends an exchange in a fixed order: leave the list, report a cancellation, then either let queued
// work run or repeat the progress of the exchange outside this one.
DevComm::Scope::~Scope()
{
    if (!*m_alive)
        return;
    auto& running = m_comm.m_running;
    running.erase(std::remove(running.begin(), running.end(), &m_running), running.end());
    if (Cancelled() && m_comm.m_hooks.cancelled)
        m_comm.m_hooks.cancelled(m_running.upload);
    // The cancelled hook is the owner's code and may have ended the engine.
    if (!*m_alive)
        return;
    // Background turns give way to a running exchange, so the end of the outermost one has to
    // schedule them again.
    if (running.empty()) {
        m_comm.Schedule();
    } else if (const Running* outer = running.back(); outer->total > 0 && m_running.told) {
        // The exchange this one ran inside is still where it was.
        m_comm.Tell(outer->upload, outer->done, outer->total, false);
    }
}

bool DevComm::Scope::Cancelled() const
{
    return m_running.cancelled || (m_running.job && m_running.job->cancelled);
}

bool DevComm::CancelRequested() const
{
    if (m_running.empty())
        return false;
    // Looking at the innermost exchange is enough, because Cancel marks every running one: when
    // the inner exchange has ended, the outer finds its own mark.
    const Running* r = m_running.back();
    return r->cancelled || (r->job && r->job->cancelled);
}

void DevComm::Progress(bool upload, int done, int total, bool finished)
{
    if (!m_running.empty()) {
        Running& r = *m_running.back();
        // A finished exchange keeps no position. With total at 0, an exchange that ends inside it
        // later does not repeat old progress.
        r.done = finished ? 0 : done;
        r.total = finished ? 0 : total;
        r.told = true;
        // A step is told when its request goes out: it may wait for another exchange's answer.
        r.pending = !finished;
        // A step is held back and told by TellPending from Send; the finish goes straight to the
        // hook.
        if (r.pending)
            return;
    }
    Tell(upload, done, total, finished);
}

void DevComm::TellPending()
{
    // Sending again for a retry finds nothing pending, so a step is told once however often its
    // request is repeated.
    if (m_running.empty() || !m_running.back()->pending)
        return;
    Running& r = *m_running.back();
    r.pending = false;
    Tell(r.upload, r.done, r.total, false);
}

void DevComm::Tell(bool upload, int done, int total, bool finished)
{
    if (!m_hooks.progress)
        return;
    DevProgress p;
    p.upload = upload;
    // Taken from the innermost running exchange, so an owner can tell a queued read's progress
    // from that of a transfer it started itself.
    p.background = !m_running.empty() && m_running.back()->background;
    p.done = done;
    p.total = total;
    p.finished = finished;
    m_hooks.progress(p);
}

// Marks and returns; it does not interrupt. A running exchange notices the mark before its next
// request, so a wait for an answer that has begun goes on until the answer or the timeout.
bool DevComm::Cancel()
{
    if (!Busy())
        return false;
    for (Running* r : m_running)
        r->cancelled = true;
    for (auto& job : m_jobs)
        job->cancelled = true;
    Schedule();  // queued reads end at their next turn
    return true;
}

void DevComm::SetChannel(IFdtCommunication* channel, IFdtCommunicationEvents* sink)
{
    ++m_channelGeneration;  // exchanges waiting on the old channel give up
    m_answers.clear();
    // Requests sent to the old channel no longer hold back new ones; without this, the next Send
    // would wait for answers that are not coming.
    m_inFlight.clear();
    m_channel = channel;
    // The engine's sink is made once and used again for later channels. When a caller brings a
    // sink, that sink has to pass the answers on to the engine's On... methods, or requests run
    // into the timeout.
    if (!sink && channel) {
        if (!m_ownSink) {
            CComObject<OwnSink>* own = nullptr;
            if (SUCCEEDED(CComObject<OwnSink>::CreateInstance(&own))) {
                own->engine = this;
                own->alive = m_alive;
                m_ownSink = own;
            }
        }
        sink = m_ownSink;
    }
    m_sink = sink;
    if (!channel)
        Detach();
}

void DevComm::SetXMLManager(IXMLManager* manager) { m_manager = manager; }

bool DevComm::IsHartStyle() const { return m_set.buscategory() == bcHart || m_set.buscategory() == bcBeamlink2; }
bool DevComm::IsFieldbus() const { return m_set.buscategory() == bcFFH1; }

// A manager set from outside is used as it is; otherwise one is made for the set's bus at first
// need and kept.
bool DevComm::EnsureManager()
{
    if (m_manager)
        return true;
    XMLManagerOptions options;
    options.busCategory = m_set.buscategory();
    return SUCCEEDED(CreateXMLManager(options, &m_manager)) && m_manager;
}

// ---------------------------------------------------------------- status

void DevComm::Begin()
{
    // Sets the state of an exchange that has not got anywhere yet. Methods that end without
    // sending anything must call Succeed or Fail, or this status stays.
    m_code = kCommTransportNone;
    m_message.Empty();
}

// Returns false so that a method can leave with "return Fail(...)". The code also goes to the
// command set as its communication status.
bool DevComm::Fail(DWORD code, const CString& message)
{
    m_code = code;
    m_message = message;
    m_set.SetCommunicationStatus(static_cast<LONG>(code));
    return false;
}

// Leaves the message alone: HartCommand stores a device warning there just before it reports
// success.
bool DevComm::Succeed(DWORD code)
{
    m_code = code;
    m_set.SetCommunicationStatus(static_cast<LONG>(code));
    return true;
}

// Common entry check of the transfers. It also resets the status, so it comes before anything that
// reports. SendDeviceCommand and the memory functions use the description without a null test once
// this has passed.
bool DevComm::CheckReady(const char* what)
{
    Begin();
    if (!m_set.IsLoaded())
        return Fail(kCommTransportRequest, CString(what) + ": there is no device description.");
    if (!IsHartStyle() && !IsFieldbus())
        return Fail(kCommTransportRequest, CString(what) + ": the bus of this DTM has no device communication.");
    if (!m_channel || !m_connected)
        return Fail(kCommTransportNone, CString(what) + ": not connected to the transmitter.");
    if (!EnsureManager())
        return Fail(kCommTransportRequest, CString(what) + ": no communication documents can be made.");
    return true;
}

CString DevComm::CommandText(const DevCmd& cmd) const
{
    CString s;
    if (cmd.hasindex())
        s.Format("command %d (index %d)", cmd.number(), cmd.index());
    else
        s.Format("command %d", cmd.number());
    return s;
}

// ---------------------------------------------------------------- requests and answers

DevComm::Outcome DevComm::Send(RequestKind kind, const CComBSTR& request, CComBSTR& answer)
{
    CComPtr<IFdtCommunication> channel(m_channel);  // the frame may drop it while we wait
    if (!channel)
        return Outcome::Cleared;
    CString id;
    id.Format("devcomm-%llu", static_cast<unsigned long long>(m_nextInvoke++));
    const std::string key = id.GetString();
    // SetChannel and OnAbort raise the generation. A difference later on means that the connection
    // this request belonged to is gone, even when a new channel is already in place.
    const uint64_t generation = m_channelGeneration;
    std::shared_ptr<bool> alive = m_alive;
    // One transaction at a time: a request of an exchange that started while another waits
    // goes out once that one's answer is in (or overdue).
    if (!m_inFlight.empty()) {
        Wait(m_options.answerTimeoutMs, [&] {
            return !*alive || generation != m_channelGeneration || m_inFlight.empty();
        });
        if (!*alive || generation != m_channelGeneration)
            return Outcome::Cleared;
    }
    // Registered before the channel is called: the channel may answer inside the request call, and
    // TakeAnswer drops answers whose id is not waiting.
    m_waiting[key] = true;
    m_inFlight[key] = NowMs();
    // The progress hook runs the owner's code, which may end the engine; hence the test that
    // follows.
    TellPending();
    if (!*alive)
        return Outcome::Cleared;
    CComBSTR invoke(id.GetString());
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = E_FAIL;
    ++m_transactions;
    const char* const what = kind == RequestKind::Connect      ? "connect"
                             : kind == RequestKind::Disconnect ? "disconnect"
                                                               : "transaction";
    if (Tracing(traceCommDocuments))
        TraceDocument((CString(what) + " request").GetString(), request);
    switch (kind) {
    case RequestKind::Connect: hr = channel->ConnectRequest(m_sink, invoke, request, &ok); break;
    case RequestKind::Disconnect: hr = channel->DisconnectRequest(invoke, request, &ok); break;
    case RequestKind::Transaction: hr = channel->TransactionRequest(invoke, request, &ok); break;
    }
    if (!*alive)
        return Outcome::Cleared;
    // A refusal clears all three records, including an answer that may have come during the call.
    // An entry left in m_inFlight would make the next request wait for the whole timeout.
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        m_waiting.erase(key);
        m_answers.erase(key);
        m_inFlight.erase(key);
        return Outcome::Refused;
    }
    // Counts the sends now waiting for an answer, which can be nested when a served message starts
    // another exchange.
    ++m_depth;
    Outcome outcome = Outcome::Timeout;
    Wait(m_options.answerTimeoutMs, [&] {
        if (!*alive) {
            outcome = Outcome::Cleared;
            return true;
        }
        // The answer is looked for before the generation is compared, so one that arrived just
        // ahead of an abort still counts as answered.
        auto it = m_answers.find(key);
        if (it != m_answers.end()) {
            // Moves the string out of the stored answer instead of copying it.
            answer.Attach(it->second.Detach());
            m_answers.erase(it);
            outcome = Outcome::Answered;
            return true;
        }
        if (generation != m_channelGeneration) {
            outcome = Outcome::Cleared;
            return true;
        }
        return false;
    });
    if (!*alive)
        return Outcome::Cleared;
    --m_depth;
    // From here on an answer that comes late is turned away by TakeAnswer, so it cannot be taken
    // for the answer to a repeat, which has an id of its own.
    m_waiting.erase(key);
    m_inFlight.erase(key);
    if (outcome == Outcome::Answered && Tracing(traceCommDocuments))
        TraceDocument((CString(what) + " response").GetString(), answer);
    return outcome;
}

void DevComm::TraceDocument(const char* what, BSTR document)
{
    // One log row per line of the document.
    CString text = CString(orvplat::Utf8FromBstr(document).c_str());
    // Line ends are first brought to one form. Replacing "\n" directly would turn an existing
    // "\r\n" into "\r\r\n".
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    m_trace->Trace(traceCommDocuments, CString("Communication document, ") + what + ":\r\n" + text);
}

// Serves window messages until done() holds or the time is up. Answers reach the engine through
// these messages when the channel posts them, so sleeping through the wait would lock them out.
bool DevComm::Wait(uint32_t timeoutMs, const std::function<bool()>& done, bool all)
{
    std::shared_ptr<bool> alive = m_alive;
    const uint64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (!*alive)
            return false;  // the engine went while a message was served
        if (done())
            return true;
        MSG msg;
        // While blocking, timers and paints stay queued: a cyclic read must not run inside
        // an exchange the user waits for. Background work serves everything.
        const bool blocking = m_blocking && !all && !(!m_running.empty() && m_running.back()->background);
        // Three ranges leave out WM_PAINT and WM_TIMER. The highest is tried first, so posted
        // messages above WM_TIMER, among them those of WM_USER and up, are served before the lower
        // ones.
        const BOOL got = blocking ? (PeekMessage(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE) ||
                                       PeekMessage(&msg, nullptr, WM_PAINT + 1, WM_TIMER - 1, PM_REMOVE) ||
                                       PeekMessage(&msg, nullptr, 1, WM_PAINT - 1, PM_REMOVE))
                                    : PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        if (got) {
            DispatchMessage(&msg);
            continue;
        }
        // The deadline is looked at once the queue is empty, so messages already waiting are
        // served even when time is up. done() gets a last chance before a timeout is reported.
        if (NowMs() >= deadline)
            return *alive && done();
        // Keeps the loop from spinning; a condition that becomes true without a message is noticed
        // about 10 ms later.
        orvplat::GetClock().Sleep(10);
    }
}

HRESULT DevComm::TakeAnswer(BSTR invokeId, BSTR response)
{
    const std::string key = orvplat::Utf8FromBstr(invokeId);
    // An id nobody waits for belongs to a request that was refused, timed out or was not sent by
    // this engine; its answer is dropped.
    if (!m_waiting.count(key))
        return S_FALSE;
    m_answers[key] = CComBSTR(response);
    // Released as soon as the answer is in, not when its Send picks it up. A nested exchange
    // waiting for the line can then go ahead, although the outer Send cannot resume until the
    // nested one returns.
    m_inFlight.erase(key);
    return S_OK;
}

HRESULT DevComm::OnConnectResponse(BSTR invokeId, BSTR response) { return TakeAnswer(invokeId, response); }
HRESULT DevComm::OnDisconnectResponse(BSTR invokeId, BSTR response) { return TakeAnswer(invokeId, response); }
HRESULT DevComm::OnTransactionResponse(BSTR invokeId, BSTR response) { return TakeAnswer(invokeId, response); }

// An abort without a reference is taken to mean the current connection; one that names another
// connection is ignored.
HRESULT DevComm::OnAbort(BSTR reference)
{
    if (!m_connected || (reference && Utf8(reference) != m_reference))
        return S_FALSE;
    // Ends the waits in Send with Cleared, so exchanges stop at once instead of running into their
    // timeout.
    ++m_channelGeneration;
    Detach();
    return S_OK;
}

void DevComm::WaitQuiet()
{
    const uint64_t now = NowMs();
    // Holds a HART-style request back until the last command's delay is over. With a delay of 500
    // ms set at 1000, a request at 1200 sleeps 300 ms. No messages are served in this time.
    if (m_quietUntilMs > now)
        orvplat::GetClock().Sleep(static_cast<uint32_t>(m_quietUntilMs - now));
}

// ---------------------------------------------------------------- connection

void DevComm::Attach(const CString& reference)
{
    m_reference = reference;
    m_connected = true;
}

void DevComm::Detach()
{
    m_connected = false;
    m_reference.Empty();
}

// Sends the connect request, takes the communication reference from the answer, and for HART-style
// buses checks the device type and reads the identity. A connection that fails one of these two
// steps is closed again before the call returns false.
bool DevComm::Connect(const CString& tag)
{
    Scope scope(*this, true);
    Begin();
    if (!m_set.IsLoaded() || (!IsHartStyle() && !IsFieldbus()))
        return Fail(kCommTransportRequest, "Connecting: the DTM has no device description for a bus it can reach.");
    if (!m_channel)
        return Fail(kCommTransportNone, "Connecting: there is no communication channel.");
    if (!EnsureManager())
        return Fail(kCommTransportRequest, "Connecting: no communication documents can be made.");
    // An existing connection is reported as success without any traffic, and the tag is then not
    // looked at.
    if (m_connected)
        return Succeed(kCommTransportOk);
    CComBSTR request, answer;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (IsHartStyle()) {
        CComPtr<IXMLHartCommunication> doc;
        m_manager->newXMLHartCommunication(ConnectRequest, &doc);
        HartConnectInfo info{};
        info.preamblecount = m_options.requestPreambles;
        info.primarymaster = m_options.primaryMaster ? VARIANT_TRUE : VARIANT_FALSE;
        info.shortaddress = m_set.GetPollingAddress();
        if (!doc || FAILED(doc->SendConnectRequest(CComBSTR(tag.GetString()), &info, &ok)) || !ok ||
            !TextOf(doc.p, request))
            return Fail(kCommTransportRequest, "Connecting: the connect request cannot be made.");
    } else {
        CComPtr<IXMLFFH1Communication> doc;
        m_manager->newXMLFFH1Communication(ConnectRequest, &doc);
        if (!doc || FAILED(doc->SendConnectRequest(&ok)) || !ok || !TextOf(doc.p, request))
            return Fail(kCommTransportRequest, "Connecting: the connect request cannot be made.");
    }
    switch (Send(RequestKind::Connect, request, answer)) {
    case Outcome::Refused: return Fail(kCommTransportRefused, "Connecting: the channel refused the connect request.");
    case Outcome::Timeout: return Fail(kCommTransportNone, "Connecting: the channel did not answer in time.");
    case Outcome::Cleared: return Fail(kCommTransportNone, "Connecting: the communication was cleared.");
    case Outcome::Answered: break;
    }
    CComBSTR reference;
    if (IsHartStyle()) {
        CComPtr<IXMLHartCommunication> doc;
        m_manager->newXMLHartCommunication(CommError, &doc);
        // Starts as an error, so a document whose content cannot be told is not mistaken for a
        // connect response.
        CommunicationContent content = CommError;
        if (!doc || !Load(doc.p, answer) || FAILED(doc->get_Content(&content)))
            return Fail(kCommTransportMalformed, "Connecting: the channel's answer is not a connect response.");
        if (content != ConnectResponse) {
            const ChannelError e = ReadChannelError(doc.p);
            return Fail(MakeCommCode(kCommTransportChannel | static_cast<DWORD>(e.code), 0, 0),
                        "Connecting: " + e.text + ".");
        }
        BSTR t = nullptr, r = nullptr;
        HartConnectInfo info{};
        doc->RecvConnectResponse(&t, &r, &info, &ok);
        // The reference takes over the string it was given, while the tag is not needed and is
        // freed directly.
        reference.Attach(r);
        SysFreeString(t);
        const DevDescription* d = m_set.description();
        // Compared by the low byte, because the long address holds the type as one byte: a type of
        // 0x1234 in the description matches 0x34. A description with type 0, or an answer without
        // a valid long address, skips the check.
        if (info.longaddressvalid && d && d->identity.deviceTypeId != 0 &&
            info.longaddress.deviceTypeId != static_cast<BYTE>(d->identity.deviceTypeId & 0xFF)) {
            CString why;
            why.Format("Connecting: the device is of type %u, the description is for type %u.",
                       static_cast<unsigned>(info.longaddress.deviceTypeId),
                       static_cast<unsigned>(d->identity.deviceTypeId & 0xFF));
            // Disconnect does nothing while the engine counts as not connected and needs the
            // reference for its request, so the connection is taken on first and then closed.
            Attach(Utf8(reference));
            Disconnect();
            return Fail(kCommTransportRequest, why);
        }
    } else {
        CComPtr<IXMLFFH1Communication> doc;
        m_manager->newXMLFFH1Communication(CommError, &doc);
        CommunicationContent content = CommError;
        if (!doc || !Load(doc.p, answer) || FAILED(doc->get_Content(&content)) || content != ConnectResponse)
            return Fail(kCommTransportNone, "Connecting: the device did not accept the connection.");
        BSTR r = nullptr;
        doc->RecvConnectResponse(&r, &ok);
        reference.Attach(r);
    }
    // Must come before the identity is read: Upload refuses to run without a connection, and its
    // requests carry this reference.
    Attach(Utf8(reference));
    m_set.SetOnline(true);
    // The identity: what the identity command carries (HART and Beamlink2).
    if (IsHartStyle()) {
        std::vector<CString> names;
        for (int i = 0, n = m_set.GetCommandCount(); i < n; ++i) {
            DevCmd* c = m_set.GetCommandAt(i);
            // The names come from the reply layout of command 0 without an index. A description
            // without such a command leaves the list empty, and the connection then stands without
            // an identity read.
            if (c->number() == 0 && !c->hasindex())
                for (const DevCmdField& f : c->replylayout())
                    if (f.kind == DevCmdField::Param && f.param)
                        names.push_back(f.param->name());
        }
        if (!names.empty() && !Upload(names, DevTransferRule::Named)) {
            // Saved because Disconnect resets both the code and the message.
            const DWORD code = m_code;
            const CString message = m_message;
            Disconnect();
            return Fail(code, "Connecting: the identity cannot be read: " + message);
        }
    }
    return Succeed(kCommTransportOk);
}

bool DevComm::Disconnect()
{
    Scope scope(*this, false);
    Begin();
    if (!m_connected)
        return Succeed(kCommTransportOk);
    // Copied first, since Detach empties the member and the request still needs it. Detaching
    // before sending means that the connection is over for the engine even when the request fails.
    const CString reference = m_reference;
    Detach();
    m_set.SetOnline(false);
    // Without a channel or documents there is nobody to tell, and dropping the local state is the
    // whole disconnect.
    if (!m_channel || !EnsureManager())
        return Succeed(kCommTransportOk);
    CComBSTR request, answer;
    VARIANT_BOOL ok = VARIANT_FALSE;
    bool made = false;
    if (IsHartStyle()) {
        CComPtr<IXMLHartCommunication> doc;
        m_manager->newXMLHartCommunication(DisconnectRequest, &doc);
        made = doc && SUCCEEDED(doc->SendDisconnectRequest(CComBSTR(reference.GetString()), &ok)) && ok &&
               TextOf(doc.p, request);
    } else {
        CComPtr<IXMLFFH1Communication> doc;
        m_manager->newXMLFFH1Communication(DisconnectRequest, &doc);
        made = doc && SUCCEEDED(doc->SendDisconnectRequest(CComBSTR(reference.GetString()), &ok)) && ok &&
               TextOf(doc.p, request);
    }
    // The connection is over either way; the answer only confirms it.
    if (made)
        Send(RequestKind::Disconnect, request, answer);
    m_set.SetCommunicationStatus(0xFFFF);
    // Set after the send and without Fail, so the status 0xFFFF just stored in the command set is
    // kept.
    m_code = kCommTransportNone;
    return true;
}

// ---------------------------------------------------------------- HART-style transactions

bool DevComm::HartCommand(const DevCmd& cmd, const std::vector<BYTE>& request, Reply& reply)
{
    const CString what = CommandText(cmd);
    // Three separate budgets: repeats for a bad line do not use up those for a busy device. With
    // commRetries at 2, a request can go out three times before the communication failure is
    // reported.
    int commTries = 0, busyTries = 0, delayedTries = 0;
    // Kept with the reply, because the upload of special parameters is handed both the request and
    // the answer.
    reply.request = request;
    for (;;) {
        // Asked before each try, so a cancellation also ends a series of repeats, not just the
        // step between two commands.
        if (CancelRequested())
            return Fail(kCommTransportCancelled, "The exchange was cancelled before " + what + ".");
        CComPtr<IXMLHartCommunication> out;
        m_manager->newXMLHartCommunication(DataExchangeRequest, &out);
        SAFEARRAY* data = nullptr;
        xml::PutBytes(&data, request);
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR text, answer;
        const bool made = out && data &&
                          SUCCEEDED(out->SendDataExchangeRequest(CComBSTR(m_reference.GetString()),
                                                                 static_cast<BYTE>(cmd.number()), &data, &ok)) &&
                          ok && TextOf(out.p, text);
        // The array is ours whether or not the document could be made, so it is destroyed on both
        // paths.
        if (data)
            SafeArrayDestroy(data);
        if (!made)
            return Fail(kCommTransportRequest, "The request of " + what + " cannot be made.");
        WaitQuiet();
        if (Tracing(traceSerialManager))
            m_trace->Trace(traceSerialManager, "Serial manager: " + what + " request, " + HexBytes(request));
        const Outcome outcome = Send(RequestKind::Transaction, text, answer);
        if (outcome == Outcome::Timeout && Tracing(traceSerialManager))
            m_trace->Trace(traceSerialManager, "Serial manager: " + what + ": no answer in time");
        if (outcome == Outcome::Refused)
            return Fail(kCommTransportRefused, "The channel refused the request of " + what + ".");
        // An answer can arrive and the connection still be aborted before this point; its content
        // is then not used.
        if (outcome == Outcome::Cleared || !m_connected)
            return Fail(kCommTransportNone, "The communication ended during " + what + ".");
        if (outcome == Outcome::Timeout) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportNone, "The channel did not answer " + what + " in time.");
        }

        CComPtr<IXMLHartCommunication> in;
        m_manager->newXMLHartCommunication(CommError, &in);
        CommunicationContent content = CommError;
        if (!in || !Load(in.p, answer) || FAILED(in->get_Content(&content))) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportMalformed, "The answer to " + what + " is no communication document.");
        }
        if (content == CommError) {
            const ChannelError e = ReadChannelError(in.p);
            if (Transient(e.code) && commTries++ < m_options.commRetries)
                continue;
            return Fail(TransportOf(e.code), what + ": " + e.text + ".");
        }
        BSTR uuid = nullptr;
        BYTE number = 0;
        SAFEARRAY* bytes = nullptr;
        HartDataExchangeInfo info{};
        const HRESULT hr = in->RecvDataExchangeResponse(&uuid, &number, &bytes, &info, &ok);
        SysFreeString(uuid);
        // Emptied at each try, so bytes from an answer that was turned down do not stay in the
        // reply.
        reply.data.clear();
        if (bytes) {
            xml::BytesOf(bytes, reply.data);
            SafeArrayDestroy(bytes);
        }
        // The number must match the command sent; a mismatch counts as a communication fault and
        // is repeated like a damaged answer.
        if (FAILED(hr) || !ok || number != static_cast<BYTE>(cmd.number())) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportMalformed, "The answer to " + what + " does not fit the request.");
        }
        // Here the device answered but reports a fault in receiving the request. There is no
        // response code to read, and the reported communication status goes into the result code.
        if (!info.iscommandresponse) {
            if (commTries++ < m_options.commRetries)
                continue;
            CString message;
            message.Format("%s: the device received a damaged request (communication error 0x%02X).", what.GetString(),
                           static_cast<unsigned>(info.communicationstatus));
            return Fail(MakeCommCode(kCommTransportDevice | info.communicationstatus, 0, info.deviceStatus), message);
        }
        if (Tracing(traceSerialManager)) {
            CString line;
            line.Format("Serial manager: %s response, response code %u, device status 0x%02X, ", what.GetString(),
                        static_cast<unsigned>(info.commandresponse), static_cast<unsigned>(info.deviceStatus));
            m_trace->Trace(traceSerialManager, line + HexBytes(reply.data));
        }
        reply.responseCode = info.commandresponse;
        reply.deviceStatus = info.deviceStatus;
        // The device was reached but cannot take the command now. The wait between two tries is a
        // plain sleep, with no window messages served.
        if (info.commandresponse == kRcBusy) {
            if (busyTries++ < m_options.busyRetries) {
                orvplat::GetClock().Sleep(m_options.busyWaitMs);
                continue;
            }
            return Fail(MakeCommCode(kCommTransportOk, kRcBusy, info.deviceStatus),
                        what + ": the device stays busy (response code 32).");
        }
        // The same request is sent again until the device gives another response code; sending it
        // anew is how the delayed result is asked for. The last delayed code is reported when the
        // repeats are used up.
        if (info.commandresponse == kRcDelayedInitiated || info.commandresponse == kRcDelayedRunning) {
            if (delayedTries++ < m_options.delayedRetries) {
                orvplat::GetClock().Sleep(m_options.delayedWaitMs);
                continue;
            }
            CString message;
            message.Format("%s: the device's delayed response did not come (response code %u).", what.GetString(),
                           static_cast<unsigned>(info.commandresponse));
            return Fail(MakeCommCode(kCommTransportOk, info.commandresponse, info.deviceStatus), message);
        }
        // The device took it: later requests keep the command's distance.
        const int delay = std::max(cmd.info().cmddelaytime, cmd.info().rwdelaytime);
        // The longer of the two delays counts from now, and WaitQuiet applies it to the next
        // request. A command without a delay clears a distance left by an earlier one.
        m_quietUntilMs = delay > 0 ? NowMs() + static_cast<uint64_t>(delay) : 0;
        const DWORD code = MakeCommCode(kCommTransportOk, info.commandresponse, info.deviceStatus);
        if (info.commandresponse != 0) {
            const DevResponseCode* rc = m_set.FindResponseCode(&cmd, info.commandresponse);
            // A code the description does not know is treated as an error. A known code of another
            // kind is a warning: the exchange succeeds and its text stays in the message.
            if (!rc || rc->kind == DevResponseCode::Error) {
                CString message;
                message.Format("%s: %s (response code %u).", what.GetString(),
                               rc ? rc->text.GetString() : "the device refused the command",
                               static_cast<unsigned>(info.commandresponse));
                return Fail(code, message);
            }
            m_message.Format("%s: %s (response code %u).", what.GetString(), rc->text.GetString(),
                             static_cast<unsigned>(info.commandresponse));
        }
        return Succeed(code);
    }
}

// Builds the request and runs it; context opens the message when the request cannot be built, so
// the caller's purpose appears in it.
bool DevComm::SendCommand(const DevCmd& cmd, const CommandArgs* args, const CString& context, Reply& reply)
{
    std::vector<BYTE> request;
    CString why;
    if (!BuildRequest(cmd, args, request, why))
        return Fail(kCommTransportRequest, context + why + ".");
    return HartCommand(cmd, request, reply);
}

bool DevComm::BuildRequest(const DevCmd& cmd, const CommandArgs* args, std::vector<BYTE>& request, CString& why)
{
    // Starts at the described request length, filled with zeros, and has at least one byte when
    // the command has an index to carry.
    request.assign(static_cast<size_t>(std::max<LONG>(cmd.info().reqlength, cmd.hasindex() ? 1 : 0)), 0);
    if (cmd.hasindex())
        request[0] = static_cast<BYTE>(cmd.index());
    // Gives the place of a field and lengthens the request when the field reaches past its end.
    // Growing can move the buffer, so a pointer from here is used before room is called again.
    auto room = [&](int position, int size) -> BYTE* {
        if (position < 0 || size < 0)
            return nullptr;
        if (request.size() < static_cast<size_t>(position + size))
            request.resize(static_cast<size_t>(position + size), 0);
        return request.data() + position;
    };
    auto putInt = [&](const DevCmdField& f, int size, DWORD value) {
        BYTE* out = room(f.position, size);
        // Most significant byte first: 0x1234 in two bytes is shifted by 8 and then by 0, giving
        // 12 34.
        for (int i = 0; out && i < size; ++i)
            out[i] = static_cast<BYTE>(value >> (8 * (size - 1 - i)));
        return out != nullptr;
    };
    for (const DevCmdField& f : cmd.requestlayout()) {
        switch (f.kind) {
        case DevCmdField::Param: {
            if (!f.param) {
                why.Format("%s names no parameter %s", CommandText(cmd).GetString(), f.name.GetString());
                return false;
            }
            // A parameter without a value stops the whole command. Sending the zero bytes in its
            // place would write a value nobody set.
            if (!f.param->hasvalue()) {
                why.Format("%s has no value to write", f.param->name().GetString());
                return false;
            }
            BYTE* out = room(f.position, f.param->size());
            CString reason;
            if (!out || !EncodeParamValue(*f.param, f.param->variantvalue(), out, reason)) {
                why.Format("%s: %s", f.param->name().GetString(), reason.GetString());
                return false;
            }
            break;
        }
        case DevCmdField::Const: putInt(f, f.size, static_cast<DWORD>(f.value)); break;
        // A trigger puts no bytes of its own into the request, but it keeps the command from being
        // used for reading, see UsableForRead.
        case DevCmdField::Trigger: break;
        case DevCmdField::Function: putInt(f, 1, args ? static_cast<DWORD>(args->function) : 0); break;
        case DevCmdField::Option: putInt(f, 1, args ? args->option : 0); break;
        // The argument takes four bytes in the storage type the field names, and is encoded under
        // the same range checks as a parameter value.
        case DevCmdField::Value: {
            BYTE* out = room(f.position, 4);
            CComVariant v(args ? args->value : 0.0f);
            CString reason;
            if (!out || !EncodeDeviceValue(f.storage, 4, v, out, reason)) {
                why = reason;
                return false;
            }
            break;
        }
        // The address takes two bytes when the layout gives no size.
        case DevCmdField::Address: putInt(f, f.size > 0 ? f.size : 2, args ? args->address : 0); break;
        case DevCmdField::Length: putInt(f, 1, args ? static_cast<DWORD>(args->length) : 0); break;
        case DevCmdField::Mode: putInt(f, 1, args ? static_cast<DWORD>(args->mode) : 0); break;
        case DevCmdField::Data: {
            const int n = args ? args->length : 0;
            if (n > f.size && f.size > 0) {
                why.Format("%d bytes do not fit the %d of %s", n, f.size, CommandText(cmd).GetString());
                return false;
            }
            BYTE* out = room(f.position, n);
            if (out && n > 0 && args->data)
                std::memcpy(out, args->data, static_cast<size_t>(n));
            // The request ends right behind the data. With the data at position 4 and 8 bytes to
            // send it is 12 bytes long, even if the described length is greater, so the last,
            // shorter piece of a memory write carries no filling.
            request.resize(static_cast<size_t>(f.position + n));
            break;
        }
        }
    }
    return true;
}

// Puts the reply's parameters into scratch and stops at the first one that cannot be decoded.
// Earlier values are in scratch by then, so callers discard it when this returns false.
bool DevComm::DecodeReply(const DevCmd& cmd, const Reply& reply, Scratch& scratch, CString& why)
{
    const int available = static_cast<int>(reply.data.size());
    for (const DevCmdField& f : cmd.replylayout()) {
        if (f.kind != DevCmdField::Param || !f.param || f.param->isdtmonly())
            continue;
        CComVariant v;
        CString reason;
        // The pointer is held at the end of the data, while the remaining length may go negative.
        // A field at position 6 of a 4-byte answer gets -2, which DecodeParamValue refuses as too
        // short.
        if (!DecodeParamValue(*f.param, reply.data.data() + std::min(f.position, available), available - f.position, v,
                              reason)) {
            why.Format("%s in the answer to %s: %s", f.param->name().GetString(), CommandText(cmd).GetString(),
                       reason.GetString());
            return false;
        }
        // The device sees a special parameter's request and answer; false keeps the decoded
        // value out of the cache.
        if (f.param->isspecialparam()) {
            // Copies, because the call takes writable pointers and the reply is const.
            std::vector<BYTE> request(reply.request), answer(reply.data);
            if (!m_set.CallUploadSpecialParam(&m_set, f.param, request.data(), static_cast<int>(request.size()),
                                              answer.data(), static_cast<int>(answer.size())))
                continue;
        }
        scratch.Put(f.param, v);
    }
    // Response code and device status are not part of the layout, so they are added here as values
    // when the description names parameters for them.
    const DevDescription* d = m_set.description();
    if (d && !d->responseCodeParam.IsEmpty())
        if (DevParam* p = m_set.GetParameter(d->responseCodeParam.GetString()))
            scratch.Put(p, CComVariant(static_cast<BYTE>(reply.responseCode)));
    if (d && !d->deviceStatusParam.IsEmpty())
        if (DevParam* p = m_set.GetParameter(d->deviceStatusParam.GetString()))
            scratch.Put(p, CComVariant(static_cast<BYTE>(reply.deviceStatus)));
    return true;
}

// The single place where values from an exchange enter the cache. Uploads call it after everything
// has been read, downloads after each command.
void DevComm::Commit(const Scratch& scratch, bool fromWrite)
{
    for (const auto& [p, v] : scratch.values) {
        CComVariant cache;
        // A value that does not convert to the parameter's cache type is left out, and the
        // remaining ones still go in.
        if (!p->ConvertValue(v, cache))
            continue;
        p->setdevicevalue(cache);
        // A value the device reports is what the instance holds now; a parameter the frame
        // locked keeps its value.
        if (!p->isreadonly())
            p->variantvalue(cache);
        p->setdevicestatus(fromWrite ? downloaded : uploaded);
        p->setmodified(false);
        // Told after value, status and modified mark are set, so the hook sees the parameter in
        // its new state.
        if (m_hooks.committed)
            m_hooks.committed(p, fromWrite);
    }
}

// Decides from the current cache whether the device knows a command. The answer can change while
// values come in, which is why PlanFollowUp asks again after a read.
bool DevComm::CommandInUse(DevCmd* command)
{
    if (!command)
        return false;
    // The class's answer can add a command the device's leaves out, never take one away.
    if (command->info().checknotinuse && !m_set.CallCheckParamInUse(&m_set, command) &&
        !m_set.ClassCommandInUse(*command, Writes(*command)))
        return false;
    if (command->info().revision > 0)
        for (int i = 0, n = m_set.GetParameterCount(); i < n; ++i) {
            DevParam* p = m_set.GetParameterAt(i);
            if (p->parammeaning() != paramFWRevision || !p->hasvalue())
                continue;
            CComVariant v;
            // A command that needs revision 5 is not used on a device that reports 4. When no
            // revision has a value, or it is not a number, the command counts as in use.
            if (SUCCEEDED(VariantChangeType(&v, &p->variantvalue(), 0, VT_I4)) && v.lVal < command->info().revision)
                return false;
            break;
        }
    return true;
}

// A parameter in the request is what makes a command a writing one here; constants, options and
// triggers do not count.
bool DevComm::Writes(const DevCmd& command)
{
    for (const DevCmdField& f : command.requestlayout())
        if (f.kind == DevCmdField::Param)
            return true;
    return false;
}

// ---------------------------------------------------------------- plans

void DevComm::AddProblem(CString* problems, const CString& text)
{
    // Texts are joined with a blank, so several problems read as sentences of one message. A null
    // target means that the caller does not want them.
    if (problems)
        *problems += (problems->IsEmpty() ? "" : " ") + text;
}

std::vector<DevComm::PlanStep> DevComm::Plan(const std::vector<CString>& names, CString* problems,
                                             const PlanCarrier& carry)
{
    // Builds the plan in the order of the names and groups by command: A and C carried by one
    // command and B by another give two steps, the first with A and C.
    std::vector<PlanStep> plan;
    std::set<const DevParam*> seen;
    auto problem = [&](const CString& text) { AddProblem(problems, text); };
    for (const CString& name : names) {
        DevParam* p = m_set.GetParameter(name.GetString());
        if (!p) {
            problem("The device description has no parameter " + name + ".");
            continue;
        }
        // Values the DTM keeps to itself and repeated names are dropped without a problem.
        if (p->isdtmonly() || !seen.insert(p).second)
            continue;
        DevCmd* cmd = nullptr;
        const char* why = nullptr;
        // carry answers for one parameter. False with a reason is a problem to report, false
        // without one means that the parameter is left out on purpose.
        if (!carry(*p, cmd, why)) {
            if (why)
                problem(name + why);
            continue;
        }
        // No command means a bus that reaches parameters singly, so the parameter gets a step of
        // its own.
        if (!cmd) {
            plan.push_back({nullptr, {p}});
            continue;
        }
        // Left out silently: a command the connected device does not use is no mistake of the
        // caller.
        if (!CommandInUse(cmd))
            continue;
        auto it = std::find_if(plan.begin(), plan.end(), [&](const PlanStep& s) { return s.command == cmd; });
        if (it == plan.end())
            plan.push_back({cmd, {p}});
        else
            it->params.push_back(p);
    }
    return plan;
}

std::vector<DevComm::PlanStep> DevComm::PlanUpload(const std::vector<CString>& names, DevTransferRule rule,
                                                   CString* problems)
{
    constexpr const char* kUnreadable = " cannot be read from the device.";
    // A fieldbus parameter is read by its path, so there are no commands to choose between and the
    // general plan is enough.
    if (IsFieldbus())
        return Plan(names, problems, [&](DevParam& p, DevCmd*&, const char*& why) {
            if (rule == DevTransferRule::Behaviour && p.uploadbehaviour() != uploadEveryTime)
                return false;
            why = p.path().IsEmpty() ? kUnreadable : nullptr;
            return why == nullptr;
        });

    // The parameters to read, each once, in the order of the names.
    std::vector<DevParam*> wanted;
    std::set<const DevParam*> seen;
    for (const CString& name : names) {
        DevParam* p = m_set.GetParameter(name.GetString());
        if (!p) {
            AddProblem(problems, "The device description has no parameter " + name + ".");
            continue;
        }
        if (p->isdtmonly() || !seen.insert(p).second)
            continue;
        // A named read skips this test: a caller that asks for a parameter by name gets it
        // whatever its upload behaviour is.
        if (rule == DevTransferRule::Behaviour && p->uploadbehaviour() != uploadEveryTime)
            continue;
        if (!p->readcommand()) {
            AddProblem(problems, name + kUnreadable);
            continue;
        }
        wanted.push_back(p);
    }
    // The read command tested above shows that the parameter can be read at all; PlanReads may
    // choose another command that also carries it.
    return PlanReads(wanted);
}

// Filters the commands a plan may send just to read. A layout with constants or nothing at all
// passes, and CommandInUse then has the last word.
bool DevComm::UsableForRead(DevCmd* command)
{
    if (!command)
        return false;
    // A read sends nothing of its own: a request with parameters or a trigger writes.
    for (const DevCmdField& f : command->requestlayout())
        if (f.kind != DevCmdField::Const)
            return false;
    return CommandInUse(command);
}

std::vector<DevComm::PlanStep> DevComm::PlanReads(const std::vector<DevParam*>& wanted)
{
    const DevDescription* d = m_set.description();
    std::vector<PlanStep> plan;
    if (!d || wanted.empty())
        return plan;
    // The two status bytes come with every answer: any command read carries them.
    auto isStatus = [&](const DevParam* p) { return p->name() == d->responseCodeParam || p->name() == d->deviceStatusParam; };
    // Numbers the wanted parameters from 0 upwards, the form in which CoverElements takes them.
    // Status parameters get no number, since they put no demand on the choice of commands.
    std::map<const DevParam*, int> element;
    std::vector<DevParam*> status;
    for (DevParam* p : wanted) {
        if (isStatus(p))
            status.push_back(p);
        else
            element.emplace(p, static_cast<int>(element.size()));
    }
    std::vector<DevCmd*> commands;
    std::vector<ReadCoverCandidate> candidates;
    for (const std::unique_ptr<DevCmd>& c : d->commands) {
        ReadCoverCandidate candidate;
        // Parameters in the answer that nobody asked for are ignored here; they do not make a
        // command more attractive.
        for (const DevCmdField& f : c->replylayout())
            if (f.kind == DevCmdField::Param && f.param)
                if (auto it = element.find(f.param); it != element.end())
                    candidate.carries.push_back(it->second);
        if (candidate.carries.empty() || !UsableForRead(c.get()))
            continue;
        candidate.replyBytes = c->info().replylength;
        // commands and candidates grow together, so an index chosen by the cover leads back to its
        // command.
        commands.push_back(c.get());
        candidates.push_back(std::move(candidate));
    }
    const ReadCover cover = CoverElements(static_cast<int>(element.size()), candidates);
    std::vector<DevCmd*> chosen;
    for (int i : cover.chosen)
        chosen.push_back(commands[static_cast<size_t>(i)]);

    // In the order of the names: a command goes where the first name it carries stands, and each
    // name goes with the first command that carries it (a command a cover found within the search
    // bound holds and no name needs is not sent). Names no usable command carries are left alone.
    std::set<const DevCmd*> placed;
    for (DevParam* p : wanted) {
        if (isStatus(p))
            continue;
        // With A and C in the first command and B in the second, A places the first, B the second,
        // and C finds its step already there and joins it.
        auto it = std::find_if(plan.begin(), plan.end(), [&](const PlanStep& s) { return s.command->Reads(p); });
        if (it != plan.end()) {
            it->params.push_back(p);
            continue;
        }
        for (DevCmd* c : chosen)
            if (!placed.count(c) && c->Reads(p)) {
                placed.insert(c);
                plan.push_back({c, {p}});
                break;
            }
    }
    // When nothing but status parameters is wanted there is no step to ride on, so the read
    // command of the first one is sent by itself.
    if (plan.empty() && !status.empty() && UsableForRead(status.front()->readcommand()))
        plan.push_back({status.front()->readcommand(), {}});
    // The status parameters are listed under the first step, although DecodeReply stores both
    // bytes after every answer.
    if (!plan.empty())
        for (DevParam* p : status)
            plan.front().params.push_back(p);
    return plan;
}

std::vector<DevComm::PlanStep> DevComm::PlanDownload(const std::vector<CString>& names, DevTransferRule rule,
                                                     CString* problems)
{
    constexpr const char* kUnwritable = " cannot be written to the device.";
    return Plan(names, problems, [&](DevParam& p, DevCmd*& cmd, const char*& why) {
        // By behaviour, parameters not meant for download are skipped, and those marked
        // onlyIfChanged go out when they are modified. A download by name skips these tests.
        if (rule == DevTransferRule::Behaviour) {
            const DownloadBehaviour b = p.downloadbehaviour();
            if (b == nodownload || b == nodownloadcmd || (b == onlyIfChanged && !p.ismodified()))
                return false;
        }
        if (!p.iswritable()) {
            // A parameter that is not writable is a problem when it was named, but is passed over
            // in a full download, which starts from every parameter there is.
            if (rule == DevTransferRule::Named)
                why = kUnwritable;
            return false;
        }
        // True with no command set: Plan then gives the parameter its own step, and Download
        // writes it by path.
        if (IsFieldbus())
            return true;
        cmd = p.writecommand();
        why = cmd ? nullptr : kUnwritable;
        return cmd != nullptr;
    });
}

// ---------------------------------------------------------------- transfers

bool DevComm::ReadStep(const PlanStep& step, Scratch& scratch)
{
    if (IsFieldbus()) {
        // Fieldbus plans hold exactly one parameter in each step.
        DevParam* p = step.params.front();
        std::vector<BYTE> bytes;
        if (!FieldbusAccess(*p, false, bytes))
            return false;
        CComVariant v;
        CString why;
        if (!DecodeParamValue(*p, bytes.data(), static_cast<int>(bytes.size()), v, why))
            return Fail(kCommTransportMalformed, "The device's value of " + p->name() + " is refused: " + why + ".");
        // Kept apart from the cache until the caller knows that the whole read has succeeded.
        scratch.Put(p, v);
        return true;
    }
    Reply reply;
    if (!SendCommand(*step.command, nullptr, "The request of " + CommandText(*step.command) + " cannot be made: ", reply))
        return false;
    CString why;
    // The exchange itself went well, so the failure code keeps the response code and status the
    // device sent.
    if (!DecodeReply(*step.command, reply, scratch, why))
        return Fail(MakeCommCode(kCommTransportMalformed, reply.responseCode, reply.deviceStatus),
                    "The device's answer is refused: " + why + ".");
    return true;
}

// Runs the steps in order and stops at the first failure. The finish is reported in both cases, so
// a progress display does not stay open.
bool DevComm::ReadCommands(const std::vector<PlanStep>& plan, Scratch& scratch)
{
    const int total = static_cast<int>(plan.size());
    bool ok = true;
    for (int k = 0; k < total && ok; ++k) {
        Progress(true, k + 1, total, false);
        ok = ReadStep(plan[static_cast<size_t>(k)], scratch);
    }
    if (total > 0)
        Progress(true, total, total, true);
    return ok;
}

std::vector<DevComm::PlanStep> DevComm::PlanFollowUp(const std::vector<CString>& names, DevTransferRule rule,
                                                     const std::vector<PlanStep>& sent, const Scratch& scratch)
{
    // Which commands are in use plays no part in reading by path, so there is nothing to ask
    // again.
    if (IsFieldbus())
        return {};
    std::set<const DevParam*> read;
    for (const auto& [p, v] : scratch.values)
        read.insert(p);
    std::vector<CString> left;
    // What is left are known parameters without a value so far, for instance because their command
    // was not in use when the plan was made.
    for (const CString& name : names)
        if (const DevParam* p = m_set.GetParameter(name.GetString()); p && !read.count(p))
            left.push_back(name);
    if (left.empty())
        return {};

    // The device's in-use answers see the values read as if they were taken; then the cache
    // is as it was.
    struct Former {
        DevParam* param;
        CComVariant value;
        CString status;
    };
    std::vector<Former> former;
    for (const auto& [p, v] : scratch.values) {
        CComVariant taken;
        // Locked parameters keep their value in Commit too, so the questions below are asked of
        // the same cache that a commit would leave.
        if (p->isreadonly() || !p->ConvertValue(v, taken))
            continue;
        // The status text is saved along with the value, because setting a value can change the
        // status as well.
        former.push_back({p, CComVariant(p->variantvalue()), p->statustext()});
        p->variantvalue(taken);
    }
    // Problems are not collected a second time; the first plan has already reported them for the
    // same names.
    std::vector<PlanStep> more = PlanUpload(left, rule, nullptr);
    // Undone last to first, so what was changed later is put back before what was changed earlier.
    for (auto it = former.rbegin(); it != former.rend(); ++it)
        it->param->variantvalue(it->value, it->status.IsEmpty() ? nullptr : it->status.GetString());

    std::set<const DevCmd*> done;
    for (const PlanStep& step : sent)
        done.insert(step.command);
    // Commands already sent are removed. This is what ends the loop in Upload: each round has to
    // bring commands that have not gone out, and their number is limited.
    more.erase(std::remove_if(more.begin(), more.end(),
                              [&](const PlanStep& step) { return !step.command || done.count(step.command); }),
               more.end());
    return more;
}

// Reads into a scratch, asks after each round whether the new values bring further commands into
// use, and commits once at the end. The commit lies behind all the reads, so a failure in a late
// round also leaves the cache untouched.
bool DevComm::Upload(const std::vector<CString>& names, DevTransferRule rule)
{
    Scope scope(*this, true);
    if (!CheckReady("Reading parameters from the device"))
        return false;
    CString problems;
    std::vector<PlanStep> plan = PlanUpload(names, rule, &problems);
    Scratch scratch;
    // All or nothing: a failed upload leaves the cache as it was.
    if (!ReadCommands(plan, scratch))
        return false;
    for (std::vector<PlanStep> more = PlanFollowUp(names, rule, plan, scratch); !more.empty();
         more = PlanFollowUp(names, rule, plan, scratch)) {
        if (!ReadCommands(more, scratch))
            return false;
        // Added to the plan so that the next follow-up counts these commands as sent.
        plan.insert(plan.end(), more.begin(), more.end());
    }
    Commit(scratch, false);
    // With no step there was no exchange to set a status, and the one from Begin would look like a
    // failure.
    if (plan.empty())
        Succeed(kCommTransportOk);
    // Names that could not be planned do not stop the others: their values are read and committed,
    // and the call still returns false with the problems as its message.
    if (!problems.IsEmpty()) {
        m_message = problems;
        return false;
    }
    return true;
}

// Unlike an upload, this commits after each command. When the third of five fails, the first two
// stay marked as written, because the device has already taken them.
bool DevComm::Download(const std::vector<CString>& names, DevTransferRule rule)
{
    Scope scope(*this, false);
    if (!CheckReady("Writing parameters to the device"))
        return false;
    CString problems;
    const std::vector<PlanStep> plan = PlanDownload(names, rule, &problems);
    const int total = static_cast<int>(plan.size());
    // The end is told however the loop is left.
    struct Finished {
        DevComm& comm;
        int total;
        // Declared after the Scope, so it runs before the exchange leaves the list of running ones
        // and the finish is reported as part of it.
        ~Finished()
        {
            if (total > 0)
                comm.Progress(false, total, total, true);
        }
    } finished{*this, total};
    int done = 0;
    for (const PlanStep& step : plan) {
        Progress(false, ++done, total, false);
        if (IsFieldbus()) {
            DevParam* p = step.params.front();
            if (!p->hasvalue())
                return Fail(kCommTransportRequest, p->name() + " has no value to write.");
            // A size of zero or less gives an empty buffer, which the encoder refuses before it
            // writes anything.
            std::vector<BYTE> bytes(static_cast<size_t>(std::max(p->size(), 0)), 0);
            CString why;
            if (!EncodeParamValue(*p, p->variantvalue(), bytes.data(), why))
                return Fail(kCommTransportRequest, p->name() + " cannot be written: " + why + ".");
            if (!FieldbusAccess(*p, true, bytes))
                return false;
            Scratch s;
            s.Put(p, CComVariant(p->variantvalue()));
            Commit(s, true);
            // Writes during a dynamic pause are noted, so ResumeDynamic can read back what the
            // device made of them.
            if (DynamicPaused())
                m_writtenWhilePaused.push_back(p->name());
            continue;
        }
        Reply reply;
        if (!SendCommand(*step.command, nullptr, "The request of " + CommandText(*step.command) + " cannot be made: ",
                         reply))
            return false;
        // The device took the command: every parameter it carried is written.
        Scratch written;
        // The request layout decides, not the names asked for: a command carries the current
        // values of its other parameters as well, and those have been written too.
        for (const DevCmdField& f : step.command->requestlayout())
            if (f.kind == DevCmdField::Param && f.param) {
                written.Put(f.param, CComVariant(f.param->variantvalue()));
                if (DynamicPaused())
                    m_writtenWhilePaused.push_back(f.param->name());
            }
        Scratch echo;
        CString why;
        // Values in the answer are added after those sent, since they are what the device reports
        // it holds. An answer that cannot be decoded is let go, because the write itself was
        // accepted.
        if (DecodeReply(*step.command, reply, echo, why))
            for (auto& [p, v] : echo.values)
                written.Put(p, v);
        Commit(written, true);
    }
    if (plan.empty())
        Succeed(kCommTransportOk);
    if (!problems.IsEmpty()) {
        m_message = problems;
        return false;
    }
    return true;
}

bool DevComm::UploadAll()
{
    // Parameters without a read command are no fault of a full upload.
    std::vector<CString> readable;
    for (int i = 0, n = m_set.GetParameterCount(); i < n; ++i)
        if (const DevParam* p = m_set.GetParameterAt(i); p->isreadable())
            readable.push_back(p->name());
    return Upload(readable, DevTransferRule::Behaviour);
}

bool DevComm::DownloadAll()
{
    std::vector<CString> names;
    // Takes every parameter, even one that cannot be written; the rule by behaviour sorts those
    // out without reporting a problem.
    for (int i = 0, n = m_set.GetParameterCount(); i < n; ++i)
        names.push_back(m_set.GetParameterAt(i)->name());
    return Download(names, DevTransferRule::Behaviour);
}

void DevComm::ResumeDynamic(bool reread)
{
    // Pauses are counted and the count does not go below zero. With two pauses open, the first
    // resume returns below and the second one reads.
    if (m_dynamicPause > 0)
        --m_dynamicPause;
    if (m_dynamicPause > 0)
        return;
    std::vector<CString> names;
    // Taken over before the read, and emptied even when no re-read is wanted, so old names do not
    // turn up after a later pause.
    names.swap(m_writtenWhilePaused);
    if (reread && !names.empty() && m_connected) {
        const DWORD code = m_code;
        const CString message = m_message;
        Upload(names, DevTransferRule::Named);
        // The re-read is background work: the caller's last exchange stays what it was.
        m_code = code;
        m_message = message;
    }
}

// ---------------------------------------------------------------- fieldbus

bool DevComm::FieldbusAccess(const DevParam& param, bool write, std::vector<BYTE>& data)
{
    CString what;
    what.Format("%s %s (block %d, %s)", write ? "Writing" : "Reading", param.name().GetString(), param.block(),
                param.path().GetString());
    // Counted apart, as in HartCommand: repeats on a busy device leave those for a failing line
    // untouched.
    int commTries = 0, busyTries = 0;
    for (;;) {
        if (CancelRequested())
            return Fail(kCommTransportCancelled, what + ": the exchange was cancelled.");
        CComPtr<IXMLFFH1Communication> out;
        m_manager->newXMLFFH1Communication(write ? WriteRequest : ReadRequest, &out);
        // The block services are a second interface of the same document, so what is filled in
        // through block appears in the text taken from out.
        CComQIPtr<IXMLFFH1BlockAccess> block(out);
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR reference(m_reference.GetString()), path(param.path().GetString()), text, answer;
        bool made = false;
        if (block && write) {
            SAFEARRAY* bytes = nullptr;
            xml::PutBytes(&bytes, data);
            made = bytes && SUCCEEDED(block->SendWriteRequest(reference, param.block(), path, &bytes, &ok)) && ok;
            if (bytes)
                SafeArrayDestroy(bytes);
        } else if (block) {
            made = SUCCEEDED(block->SendReadRequest(reference, param.block(), path, &ok)) && ok;
        }
        // Also catches a document without the block interface, since made is then still false.
        if (!made || !TextOf(out.p, text))
            return Fail(kCommTransportRequest, what + ": the request cannot be made.");
        if (Tracing(traceSerialManager))
            m_trace->Trace(traceSerialManager,
                           "Serial manager: " + what + " request" + (write ? ", " + HexBytes(data) : CString()));
        const Outcome outcome = Send(RequestKind::Transaction, text, answer);
        if (outcome == Outcome::Timeout && Tracing(traceSerialManager))
            m_trace->Trace(traceSerialManager, "Serial manager: " + what + ": no answer in time");
        if (outcome == Outcome::Refused)
            return Fail(kCommTransportRefused, what + ": the channel refused the request.");
        if (outcome == Outcome::Cleared || !m_connected)
            return Fail(kCommTransportNone, what + ": the communication ended.");
        if (outcome == Outcome::Timeout) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportNone, what + ": the channel did not answer in time.");
        }
        CComPtr<IXMLFFH1Communication> in;
        m_manager->newXMLFFH1Communication(CommError, &in);
        CommunicationContent content = CommError;
        if (!in || !Load(in.p, answer) || FAILED(in->get_Content(&content))) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportMalformed, what + ": the answer is no communication document.");
        }
        if (content == CommError) {
            const ChannelError e = ReadChannelError(in.p);
            if (Transient(e.code) && commTries++ < m_options.commRetries)
                continue;
            return Fail(TransportOf(e.code), what + ": " + e.text + ".");
        }
        // A transaction's answer names its service inside: a refusal is a service error.
        CommunicationContent service = content;
        VARIANT_BOOL typed = VARIANT_FALSE;
        // When the document names no service inside, its outer content stands.
        if (FAILED(in->GetTransactionType(&service, &typed)) || typed != VARIANT_TRUE)
            service = content;
        if (service == FmsServiceError) {
            BSTR r = nullptr, d = nullptr;
            VARIANT_BOOL plain = VARIANT_FALSE;
            BYTE cls = 0, code = 0;
            CComVariant additional, index;
            in->RecvFmsServiceError(&r, &plain, &cls, &code, &additional, &d, &index, &ok);
            CString why = Utf8(d);
            SysFreeString(r);
            SysFreeString(d);
            // A busy device gets the request again after a pause. Other service errors are final
            // at once, because the device has given its answer.
            if (cls == kFFClassResource && code == 1 && busyTries++ < m_options.busyRetries) {
                orvplat::GetClock().Sleep(m_options.busyWaitMs);
                continue;
            }
            CString message;
            message.Format("%s: the device refused it: %s (class %u, code %u).", what.GetString(),
                           why.IsEmpty() ? "service error" : why.GetString(), static_cast<unsigned>(cls),
                           static_cast<unsigned>(code));
            // The service error's code and class take the places that a HART answer uses for
            // response code and device status.
            return Fail(MakeCommCode(kCommTransportOk, code, cls), message);
        }
        BSTR r = nullptr, p = nullptr;
        LONG index = 0;
        HRESULT hr = E_FAIL;
        if (write) {
            hr = block ? CComQIPtr<IXMLFFH1BlockAccess>(in)->RecvWriteResponse(&r, &index, &p, &ok) : E_FAIL;
        } else {
            SAFEARRAY* bytes = nullptr;
            hr = CComQIPtr<IXMLFFH1BlockAccess>(in)->RecvReadResponse(&r, &index, &p, &bytes, &ok);
            // For a read, data is the result and starts empty at each try. For a write it stays
            // what was sent, so that a repeat sends the same bytes.
            data.clear();
            if (bytes) {
                xml::BytesOf(bytes, data);
                SafeArrayDestroy(bytes);
            }
        }
        // Block and path must be those asked for, so a value of another parameter is not taken for
        // this one.
        const bool fits = SUCCEEDED(hr) && ok && index == param.block() && Utf8(p) == param.path();
        SysFreeString(r);
        SysFreeString(p);
        if (!fits) {
            if (commTries++ < m_options.commRetries)
                continue;
            return Fail(kCommTransportMalformed, what + ": the answer does not fit the request.");
        }
        if (Tracing(traceSerialManager))
            m_trace->Trace(traceSerialManager,
                           "Serial manager: " + what + " response" + (write ? CString() : ", " + HexBytes(data)));
        return Succeed(kCommTransportOk);
    }
}

// Converts the value by the parameter's own rules and sends it without touching the cache, so
// window and command parameters do not show up as changed.
bool DevComm::WriteFieldbusValue(int block, const CString& path, const CComVariant& value, const CString& context)
{
    DevParam* p = FieldbusParam(block, path);
    if (!p)
        return Fail(kCommTransportRequest, "The description has no parameter " + path + " for " + context + ".");
    CComVariant cache;
    std::vector<BYTE> bytes(static_cast<size_t>(std::max(p->size(), 0)), 0);
    CString why;
    if (!p->ConvertValue(value, cache, &why) || !EncodeParamValue(*p, cache, bytes.data(), why))
        return Fail(kCommTransportRequest, context + ": " + why + ".");
    return FieldbusAccess(*p, true, bytes);
}

DevParam* DevComm::FieldbusParam(int block, const CString& path) const
{
    // A plain search through the set; the first parameter with this block and path is returned, or
    // null when none matches.
    for (int i = 0, n = m_set.GetParameterCount(); i < n; ++i) {
        DevParam* p = m_set.GetParameterAt(i);
        if (p->block() == block && p->path() == path)
            return p;
    }
    return nullptr;
}

// ---------------------------------------------------------------- device commands and memory

bool DevComm::SendDeviceCommand(eDeviceCommand command, BYTE option, float value)
{
    Scope scope(*this, false);
    if (!CheckReady("Sending a device command"))
        return false;
    const DevDeviceCommand* dc = m_set.GetDeviceCommand(command);
    CString name;
    name.Format("device command %d", static_cast<int>(command));
    // Checked before anything is sent; the description decides which commands the device supports.
    if (!dc || !dc->supported)
        return Fail(kCommTransportRequest, "The device does not know " + name + ".");
    // An empty list sets no limit, and any option then passes.
    if (!dc->options.empty() && std::find(dc->options.begin(), dc->options.end(), option) == dc->options.end()) {
        CString why;
        why.Format("%s (%s) does not take the option 0x%02X.", name.GetString(), dc->name.GetString(),
                   static_cast<unsigned>(option));
        return Fail(kCommTransportRequest, why);
    }
    if (IsFieldbus()) {
        const DevDescription* d = m_set.description();
        struct Write {
            const CString* path;
            CComVariant value;
        };
        // Up to three writes in order: value, option, function. The first two are left out when
        // the description has no path for them, and the value also when the command uses none.
        std::vector<Write> writes;
        if (dc->usesValue && !d->deviceValuePath.IsEmpty())
            writes.push_back({&d->deviceValuePath, CComVariant(value)});
        if (!d->deviceOptionPath.IsEmpty())
            writes.push_back({&d->deviceOptionPath, CComVariant(static_cast<LONG>(option))});
        writes.push_back({&d->deviceFunctionPath, CComVariant(static_cast<LONG>(dc->function))});  // last: it acts
        for (const Write& w : writes) {
            // The function comes last, so a failure at the value or option ends the call before
            // the device is told to act.
            if (!WriteFieldbusValue(d->deviceCommandBlock, *w.path, w.value, name))
                return false;
        }
        return true;
    }
    if (!dc->command)
        return Fail(kCommTransportRequest, "The description maps " + name + " to no command.");
    CommandArgs args;
    args.function = dc->function;
    args.option = option;
    args.value = value;
    Reply reply;
    if (!SendCommand(*dc->command, &args, name + ": ", reply))
        return false;
    Scratch scratch;
    CString why;
    // An answer that cannot be decoded does not turn the command into a failure: the device has
    // accepted it, and just the returned values are missing.
    if (DecodeReply(*dc->command, reply, scratch, why))
        Commit(scratch, false);
    return true;
}

bool DevComm::ReadMemory(DWORD address, int length, BYTE* buffer, int mode)
{
    Scope scope(*this, true);
    if (!CheckReady("Reading factory memory"))
        return false;
    const DevFactoryMemory& fm = m_set.description()->factoryMemory;
    // A length of 0 is allowed and needs no buffer: the loop below does not run and the buffer is
    // not touched.
    if (length < 0 || (length > 0 && !buffer))
        return Fail(kCommTransportRequest, "Reading factory memory: no room for the data.");
    if (IsFieldbus() && fm.present && fm.maxTransfer > 0)
        return FieldbusMemory(fm, address, length, buffer, nullptr, mode);
    if (!IsHartStyle() || !fm.present || !fm.readCommand || fm.maxTransfer <= 0)
        return Fail(kCommTransportRequest, "Reading factory memory: the device has none this DTM can reach.");
    if (!CommandInUse(fm.readCommand))
        return Fail(kCommTransportRequest, "Reading factory memory: the device does not use " +
                                               CommandText(*fm.readCommand) + ".");
    // The place of the memory bytes comes from the read command's reply layout; bytes in front of
    // it, such as an echoed address, are skipped.
    int dataPos = -1;
    for (const DevCmdField& f : fm.readCommand->replylayout())
        if (f.kind == DevCmdField::Data)
            dataPos = f.position;
    if (dataPos < 0)
        return Fail(kCommTransportRequest, "Reading factory memory: the read command carries no data.");
    std::vector<BYTE> out;
    for (int done = 0; done < length;) {
        // A length of 20 with a maxTransfer of 8 gives pieces of 8, 8 and 4 bytes at offsets 0, 8
        // and 16.
        const int n = std::min(fm.maxTransfer, length - done);
        CommandArgs args;
        args.address = address + static_cast<DWORD>(done);
        args.length = n;
        args.mode = mode;
        Reply reply;
        if (!SendCommand(*fm.readCommand, &args, "Reading factory memory: ", reply))
            return false;
        // A short answer ends the read instead of being filled up, as the later pieces would
        // otherwise stand at wrong offsets.
        if (reply.data.size() < static_cast<size_t>(dataPos + n)) {
            CString message;
            message.Format("Reading factory memory: the answer holds %d of %d bytes.",
                           static_cast<int>(reply.data.size()) - dataPos, n);
            return Fail(MakeCommCode(kCommTransportMalformed, reply.responseCode, reply.deviceStatus), message);
        }
        out.insert(out.end(), reply.data.begin() + dataPos, reply.data.begin() + dataPos + n);
        done += n;
    }
    // Nothing reaches the caller's buffer unless all of it came.
    if (length > 0)
        std::memcpy(buffer, out.data(), static_cast<size_t>(length));
    return true;
}

bool DevComm::WriteMemory(DWORD address, int length, const BYTE* data, int mode)
{
    Scope scope(*this, false);
    if (!CheckReady("Writing factory memory"))
        return false;
    const DevFactoryMemory& fm = m_set.description()->factoryMemory;
    if (length < 0 || (length > 0 && !data))
        return Fail(kCommTransportRequest, "Writing factory memory: there is no data.");
    if (IsFieldbus() && fm.present && fm.maxTransfer > 0)
        return FieldbusMemory(fm, address, length, nullptr, data, mode);
    if (!IsHartStyle() || !fm.present || !fm.writeCommand || fm.maxTransfer <= 0)
        return Fail(kCommTransportRequest, "Writing factory memory: the device has none this DTM can reach.");
    if (!CommandInUse(fm.writeCommand))
        return Fail(kCommTransportRequest, "Writing factory memory: the device does not use " +
                                               CommandText(*fm.writeCommand) + ".");
    // Sent in pieces of at most maxTransfer bytes. A failure stops here and does not take back
    // earlier pieces, so the memory may then hold new data in its first part and old data behind
    // it.
    for (int done = 0; done < length;) {
        const int n = std::min(fm.maxTransfer, length - done);
        CommandArgs args;
        args.address = address + static_cast<DWORD>(done);
        args.length = n;
        args.mode = mode;
        args.data = data + done;
        Reply reply;
        if (!SendCommand(*fm.writeCommand, &args, "Writing factory memory: ", reply))
            return false;
        done += n;
    }
    return true;
}

// The fieldbus window onto the memory: address, length and mode go into the block's window
// parameters, then the data parameter is read or written; one window's worth at a time.
bool DevComm::FieldbusMemory(const DevFactoryMemory& fm, DWORD address, int length, BYTE* buffer, const BYTE* data,
                             int mode)
{
    // The direction follows from data: ReadMemory passes null here and WriteMemory passes null for
    // buffer. A write of length 0 without data counts as a read, but neither the loop nor the copy
    // then runs.
    const bool write = data != nullptr;
    const CString context = write ? "writing factory memory" : "reading factory memory";
    DevParam* window = FieldbusParam(fm.block, fm.dataPath);
    if (!window)
        return Fail(kCommTransportRequest, "The description has no parameter " + fm.dataPath + " for " + context + ".");
    // The window parameter's own size limits a piece too: with maxTransfer 64 and a window of 32
    // bytes, 32 are moved at a time.
    const int chunk = std::min(fm.maxTransfer, window->size());
    if (chunk <= 0)
        return Fail(kCommTransportRequest, "The memory window of the description holds no data.");
    std::vector<BYTE> out;
    for (int done = 0; done < length;) {
        const int n = std::min(chunk, length - done);
        const DWORD at = address + static_cast<DWORD>(done);
        // The window is set up anew for each piece, since address and length change. All three
        // have to be in place before the data parameter is accessed, and a failed one ends the
        // transfer.
        if (!WriteFieldbusValue(fm.block, fm.addressPath, CComVariant(static_cast<LONG>(at)), context) ||
            !WriteFieldbusValue(fm.block, fm.lengthPath, CComVariant(static_cast<LONG>(n)), context) ||
            !WriteFieldbusValue(fm.block, fm.modePath, CComVariant(static_cast<LONG>(mode)), context))
            return false;
        std::vector<BYTE> bytes;
        if (write)
            bytes.assign(data + done, data + done + n);
        // On a read this fills bytes with what the window returned; on a write it sends the n
        // bytes prepared above.
        if (!FieldbusAccess(*window, write, bytes))
            return false;
        if (!write) {
            if (bytes.size() < static_cast<size_t>(n)) {
                CString message;
                message.Format("Reading factory memory: the answer holds %d of %d bytes.",
                               static_cast<int>(bytes.size()), n);
                return Fail(kCommTransportMalformed, message);
            }
            // The device may return the whole window for a shorter piece. With 40 bytes wanted and
            // a window of 32, the second answer can hold 32 bytes, of which the first 8 are kept.
            out.insert(out.end(), bytes.begin(), bytes.begin() + n);
        }
        done += n;
    }
    // Nothing reaches the caller's buffer unless all of it came.
    if (!write && length > 0)
        std::memcpy(buffer, out.data(), static_cast<size_t>(length));
    return true;
}

}  // namespace OrvFDT

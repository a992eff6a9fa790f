/*
 * Serves a DTM's communication requests against a simulated device. A request method checks the
 * document at once and answers true when it has queued a job; the work is done later, when a
 * message posted to a hidden window reaches RunNext, which runs one job and hands the answer to
 * the callback sink. Connections are kept by reference string, each with its sink and tag, and
 * jobs look theirs up again when they run. HART and Beamlink2 requests go through the link object,
 * fieldbus requests straight to the device. Transactions also leave a record of the last failure
 * and of the parameters written.
 */
#include "frame/channel/devicechannel.h"

#include <algorithm>
#include <cstring>

#include "platform/com/combstr.h"

namespace orvframe {

namespace {

constexpr const char* kWindowClass = "OrvFrameDeviceChannel";
constexpr UINT kRunMessage = WM_APP + 0x31;
// Counts the live channel windows in the process: the window class is registered before the first
// and unregistered after the last.
int g_windows = 0;

const char* ProtocolId(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return "{036D1498-387B-11D4-86E1-00E0987270B9}";
    case devsim::Bus::FFH1: return "{036D1691-387B-11D4-86E1-00E0987270B9}";
    case devsim::Bus::Beamlink2: return "{E0C4EF39-1CB7-4E15-8B6F-F4CD5E290F2D}";
    }
    return "";
}

const char* ProtocolName(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return "bcHart";
    case devsim::Bus::FFH1: return "bcFFH1";
    case devsim::Bus::Beamlink2: return "bcBeamlink2";
    }
    return "";
}

struct ServiceError {
    uint8_t errorClass;
    uint8_t errorCode;
};

// Refusals answered as service errors; a silent or garbled device is a communication error.
bool ServiceErrorOf(devsim::FFStatus s, ServiceError& e)
{
    using devsim::FFStatus;
    // Statuses not listed give false and leave e untouched, so the caller must test the result
    // before using e.
    switch (s) {
    case FFStatus::NoSuchParameter: e = {kFFClassDefinition, 1}; return true;
    case FFStatus::Busy: e = {kFFClassResource, 1}; return true;
    case FFStatus::BlockNotLive: e = {kFFClassService, 1}; return true;
    case FFStatus::WrongMode: e = {kFFClassService, 2}; return true;
    case FFStatus::ReadOnly: e = {kFFClassAccess, 1}; return true;
    case FFStatus::WriteLocked: e = {kFFClassAccess, 2}; return true;
    case FFStatus::AccessRestricted: e = {kFFClassAccess, 3}; return true;
    case FFStatus::WrongType: e = {kFFClassValue, 1}; return true;
    case FFStatus::OutOfRange: e = {kFFClassValue, 2}; return true;
    case FFStatus::InvalidValue: e = {kFFClassValue, 3}; return true;
    case FFStatus::DeviceError: e = {kFFClassDevice, 1}; return true;
    default: return false;
    }
}

std::string Utf8(BSTR s) { return orvplat::Utf8FromBstr(s); }

}  // namespace

// On success the caller owns the one reference to the new channel; on failure *channel stays null.
HRESULT DeviceChannel::Create(std::shared_ptr<devsim::Devsim> device, const DeviceChannelOptions& options,
                              DeviceChannel** channel)
{
    if (!channel)
        return E_POINTER;
    *channel = nullptr;
    if (!device)
        return E_INVALIDARG;
    CComObject<DeviceChannel>* p = nullptr;
    HRESULT hr = CComObject<DeviceChannel>::CreateInstance(&p);
    if (FAILED(hr))
        return hr;
    // CreateInstance hands out the object with a count of zero. The reference is taken before Init
    // so that Release can destroy the object when Init fails; otherwise it becomes the caller's.
    p->AddRef();
    if (!p->Init(std::move(device), options)) {
        p->Release();
        return E_FAIL;
    }
    *channel = p;
    return S_OK;
}

DeviceChannel::DeviceChannel() = default;

// Windows lets a window be destroyed only by the thread that created it, so the last Release has
// to come on the thread that called Create.
DeviceChannel::~DeviceChannel()
{
    if (m_window) {
        // The back pointer is cleared first, so a run message handled while the window goes away
        // finds null instead of a half-destroyed channel.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        if (--g_windows == 0)
            UnregisterClass(kWindowClass, nullptr);
    }
}

// The device must be stored before the link is made, because the link is built on *m_device.
bool DeviceChannel::Init(std::shared_ptr<devsim::Devsim> device, const DeviceChannelOptions& options)
{
    m_device = std::move(device);
    m_options = options;
    m_link = std::make_unique<HartLink>(*m_device);
    if (g_windows == 0) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kWindowClass;
        RegisterClass(&wc);
    }
    // The window is not shown; it exists to receive run messages. They arrive on the creating
    // thread, which therefore has to run a message loop for queued jobs to be done.
    m_window = CreateWindowEx(0, kWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!m_window) {
        // With no other channel window alive, the class registered above has no user left and is
        // removed again.
        if (g_windows == 0)
            UnregisterClass(kWindowClass, nullptr);
        return false;
    }
    // Counted only once the window exists, which matches the destructor: it counts down only when
    // m_window is set.
    ++g_windows;
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

LRESULT CALLBACK DeviceChannel::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kRunMessage) {
        if (auto* self = reinterpret_cast<DeviceChannel*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            self->RunNext();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* DeviceChannel::Namespace() const
{
    switch (m_device->bus()) {
    case devsim::Bus::Hart: return kHartNamespace;
    case devsim::Bus::Beamlink2: return kBeamlink2Namespace;
    case devsim::Bus::FFH1: return kFieldbusNamespace;
    }
    return "";
}

// A request in the channel's namespace whose content is the element named.
bool DeviceChannel::Parse(BSTR text, const char* name, ParsedDocument& out) const
{
    // The reason for a refusal is dropped here; the request methods report a bad document just as
    // a false result.
    std::string why;
    auto doc = ParseCommunicationDocument(Utf8(text), m_options.limits, &why);
    if (!doc || doc->ns != Namespace() || doc->content.name != name)
        return false;
    out = std::move(*doc);
    return true;
}

// A request as Parse takes it that names an open connection, which becomes the job's.
bool DeviceChannel::ParseOnConnection(BSTR text, const char* name, Job& job) const
{
    // The connection is open at this moment, but a job queued earlier may close it before this one
    // runs, so RunNext looks it up again.
    if (!Parse(text, name, job.request))
        return false;
    const std::string* ref = job.request.content.Attr("communicationReference");
    if (!ref || !m_connections.count(*ref))
        return false;
    job.reference = *ref;
    return true;
}

// A true result says that the job was queued, not that it succeeded; the outcome comes later
// through the sink.
void DeviceChannel::Accept(Job job, JobKind kind, BSTR invokeId, VARIANT_BOOL* result)
{
    job.kind = kind;
    job.invokeId = Utf8(invokeId);
    Enqueue(std::move(job));
    *result = VARIANT_TRUE;
}

// At most one run message is outstanding, however many jobs wait; RunNext posts the next. When
// posting fails, m_posted stays false, so the next Enqueue tries again.
void DeviceChannel::Enqueue(Job job)
{
    m_jobs.push_back(std::move(job));
    if (!m_posted && PostMessage(m_window, kRunMessage, 0, 0))
        m_posted = true;
}

// ---------------------------------------------------------------- requests

STDMETHODIMP DeviceChannel::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                           VARIANT_BOOL* result)
{
    // A refused request is no COM error: the method returns S_OK with a false result, and the sink
    // is not called.
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    Job job;
    if (!callback || !Parse(request, "ConnectRequest", job.request))
        return S_OK;
    // These checks are what lets Connect dereference the same attributes without testing them.
    // Keep the names and ranges alike in both places.
    if (m_device->bus() != devsim::Bus::FFH1) {
        const XmlElement* info = job.request.content.Child("ConnectInfo");
        if (!info || !IntAttr(*info, "shortAddress", 0, devsim::hart::kMaxPollAddress) ||
            !IntAttr(*info, "preambleCount", 0, 255) || !BoolAttr(*info, "primaryMaster"))
            return S_OK;
    }
    // No connection exists yet to supply a sink, so the job carries its own until Connect stores
    // it.
    job.sink = callback;
    Accept(std::move(job), JobKind::Connect, invokeId, result);
    return S_OK;
}

STDMETHODIMP DeviceChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    Job job;
    if (!ParseOnConnection(request, "DisconnectRequest", job))
        return S_OK;
    Accept(std::move(job), JobKind::Disconnect, invokeId, result);
    return S_OK;
}

STDMETHODIMP DeviceChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    Job job;
    if (!ParseOnConnection(request, "TransactionRequest", job))
        return S_OK;
    // The conditions below guarantee what HartTransaction and FieldbusTransaction later
    // dereference unchecked. A fieldbus request must hold exactly one child, a read or a write,
    // and a write needs its data.
    const XmlElement& c = job.request.content;
    if (m_device->bus() == devsim::Bus::FFH1) {
        if (c.children.size() != 1)
            return S_OK;
        const XmlElement& s = c.children.front();
        if ((s.name != "ReadRequest" && s.name != "WriteRequest") || !IntAttr(s, "blockIndex", 0, INT32_MAX) ||
            !s.Attr("parameterPath") || s.Attr("parameterPath")->empty() ||
            (s.name == "WriteRequest" && !HexAttr(s, "data")))
            return S_OK;
    } else if (!IntAttr(c, "commandNumber", 0, 255) || !HexAttr(c, "data") || HexAttr(c, "data")->size() > 255) {
        return S_OK;
    }
    Accept(std::move(job), JobKind::Transaction, invokeId, result);
    return S_OK;
}

// Drops the connection and the jobs waiting on it without calling the sink; the result tells
// whether the reference was open. A second Abort with the same reference answers false.
STDMETHODIMP DeviceChannel::Abort(BSTR communicationReference, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    const std::string ref = Utf8(communicationReference);
    const bool known = m_connections.erase(ref) > 0;
    // Connect jobs are kept, as their reference is still empty until they run. Abort jobs already
    // queued for this reference go too, so OnAbort is not called for them.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [&](const Job& j) { return j.kind != JobKind::Connect && j.reference == ref; }),
                 m_jobs.end());
    *result = known ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Discards the waiting jobs, connects included, then queues one notice per open connection. The
// sinks are called later from RunNext, not from within this method.
void DeviceChannel::AbortConnections()
{
    m_jobs.clear();
    for (auto& [ref, connection] : m_connections) {
        Job job;
        job.kind = JobKind::Abort;
        job.reference = ref;
        // The job takes its own hold on the sink, because the connection is gone from the map by
        // the time the job runs.
        job.sink = connection.sink;
        Enqueue(std::move(job));
    }
    m_connections.clear();
}

STDMETHODIMP DeviceChannel::GetSupportedProtocols(BSTR* result)
{
    if (!result)
        return E_POINTER;
    XmlWriter w(kChannelNamespace, "Protocols");
    // Child returns the writer with the new element current, so the attributes that follow belong
    // to Protocol. The category is the number of the bus enumerator.
    w.Child("Protocol")
        .Set("id", std::string(ProtocolId(m_device->bus())))
        .Set("category", static_cast<long long>(m_device->bus()))
        .Set("name", std::string(ProtocolName(m_device->bus())));
    *result = CComBSTR(w.Text().c_str()).Detach();
    return S_OK;
}

// Sequences are a matter of timing on a real bus; here every request runs as it comes.
HRESULT DeviceChannel::CheckSequence(BSTR request, const char* name, VARIANT_BOOL* result) const
{
    // The result tells only whether the document is the request named, in the channel's namespace.
    // Nothing is stored, and later requests run the same with or without a sequence.
    if (!result)
        return E_POINTER;
    ParsedDocument doc;
    *result = Parse(request, name, doc) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DeviceChannel::SequenceBegin(BSTR, BSTR request, VARIANT_BOOL* result)
{
    return CheckSequence(request, "SequenceBegin", result);
}

STDMETHODIMP DeviceChannel::SequenceStart(BSTR, BSTR request, VARIANT_BOOL* result)
{
    return CheckSequence(request, "SequenceStart", result);
}

STDMETHODIMP DeviceChannel::SequenceEnd(BSTR, BSTR request, VARIANT_BOOL* result)
{
    return CheckSequence(request, "SequenceEnd", result);
}

// ---------------------------------------------------------------- the work

void DeviceChannel::RunNext()
{
    // This message is used up, so the flag is cleared before anything else; an Enqueue from within
    // a sink can then post again.
    m_posted = false;
    if (m_jobs.empty())
        return;
    CComPtr<DeviceChannel> self(this);  // a sink may release the channel
    // The job leaves the queue before it runs, since a sink may call back into the channel and
    // change m_jobs.
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // The next message is posted before the sink is called, so the queue moves on even if the sink
    // runs a message loop of its own. Jobs can then overlap in the sense that one starts while an
    // earlier sink call has not returned.
    if (!m_jobs.empty() && PostMessage(m_window, kRunMessage, 0, 0))
        m_posted = true;

    const CComBSTR invoke(job.invokeId.c_str());
    switch (job.kind) {
    case JobKind::Connect: {
        // Connect stores the connection before the sink hears of it, so the sink can use the new
        // reference from within OnConnectResponse.
        const CComBSTR answer(Connect(job).c_str());
        job.sink->OnConnectResponse(invoke, answer);
        break;
    }
    case JobKind::Disconnect: {
        auto it = m_connections.find(job.reference);
        // Of two disconnects queued for one reference, the first removes the connection and the
        // second ends here without a response.
        if (it == m_connections.end())
            break;
        // The sink is copied before the erase, which would otherwise release the connection's hold
        // on it before the response is delivered.
        CComPtr<IFdtCommunicationEvents> sink = it->second.sink;
        m_connections.erase(it);
        XmlWriter w(Namespace(), "DisconnectResponse");
        w.Set("communicationReference", job.reference);
        sink->OnDisconnectResponse(invoke, CComBSTR(w.Text().c_str()));
        break;
    }
    case JobKind::Transaction: {
        auto it = m_connections.find(job.reference);
        // A transaction queued behind a disconnect finds its connection gone and is dropped
        // without a response.
        if (it == m_connections.end())
            break;
        // The sink may abort the connection during its callback, which invalidates the map entry;
        // the copy keeps the sink alive, and the entry is not touched after the answer is built.
        CComPtr<IFdtCommunicationEvents> sink = it->second.sink;
        const std::string answer = m_device->bus() == devsim::Bus::FFH1 ? FieldbusTransaction(job)
                                                                        : HartTransaction(job, it->second);
        sink->OnTransactionResponse(invoke, CComBSTR(answer.c_str()));
        break;
    }
    case JobKind::Abort:
        job.sink->OnAbort(CComBSTR(job.reference.c_str()));
        break;
    }
}

std::string DeviceChannel::CommunicationError(const char* error, const std::string& tag,
                                              const std::string& descriptor) const
{
    XmlWriter w(Namespace(), "CommunicationError");
    w.Set("tag", tag).Set("communicationError", std::string(error)).Set("descriptor", descriptor);
    return w.Text();
}

// Returns the response document, either ConnectResponse or CommunicationError. The connection is
// entered in the map only on success.
std::string DeviceChannel::Connect(const Job& job)
{
    const XmlElement& c = job.request.content;
    const std::string tag = c.Attr("tag") ? *c.Attr("tag") : std::string();
    // The number goes up with each attempt, failed ones included, so references are not reused.
    // Beamlink2 connections carry the "hart-" prefix as well.
    const std::string ref = (m_device->bus() == devsim::Bus::FFH1 ? "ffh1-" : "hart-") + std::to_string(m_nextReference++);
    if (m_device->bus() == devsim::Bus::FFH1) {
        // A fieldbus connect exchanges nothing with the device: it succeeds at once and does not
        // raise the transaction count.
        m_connections[ref] = Connection{job.sink, tag};
        XmlWriter w(Namespace(), "ConnectResponse");
        w.Set("communicationReference", ref);
        return w.Text();
    }
    const XmlElement& info = *c.Child("ConnectInfo");
    const auto poll = static_cast<uint8_t>(*IntAttr(info, "shortAddress", 0, devsim::hart::kMaxPollAddress));
    const auto preambles = static_cast<int>(*IntAttr(info, "preambleCount", 0, 255));
    const bool primary = *BoolAttr(info, "primaryMaster");
    // One link serves the whole channel, so these settings replace those of an earlier connect.
    // They must be in place before Identify runs.
    m_link->primaryMaster = primary;
    m_link->preambles = preambles;
    const HartAnswer a = m_link->Identify(poll);
    ++m_transactions;
    const std::string where = "at polling address " + std::to_string(poll);
    // Silence, a damaged answer and a refusal are told apart because each maps to its own error or
    // text; the counter above has already counted the attempt in all three cases.
    if (a.kind == HartAnswer::Kind::NoAnswer)
        return CommunicationError("fdtCEnoConnection", tag, "no device answers " + where);
    if (a.kind == HartAnswer::Kind::BadFrame)
        return CommunicationError("fdtCEunknownError", tag, "the answer to command 0 " + where + ": " + a.problem);
    if (a.commError || a.responseCode != 0)
        return CommunicationError("fdtCEnoConnection", tag,
                                  "the device " + where + " refused command 0 (status " +
                                      std::to_string(a.responseCode) + ")");
    m_connections[ref] = Connection{job.sink, tag};
    // Read after Identify has succeeded, since the response is to report the address of the device
    // that just answered.
    const devsim::hart::LongAddress& la = m_link->Address();
    XmlWriter w(Namespace(), "ConnectResponse");
    w.Set("tag", tag).Set("communicationReference", ref);
    // The preamble count, master flag and polling address are those of the request, handed back
    // unchanged.
    w.Child("ConnectInfo")
        .Set("preambleCount", static_cast<long long>(preambles))
        .SetBool("primaryMaster", primary)
        .SetBool("longFrameRequired", true)
        .Set("shortAddress", static_cast<long long>(poll));
    // This makes LongAddress a child of ConnectInfo. The writer cannot go back up, so the
    // attributes of ConnectInfo had to be set before it.
    w.Child("LongAddress")
        .Set("manufacturerId", static_cast<long long>(la.manufacturerId))
        .Set("deviceTypeId", static_cast<long long>(la.deviceType))
        .Set("addr1", static_cast<long long>(la.deviceId[0]))
        .Set("addr2", static_cast<long long>(la.deviceId[1]))
        .Set("addr3", static_cast<long long>(la.deviceId[2]))
        .SetBool("valid", true);
    return w.Text();
}

// Sends one command and turns the outcome into a response document. A refusal by the device is
// still a TransactionResponse carrying its status; only silence or a damaged frame becomes a
// CommunicationError.
std::string DeviceChannel::HartTransaction(const Job& job, const Connection& connection)
{
    const XmlElement& c = job.request.content;
    const auto command = static_cast<uint8_t>(*IntAttr(c, "commandNumber", 0, 255));
    const std::vector<uint8_t> request = *HexAttr(c, "data");
    const HartAnswer a = m_link->Transact(command, request);
    ++m_transactions;
    // Recorded before the early returns below, so that failed exchanges are noted as well.
    RecordHartAnswer(command, request, a);
    const std::string which = "command " + std::to_string(command);
    if (a.kind == HartAnswer::Kind::NoAnswer)
        return CommunicationError("fdtCEtimeout", connection.tag, "no answer from the device to " + which);
    if (a.kind == HartAnswer::Kind::BadFrame)
        return CommunicationError("fdtCEunknownError", connection.tag,
                                  "the answer to " + which + " was damaged: " + a.problem);
    // The answer's status byte has two meanings, and commError chooses between them. With
    // commError set and a code of 136, communicationStatus is 136, commandResponse 0 and
    // isCommandResponse false; without commError a code of 5 gives commandResponse 5 and
    // communicationStatus 0.
    XmlWriter w(Namespace(), "TransactionResponse");
    w.Set("communicationReference", job.reference)
        .Set("commandNumber", static_cast<long long>(command))
        .SetHex("data", a.data)
        .Set("deviceStatus", static_cast<long long>(a.deviceStatus))
        .Set("commandResponse", static_cast<long long>(a.commError ? 0 : a.responseCode))
        .Set("communicationStatus", static_cast<long long>(a.commError ? a.responseCode : 0))
        .SetBool("isCommandResponse", !a.commError);
    return w.Text();
}

// Sets m_lastFailure when the command failed, or adds the written parameters to m_written when it
// was carried out. A success does not clear an earlier failure text.
void DeviceChannel::RecordHartAnswer(uint8_t command, const std::vector<uint8_t>& request, const HartAnswer& a)
{
    const std::string which = "command " + std::to_string(command);
    if (a.kind == HartAnswer::Kind::NoAnswer) {
        m_lastFailure = "no answer from the device to " + which;
        return;
    }
    if (a.kind == HartAnswer::Kind::BadFrame) {
        m_lastFailure = "the answer to " + which + " was damaged: " + a.problem;
        return;
    }
    if (a.commError) {
        m_lastFailure = which + " reached the device damaged (communication error bits " +
                        std::to_string(a.responseCode) + ")";
        return;
    }
    const devsim::Description& d = m_device->description();
    // For an indexed command the first request byte selects the variant, so a request starting
    // with 02 gives index 2. Without an index, or with an empty request, it is -1.
    const int index = d.IsIndexed(command) && !request.empty() ? request[0] : -1;
    const devsim::CommandDesc* cmd = d.FindCommand(command, index);
    const devsim::ResponseCodeDesc* rc = a.responseCode ? d.ResponseCode(cmd, a.responseCode) : nullptr;
    // A code the description does not know counts as a failure; a known one does so only when its
    // kind is "error", so warnings go on to the part below.
    if (a.responseCode && (!rc || rc->kind == "error")) {
        m_lastFailure = which + " answered response code " + std::to_string(a.responseCode) +
                        (rc && !rc->text.empty() ? " (" + rc->text + ")" : std::string());
        return;
    }
    // Carried out (success or warning): the fields its write names are stored.
    if (!cmd)
        return;
    // A request may also carry parameters that another command writes; only those naming this
    // command as their write command are recorded. Repeated writes add the name again.
    for (const devsim::LayoutElem& e : cmd->request)
        if (e.kind == devsim::ElemKind::Param && e.param >= 0) {
            const devsim::ParamDesc& p = d.params[static_cast<size_t>(e.param)];
            if (p.writeCommand == cmd->name)
                m_written.push_back(p.name);
        }
}

// Reads or writes one block parameter by its path. The description supplies the storage type and
// size needed to convert between the document's bytes and the device's value.
std::string DeviceChannel::FieldbusTransaction(const Job& job)
{
    const XmlElement& s = job.request.content.children.front();
    const int block = static_cast<int>(*IntAttr(s, "blockIndex", 0, INT32_MAX));
    const std::string path = *s.Attr("parameterPath");
    const devsim::Description& d = m_device->description();
    // An unknown path leaves p null, yet the device is still asked, so that the status comes from
    // it.
    const int index = d.ParamIndexByPath(block, path);
    const devsim::ParamDesc* p = index >= 0 ? &d.params[static_cast<size_t>(index)] : nullptr;
    const bool read = s.name == "ReadRequest";
    ++m_transactions;

    devsim::FFStatus status = devsim::FFStatus::Ok;
    std::vector<uint8_t> bytes;
    if (read) {
        devsim::FFResult r = m_device->ReadFF(block, path);
        status = r.status;
        if (status == devsim::FFStatus::Ok) {
            // The buffer gets the parameter's described size before EncodeValue fills it. A value
            // that cannot be encoded, or one without a description, is reported as malformed.
            bytes.assign(static_cast<size_t>(p && p->size > 0 ? p->size : 0), 0);
            if (!p || !devsim::EncodeValue(p->deviceStorage, p->size, r.value, bytes.data()))
                status = devsim::FFStatus::Malformed;
        }
    } else {
        std::vector<uint8_t> data = *HexAttr(s, "data");
        devsim::Value value;
        // Data shorter than the parameter is filled up with zero bytes at the end: "41 20" for a
        // size of 4 becomes 41 20 00 00. Data that is too long is not decoded, and WriteFF gets a
        // default-constructed value.
        if (p && p->size > 0 && data.size() <= static_cast<size_t>(p->size)) {
            data.resize(static_cast<size_t>(p->size), 0);
            value = devsim::DecodeValue(p->deviceStorage, p->size, data.data());
        }
        status = m_device->WriteFF(block, path, value);
    }

    const std::string where = "block " + std::to_string(block) + " " + path;
    // The failure text is set before the returns below, so it covers timeouts and damaged answers
    // as well as refusals. Only successful writes are added to m_written.
    if (status != devsim::FFStatus::Ok)
        m_lastFailure = where + ": " + devsim::FFStatusText(status);
    else if (!read && p)
        m_written.push_back(p->name);
    // Here the device gave no usable answer, so the whole response is a CommunicationError. Its
    // tag is empty, as this method is not given the connection.
    if (status == devsim::FFStatus::Timeout || status == devsim::FFStatus::Disconnected)
        return CommunicationError("fdtCEtimeout", "", "no answer from the device for " + where);
    if (status == devsim::FFStatus::Malformed)
        return CommunicationError("fdtCEunknownError", "", "the answer for " + where + " was damaged");
    XmlWriter w(Namespace(), "TransactionResponse");
    w.Set("communicationReference", job.reference);
    ServiceError e{};
    // A refusal is an answer from the device: it travels inside a normal TransactionResponse, with
    // the class and code from ServiceErrorOf.
    if (status != devsim::FFStatus::Ok && ServiceErrorOf(status, e)) {
        w.Child("FmsServiceError")
            .Set("errorClass", static_cast<long long>(e.errorClass))
            .Set("errorCode", static_cast<long long>(e.errorCode))
            .Set("additionalDescription", std::string(devsim::FFStatusText(status)));
        return w.Text();
    }
    // The response repeats the block and path of the request. A read adds the bytes, while a write
    // response carries no data.
    w.Child(read ? "ReadResponse" : "WriteResponse").Set("blockIndex", static_cast<long long>(block)).Set("parameterPath", path);
    if (read)
        w.SetHex("data", bytes);
    return w.Text();
}

}  // namespace orvframe

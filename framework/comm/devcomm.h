// The device communication of a command set: the connection over the frame's channel and
// the transfers of parameter values to and from the device.
//
// Requests go out as the XML manager's communication documents on the frame's
// IFdtCommunication; the answers come back asynchronously on the sink given with the channel
// (the business object's IFdtCommunicationEvents, which hands them to the On... members, or
// an own sink). Every exchange here is synchronous: it dispatches the user-interface queue
// until its answers are in or the time-outs on the platform clock are over, so a virtual
// clock runs them instantly. While an exchange waits, the queue keeps being served; with the
// blocking mode (the default) timers and paints wait until it is over.
// An exchange may start while another waits (a posted message or a timer ran it): each waits
// for its own answers.
//
// HART and Beamlink2: a read becomes the fewest commands whose replies carry its names (of
// those, the fewest reply bytes), each sent once, in the order of the first name each carries;
// only commands whose requests carry nothing but constants take part. A write sends every
// name's own write command once, in the order of the names. Commands marked checknotinuse are
// used only when the device says they are in use (DevParamHook's CheckParamInUse); commands
// newer than the device's firmware revision are left out. A write sends the cached values of every parameter its request
// carries. After a command with a read-after-write or command delay the next request waits
// that long; busy and delayed answers are repeated, so are time-outs, damaged answers and the
// device's communication errors, each a bounded number of times (DevCommOptions).
// FOUNDATION Fieldbus H1: one read or write per parameter, by block index and path; factory
// memory through the description's memory window (address, length, mode, then the data).
//
// Failures answer false, with LastCode (the layout of FDTXmtrDoc::GetCommReturnCode) and
// LastMessage saying why. An upload decodes every answer into a scratch set and takes it
// into the cache only when all of it came; a download clears the change marks of each
// command's parameters once the device took that command, so what was not written stays
// marked. Cancel stops the running exchanges before their next transaction, with these
// same rules for what was done.
//
// Background reads (StartBackgroundRead, StartBackgroundParameterUpload) wait in a queue and
// run one transaction at a time from messages the engine posts to itself, while the queue is
// served. They run only while no other exchange does: an exchange started meanwhile goes
// first, and no request is sent while another one's answer is still due, so no exchange ever
// gets inside another's transaction. Their results go to their owners' completions and leave
// LastCode and LastMessage to the exchanges of the callers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "framework/comm/devtrace.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/window.h"

namespace OrvFDT {

class DevCmd;
class DevCmdSet;
struct DevFactoryMemory;
class DevParam;

// The low 16 bits of a communication code: how the last exchange went on its way.
enum DevCommTransport : DWORD {
    kCommTransportOk = 0x0000,        // the device answered (bits 16-23: its response code)
    kCommTransportDevice = 0x0100,    // | the device's communication error byte: it got no good request
    kCommTransportChannel = 0x0200,   // | the FDTCommunicationError the channel reported
    kCommTransportMalformed = 0x0300, // an answer that does not fit the request or the command's layout
    kCommTransportRefused = 0x0400,   // the channel refused the request
    kCommTransportCancelled = 0x0500, // the exchange was cancelled before this transaction
    kCommTransportRequest = 0x0600,   // no request could be made (a value, the description, the bus)
    kCommTransportNone = 0xFFFF,      // no communication: not connected, no answer in time, aborted
};

// Bits 0-15 transport, 16-23 the response code (fieldbus: the service error code), 24-31 the
// device status byte (fieldbus: the service error class).
inline DWORD MakeCommCode(DWORD transport, BYTE response, BYTE status)
{
    return (transport & 0xFFFF) | (DWORD(response) << 16) | (DWORD(status) << 24);
}

struct DevCommOptions {
    uint32_t answerTimeoutMs = 10000;  // for the channel's answer to one request
    int commRetries = 2;               // after a time-out, a damaged answer, a communication error
    int busyRetries = 5;               // after response code 32 (fieldbus: a busy service error)
    uint32_t busyWaitMs = 200;
    int delayedRetries = 20;           // after response codes 33 and 34 (delayed response)
    uint32_t delayedWaitMs = 200;
    BYTE requestPreambles = 5;
    bool primaryMaster = true;
    uint32_t backgroundGapMs = 10;     // between two background transactions the queue's own work goes first
};

// Which parameters a transfer takes.
enum class DevTransferRule {
    Named,      // the named ones as they are (the document's device exchanges)
    Behaviour,  // honouring the upload and download behaviours (data-set transfers):
                // uploads skip noupload and nouploadcmd; downloads write onlyIfChanged
                // parameters with a change mark, downloadEveryTime always, the rest never
};

// How far an upload or download with a known plan has come: step 'done' of 'total' is about
// to be sent, or (finished) the exchange is over.
struct DevProgress {
    bool upload = true;
    bool background = false;
    int done = 0;
    int total = 0;
    bool finished = false;
};

// What the owner of the engine hears of its exchanges.
struct DevCommHooks {
    std::function<void(const DevProgress&)> progress;
    std::function<void(bool upload)> cancelled;  // a cancelled exchange has ended
    // A value the device took (written) or reported (read) is in the cache now.
    std::function<void(DevParam* param, bool written)> committed;
};

// How a background read ended. Nothing of a read that failed or was cancelled reaches the cache.
struct DevBackgroundResult {
    UINT id = 0;
    bool ok = false;
    bool cancelled = false;
    DWORD code = 0xFFFF;
    CString message;
    std::vector<CString> names;
};
using DevBackgroundDone = std::function<void(const DevBackgroundResult&)>;

class DevComm {
public:
    explicit DevComm(DevCmdSet& set);
    ~DevComm();
    DevComm(const DevComm&) = delete;
    DevComm& operator=(const DevComm&) = delete;

    // ---- the frame's channel (IDtm::SetCommunication). 'sink' receives the answers and
    // passes them to the On... members; without one the engine uses its own. A null channel
    // clears the communication: a connection ends without a request, waiting exchanges fail.
    void SetChannel(IFdtCommunication* channel, IFdtCommunicationEvents* sink);
    IFdtCommunication* GetChannel() const { return m_channel; }
    IFdtCommunicationEvents* GetSink() const { return m_sink; }
    // The manager the documents are made with; by default one of the engine's own for the bus.
    void SetXMLManager(IXMLManager* manager);
    DevCommOptions& Options() { return m_options; }

    // ---- connection. Connect asks the channel for the device (HART and Beamlink2: checks its
    // device type against the description and reads the identity command) and marks the
    // command set on line. A connection made by someone else (the business object's own
    // connect) is handed over with Attach and ended with Detach.
    bool Connect(const CString& tag = CString());
    bool Disconnect();
    void Attach(const CString& communicationReference);
    void Detach();
    bool IsConnected() const { return m_connected; }
    const CString& CommunicationReference() const { return m_reference; }

    // ---- the channel's answers; false (S_FALSE) for an invoke id the engine does not wait on
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response);
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response);
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response);
    HRESULT OnAbort(BSTR communicationReference);

    // ---- exchanges (each starts with a fresh LastCode and LastMessage)
    // Names the description lacks or the device cannot be asked for (or take) make the result
    // false with a message; the others are still transferred. Parameters of commands not in
    // use are left alone.
    bool Upload(const std::vector<CString>& names, DevTransferRule rule);
    bool Download(const std::vector<CString>& names, DevTransferRule rule);
    // Every parameter of the description, honouring the behaviours.
    bool UploadAll();
    bool DownloadAll();
    // One device command, numbered as eDeviceCommand (the description maps it).
    bool SendDeviceCommand(eDeviceCommand command, BYTE option, float value);
    // Raw factory memory, in as many transfers as the description's largest allows.
    bool ReadMemory(DWORD address, int length, BYTE* buffer, int mode);
    bool WriteMemory(DWORD address, int length, const BYTE* data, int mode);

    // What an upload or download of these names sends: HART and Beamlink2 the commands in
    // order, each once; fieldbus one entry per parameter (its command is null).
    struct PlanStep {
        DevCmd* command = nullptr;
        std::vector<DevParam*> params;  // the names it carries
    };
    std::vector<PlanStep> PlanUpload(const std::vector<CString>& names, DevTransferRule rule,
                                     CString* problems = nullptr);
    std::vector<PlanStep> PlanDownload(const std::vector<CString>& names, DevTransferRule rule,
                                       CString* problems = nullptr);
    // Whether the device uses a command: one marked checknotinuse when the device's
    // CheckParamInUse or the class (DevCmdSet::ClassCommandInUse) says so; none newer than the
    // device's firmware revision.
    bool CommandInUse(DevCmd* command);
    // Whether a read may send the command: it is in use and its request carries nothing but
    // constants (no parameter, no trigger).
    bool UsableForRead(DevCmd* command);
    // Whether a command carries parameter values to the device.
    static bool Writes(const DevCmd& command);

    // ---- the last exchange
    DWORD LastCode() const { return m_code; }
    const CString& LastMessage() const { return m_message; }
    // Exchanges in progress (more than one when one started while another waited).
    int ActiveExchanges() const { return m_depth; }
    // Requests handed to the channel since the engine was made.
    uint64_t Transactions() const { return m_transactions; }

    // ---- cyclic reading: readers ask DynamicPaused. Names written while paused are read
    // again by a resume that asks for it.
    void PauseDynamic() { ++m_dynamicPause; }
    void ResumeDynamic(bool reread);
    bool DynamicPaused() const { return m_dynamicPause > 0; }

    // ---- background reads. Each answers its job's id (0: nothing queued, without a
    // connection). 'done' runs once at the end while 'owner' lives; a job whose owners are all
    // gone stops before its next transaction and takes nothing into the cache.
    UINT StartBackgroundRead(const std::vector<CString>& names, DevTransferRule rule, std::weak_ptr<void> owner,
                             DevBackgroundDone done);
    // The framework's upload of the whole data set (the upload behaviours honoured); one at a
    // time: a second request joins the one queued.
    UINT StartBackgroundParameterUpload(std::weak_ptr<void> owner, DevBackgroundDone done);
    // Holds the background parameter upload between two transactions; a resume without a
    // pause changes nothing.
    void PauseBackgroundUpload() { ++m_uploadPause; }
    void ResumeBackgroundUpload();
    bool BackgroundUploadPaused() const { return m_uploadPause > 0; }
    // Whether the job is queued or running.
    bool BackgroundPending(UINT id) const;
    size_t BackgroundJobs() const { return m_jobs.size(); }
    // Stops one job before its next transaction; its completion tells it was cancelled.
    bool CancelBackground(UINT id);

    // ---- cancel: the running exchanges and the queued background reads stop before their next
    // transaction. False when nothing runs or waits.
    bool Cancel();
    // An exchange is running (its answers are awaited further up the stack).
    bool ExchangeRunning() const { return !m_running.empty(); }
    bool Busy() const { return ExchangeRunning() || !m_jobs.empty(); }
    // Runs 'fn' from the queue once nothing runs or waits any more (at the next message when
    // that is so now).
    void WhenIdle(std::function<void()> fn);
    void SetHooks(DevCommHooks hooks) { m_hooks = std::move(hooks); }

private:
    struct Job;
    // One exchange in progress, innermost last.
    struct Running {
        bool background = false;
        bool upload = true;
        bool cancelled = false;
        Job* job = nullptr;
        int done = 0;  // its progress, told again when an exchange started inside it ends
        int total = 0;
        bool told = false;
        bool pending = false;  // the step is told when its request goes out
    };

public:
    // Marks an exchange as running for its lifetime (the engine's own, or one its owner runs over
    // the same channel, as the business object's connect): background reads wait meanwhile, and
    // the last one to end lets them go on.
    class Scope {
    public:
        Scope(DevComm& comm, bool upload, Job* job = nullptr);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Cancelled() const;

    private:
        DevComm& m_comm;
        std::shared_ptr<bool> m_alive;
        Running m_running;
    };

    // Serves the user-interface queue (as an exchange does while it waits) until 'done'
    // answers true or the time-out on the platform clock is over; answers 'done'. 'all' serves
    // timers and paints whatever the blocking mode (background work runs on timers).
    bool Wait(uint32_t timeoutMs, const std::function<bool()>& done, bool all = false);

    // Lets the time pass that the last command asked for before the next request (its
    // read-after-write or command delay).
    void WaitQuiet();

    void SetBlockingMessageQueue(bool blocking) { m_blocking = blocking; }
    bool BlockingMessageQueue() const { return m_blocking; }

    // Where the frames (serial manager) and communication documents go; null: nowhere.
    void SetTrace(DTMTraceSink* trace) { m_trace = trace; }

private:
    // The steps for the named parameters, each parameter once and those of one command in one
    // step. `carry` gives the command of a parameter that takes part (null on the fieldbus, a step
    // of its own), or false to leave it out, with the reason when it is a problem.
    using PlanCarrier = std::function<bool(DevParam& p, DevCmd*& command, const char*& problem)>;
    std::vector<PlanStep> Plan(const std::vector<CString>& names, CString* problems, const PlanCarrier& carry);
    // HART and Beamlink2: the fewest commands usable for a read whose replies carry the parameters,
    // of those the fewest reply bytes (devreadcover.h).
    std::vector<PlanStep> PlanReads(const std::vector<DevParam*>& wanted);
    static void AddProblem(CString* problems, const CString& text);
    struct Reply;
    struct Scratch;
    struct CommandArgs;
    class OwnSink;
    enum class RequestKind { Connect, Disconnect, Transaction };
    enum class Outcome { Answered, Refused, Timeout, Cleared };

    bool EnsureManager();
    bool IsHartStyle() const;
    bool IsFieldbus() const;

    // status of the exchange
    void Begin();
    bool Fail(DWORD code, const CString& message);
    bool Succeed(DWORD code);
    bool CheckReady(const char* what);

    // one request and its answer text
    Outcome Send(RequestKind kind, const CComBSTR& request, CComBSTR& answer);
    HRESULT TakeAnswer(BSTR invokeId, BSTR response);

    // The innermost running exchange was cancelled: the next transaction is not sent.
    bool CancelRequested() const;
    void Progress(bool upload, int done, int total, bool finished);
    void TellPending();
    void Tell(bool upload, int done, int total, bool finished);

    // background (devbackground.cpp)
    UINT Enqueue(std::unique_ptr<Job> job);
    bool EnsureWindow();
    void Schedule();
    void RunBackground(bool step);
    void RunIdleCallbacks();
    void FinishJob(Job* job, bool ok, bool cancelled, DWORD code, const CString& message);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // One upload step into the scratch set: one command (HART-style) or one parameter.
    bool ReadStep(const PlanStep& step, Scratch& scratch);

    // transactions with their repeats
    bool HartCommand(const DevCmd& cmd, const std::vector<BYTE>& request, Reply& reply);
    // The request built from args and run; one that cannot be made fails as context, the reason, ".".
    bool SendCommand(const DevCmd& cmd, const CommandArgs* args, const CString& context, Reply& reply);
    bool FieldbusAccess(const DevParam& param, bool write, std::vector<BYTE>& data);
    // One value into a fieldbus parameter, encoded as the description gives it; 'context' names
    // the exchange in a failure.
    bool WriteFieldbusValue(int block, const CString& path, const CComVariant& value, const CString& context);
    // Factory memory through the fieldbus memory window; data null reads into buffer.
    bool FieldbusMemory(const DevFactoryMemory& fm, DWORD address, int length, BYTE* buffer, const BYTE* data,
                        int mode);

    // layouts
    bool BuildRequest(const DevCmd& cmd, const CommandArgs* args, std::vector<BYTE>& request, CString& why);
    bool DecodeReply(const DevCmd& cmd, const Reply& reply, Scratch& scratch, CString& why);
    void Commit(const Scratch& scratch, bool fromWrite);
    bool ReadCommands(const std::vector<PlanStep>& plan, Scratch& scratch);
    // The reads an upload adds once its plan is read: a command the plan left out as not in use
    // may be in use by a value read in the same upload (a count of points). None for fieldbus,
    // none that 'sent' holds, so that an upload ends.
    std::vector<PlanStep> PlanFollowUp(const std::vector<CString>& names, DevTransferRule rule,
                                       const std::vector<PlanStep>& sent, const Scratch& scratch);
    DevParam* FieldbusParam(int block, const CString& path) const;
    CString CommandText(const DevCmd& cmd) const;
    bool Tracing(DWORD category) const { return m_trace && m_trace->IsTracing(category); }
    void TraceDocument(const char* what, BSTR document);

    DevCmdSet& m_set;
    DevCommOptions m_options;
    CComPtr<IFdtCommunication> m_channel;
    CComPtr<IFdtCommunicationEvents> m_sink;
    CComPtr<IFdtCommunicationEvents> m_ownSink;
    CComPtr<IXMLManager> m_manager;
    std::shared_ptr<bool> m_alive;

    bool m_connected = false;
    CString m_reference;
    uint64_t m_channelGeneration = 0;
    uint64_t m_nextInvoke = 1;
    std::map<std::string, CComBSTR> m_answers;  // invoke id -> answer, for the requests waited on
    std::map<std::string, bool> m_waiting;      // invoke ids waited on
    uint64_t m_quietUntilMs = 0;

    DWORD m_code = kCommTransportNone;
    CString m_message;
    int m_depth = 0;
    uint64_t m_transactions = 0;

    bool m_blocking = true;
    int m_dynamicPause = 0;
    std::vector<CString> m_writtenWhilePaused;

    std::map<std::string, uint64_t> m_inFlight;  // invoke id -> when sent: the answers still due
    std::vector<Running*> m_running;
    DevCommHooks m_hooks;
    std::deque<std::unique_ptr<Job>> m_jobs;
    UINT m_nextJob = 1;
    int m_uploadPause = 0;
    HWND m_window = nullptr;
    bool m_posted = false;
    bool m_stepTimer = false;
    std::vector<std::function<void()>> m_idle;
    DTMTraceSink* m_trace = nullptr;
};

}  // namespace OrvFDT

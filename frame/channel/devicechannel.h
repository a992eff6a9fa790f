// The frame's communication channel to one simulated transmitter: IFdtCommunication for a DTM
// on HART, Beamlink2 or FOUNDATION Fieldbus H1 (the bus of the devsim it is made with).
//
// A request is checked and queued, and the call answers at once (true: accepted). The channel
// works its queue off one request at a time from a message it posts to itself on the user-
// interface queue, and hands each answer to the sink of the connection: the callback given
// with ConnectRequest (OnConnectResponse, OnDisconnectResponse, OnTransactionResponse,
// OnAbort). Answers are communication documents of the bus (commxml.h):
//   HART, Beamlink2  ConnectRequest: command 0 in a short frame to the request's polling
//                    address, then a ConnectResponse with the long address found;
//                    TransactionRequest: one long-frame transaction, answered with a
//                    TransactionResponse (response code, device status, data; a communication
//                    error byte with isCommandResponse false), or with a CommunicationError when
//                    the device stays silent (fdtCEtimeout) or the answer is damaged
//                    (fdtCEunknownError, the descriptor says what was wrong).
//   fieldbus         ReadRequest / WriteRequest by block index and parameter path, answered with
//                    ReadResponse / WriteResponse, an FmsServiceError when the device refuses
//                    (classes below), or a CommunicationError as above.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "Fdt100.h"
#include "devsim/devsim.h"
#include "frame/channel/commxml.h"
#include "frame/channel/hartlink.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/win32/window.h"

namespace orvframe {

// FmsServiceError classes and codes of the fieldbus answers.
enum FieldbusErrorClass : uint8_t {
    kFFClassDefinition = 1,  // 1 no such parameter
    kFFClassResource = 2,    // 1 busy: try again
    kFFClassService = 3,     // 1 block not live, 2 block mode does not allow it
    kFFClassAccess = 4,      // 1 read only, 2 write locked, 3 needs offline factory mode
    kFFClassValue = 5,       // 1 wrong type, 2 out of range, 3 invalid value
    kFFClassDevice = 6,      // 1 device error
};

struct DeviceChannelOptions {
    XmlLimits limits;
};

class DeviceChannel : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IFdtCommunication, &IID_IFdtCommunication, &LIBID_FDT100> {
public:
    BEGIN_COM_MAP(DeviceChannel)
    COM_INTERFACE_ENTRY(IFdtCommunication)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // A channel to 'device' (shared: tests keep it to look at and to inject faults).
    static HRESULT Create(std::shared_ptr<devsim::Devsim> device, const DeviceChannelOptions& options,
                          DeviceChannel** channel);

    DeviceChannel();
    virtual ~DeviceChannel();

    // IFdtCommunication
    STDMETHODIMP Abort(BSTR communicationReference, VARIANT_BOOL* result) override;
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                VARIANT_BOOL* result) override;
    STDMETHODIMP DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    STDMETHODIMP TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    STDMETHODIMP GetSupportedProtocols(BSTR* result) override;
    STDMETHODIMP SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    STDMETHODIMP SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    STDMETHODIMP SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;

    devsim::Devsim& Device() { return *m_device; }
    void InjectFault(const devsim::Fault& fault) { m_device->InjectFault(fault); }
    // Ends every connection from the frame's side: the sinks get OnAbort.
    void AbortConnections();

    // One line per frame on the wire (HART and Beamlink2).
    void SetTrace(TraceHook hook) { m_link->SetTrace(std::move(hook)); }
    // Transactions on the bus (command 0 of the connects included; fieldbus: accesses).
    uint64_t Transactions() const { return m_transactions; }
    // Simulated wire time, HART and Beamlink2 only.
    double WireSeconds() const { return devsim::hart::BitsToSeconds(m_link->TotalWireBits()); }
    double LastWireSeconds() const { return devsim::hart::BitsToSeconds(m_link->LastWireBits()); }
    size_t OpenConnections() const { return m_connections.size(); }
    // Requests queued and not yet answered.
    size_t PendingRequests() const { return m_jobs.size(); }
    // The last transaction the device failed, as the channel saw it ("command 48 answered
    // response code 32 (Busy)"), or "".
    const std::string& LastFailure() const { return m_lastFailure; }
    // The parameters of the write requests the device carried out, in their order.
    const std::vector<std::string>& WrittenParameters() const { return m_written; }

private:
    enum class JobKind { Connect, Disconnect, Transaction, Abort };
    struct Job {
        JobKind kind = JobKind::Transaction;
        std::string invokeId;
        std::string reference;
        ParsedDocument request;
        CComPtr<IFdtCommunicationEvents> sink;
    };
    struct Connection {
        CComPtr<IFdtCommunicationEvents> sink;
        std::string tag;
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Init(std::shared_ptr<devsim::Devsim> device, const DeviceChannelOptions& options);
    const char* Namespace() const;
    bool Parse(BSTR text, const char* name, ParsedDocument& out) const;
    bool ParseOnConnection(BSTR text, const char* name, Job& job) const;
    void Accept(Job job, JobKind kind, BSTR invokeId, VARIANT_BOOL* result);
    HRESULT CheckSequence(BSTR request, const char* name, VARIANT_BOOL* result) const;
    void Enqueue(Job job);
    void RunNext();
    std::string Connect(const Job& job);
    std::string HartTransaction(const Job& job, const Connection& connection);
    std::string FieldbusTransaction(const Job& job);
    std::string CommunicationError(const char* error, const std::string& tag, const std::string& descriptor) const;
    // Keeps what the device's answer to a HART request says for LastFailure and WrittenParameters.
    void RecordHartAnswer(uint8_t command, const std::vector<uint8_t>& request, const HartAnswer& answer);

    std::shared_ptr<devsim::Devsim> m_device;
    DeviceChannelOptions m_options;
    std::unique_ptr<HartLink> m_link;
    HWND m_window = nullptr;
    bool m_posted = false;
    std::deque<Job> m_jobs;
    std::map<std::string, Connection> m_connections;
    uint64_t m_nextReference = 1;
    uint64_t m_transactions = 0;
    std::string m_lastFailure;
    std::vector<std::string> m_written;
};

}  // namespace orvframe

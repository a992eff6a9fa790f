// The command set: the parameters and commands of one DTM instance, built from a device
// description, with the connection state the device hooks ask about and the queue of
// upload requests the communication layer works off.
//
// The business object is a command set; a document works on one (see FDTXmtrDoc).
#pragma once

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "OrvFdt2.h"
#include "framework/model/devcmd.h"
#include "framework/model/devdescription.h"
#include "framework/model/devparam.h"
#include "framework/model/devparamhook.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DevComm;

// A request record handed over with an upload; the framework owns it from then on.
class DevCommRequestInfo {
public:
    virtual ~DevCommRequestInfo() = default;
    virtual int GetId() const { return 0; }
    virtual CString GetText() const { return CString(); }
    virtual bool GetFlag() const { return false; }
};

// A user function's request: its id comes back with the completion hook, the text is the
// progress text shown while it runs, the flag asks for the completion hook.
class DevCommRequestInfoUserfunction : public DevCommRequestInfo {
public:
    DevCommRequestInfoUserfunction(int id, const CString& text, bool flag) : m_id(id), m_text(text), m_flag(flag) {}
    int GetId() const override { return m_id; }
    CString GetText() const override { return m_text; }
    bool GetFlag() const override { return m_flag; }

private:
    int m_id;
    CString m_text;
    bool m_flag;
};

// Filled when a request the caller waits on has finished.
struct DevCommRequestResult {
    bool done = false;
    bool success = false;
    DWORD commStatus = 0xFFFF;
    CString message;
};

// One queued upload: the names (copied), the request record (owned) and the caller's flag.
struct DevUploadRequest {
    std::vector<CString> names;
    std::unique_ptr<DevCommRequestInfo> request;
    bool flag = false;
    DevCommRequestResult* result = nullptr;
};

class DevCmdSet : public DevParamHook {
public:
    DevCmdSet();
    ~DevCmdSet() override;
    DevCmdSet(const DevCmdSet&) = delete;
    DevCmdSet& operator=(const DevCmdSet&) = delete;

    // Replaces the description with the one in 'path' (backslashes allowed). On failure
    // the set keeps what it held and *error says which file, line and why.
    bool LoadDescription(const char* path, CString* error = nullptr);
    // The same from text in memory; 'fileName' names it in errors.
    bool LoadDescriptionText(std::string_view xml, const char* fileName, CString* error = nullptr);
    bool IsLoaded() const { return m_desc != nullptr; }
    const DevDescription* description() const { return m_desc.get(); }

    // The parameter of a name or alias; null when the description lacks it.
    DevParam* GetParameter(const char* name) const;
    int GetParameterCount() const;
    DevParam* GetParameterAt(int index) const;  // in description order
    DevCmd* GetCommand(const char* name) const;
    int GetCommandCount() const;
    DevCmd* GetCommandAt(int index) const;
    const DevDeviceCommand* GetDeviceCommand(eDeviceCommand code) const;
    const DevBlock* GetBlock(int index) const;
    // The response code's meaning for a command (its own first, then the description's).
    const DevResponseCode* FindResponseCode(const DevCmd* cmd, int value) const;

    BusCategory buscategory() const { return m_busCategory; }
    void SetBusCategory(BusCategory category) { m_busCategory = category; }
    DevCmdSetVersion version() const { return m_version; }
    void SetVersion(const DevCmdSetVersion& version) { m_version = version; }
    // Characters the protocol allows; 0 without a description or for an unknown length.
    int GetProtocolParamLength(eProtocolParamLength which) const;

    // Block modes as text: the names of the set bits in description order joined by the
    // description's separator ("OOS | Auto"). Parsing takes whole names, without regard to
    // case, separated by anything that is not a letter, digit or underscore.
    CString FormatModes(DWORD bits) const;
    bool ParseModes(const char* text, DWORD& bits, CString* why = nullptr) const;

    // ---- connection state (set by the communication layer)
    bool IsOnline() const { return m_online; }
    void SetOnline(bool online) { m_online = online; }
    // Low 16 bits 0xFFFF: no communication.
    LONG GetCommunicationStatus() const { return m_commStatus; }
    void SetCommunicationStatus(LONG status) { m_commStatus = status; }
    bool CanCommunicate() const { return m_online; }
    BYTE GetPollingAddress() const { return m_pollingAddress; }
    void SetPollingAddress(BYTE address) { m_pollingAddress = address; }

    // Queues an upload of the named parameters and returns at once; the list is copied
    // and the request record (may be null) becomes the framework's. False without a list.
    virtual bool UploadParameterList(const CStringList* names, DevCommRequestInfo* request, bool flag,
                                     DevCommRequestResult* result);
    const std::deque<DevUploadRequest>& PendingUploads() const { return m_uploads; }
    // Hands the oldest queued upload to the communication layer.
    bool TakeUploadRequest(DevUploadRequest& out);

    // The device communication of this set (made on first use).
    DevComm& Comm();

    // The DTM class's own answer whether a checknotinuse command is in use, besides the
    // device's CheckParamInUse; 'writes': the command carries parameter values to the device.
    // A class can only add commands: without one of its own, none.
    virtual bool ClassCommandInUse(DevCmd& command, bool writes);

private:
    void Install(std::unique_ptr<DevDescription> desc);

    std::unique_ptr<DevDescription> m_desc;
    BusCategory m_busCategory = bcUnknown;
    DevCmdSetVersion m_version;
    bool m_online = false;
    LONG m_commStatus = 0xFFFF;
    BYTE m_pollingAddress = 0;
    std::deque<DevUploadRequest> m_uploads;
    std::unique_ptr<DevComm> m_comm;
};

}  // namespace OrvFDT

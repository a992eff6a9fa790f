// The document base: the parameter cache of one presentation object's DTM instance, its
// protocol and connection state, and the links to the presentation object and the error
// object.
//
// The cache is a DevCmdSet. A document either owns one it builds from a device
// description (LoadDeviceDescription: standalone documents and tests) or works on one it
// is given (AttachCmdSet: the business object's command set). Copies of a document share
// its command set and its error object.
//
// Every accessor is keyed by parameter name and answers true on success. A name the
// description lacks is never fatal: reads answer false and leave the out value as it was,
// writes are skipped and answer false; either way an error naming the parameter is left
// pending in GetFDTAppInfo()->GetErrorInstance(). Successes leave the pending error alone.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

#include "OrvFdt2.h"
#include "framework/document/fdtrecords.h"
#include "framework/errors/fdtappinfo.h"
#include "framework/model/devcmdset.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DTMPO;
class DevComm;
struct NumberValue;

class FDTXmtrDoc {
public:
    FDTXmtrDoc();
    FDTXmtrDoc(const FDTXmtrDoc& other);
    FDTXmtrDoc& operator=(const FDTXmtrDoc& other);

    // ---- virtual table (this order)
    // Fills the document's fields from the cache; called after a connect upload.
    virtual bool InitializeDocument() { return true; }
    virtual CString GetFamilyString() { return CString(); }
    virtual bool WriteXmtrCharacteristic() { return false; }
    virtual CString GetDiagErrParam() { return CString(); }
    virtual int GetDiagReasonCode() { return 0; }
    virtual CString DecipherReasonCode(int code)
    {
        (void)code;
        return CString();
    }
    virtual int IsWriteProtected() { return 0; }
    virtual int SetWriteProtection(int state)
    {
        (void)state;
        return 0;
    }
    virtual CString GetFBlockName(int block)
    {
        (void)block;
        return CString("Block[x].");
    }
    virtual bool CheckFBlockMode(int block, CString mode)
    {
        (void)block;
        (void)mode;
        return false;
    }
    virtual bool CheckFBlockGroupMode(CString list)
    {
        (void)list;
        return false;
    }
    virtual ~FDTXmtrDoc();

    // ---- the parameter model
    // Builds an own command set from a device description; on failure the document keeps
    // what it had and *error names the file, the line and the fault.
    bool LoadDeviceDescription(const char* path, CString* error = nullptr);
    // Works on a command set owned elsewhere, which must outlive the document's use of it;
    // null leaves the document without a model.
    void AttachCmdSet(DevCmdSet* cmdset);
    DevCmdSet* GetCmdSet() const { return m_cmdset; }
    // Runs InitializeDocument of every document working on the command set, oldest first
    // (the framework's refresh after its uploads). A document made meanwhile is not visited,
    // one destroyed meanwhile not any more.
    static void InitializeDocumentsOn(const DevCmdSet* cmdset);
    // A command set that goes leaves the documents working on it without a model.
    static void DetachDocumentsFrom(const DevCmdSet* cmdset);

    // ---- cache reads (no device access)
    // Integers convert between widths and to float when the value fits; a float converts to
    // an integer only when it is a whole number in range. A 16- or 32-bit signed read takes an
    // unsigned value of that width by its bits (0xFFFF reads as -1). 'long' carries 32-bit
    // values.
    bool GetVariable(const char* name, BYTE* value);
    bool GetVariable(const char* name, short* value);
    bool GetVariable(const char* name, unsigned short* value);
    bool GetVariable(const char* name, int* value);
    bool GetVariable(const char* name, long* value);
    bool GetVariable(const char* name, DWORD* value);
    bool GetVariable(const char* name, float* value);
    // Texts (UTF-8, as every CString); block-mode parameters as their mode names ("OOS | Auto").
    bool GetStringVariable(const char* name, CString& value);
    // The text as the device holds it, code page 1252 single bytes, with a terminating zero
    // into buffer[capacity]: "m³/h abcd" takes 10 bytes. False when it does not fit.
    bool GetStringVariable(const char* name, char* buffer, int capacity);
    // The raw bytes (texts as the device holds them, code page 1252; byte arrays; one-byte
    // values), no terminator. *len is the buffer's capacity on entry and the byte count on
    // success; nothing is written past the capacity: a value that does not fit answers false
    // and writes nothing.
    bool GetVariableBuffer(const char* name, BYTE* buffer, int* len);
    bool GetVariableBuffer(const char* name, char* buffer, int* len);
    // A date in the locale's short form (orvplat::FormatShortDate, ParseShortDate).
    bool GetVariableDate(const char* name, CString& date);
    // The value as a variant; block modes as a BSTR of mode names. Under FOUNDATION Fieldbus
    // H1 the values of an enumeration (statuses, block errors) and of a coded list (units)
    // come as a BSTR of their text: the item of the value (after its mask), the items of the
    // set bits joined as modes are, the coded list's text; a code without a text stays a
    // number. 'value' must hold a valid variant (it is cleared first).
    bool getValue(const char* name, VARIANT& value);

    // ---- cache writes (no device access). A write that changes the value sets the
    // parameter's change mark; the same value again leaves it alone.
    bool SetVariable(const char* name, float value);
    bool SetVariable(const char* name, double value);
    bool SetVariable(const char* name, int value);
    bool SetVariable(const char* name, BYTE value);
    bool SetVariable(const char* name, unsigned short value);
    bool SetVariable(const char* name, unsigned int value);
    bool SetVariable(const char* name, unsigned long value);
    bool SetVariable(const char* name, long value);
    bool SetVariable(const char* name, const CString& value);
    bool SetVariable(const char* name, const char* value);
    bool SetVariable(const char* name, char* value);
    // Byte arrays; texts as the device holds them (code page 1252, up to the first zero byte);
    // one-byte values from one byte.
    bool SetVariableBuffer(const char* name, const BYTE* data, int len);
    // A date in the locale's short form, 1986 to 2035 (orvplat::ParseShortDate).
    bool SetVariableDate(const char* name, const CString& date);
    // Numbers of any width, texts, dates and byte arrays; a text into a block-mode
    // parameter is read as mode names.
    bool setValue(const char* name, const VARIANT& value);
    bool SetVariableModified(const char* name, bool modified);
    bool IsVariableModified(const char* name);
    // Today (the local date of the platform clock).
    bool SetCurrentDateVariable(const char* name);

    // ---- device exchanges over the command set's communication (DevComm). Each answers at
    // once when it is done; without a connection false with "not connected" pending and
    // GetCommReturnCode 0xFFFF, after a failure false with the error pending and the code and
    // text of the exchange. Every call is kept in the exchange log with its flags.
    // The save's flag changes nothing: the named parameters are written whatever their marks.
    bool SaveDeviceParameters(const CStringArray& names, bool flag = true);
    // refresh: the presentation object's shown page and views are filled again once the values
    // are in. wait false: the read is queued and runs in the background while the message queue
    // is served (true: queued); at its end the shown page is filled (refresh), or the
    // presentation object hears of it through OnSubExchangeDone (without refresh, or when the
    // read failed). The name form always waits (its third argument is only recorded).
    bool LoadDeviceParameters(const CStringArray& names, bool refresh = false, bool wait = true);
    bool LoadDeviceParameters(const char* name, bool refresh, bool wait = true);
    // Low 16 bits: transport (0xFFFF none), bits 16-23 response code, 24-31 device status.
    DWORD GetCommReturnCode() const;
    CString GetCommErrorMessage() const { return m_commErrorMessage; }
    // The command's flag is the callers' (always true) and only recorded.
    bool SendCommand(eDeviceCommand command, BYTE option, float value, bool flag);
    // The first flag asks for the off-line factory mode; the others are recorded.
    bool DeviceOffLine(bool b1, bool b2, bool b3, bool b4);
    bool DeviceOnLine(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6);
    bool FactoryDownload(WORD address, int length, const BYTE* data, int mode);
    bool FactoryUpload(WORD address, int length, BYTE* buffer, int mode);
    // The cyclic reading of every presentation object on this command set; a resume with
    // reread reads once more what was written during the pause.
    void PauseDynamicMeasurements();
    void ResumeDynamicMeasurements(bool reread);
    // Starts the framework's background upload of the whole data set (or joins the one that
    // runs); at its end the presentation object hears OnUploadFinished.
    void InitialDeviceParametersLoad();
    // Hold and go on with that upload between two transactions; a resume without a pause
    // changes nothing.
    void PauseUploadDeviceParameter();
    void ResumeUploadDeviceParameter();
    // Whether the queue's timers and paints wait while an exchange of this document waits.
    void UploadWithBlockingMsgQueueMode(bool blocking);
    // A background read this document started is still running.
    bool IOWaiting() const;
    // Done waiting for those reads: true waits for their end (their results delivered), false
    // drops them (cancelled before their next transaction, nothing taken, nothing delivered).
    void IODone(bool ok);

    // One device exchange as it was called.
    struct ExchangeRecord {
        CString call;
        std::vector<CString> names;
        std::vector<bool> flags;
    };
    // The last exchanges of this document, the latest last.
    const std::deque<ExchangeRecord>& GetExchangeLog() const { return m_exchangeLog; }

    // ---- protocol and state
    bool IsRunningWithHART() const { return Bus() == bcHart; }
    bool IsRunningWithFFh1() const { return Bus() == bcFFH1; }
    bool IsRunningWithBeamlink2() const { return Bus() == bcBeamlink2; }
    bool IsRunningWithOrvCom() const { return Bus() == bcOrvCOM; }
    bool IsRunningWithOrvProfi() const { return Bus() == bcPBDPV0 || Bus() == bcPBDPV1; }
    // No analog loop current: fieldbus, or a HART-style loop current mode of 0 (multidrop).
    bool DigitalCommunications();
    bool ConnectedToXmtr() const { return m_cmdset && m_cmdset->IsOnline(); }
    int GetProtocolParamLength(eProtocolParamLength which) const;
    bool GetPollingAddress(BYTE& address);
    bool SetPollingAddress(BYTE address);
    // out = 4 + 16 (pv - low) / (high - low) mA, clamped to [minMa, maxMa], formatted with
    // fmt (one floating-point conversion). With low == high, out is left alone and false.
    bool CalculateMilliAmpEquivalent(float pv, float low, float high, const char* fmt, CString& out,
                                     float minMa = 3.0f, float maxMa = 22.0f);

    // ---- links
    DTMPO* GetPO() const { return m_pPO; }
    void ConnectDTMPO(DTMPO* po) { m_pPO = po; }
    FDTAppInfo* GetFDTAppInfo() const { return m_appInfo.get(); }
    FDTXmtrDoc* GetXmtrDoc() { return this; }

    void StoreFunctionID(BYTE id) { m_byFunctionID = id; }
    BYTE GetFunctionID() const { return m_byFunctionID; }
    WORD OnlineValue() const { return m_wOnlineValue; }
    WORD OfflineValue() const { return m_wOfflineValue; }

    // ---- the copyable data, in this order
    CString m_strInfoText;      // emptied by InitializeDocument of the device document
    CString m_strDateText;      // date written with the date and initials
    CString m_strFirmwareText;
    CString m_strSensorText;
    CString m_strDeviceSerial;
    int m_nFirmwareRevision = 0;
    int m_nMinorRevision = 0;
    int m_nXmtrType = 0;  // device type code
    int m_nSensorCode = 0;
    int m_nElectronics = 0;
    WORD m_wDocFlags = 0;
    WORD m_wOnlineValue = 0;
    WORD m_wOfflineValue = 0;
    WORD m_wReserved = 0;
    LONG m_nDocState = 0;
    BYTE m_byFunctionID = 0;

private:
    BusCategory Bus() const { return m_cmdset ? m_cmdset->buscategory() : bcUnknown; }
    FDTConfigError* Error() const { return m_appInfo->GetErrorInstance(); }
    bool Fail(int code, const CString& text) const;
    DevParam* Find(const char* name, const char* access) const;
    // The parameter a read names; null, the error given, when it is missing or holds no value.
    DevParam* FindValue(const char* name) const;
    // The value of the parameter named and its number; null (with the reason) when there is none.
    const VARIANT* NumberOf(const char* name, const char* target, NumberValue& n);
    // Integers in [lo, hi]; an unsigned value up to bitsHi (the target width's unsigned
    // maximum, for signed targets) is taken by its bits.
    bool ReadNumber(const char* name, const char* target, LONGLONG lo, LONGLONG hi, LONGLONG& out, LONGLONG bitsHi);
    template <class T>
    bool ReadInteger(const char* name, const char* target, LONGLONG lo, LONGLONG hi, T* value, LONGLONG bitsHi = 0);
    // The text of a coded value of the parameter (see getValue); false when it has none.
    bool CodedText(const DevParam& p, LONGLONG code, CString& text);
    bool Store(const char* name, const VARIANT& value);
    bool NotConnected(const char* what);
    // The command set's communication when it is connected, else null.
    DevComm* Connection();
    bool Finish(DevComm& comm, bool ok);
    void CopyData(const FDTXmtrDoc& other);
    void Record(const char* call, std::vector<CString> names, std::initializer_list<bool> flags);
    bool Load(const CStringArray& names, bool refresh, bool wait);
    // The presentation object while it is not released, else null.
    DTMPO* LivePO() const;
    // Fills the presentation object's shown page and views (not again from inside a fill).
    void RefreshPO();
    void Delivered(const struct DevBackgroundResult& result, bool refresh);

    std::shared_ptr<DevCmdSet> m_ownedSet;
    DevCmdSet* m_cmdset = nullptr;
    std::shared_ptr<FDTAppInfo> m_appInfo;
    DTMPO* m_pPO = nullptr;
    CString m_commErrorMessage;
    bool m_blockingMsgQueue = true;
    // Lives as long as this object: the background reads it started report only to it.
    std::shared_ptr<bool> m_token = std::make_shared<bool>(true);
    std::vector<UINT> m_pendingIO;
    bool m_refreshing = false;
    std::deque<ExchangeRecord> m_exchangeLog;
};

}  // namespace OrvFDT

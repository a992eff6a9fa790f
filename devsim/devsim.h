// The simulated Sondrix 730: built from the product folder's device description and default
// file of one bus, it answers HART and Beamlink2 requests at the wire level (HART frames) and
// fieldbus reads and writes by block index and parameter path. Time comes from the platform
// clock, so a virtual clock makes the process values deterministic.
//
// devsim keeps its own description reader (description.h) and value codec (values.h) on
// purpose: it is the independent counterpart that the tests compare the framework's reader and
// codec with, so a fault in one does not hide in both. It shares with the framework only the
// platform's hardened XML parse set-up (platform/xml/xmlparse.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devsim/description.h"
#include "devsim/hartframe.h"
#include "devsim/values.h"

namespace devsim {

enum class Bus { Hart = 2, FFH1 = 3, Beamlink2 = 8 };

// Device modes: the function codes of the mode command (eDeviceCommand 0 to 4 and 20).
enum DeviceMode : int {
    kModeOnline = 0,
    kModeOffline = 1,
    kModeOfflineFactory = 2,
    kModeLocal = 3,
    kModeCalibrate = 4,
    kModeOnlineNoWrite = 20,
};

// HART response codes the device produces itself.
enum ResponseCode : uint8_t {
    kRcSuccess = 0,
    kRcInvalidSelection = 2,
    kRcTooLarge = 3,
    kRcTooSmall = 4,
    kRcTooFewBytes = 5,
    kRcWriteProtected = 7,
    kRcAccessRestricted = 16,
    kRcBusy = 32,
    kRcDelayedInitiated = 33,
    kRcDelayedRunning = 34,
    kRcNotImplemented = 64,
};

// Field-device status bits (second status byte of every answer).
enum DeviceStatusBit : uint8_t {
    kStatusMalfunction = 0x80,
    kStatusConfigChanged = 0x40,
    kStatusColdStart = 0x20,
    kStatusMoreStatus = 0x10,
    kStatusLoopCurrentFixed = 0x08,
    kStatusLoopCurrentSaturated = 0x04,
    kStatusNonPrimaryOutOfLimits = 0x02,
    kStatusPrimaryOutOfLimits = 0x01,
};

inline constexpr int kAnyCommand = -1;

enum class FaultKind {
    NoAnswer,         // the request is lost: not carried out, no answer
    Busy,             // answered with response code 32, not carried out
    DelayedResponse,  // 33 first, then 34 while running, then the real answer
    Garbled,          // carried out, the answer's parity is wrong
    WrongByteCount,   // carried out, the answer's byte count is wrong (parity fits)
    ResponseCode,     // answered with the given code; carried out only when it is a warning
    Disconnect,       // after `times` more requests the device never answers again
    CorruptMemory,    // a factory-memory write is answered as done, but its first byte is kept
                      // inverted (a bad cell); `command` is the write's command or the block
};

struct Fault {
    FaultKind kind = FaultKind::NoAnswer;
    int command = kAnyCommand;  // HART command number; fieldbus: block index
    int times = 1;              // requests it affects (DelayedResponse: delayed answers)
    uint8_t responseCode = 0;
};

// How often each fault acted.
struct FaultCounts {
    uint64_t noAnswer = 0;
    uint64_t busy = 0;
    uint64_t delayedInitiated = 0;
    uint64_t delayedRunning = 0;
    uint64_t garbled = 0;
    uint64_t wrongByteCount = 0;
    uint64_t responseCode = 0;
    uint64_t disconnected = 0;  // requests left unanswered after the disconnect
    uint64_t corruptMemory = 0;
};

enum class FFStatus {
    Ok,
    NoSuchParameter,
    BlockNotLive,
    ReadOnly,
    WrongType,
    OutOfRange,
    InvalidValue,
    WrongMode,         // the block's actual mode does not allow the write
    WriteLocked,
    AccessRestricted,  // needs offline factory mode
    Timeout,           // no answer
    Busy,
    Malformed,         // the answer could not be decoded (garbled or wrong length)
    DeviceError,       // an injected error code
    Disconnected,
};
const char* FFStatusText(FFStatus s);

struct FFResult {
    FFStatus status = FFStatus::Ok;
    Value value;
};

struct Options {
    // Default file "def" + variant + bus suffix; empty: the description defaults only.
    std::string variant = "734SA";
    // Answer busy (32) to requests that arrive within a command's rwdelaytime/cmddelaytime.
    bool enforceCommandDelays = true;
};

class Device;

class Devsim {
public:
    // nullptr, with a text in *error, when the product folder's files cannot be used.
    static std::unique_ptr<Devsim> Create(Bus bus, const std::string& productFolder,
                                          std::string* error = nullptr, const Options& options = {});
    ~Devsim();
    Devsim(const Devsim&) = delete;
    Devsim& operator=(const Devsim&) = delete;

    Bus bus() const;
    const Description& description() const;

    // --- HART and Beamlink2: one request frame in, the answer frame out (nullopt: silence).
    std::optional<Bytes> HandleFrame(const Bytes& request);
    // Wire time of the last transaction (see hart::TransactionBits).
    uint64_t LastWireBits() const;
    double LastWireSeconds() const { return hart::BitsToSeconds(LastWireBits()); }
    hart::LongAddress LongAddress() const;
    uint8_t PollAddress() const;

    // --- FOUNDATION Fieldbus H1: block 0 holds the device-level objects.
    FFResult ReadFF(int block, const std::string& path);
    FFStatus WriteFF(int block, const std::string& path, const Value& value);
    bool IsBlockLive(int block) const;
    void SetBlockLive(int block, bool live);

    // --- Parameter store, by name or alias, without the device's rules (tests).
    bool Has(const std::string& name) const;
    std::optional<Value> Get(const std::string& name);
    // Checks only type and size; false for unknown names or unsuitable values.
    bool Set(const std::string& name, const Value& value);

    // --- Device state.
    int Mode() const;
    // Changes the mode as the mode command does (DeviceMode, its option); the response code.
    int SetMode(int function, int option = 0);
    bool WriteProtected() const;
    // The device-status byte the next answer to that master carries.
    uint8_t DeviceStatus(bool primaryMaster);

    // --- Process model: the level as a fraction of the displacer length, moving by
    // amplitude * sin(2 pi t / period) around it.
    void SetLevel(double fraction);
    void SetLevelMotion(double amplitude, double periodSeconds);
    void SetTemperatures(double electronicsC, double sensorC);

    // --- Status bits that tests set: or-ed into the device's own (current) bits.
    void ForceStatus(uint8_t deviceStatus, uint8_t diager, std::array<uint8_t, 3> diagerExt);
    void ForceNamurStatus(std::optional<uint8_t> value);
    // One status value as a person gives it, "NAME=VALUE": STAT2, DIAGER, DIAGER1, DIAGER_EXT,
    // NAMURSTATUS and ALMLEVEL (HART, Beamlink2), DIAGNOSIS and the FD_*_MAP and FD_*_ACTIVE
    // values (fieldbus). VALUE is written as the description writes the parameter's values: a
    // number (decimal or 0x hexadecimal), or hexadecimal bytes apart by blanks or commas. STAT2,
    // DIAGER, the current bytes of DIAGER_EXT (0, 2, 4) and NAMURSTATUS are forced (see
    // ForceStatus): the device's own bits join them. The other values are stored, and the
    // history bytes keep what the device adds to them. False, with *error, for a name or value
    // that does not suit this bus.
    bool ApplyStatusSetting(const std::string& setting, std::string* error = nullptr);

    // --- Factory memory as stored (no access rules).
    std::optional<Bytes> PeekMemory(uint32_t address, size_t length) const;
    bool PokeMemory(uint32_t address, const Bytes& bytes);

    // --- Faults and counters.
    void InjectFault(const Fault& fault);
    void ClearFaults();       // also ends a disconnect
    const FaultCounts& Faults() const;
    uint64_t Requests() const;                 // requests received (frames or fieldbus accesses)
    uint64_t RequestsFor(int command) const;   // HART command number / fieldbus block
    uint64_t Answers() const;

    // The description's text of a response code for a command (its own first).
    std::string ResponseText(int command, int index, int code) const;

private:
    explicit Devsim(std::unique_ptr<Device> device);
    std::unique_ptr<Device> m_device;
};

}  // namespace devsim

// Inside the simulated transmitter: the parameter store, the device state, the process model,
// the factory memory and the fault plan. The HART command set lives in hartdevice.cpp, the
// fieldbus block model in ffdevice.cpp, the process model in process.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devsim/description.h"
#include "devsim/devsim.h"
#include "devsim/memory.h"

namespace devsim {

// Parameters the device's behaviour refers to, resolved once (-1 when the bus lacks one).
struct KnownParams {
    int DEVTYPE = -1, DEVID = -1, POLL_ADDR = -1, LCURRMODE = -1, PREAMBLES = -1, CFGCHGCNT = -1,
        NAMURSTATUS = -1, FW_REV = -1;
    int PV_MA = -1, PV_PERC = -1, MEAS1 = -1, PV_EQ = -1, MEAS2 = -1, MEAS3 = -1, RAWINP = -1,
        FORCE_EQ = -1, DEVMODE = -1, LIFETIME = -1;
    int URV = -1, LRV = -1, EGUULRV = -1, EGUDEST = -1, EGUUSL = -1, USL = -1, LSL = -1,
        MINSPAN = -1, CONGAIN = -1, CONOFFS = -1, GRAVITY = -1, OUT_EU0 = -1, OUT_EU100 = -1,
        CHARPV = -1, NUMPAIRS = -1;
    int DENEGU = -1, UPDEN = -1, LOWDEN = -1, DISVOL = -1, DISWEI = -1;
    int ZEROPT = -1, ZEROCORR = -1, ZEROSPCLM = -1, ZEROSPCLOFF = -1, ZEROBASIC = -1,
        FACZEROPT = -1, ZXMTREGU = -1, FACZXMTREGU = -1;
    int HYSTERESIS = -1, HIHI_LIM = -1, HI_LIM = -1, LO_LIM = -1, LOLO_LIM = -1;
    int DIAGER = -1, DIAGER1 = -1, DIAGER_EXT = -1, STAT1 = -1, STAT2 = -1, ALMLEVEL = -1;
    int WPROTECT = -1, SILMODE = -1, SILMODESET = -1, NUMCFMBLK = -1;
    std::array<int, 8> CONFIRM_BLK{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, 32> XVAL{}, YVAL{};
    std::array<int, 2> CAL_XVAL{-1, -1}, CAL_YVAL{-1, -1};
    int FPV_CL = -1, WD_STATE = -1, MA_OFF = -1, MA_FS = -1, MA_ADJ = -1;
    int SMOOTHDMP = -1, SMOOTHDED = -1, DAMPING = -1, SERNO = -1, FINASS = -1;
    int THISNODE = -1, PNODE = -1, NODETIME = -1, WAITTIME = -1;
};

class Device {
public:
    Device(Bus bus, std::unique_ptr<Description> description);
    bool Init(const std::string& productFolder, const Options& options, std::string* error);

    Bus bus() const { return m_bus; }
    const Description& desc() const { return *m_desc; }

    // ---- store
    const Value& Get(int index) const { return m_values[static_cast<size_t>(index)]; }
    bool Set(int index, Value v);  // type and size checked
    void Put(int index, Value v);  // unchecked, for the device's own values
    double Num(int index, double fallback = 0.0) const;
    int64_t Int(int index, int64_t fallback = 0) const;
    void PutNum(int index, double v);
    void PutInt(int index, int64_t v);

    // ---- HART
    std::optional<Bytes> HandleFrame(const Bytes& request);
    uint64_t lastWireBits = 0;
    hart::LongAddress LongAddress() const;
    uint8_t PollAddress() const { return static_cast<uint8_t>(Int(k.POLL_ADDR)); }
    uint8_t DeviceStatus(int master);

    // ---- fieldbus
    FFResult ReadFF(int block, const std::string& path);
    FFStatus WriteFF(int block, const std::string& path, const Value& value);
    bool IsBlockLive(int block) const;
    void SetBlockLive(int block, bool live);

    // ---- state
    int mode = kModeOnline;
    bool WriteProtected() const;
    void Update();  // brings the process values to the clock's time

    // process model settings
    double level = 0.5;
    double levelAmplitude = 0.1;
    double levelPeriodS = 600.0;
    double electronicsC = 35.0;
    double sensorC = 22.0;

    // forced status bits
    uint8_t forcedStatus = 0;
    uint8_t forcedDiager = 0;
    std::array<uint8_t, 3> forcedDiagerExt{};
    std::optional<uint8_t> forcedNamur;

    FactoryMemory memory;

    // faults
    std::deque<Fault> faults;
    FaultCounts counts;
    bool disconnected = false;
    uint64_t requests = 0;
    uint64_t answers = 0;
    std::map<int, uint64_t> requestsByCommand;

    KnownParams k;

private:
    friend class HartCommands;
    friend class FieldbusBlocks;
    friend class Devsim;

    // What a fault does to the request now in hand; consumed as it acts.
    enum class FaultAction { None, NoAnswer, Busy, DelayedInitiated, DelayedRunning, Garbled,
                             WrongByteCount, ResponseCode };
    FaultAction TakeFault(int command, uint8_t& code);
    bool TakeDisconnect();
    // After a factory-memory write the memory took: a CorruptMemory fault for the command (or
    // block) spoils what it stored.
    void CorruptStoredWrite(int command, uint32_t address, size_t length);
    FFResult ReadBlockParameter(int block, const std::string& path);
    FFStatus WriteBlockParameter(int block, const std::string& path, const Value& value);

    // process
    void UpdateProcess(uint64_t nowMs);
    void UpdateDiagnosis();
    void UpdateBlocks();      // fieldbus: block values and actual modes
    Bytes StatusSnapshot() const;
    double Gravity() const;
    double ToNewton(double v, int64_t unit) const;
    double FromNewton(double n, int64_t unit) const;
    double SensorSpanN() const;
    double InputGain() const;
    double InputOffset() const;
    double EmptyBuoyancyPercent() const;
    double PercentOfRange(double pvEq) const;
    double Characterize(double percent) const;
    double ZeroOffsetPercent() const;

    // device functions shared by HART and fieldbus
    int SetMode(int function, int option);  // response code
    int Override(int function, double value);
    int Calibrate(int function, int option, double value);
    int Rezero();
    void Reset();
    void GoOnline();
    void GenerateConfirmation();
    void ConfigurationChanged();
    bool LoopCurrentFixed() const;
    // The loop current a trim step adjusts: fixed (command 40), held by calibration function 18
    // or driven by the current override; none while the output follows the process.
    std::optional<double> HeldCurrent() const;
    bool LoopActive() const { return Int(k.LCURRMODE, 1) != 0; }

    Bus m_bus;
    std::unique_ptr<Description> m_desc;
    std::vector<Value> m_values;
    std::vector<bool> m_live;  // fieldbus blocks by index
    Options m_options;
    uint64_t m_startMs = 0;
    uint64_t m_lastUpdateMs = 0;
    uint64_t m_busyUntilMs = 0;
    int64_t m_lifetimeBase = 0;

    // per master (0 primary, 1 secondary)
    std::array<bool, 2> m_configChanged{false, false};
    std::array<bool, 2> m_coldStart{true, true};
    std::array<Bytes, 2> m_lastStatusRead;  // what each master last read with command 48

    // loop current
    std::optional<double> m_fixedCurrent;        // command 40
    std::optional<double> m_calibrationCurrent;  // calibration function 18
    std::optional<double> m_currentOverride;     // override function 5 (fraction of range)
    std::optional<double> m_frozenCurrent;       // offline and calibrate modes
    std::optional<double> m_meas1Override, m_meas2Override, m_meas3Override;
    bool m_saturated = false;
    double m_percent = 50.0;
    double m_meas1 = 50.0;
    int m_calibrateOption = 0;

    // alarms with hysteresis (HiHi, Hi, Lo, LoLo)
    std::array<bool, 4> m_alarm{};
    bool m_confirmationValid = false;
    bool m_pendingReset = false;

    // delayed responses in progress
    int m_delayedCommand = -1;
};

}  // namespace devsim

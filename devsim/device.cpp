/*
 * Keeps the state of one simulated transmitter: a value for each parameter of its description,
 * plus the operating mode, output overrides, calibration state and pending faults. Init must
 * succeed first, since it fills the value list and resolves the parameter indexes in k that the
 * rest reads and writes through. Set checks a value against its description, while Put, PutNum and
 * PutInt store the device's own results unchecked. The Take functions and CorruptStoredWrite use
 * up faults from one shared list. SetMode, Override, Calibrate and Reset answer device commands
 * and decide between them which current the loop output is held at.
 */
#include "devsim/device.h"

#include <cmath>
#include <cstdio>

#include "platform/win32/clock.h"

namespace devsim {

namespace {

// Ending of the default parameter file name for a bus: variant "2" on Hart makes Init read def2_h
// in the product folder.
const char* BusSuffix(Bus bus)
{
    switch (bus) {
    case Bus::Hart: return "_h";
    case Bus::Beamlink2: return "_i";
    case Bus::FFH1: return "_f";
    }
    return "";
}

// Keeps the low 16 bits and exchanges their two bytes, so 0x0102 becomes 0x0201; a negative value
// goes in as its two's complement bits.
uint16_t Swap16(int64_t v)
{
    const auto u = static_cast<uint16_t>(v);
    return static_cast<uint16_t>((u >> 8) | (u << 8));
}

}  // namespace

Device::Device(Bus bus, std::unique_ptr<Description> description)
    : m_bus(bus), m_desc(std::move(description))
{
}

// Returns false with a text in *error when the variant's file cannot be loaded or holds an
// unsuitable value. Values set before the failing one stay in m_values, and k is not resolved yet,
// so the device must not be used then.
bool Device::Init(const std::string& productFolder, const Options& options, std::string* error)
{
    m_options = options;
    // Values run parallel to the description's params, the same index in both. They must be filled
    // before the file is read, because Set refuses an index outside m_values.
    m_values.clear();
    for (const auto& p : m_desc->params)
        m_values.push_back(p.defaultValue);
    if (!options.variant.empty()) {
        const std::string file = productFolder + "/def" + options.variant + BusSuffix(m_bus);
        std::vector<std::pair<int, Value>> values;
        if (!LoadParameterFile(file, *m_desc, values, error))
            return false;
        for (auto& [index, v] : values) {
            const ParamDesc& p = m_desc->params[static_cast<size_t>(index)];
            const auto n = AsNumber(v);
            // A value that is not a number has no limits to break, and a missing limit leaves that
            // side open.
            const bool inLimits = !n || ((!p.upperLimit || *n <= *p.upperLimit) && (!p.lowerLimit || *n >= *p.lowerLimit));
            Value onDevice = v;
            // Set checks only the storage used on this side. Where the device stores the parameter
            // differently, the value must also fit there, and the check runs on a copy so that v
            // itself is what gets stored.
            const bool fitsDevice = !p.OnDevice() || p.deviceStorage == p.storage ||
                                    CheckValue(p.deviceStorage, p.size, p.maxLength, onDevice) == ValueFault::None;
            if (!inLimits || !fitsDevice || !Set(index, v)) {
                if (error)
                    *error = file + ": " + m_desc->params[static_cast<size_t>(index)].name +
                             " does not suit its description";
                return false;
            }
        }
    }

    // The index is looked up by the member's own name, so a member of k and its parameter must be
    // spelled alike. A name the description lacks gives -1, which Num and Int answer with their
    // fallback and the Put functions ignore; later code can therefore mostly skip the test.
    auto idx = [&](const char* name) { return m_desc->ParamIndex(name); };
#define DEVSIM_KNOWN(n) k.n = idx(#n)
    DEVSIM_KNOWN(DEVTYPE); DEVSIM_KNOWN(DEVID); DEVSIM_KNOWN(POLL_ADDR); DEVSIM_KNOWN(LCURRMODE);
    DEVSIM_KNOWN(PREAMBLES); DEVSIM_KNOWN(CFGCHGCNT); DEVSIM_KNOWN(NAMURSTATUS); DEVSIM_KNOWN(FW_REV);
    DEVSIM_KNOWN(PV_MA); DEVSIM_KNOWN(PV_PERC); DEVSIM_KNOWN(MEAS1); DEVSIM_KNOWN(PV_EQ);
    DEVSIM_KNOWN(MEAS2); DEVSIM_KNOWN(MEAS3); DEVSIM_KNOWN(RAWINP); DEVSIM_KNOWN(FORCE_EQ);
    DEVSIM_KNOWN(DEVMODE); DEVSIM_KNOWN(LIFETIME); DEVSIM_KNOWN(URV); DEVSIM_KNOWN(LRV);
    DEVSIM_KNOWN(EGUULRV); DEVSIM_KNOWN(EGUDEST); DEVSIM_KNOWN(EGUUSL); DEVSIM_KNOWN(USL);
    DEVSIM_KNOWN(LSL); DEVSIM_KNOWN(MINSPAN); DEVSIM_KNOWN(CONGAIN); DEVSIM_KNOWN(CONOFFS);
    DEVSIM_KNOWN(GRAVITY); DEVSIM_KNOWN(OUT_EU0); DEVSIM_KNOWN(OUT_EU100); DEVSIM_KNOWN(CHARPV);
    DEVSIM_KNOWN(NUMPAIRS); DEVSIM_KNOWN(DENEGU); DEVSIM_KNOWN(UPDEN); DEVSIM_KNOWN(LOWDEN);
    DEVSIM_KNOWN(DISVOL); DEVSIM_KNOWN(DISWEI); DEVSIM_KNOWN(ZEROPT); DEVSIM_KNOWN(ZEROCORR);
    DEVSIM_KNOWN(ZEROSPCLM); DEVSIM_KNOWN(ZEROSPCLOFF); DEVSIM_KNOWN(ZEROBASIC); DEVSIM_KNOWN(FACZEROPT);
    DEVSIM_KNOWN(ZXMTREGU); DEVSIM_KNOWN(FACZXMTREGU); DEVSIM_KNOWN(HYSTERESIS); DEVSIM_KNOWN(HIHI_LIM);
    DEVSIM_KNOWN(HI_LIM); DEVSIM_KNOWN(LO_LIM); DEVSIM_KNOWN(LOLO_LIM); DEVSIM_KNOWN(DIAGER);
    DEVSIM_KNOWN(DIAGER1); DEVSIM_KNOWN(DIAGER_EXT); DEVSIM_KNOWN(STAT1); DEVSIM_KNOWN(STAT2);
    DEVSIM_KNOWN(ALMLEVEL); DEVSIM_KNOWN(WPROTECT); DEVSIM_KNOWN(SILMODE); DEVSIM_KNOWN(SILMODESET);
    DEVSIM_KNOWN(NUMCFMBLK); DEVSIM_KNOWN(FPV_CL); DEVSIM_KNOWN(WD_STATE); DEVSIM_KNOWN(MA_OFF);
    DEVSIM_KNOWN(MA_FS); DEVSIM_KNOWN(MA_ADJ); DEVSIM_KNOWN(SMOOTHDMP); DEVSIM_KNOWN(SMOOTHDED);
    DEVSIM_KNOWN(DAMPING); DEVSIM_KNOWN(SERNO); DEVSIM_KNOWN(FINASS); DEVSIM_KNOWN(PNODE);
    DEVSIM_KNOWN(NODETIME); DEVSIM_KNOWN(WAITTIME);
#undef DEVSIM_KNOWN
    // Spelled differently from its member, so the macro cannot look it up.
    k.THISNODE = idx("ThisNode");
    char name[32];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "CONFIRM_BLK%d", i);
        k.CONFIRM_BLK[static_cast<size_t>(i)] = idx(name);
    }
    for (int i = 0; i < 32; ++i) {
        std::snprintf(name, sizeof name, "XVAL%d", i);
        k.XVAL[static_cast<size_t>(i)] = idx(name);
        std::snprintf(name, sizeof name, "YVAL%d", i);
        k.YVAL[static_cast<size_t>(i)] = idx(name);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "CAL_XVAL%d", i);
        k.CAL_XVAL[static_cast<size_t>(i)] = idx(name);
        std::snprintf(name, sizeof name, "CAL_YVAL%d", i);
        k.CAL_YVAL[static_cast<size_t>(i)] = idx(name);
    }

    // One flag per possible block index byte; an index without a described block stays not live.
    m_live.assign(256, false);
    for (const auto& b : m_desc->blocks)
        m_live[static_cast<size_t>(b.index)] = b.live;
    if (m_desc->memory.present)
        memory.Init(m_desc->memory);

    // Without the parameter, the temperature keeps the value it already had.
    if (k.MEAS2 >= 0)
        electronicsC = Num(k.MEAS2, electronicsC);
    if (k.MEAS3 >= 0)
        sensorC = Num(k.MEAS3, sensorC);
    m_lifetimeBase = Int(k.LIFETIME);
    mode = static_cast<int>(Int(k.DEVMODE, kModeOnline));
    // The first process update comes last because the values, the indexes in k and the mode must
    // be in place. Start and last update are the same instant, so it begins with no time elapsed.
    m_startMs = orvplat::GetClock().MonotonicMs();
    m_lastUpdateMs = m_startMs;
    UpdateProcess(m_startMs);
    return true;
}

bool Device::Set(int index, Value v)
{
    if (index < 0 || static_cast<size_t>(index) >= m_values.size())
        return false;
    const ParamDesc& p = m_desc->params[static_cast<size_t>(index)];
    // The declared size only matters for a parameter the device stores, so one with DataNOBYTE is
    // checked with size 0. A refused value leaves the old one in place.
    if (CheckValue(p.storage, p.OnDevice() ? p.size : 0, p.maxLength, v) != ValueFault::None)
        return false;
    m_values[static_cast<size_t>(index)] = std::move(v);
    return true;
}

// Stores without checking storage, size or limits, so the caller must pass a value of the right
// class. An index of -1 is quietly ignored.
void Device::Put(int index, Value v)
{
    if (index >= 0 && static_cast<size_t>(index) < m_values.size())
        m_values[static_cast<size_t>(index)] = std::move(v);
}

// The fallback serves both an unknown parameter and one whose value does not convert to a number.
double Device::Num(int index, double fallback) const
{
    if (index < 0)
        return fallback;
    auto n = AsNumber(Get(index));
    return n ? *n : fallback;
}

int64_t Device::Int(int index, int64_t fallback) const
{
    if (index < 0)
        return fallback;
    auto n = AsNumber(Get(index));
    return n ? ToInt64(*n) : fallback;
}

void Device::PutNum(int index, double v)
{
    if (index < 0)
        return;
    // Integer storages get the nearest whole number, halves away from zero: 2.5 is stored as 3,
    // -2.5 as -3.
    if (ClassOf(m_desc->params[static_cast<size_t>(index)].storage) == ValueClass::Integer)
        Put(index, ToInt64(std::round(v)));
    else
        Put(index, v);
}

void Device::PutInt(int index, int64_t v)
{
    if (index < 0)
        return;
    // Float storages must hold a double, so the whole number is converted before it is stored.
    if (ClassOf(m_desc->params[static_cast<size_t>(index)].storage) == ValueClass::Float)
        Put(index, static_cast<double>(v));
    else
        Put(index, v);
}

bool Device::WriteProtected() const
{
    // The fieldbus alias WPROTECT is the resource block's WRITE_LOCK, 2 = locked.
    return Int(k.WPROTECT) == (m_bus == Bus::FFH1 ? 2 : 1);
}

hart::LongAddress Device::LongAddress() const
{
    hart::LongAddress a;
    const auto type = static_cast<uint32_t>(Int(k.DEVTYPE, m_desc->deviceTypeId));
    const auto id = static_cast<uint32_t>(Int(k.DEVID));
    // The two top bits of the first address byte are left clear because HART uses them for the
    // master and burst flags. A DEVTYPE of 0xE62B gives 0x26 and 0x2B.
    a.manufacturerId = static_cast<uint8_t>((type >> 8) & 0x3F);
    a.deviceType = static_cast<uint8_t>(type & 0xFF);
    // Only the low 24 bits of DEVID go into the address, high byte first: 0x123456 becomes 0x12,
    // 0x34, 0x56.
    a.deviceId = {static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    return a;
}

void Device::Update()
{
    UpdateProcess(orvplat::GetClock().MonotonicMs());
}

// ---------------------------------------------------------------- faults

bool Device::TakeDisconnect()
{
    // Once cut off, the device stays so on later calls, whatever the fault list holds.
    if (disconnected)
        return true;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->kind != FaultKind::Disconnect)
            continue;
        // For this kind, times counts the calls still let through. With times 2, two calls return
        // false and the third disconnects. Only the first Disconnect entry in the list counts
        // down.
        if (it->times <= 0) {
            disconnected = true;
            faults.erase(it);
            return true;
        }
        --it->times;
        return false;
    }
    return false;
}

void Device::CorruptStoredWrite(int command, uint32_t address, size_t length)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->kind != FaultKind::CorruptMemory || (it->command != kAnyCommand && it->command != command))
            continue;
        // The iterator is invalid after the erase, so nothing below may use it. A write of length
        // 0 uses up one of the times as well.
        if (--it->times <= 0)
            faults.erase(it);
        ++counts.corruptMemory;
        if (length == 0)
            return;
        // Inverting the bits guarantees a byte that differs from the one written: 0x5A becomes
        // 0xA5. If the address cannot be read, memory stays as it is.
        if (auto first = memory.Peek(address, 1)) {
            (*first)[0] = static_cast<uint8_t>(~(*first)[0]);
            memory.Poke(address, *first);
        }
        return;
    }
}

// Picks the first fault in list order that fits the command, uses up one of its times and tells
// the caller how to spoil the answer. code is written only for ResponseCode and otherwise keeps
// the caller's value.
Device::FaultAction Device::TakeFault(int command, uint8_t& code)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        // These two kinds are consumed by TakeDisconnect and CorruptStoredWrite and must not be
        // counted down here.
        if (it->kind == FaultKind::Disconnect || it->kind == FaultKind::CorruptMemory)
            continue;
        if (it->command != kAnyCommand && it->command != command)
            continue;
        // A spent entry is dropped and the search starts afresh, because the erase invalidates the
        // iterator.
        if (it->times <= 0) {
            faults.erase(it);
            return TakeFault(command, code);
        }
        FaultAction action = FaultAction::None;
        switch (it->kind) {
        case FaultKind::NoAnswer: action = FaultAction::NoAnswer; ++counts.noAnswer; break;
        case FaultKind::Busy: action = FaultAction::Busy; ++counts.busy; break;
        case FaultKind::Garbled: action = FaultAction::Garbled; ++counts.garbled; break;
        case FaultKind::WrongByteCount: action = FaultAction::WrongByteCount; ++counts.wrongByteCount; break;
        case FaultKind::ResponseCode:
            action = FaultAction::ResponseCode;
            code = it->responseCode;
            ++counts.responseCode;
            break;
        case FaultKind::DelayedResponse:
            // The first delayed answer to a command reports the start, the following ones that it
            // is still running. With times 3 a repeated command gets initiated, running, running,
            // and then its real answer if no other fault fits.
            if (m_delayedCommand != command) {
                m_delayedCommand = command;
                action = FaultAction::DelayedInitiated;
                ++counts.delayedInitiated;
            } else {
                action = FaultAction::DelayedRunning;
                ++counts.delayedRunning;
            }
            break;
        case FaultKind::Disconnect:
        case FaultKind::CorruptMemory: break;
        }
        if (--it->times <= 0) {
            // The request after the last delayed answer gets the real one.
            if (it->kind == FaultKind::DelayedResponse)
                m_delayedCommand = -1;
            faults.erase(it);
        }
        return action;
    }
    return FaultAction::None;
}

// ---------------------------------------------------------------- device functions

bool Device::LoopCurrentFixed() const
{
    // The optionals are tested for being set, not for their value, so an override of 0.0 also
    // counts as fixed.
    return !LoopActive() || m_fixedCurrent || m_calibrationCurrent || m_currentOverride ||
           m_frozenCurrent || Int(k.WD_STATE) != 0;
}

// The order is the priority: a fixed current beats a calibration current, which beats the
// override. The override is a fraction of the 4 to 20 mA span, so 0.5 gives 12 mA. A frozen
// current is not reported here, although LoopCurrentFixed counts it.
std::optional<double> Device::HeldCurrent() const
{
    if (m_fixedCurrent)
        return m_fixedCurrent;
    if (m_calibrationCurrent)
        return m_calibrationCurrent;
    if (m_currentOverride)
        return 4.0 + 16.0 * *m_currentOverride;
    return std::nullopt;
}

void Device::GoOnline()
{
    // Leaves m_fixedCurrent and the mode alone; Reset clears the fixed current itself.
    m_currentOverride.reset();
    m_calibrationCurrent.reset();
    m_frozenCurrent.reset();
    m_meas1Override.reset();
    m_meas2Override.reset();
    m_meas3Override.reset();
}

int Device::SetMode(int function, int option)
{
    // Device functions share one number range, so a number must be one of these modes and also
    // appear in the description. All refusals come before the first change, so a refused request
    // leaves mode and output as they were.
    static constexpr int kModes[] = {kModeOnline, kModeOffline, kModeOfflineFactory, kModeLocal,
                                     kModeCalibrate, kModeOnlineNoWrite};
    bool isMode = false;
    for (int m : kModes)
        isMode |= m == function;
    const DeviceCommandDesc* dc = isMode ? m_desc->FindDeviceFunction(function) : nullptr;
    if (!dc)
        return kRcInvalidSelection;
    if (!dc->options.empty()) {
        bool found = false;
        for (int o : dc->options)
            found |= o == option;
        if (!found)
            return kRcInvalidSelection;
    }
    // In SIL mode the device stays in operation.
    if (Int(k.SILMODE) == 1 && function != kModeOnline && function != kModeOnlineNoWrite)
        return kRcAccessRestricted;
    if (function == kModeOnline || function == kModeOnlineNoWrite || function == kModeLocal) {
        GoOnline();
    } else if (!m_frozenCurrent) {
        // Off line and in calibrate mode the output holds its last value.
        m_frozenCurrent = Num(k.PV_MA, 4.0);
    }
    mode = function;
    // The option has a meaning only in calibrate mode; any other mode clears it to 0.
    m_calibrateOption = function == kModeCalibrate ? option : 0;
    PutInt(k.DEVMODE, mode);
    return kRcSuccess;
}

int Device::Override(int function, double value)
{
    if (!m_desc->FindDeviceFunction(function))
        return kRcInvalidSelection;
    switch (function) {
    case 5:
        // A fraction of -0.25 or below ends the override; above it the output follows, below
        // 4 mA as well (a test reaches -0.2, 0.8 mA), up to the 22 mA of 1.125.
        if (value <= -0.25) {
            m_currentOverride.reset();
            return kRcSuccess;
        }
        if (value > 1.125)
            return kRcTooLarge;
        m_currentOverride = value;
        return kRcSuccess;
    // The measurement overrides have no range check and no ending value; GoOnline clears them.
    case 6: m_meas1Override = value; return kRcSuccess;
    case 7: m_meas2Override = value; return kRcSuccess;
    case 8: m_meas3Override = value; return kRcSuccess;
    default: return kRcInvalidSelection;
    }
}

void Device::ConfigurationChanged()
{
    m_configChanged = {true, true};
    // The counter is 16 bits wide and wraps from 65535 to 0.
    if (k.CFGCHGCNT >= 0)
        PutInt(k.CFGCHGCNT, (Int(k.CFGCHGCNT) + 1) & 0xFFFF);
    // The confirmation echoes the settings as they were at the last Reset, so it no longer holds
    // after a change; the next Reset builds it anew.
    m_confirmationValid = false;
}

void Device::Reset()
{
    m_coldStart = {true, true};
    GoOnline();
    m_fixedCurrent.reset();
    mode = kModeOnline;
    PutInt(k.DEVMODE, mode);
    // The echo is built from the present parameter values and only then marked valid.
    GenerateConfirmation();
    m_confirmationValid = true;
    if (k.PNODE >= 0 && k.THISNODE >= 0)
        PutInt(k.PNODE, Int(k.THISNODE));
    // WAITTIME holds its two bytes in swapped order, and the result is stored signed: 0x0A00
    // becomes 10, while 0x00FF becomes -256.
    if (k.NODETIME >= 0 && k.WAITTIME >= 0)
        PutInt(k.NODETIME, static_cast<int16_t>(Swap16(Int(k.WAITTIME))));
}

// The echo of the safety settings after a reset: "$k~value" fields ended by "$e", cut into the
// confirmation blocks. Firmware before 7 has no basic zero and sends the ten-field layout.
void Device::GenerateConfirmation()
{
    // A description without the first block has no confirmation at all. Later blocks that are
    // missing are skipped by Put.
    if (k.CONFIRM_BLK[0] < 0)
        return;
    std::string echo;
    int field = 0;
    // Numbers the fields by call order, so moving or inserting an add call renumbers all that
    // follow. The text runs like "$1~0.5000$2~2$3~".
    auto add = [&](const char* fmt, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "$%d~", ++field);
        echo += buf;
        std::snprintf(buf, sizeof buf, fmt, v);
        echo += buf;
    };
    // SMOOTHDMP is stored byte-swapped, so a stored 512 (0x0200) is echoed as 2.
    const double smoothing = Swap16(Int(k.SMOOTHDMP));
    add("%.4f", Num(k.DAMPING));
    add("%.0f", smoothing);
    add("%.4f", Num(k.SMOOTHDED));
    // This branch gives thirteen fields in all, the other ten.
    if (Int(k.FW_REV) >= 7) {
        add("%.0f", static_cast<double>(Int(k.ZEROSPCLM)));
        add("%.4f", Num(k.ZEROBASIC));
        add("%.4f", Num(k.ZEROCORR));
        add("%.4f", Num(k.ZEROSPCLOFF));
        add("%.4f", Num(k.LRV));
        add("%.4f", Num(k.URV));
    } else {
        add("%.4f", Num(k.LRV));
        add("%.4f", Num(k.URV));
        add("%.4f", Num(k.FACZEROPT));
    }
    add("%.0f", static_cast<double>(Int(k.CHARPV)));
    add("%.0f", static_cast<double>(Int(k.DEVID)));
    add("%.0f", static_cast<double>(Int(k.SERNO)));
    add("%.0f", static_cast<double>(Int(k.FINASS)));
    echo += "$e";
    // The cut ignores field borders, so a field may continue in the next block. An echo of 40
    // characters fills two blocks and puts 8 characters in the third; the rest become empty so
    // that no text of a longer earlier echo remains.
    for (size_t i = 0; i < k.CONFIRM_BLK.size(); ++i) {
        const size_t at = i * 16;
        Put(k.CONFIRM_BLK[i], at < echo.size() ? echo.substr(at, 16) : std::string());
    }
}

int Device::Rezero()
{
    // The present input becomes the zero: the offset that brings PV_EQ to 0.
    const double gain = InputGain();
    // Without gain the reading cannot be turned back into an input value, and the division below
    // would fail.
    if (gain == 0.0)
        return 9;
    // PV_EQ divided by the gain is the remaining offset in input units, added to the present zero:
    // ZEROPT 1, PV_EQ 50 and gain 10 give 6. ZEROPT is written only after both limits are passed.
    const double zero = Num(k.ZEROPT) + Num(k.PV_EQ) / gain;
    // A zero beyond a fifth of the sensor span is not a zero.
    if (zero > 20.0)
        return 9;
    if (zero < -20.0)
        return 10;
    PutNum(k.ZEROPT, zero);
    return kRcSuccess;
}

int Device::Calibrate(int function, int option, double value)
{
    const DeviceCommandDesc* dc = m_desc->FindDeviceFunction(function);
    // The checks run in order: function, then mode, then option. An unknown function is thus an
    // invalid selection in any mode, while a known one outside calibrate mode gives 11.
    if (!dc || function < 16 || function > 19)
        return kRcInvalidSelection;
    if (mode != kModeCalibrate)
        return 11;
    bool known = dc->options.empty();
    for (int o : dc->options)
        known |= o == option;
    if (!known)
        return kRcInvalidSelection;
    // For parameters that have no index in k; an unknown name gives -1 and PutNum then does
    // nothing.
    auto param = [&](const char* name) { return m_desc->ParamIndex(name); };
    switch (function) {
    case 16:
        if (option == 0x80)
            return Rezero();
        if (option == 0x86) {  // calibration reset: as FACSET 1
            return kRcSuccess;
        }
        if (option == 0x87) {  // restore the factory calibration: as FACSET 3
            // The factory zero replaces the present one, and the corrections on top of it are
            // cleared so that they do not shift it.
            PutNum(k.ZEROPT, Num(k.FACZEROPT));
            PutNum(k.ZEROCORR, 0.0);
            PutInt(k.ZEROSPCLM, 0);
            PutNum(k.ZEROSPCLOFF, 0.0);
        }
        return kRcSuccess;
    case 17: {
        const double raw = Num(k.RAWINP);
        // These options record a calibration point, the raw input as x and the given value as y,
        // in pair 0 or 1. An input above 100 gives 9, one below 0 gives 10, and nothing is stored.
        if (option == 0x81 || option == 0x82) {
            if (raw > 100.0)
                return 9;
            if (raw < 0.0)
                return 10;
            const size_t pair = option == 0x81 ? 0 : 1;
            PutNum(k.CAL_XVAL[pair], raw);
            PutNum(k.CAL_YVAL[pair], value);
        } else {
            PutNum(param(option == 0x84 ? "LSENTP" : "USENTP"), value);
        }
        return kRcSuccess;
    }
    case 18:
        // Holds the output at an end of the span through HeldCurrent until another option releases
        // it. Function 19 relies on this current.
        if (option == 0x80)
            m_calibrationCurrent = 4.0;
        else if (option == 0x81)
            m_calibrationCurrent = 20.0;
        else
            m_calibrationCurrent.reset();
        return kRcSuccess;
    case 19: {
        // A trim is accepted only while function 18 holds the matching current: 4 mA for option
        // 0x82, 20 mA otherwise. The exact comparison works because both sides come from the same
        // constants.
        const double point = option == 0x82 ? 4.0 : 20.0;
        if (!m_calibrationCurrent || *m_calibrationCurrent != point)
            return 9;
        PutNum(param(option == 0x82 ? "TPV_ZERO" : "TPV_GAIN"), value);
        return kRcSuccess;
    }
    }
    return kRcInvalidSelection;
}

}  // namespace devsim

// The FOUNDATION Fieldbus H1 side of the simulated transmitter: parameters by block index and
// path, block modes (target, actual, permitted), live blocks, the device functions and the
// factory memory through transducer-block parameters.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devsim/device.h"
#include "platform/win32/clock.h"

namespace devsim {

namespace {

// Mode values are single bits, so a target can hold several at once and UpdateModes() has to
// settle on one of them as the actual mode.
constexpr unsigned kModeOOS = 0x80;
constexpr unsigned kModeMan = 0x10;
constexpr unsigned kModeAuto = 0x08;
constexpr unsigned kModeBits = 0x7F;  // all but OOS; the lowest set bit has the highest priority
constexpr uint16_t kBlockErrOutOfService = 0x8000;

constexpr int kStatusGood = 0x80;
constexpr int kStatusBad = 0x00;

// Values of RESTART in block 1. WriteBlockParameter() sets the parameter back to kRestartRun
// afterwards, so the requested action does not linger in a later read.
constexpr int kRestartRun = 1, kRestartResource = 2, kRestartDefaults = 3, kRestartProcessor = 4;

// Forms the full name the description is searched by: block 3 with "L_TYPE" gives
// "Block[3].L_TYPE". snprintf cuts a name longer than 95 characters, and the lookup then sees the
// shortened one.
std::string BlockName(int block, const char* path)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "Block[%d].%s", block, path);
    return buf;
}

// SetMode(), Override(), Calibrate() and Rezero() report in HART response codes; this maps them to
// Fieldbus statuses. A code without a case becomes InvalidValue, so a new one needs a case if the
// host is to tell it apart.
FFStatus FromResponseCode(int code)
{
    switch (code) {
    case kRcSuccess: return FFStatus::Ok;
    case kRcTooLarge:
    case kRcTooSmall:
    case 9:
    case 10: return FFStatus::OutOfRange;
    case 11: return FFStatus::WrongMode;
    case kRcAccessRestricted: return FFStatus::AccessRestricted;
    default: return FFStatus::InvalidValue;
    }
}

// Mode functions skip the write lock in DeviceFunction(). If they were locked too, no device
// function could take the device out of kModeOnlineNoWrite again.
bool IsModeFunction(int f)
{
    return f == kModeOnline || f == kModeOffline || f == kModeOfflineFactory || f == kModeLocal ||
           f == kModeCalibrate || f == kModeOnlineNoWrite;
}

}  // namespace

// Adds block addressing to a Device. It holds two references and no state of its own, so it is
// built on the stack for one operation and must not outlive the device.
class FieldbusBlocks {
public:
    explicit FieldbusBlocks(Device& d) : d(d), D(d.desc()) {}

    int Index(int block, const char* path) const { return D.ParamIndex(BlockName(block, path)); }
    // Reads what the last UpdateModes() stored and does not recompute it; a changed target shows
    // here only after the modes have been updated.
    unsigned Actual(int block) const { return static_cast<unsigned>(d.Int(Index(block, "MODE_BLK.Actual"))); }
    FFStatus Special(int block, const std::string& path, const ParamDesc& p, const Value& v);
    FFStatus DeviceFunction();
    FFStatus MemoryRead(Value& out) const;
    FFStatus MemoryWrite(const Value& v);
    void UpdateModes();
    void UpdateAnalogInput(int block, double xdValue, std::optional<double> percent);
    void RestoreDefaults();

    Device& d;
    const Description& D;
};

void FieldbusBlocks::UpdateModes()
{
    // The resource block is block 1. Its target is read ahead of the loop because it overrides the
    // other blocks, wherever it stands in the list.
    const unsigned rbTarget = static_cast<unsigned>(d.Int(Index(1, "MODE_BLK.Target")));
    const bool rbOOS = (rbTarget & kModeOOS) != 0;
    for (const auto& b : D.blocks) {
        const int actualIdx = Index(b.index, "MODE_BLK.Actual");
        if (actualIdx < 0)
            continue;
        const unsigned target = static_cast<unsigned>(d.Int(Index(b.index, "MODE_BLK.Target")));
        // x & (~x + 1) keeps the lowest set bit: a target of 0x18 (Man and Auto) gives 0x18 & 0xE8
        // = 0x08, thus Auto. A target without any mode bit ends out of service.
        unsigned actual = 0;
        // A block out of service, or any block while the resource block is, runs out of service.
        if ((target & kModeOOS) || (b.index != 1 && rbOOS) || !d.IsBlockLive(b.index))
            actual = kModeOOS;
        else if (target & kModeBits)
            actual = (target & kModeBits) & (~(target & kModeBits) + 1);
        else
            actual = kModeOOS;
        d.PutInt(actualIdx, actual);
        if (const int err = Index(b.index, "BLOCK_ERR"); err >= 0) {
            int64_t bits = d.Int(err);
            // Only the out-of-service bit follows the actual mode; other error bits keep what they
            // had.
            bits = actual == kModeOOS ? (bits | kBlockErrOutOfService) : (bits & ~int64_t(kBlockErrOutOfService));
            d.PutInt(err, bits);
        }
    }
}

// Turns a transducer value into the block's Field_Val, Pv and Out. A given percent takes the place
// of the one worked out from Xd_Scale, which is how the level hands over its own.
void FieldbusBlocks::UpdateAnalogInput(int block, double xdValue, std::optional<double> percent)
{
    // Out.Value stands for the whole set of analog input parameters: a block without it is left
    // alone.
    if (Index(block, "Out.Value") < 0)
        return;
    const double xd0 = d.Num(Index(block, "Xd_Scale.EU_0"));
    const double xd100 = d.Num(Index(block, "Xd_Scale.EU_100"), 100.0);
    // A scale of 0 to 200 and a value of 50 give 25 %. Equal scale ends give 0 instead of a
    // division by zero.
    double pct = percent ? *percent : (xd100 == xd0 ? 0.0 : 100.0 * (xdValue - xd0) / (xd100 - xd0));
    const int64_t lType = d.Int(Index(block, "L_TYPE"), 1);
    double pv = xdValue;
    // L_TYPE 3 takes the square root in percent: 25 % becomes 10 * sqrt(25) = 50 %, and 100 %
    // stays 100 %. Zero and below give 0, since the root of a negative number would be NaN. For
    // types other than 2 and 3, pv stays the transducer value.
    if (lType == 2 || lType == 3) {
        // indirect: the percent of the transducer scale on the output scale
        if (lType == 3)
            pct = pct <= 0.0 ? 0.0 : 10.0 * std::sqrt(pct);
        const double out0 = d.Num(Index(block, "Out_Scale.EU_0"));
        const double out100 = d.Num(Index(block, "Out_Scale.EU_100"), 100.0);
        // An output scale of 0 to 10 and 50 % give 5. The percent has no upper clamp here, so pv
        // can run past the end of the scale.
        pv = out0 + pct / 100.0 * (out100 - out0);
    }
    // The measurement comes from block 2. When that is out of service the value is bad, whatever
    // the mode of this block.
    const bool transducerOK = Actual(2) != kModeOOS;
    const int status = transducerOK ? kStatusGood : kStatusBad;
    d.PutNum(Index(block, "Field_Val.Value"), pct);
    d.PutInt(Index(block, "Field_Val.Status"), status);
    d.PutNum(Index(block, "Pv.Value"), pv);
    d.PutInt(Index(block, "Pv.Status"), status);
    // Pv is refreshed in every mode, Out.Value only in automatic. In Man nothing here touches Out,
    // so a value the host wrote stays; out of service the value stays as well but is marked bad.
    const unsigned actual = Actual(block);
    if (actual == kModeAuto) {
        d.PutNum(Index(block, "Out.Value"), pv);
        d.PutInt(Index(block, "Out.Status"), status);
    } else if (actual == kModeOOS) {
        d.PutInt(Index(block, "Out.Status"), kStatusBad);
    }
}

void Device::UpdateBlocks()
{
    FieldbusBlocks fb(*this);
    // Has to come first: the statuses and analog inputs below choose by the actual modes stored
    // here.
    fb.UpdateModes();
    const int status = fb.Actual(2) == kModeOOS ? kStatusBad : kStatusGood;
    for (const char* path : {"Primary_Value.Status", "Sensor_Temp.Status", "Electronic_Temp.Status"})
        PutInt(fb.Index(2, path), status);
    // Channel 1 is the level, channel 2 the sensor temperature.
    for (const auto& b : m_desc->blocks) {
        if (b.kind != "analogInput")
            continue;
        const int64_t channel = Int(fb.Index(b.index, "Channel"), b.index == 3 ? 1 : 2);
        if (channel == 1)
            fb.UpdateAnalogInput(b.index, Num(k.PV_EQ), m_percent);
        else if (channel == 2)
            fb.UpdateAnalogInput(b.index, Num(k.MEAS3), std::nullopt);
    }
}

// A number outside the table, negative ones included, counts as not live, so callers can pass on
// the host's block number without a range check.
bool Device::IsBlockLive(int block) const
{
    return block >= 0 && static_cast<size_t>(block) < m_live.size() && m_live[static_cast<size_t>(block)];
}

// Numbers unknown to the description are ignored. On the H1 bus the blocks are updated at once, so
// that actual modes and statuses agree with the new live flag.
void Device::SetBlockLive(int block, bool live)
{
    if (block >= 0 && static_cast<size_t>(block) < m_live.size() && m_desc->FindBlock(block)) {
        m_live[static_cast<size_t>(block)] = live;
        if (m_bus == Bus::FFH1)
            UpdateBlocks();
    }
}

// Address, length and mode come from parameters the host has written before; reading the data
// parameter performs the access. out is filled only on success.
FFStatus FieldbusBlocks::MemoryRead(Value& out) const
{
    const auto& m = D.memory;
    const auto address = static_cast<uint32_t>(d.Int(Index(m.block, m.addressPath.c_str())));
    const auto length = static_cast<size_t>(d.Int(Index(m.block, m.lengthPath.c_str())));
    const auto mode = static_cast<int>(d.Int(Index(m.block, m.modePath.c_str())));
    Bytes data;
    switch (d.memory.Read(address, length, mode, data)) {
    case FactoryMemory::Access::Ok: out = data; return FFStatus::Ok;
    case FactoryMemory::Access::Restricted: return FFStatus::AccessRestricted;
    // A bad address and an excess length both end here, whereas AccessCode() on the HART side
    // gives them different codes.
    default: return FFStatus::OutOfRange;
    }
}

// Needs the offline factory mode; MemoryRead() has no such test and leaves the decision to the
// memory itself.
FFStatus FieldbusBlocks::MemoryWrite(const Value& v)
{
    const auto& m = D.memory;
    if (d.mode != kModeOfflineFactory)
        return FFStatus::AccessRestricted;
    const auto* bytes = std::get_if<Bytes>(&v);
    const auto address = static_cast<uint32_t>(d.Int(Index(m.block, m.addressPath.c_str())));
    const auto length = static_cast<size_t>(d.Int(Index(m.block, m.lengthPath.c_str())));
    const auto mode = static_cast<int>(d.Int(Index(m.block, m.modePath.c_str())));
    // Write() gets a bare pointer and the length, so a shorter value must be refused. A longer one
    // is accepted and its tail ignored. A negative length turns into a huge size_t and fails here
    // too.
    if (!bytes || bytes->size() < length)
        return FFStatus::InvalidValue;
    switch (d.memory.Write(address, bytes->data(), length, mode)) {
    case FactoryMemory::Access::Ok: d.CorruptStoredWrite(m.block, address, length); return FFStatus::Ok;
    case FactoryMemory::Access::Restricted: return FFStatus::AccessRestricted;
    default: return FFStatus::OutOfRange;
    }
}

// Writing the function number starts the function. Option and value are read back from their
// parameters, so the host has to write those two first.
FFStatus FieldbusBlocks::DeviceFunction()
{
    const int block = D.deviceCommandBlock;
    const int function = static_cast<int>(d.Int(Index(block, D.functionPath.c_str())));
    const int option = static_cast<int>(d.Int(Index(block, D.optionPath.c_str())));
    const double value = d.Num(Index(block, D.valuePath.c_str()));
    if (!D.FindDeviceFunction(function))
        return FFStatus::InvalidValue;
    // WriteBlockParameter() lets the three function parameters through its lock, so the lock is
    // applied here, where the function is known.
    if (!IsModeFunction(function) && (d.WriteProtected() || d.mode == kModeOnlineNoWrite))
        return FFStatus::WriteLocked;
    if (IsModeFunction(function))
        return FromResponseCode(d.SetMode(function, option));
    // Functions 5 to 8 are overrides and take no option; what remains is calibration. Mode
    // functions have already returned, so this range cannot catch one.
    if (function >= 5 && function <= 8)
        return FromResponseCode(d.Override(function, value));
    return FromResponseCode(d.Calibrate(function, option, value));
}

// Stores directly, without the checks of a host write, and updates neither modes nor process
// values. WriteBlockParameter() follows it with Reset() and UpdateProcess().
void FieldbusBlocks::RestoreDefaults()
{
    // Block parameters return to the description's values; the device identity stays.
    for (size_t i = 0; i < D.params.size(); ++i) {
        const ParamDesc& p = D.params[i];
        if (p.block >= 1 && p.writable && p.path != "DEVID" && p.path != "SERNO" && p.path != "FINASS")
            d.Put(static_cast<int>(i), p.defaultValue);
    }
}

// Checks that depend on the block's state or on a particular path. They run before the value is
// stored, so a refusal leaves the old one; for the memory data path the write itself happens here.
FFStatus FieldbusBlocks::Special(int block, const std::string& path, const ParamDesc& p, const Value& v)
{
    const int64_t n = AsInteger(v).value_or(0);
    if (path == "MODE_BLK.Target" || path == "MODE_BLK.Normal") {
        const auto permitted = static_cast<unsigned>(d.Int(Index(block, "MODE_BLK.Permitted")));
        // Every requested bit must be permitted: with 0x98 permitted, 0x18 passes and 0x20 is
        // refused. Zero names no mode, and a value that is no integer also arrives here as 0.
        if (n == 0 || (static_cast<unsigned>(n) & ~permitted) != 0)
            return FFStatus::InvalidValue;
        return FFStatus::Ok;
    }
    if (path == "Out.Value" || path == "Out.Status") {
        // The output belongs to the block in automatic mode.
        const unsigned actual = Actual(block);
        // In automatic, UpdateAnalogInput() would overwrite a written output at the next update,
        // so the write is refused instead of silently lost.
        return actual == kModeMan || actual == kModeOOS ? FFStatus::Ok : FFStatus::WrongMode;
    }
    if (block == D.memory.block && path == D.memory.dataPath)
        return MemoryWrite(v);
    if (!p.enumId.empty() && p.enumId != "MODE") {
        auto it = D.enumerations.find(p.enumId);
        if (it != D.enumerations.end() && AsInteger(v) && !it->second.Accepts(n))
            return FFStatus::InvalidValue;
    }
    return FFStatus::Ok;
}

namespace {

// A refusal such as ReadOnly or Busy still counts as an answer, because the device replied.
bool Answered(FFStatus s) { return s != FFStatus::Timeout && s != FFStatus::Disconnected; }

}  // namespace

FFResult Device::ReadFF(int block, const std::string& path)
{
    // requestsByCommand is keyed by the block number here and by the command number in
    // HandleFrame().
    ++requests;
    ++requestsByCommand[block];
    FFResult r = ReadBlockParameter(block, path);
    if (Answered(r.status))
        ++answers;
    return r;
}

FFStatus Device::WriteFF(int block, const std::string& path, const Value& value)
{
    ++requests;
    ++requestsByCommand[block];
    const FFStatus s = WriteBlockParameter(block, path, value);
    if (Answered(s))
        ++answers;
    return s;
}

FFResult Device::ReadBlockParameter(int block, const std::string& path)
{
    if (TakeDisconnect()) {
        ++counts.disconnected;
        return {FFStatus::Disconnected, {}};
    }
    uint8_t injected = 0;
    // Injected faults are taken before the bus and the path are looked at, so they also hit
    // parameters that do not exist. The delayed-response faults have no separate status here and
    // appear as Busy.
    switch (TakeFault(block, injected)) {
    case FaultAction::NoAnswer: return {FFStatus::Timeout, {}};
    case FaultAction::Busy:
    case FaultAction::DelayedInitiated:
    case FaultAction::DelayedRunning: return {FFStatus::Busy, {}};
    case FaultAction::Garbled:
    case FaultAction::WrongByteCount: return {FFStatus::Malformed, {}};
    case FaultAction::ResponseCode: return {FFStatus::DeviceError, {}};
    case FaultAction::None: break;
    }
    if (m_bus != Bus::FFH1)
        return {FFStatus::NoSuchParameter, {}};
    Update();
    const int index = m_desc->ParamIndexByPath(block, path);
    if (index < 0 || !m_desc->params[static_cast<size_t>(index)].OnDevice())
        return {FFStatus::NoSuchParameter, {}};
    // The live test starts at block 1; block 0 is not subject to it.
    if (block >= 1 && !IsBlockLive(block))
        return {FFStatus::BlockNotLive, {}};
    FieldbusBlocks fb(*this);
    if (m_desc->memory.present && block == m_desc->memory.block && path == m_desc->memory.dataPath) {
        FFResult r;
        r.status = fb.MemoryRead(r.value);
        return r;
    }
    return {FFStatus::Ok, Get(index)};
}

// Tests run from the link down to the value: fault, bus, path, live flag, access, lock, type,
// limits, block rules. Nothing is stored before all have passed, so a refused write leaves the
// parameter unchanged.
FFStatus Device::WriteBlockParameter(int block, const std::string& path, const Value& value)
{
    if (TakeDisconnect()) {
        ++counts.disconnected;
        return FFStatus::Disconnected;
    }
    uint8_t injected = 0;
    // Garbled and WrongByteCount take the default branch: the request did arrive and is carried
    // out in full, and the fault only replaces the final status.
    const FaultAction action = TakeFault(block, injected);
    switch (action) {
    case FaultAction::NoAnswer: return FFStatus::Timeout;
    case FaultAction::Busy:
    case FaultAction::DelayedInitiated:
    case FaultAction::DelayedRunning: return FFStatus::Busy;
    case FaultAction::ResponseCode: return FFStatus::DeviceError;
    default: break;
    }
    if (m_bus != Bus::FFH1)
        return FFStatus::NoSuchParameter;
    Update();
    const int index = m_desc->ParamIndexByPath(block, path);
    if (index < 0 || !m_desc->params[static_cast<size_t>(index)].OnDevice())
        return FFStatus::NoSuchParameter;
    const ParamDesc& p = m_desc->params[static_cast<size_t>(index)];
    if (block >= 1 && !IsBlockLive(block))
        return FFStatus::BlockNotLive;
    if (!p.writable)
        return FFStatus::ReadOnly;
    // While locked only the lock itself, restarts and the device functions get through.
    const bool exempt = (block == 1 && (path == "WRITE_LOCK" || path == "RESTART" || path == "RESET")) ||
                        (block == m_desc->deviceCommandBlock &&
                         (path == m_desc->functionPath || path == m_desc->optionPath || path == m_desc->valuePath));
    if (!exempt && (WriteProtected() || mode == kModeOnlineNoWrite))
        return FFStatus::WriteLocked;
    Value v = value;
    switch (CheckValue(p.storage, p.size, p.maxLength, v)) {
    case ValueFault::None: break;
    case ValueFault::WrongType: return FFStatus::WrongType;
    case ValueFault::Invalid: return FFStatus::InvalidValue;
    case ValueFault::TooLarge:
    case ValueFault::TooSmall: return FFStatus::OutOfRange;
    }
    // Limits are inclusive and either may be absent. Values that are not numbers skip this test.
    if (auto n = AsNumber(v)) {
        if ((p.upperLimit && *n > *p.upperLimit) || (p.lowerLimit && *n < *p.lowerLimit))
            return FFStatus::OutOfRange;
    }
    FieldbusBlocks fb(*this);
    if (const FFStatus s = fb.Special(block, path, p, v); s != FFStatus::Ok)
        return s;
    // Special() has already passed these bytes to the factory memory; MemoryRead() fetches them
    // from there, so no copy goes into the parameter.
    const bool memoryData = m_desc->memory.present && block == m_desc->memory.block && path == m_desc->memory.dataPath;
    if (!memoryData)
        Put(index, v);

    FFStatus result = FFStatus::Ok;
    const int64_t n = AsInteger(v).value_or(0);
    if (block == m_desc->deviceCommandBlock && path == m_desc->functionPath) {
        result = fb.DeviceFunction();
    } else if (block == 1 && path == "RESTART") {
        // The defaults must be in place before Reset() runs, and RESTART is set back to run last,
        // after both.
        if (n == kRestartDefaults)
            fb.RestoreDefaults();
        if (n == kRestartResource || n == kRestartDefaults || n == kRestartProcessor)
            Reset();
        PutInt(index, kRestartRun);
    } else if (block == 1 && path == "RESET") {
        Reset();
    } else if (path == "SPV_ZERO") {
        if (n == 1)
            result = FromResponseCode(Rezero());
        else if (n == 2)
            PutNum(k.ZEROPT, 0.0);
    }
    // Also runs when the function or Rezero() was refused, because the parameter itself has been
    // stored by then.
    UpdateProcess(orvplat::GetClock().MonotonicMs());
    // The write was carried out, but the answer did not come through intact.
    if (action == FaultAction::Garbled || action == FaultAction::WrongByteCount)
        return FFStatus::Malformed;
    return result;
}

}  // namespace devsim

// The HART (and Beamlink2) side of the simulated transmitter: frames in and out, and every
// command of the description carried out by its request and reply layouts.
#include <algorithm>
#include <cmath>

#include "devsim/device.h"
#include "platform/win32/clock.h"

namespace devsim {

namespace {

// Commands a write-protected device still carries out: the protection itself, the device
// modes, the reset and the SIL mode (switching SIL mode on needs the protection).
constexpr int kWriteProtectionExempt[] = {177, 211, 42, 176};

constexpr int kCmdIdentity = 0;
constexpr int kCmdAdditionalStatus = 48;
constexpr int kCmdReadMemory = 208;
constexpr int kCmdWriteMemory = 209;
constexpr int kCmdDeviceMode = 211;
constexpr int kCmdOverride = 212;
constexpr int kCmdCalibration = 213;
constexpr int kCurvePointCount = 0x60;  // index of command 198 that writes NUMPAIRS
constexpr int64_t kCurveXMax = 25600;   // 100 % in 1/256 %

// Floats went through single precision on the wire: a value that was the limit in the master
// may differ from it in the last bits.
bool Above(double v, double limit) { return v > limit + 1e-6 * std::max(1.0, std::fabs(limit)); }
// The margin is a millionth of the limit, but at least 1e-6: with a limit of 20000, values down to
// about 19999.98 still pass; with 0.5, values down to about 0.499999.
bool Below(double v, double limit) { return v < limit - 1e-6 * std::max(1.0, std::fabs(limit)); }

// A decoded request field waiting to be stored. Generic() gathers them all first, so that a bad
// field late in the request leaves nothing half written.
struct Write {
    int param;
    Value value;
};

// Warnings and success come with the answer's data; errors come as the status alone.
bool IsErrorCode(const Description& d, const CommandDesc* cmd, int code)
{
    if (code == kRcSuccess)
        return false;
    // A code the description does not list counts as an error, so it goes out without data.
    const ResponseCodeDesc* rc = d.ResponseCode(cmd, code);
    return !rc || rc->kind == "error";
}

// What a factory-memory request asks: the data element is the request's for a write, the
// reply's for a read.
struct MemoryRequest {
    uint32_t address = 0;
    size_t length = 0;
    uint8_t mode = 0;
    const LayoutElem* data = nullptr;
};

// Finds the fields by their described positions and reads them without a size check, relying on
// the minimum length tested in Execute(). The data bytes of a write are not covered here;
// WriteMemory() tests those.
uint8_t ReadMemoryRequest(const CommandDesc& c, const Bytes& req, bool dataInRequest, MemoryRequest& m)
{
    const LayoutElem* ae = c.Find(ElemKind::Address, true);
    const LayoutElem* le = c.Find(ElemKind::Length, true);
    const LayoutElem* me = c.Find(ElemKind::Mode, true);
    const LayoutElem* de = c.Find(ElemKind::Data, dataInRequest);
    if (!ae || !le || !me || !de)
        return kRcInvalidSelection;
    m.address = BigEndian(req.data() + ae->position, ae->size);
    m.length = req[static_cast<size_t>(le->position)];
    m.data = de;
    // With a data field of 16 bytes, a length of 17 is refused. For reads this bounds the reply,
    // which ReadMemory() sizes by the length.
    if (m.length > static_cast<size_t>(de->size))
        return kRcTooLarge;
    m.mode = req[static_cast<size_t>(me->position)];
    return kRcSuccess;
}

uint8_t AccessCode(FactoryMemory::Access access)
{
    switch (access) {
    case FactoryMemory::Access::Ok: return kRcSuccess;
    case FactoryMemory::Access::InvalidAddress: return kRcInvalidSelection;
    case FactoryMemory::Access::TooLong: return kRcTooLarge;
    case FactoryMemory::Access::Restricted: return kRcAccessRestricted;
    }
    return kRcInvalidSelection;
}

}  // namespace

// Carries out one command for one master; HandleFrame() builds it anew for each request. m_master
// selects the entry in the device's per-master arrays, 0 for the primary and 1 for the secondary
// master.
class HartCommands {
public:
    HartCommands(Device& d, int master) : d(d), D(d.desc()), m_master(master) {}

    // Response code; reply receives the data after the status bytes (empty on an error).
    uint8_t Execute(int number, const Bytes& request, Bytes& reply);

private:
    bool IsError(const CommandDesc* cmd, int code) const { return IsErrorCode(D, cmd, code); }
    uint8_t LimitCode(const CommandDesc& c, bool tooLarge) const
    {
        // Commands that know only "invalid selection" use it for every value out of bounds.
        if (c.codes.count(kRcInvalidSelection) && !c.codes.count(kRcTooLarge) && !c.codes.count(kRcTooSmall))
            return kRcInvalidSelection;
        return tooLarge ? kRcTooLarge : kRcTooSmall;
    }
    uint8_t Validate(const CommandDesc& c, const ParamDesc& p, Value& v) const;
    uint8_t Generic(const CommandDesc& c, const Bytes& req);
    uint8_t Check(const CommandDesc& c, const std::vector<Write>& writes, const std::vector<Write>& carried);
    uint8_t After(const CommandDesc& c, const std::vector<Write>& writes);
    uint8_t RangeCheck(const std::vector<Write>& writes) const;
    uint8_t DeviceFunction(const CommandDesc& c, const Bytes& req);
    uint8_t ReadMemory(const CommandDesc& c, const Bytes& req, Bytes& reply);
    uint8_t WriteMemory(const CommandDesc& c, const Bytes& req);
    void BuildReply(const CommandDesc& c, const Bytes& req, Bytes& reply) const;

    // Null when the command does not write the parameter. The pointer leads into w and holds only
    // as long as that vector is unchanged.
    const Value* Written(const std::vector<Write>& w, int param) const
    {
        for (const auto& x : w)
            if (x.param == param)
                return &x.value;
        return nullptr;
    }
    // The value the parameter will have after the command: the request's if it writes one,
    // otherwise the stored one. This lets values that depend on each other be judged together
    // before any of them is stored.
    double NewNum(const std::vector<Write>& w, int param) const
    {
        if (const Value* v = Written(w, param))
            if (auto n = AsNumber(*v))
                return *n;
        return d.Num(param);
    }

    Device& d;
    const Description& D;
    int m_master;
};

// The order of the tests decides which code the master gets when several apply. The change flag,
// the busy time and the reply are dealt with only once the command has been accepted.
uint8_t HartCommands::Execute(int number, const Bytes& req, Bytes& reply)
{
    reply.clear();
    // A number the description lacks is "not implemented"; a known number with an unknown index is
    // an "invalid selection" further down.
    if (!D.HasCommandNumber(number))
        return kRcNotImplemented;
    int index = -1;
    // Indexed commands carry their index in the first data byte. The others are looked up with -1.
    if (D.IsIndexed(number)) {
        if (req.empty())
            return kRcTooFewBytes;
        index = req[0];
    }
    const CommandDesc* cmd = D.FindCommand(number, index);
    if (!cmd)
        return kRcInvalidSelection;
    // A command introduced after the device's FW_REV looks as if it did not exist, so one
    // description can serve devices of different revisions.
    if (cmd->revision > d.Int(d.k.FW_REV, 255))
        return kRcNotImplemented;
    const uint64_t now = orvplat::GetClock().MonotonicMs();
    // The busy time left by the previous command holds for both masters. The clock is read once,
    // so this test and the next deadline share the same instant.
    if (d.m_options.enforceCommandDelays && now < d.m_busyUntilMs)
        return kRcBusy;
    if (cmd->secure && d.mode != kModeOfflineFactory)
        return kRcAccessRestricted;
    // The protection stops only commands with jflag, and kModeOnlineNoWrite blocks them in the
    // same way. Without the exempt numbers the protection could not be switched off through
    // command 177.
    if (cmd->jflag && (d.WriteProtected() || d.mode == kModeOnlineNoWrite) &&
        std::find(std::begin(kWriteProtectionExempt), std::end(kWriteProtectionExempt), number) ==
            std::end(kWriteProtectionExempt))
        return kRcWriteProtected;
    // Only a minimum: surplus bytes are accepted. The handlers below index the request by field
    // position and depend on this test.
    if (req.size() < static_cast<size_t>(cmd->MinRequestLength()))
        return kRcTooFewBytes;

    uint8_t code = kRcSuccess;
    switch (number) {
    // A memory read makes its own reply and leaves at once, past the change flag, the delay and
    // the process update.
    case kCmdReadMemory:
        code = ReadMemory(*cmd, req, reply);
        return code;
    case kCmdWriteMemory:
        code = WriteMemory(*cmd, req);
        break;
    case kCmdDeviceMode:
    case kCmdOverride:
    case kCmdCalibration:
        code = DeviceFunction(*cmd, req);
        break;
    default:
        code = Generic(*cmd, req);
        break;
    }
    // A warning goes on from here: the command counts as done, the reply carries data and the
    // warning is returned with it.
    if (IsError(cmd, code))
        return code;
    if (cmd->jflag && cmd->cflag)
        d.ConfigurationChanged();
    // The longer of the two delays sets the deadline. With 50 and 200 ms the device is busy until
    // now + 200, provided the delays are enforced.
    const int delay = std::max(cmd->rwDelayMs, cmd->cmdDelayMs);
    if (delay > 0)
        d.m_busyUntilMs = now + static_cast<uint64_t>(delay);
    // Comes before the reply is built, so that the answer shows process values that follow from
    // what was just written.
    d.UpdateProcess(now);
    BuildReply(*cmd, req, reply);
    // Records what this master has now seen. DeviceStatus() compares against it and leaves the
    // more-status bit off until something changes.
    if (number == kCmdAdditionalStatus)
        d.m_lastStatusRead[static_cast<size_t>(m_master)] = d.StatusSnapshot();
    return code;
}

uint8_t HartCommands::Validate(const CommandDesc& c, const ParamDesc& p, Value& v) const
{
    // Command 6 reports a bad LCURRMODE with code 12. The test stands ahead of the general one,
    // which would answer with a limit code or an invalid selection.
    if (c.number == 6 && p.name == "LCURRMODE") {
        const auto mode = AsInteger(v);
        if (!mode || *mode < 0 || *mode > 1)
            return 12;
    }
    switch (CheckValue(p.storage, p.size, p.maxLength, v)) {
    case ValueFault::None: break;
    case ValueFault::TooLarge: return LimitCode(c, true);
    case ValueFault::TooSmall: return LimitCode(c, false);
    case ValueFault::WrongType:
    case ValueFault::Invalid: return kRcInvalidSelection;
    }
    // Integers are held to the limits exactly, other numbers with the tolerance of Above() and
    // Below(): with an upper limit of 100 the integer 101 fails, while 100.00005 passes.
    if (auto i = AsInteger(v)) {
        if (p.upperLimit && static_cast<double>(*i) > *p.upperLimit)
            return LimitCode(c, true);
        if (p.lowerLimit && static_cast<double>(*i) < *p.lowerLimit)
            return LimitCode(c, false);
    } else if (auto n = AsNumber(v)) {
        if (p.upperLimit && Above(*n, *p.upperLimit))
            return LimitCode(c, true);
        if (p.lowerLimit && Below(*n, *p.lowerLimit))
            return LimitCode(c, false);
    }
    return kRcSuccess;
}

// Decodes and validates every field before storing any, so an error leaves the parameters as they
// were. Effects beyond plain storing are left to After().
uint8_t HartCommands::Generic(const CommandDesc& c, const Bytes& req)
{
    std::vector<Write> writes, carried;
    for (const auto& e : c.request) {
        if (e.kind != ElemKind::Param)
            continue;
        const ParamDesc& p = D.params[static_cast<size_t>(e.param)];
        Value v = DecodeValue(p.deviceStorage, p.size, req.data() + e.position);
        // Only what this command writes is stored; other fields are carried for comparison.
        if (p.writeCommand != c.name) {
            carried.push_back({e.param, std::move(v)});
            continue;
        }
        if (const uint8_t code = Validate(c, p, v))
            return code;
        writes.push_back({e.param, std::move(v)});
    }
    // Only an error stops here. A warning is dropped and the values are stored, so After() has to
    // find it again, as it does with RangeCheck() for command 35.
    if (const uint8_t code = Check(c, writes, carried); IsError(&c, code))
        return code;
    for (auto& w : writes)
        d.Put(w.param, w.value);
    return After(c, writes);
}

// Judges both range ends and the span in newtons. Before storing it sees the request's values;
// when After() calls it again, the same values are in the device too.
uint8_t HartCommands::RangeCheck(const std::vector<Write>& w) const
{
    const double urv = NewNum(w, d.k.URV), lrv = NewNum(w, d.k.LRV);
    const int64_t unit = ToInt64(NewNum(w, d.k.EGUULRV));
    // Equal ends are refused outright. An upper value below the lower one is allowed, since the
    // span test further down takes the absolute difference.
    if (urv == lrv)
        return 29;
    // With EGUUSL at 61 the sensor limits and the minimum span need the factor Gravity() to reach
    // newtons: at 9.81, a USL of 10 becomes 98.1. The range values are converted by their own
    // unit.
    const double scale = d.Int(d.k.EGUUSL, 68) == 61 ? d.Gravity() : 1.0;
    const double lsl = d.Num(d.k.LSL) * scale, usl = d.Num(d.k.USL) * scale;
    const double lrvN = d.ToNewton(lrv, unit), urvN = d.ToNewton(urv, unit);
    const bool lrvHigh = Above(lrvN, usl), lrvLow = Below(lrvN, lsl);
    const bool urvHigh = Above(urvN, usl), urvLow = Below(urvN, lsl);
    // Both ends out of limits has a code of its own and must be tested first; otherwise one of the
    // single-end codes would hide it.
    if ((lrvHigh || lrvLow) && (urvHigh || urvLow))
        return 13;
    if (lrvHigh)
        return 9;
    if (lrvLow)
        return 10;
    if (urvHigh)
        return 11;
    if (urvLow)
        return 12;
    // Reached only when both ends lie within the sensor limits.
    if (Below(std::fabs(urvN - lrvN), d.Num(d.k.MINSPAN) * scale))
        return 14;
    return kRcSuccess;
}

// Conditions on the device's state or on several fields together, judged before anything is
// stored. Validate() has already checked each written field by itself.
uint8_t HartCommands::Check(const CommandDesc& c, const std::vector<Write>& w, const std::vector<Write>& carried)
{
    auto value = [&](const char* name) -> int64_t {
        const int i = D.ParamIndex(name);
        const Value* v = Written(w, i);
        return v && AsInteger(*v) ? *AsInteger(*v) : d.Int(i);
    };
    switch (c.number) {
    case 35:
        return RangeCheck(w);
    case 38:
        // A counter that differs from the device's means the configuration has changed since the
        // master read it; clearing the flag then would hide that change. A request without the
        // counter passes.
        for (const auto& x : carried)
            if (x.param == d.k.CFGCHGCNT && AsInteger(x.value) != AsInteger(d.Get(d.k.CFGCHGCNT)))
                return 9;
        return kRcSuccess;
    case 40:
        return d.LoopActive() ? kRcSuccess : 11;
    case 45:
    case 46:
    case 173: {
        if (!d.LoopActive())
            return 11;
        // Command 173 is content with any held current; commands 45 and 46 need the output at
        // their own trim point.
        if (c.number == 173)
            return d.HeldCurrent() ? kRcSuccess : 9;
        // A current fixed by command 40 goes before the one set for calibration. For command 45
        // the output must be within 0.001 mA of 4: 4.0005 passes, 4.01 gives code 9. Command 46
        // asks the same at 20 mA.
        const std::optional<double> fixed = d.m_fixedCurrent ? d.m_fixedCurrent : d.m_calibrationCurrent;
        const double point = c.number == 45 ? 4.0 : 20.0;
        if (!fixed || std::fabs(*fixed - point) > 1e-3)
            return 9;
        // A meter reading more than 1 mA off the point is no trim.
        const double reading = NewNum(w, D.ParamIndex(c.number == 45 ? "TPV_ZERO" : "TPV_GAIN"));
        // Command 45 thus accepts readings from 3 to 5 mA, command 46 from 19 to 21 mA.
        if (reading > point + 1.0)
            return kRcTooLarge;
        if (reading < point - 1.0)
            return kRcTooSmall;
        return kRcSuccess;
    }
    case 47: {
        const int64_t v = value("CHARPV");
        return v == 0 || v == 1 || v == 253 ? kRcSuccess : kRcInvalidSelection;
    }
    case 152: {
        const int64_t v = value("ZEROSPCLM");
        return v == 0 || v == 1 || v == 2 || v == 8 ? kRcSuccess : kRcInvalidSelection;
    }
    case 153:
    case 154:
    case 155:
    case 156: {
        // After() takes the present raw input into the calibration for commands 153 and 154, so it
        // must lie between 0 and 100 beforehand.
        const double raw = d.Num(d.k.RAWINP);
        return raw > 100.0 ? 9 : raw < 0.0 ? 10 : kRcSuccess;
    }
    case 166:
        return value("FACSET") <= 3 ? kRcSuccess : kRcInvalidSelection;
    case 167:
        return value("RSTATUS") <= 3 ? kRcSuccess : kRcInvalidSelection;
    case 176:
        // SIL mode goes on only on a protected device that confirmed its settings after a reset.
        if (value("SILMODESET") == 1 && (!d.WriteProtected() || !d.m_confirmationValid))
            return kRcAccessRestricted;
        return kRcSuccess;
    // Switching SIL mode on demands the write protection, so the protection cannot be changed
    // while SIL mode is on.
    case 177:
        return d.Int(d.k.SILMODE) == 1 ? kRcAccessRestricted : kRcSuccess;
    case 198:
        if (c.index == kCurvePointCount) {
            // Writing the point count tests the curve as a whole: the first n x values must rise
            // strictly. With n = 3 and x values 0, 100, 100 the answer is 9. The points therefore
            // have to be written before the count.
            const int64_t n = value("NUMPAIRS");
            for (int64_t i = 1; i < n && i < 32; ++i)
                if (d.Int(d.k.XVAL[static_cast<size_t>(i)]) <= d.Int(d.k.XVAL[static_cast<size_t>(i - 1)]))
                    return 9;
            return kRcSuccess;
        }
        // A single point is tested for its range only, not against its neighbours, so points can
        // be written in any order.
        if (c.index >= 0 && c.index < 32) {
            const int64_t x = ToInt64(NewNum(w, d.k.XVAL[static_cast<size_t>(c.index)]));
            if (x > kCurveXMax)
                return kRcTooLarge;
            if (x < 0)
                return kRcTooSmall;
        }
        return kRcSuccess;
    default:
        return kRcSuccess;
    }
}

// Effects that follow once the values are stored; they are read back from the device. The code
// returned here becomes the code of the command, which is how a warning reaches the master.
uint8_t HartCommands::After(const CommandDesc& c, const std::vector<Write>& w)
{
    const size_t m = static_cast<size_t>(m_master);
    switch (c.number) {
    case 35:
        return RangeCheck(w);  // the span warning, values stored
    case 38:
        // Clears the flag of the asking master only; the other one has to learn of the change for
        // itself.
        d.m_configChanged[m] = false;
        return kRcSuccess;
    case 40: {
        // Exactly 0 mA releases the output; any other value holds it there.
        const double mA = d.Num(d.k.FPV_CL);
        if (mA == 0.0)
            d.m_fixedCurrent.reset();
        else
            d.m_fixedCurrent = mA;
        return kRcSuccess;
    }
    case 42:
        // Only noted here. HandleFrame() resets after the answer has been built, so the reply
        // still comes from the state before the reset.
        d.m_pendingReset = true;
        return kRcSuccess;
    case 43:
        return static_cast<uint8_t>(d.Rezero());
    case 152: {
        const int64_t v = d.Int(d.k.ZEROSPCLM);
        if (v == 8) {  // take the present input as the special offset
            // The offset is kept as input before the gain: a PV_EQ of 50 with a gain of 2 gives
            // 25. A gain of zero gives 0 instead of a division by zero. ZEROSPCLM then becomes 1,
            // so the request value 8 does not stay stored.
            const double gain = d.InputGain();
            d.PutNum(d.k.ZEROSPCLOFF, gain == 0.0 ? 0.0 : d.Num(d.k.PV_EQ) / gain);
            d.PutInt(d.k.ZEROSPCLM, 1);
        } else if (v == 2) {
            d.PutNum(d.k.ZEROSPCLOFF, 0.0);
            d.PutInt(d.k.ZEROSPCLM, 0);
        }
        return kRcSuccess;
    }
    case 153:
    case 154: {
        // The calibration point pairs the present raw input with the given value.
        const size_t pair = c.number == 153 ? 0 : 1;
        d.PutNum(d.k.CAL_XVAL[pair], d.Num(d.k.RAWINP));
        d.PutNum(d.k.CAL_YVAL[pair], d.Num(D.ParamIndex(c.number == 153 ? "LCPSET2" : "UCPSET2")));
        return kRcSuccess;
    }
    case 163: {
        // The new limits are already stored, so code 14 reports the short span afterwards. Limits
        // in reverse order give a negative span and end in the same code.
        const double span = d.Num(d.k.USL) - d.Num(d.k.LSL);
        return Below(span, d.Num(d.k.MINSPAN)) ? 14 : kRcSuccess;
    }
    case 166: {
        const int64_t v = d.Int(D.ParamIndex("FACSET"));
        if (v == 2) {  // factory settings done: the present zero becomes the factory zero
            d.PutNum(d.k.FACZEROPT, d.Num(d.k.ZEROPT));
            d.PutInt(d.k.FACZXMTREGU, d.Int(d.k.ZXMTREGU, 57));
        } else if (v == 3) {  // restore the factory calibration
            d.PutNum(d.k.ZEROPT, d.Num(d.k.FACZEROPT));
            d.PutNum(d.k.ZEROCORR, 0.0);
            d.PutInt(d.k.ZEROSPCLM, 0);
            d.PutNum(d.k.ZEROSPCLOFF, 0.0);
        }
        return kRcSuccess;
    }
    case 167: {
        // The value is a bit mask: 1 clears the history, 2 the latched status, 3 both. Check() has
        // refused anything above 3.
        const int64_t v = d.Int(D.ParamIndex("RSTATUS"));
        if (v & 1) {  // the diagnosis history
            d.PutInt(d.k.DIAGER1, 0);
            // The index is tested first because a description may lack DIAGER_EXT. Only the odd
            // bytes are cleared: in a field of six these are 1, 3 and 5, and the even ones keep
            // their state.
            if (auto b = d.k.DIAGER_EXT >= 0 ? std::get_if<Bytes>(&d.Get(d.k.DIAGER_EXT)) : nullptr) {
                Bytes bytes = *b;
                for (size_t i = 1; i < bytes.size(); i += 2)
                    bytes[i] = 0;
                d.Put(d.k.DIAGER_EXT, bytes);
            }
        }
        if (v & 2) {  // the latched field-device status
            d.m_configChanged = {false, false};
            d.m_coldStart = {false, false};
        }
        return kRcSuccess;
    }
    case 173: {
        // The step moves the high or the low end by the current the output holds.
        const auto counts = static_cast<int16_t>(d.Int(d.k.MA_ADJ));
        const std::optional<double> held = d.HeldCurrent();
        // 12 mA is midway between 4 and 20, so a current above it trims MA_FS and any other
        // MA_OFF. The sum is held within 16 bits: 3 with a step of -5 ends at 0 instead of
        // wrapping round.
        const int target = held && *held > 12.0 ? d.k.MA_FS : d.k.MA_OFF;
        d.PutInt(target, std::clamp<int64_t>(d.Int(target) + counts, 0, 0xFFFF));
        return kRcSuccess;
    }
    case 176:
        d.PutInt(d.k.SILMODE, d.Int(d.k.SILMODESET));
        return kRcSuccess;
    default:
        return kRcSuccess;
    }
}

// Takes function, option and value straight from the request, without storing them as parameters
// as the Fieldbus side does. The value field may be absent and then counts as 0.
uint8_t HartCommands::DeviceFunction(const CommandDesc& c, const Bytes& req)
{
    const LayoutElem* fe = c.Find(ElemKind::Function, true);
    const LayoutElem* oe = c.Find(ElemKind::Option, true);
    const LayoutElem* ve = c.Find(ElemKind::Value, true);
    if (!fe || !oe)
        return kRcInvalidSelection;
    const int function = req[static_cast<size_t>(fe->position)];
    const int option = req[static_cast<size_t>(oe->position)];
    double value = 0.0;
    if (ve) {
        value = FloatFromBytes(req.data() + ve->position);
        // NaN and infinity are stopped before they can enter the override or calibration
        // arithmetic.
        if (!std::isfinite(value))
            return kRcInvalidSelection;
    }
    const DeviceCommandDesc* dc = D.FindDeviceFunction(function);
    // The function must belong to the command that carries it, because the flags tested in
    // Execute() are those of the command. A calibration function sent with the device mode command
    // is refused.
    if (!dc || dc->command != c.name)
        return kRcInvalidSelection;
    switch (c.number) {
    case kCmdDeviceMode: return static_cast<uint8_t>(d.SetMode(function, option));
    case kCmdOverride: return static_cast<uint8_t>(d.Override(function, value));
    default: return static_cast<uint8_t>(d.Calibrate(function, option, value));
    }
}

uint8_t HartCommands::ReadMemory(const CommandDesc& c, const Bytes& req, Bytes& reply)
{
    MemoryRequest m;
    if (const uint8_t rc = ReadMemoryRequest(c, req, false, m); rc != kRcSuccess)
        return rc;
    Bytes data;
    if (const uint8_t rc = AccessCode(d.memory.Read(m.address, m.length, m.mode, data)); rc != kRcSuccess)
        return rc;
    // The reply is as long as the requested data needs, not the full data field: data at position
    // 6 with a length of 8 makes 14 bytes. It is assigned only after the read succeeded, so errors
    // leave it empty.
    reply.assign(static_cast<size_t>(m.data->position) + m.length, 0);
    for (const auto& e : c.reply) {
        if (e.kind == ElemKind::Address)
            PutBigEndian(m.address, e.size, reply.data() + e.position);
        else if (e.kind == ElemKind::Length)
            reply[static_cast<size_t>(e.position)] = static_cast<uint8_t>(m.length);
        else if (e.kind == ElemKind::Mode)
            reply[static_cast<size_t>(e.position)] = m.mode;
    }
    std::copy(data.begin(), data.end(), reply.begin() + m.data->position);
    return kRcSuccess;
}

uint8_t HartCommands::WriteMemory(const CommandDesc& c, const Bytes& req)
{
    MemoryRequest m;
    if (const uint8_t rc = ReadMemoryRequest(c, req, true, m); rc != kRcSuccess)
        return rc;
    // The length byte decides how much data must follow: with data at position 6 and a length of
    // 8, the request needs at least 14 bytes. Without this test the copy would run past its end.
    if (req.size() < static_cast<size_t>(m.data->position) + m.length)
        return kRcTooFewBytes;
    const uint8_t rc = AccessCode(d.memory.Write(m.address, req.data() + m.data->position, m.length, m.mode));
    if (rc == kRcSuccess)
        d.CorruptStoredWrite(c.number, m.address, m.length);
    return rc;
}

// Parameters are read from the device after the command, so the master sees what was stored, not
// what it sent.
void HartCommands::BuildReply(const CommandDesc& c, const Bytes& req, Bytes& reply) const
{
    // Starts from zeros, so triggers, gaps and fields without a matching request field go out as
    // 0.
    reply.assign(static_cast<size_t>(c.replyLength), 0);
    if (c.index >= 0)
        reply[0] = static_cast<uint8_t>(c.index);
    for (const auto& e : c.reply) {
        uint8_t* out = reply.data() + e.position;
        switch (e.kind) {
        case ElemKind::Param: {
            const ParamDesc& p = D.params[static_cast<size_t>(e.param)];
            EncodeValue(p.deviceStorage, p.size, d.Get(e.param), out);
            break;
        }
        case ElemKind::Const:
            PutBigEndian(static_cast<uint64_t>(e.value), e.size, out);
            break;
        // An echo needs a request field of the same kind and size that the request was long enough
        // to contain; without one the zeros remain.
        case ElemKind::Function:
        case ElemKind::Option:
        case ElemKind::Value:
        case ElemKind::Address:
        case ElemKind::Length:
        case ElemKind::Mode:
            // echoes of the request's field of the same kind
            if (const LayoutElem* r = c.Find(e.kind, true);
                r && r->size == e.size && req.size() >= static_cast<size_t>(r->position + r->size))
                std::copy_n(req.begin() + r->position, e.size, out);
            break;
        case ElemKind::Trigger:
        case ElemKind::Data:  // only the memory read answers data, with a reply of its own
            break;
        }
    }
}

// ---------------------------------------------------------------- the frame level

Bytes Device::StatusSnapshot() const
{
    Bytes s;
    for (int i : {k.DIAGER, k.DIAGER1, k.NAMURSTATUS})
        s.push_back(static_cast<uint8_t>(Int(i)));
    // The extended status is padded or cut to six bytes. Snapshots thus keep the same length, and
    // comparing two of them shows changed values only.
    Bytes ext(6, 0);
    if (auto b = k.DIAGER_EXT >= 0 ? std::get_if<Bytes>(&Get(k.DIAGER_EXT)) : nullptr)
        std::copy_n(b->begin(), std::min<size_t>(b->size(), 6), ext.begin());
    s.insert(s.end(), ext.begin(), ext.end());
    return s;
}

uint8_t Device::DeviceStatus(int master)
{
    const size_t m = static_cast<size_t>(master);
    // Forced bits are the starting point; the tests below add bits and clear none.
    uint8_t s = forcedStatus;
    Bytes ext(6, 0);
    if (auto b = k.DIAGER_EXT >= 0 ? std::get_if<Bytes>(&Get(k.DIAGER_EXT)) : nullptr)
        std::copy_n(b->begin(), std::min<size_t>(b->size(), 6), ext.begin());
    // The second extended byte holds the electronics faults.
    if (ext[2] != 0)
        s |= kStatusMalfunction;
    if (m_configChanged[m])
        s |= kStatusConfigChanged;
    if (m_coldStart[m])
        s |= kStatusColdStart;
    // A master that has not yet read the additional status is compared with zeros, so any nonzero
    // status byte raises the more-status bit at once.
    if (m_lastStatusRead[m].empty())
        m_lastStatusRead[m] = Bytes(StatusSnapshot().size(), 0);
    if (StatusSnapshot() != m_lastStatusRead[m])
        s |= kStatusMoreStatus;
    if (LoopCurrentFixed())
        s |= kStatusLoopCurrentFixed;
    if (m_saturated)
        s |= kStatusLoopCurrentSaturated;
    const int64_t diager = Int(k.DIAGER);
    if (diager & 0x60)
        s |= kStatusNonPrimaryOutOfLimits;
    if (diager & 0x10)
        s |= kStatusPrimaryOutOfLimits;
    return s;
}

// An empty result means silence: a disconnect, an unreadable frame, another address, an injected
// missing answer or a reply that cannot be built.
std::optional<Bytes> Device::HandleFrame(const Bytes& request)
{
    ++requests;
    // Counts the request alone for now, so that the silent exits leave a proper figure; the total
    // with the answer replaces it at the end.
    lastWireBits = hart::TransactionBits(request.size(), 0);
    if (TakeDisconnect()) {
        ++counts.disconnected;
        return std::nullopt;
    }
    const hart::ParseResult parsed = hart::ParseFrame(request);
    // A frame with bad parity goes on, because it is answered with a communication error. Other
    // parse errors get no answer.
    if (!parsed.ok() && parsed.error != hart::FrameError::BadParity)
        return std::nullopt;
    const hart::Frame& f = parsed.frame;
    if (f.type != hart::FrameType::Request)
        return std::nullopt;
    // The polling address reaches command 0 only; everything else needs the unique address.
    if (f.longAddress ? !(f.address == LongAddress()) : (f.pollAddress != PollAddress() || f.command != kCmdIdentity))
        return std::nullopt;
    ++requestsByCommand[f.command];
    const int master = f.primaryMaster ? 0 : 1;
    Update();

    hart::Frame answer;
    answer.type = hart::FrameType::Response;
    answer.longAddress = f.longAddress;
    answer.primaryMaster = f.primaryMaster;
    answer.pollAddress = f.pollAddress;
    answer.address = f.address;
    answer.command = f.command;
    answer.preambles = static_cast<int>(std::clamp<int64_t>(Int(k.PREAMBLES, 5), hart::kMinPreambles, 255));

    FaultAction action = FaultAction::None;
    if (parsed.error == hart::FrameError::BadParity) {
        // The content cannot be relied on, so the command is not run and no fault is taken for it.
        answer.responseCode = hart::kCommError | hart::kCommChecksumError;
        answer.deviceStatus = 0;
    } else {
        uint8_t injected = 0;
        action = TakeFault(f.command, injected);
        const CommandDesc* cmd = m_desc->FindCommand(f.command, f.data.empty() ? -1 : f.data[0]);
        uint8_t code = kRcSuccess;
        switch (action) {
        case FaultAction::NoAnswer:
            return std::nullopt;
        case FaultAction::Busy:
            code = kRcBusy;
            break;
        case FaultAction::DelayedInitiated:
            code = kRcDelayedInitiated;
            break;
        case FaultAction::DelayedRunning:
            code = kRcDelayedRunning;
            break;
        case FaultAction::ResponseCode:
            // An injected error stops the command; an injected warning rides on its answer.
            if (IsErrorCode(*m_desc, cmd, injected)) {
                code = injected;
                break;
            }
            [[fallthrough]];
        default: {
            HartCommands commands(*this, master);
            code = commands.Execute(f.command, f.data, answer.data);
            // The command's own error goes before the injected warning, which replaces only a
            // success or another warning.
            if (action == FaultAction::ResponseCode && !IsErrorCode(*m_desc, cmd, code))
                code = injected;
            break;
        }
        }
        answer.responseCode = code;
        // Worked out after the command, so its effects already show: the answer to command 48 no
        // longer carries the more-status bit for the state it has just reported.
        answer.deviceStatus = DeviceStatus(master);
    }
    PutInt(k.STAT1, answer.responseCode);
    PutInt(k.STAT2, answer.deviceStatus);
    m_coldStart[static_cast<size_t>(master)] = false;

    auto bytes = hart::BuildFrame(answer);
    if (!bytes)
        return std::nullopt;
    if (action == FaultAction::Garbled) {
        // The last byte is the check byte; inverting it makes the frame fail its parity although
        // the command has been carried out.
        bytes->back() ^= 0xFF;
    } else if (action == FaultAction::WrongByteCount) {
        // The count stands behind the preambles, the delimiter, the address and the command: with
        // 5 preambles and a long address at 5 + 1 + 5 + 1 = 12.
        const size_t countAt = static_cast<size_t>(answer.preambles) + 1 + (answer.longAddress ? 5 : 1) + 1;
        ++(*bytes)[countAt];
        const size_t start = static_cast<size_t>(answer.preambles);
        // The check byte is worked out again, without the preambles and itself, so that the wrong
        // count is the only defect in the frame.
        bytes->back() = hart::LongitudinalParity(bytes->data() + start, bytes->size() - start - 1);
    }
    // Safe to reset only now that the answer's bytes are fixed. The request is cleared first, so
    // the reset happens once.
    if (m_pendingReset) {
        m_pendingReset = false;
        Reset();
    }
    ++answers;
    lastWireBits = hart::TransactionBits(request.size(), bytes->size());
    return bytes;
}

}  // namespace devsim

// Every command of the HART description through HART frames: reads answer the stored values
// by the reply layout, writes store what they carry and read back, wrong lengths and values get
// the response codes of the HART conventions.
#include <algorithm>
#include <cmath>
#include <map>

#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

// The tests take the commands and layouts from the loaded description, so most checks follow it
// without listing each command here.
class HartCommandsTest : public DeviceTest {
protected:
    // Gives a value the bytes it has on the device. Comparing these instead of the values allows
    // for the rounding of storage: 19.99 as a double differs from the single-precision number read
    // back, but both encode alike.
    Bytes Encoded(const ParamDesc& p, const Value& v)
    {
        Bytes b(static_cast<size_t>(p.size), 0);
        EXPECT_TRUE(EncodeValue(p.deviceStorage, p.size, v, b.data())) << p.name;
        return b;
    }
    // A reply too short for the element gives no bytes, so the comparison fails instead of reading
    // past the end.
    Bytes Field(const Bytes& data, const LayoutElem& e)
    {
        if (data.size() < static_cast<size_t>(e.position + e.size))
            return {};
        return Bytes(data.begin() + e.position, data.begin() + e.position + e.size);
    }
    // Checks that every parameter of a reply layout carries its stored value.
    void ExpectReplyHoldsStoredValues(const CommandDesc& c, const Bytes& data)
    {
        // Parameters and constants are compared; elements of other kinds are passed over.
        for (const auto& e : c.reply) {
            if (e.kind == ElemKind::Param) {
                const ParamDesc& p = sim->description().params[static_cast<size_t>(e.param)];
                EXPECT_EQ(Field(data, e), Encoded(p, *sim->Get(p.name))) << c.name << " " << p.name;
            } else if (e.kind == ElemKind::Const) {
                Bytes expected(static_cast<size_t>(e.size));
                PutBigEndian(static_cast<uint64_t>(e.value), e.size, expected.data());
                EXPECT_EQ(Field(data, e), expected) << c.name << " constant at " << e.position;
            }
        }
    }

    // A valid value for the parameter that differs from the stored one.
    Value NewValue(const ParamDesc& p)
    {
        // These parameters accept particular values, or need one that fits the state made by
        // Prepare, so a step up from the stored value might be refused. CHARPV takes 1 but not 2,
        // for instance.
        static const std::map<std::string, Value> special = {
            {"EGUULRV", int64_t(57)},  {"POLL_ADDR", int64_t(5)},  {"LCURRMODE", int64_t(0)},
            {"FPV_CL", 12.0},          {"ZEROSPCLM", int64_t(1)},  {"FACSET", int64_t(1)},
            {"RSTATUS", int64_t(1)},   {"WD_STATE", int64_t(1)},   {"TPV_ZERO", 4.01},
            {"TPV_GAIN", 19.99},       {"NUMPAIRS", int64_t(1)},   {"CHARPV", int64_t(1)},
            {"SILMODESET", int64_t(1)}, {"WPROTECT", int64_t(1)},  {"CALPTPAIRS", int64_t(3)},
        };
        if (auto it = special.find(p.name); it != special.end())
            return it->second;
        // The value is built from the number in the name, so XVAL1 gets 107 and XVAL12 gets 1207.
        // The values differ from each other and rise with the index.
        if (p.name.rfind("XVAL", 0) == 0)
            return int64_t(100 * std::stoi(p.name.substr(4)) + 7);
        const Value current = *sim->Get(p.name);
        switch (ClassOf(p.storage)) {
        case ValueClass::Integer: {
            const int64_t c = *AsInteger(current);
            // One step up, or one step down when the stored value is already at its upper limit.
            if (!p.upperLimit || c + 1 <= *p.upperLimit)
                return c + 1;
            return c - 1;
        }
        case ValueClass::Float: {
            const double c = *AsNumber(current);
            // Half a unit up, else half a unit down, else the middle of the range. With limits 0
            // and 0.4 and 0.3 stored, 0.8 is too high and -0.2 too low, which leaves 0.2.
            double v = c + 0.5;
            if (p.upperLimit && v > *p.upperLimit)
                v = c - 0.5;
            if (p.lowerLimit && v < *p.lowerLimit)
                v = (*p.lowerLimit + *p.upperLimit) / 2;
            return v;
        }
        // Cut to the parameter's greatest length; without one, the seven characters are used
        // whole.
        case ValueClass::Text: return std::string("NEW ONE").substr(0, static_cast<size_t>(p.maxLength.value_or(7)));
        // A leap day, which has to be accepted as valid.
        case ValueClass::Date: return Date{2020, 2, 29};
        case ValueClass::Bytes: {
            Bytes b = std::get<Bytes>(current);
            b.resize(static_cast<size_t>(p.size), 0);
            // Flipping one bit is enough to make the bytes differ from the stored ones.
            b[0] ^= 1;
            return b;
        }
        default: return {};
        }
    }

    // What a command needs before it can be carried out.
    void Prepare(const CommandDesc& c)
    {
        if (c.secure) {
            ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
        }
        // The trim commands need the loop current fixed at the matching point first, by command 40
        // (0x2800): 4.0 for the zero and 20.0 for the gain. The special values 4.01 and 19.99
        // above are readings close to these points.
        if (c.number == 45 || c.number == 173) {
            ASSERT_EQ(Write("0x2800", {{"FPV_CL", 4.0}})->code, 0);
        }
        if (c.number == 46) {
            ASSERT_EQ(Write("0x2800", {{"FPV_CL", 20.0}})->code, 0);
        }
        // Command 176 is tried with WPROTECT set to 1 and command 42, the device reset, sent after
        // it.
        if (c.number == 176) {
            ASSERT_EQ(Write("0xb100", {{"WPROTECT", int64_t(1)}})->code, 0);
            ASSERT_EQ(master->Send(42)->code, 0);
        }
    }

    // A warning does not count as an error, since the command was carried out. A code the
    // description does not know does count.
    bool IsError(const CommandDesc& c, int code)
    {
        const ResponseCodeDesc* rc = sim->description().ResponseCode(&c, code);
        return code != 0 && (!rc || rc->kind == "error");
    }
};

TEST_F(HartCommandsTest, EveryReadAnswersItsLayoutWithTheStoredValues)
{
    int reads = 0;
    for (const auto& c : sim->description().commands) {
        // Commands with jflag change something and have tests of their own.
        if (c.jflag || c.number == 208)
            continue;
        SCOPED_TRACE(c.name);
        auto a = master->Send(static_cast<uint8_t>(c.number), RequestFor(c));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, 0);
        ASSERT_EQ(a->data.size(), static_cast<size_t>(c.replyLength));
        // An indexed command repeats its index in the first byte of the reply.
        if (c.index >= 0) {
            EXPECT_EQ(a->data[0], c.index);
        }
        ExpectReplyHoldsStoredValues(c, a->data);
        ++reads;
    }
    EXPECT_GT(reads, 70);
}

TEST_F(HartCommandsTest, EveryWriteStoresWhatItCarriesAndReadsBack)
{
    // Taken by value, because Restart inside the loop would leave references into the old
    // description dangling. The parameter below is copied for the same reason.
    const auto commands = sim->description().commands;
    int writes = 0;
    for (const auto& c : commands) {
        if (!c.jflag)
            continue;
        for (const auto& e : c.request) {
            if (e.kind != ElemKind::Param)
                continue;
            const ParamDesc p = sim->description().params[static_cast<size_t>(e.param)];
            // A parameter may also travel in commands that are not its own write command; it is
            // tested just with the one the description names.
            if (p.writeCommand != c.name)
                continue;
            SCOPED_TRACE(c.name + " " + p.name);
            Restart();
            Prepare(c);
            const Value v = NewValue(p);
            // Without a real difference in the encoded bytes, a write that did nothing would pass.
            ASSERT_FALSE(Encoded(p, v) == Encoded(p, *sim->Get(p.name)));
            auto a = Write(c.name.c_str(), {{p.name, v}});
            ASSERT_TRUE(a);
            // Warnings are let through, as the value is stored all the same.
            ASSERT_FALSE(IsError(c, a->code)) << int(a->code);
            EXPECT_EQ(Encoded(p, *sim->Get(p.name)), Encoded(p, v));
            ExpectReplyHoldsStoredValues(c, a->data);
            ++writes;
            if (p.readCommand.empty())
                continue;
            // the device needs its write delay before the value can be read back
            clock.Advance(static_cast<uint64_t>(std::max(c.rwDelayMs, c.cmdDelayMs)));
            const CommandDesc& r = Cmd(p.readCommand.c_str());
            // Command 0 goes out through Identify with the stored poll address, because the write
            // of POLL_ADDR has just moved the device to address 5.
            auto back = r.number == 0 ? master->Identify(static_cast<uint8_t>(*AsInteger(*sim->Get("POLL_ADDR"))))
                                      : master->Send(static_cast<uint8_t>(r.number), RequestFor(r));
            ASSERT_TRUE(back);
            ASSERT_EQ(back->code, 0);
            for (const auto& re : r.reply) {
                if (re.kind == ElemKind::Param && re.param == e.param) {
                    EXPECT_EQ(Field(back->data, re), Encoded(p, v)) << "read back by " << r.name;
                }
            }
        }
    }
    EXPECT_GT(writes, 150);
}

TEST_F(HartCommandsTest, ActionCommandsWithoutDataAnswerTheirStatus)
{
    const auto commands = sim->description().commands;  // Restart replaces the description
    int actions = 0;
    for (const auto& c : commands) {
        // An empty request also satisfies this, so commands without any request data are included.
        const bool onlyTriggers = std::all_of(c.request.begin(), c.request.end(),
                                              [](const LayoutElem& e) { return e.kind == ElemKind::Trigger; });
        if (!c.jflag || !onlyTriggers)
            continue;
        SCOPED_TRACE(c.name);
        // Each action gets a new device, since a reset or a self test could change what the next
        // one finds.
        Restart();
        sim->SetLevel(0.0);  // the rezero wants an empty vessel
        auto a = master->Send(static_cast<uint8_t>(c.number));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, 0);
        EXPECT_EQ(a->data.size(), static_cast<size_t>(c.replyLength));
        ++actions;
    }
    EXPECT_EQ(actions, 4);  // self test, reset, rezero, store loop current calibration
}

TEST_F(HartCommandsTest, TooFewDataBytesAnswerFive)
{
    // Entering the factory mode first keeps secure commands from being refused for the mode, so
    // that the length is what the device objects to.
    ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
    int checked = 0;
    for (const auto& c : sim->description().commands) {
        const int need = c.MinRequestLength();
        if (need == 0)
            continue;
        SCOPED_TRACE(c.name);
        Bytes data = RequestFor(c);
        // One byte below the minimum is the longest request that still has to fail, which catches
        // a length check that is off by one.
        data.resize(c.index >= 0 && need == 1 ? 0 : static_cast<size_t>(need - 1));
        auto a = master->Send(static_cast<uint8_t>(c.number), data);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, kRcTooFewBytes);
        EXPECT_TRUE(a->data.empty());
        ++checked;
    }
    EXPECT_GT(checked, 60);
    // More bytes than the layout needs are ignored.
    Bytes extra = RequestFor(Cmd("0x2200"), {{"DAMPING", 3.0}});
    // The surplus byte follows a complete request and must change neither the code nor the stored
    // value.
    extra.push_back(0x55);
    EXPECT_EQ(master->Send(34, extra)->code, 0);
    EXPECT_NEAR(AsDouble(sim->Get("DAMPING")), 3.0, 1e-6);
}

TEST_F(HartCommandsTest, ValuesOutOfBoundsAreRefusedAndNotStored)
{
    ASSERT_EQ(SetMode(kModeOfflineFactory), 0);
    struct Case {
        const char* command;
        const char* param;
        Value value;
        uint8_t code;
    };
    // Numeric limits answer too large or too small, and most values lie just outside: PREAMBLES is
    // tried with 21 and 4. Selections, dates and texts answer invalid selection, while LCURRMODE
    // has a code of its own, 12.
    const Case cases[] = {
        {"0x2200", "DAMPING", 32.5, kRcTooLarge},
        {"0x2200", "DAMPING", -0.1, kRcTooSmall},
        {"0x3b00", "PREAMBLES", int64_t(21), kRcTooLarge},
        {"0x3b00", "PREAMBLES", int64_t(4), kRcTooSmall},
        {"0x600", "POLL_ADDR", int64_t(64), kRcTooLarge},
        {"0x600", "LCURRMODE", int64_t(2), 12},
        {"0x8c00", "LCDCTRAST", int64_t(101), kRcTooLarge},
        {"0x9600", "ZEROCORR", -5.5, kRcTooSmall},
        {"0x8700", "HYSTERESIS", 5.5, kRcTooLarge},
        {"0x8324", "CONFIGMODE", int64_t(2), kRcTooLarge},
        {"0x2800", "FPV_CL", 24.5, kRcTooLarge},
        {"0x1200", "TAGDATE", Date{2018, 13, 1}, kRcInvalidSelection},
        {"0x2f00", "CHARPV", int64_t(2), kRcInvalidSelection},
        {"0xa800", "WD_STATE", int64_t(3), kRcInvalidSelection},
        {"0xa900", "MNU_NBR", int64_t(2), kRcInvalidSelection},
        {"0xa900", "MNU_TXT", std::string(50, 'x'), kRcInvalidSelection},
        {"0xb000", "SILMODESET", int64_t(2), kRcInvalidSelection},
        {"0xb100", "WPROTECT", int64_t(2), kRcInvalidSelection},
        {"0xa600", "FACSET", int64_t(4), kRcInvalidSelection},
        {"0xa700", "RSTATUS", int64_t(4), kRcInvalidSelection},
        {"0x9800", "ZEROSPCLM", int64_t(3), kRcInvalidSelection},
        {"0xa400", "DEVID", int64_t(10000000), kRcTooLarge},
        {"0xa200", "CALPTPAIRS", int64_t(6), kRcTooLarge},
        {"0xc601", "XVAL1", int64_t(25601), kRcTooLarge},
        {"0xc601", "XVAL1", int64_t(-1), kRcTooSmall},
        {"0xc660", "NUMPAIRS", int64_t(33), kRcTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.param);
        const Value before = *sim->Get(c.param);
        const CommandDesc& cmd = Cmd(c.command);
        // Starts from a valid request and overwrites just the field under test, so no other field
        // can cause the refusal.
        Bytes data = RequestFor(cmd);
        // encode the bad value by hand where the codec would refuse it
        for (const auto& e : cmd.request) {
            if (e.kind == ElemKind::Param && sim->description().params[static_cast<size_t>(e.param)].name == c.param) {
                const ParamDesc& p = sim->description().params[static_cast<size_t>(e.param)];
                if (auto s = std::get_if<std::string>(&c.value)) {
                    // The text is copied raw and cut at the field's size, so it cannot run into
                    // the bytes after it.
                    std::copy(s->begin(), s->begin() + std::min<long>(static_cast<long>(s->size()), p.size),
                              data.begin() + e.position);
                } else if (auto d = std::get_if<Date>(&c.value)) {
                    // A date is stored as day, month and year less 1900, so the bad date
                    // 2018-13-01 becomes the bytes 1, 13 and 118.
                    data[static_cast<size_t>(e.position)] = static_cast<uint8_t>(d->day);
                    data[static_cast<size_t>(e.position) + 1] = static_cast<uint8_t>(d->month);
                    data[static_cast<size_t>(e.position) + 2] = static_cast<uint8_t>(d->year - 1900);
                } else {
                    // The codec checks that the number fits the storage, not the parameter's
                    // limits, so these values can still be encoded.
                    ASSERT_TRUE(EncodeValue(p.deviceStorage, p.size, c.value, data.data() + e.position));
                }
            }
        }
        auto a = master->Send(static_cast<uint8_t>(cmd.number), data);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, c.code);
        EXPECT_TRUE(a->data.empty());
        EXPECT_EQ(*sim->Get(c.param), before);
    }
}

TEST_F(HartCommandsTest, RangeValuesAreCheckedAgainstTheSensorLimits)
{
    // sensor limits 0 .. 39.2266 N, minimum span 1.96133 N
    struct Case {
        int64_t unit;
        double urv, lrv;
        uint8_t code;
    };
    // In the last case 80 and 20 percent of 39.2266 N are about 31.4 and 7.8 N, so both ends and
    // the span are within the limits.
    const Case cases[] = {
        {68, 20.0, 2.0, 0},
        {68, 20.0, 40.0, 9},   // lower range value too high
        {68, 20.0, -1.0, 10},  // too low
        {68, 40.0, 2.0, 11},   // upper too high
        {68, -1.0, 2.0, 12},   // upper too low
        {68, 45.0, 41.0, 13},  // both out
        {68, 3.0, 2.0, 14},    // span below the minimum: stored, with the warning
        {68, 5.0, 5.0, 29},    // no span
        {61, 2.0, 0.0, 0},     // kilograms: 19.6 N
        {61, 5.0, 0.0, 11},    // 49 N
        {57, 80.0, 20.0, 0},   // percent of the sensor span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.urv) + " " + std::to_string(c.lrv));
        // The first two cases both send 20.0 as the upper value. Without a restart, the refused
        // second one would find 20.0 still there and look as if it had been stored.
        Restart();
        auto a = Write("0x2300", {{"EGUULRV", c.unit}, {"URV", c.urv}, {"LRV", c.lrv}});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->code, c.code);
        const bool stored = c.code == 0 || c.code == 14;
        // The device keeps single precision, so the expected value is rounded the same way before
        // the comparison.
        EXPECT_EQ(AsDouble(sim->Get("URV")) == static_cast<double>(static_cast<float>(c.urv)), stored);
        // One byte for the unit and four for each of the two range values make nine; a refusal
        // carries no data.
        EXPECT_EQ(a->data.size(), stored ? 9u : 0u);
        if (c.code == 14 || c.code == 29) {
            EXPECT_NE(sim->ResponseText(35, -1, c.code).find("Span"), std::string::npos);
        }
    }
}

TEST_F(HartCommandsTest, UnknownCommandsIndicesAndNewerCommands)
{
    EXPECT_EQ(master->Send(99)->code, kRcNotImplemented);
    // An index that does not exist is an invalid selection, but leaving the index out, as two
    // lines below, is a request that is too short.
    EXPECT_EQ(master->Send(130, {0x30})->code, kRcInvalidSelection);
    EXPECT_EQ(master->Send(136, {8})->code, kRcInvalidSelection);
    EXPECT_EQ(master->Send(130)->code, kRcTooFewBytes);
    // a firmware 5 device lacks the commands of firmware 6 and 7
    ASSERT_TRUE(sim->Set("FW_REV", int64_t(5)));
    EXPECT_EQ(master->Send(149)->code, kRcNotImplemented);
    EXPECT_EQ(master->Send(151)->code, kRcNotImplemented);
    // Command 147 still answers, so the firmware revision blocks only the newer commands and not
    // the device as a whole.
    EXPECT_EQ(master->Send(147)->code, 0);
    EXPECT_EQ(sim->ResponseText(99, -1, kRcNotImplemented), "Command not implemented");
}

TEST_F(HartCommandsTest, ConfigurationChangeCounterAndItsReset)
{
    // Reads the stored counter anew on each call and sends no request for it.
    auto counter = [&] { return *AsInteger(*sim->Get("CFGCHGCNT")); };
    ASSERT_EQ(counter(), 0);
    ASSERT_EQ(Write("0x1100", {{"MSG", std::string("HELLO")}})->code, 0);
    ASSERT_EQ(Write("0x2200", {{"DAMPING", 2.0}})->code, 0);
    EXPECT_EQ(counter(), 2);
    // a write without cflag leaves it
    ASSERT_EQ(Write("0xab00", {{"WAITTIME", int64_t(12)}})->code, 0);
    EXPECT_EQ(counter(), 2);
    EXPECT_TRUE(master->Send(3)->status & kStatusConfigChanged);
    // command 38 compares the counter the master read
    EXPECT_EQ(master->Send(38, {0, 1})->code, 9);
    EXPECT_TRUE(master->Send(3)->status & kStatusConfigChanged);
    // The matching value is accepted and repeated in the reply, and the next answer no longer
    // carries the configuration-changed bit.
    auto a = master->Send(38, {0, 2});
    ASSERT_EQ(a->code, 0);
    EXPECT_EQ(a->data, (Bytes{0, 2}));
    EXPECT_FALSE(master->Send(3)->status & kStatusConfigChanged);
}

}  // namespace
}  // namespace devsim::testing

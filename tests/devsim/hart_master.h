// A HART master for the tests: frames requests to the simulated transmitter and parses what
// comes back, on a virtual clock so that process values and delays are deterministic.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "devsim/devsim.h"
#include "platform/win32/clock.h"

namespace devsim::testing {

inline std::string ProductDir() { return ORV_PRODUCT_DIR; }

struct Answer {
    uint8_t code = 0;
    uint8_t status = 0;
    Bytes data;
    hart::Frame frame;
};

class Master {
public:
    explicit Master(Devsim& sim) : m_sim(sim) {}

    bool primary = true;
    hart::LongAddress address;

    // Command 0 in a short frame; on success the long address is taken from the answer.
    std::optional<Answer> Identify(uint8_t pollAddress = 0)
    {
        hart::Frame f;
        f.pollAddress = pollAddress;
        f.primaryMaster = primary;
        auto a = Exchange(f);
        if (a && a->code == 0)
            if (auto la = hart::LongAddressFromIdentity(a->data))
                address = *la;
        return a;
    }

    std::optional<Answer> Send(uint8_t command, const Bytes& data = {})
    {
        hart::Frame f;
        f.longAddress = true;
        f.address = address;
        f.primaryMaster = primary;
        f.command = command;
        f.data = data;
        return Exchange(f);
    }

    std::optional<Answer> Exchange(const hart::Frame& request)
    {
        auto bytes = hart::BuildFrame(request);
        if (!bytes)
            return std::nullopt;
        return Raw(*bytes);
    }

    std::optional<Answer> Raw(const Bytes& request)
    {
        auto reply = m_sim.HandleFrame(request);
        lastReply = reply;
        if (!reply)
            return std::nullopt;
        auto parsed = hart::ParseFrame(*reply);
        lastError = parsed.error;
        if (!parsed.ok())
            return std::nullopt;
        return Answer{parsed.frame.responseCode, parsed.frame.deviceStatus, parsed.frame.data, parsed.frame};
    }

    std::optional<Bytes> lastReply;
    hart::FrameError lastError = hart::FrameError::None;

private:
    Devsim& m_sim;
};

// A transmitter on a virtual clock with the level held still, and a master that knows its
// long address.
class DeviceTest : public ::testing::Test {
protected:
    explicit DeviceTest(Bus bus = Bus::Hart) : m_bus(bus) {}

    void SetUp() override { Restart(); }

    // A new transmitter in its initial state.
    void Restart()
    {
        std::string error;
        sim = Devsim::Create(m_bus, ProductDir(), &error);
        ASSERT_TRUE(sim) << error;
        sim->SetLevelMotion(0.0, 600.0);
        master = std::make_unique<Master>(*sim);
        if (m_bus != Bus::FFH1) {
            auto a = master->Identify();
            ASSERT_TRUE(a);
            ASSERT_EQ(a->code, 0);
        }
    }

    // Data of a request that carries the stored values of every field of the command's request
    // layout, with the index byte; fields from `changes` replace stored ones.
    Bytes RequestFor(const CommandDesc& c, const std::vector<std::pair<std::string, Value>>& changes = {})
    {
        Bytes data(static_cast<size_t>(c.MinRequestLength()), 0);
        if (c.index >= 0)
            data[0] = static_cast<uint8_t>(c.index);
        for (const auto& e : c.request) {
            if (e.kind != ElemKind::Param)
                continue;
            const ParamDesc& p = sim->description().params[static_cast<size_t>(e.param)];
            Value v = *sim->Get(p.name);
            for (const auto& [name, changed] : changes)
                if (sim->description().ParamIndex(name) == e.param)
                    v = changed;
            EncodeValue(p.deviceStorage, p.size, v, data.data() + e.position);
        }
        return data;
    }

    const CommandDesc& Cmd(const char* name)
    {
        const CommandDesc* c = sim->description().FindCommand(name);
        EXPECT_TRUE(c) << name;
        return *c;
    }

    std::optional<Answer> Write(const char* command, const std::vector<std::pair<std::string, Value>>& changes = {})
    {
        const CommandDesc& c = Cmd(command);
        return Sent(master->Send(static_cast<uint8_t>(c.number), RequestFor(c, changes)), c.number, c.index);
    }

    // Waits as a master does after a command with a write delay.
    std::optional<Answer> Sent(std::optional<Answer> a, int number, int index = -1)
    {
        if (const CommandDesc* c = sim->description().FindCommand(number, index))
            clock.Advance(static_cast<uint64_t>(std::max(c->rwDelayMs, c->cmdDelayMs)));
        return a;
    }

    // Mode command (211) with a function and an option.
    uint8_t SetMode(int function, int option = 0)
    {
        auto a = master->Send(211, {static_cast<uint8_t>(function), static_cast<uint8_t>(option)});
        return a ? a->code : 0xFF;
    }

    static Bytes FloatBytes(float f)
    {
        Bytes b(4);
        FloatToBytes(f, b.data());
        return b;
    }

    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    std::unique_ptr<Devsim> sim;
    std::unique_ptr<Master> master;

private:
    Bus m_bus;
};

inline double AsDouble(const std::optional<Value>& v)
{
    auto n = v ? AsNumber(*v) : std::nullopt;
    return n ? *n : -1e300;
}

}  // namespace devsim::testing

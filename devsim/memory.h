// The measuring unit's raw memory behind the factory transfers: the regions of the
// description, with the stored pointers written in the unit's byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devsim/description.h"

namespace devsim {

class FactoryMemory {
public:
    enum class Access { Ok, InvalidAddress, TooLong, Restricted };

    void Init(const FactoryMemoryDesc& desc);

    // Rules of a transfer: the whole range in one region that allows the access, at most
    // maxTransfer bytes, a mode the unit accepts for that direction.
    Access Read(uint32_t address, size_t length, int mode, Bytes& out) const;
    Access Write(uint32_t address, const uint8_t* data, size_t length, int mode);

    // As stored, without the rules.
    std::optional<Bytes> Peek(uint32_t address, size_t length) const;
    bool Poke(uint32_t address, const Bytes& bytes);

private:
    struct Area {
        RegionDesc region;
        Bytes bytes;
    };
    Area* Find(uint32_t address, size_t length);
    const Area* Find(uint32_t address, size_t length) const;
    bool ModeAllowed(int mode, bool write) const;

    FactoryMemoryDesc m_desc;
    std::vector<Area> m_areas;
};

}  // namespace devsim

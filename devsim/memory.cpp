/*
 * Keeps one zero-filled buffer per described region and serves accesses to it. Init builds the
 * buffers and has to run first, because the other calls look ranges up in them. Read and Write
 * apply the transfer rules before touching bytes, while Peek and Poke need just a range that fits;
 * the four share Find.
 */
#include "devsim/memory.h"

#include <cstring>

namespace devsim {

void FactoryMemory::Init(const FactoryMemoryDesc& desc)
{
    m_desc = desc;
    m_areas.clear();
    for (const auto& r : desc.regions)
        m_areas.push_back({r, Bytes(r.size, 0)});
    for (const auto& p : desc.pointers) {
        Bytes value(p.size, 0);
        for (uint32_t i = 0; i < p.size; ++i) {
            // Target 0x12345678 in four bytes is stored as 12 34 56 78 with msbFirst, otherwise
            // reversed. Shifts of 32 or more give zero, so wider pointers are zero-padded at the
            // high end.
            const uint32_t shift = desc.msbFirst ? 8 * (p.size - 1 - i) : 8 * i;
            value[i] = static_cast<uint8_t>(shift < 32 ? (p.target >> shift) & 0xFF : 0);
        }
        Poke(p.address, value);
    }
}

// The first region holding the whole range wins; a range across two adjacent regions is not found.
// The 64-bit sum keeps an address near 0xFFFFFFFF from wrapping. The pointer is valid until the
// next Init.
FactoryMemory::Area* FactoryMemory::Find(uint32_t address, size_t length)
{
    for (auto& a : m_areas) {
        const uint64_t end = uint64_t(address) + length;
        if (address >= a.region.start && end <= uint64_t(a.region.start) + a.region.size)
            return &a;
    }
    return nullptr;
}

const FactoryMemory::Area* FactoryMemory::Find(uint32_t address, size_t length) const
{
    return const_cast<FactoryMemory*>(this)->Find(address, length);
}

bool FactoryMemory::ModeAllowed(int mode, bool write) const
{
    for (const auto& m : m_desc.modes)
        if (m.value == mode && (write ? m.write : m.read))
            return true;
    return false;
}

FactoryMemory::Access FactoryMemory::Read(uint32_t address, size_t length, int mode, Bytes& out) const
{
    // The order of the tests decides the answer: length, then address, then permission. out
    // changes only on Ok.
    if (length > static_cast<size_t>(m_desc.maxTransfer))
        return Access::TooLong;
    const Area* a = Find(address, length);
    if (!a)
        return Access::InvalidAddress;
    if (!a->region.read || !ModeAllowed(mode, false))
        return Access::Restricted;
    const size_t at = address - a->region.start;
    out.assign(a->bytes.begin() + static_cast<ptrdiff_t>(at),
               a->bytes.begin() + static_cast<ptrdiff_t>(at + length));
    return Access::Ok;
}

FactoryMemory::Access FactoryMemory::Write(uint32_t address, const uint8_t* data, size_t length, int mode)
{
    if (length > static_cast<size_t>(m_desc.maxTransfer))
        return Access::TooLong;
    Area* a = Find(address, length);
    if (!a)
        return Access::InvalidAddress;
    if (!a->region.write || !ModeAllowed(mode, true))
        return Access::Restricted;
    // A zero-length write may come with a null pointer, which memcpy must not be given.
    if (length)
        std::memcpy(a->bytes.data() + (address - a->region.start), data, length);
    return Access::Ok;
}

std::optional<Bytes> FactoryMemory::Peek(uint32_t address, size_t length) const
{
    const Area* a = Find(address, length);
    if (!a)
        return std::nullopt;
    const size_t at = address - a->region.start;
    return Bytes(a->bytes.begin() + static_cast<ptrdiff_t>(at),
                 a->bytes.begin() + static_cast<ptrdiff_t>(at + length));
}

bool FactoryMemory::Poke(uint32_t address, const Bytes& bytes)
{
    Area* a = Find(address, bytes.size());
    if (!a)
        return false;
    if (!bytes.empty())
        std::memcpy(a->bytes.data() + (address - a->region.start), bytes.data(), bytes.size());
    return true;
}

}  // namespace devsim

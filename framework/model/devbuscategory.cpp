/*
 * Maps between bus categories and protocol id texts through one table that serves both directions,
 * so a row added there is found by either lookup.
 */
#include "framework/model/devbuscategory.h"

#include <strings.h>

namespace OrvFDT {

namespace {

struct ProtocolEntry {
    BusCategory category;
    const char* id;
};

// The FDT bus-category GUIDs of the buses this framework knows.
const ProtocolEntry kProtocols[] = {
    {bcHart, "{036D1498-387B-11D4-86E1-00E0987270B9}"},
    {bcFFH1, "{036D1691-387B-11D4-86E1-00E0987270B9}"},
    {bcBeamlink2, "{e0c4ef39-1cb7-4e15-8b6f-f4cd5e290f2d}"},
};

}  // namespace

DevBusCategoryManager::DevBusCategoryManager(const char* protocolId)
{
    // strcasecmp must not be given null, so a null id returns early with m_category still
    // bcUnknown.
    if (!protocolId)
        return;
    for (const ProtocolEntry& p : kProtocols)
        if (strcasecmp(protocolId, p.id) == 0) {
            m_category = p.category;
            return;
        }
}

// The result points to a string literal, so callers may keep it.
const char* DevBusCategoryManager::ProtocolId(BusCategory category)
{
    for (const ProtocolEntry& p : kProtocols)
        if (p.category == category)
            return p.id;
    return "";
}

}  // namespace OrvFDT

// Bus categories by the FDT protocol id texts (bus-category GUIDs).
#pragma once

#include "OrvFdt2.h"

namespace OrvFDT {

class DevBusCategoryManager {
public:
    // The GUID text is compared without regard to case; unknown or empty gives bcUnknown.
    explicit DevBusCategoryManager(const char* protocolId);
    BusCategory buscategory() const { return m_category; }

    // The protocol id text of a category, "" for one without.
    static const char* ProtocolId(BusCategory category);

private:
    BusCategory m_category = bcUnknown;
};

}  // namespace OrvFDT

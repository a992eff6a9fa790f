// The module's resource-library list: one per business object and per presentation object,
// with the single entry "orvfdtqlm730", the base name of the module's satellite libraries.
#pragma once

#include "framework/resources/resourcemanager.h"

class DLLList : public OrvFDT::DTMResourceDLLList {
public:
    DLLList();
};

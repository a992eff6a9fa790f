// What the frame finds in the registry: the buses it knows with their FDT bus categories, the
// product's modules it registers, and the DTM classes by component category.
#pragma once

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace orvframe {

struct Bus {
    const char* name;      // as the command line names it: hart, beamlink2, ff
    const char* label;     // HART, Beamlink2, FOUNDATION Fieldbus H1
    const char* category;  // the FDT bus category's GUID
};
const std::vector<Bus>& Buses();
// Null for a name the frame does not know.
const Bus* FindBus(const std::string& name);
// The bus of a category GUID (compared without regard to case); null when unknown.
const Bus* BusOfCategory(const std::string& guid);

// The in-process servers of a product folder, in registration order: the interface type
// libraries first, then the installation's registry manager, then the device module.
const std::vector<std::string>& ProductModules();

struct ModuleResult {
    std::string module;  // file name
    HRESULT hr = S_OK;
    std::string error;   // "" on success
};
// Runs DllRegisterServer (or DllUnregisterServer, in reverse order) of each product module
// in the folder. Stops at the first module that is missing or fails; the results so far, with
// that failure last.
std::vector<ModuleResult> RegisterProduct(const std::string& folder, bool unregister);

struct DtmClass {
    CLSID clsid{};
    std::string clsidText;  // registry form
    std::string progId;
    const Bus* bus = nullptr;
};
// Device DTM classes ("FDT DTM" and "FDT DTM Device") on the bus, or on any known bus when
// bus is null, in registry order; a class on two buses appears once per bus.
HRESULT FindDtmClasses(const Bus* bus, std::vector<DtmClass>& out);

}  // namespace orvframe

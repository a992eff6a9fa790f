/*
 * Answers what can be found or changed in the registry for the frame: known buses, DTM classes by
 * category, and registration of the product's modules. The bus table is the base of the lookups,
 * and the classes found point back into it. RegisterProduct loads each module just long enough to
 * call its entry point and reports one result per module tried.
 */
#include "frame/host/catalog.h"

#include <filesystem>

#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "platform/win32/text.h"

namespace orvframe {

namespace {

constexpr const char* kCategoryDtm = "{036D1490-387B-11D4-86E1-00E0987270B9}";
constexpr const char* kCategoryDevice = "{036D1491-387B-11D4-86E1-00E0987270B9}";

GUID Guid(const char* text)
{
    GUID g{};
    orvplat::ParseGuid(std::string_view(text), g);
    return g;
}

}  // namespace

const std::vector<Bus>& Buses()
{
    // Built once and kept for the life of the program, because callers hold pointers to its
    // elements (DtmClass::bus, the results of FindBus).
    static const std::vector<Bus> buses = {
        {"hart", "HART", "{036D1498-387B-11D4-86E1-00E0987270B9}"},
        {"beamlink2", "Beamlink2", "{E0C4EF39-1CB7-4E15-8B6F-F4CD5E290F2D}"},
        {"ff", "FOUNDATION Fieldbus H1", "{036D1691-387B-11D4-86E1-00E0987270B9}"},
    };
    return buses;
}

const Bus* FindBus(const std::string& name)
{
    for (const Bus& b : Buses())
        if (name == b.name)
            return &b;
    return nullptr;
}

const Bus* BusOfCategory(const std::string& guid)
{
    for (const Bus& b : Buses())
        if (orvplat::EqualNoCase(guid, b.category))
            return &b;
    return nullptr;
}

const std::vector<std::string>& ProductModules()
{
    static const std::vector<std::string> modules = {"orvfdt_3l.so", "fdt100.so", "OrvFDTCOM_3l.so", "orvfdtqlm730_3l.so"};
    return modules;
}

std::vector<ModuleResult> RegisterProduct(const std::string& folder, bool unregister)
{
    std::vector<ModuleResult> results;
    const std::vector<std::string>& product = ProductModules();
    std::vector<std::string> modules(product.begin(), product.end());
    // Removal runs backwards, so a module goes before those that were registered ahead of it.
    if (unregister)
        modules = std::vector<std::string>(product.rbegin(), product.rend());
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    for (const std::string& name : modules) {
        ModuleResult r{name, S_OK, ""};
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::error_code ec;
        HMODULE h = std::filesystem::exists(path, ec) ? LoadLibrary(path.c_str()) : nullptr;
        if (!h) {
            // The file is looked for again to tell a missing module from one that is there but
            // cannot be loaded; only the latter has a loader message.
            r.hr = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
            r.error = std::filesystem::exists(path, ec) ? std::string("cannot load ") + path + ": " + GetLastLoadError()
                                                        : "the product folder has no module " + path;
            results.push_back(r);
            break;
        }
        auto fn = orvplat::ProcAs<HRESULT (*)()>(GetProcAddress(h, entry));
        if (!fn) {
            r.hr = CO_E_ERRORINDLL;
            r.error = path + " has no entry point " + entry;
        } else {
            // Cleared first, so that a text found after a failure comes from this call and not
            // from an earlier module.
            orvplat::SetErrorMessage("");
            r.hr = fn();
            if (FAILED(r.hr)) {
                const std::string detail = orvplat::ErrorMessage();
                r.error = std::string(entry) + " of " + name + " failed: " + orvplat::HResultText(r.hr) +
                          (detail.empty() ? "" : ": " + detail);
            }
        }
        FreeLibrary(h);
        // The result is stored before the loop is left, which puts a failure last in the list.
        results.push_back(r);
        if (FAILED(r.hr))
            break;
    }
    return results;
}

HRESULT FindDtmClasses(const Bus* bus, std::vector<DtmClass>& out)
{
    out.clear();
    for (const Bus& b : Buses()) {
        // Compares addresses, not names: bus must point into Buses(), and a copy of an entry would
        // match nothing.
        if (bus && bus != &b)
            continue;
        std::vector<CLSID> classes;
        const HRESULT hr = orvplat::ClassesOfCategories({Guid(kCategoryDtm), Guid(kCategoryDevice), Guid(b.category)}, classes);
        // Classes of buses already searched stay in out when a later bus fails.
        if (FAILED(hr))
            return hr;
        for (const CLSID& c : classes) {
            DtmClass d;
            d.clsid = c;
            d.clsidText = orvplat::GuidToString(c);
            d.bus = &b;
            LPOLESTR progId = nullptr;
            // A class without a ProgID is still listed, with progId empty. The returned string
            // belongs to the caller and has to go back through CoTaskMemFree.
            if (SUCCEEDED(ProgIDFromCLSID(c, &progId)) && progId) {
                d.progId = orvplat::Utf16ToUtf8(progId);
                CoTaskMemFree(progId);
            }
            out.push_back(std::move(d));
        }
    }
    return S_OK;
}

}  // namespace orvframe

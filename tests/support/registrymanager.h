// A registry file and a profile folder of the test's own, with the interface library and the
// installation's registry manager (OrvFDTCOM_3l) registered as an installer does. The switch
// leaves the registry manager out, for the callers' paths without it. The test program
// defines ORVFDT_MODULE and ORVFDTCOM_MODULE.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "tests/support/modulecall.h"

namespace orvtest {

inline constexpr const char* kRegistryManagerSettings = "Software\\Orvelle Halvern\\OrvFDT";

class RegistryManagerSetup {
public:
    explicit RegistryManagerSetup(bool registerManager = true)
    {
        char tmpl[] = "/tmp/orvregman-XXXXXX";
        dir = ::mkdtemp(tmpl);
        for (size_t i = 0; i < kSettings; ++i) {
            const char* old = std::getenv(kNames[i]);
            m_old[i] = old ? old : "";
            m_had[i] = old != nullptr;
        }
        ::setenv("ORVPLAT_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        ::setenv("ORVPLAT_PROFILE_DIR", (dir + "/profile").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        EXPECT_EQ(CallEntry(ORVFDT_MODULE, "DllRegisterServer"), S_OK);
        if (registerManager) {
            EXPECT_EQ(CallEntry(ORVFDTCOM_MODULE, "DllRegisterServer"), S_OK) << orvplat::ErrorMessage();
        }
    }
    ~RegistryManagerSetup()
    {
        CoFreeUnusedLibraries();
        for (size_t i = 0; i < kSettings; ++i) {
            if (m_had[i])
                ::setenv(kNames[i], m_old[i].c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    RegistryManagerSetup(const RegistryManagerSetup&) = delete;
    RegistryManagerSetup& operator=(const RegistryManagerSetup&) = delete;

    // One of the installation's folder settings, as an installer would have written it.
    static void SetFolder(const char* name, const std::string& folder)
    {
        ASSERT_EQ(orvplat::RegWriteString(HKEY_LOCAL_MACHINE, kRegistryManagerSettings, name, folder), ERROR_SUCCESS);
    }

    std::string dir;

private:
    static constexpr size_t kSettings = 3;
    static constexpr const char* kNames[kSettings] = {"ORVPLAT_REGISTRY", "ORVPLAT_PROFILE_DIR", "XDG_DATA_HOME"};
    std::string m_old[kSettings];
    bool m_had[kSettings] = {};
};

}  // namespace orvtest

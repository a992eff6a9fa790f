// A registry file of its own for a test, with type-library modules registered in it through
// their DllRegisterServer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/com/hresult.h"
#include "platform/com/cocreate.h"
#include "tests/support/modulecall.h"

class RegisteredLibraries {
public:
    explicit RegisteredLibraries(std::initializer_list<const char*> modules)
    {
        char tmpl[] = "/tmp/orvlib-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        ::setenv("ORVPLAT_REGISTRY", (m_dir + "/registry.reg").c_str(), 1);
        for (const char* module : modules)
            EXPECT_EQ(Call(module, "DllRegisterServer"), S_OK) << module << ": " << orvplat::ErrorMessage();
    }
    ~RegisteredLibraries()
    {
        ::unsetenv("ORVPLAT_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    RegisteredLibraries(const RegisteredLibraries&) = delete;
    RegisteredLibraries& operator=(const RegisteredLibraries&) = delete;

    // Loads the module and calls one of its entry points without arguments.
    static HRESULT Call(const char* module, const char* entry) { return orvtest::CallEntry(module, entry); }

    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

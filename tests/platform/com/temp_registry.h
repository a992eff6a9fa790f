// A registry file of its own for each test, so nothing touches the user's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/fileio.h"

class TempRegistry {
public:
    TempRegistry()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char tmpl[] = "/tmp/orvcom-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        // The file is only named, not created: a test starts without one.
        m_file = m_dir + "/registry.reg";
        ::setenv("ORVPLAT_REGISTRY", m_file.c_str(), 1);
    }
    ~TempRegistry()
    {
        ::unsetenv("ORVPLAT_REGISTRY");
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& File() const { return m_file; }
    const std::string& Dir() const { return m_dir; }
    std::string Text() const
    {
        std::string text;
        orvplat::ReadFile(m_file, text);
        return text;
    }

private:
    std::string m_dir;
    std::string m_file;
};

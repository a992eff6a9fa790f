// What tests that host a presentation object on the product's DTM share: a registry file and a
// profile folder of the test's own with the product's modules registered as the frame registers
// them, and the person at the screen, who acknowledges every message box and keeps its text and
// the help asked for.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/host/catalog.h"
#include "platform/com/cocreate.h"
#include "platform/win32/useragent.h"

namespace orvtest {

class RecordingAgent : public orvplat::UserAgent {
public:
    int MessageBox(const orvplat::MessageBoxRequest& request) override
    {
        boxes.push_back(request.text);
        return orvplat::SafeMessageBoxAnswer(request.type);
    }
    bool Help(const orvplat::HelpRequest& request) override
    {
        help.push_back(request);
        return true;
    }
    std::vector<std::string> boxes;
    std::vector<orvplat::HelpRequest> help;
};

// Made before and gone after everything the test creates on the registry (declare it first).
class RegisteredProduct {
public:
    explicit RegisteredProduct(const std::string& modules)
    {
        char tmpl[] = "/tmp/orvproduct-XXXXXX";
        dir = ::mkdtemp(tmpl);
        ::setenv("ORVPLAT_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        ::setenv("ORVPLAT_PROFILE_DIR", dir.c_str(), 1);
        for (const orvframe::ModuleResult& r : orvframe::RegisterProduct(modules, false))
            if (error.empty() && !r.error.empty())
                error = r.error;
    }
    ~RegisteredProduct()
    {
        CoFreeUnusedLibraries();
        ::unsetenv("ORVPLAT_REGISTRY");
        ::unsetenv("ORVPLAT_PROFILE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    RegisteredProduct(const RegisteredProduct&) = delete;
    RegisteredProduct& operator=(const RegisteredProduct&) = delete;

    std::string dir;
    std::string error;  // the first module that did not register, "" when all did
};

}  // namespace orvtest

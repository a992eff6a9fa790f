// Shared pieces of the class-library tests: the resource file of the test dialogs on the
// chain, a user agent that records message boxes and help, and a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "winhelpers.h"

namespace mfctest {

class Agent : public orvplat::UserAgent {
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

class MfcTest : public wintest::WinTest {
protected:
    void SetUp() override
    {
        std::string error;
        library = orvplat::LoadResourceFile(std::string(ORV_WIN_FIXTURES) + "/dialogs.xml", &error);
        ASSERT_TRUE(library) << error;
        orvplat::AttachResourceLibrary(library);
    }
    void TearDown() override
    {
        wintest::WinTest::TearDown();
        orvplat::DetachResourceLibrary(library);
        orvplat::FreeResourceFile(library);
    }
    HINSTANCE library = nullptr;
    Agent agent;
    orvplat::ScopedUserAgent agentScope{agent};
};

}  // namespace mfctest

// The configuration pages on the transmitter's document without a presentation object: this
// program as the module with the product's English satellite on its resource chain, documents
// on a bus's description (the product's, or a copy that lacks some parameters), and the count
// of errors the pages show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "devsim/devsim.h"
#include "dtm/core/CQLM730Doc.h"
#include "platform/win32/fileio.h"
#include "platform/win32/useragent.h"
#include "tests/base/satellite_fixture.h"
#include "tests/comm/comm_fixture.h"
#include "tests/support/registeredproduct.h"

extern OrvFDT::ResourceManager g_ResourceManager;

namespace pagetest {

inline const char* BusName(devsim::Bus bus)
{
    switch (bus) {
    case devsim::Bus::Hart: return "HART";
    case devsim::Bus::Beamlink2: return "Beamlink2";
    case devsim::Bus::FFH1: return "FF H1";
    }
    return "";
}

class PagesTest : public ::testing::Test, protected basetest::ProgramSatellite {
protected:
    void SetUp() override
    {
        Load();
        satellites.Attach(&g_ResourceManager);
        char tmpl[] = "/tmp/orvpages-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        Unload();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A document on the description of a bus, off line, with the description's defaults.
    std::unique_ptr<CQLM730Doc> Document(devsim::Bus bus, const std::string& description = {})
    {
        auto doc = std::make_unique<CQLM730Doc>();
        CString why;
        const std::string path = description.empty() ? commtest::DescriptionFile(bus) : description;
        EXPECT_TRUE(doc->LoadDeviceDescription(path.c_str(), &why)) << why.GetString();
        if (doc->GetCmdSet())
            doc->GetCmdSet()->SetBusCategory(static_cast<BusCategory>(bus));
        return doc;
    }

    // A copy of the bus's description without the named parameters (every line that names
    // one goes: the parameter and its places in the commands).
    std::string DescriptionWithout(devsim::Bus bus, std::initializer_list<const char*> names)
    {
        std::string text, kept;
        EXPECT_TRUE(orvplat::ReadFile(commtest::DescriptionFile(bus), text));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(start, end - start);
            bool named = false;
            for (const char* n : names)
                named = named || line.find(std::string("name=\"") + n + "\"") != std::string::npos;
            if (!named)
                kept += line;
            start = end;
        }
        const std::string path = commtest::DescriptionIn(m_dir, bus);
        EXPECT_TRUE(orvplat::WriteFileAtomic(path, kept));
        return path;
    }

    static OrvFDT::FDTConfigError& Errors(CQLM730Doc& doc) { return *doc.GetFDTAppInfo()->GetErrorInstance(); }

    // The error displays and messages the pages show, as the user agent sees them.
    orvtest::RecordingAgent agent;
    orvplat::ScopedUserAgent scopedAgent{agent};
    std::string m_dir;
};

}  // namespace pagetest

// Shared helpers of the framework tests: the product's device descriptions and a scratch
// folder for small fixture files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/orvfdt.h"

namespace fwtest {

inline std::string ProductFile(const char* name)
{
    return std::string(ORV_PRODUCT_DIR) + "/" + name;
}

inline const char* const kHart = "qlm730hartdevparameter.xml";
inline const char* const kBeamlink2 = "qlm730beamlink2devparameter.xml";
inline const char* const kFieldbus = "qlm730ffdevparameter.xml";

// A document that owns the command set of one product description.
inline void LoadDoc(OrvFDT::FDTXmtrDoc& doc, const char* file)
{
    CString error;
    ASSERT_TRUE(doc.LoadDeviceDescription(ProductFile(file).c_str(), &error)) << error.GetString();
}

// A folder of its own per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("orvfdt_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() { std::filesystem::remove_all(m_path); }

    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string file = (m_path / name).string();
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path m_path;
};

// Collects what the framework's error display shows, for one test.
class DisplayRecorder {
public:
    DisplayRecorder()
    {
        m_previous = OrvFDT::SetErrorDisplay([this](const CString& text, bool) { shown.push_back(text.Str()); });
    }
    ~DisplayRecorder() { OrvFDT::SetErrorDisplay(m_previous); }
    std::vector<std::string> shown;

private:
    OrvFDT::ErrorDisplay m_previous;
};

}  // namespace fwtest

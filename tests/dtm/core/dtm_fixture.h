// A registry file of its own per test with the interface libraries and the device module
// registered in it, as a frame finds them; helpers to create and drive the module's classes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/orvfdt.h"
#include "orvfdtqlm730.h"
#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "platform/com/stream.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"
#include "tests/support/modulecall.h"

namespace dtmtest {

inline std::string ModulePath() { return std::filesystem::canonical(DTM_MODULE).string(); }

// Runs the registration tool on the device module; its exit code, its output in *out.
inline int Regsvr(const std::string& args, std::string* out = nullptr)
{
    return orvtest::RunCommand(std::string("'") + REGSVR_PROGRAM + "' " + args + " '" + ModulePath() + "' 2>&1", out);
}

using orvtest::CallEntry;

class RegisteredModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvdtm-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        ::setenv("ORVPLAT_REGISTRY", (m_dir + "/registry.reg").c_str(), 1);
        // The type information of the interfaces comes from the two libraries.
        ASSERT_EQ(CallEntry(ORVFDT_MODULE, "DllRegisterServer"), S_OK);
        ASSERT_EQ(CallEntry(FDT100_MODULE, "DllRegisterServer"), S_OK);
        std::string out;
        ASSERT_EQ(Regsvr("", &out), 0) << out;
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        ::unsetenv("ORVPLAT_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    template <class I>
    static CComPtr<I> Create(REFCLSID clsid)
    {
        CComPtr<I> p;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::orvplat::UuidOf<I>::value,
                                   reinterpret_cast<void**>(&p)),
                  S_OK)
            << orvplat::ErrorMessage();
        return p;
    }

    // The framework part of a business object of the module.
    static OrvFDT::DTMBO* Framework(IDtm* dtm) { return dynamic_cast<OrvFDT::DTMBO*>(dtm); }

    static HRESULT ModuleCanUnloadNow() { return CallEntry(DTM_MODULE, "DllCanUnloadNow"); }

    std::string m_dir;
};

inline std::string SaveToBytes(IPersistStreamInit* persist, HRESULT* hr = nullptr)
{
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    const HRESULT r = persist->Save(stream, TRUE);
    if (hr)
        *hr = r;
    std::string bytes;
    orvplat::MemoryStreamContent(stream, bytes);
    stream->Release();
    return bytes;
}

inline HRESULT LoadFromBytes(IPersistStreamInit* persist, const std::string& bytes)
{
    IStream* stream = nullptr;
    orvplat::CreateMemoryStream(bytes.data(), bytes.size(), &stream);
    const HRESULT hr = persist->Load(stream);
    stream->Release();
    return hr;
}

}  // namespace dtmtest

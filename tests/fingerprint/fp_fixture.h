// What the tests of the fingerprint classes share: the device memory they write, the classes
// with their protected operations opened, and the product's satellite on the resource chain.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fingerprint/fingerprint.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/resources.h"

namespace fptest {

constexpr uint32_t kFactoryArea = 0x0200;
constexpr size_t kFactoryAreaSize = 216;
constexpr uint8_t kFill = 0xA5;
constexpr int kWriteMemory = 209;

// The protected operations, for the tests.
template <class Base>
class Opened : public Base {
public:
    Opened(OrvFDT::FDTXmtrDoc* doc, const char* serialNumber, int flag = 1) : Base(doc, serialNumber, flag) {}
    using Base::FP_DisplayError;
    using Base::GetFingerprintData;
    using Base::WriteAndVerify;
    using Base::WriteFingerprintData;
    int DataType() const { return this->m_nDataType; }
    BOOL SwitchesOnline() const { return this->m_bSwitchOnline; }
    BOOL Automatic() const { return this->m_bAutomatic; }
    const unsigned char* Image() const { return this->m_pImage; }
};

class Satellite {
public:
    Satellite()
    {
        std::string error;
        m_holder = orvplat::LoadResourceFile(ORV_PRODUCT_DIR "/orvfdtqlm730.en.xml", &error);
        EXPECT_TRUE(m_holder) << error;
        if (m_holder)
            orvplat::AttachResourceLibrary(m_holder);
    }
    ~Satellite()
    {
        if (m_holder) {
            orvplat::DetachResourceLibrary(m_holder);
            orvplat::FreeResourceFile(m_holder);
        }
    }
    Satellite(const Satellite&) = delete;
    Satellite& operator=(const Satellite&) = delete;

    static CString Text(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }

private:
    HINSTANCE m_holder = nullptr;
};

}  // namespace fptest

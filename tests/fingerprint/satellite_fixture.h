// The product's satellite on the resource chain, for the dialog template and message texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/cstring.h"
#include "platform/win32/resources.h"

namespace fptest {

class Satellite {
public:
    // A failed load is reported by the EXPECT and leaves m_holder null; nothing is attached then,
    // and the destructor has nothing to undo.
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
            // Detached before it is freed, so the chain does not keep a handle to a freed file.
            orvplat::DetachResourceLibrary(m_holder);
            orvplat::FreeResourceFile(m_holder);
        }
    }
    // A copy would detach and free the same handle twice.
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

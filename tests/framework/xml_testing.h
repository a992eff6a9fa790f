// Helpers of the XML manager tests: a manager that validates everything it writes, and the
// text round trip of a document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/xml/xmlerrors.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"

namespace xmltest {

inline CComPtr<IXMLManager> Manager(OrvFDT::XMLManagerOptions options = {})
{
    options.validateOutput = true;
    CComPtr<IXMLManager> m;
    EXPECT_EQ(OrvFDT::CreateXMLManager(options, &m), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(m->Init(CComBSTR("Orvelle Halvern"), CComBSTR("ORVELLE-HALVERN"), &ok), S_OK);
    return m;
}

inline std::string Utf8(BSTR s) { return orvplat::Utf8FromBstr(s); }

// GetXML through IXMLInfo; "" with a test failure when it is refused.
inline std::string Xml(IUnknown* doc)
{
    CComQIPtr<IXMLInfo> info(doc);
    EXPECT_TRUE(info);
    if (!info)
        return {};
    CComBSTR text;
    const HRESULT hr = info->GetXML(&text);
    EXPECT_EQ(hr, S_OK) << orvplat::HResultText(hr) << " " << OrvFDT::XMLErrorText(doc).GetString();
    return text.ToUtf8();
}

// LoadXML through IXMLInfo: the HRESULT, with ok telling the result flag.
inline HRESULT Load(IUnknown* doc, const std::string& text, bool* ok = nullptr)
{
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL result = VARIANT_TRUE;
    const HRESULT hr = info->LoadXML(CComBSTR(text.c_str()), &result);
    if (ok)
        *ok = result != VARIANT_FALSE;
    return hr;
}

inline std::string ErrorOf(IUnknown* doc)
{
    CComQIPtr<IXMLInfo> info(doc);
    CComBSTR text;
    EXPECT_EQ(info->XMLErrorString(&text), S_OK);
    return text.ToUtf8();
}

// A VT_UI1 array of the bytes, owned by the caller.
inline SAFEARRAY* Bytes(const std::vector<uint8_t>& bytes)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    for (size_t i = 0; i < bytes.size(); ++i)
        static_cast<uint8_t*>(data)[i] = bytes[i];
    SafeArrayUnaccessData(a);
    return a;
}

inline std::vector<uint8_t> BytesOf(SAFEARRAY* a)
{
    std::vector<uint8_t> out;
    if (!a)
        return out;
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + a->rgsabound[0].cElements);
    SafeArrayUnaccessData(a);
    return out;
}

// Owns an array for an in/out parameter.
struct Array {
    SAFEARRAY* p = nullptr;
    Array() = default;
    explicit Array(const std::vector<uint8_t>& bytes) : p(Bytes(bytes)) {}
    ~Array()
    {
        if (p)
            SafeArrayDestroy(p);
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
};

}  // namespace xmltest

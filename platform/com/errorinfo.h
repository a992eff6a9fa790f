// The error object of the calling thread: a component that fails a call leaves a description of
// the failure there (CreateErrorInfo, SetErrorInfo); the caller takes it (GetErrorInfo).
#pragma once

#include "platform/com/oleauto.h"

inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

struct IErrorInfo : public IUnknown {
    STDMETHOD(GetGUID)(GUID* guid) = 0;
    STDMETHOD(GetSource)(BSTR* source) = 0;
    STDMETHOD(GetDescription)(BSTR* description) = 0;
    STDMETHOD(GetHelpFile)(BSTR* helpFile) = 0;
    STDMETHOD(GetHelpContext)(DWORD* helpContext) = 0;
};
ORV_UUIDOF(IErrorInfo, IID_IErrorInfo);

struct ICreateErrorInfo : public IUnknown {
    STDMETHOD(SetGUID)(REFGUID guid) = 0;
    STDMETHOD(SetSource)(LPOLESTR source) = 0;
    STDMETHOD(SetDescription)(LPOLESTR description) = 0;
    STDMETHOD(SetHelpFile)(LPOLESTR helpFile) = 0;
    STDMETHOD(SetHelpContext)(DWORD helpContext) = 0;
};
ORV_UUIDOF(ICreateErrorInfo, IID_ICreateErrorInfo);

// A new, empty error object (answering both interfaces) with one reference.
HRESULT CreateErrorInfo(ICreateErrorInfo** result);
// Makes the object the thread's error object (null clears it); the thread keeps a reference.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands over the thread's error object and clears it: S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace orvplat {
// Makes an error object with the description (UTF-8) and source the thread's error object.
void SetErrorDescription(std::string_view description, std::string_view source = {});
// Takes the thread's error object: its description, or "" when there is none.
std::string TakeErrorDescription();
}  // namespace orvplat

// Small conversions between the COM types of the FDT interfaces and the framework's texts, and
// the sets of business-object states the interface calls accept.
#pragma once

#include "framework/bo/dtmbo.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT::bo {

inline VARIANT_BOOL Vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
inline CString Text(BSTR b) { return b ? CString(b, static_cast<int>(SysStringLen(b))) : CString(); }
inline BSTR Bstr(const CString& s) { return s.AllocSysString(); }
// An [in, out] text: the old one is freed.
inline void Replace(BSTR* out, const CString& s)
{
    if (!out)
        return;
    SysFreeString(*out);
    *out = Bstr(s);
}

// Stores an [out] value; E_POINTER when the caller gave no place for it.
template <class T, class V>
HRESULT Answer(T* out, const V& value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// A device-status flag as the audit trail names it.
inline const char* StatusFlagText(int flag)
{
    static const char* const kFlags[] = {"Ok", "Error", "Warning", "Invalid"};
    return flag >= 0 && flag <= 3 ? kFlags[flag] : "Unknown";
}

constexpr unsigned Bit(DTMBOState s) { return 1u << s; }
constexpr unsigned kLive = Bit(dtmboCreated) | Bit(dtmboInitialised) | Bit(dtmboConfigured) |
                           Bit(dtmboCommunicationSet) | Bit(dtmboConnected) | Bit(dtmboReleasing);
constexpr unsigned kOffline = Bit(dtmboConfigured) | Bit(dtmboCommunicationSet) | Bit(dtmboConnected);
constexpr unsigned kWithChannel = Bit(dtmboCommunicationSet) | Bit(dtmboConnected);
constexpr unsigned kDataSet = Bit(dtmboInitialised) | kOffline | Bit(dtmboReleasing);

}  // namespace OrvFDT::bo

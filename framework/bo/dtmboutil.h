// Small conversions between the COM types of the FDT interfaces and the framework's texts.
#pragma once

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

}  // namespace OrvFDT::bo

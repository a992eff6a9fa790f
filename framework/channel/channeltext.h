// Texts of the channel classes: copies of BSTRs that notice a failed allocation, and the XML
// text of a document of the XML manager going in (IXMLInfo::LoadXML) and out (GetXML).
#pragma once

#include "OrvFdt2.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT::channel {

// A copy of 'text' in 'copy'; false when a text could not be copied (no memory).
inline bool CopyText(BSTR text, CComBSTR& copy)
{
    copy.Attach(text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr);
    return !text || copy;
}

// A BSTR of UTF-8 text; false when it could not be made.
inline bool TextOf(const char* utf8, CComBSTR& out)
{
    out = utf8 ? utf8 : "";
    return out.m_str != nullptr;
}

inline CString Narrow(BSTR text) { return text ? CString(text, static_cast<int>(SysStringLen(text))) : CString(); }

// Loads a copy of 'text' into the document: true only when LoadXML succeeds and says so.
inline bool LoadText(IUnknown* document, BSTR text)
{
    CComQIPtr<IXMLInfo> info(document);
    CComBSTR copy;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return info && CopyText(text, copy) && SUCCEEDED(info->LoadXML(copy, &ok)) && ok == VARIANT_TRUE;
}

// The document's XML text.
inline bool XmlText(IUnknown* document, CComBSTR& out)
{
    CComQIPtr<IXMLInfo> info(document);
    out.Attach(nullptr);
    return info && SUCCEEDED(info->GetXML(&out)) && out.m_str;
}

// Hands 'text' to an [out] BSTR, freeing what it held.
inline void Hand(BSTR* out, CComBSTR& text)
{
    SysFreeString(*out);
    *out = text.Detach();
}

}  // namespace OrvFDT::channel

#include "framework/po/dtmposcrollview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/document/fdtxmtrdoc.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOScrollView, CScrollView)

BEGIN_MESSAGE_MAP(DTMPOScrollView, CScrollView)
END_MESSAGE_MAP()

DTMPOScrollView::~DTMPOScrollView() = default;

FDTAppInfo* DTMPOScrollView::_GetAppInfo() const { return OrvFDT::GetAppInfo(m_pXmtrDoc); }

CString DTMPOScrollView::FormatFloat(const CString& text, int decimals)
{
    CString trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return text;
    char* end = nullptr;
    const double value = std::strtod(trimmed.GetString(), &end);
    if (!end || *end != '\0' || !std::isfinite(value))
        return text;
    CString out;
    out.Format("%.*f", std::clamp(decimals, 0, 15), value);
    // A value that rounds to nothing shows no sign.
    if (out[0] == '-' && std::strtod(out.GetString(), nullptr) == 0.0)
        out.Delete(0);
    return out;
}

}  // namespace OrvFDT

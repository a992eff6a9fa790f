/*
 * Registers the window class that views share, finds the error object for a view's document and
 * rewrites number texts with a fixed count of decimals.
 */
#include "framework/po/dtmposcrollview.h"

#include <algorithm>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/textformat.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOScrollView, CScrollView)

BEGIN_MESSAGE_MAP(DTMPOScrollView, CScrollView)
END_MESSAGE_MAP()

DTMPOScrollView::~DTMPOScrollView() = default;

BOOL DTMPOScrollView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The static initialiser registers the class once per process; later views reuse the stored
    // result.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = kWindowClass;
        return ::RegisterClass(&wc) != 0;
    }();
    // A class the caller already chose stays.
    if (registered && !cs.lpszClass)
        cs.lpszClass = kWindowClass;
    return CScrollView::PreCreateWindow(cs);
}

FDTAppInfo* DTMPOScrollView::_GetAppInfo() const { return OrvFDT::GetAppInfo(m_pXmtrDoc); }

CString DTMPOScrollView::FormatFloat(const CString& text, int decimals)
{
    double value = 0;
    if (!ParseNumberText(text, value))
        return text;
    CString out;
    out.Format("%.*f", std::clamp(decimals, 0, 15), value);
    // A value that rounds to nothing shows no sign.
    double shown = 0;
    // For example "-0.004" with 2 decimals formats as "-0.00", parses back as zero and becomes
    // "0.00".
    if (out[0] == '-' && ParseNumberText(out, shown) && shown == 0.0)
        out.Delete(0);
    return out;
}

}  // namespace OrvFDT

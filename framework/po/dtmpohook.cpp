/*
 * Converts between one-dimensional string SAFEARRAYs and text lists, and gives chosen static
 * controls a white background. The CStringList reader goes through the std::list one, so both
 * apply the same checks. For the colouring, control handles are registered first;
 * OnControlColorStatic then answers WM_CTLCOLORSTATIC for them with one shared brush, made at
 * first use and freed with the manager.
 */
#include "framework/po/dtmpohook.h"

#include <algorithm>

#include "platform/gdi/wingdi.h"

namespace OrvFDT {

void DTMUtilities::SafearrayToList(SAFEARRAY* array, std::list<CString>& list)
{
    if (!array || SafeArrayGetDim(array) != 1)
        return;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_BSTR)
        return;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(array, 1, &lo);
    SafeArrayGetUBound(array, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
        BSTR b = nullptr;
        // The element arrives as a copy that must be freed here; one that cannot be read is
        // skipped.
        if (SUCCEEDED(SafeArrayGetElement(array, &i, &b))) {
            list.push_back(CString(b));
            SysFreeString(b);
        }
    }
}

void DTMUtilities::SafearrayToList(SAFEARRAY* array, CStringList& list)
{
    std::list<CString> names;
    SafearrayToList(array, names);
    for (const CString& n : names)
        list.AddTail(n);
}

SAFEARRAY* DTMUtilities::ListToSafearray(const std::list<CString>& list)
{
    // An empty list gives null, which SafearrayToList takes as no entries.
    if (list.empty())
        return nullptr;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(list.size()));
    LONG i = 0;
    for (const CString& n : list) {
        BSTR b = orvplat::BstrFromUtf8(n.GetString());
        // The array stores its own copy, so the temporary string is freed after each put.
        SafeArrayPutElement(array, &i, b);
        SysFreeString(b);
        ++i;
    }
    return array;
}

DTMPOControlStatusManager::~DTMPOControlStatusManager()
{
    if (m_brush)
        DeleteObject(m_brush);
}

void DTMPOControlStatusManager::AddWhiteStatic(HWND control)
{
    if (control && std::find(m_white.begin(), m_white.end(), control) == m_white.end())
        m_white.push_back(control);
}

LRESULT DTMPOControlStatusManager::OnControlColorStatic(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (msg != WM_CTLCOLORSTATIC || std::find(m_white.begin(), m_white.end(), control) == m_white.end())
        return 0;
    if (!m_brush)
        m_brush = CreateSolidBrush(RGB(255, 255, 255));
    SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
    handled = true;
    return reinterpret_cast<LRESULT>(m_brush);
}

}  // namespace OrvFDT

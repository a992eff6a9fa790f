// The class library's drawing objects and device contexts over the Win32 layer.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/cdc.h"
#include "platform/gdi/internal.h"
#include "platform/mfc/wnd.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

namespace {

// Handle -> attached object, and the temporary wrappers FromHandle made.
struct Wrappers {
    std::map<const void*, CGdiObject*> objects;
    // Owned by the map, though the handles inside are not theirs to destroy. FromHandle creates
    // entries on demand and ForgetWrappers removes them.
    std::map<const void*, std::unique_ptr<CGdiObject>> tempObjects;
    std::map<const void*, CDC*> dcs;
    std::map<const void*, std::unique_ptr<CDC>> tempDCs;
};

Wrappers& Maps()
{
    // Allocated once and never freed, so objects with static lifetime can still reach the maps
    // from their destructors during exit, whatever the destruction order.
    static Wrappers* w = new Wrappers;
    return *w;
}

// Picks the class from the handle's actual type, so a caller may downcast what FromHandle returns.
// Other handle types give null and no wrapper.
std::unique_ptr<CGdiObject> NewWrapper(HGDIOBJ h)
{
    switch (::GetObjectType(h)) {
    case OBJ_PEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    default: return nullptr;
    }
}

}  // namespace

namespace orvplat::gdi {

// Removes a handle from all four maps. This is needed once the handle dies, because a later handle
// with the same value would otherwise find the old wrapper.
void ForgetWrappers(const void* handle)
{
    Wrappers& w = Maps();
    w.objects.erase(handle);
    w.dcs.erase(handle);
    if (auto it = w.tempObjects.find(handle); it != w.tempObjects.end()) {
        // The wrapper's destructor would otherwise call DeleteObject on the handle. Clearing the
        // member first makes it do nothing.
        it->second->m_hObject = nullptr;
        w.tempObjects.erase(it);
    }
    if (auto it = w.tempDCs.find(handle); it != w.tempDCs.end()) {
        it->second->m_hDC = it->second->m_hAttribDC = nullptr;
        w.tempDCs.erase(it);
    }
}

}  // namespace orvplat::gdi

CGdiObject::~CGdiObject() { DeleteObject(); }

// An attached object takes precedence over a temporary one, so callers get back the very object
// they attached. A temporary belongs to the map and must not be deleted by the caller or kept past
// the handle's life.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    ORV_GDI_LOCK;
    if (!h)
        return nullptr;
    Wrappers& w = Maps();
    if (auto it = w.objects.find(h); it != w.objects.end())
        return it->second;
    if (auto it = w.tempObjects.find(h); it != w.tempObjects.end())
        return it->second.get();
    std::unique_ptr<CGdiObject> obj = NewWrapper(h);
    if (!obj)
        return nullptr;
    obj->m_hObject = h;
    return w.tempObjects.emplace(h, std::move(obj)).first->second.get();
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    ORV_GDI_LOCK;
    if (!h)
        return FALSE;
    // The previous handle is only let go, not destroyed; call DeleteObject first if this object
    // should free it.
    if (m_hObject)
        Detach();
    m_hObject = h;
    Maps().objects[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    ORV_GDI_LOCK;
    HGDIOBJ h = m_hObject;
    if (h) {
        auto it = Maps().objects.find(h);
        // Another object may have attached the same handle since and replaced the entry, so it is
        // removed only if it still names this object.
        if (it != Maps().objects.end() && it->second == this)
            Maps().objects.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the member and the map entry are gone before the handle is destroyed,
    // and the destructor cannot delete it a second time.
    return ::DeleteObject(Detach());
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    HDC hdc = dc ? dc->m_hAttribDC : ::GetDC(nullptr);
    LOGFONT copy = *lf;
    int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    // Tenths of a point to pixels: 120 at 96 dpi is 120 / 10 * 96 / 72 = 16, stored as -16. The
    // minus sign asks GDI for character height rather than cell height.
    copy.lfHeight = -static_cast<LONG>(std::lround(lf->lfHeight / 10.0 * dpi / 72.0));
    if (!dc)
        ::ReleaseDC(nullptr, hdc);
    return CreateFontIndirect(&copy);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CDC::~CDC()
{
    // The window DC classes detach in their own destructors, which run first, so a handle that has
    // to be released is not deleted here.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC h)
{
    ORV_GDI_LOCK;
    // FindDC is asked before the maps, so an unknown handle gives null instead of a new wrapper.
    if (!h || !orvplat::gdi::FindDC(h))
        return nullptr;
    Wrappers& w = Maps();
    if (auto it = w.dcs.find(h); it != w.dcs.end())
        return it->second;
    if (auto it = w.tempDCs.find(h); it != w.tempDCs.end())
        return it->second.get();
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = h;
    return w.tempDCs.emplace(h, std::move(dc)).first->second.get();
}

BOOL CDC::Attach(HDC h)
{
    ORV_GDI_LOCK;
    if (!h)
        return FALSE;
    if (m_hDC)
        Detach();
    m_hDC = m_hAttribDC = h;
    Maps().dcs[h] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    ORV_GDI_LOCK;
    HDC h = m_hDC;
    if (h) {
        auto it = Maps().dcs.find(h);
        if (it != Maps().dcs.end() && it->second == this)
            Maps().dcs.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

// Selects into both DCs so that drawing and measuring use the same object. When they differ, the
// result is the attribute DC's previous object.
HGDIOBJ CDC::SelectObject(HGDIOBJ obj)
{
    HGDIOBJ old = nullptr;
    if (m_hDC)
        old = ::SelectObject(m_hDC, obj);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        old = ::SelectObject(m_hAttribDC, obj);
    return old;
}

// Attribute setters go to both DCs; the result is the attribute DC's previous value.
#define ORV_BOTH(call, ...)                             \
    auto old = ::call(m_hAttribDC, __VA_ARGS__);        \
    if (m_hDC && m_hDC != m_hAttribDC)                  \
        ::call(m_hDC, __VA_ARGS__);                     \
    return old;

COLORREF CDC::SetTextColor(COLORREF c) { ORV_BOTH(SetTextColor, c) }
COLORREF CDC::SetBkColor(COLORREF c) { ORV_BOTH(SetBkColor, c) }
int CDC::SetBkMode(int mode) { ORV_BOTH(SetBkMode, mode) }
UINT CDC::SetTextAlign(UINT align) { ORV_BOTH(SetTextAlign, align) }
int CDC::SetStretchBltMode(int mode) { ORV_BOTH(SetStretchBltMode, mode) }
int CDC::SetPolyFillMode(int mode) { ORV_BOTH(SetPolyFillMode, mode) }
int CDC::SetMapMode(int mode) { ORV_BOTH(SetMapMode, mode) }

// Unlike the attribute setters above, this returns the output DC's previous value. p starts at
// zero, so (0, 0) comes back if the call does not fill it.
CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT p{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &p);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::SetViewportOrgEx(m_hAttribDC, x, y, nullptr);
    return p;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT p{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &p);
    // The inequality test matters for relative moves: with both members naming one DC, a second
    // call would shift the origin by 2 * dx.
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::OffsetViewportOrgEx(m_hAttribDC, dx, dy, nullptr);
    return p;
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return p;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT p{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &p);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::SetWindowOrgEx(m_hAttribDC, x, y, nullptr);
    return p;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT p{0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &p);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::OffsetWindowOrgEx(m_hAttribDC, dx, dy, nullptr);
    return p;
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return p;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE s{0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &s);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::SetWindowExtEx(m_hAttribDC, cx, cy, nullptr);
    return s;
}

CSize CDC::GetWindowExt() const
{
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return s;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE s{0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &s);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::SetViewportExtEx(m_hAttribDC, cx, cy, nullptr);
    return s;
}

CSize CDC::GetViewportExt() const
{
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return s;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT p{0, 0};
    ::MoveToEx(m_hDC, x, y, &p);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return p;
}

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return p;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    if (r)
        orvplat::gdi::FillSolidRectImpl(m_hDC, *r, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        orvplat::gdi::Draw3dRectImpl(m_hDC, *r, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    RECT r{x, y, x + cx, y + cy};
    Draw3dRect(&r, topLeft, bottomRight);
}

// Measures on the attribute DC; GetOutputTextExtent asks the output DC instead, so the results can
// differ when the two handles do.
CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, text, count, &s);
    return s;
}

CSize CDC::GetOutputTextExtent(LPCSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return s;
}

int CDC::GetTextFace(CString& face) const
{
    char buf[LF_FACESIZE] = {};
    int n = ::GetTextFace(m_hAttribDC, LF_FACESIZE, buf);
    face = buf;
    return n;
}

int CDC::StartDoc(LPCSTR docName)
{
    DOCINFO di{};
    di.cbSize = sizeof(DOCINFO);
    di.lpszDocName = docName;
    return ::StartDoc(m_hDC, &di);
}

// Without a window the handle is null and GetDC gives the screen DC. m_hWnd is kept so the
// destructor releases against the same window.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { Attach(::GetDC(m_hWnd)); }

// A DC from GetDC has to be released, not deleted. Detach hands over the handle and leaves ~CDC
// with nothing to do.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// BeginPaint fills m_ps, and the destructor passes the same structure to EndPaint, so the object
// must live for the whole of the painting.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    // EndPaint finishes with the DC itself, so it is detached first to keep ~CDC from calling
    // DeleteDC on it.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

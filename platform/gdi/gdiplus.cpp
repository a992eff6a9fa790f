/*
 * Implements image loading, copying and drawing on top of plain GDI calls. Each Bitmap constructor
 * fills m_pixels with a handle the image owns and records success in m_status, and the Image
 * destructor deletes that handle. Drawing selects the handle into a temporary memory DC and
 * stretches it onto the target DC. A failed load leaves m_pixels null, which the size getters
 * report as 0 and DrawImage refuses.
 */
#include "platform/gdi/gdiplus.h"

#include "platform/gdi/orvgdi.h"
#include "platform/mfc/cstring.h"

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    *token = 1;
    if (output)
        *output = GdiplusStartupOutput{};
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Image::~Image()
{
    if (m_pixels)
        ::DeleteObject(m_pixels);
}

UINT Image::GetWidth() const
{
    BITMAP bm{};
    return m_pixels && ::GetObject(m_pixels, sizeof bm, &bm) ? static_cast<UINT>(bm.bmWidth) : 0;
}

UINT Image::GetHeight() const
{
    BITMAP bm{};
    return m_pixels && ::GetObject(m_pixels, sizeof bm, &bm) ? static_cast<UINT>(bm.bmHeight) : 0;
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE)
{
    m_pixels = static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
    m_status = m_pixels ? Ok : InvalidParameter;
}

Bitmap::Bitmap(const WCHAR* fileName, BOOL)
{
    if (!fileName) {
        m_status = InvalidParameter;
        return;
    }
    m_pixels = orvplat::LoadBitmapFile(CString(fileName).Str());
    m_status = m_pixels ? Ok : FileNotFound;
}

Bitmap::Bitmap(INT width, INT height)
{
    m_pixels = orvplat::CreateColorBitmap(width, height, RGB(0, 0, 0));
    m_status = m_pixels ? Ok : InvalidParameter;
}

Status Bitmap::GetHBITMAP(const Color&, HBITMAP* out) const
{
    if (!out)
        return InvalidParameter;
    *out = m_pixels ? static_cast<HBITMAP>(::CopyImage(m_pixels, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
    return *out ? Ok : GenericError;
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    if (!image)
        return m_status = InvalidParameter;
    return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    if (!image || !image->m_pixels)
        return m_status = InvalidParameter;
    // The stretch mode belongs to the caller's DC, so it is put back after the copy. The old
    // bitmap is selected again before DeleteDC, which frees image->m_pixels for use in another DC.
    HDC mem = ::CreateCompatibleDC(m_hdc);
    HGDIOBJ old = ::SelectObject(mem, image->m_pixels);
    int mode = ::SetStretchBltMode(m_hdc, HALFTONE);
    BOOL ok = ::StretchBlt(m_hdc, x, y, width, height, mem, 0, 0, static_cast<int>(image->GetWidth()),
                           static_cast<int>(image->GetHeight()), SRCCOPY);
    ::SetStretchBltMode(m_hdc, mode);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return m_status = ok ? Ok : GenericError;
}

}  // namespace Gdiplus

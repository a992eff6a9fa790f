/*
 * Draws a bitmap from a memory DC, by plain stretching while m_transparent is CLR_INVALID and with
 * TransparentBlt once PrepareMask has set a colour. GetSize measures the current handle at each
 * draw, so LoadBitmap can swap the bitmap and leave the colour as it is.
 */
#include "framework/po/cisbitmap.h"

namespace OrvFDT {

BOOL CCISBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    return CBitmap::LoadBitmap(id);
}

void CCISBitmap::PrepareMask(COLORREF transparent, int reserved1, int reserved2)
{
    (void)reserved1;
    (void)reserved2;
    m_transparent = transparent == CLR_INVALID ? CLR_INVALID : transparent & 0x00FFFFFF;
}

CSize CCISBitmap::GetSize() const
{
    BITMAP bm{};
    if (!m_hObject || !GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

BOOL CCISBitmap::DrawTransparent(CDC* dc, int x, int y, int width, int height)
{
    const CSize size = GetSize();
    if (!dc || size.cx <= 0 || size.cy <= 0 || width < 0 || height < 0)
        return FALSE;
    const int w = width ? width : size.cx;
    const int h = height ? height : size.cy;
    CDC source;
    if (!source.CreateCompatibleDC(dc))
        return FALSE;
    HGDIOBJ old = source.SelectObject(m_hObject);
    BOOL ok;
    if (m_transparent == CLR_INVALID) {
        const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
        ok = dc->StretchBlt(x, y, w, h, &source, 0, 0, size.cx, size.cy, SRCCOPY);
        dc->SetStretchBltMode(oldMode);
    } else {
        ok = dc->TransparentBlt(x, y, w, h, &source, 0, 0, size.cx, size.cy, m_transparent);
    }
    // The bitmap must leave the memory DC before that DC is destroyed, or its handle could not be
    // deleted later.
    source.SelectObject(old);
    return ok;
}

}  // namespace OrvFDT

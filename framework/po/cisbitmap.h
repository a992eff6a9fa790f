// The framework's masked bitmap: a bitmap of the resource chain drawn with one colour (white
// on the pages and wizards) left transparent, so the page shows through it.
#pragma once

#include "platform/gdi/cdc.h"

namespace OrvFDT {

class CCISBitmap : public CBitmap {
public:
    CCISBitmap() = default;
    ~CCISBitmap() override = default;

    // Loads the bitmap of that id along the resource chain, giving up the one held before
    // (also when the id is missing: the bitmap is then empty and FALSE comes back).
    BOOL LoadBitmap(UINT id);
    // The colour that stays transparent when the bitmap is drawn; it holds for every bitmap
    // the object takes afterwards. The two further arguments are reserved (0).
    void PrepareMask(COLORREF transparent, int reserved1, int reserved2);
    // Draws at (x, y) at its natural size, or stretched to width and height when they are
    // given (a 0 keeps the natural extent). FALSE when there is nothing to draw.
    BOOL DrawTransparent(CDC* dc, int x, int y, int width, int height);
    // The bitmap's size in pixels (0 x 0 when empty).
    CSize GetSize() const;

private:
    COLORREF m_transparent = CLR_INVALID;
};

}  // namespace OrvFDT

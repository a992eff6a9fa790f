// The part of GDI+ in use: bitmaps from a bitmap handle or a file, their size, and
// drawing them on a DC. A Bitmap keeps its own copy of the pixels, so the handle it was
// made from may be deleted at once.
#pragma once

#include "platform/gdi/wingdi.h"

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

typedef DWORD ARGB;
class Color {
public:
    Color() : m_argb(0xFF000000) {}
    Color(BYTE r, BYTE g, BYTE b) : Color(255, r, g, b) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb((DWORD{a} << 24) | (DWORD{r} << 16) | (DWORD{g} << 8) | b) {}
    ARGB GetValue() const { return m_argb; }
    COLORREF ToCOLORREF() const { return RGB((m_argb >> 16) & 0xFF, (m_argb >> 8) & 0xFF, m_argb & 0xFF); }

private:
    ARGB m_argb;
};

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    UINT GetWidth() const;   // 0 when the image could not be read
    UINT GetHeight() const;  // 0 when the image could not be read
    Status GetLastStatus() const { return m_status; }

protected:
    Image() = default;
    HBITMAP m_pixels = nullptr;  // own copy
    Status m_status = GenericError;
    friend class Graphics;
};

class Bitmap : public Image {
public:
    Bitmap(HBITMAP bitmap, HPALETTE palette);
    explicit Bitmap(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(INT width, INT height);
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
    static Bitmap* FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE)
    {
        return new Bitmap(fileName, useEmbeddedColorManagement);
    }
    // A new bitmap handle of the pixels (the caller deletes it).
    Status GetHBITMAP(const Color& background, HBITMAP* out) const;
};

class Graphics {
public:
    explicit Graphics(HDC hdc) : m_hdc(hdc) {}
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status GetLastStatus() const { return m_status; }

private:
    HDC m_hdc;
    Status m_status = Ok;
};

}  // namespace Gdiplus

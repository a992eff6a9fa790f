// What the tests of the local display, alarm level and alarm mapping pages share beside the
// pages' fixture: pictures of a page shown on its own, check states, control places in the
// page's coordinates and the pixels of bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pages_fixture.h"
#include "platform/gdi/cdc.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/window.h"

namespace displaytest {

// A picture of the page and of what holds it.
inline void Picture(pagetest::PageWindow& window, const std::string& name)
{
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(window.host.m_hWnd, pagetest::PicturePath(name), &error)) << error;
}

inline HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
inline bool Checked(CWnd& page, int id) { return ::SendMessage(Control(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A control's rectangle in the page's coordinates.
inline CRect PlaceOf(CWnd& page, int id)
{
    CRect r, p;
    ::GetWindowRect(Control(page, id), &r);
    page.GetWindowRect(&p);
    r.OffsetRect(-p.left, -p.top);
    return r;
}

// The pixels of a bitmap or picture, read through a memory DC.
class Pixels {
public:
    explicit Pixels(HBITMAP bitmap, bool owned = false) : m_bitmap(bitmap), m_owned(owned)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_old = m_dc.SelectObject(bitmap);
        BITMAP bm{};
        if (bitmap && ::GetObject(bitmap, sizeof bm, &bm))
            size = CSize(bm.bmWidth, bm.bmHeight);
    }
    ~Pixels()
    {
        m_dc.SelectObject(m_old);
        if (m_owned)
            ::DeleteObject(m_bitmap);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

    CSize size{0, 0};

private:
    HBITMAP m_bitmap;
    bool m_owned;
    CDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// How many of the bitmap's non-white pixels the picture shows at (x, y), and how many there are.
inline std::pair<int, int> Matching(Pixels& picture, int x, int y, Pixels& bitmap)
{
    int same = 0, total = 0;
    for (int by = 0; by < bitmap.size.cy; ++by)
        for (int bx = 0; bx < bitmap.size.cx; ++bx) {
            const COLORREF c = bitmap.At(bx, by);
            if (c == RGB(255, 255, 255))
                continue;
            ++total;
            same += picture.At(x + bx, y + by) == c;
        }
    return {same, total};
}

}  // namespace displaytest

// What the tests of the local display, alarm level and alarm mapping pages share: a page shown
// on its own as the page host shows it (its template a child of a host window, then filled,
// its element table reset and activated), pictures of it, and the pixels of bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/po/dtmpopropertypage.h"
#include "platform/gdi/cdc.h"
#include "platform/gdi/orvgdi.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

namespace displaytest {

inline std::string PicturePath(const std::string& name)
{
    const std::filesystem::path folder(ORV_PICTURES_DIR);
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// The window that holds the page; it keeps the help requests that reach it. Declare it before
// the page.
class PageHostWindow : public CWnd {
public:
    PageHostWindow() { EXPECT_TRUE(CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 560, 360, nullptr, nullptr)); }
    ~PageHostWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    // The page's window only: its own start runs, nothing is filled.
    bool Create(OrvFDT::DTMPOPropertyPage& page, UINT dlgId)
    {
        HINSTANCE holder = nullptr;
        const orvplat::DialogTemplate* t = orvplat::FindDialogTemplateInChain(MAKEINTRESOURCE(dlgId), &holder);
        if (!t)
            return false;
        orvplat::DialogTemplate child = *t;
        child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE;
        return page.CreateIndirect(child, this, holder) && page.m_hWnd;
    }
    bool Show(OrvFDT::DTMPOPropertyPage& page, UINT dlgId)
    {
        if (!Create(page, dlgId))
            return false;
        page.SetValues();
        page.ResetPageParamIcon();
        page.OnSetActive();
        return true;
    }
    void Picture(const std::string& name)
    {
        std::string error;
        EXPECT_TRUE(orvplat::RenderWindowPng(m_hWnd, PicturePath(name), &error)) << error;
    }

    int helpRequests = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HELP) {
            ++helpRequests;
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
inline std::string Text(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.GetString();
}
inline bool Visible(CWnd& page, int id) { return ::IsWindowVisible(Control(page, id)) != FALSE; }
inline bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(Control(page, id)) != FALSE; }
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

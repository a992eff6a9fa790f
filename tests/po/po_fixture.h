// Shared pieces of the page and view base tests: test dialog templates, a window that hosts
// pages and views standalone, the device document's block-mode checks and the build tree's
// picture folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/po/dtmpopropertypage.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogtemplate.h"
#include "tests/comm/comm_fixture.h"

namespace potest {

inline orvplat::DialogItem Item(const char* cls, int id, const char* text, DWORD style, short x, short y, short cx,
                                short cy)
{
    orvplat::DialogItem item;
    item.className = cls;
    item.id = id;
    item.text = text;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// A change-mark icon beside a control; hidden until there is a mark to show.
inline orvplat::DialogItem Mark(int id, short x, short y)
{
    orvplat::DialogItem item = Item("static", id, "", SS_ICON, x, y, 10, 10);
    item.style &= ~WS_VISIBLE;
    return item;
}

// A window that holds a page standalone, as the page host's page area does.
class PageHost {
public:
    explicit PageHost(int width = 400, int height = 240)
    {
        EXPECT_TRUE(window.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr));
    }
    ~PageHost()
    {
        if (window.m_hWnd)
            window.DestroyWindow();
    }
    CWnd window;
};

// The transmitter document's block-mode checks, which the device module supplies: a block
// passes when its target mode is one of the modes named.
class BlockModeDoc : public OrvFDT::FDTXmtrDoc {
public:
    bool CheckFBlockMode(int block, CString mode) override
    {
        CString name, target;
        name.Format("Block[%d].MODE_BLK.Target", block);
        if (!GetStringVariable(name, target))
            return false;
        target.Remove(' ');
        return ("|" + target + "|").Find("|" + mode + "|") >= 0;
    }
    bool CheckFBlockGroupMode(CString list) override
    {
        CStringArray parts;
        OrvFDT::ParseTildeString(list, parts);
        bool all = true;
        for (INT_PTR i = 0; i + 1 < parts.GetSize(); i += 2) {
            const int block = parts[i] == "RB" ? 1 : parts[i] == "TB" ? 2 : parts[i] == "AI" ? 3 : 0;
            all = CheckFBlockMode(block, parts[i + 1]) && all;
        }
        return all;
    }
};

// Where the tests leave their pictures: the build tree's pictures/ folder.
inline std::string PicturePath(const std::string& name)
{
    const std::filesystem::path folder(ORV_PICTURES_DIR);
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace potest

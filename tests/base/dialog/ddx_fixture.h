// The dialog of edits on a document whose presentation object shows the refusals in the
// frame's user dialog, answered by a user agent that keeps what it was shown.
#pragma once

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/win32/useragent.h"

namespace ddxtest {

using dialogtest::kEdit;
using dialogtest::kSecond;
using dialogtest::kThird;
using dialogtest::Members;
using dialogtest::Msg;

// A frame dialog without a window or a tree: the presentation object a document reaches
// with GetPO. Without a frame's container its user dialog goes to the user agent.
class CEmptyFrameDialog : public OrvFDT::DTMPOStyleGuideDlg {
public:
    // the shell's part
    void OnDTMPOPrepare() override {}
    bool IsControlWindow() override { return false; }
    HWND GetControlItem(int) override { return nullptr; }
    IUnknown* GetUnknown() override { return nullptr; }
    CComModule* GetModule() override { return nullptr; }
    OrvFDT::ResourceManager* GetResourceManager() override { return nullptr; }
    bool LoadResourceDLLs(LONG, bool) override { return false; }
    void NotifyText(CString) override {}
    // slots 41 to 50
    HWND OnDTMPOGetWindow() override { return nullptr; }
    bool OnDTMPOGetHeader(HBITMAP&, CString&, CString&, CString&) override { return false; }
    bool OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap&) override { return false; }
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap&) override { return false; }
    bool OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap&) override { return false; }
    void OnDTMPOCreatePage(int, CPropertyPage*& page, int&) override { page = nullptr; }
    int OnDTMPOBuildTree(bool, bool, bool) override { return 0; }
    int OnDTMPOUpdateTree(bool, bool, bool, bool*) override { return 0; }
    bool OnDTMPOCreateView(int) override { return false; }
    void OnDTMPORequest(int, OrvFDT::RequestRecord*) override {}
};

// Keeps the messages of the frame's user dialog.
class DialogAgent : public orvplat::UserAgent {
public:
    int UserDialog(const orvplat::UserDialogRequest& request) override
    {
        shown.push_back(request.text);
        kinds.push_back(request.kind);
        return 1;
    }
    std::vector<std::string> shown;
    std::vector<int> kinds;
};

class DdxTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        dialogtest::DialogTest::SetUp();
        doc.ConnectDTMPO(&po);
    }

    // What the user dialog showed since the last ClearShown; every one a message (kind 0).
    std::vector<std::string> Shown()
    {
        for (int kind : agent.kinds)
            EXPECT_EQ(kind, 0);
        return agent.shown;
    }
    void ClearShown()
    {
        agent.shown.clear();
        agent.kinds.clear();
    }

    DialogAgent agent;
    orvplat::ScopedUserAgent agentScope{agent};
    CEmptyFrameDialog po;
    OrvFDT::FDTXmtrDoc doc;
};

}  // namespace ddxtest

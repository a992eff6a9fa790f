// A presentation object's frame dialog without a window or a tree, and a user agent that keeps
// what the frame's user dialog showed: for tests of what a document tells through its
// presentation object.
#pragma once

#include <string>
#include <vector>

#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/win32/useragent.h"

namespace orvtest {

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

}  // namespace orvtest

// The frame's scripted clicks on a modal dialog that starts itself with a short timer: the
// click waits until the dialog has started, as a person would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/host/frameagent.h"
#include "frame/host/userscript.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/msgmap.h"
#include "platform/win32/clock.h"
#include "platform/win32/dialogtemplate.h"

namespace {

constexpr int kGo = 13001;

orvplat::DialogTemplate StartingTemplate()
{
    orvplat::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 80;
    t.caption = "Starting";
    orvplat::DialogItem go;
    go.className = "button";
    go.id = kGo;
    go.text = "Go";
    go.style = WS_VISIBLE | WS_TABSTOP;
    go.x = 10;
    go.y = 50;
    go.cx = 50;
    go.cy = 14;
    t.items.push_back(go);
    return t;
}

// Starts its run 100 ms after it opens; Go closes it with IDOK and notes whether the run
// had begun.
class StartingDialog : public CDialog {
public:
    explicit StartingDialog(const orvplat::DialogTemplate& t) { InitModalIndirect(&t); }
    bool started = false;
    bool clickedBeforeStart = false;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 100, nullptr);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        KillTimer(id);
        started = true;
    }
    afx_msg void OnGo()
    {
        clickedBeforeStart = !started;
        EndDialog(IDOK);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StartingDialog, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(kGo, &StartingDialog::OnGo)
END_MESSAGE_MAP()

TEST(FrameAgent, AScriptedClickWaitsForTheTimersADialogSetAsItOpened)
{
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scopedClock(clock);
    orvframe::UserScript script;
    ASSERT_TRUE(script.Add("button:13001"));
    std::vector<std::string> notes;
    orvframe::FrameAgent agent([&notes](const std::string& line) { notes.push_back(line); }, &script);
    orvplat::ScopedUserAgent scoped(agent);

    const orvplat::DialogTemplate t = StartingTemplate();
    StartingDialog dialog(t);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.started);
    EXPECT_FALSE(dialog.clickedBeforeStart);
    EXPECT_GE(clock.MonotonicMs(), 100u);
    EXPECT_LT(clock.MonotonicMs(), 1000u);
    EXPECT_TRUE(script.Unused().empty());
}

}  // namespace

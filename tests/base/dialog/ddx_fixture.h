// The dialog of edits on a document whose presentation object shows the refusals in the
// frame's user dialog, answered by a user agent that keeps what it was shown.
#pragma once

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "framework/document/fdtxmtrdoc.h"
#include "tests/support/framedialog.h"

namespace ddxtest {

using dialogtest::kEdit;
using dialogtest::kSecond;
using dialogtest::kThird;
using dialogtest::Members;
using dialogtest::Msg;

using orvtest::CEmptyFrameDialog;
using orvtest::DialogAgent;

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

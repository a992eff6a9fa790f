/*
 * Checks how questions meant for a user (message boxes, file and print dialogs, help, popup menus)
 * are answered through a replaceable UserAgent. Without an agent each question tried gets a fixed
 * answer and a log line. With one installed by ScopedUserAgent, the request goes to the agent, and
 * its answer is checked or completed before the caller sees it. The agents here return prepared
 * answers and record what they were asked.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

#include "platform/win32/menu.h"
#include "platform/win32/useragent.h"
#include "winhelpers.h"

namespace {

class UserAgentTest : public wintest::WinTest {};

TEST_F(UserAgentTest, WithoutAnAgentEveryQuestionGetsTheSafeAnswerAndOneLogLine)
{
    wintest::Recorder owner;
    // Serves as the initial name and as the output buffer; a cancelled dialog must leave it as it
    // is, which is checked after the loop.
    char file[MAX_PATH] = "*.trd";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT asks for the default printer without showing a dialog, and PD_RETURNDC for
    // a device context on it.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 2300, "All");

    // The question is a function, not a stored result, so it runs inside the loop while its own
    // log capture is active. Results are brought to long to share one table.
    struct Case {
        const char* what;
        std::function<long()> ask;
        long expected;
    } cases[] = {
        {"message box OK", [] { return MessageBox(nullptr, "Open file failed!", "x", MB_OK); }, IDOK},
        {"message box yes/no", [] { return MessageBox(nullptr, "Overwrite?", "x", MB_YESNO | MB_ICONQUESTION); }, IDNO},
        {"message box OK/cancel", [] { return MessageBox(nullptr, "Go on?", "x", MB_OKCANCEL); }, IDCANCEL},
        {"message box abort/retry", [] { return MessageBox(nullptr, "Write failed", "x", MB_ABORTRETRYIGNORE); }, IDABORT},
        {"open file", [&] { return static_cast<long>(GetOpenFileName(&ofn)); }, FALSE},
        // The one question answered otherwise: print jobs go to the default printer.
        {"print defaults", [&] {
             const BOOL ok = PrintDlg(&pd);
             // The device context belongs to the caller, so it is deleted here; the case counts as
             // answered only if there was one to delete.
             const bool dc = pd.hDC && DeleteDC(pd.hDC);
             return static_cast<long>(ok && dc);
         }, TRUE},
        {"user dialog yes/no", [] { return static_cast<long>(orvplat::UserDialog("", "Download?", 1)); }, 0},
        {"help", [&] { return static_cast<long>(WinHelp(owner.hwnd(), "orvfdt.hlp", HELP_CONTEXT, 0x20409)); }, FALSE},
        {"popup menu", [&] { return static_cast<long>(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd(), nullptr)); }, 0},
    };
    for (const Case& c : cases) {
        // One capture for each question, so that a count of 1 means this question logged exactly
        // once.
        orvplat::ScopedLogCapture log;
        EXPECT_EQ(c.ask(), c.expected) << c.what;
        EXPECT_EQ(log.Lines(), 1) << c.what << ": " << log.Text();
    }
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // a cancel is no failure
    EXPECT_STREQ(file, "*.trd");
    // A chosen command could arrive as a posted message, so the queue is emptied before checking
    // that the owner got none.
    orvplat::PumpUntilIdle();
    EXPECT_TRUE(owner.Codes(2300).empty());
    DestroyMenu(menu);
}

// An agent that answers file dialogs from a script and records what it was asked.
class FileAgent : public orvplat::UserAgent {
public:
    // Returns the same answer until the test changes it, and keeps every request so that flags,
    // name and filters can be compared.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    // Saving over an existing file may ask through this box. The default answer, IDNO, refuses the
    // overwrite.
    int MessageBox(const orvplat::MessageBoxRequest& request) override
    {
        boxes.push_back(request.text);
        return boxAnswer;
    }
    orvplat::FileDialogAnswer answer;
    int boxAnswer = IDNO;
    std::vector<orvplat::FileDialogRequest> requests;
    std::vector<std::string> boxes;
};

struct TempFile {
    TempFile()
    {
        // mkstemps writes the generated name into this text, so it must be an array and not a
        // pointer to a literal.
        char t[] = "/tmp/orvuaXXXXXX.CAL";
        // The 4 is the length of ".CAL", which stays behind the replaced X characters. The call
        // also creates the file, which the tests for existing files rely on.
        const int fd = mkstemps(t, 4);
        ::close(fd);
        path = t;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

// Runs the open or the save dialog with the given settings. The size is passed separately because
// file is only a pointer here, and because one test claims a given size to force an overflow.
bool Ask(bool open, DWORD flags, const char* defExt, char* file, DWORD size)
{
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    // Pairs of label and pattern, each ended by a null character, with an empty string closing the
    // list; this is one pair, so one filter reaches the agent.
    ofn.lpstrFilter = "Fingerprint Files (*.CAL)\0*.cal\0\0";
    ofn.lpstrDefExt = defExt;
    ofn.lpstrTitle = "Save Sheet";
    ofn.Flags = flags;
    return open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
}

TEST_F(UserAgentTest, FileDialogsPassTheFlagsAsGivenAndCheckTheAnswer)
{
    FileAgent agent;
    orvplat::ScopedUserAgent scope(agent);
    TempFile existing;
    const std::string bare = existing.path.substr(0, existing.path.size() - 4);  // without ".CAL"
    char file[MAX_PATH];

    std::strcpy(file, "123456.cal");
    // The agent accepts and gives the path without its extension. That file does not exist under
    // the bare name, so OFN_FILEMUSTEXIST can only be met once CAL has been added.
    agent.answer = {true, bare, 0};
    EXPECT_TRUE(Ask(true, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, "CAL", file, sizeof file));
    EXPECT_EQ(agent.requests.back().flags,
              static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(agent.requests.back().initialName, "123456.cal");
    ASSERT_EQ(agent.requests.back().filters.size(), 1u);
    EXPECT_EQ(agent.requests.back().filters[0].second, "*.cal");
    EXPECT_EQ(file, existing.path);  // the default extension goes onto a bare name

    // A file that must exist but does not is a cancel, not a failure.
    agent.answer = {true, existing.path + ".missing", 0};
    // No default extension here, so the path is checked as the agent gave it.
    EXPECT_FALSE(Ask(true, OFN_FILEMUSTEXIST, nullptr, file, sizeof file));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Saving over a file asks only when the caller asked for the prompt.
    agent.answer = {true, existing.path, 0};
    EXPECT_TRUE(Ask(false, OFN_HIDEREADONLY, nullptr, file, sizeof file));
    EXPECT_TRUE(agent.boxes.empty());
    EXPECT_FALSE(Ask(false, OFN_OVERWRITEPROMPT, nullptr, file, sizeof file));
    // Exactly one box in total, so the save without the prompt flag asked nothing.
    ASSERT_EQ(agent.boxes.size(), 1u);
    EXPECT_NE(agent.boxes[0].find("already exists"), std::string::npos);
    agent.boxAnswer = IDYES;
    EXPECT_TRUE(Ask(false, OFN_OVERWRITEPROMPT, nullptr, file, sizeof file));

    // Failures leave their code for CommDlgExtendedError.
    agent.answer = {false, "", FNERR_INVALIDFILENAME};
    EXPECT_FALSE(Ask(false, 0, "txt", file, sizeof file));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_INVALIDFILENAME));
    // 5 + 300 = 305 characters cannot fit the 256 given as the buffer size, so the call fails
    // although the agent accepted.
    agent.answer = {true, "/tmp/" + std::string(300, 'x'), 0};
    EXPECT_FALSE(Ask(false, 0, nullptr, file, 256));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

class RecordingAgent : public orvplat::UserAgent {
public:
    // Returning true reports the request as handled, which makes WinHelp succeed.
    bool Help(const orvplat::HelpRequest& request) override
    {
        help.push_back(request);
        return true;
    }
    // IDYES whatever the buttons are, which makes it an unfitting answer for the retry/cancel box
    // at the end of the test.
    int MessageBox(const orvplat::MessageBoxRequest&) override { return IDYES; }
    int UserDialog(const orvplat::UserDialogRequest& request) override { return request.kind == 1 ? 1 : 0; }
    void CursorChanged(HCURSOR, const char* name) override { cursors.push_back(name); }
    std::vector<orvplat::HelpRequest> help;
    std::vector<std::string> cursors;
};

TEST_F(UserAgentTest, HelpRequestsAndCursorChangesReachTheAgent)
{
    RecordingAgent agent;
    orvplat::ScopedUserAgent scope(agent);
    wintest::Recorder page;
    EXPECT_TRUE(WinHelp(page.hwnd(), "C:\\help\\orvfdt.hlp", HELP_CONTEXTPOPUP, 1));
    ASSERT_EQ(agent.help.size(), 1u);
    // The path arrives as the caller wrote it, with drive and backslashes.
    EXPECT_EQ(agent.help[0].file, "C:\\help\\orvfdt.hlp");
    EXPECT_EQ(agent.help[0].command, static_cast<UINT>(HELP_CONTEXTPOPUP));
    EXPECT_EQ(agent.help[0].data, 1u);
    EXPECT_EQ(orvplat::UserDialog("", "Continue?", 1), 1);

    // The history outlives a test; without clearing it, the front entry could come from an earlier
    // cursor change.
    orvplat::ClearCursorHistory();
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR previous = SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    // Puts the earlier cursor back, which may be recorded as a further change. The checks
    // therefore look at the front entry, the first one, and not at the last.
    SetCursor(previous);
    EXPECT_EQ(agent.cursors.front(), "IDC_WAIT");
    EXPECT_EQ(orvplat::CursorHistory().front(), "IDC_WAIT");

    // An answer that is not one of the box's buttons becomes the safe one.
    orvplat::ScopedLogCapture log;
    // The agent says IDYES, but the box has only Retry and Cancel, so the caller gets IDCANCEL and
    // the mismatch is logged.
    EXPECT_EQ(MessageBox(nullptr, "Retry?", "x", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_TRUE(log.Contains("does not fit its buttons"));
}

}  // namespace

// The factory access-code wizard on a page of its own, its codes from the installation's
// registry manager: the file it writes byte for byte, the save dialog it asks, an existing file
// replaced only when the engineer says so, nothing written when the dialog is cancelled or
// when there are no codes; and the step machine's accessors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/wizards/FacAccessCodeGenerate.h"
#include "platform/com/cocreate.h"
#include "tests/base/wizards/wizard_fixture.h"
#include "tests/support/registrymanager.h"

namespace {

using namespace wiztest;

// The engineer: answers the save dialog and the question before a file is replaced.
class FileAgent : public Agent {
public:
    // The path decides the answer: a non-empty one is chosen, an empty one means the dialog was
    // cancelled.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        files.push_back(request);
        return orvplat::FileDialogAnswer{!path.empty(), path, 0};
    }
    // Every box gets the same answer, and its text is kept, so error messages land in boxes next
    // to the question about replacing.
    int MessageBox(const orvplat::MessageBoxRequest& request) override
    {
        boxes.push_back(request.text);
        return replace ? IDYES : IDNO;
    }
    std::string path;
    bool replace = true;
    std::vector<orvplat::FileDialogRequest> files;
    std::vector<std::string> boxes;
};

class AccessCodeTest : public WizardTest {
protected:
    void SetUp() override
    {
        // The registry setup is a member and exists before SetUp runs, so its folder can be used
        // here. The codes get a subfolder of their own, which lets Files list just what the wizard
        // left.
        WizardTest::SetUp();
        folder = std::filesystem::path(registry.dir) / "codes";
        std::filesystem::create_directories(folder);
        file.path = (folder / "password.txt").string();
    }
    // The installation's factory-tool access code.
    void SetCode(const char* code)
    {
        // Stores the code through the registered COM object, the way an installation keeps it, so
        // a test must call this before it starts the wizard.
        CLSID clsid{};
        CComPtr<IRegistryManager2> manager;
        ASSERT_EQ(CLSIDFromProgID(u"OrvFDTCOM_3l.RegistryManager2", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistryManager2,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        ASSERT_EQ(manager->SetFToolAccess(CComBSTR(code)), S_OK);
    }
    // With hosted false the wizard gets no frame dialog and therefore no codes.
    CFacAccessCodeGenerate* Start(bool hosted = true)
    {
        auto* w = Open<CFacAccessCodeGenerate>();
        if (hosted)
            w->SetStyleGuideDlg(&frameDialog);
        return w;
    }
    static std::string Read(const std::filesystem::path& p)
    {
        // Binary, so that the carriage returns stay visible to the byte-for-byte comparison.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Files() const
    {
        // Directory order is not defined; that does no harm while at most one file is expected.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }

    orvtest::RegistryManagerSetup registry;
    FileAgent file;
    // Comes after file, so the agent is uninstalled before it is destroyed.
    orvplat::ScopedUserAgent fileScope{file};
    std::filesystem::path folder;
};

TEST_F(AccessCodeTest, ThePromptWaitsWithoutCancelAndHelpThenTheFileHoldsBothCodes)
{
    SetCode("7Q4-XK2-9ZA");
    CFacAccessCodeGenerate* w = Start();
    EXPECT_FALSE(Visible(IDCANCEL));
    EXPECT_FALSE(Visible(idcHelp));
    EXPECT_EQ(Shown(), Text(35004));
    // The dialog must not open before the engineer has pressed Continue.
    EXPECT_TRUE(file.files.empty());
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(w->m_hWnd, std::string(ORV_PICTURES_DIR) + "/accesscode.png", &error))
        << error;

    ASSERT_TRUE(Continue());
    ASSERT_EQ(file.files.size(), 1u);
    const orvplat::FileDialogRequest& asked = file.files[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.initialName, "password");
    EXPECT_EQ(asked.defExt, "TXT");
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"Text-Files (*.TXT)", "*.txt"}));
    EXPECT_EQ(Read(file.path), "Password for factory tool access:\r\n7Q4-XK2-9ZA (external)\r\n7Q4-XK2-9ZA (internal)\r\n");
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    // Lists the whole folder, so anything left beside the finished file would fail here.
    EXPECT_EQ(Files(), std::vector<std::string>{"password.txt"}) << "no temporary file is left";
    // Looks for the first characters of the code in every text the wizard has shown, not just the
    // last.
    for (const std::string& s : agent.shown)
        EXPECT_EQ(s.find("7Q4"), std::string::npos) << "the code is never shown";
}

TEST_F(AccessCodeTest, ALongCodeKeepsItsWholeLine)
{
    // 120 characters, far longer than an ordinary code, to show that neither line is cut.
    const std::string code(120, 'K');
    SetCode(code.c_str());
    Start();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Read(file.path),
              "Password for factory tool access:\r\n" + code + " (external)\r\n" + code + " (internal)\r\n");
}

TEST_F(AccessCodeTest, AnExistingFileIsReplacedOnlyWhenTheEngineerSaysSo)
{
    SetCode("ABC123");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the wizard looks.
    std::ofstream(file.path, std::ios::binary) << "old";
    file.replace = false;
    Start();
    ASSERT_TRUE(Continue());
    ASSERT_EQ(file.boxes.size(), 1u) << "asked before the file is replaced";
    EXPECT_EQ(Read(file.path), "old");
    // Declining is no error: the wizard ends on the same page as after a written file.
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    Close();

    file.replace = true;
    Start();
    ASSERT_TRUE(Continue());
    // The boxes of both runs add up: one question from the first and one from this.
    EXPECT_EQ(file.boxes.size(), 2u);
    EXPECT_EQ(Read(file.path), "Password for factory tool access:\r\nABC123 (external)\r\nABC123 (internal)\r\n");
}

TEST_F(AccessCodeTest, NothingIsWrittenWhenTheDialogIsCancelledOrThereAreNoCodes)
{
    SetCode("ABC123");
    file.path.clear();  // cancelled
    Start();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    EXPECT_TRUE(Files().empty());
    Close();

    // Without the frame dialog there are no codes: no file, not even an empty one, and the
    // page says why.
    file.path = (folder / "password.txt").string();
    Start(false);
    ASSERT_TRUE(Continue());
    // Unlike a cancelled dialog, missing codes count as an error and bring up text 190.
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(Shown(), Text(190));
    EXPECT_TRUE(Files().empty());
    Close();

    // The installation keeps no code: the same.
    SetCode("");
    Start();
    ASSERT_TRUE(Continue());
    EXPECT_EQ(Shown(), Text(190));
    EXPECT_TRUE(Files().empty());
}

TEST_F(AccessCodeTest, AFileThatCannotBeCreatedIsSaidInAMessageBox)
{
    SetCode("ABC123");
    // Opening a path for writing fails when a folder has that name.
    std::filesystem::create_directories(file.path);  // a folder where the file should be
    Start();
    ASSERT_TRUE(Continue());
    ASSERT_FALSE(file.boxes.empty());
    // Only the last box is compared, since the question about replacing may come before it.
    EXPECT_EQ(file.boxes.back(), "Open file failed!");
    EXPECT_EQ(Shown(), "The wizard can be left now.");
    EXPECT_TRUE(std::filesystem::is_directory(file.path));
}

TEST_F(AccessCodeTest, TheStepMachineAccessorsWorkOnTheWizardsDocumentAndStep)
{
    // Built directly on the document, without Open, because the accessors need no page. The step
    // starts at 1, so adding 3 gives 4 and taking 2 away gives 2.
    CFacAccessCodeGenerate wizard(&doc);
    EXPECT_EQ(wizard.GetWizDocument(), &doc);
    EXPECT_EQ(wizard.GetWizView(), &doc);
    EXPECT_EQ(wizard.GetCurStep(), 1);
    wizard.IncCurStep(3);
    EXPECT_EQ(wizard.GetCurStep(), 4);
    wizard.DecCurStep(2);
    EXPECT_EQ(wizard.GetCurStep(), 2);
    wizard.SetRepeatStep(1);
    EXPECT_EQ(wizard.GetRepeatStep(), 1);
}

}  // namespace

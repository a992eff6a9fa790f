// The interface test page as the tests' presentation object shows it (item 7) on the
// product's DTM: the interfaces and methods offered, the requests prepared from the templates
// the registry manager's installation ships, a request read from a chosen file, and Send
// through the presentation object's test entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/pages/InterfaceTestPage.h"
#include "platform/com/registry.h"
#include "tests/po/hosted_po.h"
#include "tests/po/po_fixture.h"

namespace {

constexpr int kRequest = 2253;
constexpr int kResponse = 2254;
constexpr int kInterfaces = 2255;
constexpr int kMethods = 2256;
constexpr int kBrowse = 2257;
constexpr int kSend = 2804;

// Answers the page's file dialog with whatever the test left in file and keeps a copy of the
// request, so a test can check what was asked as well as what the answer led to. An answer built
// without arguments stands for a cancelled dialog.
class FileAgent : public potest::RecordingAgent {
public:
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        files.push_back(request);
        return file;
    }
    orvplat::FileDialogAnswer file;
    std::vector<orvplat::FileDialogRequest> files;
};

std::string ReadFile(const std::string& path)
{
    // Read in binary so that line breaks arrive as stored; a file that cannot be opened gives an
    // empty string, which Shipped reports as a failure.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A template as the installation ships it, without what follows its closing tag.
std::string Shipped(const char* name)
{
    std::string text = ReadFile(std::string(PRODUCT_MODULES) + "/OrvFDT/XML/Templates/" + name);
    EXPECT_FALSE(text.empty()) << name;
    // The page shows a template up to its last bracket, so the expected text is cut the same way:
    // in "<FDT/>" followed by a line break the bracket is at 5 and six characters stay. Without a
    // bracket npos + 1 wraps to 0 and the text is empty.
    return text.substr(0, text.rfind('>') + 1);
}

class InterfaceTest : public potest::HostedPO {
protected:
    void OpenPage()
    {
        Open(false);
        // An ASSERT inside a helper ends that helper alone, so the failure is looked up here
        // before po is used; the tests do the same after OpenPage.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(po->SelectItem(7));
        page = dynamic_cast<CInterfaceTestPage*>(po->OnGetCurrentPage());
        ASSERT_TRUE(page);
    }
    std::vector<std::string> Entries(int combo) const
    {
        std::vector<std::string> entries;
        HWND w = Control(combo);
        const int n = static_cast<int>(::SendMessage(w, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            ::SendMessage(w, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    // The whole text of an edit (the fixture's Text reads at most 255 characters).
    std::string EditText(int id) const
    {
        HWND w = Control(id);
        // One character more than the length leaves room for the terminator GetWindowText writes;
        // the resize to the count it returns then takes the terminator off. Five characters of
        // text use a buffer of six and come back as five.
        std::string text(static_cast<size_t>(::GetWindowTextLength(w)) + 1, '\0');
        text.resize(static_cast<size_t>(::GetWindowText(w, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    void Select(int combo, int index)
    {
        ASSERT_TRUE(orvplat::user::SelectCombo(Control(combo), index));
        // Pumping lets what the selection set off finish before the caller reads the method list
        // or the request.
        orvplat::PumpUntilIdle();
    }
    void Click(int id)
    {
        ASSERT_TRUE(orvplat::user::Click(Control(id)));
        orvplat::PumpUntilIdle();
    }
    // Goes before OpenPage where a test needs it, because opening already prepares the first
    // interface's request from this folder. The files themselves lie in its Templates subfolder.
    void SetTemplateFolder(const std::string& folder)
    {
        ASSERT_EQ(orvplat::RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Orvelle Halvern\\OrvFDT", "XMLOrvFDTPath", folder),
                  ERROR_SUCCESS);
    }

    // Declared ahead of the scope that refers to it, so it is built first and outlives that scope.
    FileAgent fileAgent;
    orvplat::ScopedUserAgent scopedFileAgent{fileAgent};
    CInterfaceTestPage* page = nullptr;
};

TEST_F(InterfaceTest, EachInterfaceOffersItsMethodsAndTheirRequestsComeFromTheShippedTemplates)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> interfaces = Entries(kInterfaces);
    ASSERT_EQ(interfaces.size(), 17u);
    EXPECT_EQ(interfaces.front(), "IDtm");
    EXPECT_EQ(interfaces[9], "IDtmParameter");
    EXPECT_EQ(interfaces.back(), "IFdtFunctionBlockData");
    // Opened on the first interface, with its method's request prepared.
    EXPECT_EQ(Entries(kMethods), std::vector<std::string>{"GetFunctions"});
    EXPECT_EQ(EditText(kRequest), Shipped("FDTOperationPhaseTemplate.xml"));

    // The order mixes interfaces with and without methods, so a list or request left over from the
    // one before would show: 2 fills both, 16 must empty them again, and 5 fills them once more.
    const struct {
        int index;
        std::vector<std::string> methods;
        const char* file;  // null: no request
    } cases[] = {
        {9, {}, nullptr},
        {2, {"GetActiveXGuid", "GetActiveXProgId"}, "DTMFunctionCallTemplate.xml"},
        {16, {}, nullptr},
        {5, {"GetDocumentation"}, "DTMFunctionCallTemplate.xml"},
        {1, {"GetInformation"}, "DTMInformationTemplate.xml"},
        {3, {}, nullptr},
    };
    for (const auto& c : cases) {
        Select(kInterfaces, c.index);
        EXPECT_EQ(Entries(kMethods), c.methods) << interfaces[c.index];
        // An empty list has no selection, which the combo box reports as CB_ERR; otherwise the
        // first method is selected without the test touching the list.
        EXPECT_EQ(::SendMessage(Control(kMethods), CB_GETCURSEL, 0, 0), c.methods.empty() ? CB_ERR : 0);
        EXPECT_EQ(EditText(kRequest), c.file ? Shipped(c.file) : std::string()) << interfaces[c.index];
    }
    Select(kInterfaces, 2);
    Select(kMethods, 1);
    EXPECT_EQ(EditText(kRequest), Shipped("DTMFunctionCallTemplate.xml"));
}

TEST_F(InterfaceTest, SendShowsWhatTheBusinessObjectAnswersTheRequest)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    Select(kInterfaces, 1);
    Click(kSend);
    const std::string information = EditText(kResponse);
    EXPECT_NE(information.find("<DtmInformation"), std::string::npos) << information;
    EXPECT_NE(information.find("busCategory"), std::string::npos) << information;
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), potest::PicturePath("base_interfacetestpage.png"), &error))
        << error;

    // The function of the template (2) is the main operation, with its presentation object.
    Select(kInterfaces, 2);
    Select(kMethods, 1);
    Click(kSend);
    EXPECT_EQ(EditText(kResponse), bo->OnDTMBOGetActiveXProgId(2).Str());
    Select(kInterfaces, 0);
    Click(kSend);
    EXPECT_NE(EditText(kResponse).find("Main Operation"), std::string::npos) << EditText(kResponse);

    // An interface without methods asks for nothing the business object knows; its answer says so.
    Select(kInterfaces, 9);
    ::SetDlgItemText(page->m_hWnd, kResponse, "old answer");
    Click(kSend);
    EXPECT_NE(EditText(kResponse), "old answer");
}

TEST_F(InterfaceTest, ATemplateIsCutAfterItsLastClosingBracket)
{
    SetTemplateFolder(product.dir);
    std::filesystem::create_directories(product.dir + "/Templates");
    // This one template is enough: the page opens on the first interface, which needs another
    // file, and shows an empty request rather than failing.
    WriteFile(product.dir + "/Templates/DTMInformationTemplate.xml", "<?xml version=\"1.0\"?>\r\n<FDT/>\r\n");
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(EditText(kRequest), "") << "no operation-phase template in the folder";
    Select(kInterfaces, 1);
    EXPECT_EQ(EditText(kRequest), "<?xml version=\"1.0\"?>\r\n<FDT/>");

    // The last bracket decides, not the first: "<a>x</a>  and words after it" has its last one at
    // 7, so eight characters stay. An empty file gives an empty text.
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"<a/>\r\n", "<a/>"},
        {"<a>x</a>  and words after it", "<a>x</a>"},
        {"no bracket", "n"},
        {">", ">"},
        {"", ""},
    };
    const std::string path = product.dir + "/chosen.xml";
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(page->getStringFromFile(path.c_str(), true).Str(), c.text) << c.bytes;
    }
    EXPECT_EQ(page->getStringFromFile((product.dir + "/missing.xml").c_str(), true).Str(), "");
}

TEST_F(InterfaceTest, WithoutTheRegistryManagerNoTemplateIsRead)
{
    // The manager is taken out of the registry before the page opens, because the page looks for a
    // template on opening. The methods are still listed, so they do not depend on it; the request
    // alone stays empty.
    ASSERT_EQ(orvtest::CallEntry((std::string(PRODUCT_MODULES) + "/OrvFDTCOM_3l.so").c_str(), "DllUnregisterServer"),
              S_OK);
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    Select(kInterfaces, 1);
    EXPECT_EQ(Entries(kMethods), std::vector<std::string>{"GetInformation"});
    EXPECT_EQ(EditText(kRequest), "");
}

TEST_F(InterfaceTest, BrowseReadsAnExistingFileAsTheRequest)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = product.dir + "/request.xml";
    WriteFile(path, "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><OperationPhase phase=\"fdtRuntime\"/></FDT>\n\n");
    fileAgent.file = orvplat::FileDialogAnswer{true, path, 0};
    Click(kBrowse);
    ASSERT_EQ(fileAgent.files.size(), 1u);
    // A reference into files: the next dialog appends to that vector and may move its elements, so
    // the checks on asked come before the second Browse.
    const orvplat::FileDialogRequest& asked = fileAgent.files.back();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.defExt, "XML");
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST));
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"XML-Files (*.XML)", "*.XML"}));
    EXPECT_NE(asked.initialName.find("FDTOperationPhaseTemplate.xml"), std::string::npos)
        << "the file read last is offered: " << asked.initialName;
    EXPECT_EQ(EditText(kRequest), "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><OperationPhase phase=\"fdtRuntime\"/></FDT>");

    Click(kSend);
    EXPECT_NE(EditText(kResponse).find("Main Operation"), std::string::npos) << EditText(kResponse);

    // Cancelled: the request stays; the file read last is offered next time.
    fileAgent.file = orvplat::FileDialogAnswer{};
    Click(kBrowse);
    ASSERT_EQ(fileAgent.files.size(), 2u);
    // The first dialog offered the template read on opening; reading the chosen file has since
    // replaced that name.
    EXPECT_EQ(fileAgent.files.back().initialName, path);
    EXPECT_EQ(EditText(kRequest), "<FDT xmlns=\"urn:orvfdt:fdt:dtm-functions:1\"><OperationPhase phase=\"fdtRuntime\"/></FDT>");
}

}  // namespace

// The configuration pages on the transmitter's document without a presentation object: this
// program as the module with the product's English satellite on its resource chain, documents
// on a bus's description (the product's, or a copy that lacks some parameters), and the count
// of errors the pages show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "devsim/devsim.h"
#include "dtm/core/CQLM730Doc.h"
#include "framework/po/dtmpopropertypage.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/fileio.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "tests/base/satellite_fixture.h"
#include "tests/comm/comm_fixture.h"
#include "tests/dtm/core/document_fixture.h"
#include "tests/support/registeredproduct.h"

namespace pagetest {

using doctest::BusName;

// Where the tests leave their pictures: the build tree's pictures/ folder.
inline std::string PicturePath(const std::string& name)
{
    const std::filesystem::path folder(ORV_PICTURES_DIR);
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A page shown on its own as the page host shows it: its template made a child window of a
// host window, then filled, its element table reset and activated. Declare it before the page.
class PageWindow {
public:
    PageWindow() { EXPECT_TRUE(host.CreateEx(0, "static", "", WS_POPUP | WS_VISIBLE, 0, 0, 560, 360, nullptr, nullptr)); }
    ~PageWindow()
    {
        if (host.m_hWnd)
            host.DestroyWindow();
    }
    // Only the window: the page's own start runs, nothing is filled.
    bool Create(OrvFDT::DTMPOPropertyPage& page, UINT dlgId)
    {
        HINSTANCE holder = nullptr;
        const orvplat::DialogTemplate* t = orvplat::FindDialogTemplateInChain(MAKEINTRESOURCE(dlgId), &holder);
        if (!t)
            return false;
        orvplat::DialogTemplate child = *t;
        child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE;
        return page.CreateIndirect(child, &host, holder) && page.m_hWnd;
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

    CWnd host;
};

// The text of a control of a page's window.
inline std::string Text(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.GetString();
}
inline bool Visible(CWnd& page, int id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, id)) != FALSE; }
inline bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)) != FALSE; }

class PagesTest : public ::testing::Test, protected basetest::ProgramSatellite {
protected:
    void SetUp() override
    {
        Load();
        satellites.Attach(&g_ResourceManager);
        char tmpl[] = "/tmp/orvpages-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        Unload();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A document on the description of a bus, off line, with the description's defaults.
    std::unique_ptr<CQLM730Doc> Document(devsim::Bus bus, const std::string& description = {})
    {
        auto doc = std::make_unique<CQLM730Doc>();
        CString why;
        const std::string path = description.empty() ? commtest::DescriptionFile(bus) : description;
        EXPECT_TRUE(doc->LoadDeviceDescription(path.c_str(), &why)) << why.GetString();
        if (doc->GetCmdSet())
            doc->GetCmdSet()->SetBusCategory(static_cast<BusCategory>(bus));
        return doc;
    }

    // A copy of the bus's description without the named parameters (every line that names
    // one goes: the parameter and its places in the commands).
    std::string DescriptionWithout(devsim::Bus bus, std::initializer_list<const char*> names)
    {
        std::string text, kept;
        EXPECT_TRUE(orvplat::ReadFile(commtest::DescriptionFile(bus), text));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(start, end - start);
            bool named = false;
            for (const char* n : names)
                named = named || line.find(std::string("name=\"") + n + "\"") != std::string::npos;
            if (!named)
                kept += line;
            start = end;
        }
        const std::string path = commtest::DescriptionIn(m_dir, bus);
        EXPECT_TRUE(orvplat::WriteFileAtomic(path, kept));
        return path;
    }

    static OrvFDT::FDTConfigError& Errors(CQLM730Doc& doc) { return *doc.GetFDTAppInfo()->GetErrorInstance(); }
    // A byte parameter of the document, which must read.
    static BYTE Byte(CQLM730Doc& doc, const char* name)
    {
        BYTE v = 0;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }

    // The error displays and messages the pages show, as the user agent sees them.
    orvtest::RecordingAgent agent;
    orvplat::ScopedUserAgent scopedAgent{agent};
    std::string m_dir;
};

}  // namespace pagetest

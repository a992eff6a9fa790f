// The base-class library exports the default bodies of the framework's page and view bases
// under their class-qualified names: a page derived in any module links these bodies.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Falls back to the mangled text when the demangler reports a status other than 0, so a malformed
// table entry shows up as a readable mismatch in the caller's comparison.
std::string Demangled(const char* name)
{
    int status = 0;
    // With a null output buffer __cxa_demangle allocates the result with malloc, so the owner has
    // to release it with free rather than delete. On failure the pointer is null, the deleter is
    // not run, and the status check keeps null away from std::string.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 ? std::string(text.get()) : std::string(name);
}

TEST(BaseLibraryDefaults, AreExportedUnderTheirClassQualifiedNames)
{
    // The mangled name is the key for the symbol lookup; the readable name is what it must
    // demangle to and what a failure prints.
    struct Export {
        const char* mangled;
        const char* name;
    };
    // The mangled form encodes scope, name and parameters: 6OrvFDT, 17DTMPOPropertyPage and
    // 6Verify are length-prefixed names, and the final v means no parameters. K marks a const
    // method, B5cxx11 the ABI tag, D1 the complete-object destructor. Changing a parameter from
    // int to long, or dropping const, therefore gives another symbol and fails the lookup.
    const Export exports[] = {
        {"_ZN6OrvFDT17DTMPOPropertyPage6VerifyEv", "OrvFDT::DTMPOPropertyPage::Verify()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage18ResetPageParamIconEv", "OrvFDT::DTMPOPropertyPage::ResetPageParamIcon()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage20OnOnlineStateChangedEb",
         "OrvFDT::DTMPOPropertyPage::OnOnlineStateChanged(bool)"},
        {"_ZN6OrvFDT17DTMPOPropertyPage19GetStatusParametersB5cxx11Ev",
         "OrvFDT::DTMPOPropertyPage::GetStatusParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage23GetConfiguredParametersB5cxx11Ev",
         "OrvFDT::DTMPOPropertyPage::GetConfiguredParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage14ExternalUpdateEv", "OrvFDT::DTMPOPropertyPage::ExternalUpdate()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage11OnStartTestEv", "OrvFDT::DTMPOPropertyPage::OnStartTest()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage10OnStopTestEv", "OrvFDT::DTMPOPropertyPage::OnStopTest()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage12OnInitDialogEv", "OrvFDT::DTMPOPropertyPage::OnInitDialog()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage11OnSetActiveEv", "OrvFDT::DTMPOPropertyPage::OnSetActive()"},
        {"_ZN6OrvFDT17DTMPOPropertyPage9SetHelpIDEi", "OrvFDT::DTMPOPropertyPage::SetHelpID(int)"},
        {"_ZNK6OrvFDT17DTMPOPropertyPage9GetHelpIDEv", "OrvFDT::DTMPOPropertyPage::GetHelpID() const"},
        {"_ZN6OrvFDT15DTMPOWizardPage9SetValuesEv", "OrvFDT::DTMPOWizardPage::SetValues()"},
        {"_ZN6OrvFDT15DTMPOWizardPage14UpdateDocumentEv", "OrvFDT::DTMPOWizardPage::UpdateDocument()"},
        {"_ZN6OrvFDT15DTMPOWizardPage7RestartEv", "OrvFDT::DTMPOWizardPage::Restart()"},
        {"_ZN6OrvFDT15DTMPOWizardPageD1Ev", "OrvFDT::DTMPOWizardPage::~DTMPOWizardPage()"},
        {"_ZN6OrvFDT14DTMPOStatusDlg14UpdateDocumentEv", "OrvFDT::DTMPOStatusDlg::UpdateDocument()"},
        {"_ZN6OrvFDT14DTMPOStatusDlg19GetStatusParametersB5cxx11Ev",
         "OrvFDT::DTMPOStatusDlg::GetStatusParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT14DTMPOStatusDlg23GetConfiguredParametersB5cxx11Ev",
         "OrvFDT::DTMPOStatusDlg::GetConfiguredParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT14DTMPOStatusDlg12StatusDlgEndEv", "OrvFDT::DTMPOStatusDlg::StatusDlgEnd()"},
        {"_ZN6OrvFDT14DTMPOStatusDlgD1Ev", "OrvFDT::DTMPOStatusDlg::~DTMPOStatusDlg()"},
        {"_ZN6OrvFDT15DTMPOScrollView19GetCyclicParametersB5cxx11Ev",
         "OrvFDT::DTMPOScrollView::GetCyclicParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT15DTMPOScrollView23GetConfiguredParametersB5cxx11Ev",
         "OrvFDT::DTMPOScrollView::GetConfiguredParameters[abi:cxx11]()"},
        {"_ZN6OrvFDT15DTMPOScrollView13SetReportTimeE7CStringS1_",
         "OrvFDT::DTMPOScrollView::SetReportTime(CString, CString)"},
        {"_ZN6OrvFDT15DTMPOScrollView11PrintReportEv", "OrvFDT::DTMPOScrollView::PrintReport()"},
        {"_ZN6OrvFDT15DTMPOScrollView14ExternalUpdateEv", "OrvFDT::DTMPOScrollView::ExternalUpdate()"},
        {"_ZN6OrvFDT15DTMPOScrollView11OnStartTestEv", "OrvFDT::DTMPOScrollView::OnStartTest()"},
        {"_ZN6OrvFDT15DTMPOScrollView10OnStopTestEv", "OrvFDT::DTMPOScrollView::OnStopTest()"},
        {"_ZN6OrvFDT15DTMPOScrollView9SetHelpIDEi", "OrvFDT::DTMPOScrollView::SetHelpID(int)"},
        {"_ZNK6OrvFDT15DTMPOScrollView9GetHelpIDEv", "OrvFDT::DTMPOScrollView::GetHelpID() const"},
    };
    // RTLD_NOW resolves undefined functions during the load, so a missing dependency fails here
    // and not at a later call. RTLD_LOCAL keeps the library's symbols out of the global scope.
    void* library = dlopen(ORVFDTBASE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    // Both sides of the later comparison go through canonical, because the loader may report the
    // same file by a relative path or through a symbolic link.
    const std::filesystem::path expected = std::filesystem::canonical(ORVFDTBASE_MODULE);
    for (const Export& e : exports) {
        // Guards the table itself: a typing error in either column is reported under its own row,
        // and the loop goes on.
        EXPECT_EQ(Demangled(e.mangled), e.name);
        // The library's own definition comes first in its lookup scope.
        void* body = dlsym(library, e.mangled);
        ASSERT_TRUE(body) << e.name;
        Dl_info info{};
        ASSERT_TRUE(dladdr(body, &info)) << e.name;
        // A lookup through a handle also searches the library's dependencies, so finding the
        // symbol is not enough. The file that holds the address must be the base library, or the
        // body is merely inherited from another module.
        EXPECT_EQ(std::filesystem::canonical(info.dli_fname), expected) << e.name;
    }
    // The addresses found above lose their meaning here; none is kept beyond its loop iteration.
    dlclose(library);
}

}  // namespace

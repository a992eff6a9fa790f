// The settings presentation object hosted as a frame hosts it, on an instance of the module's
// HART DTM driven by the frame's session (on line to the simulated transmitter when asked).
//
// Two copies of it run: the module's own, created by its ProgID, and one compiled into this
// program (QLM730PO2OCX.cpp with this program as its module), created through a class object
// the fixture registers. The program's copy gets its item pages from NewSettingsPage of this
// program: two small pages that count how the framework fills and writes them, so that what
// the factories hand the frame dialog can be seen for every item. Dialog 1000 and the pages'
// templates are the program's own resources (fixtures/settingspages.xml).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dtm/core/CQLM730Doc.h"
#include "dtm/core/QLM730PO2OCX.h"
#include "frame/host/catalog.h"
#include "frame/host/pohost.h"
#include "frame/host/poview.h"
#include "frame/host/session.h"
#include "framework/orvfdt.h"
#include "framework/po/dtmpopropertypage.h"
#include "framework/resources/fdtmodule.h"
#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window.h"
#include "tests/support/registeredproduct.h"
#include "tests/support/testframe.h"

namespace settingspo {

inline constexpr const char* kModuleProgId = "Orvfdtqlm730_3l.QLM730PO2OCX";
inline constexpr const char* kMainProgId = "Orvfdtqlm730_3l.QLM730POOCX";
// The class of the program's copy.
inline constexpr CLSID kProgramPO = {0x6a3c1f52, 0x0c7e, 0x4d21, {0x9b, 0x44, 0x31, 0x5e, 0x27, 0x8a, 0x90, 0x13}};

// A page in the place of a settings page: what the framework did with it.
class TestSettingsPage : public OrvFDT::DTMPOPropertyPage {
public:
    TestSettingsPage(CQLM730Doc* doc, int item, int dialog, OrvFDT::DTMPOStyleGuideDlg2* host)
        : DTMPOPropertyPage(doc, static_cast<UINT>(dialog), 0), item(item), host(host)
    {
        ++alive;
    }
    ~TestSettingsPage() override { --alive; }
    void SetValues() override { ++filled; }
    void UpdateDocument() override;

    const int item;
    OrvFDT::DTMPOStyleGuideDlg2* const host;
    int filled = 0;
    int written = 0;
    // How many settings requests (7) the host had issued when the page was written.
    int requestsBeforeWrite = -1;

    static int alive;
    // False: no page is made, as while the page classes are not there.
    static bool made;
};

// The presentation object's requests of one code the framework issued.
inline int Issued(OrvFDT::DTMPO* po, int code)
{
    int n = 0;
    for (const auto& [c, sub] : po->IssuedRequests())
        n += c == code;
    return n;
}

// One hosted presentation object.
struct Hosted {
    orvframe::PresentationHost host;
    OrvFDT::DTMPO* po = nullptr;
    OrvFDT::DTMPOStyleGuideDlg2* dlg = nullptr;  // null for the main presentation object

    HWND Tree() const { return orvframe::FindTree(host.ControlWindow()); }
    HTREEITEM Item(int id) const { return orvframe::FindItem(Tree(), std::to_string(id)); }
    // The tree as "<indent><id> <caption>" lines, two blanks an indent.
    std::string TreeText() const
    {
        std::string text;
        for (const orvframe::TreeEntry& e : orvframe::ReadTree(Tree()))
            text += std::string(2 * static_cast<size_t>(e.depth), ' ') + std::to_string(e.id) + " " + e.caption + "\n";
        return text;
    }
    TestSettingsPage* Page(int item) const { return dynamic_cast<TestSettingsPage*>(po->OnGetPage(item)); }
};

class SettingsPOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(product.error.empty()) << product.error;
        std::string why;
        ASSERT_TRUE(orvplat::AttachModuleResourceFile(module, ORV_FIXTURES_DIR "/settingspages.xml", &why)) << why;
        _Module.m_hInst = module;
        OrvFDT::SetProductFolder(module, ORV_PRODUCT_DIR);
        ASSERT_TRUE(OrvFDT::Init(module));
        ASSERT_EQ(CoRegisterClassObject(kProgramPO, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        TestSettingsPage::made = true;
        device = testframe::Device::Open(devsim::Bus::Hart, ORV_PRODUCT_DIR);
        ASSERT_TRUE(device.sim);
    }
    void TearDown() override
    {
        hosted.clear();
        session.reset();
        frame.Release();
        orvplat::PumpUntilIdle();
        EXPECT_EQ(TestSettingsPage::alive, 0) << "every page the factory made is deleted";
        CoRevokeClassObject(cookie);
        orvplat::DetachModuleResources(module);
        OrvFDT::SetProductFolder(module, "");
    }

    // The instance of the HART DTM: new, configured and, on line, connected with the whole data
    // set read.
    void OpenInstance(bool online)
    {
        std::vector<orvframe::DtmClass> classes;
        ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
        ASSERT_EQ(classes.size(), 1u);
        session = std::make_unique<orvframe::DtmSession>(frame);
        ASSERT_EQ(session->Create(classes.front()), S_OK) << session->Error();
        ASSERT_EQ(session->Open(nullptr), S_OK) << session->Error();
        ASSERT_EQ(session->Configure("LT-101"), S_OK) << session->Error();
        bo = dynamic_cast<OrvFDT::DTMBO*>(session->Dtm());
        ASSERT_TRUE(bo);
        if (online) {
            ASSERT_EQ(session->Communicate(device.Channel()), S_OK) << session->Error();
            ASSERT_EQ(session->Upload(), S_OK) << session->Error();
            orvplat::PumpUntilIdle();
        }
    }
    // A presentation object on the instance as the frame opens it for a function: by ProgID
    // (empty: the program's copy of the settings object).
    Hosted* OpenPO(const std::string& progId = {}, int function = 3)
    {
        auto h = std::make_unique<Hosted>();
        const HRESULT created = progId.empty() ? h->host.Create(kProgramPO) : h->host.Create(progId);
        EXPECT_EQ(created, S_OK) << h->host.Error();
        const std::string invoke = "po-" + std::to_string(hosted.size() + 1);
        EXPECT_EQ(h->host.Open(progId, session->Dtm(), invoke, docs.FunctionCall(function).GetString()), S_OK)
            << h->host.Error();
        h->po = dynamic_cast<OrvFDT::DTMPO*>(h->host.Control());
        h->dlg = dynamic_cast<OrvFDT::DTMPOStyleGuideDlg2*>(h->po);
        EXPECT_TRUE(h->po);
        orvplat::PumpUntilIdle();
        hosted.push_back(std::move(h));
        return hosted.back()->po ? hosted.back().get() : nullptr;
    }
    // The log categories the registry manager keeps for the user.
    static void StoreLogMask(DWORD mask)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Orvelle Halvern\\OrvFDT", 0, nullptr, 0, KEY_WRITE,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, "LogMask", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mask), sizeof mask);
        RegCloseKey(key);
    }

    // Makes the program's copy for the class object.
    class Factory : public IClassFactory {
    public:
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
                return E_NOINTERFACE;
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
        STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
        {
            if (outer)
                return CLASS_E_NOAGGREGATION;
            CComObject<QLM730PO2OCX>* po = nullptr;
            if (FAILED(CComObject<QLM730PO2OCX>::CreateInstance(&po)))
                return E_OUTOFMEMORY;
            po->AddRef();
            const HRESULT hr = po->QueryInterface(riid, ppv);
            po->Release();
            return hr;
        }
        STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    };

    orvtest::RegisteredProduct product{PRODUCT_MODULES};
    orvtest::RecordingAgent agent;
    orvplat::ScopedUserAgent scopedAgent{agent};
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    HINSTANCE module = ORV_THIS_MODULE();
    Factory factory;
    DWORD cookie = 0;
    testframe::Device device;
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    testframe::Documents docs;
    std::unique_ptr<orvframe::DtmSession> session;
    std::vector<std::unique_ptr<Hosted>> hosted;
    OrvFDT::DTMBO* bo = nullptr;
};

}  // namespace settingspo

// The module's main presentation object hosted as a frame hosts it: a registry file of its own
// with the product's modules, an instance of the module's DTM driven by the frame's session (on
// line to the simulated transmitter when asked), and the presentation object opened on it.
//
// No DTM class of the module runs on FOUNDATION Fieldbus H1, so a fieldbus instance is the HART
// class whose framework part is given the fieldbus description before it is initialised: the
// presentation object and the document then see a fieldbus device, as they would under a
// fieldbus class.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dtm/core/CQLM730Doc.h"
#include "frame/host/catalog.h"
#include "frame/host/pohost.h"
#include "frame/host/poview.h"
#include "frame/host/session.h"
#include "framework/comm/devcomm.h"
#include "framework/orvfdt.h"
#include "platform/com/cocreate.h"
#include "platform/win32/clock.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window.h"
#include "tests/support/registeredproduct.h"
#include "tests/support/testframe.h"

namespace mainpo {

inline constexpr const char* kProgId = "Orvfdtqlm730_3l.QLM730POOCX";

enum class Bus { Hart, Beamlink2, Fieldbus };

inline const char* BusName(Bus bus)
{
    switch (bus) {
    case Bus::Hart: return "HART";
    case Bus::Beamlink2: return "Beamlink2";
    case Bus::Fieldbus: return "fieldbus";
    }
    return "";
}

class MainPOTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(product.error.empty()) << product.error; }
    void TearDown() override
    {
        host.reset();
        session.reset();
        frame.Release();
        orvplat::PumpUntilIdle();
    }

    // The instance on a bus, the device prepared first; on line connected with the whole data
    // set read. 'description' replaces the fieldbus description (a fixture of the test's).
    void OpenInstance(Bus bus, bool online, const std::function<void(devsim::Devsim&)>& prepare = {},
                      const std::string& description = {})
    {
        m_bus = bus;
        device = testframe::Device::Open(bus == Bus::Fieldbus    ? devsim::Bus::FFH1
                                         : bus == Bus::Beamlink2 ? devsim::Bus::Beamlink2
                                                                 : devsim::Bus::Hart,
                                         ORV_PRODUCT_DIR);
        ASSERT_TRUE(device.sim);
        if (prepare)
            prepare(*device.sim);
        std::vector<orvframe::DtmClass> classes;
        ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus(bus == Bus::Beamlink2 ? "beamlink2" : "hart"), classes),
                  S_OK);
        ASSERT_EQ(classes.size(), 1u);
        session = std::make_unique<orvframe::DtmSession>(frame);
        ASSERT_EQ(session->Create(classes.front()), S_OK) << session->Error();
        bo = dynamic_cast<OrvFDT::DTMBO*>(session->Dtm());
        ASSERT_TRUE(bo);
        if (bus == Bus::Fieldbus) {
            bo->SetBusCategory(bcFFH1);
            const std::string path =
                description.empty() ? std::string(ORV_PRODUCT_DIR) + "/qlm730ffdevparameter.xml" : description;
            CString why;
            ASSERT_TRUE(bo->LoadDescription(path.c_str(), &why)) << why.GetString();
        }
        ASSERT_EQ(session->Open(nullptr), S_OK) << session->Error();
        ASSERT_EQ(session->Configure("LT-101"), S_OK) << session->Error();
        if (online)
            Connect();
    }
    // The business object connects over HART and Beamlink2; on the fieldbus its communication
    // connects and reads the data set as the framework's fieldbus paths do.
    void Connect()
    {
        ASSERT_EQ(session->Communicate(device.Channel()), S_OK) << session->Error();
        if (m_bus == Bus::Fieldbus) {
            ASSERT_TRUE(bo->Comm().Connect(CString("LT-101"))) << bo->Comm().LastMessage().GetString();
            ASSERT_TRUE(bo->Comm().UploadAll()) << bo->Comm().LastMessage().GetString();
        } else {
            ASSERT_EQ(session->Upload(), S_OK) << session->Error();
        }
        orvplat::PumpUntilIdle();
    }
    void Disconnect()
    {
        ASSERT_EQ(session->EndCommunication(), S_OK) << session->Error();
        orvplat::PumpUntilIdle();
    }
    // The presentation object on the instance, as the frame opens it for "Main Operation".
    void OpenPO()
    {
        host = std::make_unique<orvframe::PresentationHost>();
        ASSERT_EQ(host->Open(kProgId, session->Dtm(), "po-1", docs.FunctionCall(2).GetString()), S_OK)
            << host->Error();
        po = dynamic_cast<OrvFDT::DTMPO*>(host->Control());
        dlg = dynamic_cast<OrvFDT::DTMPOStyleGuideDlg*>(po);
        ASSERT_TRUE(po && dlg);
        orvplat::PumpUntilIdle();
    }
    void Open(Bus bus, bool online, const std::function<void(devsim::Devsim&)>& prepare = {})
    {
        OpenInstance(bus, online, prepare);
        if (!HasFatalFailure())
            OpenPO();
    }

    // The presentation object's document (the module's CQLM730Doc).
    CQLM730Doc& Doc() const { return *static_cast<CQLM730Doc*>(po->GetXmtrDoc()); }
    // The page of a tree item, selected as a click does; its window must exist.
    CWnd& Page(int item)
    {
        EXPECT_TRUE(po->SelectItem(item)) << item;
        auto* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd) << item;
        return *page;
    }
    // A number the simulated device holds (NaN for none, or a value that is no number).
    double DeviceValue(const char* name)
    {
        const std::optional<devsim::Value> v = device.sim->Get(name);
        if (!v)
            return NAN;
        if (const double* d = std::get_if<double>(&*v))
            return *d;
        if (const int64_t* i = std::get_if<int64_t>(&*v))
            return static_cast<double>(*i);
        return NAN;
    }
    // The names of the document's saves from the 'from'-th exchange on, one list per save.
    std::vector<std::set<std::string>> Saves(size_t from) const
    {
        std::vector<std::set<std::string>> saves;
        const auto& log = Doc().GetExchangeLog();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].call == "SaveDeviceParameters") {
                std::set<std::string> names;
                for (const CString& n : log[i].names)
                    names.insert(n.GetString());
                saves.push_back(names);
            }
        return saves;
    }
    HWND Tree() const { return orvframe::FindTree(host->ControlWindow()); }
    // The tree as "<indent><id> <caption>" lines, two blanks an indent.
    std::string TreeText() const
    {
        std::string text;
        for (const orvframe::TreeEntry& e : orvframe::ReadTree(Tree()))
            text += std::string(2 * static_cast<size_t>(e.depth), ' ') + std::to_string(e.id) + " " + e.caption + "\n";
        return text;
    }
    // The tree item of an id anywhere in the tree, or null.
    HTREEITEM Item(int id) const { return orvframe::FindItem(Tree(), std::to_string(id)); }
    // The icon of an item as the frame names it ("group", "page", "item", "level 5", ...).
    std::string Icon(int id) const
    {
        for (const orvframe::TreeEntry& e : orvframe::ReadTree(Tree()))
            if (e.id == id)
                return orvframe::IconName(e.image);
        return "<no item " + std::to_string(id) + ">";
    }
    // A group of the framework's map made by hand, as another state of the tree would have left it.
    HTREEITEM Group(int id, const char* caption, std::initializer_list<int> children)
    {
        HTREEITEM group = po->OnInsertTreeItem(caption, TVI_ROOT, id, nullptr);
        for (int child : children)
            po->OnInsertTreeItem(("item " + std::to_string(child)).c_str(), group, child, nullptr);
        po->OnGetTreeGroup().SetAt(id, group);
        return group;
    }

    orvtest::RegisteredProduct product{PRODUCT_MODULES};
    orvtest::RecordingAgent agent;
    orvplat::ScopedUserAgent scopedAgent{agent};
    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};
    testframe::Device device;
    CComPtr<testframe::Frame> frame = testframe::Frame::New();
    testframe::Documents docs;
    std::unique_ptr<orvframe::DtmSession> session;
    std::unique_ptr<orvframe::PresentationHost> host;
    OrvFDT::DTMBO* bo = nullptr;
    OrvFDT::DTMPO* po = nullptr;
    OrvFDT::DTMPOStyleGuideDlg* dlg = nullptr;
    Bus m_bus = Bus::Hart;
};

}  // namespace mainpo

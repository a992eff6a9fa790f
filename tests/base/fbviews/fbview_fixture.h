// The function-block views as the tests see them: a fieldbus document on the frame's channel
// to the simulated transmitter's blocks (the product's device, or the fixture device with one
// multiple analog input, discrete input, discrete output and analog output block), handed to
// the tests' presentation object, which shows each view from its "Function Blocks" items on a
// HART instance of the product. The framework's cyclic reads are the tests' to run.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devsim/devsim.h"
#include "frame/channel/devicechannel.h"
#include "frame/host/viewshot.h"
#include "framework/comm/devcomm.h"
#include "framework/po/dtmpobasicview.h"
#include "platform/win32/module.h"
#include "tests/po/hosted_po.h"
#include "tests/po/po_fixture.h"

namespace fbtest {

using OrvFDT::DTMPOBasicView;
using OrvFDT::DTMPODrawnItem;

inline constexpr COLORREF kNoStatus = RGB(200, 255, 200);

// The items of the tests' presentation object.
enum BlockItem {
    kTD = 47,
    kAI = 48,
    kAI2 = 49,
    kPID = 50,
    kIS = 51,
    kOS = 52,
    kAR = 53,
    kMAI = 61,
    kDI = 62,
    kDO = 63,
    kAO = 64,
};

// Block prefixes as the transmitter's document gives them.
class FieldbusDoc : public OrvFDT::FDTXmtrDoc {
public:
    CString GetFBlockName(int block) override
    {
        CString name;
        name.Format("Block[%d].", block);
        return name;
    }
};

enum class Device {
    Product,       // the product's fieldbus device: transducer, analog inputs, PID, input
                   // selector, output splitter and arithmetic blocks
    ProductEmpty,  // the product's device, the document's cache holding no block value until read
    Fixture,       // the fixture device
    FixtureEmpty,  // the fixture device, the document's cache holding no block value until read
};

class FBViewTest : public potest::HostedPO {
protected:
    void Open(Device which)
    {
        const bool product = which == Device::Product || which == Device::ProductEmpty;
        const bool empty = which == Device::ProductEmpty || which == Device::FixtureEmpty;
        const std::string folder = product ? ORV_PRODUCT_DIR : ORV_FBVIEW_FIXTURES;
        devsim::Options options;
        options.variant = product ? "734SA" : "";
        std::string error;
        ff = devsim::Devsim::Create(devsim::Bus::FFH1, folder, &error, options);
        ASSERT_TRUE(ff) << error;
        const std::string description = folder + "/qlm730ffdevparameter.xml";
        CString why;
        if (empty) {
            // Without the description's values the cache starts empty.
            std::ifstream in(description);
            std::stringstream text;
            text << in.rdbuf();
            const std::string bare = std::regex_replace(
                text.str(), std::regex(R"((<Parameter name="Block[^>]*) defaultvalue="[^"]*")"), "$1");
            ASSERT_TRUE(doc.LoadDeviceDescription(description.c_str(), &why)) << why.GetString();
            ASSERT_TRUE(doc.GetCmdSet()->LoadDescriptionText(bare, description.c_str(), &why)) << why.GetString();
        } else {
            ASSERT_TRUE(doc.LoadDeviceDescription(description.c_str(), &why)) << why.GetString();
        }
        doc.GetCmdSet()->SetBusCategory(bcFFH1);
        orvframe::DeviceChannel* c = nullptr;
        ASSERT_EQ(orvframe::DeviceChannel::Create(ff, orvframe::DeviceChannelOptions{}, &c), S_OK);
        ffChannel.Attach(c);
        Comm().SetChannel(ffChannel, nullptr);
        ASSERT_TRUE(Comm().Connect(CString("FB-1"))) << Comm().LastMessage().GetString();
        if (!empty)
            ReadAll();

        m_module = LoadLibrary(TESTPO_MODULE);
        m_fieldbus = orvplat::ProcAs<void (*)(OrvFDT::FDTXmtrDoc*)>(GetProcAddress(m_module, "orvtestpo_fieldbus"));
        ASSERT_TRUE(m_fieldbus);
        m_fieldbus(&doc);
        OpenInstance(true);
        ASSERT_FALSE(HasFatalFailure());
        OpenPO();
        ASSERT_FALSE(HasFatalFailure());
        doc.ConnectDTMPO(po);
    }
    void TearDown() override
    {
        if (m_fieldbus)
            m_fieldbus(nullptr);
        doc.ConnectDTMPO(nullptr);
        HostedPO::TearDown();
        if (doc.GetCmdSet())
            Comm().SetChannel(nullptr, nullptr);
        if (m_module)
            FreeLibrary(m_module);
    }

    OrvFDT::DevComm& Comm() { return doc.GetCmdSet()->Comm(); }

    // The item's view, shown as a click on the item shows it.
    DTMPOBasicView* Show(int item)
    {
        EXPECT_TRUE(po->SelectItem(item));
        view = dynamic_cast<DTMPOBasicView*>(po->OnGetCurrentView());
        EXPECT_TRUE(view && view->m_hWnd) << "item " << item;
        return view;
    }
    // What the framework reads for the shown view at each cycle.
    void ReadCycle()
    {
        CStringArray names;
        for (const CString& name : view->GetCyclicParameters())
            names.Add(name);
        ASSERT_TRUE(doc.LoadDeviceParameters(names)) << doc.GetCommErrorMessage().GetString();
    }
    // The whole data set, statuses and everything else the cyclic lists leave out.
    void ReadAll() { ASSERT_TRUE(Comm().UploadAll()) << Comm().LastMessage().GetString(); }
    // Every parameter of a block but those left out.
    void ReadBlockBut(int block, std::initializer_list<const char*> leftOut)
    {
        CString prefix;
        prefix.Format("Block[%d].", block);
        CStringArray names;
        for (const auto& p : doc.GetCmdSet()->description()->params) {
            const CString name = p->name();
            if (name.Find(prefix) != 0)
                continue;
            bool skip = false;
            for (const char* out : leftOut)
                skip = skip || name == prefix + out;
            if (!skip)
                names.Add(name);
        }
        ASSERT_TRUE(doc.LoadDeviceParameters(names)) << doc.GetCommErrorMessage().GetString();
    }

    // One repaint of the shown view: its drawing cycle. Answers how often it showed an error.
    int Paint()
    {
        const HWND hwnd = view->m_hWnd;
        ::UpdateWindow(hwnd);  // what was pending first
        const int before = Errors();
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
        return Errors() - before;
    }
    int Errors() const { return doc.GetFDTAppInfo()->GetErrorInstance()->DisplayCount(); }
    void Picture(const char* name)
    {
        std::string error;
        EXPECT_TRUE(orvframe::SaveViewPicture(view->m_hWnd, potest::PicturePath(name), &error)) << error;
    }

    // Whether the picture of the block (bitmap 272, light green inside) shows at the left of
    // the title band of a frame at (x, y).
    bool ShowsBlockBitmap(int x, int y) const
    {
        HBITMAP picture = orvplat::RenderWindow(view->m_hWnd);
        if (!picture)
            return false;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(picture);
        bool found = false;
        for (int px = x + 1; px < x + 40 && !found; ++px)
            for (int py = y + 1; py < y + 20 && !found; ++py)
                found = dc.GetPixel(px, py) == kNoStatus;
        dc.SelectObject(old);
        ::DeleteObject(picture);
        return found;
    }

    // The recorded item of a kind and label; null when the view drew none.
    const DTMPODrawnItem* Item(const char* kind, const char* label) const
    {
        for (const DTMPODrawnItem& item : view->GetDrawnItems())
            if (item.kind == kind && item.label == label)
                return &item;
        return nullptr;
    }
    const DTMPODrawnItem* Title() const
    {
        for (const DTMPODrawnItem& item : view->GetDrawnItems())
            if (item.kind == "BlockBox")
                return &item;
        return nullptr;
    }

    // A value of the simulated device.
    double Number(const std::string& name) const
    {
        const std::optional<devsim::Value> v = ff->Get(name);
        if (v && std::holds_alternative<double>(*v))
            return std::get<double>(*v);
        if (v && std::holds_alternative<int64_t>(*v))
            return static_cast<double>(std::get<int64_t>(*v));
        ADD_FAILURE() << name << " holds no number";
        return 0;
    }
    bool SetDevice(const std::string& name, const devsim::Value& value) const { return ff->Set(name, value); }

    std::shared_ptr<devsim::Devsim> ff;
    CComPtr<orvframe::DeviceChannel> ffChannel;
    FieldbusDoc doc;
    DTMPOBasicView* view = nullptr;

private:
    HMODULE m_module = nullptr;
    void (*m_fieldbus)(OrvFDT::FDTXmtrDoc*) = nullptr;
};

// A float as a view shows it with 'digits' decimals.
inline CString Fixed(double value, int digits)
{
    CString text;
    text.Format("%.*f", digits, static_cast<double>(static_cast<float>(value)));
    return text;
}

}  // namespace fbtest

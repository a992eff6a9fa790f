// The frame side of business-object tests: the frame's container, a simulated transmitter with
// the frame's channel to it, and FDT documents made with the framework's XML manager.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "devsim/devsim.h"
#include "frame/channel/devicechannel.h"
#include "frame/host/container.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/atlobject.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/mfc/cstring.h"

namespace testframe {

// The frame's container. Unlike the frame's own, which shows no presentation objects, it answers
// a request to open one as the test chooses.
class Frame : public orvframe::FrameContainer {
public:
    static CComPtr<Frame> New()
    {
        CComObject<Frame>* p = nullptr;
        CComObject<Frame>::CreateInstance(&p);
        return CComPtr<Frame>(p);
    }

    bool opensControls = true;

    STDMETHODIMP OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override
    {
        const HRESULT hr = FrameContainer::OpenActiveXControlRequest(systemTag, functionCall, result);
        if (SUCCEEDED(hr))
            *result = opensControls ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }

    // What the DTM told, in order ("online", "upload finished", "question", ...).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Event& e : Events())
            names.push_back(e.what);
        return names;
    }
    std::string Last() const { return Events().empty() ? std::string() : Events().back().what; }
    // The details of the events of one kind (the text of a question, the call of an opened control).
    std::vector<std::string> Details(const std::string& what) const
    {
        std::vector<std::string> details;
        for (const Event& e : Events())
            if (e.what == what)
                details.push_back(e.detail);
        return details;
    }
};

// A simulated transmitter on one bus and the frame's channel to it.
struct Device {
    std::shared_ptr<devsim::Devsim> sim;
    CComPtr<orvframe::DeviceChannel> channel;

    static Device Open(devsim::Bus bus, const char* productFolder)
    {
        Device d;
        std::string error;
        d.sim = devsim::Devsim::Create(bus, productFolder, &error);
        EXPECT_TRUE(d.sim) << error;
        orvframe::DeviceChannel* channel = nullptr;
        if (d.sim) {
            EXPECT_EQ(orvframe::DeviceChannel::Create(d.sim, orvframe::DeviceChannelOptions{}, &channel), S_OK);
        }
        d.channel.Attach(channel);
        return d;
    }
    IFdtCommunication* Channel() const { return channel.p; }
    // A value of the device's store as text (texts as they are, integers in decimal).
    std::string Text(const std::string& name) const
    {
        const std::optional<devsim::Value> v = sim->Get(name);
        if (!v)
            return "<no such parameter>";
        if (const auto* s = std::get_if<std::string>(&*v))
            return *s;
        if (const auto* i = std::get_if<int64_t>(&*v))
            return std::to_string(*i);
        return "<not a text or an integer>";
    }
    // A number of the device's store; NaN when it holds none.
    double Number(const std::string& name) const
    {
        const std::optional<devsim::Value> v = sim->Get(name);
        if (v && std::holds_alternative<double>(*v))
            return std::get<double>(*v);
        if (v && std::holds_alternative<int64_t>(*v))
            return static_cast<double>(std::get<int64_t>(*v));
        return std::nan("");
    }
    // The device stops answering for good (until its faults are cleared).
    void Silence() const
    {
        devsim::Fault f;
        f.kind = devsim::FaultKind::Disconnect;
        f.times = 0;
        sim->InjectFault(f);
    }
};

// FDT documents as a frame writes them.
class Documents {
public:
    Documents()
    {
        OrvFDT::XMLManagerOptions options;
        OrvFDT::CreateXMLManager(options, &manager);
    }

    template <class I>
    static CString Text(I* doc)
    {
        CComQIPtr<IXMLInfo> info(doc);
        BSTR b = nullptr;
        if (info)
            info->GetXML(&b);
        CString s(b);
        SysFreeString(b);
        return s;
    }
    CString FunctionCall(LONG functionId) const
    {
        CComPtr<IXMLDtmFunctionCall> call;
        manager->newXMLDtmFunctionCall(&call);
        call->Set(functionId, fdtEngineering, fdtOfflineParameterize);
        return Text(call.p);
    }
    CString UserInformation(eFDTUserLevel level) const
    {
        CComPtr<IXMLFDTUserInformation> doc;
        manager->newXMLFDTUserInformation(&doc);
        FDTUserInformation info{level, VARIANT_FALSE, VARIANT_FALSE};
        doc->Set(&info);
        return Text(doc.p);
    }

    CComPtr<IXMLManager> manager;
};

}  // namespace testframe

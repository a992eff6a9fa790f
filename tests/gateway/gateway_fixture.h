// The frame and the Block Type Manager around the gateway channel: a business object of the
// framework with the product's description, on line over the frame's channel to the simulated
// transmitter; channels made by CreateInstance on one of its channel parameters; clients that
// record every answer; the fixture documents; and a transcript of each exchange in the build
// tree's transcripts/ folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dtm/core/QLMBtmCommChannel.h"
#include "framework/comm/devcomm.h"
#include "framework/orvfdt.h"
#include "platform/com/atlmodule.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"
#include "tests/support/testframe.h"

extern CComModule _Module;

namespace gwtest {

using namespace OrvFDT;

inline std::string Utf8(BSTR b) { return b ? orvplat::Utf8FromBstr(b) : std::string(); }

// A business object of a class that overrides only what the framework cannot know. Its
// description is the product's fieldbus one, or the HART one.
class TestBO : public DTMBO {
public:
    explicit TestBO(BusCategory bus) : m_bus(bus) { SetBusCategory(bus); }
    bool LoadString(int, CString&) override { return false; }
    int QueryExtension(int, int) override { return 0; }
    bool CheckCommand(int) override { return true; }
    bool CheckCommandIndex(int, BYTE, bool) override { return false; }
    HWND GetMsgWindow() override { return nullptr; }
    CComModule* GetModule() override { return nullptr; }
    const CLSID& GetCLSID() override { return CLSID_NULL; }
    ResourceManager* GetResourceManager() override { return nullptr; }
    DTMResourceDLLList* GetResourceDLLList() override { return nullptr; }
    CString OnDTMBOGetDtmInformationFile() override { return "sdrx730\\qlm730hartDtmInformation.xml"; }
    CString OnDTMBOGetDevParameterFile() override
    {
        return m_bus == bcFFH1 ? "sdrx730\\qlm730ffdevparameter.xml" : "sdrx730\\qlm730hartdevparameter.xml";
    }
    bool OnDTMBOLoadDefaults() override { return true; }

private:
    BusCategory m_bus;
};

// The sink of the business object's own channel answers (its COM shell's part).
class BOSink : public CComObjectRootEx<CComSingleThreadModel>,
               public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100, 1, 0> {
public:
    BEGIN_COM_MAP(BOSink)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    END_COM_MAP()
    STDMETHODIMP OnAbort(BSTR r) override { return bo->IFdtCommunicationEvents_OnAbort(r); }
    STDMETHODIMP OnConnectResponse(BSTR i, BSTR r) override { return bo->IFdtCommunicationEvents_OnConnectResponse(i, r); }
    STDMETHODIMP OnDisconnectResponse(BSTR i, BSTR r) override
    {
        return bo->IFdtCommunicationEvents_OnDisconnectResponse(i, r);
    }
    STDMETHODIMP OnTransactionResponse(BSTR i, BSTR r) override
    {
        return bo->IFdtCommunicationEvents_OnTransactionResponse(i, r);
    }
    DTMBO* bo = nullptr;
};

// Serves the message queue until 'done' answers true or nothing is left to serve.
inline bool PumpUntil(const std::function<bool()>& done)
{
    MSG msg;
    for (int i = 0; i < 100000 && !done(); ++i) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        DispatchMessage(&msg);
    }
    return done();
}
inline void Pump()
{
    PumpUntil([] { return false; });
}

// The exchanges of one test, written to transcripts/<suite>.<test>.txt.
class Transcript {
public:
    Transcript()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::create_directories(ORV_TRANSCRIPTS_DIR);
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_file.open(std::string(ORV_TRANSCRIPTS_DIR) + "/" + name + ".txt", std::ios::trunc);
    }
    void Note(const std::string& who, const std::string& what, const std::string& text)
    {
        m_file << who << " " << what << "\n";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            m_file << "    " << line << "\n";
        m_file.flush();
    }

private:
    std::ofstream m_file;
};

// A Block Type Manager: the sink of its channel's answers. It notes an answer that comes while
// it is inside one of its own calls.
class Client : public CComObjectRootEx<CComSingleThreadModel>,
               public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100, 1, 0> {
public:
    BEGIN_COM_MAP(Client)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    struct Answer {
        std::string kind, id, text;
    };
    std::vector<Answer> answers;
    bool inCall = false;
    int answersInsideCalls = 0;
    std::string name;
    Transcript* transcript = nullptr;

    static CComPtr<Client> New(const std::string& name, Transcript* transcript)
    {
        CComObject<Client>* p = nullptr;
        CComObject<Client>::CreateInstance(&p);
        p->name = name;
        p->transcript = transcript;
        return CComPtr<Client>(p);
    }

    STDMETHODIMP OnAbort(BSTR reference) override { return Note("OnAbort", reference, nullptr); }
    STDMETHODIMP OnConnectResponse(BSTR id, BSTR response) override { return Note("OnConnectResponse", id, response); }
    STDMETHODIMP OnDisconnectResponse(BSTR id, BSTR response) override
    {
        return Note("OnDisconnectResponse", id, response);
    }
    STDMETHODIMP OnTransactionResponse(BSTR id, BSTR response) override
    {
        return Note("OnTransactionResponse", id, response);
    }

    // The answer with this invoke id (abort: the reference); null when there is none.
    const Answer* Find(const std::string& id) const
    {
        for (const Answer& a : answers)
            if (a.id == id)
                return &a;
        return nullptr;
    }

private:
    HRESULT Note(const char* kind, BSTR id, BSTR text)
    {
        if (inCall)
            ++answersInsideCalls;
        answers.push_back({kind, Utf8(id), Utf8(text)});
        if (transcript)
            transcript->Note(name + " <-", std::string(kind) + " " + Utf8(id), Utf8(text));
        return S_OK;
    }
};

// A fixture document of tests/gateway/fixtures with its {placeholders} filled in.
inline std::string Fixture(const char* name, const std::map<std::string, std::string>& values = {})
{
    std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    EXPECT_FALSE(text.empty()) << name;
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + key + "}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// The value of an attribute of the first element of that name in an answer ("" when absent).
inline std::string Attr(const std::string& xml, const std::string& element, const std::string& attribute)
{
    const std::regex e("<(?:\\w+:)?" + element + "\\b([^>]*)>");
    std::smatch m;
    if (!std::regex_search(xml, m, e))
        return "";
    const std::regex a("\\b" + attribute + "=\"([^\"]*)\"");
    std::smatch v;
    const std::string attrs = m[1];
    return std::regex_search(attrs, v, a) ? std::string(v[1]) : std::string();
}
inline bool Has(const std::string& xml, const std::string& element)
{
    return std::regex_search(xml, std::regex("<(?:\\w+:)?" + element + "\\b"));
}

// A business object on line over the frame's channel to the simulated transmitter, on a virtual
// clock, with every document the framework writes checked against its schema.
class OnlineBO {
public:
    explicit OnlineBO(BusCategory bus = bcFFH1)
        : m_validate(std::getenv("ORVFDT_XML_VALIDATE") ? std::getenv("ORVFDT_XML_VALIDATE") : ""), bo(bus)
    {
        ::setenv("ORVFDT_XML_VALIDATE", "1", 1);
        device = testframe::Device::Open(bus == bcFFH1 ? devsim::Bus::FFH1 : devsim::Bus::Hart, ORV_PRODUCT_DIR);
        EXPECT_EQ(bo.OnFinalConstruct(), S_OK);
        EXPECT_EQ(bo.IPersist_InitNew(), S_OK) << bo.GetLastErrorText().GetString();
        VARIANT_BOOL ok = VARIANT_FALSE;
        frame = testframe::Frame::New();
        EXPECT_EQ(bo.IDtm_Environment(CComBSTR("LT-101"), frame->Container(), &ok), S_OK)
            << bo.GetLastErrorText().GetString();
        CComObject<BOSink>* s = nullptr;
        CComObject<BOSink>::CreateInstance(&s);
        s->bo = &bo;
        sink = s;
        EXPECT_EQ(bo.IDtm_SetCommunication(device.Channel(), sink, &ok), S_OK);
        if (bus != bcFFH1)
            bo.SetPollingAddress(device.sim->PollAddress());
    }
    ~OnlineBO()
    {
        GoOffline();
        VARIANT_BOOL ok = VARIANT_FALSE;
        bo.IDtm_SetCommunication(nullptr, sink, &ok);
        Pump();
        bo.OnFinalRelease();
        if (m_validate.empty())
            ::unsetenv("ORVFDT_XML_VALIDATE");
        else
            ::setenv("ORVFDT_XML_VALIDATE", m_validate.c_str(), 1);
    }
    void GoOnline() { ASSERT_TRUE(bo.Comm().Connect(CString("LT-101"))) << bo.Comm().LastMessage().GetString(); }
    void GoOffline()
    {
        if (bo.Comm().IsConnected())
            bo.Comm().Disconnect();
    }

    // A first channel (of the device's class, or of one derived from it) on one of the business
    // object's channel parameters.
    template <class C = CQLMBtmCommChannel>
    CComPtr<IFdtCommunication> Channel(const char* parameter = "Block[3].Out.Value")
    {
        CComObject<C>* p = nullptr;
        EXPECT_EQ(CQLMBtmCommChannel::CreateInstance(&p), S_OK);
        if (!p)
            return nullptr;
        CComPtr<IFdtCommunication> channel(static_cast<IFdtCommunication*>(p));
        p->DTMBOChannel::Init(bo.GetParameter(parameter), &bo);
        return channel;
    }

    orvplat::VirtualClock clock;
    orvplat::ScopedClock scoped{clock};

private:
    std::string m_validate;

public:
    testframe::Device device;
    CComPtr<testframe::Frame> frame;
    TestBO bo;
    CComPtr<IFdtCommunicationEvents> sink;
};

// The channel object behind one of its interfaces.
inline CQLMBtmCommChannel* Object(IUnknown* p)
{
    CComQIPtr<IFdtCommunication> c(p);
    return c ? static_cast<CQLMBtmCommChannel*>(static_cast<IFdtCommunication*>(c.p)) : nullptr;
}

// A Block Type Manager's requests on one channel, written into the transcript.
class BtmSession {
public:
    BtmSession(IFdtCommunication* channel, Client* client, Transcript& transcript)
        : m_channel(channel), m_client(client), m_transcript(transcript)
    {
    }

    // The request's result flag; the answer arrives later (Answer).
    bool Connect(const std::string& id, const std::string& tag, int index)
    {
        return Call("ConnectRequest", id, Fixture("connect.xml", {{"tag", tag}, {"index", std::to_string(index)}}));
    }
    bool Read(const std::string& id, int block, const std::string& path)
    {
        return Call("TransactionRequest", id,
                    Fixture("read.xml", {{"reference", reference}, {"block", std::to_string(block)}, {"path", path}}));
    }
    bool Write(const std::string& id, int block, const std::string& path, const std::string& data)
    {
        return Call("TransactionRequest", id,
                    Fixture("write.xml",
                            {{"reference", reference}, {"block", std::to_string(block)}, {"path", path}, {"data", data}}));
    }
    bool Disconnect(const std::string& id)
    {
        return Call("DisconnectRequest", id, Fixture("disconnect.xml", {{"reference", reference}}));
    }

    // A connect that is answered with a connect response; and its disconnect.
    void Open(const std::string& tag = "AI_LEVEL", int index = 3)
    {
        EXPECT_TRUE(Connect("open", tag, index));
        EXPECT_TRUE(Has(Answer("open"), "ConnectResponse"));
    }
    void Close()
    {
        EXPECT_TRUE(Disconnect("close"));
        EXPECT_TRUE(Has(Answer("close"), "DisconnectResponse"));
    }

    // The call of one request; an answer inside it is noted by the client.
    bool Call(const char* what, const std::string& id, const std::string& request)
    {
        m_transcript.Note(m_client->name + " ->", std::string(what) + " " + id, request);
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComBSTR invoke(id.c_str()), text(request.c_str());
        m_client->inCall = true;
        HRESULT hr = E_FAIL;
        if (std::string(what) == "ConnectRequest")
            hr = m_channel->ConnectRequest(m_client, invoke, text, &ok);
        else if (std::string(what) == "TransactionRequest")
            hr = m_channel->TransactionRequest(invoke, text, &ok);
        else if (std::string(what) == "DisconnectRequest")
            hr = m_channel->DisconnectRequest(invoke, text, &ok);
        else if (std::string(what) == "SequenceBegin")
            hr = m_channel->SequenceBegin(invoke, text, &ok);
        else if (std::string(what) == "SequenceStart")
            hr = m_channel->SequenceStart(invoke, text, &ok);
        else if (std::string(what) == "SequenceEnd")
            hr = m_channel->SequenceEnd(invoke, text, &ok);
        m_client->inCall = false;
        EXPECT_EQ(hr, S_OK) << what;
        m_transcript.Note(m_client->name + " ->", std::string(what) + " " + id + " result",
                          ok == VARIANT_TRUE ? "true" : "false");
        return ok == VARIANT_TRUE;
    }

    // The answer to a request, once the queue has brought it; the connect's reference is kept.
    std::string Answer(const std::string& id)
    {
        PumpUntil([&] { return m_client->Find(id) != nullptr; });
        const Client::Answer* a = m_client->Find(id);
        if (!a)
            return "<no answer>";
        if (a->kind == "OnConnectResponse" && Has(a->text, "ConnectResponse"))
            reference = Attr(a->text, "ConnectResponse", "communicationReference");
        return a->text;
    }

    std::string reference;

private:
    IFdtCommunication* m_channel;
    Client* m_client;
    Transcript& m_transcript;
};

}  // namespace gwtest

// The channel object: its creation and window, its interfaces, the answers of the gateway
// operations it does not use, its protocol identity and its child channels.
#include "gateway_fixture.h"
#include "platform/mfc/modulestate.h"

using namespace gwtest;

namespace {

// The module lock count a test starts with comes back when its channels are gone.
class ChannelTest : public ::testing::Test {
protected:
    // The count is taken before the body runs, so the comparison covers just what this test adds
    // and not what an earlier one left.
    void SetUp() override { m_locks = _Module.GetLockCount(); }
    // TearDown runs after the test body's locals are destroyed, so every CComPtr in the body has
    // let go by then. CComObject holds a module lock for as long as it lives, so a reference
    // leaked in a test shows up here as a count that is too high.
    void TearDown() override { EXPECT_EQ(_Module.GetLockCount(), m_locks); }

    // CreateInstance gives an object whose reference count is still zero. The CComPtr built from
    // the cast pointer takes the first reference, so the returned pointer is the sole owner and
    // its release destroys the channel. No business object is attached, which the tests of that
    // case rely on.
    static CComPtr<IFdtCommunication> Bare()
    {
        CComObject<CQLMBtmCommChannel>* p = nullptr;
        EXPECT_EQ(CQLMBtmCommChannel::CreateInstance(&p), S_OK);
        return CComPtr<IFdtCommunication>(static_cast<IFdtCommunication*>(p));
    }

private:
    LONG m_locks = 0;
};

// A channel whose window refuses to be made, without a system error.
class WindowlessChannel : public CQLMBtmCommChannel {
public:
    // Returning -1 from WM_CREATE makes the system destroy the window, and the creating call gives
    // a null handle with no last error set. TRUE tells the window procedure that lResult is the
    // answer; with FALSE the default handling would run and the window would be made after all.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override
    {
        if (uMsg == WM_CREATE) {
            lResult = -1;
            return TRUE;
        }
        // The other messages still go through the channel's own map, so WM_CREATE is the one
        // difference from the real class.
        return CQLMBtmCommChannel::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    }
};

// Release returns the count after its decrement, so the pair reads the current count and leaves it
// as it was. The pointer must not be null, and the object must be held by someone else, or the
// Release would destroy it.
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

}  // namespace

TEST_F(ChannelTest, CreationAttachesTheFrameworkPartsAndMakesTheHiddenWindow)
{
    // CreateInstance also accepts a pointer to another channel class, as the windowless test
    // shows, so the cast says which type the null pointer stands for.
    EXPECT_EQ(CQLMBtmCommChannel::CreateInstance(static_cast<CComObject<CQLMBtmCommChannel>**>(nullptr)), E_POINTER);

    CComPtr<IFdtCommunication> channel = Bare();
    ASSERT_TRUE(channel);
    CQLMBtmCommChannel* c = Object(channel);
    // The casts matter: each base of the channel lies at its own address inside the object, and
    // the framework part must point at that base, not merely at the start of the channel.
    EXPECT_EQ(c->GetChannelPart(), static_cast<DTMBOChannel*>(c));
    EXPECT_EQ(c->GetRelease(), static_cast<IDTMBOChannelRelease*>(c));
    EXPECT_EQ(c->GetAttachedMsgWindow(), c->GetMsgWindow());
    EXPECT_EQ(CQLMBtmCommChannel::GetObjectCLSID(), CLSID_QLMBtmCommChannel);

    // The handle is copied out while the channel lives, because the last check needs it after the
    // channel is gone.
    const HWND w = c->GetMsgWindow()->m_hWnd;
    ASSERT_TRUE(IsWindow(w));
    char title[32] = {};
    GetWindowText(w, title, sizeof title);
    EXPECT_STREQ(title, "MyAtlWindow");
    // GetWindowLong returns a signed LONG and WS_POPUP has the top bit set, so both sides are
    // brought to DWORD. The comparison is exact, which also shows that WS_VISIBLE is not set and
    // the window stays hidden.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetParent(w), nullptr);
    // The window has no parent, so these are screen coordinates. Right and bottom lie just outside
    // the window, which makes it 100 by 100 pixels at the origin.
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);

    // The last release takes the window with it.
    channel.Release();
    // The pointer c dangles from here on; only the saved handle may still be used.
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(ChannelTest, AWindowThatFailsWithoutASystemErrorLeavesNoChannel)
{
    CComObject<WindowlessChannel>* p = nullptr;
    // There is no system error to convert here, and HRESULT_FROM_WIN32 of zero would be S_OK. The
    // creation must therefore report E_FAIL of its own accord, or the caller would take the
    // missing window for a success. The lock count in TearDown shows that the half-made object was
    // deleted as well.
    EXPECT_EQ(CQLMBtmCommChannel::CreateInstance(&p), E_FAIL);
    EXPECT_EQ(p, nullptr);
}

TEST_F(ChannelTest, InterfacesAreAnsweredInTheMapAndTheScanInterfaceIsRefused)
{
    CComPtr<IFdtCommunication> channel = Bare();
    struct Case {
        const char* name;
        // A reference is enough, since the IIDs are globals that outlive the table.
        const IID& iid;
        HRESULT hr;
    } cases[] = {
        {"IFdtChannel", IID_IFdtChannel, S_OK},
        {"IDispatch", IID_IDispatch, S_OK},
        {"IFdtCommunication", IID_IFdtCommunication, S_OK},
        {"IFdtChannelSubTopology", IID_IFdtChannelSubTopology, S_OK},
        {"IFdtCommunicationEvents", IID_IFdtCommunicationEvents, S_OK},
        {"IFdtFunctionBlockData", IID_IFdtFunctionBlockData, S_OK},
        {"IOrvScan", IID_IOrvScan, E_NOINTERFACE},
        {"IDtm", IID_IDtm, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* p = nullptr;
        EXPECT_EQ(channel->QueryInterface(c.iid, &p), c.hr) << c.name;
        // The pointer must be set exactly when the call succeeds, so a refused interface may not
        // leave anything behind in it.
        EXPECT_EQ(p != nullptr, c.hr == S_OK) << c.name;
        // A successful QueryInterface hands over a reference, which has to be given back or the
        // channel outlives the test. Going from void* to IUnknown* is sound because each COM
        // interface starts with the IUnknown methods.
        if (p)
            static_cast<IUnknown*>(p)->Release();
    }
    CComQIPtr<IDispatch> dispatch(channel);
    CComQIPtr<IFdtChannel> fdtChannel(channel);
    // A query for IDispatch is answered with the one that IFdtChannel derives from, so both routes
    // give the same address.
    EXPECT_EQ(dispatch.p, static_cast<IDispatch*>(fdtChannel.p));
    // The scan is implemented all the same, for the framework.
    VARIANT_BOOL done = VARIANT_TRUE;
    // The cast goes to the base class directly and so gets past QueryInterface, which refuses this
    // interface. The flag starts as true, so the false below shows that the method wrote it.
    EXPECT_EQ(static_cast<IOrvScan*>(Object(channel))->OrvScanRequest(&done), S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);

    CComQIPtr<IFdtFunctionBlockData> data(channel);
    // The out arguments start with values no correct answer leaves in place: a method that is not
    // implemented must still set the string to null and the flag to false. The pointer is no real
    // string and must never be freed.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(data->GetFunctionBlockData(CComBSTR("Block[3]"), &text), E_NOTIMPL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(data->SetFunctionBlockData(CComBSTR("Block[3]"), CComBSTR("<x/>"), &ok), E_NOTIMPL);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST_F(ChannelTest, TheOperationsTheTransmitterDoesNotUseGiveTheirFixedAnswers)
{
    // Declared before the channel, so it is destroyed after it; the channel's GetBO points into
    // this object. It is left offline on purpose, since the connect request near the end has to be
    // refused for that reason.
    OnlineBO online;
    CComPtr<IFdtCommunication> channel = online.Channel();
    DTMBOGatewayChannel* g = Object(channel);
    CComPtr<Client> client = Client::New("btm", nullptr);
    // A real service node, from a Block Type Manager document of the framework's manager.
    CComPtr<IXMLBTMCommunication> btm;
    CComPtr<IXMLDOMNode> node;
    CommunicationContent cc = CommError;
    CComBSTR ref;
    ASSERT_TRUE(g->ParseBtmTransactionRequest(
        nullptr, CComBSTR(Fixture("read.xml", {{"reference", "r"}, {"block", "3"}, {"path", "Out.Value"}}).c_str()),
        &btm, &node, &cc, &ref));
    // The table below calls AddRef on the node, so a null one has to stop the test here.
    ASSERT_TRUE(node);
    // The factories return plain pointers that the caller owns; the unique_ptrs delete the records
    // at the end. The casts below check that the channel makes its own record types and not the
    // framework's bases.
    std::unique_ptr<ConnectedClientBusInfo> device(g->CreateConnectedClientBusInfo());
    std::unique_ptr<XferRequestBusInfo> transfer(g->CreateXferRequestBusInfo());
    EXPECT_TRUE(dynamic_cast<CBtmDevice*>(device.get()));
    EXPECT_TRUE(dynamic_cast<CBtmXferRequestBusInfo*>(transfer.get()));

    // The counts are read once everything that holds a reference is in place, so any later
    // difference comes from the calls in the table.
    const ULONG sinkRefs = RefCount(client);
    const ULONG nodeRefs = RefCount(node);
    const CComBSTR text("text");
    struct Case {
        // The number does not take part in the call; it labels a failing row.
        int slot;
        // The lambdas capture by reference, so building the table adds no COM references and the
        // counts read above still hold.
        std::function<bool()> call;
        bool answer;
    } cases[] = {
        {3, [&] { return g->TakeOverConnectRequest(client, text); }, false},
        {4, [&] { return g->TakeOverAbort(text); }, false},
        {5, [&] { return g->TakeOverDisconnectRequest(text, text); }, false},
        {6, [&] { return g->TakeOverTransactionRequest(text, text); }, false},
        {28, [&] { client.p->AddRef(); return g->TakeOverSequenceRequest(device.get(), "x", kSequenceBegin, client); },
         false},
        {29, [&] {
             BSTR out = nullptr;
             return g->TakeOverSupportedProtocols(&online.bo, text, &out);
         },
         false},
        {30, [&] { node.p->AddRef(); return g->TakeOverRequestService(transfer.get(), ReadRequest, node); }, false},
        {31, [&] { return g->TakeOverParentConnectResponse(device.get(), text, text); }, false},
        {32, [&] { node.p->AddRef(); return g->TakeOverResponseService(transfer.get(), node, ReadResponse); }, false},
        {33, [&] { client.p->AddRef(); return g->TakeOverClientAnswer(device.get(), text, client); }, false},
        {34, [&] { return g->TakeOverParentDisconnectResponse(device.get(), text, text); }, false},
        {35, [&] { return g->TakeOverParentAbort(text); }, false},
        {36, [&] { return g->TakeOverParentTransactionResponse(transfer.get(), text); }, false},
        {37, [&] { return g->AcceptConnectRequest("x"); }, true},
        {38, [&] { return g->AcceptDisconnectRequest("x"); }, true},
        {39, [&] { return g->AcceptTransactionRequest("x"); }, true},
        {40, [&] { return g->AcceptSequenceRequest("x"); }, true},
        {57, [&] { return g->AcceptParentResponse(text); }, true},
        {59, [&] { return g->AcceptSequenceTimes(1, 2); }, true},
        {60, [&] { return g->AcceptClient(device.get(), text); }, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.answer) << "slot " << c.slot;
        // 28, 30, 32 and 33 release what they are handed; none keeps a reference.
        EXPECT_EQ(RefCount(client), sinkRefs) << "slot " << c.slot;
        // Checking after each call, not once at the end, pins a leaked or doubled release on its
        // slot and keeps two opposite mistakes from cancelling out.
        EXPECT_EQ(RefCount(node), nodeRefs) << "slot " << c.slot;
    }
    // The state is compared around a call whose answer was already checked as slot 35, so the
    // result is ignored here.
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    g->TakeOverParentAbort(text);
    EXPECT_EQ(AfxGetModuleState(), state) << "the module state is switched back";

    EXPECT_EQ(g->GetBO(), &online.bo);
    EXPECT_EQ(g->GetMsgWindow(), static_cast<CWindow*>(Object(channel)));
    // The pointer comes with a reference that the caller must release. It belongs to the channel
    // object itself, so counting through either interface gives the same number.
    IFdtCommunicationEvents* events = g->GetCommunicationEvents();
    EXPECT_EQ(RefCount(channel), RefCount(events));
    CComQIPtr<IFdtCommunicationEvents> own(channel);
    EXPECT_EQ(events, own.p);
    // Let go first, so that the count read next does not include it and the release of events
    // alone accounts for the drop by one.
    own.Release();
    const ULONG withEvents = RefCount(channel);
    events->Release();
    EXPECT_EQ(RefCount(channel), withEvents - 1);

    // The framework's slots reach the channel's own interface methods.
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(g->IOrvScan_OrvScanRequest(&done), S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(g->IFdtChannelSubTopology_OnAddChild(CComBSTR("FB-1")), S_OK);
    VARIANT_BOOL known = VARIANT_FALSE;
    // The order matters: a child can be validated for removal only after it was added, and the
    // list is empty again only after it was removed.
    EXPECT_EQ(g->IFdtChannelSubTopology_ValidateRemoveChild(CComBSTR("FB-1"), &known), S_OK);
    EXPECT_EQ(known, VARIANT_TRUE);
    EXPECT_EQ(g->IFdtChannelSubTopology_OnRemoveChild(CComBSTR("FB-1")), S_OK);
    EXPECT_TRUE(g->GetChildren().empty());
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // A refusal travels in the flag, not in the HRESULT: the call gives S_OK and sets accepted to
    // false.
    EXPECT_EQ(g->IFdtCommunication_ConnectRequest(client, CComBSTR("c"), CComBSTR("<bad/>"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE) << "offline";

    // The business object keeps the framework's fieldbus defaults: there is no VFD tag.
    BSTR tag = SysAllocString(u"old");
    EXPECT_FALSE(g->GetVfdTag(&tag));
    EXPECT_EQ(tag, nullptr);
}

// The two questions are not opposites, because there are three states. Without a business object
// both answers are false; with one that is offline they are false and true; once online they are
// true and false. Code that needs a business object must not read a false CannotCommunicate as
// permission.
TEST_F(ChannelTest, CommunicationFollowsTheBusinessObjectsState)
{
    CComPtr<IFdtCommunication> bare = Bare();
    DTMBOGatewayChannel* g = Object(bare);
    EXPECT_FALSE(g->CanCommunicate());
    EXPECT_FALSE(g->CannotCommunicate()) << "no business object";

    OnlineBO online;
    CComPtr<IFdtCommunication> channel = online.Channel();
    g = Object(channel);
    EXPECT_FALSE(g->CanCommunicate());
    EXPECT_TRUE(g->CannotCommunicate());
    // The channel was made while the business object was offline and is not made anew, so the
    // state is not fixed at creation.
    online.GoOnline();
    EXPECT_TRUE(g->CanCommunicate());
    EXPECT_FALSE(g->CannotCommunicate());
}

// The id comes from the parameter's temporary value: a text is returned as it stands, known or
// not, while a number gives no id. The protocol list is a second step that turns the id into a bus
// category, so an unknown text has an id but an empty list.
TEST_F(ChannelTest, TheProtocolIdIsTheChannelParametersTemporaryTextAndNamesTheProtocolList)
{
    OnlineBO online;
    DevParam* param = online.bo.GetParameter("Block[3].Out.Value");
    ASSERT_TRUE(param);
    const std::string fieldbus = DevBusCategoryManager::ProtocolId(bcFFH1);
    struct Case {
        const char* name;
        CComVariant value;  // VT_EMPTY: as Init leaves it
        bool id;
        std::string text;
        std::list<BusCategory> protocols;
    } cases[] = {
        {"as the channel takes it", CComVariant(), true, fieldbus, {bcFFH1}},
        {"a number", CComVariant(static_cast<LONG>(3)), false, "", {}},
        {"the HART id", CComVariant(DevBusCategoryManager::ProtocolId(bcHart)), true,
         DevBusCategoryManager::ProtocolId(bcHart), {bcHart}},
        {"an unknown id", CComVariant("urn:orvfdt:btm:1"), true, "urn:orvfdt:btm:1", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before the channel is made. An empty value is filled with the fieldbus
        // id on creation, while a value that is already there is kept, as the rows with the number
        // and the HART id show.
        param->temporaryvalue(c.value);
        CComPtr<IFdtCommunication> channel = online.Channel();
        CQLMBtmCommChannel* g = Object(channel);
        BSTR id = SysAllocString(u"stale");
        EXPECT_EQ(g->GetProtocolId(&id), c.id);
        EXPECT_EQ(Utf8(id), c.text);
        SysFreeString(id);
        // The list starts with an entry that no row expects, so an equal result shows that the
        // call replaces the contents and does not append. It returns true even where the list ends
        // up empty.
        std::list<BusCategory> protocols{bcOrvCOM};
        EXPECT_TRUE(g->GetSupportedProtocolList(protocols));
        EXPECT_EQ(protocols, c.protocols);
        CComBSTR doc;
        EXPECT_EQ(channel->GetSupportedProtocols(&doc), S_OK);
        // The row with the number has no id to look for; its document is only required to exist.
        if (!c.text.empty()) {
            EXPECT_EQ(Attr(Utf8(doc), "Protocol", "id"), c.text) << Utf8(doc);
        }
    }
    // The last row's text is still in the parameter after its channel was released.
    EXPECT_EQ(param->temporaryvalue().vt, VT_BSTR);
}

TEST_F(ChannelTest, AnUnknownProtocolIsKeptAsTheProtocolsDocumentOnce)
{
    OnlineBO online;
    DevParam* param = online.bo.GetParameter("Block[3].Out.Value");
    param->temporaryvalue(CComVariant("urn:orvfdt:btm:1"));
    CComPtr<IFdtCommunication> channel = online.Channel();
    CQLMBtmCommChannel* g = Object(channel);
    std::list<BusCategory> protocols;
    // The document is not made with the channel; the first protocol list that meets an unknown id
    // makes it.
    EXPECT_TRUE(g->GetSupportedProtocolsXMLDoc().IsEmpty());
    ASSERT_TRUE(g->GetSupportedProtocolList(protocols));
    const CString kept = g->GetSupportedProtocolsXMLDoc();
    EXPECT_EQ(Attr(kept.Str(), "Protocol", "id"), "urn:orvfdt:btm:1");
    EXPECT_EQ(Attr(kept.Str(), "Protocol", "category"), "");
    // The second unknown id does not replace the document. Asked again, the channel still answers
    // with urn:orvfdt:btm:1, although its parameter now says urn:orvfdt:other:2.
    param->temporaryvalue(CComVariant("urn:orvfdt:other:2"));
    ASSERT_TRUE(g->GetSupportedProtocolList(protocols));
    EXPECT_TRUE(protocols.empty());
    EXPECT_EQ(g->GetSupportedProtocolsXMLDoc(), kept);
    CComBSTR doc;
    EXPECT_EQ(channel->GetSupportedProtocols(&doc), S_OK);
    EXPECT_EQ(CString(doc.m_str), kept);

    // Without a business object there is no manager to make it with.
    CComPtr<IFdtCommunication> bare = Bare();
    EXPECT_FALSE(Object(bare)->GetSupportedProtocolList(protocols));
    // Emptied first, because the next call writes through the address and would otherwise leak the
    // string held here.
    doc.Empty();
    EXPECT_EQ(bare->GetSupportedProtocols(&doc), E_FAIL);
}

TEST_F(ChannelTest, ChildChannelsStandForANamedParameterOrTheirParentsOwn)
{
    OnlineBO online;
    CComPtr<IFdtCommunication> channel = online.Channel();
    CQLMBtmCommChannel* g = Object(channel);
    struct Case {
        const char* name;
        const char* path;  // nullptr: no channel
    } cases[] = {
        {"", "Block[3].Out.Value"},
        {"Block[4].Out.Value", "Block[4].Out.Value"},
        {"NO_SUCH_PARAMETER", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG locks = _Module.GetLockCount();
        // Not null on purpose: a failing call must clear it, so that a caller does not go on to
        // release a stray pointer.
        IFdtCommunication* child = reinterpret_cast<IFdtCommunication*>(0x1);
        EXPECT_EQ(g->CreateChildChannel(CComBSTR(c.name), &child), c.path != nullptr);
        if (!c.path) {
            EXPECT_EQ(child, nullptr);
            EXPECT_EQ(_Module.GetLockCount(), locks) << "the new channel is released";
            continue;
        }
        ASSERT_TRUE(child);
        // The single reference belongs to the caller, which is why the plain pointer is released
        // by hand below.
        EXPECT_EQ(RefCount(child), 1u);
        CComQIPtr<IFdtChannel> fdt(child);
        CComBSTR path;
        EXPECT_EQ(fdt->GetChannelPath(&path), S_OK);
        EXPECT_EQ(Utf8(path), c.path);
        EXPECT_EQ(Object(child)->GetBO(), &online.bo);
        // The queried interface goes first, so that the release of child is the last one and the
        // lock count read next is back at its start.
        fdt.Release();
        child->Release();
        EXPECT_EQ(_Module.GetLockCount(), locks);
    }
    // A channel without a business object makes none.
    CComPtr<IFdtCommunication> bare = Bare();
    IFdtCommunication* child = nullptr;
    EXPECT_FALSE(Object(bare)->CreateChildChannel(CComBSTR(""), &child));
    EXPECT_EQ(child, nullptr);
}

TEST_F(ChannelTest, TheChannelParametersDescribeItsDeviceParameter)
{
    OnlineBO online;
    CComPtr<IFdtCommunication> channel = online.Channel();
    CComQIPtr<IFdtChannel> fdt(channel);
    CComBSTR doc;
    // An empty path means the channel's own parameter. Its full path is accepted as well, as
    // further down, but the path of any other parameter is refused.
    ASSERT_EQ(fdt->GetChannelParameters(CComBSTR(""), &doc), S_OK);
    const std::string xml = Utf8(doc);
    EXPECT_EQ(Attr(xml, "ChannelParameter", "protocol"), "FFH1") << xml;
    EXPECT_EQ(Attr(xml, "ChannelParameter", "id"), "Block[3].Out.Value");
    EXPECT_EQ(Attr(xml, "ChannelParameter", "tag"), "LT-101");
    EXPECT_EQ(Attr(xml, "ChannelParameter", "protected"), "false");
    CComBSTR other;
    EXPECT_EQ(fdt->GetChannelParameters(CComBSTR("Block[4].Out.Value"), &other), E_INVALIDARG);

    // Its protection is what the frame set last; a document that does not load changes nothing.
    std::string protectedDoc = xml;
    // The length 17 is that of protected="false" with its quotes: 9 letters, the equals sign and 7
    // more characters. If the attribute were written differently, find would give npos and replace
    // would throw.
    protectedDoc.replace(protectedDoc.find("protected=\"false\""), 17, "protected=\"true\"");
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(fdt->SetChannelParameters(CComBSTR(""), CComBSTR(protectedDoc.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // A document that cannot be used is reported through the flag with S_OK. The protection set
    // just before must survive it, which the read below checks.
    EXPECT_EQ(fdt->SetChannelParameters(CComBSTR(""), CComBSTR("<FDT/>"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    doc.Empty();
    ASSERT_EQ(fdt->GetChannelParameters(CComBSTR("Block[3].Out.Value"), &doc), S_OK);
    EXPECT_EQ(Attr(Utf8(doc), "ChannelParameter", "protected"), "true");

    // Nothing answers a scan below it; a child fits when it asks for the channel's bus.
    CComQIPtr<IFdtChannelSubTopology> topology(channel);
    CComBSTR scan;
    ASSERT_EQ(topology->ScanRequest(CComBSTR(""), &scan), S_OK);
    EXPECT_EQ(Attr(Utf8(scan), "Topology", "busCategory"), DevBusCategoryManager::ProtocolId(bcFFH1));
    // The topology names the bus but lists no device.
    EXPECT_FALSE(Has(Utf8(scan), "FFDevice"));
}

TEST_F(ChannelTest, TheHiddenWindowTakesOnlyTheAnswerMessageAndOnlyInItsDefaultMap)
{
    CComPtr<IFdtCommunication> channel = Bare();
    CQLMBtmCommChannel* c = Object(channel);
    const HWND w = c->GetMsgWindow()->m_hWnd;
    LRESULT result = 7;
    // Nothing queued: the message is left to the default window procedure.
    EXPECT_FALSE(c->ProcessWindowMessage(w, WM_USER + 1, 0, 0, result, 0));
    // The last argument selects the message map; the answer message has no handler in map 1.
    EXPECT_FALSE(c->ProcessWindowMessage(w, WM_USER + 1, 0, 0, result, 1));
    EXPECT_FALSE(c->ProcessWindowMessage(w, WM_USER + 2, 0, 0, result, 0));
    EXPECT_FALSE(c->ProcessWindowMessage(w, WM_TIMER, 1, 0, result, 0));
    // ATL sets the flag to true before it calls a handler, and a handler that clears it makes the
    // map report the message as not handled. Calling the handler directly shows that this is what
    // happens when the queue is empty.
    BOOL handled = TRUE;
    EXPECT_EQ(c->OnGatewayCommunicationResponse(WM_USER + 1, 0, 0, handled), 0);
    EXPECT_FALSE(handled);
}

// The grid list pages on the tests' presentation object: a business object of the framework
// with a COM shell of the test's (whose IDtmOrvBO members a test may script) or the product's
// HART DTM, the presentation object hosted as a frame hosts it, and the page and grid of a
// tree item.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/pages/GridListPage.h"
#include "framework/orvfdt.h"
#include "platform/com/atlobject.h"
#include "platform/gdi/gdi.h"
#include "platform/grid/gridcontrol.h"
#include "platform/win32/atlwin.h"
#include "platform/win32/useractions.h"
#include "platform/win32/window.h"
#include "tests/po/hosted_po.h"
#include "tests/support/orvbostub.h"

namespace gridtest {

namespace fs = std::filesystem;

inline std::string PicturePath(const std::string& name)
{
    // Creates the parent folders as well, and does nothing when the folder is already there.
    fs::create_directories(ORV_PICTURES_DIR);
    return (fs::path(ORV_PICTURES_DIR) / name).string();
}

// A framework business object behind a COM shell: IDtm is its identity for the presentation
// object (the framework's part is found behind it), IDtmOrvBO answers what the presentation
// object and the list pages ask by the framework's members, IFdtCommunicationEvents takes the
// channel's answers; its hidden window runs the framework's deferred work. A test derives and
// overrides an IDtmOrvBO member to script its answer.
class ShellBO : public OrvFDT::DTMBO,
                public IDtm,
                public orvtest::OrvBOStub,
                public IFdtCommunicationEvents,
                public CComObjectRootEx<CComSingleThreadModel>,
                public CWindowImpl<ShellBO, CWindow, CNullTraits> {
public:
    // ATL takes the object's IUnknown from the first entry, so a plain interface entry has to stay
    // at the top. IDispatch is reached through the IDtm base, which makes the cast definite.
    BEGIN_COM_MAP(ShellBO)
    COM_INTERFACE_ENTRY(IDtm)
    COM_INTERFACE_ENTRY2(IDispatch, IDtm)
    COM_INTERFACE_ENTRY(IDtmOrvBO)
    COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
    END_COM_MAP()

    BEGIN_MSG_MAP(ShellBO)
    MESSAGE_HANDLER(WM_TIMER, OnDTMBOTimer)
    MESSAGE_HANDLER(WM_USER + 0, OnDTMBOClosePO)
    MESSAGE_HANDLER(WM_USER + 1, OnDTMBODisconnect)
    MESSAGE_HANDLER(WM_USER + 3, OnDTMBOExchangeDone)
    MESSAGE_HANDLER(WM_USER + 4, OnDTMBOUploadAll)
    MESSAGE_HANDLER(WM_USER + 5, OnDTMBOSetDelayTime)
    END_MSG_MAP()

    HRESULT FinalConstruct()
    {
        // The window comes first, so that GetMsgWindow() has a handle to give from the framework's
        // OnFinalConstruct on. It has no parent and no WS_VISIBLE and so stays hidden. The
        // framework's result becomes that of CreateInstance: a failure there fails the creation.
        RECT rect = {0, 0, 100, 100};
        Create(nullptr, rect, "TestBOWindow", WS_POPUP);
        return OrvFDT::DTMBO::OnFinalConstruct();
    }
    void FinalRelease()
    {
        // The window goes before the framework's part is released, so no timer or WM_USER message
        // can reach the handlers of the map while that part is taken down. The handle is null when
        // the window could not be created.
        if (m_hWnd)
            DestroyWindow();
        OrvFDT::DTMBO::OnFinalRelease();
    }

    using OrvFDT::DTMBO::GetBlockParam;
    using OrvFDT::DTMBO::isonline;

    // The bus, description and default data set (product-relative) the instance works on.
    void UseBus(BusCategory bus, const char* description, const char* defaults)
    {
        // To be called before Open(), since the two file names are handed out by the overrides
        // below when the framework asks for them. The strings are copied into CString members, so
        // the caller's pointers need not outlive the call.
        SetBusCategory(bus);
        m_description = description;
        m_defaults = defaults;
    }
    // A new instance with its default data set, configured with the frame's container.
    void Open(IFdtContainer* container)
    {
        // The order is fixed: the instance is initialised first, then given its tag and container.
        // A failed ASSERT returns from here at once, so Environment is not tried on an instance
        // that failed to initialise; the caller sees this by HasFatalFailure().
        ASSERT_EQ(IPersist_InitNew(), S_OK) << GetLastErrorText().GetString();
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(IDtm_Environment(CComBSTR("LT-101"), container, &ok), S_OK) << GetLastErrorText().GetString();
        IDtm_PrivateDialogEnabled(VARIANT_TRUE, &ok);
    }

    // ---- the framework's per-class operations
    bool LoadString(int, CString&) override { return false; }
    // From here on the shell answers the framework's questions about the product with fixed
    // values: no extension, and no module or resource objects, which are null.
    int QueryExtension(int, int) override { return 0; }
    bool CheckCommand(int) override { return true; }
    bool CheckCommandIndex(int, BYTE, bool) override { return false; }
    // The framework's deferred work is addressed to this window, and the message map above brings
    // WM_TIMER and the WM_USER messages back to the framework's handlers. Without a pumped message
    // loop that work does not run.
    HWND GetMsgWindow() override { return m_hWnd; }
    CComModule* GetModule() override { return nullptr; }
    const CLSID& GetCLSID() override { return kClass; }
    OrvFDT::ResourceManager* GetResourceManager() override { return nullptr; }
    OrvFDT::DTMResourceDLLList* GetResourceDLLList() override { return nullptr; }
    // This name is the same for both buses; UseBus() changes only the parameter description and
    // the default data set.
    CString OnDTMBOGetDtmInformationFile() override { return "sdrx730\\qlm730hartDtmInformation.xml"; }
    CString OnDTMBOGetDevParameterFile() override { return m_description; }
    // The file chosen by UseBus(), or the HART set of the member's initialiser when UseBus() was
    // not called.
    bool OnDTMBOLoadDefaults() override { return LoadDefaultFile(m_defaults, true); }

    // ---- IDispatch and IDtm: what the tests use
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        // No type information is offered: the count is 0, GetTypeInfo sets a null pointer, and the
        // name lookup and Invoke are not implemented. Callers therefore have to use the
        // interfaces' own methods and not late binding. A null out pointer is tolerated in both
        // type information members.
        if (n)
            *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** p) override
    {
        // The out pointer is cleared even though the call fails, as COM expects, so a caller does
        // not release garbage.
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // Here and in the members below that forward, the framework's method with the interface's name
    // in front does the work; the shell adds no state of its own. A deriving test can override one
    // member and leave the others real.
    STDMETHODIMP Environment(BSTR tag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        return IDtm_Environment(tag, container, result);
    }
    // Not offered over COM: Open() initialises the instance by the framework's IPersist_InitNew
    // directly. An instance from NewBO() is therefore already initialised when it is handed on as
    // IDtm.
    STDMETHODIMP InitNew(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP Config(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        // The object passes itself as the receiver of the channel's answers, and they come back
        // through the On... members below. The cast picks the one base the framework needs from
        // the several this class derives from.
        return IDtm_SetCommunication(communication, static_cast<IFdtCommunicationEvents*>(this), result);
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override { return IDtm_PrepareToRelease(result); }
    // These refusals leave the out parameters untouched, so a caller has to look at the HRESULT
    // before the result.
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFunctions(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // IDtm's member of this name switches the private dialogs. The IDtmOrvBO overload further down
    // takes a BSTR first and asks for the state; the parameter types alone tell the two apart.
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        return IDtm_PrivateDialogEnabled(enabled, result);
    }

    // ---- IFdtCommunicationEvents
    STDMETHODIMP OnAbort(BSTR reference) override { return IFdtCommunicationEvents_OnAbort(reference); }
    STDMETHODIMP OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        // The id and the response document go on unchanged, here and in the two answers below; the
        // framework's return value is the channel's.
        return IFdtCommunicationEvents_OnConnectResponse(invokeId, response);
    }
    STDMETHODIMP OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return IFdtCommunicationEvents_OnDisconnectResponse(invokeId, response);
    }
    STDMETHODIMP OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return IFdtCommunicationEvents_OnTransactionResponse(invokeId, response);
    }

    // ---- IDtmOrvBO: the presentation object's calls
    STDMETHODIMP Attach(IDtmOrvPO* callback, BSTR invokeid, BSTR* ocxid, BSTR* systemtag, BusCategory* bc,
                        BSTR* subdevice, IXMLManager** xml, IUnknown** container) override
    {
        // The presentation object calls this first, handing over its callback and receiving its
        // ocxid, the id that the other IDtmOrvBO members take as their first argument. Detach
        // takes the same id back.
        return IDtmOrvBO_Attach(callback, invokeid, ocxid, systemtag, bc, subdevice, xml, container);
    }
    STDMETHODIMP Detach(BSTR ocxid, LONG fid) override { return IDtmOrvBO_Detach(ocxid, fid); }
    // The interface's isonline shares its name with the framework's bool isonline(), which the
    // using declaration above keeps visible beside it. The qualified call picks the framework's
    // one; unlike most members here the answer is built in place: true becomes VARIANT_TRUE, which
    // is -1 and not 1. The ocxid is not looked at, and a null pointer gives E_POINTER.
    STDMETHODIMP isonline(BSTR, VARIANT_BOOL* online) override
    {
        if (!online)
            return E_POINTER;
        *online = OrvFDT::DTMBO::isonline() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP getLanguageId(BSTR ocxid, LONG* language) override { return IDtmOrvBO_getLanguageId(ocxid, language); }
    STDMETHODIMP runningFid(BSTR ocxid, LONG fid) override { return IDtmOrvBO_runningFid(ocxid, fid); }
    // The asking form of the name, answered for one ocxid; see the IDtm member above for the
    // switching form.
    STDMETHODIMP PrivateDialogEnabled(BSTR ocxid, VARIANT_BOOL* result) override
    {
        return IDtmOrvBO_PrivateDialogEnabled(ocxid, result);
    }
    STDMETHODIMP RegisterCyclicParameter(BSTR ocxid, SAFEARRAY** names, LONG cycle) override
    {
        // The names arrive as a SAFEARRAY by pointer and are passed on as they are, with the
        // cycle. UnregisterCyclicParameter names no parameters, only the ocxid, so it ends the
        // registration for that presentation object.
        return IDtmOrvBO_RegisterCyclicParameter(ocxid, names, cycle);
    }
    STDMETHODIMP UnregisterCyclicParameter(BSTR ocxid) override { return IDtmOrvBO_UnregisterCyclicParameter(ocxid); }
    STDMETHODIMP TraceMessage(BSTR ocxid, BYTE mask, BSTR text) override
    {
        return IDtmOrvBO_TraceMessage(ocxid, mask, text);
    }
    STDMETHODIMP UploadParameterListStart(BSTR ocxid, SAFEARRAY** names, VARIANT_BOOL* result) override
    {
        // Only the start is a call of this interface: success here says that the upload was
        // accepted by the framework, not that the values have been read.
        return IDtmOrvBO_UploadParameterListStart(ocxid, names, result);
    }

    // ---- IDtmOrvBO: the list pages' calls
    STDMETHODIMP GetNParameters(BSTR ocxid, SHORT* n) override { return IDtmOrvBO_GetNParameters(ocxid, n); }
    STDMETHODIMP GetParameterName(BSTR ocxid, SHORT i, BSTR* name) override
    {
        return IDtmOrvBO_GetParameterName(ocxid, i, name);
    }
    STDMETHODIMP GetParameterUnit(BSTR ocxid, BSTR name, BSTR* unit) override
    {
        return IDtmOrvBO_GetParameterUnit(ocxid, name, unit);
    }
    STDMETHODIMP getParameterDescription(BSTR ocxid, BSTR name, BSTR* description, BSTR* tokens, BSTR* group,
                                         DeviceParameterDescriptor* d) override
    {
        // One call fills the text, the tokens, the group and the descriptor, so a test that
        // scripts it has to provide all four outputs.
        return IDtmOrvBO_getParameterDescription(ocxid, name, description, tokens, group, d);
    }
    STDMETHODIMP getParameterValue(BSTR ocxid, BSTR name, VARIANT* v) override
    {
        return IDtmOrvBO_getParameterValue(ocxid, name, v);
    }
    STDMETHODIMP getParameterAsString(BSTR ocxid, BSTR name, BSTR* v) override
    {
        // The current, device, storage and default values each have a text form of their own in
        // the members from here on. A test that scripts one column of the list can override just
        // that member.
        return IDtmOrvBO_getParameterAsString(ocxid, name, v);
    }
    STDMETHODIMP isDeviceParameterValue(BSTR ocxid, BSTR name, VARIANT_BOOL* v) override
    {
        return IDtmOrvBO_isDeviceParameterValue(ocxid, name, v);
    }
    STDMETHODIMP getDeviceParameterValue(BSTR ocxid, BSTR name, VARIANT* v) override
    {
        return IDtmOrvBO_getDeviceParameterValue(ocxid, name, v);
    }
    STDMETHODIMP getDeviceParameterAsString(BSTR ocxid, BSTR name, BSTR* v) override
    {
        return IDtmOrvBO_getDeviceParameterAsString(ocxid, name, v);
    }
    STDMETHODIMP isStorageParameterValue(BSTR ocxid, BSTR name, VARIANT_BOOL* v) override
    {
        return IDtmOrvBO_isStorageParameterValue(ocxid, name, v);
    }
    STDMETHODIMP getStorageParameterAsString(BSTR ocxid, BSTR name, BSTR* v) override
    {
        return IDtmOrvBO_getStorageParameterAsString(ocxid, name, v);
    }
    STDMETHODIMP getDefaultParameterAsString(BSTR ocxid, BSTR name, BSTR* v) override
    {
        return IDtmOrvBO_getDefaultParameterAsString(ocxid, name, v);
    }
    STDMETHODIMP getParamAllStatus(BSTR ocxid, BSTR name, BSTR* storageText, paramStatus* storage, BSTR* deviceText,
                                   paramStatus* device) override
    {
        // The storage and device states come together, each as a text and a paramStatus; the
        // storage pair stands before the device pair in the argument list, and swapping them would
        // still compile.
        return IDtmOrvBO_getParamAllStatus(ocxid, name, storageText, storage, deviceText, device);
    }
    STDMETHODIMP GetParamInheritState(BSTR ocxid, BSTR name, InheritState* state) override
    {
        return IDtmOrvBO_GetParamInheritState(ocxid, name, state);
    }
    STDMETHODIMP GetDownloadBehaviour(BSTR ocxid, BSTR name, DownloadBehaviour* b) override
    {
        return IDtmOrvBO_GetDownloadBehaviour(ocxid, name, b);
    }
    STDMETHODIMP GetBlockParam(BSTR ocxid, INT index, BSTR* block, BSTR* param, VARIANT_BOOL* result) override
    {
        // Another name shared with the framework: the using declaration above keeps the
        // framework's GetBlockParam callable on the object, while this form with an ocxid serves
        // the interface.
        return IDtmOrvBO_GetBlockParam(ocxid, index, block, param, result);
    }
    STDMETHODIMP GetCyclicParameters(BSTR ocxid, SAFEARRAY** names, VARIANT_BOOL diagnosis, VARIANT_BOOL status,
                                     VARIANT_BOOL process, VARIANT_BOOL* result) override
    {
        // The three flags have the same type, so only their order (diagnosis, status, process)
        // tells them apart.
        return IDtmOrvBO_GetCyclicParameters(ocxid, names, diagnosis, status, process, result);
    }
    STDMETHODIMP GetDeviceStatusLayout(BSTR ocxid, VARIANT_BOOL* historical, VARIANT_BOOL* category,
                                       VARIANT_BOOL* description, VARIANT_BOOL* action, VARIANT_BOOL* result) override
    {
        return IDtmOrvBO_GetDeviceStatusLayout(ocxid, historical, category, description, action, result);
    }
    STDMETHODIMP GetDeviceStatusEntries(BSTR ocxid, LONG* n, VARIANT_BOOL* result) override
    {
        // The number of entries; the entries themselves are then fetched one by one with
        // GetDeviceStatusEntry and an index.
        return IDtmOrvBO_GetDeviceStatusEntries(ocxid, n, result);
    }
    STDMETHODIMP GetDeviceStatusEntry(BSTR ocxid, LONG i, INT* number, BSTR* name, severityFlag* current,
                                      severityFlag* historical, BSTR* category, BSTR* description, BSTR* action,
                                      VARIANT_BOOL* result) override
    {
        // The current and historical severities share a type and are told apart by position. The
        // optional texts at the end correspond to the columns that GetDeviceStatusLayout reports.
        return IDtmOrvBO_GetDeviceStatusEntry(ocxid, i, number, name, current, historical, category, description,
                                              action, result);
    }

    // GetCLSID() returns a reference to this, so it needs static storage and cannot be a local of
    // that method.
    static constexpr CLSID kClass = {0x5E1D0001, 0x0A2B, 0x4C3D, {0x9E, 0x8F, 0x70, 0x61, 0x52, 0x43, 0x34, 0x25}};

private:
    // The HART files serve an object that is opened without UseBus(); NewBO() replaces both for
    // either bus.
    CString m_description = "sdrx730\\qlm730hartdevparameter.xml";
    CString m_defaults = "sdrx730\\def734sa_h";
};

// The tests' presentation object hosted as a frame hosts one (potest::HostedPO: a registry of
// the test's own, the product's HART DTM on the simulated transmitter when asked), or hosted
// on a business object of the test's (NewBO, OpenPO(dtm)); printing goes to the test's folder.
class RegisteredTest : public potest::HostedPO {
protected:
    void SetUp() override
    {
        // The base comes first because the output path is built from its product folder. Job list
        // and output pattern belong to the platform and not to the fixture, so the list is emptied
        // here: a test that expects one job counts only its own.
        HostedPO::SetUp();
        orvplat::SetPrinterOutput(product.dir + "/print-%d.pdf");
        orvplat::ClearPrintJobs();
    }
    void TearDown() override
    {
        // The refusal outlives the test that set it. googletest runs TearDown after a failed
        // ASSERT too, so the next test prints normally in either case.
        orvplat::SetPrinterRefusesJobs(false);
        HostedPO::TearDown();
    }

    // A new framework business object of class T on the HART or the fieldbus description,
    // configured.
    template <class T>
    CComPtr<IDtm> NewBO(T** object = nullptr, BusCategory bus = bcHart)
    {
        // Only bcFFH1 selects the fieldbus files; any other bus works on the HART ones, though its
        // own category is still passed to UseBus().
        const bool ff = bus == bcFFH1;
        CComObject<T>* bo = nullptr;
        EXPECT_EQ(CComObject<T>::CreateInstance(&bo), S_OK);
        // CreateInstance gives an object with a reference count of 0, and this smart pointer takes
        // the first reference. It has to exist before Open() hands the object to others: a
        // temporary AddRef and Release there would otherwise bring the count from 1 back to 0 and
        // delete it.
        CComPtr<IDtm> dtm(static_cast<IDtm*>(bo));
        bo->UseBus(bus, ff ? "sdrx730\\qlm730ffdevparameter.xml" : "sdrx730\\qlm730hartdevparameter.xml",
                   ff ? "sdrx730\\def734SA_f" : "sdrx730\\def734sa_h");
        bo->Open(frame->Container());
        // The typed pointer carries no reference. It is valid only as long as the returned
        // interface, or another reference, is held.
        if (object)
            *object = bo;
        return dtm;
    }

    using HostedPO::OpenPO;
    // The tests' presentation object on that business object, hosted and initialised.
    OrvFDT::DTMPO* OpenPO(IDtm* dtm)
    {
        // The using declaration above keeps the base's overload callable, since a function of the
        // same name in a derived class would hide it. A host left from an earlier call is
        // destroyed by this assignment.
        host = std::make_unique<orvframe::PresentationHost>();
        EXPECT_EQ(host->Open(potest::kTestPO, dtm, "po-1", docs.FunctionCall(2).GetString()), S_OK) << host->Error();
        // Null when the control is of another type; Show() copes with that by reporting a failure.
        return po = dynamic_cast<OrvFDT::DTMPO*>(host->Control());
    }
    // Does nothing when no host is open.
    void ClosePO() { host.reset(); }

    // The page an item shows, once selected.
    template <class Page>
    Page* Show(int item)
    {
        // A refused item is recorded as a failure without ending the test, and the current page is
        // still looked at. The cast gives null when that page has another type, so a test checks
        // the pointer before using it.
        EXPECT_TRUE(po && po->SelectItem(item)) << "item " << item;
        return po ? dynamic_cast<Page*>(po->OnGetCurrentPage()) : nullptr;
    }

    // The toolbar's Print, as the user clicks it.
    bool ClickPrint()
    {
        // Each step passes a null on: without a host, a window or a toolbar the answer is false.
        HWND window = host ? host->ControlWindow() : nullptr;
        HWND toolbar = window ? ::GetDlgItem(window, OrvFDT::kDTMPOToolbarId) : nullptr;
        const bool clicked =
            toolbar && orvplat::user::ClickToolbar(toolbar, OrvFDT::kDTMPOToolbarBase + OrvFDT::cmdPrint);
        // The command has to be worked off before a test looks at its outcome. The result says
        // only that the button was clicked: a cancelled or refused print also returns true, and
        // printOutcomes tells them apart.
        orvplat::PumpUntilIdle();
        return clicked;
    }

    // 1003 is the grid's control id on the page. A null page, or one without a window, gives null.
    static HWND GridOf(CWnd* page) { return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, 1003) : nullptr; }
    static orvplat::grid::GridState Grid(CWnd* page)
    {
        orvplat::grid::GridState s;
        // A failed query is recorded and a default state returned, so the checks that follow still
        // run on a valid object.
        EXPECT_TRUE(orvplat::grid::GetGridState(GridOf(page), s));
        return s;
    }
    static std::string Cell(const orvplat::grid::GridState& s, int row, int column)
    {
        // A position outside the grid gives a readable text instead of a null dereference, so a
        // comparison fails with "<no cell>" in its message.
        const orvplat::grid::Cell* c = s.model.At(row, column);
        return c ? c->text : "<no cell>";
    }
    static std::vector<LONG> Widths(const orvplat::grid::GridState& s)
    {
        std::vector<LONG> widths;
        // Columns count from 0 and end before ColumnCount(), unlike the rows, which count from 1.
        for (int c = 0; c < s.model.ColumnCount(); ++c)
            widths.push_back(s.model.Width(c));
        return widths;
    }
};

}  // namespace gridtest

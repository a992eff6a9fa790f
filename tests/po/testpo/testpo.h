// The tests' own presentation object module: a small presentation object on the framework's
// template with one parameter page, a live status page that hosts an ActiveX gauge, a view,
// and a factory group; a settings presentation object on the second frame dialog; and the
// gauge control itself.
//
// Tree: 1 "Test Device" (group; default item 2) with the item page 2 "Values" and the tree
// items 3 "Live", 4 "Trend", 5 "Drawing" (the drawing view of testviews.h), 6 "Report"
// (its two-page report) and 7 "Interface Test" (the library's interface test page), and the
// base library's pages 54 "Trend View", 55 "Device Status", 132 "Parameter List" and, under
// FOUNDATION Fieldbus H1, 46 "Link Objects". With the factory tree open, group 1 gives way to
// 170 "Factory" with the item page 171 "Factory Values". When the tests hand over a fieldbus
// document (orvtestpo_fieldbus) before the tree is built, 40 "Function Blocks" holds the block
// views on it: 47 "TD Block", 48 "AI Block", 49 "AI2 Block", 50 "PID Block", 51 "IS Block",
// 52 "OS Block", 53 "AR Block", 61 "MAI Block", 62 "DI Block", 63 "DO Block" and 64 "AO Block",
// each where the document's description has such a block.
#pragma once

#include <string>
#include <vector>

#include "OrvTestPO.h"
#include "framework/orvfdt.h"
#include "platform/com/atlctl.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/oledisp.h"

extern OrvFDT::ResourceManager g_ResourceManager;

class TestDLLList : public OrvFDT::DTMResourceDLLList {
public:
    TestDLLList();
};

HRESULT TestUpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId, BOOL bRegister);

// What the framework called on the values pages, one "<item>:<call>" line each (read by the
// tests through the module's export orvtestpo_calls).
void TestTrace(const std::string& line);

// Item page 2 (and 171): the tag, the damping, the output decimals (a composed value checked
// with its negated id) and the characterization.
class TestValuesPage : public OrvFDT::DTMPOPropertyPage {
public:
    explicit TestValuesPage(OrvFDT::FDTXmtrDoc* doc);
    ~TestValuesPage() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL Verify() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChangeTag();
    afx_msg void OnChangeDamping();
    afx_msg void OnChangeDecimals();
    afx_msg void OnSelectCharacterization();
    DECLARE_MESSAGE_MAP()

private:
    CString m_tag;
    float m_damping = 0;
    BYTE m_decimals = 0;
    int m_characterization = 0;
};

// Tree item 3: the loop current, read cyclically while the page is shown, and the gauge,
// whose PrintDone event the page counts.
class TestLivePage : public OrvFDT::DTMPOStatusDlg {
public:
    explicit TestLivePage(OrvFDT::FDTXmtrDoc* doc);
    void SetValues() override;
    std::list<CString> GetStatusParameters() override { return {"PV_MA"}; }

protected:
    afx_msg void OnPrintDone(LONG code, IDispatch* sender);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// Tree item 4: a view of the first measured value.
class TestView : public OrvFDT::DTMPOScrollView {
public:
    explicit TestView(OrvFDT::FDTXmtrDoc* doc) : DTMPOScrollView(doc) {}
    std::list<CString> GetCyclicParameters() override { return {"MEAS1"}; }
    void OnDraw(CDC* pDC) override;
};

class TestPO : public OrvFDT::DTMPOImpl<TestPO, &CLSID_TestPO, TestDLLList, OrvFDT::DTMPOStyleGuideDlg,
                                         OrvFDT::FDTXmtrDoc> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return TestUpdateRegistry(101, CLSID_TestPO, "OrvTestPO.TestPO.1", "OrvTestPO.TestPO", bRegister);
    }

    void OnTrendParameterHandling() override;
    bool OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag) override;
    bool OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges) override;
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults) override;
    bool OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items) override;
    void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) override;
    int OnDTMPOBuildTree(bool first, bool second, bool third) override;
    int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) override;
    bool OnDTMPOCreateView(int id) override;
    void OnDTMPORequest(int code, OrvFDT::RequestRecord* record) override;

private:
    void BuildDeviceGroup(OrvFDT::DTMPOTreeGroupMap& groups);
};

// A settings presentation object on the second frame dialog: 1 "SETTINGS" with the item page
// 2 "Pre-Setting" (the values page); 20 "MESSAGES" with the tree item 21 "Log Message", the
// library's log message view, which takes the log texts the framework hands on as request 8/7.
class TestSettingsPO : public OrvFDT::DTMPOImpl<TestSettingsPO, &CLSID_TestSettingsPO, TestDLLList,
                                                 OrvFDT::DTMPOStyleGuideDlg2, OrvFDT::FDTXmtrDoc> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return TestUpdateRegistry(101, CLSID_TestSettingsPO, "OrvTestPO.TestSettingsPO.1", "OrvTestPO.TestSettingsPO",
                                  bRegister);
    }

    bool OnDTMPOGetGroupRanges(int& first, int& last) override;
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults) override;
    void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) override;
    int OnDTMPOBuildTree(bool first, bool second, bool third) override;
    int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) override;
    bool OnDTMPOCreateView(int id) override;
    void OnDTMPORequest(int code, OrvFDT::RequestRecord* record) override;
};

// The gauge: a window control that shows a value and raises PrintDone (46) on Raise.
class Gauge : public CComControl<Gauge>,
              public IDispatchImpl<IGauge, &IID_IGauge, &LIBID_OrvTestPOLib, 1, 0>,
              public IOleObjectImpl<Gauge>,
              public IOleInPlaceObjectWindowlessImpl<Gauge>,
              public IViewObjectExImpl<Gauge>,
              public IConnectionPointContainerImpl<Gauge>,
              public IProvideClassInfo2Impl<&CLSID_Gauge, &DIID__DGaugeEvents, &LIBID_OrvTestPOLib>,
              public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Gauge, &CLSID_Gauge> {
public:
    Gauge();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return TestUpdateRegistry(102, CLSID_Gauge, "OrvTestPO.Gauge.1", "OrvTestPO.Gauge", bRegister);
    }

    BEGIN_COM_MAP(Gauge)
    COM_INTERFACE_ENTRY(IGauge)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY(IOleWindow)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    void FinalRelease();
    HRESULT OnDraw(ATL_DRAWINFO& di) override;

    STDMETHODIMP get_Value(DOUBLE* value) override;
    STDMETHODIMP put_Value(DOUBLE value) override;
    STDMETHODIMP Raise(LONG code) override;

private:
    double m_value = 0;
};

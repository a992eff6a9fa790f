// The test module: its module-wide objects and start, the object map with the registration of
// its two classes, and the presentation object's device-specific hooks.
#include "testpo.h"
#include "../testviews.h"
#include "testwizards.h"
#include "base/pages/InterfaceTestPage.h"
#include "base/pages/LogMessageView.h"

#include "base/fbviews/FFAIBlockView.h"
#include "base/fbviews/FFAOBlockView.h"
#include "base/fbviews/FFARBlockView.h"
#include "base/fbviews/FFDIBlockView.h"
#include "base/fbviews/FFDOBlockView.h"
#include "base/fbviews/FFISBlockView.h"
#include "base/fbviews/FFMAIBlockView.h"
#include "base/fbviews/FFOSBlockView.h"
#include "base/fbviews/FFPIDBlockView.h"
#include "base/fbviews/FFQLMTDBlockView.h"

#include <string>

#include "base/pages/LinkObject.h"
#include "base/pages/ParameterList.h"
#include "base/pages/StatusList.h"
#include "base/pages/TrendViewPage.h"

#include "platform/com/atlmodule.h"
#include "platform/com/cocreate.h"
#include "platform/mfc/modulestate.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/text.h"

// Makes a loadable COM module out of test presentation objects and the gauge. Loading runs the
// constructor of s_entry, which starts the app; InitInstance hands the object map to _Module, and
// the exported functions answer from that. The tree hooks insert items under numeric ids and the
// view hooks branch on the same ids, so both sides must change together. Tests steer the module
// through two exports: one sets the fieldbus document, the other reads the trace that the pages
// write.
ORV_DEFINE_MODULE_ANCHOR();

OrvFDT::ResourceManager g_ResourceManager;
CComModule _Module;

namespace {

BEGIN_OBJECT_MAP(s_objects)
OBJECT_ENTRY(CLSID_TestPO, TestPO)
OBJECT_ENTRY(CLSID_TestSettingsPO, TestSettingsPO)
OBJECT_ENTRY(CLSID_TestWizardPO, TestWizardPO)
OBJECT_ENTRY(CLSID_Gauge, Gauge)
END_OBJECT_MAP()

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override
    {
        // The static module state yields this library's own handle, not that of the program that
        // loaded it.
        const HINSTANCE instance = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
        _Module.Init(s_objects, instance, &LIBID_OrvTestPOLib);
        OrvFDT::Init(instance);
        // Dialogs can hold ActiveX controls, such as the gauge, only after this call.
        AfxEnableControlContainer();
        return CWinApp::InitInstance();
    }
    int ExitInstance() override
    {
        _Module.Term();
        return CWinApp::ExitInstance();
    }
};

TestApp theApp;

// Must stay below _Module and theApp: objects of one file are built in order of definition and
// destroyed in reverse, so the app starts after both exist and stops before either is gone.
struct ModuleEntry {
    ModuleEntry() { orvplat::StartModuleApp(AfxGetStaticModuleState()); }
    ~ModuleEntry() { orvplat::StopModuleApp(AfxGetStaticModuleState()); }
} s_entry;

std::u16string RegistryForm(REFGUID guid)
{
    // A GUID in braces takes 38 characters and the closing null, so 40 are enough.
    OLECHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// The groups of the tree.
constexpr int kDeviceGroup = 1;
constexpr int kFactoryGroup = 170;

std::string& Calls()
{
    static std::string calls;
    return calls;
}

// The function-block views, each on a block of the fieldbus document the tests hand over:
// the n-th block of its kind in that document's description.
constexpr int kBlockGroup = 40;
// One row links a tree item to a block and to the view that shows it. The occurrence counts from 1
// among blocks of the same kind.
struct BlockItem {
    int id;
    const char* caption;
    const char* kind;
    int occurrence;
    OrvFDT::DTMPOBasicView* (*create)(OrvFDT::FDTXmtrDoc* doc, int block);
};
template <class View>
OrvFDT::DTMPOBasicView* NewView(OrvFDT::FDTXmtrDoc* doc, int block)
{
    // Each instance is a plain function of the same signature, which lets the table hold the
    // making of different classes as pointers. The caller takes over the view.
    return new View(doc, block);
}
// The device's item ids where it has the block, others beside them.
constexpr BlockItem kBlockItems[] = {
    {47, "TD Block", "transducer", 1, NewView<CFFQLMTDBlockView>},
    {48, "AI Block", "analogInput", 1, NewView<CFFAIBlockView>},
    {49, "AI2 Block", "analogInput", 2, NewView<CFFAIBlockView>},
    {50, "PID Block", "pid", 1, NewView<CFFPIDBlockView>},
    {51, "IS Block", "inputSelector", 1, NewView<CFFISBlockView>},
    {52, "OS Block", "outputSplitter", 1, NewView<CFFOSBlockView>},
    {53, "AR Block", "arithmetic", 1, NewView<CFFARBlockView>},
    {61, "MAI Block", "multipleAnalogInput", 1, NewView<CFFMAIBlockView>},
    {62, "DI Block", "discreteInput", 1, NewView<CFFDIBlockView>},
    {63, "DO Block", "discreteOutput", 1, NewView<CFFDOBlockView>},
    {64, "AO Block", "analogOutput", 1, NewView<CFFAOBlockView>},
};

OrvFDT::FDTXmtrDoc* g_fieldbusDoc = nullptr;

// The block index of an item on the fieldbus document, 0 when it has no such block.
int BlockOf(const BlockItem& item)
{
    const OrvFDT::DevCmdSet* set = g_fieldbusDoc ? g_fieldbusDoc->GetCmdSet() : nullptr;
    if (!set || !set->description())
        return 0;
    int seen = 0;
    // The counter moves only on a matching kind. For AI2 Block the first analogInput makes it 1
    // and is passed over, the second makes it 2 and gives its index.
    for (const OrvFDT::DevBlock& b : set->description()->blocks)
        if (b.kind == item.kind && ++seen == item.occurrence)
            return b.index;
    return 0;
}

}  // namespace

// The fieldbus document the function-block items show (null: no such items). Set before the
// presentation object builds its tree; the document must outlive the views made on it.
extern "C" __attribute__((visibility("default"))) void orvtestpo_fieldbus(OrvFDT::FDTXmtrDoc* doc)
{
    g_fieldbusDoc = doc;
}

void TestTrace(const std::string& line) { Calls() += line + "\n"; }

// The calls traced since the last clearing; clear != 0 empties the trace after reading it.
extern "C" __attribute__((visibility("default"))) const char* orvtestpo_calls(int clear)
{
    // The static copy keeps the returned pointer good after the trace is emptied, until the next
    // call.
    static std::string read;
    read = Calls();
    if (clear)
        Calls().clear();
    return read.c_str();
}

// ---- the exports

STDAPI DllCanUnloadNow()
{
    // The host calls in with its own module state, so this module's state is switched in until the
    // function returns.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.DllGetClassObject(rclsid, riid, ppv); }

STDAPI DllRegisterServer() { return _Module.RegisterServer(TRUE); }

STDAPI DllUnregisterServer() { return _Module.UnregisterServer(TRUE); }

TestDLLList::TestDLLList() { Add("orvfdtqlm730", &_Module, true, true); }

HRESULT TestUpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId, BOOL bRegister)
{
    // The map holds bare pointers into these strings, so they must be named and live until the
    // update returns.
    const std::u16string id = RegistryForm(clsid);
    const std::u16string libid = RegistryForm(LIBID_OrvTestPOLib);
    const std::u16string prog = orvplat::Utf8ToUtf16(progId);
    const std::u16string viProg = orvplat::Utf8ToUtf16(viProgId);
    _ATL_REGMAP_ENTRY map[] = {
        {u"CLASSID", id.c_str()},      {u"PROGID", prog.c_str()}, {u"VIPROGID", viProg.c_str()},
        {u"TLBID", libid.c_str()},     {u"THREADINGMODEL", u"Apartment"}, {nullptr, nullptr},
    };
    return _Module.UpdateRegistryFromResource(script, bRegister, map);
}

// ---- the presentation object's hooks -------------------------------------------------------------

bool TestPO::OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag)
{
    bitmap = nullptr;
    title.LoadString(2100);
    CString value;
    GetXmtrDoc()->GetStringVariable("MODELCODE", value);
    value.TrimRight();
    model = "Model: " + value;
    // Emptied so that a failed read of the tag leaves it blank instead of repeating the model
    // code.
    value.Empty();
    GetXmtrDoc()->GetStringVariable("TAGNMB", value);
    value.TrimRight();
    tag = "Tag: " + value;
    return true;
}

bool TestPO::OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges)
{
    ranges.RemoveAll();
    ranges.SetAt(kDeviceGroup, 4);
    ranges.SetAt(kFactoryGroup, 171);
    return true;
}

bool TestPO::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    defaults.RemoveAll();
    defaults.SetAt(kDeviceGroup, 2);
    defaults.SetAt(kFactoryGroup, 171);
    return true;
}

bool TestPO::OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items)
{
    items.RemoveAll();
    // A failed read leaves 0, which gives item 3 the same 4 as a status of zero.
    BYTE status = 0;
    GetXmtrDoc()->GetVariable("NAMURSTATUS", &status);
    items.SetAt(3, status ? 8 : 4);
    return true;
}

void TestPO::OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId)
{
    page = nullptr;
    dlgId = 0;
    // Device and factory share the page class. 2000 must equal the dialog id that the page's
    // constructor passes to its base.
    if (id == 2 || id == 171) {
        dlgId = 2000;
        page = new TestValuesPage(GetXmtrDoc());
    }
}

void TestPO::OnTrendParameterHandling()
{
    // As the device module's main presentation object does: the trend channels with their limits.
    CComPtr<IDtmOrvBO> bo;
    // Attach takes over the reference without adding one, and bo gives it back on leaving; an
    // assignment would add a second.
    bo.Attach(GetDtm());
    if (!bo)
        return;
    const CComBSTR ocx(GetOCXId().GetString());
    bo->SetTrendParameter(ocx, VARIANT_TRUE, CComVariant(4.0f), CComVariant(20.0f), CComBSTR("mA"), CComBSTR("PV_MA"));
    bo->SetTrendParameter(ocx, VARIANT_TRUE, CComVariant(0.0f), CComVariant(100.0f), CComBSTR(""), CComBSTR("MEAS1"));
}

// Inserts the items in display order and enters the group in the map at the end. Values gets its
// page through OnInsertItemPage; the other items get their views when OnDTMPOCreateView is asked
// for their id.
void TestPO::BuildDeviceGroup(OrvFDT::DTMPOTreeGroupMap& groups)
{
    HTREEITEM group = OnInsertTreeItem("Test Device", TVI_ROOT, kDeviceGroup, TVI_FIRST);
    OnInsertItemPage("Values", group, 2, nullptr);
    OnInsertTreeItem("Live", group, 3, nullptr);
    OnInsertTreeItem("Trend", group, 4, nullptr);
    OnInsertTreeItem("Drawing", group, 5, nullptr);
    OnInsertTreeItem("Report", group, 6, nullptr);
    OnInsertTreeItem("Interface Test", group, 7, nullptr);
    // The base library's trend view and grid list pages, under the item ids the device module
    // gives them.
    OnInsertTreeItem("Trend View", group, 54, nullptr);
    OnInsertTreeItem("Device Status", group, 55, nullptr);
    OnInsertTreeItem("Parameter List", group, 132, nullptr);
    if (GetXmtrDoc()->IsRunningWithFFh1())
        OnInsertTreeItem("Link Objects", group, 46, nullptr);
    groups.SetAt(kDeviceGroup, group);
}

int TestPO::OnDTMPOBuildTree(bool first, bool, bool)
{
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM device = nullptr;
    groups.Lookup(kDeviceGroup, device);
    // The handle is tested, not the result of Lookup, because OnDTMPOUpdateTree can store a null
    // handle for a group that is not shown. With the factory open the device group is left out.
    if (first && !device && !OnGetFactoryOpen())
        BuildDeviceGroup(groups);
    HTREEITEM blocks = nullptr;
    if (first && g_fieldbusDoc && !groups.Lookup(kBlockGroup, blocks)) {
        blocks = OnInsertTreeItem("Function Blocks", TVI_ROOT, kBlockGroup, nullptr);
        for (const BlockItem& item : kBlockItems)
            if (BlockOf(item))
                OnInsertTreeItem(item.caption, blocks, item.id, nullptr);
        groups.SetAt(kBlockGroup, blocks);
    }
    return 1;
}

// Shows either the device group or the factory group, as OnGetFactoryOpen says, and swaps them on
// a full update. The wanted group is inserted only if its handle is null; an update that is not
// full changes nothing.
int TestPO::OnDTMPOUpdateTree(bool full, bool, bool, bool* reselect)
{
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM device = nullptr;
    HTREEITEM factory = nullptr;
    groups.Lookup(kDeviceGroup, device);
    groups.Lookup(kFactoryGroup, factory);
    const bool open = OnGetFactoryOpen();
    if (!full)
        return 0;
    // Read before anything is deleted; afterwards the selection could no longer be traced to its
    // group.
    HTREEITEM selected = OnGetSelectedItem();
    // Climbs from the item to the root, so the group itself counts as within, and no selection
    // gives false.
    auto within = [this](HTREEITEM item, HTREEITEM group) {
        for (; item; item = OnGetParentItem(item))
            if (item == group)
                return true;
        return false;
    };
    if (open) {
        if (device) {
            // A null reselect is accepted. The flag is set only when the selection lies in the
            // group about to go.
            if (reselect && within(selected, device))
                *reselect = true;
            OnDeleteItemPage(device, kDeviceGroup);
        }
        if (!factory) {
            factory = OnInsertTreeItem("Factory", TVI_ROOT, kFactoryGroup, nullptr);
            OnInsertItemPage("Factory Values", factory, 171, nullptr);
        }
    } else {
        if (factory) {
            if (reselect && within(selected, factory))
                *reselect = true;
            OnDeleteItemPage(factory, kFactoryGroup);
        }
        if (!device) {
            BuildDeviceGroup(groups);
            // BuildDeviceGroup stored the new handle in the map. Fetched here, it survives the
            // SetAt below, which would otherwise write null over it.
            groups.Lookup(kDeviceGroup, device);
        }
    }
    groups.SetAt(kDeviceGroup, device);
    groups.SetAt(kFactoryGroup, factory);
    return open ? 4 : 1;
}

bool TestPO::OnDTMPOCreateView(int id)
{
    const bool open = OnGetFactoryOpen();
    switch (id) {
    case 1:
    case 2:
    case 170:
    case 171: {
        // The factory state decides, not the id: with the factory open, 2 leads to page 171 as
        // well. Unlike the cases below, the page comes from OnGetPage rather than from new, and
        // null creates nothing.
        const int item = open ? 171 : 2;
        if (CPropertyPage* page = OnGetPage(item))
            OnCreatePropertyPage(page, 2000, open ? 14 : 0, id, true, true);
        break;
    }
    case 3:
        OnCreatePropertyPage(new TestLivePage(GetXmtrDoc()), 3000, 3, id, false, true);
        break;
    case 4:
        OnCreateScrollView(new TestView(GetXmtrDoc()), 4000, 1, id);
        break;
    case 5:
        OnCreateScrollView(new potest::CPrimitivesView(GetXmtrDoc()), 5000, 2, id);
        break;
    case 6:
        OnCreateScrollView(new potest::CTwoPageReport(GetXmtrDoc()), 6000, 9, id);
        break;
    case 7:
        OnCreatePropertyPage(new CInterfaceTestPage(GetXmtrDoc()), 284, 3, id, false, true);
        break;
    case 46:
        OnCreatePropertyPage(new CLinkObject(GetXmtrDoc()), 288, 3, id, false, false);
        break;
    case 54:
        OnCreatePropertyPage(new CTrendViewPage(GetXmtrDoc()), CTrendViewPage::kDialogId, 8, id, false, true);
        break;
    case 55:
        OnCreatePropertyPage(new CStatusList(GetXmtrDoc()), 287, 3, id, false, false);
        break;
    case 132:
        OnCreatePropertyPage(new CParameterList(GetXmtrDoc()), 286, 9, id, false, false);
        break;
    default:
        // The block is looked up again here, so an item whose block is not in the present document
        // creates nothing. TD Block, id 47, gets the number 7047. These views take the fieldbus
        // document rather than that of GetXmtrDoc.
        for (const BlockItem& item : kBlockItems)
            if (item.id == id)
                if (const int block = BlockOf(item))
                    OnCreateScrollView(item.create(g_fieldbusDoc, block), 7000 + id, 2, id);
        break;
    }
    return true;
}

// The record carries both question and answer: the code picks the field that is filled, and codes
// without a case leave it as it came.
void TestPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    switch (code) {
    case 0:
        record->value = 4;
        break;
    case 10:
        record->text = "testpo.chm";
        break;
    case 11:
        // Here value is input and output: 1 is replaced by 0x203E8, other values stay.
        if (record->value == 1)
            record->value = 0x20000 + 1000;
        break;
    case 14:
        record->value = 2903;
        break;
    case 15:
        record->result = !GetXmtrDoc()->IsRunningWithFFh1();
        break;
    default:
        break;
    }
}

// ---- the settings presentation object's hooks -----------------------------------------------------

bool TestSettingsPO::OnDTMPOGetGroupRanges(int& first, int& last)
{
    first = 1;
    last = 3;
    return true;
}

bool TestSettingsPO::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    defaults.RemoveAll();
    defaults.SetAt(1, 2);
    defaults.SetAt(20, 21);
    return true;
}

void TestSettingsPO::OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId)
{
    page = nullptr;
    dlgId = 0;
    if (id == 2) {
        dlgId = 2000;
        page = new TestValuesPage(GetXmtrDoc());
    }
}

int TestSettingsPO::OnDTMPOBuildTree(bool, bool, bool)
{
    OrvFDT::DTMPOTreeGroupMap& groups = OnGetTreeGroup();
    HTREEITEM settings = nullptr;
    HTREEITEM messages = nullptr;
    groups.Lookup(1, settings);
    groups.Lookup(20, messages);
    // The settings pages are built anew each time; the messages stay.
    if (settings)
        OnDeleteItemPage(settings, 1);
    settings = OnInsertTreeItem("SETTINGS", TVI_ROOT, 1, nullptr);
    OnInsertItemPage("Pre-Setting", settings, 2, nullptr);
    if (!messages) {
        messages = OnInsertTreeItem("MESSAGES", TVI_ROOT, 20, nullptr);
        OnInsertTreeItem("Log Message", messages, 21, nullptr);
    }
    groups.SetAt(1, settings);
    groups.SetAt(20, messages);
    return 1;
}

// OnDTMPOBuildTree does all the work on this tree, so an update changes nothing.
int TestSettingsPO::OnDTMPOUpdateTree(bool, bool, bool, bool*) { return 0; }

bool TestSettingsPO::OnDTMPOCreateView(int id)
{
    // A group id opens the same view as the item below it. Settings takes its page from OnGetPage,
    // while the log view is made anew at each request.
    if (id == 1 || id == 2) {
        if (CPropertyPage* page = OnGetPage(2))
            OnCreatePropertyPage(page, 2000, 0, true, true, true);
    } else if (id == 20 || id == 21) {
        OnCreatePropertyPage(new CLogMessageView(GetXmtrDoc()), 289, 3, false, false, true);
    }
    return true;
}

void TestSettingsPO::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    // A message reaches the log only while its page is the current one: the cast gives null for
    // other pages, and the text is then dropped.
    if (code == 8 && record->value == 7)
        if (auto* log = dynamic_cast<CLogMessageView*>(OnGetCurrentPage()))
            log->OnReceiveMessage(record->text);
}

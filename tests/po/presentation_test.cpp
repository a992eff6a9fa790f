// The framework's presentation object hosted by the frame on the product's HART DTM and the
// simulated transmitter: the tree and its item pages, the page life cycle, validation marks,
// Apply on and off line, cyclic reading on the virtual clock, an ActiveX control on a page,
// views, the factory tree, and the release.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "OrvTestPO.h"
#include "fdt/fdterrors.h"
#include "frame/host/poview.h"
#include "hosted_po.h"
#include "po_fixture.h"
#include "platform/com/axhost.h"
#include "platform/gdi/orvgdi.h"

namespace {

using potest::HostedPO;
using orvframe::TreeText;

// The calls the framework made on the values pages since the last look.
std::string Calls()
{
    HMODULE module = LoadLibrary(TESTPO_MODULE);
    auto calls = orvplat::ProcAs<const char* (*)(int)>(GetProcAddress(module, "orvtestpo_calls"));
    const std::string text = calls ? calls(1) : "<no trace>";
    FreeLibrary(module);
    return text;
}

TEST_F(HostedPO, OpensWithItsTreeAndTheDefaultItemPageFilledFromTheDevice)
{
    ASSERT_TRUE(device.sim->Set("TAGNMB", std::string("LT-7")));
    ASSERT_TRUE(device.sim->Set("DAMPING", 1.5));
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // The overview item and the status item show the device's level, the other item its kind.
    EXPECT_EQ(TreeText(Tree()),
              "  1 Test Device [group]\n"
              "*   2 Values [level 4]\n"
              "    3 Live [level 4]\n"
              "    4 Trend [item]\n"
              "    5 Drawing [item]\n"
              "    6 Report [item]\n"
              "    7 Interface Test [item]\n"
              "    54 Trend View [item]\n"
              "    55 Device Status [item]\n"
              "    132 Parameter List [item]\n");
    // The group's default item is shown; its page was made as its item went in.
    EXPECT_EQ(po->OnGetCurrentItem(), 2);
    ASSERT_TRUE(po->OnGetPage(2));
    EXPECT_EQ(static_cast<CPropertyPage*>(po->OnGetPage(2)), po->OnGetCurrentPage());
    EXPECT_EQ(Text(2010), "LT-7");
    EXPECT_FLOAT_EQ(std::stof(Text(2012)), 1.5f);
    EXPECT_EQ(Text(2016), device.Text("OUT_DECPT"));
    EXPECT_EQ(::SendMessage(Control(2018), CB_GETCOUNT, 0, 0), 2);  // the template's entries
    for (int icon : {2011, 2013, 2017, 2019})
        EXPECT_EQ(Mark(icon), "-") << icon;
    // The header shows what the presentation object names.
    char text[128] = {};
    ::GetWindowText(::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOHeaderTagId), text, sizeof text);
    EXPECT_STREQ(text, "Tag: LT-7");
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("testpo_values.png"), &error))
        << error;
}

TEST_F(HostedPO, TheFrameworkDrivesThePageLifeCycleInItsOrder)
{
    Calls();
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // Made as its item went in; on the first show its window, then the filling and marks.
    EXPECT_EQ(Calls(), "made\nOnInitDialog\nSetValues\nResetPageParamIcon\nOnSetActive\n");

    // Leaving checks the page; a selection never fills it; showing it again activates it.
    ASSERT_TRUE(po->SelectItem(4));
    EXPECT_EQ(Calls(), "Verify\n");
    ASSERT_TRUE(po->SelectItem(2));
    EXPECT_EQ(Calls(), "OnSetActive\n");
    ASSERT_TRUE(::IsWindow(Page()->m_hWnd));

    // Apply: the check, the document, the marks anew.
    ASSERT_TRUE(orvplat::user::Type(Control(2012), "3"));
    ASSERT_TRUE(po->OnApply());
    EXPECT_EQ(Calls(), "Verify\nUpdateDocument\nResetPageParamIcon\n");

    // An upload fills it, shown or not.
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(Calls(), "SetValues\n");
    ASSERT_TRUE(po->SelectItem(3));
    Calls();
    po->OnClickedSimulate(OrvFDT::cmdUpload);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(Calls(), "SetValues\n");
    // Its window stays, hidden, while another item is shown.
    HWND window = static_cast<CWnd*>(po->OnGetPage(2))->m_hWnd;
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));

    // The release deletes it, once.
    ASSERT_EQ(host->Shut(), S_OK) << host->Error();
    EXPECT_EQ(Calls(), "deleted\n");
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(HostedPO, AContainerThatDrawsTheControlGetsItsWindowsPicture)
{
    Open(false);
    ASSERT_FALSE(HasFatalFailure());
    CComPtr<IViewObject2> view = host->As<IViewObject2>();
    ASSERT_TRUE(view);
    SIZEL extent{};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    SIZEL pixels{};
    AtlHiMetricToPixel(&extent, &pixels);
    RECT client{};
    ::GetClientRect(host->ControlWindow(), &client);
    EXPECT_EQ(pixels.cx, client.right);
    EXPECT_EQ(pixels.cy, client.bottom);

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, pixels.cx, pixels.cy);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT white{0, 0, pixels.cx, pixels.cy};
    ::FillRect(dc, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const RECTL bounds{0, 0, pixels.cx, pixels.cy};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // The tree's selected item and the page's controls are drawn where the windows are.
    RECT tree{};
    ::GetWindowRect(Tree(), &tree);
    ::MapWindowPoints(nullptr, host->ControlWindow(), reinterpret_cast<POINT*>(&tree), 2);
    int drawn = 0;
    for (int y = tree.top; y < tree.bottom; y += 2)
        for (int x = tree.left; x < tree.right; x += 2)
            drawn += ::GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_GT(drawn, 20);
    ::SelectObject(dc, old);
    std::string error;
    EXPECT_TRUE(orvplat::SaveBitmapPng(bitmap, potest::PicturePath("testpo_drawn_for_container.png"), &error)) << error;
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

TEST_F(HostedPO, EditsAreMarkedAndApplyWritesExactlyTheChangedParameter)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    const double damping = device.Number("DAMPING");
    const std::string decimals = device.Text("OUT_DECPT");
    struct Case {
        int control;
        const char* typed;
        int icon;
        const char* mark;
    } cases[] = {
        {2012, "40", 2013, "rejected"},  // above 32 s
        {2012, "abc", 2013, "rejected"},
        {2012, "2.5", 2013, "changed"},
        {2016, "5", 2017, "rejected"},  // element 1 judged by its negated id: 0 to 3
        {2016, decimals.c_str(), 2017, "-"},
        {2016, decimals == "3" ? "1" : "3", 2017, "changed"},
        {2016, decimals.c_str(), 2017, "-"},
        {2010, "LT-101X", 2011, "changed"},
        {2010, "LT-101X{", 2011, "rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into " + std::to_string(c.control));
        ASSERT_TRUE(orvplat::user::Type(Control(c.control), c.typed));
        EXPECT_EQ(Mark(c.icon), c.mark);
    }

    // A rejected entry: Apply refuses, nothing reaches the device or the instance.
    commands.clear();
    const std::string tag = device.Text("TAGNMB");
    EXPECT_FALSE(po->OnApply());
    ASSERT_EQ(agent.boxes.size(), 1u);
    EXPECT_EQ(agent.boxes[0], "A value of the page is not valid; the page is not applied.");
    EXPECT_EQ(Writes(), std::vector<int>{});
    EXPECT_EQ(device.Text("TAGNMB"), tag);
    CString stored;
    ASSERT_TRUE(po->GetXmtrDoc()->GetStringVariable("TAGNMB", stored));
    EXPECT_EQ(std::string(stored.TrimRight()), tag);
    EXPECT_EQ(Mark(2011), "rejected");

    // The tag back as it was: Apply writes the damping and nothing else, and the marks go.
    ASSERT_TRUE(orvplat::user::Type(Control(2010), tag));
    EXPECT_EQ(Mark(2011), "-");
    ASSERT_TRUE(orvplat::user::Click(host->ControlWindow(), OrvFDT::kDTMPOApplyId));
    orvplat::PumpUntilIdle();
    EXPECT_EQ(Writes(), std::vector<int>{34});
    EXPECT_NEAR(device.Number("DAMPING"), 2.5, 1e-6);
    EXPECT_NE(device.Number("DAMPING"), damping);
    EXPECT_EQ(Mark(2013), "-");
    float value = 0;
    ASSERT_TRUE(po->GetXmtrDoc()->GetVariable("DAMPING", &value));
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(HostedPO, OffLineApplyKeepsTheValueInTheInstanceOnly)
{
    Open(false);
    ASSERT_FALSE(HasFatalFailure());
    const double damping = device.Number("DAMPING");
    ASSERT_TRUE(orvplat::user::Type(Control(2012), "4.25"));
    commands.clear();
    ASSERT_TRUE(po->OnApply());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(device.Number("DAMPING"), damping);
    std::string xml;
    ASSERT_EQ(session->Parameters(xml, "DAMPING"), S_OK) << session->Error();
    EXPECT_NE(xml.find("4.25"), std::string::npos) << xml;
}

TEST_F(HostedPO, CyclicValuesOnTheShownPageFollowTheDeviceOnTimerTicks)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    orvplat::PumpUntilIdle();
    ASSERT_EQ(po->OnGetCurrentItem(), 3);
    auto shown = [&] { return std::stof(Text(3010)); };
    device.sim->SetLevel(0.25);
    const float before = shown();
    orvplat::PumpFor(2500);
    const double current = device.Number("PV_MA");
    EXPECT_NEAR(shown(), current, 0.001);
    EXPECT_NE(shown(), before);
    device.sim->SetLevel(0.75);
    orvplat::PumpFor(2500);
    EXPECT_NEAR(shown(), device.Number("PV_MA"), 0.001);

    // A page that is not shown any more is not read: the reading ends with the selection.
    ASSERT_TRUE(po->SelectItem(2));
    orvplat::PumpUntilIdle();
    commands.clear();
    orvplat::PumpFor(5000);
    EXPECT_TRUE(commands.empty()) << testing::PrintToString(commands);
}

TEST_F(HostedPO, RegisteredNamesAreReadAtTheBusinessObjectsDelayUntilUnregistered)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(po->OnGetCurrentItem(), 2);  // a page that names nothing to poll
    orvplat::PumpFor(3000);
    commands.clear();
    orvplat::PumpFor(3000);
    EXPECT_TRUE(commands.empty()) << testing::PrintToString(commands);

    bo->OnLineParameterDelay(500);
    po->RegisterCyclicParameter(std::list<CString>{"PV_MA"}, 1);
    commands.clear();
    orvplat::PumpFor(2000);
    // PV_MA alone comes with command 2, the fewest reply bytes that carry it.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 2), 4) << testing::PrintToString(commands);
    po->UnregisterCyclicParameter();
    commands.clear();
    orvplat::PumpFor(2000);
    EXPECT_TRUE(commands.empty()) << testing::PrintToString(commands);
}

TEST_F(HostedPO, TrendPicturesAreCopiesAndTheNextDeviceFlagGoesToTheBusinessObject)
{
    Open(false);
    ASSERT_FALSE(HasFatalFailure());
    HDC screen = ::GetDC(nullptr);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, 40, 20);
    ::ReleaseDC(nullptr, screen);
    po->SetTrendView(0, picture);
    ::DeleteObject(picture);  // the caller keeps its own
    HBITMAP first = nullptr, second = nullptr, none = nullptr;
    po->GetTrendView(0, first);
    po->GetTrendView(0, second);
    po->GetTrendView(1, none);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(none);
    BITMAP info{};
    ASSERT_TRUE(::GetObject(first, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 40);
    ::DeleteObject(first);
    ::DeleteObject(second);

    EXPECT_FALSE(po->GetNextDeviceFlag());
    po->SetNextDeviceFlag(true);
    EXPECT_TRUE(po->GetNextDeviceFlag());
    EXPECT_FALSE(po->GetLiveBlocks(1));  // no function blocks without FOUNDATION Fieldbus H1
}

TEST_F(HostedPO, AFailedCyclicReadLeavesTheCacheAndIsReportedOnce)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    orvplat::PumpFor(2500);
    float cached = 0;
    ASSERT_TRUE(po->GetXmtrDoc()->GetVariable("PV_MA", &cached));
    const std::string shown = Text(3010);
    const size_t errors = frame->ErrorMessages().size();

    device.Silence();
    device.sim->SetLevel(0.9);
    orvplat::PumpFor(10000);
    float after = 0;
    ASSERT_TRUE(po->GetXmtrDoc()->GetVariable("PV_MA", &after));
    EXPECT_EQ(after, cached);
    EXPECT_EQ(Text(3010), shown);
    ASSERT_EQ(frame->ErrorMessages().size(), errors + 1);
    EXPECT_NE(frame->ErrorMessages().back().find("cyclic reading"), std::string::npos);

    // The device answers again: values follow; a later failure is reported anew.
    device.sim->ClearFaults();
    orvplat::PumpFor(2500);
    EXPECT_NEAR(std::stof(Text(3010)), device.Number("PV_MA"), 0.001);
    device.Silence();
    orvplat::PumpFor(5000);
    EXPECT_EQ(frame->ErrorMessages().size(), errors + 2);
}

TEST_F(HostedPO, AnActiveXItemOfAPageCreatesTheRegisteredControlAndItsEventsReachThePage)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    HWND site = Control(3020);
    ASSERT_TRUE(site);
    ASSERT_TRUE(orvplat::IsControlSite(site));
    CComQIPtr<IGauge> gauge(orvplat::ControlOfSite(site));
    ASSERT_TRUE(gauge);
    // The control's window lives in the site.
    CComQIPtr<IOleWindow> window(gauge);
    HWND own = nullptr;
    ASSERT_TRUE(window);
    ASSERT_EQ(window->GetWindow(&own), S_OK);
    EXPECT_EQ(::GetParent(own), site);

    ASSERT_EQ(gauge->Raise(7), S_OK);
    EXPECT_EQ(Text(3021), "PrintDone 7 from the gauge");
}

TEST_F(HostedPO, PagesAndViewsAreDeletedOnceAlsoWhenTheirItemGoesWhileShown)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // A view on selection; the next selection lets it go.
    ASSERT_TRUE(po->SelectItem(4));
    ASSERT_TRUE(po->OnGetCurrentView());
    EXPECT_FALSE(po->OnGetCurrentPage());
    ASSERT_TRUE(po->SelectItem(2));
    EXPECT_FALSE(po->OnGetCurrentView());

    // The factory tree takes the place of the device group while item page 2 is shown: the
    // page goes with its item (under the sanitizers a second deletion would show), and an
    // item of the new tree is selected.
    ASSERT_EQ(po->OnGetCurrentItem(), 2);
    Calls();
    po->OnClickedSimulate(OrvFDT::cmdFactory);
    orvplat::PumpUntilIdle();
    EXPECT_EQ(Calls(), "deleted\nmade\nOnInitDialog\nSetValues\nResetPageParamIcon\nOnSetActive\n");
    EXPECT_TRUE(po->OnGetFactoryOpen());
    EXPECT_EQ(TreeText(Tree()), "  170 Factory [group]\n*   171 Factory Values [page]\n");
    EXPECT_FALSE(po->OnGetPage(2));
    EXPECT_EQ(po->OnGetCurrentItem(), 171);
    ASSERT_TRUE(po->OnGetCurrentPage());
    EXPECT_EQ(Text(2010), device.Text("TAGNMB"));

    // And back, with the view shown when its group goes.
    po->OnClickedSimulate(OrvFDT::cmdFactory);
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(po->SelectItem(4));
    po->OnClickedSimulate(OrvFDT::cmdFactory);
    orvplat::PumpUntilIdle();
    EXPECT_FALSE(po->OnGetCurrentView());
    EXPECT_EQ(po->OnGetCurrentItem(), 171);
}

TEST_F(HostedPO, ToolbarCommandsIssueTheirRequestsAndAWizardHoldsTheNavigation)
{
    Open(false);
    ASSERT_FALSE(HasFatalFailure());
    auto issued = [&](int code, int sub) {
        for (const auto& r : po->IssuedRequests())
            if (r == std::pair<int, int>(code, sub))
                return true;
        return false;
    };
    // Help: the file and the shown page's help id.
    po->OnClickedSimulate(OrvFDT::cmdHelp);
    ASSERT_EQ(agent.help.size(), 1u);
    EXPECT_EQ(agent.help[0].file, "testpo.chm");
    EXPECT_EQ(agent.help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(agent.help[0].data, 0x20000u + 2000);
    EXPECT_TRUE(issued(10, 0));
    EXPECT_TRUE(issued(11, 1));
    po->OnClickedSimulate(OrvFDT::cmdAuditTrail);
    EXPECT_TRUE(issued(9, 6));
    // The specification sheet is printed from a factory page only.
    po->OnClickedSimulate(OrvFDT::cmdPrint);
    EXPECT_FALSE(issued(17, 2));
    po->OnClickedSimulate(OrvFDT::cmdFactory);
    orvplat::PumpUntilIdle();
    po->OnClickedSimulate(OrvFDT::cmdPrint);
    EXPECT_TRUE(issued(17, 2));

    // A wizard running: neither the tree nor Apply can be reached until it ends.
    HWND apply = ::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOApplyId);
    po->OnDTMPOStyleGuideWizardBegin();
    EXPECT_FALSE(orvplat::user::CanReach(Tree()));
    EXPECT_FALSE(orvplat::user::CanReach(apply));
    po->OnDTMPOStyleGuideWizardError();
    EXPECT_TRUE(orvplat::user::CanReach(Tree()));
    po->OnDTMPOStyleGuideWizardBegin();
    po->OnDTMPOStyleGuideWizardEnd();
    EXPECT_TRUE(orvplat::user::CanReach(Tree()));
    EXPECT_TRUE(orvplat::user::CanReach(apply));
}

TEST_F(HostedPO, TheSettingsObjectHasItsOwnTreeAndTakesLogTextsOnlyOnItsLogPage)
{
    OpenInstance(false);
    OpenPO("OrvTestPO.TestSettingsPO");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TreeText(Tree()),
              "  1 SETTINGS [group]\n"
              "*   2 Pre-Setting [page]\n"
              "  20 MESSAGES [group]\n"
              "    21 Log Message [item]\n");
    // No header on the second frame dialog.
    EXPECT_FALSE(::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOHeaderTitleId));
    EXPECT_EQ(po->OnGetCurrentItem(), 2);

    CComPtr<IDtmOrvPO> orv = host->As<IDtmOrvPO>();
    auto logTexts = [&] {
        int n = 0;
        for (const auto& [code, sub] : po->IssuedRequests())
            n += code == 8 && sub == 7;
        return n;
    };
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("while the settings show")), S_OK);
    EXPECT_EQ(logTexts(), 0);

    ASSERT_TRUE(po->SelectItem(21));
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("first")), S_OK);
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("second")), S_OK);
    EXPECT_EQ(logTexts(), 2);
    // The log message view (list 1004) shows each text as a row.
    auto rows = [&] {
        std::string all;
        HWND list = Control(1004);
        const int n = list ? static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            LVITEM it{};
            it.iSubItem = 1;
            it.pszText = text;
            it.cchTextMax = sizeof text;
            ::SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
            all += std::string(text) + "\n";
        }
        return all;
    };
    EXPECT_EQ(rows(), "first\nsecond\n");

    // The group shows its default item page; texts stop again.
    ASSERT_TRUE(po->SelectItem(1));
    EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetPage(2));
    ASSERT_EQ(orv->OnReceiveMessage(CComBSTR("third")), S_OK);
    EXPECT_EQ(logTexts(), 2);
}

TEST_F(HostedPO, AfterPrepareToReleaseEveryCallIsRefusedWithoutTouchingFreedObjects)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(3));
    ASSERT_EQ(host->PrepareToRelease(), S_OK) << host->Error();
    EXPECT_TRUE(po->IsReleased());
    EXPECT_FALSE(po->OnGetCurrentPage());
    EXPECT_FALSE(po->SelectItem(2));
    EXPECT_FALSE(po->OnApply());

    CComPtr<IDtmOrvPO> orv = host->As<IDtmOrvPO>();
    ASSERT_TRUE(orv);
    EXPECT_EQ(orv->OnUploadFinished(VARIANT_TRUE), FDT_E_WRONGSTATE);
    EXPECT_EQ(orv->OnRegisteredParametersChanged(1), FDT_E_WRONGSTATE);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(orv->OnPrepareToReleaseCommunication(&ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    CComPtr<IDtmActiveXControl> control = host->As<IDtmActiveXControl>();
    ok = VARIANT_TRUE;
    EXPECT_EQ(control->PrepareToRelease(&ok), FDT_E_WRONGSTATE);
    EXPECT_EQ(control->Init(CComBSTR("po-2"), CComBSTR(""), session->Dtm(), &ok), FDT_E_WRONGSTATE);
    // The business object no longer calls it: the cyclic timer finds nothing to read.
    commands.clear();
    orvplat::PumpFor(5000);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(host->Shut(), S_OK) << host->Error();
}

}  // namespace

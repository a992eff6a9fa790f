// The trend view on the tests' presentation object, hosted as a frame hosts it on the product's
// HART DTM and the simulated transmitter, on the virtual clock: its curves from the business
// object's trend parameters, samples of every cyclic read (a gap for a failed one), clear and
// zoom reset, the report pictures, the files through the file dialogs, and a page without its
// chart.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/pages/TrendViewPage.h"
#include "platform/com/registry.h"
#include "platform/gdi/orvgdi.h"
#include "platform/trend/trendchart.h"
#include "platform/trend/trenddraw.h"
#include "platform/win32/fileio.h"
#include "tests/po/hosted_po.h"
#include "tests/po/po_fixture.h"

namespace {

// Drives the trend page the way its user does: Show selects the item that brings up the page,
// Click presses its buttons by control id, and Chart reads back what the chart then holds. Time
// passes as a test pumps messages, so each Cycle is one 2.5 s read and sample counts can be stated
// exactly. Parameters and the data folder are set before Show, and a test that changes them later
// selects item 2 first and shows the view again. FileAgent stands in for the file dialogs and must
// be given its answers before the click that opens one.
constexpr int kTrendItem = 54;
// Stamps and axis ranges count in days, so a minute is 1/1440 and one cycle of 2.5 s is 2.5/86400.
constexpr double kMinute = 1.0 / 1440.0;

// The person at the screen: chooses the files it was given for the file dialogs, one each,
// and keeps what every file dialog asked and every message box said.
class FileAgent : public potest::RecordingAgent {
public:
    // The request is kept before an answer is looked up, so a dialog that no test prepared for
    // still shows in requests. With no answer queued the default one goes back, which the tests
    // use as a cancelled dialog.
    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override
    {
        requests.push_back(request);
        orvplat::FileDialogAnswer answer;
        if (answers.empty())
            return answer;
        answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Answers are used up in the order they were queued, one per dialog.
    void Choose(const std::string& path) { answers.push_back(orvplat::FileDialogAnswer{true, path, 0}); }
    // Not accepted, but with an error code: this is how a dialog that failed differs from one that
    // was merely cancelled.
    void Refuse(DWORD error) { answers.push_back(orvplat::FileDialogAnswer{false, "", error}); }

    std::deque<orvplat::FileDialogAnswer> answers;
    std::vector<orvplat::FileDialogRequest> requests;
};

class TrendView : public potest::HostedPO {
protected:
    void SetUp() override
    {
        HostedPO::SetUp();
        // A fatal assertion leaves just the function it stands in, so the base's failure has to be
        // asked for here before its device is used.
        if (HasFatalFailure())
            return;
        SetDataFolder(product.dir);
        // Steady values: the level moves only when a test moves it.
        device.sim->SetLevelMotion(0.0, 600.0);
        // The level is a fraction of the span: 0.5 reads as 50 % in MEAS1.
        device.sim->SetLevel(0.5);
    }
    void TearDown() override
    {
        // The withdrawal is not held in the fixture, so it is undone after every test, also one
        // that stopped early; otherwise the next test would find no chart.
        orvplat::trend::WithdrawTrendChart(false);
        HostedPO::TearDown();
    }

    static void SetDataFolder(const std::string& folder)
    {
        // The assertion returns from this helper alone; a caller goes on unless it checks for the
        // failure itself.
        ASSERT_EQ(orvplat::RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Orvelle Halvern\\OrvFDT", "AppDataPath",
                                          folder),
                  ERROR_SUCCESS);
    }
    // The trend view shown (its page is made as its item is selected).
    CTrendViewPage* Show()
    {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The cast
        // gives null when another page is current, so callers assert the pointer before using it.
        EXPECT_TRUE(po->SelectItem(kTrendItem));
        orvplat::PumpUntilIdle();
        return dynamic_cast<CTrendViewPage*>(po->OnGetCurrentPage());
    }
    orvplat::trend::ChartState Chart(CTrendViewPage* page) const
    {
        // A snapshot: later cycles or clicks do not change it, so tests call again for the new
        // state. A missing page or chart window fails the expectation and gives back a default
        // state instead of crashing.
        orvplat::trend::ChartState state;
        EXPECT_TRUE(page && page->GetTrendViewer() &&
                    orvplat::trend::GetChartState(page->GetTrendViewer()->m_hWnd, state));
        return state;
    }
    // One cyclic read of the shown page.
    void Cycle() { orvplat::PumpFor(2500); }
    // Reports whether the click was delivered, not what it did. Pumping until idle lets the work
    // it started finish before the test looks. The ids are 2252 load, 2253 save, 2256 export, 2257
    // clear, 2258 unzoom and 2259 report.
    bool Click(CTrendViewPage* page, int id)
    {
        const bool clicked = orvplat::user::Click(::GetDlgItem(page->m_hWnd, id));
        orvplat::PumpUntilIdle();
        return clicked;
    }
    std::string Caption(CTrendViewPage* page, int id) const
    {
        // Zeroed, so a control that is not there gives an empty caption; a text over 127
        // characters would be cut.
        char text[128] = {};
        ::GetDlgItemText(page->m_hWnd, id, text, sizeof text);
        return text;
    }
    OrvFDT::DevParam* Param(const char* name) const { return bo->GetParameter(name); }
    // The business object's trend channel of a parameter, on or off.
    void Trend(const char* name, bool on)
    {
        CComPtr<IDtmOrvBO> orv;
        // Attach takes over the reference without adding one, and the smart pointer releases it
        // when the helper ends.
        orv.Attach(po->GetDtm());
        ASSERT_TRUE(orv);
        // The channel is addressed by the presentation object's own id together with the parameter
        // name, the last argument.
        ASSERT_EQ(orv->SetTrendParameter(CComBSTR(po->GetOCXId().GetString()), on ? VARIANT_TRUE : VARIANT_FALSE,
                                         CComVariant(), CComVariant(), CComBSTR(""), CComBSTR(name)),
                  S_OK);
    }

    FileAgent files;
    // Declared after files so that it is destroyed first: the agent is no longer installed when
    // files goes away.
    orvplat::ScopedUserAgent filesScope{files};
};

TEST_F(TrendView, CurvesComeFromTheTrendParametersWithTheirLimitsUnitsAndColours)
{
    // The tag goes into the default file names. The space is dropped and the question mark becomes
    // #, so "TANK 1?" gives the "TANK1#" expected below.
    ASSERT_TRUE(device.sim->Set("TAGNMB", std::string("TANK 1?")));
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // Three forms of unit are set before the page is made. One already in brackets is appended as
    // it is ("Loop current[mA]"), a bare one gets a space and brackets ("Level [m]"), and an empty
    // one adds nothing.
    Param("PV_MA")->setdescription("Loop current");
    Param("PV_MA")->SetUnitStr("[mA]");
    Param("MEAS1")->setdescription("Level");
    Param("MEAS1")->SetUnitStr("m");
    Param("MEAS2")->SetUnitStr("");
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetFileBaseName(), "sondrix730.hart.TANK1#");
    EXPECT_EQ(page->GetDataFolder().Str(), product.dir);
    // The order matters: the parameter at position i feeds curve i and scale i, which the table
    // below relies on.
    EXPECT_EQ(page->GetStatusParameters(), (std::list<CString>{"PV_MA", "MEAS1", "MEAS2", "RAWINP", "MEAS3"}));
    EXPECT_EQ(Caption(page, 2259), "1.Add To Report");

    const orvplat::trend::TrendModel m = Chart(page).model;
    // The min and max are the whole range of the scale, the shown pair is the part in view. With
    // limits the view is the limits and the range adds half the span on both sides: 4 to 20 spans
    // 16, so 4 - 8 = -4 and 20 + 8 = 28. Without limits both are -10 to 100.
    struct Case {
        const char* label;
        double min, max, shownMin, shownMax;
        COLORREF colour;
    } cases[] = {
        {"Loop current[mA]", -4, 28, 4, 20, RGB(0, 0, 255)},            // limits 4 and 20 (the presentation object's)
        {"Level [m]", -50, 150, 0, 100, RGB(255, 0, 0)},                // limits 0 and 100
        {"Electronic Temperature", -10, 100, -10, 100, RGB(0, 255, 0)},  // no limits, no unit
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(m.scales[i].text, c.label);
        EXPECT_EQ(m.scales[i].range.min, c.min);
        EXPECT_EQ(m.scales[i].range.max, c.max);
        EXPECT_EQ(m.scales[i].range.actualMin, c.shownMin);
        EXPECT_EQ(m.scales[i].range.actualMax, c.shownMax);
        EXPECT_EQ(m.scales[i].foreColor, c.colour);
        EXPECT_EQ(m.curves[i].lineColor, c.colour);
        EXPECT_EQ(m.curves[i].text, "Curve " + std::to_string(i + 1));
        EXPECT_TRUE(m.curves[i].enabled && m.curves[i].visible);
    }
    EXPECT_EQ(m.curves[4].lineColor, RGB(228, 160, 1));
    // Five parameters take curves 0 to 4; the other five stay switched off.
    for (int i = 5; i < 10; ++i)
        EXPECT_FALSE(m.curves[i].enabled || m.scales[i].enabled) << i;
    // One time axis shared by the curves, following the newest sample, over the first minute.
    EXPECT_TRUE(m.axis.shared && m.axis.autoFollow && m.axis.followButton);
    EXPECT_EQ(m.axis.text, "Time");
    // The tolerance of 1e-9 day is under a tenth of a millisecond and allows for rounding in the
    // subtraction.
    EXPECT_NEAR(m.axis.range.actualMax - m.axis.range.actualMin, kMinute, 1e-9);
    EXPECT_EQ(m.settings.zoom, 2);
    EXPECT_DOUBLE_EQ(m.settings.fontScaleFactor, 0.8);
    EXPECT_EQ(m.settings.ovBarsRangeColor, RGB(187, 224, 227));
}

TEST_F(TrendView, MoreTrendParametersThanTheChartHoldsSetUpTenCurves)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // Seven more on top of the five that are on from the start make twelve, two more than there
    // are curves.
    const char* const extra[] = {"DAMPING", "URV", "LRV", "PV_PERC", "FORCE_EQ", "PV_EQ", "GRAVITY"};
    for (const char* name : extra)
        Trend(name, true);
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetCurveCount(), 10);
    EXPECT_EQ(page->GetStatusParameters().size(), 10u);
    const orvplat::trend::ChartState chart = Chart(page);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(chart.model.curves[i].enabled) << i;
    Cycle();
    // One sample is taken as the page opens and one by the cycle, also on the last curve.
    EXPECT_EQ(Chart(page).model.curves[9].values.size(), 2u);

    // Without trend parameters nothing is set up.
    for (const char* name : extra)
        Trend(name, false);
    // The five that are on by default have to go too, or the page would still have curves.
    for (const char* name : {"PV_MA", "MEAS1", "MEAS2", "RAWINP", "MEAS3"})
        Trend(name, false);
    // Leaving for another item and coming back makes a new page, which reads the trend parameters
    // afresh.
    ASSERT_TRUE(po->SelectItem(2));
    page = Show();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetCurveCount(), 0);
    EXPECT_FALSE(Chart(page).model.curves[0].enabled);
}

TEST_F(TrendView, EachCycleAddsASampleThatFollowsTheDeviceAndAFailedReadLeavesAGap)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // A trend channel the page cannot read as a number: its curve gets a gap at every stamp,
    // and the curves after it keep their values at their own stamps.
    Trend("TAGNMB", true);
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    // TAGNMB comes first and moves the others up by one: PV_MA is curve 1, MEAS1 curve 2 and MEAS2
    // curve 3 in this test.
    ASSERT_EQ(page->GetStatusParameters().front(), "TAGNMB");
    // The sample taken on opening is the zero point for the time check; at() throws if there is
    // none.
    const double opened = Chart(page).model.stamps.at(0);
    device.sim->SetLevel(0.2);
    Cycle();
    device.sim->SetLevel(0.8);
    Cycle();
    // A cyclic read that fails as a whole (a value that is no number) brings no sample.
    device.sim->SetTemperatures(std::nan(""), 22.0);
    Cycle();
    // A good value again, so the next read succeeds and shows that recording went on after the
    // failure.
    device.sim->SetTemperatures(35.0, 22.0);
    Cycle();

    const orvplat::trend::TrendModel m = Chart(page).model;
    ASSERT_EQ(m.stamps.size(), 4u);
    // Four stamps but four cycles after the first: samples came on opening and after cycles 1, 2
    // and 4, while cycle 3 failed. The last stamp is therefore 4 * 2.5 = 10 s after the opening.
    EXPECT_NEAR(m.stamps[3] - opened, 4 * 2.5 / 86400.0, 1e-7);  // UTC stamps of the virtual clock
    ASSERT_EQ(m.curves[0].values.size(), 4u);
    // NaN is unequal even to itself, so the gaps cannot be checked by comparing values.
    for (double v : m.curves[0].values)
        EXPECT_TRUE(std::isnan(v));
    // A level of 0.2 on the 4 to 20 mA loop gives 4 + 0.2 * 16 = 7.2 mA.
    EXPECT_NEAR(m.curves[1].values[1], 7.2, 0.01);   // PV_MA
    EXPECT_NEAR(m.curves[2].values[1], 20.0, 0.1);   // MEAS1: the level in percent
    EXPECT_NEAR(m.curves[2].values[2], 80.0, 0.1);
    EXPECT_NEAR(m.curves[3].values[3], 35.0, 0.1);   // MEAS2 after the failed read
    EXPECT_FALSE(files.boxes.empty());                // the unreadable value was shown

    // The picture follows: the level's line is higher at 80 % than at 20 %.
    CWnd* chart = page->GetTrendViewer();
    CRect r;
    chart->GetClientRect(&r);
    HDC dc = ::GetDC(chart->m_hWnd);
    const RECT plot = orvplat::trend::TrendPlotArea(dc, m, r);
    ::ReleaseDC(chart->m_hWnd, dc);
    HBITMAP picture = orvplat::RenderWindow(chart->m_hWnd);
    ASSERT_TRUE(picture);
    HDC pixels = CreateCompatibleDC(nullptr);
    SelectObject(pixels, picture);
    // The level's curve (MEAS1) is green, drawn over the loop current's at the same height.
    const auto levelRow = [&](double stamp) {
        // Turns a stamp into a pixel column by its share of the shown time: a stamp 15 s into the
        // shown minute lies a quarter of the way across the plot.
        const int x = plot.left + static_cast<int>((stamp - m.axis.range.actualMin) /
                                                   (m.axis.range.actualMax - m.axis.range.actualMin) *
                                                   (plot.right - plot.left));
        // Searches downwards from just below the top edge, so the first green pixel is the highest
        // point of the curve in that column. Rows grow downwards, so a higher level gives a
        // smaller number.
        for (int y = plot.top + 1; y < plot.bottom; ++y)
            if (GetPixel(pixels, x, y) == RGB(0, 255, 0))
                return y;
        return -1;
    };
    const int low = levelRow(m.stamps[1]);
    // The level is still 80 % at the next stamp, so a column 0.2 s later lies on the flat stretch
    // and not on the rise from 20 %.
    const int high = levelRow(m.stamps[2] + 0.2 / 86400.0);
    // Rules out the -1 of a curve not found, which as high would pass the comparison below.
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
    EXPECT_LT(high, low);
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(pixels);
    DeleteObject(picture);
    std::string error;
    EXPECT_TRUE(orvplat::RenderWindowPng(host->HostWindow(), potest::PicturePath("trendview.png"), &error)) << error;
}

TEST_F(TrendView, TheReportButtonStepsThroughTwoPicturesAndItsStepOutlivesThePage)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    CRect client;
    page->GetClientRect(&client);
    // Gives the size of a report slot's picture as text, or "none" for an empty slot, and deletes
    // the bitmap it was handed.
    const auto picture = [this](int slot) {
        HBITMAP bitmap = nullptr;
        po->GetTrendView(slot, bitmap);
        BITMAP info{};
        if (bitmap)
            GetObject(bitmap, sizeof info, &info);
        DeleteObject(bitmap);
        return bitmap ? std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) : std::string("none");
    };
    // A picture has the page's full width and 46 pixels less than its height: a client area of 600
    // by 400 gives "600x354".
    const std::string taken = std::to_string(client.Width()) + "x" + std::to_string(client.Height() - 46);
    // The caption names what the next click will do, the slots show what the last one did.
    // Pictures are added to slot 0, then slot 1, and removed in reverse order, so the fourth click
    // is back at the start.
    struct Step {
        const char* caption;
        std::string slot0, slot1;
    } steps[] = {
        {"2.Add To Report", taken, "none"},
        {"2.Remove from Report", taken, taken},
        {"1.Remove from Report", taken, "none"},
        {"1.Add To Report", "none", "none"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(Click(page, 2259));
        EXPECT_EQ(Caption(page, 2259), s.caption);
        EXPECT_EQ(picture(0), s.slot0) << s.caption;
        EXPECT_EQ(picture(1), s.slot1) << s.caption;
        EXPECT_FALSE(Chart(page).locked);
    }
    // A page opened later shows the caption of the step kept.
    ASSERT_TRUE(Click(page, 2259));
    ASSERT_TRUE(po->SelectItem(2));
    page = Show();
    ASSERT_TRUE(page);
    EXPECT_EQ(Caption(page, 2259), "2.Add To Report");
}

TEST_F(TrendView, ClearStartsAgainAndUnzoomReturnsToTheFirstMinute)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    const orvplat::trend::Range first = Chart(page).model.axis.range;
    // 40 cycles are 100 s, more than the minute in view, so the axis has to move on.
    for (int i = 0; i < 40; ++i)
        Cycle();
    EXPECT_GT(Chart(page).model.axis.range.actualMin, first.actualMin);  // followed the samples
    CTrendYScale scale(page->GetTrendViewer()->GetYScale(1));
    CTrendRange range(scale.GetRange());
    // Zooms the value scale as a user would, to 40 to 60 out of 0 to 100, so that clear and unzoom
    // can be told apart.
    range.SetActualMin(40);
    range.SetActualMax(60);

    ASSERT_TRUE(Click(page, 2257));
    orvplat::trend::TrendModel m = Chart(page).model;
    EXPECT_TRUE(m.stamps.empty());
    EXPECT_TRUE(m.curves[1].values.empty());
    EXPECT_EQ(m.scales[1].text, "PV (OUT)");
    EXPECT_EQ(m.scales[1].range.actualMin, 40);  // the zoom stays
    EXPECT_TRUE(page->IsRecording());

    ASSERT_TRUE(Click(page, 2258));
    m = Chart(page).model;
    EXPECT_DOUBLE_EQ(m.axis.range.actualMin, first.actualMin);
    EXPECT_DOUBLE_EQ(m.axis.range.actualMax, first.actualMax);
    // Unzoom resets the value scales to their limits as well as the time axis.
    EXPECT_EQ(m.scales[1].range.actualMin, 0);
    EXPECT_EQ(m.scales[1].range.actualMax, 100);
    Cycle();
    // Just the new cycle's sample: clear had emptied the chart and recording never stopped.
    EXPECT_EQ(Chart(page).model.stamps.size(), 1u);
}

TEST_F(TrendView, SavedLoadedAndExportedThroughTheFileDialogs)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    for (int i = 0; i < 3; ++i)
        Cycle();
    // Kept by value, to compare with what comes back from the file after the chart is cleared.
    const orvplat::trend::TrendModel recorded = Chart(page).model;

    const std::string saved = product.dir + "/saved.trd";
    files.Choose(saved);
    ASSERT_TRUE(Click(page, 2253));
    ASSERT_EQ(files.requests.size(), 1u);
    // Good until the next dialog: another request may move the vector's elements, so each
    // reference is used up before the following click.
    const orvplat::FileDialogRequest& save = files.requests[0];
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.initialName, product.dir + "\\trendview.sondrix730.hart.SDRX730.trd");
    EXPECT_EQ(save.defExt, "TRD");
    EXPECT_EQ(save.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].first, "Trend File (*.TRD)");
    EXPECT_EQ(save.filters[0].second, "*.trd");
    ASSERT_TRUE(std::filesystem::exists(saved));

    // Emptied first, so the samples found after loading can come from the file alone.
    ASSERT_TRUE(Click(page, 2257));
    files.Choose(saved);
    ASSERT_TRUE(Click(page, 2252));
    const orvplat::FileDialogRequest& load = files.requests[1];
    EXPECT_TRUE(load.open);
    EXPECT_EQ(load.initialName, product.dir + "\\*.trd");
    EXPECT_EQ(load.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    orvplat::trend::TrendModel loaded = Chart(page).model;
    // Compared exactly: stamps and values must pass through the file without any rounding.
    EXPECT_EQ(loaded.stamps, recorded.stamps);
    EXPECT_EQ(loaded.curves[1].values, recorded.curves[1].values);
    EXPECT_EQ(loaded.scales[1].text, recorded.scales[1].text);
    // Loading stops the recording, which keeps live samples from being mixed into the loaded ones.
    EXPECT_FALSE(page->IsRecording());
    Cycle();
    EXPECT_EQ(Chart(page).model.stamps.size(), recorded.stamps.size());  // paused: nothing more

    const std::string exported = product.dir + "/trend.txt";
    files.Choose(exported);
    ASSERT_TRUE(Click(page, 2256));
    const orvplat::FileDialogRequest& exportRequest = files.requests[2];
    EXPECT_EQ(exportRequest.title, "Export Trend");
    EXPECT_EQ(exportRequest.initialName, product.dir + "\\trendview.sondrix730.hart.SDRX730.txt");
    EXPECT_EQ(exportRequest.defExt, "");
    EXPECT_EQ(exportRequest.flags, static_cast<DWORD>(OFN_HIDEREADONLY));
    ASSERT_EQ(exportRequest.filters.size(), 2u);
    EXPECT_EQ(exportRequest.filters[0].second, "*.TXT");
    EXPECT_EQ(exportRequest.filters[1].second, "*.*");
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(exported, text));
    // rfind from position 0 matches at the start or not at all, so this tests how the text begins.
    EXPECT_EQ(text.rfind("Trend file format 1, version 2\r\nFile: sondrix730.hart.SDRX730\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n   3\t"), std::string::npos) << text;

    // Refusals: an invalid name (105 with the base name), a file that cannot be created (106).
    const size_t before = frame->Details("message").size();
    files.Refuse(FNERR_INVALIDFILENAME);
    ASSERT_TRUE(Click(page, 2253));
    // The folder part of this path is the file saved earlier, so creating anything below it must
    // fail.
    files.Choose(product.dir + "/saved.trd/x.txt");
    ASSERT_TRUE(Click(page, 2256));
    const std::vector<std::string> messages = frame->Details("message");
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()),
              (std::vector<std::string>{"The file name is not valid: sondrix730.hart.SDRX730",
                                        "The file cannot be created."}));
}

TEST_F(TrendView, DefaultNamesAreWholeForALongFolderAndStartWithABackslashWithoutOne)
{
    // The two folder names alone come to 300 characters, beyond the 260 of MAX_PATH, so a name
    // built in a buffer of that size would be cut.
    const std::string longFolder = product.dir + "/" + std::string(150, 'a') + "/" + std::string(150, 'b');
    ASSERT_TRUE(std::filesystem::create_directories(longFolder));
    SetDataFolder(longFolder);
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    files.Choose(longFolder + "/t.trd");
    ASSERT_TRUE(Click(page, 2253));
    EXPECT_EQ(files.requests.back().initialName, longFolder + "\\trendview.sondrix730.hart.SDRX730.trd");
    EXPECT_TRUE(std::filesystem::exists(longFolder + "/t.trd"));
    ASSERT_TRUE(Click(page, 2256));  // cancelled
    EXPECT_EQ(files.requests.back().initialName, longFolder + "\\trendview.sondrix730.hart.SDRX730.txt");

    SetDataFolder("");
    // The page has to be made again for the changed folder to show in its default names.
    ASSERT_TRUE(po->SelectItem(2));
    page = Show();
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(page, 2253));
    EXPECT_EQ(files.requests.back().initialName, "\\trendview.sondrix730.hart.SDRX730.trd");
}

TEST_F(TrendView, WithoutItsChartThePageDoesNothing)
{
    // Withdrawn before the page is made, so the page comes up without a viewer.
    orvplat::trend::WithdrawTrendChart(true);
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CTrendViewPage* page = Show();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->GetTrendViewer());
    EXPECT_EQ(page->GetCurveCount(), 0);
    const size_t before = frame->Details("message").size();
    for (int id : {2252, 2253, 2256, 2257, 2258, 2259})
        EXPECT_TRUE(Click(page, id)) << id;
    Cycle();
    // Resizing runs the page's layout, which has to cope without a chart window too.
    page->MoveWindow(0, 0, 300, 200);
    EXPECT_TRUE(files.requests.empty());
    EXPECT_EQ(frame->Details("message").size(), before);
    // The report step does not advance when there was no chart to take a picture of.
    EXPECT_EQ(Caption(page, 2259), "1.Add To Report");
}

}  // namespace

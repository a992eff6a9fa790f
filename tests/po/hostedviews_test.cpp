// The view bases hosted by the tests' presentation object on the HART DTM: the drawing view
// follows the simulated transmitter through the framework's cyclic reading, as the frame reads
// it, and the report prints from its item.
#include <unistd.h>

#include "frame/host/viewshot.h"
#include "hosted_po.h"
#include "po_fixture.h"

namespace {

using potest::HostedPO;

std::string Shown(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST_F(HostedPO, ADrawingViewShowsTheDeviceValuesAndFollowsThemOnTheCyclicReads)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(device.sim->Set("TAGNMB", std::string("LT-7")));
    ASSERT_EQ(session->Upload(), S_OK) << session->Error();
    ASSERT_TRUE(po->SelectItem(5));
    const HWND view = orvframe::FindShownView(host->ControlWindow());
    ASSERT_TRUE(view);
    // Its names were asked before its first drawing: the title has the tag from the start.
    HBITMAP first = orvplat::RenderWindow(host->HostWindow());
    ASSERT_TRUE(first);
    ::DeleteObject(first);
    EXPECT_EQ(orvframe::ViewText(view).rfind("BlockBox Test Block (Tag = LT-7)\n", 0), 0u)
        << orvframe::ViewText(view);

    auto showsTheDevice = [&](const char* picture) -> std::string {
        std::string error;
        EXPECT_TRUE(orvframe::SaveViewPicture(view, potest::PicturePath(picture), &error)) << error;
        const std::string text = orvframe::ViewText(view);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("ValueBox PV: " + Shown(device.Number("MEAS1")) + " %\n"), std::string::npos);
        EXPECT_NE(text.find("ValueStatusBox Loop current: " + Shown(device.Number("PV_MA")) + " mA [Good]\n"),
                  std::string::npos);
        EXPECT_NE(text.find("ValueBox Force Equiv.: " + Shown(device.Number("FORCE_EQ")) + " N\n"),
                  std::string::npos);
        return text;
    };
    device.sim->SetLevel(0.25);
    orvplat::PumpFor(2500);
    const std::string before = showsTheDevice("testpo_drawing.png");
    device.sim->SetLevel(0.75);
    orvplat::PumpFor(2500);
    EXPECT_NE(showsTheDevice("testpo_drawing.png"), before);
    // The whole canvas is in the picture, not only the page area's part of it.
    const SIZE extent = orvframe::ViewExtent(view);
    EXPECT_GE(extent.cx, 640);
    EXPECT_GE(extent.cy, 360);
}

TEST_F(HostedPO, AReportPrintsItsPagesFromItsItemThroughTheToolbar)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("hostedreport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    orvplat::SetDefaultPrinterPresent(true);
    orvplat::SetPrinterOutput((folder / "report-%d.pdf").string());
    orvplat::ClearPrintJobs();
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(po->SelectItem(6));
    orvplat::PumpUntilIdle();
    ASSERT_TRUE(orvframe::FindShownView(host->ControlWindow()));
    po->OnClickedSimulate(OrvFDT::cmdPrint);
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_TRUE(std::filesystem::exists(jobs[0].path));

    // A page prints itself (one page, its picture), nothing of the view it left.
    ASSERT_TRUE(po->SelectItem(2));
    po->OnClickedSimulate(OrvFDT::cmdPrint);
    ASSERT_EQ(orvplat::PrintJobs().size(), 2u);
    EXPECT_EQ(orvplat::PrintJobs()[1].pages, 1);
    orvplat::SetPrinterOutput("");
    std::filesystem::remove_all(folder);
}

}  // namespace

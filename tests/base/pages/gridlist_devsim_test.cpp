// The status and parameter lists of the product's HART DTM on the simulated transmitter: their
// pictures, the status list following the device by the cyclic reading, an upload's change in
// its row, and the printed parameter list with the screen widths back however the print ends.
#include <algorithm>
#include <string>

#include "base/pages/ParameterList.h"
#include "base/pages/StatusList.h"
#include "gridlist_fixture.h"

namespace {

using gridtest::RegisteredTest;
using orvplat::grid::GridState;

// RunCommand's own result is dropped, so a caller judges by the text alone: an empty answer to
// "command -v pdftotext" means the tool was not found.
std::string Output(const std::string& command)
{
    std::string out;
    orvtest::RunCommand(command, &out);
    return out;
}

// The row of a parameter in the parameter list, or -1.
int RowOf(const GridState& s, const std::string& name)
{
    // Rows count from 1 and RowCount() is itself a row, so the loop runs to <=: with 3 rows it
    // looks at 1, 2 and 3. Column 1 holds the name, and the first match wins.
    for (int r = 1; r <= s.model.RowCount(); ++r)
        if (s.model.At(r, 1)->text == name)
            return r;
    return -1;
}

// Answers as the recording agent does, except that the print dialog is cancelled.
class CancellingAgent : public potest::RecordingAgent {
public:
    // A default-constructed choice stands for Cancel; the printout test expects gridPrintCancelled
    // from it.
    orvplat::PrinterChoice PrintDialog(const orvplat::PrintDialogRequest&) override { return {}; }
};

class GridListDevsimTest : public RegisteredTest {};

TEST_F(GridListDevsimTest, TheStatusListFollowsTheDeviceByTheCyclicReadingAndBothListsArePictured)
{
    Open();
    // An ASSERT inside Open() leaves only Open(), so the test has to ask whether to go on.
    ASSERT_FALSE(HasFatalFailure());
    CStatusList* status = Show<CStatusList>(55);
    ASSERT_TRUE(status && status->IsGridReady());
    EXPECT_FALSE(status->GetStatusParameters().empty()) << "the device-status parameters are read cyclically";
    GridState s = Grid(status);
    EXPECT_EQ(Cell(s, 1, 4), "No Error");

    // The device reports a failed calibration: the next cyclic read of the device-status
    // parameters (command 48) brings it into the list.
    device.sim->ForceStatus(0, 0x01, {0, 0, 0});
    // Cleared so that a 48 found below comes from a cycle after the change. The test itself asks
    // for no read; pumping messages lets the cyclic reading run.
    commands.clear();
    orvplat::PumpFor(2500);
    // Grid() hands back a copy of the state, so it is taken again after every change.
    s = Grid(status);
    EXPECT_NE(std::find(commands.begin(), commands.end(), 48), commands.end());
    EXPECT_EQ(Cell(s, 1, 0), "Internal calibration failed");
    EXPECT_EQ(Cell(s, 1, 1), "(8) Failure");
    EXPECT_FALSE(s.updateSwitch);
    EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), gridtest::PicturePath("gridlist_status.png")));

    CParameterList* parameters = Show<CParameterList>(132);
    ASSERT_TRUE(parameters && parameters->IsGridReady());
    s = Grid(parameters);
    EXPECT_GT(s.model.RowCount(), 100);
    const int tag = RowOf(s, "TAGNMB");
    ASSERT_GT(tag, 0);
    // find() == 0 means "begins with": the cell has to start with the tag's first four characters,
    // whatever follows them.
    EXPECT_EQ(Cell(s, tag, 3).find(device.Text("TAGNMB").substr(0, 4)), 0u) << Cell(s, tag, 3);
    EXPECT_TRUE(orvplat::RenderWindowPng(host->ControlWindow(), gridtest::PicturePath("gridlist_parameters.png")));
}

TEST_F(GridListDevsimTest, AnUploadsChangeRefreshesItsRow)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CParameterList* page = Show<CParameterList>(132);
    ASSERT_TRUE(page);
    // The row numbers are looked up once and used again after the upload, so the refresh has to
    // keep the rows in place.
    const int row = RowOf(Grid(page), "DAMPING");
    const int other = RowOf(Grid(page), "TAGNMB");
    ASSERT_GT(row, 0);
    const std::string before = Cell(Grid(page), row, 3);
    const std::string otherBefore = Cell(Grid(page), other, 3);

    // This changes the simulator alone; the list learns of it by the upload. Only DAMPING is
    // uploaded, and the TAGNMB row serves as the control that must stay as it was.
    ASSERT_TRUE(device.sim->Set("DAMPING", 2.5));
    ASSERT_TRUE(po->UploadParameterList(std::list<CString>{"DAMPING"}));
    const GridState s = Grid(page);
    EXPECT_NE(Cell(s, row, 3), before);
    // rfind() from position 0 tests the beginning only: "2.50" passes, "12.5" does not.
    EXPECT_EQ(Cell(s, row, 3).rfind("2.5", 0), 0u) << Cell(s, row, 3);
    EXPECT_EQ(Cell(s, row, 4), Cell(s, row, 3)) << "the device value too";
    EXPECT_EQ(s.model.At(row, 6)->back, BACK_LIGHT_YELLOW) << "the template differs now";
    EXPECT_EQ(Cell(s, other, 3), otherBefore);
}

TEST_F(GridListDevsimTest, ThePrintoutShowsNameValueUnitAndDescriptionAndTheScreenWidthsComeBack)
{
    ASSERT_NE(Output("command -v pdftotext"), "") << "pdftotext comes from poppler-utils (scripts/setup)";
    Open();
    ASSERT_FALSE(HasFatalFailure());
    CParameterList* page = Show<CParameterList>(132);
    ASSERT_TRUE(page);
    const std::vector<LONG> screen = Widths(Grid(page));
    // Column 4, the device value, is visible on screen but left out of the print, so the
    // comparison of widths below covers a column that printing has to change.
    ASSERT_GT(screen[4], 0);

    ASSERT_TRUE(ClickPrint());
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(jobs[0].completed);
    // "-" sends the text to standard output, where Output() collects it; error output is discarded
    // so it cannot mix with the text searched below.
    const std::string text = Output("pdftotext -layout '" + jobs[0].path + "' - 2>/dev/null");
    EXPECT_NE(text.find("Name"), std::string::npos);
    EXPECT_NE(text.find("Actual"), std::string::npos);
    EXPECT_NE(text.find("Description"), std::string::npos);
    for (const char* absent : {"Device", "Storage", "Template", "Download Behaviour"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " is not printed";
    EXPECT_NE(text.find("TAGNMB"), std::string::npos);
    EXPECT_NE(text.find(device.Text("TAGNMB")), std::string::npos) << "the actual value";
    EXPECT_NE(text.find("mA"), std::string::npos) << "a unit";
    EXPECT_NE(text.find("physical signalling code"), std::string::npos) << "a description";
    EXPECT_EQ(Widths(Grid(page)), screen) << "the screen widths are back";

    // Cancelled in the print dialog, or refused by the printer: the widths come back as well.
    {
        // The agent is declared before the scope object that refers to it, so it is destroyed
        // after it. Past the block the former agent answers again, which is why the next print
        // fails at the printer and is not cancelled.
        CancellingAgent cancelling;
        orvplat::ScopedUserAgent scoped(cancelling);
        ASSERT_TRUE(ClickPrint());
    }
    EXPECT_EQ(Widths(Grid(page)), screen);
    orvplat::SetPrinterRefusesJobs(true);
    ASSERT_TRUE(ClickPrint());
    EXPECT_EQ(Widths(Grid(page)), screen);
    // One outcome for each of the three clicks, in their order; only the first left a job, so the
    // count of jobs stays at 1.
    EXPECT_EQ(Grid(page).printOutcomes,
              (std::vector<LONG>{orvplat::grid::gridPrinted, orvplat::grid::gridPrintCancelled,
                                 orvplat::grid::gridPrintFailed}));
    EXPECT_EQ(orvplat::PrintJobs().size(), 1u);
}

}  // namespace

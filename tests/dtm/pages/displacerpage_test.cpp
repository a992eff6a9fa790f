// The displacer page on the transmitter's document without a presentation object: what it
// computes and shows against the formulas, the upper range point and its colour, the weight
// band's colours and the hints, the forces in kg while a force edit has the focus, entries
// that hold no usable number, what saving writes (also without a window), the code of a
// failed read, material 251, the sensor codes' rows, and the fieldbus density unit and block
// gate.
#include <cmath>
#include <set>

#include "displacer_formulas.h"
#include "dtm/pages/X730DisplacerForces.h"
#include "dtm/pages/X730DisplacerPage.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"

namespace {

using pagetest::Enabled;
using pagetest::Text;
using pagetest::Visible;

// The dialog template that each test passes to PageWindow::Show to give the page its window.
constexpr UINT kDialog = CX730DisplacerPage::kDialogId;
// The nine edits that material 251 sets to zero, in the order of the parameter names checked at
// the end of that test. 3726, the volume, is among them although nobody can type into it.
constexpr int kTableEdits[] = {3571, 3572, 3724, 3726, 3422, 3421, 3428, 3425, 3427};
// The controls whose enabled state the sensor code test and the block gate test check. 3726 is
// left out, since the volume is computed and its edit is read-only.
constexpr int kGated[] = {3443, 3722, 3724, 3421, 3422, 3428, 3425, 3427, 4003, 3570, 3571, 3572};
// Marked() looks at these names only, so a parameter added to the page has to be added here too,
// or a test that expects an exact set of writes will not notice it.
const char* const kParameters[] = {"DENEGU",   "UPDEN",   "LOWDEN",   "DISMAT",   "DISLEN",   "DISVOL",    "DISWEI",
                                   "DISPDIAM", "SUSPLEN", "DISP_LRP", "DISPMLEN", "DISPMCODE", "GRAVITY"};

// Builds documents through PagesTest and drives the page by control id, as a user would. The
// helpers are static and take the page or document, because several tests create a fresh pair for
// each case.
class DisplacerPageTest : public pagetest::PagesTest {
protected:
    // Returns whether the typing worked. Callers assert on it, so that a failed entry is not
    // mistaken for a page that ignored one.
    static bool Type(CWnd& page, int id, const std::string& text)
    {
        return orvplat::user::Type(::GetDlgItem(page.m_hWnd, id), text);
    }
    // Starts from NAN, so a failed read also fails the caller's comparison or isfinite check: NAN
    // equals nothing, itself included.
    static float Value(CQLM730Doc& doc, const char* name)
    {
        float v = NAN;
        EXPECT_TRUE(doc.GetVariable(name, &v)) << name;
        return v;
    }
    // Loads the hint from the string table, so the tests tie the page to a string id and not to
    // its wording.
    static std::string Message(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }
    // The parameters marked as modified. Being a set, it compares equal whatever order the page
    // wrote them in.
    static std::set<std::string> Marked(CQLM730Doc& doc)
    {
        std::set<std::string> names;
        for (const char* n : kParameters)
            if (doc.IsVariableModified(n))
                names.insert(n);
        return names;
    }
    // A document with the displacer data of a case.
    std::unique_ptr<CQLM730Doc> DocumentWith(const displacertest::DisplacerData& d)
    {
        // The density unit is not set here. Expected() takes the densities in kg/m³, so these
        // cases rely on the unit the document comes with, which the test below sees shown as
        // kg/m³.
        auto doc = Document(devsim::Bus::Hart);
        // The casts pass a float, the type Value() reads these parameters back with; the case data
        // are doubles because Expected() calculates in double.
        EXPECT_TRUE(doc->SetVariable("DISWEI", static_cast<float>(d.W)));
        EXPECT_TRUE(doc->SetVariable("DISPDIAM", static_cast<float>(d.D)));
        EXPECT_TRUE(doc->SetVariable("DISLEN", static_cast<float>(d.L)));
        EXPECT_TRUE(doc->SetVariable("DISP_LRP", static_cast<float>(d.P)));
        EXPECT_TRUE(doc->SetVariable("DISPMLEN", static_cast<float>(d.M)));
        EXPECT_TRUE(doc->SetVariable("UPDEN", static_cast<float>(d.rhoU)));
        EXPECT_TRUE(doc->SetVariable("LOWDEN", static_cast<float>(d.rhoL)));
        EXPECT_TRUE(doc->SetVariable("GRAVITY", static_cast<float>(d.g)));
        return doc;
    }
};

TEST_F(DisplacerPageTest, ShowsTheVolumeWeightAndRangeForcesTheFormulasGive)
{
    // First case by hand: 0.0007853981634 * 76.2 * 76.2 * 356 gives 1623.491 cm³, and 3.0 *
    // 9.80665 gives 29.420 N. The buoyancy is 0.019 N in the upper medium and 15.921 N in the
    // lower one, which leaves 29.401 N and 13.499 N.
    const displacertest::DisplacerData cases[] = {
        {"the device's data", 3.0, 76.2, 356, 0, 356, 1.2, 1000, 9.80665},
        {"D 100, L 1000", 2.5, 100, 1000, 100, 800, 1.2, 1000, 9.80665},
        // Weight force with the standard gravity, range forces with g as 0: both equal it.
        {"GRAVITY 0", 2.5, 76.2, 356, 0, 356, 1.2, 1000, 0.0},
        {"GRAVITY 9.81", 3.0, 76.2, 356, 50, 200, 1.2, 1000, 9.81},
    };
    for (const displacertest::DisplacerData& c : cases) {
        SCOPED_TRACE(c.what);
        // Document, window and page are declared in this order so that they are destroyed in
        // reverse: the page goes first, while the document it points to still exists.
        auto doc = DocumentWith(c);
        pagetest::PageWindow window;
        // The null pointer stands where a presentation object would go; the last argument makes
        // the rows editable, and the sensor code test passes false to get read-only ones.
        CX730DisplacerPage page(doc.get(), nullptr, true);
        ASSERT_TRUE(window.Show(page, kDialog));
        const displacertest::Shown want = displacertest::Expected(c);
        EXPECT_EQ(Text(page, 3726), want.volume);
        EXPECT_EQ(Text(page, 3728), want.weightForce);
        EXPECT_EQ(Text(page, 3423), want.lower);
        EXPECT_EQ(Text(page, 3424), want.upper);
        // Compared as an exact float, not as text. It matches only if the page, like Expected(),
        // starts from the volume and weight force rounded to three decimals.
        EXPECT_EQ(page.GetReferenceForce(), want.referenceForce);
        // The record keeps the volume as the formula gives it, rounded to a float but not to the
        // three decimals of the edit.
        EXPECT_EQ(page.Record(5).GetFloatValue(), static_cast<float>(0.0007853981634 * c.D * c.D * c.L));
    }

    // The device's data as the Part's numbers give them, all black, no hint.
    auto doc = Document(devsim::Bus::Hart);
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_EQ(Text(page, 3726), "1623.491");
    EXPECT_EQ(Text(page, 3728), "29.420");
    EXPECT_EQ(Text(page, 3423), "29.401");
    EXPECT_EQ(Text(page, 3424), "13.499");
    // Upper range point: lower range point 0 plus measuring length 356.
    EXPECT_EQ(Text(page, 3426), "356.000");
    EXPECT_EQ(page.GetLowerForceColour(), x730displacer::kBlack);
    EXPECT_EQ(page.GetUpperForceColour(), x730displacer::kBlack);
    EXPECT_EQ(page.GetUpperRangePointColour(), x730displacer::kBlack);
    // Both flags are 0 or 1, so a sum of 0 means that neither force is out of the band.
    EXPECT_EQ(page.GetLowerOut() + page.GetUpperOut(), 0);
    EXPECT_EQ(Text(page, 3445), "kg/m³");
    EXPECT_EQ(Text(page, 3446), "kg/m³");
    EXPECT_EQ(Text(page, 3462), "kg");
    EXPECT_EQ(Text(page, 4057), "");
    EXPECT_FALSE(Visible(page, 4058));
    EXPECT_TRUE(Visible(page, 3421));
    // The volume follows from diameter and length and stays read-only even on an editable page,
    // while the code in 3443 can be typed.
    EXPECT_TRUE(::GetWindowLong(::GetDlgItem(page.m_hWnd, 3726), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(::GetWindowLong(::GetDlgItem(page.m_hWnd, 3443), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(page.GetHelpID(), 0x203FE);

    // In kg while a force edit has the focus, also through a recalculation; N again after.
    ASSERT_TRUE(orvplat::user::Focus(::GetDlgItem(page.m_hWnd, 3423)));
    // 29.401 / 9.80665 = 2.998 and 13.499 / 9.80665 = 1.377. Focus in one force edit switches both
    // forces and both unit texts.
    EXPECT_EQ(Text(page, 3423), "2.998");
    EXPECT_EQ(Text(page, 3424), "1.377");
    EXPECT_EQ(Text(page, 3440), "kg");
    EXPECT_EQ(Text(page, 3442), "kg");
    // The focus is still in a force edit here, so the recalculation has to show kg again and not
    // put newtons beside a kg label.
    page.UpdateRangeForces();
    EXPECT_EQ(Text(page, 3424), "1.377");
    // 3422 is the weight edit, not a force edit, so moving the focus there brings the newtons
    // back.
    ASSERT_TRUE(orvplat::user::Focus(::GetDlgItem(page.m_hWnd, 3422)));
    EXPECT_EQ(Text(page, 3423), "29.401");
    EXPECT_EQ(Text(page, 3424), "13.499");
    EXPECT_EQ(Text(page, 3440), "N");
    ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, pagetest::PicturePath("displacerpage_hart.png")));
}

TEST_F(DisplacerPageTest, UpperRangePointMeasuringLengthAndTheirHints)
{
    // The lower range point 100 and measuring length 800 end at 900, inside the displacer's 1000,
    // so the test starts without a red value.
    auto doc = DocumentWith({"L 1000", 2.5, 100, 1000, 100, 800, 1.2, 1000, 9.80665});
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_EQ(Text(page, 3426), "900.000");
    EXPECT_EQ(page.GetUpperRangePointColour(), x730displacer::kBlack);
    ASSERT_TRUE(Type(page, 3427, "950"));
    // 100 + 950 = 1050 lies past the end at 1000: the sum turns red and the edited measuring
    // length gets its hint.
    EXPECT_EQ(Text(page, 3426), "1050.000");
    EXPECT_EQ(page.GetUpperRangePointColour(), x730displacer::kRed);
    EXPECT_EQ(Text(page, 4057), Message(28471));
    EXPECT_TRUE(Visible(page, 4058));
    // The measuring length follows the displacer length.
    ASSERT_TRUE(Type(page, 3724, "1200"));
    // 1200 - 100 = 1100 replaces the 950 typed before. The upper range point then lies exactly on
    // the displacer's end, which still counts as inside, hence black again.
    EXPECT_EQ(Text(page, 3427), "1100.000");
    // The row that followed counts as changed although nobody typed into it; otherwise saving
    // would write the new displacer length with the old measuring length.
    EXPECT_EQ(page.GetCtrlModified(3427), OrvFDT::elementChanged);
    EXPECT_EQ(Text(page, 3426), "1200.000");
    EXPECT_EQ(page.GetUpperRangePointColour(), x730displacer::kBlack);

    // Equal densities: each density's own hint, whatever the forces.
    ASSERT_TRUE(Type(page, 3571, "1000"));
    EXPECT_EQ(Text(page, 4057), Message(28463));
    // The lower density already was 1000. Entering the same number again still makes it the edited
    // value, so the hint changes from the upper density's to its own.
    ASSERT_TRUE(Type(page, 3572, "1000"));
    EXPECT_EQ(Text(page, 4057), Message(28465));
    // The hint goes with the condition.
    ASSERT_TRUE(Type(page, 3571, "1.2"));
    // The upper force is about -67.9 N here, far below the band, yet no hint remains: for the
    // upper density only equal densities or too small a span select one.
    EXPECT_EQ(Text(page, 4057), "");
    EXPECT_FALSE(Visible(page, 4058));
}

// Varies the limits and leaves the displacer alone: the forces stay 29.401 N and 13.499 N, a span
// of 15.902 N, while the band and the minimum span move around them.
TEST_F(DisplacerPageTest, TheWeightBandColoursTheForcesAndFillsItsHints)
{
    struct Case {
        const char* what;
        float lwl, uwl, minSpan;
        COLORREF lower, upper;
    } cases[] = {
        {"inside, span enough", 5.0f, 1.0f, 1.96133f, x730displacer::kBlack, x730displacer::kBlack},
        {"inside, span too small", 5.0f, 1.0f, 20.0f, x730displacer::kBlue, x730displacer::kBlue},
        {"lower force above", 2.5f, 1.0f, 1.96133f, x730displacer::kRed, x730displacer::kBlack},
        {"upper force below", 5.0f, 1.5f, 1.96133f, x730displacer::kBlack, x730displacer::kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Document(devsim::Bus::Hart);
        ASSERT_TRUE(doc->SetVariable("LWL", c.lwl));
        ASSERT_TRUE(doc->SetVariable("UWL", c.uwl));
        ASSERT_TRUE(doc->SetVariable("MINSPAN", c.minSpan));
        pagetest::PageWindow window;
        CX730DisplacerPage page(doc.get(), nullptr, true);
        ASSERT_TRUE(window.Show(page, kDialog));
        EXPECT_EQ(page.GetLowerForceColour(), c.lower);
        EXPECT_EQ(page.GetUpperForceColour(), c.upper);
        // Only red stands for a force out of the band. Blue reports the span, so the flags stay 0
        // in that case.
        EXPECT_EQ(page.GetLowerOut(), c.lower == x730displacer::kRed ? 1 : 0);
        EXPECT_EQ(page.GetUpperOut(), c.upper == x730displacer::kRed ? 1 : 0);
    }

    // Gravity 9.81, LWL 5, UWL 1: a weight that puts a force out of the band has the weight's
    // hint with the band from 9.810 to 49.050 N.
    auto doc = Document(devsim::Bus::Hart);
    ASSERT_TRUE(doc->SetVariable("GRAVITY", 9.81f));
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    // 6 * 9.81 = 58.860 N less 0.019 N of buoyancy leaves 58.841 N, above the 49.050 N limit. The
    // upper force, about 42.9 N, stays inside.
    ASSERT_TRUE(Type(page, 3422, "6"));
    EXPECT_EQ(page.GetLowerOut(), 1);
    EXPECT_EQ(page.GetLowerForceColour(), x730displacer::kRed);
    const std::string hint = Text(page, 4057);
    // The formatted hint takes four floats, first the band in N and then the limits in kg; these
    // two searches would catch the pairs swapped or the ends reversed.
    EXPECT_NE(hint.find("9.810 N and 49.050 N"), std::string::npos) << hint;
    EXPECT_NE(hint.find("1.000 kg and 5.000 kg"), std::string::npos) << hint;
    ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, pagetest::PicturePath("displacerpage_band_hint.png")));
}

TEST_F(DisplacerPageTest, EntriesWithoutAUsableNumberLeaveNothingNonFinite)
{
    // The entries fail in different ways: no number at all, a number past the float range that
    // counts as 0 (1e39), a plain 0 for the length the formulas divide by, and numbers a float
    // holds but that make results huge (3e38, 1e30).
    struct Case {
        int control;
        const char* typed;
    } cases[] = {
        {3724, "0"}, {3724, "abc"}, {3724, "inf"}, {3724, "1e39"}, {3724, ""},
        {3421, "3e38"}, {3422, "1e39"}, {3571, "nan"}, {3425, "1e30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
        auto doc = Document(devsim::Bus::Hart);
        pagetest::PageWindow window;
        CX730DisplacerPage page(doc.get(), nullptr, true);
        ASSERT_TRUE(window.Show(page, kDialog));
        ASSERT_TRUE(orvplat::user::Paste(::GetDlgItem(page.m_hWnd, c.control), c.typed));
        // Another entry recalculates with the text that stayed.
        ASSERT_TRUE(Type(page, 3428, "450"));
        ASSERT_TRUE(Type(page, 3427, "300"));
        ASSERT_TRUE(Type(page, 3422, "3.5"));
        // The stored floats are checked as well as the texts, because an edit that shows dashes
        // says nothing about the value behind it.
        for (float f : {page.GetWeightForce(), page.GetReferenceForce(), page.GetLowerRangeForce(),
                        page.GetUpperRangeForce(), page.Record(5).GetFloatValue()})
            EXPECT_TRUE(std::isfinite(f));
        // 4057 is the hint, searched for the same letters. A hint whose wording contains "inf" or
        // "nan" would fail here without any bad number.
        for (int id : {3726, 3728, 3423, 3424, 3426, 3427, 4057}) {
            const std::string text = Text(page, id);
            EXPECT_EQ(text.find("inf"), std::string::npos) << id << ": " << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << id << ": " << text;
        }
        // Each of the length entries above counts as 0, and without a length there are no range
        // forces, so the edit shows dashes instead of a number.
        if (c.control == 3724) {
            EXPECT_EQ(Text(page, 3423), "------");
        }
        page.UpdateDocument();
        // This also fails if the variable cannot be read, since Value() then returns NAN.
        EXPECT_TRUE(std::isfinite(Value(*doc, "DISVOL")));
        EXPECT_TRUE(std::isfinite(Value(*doc, "DISLEN")));
    }
}

TEST_F(DisplacerPageTest, SavingWritesTheMarkedRowsTheVolumeAndTheGravityOnlyWhenChanged)
{
    auto doc = Document(devsim::Bus::Hart);
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    // Saving a page on which nothing was entered must mark nothing; this is the baseline for the
    // exact set below.
    page.UpdateDocument();
    EXPECT_EQ(Marked(*doc), std::set<std::string>{});

    ASSERT_TRUE(Type(page, 3724, "400"));
    page.UpdateDocument();
    // One entry leads to three writes: the length itself, the measuring length that follows it,
    // and the volume calculated from it. The weight does not depend on the length and stays
    // unmarked.
    EXPECT_EQ(Marked(*doc), (std::set<std::string>{"DISLEN", "DISPMLEN", "DISVOL"}));
    EXPECT_FLOAT_EQ(Value(*doc, "DISLEN"), 400.0f);
    EXPECT_FLOAT_EQ(Value(*doc, "DISPMLEN"), 400.0f);
    EXPECT_FLOAT_EQ(Value(*doc, "DISVOL"), 1824.147f);

    // A gravity out of 8 to 10 is refused and recomputes nothing; a good one is written.
    ASSERT_TRUE(Type(page, 4003, "11"));
    EXPECT_EQ(page.GetCtrlModified(4003), OrvFDT::elementRejected);
    // Still 3.0 * 9.80665. With the refused 11 it would read 33.000.
    EXPECT_EQ(Text(page, 3728), "29.420");
    ASSERT_TRUE(Type(page, 4003, "9.81"));
    // 3.0 * 9.81 = 29.430: an accepted gravity recalculates the weight force at once, before
    // anything is saved.
    EXPECT_EQ(Text(page, 3728), "29.430");
    page.UpdateDocument();
    EXPECT_FLOAT_EQ(Value(*doc, "GRAVITY"), 9.81f);
    // A suspension length and a code of the engineer's.
    ASSERT_TRUE(Type(page, 3428, "480.25"));
    ASSERT_TRUE(Type(page, 3443, "D76X400"));
    page.UpdateDocument();
    EXPECT_FLOAT_EQ(Value(*doc, "SUSPLEN"), 480.25f);
    CString code;
    ASSERT_TRUE(doc->GetStringVariable("DISPMCODE", code));
    EXPECT_EQ(code, "D76X400");
    EXPECT_EQ(Errors(*doc).DisplayCount(), 0);
}

TEST_F(DisplacerPageTest, ACodeThatCouldNotBeReadShowsStarsAndIsNotWrittenBack)
{
    // The description keeps DISPMCODE but gives it no value: reading fails, writing would not.
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(commtest::DescriptionFile(devsim::Bus::Hart), text));
    // The trailing space belongs to the text removed, so the attributes around it stay separated
    // by a single space.
    const std::string value = "defaultvalue=\"D76X356-SS316\" ";
    const size_t at = text.find(value);
    // Stops the test if the description no longer holds this exact text; without the check, erase
    // would throw for npos.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, value.size());
    // The altered description goes to a path under m_dir, and the document below is opened with
    // that path.
    const std::string path = commtest::DescriptionIn(m_dir, devsim::Bus::Hart);
    ASSERT_TRUE(orvplat::WriteFileAtomic(path, text));

    auto doc = Document(devsim::Bus::Hart, path);
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    // The failed read is reported exactly once.
    EXPECT_EQ(Errors(*doc).DisplayCount(), 1);
    EXPECT_EQ(Text(page, 3443), "****");
    ASSERT_TRUE(Type(page, 3724, "400"));
    page.UpdateDocument();
    CString code;
    // The variable still has no value after a save that did write the length. Had the page written
    // its stars back, this read would succeed, as it does after the typed code below.
    EXPECT_FALSE(doc->GetStringVariable("DISPMCODE", code));
    EXPECT_FLOAT_EQ(Value(*doc, "DISLEN"), 400.0f);
    // A code typed in is written.
    ASSERT_TRUE(Type(page, 3443, "D76X400"));
    page.UpdateDocument();
    ASSERT_TRUE(doc->GetStringVariable("DISPMCODE", code));
    EXPECT_EQ(code, "D76X400");
}

TEST_F(DisplacerPageTest, WithoutAWindowSetValuesFillsAndUpdateDocumentWritesTheVolumeAndTheCode)
{
    for (int autoRange : {0, 1}) {
        SCOPED_TRACE(autoRange);
        auto doc = Document(devsim::Bus::Hart);
        doc->m_bAutoRange = autoRange;
        // Deliberately not the 1623.491 that diameter and length give, so the checks below can
        // tell the volume read from a recalculated one.
        ASSERT_TRUE(doc->SetVariable("DISVOL", 1000.0f));
        CX730DisplacerPage page(doc.get(), nullptr, true);
        page.SetValues();
        EXPECT_EQ(page.GetCodeText(), "D76X356-SS316");
        EXPECT_FLOAT_EQ(page.GetGravity(), 9.80665f);
        // In auto-range mode the forces follow from the values read, shown as they would be.
        if (autoRange) {
            // The stored weight force is the unrounded product 3.0 * 9.80665, whereas the lower
            // force below starts from 29.42, the same force as it would be shown.
            EXPECT_FLOAT_EQ(page.GetWeightForce(), 29.41995f);
            const float lower = static_cast<float>(29.42 - 1000.0 * 1e-6 * 9.80665 * 1.2);
            EXPECT_FLOAT_EQ(page.GetLowerRangeForce(), lower);
        } else {
            // In manual mode SetValues only fills the page. Nothing has been calculated yet, so
            // the force keeps its initial 0.
            EXPECT_EQ(page.GetWeightForce(), 0.0f);
        }
        doc->SetVariableModified("DISVOL", false);
        // Changes the document behind the page's back. UpdateDocument must then restore the volume
        // and code the page read, which shows that it writes both without an edit.
        ASSERT_TRUE(doc->SetVariable("DISVOL", 5.0f));
        ASSERT_TRUE(doc->SetVariable("DISPMCODE", CString("OTHER")));
        page.UpdateDocument();
        EXPECT_FLOAT_EQ(Value(*doc, "DISVOL"), 1000.0f);
        CString code;
        ASSERT_TRUE(doc->GetStringVariable("DISPMCODE", code));
        EXPECT_EQ(code, "D76X356-SS316");
        // The length was neither edited nor changed in the document, so it must not be written
        // along with the volume and the code.
        EXPECT_FALSE(doc->IsVariableModified("DISLEN"));
    }
}

TEST_F(DisplacerPageTest, MaterialTwoFiftyOneZeroesNineValuesInManualModeOnly)
{
    for (int autoRange : {0, 1}) {
        SCOPED_TRACE(autoRange);
        auto doc = Document(devsim::Bus::Hart);
        doc->m_bAutoRange = autoRange;
        pagetest::PageWindow window;
        CX730DisplacerPage page(doc.get(), nullptr, true);
        ASSERT_TRUE(window.Show(page, kDialog));
        // Filled in the order of kTableEdits, so before[i] belongs to kTableEdits[i] in the
        // comparison below.
        std::vector<std::string> before;
        for (int id : kTableEdits)
            before.push_back(Text(page, id));
        ASSERT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, 3722), "User defined"));
        // Record 3 is the material row; this confirms that the chosen text stands for code 251
        // before its effect is checked.
        EXPECT_EQ(page.Record(3).GetCode(), 251);
        for (size_t i = 0; i < std::size(kTableEdits); ++i)
            EXPECT_EQ(Text(page, kTableEdits[i]), autoRange ? before[i] : "0.000") << kTableEdits[i];
        if (!autoRange) {
            EXPECT_EQ(page.GetCtrlModified(3724), OrvFDT::elementChanged);
            // The zeroed length leaves no range forces, hence dashes and not 0.000.
            EXPECT_EQ(Text(page, 3423), "------");
            page.UpdateDocument();
            // All nine zeros reach the document, so the zeroed rows count as changed just as typed
            // ones do.
            for (const char* name : {"UPDEN", "LOWDEN", "DISLEN", "DISVOL", "DISWEI", "DISPDIAM", "SUSPLEN",
                                     "DISP_LRP", "DISPMLEN"})
                EXPECT_EQ(Value(*doc, name), 0.0f) << name;
        }
    }
}

TEST_F(DisplacerPageTest, TheSensorCodeDecidesWhichRowsAreReadAndWritten)
{
    // Code 18: every row editable and written. Code 8: only the density unit and the two
    // densities apply; while the page holds no changes the other controls are still enabled,
    // but their values are neither read back nor written.
    for (int code : {18, 8}) {
        SCOPED_TRACE(code);
        auto doc = Document(devsim::Bus::Hart);
        // Set before the page is created, so the rows get their modes from this code from the
        // start.
        doc->m_nSensorCode = code;
        pagetest::PageWindow window;
        CX730DisplacerPage page(doc.get(), nullptr, true);
        ASSERT_TRUE(window.Show(page, kDialog));
        for (int id : kGated)
            EXPECT_TRUE(Enabled(page, id)) << id;
        // Rows 0 to 2 are the density unit and the two densities, which apply to both codes; the
        // remaining rows need code 18.
        for (int row = 0; row < CX730DisplacerPage::kRecordCount; ++row)
            EXPECT_EQ(page.Record(row).GetMode(), code == 18 || row < 3 ? CDisplayCtrlRecord::modeEditable
                                                                        : CDisplayCtrlRecord::modeNotApplicable)
                << row;
        ASSERT_TRUE(Type(page, 3572, "900"));
        // With code 8 this typing succeeds because the control is still enabled. The checks below
        // then show that the document keeps its 3.0 and 500.
        ASSERT_TRUE(Type(page, 3422, "2.5"));
        ASSERT_TRUE(Type(page, 3428, "480"));
        page.UpdateDocument();
        EXPECT_FLOAT_EQ(Value(*doc, "LOWDEN"), 900.0f);
        EXPECT_EQ(Value(*doc, "DISWEI"), code == 18 ? 2.5f : 3.0f);
        EXPECT_EQ(Value(*doc, "SUSPLEN"), code == 18 ? 480.0f : 500.0f);
        // The volume depends on diameter and length only, and neither was entered, so it stays
        // unmarked for both codes.
        EXPECT_EQ(doc->IsVariableModified("DISVOL"), false);
    }

    // Not editable: every row that applies is read-only.
    auto doc = Document(devsim::Bus::Hart);
    pagetest::PageWindow window;
    CX730DisplacerPage page(doc.get(), nullptr, false);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_TRUE(::GetWindowLong(::GetDlgItem(page.m_hWnd, 3724), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(page.Record(4).GetMode(), CDisplayCtrlRecord::modeReadOnly);
}

TEST_F(DisplacerPageTest, FieldbusDensityUnitIsAnIntAndBlocksNotOutOfServiceDisableTheEditableControls)
{
    commtest::ConnectedDoc<CQLM730Doc> device(devsim::Bus::FFH1);
    // The upload has to come first: it fills the document with the device's values, and the unit
    // set next would be overwritten by a later one.
    ASSERT_TRUE(device.comm().UploadAll()) << device.comm().LastMessage().GetString();
    ASSERT_TRUE(device.doc.SetVariable("DENEGU", 1100));
    // A precondition of the test: the blocks must not be in the modes named here, or the gate
    // would have no reason to disable the controls checked below.
    ASSERT_FALSE(device.doc.CheckFBlockGroupMode("TB~OOS~AI~OOS~"));
    pagetest::PageWindow window;
    CX730DisplacerPage page(&device.doc, nullptr, true);
    ASSERT_TRUE(window.Show(page, kDialog));
    EXPECT_EQ(page.Record(0).GetKind(), CDisplayCtrlRecord::kindIntCode);
    EXPECT_EQ(page.Record(0).GetListId(), 28566);
    EXPECT_EQ(page.Record(0).GetIntValue(), 1100);
    EXPECT_EQ(Text(page, 3445), "g/cm³");
    const HWND box = ::GetDlgItem(page.m_hWnd, 3570);
    // Zeroed so that a failed message leaves an empty string and the comparison fails cleanly.
    // CB_GETLBTEXT is not told the buffer's size, so the 32 bytes must hold the selected item and
    // its terminator.
    char item[32] = {};
    ::SendMessage(box, CB_GETLBTEXT, ::SendMessage(box, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "g/cm³");
    for (int id : kGated)
        EXPECT_FALSE(Enabled(page, id)) << id;
    // The gate disables entry, not calculation: the forces are still worked out and shown.
    EXPECT_EQ(Text(page, 3423), "29.401");
    ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, pagetest::PicturePath("displacerpage_ffh1_blocks_in_auto.png")));

    // Choosing another unit takes its int code.
    ::EnableWindow(::GetDlgItem(page.m_hWnd, 3570), TRUE);
    ASSERT_TRUE(orvplat::user::SelectComboText(::GetDlgItem(page.m_hWnd, 3570), "lb/gal"));
    // The record takes the code that belongs to the chosen text, not the item's position in the
    // list, and the unit text beside the density follows it.
    EXPECT_EQ(page.Record(0).GetIntValue(), 1108);
    EXPECT_EQ(Text(page, 3446), "lb/gal");
    page.UpdateDocument();
    int unit = 0;
    // Read through an int, the type this unit was set with above; Value() reads floats and does
    // not fit here.
    ASSERT_TRUE(device.doc.GetVariable("DENEGU", &unit));
    EXPECT_EQ(unit, 1108);
}

}  // namespace

/*
 * Draws the PID block's signal flow with current readings. Two tables describe a signal: kReads
 * gives its parameter, unit scale and tips for GetMeasureValues, and kBoxes gives its label and
 * place for OnDraw, which finds the matching read row through ReadOf. The Signal value joins them
 * and also indexes the text and colour arrays; the value and colour arrays run on past the signals
 * to hold the two block errors. A new signal therefore needs an enum entry, a row in both tables
 * and free tip numbers.
 */
#include "base/fbviews/FFPIDBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

using Signal = CFFPIDBlockView::Signal;
using Unit = CFFPIDBlockView::Unit;

constexpr FBFrame kFrame{130, 120, 630, 380};

// A signal's reads, in read order: its parameter (".Value" and ".Status" follow), the scale
// of its unit and its value tip; the status tip follows the value tip.
struct SignalRead {
    Signal signal;
    const char* parameter;
    // For unitNone, which equals kUnits and so lies one past the end of m_strUnit, UnitText
    // returns an empty text instead of indexing.
    Unit unit;
    // Tips 1001 to 1028 belong to the signals, 1029 and 1030 to the block errors. The number is
    // not tied to the row's position: Bkcal_Out is read before Rcas_Out but has 1019 against 1017.
    int tip;
};

constexpr SignalRead kReads[] = {
    {CFFPIDBlockView::sigCasIn, "Cas_In", CFFPIDBlockView::unitPvScale, 1001},
    {CFFPIDBlockView::sigRcasIn, "Rcas_In", CFFPIDBlockView::unitPvScale, 1003},
    {CFFPIDBlockView::sigIn, "In", CFFPIDBlockView::unitPvScale, 1005},
    {CFFPIDBlockView::sigBkcalIn, "Bkcal_In", CFFPIDBlockView::unitOutScale, 1007},
    {CFFPIDBlockView::sigRoutIn, "Rout_In", CFFPIDBlockView::unitOutScale, 1009},
    {CFFPIDBlockView::sigTrkInD, "Trk_In_D", CFFPIDBlockView::unitNone, 1011},
    {CFFPIDBlockView::sigTrkVal, "Trk_Val", CFFPIDBlockView::unitTrkScale, 1013},
    {CFFPIDBlockView::sigFFVal, "FF_Val", CFFPIDBlockView::unitFFScale, 1015},
    {CFFPIDBlockView::sigBkcalOut, "Bkcal_Out", CFFPIDBlockView::unitPvScale, 1019},
    {CFFPIDBlockView::sigRcasOut, "Rcas_Out", CFFPIDBlockView::unitPvScale, 1017},
    {CFFPIDBlockView::sigSetpoint, "Setpoint", CFFPIDBlockView::unitPvScale, 1021},
    {CFFPIDBlockView::sigPv, "Pv", CFFPIDBlockView::unitPvScale, 1023},
    {CFFPIDBlockView::sigOut, "Out", CFFPIDBlockView::unitOutScale, 1025},
    {CFFPIDBlockView::sigRoutOut, "Rout_Out", CFFPIDBlockView::unitOutScale, 1027},
};

const SignalRead& ReadOf(Signal s)
{
    for (const SignalRead& r : kReads)
        if (r.signal == s)
            return r;
    // Not reached with the present tables, as each signal in kBoxes has a row in kReads. A signal
    // added to kBoxes alone would keep its "****" from the constructor and appear with the unit
    // and tips of CAS_IN.
    return kReads[0];
}

// Indexed by Unit, so the order must be that of the enumeration: Pv, Out, FF, Trk.
constexpr const char* kUnitParameters[] = {"Pv_Scale.Units", "Out_Scale.Units", "FF_Scale.Units", "Trk_Scale.Units"};

// The last string of a row holds parameter names with "~" between them, not readings; nothing in
// it changes with the device.
constexpr FBStage kStages[] = {
    {150, 140, 100, "Setpoint", "SP_RATE_DN~SP_RATE_UP~SP_HI_LIM~SP_LO_LIM"},
    {330, 140, 100, "Bypass", "BYPASS"},
    {470, 140, 100, "Feed Forward", "FF_SCALE~FF_GAIN"},
    {610, 200, 100, "Output", "OUT_HI_LIM~OUT_LO_LIM~ ~ "},
    {330, 230, 100, "Control", "GAIN~RESET~BAL_TIME~RATE"},
    {330, 410, 100, "Alarm", "HI / LO~DEV"},
    {150, 320, 100, "Filter", "PV_FTIME"},
    {160, 410, 80, "MODE", "SHED_OPT"},
    {490, 290, 100, "Status", "BKCAL_HYS"},
    {550, 400, 100, "Output Track", "TRK_SCALE"},
};

// A signal's box in drawing order: side 0 for the inputs, 1 for the outputs and the SP and
// PV readouts.
struct SignalBox {
    const char* label;
    int x, y;
    Signal signal;
    int side;
};

constexpr SignalBox kBoxes[] = {
    {"CAS_IN", 10, 150, CFFPIDBlockView::sigCasIn, 0},
    {"RCAS_IN", 10, 200, CFFPIDBlockView::sigRcasIn, 0},
    {"IN", 10, 338, CFFPIDBlockView::sigIn, 0},
    {"RCAS_OUT", 240, 70, CFFPIDBlockView::sigRcasOut, 1},
    {"BKCAL_OUT", 220, 20, CFFPIDBlockView::sigBkcalOut, 1},
    {"FF_VAL", 380, 40, CFFPIDBlockView::sigFFVal, 0},
    {"ROUT_IN", 520, 70, CFFPIDBlockView::sigRoutIn, 0},
    {"BKCAL_IN", 540, 20, CFFPIDBlockView::sigBkcalIn, 0},
    {"ROUT_OUT", 770, 225, CFFPIDBlockView::sigRoutOut, 1},
    {"OUT", 770, 275, CFFPIDBlockView::sigOut, 1},
    {"TRK_IN_D", 400, 520, CFFPIDBlockView::sigTrkInD, 0},
    {"TRK_VAL", 420, 570, CFFPIDBlockView::sigTrkVal, 0},
    {"SP", 160, 270, CFFPIDBlockView::sigSetpoint, 1},
    {"PV", 320, 370, CFFPIDBlockView::sigPv, 1},
};

// Inputs, outputs and the main path up to where the set-point branch crosses the
// process-value line; the rest after the hop over it.
constexpr FBLine kLinesBeforeHop[] = {
    {130, 162, 150, 162, 150, 5}, {130, 212, 150, 212, 150, 5}, {130, 350, 150, 350, 150, 5},
    {230, 70, 230, 140, 140, 6},  {210, 20, 170, 140, 20, 6},   {490, 52, 504, 140, 52, 6},
    {640, 82, 650, 200, 82, 6},   {660, 32, 670, 200, 32, 6},   {710, 225, 760, 225, 710, 5},
    {710, 275, 760, 275, 710, 5}, {510, 532, 580, 472, 580, 5}, {530, 582, 620, 472, 620, 5},
    {250, 180, 330, 180, 250, 5}, {430, 180, 470, 180, 430, 5}, {570, 180, 610, 250, 590, 5},
    {280, 180, 280, 270, 270, 6}, {330, 250, 280, 340, 250, 6},
};
constexpr FBLine kLinesAfterHop[] = {
    {280, 360, 330, 460, 460, 6}, {330, 300, 310, 350, 300, 6}, {310, 350, 330, 430, 430, 6},
    {250, 350, 310, 350, 250, 5}, {430, 270, 450, 180, 270, 6},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFPIDBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFPIDBlockView::CFFPIDBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    // Covers kValues = 16 texts, the 14 signals and the two block errors; the status array below
    // has only 14, as a block error's text is kept among the values.
    for (CString& text : m_strValue)
        text = "****";
    for (CString& text : m_strStatus)
        text = "****";
}

CFFPIDBlockView::~CFFPIDBlockView() = default;

BOOL CFFPIDBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFPIDBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFPIDBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvPID));
}

void CFFPIDBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crValue)
        c = color;
}

BOOL CFFPIDBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // Must precede the signal loop, where UnitText hands these texts to the reads; otherwise a
    // signal would be read with the units of the previous pass, or with none on the first.
    for (int u = 0; u < kUnits; ++u)
        read.Text(kUnitParameters[u], m_strUnit[u]);
    for (const SignalRead& r : kReads) {
        if (r.signal != sigTrkInD) {
            read.Signal(r.parameter, UnitText(r.unit), r.tip, m_strValue[r.signal], m_strStatus[r.signal],
                        m_crValue[r.signal]);
            continue;
        }
        // Trk_In_D is read as an on/off text without a unit, so its value and status need separate
        // calls, which keep the usual tip pair, 1011 and 1012. The joined names are temporaries
        // that last only until each call returns.
        const CString parameter = r.parameter;
        read.OnOff((parameter + ".Value").GetString(), r.tip, m_strValue[r.signal]);
        read.Status((parameter + ".Status").GetString(), r.tip + 1, m_strStatus[r.signal], m_crValue[r.signal]);
    }
    read.Status("BLOCK_ERR", 1029, m_strValue[valBlockErr], m_crValue[valBlockErr]);
    read.Status("BLK_ERR_DESC", 1030, m_strValue[valBlkErrDesc], m_crValue[valBlkErrDesc]);
    return TRUE;
}

void CFFPIDBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Proportional Integral Derivative Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kStages);
    for (const SignalBox& box : kBoxes) {
        const SignalRead& r = ReadOf(box.signal);
        FBValueStatusBox(*this, box.x, box.y, box.label, m_strValue[box.signal], UnitText(r.unit),
                         m_strStatus[box.signal], m_crValue[box.signal], box.side, r.tip, r.tip + 1);
    }
    FBValueBox(*this, 770, 130, 90, 24, "BLOCK_ERR", m_strValue[valBlockErr], "", m_crValue[valBlockErr], 2, 1029);
    FBValueBox(*this, 770, 170, 90, 24, "BLK_ERR_DESC", m_strValue[valBlkErrDesc], "", m_crValue[valBlkErrDesc], 2,
               1030);
    FBLines(*this, kLinesBeforeHop);
    // The first list ends the set-point branch at 280, 340 and the second resumes it at 280, 360.
    // The process-value line runs at y = 350 from x = 250 to 310, so the arc carries the branch
    // over the point where they would meet, 280, 350.
    HalfCircle(280, 340, 280, 360, 10, 6, 0);
    FBLines(*this, kLinesAfterHop);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

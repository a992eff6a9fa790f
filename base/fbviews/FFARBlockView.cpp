/*
 * Paints the arithmetic block from tables of stages, steering parameters, signal boxes and
 * connecting lines, all in canvas pixels that have to agree with one another. OnDraw first has
 * GetMeasureValues refresh the texts, units and colours, and gives up the paint if that fails. It
 * then draws stages, boxes, parameters and lines in turn and copies the finished canvas to the
 * target. The memory DC and the block bitmap are made once in OnCreate, using the size set earlier
 * in PreCreateWindow.
 */
#include "base/fbviews/FFARBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

using Signal = CFFARBlockView::Signal;

constexpr FBFrame kFrame{140, 40, 640, 390};

// The boxes in drawing order; their tips are numbered in that order.
constexpr FBSignalBox<Signal> kSignalBoxes[] = {
    {CFFARBlockView::sigIn, "In", "IN", 10, 123, 0, 1001},
    {CFFARBlockView::sigInLo, "In_Lo", "IN_LO", 10, 163, 0, 1003},
    {CFFARBlockView::sigIn1, "In_1", "IN_1", 10, 213, 0, 1005},
    {CFFARBlockView::sigIn2, "In_2", "IN_2", 10, 263, 0, 1007},
    {CFFARBlockView::sigIn3, "In_3", "IN_3", 10, 313, 0, 1009},
    {CFFARBlockView::sigPv, "Pv", "PV", 330, 120, 1, 1011},
    {CFFARBlockView::sigOut, "Out", "OUT", 790, 250, 1, 1013},
};

// The order the device's values are read in: PV and OUT before the inputs.
constexpr Signal kReadOrder[] = {
    CFFARBlockView::sigPv,  CFFARBlockView::sigOut, CFFARBlockView::sigIn,  CFFARBlockView::sigInLo,
    CFFARBlockView::sigIn1, CFFARBlockView::sigIn2, CFFARBlockView::sigIn3,
};

// A stage with its own width, height and label position, as the boxes here differ in both
// dimensions. The label position is absolute, so moving a box means moving its label by the same
// amount.
struct GStage {
    int x, y, width, height, labelX, labelY;
    const char* label;
};

constexpr GStage kStages[] = {
    {170, 120, 120, 70, 180, 125, "RANGE~EXTENSION~FUNCTION"},
    {170, 210, 230, 30, 180, 220, "(IN_1 + BIAS_IN_1)*GAIN_IN_1"},
    {170, 260, 230, 30, 180, 270, "(IN_2 + BIAS_IN_2)*GAIN_IN_2"},
    {170, 310, 230, 30, 180, 320, "(IN_3 + BIAS_IN_3)*GAIN_IN_3"},
    {440, 150, 140, 200, 450, 180, "ALGORITHM~TYPE"},
    {610, 220, 100, 60, 620, 230, "*GAIN~+BIAS"},
};

// The steering parameters: the range limits, the gain and the bias of the three input
// stages (one path per stage, the first two carried on upwards), then those of the algorithm,
// output and limiter stages.
constexpr FBControl kRangeControls[] = {
    {200, 70, 10, 50, "RANGE_LO", 4, 1, 0},
    {250, 90, 10, 30, "RANGE_HI", 4, 1, 0},
};
// Each path starts below the lowest stage, whose bottom edge is at 310 + 30 = 340. The one at x
// 240 ends there and is the only one with a 1 after the direction; those at 220 and 200 are
// carried on by OnDraw to the IN_2 and IN_1 stages.
constexpr FBControl kGainControls[] = {
    {200, 340, 10, 50, "GAIN_IN_i", 3, 0, 0},
    {220, 340, 10, 50, "", 3, 0, 0},
    {240, 340, 10, 50, "", 3, 1, 0},
};
// The same three paths as for the gain, 100 pixels further right: 340 ends at IN_3, 320 goes on to
// IN_2 and 300 to IN_1.
constexpr FBControl kBiasControls[] = {
    {300, 340, 10, 50, "BIAS_IN_i", 3, 0, 0},
    {320, 340, 10, 50, "", 3, 0, 0},
    {340, 340, 10, 50, "", 3, 1, 0},
};
// With direction 4 the parameter sits above and y plus height meets the stage, as in 100 + 50 =
// 150, the top of the algorithm box. With 3 it sits below and y itself is the stage's bottom edge,
// 150 + 200 = 350. The entry "func" comes down to y 250, onto the line between algorithm and
// output stage.
constexpr FBControl kStageControls[] = {
    {470, 100, 10, 50, "ARITH_TYPE", 4, 1, 0},  {530, 120, 10, 30, "BAL_TIME", 4, 1, 0},
    {470, 350, 10, 30, "COMP_LO_LIM", 3, 1, 2}, {530, 350, 10, 50, "COMP_HI_LIM", 3, 1, 2},
    {595, 220, 0, 30, "func", 4, 1, 2},          {745, 170, 10, 50, "OUT_HI_LIM", 4, 1, 2},
    {745, 280, 10, 50, "OUT_LO_LIM", 3, 1, 2},
};

// The fifth number places the bend: an x when the sixth is 5, a y when it is 6. The range
// extension's line thus turns at x 320, which is also where the branch up to PV leaves it. Lines
// start at a box's right edge, such as 170 + 230 = 400 for the input stages, so resizing a stage
// means changing them too.
constexpr FBLine kLines[] = {
    // the inputs into their stages
    {130, 135, 170, 135, 130, 5}, {130, 175, 170, 175, 130, 5}, {130, 225, 170, 225, 130, 5},
    {130, 275, 170, 275, 130, 5}, {130, 325, 170, 325, 130, 5},
    // the range extension to the algorithm, and its branch up to PV
    {290, 155, 440, 180, 320, 5}, {320, 155, 320, 119, 119, 6},
    // the input stages to the algorithm
    {400, 225, 440, 225, 400, 5}, {400, 275, 440, 275, 400, 5}, {400, 325, 440, 325, 400, 5},
    // algorithm, output stage, limiter, OUT
    {580, 250, 610, 250, 580, 5}, {710, 250, 730, 250, 710, 5}, {770, 250, 780, 250, 770, 5},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFARBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFARBlockView::CFFARBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    for (int i = 0; i < kSignals; ++i)
        m_strValue[i] = m_strStatus[i] = "****";
    m_strBlockErr = m_strBlkErrDesc = "****";
}

CFFARBlockView::~CFFARBlockView() = default;

BOOL CFFARBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFARBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFARBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvArithmetic));
}

void CFFARBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crSignal)
        c = color;
    m_crBlockErr = m_crBlkErrDesc = color;
}

BOOL CFFARBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // The units have to be current before the loop, since UnitOf hands them to each signal's read.
    read.Text("Pv_Scale.Units", m_strPvUnit);
    read.Text("Out_Range.Units", m_strOutUnit);
    for (const Signal s : kReadOrder) {
        const FBSignalBox<Signal>& box = FBBoxOf(kSignalBoxes, s);
        read.Signal(box.parameter, UnitOf(s), box.tip, m_strValue[s], m_strStatus[s], m_crSignal[s]);
    }
    read.Status("BLOCK_ERR", 1015, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1016, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFARBlockView::OnDraw(CDC* pDC)
{
    // The refresh comes first because the title and the boxes use what it reads. When it returns
    // FALSE, nothing of the diagram is drawn.
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Arithmetic Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    for (const GStage& s : kStages)
        GVariableBox(s.x, s.y, s.width, s.height, s.labelX, s.labelY, s.label, 0);
    // Fills the gap the lines leave between x 730 and 770, centred on their height: 220 + 60 / 2 =
    // 250.
    Limiter(730, 220, 40, 60);
    for (const FBSignalBox<Signal>& box : kSignalBoxes)
        FBValueStatusBox(*this, box.x, box.y, box.label, m_strValue[box.signal], UnitOf(box.signal),
                         m_strStatus[box.signal], m_crSignal[box.signal], box.side, box.tip, box.tip + 1);
    FBValueBox(*this, 790, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1015);
    FBValueBox(*this, 790, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1016);

    // Each of GAIN_IN_i and BIAS_IN_i reaches all three input stages: its path into the
    // lowest stage is carried on to the two above it.
    FBControls(*this, kRangeControls);
    FBControls(*this, kGainControls);
    // The stages are 20 pixels apart, and these pieces bridge the gaps. The path at x 205 crosses
    // from 310 to 290 without an arrowhead, because it only passes IN_2, and gets its head at 240
    // where it enters IN_1. The path at 225 ends in IN_2. Each x is the control's x plus half its
    // width, 200 + 5.
    Line(205, 310, 205, 290, 310, 6, RGB(0, 0, 0));
    ArrowLine(225, 310, 225, 290, 15, 10, 3, 0, 0, 0);
    ArrowLine(205, 260, 205, 240, 15, 10, 3, 0, 0, 0);
    FBControls(*this, kBiasControls);
    Line(305, 310, 305, 290, 310, 6, RGB(0, 0, 0));
    ArrowLine(325, 310, 325, 290, 15, 10, 3, 0, 0, 0);
    ArrowLine(305, 260, 305, 240, 15, 10, 3, 0, 0, 0);
    FBControls(*this, kStageControls);

    Text(420, 220, "t_1", 1, 2);
    Text(420, 270, "t_2", 1, 2);
    Text(420, 320, "t_3", 1, 2);
    FBLines(*this, kLines);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

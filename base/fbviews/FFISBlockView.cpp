/*
 * Shows how the input selector picks its output: the numbered inputs with their disable flags, the
 * parameters that steer the choice, the selection stage and the switch to OUT. The inputs are
 * handled in loops counting from 1, with InputY and InputTip giving each its position and tip
 * number, while the arrays behind them count from 0. OnDraw refreshes everything through
 * GetMeasureValues before it draws, and leaves the paint undone if the device is not connected.
 */
#include "base/fbviews/FFISBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr FBFrame kFrame{140, 40, 500, 440};

// Input k (from 1): its box at y = 230 + 50 (k - 1), its disable flag beside it, its arrow
// into the selection stage; value tip 999 + 2k, status tip the next.
int InputY(int k) { return 230 + 50 * (k - 1); }
// Input 1 gets 1001 and 1002, input 4 gets 1007 and 1008. A fifth would get 999 + 10 = 1009, which
// is already the tip of OUT, so more inputs need the later tips renumbered.
int InputTip(int k) { return 999 + 2 * k; }

// The last two entries form one path and have to share the point 580, 452. The start points lie on
// the edges of the selection box: 290 + 150 = 440 on the right and 220 + 190 = 410 at the bottom.
constexpr FBLine kOutputPath[] = {
    {440, 270, 490, 270, 440, 5},  // the stage into the switch
    {570, 270, 640, 270, 570, 5},  // the switch to the frame's right edge
    {410, 410, 580, 452, 410, 5},  // the selected input: down from the stage, then right
    {580, 452, 650, 370, 580, 5},  // and up to SELECTED
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFISBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFISBlockView::CFFISBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    for (int k = 0; k < kInputs; ++k)
        m_strIn[k] = m_strDisable[k] = m_strInStatus[k] = "****";
    for (CString* text : {&m_strOut, &m_strOpSelect, &m_strSelected, &m_strSelectType, &m_strMinGood,
                          &m_strStatusOpts, &m_strBlockErr, &m_strBlkErrDesc, &m_strOutStatus})
        *text = "****";
}

CFFISBlockView::~CFFISBlockView() = default;

BOOL CFFISBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFISBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFISBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvInputSelector));
}

void CFFISBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crIn)
        c = color;
    m_crOut = m_crBlockErr = m_crBlkErrDesc = color;
}

BOOL CFFISBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // The unit is fixed, not read from the device, and is set ahead of the signal reads that take
    // it.
    m_strUnit = "%";
    read.Signal("Out", m_strUnit, 1009, m_strOut, m_strOutStatus, m_crOut);
    for (int k = 1; k <= kInputs; ++k) {
        CString input;
        // Names and tips use k from 1, the arrays k - 1: "IN_1" goes with tip 1001 into element 0.
        input.Format("IN_%d", k);
        read.Signal(input.GetString(), m_strUnit, InputTip(k), m_strIn[k - 1], m_strInStatus[k - 1], m_crIn[k - 1]);
    }
    // What steers the selection, as the block reports it: no tip, no status colour.
    for (int k = 1; k <= kInputs; ++k) {
        CString disable;
        disable.Format("Disable_%d.Value", k);
        read.Text(disable.GetString(), m_strDisable[k - 1]);
    }
    read.Text("Selected.Value", m_strSelected);
    read.Text("Op_Select.Value", m_strOpSelect);
    read.Text("Select_Type", m_strSelectType);
    read.Byte("Min_Good", m_strMinGood);
    read.Text("Status_Opts", m_strStatusOpts);
    // Follows OUT, whose value and status take 1009 and 1010.
    read.Status("BLOCK_ERR", 1011, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1012, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFISBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Input Selector Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    GVariableBox(290, 220, 150, 190, 330, 300, "Selection", 0);
    for (int k = 1; k <= kInputs; ++k) {
        CString label;
        label.Format("IN_%d", k);
        FBValueStatusBox(*this, 20, InputY(k), label.GetString(), m_strIn[k - 1], m_strUnit, m_strInStatus[k - 1],
                         m_crIn[k - 1], 0, InputTip(k), InputTip(k) + 1);
    }
    FBValueStatusBox(*this, 650, 270, "OUT", m_strOut, m_strUnit, m_strOutStatus, m_crOut, 1, 1009, 1010);
    // Drawn in the neutral colour, like the other selection parameters, because their reads
    // deliver no status.
    FBValueBox(*this, 650, 370, 90, 24, "SELECTED", m_strSelected, "", kFBNoStatusColor, 1);
    FBControls(*this, kFBStageControls);
    FBValueBox(*this, 340, 70, 90, 24, "SELECT_TYPE", m_strSelectType, "", kFBNoStatusColor, 2);
    FBValueBox(*this, 380, 115, 90, 24, "MIN_GOOD", m_strMinGood, "", kFBNoStatusColor, 2);
    FBValueBox(*this, 420, 160, 180, 24, "STATUS_OPTS", m_strStatusOpts, "", kFBNoStatusColor, 2);
    for (int k = 1; k <= kInputs; ++k) {
        CString label;
        label.Format("DISABLE_%d", k);
        // Sits just above its input's arrow: for input 1 the box spans y 212 to 236 and the arrow
        // runs at 230 + 12 = 242. Changing either offset can make them overlap.
        FBValueBox(*this, 155, InputY(k) - 18, 80, 24, label.GetString(), m_strDisable[k - 1], "", kFBNoStatusColor, 2);
    }
    FBValueBox(*this, 155, 422, 120, 24, "OP_SELECT", m_strOpSelect, "", kFBNoStatusColor, 2);
    // The switch shows the same in every mode.
    SwitchElement(500, 270, 60, 20, "Mode~AUTO~MAN", 0);
    FBValueBox(*this, 650, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1011);
    FBValueBox(*this, 650, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1012);

    for (int k = 1; k <= kInputs; ++k)
        ArrowLine(140, InputY(k) + 12, 290, InputY(k) + 12, 15, 10, 2, 0, 0, 0);
    // Takes OP_SELECT into the selection stage from below: along y 452, six pixels under its box
    // (422 + 24 = 446), then up at x 320 to the stage's bottom edge at 410. The path to SELECTED
    // leaves the same edge further right, at x 410.
    Line(70, 452, 320, 452, 70, 5, RGB(0, 0, 0));
    ArrowLine(320, 452, 320, 410, 15, 10, 3, 0, 0, 0);
    FBLines(*this, kOutputPath);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

/*
 * Shows the output splitter block from tables: kSignalBoxes says where a signal is drawn, which
 * parameter it comes from and which tips it uses, while kReadOrder sets the sequence of the reads.
 * GetMeasureValues stores the results in arrays indexed by Signal, and OnDraw walks the box table
 * to draw from the same arrays. Both use the same table row for a signal, so texts, colours and
 * tips stay matched whatever the order. Painting starts with the read and ends there if the
 * document is not connected.
 */
#include "base/fbviews/FFOSBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

using Signal = CFFOSBlockView::Signal;

constexpr FBFrame kFrame{140, 40, 500, 380};

// The boxes in drawing order; their tips are numbered in that order. Side 2 is the
// setpoint inside the splitter stage.
constexpr FBSignalBox<Signal> kSignalBoxes[] = {
    {CFFOSBlockView::sigSetpoint, "Setpoint", "SP", 300, 240, 2, 1001},
    {CFFOSBlockView::sigCasIn, "Cas_In", "CAS_IN", 20, 240, 0, 1003},
    {CFFOSBlockView::sigBkcalIn1, "Bkcal_In_1", "BKCAL_IN_1", 20, 300, 0, 1005},
    {CFFOSBlockView::sigBkcalIn2, "Bkcal_In_2", "BKCAL_IN_2", 20, 350, 0, 1007},
    {CFFOSBlockView::sigOut1, "Out_1", "OUT_1", 650, 252, 1, 1009},
    {CFFOSBlockView::sigOut2, "Out_2", "OUT_2", 650, 302, 1, 1011},
    {CFFOSBlockView::sigBkcalOut, "Bkcal_Out", "BKCAL_OUT", 650, 362, 1, 1013},
};

// The order the device's values are read in.
constexpr Signal kReadOrder[] = {
    CFFOSBlockView::sigSetpoint, CFFOSBlockView::sigOut1,     CFFOSBlockView::sigOut2,
    CFFOSBlockView::sigCasIn,    CFFOSBlockView::sigBkcalIn1, CFFOSBlockView::sigBkcalIn2,
    CFFOSBlockView::sigBkcalOut,
};

constexpr FBLine kLines[] = {
    {140, 252, 186, 252, 140, 5},  // CAS_IN to the switch
    {265, 252, 290, 252, 265, 5},  // the switch to the stage
    {140, 312, 290, 312, 140, 5},  {140, 362, 290, 362, 140, 5},  // the back-calculation inputs
    {440, 252, 640, 252, 440, 5},  {440, 302, 640, 302, 440, 5},  {440, 362, 640, 362, 440, 5},  // the outputs
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFOSBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFOSBlockView::CFFOSBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    for (int i = 0; i < kSignals; ++i)
        m_strValue[i] = m_strStatus[i] = "****";
    m_strInArray = m_strOutArray = m_strLockVal = m_strBlockErr = m_strBlkErrDesc = "****";
}

CFFOSBlockView::~CFFOSBlockView() = default;

BOOL CFFOSBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFOSBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    // CreateMemoryDC needs m_sizeCanvas, which PreCreateWindow has filled by now because MFC calls
    // it before the window exists.
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFOSBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvOutputSplitter));
}

void CFFOSBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crSignal)
        c = color;
    m_crBlockErr = m_crBlkErrDesc = color;
}

BOOL CFFOSBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // Set ahead of the loop because read.Signal takes the unit as an argument; on the first pass
    // it would otherwise still be empty.
    m_strUnit = "%";
    for (const Signal s : kReadOrder) {
        // Looked up by signal, since the read order differs from the box order: the second read is
        // sigOut1, whose row is the fifth and whose tips are 1009 and 1010.
        const FBSignalBox<Signal>& box = FBBoxOf(kSignalBoxes, s);
        read.Signal(box.parameter, m_strUnit, box.tip, m_strValue[s], m_strStatus[s], m_crSignal[s]);
    }
    read.FloatArray("InArray", m_strInArray);
    read.FloatArray("OutArray", m_strOutArray);
    read.Byte("LockVal", m_strLockVal);
    read.Status("BLOCK_ERR", 1015, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1016, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFOSBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Output Splitter Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    // Comes before the signal boxes because SP at 300, 240 lies inside it and has to be drawn over
    // it. It spans 290 to 440 across, which is where the input lines end and the output lines
    // begin.
    GVariableBox(290, 220, 150, 170, 310, 240, "", 0);
    for (const FBSignalBox<Signal>& box : kSignalBoxes)
        FBValueStatusBox(*this, box.x, box.y, box.label, m_strValue[box.signal], m_strUnit, m_strStatus[box.signal],
                         m_crSignal[box.signal], box.side, box.tip, box.tip + 1);
    FBControls(*this, kFBStageControls);
    FBValueBox(*this, 340, 70, 160, 24, "IN_ARRAY", m_strInArray, "", kFBNoStatusColor, 2);
    FBValueBox(*this, 380, 115, 160, 24, "OUT_ARRAY", m_strOutArray, "", kFBNoStatusColor, 2);
    FBValueBox(*this, 420, 160, 90, 24, "LOCKVAL", m_strLockVal, "", kFBNoStatusColor, 2);
    // The switch shows the same in every mode.
    SwitchElement(200, 252, 50, 20, " ~ ~Auto", 0);
    FBValueBox(*this, 650, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1015);
    FBValueBox(*this, 650, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1016);
    FBLines(*this, kLines);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

/*
 * Shows an analog input function block as a live diagram. Each OnDraw first runs a full read cycle
 * through CFBViewReads, which refreshes the member texts and colours, then draws frame, stages,
 * boxes and lines, and finally copies the memory canvas to the target. PreCreateWindow sets the
 * canvas size that OnCreate needs to create that canvas. Tool tip numbers link the two halves: the
 * number a read updates is the one the matching box registers.
 */
#include "base/fbviews/FFAIBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr FBFrame kFrame{100, 40, 660, 310};

constexpr FBStage kStages[] = {
    {120, 80, 100, "Simulate", "SIMULATE"}, {240, 80, 100, "Convert", "L_TYPE~XD_SCALE~OUT_SCALE"},
    {360, 80, 100, "Cutoff", "LOW_CUT"},    {480, 80, 100, "Filter", "PV_FTIME"},
    {620, 160, 100, "Output", ""},          {620, 260, 100, "Alarms", "HI / LO"},
    {130, 260, 80, "MODE", ""},
};

// Line ends are tied to the stage boxes by hand: Simulate starts at x 120 and is 100 wide, so the
// first line leaves at 220 and meets Convert at 240. Moving a stage means changing its lines too.
constexpr FBLine kLines[] = {
    {220, 110, 240, 110, 220, 5}, {340, 110, 360, 110, 340, 5}, {460, 110, 480, 110, 460, 5},
    {580, 110, 620, 190, 600, 5}, {740, 190, 600, 300, 245, 6}, {600, 300, 620, 300, 600, 5},
    {90, 110, 120, 110, 90, 5},   {600, 120, 620, 120, 600, 5}, {720, 190, 760, 190, 720, 5},
    {290, 151, 350, 210, 210, 6},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFAIBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFAIBlockView::CFFAIBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    // These placeholders stay on screen until a read succeeds, because failed reads leave the
    // texts untouched.
    for (CString* text : {&m_strPv, &m_strOut, &m_strFieldVal, &m_strChannel, &m_strBlockErr, &m_strBlkErrDesc,
                          &m_strPvStatus, &m_strOutStatus, &m_strFieldValStatus})
        *text = "****";
}

CFFAIBlockView::~CFFAIBlockView() = default;

BOOL CFFAIBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Must be set before the window exists, since OnCreate sizes the memory canvas from it.
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFAIBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFAIBlockView::GetCyclicParameters()
{
    // Passes the same prefix string that the read cycle uses, so whichever runs first can fill it
    // for the other.
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvAnalogInput));
}

void CFFAIBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF* c : {&m_crPv, &m_crOut, &m_crFieldVal, &m_crChannel, &m_crBlockErr, &m_crBlkErrDesc})
        *c = color;
}

BOOL CFFAIBlockView::GetMeasureValues()
{
    // Without a connection nothing is read, and OnDraw then paints nothing.
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    // Resetting first means a failed status read leaves the neutral colour, not that of an earlier
    // cycle.
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // The units are read ahead of the values because the Value calls below put them into their
    // tool tips: PV and OUT use the output scale, FIELD_VAL the transducer scale.
    read.Text("Xd_Scale.Units", m_strXdScaleUnit);
    read.Text("Out_Scale.Units", m_strOutScaleUnit);
    read.Value("Pv.Value", 2, m_strOutScaleUnit, 1001, m_strPv);
    read.Status("Pv.Status", 1002, m_strPvStatus, m_crPv);
    read.Value("Out.Value", 2, m_strOutScaleUnit, 1003, m_strOut);
    read.Status("Out.Status", 1004, m_strOutStatus, m_crOut);
    read.Value("Field_Val.Value", 2, m_strXdScaleUnit, 1005, m_strFieldVal);
    read.Status("Field_Val.Status", 1006, m_strFieldValStatus, m_crFieldVal);
    // The channel has no status, so its box keeps the neutral colour set above.
    read.Channel("Channel", m_strChannel);
    read.Status("BLOCK_ERR", 1008, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1009, m_strBlkErrDesc, m_crBlkErrDesc);
    // Single failed reads do not change the answer; the diagram is still drawn with the texts it
    // has.
    return TRUE;
}

void CFFAIBlockView::OnDraw(CDC* pDC)
{
    // The read cycle runs before the canvas test, so values are refreshed even when there is no
    // canvas to draw on.
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Analog Input Function Block (Tag = %s)", m_strTag.GetString());
    // Has to come before the other drawing, as it fills the whole canvas with the background
    // colour.
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kStages);
    FBValueBox(*this, 20, 98, 60, 24, "CHANNEL", m_strChannel, "", m_crChannel, 0);
    // Tips 1005 and 1006 repeat the numbers used for Field_Val in GetMeasureValues; a change in
    // one place needs the same change in the other.
    FBValueStatusBox(*this, 360, 210, "FIELD_VAL", m_strFieldVal, m_strXdScaleUnit, m_strFieldValStatus,
                     m_crFieldVal, 1, 1005, 1006);
    FBValueStatusBox(*this, 630, 120, "PV", m_strPv, m_strOutScaleUnit, m_strPvStatus, m_crPv, 1, 1001, 1002);
    FBValueStatusBox(*this, 770, 190, "OUT", m_strOut, m_strOutScaleUnit, m_strOutStatus, m_crOut, 1, 1003, 1004);
    FBValueBox(*this, 770, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1008);
    FBValueBox(*this, 770, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1009);
    FBLines(*this, kLines);

    // The target receives the finished picture in one step, which avoids flicker from the separate
    // boxes and lines.
    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

/*
 * Shows the discrete input block by reading its values into separate members and painting them
 * into a fixed layout. OnDraw runs both halves on each paint: GetMeasureValues refreshes texts and
 * colours, then the stages, boxes and lines go onto the canvas that is copied to the target. No
 * table ties the halves together, so the tip numbers in GetMeasureValues and in OnDraw have to be
 * kept equal by hand.
 */
#include "base/fbviews/FFDIBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr FBFrame kFrame{100, 40, 570, 310};

// The right edge, x plus width, is where the line to the next stage starts: 120 + 100 = 220. In
// the upper row the lines run 30 pixels below the top, at 80 + 30 = 110.
constexpr FBStage kStages[] = {
    {120, 80, 100, "Simulate", "SIMULATE_D"}, {260, 80, 100, "Optional", "Invert"},
    {380, 80, 100, "Filter", "PV_FTIME"},     {520, 160, 100, "Output", ""},
    {520, 260, 100, "Alarms", "DISC"},        {130, 260, 80, "MODE", ""},
};

// Channel to simulate to invert to filter to output, the process value, the OUT_D value,
// back down to the alarms, and from between simulate and invert down to the field value.
constexpr FBLine kLines[] = {
    {90, 110, 120, 110, 90, 5},   {220, 110, 260, 110, 220, 5}, {360, 110, 380, 110, 360, 5},
    {480, 110, 520, 190, 500, 5}, {500, 120, 520, 120, 500, 5}, {620, 190, 680, 190, 620, 5},
    {500, 300, 645, 190, 245, 6}, {500, 300, 520, 300, 500, 5}, {240, 110, 300, 200, 200, 6},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFDIBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFDIBlockView::CFFDIBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    // The texts are separate members, so a new one has to be added to this list to start with the
    // placeholder.
    for (CString* text : {&m_strPv, &m_strOut, &m_strFieldVal, &m_strChannel, &m_strBlockErr, &m_strBlkErrDesc,
                          &m_strPvStatus, &m_strOutStatus, &m_strFieldValStatus})
        *text = "****";
}

CFFDIBlockView::~CFFDIBlockView() = default;

BOOL CFFDIBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFDIBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFDIBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvDiscreteInput));
}

void CFFDIBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF* c : {&m_crPv, &m_crOut, &m_crFieldVal, &m_crChannel, &m_crBlockErr, &m_crBlkErrDesc})
        *c = color;
}

BOOL CFFDIBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    // Clears the colours of the last pass; a new colour member must be listed in
    // SetAllMeasurementsColor to be covered.
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // A discrete value is read without a unit or a colour. The colour of its box comes from the
    // status read that follows, so both reads of a signal must name members that are drawn
    // together.
    read.Discrete("Pv.Value", 1001, m_strPv);
    read.Status("Pv.Status", 1002, m_strPvStatus, m_crPv);
    read.Discrete("Out.Value", 1003, m_strOut);
    read.Status("Out.Status", 1004, m_strOutStatus, m_crOut);
    read.Discrete("Field_Val.Value", 1005, m_strFieldVal);
    read.Status("Field_Val.Status", 1006, m_strFieldValStatus, m_crFieldVal);
    read.Channel("Channel", m_strChannel);
    read.Status("BLOCK_ERR", 1008, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1009, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFDIBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Discrete Input Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kStages);
    FBValueBox(*this, 20, 98, 70, 24, "CHANNEL", m_strChannel, "", m_crChannel, 0);
    FBValueStatusBox(*this, 300, 200, "FIELD_VAL_D", m_strFieldVal, "", m_strFieldValStatus, m_crFieldVal, 1, 1005,
                     1006);
    FBValueStatusBox(*this, 530, 120, "PV_D", m_strPv, "", m_strPvStatus, m_crPv, 1, 1001, 1002);
    FBValueStatusBox(*this, 680, 190, "OUT_D", m_strOut, "", m_strOutStatus, m_crOut, 1, 1003, 1004);
    FBValueBox(*this, 680, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1008);
    FBValueBox(*this, 680, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1009);
    // The feed to the alarms takes two entries: it leaves the output line at x 645, crosses back
    // at y 245 to x 500 and drops to 300, from where the next entry enters the Alarms stage at
    // 520.
    FBLines(*this, kLines);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

/*
 * Draws the diagram from constant tables for the fixed geometry and from member arrays, indexed by
 * Signal, for the live texts and colours. Each paint refreshes those arrays through
 * GetMeasureValues, builds the picture by way of a memory DC and copies it to the target. The
 * signal table serves both reading and drawing, so a box carries the same tip numbers its
 * parameter was read with. PreCreateWindow has to set the canvas size before OnCreate makes the
 * memory DC from it.
 */
#include "base/fbviews/FFAOBlockView.h"

#include "base/fbviews/FBOutputBlockLines.h"
#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

using Signal = CFFAOBlockView::Signal;

constexpr FBFrame kFrame{130, 120, 580, 350};

// The boxes in drawing order; their tips are numbered in that order.
constexpr FBSignalBox<Signal> kSignalBoxes[] = {
    {CFFAOBlockView::sigCasIn, "Cas_In", "CAS_IN", 10, 160, 0, 1001},
    {CFFAOBlockView::sigRcasIn, "Rcas_In", "RCAS_IN", 10, 210, 0, 1003},
    {CFFAOBlockView::sigRcasOut, "Rcas_Out", "RCAS_OUT", 240, 70, 1, 1005},
    {CFFAOBlockView::sigBkcalOut, "Bkcal_Out", "BKCAL_OUT", 220, 20, 1, 1007},
    {CFFAOBlockView::sigSetpoint, "Setpoint", "SP", 300, 250, 1, 1009},
    {CFFAOBlockView::sigPv, "Pv", "PV", 400, 300, 1, 1011},
    {CFFAOBlockView::sigOut, "Out", "OUT", 660, 70, 1, 1013},
    {CFFAOBlockView::sigReadback, "Readback", "READBACK", 580, 410, 1, 1015},
};

// The order the device's values are read in.
constexpr Signal kReadOrder[] = {
    CFFAOBlockView::sigCasIn, CFFAOBlockView::sigRcasIn,   CFFAOBlockView::sigSetpoint, CFFAOBlockView::sigPv,
    CFFAOBlockView::sigOut,   CFFAOBlockView::sigBkcalOut, CFFAOBlockView::sigRcasOut,  CFFAOBlockView::sigReadback,
};

constexpr FBStage kStages[] = {
    {150, 150, 100, "Setpoint", "SP_RATE_DN~SP_RATE_UP~SP_HI_LIM~SP_LO_LIM"},
    {300, 150, 100, "Out Convert", "PV_SCALE~XD_SCALE"},
    {450, 150, 100, "Output", ""},
    {150, 350, 80, "MODE", "SHED_OPT"},
    {270, 350, 100, "PV Convert", "XD_SCALE~PV_SCALE"},
    {410, 350, 100, "Fault State", "FSTATE_TIME~FSTATE_VAL"},
    {590, 250, 100, "Simulate", "SIMULATE"},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFAOBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFAOBlockView::CFFAOBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    // There are eleven values (eight signals, the channel and two error texts) but only eight
    // statuses, hence two loops. The units get no placeholder.
    for (CString& text : m_strValue)
        text = "****";
    for (CString& text : m_strStatus)
        text = "****";
}

CFFAOBlockView::~CFFAOBlockView() = default;

BOOL CFFAOBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFAOBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFAOBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvAnalogOutput));
}

void CFFAOBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crValue)
        c = color;
}

BOOL CFFAOBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    // Reset before the reads, so that a signal whose read sets no colour does not keep the one
    // from the previous pass. The channel relies on this, as its read below passes no colour.
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // Both units are read ahead of the loop, which passes them on through UnitOf. Read after it, a
    // changed unit would reach the signals one pass late.
    read.Text("Pv_Scale.Units", m_strPvScaleUnit);
    read.Text("Xd_Scale.Units", m_strXdScaleUnit);
    // The box is looked up by signal because the table is not in enum order: sigRcasOut has the
    // value 3, but its box is at index 2.
    for (const Signal s : kReadOrder) {
        const FBSignalBox<Signal>& box = FBBoxOf(kSignalBoxes, s);
        read.Signal(box.parameter, UnitOf(s), box.tip, m_strValue[s], m_strStatus[s], m_crValue[s]);
    }
    read.Channel("Channel", m_strValue[valChannel]);
    read.Status("BLOCK_ERR", 1017, m_strValue[valBlockErr], m_crValue[valBlockErr]);
    read.Status("BLK_ERR_DESC", 1018, m_strValue[valBlkErrDesc], m_crValue[valBlkErrDesc]);
    return TRUE;
}

void CFFAOBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Analog Output Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kStages);
    for (const FBSignalBox<Signal>& box : kSignalBoxes)
        FBValueStatusBox(*this, box.x, box.y, box.label, m_strValue[box.signal], UnitOf(box.signal),
                         m_strStatus[box.signal], m_crValue[box.signal], box.side, box.tip, box.tip + 1);
    FBValueBox(*this, 720, 280, 60, 24, "CHANNEL", m_strValue[valChannel], "", m_crValue[valChannel], 1);
    FBValueBox(*this, 720, 130, 90, 24, "BLOCK_ERR", m_strValue[valBlockErr], "", m_crValue[valBlockErr], 2, 1017);
    FBValueBox(*this, 720, 170, 90, 24, "BLK_ERR_DESC", m_strValue[valBlkErrDesc], "", m_crValue[valBlkErrDesc], 2,
               1018);
    // These lines are shared with the discrete output view, whose stages and boxes have the same
    // coordinates. Moving a stage or box here means moving it there too and adapting the shared
    // lines.
    FBLines(*this, kFBOutputBlockLines);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

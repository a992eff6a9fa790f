/*
 * Reads and paints the discrete output block, with one table of signal boxes driving both steps.
 * On each paint GetMeasureValues fills the value, status and colour arrays, indexed by Signal, and
 * OnDraw then takes them from there box by box. The channel and the error texts have members of
 * their own and are handled singly. The picture is put together with the memory DC made in
 * OnCreate and reaches the target in one final copy.
 */
#include "base/fbviews/FFDOBlockView.h"

#include "base/fbviews/FBOutputBlockLines.h"
#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

using Signal = CFFDOBlockView::Signal;

constexpr FBFrame kFrame{130, 120, 580, 350};

// The boxes in drawing order; their tips are numbered in that order.
constexpr FBSignalBox<Signal> kSignalBoxes[] = {
    {CFFDOBlockView::sigCasIn, "Cas_In", "CAS_IN_D", 10, 160, 0, 1001},
    {CFFDOBlockView::sigRcasIn, "Rcas_In", "RCAS_IN_D", 10, 210, 0, 1003},
    {CFFDOBlockView::sigRcasOut, "Rcas_Out", "RCAS_OUT_D", 240, 70, 1, 1005},
    {CFFDOBlockView::sigBkcalOut, "Bkcal_Out", "BKCAL_OUT_D", 220, 20, 1, 1007},
    {CFFDOBlockView::sigSetpoint, "Setpoint", "SP_D", 300, 250, 1, 1009},
    {CFFDOBlockView::sigPv, "Pv", "PV_D", 400, 300, 1, 1011},
    {CFFDOBlockView::sigOut, "Out", "OUT_D", 660, 70, 1, 1013},
    {CFFDOBlockView::sigReadback, "Readback", "READBACK_D", 580, 410, 1, 1015},
};

// The order the device's values are read in.
constexpr Signal kReadOrder[] = {
    CFFDOBlockView::sigCasIn, CFFDOBlockView::sigRcasIn,   CFFDOBlockView::sigSetpoint, CFFDOBlockView::sigPv,
    CFFDOBlockView::sigOut,   CFFDOBlockView::sigBkcalOut, CFFDOBlockView::sigRcasOut,  CFFDOBlockView::sigReadback,
};

// The positions and widths equal those of the analog output view, because both are joined by the
// same line table. The setpoint's text is blank but has the same three separators as the four
// parameter names there.
constexpr FBStage kStages[] = {
    {150, 150, 100, "Setpoint", " ~ ~ ~ "},     {300, 150, 100, "Optional", "Invert"},
    {450, 150, 100, "Output", ""},              {150, 350, 80, "MODE", "SHED_OPT"},
    {270, 350, 100, "Optional", "Invert"},      {410, 350, 100, "Fault State", "FSTATE_TIME~FSTATE_VAL_D"},
    {590, 250, 100, "Simulate", "SIMULATE_D"},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFDOBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFDOBlockView::CFFDOBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    m_strChannel = m_strBlockErr = m_strBlkErrDesc = "****";
    for (int i = 0; i < kSignals; ++i)
        m_strValue[i] = m_strStatus[i] = "****";
}

CFFDOBlockView::~CFFDOBlockView() = default;

BOOL CFFDOBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The width leaves no margin: the block error boxes start at 720 and are 90 wide, ending
    // exactly at 810.
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFDOBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFDOBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvDiscreteOutput));
}

void CFFDOBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crSignal)
        c = color;
    m_crChannel = m_crBlockErr = m_crBlkErrDesc = color;
}

BOOL CFFDOBlockView::GetMeasureValues()
{
    // On this early return the texts and colours keep their last state. TRUE says only that the
    // device was connected, as the outcome of the single reads is not checked.
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    for (const Signal s : kReadOrder) {
        const FBSignalBox<Signal>& box = FBBoxOf(kSignalBoxes, s);
        const CString parameter = box.parameter;
        // Value and status are two parameters made from the table's base name: "Cas_In" gives
        // "Cas_In.Value" with tip 1001 and "Cas_In.Status" with tip 1002. The joined string is a
        // temporary that lives until the call returns, so its pointer must not be kept beyond
        // that.
        read.Discrete((parameter + ".Value").GetString(), box.tip, m_strValue[s]);
        read.Status((parameter + ".Status").GetString(), box.tip + 1, m_strStatus[s], m_crSignal[s]);
    }
    read.Channel("Channel", m_strChannel);
    // The numbering goes on after the boxes, the last of which takes 1015 and 1016. A further
    // signal box would need these two moved, here and in OnDraw.
    read.Status("BLOCK_ERR", 1017, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1018, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFDOBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Discrete Output Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kStages);
    for (const FBSignalBox<Signal>& box : kSignalBoxes)
        FBValueStatusBox(*this, box.x, box.y, box.label, m_strValue[box.signal], "", m_strStatus[box.signal],
                         m_crSignal[box.signal], box.side, box.tip, box.tip + 1);
    FBValueBox(*this, 720, 280, 60, 24, "CHANNEL", m_strChannel, "", m_crChannel, 1);
    FBValueBox(*this, 720, 130, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1017);
    FBValueBox(*this, 720, 170, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1018);
    // Shared with the analog output view, so a change to this table shows in both diagrams.
    FBLines(*this, kFBOutputBlockLines);

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

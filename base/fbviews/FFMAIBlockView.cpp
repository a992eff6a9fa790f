/*
 * Builds the diagram of the multiple analog input block afresh each time it is painted with the
 * device connected. OnDraw first has GetMeasureValues refill the member texts and colours from the
 * document, then draws frame, boxes and lines from those members and finally copies the canvas to
 * the window. PreCreateWindow has to fix the canvas size before OnCreate makes the memory DC from
 * it. Reading and drawing share the tip numbers, so both must use the same formula.
 */
#include "base/fbviews/FFMAIBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr FBFrame kFrame{120, 40, 500, 440};

// Output k (from 1) sits on row 150 + 40 (k - 1); its value tip is 999 + 2k, its status tip
// the next.
int Row(int k) { return 150 + 40 * (k - 1); }
// Output 1 has tips 1001 and 1002, output 8 has 1015 and 1016. The block error texts take 1017 and
// 1018 as fixed numbers, so a ninth output would collide with them.
int ValueTip(int k) { return 999 + 2 * k; }

}  // namespace

BEGIN_MESSAGE_MAP(CFFMAIBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFMAIBlockView::CFFMAIBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    m_strChannel = m_strBlockErr = m_strBlkErrDesc = "****";
    for (int i = 0; i < kOutputs; ++i)
        m_strOut[i] = m_strOutStatus[i] = "****";
}

CFFMAIBlockView::~CFFMAIBlockView() = default;

BOOL CFFMAIBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFMAIBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFMAIBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvMultipleAnalogInput));
}

void CFFMAIBlockView::SetAllMeasurementsColor(COLORREF color)
{
    for (COLORREF& c : m_crOut)
        c = color;
    m_crBlockErr = m_crBlkErrDesc = color;
}

BOOL CFFMAIBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    // Runs only after the connection test, so a failed call leaves the earlier texts and colours
    // alone. Afterwards a colour that no read assigns is neutral, not left over from the last
    // pass.
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    m_strUnit = "%";
    for (int k = 1; k <= kOutputs; ++k) {
        CString value, status;
        value.Format("Out_%d.Value", k);
        status.Format("Out_%d.Status", k);
        read.Value(value.GetString(), 2, m_strUnit, ValueTip(k), m_strOut[k - 1]);
        read.Status(status.GetString(), ValueTip(k) + 1, m_strOutStatus[k - 1], m_crOut[k - 1]);
    }
    read.Channel("Channel", m_strChannel);
    read.Status("BLOCK_ERR", 1017, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1018, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFMAIBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Multiple Analog Input Function Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    GVariableBox(160, 130, 150, 320, 180, 170, "INPUT SNAP~OF~TRANSDUCER~BLOCK~OUTPUTS", 0);
    GVariableBox(380, 130, 150, 320, 400, 170, "BLOCK~ALGORITHM", 0);
    for (int k = 1; k <= kOutputs; ++k) {
        CString label;
        label.Format("OUT_%d", k);
        FBValueStatusBox(*this, 640, Row(k), label.GetString(), m_strOut[k - 1], m_strUnit, m_strOutStatus[k - 1],
                         m_crOut[k - 1], 1, ValueTip(k), ValueTip(k) + 1);
    }
    FBValueBox(*this, 20, 280, 80, 24, "CHANNEL", m_strChannel, "", kFBNoStatusColor, 0);
    FBValueBox(*this, 630, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1017);
    FBValueBox(*this, 630, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1018);
    ArrowLine(110, 292, 160, 292, 15, 10, 2, 0, 0, 0);
    // The first box ends at 160 + 150 = 310 and the second starts at 380, so these lines bridge
    // the gap; Row(8) = 430 still lies within the boxes, which span 130 to 450.
    for (int k = 1; k <= kOutputs; ++k)
        Line(310, Row(k), 380, Row(k), 310, 5, RGB(0, 0, 0));
    for (int k = 1; k <= kOutputs; ++k)
        Line(530, Row(k), 650, Row(k), 530, 5, RGB(0, 0, 0));

    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

/*
 * Pictures the transducer block as a two-row signal path: the sensor signal passes damping and
 * smoothing to the raw value, then turns back to the left for calibration, zero and range up to
 * the primary value. The stages are a fixed table of names, whereas the readings live in separate
 * members that GetMeasureValues fills and OnDraw places one by one. With no table linking the two,
 * the tip numbers are written out in both methods and must agree.
 */
#include "base/fbviews/FFQLMTDBlockView.h"

#include "base/pages/FBCyclicLists.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr FBFrame kFrame{100, 40, 640, 390};
// The temperature unit is fixed here and not read from the device. The degree sign is not ASCII,
// so its bytes depend on the encoding the file is saved and compiled with.
constexpr const char* kDegrees = "°C";

constexpr FBStage kSignalStages[] = {
    {140, 70, 90, "Damping", "T"},
    {290, 70, 110, "Smart Smoothing", "Deadband~Damping"},
    {180, 190, 160, "Sensor Calibration", "Upper Sensor Trim Point~Lower Sensor Trim Point"},
    {390, 190, 100, "PV Zero", "Zeropoint"},
    {550, 190, 140, "Primary Value Range", "Upper Span Limit~Lower Span Limit~Span Unit"},
};

// Sensor signal to the raw value along y = 106, down and back to the calibration, along
// y = 226 to the primary value, the branch to the converter and the two temperatures.
constexpr FBLine kLines[] = {
    {80, 106, 140, 106, 80, 5},   {230, 106, 290, 106, 230, 5}, {400, 106, 480, 70, 440, 5},
    {440, 106, 150, 166, 166, 6}, {150, 166, 180, 226, 226, 6}, {340, 226, 390, 226, 340, 5},
    {490, 226, 550, 226, 490, 5}, {690, 226, 750, 226, 690, 5}, {520, 226, 550, 320, 320, 6},
    {620, 320, 640, 320, 620, 5}, {740, 340, 760, 340, 740, 5}, {740, 390, 760, 390, 740, 5},
};

}  // namespace

BEGIN_MESSAGE_MAP(CFFQLMTDBlockView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFFQLMTDBlockView::CFFQLMTDBlockView(OrvFDT::FDTXmtrDoc* pDoc, int nBlockIndex)
    : DTMPOBasicView(pDoc), m_pDoc(pDoc), m_nBlockIndex(nBlockIndex)
{
    // m_strPrimaryValueUnit is left out and stays empty until the first read of the range units.
    for (CString* text : {&m_strRawValue, &m_strForceEquivalent, &m_strPrimaryValue, &m_strSensorTemp,
                          &m_strElectronicTemp, &m_strBlockErr, &m_strBlkErrDesc, &m_strPrimaryValueStatus,
                          &m_strSensorTempStatus, &m_strElectronicTempStatus})
        *text = "****";
}

CFFQLMTDBlockView::~CFFQLMTDBlockView() = default;

BOOL CFFQLMTDBlockView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

int CFFQLMTDBlockView::OnCreate(LPCREATESTRUCT lpcs)
{
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    FBLoadBlockBitmap(m_bmpBlock);
    return DTMPOBasicView::OnCreate(lpcs);
}

std::list<CString> CFFQLMTDBlockView::GetCyclicParameters()
{
    return FBNameList(FBCyclicParameters(m_pDoc, m_nBlockIndex, m_strBlockPrefix, fbvTransducer));
}

void CFFQLMTDBlockView::SetAllMeasurementsColor(COLORREF color)
{
    // The colours of the raw value and the force equivalent get no other value than this one,
    // because those readings are taken without a status.
    for (COLORREF* c : {&m_crRawValue, &m_crForceEquivalent, &m_crPrimaryValue, &m_crSensorTemp, &m_crElectronicTemp,
                        &m_crBlockErr, &m_crBlkErrDesc})
        *c = color;
}

BOOL CFFQLMTDBlockView::GetMeasureValues()
{
    if (!m_pDoc || !m_pDoc->ConnectedToXmtr())
        return FALSE;
    SetAllMeasurementsColor(kFBNoStatusColor);
    CFBViewReads read(*this, *m_pDoc, m_nBlockIndex, m_strBlockPrefix);
    read.Tag(m_strTag);
    read.Mode();
    // Read first because the primary value below is read with this unit.
    read.Text("Primary_Value_Range.Units", m_strPrimaryValueUnit);
    // Fixed is given neither unit nor tip: OnDraw supplies "%" and "N" itself and draws both boxes
    // without tip numbers.
    read.Fixed("Raw_Value", 3, m_strRawValue);
    read.Fixed("Force_Equivalent", 3, m_strForceEquivalent);
    read.Value("Primary_Value.Value", 2, m_strPrimaryValueUnit, 1001, m_strPrimaryValue);
    read.Status("Primary_Value.Status", 1002, m_strPrimaryValueStatus, m_crPrimaryValue);
    read.Value("Sensor_Temp.Value", 1, kDegrees, 1003, m_strSensorTemp);
    read.Status("Sensor_Temp.Status", 1004, m_strSensorTempStatus, m_crSensorTemp);
    read.Value("Electronic_Temp.Value", 1, kDegrees, 1005, m_strElectronicTemp);
    read.Status("Electronic_Temp.Status", 1006, m_strElectronicTempStatus, m_crElectronicTemp);
    read.Status("BLOCK_ERR", 1007, m_strBlockErr, m_crBlockErr);
    read.Status("BLK_ERR_DESC", 1008, m_strBlkErrDesc, m_crBlkErrDesc);
    return TRUE;
}

void CFFQLMTDBlockView::OnDraw(CDC* pDC)
{
    if (!GetMeasureValues() || !m_pMemDC)
        return;
    CString title;
    title.Format("Transducer Block (Tag = %s)", m_strTag.GetString());
    FBDrawFrame(*this, m_pMemDC, pDC, m_sizeCanvas, kFrame, title, m_bmpBlock);

    FBStages(*this, kSignalStages);
    // The converter is fed from x = 520, between the zero stage, which ends at 390 + 100 = 490,
    // and the range stage, which starts at 550. In the diagram the force equivalent thus branches
    // off after zeroing but ahead of the range limits.
    Converter(550, 290, 70, 60, "%", "N");
    FBValueBox(*this, 650, 320, 70, 24, "Force Equiv.", m_strForceEquivalent, "N", m_crForceEquivalent, 1);
    VariableBox(140, 340, 70, "Mode", "");
    FBValueBox(*this, 10, 94, 70, 24, "Sensor Signal", "", "", kFBNoStatusColor, 2);
    FBValueBox(*this, 490, 70, 70, 24, "Raw Value", m_strRawValue, "%", m_crRawValue, 1);
    FBValueStatusBox(*this, 760, 340, "Sensor Temp.", m_strSensorTemp, kDegrees, m_strSensorTempStatus, m_crSensorTemp,
                     1, 1003, 1004);
    FBValueStatusBox(*this, 760, 390, "Electr. Temp.", m_strElectronicTemp, kDegrees, m_strElectronicTempStatus,
                     m_crElectronicTemp, 1, 1005, 1006);
    FBValueStatusBox(*this, 760, 226, "Primary Value", m_strPrimaryValue, m_strPrimaryValueUnit,
                     m_strPrimaryValueStatus, m_crPrimaryValue, 1, 1001, 1002);
    Text(565, 150, "Primary Value Type", 0, 2);
    ArrowLine(620, 155, 620, 190, 13, 10, 4, 0, 0, 0);
    FBValueBox(*this, 750, 50, 90, 24, "BLOCK_ERR", m_strBlockErr, "", m_crBlockErr, 2, 1007);
    FBValueBox(*this, 750, 90, 90, 24, "BLK_ERR_DESC", m_strBlkErrDesc, "", m_crBlkErrDesc, 2, 1008);
    FBLines(*this, kLines);

    // Has to stay last: whatever is drawn on the memory canvas after the copy would not reach the
    // window in this pass.
    FBCopyCanvas(m_pMemDC, pDC, m_sizeCanvas);
}

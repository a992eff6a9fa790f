// The input page: its controls, the unit handler with the pressure-class rule and the
// auto-range texts, the hand-over of the unit list to the output page, the writes on apply and
// the setters the main presentation object calls from the sensor pages.
#include "dtm/pages/X730InputPage.h"

#include "base/dialog/orvelleddx.h"
#include "dtm/core/QLM730POOCX.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/modulestate.h"

namespace {

// Controls of dialog 1009.
constexpr int kMeasuringTask = 3508;
constexpr int kSensorType = 3509;
constexpr int kInputRange = 3510;
constexpr int kInputUnit = 3752;
constexpr int kUpperSensorLimit = 3762;
constexpr int kSensorLimitUnit = 3763;
constexpr int kIconInput = 3329;  // shared by the range and the unit
constexpr int kPageState = 4348;

constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";
constexpr float kRangeBound = 1.0e7f;
// Codes below this are the HART pressure units.
constexpr BYTE kFirstOtherUnit = 13;
// The least step CONGAIN x 100 needs to reach the range value again.
constexpr float kGainNudge = 3.0e-9f;

bool Pressure(int code) { return static_cast<BYTE>(code) < kFirstOtherUnit; }

}  // namespace

BEGIN_MESSAGE_MAP(CX730InputPage, CX730ConfigPage)
    ON_CBN_CLOSEUP(kInputUnit, &CX730InputPage::OnCloseUpInputUnit)
    ON_CBN_SELCHANGE(kInputUnit, &CX730InputPage::OnSelectInputUnit)
    ON_EN_CHANGE(kInputRange, &CX730InputPage::OnChangeInputRange)
END_MESSAGE_MAP()

CX730InputPage::CX730InputPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host)
    : CX730ConfigPage(doc, kDialogId),
      m_pPO(dynamic_cast<QLM730POOCX*>(host)),
      m_nSensorType(kNoUnit),
      m_nMeasuringTask(kNoUnit),
      m_fUpperSensorLimit(0.0f),
      m_nInputUnit(kNoUnit),
      m_fInputRange(0.0f),
      m_nPreviousUnit(kNoUnit),
      m_fPreviousRange(1.0f),
      m_pEgu(new CX730DeviceEgu(doc))
{
    ExactFloat(kInputRange, &m_fInputRange);
    ExactFloat(kUpperSensorLimit, &m_fUpperSensorLimit);
}

CX730InputPage::~CX730InputPage() { delete m_pEgu; }

int CX730InputPage::GetConversionKind(int previousCode, int newCode)
{
    const BYTE previous = static_cast<BYTE>(previousCode);
    const BYTE next = static_cast<BYTE>(newCode);
    if (previous == next)
        return CX730DeviceEgu::kSameUnit;
    if (previous < kFirstOtherUnit)
        return next < kFirstOtherUnit ? CX730DeviceEgu::kWithinPressureClass : CX730DeviceEgu::kEnteredOtherClass;
    return next < kFirstOtherUnit ? CX730DeviceEgu::kLeftOtherClass : CX730DeviceEgu::kWithinOtherClass;
}

void CX730InputPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, kSensorType, m_cbSensorType);
    DDX_Control(pDX, kMeasuringTask, m_cbMeasuringTask);
    DDX_Text(pDX, kSensorLimitUnit, m_strSensorLimitUnit);
    DDX_Text(pDX, kUpperSensorLimit, m_fUpperSensorLimit);
    DDX_OrvelleFloat(pDX, kInputRange, m_fInputRange, 3, 0, GetDoc());
    DDX_Control(pDX, kInputUnit, m_cbInputUnit);
    if (pDX->m_bSaveAndValidate)
        m_nInputUnit = m_cbInputUnit.GetCurCode();
    else
        m_cbInputUnit.SetCurCodeSel(static_cast<UINT>(m_nInputUnit));
}

void CX730InputPage::ShowCode(CTokenizedComboBox& box, int code)
{
    if (HasWindow() && box.m_hWnd && code != kNoUnit)
        box.SetCurCodeSel(static_cast<UINT>(code));
}

BOOL CX730InputPage::OnInitDialog()
{
    const BOOL result = CX730ConfigPage::OnInitDialog();
    const std::pair<CTokenizedComboBox*, UINT> boxes[] = {
        {&m_cbSensorType, kSensorTypes},
        {&m_cbMeasuringTask, MeasuringTaskList()},
        {&m_cbInputUnit, InputUnitList()},
    };
    for (const auto& [box, list] : boxes)
        if (box->m_hWnd) {
            box->ResetContent();
            box->Initialize(list);
        }
    ShowCode(m_cbSensorType, m_nSensorType);
    ShowCode(m_cbMeasuringTask, m_nMeasuringTask);
    ShowCode(m_cbInputUnit, m_nInputUnit);
    // Shown, not chosen here: the box is disabled, its edit part reads normally and takes no
    // typing.
    for (int id : {kSensorType, kMeasuringTask}) {
        CWnd* box = HasWindow() ? GetDlgItem(id) : nullptr;
        if (!box)
            continue;
        box->EnableWindow(FALSE);
        if (CWnd* edit = box->GetWindow(GW_CHILD)) {
            edit->EnableWindow(TRUE);
            edit->SendMessage(EM_SETREADONLY, TRUE, 0);
        }
    }
    SetReadOnly(kInputRange, AutoRange());
    return result;
}

void CX730InputPage::SetValues()
{
    int code = 0;
    if (ReadCode("SENPLT", code)) {
        m_nSensorType = code;
        ShowCode(m_cbSensorType, code);
    }
    if (ReadCode("MEATASK", code)) {
        m_nMeasuringTask = code;
        ShowCode(m_cbMeasuringTask, code);
    }
    const CString outputUnits = LoadText(OutputUnitList());
    if (ReadCode("EGUUSL", code))
        m_strSensorLimitUnit = OrvFDT::ResourceTokenizerWithCode(code, outputUnits);
    Read("USL", m_fUpperSensorLimit);
    ReadInputRangeValue(m_fInputRange);
    m_fPreviousRange = m_fInputRange;
    if (ReadCode("EGUDEST", code))
        m_nInputUnit = code;
    m_nPreviousUnit = m_nInputUnit;
    // A name the list lacks leaves the selection as it was.
    if (m_nInputUnit != kNoUnit)
        m_pEgu->SetSelection(OrvFDT::ResourceTokenizerWithCode(m_nInputUnit, outputUnits));
    ShowMembers();
}

void CX730InputPage::ResetPageParamIcon()
{
    const int position = m_cbInputUnit.m_hWnd ? m_cbInputUnit.GetCurSel() : CB_ERR;
    AddElement(kInputRange, kIconInput, CComVariant(m_fInputRange), Fieldbus() ? "PRIM_EU100" : "CONGAIN");
    AddElement(kInputUnit, kIconInput, CComVariant(position), "EGUDEST");
    ResetElementIcon(0);
}

BOOL CX730InputPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    const bool editable = GetPageState(kPageState, kBlockModes) != 0;
    EnableControl(kInputRange, editable);
    EnableControl(kInputUnit, editable);
    if (editable)
        SetReadOnly(kInputRange, AutoRange());
    return result;
}

BOOL CX730InputPage::OnKillActive()
{
    ApplyInputRangeChange();
    // The exact range stays where its edit was left alone.
    return HasWindow() ? TakeMembers() : TRUE;
}

// ---- edits ----------------------------------------------------------------------------------------

void CX730InputPage::OnChangeInputRange()
{
    ValidateText(kInputRange, m_fInputRange, 3, -kRangeBound, kRangeBound);
    SetElementsIcon(kInputRange, kInputUnit);
}

void CX730InputPage::OnCloseUpInputUnit() { m_nPreviousUnit = m_nInputUnit; }

void CX730InputPage::OnSelectInputUnit()
{
    TakeMembers();
    CString unitText;
    const int position = m_cbInputUnit.GetCurSel();
    if (position >= 0)
        m_cbInputUnit.GetLBText(position, unitText);
    const int newCode = m_cbInputUnit.GetCurCode();

    if (Pressure(m_nPreviousUnit) && !Pressure(m_nInputUnit)) {
        m_pEgu->SetSelection(unitText);
        ShowMembers();
    } else if (!Pressure(m_nPreviousUnit) && Pressure(m_nInputUnit)) {
        // Into the pressure class the range starts again from the sensor limit.
        m_pEgu->SetSelection(m_strSensorLimitUnit);
        m_fInputRange = m_fUpperSensorLimit;
        ShowMembers();
    }

    if (AutoRange()) {
        float range = m_fUpperSensorLimit;
        if (newCode == PercentUnitCode())
            range = 100.0f;
        else if (newCode == KilogramUnitCode())
            range = m_fUpperSensorLimit / Gravity();
        CString text;
        text.Format("%.3f", static_cast<double>(range));
        // Runs the range's own handler, which takes the value and marks it.
        SetControlText(kInputRange, text);
    }

    int current = CB_ERR;
    ValidateCBIndex(kInputUnit, current);
    ValidateText(-kInputRange, m_fInputRange, 2, -kRangeBound, kRangeBound);
    SetElementsIcon(kInputUnit, kInputRange);
    m_nInputUnit = newCode;
}

// ---- hand-over and apply --------------------------------------------------------------------

float CX730InputPage::RangeFactor() const
{
    // CONGAIN 0 in the device gives a former range of 0: no ratio to carry over.
    if (m_fPreviousRange == 0.0f)
        return 1.0f;
    return m_fInputRange / m_fPreviousRange;
}

void CX730InputPage::ApplyInputRangeChange()
{
    if (m_nInputUnit == m_nPreviousUnit && m_fInputRange == m_fPreviousRange)
        return;
    // Called by the framework's apply and page change: the unit list is the module's string.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const CString unitText = OrvFDT::ResourceTokenizerWithCode(m_nInputUnit, LoadText(InputUnitList()));
    m_pEgu->m_fFactor = RangeFactor();
    m_pEgu->m_fRangeValue = m_fInputRange;
    m_pEgu->SetSelection(unitText);
    m_pEgu->m_nConversionKind = GetConversionKind(m_nPreviousUnit, m_nInputUnit);
    m_fPreviousRange = m_fInputRange;
    m_nPreviousUnit = m_nInputUnit;
    if (m_pPO)
        m_pPO->OnInputUnitChanged(m_pEgu);
}

void CX730InputPage::UpdateDocument()
{
    if (!HasWindow())
        return;
    TakeMembers();
    if (Fieldbus()) {
        Write("PRIM_EU100", m_fInputRange);
        Write("PRIM_EU0", 0.0f);
    } else {
        float gain = m_fInputRange / 100.0f;
        if (gain * 100.0f < m_fInputRange)
            gain = gain + kGainNudge;
        Write("CONGAIN", gain);
        Write("CONOFFS", 0.0f);
    }
    if (m_nInputUnit != kNoUnit) {
        // The output range takes the input unit.
        WriteCode("EGUDEST", m_nInputUnit);
        WriteCode("EGUULRV", m_nInputUnit);
    }
    ApplyInputRangeChange();
}

// ---- setters of the main presentation object --------------------------------------------------

void CX730InputPage::SetSensorType(int code)
{
    m_nSensorType = code;
    ShowCode(m_cbSensorType, code);
}

void CX730InputPage::SetMeasuringTask(int code)
{
    m_nMeasuringTask = code;
    ShowCode(m_cbMeasuringTask, code);
}

CString CX730InputPage::InputUnitName()
{
    CString text;
    if (HasWindow() && m_cbInputUnit.m_hWnd) {
        const int position = m_cbInputUnit.GetCurSel();
        if (position >= 0)
            m_cbInputUnit.GetLBText(position, text);
    } else if (m_nInputUnit != kNoUnit) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        text = OrvFDT::ResourceTokenizerWithCode(m_nInputUnit, LoadText(InputUnitList()));
    }
    return text;
}

void CX730InputPage::SetSensorLimits(float upperLimit, float)
{
    m_fUpperSensorLimit = upperLimit;
    if (AutoRange()) {
        const CString unit = InputUnitName();
        if (unit == "N")
            m_fInputRange = upperLimit;
        else if (unit == "kg")
            m_fInputRange = upperLimit / Gravity();
        else if (unit == "%")
            m_fInputRange = 100.0f;
        m_pEgu->m_fFactor = RangeFactor();
        m_pEgu->m_fRangeValue = m_fInputRange;
        m_fPreviousRange = m_fInputRange;
    }
    ShowMembers();
}

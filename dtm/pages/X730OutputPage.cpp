// The output page: its controls and the values they show, the checks of every entry, the
// writes on apply with the immediate HART writes of the polling address and the loop current
// mode, and the setters the main presentation object calls from the input and displacer pages.
#include "dtm/pages/X730OutputPage.h"

#include "base/dialog/orvelleddx.h"
#include "dtm/core/QLM730POOCX.h"
#include "dtm/pages/X730DeviceEgu.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1010.
constexpr int kUpperInputValue = 3750;
constexpr int kLowerRange = 3755;
constexpr int kUpperRange = 3758;
constexpr int kInputUnit1 = 3759;
constexpr int kInputUnit2 = 3760;
constexpr int kInputUnit3 = 3761;
constexpr int kLoopCurrentFirst = 3565;
constexpr int kLoopCurrentSecond = 3566;
constexpr int kLoopCurrentGroup = 3564;
constexpr int kDamping = 3767;
constexpr int kPollingLabel = 3773;
constexpr int kPollingAddress = 3774;
constexpr int kPollingSpin = 3775;
constexpr int kRangeMode = 3975;
constexpr int kOutputUnitDescription = 3976;
constexpr int kOutput100 = 3977;
constexpr int kOutput0 = 3978;
constexpr int kOutputUnit = 3979;
constexpr int kOutputUnitName1 = 3980;
constexpr int kOutputUnitName2 = 3981;
constexpr int kDescriptionLabel = 3990;
constexpr int kDecimals = 3986;
constexpr int kDisplacerFirst = 4006;  // the displacer texts, their labels and units
constexpr int kDisplacerLength = 4009;
constexpr int kDisplacerMeasuringLength = 4010;
constexpr int kDisplacerLowerRangePoint = 4011;
constexpr int kDisplacerLast = 4015;
constexpr int kPageState = 4348;

// Icons of the change marks.
constexpr int kIconUpperRange = 3341;
constexpr int kIconLowerRange = 3342;
constexpr int kIconDamping = 3343;
constexpr int kIconLoopCurrent = 3344;
constexpr int kIconPollingAddress = 3345;
constexpr int kIconOutputUnit = 3983;
constexpr int kIconDescription = 3982;
constexpr int kIconOutput100 = 3984;
constexpr int kIconOutput0 = 3985;
constexpr int kIconDecimals = 3987;

constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";
constexpr UINT kUpperSensorLimitZero = 27962;
constexpr int kDescriptionLength = 9;
constexpr float kRangeBound = 1.25f;
constexpr float kOutputBound = 1.0e7f;

// Loop current mode: the first button is the analog output (LCURRMODE 1).
int LoopCurrentIndex(BYTE mode) { return mode == 1 ? 0 : 1; }
BYTE LoopCurrentMode(int index) { return index == 0 ? 1 : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CX730OutputPage, CX730ConfigPage)
    ON_MESSAGE(WM_VSCROLL, &CX730OutputPage::OnPageVScroll)
    ON_EN_CHANGE(kUpperRange, &CX730OutputPage::OnChangeUpperRange)
    ON_EN_CHANGE(kLowerRange, &CX730OutputPage::OnChangeLowerRange)
    ON_EN_CHANGE(kDamping, &CX730OutputPage::OnChangeDamping)
    ON_BN_CLICKED(kLoopCurrentFirst, &CX730OutputPage::OnClickLoopCurrentMode)
    ON_BN_CLICKED(kLoopCurrentSecond, &CX730OutputPage::OnClickLoopCurrentMode)
    ON_EN_CHANGE(kPollingAddress, &CX730OutputPage::OnChangePollingAddress)
    ON_CBN_SELCHANGE(kOutputUnit, &CX730OutputPage::OnSelectOutputUnit)
    ON_EN_CHANGE(kOutputUnitDescription, &CX730OutputPage::OnChangeOutputUnitDescription)
    ON_EN_CHANGE(kOutput100, &CX730OutputPage::OnChangeOutput100)
    ON_EN_CHANGE(kOutput0, &CX730OutputPage::OnChangeOutput0)
    ON_EN_CHANGE(kDecimals, &CX730OutputPage::OnChangeDecimals)
END_MESSAGE_MAP()

CX730OutputPage::CX730OutputPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host)
    : CX730ConfigPage(doc, kDialogId),
      m_pPO(dynamic_cast<QLM730POOCX*>(host)),
      m_fLowerInputValue(0.0f),
      m_fUpperInputValue(0.0f),
      m_nLoopCurrentMode(1),
      m_byPollingAddress(0),
      m_fDamping(0.0f),
      m_fLowerRange(0.0f),
      m_fUpperRange(0.0f),
      m_nOutputUnit(Fieldbus() ? kPercentUnitFieldbus : kPercentUnitHart),
      m_fOutput100(0.0f),
      m_fOutput0(0.0f),
      m_byOutputDecimals(0)
{
    ExactFloat(kUpperRange, &m_fUpperRange);
    ExactFloat(kLowerRange, &m_fLowerRange);
    ExactFloat(kDamping, &m_fDamping);
    ExactFloat(kOutput100, &m_fOutput100);
    ExactFloat(kOutput0, &m_fOutput0);
    ExactFloat(kUpperInputValue, &m_fUpperInputValue);
}

CX730OutputPage::~CX730OutputPage() = default;

void CX730OutputPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    void* doc = GetDoc();
    DDX_Control(pDX, kPollingSpin, m_spinPollingAddress);
    DDX_Radio(pDX, kLoopCurrentFirst, m_nLoopCurrentMode);
    DDX_Text(pDX, kPollingAddress, m_byPollingAddress);
    DDX_OrvelleFloat(pDX, kDamping, m_fDamping, 3, 0, doc);
    DDX_Control(pDX, kOutputUnit, m_cbOutputUnit);
    if (pDX->m_bSaveAndValidate) {
        // With no item selected (a code the list lacks) the code stays as it was read.
        const int code = m_cbOutputUnit.GetCurCode();
        if (code >= 0)
            m_nOutputUnit = code;
    } else {
        m_cbOutputUnit.SetCurCodeSel(static_cast<UINT>(m_nOutputUnit));
    }
    DDX_Text(pDX, kOutputUnitDescription, m_strOutputUnitDescription);
    DDV_MaxChars(pDX, m_strOutputUnitDescription, kDescriptionLength);
    DDX_OrvelleFloat(pDX, kOutput100, m_fOutput100, 3, 0, doc);
    DDX_OrvelleFloat(pDX, kOutput0, m_fOutput0, 3, 0, doc);
    DDX_Text(pDX, kDecimals, m_byOutputDecimals);
    DDX_OrvelleFloat(pDX, kLowerRange, m_fLowerRange, 3, 0, doc);
    DDX_OrvelleFloat(pDX, kUpperRange, m_fUpperRange, 3, 0, doc);
    DDX_Text(pDX, kRangeMode, m_strRangeMode);
    DDX_OrvelleFloat(pDX, kUpperInputValue, m_fUpperInputValue, 3, 0, doc);
    DDX_Text(pDX, kInputUnit1, m_strInputUnit);
    DDX_Text(pDX, kInputUnit2, m_strInputUnit);
    DDX_Text(pDX, kInputUnit3, m_strInputUnit);
    DDX_Text(pDX, kDisplacerLength, m_strDisplacerLength);
    DDX_Text(pDX, kDisplacerMeasuringLength, m_strDisplacerMeasuringLength);
    DDX_Text(pDX, kDisplacerLowerRangePoint, m_strDisplacerLowerRangePoint);
}

BOOL CX730OutputPage::OnInitDialog()
{
    const BOOL result = CX730ConfigPage::OnInitDialog();
    // Only the HART set has a polling address.
    BYTE address = 0;
    if (!Fieldbus() && GetDoc()->GetPollingAddress(address))
        m_byPollingAddress = address;
    if (m_spinPollingAddress.m_hWnd) {
        if (!m_spinPollingAddress.GetBuddy())
            m_spinPollingAddress.SetBuddy(GetDlgItem(kPollingAddress));
        m_spinPollingAddress.SetRange(0, 63);
        m_spinPollingAddress.SetBase(10);
        m_spinPollingAddress.SetPos(m_byPollingAddress);
    }
    if (Fieldbus())
        for (int id : {kPollingAddress, kPollingSpin, kPollingLabel, kLoopCurrentGroup, kIconLoopCurrent,
                       kLoopCurrentFirst, kLoopCurrentSecond})
            ShowControl(id, false);
    if (m_cbOutputUnit.m_hWnd) {
        m_cbOutputUnit.ResetContent();
        m_cbOutputUnit.Initialize(OutputUnitList());
    }
    return result;
}

void CX730OutputPage::ReadRangeValues()
{
    m_strDisplacerLength.Empty();
    m_strDisplacerMeasuringLength.Empty();
    m_strDisplacerLowerRangePoint.Empty();
    float value = 0.0f;
    if (Read("DISLEN", value))
        m_strDisplacerLength.Format("%.3f", static_cast<double>(value));
    if (Read("DISP_LRP", value))
        m_strDisplacerLowerRangePoint.Format("%.3f", static_cast<double>(value));
    if (Read("DISPMLEN", value))
        m_strDisplacerMeasuringLength.Format("%.3f", static_cast<double>(value));

    Read("LRV", m_fLowerRange);
    Read("URV", m_fUpperRange);

    int inputUnit = 0;
    if (ReadCode("EGUULRV", inputUnit))
        UnitText(inputUnit, OutputUnitList(), "EGUDESC", m_strInputUnit);

    ReadInputRangeValue(m_fUpperInputValue);

    float upperLimit = 0.0f, lowerLimit = 0.0f;
    const bool haveUpper = Read("USL", upperLimit);
    const bool haveLower = Read("LSL", lowerLimit);
    if (haveUpper && haveLower) {
        if (upperLimit != 0.0f) {
            m_fLowerInputValue = lowerLimit * m_fUpperInputValue / upperLimit;
        } else {
            m_fLowerInputValue = 0.0f;
            if (Connected())
                ShowOwnError(kUpperSensorLimitZero);
        }
    }
}

void CX730OutputPage::PrepareHandOver()
{
    // A page never shown has read nothing yet: what is handed over starts from the document,
    // and the result waits for the window's first fill.
    if (HasWindow() || m_bHandedOver)
        return;
    SetValues();
    m_bHandedOver = true;
}

CString CX730OutputPage::RangeModeText() const { return AutoRange() ? "Auto-range" : "Manual"; }

void CX730OutputPage::SetValues()
{
    m_strRangeMode = RangeModeText();
    if (m_bHandedOver) {
        // The window's first fill shows what was handed over before it existed; later fills
        // read again.
        if (HasWindow())
            m_bHandedOver = false;
    } else {
        ReadRangeValues();
    }

    ReadCode("OUT_UNIT", m_nOutputUnit);
    Read("OUT_UNIT_DESC", m_strOutputUnitDescription);
    Read("OUT_EU100", m_fOutput100);
    Read("OUT_EU0", m_fOutput0);
    Read("OUT_DECPT", m_byOutputDecimals);
    Read("DAMPING", m_fDamping);

    if (!Fieldbus()) {
        if (!Read("POLL_ADDR", m_byPollingAddress)) {
            BYTE address = 0;
            if (GetDoc()->GetPollingAddress(address))
                m_byPollingAddress = address;
        }
        BYTE mode = 0;
        if (Read("LCURRMODE", mode))
            m_nLoopCurrentMode = LoopCurrentIndex(mode);
    }
    ShowMembers();
}

void CX730OutputPage::ResetPageParamIcon()
{
    const int position = m_cbOutputUnit.m_hWnd ? m_cbOutputUnit.GetCurSel() : CB_ERR;
    AddElement(kUpperRange, kIconUpperRange, CComVariant(m_fUpperRange), "URV");
    AddElement(kLowerRange, kIconLowerRange, CComVariant(m_fLowerRange), "LRV");
    AddElement(kDamping, kIconDamping, CComVariant(m_fDamping), "DAMPING");
    AddElement(kLoopCurrentFirst, kIconLoopCurrent, CComVariant(m_nLoopCurrentMode), "LCURRMODE");
    AddElement(kPollingAddress, kIconPollingAddress, CComVariant(m_byPollingAddress), "POLL_ADDR");
    AddElement(kOutputUnit, kIconOutputUnit, CComVariant(position), "OUT_UNIT");
    AddElement(kOutputUnitDescription, kIconDescription, CComVariant(m_strOutputUnitDescription.GetString()),
               "OUT_UNIT_DESC");
    AddElement(kOutput100, kIconOutput100, CComVariant(m_fOutput100), "OUT_EU100");
    AddElement(kOutput0, kIconOutput0, CComVariant(m_fOutput0), "OUT_EU0");
    AddElement(kDecimals, kIconDecimals, CComVariant(m_byOutputDecimals), "OUT_DECPT");
    ResetElementIcon(0);
}

BOOL CX730OutputPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    const bool editable = GetPageState(kPageState, kBlockModes) != 0;
    for (int id : {kUpperRange, kLowerRange, kDamping, kOutputUnit, kOutputUnitDescription, kOutput100, kOutput0})
        EnableControl(id, editable);
    // What goes to the device at once needs the device.
    const bool online = Connected();
    for (int id : {kLoopCurrentFirst, kLoopCurrentSecond, kPollingAddress, kPollingSpin})
        EnableControl(id, online);
    m_strRangeMode = RangeModeText();
    SetControlText(kRangeMode, m_strRangeMode);
    SetReadOnly(kUpperRange, AutoRange());
    SetReadOnly(kLowerRange, AutoRange());
    for (int id = kDisplacerFirst; id <= kDisplacerLast; ++id)
        ShowControl(id, AutoRange());
    const bool special = m_nOutputUnit == kSpecialUnitHart || m_nOutputUnit == kSpecialUnitFieldbus;
    ShowOutputUnitName(OutputUnitText());
    for (int id : {kDescriptionLabel, kIconDescription, kOutputUnitDescription})
        ShowControl(id, special);
    // The range values count as unchanged against what they are now.
    AddElement(kUpperRange, kIconUpperRange, CComVariant(m_fUpperRange), "");
    AddElement(kLowerRange, kIconLowerRange, CComVariant(m_fLowerRange), "");
    return result;
}

CString CX730OutputPage::OutputUnitText()
{
    if (m_nOutputUnit == kSpecialUnitHart || m_nOutputUnit == kSpecialUnitFieldbus)
        return m_strOutputUnitDescription;
    // The item's text: the coded box's window text is its code.
    CString text;
    const int position = m_cbOutputUnit.m_hWnd ? m_cbOutputUnit.GetCurSel() : CB_ERR;
    if (position >= 0)
        m_cbOutputUnit.GetLBText(position, text);
    return text;
}

void CX730OutputPage::ShowOutputUnitName(const CString& text)
{
    SetControlText(kOutputUnitName1, text);
    SetControlText(kOutputUnitName2, text);
}

void CX730OutputPage::NotifyOutputScaling(const CString& unitText)
{
    if (m_pPO)
        m_pPO->OnOutputScalingChanged(unitText, m_fOutput100, m_fOutput0);
}

// ---- edits ----------------------------------------------------------------------------------------

LRESULT CX730OutputPage::OnPageVScroll(WPARAM wParam, LPARAM lParam)
{
    // The spin button's scrolling is its own.
    if (lParam != 0)
        return 0;
    return CX730ConfigPage::OnVScroll(wParam, 0);
}

void CX730OutputPage::OnChangeUpperRange()
{
    const float bound = kRangeBound * m_fUpperInputValue;
    ValidateText(kUpperRange, m_fUpperRange, 3, -bound, bound);
    SetElementIcon(kUpperRange);
}

void CX730OutputPage::OnChangeLowerRange()
{
    const float bound = kRangeBound * m_fUpperInputValue;
    ValidateText(kLowerRange, m_fLowerRange, 3, -bound, bound);
    SetElementIcon(kLowerRange);
}

void CX730OutputPage::OnChangeDamping()
{
    ValidateText(kDamping, m_fDamping, 3, 0.0f, 32.0f);
    SetElementIcon(kDamping);
}

void CX730OutputPage::OnClickLoopCurrentMode()
{
    ValidateRadio(kLoopCurrentFirst, m_nLoopCurrentMode);
    SetElementIcon(kLoopCurrentFirst);
    // The tree follows the analog output at once, before the page is applied.
    GetDoc()->m_bAnalogOutput = m_nLoopCurrentMode == 0 ? 1 : 0;
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
        host->OnDTMPOWindowUpdate(11, 3, 256, 0);
}

void CX730OutputPage::OnChangePollingAddress()
{
    ValidateText(kPollingAddress, m_byPollingAddress, 0, 63);
    SetElementIcon(kPollingAddress);
}

void CX730OutputPage::OnSelectOutputUnit()
{
    int position = CB_ERR;
    ValidateCBIndex(kOutputUnit, position);
    SetElementIcon(kOutputUnit);
    m_nOutputUnit = m_cbOutputUnit.GetCurCode();
    const bool special = m_nOutputUnit == kSpecialUnitHart || m_nOutputUnit == kSpecialUnitFieldbus;
    for (int id : {kDescriptionLabel, kIconDescription, kOutputUnitDescription})
        ShowControl(id, special);
    const CString unit = OutputUnitText();
    ShowOutputUnitName(unit);
    NotifyOutputScaling(unit);
}

void CX730OutputPage::OnChangeOutputUnitDescription()
{
    ValidateText(kOutputUnitDescription, m_strOutputUnitDescription, kDescriptionLength, false);
    SetElementIcon(kOutputUnitDescription);
    ShowOutputUnitName(m_strOutputUnitDescription);
    NotifyOutputScaling(m_strOutputUnitDescription);
}

void CX730OutputPage::OnChangeOutput100()
{
    ValidateText(kOutput100, m_fOutput100, 0, -kOutputBound, kOutputBound);
    SetElementIcon(kOutput100);
    NotifyOutputScaling(CString());
}

void CX730OutputPage::OnChangeOutput0()
{
    ValidateText(kOutput0, m_fOutput0, 0, -kOutputBound, kOutputBound);
    SetElementIcon(kOutput0);
    NotifyOutputScaling(CString());
}

void CX730OutputPage::OnChangeDecimals()
{
    ValidateText(kDecimals, m_byOutputDecimals, 0, 3);
    SetElementIcon(kDecimals);
}

// ---- apply ----------------------------------------------------------------------------------------

void CX730OutputPage::UpdateDocument()
{
    if (!HasWindow())
        return;
    TakeMembers();
    Write("URV", m_fUpperRange);
    Write("LRV", m_fLowerRange);
    if (AutoRange()) {
        Unmark("URV");
        Unmark("LRV");
    }
    WriteCode("OUT_UNIT", m_nOutputUnit);
    Write("OUT_UNIT_DESC", m_strOutputUnitDescription);
    Write("OUT_EU100", m_fOutput100);
    Write("OUT_EU0", m_fOutput0);
    Write("OUT_DECPT", m_byOutputDecimals);
    Write("DAMPING", m_fDamping);

    if (!Connected() || Fieldbus())
        return;
    if (GetCtrlModified(kLoopCurrentFirst) == OrvFDT::elementChanged ||
        GetCtrlModified(kPollingAddress) == OrvFDT::elementChanged) {
        WritePollingAndLoopCurrent();
        return;
    }
    BYTE address = 0;
    if (!GetDoc()->GetPollingAddress(address))
        ShowDocumentError();
    else if (address != m_byPollingAddress && !GetDoc()->SetPollingAddress(m_byPollingAddress))
        ShowDocumentError();
}

bool CX730OutputPage::WritePollingAndLoopCurrent()
{
    CQLM730Doc* doc = GetDoc();
    // What the document holds before the chain is what the device has.
    BYTE formerAddress = 0, formerMode = 0;
    const bool haveFormer = doc->GetVariable("POLL_ADDR", &formerAddress) && doc->GetVariable("LCURRMODE", &formerMode);

    bool ok = Write("POLL_ADDR", m_byPollingAddress) && Write("LCURRMODE", LoopCurrentMode(m_nLoopCurrentMode));
    if (ok) {
        CStringArray names;
        names.Add("POLL_ADDR");
        names.Add("LCURRMODE");
        ok = doc->SaveDeviceParameters(names, false);
        if (!ok)
            ShowDocumentError();
    }
    if (!ok) {
        // Left marked, the two would go out with the rest of the apply: the device would move
        // while the framework kept reaching it at the former address.
        if (haveFormer)
            RestorePollingAndLoopCurrent(formerAddress, formerMode);
        return false;
    }
    // The device took them: the framework reaches it at its new address from now on.
    BYTE address = 0;
    if (!doc->GetPollingAddress(address)) {
        ShowDocumentError();
        return false;
    }
    if (address != m_byPollingAddress && !doc->SetPollingAddress(m_byPollingAddress)) {
        ShowDocumentError();
        return false;
    }
    return true;
}

void CX730OutputPage::RestorePollingAndLoopCurrent(BYTE address, BYTE loopCurrentMode)
{
    CQLM730Doc* doc = GetDoc();
    // Restoring must not replace the error the chain showed.
    doc->SetVariable("POLL_ADDR", address);
    doc->SetVariable("LCURRMODE", loopCurrentMode);
    doc->SetVariableModified("POLL_ADDR", false);
    doc->SetVariableModified("LCURRMODE", false);
    m_byPollingAddress = address;
    m_nLoopCurrentMode = LoopCurrentIndex(loopCurrentMode);
    doc->m_bAnalogOutput = m_nLoopCurrentMode == 0 ? 1 : 0;
    ShowMembers();
    ResetElementIcon(kLoopCurrentFirst);
    ResetElementIcon(kPollingAddress);
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
        host->OnDTMPOWindowUpdate(11, 3, 256, 0);
}

// ---- setters of the main presentation object --------------------------------------------------

void CX730OutputPage::SetSensorLimits(float upperLimit, float lowerLimit)
{
    if (!AutoRange())
        return;
    PrepareHandOver();
    if (m_strInputUnit == "N") {
        m_fUpperInputValue = upperLimit;
        m_fLowerInputValue = lowerLimit;
    } else if (m_strInputUnit == "kg") {
        const float g = Gravity();
        m_fUpperInputValue = upperLimit / g;
        m_fLowerInputValue = lowerLimit / g;
    } else if (m_strInputUnit == "%") {
        m_fUpperInputValue = 100.0f;
        m_fLowerInputValue = 0.0f;
    }
    ShowMembers();
}

void CX730OutputPage::SetDisplacerValueText(float value, int which)
{
    if (!AutoRange())
        return;
    PrepareHandOver();
    CString* text = which == 0   ? &m_strDisplacerLength
                    : which == 1 ? &m_strDisplacerLowerRangePoint
                    : which == 2 ? &m_strDisplacerMeasuringLength
                                 : nullptr;
    if (text)
        text->Format("%.3f", static_cast<double>(value));
    ShowMembers();
}

void CX730OutputPage::SetRangeFromForces(float upperForce, float lowerForce)
{
    if (!AutoRange())
        return;
    PrepareHandOver();
    if (m_strInputUnit == "N") {
        m_fUpperRange = upperForce;
        m_fLowerRange = lowerForce;
    } else if (m_strInputUnit == "kg") {
        const float g = Gravity();
        m_fUpperRange = upperForce / g;
        m_fLowerRange = lowerForce / g;
    } else if (m_strInputUnit == "%") {
        float upperLimit = 0.0f, lowerLimit = 0.0f;
        const bool haveUpper = Read("USL", upperLimit);
        const bool haveLower = Read("LSL", lowerLimit);
        if (haveUpper && haveLower) {
            const float span = upperLimit - lowerLimit;
            if (span != 0.0f) {
                const float inputSpan = m_fUpperInputValue - m_fLowerInputValue;
                m_fUpperRange = m_fLowerInputValue + (upperForce - lowerLimit) * inputSpan / span;
                m_fLowerRange = m_fLowerInputValue + (lowerForce - lowerLimit) * inputSpan / span;
            } else {
                m_fUpperRange = m_fUpperInputValue;
                m_fLowerRange = m_fLowerInputValue;
            }
        }
    }
    // Computed values, not entered ones: they carry no change mark.
    Write("URV", m_fUpperRange);
    Write("LRV", m_fLowerRange);
    Unmark("URV");
    Unmark("LRV");
    ShowMembers();
}

void CX730OutputPage::ConvertRangeUnit(CX730DeviceEgu* units)
{
    if (!units)
        return;
    // Leaving the page left its members as its edits round them; the values the engineer did
    // not edit are converted as they were read. As on a shown page, the new range goes to the
    // device with the page's own Apply.
    if (HasWindow())
        TakeMembers();
    else
        PrepareHandOver();
    if (units->m_nConversionKind == CX730DeviceEgu::kLeftOtherClass ||
        units->m_nConversionKind == CX730DeviceEgu::kEnteredOtherClass) {
        m_fLowerRange = 0.0f;
        m_fUpperRange = units->m_fRangeValue;
        m_fUpperInputValue = units->m_fRangeValue;
    } else {
        // Without a previous unit the values stay as scaled.
        for (float* value : {&m_fLowerRange, &m_fUpperRange, &m_fUpperInputValue}) {
            *value *= units->m_fFactor;
            units->Rescale(*value);
        }
    }
    // The lower input value stays as it is.
    CString name;
    if (units->GetSelection(name) == tfoDone)
        m_strInputUnit = name;
    ShowMembers();
}

// The displacer page: the records of the displacer table with the code and the gravity, the
// checks of every entry with the recalculations they set off, the writes on apply, the
// notifications of the auto-range mode and the displacer picture.
#include "dtm/pages/X730DisplacerPage.h"

#include "base/dialog/orvelleddx.h"
#include "base/wizards/WizardFormat.h"
#include "dtm/core/QLM730POOCX.h"
#include "dtm/pages/X730DisplacerForces.h"
#include "framework/po/dtmpo.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"

namespace xd = x730displacer;

namespace {

// Controls of dialog 1022: the table rows' controls first.
constexpr int kDensityUnit = 3570;
constexpr int kUpperDensity = 3571;
constexpr int kLowerDensity = 3572;
constexpr int kMaterial = 3722;
constexpr int kLength = 3724;
constexpr int kVolume = 3726;
constexpr int kWeight = 3422;
constexpr int kDiameter = 3421;
constexpr int kSuspensionLength = 3428;
constexpr int kLowerRangePoint = 3425;
constexpr int kMeasuringLength = 3427;
constexpr int kCode = 3443;
constexpr int kGravity = 4003;
constexpr int kWeightForce = 3728;
constexpr int kLowerForce = 3423;
constexpr int kUpperForce = 3424;
constexpr int kLowerForceUnit = 3440;
constexpr int kUpperForceUnit = 3442;
constexpr int kUpperRangePoint = 3426;
constexpr int kUpperDensityUnit = 3445;
constexpr int kLowerDensityUnit = 3446;
constexpr int kWeightUnit = 3462;
// Also handed to GetPageState in OnSetActive, besides carrying the hint text.
constexpr int kHint = 4057;
constexpr int kHintIcon = 4058;
// Marks only the place of the picture; OnPaint hides it and draws the bitmap over its rectangle.
constexpr int kPictureAnchor = 3447;

constexpr UINT kDisplacerBitmap = 140;
constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";
// Stands in both force edits when the calculation gave no forces or a force does not fit a float.
// The calculation does not read these two edits back, so the dashes never reach it.
constexpr const char* kNoForce = "------";
constexpr BYTE kUserDefinedMaterial = 251;

// Rows of the displacer table.
enum Row {
    // The values index m_records and kRowIcons, so a row added or moved here must be added or
    // moved in the displacer table and the icon list as well. They run from 0 to 10, which is why
    // kRecordCount is 11.
    rowDensityUnit,
    rowUpperDensity,
    rowLowerDensity,
    rowMaterial,
    rowLength,
    rowVolume,
    rowWeight,
    rowDiameter,
    rowSuspensionLength,
    rowLowerRangePoint,
    rowMeasuringLength,
};

// The marks of the element table, in its order, with the table rows' first.
constexpr int kRowIcons[CX730DisplacerPage::kRecordCount] = {3302, 3333, 3334, 3298, 3299, 3300,
                                                             3460, 3328, 3335, 3331, 3332};
// The code and the gravity have no table row, so their marks stand apart and ResetPageParamIcon
// adds them by hand.
constexpr int kCodeIcon = 3444;
constexpr int kGravityIcon = 3459;

// The controls the template leaves hidden, shown at the dialog's start.
constexpr int kShownAtStart[] = {3429, 4004, 3437, 3431, 3435, 3433, 3727, 3439, 3441, 3421, 4003,
                                 3428, 3425, 3427, 3426, 3728, 3423, 3424, 3430, 4005, 3438, 3432,
                                 3436, 3434, 3461, 3440, 3442, 3328, 3459, 3335, 3331, 3332, 3301};

// The controls the framework's block-mode gate enables or disables while the page holds no
// changes.
constexpr int kGated[] = {kCode,   kMaterial,         kLength,           kDiameter,     kWeight,        kSuspensionLength,
                          kLowerRangePoint, kMeasuringLength, kGravity, kDensityUnit, kUpperDensity, kLowerDensity};

// The values material 251 sets to 0 in manual mode, with their edits.
constexpr Row kZeroedByUserMaterial[] = {rowUpperDensity, rowLowerDensity,     rowLength,         rowVolume,
                                         rowWeight,       rowDiameter,         rowSuspensionLength,
                                         rowLowerRangePoint, rowMeasuringLength};

// Calculated values are shown through this and read back from the control by the next step, so the
// rounding enters the calculation: 12.3456 goes on as 12.346, and 0.0004 as 0.000.
CString Number(double value)
{
    CString text;
    text.Format("%.3f", value);
    return text;
}

}  // namespace

// EN_CHANGE comes for texts set by the program as well as for typing, so a handler that sets
// another edit's text also runs that edit's handler before it continues.
BEGIN_MESSAGE_MAP(CX730DisplacerPage, CX730ConfigPage)
    ON_CBN_SELCHANGE(kDensityUnit, &CX730DisplacerPage::OnSelchangeDensityUnit)
    ON_EN_CHANGE(kUpperDensity, &CX730DisplacerPage::OnChangeUpperDensity)
    ON_EN_CHANGE(kLowerDensity, &CX730DisplacerPage::OnChangeLowerDensity)
    ON_CBN_SELCHANGE(kMaterial, &CX730DisplacerPage::OnSelchangeDisplacerMaterial)
    ON_EN_CHANGE(kLength, &CX730DisplacerPage::OnChangeDisplacerLength)
    ON_EN_CHANGE(kDiameter, &CX730DisplacerPage::OnChangeDisplacerDiameter)
    ON_EN_CHANGE(kWeight, &CX730DisplacerPage::OnChangeDisplacerWeight)
    ON_EN_CHANGE(kLowerRangePoint, &CX730DisplacerPage::OnChangeLowerRangePoint)
    ON_EN_CHANGE(kMeasuringLength, &CX730DisplacerPage::OnChangeMeasuringLength)
    ON_EN_CHANGE(kGravity, &CX730DisplacerPage::OnChangeGravity)
    ON_EN_CHANGE(kSuspensionLength, &CX730DisplacerPage::OnChangeSuspensionLength)
    ON_EN_CHANGE(kCode, &CX730DisplacerPage::OnChangeDisplacerCode)
    ON_EN_CHANGE(kVolume, &CX730DisplacerPage::OnChangeDisplacerVolume)
    ON_EN_SETFOCUS(kLowerForce, &CX730DisplacerPage::OnSetfocusLowerRangeForce)
    ON_EN_SETFOCUS(kUpperForce, &CX730DisplacerPage::OnSetfocusUpperRangeForce)
    ON_EN_KILLFOCUS(kLowerForce, &CX730DisplacerPage::OnKillfocusLowerRangeForce)
    ON_EN_KILLFOCUS(kUpperForce, &CX730DisplacerPage::OnKillfocusUpperRangeForce)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CX730DisplacerPage::CX730DisplacerPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable)
    : CX730ConfigPage(doc, kDialogId),
      m_pPO(dynamic_cast<QLM730POOCX*>(host)),
      m_nForcedMode(editable ? CDisplayCtrlRecord::kNoForcedMode : CDisplayCtrlRecord::modeReadOnly),
      m_records(g_DisplacerPageTable),
      m_bCodeKnown(false),
      m_fGravity(0.0f),
      m_fWeightForce(0.0f),
      m_fReferenceForce(0.0f),
      m_fLowerRangeForce(0.0f),
      m_fUpperRangeForce(0.0f),
      m_bRangeForcesComputed(false),
      m_fMinSpan(0.0f),
      m_fLowerWeightLimit(0.0f),
      m_fUpperWeightLimit(0.0f),
      m_byLowerOut(0),
      m_byUpperOut(0),
      m_bForcesInKg(false)
{
    // Comes before the list id of the density unit is taken from the records below.
    PatchTable();
    // The framework shows the density unit's codes as their texts.
    if (doc && doc->GetPO())
        doc->GetPO()->SetParameterTokenString("DENEGU", LoadText(m_records[rowDensityUnit].GetListId()));
}

CX730DisplacerPage::~CX730DisplacerPage() = default;

// Called again before the records are exchanged, loaded or stored, so that they follow the
// protocol the document has at that moment and not the one at construction.
void CX730DisplacerPage::PatchTable() { m_records.PatchProtocol(GetDoc()); }

// A linear search; -1 for a control without a table row, such as the gravity or the weight force.
// Callers must test for it before they index m_records.
int CX730DisplacerPage::RowOf(int ctrlId) const
{
    for (int i = 0; i < kRecordCount; ++i)
        if (m_records[i].GetCtrlId() == ctrlId)
            return i;
    return -1;
}

void CX730DisplacerPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    // The rows must fit the protocol before Exchange runs on them at the end.
    PatchTable();
    DDX_Text(pDX, kCode, m_strCode);
    DDX_OrvelleFloat(pDX, kGravity, m_fGravity, 5, 0, nullptr);
    // DDX_Control attaches the three coloured edits in the first exchange. Until then their m_hWnd
    // is null, hence the tests before each SetTextColor.
    DDX_Control(pDX, kUpperRangePoint, m_ctlUpperRangePoint);
    DDX_Control(pDX, kLowerForce, m_ctlLowerForce);
    DDX_Control(pDX, kUpperForce, m_ctlUpperForce);
    for (int i = 0; i < kRecordCount; ++i)
        m_records[i].Exchange(pDX, SensorCode(), m_nForcedMode);
}

BOOL CX730DisplacerPage::OnInitDialog()
{
    const BOOL result = CX730ConfigPage::OnInitDialog();
    for (int id : kShownAtStart)
        ShowControl(id, true);
    ShowControl(kHintIcon, false);
    SetReadOnly(kCode, false);
    // The volume is computed.
    SetReadOnly(kVolume, true);
    SetControlText(kWeightUnit, "kg");
    // Loaded once here; OnPaint only draws it.
    m_bmpDisplacer.LoadBitmap(kDisplacerBitmap);
    m_bmpDisplacer.PrepareMask(0xFFFFFF, 0, 0);
    return result;
}

// Loads the records and members first, then shows them, then calculates: the calculation takes its
// inputs from the control texts, so ShowMembers has to come before it.
void CX730DisplacerPage::SetValues()
{
    PatchTable();
    for (int i = 0; i < kRecordCount; ++i)
        m_records[i].LoadValue(SensorCode(), GetDoc());
    // A code that cannot be read shows as "****" and is not written back.
    m_strCode = "****";
    // The result decides whether UpdateDocument writes the code; a failed read keeps the
    // placeholder from reaching the document until the engineer enters a code.
    m_bCodeKnown = Read("DISPMCODE", m_strCode);
    Read("GRAVITY", m_fGravity);
    // Used later by the check of the weight band and by the hints; it has no control of its own.
    Read("MINSPAN", m_fMinSpan);
    ShowMembers();
    // Gives NotifyDisplacerValues current forces even if the page is never opened. In the other
    // mode the forces wait for OnSetActive.
    if (AutoRange()) {
        UpdateWeightForce();
        UpdateRangeForces();
    }
}

// Settles and stores the rows first, then the code and the gravity, and notifies last. The rows
// and the gravity are written only when marked as changed; the code is written whenever it is
// known.
void CX730DisplacerPage::UpdateDocument()
{
    // Takes typed values into the records and members; the change handlers of the table's edits
    // check the text but do not store it.
    if (HasWindow())
        UpdateData(TRUE);
    PatchTable();
    for (int i = 0; i < kRecordCount; ++i) {
        // Without a window the rows take the modes their controls would have.
        m_records[i].SettleMode(SensorCode(), m_nForcedMode);
        // The volume is stored regardless of its mark: it is calculated, and its change handler is
        // empty, so no entry check marks it.
        if (i == rowVolume || GetCtrlModified(m_records[i].GetCtrlId()) == OrvFDT::elementChanged)
            m_records[i].StoreValue(SensorCode(), GetDoc());
    }
    if (m_bCodeKnown)
        Write("DISPMCODE", m_strCode);
    if (GetCtrlModified(kGravity) == OrvFDT::elementChanged)
        Write("GRAVITY", m_fGravity);
    NotifyDisplacerValues();
}

// Registers the present values as the references of the change marks. It must therefore run when
// the records and members hold the loaded values.
void CX730DisplacerPage::ResetPageParamIcon()
{
    for (int i = 0; i < kRecordCount; ++i) {
        CDisplayCtrlRecord& r = m_records[i];
        // Both code kinds are combo boxes and are compared by selection index, since that is what
        // ValidateCBIndex yields; the other rows are compared as floats.
        const bool combo = r.GetKind() == CDisplayCtrlRecord::kindByteCode || r.GetKind() == CDisplayCtrlRecord::kindIntCode;
        const CComVariant reference = combo ? CComVariant(r.GetCurSel()) : CComVariant(r.GetFloatValue());
        AddElement(r.GetCtrlId(), kRowIcons[i], reference, r.GetParamName());
    }
    AddElement(kCode, kCodeIcon, CComVariant(m_strCode.GetString()), "DISPMCODE");
    AddElement(kGravity, kGravityIcon, CComVariant(m_fGravity), "GRAVITY");
    ResetElementIcon(0);
}

// Recalculates in dependency order: the weight force needs the volume, and the range forces need
// the weight force, the reference force and the volume.
BOOL CX730DisplacerPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    ShowDensityUnit();
    UpdateDisplacerVolume();
    UpdateWeightForce();
    UpdateUpperRangePoint();
    UpdateRangeForces();
    // A page with changes keeps its hint and the state of its controls.
    if (GetPageModifiedState() == OrvFDT::elementUnchanged) {
        SetControlText(kHint, "");
        ShowControl(kHintIcon, false);
        // A result of 0 disables the listed controls. The volume is missing from that list because
        // it is read-only in any case.
        const bool editable = GetPageState(kHint, kBlockModes) != 0;
        for (int id : kGated)
            EnableControl(id, editable);
    }
    return result;
}

// Brings typed values into the records before they are handed on, since the three lengths are
// taken from the records and not from the control texts.
BOOL CX730DisplacerPage::OnKillActive()
{
    if (HasWindow())
        UpdateData(TRUE);
    NotifyDisplacerValues();
    return TRUE;
}

// Does nothing outside auto-range mode or when the host is not a QLM730POOCX, in which case the
// cast in the constructor left m_pPO null. The forces go out as the distance from the reference
// force: a reference of 20 with an upper force of 12 and a lower of 18 gives 8 and 2.
void CX730DisplacerPage::NotifyDisplacerValues()
{
    if (!AutoRange() || !m_pPO)
        return;
    // Nothing a float cannot hold reaches the output page.
    const double upper = static_cast<double>(m_fReferenceForce) - m_fUpperRangeForce;
    const double lower = static_cast<double>(m_fReferenceForce) - m_fLowerRangeForce;
    // The differences are formed in double, so two large floats of opposite sign give a value the
    // test can still turn down. Both forces are sent together or not at all.
    if (xd::FiniteAsFloat(upper) && xd::FiniteAsFloat(lower))
        m_pPO->OnDisplacerForcesChanged(static_cast<float>(upper), static_cast<float>(lower));
    // The position in this array is the index the main object receives: 0 length, 1 lower range
    // point, 2 measuring length. Reordering it would mix up the lengths.
    const Row lengths[] = {rowLength, rowLowerRangePoint, rowMeasuringLength};
    for (int which = 0; which < 3; ++which) {
        const float value = m_records[lengths[which]].GetFloatValue();
        if (xd::FiniteAsFloat(value))
            m_pPO->OnDisplacerValueChanged(value, which);
    }
}

void CX730DisplacerPage::ShowDensityUnit()
{
    PatchTable();
    const CDisplayCtrlRecord& r = m_records[rowDensityUnit];
    // On a fieldbus the unit's code is held as an integer value, otherwise as a byte code; reading
    // the wrong one would look up the wrong text.
    const int code = Fieldbus() ? r.GetIntValue() : r.GetCode();
    const CString text = OrvFDT::ResourceTokenizerWithCode(code, LoadText(r.GetListId()));
    SetControlText(kUpperDensityUnit, text);
    SetControlText(kLowerDensityUnit, text);
}

// ---- the calculation ---------------------------------------------------------------------------

CString CX730DisplacerPage::ShownText(int ctrlId)
{
    // Uses the same decimals as the controls, so a calculation without a window rounds like one
    // with a window. Gravity keeps five, as 9.80665 would otherwise become 9.807. A control with
    // no number behind it gives an empty text.
    CString text;
    if (ctrlId == kGravity)
        text.Format("%.5f", static_cast<double>(m_fGravity));
    else if (ctrlId == kWeightForce)
        text = Number(m_fWeightForce);
    else if (const int row = RowOf(ctrlId); row >= 0 && m_records[row].GetKind() == CDisplayCtrlRecord::kindFloat)
        text = Number(m_records[row].GetFloatValue());
    return text;
}

// The source of every calculation input. Reading the text gives the entry just typed, which the
// records do not hold before the next UpdateData.
double CX730DisplacerPage::ReadControlNumber(int ctrlId)
{
    CString text;
    if (HasWindow())
        GetDlgItemText(ctrlId, text);
    else
        text = ShownText(ctrlId);
    return xd::ReadNumber(text.GetString());
}

// If the inputs give no volume, the last one stays in the record and on the screen.
void CX730DisplacerPage::UpdateDisplacerVolume()
{
    float volume = 0.0f;
    if (!xd::Volume(ReadControlNumber(kDiameter), ReadControlNumber(kLength), volume))
        return;
    // The record is set along with the control because UpdateDocument stores from it and a
    // calculation without a window reads it.
    m_records[rowVolume].SetFloatValue(volume);
    SetControlText(kVolume, Number(volume));
}

// Takes the measuring length as all of the displacer above the lower range point: length 1500 and
// lower range point 200 give 1300. Setting the text runs OnChangeMeasuringLength, which brings the
// upper range point up to date.
void CX730DisplacerPage::UpdateMeasuringLength()
{
    const double length = ReadControlNumber(kLength) - ReadControlNumber(kLowerRangePoint);
    if (xd::FiniteAsFloat(length))
        SetControlText(kMeasuringLength, Number(length));
}

void CX730DisplacerPage::UpdateUpperRangePoint()
{
    const xd::RangePoint point = xd::UpperRangePoint(ReadControlNumber(kLowerRangePoint),
                                                     ReadControlNumber(kMeasuringLength), ReadControlNumber(kLength));
    if (!point.finite)
        return;
    SetControlText(kUpperRangePoint, Number(point.value));
    // Red marks a point past the end of the displacer; the value is still shown.
    if (m_ctlUpperRangePoint.m_hWnd)
        m_ctlUpperRangePoint.SetTextColor(point.pastTheEnd ? xd::kRed : xd::kBlack);
}

// Also yields the reference force, which has no control and is kept only in the member for
// UpdateRangeForces and the notification.
void CX730DisplacerPage::UpdateWeightForce()
{
    if (!xd::WeightForces(ReadControlNumber(kWeight), ReadControlNumber(kGravity), ReadControlNumber(kUpperDensity),
                          ReadControlNumber(kVolume), m_fWeightForce, m_fReferenceForce))
        return;
    // UpdateRangeForces reads this text back, so the weight force has to be shown before the range
    // forces are calculated.
    SetControlText(kWeightForce, Number(m_fWeightForce));
}

// Calculates and shows both forces, then checks them against the weight limits. The marks it
// leaves are input to ShowPlausibilityHint, so handlers call it before they ask for a hint.
void CX730DisplacerPage::UpdateRangeForces()
{
    xd::RangeInputs in;
    in.g = ReadControlNumber(kGravity);
    in.weightForce = ReadControlNumber(kWeightForce);
    in.length = ReadControlNumber(kLength);
    in.volume = ReadControlNumber(kVolume);
    in.lowerDensity = ReadControlNumber(kLowerDensity);
    in.upperDensity = ReadControlNumber(kUpperDensity);
    in.lowerRangePoint = ReadControlNumber(kLowerRangePoint);
    in.measuringLength = ReadControlNumber(kMeasuringLength);
    // The reference force goes in from the last weight calculation and comes back in the result,
    // so the member may change here too.
    const xd::RangeForces forces = xd::ComputeRangeForces(in, m_fReferenceForce);
    m_bRangeForcesComputed = forces.computed;
    m_fReferenceForce = forces.reference;
    m_fLowerRangeForce = forces.lower;
    m_fUpperRangeForce = forces.upper;
    ShowRangeForces();

    // Limits that cannot be read count 0; each failure is shown.
    m_fLowerWeightLimit = 0.0f;
    m_fUpperWeightLimit = 0.0f;
    // Read anew in each calculation, so a limit changed in the document counts from the next entry
    // on.
    Read("LWL", m_fLowerWeightLimit);
    Read("UWL", m_fUpperWeightLimit);
    const xd::WeightBand band = xd::Band(m_fLowerWeightLimit, m_fUpperWeightLimit, in.g);
    const xd::ForceMarks marks = xd::CheckBand(m_fLowerRangeForce, m_fUpperRangeForce, band, m_fMinSpan);
    m_byLowerOut = marks.lowerOut;
    m_byUpperOut = marks.upperOut;
    if (m_ctlLowerForce.m_hWnd)
        m_ctlLowerForce.SetTextColor(marks.lowerColour);
    if (m_ctlUpperForce.m_hWnd)
        m_ctlUpperForce.SetTextColor(marks.upperColour);
}

void CX730DisplacerPage::ShowRangeForces()
{
    if (!m_bRangeForcesComputed) {
        SetControlText(kLowerForce, kNoForce);
        SetControlText(kUpperForce, kNoForce);
        return;
    }
    // Works on copies: the members stay in N, which the band check, the hints and the notification
    // use whatever unit is on the screen.
    double lower = m_fLowerRangeForce, upper = m_fUpperRangeForce;
    if (m_bForcesInKg) {
        // Mass is force divided by gravity: with an effective gravity of 9.81, a force of 19.62 N
        // shows as 2.000 kg.
        const double g = xd::EffectiveGravity(ReadControlNumber(kGravity));
        lower /= g;
        upper /= g;
    }
    SetControlText(kLowerForce, xd::FiniteAsFloat(lower) ? Number(lower) : CString(kNoForce));
    SetControlText(kUpperForce, xd::FiniteAsFloat(upper) ? Number(upper) : CString(kNoForce));
}

// Builds the hint from the control texts and from the forces, marks and limits of the last
// UpdateRangeForces. An id of 0 means nothing to say and clears an earlier hint.
void CX730DisplacerPage::ShowPlausibilityHint(int which)
{
    xd::HintInputs in;
    in.upperDensity = ReadControlNumber(kUpperDensity);
    in.lowerDensity = ReadControlNumber(kLowerDensity);
    in.length = ReadControlNumber(kLength);
    in.lowerRangePoint = ReadControlNumber(kLowerRangePoint);
    in.measuringLength = ReadControlNumber(kMeasuringLength);
    in.lowerOut = m_byLowerOut;
    in.upperOut = m_byUpperOut;
    in.lowerForce = m_fLowerRangeForce;
    in.upperForce = m_fUpperRangeForce;
    in.minimumSpan = m_fMinSpan;
    const UINT id = xd::HintFor(which, in);
    if (id == 0) {
        SetControlText(kHint, "");
        ShowControl(kHintIcon, false);
        return;
    }
    CString text = LoadText(id);
    CString format;
    // A translated text that does not take exactly the four values is shown as it stands.
    if (xd::IsFormattedHint(id) && OrvFDTBase::LoadCheckedFormat(id, "ffff", format)) {
        // The order of the arguments must match the four places in the resource text: both
        // products first, then both limits, upper before lower each time.
        const xd::HintValues v = xd::HintValuesFor(m_fLowerWeightLimit, m_fUpperWeightLimit, ReadControlNumber(kGravity));
        text.Format(format.GetString(), v.upperProduct, v.lowerProduct, v.upperWeightLimit, v.lowerWeightLimit);
    }
    SetControlText(kHint, text);
    ShowControl(kHintIcon, true);
}

// ---- controls ---------------------------------------------------------------------------------

bool CX730DisplacerPage::CheckEntry(int ctrlId)
{
    float value = 0.0f;
    ValidateText(ctrlId, value, 3, 0.0f, 1.0E7f);
    SetElementIcon(ctrlId);
    // Only a rejected entry stops the caller. Typing the old value back counts as accepted, so the
    // results return to it too. The number itself is dropped; the calculation reads the text
    // again.
    return GetCtrlModified(ctrlId) != OrvFDT::elementRejected;
}

void CX730DisplacerPage::OnSelchangeDensityUnit()
{
    int index = 0;
    ValidateCBIndex(kDensityUnit, index);
    SetElementIcon(kDensityUnit);
    // ShowDensityUnit takes the code from the record, so the new selection has to be in there
    // first.
    if (HasWindow())
        UpdateData(TRUE);
    ShowDensityUnit();
}

void CX730DisplacerPage::OnChangeUpperDensity()
{
    if (!CheckEntry(kUpperDensity))
        return;
    UpdateRangeForces();
    ShowPlausibilityHint(0);
}

void CX730DisplacerPage::OnChangeLowerDensity()
{
    if (!CheckEntry(kLowerDensity))
        return;
    UpdateRangeForces();
    ShowPlausibilityHint(1);
}

void CX730DisplacerPage::OnSelchangeDisplacerMaterial()
{
    int index = 0;
    ValidateCBIndex(kMaterial, index);
    SetElementIcon(kMaterial);
    // Needed before the material's code is tested below, which would otherwise still be the
    // previous one.
    if (HasWindow())
        UpdateData(TRUE);
    // A displacer of the user's own: its data are entered anew. Each text set raises the
    // edit's change handler, so marks, forces and hints follow.
    if (AutoRange() || m_records[rowMaterial].GetCode() != kUserDefinedMaterial)
        return;
    // The order matters: zeroing the length can recalculate the measuring length from a lower
    // range point not yet zeroed, for example 0 - 200 = -200. The measuring length comes last, so
    // 0 is what remains.
    for (Row row : kZeroedByUserMaterial) {
        m_records[row].SetFloatValue(0.0f);
        SetControlText(m_records[row].GetCtrlId(), Number(0.0));
    }
}

void CX730DisplacerPage::OnChangeDisplacerLength()
{
    if (!CheckEntry(kLength))
        return;
    // The volume comes first because the range forces read it. UpdateMeasuringLength runs the
    // measuring length's handler with its own hint, so the hint for the length is set last and is
    // the one that stays.
    UpdateDisplacerVolume();
    UpdateMeasuringLength();
    UpdateRangeForces();
    ShowPlausibilityHint(2);
}

void CX730DisplacerPage::OnChangeDisplacerDiameter()
{
    if (!CheckEntry(kDiameter))
        return;
    UpdateDisplacerVolume();
    UpdateRangeForces();
    ShowPlausibilityHint(3);
}

void CX730DisplacerPage::OnChangeDisplacerWeight()
{
    if (!CheckEntry(kWeight))
        return;
    // Must precede the range forces, which take the weight force from its control and the
    // reference force from the member.
    UpdateWeightForce();
    UpdateRangeForces();
    ShowPlausibilityHint(4);
}

void CX730DisplacerPage::OnChangeLowerRangePoint()
{
    if (!CheckEntry(kLowerRangePoint))
        return;
    // The measuring length is kept as entered, so it is the upper range point that moves with the
    // lower one.
    UpdateUpperRangePoint();
    UpdateRangeForces();
    ShowPlausibilityHint(5);
}

void CX730DisplacerPage::OnChangeMeasuringLength()
{
    if (!CheckEntry(kMeasuringLength))
        return;
    UpdateUpperRangePoint();
    UpdateRangeForces();
    ShowPlausibilityHint(6);
}

void CX730DisplacerPage::OnChangeGravity()
{
    // Checked straight into the member, as gravity has no record: five decimals, 8 to 10. This
    // runs on each keystroke, and a rejected intermediate text is marked but starts no
    // calculation.
    ValidateText(kGravity, m_fGravity, 5, 8.0f, 10.0f);
    SetElementIcon(kGravity);
    if (GetCtrlModified(kGravity) == OrvFDT::elementRejected)
        return;
    UpdateWeightForce();
    UpdateRangeForces();
}

void CX730DisplacerPage::OnChangeSuspensionLength()
{
    float value = 0.0f;
    // May be negative, unlike the other lengths, and takes two decimals. No calculation on this
    // page uses it, so it is only checked and marked.
    ValidateText(kSuspensionLength, value, 2, -1.0E7f, 1.0E7f);
    SetElementIcon(kSuspensionLength);
}

void CX730DisplacerPage::OnChangeDisplacerCode()
{
    // The permitted length depends on the protocol, so it is asked for at each change.
    ValidateText(kCode, m_strCode, GetDoc()->GetProtocolParamLength(MESSAGE_LENGTH), true);
    SetElementIcon(kCode);
    // The engineer's own code is written even where the device's could not be read.
    if (GetCtrlModified(kCode) == OrvFDT::elementChanged)
        m_bCodeKnown = true;
}

// Empty because the volume is set only by the program, and the handlers that set it carry on with
// the dependent forces themselves.
void CX730DisplacerPage::OnChangeDisplacerVolume() {}

void CX730DisplacerPage::SetForceUnits(const char* unit)
{
    SetControlText(kLowerForceUnit, unit);
    SetControlText(kUpperForceUnit, unit);
}

void CX730DisplacerPage::OnSetfocusLowerRangeForce()
{
    // Set before ShowRangeForces, which chooses the unit by it.
    m_bForcesInKg = true;
    ShowRangeForces();
    SetForceUnits("kg");
}

// One flag serves both edits, so both switch to kg whichever has the focus.
void CX730DisplacerPage::OnSetfocusUpperRangeForce() { OnSetfocusLowerRangeForce(); }

// When the focus moves from one force edit to the other, this runs first and the set-focus handler
// after it, so the display ends in kg again.
void CX730DisplacerPage::OnKillfocusLowerRangeForce()
{
    m_bForcesInKg = false;
    ShowRangeForces();
    SetForceUnits("N");
}

void CX730DisplacerPage::OnKillfocusUpperRangeForce() { OnKillfocusLowerRangeForce(); }

// ---- painting ---------------------------------------------------------------------------------

void CX730DisplacerPage::OnPaint()
{
    CX730ConfigPage::OnPaint();
    CWnd* anchor = HasWindow() ? GetDlgItem(kPictureAnchor) : nullptr;
    if (!anchor)
        return;
    // A hidden window keeps its rectangle, so the place can still be read below.
    anchor->ShowWindow(SW_HIDE);
    CRect place, page;
    anchor->GetWindowRect(&place);
    GetWindowRect(&page);
    // Turns screen coordinates into those of the page: an anchor at (500, 300) on a page at (450,
    // 220) gives (50, 80).
    place.OffsetRect(-page.left, -page.top);
    // The base class has already handled the paint message, so the picture goes on top through a
    // DC of its own, which must be released.
    if (CDC* dc = GetDC()) {
        m_bmpDisplacer.DrawTransparent(dc, place.left, place.top, place.Width(), place.Height());
        ReleaseDC(dc);
    }
}

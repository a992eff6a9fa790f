// The two sensor pages on their parameter tables: the records' exchange with the page's forced
// mode, the fill and apply on the page's own patched table, the element table, the block-mode
// gate of the measuring task and the notifications of the main presentation object.
#include "dtm/pages/X730SensorPage.h"

#include "dtm/core/QLM730POOCX.h"
#include "framework/po/dtmpo.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/ddx.h"

namespace {

using R = CDisplayCtrlRecord;

constexpr int kPageState = 4348;
constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";
// The upper limit is accepted from minus to plus ten million; OnChangeUpperSensorLimit passes this
// bound with both signs.
constexpr float kLimitBound = 1.0e7f;

}  // namespace

// A host of another type leaves m_pPO null through the dynamic_cast, and the change handlers then
// skip their notification. The editable flag decides only the forced mode: no forcing when set,
// read-only otherwise. ModeOfRow exempts the measuring task from it.
CX730SensorPage::CX730SensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable, UINT dlgId,
                                 const PageDescriptorRow* table, int firstIcon)
    : CX730ConfigPage(doc, dlgId),
      m_rows(table),
      m_pPO(dynamic_cast<QLM730POOCX*>(host)),
      m_bKeepLimit(0),
      m_nForcedMode(editable ? R::kNoForcedMode : R::modeReadOnly),
      m_nFirstIcon(firstIcon)
{
    // Patching comes before registering because RegisterTokenLists takes its parameter names and
    // list ids from these rows.
    m_rows.PatchProtocol(doc);
    RegisterTokenLists();
}

CX730SensorPage::~CX730SensorPage() = default;

// Without a document or its presentation object nothing is registered, and no later call in this
// class makes up for it.
void CX730SensorPage::RegisterTokenLists()
{
    OrvFDT::DTMPO* po = GetDoc() ? GetDoc()->GetPO() : nullptr;
    if (!po)
        return;
    for (int row : {rowMeasuringTask, rowLimitUnit})
        po->SetParameterTokenString(m_rows[row].GetParamName(), LoadText(static_cast<UINT>(m_rows[row].GetListId())));
}

int CX730SensorPage::SensorCode() const { return GetDoc() ? GetDoc()->m_nSensorCode : 0; }

// Every row goes through the exchange with the sensor code and its own mode, so mode and value of
// a control are settled in one pass. Without a document the code is 0.
void CX730SensorPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    const int code = SensorCode();
    for (int i = 0; i < m_rows.GetSize(); ++i)
        m_rows[i].Exchange(pDX, code, ModeOfRow(i));
}

void CX730SensorPage::SetValues()
{
    m_rows.PatchProtocol(GetDoc());
    const int code = SensorCode();
    // Once SetUpperSensorLimit has set m_bKeepLimit, the limit row is left out of the fill.
    // Loading it would replace the given limit with the document's value.
    for (int i = 0; i < m_rows.GetSize(); ++i)
        if (i != rowUpperLimit || !m_bKeepLimit)
            m_rows[i].LoadValue(code, GetDoc());
    ShowMembers();
}

// With a window, the controls are first read into the records through DoDataExchange. Without one,
// the records still hold what the last fill or SetUpperSensorLimit put there, and those values are
// used.
void CX730SensorPage::UpdateDocument()
{
    if (HasWindow())
        UpdateData(TRUE);
    m_rows.PatchProtocol(GetDoc());
    const int code = SensorCode();
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        // A page whose window was never made writes what it would have made editable.
        m_rows[i].SettleMode(code, ModeOfRow(i));
        m_rows[i].StoreValue(code, GetDoc());
    }
}

void CX730SensorPage::ResetPageParamIcon()
{
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        const R& r = m_rows[i];
        // A float row is compared by its value, all other kinds by the index of their selection,
        // not by the code behind it.
        const CComVariant reference =
            r.GetKind() == R::kindFloat ? CComVariant(r.GetFloatValue()) : CComVariant(static_cast<int>(r.GetCurSel()));
        // Icon gives rows 2 and 3 the same mark: with a first icon of 3290, rows 0 to 4 take 3290,
        // 3291, 3292, 3292 and 3293.
        AddElement(r.GetCtrlId(), Icon(i), reference, r.GetParamName());
    }
    ResetElementIcon(0);
}

BOOL CX730SensorPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    // This follows the base class call, so the block-mode result has the last word on whether the
    // measuring task can be used. A page state of 0 disables the control.
    EnableControl(Ctrl(rowMeasuringTask), GetPageState(kPageState, kBlockModes) != 0);
    return result;
}

void CX730SensorPage::SetUpperSensorLimit(float upperLimit, float lowerLimit)
{
    (void)lowerLimit;
    // Record and flag are set before the window test, so a limit given to a page without a window
    // is kept and shown by a later exchange.
    m_rows[rowUpperLimit].SetFloatValue(upperLimit);
    m_bKeepLimit = 1;
    if (!HasWindow())
        return;
    ShowMembers();
    // The page's own exchange raises no change handler: the limit is checked and marked
    // against its reference here.
    OnChangeUpperSensorLimit();
}

// ---- edits ----------------------------------------------------------------------------------

void CX730SensorPage::OnSelchangeSensorType()
{
    // The index only receives the result of the check and is not used further. The selection
    // reaches the record through UpdateData below.
    int index = -1;
    ValidateCBIndex(Ctrl(rowSensorType), index);
    SetElementIcon(Ctrl(rowSensorType));
    if (HasWindow())
        UpdateData(TRUE);
    // The code is read after UpdateData; before it, the record would still hold the previous
    // selection.
    if (m_pPO)
        m_pPO->OnSensorTypeChanged(m_rows[rowSensorType].GetCode());
}

void CX730SensorPage::OnSelchangeMeasuringTask()
{
    int index = -1;
    ValidateCBIndex(Ctrl(rowMeasuringTask), index);
    SetElementIcon(Ctrl(rowMeasuringTask));
    if (HasWindow())
        UpdateData(TRUE);
    const R& task = m_rows[rowMeasuringTask];
    // The record's kind decides where the task code comes from: a row of kind kindIntCode holds it
    // as its integer value, the others give it through GetCode.
    if (m_pPO)
        m_pPO->OnMeasuringTaskChanged(task.GetKind() == R::kindIntCode ? task.GetIntValue() : task.GetCode());
}

void CX730SensorPage::OnChangeUpperSensorLimit()
{
    // The checked number stays local. The record takes the entry at the next exchange that reads
    // the controls, for example in UpdateDocument.
    float limit = 0.0f;
    ValidateText(Ctrl(rowUpperLimit), limit, 3, -kLimitBound, kLimitBound);
    // Limit and unit share one icon, so both controls are passed together; OnSelchangeUslUnit does
    // the same in reverse order.
    SetElementsIcon(Ctrl(rowUpperLimit), Ctrl(rowLimitUnit));
}

void CX730SensorPage::OnSelchangeUslUnit()
{
    int index = -1;
    ValidateCBIndex(Ctrl(rowLimitUnit), index);
    SetElementsIcon(Ctrl(rowLimitUnit), Ctrl(rowUpperLimit));
}

// Finds the row by its control id, starting after the four fixed rows. An id that belongs to no
// row passes through without effect.
void CX730SensorPage::OnSelchangeConstruction(UINT ctrlId)
{
    // The range of the construction combos also holds their labels and icons.
    for (int i = rowFirstConstruction; i < m_rows.GetSize(); ++i)
        if (Ctrl(i) == static_cast<int>(ctrlId)) {
            int index = -1;
            ValidateCBIndex(Ctrl(i), index);
            SetElementIcon(Ctrl(i));
        }
}

// ---- the two variants ---------------------------------------------------------------------------

CX730SASensorPage::CX730SASensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable)
    : CX730SensorPage(doc, host, editable, kDialogId, g_SASensorPageTable, 3290)
{
}

// The handlers reach their controls through Ctrl(row) and not through these numbers, so each id
// here must agree with the control id in g_SASensorPageTable. A new construction combo also needs
// an id inside the range.
BEGIN_MESSAGE_MAP(CX730SASensorPage, CX730SensorPage)
    ON_CBN_SELCHANGE(3654, &CX730SASensorPage::OnSelchangeSensorType)
    ON_CBN_SELCHANGE(3656, &CX730SASensorPage::OnSelchangeMeasuringTask)
    ON_EN_CHANGE(3658, &CX730SASensorPage::OnChangeUpperSensorLimit)
    ON_CBN_SELCHANGE(3733, &CX730SASensorPage::OnSelchangeUslUnit)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 3660, 3668, &CX730SASensorPage::OnSelchangeConstruction)
END_MESSAGE_MAP()

CX730SBSensorPage::CX730SBSensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable)
    : CX730SensorPage(doc, host, editable, kDialogId, g_SBSensorPageTable, 3303)
{
}

// The same handlers serve this variant with the ids of g_SBSensorPageTable. Its icons start at
// 3303, so limit and unit share 3305 and the first construction row takes 3306.
BEGIN_MESSAGE_MAP(CX730SBSensorPage, CX730SensorPage)
    ON_CBN_SELCHANGE(3690, &CX730SBSensorPage::OnSelchangeSensorType)
    ON_CBN_SELCHANGE(3692, &CX730SBSensorPage::OnSelchangeMeasuringTask)
    ON_EN_CHANGE(3694, &CX730SBSensorPage::OnChangeUpperSensorLimit)
    ON_CBN_SELCHANGE(3734, &CX730SBSensorPage::OnSelchangeUslUnit)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 3696, 3706, &CX730SBSensorPage::OnSelchangeConstruction)
END_MESSAGE_MAP()

// The three page tables, their protocol patch and the record of a row: document read and
// write, control set-up and data exchange.
#include "dtm/pages/X730ParamTable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/pages/TokenizedComboBox.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/ddx.h"

namespace {

using R = CDisplayCtrlRecord;
// These name the value kind in the third column of the page tables: B for a byte code shown in a
// list box, F for a float typed into an edit field.
constexpr int B = R::kindByteCode;
constexpr int F = R::kindFloat;

}  // namespace

// clang-format off
const PageDescriptorRow g_SASensorPageTable[] = {
    //                  sensor type code: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18
    {"SENPLT",  3654, B, {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0}, 27820},
    {"MEATASK", 3656, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27804},
    {"USL",     3658, F, {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0}, 0},
    {"EGUUSL",  3733, B, {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0}, 27965},
    {"DISHEAD", 3660, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27815},
    {"NPRESS",  3662, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27829},
    {"FLFAC",   3664, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27833},
    {"HEADMAT", 3666, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27832},
    {"TUBEMAT", 3668, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 27831},
    {nullptr, 0, 0, {0}, 0},
};

// The place inside the braces is the sensor type code. For code 10 the eleventh number counts,
// which gives SENPLT mode 2 and MEATASK mode 1. Parameter names recur from the table above with
// other control ids, but no type code has a nonzero mode in both tables.
const PageDescriptorRow g_SBSensorPageTable[] = {
    //                  sensor type code: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18
    {"SENPLT",  3690, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2}, 27820},
    {"MEATASK", 3692, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27804},
    {"USL",     3694, F, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2}, 0},
    {"EGUUSL",  3734, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2}, 27965},
    {"FLTYP",   3696, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27839},
    {"FLFAC",   3698, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27837},
    {"FLMAT",   3700, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27836},
    {"SENIMAT", 3702, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27835},
    {"SEALMAT", 3704, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27838},
    {"SENFF",   3706, B, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 27808},
    {nullptr, 0, 0, {0}, 0},
};

// Type codes 8, 9 and 17 have a nonzero mode in the first three rows only; the other codes in use
// have one in every row.
const PageDescriptorRow g_DisplacerPageTable[] = {
    //                   sensor type code: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18
    {"DENEGU",   3570, B, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1}, 27811},
    {"UPDEN",    3571, F, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1}, 0},
    {"LOWDEN",   3572, F, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1}, 0},
    {"DISMAT",   3722, B, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 27834},
    {"DISLEN",   3724, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"DISVOL",   3726, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"DISWEI",   3422, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"DISPDIAM", 3421, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"SUSPLEN",  3428, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"DISP_LRP", 3425, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {"DISPMLEN", 3427, F, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 0},
    {nullptr, 0, 0, {0}, 0},
};
// clang-format on

int CountTableRows(const PageDescriptorRow* table)
{
    int n = 0;
    // The row with the null name ends the count and is not part of it. A null table counts as
    // empty.
    while (table && table[n].pszParamName)
        ++n;
    return n;
}

namespace {

// The rows whose codes travel as int with their own lists under FOUNDATION Fieldbus H1.
struct ProtocolRow {
    const char* name;
    UINT hartList;
    UINT fieldbusList;
};
// A name listed here must match the table's spelling exactly, as the patch finds its rows by
// string comparison.
constexpr ProtocolRow kProtocolRows[] = {
    {"MEATASK", 27804, 27803},
    {"EGUUSL", 27965, 27968},
    {"DENEGU", 27811, 28566},
};

}  // namespace

// Sets kind and list id for both protocols, so patching the same rows again for the other one
// restores them. It has to run before values are loaded and controls are bound: the kind decides
// which member holds the value, and a box is filled from the list id only when it is set up.
void PatchTableForProtocol(PageDescriptorRow* rows, bool fieldbus)
{
    for (PageDescriptorRow* row = rows; row && row->pszParamName; ++row)
        for (const ProtocolRow& p : kProtocolRows)
            if (std::strcmp(row->pszParamName, p.name) == 0) {
                // With fieldbus set, MEATASK becomes an int code with list 27803; without it, a
                // byte code with list 27804.
                row->nKind = fieldbus ? R::kindIntCode : R::kindByteCode;
                row->nListId = static_cast<int>(fieldbus ? p.fieldbusList : p.hartList);
            }
}

// ---- CDisplayCtrlRecord ---------------------------------------------------------------------

CDisplayCtrlRecord::CDisplayCtrlRecord()
    : m_pRow(nullptr), m_nCode(0), m_nValue(0), m_fValue(0.0f), m_pCtrl(nullptr), m_nMode(modeEditable)
{
}

// The record owns the control object that Exchange created for it.
CDisplayCtrlRecord::~CDisplayCtrlRecord() { DeleteControl(); }

const char* CDisplayCtrlRecord::GetParamName() const { return m_pRow ? m_pRow->pszParamName : nullptr; }
int CDisplayCtrlRecord::GetCtrlId() const { return m_pRow ? m_pRow->nCtrlId : 0; }
int CDisplayCtrlRecord::GetKind() const { return m_pRow ? m_pRow->nKind : 0; }
int CDisplayCtrlRecord::GetListId() const { return m_pRow ? m_pRow->nListId : 0; }

// The range check guards the index into the mode array. An unknown sensor type, or a record
// without a row, counts as not applicable.
int CDisplayCtrlRecord::GetModeFor(int code) const
{
    if (!m_pRow || code < 0 || code >= kTableSensorCodes)
        return modeNotApplicable;
    return m_pRow->nModes[code];
}

bool CDisplayCtrlRecord::IsComboRow() const { return GetKind() == kindByteCode || GetKind() == kindIntCode; }

// A forced mode replaces the row's own mode, except that a row which does not apply to the sensor
// type stays that way. Forcing can therefore never open a field the sensor lacks.
int CDisplayCtrlRecord::EffectiveMode(int code, int forcedMode) const
{
    const int own = GetModeFor(code);
    return forcedMode != kNoForcedMode && own != modeNotApplicable ? forcedMode : own;
}

// Gives a record without a control its mode, so that StoreValue can decide without a window. Once
// a control is bound, SetupControl sets the mode together with the control's state, and this call
// changes nothing.
void CDisplayCtrlRecord::SettleMode(int code, int forcedMode)
{
    if (!m_pCtrl)
        m_nMode = EffectiveMode(code, forcedMode);
}

// Reads the parameter with the type its kind asks for. When it returns false, the record keeps the
// value it had.
bool CDisplayCtrlRecord::LoadValue(int code, OrvFDT::FDTXmtrDoc* doc)
{
    if (!doc || !AppliesTo(code))
        return false;
    const char* name = GetParamName();
    switch (GetKind()) {
    case kindByteCode: {
        BYTE v = 0;
        if (!doc->GetVariable(name, &v))
            return false;
        m_nCode = v;
        return true;
    }
    case kindIntCode:
    case kindInt: {
        int v = 0;
        if (!doc->GetVariable(name, &v))
            return false;
        m_nValue = v;
        return true;
    }
    case kindFloat: {
        float v = 0.0f;
        if (!doc->GetVariable(name, &v))
            return false;
        m_fValue = v;
        return true;
    }
    default:
        return false;
    }
}

// The mode settled last decides here, not the code passed in. A new record starts as editable, so
// SettleMode or SetupControl must have run for the current sensor type before this is called.
bool CDisplayCtrlRecord::StoreValue(int code, OrvFDT::FDTXmtrDoc* doc)
{
    (void)code;
    if (!doc || m_nMode != modeEditable)
        return false;
    const char* name = GetParamName();
    switch (GetKind()) {
    case kindByteCode: return doc->SetVariable(name, static_cast<BYTE>(m_nCode));
    case kindIntCode:
    case kindInt: return doc->SetVariable(name, static_cast<int>(m_nValue));
    case kindFloat: return doc->SetVariable(name, static_cast<float>(m_fValue));
    default: return false;
    }
}

void CDisplayCtrlRecord::SetupControl(int code, int forcedMode)
{
    if (!m_pCtrl)
        return;
    const bool combo = IsComboRow();
    if (combo) {
        auto* box = static_cast<CTokenizedComboBox*>(m_pCtrl);
        box->Initialize(static_cast<UINT>(GetListId()));
        // The extra item is added after the list is filled, and selected. Exchange leaves the
        // selection alone for such a row, so the text stays visible.
        if (!AppliesTo(code)) {
            CString text;
            if (!text.LoadString(kNotApplicableText))
                text.Empty();
            const int position = box->AddString(text);
            if (position >= 0)
                box->SetCurSel(position);
        }
    }
    m_nMode = EffectiveMode(code, forcedMode);
    switch (m_nMode) {
    case modeEditable:
        m_pCtrl->EnableWindow(TRUE);
        break;
    case modeReadOnly:
        if (combo) {
            // Disabling the box keeps its list from being opened. Its edit child is then enabled
            // again as read-only, so the text is not drawn greyed. A box style without an edit
            // child simply stays disabled.
            m_pCtrl->EnableWindow(FALSE);
            if (CWnd* edit = m_pCtrl->GetWindow(GW_CHILD)) {
                edit->EnableWindow(TRUE);
                edit->SendMessage(EM_SETREADONLY, TRUE, 0);
            }
        } else {
            m_pCtrl->EnableWindow(TRUE);
            m_pCtrl->SendMessage(EM_SETREADONLY, TRUE, 0);
        }
        break;
    default:
        m_pCtrl->EnableWindow(FALSE);
        break;
    }
}

void CDisplayCtrlRecord::ShowCode(CTokenizedComboBox& box, UINT code)
{
    // A code the list lacks shows no item: the item left selected from an earlier value would
    // show, and on saving give, a value the device does not hold.
    const int position = box.SetCurCodeSel(code);
    if (position >= box.GetCount())
        box.SetCurSel(-1);
}

// The first call with a live window binds the control and sets it up; after that, each call either
// shows the record's value or reads it back. Without a window nothing happens, and the result is 1
// in every case.
int CDisplayCtrlRecord::Exchange(CDataExchange* pDX, int code, int forcedMode)
{
    if (!pDX || !pDX->m_pDlgWnd || !pDX->m_pDlgWnd->m_hWnd)
        return 1;
    if (!m_pCtrl) {
        // Bound once: a template without the control throws from DDX_Control and the object
        // goes with the exception.
        std::unique_ptr<CWnd> ctrl;
        if (IsComboRow())
            ctrl = std::make_unique<CTokenizedComboBox>();
        else
            ctrl = std::make_unique<CEdit>();
        DDX_Control(pDX, GetCtrlId(), *ctrl);
        m_pCtrl = ctrl.release();
        // The list must be filled before a code can be selected below. This runs only on binding,
        // so a later change of sensor type or forced mode does not reach the control through
        // Exchange.
        SetupControl(code, forcedMode);
    }
    // The cast holds after a protocol patch too, because the patch only switches between the two
    // code kinds and both use a box.
    auto* box = IsComboRow() ? static_cast<CTokenizedComboBox*>(m_pCtrl) : nullptr;
    if (!pDX->m_bSaveAndValidate) {
        // A box whose row does not apply keeps showing the not-applicable item, even where its
        // list has an item for the value the record holds.
        if (box && !AppliesTo(code))
            return 1;
        CString text;
        switch (GetKind()) {
        case kindByteCode: ShowCode(*box, m_nCode); break;
        case kindIntCode:
            // A code below zero (not set) leaves the selection as it is.
            if (m_nValue >= 0)
                ShowCode(*box, static_cast<UINT>(m_nValue));
            break;
        case kindFloat:
            text.Format("%.3f", static_cast<double>(m_fValue));
            m_pCtrl->SetWindowText(text);
            break;
        case kindInt:
            text.Format("%d", m_nValue);
            m_pCtrl->SetWindowText(text);
            break;
        default: break;
        }
        return 1;
    }
    // Read-only and not-applicable fields are never read back, so the record keeps its loaded
    // value and not the text on display.
    if (m_nMode != modeEditable)
        return 1;
    CString text;
    switch (GetKind()) {
    case kindByteCode:
    case kindIntCode: {
        // A box without a selection (a device code its list lacks) keeps the record's value.
        const int selected = box->GetCurSel() < 0 ? -1 : box->GetCurCode();
        if (selected == -1)
            break;
        if (GetKind() == kindByteCode)
            m_nCode = static_cast<BYTE>(selected & 0xFF);
        else
            m_nValue = selected;
        break;
    }
    case kindFloat: {
        m_pCtrl->GetWindowText(text);
        // A text no float can hold ("1e39", "inf", "nan") keeps the record's value.
        const double value = std::atof(text.GetString());
        // The limit is tested on the double, before the conversion to float. Text without a
        // leading number, an empty field included, reads as 0 and is taken.
        if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max())
            m_fValue = static_cast<float>(value);
        break;
    }
    case kindInt: {
        m_pCtrl->GetWindowText(text);
        // atoi reads as far as it can; one beyond int keeps the record's value.
        errno = 0;
        // strtol sets errno on overflow but never clears it, hence the reset before. The int
        // limits matter where long is wider than int. "12abc" gives 12.
        const long value = std::strtol(text.GetString(), nullptr, 10);
        if (errno != ERANGE && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            m_nValue = static_cast<int>(value);
        break;
    }
    default: break;
    }
    return 1;
}

int CDisplayCtrlRecord::GetCurSel() const
{
    if (!IsComboRow() || !m_pCtrl || !m_pCtrl->m_hWnd)
        return -1;
    return static_cast<const CComboBox*>(m_pCtrl)->GetCurSel();
}

// With the pointer cleared, a second call does no harm and the next Exchange binds and sets up a
// new control.
void CDisplayCtrlRecord::DeleteControl()
{
    delete m_pCtrl;
    m_pCtrl = nullptr;
}

// ---- CDisplayCtrlTable ------------------------------------------------------------------------

CDisplayCtrlTable::CDisplayCtrlTable(const PageDescriptorRow* sharedTable)
{
    const int n = CountTableRows(sharedTable);
    // The table works on its own copy of the rows, so a protocol patch leaves the shared table as
    // it was.
    m_rows.assign(sharedTable, sharedTable + n);
    // The copy above stops short of the end row, which the patch loop needs in order to stop.
    m_rows.push_back(PageDescriptorRow{nullptr, 0, 0, {0}, 0});
    m_records.SetSize(n);
    // Each record points into m_rows, so that vector must not grow or be reassigned afterwards. In
    // return, a patch of the rows shows in the records at once.
    for (int i = 0; i < n; ++i)
        m_records[i].SetRow(&m_rows[static_cast<size_t>(i)]);
}

// Names are compared with case. An unknown or null name gives null, which the caller has to check.
CDisplayCtrlRecord* CDisplayCtrlTable::Find(const char* paramName)
{
    for (int i = 0; i < GetSize(); ++i)
        if (paramName && std::strcmp(m_records[i].GetParamName(), paramName) == 0)
            return &m_records[i];
    return nullptr;
}

void CDisplayCtrlTable::PatchProtocol(OrvFDT::FDTXmtrDoc* doc)
{
    // Without a document the rows get the HART kinds and lists.
    PatchTableForProtocol(m_rows.data(), doc && doc->IsRunningWithFFh1());
}

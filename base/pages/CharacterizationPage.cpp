/*
 * Keeps a curve's points as texts in two parallel arrays, shows them in a list and runs the add,
 * modify and delete steps, with virtual hooks for the numeric curve. Selecting a row goes through
 * EditValues, which loads the edit fields; typing there goes through OnValueChange, which offers
 * the buttons. OnAdd checks with AddAllowed and then changes curve, texts and list in AddAt;
 * OnModify is a delete followed by an add, with a way back. The hooks and these steps share
 * m_nActionPos, the row being worked on, and the entered texts. Arrays, list rows and
 * m_nPointCount have to change together.
 */
#include "base/pages/CharacterizationPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr UINT kDialogId = 281;

constexpr UINT kAdd = 2155;
constexpr UINT kModify = 2156;
constexpr UINT kDelete = 2157;
constexpr UINT kCurveType = 2159;
constexpr UINT kPointCount = 2162;
constexpr UINT kEditY = 2165;
constexpr UINT kEditX = 2166;
constexpr UINT kSpinX = 2168;
constexpr UINT kSpinY = 2170;
constexpr UINT kPoints = 2180;
constexpr UINT kLoad = 2243;
constexpr UINT kSave = 2244;

// Texts of the satellite.
constexpr UINT kIdsTitleX = 34492;
constexpr UINT kIdsTitleY = 34493;
constexpr UINT kIdsTableFull = 34514;
constexpr UINT kIdsPointExists = 34515;  // %1: the entered X
constexpr UINT kIdsValueRejected = 34667;

// Copies at most size - 1 characters and ends the text.
void CopyText(char* to, size_t size, const char* from)
{
    // The size must be at least 1, since size - 1 is unsigned. With a size of 10, "1234.56789" is
    // cut to "1234.5678".
    const size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

CString WithoutLeadingBlanks(CString text)
{
    text.TrimLeft();
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCharacterizationPage, OrvFDT::DTMPOPropertyPage)
    ON_MESSAGE(WM_VSCROLL, &CCharacterizationPage::OnVScroll)
    ON_NOTIFY(LVN_ITEMCHANGED, kPoints, &CCharacterizationPage::EditValues)
    ON_EN_CHANGE(kEditX, &CCharacterizationPage::OnValueChange)
    ON_EN_CHANGE(kEditY, &CCharacterizationPage::OnValueChange)
    // Through the virtual table: a deriving page's override receives the click.
    ON_BN_CLICKED(kAdd, &CCharacterizationPage::OnAdd)
    ON_BN_CLICKED(kModify, &CCharacterizationPage::OnModify)
    ON_BN_CLICKED(kDelete, &CCharacterizationPage::OnDelete)
    ON_BN_CLICKED(kLoad, &CCharacterizationPage::OnLoad)
    ON_BN_CLICKED(kSave, &CCharacterizationPage::OnSave)
END_MESSAGE_MAP()

CCharacterizationPage::CCharacterizationPage(OrvFDT::FDTXmtrDoc* doc, short maxPoints, short minPoints)
    : DTMPOPropertyPage(doc, kDialogId, 0),
      m_nMaxPoints(std::clamp<int>(maxPoints, 0, kTablePoints)),
      m_nMinPoints(std::clamp<int>(minPoints, 0, kTablePoints))
{
    // Starts from the clamped maximum: a constructor argument of 100 gives 64, a negative one
    // gives 0.
    m_nAddLimit = m_nMaxPoints;
}

CCharacterizationPage::~CCharacterizationPage() = default;

void CCharacterizationPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, kPoints, m_lcPoints);
    DDX_Control(pDX, kSpinX, m_spinX);
    DDX_Control(pDX, kEditX, m_editX);
    DDX_Control(pDX, kSpinY, m_spinY);
    DDX_Control(pDX, kEditY, m_editY);
    DDX_Control(pDX, kAdd, m_btnAdd);
    DDX_Control(pDX, kModify, m_btnModify);
    DDX_Control(pDX, kDelete, m_btnDelete);
    DDX_Control(pDX, kLoad, m_btnLoad);
    DDX_Control(pDX, kSave, m_btnSave);
    // The count travels both ways: a save reads it back from the field, so the field has to show
    // the current count before UpdateData(TRUE) runs.
    DDX_Text(pDX, kPointCount, m_nPointCount);
    DDX_Text(pDX, kEditX, m_strXEdit);
    DDX_Text(pDX, kEditY, m_strYEdit);
    DDX_Control(pDX, kCurveType, m_cbCurveType);
    // The curve type is exchanged as a code, not as a list index, because EnableCustomCurveCtrl
    // compares it with m_nCustomCurveCode.
    if (pDX->m_bSaveAndValidate)
        m_nCurveType = m_cbCurveType.GetCurCode();
    else
        m_cbCurveType.SetCurCodeSel(static_cast<UINT>(m_nCurveType));
}

// Sets up no columns, spins or custom code and leaves m_bInitialised FALSE; the overload with the
// code does that.
BOOL CCharacterizationPage::OnInitDialog() { return DTMPOPropertyPage::OnInitDialog(); }

BOOL CCharacterizationPage::OnInitDialog(BYTE customCurveCode)
{
    // Attaches the control members through DoDataExchange, so it has to precede every use of the
    // list and the spins below.
    const BOOL result = CDialog::OnInitDialog();
    m_nCustomCurveCode = customCurveCode;

    CRect list;
    m_lcPoints.GetWindowRect(&list);
    // Two equal columns, with 20 held back from the list's width: a list 220 wide gets columns of
    // 100.
    const int width = (list.Width() - 20) / 2;
    CString title;
    title.LoadString(kIdsTitleX);
    m_lcPoints.InsertColumn(0, title, LVCFMT_LEFT, width);
    title.Empty();
    title.LoadString(kIdsTitleY);
    m_lcPoints.InsertColumn(1, title, LVCFMT_LEFT, width);
    FillTable();

    m_spinX.SetBuddy(&m_editX);
    // The spins count in whole numbers, so a fractional limit loses its fraction here.
    m_spinX.SetRange32(static_cast<int>(m_fXLower), static_cast<int>(m_fXUpper));
    m_spinX.SetBase(10);
    m_spinY.SetBuddy(&m_editY);
    m_spinY.SetRange32(static_cast<int>(m_fYLower), static_cast<int>(m_fYUpper));
    m_spinY.SetBase(10);

    // Needs m_nCustomCurveCode and the filled rows, since it selects row 0 for a custom curve.
    EnableCustomCurveCtrl();
    m_bInitialised = TRUE;
    return result;
}

void CCharacterizationPage::SetValues()
{
    // Before the opening has finished there are no columns to fill, and without a window there is
    // no list.
    if (!m_bInitialised || !m_hWnd)
        return;
    FillTable();
    UpdateData(FALSE);
}

void CCharacterizationPage::UpdateDocument()
{
    if (m_hWnd)
        UpdateData(TRUE);
}

void CCharacterizationPage::FillTable()
{
    // Rebuilds all rows from the text arrays, so row i shows point i. The count must not exceed
    // kTablePoints.
    m_lcPoints.DeleteAllItems();
    for (int i = 0; i < m_nPointCount; ++i) {
        const int row = m_lcPoints.InsertItem(i, m_szXText[i]);
        m_lcPoints.SetItemText(row, 1, m_szYText[i]);
    }
}

// ---- hooks: the base has no curve ------------------------------------------------------------

int CCharacterizationPage::FindEntry() { return 0; }
void CCharacterizationPage::InsertEntry() {}
void CCharacterizationPage::DeleteEntry() {}
// The zero makes AddAllowed refuse every point, so a deriving page has to override this before
// anything can be added. ValidModifyValue does the same for OnModify.
int CCharacterizationPage::ValidAddValue() { return 0; }
int CCharacterizationPage::ValidModifyValue() { return 0; }
void CCharacterizationPage::OnLoad() {}
void CCharacterizationPage::OnSave() {}

// ---- enabling -------------------------------------------------------------------------------

void CCharacterizationPage::ClearSelectionMarks()
{
    if (m_nSelectedRow >= 0)
        m_lcPoints.SetItemState(m_nSelectedRow, 0, LVIS_DROPHILITED);
    // Without this style the list stops showing its selection once it loses the focus; EditValues
    // sets it again when a row is chosen.
    m_lcPoints.ModifyStyle(LVS_SHOWSELALWAYS, 0);
}

void CCharacterizationPage::SelectRow(int row)
{
    // Sets both states in one call because EditValues accepts a row only when a notification
    // carries both. The change therefore also loads the row's point into the edit fields.
    m_lcPoints.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lcPoints.SetFocus();
}

void CCharacterizationPage::EnableCustomCurveCtrl()
{
    if (!m_hWnd)
        return;
    m_bCustom = m_nCurveType == m_nCustomCurveCode;
    if (m_bCustom) {
        m_lcPoints.EnableWindow(TRUE);
        SelectRow(0);
    } else {
        ClearSelectionMarks();
        m_lcPoints.EnableWindow(FALSE);
    }
    // Runs after the selection above, whose notification also enables and disables some of these
    // controls, so this loop has the last word. Add is enabled here whatever the count; a full
    // table is refused in AddAllowed.
    for (CWnd* w : {static_cast<CWnd*>(&m_editX), static_cast<CWnd*>(&m_editY), static_cast<CWnd*>(&m_spinX),
                    static_cast<CWnd*>(&m_spinY), static_cast<CWnd*>(&m_btnAdd), static_cast<CWnd*>(&m_btnModify),
                    static_cast<CWnd*>(&m_btnDelete), static_cast<CWnd*>(&m_btnLoad),
                    static_cast<CWnd*>(&m_btnSave)})
        w->EnableWindow(m_bCustom);
}

void CCharacterizationPage::EnableEdits(bool enable)
{
    for (CWnd* w : {static_cast<CWnd*>(&m_editX), static_cast<CWnd*>(&m_editY), static_cast<CWnd*>(&m_spinX),
                    static_cast<CWnd*>(&m_spinY)})
        w->EnableWindow(enable);
}

void CCharacterizationPage::EditValues(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const UINT both = LVIS_FOCUSED | LVIS_SELECTED;
    // The list also notifies for the row that loses the selection and for single state bits; those
    // count as not chosen and switch the editing off. m_nSelectedRow is left alone then and keeps
    // the last chosen row.
    const bool chosen = (nm->uNewState & both) == both;
    if (chosen) {
        m_nSelectedRow = nm->iItem;
        m_strXEdit = WithoutLeadingBlanks(m_lcPoints.GetItemText(nm->iItem, 0));
        m_strYEdit = WithoutLeadingBlanks(m_lcPoints.GetItemText(nm->iItem, 1));
        // The spin takes only the whole part: "12.5" gives position 12. UpdateData comes
        // afterwards, so the field ends up with the full text even if the spin writes its position
        // there.
        m_spinX.SetPos32(static_cast<int>(std::atof(m_strXEdit.GetString())));
        m_spinY.SetPos32(static_cast<int>(std::atof(m_strYEdit.GetString())));
    }
    UpdateData(FALSE);
    m_editX.SetModify(FALSE);
    m_editY.SetModify(FALSE);
    EnableEdits(chosen);
    if (chosen) {
        m_btnDelete.EnableWindow(TRUE);
        m_lcPoints.ModifyStyle(0, LVS_SHOWSELALWAYS);
    } else {
        m_btnAdd.EnableWindow(FALSE);
        m_btnModify.EnableWindow(FALSE);
        m_btnDelete.EnableWindow(FALSE);
    }
}

void CCharacterizationPage::OnValueChange()
{
    // Only the engineer's typing offers the buttons, not a text the page put there.
    const HWND focus = ::GetFocus();
    const bool typing = focus && (focus == m_editX.m_hWnd || focus == m_editY.m_hWnd);
    // With limits of 21 and 2 and a table of 2 points, typing enables Add and Modify but not
    // Delete. If the focus is in neither field, all three are disabled.
    m_btnAdd.EnableWindow(typing && m_nPointCount < m_nMaxPoints);
    m_btnModify.EnableWindow(typing);
    m_btnDelete.EnableWindow(typing && m_nPointCount > m_nMinPoints);
}

LRESULT CCharacterizationPage::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    // The spin buttons' steps stay in the page; its own scrolling goes to the framework page.
    if (lParam != 0)
        return 0;
    DTMPOPropertyPage::OnVScroll(wParam, lParam);
    return 0;
}

// ---- add, delete, modify --------------------------------------------------------------------

void CCharacterizationPage::Message(UINT id, const char* argument)
{
    CString text;
    if (argument)
        AfxFormatString1(text, id, argument);
    else
        text.LoadString(id);
    // Without a presentation object the text is dropped, but the caller still refuses the action.
    if (OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
}

bool CCharacterizationPage::AddAllowed()
{
    // A deriving page may set m_nAddLimit above the array size; the smaller value keeps the shift
    // in AddAt inside the arrays.
    if (m_nPointCount >= std::min(m_nAddLimit, kTablePoints)) {
        Message(kIdsTableFull);
        return false;
    }
    // Also sets m_nActionPos, which the next check and AddAt rely on, so it has to run before
    // them.
    if (FindEntry()) {
        Message(kIdsPointExists, m_szEnteredX);
        return false;
    }
    // The texts move from the action position on: one outside the table is refused too.
    if (!ValidAddValue() || m_nActionPos < 0 || m_nActionPos > m_nPointCount) {
        Message(kIdsValueRejected);
        return false;
    }
    return true;
}

void CCharacterizationPage::AddAt()
{
    // The numeric curve goes first, while m_nPointCount still holds the old count.
    InsertEntry();
    ClearSelectionMarks();
    // Goes from the end down so that no text is overwritten before it has moved. With 3 points and
    // position 1, row 2 moves to 3 and row 1 to 2; row 1 is then free for the new point. At
    // position 3 nothing moves and the point is appended.
    for (int i = m_nPointCount - 1; i >= m_nActionPos; --i) {
        std::memcpy(m_szXText[i + 1], m_szXText[i], kPointTextSize);
        std::memcpy(m_szYText[i + 1], m_szYText[i], kPointTextSize);
    }
    // An entered text may have 19 characters but the table keeps 9; the rest is cut off.
    CopyText(m_szXText[m_nActionPos], kPointTextSize, m_szEnteredX);
    CopyText(m_szYText[m_nActionPos], kPointTextSize, m_szEnteredY);
    ++m_nPointCount;
    if (m_hWnd) {
        const int row = m_lcPoints.InsertItem(m_nActionPos, m_szXText[m_nActionPos]);
        m_lcPoints.SetItemText(row, 1, m_szYText[m_nActionPos]);
    }
    m_bModified = TRUE;
    // For a custom curve this selects row 0, not the new row.
    EnableCustomCurveCtrl();
}

void CCharacterizationPage::OnAdd()
{
    if (AddAllowed())
        AddAt();
}

void CCharacterizationPage::OnDelete()
{
    if (!HasValidSelection())
        return;
    // Kept in a local because list notifications during the removal can run EditValues, which sets
    // m_nSelectedRow.
    const int row = m_nSelectedRow;
    if (m_hWnd)
        m_lcPoints.DeleteItem(row);
    // Goes upward, the reverse of AddAt: with 5 points and row 1 removed, rows 2 to 4 move to 1 to
    // 3 and row 4 is emptied.
    for (int i = row; i < m_nPointCount - 1; ++i) {
        std::memcpy(m_szXText[i], m_szXText[i + 1], kPointTextSize);
        std::memcpy(m_szYText[i], m_szYText[i + 1], kPointTextSize);
    }
    m_szXText[m_nPointCount - 1][0] = '\0';
    m_szYText[m_nPointCount - 1][0] = '\0';
    m_nActionPos = row;
    // The hook finds its point through m_nActionPos, set just above, and still sees the old count.
    DeleteEntry();
    --m_nPointCount;
    m_bModified = TRUE;
    if (m_hWnd) {
        // The next point has moved into this row and becomes the selected one. After the last row
        // was deleted no such row exists and nothing is selected.
        SelectRow(row);
        UpdateData(FALSE);
    }
}

void CCharacterizationPage::OnModify()
{
    if (!HasValidSelection())
        return;
    // An equal X in the selected row itself is allowed, which is the case when only Y changes.
    if (FindEntry() && m_nActionPos != m_nSelectedRow) {
        Message(kIdsPointExists, m_szEnteredX);
        return;
    }
    if (!ValidModifyValue()) {
        Message(kIdsValueRejected);
        return;
    }
    // The replacement passes the add checks again; when they refuse it, the point that was
    // taken out goes back where it was.
    const int row = m_nSelectedRow;
    const BOOL modified = m_bModified;
    char oldX[kPointTextSize], oldY[kPointTextSize];
    std::memcpy(oldX, m_szXText[row], kPointTextSize);
    std::memcpy(oldY, m_szYText[row], kPointTextSize);
    // Named with its class so that a deriving page's OnDelete is not run; DeleteEntry still goes
    // to that page. The selection change inside overwrites the edit strings, but the entered texts
    // are separate and survive.
    CCharacterizationPage::OnDelete();
    // The count is one lower now, so even a full table passes the limit. FindEntry runs again and
    // gives the position in the shortened curve, which may differ from the old row.
    if (AddAllowed()) {
        AddAt();
        return;
    }
    // AddAt takes its point from the entered texts, so the old point is placed there for the way
    // back and the engineer's entry is restored afterwards.
    char enteredX[kEnteredTextSize], enteredY[kEnteredTextSize];
    std::memcpy(enteredX, m_szEnteredX, kEnteredTextSize);
    std::memcpy(enteredY, m_szEnteredY, kEnteredTextSize);
    CopyText(m_szEnteredX, kEnteredTextSize, oldX);
    CopyText(m_szEnteredY, kEnteredTextSize, oldY);
    m_nActionPos = row;
    AddAt();
    std::memcpy(m_szEnteredX, enteredX, kEnteredTextSize);
    std::memcpy(m_szEnteredY, enteredY, kEnteredTextSize);
    // The table holds the same texts as before, so the flag set by the delete and the add is taken
    // back.
    m_bModified = modified;
    if (m_hWnd)
        SelectRow(row);
}

// The exterior page: the two coded boxes, their lists by protocol and variant, the display box's
// refill on each activation, and the codes read and written.
#include "dtm/pages/X730DevicePage.h"

#include "platform/mfc/ddx.h"
#include "platform/win32/controls.h"

namespace {

// Controls of dialog 1014.
constexpr int kDisplay = 3607;
constexpr int kKeys = 3609;
constexpr int kPageState = 4348;

// Icons of the change marks.
constexpr int kIconDisplay = 3336;
constexpr int kIconKeys = 3337;

constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";

}  // namespace

BEGIN_MESSAGE_MAP(CX730DevicePage, CX730ConfigPage)
    ON_CBN_SELCHANGE(kDisplay, &CX730DevicePage::OnSelectDisplay)
    ON_CBN_SELCHANGE(kKeys, &CX730DevicePage::OnSelectKeys)
END_MESSAGE_MAP()

CX730DevicePage::CX730DevicePage(CQLM730Doc* doc) : CX730ConfigPage(doc, kDialogId) {}

CX730DevicePage::~CX730DevicePage() = default;

UINT CX730DevicePage::DisplayList() const
{
    if (Fieldbus())
        return kDisplayListFieldbus;
    return GetDoc()->m_nElectronics == 1 ? kDisplayListVariant1 : kDisplayListHart;
}

UINT CX730DevicePage::KeyList() const { return Fieldbus() ? kKeyListFieldbus : kKeyListHart; }

void CX730DevicePage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, kDisplay, m_cbDisplay);
    DDX_Control(pDX, kKeys, m_cbKeys);
}

BOOL CX730DevicePage::OnInitDialog()
{
    const BOOL result = CX730ConfigPage::OnInitDialog();
    if (m_cbDisplay.m_hWnd) {
        m_cbDisplay.ResetContent();
        m_cbDisplay.Initialize(DisplayList());
    }
    if (m_cbKeys.m_hWnd) {
        m_cbKeys.ResetContent();
        m_cbKeys.Initialize(KeyList());
    }
    return result;
}

void CX730DevicePage::SelectPosition(CTokenizedComboBox& box, int position)
{
    box.SetCurSel(position);
    // The box learns of a selection from its list part's command message, as of a pick.
    box.SendMessage(WM_COMMAND, MAKEWPARAM(ORV_COMBO_LIST_ID, LBN_SELCHANGE), 0);
}

int CX730DevicePage::FindEntry(CTokenizedComboBox& box, const CString& text)
{
    for (int i = 0, n = box.GetCount(); i < n; ++i) {
        CString entry;
        box.GetLBText(i, entry);
        if (entry.CompareNoCase(text) == 0)
            return i;
    }
    const int found = box.FindString(0, text);
    return found == CB_ERR ? -1 : found;
}

BOOL CX730DevicePage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    if (m_cbDisplay.m_hWnd) {
        CString shown;
        const int before = m_cbDisplay.GetCurSel();
        if (before != CB_ERR)
            m_cbDisplay.GetLBText(before, shown);
        m_cbDisplay.ResetContent();
        m_cbDisplay.Initialize(DisplayList());
        // Without an entry shown before the box keeps what the fill selected.
        SelectPosition(m_cbDisplay, before != CB_ERR ? FindEntry(m_cbDisplay, shown) : m_cbDisplay.GetCurSel());
    }
    const bool editable = GetPageState(kPageState, kBlockModes) != 0;
    EnableControl(kDisplay, editable);
    EnableControl(kKeys, editable);
    return result;
}

// ---- document to page -----------------------------------------------------------------------

void CX730DevicePage::SetValues()
{
    // The boxes hold the values: without a window they take no selection.
    BYTE code = 0;
    if (Read("DISPLAY", code))
        m_cbDisplay.SetCurCodeSel(code);
    if (Read("LKEYS", code))
        m_cbKeys.SetCurCodeSel(code);
    ShowMembers();
}

void CX730DevicePage::ResetPageParamIcon()
{
    const int display = m_cbDisplay.m_hWnd ? m_cbDisplay.GetCurSel() : CB_ERR;
    const int keys = m_cbKeys.m_hWnd ? m_cbKeys.GetCurSel() : CB_ERR;
    AddElement(kDisplay, kIconDisplay, CComVariant(display), "DISPLAY");
    AddElement(kKeys, kIconKeys, CComVariant(keys), "LKEYS");
    ResetElementIcon(0);
}

// ---- the entries ----------------------------------------------------------------------------

void CX730DevicePage::OnSelectDisplay()
{
    int position = CB_ERR;
    ValidateCBIndex(kDisplay, position);
    SetElementIcon(kDisplay);
}

void CX730DevicePage::OnSelectKeys()
{
    int position = CB_ERR;
    ValidateCBIndex(kKeys, position);
    SetElementIcon(kKeys);
}

// ---- apply ----------------------------------------------------------------------------------

void CX730DevicePage::UpdateDocument()
{
    if (!HasWindow())
        return;
    TakeMembers();
    // A box without a selection has no code: its parameter keeps its value.
    const int display = m_cbDisplay.GetCurCode();
    if (display >= 0)
        Write("DISPLAY", static_cast<BYTE>(display & 0xFF));
    const int keys = m_cbKeys.GetCurCode();
    if (keys >= 0)
        Write("LKEYS", static_cast<BYTE>(keys & 0xFF));
}

// The update-cycle page: the cycles' edits with their spins, the fill from the setting word and
// the request block size, and their write-back.
#include "dtm/pages/X730UpdateCyclePage.h"

#include <limits>

#include "dtm/core/QLM730PO2OCX.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1086, by cycle: edit, spin (not in id order) and mark.
constexpr int kCycleEdit[CX730UpdateCyclePage::kCycles] = {4379, 4380, 4381, 4382};
// Cycle 2 has spin 4385 and cycle 3 has 4384. Sorting the list would tie each of these spins to
// the other's edit in OnInitDialog.
constexpr int kCycleSpin[CX730UpdateCyclePage::kCycles] = {4383, 4385, 4384, 4386};
constexpr int kCycleIcon[CX730UpdateCyclePage::kCycles] = {4387, 4388, 4389, 4390};
constexpr int kCycle2Label = 4391;
constexpr int kRequestBlockSize = 4397;
constexpr int kIconRequestBlockSize = 4398;

// Cycle n (from 0) takes the four bits from 8 + 4n.
constexpr int CycleShift(int index) { return 8 + 4 * index; }

// Zero would fit into four bits but is refused as well, because the smallest cycle is 1.
bool ValidCycle(int cycle)
{
    return cycle >= CX730UpdateCyclePage::kMinCycle && cycle <= CX730UpdateCyclePage::kMaxCycle;
}

}  // namespace

// WM_VSCROLL is mapped as a plain message, so OnVScroll receives the raw parameters and can tell
// from lParam who is scrolling.
BEGIN_MESSAGE_MAP(CX730UpdateCyclePage, CX730ConfigPage)
    ON_MESSAGE(WM_VSCROLL, &CX730UpdateCyclePage::OnVScroll)
    ON_EN_CHANGE(4379, &CX730UpdateCyclePage::OnChangeCycle1)
    ON_EN_CHANGE(4380, &CX730UpdateCyclePage::OnChangeCycle2)
    ON_EN_CHANGE(4381, &CX730UpdateCyclePage::OnChangeCycle3)
    ON_EN_CHANGE(4382, &CX730UpdateCyclePage::OnChangeCycle4)
    ON_EN_CHANGE(kRequestBlockSize, &CX730UpdateCyclePage::OnChangeRequestBlockSize)
END_MESSAGE_MAP()

CX730UpdateCyclePage::CX730UpdateCyclePage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host)
    : CX730ConfigPage(doc, kDialogId),
      m_pPO(dynamic_cast<QLM730PO2OCX*>(host)),
      m_nCycle{1, 1, 1, 1},
      m_nRequestBlockSize(10),
      m_dwSetting(0)
{
}

CX730UpdateCyclePage::~CX730UpdateCyclePage() = default;

// Works on a copy of the word and touches no member, so the caller decides which word is the base
// and where the result goes.
DWORD CX730UpdateCyclePage::WithCycles(DWORD word, const int (&cycles)[kCycles])
{
    for (int i = 0; i < kCycles; ++i) {
        if (!ValidCycle(cycles[i]))
            continue;  // four bits cannot hold it: it must not reach the other fields
        const int shift = CycleShift(i);
        // The cycle's old four bits are cleared before the new ones are set; a plain OR would mix
        // both values. Example: cycle 2 set to 5 has shift 12, so 0x00111100 loses 0x1000, gains
        // 0x5000 and becomes 0x00115100.
        word = (word & ~(0xFu << shift)) | (static_cast<DWORD>(cycles[i]) << shift);
    }
    return word;
}

void CX730UpdateCyclePage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    for (int i = 0; i < kCycles; ++i)
        DDX_Text(pDX, kCycleEdit[i], m_nCycle[i]);
    // Ties the spin members to their controls; OnInitDialog skips a spin that has no window
    // handle.
    for (int i = 0; i < kCycles; ++i)
        DDX_Control(pDX, kCycleSpin[i], m_spinCycle[i]);
    DDX_Text(pDX, kRequestBlockSize, m_nRequestBlockSize);
}

BOOL CX730UpdateCyclePage::OnInitDialog()
{
    CX730ConfigPage::OnInitDialog();
    for (int i = 0; i < kCycles; ++i) {
        CSpinButtonCtrl& spin = m_spinCycle[i];
        // A spin that already has a buddy is left as it is, including its range.
        if (!spin.m_hWnd || spin.GetBuddy())
            continue;
        spin.SetBuddy(GetDlgItem(kCycleEdit[i]));
        // The same bounds as in ValidCycle, so the spin itself offers no value that WithCycles
        // would skip.
        spin.SetRange(kMinCycle, kMaxCycle);
        spin.SetBase(10);
        spin.EnableWindow(TRUE);
    }
    // Hides label, mark, edit and spin of cycle 2 (index 1). Its value still takes part in the
    // fill and the write-back like the others.
    if (!Fieldbus())
        for (int id : {kCycle2Label, kCycleIcon[1], kCycleEdit[1], kCycleSpin[1]})
            ShowControl(id, false);
    return TRUE;
}

void CX730UpdateCyclePage::SetValues()
{
    if (m_pPO) {
        m_dwSetting = m_pPO->GetFromDTMSetting();
        // The mask yields 0 to 15. A 0 in the word is therefore shown as 0, although it is no
        // valid cycle and WithCycles will not write it.
        for (int i = 0; i < kCycles; ++i)
            m_nCycle[i] = static_cast<int>((m_dwSetting >> CycleShift(i)) & 0xF);
        m_nRequestBlockSize = m_pPO->GetRequestBlockSize();
    }
    ShowMembers();
}

void CX730UpdateCyclePage::UpdateDocument()
{
    if (HasWindow())
        TakeMembers();
    // Without the settings object the entries stay in the members and nothing is written.
    if (!m_pPO)
        return;
    // The word is read afresh instead of reusing the one from SetValues, so changes made meanwhile
    // to bits outside the cycles survive.
    m_dwSetting = WithCycles(m_pPO->GetFromDTMSetting(), m_nCycle);
    m_pPO->SetToDTMSetting(m_dwSetting);
    // A cycle the word could not take shows what the word keeps, judged and marked anew.
    bool kept[kCycles] = {};
    for (int i = 0; i < kCycles; ++i)
        if (!ValidCycle(m_nCycle[i])) {
            // Example: an entry of 20 for cycle 3 is not written; if bits 16 to 19 hold 4, the
            // member goes back to 4.
            m_nCycle[i] = static_cast<int>((m_dwSetting >> CycleShift(i)) & 0xF);
            kept[i] = true;
        }
    if (kept[0] || kept[1] || kept[2] || kept[3])
        ShowMembers();
    // A separate loop, because the controls must show the kept values before they are checked and
    // marked.
    for (int i = 0; i < kCycles; ++i)
        if (kept[i]) {
            ValidateText(-kCycleEdit[i], m_nCycle[i], kMinCycle, kMaxCycle);
            SetElementIcon(kCycleEdit[i]);
        }
    // The framework takes a short; a larger entry would arrive as another number.
    if (m_nRequestBlockSize >= std::numeric_limits<short>::min() &&
        m_nRequestBlockSize <= std::numeric_limits<short>::max())
        m_pPO->SetRequestBlockSize(static_cast<short>(m_nRequestBlockSize));
}

// The members as they stand at this call are handed over with each control, so they should be
// filled first.
void CX730UpdateCyclePage::ResetPageParamIcon()
{
    for (int i = 0; i < kCycles; ++i)
        AddElement(kCycleEdit[i], kCycleIcon[i], CComVariant(m_nCycle[i]), "");
    AddElement(kRequestBlockSize, kIconRequestBlockSize, CComVariant(m_nRequestBlockSize), "");
    ResetElementIcon(0);
}

BOOL CX730UpdateCyclePage::OnSetActive()
{
    // Brings the edits in line with the present connection each time the page is activated, not
    // only when the state changes.
    OnOnlineStateChanged(Connected());
    return CX730ConfigPage::OnSetActive();
}

void CX730UpdateCyclePage::OnOnlineStateChanged(bool online)
{
    for (int id : kCycleEdit)
        EnableControl(id, !online);
    EnableControl(kRequestBlockSize, !online);
}

// ---- handlers -------------------------------------------------------------------------------------

LRESULT CX730UpdateCyclePage::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    // For a scroll message from a control, lParam carries its window handle; it is 0 when the
    // window's own scroll bar sent it.
    if (lParam == 0)
        CX730ConfigPage::OnVScroll(wParam, 0);
    return 0;
}

// Common path of the four edit handlers. The index counts from 0, so OnChangeCycle1 passes 0.
void CX730UpdateCyclePage::ChangeCycle(int index)
{
    // Four bits of the setting word hold a cycle: what they cannot hold is refused.
    ValidateText(kCycleEdit[index], m_nCycle[index], kMinCycle, kMaxCycle);
    SetElementIcon(kCycleEdit[index]);
}

void CX730UpdateCyclePage::OnChangeCycle1() { ChangeCycle(0); }
void CX730UpdateCyclePage::OnChangeCycle2() { ChangeCycle(1); }
void CX730UpdateCyclePage::OnChangeCycle3() { ChangeCycle(2); }
void CX730UpdateCyclePage::OnChangeCycle4() { ChangeCycle(3); }

void CX730UpdateCyclePage::OnChangeRequestBlockSize()
{
    // These are the limits of a short, the same range UpdateDocument demands before it passes the
    // size on.
    ValidateText(kRequestBlockSize, m_nRequestBlockSize, -32768, 32767);
    SetElementIcon(kRequestBlockSize);
}

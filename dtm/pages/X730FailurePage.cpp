// The failsafe page: the fault bits and the fail-safe choices with their marks, and how they
// are taken from and composed into FAULTS and FSCTRL.
#include "dtm/pages/X730FailurePage.h"

#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1013.
constexpr int kFault1 = 3925;
// The message map covers kFault4 to kFault7 as one range, so these ids must stay consecutive.
// kFault1 has its own entry because 3926 lies between. The digit in each name is the bit in
// FAULTS.
constexpr int kFault4 = 3927;
constexpr int kFault5 = 3928;
constexpr int kFault6 = 3929;
constexpr int kFault7 = 3930;
constexpr int kActionFirst = 3597;
constexpr int kActionSecond = 3598;
constexpr int kSecondFirst = 3602;
constexpr int kSecondSecond = 3603;
constexpr int kThird = 4108;

// Icons of the change marks.
constexpr int kIconFault1 = 3318;
constexpr int kIconFault4 = 3320;
constexpr int kIconFault5 = 3321;
constexpr int kIconFault6 = 3322;
constexpr int kIconFault7 = 3323;
constexpr int kIconAction = 3324;
constexpr int kIconSecond = 3325;
constexpr int kIconThird = 3327;

// For 0x92, bit 4 gives (0x92 >> 4) & 1 = 9 & 1 = 1, and bit 5 gives 4 & 1 = 0.
int Bit(BYTE value, int bit) { return (value >> bit) & 1; }
// The reverse of Bit: a choice of 1 with bit 7 gives 0x80. Any nonzero choice sets the bit, and 0
// contributes nothing.
BYTE BitIf(int choice, int bit) { return choice ? static_cast<BYTE>(1u << bit) : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CX730FailurePage, CX730ConfigPage)
    ON_CONTROL_RANGE(BN_CLICKED, kFault1, kFault1, &CX730FailurePage::OnClickFault)
    ON_CONTROL_RANGE(BN_CLICKED, kFault4, kFault7, &CX730FailurePage::OnClickFault)
    ON_BN_CLICKED(kActionFirst, &CX730FailurePage::OnClickFailsafeAction)
    ON_BN_CLICKED(kActionSecond, &CX730FailurePage::OnClickFailsafeAction)
    ON_BN_CLICKED(kSecondFirst, &CX730FailurePage::OnClickSecondChoice)
    ON_BN_CLICKED(kSecondSecond, &CX730FailurePage::OnClickSecondChoice)
    ON_CBN_SELCHANGE(kThird, &CX730FailurePage::OnSelectThirdChoice)
END_MESSAGE_MAP()

CX730FailurePage::CX730FailurePage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg*)
    : CX730ConfigPage(doc, kDialogId),
      m_nFault1(0),
      m_nFault4(0),
      m_nFault5(0),
      m_nFault6(0),
      m_nFault7(0),
      m_nFailsafeAction(0),
      m_fFailsafeLevel(0.0f),
      m_byFailsafeControl(0),
      m_nSecondChoice(0),
      m_nThirdChoice(0)
{
}

CX730FailurePage::~CX730FailurePage() = default;

void CX730FailurePage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    DDX_Check(pDX, kFault1, m_nFault1);
    DDX_Check(pDX, kFault4, m_nFault4);
    DDX_Check(pDX, kFault5, m_nFault5);
    DDX_Check(pDX, kFault6, m_nFault6);
    DDX_Check(pDX, kFault7, m_nFault7);
    // DDX_Radio names only the first button of a group and exchanges the zero-based index of the
    // selected one, so kActionFirst is 0 and kActionSecond is 1.
    DDX_Radio(pDX, kActionFirst, m_nFailsafeAction);
    DDX_Radio(pDX, kSecondFirst, m_nSecondChoice);
    DDX_CBIndex(pDX, kThird, m_nThirdChoice);
}

BOOL CX730FailurePage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    // The action choice is not offered; it keeps what was read.
    ShowControl(kActionFirst, false);
    // Hidden buttons still exist and keep their selection, so the data exchange goes on carrying
    // the value and bit 0 returns as it was read.
    ShowControl(kActionSecond, false);
    ShowControl(kIconAction, false);
    return result;
}

// ---- document to page -----------------------------------------------------------------------

void CX730FailurePage::SetValues()
{
    BYTE faults = 0;
    // If the read fails, the five members keep their earlier values, and ShowMembers below still
    // displays them.
    if (Read("FAULTS", faults)) {
        m_nFault1 = Bit(faults, 1);
        m_nFault4 = Bit(faults, 4);
        m_nFault5 = Bit(faults, 5);
        m_nFault6 = Bit(faults, 6);
        m_nFault7 = Bit(faults, 7);
    }
    if (Read("FSCTRL", m_byFailsafeControl)) {
        // Bit 0 is inverted, because a set bit stands for the first button, index 0. An FSCTRL of
        // 0x81 gives action 0, second choice 1 and third choice 0, which UpdateDocument composes
        // into 0x01 | 0x80 = 0x81 again.
        m_nFailsafeAction = 1 - Bit(m_byFailsafeControl, 0);
        m_nSecondChoice = Bit(m_byFailsafeControl, 7);
        m_nThirdChoice = Bit(m_byFailsafeControl, 1);
    }
    ShowMembers();
}

void CX730FailurePage::ResetPageParamIcon()
{
    // The elements are given the values the members hold at this moment, so SetValues has to fill
    // the members first.
    AddElement(kFault1, kIconFault1, CComVariant(m_nFault1), CString());
    AddElement(kFault4, kIconFault4, CComVariant(m_nFault4), CString());
    AddElement(kFault5, kIconFault5, CComVariant(m_nFault5), CString());
    AddElement(kFault6, kIconFault6, CComVariant(m_nFault6), CString());
    AddElement(kFault7, kIconFault7, CComVariant(m_nFault7), CString());
    AddElement(kActionFirst, kIconAction, CComVariant(m_nFailsafeAction), "FSCTRL");
    AddElement(kSecondFirst, kIconSecond, CComVariant(m_nSecondChoice), CString());
    AddElement(kThird, kIconThird, CComVariant(m_nThirdChoice), CString());
    ResetElementIcon(0);
}

// ---- the entries ----------------------------------------------------------------------------

void CX730FailurePage::OnClickFault(UINT id)
{
    // One handler serves the five boxes: the id selects the member, and the check and the mark
    // then work on that pair. A new fault box needs a case here as well as an entry in the message
    // map, or its click is ignored.
    int* member = nullptr;
    switch (id) {
    case kFault1: member = &m_nFault1; break;
    case kFault4: member = &m_nFault4; break;
    case kFault5: member = &m_nFault5; break;
    case kFault6: member = &m_nFault6; break;
    case kFault7: member = &m_nFault7; break;
    default: return;
    }
    ValidateCheck(static_cast<int>(id), *member);
    SetElementIcon(static_cast<int>(id));
}

void CX730FailurePage::OnClickFailsafeAction()
{
    ValidateRadio(kActionFirst, m_nFailsafeAction);
    SetElementIcon(kActionFirst);
    // After a click the list is open for action 1, which is bit 0 clear, and closed for action 0.
    EnableControl(kThird, m_nFailsafeAction == 1);
}

void CX730FailurePage::OnClickSecondChoice()
{
    ValidateRadio(kSecondFirst, m_nSecondChoice);
    SetElementIcon(kSecondFirst);
}

void CX730FailurePage::OnSelectThirdChoice()
{
    ValidateCBIndex(kThird, m_nThirdChoice);
    SetElementIcon(kThird);
}

// ---- apply ----------------------------------------------------------------------------------

void CX730FailurePage::UpdateDocument()
{
    // Without a window there are no controls to take entries from, so the document is left
    // untouched.
    if (!HasWindow())
        return;
    // Has to come before the bytes are composed, as they are built from the members.
    TakeMembers();
    // Bits 0, 2 and 3 of FAULTS and 2 to 6 of FSCTRL are not shown and go back as 0.
    const BYTE faults = static_cast<BYTE>(BitIf(m_nFault7, 7) | BitIf(m_nFault6, 6) | BitIf(m_nFault5, 5) |
                                          BitIf(m_nFault4, 4) | BitIf(m_nFault1, 1));
    // With only the boxes for bits 1 and 6 checked, the byte is 0x40 | 0x02 = 0x42.
    Write("FAULTS", faults);
    m_byFailsafeControl =
        static_cast<BYTE>(BitIf(m_nFailsafeAction == 0, 0) | BitIf(m_nThirdChoice == 1, 1) | BitIf(m_nSecondChoice, 7));
    Write("FSCTRL", m_byFailsafeControl);
    // No control or read supplies this member on the page, so 0 is the one value written to
    // FSLEVEL.
    m_fFailsafeLevel = 0.0f;
    Write("FSLEVEL", m_fFailsafeLevel);
}

// The range limit page: the limits with their hysteresis, the option bits under FOUNDATION
// Fieldbus H1, and the limits proposed from the output scaling.
#include "dtm/pages/X730RangeLimitPage.h"

#include "base/dialog/orvelleddx.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1084.
constexpr int kHysteresis = 4326;
// The ids from kHysteresis to kStatus80 must stay consecutive, 4326 to 4336, because OnSetActive
// walks them as one range under fieldbus.
constexpr int kHighHigh = 4327;
constexpr int kHigh = 4328;
constexpr int kLow = 4329;
constexpr int kLowLow = 4330;
constexpr int kIo20 = 4331;
constexpr int kIo08 = 4332;
constexpr int kStatus1000 = 4333;
constexpr int kStatus200 = 4334;
constexpr int kStatus100 = 4335;
constexpr int kStatus80 = 4336;
// One unit text beside each limit; all four show m_strUnit.
constexpr int kUnitTexts[] = {4344, 4345, 4346, 4347};
constexpr int kPageState = 4348;
// The option words have no control of their own.
constexpr int kIoOptionsElement = 1;
// These two numbers are element ids, not control ids. They must not collide with the id of a
// control that is registered as an element of this page.
constexpr int kStatusOptionsElement = 2;

// Icons of the change marks.
constexpr int kIconHysteresis = 4337;
constexpr int kIconHighHigh = 4338;
constexpr int kIconHigh = 4339;
constexpr int kIconLow = 4340;
constexpr int kIconLowLow = 4341;
constexpr int kIconIoOptions = 4342;
constexpr int kIconStatusOptions = 4343;

// The limits with their labels and unit texts, and the option boxes with their labels.
constexpr int kLimitControls[] = {4350, 4327, 4344, 4351, 4328, 4345, 4352, 4329, 4346, 4353, 4330, 4347};
// Together with the limit controls this covers the labels too, so OnSetActive hides whole groups
// without leaving captions behind. The hysteresis edit is in neither list and is handled by
// itself.
constexpr int kOptionControls[] = {4354, 4331, 4332, 4355, 4333, 4334, 4335, 4336};

constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";
constexpr float kLimitBound = 1.0e7f;
constexpr float kHysteresisMax = 5.0f;

}  // namespace

// The boxes of one option word share a handler, because a click recomposes the whole word from all
// its boxes.
BEGIN_MESSAGE_MAP(CX730RangeLimitPage, CX730ConfigPage)
    ON_EN_CHANGE(kHysteresis, &CX730RangeLimitPage::OnChangeHysteresis)
    ON_EN_CHANGE(kHighHigh, &CX730RangeLimitPage::OnChangeHighHigh)
    ON_EN_CHANGE(kHigh, &CX730RangeLimitPage::OnChangeHigh)
    ON_EN_CHANGE(kLow, &CX730RangeLimitPage::OnChangeLow)
    ON_EN_CHANGE(kLowLow, &CX730RangeLimitPage::OnChangeLowLow)
    ON_BN_CLICKED(kIo20, &CX730RangeLimitPage::OnClickIoOption)
    ON_BN_CLICKED(kIo08, &CX730RangeLimitPage::OnClickIoOption)
    ON_BN_CLICKED(kStatus1000, &CX730RangeLimitPage::OnClickStatusOption)
    ON_BN_CLICKED(kStatus200, &CX730RangeLimitPage::OnClickStatusOption)
    ON_BN_CLICKED(kStatus100, &CX730RangeLimitPage::OnClickStatusOption)
    ON_BN_CLICKED(kStatus80, &CX730RangeLimitPage::OnClickStatusOption)
END_MESSAGE_MAP()

CX730RangeLimitPage::CX730RangeLimitPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg*)
    : CX730ConfigPage(doc, kDialogId),
      m_fHysteresis(0.0f),
      m_fHighHigh(0.0f),
      m_fHigh(0.0f),
      m_fLow(0.0f),
      m_fLowLow(0.0f),
      m_nIo20(0),
      m_nIo08(0),
      m_nStatus1000(0),
      m_nStatus200(0),
      m_nStatus100(0),
      m_nStatus80(0),
      m_nIoOptions(0),
      m_nStatusOptions(0)
{
    ExactFloat(kHysteresis, &m_fHysteresis);
    ExactFloat(kHighHigh, &m_fHighHigh);
    ExactFloat(kHigh, &m_fHigh);
    ExactFloat(kLow, &m_fLow);
    ExactFloat(kLowLow, &m_fLowLow);
}

CX730RangeLimitPage::~CX730RangeLimitPage() = default;

void CX730RangeLimitPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    void* doc = GetDoc();
    // The figures 3 for the hysteresis and 2 for the limits recur in the ValidateText calls of the
    // edit handlers, so both places have to change together.
    DDX_OrvelleFloat(pDX, kHysteresis, m_fHysteresis, 3, 0, doc);
    DDX_OrvelleFloat(pDX, kHighHigh, m_fHighHigh, 2, 0, doc);
    DDX_OrvelleFloat(pDX, kHigh, m_fHigh, 2, 0, doc);
    DDX_OrvelleFloat(pDX, kLow, m_fLow, 2, 0, doc);
    DDX_OrvelleFloat(pDX, kLowLow, m_fLowLow, 2, 0, doc);
    // Four controls exchange with one member. On saving, each overwrites the text taken before it
    // and the last one stays, so all four must show the same unit.
    for (int id : kUnitTexts)
        DDX_Text(pDX, id, m_strUnit);
    DDX_Check(pDX, kIo20, m_nIo20);
    DDX_Check(pDX, kIo08, m_nIo08);
    DDX_Check(pDX, kStatus1000, m_nStatus1000);
    DDX_Check(pDX, kStatus200, m_nStatus200);
    DDX_Check(pDX, kStatus100, m_nStatus100);
    DDX_Check(pDX, kStatus80, m_nStatus80);
}

void CX730RangeLimitPage::ComposeIoOptions()
{
    // Both boxes set give 0x28, only the first gives 0x20. The word is built from nothing, so bits
    // without a box are 0 in it.
    m_nIoOptions = (m_nIo20 ? 0x20 : 0) | (m_nIo08 ? 0x08 : 0);
}

void CX730RangeLimitPage::ComposeStatusOptions()
{
    // All four boxes set give 0x1380, which is 4992 and well inside the signed 16-bit range the
    // click handler validates against.
    m_nStatusOptions =
        (m_nStatus1000 ? 0x1000 : 0) | (m_nStatus200 ? 0x200 : 0) | (m_nStatus100 ? 0x100 : 0) | (m_nStatus80 ? 0x80 : 0);
}

bool CX730RangeLimitPage::ReadWord(const char* name, WORD& word)
{
    // The variable is read as a signed short and cast back, which keeps the bit pattern: a word of
    // 0x8000 arrives as -32768 and becomes 0x8000 again.
    short value = 0;
    // A page without a document takes the same path as a failed read; in both cases the caller's
    // word is left untouched.
    if (GetDoc() && GetDoc()->GetVariable(name, &value)) {
        word = static_cast<WORD>(value);
        return true;
    }
    ShowDocumentError();
    return false;
}

void CX730RangeLimitPage::SetValues()
{
    Read(HysteresisName(), m_fHysteresis);
    Read("HIHI_LIM", m_fHighHigh);
    Read("HI_LIM", m_fHigh);
    Read("LO_LIM", m_fLow);
    Read("LOLO_LIM", m_fLowLow);
    if (Fieldbus()) {
        // One variable serves both reads, since it is used only after a successful read has set
        // it. Each word is tested by itself, so a failure of one keeps its boxes and does not stop
        // the other.
        WORD word = 0;
        if (ReadWord("IO_OPTS", word)) {
            m_nIo20 = (word & 0x20) ? 1 : 0;
            m_nIo08 = (word & 0x08) ? 1 : 0;
        }
        if (ReadWord("STATUS_OPTS", word)) {
            m_nStatus1000 = (word & 0x1000) ? 1 : 0;
            m_nStatus200 = (word & 0x200) ? 1 : 0;
            m_nStatus100 = (word & 0x100) ? 1 : 0;
            m_nStatus80 = (word & 0x80) ? 1 : 0;
        }
    }
    int unit = 0;
    // When the unit code cannot be read, the last unit text stays on the page.
    if (ReadCode("OUT_UNIT", unit))
        UnitText(unit, OutputUnitList(), "OUT_UNIT_DESC", m_strUnit);
    // The words are rebuilt from the boxes even after a failed read, so that ResetPageParamIcon
    // registers values that agree with what the boxes show.
    ComposeIoOptions();
    ComposeStatusOptions();
    ShowMembers();
}

void CX730RangeLimitPage::ResetPageParamIcon()
{
    // The value is registered under the name HysteresisName gives for the protocol, the same one
    // SetValues reads and UpdateDocument writes.
    AddElement(kHysteresis, kIconHysteresis, CComVariant(m_fHysteresis), HysteresisName());
    AddElement(kHighHigh, kIconHighHigh, CComVariant(m_fHighHigh), "HIHI_LIM");
    AddElement(kHigh, kIconHigh, CComVariant(m_fHigh), "HI_LIM");
    AddElement(kLow, kIconLow, CComVariant(m_fLow), "LO_LIM");
    AddElement(kLowLow, kIconLowLow, CComVariant(m_fLowLow), "LOLO_LIM");
    // The option words are the fieldbus block's; the HART set has none.
    if (Fieldbus()) {
        AddElement(kIoOptionsElement, kIconIoOptions, CComVariant(m_nIoOptions), "IO_OPTS");
        AddElement(kStatusOptionsElement, kIconStatusOptions, CComVariant(m_nStatusOptions), "STATUS_OPTS");
    }
    ResetElementIcon(0);
}

BOOL CX730RangeLimitPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    if (Fieldbus()) {
        // A page state of 0 locks the hysteresis, the limits and the option boxes together. The
        // state is asked for at each activation.
        const bool editable = GetPageState(kPageState, kBlockModes) != 0;
        for (int id = kHysteresis; id <= kStatus80; ++id)
            EnableControl(id, editable);
    } else {
        // Under HART the page state is not consulted: the hysteresis is enabled at once, the limit
        // group is shown and the option group is hidden.
        EnableControl(kHysteresis, true);
        for (int id : kLimitControls)
            ShowControl(id, true);
        for (int id : kOptionControls)
            ShowControl(id, false);
    }
    return result;
}

// ---- edits ----------------------------------------------------------------------------------------

void CX730RangeLimitPage::OnChangeHysteresis()
{
    // The hysteresis is checked against 0 to 5, a much narrower range than the limits have.
    ValidateText(kHysteresis, m_fHysteresis, 3, 0.0f, kHysteresisMax);
    SetElementIcon(kHysteresis);
}

void CX730RangeLimitPage::ChangeLimit(int ctrlId, float& limit)
{
    // The limit is the page's own member, passed by reference, so the four handlers differ only in
    // the pair of id and member they hand over.
    ValidateText(ctrlId, limit, 2, -kLimitBound, kLimitBound);
    SetElementIcon(ctrlId);
}

void CX730RangeLimitPage::OnChangeHighHigh() { ChangeLimit(kHighHigh, m_fHighHigh); }
void CX730RangeLimitPage::OnChangeHigh() { ChangeLimit(kHigh, m_fHigh); }
void CX730RangeLimitPage::OnChangeLow() { ChangeLimit(kLow, m_fLow); }
void CX730RangeLimitPage::OnChangeLowLow() { ChangeLimit(kLowLow, m_fLowLow); }

void CX730RangeLimitPage::OnClickIoOption()
{
    // A click changes the box but not its member, so the members are taken first; composing before
    // that would give the word from before the click.
    TakeMembers();
    ComposeIoOptions();
    // ValidateText gets the element id negated, while AddElement and SetElementIcon get it as it
    // is. The signs have to stay that way in both option handlers.
    ValidateText(-kIoOptionsElement, m_nIoOptions, -32768, 32767);
    SetElementIcon(kIoOptionsElement);
}

void CX730RangeLimitPage::OnClickStatusOption()
{
    TakeMembers();
    // Rebuilds all four bits, so the mark belongs to the word as a whole and not to the box that
    // was clicked.
    ComposeStatusOptions();
    ValidateText(-kStatusOptionsElement, m_nStatusOptions, -32768, 32767);
    SetElementIcon(kStatusOptionsElement);
}

// ---- the output scaling -------------------------------------------------------------------------

void CX730RangeLimitPage::SetOutputScaling(const CString& unitText, float valueAt100, float valueAt0)
{
    // An empty text means the unit did not change, so the old one stays. Otherwise the member is
    // set even without a window and is shown at the next exchange.
    if (!unitText.IsEmpty()) {
        m_strUnit = unitText;
        for (int id : kUnitTexts)
            SetControlText(id, m_strUnit);
    }
    // The proposals travel through the edit controls, so without a window the limits keep their
    // values.
    if (!HasWindow())
        return;
    // For an output from 0 to 200 the span is 200 and the proposals are 202, 201, -1 and -2: one
    // percent and half a percent of the span beyond each end.
    const float span = valueAt100 - valueAt0;
    const struct {
        int ctrlId;
        float value;
    } proposals[] = {
        {kHighHigh, valueAt0 + 1.01f * span},
        {kHigh, valueAt0 + 1.005f * span},
        {kLow, valueAt0 - 0.005f * span},
        {kLowLow, valueAt0 - 0.01f * span},
    };
    for (const auto& p : proposals) {
        CString text;
        // The text is rounded to two decimals: for a span of 10.5 from 0, the high limit of
        // 10.5525 is entered as 10.55.
        text.Format("%.2f", static_cast<double>(p.value));
        // Runs the limit's handler, which takes the value and marks it.
        SetControlText(p.ctrlId, text);
    }
}

// ---- apply ----------------------------------------------------------------------------------------

void CX730RangeLimitPage::UpdateDocument()
{
    // Without a window nothing is written at all, not even limits that SetValues has read.
    if (!HasWindow())
        return;
    // Brings in what the controls show now, so the writes below do not depend on each edit handler
    // having run.
    TakeMembers();
    Write(HysteresisName(), m_fHysteresis);
    Write("HIHI_LIM", m_fHighHigh);
    Write("HI_LIM", m_fHigh);
    Write("LO_LIM", m_fLow);
    Write("LOLO_LIM", m_fLowLow);
    if (!Fieldbus())
        return;
    // TakeMembers refreshes the boxes, not the composed words, so each word is built again right
    // before its write.
    ComposeIoOptions();
    // A failed write shows its error and goes on, so STATUS_OPTS is still written when IO_OPTS was
    // refused.
    if (!GetDoc()->SetVariable("IO_OPTS", static_cast<unsigned short>(m_nIoOptions & kIoOptionBits)))
        ShowDocumentError();
    ComposeStatusOptions();
    if (!GetDoc()->SetVariable("STATUS_OPTS", static_cast<unsigned short>(m_nStatusOptions & kStatusOptionBits)))
        ShowDocumentError();
}

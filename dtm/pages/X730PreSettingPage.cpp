// The pre-setting page: the preset list and its search, the fill from the classification and
// the setting word, and the write-back of the preset (default data set, SENPLT, classification,
// device type) and of the two option bits.
#include "dtm/pages/X730PreSettingPage.h"

#include "dtm/core/QLM730PO2OCX.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1043 and their marks.
constexpr int kPreset = 3504;
constexpr int kOption1 = 4062;
constexpr int kOption2 = 4199;
constexpr int kIconPreset = 4063;
constexpr int kIconOption1 = 4064;
constexpr int kIconOption2 = 4200;

// Coded lists: the presets (sensor code~variant text~) and the classifications by sensor code.
constexpr UINT kPresetList = 27895;
// Looked up with the sensor code in UpdateDocument, so the classification text and the code in
// SENPLT come from one value.
constexpr UINT kClassificationList = 28641;

// SetValues and UpdateDocument share these masks, 0x01 and 0x10, so the bit shown in a box is the
// bit written back.
constexpr DWORD kOption1Bit = 1u << 0;
constexpr DWORD kOption2Bit = 1u << 4;

// An empty text starts every entry, so a position found for one says nothing; SetValues tests the
// variant for emptiness before it takes over the entry's text.
bool StartsWithNoCase(const CString& entry, const CString& text)
{
    if (text.GetLength() > entry.GetLength())
        return false;
    CString head = entry.Left(text.GetLength());
    return head.CompareNoCase(text) == 0;
}

// Leaves every other bit as it was: 0x13 with bit 0x10 cleared gives 0x03, and setting it again
// gives 0x13.
DWORD WithBit(DWORD word, DWORD bit, bool set) { return set ? word | bit : word & ~bit; }

}  // namespace

BEGIN_MESSAGE_MAP(CX730PreSettingPage, CX730ConfigPage)
    ON_CBN_SELCHANGE(kPreset, &CX730PreSettingPage::OnSelchangePreset)
    ON_BN_CLICKED(kOption1, &CX730PreSettingPage::OnClickedSettingBit0)
    ON_BN_CLICKED(kOption2, &CX730PreSettingPage::OnClickedSettingBit4)
END_MESSAGE_MAP()

CX730PreSettingPage::CX730PreSettingPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host)
    : CX730ConfigPage(doc, kDialogId),
      m_pPO(dynamic_cast<QLM730PO2OCX*>(host)),
      m_nPresetPos(0),
      m_strPresetText("734SA"),
      m_strClassification("Level (734SA)"),
      m_nOption1(1),
      m_nOption2(1),
      m_dwSetting(0)
{
}

CX730PreSettingPage::~CX730PreSettingPage() = default;

// ---- the preset list ------------------------------------------------------------------------------

CString CX730PreSettingPage::VariantOfClassification(const CString& classification)
{
    // "Level (734SA)" has its brackets at 6 and 12, so five characters from position 7 are taken:
    // "734SA". Without an opening bracket the second search is skipped and the result is empty.
    const int open = classification.Find('(');
    const int close = open < 0 ? -1 : classification.Find(')', open + 1);
    return close < 0 ? CString() : classification.Mid(open + 1, close - open - 1);
}

int CX730PreSettingPage::FindPreset(const std::vector<CString>& entries, const CString& text)
{
    // With no entries the loop body never runs, so the modulo below never divides by zero.
    const int n = static_cast<int>(entries.size());
    for (int k = 0; k < n; ++k) {
        // Three entries are tried in the order 1, 2, 0. If two entries start with the text, the
        // first of the list therefore loses to a later one.
        const int i = (1 + k) % n;
        if (StartsWithNoCase(entries[static_cast<size_t>(i)], text))
            return i;
    }
    return CB_ERR;
}

std::vector<CString> CX730PreSettingPage::PresetEntries(const CString& codedList)
{
    // Pairs of a code and a text, each field closed by a tilde; an unclosed pair ends the list.
    std::vector<CString> entries;
    CString rest = codedList;
    while (!rest.IsEmpty()) {
        const int codeEnd = rest.Find('~');
        if (codeEnd < 0)
            break;
        // The code is dropped, because callers work with positions and texts only. "5~A~6~B~"
        // gives A and B, while "5~A~6~B" gives only A.
        rest = rest.Mid(codeEnd + 1);
        const int textEnd = rest.Find('~');
        if (textEnd < 0)
            break;
        entries.push_back(rest.Left(textEnd));
        rest = rest.Mid(textEnd + 1);
    }
    return entries;
}

int CX730PreSettingPage::FindPresetEntry(const CString& text)
{
    // m_hWnd stays null until the data exchange attaches the box. Until then the list text is
    // parsed instead, so a page that was never shown still finds its preset.
    if (HasWindow() && m_cbPreset.m_hWnd)
        return m_cbPreset.FindString(0, text.GetString());
    return FindPreset(PresetEntries(LoadText(kPresetList)), text);
}

CString CX730PreSettingPage::PresetEntryText(int position)
{
    CString text;
    // Takes CB_ERR from a failed search and answers it with an empty text; a position past the end
    // of the parsed list gives the same.
    if (position < 0)
        return text;
    if (HasWindow() && m_cbPreset.m_hWnd) {
        m_cbPreset.GetLBText(position, text);
        return text;
    }
    const std::vector<CString> entries = PresetEntries(LoadText(kPresetList));
    if (position < static_cast<int>(entries.size()))
        text = entries[static_cast<size_t>(position)];
    return text;
}

int CX730PreSettingPage::VariantCode() const { return Fieldbus() ? 1 : GetDoc()->m_nElectronics; }

// ---- the page's operations ----------------------------------------------------------------------

void CX730PreSettingPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    // The preset has no value exchange here: its position and text change through SetValues and
    // OnSelchangePreset, so TakeMembers does not refresh them.
    DDX_Control(pDX, kPreset, m_cbPreset);
    DDX_Check(pDX, kOption1, m_nOption1);
    DDX_Check(pDX, kOption2, m_nOption2);
}

BOOL CX730PreSettingPage::OnInitDialog()
{
    CX730ConfigPage::OnInitDialog();
    if (m_cbPreset.m_hWnd) {
        m_cbPreset.ResetContent();
        m_cbPreset.Initialize(kPresetList);
        // Selects by the text, since that is what the write-back uses. When no entry matches, the
        // position is CB_ERR and SetCurSel clears the selection.
        m_nPresetPos = m_cbPreset.FindString(0, m_strPresetText.GetString());
        m_cbPreset.SetCurSel(m_nPresetPos);
    }
    return TRUE;
}

void CX730PreSettingPage::SetValues()
{
    // Without this return a refill during the write-back could replace m_strPresetText before
    // SENPLT is built from it.
    if (m_bWriting)
        return;
    CString text;
    // A failed read leaves the preset and the classification as they were; the option bits below
    // are still refreshed.
    if (Read("_DTMClassification", text)) {
        text.TrimRight(' ');
        m_strClassification = text;
        const CString variant = VariantOfClassification(text);
        m_nPresetPos = FindPresetEntry(variant);
        if (HasWindow() && m_cbPreset.m_hWnd)
            m_cbPreset.SetCurSel(m_nPresetPos);
        // The write-back builds everything from the preset text: it follows the entry the
        // classification names, so an unchanged page keeps the instance's variant.
        if (!variant.IsEmpty() && m_nPresetPos >= 0)
            m_strPresetText = PresetEntryText(m_nPresetPos);
    }
    if (m_pPO) {
        m_dwSetting = m_pPO->GetFromDTMSetting();
        m_nOption1 = (m_dwSetting & kOption1Bit) ? 1 : 0;
        m_nOption2 = (m_dwSetting & kOption2Bit) ? 1 : 0;
    }
    ShowMembers();
}

void CX730PreSettingPage::UpdateDocument()
{
    // Without a window the members are written as SetValues or the constructor left them.
    if (HasWindow())
        TakeMembers();
    m_bWriting = true;
    // This prefix holds only while the preset is unchanged; a changed preset sets it again by bus
    // in the branches below.
    int prefix = VariantCode() & 0xFF;
    if (GetCtrlModified(kPreset) == OrvFDT::elementChanged) {
        // The default data set of the new preset, by bus: Beamlink2 is neither HART nor
        // fieldbus and takes the file without a suffix.
        const char* suffix = "";
        if (GetDoc()->IsRunningWithHART()) {
            suffix = "_h";
            prefix = 0;
        } else if (Fieldbus()) {
            suffix = "_f";
            prefix = 1;
        } else {
            prefix = 0;
        }
        CString name;
        // The text "734SA" gives the name sdrx730\def734SA_h under HART and sdrx730\def734SA_f
        // under fieldbus.
        name.Format("sdrx730\\def%s%s", m_strPresetText.GetString(), suffix);
        // The load must come before the writes below, so that the new preset's SENPLT and
        // classification have the last word over the loaded data.
        if (OrvFDT::DTMPO* po = GetDoc()->GetPO())
            po->LoadDefaultFromFile(name, true);
    }

    const BYTE sensorCode = CQLM730Doc::SensorCodeFromVariantText(m_strPresetText);
    // The sensor code fills the low six bits and the prefix the two above: prefix 1 with code 5
    // gives 69. A code of 64 or more would run into the prefix, and the cast drops prefix bits
    // beyond the lowest two.
    const BYTE senplt = static_cast<BYTE>(prefix * 64 + sensorCode);
    Write("SENPLT", senplt);
    m_strClassification = OrvFDT::ResourceTokenizerWithCode(sensorCode, LoadText(kClassificationList));
    Write("_DTMClassification", m_strClassification);

    if (m_pPO) {
        // The first value goes back as it was read; only the second is replaced, by the same byte
        // that was written to SENPLT.
        LONG first = 0, second = 0;
        // Without the current pair the first value is not known: nothing is set.
        if (m_pPO->GetDtmDeviceType(first, second))
            m_pPO->SetDtmDeviceType(first, senplt);
        // The word is read again instead of taken from m_dwSetting, so bits this page does not
        // show keep their present state.
        DWORD word = m_pPO->GetFromDTMSetting();
        word = WithBit(word, kOption1Bit, m_nOption1 == 1);
        word = WithBit(word, kOption2Bit, m_nOption2 == 1);
        m_dwSetting = word;
        m_pPO->SetToDTMSetting(word);
    }
    // Cleared only after the last write. A return added between here and the point where it is set
    // would leave SetValues blocked for good.
    m_bWriting = false;
}

void CX730PreSettingPage::ResetPageParamIcon()
{
    // The preset is registered by its position, the same value OnSelchangePreset validates, and
    // under the id that UpdateDocument asks about.
    AddElement(kPreset, kIconPreset, CComVariant(m_nPresetPos), "");
    AddElement(kOption1, kIconOption1, CComVariant(m_nOption1), "");
    AddElement(kOption2, kIconOption2, CComVariant(m_nOption2), "");
    ResetElementIcon(0);
}

BOOL CX730PreSettingPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    // Sets the controls for the present connection each time the page is shown, after the base
    // class has done its part.
    OnOnlineStateChanged(Connected());
    return result;
}

void CX730PreSettingPage::OnOnlineStateChanged(bool online)
{
    // Off line under fieldbus the preset stays disabled while both option boxes can be edited.
    EnableControl(kPreset, !online && !Fieldbus());
    EnableControl(kOption1, !online);
    EnableControl(kOption2, !online);
}

// ---- handlers -------------------------------------------------------------------------------------

void CX730PreSettingPage::OnSelchangePreset()
{
    m_nPresetPos = m_cbPreset.GetCurSel();
    // With nothing selected the position becomes CB_ERR but the last text stays, so the write-back
    // still has a preset name.
    if (m_nPresetPos >= 0)
        m_cbPreset.GetLBText(m_nPresetPos, m_strPresetText);
    ValidateCBIndex(kPreset, m_nPresetPos);
    SetElementIcon(kPreset);
}

void CX730PreSettingPage::OnClickedSettingBit0()
{
    // The click changes only the page's state; the setting word is built and sent in
    // UpdateDocument.
    ValidateCheck(kOption1, m_nOption1);
    SetElementIcon(kOption1);
}

void CX730PreSettingPage::OnClickedSettingBit4()
{
    ValidateCheck(kOption2, m_nOption2);
    SetElementIcon(kOption2);
}

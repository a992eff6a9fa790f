#include "base/wizards/HartRezero.h"

#include <cmath>

#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"

namespace {

constexpr UINT iddRezero = 261;
constexpr UINT iddPlainWizard = 256;
constexpr int kHelpId = 0x20105;

constexpr UINT idsActionFailed = 34390;
constexpr UINT idsZeroUnits = 34473;
constexpr UINT idsCaption = 34474;
constexpr UINT idsChooseMethod = 35005;

constexpr int idcHelp = 2092;
constexpr int idcZeroPoint = 2152;
constexpr int idcZeroUnit = 2153;
constexpr int idcActionHint = 2184;
constexpr int idcZeroLabel = 2185;
constexpr int idcSpin = 2222;
constexpr int idcAction = 2223;
constexpr int idcCorrection = 2224;
constexpr int idcCorrectionLabel = 2225;
constexpr int idcCorrectionUnit = 2226;
constexpr int idcFontSource = 2227;
constexpr int idcMode = 2228;
constexpr int idcRezeroOption = 2229;    // first button of the option group
constexpr int idcOffsetOption = 2231;
constexpr int idcCorrectionOption = 2232;
constexpr int idcBasicZero = 2233;
constexpr int idcBasicUnit = 2234;
constexpr int idcOffsetLabel = 2235;
constexpr int idcRezeroLabel = 2236;
constexpr int idcOffset = 2237;
constexpr int idcOffsetUnit = 2238;
constexpr int idcOffsetOnly = 2239;
constexpr int idcFirstFactoryItem = 2201;
constexpr int idcLastFactoryItem = 2210;

enum Option { optionRezero = 0, optionCorrection = 1, optionOffset = 2 };

constexpr int kSpinLower = -500;
constexpr int kSpinUpper = 500;
constexpr double kHundredth = 0.01;
// A correction read back as a float fraction lies just below its hundredths (0.29f is
// 0.28999999): this much of a hundredth is taken as representation error before truncating.
constexpr double kCorrectionTolerance = 1e-3;

// The rezero trigger values.
constexpr BYTE kRezeroOrvCom = 0x80;
constexpr BYTE kRezeroFieldbus = 1;
constexpr BYTE kRezeroOption = 0x80;
constexpr float kNoValue = 1e-10f;

CString Formatted(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CHartRezero, COrvOperationWizard)

BEGIN_MESSAGE_MAP(CHartRezero, COrvOperationWizard)
ON_MESSAGE(WM_VSCROLL, &CHartRezero::OnVScroll)
ON_BN_CLICKED(idcRezeroOption, &CHartRezero::OnOptionChanged)
ON_BN_CLICKED(idcCorrectionOption, &CHartRezero::OnOptionChanged)
ON_BN_CLICKED(idcOffsetOption, &CHartRezero::OnOptionChanged)
ON_EN_CHANGE(idcCorrection, &CHartRezero::OnCorrectZeroPoint)
END_MESSAGE_MAP()

CHartRezero::CHartRezero(OrvFDT::FDTXmtrDoc* pDoc, int readZero)
    : COrvOperationWizard(pDoc, readZero ? iddRezero : iddPlainWizard, 0, false), m_strMode("Manual"),
      m_bReadZero(readZero)
{
}

CHartRezero::~CHartRezero() = default;

int CHartRezero::FirmwareRevision() const { return GetXmtrDoc() ? GetXmtrDoc()->m_nFirmwareRevision : 0; }

void CHartRezero::Show(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CHartRezero::Enable(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
}

void CHartRezero::SetText(int id, const CString& text)
{
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowText(text);
}

void CHartRezero::DoDataExchange(CDataExchange* pDX)
{
    COrvOperationWizard::DoDataExchange(pDX);
    // The plain wizard page has none of these.
    if (GetDlgItem(idcMode))
        DDX_Text(pDX, idcMode, m_strMode);
    if (GetDlgItem(idcRezeroOption))
        DDX_Radio(pDX, idcRezeroOption, m_nOption);
    if (GetDlgItem(idcCorrection))
        DDX_Text(pDX, idcCorrection, m_nCorrection);
    if (GetDlgItem(idcSpin))
        DDX_Control(pDX, idcSpin, m_spin);
}

BOOL CHartRezero::OnInitDialog()
{
    // Filling the page raises the correction edit's change; it must not move the zero point.
    m_bInitialised = 0;
    COrvWizard::OnInitDialog();
    m_bInitialised = 0;
    SetWizardCaption(idsCaption);
    SetHelpID(kHelpId);
    if (!getFactory())
        for (int id = idcFirstFactoryItem; id <= idcLastFactoryItem; ++id)
            Show({id}, false);
    Show({idcRezeroOption, idcCorrectionOption, idcOffsetOption}, true);
    if (m_spin.m_hWnd) {
        if (!m_spin.GetBuddy())
            if (CWnd* edit = GetDlgItem(idcCorrection)) {
                m_spin.SetBuddy(edit);
                m_spin.SetRange32(kSpinLower, kSpinUpper);
                m_spin.SetBase(10);
            }
        m_spin.SetPos32(0);
        m_nPrevCorrection = m_spin.GetPos32();
    }
    BuildFonts();
    Show({IDCANCEL, idcHelp}, false);
    OnContinue();
    m_bInitialised = 1;
    return TRUE;
}

void CHartRezero::BuildFonts()
{
    CWnd* source = GetDlgItem(idcFontSource);
    CFont* font = source ? source->GetFont() : nullptr;
    LOGFONT lf{};
    if (!font || !font->GetLogFont(&lf))
        return;
    HFONT normal = ::CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirect(&lf);
    if (!normal || !bold) {
        if (normal)
            ::DeleteObject(normal);
        if (bold)
            ::DeleteObject(bold);
        return;
    }
    const HGDIOBJ oldNormal = m_normalFont.Detach();
    const HGDIOBJ oldBold = m_boldFont.Detach();
    m_normalFont.Attach(normal);
    m_boldFont.Attach(bold);
    // A label still drawn with a font of the earlier start takes its successor before that goes.
    for (int id : {idcRezeroLabel, idcCorrectionLabel, idcOffsetLabel})
        if (CWnd* label = GetDlgItem(id)) {
            const HGDIOBJ current = reinterpret_cast<HGDIOBJ>(label->SendMessage(WM_GETFONT));
            if (current && current == oldNormal)
                label->SetFont(&m_normalFont);
            else if (current && current == oldBold)
                label->SetFont(&m_boldFont);
        }
    if (oldNormal)
        ::DeleteObject(oldNormal);
    if (oldBold)
        ::DeleteObject(oldBold);
}

LRESULT CHartRezero::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    // The spin control's scrolling stops here; its buddy's change does the work.
    if (lParam == 0)
        OrvFDT::DTMPOPropertyPage::OnVScroll(wParam, lParam);
    return 0;
}

void CHartRezero::OnOptionChanged() { UpdateData(TRUE); }

void CHartRezero::SetBoldText(int id)
{
    if (id != idcRezeroLabel && id != idcCorrectionLabel && id != idcOffsetLabel)
        return;
    m_nBoldLabel = id;
    if (!m_normalFont.m_hObject || !m_boldFont.m_hObject)
        return;
    for (int label : {idcRezeroLabel, idcCorrectionLabel, idcOffsetLabel})
        if (CWnd* w = GetDlgItem(label))
            w->SetFont(label == id ? &m_boldFont : &m_normalFont, TRUE);
}

int CHartRezero::NextStep(int step)
{
    switch (step) {
    case 1:
        Show({idcZeroLabel, idcZeroPoint, idcZeroUnit, idcActionHint, idcAction, idcOffsetOnly, idcRezeroLabel,
              idcOffset, idcOffsetUnit, idcOffsetLabel, idcBasicZero, idcBasicUnit, idcCorrectionLabel, idcCorrection,
              idcCorrectionUnit, idcSpin},
             false);
        Enable({idcRezeroOption, idcCorrectionOption, idcOffsetOption}, false);
        return PutLoopStartPrompt();
    case 2:
        Enable({idcCorrectionOption}, true);
        SetMainMessage(idsChooseMethod);
        return stepWaitContinue;
    case 3:
        MethodPage();
        return PutLoopInManualPrompt();
    case 4:
        Enable({idcActionHint, idcAction, idcOffsetOnly, idcCorrection, idcSpin}, false);
        return PutLoopInAutoPrompt();
    default:
        return PutLoopEndPrompt();
    }
}

void CHartRezero::MethodPage()
{
    Show({idcRezeroOption, idcCorrectionOption, idcOffsetOption}, false);
    Show({idcZeroLabel, idcZeroPoint, idcZeroUnit, idcActionHint, idcAction, idcCorrectionLabel, idcCorrection,
          idcCorrectionUnit, idcSpin},
         true);
    Show({idcOffsetLabel, idcBasicZero, idcBasicUnit, idcRezeroLabel, idcOffset, idcOffsetUnit},
         FirmwareRevision() > 6);
    switch (m_nOption) {
    case optionRezero:
        Enable({idcActionHint, idcAction}, true);
        Enable({idcCorrection, idcSpin}, false);
        SetText(idcAction, "Rezero");
        SetBoldText(idcRezeroLabel);
        break;
    case optionCorrection:
        Show({idcActionHint}, false);
        Enable({idcAction, idcCorrection, idcSpin}, true);
        SetText(idcAction, "Do Correct");
        SetBoldText(idcCorrectionLabel);
        break;
    case optionOffset:
        Enable({idcActionHint, idcAction}, false);
        Show({idcOffsetOnly}, true);
        Enable({idcOffsetOnly}, true);
        Enable({idcCorrection, idcSpin}, false);
        SetText(idcAction, "Do Offset");
        SetBoldText(idcOffsetLabel);
        break;
    default:
        break;
    }
    if (m_bReadZero)
        ReadPhysZero(getFactory());
    if (m_nOption == optionOffset) {
        BYTE mode = 0;
        if (!GetXmtrDoc() || !GetXmtrDoc()->GetVariable("ZEROSPCLM", &mode)) {
            SetErrorMessage(idsActionFailed);
            mode = 0;
        }
        Enable({idcActionHint, idcAction}, mode != 0);
    }
}

int CHartRezero::ReadPhysZero(int factory)
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    const char* zeroName = factory ? "FACZEROPT" : "ZEROPT";
    const char* unitName = factory ? "FACZXMTREGU" : "ZXMTREGU";
    const int fw = FirmwareRevision();
    CString unitText, zeroText, correctionText, basicText, offsetText;
    if (doc) {
        if (doc->IsRunningWithOrvCom())
            doc->SetVariable(unitName, static_cast<BYTE>(0x39));
        CStringArray names;
        names.Add(zeroName);
        if (fw > 5)
            names.Add("ZEROCORR");
        if (fw > 6) {
            names.Add("ZEROBASIC");
            names.Add("ZEROSPCLOFF");
            names.Add("ZEROSPCLM");
        }
        if (doc->LoadDeviceParameters(names, true, true)) {
            BYTE unit = 0;
            if (doc->IsRunningWithFFh1()) {
                unitText = CString("%");
            } else if (doc->GetVariable(unitName, &unit)) {
                CString units;
                units.LoadString(idsZeroUnits);
                unitText = OrvFDT::ResourceTokenizerWithCode(unit, units);
            }
            float value = 0.0f;
            if (doc->GetVariable(zeroName, &value))
                zeroText = Formatted("%.2f", value);
            if (fw > 5 && doc->GetVariable("ZEROCORR", &value)) {
                const double hundredths = value / kHundredth;
                m_nCorrection = static_cast<int>(
                    std::trunc(hundredths + (hundredths < 0 ? -kCorrectionTolerance : kCorrectionTolerance)));
                correctionText.Format("%d", m_nCorrection);
                m_nPrevCorrection = m_nCorrection;
            }
            if (fw > 6) {
                if (doc->GetVariable("ZEROBASIC", &value))
                    basicText = Formatted("%.2f", value);
                if (doc->GetVariable("ZEROSPCLOFF", &value))
                    offsetText = Formatted("%.2f", value);
            }
        }
    }
    SetText(idcZeroUnit, unitText);
    SetText(idcZeroPoint, zeroText);
    if (fw > 6) {
        SetText(idcBasicZero, basicText);
        SetText(idcBasicUnit, unitText);
        // Raises the edit's change: OnCorrectZeroPoint runs with the correction just read.
        SetText(idcCorrection, correctionText);
    }
    SetText(idcOffset, offsetText);
    SetText(idcOffsetUnit, unitText);
    return 1;
}

void CHartRezero::OnCorrectZeroPoint()
{
    if (!m_bInitialised)
        return;
    // An empty edit (a failed read left it so, or the engineer cleared it) holds no correction.
    CString typed;
    if (CWnd* edit = GetDlgItem(idcCorrection))
        edit->GetWindowText(typed);
    if (typed.Trim().IsEmpty() || !UpdateData(TRUE))
        return;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return;
    const char* zeroName = getFactory() ? "FACZEROPT" : "ZEROPT";
    float zero = 0.0f;
    if (doc->GetVariable(zeroName, &zero)) {
        const float moved = static_cast<float>(zero + (m_nCorrection - m_nPrevCorrection) * kHundredth);
        doc->SetVariable(zeroName, moved);
        SetText(idcZeroPoint, Formatted("%.2f", moved));
    }
    m_nPrevCorrection = m_nCorrection;
    if (FirmwareRevision() > 5)
        doc->SetVariable("ZEROCORR", static_cast<float>(m_nCorrection * kHundredth));
}

int CHartRezero::DoRezero()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc)
        return stepError;
    OrvFDT::FDTConfigError* error = GetAppInfo()->GetErrorInstance();
    error->_ClearError();
    const bool orvCom = doc->IsRunningWithOrvCom();
    bool stored = true;
    if (orvCom)
        stored = doc->SetVariable("SPV_ZERO", kRezeroOrvCom);
    else if (doc->IsRunningWithFFh1())
        stored = doc->SetVariable("SPV_ZERO", kRezeroFieldbus);
    if (!stored)
        SetErrorMessage(idsActionFailed);
    bool ok = stored;
    if (orvCom) {
        PutInCalibrateMode(1);
        if (stored) {
            ok = doc->SendCommand(CMDrezeroCalKordan, kRezeroOption, kNoValue, true);
            if (!ok)
                SetErrorMessage();
        }
        PutOnline(1, true);
    } else if (stored) {
        ok = OrvFDTBase::SaveWizardParameter(doc, "SPV_ZERO");
        if (!ok)
            SetErrorMessage();
    }
    if (error->_IsError()) {
        // A refused value keeps its own message: no exchange told of it.
        if (stored)
            SetErrorMessage();
        return stepError;
    }
    return ok ? stepNext : stepError;
}

void CHartRezero::DoReset()
{
    if (FirmwareRevision() == 5) {
        m_nCorrection = 0;
        m_nPrevCorrection = 0;
    }
}

int CHartRezero::getFactory() { return 0; }

void CHartRezero::Abort() { COrvWizard::Abort(); }

// The FOUNDATION Fieldbus H1 identification page: its texts with their checks and marks, the
// block-mode gate of its edits, the reads and writes of the resource block's identification
// parameters, and the identity texts the document prepared.
#include "dtm/pages/X730FFIdentifierPage.h"

#include "dtm/pages/X730IdentifierPage.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1081.
constexpr int kTag = 3584;
constexpr int kECEPInfo = 4068;
constexpr int kManufacturingDate = 4115;
constexpr int kCalibrationDate = 4162;
constexpr int kPageState = 4348;
// The message lines, the first apart from the others.
constexpr int kMessage[] = {2149, 2246, 2247, 2248, 2249};
constexpr const char* kMessageName[] = {"MSG", "MSG2", "MSG3", "MSG4", "MSG5"};

// Icons of the change marks.
constexpr int kIconTag = 3313;
constexpr int kIconECEPInfo = 4069;
constexpr int kIconMessage[] = {3316, 4310, 4311, 4312, 4313};

constexpr int kECEPInfoLength = 6;
constexpr const char* kBlockModes = "TB~OOS~AI~OOS~";

}  // namespace

BEGIN_MESSAGE_MAP(CX730FFIdentifierPage, CX730IdentityPage)
    ON_EN_CHANGE(kTag, &CX730FFIdentifierPage::OnChangeTag)
    ON_EN_CHANGE(kECEPInfo, &CX730FFIdentifierPage::OnChangeECEPInfo)
    ON_CONTROL_RANGE(EN_CHANGE, 2149, 2149, &CX730FFIdentifierPage::OnChangeMessage)
    ON_CONTROL_RANGE(EN_CHANGE, 2246, 2249, &CX730FFIdentifierPage::OnChangeMessage)
END_MESSAGE_MAP()

CX730FFIdentifierPage::CX730FFIdentifierPage(CQLM730Doc* doc)
    : CX730IdentityPage(doc, kDialogId), m_strCalibrationDate(kInitialDate), m_strManufacturingDate(kInitialDate)
{
    // The help of the HART page serves both.
    SetHelpID(CX730IdentifierPage::kHelpId);
}

CX730FFIdentifierPage::~CX730FFIdentifierPage() = default;

void CX730FFIdentifierPage::DoDataExchange(CDataExchange* pDX)
{
    CX730IdentityPage::DoDataExchange(pDX);
    const int tagLength = GetDoc()->GetProtocolParamLength(TAGNUMBER_LENGTH);
    const int messageLength = GetDoc()->GetProtocolParamLength(MESSAGE_LENGTH);
    DDX_Text(pDX, kTag, m_strTag);
    DDV_MaxChars(pDX, m_strTag, tagLength);
    DDX_Text(pDX, kECEPInfo, m_strECEPInfo);
    DDV_MaxChars(pDX, m_strECEPInfo, kECEPInfoLength);
    for (int i = 0; i < kMessageLines; ++i) {
        DDX_Text(pDX, kMessage[i], m_strMessage[i]);
        DDV_MaxChars(pDX, m_strMessage[i], messageLength);
    }
    ExchangeIdentity(pDX);
    DDX_Text(pDX, kCalibrationDate, m_strCalibrationDate);
    DDX_Text(pDX, kManufacturingDate, m_strManufacturingDate);
}

BOOL CX730FFIdentifierPage::OnInitDialog()
{
    const BOOL result = CX730IdentityPage::OnInitDialog();
    // The physical-device tag is shown, never typed.
    SetReadOnly(kTag, true);
    return result;
}

BOOL CX730FFIdentifierPage::OnSetActive()
{
    const BOOL result = CX730IdentityPage::OnSetActive();
    const bool editable = GetPageState(kPageState, kBlockModes) != 0;
    EnableControl(kTag, editable);
    EnableControl(kECEPInfo, editable);
    for (int id : kMessage)
        EnableControl(id, editable);
    return result;
}

// ---- document to page -----------------------------------------------------------------------

void CX730FFIdentifierPage::SetValues()
{
    CQLM730Doc* doc = GetDoc();
    Read("PdTag", m_strTag);
    Read("ECEPINFO", m_strECEPInfo);
    for (int i = 0; i < kMessageLines; ++i)
        Read(kMessageName[i], m_strMessage[i]);
    CString date;
    if (doc->GetVariableDate("MFGDAT", date))
        m_strManufacturingDate = date;
    else
        ShowDocumentError();
    if (doc->GetVariableDate("ECALDATE", date))
        m_strCalibrationDate = date;
    else
        ShowDocumentError();
    CopyIdentity();
    ShowMembers();
}

void CX730FFIdentifierPage::ResetPageParamIcon()
{
    // The fieldbus page names no parameters in its table.
    AddElement(kTag, kIconTag, CComVariant(m_strTag.GetString()), CString());
    AddElement(kECEPInfo, kIconECEPInfo, CComVariant(m_strECEPInfo.GetString()), CString());
    for (int i = 0; i < kMessageLines; ++i)
        AddElement(kMessage[i], kIconMessage[i], CComVariant(m_strMessage[i].GetString()), CString());
    ResetElementIcon(0);
}

// ---- the entries ----------------------------------------------------------------------------

void CX730FFIdentifierPage::OnChangeTag()
{
    ValidateText(kTag, m_strTag, GetDoc()->GetProtocolParamLength(TAGNUMBER_LENGTH), false);
    SetElementIcon(kTag);
}

void CX730FFIdentifierPage::OnChangeECEPInfo()
{
    ValidateText(kECEPInfo, m_strECEPInfo, kECEPInfoLength, false);
    SetElementIcon(kECEPInfo);
}

void CX730FFIdentifierPage::OnChangeMessage(UINT id)
{
    for (int i = 0; i < kMessageLines; ++i)
        if (kMessage[i] == static_cast<int>(id)) {
            ValidateText(kMessage[i], m_strMessage[i], GetDoc()->GetProtocolParamLength(MESSAGE_LENGTH), false);
            SetElementIcon(kMessage[i]);
        }
}

// ---- apply ----------------------------------------------------------------------------------

void CX730FFIdentifierPage::UpdateDocument()
{
    if (!HasWindow())
        return;
    TakeMembers();
    // The tag goes back as it was read; the dates are the device's own.
    Write("PdTag", m_strTag);
    Write("ECEPINFO", m_strECEPInfo);
    for (int i = 0; i < kMessageLines; ++i)
        Write(kMessageName[i], m_strMessage[i]);
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
        host->OnDTMPOWindowUpdate(1, 3, 256, 0);
}

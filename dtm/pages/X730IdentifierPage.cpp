// The HART and Beamlink2 identification page: its texts with their checks and marks, the reads
// and writes of the identification parameters, and the identity texts the document prepared.
#include "dtm/pages/X730IdentifierPage.h"

#include <string_view>

#include "framework/po/dtmpostyleguidedlg.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1012.
constexpr int kTag = 3584;
constexpr int kDescriptor = 3586;
constexpr int kHartFirmwareRevision = 4019;
constexpr int kECEPInfo = 4068;
constexpr int kLongTag = 4401;
constexpr int kMessage = 2149;
constexpr int kDate = 2150;

// Icons of the change marks.
constexpr int kIconTag = 3313;
constexpr int kIconDescriptor = 3314;
constexpr int kIconMessage = 3316;
constexpr int kIconDate = 3326;
constexpr int kIconECEPInfo = 4069;
constexpr int kIconLongTag = 4400;

constexpr int kDescriptorLength = 16;
// Serves both as the entry limit and as the width to which UpdateDocument pads the long tag, so
// the two cannot drift apart.
constexpr int kLongTagLength = 32;
constexpr int kECEPInfoLength = 6;
constexpr int kMessageLength = 32;
constexpr int kDateTextLength = 32;
// The buffer of the byte reads.
constexpr int kReadBufferSize = 36;

// The text with blanks after it up to 'length' characters.
CString PadRight(const CString& text, int length)
{
    CString padded(text);
    // "PUMP" with a length of 32 gets 28 blanks. A text that is already as long or longer comes
    // back unchanged; nothing is cut off.
    for (int n = padded.GetLength(); n < length; ++n)
        padded += ' ';
    return padded;
}

}  // namespace

BEGIN_MESSAGE_MAP(CX730IdentifierPage, CX730IdentityPage)
    ON_EN_CHANGE(kDescriptor, &CX730IdentifierPage::OnChangeDescriptor)
    ON_EN_CHANGE(kTag, &CX730IdentifierPage::OnChangeTag)
    ON_EN_CHANGE(kLongTag, &CX730IdentifierPage::OnChangeLongTag)
    ON_NOTIFY(DTN_DATETIMECHANGE, kDate, &CX730IdentifierPage::OnDateChange)
    ON_EN_CHANGE(kECEPInfo, &CX730IdentifierPage::OnChangeECEPInfo)
    ON_EN_CHANGE(kMessage, &CX730IdentifierPage::OnChangeMessage)
END_MESSAGE_MAP()

CX730IdentifierPage::CX730IdentifierPage(CQLM730Doc* doc) : CX730IdentityPage(doc, kDialogId), m_strDate(kInitialDate) {}

CX730IdentifierPage::~CX730IdentifierPage() = default;

void CX730IdentifierPage::DoDataExchange(CDataExchange* pDX)
{
    CX730IdentityPage::DoDataExchange(pDX);
    // The tag's length depends on the protocol in use, so it is asked of the document at each
    // exchange instead of being a constant like the others.
    const int tagLength = GetDoc()->GetProtocolParamLength(TAGNUMBER_LENGTH);
    DDX_Text(pDX, kDescriptor, m_strDescriptor);
    DDV_MaxChars(pDX, m_strDescriptor, kDescriptorLength);
    DDX_Text(pDX, kTag, m_strTag);
    DDV_MaxChars(pDX, m_strTag, tagLength);
    DDX_Text(pDX, kLongTag, m_strLongTag);
    DDV_MaxChars(pDX, m_strLongTag, kLongTagLength);
    DDX_Text(pDX, kECEPInfo, m_strECEPInfo);
    DDV_MaxChars(pDX, m_strECEPInfo, kECEPInfoLength);
    DDX_Text(pDX, kMessage, m_strMessage);
    DDV_MaxChars(pDX, m_strMessage, kMessageLength);
    DDX_Text(pDX, kDate, m_strDate);
    ExchangeIdentity(pDX);
    DDX_Text(pDX, kHartFirmwareRevision, m_strHartFirmwareRevision);
}

// ---- document to page -----------------------------------------------------------------------

bool CX730IdentifierPage::ReadBuffered(const char* name, CString& member)
{
    char buffer[kReadBufferSize];
    // Goes in as the size of the buffer and is used afterwards as the number of bytes received.
    // The text is built from that count, so the data needs no terminator.
    int length = kReadBufferSize;
    if (!GetDoc()->GetVariableBuffer(name, buffer, &length)) {
        // The member is left alone on failure, so the field goes on showing its earlier text.
        ShowDocumentError();
        return false;
    }
    member = CString::FromCp1252(std::string_view(buffer, static_cast<size_t>(length)));
    return true;
}

void CX730IdentifierPage::SetValues()
{
    CQLM730Doc* doc = GetDoc();
    // The results are not tested here, because ReadBuffered reports its own error. One unreadable
    // parameter therefore does not keep the remaining fields from being loaded.
    ReadBuffered("TAGNME", m_strDescriptor);
    ReadBuffered("TAGNMB", m_strTag);
    // Read into a local first, so that a failure leaves the date already in the member, at the
    // start the constructor's kInitialDate.
    CString date;
    if (doc->GetVariableDate("TAGDATE", date))
        m_strDate = date;
    else
        ShowDocumentError();
    ReadBuffered("ECEPINFO", m_strECEPInfo);
    // Removes the blanks UpdateDocument adds. With them the field would already hold its full 32
    // characters and leave no room for typing at the end.
    if (Read("TAGNMBL", m_strLongTag))
        m_strLongTag.TrimRight(' ');
    ReadBuffered("MSG", m_strMessage);
    // The lowest byte is the first part of the revision: 0x030201 is shown as 1.2.3. Bits above
    // the third byte are not shown.
    long revision = 0;
    if (doc->GetVariable("HRTFWREV", &revision))
        m_strHartFirmwareRevision.Format("%d.%d.%d", static_cast<int>(revision & 0xFF),
                                         static_cast<int>((revision >> 8) & 0xFF),
                                         static_cast<int>((revision >> 16) & 0xFF));
    else
        ShowDocumentError();
    // The identity texts must be in the members before ShowMembers puts the members on the page.
    CopyIdentity();
    ShowMembers();
}

void CX730IdentifierPage::ResetPageParamIcon()
{
    // Each mark is set up with the member's present text, so this belongs after SetValues has
    // loaded the members.
    AddElement(kDescriptor, kIconDescriptor, CComVariant(m_strDescriptor.GetString()), "TAGNME");
    AddElement(kTag, kIconTag, CComVariant(m_strTag.GetString()), "TAGNMB");
    AddElement(kLongTag, kIconLongTag, CComVariant(m_strLongTag.GetString()), "TAGNMBL");
    AddElement(kECEPInfo, kIconECEPInfo, CComVariant(m_strECEPInfo.GetString()), "ECEPINFO");
    AddElement(kDate, kIconDate, CComVariant(m_strDate.GetString()), "TAGDATE");
    AddElement(kMessage, kIconMessage, CComVariant(m_strMessage.GetString()), "MSG");
    ResetElementIcon(0);
}

// ---- the entries ----------------------------------------------------------------------------

void CX730IdentifierPage::OnChangeDescriptor()
{
    // The limit is the protocol's descriptor length, asked anew at each change, whereas the data
    // exchange uses the fixed limit of 16.
    ValidateText(kDescriptor, m_strDescriptor, GetDoc()->GetProtocolParamLength(TAGNAME_LENGTH), true);
    SetElementIcon(kDescriptor);
}

void CX730IdentifierPage::OnChangeTag()
{
    ValidateText(kTag, m_strTag, GetDoc()->GetProtocolParamLength(TAGNUMBER_LENGTH), true);
    SetElementIcon(kTag);
}

void CX730IdentifierPage::OnChangeLongTag()
{
    ValidateText(kLongTag, m_strLongTag, kLongTagLength, false);
    SetElementIcon(kLongTag);
}

// The date control reports through WM_NOTIFY instead of an edit change, but its text is checked
// and marked like that of the edit fields.
void CX730IdentifierPage::OnDateChange(NMHDR*, LRESULT* result)
{
    ValidateText(kDate, m_strDate, kDateTextLength, false);
    SetElementIcon(kDate);
    // DTN_DATETIMECHANGE requires a result of 0.
    if (result)
        *result = 0;
}

void CX730IdentifierPage::OnChangeECEPInfo()
{
    ValidateText(kECEPInfo, m_strECEPInfo, kECEPInfoLength, false);
    SetElementIcon(kECEPInfo);
}

void CX730IdentifierPage::OnChangeMessage()
{
    ValidateText(kMessage, m_strMessage, GetDoc()->GetProtocolParamLength(MESSAGE_LENGTH), true);
    SetElementIcon(kMessage);
}

// ---- apply ----------------------------------------------------------------------------------

void CX730IdentifierPage::UpdateDocument()
{
    // The entries live in the controls, so without a window there is nothing to apply.
    if (!HasWindow())
        return;
    // Fetches the entries first, since the writes below send the members.
    TakeMembers();
    // A date that is refused is reported, and the other texts are still written.
    if (!GetDoc()->SetVariableDate("TAGDATE", m_strDate))
        ShowDocumentError();
    Write("TAGNME", m_strDescriptor);
    Write("TAGNMB", m_strTag);
    Write("ECEPINFO", m_strECEPInfo);
    // The device keeps the long tag blank-padded to its full length.
    m_strLongTag = PadRight(m_strLongTag, kLongTagLength);
    // The padding went into the member itself, so it holds at least 32 characters until the next
    // successful SetValues trims it again.
    Write("TAGNMBL", m_strLongTag);
    Write("MSG", m_strMessage);
    // Comes after the writes, so that a host refreshing itself on this update finds the new texts
    // in the document. With no host the notice is left out.
    if (OrvFDT::DTMPOStyleGuideDlg* host = GetStyleGuideDlg())
        host->OnDTMPOWindowUpdate(1, 3, 256, 0);
}

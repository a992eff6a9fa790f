/*
 * Two property pages move the device's identification texts between the document and dialog
 * fields, one for the general dialog and one for HART, which adds a date and a message. SetValues
 * reads the document into the members and then fills the controls; UpdateDocument takes the
 * controls back, validates them and writes the members to the document. Both work without a
 * window, using the members alone. A failed read or write shows the application's error and the
 * remaining values are still handled. The helpers at the top trim what is read and size the
 * buffers for what is written.
 */
#include "base/pages/IdentifierPage.h"

#include <algorithm>
#include <vector>

#include "base/dialog/orvelleddx.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/mfc/ddx.h"

namespace {

constexpr UINT iddIdentifier = 253;
constexpr UINT iddHartIdentifier = 275;
constexpr UINT idsDateLabel = 34415;

// Both dialogs use these control ids, so an id that appears in both exchanges must keep the same
// number in both templates.
constexpr int idcText1 = 2001;
constexpr int idcTagNumber = 2002;
constexpr int idcTagName = 2003;
constexpr int idcLocation = 2004;
constexpr int idcDeviceName = 2005;
constexpr int idcText5 = 2006;
constexpr int idcText4 = 2112;
constexpr int idcText2 = 2113;
constexpr int idcText3 = 2114;
constexpr int idcDateLabel = 2144;
constexpr int idcMessage = 2149;
constexpr int idcDate = 2150;

// Limits in characters for the fixed-length fields. The general page takes its tag limits from the
// document's protocol instead.
constexpr int kLocationLength = 14;
constexpr int kDeviceNameLength = 6;
constexpr int kHartTagNameLength = 16;
constexpr int kHartTagNumberLength = 8;
constexpr int kHartMessageLength = 32;

// The raw value area: 256 bytes, of which a text takes at most 255.
constexpr int kRawArea = 256;
// The smallest writable buffers the document is handed.
constexpr size_t kTagBuffer = 20;
constexpr size_t kMessageBuffer = 32;

void ShowError(OrvFDT::DTMPOPropertyPage& page) { page.GetAppInfo()->GetErrorInstance()->_DisplayError(); }

// The value's bytes as the device holds them, up to a zero byte, without trailing blanks.
bool ReadRawText(OrvFDT::FDTXmtrDoc* doc, const char* name, CString& text)
{
    BYTE area[kRawArea] = {};
    // Offers one byte less than the area holds, and GetVariableBuffer gets the length by address;
    // the search below relies on it as the number of bytes to look at.
    int len = kRawArea - 1;
    if (!doc || !doc->GetVariableBuffer(name, area, &len))
        return false;
    // Without a zero byte the search ends at area + len, so the text is then len bytes long.
    const BYTE* end = std::find(area, area + len, BYTE{0});
    text = CString::FromCp1252(std::string_view(reinterpret_cast<const char*>(area), static_cast<size_t>(end - area)));
    text.TrimRight(' ');
    return true;
}

// On failure the caller's text is left alone, so the page goes on showing its former value.
bool ReadText(OrvFDT::FDTXmtrDoc* doc, const char* name, CString& text)
{
    CString value;
    if (!doc || !doc->GetStringVariable(name, value))
        return false;
    text = value.TrimRight(' ');
    return true;
}

// The text in a writable buffer of at least 'least' characters that holds all of it: a
// validated text may be longer than the smallest buffer (fieldbus tags reach 32).
bool WriteText(OrvFDT::FDTXmtrDoc* doc, const char* name, const CString& text, size_t least)
{
    const size_t bytes = static_cast<size_t>(text.GetByteLength());
    // The extra byte is for the terminating zero. With a least size of 20, a 6-byte tag gets 20
    // bytes padded with zeros, while a 32-byte tag gets 33.
    std::vector<char> buffer(std::max(least, bytes + 1), '\0');
    std::copy_n(text.GetString(), bytes, buffer.data());
    // A missing document counts as a failed write, so the caller shows the error.
    return doc && doc->SetVariable(name, buffer.data());
}

}  // namespace

// ---------------------------------------------------------------- CIdentifierPage

BEGIN_MESSAGE_MAP(CIdentifierPage, OrvFDT::DTMPOPropertyPage)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CIdentifierPage::CIdentifierPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, iddIdentifier, 0) {}

CIdentifierPage::~CIdentifierPage() = default;

// One table pairs variable names with members for both reading and writing, so a text added here
// travels both ways. The pointers refer to this page's members and must not outlive it.
std::array<CIdentifierPage::DeviceText, 4> CIdentifierPage::DeviceTexts()
{
    return {{{"TAGNME", &m_strTagName},
             {"TAGNMB", &m_strTagNumber},
             {"LOCATE", &m_strLocation},
             {"DEVNAM", &m_strDeviceName}}};
}

void CIdentifierPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOPropertyPage::DoDataExchange(pDX);
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    DDX_Text(pDX, idcTagName, m_strTagName);
    // Each length check directly follows the exchange of its own field, because MFC's validation
    // puts the focus on the control exchanged last.
    DDV_OrvelleMaxChars(pDX, m_strTagName, doc ? doc->GetProtocolParamLength(TAGNAME_LENGTH) : 0, doc);
    DDX_Text(pDX, idcTagNumber, m_strTagNumber);
    DDV_OrvelleMaxChars(pDX, m_strTagNumber, doc ? doc->GetProtocolParamLength(TAGNUMBER_LENGTH) : 0, doc);
    DDX_Text(pDX, idcLocation, m_strLocation);
    DDV_OrvelleMaxChars(pDX, m_strLocation, kLocationLength, doc);
    DDX_Text(pDX, idcDeviceName, m_strDeviceName);
    DDV_OrvelleMaxChars(pDX, m_strDeviceName, kDeviceNameLength, doc);
    // These five are filled from the document for display; UpdateDocument doesn't write them back,
    // so they have no length check.
    DDX_Text(pDX, idcText2, m_strText2);
    DDX_Text(pDX, idcText1, m_strText1);
    DDX_Text(pDX, idcText3, m_strText3);
    DDX_Text(pDX, idcText4, m_strText4);
    DDX_Text(pDX, idcText5, m_strText5);
}

void CIdentifierPage::SetValues()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    // Each text is read on its own, so one failure leaves the other three up to date.
    for (const DeviceText& v : DeviceTexts())
        if (!ReadRawText(doc, v.name, *v.text))
            ShowError(*this);
    if (!doc)
        return;
    m_strText1 = doc->m_strInfoText;
    m_strText2 = doc->m_strDateText;
    m_strText3 = doc->m_strFirmwareText;
    m_strText4 = doc->m_strSensorText;
    m_strText5 = doc->m_strDeviceSerial;
    // The members are already filled here; only the controls need a window.
    if (!m_hWnd)
        return;
    // The fieldbus assigns the tag.
    if (doc->IsRunningWithFFh1())
        SendDlgItemMessage(idcTagNumber, EM_SETREADONLY, TRUE, 0);
    UpdateData(FALSE);
}

void CIdentifierPage::UpdateDocument()
{
    // A failed validation stops before anything is written, so the document keeps its old values.
    // Without a window the members are written as they stand.
    if (m_hWnd && !UpdateData(TRUE))
        return;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    for (const DeviceText& v : DeviceTexts())
        if (!WriteText(doc, v.name, *v.text, kTagBuffer))
            ShowError(*this);
}

// ---------------------------------------------------------------- CHartIdentifierPage

BEGIN_MESSAGE_MAP(CHartIdentifierPage, OrvFDT::DTMPOPropertyPage)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CHartIdentifierPage::CHartIdentifierPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, iddHartIdentifier, 0) {}

CHartIdentifierPage::~CHartIdentifierPage() = default;

void CHartIdentifierPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOPropertyPage::DoDataExchange(pDX);
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    DDX_Text(pDX, idcTagName, m_strTagName);
    DDV_OrvelleMaxChars(pDX, m_strTagName, kHartTagNameLength, doc);
    DDX_Text(pDX, idcTagNumber, m_strTagNumber);
    DDV_OrvelleMaxChars(pDX, m_strTagNumber, kHartTagNumberLength, doc);
    // The date has its own exchange routine, which gets the document as well; the plain texts use
    // DDX_Text.
    DDX_OrvelleDate(pDX, idcDate, m_strDate, doc);
    DDX_Text(pDX, idcMessage, m_strMessage);
    DDV_OrvelleMaxChars(pDX, m_strMessage, kHartMessageLength, doc);
    DDX_Text(pDX, idcText3, m_strText3);
    DDX_Text(pDX, idcText4, m_strText4);
    DDX_Text(pDX, idcText5, m_strText5);
    DDX_Text(pDX, idcText2, m_strText2);
    DDX_Text(pDX, idcDateLabel, m_strDateLabel);
}

void CHartIdentifierPage::SetValues()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!ReadText(doc, "TAGNME", m_strTagName))
        ShowError(*this);
    if (!ReadText(doc, "TAGNMB", m_strTagNumber))
        ShowError(*this);
    // The date is read through its own document call, not as text, and goes back through
    // SetVariableDate.
    if (!doc || !doc->GetVariableDate("TAGDATE", m_strDate))
        ShowError(*this);
    if (!ReadText(doc, "MSG", m_strMessage))
        ShowError(*this);
    if (!doc)
        return;
    m_strText3 = doc->m_strFirmwareText;
    m_strText4 = doc->m_strSensorText;
    m_strText5 = doc->m_strDeviceSerial;
    m_strText2 = doc->m_strDateText;
    // Emptied first so that a label from an earlier call doesn't remain when the document has no
    // date text; the label is loaded only when there is one.
    m_strDateLabel.Empty();
    if (!m_strText2.IsEmpty())
        m_strDateLabel.LoadString(idsDateLabel);
    if (m_hWnd)
        UpdateData(FALSE);
}

void CHartIdentifierPage::UpdateDocument()
{
    // As on the general page, rejected input ends the update before the first write.
    if (m_hWnd && !UpdateData(TRUE))
        return;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    // The four writes are independent: if the date fails, the tags and the message are still
    // written, so the document may be partly updated.
    if (!doc || !doc->SetVariableDate("TAGDATE", m_strDate))
        ShowError(*this);
    if (!WriteText(doc, "TAGNME", m_strTagName, kTagBuffer))
        ShowError(*this);
    if (!WriteText(doc, "TAGNMB", m_strTagNumber, kTagBuffer))
        ShowError(*this);
    // A message at the full 32 characters, one byte each, needs 33 bytes with its zero; WriteText
    // enlarges the buffer for that.
    if (!WriteText(doc, "MSG", m_strMessage, kMessageBuffer))
        ShowError(*this);
}

// The factory fingerprint page: the live values with their units, the toggle between measuring
// and fingerprint mode, and the download with the serial number written before and after it.
#include "dtm/pages/X730FacFingerPrint.h"

#include <cstdlib>
#include <memory>

#include "dtm/core/CQLM730Doc.h"
#include "dtm/core/QLM730POOCX.h"
#include "fingerprint/fingerprint.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/ddx.h"

namespace {

// Controls of dialog 1006.
constexpr int kSerial = 3214;
constexpr int kDownload = 3215;
constexpr int kToggle = 3262;
constexpr int kMeas1 = 3253;
constexpr int kRawInput = 3254;
constexpr int kLoopCurrent = 3255;
constexpr int kMeas3 = 3256;
constexpr int kMeas2 = 3257;
constexpr int kPVUnit = 3258;
constexpr int kRawUnit = 3259;

// Five letters are the whole serial text. SetValues converts into a char[6], which is these five
// plus the terminator, so the two sizes have to change together.
constexpr int kSerialLength = 5;
// The fields that are opened while measuring runs and closed in fingerprint mode. The toggle loops
// over this list, so a new live value has to be added here to follow the mode.
constexpr int kValueFields[] = {kMeas1, kRawInput, kLoopCurrent, kMeas3, kMeas2};

// Messages and coded unit lists.
constexpr UINT kSerialNotWritten = 27899;
constexpr UINT kUnitsHart = 27965;
constexpr UINT kUnitsFieldbus = 27968;

// Unit codes: the raw input's, and the code whose text the device keeps in OUT_UNIT_DESC.
constexpr int kRawUnitFieldbus = 1342;
constexpr BYTE kRawUnitDefault = 57;
constexpr int kSpecialUnitFieldbus = 1999;
constexpr BYTE kSpecialUnit = 253;

constexpr const char* kDoMeasurement = "Do Measurement";
constexpr const char* kDoFingerprint = "Do Fingerprint";
constexpr const char* kNoSerial = "****";

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The one-name list limits a save to the serial number, so other values changed in the document
// are not named in it.
CStringArray SerialList()
{
    CStringArray names;
    names.Add("SERNO");
    return names;
}

}  // namespace

using OrvFDT::DTMPOWizardPage;

IMPLEMENT_DYNAMIC(CX730FacFingerPrint, DTMPOWizardPage)

BEGIN_MESSAGE_MAP(CX730FacFingerPrint, DTMPOWizardPage)
    ON_BN_CLICKED(kToggle, &CX730FacFingerPrint::OnToggleMeasurement)
    ON_BN_CLICKED(kDownload, &CX730FacFingerPrint::OnFingerprint)
END_MESSAGE_MAP()

CX730FacFingerPrint::CX730FacFingerPrint(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host)
    : DTMPOWizardPage(doc, kDialogId, 0), m_pDoc(doc), m_pHost(host), m_pPO(dynamic_cast<QLM730POOCX*>(host))
{
    SetHelpID(kHelpId);
}

CX730FacFingerPrint::~CX730FacFingerPrint()
{
    // The host is called from here, so it must outlive the page. The cyclic registration is given
    // back first, since it was made for this page's names.
    if (m_pHost)
        m_pHost->UnregisterCyclicParameter();
    // A page that goes in fingerprint mode must not leave the tree held.
    ReleaseNavigation();
}

void CX730FacFingerPrint::DoDataExchange(CDataExchange* pDX)
{
    DTMPOWizardPage::DoDataExchange(pDX);
    DDX_Text(pDX, kSerial, m_strSerial);
    // An MFC DDV check applies to the control of the DDX call before it, so this line has to stay
    // directly after the exchange of kSerial.
    DDV_MaxChars(pDX, m_strSerial, kSerialLength);
    DDX_Text(pDX, kMeas1, m_strMeas1);
    DDX_Text(pDX, kRawInput, m_strRawInput);
    DDX_Text(pDX, kLoopCurrent, m_strLoopCurrent);
    DDX_Text(pDX, kMeas3, m_strMeas3);
    DDX_Text(pDX, kMeas2, m_strMeas2);
    DDX_Text(pDX, kPVUnit, m_strPVUnit);
    DDX_Text(pDX, kRawUnit, m_strRawUnit);
}

BOOL CX730FacFingerPrint::OnInitDialog()
{
    DTMPOWizardPage::OnInitDialog();
    DisableControls();
    // The edit control itself stops typing at five characters, so the length check in
    // DoDataExchange does not have to reject a longer entry.
    if (HWND serial = ::GetDlgItem(m_hWnd, kSerial)) {
        ::SendMessage(serial, EM_LIMITTEXT, kSerialLength, 0);
        ::SetFocus(serial);
    }
    // Emptied first, so that a second OnInitDialog on the same page object does not list the names
    // twice.
    m_cyclicNames.RemoveAll();
    for (const char* name : {"MEAS1", "RAWINP", "PV_MA", "MEAS2", "MEAS3"})
        m_cyclicNames.AddTail(name);
    return FALSE;
}

void CX730FacFingerPrint::Restart()
{
    if (m_pHost)
        m_pHost->UnregisterCyclicParameter();
    // Setting this again makes the next click on the toggle register the cyclic names anew, which
    // is needed because they have just been unregistered.
    m_bFirstUse = 1;
    m_bMeasuring = 0;
    ReleaseNavigation();
    DisableControls();
    SetDlgItemText(kToggle, kDoMeasurement);
}

// ---- controls ---------------------------------------------------------------------------------

void CX730FacFingerPrint::EnableControl(int id, bool enable)
{
    // Without a window nothing happens, so this may be called before the dialog is created or
    // after it is gone.
    if (HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr)
        ::EnableWindow(control, enable ? TRUE : FALSE);
}

void CX730FacFingerPrint::DisableControls()
{
    EnableControl(kSerial, false);
    EnableControl(kDownload, false);
    for (int id : kValueFields)
        EnableControl(id, false);
}

// m_bHoldsTree becomes true only when there is a host. ReleaseNavigation relies on this and uses
// m_pHost without testing it.
void CX730FacFingerPrint::HoldNavigation(bool hold)
{
    if (!m_pHost)
        return;
    m_bHoldsTree = hold;
    m_pHost->EnableNavigationTree(!hold);
}

// Does nothing unless the page holds the tree, so Restart and the destructor can call it in either
// mode. It sends the window update itself, because no toggle follows that would do so.
void CX730FacFingerPrint::ReleaseNavigation()
{
    if (!m_bHoldsTree)
        return;
    HoldNavigation(false);
    m_pHost->OnDTMPOWindowUpdate(8, 3, 256, 0);
}

void CX730FacFingerPrint::ShowError() { GetAppInfo()->GetErrorInstance()->_DisplayError(); }

// ---- the serial number --------------------------------------------------------------------------

// The fieldbus transducer block keeps the serial value as its decimal text.
bool CX730FacFingerPrint::ReadSerialNumber(DWORD& value)
{
    if (!m_pDoc->IsRunningWithFFh1())
        return m_pDoc->GetVariable("SERNO", &value);
    CString text;
    if (!m_pDoc->GetStringVariable("SERNO", text))
        return false;
    text.Trim();
    // strtoul stops at the first character that is not a digit, so "123a" leaves end at the 'a'
    // and is refused. An empty text would give 0 with end at the terminator, which is why
    // emptiness is tested separately.
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.GetString(), &end, 10);
    if (text.IsEmpty() || !end || *end != '\0' || number > 0xFFFFFFFFul) {
        GetAppInfo()->GetErrorInstance()->_SetError(
            OrvFDT::fdtErrWrongType, "Parameter \"SERNO\" holds no serial number: \"" + text + "\".", true);
        // The error is only recorded here. OnFingerprint shows it through ShowError, while
        // SetValues shows nothing and keeps its placeholder.
        return false;
    }
    value = static_cast<DWORD>(number);
    return true;
}

// Changes the document only; the device gets the number with SaveDeviceParameters. On fieldbus the
// value 1234 is stored as the text "1234", the form ReadSerialNumber parses.
bool CX730FacFingerPrint::SetSerialNumber(DWORD value)
{
    if (!m_pDoc->IsRunningWithFFh1())
        return m_pDoc->SetVariable("SERNO", static_cast<unsigned long>(value));
    CString text;
    text.Format("%lu", static_cast<unsigned long>(value));
    return m_pDoc->SetVariable("SERNO", text);
}

bool CX730FacFingerPrint::WriteSerialNumber(DWORD value)
{
    SetSerialNumber(value);
    return m_pDoc->SaveDeviceParameters(SerialList());
}

// ---- refresh -------------------------------------------------------------------------------------

void CX730FacFingerPrint::ReadUnits()
{
    // Fieldbus unit codes such as 1999 do not fit into a byte, so this branch reads OUT_UNIT into
    // an int and the other one into a BYTE. Each branch also has its own unit list.
    if (m_pDoc->IsRunningWithFFh1()) {
        const CString units = LoadText(kUnitsFieldbus);
        m_strRawUnit = OrvFDT::ResourceTokenizerWithCode(kRawUnitFieldbus, units);
        int code = 0;
        const bool read = m_pDoc->GetVariable("OUT_UNIT", &code);
        ShowPVUnit(read, code, kSpecialUnitFieldbus, units);
        return;
    }
    const CString units = LoadText(kUnitsHart);
    BYTE raw = kRawUnitDefault;
    // Only HART supplies the raw input's unit from the device data; otherwise the default code 57
    // is looked up.
    if (m_pDoc->IsRunningWithHART())
        m_pDoc->GetVariable("RXMTREGU", &raw);
    m_strRawUnit = OrvFDT::ResourceTokenizerWithCode(raw, units);
    BYTE code = 0;
    const bool read = m_pDoc->GetVariable("OUT_UNIT", &code);
    ShowPVUnit(read, code, kSpecialUnit, units);
}

// With the special code, 1999 on fieldbus and 253 otherwise, the unit list is bypassed and the
// text comes from OUT_UNIT_DESC. If the code could not be read, the previous unit text stays.
void CX730FacFingerPrint::ShowPVUnit(bool read, int code, int special, const CString& units)
{
    if (!read)
        ShowError();
    else if (code != special)
        m_strPVUnit = OrvFDT::ResourceTokenizerWithCode(code, units);
    else if (!m_pDoc->GetStringVariable("OUT_UNIT_DESC", m_strPVUnit))
        ShowError();
}

void CX730FacFingerPrint::ReadValue(const char* name, const char* format, CString& member)
{
    float value = 0.0f;
    if (m_pDoc->GetVariable(name, &value))
        member.Format(format, static_cast<double>(value));
    else
        ShowError();
}

void CX730FacFingerPrint::SetValues()
{
    if (!m_hWnd)
        return;
    // Set beforehand, so that the placeholder remains when the serial number cannot be read.
    m_strSerial = kNoSerial;
    DWORD serial = 0;
    if (ReadSerialNumber(serial)) {
        char letters[6] = {};
        CQLM730Doc::SerialNumberToLetters(static_cast<int>(serial), letters);
        m_strSerial = letters;
    }
    ReadUnits();
    ReadValue("MEAS1", "%12.3f", m_strMeas1);
    ReadValue("RAWINP", "%.3f", m_strRawInput);
    if (m_pDoc->DigitalCommunications())
        m_strLoopCurrent = "N/A";
    else
        ReadValue("PV_MA", "%12.2f", m_strLoopCurrent);
    ReadValue("MEAS3", "%12.1f", m_strMeas3);
    ReadValue("MEAS2", "%12.1f", m_strMeas2);
    // Copies all members into the controls, the serial number included, so letters typed but not
    // yet downloaded are replaced by the document's number.
    UpdateData(FALSE);
}

// ---- the buttons ---------------------------------------------------------------------------------

void CX730FacFingerPrint::OnToggleMeasurement()
{
    if (m_bFirstUse && m_pHost)
        m_pHost->RegisterCyclicParameter(m_cyclicNames, 1);
    // This is the mode before the click. From the opening state the first click finds false and
    // starts measuring; the second finds true, freezes the values and opens the serial number and
    // the download.
    const bool measuring = m_bMeasuring != 0;
    // Under write protection the download stays locked and the tree free in both modes, but the
    // toggle still starts and stops the values.
    if (m_pDoc->IsWriteProtected()) {
        HoldNavigation(false);
        EnableControl(kSerial, false);
        EnableControl(kDownload, false);
    } else {
        HoldNavigation(measuring);
        EnableControl(kSerial, measuring);
        EnableControl(kDownload, measuring);
    }
    if (measuring) {
        m_pDoc->PauseDynamicMeasurements();
        for (int id : kValueFields)
            EnableControl(id, false);
        SetDlgItemText(kToggle, kDoMeasurement);
    } else {
        // On the first use the registration above has just been made, so there is no pause to end.
        if (!m_bFirstUse)
            m_pDoc->ResumeDynamicMeasurements(true);
        for (int id : kValueFields)
            EnableControl(id, true);
        SetDlgItemText(kToggle, kDoFingerprint);
    }
    // Sent after HoldNavigation, because this update is what makes the new state of the tree
    // visible.
    if (m_pHost)
        m_pHost->OnDTMPOWindowUpdate(8, 3, 256, 0);
    m_bMeasuring = measuring ? 0 : 1;
    // Cleared last, since both tests of the first use above still need the old value.
    m_bFirstUse = 0;
}

void CX730FacFingerPrint::OnFingerprint()
{
    // Taken once, so that going off line and coming back on line are decided alike. HART stays
    // connected throughout.
    const bool switches = !m_pDoc->IsRunningWithHART();
    if (switches)
        m_pDoc->DeviceOffLine(true, false, false, true);
    DWORD previous = 0;
    if (ReadSerialNumber(previous))
        Download(previous);
    else
        ShowError();  // without the previous number a failed download could not put it back
    // The identifier page shows the serial text of the document, which follows the device.
    m_pDoc->UpdateSerialNumberText();
    // m_pPO is null when the host is not a QLM730POOCX, as the constructor's dynamic_cast decides.
    if (m_pPO)
        m_pPO->OnIdentificationChanged();
    // Download can return early, so the return to on line is kept out here, where each of its
    // outcomes passes.
    if (switches)
        m_pDoc->DeviceOnLine(false, false, false, true, true, true);
}

void CX730FacFingerPrint::Download(DWORD previous)
{
    UpdateData(TRUE);
    // Done before the conversion and the copy into entered, so that number, file name and later
    // comparison use the same spelling.
    m_strSerial.MakeUpper();
    DWORD value = 0;
    CQLM730Doc::LettersToSerialNumber(m_strSerial.GetString(), &value);
    if (!SetSerialNumber(value))
        m_strSerial = kNoSerial;
    const CString entered = m_strSerial;
    if (!m_pDoc->SaveDeviceParameters(SerialList())) {
        // The device kept the previous number; so does the document.
        SetSerialNumber(previous);
        // The number put back is the one the device already holds, so it must not count as a
        // pending change.
        m_pDoc->SetVariableModified("SERNO", false);
        OrvFDT::DTMPO* po = m_pHost ? m_pHost : m_pDoc->GetPO();
        if (po)
            po->IFdtDialog_UserDialog(LoadText(kSerialNotWritten), 0);
        return;
    }

    std::unique_ptr<CFingerprint> dialog;
    if (m_pDoc->IsRunningWithFFh1())
        dialog = std::make_unique<C630FieldBusFingerprint>(m_pDoc, m_strSerial.GetString(), 1);
    else
        dialog = std::make_unique<C630NewFingerprint>(m_pDoc, m_strSerial.GetString(), 1);
    const INT_PTR result = dialog->DoModal();
    // Fetched before the dialog object is destroyed, as the name belongs to it.
    m_strSerial = dialog->GetReturnedFileName();
    dialog.reset();

    if (result == IDOK) {
        // A name without a '.' comes back empty: the number entered stays.
        if (m_strSerial != entered && !m_strSerial.IsEmpty()) {
            // A different file was downloaded, so its name replaces the entry and its number is
            // written. If the names agree, the number saved above already stands.
            SetDlgItemText(kSerial, m_strSerial);
            CQLM730Doc::LettersToSerialNumber(m_strSerial.GetString(), &value);
            if (!WriteSerialNumber(value))
                ShowError();
        }
    } else if (!WriteSerialNumber(previous)) {
        // The entered number was already in the device when the dialog opened, so restoring needs
        // a device write, and its failure is reported.
        ShowError();
    }
}

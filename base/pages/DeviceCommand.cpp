/*
 * Sends one of five mode commands to the business object and shows the progress in a status line.
 * Each button handler calls SendCommand, which starts the command and, if it was accepted,
 * disables the buttons. The end is reported later through OnDeviceCommandFinished; a refused start
 * ends at once. Both ways meet in CommandDone, which writes the result and enables the buttons
 * again.
 */
#include "base/pages/DeviceCommand.h"

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr UINT kDialogId = 291;

constexpr UINT kOnline = 2259;
constexpr UINT kOffline = 2260;
constexpr UINT kLocalMode = 2261;
constexpr UINT kCalibrate = 2262;
constexpr UINT kOfflineFactory = 2263;
constexpr UINT kStatusLine = 2264;

// EnableButtons walks this list, so a button that is missing here stays clickable while a command
// runs.
constexpr UINT kButtons[] = {kOnline, kOffline, kLocalMode, kCalibrate, kOfflineFactory};

}  // namespace

BEGIN_MESSAGE_MAP(CDeviceCommand, OrvFDT::DTMPOPropertyPage)
    ON_BN_CLICKED(kOnline, &CDeviceCommand::OnClickedOnline)
    ON_BN_CLICKED(kOffline, &CDeviceCommand::OnClickedOffline)
    ON_BN_CLICKED(kLocalMode, &CDeviceCommand::OnClickedLocalMode)
    ON_BN_CLICKED(kCalibrate, &CDeviceCommand::OnClickedCalibrate)
    ON_BN_CLICKED(kOfflineFactory, &CDeviceCommand::OnClickedFactory)
END_MESSAGE_MAP()

CDeviceCommand::CDeviceCommand(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, kDialogId, 0)
{
    // The dialog help range again: 0x20000 plus 291 (0x123) gives 0x20123.
    SetHelpID(0x20000 + kDialogId);
}

CDeviceCommand::~CDeviceCommand() = default;

void CDeviceCommand::DoDataExchange(CDataExchange* pDX) { DTMPOPropertyPage::DoDataExchange(pDX); }

BOOL CDeviceCommand::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CDeviceCommand::SetValues()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDeviceCommand::UpdateDocument()
{
    if (m_hWnd)
        UpdateData(TRUE);
}

void CDeviceCommand::OnClickedOnline() { SendCommand(CMDonline, "online"); }
void CDeviceCommand::OnClickedOffline() { SendCommand(CMDoffline, "offline"); }
void CDeviceCommand::OnClickedLocalMode() { SendCommand(CMDlocalMode, "local mode"); }
void CDeviceCommand::OnClickedCalibrate() { SendCommand(CMDcalibrateMode, "calibrate"); }
void CDeviceCommand::OnClickedFactory() { SendCommand(CMDofflineFactory, "offline factory"); }

bool CDeviceCommand::IsSecureSubDevice(const CString& subDevice)
{
    // The comparison is exact and case-sensitive. Any name other than these two, an empty one
    // included, counts as secure.
    return subDevice != "KVA61 (Orvcom)" && subDevice != "KVB48 (Orvcom)";
}

CString CDeviceCommand::StatusLine(const CString& subDevice, const CString& systemTag, BusCategory bus,
                                   const CString& text)
{
    // For sub-device "A", tag "T1", bcHart and the text "online" the result is "A - T1 - HART:
    // online". Another bus category adds no bus name, and an empty text adds no colon.
    CString line = subDevice + " - " + systemTag;
    if (bus == bcOrvCOM)
        line += " - OrvCom";
    else if (bus == bcHart)
        line += " - HART";
    if (!text.IsEmpty())
        line += ": " + text;
    return line;
}

void CDeviceCommand::SendCommand(eDeviceCommand command, CString modeText)
{
    OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr;
    // Without a presentation object, or a business object below, the click has no effect and the
    // status line stays as it is.
    if (!po)
        return;
    // Worked out anew for each command, from the sub-device the presentation object names at that
    // moment.
    m_bSecure = IsSecureSubDevice(po->GetSubDevice());
    CComPtr<IDtmOrvBO> bo;
    // Takes over the reference from GetDtm; the local pointer releases it when the function
    // returns.
    bo.Attach(po->GetDtm());
    if (!bo)
        return;
    const CComBSTR ocx(po->GetOCXId().GetString());
    // Preset to false so that a call which leaves it unwritten counts as not started.
    VARIANT_BOOL started = VARIANT_FALSE;
    const HRESULT hr =
        bo->DeviceCommandStart(ocx, command, 0, 0.0f, m_bSecure ? VARIANT_TRUE : VARIANT_FALSE, &started);
    // Both tests are needed: the call itself can succeed while the business object reports that
    // the command did not start.
    if (SUCCEEDED(hr) && started == VARIANT_TRUE) {
        // The end comes later, through OnDeviceCommandFinished.
        EnableButtons(false);
        ShowInfo(modeText);
    } else {
        // No end will be reported for a command that never started, so it is finished here as
        // failed.
        CommandDone(command, false);
    }
}

void CDeviceCommand::OnDeviceCommandFinished(eDeviceCommand command, bool success) { CommandDone(command, success); }

void CDeviceCommand::CommandDone(eDeviceCommand, bool success)
{
    // The command code is not used: the text is the same for all five commands.
    ShowInfo(success ? "command done" : "command failed");
    EnableButtons(true);
}

void CDeviceCommand::ShowInfo(CString text)
{
    OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr;
    // The end of a command can arrive when the page has no window; the text is then dropped, and
    // EnableButtons returns early in the same way.
    if (!po || !m_hWnd)
        return;
    SetDlgItemText(kStatusLine, StatusLine(po->GetSubDevice(), po->GetSystemTag(), po->GetBusCategory(), text));
}

void CDeviceCommand::EnableButtons(bool enable)
{
    if (!m_hWnd)
        return;
    for (UINT id : kButtons)
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable ? TRUE : FALSE);
}

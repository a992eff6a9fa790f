// The identity texts of the identification pages.
#include "dtm/pages/X730IdentityPage.h"

#include "platform/mfc/ddx.h"

namespace {

// The read-only controls of dialogs 1012 and 1081.
constexpr int kAssembly = 3574;
constexpr int kFirmwareRevision = 3576;
constexpr int kSerialNumber = 3578;
constexpr int kHardwareRevision = 3580;
constexpr int kDeviceId = 3582;

}  // namespace

void CX730IdentityPage::CopyIdentity()
{
    const CQLM730Doc* doc = GetDoc();
    m_strAssembly = doc->m_strDeviceSerial;
    m_strDeviceId = doc->m_strDeviceId;
    m_strSerialNumber = doc->m_strSerialNumber;
    m_strHardwareRevision = doc->m_strHardwareRevision;
    m_strFirmwareRevision = doc->m_strFirmwareText;
}

void CX730IdentityPage::ShowIdentification()
{
    const CQLM730Doc* doc = GetDoc();
    m_strAssembly = doc->m_strDeviceSerial;
    m_strDeviceId = doc->m_strDeviceId;
    m_strSerialNumber = doc->m_strSerialNumber;
    SetControlText(kAssembly, m_strAssembly);
    SetControlText(kDeviceId, m_strDeviceId);
    SetControlText(kSerialNumber, m_strSerialNumber);
}

void CX730IdentityPage::ExchangeIdentity(CDataExchange* pDX)
{
    DDX_Text(pDX, kAssembly, m_strAssembly);
    DDX_Text(pDX, kSerialNumber, m_strSerialNumber);
    DDX_Text(pDX, kDeviceId, m_strDeviceId);
    DDX_Text(pDX, kHardwareRevision, m_strHardwareRevision);
    DDX_Text(pDX, kFirmwareRevision, m_strFirmwareRevision);
}

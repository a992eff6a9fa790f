// What the two identification pages share: the identity of the unit as the document prepared
// it (firmware and hardware revisions, assembly, serial number and device id), shown read-only,
// and ShowIdentification, by which the main presentation object shows new identification texts.
#pragma once

#include "dtm/pages/X730ConfigPage.h"

class CX730IdentityPage : public CX730ConfigPage {
public:
    // The document's assembly, device id and serial number texts into the members and, while
    // the window exists, straight into their controls; the revisions stay as the last SetValues
    // left them.
    void ShowIdentification();

protected:
    using CX730ConfigPage::CX730ConfigPage;

    // The five texts from the document.
    void CopyIdentity();
    // The five read-only texts with their controls.
    void ExchangeIdentity(CDataExchange* pDX);

    CString m_strFirmwareRevision;
    CString m_strAssembly;
    CString m_strSerialNumber;
    CString m_strHardwareRevision;
    CString m_strDeviceId;
};

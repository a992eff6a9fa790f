// The device command page: five buttons that put the connected device into a mode (online,
// offline, offline factory, local mode, calibrate) through the business object, and a status
// line with the device's identity and the outcome. While a command runs the buttons are
// disabled; the presentation object hands on its end (OnDeviceCommandFinished).
#pragma once

#include "OrvFdt2.h"
#include "framework/po/dtmpopropertypage.h"

class CDeviceCommand : public OrvFDT::DTMPOPropertyPage {
public:
    explicit CDeviceCommand(OrvFDT::FDTXmtrDoc* doc);
    ~CDeviceCommand() override;

    BOOL OnInitDialog() override;
    void SetValues() override;
    void UpdateDocument() override;

    // The end of the command the page started, from the presentation object.
    void OnDeviceCommandFinished(eDeviceCommand command, bool success);

    // The secure flag a command is sent with: false only for the two flow transmitters of the
    // maker's own protocol (exact, case-sensitive texts).
    static bool IsSecureSubDevice(const CString& subDevice);
    // The status line: "<subdevice> - <system tag>[ - OrvCom| - HART][: <text>]".
    static CString StatusLine(const CString& subDevice, const CString& systemTag, BusCategory bus,
                              const CString& text);
    // The secure flag of the last command sent.
    bool GetSecure() const { return m_bSecure; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void SendCommand(eDeviceCommand command, CString modeText);
    void CommandDone(eDeviceCommand command, bool success);
    void ShowInfo(CString text);
    void EnableButtons(bool enable);

    afx_msg void OnClickedOnline();
    afx_msg void OnClickedOffline();
    afx_msg void OnClickedLocalMode();
    afx_msg void OnClickedCalibrate();
    afx_msg void OnClickedFactory();
    DECLARE_MESSAGE_MAP()

private:
    bool m_bSecure = true;
};

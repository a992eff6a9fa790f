// The factory page "Fingerprint" (dialog 1006, a factory wizard): the measuring unit's live
// values, and the download of a sensor's fingerprint, whose file is named after the sensor's
// serial number.
//
// The toggle button alternates between measuring (values read cyclically, serial number and
// download locked, the navigation tree free) and fingerprint mode (values frozen, serial number
// and download open, the tree held). A download writes the entered serial number into the
// device, runs the fingerprint library's dialog in its automatic mode on that name, and keeps
// the name of the file actually downloaded as the device's serial number; a download that does
// not end well puts the previous serial number back.
#pragma once

#include "framework/po/dtmpowizardpage.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

class CQLM730Doc;
class QLM730POOCX;
namespace OrvFDT {
class DTMPOStyleGuideDlg;
}

class CX730FacFingerPrint : public OrvFDT::DTMPOWizardPage {
    DECLARE_DYNAMIC(CX730FacFingerPrint)
public:
    static constexpr UINT kDialogId = 1006;
    static constexpr int kPageType = 16;
    static constexpr int kHelpId = 0x20000 + 1006;

    CX730FacFingerPrint(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730FacFingerPrint() override;

    BOOL OnInitDialog() override;
    // The serial number, the units and the live values from the document; only while the
    // window exists.
    void SetValues() override;
    // Back to the opening state: no cyclic reading, measuring not started.
    void Restart() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnToggleMeasurement();
    afx_msg void OnFingerprint();

    DECLARE_MESSAGE_MAP()

private:
    void EnableControl(int id, bool enable);
    // The serial number, the value fields and the download button (the controls of the
    // opening state) disabled.
    void DisableControls();
    void ShowError();
    // "SERNO" as a number in the document's cache.
    bool ReadSerialNumber(DWORD& value);
    bool SetSerialNumber(DWORD value);
    // Sets "SERNO" in the document and writes it into the device.
    bool WriteSerialNumber(DWORD value);
    // The entered serial number written, the dialog run and the number it leaves written.
    void Download(DWORD previous);
    // Whether the page holds the navigation tree; the next window update 8 shows it.
    void HoldNavigation(bool hold);
    // Frees a tree the page holds, at once.
    void ReleaseNavigation();
    void ReadUnits();
    // The primary value's unit: the entry of its code, or the device's own text for the
    // special code.
    void ShowPVUnit(bool read, int code, int special, const CString& units);
    void ReadValue(const char* name, const char* format, CString& member);

    CQLM730Doc* m_pDoc;
    OrvFDT::DTMPOStyleGuideDlg* m_pHost;
    QLM730POOCX* m_pPO;

    CString m_strSerial;  // 3214, five letters
    CString m_strMeas1;
    CString m_strRawInput;
    CString m_strLoopCurrent;
    CString m_strMeas3;
    CString m_strMeas2;
    CString m_strPVUnit;
    CString m_strRawUnit;

    int m_bFirstUse = 1;
    int m_bMeasuring = 0;
    bool m_bHoldsTree = false;
    CStringList m_cyclicNames;
};

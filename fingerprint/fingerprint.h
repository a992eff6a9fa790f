// The fingerprint download classes: a dialog base that reads a fingerprint file into a device
// image (fp.h) and writes it into the measuring unit with read-back verification, and one class
// per measuring unit generation and access path, which chooses the image (its data type) and
// the write sequence.
//
//   CFingerprint                    no image of its own; writing fails
//     CKordaneFingerprint           float image into the factory area the unit points to
//       C630NewFingerprint          data type 16 on PROFIBUS, else 2
//       C630FieldBusFingerprint     16 (FOUNDATION Fieldbus H1)
//       COrvHalLineExtFingerprint   1
//     C630CloneFingerprint          8, EEPROM image into the window at 0xB600
//     C630OldFingerprint            4, parameter image by device parameter number
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/dialog.h"
#include "platform/win32/types.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

// The resource string that explains one warning bit of the reader (FP_WARN_...), 0 for a
// value that is no single warning bit.
UINT FingerprintWarningTextId(int bit);

class CFingerprint : public CDialog {
    DECLARE_DYNAMIC(CFingerprint)
public:
    // A serial number selects the automatic mode (the file is the folder's serial number +
    // ".cal"); null leaves the choice to the engineer. Flag 0: the dialog switches the device
    // off line and on line around the write itself; any other value leaves that to the caller.
    CFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);
    // Keeps the fingerprint folder in the application profile.
    ~CFingerprint() override;
    CFingerprint(const CFingerprint&) = delete;
    CFingerprint& operator=(const CFingerprint&) = delete;

    // The last fingerprint file's name without its folder, cut before its first '.' ("" for a
    // name without one).
    CString GetReturnedFileName();

    // Folder of the fingerprint files, ending with a folder separator; shared by all objects.
    static CString fingerprintDefaultDirectory;

protected:
    // Lets the engineer choose a fingerprint file; the choice becomes the last file name and
    // its folder the default folder. 1, or 0 when the selection is cancelled.
    int OpenFingerprintFile();
    // Reads the last file (asking for others while it cannot be opened) and downloads it;
    // leaves the dialog in its finished, failed-read or failed-write state.
    void SaveFingerPrintData();
    // Writes the image under the wait cursor, switching the device off line and on line
    // around it when the dialog does that itself. 1 or 0.
    int Download();
    // Shows the reader's result (with the line of the finding when not 0) and answers its
    // category: 0 none, 1 file, 2 content, 3 computation, 4 warnings, 5 other.
    int FP_DisplayError(int code, int lineNumber);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnContinue();
    afx_msg void OnHelp();
    void KillStartTimer();

    // Reads the last fingerprint file (first block) into the image of the object's data type;
    // the reader's result code, *lineNumber the line of the finding.
    int GetFingerprintData(int* lineNumber);
    // Writes the image read last into the measuring unit: 1 on success, 0 on failure.
    virtual int WriteFingerprintData();
    // Writes 'length' bytes at a 16-bit device address, reads them back and compares. One
    // attempt; a difference is shown to the engineer (string 49843). 1 or 0.
    int WriteAndVerify(WORD address, int length, const BYTE* data, int writeMode, int readMode);
    // By 8-bit device parameter number: nothing is transferred, the answer is 1.
    int WriteAndVerify(BYTE parameter, int length, const BYTE* data, int writeMode, int readMode);

    CString m_strStatus;               // exchanged with control 13000
    unsigned char* m_pImage = nullptr; // set by the reader
    int m_nDataType = 0;               // set by the subclass
    BOOL m_bAutomatic = FALSE;         // a serial number was given
    BOOL m_bSwitchOnline = FALSE;      // the dialog switches the device off line and on line
    BOOL m_bFinished = FALSE;          // the download is done
    UINT_PTR m_nTimer = 0;
    OrvFDT::FDTXmtrDoc* m_pDoc = nullptr;  // not owned

    DECLARE_MESSAGE_MAP()
};

// The float image of the current measuring units: bytes 0 to 159 at the start of the factory
// area (read at 0xFF02), then the count and the mean Ni100 resistance at start + 211.
class CKordaneFingerprint : public CFingerprint {
    DECLARE_DYNAMIC(CKordaneFingerprint)
public:
    CKordaneFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);

protected:
    int WriteFingerprintData() override;
};

class C630NewFingerprint : public CKordaneFingerprint {
    DECLARE_DYNAMIC(C630NewFingerprint)
public:
    C630NewFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);
};

class C630FieldBusFingerprint : public CKordaneFingerprint {
    DECLARE_DYNAMIC(C630FieldBusFingerprint)
public:
    C630FieldBusFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);
};

class COrvHalLineExtFingerprint : public CKordaneFingerprint {
    DECLARE_DYNAMIC(COrvHalLineExtFingerprint)
public:
    COrvHalLineExtFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);
};

// The EEPROM image of the older measuring units: the coefficients at 0xB629 and the slot
// codes, scales and Ni100 multiplier at 0xB660.
class C630CloneFingerprint : public CFingerprint {
    DECLARE_DYNAMIC(C630CloneFingerprint)
public:
    C630CloneFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);

protected:
    int WriteFingerprintData() override;
};

// The parameter image of the older measuring units, written as device parameters 168 to 195.
// The dialog always switches the device itself (flag 0, whatever the caller passes).
class C630OldFingerprint : public CFingerprint {
    DECLARE_DYNAMIC(C630OldFingerprint)
public:
    C630OldFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag);

protected:
    int WriteFingerprintData() override;
};

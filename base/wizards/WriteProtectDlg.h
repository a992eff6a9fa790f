// The write-protection wizard: reads the device's "WPROTECT", tells whether the device is
// protected and on Continue writes the opposite state. The value is encoded per bus:
//
//   the maker's PROFIBUS path   16-bit   0 protected, 2457 (0x999) unprotected
//   FOUNDATION Fieldbus         byte     2 protected, 1 unprotected
//   any other bus               byte     1 protected, 0 unprotected
#pragma once

#include "base/wizards/OrvOperationWizard.h"

class CWriteProtectDlg : public COrvOperationWizard {
    DECLARE_DYNAMIC(CWriteProtectDlg)
public:
    explicit CWriteProtectDlg(OrvFDT::FDTXmtrDoc* pDoc);

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // The device stays as it is: the wizard goes on to its end without the write.
    void Abort() override;

    virtual int UploadParameters();
    virtual int RestoreParameters();
    virtual int InitMeasurementTypes();

    int SetTestPrompt(int show);
    // Writes the opposite of the state read and tells the document.
    int SetWriteProtection();
    int WriteProtectDonePrompt();
    // The state as read from the device (1 protected); the write does not change it.
    int GetWriteProtection() const { return m_nProtectionState; }

    // The two halves of the device exchanges that depend on the bus's encoding, on the
    // document's cache: the state from the cached value, and the opposite state into it.
    bool ReadProtectionState();
    bool StoreOppositeState();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    enum class Encoding { profibus, fieldbus, other };
    Encoding CurrentEncoding() const;
    // Neither HART nor the PROFIBUS path nor FOUNDATION Fieldbus: the device is put off line
    // for the write.
    bool OtherBus() const;

    int m_nProtectionState = 0;
    int m_bSkip = 0;
};

// The configuration page "Range Limit" (dialog 1084): the four alarm limits of the measured
// value and their hysteresis, in the output unit, and under FOUNDATION Fieldbus H1 six option
// bits of the analog input block (two of IO_OPTS, four of STATUS_OPTS). A new output scaling
// on the output page makes the page propose limits just outside the output range.
#pragma once

#include "dtm/pages/X730ConfigPage.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}

class CX730RangeLimitPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1084;
    // The option bits the page shows; every other bit is written as 0.
    static constexpr int kIoOptionBits = 0x20 | 0x08;
    static constexpr int kStatusOptionBits = 0x1000 | 0x200 | 0x100 | 0x80;

    // The page host is not kept: the page notifies no one.
    CX730RangeLimitPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730RangeLimitPage() override;

    // The output page's scaling: the unit text (empty: the unit stayed) and the limits proposed
    // from the values at 100 % and 0 %, marked as entries. Without a window only the unit text
    // is kept.
    void SetOutputScaling(const CString& unitText, float valueAt100, float valueAt0);

    // ---- the page's operations
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    const CString& ShownUnitText() const { return m_strUnit; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeHysteresis();
    afx_msg void OnChangeHighHigh();
    afx_msg void OnChangeHigh();
    afx_msg void OnChangeLow();
    afx_msg void OnChangeLowLow();
    afx_msg void OnClickIoOption();
    afx_msg void OnClickStatusOption();

    DECLARE_MESSAGE_MAP()

private:
    const char* HysteresisName() const { return Fieldbus() ? "ALARM_HYS" : "HYSTERESIS"; }
    void ComposeIoOptions();
    void ComposeStatusOptions();
    void ChangeLimit(int ctrlId, float& limit);
    // A 16-bit option word; false with the error shown.
    bool ReadWord(const char* name, WORD& word);

    float m_fHysteresis;
    float m_fHighHigh;
    float m_fHigh;
    float m_fLow;
    float m_fLowLow;
    int m_nIo20;
    int m_nIo08;
    int m_nStatus1000;
    int m_nStatus200;
    int m_nStatus100;
    int m_nStatus80;
    CString m_strUnit;
    int m_nIoOptions;
    int m_nStatusOptions;
};

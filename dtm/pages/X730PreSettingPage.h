// The DTM settings page "Pre-Setting" (dialog 1043) of the settings presentation object: the
// sensor preset of this DTM instance, the first or the second sensor variant, which sets the
// sensor code SENPLT, the classification and the DTM device type and, when the engineer changed
// it, loads that variant's default data set; and two option bits of the DTM setting word (bit 4:
// the main presentation object opens on line at its diagnostics).
//
// The page is edited off line only, and the preset never on FOUNDATION Fieldbus H1.
#pragma once

#include <vector>

#include "base/pages/TokenizedComboBox.h"
#include "dtm/pages/X730ConfigPage.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg2;
}
class QLM730PO2OCX;

class CX730PreSettingPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1043;

    // The page host is the settings presentation object; without it the steps that need the
    // presentation object (the setting word, the device type) do nothing.
    CX730PreSettingPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host);
    ~CX730PreSettingPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;
    void OnOnlineStateChanged(bool online) override;

    // The preset a classification names: the text between its first "(" and the first ")"
    // after it; empty when there is no such pair.
    static CString VariantOfClassification(const CString& classification);
    // The position of the first entry that starts with 'text' (any case), searched from the
    // second entry on and wrapping to the first, as the combo box searches; CB_ERR when none.
    static int FindPreset(const std::vector<CString>& entries, const CString& text);
    // The entry texts of a coded list, as the coded combo box takes them.
    static std::vector<CString> PresetEntries(const CString& codedList);

    // The preset the write-back builds SENPLT, the classification and the file name from.
    const CString& GetPresetText() const { return m_strPresetText; }
    int GetPresetPosition() const { return m_nPresetPos; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSelchangePreset();
    afx_msg void OnClickedSettingBit0();
    afx_msg void OnClickedSettingBit4();

    DECLARE_MESSAGE_MAP()

private:
    // Searches the combo box while it exists, else the preset list.
    int FindPresetEntry(const CString& text);
    CString PresetEntryText(int position);
    // The variant code, whose low byte gives SENPLT its high bits: always 1 on FOUNDATION
    // Fieldbus H1, the document's otherwise.
    int VariantCode() const;

    QLM730PO2OCX* m_pPO;
    CTokenizedComboBox m_cbPreset;
    int m_nPresetPos;
    CString m_strPresetText;
    CString m_strClassification;
    int m_nOption1;
    int m_nOption2;
    DWORD m_dwSetting;
    // While the page writes back: the default data set it loads refills the pages, which must
    // not take back what this page is writing.
    bool m_bWriting = false;
};

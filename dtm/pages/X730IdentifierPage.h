// The configuration page "Identifier" of HART and Beamlink2 (dialog 1012): the texts by which the
// plant knows the transmitter (tag, descriptor, message, date, long tag and the extra
// identification) and, read-only, the identity of the unit: firmware and HART modem firmware
// revisions, assembly, serial number, hardware revision and device id.
//
// Tag, descriptor and message are stored in the device's packed character set, so their checks
// refuse what that set lacks. The page has no block-mode check. After an Apply the page host
// redraws the header, which shows the tag.
#pragma once

#include "dtm/pages/X730IdentityPage.h"

class CX730IdentifierPage : public CX730IdentityPage {
public:
    static constexpr UINT kDialogId = 1012;
    // Both identification pages show the help of this one.
    static constexpr int kHelpId = 0x203F4;
    // The date shown before the device's date is read.
    static constexpr const char* kInitialDate = "01.01.2010";

    explicit CX730IdentifierPage(CQLM730Doc* doc);
    ~CX730IdentifierPage() override;

    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeDescriptor();
    afx_msg void OnChangeTag();
    afx_msg void OnChangeLongTag();
    afx_msg void OnDateChange(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnChangeECEPInfo();
    afx_msg void OnChangeMessage();

    DECLARE_MESSAGE_MAP()

private:
    // A text read as raw bytes into a buffer of 36 (the device's code page); false leaves
    // 'member' as it was, the error shown.
    bool ReadBuffered(const char* name, CString& member);

    CString m_strDescriptor;
    CString m_strTag;
    CString m_strDate;
    CString m_strECEPInfo;
    CString m_strLongTag;
    CString m_strMessage;
    CString m_strHartFirmwareRevision;
};

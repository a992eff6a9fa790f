// The configuration page "Identifier" of FOUNDATION Fieldbus H1 (dialog 1081): the extra
// identification and five message lines to edit, the physical-device tag shown read-only (and
// written back as it is), and the identity of the unit with its calibration and manufacturing
// dates. Its texts may be edited only while the transducer and analog input blocks are out of
// service.
#pragma once

#include "dtm/pages/X730IdentityPage.h"

class CX730FFIdentifierPage : public CX730IdentityPage {
public:
    static constexpr UINT kDialogId = 1081;
    static constexpr const char* kInitialDate = "01.01.2010";

    explicit CX730FFIdentifierPage(CQLM730Doc* doc);
    ~CX730FFIdentifierPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangeTag();
    afx_msg void OnChangeECEPInfo();
    afx_msg void OnChangeMessage(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kMessageLines = 5;

    CString m_strTag;
    CString m_strECEPInfo;
    CString m_strMessage[kMessageLines];
    CString m_strCalibrationDate;
    CString m_strManufacturingDate;
};

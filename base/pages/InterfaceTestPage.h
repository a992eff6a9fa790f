// A developer's page for calling the DTM's FDT interfaces by hand: an interface and one of its
// methods are chosen, the request is prepared from a template of the registry manager's XML
// folder (or read from any XML file), and Send passes it through the presentation object's
// test entry; the answer is shown beside the request.
#pragma once

#include "framework/po/dtmpopropertypage.h"

class CInterfaceTestPage : public OrvFDT::DTMPOPropertyPage {
public:
    explicit CInterfaceTestPage(OrvFDT::FDTXmtrDoc* doc);
    ~CInterfaceTestPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;

    // The file's text, cut after its last '>' (trailing line ends and blanks go). Without
    // fullPath the name is a template in the Templates subfolder of the registry manager's
    // XML folder. Empty when the manager or the file cannot be read.
    CString getStringFromFile(const char* name, bool fullPath);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSelchangeInterface();
    afx_msg void OnSelchangeMethod();
    afx_msg void OnClickedBrowseButton();
    afx_msg void OnClickedSendButton();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strFilePath;
    int m_nInterface = 0;
    int m_nMethod = 0;
    CString m_strInterface;
    CString m_strMethod;
    CString m_strRequest;
    CString m_strResponse;
};

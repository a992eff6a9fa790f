// The audit-trail view: the audit entries the business object sends while the page is open
// (one list row each) and six check boxes that choose what the business object records:
// device parameters, function events, process variables and device status (the last two only
// with audit reads), whether the entries go to a file, and audit reads. The page registers
// with the business object once its list exists (0) and ends the delivery when it goes (an
// empty id, 3).
#pragma once

#include "OrvFdt2.h"
#include "framework/po/dtmpostatusdlg.h"
#include "platform/com/comptr.h"
#include "platform/mfc/oledisp.h"

class COutputViewNew;

class CAuditTrailView : public OrvFDT::DTMPOStatusDlg {
public:
    // The attribute bit of each check box.
    enum : DWORD {
        kBitDevParameter = 0x0008,
        kBitFunctionEvent = 0x0010,
        kBitProcessVariable = 0x0002,
        kBitDevStatus = 0x0004,
        kBitAuditToFile = 0x0001,
        kBitAuditRead = 0x1000,
    };

    explicit CAuditTrailView(OrvFDT::FDTXmtrDoc* doc);
    ~CAuditTrailView() override;

    BOOL OnInitDialog() override;
    void SetValues() override;

    // An audit message of the presentation object; dropped while there is no list.
    void OnReceiveMessage(CString message);

    // The list, or null while the page has none.
    COutputViewNew* GetListView() const;
    DWORD GetAttributes() const { return m_dwAttributes; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Initialize();

    afx_msg void OnClickedDevParameter();
    afx_msg void OnClickedFuctionEvent();
    afx_msg void OnClickedProcessVariable();
    afx_msg void OnClickedDevStatus();
    afx_msg void OnClickedAuditToFile();
    afx_msg void OnClickedAuditRead();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // Reads the boxes, sets or clears the bit by the box's state and hands the word on.
    void SetAttribute(const int& state, DWORD bit);
    void ShowReadBoxes(bool show);

    int m_bDevParameter = 0;
    int m_bProcessVariable = 0;
    int m_bDevStatus = 0;
    int m_bFunctionEvent = 0;
    int m_bAuditToFile = 0;
    int m_bAuditRead = 0;
    DWORD m_dwAttributes = 0;
    COutputViewNew* m_pListView = nullptr;  // a child window; it deletes itself with its window
    CComPtr<IDtmOrvBO> m_spBO;
    BSTR m_bstrOCXId = nullptr;
    bool m_bListCreated = false;
};

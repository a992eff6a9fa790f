// The modal dialog that edits the device's message text "MSG" (at most 32 characters): read
// from the device when it opens, written to it on OK.
#pragma once

#include "platform/mfc/dialog.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

class CHartTestMessage : public CDialog {
    DECLARE_DYNAMIC(CHartTestMessage)
public:
    explicit CHartTestMessage(CWnd* pParent = nullptr);

    // Must be called before the dialog runs; without a document the dialog ends at once
    // (IDCANCEL) and writes nothing.
    void SetDocument(OrvFDT::FDTXmtrDoc* pDoc) { m_pDoc = pDoc; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strMessage;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // A text of the string table through the frame's user dialog.
    void Tell(UINT nID);

    OrvFDT::FDTXmtrDoc* m_pDoc = nullptr;
};

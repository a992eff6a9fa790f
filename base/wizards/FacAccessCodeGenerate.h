// The factory access-code wizard: after a prompt it asks for a file name and writes the two
// access codes of the factory tool (external and internal, produced by the framework) into a
// small text file. The codes go only to the file: they are never shown or logged.
#pragma once

#include "base/wizards/OrvOperationWizard.h"

class CFacAccessCodeGenerate : public COrvOperationWizard {
    DECLARE_DYNAMIC(CFacAccessCodeGenerate)
public:
    explicit CFacAccessCodeGenerate(OrvFDT::FDTXmtrDoc* pDoc);
    ~CFacAccessCodeGenerate() override;

    BOOL OnInitDialog() override;
    int NextStep(int step) override;

    // Asks for the file and writes it; FALSE only when the engineer cancels the file dialog.
    BOOL AccessCodeGenerate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    OrvFDT::FDTXmtrDoc* m_pWizDoc;
};

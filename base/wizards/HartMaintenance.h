// The one-action maintenance wizards: each carries out a single device operation between the
// loop prompts of the operation wizard.
//
//   CHartReset                  device reset ("RESET")
//   CHartTestSelf               self test ("SLFTEST"); ends with stepEnd, keeps Cancel and Help
//   CHartRtnFailsafe            return from a fixed output
//   CHartResetConfigChangeFlag  resets the configuration-changed flag ("RCHGFLG")
//
// Over HART an action writes a parameter and saves it; over the other buses the fixed output
// is ended by a device command and the flag is written between off line and on line.
#pragma once

#include "base/wizards/OrvOperationWizard.h"

class CHartReset : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartReset)
public:
    explicit CHartReset(OrvFDT::FDTXmtrDoc* pDoc);
    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    void Abort() override;
    virtual int DoReset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CHartTestSelf : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartTestSelf)
public:
    explicit CHartTestSelf(OrvFDT::FDTXmtrDoc* pDoc);
    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    void Abort() override;
    virtual int DoSelfTest();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CHartRtnFailsafe : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartRtnFailsafe)
public:
    explicit CHartRtnFailsafe(OrvFDT::FDTXmtrDoc* pDoc);
    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    void Abort() override;
    virtual int DoReturnFromFailsafe();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CHartResetConfigChangeFlag : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartResetConfigChangeFlag)
public:
    explicit CHartResetConfigChangeFlag(OrvFDT::FDTXmtrDoc* pDoc);
    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    // Puts the device on line again first when not running with HART.
    void Abort() override;
    virtual int DoReset();
    virtual int PutResetPrompt(int show);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

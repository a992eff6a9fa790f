// The step machine every wizard runs on: a page of the framework's page host that carries out
// a numbered sequence of steps, one call of the virtual NextStep per step. The base owns the step
// counter, the Continue (2091), Cancel (2) and Help (2092) buttons, the main message (2094) and
// the error area (icon 2093, text 2066), the audit-trail events that mark the start and the end
// of the function, and the context help. What a step does is the concrete wizard's.
#pragma once

#include "framework/po/dtmpowizardpage.h"
#include "platform/mfc/controls.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

class COrvWizard : public OrvFDT::DTMPOWizardPage {
    DECLARE_DYNAMIC(COrvWizard)
public:
    // What a step answers the loop (a plain int, so subclasses may answer any value: every
    // value not named here runs the next step at once, as stepNext does).
    enum StepOutcome {
        stepEndStayOpen = -2,  // end; the page may be left
        stepEnd = -1,          // end; both buttons disabled, the page stays
        stepNext = 1,          // the next step at once
        stepError = 2,         // stop with Continue disabled
        stepWaitContinue = 4,  // stop until Continue
        stepWaitEvent = 5,     // stop; the subclass calls OnContinue when its event arrives
        stepWaitBegin = 6,     // as stepWaitContinue; the next run first reports the start
    };
    // The last step number the loop runs.
    static constexpr int kStepLimit = 1000;
    // Calls of one step number within one OnContinue after which the loop takes the end of the
    // step limit: a step that keeps the repeat flag and asks to go on at once would loop forever.
    static constexpr int kRepeatCallLimit = 10000;

    COrvWizard(OrvFDT::FDTXmtrDoc* pDoc, UINT nIDTemplate, UINT nIDCaption);
    ~COrvWizard() override;

    // ---- the step operations of the concrete wizard
    virtual int NextStep(int step);
    // The user cancelled the unfinished wizard.
    virtual void Abort();

    OrvFDT::FDTXmtrDoc* GetWizDocument() const { return GetXmtrDoc(); }
    OrvFDT::FDTXmtrDoc* GetWizView() const { return GetXmtrDoc(); }
    int GetCurStep() const { return m_nCurStep; }
    void IncCurStep(int n) { m_nCurStep += n; }
    void DecCurStep(int n) { m_nCurStep -= n; }
    int GetRepeatStep() const { return m_bRepeatStep; }
    void SetRepeatStep(int repeat) { m_bRepeatStep = repeat; }
    // Keeps Continue available at the waiting steps of a write-protected device.
    void SetWizardWriteProtect(int set) { m_bWizardWriteProtect = set; }

    // Back to step 1 with empty messages; the write-protect flag stays, the controls are not
    // refreshed.
    void ReInit();
    void SetWizardCaption(UINT nID);
    void SetMainMessage(const char* text);
    void SetMainMessage(UINT nID);
    // The document's text of the last communication failure.
    void SetErrorMessage();
    void SetErrorMessage(const char* text);
    void SetErrorMessage(UINT nID);
    BOOL EnableContinue(BOOL enable);
    BOOL EnableCancel(BOOL enable);

    // The step loop (Continue).
    afx_msg void OnContinue();
    // Disables Continue and Cancel and, unless the wizard has finished, calls Abort. The page
    // stays: the frame decides what becomes of it.
    void OnCancel() override;

    BOOL OnInitDialog() override;

    // What the page shows, for the frame and the tests.
    const CString& GetMainMessage() const { return m_strMainMessage; }
    const CString& GetErrorMessage() const { return m_strErrorMessage; }
    const CString& GetWizardCaption() const { return m_strWizardCaption; }
    int IsFinished() const { return m_bFinished; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHelp();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

    DECLARE_MESSAGE_MAP()

private:
    void ShowErrorMessage();
    void Refresh();
    // Asks the help file for a context with the command.
    void Help(UINT command, DWORD context);
    // The Help button's context: the page's help id in the 0x20000 range.
    DWORD PageHelpContext() const;
    // The text of the audit-trail event and the trace of it.
    void FunctionEvent(const char* event, const char* tracePrefix);

    CStatic m_ctlMainMessage;
    CStatic m_ctlErrorIcon;
    CStatic m_ctlErrorText;
    CString m_strMainMessage;
    CString m_strErrorMessage;
    CString m_strWizardCaption;
    OrvFDT::FDTXmtrDoc* m_pDoc;
    int m_nCurStep = 1;
    int m_bFinished = 0;
    int m_bRepeatStep = 0;
    int m_bBeginPending = 0;
    int m_bWizardWriteProtect = 0;
};

// The base of the wizards that act on the connected device: on top of the step machine it
// freezes the document's background traffic for the wizard's lifetime, supplies the standard
// prompts of an operation that affects the loop as ready-made step outcomes, and wraps the
// device-mode changes and the date and initials writes with a wait cursor and the wizard's
// error area. It remembers that it changed the device's mode, so that the device is put on
// line again only when needed.
#pragma once

#include <functional>

#include "base/wizards/OrvWizard.h"

class COrvOperationWizard : public COrvWizard {
    DECLARE_DYNAMIC(COrvOperationWizard)
public:
    // initialLoad: the document's initial parameter load runs in place of pausing the
    // background upload.
    COrvOperationWizard(OrvFDT::FDTXmtrDoc* pDoc, UINT nIDTemplate, UINT nIDCaption, bool initialLoad);
    // Resumes the cyclic reading (telling whether parameters were written) and the upload.
    ~COrvOperationWizard() override;

    virtual int PutInCalibrateMode(int showMessage);
    virtual int GoIntoLocalMode(int showMessage);

protected:
    int PutLoopStartPrompt();
    int PutLoopEndPrompt();
    int PutLoopInManualPrompt();
    // Also disables Cancel.
    int PutLoopInAutoPrompt();
    int ResetDBChangeFlag();
    // Only when this wizard changed the device's mode.
    int PutOnline(int showMessage, bool lastFlag);
    int PutOffline(int showMessage, bool lastFlag);
    // Today into dateName and the initials into initialsName, both saved to the device.
    int WriteDateAndInitials(const char* dateName, const char* initialsName, const CString& initials);
    int WriteDate(const char* dateName);

    bool m_bModeChanged = false;
    bool m_bParametersWritten = false;

private:
    // A mode change under a wait cursor: on success the mode counts as changed, on failure the
    // communication text is shown.
    int ChangeMode(int showMessage, UINT message, const std::function<bool(OrvFDT::FDTXmtrDoc&)>& change);
    int WriteDateList(const char* dateName, const char* initialsName, const CString* initials);
};

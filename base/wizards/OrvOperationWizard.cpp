/*
 * Supplies the device-side steps that wizards return from their step sequence: they set a prompt,
 * run a command or do both, then answer with a wait, next or error outcome. The constructor and
 * destructor pair the pausing and resuming of the document's traffic, so the document must outlive
 * the wizard. ChangeMode and WriteDateList do the work behind the thin calls. Two flags tie the
 * steps together: m_bModeChanged lets PutOnline pass over a device whose mode was not changed, and
 * m_bParametersWritten is handed to the document at destruction.
 */
#include "base/wizards/OrvOperationWizard.h"

#include "base/wizards/WizardSave.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/textformat.h"
#include "platform/mfc/messagebox.h"

namespace {

constexpr UINT idsCalibrateMode = 34300;
constexpr UINT idsLocalMode = 34301;
constexpr UINT idsLoopInManual = 34309;
constexpr UINT idsOnline = 34321;
constexpr UINT idsOffline = 34322;
constexpr UINT idsLoopInManualType14 = 34412;
constexpr UINT idsLoopInAuto = 34413;
constexpr UINT idsLoopStart = 35002;
constexpr UINT idsLoopEnd = 35003;

constexpr int kTypeAlternativeManualPrompt = 14;
// The value of a device command that carries none.
constexpr float kNoValue = 1e-10f;

}  // namespace

IMPLEMENT_DYNAMIC(COrvOperationWizard, COrvWizard)

COrvOperationWizard::COrvOperationWizard(OrvFDT::FDTXmtrDoc* pDoc, UINT nIDTemplate, UINT nIDCaption, bool initialLoad)
    : COrvWizard(pDoc, nIDTemplate, nIDCaption)
{
    // Whichever branch runs, the destructor calls both resumes; a null document is passed over at
    // both ends.
    if (pDoc) {
        pDoc->PauseDynamicMeasurements();
        if (initialLoad)
            pDoc->InitialDeviceParametersLoad();
        else
            pDoc->PauseUploadDeviceParameter();
    }
}

COrvOperationWizard::~COrvOperationWizard()
{
    if (OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc()) {
        doc->ResumeDynamicMeasurements(m_bParametersWritten);
        doc->ResumeUploadDeviceParameter();
    }
}

int COrvOperationWizard::PutLoopStartPrompt()
{
    SetMainMessage(idsLoopStart);
    return stepWaitBegin;
}

int COrvOperationWizard::PutLoopEndPrompt()
{
    SetMainMessage(idsLoopEnd);
    return stepEndStayOpen;
}

int COrvOperationWizard::PutLoopInManualPrompt()
{
    // Type 14 has its own text; without a document the standard one is used.
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    SetMainMessage(doc && doc->m_nXmtrType == kTypeAlternativeManualPrompt ? idsLoopInManualType14 : idsLoopInManual);
    return stepWaitContinue;
}

int COrvOperationWizard::PutLoopInAutoPrompt()
{
    SetMainMessage(idsLoopInAuto);
    EnableCancel(FALSE);
    return stepWaitContinue;
}

int COrvOperationWizard::ResetDBChangeFlag() { return stepNext; }

int COrvOperationWizard::PutOnline(int showMessage, bool lastFlag)
{
    // With the mode untouched neither message nor command goes out, and the sequence carries on as
    // after a success.
    if (!m_bModeChanged)
        return stepNext;
    if (showMessage)
        SetMainMessage(idsOnline);
    bool ok;
    {
        CWaitCursor wait;
        ok = GetXmtrDoc() && GetXmtrDoc()->DeviceOnLine(false, true, true, true, true, lastFlag);
    }
    if (!ok) {
        SetErrorMessage();
        return stepError;
    }
    return stepNext;
}

// The change runs inside this call and only with a document, so the callers' lambdas can take it
// by reference; without one the step fails like a refused command. A failure does not clear
// m_bModeChanged, since an earlier change may still stand.
int COrvOperationWizard::ChangeMode(int showMessage, UINT message, const std::function<bool(OrvFDT::FDTXmtrDoc&)>& change)
{
    if (showMessage)
        SetMainMessage(message);
    bool ok;
    {
        // The inner block confines the wait cursor to the device call, so it has ended before the
        // error text is set.
        CWaitCursor wait;
        ok = GetXmtrDoc() && change(*GetXmtrDoc());
    }
    if (!ok) {
        SetErrorMessage();
        return stepError;
    }
    m_bModeChanged = true;
    return stepNext;
}

// Counts as a mode change, so a later PutOnline acts even when the wizard never went into local
// mode.
int COrvOperationWizard::PutOffline(int showMessage, bool lastFlag)
{
    return ChangeMode(showMessage, idsOffline,
                      [lastFlag](OrvFDT::FDTXmtrDoc& doc) { return doc.DeviceOffLine(false, false, true, lastFlag); });
}

int COrvOperationWizard::PutInCalibrateMode(int showMessage)
{
    return ChangeMode(showMessage, idsCalibrateMode, [](OrvFDT::FDTXmtrDoc& doc) {
        return doc.SendCommand(CMDcalibrateMode, 0, kNoValue, true);
    });
}

int COrvOperationWizard::GoIntoLocalMode(int showMessage)
{
    return ChangeMode(showMessage, idsLocalMode, [](OrvFDT::FDTXmtrDoc& doc) {
        return doc.SendCommand(CMDlocalMode, 0xFF, kNoValue, true);
    });
}

int COrvOperationWizard::WriteDateAndInitials(const char* dateName, const char* initialsName, const CString& initials)
{
    return WriteDateList(dateName, initialsName, &initials);
}

int COrvOperationWizard::WriteDate(const char* dateName) { return WriteDateList(dateName, nullptr, nullptr); }

// The last two arguments go together: both null for a date alone, both set otherwise, as initials
// is dereferenced whenever there is a name.
int COrvOperationWizard::WriteDateList(const char* dateName, const char* initialsName, const CString* initials)
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc) {
        SetErrorMessage();
        return stepError;
    }
    // Formatted before the device write, so a write that runs past midnight does not alter the
    // text stored at the end.
    const CString date = OrvFDT::FormatCurrentDate();
    doc->SetCurrentDateVariable(dateName);
    CStringArray names;
    names.Add(dateName);
    if (initialsName) {
        doc->SetVariable(initialsName, *initials);
        names.Add(initialsName);
    }
    bool ok;
    {
        CWaitCursor wait;
        ok = OrvFDTBase::SaveWizardParameters(doc, names);
    }
    if (!ok) {
        SetErrorMessage();
        return stepError;
    }
    // The document's date text follows only a save that succeeded, whereas the variables were set
    // before it.
    doc->m_strDateText = date;
    m_bParametersWritten = true;
    return stepNext;
}

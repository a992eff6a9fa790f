/*
 * Saves wizard parameters through the document and judges the result by its communication code,
 * not by the framework's answer alone.
 */
#include "base/wizards/WizardSave.h"

#include "framework/document/fdtxmtrdoc.h"

namespace OrvFDTBase {

bool SaveWizardParameters(OrvFDT::FDTXmtrDoc* doc, const CStringArray& names)
{
    if (!doc || !doc->SaveDeviceParameters(names, true))
        return false;
    // Under HART a code of 0x00070000 means failure although the save returned true; other
    // protocols skip this test.
    return !doc->IsRunningWithHART() || (doc->GetCommReturnCode() & kCommResponseMask) == 0;
}

bool SaveWizardParameter(OrvFDT::FDTXmtrDoc* doc, const char* name)
{
    CStringArray names;
    names.Add(name);
    return SaveWizardParameters(doc, names);
}

bool ReleaseFixedCurrent(OrvFDT::FDTXmtrDoc* doc, bool saveFlag)
{
    if (!doc)
        return false;
    CStringArray names;
    names.Add("FPV_CL");
    for (int attempt = 1; attempt <= kFixedCurrentReleaseAttempts; ++attempt) {
        // Whatever the save answers, the device's status bit decides.
        doc->SaveDeviceParameters(names, saveFlag);
        const unsigned long code = doc->GetCommReturnCode();
        // Tested before the status bit, which means nothing without an answer.
        if ((code & kCommTransportMask) != 0)
            return false;
        if ((code & kCommLoopCurrentFixed) == 0)
            return true;
    }
    return false;
}

}  // namespace OrvFDTBase

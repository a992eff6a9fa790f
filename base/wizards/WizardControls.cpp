/*
 * Switches a wizard page between taking entries and waiting for Continue, moving the default
 * button along with the enabled state.
 */
#include "base/wizards/WizardControls.h"

#include "platform/mfc/controls.h"

namespace OrvFDTBase {

namespace {

constexpr int idcContinue = 2091;

void SetDefaultButton(CDialog& page, int defaultId, int otherId)
{
    // The old default loses its style first, so two buttons never show the default frame; SetDefID
    // then decides which one Enter presses.
    if (CButton* other = static_cast<CButton*>(page.GetDlgItem(otherId)))
        other->SetButtonStyle(BS_PUSHBUTTON);
    if (CButton* button = static_cast<CButton*>(page.GetDlgItem(defaultId)))
        button->SetButtonStyle(BS_DEFPUSHBUTTON);
    page.SetDefID(defaultId);
}

}  // namespace

void EnableEntryControls(CDialog& page, std::initializer_list<int> controls, BOOL enable, int applyId, int focusId)
{
    if (!page.m_hWnd)
        return;
    for (int id : controls)
        if (CWnd* control = page.GetDlgItem(id))
            control->EnableWindow(enable);
    if (enable) {
        SetDefaultButton(page, applyId, idcContinue);
        // Comes after the enabling loop, since a disabled window cannot take the focus.
        if (CWnd* focus = page.GetDlgItem(focusId))
            focus->SetFocus();
    } else {
        SetDefaultButton(page, idcContinue, applyId);
    }
}

}  // namespace OrvFDTBase

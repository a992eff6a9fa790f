// The controls of a wizard page that take the engineer's entries between two Continues.
#pragma once

#include <initializer_list>

#include "platform/mfc/dialog.h"

namespace OrvFDTBase {

// Enables or disables the controls while the page exists. Enabled, Apply is the default push
// button in place of Continue (2091) and the focus goes to focusId; disabled, Continue is the
// default again.
void EnableEntryControls(CDialog& page, std::initializer_list<int> controls, BOOL enable, int applyId, int focusId);

}  // namespace OrvFDTBase

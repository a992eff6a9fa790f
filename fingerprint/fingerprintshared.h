// What the fingerprint classes and their dialog share inside the library.
#pragma once

#include "platform/mfc/cstring.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

namespace fingerprint {

// Full path of the fingerprint file last selected or composed (one for the whole library).
CString& LastFileName();

// A message in the frame's user dialog, through the document's presentation object.
void ShowMessage(OrvFDT::FDTXmtrDoc* doc, const CString& text);

}  // namespace fingerprint

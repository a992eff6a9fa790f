// The device saves of the wizards, with the rules of the protocol in use.
#pragma once

#include "platform/mfc/collections.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

namespace OrvFDTBase {

// Bits of the document's communication code (FDTXmtrDoc::GetCommReturnCode).
constexpr unsigned long kCommTransportMask = 0x0000FFFF;   // 0: the device answered
constexpr unsigned long kCommResponseMask = 0x00FF0000;    // the device's response code
constexpr unsigned long kCommLoopCurrentFixed = 1UL << 27; // device status: loop current fixed
constexpr int kFixedCurrentReleaseAttempts = 10;

// Writes the listed parameters to the device. Under HART a save whose answer carries a
// response code counts as failed even when the framework reports success.
bool SaveWizardParameters(OrvFDT::FDTXmtrDoc* doc, const CStringArray& names);
bool SaveWizardParameter(OrvFDT::FDTXmtrDoc* doc, const char* name);

// Releases a fixed loop current over HART once 0.0 is in the document as "FPV_CL": saves
// {"FPV_CL"} until the device no longer reports the loop current fixed, at most ten times.
// False when the tenth attempt still reports it, or when an attempt got no answer from the
// device (its status, and so the state of the loop current, is then unknown). saveFlag is
// handed to each save as it is.
bool ReleaseFixedCurrent(OrvFDT::FDTXmtrDoc* doc, bool saveFlag = true);

}  // namespace OrvFDTBase

// Debug report of a fingerprint read: both compensation records, the three images in
// host byte order and the error curves for plotting, as plain text.
#pragma once

#include <string>

#include "fingerprint/fp.h"
#include "fingerprint/setstrct.h"

// The report text (lines end with a single line feed; numbers in the C locale).
std::string fp_format_debug_report(const FpNewData* newData, const FpOldData* oldData,
                                   const FpFloatImage* floatImage, const FpParamImage* paramImage,
                                   const FpEepromImage* eepromImage);

// Writes the report to fileName, replacing the file as a whole. When it cannot be
// written, "Error opening fpdebug.out\n" goes to the standard error stream and 1 is
// returned; 0 otherwise.
int fp_write_debug_report(const char* fileName, const FpNewData* newData, const FpOldData* oldData,
                          const FpFloatImage* floatImage, const FpParamImage* paramImage,
                          const FpEepromImage* eepromImage);

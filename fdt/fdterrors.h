// Failure codes a DTM's business object answers FDT calls with, so that a frame can tell the
// user what went wrong. The business object also keeps a text of every refusal.
#pragma once

#include "platform/com/hresult.h"

// The call does not fit the instance's life-cycle state.
inline constexpr HRESULT FDT_E_WRONGSTATE = MAKE_HRESULT(1, FACILITY_ITF, 0x0B01);
// The call needs the connection to the device, which is not there.
inline constexpr HRESULT FDT_E_NOTCONNECTED = MAKE_HRESULT(1, FACILITY_ITF, 0x0B02);
// A document handed in does not parse, is not of the expected kind or names bad values.
inline constexpr HRESULT FDT_E_BADDOCUMENT = MAKE_HRESULT(1, FACILITY_ITF, 0x0B03);
// A data-set stream is damaged, truncated, of another format version or of another class.
inline constexpr HRESULT FDT_E_BADSTREAM = MAKE_HRESULT(1, FACILITY_ITF, 0x0B04);
// A product file (DTM information, device description, parameter file) is missing or refused.
inline constexpr HRESULT FDT_E_PRODUCTFILE = MAKE_HRESULT(1, FACILITY_ITF, 0x0B05);
// The parameter name is not in the device description.
inline constexpr HRESULT FDT_E_UNKNOWNPARAMETER = MAKE_HRESULT(1, FACILITY_ITF, 0x0B06);
// The value does not fit the parameter (type, range, read-only).
inline constexpr HRESULT FDT_E_VALUEREFUSED = MAKE_HRESULT(1, FACILITY_ITF, 0x0B07);
// The frame gave no container, channel or dialog where the call needs one.
inline constexpr HRESULT FDT_E_NOFRAME = MAKE_HRESULT(1, FACILITY_ITF, 0x0B08);

// The business object has no XML manager to read or build an FDT document with.
inline constexpr HRESULT FDT_E_NOXMLMANAGER = MAKE_HRESULT(1, FACILITY_ITF, 0x0B09);

// Device encoding of parameter values: the bytes a value has in a command's data (HART and
// Beamlink2) or in a block parameter (fieldbus), by the parameter's device data type.
//
//   floats (DataReal, dtR4)         IEEE 754 single precision, most significant byte first
//   integers                        two's complement, most significant byte first, in the
//                                   parameter's size (DataInt24 and dtUi3 three bytes)
//   packed ASCII (PackedAc08/16/32) four 6-bit characters in three bytes, blank padded
//   texts (DataCharN, Ascii07/09,   code page 1252, padded with zero bytes, read up to the first
//          dtString, dtUuid, dtUri)  zero byte
//   byte strings                    as they are, padded with zero bytes
//   DataDate1                       day, month, year - 1900
//   dtDate                          milliseconds (2 bytes), minute, hour, day, month, year -
//                                   1900; the day's top three bits (weekday) are ignored
//
// Decoding gives the cache value of the parameter (DevParam::ConvertValue), so a device value
// the description does not allow is refused with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OrvFdt2.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DevParam;

// Encodes 'value' (a cache value or anything that converts to one) into size bytes at out.
bool EncodeDeviceValue(eDataStorageType deviceType, int size, const VARIANT& value, BYTE* out, CString& why);
// Decodes size bytes into a plain variant of the data type's class (VT_I8 for integers,
// VT_R4, VT_BSTR, VT_ARRAY | VT_UI1 or VT_DATE).
bool DecodeDeviceValue(eDataStorageType deviceType, int size, const BYTE* in, CComVariant& out, CString& why);

// The same for one parameter: its device data type and size, and on decoding its cache type
// and limits.
bool EncodeParamValue(const DevParam& param, const VARIANT& value, BYTE* out, CString& why);
bool DecodeParamValue(const DevParam& param, const BYTE* in, int available, CComVariant& out, CString& why);

// HART packed ASCII: four 6-bit characters in three bytes. Lower case becomes upper case,
// characters outside 0x20..0x5F become '?'; the text is blank padded.
std::vector<BYTE> PackAscii(const std::string& utf8, size_t bytes);
// Trailing blanks are dropped.
std::string UnpackAscii(const BYTE* in, size_t bytes);

}  // namespace OrvFDT

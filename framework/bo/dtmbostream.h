// The data set of a business object as the byte stream of IPersistStreamInit.
//
// Layout, little-endian:
//   header (16 bytes): "ODST", u16 format version (1), u16 header size (16), u32 payload size,
//                      u32 CRC-32 (IEEE 802.3) of the payload;
//   payload:  class id (16 bytes), u32 bus category,
//             text tag, text free text, text device type,
//             u32 n, n parameters: text name, u8 flags (1 changed, 2 actual value, 4 default
//               value, 8 trend, 16 internal), [value actual], [value default],
//               u8 download behaviour, u8 upload behaviour, u8 inherit state,
//               text trend minimum, text trend maximum;
//             u32 n, n settings: text name, i32 value;
//             u32 n, n token strings: text name, text list.
//   text:  u32 byte count, UTF-8 bytes; value: u16 VARTYPE, then 1/2/4/8 bytes of the number
//          (R4 and R8 as IEEE bits, BOOL as i16), a text for BSTR, u32 count and the bytes for
//          an array of bytes.
// A reader takes exactly the header and the payload; anything shorter, longer than the limit,
// of another format version or class, with a wrong checksum or a bad field is refused and the
// data set stays as it was. Parameters the description lacks are skipped.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DTMBO;

class DataSetStream {
public:
    static constexpr WORD kFormatVersion = 1;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kMaxPayloadBytes = 16u << 20;

    // The payload of the business object's data set.
    static std::string Payload(DTMBO& bo);
    // Header and payload.
    static std::string Frame(const std::string& payload);
    // Checks a header; the payload size in *payloadSize.
    static bool CheckHeader(std::string_view header, size_t* payloadSize, CString& why);
    // Checks the payload against the header's checksum and takes it into the business object
    // (everything or nothing).
    static bool Apply(DTMBO& bo, std::string_view header, std::string_view payload, CString& why);

    static uint32_t Crc32(std::string_view data);
};

}  // namespace OrvFDT

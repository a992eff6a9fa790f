// Failure codes of the XML manager and its documents. A refused document also answers a text
// that says why (IXMLInfo::XMLErrorString, CXMLManager::LastError).
#pragma once

#include "platform/com/hresult.h"

namespace OrvFDT {

// The text is larger than the size limit.
inline constexpr HRESULT XML_E_TOOLARGE = MAKE_HRESULT(1, FACILITY_ITF, 0x0A01);
// The text is not well-formed XML (or is empty).
inline constexpr HRESULT XML_E_MALFORMED = MAKE_HRESULT(1, FACILITY_ITF, 0x0A02);
// The text has a document type declaration; DTDs and entity declarations are never accepted.
inline constexpr HRESULT XML_E_DTD = MAKE_HRESULT(1, FACILITY_ITF, 0x0A03);
// Elements are nested deeper than the depth limit.
inline constexpr HRESULT XML_E_TOODEEP = MAKE_HRESULT(1, FACILITY_ITF, 0x0A04);
// Well-formed, but not a document of this kind (root element, namespace or content element).
inline constexpr HRESULT XML_E_WRONGDOCUMENT = MAKE_HRESULT(1, FACILITY_ITF, 0x0A05);
// The document breaks its schema.
inline constexpr HRESULT XML_E_SCHEMA = MAKE_HRESULT(1, FACILITY_ITF, 0x0A06);
// The schema of the document could not be loaded (missing or damaged schema file).
inline constexpr HRESULT XML_E_NOSCHEMA = MAKE_HRESULT(1, FACILITY_ITF, 0x0A07);
// A file could not be read.
inline constexpr HRESULT XML_E_FILE = MAKE_HRESULT(1, FACILITY_ITF, 0x0A08);

}  // namespace OrvFDT

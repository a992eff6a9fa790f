// Format strings of the wizards that come from the resource libraries: a translated or damaged
// text must not take more, fewer or other arguments than the code passes.
#pragma once

#include "platform/mfc/cstring.h"

namespace OrvFDTBase {

// Loads string id as a printf format whose conversions are exactly 'kinds' in order: 'f' a
// double (f, e, g, E, G, a, A), 's' a text; "%%" stands for itself, a '*' width or precision
// and any other conversion refuse the text. False (format empty) when the id is missing or
// its conversions differ.
bool LoadCheckedFormat(UINT id, const char* kinds, CString& format);

}  // namespace OrvFDTBase

// Texts joined by "~": plain lists ("TB~OOS~AI~OOS~") and coded lists, whose items
// alternate between a decimal code and its text, each item followed by "~"
// ("1~RB~2~TB~3~AI~").
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

// Splits at "~" into 'out' (emptied first), in order. Empty pieces inside the text are
// kept, so fields keep their positions; the one empty piece after a final "~" is not a
// piece ("TB~OOS~AI~OOS~" gives four, "" none). Answers the count.
int ParseTildeString(const CString& text, CStringArray& out);

// The text that follows the code item equal to 'code'; "" for a code the list lacks. An
// odd trailing item and items that are not decimal numbers are never codes.
CString ResourceTokenizerWithCode(int code, const CString& list);
// The same lookup, under the name the document's sensor text uses.
CString ResourceTokenizer(int code, const CString& list);
// The inverse: the code of the first text equal to 'text', comparing without regard to
// case and to blanks around either; -1 when no text matches.
int ResourceTokenizerGetCode(const CString& text, const CString& list);

}  // namespace OrvFDT

// AfxMessageBox and the wait cursor of the class library. Message boxes are answered by
// the user agent (platform/win32/useragent.h); cursor changes are recorded there.
#pragma once

#include "platform/win32/useragent.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text of string nIDPrompt from the resource chain.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// Shows the wait cursor for its lifetime; nested waits restore the cursor at the last end.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

namespace orvplat {
// +1 begins a wait, -1 ends one, 0 shows the wait cursor again while waiting.
void DoWaitCursor(int code);
int WaitCursorDepth();
}  // namespace orvplat

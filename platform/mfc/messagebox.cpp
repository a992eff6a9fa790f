/*
 * Keeps one nesting count for wait cursors, which CWaitCursor and other callers of DoWaitCursor
 * share, and shows message boxes titled with the current module's application name. The cursor
 * found when the first wait begins comes back when the last one ends.
 */
#include "platform/mfc/messagebox.h"

#include "platform/mfc/cstring.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/platlog.h"

namespace orvplat {

namespace {
int g_waitDepth = 0;
HCURSOR g_beforeWait = nullptr;
}  // namespace

void DoWaitCursor(int code)
{
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    if (code > 0) {
        if (g_waitDepth++ == 0)
            g_beforeWait = SetCursor(wait);
        else
            SetCursor(wait);
    } else if (code < 0) {
        // An end without a begin is ignored. Two begins and two ends count 1, 2, 1, 0, and the
        // restore happens at 0.
        if (g_waitDepth > 0 && --g_waitDepth == 0)
            SetCursor(g_beforeWait);
    } else if (g_waitDepth > 0) {
        SetCursor(wait);
    }
}

int WaitCursorDepth() { return g_waitDepth; }

}  // namespace orvplat

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    const char* app = AfxGetModuleState()->m_lpszCurrentAppName;
    return MessageBox(GetActiveWindow(), lpszText, app ? app : "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    if (!text.LoadString(nIDPrompt))
        orvplat::LogFormat("AfxMessageBox: message string %u is missing from the resource chain", nIDPrompt);
    // Without a help id, the prompt id stands in.
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

CWaitCursor::CWaitCursor() { orvplat::DoWaitCursor(1); }
CWaitCursor::~CWaitCursor() { orvplat::DoWaitCursor(-1); }
void CWaitCursor::Restore() { orvplat::DoWaitCursor(0); }

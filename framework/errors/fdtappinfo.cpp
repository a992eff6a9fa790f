#include "framework/errors/fdtappinfo.h"

#include <utility>

#include "framework/document/fdtxmtrdoc.h"
#include "platform/win32/useragent.h"

namespace OrvFDT {

namespace {

// A message box answered by the user agent, so nothing waits for a person; the text is
// shown as it stands, never used as a format.
void ShowInMessageBox(const CString& text, bool asError)
{
    ::MessageBox(nullptr, text.GetString(), asError ? "Error" : "Warning",
                 MB_OK | (asError ? MB_ICONERROR : MB_ICONWARNING));
}

ErrorDisplay& Display()
{
    static ErrorDisplay display = ShowInMessageBox;
    return display;
}

}  // namespace

void FDTConfigError::_SetError(int code, const CString& text, bool asError)
{
    m_pending = true;
    m_shown = false;
    m_code = code;
    m_text = text;
    m_asError = asError;
    ++m_setCount;
}

void FDTConfigError::_ClearError()
{
    m_pending = false;
    m_shown = false;
    m_code = 0;
    m_text.Empty();
    ++m_clearCount;
}

void FDTConfigError::_DisplayError()
{
    if (!m_pending)
        return;
    ++m_displayCount;
    // Refresh loops call this for every failed read; the same error is shown once.
    if (m_shown)
        return;
    m_shown = true;
    m_lastDisplayed = m_text;
    const ErrorDisplay display = Display();  // a copy: the display may replace itself
    if (display)
        display(m_text, m_asError);
}

FDTAppInfo* GetDefaultAppInfo()
{
    static FDTAppInfo info;
    return &info;
}

FDTAppInfo* GetAppInfo(const FDTXmtrDoc* doc)
{
    if (doc) {
        if (FDTAppInfo* info = doc->GetFDTAppInfo())
            return info;
    }
    return GetDefaultAppInfo();
}

ErrorDisplay SetErrorDisplay(ErrorDisplay display)
{
    ErrorDisplay previous = std::move(Display());
    Display() = display ? std::move(display) : ErrorDisplay(ShowInMessageBox);
    return previous;
}

}  // namespace OrvFDT

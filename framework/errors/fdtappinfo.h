// The framework's error object: one pending error per application-information object.
//
// Every accessor spelling reaches the same object: a document's GetFDTAppInfo(), the page
// and view bases' GetAppInfo()/_GetAppInfo() (through their document) and GetAppInfo(doc)
// below. A failed framework call leaves its error pending; _DisplayError shows it without
// blocking and leaves it pending until _ClearError or the next _SetError.
#pragma once

#include <functional>

#include "platform/mfc/cstring.h"

namespace OrvFDT {

class FDTXmtrDoc;

// Codes the framework itself passes to _SetError; callers of the system pass 0.
enum FDTErrorCode {
    fdtErrNone = 0,
    fdtErrUnknownParameter = 1,
    fdtErrNoValue = 2,
    fdtErrWrongType = 3,
    fdtErrValueRefused = 4,
    fdtErrBufferTooSmall = 5,
    fdtErrNotConnected = 6,
    fdtErrNoDescription = 7,
    fdtErrCommunication = 8,  // the device or the channel failed an exchange
};

class FDTConfigError {
public:
    // Makes 'text' the pending error. 'asError' marks an error rather than a warning.
    void _SetError(int code, const CString& text, bool asError);
    void _ClearError();
    bool _IsError() const { return m_pending; }
    // The pending error's text, "" when none is pending.
    CString _GetError() const { return m_pending ? m_text : CString(); }
    // Shows the pending error through the error display (once per _SetError; later calls
    // for the same error are counted only). With nothing pending it does nothing.
    void _DisplayError();

    int _GetErrorCode() const { return m_pending ? m_code : 0; }
    bool _IsErrorNotWarning() const { return m_pending && m_asError; }

    // Records for tests and traces.
    int SetCount() const { return m_setCount; }
    int ClearCount() const { return m_clearCount; }
    int DisplayCount() const { return m_displayCount; }
    // The last text handed to the error display.
    const CString& LastDisplayed() const { return m_lastDisplayed; }

private:
    bool m_pending = false;
    bool m_shown = false;
    bool m_asError = true;
    int m_code = 0;
    CString m_text;
    int m_setCount = 0;
    int m_clearCount = 0;
    int m_displayCount = 0;
    CString m_lastDisplayed;
};

// Application information of one document (and of everything that works on it).
class FDTAppInfo {
public:
    FDTConfigError* GetErrorInstance() { return &m_error; }
    const FDTConfigError* GetErrorInstance() const { return &m_error; }

private:
    FDTConfigError m_error;
};

// The document's application information; without a document the process-wide one.
FDTAppInfo* GetAppInfo(const FDTXmtrDoc* doc);
FDTAppInfo* GetDefaultAppInfo();

// Where _DisplayError sends a text: (text, asError). The default shows a message box,
// which the platform's user agent answers (without one it is logged and answered OK).
using ErrorDisplay = std::function<void(const CString& text, bool asError)>;
// Installs a display and answers the previous one; an empty function restores the default.
ErrorDisplay SetErrorDisplay(ErrorDisplay display);

}  // namespace OrvFDT

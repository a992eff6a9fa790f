// The class library's exceptions; TRY/CATCH map to C++ try/catch.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"

// Base of the thrown objects. Whoever catches one and does not rethrow it owns it and must call
// Delete, which requires that it was made with new.
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    // Exceptions are thrown by pointer as in the class library; Delete frees them.
    void Delete() { delete this; }
    virtual BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // Fallback wording for a derived class without its own; GetErrorMessage picks up an override
    // through this virtual call.
    virtual CString GetMessage() const { return CString("unknown error"); }
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CString GetMessage() const override { return CString("out of memory"); }
};

// Thrown by CDataExchange::Fail after the user was told what is wrong.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CString GetMessage() const override { return CString("operation stopped"); }
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CString GetMessage() const override { return CString("not supported"); }
};

// An argument outside what the operation accepts (an index out of range, a missing position).
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CString GetMessage() const override { return CString("invalid argument"); }
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    // The values index the text table in CFileException::GetMessage. Add or move one here only
    // together with its text, and keep endOfFile last because it is the upper bound of that
    // lookup.
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    CString GetMessage() const override;
    // Cause for an errno value.
    static int OsErrorToException(int err);

    int m_cause;
    // An errno value; zero or less adds nothing to the message.
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    // Also a table index, with badSchema as the upper bound. Names shared with CFileException can
    // differ in value: endOfFile is 3 here and 14 there.
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(int cause = none, const char* fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName) {}
    CString GetMessage() const override;

    int m_cause;
    CString m_strFileName;
};

void AfxThrowMemoryException();
void AfxThrowUserException();
void AfxThrowNotSupportedException();
// The attribute lets a function that returns a value end with this call.
[[noreturn]] void AfxThrowInvalidArgException();
void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
void AfxThrowArchiveException(int cause, const char* fileName = nullptr);

// These macros expand to bare C++ handlers and do not free the exception. Handlers are tried in
// order, so a derived class must come before its base.
#define TRY try
#define CATCH(class_name, e) catch (class_name * e)
#define AND_CATCH(class_name, e) catch (class_name * e)
#define END_CATCH
// Catches pointers to CException and its derived classes; a standard exception such as
// std::bad_alloc passes by.
#define CATCH_ALL(e) catch (CException * e)
#define AND_CATCH_ALL(e) catch (CException * e)
#define END_CATCH_ALL
// Rethrows the same pointer, so the handler must not have called Delete on it.
#define THROW_LAST() throw

/*
 * Turns failure causes into text and provides the functions that throw heap-allocated exceptions.
 * GetErrorMessage relies on the virtual GetMessage, so a derived class supplies only its wording.
 * File causes come either directly from the thrower or from an errno value through
 * OsErrorToException.
 */
#include "platform/mfc/exceptions.h"

#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

BOOL CException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    const CString text = GetMessage();
    // Long text is cut to fit: with maxChars 5, "file error" becomes "file" and a terminator.
    // strncpy adds no terminator when it cuts, hence the next line.
    std::strncpy(buffer, text.GetString(), maxChars - 1);
    buffer[maxChars - 1] = '\0';
    return TRUE;
}

CString CFileException::GetMessage() const
{
    // Indexed by m_cause, so the order must match the enum in CFileException; entry 2 is
    // fileNotFound.
    static const char* const kText[] = {
        "no error", "file error", "file not found", "bad path", "too many open files",
        "access denied", "invalid file", "cannot remove the current folder", "folder full",
        "seek failed", "hardware input/output error", "sharing violation", "lock violation",
        "disk full", "end of file",
    };
    // m_cause is a plain int, so the range is checked before it is used as an index.
    CString msg(m_cause >= 0 && m_cause <= endOfFile ? kText[m_cause] : "file error");
    if (!m_strFileName.IsEmpty())
        msg += CString(": ") + m_strFileName;
    // Zero and the default -1 mean there is no system error to describe.
    if (m_lOsError > 0)
        msg += CString(" (") + std::strerror(m_lOsError) + ")";
    return msg;
}

int CFileException::OsErrorToException(int err)
{
    // Several errno values share a cause, so callers keep the original number beside it in
    // m_lOsError.
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    default: return genericException;
    }
}

CString CArchiveException::GetMessage() const
{
    // Same order as the CArchiveException enum; a new cause needs its text at the same position.
    static const char* const kText[] = {
        "no error", "archive error", "archive is read-only", "unexpected end of archive data",
        "archive is write-only", "bad archive index", "bad archive class", "bad archive schema",
    };
    CString msg(m_cause >= 0 && m_cause <= badSchema ? kText[m_cause] : "archive error");
    if (!m_strFileName.IsEmpty())
        msg += CString(": ") + m_strFileName;
    return msg;
}

void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowUserException() { throw new CUserException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw new CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, const char* fileName) { throw new CArchiveException(cause, fileName); }

// CFile and CStdioFile over POSIX file descriptors.
//
// A file opened for writing is written to a temporary file in the target's folder and
// renamed into place by Close, so the target holds either its old content or all of the
// new one. Abort, a failed write, or destruction during exception unwinding discard the
// temporary and leave the target untouched.
#pragma once

#include <string>

#include "platform/mfc/cstring.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    static inline const HANDLE hFileNull = nullptr;

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCTSTR path, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Commits an open file, or discards it when the destructor runs during unwinding.
    ~CFile() override;

    // Share flags are advisory and ignored. On failure *error (when given) gets the cause,
    // errno and file name, and FALSE is returned; so does a file that is already open.
    virtual BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr);

    // Bytes read; fewer than count only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    // Renames the written file into place; throws CFileException when that fails, or when
    // an earlier write failed (the target then keeps its old content).
    virtual void Close();
    // Closes without throwing; written data is discarded.
    virtual void Abort();

    // The path as given to Open, and its last component.
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    BOOL IsOpen() const { return m_fd >= 0; }

    // hFileNull while no file is open.
    HANDLE m_hFile = hFileNull;

protected:
    [[noreturn]] void ThrowError(int err) const;
    [[noreturn]] void ThrowCause(int cause, int err = -1) const;
    void CheckOpen() const;

    int m_fd = -1;
    CString m_strFileName;

private:
    void Release(bool commit);

    bool m_canRead = false;
    bool m_canWrite = false;
    int m_writeError = 0;           // errno of a failed write; the temporary must not be committed
    std::string m_target;           // mapped path of the file being replaced
    std::string m_temp;             // temporary being written, empty when reading in place
    int m_uncaughtAtOpen = 0;
};

// Text files: in text mode (the default unless typeBinary is given) ReadString drops the
// "\r\n" or "\n" ending a line and WriteString writes "\n" as "\r\n". Bytes are not
// converted, so a "\r\n" file read and written back line by line is reproduced exactly.
// Read and Write move raw bytes in either mode.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR path, UINT openFlags);

    BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr) override;

    // FALSE when the file is at its end.
    BOOL ReadString(CString& line);
    // Up to maxChars-1 bytes of one line, its "\n" kept (from "\r\n" in text mode) and a
    // terminating zero; nullptr at the end of the file.
    LPTSTR ReadString(LPTSTR buffer, UINT maxChars);
    void WriteString(LPCTSTR text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    void SetLength(ULONGLONG newLength) override;
    void Close() override;
    void Abort() override;

private:
    // Next byte without consuming it, or -1 at the end.
    int Peek();
    void DropReadAhead();

    bool m_text = true;
    std::string m_ahead;  // bytes read from the file but not yet consumed
    size_t m_aheadPos = 0;
};

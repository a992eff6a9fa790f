// CArchive: the class library's binary archive stream over a CFile.
//
// Numbers are little-endian with fixed widths (bool and char 1 byte, short/WORD 2, int/LONG/
// DWORD/float 4, LONGLONG/ULONGLONG/double 8). A string is a length prefix and its characters
// without terminator:
//   length < 0xFF                 1 byte
//   length < 0xFFFE               0xFF, u16
//   otherwise                     0xFF, u16 0xFFFF, u32
// The prefix 0xFF, u16 0xFFFE ahead of such a length marks UTF-16LE characters, the length
// then counting 16-bit units. Strings are written in code page 1252 when every character has a
// byte there, and in the UTF-16 form otherwise, so nothing is lost; both forms are read.
//
// Reading past the end of the data, or a string length larger than the data left, throws
// CArchiveException(endOfFile) before anything is allocated; the 64-bit length form (u32
// 0xFFFFFFFF) is refused with CArchiveException(badSchema).
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/mfc/exceptions.h"
#include "platform/win32/types.h"

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Closes an archive still open (errors are dropped); during unwinding it only lets go.
    ~CArchive();

    BOOL IsLoading() const { return m_loading ? TRUE : FALSE; }
    BOOL IsStoring() const { return m_loading ? FALSE : TRUE; }
    CFile* GetFile() const { return m_file; }

    // Raw bytes. Read returns fewer than count only at the end of the data.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // Storing: writes the buffer to the file. Loading: puts the file back at the first byte
    // not yet consumed.
    void Flush();
    // Flush, then detach from the file (which stays open).
    void Close();
    // Detach without writing the buffer; never throws.
    void Abort();

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v);
    CArchive& operator<<(signed char v);
    CArchive& operator<<(bool v);
    CArchive& operator<<(short v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(int v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONGLONG v);
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    // A literal is a string, not a pointer converted to bool.
    CArchive& operator<<(const char* s) { return *this << CString(s); }

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(signed char& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);

    // Name of the file, given to the archive exceptions.
    CString m_strFileName;

private:
    void CheckLoading();
    void CheckStoring();
    [[noreturn]] void Throw(int cause) const;
    void PutBytes(const void* data, size_t n);
    void GetBytes(void* data, size_t n);  // all n bytes or endOfFile
    ULONGLONG BytesLeft() const;
    void FlushStore();

    template <typename U>
    void PutLE(U v);
    template <typename U>
    U GetLE();

    CFile* m_file;
    bool m_loading;
    UINT m_mode;
    std::vector<char> m_buf;
    size_t m_pos = 0;   // storing: bytes held; loading: next byte to consume
    size_t m_end = 0;   // loading: bytes held
    int m_uncaughtAtOpen;
};

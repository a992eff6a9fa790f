/*
 * Carries numbers, strings and raw bytes between the caller and a CFile through one buffer, in the
 * direction chosen at construction. Stored values become bytes in PutLE and go through PutBytes,
 * which spills to the file when the buffer is full; loaded values come through GetLE and GetBytes
 * from Read, which refills it. While loading, the file's own position can be ahead of what the
 * caller has consumed, so Flush or Close must come before the file is used directly. After Close
 * or Abort the archive has no file and further transfers throw.
 */
#include "platform/mfc/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "platform/mfc/file.h"
#include "platform/win32/text.h"

namespace {

constexpr size_t kMinBuffer = 16;
// Shares the two-byte field with string lengths, which is why that form ends at 0xFFFD.
constexpr WORD kUnicodeTag = 0xFFFE;

}  // namespace

// A bufSize of zero or below still gives a buffer of kMinBuffer bytes. The count of exceptions in
// flight is kept for the destructor to compare with.
CArchive::CArchive(CFile* file, UINT mode, int bufSize)
    : m_file(file),
      m_loading((mode & load) != 0),
      m_mode(mode),
      m_buf(std::max(static_cast<size_t>(bufSize > 0 ? bufSize : 0), kMinBuffer)),
      m_uncaughtAtOpen(std::uncaught_exceptions())
{
    if (m_file)
        m_strFileName = m_file->GetFilePath();
}

CArchive::~CArchive()
{
    if (!m_file)
        return;
    // Compared with the count at construction, not with zero, so an archive created while another
    // exception is already unwinding still gets closed normally.
    if ((m_mode & bNoFlushOnDelete) || std::uncaught_exceptions() > m_uncaughtAtOpen) {
        Abort();
        return;
    }
    // An exception must not leave a destructor. It is caught by pointer, so it has to be released
    // with Delete.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
        m_file = nullptr;
    }
}

void CArchive::Throw(int cause) const { throw new CArchiveException(cause, m_strFileName); }

void CArchive::CheckLoading()
{
    if (!m_file)
        Throw(CArchiveException::genericException);
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
}

void CArchive::CheckStoring()
{
    if (!m_file)
        Throw(CArchiveException::genericException);
    if (m_loading)
        Throw(CArchiveException::readOnly);
}

// --- storing -----------------------------------------------------------------------------

void CArchive::FlushStore()
{
    if (m_pos > 0) {
        const size_t n = m_pos;
        // Cleared before the write, so that if the write throws, a later flush does not send the
        // same bytes again.
        m_pos = 0;
        m_file->Write(m_buf.data(), static_cast<UINT>(n));
    }
}

void CArchive::PutBytes(const void* data, size_t n)
{
    const char* in = static_cast<const char*>(data);
    // Subtracting from the buffer size, which m_pos does not exceed, avoids the overflow that
    // m_pos + n could have.
    if (n <= m_buf.size() - m_pos) {
        std::memcpy(m_buf.data() + m_pos, in, n);
        m_pos += n;
        return;
    }
    FlushStore();
    // What was buffered is already in the file, so a large block can bypass the buffer and keep
    // its order. With 4000 of 4096 bytes held, 200 more are flushed around and buffered at the
    // start, while 5000 go straight to the file.
    if (n >= m_buf.size()) {
        while (n > 0) {
            // The file takes a UINT count, which a size_t may exceed, hence pieces of at most 1
            // GiB.
            const UINT chunk = static_cast<UINT>(std::min<size_t>(n, 1u << 30));
            m_file->Write(in, chunk);
            in += chunk;
            n -= chunk;
        }
        return;
    }
    std::memcpy(m_buf.data(), in, n);
    m_pos = n;
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    PutBytes(buffer, count);
}

// Shifting makes the byte order independent of the machine: the WORD 0x1234 is stored as 34 12.
template <typename U>
void CArchive::PutLE(U v)
{
    CheckStoring();
    unsigned char b[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        b[i] = static_cast<unsigned char>(static_cast<ULONGLONG>(v) >> (8 * i));
    PutBytes(b, sizeof b);
}

// Signed values are cast to the unsigned type of the same width, which keeps their bit pattern:
// the short -2 is stored as FE FF.
CArchive& CArchive::operator<<(BYTE v) { PutLE<uint8_t>(v); return *this; }
CArchive& CArchive::operator<<(char v) { PutLE<uint8_t>(static_cast<uint8_t>(v)); return *this; }
CArchive& CArchive::operator<<(signed char v) { PutLE<uint8_t>(static_cast<uint8_t>(v)); return *this; }
CArchive& CArchive::operator<<(bool v) { PutLE<uint8_t>(v ? 1 : 0); return *this; }
CArchive& CArchive::operator<<(short v) { PutLE<uint16_t>(static_cast<uint16_t>(v)); return *this; }
CArchive& CArchive::operator<<(WORD v) { PutLE<uint16_t>(v); return *this; }
CArchive& CArchive::operator<<(int v) { PutLE<uint32_t>(static_cast<uint32_t>(v)); return *this; }
CArchive& CArchive::operator<<(DWORD v) { PutLE<uint32_t>(v); return *this; }
CArchive& CArchive::operator<<(LONGLONG v) { PutLE<uint64_t>(static_cast<uint64_t>(v)); return *this; }
CArchive& CArchive::operator<<(ULONGLONG v) { PutLE<uint64_t>(v); return *this; }
CArchive& CArchive::operator<<(float v) { PutLE<uint32_t>(std::bit_cast<uint32_t>(v)); return *this; }
CArchive& CArchive::operator<<(double v) { PutLE<uint64_t>(std::bit_cast<uint64_t>(v)); return *this; }

CArchive& CArchive::operator<<(const CString& s)
{
    CheckStoring();
    bool lossless = true;
    const std::string narrow = s.ToCp1252(&lossless);
    std::u16string wide;
    size_t length = narrow.size();
    // The length is now in 16-bit units, not bytes. A lone U+03A9, absent from code page 1252, is
    // stored as FF FE FF 01 A9 03: escape, tag, length 1, character.
    if (!lossless) {
        wide = s.ToUtf16();
        length = wide.size();
        *this << static_cast<BYTE>(0xFF) << kUnicodeTag;
    }
    // Length 200 is the single byte C8; length 300 needs the escape and becomes FF 2C 01.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    if (lossless) {
        PutBytes(narrow.data(), narrow.size());
    } else {
        std::string bytes;
        bytes.reserve(wide.size() * 2);
        for (char16_t u : wide) {
            bytes.push_back(static_cast<char>(u & 0xFF));
            bytes.push_back(static_cast<char>(u >> 8));
        }
        PutBytes(bytes.data(), bytes.size());
    }
    return *this;
}

// --- loading -----------------------------------------------------------------------------

ULONGLONG CArchive::BytesLeft() const
{
    // The file position lies behind the bytes already buffered, so the unread part of the buffer
    // is added: at the end of the file with 10 buffered bytes unread, 10 are left.
    const ULONGLONG length = m_file->GetLength();
    const ULONGLONG pos = m_file->GetPosition();
    return (length > pos ? length - pos : 0) + (m_end - m_pos);
}

UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    char* out = static_cast<char*>(buffer);
    size_t done = std::min<size_t>(count, m_end - m_pos);
    std::memcpy(out, m_buf.data() + m_pos, done);
    m_pos += done;
    while (done < count) {
        const size_t want = count - done;
        // The buffer is used up by now, so a large remainder can be read straight into the
        // caller's memory. A short read loops again; only a read of 0 bytes ends it.
        if (want >= m_buf.size()) {
            const UINT n = m_file->Read(out + done, static_cast<UINT>(want));
            done += n;
            if (n == 0)
                break;
            continue;
        }
        // A small remainder refills the whole buffer. With 10 bytes buffered and 30 wanted, 10
        // come from the old content and 20 from the new, leaving m_pos at 20.
        m_pos = 0;
        m_end = m_file->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
        if (m_end == 0)
            break;
        const size_t take = std::min(want, m_end);
        std::memcpy(out + done, m_buf.data(), take);
        m_pos = take;
        done += take;
    }
    return static_cast<UINT>(done);
}

void CArchive::GetBytes(void* data, size_t n)
{
    char* out = static_cast<char*>(data);
    while (n > 0) {
        const UINT chunk = static_cast<UINT>(std::min<size_t>(n, 1u << 30));
        // Turns Read's short count into an exception; the bytes read up to then stay consumed.
        if (Read(out, chunk) != chunk)
            Throw(CArchiveException::endOfFile);
        out += chunk;
        n -= chunk;
    }
}

template <typename U>
U CArchive::GetLE()
{
    CheckLoading();
    unsigned char b[sizeof(U)];
    GetBytes(b, sizeof b);
    ULONGLONG v = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<ULONGLONG>(b[i]) << (8 * i);
    return static_cast<U>(v);
}

CArchive& CArchive::operator>>(BYTE& v) { v = GetLE<uint8_t>(); return *this; }
CArchive& CArchive::operator>>(char& v) { v = static_cast<char>(GetLE<uint8_t>()); return *this; }
CArchive& CArchive::operator>>(signed char& v) { v = static_cast<signed char>(GetLE<uint8_t>()); return *this; }
// Any nonzero byte loads as true, though storing writes just 0 or 1.
CArchive& CArchive::operator>>(bool& v) { v = GetLE<uint8_t>() != 0; return *this; }
CArchive& CArchive::operator>>(short& v) { v = static_cast<short>(GetLE<uint16_t>()); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = GetLE<uint16_t>(); return *this; }
CArchive& CArchive::operator>>(int& v) { v = static_cast<int>(GetLE<uint32_t>()); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { v = GetLE<uint32_t>(); return *this; }
CArchive& CArchive::operator>>(LONGLONG& v) { v = static_cast<LONGLONG>(GetLE<uint64_t>()); return *this; }
CArchive& CArchive::operator>>(ULONGLONG& v) { v = GetLE<uint64_t>(); return *this; }
CArchive& CArchive::operator>>(float& v) { v = std::bit_cast<float>(GetLE<uint32_t>()); return *this; }
CArchive& CArchive::operator>>(double& v) { v = std::bit_cast<double>(GetLE<uint64_t>()); return *this; }

CArchive& CArchive::operator>>(CString& s)
{
    CheckLoading();
    bool unicode = false;
    ULONGLONG length = GetLE<uint8_t>();
    if (length == 0xFF) {
        WORD w = GetLE<uint16_t>();
        if (w == kUnicodeTag) {
            unicode = true;
            // After the tag the length prefix starts afresh, so the escape is tested again below
            // and w then holds the new word.
            length = GetLE<uint8_t>();
            if (length == 0xFF)
                w = GetLE<uint16_t>();
        }
        if (length == 0xFF) {
            length = w;
            if (w == 0xFFFF) {
                length = GetLE<uint32_t>();
                if (length == 0xFFFFFFFFu)
                    Throw(CArchiveException::badSchema);
            }
        }
    }
    // Computed in 64 bits, so doubling a 32-bit length cannot wrap. Checking it against the data
    // left keeps a damaged prefix from causing a huge allocation.
    const ULONGLONG bytes = unicode ? length * 2 : length;
    if (bytes > BytesLeft())
        Throw(CArchiveException::endOfFile);
    std::string raw(static_cast<size_t>(bytes), '\0');
    GetBytes(raw.data(), raw.size());
    if (!unicode) {
        s = CString::FromCp1252(raw);
        return *this;
    }
    std::u16string wide(static_cast<size_t>(length), u'\0');
    // The casts to unsigned char matter where char is signed: a low byte of A9 would otherwise be
    // sign-extended and overwrite the high byte with ones.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                        (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    s = CString(wide);
    return *this;
}

// --- end ---------------------------------------------------------------------------------

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (m_loading) {
        const size_t left = m_end - m_pos;
        // The buffer is emptied and the file moved back over the unread part: with 4096 bytes held
        // and 100 consumed, it seeks by -3996.
        m_pos = m_end = 0;
        if (left > 0)
            m_file->Seek(-static_cast<LONGLONG>(left), CFile::current);
        return;
    }
    FlushStore();
    m_file->Flush();
}

void CArchive::Close()
{
    if (!m_file)
        return;
    try {
        Flush();
    } catch (...) {
        // Detached even when flushing fails, so the destructor does not try again; the caller
        // still gets the exception.
        m_file = nullptr;
        throw;
    }
    m_file = nullptr;
}

void CArchive::Abort()
{
    // When loading, the file is not moved back, so its position stays after the bytes that had
    // been buffered.
    m_file = nullptr;
    m_pos = m_end = 0;
}

/*
 * Reads files directly, but sends every write to a hidden temporary beside the target, which
 * replaces the target only when the file is closed successfully. Open prepares the descriptor and
 * temporary, Read, Write and Seek work on that descriptor, and Release either renames the
 * temporary or removes it. An earlier write error, Abort, or destruction during exception
 * unwinding leaves the old target in place. CStdioFile adds line handling and a read-ahead buffer,
 * so the descriptor may stand beyond the caller's position; its methods correct for that
 * difference.
 */
#include "platform/mfc/file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/fileio.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// Holds both numbers because the cause cannot always be derived from errno: a missing folder is
// reported as badPath although ENOENT maps to fileNotFound.
struct OpenFailure {
    int cause;
    int err;
};

OpenFailure FromErrno(int err) { return {CFileException::OsErrorToException(err), err}; }

// Creates "<folder>/.<name>.<random>" with the usual 0666 & ~umask permissions.
int CreateTemporary(const std::string& target, std::string& temp)
{
    // The folder part keeps its slash, so "/data/a.txt" gives "/data/" and "a.txt". The temporary
    // must be in the target's folder because rename cannot cross file systems.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter separates opens in the same clock tick, and the process id separates
        // processes.
        const unsigned long long seed =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        // Not null-terminated; the string below is built with an explicit length.
        char suffix[8];
        unsigned long long v = seed;
        for (char& c : suffix) {
            c = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
            v /= 36;
        }
        temp = folder + "." + name + "." + std::string(suffix, sizeof suffix);
        // O_EXCL makes open fail if the name is already taken, so no existing file is reused. Only
        // that failure is worth another name; others go back to the caller through errno.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies from the current position to the end of the source. On failure errno holds the reason.
bool CopyContent(int from, int to)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        // write may accept fewer bytes than asked: if 1000 of 4096 are taken, the next round
        // offers the remaining 3096.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

}  // namespace

CFile::CFile(LPCTSTR path, UINT openFlags)
{
    CFileException error;
    // The local object dies with this scope, so a heap copy is thrown for the handler to delete.
    if (!Open(path, openFlags, &error))
        throw new CFileException(error);
}

CFile::~CFile()
{
    if (!IsOpen())
        return;
    // More exceptions in flight than at Open means this object is being unwound, so its
    // half-finished content is dropped. Comparing counts, rather than testing for zero, still lets
    // a file opened and finished inside a cleanup handler commit.
    if (std::uncaught_exceptions() > m_uncaughtAtOpen) {
        Release(false);
        return;
    }
    // An exception must not leave a destructor, so a failed commit goes unreported here. Callers
    // that need to know must call Close themselves.
    try {
        Release(true);
    } catch (CException* e) {
        e->Delete();
    }
}

BOOL CFile::Open(LPCTSTR path, UINT openFlags, CFileException* error)
{
    const CString given(path ? path : "");
    // The caller's path is reported rather than the mapped one. The object's members are set only
    // after all checks pass, so a failed Open leaves it closed.
    auto fail = [&](OpenFailure f) -> BOOL {
        if (error) {
            error->m_cause = f.cause;
            error->m_lOsError = f.err;
            error->m_strFileName = given;
        }
        return FALSE;
    };
    if (IsOpen())
        return fail({CFileException::genericException, EBUSY});

    // The low two bits select read, write or both; the fourth combination has no meaning.
    const UINT access = openFlags & 3u;
    if (access == 3u)
        return fail({CFileException::genericException, EINVAL});
    std::string target = orvplat::MapPath(given.View());
    if (target.empty() || target.back() == '/')
        return fail({CFileException::badPath, ENOENT});

    const bool canWrite = access != modeRead;
    const bool create = (openFlags & modeCreate) != 0;

    // Only plain reading opens the target itself. Reading with modeCreate takes the other branch,
    // since it may have to create or empty the file.
    if (!canWrite && !create) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(FromErrno(errno));
        struct stat st;
        // Opening a folder read-only succeeds, so it has to be detected afterwards.
        const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (err != 0) {
            ::close(fd);
            return fail(FromErrno(err));
        }
        m_fd = fd;
        // An empty m_temp tells Release that there is nothing to commit.
        m_temp.clear();
    } else {
        // A link is replaced at the file it points to, not turned into a plain file.
        struct stat lst;
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            if (char* real = ::realpath(target.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
        }
        struct stat st;
        const bool exists = ::stat(target.c_str(), &st) == 0;
        // Only ENOENT means the file is absent; anything else, such as a folder that may not be
        // searched, is a real failure.
        if (!exists && errno != ENOENT)
            return fail(FromErrno(errno));
        if (exists && S_ISDIR(st.st_mode))
            return fail(FromErrno(EISDIR));
        if (!exists && !create)
            return fail(FromErrno(ENOENT));
        // Renaming over a read-only file would succeed; refuse it as opening it would.
        if (exists && ::access(target.c_str(), W_OK) != 0)
            return fail(FromErrno(errno));

        // Existing content is copied unless modeCreate is given without modeNoTruncate. With both
        // flags, an existing file is kept and a missing one is created empty.
        const bool keepContent = exists && (!create || (openFlags & modeNoTruncate));
        int source = -1;
        if (keepContent) {
            source = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            if (source < 0)
                return fail(FromErrno(errno));
        }
        std::string temp;
        const int fd = CreateTemporary(target, temp);
        if (fd < 0) {
            // Saved before close can overwrite errno.
            const int err = errno;
            if (source >= 0)
                ::close(source);
            // The target itself may be missing; a missing folder is a bad path.
            return fail({err == ENOENT ? static_cast<int>(CFileException::badPath)
                                       : CFileException::OsErrorToException(err),
                         err});
        }
        bool ok = true;
        int err = 0;
        if (source >= 0) {
            // Copying leaves the descriptor at the end; the rewind makes the first read or write
            // start at offset 0.
            ok = CopyContent(source, fd) && ::lseek(fd, 0, SEEK_SET) == 0;
            err = errno;
            ::close(source);
        }
        // The renamed temporary brings its own permissions, so it takes over those of the file it
        // will replace.
        if (ok && exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(FromErrno(err));
        }
        m_fd = fd;
        m_temp = std::move(temp);
    }
    m_target = std::move(target);
    m_strFileName = given;
    m_canRead = access != modeWrite;
    m_canWrite = canWrite;
    m_writeError = 0;
    // Baseline for the destructor's unwinding test.
    m_uncaughtAtOpen = std::uncaught_exceptions();
    // The added one keeps descriptor 0 from becoming a null handle.
    m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(m_fd) + 1);
    return TRUE;
}

void CFile::ThrowError(int err) const
{
    throw new CFileException(CFileException::OsErrorToException(err), err, m_strFileName);
}

void CFile::ThrowCause(int cause, int err) const { throw new CFileException(cause, err, m_strFileName); }

void CFile::CheckOpen() const
{
    if (!IsOpen())
        ThrowCause(CFileException::invalidFile, EBADF);
}

// Repeats short reads until count bytes have arrived, so a result below count means the end of the
// file was reached.
UINT CFile::Read(void* buffer, UINT count)
{
    CheckOpen();
    if (!m_canRead)
        ThrowCause(CFileException::accessDenied, EBADF);
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowError(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    CheckOpen();
    if (!m_canWrite)
        ThrowCause(CFileException::accessDenied, EBADF);
    const char* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Part of the data may be in the temporary; it must not replace the target.
            m_writeError = errno != 0 ? errno : EIO;
            ThrowError(m_writeError);
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    CheckOpen();
    int whence;
    switch (from) {
    case begin: whence = SEEK_SET; break;
    case current: whence = SEEK_CUR; break;
    case end: whence = SEEK_END; break;
    // ThrowCause does not return, so whence is set whenever lseek runs.
    default: ThrowCause(CFileException::badSeek, EINVAL);
    }
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        ThrowCause(CFileException::badSeek, errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    CheckOpen();
    struct stat st;
    // For a file opened for writing this measures the temporary, so the length includes writes not
    // yet committed.
    if (::fstat(m_fd, &st) != 0)
        ThrowError(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

ULONGLONG CFile::GetPosition() const
{
    CheckOpen();
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowCause(CFileException::badSeek, errno);
    return static_cast<ULONGLONG>(pos);
}

void CFile::SetLength(ULONGLONG newLength)
{
    CheckOpen();
    if (!m_canWrite)
        ThrowCause(CFileException::accessDenied, EBADF);
    // off_t is signed; a larger value would turn negative in the cast below.
    if (newLength > static_cast<ULONGLONG>(LLONG_MAX))
        ThrowCause(CFileException::badSeek, EINVAL);
    if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0)
        ThrowError(errno);
}

void CFile::Flush()
{
    // Writes go straight to the temporary; the target changes only at Close.
    CheckOpen();
}

// Does nothing on a closed file. If the commit fails it throws, but the file is closed and the
// temporary removed all the same.
void CFile::Close()
{
    if (IsOpen())
        Release(true);
}

void CFile::Abort()
{
    if (IsOpen())
        Release(false);
}

void CFile::Release(bool commit)
{
    // State is moved out and reset first, so when a later step throws, the object already counts
    // as closed and the destructor will not release it again.
    const int fd = m_fd;
    const std::string temp = std::move(m_temp);
    const std::string target = std::move(m_target);
    const int writeError = m_writeError;
    m_fd = -1;
    m_hFile = hFileNull;
    m_temp.clear();
    m_target.clear();
    m_canRead = m_canWrite = false;
    m_writeError = 0;

    if (temp.empty()) {
        ::close(fd);
        return;
    }
    // After a failed write even Close discards the temporary, and reports that error again. Abort
    // stays silent.
    if (!commit || writeError != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        if (commit)
            ThrowError(writeError);
        return;
    }
    int err = 0;
    // Data is forced to disk before the rename, so that after a crash the target name does not
    // lead to unwritten content. The first error is the one kept.
    if (::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        ThrowError(err);
    }
}

CString CFile::GetFileName() const
{
    const std::string& path = m_strFileName.Str();
    // Accepts both separators, as the name is kept as the caller gave it. Without a separator the
    // whole name is returned.
    const size_t cut = path.find_last_of("\\/");
    return CString(cut == std::string::npos ? path : path.substr(cut + 1));
}

// --- CStdioFile --------------------------------------------------------------------------

CStdioFile::CStdioFile(LPCTSTR path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw new CFileException(error);
}

BOOL CStdioFile::Open(LPCTSTR path, UINT openFlags, CFileException* error)
{
    // The text and binary bits matter only to this class and are removed before the base sees
    // them.
    if (!CFile::Open(path, openFlags & ~static_cast<UINT>(typeText | typeBinary), error))
        return FALSE;
    // Text is the default; only typeBinary turns line-end conversion off.
    m_text = (openFlags & typeBinary) == 0;
    m_ahead.clear();
    m_aheadPos = 0;
    return TRUE;
}

// Returns the next byte without consuming it, or -1 at the end. The unsigned cast keeps byte 0xFF
// as 255, distinct from -1.
int CStdioFile::Peek()
{
    if (m_aheadPos >= m_ahead.size()) {
        m_ahead.resize(4096);
        m_aheadPos = 0;
        // Must be the base Read: the override would take bytes from the very buffer being filled.
        m_ahead.resize(CFile::Read(m_ahead.data(), static_cast<UINT>(m_ahead.size())));
        if (m_ahead.empty())
            return -1;
    }
    return static_cast<unsigned char>(m_ahead[m_aheadPos]);
}

// Moves the descriptor back to the caller's position. After a 4096-byte fill with 10 bytes used,
// it seeks back 4086, so a following write lands at offset 10.
void CStdioFile::DropReadAhead()
{
    const size_t left = m_ahead.size() - m_aheadPos;
    m_ahead.clear();
    m_aheadPos = 0;
    if (left > 0)
        CFile::Seek(-static_cast<LONGLONG>(left), current);
}

BOOL CStdioFile::ReadString(CString& line)
{
    std::string out;
    bool any = false;
    // A line may span several fills. It collects in out, so a '\r' ending one block is still
    // removed when '\n' starts the next.
    while (Peek() >= 0) {
        any = true;
        const char* start = m_ahead.data() + m_aheadPos;
        const size_t avail = m_ahead.size() - m_aheadPos;
        const void* nl = std::memchr(start, '\n', avail);
        if (!nl) {
            out.append(start, avail);
            m_aheadPos += avail;
            continue;
        }
        const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start);
        out.append(start, n);
        m_aheadPos += n + 1;
        if (m_text && !out.empty() && out.back() == '\r')
            out.pop_back();
        break;
    }
    line = CString(std::move(out));
    // An empty line gives TRUE with an empty string; FALSE means nothing was left to read.
    return any ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars)
{
    if (!buffer || maxChars == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    // One place is kept for the terminator, and the rest of a long line stays for the next call:
    // with maxChars 4, "abcdef" arrives as "abc" and "def". Unlike the CString version, the line
    // end is stored.
    while (n + 1 < maxChars) {
        const int c = Peek();
        if (c < 0)
            break;
        any = true;
        ++m_aheadPos;
        // Peek may refill the buffer here, which is harmless because c has already been taken.
        if (c == '\r' && m_text && Peek() == '\n') {
            ++m_aheadPos;
            buffer[n++] = '\n';
            break;
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return any ? buffer : nullptr;
}

void CStdioFile::WriteString(LPCTSTR text)
{
    if (!text)
        return;
    std::string out;
    if (m_text) {
        // In text mode "a\nb" is written as "a\r\nb".
        for (const char* p = text; *p; ++p) {
            if (*p == '\n')
                out.push_back('\r');
            out.push_back(*p);
        }
    } else {
        out = text;
    }
    Write(out.data(), static_cast<UINT>(out.size()));
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    char* out = static_cast<char*>(buffer);
    // Buffered bytes come first, then the descriptor: with 10 left and 30 wanted, 10 are copied
    // and 20 read. Line ends are not converted.
    const size_t left = m_ahead.size() - m_aheadPos;
    const UINT take = static_cast<UINT>(left < count ? left : count);
    if (take > 0) {
        std::memcpy(out, m_ahead.data() + m_aheadPos, take);
        m_aheadPos += take;
    }
    if (take == count)
        return take;
    return take + CFile::Read(out + take, count - take);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    DropReadAhead();
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    const size_t left = m_ahead.size() - m_aheadPos;
    m_ahead.clear();
    m_aheadPos = 0;
    // A relative offset counts from the caller's position, not the descriptor's. With the
    // descriptor at 4096 and 4086 bytes unread, moving by 5 becomes -4081 and ends at 15.
    if (from == current)
        offset -= static_cast<LONGLONG>(left);
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    // Bytes read ahead but not yet handed out do not count as passed.
    return CFile::GetPosition() - (m_ahead.size() - m_aheadPos);
}

void CStdioFile::SetLength(ULONGLONG newLength)
{
    // Buffered bytes could lie beyond the new end, so they are dropped before the length changes.
    DropReadAhead();
    CFile::SetLength(newLength);
}

void CStdioFile::Close()
{
    // No seek back is needed, as the descriptor is about to be closed; clearing keeps old bytes
    // from being read later.
    m_ahead.clear();
    m_aheadPos = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_ahead.clear();
    m_aheadPos = 0;
    CFile::Abort();
}

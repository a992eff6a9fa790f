/*
 * Implements path mapping, whole-file reading and file replacement on POSIX calls. A write goes to
 * a temporary file beside the target, is flushed and then renamed over it. The temporary's name
 * carries the writer's process id and the file is locked during the write; the cleanup function
 * uses both to recognise files whose writer died. The two sides therefore have to agree on the
 * name format. Failures are reported by return value, with a text where the caller passes a string
 * for it.
 */
#include "platform/win32/fileio.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvplat {

namespace {

// Shared by the writer and the cleanup, so a change here applies to both.
std::string TemporaryPrefix(const std::string& name) { return "." + name + "."; }

// "<process id>.XXXXXX" as WriteFileAtomic names its temporaries; the process id, or 0.
pid_t WriterOf(std::string_view rest)
{
    const size_t dot = rest.find('.');
    // At most nine digits, so the number fits a pid_t, then a dot and six characters:
    // "1234.aB3xYz" has its dot at 4 and a length of 4 + 7 = 11.
    if (dot == 0 || dot == std::string_view::npos || dot > 9 || rest.size() != dot + 7)
        return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    for (size_t i = dot + 1; i < rest.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(rest[i])))
            return 0;
    return pid;
}

}  // namespace

// The leading-backslash test looks at the original path, because out no longer shows which kind of
// slash was there. "\data\a.txt" gives "data/a.txt", "\\srv\x" gives "//srv/x", and "/tmp/a" stays
// absolute.
std::string MapPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    // "\name" (folder part empty) stays relative; "\\server\..." keeps its form.
    if (path.size() >= 2 && path[0] == '\\' && path[1] != '\\')
        out.erase(0, 1);
    return out;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error)
{
    const std::string target = MapPath(path);
    const std::filesystem::path p(target);
    // The temporary must be in the target's folder because a rename cannot cross file systems.
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    // ".<name>.<writer's process id>.XXXXXX", locked while it is written: a writer that ended
    // without renaming it (killed) leaves it unlocked, with a process id that is gone.
    std::string tmpl = folder + "/" + TemporaryPrefix(p.filename().string()) + std::to_string(::getpid()) + ".XXXXXX";
    // mkostemp replaces the X's in place, so from here on tmpl holds the real file name.
    const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    ::flock(fd, LOCK_EX);
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            if (error)
                *error = "cannot write " + target + ": " + std::strerror(err);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Keep the permissions of a file being replaced; new files get the usual 0666 & ~umask.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The umask can be read only by setting it, so it is put back at once. mkostemp creates
        // the file for its owner alone; with a umask of 022 a new file ends up as 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on data that did
    // not reach the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        if (error)
            *error = "cannot write " + target + ": " + std::strerror(err);
        return false;
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        if (error)
            *error = "cannot replace " + target + ": " + std::strerror(err);
        return false;
    }
    return true;
}

int RemoveStaleTemporaries(const std::string& path)
{
    const std::filesystem::path p(MapPath(path));
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    const std::string prefix = TemporaryPrefix(p.filename().string());
    int removed = 0;
    std::error_code ec;
    // The error-code forms are used, so a folder that cannot be read ends the loop instead of
    // throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The prefix alone is not enough: when cleaning up for "a", the temporary ".a.b.12.XXXXXX"
        // of "a.b" also matches it, but its rest does not parse and gives 0. Signal 0 sends
        // nothing and just asks whether the process exists.
        const pid_t writer = WriterOf(std::string_view(name).substr(prefix.size()));
        // A writer that is still running, or whose process id came back, keeps its file.
        if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock tells a writer on another machine or in another process namespace apart.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// Collects the content in a local string, so data is unchanged on failure. A file of exactly
// maxBytes is accepted.
bool ReadFile(const std::string& path, std::string& data, std::string* error, size_t maxBytes)
{
    const std::string source = MapPath(path);
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + source + ": " + std::strerror(errno);
        return false;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            if (error)
                *error = "cannot read " + source + ": " + std::strerror(err);
            return false;
        }
        if (n == 0)
            break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            if (error)
                *error = source + " is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    data = std::move(out);
    return true;
}

bool CreateFolders(const std::string& path)
{
    std::error_code ec;
    const std::string mapped = MapPath(path);
    std::filesystem::create_directories(mapped, ec);
    // Decides the result, because create_directories also answers false for a folder that already
    // existed.
    return std::filesystem::is_directory(mapped, ec);
}

// An empty variable counts as unset. Without HOME the user database is asked, and the current
// folder is the last resort. The folder is not created here.
std::string UserConfigDir()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            home = pw->pw_dir;
    }
    return std::string(home ? home : ".") + "/.config";
}

}  // namespace orvplat

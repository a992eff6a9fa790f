#include "platform/win32/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvplat {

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
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    std::string tmpl = folder + "/." + p.filename().string() + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        if (error)
            *error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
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
    return std::filesystem::is_directory(mapped, ec);
}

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

/*
 * Reads and writes the settings behind the registry manager and turns their errors into HRESULTs.
 * Folders come from the machine's registry branch and the log mask from the user's, while the
 * access code lives in a file that is replaced through a temporary one. The readers treat a
 * setting that is absent as empty or zero with S_OK, and a setting that is present but unusable as
 * a failure. Nothing is cached between calls.
 */
#include "orvfdtcom/RegistrySettings.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/com/registry.h"
#include "platform/win32/errors.h"
#include "platform/win32/fileio.h"
#include "platform/win32/profile.h"

namespace orvfdtcom {

namespace {

// An access code is a short text; anything longer is no file of ours.
constexpr size_t kMaxAccessCodeBytes = 4096;

HRESULT FromStatus(LSTATUS st) { return HRESULT_FROM_WIN32(static_cast<unsigned long>(st)); }

// Writes the file through a temporary one that mkstemp creates for the owner only; the
// rename replaces the old file in one step, so the code is never readable by others and
// never half written.
bool WriteOwnerOnly(const std::string& path, const std::string& data)
{
    // The temporary file sits in the target's own folder because rename replaces a file in one
    // step only within one file system.
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write just moves done forward: if 4 of 10 bytes go out, the next round offers
        // the other 6. A result of 0 ends the loop as a failure, so it cannot spin.
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The data has to reach the disk before the rename, or a crash could leave the new name on an
    // empty file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmpl.c_str());
    return ok;
}

}  // namespace

HRESULT ReadFolder(const char* name, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::string folder;
    const LSTATUS st = orvplat::RegReadString(HKEY_LOCAL_MACHINE, kSettingsKey, name, folder);
    // A missing value passes through with folder still empty.
    if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
        return FromStatus(st);
    *out = orvplat::BstrFromUtf8(folder);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReadLogMask(ULONG* mask)
{
    if (!mask)
        return E_POINTER;
    HKEY key = nullptr;
    LSTATUS st = RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key);
    if (st == ERROR_FILE_NOT_FOUND) {
        *mask = 0;
        return S_OK;
    }
    if (st != ERROR_SUCCESS)
        return FromStatus(st);
    DWORD type = 0, value = 0, size = sizeof value;
    st = RegQueryValueEx(key, kLogMaskValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    // Closed before the status is examined, so each return below leaves no key open.
    RegCloseKey(key);
    if (st == ERROR_FILE_NOT_FOUND) {
        *mask = 0;
        return S_OK;
    }
    // Only a four-byte REG_DWORD counts; *mask is not written until this test has passed.
    if (st == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value))
        st = ERROR_INVALID_DATA;
    if (st != ERROR_SUCCESS)
        return FromStatus(st);
    *mask = value;
    return S_OK;
}

HRESULT WriteLogMask(ULONG mask)
{
    HKEY key = nullptr;
    LSTATUS st = RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (st != ERROR_SUCCESS)
        return FromStatus(st);
    const DWORD value = mask;
    st = RegSetValueEx(key, kLogMaskValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return st == ERROR_SUCCESS ? S_OK : FromStatus(st);
}

std::string AccessCodeFile() { return orvplat::ApplicationProfileFolder() + "/OrvFDTCOM_3l.access"; }

HRESULT ReadAccessCode(BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::string path = AccessCodeFile();
    std::string code;
    std::error_code ec;
    // Asked separately so that a file never written gives an empty code, while one that exists but
    // is unreadable or above the size limit gives E_FAIL.
    const bool stored = std::filesystem::exists(path, ec);
    if (ec || (stored && !orvplat::ReadFile(path, code, nullptr, kMaxAccessCodeBytes)))
        return E_FAIL;
    *out = orvplat::BstrFromUtf8(code);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT WriteAccessCode(BSTR code)
{
    const std::string path = AccessCodeFile();
    if (!orvplat::CreateFolders(std::filesystem::path(path).parent_path().string()))
        return E_FAIL;
    return WriteOwnerOnly(path, orvplat::Utf8FromBstr(code)) ? S_OK : E_FAIL;
}

std::string InstallFolder(const std::string& modulePath)
{
    // A module at /opt/app/server.so gives /opt/app/OrvFDT.
    return std::filesystem::path(modulePath).parent_path().string() + "/OrvFDT";
}

std::string UserDataFolder()
{
    // An XDG_DATA_HOME that is set but empty counts as unset; without a usable HOME the path
    // starts at the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/OrvFDT";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/OrvFDT";
}

}  // namespace orvfdtcom

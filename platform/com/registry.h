// The registry: a file-backed key store with HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and
// HKEY_CLASSES_ROOT as the merged view of HKCU\Software\Classes over HKLM\Software\Classes.
//
// The file is ORVPLAT_REGISTRY when that is set, else <user config>/orvplat/registry.reg. It
// is text (one "[key]" section per key, then "name"=value lines) and is reloaded when another
// process changes it. Every change is written at once, atomically; inside a
// RegistryTransaction the changes are written together at Commit, or all undone. A file that
// cannot be parsed is never replaced: every call fails with ERROR_REGISTRY_CORRUPT and
// orvplat::ErrorMessage() names the file and the line, until the file is repaired.
#pragma once

#include <string>
#include <vector>

#include "platform/com/hresult.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_64KEY 0x0100

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                       void* lpSecurityAttributes, HKEY* phkResult, LPDWORD lpdwDisposition);
LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);
LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);
LSTATUS RegCloseKey(HKEY hKey);
LSTATUS RegFlushKey(HKEY hKey);
// REG_SZ/REG_EXPAND_SZ data is UTF-8 with its terminating NUL counted in cbData.
LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData);
LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Fails with ERROR_ACCESS_DENIED while the key has subkeys.
LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
// Deletes the subkey with everything below it; a NULL subkey empties hKey itself.
LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime);

// Per-user registration: HKEY_CLASSES_ROOT then reads and writes HKCU\Software\Classes only.
HRESULT AtlSetPerUserRegistration(bool bEnable);
HRESULT AtlGetPerUserRegistration(bool* pbEnabled);

namespace orvplat {

// Keys nest at most this deep below a hive, as on the original platform: a registry file or a
// registry script with a deeper key is refused with its line, and RegCreateKeyEx refuses to make
// one (ERROR_INVALID_PARAMETER).
inline constexpr size_t kMaxRegistryKeyDepth = 512;

// The registry file in use (the setting, else the per-user default).
std::string RegistryFilePath();

// Groups changes: they reach the file together at Commit; without Commit (or when the file
// cannot be written) the registry returns to its state at the start. Transactions nest; only
// the outermost one writes.
class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;
    // ERROR_SUCCESS, or why the changes could not be kept (they are undone then).
    LSTATUS Commit();

private:
    bool m_done = false;
};

// Convenience reads and writes on a key path ("CLSID\\{...}\\InprocServer32").
LSTATUS RegReadString(HKEY root, const std::string& path, const char* valueName, std::string& out);
LSTATUS RegWriteString(HKEY root, const std::string& path, const char* valueName, const std::string& value);
bool RegKeyExists(HKEY root, const std::string& path);
LSTATUS RegSubKeyNames(HKEY root, const std::string& path, std::vector<std::string>& out);

// Case-insensitive (ASCII) comparison, as registry names and GUID strings compare.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace orvplat

// Where the registry manager keeps what it answers:
// - the installation's folders, written by the module's registration under
//   HKEY_LOCAL_MACHINE\Software\Orvelle Halvern\OrvFDT (one text value per folder);
// - the user's log-category mask, under HKEY_CURRENT_USER with the same path ("LogMask");
// - the factory-tool access code, in a file of the user's profile folder that only its
//   owner may read. It never goes into the registry file, which others may read, and it is
//   never logged.
#pragma once

#include <string>

#include "platform/com/oleauto.h"

namespace orvfdtcom {

inline constexpr const char* kSettingsKey = "Software\\Orvelle Halvern\\OrvFDT";
inline constexpr const char* kLogMaskValue = "LogMask";

// The folder setting 'name' as a new BSTR. A setting that does not exist is an empty folder
// (S_OK); one that cannot be read (not a text, registry unreadable) fails and *out stays null.
HRESULT ReadFolder(const char* name, BSTR* out);

// The stored mask; 0 while none is stored. Fails, leaving *mask alone, when the stored value
// is no 32-bit number or the registry cannot be read.
HRESULT ReadLogMask(ULONG* mask);
HRESULT WriteLogMask(ULONG mask);

// The file of the access code: "OrvFDTCOM_3l.access" in the application profile folder.
std::string AccessCodeFile();
// The stored code; empty while none is stored.
HRESULT ReadAccessCode(BSTR* out);
// Replaces the file as a whole, readable and writable by its owner only; a failure leaves the
// earlier code in place.
HRESULT WriteAccessCode(BSTR code);

// The registration's folders: the installation's beside the module, the user's in the
// per-user data folder ($XDG_DATA_HOME, else ~/.local/share).
std::string InstallFolder(const std::string& modulePath);
std::string UserDataFolder();

}  // namespace orvfdtcom

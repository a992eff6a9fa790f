// Sectioned profile text files: "[section]" lines, each followed by "key=value" lines.
// Section and key names compare without regard to case; blanks around names and values
// are dropped, and one pair of quotes around a value ('...' or "...") is removed. Lines
// starting with ';' are comments. When a section appears more than once, its first
// occurrence that holds the key answers. Files of unknown encoding are read as UTF-8
// when they are valid UTF-8 (a byte-order mark is dropped), as UTF-16 after a UTF-16
// byte-order mark, and as code page 1252 otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

// Copies the value (or, when the key or the file is missing, the default without its
// trailing blanks) into buffer, cut to at most size - 1 bytes without splitting a
// character, and zero-terminates it; answers the number of bytes copied. A null section
// or key (the listing forms) copies nothing and answers 0.
DWORD GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPTSTR buffer, DWORD size,
                              LPCTSTR fileName);
// The value as a number (decimal, or hexadecimal after "0x"; a leading sign is kept, and
// a value without digits reads as 0); the default when the key or the file is missing.
UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, INT defaultValue, LPCTSTR fileName);

namespace orvplat {

// The value of key in section of a profile text, or nothing.
std::optional<std::string> ProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value: an existing entry is replaced in place, a new
// one goes to the end of the section's first occurrence, a new section to the end of the
// text. A null value removes the key, a null key removes every occurrence of the section.
// Other lines stay as they were.
std::string ProfileWithValue(std::string_view text, std::string_view section, const char* key, const char* value);

// Whether a section, key and value can be written so that they read back unchanged
// (no line breaks, no ']' in a section, no '=' in a key or leading '[' or ';', no
// blanks at the ends).
bool IsWritableProfileEntry(std::string_view section, const char* key, const char* value);

// The text of profile file bytes as UTF-8 (see the encodings above).
std::string ProfileTextFromBytes(std::string_view bytes);
// Reads a profile file as UTF-8 text; false when it cannot be read.
bool ReadProfileFile(const std::string& path, std::string& text, std::string* error = nullptr);

// The value cut to maxChars characters, or the default when the key or the file is missing:
// for callers that count a limit in characters rather than in buffer bytes.
std::string ReadProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                              std::string_view defaultValue, size_t maxChars);

// The folder of the application profiles: $ORVPLAT_PROFILE_DIR, else
// UserConfigDir()/orvplat/profile.
std::string ApplicationProfileFolder();
// The file of a profile name: "<folder>/<name>.ini" (".ini" is not doubled); a name that
// holds a path separator is taken as the file's own path.
std::string ApplicationProfilePath(std::string_view profileName);

// Sets (value null: removes; key null: removes the section) an entry of a profile file and
// writes the file atomically, creating its folder. Writers in this process are serialised.
bool WriteProfileEntry(const std::string& path, std::string_view section, const char* key, const char* value,
                       std::string* error = nullptr);

}  // namespace orvplat

// File-system helpers under the file classes: path mapping and atomic replacement.
#pragma once

#include <string>
#include <string_view>

namespace orvplat {

// Maps a path written with backslashes to the file system: "\" becomes "/", and a
// single leading backslash (an empty folder before it) stays relative instead of
// naming the file-system root.
std::string MapPath(std::string_view path);

// Writes data to a temporary file in the target's folder and renames it into place, so
// the target holds either its old content or all of the new. On failure the target is
// untouched, *error (when given) says why and false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
// Removes the temporaries WriteFileAtomic left beside path when their writer ended before it
// renamed them (killed): those whose writer's process is gone and that nobody holds locked.
// A temporary that is being written is never touched. Answers how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// Reads a whole file; false and *error when it cannot be read or exceeds maxBytes.
bool ReadFile(const std::string& path, std::string& data, std::string* error = nullptr,
              size_t maxBytes = 256u << 20);

// Creates the folder and its parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigDir();

}  // namespace orvplat

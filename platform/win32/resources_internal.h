// Resource holders as the resource sources of orvplat share them. Not part of the
// platform's interface.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/resources.h"

namespace orvplat::res {

struct Entry {
    std::string typeKey;  // "#2" for RT_BITMAP, "TYPELIB" for a named type
    std::string nameKey;  // "#135" or an upper-case name
    int line = 0;
    std::string file;     // full path of a file resource
    const DialogTemplate* dialog = nullptr;
    const MenuTemplate* menu = nullptr;
    bool loaded = false;  // bytes hold the data
    bool failed = false;
    std::string bytes;
};

struct Holder {
    HINSTANCE handle = nullptr;
    std::string path;     // source file or name
    bool file = false;    // opened on its own (not a module's)
    std::unordered_map<UINT, std::string> strings;
    std::unordered_map<UINT, int> stringLines;
    std::map<std::pair<std::string, std::string>, Entry> entries;
    std::map<UINT, Entry> stringBlocks;
    std::vector<std::unique_ptr<DialogTemplate>> dialogs;
    std::vector<std::unique_ptr<MenuTemplate>> menus;
};

std::string TypeKey(LPCSTR type);
std::string NameKey(LPCSTR name);

inline constexpr size_t kMaxResourceFileBytes = 64u << 20;
inline constexpr unsigned kMaxResourceFileDepth = 64;

// Parses a resource file's text into 'out'; false and an error "source:line: what" when
// it is malformed. Files it names are resolved against 'folder'.
bool ParseResourceXml(std::string_view xml, const std::string& sourceName, const std::string& folder, Holder& out,
                      std::string& error);

// "WS_CHILD|ES_READONLY|0x10" -> value; false with the offending token.
bool ParseStyle(const std::string& text, DWORD& value, std::string& badToken);

}  // namespace orvplat::res

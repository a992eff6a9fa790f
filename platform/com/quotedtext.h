// Quoted text in the platform's own data files (registry hive, type library data): double
// quotes around the text, with \" \\ \n \r \t and \xHH for other control characters.
// Not part of the platform's interface.
#pragma once

#include <string>
#include <string_view>

namespace orvplat {

void AppendQuoted(std::string& out, std::string_view text);

// The quoted text that starts at s[pos]; pos ends past its closing quote. False, with the
// reason in 'why', for a missing opening or closing quote or a bad escape.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out, std::string& why);

}  // namespace orvplat

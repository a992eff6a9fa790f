// Reads a device-description file into a DevDescription, checking everything it reads:
// the structure and attributes of product/sdrx730/schema/devdescription.xsd, values
// against their data types, and every reference (commands, parameters, aliases, layouts).
// A file that breaks a rule is refused as a whole with "<file>:<line>: <what>".
//
// The file is parsed with the platform's one hardened set-up (platform/xml/xmlparse.h): a
// document type declaration, XInclude, files above kMaxFileBytes and nesting deeper than
// kMaxDepth are refused.
#pragma once

#include <memory>
#include <string_view>

#include "framework/model/devdescription.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DevDescriptionLoader {
public:
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr unsigned kMaxDepth = 64;

    // 'path' may use backslashes. Null and *error on failure.
    static std::unique_ptr<DevDescription> LoadFile(const char* path, CString& error);
    // 'fileName' names the text in errors and becomes the description's path.
    static std::unique_ptr<DevDescription> LoadText(std::string_view xml, const char* fileName, CString& error);

private:
    class Parser;
};

}  // namespace OrvFDT

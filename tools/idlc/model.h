// What the IDL compiler reads from an .idl file: the type-library data of everything the file
// declares, plus what only the C++ header needs.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/typelibdata.h"

namespace idlc {

struct HeaderItem {
    enum Kind { Type, Quote } kind;
    size_t type = 0;   // index into Model::lib.types
    std::string text;  // cpp_quote text
};

// A type declared elsewhere (an imported .idl or type library) that this file may use.
struct KnownType {
    orvplat::tlb::Kind kind;
    std::string library;   // the type library that holds it ("" when none)
    std::string aliasOf;   // for aliases: the type name it stands for, when it is a plain name
    orvplat::tlb::Type alias;
    GUID guid = GUID_NULL;
};

struct Model {
    orvplat::tlb::Library lib;
    bool hasLibrary = false;
    std::vector<HeaderItem> items;
    std::vector<std::string> includes;  // headers of imported .idl files
    std::map<std::string, KnownType> known;
    std::map<std::string, orvplat::tlb::Import> importsByName;  // libraries the types may come from
    // Types of imported files without a library block: their C++ declarations are in the
    // imported file's header, and a library that uses them carries their descriptions.
    std::map<std::string, orvplat::tlb::TypeEntry> foreign;
    std::set<std::string> carried;  // the foreign types in lib.types, left out of the header
};

// Parses the file (and the files it imports); false with "file:line: message" on error.
bool ParseIdl(const std::string& path, const std::vector<std::string>& searchPaths, Model& out, std::string& error);

// The C++ header for the model; 'guard' names the header in its include guard comment.
std::string GenerateHeader(const Model& model, const std::string& sourceName);

}  // namespace idlc

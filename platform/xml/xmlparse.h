// The one way every reader of the system parses XML: libxml2 with no network, no document
// type declaration (the parser itself stops at one, in whatever encoding the bytes come), no
// entity substitution, no XInclude, and limits on size and nesting depth.
//
// The documents are the product's files, the frame's and the channel's FDT documents and the
// resource files: plain data, so anything that could make the parser reach out, expand or
// nest without bound is refused rather than ignored.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;

namespace orvplat {

struct XmlParseOptions {
    size_t maxBytes = 16u << 20;
    unsigned maxDepth = 256;  // element nesting; the root element is depth 1
    // true: the bytes are in the encoding they declare (a file); false: they are UTF-8 whatever
    // they declare (a text that came as a wide string).
    bool declaredEncoding = true;
    // Drops whitespace-only text between elements.
    bool dropBlankText = false;
};

enum class XmlRefusal {
    none,
    empty,      // no bytes, or only white space
    tooLarge,   // more than maxBytes
    dtd,        // a document type declaration
    xinclude,   // an XInclude element
    tooDeep,    // nested deeper than maxDepth
    malformed,  // not well-formed, or no root element
    unreadable, // the file cannot be read
    noMemory,
};

struct XmlParseError {
    XmlRefusal refusal = XmlRefusal::none;
    int line = 0;         // of the fault, 0 when unknown
    std::string message;  // without file name or line: "a document type declaration is not allowed"
    // "line N: message", or the message alone without a line.
    std::string Text() const;
};

struct XmlDocFree {
    void operator()(_xmlDoc* doc) const noexcept;
};
using XmlDocPtr = std::unique_ptr<_xmlDoc, XmlDocFree>;

// Once per process: libxml2 set up, and the external-entity loader that never uses the network
// (schema imports and includes are local files).
void InitXml();

// The tree of the bytes, or null with *error filled.
XmlDocPtr ParseXml(std::string_view bytes, const XmlParseOptions& options, XmlParseError* error = nullptr);
// The same for a file, whose path becomes the document's URL (the base of the references in it);
// a file that cannot be read is refused as unreadable, with the reason.
XmlDocPtr ParseXmlFile(const std::string& path, const XmlParseOptions& options, XmlParseError* error = nullptr);

}  // namespace orvplat

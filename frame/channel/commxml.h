// The frame's side of the communication documents a DTM sends on its channel: reading a
// request and writing the response, without the DTM framework. The documents are those of the
// framework's schemas (framework/xml/schemas: hart-transactions.xsd for HART and Beamlink2,
// ffh1-communication.xsd for the fieldbus, dtm-channel.xsd for the protocol list): one root
// element FDT in the namespace of its kind holding one content element.
//
// Text from the DTM is parsed as the framework parses: no network, no DTD (a document type
// declaration refuses the text), no entity expansion, within a size and a nesting limit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvframe {

inline constexpr const char* kHartNamespace = "urn:orvfdt:fdt:hart-communication:1";
inline constexpr const char* kBeamlink2Namespace = "urn:orvfdt:fdt:beamlink2-communication:1";
inline constexpr const char* kFieldbusNamespace = "urn:orvfdt:fdt:ffh1-communication:1";
inline constexpr const char* kChannelNamespace = "urn:orvfdt:fdt:dtm-channel:1";

struct XmlLimits {
    size_t maxBytes = 1u << 20;
    unsigned maxDepth = 16;
};

// One element of a parsed request: its name, attributes and child elements.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;

    const std::string* Attr(const char* key) const;
    const XmlElement* Child(const char* childName) const;
};

struct ParsedDocument {
    std::string ns;        // namespace of the root element FDT
    XmlElement content;    // the one element inside it
};

// The document in 'text' (UTF-8); nullopt with the reason in *error.
std::optional<ParsedDocument> ParseCommunicationDocument(const std::string& text, const XmlLimits& limits,
                                                         std::string* error);

// Attribute readers; nullopt when the attribute is missing or does not fit.
std::optional<long long> IntAttr(const XmlElement& e, const char* key, long long lo, long long hi);
std::optional<bool> BoolAttr(const XmlElement& e, const char* key);
std::optional<std::vector<uint8_t>> HexAttr(const XmlElement& e, const char* key);

// Builds a response document: FDT in 'ns' with one content element.
class XmlWriter {
public:
    XmlWriter(const char* ns, const char* content);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Attributes of the current element (the content element, or the last child begun).
    XmlWriter& Set(const char* key, const std::string& value);
    XmlWriter& Set(const char* key, long long value);
    XmlWriter& SetBool(const char* key, bool value);
    XmlWriter& SetHex(const char* key, const std::vector<uint8_t>& bytes);
    // A child of the current element; it becomes the current element.
    XmlWriter& Child(const char* name);
    std::string Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

std::string HexBytes(const std::vector<uint8_t>& bytes);
// The value of one hexadecimal digit, -1 for any other character.
int HexDigit(char c);

}  // namespace orvframe

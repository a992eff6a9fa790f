/*
 * Turns the text of a communication request into a plain tree of elements, and builds the text of
 * a response. ParseCommunicationDocument parses with libxml2 under the given limits, checks the
 * FDT envelope and copies the content element out, so callers hold no libxml2 data. The attribute
 * readers then convert single values, giving nullopt for a missing or unfit one. XmlWriter goes
 * the other way: it keeps a document and a current element, to which attributes and children are
 * added until Text serializes the whole.
 */
#include "frame/channel/commxml.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/win32/text.h"
#include "platform/xml/xmlparse.h"

namespace orvframe {

namespace {

std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

std::string NsOf(const xmlNode* n) { return n->ns ? Str(n->ns->href) : std::string(); }

// Copies the element and, by recursion, its child elements; text and namespaces are dropped. The
// recursion goes as deep as the document, which the parser's maxDepth has already limited.
XmlElement Convert(const xmlNode* n)
{
    XmlElement e;
    e.name = Str(n->name);
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        // libxml2 allocates this string, so it is copied and then released with xmlFree. It can be
        // null for an empty value, which Str turns into an empty string.
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        e.attributes.emplace_back(Str(a->name), Str(v));
        xmlFree(v);
    }
    for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            e.children.push_back(Convert(c));
    return e;
}

// Looks at the text nodes directly below n, not at those of its descendants. Blanks, tabs and line
// ends do not count as text.
bool HasText(const xmlNode* n)
{
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_TEXT_NODE)
            continue;
        for (const xmlChar* p = c->content; p && *p; ++p)
            if (!std::strchr(" \t\r\n", *p))
                return true;
    }
    return false;
}

}  // namespace

int HexDigit(char c) { return orvplat::HexDigitValue(c); }

// The pointer leads into the element itself, so it is valid as long as the attribute list is
// neither changed nor destroyed.
const std::string* XmlElement::Attr(const char* key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key)
            return &v;
    return nullptr;
}

const XmlElement* XmlElement::Child(const char* childName) const
{
    for (const XmlElement& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

// Checks run from the outside in: parser refusals, the root's name, a single content element, then
// the namespace. The first failure sets the reason, if error is not null, and ends the call; on
// success *error is left as it was.
std::optional<ParsedDocument> ParseCommunicationDocument(const std::string& text, const XmlLimits& limits,
                                                         std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<ParsedDocument> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    orvplat::XmlParseOptions options;
    options.maxBytes = limits.maxBytes;
    options.maxDepth = limits.maxDepth;
    options.declaredEncoding = false;  // the text came as a wide string
    options.dropBlankText = true;
    orvplat::XmlParseError why;
    // The owner frees the tree on every return path; what is returned holds copies.
    orvplat::XmlDocPtr owner = orvplat::ParseXml(text, options, &why);
    switch (why.refusal) {
    case orvplat::XmlRefusal::none: break;
    case orvplat::XmlRefusal::tooLarge: return fail("the document is larger than the channel accepts");
    case orvplat::XmlRefusal::dtd: return fail("the document has a document type declaration");
    case orvplat::XmlRefusal::xinclude: return fail("the document holds an XInclude element");
    case orvplat::XmlRefusal::tooDeep: return fail("the document is nested too deeply");
    case orvplat::XmlRefusal::noMemory: return fail("out of memory");
    default: return fail("the document is not well-formed XML");
    }
    xmlDoc* doc = owner.get();
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || Str(root->name) != "FDT")
        return fail("the document's root element is not FDT");
    const xmlNode* content = nullptr;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (content)
            return fail("the document holds more than one content element");
        content = c;
    }
    if (!content)
        return fail("the document holds no content element");
    // Elements without a namespace compare as empty strings here, so the parser lets a document
    // without one through; the caller has to compare parsed.ns.
    if (NsOf(content) != NsOf(root) || HasText(root))
        return fail("the document's content is not in its namespace");
    ParsedDocument parsed;
    parsed.ns = NsOf(root);
    parsed.content = Convert(content);
    return parsed;
}

// Reads a decimal number within lo to hi, both included. With 0 to 255, "12" gives 12, while "256"
// is out of range and "12x" leaves the end pointer at x; both give nullopt.
std::optional<long long> IntAttr(const XmlElement& e, const char* key, long long lo, long long hi)
{
    const std::string* v = e.Attr(key);
    if (!v || v->empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || n < lo || n > hi)
        return std::nullopt;
    return n;
}

std::optional<bool> BoolAttr(const XmlElement& e, const char* key)
{
    const std::string* v = e.Attr(key);
    if (!v)
        return std::nullopt;
    if (*v == "true" || *v == "1")
        return true;
    if (*v == "false" || *v == "0")
        return false;
    return std::nullopt;
}

// Takes pairs of digits, joined or parted by one space: "0A FF" and "0AFF" both give 10, 255. An
// empty attribute gives an empty vector, which differs from nullopt.
std::optional<std::vector<uint8_t>> HexAttr(const XmlElement& e, const char* key)
{
    const std::string* v = e.Attr(key);
    if (!v)
        return std::nullopt;
    std::vector<uint8_t> out;
    const std::string& s = *v;
    for (size_t i = 0; i < s.size();) {
        if (i + 1 >= s.size())
            return std::nullopt;
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        i += 2;
        if (i < s.size()) {
            // After a pair, a space must follow and something must come after it, so "0A " and "0A
            // FF" are refused.
            if (s[i] != ' ' || i + 1 >= s.size())
                return std::nullopt;
            ++i;
        }
    }
    return out;
}

std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out.push_back(' ');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

// Keeps the libxml2 types out of the header. The namespace and the current node belong to doc, so
// freeing doc frees them too.
struct XmlWriter::Impl {
    xmlDocPtr doc = nullptr;
    xmlNsPtr ns = nullptr;
    xmlNodePtr current = nullptr;
};

XmlWriter::XmlWriter(const char* ns, const char* content) : m(std::make_unique<Impl>())
{
    m->doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "FDT");
    m->ns = xmlNewNs(root, BAD_CAST ns, nullptr);
    xmlSetNs(root, m->ns);
    xmlDocSetRootElement(m->doc, root);
    m->current = xmlNewChild(root, m->ns, BAD_CAST content, nullptr);
}

XmlWriter::~XmlWriter() { xmlFreeDoc(m->doc); }

XmlWriter& XmlWriter::Set(const char* key, const std::string& value)
{
    xmlSetProp(m->current, BAD_CAST key, BAD_CAST value.c_str());
    return *this;
}

XmlWriter& XmlWriter::Set(const char* key, long long value) { return Set(key, std::to_string(value)); }

XmlWriter& XmlWriter::SetBool(const char* key, bool value) { return Set(key, std::string(value ? "true" : "false")); }

XmlWriter& XmlWriter::SetHex(const char* key, const std::vector<uint8_t>& bytes) { return Set(key, HexBytes(bytes)); }

// The writer moves down and has no way back up: set the attributes of an element before beginning
// its child.
XmlWriter& XmlWriter::Child(const char* name)
{
    m->current = xmlNewChild(m->current, m->ns, BAD_CAST name, nullptr);
    return *this;
}

// The dump buffer is libxml2's and must go back through xmlFree; a failed dump gives an empty
// string.
std::string XmlWriter::Text() const
{
    xmlChar* buf = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m->doc, &buf, &size, "UTF-8");
    std::string out(buf ? reinterpret_cast<const char*>(buf) : "", static_cast<size_t>(size > 0 ? size : 0));
    xmlFree(buf);
    return out;
}

}  // namespace orvframe

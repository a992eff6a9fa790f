/*
 * Turns XML text into a libxml2 tree while refusing input that declares a document type, contains
 * XInclude elements or nests too deeply. A file is read into memory and then takes the same path
 * as a byte string: size and blankness checks first, then a parse with libxml2's SAX callbacks
 * partly replaced. Those callbacks share a Guard reached through the parser context's _private
 * pointer, and hand accepted elements on to libxml2's own tree builder. After the parse the Guard
 * decides the outcome: a recorded refusal outranks a syntax error, and a tree is returned only
 * when neither occurred.
 */
#include "platform/xml/xmlparse.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/win32/fileio.h"

namespace orvplat {

namespace {

// What the parser saw beyond what libxml2 records itself.
struct Guard {
    // Elements open at the moment; the root counts as 1.
    unsigned depth = 0;
    unsigned maxDepth = 0;
    XmlRefusal refusal = XmlRefusal::none;
    int line = 0;
    std::string firstError;
    int firstErrorLine = 0;
};

xmlParserCtxtPtr Ctxt(void* ctx) { return static_cast<xmlParserCtxtPtr>(ctx); }
Guard* GuardOf(void* ctx) { return static_cast<Guard*>(Ctxt(ctx)->_private); }

// Keeps only the first refusal and its line, then halts the parser. Callers must return straight
// away without building a node for the refused item.
void Stop(void* ctx, XmlRefusal refusal)
{
    Guard* g = GuardOf(ctx);
    if (g->refusal == XmlRefusal::none) {
        g->refusal = refusal;
        g->line = xmlSAX2GetLineNumber(ctx);
    }
    xmlStopParser(Ctxt(ctx));
}

// Called for every <!DOCTYPE, with or without an internal subset, before anything in it is
// read: no entity is ever declared.
void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { Stop(ctx, XmlRefusal::dtd); }

// Matches on namespace, so the prefix a document chooses makes no difference. A null uri means the
// element has no namespace.
bool IsXInclude(const xmlChar* uri)
{
    return uri && (xmlStrEqual(uri, BAD_CAST "http://www.w3.org/2001/XInclude") ||
                   xmlStrEqual(uri, BAD_CAST "http://www.w3.org/2003/XInclude"));
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
                    const xmlChar** namespaces, int nbAttributes, int nbDefaulted, const xmlChar** attributes)
{
    Guard* g = GuardOf(ctx);
    if (IsXInclude(uri)) {
        Stop(ctx, XmlRefusal::xinclude);
        return;
    }
    // The limit itself is accepted: with maxDepth 2, <a><b> passes and a <c> inside b raises depth
    // to 3 and stops the parse.
    if (++g->depth > g->maxDepth) {
        Stop(ctx, XmlRefusal::tooDeep);
        return;
    }
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                          attributes);
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    --GuardOf(ctx)->depth;
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Keeps the first real error, since later ones are often consequences of it. Warnings are skipped,
// and so is the user-stop code, which only echoes our own Stop.
void OnError(void* ctx, xmlErrorPtr e)
{
    auto* ctxt = Ctxt(ctx);
    Guard* g = ctxt ? static_cast<Guard*>(ctxt->_private) : nullptr;
    if (g && g->firstError.empty() && e && e->level >= XML_ERR_ERROR && e->code != XML_ERR_USER_STOP) {
        g->firstError = Trimmed(e->message);
        g->firstErrorLine = e->line;
    }
}

// The result may point into buffer, so buffer must outlive its use.
const char* RefusalText(XmlRefusal r, unsigned maxDepth, std::string& buffer)
{
    switch (r) {
    case XmlRefusal::dtd: return "a document type declaration is not allowed";
    case XmlRefusal::xinclude: return "XInclude is not allowed";
    case XmlRefusal::tooDeep:
        buffer = "elements are nested deeper than " + std::to_string(maxDepth) + " levels";
        return buffer.c_str();
    default: return "";
    }
}

XmlDocPtr Refuse(XmlParseError* error, XmlRefusal refusal, int line, std::string message)
{
    if (error) {
        error->refusal = refusal;
        error->line = line;
        error->message = std::move(message);
    }
    return nullptr;
}

}  // namespace

std::string XmlParseError::Text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

void XmlDocFree::operator()(_xmlDoc* doc) const noexcept
{
    if (doc)
        xmlFreeDoc(doc);
}

// The entity loader is a process-wide libxml2 setting, so this affects other users of the library
// in the process too.
void InitXml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

XmlDocPtr ParseXml(std::string_view bytes, const XmlParseOptions& options, XmlParseError* error)
{
    InitXml();
    if (error)
        *error = XmlParseError{};
    // The INT_MAX test protects the cast to int below, whatever maxBytes allows.
    if (bytes.size() > options.maxBytes || bytes.size() > static_cast<size_t>(INT_MAX))
        return Refuse(error, XmlRefusal::tooLarge, 0,
                      "the document has " + std::to_string(bytes.size()) + " bytes, more than the " +
                          std::to_string(options.maxBytes) + " accepted");
    // Blank input gets its own refusal here; libxml2 would give no context for zero bytes, which
    // would be reported as out of memory.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Refuse(error, XmlRefusal::empty, 0, "the document is empty");

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (!ctxt)
        return Refuse(error, XmlRefusal::noMemory, 0, "out of memory");
    Guard guard;
    guard.maxDepth = options.maxDepth;
    // The Guard lives on this stack frame, so the context must be freed before the function
    // returns.
    ctxt->_private = &guard;
    ctxt->sax->internalSubset = OnInternalSubset;
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->endElementNs = OnEndElement;
    ctxt->sax->serror = OnError;
    // Never XML_PARSE_NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE or HUGE.
    int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    if (options.dropBlankText)
        flags |= XML_PARSE_NOBLANKS;
    // Unless the caller opts in, the encoding named in the XML declaration is ignored.
    if (!options.declaredEncoding)
        flags |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(ctxt, flags);
    xmlParseDocument(ctxt);
    // Takes ownership of the tree, even a partial one, so each refusal below frees it. Freeing the
    // context does not free its document.
    XmlDocPtr doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    const bool wellFormed = ctxt->wellFormed != 0;
    // Fallback for when OnError recorded nothing. It must run before the context is freed, because
    // the error belongs to it; Trimmed makes a copy.
    if (guard.firstError.empty() && !wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        if (e && e->code != XML_ERR_USER_STOP) {
            guard.firstError = Trimmed(e->message);
            guard.firstErrorLine = e->line;
        }
    }
    xmlFreeParserCtxt(ctxt);

    // Checked before well-formedness, as a stopped parse would otherwise be reported as a syntax
    // error.
    if (guard.refusal != XmlRefusal::none) {
        std::string buffer;
        return Refuse(error, guard.refusal, guard.line, RefusalText(guard.refusal, options.maxDepth, buffer));
    }
    if (!wellFormed || !doc || !xmlDocGetRootElement(doc.get()))
        return Refuse(error, XmlRefusal::malformed, guard.firstErrorLine,
                      "not well-formed XML: " + (guard.firstError.empty() ? std::string("no root element")
                                                                          : guard.firstError));
    return doc;
}

XmlDocPtr ParseXmlFile(const std::string& path, const XmlParseOptions& options, XmlParseError* error)
{
    std::string data, why;
    // A failed read does not tell why in a form we can test, so the file size is asked for
    // separately to tell an oversized file from an unreadable one.
    if (!ReadFile(path, data, &why, options.maxBytes)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(MapPath(path), ec);
        if (!ec && size > options.maxBytes)
            return Refuse(error, XmlRefusal::tooLarge, 0,
                          "the document has " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(options.maxBytes) + " accepted");
        return Refuse(error, XmlRefusal::unreadable, 0, why);
    }
    XmlDocPtr doc = ParseXml(data, options, error);
    // References inside the document (a schema's imports) are relative to the file.
    if (doc && !doc->URL)
        doc->URL = xmlStrdup(BAD_CAST MapPath(path).c_str());
    return doc;
}

}  // namespace orvplat

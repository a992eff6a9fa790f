/*
 * Writes two small FDT documents as text and reads five kinds of document into plain structs. Each
 * reader parses through Root, which applies the limits and checks the root's name and namespace;
 * the readers of <FDT> documents go through Content, which also finds the one element they want.
 * The nodes belong to the parsed tree, so each reader keeps its Doc alive while it copies strings
 * out. The result is reset once the expected element is found, so a text refused before that
 * leaves the caller's struct as it was.
 */
#include "frame/host/fdtxml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "platform/xml/xmlparse.h"

namespace orvframe {

namespace {

// 16 shifted left by 20 is 16,777,216 bytes, or 16 MiB.
constexpr size_t kMaxDocumentBytes = 16u << 20;
constexpr unsigned kMaxDepth = 64;

// Compared as exact strings when reading and written unescaped into the documents, so they must
// hold no character that needs escaping.
const char* kSession = "urn:orvfdt:fdt:dtm-session:1";
const char* kFunctions = "urn:orvfdt:fdt:dtm-functions:1";
const char* kInformation = "urn:orvfdt:fdt:dtm-information:1";
const char* kDiagnosis = "urn:orvfdt:fdt:dtm-diagnosis:1";
const char* kDocumentation = "urn:orvfdt:fdt:dtm-documentation:1";
const char* kParameterFile = "urn:orvfdt:dtmparameter:1";

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Goes through the input once, so the ampersands it writes are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Apostrophes stay as they are, so the result fits attributes in double quotes, not
// in single ones.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Accepts null and skips text and comment nodes. It compares the local name without the namespace,
// which is checked for the root alone.
bool Named(const xmlNode* n, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Needs a non-null node; Root calls it after Named has ruled null out.
bool InNamespace(const xmlNode* n, const char* ns)
{
    return n->ns && n->ns->href && std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0;
}

// libxml2 returns an allocated copy, which is freed here once the string holds the text. A missing
// attribute and an empty one both give "", so callers cannot tell them apart.
std::string Attr(const xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// The root element of a well-formed text in the namespace, named so; null with *error.
const xmlNode* Root(const std::string& xml, const char* ns, const char* rootName, Doc& doc, std::string& error)
{
    orvplat::XmlParseOptions options;
    options.maxBytes = kMaxDocumentBytes;
    options.maxDepth = kMaxDepth;
    options.declaredEncoding = false;  // the text came as a wide string
    orvplat::XmlParseError why;
    // Ownership moves from the parser's result to doc, which frees the tree with xmlFreeDoc. The
    // node returned below points into that tree and is valid just as long as doc holds it.
    doc.reset(orvplat::ParseXml(xml, options, &why).release());
    if (!doc) {
        switch (why.refusal) {
        case orvplat::XmlRefusal::empty: error = "the document is empty"; break;
        case orvplat::XmlRefusal::tooLarge: error = "the document is too large"; break;
        case orvplat::XmlRefusal::dtd: error = "the document has a document type declaration"; break;
        case orvplat::XmlRefusal::tooDeep: error = "the document is nested too deeply"; break;
        default: error = "the document is " + why.Text();
        }
        return nullptr;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Named(root, rootName) || !InNamespace(root, ns)) {
        error = std::string("the document is not a <") + rootName + "> of " + ns;
        return nullptr;
    }
    return root;
}

// Looks at direct children and returns the first match. A null parent gives null, so lookups can
// be nested without a check in between.
const xmlNode* Child(const xmlNode* n, const char* name)
{
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (Named(c, name))
            return c;
    return nullptr;
}

// The content element of <FDT>, named so; null with *error.
const xmlNode* Content(const std::string& xml, const char* ns, const char* name, Doc& doc, std::string& error)
{
    const xmlNode* root = Root(xml, ns, "FDT", doc, error);
    if (!root)
        return nullptr;
    // When the element is missing, c is null and is returned together with the error text.
    const xmlNode* c = Child(root, name);
    if (!c)
        error = std::string("the document holds no <") + name + ">";
    return c;
}

}  // namespace

// The level is escaped because it is free text inside an attribute; the function id in the next
// document is a number and needs no escaping.
std::string UserInformationDocument(const std::string& userLevel)
{
    return std::string("<FDT xmlns=\"") + kSession + "\">\n  <UserInformation userLevel=\"" + Escape(userLevel) +
           "\" oemService=\"false\" administrator=\"false\"/>\n</FDT>\n";
}

std::string FunctionCallDocument(int functionId)
{
    return std::string("<FDT xmlns=\"") + kFunctions + "\">\n  <FunctionCall functionId=\"" + std::to_string(functionId) +
           "\" operationPhase=\"fdtEngineering\" applicationId=\"fdtOfflineParameterize\"/>\n</FDT>\n";
}

// Of several variables with the same name the first wins. The pointer leads into the vector and is
// invalid once variables is changed or the document goes.
const ParameterDocument::Variable* ParameterDocument::Find(const std::string& name) const
{
    for (const Variable& v : variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

bool ParseDtmInformation(const std::string& xml, DtmInformation& out, std::string& error)
{
    Doc doc;
    const xmlNode* info = Content(xml, kInformation, "DtmInformation", doc, error);
    if (!info)
        return false;
    // From here on the old contents are gone, even if the missing DtmInfo below makes the call
    // fail.
    out = DtmInformation();
    const xmlNode* dtm = Child(info, "DtmInfo");
    if (!dtm) {
        error = "the DTM information names no DTM";
        return false;
    }
    out.name = Attr(dtm, "name");
    out.version = Attr(dtm, "version");
    out.vendor = Attr(dtm, "vendor");
    out.date = Attr(dtm, "date");
    // Starts at the first Protocol and walks its siblings; the name test skips the white space
    // between them. Without a SupportedProtocols element the list stays empty and the call still
    // succeeds.
    for (const xmlNode* p = Child(Child(info, "SupportedProtocols"), "Protocol"); p; p = p->next)
        if (Named(p, "Protocol"))
            out.protocols.push_back({Attr(p, "busCategory"), Attr(p, "busCategoryName")});
    return true;
}

bool ParseDeviceStatus(const std::string& xml, DeviceStatus& out, std::string& error)
{
    Doc doc;
    const xmlNode* status = Content(xml, kDiagnosis, "DeviceStatus", doc, error);
    if (!status)
        return false;
    out = DeviceStatus();
    out.status = Attr(status, "status");
    // An Error whose number is missing or not numeric gets 0, since atoi answers 0 for such text.
    for (const xmlNode* e = status->children; e; e = e->next)
        if (Named(e, "Error"))
            out.entries.push_back({std::atoi(Attr(e, "number").c_str()), Attr(e, "name"), Attr(e, "description")});
    return true;
}

// This document has its own root element instead of <FDT>, so it goes to Root directly. Its three
// sections are each optional: a missing one leaves its fields empty and is no error.
bool ParseParameterDocument(const std::string& xml, ParameterDocument& out, std::string& error)
{
    Doc doc;
    const xmlNode* root = Root(xml, kParameterFile, "DtmParameter", doc, error);
    if (!root)
        return false;
    out = ParameterDocument();
    if (const xmlNode* init = Child(root, "DtmInit")) {
        out.tag = Attr(init, "tag");
        out.deviceId = Attr(init, "deviceId");
        out.datasetState = Attr(init, "datasetState");
        out.storageState = Attr(init, "storageState");
    }
    if (const xmlNode* exported = Child(root, "ExportedVariables"))
        for (const xmlNode* v = exported->children; v; v = v->next)
            if (Named(v, "ExportedVariable"))
                out.exported.push_back({Attr(v, "name"), Attr(v, "descr"), Attr(v, "unit"), Attr(v, "unitparam")});
    if (const xmlNode* vars = Child(root, "DtmVariables")) {
        for (const xmlNode* v = vars->children; v; v = v->next) {
            if (!Named(v, "DtmVariable"))
                continue;
            ParameterDocument::Variable var{Attr(v, "name"), Attr(v, "storage"), "", ""};
            // The name of the first attribute of <Value> becomes the kind and its content the
            // value: <Value number="5"/> gives kind "number" and value "5". Further attributes are
            // ignored, and without a <Value> both stay empty.
            if (const xmlNode* value = Child(v, "Value"))
                for (const xmlAttr* a = value->properties; a; a = a->next) {
                    var.kind = reinterpret_cast<const char*>(a->name);
                    var.value = Attr(value, var.kind.c_str());
                    break;
                }
            out.variables.push_back(std::move(var));
        }
    }
    return true;
}

bool ParseDocumentation(const std::string& xml, Documentation& out, std::string& error)
{
    Doc doc;
    const xmlNode* d = Content(xml, kDocumentation, "Documentation", doc, error);
    if (!d)
        return false;
    out = Documentation();
    for (const xmlNode* v = d->children; v; v = v->next)
        if (Named(v, "Variable"))
            out.variables.push_back({Attr(v, "name"), Attr(v, "value"), Attr(v, "descriptor")});
    return true;
}

namespace {

// Descends into a group at the place where it stands, which keeps document order: A, a group of B
// and C, then D gives A, B, C, D. The recursion is bounded because the parser has already refused
// texts nested deeper than kMaxDepth. Only the exact text "true" marks a function as standard.
void CollectFunctions(const xmlNode* n, Functions& out)
{
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (Named(c, "Function"))
            out.functions.push_back(
                {std::atoi(Attr(c, "id").c_str()), Attr(c, "name"), Attr(c, "label"), Attr(c, "standard") == "true"});
        else if (Named(c, "FunctionGroup"))
            CollectFunctions(c, out);
    }
}

}  // namespace

bool ParseFunctions(const std::string& xml, Functions& out, std::string& error)
{
    Doc doc;
    const xmlNode* f = Content(xml, kFunctions, "Functions", doc, error);
    if (!f)
        return false;
    out = Functions();
    CollectFunctions(f, out);
    return true;
}

}  // namespace orvframe

/*
 * Reads the XML product files of a DTM into plain structures and writes the parameter file back as
 * text. The readers share one path: load the bytes, parse them within size and depth limits, check
 * the root element, validate against a schema if there is one, then collect attributes through
 * small libxml2 helpers. Each reader fills a local structure and moves it to the caller at the
 * end, so a failure leaves the caller's structure alone and puts the reason in error. Nodes belong
 * to their document, so the DocPtr must live as long as they are used. ParseParameterFile and
 * FormatParameterFile must agree on names and defaults.
 */
#include "framework/bo/productfiles.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <memory>

#include "framework/xml/xmlcore.h"
#include "platform/win32/fileio.h"
#include "platform/xml/xmlparse.h"

namespace OrvFDT {

namespace {

constexpr const char* kInformationNs = "urn:orvfdt:dtminformation:1";
constexpr const char* kNavigationNs = "urn:orvfdt:dtmnavigation:1";
constexpr const char* kDocumentationNs = "urn:orvfdt:dtmdocumentation:1";
// FormatParameterFile writes this namespace as a literal of its own. The two must stay equal, or
// Parse refuses the files written here.
constexpr const char* kParameterNs = "urn:orvfdt:dtmparameter:1";

// Lets unique_ptr release the document through xmlFreeDoc, which frees the whole node tree with
// it.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// libxml2 uses null for an absent string, and a std::string must not be built from null, so null
// becomes the empty text.
std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Gives the local name without the prefix: both fdt:DtmInit and DtmInit yield DtmInit, so a file
// is free to choose its prefix.
std::string Name(const xmlNode* n) { return Str(n->name); }

// A missing schema is not an error: an empty path or one without a regular file counts as valid,
// so the readers cannot rely on the schema for what they require. The error_code overload turns a
// failed lookup into false instead of an exception.
bool Validate(xmlDoc* doc, const std::string& schemaPath, const std::string& name, CString& error)
{
    std::error_code ec;
    if (schemaPath.empty() || !std::filesystem::is_regular_file(schemaPath, ec))
        return true;
    const std::filesystem::path schema(schemaPath);
    const xml::Status s = xml::SchemasOf(schema.parent_path().string())->ValidateWith(doc, schemaPath);
    if (!s.ok())
        error = CString(name + ": " + s.text);
    return s.ok();
}

// Parses a product file and checks its root; the schema beside the file when it exists.
DocPtr Parse(std::string_view xml, const std::string& name, const char* root, const char* ns,
             const std::string& schemaPath, CString& error)
{
    if (xml.size() > kMaxProductFileBytes) {
        error = CString(name + ": larger than " + std::to_string(kMaxProductFileBytes) + " bytes");
        return nullptr;
    }
    orvplat::XmlParseOptions options;
    options.maxBytes = kMaxProductFileBytes;
    options.maxDepth = kMaxProductFileDepth;
    orvplat::XmlParseError why;
    // release gives up the parser's ownership, and DocPtr takes it over, so each return below
    // frees the document.
    DocPtr doc(orvplat::ParseXml(xml, options, &why).release());
    if (!doc) {
        error = CString(name + ":" + std::to_string(why.line > 0 ? why.line : 1) + ": " + why.message);
        return nullptr;
    }
    xmlNode* r = xmlDocGetRootElement(doc.get());
    // The null tests must come first: an empty document has no root, and a root without a
    // namespace has no ns to read href from.
    if (!r || Name(r) != root || !r->ns || Str(r->ns->href) != ns) {
        error = CString(name + ": not a " + root + " document of " + ns);
        return nullptr;
    }
    if (!Validate(doc.get(), schemaPath, name, error))
        return nullptr;
    return doc;
}

DocPtr ReadFile(const std::string& path, const char* root, const char* ns, const char* schema, CString& error)
{
    std::string data, why;
    // The limit is one byte above the one Parse enforces, so a file of exactly
    // kMaxProductFileBytes lies within both.
    if (!orvplat::ReadFile(path, data, &why, kMaxProductFileBytes + 1)) {
        error = CString(path + ": cannot be read: " + why);
        return nullptr;
    }
    const std::filesystem::path p(path);
    // The schema is looked for in a folder next to the file: for /dtm/navigation.xml that is
    // /dtm/schema/navigation.xsd.
    const std::string schemaPath = (p.parent_path() / "schema" / schema).string();
    return Parse(data, path, root, ns, schemaPath, error);
}

// Collects the direct child elements in document order, leaving out text and comments. Without a
// name it takes every element. A null parent gives an empty list, so callers can pass the result
// of Child without testing it.
std::vector<xmlNode*> Children(const xmlNode* parent, const char* name = nullptr)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || Name(c) == name))
            out.push_back(c);
    return out;
}

// Returns the first match if there are several and null if there is none.
xmlNode* Child(const xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> c = Children(parent, name);
    return c.empty() ? nullptr : c.front();
}

// Tells a missing attribute from an empty one, which Attr cannot do since it returns the empty
// text for both.
bool Has(const xmlNode* n, const char* attr) { return xmlHasProp(n, reinterpret_cast<const xmlChar*>(attr)) != nullptr; }

CString Attr(const xmlNode* n, const char* attr)
{
    // xmlGetProp returns an allocated copy that the caller must free, so the text is taken into s
    // before xmlFree.
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attr));
    CString s(Str(v).c_str());
    xmlFree(v);
    return s;
}

// Reads hexadecimal only after 0x and decimal otherwise: 0x1F gives 31, and 010 gives 10, where
// base 0 would read it as octal 8. A missing attribute or one without leading digits gives 0, and
// 12ab gives 12.
LONG Number(const xmlNode* n, const char* attr)
{
    const CString s = Attr(n, attr);
    const char* t = s.GetString();
    const bool hex = t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    return static_cast<LONG>(std::strtol(hex ? t + 2 : t, nullptr, hex ? 16 : 10));
}

// The default applies only when the attribute is absent. A present one is true for the texts true
// and 1 and false for anything else, the empty text included.
bool BoolAttr(const xmlNode* n, const char* attr, bool def)
{
    if (!Has(n, attr))
        return def;
    const CString s = Attr(n, attr);
    return s == "true" || s == "1";
}

// Line feed, carriage return and tab are written as character references because an XML parser
// turns the bare characters into spaces inside an attribute. An apostrophe can stay as it is,
// since AppendAttr encloses values in double quotes.
void AppendEscaped(std::string& out, const CString& text)
{
    for (char c : text.View()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

void AppendAttr(std::string& out, const char* name, const CString& value)
{
    // The leading space lets a call follow directly on the element name or on another attribute.
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

}  // namespace

bool ReadDtmInformationFile(const std::string& path, DtmInformationFile& out, CString& error)
{
    DocPtr doc = ReadFile(path, "DtmInformation", kInformationNs, "dtminformation.xsd", error);
    if (!doc)
        return false;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    DtmInformationFile f;
    if (xmlNode* d = Child(root, "Dtm")) {
        f.name = Attr(d, "name");
        f.version = Attr(d, "version");
        f.date = Attr(d, "date");
        f.vendor = Attr(d, "vendor");
        f.manufacturerIdText = Attr(d, "manufacturerIdText");
        f.family = Attr(d, "family");
        f.businessObjectClass = Attr(d, "businessObjectClass");
    }
    // The initialisers are matched by position, so their order is tied to the member order of the
    // protocol structure. A missing SupportedProtocols element gives no entries here and is caught
    // by the check at the end.
    for (xmlNode* p : Children(Child(root, "SupportedProtocols"), "Protocol"))
        f.protocols.push_back({Attr(p, "busCategory"), Attr(p, "busCategoryName"), static_cast<int>(Number(p, "category"))});
    for (xmlNode* t : Children(Child(root, "DtmDeviceTypes"), "DtmDeviceType")) {
        DtmInformationFile::DeviceType d;
        d.name = Attr(t, "name");
        d.vendor = Attr(t, "vendor");
        d.version = Attr(t, "version");
        d.date = Attr(t, "date");
        d.manufacturerId = Number(t, "manufacturerId");
        d.deviceTypeId = Number(t, "deviceTypeId");
        d.subDeviceType = Number(t, "subDeviceType");
        d.deviceRevision = Number(t, "deviceRevision");
        d.protocol = Attr(t, "protocol");
        d.info = Attr(t, "deviceTypeInfo");
        f.deviceTypes.push_back(d);
    }
    if (xmlNode* files = Child(root, "Files")) {
        f.deviceDescription = Attr(files, "deviceDescription");
        f.dtmParameter = Attr(files, "dtmParameter");
        f.documentation = Attr(files, "documentation");
        f.navigation = Attr(files, "navigation");
        f.defaults = Attr(files, "defaults");
        f.help = Attr(files, "help");
    }
    // These three are required even when no schema was there to demand them. A file without a
    // Files element fails here too, because deviceDescription then stays empty.
    if (f.protocols.empty() || f.deviceTypes.empty() || f.deviceDescription.IsEmpty()) {
        error = CString(path + ": names no protocol, device type or device description");
        return false;
    }
    out = std::move(f);
    return true;
}

// A file without any Entry is accepted and gives an empty list; numbers missing from an entry are
// read as 0.
bool ReadNavigationFile(const std::string& path, NavigationFile& out, CString& error)
{
    DocPtr doc = ReadFile(path, "DtmNavigation", kNavigationNs, "navigation.xsd", error);
    if (!doc)
        return false;
    NavigationFile f;
    for (xmlNode* e : Children(xmlDocGetRootElement(doc.get()), "Entry"))
        f.entries.push_back({Attr(e, "name"), Attr(e, "group"), Attr(e, "progId"), Attr(e, "icon"),
                             static_cast<int>(Number(e, "functionId")), static_cast<int>(Number(e, "minUserLevel"))});
    out = std::move(f);
    return true;
}

// Both parts are optional: without DeviceInformation the members keep their initial values, and
// without Variables the list stays empty.
bool ReadDocumentationFile(const std::string& path, DocumentationFile& out, CString& error)
{
    DocPtr doc = ReadFile(path, "DtmDocumentation", kDocumentationNs, "documentation.xsd", error);
    if (!doc)
        return false;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    DocumentationFile f;
    if (xmlNode* d = Child(root, "DeviceInformation")) {
        f.manufacturerId = Number(d, "manufacturerId");
        f.deviceType = Number(d, "deviceType");
        f.path = Attr(d, "path");
    }
    for (xmlNode* v : Children(Child(root, "Variables"), "Variable"))
        f.variables.push_back({Attr(v, "name"), Attr(v, "descriptor")});
    out = std::move(f);
    return true;
}

// Works on text in memory; name serves only for messages. An empty schemaFolder turns schema
// validation off, so the checks below are then the only ones on the content.
bool ParseParameterFile(std::string_view xml, const std::string& name, const std::string& schemaFolder,
                        ParameterFile& out, CString& error)
{
    const std::string schema = schemaFolder.empty() ? std::string() : schemaFolder + "/parameterfile.xsd";
    DocPtr doc = Parse(xml, name, "DtmParameter", kParameterNs, schema, error);
    if (!doc)
        return false;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ParameterFile f;
    xmlNode* init = Child(root, "DtmInit");
    xmlNode* type = Child(root, "DtmDeviceType");
    xmlNode* vars = Child(root, "DtmVariables");
    if (!init || !type || !vars) {
        error = CString(name + ": DtmInit, DtmDeviceType and DtmVariables are required");
        return false;
    }
    f.tag = Attr(init, "tag");
    f.deviceId = Attr(init, "deviceId");
    f.slaveAddress = Number(init, "slaveAddress");
    f.datasetState = Attr(init, "datasetState");
    f.storageState = Attr(init, "storageState");
    f.deviceTypeId = Number(type, "deviceTypeId");
    // Kept as text, unlike in the documentation file, so FormatParameterFile can write it back in
    // the same notation.
    f.manufacturerId = Attr(type, "manufacturerId");
    f.subDeviceType = Number(type, "subDeviceType");
    f.busCategory = Number(type, "busCategory");
    if (xmlNode* rev = Child(type, "DeviceRevision")) {
        f.deviceRevision = Number(rev, "deviceRevision");
        f.version = Number(rev, "version");
    }
    // An exported variable that says nothing about access is readable and not writable.
    // FormatParameterFile relies on the second default when it leaves writable out.
    for (xmlNode* e : Children(Child(root, "ExportedVariables"), "ExportedVariable"))
        f.exported.push_back({Attr(e, "name"), Attr(e, "descr"), Attr(e, "storage"), Attr(e, "unit"),
                              Attr(e, "unitparam"), BoolAttr(e, "readable", true), BoolAttr(e, "writable", false)});
    static const char* const kKinds[] = {"number", "index", "string", "date", "bytes"};
    for (xmlNode* v : Children(vars, "DtmVariable")) {
        ParameterFile::Variable var;
        var.name = Attr(v, "name");
        var.storage = Attr(v, "storage");
        // Remembered for messages; FormatParameterFile does not write it.
        var.line = static_cast<int>(xmlGetLineNo(v));
        xmlNode* value = Child(v, "Value");
        int found = 0;
        // The name of the attribute gives the kind and its content the text: number="5" gives kind
        // number and text 5. Counting the hits lets the check below refuse a Value with two kinds
        // as well as one with none.
        for (const char* k : kKinds)
            if (value && Has(value, k)) {
                var.kind = k;
                var.text = Attr(value, k);
                ++found;
            }
        // A missing Value element also ends here, with found still 0. An empty attribute passes,
        // since string="" counts as one value.
        if (var.name.IsEmpty() || found != 1) {
            error = CString(name + ":" + std::to_string(var.line) + ": a variable needs a name and one value");
            return false;
        }
        f.variables.push_back(std::move(var));
    }
    out = std::move(f);
    return true;
}

bool ReadParameterFile(const std::string& path, ParameterFile& out, CString& error)
{
    std::string data, why;
    if (!orvplat::ReadFile(path, data, &why, kMaxProductFileBytes + 1)) {
        error = CString(path + ": cannot be read: " + why);
        return false;
    }
    const std::filesystem::path p(path);
    // The schema folder is never empty on this path, so validation depends only on whether
    // parameterfile.xsd exists in it.
    return ParseParameterFile(data, path, (p.parent_path() / "schema").string(), out, error);
}

// Writes a form that ParseParameterFile accepts, provided each variable has a name and a kind that
// is empty or one of the five it knows. The three elements it requires are written even when there
// are no variables.
std::string FormatParameterFile(const ParameterFile& f)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<fdt:DtmParameter xmlns:fdt=\"urn:orvfdt:dtmparameter:1\" formatVersion=\"1\">\n";
    out += "  <fdt:DtmInit";
    AppendAttr(out, "tag", f.tag);
    AppendAttr(out, "deviceId", f.deviceId);
    // Numbers are written in decimal whatever notation they were read from: an address read as
    // 0x1F comes out as 31, which Number reads as the same value.
    AppendAttr(out, "slaveAddress", CString(std::to_string(f.slaveAddress).c_str()));
    AppendAttr(out, "datasetState", f.datasetState);
    AppendAttr(out, "storageState", f.storageState);
    out += "/>\n  <fdt:DtmDeviceType";
    AppendAttr(out, "deviceTypeId", CString(std::to_string(f.deviceTypeId).c_str()));
    AppendAttr(out, "manufacturerId", f.manufacturerId);
    AppendAttr(out, "subDeviceType", CString(std::to_string(f.subDeviceType).c_str()));
    AppendAttr(out, "busCategory", CString(std::to_string(f.busCategory).c_str()));
    // "version=" stands at character 30 or later of its line.
    out += ">\n    <fdt:DeviceRevision deviceRevision=\"" + std::to_string(f.deviceRevision) + "\"   version=\"" +
           std::to_string(f.version) + "\"/>\n  </fdt:DtmDeviceType>\n";
    if (!f.exported.empty()) {
        out += "  <fdt:ExportedVariables>\n";
        for (const ParameterFile::Exported& e : f.exported) {
            out += "    <fdt:ExportedVariable";
            AppendAttr(out, "name", e.name);
            // Leaving out an empty description, unit or unitparam loses nothing, because Attr
            // reads a missing attribute as the empty text.
            if (!e.descr.IsEmpty())
                AppendAttr(out, "descr", e.descr);
            AppendAttr(out, "storage", e.storage);
            if (!e.unit.IsEmpty())
                AppendAttr(out, "unit", e.unit);
            if (!e.unitparam.IsEmpty())
                AppendAttr(out, "unitparam", e.unitparam);
            AppendAttr(out, "readable", e.readable ? "true" : "false");
            // Written only when true, since the reader takes a missing writable as false.
            if (e.writable)
                AppendAttr(out, "writable", "true");
            out += "/>\n";
        }
        out += "  </fdt:ExportedVariables>\n";
    }
    out += "  <fdt:DtmVariables>\n";
    for (const ParameterFile::Variable& v : f.variables) {
        out += "    <fdt:DtmVariable";
        AppendAttr(out, "name", v.name);
        AppendAttr(out, "storage", v.storage);
        out += ">\n      <fdt:Value";
        // A variable without a kind is written as a string, because the reader insists on exactly
        // one of the known value attributes.
        AppendAttr(out, v.kind.IsEmpty() ? "string" : v.kind.GetString(), v.text);
        out += "/>\n    </fdt:DtmVariable>\n";
    }
    out += "  </fdt:DtmVariables>\n</fdt:DtmParameter>\n";
    return out;
}

}  // namespace OrvFDT

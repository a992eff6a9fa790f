/*
 * Parses, checks, edits and writes XML documents over libxml2, and converts between their UTF-8
 * text and COM types such as BSTR, VARIANT and SAFEARRAY. Loaded text passes through Parse,
 * CheckShape and schema validation in that order, and replaces the held tree only when all three
 * succeed; otherwise the old tree stays and m_error tells why. Each replacement raises a
 * generation number, by which NamedElements learns that its cached node pointers are out of date.
 * Compiled schemas are shared by the documents that use the same folder, behind one mutex per set.
 * The tables at the end turn enumeration values and bus categories into text and back.
 */
#include "framework/xml/xmlcore.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/com/datetime.h"
#include "platform/com/guid.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/xml/xmlparse.h"

namespace OrvFDT::xml {

namespace {

// Called from the SchemaSet constructor, so it has run before a set loads its first schema.
void InitLibrary() { orvplat::InitXml(); }

// Works on the end of the text only. libxml2 ends its messages with a newline, which would
// otherwise land before the closing bracket that callers put after the text.
std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string ErrorLine(const xmlError* e)
{
    if (!e || !e->message)
        return "unknown error";
    std::string text = Trim(e->message);
    if (e->line > 0)
        text = "line " + std::to_string(e->line) + ": " + text;
    return text;
}

// Error callback for libxml2; data must point to a std::string that lives as long as the context
// can report. Warnings are passed over, and once the text is filled later errors are dropped, so
// the first real error is the one shown.
void CollectFirst(void* data, xmlErrorPtr error)
{
    auto* text = static_cast<std::string*>(data);
    if (text->empty() && error && error->level >= XML_ERR_ERROR)
        *text = ErrorLine(error);
}

}  // namespace

// Frees the whole tree, so every xmlNode pointer taken from the document is dead once its DocPtr
// lets go.
void DocFree::operator()(xmlDoc* d) const noexcept
{
    if (d)
        xmlFreeDoc(d);
}

// Returns null exactly when status holds a failure; callers may test either one. The limits are
// applied by the parser, and the switch below only turns its reason for refusing into a status
// code and a text.
DocPtr Parse(std::string_view text, const XmlLimits& limits, Status& status, Encoding encoding)
{
    // Clears a failure left from an earlier call, since the success path returns without touching
    // status again.
    status = Status{};
    orvplat::XmlParseOptions options;
    options.maxBytes = limits.maxBytes;
    options.maxDepth = limits.maxDepth;
    options.declaredEncoding = encoding == Encoding::declared;
    // XML_SAVE_FORMAT indents only elements that have no text among their children, so blank text
    // kept here would stop Serialize from laying out the document afresh.
    options.dropBlankText = true;
    orvplat::XmlParseError error;
    orvplat::XmlDocPtr parsed = orvplat::ParseXml(text, options, &error);
    // Ownership moves from the platform's pointer type to DocPtr; release() keeps the tree from
    // being freed twice.
    if (parsed)
        return DocPtr(parsed.release());
    using orvplat::XmlRefusal;
    switch (error.refusal) {
    case XmlRefusal::tooLarge:
        status = Status::Fail(XML_E_TOOLARGE, "the text has " + std::to_string(text.size()) +
                                                  " bytes, more than the limit of " + std::to_string(limits.maxBytes));
        break;
    case XmlRefusal::dtd:
        status = Status::Fail(XML_E_DTD, "the text has a document type declaration; DTDs and entities are not accepted");
        break;
    case XmlRefusal::tooDeep:
        status = Status::Fail(XML_E_TOODEEP,
                              "elements are nested deeper than the limit of " + std::to_string(limits.maxDepth));
        break;
    case XmlRefusal::noMemory:
        status = Status::Fail(E_OUTOFMEMORY, "out of memory");
        break;
    case XmlRefusal::empty:
        status = Status::Fail(XML_E_MALFORMED, "the text is empty");
        break;
    case XmlRefusal::xinclude:
        status = Status::Fail(XML_E_MALFORMED, "the text holds an XInclude element, which is not accepted");
        break;
    // The parser's message is fitted into the sentence "the text is ...", and the line is added
    // only when it is known.
    default:
        status = Status::Fail(XML_E_MALFORMED, "the text is " + error.message +
                                                   (error.line > 0 ? " (line " + std::to_string(error.line) + ")" : ""));
        break;
    }
    return nullptr;
}

// Expects bytes to be the text doc was parsed from, because it hands them back unchanged when the
// document declares no encoding or UTF-8. With another declared encoding the tree is written out
// again, which gives UTF-8 without a declaration that would contradict it.
std::string Utf8Text(xmlDoc* doc, std::string_view bytes)
{
    if (!doc->encoding || xmlStrcasecmp(doc->encoding, BAD_CAST "UTF-8") == 0)
        return std::string(bytes);
    return Serialize(doc);
}

// Gives indented UTF-8 without an XML declaration; a null document gives an empty string.
std::string Serialize(xmlDoc* doc)
{
    if (!doc)
        return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing the save context flushes it into the buffer, so the content may be read only after
    // this. The context does not own the buffer, which is freed separately below.
    xmlSaveClose(save);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

// Writes one subtree without indentation, so no blank text is added to it. Only namespace
// declarations made on the node itself or below it are written; one inherited from an ancestor,
// such as the root built by Begin, does not appear in the result.
std::string SerializeNode(xmlNode* node)
{
    if (!node)
        return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

// ---- schemas -------------------------------------------------------------------------------------

SchemaSet::SchemaSet(std::string folder) : m_folder(std::move(folder)) { InitLibrary(); }

// The schemas go first and their source documents after them, when m_schemas itself is destroyed.
// A schema made from a document does not own it, and the document has to outlast the schema.
SchemaSet::~SchemaSet()
{
    for (auto& [path, loaded] : m_schemas)
        if (loaded.schema)
            xmlSchemaFree(loaded.schema);
}

// Finds or compiles the schema for one path. The caller must hold m_mutex, and must look at the
// schema pointer: on failure the entry is still returned, with a null schema and the reason in
// failure. ValidateWith removes such entries again.
SchemaSet::Loaded& SchemaSet::Load(const std::string& path)
{
    auto it = m_schemas.find(path);
    if (it != m_schemas.end())
        return it->second;
    // The entry is made before the work starts, so each early return below can leave its reason in
    // it.
    Loaded& loaded = m_schemas[path];
    std::error_code ec;
    // With an error_code a file system error counts as "not a regular file" instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        const std::filesystem::path p(path);
        loaded.failure = "the schema " + p.filename().string() + " is missing: it is not in the schema folder " +
                         p.parent_path().string();
        return loaded;
    }
    // The schema document itself goes through the one hardened parse set-up.
    orvplat::XmlParseError why;
    // The document is kept in the entry, not in a local, because the compiled schema goes on
    // referring to it.
    loaded.doc.reset(orvplat::ParseXmlFile(path, orvplat::XmlParseOptions{}, &why).release());
    if (!loaded.doc) {
        loaded.failure = "the schema file " + path + " is damaged (" + why.Text() + ")";
        return loaded;
    }
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewDocParserCtxt(loaded.doc.get());
    if (!pc) {
        loaded.failure = "out of memory";
        return loaded;
    }
    // Has to outlive xmlSchemaParse, which writes to it through CollectFirst.
    std::string error;
    xmlSchemaSetParserStructuredErrors(pc, CollectFirst, &error);
    loaded.schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    // The parser may fail without reporting an error, and then "unreadable" stands in for the
    // message.
    if (!loaded.schema)
        loaded.failure = "the schema file " + path + " is damaged (" + (error.empty() ? "unreadable" : error) + ")";
    return loaded;
}

// The joined path is also the key of the cache. By the rules of std::filesystem::path an absolute
// schemaFile replaces the folder instead of being appended to it.
Status SchemaSet::Validate(xmlDoc* doc, const std::string& schemaFile)
{
    return ValidateWith(doc, (std::filesystem::path(m_folder) / schemaFile).string());
}

// Holds the lock through loading and validation, so calls on one set run one after another, and
// the entry that loaded refers to cannot be erased by another thread while it is in use.
Status SchemaSet::ValidateWith(xmlDoc* doc, const std::string& schemaPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Loaded& loaded = Load(schemaPath);
    if (!loaded.schema) {
        // Not kept: a schema put in place (or repaired) later is taken.
        Status s = Status::Fail(XML_E_NOSCHEMA, loaded.failure);
        // The status has to be built before this: loaded refers to the entry being erased, and its
        // failure text goes with it.
        m_schemas.erase(schemaPath);
        return s;
    }
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(loaded.schema);
    if (!vc)
        return Status::Fail(E_OUTOFMEMORY, "out of memory");
    std::string error;
    xmlSchemaSetValidStructuredErrors(vc, CollectFirst, &error);
    // Zero means valid. A positive value is a validation error and a negative one an internal
    // failure of libxml2; both are reported below as a broken schema rule.
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    if (rc == 0)
        return {};
    return Status::Fail(XML_E_SCHEMA, "the document breaks its schema " +
                                          std::filesystem::path(schemaPath).filename().string() + " (" +
                                          (error.empty() ? "validation failed" : error) + ")");
}

// A non-empty ORVFDT_SCHEMA_DIR wins over the installed folder. The variable is read at each call,
// but DefaultSettings keeps the result of its first call, so documents on the default settings do
// not see a later change.
std::string DefaultSchemaFolder()
{
    if (const char* env = std::getenv("ORVFDT_SCHEMA_DIR"); env && *env)
        return env;
    // Product data installed beside the framework module, wherever the installation is.
    const HINSTANCE framework = orvplat::ModuleFromAddress(reinterpret_cast<const void*>(&DefaultSchemaFolder));
    return orvplat::ModuleFolder(framework) + "/" + kSchemaFolderName;
}

// Gives callers with the same folder the same set, so a schema is compiled once for all of them.
// The map keeps a reference, so a set lives until the process ends. Folders are compared as text:
// "a" and "a/" make two sets.
std::shared_ptr<SchemaSet> SchemasOf(const std::string& folder)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<SchemaSet>> sets;
    std::lock_guard<std::mutex> lock(mutex);
    // For a new folder this inserts a null pointer, which is then filled through the reference
    // while the lock is held.
    auto& set = sets[folder];
    if (!set)
        set = std::make_shared<SchemaSet>(folder);
    return set;
}

// An empty schemaFolder means the default folder; the schemas come from the shared sets, so
// building settings often does not compile them again.
std::shared_ptr<Settings> MakeSettings(const XMLManagerOptions& options)
{
    auto s = std::make_shared<Settings>();
    s->limits = options.limits;
    s->validateOutput = options.validateOutput;
    s->schemas = SchemasOf(options.schemaFolder.empty() ? DefaultSchemaFolder() : options.schemaFolder);
    s->hartBus = options.busCategory;
    return s;
}

// Built once, at the first call, and then shared: documents created without settings of their own
// point to this same object.
std::shared_ptr<Settings> DefaultSettings()
{
    static const std::shared_ptr<Settings> settings = MakeSettings(XMLManagerOptions{});
    return settings;
}

// ---- document ------------------------------------------------------------------------------------

Document::Document(const Kind& kind, std::shared_ptr<Settings> settings) : m_kind(&kind), m_settings(std::move(settings))
{
    // Replaces a null pointer at once, because Load, Save and ValidateDoc use m_settings without a
    // check.
    if (!m_settings)
        m_settings = DefaultSettings();
    if (!kind.startEmpty && !kind.contents.empty())
        Begin(kind.contents.front());
}

// Keeps a pointer to kind, so kind must outlive the document. The held tree is dropped even when
// the kind is the same as before, and node pointers into it become invalid.
void Document::SetKind(const Kind& kind)
{
    m_kind = &kind;
    Clear();
    if (!kind.startEmpty && !kind.contents.empty())
        Begin(kind.contents.front());
}

// The content is the first element below the root; text and comments before it are skipped. Null
// means no document, or a root without elements.
xmlNode* Document::Content() const
{
    xmlNode* root = m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr;
    return root ? FirstElement(root) : nullptr;
}

std::string Document::ContentName() const
{
    xmlNode* c = Content();
    return c ? reinterpret_cast<const char*>(c->name) : std::string();
}

// Starts a new tree with one root and one content element, and returns the latter for filling. The
// former tree is freed, so nodes taken from it must not be used afterwards.
xmlNode* Document::Begin(const char* name)
{
    DocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST kRoot, nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // Must come before AddElement, which gives a child the namespace its parent has at that
    // moment.
    xmlSetNs(root, xmlNewNs(root, BAD_CAST m_kind->ns, nullptr));
    xmlNode* content = AddElement(root, name);
    // Only the owning pointer moves here, not the nodes, so content stays valid after the document
    // has taken the tree.
    Replace(std::move(doc));
    return content;
}

// Keeps the content when it already has this name, with all it holds. A different name does not
// add a second element: Begin throws the whole tree away and starts again.
xmlNode* Document::Ensure(const char* name)
{
    xmlNode* c = Content();
    if (c && xmlStrEqual(c->name, BAD_CAST name))
        return c;
    return Begin(name);
}

void Document::Clear() { Replace(nullptr); }

// The counter goes up even when doc is null. An allocator may place a new tree where the old one
// was, so comparing node addresses alone would not show the change; NamedElements compares this
// number as well.
void Document::Replace(DocPtr doc)
{
    m_doc = std::move(doc);
    ++m_generation;
}

// Expects a document with a root element, since root is read without a check. A kind with a root
// name of its own is tested on that root only. The other kinds need the common root with exactly
// one element below it, whose name is in contents.
Status Document::CheckShape(xmlDoc* doc) const
{
    xmlNode* root = xmlDocGetRootElement(doc);
    // A root without a namespace is compared as the empty text, so it fails for a kind that has
    // one.
    const char* ns = root->ns ? reinterpret_cast<const char*>(root->ns->href) : "";
    auto found = [&](xmlNode* n) {
        const char* nns = n->ns ? reinterpret_cast<const char*>(n->ns->href) : "";
        return std::string("<") + reinterpret_cast<const char*>(n->name) + "> in namespace \"" + nns + "\"";
    };
    const char* rootName = m_kind->root ? m_kind->root : kRoot;
    if (!xmlStrEqual(root->name, BAD_CAST rootName) || std::string_view(ns) != m_kind->ns)
        return Status::Fail(XML_E_WRONGDOCUMENT, std::string("expected the root element <") + rootName +
                                                     "> in namespace \"" + m_kind->ns + "\", found " + found(root));
    if (m_kind->root)
        return {};
    xmlNode* content = FirstElement(root);
    if (!content)
        return Status::Fail(XML_E_WRONGDOCUMENT, "the root element <FDT> holds no content");
    if (NextElement(content))
        return Status::Fail(XML_E_WRONGDOCUMENT, "the root element <FDT> holds more than one element");
    // The name alone is not enough: IsElement also wants the content in the namespace of the kind.
    for (const char* allowed : m_kind->contents)
        if (IsElement(content, m_kind->ns, allowed))
            return {};
    std::string list;
    for (const char* allowed : m_kind->contents)
        list += (list.empty() ? "<" : ", <") + std::string(allowed) + ">";
    return Status::Fail(XML_E_WRONGDOCUMENT, "expected " + list + " below <FDT>, found " + found(content));
}

// Works on a local tree and touches m_doc only at the end, so a text that is refused leaves the
// document as it was, apart from m_error. Node pointers into the old tree stay valid after a
// failure, but not after a success.
Status Document::Load(std::string_view text, Encoding encoding)
{
    Status s;
    DocPtr doc = Parse(text, m_settings->limits, s, encoding);
    if (doc)
        s = CheckShape(doc.get());
    // When Parse returns null it has set a failure in s, so ValidateDoc is never reached without a
    // document.
    if (s.ok())
        s = ValidateDoc(doc.get());
    if (!s.ok()) {
        Fail(s);
        return s;
    }
    Replace(std::move(doc));
    m_error.clear();
    return s;
}

Status Document::Load(BSTR text)
{
    // Every UTF-16 unit takes at least one UTF-8 byte: refuse huge texts before converting.
    if (SysStringLen(text) > m_settings->limits.maxBytes) {
        Status s = Status::Fail(XML_E_TOOLARGE, "the text has " + std::to_string(SysStringLen(text)) +
                                                    " characters, more than the limit of " +
                                                    std::to_string(m_settings->limits.maxBytes) + " bytes");
        Fail(s);
        return s;
    }
    // The test above is only a lower bound, and Parse applies the limit again to the converted
    // bytes. With a limit of 1000, 600 letters of two UTF-8 bytes each pass the first test but
    // come to 1200 bytes here.
    return Load(Utf8(text));
}

// A schema path set on the document goes before the schema of its kind, and is used as it stands,
// without the schema folder.
Status Document::ValidateDoc(xmlDoc* doc) const
{
    if (!m_schemaPath.empty())
        return m_settings->schemas->ValidateWith(doc, m_schemaPath);
    if (!m_kind->schema)
        return {};  // a product file given as text: its reader checks what it reads
    return m_settings->schemas->Validate(doc, m_kind->schema);
}

// Returns the failure without recording it in m_error; Save does that for itself by calling Fail.
Status Document::Validate()
{
    if (!m_doc)
        return Status::Fail(XML_E_WRONGDOCUMENT, "the document holds nothing");
    return ValidateDoc(m_doc.get());
}

// The text is emptied first, so a failed save never leaves an earlier result in it. A document
// that holds nothing is no failure here: it gives success and an empty text, whereas Validate
// refuses it.
Status Document::Save(std::string& text)
{
    text.clear();
    if (!m_doc)
        return {};
    if (m_settings->validateOutput) {
        Status s = Validate();
        if (!s.ok()) {
            Fail(s);
            return s;
        }
    }
    text = Serialize(m_doc.get());
    return {};
}

// Puts the title of the kind before the reason and returns the code of the status, so a COM method
// can record and return a failure in one step.
HRESULT Document::Fail(const Status& s)
{
    m_error = std::string(m_kind->title) + ": " + s.text;
    return s.hr;
}

// The call itself counts as successful and returns S_OK; the caller learns of the refusal from
// VARIANT_FALSE and finds the reason in m_error. A null result pointer is allowed.
HRESULT Document::Refuse(VARIANT_BOOL* result, std::string text)
{
    m_error = std::string(m_kind->title) + ": " + text;
    if (result)
        *result = VARIANT_FALSE;
    return S_OK;
}

// Leaves m_error alone, so a reason recorded just before, by Expect or Load for example, is not
// overwritten.
HRESULT Document::Refused(VARIANT_BOOL* result)
{
    if (result)
        *result = VARIANT_FALSE;
    return S_OK;
}

// Clears the error as well, so m_error does not go on describing an earlier call.
HRESULT Document::Accept(VARIANT_BOOL* result)
{
    m_error.clear();
    if (result)
        *result = VARIANT_TRUE;
    return S_OK;
}

// Returns the content only if it has the wanted name. Otherwise it changes nothing in the tree,
// unlike Ensure, and records what the document holds instead, "nothing" included.
xmlNode* Document::Expect(const char* name)
{
    xmlNode* c = Content();
    if (c && xmlStrEqual(c->name, BAD_CAST name))
        return c;
    m_error = std::string(m_kind->title) + ": it holds " +
              (c ? "a " + std::string(reinterpret_cast<const char*>(c->name)) : std::string("nothing")) +
              ", not a " + name;
    return nullptr;
}

// ---- tree helpers ------------------------------------------------------------------------------------

xmlNode* FirstElement(xmlNode* parent, const char* name)
{
    // Looks at direct children only and compares names without their namespace; a null name
    // accepts the first element of whatever name. A null parent gives null, so calls can be
    // chained.
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(n->name, BAD_CAST name)))
            return n;
    return nullptr;
}

// Reads node->next, so node must still be in the tree: a loop that removes elements has to fetch
// the next one before removing the current one, or walk the result of Elements.
xmlNode* NextElement(xmlNode* node, const char* name)
{
    for (xmlNode* n = node ? node->next : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(n->name, BAD_CAST name)))
            return n;
    return nullptr;
}

// Collects the pointers up front, so the caller may unlink elements while going through the
// result.
std::vector<xmlNode*> Elements(xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> out;
    for (xmlNode* n = FirstElement(parent, name); n; n = NextElement(n, name))
        out.push_back(n);
    return out;
}

// The child takes the namespace of its parent, which IsElement and schema validation depend on.
// The parent must not be null.
xmlNode* AddElement(xmlNode* parent, const char* name)
{
    return xmlNewChild(parent, parent->ns, BAD_CAST name, nullptr);
}

void RemoveElement(xmlNode* node)
{
    if (!node)
        return;
    // xmlFreeNode frees the node and its subtree but does not take it out of its parent, which
    // would be left pointing at freed memory without this line. The generation of the document
    // does not change, as it counts replaced trees only.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Rebuilds the order and the index only when the document, its generation or the list element
// differs from the last call. Otherwise it returns at once, which keeps repeated look-ups cheap,
// and Append keeps both containers up to date in between.
void NamedElements::Sync(const Document& doc, xmlNode* list)
{
    if (m_doc == &doc && m_generation == doc.Generation() && m_list == list)
        return;
    m_doc = &doc;
    m_generation = doc.Generation();
    m_list = list;
    m_order.clear();
    m_byKey.clear();
    for (xmlNode* e = FirstElement(list, m_element); e; e = NextElement(e, m_element)) {
        m_order.push_back(e);
        // With equal keys the last element wins: for the keys a, b, a the order holds three
        // elements and Find("a") returns the third.
        m_byKey[AttrOr(e, m_key)] = e;
    }
}

xmlNode* NamedElements::Find(const std::string& key) const
{
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
}

// Needs an earlier Sync, which sets m_list. It does not look for the key first: appending one that
// exists adds a second element, and Find returns the new one from then on.
xmlNode* NamedElements::Append(const std::string& key)
{
    xmlNode* e = AddElement(m_list, m_element);
    SetAttr(e, m_key, key);
    m_order.push_back(e);
    m_byKey[key] = e;
    return e;
}

// Stricter than FirstElement, since the namespace has to match too; an element without a namespace
// never matches.
bool IsElement(xmlNode* node, const char* ns, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns &&
           xmlStrEqual(node->ns->href, BAD_CAST ns);
}

void SetAttr(xmlNode* node, const char* name, std::string_view value)
{
    // A string_view need not end in a zero byte, which xmlSetProp relies on, hence the copy. An
    // existing attribute of that name gets the new value.
    const std::string v(value);
    xmlSetProp(node, BAD_CAST name, BAD_CAST v.c_str());
}

void SetAttrInt(xmlNode* node, const char* name, long long value) { SetAttr(node, name, std::to_string(value)); }
// Writes the words "true" and "false"; AttrBool reads those and also "1" and "0".
void SetAttrBool(xmlNode* node, const char* name, bool value) { SetAttr(node, name, value ? "true" : "false"); }
// A null BSTR converts to an empty string, so the attribute is then present and empty, not
// removed.
void SetAttrBstr(xmlNode* node, const char* name, BSTR value)
{
    const std::string v = Utf8(value);
    xmlSetProp(node, BAD_CAST name, BAD_CAST v.c_str());
}
void RemoveAttr(xmlNode* node, const char* name) { xmlUnsetProp(node, BAD_CAST name); }
bool HasAttr(xmlNode* node, const char* name) { return node && xmlHasProp(node, BAD_CAST name) != nullptr; }

// An absent attribute gives no value, and an empty one gives an empty string, so callers can tell
// them apart.
std::optional<std::string> Attr(xmlNode* node, const char* name)
{
    if (!node)
        return std::nullopt;
    xmlChar* v = xmlGetNoNsProp(node, BAD_CAST name);
    if (!v)
        return std::nullopt;
    std::string out(reinterpret_cast<const char*>(v));
    // xmlGetNoNsProp returns a copy that belongs to the caller.
    xmlFree(v);
    return out;
}

std::string AttrOr(xmlNode* node, const char* name, std::string_view fallback)
{
    auto v = Attr(node, name);
    return v ? *v : std::string(fallback);
}

// Does the same as Put with AttrOr, but for the usual case it spares the copy libxml2 would make
// and the std::string after it.
void PutAttr(BSTR* out, xmlNode* node, const char* name)
{
    // xmlHasNsProp can also answer with an attribute declaration from a DTD, which is laid out
    // differently; the type test below keeps that from being read as an attribute.
    xmlAttr* a = node ? xmlHasNsProp(node, BAD_CAST name, nullptr) : nullptr;
    // An attribute's value is one text node (entities are never kept as references): read in place.
    if (a && a->type == XML_ATTRIBUTE_NODE && a->children && a->children->type == XML_TEXT_NODE &&
        !a->children->next) {
        Put(out, reinterpret_cast<const char*>(a->children->content));
        return;
    }
    // Reached when the attribute is absent, has no text node, or has its value spread over several
    // nodes.
    Put(out, AttrOr(node, name));
}

// Both bounds are included: with 0 and 255, "255" is returned and "256" gives nothing. An absent
// attribute, a text that is no number and one out of range look alike to the caller; HasAttr can
// tell the first apart.
std::optional<long long> AttrInt(xmlNode* node, const char* name, long long lo, long long hi)
{
    auto v = Attr(node, name);
    if (!v)
        return std::nullopt;
    auto n = ParseInteger(*v);
    if (!n || *n < lo || *n > hi)
        return std::nullopt;
    return n;
}

// Compares exactly, so "True" or a text with blanks gives no value, just as an absent attribute
// does.
std::optional<bool> AttrBool(xmlNode* node, const char* name)
{
    auto v = Attr(node, name);
    if (!v)
        return std::nullopt;
    if (*v == "true" || *v == "1")
        return true;
    if (*v == "false" || *v == "0")
        return false;
    return std::nullopt;
}

// ---- values ---------------------------------------------------------------------------------------

// Document texts are nearly always ASCII: those convert unit for unit, the rest through the
// platform's conversion.
std::string Utf8(BSTR s)
{
    const UINT n = s ? SysStringLen(s) : 0;
    std::string out(n, '\0');
    for (UINT i = 0; i < n; ++i) {
        // Units below 0x80 have the same value as a single UTF-8 byte. At the first larger one the
        // part copied so far is dropped and the whole string is converted.
        if (s[i] >= 0x80)
            return orvplat::Utf8FromBstr(s);
        out[i] = static_cast<char>(s[i]);
    }
    return out;
}

// The caller owns the result and frees it with SysFreeString. Null means that memory ran out; an
// empty text gives an empty BSTR, not null.
BSTR Bstr(std::string_view utf8)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // for ASCII.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return orvplat::BstrFromUtf8(utf8);
    // A null source makes SysAllocStringLen reserve the characters and set the terminating zero,
    // but leave the content to be filled in below.
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(utf8.size()));
    if (out)
        for (size_t i = 0; i < utf8.size(); ++i)
            out[i] = static_cast<OLECHAR>(utf8[i]);
    return out;
}

// Frees what *out held, so it must be null or a valid BSTR on entry, never uninitialised.
void Put(BSTR* out, std::string_view utf8)
{
    SysFreeString(*out);
    *out = Bstr(utf8);
}

// VariantClear releases the old content first, so the VARIANT must have been initialised; the same
// goes for PutInt and PutBool.
void Put(VARIANT* out, std::string_view utf8)
{
    VariantClear(out);
    out->vt = VT_BSTR;
    out->bstrVal = Bstr(utf8);
}

void PutInt(VARIANT* out, LONG value)
{
    VariantClear(out);
    out->vt = VT_I4;
    out->lVal = value;
}

void PutBool(VARIANT* out, bool value)
{
    VariantClear(out);
    out->vt = VT_BOOL;
    out->boolVal = Vb(value);
}

// Accepts an optional sign and then digits to the end of the text; blanks or other trailing
// characters make the whole text invalid. At most 24 characters are taken, sign and leading zeros
// included.
std::optional<long long> ParseInteger(std::string_view t)
{
    if (t.empty() || t.size() > 24)
        return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    const int base = orvplat::NumberBase(t, i);
    // A sign without a digit ends here: for "-" i is 1 and so is the size.
    if (i >= t.size())
        return std::nullopt;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        const int d = orvplat::DigitValue(t[i], base);
        if (d < 0)
            return std::nullopt;
        // Tests before multiplying, because an unsigned overflow would wrap unnoticed. In base 10
        // v may be 1844674407370955161 when the next digit is 5, which gives exactly ULLONG_MAX;
        // with the digit 6 the bound drops to ...160 and the text is refused.
        if (v > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
            return std::nullopt;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    // The bound holds for the magnitude, before the sign is applied, so the negation below cannot
    // overflow. The smallest number returned is therefore -9223372036854775807.
    if (v > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    const long long s = static_cast<long long>(v);
    return negative ? -s : s;
}

// Automation passes an optional argument that was left out as VT_ERROR with DISP_E_PARAMNOTFOUND.
// VT_NULL does not count as missing.
bool IsMissing(const VARIANT* v)
{
    return !v || v->vt == VT_EMPTY || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

// Writes out only when it returns ok, so a default the caller put there survives the other two
// results. "missing" is kept apart from "bad" so that an omitted argument need not be an error.
VariantInt IntegerOf(const VARIANT* in, long long& out)
{
    if (IsMissing(in))
        return VariantInt::missing;
    VARIANT v;
    VariantInit(&v);
    // Resolves VT_BYREF, so the switch has to deal with plain values only, and makes a copy that
    // VariantClear releases at the end.
    if (FAILED(VariantCopyInd(&v, in)))
        return VariantInt::bad;
    VariantInt r = VariantInt::ok;
    switch (v.vt) {
    case VT_I1: out = v.cVal; break;
    case VT_UI1: out = v.bVal; break;
    case VT_I2: out = v.iVal; break;
    case VT_UI2: out = v.uiVal; break;
    case VT_I4: case VT_INT: out = v.lVal; break;
    case VT_UI4: case VT_UINT: out = v.ulVal; break;
    case VT_I8: out = v.llVal; break;
    case VT_UI8:
        // An unsigned value above LLONG_MAX would turn negative in the cast, so it is refused.
        if (v.ullVal > static_cast<unsigned long long>(LLONG_MAX))
            r = VariantInt::bad;
        else
            out = static_cast<long long>(v.ullVal);
        break;
    case VT_R4:
    // Fractions are refused, not rounded: 2.5 becomes 2 in the cast and no longer compares equal,
    // while 2.0 gives 2.
    case VT_R8: {
        const double d = v.vt == VT_R4 ? v.fltVal : v.dblVal;
        if (d != static_cast<double>(static_cast<long long>(d)) || d > 9.2e18 || d < -9.2e18)
            r = VariantInt::bad;
        else
            out = static_cast<long long>(d);
        break;
    }
    case VT_BSTR: {
        auto n = ParseInteger(Utf8(v.bstrVal));
        if (n)
            out = *n;
        else
            r = VariantInt::bad;
        break;
    }
    // VT_BOOL ends here too, which is why BoolOf handles it before calling IntegerOf.
    default: r = VariantInt::bad;
    }
    VariantClear(&v);
    return r;
}

// A missing value and one that cannot be read both give nothing. Numbers count as true unless they
// are zero, but text must be one of four exact words: the number 2 is true, the text "2" gives
// nothing.
std::optional<bool> BoolOf(const VARIANT* in)
{
    if (IsMissing(in))
        return std::nullopt;
    VARIANT v;
    VariantInit(&v);
    std::optional<bool> out;
    if (SUCCEEDED(VariantCopyInd(&v, in))) {
        if (v.vt == VT_BSTR) {
            const std::string t = Utf8(v.bstrVal);
            if (t == "true" || t == "1")
                out = true;
            else if (t == "false" || t == "0")
                out = false;
        } else {
            long long n = 0;
            if (v.vt == VT_BOOL)
                out = v.boolVal != VARIANT_FALSE;
            else if (IntegerOf(&v, n) == VariantInt::ok)
                out = n != 0;
        }
    }
    VariantClear(&v);
    return out;
}

std::optional<std::string> TextOf(const VARIANT* in)
{
    if (IsMissing(in))
        return std::nullopt;
    VARIANT v;
    VariantInit(&v);
    std::optional<std::string> out;
    // Converts in place, which VariantChangeType allows, so there is just one VARIANT to clear
    // afterwards, whichever step failed.
    if (SUCCEEDED(VariantCopyInd(&v, in)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)))
        out = Utf8(v.bstrVal);
    VariantClear(&v);
    return out;
}

// Gives two upper-case digits per byte with a blank between bytes: 1 and 175 become "01 AF".
// ParseHexBytes reads this form back.
std::string HexBytes(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text)
{
    std::vector<uint8_t> out;
    // Holds the first digit of a pair, or -1 between two bytes. A blank is accepted only in the
    // latter state, so "1A 2B" and "1A2B" both give two bytes, while "1 A" is refused.
    int high = -1;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c == ' ' && high < 0)
            continue;
        else
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            // For "1A" high is 1 and d is 10, which gives 16 + 10 = 26.
            out.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    // An odd number of digits leaves one without a partner, and "ABC" is refused rather than cut
    // to one byte.
    if (high >= 0)
        return std::nullopt;
    return out;
}

// A null array counts as no bytes and succeeds. Otherwise it must have one dimension and 8-bit
// elements; signed ones are taken over bit for bit. Since out is emptied first, it is empty
// whenever the result is false.
bool BytesOf(SAFEARRAY* array, std::vector<uint8_t>& out)
{
    out.clear();
    if (!array)
        return true;
    VARTYPE vt = VT_EMPTY;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || (vt != VT_UI1 && vt != VT_I1))
        return false;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    // The data pointer addresses the first element whatever the lower bound is, so only the count
    // is needed.
    out.assign(p, p + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return true;
}

// Destroys the array *out held, so it must be null or valid on entry; if the new one cannot be
// made, it is left null. No bytes give an array of length zero, not a null pointer.
HRESULT PutBytes(SAFEARRAY** out, std::span<const uint8_t> bytes)
{
    if (*out) {
        SafeArrayDestroy(*out);
        *out = nullptr;
    }
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!a)
        return E_OUTOFMEMORY;
    if (!bytes.empty()) {
        void* data = nullptr;
        SafeArrayAccessData(a, &data);
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(data));
        SafeArrayUnaccessData(a);
    }
    *out = a;
    return S_OK;
}

HRESULT PutStrings(SAFEARRAY** out, const std::vector<std::string>& texts)
{
    if (*out) {
        SafeArrayDestroy(*out);
        *out = nullptr;
    }
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    if (!a)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < texts.size(); ++i) {
        LONG index = static_cast<LONG>(i);
        BSTR s = Bstr(texts[i]);
        SafeArrayPutElement(a, &index, s);
        // SafeArrayPutElement stores a copy of the string, so this one still has to be freed here.
        SysFreeString(s);
    }
    *out = a;
    return S_OK;
}

// Treats a null array as an empty list, as BytesOf does. If reading an element fails, out keeps
// the strings read up to then, so it counts only when the result is true.
bool StringsOf(SAFEARRAY* array, std::vector<std::string>& out)
{
    out.clear();
    if (!array)
        return true;
    VARTYPE vt = VT_EMPTY;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_BSTR)
        return false;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(array, 1, &lo);
    SafeArrayGetUBound(array, 1, &hi);
    // The upper bound is inclusive, and an empty array has it one below the lower bound, so the
    // loop does not run. Arrays that do not start at 0 are handled as well.
    for (LONG i = lo; i <= hi; ++i) {
        BSTR s = nullptr;
        if (FAILED(SafeArrayGetElement(array, &i, &s)))
            return false;
        out.push_back(Utf8(s));
        // SafeArrayGetElement hands out a copy of the string, which the caller must free.
        SysFreeString(s);
    }
    return true;
}

// A DATE carries no time zone, so none is written, unlike in NowText. Fractions of a second are
// lost.
std::string DateTimeText(DATE d)
{
    SYSTEMTIME st{};
    // A value outside the range of DATE is written as the moment that DATE 0 stands for.
    if (!VariantTimeToSystemTime(d, &st))
        return "1899-12-30T00:00:00";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return buf;
}

// The date part is four digits, a dash, two digits, a dash and two digits, which makes 10
// characters.
std::string DateText(DATE d) { return DateTimeText(d).substr(0, 10); }

std::optional<DATE> ParseDateTime(std::string_view text)
{
    unsigned y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
    const std::string t(text);
    int n = std::sscanf(t.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u", &y, &mo, &da, &h, &mi, &s);
    // sscanf returns how many fields it read. Three is a date alone, whose time stays at midnight;
    // six is date and time. "2024-05-17T10:30" gives five and is refused.
    if (n != 3 && n != 6)
        return std::nullopt;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(da);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    DATE d = 0;
    if (!SystemTimeToVariantTime(&st, &d))
        return std::nullopt;
    return d;
}

// GetSystemTime delivers UTC, which the trailing Z states.
std::string NowText()
{
    SYSTEMTIME st{};
    GetSystemTime(&st);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return buf;
}

// ---- enumerations --------------------------------------------------------------------------------------

const char* NameOf(EnumTable table, LONG value)
{
    // Returns null for a value that is not in the table, so the result must be tested before it is
    // used as text.
    for (const EnumName& e : table)
        if (e.value == value)
            return e.name;
    return nullptr;
}

// The name must match exactly, including case.
std::optional<LONG> ValueOf(EnumTable table, std::string_view name)
{
    for (const EnumName& e : table)
        if (name == e.name)
            return e.value;
    return std::nullopt;
}

// A value without a name leaves the node untouched and gives false, so no number or empty text
// gets into the document.
bool SetAttrEnum(xmlNode* node, const char* name, EnumTable table, LONG value)
{
    const char* text = NameOf(table, value);
    if (!text)
        return false;
    SetAttr(node, name, text);
    return true;
}

// An absent attribute and a name the table does not know both give nothing.
std::optional<LONG> AttrEnum(xmlNode* node, const char* name, EnumTable table)
{
    auto v = Attr(node, name);
    return v ? ValueOf(table, *v) : std::nullopt;
}

namespace {

// The text is the spelling of the enumerator itself: ORV_ENUM(fdtCEbusy) gives the pair fdtCEbusy
// and "fdtCEbusy". Renaming an enumerator therefore changes the text that is read and written.
#define ORV_ENUM(x) {x, #x}

const EnumName kCommunicationErrorNames[] = {
    ORV_ENUM(fdtCEabort), ORV_ENUM(fdtCEbusy), ORV_ENUM(fdtCEinvalidCommunicationReference),
    ORV_ENUM(fdtCEnoConnection), ORV_ENUM(fdtCEnoParallelServices), ORV_ENUM(fdtCEnoPendingRequest),
    ORV_ENUM(fdtCEunknownError), ORV_ENUM(fdtCEtimeout), ORV_ENUM(fdtCEdtmSpecific),
    ORV_ENUM(fdtCEnotSupportedFeature),
};
const EnumName kStatusFlagNames[] = {
    ORV_ENUM(fdtStatusOk), ORV_ENUM(fdtStatusError), ORV_ENUM(fdtStatusWarning), ORV_ENUM(fdtStatusInvalid),
};
const EnumName kApplicationIdNames[] = {
    ORV_ENUM(fdtnoAppIdSelected), ORV_ENUM(fdtOfflineParameterize), ORV_ENUM(fdtOnlineParameterize),
    ORV_ENUM(fdtDiagnosis), ORV_ENUM(fdtManagement), ORV_ENUM(fdtObserve), ORV_ENUM(fdtForce),
    ORV_ENUM(fdtAssetManagement), ORV_ENUM(fdtAuditTrail), ORV_ENUM(fdtAdjustSetValue),
    ORV_ENUM(fdtConfiguration), ORV_ENUM(fdtOfflineCompare), ORV_ENUM(fdtOnlineCompare),
};
const EnumName kOperationPhaseNames[] = {
    ORV_ENUM(fdtnoOperationPhaseSelected), ORV_ENUM(fdtnotSupported), ORV_ENUM(fdtEngineering),
    ORV_ENUM(fdtCommissioning), ORV_ENUM(fdtRuntime),
};
const EnumName kUserLevelNames[] = {
    ORV_ENUM(fdtObserver), ORV_ENUM(fdtOperator), ORV_ENUM(fdtMaintenance), ORV_ENUM(fdtPlanningEngineer),
};
const EnumName kDataStorageTypeNames[] = {
    ORV_ENUM(DataEndInput), ORV_ENUM(DataReal), ORV_ENUM(DataReal2), ORV_ENUM(DataInt), ORV_ENUM(DataLong),
    ORV_ENUM(DataInt24), ORV_ENUM(PackedAc08), ORV_ENUM(PackedAc16), ORV_ENUM(PackedAc32), ORV_ENUM(DataByte1),
    ORV_ENUM(DataByte2), ORV_ENUM(DataByte3), ORV_ENUM(DataByte4), ORV_ENUM(DataByte5), ORV_ENUM(DataByte6),
    ORV_ENUM(DataByte7), ORV_ENUM(DataByte8), ORV_ENUM(DataByte9), ORV_ENUM(DataByte10), ORV_ENUM(DataByte12),
    ORV_ENUM(DataByte14), ORV_ENUM(DataByte16), ORV_ENUM(DataByte18), ORV_ENUM(DataByte20), ORV_ENUM(DataByte24),
    ORV_ENUM(DataByte25), ORV_ENUM(DataByte28), ORV_ENUM(DataByte32), ORV_ENUM(DataByte48), ORV_ENUM(DataByte52),
    ORV_ENUM(DataByte128), ORV_ENUM(DataNOBYTE), ORV_ENUM(DataChar6), ORV_ENUM(DataChar8), ORV_ENUM(DataChar9),
    ORV_ENUM(DataChar12), ORV_ENUM(DataChar14), ORV_ENUM(DataChar16), ORV_ENUM(DataChar32), ORV_ENUM(DataChar96),
    ORV_ENUM(Ascii07), ORV_ENUM(Ascii09), ORV_ENUM(DataDate1), ORV_ENUM(NullByte), ORV_ENUM(dtI1), ORV_ENUM(dtI2),
    ORV_ENUM(dtI3), ORV_ENUM(dtI4), ORV_ENUM(dtUi1), ORV_ENUM(dtUi2), ORV_ENUM(dtUi3), ORV_ENUM(dtUi4),
    ORV_ENUM(dtR4), ORV_ENUM(dtEnumeration), ORV_ENUM(dtBoolean), ORV_ENUM(dtString), ORV_ENUM(dtBinhex),
    ORV_ENUM(dtDate), ORV_ENUM(dtUuid), ORV_ENUM(dtUri),
};
const EnumName kNavigationIconNames[] = {
    ORV_ENUM(iconEmpty), ORV_ENUM(iconHART), ORV_ENUM(iconORVCOM), ORV_ENUM(iconCalibrate),
    ORV_ENUM(iconConfiguration), ORV_ENUM(iconDocumentation), ORV_ENUM(iconParameterlist),
    ORV_ENUM(iconParameterTreeviewer), ORV_ENUM(iconDeviceStatus), ORV_ENUM(iconTrendviewer),
    ORV_ENUM(iconOnlinedata), ORV_ENUM(iconPressure), ORV_ENUM(iconModem), ORV_ENUM(iconDiagnosis),
    ORV_ENUM(iconFFH1), ORV_ENUM(iconFFHSE),
};
const EnumName kFFDeviceTypeNames[] = {
    ORV_ENUM(linkingDevice), ORV_ENUM(ioGateway), ORV_ENUM(hseFieldDevice), ORV_ENUM(h1Device),
};
const EnumName kItemTypeNames[] = {ORV_ENUM(itemType_standard), ORV_ENUM(itemType_special)};
const EnumName kItemKindNames[] = {
    ORV_ENUM(itemKind_alarm), ORV_ENUM(itemKind_analogInput), ORV_ENUM(itemKind_analogOutput),
    ORV_ENUM(itemKind_computation), ORV_ENUM(itemKind_contained), ORV_ENUM(itemKind_correction),
    ORV_ENUM(itemKind_device), ORV_ENUM(itemKind_diagnostic), ORV_ENUM(itemKind_digitalInput),
    ORV_ENUM(itemKind_digitalOutput), ORV_ENUM(itemKind_discretInput), ORV_ENUM(itemKind_discreteOutput),
    ORV_ENUM(itemKind_dynamic), ORV_ENUM(itemKind_frequencyInput), ORV_ENUM(itemKind_frequencyOutput),
    ORV_ENUM(itemKind_input), ORV_ENUM(itemKind_local), ORV_ENUM(itemKind_localDisplay),
    ORV_ENUM(itemKind_operate), ORV_ENUM(itemKind_output), ORV_ENUM(itemKind_service), ORV_ENUM(itemKind_tune),
    ORV_ENUM(itemKind_others),
};
const EnumName kQualityBitNames[] = {
    ORV_ENUM(quality_bad), ORV_ENUM(quality_badconfigurationerror), ORV_ENUM(quality_badnotconnected),
    ORV_ENUM(quality_baddevicefailure), ORV_ENUM(quality_badsensorfailure), ORV_ENUM(quality_badlastknownvalue),
    ORV_ENUM(quality_badcommfailure), ORV_ENUM(quality_badoutofservice),
    ORV_ENUM(quality_badwaitingforinitialdata), ORV_ENUM(quality_uncertain),
    ORV_ENUM(quality_uncertainlastusablevalue), ORV_ENUM(quality_uncertainsensornotaccurate),
    ORV_ENUM(quality_uncertaineuexceeded), ORV_ENUM(quality_uncertainsubnormal), ORV_ENUM(quality_good),
    ORV_ENUM(quality_goodlocaloverride), ORV_ENUM(quality_undefined),
};
const EnumName kCommunicationContentNames[] = {
    ORV_ENUM(ConnectRequest), ORV_ENUM(ConnectResponse), ORV_ENUM(DisconnectRequest), ORV_ENUM(DisconnectResponse),
    ORV_ENUM(DataExchangeRequest), ORV_ENUM(DataExchangeResponse), ORV_ENUM(DataExchangeResponseCommStat),
    ORV_ENUM(CommError), ORV_ENUM(SequenceBegin), ORV_ENUM(SequenceEnd), ORV_ENUM(SequenceStart), ORV_ENUM(Abort),
    ORV_ENUM(FmsInitiateRequest), ORV_ENUM(FmsInitiateResponse), ORV_ENUM(FmsInitiateError), ORV_ENUM(FmsAbrt),
    ORV_ENUM(FmsAbortRequest), ORV_ENUM(FmsAbortIndication), ORV_ENUM(FmsStandardResponse),
    ORV_ENUM(FmsStatusRequest), ORV_ENUM(FmsStatusResponse), ORV_ENUM(FmsServiceError),
    ORV_ENUM(FmsServiceErrorOd), ORV_ENUM(FmsIdentifyRequest), ORV_ENUM(FmsIdentifyResponse),
    ORV_ENUM(FmsReadRequest), ORV_ENUM(FmsReadResponse), ORV_ENUM(FmsWriteRequest),
    ORV_ENUM(FmsDefineVariableListRequest), ORV_ENUM(FmsDefineVariableListResponse),
    ORV_ENUM(FmsDeleteVariableListRequest), ORV_ENUM(FmsGetOdRequestNamed), ORV_ENUM(FmsGetOdRequestIndexed),
    ORV_ENUM(FmsGetOdResponse), ORV_ENUM(FmsGenericInitiateDownloadSequenceRequest),
    ORV_ENUM(FmsGenericDownloadSegmentRequest), ORV_ENUM(FmsGenericTerminateDownloadSequenceRequest),
    ORV_ENUM(FmsGenericTerminateDownloadSequenceResponse), ORV_ENUM(SmStandardResponse),
    ORV_ENUM(SmSetPDTagRequest), ORV_ENUM(SmSetAddressRequest), ORV_ENUM(SmClearAddressRequest),
    ORV_ENUM(SmIdentifyRequest), ORV_ENUM(SmIdentifyResponse), ORV_ENUM(SmFindTagQueryReq),
    ORV_ENUM(SmFindTagQueryPD), ORV_ENUM(SmFindTagQueryVFD), ORV_ENUM(SmFindTagQueryFB),
    ORV_ENUM(SmFindTagReplyPD), ORV_ENUM(SmFindTagReplyVFD), ORV_ENUM(SmFindTagReplyFB), ORV_ENUM(ReadRequest),
    ORV_ENUM(ReadResponse), ORV_ENUM(WriteRequest), ORV_ENUM(WriteResponse),
};
const EnumName kConnectOptionNames[] = {ORV_ENUM(VCRSelector), ORV_ENUM(NMAAccess), ORV_ENUM(FBAPConnect)};
const EnumName kAbortIdentifierNames[] = {ORV_ENUM(FMSUSER), ORV_ENUM(FMS), ORV_ENUM(FAS), ORV_ENUM(DLL)};
const EnumName kGetOdRequestTypeNames[] = {
    ORV_ENUM(odIndex), ORV_ENUM(odVariable), ORV_ENUM(odVariableList), ORV_ENUM(odDomain),
    ORV_ENUM(odEvent), ORV_ENUM(odPi), ORV_ENUM(odStartIndex),
};

#undef ORV_ENUM

}  // namespace

// Each table is built from its whole array above, so a new enumerator needs just one more entry
// there.
const EnumTable kCommunicationErrors{kCommunicationErrorNames};
const EnumTable kStatusFlags{kStatusFlagNames};
const EnumTable kApplicationIds{kApplicationIdNames};
const EnumTable kOperationPhases{kOperationPhaseNames};
const EnumTable kUserLevels{kUserLevelNames};
const EnumTable kDataStorageTypes{kDataStorageTypeNames};
const EnumTable kNavigationIcons{kNavigationIconNames};
const EnumTable kFFDeviceTypes{kFFDeviceTypeNames};
const EnumTable kItemTypes{kItemTypeNames};
const EnumTable kItemKinds{kItemKindNames};
const EnumTable kQualityBits{kQualityBitNames};
const EnumTable kCommunicationContents{kCommunicationContentNames};
const EnumTable kConnectOptions{kConnectOptionNames};
const EnumTable kAbortIdentifiers{kAbortIdentifierNames};
const EnumTable kGetOdRequestTypes{kGetOdRequestTypeNames};

// ---- bus categories ------------------------------------------------------------------------------------

namespace {

struct BusInfo {
    BusCategory bc;
    // Serves as the protocol identifier when guid is null.
    const char* enumName;
    const char* guid;  // FDT bus-category identifier, when the category has one
    const char* name;
    const char* shortName;
};

// A category must have a row here to be known at all: without one ProtocolIdOf gives "bcUnknown",
// and BusCategoryOf does not return it even for its number. Searches take the first row that
// matches, so names should stay distinct between rows.
const BusInfo kBuses[] = {
    {bcOrvCOM, "bcOrvCOM", nullptr, "OrvCOM", "OrvCOM"},
    {bcHart, "bcHart", "{036D1498-387B-11D4-86E1-00E0987270B9}", "HART", "HART"},
    {bcFFH1, "bcFFH1", "{036D1691-387B-11D4-86E1-00E0987270B9}", "FOUNDATION Fieldbus H1", "FFH1"},
    {bcFFHSE, "bcFFHSE", nullptr, "FOUNDATION Fieldbus HSE", "FFHSE"},
    {bcFFSTDBLK, "bcFFSTDBLK", nullptr, "FOUNDATION Fieldbus standard blocks", "FFSTDBLK"},
    {bcPBDPV0, "bcPBDPV0", nullptr, "PROFIBUS DP-V0", "PBDPV0"},
    {bcPBDPV1, "bcPBDPV1", nullptr, "PROFIBUS DP-V1", "PBDPV1"},
    {bcBeamlink2, "bcBeamlink2", "{E0C4EF39-1CB7-4E15-8B6F-F4CD5E290F2D}", "Beamlink2", "Beamlink2"},
};

bool SameText(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal is given no end for b and would read past it if
    // it were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, which a signed char
               // above 0x7F would give; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const BusInfo* BusOf(BusCategory bc)
{
    for (const BusInfo& b : kBuses)
        if (b.bc == bc)
            return &b;
    return nullptr;
}

}  // namespace

// Prefers the GUID and falls back to the enumerator name: bcHart gives its GUID, bcPBDPV0 gives
// "bcPBDPV0". BusCategoryOf turns both forms back into the category.
std::string ProtocolIdOf(BusCategory bc)
{
    const BusInfo* b = BusOf(bc);
    if (!b)
        return "bcUnknown";
    return b->guid ? b->guid : b->enumName;
}

std::string ProtocolNameOf(BusCategory bc)
{
    const BusInfo* b = BusOf(bc);
    return b ? b->name : "unknown";
}

// Tries the text as a GUID, then as one of the three names in a row regardless of case, and last
// as a number.
BusCategory BusCategoryOf(std::string_view id)
{
    GUID g{};
    if (orvplat::ParseGuid(id, g)) {
        for (const BusInfo& b : kBuses) {
            GUID known{};
            // Comparing parsed GUIDs instead of text makes differences in letter case irrelevant.
            if (b.guid && orvplat::ParseGuid(b.guid, known) && IsEqualGUID(g, known))
                return b.bc;
        }
        // A well-formed GUID that is not in the table is final; it is not tried as a name or
        // number.
        return bcUnknown;
    }
    for (const BusInfo& b : kBuses)
        if (SameText(id, b.enumName) || SameText(id, b.name) || SameText(id, b.shortName))
            return b.bc;
    // The number counts only if a row has that category, so an arbitrary integer is not cast into
    // a category the table lacks.
    if (auto n = ParseInteger(id); n && BusOf(static_cast<BusCategory>(*n)))
        return static_cast<BusCategory>(*n);
    return bcUnknown;
}

}  // namespace OrvFDT::xml

// Inside the XML manager: safe parsing, the schema set, the document core every document
// object wraps, and the conversions between COM values and attribute texts.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/xml/xmlmanager.h"
#include "platform/com/oleauto.h"

struct _xmlSchema;

namespace OrvFDT::xml {

struct DocFree {
    void operator()(xmlDoc* d) const noexcept;
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The outcome of a step: S_OK, or a refusal code of xmlerrors.h with its text.
struct Status {
    HRESULT hr = S_OK;
    std::string text;
    bool ok() const { return SUCCEEDED(hr); }
    static Status Fail(HRESULT hr, std::string text) { return Status{hr, std::move(text)}; }
};

// How the bytes of a text are encoded: a text that came as a BSTR is UTF-8 whatever its
// declaration says; the bytes of a file are what their declaration (or byte-order mark) says.
enum class Encoding { utf8, declared };

// Parses a document with the platform's hardened set-up (platform/xml/xmlparse.h): no network,
// no DTD, no entity substitution, no XInclude, at most limits.maxBytes and limits.maxDepth.
DocPtr Parse(std::string_view text, const XmlLimits& limits, Status& status, Encoding encoding = Encoding::utf8);
// The text of a parsed document as UTF-8: the bytes themselves when they are UTF-8.
std::string Utf8Text(xmlDoc* doc, std::string_view bytes);

// Serializes without XML declaration (the text travels as a BSTR, which has no byte encoding).
std::string Serialize(xmlDoc* doc);
std::string SerializeNode(xmlNode* node);

// The schemas of one folder, each parsed on first use and kept (a schema that fails to load is
// tried again next time).
class SchemaSet {
public:
    explicit SchemaSet(std::string folder);
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;

    const std::string& Folder() const { return m_folder; }
    // S_OK when doc is valid against the named schema file of the folder.
    Status Validate(xmlDoc* doc, const std::string& schemaFile);
    // A schema of another folder (the product's device description).
    Status ValidateWith(xmlDoc* doc, const std::string& schemaPath);

private:
    struct Loaded {
        DocPtr doc;  // the schema's document, which the parsed schema refers to
        _xmlSchema* schema = nullptr;
        std::string failure;
    };
    Loaded& Load(const std::string& path);

    std::string m_folder;
    std::mutex m_mutex;
    std::map<std::string, Loaded> m_schemas;
};

// The folder of the FDT schemas beside an installed framework module.
inline constexpr const char* kSchemaFolderName = "schemas";
// <folder of the framework module>/schemas, unless ORVFDT_SCHEMA_DIR names another folder.
std::string DefaultSchemaFolder();
// One set per folder for the whole process.
std::shared_ptr<SchemaSet> SchemasOf(const std::string& folder);

// What a manager shares with its documents.
struct Settings {
    XmlLimits limits;
    bool validateOutput = false;
    std::shared_ptr<SchemaSet> schemas;
    BusCategory hartBus = bcHart;
    std::string vendor;
    std::string manufacturer;
    std::string systemTag;
};
std::shared_ptr<Settings> MakeSettings(const XMLManagerOptions& options);
// The settings of documents made without a manager.
std::shared_ptr<Settings> DefaultSettings();

// One kind of document: its namespace, its schema and the elements it may hold below the root
// element FDT (the first is the one a new document starts with, when it starts with one).
struct Kind {
    const char* title;  // for messages: "HART communication document"
    const char* ns;
    const char* schema;  // in the schema folder; null: see fileSchema
    std::vector<const char*> contents;
    bool startEmpty = false;  // communication documents hold nothing until built or loaded
    // A document whose root element is the one named (the product's own files), not FDT.
    const char* root = nullptr;
    // The schema of such a document, relative to the folder of the file it is loaded from.
    const char* fileSchema = nullptr;
};

inline constexpr const char* kRoot = "FDT";

// The tree of one document and its last refusal.
class Document {
public:
    Document(const Kind& kind, std::shared_ptr<Settings> settings);

    const Kind& kind() const { return *m_kind; }
    const Settings& settings() const { return *m_settings; }
    void SetSettings(std::shared_ptr<Settings> settings) { m_settings = std::move(settings); }
    void SetKind(const Kind& kind);  // before anything is built (HART or Beamlink2)

    xmlDoc* doc() const { return m_doc.get(); }
    // Changes whenever the tree is replaced (built anew, loaded, cleared), so that what is kept
    // about a tree (NamedElements) knows it is stale.
    uint64_t Generation() const { return m_generation; }
    // The element below the root, or null.
    xmlNode* Content() const;
    std::string ContentName() const;
    // Replaces the document by <FDT><name/></FDT> and answers the new element.
    xmlNode* Begin(const char* name);
    // The content element when it is named so, else a new document with it.
    xmlNode* Ensure(const char* name);
    void Clear();

    // Takes in a text; on a refusal the document keeps what it held.
    Status Load(std::string_view text, Encoding encoding = Encoding::utf8);
    Status Load(BSTR text);
    // Validates (when the settings ask) and serializes; "" for a document that holds nothing.
    Status Save(std::string& text);
    Status Validate();
    // The schema of a document loaded from a file (Kind::fileSchema beside the file).
    void SetSchemaPath(std::string path) { m_schemaPath = std::move(path); }

    const std::string& Error() const { return m_error; }
    HRESULT Fail(const Status& s);
    HRESULT Fail(HRESULT hr, std::string text) { return Fail(Status::Fail(hr, std::move(text))); }
    // A member whose result flag says false, with the reason recorded: S_OK.
    HRESULT Refuse(VARIANT_BOOL* result, std::string text);
    HRESULT Accept(VARIANT_BOOL* result);
    // Result false with the reason already recorded (by Expect): S_OK.
    HRESULT Refused(VARIANT_BOOL* result);
    void SetError(std::string text) { m_error = std::move(text); }

    // The content element named so, or null with the reason recorded.
    xmlNode* Expect(const char* name);

private:
    Status CheckShape(xmlDoc* doc) const;

    const Kind* m_kind;
    std::shared_ptr<Settings> m_settings;
    Status ValidateDoc(xmlDoc* doc) const;

    void Replace(DocPtr doc);

    DocPtr m_doc;
    uint64_t m_generation = 0;
    std::string m_error;
    std::string m_schemaPath;
};

// The child elements of one list element by position and by the value of a key attribute (the
// variables of a document by name), so that finding, appending and reading by position take
// constant time. Sync before each use: the index is rebuilt, once, when the document's tree or
// the list element changed since; between syncs every element added to the list goes through
// Append. Keys compare exactly; of two elements with one key the later one is found.
class NamedElements {
public:
    NamedElements(const char* element, const char* key) : m_element(element), m_key(key) {}

    void Sync(const Document& doc, xmlNode* list);
    xmlNode* Find(const std::string& key) const;
    size_t size() const { return m_order.size(); }
    xmlNode* At(size_t i) const { return m_order[i]; }
    // A new last element of the list with its key attribute set.
    xmlNode* Append(const std::string& key);

private:
    const char* m_element;
    const char* m_key;
    const Document* m_doc = nullptr;
    uint64_t m_generation = 0;
    xmlNode* m_list = nullptr;
    std::vector<xmlNode*> m_order;
    std::unordered_map<std::string, xmlNode*> m_byKey;
};

// ---- tree and attribute helpers (attributes carry no namespace) --------------------------------

xmlNode* FirstElement(xmlNode* parent, const char* name = nullptr);
xmlNode* NextElement(xmlNode* node, const char* name = nullptr);
std::vector<xmlNode*> Elements(xmlNode* parent, const char* name = nullptr);
// A new last child in the parent's namespace.
xmlNode* AddElement(xmlNode* parent, const char* name);
// Removes and frees the element.
void RemoveElement(xmlNode* node);
bool IsElement(xmlNode* node, const char* ns, const char* name);

void SetAttr(xmlNode* node, const char* name, std::string_view value);
void SetAttrInt(xmlNode* node, const char* name, long long value);
void SetAttrBool(xmlNode* node, const char* name, bool value);
void SetAttrBstr(xmlNode* node, const char* name, BSTR value);
void RemoveAttr(xmlNode* node, const char* name);
bool HasAttr(xmlNode* node, const char* name);
std::optional<std::string> Attr(xmlNode* node, const char* name);
std::string AttrOr(xmlNode* node, const char* name, std::string_view fallback = {});
// The attribute's text, "" when it is missing, into *out (Put).
void PutAttr(BSTR* out, xmlNode* node, const char* name);
// Decimal (or 0x hexadecimal) integer within [lo, hi].
std::optional<long long> AttrInt(xmlNode* node, const char* name, long long lo, long long hi);
std::optional<bool> AttrBool(xmlNode* node, const char* name);

// ---- values ----------------------------------------------------------------------------------

std::string Utf8(BSTR s);
BSTR Bstr(std::string_view utf8);
// Frees what *out holds and stores a copy of the text (the in/out convention).
void Put(BSTR* out, std::string_view utf8);
void Put(VARIANT* out, std::string_view utf8);
void PutInt(VARIANT* out, LONG value);
void PutBool(VARIANT* out, bool value);
inline VARIANT_BOOL Vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

std::optional<long long> ParseInteger(std::string_view text);
// A VARIANT holding an integer (or a text of one) as a number; nothing for VT_EMPTY and the
// "missing" VT_ERROR.
enum class VariantInt { missing, ok, bad };
VariantInt IntegerOf(const VARIANT* v, long long& out);
bool IsMissing(const VARIANT* v);
std::optional<bool> BoolOf(const VARIANT* v);  // nothing when missing or not a truth value
// Any value as text (VariantChangeType to BSTR); nothing when missing.
std::optional<std::string> TextOf(const VARIANT* v);

// "0A 1B" (upper case, blank-separated); the reader also takes lower case and no blanks.
std::string HexBytes(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);
// A one-dimensional array of bytes (VT_UI1 or VT_I1); nothing for a null array. false for another
// element type.
bool BytesOf(SAFEARRAY* array, std::vector<uint8_t>& out);
// Destroys what *out holds and stores a new VT_UI1 vector.
HRESULT PutBytes(SAFEARRAY** out, std::span<const uint8_t> bytes);
// A VT_BSTR vector.
HRESULT PutStrings(SAFEARRAY** out, const std::vector<std::string>& texts);
bool StringsOf(SAFEARRAY* array, std::vector<std::string>& out);

// DATE <-> "YYYY-MM-DDThh:mm:ss" (xs:dateTime) and "YYYY-MM-DD" (xs:date).
std::string DateTimeText(DATE d);
std::string DateText(DATE d);
std::optional<DATE> ParseDateTime(std::string_view text);
std::string NowText();  // UTC, from the platform clock

// ---- names of enumerations (the type library's identifiers) ------------------------------------

struct EnumName {
    LONG value;
    const char* name;
};
using EnumTable = std::span<const EnumName>;
const char* NameOf(EnumTable table, LONG value);  // null when not listed
std::optional<LONG> ValueOf(EnumTable table, std::string_view name);

extern const EnumTable kCommunicationErrors;
extern const EnumTable kStatusFlags;
extern const EnumTable kApplicationIds;
extern const EnumTable kOperationPhases;
extern const EnumTable kUserLevels;
extern const EnumTable kDataStorageTypes;
extern const EnumTable kNavigationIcons;
extern const EnumTable kFFDeviceTypes;
extern const EnumTable kItemTypes;
extern const EnumTable kItemKinds;
extern const EnumTable kQualityBits;
extern const EnumTable kCommunicationContents;
extern const EnumTable kConnectOptions;
extern const EnumTable kAbortIdentifiers;
extern const EnumTable kGetOdRequestTypes;

// Writes an enumeration attribute; false (nothing written) for a value outside the table.
bool SetAttrEnum(xmlNode* node, const char* name, EnumTable table, LONG value);
std::optional<LONG> AttrEnum(xmlNode* node, const char* name, EnumTable table);

// ---- bus categories ------------------------------------------------------------------------------

// The FDT bus-category identifier (a GUID text) of the categories that have one, else the
// category's name; and its readable name.
std::string ProtocolIdOf(BusCategory bc);
std::string ProtocolNameOf(BusCategory bc);
// A GUID text (either case, with or without braces), an eBusCategory name ("bcHart"), a
// protocol name ("HART", "FFH1", "Beamlink2") or a number; bcUnknown for anything else.
BusCategory BusCategoryOf(std::string_view protocolId);

}  // namespace OrvFDT::xml

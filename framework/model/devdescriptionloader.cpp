#include "framework/model/devdescriptionloader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/win32/fileio.h"
#include "platform/win32/text.h"
#include "platform/xml/xmlparse.h"

namespace OrvFDT {

namespace {

constexpr const char* kNamespace = "urn:orvfdt:devicedescription:1";
constexpr int kFormatVersion = 1;

const char* const kBusCategoryNames[] = {"bcUnknown", "bcOrvCOM", "bcHart",     "bcFFH1",     "bcFFHSE",
                                         "bcFFSTDBLK", "bcPBDPV0", "bcPBDPV1", "bcBeamlink2"};
const char* const kDeviceCommandNames[] = {
    "CMDonline",           "CMDoffline",           "CMDofflineFactory",      "CMDlocalMode",
    "CMDcalibrateMode",    "CMDmaOverride",        "CMDmeasurement1Override", "CMDmeasurement2Override",
    "CMDmeasurement3Override", "CMDkvaZero",       "CMDkvaFlowCal",          "CMDkvaMaCal",
    "CMDkvaMaCal2",        "CMDmaOverrideKvb",     "CMDkvaQZFlowCal",        "CMDkvaQZZero",
    "CMDrezeroCalKordan",  "CMDuserPointCalKordan", "CMDfixCurrentCalKordan", "CMDtrimCurrentCalKordan",
    "CMDonlineNoWrite",    "CMDtableOpcodeStart",  "CMDtableOpcodeEnd"};
const char* const kMeaningNames[] = {"paramStandard",       "paramFWRevision", "paramDevTyp",
                                     "paramDevSubtyp",      "paramManufacturer", "paramDevStatus",
                                     "paramDevProcessVar",  "paramFFDeviceTyp", "paramDeviceRevision",
                                     "paramDDRevision",     "paramPBDeviceTyp"};

// A rule broken at a line of the file.
struct LoadFailure {
    long line;
    std::string message;
};

[[noreturn]] void Fail(long line, std::string message)
{
    throw LoadFailure{line, std::move(message)};
}

std::string Quote(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

std::string_view Name(const xmlNode* n)
{
    return reinterpret_cast<const char*>(n->name);
}

long Line(const xmlNode* n)
{
    return xmlGetLineNo(n);
}

// An element of the description with checked attribute access.
class Elem {
public:
    explicit Elem(xmlNode* n) : m_n(n) {}
    xmlNode* node() const { return m_n; }
    std::string_view name() const { return Name(m_n); }
    long line() const { return Line(m_n); }

    std::optional<std::string> Get(const char* attr) const
    {
        xmlChar* v = xmlGetNoNsProp(m_n, reinterpret_cast<const xmlChar*>(attr));
        if (!v)
            return std::nullopt;
        std::string s(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }
    std::string Required(const char* attr) const
    {
        std::optional<std::string> v = Get(attr);
        if (!v)
            Fail(line(), "<" + std::string(name()) + "> lacks the attribute " + attr);
        return *v;
    }
    std::string Text(const char* attr, const char* fallback = "") const { return Get(attr).value_or(fallback); }

    // Attributes other than the allowed ones are refused (they would be ignored silently).
    void Allow(std::initializer_list<const char*> allowed) const
    {
        for (xmlAttr* a = m_n->properties; a; a = a->next) {
            const std::string_view an = reinterpret_cast<const char*>(a->name);
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* x) { return an == x; }))
                Fail(line(), "<" + std::string(name()) + "> has an unknown attribute " + std::string(an));
        }
    }

    LONGLONG Integer(const char* attr, LONGLONG lo, LONGLONG hi) const { return CheckInteger(attr, Required(attr), lo, hi); }
    LONGLONG Integer(const char* attr, LONGLONG lo, LONGLONG hi, LONGLONG fallback) const
    {
        std::optional<std::string> v = Get(attr);
        return v ? CheckInteger(attr, *v, lo, hi) : fallback;
    }
    bool Bool(const char* attr, bool fallback) const
    {
        std::optional<std::string> v = Get(attr);
        if (!v)
            return fallback;
        if (*v == "true" || *v == "1")
            return true;
        if (*v == "false" || *v == "0")
            return false;
        Fail(line(), "attribute " + std::string(attr) + " of <" + std::string(name()) + "> is " + Quote(*v) +
                         ", not true or false");
    }
    template <size_t N>
    int Choice(const char* attr, const char* const (&names)[N], std::optional<int> fallback = std::nullopt) const
    {
        std::optional<std::string> v = Get(attr);
        if (!v) {
            if (fallback)
                return *fallback;
            Fail(line(), "<" + std::string(name()) + "> lacks the attribute " + attr);
        }
        for (size_t i = 0; i < N; ++i)
            if (*v == names[i])
                return static_cast<int>(i);
        Fail(line(), "attribute " + std::string(attr) + " of <" + std::string(name()) + "> has the unknown value " +
                         Quote(*v));
    }

    LONGLONG CheckInteger(const char* attr, const std::string& text, LONGLONG lo, LONGLONG hi) const
    {
        LONGLONG v = 0;
        if (!ParseIntegerText(text, v))
            Fail(line(), "attribute " + std::string(attr) + " of <" + std::string(name()) + "> is " + Quote(text) +
                             ", not an integer");
        if (v < lo || v > hi)
            Fail(line(), "attribute " + std::string(attr) + " of <" + std::string(name()) + "> is " + text +
                             ", outside " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }

    // Decimal without leading zeros (optional minus) or 0x hexadecimal.
    static bool ParseIntegerText(const std::string& t, LONGLONG& out)
    {
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            if (t.size() > 18 || !std::all_of(t.begin() + 2, t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                return false;
            out = static_cast<LONGLONG>(std::strtoull(t.c_str() + 2, nullptr, 16));
            return true;
        }
        size_t i = t[0] == '-' ? 1 : 0;
        if (i >= t.size() || t.size() - i > 18 || (t[i] == '0' && t.size() - i > 1))
            return false;
        if (!std::all_of(t.begin() + static_cast<long>(i), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return false;
        out = std::strtoll(t.c_str(), nullptr, 10);
        return true;
    }

private:
    xmlNode* m_n;
};

// The element children of a node, each checked to be in the description's namespace.
std::vector<Elem> Children(const Elem& parent)
{
    std::vector<Elem> out;
    for (xmlNode* c = parent.node()->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            const std::string_view t = c->content ? reinterpret_cast<const char*>(c->content) : "";
            const size_t first = t.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos) {
                // The parser numbers a text node by the line where it ends.
                const long line = Line(c) - static_cast<long>(std::count(t.begin() + static_cast<long>(first), t.end(), '\n'));
                Fail(line, "<" + std::string(parent.name()) + "> holds text; only elements belong there");
            }
            continue;
        }
        if (c->type == XML_CDATA_SECTION_NODE)
            Fail(Line(c), "<" + std::string(parent.name()) + "> holds text; only elements belong there");
        if (c->type == XML_ENTITY_REF_NODE)
            Fail(Line(c), "entity references are not allowed");
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (!c->ns || std::string_view(reinterpret_cast<const char*>(c->ns->href)) != kNamespace)
            Fail(Line(c), "<" + std::string(Name(c)) + "> is not in the namespace " + kNamespace);
        out.emplace_back(c);
    }
    return out;
}

[[noreturn]] void Unexpected(const Elem& child, const Elem& parent)
{
    Fail(child.line(), "unexpected element <" + std::string(child.name()) + "> in <" + std::string(parent.name()) + ">");
}

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// [A-Za-z_][A-Za-z0-9_]*(\[[0-9]+\])?(\.[A-Za-z_][A-Za-z0-9_]*)*
bool IsParameterName(std::string_view s)
{
    size_t i = 0;
    auto ident = [&]() {
        if (i >= s.size() || !IsIdentStart(s[i]))
            return false;
        while (i < s.size() && IsIdentChar(s[i]))
            ++i;
        return true;
    };
    if (!ident())
        return false;
    if (i < s.size() && s[i] == '[') {
        ++i;
        const size_t digits = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == digits || i >= s.size() || s[i] != ']')
            return false;
        ++i;
    }
    while (i < s.size()) {
        if (s[i] != '.')
            return false;
        ++i;
        if (!ident())
            return false;
    }
    return true;
}

// 0x(0|[1-9a-f][0-9a-f]*)
bool IsCommandName(std::string_view s)
{
    if (s.size() < 3 || s[0] != '0' || s[1] != 'x')
        return false;
    if (s.size() > 3 && s[2] == '0')
        return false;
    return std::all_of(s.begin() + 2, s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

}  // namespace

class DevDescriptionLoader::Parser {
public:
    explicit Parser(DevDescription& d) : m_d(d) {}

    void Root(const Elem& root)
    {
        if (root.name() != "DeviceParameters" || !root.node()->ns ||
            std::string_view(reinterpret_cast<const char*>(root.node()->ns->href)) != kNamespace)
            Fail(root.line(), "the root element is <" + std::string(root.name()) +
                                  ">, not <DeviceParameters> of the namespace " + kNamespace);
        root.Allow({"formatVersion", "busCategory", "busCategoryName", "protocol"});
        m_d.formatVersion = static_cast<int>(root.Integer("formatVersion", 1, INT32_MAX));
        if (m_d.formatVersion != kFormatVersion)
            Fail(root.line(), "format version " + std::to_string(m_d.formatVersion) + " is not supported (only " +
                                  std::to_string(kFormatVersion) + ")");
        const int bc = static_cast<int>(root.Integer("busCategory", 0, 8));
        const int bcName = root.Choice("busCategoryName", kBusCategoryNames);
        if (bc != bcName)
            Fail(root.line(), "busCategory " + std::to_string(bc) + " is not " + kBusCategoryNames[bcName]);
        m_d.busCategory = static_cast<BusCategory>(bc);
        static const char* const kProtocols[] = {"HART", "Beamlink2", "FFH1"};
        static const int kProtocolBus[] = {bcHart, bcBeamlink2, bcFFH1};
        const int protocol = root.Choice("protocol", kProtocols);
        if (kProtocolBus[protocol] != bc)
            Fail(root.line(), std::string("protocol ") + kProtocols[protocol] + " does not run on bus category " +
                                  std::to_string(bc));
        m_d.protocol = kProtocols[protocol];
        m_fieldbus = bc == bcFFH1;

        static const char* const kOrder[] = {"Device",     "Version",    "ProtocolLengths", "ResponseStatus",
                                             "ResponseCodes", "Blocks",  "ModeNames",       "Enumerations",
                                             "Parameters", "Aliases",    "Commands",        "DeviceCommands",
                                             "FactoryMemory"};
        int next = 0;
        std::set<int> seen;
        std::optional<Elem> responseStatus;
        for (const Elem& c : Children(root)) {
            int at = -1;
            for (int i = 0; i < 13; ++i)
                if (c.name() == kOrder[i])
                    at = i;
            if (at < 0)
                Unexpected(c, root);
            if (at < next || seen.count(at))
                Fail(c.line(), "<" + std::string(c.name()) + "> is out of place (the order is Device, Version, "
                                   "ProtocolLengths, ResponseStatus, ResponseCodes, Blocks, ModeNames, Enumerations, "
                                   "Parameters, Aliases, Commands, DeviceCommands, FactoryMemory)");
            seen.insert(at);
            next = at;
            switch (at) {
            case 0: Device(c); break;
            case 1: Version(c); break;
            case 2: ProtocolLengths(c); break;
            case 3: responseStatus = c; break;
            case 4: m_d.responseCodes = ResponseCodes(c); break;
            case 5: Blocks(c); break;
            case 6: ModeNames(c); break;
            case 7: Enumerations(c); break;
            case 8: Parameters(c); break;
            case 9: Aliases(c); break;
            case 10: Commands(c); break;
            case 11: DeviceCommands(c); break;
            case 12: FactoryMemory(c); break;
            }
        }
        for (int required : {0, 1, 2, 8})
            if (!seen.count(required))
                Fail(root.line(), std::string("<DeviceParameters> lacks <") + kOrder[required] + ">");
        if (responseStatus)
            ResponseStatus(*responseStatus);
        ResolveParameterReferences();
    }

private:
    DevParam* FindParam(const std::string& name) const
    {
        auto it = m_d.paramsByName.find(name);
        return it == m_d.paramsByName.end() ? nullptr : it->second;
    }
    DevCmd* FindCommand(const std::string& name) const
    {
        auto it = m_d.commandsByName.find(name);
        return it == m_d.commandsByName.end() ? nullptr : it->second;
    }
    DevParam* NeedParam(const Elem& e, const char* attr, const std::string& name) const
    {
        DevParam* p = FindParam(name);
        if (!p)
            Fail(e.line(), "attribute " + std::string(attr) + " of <" + std::string(e.name()) + "> names the unknown parameter " + Quote(name));
        return p;
    }
    DevCmd* NeedCommand(const Elem& e, const char* attr, const std::string& name) const
    {
        if (!IsCommandName(name))
            Fail(e.line(), "attribute " + std::string(attr) + " of <" + std::string(e.name()) + "> is " + Quote(name) +
                               ", not a command name 0x...");
        DevCmd* c = FindCommand(name);
        if (!c)
            Fail(e.line(), "attribute " + std::string(attr) + " of <" + std::string(e.name()) + "> names the unknown command " + name);
        return c;
    }

    void Device(const Elem& e)
    {
        e.Allow({"name", "description", "vendor", "manufacturerIdText", "manufacturerId", "deviceTypeId",
                 "deviceRevision", "ddRevision", "hart5DeviceTypeId"});
        NoChildren(e);
        DevIdentity& id = m_d.identity;
        id.name = e.Required("name");
        id.description = e.Text("description");
        id.vendor = e.Required("vendor");
        id.manufacturerIdText = e.Required("manufacturerIdText");
        id.manufacturerId = static_cast<LONG>(e.Integer("manufacturerId", 0, 0xFFFFFF));
        id.deviceTypeId = static_cast<LONG>(e.Integer("deviceTypeId", 0, 0xFFFF));
        id.deviceRevision = static_cast<LONG>(e.Integer("deviceRevision", 0, 255));
        id.ddRevision = static_cast<LONG>(e.Integer("ddRevision", 0, 255, 0));
        id.hart5DeviceTypeId = static_cast<LONG>(e.Integer("hart5DeviceTypeId", 0, 255, 0));
    }

    void Version(const Elem& e)
    {
        e.Allow({});
        bool seen[16] = {};
        int count = 0;
        for (const Elem& b : Children(e)) {
            if (b.name() != "Byte")
                Unexpected(b, e);
            b.Allow({"position", "value", "meaning"});
            NoChildren(b);
            const int pos = static_cast<int>(b.Integer("position", 0, 15));
            if (seen[pos])
                Fail(b.line(), "version byte " + std::to_string(pos) + " is given twice");
            seen[pos] = true;
            m_d.version.bytes[pos] = static_cast<BYTE>(b.Integer("value", 0, 255));
            ++count;
        }
        if (count != 16)
            Fail(e.line(), "<Version> has " + std::to_string(count) + " bytes, not 16");
    }

    void ProtocolLengths(const Elem& e)
    {
        e.Allow({"tagNumber", "tagName", "message", "modelCode", "bottomLineLabel", "serialNumber"});
        NoChildren(e);
        static const char* const kAttrs[] = {"tagNumber", "tagName", "message", "modelCode", "bottomLineLabel",
                                             "serialNumber"};
        for (int i = 0; i < 6; ++i)
            m_d.protocolLengths[i] = static_cast<int>(e.Integer(kAttrs[i], 1, 4096));
    }

    void ResponseStatus(const Elem& e)
    {
        e.Allow({"responseCode", "deviceStatus"});
        NoChildren(e);
        m_d.responseCodeParam = NeedParam(e, "responseCode", e.Required("responseCode"))->name();
        m_d.deviceStatusParam = NeedParam(e, "deviceStatus", e.Required("deviceStatus"))->name();
    }

    DevResponseCode ResponseCode(const Elem& e) const
    {
        e.Allow({"value", "kind", "text"});
        NoChildren(e);
        static const char* const kKinds[] = {"success", "warning", "error"};
        DevResponseCode rc;
        rc.value = static_cast<int>(e.Integer("value", 0, 255));
        rc.kind = static_cast<DevResponseCode::Kind>(e.Choice("kind", kKinds));
        rc.text = e.Required("text");
        return rc;
    }

    std::vector<DevResponseCode> ResponseCodes(const Elem& e) const
    {
        e.Allow({});
        std::vector<DevResponseCode> out;
        for (const Elem& c : Children(e)) {
            if (c.name() != "ResponseCode")
                Unexpected(c, e);
            DevResponseCode rc = ResponseCode(c);
            for (const DevResponseCode& o : out)
                if (o.value == rc.value)
                    Fail(c.line(), "response code " + std::to_string(rc.value) + " is given twice");
            out.push_back(rc);
        }
        return out;
    }

    void Blocks(const Elem& e)
    {
        e.Allow({});
        static const char* const kKinds[] = {"resource",       "transducer", "analogInput",        "pid",
                                             "inputSelector",  "outputSplitter", "arithmetic",     "analogOutput",
                                             "multipleAnalogInput", "discreteInput", "discreteOutput"};
        for (const Elem& c : Children(e)) {
            if (c.name() != "Block")
                Unexpected(c, e);
            c.Allow({"index", "name", "kind", "tag", "live"});
            NoChildren(c);
            DevBlock b;
            b.index = static_cast<int>(c.Integer("index", 1, 255));
            b.name = c.Required("name");
            b.kind = kKinds[c.Choice("kind", kKinds)];
            b.tag = c.Required("tag");
            b.live = c.Bool("live", true);
            for (const DevBlock& o : m_d.blocks)
                if (o.index == b.index || o.name == b.name)
                    Fail(c.line(), "block " + std::to_string(b.index) + " " + Quote(b.name.Str()) + " is given twice");
            m_d.blocks.push_back(b);
        }
    }

    void ModeNames(const Elem& e)
    {
        e.Allow({"separator"});
        m_d.modeSeparator = e.Required("separator");
        if (m_d.modeSeparator.IsEmpty())
            Fail(e.line(), "the mode separator is empty");
        for (const Elem& c : Children(e)) {
            if (c.name() != "Mode")
                Unexpected(c, e);
            c.Allow({"name", "mask"});
            NoChildren(c);
            DevModeName m;
            const std::string name = c.Required("name");
            if (name.empty() || !std::all_of(name.begin(), name.end(), IsIdentChar))
                Fail(c.line(), "mode name " + Quote(name) + " is not made of letters, digits and underscores");
            m.name = name;
            m.mask = static_cast<DWORD>(c.Integer("mask", 1, 0xFFFFFFFF));
            for (const DevModeName& o : m_d.modes)
                if (o.mask & m.mask || o.name.CompareNoCase(m.name) == 0)
                    Fail(c.line(), "mode " + Quote(name) + " repeats a name or a bit of mode " + Quote(o.name.Str()));
            m_d.modes.push_back(m);
        }
        if (m_d.modes.empty())
            Fail(e.line(), "<ModeNames> names no mode");
    }

    void Enumerations(const Elem& e)
    {
        e.Allow({});
        static const char* const kKinds[] = {"values", "bits"};
        for (const Elem& c : Children(e)) {
            if (c.name() != "Enumeration")
                Unexpected(c, e);
            c.Allow({"id", "kind", "mask"});
            DevEnumeration en;
            en.id = c.Required("id");
            en.bits = c.Choice("kind", kKinds) == 1;
            if (c.Get("mask")) {
                en.hasMask = true;
                en.mask = static_cast<DWORD>(c.Integer("mask", 0, 0xFFFFFFFF));
            }
            for (const DevEnumeration& o : m_d.enumerations)
                if (o.id == en.id)
                    Fail(c.line(), "enumeration " + Quote(en.id.Str()) + " is given twice");
            for (const Elem& i : Children(c)) {
                if (i.name() != "Item")
                    Unexpected(i, c);
                i.Allow({"value", "text"});
                NoChildren(i);
                en.items.push_back({static_cast<DWORD>(i.Integer("value", 0, 0xFFFFFFFF)), i.Required("text")});
            }
            if (en.items.empty())
                Fail(c.line(), "enumeration " + Quote(en.id.Str()) + " has no item");
            m_d.enumerations.push_back(std::move(en));
        }
    }

    struct PendingRefs {
        DevParam* param;
        long line;
        std::string read, write, unitParam;
    };

    void Parameters(const Elem& e)
    {
        e.Allow({});
        static const char* const kDownload[] = {"nodownload", "onlyIfChanged", "downloadEveryTime", "nodownloadcmd"};
        static const DownloadBehaviour kDownloadValues[] = {nodownload, onlyIfChanged, downloadEveryTime, nodownloadcmd};
        static const char* const kUpload[] = {"noupload", "uploadEveryTime", "nouploadcmd"};
        static const UploadBehaviour kUploadValues[] = {noupload, uploadEveryTime, nouploadcmd};
        for (const Elem& c : Children(e)) {
            if (c.name() != "Parameter")
                Unexpected(c, e);
            c.Allow({"name", "block", "path", "storage", "devicestorage", "size", "valuekind", "defaultvalue",
                     "lowerLimit", "upperLimit", "unit", "unitparam", "tokenizeid", "enum", "maxLength", "read",
                     "write", "writable", "download", "upload", "istrend", "isonlinediagnosis", "isaudittrail",
                     "isexportedvariable", "ischannel", "isworking", "isspecialparam", "updatecycle", "revision",
                     "parammeaning", "editgroup", "label", "description"});
            NoChildren(c);
            auto p = std::make_unique<DevParam>();
            const std::string name = c.Required("name");
            if (!IsParameterName(name))
                Fail(c.line(), Quote(name) + " is not a parameter name");
            if (FindParam(name))
                Fail(c.line(), "parameter " + Quote(name) + " is given twice");
            const std::string what = "parameter " + Quote(name) + ": ";
            p->m_name = name;
            p->m_line = static_cast<int>(c.line());
            p->m_order = static_cast<int>(m_d.params.size());
            p->m_fieldbus = m_fieldbus;
            p->m_block = static_cast<int>(c.Integer("block", 0, 255, 0));
            if (std::optional<std::string> path = c.Get("path")) {
                if (!IsParameterName(*path))
                    Fail(c.line(), what + "path " + Quote(*path) + " is not a parameter path");
                p->m_path = *path;
            }
            if (m_fieldbus) {
                // A fieldbus transaction addresses (block, path): the name must say the same.
                if (!c.Get("block") || !c.Get("path"))
                    Fail(c.line(), what + "a fieldbus parameter needs block and path");
                if (p->m_block > 0 && std::none_of(m_d.blocks.begin(), m_d.blocks.end(),
                                                   [&](const DevBlock& b) { return b.index == p->m_block; }))
                    Fail(c.line(), what + "block " + std::to_string(p->m_block) + " is not described");
                const std::string expected =
                    p->m_block > 0 ? "Block[" + std::to_string(p->m_block) + "]." + p->m_path.Str() : p->m_path.Str();
                if (name != expected)
                    Fail(c.line(), what + "block " + std::to_string(p->m_block) + " and path " + Quote(p->m_path.Str()) +
                                       " name " + Quote(expected));
            }

            const std::string storage = c.Required("storage");
            if (!StorageTypeFromName(storage, p->m_storageType))
                Fail(c.line(), what + "storage " + Quote(storage) + " is not a data type");
            ValueSpec spec;
            if (!StorageSpec(p->m_storageType, spec))
                Fail(c.line(), what + "the data type " + storage + " holds no value");
            p->m_deviceType = p->m_storageType;
            if (std::optional<std::string> ds = c.Get("devicestorage")) {
                if (!StorageTypeFromName(*ds, p->m_deviceType))
                    Fail(c.line(), what + "devicestorage " + Quote(*ds) + " is not a data type");
            }
            p->m_size = static_cast<int>(c.Integer("size", 0, 65535));
            const int fixed = StorageDeviceSize(p->m_deviceType);
            if (fixed >= 0 && fixed != p->m_size)
                Fail(c.line(), what + "size " + std::to_string(p->m_size) + " does not match " +
                                   StorageTypeName(p->m_deviceType) + " (" + std::to_string(fixed) + " bytes)");
            if (fixed < 0 && p->m_size == 0)
                Fail(c.line(), what + "size 0 leaves no room for a " + std::string(StorageTypeName(p->m_deviceType)));

            // The value rule: the type, narrowed by the device encoding, length and limits.
            ValueRule& rule = p->m_rule;
            rule.spec = spec;
            ValueSpec device;
            if (p->m_deviceType != p->m_storageType && StorageSpec(p->m_deviceType, device)) {
                if (device.cls != spec.cls)
                    Fail(c.line(), what + "devicestorage " + StorageTypeName(p->m_deviceType) +
                                       " cannot carry a " + storage);
                if (spec.cls == ValueClass::Integer) {
                    rule.spec.minInt = std::max(spec.minInt, device.minInt);
                    rule.spec.maxInt = std::min(spec.maxInt, device.maxInt);
                }
            }
            if (spec.cls == ValueClass::Text && rule.spec.maxChars == 0 && fixed < 0)
                rule.spec.maxChars = p->m_size;
            if (spec.cls == ValueClass::Bytes && rule.spec.maxBytes == 0)
                rule.spec.maxBytes = p->m_size;
            if (c.Get("maxLength")) {
                if (spec.cls != ValueClass::Text)
                    Fail(c.line(), what + "maxLength belongs to texts only");
                const int maxLength = static_cast<int>(c.Integer("maxLength", 1, 65535));
                if (rule.spec.maxChars == 0 || maxLength < rule.spec.maxChars)
                    rule.spec.maxChars = maxLength;
            }
            for (const char* limit : {"lowerLimit", "upperLimit"}) {
                std::optional<std::string> t = c.Get(limit);
                if (!t)
                    continue;
                if (spec.cls != ValueClass::Integer && spec.cls != ValueClass::Float)
                    Fail(c.line(), what + limit + " belongs to numbers only");
                char* end = nullptr;
                errno = 0;
                const double v = std::strtod(t->c_str(), &end);
                if (t->empty() || *end || errno == ERANGE)
                    Fail(c.line(), what + limit + " " + Quote(*t) + " is not a number");
                if (limit[0] == 'l') {
                    rule.hasLower = true;
                    rule.lower = v;
                } else {
                    rule.hasUpper = true;
                    rule.upper = v;
                }
            }
            if (rule.hasLower && rule.hasUpper && rule.lower > rule.upper)
                Fail(c.line(), what + "lowerLimit is above upperLimit");

            const std::string kind = c.Required("valuekind");
            if (!ValueKindFromName(kind, p->m_valueKind))
                Fail(c.line(), what + "valuekind " + Quote(kind) + " is unknown");
            if (!ValueKindFits(p->m_valueKind, spec.cls))
                Fail(c.line(), what + "a " + storage + " is not written as " + kind);
            if (std::optional<std::string> dv = c.Get("defaultvalue")) {
                CComVariant value;
                CString why;
                if (!rule.Parse(p->m_valueKind, *dv, value, why))
                    Fail(c.line(), what + "defaultvalue " + Quote(*dv) + ": " + why.Str());
                p->m_default = value;
                p->m_actual = value;
            }

            p->m_unit = c.Text("unit");
            p->m_label = c.Text("label");
            p->m_editGroup = c.Text("editgroup");
            p->m_description = c.Text("description");
            p->m_tokenizeId = static_cast<int>(c.Integer("tokenizeid", 1, INT32_MAX, 0));
            if (std::optional<std::string> en = c.Get("enum")) {
                if (*en == "MODE") {
                    if (m_d.modes.empty())
                        Fail(c.line(), what + "enum MODE needs <ModeNames>");
                    if (spec.cls != ValueClass::Integer)
                        Fail(c.line(), what + "block modes are numbers");
                } else if (std::none_of(m_d.enumerations.begin(), m_d.enumerations.end(),
                                        [&](const DevEnumeration& x) { return x.id == en->c_str(); })) {
                    Fail(c.line(), what + "enum names the unknown enumeration " + Quote(*en));
                }
                p->m_enum = *en;
            }
            p->m_fieldbusWritable = c.Bool("writable", false);
            p->m_download = kDownloadValues[c.Choice("download", kDownload, 1)];
            p->m_upload = kUploadValues[c.Choice("upload", kUpload, 1)];
            p->m_trend = c.Bool("istrend", false);
            p->m_isOnlineDiagnosis = c.Bool("isonlinediagnosis", false);
            p->m_isAuditTrail = c.Bool("isaudittrail", false);
            p->m_isExported = c.Bool("isexportedvariable", false);
            p->m_isChannel = c.Bool("ischannel", false);
            p->m_isWorking = c.Bool("isworking", false);
            p->m_isSpecial = c.Bool("isspecialparam", false);
            p->m_updateCycle = static_cast<int>(c.Integer("updatecycle", 0, INT32_MAX, 0));
            p->m_revision = static_cast<int>(c.Integer("revision", 0, 255, 0));
            p->m_meaning = static_cast<eDevParamMeaning>(c.Choice("parammeaning", kMeaningNames, 0));

            PendingRefs refs{p.get(), c.line(), c.Text("read"), c.Text("write"), c.Text("unitparam")};
            if ((!refs.read.empty() || !refs.write.empty()) && m_fieldbus)
                Fail(c.line(), what + "fieldbus parameters are read and written by block and path, not by command");
            if (p->m_deviceType == DataNOBYTE && (!refs.read.empty() || !refs.write.empty()))
                Fail(c.line(), what + "a value the DTM holds itself has no device command");
            for (const std::string& cmd : {refs.read, refs.write})
                if (!cmd.empty() && !IsCommandName(cmd))
                    Fail(c.line(), what + Quote(cmd) + " is not a command name 0x...");
            m_refs.push_back(refs);
            m_d.paramsByName[name] = p.get();
            m_d.params.push_back(std::move(p));
        }
    }

    void Aliases(const Elem& e)
    {
        e.Allow({});
        for (const Elem& c : Children(e)) {
            if (c.name() != "Alias")
                Unexpected(c, e);
            c.Allow({"name", "target"});
            NoChildren(c);
            const std::string name = c.Required("name");
            const std::string target = c.Required("target");
            if (!IsParameterName(name))
                Fail(c.line(), Quote(name) + " is not a parameter name");
            if (FindParam(name))
                Fail(c.line(), "alias " + Quote(name) + " repeats the name of a parameter or alias");
            DevParam* p = NeedParam(c, "target", target);
            if (p->name() != target.c_str())
                Fail(c.line(), "alias " + Quote(name) + " points at the alias " + Quote(target) + ", not a parameter");
            p->m_aliases.push_back(name);
            m_d.paramsByName[name] = p;
        }
    }

    void Commands(const Elem& e)
    {
        e.Allow({});
        for (const Elem& c : Children(e)) {
            if (c.name() != "Command")
                Unexpected(c, e);
            c.Allow({"name", "number", "index", "label", "cmdgroup", "reqlength", "replylength", "jflag", "cflag",
                     "revision", "rwdelaytime", "cmddelaytime", "issecure", "isgencommand", "checknotinuse",
                     "waitreply"});
            const std::string name = c.Required("name");
            if (!IsCommandName(name))
                Fail(c.line(), Quote(name) + " is not a command name 0x...");
            const int number = static_cast<int>(c.Integer("number", 0, 255));
            const bool hasIndex = c.Get("index").has_value();
            const int index = static_cast<int>(c.Integer("index", 0, 255, 0));
            if (DevCmdName(number, index) != name.c_str())
                Fail(c.line(), "command " + name + " is named " + DevCmdName(number, index).Str() + " by its number " +
                                   std::to_string(number) + (hasIndex ? " and index " + std::to_string(index) : std::string()));
            if (FindCommand(name))
                Fail(c.line(), "command " + name + " is given twice");
            auto cmd = std::make_unique<DevCmd>(number, index, hasIndex);
            cmd->m_label = c.Text("label");
            cmd->m_line = static_cast<int>(c.line());
            DevCmdInfo& info = cmd->m_info;
            info.cmdgroup = static_cast<LONG>(c.Integer("cmdgroup", 0, INT32_MAX));
            info.reqlength = static_cast<LONG>(c.Integer("reqlength", 0, 65535));
            info.replylength = static_cast<LONG>(c.Integer("replylength", 0, 65535));
            info.jflag = static_cast<LONG>(c.Integer("jflag", 0, INT32_MAX, 0));
            info.cflag = static_cast<LONG>(c.Integer("cflag", 0, INT32_MAX, 0));
            info.revision = static_cast<LONG>(c.Integer("revision", 0, 255, 0));
            info.rwdelaytime = static_cast<LONG>(c.Integer("rwdelaytime", 0, INT32_MAX, 0));
            info.cmddelaytime = static_cast<LONG>(c.Integer("cmddelaytime", 0, INT32_MAX, 0));
            auto vb = [](bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; };
            info.issecure = vb(c.Bool("issecure", false));
            info.isgencommand = vb(c.Bool("isgencommand", false));
            info.checknotinuse = vb(c.Bool("checknotinuse", false));
            info.waitreply = vb(c.Bool("waitreply", true));

            int stage = 0;  // WriteParams, ReadParams, ResponseCode*: in that order
            for (const Elem& part : Children(c)) {
                if (part.name() == "WriteParams" && stage < 1) {
                    cmd->m_request = Layout(part, info.reqlength, hasIndex, true);
                    stage = 1;
                } else if (part.name() == "ReadParams" && stage < 2) {
                    cmd->m_reply = Layout(part, info.replylength, hasIndex, false);
                    stage = 2;
                } else if (part.name() == "ResponseCode") {
                    DevResponseCode rc = ResponseCode(part);
                    if (cmd->FindResponseCode(rc.value))
                        Fail(part.line(), "response code " + std::to_string(rc.value) + " is given twice");
                    cmd->m_responseCodes.push_back(rc);
                    stage = 3;
                } else {
                    Unexpected(part, c);
                }
            }
            m_d.commandsByName[name] = cmd.get();
            m_d.commands.push_back(std::move(cmd));
        }
    }

    std::vector<DevCmdField> Layout(const Elem& e, LONG length, bool hasIndex, bool request) const
    {
        e.Allow({});
        std::vector<DevCmdField> out;
        const int first = hasIndex ? 1 : 0;
        auto place = [&](const Elem& f, DevCmdField& field, int size) {
            field.position = static_cast<int>(f.Integer("position", 0, 65535));
            field.size = size;
            field.line = static_cast<int>(f.line());
            if (field.position < first)
                Fail(f.line(), "<" + std::string(f.name()) + "> at position " + std::to_string(field.position) +
                                   " overlaps the index byte");
            if (field.position + size > length)
                Fail(f.line(), "<" + std::string(f.name()) + "> at position " + std::to_string(field.position) + " with " +
                                   std::to_string(size) + " bytes runs past the " + std::to_string(length) +
                                   " data bytes of the " + (request ? "request" : "reply"));
        };
        for (const Elem& f : Children(e)) {
            NoChildren(f);
            DevCmdField field;
            const std::string_view n = f.name();
            if (n == "Param") {
                f.Allow({"name", "position"});
                field.kind = DevCmdField::Param;
                field.name = f.Required("name");
                field.param = NeedParam(f, "name", field.name.Str());
                if (field.param->size() == 0)
                    Fail(f.line(), "parameter " + Quote(field.name.Str()) + " has no bytes on the device");
                place(f, field, field.param->size());
            } else if (n == "Const") {
                f.Allow({"position", "size", "value"});
                field.kind = DevCmdField::Const;
                const int size = static_cast<int>(f.Integer("size", 1, 4));
                const LONGLONG max = size >= 4 ? 0xFFFFFFFFLL : (1LL << (8 * size)) - 1;
                field.value = static_cast<LONG>(f.Integer("value", 0, max));
                place(f, field, size);
            } else if (n == "Trigger") {
                if (!request)
                    Fail(f.line(), "<Trigger> belongs to requests only");
                f.Allow({"name"});
                field.kind = DevCmdField::Trigger;
                field.name = f.Required("name");
                field.param = NeedParam(f, "name", field.name.Str());
                field.line = static_cast<int>(f.line());
            } else if (n == "Function" || n == "Option" || n == "Length" || n == "Mode") {
                f.Allow({"position"});
                field.kind = n == "Function" ? DevCmdField::Function
                             : n == "Option" ? DevCmdField::Option
                             : n == "Length" ? DevCmdField::Length
                                             : DevCmdField::Mode;
                place(f, field, 1);
            } else if (n == "Value") {
                f.Allow({"position", "storage"});
                field.kind = DevCmdField::Value;
                const std::string storage = f.Required("storage");
                ValueSpec spec;
                if (!StorageTypeFromName(storage, field.storage) || !StorageSpec(field.storage, spec) ||
                    (spec.cls != ValueClass::Float && spec.cls != ValueClass::Integer) ||
                    StorageDeviceSize(field.storage) <= 0)
                    Fail(f.line(), "<Value> storage " + Quote(storage) + " is not a number type of fixed size");
                place(f, field, StorageDeviceSize(field.storage));
            } else if (n == "Address") {
                f.Allow({"position", "size"});
                field.kind = DevCmdField::Address;
                place(f, field, static_cast<int>(f.Integer("size", 1, 4)));
            } else if (n == "Data") {
                f.Allow({"position", "maxsize"});
                field.kind = DevCmdField::Data;
                place(f, field, static_cast<int>(f.Integer("maxsize", 1, 65535)));
            } else {
                Unexpected(f, e);
            }
            out.push_back(field);
        }
        return out;
    }

    void DeviceCommands(const Elem& e)
    {
        e.Allow({"block", "functionPath", "optionPath", "valuePath"});
        m_d.deviceCommandBlock = static_cast<int>(e.Integer("block", 1, 255, 0));
        m_d.deviceFunctionPath = e.Text("functionPath");
        m_d.deviceOptionPath = e.Text("optionPath");
        m_d.deviceValuePath = e.Text("valuePath");
        if (m_fieldbus) {
            if (!m_d.deviceCommandBlock)
                Fail(e.line(), "fieldbus device commands need the attribute block");
            for (const CString* path : {&m_d.deviceFunctionPath, &m_d.deviceOptionPath, &m_d.deviceValuePath})
                NeedBlockParam(e, m_d.deviceCommandBlock, path->Str());
        }
        bool seen[23] = {};
        for (const Elem& c : Children(e)) {
            if (c.name() != "DeviceCommand")
                Unexpected(c, e);
            c.Allow({"code", "name", "command", "function", "options", "usesvalue", "supported"});
            NoChildren(c);
            DevDeviceCommand dc;
            const int code = static_cast<int>(c.Integer("code", 0, 22));
            if (seen[code])
                Fail(c.line(), "device command " + std::to_string(code) + " is given twice");
            seen[code] = true;
            dc.code = static_cast<eDeviceCommand>(code);
            dc.name = c.Required("name");
            if (dc.name != kDeviceCommandNames[code])
                Fail(c.line(), "device command " + std::to_string(code) + " is " + kDeviceCommandNames[code] + ", not " +
                                   Quote(dc.name.Str()));
            dc.supported = c.Bool("supported", true);
            dc.usesValue = c.Bool("usesvalue", false);
            dc.function = static_cast<int>(c.Integer("function", 0, 255, code));
            if (std::optional<std::string> cmd = c.Get("command"))
                dc.command = NeedCommand(c, "command", *cmd);
            else if (dc.supported && !m_fieldbus)
                Fail(c.line(), "device command " + dc.name.Str() + " names no command");
            if (std::optional<std::string> options = c.Get("options")) {
                size_t pos = 0;
                while (pos < options->size()) {
                    if ((*options)[pos] == ' ') {
                        ++pos;
                        continue;
                    }
                    const size_t end = std::min(options->find(' ', pos), options->size());
                    dc.options.push_back(static_cast<BYTE>(c.CheckInteger("options", options->substr(pos, end - pos), 0, 255)));
                    pos = end;
                }
            }
            m_d.deviceCommands.push_back(std::move(dc));
        }
    }

    void FactoryMemory(const Elem& e)
    {
        e.Allow({"readCommand", "writeCommand", "block", "addressPath", "lengthPath", "modePath", "dataPath",
                 "maxTransfer", "byteOrder"});
        DevFactoryMemory& fm = m_d.factoryMemory;
        fm.present = true;
        if (std::optional<std::string> r = e.Get("readCommand"))
            fm.readCommand = NeedCommand(e, "readCommand", *r);
        if (std::optional<std::string> w = e.Get("writeCommand"))
            fm.writeCommand = NeedCommand(e, "writeCommand", *w);
        fm.block = static_cast<int>(e.Integer("block", 1, 255, 0));
        fm.addressPath = e.Text("addressPath");
        fm.lengthPath = e.Text("lengthPath");
        fm.modePath = e.Text("modePath");
        fm.dataPath = e.Text("dataPath");
        if (m_fieldbus) {
            if (!fm.block)
                Fail(e.line(), "fieldbus factory memory needs the attribute block");
            for (const CString* path : {&fm.addressPath, &fm.lengthPath, &fm.modePath, &fm.dataPath})
                NeedBlockParam(e, fm.block, path->Str());
        } else if (!fm.readCommand || !fm.writeCommand) {
            Fail(e.line(), "factory memory needs readCommand and writeCommand");
        }
        fm.maxTransfer = static_cast<int>(e.Integer("maxTransfer", 1, 65535));
        static const char* const kOrders[] = {"msbFirst", "lsbFirst"};
        fm.msbFirst = e.Choice("byteOrder", kOrders) == 0;
        static const char* const kAccess[] = {"read", "write", "readwrite"};
        int stage = 0;
        for (const Elem& c : Children(e)) {
            NoChildren(c);
            if (c.name() == "Region" && stage <= 0) {
                c.Allow({"name", "start", "size", "access"});
                fm.regions.push_back({c.Required("name"), static_cast<DWORD>(c.Integer("start", 0, 0xFFFF)),
                                      static_cast<DWORD>(c.Integer("size", 1, 0x10000)),
                                      static_cast<DevFactoryMemory::Access>(c.Choice("access", kAccess) + 1)});
                if (fm.regions.back().start + fm.regions.back().size > 0x10000)
                    Fail(c.line(), "region " + Quote(fm.regions.back().name.Str()) + " runs past address 0xFFFF");
                stage = 0;
            } else if (c.name() == "Pointer" && stage <= 1) {
                c.Allow({"name", "address", "size", "target"});
                fm.pointers.push_back({c.Required("name"), static_cast<DWORD>(c.Integer("address", 0, 0xFFFF)),
                                       static_cast<int>(c.Integer("size", 1, 4)),
                                       static_cast<DWORD>(c.Integer("target", 0, 0xFFFF))});
                stage = 1;
            } else if (c.name() == "Mode" && stage <= 2) {
                c.Allow({"value", "access", "dataType"});
                fm.modes.push_back({static_cast<int>(c.Integer("value", 0, 255)),
                                    static_cast<DevFactoryMemory::Access>(c.Choice("access", kAccess) + 1),
                                    static_cast<int>(c.Integer("dataType", 0, 255))});
                stage = 2;
            } else {
                Unexpected(c, e);
            }
        }
        if (fm.regions.empty() || fm.modes.empty())
            Fail(e.line(), "factory memory needs at least one <Region> and one <Mode>");
    }

    void NeedBlockParam(const Elem& e, int block, const std::string& path) const
    {
        if (path.empty())
            Fail(e.line(), "<" + std::string(e.name()) + "> lacks a parameter path");
        const std::string name = "Block[" + std::to_string(block) + "]." + path;
        if (!FindParam(name))
            Fail(e.line(), "<" + std::string(e.name()) + "> names the unknown parameter " + Quote(name));
    }

    // Read and write commands and unit parameters are named before they are defined.
    void ResolveParameterReferences()
    {
        for (const PendingRefs& r : m_refs) {
            const std::string what = "parameter " + Quote(r.param->name().Str()) + ": ";
            if (!r.read.empty()) {
                DevCmd* cmd = FindCommand(r.read);
                if (!cmd)
                    Fail(r.line, what + "the read command " + r.read + " is not described");
                // The two status bytes come with every answer, outside the reply data.
                const bool statusByte =
                    r.param->name() == m_d.responseCodeParam || r.param->name() == m_d.deviceStatusParam;
                if (!statusByte && !cmd->Reads(r.param))
                    Fail(r.line, what + "the reply of its read command " + r.read + " does not carry it");
                r.param->m_readCmd = cmd;
            }
            if (!r.write.empty()) {
                DevCmd* cmd = FindCommand(r.write);
                if (!cmd)
                    Fail(r.line, what + "the write command " + r.write + " is not described");
                if (!cmd->Writes(r.param))
                    Fail(r.line, what + "the request of its write command " + r.write + " does not carry it");
                r.param->m_writeCmd = cmd;
            }
            if (!r.unitParam.empty()) {
                if (!FindParam(r.unitParam))
                    Fail(r.line, what + "unitparam names the unknown parameter " + Quote(r.unitParam));
                r.param->m_unitParam = r.unitParam;
            }
        }
    }

    static void NoChildren(const Elem& e)
    {
        for (const Elem& c : Children(e))
            Unexpected(c, e);
    }

    DevDescription& m_d;
    bool m_fieldbus = false;
    std::vector<PendingRefs> m_refs;
};

std::unique_ptr<DevDescription> DevDescriptionLoader::LoadFile(const char* path, CString& error)
{
    const std::string file = path ? path : "";
    std::string data;
    std::string why;
    if (file.empty() || !orvplat::ReadFile(orvplat::MapPath(file), data, &why, kMaxFileBytes)) {
        error = CString(file + ": the device description cannot be read: " + (file.empty() ? "no file name" : why));
        return nullptr;
    }
    return LoadText(data, file.c_str(), error);
}

std::unique_ptr<DevDescription> DevDescriptionLoader::LoadText(std::string_view xml, const char* fileName,
                                                                 CString& error)
{
    const std::string file = fileName ? fileName : "";
    if (xml.size() > kMaxFileBytes) {
        error = CString(file + ": the device description is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return nullptr;
    }
    orvplat::XmlParseOptions options;
    options.maxBytes = kMaxFileBytes;
    options.maxDepth = kMaxDepth;
    orvplat::XmlParseError why;
    orvplat::XmlDocPtr doc = orvplat::ParseXml(xml, options, &why);
    if (!doc) {
        const long line = why.line > 0 ? why.line : 1;
        error = CString(file + ":" + std::to_string(line) + ": " +
                        (why.refusal == orvplat::XmlRefusal::dtd
                             ? std::string("a document type declaration is not allowed in a device description")
                             : why.message));
        return nullptr;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        error = CString(file + ":1: the document has no root element");
        return nullptr;
    }

    auto desc = std::make_unique<DevDescription>();
    desc->path = file;
    try {
        Parser(*desc).Root(Elem(root));
    } catch (const LoadFailure& f) {
        error = CString(file + ":" + std::to_string(f.line) + ": " + f.message);
        return nullptr;
    }
    return desc;
}

}  // namespace OrvFDT

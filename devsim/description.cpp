/*
 * Turns a device description in XML into a Description and answers the lookups on it.
 * Description::Load parses the file and hands the root to a DescriptionReader, which fills the
 * Description section by section and gives up at the first error, so a caller gets a complete
 * description or null. The sections are read in a fixed order: parameters, then aliases, then
 * commands, because command layouts turn names into indices into params. The lookup maps hold such
 * indices and not pointers, since the vectors still grow while reading. LoadParameterFile works on
 * a finished Description and turns a parameter file into pairs of parameter index and value.
 */
#include "devsim/description.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/xml/xmlparse.h"

namespace devsim {

namespace {

// One namespace per kind of file. Elements in a foreign namespace are passed over by Children, and
// a root in the wrong one is refused through Is.
constexpr const char* kDescriptionNs = "urn:orvfdt:devicedescription:1";
constexpr const char* kParameterNs = "urn:orvfdt:dtmparameter:1";

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The platform's one hardened parse set-up: the only piece of reading devsim shares with the
// framework.
DocPtr ReadXml(const std::string& path, std::string* error)
{
    orvplat::XmlParseOptions options;
    options.maxDepth = 64;
    orvplat::XmlParseError why;
    orvplat::XmlDocPtr doc = orvplat::ParseXmlFile(path, options, &why);
    if (!doc) {
        if (error)
            *error = path + ": " + why.Text();
        return nullptr;
    }
    // Ownership moves from the platform's pointer to DocPtr, whose deleter frees the tree.
    return DocPtr(doc.release());
}

// False for null, for nodes that are not elements and for elements without a namespace, so a
// document's root can be passed in unchecked.
bool Is(const xmlNode* n, const char* ns, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// The matching child elements in document order; without a name, every element of the namespace,
// which ReadLayout uses. A null parent gives an empty list, so a missing optional section needs no
// test of its own. The pointers belong to the document and die with it.
std::vector<const xmlNode*> Children(const xmlNode* n, const char* ns, const char* name = nullptr)
{
    std::vector<const xmlNode*> out;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !c->ns ||
            std::strcmp(reinterpret_cast<const char*>(c->ns->href), ns) != 0)
            continue;
        if (!name || std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0)
            out.push_back(c);
    }
    return out;
}

// The first match; further elements of the same name are ignored.
const xmlNode* Child(const xmlNode* n, const char* ns, const char* name)
{
    auto c = Children(n, ns, name);
    return c.empty() ? nullptr : c.front();
}

// Tells a missing attribute (nullopt) from an empty one (an empty string). The readers use that to
// leave a default alone when nothing was given.
std::optional<std::string> Attr(const xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetNoNsProp(const_cast<xmlNode*>(n), reinterpret_cast<const xmlChar*>(name));
    if (!v)
        return std::nullopt;
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// The fallback stands in only for a missing attribute. One that is present but empty stays empty:
// separator="" gives no separator, not " | ".
std::string AttrOr(const xmlNode* n, const char* name, const std::string& fallback = {})
{
    auto v = Attr(n, name);
    return v ? *v : fallback;
}

// Reads decimal or 0x hexadecimal with an optional minus: "-0x10" gives -16. A plus sign, blanks
// and trailing characters are refused, and on failure out keeps its value.
bool ParseInt(const std::string& t, int64_t& out)
{
    std::string_view s(t);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch and is then read as decimal, where it fails at the
    // x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return false;
    uint64_t u = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, base);
    // The magnitude is capped at 2^40, so callers can add two results, as the region check does
    // with start + size, without overflowing int64_t.
    if (ec != std::errc() || p != s.data() + s.size() || u > (uint64_t(1) << 40))
        return false;
    out = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

// Only these two spellings are true; any other text, "True" included, is false.
bool ParseBool(const std::string& t) { return t == "true" || t == "1"; }

}  // namespace

// Fills the Description it is given and keeps no copy. After a failed Read that Description is
// filled in part, so Load throws it away; error then holds the reason.
class DescriptionReader {
public:
    explicit DescriptionReader(Description& d) : m_d(d) {}

    bool Read(const xmlNode* root);
    std::string error;

private:
    // Keeps the first message only. The innermost check fails first and knows most: if Int has
    // noted "missing attribute size", the caller's broader ": size" changes nothing. It returns
    // false so that a check can end in "return Fail(...)".
    bool Fail(const std::string& what)
    {
        if (error.empty())
            error = what;
        return false;
    }
    bool Int(const xmlNode* n, const char* attr, int64_t& out, bool required = true)
    {
        auto v = Attr(n, attr);
        // A missing optional attribute is a success that leaves out untouched, so the default set
        // in the struct stays. An attribute that is present has to be a number even when it is
        // optional.
        if (!v)
            return !required || Fail(std::string("missing attribute ") + attr);
        if (!ParseInt(*v, out))
            return Fail(std::string("attribute ") + attr + " is not a number: " + *v);
        return true;
    }
    bool Int(const xmlNode* n, const char* attr, int& out, bool required = true)
    {
        // Starts from the current value, so that a missing optional attribute writes the old value
        // back and not zero.
        int64_t v = out;
        if (!Int(n, attr, v, required))
            return false;
        if (v < INT32_MIN || v > INT32_MAX)
            return Fail(std::string("attribute ") + attr + " out of range");
        out = static_cast<int>(v);
        return true;
    }
    bool ReadParameter(const xmlNode* n);
    bool ReadCommand(const xmlNode* n);
    bool ReadLayout(const xmlNode* n, CommandDesc& c, bool request);
    bool ReadCodes(const xmlNode* parent, std::map<int, ResponseCodeDesc>& out);
    bool ReadMemory(const xmlNode* n);

    Description& m_d;
};

// Serves both the description's general codes and those of a single command, depending on the
// parent and map passed in. Codes lie in 0..255; if one is given twice, the later entry replaces
// the earlier.
bool DescriptionReader::ReadCodes(const xmlNode* parent, std::map<int, ResponseCodeDesc>& out)
{
    for (const xmlNode* rc : Children(parent, kDescriptionNs, "ResponseCode")) {
        ResponseCodeDesc c;
        if (!Int(rc, "value", c.value) || c.value < 0 || c.value > 255)
            return Fail("response code value");
        c.kind = AttrOr(rc, "kind", "error");
        c.text = AttrOr(rc, "text");
        out[c.value] = c;
    }
    return true;
}

bool DescriptionReader::ReadParameter(const xmlNode* n)
{
    ParamDesc p;
    p.name = AttrOr(n, "name");
    if (p.name.empty())
        return Fail("parameter without a name");
    int nameSize = 0;
    auto st = StorageFromName(AttrOr(n, "storage"), &nameSize);
    if (!st)
        return Fail(p.name + ": unknown storage");
    p.storage = *st;
    // The device uses the same storage as the value unless a devicestorage attribute says
    // otherwise. deviceNameSize follows the same rule below.
    p.deviceStorage = *st;
    int deviceNameSize = nameSize;
    if (auto ds = Attr(n, "devicestorage")) {
        auto s = StorageFromName(*ds, &deviceNameSize);
        if (!s)
            return Fail(p.name + ": unknown device storage");
        p.deviceStorage = *s;
    }
    if (!Int(n, "size", p.size) || p.size < 0 || p.size > 255)
        return Fail(p.name + ": size");
    // A storage name can bring its own size, with 0 meaning that it fixes none. If it does, the
    // size attribute must agree: a name of 4 bytes with size="2" is refused. DataNOBYTE is exempt.
    if (p.deviceStorage != Storage::DataNOBYTE && deviceNameSize != 0 && deviceNameSize != p.size)
        return Fail(p.name + ": size does not match the device storage");
    // Checked before the default value is chosen, so the switch below never reaches its None case.
    if (ClassOf(p.storage) == ValueClass::None)
        return Fail(p.name + ": no value class");
    auto kind = ValueKindFromName(AttrOr(n, "valuekind"));
    if (!kind)
        return Fail(p.name + ": value kind");
    p.kind = *kind;
    if (auto dv = Attr(n, "defaultvalue")) {
        auto v = ParseValueText(p.kind, p.storage, *dv);
        if (!v)
            return Fail(p.name + ": default value " + *dv);
        p.defaultValue = *v;
    } else {
        // Without a default the parameter starts at the zero or empty value of its own class. The
        // types matter: int64_t(0) and 0.0 are values of different types.
        switch (ClassOf(p.storage)) {
        case ValueClass::Integer: p.defaultValue = int64_t(0); break;
        case ValueClass::Float: p.defaultValue = 0.0; break;
        case ValueClass::Text: p.defaultValue = std::string(); break;
        case ValueClass::Bytes: p.defaultValue = Bytes(); break;
        case ValueClass::Date: p.defaultValue = Date{}; break;
        case ValueClass::None: break;
        }
    }
    if (auto l = Attr(n, "lowerLimit")) {
        char* end = nullptr;
        p.lowerLimit = std::strtod(l->c_str(), &end);
        // strtod stops at the first character it cannot use, so the end pointer shows whether the
        // whole text was a number: "12x" is refused.
        if (end != l->c_str() + l->size())
            return Fail(p.name + ": lower limit");
    }
    if (auto u = Attr(n, "upperLimit")) {
        char* end = nullptr;
        p.upperLimit = std::strtod(u->c_str(), &end);
        if (end != u->c_str() + u->size())
            return Fail(p.name + ": upper limit");
    }
    // Tested for presence first, so that no attribute means no change to maxLength, while a given
    // one has to be at least 1.
    if (Attr(n, "maxLength")) {
        int m = 0;
        if (!Int(n, "maxLength", m) || m <= 0)
            return Fail(p.name + ": maxLength");
        p.maxLength = m;
    }
    // Only the names are kept here. The commands have not been read yet, so Read checks after them
    // that both names exist.
    p.readCommand = AttrOr(n, "read");
    p.writeCommand = AttrOr(n, "write");
    p.writable = ParseBool(AttrOr(n, "writable", "false"));
    p.enumId = AttrOr(n, "enum");
    // No Fail here, as Int has already recorded the reason.
    if (!Int(n, "revision", p.revision, false))
        return false;
    if (Attr(n, "block")) {
        if (!Int(n, "block", p.block) || p.block < 0 || p.block > 255)
            return Fail(p.name + ": block");
        p.path = AttrOr(n, "path");
    }
    if (m_d.m_byName.count(p.name))
        return Fail(p.name + ": given twice");
    // The size before the push is the index the parameter is about to get: the first one gets 0.
    // The maps are filled first because p is moved away at the end.
    const int index = static_cast<int>(m_d.params.size());
    m_d.m_byName[p.name] = index;
    // Only a parameter with both a block and a path can be found by path.
    if (p.block >= 0 && !p.path.empty())
        m_d.m_byPath[{p.block, p.path}] = index;
    m_d.params.push_back(std::move(p));
    return true;
}

// Reads one direction of a command's data. The name, index and both lengths of c have to be set
// before, since each element is checked against them, and each parameter it names has to be in m_d
// already.
bool DescriptionReader::ReadLayout(const xmlNode* n, CommandDesc& c, bool request)
{
    const int length = request ? c.reqLength : c.replyLength;
    // In an indexed command byte 0 holds the index, so its elements start at position 1.
    const int first = c.index >= 0 ? 1 : 0;
    auto& out = request ? c.request : c.reply;
    for (const xmlNode* e : Children(n, kDescriptionNs)) {
        const std::string tag(reinterpret_cast<const char*>(e->name));
        LayoutElem el;
        // A trigger names a parameter but takes up no bytes. It has no position to check and
        // leaves the loop early; it is allowed in requests only.
        if (tag == "Trigger") {
            el.kind = ElemKind::Trigger;
            el.param = m_d.ParamIndex(AttrOr(e, "name"));
            if (el.param < 0 || !request)
                return Fail(c.name + ": trigger");
            out.push_back(el);
            continue;
        }
        if (!Int(e, "position", el.position) || el.position < first)
            return Fail(c.name + ": position of " + tag);
        if (tag == "Param") {
            el.kind = ElemKind::Param;
            el.param = m_d.ParamIndex(AttrOr(e, "name"));
            if (el.param < 0)
                return Fail(c.name + ": unknown parameter " + AttrOr(e, "name"));
            const ParamDesc& p = m_d.params[static_cast<size_t>(el.param)];
            if (!p.OnDevice())
                return Fail(c.name + ": " + p.name + " is not on the device");
            // The size comes from the parameter and not from the layout, so the two cannot
            // disagree.
            el.size = p.size;
        } else if (tag == "Const") {
            el.kind = ElemKind::Const;
            if (!Int(e, "size", el.size) || !Int(e, "value", el.value) || el.size < 1 || el.size > 4)
                return Fail(c.name + ": constant");
        } else if (tag == "Function" || tag == "Option" || tag == "Length" || tag == "Mode") {
            // These four take one byte each, so the layout need not give a size.
            el.kind = tag == "Function" ? ElemKind::Function
                      : tag == "Option" ? ElemKind::Option
                      : tag == "Length" ? ElemKind::Length
                                        : ElemKind::Mode;
            el.size = 1;
        } else if (tag == "Value") {
            el.kind = ElemKind::Value;
            auto st = StorageFromName(AttrOr(e, "storage"));
            // A Value is a float of 4 bytes; a storage of another class is refused.
            if (!st || ClassOf(*st) != ValueClass::Float)
                return Fail(c.name + ": value storage");
            el.storage = *st;
            el.size = 4;
        } else if (tag == "Address") {
            el.kind = ElemKind::Address;
            if (!Int(e, "size", el.size) || el.size < 1 || el.size > 4)
                return Fail(c.name + ": address size");
        } else if (tag == "Data") {
            el.kind = ElemKind::Data;
            // The size of Data is the most it can hold. Data has to run exactly to the end: at
            // position 5 with maxsize 48 the length must be 53. MinRequestLength relies on this
            // when it lets a request end where Data begins.
            if (!Int(e, "maxsize", el.size) || el.size < 1)
                return Fail(c.name + ": data size");
            if (el.position + el.size != length)
                return Fail(c.name + ": data does not run to the end");
        } else {
            return Fail(c.name + ": unknown layout element " + tag);
        }
        // The last byte has to lie inside the declared length: 4 bytes at position 6 need a length
        // of at least 10.
        if (el.position + el.size > length)
            return Fail(c.name + ": " + tag + " outside the data");
        out.push_back(el);
    }
    return true;
}

bool DescriptionReader::ReadCommand(const xmlNode* n)
{
    CommandDesc c;
    c.name = AttrOr(n, "name");
    if (!Int(n, "number", c.number) || c.number < 0 || c.number > 255)
        return Fail(c.name + ": number");
    // A missing index leaves c.index as it was set up, and a negative index stands for a command
    // without one throughout this code.
    if (Attr(n, "index") && (!Int(n, "index", c.index) || c.index < 0 || c.index > 255))
        return Fail(c.name + ": index");
    char expected[16];
    // The name has to spell number and index as lower-case hexadecimal without padding: number 160
    // with index 3 is 0xa003, number 3 without an index is 0x300. No index and index 0 give the
    // same name, so a number cannot have both; the duplicate check below refuses the second.
    std::snprintf(expected, sizeof expected, "0x%x", (c.number << 8) | (c.index < 0 ? 0 : c.index));
    if (c.name != expected)
        return Fail(c.name + ": name does not match number and index");
    c.label = AttrOr(n, "label");
    if (!Int(n, "reqlength", c.reqLength) || !Int(n, "replylength", c.replyLength) ||
        c.reqLength < 0 || c.reqLength > 253 || c.replyLength < 0 || c.replyLength > 253)
        return Fail(c.name + ": lengths");
    // The index takes one byte of the request and one of the reply, so neither may be empty.
    if (c.index >= 0 && (c.reqLength < 1 || c.replyLength < 1))
        return Fail(c.name + ": no room for the index");
    if (!Int(n, "jflag", c.jflag, false) || !Int(n, "cflag", c.cflag, false) ||
        !Int(n, "revision", c.revision, false) || !Int(n, "rwdelaytime", c.rwDelayMs, false) ||
        !Int(n, "cmddelaytime", c.cmdDelayMs, false))
        return false;
    c.secure = ParseBool(AttrOr(n, "issecure", "false"));
    c.general = ParseBool(AttrOr(n, "isgencommand", "false"));
    c.checkNotInUse = ParseBool(AttrOr(n, "checknotinuse", "false"));
    // WriteParams describes the request and ReadParams the reply. Either may be absent, which
    // leaves that layout empty. They come after the lengths and the index because ReadLayout needs
    // those.
    if (auto w = Child(n, kDescriptionNs, "WriteParams"); w && !ReadLayout(w, c, true))
        return false;
    if (auto r = Child(n, kDescriptionNs, "ReadParams"); r && !ReadLayout(r, c, false))
        return false;
    if (!ReadCodes(n, c.codes))
        return false;
    if (m_d.m_commandByName.count(c.name))
        return Fail(c.name + ": given twice");
    const int index = static_cast<int>(m_d.commands.size());
    m_d.m_commandByName[c.name] = index;
    // A number can stand here several times, once per index; FindCommand picks among them.
    m_d.m_commandsByNumber.emplace(c.number, index);
    m_d.commands.push_back(std::move(c));
    return true;
}

// The regions are read before the pointers, because each pointer is checked against them.
bool DescriptionReader::ReadMemory(const xmlNode* n)
{
    FactoryMemoryDesc& m = m_d.memory;
    m.present = true;
    m.readCommand = AttrOr(n, "readCommand");
    m.writeCommand = AttrOr(n, "writeCommand");
    if (!Int(n, "block", m.block, false) || !Int(n, "maxTransfer", m.maxTransfer) ||
        m.maxTransfer < 1 || m.maxTransfer > 255)
        return Fail("factory memory");
    m.addressPath = AttrOr(n, "addressPath");
    m.lengthPath = AttrOr(n, "lengthPath");
    m.modePath = AttrOr(n, "modePath");
    m.dataPath = AttrOr(n, "dataPath");
    // Only the exact text "lsbFirst" switches the order; a missing attribute means most
    // significant byte first.
    m.msbFirst = AttrOr(n, "byteOrder") != "lsbFirst";
    for (const xmlNode* r : Children(n, kDescriptionNs, "Region")) {
        RegionDesc reg;
        int64_t start = 0, size = 0;
        // A region has to end within 64 KiB: start 0xFF00 with size 0x100 ends at 0x10000 and just
        // fits, one byte more does not.
        if (!Int(r, "start", start) || !Int(r, "size", size) || start < 0 || size < 1 ||
            start + size > 0x10000)
            return Fail("memory region");
        reg.name = AttrOr(r, "name");
        reg.start = static_cast<uint32_t>(start);
        reg.size = static_cast<uint32_t>(size);
        const std::string access = AttrOr(r, "access");
        // "readwrite" sets both flags; a text other than the three known ones leaves the region
        // neither readable nor writable.
        reg.read = access == "read" || access == "readwrite";
        reg.write = access == "write" || access == "readwrite";
        m.regions.push_back(reg);
    }
    for (const xmlNode* p : Children(n, kDescriptionNs, "Pointer")) {
        PointerDesc ptr;
        int64_t a = 0, s = 0, t = 0;
        if (!Int(p, "address", a) || !Int(p, "size", s) || !Int(p, "target", t) || s < 1 || s > 4 ||
            a < 0 || t < 0 || t > 0xFFFF)
            return Fail("memory pointer");
        ptr.name = AttrOr(p, "name");
        ptr.address = static_cast<uint32_t>(a);
        ptr.size = static_cast<uint32_t>(s);
        ptr.target = static_cast<uint32_t>(t);
        bool inside = false;
        // The whole pointer has to lie in one region; straddling two neighbours is not enough. In
        // a region at 0x100 of 0x10 bytes, a pointer of 2 bytes fits at 0x10E but not at 0x10F.
        for (const auto& r : m.regions)
            inside |= ptr.address >= r.start && ptr.address + ptr.size <= r.start + r.size;
        if (!inside)
            return Fail("memory pointer outside every region");
        m.pointers.push_back(ptr);
    }
    for (const xmlNode* md : Children(n, kDescriptionNs, "Mode")) {
        MemoryModeDesc mode;
        if (!Int(md, "value", mode.value) || !Int(md, "dataType", mode.dataType))
            return Fail("memory mode");
        const std::string access = AttrOr(md, "access");
        mode.read = access == "read" || access == "readwrite";
        mode.write = access == "write" || access == "readwrite";
        m.modes.push_back(mode);
    }
    return true;
}

// Reads the sections in the order in which they depend on each other. The device and the
// parameters are required; the other sections may be absent, and then leave their part of the
// description as it was set up.
bool DescriptionReader::Read(const xmlNode* root)
{
    if (!Is(root, kDescriptionNs, "DeviceParameters"))
        return Fail("not a device description");
    if (!Int(root, "busCategory", m_d.busCategory))
        return false;
    m_d.protocol = AttrOr(root, "protocol");
    if (auto dev = Child(root, kDescriptionNs, "Device")) {
        m_d.deviceName = AttrOr(dev, "name");
        if (!Int(dev, "manufacturerId", m_d.manufacturerId) ||
            !Int(dev, "deviceTypeId", m_d.deviceTypeId) ||
            !Int(dev, "deviceRevision", m_d.deviceRevision))
            return false;
    } else {
        return Fail("no Device element");
    }
    if (auto ver = Child(root, kDescriptionNs, "Version")) {
        auto bytes = Children(ver, kDescriptionNs, "Byte");
        // The record itself is optional, but one that is there has to be complete. Each byte goes
        // to the place its position names, so the order of the elements does not matter.
        if (bytes.size() != 16)
            return Fail("version record is not 16 bytes");
        for (const xmlNode* b : bytes) {
            int pos = 0, value = 0;
            if (!Int(b, "position", pos) || !Int(b, "value", value) || pos < 0 || pos > 15 ||
                value < 0 || value > 255)
                return Fail("version byte");
            m_d.version[static_cast<size_t>(pos)] = static_cast<uint8_t>(value);
        }
    }
    if (auto rs = Child(root, kDescriptionNs, "ResponseStatus")) {
        m_d.responseCodeParam = AttrOr(rs, "responseCode");
        m_d.deviceStatusParam = AttrOr(rs, "deviceStatus");
    }
    if (auto rc = Child(root, kDescriptionNs, "ResponseCodes"); rc && !ReadCodes(rc, m_d.responseCodes))
        return false;
    if (auto bl = Child(root, kDescriptionNs, "Blocks")) {
        for (const xmlNode* b : Children(bl, kDescriptionNs, "Block")) {
            BlockDesc blk;
            if (!Int(b, "index", blk.index) || blk.index < 1 || blk.index > 255)
                return Fail("block index");
            blk.name = AttrOr(b, "name");
            blk.kind = AttrOr(b, "kind");
            blk.tag = AttrOr(b, "tag");
            blk.live = ParseBool(AttrOr(b, "live", "true"));
            m_d.blocks.push_back(blk);
        }
    }
    if (auto mn = Child(root, kDescriptionNs, "ModeNames")) {
        m_d.modeSeparator = AttrOr(mn, "separator", " | ");
        for (const xmlNode* m : Children(mn, kDescriptionNs, "Mode")) {
            ModeNameDesc mode;
            int64_t mask = 0;
            // Mode bits fit one byte, and a mask of 0, which would name no bit, is refused.
            if (!Int(m, "mask", mask) || mask < 1 || mask > 0xFF)
                return Fail("mode mask");
            mode.name = AttrOr(m, "name");
            mode.mask = static_cast<unsigned>(mask);
            m_d.modeNames.push_back(mode);
        }
    }
    if (auto en = Child(root, kDescriptionNs, "Enumerations")) {
        for (const xmlNode* e : Children(en, kDescriptionNs, "Enumeration")) {
            EnumerationDesc desc;
            desc.id = AttrOr(e, "id");
            desc.bits = AttrOr(e, "kind") == "bits";
            // The mask is stored only if given, and Accepts tests for its presence, not for a
            // value other than zero.
            if (Attr(e, "mask")) {
                int64_t mask = 0;
                if (!Int(e, "mask", mask))
                    return false;
                desc.mask = mask;
            }
            for (const xmlNode* item : Children(e, kDescriptionNs, "Item")) {
                int64_t v = 0;
                if (!Int(item, "value", v))
                    return false;
                desc.items.emplace_back(v, AttrOr(item, "text"));
            }
            // std::move is only a cast, and the move itself happens in the assignment, after
            // desc.id has served as the key. A later enumeration with the same id replaces the
            // earlier.
            m_d.enumerations[desc.id] = std::move(desc);
        }
    }
    const xmlNode* params = Child(root, kDescriptionNs, "Parameters");
    if (!params)
        return Fail("no Parameters element");
    for (const xmlNode* p : Children(params, kDescriptionNs, "Parameter"))
        if (!ReadParameter(p))
            return false;
    if (auto al = Child(root, kDescriptionNs, "Aliases")) {
        for (const xmlNode* a : Children(al, kDescriptionNs, "Alias")) {
            const std::string name = AttrOr(a, "name");
            // An alias is a second name for the same index, so both names lead to one ParamDesc.
            // The target may itself be an earlier alias, and an alias may not reuse a name already
            // taken. This comes before the commands so that their layouts can use aliases.
            const int target = m_d.ParamIndex(AttrOr(a, "target"));
            if (name.empty() || target < 0 || m_d.m_byName.count(name))
                return Fail("alias " + name);
            m_d.m_byName[name] = target;
        }
    }
    if (auto cmds = Child(root, kDescriptionNs, "Commands")) {
        for (const xmlNode* c : Children(cmds, kDescriptionNs, "Command"))
            if (!ReadCommand(c))
                return false;
    }
    // The parameters named their commands before those were read, so the names can be checked only
    // now. An empty name means that there is no such command.
    for (const auto& p : m_d.params) {
        if ((!p.readCommand.empty() && !m_d.FindCommand(p.readCommand)) ||
            (!p.writeCommand.empty() && !m_d.FindCommand(p.writeCommand)))
            return Fail(p.name + ": names a command the description lacks");
    }
    if (auto dc = Child(root, kDescriptionNs, "DeviceCommands")) {
        if (!Int(dc, "block", m_d.deviceCommandBlock, false))
            return false;
        m_d.functionPath = AttrOr(dc, "functionPath");
        m_d.optionPath = AttrOr(dc, "optionPath");
        m_d.valuePath = AttrOr(dc, "valuePath");
        for (const xmlNode* x : Children(dc, kDescriptionNs, "DeviceCommand")) {
            DeviceCommandDesc d;
            if (!Int(x, "code", d.code) || !Int(x, "function", d.function, false))
                return Fail("device command");
            d.name = AttrOr(x, "name");
            d.command = AttrOr(x, "command");
            d.usesValue = ParseBool(AttrOr(x, "usesvalue", "false"));
            d.supported = ParseBool(AttrOr(x, "supported", "true"));
            std::string opts = AttrOr(x, "options");
            size_t pos = 0;
            // Splits the options at blanks and skips empty pieces, so "1  2" gives 1 and 2: at the
            // second blank end equals pos and nothing is added.
            while (pos < opts.size()) {
                size_t end = opts.find(' ', pos);
                if (end == std::string::npos)
                    end = opts.size();
                if (end > pos) {
                    int64_t o = 0;
                    if (!ParseInt(opts.substr(pos, end - pos), o) || o < 0 || o > 255)
                        return Fail(d.name + ": option");
                    d.options.push_back(static_cast<int>(o));
                }
                pos = end + 1;
            }
            // A device command marked as unsupported may name a command that the description does
            // not have.
            if (d.supported && !d.command.empty() && !m_d.FindCommand(d.command))
                return Fail(d.name + ": unknown command");
            m_d.deviceCommands.push_back(std::move(d));
        }
    }
    if (auto fm = Child(root, kDescriptionNs, "FactoryMemory"); fm && !ReadMemory(fm))
        return false;
    return true;
}

// The caller owns the result. The texts are copied while reading, so the XML tree can be freed on
// return. error may be null; otherwise it gets the path followed by the reason.
std::unique_ptr<Description> Description::Load(const std::string& path, std::string* error)
{
    DocPtr doc = ReadXml(path, error);
    if (!doc)
        return nullptr;
    auto d = std::make_unique<Description>();
    DescriptionReader reader(*d);
    if (!reader.Read(xmlDocGetRootElement(doc.get()))) {
        if (error)
            *error = path + ": " + reader.error;
        return nullptr;
    }
    return d;
}

// For bits, a value passes if it sets no bit outside the items: with items 1, 2 and 4, 5 passes
// and 8 does not, and 0 passes for any items. Otherwise the value has to equal an item, after
// masking if there is a mask: with 0xF0, 0x23 is looked up as 0x20.
bool EnumerationDesc::Accepts(int64_t v) const
{
    if (bits) {
        int64_t all = 0;
        for (const auto& [value, text] : items)
            all |= value;
        return (v & ~all) == 0;
    }
    const int64_t key = mask ? (v & *mask) : v;
    for (const auto& [value, text] : items)
        if (value == key)
            return true;
    return false;
}

// Data may be sent shorter than its maximum, even empty, so only the bytes before it are required:
// Data at position 5 gives 5. Without Data the request has its full length.
int CommandDesc::MinRequestLength() const
{
    for (const auto& e : request)
        if (e.kind == ElemKind::Data)
            return e.position;
    return reqLength;
}

// The first element of that kind in the chosen direction, or null. The pointer leads into the
// command's own vector and is good only while that is unchanged.
const LayoutElem* CommandDesc::Find(ElemKind k, bool inRequest) const
{
    for (const auto& e : inRequest ? request : reply)
        if (e.kind == k)
            return &e;
    return nullptr;
}

// Finds aliases as well as names, and answers -1 for an unknown name.
int Description::ParamIndex(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? -1 : it->second;
}

const ParamDesc* Description::FindParam(const std::string& name) const
{
    const int i = ParamIndex(name);
    return i < 0 ? nullptr : &params[static_cast<size_t>(i)];
}

int Description::ParamIndexByPath(int block, const std::string& path) const
{
    auto it = m_byPath.find({block, path});
    return it == m_byPath.end() ? -1 : it->second;
}

const CommandDesc* Description::FindCommand(const std::string& name) const
{
    auto it = m_commandByName.find(name);
    return it == m_commandByName.end() ? nullptr : &commands[static_cast<size_t>(it->second)];
}

// A command without an index answers for any index asked; an indexed one has to match exactly.
// Null means that the number is unknown or lacks this index.
const CommandDesc* Description::FindCommand(int number, int index) const
{
    auto [lo, hi] = m_commandsByNumber.equal_range(number);
    for (auto it = lo; it != hi; ++it) {
        const CommandDesc& c = commands[static_cast<size_t>(it->second)];
        if (c.index < 0 || c.index == index)
            return &c;
    }
    return nullptr;
}

bool Description::HasCommandNumber(int number) const
{
    return m_commandsByNumber.count(number) != 0;
}

// Judges by one entry of the number, so its answer holds for all of them only if a number's
// commands are either all indexed or all not.
bool Description::IsIndexed(int number) const
{
    auto it = m_commandsByNumber.find(number);
    return it != m_commandsByNumber.end() && commands[static_cast<size_t>(it->second)].index >= 0;
}

const DeviceCommandDesc* Description::FindDeviceCommand(int code) const
{
    for (const auto& d : deviceCommands)
        if (d.code == code)
            return &d;
    return nullptr;
}

// Unlike FindDeviceCommand this passes over unsupported entries, so an unsupported one cannot hide
// a supported one with the same function.
const DeviceCommandDesc* Description::FindDeviceFunction(int function) const
{
    for (const auto& d : deviceCommands)
        if (d.supported && d.function == function)
            return &d;
    return nullptr;
}

const BlockDesc* Description::FindBlock(int index) const
{
    for (const auto& b : blocks)
        if (b.index == index)
            return &b;
    return nullptr;
}

// A command's own meaning of a code goes before the general one. cmd may be null, which leaves
// only the general codes; a code found in neither gives null.
const ResponseCodeDesc* Description::ResponseCode(const CommandDesc* cmd, int code) const
{
    if (cmd) {
        auto it = cmd->codes.find(code);
        if (it != cmd->codes.end())
            return &it->second;
    }
    auto it = responseCodes.find(code);
    return it == responseCodes.end() ? nullptr : &it->second;
}

// Appends to values and does not clear it. After a failure the pairs read before the bad value are
// still in it.
bool LoadParameterFile(const std::string& path, const Description& d,
                       std::vector<std::pair<int, Value>>& values, std::string* error)
{
    DocPtr doc = ReadXml(path, error);
    if (!doc)
        return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Is(root, kParameterNs, "DtmParameter")) {
        if (error)
            *error = path + ": not a parameter file";
        return false;
    }
    // Without this section Child gives null and Children an empty list, so the load succeeds and
    // adds nothing.
    const xmlNode* vars = Child(root, kParameterNs, "DtmVariables");
    for (const xmlNode* v : Children(vars, kParameterNs, "DtmVariable")) {
        const int index = d.ParamIndex(AttrOr(v, "name"));
        // Variables that the description does not know are skipped and are no error.
        if (index < 0)
            continue;
        const ParamDesc& p = d.params[static_cast<size_t>(index)];
        const xmlNode* val = Child(v, kParameterNs, "Value");
        static constexpr const char* kKinds[] = {"number", "index", "string", "date", "bytes"};
        std::optional<Value> parsed;
        // The attribute's name decides how its text is read, not the kind the description gives
        // the parameter. If several are present, each has to parse and the last in kKinds wins:
        // with number and string, the string is kept.
        for (const char* k : kKinds) {
            if (auto text = val ? Attr(val, k) : std::nullopt) {
                auto kind = ValueKindFromName(k);
                parsed = ParseValueText(*kind, p.storage, *text);
                if (!parsed) {
                    if (error)
                        *error = path + ": value of " + p.name;
                    return false;
                }
            }
        }
        // A variable without a Value, or whose Value has none of the five attributes, adds no
        // pair.
        if (parsed)
            values.emplace_back(index, std::move(*parsed));
    }
    return true;
}

}  // namespace devsim

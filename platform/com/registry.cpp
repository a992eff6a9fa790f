/*
 * Keeps a registry as two trees of keys in memory, machine and user, backed by one text file, and
 * implements the Reg* calls on them. A typical call locks the store, lets Sync reload the trees if
 * the file has changed, resolves its handle to a root and a path, and walks the tree afresh.
 * Changes pass through Store::Mutate, which saves at once or, inside a RegistryTransaction, leaves
 * that to Commit. HKEY_CLASSES_ROOT has no tree of its own: it stands for Software\Classes in both
 * hives, with the user's looked at first.
 */
#include "platform/com/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/com/quotedtext.h"
#include "platform/win32/fileio.h"

namespace orvplat {

namespace {

// Folds ASCII letters alone and ignores the locale, so the order and equality of names are the
// same in each process. Bytes of UTF-8 text compare as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Makes Software and SOFTWARE the same map entry, which keeps the spelling it was first inserted
// with. is_transparent lets find take a string_view without building a string.
struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            // Compared as unsigned so that bytes from 0x80 up sort after ASCII whether or not char
            // is signed.
            const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
            const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
            if (x != y)
                return x < y;
        }
        // Equal up to the shorter length: the prefix sorts first, and names of the same length are
        // equivalent.
        return a.size() < b.size();
    }
};

// The raw bytes of a value. Numbers are in the machine's byte order, and ValueOut puts the NUL
// back on strings.
struct Value {
    DWORD type = REG_SZ;
    std::string data;  // strings without their NUL
};

// The default value is the entry with the empty name. Subkeys are held by pointer, so a Key keeps
// its address while others are added or removed around it.
struct Key {
    std::map<std::string, Value, CaseLess> values;
    std::map<std::string, std::unique_ptr<Key>, CaseLess> subkeys;

    // A deep copy that shares nothing with the original. It recurses as deep as the tree, which
    // the parser and RegCreateKeyEx both hold to kMaxRegistryKeyDepth.
    std::unique_ptr<Key> Clone() const
    {
        auto k = std::make_unique<Key>();
        k->values = values;
        for (const auto& [name, sub] : subkeys)
            k->subkeys.emplace(name, sub->Clone());
        return k;
    }
};

struct Hives {
    std::unique_ptr<Key> machine = std::make_unique<Key>();
    std::unique_ptr<Key> user = std::make_unique<Key>();

    Hives Clone() const
    {
        Hives h;
        h.machine = machine->Clone();
        h.user = user->Clone();
        return h;
    }
};

// Classes is not a hive: ReadKey and WriteTarget translate it into a path in one of the other two.
enum class Root { Machine, User, Classes };

using Path = std::vector<std::string>;

// What a handle stands for, kept as names and not as a Key pointer. It thus survives a reload that
// replaces the trees, and a key deleted in the meantime shows up as a failed walk. For Classes the
// path leaves out Software\Classes.
struct OpenKey {
    Root root;
    Path path;
};

// Tells whether the file changed since it was read. Device and inode reveal a file that was
// replaced by another one of the same size and time.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp s;
    struct stat st;
    // Any failure of stat leaves the default stamp, and Sync takes that as a registry without
    // contents.
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

const char kHeader[] = "ORVPLAT REGISTRY 1";
// The order is fixed: index 0 is the machine hive and 1 the user hive, both in Serialize and in
// OpenSection.
const char* const kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

// ---- text form ------------------------------------------------------------------------

void AppendHex(std::string& out, std::string_view bytes)
{
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps a negative char from being widened to ffffffxx, of which the small buffer
        // would keep the wrong digits. The bytes 10 and 255 come out as "0a,ff".
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i)
            out += ',';
        out += buf;
    }
}

// ParseValueLine has to understand each form written here, so a new form needs a change in both
// places.
void AppendValue(std::string& out, const Value& v)
{
    char buf[32];
    switch (v.type) {
    case REG_SZ: AppendQuoted(out, v.data); break;
    case REG_EXPAND_SZ:
        out += "expand:";
        AppendQuoted(out, v.data);
        break;
    case REG_DWORD: {
        uint32_t d = 0;
        std::memcpy(&d, v.data.data(), 4);
        // Written as a number and not byte by byte, so the text does not depend on the byte order:
        // 255 is dword:000000ff.
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
        break;
    }
    case REG_QWORD: {
        uint64_t q = 0;
        std::memcpy(&q, v.data.data(), 8);
        std::snprintf(buf, sizeof buf, "qword:%016llx", static_cast<unsigned long long>(q));
        out += buf;
        break;
    }
    case REG_BINARY:
        out += "hex:";
        AppendHex(out, v.data);
        break;
    default:
        // Other types keep their number in the text: type 7 with the bytes 61 00 becomes
        // hex(7):61,00.
        std::snprintf(buf, sizeof buf, "hex(%u):", static_cast<unsigned>(v.type));
        out += buf;
        AppendHex(out, v.data);
        break;
    }
}

// The key line is written even for a key without values, or an empty key would be lost on
// reloading. The path goes out unescaped, which works because SplitPath refuses names with control
// characters such as a line break.
void WriteValues(std::string& out, const std::string& path, const Key& key)
{
    out += "\n[";
    out += path;
    out += "]\n";
    for (const auto& [vname, value] : key.values) {
        if (vname.empty())
            out += '@';
        else
            AppendQuoted(out, vname);
        out += '=';
        AppendValue(out, value);
        out += '\n';
    }
}

// Depth first with one path that grows and shrinks: no recursion, and each key costs what its
// own lines take.
void WriteKey(std::string& out, const std::string& rootName, const Key& root)
{
    // 'next' is the first child not yet written. pathLength is how much of the shared path belongs
    // to this key.
    struct Level {
        const Key* key;
        std::map<std::string, std::unique_ptr<Key>, CaseLess>::const_iterator next;
        size_t pathLength;
    };
    std::string path = rootName;
    std::vector<Level> levels;
    WriteValues(out, path, root);
    levels.push_back({&root, root.subkeys.begin(), path.size()});
    while (!levels.empty()) {
        Level& l = levels.back();
        if (l.next == l.key->subkeys.end()) {
            levels.pop_back();
            continue;
        }
        // 'next' is advanced before the push_back below, which may move the vector and leave l
        // dangling. name and child refer into the map and stay valid.
        const auto& [name, child] = *l.next++;
        // Cuts off what earlier children added. After HKEY_LOCAL_MACHINE\A\B, the root's next
        // child C cuts the path back to 18 characters and gives HKEY_LOCAL_MACHINE\C.
        path.resize(l.pathLength);
        path += '\\';
        path += name;
        WriteValues(out, path, *child);
        levels.push_back({child.get(), child->subkeys.begin(), path.size()});
    }
}

std::string Serialize(const Hives& h)
{
    std::string out = std::string(kHeader) + "\n";
    WriteKey(out, kRootNames[0], *h.machine);
    WriteKey(out, kRootNames[1], *h.user);
    return out;
}

// Reads the text form line by line and stops at the first fault. By then 'out' may be partly
// filled, so the caller has to throw it away on failure, as Sync does.
class Parser {
public:
    Parser(const std::string& file, std::string_view text) : m_file(file), m_text(text) {}

    bool Run(Hives& out, std::string& error)
    {
        size_t pos = 0;
        int lineNo = 0;
        bool header = false;
        Key* current = nullptr;
        // A last line without a line break ends at size(), which sets pos to size() + 1 and stops
        // the loop. After a final line break one empty line is still seen and skipped.
        while (pos <= m_text.size()) {
            size_t end = m_text.find('\n', pos);
            if (end == std::string_view::npos)
                end = m_text.size();
            std::string_view line = m_text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            // Accepts files with CR LF line ends, as an editor may leave them.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty() || line[0] == ';' || line[0] == '#')
                continue;
            if (!header) {
                if (line != kHeader)
                    return Error(error, lineNo, "not a registry file (expected the line \"" + std::string(kHeader) + "\")");
                header = true;
                continue;
            }
            if (line[0] == '[') {
                // A lone '[' fails here too, so the line has at least two characters and size() -
                // 2 below cannot wrap around.
                if (line.back() != ']')
                    return Error(error, lineNo, "a key line must end with ']'");
                const std::string_view name = line.substr(1, line.size() - 2);
                // One backslash per level below the root, the same depth RegCreateKeyEx limits.
                // Tested before OpenSection, so a line that is too deep creates nothing.
                if (static_cast<size_t>(std::count(name.begin(), name.end(), '\\')) > kMaxRegistryKeyDepth)
                    return Error(error, lineNo,
                                 "the key is nested deeper than " + std::to_string(kMaxRegistryKeyDepth) + " levels");
                // A key may be opened by several sections, whose values add up; a value repeated
                // in a later one is still a duplicate.
                current = OpenSection(out, name);
                if (!current)
                    return Error(error, lineNo, "bad key name \"" + std::string(name.substr(0, 200)) + "\"");
                continue;
            }
            if (!current)
                return Error(error, lineNo, "a value before the first key");
            std::string why;
            if (!ParseValueLine(line, *current, why))
                return Error(error, lineNo, why);
        }
        // An existing file without the header counts as damaged, unlike a missing file, which Sync
        // takes as an empty registry.
        if (!header)
            return Error(error, lineNo, "not a registry file (empty)");
        return true;
    }

private:
    bool Error(std::string& error, int line, const std::string& what)
    {
        error = "registry file " + m_file + " line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Finds the key a section names and creates the levels that are missing, so a parent needs no
    // line of its own. Null for an unknown root or an empty part.
    static Key* OpenSection(Hives& h, std::string_view name)
    {
        Path parts;
        size_t start = 0;
        while (true) {
            size_t bs = name.find('\\', start);
            std::string_view part = name.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
            // Leading, trailing and doubled backslashes are refused here, whereas SplitPath skips
            // them in paths passed to the calls.
            if (part.empty())
                return nullptr;
            parts.emplace_back(part);
            if (bs == std::string_view::npos)
                break;
            start = bs + 1;
        }
        Key* k;
        if (EqualNoCase(parts[0], kRootNames[0]))
            k = h.machine.get();
        else if (EqualNoCase(parts[0], kRootNames[1]))
            k = h.user.get();
        else
            return nullptr;
        for (size_t i = 1; i < parts.size(); ++i) {
            // operator[] inserts an empty pointer for a new name; it is filled at once, since the
            // other code takes the pointers in the map to be set.
            auto& slot = k->subkeys[parts[i]];
            if (!slot)
                slot = std::make_unique<Key>();
            k = slot.get();
        }
        return k;
    }

    // Two digits per byte with one comma between bytes. An empty list is valid and gives no bytes.
    static bool ParseHexBytes(std::string_view s, std::string& out, std::string& why)
    {
        size_t pos = 0;
        while (pos < s.size()) {
            if (pos + 2 > s.size() || !std::isxdigit(static_cast<unsigned char>(s[pos])) ||
                !std::isxdigit(static_cast<unsigned char>(s[pos + 1]))) {
                why = "bad hex byte list";
                return false;
            }
            out += static_cast<char>(std::strtoul(std::string(s.substr(pos, 2)).c_str(), nullptr, 16));
            pos += 2;
            if (pos < s.size()) {
                // A comma has to be followed by another byte, so "0a," is refused.
                if (s[pos] != ',' || pos + 1 == s.size()) {
                    why = "bad hex byte list";
                    return false;
                }
                ++pos;
            }
        }
        return true;
    }

    // Length and digits are tested first because strtoull by itself would accept blanks, a sign or
    // 0x. With at most 16 digits the result cannot overflow.
    static bool ParseFixedHex(std::string_view s, size_t digits, uint64_t& v)
    {
        if (s.size() != digits)
            return false;
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        v = std::strtoull(std::string(s).c_str(), nullptr, 16);
        return true;
    }

    // Expects a line that is not empty, which Run sees to, and adds one value to the key.
    static bool ParseValueLine(std::string_view line, Key& key, std::string& why)
    {
        size_t pos = 0;
        std::string name;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name, why)) {
            why = "expected @ or a quoted value name";
            return false;
        }
        if (pos >= line.size() || line[pos] != '=') {
            why = "expected '=' after the value name";
            return false;
        }
        ++pos;
        std::string_view rest = line.substr(pos);
        Value v;
        const bool expand = rest.substr(0, 7) == "expand:";
        if (expand || (!rest.empty() && rest[0] == '"')) {
            size_t p = expand ? 7 : 0;
            if (!ReadQuoted(rest, p, v.data, why))
                return false;
            // ReadQuoted stops behind the closing quote, so whatever is left would otherwise be
            // dropped silently.
            if (p != rest.size()) {
                why = "text after the value";
                return false;
            }
            v.type = expand ? REG_EXPAND_SZ : REG_SZ;
        } else if (rest.substr(0, 6) == "dword:") {
            uint64_t d = 0;
            if (!ParseFixedHex(rest.substr(6), 8, d)) {
                why = "a dword needs 8 hex digits";
                return false;
            }
            // Narrowed to 32 bits before copying: the first four bytes of the 64-bit number would
            // be its upper half on a big-endian machine.
            const uint32_t d32 = static_cast<uint32_t>(d);
            v.type = REG_DWORD;
            v.data.assign(reinterpret_cast<const char*>(&d32), 4);
        } else if (rest.substr(0, 6) == "qword:") {
            uint64_t q = 0;
            if (!ParseFixedHex(rest.substr(6), 16, q)) {
                why = "a qword needs 16 hex digits";
                return false;
            }
            v.type = REG_QWORD;
            v.data.assign(reinterpret_cast<const char*>(&q), 8);
        } else if (rest.substr(0, 4) == "hex:") {
            v.type = REG_BINARY;
            if (!ParseHexBytes(rest.substr(4), v.data, why))
                return false;
        } else if (rest.substr(0, 4) == "hex(") {
            size_t close = rest.find("):");
            char* endp = nullptr;
            // Without "):" the number is left empty, and the test below returns before 'close' is
            // used again. In "hex(7):61,00" close is 5, the number is "7" and the bytes start at
            // 7.
            const std::string num(rest.substr(4, close == std::string_view::npos ? 0 : close - 4));
            const unsigned long t = std::strtoul(num.c_str(), &endp, 10);
            if (close == std::string_view::npos || num.empty() || *endp) {
                why = "bad hex(type): value";
                return false;
            }
            v.type = static_cast<DWORD>(t);
            if (!ParseHexBytes(rest.substr(close + 2), v.data, why))
                return false;
        } else {
            why = "unknown value form";
            return false;
        }
        // emplace does not overwrite, so a repeated name, even in another case, is an error and
        // not a silent choice between the two.
        if (!key.values.emplace(name, std::move(v)).second) {
            why = "value \"" + name + "\" given twice";
            return false;
        }
        return true;
    }

    std::string m_file;
    std::string_view m_text;
};

// ---- the store ------------------------------------------------------------------------

class Store {
public:
    static Store& Instance()
    {
        static Store* store = new Store();  // outlives static destructors of modules
        return *store;
    }

    // Recursive because a RegistryTransaction holds it for its whole life while the same thread
    // locks it again in each Reg* call.
    std::recursive_mutex mutex;

    // Brings the tree up to date with the file; ERROR_REGISTRY_CORRUPT for a damaged file.
    LSTATUS Sync()
    {
        // Inside a transaction the file is not looked at again, since a reload would throw away
        // changes that are not saved yet.
        if (m_txDepth > 0)
            return m_corrupt ? Corrupt() : ERROR_SUCCESS;
        const std::string path = RegistryFilePath();
        // Taken before the file is read. If it changes during the read, the next stamp differs and
        // the file is read again.
        const FileStamp stamp = StampOf(path);
        // A damaged file is remembered as well: it is not parsed again until it changes, but each
        // call still reports it.
        if (m_loaded && path == m_path && stamp == m_stamp)
            return m_corrupt ? Corrupt() : ERROR_SUCCESS;
        m_path = path;
        m_stamp = stamp;
        m_loaded = true;
        m_corrupt = false;
        // Emptied before loading, so after a failure no contents of an earlier file remain
        // visible.
        m_hives = Hives();
        if (!stamp.exists)
            return ERROR_SUCCESS;
        std::string text, error;
        if (!ReadFile(path, text, &error)) {
            m_corrupt = true;
            m_corruptMessage = "registry file " + path + " cannot be read: " + error;
            return Corrupt();
        }
        Hives parsed;
        Parser parser(path, text);
        if (!parser.Run(parsed, error)) {
            m_corrupt = true;
            m_corruptMessage = error + " (the file is left as it is)";
            return Corrupt();
        }
        // Taken over only after the whole file was parsed; a half-filled result never becomes the
        // store's tree.
        m_hives = std::move(parsed);
        return ERROR_SUCCESS;
    }

    // Runs a change and writes it; outside a transaction a failed write undoes the change.
    template <class F>
    LSTATUS Mutate(F&& change)
    {
        if (m_txDepth > 0) {
            LSTATUS st = change();
            // A failed change leaves m_dirty alone, so a transaction in which nothing changed does
            // not write the file.
            if (st == ERROR_SUCCESS)
                m_dirty = true;
            return st;
        }
        // The copy is put aside and the change works on the original, because the callers' lambdas
        // hold pointers into it. Copying both trees for each change is costly; a transaction
        // copies them once.
        Hives before = m_hives.Clone();
        LSTATUS st = change();
        if (st != ERROR_SUCCESS)
            return st;
        st = Save();
        // From here on, Key pointers obtained before the call are dead, so callers must return the
        // error without using them.
        if (st != ERROR_SUCCESS)
            m_hives = std::move(before);
        return st;
    }

    // Nested transactions are merely counted. The outermost one loads the file and takes the
    // snapshot to which a rollback returns.
    void Begin()
    {
        if (m_txDepth == 0) {
            // Must come before the depth is raised, or Sync would return early without looking at
            // the file. Its status is kept for End, as the constructor that calls Begin cannot
            // return one.
            m_txSync = Sync();
            ++m_txDepth;
            m_snapshot = std::make_unique<Hives>(m_hives.Clone());
            m_dirty = false;
        } else {
            ++m_txDepth;
        }
    }

    // An inner end only lowers the count; saving or restoring is left to the outermost one.
    LSTATUS End(bool commit)
    {
        if (m_txDepth == 0)
            return ERROR_SUCCESS;
        if (--m_txDepth > 0)
            return ERROR_SUCCESS;
        LSTATUS st = m_txSync;
        if (commit && st == ERROR_SUCCESS && m_dirty)
            st = Save();
        // A failed save also goes back to the snapshot, so memory does not hold changes the file
        // lacks.
        if (!commit || st != ERROR_SUCCESS)
            m_hives = std::move(*m_snapshot);
        m_snapshot.reset();
        m_dirty = false;
        return commit ? st : ERROR_SUCCESS;
    }

    // Root::Classes would yield the user hive here, so callers have to translate it beforehand.
    Key* Hive(Root r) { return r == Root::Machine ? m_hives.machine.get() : m_hives.user.get(); }

    bool perUser = false;
    std::map<uintptr_t, OpenKey> handles;
    // Numbers count up and are not reused, so a closed handle fails to resolve and does not reach
    // some other key.
    uintptr_t nextHandle = 0x10000;

private:
    LSTATUS Corrupt()
    {
        // Set anew on each refusal, as another failure may have replaced the message since the
        // file was read.
        SetErrorMessage(m_corruptMessage);
        return ERROR_REGISTRY_CORRUPT;
    }

    LSTATUS Save()
    {
        std::string error;
        const size_t slash = m_path.rfind('/');
        // A name without a slash, or with its only slash in front, has no folder to create. A
        // folder that could not be made shows up as a failed write below.
        if (slash != std::string::npos && slash > 0)
            CreateFolders(m_path.substr(0, slash));
        if (!WriteFileAtomic(m_path, Serialize(m_hives), &error)) {
            SetErrorMessage("registry file " + m_path + " cannot be written: " + error);
            return ERROR_CANTWRITE;
        }
        // Without the new stamp, the store's own write would look like a change from outside and
        // cause a reload.
        m_stamp = StampOf(m_path);
        return ERROR_SUCCESS;
    }

    Hives m_hives;
    std::string m_path;
    FileStamp m_stamp;
    bool m_loaded = false;
    bool m_corrupt = false;
    std::string m_corruptMessage;
    int m_txDepth = 0;
    LSTATUS m_txSync = ERROR_SUCCESS;
    std::unique_ptr<Hives> m_snapshot;
    bool m_dirty = false;
};

// Appends the parts of the path to 'out'. Null or an empty text adds none and so means the key
// itself; empty parts are skipped, so "\A\\B\" gives A and B.
bool SplitPath(const char* sub, Path& out)
{
    if (!sub)
        return true;
    std::string_view s(sub);
    size_t start = 0;
    while (start <= s.size()) {
        size_t bs = s.find('\\', start);
        std::string_view part = s.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
        if (!part.empty()) {
            // A control character in a name could break up the key's line in the file.
            for (char c : part)
                if (static_cast<unsigned char>(c) < 0x20)
                    return false;
            out.emplace_back(part);
        }
        if (bs == std::string_view::npos)
            break;
        start = bs + 1;
    }
    return true;
}

// Checks the handle, not the key: the key behind a known handle may have been deleted, which
// callers find out by walking.
bool Resolve(Store& st, HKEY h, OpenKey& out)
{
    if (h == HKEY_LOCAL_MACHINE)
        out = {Root::Machine, {}};
    else if (h == HKEY_CURRENT_USER)
        out = {Root::User, {}};
    else if (h == HKEY_CLASSES_ROOT)
        out = {Root::Classes, {}};
    else {
        auto it = st.handles.find(reinterpret_cast<uintptr_t>(h));
        if (it == st.handles.end())
            return false;
        out = it->second;
    }
    return true;
}

// Null as soon as a level is missing; an empty path gives the starting key. Nothing is created.
Key* Walk(Key* k, const Path& path, size_t from = 0)
{
    for (size_t i = from; k && i < path.size(); ++i) {
        auto it = k->subkeys.find(path[i]);
        k = it == k->subkeys.end() ? nullptr : it->second.get();
    }
    return k;
}

const Path kClasses = {"Software", "Classes"};

Path Concat(const Path& a, const Path& b)
{
    Path p = a;
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// The key 'sub' names below 'base'; false for a name with control characters.
bool SubKeyOf(const OpenKey& base, const char* sub, OpenKey& out)
{
    Path rel;
    if (!SplitPath(sub, rel))
        return false;
    out = OpenKey{base.root, Concat(base.path, rel)};
    return true;
}

// The key a read sees: for HKCR the current user's classes take precedence.
Key* ReadKey(Store& st, const OpenKey& k)
{
    if (k.root != Root::Classes)
        return Walk(st.Hive(k.root), k.path);
    // The user's key hides the machine's key of the same name completely, values included. Subkey
    // names are merged separately in SubKeyNames.
    if (Key* u = Walk(st.Hive(Root::User), Concat(kClasses, k.path)))
        return u;
    return st.perUser ? nullptr : Walk(st.Hive(Root::Machine), Concat(kClasses, k.path));
}

// Where a write goes: the hive and the full path in it.
std::pair<Key*, Path> WriteTarget(Store& st, const OpenKey& k)
{
    if (k.root != Root::Classes)
        return {st.Hive(k.root), k.path};
    // By default HKCR writes go to the machine hive even where reads find a user key first. With
    // perUser set, both use the user hive alone. The path is not walked yet, so the key may not
    // exist.
    return {st.Hive(st.perUser ? Root::User : Root::Machine), Concat(kClasses, k.path)};
}

Key* CreatePath(Key* k, const Path& path)
{
    for (const std::string& part : path) {
        auto& slot = k->subkeys[part];
        if (!slot)
            slot = std::make_unique<Key>();
        k = slot.get();
    }
    return k;
}

// Subkey names of the key as read, merged for HKCR.
std::vector<std::string> SubKeyNames(Store& st, const OpenKey& k)
{
    // Names that differ only in case collapse into one, with the user's spelling kept because it
    // is added first. The sorted order gives the indexes of RegEnumKeyEx their meaning.
    std::map<std::string, int, CaseLess> names;
    auto add = [&](Key* key) {
        if (key)
            for (const auto& [n, sub] : key->subkeys)
                names.emplace(n, 0);
    };
    if (k.root != Root::Classes) {
        add(Walk(st.Hive(k.root), k.path));
    } else {
        add(Walk(st.Hive(Root::User), Concat(kClasses, k.path)));
        if (!st.perUser)
            add(Walk(st.Hive(Root::Machine), Concat(kClasses, k.path)));
    }
    std::vector<std::string> out;
    for (auto& [n, unused] : names)
        out.push_back(n);
    return out;
}

// The entry stays in the table until RegCloseKey removes it, even if the key is deleted before.
HKEY NewHandle(Store& st, OpenKey k)
{
    const uintptr_t id = st.nextHandle++;
    st.handles.emplace(id, std::move(k));
    return reinterpret_cast<HKEY>(id);
}

// Going in, *cch is the room including the NUL. Coming out, it is the length without the NUL on
// success but the room needed on ERROR_MORE_DATA. "CLSID" with room for 5 fails and reports 6;
// with 6 it succeeds and reports 5.
LSTATUS CopyOut(const std::string& s, LPSTR buf, LPDWORD cch)
{
    if (!cch)
        return ERROR_INVALID_PARAMETER;
    if (!buf || *cch < s.size() + 1) {
        *cch = static_cast<DWORD>(s.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buf, s.c_str(), s.size() + 1);
    *cch = static_cast<DWORD>(s.size());
    return ERROR_SUCCESS;
}

// Sizes include the NUL of a text in all cases, unlike in CopyOut: "abc" needs 4 bytes.
LSTATUS ValueOut(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    const bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
    const DWORD need = static_cast<DWORD>(v.data.size() + (text ? 1 : 0));
    if (lpType)
        *lpType = v.type;
    // With neither a buffer nor a size the call just tells the type and that the value exists.
    if (!lpcbData)
        return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = need;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < need) {
        *lpcbData = need;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, v.data.data(), v.data.size());
    if (text)
        lpData[v.data.size()] = 0;
    *lpcbData = need;
    return ERROR_SUCCESS;
}

LSTATUS DeleteSubTree(Store& st, const OpenKey& base, const char* sub, bool whole)
{
    Path rel;
    if (!SplitPath(sub, rel))
        return ERROR_INVALID_PARAMETER;
    OpenKey k{base.root, Concat(base.path, rel)};
    // Deleting follows the write rule, so below HKCR it affects one hive, and a key of the same
    // name in the other one remains.
    const std::pair<Key*, Path> where = WriteTarget(st, k);
    Key* hive = where.first;
    const Path& path = where.second;
    Key* target = Walk(hive, path);
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    if (rel.empty() && !whole) {
        return st.Mutate([&] {
            target->subkeys.clear();
            target->values.clear();
            return ERROR_SUCCESS;
        });
    }
    if (path.empty())
        return ERROR_ACCESS_DENIED;  // a root itself
    // RegDeleteKey arrives here with 'whole' false and is refused while the key has subkeys.
    if (!whole && !target->subkeys.empty())
        return ERROR_ACCESS_DENIED;
    Path parentPath(path.begin(), path.end() - 1);
    // Needs no null test, as the target was found through this parent. Erasing the entry frees
    // everything below it.
    Key* parent = Walk(hive, parentPath);
    return st.Mutate([&] {
        parent->subkeys.erase(path.back());
        return ERROR_SUCCESS;
    });
}

}  // namespace

// Folds case exactly as CaseLess does, so both agree on which names are equal.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Asked again by each Sync outside a transaction, so changing the variable during a run switches
// to the other file. An empty variable counts as unset.
std::string RegistryFilePath()
{
    const char* env = std::getenv("ORVPLAT_REGISTRY");
    if (env && *env)
        return env;
    return UserConfigDir() + "/orvplat/registry.reg";
}

RegistryTransaction::RegistryTransaction()
{
    Store& st = Store::Instance();
    st.mutex.lock();  // held for the life of the transaction
    st.Begin();
}

// Without a Commit this rolls back, also when an exception or an early return ends the scope. The
// mutex must be released by the thread that locked it, so a transaction has to end on the thread
// it began on.
RegistryTransaction::~RegistryTransaction()
{
    Store& st = Store::Instance();
    if (!m_done)
        st.End(false);
    st.mutex.unlock();
}

LSTATUS RegistryTransaction::Commit()
{
    if (m_done)
        return ERROR_SUCCESS;
    // Set before End so that the destructor does not end the transaction a second time, even when
    // saving fails; End has restored the old contents by then. The lock is still held until
    // destruction.
    m_done = true;
    return Store::Instance().End(true);
}

// Asks for the size first and then for the data. 'out' is changed only on success.
LSTATUS RegReadString(HKEY root, const std::string& path, const char* valueName, std::string& out)
{
    HKEY k = nullptr;
    LSTATUS st = RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &k);
    if (st != ERROR_SUCCESS)
        return st;
    DWORD type = 0, size = 0;
    st = RegQueryValueEx(k, valueName, nullptr, &type, nullptr, &size);
    if (st == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        st = ERROR_INVALID_DATA;
    if (st == ERROR_SUCCESS) {
        // The size counts the NUL, and assigning from c_str() drops it again. The lock is free
        // between the two queries; if another thread makes the value longer, the second one
        // returns ERROR_MORE_DATA.
        std::string buf(size, '\0');
        st = RegQueryValueEx(k, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size);
        if (st == ERROR_SUCCESS)
            out.assign(buf.c_str());
    }
    RegCloseKey(k);
    return st;
}

// Creates the key if needed. Outside a transaction a new key and its value are two separate saves.
LSTATUS RegWriteString(HKEY root, const std::string& path, const char* valueName, const std::string& value)
{
    HKEY k = nullptr;
    LSTATUS st = RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (st != ERROR_SUCCESS)
        return st;
    st = RegSetValueEx(k, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return st;
}

bool RegKeyExists(HKEY root, const std::string& path)
{
    HKEY k = nullptr;
    // Any failure reads as "no", including a damaged registry file.
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

LSTATUS RegSubKeyNames(HKEY root, const std::string& path, std::vector<std::string>& out)
{
    Store& st = Store::Instance();
    std::lock_guard<std::recursive_mutex> lock(st.mutex);
    LSTATUS s = st.Sync();
    if (s != ERROR_SUCCESS)
        return s;
    OpenKey base;
    if (!Resolve(st, root, base))
        return ERROR_INVALID_HANDLE;
    OpenKey k;
    if (!SubKeyOf(base, path.c_str(), k))
        return ERROR_INVALID_PARAMETER;
    // An empty path is a root. HKCR may have no Software\Classes in either hive yet, which gives
    // an empty list and not an error.
    if (!ReadKey(st, k) && !k.path.empty())
        return ERROR_FILE_NOT_FOUND;
    out = SubKeyNames(st, k);
    return ERROR_SUCCESS;
}

}  // namespace orvplat

using namespace orvplat;

// A macro because it has to return from the calling function and leave st, lock and base behind in
// it. It expects a parameter called hKey, and the lock lasts until that function ends.
#define REG_BEGIN()                                            \
    Store& st = Store::Instance();                             \
    std::lock_guard<std::recursive_mutex> lock(st.mutex);      \
    if (LSTATUS syncStatus = st.Sync(); syncStatus != ERROR_SUCCESS) \
        return syncStatus;                                     \
    OpenKey base;                                              \
    if (!Resolve(st, hKey, base))                              \
        return ERROR_INVALID_HANDLE

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* phkResult,
                       LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    REG_BEGIN();
    OpenKey k;
    if (!SubKeyOf(base, lpSubKey, k))
        return ERROR_INVALID_PARAMETER;
    // Without this test, creating below a deleted key would bring its parents back. HKCR handles
    // skip it, as theirs may be a key in the hive that is not written to.
    if (base.root != Root::Classes && !base.path.empty() && !Walk(st.Hive(base.root), base.path))
        return ERROR_KEY_DELETED;
    auto [hive, path] = WriteTarget(st, k);
    // Counts the full path in the hive, including the Software and Classes added for HKCR, since
    // the parser counts those levels too when it reads the file back.
    if (path.size() > kMaxRegistryKeyDepth)
        return ERROR_INVALID_PARAMETER;
    // Looks in the hive that is written to, so a key found only in the other hive still counts as
    // new here. An existing key costs no save.
    const bool existed = Walk(hive, path) != nullptr;
    if (!existed) {
        // hive and path come from a structured binding, which a C++17 lambda cannot capture by
        // name; hence the copies.
        LSTATUS s = st.Mutate([&, hive = hive, path = path] {
            CreatePath(hive, path);
            return ERROR_SUCCESS;
        });
        if (s != ERROR_SUCCESS)
            return s;
    }
    if (lpdwDisposition)
        *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *phkResult = NewHandle(st, std::move(k));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, HKEY* phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    REG_BEGIN();
    OpenKey k;
    if (!SubKeyOf(base, lpSubKey, k))
        return ERROR_INVALID_PARAMETER;
    // HKCR itself can be opened before Software\Classes exists in either hive.
    if (!(k.root == Root::Classes && k.path.empty()) && !ReadKey(st, k))
        return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(st, std::move(k));
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

// Closing a root does nothing and succeeds. There is no Sync, so handles can be closed even while
// the registry file is damaged.
LSTATUS RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    Store& st = Store::Instance();
    std::lock_guard<std::recursive_mutex> lock(st.mutex);
    return st.handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey)
{
    REG_BEGIN();
    (void)base;
    return ERROR_SUCCESS;  // every change is already on disk
}

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    REG_BEGIN();
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    Value v;
    v.type = dwType;
    const char* data = reinterpret_cast<const char*>(lpData);
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ) {
        size_t n = 0;
        // A text ends at its first NUL or at cbData, so a missing terminator is accepted. "abc"
        // with its NUL, cbData 4, is stored as 3 bytes.
        while (n < cbData && data[n])
            ++n;
        v.data.assign(data ? data : "", n);
    } else {
        // The file's dword and qword forms have a fixed width, so other sizes are refused.
        if ((dwType == REG_DWORD && cbData != 4) || (dwType == REG_QWORD && cbData != 8))
            return ERROR_INVALID_PARAMETER;
        v.data.assign(data ? data : "", cbData);
    }
    auto [hive, path] = WriteTarget(st, base);
    Key* key = Walk(hive, path);
    // Writing a value does not create its key; the key has to exist in the hive that is written
    // to.
    if (!key)
        return ERROR_KEY_DELETED;
    const std::string name = lpValueName ? lpValueName : "";
    return st.Mutate([&, key = key] {
        // Replaces the type and data of an existing value, but the name keeps its earlier
        // spelling.
        key->values[name] = std::move(v);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    REG_BEGIN();
    Key* key = ReadKey(st, base);
    // HKCR without any classes is a valid but empty key, so the value is merely not found;
    // elsewhere a missing key was deleted after the handle was opened.
    if (!key)
        return base.root == Root::Classes && base.path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    auto it = key->values.find(std::string_view(lpValueName ? lpValueName : ""));
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    return ValueOut(it->second, lpType, lpData, lpcbData);
}

LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    REG_BEGIN();
    auto [hive, path] = WriteTarget(st, base);
    Key* key = Walk(hive, path);
    if (!key)
        return ERROR_KEY_DELETED;
    auto it = key->values.find(std::string_view(lpValueName ? lpValueName : ""));
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    return st.Mutate([&, key = key] {
        // The iterator is still valid, because Mutate copies the trees aside and leaves the live
        // one in place.
        key->values.erase(it);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey)
{
    REG_BEGIN();
    if (!lpSubKey || !*lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteSubTree(st, base, lpSubKey, false);
}

LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey)
{
    REG_BEGIN();
    return DeleteSubTree(st, base, lpSubKey, true);
}

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime)
{
    REG_BEGIN();
    if (!ReadKey(st, base) && !(base.root == Root::Classes && base.path.empty()))
        return ERROR_KEY_DELETED;
    // Built anew for each call, so deleting a subkey moves the later ones down by one. A loop that
    // deletes should keep asking for index 0 or count down.
    const std::vector<std::string> names = SubKeyNames(st, base);
    if (dwIndex >= names.size())
        return ERROR_NO_MORE_ITEMS;
    if (lpClass && lpcchClass && *lpcchClass) {
        *lpClass = 0;
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return CopyOut(names[dwIndex], lpName, lpcchName);
}

LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
{
    // cchName is this function's own copy, so the length written back does not reach the caller.
    return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData)
{
    REG_BEGIN();
    Key* key = ReadKey(st, base);
    if (!key)
        return ERROR_NO_MORE_ITEMS;
    // The index runs over the values of the one key ReadKey finds; for HKCR they are not merged as
    // subkey names are.
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = key->values.begin();
    std::advance(it, dwIndex);
    // The name goes out before the data, and its count then holds the length without the NUL. If
    // the data buffer proves too small, the caller must restore the count before trying again:
    // "Path" leaves 4, but needs 5.
    LSTATUS s = CopyOut(it->first, lpValueName, lpcchValueName);
    if (s != ERROR_SUCCESS)
        return s;
    return ValueOut(it->second, lpType, lpData, lpcbData);
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime)
{
    REG_BEGIN();
    Key* key = ReadKey(st, base);
    if (!key && !(base.root == Root::Classes && base.path.empty()))
        return ERROR_KEY_DELETED;
    const std::vector<std::string> names = SubKeyNames(st, base);
    DWORD maxSub = 0, maxName = 0, maxValue = 0;
    // Longest name without its NUL, so a buffer for RegEnumKeyEx needs one more.
    for (const auto& n : names)
        maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(n.size()));
    if (key)
        for (const auto& [n, v] : key->values) {
            maxName = std::max<DWORD>(maxName, static_cast<DWORD>(n.size()));
            // One is added for the NUL of a text whatever the type, so a key with a single dword
            // reports 5. It is an upper bound, not an exact size.
            maxValue = std::max<DWORD>(maxValue, static_cast<DWORD>(v.data.size() + 1));
        }
    if (lpClass && lpcchClass && *lpcchClass)
        *lpClass = 0;
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(names.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = key ? static_cast<DWORD>(key->values.size()) : 0;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = maxValue;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// Applies to the whole process. Handles already open are affected as well, since the hive behind
// HKCR is chosen anew in each call.
HRESULT AtlSetPerUserRegistration(bool bEnable)
{
    Store& st = Store::Instance();
    std::lock_guard<std::recursive_mutex> lock(st.mutex);
    st.perUser = bEnable;
    return S_OK;
}

HRESULT AtlGetPerUserRegistration(bool* pbEnabled)
{
    if (!pbEnabled)
        return E_POINTER;
    Store& st = Store::Instance();
    std::lock_guard<std::recursive_mutex> lock(st.mutex);
    *pbEnabled = st.perUser;
    return S_OK;
}

/*
 * Converts a Library to line-based text and parses such text back into one. Write walks the
 * library and emits a line per entry, while Read drives a Reader that splits each line into words,
 * takes the first as the keyword and feeds the rest as key and value pairs into the entry being
 * built. The reader remembers whether the library line was seen and which type and func are open,
 * so lines must come in nesting order and be closed with 'end'. Both directions share the table of
 * base type names, and a keyword or attribute changed on one side must be changed on the other.
 */
#include "platform/com/typelibdata.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/com/quotedtext.h"

namespace orvplat::tlb {

namespace {

struct VtName {
    VARTYPE vt;
    const char* name;
};

// Used in both directions: ParseTypeAt looks up the name and TypeText looks up the VARTYPE. ptr,
// sa, arr and user are missing because they carry an inner type or a name and are handled
// separately.
const VtName kVtNames[] = {
    {VT_I1, "i1"},     {VT_I2, "i2"},         {VT_I4, "i4"},         {VT_I8, "i8"},       {VT_UI1, "ui1"},
    {VT_UI2, "ui2"},   {VT_UI4, "ui4"},       {VT_UI8, "ui8"},       {VT_INT, "int"},     {VT_UINT, "uint"},
    {VT_R4, "r4"},     {VT_R8, "r8"},         {VT_CY, "cy"},         {VT_DATE, "date"},   {VT_BSTR, "bstr"},
    {VT_DISPATCH, "dispatch"}, {VT_ERROR, "error"}, {VT_BOOL, "bool"}, {VT_VARIANT, "variant"},
    {VT_UNKNOWN, "unknown"},   {VT_VOID, "void"},   {VT_HRESULT, "hresult"}, {VT_LPSTR, "lpstr"},
    {VT_LPWSTR, "lpwstr"},     {VT_CLSID, "clsid"},
};

// Indexed by the numeric value of Kind, so the order must follow that enum. Interface, Dual and
// Dispatch share one keyword, and Write tells them apart with a "kind" attribute.
const char* const kKindNames[] = {"enum", "record", "union", "alias", "interface", "interface", "interface", "coclass"};

std::string Quote(std::string_view s)
{
    std::string out;
    AppendQuoted(out, s);
    return out;
}

// Keeps the low 32 bits, so a negative member id is written unsigned: -4 becomes 0xfffffffc. The
// reader parses that as 4294967292 and casts it through uint32_t back to -4.
std::string Hex(int64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(static_cast<uint32_t>(v)));
    return buf;
}

// One line split into words; quoted words keep their text without the quotes.
struct Line {
    std::vector<std::string> words;
    // Runs parallel to words, one flag per word. Pairs uses it to refuse a quoted word where a key
    // is expected.
    std::vector<bool> quoted;
};

bool SplitLine(std::string_view s, Line& out, std::string& why)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        std::string w;
        // Only a quote at the start of a word opens quoted text; one in the middle of a bare word
        // is kept as an ordinary character. The loop relies on ReadQuoted moving i past what it
        // consumed.
        if (s[i] == '"') {
            if (!ReadQuoted(s, i, w, why))
                return false;
            out.words.push_back(w);
            out.quoted.push_back(true);
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t')
                w += s[i++];
            out.words.push_back(w);
            out.quoted.push_back(false);
        }
    }
    return true;
}

// Accepts decimal or 0x-prefixed hex with an optional leading minus, and the whole string must be
// used up. "-5" gives -5, "0x1F" gives 31, and "010" gives 10 because base 10 is passed
// explicitly. On failure v is left unchanged.
bool ParseInt(const std::string& s, int64_t& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const bool neg = s[0] == '-';
    const char* p = s.c_str() + (neg ? 1 : 0);
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // strtoull reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    const unsigned long long u = std::strtoull(p, &end, hex ? 16 : 10);
    if (*end || end == p || errno)
        return false;
    v = neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

bool ParseVersion(const std::string& s, uint16_t& major, uint16_t& minor)
{
    unsigned a = 0, b = 0;
    char tail = 0;
    // The extra %c detects trailing text: "3.0" converts two items and passes, "3.0.1" converts
    // three and "3" only one, so both are refused. Each part must also fit in 16 bits.
    if (std::sscanf(s.c_str(), "%u.%u%c", &a, &b, &tail) != 2 || a > 0xFFFF || b > 0xFFFF)
        return false;
    major = static_cast<uint16_t>(a);
    minor = static_cast<uint16_t>(b);
    return true;
}

// Recursive descent over the type grammar. It reads one type starting at pos and leaves pos just
// behind it, so the caller decides what may follow. For "arr(ptr(ui1),8)" the nested call consumes
// "ptr(ui1)" and stops at the comma, then the count 8 and the closing parenthesis are read here.
// On failure out is untouched, but pos may already have moved.
bool ParseTypeAt(std::string_view s, size_t& pos, Type& out)
{
    size_t start = pos;
    while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_'))
        ++pos;
    const std::string word(s.substr(start, pos - start));
    if (word.empty())
        return false;
    auto open = [&]() {
        if (pos >= s.size() || s[pos] != '(')
            return false;
        ++pos;
        return true;
    };
    auto close = [&]() {
        if (pos >= s.size() || s[pos] != ')')
            return false;
        ++pos;
        return true;
    };
    if (word == "ptr" || word == "sa") {
        Type inner;
        if (!open() || !ParseTypeAt(s, pos, inner) || !close())
            return false;
        out = Type::Wrap(word == "ptr" ? VT_PTR : VT_SAFEARRAY, std::move(inner));
        return true;
    }
    if (word == "arr") {
        Type inner;
        if (!open() || !ParseTypeAt(s, pos, inner) || pos >= s.size() || s[pos] != ',')
            return false;
        ++pos;
        size_t numStart = pos;
        // The count is plain decimal digits, without sign or hex prefix, and at least one digit is
        // required.
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
            ++pos;
        if (numStart == pos || !close())
            return false;
        out = Type::Wrap(VT_CARRAY, std::move(inner),
                         static_cast<uint32_t>(std::strtoul(std::string(s.substr(numStart, pos - numStart)).c_str(), nullptr, 10)));
        return true;
    }
    if (word == "user") {
        if (!open())
            return false;
        size_t nameStart = pos;
        // Everything up to the closing parenthesis belongs to the name, so a qualified
        // "stdole.IDispatch" is kept whole. The name is only stored; whether such a type exists is
        // not checked here.
        while (pos < s.size() && s[pos] != ')')
            ++pos;
        const std::string name(s.substr(nameStart, pos - nameStart));
        if (name.empty() || !close())
            return false;
        out = Type::User(name);
        return true;
    }
    for (const VtName& n : kVtNames)
        if (word == n.name) {
            out = Type::Base(n.vt);
            return true;
        }
    return false;
}

}  // namespace

Type Type::Base(VARTYPE vt)
{
    Type t;
    t.vt = vt;
    return t;
}

Type Type::User(std::string name)
{
    Type t;
    t.vt = VT_USERDEFINED;
    t.name = std::move(name);
    return t;
}

// The inner type lives behind a shared_ptr because a Type cannot contain itself by value. Copies
// of the result share that inner object, so changing it through one copy shows in the others. The
// count matters for VT_CARRAY only.
Type Type::Wrap(VARTYPE vt, Type inner, uint32_t count)
{
    Type t;
    t.vt = vt;
    t.inner = std::make_shared<Type>(std::move(inner));
    t.count = count;
    return t;
}

// Inverse of ParseType for the types in the table and the four composite forms. A pointer,
// SAFEARRAY or fixed array must have its inner type set, since it is dereferenced without a check.
std::string TypeText(const Type& t)
{
    switch (t.vt) {
    case VT_PTR: return "ptr(" + TypeText(*t.inner) + ")";
    case VT_SAFEARRAY: return "sa(" + TypeText(*t.inner) + ")";
    case VT_CARRAY: return "arr(" + TypeText(*t.inner) + "," + std::to_string(t.count) + ")";
    case VT_USERDEFINED: return "user(" + t.name + ")";
    default:
        for (const VtName& n : kVtNames)
            if (n.vt == t.vt)
                return n.name;
        // A VARTYPE without a name ends up here, for example the VT_EMPTY of a Func whose ret was
        // never set. It reads back as VT_VOID, not as VT_EMPTY.
        return "void";
    }
}

bool ParseType(std::string_view text, Type& out)
{
    size_t pos = 0;
    // The position check refuses leftovers: "ptr(i4))" parses as a pointer but stops one character
    // before the end.
    return ParseTypeAt(text, pos, out) && pos == text.size();
}

// Linear search with an exact, case-sensitive match; nullptr when there is none. The pointer
// refers into types and becomes invalid once that vector reallocates.
const TypeEntry* Library::Find(std::string_view name) const
{
    for (const TypeEntry& t : types)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Names of libraries, imports, types and members are written bare, so they must be single words
// without blanks to be read back. Free text such as help goes through Quote. The indentation is
// for human readers, as the parser skips leading blanks.
std::string Write(const Library& lib)
{
    std::string out = "ORVTLB 1\n";
    out += "library " + lib.name + " uuid " + GuidToLowerString(lib.libid) + " version " + std::to_string(lib.major) +
           "." + std::to_string(lib.minor) + " lcid " + std::to_string(lib.lcid) + " syskind " +
           (lib.syskind == 3 ? "win64" : "win32") + " flags " + std::to_string(lib.flags) + " helpcontext " +
           std::to_string(lib.helpContext) + " help " + Quote(lib.help) + " helpfile " + Quote(lib.helpFile) + "\n";
    for (const Import& i : lib.imports)
        out += "import " + i.name + " file " + Quote(i.file) + " uuid " + GuidToLowerString(i.libid) + " version " +
               std::to_string(i.major) + "." + std::to_string(i.minor) + "\n";
    for (const TypeEntry& t : lib.types) {
        out += std::string(kKindNames[static_cast<int>(t.kind)]) + " " + t.name;
        // A null GUID is left out, and the reader then keeps the GUID_NULL default of TypeEntry.
        // The library and import lines write their uuid in any case.
        if (!IsEqualGUID(t.guid, GUID_NULL))
            out += " uuid " + GuidToLowerString(t.guid);
        if (t.kind == Kind::Interface)
            out += " kind custom";
        else if (t.kind == Kind::Dual)
            out += " kind dual";
        else if (t.kind == Kind::Dispatch)
            out += " kind dispatch";
        if (!t.base.empty())
            out += " base " + t.base;
        if (t.kind == Kind::Alias)
            out += " type " + TypeText(t.alias);
        out += " flags " + std::to_string(t.flags) + " version " + std::to_string(t.major) + "." +
               std::to_string(t.minor) + " helpcontext " + std::to_string(t.helpContext) + " help " + Quote(t.help) + "\n";
        // An alias is complete on its single line, without members or 'end'. The reader matches
        // this by not opening an alias as the current type.
        if (t.kind == Kind::Alias)
            continue;
        for (const Var& v : t.vars) {
            // A constant has its value directly after the name and no type, since the reader gives
            // constants VT_I4. A field has a type attribute instead.
            if (v.isConst)
                out += "  const " + v.name + " " + std::to_string(v.value);
            else
                out += "  field " + v.name + " type " + TypeText(v.type);
            out += " id " + Hex(v.memid) + " flags " + std::to_string(v.flags) + " help " + Quote(v.help) + "\n";
        }
        for (const Func& f : t.funcs) {
            out += "  func " + f.name + " id " + Hex(f.memid) + " invoke " + std::to_string(f.invkind) + " flags " +
                   std::to_string(f.flags) + " ret " + TypeText(f.ret) + " help " + Quote(f.help) + "\n";
            for (const Param& p : f.params) {
                // The parameter name is quoted, so an empty one still counts as a word and the key
                // and value pairs behind it stay aligned.
                out += "    param " + Quote(p.name) + " type " + TypeText(p.type) + " flags " + std::to_string(p.flags);
                // 0x20 is PARAMFLAG_FHASDEFAULT. Without that bit the default text is dropped,
                // while with it an empty default is still written.
                if (p.flags & 0x20)
                    out += " default " + Quote(p.defaultValue);
                out += "\n";
            }
            out += "  end\n";
        }
        for (const Impl& i : t.impls)
            out += "  implements " + i.name + " flags " + std::to_string(i.flags) + "\n";
        out += "end\n";
    }
    return out;
}

namespace {

// Single-use parser: m_pos only moves forward, so a second Run on the same object would start
// where the first one stopped.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Fills lib as lines are accepted and stops at the first bad one, so after a failure lib holds
    // the entries read before it. current and func point at the open type and the open func, and
    // both are null between types.
    bool Run(Library& lib, std::string& error)
    {
        std::string_view line;
        if (!NextLine(line) || line != "ORVTLB 1")
            return Error(error, "not a type library (expected \"ORVTLB 1\")");
        bool haveLibrary = false;
        TypeEntry* current = nullptr;
        Func* func = nullptr;
        while (NextLine(line)) {
            Line l;
            std::string why;
            if (!SplitLine(line, l, why))
                return Error(error, why);
            if (l.words.empty())
                continue;
            const std::string& kw = l.words[0];
            if (!haveLibrary && kw != "library")
                return Error(error, "the library line must come first");
            if (kw == "library") {
                if (haveLibrary || l.words.size() < 2)
                    return Error(error, "bad library line");
                haveLibrary = true;
                lib.name = l.words[1];
                if (!Pairs(l, 2, [&](const std::string& k, const std::string& v) { return LibraryPair(lib, k, v); }))
                    return Error(error, "bad library attribute");
                continue;
            }
            if (kw == "import") {
                Import imp;
                if (l.words.size() < 2)
                    return Error(error, "bad import line");
                imp.name = l.words[1];
                if (!Pairs(l, 2, [&](const std::string& k, const std::string& v) {
                        if (k == "file")
                            imp.file = v;
                        else if (k == "uuid")
                            return ParseGuid(v, imp.libid);
                        else if (k == "version")
                            return ParseVersion(v, imp.major, imp.minor);
                        return true;
                    }))
                    return Error(error, "bad import attribute");
                lib.imports.push_back(imp);
                continue;
            }
            if (kw == "end") {
                // 'end' closes the innermost open entry: the func first, then the type around it.
                if (func)
                    func = nullptr;
                else if (current)
                    current = nullptr;
                else
                    return Error(error, "'end' without an open entry");
                continue;
            }
            if (kw == "param") {
                if (!func || l.words.size() < 2)
                    return Error(error, "'param' outside a func");
                Param p;
                p.name = l.words[1];
                bool typed = false;
                if (!Pairs(l, 2, [&](const std::string& k, const std::string& v) {
                        // The assignment inside the return both records that a type was given and
                        // reports whether it parsed. A param without a type is refused after the
                        // pairs are done.
                        if (k == "type")
                            return typed = ParseType(v, p.type);
                        if (k == "flags")
                            return Flags16(v, p.flags);
                        if (k == "default")
                            p.defaultValue = v;
                        return true;
                    }) ||
                    !typed)
                    return Error(error, "bad param line");
                func->params.push_back(std::move(p));
                continue;
            }
            // Past this point no func is open. Refusing everything but 'param' and 'end' inside a
            // func also keeps the func pointer valid, because nothing can be appended to funcs
            // while it is in use.
            if (func)
                return Error(error, "expected 'param' or 'end' inside a func");
            if (kw == "func" || kw == "const" || kw == "field" || kw == "implements") {
                if (!current || l.words.size() < 2)
                    return Error(error, "'" + kw + "' outside a type");
                if (kw == "func") {
                    Func f;
                    f.name = l.words[1];
                    bool ok = Pairs(l, 2, [&](const std::string& k, const std::string& v) {
                        int64_t n = 0;
                        if (k == "id") {
                            if (!ParseInt(v, n))
                                return false;
                            f.memid = static_cast<int32_t>(static_cast<uint32_t>(n));
                        } else if (k == "invoke")
                            return Flags16(v, f.invkind);
                        else if (k == "flags")
                            return Flags16(v, f.flags);
                        else if (k == "ret")
                            return ParseType(v, f.ret);
                        else if (k == "help")
                            f.help = v;
                        return true;
                    });
                    if (!ok)
                        return Error(error, "bad func line");
                    current->funcs.push_back(std::move(f));
                    // Must point at the element inside the vector, not at the local f that was
                    // just moved from, since the following param lines are added through it.
                    func = &current->funcs.back();
                } else if (kw == "implements") {
                    Impl i;
                    i.name = l.words[1];
                    if (!Pairs(l, 2, [&](const std::string& k, const std::string& v) {
                            return k == "flags" ? Flags16(v, i.flags) : true;
                        }))
                        return Error(error, "bad implements line");
                    current->impls.push_back(i);
                } else {
                    Var v;
                    v.name = l.words[1];
                    // Index of the first key. A constant has its value in word 2, so its pairs
                    // start at 3: "const CMDonline 0 id 0x0" has the pair id and 0x0.
                    size_t first = 2;
                    if (kw == "const") {
                        v.isConst = true;
                        if (l.words.size() < 3 || !ParseInt(l.words[2], v.value))
                            return Error(error, "bad const value");
                        v.type = Type::Base(VT_I4);
                        first = 3;
                    }
                    bool typed = v.isConst;
                    if (!Pairs(l, first, [&](const std::string& k, const std::string& val) {
                            int64_t n = 0;
                            if (k == "type")
                                return typed = ParseType(val, v.type);
                            if (k == "id") {
                                if (!ParseInt(val, n))
                                    return false;
                                v.memid = static_cast<int32_t>(static_cast<uint32_t>(n));
                            } else if (k == "flags")
                                return Flags16(val, v.flags);
                            else if (k == "help")
                                v.help = val;
                            return true;
                        }) ||
                        !typed)
                        return Error(error, "bad " + kw + " line");
                    current->vars.push_back(std::move(v));
                }
                continue;
            }
            // The keyword is no member here, so it should start a type. Types do not nest, and the
            // check also keeps current valid, because types cannot grow while it points into it.
            if (current)
                return Error(error, "expected 'end' before a new type");
            TypeEntry t;
            if (kw == "enum")
                t.kind = Kind::Enum;
            else if (kw == "record")
                t.kind = Kind::Record;
            else if (kw == "union")
                t.kind = Kind::Union;
            else if (kw == "alias")
                t.kind = Kind::Alias;
            else if (kw == "interface")
                t.kind = Kind::Interface;
            else if (kw == "coclass")
                t.kind = Kind::CoClass;
            else
                return Error(error, "unknown entry '" + kw + "'");
            if (l.words.size() < 2)
                return Error(error, "a type needs a name");
            t.name = l.words[1];
            bool aliasTyped = false;
            if (!Pairs(l, 2, [&](const std::string& k, const std::string& v) {
                    int64_t n = 0;
                    if (k == "uuid")
                        return ParseGuid(v, t.guid);
                    if (k == "kind") {
                        // An "interface" line starts as Kind::Interface and this attribute may
                        // refine it once. After "kind dual" the kind has changed, so another
                        // "kind" on the same line is refused, as is one on an enum or coclass.
                        if (t.kind != Kind::Interface)
                            return false;
                        if (v == "dual")
                            t.kind = Kind::Dual;
                        else if (v == "dispatch")
                            t.kind = Kind::Dispatch;
                        else if (v != "custom")
                            return false;
                    } else if (k == "base")
                        t.base = v;
                    else if (k == "type")
                        return aliasTyped = ParseType(v, t.alias);
                    else if (k == "flags")
                        return Flags16(v, t.flags);
                    else if (k == "version")
                        return ParseVersion(v, t.major, t.minor);
                    else if (k == "helpcontext") {
                        if (!ParseInt(v, n))
                            return false;
                        t.helpContext = static_cast<uint32_t>(n);
                    } else if (k == "help")
                        t.help = v;
                    return true;
                }))
                return Error(error, "bad attribute of " + t.name);
            if (t.kind == Kind::Alias && !aliasTyped)
                return Error(error, "alias " + t.name + " without a type");
            // Names must be unique because Find returns the first match, which would hide a later
            // entry.
            if (lib.Find(t.name))
                return Error(error, "type " + t.name + " defined twice");
            lib.types.push_back(std::move(t));
            // Tested on the stored entry because t has been moved from.
            if (lib.types.back().kind != Kind::Alias)
                current = &lib.types.back();
        }
        if (!haveLibrary)
            return Error(error, "no library line");
        if (current || func)
            return Error(error, "the last entry is not closed with 'end'");
        return true;
    }

private:
    // Returns the next line that is not blank, without its leading blanks and a trailing CR, as a
    // view into m_text. Skipped blank lines are still counted, so error messages match the
    // numbering of the text.
    bool NextLine(std::string_view& line)
    {
        while (m_pos < m_text.size()) {
            size_t end = m_text.find('\n', m_pos);
            if (end == std::string_view::npos)
                end = m_text.size();
            line = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
            ++m_line;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            size_t b = line.find_first_not_of(" \t");
            if (b == std::string_view::npos)
                continue;
            line = line.substr(b);
            return true;
        }
        return false;
    }

    // Hands the words from first on to onPair two at a time and stops at the first refusal. With
    // first at 2, "param success type bool flags 1" yields type/bool and flags/1. Callers must
    // make sure that first is not beyond the word count, or the unsigned subtraction wraps around.
    // An odd remainder means a key without a value.
    template <class F>
    static bool Pairs(const Line& l, size_t first, F&& onPair)
    {
        if ((l.words.size() - first) % 2)
            return false;
        for (size_t i = first; i + 1 < l.words.size(); i += 2)
            if (l.quoted[i] || !onPair(l.words[i], l.words[i + 1]))
                return false;
        return true;
    }

    // Checks the range before narrowing, so 65536 and -1 are refused instead of being cut to 0 and
    // 65535.
    static bool Flags16(const std::string& v, uint16_t& out)
    {
        int64_t n = 0;
        if (!ParseInt(v, n) || n < 0 || n > 0xFFFF)
            return false;
        out = static_cast<uint16_t>(n);
        return true;
    }

    // Applies one attribute of the library line. An unknown key is accepted and ignored, as it is
    // for the other entries, whereas a known key with a bad value fails the line.
    static bool LibraryPair(Library& lib, const std::string& k, const std::string& v)
    {
        int64_t n = 0;
        if (k == "uuid")
            return ParseGuid(v, lib.libid);
        if (k == "version")
            return ParseVersion(v, lib.major, lib.minor);
        if (k == "lcid" || k == "helpcontext") {
            if (!ParseInt(v, n))
                return false;
            (k == "lcid" ? lib.lcid : lib.helpContext) = static_cast<uint32_t>(n);
        } else if (k == "syskind") {
            if (v != "win32" && v != "win64")
                return false;
            lib.syskind = v == "win64" ? 3 : 1;
        } else if (k == "flags")
            return Flags16(v, lib.flags);
        else if (k == "help")
            lib.help = v;
        else if (k == "helpfile")
            lib.helpFile = v;
        return true;
    }

    // Returns false so that callers can report and leave in one statement. m_line is the last line
    // fetched, so an error found at the end of the text names the final line.
    bool Error(std::string& error, const std::string& what)
    {
        error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    // Only a view: the caller's text must stay alive while the Reader is in use.
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 0;
};

}  // namespace

bool Read(std::string_view text, Library& out, std::string& error)
{
    // Clears whatever the caller passed in, so entries of an earlier library cannot mix with or
    // collide with the new ones.
    out = Library();
    return Reader(text).Run(out, error);
}

}  // namespace orvplat::tlb

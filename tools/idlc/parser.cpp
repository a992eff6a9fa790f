// Reader of the interface-definition language subset the libraries use: library blocks with
// importlib, typedef'd enumerations, structures, unions and aliases, interfaces (custom and
// dual) with member ids and property accessors, dispinterfaces and coclasses.
//
// import "x.idl" makes x's types known and includes x.h in the generated header. When x.idl has
// a library block, its types are referred to as that library's (and importlib may name the
// library's file); when it has none, x.h declares them in C++ and a library here that uses them,
// or names one with "interface I;", carries their descriptions (with everything they use).
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>

#include "model.h"
#include "platform/com/registry.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/fileio.h"

namespace idlc {

// Work on a file falls into two stages on one Model: recursive descent fills it with types under
// plain names and notes the names they use, then Resolve checks those names, carries foreign types
// in and qualifies the ones that belong to other libraries. This overload is declared early
// because an import calls it again from inside the parser, with a fresh Model and depth + 1. Depth
// 0 is the file the caller asked for; deeper files keep plain names and drop cpp_quote text. A
// syntax error travels as a thrown Error up to this function, which turns it into the returned
// message.
bool ParseIdl(const std::string& path, const std::vector<std::string>& searchPaths, Model& out, std::string& error,
              int depth);

namespace {

using orvplat::tlb::Func;
using orvplat::tlb::Kind;
using orvplat::tlb::Param;
using orvplat::tlb::Type;
using orvplat::tlb::TypeEntry;
using orvplat::tlb::Var;

// Punctuation comes one character at a time, so "<<" arrives as two "<" tokens. A String token has
// lost its quotes and has its escapes replaced; End has empty text.
struct Token {
    enum Kind { End, Ident, Number, String, Punct } kind = End;
    std::string text;
    int line = 0;
};

// Thrown by lexer and parser alike and caught in ParseIdl, which puts the path in front. Nothing
// in between catches it, so parsing stops at the first error and the Model keeps whatever was
// added by then.
struct Error {
    int line;
    std::string what;
};

// Splits the text into tokens with one token of look-ahead. Blanks and comments are skipped before
// a token, not after it, so m_pos stands right behind the last token read; RawUntilParen relies on
// that.
class Lexer {
public:
    explicit Lexer(std::string text) : m_text(std::move(text)) {}

    // The reference is to the look-ahead slot, which a later read overwrites. Copy the text first
    // if it is still needed after Next.
    const Token& Peek()
    {
        if (!m_havePeek) {
            m_peek = Read();
            m_havePeek = true;
        }
        return m_peek;
    }
    Token Next()
    {
        Token t = Peek();
        m_havePeek = false;
        return t;
    }
    // The raw text up to the next ')' (for uuid(...) and version(...)), which stays unread.
    std::string RawUntilParen()
    {
        // A peeked token has already moved m_pos past itself, so its characters would be missing
        // from the raw text. Accept("(") consumes the token it peeked and leaves no look-ahead,
        // which is why AttributeList may call this directly after it.
        if (m_havePeek)
            throw Error{m_line, "internal: raw read after a look-ahead"};
        std::string raw;
        while (m_pos < m_text.size() && m_text[m_pos] != ')') {
            if (m_text[m_pos] == '\n')
                throw Error{m_line, "unterminated attribute"};
            raw += m_text[m_pos++];
        }
        // Trims both ends. Text made of blanks alone has no first character to find and gives an
        // empty string.
        size_t b = raw.find_first_not_of(" \t"), e = raw.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : raw.substr(b, e - b + 1);
    }
    // With a look-ahead this is the line of the token about to be read, otherwise the line where
    // the last read stopped. To get the line where a construct starts, peek first.
    int Line() const { return m_havePeek ? m_peek.line : m_line; }

private:
    Token Read()
    {
        SkipBlanks();
        Token t;
        t.line = m_line;
        // The end is reported as End again on repeated calls, so callers can keep peeking without
        // a bounds check of their own.
        if (m_pos >= m_text.size())
            return t;
        const char c = m_text[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Ident;
            while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                t.text += m_text[m_pos++];
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters, digits and dots are taken in one go, so 0x1F, 10UL and 1.0 are one token
            // each. Nothing is checked here: 12abc is a Number too and is refused later by
            // ParseNumber. A sign is a separate token.
            t.kind = Token::Number;
            while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.'))
                t.text += m_text[m_pos++];
        } else if (c == '"') {
            t.kind = Token::String;
            ++m_pos;
            while (true) {
                if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                    throw Error{t.line, "unterminated string"};
                char s = m_text[m_pos++];
                if (s == '"')
                    break;
                // After a backslash, n and t become control characters and another character
                // stands for itself, so \" puts a quote into the text instead of ending it.
                if (s == '\\' && m_pos < m_text.size()) {
                    char e = m_text[m_pos++];
                    s = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                t.text += s;
            }
        } else {
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            ++m_pos;
        }
        return t;
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                m_lineStart = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                // Stops on the newline and leaves it to the first branch, which counts the line
                // and sets m_lineStart. Swallowing it here would shift later error lines and hide
                // a '#' at the start of the next line.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                const size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string::npos)
                    throw Error{m_line, "unterminated comment"};
                // The position jumps over the comment in one step, so the newlines inside it are
                // counted separately to keep line numbers right.
                for (size_t i = m_pos; i < end; ++i)
                    if (m_text[i] == '\n')
                        ++m_line;
                m_pos = end + 2;
            } else if (c == '#' && m_lineStart) {  // preprocessor lines are not for us
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                // A token starts here, so a '#' further along this line is plain punctuation.
                // Leading blanks do not clear the flag, which is how an indented #include is
                // skipped as well.
                m_lineStart = false;
                break;
            }
        }
    }

    std::string m_text;
    size_t m_pos = 0;
    int m_line = 1;
    bool m_lineStart = true;
    Token m_peek;
    bool m_havePeek = false;
};

struct Attr {
    std::string name;
    std::string value;  // raw argument text, strings without quotes
    bool hasValue = false;
    int line = 0;
};

// Attributes in the order written. Names are not checked against a list: one the parser does not
// ask for is kept and has no effect.
struct Attrs {
    std::vector<Attr> list;
    // The first match wins when a name is repeated. The result points into list, so it is good
    // only while this object lives unchanged.
    const Attr* Find(const char* name) const
    {
        for (const Attr& a : list)
            if (a.name == name)
                return &a;
        return nullptr;
    }
    bool Has(const char* name) const { return Find(name) != nullptr; }
};

// Reads decimal or 0x numbers and drops C suffixes, so 0x10UL gives 16. The value is read as
// unsigned 64-bit and then cast, so 0xFFFFFFFFFFFFFFFF comes back as -1; narrower limits are the
// caller's business.
int64_t ParseNumber(const std::string& text, int line)
{
    std::string s = text;
    while (!s.empty() && (s.back() == 'L' || s.back() == 'l' || s.back() == 'U' || s.back() == 'u'))
        s.pop_back();
    char* end = nullptr;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, hex ? 16 : 10);
    // The three tests catch text that was nothing but suffix letters, characters left over as in
    // 12abc or 1.5, and a value too large for 64 bits. errno is cleared beforehand because
    // strtoull sets it on overflow but does not reset it.
    if (s.empty() || *end || errno)
        throw Error{line, "bad number '" + text + "'"};
    return static_cast<int64_t>(v);
}

// Recursive descent with one token of look-ahead; a grammar method consumes its own construct and
// leaves the token after it unread. m_lex points at a local of Run, so the reading helpers work
// only while Run is active, and the search list and Model belong to the caller and must outlive
// the parser.
class Parser {
public:
    Parser(const std::string& path, const std::vector<std::string>& search, Model& model, int depth)
        : m_path(path), m_search(search), m_m(model), m_depth(depth)
    {
    }

    // Names are checked after the last token has been read, so a type may be used before the place
    // where it is declared.
    void Run(std::string text)
    {
        Lexer lex(std::move(text));
        m_lex = &lex;
        while (m_lex->Peek().kind != Token::End)
            TopItem();
        Resolve();
    }

private:
    // ---- helpers ---------------------------------------------------------------------

    bool IsPunct(const char* p) { return m_lex->Peek().kind == Token::Punct && m_lex->Peek().text == p; }
    bool IsIdent(const char* w) { return m_lex->Peek().kind == Token::Ident && m_lex->Peek().text == w; }
    // Consumes the token only on a match, so a failed call changes nothing and several can be
    // tried in a row. Expect is the same test for a token that must be there.
    bool Accept(const char* p)
    {
        if (IsPunct(p)) {
            m_lex->Next();
            return true;
        }
        return false;
    }
    void Expect(const char* p)
    {
        if (!Accept(p)) {
            const Token& t = m_lex->Peek();
            throw Error{t.line, std::string("expected '") + p + "', found " + Describe(t)};
        }
    }
    static std::string Describe(const Token& t)
    {
        return t.kind == Token::End ? "the end of the file" : "'" + t.text + "'";
    }
    std::string Ident(const char* what)
    {
        Token t = m_lex->Next();
        if (t.kind != Token::Ident)
            throw Error{t.line, std::string("expected ") + what + ", found " + Describe(t)};
        return t.text;
    }
    std::string String()
    {
        Token t = m_lex->Next();
        if (t.kind != Token::String)
            throw Error{t.line, "expected a quoted text, found " + Describe(t)};
        return t.text;
    }

    // Reads an optional "[a, b(x)]" list; without a "[" nothing is consumed and the result is
    // empty, so callers use it in front of anything that may carry attributes. "[]" is accepted
    // too.
    Attrs AttributeList()
    {
        Attrs attrs;
        if (!Accept("["))
            return attrs;
        if (Accept("]"))
            return attrs;
        do {
            Attr a;
            a.line = m_lex->Line();
            a.name = Ident("an attribute");
            if (Accept("(")) {
                a.hasValue = true;
                // These two arguments are taken character by character instead of as tokens, and
                // go on as written to ParseGuid and Version.
                if (a.name == "uuid" || a.name == "version") {
                    a.value = m_lex->RawUntilParen();
                } else {
                    int depth = 0;
                    // Ends at the ")" that matches the opening one, and leaves it for the Expect
                    // below. Token texts are joined without blanks: id(-4) is stored as "-4", and
                    // two adjacent strings become one. A ")" inside a quoted helpstring is part of
                    // a String token and does not close the argument.
                    while (!(depth == 0 && IsPunct(")"))) {
                        Token t = m_lex->Next();
                        if (t.kind == Token::End)
                            throw Error{a.line, "unterminated attribute " + a.name};
                        if (t.kind == Token::Punct && t.text == "(")
                            ++depth;
                        if (t.kind == Token::Punct && t.text == ")")
                            --depth;
                        a.value += t.text;
                    }
                }
                Expect(")");
            }
            attrs.list.push_back(a);
        } while (Accept(","));
        Expect("]");
        return attrs;
    }

    // Without a uuid attribute the result is GUID_NULL, which Interface and CoClass test for and
    // refuse; a malformed uuid is an error in itself.
    GUID Uuid(const Attrs& attrs)
    {
        GUID g = GUID_NULL;
        if (const Attr* a = attrs.Find("uuid"))
            if (!orvplat::ParseGuid(a->value, g))
                throw Error{a->line, "bad uuid '" + a->value + "'"};
        return g;
    }

    // "1.2" gives 1 and 2, while "3" gives 3 and 0. Without the attribute both values stay as the
    // caller had them.
    void Version(const Attrs& attrs, uint16_t& major, uint16_t& minor)
    {
        if (const Attr* a = attrs.Find("version")) {
            const size_t dot = a->value.find('.');
            major = static_cast<uint16_t>(ParseNumber(a->value.substr(0, dot), a->line));
            minor = dot == std::string::npos ? 0 : static_cast<uint16_t>(ParseNumber(a->value.substr(dot + 1), a->line));
        }
    }

    static std::string Help(const Attrs& attrs)
    {
        const Attr* a = attrs.Find("helpstring");
        return a ? a->value : std::string();
    }

    // Takes one leading minus and then a plain number, so "-4" gives -4. Names of constants are
    // not looked up here, unlike in Expression.
    int64_t AttrNumber(const Attr& a)
    {
        std::string v = a.value;
        bool neg = false;
        if (!v.empty() && v[0] == '-') {
            neg = true;
            v = v.substr(1);
        }
        const int64_t n = ParseNumber(v, a.line);
        return neg ? -n : n;
    }

    // ---- constant expressions (enumerator values, array sizes) ---------------------------

    int64_t Primary()
    {
        Token t = m_lex->Next();
        if (t.kind == Token::Number)
            return ParseNumber(t.text, t.line);
        if (t.kind == Token::Ident) {
            // Enumerators are entered as they are parsed, so a constant has to be declared above
            // its use, though it may sit earlier in the same enum.
            auto it = m_constants.find(t.text);
            if (it == m_constants.end())
                throw Error{t.line, "unknown constant '" + t.text + "'"};
            return it->second;
        }
        if (t.kind == Token::Punct && t.text == "(") {
            const int64_t v = Expression();
            Expect(")");
            return v;
        }
        // A unary operator applies to the next primary alone: -1 + 3 is (-1) + 3 = 2. To negate a
        // sum, put it in parentheses.
        if (t.kind == Token::Punct && t.text == "-")
            return -Primary();
        if (t.kind == Token::Punct && t.text == "~")
            return ~Primary();
        throw Error{t.line, "expected a constant, found " + Describe(t)};
    }
    // Operators share one rank and apply from left to right, so 1 | 2 << 2 is worked out as (1 |
    // 2) << 2 = 12; parentheses group otherwise. The first token that is no operator, such as ","
    // or "]", ends the expression and stays unread.
    int64_t Expression()
    {
        int64_t v = Primary();
        while (m_lex->Peek().kind == Token::Punct) {
            const std::string op = m_lex->Peek().text;
            if (op == "|") {
                m_lex->Next();
                v |= Primary();
            } else if (op == "+") {
                m_lex->Next();
                v += Primary();
            } else if (op == "-") {
                m_lex->Next();
                v -= Primary();
            } else if (op == "<" ) {
                m_lex->Next();
                // The lexer hands out "<<" as two tokens, so the second half has to be asked for.
                Expect("<");
                v <<= Primary();
            } else {
                break;
            }
        }
        return v;
    }

    // ---- types ---------------------------------------------------------------------------

    Type BaseType(int line)
    {
        // const is read and dropped, so the resulting Type is the same with or without it.
        while (IsIdent("const"))
            m_lex->Next();
        const std::string w = Ident("a type");
        if (w == "unsigned" || w == "signed") {
            const bool u = w == "unsigned";
            // The word after "unsigned" may be a size or already the name being declared. In
            // "unsigned count" it is not a size, so it stays unread and the type is VT_UINT.
            std::string next = m_lex->Peek().kind == Token::Ident ? m_lex->Peek().text : "";
            if (next == "char" || next == "short" || next == "long" || next == "int" || next == "hyper" || next == "__int64") {
                m_lex->Next();
                // "unsigned long long" is mapped to the 64-bit entry by renaming the word. The
                // test below for a trailing "int" then no longer applies, as next is not "long"
                // any more.
                if (next == "long" && IsIdent("long")) {
                    m_lex->Next();
                    next = "hyper";
                }
                if (next == "short" || next == "long")
                    if (IsIdent("int"))
                        m_lex->Next();
                // The first code of a pair is the unsigned type, the second the signed one:
                // "unsigned short" gives VT_UI2, "signed short" VT_I2.
                static const std::map<std::string, std::pair<VARTYPE, VARTYPE>> sizes = {
                    {"char", {VT_UI1, VT_I1}}, {"short", {VT_UI2, VT_I2}}, {"long", {VT_UI4, VT_I4}},
                    {"int", {VT_UINT, VT_INT}}, {"hyper", {VT_UI8, VT_I8}}, {"__int64", {VT_UI8, VT_I8}}};
                const auto& p = sizes.at(next);
                return Type::Base(u ? p.first : p.second);
            }
            return Type::Base(u ? VT_UINT : VT_INT);
        }
        if (w == "long" && IsIdent("long")) {
            m_lex->Next();
            return Type::Base(VT_I8);
        }
        if ((w == "long" || w == "short") && IsIdent("int"))
            m_lex->Next();
        if (w == "struct" || w == "enum" || w == "union") {
            const std::string name = Ident("a type name");
            // After struct, enum or union the name skips the built-in table. The keyword is not
            // compared with the kind of type found later; Resolve checks only that the name
            // exists.
            Use(name, line);
            return Type::User(name);
        }
        if (w == "SAFEARRAY") {
            Expect("(");
            // The element is a full type expression, so SAFEARRAY(BSTR) and nested arrays both
            // work, with the element type held inside the VT_SAFEARRAY.
            Type inner = TypeExpr();
            Expect(")");
            return Type::Wrap(VT_SAFEARRAY, std::move(inner));
        }
        static const std::map<std::string, VARTYPE> builtin = {
            {"long", VT_I4},        {"short", VT_I2},        {"int", VT_INT},          {"char", VT_I1},
            {"hyper", VT_I8},       {"__int64", VT_I8},      {"float", VT_R4},         {"double", VT_R8},
            {"byte", VT_UI1},       {"boolean", VT_UI1},     {"void", VT_VOID},        {"BSTR", VT_BSTR},
            {"VARIANT", VT_VARIANT}, {"VARIANTARG", VT_VARIANT}, {"VARIANT_BOOL", VT_BOOL}, {"DATE", VT_DATE},
            {"HRESULT", VT_HRESULT}, {"SCODE", VT_ERROR},    {"LPWSTR", VT_LPWSTR},    {"LPOLESTR", VT_LPWSTR},
            {"LPCOLESTR", VT_LPWSTR}, {"LPCWSTR", VT_LPWSTR}, {"LPSTR", VT_LPSTR},     {"LPCSTR", VT_LPSTR},
            {"IUnknown", VT_UNKNOWN}, {"IDispatch", VT_DISPATCH}, {"GUID", VT_CLSID},  {"CLSID", VT_CLSID},
            {"IID", VT_CLSID},      {"CURRENCY", VT_CY},     {"CY", VT_CY},            {"BYTE", VT_UI1},
            {"WORD", VT_UI2},       {"DWORD", VT_UI4},       {"LONG", VT_I4},          {"ULONG", VT_UI4},
            {"SHORT", VT_I2},       {"USHORT", VT_UI2},      {"INT", VT_INT},          {"UINT", VT_UINT},
            {"BOOL", VT_I4},        {"CHAR", VT_I1},         {"UCHAR", VT_UI1},        {"FLOAT", VT_R4},
            {"DOUBLE", VT_R8},      {"LCID", VT_UI4},        {"DISPID", VT_I4},        {"MEMBERID", VT_I4},
            {"LONGLONG", VT_I8},    {"ULONGLONG", VT_UI8},   {"OLE_COLOR", VT_UI4},    {"WCHAR", VT_UI2},
        };
        // Built-in names are tried first, so a plain use of one of them means the built-in type
        // even where a file declares the same name.
        auto it = builtin.find(w);
        if (it != builtin.end())
            return Type::Base(it->second);
        Use(w, line);
        return Type::User(w);
    }

    // A type with its pointer stars; interface pointers of IUnknown/IDispatch take one star.
    Type TypeExpr()
    {
        const int line = m_lex->Line();
        Type t = BaseType(line);
        bool absorbed = false;
        while (true) {
            if (IsIdent("const")) {
                m_lex->Next();
                continue;
            }
            if (!Accept("*"))
                break;
            // VT_UNKNOWN and VT_DISPATCH already stand for an interface pointer, so the first star
            // adds no level: IUnknown* is VT_UNKNOWN and IUnknown** is a VT_PTR to it. Other
            // interfaces are user types and get a VT_PTR for the first star too.
            if ((t.vt == VT_UNKNOWN || t.vt == VT_DISPATCH) && !absorbed) {
                absorbed = true;
                continue;
            }
            t = Type::Wrap(VT_PTR, std::move(t));
        }
        return t;
    }

    // Records a name for the check in Resolve. emplace keeps the first entry, so an unknown type
    // is reported at the line of its first use.
    void Use(const std::string& name, int line) { m_uses.emplace(name, line); }

    // ---- declarations --------------------------------------------------------------------

    void TopItem()
    {
        if (IsIdent("import")) {
            m_lex->Next();
            do
                ImportIdl(String());
            while (Accept(","));
            Expect(";");
            return;
        }
        if (IsIdent("importlib")) {
            m_lex->Next();
            Expect("(");
            ImportLib(String());
            Expect(")");
            Expect(";");
            return;
        }
        if (IsIdent("cpp_quote")) {
            m_lex->Next();
            Expect("(");
            const std::string text = String();
            Expect(")");
            // Quotes in an imported file are read but not kept, because the generated header
            // includes that file's own header.
            if (m_depth == 0)
                m_m.items.push_back({HeaderItem::Quote, 0, text});
            return;
        }
        if (IsIdent("midl_pragma")) {
            const int line = m_lex->Line();
            // Drops tokens for as long as they start on the keyword's line. Peek comes first in
            // the condition so that Line() reports the next token and not the end of the previous
            // one.
            while (m_lex->Peek().kind != Token::End && m_lex->Line() == line)
                m_lex->Next();
            return;
        }
        if (Accept(";"))
            return;
        if (IsIdent("typedef")) {
            m_lex->Next();
            Typedef();
            return;
        }
        // typedef is handled above because its attributes follow the keyword; the declarations
        // below have theirs in front.
        Attrs attrs = AttributeList();
        const int line = m_lex->Line();
        const std::string kw = Ident("a declaration");
        if (kw == "library")
            Library(attrs);
        else if (kw == "interface")
            Interface(attrs, line);
        else if (kw == "dispinterface")
            DispInterface(attrs);
        else if (kw == "coclass")
            CoClass(attrs);
        else if (kw == "enum" || kw == "struct" || kw == "union") {
            TypeBody(kw, attrs, std::string(), line);
            Expect(";");
        } else
            throw Error{line, "unexpected '" + kw + "'"};
    }

    // Fills in the library's own data and then runs TopItem on the contents, so imports and
    // typedefs may stand inside the block. Types land in the same lib.types whether they are
    // declared inside or outside it.
    void Library(const Attrs& attrs)
    {
        if (m_m.hasLibrary)
            throw Error{m_lex->Line(), "a second library block"};
        orvplat::tlb::Library& lib = m_m.lib;
        lib.name = Ident("the library name");
        lib.libid = Uuid(attrs);
        Version(attrs, lib.major, lib.minor);
        lib.help = Help(attrs);
        if (const Attr* a = attrs.Find("lcid"))
            lib.lcid = static_cast<uint32_t>(AttrNumber(*a));
        if (const Attr* a = attrs.Find("helpfile"))
            lib.helpFile = a->value;
        if (const Attr* a = attrs.Find("helpcontext"))
            lib.helpContext = static_cast<uint32_t>(AttrNumber(*a));
        lib.flags = static_cast<uint16_t>((attrs.Has("restricted") ? LIBFLAG_FRESTRICTED : 0) |
                                          (attrs.Has("control") ? LIBFLAG_FCONTROL : 0) |
                                          (attrs.Has("hidden") ? LIBFLAG_FHIDDEN : 0));
        m_m.hasLibrary = true;
        Expect("{");
        m_inLibrary = true;
        while (!Accept("}")) {
            // TopItem would fail at the end of the file as well, but with a message about a
            // missing declaration instead of the open block.
            if (m_lex->Peek().kind == Token::End)
                throw Error{m_lex->Line(), "the library block is not closed"};
            TopItem();
        }
        m_inLibrary = false;
        Accept(";");
    }

    // Adds a finished type together with its place in the header. The index stays valid because
    // lib.types only grows at the end during parsing. Types known from earlier imports count as
    // taken, so redeclaring one is an error.
    size_t AddType(TypeEntry t, int line)
    {
        if (m_m.lib.Find(t.name) || m_m.known.count(t.name))
            throw Error{line, "'" + t.name + "' is declared twice"};
        m_m.lib.types.push_back(std::move(t));
        const size_t index = m_m.lib.types.size() - 1;
        m_m.items.push_back({HeaderItem::Type, index, std::string()});
        return index;
    }

    uint16_t TypeFlags(const Attrs& attrs)
    {
        uint16_t f = 0;
        if (attrs.Has("hidden"))
            f |= TYPEFLAG_FHIDDEN;
        if (attrs.Has("restricted"))
            f |= TYPEFLAG_FRESTRICTED;
        if (attrs.Has("nonextensible"))
            f |= TYPEFLAG_FNONEXTENSIBLE;
        if (attrs.Has("oleautomation"))
            f |= TYPEFLAG_FOLEAUTOMATION;
        // dual brings the automation and dispatch flags with it, so the source need not repeat
        // oleautomation.
        if (attrs.Has("dual"))
            f |= TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
        return f;
    }

    void Typedef()
    {
        Attrs attrs = AttributeList();
        const int line = m_lex->Line();
        if (IsIdent("enum") || IsIdent("struct") || IsIdent("union")) {
            const std::string kw = m_lex->Next().text;
            // "typedef struct Tag name;" without a body is an alias of the tagged type.
            std::string tag;
            if (m_lex->Peek().kind == Token::Ident) {
                tag = m_lex->Next().text;
                // A tag without a body only refers to a type, which may be declared further down,
                // so it is recorded as a use and the declarators become aliases of it.
                if (!IsPunct("{")) {
                    Use(tag, line);
                    Declarators(Type::User(tag), attrs, line);
                    return;
                }
            }
            // The first declarator names the type when there is no tag.
            const size_t at = m_m.lib.types.size();
            // With no tag the body is stored nameless and gets its name in the loop below. In
            // "typedef struct { ... } Point, *PPoint;" Point becomes the structure's own name and
            // PPoint an alias for a pointer to it.
            const size_t index = TypeBody(kw, attrs, tag, line);
            (void)at;
            std::vector<std::string> names;
            do {
                int stars = 0;
                while (Accept("*"))
                    ++stars;
                const std::string name = Ident("a type name");
                // Looked up again on each pass, because AddType below can make the vector move its
                // elements and leave an older reference dangling.
                TypeEntry& body = m_m.lib.types[index];
                if (stars == 0 && body.name.empty()) {
                    body.name = name;
                    continue;
                }
                Type t = Type::User(body.name);
                for (int i = 0; i < stars; ++i)
                    t = Type::Wrap(VT_PTR, std::move(t));
                // "typedef enum Color { ... } Color;" repeats the tag; an alias of that name would
                // refer to itself and be refused as a second declaration.
                if (stars == 0 && name == body.name)
                    continue;
                TypeEntry alias;
                alias.kind = Kind::Alias;
                alias.name = name;
                alias.alias = std::move(t);
                // The uuid in the attributes went to the body in TypeBody, so a further name
                // carries none. Aliases made by Declarators do take it.
                alias.guid = GUID_NULL;
                alias.help = Help(attrs);
                alias.flags = static_cast<uint16_t>(attrs.Has("hidden") ? TYPEFLAG_FHIDDEN : 0);
                AddType(std::move(alias), line);
            } while (Accept(","));
            // Gets here nameless when each declarator had a star, as in "typedef struct { ... }
            // *P;", which leaves nothing to name the structure itself.
            if (m_m.lib.types[index].name.empty())
                throw Error{line, "a type without a name"};
            Expect(";");
            return;
        }
        Declarators(TypeExpr(), attrs, line);
    }

    // Makes one alias per name from a shared base type. Stars in front of a name belong to that
    // name: in "typedef long A, *B;" A is VT_I4 and B a pointer to it. The closing ";" is consumed
    // here.
    void Declarators(const Type& base, const Attrs& attrs, int line)
    {
        do {
            Type t = base;
            while (Accept("*"))
                t = Type::Wrap(VT_PTR, std::move(t));
            TypeEntry alias;
            alias.kind = Kind::Alias;
            alias.name = Ident("a type name");
            alias.alias = std::move(t);
            alias.guid = Uuid(attrs);
            alias.help = Help(attrs);
            AddType(std::move(alias), line);
        } while (Accept(","));
        Expect(";");
    }

    // enum/struct/union { ... } — adds the type (named 'tag', or later by its declarator).
    size_t TypeBody(const std::string& kw, const Attrs& attrs, std::string tag, int line)
    {
        // Declarations outside a typedef come here with an empty tag and have it read now. Typedef
        // has already looked for one, so on that path the next token is the brace.
        if (tag.empty() && m_lex->Peek().kind == Token::Ident)
            tag = m_lex->Next().text;
        TypeEntry t;
        t.kind = kw == "enum" ? Kind::Enum : kw == "struct" ? Kind::Record : Kind::Union;
        t.guid = Uuid(attrs);
        t.help = Help(attrs);
        Version(attrs, t.major, t.minor);
        t.flags = static_cast<uint16_t>(attrs.Has("hidden") ? TYPEFLAG_FHIDDEN : 0);
        Expect("{");
        if (t.kind == Kind::Enum) {
            int64_t next = 0;
            // Testing for the brace at the top of the loop allows a comma after the last
            // enumerator, and an empty list.
            while (!IsPunct("}")) {
                Attrs va = AttributeList();
                Var v;
                v.name = Ident("an enumerator");
                v.isConst = true;
                v.type = Type::Base(VT_I4);
                v.help = Help(va);
                v.value = Accept("=") ? Expression() : next;
                // Signed and unsigned 32-bit values are both accepted and then stored as signed:
                // 0xFFFFFFFF becomes -1, and an enumerator without a value right after it gets 0.
                // The test has to come before the cast, which would cut larger values off
                // silently.
                if (v.value < INT32_MIN || v.value > UINT32_MAX)
                    throw Error{m_lex->Line(), "enumerator " + v.name + " does not fit 32 bits"};
                v.value = static_cast<int32_t>(static_cast<uint32_t>(v.value));
                next = v.value + 1;
                // Enumerators and fields are numbered by position from 0x40000000, taken before
                // the push, so the first has offset 0 and the third 2. Inserting one in the middle
                // changes the ids of those after it.
                v.memid = static_cast<int32_t>(0x40000000 + t.vars.size());
                // Enumerators of one file share a single table across its enums, so the same name
                // in two enums is an error. Entering the value at once lets the next one use it,
                // as in "A = 1, B = A | 2".
                if (m_constants.count(v.name))
                    throw Error{m_lex->Line(), "enumerator " + v.name + " is declared twice"};
                m_constants[v.name] = v.value;
                t.vars.push_back(std::move(v));
                if (!Accept(","))
                    break;
            }
        } else {
            while (!IsPunct("}")) {
                Attrs fa = AttributeList();
                const int fline = m_lex->Line();
                Type ft;
                if (IsIdent("union") || IsIdent("struct")) {
                    // A nested definition becomes a type of its own, declared before this one.
                    const std::string nk = m_lex->Next().text;
                    std::string ntag;
                    if (m_lex->Peek().kind == Token::Ident)
                        ntag = m_lex->Next().text;
                    if (IsPunct("{")) {
                        // An unnamed nested type is called after its parent and the field's
                        // position: in struct Foo with one field before the union, the union
                        // becomes Foo_1. Under a parent that has no tag yet the prefix is
                        // _anonymous.
                        if (ntag.empty())
                            ntag = (tag.empty() ? std::string("_anonymous") : tag) + "_" + std::to_string(t.vars.size());
                        // This adds the nested type to the Model at once, while the parent is
                        // still the local t and is added at the end. Inner types therefore stand
                        // before outer ones, the order C++ needs for members held by value.
                        TypeBody(nk, Attrs(), ntag, fline);
                    } else {
                        Use(ntag, fline);
                    }
                    ft = Type::User(ntag);
                    while (Accept("*"))
                        ft = Type::Wrap(VT_PTR, std::move(ft));
                } else {
                    ft = TypeExpr();
                }
                Var v;
                v.name = Ident("a field name");
                if (Accept("[")) {
                    // Empty brackets leave the count at 0. The size may be an expression, so "[MAX
                    // + 1]" works with an enumerator declared above.
                    uint32_t count = 0;
                    if (!IsPunct("]"))
                        count = static_cast<uint32_t>(Expression());
                    Expect("]");
                    ft = Type::Wrap(VT_CARRAY, std::move(ft), count);
                }
                v.type = std::move(ft);
                v.help = Help(fa);
                v.memid = static_cast<int32_t>(0x40000000 + t.vars.size());
                t.vars.push_back(std::move(v));
                Expect(";");
            }
        }
        Expect("}");
        t.name = tag;
        // AddType is passed over because its duplicate test needs a name. The header item is made
        // here instead, so the type keeps its position before the aliases that follow.
        if (tag.empty()) {
            // Named by the declarator that follows; keep its place.
            m_m.lib.types.push_back(std::move(t));
            m_m.items.push_back({HeaderItem::Type, m_m.lib.types.size() - 1, std::string()});
            return m_m.lib.types.size() - 1;
        }
        return AddType(std::move(t), line);
    }

    // Counts inheritance levels to keep generated member ids of base and derived interfaces apart:
    // IUnknown is 0, IDispatch 1, and a type in this file one more than its own base. A base not
    // in lib.types, such as an imported one, counts as 2. The recursion ends because a type is
    // added only after its depth was taken.
    int Depth(const std::string& base) const
    {
        if (base == "stdole.IUnknown")
            return 0;
        if (base == "stdole.IDispatch")
            return 1;
        if (const TypeEntry* b = m_m.lib.Find(base))
            return 1 + Depth(b->base);
        return 2;
    }

    // The two system interfaces are qualified at once and bring in the stdole import. Other names
    // stay plain for Resolve, which can tell whether they belong to this library or another.
    std::string BaseName(const std::string& name, int line)
    {
        if (name == "IUnknown" || name == "IDispatch") {
            NeedStdole();
            return "stdole." + name;
        }
        Use(name, line);
        return name;
    }

    void NeedStdole()
    {
        // An entry that already exists is kept, so repeated calls change nothing.
        if (!m_m.importsByName.count("stdole")) {
            orvplat::tlb::Import imp;
            imp.name = "stdole";
            imp.file = "stdole2.tlb";
            imp.libid = orvplat::tlb::LIBID_stdole;
            imp.major = 2;
            m_m.importsByName["stdole"] = imp;
        }
    }

    // Builds the interface in a local entry and adds it after the closing brace, so while its
    // members are read it is not yet in lib.types. A member may still use the interface's own
    // name, since names are checked at the end.
    void Interface(const Attrs& attrs, int line)
    {
        const std::string name = Ident("the interface name");
        if (Accept(";")) {  // a forward declaration; in a library it asks to carry an imported type
            if (m_inLibrary)
                m_mentions.push_back(name);
            return;
        }
        TypeEntry t;
        t.name = name;
        t.guid = Uuid(attrs);
        if (IsEqualGUID(t.guid, GUID_NULL))
            throw Error{line, "interface " + name + " has no uuid"};
        t.help = Help(attrs);
        Version(attrs, t.major, t.minor);
        t.flags = TypeFlags(attrs);
        t.kind = attrs.Has("dual") ? Kind::Dual : Kind::Interface;
        if (Accept(":"))
            t.base = BaseName(Ident("the base interface"), line);
        else if (name != "IUnknown")
            throw Error{line, "interface " + name + " needs a base interface"};
        const int depth = Depth(t.base);
        Expect("{");
        int index = 0;
        while (!Accept("}")) {
            Attrs ma = AttributeList();
            Func f;
            const int mline = m_lex->Line();
            f.ret = TypeExpr();
            f.name = Ident("a member name");
            f.help = Help(ma);
            f.invkind = ma.Has("propget") ? INVOKE_PROPERTYGET
                        : ma.Has("propput") ? INVOKE_PROPERTYPUT
                        : ma.Has("propputref") ? INVOKE_PROPERTYPUTREF
                                               : INVOKE_FUNC;
            f.flags = static_cast<uint16_t>((ma.Has("hidden") ? FUNCFLAG_FHIDDEN : 0) |
                                            (ma.Has("restricted") ? FUNCFLAG_FRESTRICTED : 0));
            if (const Attr* id = ma.Find("id")) {
                // The cast through uint32_t lets ids be written in either form: id(-4) and
                // id(0xFFFFFFFC) both give -4.
                f.memid = static_cast<int32_t>(static_cast<uint32_t>(AttrNumber(*id)));
            } else {
                bool shared = false;
                // Accessors of one property must have the same member id, so a propput without an
                // id takes over that of the propget declared before it, even if that one was given
                // explicitly.
                if (f.invkind != INVOKE_FUNC)
                    for (const Func& other : t.funcs)
                        if (other.name == f.name && other.invkind != INVOKE_FUNC) {
                            f.memid = other.memid;
                            shared = true;
                        }
                if (!shared)
                    f.memid = static_cast<int32_t>(0x60000000 | ((depth + 1) << 16) | index++);
            }
            Params(f, mline);
            Expect(";");
            // Name and kind of call are compared together, so the get and put of one property may
            // share a name while two plain methods may not.
            for (const Func& other : t.funcs)
                if (other.name == f.name && other.invkind == f.invkind)
                    throw Error{mline, "member " + f.name + " is declared twice"};
            t.funcs.push_back(std::move(f));
        }
        Accept(";");
        AddType(std::move(t), line);
    }

    // Reads the list from "(" to ")" into f, whose name must be set already because the error
    // messages use it.
    void Params(Func& f, int line)
    {
        Expect("(");
        // Only the first token is looked at, so a leading void* parameter needs an attribute list
        // in front: "([in] void* p)" passes this test as it starts with "[".
        if (IsIdent("void")) {
            m_lex->Next();
            if (Accept(")"))
                return;
            throw Error{line, "'void' must stand alone in a parameter list"};
        }
        if (Accept(")"))
            return;
        do {
            Attrs pa = AttributeList();
            Param p;
            p.type = TypeExpr();
            if (m_lex->Peek().kind == Token::Ident)
                p.name = m_lex->Next().text;
            // An array parameter is described as a pointer to its element, as in C. No size is
            // accepted between the brackets.
            if (Accept("[")) {
                Expect("]");
                p.type = Type::Wrap(VT_PTR, std::move(p.type));
            }
            uint16_t flags = 0;
            if (pa.Has("in"))
                flags |= PARAMFLAG_FIN;
            if (pa.Has("out"))
                flags |= PARAMFLAG_FOUT;
            if (pa.Has("retval"))
                flags |= PARAMFLAG_FRETVAL;
            if (pa.Has("optional"))
                flags |= PARAMFLAG_FOPT;
            if (pa.Has("lcid"))
                flags |= PARAMFLAG_FLCID;
            // A default makes the parameter optional even without that attribute. The value is
            // kept as text and not interpreted here.
            if (const Attr* d = pa.Find("defaultvalue")) {
                flags |= PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT;
                p.defaultValue = d->value;
            }
            // A parameter with neither in nor out counts as in.
            if (!(flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT)))
                flags |= PARAMFLAG_FIN;
            // Looks at the outermost type. As IUnknown* is a plain VT_UNKNOWN here, an out
            // interface pointer has to be written IUnknown** to pass.
            if ((flags & PARAMFLAG_FOUT) && p.type.vt != VT_PTR)
                throw Error{line, "out parameter " + p.name + " of " + f.name + " is not a pointer"};
            p.flags = flags;
            f.params.push_back(std::move(p));
        } while (Accept(","));
        Expect(")");
        for (size_t i = 0; i < f.params.size(); ++i)
            if ((f.params[i].flags & PARAMFLAG_FRETVAL) && i + 1 != f.params.size())
                throw Error{line, "the retval parameter of " + f.name + " must be the last"};
    }

    // Differs from Interface in that members need explicit ids, properties are stored as
    // variables, and the base is IDispatch without being written.
    void DispInterface(const Attrs& attrs)
    {
        const int line = m_lex->Line();
        TypeEntry t;
        t.kind = Kind::Dispatch;
        t.name = Ident("the dispinterface name");
        if (Accept(";"))
            return;
        t.guid = Uuid(attrs);
        t.help = Help(attrs);
        Version(attrs, t.major, t.minor);
        t.flags = static_cast<uint16_t>(TypeFlags(attrs) | TYPEFLAG_FDISPATCHABLE);
        t.base = BaseName("IDispatch", line);
        Expect("{");
        // The section labels may come in either order and repeat; members before the first label
        // are read as properties.
        bool methods = false;
        while (!Accept("}")) {
            if (IsIdent("properties") || IsIdent("methods")) {
                methods = m_lex->Next().text == "methods";
                Expect(":");
                continue;
            }
            Attrs ma = AttributeList();
            const int mline = m_lex->Line();
            const Attr* id = ma.Find("id");
            if (!id)
                throw Error{mline, "a dispinterface member needs an id"};
            if (methods) {
                Func f;
                f.ret = TypeExpr();
                f.name = Ident("a method name");
                f.memid = static_cast<int32_t>(static_cast<uint32_t>(AttrNumber(*id)));
                f.help = Help(ma);
                f.invkind = ma.Has("propget") ? INVOKE_PROPERTYGET : ma.Has("propput") ? INVOKE_PROPERTYPUT : INVOKE_FUNC;
                Params(f, mline);
                t.funcs.push_back(std::move(f));
            } else {
                Var v;
                v.type = TypeExpr();
                v.name = Ident("a property name");
                v.memid = static_cast<int32_t>(static_cast<uint32_t>(AttrNumber(*id)));
                v.help = Help(ma);
                t.vars.push_back(std::move(v));
            }
            Expect(";");
        }
        Accept(";");
        AddType(std::move(t), line);
    }

    // A class holds no members, just the list of interfaces it offers, marked by default, source
    // and restricted. An interface named here may be declared later in the file, as its name goes
    // through the same check as types.
    void CoClass(const Attrs& attrs)
    {
        const int line = m_lex->Line();
        TypeEntry t;
        t.kind = Kind::CoClass;
        t.name = Ident("the coclass name");
        t.guid = Uuid(attrs);
        if (IsEqualGUID(t.guid, GUID_NULL))
            throw Error{line, "coclass " + t.name + " has no uuid"};
        t.help = Help(attrs);
        Version(attrs, t.major, t.minor);
        // Creatable is the normal case and noncreatable takes the flag away; the other flags are
        // set by their attribute.
        t.flags = static_cast<uint16_t>((attrs.Has("noncreatable") ? 0 : TYPEFLAG_FCANCREATE) |
                                        (attrs.Has("control") ? TYPEFLAG_FCONTROL : 0) |
                                        (attrs.Has("hidden") ? TYPEFLAG_FHIDDEN : 0) |
                                        (attrs.Has("aggregatable") ? TYPEFLAG_FAGGREGATABLE : 0));
        Expect("{");
        while (!Accept("}")) {
            Attrs ia = AttributeList();
            const int iline = m_lex->Line();
            const std::string kw = Ident("interface or dispinterface");
            if (kw != "interface" && kw != "dispinterface")
                throw Error{iline, "expected interface or dispinterface, found '" + kw + "'"};
            orvplat::tlb::Impl impl;
            impl.name = BaseName(Ident("an interface name"), iline);
            impl.flags = static_cast<uint16_t>((ia.Has("default") ? IMPLTYPEFLAG_FDEFAULT : 0) |
                                               (ia.Has("source") ? IMPLTYPEFLAG_FSOURCE : 0) |
                                               (ia.Has("restricted") ? IMPLTYPEFLAG_FRESTRICTED : 0));
            t.impls.push_back(impl);
            Expect(";");
        }
        Accept(";");
        AddType(std::move(t), line);
    }

    // ---- imports -------------------------------------------------------------------------

    std::string Find(const std::string& file) const
    {
        // The directory of the importing file comes before the search paths, so a file next to it
        // wins over one of the same name elsewhere.
        std::vector<std::string> dirs;
        const size_t slash = m_path.rfind('/');
        dirs.push_back(slash == std::string::npos ? "." : m_path.substr(0, slash));
        dirs.insert(dirs.end(), m_search.begin(), m_search.end());
        for (const std::string& d : dirs) {
            const std::string p = d + "/" + file;
            std::string probe;
            // Reading the file is the test for its existence; the contents are thrown away and
            // callers read it again. An empty result means it was found nowhere.
            if (orvplat::ReadFile(p, probe, nullptr, 64u << 20))
                return p;
        }
        return std::string();
    }

    // Parses the file into a Model of its own and copies over just what this file needs: its types
    // as known names, their descriptions when it has no library, and the libraries behind them.
    // Its enumerators are not handed over, so they cannot be used in expressions here.
    void ImportIdl(const std::string& file)
    {
        const int line = m_lex->Line();
        if (file == "oaidl.idl" || file == "ocidl.idl" || file == "unknwn.idl" || file == "objidl.idl" ||
            file == "wtypes.idl")
            return;  // the system's declarations are built in
        // Also ends files that import each other, since each round goes one level deeper until
        // this error is reached.
        if (m_depth > 8)
            throw Error{line, "imports nest too deep"};
        const std::string path = Find(file);
        if (path.empty())
            throw Error{line, "cannot find the imported file " + file};
        Model sub;
        // The inner message has its own path and line, so a failure reads like "a.idl:3: in
        // b.idl:7: unknown type 'X'".
        std::string error;
        if (!ParseIdl(path, m_search, sub, error, m_depth + 1))
            throw Error{line, "in " + error};
        const std::string libName = sub.hasLibrary ? sub.lib.name : std::string();
        for (const TypeEntry& t : sub.lib.types) {
            KnownType k;
            k.kind = t.kind;
            k.library = libName;
            k.alias = t.alias;
            k.guid = t.guid;
            // Assigned rather than emplaced, and done before sub.known is merged: a foreign type
            // carried into the imported library must now count as that library's. The imported
            // file's own note of it has no library name and must not win.
            m_m.known[t.name] = k;
            if (!sub.hasLibrary)
                m_m.foreign[t.name] = t;
        }
        // emplace keeps what is there, so these indirect imports only fill gaps behind types the
        // imported file holds itself.
        for (auto& [name, k] : sub.known)
            m_m.known.emplace(name, k);
        for (auto& [name, t] : sub.foreign)
            m_m.foreign.emplace(name, t);
        for (auto& [name, imp] : sub.importsByName)
            m_m.importsByName.emplace(name, imp);
        if (sub.hasLibrary) {
            orvplat::tlb::Import imp;
            imp.name = sub.lib.name;
            const size_t dot = file.rfind('.');
            // Until an importlib says otherwise, the library file is taken to have the .idl file's
            // name: "shapes.idl" gives "shapes.tlb".
            imp.file = (dot == std::string::npos ? file : file.substr(0, dot)) + ".tlb";
            imp.libid = sub.lib.libid;
            imp.major = sub.lib.major;
            imp.minor = sub.lib.minor;
            m_m.importsByName[imp.name] = imp;
        }
        const size_t dot = file.rfind('.');
        // Only the header of the file imported here is listed, not those it includes in turn.
        m_m.includes.push_back((dot == std::string::npos ? file : file.substr(0, dot)) + ".h");
    }

    // Makes the types of a compiled library known. They get a library name and no entry in
    // foreign, so they can be referred to but not carried.
    void ImportLib(const std::string& file)
    {
        const int line = m_lex->Line();
        if (file == "stdole2.tlb" || file == "stdole32.tlb") {
            NeedStdole();
            return;
        }
        const size_t dot = file.rfind('.');
        const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
        // Names are compared without extension and without regard to case, so
        // importlib("Shapes.dll") finds the entry made by import "shapes.idl". For this to match,
        // the import has to come first.
        for (auto& [name, imp] : m_m.importsByName) {
            // Known from an import of its .idl: only the file name the library records changes.
            const size_t idot = imp.file.rfind('.');
            if (orvplat::EqualNoCase(idot == std::string::npos ? imp.file : imp.file.substr(0, idot), stem)) {
                imp.file = file;
                return;
            }
        }
        std::string path = Find(file);
        // A library may be named by the module it is embedded in. Only a .tlb is read here, so for
        // "x.dll" the search goes on for "x.tlb", while the name as written is what gets recorded.
        if (path.empty() || path.size() < 4 || path.substr(path.size() - 4) != ".tlb")
            path = Find(stem + ".tlb");
        if (path.empty()) {
            m_unresolvedLibs.push_back(file);  // only an error when one of its types is used
            return;
        }
        std::string text, error;
        orvplat::ReadFile(path, text);
        orvplat::tlb::Library lib;
        if (!orvplat::tlb::Read(text, lib, error))
            throw Error{line, "the imported library " + path + " is damaged: " + error};
        orvplat::tlb::Import imp;
        imp.name = lib.name;
        imp.file = file;
        imp.libid = lib.libid;
        imp.major = lib.major;
        imp.minor = lib.minor;
        m_m.importsByName[lib.name] = imp;
        for (const TypeEntry& t : lib.types) {
            KnownType k;
            k.kind = t.kind;
            k.library = lib.name;
            k.alias = t.alias;
            k.guid = t.guid;
            // A name known from an earlier import keeps its meaning when a second library has one
            // too.
            m_m.known.emplace(t.name, k);
        }
    }

    // ---- resolution ----------------------------------------------------------------------

    void Resolve()
    {
        // Turns Color into "Pal.Color" when Color comes from library Pal, and marks Pal as used.
        // Names with a dot are done already, a type in this library comes before an imported one,
        // and a type from a file without a library stays plain.
        auto fix = [&](std::string& name) {
            if (name.find('.') != std::string::npos || m_m.lib.Find(name))
                return;
            auto it = m_m.known.find(name);
            if (it != m_m.known.end() && !it->second.library.empty()) {
                m_usedLibs.insert(it->second.library);
                name = it->second.library + "." + name;
            }
        };
        // Copied types can share one inner node through its shared pointer, so the node is
        // duplicated before its name is changed; otherwise the change would show up in other types
        // as well.
        std::function<void(Type&)> fixType = [&](Type& t) {
            if (t.inner) {
                auto copy = std::make_shared<Type>(*t.inner);
                fixType(*copy);
                t.inner = copy;
            }
            if (t.vt == VT_USERDEFINED)
                fix(t.name);
        };
        // Must come before Carry, which passes over names it cannot find without complaint. The
        // hint lists libraries that were missing at importlib time, since one of them may hold the
        // type.
        for (const auto& [name, line] : m_uses) {
            if (m_m.lib.Find(name) || m_m.known.count(name))
                continue;
            std::string hint;
            for (const std::string& l : m_unresolvedLibs)
                hint += (hint.empty() ? " (the imported library " : ", ") + l;
            if (!hint.empty())
                hint += " was not found)";
            throw Error{line, "unknown type '" + name + "'" + hint};
        }
        // Runs while names are still plain, because foreign is keyed that way. Types added here
        // then go through the qualification below like the rest.
        if (m_m.hasLibrary)
            Carry();
        // The importing file looks these types up by plain name and may carry them into its own
        // library, where a different set of names needs qualifying.
        if (m_depth > 0)
            return;  // an imported file keeps its own names
        for (TypeEntry& t : m_m.lib.types) {
            fixType(t.alias);
            if (!t.base.empty())
                fix(t.base);
            for (orvplat::tlb::Impl& i : t.impls)
                fix(i.name);
            for (Func& f : t.funcs) {
                fixType(f.ret);
                for (Param& p : f.params)
                    fixType(p.type);
            }
            for (Var& v : t.vars)
                fixType(v.type);
            if (t.base.rfind("stdole.", 0) == 0)
                m_usedLibs.insert("stdole");
            for (const orvplat::tlb::Impl& i : t.impls)
                if (i.name.rfind("stdole.", 0) == 0)
                    m_usedLibs.insert("stdole");
        }
        // A library that was imported but not used leaves no trace in the result, while stdole is
        // listed whenever it has an entry. The map makes the order alphabetical and independent of
        // the source.
        for (const auto& [name, imp] : m_m.importsByName)
            if (m_usedLibs.count(name) || name == "stdole")
                m_m.lib.imports.push_back(imp);
    }

    // Adds the foreign types the library uses or names, and what they use in turn.
    void Carry()
    {
        // A work list that starts with the interfaces named by forward declarations and with the
        // names used by the types already present. Names that need no carrying are sorted out when
        // they are taken off the list.
        std::vector<std::string> todo = m_mentions;
        // Lists the names a type depends on: alias target, base, implemented interfaces, and those
        // in signatures and fields, looking through pointers and arrays.
        auto collect = [&](const TypeEntry& t) {
            std::function<void(const Type&)> type = [&](const Type& ty) {
                if (ty.inner)
                    type(*ty.inner);
                if (ty.vt == VT_USERDEFINED)
                    todo.push_back(ty.name);
            };
            type(t.alias);
            if (!t.base.empty())
                todo.push_back(t.base);
            for (const orvplat::tlb::Impl& i : t.impls)
                todo.push_back(i.name);
            for (const Func& f : t.funcs) {
                type(f.ret);
                for (const Param& p : f.params)
                    type(p.type);
            }
            for (const Var& v : t.vars)
                type(v.type);
        };
        for (const TypeEntry& t : m_m.lib.types)
            collect(t);
        while (!todo.empty()) {
            const std::string name = todo.back();
            todo.pop_back();
            auto f = m_m.foreign.find(name);
            auto k = m_m.known.find(name);
            // Carried are only types that have a description and belong to no library. One that is
            // in lib.types already is skipped, so a type is added once and types that refer to
            // each other do not loop forever.
            if (f == m_m.foreign.end() || k == m_m.known.end() || !k->second.library.empty() || m_m.lib.Find(name))
                continue;
            // No HeaderItem is made, as the imported header declares the type in C++. The
            // description is read from foreign afterwards, not from lib.types, whose elements may
            // have moved in the push.
            m_m.lib.types.push_back(f->second);
            m_m.carried.insert(name);
            collect(f->second);
        }
    }

    std::string m_path;
    const std::vector<std::string>& m_search;
    // Filled in place while parsing, so after an error it holds a partial result.
    Model& m_m;
    int m_depth;
    Lexer* m_lex = nullptr;
    // Values of the enumerators read so far in this file, for use in later expressions.
    std::map<std::string, int64_t> m_constants;
    // Type names with the line of their first use, checked in Resolve.
    std::map<std::string, int> m_uses;
    std::vector<std::string> m_unresolvedLibs;
    // Libraries with at least one type in use; this decides what goes into lib.imports.
    std::set<std::string> m_usedLibs;
    bool m_inLibrary = false;
    std::vector<std::string> m_mentions;  // interfaces named by forward declarations in the library
};

}  // namespace

// The result is false with a message naming path and line, or path and reason when the file cannot
// be read. Do not use out after a failure, as it may be half filled.
bool ParseIdl(const std::string& path, const std::vector<std::string>& searchPaths, Model& out, std::string& error,
              int depth)
{
    std::string text, why;
    if (!orvplat::ReadFile(path, text, &why, 16u << 20)) {
        error = path + ": " + why;
        return false;
    }
    try {
        Parser(path, searchPaths, out, depth).Run(std::move(text));
    } catch (const Error& e) {
        error = path + ":" + std::to_string(e.line) + ": " + e.what;
        return false;
    }
    // A file with nothing but cpp_quote lines passes, as it still makes a header. Imported files
    // are exempt, since one may exist just to import others.
    if (depth == 0 && !out.hasLibrary && out.lib.types.empty() && out.items.empty()) {
        error = path + ": nothing declared";
        return false;
    }
    return true;
}

// The entry for outside callers: depth 0 turns on header quotes, the qualifying of names and the
// check for an empty result.
bool ParseIdl(const std::string& path, const std::vector<std::string>& searchPaths, Model& out, std::string& error)
{
    return ParseIdl(path, searchPaths, out, error, 0);
}

}  // namespace idlc

/*
 * Turns registry script text into a tree of keys and values, then walks the tree to create or
 * remove registry entries. Lexer hands out tokens with the replacements already put in,
 * ScriptParser builds Node trees grouped in RootBlocks, and Applier carries them out in script
 * order. RunRegistryScript finishes parsing before it opens a transaction, so a malformed script
 * changes nothing and a failed step is rolled back. CRegObject keeps the replacement map and
 * fetches the text from a string, a file or a module before passing both on.
 */
#include "platform/com/registrar.h"

#include <cstdlib>
#include <memory>

#include "platform/com/moduledata.h"
#include "platform/com/registry.h"
#include "platform/win32/fileio.h"
#include "platform/win32/text.h"

namespace orvplat {

namespace {

// 'line' is where the token starts, so a fault in a quoted text that spans lines is reported at
// its opening quote. The defaults, End with an empty text, are what Next returns once the input
// has run out.
struct Token {
    enum Kind { Word, Quoted, Open, Close, Equals, End } kind = End;
    std::string text;
    int line = 0;
};

struct ScriptValue {
    char type = 0;  // 's', 'd', 'b'; 0 when none
    std::string text;
};

// One script entry: a key or, with isNamedValue set, a val line. A val entry belongs to the key
// around it, so it sits among that key's children beside the subkeys and is applied in script
// order; it gets neither flag nor children.
struct Node {
    enum Flag { Plain, ForceRemove, NoRemove, Delete } flag = Plain;
    bool isNamedValue = false;
    std::string name;
    ScriptValue value;
    std::vector<Node> children;
    int line = 0;
};

// The registry calls use 'root'; rootName is the name as the script gave it and starts the paths
// shown in messages.
struct RootBlock {
    HKEY root;
    std::string rootName;
    std::vector<Node> keys;
};

// Thrown while lexing and parsing, and caught in RunRegistryScript, which turns it into
// DISP_E_EXCEPTION with the script's name and this line.
class ScriptError {
public:
    ScriptError(int line, std::string what) : line(line), what(std::move(what)) {}
    int line;
    std::string what;
};

// Keeps a view of the script and a reference to the replacements, so both must outlive the lexer.
// In RunRegistryScript they do: the parser that owns it is a temporary within one statement.
class Lexer {
public:
    Lexer(std::string_view text, const RegistrarReplacements& repl) : m_text(text), m_repl(repl)
    {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")  // a UTF-8 byte-order mark
            m_text.remove_prefix(3);
    }

    // A word ends at a blank, '=' or a quote but not at a brace, so "HKCR{" is one word and a
    // block's brace needs a blank before it.
    Token Next()
    {
        SkipBlanks();
        Token t;
        t.line = m_line;
        if (m_pos >= m_text.size())
            return t;
        const char c = m_text[m_pos];
        // Braces stand alone; attached to text they belong to a name such as {GUID}.
        const char after = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : ' ';
        // The end of the text counts as a blank, so a final '}' stands alone. In "{{GUID}" the
        // first brace is a token, as another brace follows it, and the rest is the word "{GUID}".
        const bool alone = after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '{' ||
                           after == '}' || after == '=' || after == '\'';
        if (((c == '{' || c == '}') && alone) || c == '=') {
            ++m_pos;
            t.kind = c == '{' ? Token::Open : c == '}' ? Token::Close : Token::Equals;
            t.text = std::string(1, c);
            return t;
        }
        std::string raw;
        if (c == '\'') {
            ++m_pos;
            while (true) {
                if (m_pos >= m_text.size())
                    throw ScriptError(t.line, "unterminated quoted text");
                const char q = m_text[m_pos++];
                if (q == '\'') {
                    // A doubled quote stands for one quote and does not end the text: 'it''s'
                    // gives it's.
                    if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
                        raw += '\'';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                // Line breaks inside quotes bypass SkipBlanks, so they are counted here; otherwise
                // later messages would name too small a line.
                if (q == '\n')
                    ++m_line;
                raw += q;
            }
            t.kind = Token::Quoted;
        } else {
            while (m_pos < m_text.size()) {
                const char w = m_text[m_pos];
                if (w == ' ' || w == '\t' || w == '\r' || w == '\n' || w == '=' || w == '\'')
                    break;
                raw += w;
                ++m_pos;
            }
            t.kind = Token::Word;
        }
        // Replacing after the token has been cut out keeps blanks, quotes and braces of a
        // replacement inside that token, so a module path with spaces does not fall apart into
        // several words.
        t.text = Replace(raw, t.line);
        return t;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n')
                ++m_line;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
                break;
            ++m_pos;
        }
    }

    // Inserted values are not scanned again, so a percent sign in one stays as it is. In "50%%"
    // the closing sign follows at once, the name between is empty, and the result is "50%".
    std::string Replace(const std::string& raw, int line) const
    {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                out += raw[i];
                continue;
            }
            const size_t close = raw.find('%', i + 1);
            if (close == std::string::npos)
                throw ScriptError(line, "unterminated %NAME% replacement");
            const std::string name = raw.substr(i + 1, close - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                const std::string* value = nullptr;
                // The loop runs to the end, so if a list holds two names that differ only in case,
                // the later one wins.
                for (const auto& [k, v] : m_repl)
                    if (EqualNoCase(k, name))
                        value = &v;
                if (!value)
                    throw ScriptError(line, "no replacement for %" + name + "%");
                out += *value;
            }
            // Moves to the closing percent sign, which ++i then passes; otherwise it would be
            // taken for the start of another name.
            i = close;
        }
        return out;
    }

    std::string_view m_text;
    const RegistrarReplacements& m_repl;
    size_t m_pos = 0;
    int m_line = 1;
};

// Recursive descent with one token of lookahead. m_tok is the next token not yet used: a parsing
// method starts with it on its own first token and leaves it on the one after its last. The
// constructor's Advance sets this up.
class ScriptParser {
public:
    ScriptParser(std::string_view text, const RegistrarReplacements& repl) : m_lex(text, repl) { Advance(); }

    // A script may hold several root blocks, even for the same root. A blank script gives an empty
    // list, which Run then applies with S_OK.
    std::vector<RootBlock> Parse()
    {
        std::vector<RootBlock> roots;
        while (m_tok.kind != Token::End) {
            if (m_tok.kind != Token::Word)
                throw ScriptError(m_tok.line, "expected a root key such as HKCR, found '" + m_tok.text + "'");
            RootBlock block;
            block.rootName = m_tok.text;
            block.root = RootOf(m_tok.text);
            if (!block.root)
                throw ScriptError(m_tok.line, "unknown root key '" + m_tok.text + "'");
            Advance();
            Expect(Token::Open, "'{' after the root key");
            block.keys = Keys();
            Expect(Token::Close, "'}' closing the root key");
            roots.push_back(std::move(block));
        }
        return roots;
    }

private:
    static HKEY RootOf(const std::string& name)
    {
        if (EqualNoCase(name, "HKCR") || EqualNoCase(name, "HKEY_CLASSES_ROOT"))
            return HKEY_CLASSES_ROOT;
        if (EqualNoCase(name, "HKCU") || EqualNoCase(name, "HKEY_CURRENT_USER"))
            return HKEY_CURRENT_USER;
        if (EqualNoCase(name, "HKLM") || EqualNoCase(name, "HKEY_LOCAL_MACHINE"))
            return HKEY_LOCAL_MACHINE;
        return nullptr;
    }

    void Advance() { m_tok = m_lex.Next(); }

    void Expect(Token::Kind kind, const char* what)
    {
        if (m_tok.kind != kind)
            throw ScriptError(m_tok.line, std::string("expected ") + what +
                                              (m_tok.kind == Token::End ? ", found the end of the script"
                                                                        : ", found '" + m_tok.text + "'"));
        Advance();
    }

    // Quoted tokens do not count, so a key that is really called Delete or val can be written in
    // quotes.
    bool IsKeyword(const char* word) const { return m_tok.kind == Token::Word && EqualNoCase(m_tok.text, word); }

    std::string Name(const char* what)
    {
        // The kind is known not to be Word here, so this Expect is bound to throw; it is called
        // for its message.
        if (m_tok.kind != Token::Word && m_tok.kind != Token::Quoted)
            Expect(Token::Word, what);
        std::string name = m_tok.text;
        // The test compares the caller's wording, so the text "a value name" passed by Keys is
        // part of the logic. A quoted empty name is accepted for val, where it means the key's
        // default value.
        if (name.empty() && m_tok.kind == Token::Quoted && std::string_view(what) != "a value name")
            throw ScriptError(m_tok.line, "empty key name");
        // The registry calls split a path at backslashes, so one script name could otherwise reach
        // several levels down. Value names pass through the same test.
        if (name.find('\\') != std::string::npos)
            throw ScriptError(m_tok.line, "a key name may not contain '\\': " + name);
        Advance();
        return name;
    }

    // Checks the text completely against its type, because SetValue converts it later without any
    // checks of its own.
    ScriptValue Value()
    {
        ScriptValue v;
        if (m_tok.kind != Token::Word || m_tok.text.size() != 1)
            throw ScriptError(m_tok.line, "expected a value type s, d or b after '='");
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(m_tok.text[0])));
        if (type != 's' && type != 'd' && type != 'b')
            throw ScriptError(m_tok.line, "unknown value type '" + m_tok.text + "' (s, d or b)");
        // Kept before advancing, since the value may stand on a later line than its type and
        // messages should name the type's line.
        const int line = m_tok.line;
        Advance();
        if (m_tok.kind != Token::Quoted && m_tok.kind != Token::Word)
            throw ScriptError(line, "expected the value after its type");
        v.type = type;
        v.text = m_tok.text;
        if (type == 'd') {
            char* end = nullptr;
            const bool hex = v.text.size() > 2 && v.text[0] == '0' && (v.text[1] == 'x' || v.text[1] == 'X');
            // The base is stated rather than left to strtoull, which with base 0 would read 010 as
            // octal. Here 010 is ten and 0x10 is sixteen.
            const unsigned long long n = std::strtoull(v.text.c_str(), &end, hex ? 16 : 10);
            // *end catches trailing characters. strtoull accepts a minus sign and negates within
            // 64 bits, hence the separate '-' test; a number too large for 64 bits comes back as
            // the maximum and fails the range test.
            if (v.text.empty() || *end || n > 0xFFFFFFFFull || v.text[0] == '-')
                throw ScriptError(line, "'" + v.text + "' is not a 32-bit number");
        } else if (type == 'b') {
            // SetValue takes the digits two at a time and relies on an even count. An empty text
            // passes and becomes a value of no bytes.
            if (v.text.size() % 2)
                throw ScriptError(line, "binary value needs pairs of hex digits");
            for (char c : v.text)
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    throw ScriptError(line, "binary value needs pairs of hex digits");
        }
        Advance();
        return v;
    }

    // m_depth counts the Keys calls now open. Its limit bounds this recursion and also those of
    // the Applier, which go as deep as the tree built here. A throw skips the decrement, but the
    // parser is dropped with it.
    std::vector<Node> Keys()
    {
        // Below the root block's own level.
        if (++m_depth > kMaxRegistryKeyDepth)
            throw ScriptError(m_tok.line,
                              "keys are nested deeper than " + std::to_string(kMaxRegistryKeyDepth) + " levels");
        std::vector<Node> keys;
        // Another kind of token ends the list without an error here; the caller's Expect then
        // insists on the closing brace and reports anything else.
        while (m_tok.kind == Token::Word || m_tok.kind == Token::Quoted) {
            Node n;
            n.line = m_tok.line;
            if (IsKeyword("val")) {
                Advance();
                n.isNamedValue = true;
                n.name = Name("a value name");
                Expect(Token::Equals, "'=' after the value name");
                n.value = Value();
                keys.push_back(std::move(n));
                continue;
            }
            // One flag at most is read. In "NoRemove Delete" the second word is therefore the name
            // of the key.
            if (IsKeyword("ForceRemove")) {
                n.flag = Node::ForceRemove;
                Advance();
            } else if (IsKeyword("NoRemove")) {
                n.flag = Node::NoRemove;
                Advance();
            } else if (IsKeyword("Delete")) {
                n.flag = Node::Delete;
                Advance();
            }
            n.name = Name("a key name");
            // The default value has to come before the block. After the closing brace an '=' fits
            // nowhere and is reported by the enclosing Expect.
            if (m_tok.kind == Token::Equals) {
                Advance();
                n.value = Value();
            }
            if (m_tok.kind == Token::Open) {
                Advance();
                n.children = Keys();
                Expect(Token::Close, "'}' closing the key");
            }
            keys.push_back(std::move(n));
        }
        --m_depth;
        return keys;
    }

    Lexer m_lex;
    Token m_tok;
    size_t m_depth = 0;
};

// Carries out parsed nodes through the registry calls and stops at the first failure. It undoes
// nothing itself, so it has to run inside the caller's RegistryTransaction.
class Applier {
public:
    Applier(const std::string& scriptName) : m_name(scriptName) {}

    HRESULT Run(const std::vector<RootBlock>& roots, bool reg)
    {
        for (const RootBlock& b : roots)
            for (const Node& n : b.keys) {
                HRESULT hr = reg ? Register(b.root, b.rootName, n) : Unregister(b.root, b.rootName, n);
                if (FAILED(hr))
                    return hr;
            }
        return S_OK;
    }

private:
    HRESULT Failed(LSTATUS st, const Node& n, const std::string& path, const char* action)
    {
        std::string detail = ErrorMessage();
        std::string msg = m_name + " line " + std::to_string(n.line) + ": cannot " + action + " " + path +
                          " (registry error " + std::to_string(st) + ")";
        // These two codes are the ones for which the store sets a message. With another code, the
        // stored text could be left over from an earlier failure, so it is not shown.
        if (st == ERROR_REGISTRY_CORRUPT || st == ERROR_CANTWRITE)
            msg += ": " + detail;
        return Fail(HRESULT_FROM_WIN32(static_cast<unsigned long>(st)), msg);
    }

    HRESULT SetValue(HKEY key, const Node& n, const std::string& valueName, const ScriptValue& v, const std::string& path)
    {
        LSTATUS st;
        if (v.type == 's') {
            st = RegSetValueEx(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                               static_cast<DWORD>(v.text.size() + 1));
        } else if (v.type == 'd') {
            // The same test as in ScriptParser::Value. The two must stay alike, or a number could
            // be checked in one base and stored in another.
            const bool hex = v.text.size() > 2 && v.text[0] == '0' && (v.text[1] == 'x' || v.text[1] == 'X');
            const DWORD d = static_cast<DWORD>(std::strtoull(v.text.c_str(), nullptr, hex ? 16 : 10));
            st = RegSetValueEx(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4);
        } else {
            std::string bytes;
            // For "0aff" the pairs "0a" and "ff" give the two bytes 10 and 255.
            for (size_t i = 0; i < v.text.size(); i += 2)
                bytes += static_cast<char>(std::strtoul(v.text.substr(i, 2).c_str(), nullptr, 16));
            st = RegSetValueEx(key, valueName.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()));
        }
        return st == ERROR_SUCCESS ? S_OK : Failed(st, n, path, "set a value of");
    }

    // The order matters: an old tree is deleted, the key is created, its default value is set, and
    // then the children are applied through the new handle.
    HRESULT Register(HKEY parent, const std::string& parentPath, const Node& n)
    {
        const std::string path = parentPath + "\\" + n.name;
        // A val entry writes to the key that holds it, so both the handle and the path in messages
        // are the parent's.
        if (n.isNamedValue)
            return SetValue(parent, n, n.name, n.value, parentPath);
        if (n.flag == Node::Delete || n.flag == Node::ForceRemove) {
            LSTATUS st = RegDeleteTree(parent, n.name.c_str());
            // A missing key is the normal case on a first registration and no failure.
            if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
                return Failed(st, n, path, "delete");
            // Whatever value or block the script gives a Delete key is ignored.
            if (n.flag == Node::Delete)
                return S_OK;
        }
        HKEY key = nullptr;
        LSTATUS st = RegCreateKeyEx(parent, n.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (st != ERROR_SUCCESS)
            return Failed(st, n, path, "create");
        HRESULT hr = n.value.type ? SetValue(key, n, "", n.value, path) : S_OK;
        for (const Node& c : n.children) {
            // Tested before each child so that a failed default value also stops the loop, while
            // the handle below is still closed.
            if (FAILED(hr))
                break;
            hr = Register(key, path, c);
        }
        RegCloseKey(key);
        return hr;
    }

    // True if the key or one below it is marked NoRemove. Unregister may then not delete the tree
    // in one go and has to visit the children. val entries carry no flag and are skipped.
    static bool KeepsSomething(const Node& n)
    {
        if (n.flag == Node::NoRemove)
            return true;
        for (const Node& c : n.children)
            if (!c.isNamedValue && KeepsSomething(c))
                return true;
        return false;
    }

    HRESULT Unregister(HKEY parent, const std::string& parentPath, const Node& n)
    {
        const std::string path = parentPath + "\\" + n.name;
        if (n.isNamedValue) {
            LSTATUS st = RegDeleteValue(parent, n.name.c_str());
            return (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND) ? S_OK : Failed(st, n, parentPath, "delete a value of");
        }
        // Register deletes such a key and does not create it, so there is nothing of the script's
        // to take back.
        if (n.flag == Node::Delete)
            return S_OK;
        if (!KeepsSomething(n)) {
            LSTATUS st = RegDeleteTree(parent, n.name.c_str());
            return (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND) ? S_OK : Failed(st, n, path, "delete");
        }
        HKEY key = nullptr;
        LSTATUS st = RegOpenKeyEx(parent, n.name.c_str(), 0, KEY_ALL_ACCESS, &key);
        // Without the key there can be nothing below it to remove, so this counts as done.
        if (st == ERROR_FILE_NOT_FOUND)
            return S_OK;
        if (st != ERROR_SUCCESS)
            return Failed(st, n, path, "open");
        HRESULT hr = S_OK;
        for (const Node& c : n.children) {
            hr = Unregister(key, path, c);
            if (FAILED(hr))
                break;
        }
        DWORD subkeys = 0;
        // Reached when some key below is marked NoRemove. For A { NoRemove B { C } }, C is deleted
        // and B stays, so A still has one subkey and stays too. If B never existed, A ends up
        // without subkeys and is deleted along with its values.
        if (SUCCEEDED(hr) && n.flag != Node::NoRemove &&
            RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
            subkeys == 0) {
            st = RegDeleteTree(parent, n.name.c_str());
            if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
                hr = Failed(st, n, path, "delete");
        }
        // The key may already be gone. That does not matter to the handle, which the store keeps
        // as a name and not as a pointer to the key.
        RegCloseKey(key);
        return hr;
    }

    std::string m_name;
};

}  // namespace

HRESULT RunRegistryScript(std::string_view script, bool bRegister, const RegistrarReplacements& replacements,
                          const std::string& scriptName)
{
    std::vector<RootBlock> roots;
    try {
        roots = ScriptParser(script, replacements).Parse();
    } catch (const ScriptError& e) {
        return Fail(DISP_E_EXCEPTION, "registry script " + scriptName + " line " + std::to_string(e.line) + ": " + e.what);
    }
    // Opened after parsing, so a malformed script never takes the store's lock. While tx lives,
    // the Applier's changes stay in memory, and Commit writes the file once for all of them.
    RegistryTransaction tx;
    HRESULT hr = Applier("registry script " + scriptName).Run(roots, bRegister);
    if (FAILED(hr))
        return hr;  // the transaction undoes what was done
    LSTATUS st = tx.Commit();
    if (st != ERROR_SUCCESS)
        return Fail(HRESULT_FROM_WIN32(static_cast<unsigned long>(st)),
                    "registry script " + scriptName + ": " + ErrorMessage());
    return S_OK;
}

}  // namespace orvplat

using orvplat::Fail;

HRESULT CRegObject::AddReplacement(LPCOLESTR lpszKey, LPCOLESTR lpszItem)
{
    if (!lpszKey || !lpszItem)
        return E_INVALIDARG;
    return AddReplacement(orvplat::Utf16ToUtf8(lpszKey).c_str(), orvplat::Utf16ToUtf8(lpszItem).c_str());
}

HRESULT CRegObject::AddReplacement(const char* key, const char* item)
{
    if (!key || !item)
        return E_INVALIDARG;
    // Overwriting a name that differs at most in case keeps one entry per name in the list.
    for (auto& [k, v] : m_replacements)
        if (orvplat::EqualNoCase(k, key)) {
            v = item;
            return S_OK;
        }
    m_replacements.emplace_back(key, item);
    return S_OK;
}

// The replacements outlive a run, so an object used for a second script still has those of the
// first until this is called.
HRESULT CRegObject::ClearReplacements()
{
    m_replacements.clear();
    return S_OK;
}

HRESULT CRegObject::String(LPCOLESTR data, bool reg)
{
    if (!data)
        return E_INVALIDARG;
    return orvplat::RunRegistryScript(orvplat::Utf16ToUtf8(data), reg, m_replacements, "(text)");
}

HRESULT CRegObject::File(LPCOLESTR fileName, bool reg)
{
    if (!fileName)
        return E_INVALIDARG;
    const std::string path = orvplat::Utf16ToUtf8(fileName);
    std::string text, error;
    // A read failure of whatever kind gets this one code; the actual reason is in the message.
    if (!orvplat::ReadFile(path, text, &error, 1u << 20))
        return Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "registry script " + path + ": " + error);
    return orvplat::RunRegistryScript(text, reg, m_replacements, path);
}

HRESULT CRegObject::ModuleRegister(HMODULE module, UINT nID, bool reg)
{
    std::string_view data;
    const std::string path = orvplat::ModulePath(module);
    if (!orvplat::FindModuleData(module, "REGISTRY", static_cast<int>(nID), data))
        return Fail(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND),
                    "module " + path + " has no registry script " + std::to_string(nID));
    return orvplat::RunRegistryScript(data, reg, m_replacements, path + " #" + std::to_string(nID));
}

HRESULT CRegObject::Resource(LPCOLESTR resFileName, UINT nID, LPCOLESTR szType, bool reg)
{
    if (!resFileName)
        return E_INVALIDARG;
    // A null type is accepted. The test comes before LoadLibrary, so a wrong type does not load
    // the module at all.
    if (szType && orvplat::Utf16ToUtf8(szType) != "REGISTRY")
        return Fail(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND), "registry scripts have the type REGISTRY");
    const std::string path = orvplat::Utf16ToUtf8(resFileName);
    HMODULE module = LoadLibrary(path.c_str());
    if (!module)
        return Fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), std::string("cannot load ") + path + ": " + GetLastLoadError());
    HRESULT hr = ModuleRegister(module, nID, reg);
    // Released after the run, because ModuleRegister works on data it looked up in the module.
    FreeLibrary(module);
    return hr;
}

// Resource holders, the per-module-state lookup chain and the resource calls of the platform.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/auxv.h>
#include <sys/stat.h>

#include "platform/mfc/cstring.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/fileio.h"
#include "platform/win32/module.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources_internal.h"
#include "platform/win32/text.h"
#include "platform/win32/useragent.h"
#include "platform/win32/window_internal.h"

namespace orvplat::res {

namespace {

// One state's attached holders, each list in attach order. Lookups walk satellites before
// extensions, so a translated string in a satellite wins over the same id in an extension library.
struct Chain {
    std::vector<HINSTANCE> satellites;
    std::vector<HINSTANCE> extensions;
};

struct IconRecord {
    IconResource info;
};

// Everything the lookups share. The unnamed-namespace helpers that reach these tables take no lock
// themselves, so their callers must already hold the mutex. It is recursive because public calls
// nest: FindDialogTemplateInChain holds it while calling FindResourceHolder and
// FindDialogTemplate.
struct Tables {
    std::recursive_mutex mutex;
    std::map<HINSTANCE, std::unique_ptr<Holder>> holders;
    // Counts up and never steps back, so a handle kept after its file was freed finds no holder
    // rather than a file opened later.
    uintptr_t nextFileHandle = 0x52000000;
    // Addresses of the entries whose holder still exists. An HRSRC is such an address, and looking
    // it up here tells a stale one without dereferencing it.
    std::set<const Entry*> live;
    std::map<AFX_MODULE_STATE*, Chain> chains;
    // The holder made by the first AddBuiltInString call; null until then, and the chain leaves it
    // out while it is null.
    HINSTANCE builtIn = nullptr;
    std::vector<IconResource> icons;  // handle = kIconBase + index
    // Keyed by holder handle plus "I" or "C" and the name, so an icon and a cursor with the same
    // id get separate handles. Standard ones use a null holder.
    std::map<std::pair<HINSTANCE, std::string>, HICON> iconByKey;
};

constexpr uintptr_t kIconBase = 0x30000;

// Created at first use and never deleted, so calls made during static construction or destruction
// still find valid tables.
Tables& T()
{
    static Tables* t = new Tables();
    return *t;
}

HINSTANCE ProgramModule()
{
    // AT_PHDR gives the address of the running program's own program headers, which lie inside its
    // mapped image, so the lookup by address lands on the main executable. The static keeps the
    // first answer.
    static HINSTANCE program = ModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    return program;
}

// Null stands for the program, as in FindResource(nullptr, ...). Handles stored as keys of the
// holder table and those searched for must pass through the same mapping to match.
HINSTANCE Normalize(HINSTANCE h) { return h ? h : ProgramModule(); }

Holder* HolderFor(HINSTANCE h)
{
    auto it = T().holders.find(Normalize(h));
    return it == T().holders.end() ? nullptr : it->second.get();
}

// Must run before a holder is destroyed: the live set holds plain addresses, and one left behind
// would let LoadResource dereference a freed entry. String blocks are covered too, since
// StringBlock adds them to the set itself.
void Forget(Holder& h)
{
    for (auto& [key, e] : h.entries)
        T().live.erase(&e);
    for (auto& [key, e] : h.stringBlocks)
        T().live.erase(&e);
}

// Needs the parsed entries in place, as only those present now become valid HRSRC values. Moving
// the owning unique_ptr afterwards is fine because the Holder itself stays at the same address.
void Register(Holder& h)
{
    for (auto& [key, e] : h.entries)
        T().live.insert(&e);
}

std::string FolderOf(const std::string& path)
{
    // "res/app.en.xml" gives "res"; a bare "app.en.xml" gives ".", the current directory.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ParseInto(std::string_view xml, const std::string& source, const std::string& folder, Holder& h,
               std::string* error)
{
    // The parser wants a string to write to, while callers may pass a null error, so the message
    // goes through a local. *error is left alone on success.
    std::string err;
    if (!ParseResourceXml(xml, source, folder, h, err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

bool ReadResourceFile(const std::string& path, std::string& data, std::string* error)
{
    struct stat st;
    // Checked ahead of the read so that a missing file gets its own message, distinct from one
    // that exists but is unreadable or exceeds the size limit.
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = path + ": resource file not found";
        return false;
    }
    std::string err;
    if (!ReadFile(path, data, &err, kMaxResourceFileBytes)) {
        if (error)
            *error = path + ": cannot read the resource file: " + err;
        return false;
    }
    return true;
}

// The string block (16 ids) as the platform stores string resources.
Entry* StringBlock(Holder& h, UINT block)
{
    // Block numbers start at 1, and 4096 blocks of 16 cover the ids 0 to 65535. Id 34702 is in
    // block 34702 / 16 + 1 = 2169, which spans 34688 to 34703, at slot 14.
    if (block == 0 || block > 4096)
        return nullptr;
    const UINT first = (block - 1) * 16;
    bool any = false;
    for (UINT id = first; id < first + 16 && !any; ++id)
        any = h.strings.count(id) != 0;
    // A block without a single string counts as missing, so FindResource fails for it instead of
    // returning sixteen empty strings.
    if (!any)
        return nullptr;
    // Built on the first request and kept in the holder, so repeated lookups return the same entry
    // and therefore the same HRSRC.
    auto [it, inserted] = h.stringBlocks.try_emplace(block);
    Entry& e = it->second;
    if (inserted) {
        e.typeKey = "#6";
        e.nameKey = "#" + std::to_string(block);
        // Each id takes a slot even when it has no string: a lone zero length word. Readers reach
        // the n-th string by skipping n prefixes and texts, so dropping empty slots would shift
        // the later ones.
        for (UINT id = first; id < first + 16; ++id) {
            auto s = h.strings.find(id);
            const std::u16string w = s == h.strings.end() ? std::u16string() : Utf8ToUtf16(s->second);
            // The length prefix is 16 bits and counts UTF-16 units, not bytes. Longer text is cut
            // to 65535 units so that prefix and data agree.
            const WORD n = static_cast<WORD>(std::min<size_t>(w.size(), 0xFFFF));
            e.bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
            e.bytes.append(reinterpret_cast<const char*>(w.data()), n * sizeof(char16_t));
        }
        // The bytes are complete already and there is no file behind them; the flag keeps
        // LoadBytes from trying to read one.
        e.loaded = true;
        T().live.insert(&e);
    }
    return &e;
}

Entry* FindEntry(Holder& h, LPCSTR name, LPCSTR type)
{
    // Strings live in their own table by id, not among the entries, so a numeric string lookup is
    // answered by a block. Here the name is the block number, not a string id.
    const std::string tk = TypeKey(type);
    if (tk == "#6" && IS_INTRESOURCE(name))
        return StringBlock(h, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    auto it = h.entries.find({tk, NameKey(name)});
    return it == h.entries.end() ? nullptr : &it->second;
}

// Lets FindResource tell an unknown type from an unknown name. Strings are checked apart because
// their blocks are not in the entries.
bool HasType(Holder& h, LPCSTR type)
{
    const std::string tk = TypeKey(type);
    if (tk == "#6")
        return !h.strings.empty();
    for (auto& [key, e] : h.entries) {
        if (key.first == tk)
            return true;
    }
    return false;
}

// Reads a file resource on first use and keeps the bytes in the entry. A failure is remembered as
// well, so a broken file is logged once and not read again on every request.
bool LoadBytes(Entry& e)
{
    if (e.loaded)
        return true;
    if (e.failed)
        return false;
    std::string err;
    if (!ReadFile(e.file, e.bytes, &err)) {
        LogLine("resource " + e.nameKey + ": cannot read " + e.file + ": " + err);
        e.failed = true;
        return false;
    }
    e.loaded = true;
    return true;
}

AFX_MODULE_STATE* StateOrCurrent(AFX_MODULE_STATE* state) { return state ? state : CurrentModuleState(); }

void AppendUnique(std::vector<HINSTANCE>& out, HINSTANCE h)
{
    if (std::find(out.begin(), out.end(), h) == out.end())
        out.push_back(h);
}

// Builds the lookup order, where the first holder with a match wins. A handle met twice keeps its
// earliest place: with equal resource and instance handles the list starts with one entry, not
// two. Handles without a holder may be in the list, so callers must check HolderFor.
std::vector<HINSTANCE> ChainOf(AFX_MODULE_STATE* st)
{
    std::vector<HINSTANCE> out;
    AppendUnique(out, Normalize(st->m_hCurrentResourceHandle));
    AppendUnique(out, Normalize(st->m_hCurrentInstanceHandle));
    auto add = [&](AFX_MODULE_STATE* s) {
        auto it = T().chains.find(s);
        if (it == T().chains.end())
            return;
        for (HINSTANCE h : it->second.satellites)
            AppendUnique(out, h);
        for (HINSTANCE h : it->second.extensions)
            AppendUnique(out, h);
    };
    add(st);
    // A module falls back on the process's attached libraries, but not on the process state's own
    // resource and instance handles. The process state itself is not added a second time.
    if (st != ProcessModuleState())
        add(ProcessModuleState());
    // Last, so that a string with the same id in any other holder of the chain overrides the
    // library's own.
    if (T().builtIn)
        AppendUnique(out, T().builtIn);
    return out;
}

// Returns the handle already given for this key, or appends a record. The first record gets
// 0x30000, the third 0x30002. Records are never removed, since that would shift the indexes behind
// handles already given out.
HICON IconHandle(const IconResource& info, const std::pair<HINSTANCE, std::string>& key)
{
    Tables& t = T();
    auto it = t.iconByKey.find(key);
    if (it != t.iconByKey.end())
        return it->second;
    t.icons.push_back(info);
    HICON h = reinterpret_cast<HICON>(kIconBase + t.icons.size() - 1);
    t.iconByKey[key] = h;
    return h;
}

struct StandardName {
    UINT id;
    const char* icon;
    const char* cursor;
};
// Icons and cursors share numbers: 32513 is IDI_ERROR as an icon and IDC_IBEAM as a cursor. A null
// name marks an id that exists only as a cursor.
const StandardName kStandard[] = {
    {32512, "IDI_APPLICATION", "IDC_ARROW"}, {32513, "IDI_ERROR", "IDC_IBEAM"},
    {32514, "IDI_QUESTION", "IDC_WAIT"},     {32515, "IDI_WARNING", "IDC_CROSS"},
    {32516, "IDI_INFORMATION", "IDC_UPARROW"}, {32646, nullptr, "IDC_SIZEALL"},
    {32648, nullptr, "IDC_NO"},              {32649, nullptr, "IDC_HAND"},
    {32650, nullptr, "IDC_APPSTARTING"},     {32651, nullptr, "IDC_HELP"},
};

HICON LoadIconOrCursor(HINSTANCE instance, LPCSTR name, bool cursor)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Unlike in FindResource, a null instance here means the predefined system images and not the
    // program, and those are known by number only.
    if (!instance) {
        if (!IS_INTRESOURCE(name)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
        for (const StandardName& s : kStandard) {
            const char* n = cursor ? s.cursor : s.icon;
            if (s.id == id && n) {
                IconResource info;
                info.id = id;
                info.standard = n;
                info.cursor = cursor;
                return IconHandle(info, {nullptr, std::string(cursor ? "C" : "I") + std::to_string(id)});
            }
        }
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Holder* h = HolderFor(instance);
    Entry* e = nullptr;
    if (h) {
        // The group entry is preferred, as it is the type that LoadIcon and LoadCursor name on the
        // platform. The single-image type is the fallback for resources stored under that one.
        e = FindEntry(*h, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
        if (!e)
            e = FindEntry(*h, name, cursor ? RT_CURSOR : RT_ICON);
    }
    if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    IconResource info;
    info.holder = h->handle;
    // A named resource has no number, so its id stays 0; the name remains part of the key, which
    // keeps two named icons apart.
    info.id = IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(name)) : 0;
    info.file = e->file;
    info.cursor = cursor;
    return IconHandle(info, {h->handle, std::string(cursor ? "C" : "I") + NameKey(name)});
}

// CString::LoadString answers from the chain of the current module state.
const bool g_loaderInstalled = [] {
    SetStringLoader([](UINT id, CString& out) {
        std::string text;
        if (!LoadChainString(id, text))
            return false;
        out = CString(text);
        return true;
    });
    return true;
}();

}  // namespace

}  // namespace orvplat::res

using namespace orvplat::res;

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(module);
    if (!h) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Entry* e = FindEntry(*h, name, type);
    if (!e) {
        // The error separates a holder with no resource of this type at all from one that has the
        // type but not this name.
        SetLastError(HasType(*h, type) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // The handle is the entry's own address. It stays valid until the holder is freed, detached or
    // replaced.
    return reinterpret_cast<HRSRC>(e);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Entry* e = reinterpret_cast<Entry*>(resource);
    // The set is searched by address only, so a handle from a freed holder is refused before
    // anything reads through it.
    if (!e || !T().live.count(e)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!LoadBytes(*e)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The pointer leads into the entry's own buffer. Callers must not free it or use it after the
    // holder is gone.
    return e->bytes.data();
}

// LoadResource already returns the address of the bytes, so there is nothing to pin or convert.
LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Entry* e = reinterpret_cast<Entry*>(resource);
    // Reads the file if needed, so the size can be asked before LoadResource. An unknown handle
    // and an unreadable file both give 0, the same answer as for empty data.
    if (!e || !T().live.count(e) || !LoadBytes(*e))
        return 0;
    return static_cast<DWORD>(e->bytes.size());
}

// The bytes belong to the entry and go away with its holder, so nothing is released here. FALSE is
// the platform's success value for this call.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    // Emptied before any lookup, so a caller that ignores the return value sees an empty text for
    // a missing id rather than old buffer content.
    if (buffer && size > 0)
        buffer[0] = '\0';
    Holder* h = HolderFor(instance);
    if (!h) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    auto it = h->strings.find(id);
    if (it == h->strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return orvplat::detail::CopyTextOut(it->second, buffer, size);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconOrCursor(instance, name, false); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadIconOrCursor(instance, name, true); }

namespace orvplat {

namespace {

// Gives the holder a fresh handle and takes ownership. The handle is copied out before the move,
// because h is null afterwards.
HINSTANCE AddFileHolder(std::unique_ptr<Holder> h)
{
    Tables& t = T();
    h->handle = reinterpret_cast<HINSTANCE>(t.nextFileHandle++);
    h->file = true;
    Register(*h);
    const HINSTANCE handle = h->handle;
    t.holders[handle] = std::move(h);
    return handle;
}

// A module has at most one attached holder, so an earlier one is dropped first. Its HRSRC values
// stop being accepted, and its entries are withdrawn from the live set before the erase destroys
// them.
bool AttachModuleHolder(HINSTANCE module, std::unique_ptr<Holder> h)
{
    Tables& t = T();
    const HINSTANCE key = Normalize(module);
    if (auto it = t.holders.find(key); it != t.holders.end()) {
        Forget(*it->second);
        t.holders.erase(it);
    }
    h->handle = key;
    h->file = false;
    Register(*h);
    t.holders[key] = std::move(h);
    return true;
}

}  // namespace

HINSTANCE LoadResourceFile(const std::string& path, std::string* error)
{
    std::string data;
    if (!ReadResourceFile(path, data, error))
        return nullptr;
    auto h = std::make_unique<Holder>();
    h->path = path;
    // Reading and parsing run without the lock, since the holder is still private to this call. A
    // malformed file is discarded here and leaves the shared tables untouched.
    if (!ParseInto(data, path, FolderOf(path), *h, error))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    return AddFileHolder(std::move(h));
}

HINSTANCE LoadResourceText(std::string_view xml, const std::string& sourceName, std::string* error)
{
    auto h = std::make_unique<Holder>();
    h->path = sourceName;
    if (!ParseInto(xml, sourceName, FolderOf(sourceName), *h, error))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    return AddFileHolder(std::move(h));
}

bool FreeResourceFile(HINSTANCE holder)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Tables& t = T();
    auto it = t.holders.find(holder);
    // Refuses module holders, which belong to DetachModuleResources, and the built-in strings,
    // whose handle AddBuiltInString keeps using.
    if (it == t.holders.end() || !it->second->file || holder == t.builtIn)
        return false;
    // The holder may be attached to several module states, so it is removed from every chain
    // before it is destroyed.
    for (auto& [state, chain] : t.chains) {
        auto drop = [holder](std::vector<HINSTANCE>& v) { v.erase(std::remove(v.begin(), v.end(), holder), v.end()); };
        drop(chain.satellites);
        drop(chain.extensions);
    }
    Forget(*it->second);
    t.holders.erase(it);
    return true;
}

bool IsResourceFile(HINSTANCE holder)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(holder);
    return h && h->file;
}

std::string ResourceFilePath(HINSTANCE holder)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(holder);
    return h ? h->path : std::string();
}

bool AttachModuleResourceFile(HINSTANCE module, const std::string& path, std::string* error)
{
    std::string data;
    if (!ReadResourceFile(path, data, error))
        return false;
    auto h = std::make_unique<Holder>();
    h->path = path;
    if (!ParseInto(data, path, FolderOf(path), *h, error))
        return false;
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    return AttachModuleHolder(module, std::move(h));
}

bool AttachModuleResourceText(HINSTANCE module, std::string_view xml, const std::string& sourceName,
                              std::string* error)
{
    auto h = std::make_unique<Holder>();
    h->path = sourceName;
    // With a module given, file names in the text are resolved against the module's folder,
    // because sourceName may be just a label for messages. Without one, the folder part of
    // sourceName is used.
    const std::string folder = module ? ModuleFolder(module) : FolderOf(sourceName);
    if (!ParseInto(xml, sourceName, folder, *h, error))
        return false;
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    return AttachModuleHolder(module, std::move(h));
}

void DetachModuleResources(HINSTANCE module)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    auto it = T().holders.find(Normalize(module));
    // A file holder is left alone even if its handle is passed here; FreeResourceFile also has to
    // take it out of the chains.
    if (it != T().holders.end() && !it->second->file) {
        Forget(*it->second);
        T().holders.erase(it);
    }
}

std::string LanguageTag(LANGID language)
{
    static const std::pair<WORD, const char*> tags[] = {
        {LANG_CHINESE, "zh"}, {LANG_CZECH, "cs"},   {LANG_DANISH, "da"},    {LANG_GERMAN, "de"},
        {LANG_GREEK, "el"},   {LANG_ENGLISH, "en"}, {LANG_SPANISH, "es"},   {LANG_FINNISH, "fi"},
        {LANG_FRENCH, "fr"},  {LANG_HUNGARIAN, "hu"}, {LANG_ITALIAN, "it"}, {LANG_JAPANESE, "ja"},
        {LANG_KOREAN, "ko"},  {LANG_DUTCH, "nl"},   {LANG_NORWEGIAN, "no"}, {LANG_POLISH, "pl"},
        {LANG_PORTUGUESE, "pt"}, {LANG_RUSSIAN, "ru"}, {LANG_SWEDISH, "sv"}, {LANG_TURKISH, "tr"},
    };
    // Only the primary language counts, so 0x0409 and 0x0809, US and UK English, both give "en"
    // and share one satellite file.
    const WORD primary = PRIMARYLANGID(language);
    for (const auto& [lang, tag] : tags) {
        if (lang == primary)
            return tag;
    }
    char buf[16];
    // A language outside the table still gets a stable tag made from its number: primary language
    // 0x01 gives "lang01".
    std::snprintf(buf, sizeof buf, "lang%02x", primary);
    return buf;
}

std::string SatelliteFileName(const std::string& baseName, LANGID language)
{
    return baseName + "." + LanguageTag(language) + ".xml";
}

HINSTANCE LoadSatellite(const std::string& folder, const std::string& baseName, LANGID language, LANGID fallback,
                        std::string* error, LANGID* loaded)
{
    std::vector<LANGID> languages{language};
    // File names depend on the primary language alone, so a fallback with the same one would only
    // try the same file again.
    if (PRIMARYLANGID(fallback) != PRIMARYLANGID(language))
        languages.push_back(fallback);
    std::string tried, problems;
    for (LANGID lang : languages) {
        const std::string path = folder + "/" + SatelliteFileName(baseName, lang);
        tried += (tried.empty() ? "" : ", ") + path;
        struct stat st;
        // A missing file is normal and only noted in the tried list. A file that exists but does
        // not parse goes into problems, which takes precedence in the final message.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        std::string err;
        if (HINSTANCE h = LoadResourceFile(path, &err)) {
            // The caller gets a working holder and no error, so the log is the only place that
            // shows the preferred language file was broken.
            if (!problems.empty())
                LogLine(problems + "; fell back to " + path);
            if (loaded)
                *loaded = lang;
            // The holder is open but in no chain yet; lookups by id find it only after
            // AttachResourceLibrary.
            return h;
        }
        problems += (problems.empty() ? "" : "; ") + err;
    }
    if (error) {
        *error = problems.empty() ? "resource library \"" + baseName + "\" not found: tried " + tried
                                  : problems;
    }
    return nullptr;
}

// Attaching the same holder again keeps its first position and is not counted, so one detach
// removes it.
void AttachResourceLibrary(HINSTANCE holder, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    AppendUnique(T().chains[StateOrCurrent(state)].satellites, holder);
}

void DetachResourceLibrary(HINSTANCE holder, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    auto& v = T().chains[StateOrCurrent(state)].satellites;
    v.erase(std::remove(v.begin(), v.end(), holder), v.end());
}

// Null is mapped to the program before it is stored, and RemoveExtensionLibrary maps it the same
// way so that the two match.
void AddExtensionLibrary(HINSTANCE holder, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    AppendUnique(T().chains[StateOrCurrent(state)].extensions, Normalize(holder));
}

void RemoveExtensionLibrary(HINSTANCE holder, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    auto& v = T().chains[StateOrCurrent(state)].extensions;
    v.erase(std::remove(v.begin(), v.end(), Normalize(holder)), v.end());
}

std::vector<HINSTANCE> ResourceChain(AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    return ChainOf(StateOrCurrent(state));
}

HINSTANCE FindResourceHolder(LPCSTR name, LPCSTR type, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    for (HINSTANCE h : ChainOf(StateOrCurrent(state))) {
        Holder* holder = HolderFor(h);
        // Asking for a string block may build and cache it in the holder; the other types are
        // plain lookups.
        if (holder && FindEntry(*holder, name, type))
            return h;
    }
    return nullptr;
}

// Stops at the first holder that has the id, even if its text is empty. On a miss, text keeps its
// old value.
bool LoadChainString(UINT id, std::string& text, AFX_MODULE_STATE* state)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    for (HINSTANCE h : ChainOf(StateOrCurrent(state))) {
        Holder* holder = HolderFor(h);
        if (!holder)
            continue;
        auto it = holder->strings.find(id);
        if (it != holder->strings.end()) {
            text = it->second;
            return true;
        }
    }
    return false;
}

void AddBuiltInString(UINT id, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Tables& t = T();
    // The holder is made on demand through AddFileHolder, so it has an ordinary handle that
    // ChainOf can list. Strings added later need no Register, as they are not entries. A repeated
    // id replaces the earlier text.
    if (!t.builtIn) {
        auto h = std::make_unique<Holder>();
        h->path = "class library strings";
        t.builtIn = AddFileHolder(std::move(h));
    }
    t.holders[t.builtIn]->strings[id] = text;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE holder, LPCSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(holder);
    Entry* e = h && name ? FindEntry(*h, name, RT_DIALOG) : nullptr;
    return e ? e->dialog : nullptr;
}

const DialogTemplate* FindDialogTemplateInChain(LPCSTR name, HINSTANCE* holder)
{
    // Held across both lookups, so the holder that was found cannot be freed before its template
    // is fetched.
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    HINSTANCE h = FindResourceHolder(name, RT_DIALOG);
    // Also written on a miss, when it receives null.
    if (holder)
        *holder = h;
    return h ? FindDialogTemplate(h, name) : nullptr;
}

const MenuTemplate* FindMenuTemplate(HINSTANCE holder, LPCSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(holder);
    Entry* e = h && name ? FindEntry(*h, name, RT_MENU) : nullptr;
    return e ? e->menu : nullptr;
}

bool FindResourceFilePath(HINSTANCE holder, LPCSTR name, LPCSTR type, std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    Holder* h = HolderFor(holder);
    Entry* e = h && name && type ? FindEntry(*h, name, type) : nullptr;
    // An entry without a file, such as inline data, counts as not found, and path is left
    // unchanged.
    if (!e || e->file.empty())
        return false;
    path = e->file;
    return true;
}

bool GetIconResource(HICON icon, IconResource& info)
{
    std::lock_guard<std::recursive_mutex> lock(T().mutex);
    const uintptr_t v = reinterpret_cast<uintptr_t>(icon);
    // The lower bound is tested first because the subtraction is unsigned and would wrap for
    // smaller values. With three records, 0x30002 is the last handle accepted.
    if (v < kIconBase || v - kIconBase >= T().icons.size())
        return false;
    info = T().icons[v - kIconBase];
    return true;
}

std::string ResourceNameText(LPCSTR name) { return name ? NameKey(name) : std::string("(none)"); }

std::string CursorName(HCURSOR cursor)
{
    IconResource info;
    if (!GetIconResource(cursor, info) || !info.cursor)
        return "";
    // Empty for a cursor that came from a resource, since only the standard ones carry a name.
    return info.standard;
}

namespace detail {

// Reads an icon id from a template text, where "#273" and "273" mean the same. The given instance
// is tried first, then the chain of the current module state.
HICON IconForTemplateText(HINSTANCE instance, const std::string& text)
{
    const char* p = text.c_str();
    if (*p == '#')
        ++p;
    char* end = nullptr;
    const unsigned long id = std::strtoul(p, &end, 10);
    // The whole text must be a number: an empty one or "12ab" is refused. The range limit matters
    // because MAKEINTRESOURCE keeps only 16 bits, so 65809 would turn into 273.
    if (!*p || *end || id == 0 || id > 0xFFFF)
        return nullptr;
    LPCSTR name = MAKEINTRESOURCE(id);
    // With a null instance this finds the standard icons, for example 32513 for IDI_ERROR, before
    // the chain is searched.
    if (HICON h = LoadIcon(instance, name))
        return h;
    HINSTANCE holder = FindResourceHolder(name, RT_GROUP_ICON);
    return holder ? LoadIcon(holder, name) : nullptr;
}

}  // namespace detail

}  // namespace orvplat

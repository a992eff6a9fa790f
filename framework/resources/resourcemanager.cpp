/*
 * Looks up texts by id in satellite libraries that several lists can share. A manager asks its
 * attached lists in turn, and each list asks its entries' libraries, loading them first if needed.
 * Lists get libraries through Acquire and give them back through Release, which count holders in
 * one process-wide table; the first holder puts a library on its module state's resource chain and
 * the last one takes it off. The mutex guards that table, not the members of lists and managers.
 */
#include "framework/resources/resourcemanager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "framework/resources/fdtmodule.h"
#include "platform/com/atlmodule.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"

namespace OrvFDT {

namespace {

// Satellites opened for the lists, one per file and module state, counted by the lists
// that hold them.
struct SharedLibrary {
    HINSTANCE holder = nullptr;
    // The chain the library was attached to; Release must detach it from this same one.
    AFX_MODULE_STATE* state = nullptr;
    // The language really opened, which may be the fallback and not the one asked for.
    LANGID language = 0;
    int refs = 0;
};

struct Libraries {
    // Recursive, so a call made under the lock may come back into Acquire or Release on the same
    // thread.
    std::recursive_mutex mutex;
    std::map<std::pair<AFX_MODULE_STATE*, std::string>, SharedLibrary> byFile;
};

// Outlives the modules' static managers and lists.
Libraries& Shared()
{
    static Libraries* libraries = new Libraries();
    return *libraries;
}

// Each successful call adds one reference that needs one Release. On failure it returns null,
// leaves *opened untouched and adds no reference.
HINSTANCE Acquire(AFX_MODULE_STATE* state, const std::string& folder, const std::string& baseName, LANGID language,
                  LANGID* opened, std::string& error)
{
    Libraries& s = Shared();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string wanted = folder + "/" + orvplat::SatelliteFileName(baseName, language);
    // The state is part of the key because each module state has its own chain: one file used by
    // two states gets two entries.
    if (auto it = s.byFile.find({state, wanted}); it != s.byFile.end()) {
        ++it->second.refs;
        *opened = it->second.language;
        return it->second.holder;
    }
    LANGID loaded = 0;
    HINSTANCE h = orvplat::LoadSatellite(folder, baseName, language, kFallbackLanguage, &error, &loaded);
    if (!h)
        return nullptr;
    // The table is keyed by the file actually opened. If a language has no satellite and English
    // was opened instead, the first lookup missed, and this second one finds an English entry that
    // already exists.
    const std::string path = orvplat::ResourceFilePath(h);
    if (auto it = s.byFile.find({state, path}); it != s.byFile.end()) {
        orvplat::FreeResourceFile(h);  // the fallback another list opened already
        ++it->second.refs;
        *opened = it->second.language;
        return it->second.holder;
    }
    SharedLibrary& lib = s.byFile[{state, path}];
    lib.holder = h;
    lib.state = state;
    lib.language = loaded;
    lib.refs = 1;
    orvplat::AttachResourceLibrary(h, state);
    *opened = loaded;
    return h;
}

void Release(HINSTANCE holder)
{
    if (!holder)
        return;
    Libraries& s = Shared();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto it = s.byFile.begin(); it != s.byFile.end(); ++it) {
        if (it->second.holder != holder)
            continue;
        if (--it->second.refs == 0) {
            // Detached before it is freed, so the chain never holds a freed library.
            orvplat::DetachResourceLibrary(holder, it->second.state);
            orvplat::FreeResourceFile(holder);
            s.byFile.erase(it);
        }
        // Leaves at once, since the erase above invalidates the iterator.
        return;
    }
}

// Resource strings have no length limit here: read until the text fits.
bool ReadString(HINSTANCE library, int id, CString& text)
{
    if (!library || id < 0 || id > 0xFFFF)
        return false;
    std::string buffer(1024, '\0');
    for (;;) {
        const int n = ::LoadString(library, static_cast<UINT>(id), buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0)
            return false;  // missing (an empty string counts as missing, as on the platform)
        // A text that filled the buffer up to a possibly split character may be cut.
        if (static_cast<size_t>(n) + 4 < buffer.size()) {
            text = CString(buffer.substr(0, static_cast<size_t>(n)).c_str());
            return true;
        }
        // Doubling ends here: a text that does not fit 16 MiB counts as missing.
        if (buffer.size() >= (16u << 20))
            return false;
        buffer.assign(buffer.size() * 2, '\0');
    }
}

LANGID LanguageOf(LONG langId)
{
    // Zero, negative and out-of-range values all mean the user's language.
    if (langId <= 0 || langId > 0xFFFF || langId == LANG_USER_DEFAULT)
        return GetUserDefaultUILanguage();
    return static_cast<LANGID>(langId);
}

}  // namespace

// ---- DTMResourceDLLList

DTMResourceDLLList::~DTMResourceDLLList()
{
    // Leaves the manager first, so it can no longer ask this list, which would load the libraries
    // again.
    Attach(nullptr);
    Unload();
}

bool DTMResourceDLLList::Add(const char* baseName, CAtlModule* module, bool required, bool languageSpecific)
{
    if (!baseName || !*baseName)
        return false;
    Entry e;
    e.baseName = baseName;
    e.module = module;
    // Taken now because the current module state may be another one when the entry is opened
    // later.
    e.moduleHandle = orvplat::CurrentModuleState()->m_hCurrentInstanceHandle;
    e.required = required;
    e.languageSpecific = languageSpecific;
    m_entries.push_back(e);
    // A loaded list opens the new entry at once in its present language. A failure here does not
    // change the result, even for a required library; only Load reports it.
    if (m_loaded) {
        Entry& added = m_entries.back();
        std::string error;
        OpenEntry(added, m_language, error);
    }
    return true;
}

HINSTANCE DTMResourceDLLList::ModuleOf(const Entry& e) const
{
    // Read at each opening, so an m_hInst set after Add is still used; until then the handle saved
    // by Add serves.
    if (e.module && e.module->m_hInst)
        return e.module->m_hInst;
    return e.moduleHandle;
}

bool DTMResourceDLLList::OpenEntry(Entry& e, LANGID language, std::string& error)
{
    const HINSTANCE module = ModuleOf(e);
    const std::string folder = GetProductFolder(module);
    AFX_MODULE_STATE* state = GetModuleStateOf(module);
    if (!state)
        state = orvplat::CurrentModuleState();
    // Overwrites the handle without releasing it: the caller must have saved the old one, as Load
    // does, or have a fresh entry, as Add does.
    e.library = nullptr;
    e.language = 0;
    if (folder.empty()) {
        error = "resource library \"" + e.baseName + "\": the folder of its module is unknown";
        return false;
    }
    LANGID opened = 0;
    e.library = Acquire(state, folder, e.baseName, e.languageSpecific ? language : kFallbackLanguage, &opened, error);
    e.language = e.library ? opened : 0;
    return e.library != nullptr;
}

void DTMResourceDLLList::Attach(ResourceManager* manager)
{
    // Attaching again to the same manager does not add the list twice, but still loads it if
    // needed.
    if (m_manager != manager) {
        if (m_manager) {
            auto& v = m_manager->m_lists;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
        m_manager = manager;
        if (manager)
            manager->m_lists.push_back(this);
    }
    if (manager)
        EnsureLoaded();
}

bool DTMResourceDLLList::Load(LONG langId, CString* missingNames, bool report)
{
    const LANGID language = LanguageOf(langId);
    // Open the new libraries before the old ones go, so a library both hold stays open.
    std::vector<HINSTANCE> previous;
    // Reloading the same file takes its count from 1 to 2 and back to 1, so it never leaves the
    // chain.
    for (const Entry& e : m_entries)
        previous.push_back(e.library);
    bool ok = true;
    CString names;
    for (Entry& e : m_entries) {
        std::string error;
        // An optional library that fails is skipped silently and its entry stays without a
        // library.
        if (OpenEntry(e, language, error) || !e.required)
            continue;
        ok = false;
        if (!names.IsEmpty())
            names += ", ";
        names += e.baseName.c_str();
        if (report)
            orvplat::LogLine(error);
    }
    for (HINSTANCE h : previous)
        Release(h);
    // Set even when libraries are missing, so later lookups do not try to open them again each
    // time.
    m_loaded = true;
    m_language = language;
    if (missingNames)
        *missingNames = names;
    return ok;
}

void DTMResourceDLLList::Unload()
{
    for (Entry& e : m_entries) {
        Release(e.library);
        e.library = nullptr;
        e.language = 0;
    }
    m_loaded = false;
}

void DTMResourceDLLList::EnsureLoaded()
{
    // An empty list stays unloaded, so entries added later are opened by the next lookup or
    // attach.
    if (!m_loaded && !m_entries.empty())
        Load(0, nullptr, false);
}

CString DTMResourceDLLList::GetBaseName(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return CString(m_entries[static_cast<size_t>(index)].baseName.c_str());
}

HINSTANCE DTMResourceDLLList::GetLibrary(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].library : nullptr;
}

LANGID DTMResourceDLLList::GetLibraryLanguage(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].language : 0;
}

bool DTMResourceDLLList::LoadString(int id, CString& text)
{
    EnsureLoaded();
    for (const Entry& e : m_entries) {
        // An entry without a library holds null, which ReadString answers with false, so the
        // search moves on.
        if (ReadString(e.library, id, text))
            return true;
    }
    return false;
}

// ---- ResourceManager

ResourceManager::~ResourceManager()
{
    // Clears the module's pointer only if it still names this manager; one constructed later keeps
    // its registration. The stored address is needed because the variable is hidden, separate in
    // each module.
    if (*m_registration == this)
        *m_registration = nullptr;
    // Lists that outlive the manager must not reach back into it from Attach or their destructor.
    for (DTMResourceDLLList* list : m_lists)
        list->m_manager = nullptr;
    m_lists.clear();
}

bool ResourceManager::LoadString(int id, CString& text)
{
    // Iterates over a copy, so a list joining or leaving during a lookup does not invalidate the
    // loop.
    const std::vector<DTMResourceDLLList*> lists = m_lists;
    for (DTMResourceDLLList* list : lists) {
        if (list->LoadString(id, text))
            return true;
    }
    return false;
}

bool ResourceManager::IsAttached(const DTMResourceDLLList* list) const
{
    return std::find(m_lists.begin(), m_lists.end(), list) != m_lists.end();
}

}  // namespace OrvFDT

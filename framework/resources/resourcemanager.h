// Texts by resource id: the module-wide ResourceManager and the resource-library lists of
// the module's objects.
//
// A DTMResourceDLLList names satellite resource libraries by base name; Load opens
// "<product folder>/<base>.<language>.xml" of its module for a language (English when
// that language has none) and puts each opened library on the resource chain of the
// module's state (see Init). So the framework's ResourceManager and the platform's chain
// (CString::LoadString, AfxFindResourceHandle, dialog templates, icons, bitmaps) read the
// same libraries. Lists that load the same file for the same module share one library;
// it leaves the chain with the last list that holds it.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/win32/locale.h"
#include "platform/win32/types.h"

class CAtlModule;
struct AFX_MODULE_STATE;

namespace OrvFDT {

class ResourceManager;

// Satellites of a language that has none fall back to this one.
inline constexpr LANGID kFallbackLanguage = LANG_ENGLISH;

class DTMResourceDLLList {
public:
    DTMResourceDLLList() = default;
    // Releases its libraries and leaves its manager.
    virtual ~DTMResourceDLLList();
    DTMResourceDLLList(const DTMResourceDLLList&) = delete;
    DTMResourceDLLList& operator=(const DTMResourceDLLList&) = delete;

    // Adds the satellites of 'baseName' of the module ('module' null: the module of the
    // current module state). A required library that cannot be opened makes Load fail and
    // is named in its missing names; a library that is not language-specific is always
    // opened in the fallback language. False for an empty name.
    bool Add(const char* baseName, CAtlModule* module, bool required, bool languageSpecific);

    // Joins the manager's lists (leaving an earlier manager); null leaves. The list stays
    // its owner's. A list that was never loaded is loaded for the user's language here,
    // silently, so both doors find its texts at once.
    void Attach(ResourceManager* manager);
    ResourceManager* GetResourceManager() const { return m_manager; }

    // Opens every library for the language (0 or LANG_USER_DEFAULT: the user's language),
    // replacing what the list held. *missingNames (when given) receives the base names of
    // the required libraries that could not be opened, joined by ", " ("" when none);
    // 'report' writes one log line per missing library naming the files tried. True when
    // every required library is open.
    bool Load(LONG langId, CString* missingNames = nullptr, bool report = false);
    // Releases the libraries; the entries stay, and the next use loads them again for the
    // user's language.
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CString GetBaseName(int index) const;
    // The opened library of an entry (a resource holder on the chain) or null.
    HINSTANCE GetLibrary(int index) const;
    // The language the entry was opened in, 0 when it is not open.
    LANGID GetLibraryLanguage(int index) const;

    // The string from this list's libraries, in entry order; false and the text unchanged
    // when none has it.
    bool LoadString(int id, CString& text);

private:
    friend class ResourceManager;

    struct Entry {
        std::string baseName;
        CAtlModule* module = nullptr;
        HINSTANCE moduleHandle = nullptr;  // when no COM module was given
        bool required = true;
        bool languageSpecific = true;
        HINSTANCE library = nullptr;
        LANGID language = 0;
    };

    HINSTANCE ModuleOf(const Entry& e) const;
    bool OpenEntry(Entry& e, LANGID language, std::string& error);
    void EnsureLoaded();

    std::vector<Entry> m_entries;
    ResourceManager* m_manager = nullptr;
    bool m_loaded = false;
    LANGID m_language = 0;
};

class ResourceManager;

// The module's own manager, reached from code compiled into that module (the framework's
// templates): set by the manager's constructor, which runs in the module that defines it.
__attribute__((visibility("hidden"))) inline ResourceManager* g_pModuleResourceManager = nullptr;

// One static object per module. It does not own the lists attached to it: each owner
// destroys its list, which leaves the manager; a manager destroyed first lets its lists go.
class ResourceManager {
public:
    ResourceManager() : m_registration(&g_pModuleResourceManager) { g_pModuleResourceManager = this; }
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The text of a string id from the libraries of the attached lists, in attach order;
    // false and the text unchanged when the id is missing.
    bool LoadString(int id, CString& text);

    int GetListCount() const { return static_cast<int>(m_lists.size()); }
    bool IsAttached(const DTMResourceDLLList* list) const;

private:
    friend class DTMResourceDLLList;
    std::vector<DTMResourceDLLList*> m_lists;
    ResourceManager** m_registration;  // the module's g_pModuleResourceManager
};

}  // namespace OrvFDT

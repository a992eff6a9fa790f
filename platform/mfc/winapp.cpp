/*
 * Ties an application object to its module's state, runs its start and stop, and reads and writes
 * its profile. The constructor goes through AttachModuleApp, which fills in the names and makes
 * the object the state's current application. StartModuleApp then attaches the module's resources
 * and calls InitInstance, and StopModuleApp undoes both in reverse order. The flags m_started and
 * m_resourcesAttached keep repeated calls harmless. The profile methods work out the file path
 * anew on each call, so a replaced m_pszProfileName takes effect at once.
 */
#include "platform/mfc/winapp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/moduledata.h"
#include "platform/win32/module.h"
#include "platform/win32/platlog.h"
#include "platform/win32/profile.h"
#include "platform/win32/resources.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

char* Dup(const std::string& s) { return ::strdup(s.c_str()); }

// "…/liborvfdtqlm730_3l.so" -> "orvfdtqlm730_3l"; a program keeps its file name.
std::string ModuleBaseName(HINSTANCE module)
{
    std::string name = orvplat::ModulePath(module);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first ".so", so a version suffix goes too: "libabc.so.2" becomes "libabc" and
    // then "abc". A name that starts with ".so" is kept, as cutting it would leave nothing.
    if (const size_t so = name.find(".so"); so != std::string::npos && so > 0)
        name.erase(so);
    if (name.size() > 3 && name.compare(0, 3, "lib") == 0)
        name.erase(0, 3);
    return name.empty() ? std::string("app") : name;
}

}  // namespace

namespace orvplat {

namespace {

// A module's own resources travel in it as its RESOURCES 1 data block (resource-file XML,
// whose files are found beside the module); they are its resources from its start on.
bool AttachModuleResources(HINSTANCE module)
{
    std::string_view data;
    if (!FindModuleData(module, "RESOURCES", 1, data))
        return false;
    std::string error;
    // The module's path goes in as the base name, which is how files named in the XML are found
    // beside the module.
    if (AttachModuleResourceText(module, data, ModulePath(module) + "#RESOURCES", &error))
        return true;
    LogFormat("the module's own resources are refused: %s", error.c_str());
    return false;
}

}  // namespace

void AttachModuleApp(CWinApp* app, AFX_MODULE_STATE* state, LPCTSTR appName)
{
    app->m_pModuleState = state;
    app->m_hInstance = state->m_hCurrentInstanceHandle;
    const std::string name = appName && *appName ? std::string(appName) : ModuleBaseName(app->m_hInstance);
    // Two separate copies, because each is freed on its own and a caller may replace just one of
    // them.
    app->m_pszAppName = Dup(name);
    app->m_pszProfileName = Dup(name);
    state->m_pCurrentWinApp = app;
    state->m_lpszCurrentAppName = app->m_pszAppName;
}

BOOL StartModuleApp(AFX_MODULE_STATE* state)
{
    CWinApp* app = state ? state->m_pCurrentWinApp : nullptr;
    if (!app || app->m_started)
        return TRUE;
    AFX_MANAGE_STATE(state);
    // Set again because InitInstance or other code may have replaced m_pszAppName since the
    // constructor ran.
    state->m_lpszCurrentAppName = app->m_pszAppName;
    // Attached before InitInstance so that it can already load the module's resources.
    if (!app->m_resourcesAttached)
        app->m_resourcesAttached = AttachModuleResources(app->m_hInstance);
    if (!app->InitInstance()) {
        app->ExitInstance();  // let it undo what it did before failing
        if (app->m_resourcesAttached)
            DetachModuleResources(app->m_hInstance);
        app->m_resourcesAttached = false;
        return FALSE;
    }
    app->m_started = true;
    return TRUE;
}

int StopModuleApp(AFX_MODULE_STATE* state)
{
    CWinApp* app = state ? state->m_pCurrentWinApp : nullptr;
    if (!app || !app->m_started)
        return 0;
    AFX_MANAGE_STATE(state);
    // Cleared before ExitInstance, so a nested StopModuleApp call returns 0 instead of running it
    // twice.
    app->m_started = false;
    const int result = app->ExitInstance();
    // Detached last, since ExitInstance may still need the resources.
    if (app->m_resourcesAttached)
        DetachModuleResources(app->m_hInstance);
    app->m_resourcesAttached = false;
    return result;
}

}  // namespace orvplat

namespace {

std::string ProfilePath(const CWinApp& app)
{
    const char* name = app.m_pszProfileName && *app.m_pszProfileName ? app.m_pszProfileName : app.m_pszAppName;
    return orvplat::ApplicationProfilePath(name && *name ? name : "app");
}

}  // namespace

CWinApp::~CWinApp()
{
    // Another application object may have taken over the state since; only the current one clears
    // it.
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
    std::free(const_cast<char*>(m_pszAppName));
    std::free(const_cast<char*>(m_pszProfileName));
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    std::string text;
    if (section && entry && orvplat::ReadProfileFile(ProfilePath(*this), text)) {
        if (std::optional<std::string> value = orvplat::ProfileValue(text, section, entry))
            return CString(std::move(*value));
    }
    return CString(defaultValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section)
        return FALSE;
    return orvplat::WriteProfileEntry(ProfilePath(*this), section, entry, value) ? TRUE : FALSE;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    // The result is unsigned, so a default of -1 comes back as 4294967295.
    return GetPrivateProfileInt(section, entry, defaultValue, ProfilePath(*this).c_str());
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

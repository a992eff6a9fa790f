// The application object: one per module, built by a static constructor of the module,
// reached through the module state (AfxGetApp). Its profile is an INI file of its own,
// "<profile name>.ini" in orvplat::ApplicationProfileFolder(), written atomically.
//
// Start-up: the module's entry code calls orvplat::StartModuleApp(AfxGetStaticModuleState())
// once the module is loaded (it runs InitInstance under the module's state; a false answer
// means the load fails) and orvplat::StopModuleApp with the same state before unloading
// (it runs ExitInstance).
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/modulestate.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

class CWinApp;

namespace orvplat {
// Binds an application object under construction to its module's state.
void AttachModuleApp(CWinApp* app, AFX_MODULE_STATE* state, LPCTSTR appName);
// Runs the module's InitInstance under its state; TRUE when there is no application object
// or it has started already.
BOOL StartModuleApp(AFX_MODULE_STATE* state);
// Runs ExitInstance of a started application object; its answer, or 0.
int StopModuleApp(AFX_MODULE_STATE* state);
}  // namespace orvplat

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Compiled into the module that defines the application (hidden), so that it binds to
    // that module's own state. Without a name the module's file name (without "lib" and
    // extension) is used.
    __attribute__((visibility("hidden"))) explicit CWinApp(LPCTSTR appName = nullptr)
    {
        orvplat::AttachModuleApp(this, AfxGetStaticModuleState(), appName);
    }
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Missing entries give the default ("" for null).
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    // A null entry removes the section, a null value the entry. FALSE when the profile
    // cannot be written or the text cannot be stored (a line break; ']' in a section name,
    // '=' in an entry name).
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    // Strings allocated with malloc, as the class library's callers expect when they
    // replace them (free the old one, store a strdup).
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    friend void orvplat::AttachModuleApp(CWinApp*, AFX_MODULE_STATE*, LPCTSTR);
    friend BOOL orvplat::StartModuleApp(AFX_MODULE_STATE*);
    friend int orvplat::StopModuleApp(AFX_MODULE_STATE*);

    AFX_MODULE_STATE* m_pModuleState = nullptr;
    bool m_started = false;
    bool m_resourcesAttached = false;  // the module's RESOURCES data block
};

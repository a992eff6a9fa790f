// Module state: which module's application object, instance and resources are current.
// Every shared object has its own static state (AfxGetStaticModuleState is compiled into
// each module with hidden visibility); entry points switch to it with AFX_MANAGE_STATE.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

class CWinApp;

struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    const char* m_lpszCurrentAppName = nullptr;
};

namespace orvplat {
// The process-wide state used when no module state was switched to (the program's).
AFX_MODULE_STATE* ProcessModuleState();
// Current state of this thread; the process state when none was switched to.
AFX_MODULE_STATE* CurrentModuleState();
// Makes 'state' current and answers the previous one.
AFX_MODULE_STATE* SwitchModuleState(AFX_MODULE_STATE* state);
}  // namespace orvplat

// Per-module static state; its instance handle is the module the call is compiled into.
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        s.m_hCurrentInstanceHandle = ORV_THIS_MODULE();
        s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
        return s;
    }();
    return &state;
}

inline AFX_MODULE_STATE* AfxGetModuleState() { return orvplat::CurrentModuleState(); }

// Switches the current module state for a scope.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(orvplat::SwitchModuleState(state)) {}
    ~AFX_MAINTAIN_STATE2() { orvplat::SwitchModuleState(m_previous); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

inline HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
inline HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
inline void AfxSetResourceHandle(HINSTANCE h) { AfxGetModuleState()->m_hCurrentResourceHandle = h; }
inline CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

/*
 * Holds the current module state per thread and falls back to one process-wide state while a
 * thread has none.
 */
#include "platform/mfc/modulestate.h"

namespace orvplat {

namespace {
thread_local AFX_MODULE_STATE* t_current = nullptr;
}

AFX_MODULE_STATE* ProcessModuleState()
{
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        s.m_hCurrentInstanceHandle = nullptr;  // the program
        return s;
    }();
    return &state;
}

AFX_MODULE_STATE* CurrentModuleState() { return t_current ? t_current : ProcessModuleState(); }

AFX_MODULE_STATE* SwitchModuleState(AFX_MODULE_STATE* state)
{
    // Read through the fallback, so the answer is usable even before the first switch.
    AFX_MODULE_STATE* previous = CurrentModuleState();
    t_current = state;
    return previous;
}

}  // namespace orvplat

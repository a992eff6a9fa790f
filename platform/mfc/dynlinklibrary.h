// Extension libraries of the class library: a library that joins the resource chain of
// the module state current when it starts (CDynLinkLibrary), and the resource search over
// that chain (AfxFindResourceHandle).
#pragma once

#include <vector>

#include "platform/mfc/modulestate.h"
#include "platform/mfc/object.h"
#include "platform/win32/resources.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Binds the extension module to its instance; FALSE (the library refuses to load) for none.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Removes every CDynLinkLibrary made for the module.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

class CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    // Joins the resource chain of the current module state, after the ones there.
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;

private:
    AFX_MODULE_STATE* m_pState;
};

// The first holder along the current module state's chain that has the resource; the
// state's own resource handle when none has it (the caller's load then fails as usual).
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

/*
 * Keeps one list of live extension libraries and enters each one's resource handle in the chain of
 * its module state. Construction joins both; destruction leaves both. Initialise the module before
 * building a library from it, since the constructor copies its handles.
 */
#include "platform/mfc/dynlinklibrary.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

namespace {

std::vector<CDynLinkLibrary*>& Libraries()
{
    static auto* libraries = new std::vector<CDynLinkLibrary*>();
    return *libraries;
}

}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (!hModule)
        return FALSE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    // Collected first because each delete erases from Libraries(), which would invalidate a loop
    // over it. Deleting here requires the libraries to be heap allocated.
    std::vector<CDynLinkLibrary*> mine;
    for (CDynLinkLibrary* lib : Libraries()) {
        if (lib->m_hModule == state.hModule)
            mine.push_back(lib);
    }
    for (CDynLinkLibrary* lib : mine)
        delete lib;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem), m_pState(AfxGetModuleState())
{
    orvplat::AddExtensionLibrary(m_hResource, m_pState);
    Libraries().push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    auto& libs = Libraries();
    libs.erase(std::remove(libs.begin(), libs.end(), this), libs.end());
    // Two libraries may share a resource handle and state; the chain entry goes only with the
    // last.
    const bool again = std::any_of(libs.begin(), libs.end(), [this](CDynLinkLibrary* l) {
        return l->m_hResource == m_hResource && l->m_pState == m_pState;
    });
    if (!again)
        orvplat::RemoveExtensionLibrary(m_hResource, m_pState);
}

HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    HINSTANCE h = orvplat::FindResourceHolder(lpszName, lpszType);
    return h ? h : AfxGetResourceHandle();
}

/*
 * Wraps the registry manager's COM objects in static calls that report failure by their result.
 * Each call creates its own object and lets the smart pointer release it on return, so no state is
 * kept between calls. COM must already be initialised on the calling thread, or the creation
 * fails.
 */
#include "base/pages/RegistryManagerAccess.h"

#include "OrvFdt2.h"
#include "platform/com/cocreate.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"

namespace {

// A fresh object of the ProgID's class for one use; null when there is none.
template <class I>
CComPtr<I> Create(LPCOLESTR progId)
{
    CComPtr<I> p;
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ::orvplat::UuidOf<I>::value, reinterpret_cast<void**>(&p))))
        p.Release();
    return p;
}

}  // namespace

// Drops the success flag: on failure the local path is still empty and is returned that way.
CString COrvRegistryManager::GetFolder(eFolder folder)
{
    CString path;
    GetFolder(folder, path);
    return path;
}

bool COrvRegistryManager::GetFolder(eFolder folder, CString& result)
{
    CComPtr<IRegistryManager> manager = Create<IRegistryManager>(u"OrvFDTCOM_3l.RegistryManager");
    if (!manager)
        return false;
    CComBSTR path;
    // A folder value outside the enumeration matches no case and leaves this error in place, so
    // the call returns false.
    HRESULT hr = E_INVALIDARG;
    switch (folder) {
    case folderXMLOrvFDT:
        hr = manager->XMLOrvFDTPath(&path);
        break;
    case folderHelp:
        hr = manager->HelpPath(&path);
        break;
    case folderLogfile:
        hr = manager->LogfilePath(&path);
        break;
    case folderAppData:
        hr = manager->AppDataPath(&path);
        break;
    }
    if (FAILED(hr))
        return false;
    result = CString(path.m_str);
    return true;
}

bool COrvRegistryManager::GetLogMask(DWORD& mask)
{
    CComPtr<IRegistryManager2> manager = Create<IRegistryManager2>(u"OrvFDTCOM_3l.RegistryManager2");
    // Reading into a local variable keeps the caller's mask untouched when the read fails.
    ULONG stored = 0;
    if (!manager || FAILED(manager->logmask(&stored)))
        return false;
    mask = stored;
    return true;
}

bool COrvRegistryManager::SetLogMask(DWORD mask)
{
    CComPtr<IRegistryManager2> manager = Create<IRegistryManager2>(u"OrvFDTCOM_3l.RegistryManager2");
    return manager && SUCCEEDED(manager->SetLogMask(mask));
}

// "C:\Logs" and "a.log" give "C:\Logs\a.log". The separator is always added to a folder that is
// not empty, so the folder should come without one at its end.
CString COrvRegistryManager::FolderFile(const CString& folder, const CString& fileName)
{
    if (folder.IsEmpty())
        return fileName;
    return folder + "\\" + fileName;
}

/*
 * Serves the two registry manager COM classes by passing each supported call straight to the
 * settings functions in orvfdtcom, which check the out pointers and do the storage work. No object
 * keeps state, so every read goes back to the store and a value written through one object is seen
 * by the next read through another. The remaining members answer E_NOTIMPL and change nothing.
 */
#include "orvfdtcom/RegistryManager.h"

#include "orvfdtcom/RegistrySettings.h"

// ---- IRegistryManager

STDMETHODIMP CRegistryManager::XMLOrvFDTPath(BSTR* path) { return orvfdtcom::ReadFolder("XMLOrvFDTPath", path); }
// The string is the name of the registry value, so it has to match what the registration script
// writes. A misspelt name would not fail: ReadFolder answers an absent value with an empty string
// and S_OK.
STDMETHODIMP CRegistryManager::HelpPath(BSTR* path) { return orvfdtcom::ReadFolder("HelpPath", path); }
STDMETHODIMP CRegistryManager::LogfilePath(BSTR* path) { return orvfdtcom::ReadFolder("LogfilePath", path); }
STDMETHODIMP CRegistryManager::AppDataPath(BSTR* path) { return orvfdtcom::ReadFolder("AppDataPath", path); }

// These members leave their out arguments untouched, so a caller has to test the result before it
// reads them.
STDMETHODIMP CRegistryManager::XMLSchemaPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::BinPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::GetEntryAsString(BSTR, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::DDBinPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::AuditTrailPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::SetRegValue(LPWSTR, ULONG, LPWSTR, ULONG) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::IconPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::SetDDBinPath(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::DDEngineLogPath(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager::CurrentVersion(BSTR*) { return E_NOTIMPL; }

// ---- IRegistryManager2

STDMETHODIMP CRegistryManager2::logmask(ULONG* mask) { return orvfdtcom::ReadLogMask(mask); }
// The given mask replaces the stored one as a whole; to add a category, a caller reads the mask
// first and combines the bits itself.
STDMETHODIMP CRegistryManager2::SetLogMask(ULONG mask) { return orvfdtcom::WriteLogMask(mask); }
STDMETHODIMP CRegistryManager2::FToolAccess(BSTR* accessCode) { return orvfdtcom::ReadAccessCode(accessCode); }
// The code goes to a file and not to the registry, so failures here come from the file system and
// arrive as E_FAIL.
STDMETHODIMP CRegistryManager2::SetFToolAccess(BSTR accessCode) { return orvfdtcom::WriteAccessCode(accessCode); }

STDMETHODIMP CRegistryManager2::SetRegValue(LPWSTR, ULONG, LPWSTR, ULONG) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::UseNavigation(VARIANT_BOOL*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::UseSequence(VARIANT_BOOL*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::AuditTrailMask(ULONG*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetAuditTrailMask(ULONG) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::RequestBlockSize(SHORT*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetRequestBlockSize(SHORT) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::ReconnectDelayTime(SHORT*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetReconnectDelayTime(SHORT) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::GetTextScale(SHORT*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetTextScale(SHORT) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::GetFrameProgressSwitch(VARIANT_BOOL*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetFrameProgressSwitch(VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::GetSettingMask(ULONG*) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::SetSettingMask(ULONG) { return E_NOTIMPL; }
STDMETHODIMP CRegistryManager2::ProgressMinCount(SHORT*) { return E_NOTIMPL; }

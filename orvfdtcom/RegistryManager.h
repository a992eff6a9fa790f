// The registry manager: "OrvFDTCOM_3l.RegistryManager" answers the installation's folders,
// "OrvFDTCOM_3l.RegistryManager2" the stored log-category mask and the factory-tool access
// code. Both are dual; through IDispatch every member answers a method call and a property
// read alike. Members that nothing of the installation uses answer E_NOTIMPL.
#pragma once

#include "OrvFdt2.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"

// The module's object map and UpdateRegistry both use this constant, so the id a client finds in
// the registry is the id DllGetClassObject can serve. Clients store the id, so it must stay as it
// is.
inline constexpr CLSID CLSID_RegistryManager = {0xCF81F366, 0xFF9C, 0x4E4A, {0x80, 0x2F, 0x58, 0x9C, 0xF9, 0xFB, 0x0C, 0xE9}};
inline constexpr CLSID CLSID_RegistryManager2 = {0xF8A659A9, 0x3C1E, 0x4F88, {0x8E, 0x3D, 0xC3, 0x85, 0xE9, 0xB3, 0xE2, 0x72}};

// Runs a class's registry script with the class id, its two ProgIDs and the folders the
// installation's settings start with.
HRESULT RegistryManagerUpdateRegistry(UINT script, REFCLSID clsid, const char* progId, const char* viProgId,
                                      BOOL bRegister);

// The single-threaded model goes with the "Apartment" threading model handed to the registry
// script: reference counts are not interlocked and rely on calls arriving on the object's own
// apartment thread. The class has no data members, so its objects are interchangeable.
class CRegistryManager : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CRegistryManager, &CLSID_RegistryManager>,
                         public IDispatchImpl<IRegistryManager, &IID_IRegistryManager, &LIBID_OrvFdt2, 3, 0> {
public:
    // Used for both directions: bRegister TRUE runs the class's script to register, FALSE to
    // remove the entries again.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        // 101 is the resource id of this class's script. The ProgID ending in ".1" fills PROGID
        // and the bare one VIPROGID; both are plain strings, so the compiler would not notice if
        // they were swapped.
        return RegistryManagerUpdateRegistry(101, CLSID_RegistryManager, "OrvFDTCOM_3l.RegistryManager.1",
                                             "OrvFDTCOM_3l.RegistryManager", bRegister);
    }

    // IRegistryManager is dual, so IDispatch is answered from the same base and needs no cast of
    // its own. ATL takes IUnknown from the first entry, which therefore has to stay a real
    // interface.
    BEGIN_COM_MAP(CRegistryManager)
    COM_INTERFACE_ENTRY(IRegistryManager)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // The folders of the installation.
    STDMETHODIMP XMLOrvFDTPath(BSTR* path) override;
    // As with the other folder getters, the caller owns the returned BSTR and frees it.
    STDMETHODIMP HelpPath(BSTR* path) override;
    STDMETHODIMP LogfilePath(BSTR* path) override;
    STDMETHODIMP AppDataPath(BSTR* path) override;

    // The vtable order comes from the interface, not from the order here, so these lines may be
    // regrouped; the signatures have to match exactly.
    STDMETHODIMP XMLSchemaPath(BSTR* path) override;
    STDMETHODIMP BinPath(BSTR* path) override;
    STDMETHODIMP GetEntryAsString(BSTR Key, BSTR* value) override;
    STDMETHODIMP DDBinPath(BSTR* path) override;
    STDMETHODIMP AuditTrailPath(BSTR* path) override;
    STDMETHODIMP SetRegValue(LPWSTR Key, ULONG dwType, LPWSTR value, ULONG dwSize) override;
    STDMETHODIMP IconPath(BSTR* path) override;
    STDMETHODIMP SetDDBinPath(BSTR path) override;
    STDMETHODIMP DDEngineLogPath(BSTR* path) override;
    STDMETHODIMP CurrentVersion(BSTR* ver) override;
};

// Stands beside CRegistryManager and does not derive from it: neither map lists the other's
// interface, so a client that needs both folders and mask creates two objects.
class CRegistryManager2 : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CRegistryManager2, &CLSID_RegistryManager2>,
                          public IDispatchImpl<IRegistryManager2, &IID_IRegistryManager2, &LIBID_OrvFdt2, 3, 0> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        // Script 102 belongs to this class alone; the two classes register and unregister
        // independently of each other.
        return RegistryManagerUpdateRegistry(102, CLSID_RegistryManager2, "OrvFDTCOM_3l.RegistryManager2.1",
                                             "OrvFDTCOM_3l.RegistryManager2", bRegister);
    }

    BEGIN_COM_MAP(CRegistryManager2)
    COM_INTERFACE_ENTRY(IRegistryManager2)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP logmask(ULONG* mask) override;
    STDMETHODIMP SetLogMask(ULONG mask) override;
    STDMETHODIMP FToolAccess(BSTR* accessCode) override;
    // The string stays the caller's; only its UTF-8 form is written to the file.
    STDMETHODIMP SetFToolAccess(BSTR accessCode) override;

    STDMETHODIMP SetRegValue(LPWSTR Key, ULONG dwType, LPWSTR value, ULONG dwSize) override;
    STDMETHODIMP UseNavigation(VARIANT_BOOL* use) override;
    STDMETHODIMP UseSequence(VARIANT_BOOL* useSequence) override;
    STDMETHODIMP AuditTrailMask(ULONG* auditmask) override;
    STDMETHODIMP SetAuditTrailMask(ULONG auditmask) override;
    STDMETHODIMP RequestBlockSize(SHORT* requestBlockSize) override;
    STDMETHODIMP SetRequestBlockSize(SHORT requestBlockSize) override;
    STDMETHODIMP ReconnectDelayTime(SHORT* reconDelTime) override;
    STDMETHODIMP SetReconnectDelayTime(SHORT reconDelTime) override;
    STDMETHODIMP GetTextScale(SHORT* scale) override;
    STDMETHODIMP SetTextScale(SHORT scale) override;
    STDMETHODIMP GetFrameProgressSwitch(VARIANT_BOOL* on) override;
    STDMETHODIMP SetFrameProgressSwitch(VARIANT_BOOL on) override;
    STDMETHODIMP GetSettingMask(ULONG* mask) override;
    STDMETHODIMP SetSettingMask(ULONG mask) override;
    STDMETHODIMP ProgressMinCount(SHORT* nmb) override;
};

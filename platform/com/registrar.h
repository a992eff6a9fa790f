// The registrar: registry scripts (.rgs) in register and unregister mode.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove %CLASSID% = s 'My class'
//           {
//               InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' }
//           }
//       }
//   }
//
// Roots HKCR, HKCU, HKLM (or their long names). A key may carry a default value "= type value"
// and a block of subkeys and "val name = type value" entries; types s (text), d (number,
// decimal or 0x hex), b (hex bytes). 'quoted' names and values take '' for a quote; %NAME% is
// replaced from the replacement map (%% is a percent sign).
// Register: ForceRemove keys are deleted and created afresh, Delete keys are deleted, others
// are created or kept. Unregister: every key not marked NoRemove is deleted with all below it;
// under NoRemove keys the script's own subkeys and named values are removed.
// The whole script is parsed before anything changes, and applied in one registry
// transaction: a malformed script (DISP_E_EXCEPTION), an unknown replacement (the same) or a
// failing registry write (its HRESULT_FROM_WIN32 code) leaves the registry as it was, and
// orvplat::ErrorMessage() names the script, the line and the fault.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/oleauto.h"

struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

namespace orvplat {

using RegistrarReplacements = std::vector<std::pair<std::string, std::string>>;

HRESULT RunRegistryScript(std::string_view script, bool bRegister, const RegistrarReplacements& replacements,
                          const std::string& scriptName);

}  // namespace orvplat

// The registrar object: replacements, then a script from text, a file or a module.
class CRegObject {
public:
    HRESULT AddReplacement(LPCOLESTR lpszKey, LPCOLESTR lpszItem);
    HRESULT AddReplacement(const char* key, const char* item);
    HRESULT ClearReplacements();

    HRESULT StringRegister(LPCOLESTR bstrData) { return String(bstrData, true); }
    HRESULT StringUnregister(LPCOLESTR bstrData) { return String(bstrData, false); }
    HRESULT FileRegister(LPCOLESTR bstrFileName) { return File(bstrFileName, true); }
    HRESULT FileUnregister(LPCOLESTR bstrFileName) { return File(bstrFileName, false); }
    // The module's REGISTRY data block nID (szType must be "REGISTRY").
    HRESULT ResourceRegister(LPCOLESTR resFileName, UINT nID, LPCOLESTR szType) { return Resource(resFileName, nID, szType, true); }
    HRESULT ResourceUnregister(LPCOLESTR resFileName, UINT nID, LPCOLESTR szType) { return Resource(resFileName, nID, szType, false); }
    HRESULT ModuleRegister(HMODULE module, UINT nID, bool bRegister);

private:
    HRESULT String(LPCOLESTR data, bool reg);
    HRESULT File(LPCOLESTR fileName, bool reg);
    HRESULT Resource(LPCOLESTR resFileName, UINT nID, LPCOLESTR szType, bool reg);

    orvplat::RegistrarReplacements m_replacements;
};

// GUIDs: class, interface, library and category ids, their registry text form and the
// __uuidof-style association of an interface type with its id.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

typedef GUID IID;
typedef GUID CLSID;
typedef GUID CATID;
typedef GUID UUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const CATID& REFCATID;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
constexpr bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

namespace orvplat {

// Strict weak order for maps keyed by GUID.
struct GuidLess {
    bool operator()(REFGUID a, REFGUID b) const;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case: the registry form.
std::string GuidToString(REFGUID g);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case without braces: the type-library form.
std::string GuidToLowerString(REFGUID g);
// Accepts either case, with or without braces; surrounding blanks are not accepted.
bool ParseGuid(std::string_view text, GUID& out);
bool ParseGuid(std::u16string_view text, GUID& out);

// Interface type -> its IID. Specialised for every interface (ORV_UUIDOF).
template <class T>
struct UuidOf;

}  // namespace orvplat

#define ORV_UUIDOF(Type, guidConstant)                              \
    template <>                                                    \
    struct orvplat::UuidOf<Type> {                                 \
        static constexpr const GUID& value = guidConstant;         \
    }

// __uuidof of a type (or pointer type); expressions are not supported.
#define __uuidof(T) (::orvplat::UuidOf<::std::remove_cv_t<::std::remove_pointer_t<T>>>::value)

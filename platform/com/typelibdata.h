// The data of a type library: what the IDL compiler writes into a module (and a .tlb file)
// and what LoadTypeLib reads back. The text form is line based, one entry per line:
//
//   ORVTLB 1
//   library OrvFdt2 uuid 9f930d9d-... version 3.0 lcid 0 syskind win32 flags 0 help "..."
//   import stdole file "stdole2.tlb" uuid 00020430-... version 2.0
//   enum eDeviceCommand flags 0
//     const CMDonline 0
//   end
//   alias DeviceCommand type user(eDeviceCommand)
//   interface IDtmOrvPO uuid 0c702438-... kind dual base stdole.IDispatch flags 4160
//     func OnUploadFinished id 0x1 invoke func ret hresult
//       param success type bool flags 1
//     end
//   end
//
// Types: i1 i2 i4 i8 ui1 ui2 ui4 ui8 int uint r4 r8 cy date bstr dispatch error bool variant
// unknown void hresult lpstr lpwstr clsid, ptr(T), sa(T) (SAFEARRAY of T), arr(T,N) (fixed
// array), user(Name) (a type of this library) and user(lib.Name) (of an imported library).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/oleauto.h"

namespace orvplat::tlb {

struct Type {
    VARTYPE vt = VT_EMPTY;        // a base type, VT_PTR, VT_SAFEARRAY, VT_CARRAY or VT_USERDEFINED
    std::shared_ptr<Type> inner;  // VT_PTR, VT_SAFEARRAY, VT_CARRAY
    std::string name;             // VT_USERDEFINED
    uint32_t count = 0;           // VT_CARRAY

    static Type Base(VARTYPE vt);
    static Type User(std::string name);
    static Type Wrap(VARTYPE vt, Type inner, uint32_t count = 0);
};

std::string TypeText(const Type& t);
bool ParseType(std::string_view text, Type& out);

struct Param {
    std::string name;
    uint16_t flags = 0;  // PARAMFLAG_*
    Type type;
    std::string defaultValue;  // with PARAMFLAG_FHASDEFAULT
};

struct Func {
    std::string name;
    int32_t memid = 0;
    uint16_t invkind = 1;  // INVOKE_*
    uint16_t flags = 0;    // FUNCFLAG_*
    std::string help;
    Type ret;
    std::vector<Param> params;
};

struct Var {
    std::string name;
    int32_t memid = 0;
    Type type;
    bool isConst = false;  // enumerator
    int64_t value = 0;
    uint16_t flags = 0;
    std::string help;
};

struct Impl {
    std::string name;
    uint16_t flags = 0;  // IMPLTYPEFLAG_*
};

enum class Kind { Enum, Record, Union, Alias, Interface, Dual, Dispatch, CoClass };

struct TypeEntry {
    Kind kind = Kind::Enum;
    std::string name;
    GUID guid = GUID_NULL;
    uint16_t flags = 0;  // TYPEFLAG_*
    std::string help;
    uint32_t helpContext = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    std::string base;  // interfaces
    Type alias;        // aliases
    std::vector<Func> funcs;
    std::vector<Var> vars;
    std::vector<Impl> impls;  // coclasses
};

struct Import {
    std::string name;  // the imported library's name, used in user(name.Type)
    std::string file;
    GUID libid = GUID_NULL;
    uint16_t major = 0;
    uint16_t minor = 0;
};

struct Library {
    std::string name;
    GUID libid = GUID_NULL;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t lcid = 0;
    int syskind = 1;  // SYS_WIN32
    uint16_t flags = 0;
    std::string help;
    std::string helpFile;
    uint32_t helpContext = 0;
    std::vector<Import> imports;
    std::vector<TypeEntry> types;

    const TypeEntry* Find(std::string_view name) const;
};

std::string Write(const Library& lib);
// false and a message naming the line when the text is not a type library.
bool Read(std::string_view text, Library& out, std::string& error);

inline constexpr GUID LIBID_stdole = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace orvplat::tlb

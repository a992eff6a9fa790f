/*
 * Loads type libraries from a module and from .tlb files, reads their contents back through the
 * COM interfaces and checks how they are registered, found and removed. Load hands the library to
 * a LibPtr, and the tests walk from ITypeLib to ITypeInfo and on to the function, variable and
 * type descriptors. Descriptors and attributes are fetched by pointer and given back to the object
 * that supplied them. Tests that need a registry or a scratch folder declare a TempRegistry first,
 * so it is destroyed last, after the library pointers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/combstr.h"
#include "platform/com/registry.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/fileio.h"
#include "platform/win32/text.h"
#include "temp_registry.h"
#include "testmodule/testitf.h"

namespace {

// Holds one reference to a library and drops it at the end of the scope, also when an ASSERT_
// macro returns from the test early. Copying it would release the same reference twice, so it is
// passed by reference. Loading into it again overwrites p without a Release, so a second load
// takes a fresh LibPtr.
struct LibPtr {
    ITypeLib* p = nullptr;
    ~LibPtr()
    {
        if (p)
            p->Release();
    }
};

// Widens the path by turning each char into one UTF-16 unit, without decoding UTF-8, so it suits
// ASCII paths only. The path must not be null, because strlen reads it.
HRESULT Load(const char* path, LibPtr& lib)
{
    const std::u16string w(path, path + std::strlen(path));
    return LoadTypeLib(w.c_str(), &lib.p);
}

TEST(TypeLibTest, AModuleCarriesItsLibraryWithInterfacesMembersAndParameters)
{
    LibPtr lib;
    ASSERT_EQ(Load(ORVTEST_COM_MODULE, lib), S_OK) << orvplat::ErrorMessage();
    TLIBATTR* la = nullptr;
    ASSERT_EQ(lib.p->GetLibAttr(&la), S_OK);
    EXPECT_TRUE(IsEqualGUID(la->guid, LIBID_OrvTestLib));
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 0);
    EXPECT_EQ(la->lcid, 0u);
    EXPECT_EQ(la->syskind, SYS_WIN32);
    // The attributes go back to the library that supplied them, after the last read of la.
    lib.p->ReleaseTLibAttr(la);

    ITypeInfo* calc = nullptr;
    ASSERT_EQ(lib.p->GetTypeInfoOfGuid(IID_ITestCalc, &calc), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(calc->GetTypeAttr(&ta), S_OK);
    // A dual interface reports itself as a dispatch interface and is told apart by TYPEFLAG_FDUAL.
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(ta->cFuncs, 12);
    EXPECT_EQ(ta->cImplTypes, 1);
    calc->ReleaseTypeAttr(ta);

    // One row describes one function: its position for GetFuncDesc, its member id, how it is
    // invoked and its parameters in order. Positions and ids are separate things: rows 1 and 2 are
    // the get and the put of one property, so both carry id 2 and differ in kind.
    struct Member {
        UINT index;
        MEMBERID id;
        INVOKEKIND kind;
        // The flags are a bit mask. The plain 10 in the last row is PARAMFLAG_FOUT (2) plus
        // PARAMFLAG_FRETVAL (8), the same mask that other rows spell out.
        std::vector<std::pair<VARTYPE, USHORT>> params;  // outer type, flags
    } members[] = {
        {0, 1, INVOKE_FUNC, {{VT_I4, PARAMFLAG_FIN}, {VT_I4, PARAMFLAG_FIN}, {VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}}},
        {1, 2, INVOKE_PROPERTYGET, {{VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}}},
        {2, 2, INVOKE_PROPERTYPUT, {{VT_BSTR, PARAMFLAG_FIN}}},
        {3, 3, INVOKE_FUNC, {{VT_PTR, PARAMFLAG_FIN | PARAMFLAG_FOUT}, {VT_PTR, PARAMFLAG_FIN | PARAMFLAG_FOUT}}},
        {6, 6, INVOKE_FUNC, {{VT_SAFEARRAY, PARAMFLAG_FIN}, {VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}}},
        {10, 10, INVOKE_FUNC, {{VT_I4, PARAMFLAG_FIN}, {VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOPT}, {VT_PTR, 10}}},
    };
    for (const Member& m : members) {
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(calc->GetFuncDesc(m.index, &fd), S_OK);
        EXPECT_EQ(fd->memid, m.id) << m.index;
        EXPECT_EQ(fd->invkind, m.kind) << m.index;
        // The C++ return type is HRESULT; a method's logical result is the last parameter, marked
        // FRETVAL.
        EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
        // Stops the test when the counts differ, because the loop below indexes lprgelemdescParam
        // by the expected count and could run past its end.
        ASSERT_EQ(fd->cParams, static_cast<SHORT>(m.params.size())) << m.index;
        for (size_t p = 0; p < m.params.size(); ++p) {
            EXPECT_EQ(fd->lprgelemdescParam[p].tdesc.vt, m.params[p].first) << m.index << "/" << p;
            EXPECT_EQ(fd->lprgelemdescParam[p].paramdesc.wParamFlags, m.params[p].second) << m.index << "/" << p;
        }
        calc->ReleaseFuncDesc(fd);
    }
    // The enum parameter refers to the alias, the alias to the enumeration.
    FUNCDESC* classify = nullptr;
    ASSERT_EQ(calc->GetFuncDesc(4, &classify), S_OK);
    // The type descriptor is a union, and hreftype holds a value only for VT_USERDEFINED, so this
    // must hold before the reference is followed.
    ASSERT_EQ(classify->lprgelemdescParam[0].tdesc.vt, VT_USERDEFINED);
    ITypeInfo* shape = nullptr;
    // A reference handle has meaning only for the type info it came from, so calc has to resolve
    // it.
    ASSERT_EQ(calc->GetRefTypeInfo(classify->lprgelemdescParam[0].tdesc.hreftype, &shape), S_OK);
    ASSERT_EQ(shape->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_ALIAS);
    EXPECT_EQ(ta->tdescAlias.vt, VT_USERDEFINED);
    shape->Release();

    BSTR names[4] = {};
    UINT n = 0;
    // The first name is the member's own and its parameters follow: id 1 has three parameters,
    // which gives 1 + 3 = 4 names, with the return value "sum" last.
    ASSERT_EQ(calc->GetNames(1, names, 4, &n), S_OK);
    ASSERT_EQ(n, 4u);
    EXPECT_TRUE(CComBSTR(names[0]) == u"Add");
    EXPECT_TRUE(CComBSTR(names[3]) == u"sum");
    // The CComBSTR temporaries above serve the comparison only. The strings belong to the caller
    // and are freed here.
    for (UINT i = 0; i < n; ++i)
        SysFreeString(names[i]);
    // The query takes non-const LPOLESTR, so the names are arrays and not literals. Their odd case
    // shows that the lookup ignores case.
    OLECHAR add[] = u"aDD";
    OLECHAR b[] = u"B";
    OLECHAR none[] = u"nothing";
    LPOLESTR query[] = {add, b};
    MEMBERID ids[2] = {};
    EXPECT_EQ(calc->GetIDsOfNames(query, 2, ids), S_OK);
    // The first slot is the member id of Add. The second slot is the zero-based position of
    // parameter b, so the two equal numbers mean different things.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1);
    query[0] = none;
    EXPECT_EQ(calc->GetIDsOfNames(query, 1, ids), DISP_E_UNKNOWNNAME);
    // The slot still held 1 from the successful call, so this shows that a failed lookup
    // overwrites it.
    EXPECT_EQ(ids[0], MEMBERID_NIL);
    BSTR doc = nullptr;
    // Null is passed for the parts of the documentation that are not wanted.
    ASSERT_EQ(calc->GetDocumentation(1, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_TRUE(CComBSTR(doc) == u"Adds two numbers");
    SysFreeString(doc);
    calc->Release();
}

TEST(TypeLibTest, EnumerationsRecordsAndCustomInterfacesKeepTheirDeclarations)
{
    LibPtr lib;
    ASSERT_EQ(Load(ORVTEST_TLB, lib), S_OK) << orvplat::ErrorMessage();
    // Names and kinds are gathered into one list, so a single comparison checks the count, the
    // order and the kinds together.
    std::vector<std::pair<std::string, TYPEKIND>> kinds;
    for (UINT i = 0; i < lib.p->GetTypeInfoCount(); ++i) {
        BSTR name = nullptr;
        lib.p->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
        TYPEKIND k;
        lib.p->GetTypeInfoType(i, &k);
        kinds.emplace_back(orvplat::Utf8FromBstr(name), k);
        SysFreeString(name);
    }
    const std::vector<std::pair<std::string, TYPEKIND>> expected = {
        {"eShape", TKIND_ENUM},        {"Shape", TKIND_ALIAS},          {"TestRecord", TKIND_RECORD},
        {"ITestCounter", TKIND_INTERFACE}, {"ITestCalc", TKIND_DISPATCH}, {"ITestPeer", TKIND_DISPATCH},
        {"TestObject", TKIND_COCLASS},
        {"FailingObject", TKIND_COCLASS}};
    EXPECT_EQ(kinds, expected);

    ITypeInfo* e = nullptr;
    ASSERT_EQ(lib.p->GetTypeInfo(0, &e), S_OK);
    TYPEATTR* ta = nullptr;
    e->GetTypeAttr(&ta);
    // The loop below reads four constants, so the count must match first.
    ASSERT_EQ(ta->cVars, 4);
    // The gap and the negative value show that the declared constants are kept, not renumbered,
    // and are read as signed numbers.
    const LONG values[] = {0, 1, 4, -1};
    for (UINT i = 0; i < 4; ++i) {
        VARDESC* vd = nullptr;
        ASSERT_EQ(e->GetVarDesc(i, &vd), S_OK);
        EXPECT_EQ(vd->varkind, VAR_CONST);
        EXPECT_EQ(vd->lpvarValue->lVal, values[i]);
    }
    e->Release();

    ITypeInfo* rec = nullptr;
    // Index 2 is TestRecord in the list above.
    ASSERT_EQ(lib.p->GetTypeInfo(2, &rec), S_OK);
    VARDESC* bytes = nullptr;
    ASSERT_EQ(rec->GetVarDesc(2, &bytes), S_OK);
    // For a fixed array the descriptor points to a second one that holds the bounds and the
    // element type, here four bytes.
    EXPECT_EQ(bytes->elemdescVar.tdesc.vt, VT_CARRAY);
    EXPECT_EQ(bytes->elemdescVar.tdesc.lpadesc->rgbounds[0].cElements, 4u);
    EXPECT_EQ(bytes->elemdescVar.tdesc.lpadesc->tdescElem.vt, VT_UI1);
    rec->Release();

    ITypeInfo* counter = nullptr;
    ASSERT_EQ(lib.p->GetTypeInfoOfGuid(IID_ITestCounter, &counter), S_OK);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(counter->GetFuncDesc(1, &fd), S_OK);
    EXPECT_EQ(fd->memid, 0x60010001);  // default ids continue after the base interface's level
    // IUnknown fills slots 0 to 2, so function 0 has slot 3 and function 1 slot 4. The offset is
    // in bytes: 32 with 8-byte pointers.
    EXPECT_EQ(fd->oVft, static_cast<SHORT>(4 * sizeof(void*)));
    HREFTYPE base = 0;
    // Implemented type 0 is the base interface. It arrives as a handle that counter turns into a
    // type info.
    ASSERT_EQ(counter->GetRefTypeOfImplType(0, &base), S_OK);
    ITypeInfo* unknown = nullptr;
    ASSERT_EQ(counter->GetRefTypeInfo(base, &unknown), S_OK);
    unknown->GetTypeAttr(&ta);
    EXPECT_TRUE(IsEqualGUID(ta->guid, IID_IUnknown));
    unknown->Release();
    counter->Release();
}

TEST(TypeLibTest, MissingOrDamagedLibrariesFailWithTheirReason)
{
    TempRegistry reg;
    LibPtr lib;
    // The module without data of its own falls back to the .tlb beside it.
    ASSERT_EQ(Load(ORVTEST_BARE_MODULE, lib), S_OK) << orvplat::ErrorMessage();

    LibPtr none;
    const std::string missing = reg.Dir() + "/none.so";
    EXPECT_EQ(Load(missing.c_str(), none), TYPE_E_CANTLOADLIBRARY);
    // The message names the .tlb file, although the .so was asked for, because the fallback beside
    // the module is tried as well.
    EXPECT_NE(orvplat::ErrorMessage().find(reg.Dir() + "/none.tlb"), std::string::npos) << orvplat::ErrorMessage();

    struct Case {
        const char* text;
        HRESULT hr;
        const char* why;
    } cases[] = {
        {"ORVTLB 1\nlibrary X uuid zz\n", TYPE_E_INVDATAREAD, "line 2: bad library attribute"},
        {"ORVTLB 1\nenum E flags 0\n", TYPE_E_INVDATAREAD, "line 2: the library line must come first"},
        {"ORVTLB 1\nlibrary X version 1.0\ninterface I kind custom base Nope flags 0\nend\n", TYPE_E_INVDATAREAD,
         "unknown type Nope"},
        {"ORVTLB 1\nlibrary X version 1.0\nrecord R flags 0\n  field f type bogus\nend\n", TYPE_E_INVDATAREAD,
         "line 4: bad field line"},
        {"ORVTLB 1\nlibrary X version 1.0\nrecord R flags 0\n", TYPE_E_INVDATAREAD, "not closed"},
    };
    // The cases rewrite the same file, so a result remembered by path would show up as the reason
    // of an earlier case.
    for (const Case& c : cases) {
        const std::string path = reg.Dir() + "/bad.tlb";
        ASSERT_TRUE(orvplat::WriteFileAtomic(path, c.text));
        LibPtr bad;
        EXPECT_EQ(Load(path.c_str(), bad), c.hr) << c.text;
        EXPECT_NE(orvplat::ErrorMessage().find(c.why), std::string::npos) << orvplat::ErrorMessage();
        EXPECT_NE(orvplat::ErrorMessage().find(path), std::string::npos) << orvplat::ErrorMessage();
    }
}

TEST(TypeLibTest, RegistrationWritesTypeLibAndInterfaceKeysAndRemovesThem)
{
    TempRegistry reg;
    LibPtr lib;
    ASSERT_EQ(Load(ORVTEST_TLB, lib), S_OK);
    // The path that gets registered is the one given here, not the one the library was loaded
    // from.
    ASSERT_EQ(RegisterTypeLib(lib.p, u"/opt/orv/test.so", u"/opt/orv"), S_OK) << orvplat::ErrorMessage();
    const std::string key = "TypeLib\\{6A1D2F30-5B7C-4E11-9A0B-1122334455A0}\\1.0";
    std::string v;
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, key, nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "Orv test library");
    // Below the version come the language, 0 for neutral, and the platform. The path is the
    // default value, which the null value name selects.
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, key + "\\0\\win32", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "/opt/orv/test.so");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "/opt/orv");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, key + "\\FLAGS", nullptr, v), ERROR_SUCCESS);
    const std::string itf = "Interface\\{6A1D2F30-5B7C-4E11-9A0B-112233445502}";
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, itf, nullptr, v), ERROR_SUCCESS);
    EXPECT_EQ(v, "ITestCalc");
    EXPECT_EQ(orvplat::RegReadString(HKEY_CLASSES_ROOT, itf + "\\TypeLib", "Version", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "1.0");
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "Interface\\{6A1D2F30-5B7C-4E11-9A0B-112233445501}"));

    BSTR path = nullptr;
    // Language 0x409 is asked for while the library is registered under 0, so the lookup has to
    // fall back to the neutral entry.
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_OrvTestLib, 1, 0, 0x409, &path), S_OK);
    EXPECT_TRUE(CComBSTR(path) == u"/opt/orv/test.so");
    SysFreeString(path);
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_OrvTestLib, 2, 0, 0, &path), TYPE_E_LIBNOTREGISTERED);

    ASSERT_EQ(UnRegisterTypeLib(LIBID_OrvTestLib, 1, 0, 0, SYS_WIN32), S_OK) << orvplat::ErrorMessage();
    // Version 1.0 was the only one, so the key of the library itself goes as well.
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\{6A1D2F30-5B7C-4E11-9A0B-1122334455A0}"));
    EXPECT_EQ(UnRegisterTypeLib(LIBID_OrvTestLib, 1, 0, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);

    // Per user: the keys go below the user's classes and are found through HKCR.
    OLECHAR p[] = u"/home/x/test.so";
    ASSERT_EQ(RegisterTypeLibForUser(lib.p, p, nullptr), S_OK);
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CURRENT_USER, "Software\\Classes\\" + key + "\\0\\win32"));
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\" + key));
    EXPECT_TRUE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, key));
    ASSERT_EQ(UnRegisterTypeLibForUser(LIBID_OrvTestLib, 1, 0, 0, SYS_WIN32), S_OK);
    EXPECT_FALSE(orvplat::RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib"  "\\{6A1D2F30-5B7C-4E11-9A0B-1122334455A0}"));

    // A damaged registry refuses the registration and stays as it is.
    ASSERT_TRUE(orvplat::WriteFileAtomic(reg.File(), "junk\n"));
    EXPECT_EQ(RegisterTypeLib(lib.p, u"/x.so", nullptr), TYPE_E_REGISTRYACCESS);
    EXPECT_NE(orvplat::ErrorMessage().find(reg.File()), std::string::npos) << orvplat::ErrorMessage();
    // The exact comparison shows that the failed registration did not rewrite the file.
    EXPECT_EQ(reg.Text(), "junk\n");
}

TEST(TypeLibTest, RegisteredTypeInfoTakesTheAskedVersionElseTheNewestThatDescribesTheInterface)
{
    TempRegistry reg;
    std::string text;
    ASSERT_TRUE(orvplat::ReadFile(ORVTEST_TLB, text));
    // Version 2.0 of the same library, whose calculator interface has another IID.
    std::string v2 = text;
    // Only the first match of each text is replaced. The ASSERT_NE comes before replace, which
    // would throw for npos.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"version 1.0 lcid", "version 2.0 lcid"},
                                   {"6a1d2f30-5b7c-4e11-9a0b-112233445502", "6a1d2f30-5b7c-4e11-9a0b-112233445599"}}) {
        const size_t at = v2.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        v2.replace(at, from.size(), to);
    }
    const std::string one = reg.Dir() + "/one.tlb", two = reg.Dir() + "/two.tlb";
    ASSERT_TRUE(orvplat::WriteFileAtomic(one, text));
    ASSERT_TRUE(orvplat::WriteFileAtomic(two, v2));
    for (const std::string& file : {one, two}) {
        // The library is released at the end of each pass, while its registration stays for the
        // lookups below.
        LibPtr lib;
        ASSERT_EQ(Load(file.c_str(), lib), S_OK) << orvplat::ErrorMessage();
        const std::u16string w = orvplat::Utf8ToUtf16(file);
        ASSERT_EQ(RegisterTypeLib(lib.p, w.c_str(), nullptr), S_OK) << orvplat::ErrorMessage();
    }
    // Used in two roles: as an interface that neither library describes, and at the end as a
    // library id that was not registered.
    const GUID other = {0x6A1D2F30, 0x5B7C, 0x4E11, {0x9A, 0x0B, 0x11, 0x22, 0x33, 0x44, 0x55, 0x77}};
    // For 5.0 with ITestCalc, no such version is registered, so the newest is tried first. Version
    // 2.0 has the calculator under the IID ending in 99 and does not match, so version 1.0
    // answers.
    struct Case {
        WORD major, minor;
        const IID* iid;
        HRESULT hr;
        WORD found;  // major version of the library that answered
    } cases[] = {
        {1, 0, &IID_ITestCalc, S_OK, 1},
        {2, 0, &IID_ITestPeer, S_OK, 2},
        {5, 0, &IID_ITestPeer, S_OK, 2},                  // not registered: the newest
        {5, 0, &IID_ITestCalc, S_OK, 1},                  // the newest that describes it
        {1, 3, &IID_ITestCalc, S_OK, 1},                  // no minor version that high
        {2, 0, &IID_ITestCalc, TYPE_E_ELEMENTNOTFOUND, 0},  // registered, so no other is tried
        {5, 0, &other, TYPE_E_LIBNOTREGISTERED, 0},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the check for null on failure proves that the call
        // cleared it.
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
        EXPECT_EQ(orvplat::GetRegisteredTypeInfo(LIBID_OrvTestLib, c.major, c.minor, *c.iid, &info), c.hr)
            << c.major << "." << c.minor << " " << orvplat::GuidToString(*c.iid);
        if (FAILED(c.hr)) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        ITypeLib* owner = nullptr;
        // The type info does not tell its version, so the test asks for the library that contains
        // it and reads the version there.
        ASSERT_EQ(info->GetContainingTypeLib(&owner, nullptr), S_OK);
        TLIBATTR* la = nullptr;
        owner->GetLibAttr(&la);
        EXPECT_EQ(la->wMajorVerNum, c.found) << c.major << "." << c.minor;
        // The attributes are handed back while owner is still held; releasing owner first could
        // leave nothing to take them.
        owner->ReleaseTLibAttr(la);
        owner->Release();
        info->Release();
    }
    ITypeInfo* info = nullptr;
    EXPECT_EQ(orvplat::GetRegisteredTypeInfo(other, 1, 0, IID_ITestCalc, &info), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace

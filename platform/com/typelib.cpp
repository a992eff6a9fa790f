/*
 * Loads type libraries from their text form, serves them through ITypeLib and ITypeInfo, and
 * records them in the registry. LoadTypeLib finds the text in a file, in a module's data or in a
 * .tlb beside the module; LoadTypeLibFromText parses it and has TypeLibImpl check the names and
 * build one TypeInfoImpl per type. Library and type objects share a single reference count, so
 * holding one keeps the others alive. Register and Unregister write and remove the keys that
 * QueryPathOfRegTypeLib later searches, and GetRegisteredTypeInfo caches interface descriptions by
 * registered path.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/com/atlmodule.h"
#include "platform/com/cocreate.h"
#include "platform/com/moduledata.h"
#include "platform/com/unknownimpl.h"
#include "platform/com/registry.h"
#include "platform/com/typeinfo.h"
#include "platform/com/typelibdata.h"
#include "platform/win32/fileio.h"
#include "platform/win32/text.h"

namespace orvplat {

namespace {

using tlb::Kind;

// Callers pass UTF-16 while the library data is UTF-8, so the first name is converted before
// comparing.
bool SameNameNoCase(std::u16string_view a, std::string_view b)
{
    const std::string narrow = Utf16ToUtf8(a);
    return EqualNoCase(narrow, b);
}

// Returns a new BSTR that whoever receives it must free.
BSTR Bstr(const std::string& s) { return BstrFromUtf8(s); }

class TypeLibImpl;

// Describes one type of a library. The descriptors are built once by Build and then handed out as
// pointers into this object, so the getters allocate nothing. The object is owned by its library,
// and its AddRef and Release go to the library's count.
class TypeInfoImpl final : public ITypeInfo {
public:
    // Stores the links and nothing more. Build has to run before the descriptors are used, and
    // TypeLibImpl::Init does so once the objects for all types exist.
    TypeInfoImpl(TypeLibImpl* lib, UINT index, const tlb::TypeEntry* entry) : m_lib(lib), m_index(index), m_entry(entry) {}
    virtual ~TypeInfoImpl() = default;

    void Build();
    const tlb::TypeEntry& Entry() const { return *m_entry; }
    // The local base interface, or null (none, or IUnknown/IDispatch of the system library).
    TypeInfoImpl* LocalBase() const;
    // Methods of the interfaces below this one in the vtable.
    int InheritedMethods() const;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeAttr(TYPEATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = &m_attr;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= m_funcs.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pp = &m_funcs[index];
        return S_OK;
    }
    STDMETHODIMP GetVarDesc(UINT index, VARDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= m_vars.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pp = &m_vars[index];
        return S_OK;
    }
    // Finds the member in this interface first and then in its local bases. The function's own
    // name comes first, then its parameters until cMax is reached; pcNames tells how many strings
    // the caller must free.
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) override
    {
        if (!pcNames)
            return E_INVALIDARG;
        *pcNames = 0;
        for (const TypeInfoImpl* t = this; t; t = t->LocalBase()) {
            for (const tlb::Func& f : t->m_entry->funcs) {
                if (f.memid != memid)
                    continue;
                // With cMax 0 nothing is stored, and the parameter loop below then adds nothing
                // either, so names may be null in that case.
                if (cMax > 0 && names)
                    names[(*pcNames)++] = Bstr(f.name);
                for (const tlb::Param& p : f.params)
                    if (*pcNames < cMax)
                        names[(*pcNames)++] = Bstr(p.name);
                return S_OK;
            }
            for (const tlb::Var& v : t->m_entry->vars)
                if (v.memid == memid) {
                    if (cMax > 0 && names)
                        names[(*pcNames)++] = Bstr(v.name);
                    return S_OK;
                }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* pRef) override;
    // Coclasses list several interfaces, each with flags. Other types have at most a base at index
    // 0, which carries no flags.
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* pFlags) override
    {
        if (!pFlags)
            return E_INVALIDARG;
        *pFlags = 0;
        if (m_entry->kind == Kind::CoClass) {
            if (index >= m_entry->impls.size())
                return TYPE_E_ELEMENTNOTFOUND;
            *pFlags = m_entry->impls[index].flags;
            return S_OK;
        }
        return (index == 0 && !m_entry->base.empty()) ? S_OK : TYPE_E_ELEMENTNOTFOUND;
    }
    // Maps names[0] to a member and the remaining names to parameter positions of that member. For
    // a function Add(a, b), asking for "add", "B" gives the memid and 1.
    STDMETHODIMP GetIDsOfNames(LPOLESTR* names, UINT cNames, MEMBERID* ids) override
    {
        if (!names || !ids || cNames == 0)
            return E_INVALIDARG;
        // Preset so that names without a match stay MEMBERID_NIL, which the loop below also uses
        // to detect them.
        for (UINT i = 0; i < cNames; ++i)
            ids[i] = MEMBERID_NIL;
        for (const TypeInfoImpl* t = this; t; t = t->LocalBase()) {
            for (const tlb::Func& f : t->m_entry->funcs) {
                // The nearest interface wins: a name found here hides the same name in a base.
                if (!names[0] || !SameNameNoCase(names[0], f.name))
                    continue;
                ids[0] = f.memid;
                HRESULT hr = S_OK;
                for (UINT i = 1; i < cNames; ++i) {
                    for (size_t p = 0; p < f.params.size(); ++p)
                        if (names[i] && SameNameNoCase(names[i], f.params[p].name))
                            ids[i] = static_cast<MEMBERID>(p);
                    // An unknown parameter does not stop the search, so the caller can see from
                    // ids which names failed.
                    if (ids[i] == MEMBERID_NIL)
                        hr = DISP_E_UNKNOWNNAME;
                }
                return hr;
            }
            for (const tlb::Var& v : t->m_entry->vars)
                if (names[0] && SameNameNoCase(names[0], v.name)) {
                    ids[0] = v.memid;
                    // Variables have no parameters, so further names cannot be resolved. The
                    // variable's own id is filled in even then.
                    return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
                }
        }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* pName, BSTR* pDoc, DWORD* pContext, BSTR* pFile) override;
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** pp) override;
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Just coclasses carry a class id that can be instantiated.
        if (m_entry->kind != Kind::CoClass)
            return E_INVALIDARG;
        return CoCreateInstance(m_entry->guid, outer, CLSCTX_ALL, riid, ppv);
    }
    STDMETHODIMP GetMops(MEMBERID, BSTR* p) override
    {
        if (p)
            *p = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** ppLib, UINT* pIndex) override;
    // The descriptors belong to this object and are freed with it, so these three have nothing to
    // release.
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR*) override {}
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC*) override {}
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC*) override {}

private:
    TYPEDESC Describe(const tlb::Type& t);

    // Not counted. The library owns this object, so a counted pointer back would keep both alive
    // forever.
    TypeLibImpl* m_lib;
    UINT m_index;
    // Points into the library's m_data.types, which must not be changed after Init.
    const tlb::TypeEntry* m_entry;
    TYPEATTR m_attr{};
    // The containers below are deques because push_back leaves references to existing elements
    // valid. The descriptors point at each other and are handed to callers, so a vector that moved
    // its elements would leave dangling pointers.
    std::deque<FUNCDESC> m_funcs;
    // One vector per function; FUNCDESC::lprgelemdescParam points at its data, so a stored vector
    // must not grow.
    std::deque<std::vector<ELEMDESC>> m_params;
    std::deque<VARDESC> m_vars;
    std::deque<TYPEDESC> m_typedescs;
    std::deque<ARRAYDESC> m_arraydescs;
    std::deque<VARIANT> m_values;
    // Bitwise copies of the defaults held by TypeLibImpl::m_defaultsToClear. Their strings are
    // shared and freed there, not here.
    std::deque<PARAMDESCEX> m_defaults;
};

// Owns the parsed library and its type objects, and carries the reference count for both. Init
// must succeed before the object is handed out.
class TypeLibImpl final : public orvplat::UnknownImpl<ITypeLib, IID_ITypeLib> {
public:
    TypeLibImpl(tlb::Library data, std::string source) : m_data(std::move(data)), m_source(std::move(source)) {}
    virtual ~TypeLibImpl()
    {
        // Frees the default-value strings once. The type objects hold copies of the same pointers
        // and do not free them.
        for (PARAMDESCEX& d : m_defaultsToClear)
            VariantClear(&d.varDefaultValue);
    }

    // Checks the references and builds the type information.
    HRESULT Init()
    {
        // Names are checked before anything is built, so the later code can look up references
        // without meeting a name that nobody declares. The first type with an unknown name ends
        // the load.
        for (const tlb::TypeEntry& t : m_data.types) {
            std::string bad;
            // A lambda cannot name itself, so it receives itself as self to follow nested types,
            // such as a pointer to an array of a user-defined type.
            auto check = [&](const tlb::Type& ty, auto&& self) -> void {
                if (ty.inner)
                    self(*ty.inner, self);
                if (ty.vt == VT_USERDEFINED && !Resolvable(ty.name))
                    bad = ty.name;
            };
            check(t.alias, check);
            for (const tlb::Func& f : t.funcs) {
                check(f.ret, check);
                for (const tlb::Param& p : f.params)
                    check(p.type, check);
            }
            for (const tlb::Var& v : t.vars)
                check(v.type, check);
            if (!t.base.empty() && !Resolvable(t.base))
                bad = t.base;
            for (const tlb::Impl& i : t.impls)
                if (!Resolvable(i.name))
                    bad = i.name;
            if (!bad.empty())
                return Fail(TYPE_E_INVDATAREAD, "type library " + m_source + ": " + t.name + " names the unknown type " + bad);
        }
        // All objects are created before the first Build, because building an interface looks up
        // its base through Local, and the base may come later in the list.
        for (size_t i = 0; i < m_data.types.size(); ++i)
            m_infos.push_back(std::make_unique<TypeInfoImpl>(this, static_cast<UINT>(i), &m_data.types[i]));
        for (auto& info : m_infos)
            info->Build();
        return S_OK;
    }

    // A plain name must be a type of this library. A dotted one such as stdole.IDispatch needs
    // just an import called stdole; whether the type exists there is found out in ResolveRef, so
    // loading does not open other libraries.
    bool Resolvable(const std::string& name) const
    {
        const size_t dot = name.find('.');
        if (dot == std::string::npos)
            return m_data.Find(name) != nullptr;
        const std::string lib = name.substr(0, dot);
        for (const tlb::Import& i : m_data.imports)
            if (i.name == lib)
                return true;
        return false;
    }

    // A reference handle is the index of the name in m_refs. The same name gets the same handle,
    // and names are not removed, so a handle stays good for the library's lifetime. Handles mean
    // nothing in another library.
    HREFTYPE RefOf(const std::string& name)
    {
        for (size_t i = 0; i < m_refs.size(); ++i)
            if (m_refs[i] == name)
                return static_cast<HREFTYPE>(i);
        m_refs.push_back(name);
        return static_cast<HREFTYPE>(m_refs.size() - 1);
    }

    // Compares case exactly, unlike the lookups made for callers by name.
    TypeInfoImpl* Local(const std::string& name) const
    {
        for (const auto& info : m_infos)
            if (info->Entry().name == name)
                return info.get();
        return nullptr;
    }

    HRESULT ResolveRef(HREFTYPE ref, ITypeInfo** pp);

    const tlb::Library& Data() const { return m_data; }
    // Stores a bitwise copy, which makes the library responsible for freeing the string in it.
    void KeepDefault(PARAMDESCEX& d) { m_defaultsToClear.push_back(d); }

    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return static_cast<UINT>(m_infos.size()); }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= m_infos.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pp = m_infos[index].get();
        // The type object has no count of its own, so the reference handed to the caller is one on
        // the library. Its Release comes back to the same count.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* pKind) override
    {
        if (!pKind)
            return E_INVALIDARG;
        if (index >= m_infos.size())
            return TYPE_E_ELEMENTNOTFOUND;
        TYPEATTR* a = nullptr;
        // The attribute points into the type object and needs no release.
        m_infos[index]->GetTypeAttr(&a);
        *pKind = a->typekind;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        // Types without an id hold GUID_NULL. Skipping them keeps a search for GUID_NULL from
        // returning the first such type.
        for (const auto& info : m_infos)
            if (!IsEqualGUID(info->Entry().guid, GUID_NULL) && IsEqualGUID(info->Entry().guid, guid)) {
                *pp = info.get();
                AddRef();
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        // Unlike the type attributes, this one is allocated per call and must go back through
        // ReleaseTLibAttr.
        auto* a = new TLIBATTR();
        a->guid = m_data.libid;
        a->lcid = m_data.lcid;
        a->syskind = static_cast<SYSKIND>(m_data.syskind);
        a->wMajorVerNum = m_data.major;
        a->wMinorVerNum = m_data.minor;
        a->wLibFlags = m_data.flags;
        *pp = a;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentation(INT index, BSTR* pName, BSTR* pDoc, DWORD* pContext, BSTR* pFile) override
    {
        // Each output is optional. A string that is asked for becomes the caller's to free, and a
        // missing help file comes back as null.
        if (index == -1) {
            if (pName)
                *pName = Bstr(m_data.name);
            if (pDoc)
                *pDoc = Bstr(m_data.help);
            if (pContext)
                *pContext = m_data.helpContext;
            if (pFile)
                *pFile = m_data.helpFile.empty() ? nullptr : Bstr(m_data.helpFile);
            return S_OK;
        }
        if (index < 0 || static_cast<size_t>(index) >= m_infos.size())
            return TYPE_E_ELEMENTNOTFOUND;
        return m_infos[index]->GetDocumentation(MEMBERID_NIL, pName, pDoc, pContext, pFile);
    }
    // Looks through type, function and variable names; parameter names are not searched.
    STDMETHODIMP IsName(LPOLESTR name, ULONG, BOOL* pf) override
    {
        if (!name || !pf)
            return E_INVALIDARG;
        *pf = FALSE;
        for (const tlb::TypeEntry& t : m_data.types) {
            bool hit = SameNameNoCase(name, t.name);
            for (const tlb::Func& f : t.funcs)
                hit = hit || SameNameNoCase(name, f.name);
            for (const tlb::Var& v : t.vars)
                hit = hit || SameNameNoCase(name, v.name);
            if (hit) {
                *pf = TRUE;
                break;
            }
        }
        return S_OK;
    }
    // On entry pcFound is the capacity of pp and ids, on return the number filled. A type
    // contributes at most one match, and its own name goes before its members. MEMBERID_NIL as id
    // means the type itself matched.
    STDMETHODIMP FindName(LPOLESTR name, ULONG, ITypeInfo** pp, MEMBERID* ids, USHORT* pcFound) override
    {
        if (!name || !pp || !ids || !pcFound)
            return E_INVALIDARG;
        USHORT found = 0;
        for (const auto& info : m_infos) {
            if (found >= *pcFound)
                break;
            const tlb::TypeEntry& t = info->Entry();
            MEMBERID id = MEMBERID_NIL;
            bool hit = SameNameNoCase(name, t.name);
            for (const tlb::Func& f : t.funcs)
                if (!hit && SameNameNoCase(name, f.name)) {
                    hit = true;
                    id = f.memid;
                }
            for (const tlb::Var& v : t.vars)
                if (!hit && SameNameNoCase(name, v.name)) {
                    hit = true;
                    id = v.memid;
                }
            if (hit) {
                pp[found] = info.get();
                // One library reference per result, since the caller releases each pointer
                // separately.
                AddRef();
                ids[found] = id;
                ++found;
            }
        }
        *pcFound = found;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* p) override { delete p; }

private:
    // Must stay unchanged once Init has run, as the type objects point into it.
    tlb::Library m_data;
    std::string m_source;
    std::vector<std::unique_ptr<TypeInfoImpl>> m_infos;
    // Position is meaning here: HREFTYPE values already handed out index this list, so entries are
    // appended and never reordered.
    std::vector<std::string> m_refs;
    std::vector<PARAMDESCEX> m_defaultsToClear;
};

// A built-in library for the two base interfaces, so references to them resolve without anything
// being registered. It lists no methods; InheritedMethods supplies the counts. The flags value
// 4096 is 0x1000, TYPEFLAG_FDISPATCHABLE.
const char kSystemLibrary[] =
    "ORVTLB 1\n"
    "library stdole uuid 00020430-0000-0000-c000-000000000046 version 2.0 lcid 0 syskind win32 flags 0 help \"OLE "
    "Automation\"\n"
    "interface IUnknown uuid 00000000-0000-0000-c000-000000000046 kind custom flags 0\n"
    "end\n"
    "interface IDispatch uuid 00020400-0000-0000-c000-000000000046 kind custom base IUnknown flags 4096\n"
    "end\n";

// Built on first use; initialization of a local static is thread-safe. The reference taken here is
// never given back, so the library lasts as long as the process.
TypeLibImpl* SystemLibrary()
{
    static TypeLibImpl* lib = [] {
        tlb::Library data;
        std::string error;
        tlb::Read(kSystemLibrary, data, error);
        auto* l = new TypeLibImpl(std::move(data), "stdole");
        l->AddRef();
        l->Init();
        return l;
    }();
    return lib;
}

STDMETHODIMP TypeInfoImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeInfo)) {
        *ppv = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Type information lives as long as its library.
STDMETHODIMP_(ULONG) TypeInfoImpl::AddRef() { return m_lib->AddRef(); }
STDMETHODIMP_(ULONG) TypeInfoImpl::Release() { return m_lib->Release(); }

// A dotted base lies in another library and is not followed, which ends the walks in GetNames,
// GetIDsOfNames and InheritedMethods there.
TypeInfoImpl* TypeInfoImpl::LocalBase() const
{
    if (m_entry->base.empty() || m_entry->base.find('.') != std::string::npos)
        return nullptr;
    return m_lib->Local(m_entry->base);
}

// Counts the vtable slots before this interface's own methods by walking the local bases. If A
// derives from stdole.IDispatch and has 5 methods, A starts at 7 and an interface derived from A
// starts at 7 + 5 = 12.
int TypeInfoImpl::InheritedMethods() const
{
    if (m_entry->base.empty())
        return 0;
    if (TypeInfoImpl* b = LocalBase())
        return b->InheritedMethods() + static_cast<int>(b->m_entry->funcs.size());
    // The base is outside this library, so its size comes from its name: IDispatch has 7 methods
    // including the 3 of IUnknown, and other names count as 3.
    const std::string& n = m_entry->base;
    const std::string simple = n.substr(n.find('.') == std::string::npos ? 0 : n.find('.') + 1);
    return simple == "IDispatch" ? 7 : 3;
}

// Converts a parsed type to a TYPEDESC, storing nested descriptions in this object's deques so
// that the pointers in the result stay valid.
TYPEDESC TypeInfoImpl::Describe(const tlb::Type& t)
{
    TYPEDESC d{};
    d.vt = t.vt;
    switch (t.vt) {
    case VT_PTR:
    case VT_SAFEARRAY:
        // The inner type is described first and pushed afterwards, so back() is the entry for this
        // level even when the recursion pushed others.
        m_typedescs.push_back(Describe(*t.inner));
        d.lptdesc = &m_typedescs.back();
        break;
    case VT_CARRAY: {
        ARRAYDESC a{};
        a.tdescElem = Describe(*t.inner);
        a.cDims = 1;
        a.rgbounds[0].cElements = t.count;
        a.rgbounds[0].lLbound = 0;
        m_arraydescs.push_back(a);
        d.lpadesc = &m_arraydescs.back();
        break;
    }
    case VT_USERDEFINED: d.hreftype = m_lib->RefOf(t.name); break;
    default: break;
    }
    return d;
}

// Fills the descriptors from the parsed entry. Meant to run once per object, since it appends to
// the deques without emptying them.
void TypeInfoImpl::Build()
{
    const tlb::TypeEntry& e = *m_entry;
    m_attr.guid = e.guid;
    m_attr.lcid = m_lib->Data().lcid;
    m_attr.memidConstructor = MEMBERID_NIL;
    m_attr.memidDestructor = MEMBERID_NIL;
    switch (e.kind) {
    case Kind::Enum: m_attr.typekind = TKIND_ENUM; break;
    case Kind::Record: m_attr.typekind = TKIND_RECORD; break;
    case Kind::Union: m_attr.typekind = TKIND_UNION; break;
    case Kind::Alias: m_attr.typekind = TKIND_ALIAS; break;
    case Kind::Interface: m_attr.typekind = TKIND_INTERFACE; break;
    // A dual interface is presented by its dispatch side; what sets it apart below is that it also
    // gets vtable offsets.
    case Kind::Dual:
    case Kind::Dispatch: m_attr.typekind = TKIND_DISPATCH; break;
    case Kind::CoClass: m_attr.typekind = TKIND_COCLASS; break;
    }
    m_attr.cFuncs = static_cast<WORD>(e.funcs.size());
    m_attr.cVars = static_cast<WORD>(e.vars.size());
    // Must agree with the index checks in GetRefTypeOfImplType: the listed interfaces for a
    // coclass, otherwise one for a base or none.
    m_attr.cImplTypes = static_cast<WORD>(e.kind == Kind::CoClass ? e.impls.size() : (e.base.empty() ? 0 : 1));
    m_attr.wTypeFlags = e.flags;
    m_attr.wMajorVerNum = e.major;
    m_attr.wMinorVerNum = e.minor;
    m_attr.cbAlignment = 8;
    if (e.kind == Kind::Alias)
        m_attr.tdescAlias = Describe(e.alias);
    const bool vtable = e.kind == Kind::Interface || e.kind == Kind::Dual;
    // A pure dispatch interface has no slots for its own methods and exposes the seven that end
    // with IDispatch.
    const int inherited = vtable ? InheritedMethods() : 7;
    m_attr.cbSizeVft = static_cast<WORD>((inherited + (vtable ? e.funcs.size() : 0)) * sizeof(void*));
    for (size_t i = 0; i < e.funcs.size(); ++i) {
        const tlb::Func& f = e.funcs[i];
        std::vector<ELEMDESC> params;
        short optional = 0;
        for (const tlb::Param& p : f.params) {
            ELEMDESC ed{};
            ed.tdesc = Describe(p.type);
            ed.paramdesc.wParamFlags = p.flags;
            if (p.flags & PARAMFLAG_FOPT)
                ++optional;
            // The default is kept as text in a BSTR variant whatever the parameter's type. The
            // library's copy frees the string and the copy in m_defaults is the one the descriptor
            // points at.
            if (p.flags & PARAMFLAG_FHASDEFAULT) {
                PARAMDESCEX ex{};
                ex.cBytes = sizeof(PARAMDESCEX);
                VariantInit(&ex.varDefaultValue);
                ex.varDefaultValue.vt = VT_BSTR;
                ex.varDefaultValue.bstrVal = Bstr(p.defaultValue);
                m_lib->KeepDefault(ex);
                m_defaults.push_back(ex);
                ed.paramdesc.pparamdescex = &m_defaults.back();
            }
            params.push_back(ed);
        }
        m_params.push_back(std::move(params));
        FUNCDESC fd{};
        fd.memid = f.memid;
        // Taken after the vector has reached its final place in m_params. Taking it from params
        // before the move would rest on the move keeping the buffer.
        fd.lprgelemdescParam = m_params.back().empty() ? nullptr : m_params.back().data();
        fd.funckind = e.kind == Kind::Interface ? FUNC_PUREVIRTUAL : FUNC_DISPATCH;
        fd.invkind = static_cast<INVOKEKIND>(f.invkind);
        fd.callconv = CC_STDCALL;
        fd.cParams = static_cast<SHORT>(f.params.size());
        fd.cParamsOpt = optional;
        // Byte offset of the slot. With 7 inherited methods and 8-byte pointers, the third method
        // (i = 2) is at 9 * 8 = 72.
        fd.oVft = static_cast<SHORT>(vtable ? (inherited + i) * sizeof(void*) : 0);
        fd.elemdescFunc.tdesc = Describe(f.ret);
        fd.wFuncFlags = f.flags;
        m_funcs.push_back(fd);
    }
    for (const tlb::Var& v : e.vars) {
        VARDESC vd{};
        vd.memid = v.memid;
        vd.elemdescVar.tdesc = Describe(v.type);
        vd.wVarFlags = v.flags;
        // Constants, such as enum members, carry their value as a 32-bit integer. The variant
        // lives in m_values because the descriptor holds just a pointer to it.
        if (v.isConst) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_I4;
            value.lVal = static_cast<LONG>(v.value);
            m_values.push_back(value);
            vd.lpvarValue = &m_values.back();
            vd.varkind = VAR_CONST;
        } else {
            vd.varkind = VAR_PERINSTANCE;
        }
        m_vars.push_back(vd);
    }
}

STDMETHODIMP TypeInfoImpl::GetRefTypeOfImplType(UINT index, HREFTYPE* pRef)
{
    if (!pRef)
        return E_INVALIDARG;
    // Index selects one of the interfaces the coclass lists. The handle is resolved later by
    // GetRefTypeInfo.
    if (m_entry->kind == Kind::CoClass) {
        if (index >= m_entry->impls.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pRef = m_lib->RefOf(m_entry->impls[index].name);
        return S_OK;
    }
    if (index == UINT(-1) && m_entry->kind == Kind::Dual) {  // the vtable side of a dual interface
        *pRef = m_lib->RefOf(m_entry->name);
        return S_OK;
    }
    if (index != 0 || m_entry->base.empty())
        return TYPE_E_ELEMENTNOTFOUND;
    *pRef = m_lib->RefOf(m_entry->base);
    return S_OK;
}

STDMETHODIMP TypeInfoImpl::GetDocumentation(MEMBERID memid, BSTR* pName, BSTR* pDoc, DWORD* pContext, BSTR* pFile)
{
    const std::string* name = nullptr;
    const std::string* help = nullptr;
    DWORD context = 0;
    // Describes the type itself; for other ids the functions are searched before the variables,
    // and the first match wins. Members have no help context of their own, so context stays 0 for
    // them.
    if (memid == MEMBERID_NIL) {
        name = &m_entry->name;
        help = &m_entry->help;
        context = m_entry->helpContext;
    } else {
        for (const tlb::Func& f : m_entry->funcs)
            if (!name && f.memid == memid) {
                name = &f.name;
                help = &f.help;
            }
        for (const tlb::Var& v : m_entry->vars)
            if (!name && v.memid == memid) {
                name = &v.name;
                help = &v.help;
            }
        if (!name)
            return TYPE_E_ELEMENTNOTFOUND;
    }
    if (pName)
        *pName = Bstr(*name);
    if (pDoc)
        *pDoc = Bstr(*help);
    if (pContext)
        *pContext = context;
    if (pFile)
        *pFile = m_lib->Data().helpFile.empty() ? nullptr : Bstr(m_lib->Data().helpFile);
    return S_OK;
}

STDMETHODIMP TypeInfoImpl::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** pp) { return m_lib->ResolveRef(hRefType, pp); }

STDMETHODIMP TypeInfoImpl::GetContainingTypeLib(ITypeLib** ppLib, UINT* pIndex)
{
    if (!ppLib)
        return E_INVALIDARG;
    *ppLib = m_lib;
    m_lib->AddRef();
    if (pIndex)
        *pIndex = m_index;
    return S_OK;
}

// Turns a handle from RefOf into type information. A plain name is found in this library. A dotted
// one is split, so stdole.IUnknown becomes library stdole and type IUnknown, and the imported
// library is opened on demand.
HRESULT TypeLibImpl::ResolveRef(HREFTYPE ref, ITypeInfo** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = nullptr;
    if (ref >= m_refs.size())
        return E_INVALIDARG;
    const std::string& name = m_refs[ref];
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        TypeInfoImpl* t = Local(name);
        if (!t)
            return TYPE_E_ELEMENTNOTFOUND;
        *pp = t;
        // This reference stands for the returned type object, which counts through the library.
        AddRef();
        return S_OK;
    }
    const std::string libName = name.substr(0, dot);
    const std::string typeName = name.substr(dot + 1);
    for (const tlb::Import& imp : m_data.imports) {
        if (imp.name != libName)
            continue;
        ITypeLib* other = nullptr;
        if (IsEqualGUID(imp.libid, tlb::LIBID_stdole)) {
            other = SystemLibrary();
            // Matches the Release below, which serves both branches. Without it each lookup would
            // use up a reference of the shared system library.
            other->AddRef();
        } else {
            HRESULT hr = LoadRegTypeLib(imp.libid, imp.major, imp.minor, 0, &other);
            if (FAILED(hr))
                return hr;
        }
        const std::u16string wide = Utf8ToUtf16(typeName);
        ITypeInfo* found[1] = {nullptr};
        MEMBERID id = 0;
        // Room for a single result, as found and id hold one entry.
        USHORT n = 1;
        HRESULT hr = other->FindName(const_cast<LPOLESTR>(wide.c_str()), 0, found, &id, &n);
        // The type found holds its own reference on the library, so dropping this one does not
        // free it.
        other->Release();
        // An id other than MEMBERID_NIL means a member matched rather than a type. That is no
        // answer to a type reference, so the result is released.
        if (FAILED(hr) || n == 0 || id != MEMBERID_NIL) {
            if (n && found[0])
                found[0]->Release();
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *pp = found[0];
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

std::string Narrow(LPCOLESTR s) { return s ? Utf16ToUtf8(s) : std::string(); }

// Recognizes the text form by its first six bytes, without loading the file. A missing, unreadable
// or shorter file counts as not text, and the caller tries something else.
bool LooksLikeText(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[8] = {};
    const size_t n = std::fread(buf, 1, 6, f);
    std::fclose(f);
    return n == 6 && std::memcmp(buf, "ORVTLB", 6) == 0;
}

HRESULT LoadTextFile(const std::string& path, ITypeLib** pptlib)
{
    std::string text, error;
    // Files above 16 MiB (16 << 20 bytes) are not accepted.
    if (!ReadFile(path, text, &error, 16u << 20))
        return Fail(TYPE_E_CANTLOADLIBRARY, "cannot read the type library " + path + ": " + error);
    return LoadTypeLibFromText(text, path, pptlib);
}

// Swaps the extension for .tlb. /lib/a.so gives /lib/a.tlb; in /v1.2/a the dot belongs to the
// folder, so the result is /v1.2/a.tlb.
std::string TlbBeside(const std::string& module)
{
    const size_t slash = module.rfind('/');
    const size_t dot = module.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return module + ".tlb";
    return module.substr(0, dot) + ".tlb";
}

// Version numbers are hexadecimal in the registry: 10.1 becomes a.1. Code that reads these keys
// parses them with %x to match.
std::string VersionKey(WORD major, WORD minor)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", major, minor);
    return buf;
}

// Also hexadecimal and without leading zeros, so 1033 becomes 409.
std::string LcidKey(LCID lcid)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
    return buf;
}

// Systems other than SYS_WIN64 share the win32 key.
const char* SysKindKey(SYSKIND k) { return k == SYS_WIN64 ? "win64" : "win32"; }

// For the two listed codes the pending ErrorMessage() is added. It is read while the argument is
// put together, before Fail runs.
HRESULT RegistryAccess(LSTATUS st, const std::string& what)
{
    return Fail(TYPE_E_REGISTRYACCESS, what + " (registry error " + std::to_string(st) + ")" +
                                           (st == ERROR_REGISTRY_CORRUPT || st == ERROR_CANTWRITE ? ": " + ErrorMessage() : ""));
}

// Writes the library's keys below root\prefix (HKCR, or HKCU\Software\Classes per user).
HRESULT Register(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir, HKEY root, const std::string& prefix)
{
    if (!lib || !fullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    // Copied so that the allocated attribute can be released at once, ahead of the returns further
    // down.
    const TLIBATTR a = *attr;
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // Prefers the library's help text as title and falls back to its name when that text is empty
    // or null.
    const std::string title = SysStringLen(doc) ? Utf8FromBstr(doc) : Utf8FromBstr(name);
    SysFreeString(name);
    SysFreeString(doc);

    const std::string libid = GuidToString(a.guid);
    const std::string ver = prefix + "TypeLib\\" + libid + "\\" + VersionKey(a.wMajorVerNum, a.wMinorVerNum);
    // The writes below become permanent through Commit alone. After the first error st blocks the
    // remaining writes and the commit, so a half-registered library is not left behind.
    RegistryTransaction tx;
    LSTATUS st = RegWriteString(root, ver, nullptr, title);
    if (st == ERROR_SUCCESS)
        st = RegWriteString(root, ver + "\\" + LcidKey(a.lcid) + "\\" + SysKindKey(a.syskind), nullptr, Narrow(fullPath));
    if (st == ERROR_SUCCESS)
        st = RegWriteString(root, ver + "\\FLAGS", nullptr, std::to_string(a.wLibFlags));
    if (st == ERROR_SUCCESS && helpDir)
        st = RegWriteString(root, ver + "\\HELPDIR", nullptr, Narrow(helpDir));
    for (UINT i = 0; st == ERROR_SUCCESS && i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &info)))
            continue;
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        // Other interfaces get no Interface key: dispatch interfaces, dual ones included, always
        // qualify, and vtable interfaces need the automation flag.
        const bool automation = ta->typekind == TKIND_DISPATCH ||
                                (ta->typekind == TKIND_INTERFACE && (ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION));
        if (automation) {
            BSTR iname = nullptr;
            info->GetDocumentation(MEMBERID_NIL, &iname, nullptr, nullptr, nullptr);
            const std::string key = prefix + "Interface\\" + GuidToString(ta->guid);
            st = RegWriteString(root, key, nullptr, Utf8FromBstr(iname));
            if (st == ERROR_SUCCESS)
                st = RegWriteString(root, key + "\\TypeLib", nullptr, libid);
            if (st == ERROR_SUCCESS)
                st = RegWriteString(root, key + "\\TypeLib", "Version", VersionKey(a.wMajorVerNum, a.wMinorVerNum));
            SysFreeString(iname);
        }
        info->ReleaseTypeAttr(ta);
        info->Release();
    }
    if (st == ERROR_SUCCESS)
        st = tx.Commit();
    if (st != ERROR_SUCCESS)
        return RegistryAccess(st, "cannot register the type library " + libid);
    return S_OK;
}

// A key that cannot be read counts as having no subkeys.
bool HasSubKeys(HKEY root, const std::string& path)
{
    std::vector<std::string> names;
    return RegSubKeyNames(root, path, names) == ERROR_SUCCESS && !names.empty();
}

// Undoes Register for one version, locale and system, then removes the parent keys that have
// become empty, from the locale up to the library id.
HRESULT Unregister(REFGUID libID, WORD major, WORD minor, LCID lcid, SYSKIND syskind, HKEY root, const std::string& prefix)
{
    const std::string libid = GuidToString(libID);
    const std::string libKey = prefix + "TypeLib\\" + libid;
    const std::string ver = libKey + "\\" + VersionKey(major, minor);
    const std::string lcidKey = ver + "\\" + LcidKey(lcid);
    std::string path;
    // Read first for two reasons: it proves that this very entry is registered, and the path leads
    // to the library that lists the interfaces.
    LSTATUS st = RegReadString(root, lcidKey + "\\" + SysKindKey(syskind), nullptr, path);
    if (st != ERROR_SUCCESS)
        return RegistryAccess(st, "the type library " + libid + " " + VersionKey(major, minor) + " is not registered");

    // The interfaces the library registered.
    std::vector<GUID> interfaces;
    // If the file is gone or cannot be loaded, the list stays empty and the interface keys remain,
    // but the library's own keys are still removed.
    ITypeLib* lib = nullptr;
    if (SUCCEEDED(LoadTypeLib(Utf8ToUtf16(path).c_str(), &lib))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            ITypeInfo* info = nullptr;
            if (FAILED(lib->GetTypeInfo(i, &info)))
                continue;
            TYPEATTR* ta = nullptr;
            info->GetTypeAttr(&ta);
            if (ta->typekind == TKIND_DISPATCH || ta->typekind == TKIND_INTERFACE)
                interfaces.push_back(ta->guid);
            info->ReleaseTypeAttr(ta);
            info->Release();
        }
        lib->Release();
    }

    RegistryTransaction tx;
    for (const GUID& iid : interfaces) {
        const std::string key = prefix + "Interface\\" + GuidToString(iid);
        std::string owner;
        // The interface key is removed just when it still names this library. Another library may
        // have registered the same interface since, and its entry must survive.
        if (RegReadString(root, key + "\\TypeLib", nullptr, owner) == ERROR_SUCCESS && EqualNoCase(owner, libid))
            st = RegDeleteTree(root, key.c_str());
        // A key that is already gone is as good as removed. Other errors return before Commit.
        if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
            return RegistryAccess(st, "cannot remove the interface " + GuidToString(iid));
        st = ERROR_SUCCESS;
    }
    // Removes the one system entry. If win32 goes and win64 remains, the locale key keeps a subkey
    // and stays, and so do the version and library keys.
    st = RegDeleteTree(root, (lcidKey + "\\" + SysKindKey(syskind)).c_str());
    if (st == ERROR_SUCCESS && !HasSubKeys(root, lcidKey))
        st = RegDeleteTree(root, lcidKey.c_str());
    std::vector<std::string> rest;
    RegSubKeyNames(root, ver, rest);
    bool otherLocales = false;
    // FLAGS and HELPDIR belong to the version as a whole. Other subkeys are locales still in use,
    // and they keep the version key.
    for (const std::string& n : rest)
        otherLocales = otherLocales || (!EqualNoCase(n, "FLAGS") && !EqualNoCase(n, "HELPDIR"));
    if (st == ERROR_SUCCESS && !otherLocales)
        st = RegDeleteTree(root, ver.c_str());
    if (st == ERROR_SUCCESS && !HasSubKeys(root, libKey))
        st = RegDeleteTree(root, libKey.c_str());
    if (st == ERROR_SUCCESS)
        st = tx.Commit();
    if (st != ERROR_SUCCESS)
        return RegistryAccess(st, "cannot unregister the type library " + libid);
    return S_OK;
}

}  // namespace

HRESULT LoadTypeLibFromText(std::string_view text, const std::string& source, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    tlb::Library data;
    std::string error;
    if (!tlb::Read(text, data, error))
        return Fail(text.substr(0, 6) == "ORVTLB" ? TYPE_E_INVDATAREAD : TYPE_E_UNSUPFORMAT,
                    "type library " + source + " " + error);
    auto* lib = new TypeLibImpl(std::move(data), source);
    // The reference the caller will own. Taken before Init so that a failure can simply release
    // the object.
    lib->AddRef();
    HRESULT hr = lib->Init();
    if (FAILED(hr)) {
        lib->Release();
        return hr;
    }
    *pptlib = lib;
    return S_OK;
}

namespace {

// The type information of iid in the library registered at 'where', loaded once per path.
HRESULT CachedTypeInfo(REFGUID libid, REFIID iid, const std::string& where, ITypeInfo** ppTInfo)
{
    using Key = std::tuple<std::string, std::string, std::string>;
    // Held while a library loads, so two threads asking for the same interface do not load it
    // twice. Other lookups wait meanwhile.
    static std::mutex m;
    static auto* cache = new std::map<Key, ITypeInfo*>();  // kept for the process
    // Keyed by the registered path, so a library registered anew is read anew.
    const Key key{GuidToString(libid), GuidToString(iid), where};
    std::lock_guard<std::mutex> lock(m);
    auto it = cache->find(key);
    if (it == cache->end()) {
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadTypeLib(Utf8ToUtf16(where).c_str(), &lib);
        if (FAILED(hr))
            return hr;
        ITypeInfo* info = nullptr;
        hr = lib->GetTypeInfoOfGuid(iid, &info);
        // The type information keeps the library alive through its own reference, which the cache
        // then holds for good.
        lib->Release();
        // Failures are not stored, so a later call tries again.
        if (FAILED(hr))
            return Fail(hr, "the type library " + GuidToString(libid) + " at " + where + " has no interface " +
                                GuidToString(iid));
        it = cache->emplace(key, info).first;
    }
    *ppTInfo = it->second;
    // The cache keeps its reference and the caller gets a new one.
    it->second->AddRef();
    return S_OK;
}

// On failure, where is left as it was.
HRESULT RegisteredPath(REFGUID libid, WORD major, WORD minor, std::string& where)
{
    BSTR path = nullptr;
    HRESULT hr = QueryPathOfRegTypeLib(libid, major, minor, LOCALE_USER_DEFAULT, &path);
    if (SUCCEEDED(hr))
        where = Utf8FromBstr(path);
    SysFreeString(path);
    return hr;
}

}  // namespace

HRESULT GetRegisteredTypeInfo(REFGUID libid, WORD major, WORD minor, REFIID iid, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    std::string where;
    HRESULT hr = RegisteredPath(libid, major, minor, where);
    // A registered version is final: if it lacks the interface, that error is returned and other
    // versions are not tried.
    if (SUCCEEDED(hr))
        return CachedTypeInfo(libid, iid, where, ppTInfo);
    if (hr != TYPE_E_LIBNOTREGISTERED)
        return hr;
    // Saved now because the lookups below replace the message when they fail, and the final error
    // should name the version that was asked for.
    const std::string wanted = ErrorMessage();
    // The requested version is not registered: the newest registered one that describes iid.
    std::vector<std::string> keys;
    RegSubKeyNames(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(libid), keys);
    std::vector<std::pair<unsigned, unsigned>> versions;
    for (const std::string& k : keys) {
        unsigned ma = 0, mi = 0;
        // Skips keys that are not versions, and numbers too large for a WORD, which the casts
        // below would cut short.
        if (std::sscanf(k.c_str(), "%x.%x", &ma, &mi) == 2 && ma <= 0xffff && mi <= 0xffff)
            versions.emplace_back(ma, mi);
    }
    // Sorting through reverse iterators puts the highest first, by major and then minor: 1.0, 3.0
    // and 2.5 become 3.0, 2.5, 1.0.
    std::sort(versions.rbegin(), versions.rend());
    for (const auto& [ma, mi] : versions) {
        if (FAILED(RegisteredPath(libid, static_cast<WORD>(ma), static_cast<WORD>(mi), where)))
            continue;
        if (SUCCEEDED(CachedTypeInfo(libid, iid, where, ppTInfo)))
            return S_OK;
    }
    const std::string others = versions.empty() ? std::string()
                                                : ", and no other registered version of it describes the interface " +
                                                      GuidToString(iid);
    return Fail(TYPE_E_LIBNOTREGISTERED, wanted + others);
}

}  // namespace orvplat

using namespace orvplat;

// Tries three sources in order: the file itself as text, the TYPELIB block 1 of the file as a
// module, and a .tlb beside it. A source that exists but is damaged ends the search with its own
// error.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!szFile || !pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    const std::string path = Narrow(szFile);
    if (LooksLikeText(path))
        return LoadTextFile(path, pptlib);
    std::string reason;
    if (HMODULE module = LoadLibrary(path.c_str())) {
        std::string_view data;
        std::string text;
        const bool found = FindModuleData(module, "TYPELIB", 1, data);
        // The view refers to the module's data, so it is copied before FreeLibrary may unmap it.
        if (found)
            text.assign(data);
        FreeLibrary(module);
        if (found)
            return LoadTypeLibFromText(text, path, pptlib);
        reason = "the module has no type library";
    } else {
        reason = GetLastLoadError();
    }
    // Reached when the module did not load or holds no library. The reason is kept for the message
    // in case this file is missing too.
    const std::string beside = TlbBeside(path);
    if (LooksLikeText(beside))
        return LoadTextFile(beside, pptlib);
    return Fail(TYPE_E_CANTLOADLIBRARY, "cannot load a type library from " + path + " (" + reason + ") nor from " + beside);
}

HRESULT LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib)
{
    HRESULT hr = LoadTypeLib(szFile, pptlib);
    // The other kinds load without touching the registry. If registering fails, the loaded library
    // is released and the caller gets null with the error.
    if (SUCCEEDED(hr) && regkind == REGKIND_REGISTER) {
        hr = RegisterTypeLib(*pptlib, szFile, nullptr);
        if (FAILED(hr)) {
            (*pptlib)->Release();
            *pptlib = nullptr;
        }
    }
    return hr;
}

HRESULT QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName)
{
    if (!lpbstrPathName)
        return E_INVALIDARG;
    *lpbstrPathName = nullptr;
    const std::string libKey = "TypeLib\\" + GuidToString(guid);
    std::vector<std::string> versions;
    LSTATUS st = RegSubKeyNames(HKEY_CLASSES_ROOT, libKey, versions);
    // Other errors, such as a missing key, leave the list empty and end as "not registered" below.
    if (st == ERROR_REGISTRY_CORRUPT)
        return RegistryAccess(st, "cannot look up the type library " + GuidToString(guid));
    int bestMinor = -1;
    std::string best;
    for (const std::string& v : versions) {
        unsigned major = 0, minor = 0;
        // The major version must match exactly, and the highest minor not below the requested one
        // wins. With 1.0, 1.2 and 2.0 registered, asking for 1.1 picks 1.2 and asking for 1.3
        // finds nothing.
        if (std::sscanf(v.c_str(), "%x.%x", &major, &minor) == 2 && major == wMaj && minor >= wMin &&
            static_cast<int>(minor) > bestMinor) {
            bestMinor = static_cast<int>(minor);
            best = v;
        }
    }
    if (best.empty())
        return Fail(TYPE_E_LIBNOTREGISTERED, "the type library " + GuidToString(guid) + " " + VersionKey(wMaj, wMin) +
                                                 " is not registered");
    const std::string ver = libKey + "\\" + best;
    std::string path;
    // Tries the requested locale, then 0 and then 9, with win32 before win64 in each. For locale
    // 0x409 the order is 409, 0, 9.
    for (const std::string& l : {LcidKey(lcid), std::string("0"), std::string("9")}) {
        if (RegReadString(HKEY_CLASSES_ROOT, ver + "\\" + l + "\\win32", nullptr, path) == ERROR_SUCCESS ||
            RegReadString(HKEY_CLASSES_ROOT, ver + "\\" + l + "\\win64", nullptr, path) == ERROR_SUCCESS) {
            *lpbstrPathName = BstrFromUtf8(path);
            return S_OK;
        }
    }
    return Fail(TYPE_E_LIBNOTREGISTERED, "the type library " + GuidToString(guid) + " has no path registered");
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    BSTR path = nullptr;
    HRESULT hr = QueryPathOfRegTypeLib(rguid, wVerMajor, wVerMinor, lcid, &path);
    if (FAILED(hr))
        return hr;
    hr = LoadTypeLib(path, pptlib);
    // LoadTypeLib has finished with the path by now, so it can be freed whether or not the load
    // worked.
    SysFreeString(path);
    return hr;
}

// For the whole machine the keys start directly at the classes root, hence the empty prefix.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    return Register(ptlib, szFullPath, szHelpDir, HKEY_CLASSES_ROOT, "");
}

// Writes the same keys in the current user's own classes branch.
HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir)
{
    return Register(ptlib, szFullPath, szHelpDir, HKEY_CURRENT_USER, "Software\\Classes\\");
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind)
{
    return Unregister(libID, wVerMajor, wVerMinor, lcid, syskind, HKEY_CLASSES_ROOT, "");
}

HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID lcid, SYSKIND syskind)
{
    return Unregister(libID, wMajorVerNum, wMinorVerNum, lcid, syskind, HKEY_CURRENT_USER, "Software\\Classes\\");
}

// Registers the library that LoadTypeLib finds for the module, with the module's folder as help
// directory. The second argument is not used.
HRESULT AtlRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR)
{
    const std::string path = ModulePath(hInstTypeLib);
    if (path.empty())
        return Fail(TYPE_E_CANTLOADLIBRARY, "unknown module handle");
    // Held in non-const strings because RegisterTypeLibForUser takes mutable pointers.
    std::u16string wpath = Utf8ToUtf16(path);
    std::u16string folder = Utf8ToUtf16(ModuleFolder(hInstTypeLib));
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(wpath.c_str(), &lib);
    if (FAILED(hr))
        return hr;
    // Chooses between the user's keys and the machine's. AtlUnRegisterTypeLib asks the same
    // setting, so it must not change between the two calls, or the removal looks in the wrong
    // place.
    bool perUser = false;
    AtlGetPerUserRegistration(&perUser);
    hr = perUser ? RegisterTypeLibForUser(lib, wpath.data(), folder.data()) : RegisterTypeLib(lib, wpath.c_str(), folder.c_str());
    lib->Release();
    return hr;
}

// Takes id, version, locale and system from the library itself, so the library must still be
// loadable when it is unregistered.
HRESULT AtlUnRegisterTypeLib(HINSTANCE hInstTypeLib, LPCOLESTR)
{
    const std::string path = ModulePath(hInstTypeLib);
    if (path.empty())
        return Fail(TYPE_E_CANTLOADLIBRARY, "unknown module handle");
    const std::u16string wpath = Utf8ToUtf16(path);
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(wpath.c_str(), &lib);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        bool perUser = false;
        AtlGetPerUserRegistration(&perUser);
        hr = perUser ? UnRegisterTypeLibForUser(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind)
                     : UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
        // Released after the call above, which still reads its arguments from attr.
        lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
    return hr;
}

// The C++ header of an .idl file: ids, enumerations, records, aliases, interfaces as abstract
// classes, and for dual interfaces the table IDispatch::Invoke calls through.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "model.h"
#include "platform/com/typeinfo.h"

namespace idlc {

namespace {

using orvplat::tlb::Func;
using orvplat::tlb::Kind;
using orvplat::tlb::Param;
using orvplat::tlb::Type;
using orvplat::tlb::TypeEntry;

std::string GuidInit(const GUID& g)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "{0x%08X, 0x%04X, 0x%04X, {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}}",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buf;
}

std::string Simple(const std::string& name)
{
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

const char* BaseCpp(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return "CHAR";
    case VT_I2: return "SHORT";
    case VT_I4: return "LONG";
    case VT_I8: return "LONGLONG";
    case VT_UI1: return "BYTE";
    case VT_UI2: return "USHORT";
    case VT_UI4: return "ULONG";
    case VT_UI8: return "ULONGLONG";
    case VT_INT: return "INT";
    case VT_UINT: return "UINT";
    case VT_R4: return "FLOAT";
    case VT_R8: return "DOUBLE";
    case VT_CY: return "LONGLONG";
    case VT_DATE: return "DATE";
    case VT_BSTR: return "BSTR";
    case VT_DISPATCH: return "IDispatch*";
    case VT_ERROR: return "SCODE";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_VARIANT: return "VARIANT";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_VOID: return "void";
    case VT_HRESULT: return "HRESULT";
    case VT_LPSTR: return "LPSTR";
    case VT_LPWSTR: return "LPWSTR";
    case VT_CLSID: return "GUID";
    default: return "void";
    }
}

std::string Cpp(const Type& t)
{
    switch (t.vt) {
    case VT_PTR: return Cpp(*t.inner) + "*";
    case VT_SAFEARRAY: return "SAFEARRAY*";
    case VT_CARRAY: return Cpp(*t.inner);
    case VT_USERDEFINED: return Simple(t.name);
    default: return BaseCpp(t.vt);
    }
}

std::string Declare(const Type& t, const std::string& name)
{
    if (t.vt == VT_CARRAY)
        return Cpp(*t.inner) + " " + name + "[" + std::to_string(t.count ? t.count : 1) + "]";
    return Cpp(t) + (name.empty() ? "" : " " + name);
}

std::string MethodName(const Func& f)
{
    switch (f.invkind) {
    case INVOKE_PROPERTYGET: return "get_" + f.name;
    case INVOKE_PROPERTYPUT: return "put_" + f.name;
    case INVOKE_PROPERTYPUTREF: return "putref_" + f.name;
    default: return f.name;
    }
}

// How a parameter travels through IDispatch (mirrors the dispatcher's storage choice).
class Classifier {
public:
    explicit Classifier(const Model& m) : m_m(m) {}

    // The kind of the named type after aliases: 'e' enum, 'i' interface, 'r' record/union,
    // or the underlying base type through *base.
    char KindOf(const std::string& name, Type* base) const
    {
        const std::string simple = Simple(name);
        if (const TypeEntry* t = m_m.lib.Find(simple)) {
            switch (t->kind) {
            case Kind::Enum: return 'e';
            case Kind::Interface:
            case Kind::Dual:
            case Kind::Dispatch: return 'i';
            case Kind::Alias:
                if (t->alias.vt == VT_USERDEFINED)
                    return KindOf(t->alias.name, base);
                *base = t->alias;
                return 'b';
            default: return 'r';
            }
        }
        auto it = m_m.known.find(simple);
        if (it == m_m.known.end())
            return 'r';
        switch (it->second.kind) {
        case Kind::Enum: return 'e';
        case Kind::Interface:
        case Kind::Dual:
        case Kind::Dispatch: return 'i';
        case Kind::Alias:
            if (it->second.alias.vt == VT_USERDEFINED)
                return KindOf(it->second.alias.name, base);
            *base = it->second.alias;
            return 'b';
        default: return 'r';
        }
    }

    const Model& m_m;
};

const char* ValueField(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return "cVal";
    case VT_I2: return "iVal";
    case VT_I4:
    case VT_HRESULT: return "lVal";
    case VT_I8: return "llVal";
    case VT_UI1: return "bVal";
    case VT_UI2: return "uiVal";
    case VT_UI4: return "ulVal";
    case VT_UI8: return "ullVal";
    case VT_INT: return "intVal";
    case VT_UINT: return "uintVal";
    case VT_R4: return "fltVal";
    case VT_R8: return "dblVal";
    case VT_DATE: return "date";
    case VT_BSTR:
    case VT_LPWSTR: return "bstrVal";
    case VT_ERROR: return "scode";
    case VT_BOOL: return "boolVal";
    case VT_UNKNOWN: return "punkVal";
    case VT_DISPATCH: return "pdispVal";
    default: return nullptr;
    }
}

const char* PointerField(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return "pcVal";
    case VT_I2: return "piVal";
    case VT_I4: return "plVal";
    case VT_I8: return "pllVal";
    case VT_UI1: return "pbVal";
    case VT_UI2: return "puiVal";
    case VT_UI4: return "pulVal";
    case VT_UI8: return "pullVal";
    case VT_INT: return "pintVal";
    case VT_UINT: return "puintVal";
    case VT_R4: return "pfltVal";
    case VT_R8: return "pdblVal";
    case VT_DATE: return "pdate";
    case VT_BSTR: return "pbstrVal";
    case VT_ERROR: return "pscode";
    case VT_BOOL: return "pboolVal";
    case VT_UNKNOWN: return "ppunkVal";
    case VT_DISPATCH: return "ppdispVal";
    case VT_VARIANT: return "pvarVal";
    default: return nullptr;
    }
}

// The body of one thunk, or "" when a parameter cannot travel through IDispatch.
std::string Thunk(const Model& m, const std::string& iface, const Func& f)
{
    Classifier c(m);
    std::string pre, args, post;
    for (size_t i = 0; i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        const std::string a = "a[" + std::to_string(i) + "]";
        const std::string tmp = "t" + std::to_string(i);
        const std::string ct = Cpp(p.type);
        std::string expr;
        Type t = p.type;
        if (t.vt == VT_USERDEFINED) {
            Type base;
            const char k = c.KindOf(t.name, &base);
            if (k == 'e')
                expr = "static_cast<" + ct + ">(" + a + ".lVal)";
            else if (k == 'b' && ValueField(base.vt) && base.vt != VT_UNKNOWN && base.vt != VT_DISPATCH)
                expr = "static_cast<" + ct + ">(" + a + "." + ValueField(base.vt) + ")";
            else
                return std::string();
        } else if (t.vt == VT_VARIANT) {
            expr = a;
        } else if (t.vt == VT_SAFEARRAY) {
            expr = a + ".parray";
        } else if (t.vt == VT_PTR) {
            const Type& in = *t.inner;
            if (in.vt == VT_USERDEFINED) {
                Type base;
                const char k = c.KindOf(in.name, &base);
                if (k == 'i')
                    expr = "static_cast<" + ct + ">(" + a + ".punkVal)";
                else if (k == 'e') {
                    pre += Cpp(in) + " " + tmp + " = static_cast<" + Cpp(in) + ">(*" + a + ".plVal); ";
                    expr = "&" + tmp;
                    post += "*" + a + ".plVal = static_cast<LONG>(" + tmp + "); ";
                } else if (k == 'b' && PointerField(base.vt) && base.vt != VT_UNKNOWN && base.vt != VT_DISPATCH) {
                    expr = "reinterpret_cast<" + ct + ">(" + a + "." + PointerField(base.vt) + ")";
                } else
                    return std::string();
            } else if (in.vt == VT_SAFEARRAY) {
                expr = a + ".pparray";
            } else if (in.vt == VT_PTR && in.inner->vt == VT_USERDEFINED) {
                Type base;
                if (c.KindOf(in.inner->name, &base) != 'i')
                    return std::string();
                const std::string it = Cpp(in);
                pre += it + " " + tmp + " = static_cast<" + it + ">(*" + a + ".ppunkVal); ";
                expr = "&" + tmp;
                post += "*" + a + ".ppunkVal = " + tmp + "; ";
            } else if (PointerField(in.vt) && in.vt != VT_LPWSTR) {
                expr = a + "." + PointerField(in.vt);
            } else
                return std::string();
        } else if (ValueField(t.vt) && t.vt != VT_HRESULT) {
            expr = t.vt == VT_LPWSTR ? std::string("static_cast<LPWSTR>(") + a + ".bstrVal)" : a + "." + ValueField(t.vt);
        } else
            return std::string();
        args += (args.empty() ? "" : ", ") + expr;
    }
    const std::string call = "static_cast<" + iface + "*>(s)->" + MethodName(f) + "(" + args + ")";
    if (pre.empty() && post.empty())
        return "return " + call + ";";
    return pre + "HRESULT hr = " + call + "; " + post + "return hr;";
}

void CollectDispatch(const Model& m, const TypeEntry& t, std::vector<const Func*>& out)
{
    if (!t.base.empty() && t.base.find('.') == std::string::npos)
        if (const TypeEntry* b = m.lib.Find(t.base))
            CollectDispatch(m, *b, out);
    for (const Func& f : t.funcs)
        out.push_back(&f);
}

}  // namespace

std::string GenerateHeader(const Model& model, const std::string& sourceName)
{
    std::string h;
    h += "// Generated by idlc from " + sourceName + "; do not edit.\n#pragma once\n\n";
    std::vector<std::string> includes = {"platform/com/dispatch.h", "platform/com/dispatchtable.h", "platform/com/stream.h"};
    for (const std::string& inc : model.includes)
        if (std::find(includes.begin(), includes.end(), inc) == includes.end())
            includes.push_back(inc);
    for (const std::string& inc : includes)
        h += "#include \"" + inc + "\"\n";
    h += "\n";
    const auto& types = model.lib.types;
    std::string tables;
    for (const TypeEntry& t : types)
        if ((t.kind == Kind::Interface || t.kind == Kind::Dual || t.kind == Kind::Dispatch) && !model.carried.count(t.name))
            h += "struct " + t.name + ";\n";
    if (model.hasLibrary)
        h += "\ninline constexpr GUID LIBID_" + model.lib.name + " = " + GuidInit(model.lib.libid) + ";\n";

    for (const HeaderItem& item : model.items) {
        if (item.kind == HeaderItem::Quote) {
            h += item.text + "\n";
            continue;
        }
        const TypeEntry& t = types[item.type];
        h += "\n";
        switch (t.kind) {
        case Kind::Enum:
            h += "enum " + t.name + " : LONG {\n";
            for (const auto& v : t.vars)
                h += "    " + v.name + " = " + std::to_string(v.value) + ",\n";
            h += "};\n";
            break;
        case Kind::Record:
        case Kind::Union:
            h += std::string(t.kind == Kind::Record ? "struct " : "union ") + t.name + " {\n";
            for (const auto& v : t.vars)
                h += "    " + Declare(v.type, v.name) + ";\n";
            h += "};\n";
            break;
        case Kind::Alias:
            if (t.alias.vt == VT_CARRAY)
                h += "typedef " + Declare(t.alias, t.name) + ";\n";
            else
                h += "typedef " + Cpp(t.alias) + " " + t.name + ";\n";
            break;
        case Kind::Interface:
        case Kind::Dual: {
            h += "inline constexpr IID IID_" + t.name + " = " + GuidInit(t.guid) + ";\n";
            h += "struct " + t.name + " : public " + Simple(t.base) + " {\n";
            for (const Func& f : t.funcs) {
                std::string params;
                for (const Param& p : f.params)
                    params += (params.empty() ? "" : ", ") + Declare(p.type, p.name);
                h += "    virtual " + Cpp(f.ret) + " STDMETHODCALLTYPE " + MethodName(f) + "(" + params + ") = 0;\n";
            }
            h += "};\nORV_UUIDOF(" + t.name + ", IID_" + t.name + ");\n";
            if (t.kind == Kind::Dual) {  // after every interface, whose types its calls need
                std::vector<const Func*> all;
                CollectDispatch(model, t, all);
                tables += "template <>\nstruct orvplat::DispatchTable<" + t.name + "> {\n";
                tables += "    static const ::orvplat::DispatchEntry* Entries(size_t& count)\n    {\n";
                tables += "        static const ::orvplat::DispatchEntry entries[] = {\n";
                for (const Func* f : all) {
                    const std::string body = Thunk(model, t.name, *f);
                    char id[16];
                    std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(f->memid));
                    tables += "            {static_cast<LONG>(" + std::string(id) + "u), " + std::to_string(f->invkind) + ", ";
                    tables += body.empty() ? std::string("nullptr")
                                          : std::string("[](void* s, VARIANT*") + (f->params.empty() ? "" : " a") +
                                                ") -> HRESULT { " + body + " }";
                    tables += "},  // " + MethodName(*f) + "\n";
                }
                tables += "            {0, 0, nullptr}};\n";
                tables += "        count = sizeof entries / sizeof entries[0] - 1;\n        return entries;\n    }\n};\n";
            }
            break;
        }
        case Kind::Dispatch:
            h += "inline constexpr IID DIID_" + t.name + " = " + GuidInit(t.guid) + ";\n";
            h += "struct " + t.name + " : public IDispatch {};\nORV_UUIDOF(" + t.name + ", DIID_" + t.name + ");\n";
            break;
        case Kind::CoClass:
            h += "inline constexpr CLSID CLSID_" + t.name + " = " + GuidInit(t.guid) + ";\n";
            break;
        }
    }
    if (!tables.empty())
        h += "\n// Calls by member id for IDispatchImpl.\n" + tables;
    return h;
}

}  // namespace idlc

/*
 * Runs a late-bound call on a C++ object, using type information to decide how each argument
 * travels. DispatchInvoke picks the member with FindMember, looks up its thunk in the table it was
 * given, and classifies the parameters through ShapeOf, which rests on Underlying to see through
 * aliases and enums. Converted values and temporaries live in one Slot per parameter, while the
 * parallel args array holds shallow copies, or pointers into the slots or the caller's storage.
 * After a successful call, results move from the slots to the caller and the rest is cleared.
 */
#include "platform/com/dispatchimpl.h"

#include <cstring>
#include <vector>

namespace orvplat {

namespace {

// How one parameter travels, from its declared type.
struct Shape {
    enum Kind { Value, Variant, Interface, PtrValue, PtrVariant, PtrInterface, PtrUserInterface, Unsupported } kind =
        Unsupported;
    VARTYPE vt = VT_EMPTY;  // storage type of values (VT_ARRAY|x for arrays)
    IID iid = IID_NULL;     // interfaces
};

// The element or value type behind a type description: enums are I4, aliases are followed.
bool Underlying(ITypeInfo* info, const TYPEDESC& td, TYPEDESC& out, TYPEKIND* userKind, IID* iid, int depth = 0)
{
    if (depth > 16)
        return false;
    if (td.vt != VT_USERDEFINED) {
        out = td;
        if (userKind)
            *userKind = TKIND_MODULE;  // none
        return true;
    }
    ITypeInfo* ref = nullptr;
    if (FAILED(info->GetRefTypeInfo(td.hreftype, &ref)))
        return false;
    TYPEATTR* a = nullptr;
    ref->GetTypeAttr(&a);
    bool ok = true;
    if (a->typekind == TKIND_ALIAS) {
        const TYPEDESC alias = a->tdescAlias;
        // An hreftype has meaning only relative to the type info that holds it, so the recursion
        // continues from ref rather than info. An alias of an alias of an enum ends as VT_I4.
        ok = Underlying(ref, alias, out, userKind, iid, depth + 1);
    } else if (a->typekind == TKIND_ENUM) {
        out = TYPEDESC{};
        out.vt = VT_I4;
        if (userKind)
            *userKind = TKIND_ENUM;
    } else {
        out = td;
        if (userKind)
            *userKind = a->typekind;
        if (iid)
            *iid = a->guid;
    }
    ref->ReleaseTypeAttr(a);
    ref->Release();
    return ok;
}

// Gives the type of a SAFEARRAY's elements. Pointers are looked through, so elements declared as a
// pointer to an interface go from VT_PTR to VT_USERDEFINED to VT_UNKNOWN, for dispatch interfaces
// too. On VT_EMPTY, ShapeOf leaves the parameter Unsupported.
VARTYPE ElementVt(ITypeInfo* info, const TYPEDESC& td)
{
    TYPEDESC u{};
    TYPEKIND k = TKIND_MODULE;
    IID iid = IID_NULL;
    if (!Underlying(info, td, u, &k, &iid))
        return VT_EMPTY;
    if (u.vt == VT_PTR)
        return ElementVt(info, *u.lptdesc);
    if (u.vt == VT_USERDEFINED)
        return (k == TKIND_INTERFACE || k == TKIND_DISPATCH) ? VARTYPE(VT_UNKNOWN) : VARTYPE(VT_EMPTY);
    if (u.vt == VT_LPWSTR)
        return VT_BSTR;
    return u.vt;
}

bool IsScalar(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL: return true;
    default: return false;
    }
}

// Turns a declared type into the way it is passed. The shape starts as Unsupported, so a type that
// fits no branch, such as a record, is refused by DispatchInvoke. VT_I4 gives Value, a pointer to
// VT_I4 gives PtrValue, a pointer to a user-defined interface gives Interface, and a pointer to
// that pointer gives PtrUserInterface.
Shape ShapeOf(ITypeInfo* info, const TYPEDESC& td)
{
    Shape s;
    TYPEDESC u{};
    TYPEKIND k = TKIND_MODULE;
    IID iid = IID_NULL;
    if (!Underlying(info, td, u, &k, &iid))
        return s;
    if (u.vt == VT_LPWSTR)
        u.vt = VT_BSTR;
    if (u.vt == VT_HRESULT)
        u.vt = VT_I4;
    if (IsScalar(u.vt)) {
        s.kind = Shape::Value;
        s.vt = u.vt;
    } else if (u.vt == VT_VARIANT) {
        s.kind = Shape::Variant;
    } else if (u.vt == VT_UNKNOWN || u.vt == VT_DISPATCH) {
        s.kind = Shape::Interface;
        s.iid = u.vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch;
        s.vt = u.vt;
    } else if (u.vt == VT_SAFEARRAY) {
        const VARTYPE e = ElementVt(info, *u.lptdesc);
        if (e != VT_EMPTY) {
            s.kind = Shape::Value;
            s.vt = static_cast<VARTYPE>(VT_ARRAY | e);
        }
    } else if (u.vt == VT_PTR) {
        TYPEDESC in{};
        TYPEKIND ik = TKIND_MODULE;
        IID iniid = IID_NULL;
        if (!Underlying(info, *u.lptdesc, in, &ik, &iniid))
            return s;
        // By value such a string travels as a BSTR, but not behind a pointer: a plain wide string
        // written into a BSTR slot would later be freed by VariantClear as a BSTR.
        if (in.vt == VT_LPWSTR)
            return s;
        if (in.vt == VT_USERDEFINED && (ik == TKIND_INTERFACE || ik == TKIND_DISPATCH)) {
            s.kind = Shape::Interface;
            s.iid = iniid;
            s.vt = ik == TKIND_DISPATCH ? VARTYPE(VT_DISPATCH) : VARTYPE(VT_UNKNOWN);
        } else if (IsScalar(in.vt)) {
            s.kind = Shape::PtrValue;
            s.vt = in.vt;
        } else if (in.vt == VT_VARIANT) {
            s.kind = Shape::PtrVariant;
        } else if (in.vt == VT_UNKNOWN || in.vt == VT_DISPATCH) {
            s.kind = Shape::PtrInterface;
            s.iid = in.vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch;
            s.vt = in.vt;
        } else if (in.vt == VT_SAFEARRAY) {
            const VARTYPE e = ElementVt(info, *in.lptdesc);
            if (e != VT_EMPTY) {
                s.kind = Shape::PtrValue;
                s.vt = static_cast<VARTYPE>(VT_ARRAY | e);
            }
        } else if (in.vt == VT_PTR) {
            TYPEDESC in2{};
            TYPEKIND k2 = TKIND_MODULE;
            IID iid2 = IID_NULL;
            if (Underlying(info, *in.lptdesc, in2, &k2, &iid2) && in2.vt == VT_USERDEFINED &&
                (k2 == TKIND_INTERFACE || k2 == TKIND_DISPATCH)) {
                s.kind = Shape::PtrUserInterface;
                s.iid = iid2;
                s.vt = k2 == TKIND_DISPATCH ? VARTYPE(VT_DISPATCH) : VARTYPE(VT_UNKNOWN);
            }
        }
    }
    return s;
}

// Address of the VARIANT field that holds a value of type vt.
void* FieldOf(VARIANT& v, VARTYPE vt)
{
    if (vt & VT_ARRAY)
        return &v.parray;
    switch (vt) {
    case VT_I1: return &v.cVal;
    case VT_UI1: return &v.bVal;
    case VT_I2: return &v.iVal;
    case VT_UI2: return &v.uiVal;
    case VT_BOOL: return &v.boolVal;
    case VT_I4: return &v.lVal;
    case VT_UI4: return &v.ulVal;
    case VT_INT: return &v.intVal;
    case VT_UINT: return &v.uintVal;
    case VT_ERROR: return &v.scode;
    case VT_I8: return &v.llVal;
    case VT_UI8: return &v.ullVal;
    case VT_R4: return &v.fltVal;
    case VT_R8: return &v.dblVal;
    case VT_DATE: return &v.date;
    case VT_BSTR: return &v.bstrVal;
    case VT_UNKNOWN:
    case VT_DISPATCH: return &v.punkVal;
    default: return &v.byref;
    }
}

// State of one parameter, kept until the call is over. The store owns its value; at most one of
// retval, writeBack and writeBackPointer says where it goes afterwards, and with none set the
// value is dropped.
struct Slot {
    VARIANT store;                       // what the call owns (converted values, temporaries)
    VARIANT* writeBack = nullptr;        // a caller's VT_BYREF|VT_VARIANT to receive the result
    IUnknown** writeBackPointer = nullptr;  // a caller's interface pointer to receive it
    VARTYPE resultVt = VT_EMPTY;         // the type the result is handed out as
    bool retval = false;
};

HRESULT Convert(const VARIANT* from, VARTYPE vt, VARIANT& to)
{
    VariantInit(&to);
    if (vt & VT_ARRAY) {
        VARIANT src;
        VariantInit(&src);
        HRESULT hr = VariantCopyInd(&src, from);
        if (FAILED(hr))
            return hr;
        // Arrays are not converted element by element: VT_ARRAY|VT_I2 is refused for a
        // VT_ARRAY|VT_I4 parameter. The copy is freed on refusal and otherwise handed over to the
        // output.
        if (src.vt != vt) {
            VariantClear(&src);
            return DISP_E_TYPEMISMATCH;
        }
        to = src;
        return S_OK;
    }
    return VariantChangeType(&to, from, 0, vt);
}

HRESULT QueryArg(const VARIANT* from, REFIID iid, IUnknown** out)
{
    *out = nullptr;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantCopyInd(&v, from);
    if (FAILED(hr))
        return hr;
    if (v.vt == VT_EMPTY || v.vt == VT_NULL || ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && !v.punkVal)) {
        VariantClear(&v);
        return S_OK;
    }
    if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) {
        VariantClear(&v);
        return DISP_E_TYPEMISMATCH;
    }
    // On success the output has its own reference from QueryInterface, which outlives the clearing
    // of v and must be released by the caller. An object that lacks the interface counts as a type
    // mismatch.
    hr = v.punkVal->QueryInterface(iid, reinterpret_cast<void**>(out));
    VariantClear(&v);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Finds the member by id and kind along the interface and its local bases.
bool FindMember(ITypeInfo* info, DISPID id, WORD invkind, FUNCDESC** fd, ITypeInfo** owner, int depth = 0)
{
    if (depth > 16)
        return false;
    TYPEATTR* a = nullptr;
    info->GetTypeAttr(&a);
    const WORD n = a->cFuncs;
    const WORD impl = a->cImplTypes;
    info->ReleaseTypeAttr(a);
    // Own members are searched before the base, so a redeclared member hides the inherited one. A
    // property's getter and setter share one id, which is why the kind must match too.
    for (UINT i = 0; i < n; ++i) {
        FUNCDESC* f = nullptr;
        if (SUCCEEDED(info->GetFuncDesc(i, &f)) && f->memid == id && f->invkind == invkind) {
            *fd = f;
            *owner = info;
            // The caller must release this reference. The owner may be a base rather than the
            // interface first asked, and the parameter types in the description have to be
            // resolved against it.
            info->AddRef();
            return true;
        }
    }
    HREFTYPE ref = 0;
    if (impl == 0 || FAILED(info->GetRefTypeOfImplType(0, &ref)))
        return false;
    ITypeInfo* base = nullptr;
    if (FAILED(info->GetRefTypeInfo(ref, &base)))
        return false;
    const bool found = FindMember(base, id, invkind, fd, owner, depth + 1);
    base->Release();
    return found;
}

}  // namespace

HRESULT DispatchInvoke(ITypeInfo* info, void* self, const DispatchEntry* entries, size_t count, DISPID id, WORD wFlags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    if (!info || !self || !params || (params->cArgs && !params->rgvarg))
        return E_INVALIDARG;
    // The kinds to try, in order, for the requested flags.
    WORD kinds[3] = {0, 0, 0};
    int nk = 0;
    if (wFlags & DISPATCH_PROPERTYPUTREF)
        kinds[nk++] = INVOKE_PROPERTYPUTREF;
    if (wFlags & DISPATCH_PROPERTYPUT)
        kinds[nk++] = INVOKE_PROPERTYPUT;
    // Method and get count only when no put was asked for. With both flags the function is tried
    // before the getter; with exactly one, the other kind follows as a fallback, so
    // DISPATCH_PROPERTYGET alone tries INVOKE_PROPERTYGET, then INVOKE_FUNC.
    if (nk == 0) {
        if (wFlags & DISPATCH_METHOD)
            kinds[nk++] = INVOKE_FUNC;
        if (wFlags & DISPATCH_PROPERTYGET)
            kinds[nk++] = INVOKE_PROPERTYGET;
        if (wFlags == DISPATCH_METHOD || wFlags == DISPATCH_PROPERTYGET)
            kinds[nk++] = wFlags == DISPATCH_METHOD ? INVOKE_PROPERTYGET : INVOKE_FUNC;
    }
    FUNCDESC* fd = nullptr;
    ITypeInfo* owner = nullptr;
    WORD kind = 0;
    for (int i = 0; i < nk && !fd; ++i)
        if (FindMember(info, id, kinds[i], &fd, &owner))
            kind = kinds[i];
    if (!fd)
        return DISP_E_MEMBERNOTFOUND;
    struct Release {
        ITypeInfo* p;
        ~Release() { p->Release(); }
    } releaseOwner{owner};

    DispatchThunk thunk = nullptr;
    bool listed = false;
    for (size_t i = 0; i < count; ++i)
        if (entries[i].memid == id && entries[i].invkind == kind) {
            thunk = entries[i].call;
            listed = true;
        }
    if (!listed)
        return DISP_E_MEMBERNOTFOUND;
    if (!thunk)
        return DISP_E_BADVARTYPE;

    const UINT total = static_cast<UINT>(fd->cParams);
    // A retval is recognised only as the last parameter, and callers do not supply it. With one
    // input and a retval, total is 2 and declared is 1, so a second argument is rejected below.
    const bool hasRetval = total > 0 && (fd->lprgelemdescParam[total - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
    const UINT declared = total - (hasRetval ? 1 : 0);
    const bool put = kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF;
    if (put) {
        // A put without any named argument is reported as a missing parameter; any other deviation
        // from the single DISPID_PROPERTYPUT name is reported as unsupported named arguments.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return params->cNamedArgs ? DISP_E_NONAMEDARGS : DISP_E_PARAMNOTOPTIONAL;
    } else if (params->cNamedArgs) {
        return DISP_E_NONAMEDARGS;
    }
    if (params->cArgs > declared)
        return DISP_E_BADPARAMCOUNT;

    // Sized once and never grown, because args will hold addresses inside the stores.
    // Value-initialising the elements also zeroes them, on which missing optional values rely.
    std::vector<Slot> slots(total);
    std::vector<VARIANT> args(total ? total : 1);
    for (VARIANT& v : args)
        VariantInit(&v);
    for (Slot& s : slots)
        VariantInit(&s.store);
    // Frees the slots only. The args array shares their strings, arrays and interface pointers
    // without owning them, so clearing it as well would free them twice.
    auto cleanup = [&]() {
        for (Slot& s : slots)
            VariantClear(&s.store);
    };

    HRESULT hr = S_OK;
    for (UINT i = 0; i < total && SUCCEEDED(hr); ++i) {
        const ELEMDESC& ed = fd->lprgelemdescParam[i];
        const USHORT flags = ed.paramdesc.wParamFlags;
        const Shape shape = ShapeOf(owner, ed.tdesc);
        Slot& slot = slots[i];
        VARIANT& arg = args[i];
        if (shape.kind == Shape::Unsupported) {
            hr = DISP_E_BADVARTYPE;
            break;
        }
        const bool isRetval = hasRetval && i == total - 1;
        // With cArgs of 3, parameter 0 reads rgvarg[2] and parameter 2 reads rgvarg[0]. Where no
        // argument was given the unsigned subtraction wraps, but caller is then null and the index
        // goes unused.
        const UINT argIndex = params->cArgs - 1 - i;  // positional arguments come last to first
        VARIANT* caller = (!isRetval && i < params->cArgs) ? &params->rgvarg[argIndex] : nullptr;
        if (!caller && !isRetval) {
            if (!(flags & PARAMFLAG_FOPT)) {
                hr = DISP_E_PARAMNOTOPTIONAL;
                break;
            }
        }
        auto fail = [&](HRESULT e) {
            hr = e;
            if (argErr)
                *argErr = argIndex;
        };
        const bool byRefCaller = caller && (caller->vt & VT_BYREF);
        switch (shape.kind) {
        case Shape::Value: {
            if (!caller) {
                slot.store.vt = shape.vt;  // a missing optional value is zero
                arg = slot.store;
                break;
            }
            // Overflow keeps its own code: 70000 for a VT_I2 parameter gives DISP_E_OVERFLOW,
            // while text that is not a number ends as DISP_E_TYPEMISMATCH.
            HRESULT c = Convert(caller, shape.vt, slot.store);
            if (FAILED(c)) {
                fail(c == DISP_E_OVERFLOW ? c : DISP_E_TYPEMISMATCH);
                break;
            }
            arg = slot.store;
            break;
        }
        case Shape::Variant:
            if (!caller) {
                // VT_ERROR with DISP_E_PARAMNOTFOUND is the COM convention for an omitted optional
                // VARIANT, so the member can tell it from an empty one.
                slot.store.vt = VT_ERROR;
                slot.store.scode = DISP_E_PARAMNOTFOUND;
            } else if (FAILED(VariantCopyInd(&slot.store, caller))) {
                fail(DISP_E_TYPEMISMATCH);
                break;
            }
            arg = slot.store;
            break;
        case Shape::Interface: {
            IUnknown* p = nullptr;
            if (caller && FAILED(QueryArg(caller, shape.iid, &p))) {
                fail(DISP_E_TYPEMISMATCH);
                break;
            }
            // The slot takes over the reference from QueryArg, so cleanup releases it after the
            // call. An omitted optional argument arrives as a null pointer.
            slot.store.vt = VT_UNKNOWN;
            slot.store.punkVal = p;
            arg.vt = shape.vt;
            arg.punkVal = p;
            break;
        }
        case Shape::PtrVariant:
            if (caller && caller->vt == (VT_BYREF | VT_VARIANT)) {
                arg.vt = VT_BYREF | VT_VARIANT;
                arg.pvarVal = caller->pvarVal;
            } else if (caller && !(flags & PARAMFLAG_FOUT)) {
                arg.vt = VT_BYREF | VT_VARIANT;  // an input handed over where it lies
                arg.pvarVal = caller;
            } else if (caller) {
                fail(DISP_E_TYPEMISMATCH);
            } else {
                if (!isRetval) {
                    slot.store.vt = VT_ERROR;
                    slot.store.scode = DISP_E_PARAMNOTFOUND;
                }
                slot.retval = isRetval;
                arg.vt = VT_BYREF | VT_VARIANT;
                arg.pvarVal = &slot.store;
            }
            break;
        case Shape::PtrValue:
        case Shape::PtrInterface:
        case Shape::PtrUserInterface: {
            const bool value = shape.kind == Shape::PtrValue;
            const VARTYPE storeVt = value ? shape.vt : VARTYPE(VT_UNKNOWN);
            const VARTYPE callerBase = caller ? static_cast<VARTYPE>(caller->vt & ~VT_BYREF) : VARTYPE(VT_EMPTY);
            const bool callerInterface = callerBase == VT_UNKNOWN || callerBase == VT_DISPATCH;
            // When the caller's reference already has the declared type, such as VT_BYREF|VT_I4
            // for a pointer to VT_I4, the member works on it directly; the store stays empty and
            // nothing is copied back.
            if (byRefCaller && ((value && callerBase == shape.vt) || (shape.kind == Shape::PtrInterface && callerInterface))) {
                arg.vt = static_cast<VARTYPE>(VT_BYREF | storeVt);  // the caller's own storage
                arg.byref = caller->byref;
                break;
            }
            const bool viaVariant = caller && caller->vt == (VT_BYREF | VT_VARIANT);
            // A pointer to a specific interface goes through a temporary, because the caller's
            // variable is typed only as IUnknown or IDispatch and an incoming object must first be
            // queried for the declared interface.
            const bool viaPointer = byRefCaller && shape.kind == Shape::PtrUserInterface && callerInterface;
            if (byRefCaller && !viaVariant && !viaPointer) {
                fail(DISP_E_TYPEMISMATCH);
                break;
            }
            if (caller && !byRefCaller && !(flags & PARAMFLAG_FIN)) {
                fail(DISP_E_TYPEMISMATCH);  // an out parameter needs somewhere to go
                break;
            }
            // A temporary, filled from the caller for input.
            if (caller && (flags & PARAMFLAG_FIN)) {
                // A plain value given for an in/out parameter gets here too; it is converted, and
                // what the member writes over it is dropped.
                if (value) {
                    HRESULT c = Convert(caller, storeVt, slot.store);
                    if (FAILED(c)) {
                        fail(c == DISP_E_OVERFLOW ? c : DISP_E_TYPEMISMATCH);
                        break;
                    }
                } else {
                    IUnknown* p = nullptr;
                    if (FAILED(QueryArg(caller, shape.iid, &p))) {
                        fail(DISP_E_TYPEMISMATCH);
                        break;
                    }
                    slot.store.punkVal = p;
                }
            }
            // Set after the fill because Convert resets the store, and set even without input, so
            // that whatever the member writes is handed out or freed under the right type.
            slot.store.vt = storeVt;
            if (viaVariant)
                slot.writeBack = caller->pvarVal;
            else if (viaPointer)
                slot.writeBackPointer = caller->ppunkVal;
            slot.retval = isRetval;
            slot.resultVt = value ? storeVt : shape.vt;
            arg.vt = static_cast<VARTYPE>(VT_BYREF | storeVt);
            arg.byref = FieldOf(slot.store, storeVt);
            break;
        }
        default: hr = DISP_E_BADVARTYPE; break;
        }
    }
    if (FAILED(hr)) {
        cleanup();
        return hr;
    }

    const HRESULT callResult = thunk(self, args.data());

    // No temporary is written back after a failure, though a member that worked directly on the
    // caller's storage may already have changed it. The member's own code travels in scode, not in
    // the return value.
    if (FAILED(callResult)) {
        cleanup();
        if (excep) {
            std::memset(excep, 0, sizeof *excep);
            excep->scode = callResult;
        }
        return DISP_E_EXCEPTION;
    }
    for (UINT i = 0; i < total; ++i) {
        Slot& s = slots[i];
        VARIANT* target = s.retval ? result : s.writeBack;
        if (s.store.vt == VT_UNKNOWN && s.resultVt == VT_DISPATCH)
            s.store.vt = VT_DISPATCH;  // a dual interface is handed out as IDispatch
        if (target) {
            VariantClear(target);
            *target = s.store;
            // The plain copy has moved ownership to the target; emptying the store keeps cleanup
            // from freeing the same value.
            VariantInit(&s.store);
        } else if (s.writeBackPointer) {
            if (*s.writeBackPointer)
                (*s.writeBackPointer)->Release();
            *s.writeBackPointer = s.store.punkVal;
            VariantInit(&s.store);
        }
    }
    if (result && !hasRetval)
        VariantInit(result);
    cleanup();
    return S_OK;
}

}  // namespace orvplat

// The table through which IDispatch::Invoke reaches an interface's C++ methods; the IDL
// compiler generates one per dual interface.
#pragma once

#include "platform/com/oleauto.h"

namespace orvplat {

// Calls one member. args holds the parameters in declared order, each converted to the
// member's parameter type: values in their VARIANT field, pointers as VT_BYREF.
typedef HRESULT (*DispatchThunk)(void* self, VARIANT* args);

struct DispatchEntry {
    LONG memid;
    WORD invkind;  // INVOKE_FUNC, INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT, INVOKE_PROPERTYPUTREF
    DispatchThunk call;  // null when a parameter type cannot pass through IDispatch
};

template <class I>
struct DispatchTable;  // static const DispatchEntry* Entries(size_t& count);

}  // namespace orvplat

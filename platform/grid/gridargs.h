// The arguments of a late-bound call on the grid and its objects, in declared order: values
// by value or by reference, converted to what the member takes, and results written back
// into by-reference arguments.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orvplat::grid {

class GridArgs {
public:
    explicit GridArgs(DISPPARAMS* params) : m_params(params) {}

    // DISP_E_BADPARAMCOUNT unless there are exactly n (named arguments are refused).
    HRESULT Expect(UINT n) const;
    HRESULT Number(UINT i, double& out) const;
    // A row or column: a finite number, truncated toward zero; DISP_E_OVERFLOW beyond 32 bits.
    HRESULT Index(UINT i, int& out) const;
    HRESULT Integer(UINT i, LONG& out) const;
    HRESULT Flag(UINT i, bool& out) const;
    HRESULT Text(UINT i, std::string& out) const;
    // The object of a dispatch argument; no reference is added.
    HRESULT Object(UINT i, IDispatch*& out) const;
    // Writes into an argument passed by reference (DISP_E_TYPEMISMATCH for one by value).
    HRESULT PutInteger(UINT i, LONG value) const;
    HRESULT PutFlag(UINT i, bool value) const;

private:
    // The argument's value with a reference followed (a copy the caller clears).
    HRESULT Value(UINT i, VARIANT& out) const;
    const VARIANT* Raw(UINT i) const;

    DISPPARAMS* m_params;
};

}  // namespace orvplat::grid

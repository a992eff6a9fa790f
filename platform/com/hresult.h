// HRESULT codes and macros, and the text of the last failure a platform COM call reported.
#pragma once

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

typedef LONG SCODE;

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
#define FACILITY_WIN32 7
#define FACILITY_ITF 4
constexpr HRESULT HRESULT_FROM_WIN32(unsigned long x)
{
    return (HRESULT)(x) <= 0 ? (HRESULT)(x) : (HRESULT)(((x) & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

#define ORV_HR(x) ((HRESULT)(int32_t)(uint32_t)(x))
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ORV_HR(0x80004001)
#define E_NOINTERFACE ORV_HR(0x80004002)
#define E_POINTER ORV_HR(0x80004003)
#define E_ABORT ORV_HR(0x80004004)
#define E_FAIL ORV_HR(0x80004005)
#define E_UNEXPECTED ORV_HR(0x8000FFFF)
#define E_ACCESSDENIED ORV_HR(0x80070005)
#define E_HANDLE ORV_HR(0x80070006)
#define E_OUTOFMEMORY ORV_HR(0x8007000E)
#define E_INVALIDARG ORV_HR(0x80070057)

#define CLASS_E_NOAGGREGATION ORV_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ORV_HR(0x80040111)
#define REGDB_E_READREGDB ORV_HR(0x80040150)
#define REGDB_E_WRITEREGDB ORV_HR(0x80040151)
#define REGDB_E_KEYMISSING ORV_HR(0x80040152)
#define REGDB_E_CLASSNOTREG ORV_HR(0x80040154)
#define CO_E_NOTINITIALIZED ORV_HR(0x800401F0)
#define CO_E_CLASSSTRING ORV_HR(0x800401F3)
#define CO_E_DLLNOTFOUND ORV_HR(0x800401F8)
#define CO_E_ERRORINDLL ORV_HR(0x800401F9)
#define CO_E_OBJNOTCONNECTED ORV_HR(0x800401FD)

#define DISP_E_UNKNOWNINTERFACE ORV_HR(0x80020001)
#define DISP_E_MEMBERNOTFOUND ORV_HR(0x80020003)
#define DISP_E_PARAMNOTFOUND ORV_HR(0x80020004)
#define DISP_E_TYPEMISMATCH ORV_HR(0x80020005)
#define DISP_E_UNKNOWNNAME ORV_HR(0x80020006)
#define DISP_E_NONAMEDARGS ORV_HR(0x80020007)
#define DISP_E_BADVARTYPE ORV_HR(0x80020008)
#define DISP_E_EXCEPTION ORV_HR(0x80020009)
#define DISP_E_OVERFLOW ORV_HR(0x8002000A)
#define DISP_E_BADINDEX ORV_HR(0x8002000B)
#define DISP_E_ARRAYISLOCKED ORV_HR(0x8002000D)
#define DISP_E_BADPARAMCOUNT ORV_HR(0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL ORV_HR(0x8002000F)

#define TYPE_E_ELEMENTNOTFOUND ORV_HR(0x8002802B)
#define TYPE_E_REGISTRYACCESS ORV_HR(0x8002801C)
#define TYPE_E_LIBNOTREGISTERED ORV_HR(0x8002801D)
#define TYPE_E_INVDATAREAD ORV_HR(0x80028018)
#define TYPE_E_UNSUPFORMAT ORV_HR(0x80028019)
#define TYPE_E_CANTLOADLIBRARY ORV_HR(0x80029C4A)

#define STG_E_INVALIDFUNCTION ORV_HR(0x80030001)
#define STG_E_INVALIDPOINTER ORV_HR(0x80030009)
#define STG_E_MEDIUMFULL ORV_HR(0x80030070)
#define STG_E_INVALIDPARAMETER ORV_HR(0x80030057)

namespace orvplat {

// "0x80040111 CLASS_E_CLASSNOTAVAILABLE" for the codes above, "0x..." for others.
std::string HResultText(HRESULT hr);

// Platform COM calls that fail record why (file and line of a damaged registry, the module
// that could not be loaded, the script line...). The text stays until the next failure.
void SetErrorMessage(std::string message);
const std::string& ErrorMessage();
// Records the message and answers hr, for 'return Fail(hr, ...)'.
HRESULT Fail(HRESULT hr, std::string message);

}  // namespace orvplat

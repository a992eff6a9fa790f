// Block-parameter access on FOUNDATION Fieldbus H1 communication documents: the framework reads
// and writes fieldbus parameters by block index and parameter path ("MODE_BLK.Target" of block
// 3), which the object-dictionary services of IXMLFFH1Communication do not carry. Every FF H1
// document of the XML manager answers QueryInterface for this interface.
//
// Requests and responses are transactions (content DataExchangeRequest / DataExchangeResponse)
// whose transaction type is ReadRequest, ReadResponse, WriteRequest or WriteResponse. Values
// travel as the bytes of the parameter's fieldbus encoding (SAFEARRAY of VT_UI1). A device that
// refuses answers an FMS service error instead (SendFmsServiceError / RecvFmsServiceError).
//
//     CComQIPtr<IXMLFFH1BlockAccess> blocks(ffDocument);
//     blocks->SendReadRequest(reference, 3, CComBSTR("MODE_BLK.Target"), &ok);
#pragma once

#include "OrvFdt2.h"

inline constexpr IID IID_IXMLFFH1BlockAccess = {
    0x4eb6787e, 0xd6ee, 0x4f15, {0x9f, 0xab, 0x0c, 0x99, 0xe5, 0x04, 0x58, 0xa5}};

struct IXMLFFH1BlockAccess : public IUnknown {
    // Client side (the DTM).
    STDMETHOD(SendReadRequest)(BSTR commreference, LONG blockIndex, BSTR parameterPath, VARIANT_BOOL* result) = 0;
    STDMETHOD(RecvReadResponse)(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, SAFEARRAY** data,
                                VARIANT_BOOL* result) = 0;
    STDMETHOD(SendWriteRequest)(BSTR commreference, LONG blockIndex, BSTR parameterPath, SAFEARRAY** data,
                                VARIANT_BOOL* result) = 0;
    STDMETHOD(RecvWriteResponse)(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath,
                                 VARIANT_BOOL* result) = 0;
    // Channel side (the frame, the simulated device).
    STDMETHOD(RecvReadRequest)(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, VARIANT_BOOL* result) = 0;
    STDMETHOD(SendReadResponse)(BSTR commreference, LONG blockIndex, BSTR parameterPath, SAFEARRAY** data,
                                VARIANT_BOOL* result) = 0;
    STDMETHOD(RecvWriteRequest)(BSTR* commreference, LONG* blockIndex, BSTR* parameterPath, SAFEARRAY** data,
                                VARIANT_BOOL* result) = 0;
    STDMETHOD(SendWriteResponse)(BSTR commreference, LONG blockIndex, BSTR parameterPath, VARIANT_BOOL* result) = 0;
};
ORV_UUIDOF(IXMLFFH1BlockAccess, IID_IXMLFFH1BlockAccess);

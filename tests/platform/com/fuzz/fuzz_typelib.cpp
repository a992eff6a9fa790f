// Type-library text from a file beside a module must never crash the loader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/typeinfo.h"

// The only claim is that nothing crashes on the way through, so each result is walked but not
// compared with expected values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ITypeLib* lib = nullptr;
    if (SUCCEEDED(orvplat::LoadTypeLibFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", &lib))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            ITypeInfo* info = nullptr;
            if (FAILED(lib->GetTypeInfo(i, &info)))
                continue;
            TYPEATTR* ta = nullptr;
            info->GetTypeAttr(&ta);
            for (UINT f = 0; f < ta->cFuncs; ++f) {
                FUNCDESC* fd = nullptr;
                info->GetFuncDesc(f, &fd);
                // Only a VT_USERDEFINED parameter has an hreftype to follow; for other types that
                // union member has no meaning.
                for (SHORT p = 0; p < fd->cParams; ++p)
                    if (fd->lprgelemdescParam[p].tdesc.vt == VT_USERDEFINED) {
                        ITypeInfo* ref = nullptr;
                        // Failing to resolve the reference is an acceptable outcome; a resolved
                        // one is ours and is released at once.
                        if (SUCCEEDED(info->GetRefTypeInfo(fd->lprgelemdescParam[p].tdesc.hreftype, &ref)))
                            ref->Release();
                    }
            }
            info->Release();
        }
        lib->Release();
    }
    return 0;
}

// Feeds arbitrary bytes to the fingerprint reader as a .cal file. The data type and the
// block selection vary with the input's length; debug reports that the input asks for
// are removed after each run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fingerprint/fp.h"
#include "fingerprint/setstrct.h"

namespace {

// A private folder for the input and the reports it asks for; removed at exit.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path* folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz_fp.XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        return new std::filesystem::path(tmpl);
    }();
    return *folder;
}

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

size_t ImageSize(int dataType)
{
    switch (dataType) {
    case FP_TYPE_PARAM: return sizeof(FpParamImage);
    case FP_TYPE_EEPROM: return sizeof(FpEepromImage);
    default: return sizeof(FpFloatImage);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Folder();
    std::atexit(RemoveFolder);
    // The reader reports an oversized branch on the standard output; keep the log quiet.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int kTypes[] = {FP_TYPE_FLOAT_1, FP_TYPE_FLOAT_2, FP_TYPE_PARAM, FP_TYPE_EEPROM, FP_TYPE_FLOAT_HOST, 3};
    const std::filesystem::path cal = Folder() / "input.cal";
    FILE* f = std::fopen(cal.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);

    const int dataType = kTypes[size % 6];
    const char* ident = (size / 6) % 2 ? "S1" : nullptr;
    unsigned char* image = nullptr;
    int line = -1;
    const int result = fp_read_fingerprint(cal.c_str(), ident, &image, dataType, &line);
    if (line < 0 || result < 0)
        std::abort();
    if (image) {
        volatile unsigned sum = 0;
        for (size_t i = 0; i < ImageSize(dataType); ++i)
            sum = sum + image[i];
    }

    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) {
        if (entry.path().filename() != "input.cal")
            std::filesystem::remove_all(entry.path(), ec);
    }
    return 0;
}

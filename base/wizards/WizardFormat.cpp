#include "base/wizards/WizardFormat.h"

#include <cstring>
#include <string>

namespace OrvFDTBase {

namespace {

// The conversion letters of the format, 'f' or 's' each, or false for one the callers never pass.
bool Conversions(const char* format, std::string& kinds)
{
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const bool wide = *p == 'l';  // "%lf" is a double as well, "%ls" no text of ours
        if (wide)
            ++p;
        if (*p && std::strchr("feEgGaA", *p))
            kinds += 'f';
        else if (*p == 's' && !wide)
            kinds += 's';
        else
            return false;  // '*', lengths, integers, pointers, the end of the text
    }
    return true;
}

}  // namespace

bool LoadCheckedFormat(UINT id, const char* kinds, CString& format)
{
    format.Empty();
    CString text;
    std::string found;
    if (!text.LoadString(id) || !Conversions(text.GetString(), found) || found != kinds)
        return false;
    format = text;
    return true;
}

}  // namespace OrvFDTBase

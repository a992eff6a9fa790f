/*
 * Keeps the default file mode in one process-wide atomic, text at first, shared by setter and
 * getter.
 */
#include "platform/win32/fmode.h"

#include <atomic>
#include <cerrno>

namespace {
std::atomic<int> g_fmode{_O_TEXT};
}

errno_t _set_fmode(int mode)
{
    if (mode != _O_TEXT && mode != _O_BINARY)
        return EINVAL;
    g_fmode = mode;
    return 0;
}

errno_t _get_fmode(int* mode)
{
    if (!mode)
        return EINVAL;
    *mode = g_fmode;
    return 0;
}

// The C runtime's default file translation mode. Files here are never translated, so the
// mode is only kept: a program that sets it reads back what it set.
#pragma once

#ifndef _O_TEXT
#define _O_TEXT 0x4000
#endif
#ifndef _O_BINARY
#define _O_BINARY 0x8000
#endif

typedef int errno_t;

// EINVAL for anything but _O_TEXT and _O_BINARY (the mode stays as it was).
errno_t _set_fmode(int mode);
// EINVAL for a null pointer.
errno_t _get_fmode(int* mode);

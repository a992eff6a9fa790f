// Streams and stream persistence: IStream over memory, IPersistStreamInit.
#pragma once

#include "platform/com/oleauto.h"

// QuadPart and the two halves share the same eight bytes. HighPart is signed because seek
// distances can be negative: -1 is LowPart 0xFFFFFFFF with HighPart -1 on a little-endian machine.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
// The unsigned twin, for sizes and absolute positions. 4 GiB is LowPart 0 with HighPart 1.
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

// The origin Seek adds its distance to; MemoryStream rejects other values.
enum STREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum STGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };

// MemoryStream::Stat sets type and cbSize and leaves the other fields zero, so a zero time or
// clsid here means "not provided".
struct STATSTG {
    LPOLESTR pwcsName;  // CoTaskMemAlloc'ed, or NULL with STATFLAG_NONAME
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// QueryInterface matches on these values, so they must stay equal to the published ids that other
// components use.
inline constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};

// Read and Write sit in this base so that they precede the IStream methods in the vtable.
struct ISequentialStream : public IUnknown {
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};
ORV_UUIDOF(ISequentialStream, IID_ISequentialStream);

// The order of declaration fixes the vtable order. Inserting or moving a method would break
// callers built against the old layout.
struct IStream : public ISequentialStream {
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) = 0;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
    STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
    STDMETHOD(Revert)() = 0;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    STDMETHOD(Clone)(IStream** ppstm) = 0;
};
typedef IStream* LPSTREAM;
ORV_UUIDOF(IStream, IID_IStream);

// The common base through which a caller can ask an object for its class before choosing how to
// load it.
struct IPersist : public IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) = 0;
};
ORV_UUIDOF(IPersist, IID_IPersist);

// Extends IPersist, so GetClassID comes before these methods in the vtable. The same rule on order
// applies as for IStream.
struct IPersistStreamInit : public IPersist {
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(Load)(LPSTREAM pStm) = 0;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) = 0;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) = 0;
    STDMETHOD(InitNew)() = 0;
};
ORV_UUIDOF(IPersistStreamInit, IID_IPersistStreamInit);

// A growable memory stream. hGlobal must be NULL (memory handles are not supported here).
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);

namespace orvplat {
// A memory stream holding a copy of 'data', positioned at its start.
HRESULT CreateMemoryStream(const void* data, size_t size, IStream** ppstm);
// The whole content of a stream created by CreateStreamOnHGlobal/CreateMemoryStream.
bool MemoryStreamContent(IStream* stream, std::string& out);
}  // namespace orvplat

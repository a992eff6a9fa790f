/*
 * Implements IStream over a growable byte string in memory. Each MemoryStream has its own position
 * but reaches the bytes through a shared pointer, so a write or resize through one clone is seen
 * by the others. CreateStreamOnHGlobal and CreateMemoryStream make the streams, and
 * MemoryStreamContent gets the bytes back out after asking the object for a private interface id.
 */
#include "platform/com/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/com/unknownimpl.h"

namespace {

// Held by shared_ptr, so the bytes live until the last clone is gone.
struct Buffer {
    std::string bytes;
};

// Identifies this implementation rather than an interface of its own. MemoryStreamContent relies
// on it before casting to MemoryStream, so no other class may answer to this id.
inline constexpr IID IID_MemoryStreamImpl = {0x5E7B3A51, 0x0C2D, 0x4A8E, {0x9B, 0x61, 0x3D, 0x27, 0xF0, 0x14, 0x88, 0xA2}};

// Clones share the bytes and keep their own position, as streams on one memory block do.
class MemoryStream final
    : public orvplat::UnknownImpl<IStream, IID_ISequentialStream, IID_IStream, IID_MemoryStreamImpl> {
public:
    explicit MemoryStream(std::shared_ptr<Buffer> buffer, ULONGLONG pos = 0) : m_buffer(std::move(buffer)), m_pos(pos) {}
    virtual ~MemoryStream() = default;

    // Reads what is left and reports a short read as S_FALSE. With 10 bytes, position 8 and cb 5,
    // it copies 2 bytes and moves to 10. A position beyond the end reads nothing.
    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        const std::string& b = m_buffer->bytes;
        ULONG n = 0;
        if (m_pos < b.size())
            n = static_cast<ULONG>(std::min<ULONGLONG>(cb, b.size() - m_pos));
        if (n)
            std::memcpy(pv, b.data() + m_pos, n);
        m_pos += n;
        if (pcbRead)
            *pcbRead = n;
        return n < cb ? S_FALSE : S_OK;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        std::string& b = m_buffer->bytes;
        // Limits the stream to 2 GiB. The check comes before the resize, so a refused write
        // changes neither bytes nor position.
        if (m_pos + cb > (1ull << 31))
            return STG_E_MEDIUMFULL;
        // Writing past the end fills the gap with zeros: 4 bytes, position 6 and a 2-byte write
        // give 8 bytes, with bytes 4 and 5 zero.
        if (b.size() < m_pos + cb)
            b.resize(static_cast<size_t>(m_pos + cb), '\0');
        if (cb)
            std::memcpy(b.data() + m_pos, pv, cb);
        m_pos += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        long long base;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<long long>(m_pos); break;
        case STREAM_SEEK_END: base = static_cast<long long>(m_buffer->bytes.size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        const long long target = base + move.QuadPart;
        // Just a position before the start is refused. One past the end is kept, and the buffer
        // does not grow until a write happens there.
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<ULONGLONG>(target);
        if (newPos)
            newPos->QuadPart = m_pos;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > (1ull << 31))
            return STG_E_MEDIUMFULL;
        // Leaves the position alone, here and in clones, even when it now lies past the end.
        m_buffer->bytes.resize(static_cast<size_t>(size.QuadPart), '\0');
        return S_OK;
    }
    STDMETHODIMP CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!pstm)
            return STG_E_INVALIDPOINTER;
        const std::string& b = m_buffer->bytes;
        ULONGLONG n = m_pos < b.size() ? std::min<ULONGLONG>(cb.QuadPart, b.size() - m_pos) : 0;
        std::string chunk = b.substr(static_cast<size_t>(m_pos), static_cast<size_t>(n));
        ULONG written = 0;
        HRESULT hr = pstm->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &written);
        m_pos += n;
        if (pcbRead)
            pcbRead->QuadPart = n;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return hr;
    }
    // Writes land in the shared buffer at once, so nothing is pending to commit.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        // The name stays null whatever the flag says, so the caller has no string to free.
        std::memset(st, 0, sizeof *st);
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = m_buffer->bytes.size();
        return S_OK;
    }
    // The clone starts at the current position and moves independently from then on.
    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = new MemoryStream(m_buffer, m_pos);
        (*ppstm)->AddRef();
        return S_OK;
    }

    const std::string& Bytes() const { return m_buffer->bytes; }

private:
    std::shared_ptr<Buffer> m_buffer;
    ULONGLONG m_pos;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    // The stream owns its memory, so an existing handle is refused instead of being ignored. The
    // second argument has no effect.
    if (hGlobal)
        return E_INVALIDARG;
    return orvplat::CreateMemoryStream(nullptr, 0, ppstm);
}

namespace orvplat {

HRESULT CreateMemoryStream(const void* data, size_t size, IStream** ppstm)
{
    if (!ppstm)
        return E_POINTER;
    auto buffer = std::make_shared<Buffer>();
    // Allows null data for an empty stream.
    if (size)
        buffer->bytes.assign(static_cast<const char*>(data), size);
    *ppstm = new MemoryStream(std::move(buffer));
    (*ppstm)->AddRef();
    return S_OK;
}

// Returns false for null and for streams of another implementation, leaving out untouched. The
// stream's position plays no part: the whole buffer is copied.
bool MemoryStreamContent(IStream* stream, std::string& out)
{
    if (!stream)
        return false;
    IStream* impl = nullptr;
    if (FAILED(stream->QueryInterface(IID_MemoryStreamImpl, reinterpret_cast<void**>(&impl))))
        return false;
    out = static_cast<MemoryStream*>(impl)->Bytes();
    // Balances the reference QueryInterface added.
    impl->Release();
    return true;
}

}  // namespace orvplat

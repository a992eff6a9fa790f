// Bitmap files: BMP and PNG decoding, PNG encoding, and LoadBitmap from the resource
// chain. Every size and offset of a BMP is checked against the data before it is used.
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/win32/fileio.h"
#include "platform/win32/resources.h"

namespace orvplat::gdi {
namespace {

// The readers assemble little-endian values byte by byte, so p needs no alignment. They check no
// bounds; the caller must have done so.
uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
int32_t I32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

// Value of a masked channel scaled to 8 bits.
uint32_t Channel(uint32_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    // The loop ends only because a zero mask has already returned. For mask 0x7C00 the shift is 10
    // and m is 31, so v = 0x4000 gives x = 16 and (16 * 255 + 15) / 31 = 132.
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t m = mask >> shift;
    // 64 bits wide, since a mask covering most of 32 bits would overflow in x * 255.
    uint64_t x = (v & mask) >> shift;
    return static_cast<uint32_t>((x * 255 + m / 2) / m);
}

// Answers null for anything malformed or unsupported, and DecodeBitmap then tries PNG. All checks
// come before the pixel loop, which reads the rows without further tests.
std::unique_ptr<Bitmap> DecodeBmp(std::string_view bytes)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 14 + 12 || d[0] != 'B' || d[1] != 'M')
        return nullptr;
    const uint32_t offBits = U32(d + 10);
    const unsigned char* h = d + 14;
    const uint32_t hsize = U32(h);
    if (hsize < 12 || 14 + static_cast<uint64_t>(hsize) > n)
        return nullptr;
    int64_t width, height;
    uint32_t bpp, compression = 0, clrUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    size_t paletteEntry = 4;
    // The 12-byte header has 16-bit sizes, no compression field and palette entries of three bytes
    // instead of four.
    if (hsize == 12) {
        width = U16(h + 4);
        height = static_cast<int16_t>(U16(h + 6));
        bpp = U16(h + 10);
        paletteEntry = 3;
    } else {
        if (hsize < 40)
            return nullptr;
        width = I32(h + 4);
        height = I32(h + 8);
        bpp = U16(h + 14);
        compression = U32(h + 16);
        clrUsed = U32(h + 32);
    }
    size_t after = 14 + hsize;
    if (compression == 3 || compression == 6) {  // bit fields
        // Headers of 52 bytes or more hold the channel masks themselves. With a shorter one the
        // masks follow the header and need their own bounds check.
        if (hsize >= 52) {
            masks[0] = U32(h + 40), masks[1] = U32(h + 44), masks[2] = U32(h + 48);
        } else {
            if (after + 12 > n)
                return nullptr;
            masks[0] = U32(d + after), masks[1] = U32(d + after + 4), masks[2] = U32(d + after + 8);
            after += 12;
        }
        if (bpp != 16 && bpp != 32)
            return nullptr;
    } else if (compression != 0) {
        return nullptr;  // run-length coded bitmaps are not used
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    // A negative height marks rows stored from the top down. The value is held in 64 bits, so
    // negating even the lowest 32-bit number does not overflow.
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    // Uncompressed 16-bit pixels carry no masks in the file and use five bits per channel.
    if (compression == 0 && bpp == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;

    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        // Zero colours used means the full palette for the depth, for example 16 entries at 4
        // bits.
        uint64_t count = clrUsed ? clrUsed : (1u << bpp);
        if (count > 256 || after + count * paletteEntry > n)
            return nullptr;
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned char* e = d + after + i * paletteEntry;
            palette.push_back((uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
        }
    }
    // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits are 240 bits, which take 8
    // words or 32 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    // offBits is compared with n first, because n - offBits is unsigned and would wrap otherwise.
    if (offBits < 14 + 12 || offBits > n || stride * static_cast<uint64_t>(height) > n - offBits)
        return nullptr;

    // Only a pure black and white palette, in either order, makes a 1-bit bitmap. Two other
    // colours need 32 bits to survive.
    bool mono = bpp == 1 && palette.size() == 2 &&
                ((palette[0] == 0 && palette[1] == 0xFFFFFF) || (palette[0] == 0xFFFFFF && palette[1] == 0));
    std::unique_ptr<Bitmap> b = MakeBitmap(static_cast<int>(width), static_cast<int>(height), mono ? 1 : 32, 0);
    if (!b)
        return nullptr;
    unsigned char* out = cairo_image_surface_get_data(b->surface);
    const int outStride = cairo_image_surface_get_stride(b->surface);
    for (int64_t y = 0; y < height; ++y) {
        // Files normally store the bottom row first, so with height 3 output row 0 comes from file
        // row 2.
        const unsigned char* row = d + offBits + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        uint32_t* o = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t px = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                uint64_t bit = static_cast<uint64_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts
                // at bit 12, which is byte 1 with a shift of 0, the low half.
                unsigned v = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // The palette may be shorter than the depth allows, so an index past its end
                // becomes black.
                px = v < palette.size() ? palette[v] : 0;
                break;
            }
            case 16: {
                uint32_t v = U16(row + x * 2);
                px = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
                break;
            }
            case 24: px = (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3]; break;
            case 32: {
                uint32_t v = U32(row + x * 4);
                px = compression ? (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2])
                                 : v & 0xFFFFFF;
                break;
            }
            }
            o[x] = px;
        }
    }
    // The pixels were written behind cairo's back, and it must be told before it uses the surface
    // again.
    cairo_surface_mark_dirty(b->surface);
    return b;
}

struct ReadCursor {
    std::string_view bytes;
    size_t pos = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length)
{
    auto* c = static_cast<ReadCursor*>(closure);
    // pos never passes the size, so the subtraction cannot wrap. A request for more than is left
    // fails as a whole, which stops the decoder on a truncated file.
    if (c->bytes.size() - c->pos < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, c->bytes.data() + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<Bitmap> DecodePng(std::string_view bytes)
{
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The least length is the 8-byte signature, 8 bytes of chunk length and type, and the 13-byte
    // header. The width therefore starts at byte 16.
    if (bytes.size() < 8 + 8 + 13 || std::memcmp(bytes.data(), kSig, 8) != 0)
        return nullptr;
    // The header's size is checked before the decoder allocates the picture.
    const auto* ihdr = reinterpret_cast<const unsigned char*>(bytes.data()) + 16;
    uint32_t w = (uint32_t{ihdr[0]} << 24) | (ihdr[1] << 16) | (ihdr[2] << 8) | ihdr[3];
    uint32_t h = (uint32_t{ihdr[4]} << 24) | (ihdr[5] << 16) | (ihdr[6] << 8) | ihdr[7];
    // The area is limited as well as each side: 8192 x 8192 is exactly 2^26 and passes, while
    // 32767 x 32767 does not.
    if (w == 0 || h == 0 || w > 32767 || h > 32767 || uint64_t{w} * h > (uint64_t{1} << 26))
        return nullptr;
    ReadCursor cursor{bytes, 0};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(ReadChunk, &cursor);
    // On failure cairo returns a surface in an error state, not null, so it still has to be
    // destroyed.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    std::unique_ptr<Bitmap> b =
        MakeBitmap(cairo_image_surface_get_width(img), cairo_image_surface_get_height(img), 32, 0xFFFFFF);
    if (b) {
        cairo_t* cr = cairo_create(b->surface);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);  // over the white fill: transparency becomes white
        cairo_destroy(cr);
    }
    cairo_surface_destroy(img);
    return b;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Shifting the source by the negated corner puts part at the origin of a new image of its size.
// The RGB24 target leaves alpha out of the file. An empty or inverted part fails before png is
// touched.
bool EncodeSurfacePart(cairo_surface_t* surface, const RECT& part, std::string& png)
{
    int w = part.right - part.left, h = part.bottom - part.top;
    if (w <= 0 || h <= 0)
        return false;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_surface(cr, surface, -part.left, -part.top);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // WriteChunk only appends, so earlier contents must go first.
    png.clear();
    bool ok = cairo_surface_write_to_png_stream(img, WriteChunk, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return ok;
}

bool WritePng(const std::string& png, const std::string& path, std::string* error)
{
    return WriteFileAtomic(MapPath(path), png, error);
}

}  // namespace
}  // namespace orvplat::gdi

using namespace orvplat::gdi;

namespace orvplat {

HBITMAP DecodeBitmap(std::string_view bytes)
{
    ORV_GDI_LOCK;
    std::unique_ptr<Bitmap> b = DecodeBmp(bytes);
    if (!b)
        b = DecodePng(bytes);
    return RegisterBitmap(std::move(b));
}

HBITMAP LoadBitmapFile(const std::string& path)
{
    std::string bytes;
    if (!ReadFile(MapPath(path), bytes, nullptr, 64u << 20))
        return nullptr;
    return DecodeBitmap(bytes);
}

bool EncodePng(HBITMAP bitmap, std::string& png)
{
    ORV_GDI_LOCK;
    Bitmap* b = FindBitmap(bitmap);
    if (!b)
        return false;
    // Drawing still pending in cairo has to reach the surface before it is read.
    cairo_surface_flush(b->surface);
    return EncodeSurfacePart(b->surface, RECT{0, 0, b->width, b->height}, png);
}

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path, std::string* error)
{
    std::string png;
    if (!EncodePng(bitmap, png)) {
        if (error)
            *error = "not a bitmap";
        return false;
    }
    return WritePng(png, path, error);
}

bool SaveDCPng(HDC hdc, const std::string& path, std::string* error)
{
    std::string png;
    {
        ORV_GDI_LOCK;
        DC* dc = FindDC(hdc);
        Bitmap* b = nullptr;
        RECT part{0, 0, 0, 0};
        // A memory DC saves its whole selected bitmap. A region or window DC saves its target, cut
        // down to the target clip if there is one. Other kinds leave b null and end in the error
        // below.
        if (dc && dc->kind == DCKind::Memory) {
            b = FindBitmap(ToHandle(dc->bitmap));
            if (b)
                part = RECT{0, 0, b->width, b->height};
        } else if (dc && (dc->kind == DCKind::Region || dc->kind == DCKind::Window)) {
            b = FindBitmap(ToHandle(dc->target));
            if (b) {
                part = RECT{0, 0, b->width, b->height};
                if (dc->hasTargetClip)
                    IntersectRect(&part, &part, &dc->targetClip);
            }
        }
        // The comma runs the flush only when b is set, and before encoding. A clip that misses the
        // bitmap leaves part empty, so encoding fails and the same error is reported.
        if (!b || (cairo_surface_flush(b->surface), !EncodeSurfacePart(b->surface, part, png))) {
            if (error)
                *error = "the device context shows no picture";
            return false;
        }
    }
    return WritePng(png, path, error);
}

}  // namespace orvplat

HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name)
{
    if (!name)
        return nullptr;
    // Without a module the holder is searched for by name. The load and the size query must use
    // that same holder, as found belongs to it.
    HINSTANCE holder = module ? module : orvplat::FindResourceHolder(name, RT_BITMAP);
    HRSRC found = holder ? FindResource(holder, name, RT_BITMAP) : nullptr;
    HGLOBAL data = found ? LoadResource(holder, found) : nullptr;
    if (!data)
        return nullptr;
    const auto* bytes = static_cast<const char*>(LockResource(data));
    // The resource must hold a complete BMP or PNG file. DecodeBmp looks for the leading "BM" file
    // header, so a bare bitmap header is refused.
    return orvplat::DecodeBitmap(std::string_view(bytes, SizeofResource(holder, found)));
}

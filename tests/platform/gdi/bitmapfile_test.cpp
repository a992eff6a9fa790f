// Bitmap files: BMP and PNG decoding, bitmap resources, PNG output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/fileio.h"
#include "platform/win32/resources.h"

namespace {

// Builds small image files byte by byte in memory, decodes them and compares the depth and corner
// pixels of the resulting bitmaps. Bmp lays out the headers through the Put helpers, and PixelOf
// and InfoOf read back what the decoder made. Damaged variants are made by patching one valid file
// at known offsets. The last test goes through real files in a temporary folder and through a
// resource module, which must be attached before lookups without a module can find its bitmaps and
// detached before it is freed.
void Put16(std::string& s, size_t at, uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Writes the low half first, giving little-endian order: 0x7FFFFFFF becomes FF FF FF 7F. It
// overwrites in place, so the string must already reach at + 4.
void Put32(std::string& s, size_t at, uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// A BMP file with a 40-byte header; rows are given top row first and padded here.
std::string Bmp(int w, int h, int bpp, const std::vector<std::string>& rowsTopFirst,
                const std::vector<uint32_t>& palette = {}, bool topDown = false, uint32_t compression = 0,
                const std::vector<uint32_t>& masks = {})
{
    // Pixels start right after the masks and palette, so three masks and no palette put them at 54
    // + 12 = 66.
    size_t header = 14 + 40 + masks.size() * 4 + palette.size() * 4;
    // Rows are rounded up to whole 32-bit units: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 =
    // 2 units, so 8 bytes for 6 bytes of pixels.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    std::string s(header, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 10, static_cast<uint32_t>(header));
    Put32(s, 14, 40);
    Put32(s, 18, static_cast<uint32_t>(w));
    // A negative height marks the first stored row as the top one; the cast keeps its two's
    // complement bits.
    Put32(s, 22, static_cast<uint32_t>(topDown ? -h : h));
    Put16(s, 26, 1);
    Put16(s, 28, static_cast<uint32_t>(bpp));
    Put32(s, 30, compression);
    Put32(s, 46, static_cast<uint32_t>(palette.size()));
    size_t at = 54;
    for (uint32_t m : masks) {
        Put32(s, at, m);
        at += 4;
    }
    for (uint32_t rgb : palette) {  // stored blue, green, red, 0
        s[at] = static_cast<char>(rgb & 0xFF);
        s[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
        s[at + 2] = static_cast<char>((rgb >> 16) & 0xFF);
        at += 4;
    }
    for (int i = 0; i < h; ++i) {
        // Bottom-up files store the last picture row first, so i = 0 picks row h - 1. The caller
        // must supply at least h rows.
        std::string row = rowsTopFirst[static_cast<size_t>(topDown ? i : h - 1 - i)];
        row.resize(stride, '\0');
        s += row;
    }
    // The file size can be filled in only after the rows have been appended.
    Put32(s, 2, static_cast<uint32_t>(s.size()));
    return s;
}

// Selects the bitmap into a DC of its own and puts the old one back, so the bitmap can be selected
// elsewhere or deleted afterwards. It must not be selected in another DC when this is called.
COLORREF PixelOf(HBITMAP bmp, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

BITMAP InfoOf(HBITMAP bmp)
{
    BITMAP bm{};
    ::GetObject(bmp, sizeof bm, &bm);
    return bm;
}

TEST(BitmapFile, DecodesTheBmpForms)
{
    // Pixel (0,0) is the top left in every case; palettes give 0x00RRGGBB.
    struct Case {
        const char* name;
        // Packed pixels start at the high bits: byte 0x12 at 4 bits is palette entry 1, then entry
        // 2. The 16-bit bytes 00 7C form 0x7C00, whose five red bits are all set, hence 255.
        std::string file;
        // The file stores blue first, so the bytes 01 02 03 are expected as RGB(3, 2, 1).
        COLORREF topLeft, bottomRight;
        // Depth of the decoded bitmap, not of the file: one bit survives for the black and white
        // palette, while the coloured 1-bit file becomes 32 bits.
        int bitsPixel;
    } cases[] = {
        {"24 bits", Bmp(2, 2, 24, {std::string("\x00\x00\xFF\x00\xFF\x00", 6), std::string("\xFF\x00\x00\x10\x20\x30", 6)}),
         RGB(255, 0, 0), RGB(0x30, 0x20, 0x10), 32},
        {"32 bits top-down",
         Bmp(2, 2, 32, {std::string("\x01\x02\x03\x00\x00\x00\x00\x00", 8), std::string(8, '\0') + ""}, {}, true),
         RGB(3, 2, 1), RGB(0, 0, 0), 32},
        {"8 bits", Bmp(2, 2, 8, {std::string("\x01\x00", 2), std::string("\x00\x02", 2)}, {0x000000, 0xFF0000, 0x0000FF}),
         RGB(255, 0, 0), RGB(0, 0, 255), 32},
        {"4 bits", Bmp(2, 1, 4, {std::string("\x12", 1)}, {0, 0x00FF00, 0x808080}), RGB(0, 255, 0), RGB(128, 128, 128), 32},
        {"1 bit black and white", Bmp(2, 1, 1, {std::string("\x80", 1)}, {0x000000, 0xFFFFFF}), RGB(255, 255, 255),
         RGB(0, 0, 0), 1},
        {"1 bit coloured", Bmp(2, 1, 1, {std::string("\x40", 1)}, {0xFF0000, 0x0000FF}), RGB(255, 0, 0), RGB(0, 0, 255), 32},
        {"16 bits 5-5-5", Bmp(1, 1, 16, {std::string("\x00\x7C", 2)}), RGB(255, 0, 0), RGB(255, 0, 0), 32},
        {"16 bits 5-6-5", Bmp(1, 1, 16, {std::string("\xE0\x07", 2)}, {}, false, 3, {0xF800, 0x07E0, 0x001F}),
         RGB(0, 255, 0), RGB(0, 255, 0), 32},
    };
    for (const Case& c : cases) {
        HBITMAP b = orvplat::DecodeBitmap(c.file);
        ASSERT_NE(b, nullptr) << c.name;
        BITMAP bm = InfoOf(b);
        EXPECT_EQ(bm.bmBitsPixel, c.bitsPixel) << c.name;
        EXPECT_EQ(PixelOf(b, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(PixelOf(b, bm.bmWidth - 1, bm.bmHeight - 1), c.bottomRight) << c.name;
        ::DeleteObject(b);
    }
}

TEST(BitmapFile, RefusesDamagedFiles)
{
    // Rows of 4 * 3 = 12 bytes need no padding, so cutting 5 bytes off the end removes real
    // pixels.
    std::string good = Bmp(4, 4, 24, std::vector<std::string>(4, std::string(12, '\x7F')));
    // The unpatched file must decode, or the refusals below would prove nothing about the patched
    // field.
    ASSERT_NE(orvplat::DecodeBitmap(good), nullptr);
    // Offsets follow the layout in Bmp: 10 is the pixel start, 14 the header size, 18 the width,
    // 22 the height and 30 the compression.
    auto patched = [&](size_t at, uint32_t v) {
        std::string s = good;
        Put32(s, at, v);
        return s;
    };
    struct Case {
        const char* name;
        // The extreme sizes probe arithmetic too: 0x80000000 as a signed height has no positive
        // counterpart in 32 bits, and the PNG header claims 65536 by 65536 pixels with 16 bytes
        // behind it.
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not a bitmap", "hello world, not an image at all"},
        {"truncated pixels", good.substr(0, good.size() - 5)},
        {"truncated header", good.substr(0, 30)},
        {"zero width", patched(18, 0)},
        {"huge width", patched(18, 0x7FFFFFFF)},
        {"huge height", patched(22, 0x80000000u)},
        {"pixels past the end", patched(10, 0xFFFFFFF0u)},
        {"header past the end", patched(14, 0x10000)},
        {"run-length coded", patched(30, 1)},
        {"bad bit count", [&] {
             std::string s = good;
             Put16(s, 28, 7);
             return s;
         }()},
        {"palette too large", Bmp(1, 1, 8, {std::string(1, '\0')}, std::vector<uint32_t>(300, 0))},
        {"png signature only", std::string("\x89PNG\r\n\x1A\n", 8)},
        {"png claiming a huge picture",
         std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x00\x01\x00\x00\x00\x01\x00\x00\x08\x02\0\0\0", 29) +
             std::string(16, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvplat::DecodeBitmap(c.file), nullptr) << c.name;
}

TEST(BitmapFile, PngRoundTripAndBitmapResources)
{
    // The three channels differ, so swapped red and blue would show. The odd pixel set below is
    // the bottom right one, which would reveal a flipped picture.
    HBITMAP b = orvplat::CreateColorBitmap(3, 2, RGB(10, 20, 30));
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, b);
    ::SetPixel(dc, 2, 1, RGB(200, 0, 100));
    ::SelectObject(dc, old);
    std::string png;
    ASSERT_TRUE(orvplat::EncodePng(b, png));
    HBITMAP back = orvplat::DecodeBitmap(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelOf(back, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(PixelOf(back, 2, 1), RGB(200, 0, 100));

    // Bitmap resources name their files; a null module searches the whole chain.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv_gdi_bitmaps";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "b272.png").string();
    ASSERT_TRUE(orvplat::SaveBitmapPng(b, path));
    // Has the right first two letters but no usable header, so id 274 finds its file and fails in
    // decoding.
    ASSERT_TRUE(orvplat::WriteFileAtomic((dir / "broken.bmp").string(), "BM not a bitmap"));
    std::string error;
    // The bare file names are found in the folder of the path passed along with the text.
    HINSTANCE holder = orvplat::LoadResourceText(
        "<resources><bitmap id=\"272\" file=\"b272.png\"/><bitmap id=\"274\" file=\"broken.bmp\"/>"
        "<bitmap id=\"275\" file=\"gone.bmp\"/></resources>",
        (dir / "bitmaps.xml").string(), &error);
    ASSERT_TRUE(holder) << error;
    // Needed for the CBitmap loads below, which name no module.
    orvplat::AttachResourceLibrary(holder);
    CBitmap loaded;
    EXPECT_TRUE(loaded.LoadBitmap(272));
    BITMAP bm{};
    loaded.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 3);
    HBITMAP direct = ::LoadBitmap(holder, MAKEINTRESOURCE(272));
    EXPECT_EQ(PixelOf(direct, 2, 1), RGB(200, 0, 100));
    ::DeleteObject(direct);
    for (UINT id : {273u, 274u, 275u}) {  // missing, unreadable, its file gone
        CBitmap missing;
        EXPECT_FALSE(missing.LoadBitmap(id)) << id;
        // A failed load must leave the wrapper empty.
        EXPECT_EQ(missing.m_hObject, nullptr);
    }
    // Detached before it is freed, so that the search chain does not keep a released module.
    orvplat::DetachResourceLibrary(holder);
    orvplat::FreeResourceFile(holder);
    EXPECT_EQ(::LoadBitmap(nullptr, MAKEINTRESOURCE(272)), nullptr);

    HBITMAP fromFile = orvplat::LoadBitmapFile(path);
    EXPECT_EQ(PixelOf(fromFile, 2, 1), RGB(200, 0, 100));
    EXPECT_EQ(orvplat::LoadBitmapFile((dir / "none.bmp").string()), nullptr);
    EXPECT_FALSE(orvplat::SaveBitmapPng(nullptr, path));

    // The picture of a DC is what its bitmap shows.
    ::SelectObject(dc, fromFile);
    // From here on fromFile stays selected in dc, which is why the DC is deleted before the
    // bitmaps at the end.
    std::string dcPath = (dir / "dc.png").string();
    EXPECT_TRUE(orvplat::SaveDCPng(dc, dcPath));
    HBITMAP dcPicture = orvplat::LoadBitmapFile(dcPath);
    EXPECT_EQ(PixelOf(dcPicture, 2, 1), RGB(200, 0, 100));
    HDC screen = ::GetDC(nullptr);
    EXPECT_FALSE(orvplat::SaveDCPng(screen, dcPath));
    ::ReleaseDC(nullptr, screen);
    ::DeleteDC(dc);
    for (HBITMAP h : {b, back, fromFile, dcPicture})
        ::DeleteObject(h);
    std::filesystem::remove_all(dir);
}

}  // namespace

// Platform services around the drawing layer: bitmap files, PNG pictures, the recording of
// drawing calls, the default printer and its PDF output, and the device contexts the
// window code makes for windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace orvplat {

// ---- Bitmaps and pictures

// Decodes a BMP (uncompressed 1/4/8/16/24/32 bits, bit fields) or PNG file image into a
// bitmap; NULL when the data is neither or is damaged. A two-colour black-and-white BMP
// becomes a monochrome bitmap. PNG transparency is flattened onto white, the key colour of
// the masked drawings.
HBITMAP DecodeBitmap(std::string_view bytes);
HBITMAP LoadBitmapFile(const std::string& path);

// PNG of a bitmap, or of what a DC shows (the selected bitmap of a memory DC, the window
// part of a window DC). Written atomically; false and *error on failure.
bool EncodePng(HBITMAP bitmap, std::string& png);
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path, std::string* error = nullptr);
bool SaveDCPng(HDC dc, const std::string& path, std::string* error = nullptr);

// A colour bitmap of the given size filled with one colour (tests, window pictures).
HBITMAP CreateColorBitmap(int width, int height, COLORREF fill);

// ---- Recording of drawing calls

// One recorded call: the name as in the drawing interface ("TextOut", "LineTo",
// "SelectObject", ...), its numeric arguments in call order (points and rectangles
// flattened, colours as COLORREF values), its text argument (UTF-8) and the drawing state
// that applied to it.
struct GdiCall {
    std::string name;
    std::vector<int64_t> args;
    std::string text;

    LOGPEN pen{};
    LOGBRUSH brush{};
    std::string fontFace;  // face name as requested, not the installed font
    LONG fontHeight = 0;
    LONG fontWeight = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = 0;
    UINT textAlign = 0;

    // "TextOut(10,20,\"Hello\")": name, arguments, then the quoted text if any.
    std::string ToString() const;
};

// Recording keeps drawing: the calls are listed and also drawn on the DC's surface.
void SetDCRecording(HDC dc, bool on);
std::vector<GdiCall> RecordedCalls(HDC dc);
void ClearRecordedCalls(HDC dc);
// A memory DC with a white colour bitmap of the size selected and recording on.
HDC CreateRecordingDC(int width, int height);

// A DC drawing into part of a bitmap: device (0, 0) is 'origin' in the bitmap and nothing is
// drawn outside 'clip' (bitmap coordinates; NULL: the whole bitmap). DeleteDC leaves the
// bitmap alone.
HDC CreateBitmapRegionDC(HBITMAP target, POINT origin, const RECT* clip);

// ---- Printing

// The default printer is a PDF writer for A4 portrait pages at 600 dots per inch. Every
// print job writes one PDF file, one page per StartPage/EndPage pair, when the job ends
// (atomically; an aborted job writes nothing). The file is DOCINFO::lpszOutput when given,
// else the printer output pattern, in which "%d" stands for the number of the job since
// the pattern was set (1, 2, ...). A pattern without "%d" is overwritten by every job.
// Defaults: the environment variable ORV_PRINTER_OUTPUT, else "print-%d.pdf" in the
// current folder. ORV_PRINTER=none (or SetDefaultPrinterPresent(false)) means there is no
// default printer.
void SetPrinterOutput(const std::string& pattern);
std::string PrinterOutput();
void SetDefaultPrinterPresent(bool present);
bool DefaultPrinterPresent();
// Makes StartDoc fail, as a printer that refuses jobs (tests of the error paths).
void SetPrinterRefusesJobs(bool refuse);
const char* DefaultPrinterName();

// The default printer's DC, or NULL when there is none. With an output, a DC of the PDF
// printer whose jobs write there (a pattern as the printer output is, "%d" included),
// whether or not there is a default printer: the printer a user chose.
HDC CreatePrinterDC(const std::string& output = {});

struct PrintJobRecord {
    std::string docName;
    std::string path;  // file written; empty until the job ended well
    int pages = 0;
    bool completed = false;  // EndDoc wrote the file
    bool aborted = false;    // AbortDoc, DeleteDC during the job, or a failed write
};
// Jobs since the start or since ClearPrintJobs, in the order they were started.
std::vector<PrintJobRecord> PrintJobs();
void ClearPrintJobs();

// ---- Device contexts of windows (made by GetDC, GetWindowDC and BeginPaint)

// A DC of a window that draws into 'surface' with device (0, 0) at 'origin' and nothing
// outside 'clip' (both in surface coordinates). With a null surface it keeps its state and
// metrics but draws nowhere (a hidden window).
HDC CreateWindowDC(HWND wnd, HBITMAP surface, POINT origin, const RECT& clip);
// The screen's DC (GetDC(NULL)): screen metrics, nothing to draw on.
HDC CreateScreenDC();
// Deletes a DC made by CreateWindowDC or CreateScreenDC; false for any other DC, which
// ReleaseDC leaves alone.
bool ReleaseWindowDC(HDC dc);

// ---- Fonts

// The installed family a face name maps to ("Courier New" and other fixed faces to the
// monospace, serif faces to the serif, everything else to the sans).
std::string InstalledFamilyFor(const LOGFONT& lf);

}  // namespace orvplat

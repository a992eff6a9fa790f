// The default printer: a PDF writer. A job collects its pages in memory and writes the
// file when it ends, so an aborted or failed job leaves no half-written file.
#include <cairo-pdf.h>

#include <cstdlib>

#include "platform/gdi/internal.h"
#include "platform/win32/fileio.h"

namespace orvplat::gdi {

// Runs print jobs on printer DCs and keeps a list of their outcomes. StartDoc works out the output
// path, opens a PDF surface that streams into a string, and hangs the job on the DC; StartPage and
// EndPage bracket the pages, and EndDoc or AbortDoc ends the job. The endings meet in CloseJob,
// which updates the job's record and frees the job. Printer settings and records are shared by all
// DCs under the drawing lock.
struct PrintDoc {
    std::string pdf;
    cairo_surface_t* surface = nullptr;
    size_t job = 0;  // serial of the job (see PrinterState::base)
    std::string path;
    int pages = 0;
    ~PrintDoc()
    {
        // Destroying an unfinished surface makes cairo finish it, which may still append to pdf.
        // This runs in the destructor body, while the string member is still alive.
        if (surface)
            cairo_surface_destroy(surface);
    }
};

namespace {

// The two Set flags tell an explicit setting from the default, so that a setting made in code wins
// over the environment variable.
struct PrinterState {
    bool presentSet = false, present = true;
    bool outputSet = false;
    std::string output;
    bool refuse = false;
    int jobNumber = 0;  // since the output pattern was set
    std::vector<PrintJobRecord> jobs;
    size_t base = 0;  // serial of jobs[0]; cleared jobs are no longer updated
};

PrinterState& Printer()
{
    static PrinterState* p = new PrinterState;
    return *p;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// An output named by the document is used as it stands and takes no job number. Otherwise the
// counter advances even if the pattern has no %d, and only the first %d is replaced: the third job
// of "print-%d.pdf" goes to "print-3.pdf".
std::string OutputPath(const char* explicitOutput, const std::string& printerOutput)
{
    if (explicitOutput && *explicitOutput)
        return MapPath(explicitOutput);
    std::string pattern = printerOutput.empty() ? PrinterOutput() : printerOutput;
    int number = ++Printer().jobNumber;
    size_t at = pattern.find("%d");
    if (at != std::string::npos)
        pattern.replace(at, 2, std::to_string(number));
    return MapPath(pattern);
}

bool EnsureFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    // A file directly under the root would give an empty folder name, hence the special case.
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return CreateFolders(folder);
}

void CloseJob(DC& dc, bool completed, const std::string& path)
{
    PrinterState& p = Printer();
    size_t serial = dc.doc->job;
    // The record may have been cleared while the job ran. With base 3 and two records, serial 4 is
    // entry 1, while serial 2 is gone and is skipped.
    if (serial >= p.base && serial - p.base < p.jobs.size()) {
        PrintJobRecord& rec = p.jobs[serial - p.base];
        rec.pages = dc.doc->pages;
        rec.completed = completed;
        rec.aborted = !completed;
        rec.path = completed ? path : std::string();
    }
    // This frees the surface and the collected PDF, so references into the job are invalid from
    // here on.
    dc.doc.reset();
    dc.inPage = false;
}

}  // namespace

// Defined here because DC holds a unique_ptr to PrintDoc, whose full type is known only in this
// file.
DC::DC() = default;
DC::~DC() = default;

cairo_surface_t* PrinterSurface(DC& dc) { return dc.doc ? dc.doc->surface : nullptr; }

// A job still open when its DC is deleted counts as aborted and writes no file.
void EndDocOnDelete(DC& dc)
{
    if (dc.doc)
        CloseJob(dc, false, {});
}

}  // namespace orvplat::gdi

using namespace orvplat::gdi;
using orvplat::PrintJobRecord;
using orvplat::WriteFileAtomic;

namespace orvplat {

void SetPrinterOutput(const std::string& pattern)
{
    ORV_GDI_LOCK;
    Printer().outputSet = true;
    Printer().output = pattern;
    // Numbering restarts, so the next job using a pattern gets number 1.
    Printer().jobNumber = 0;
}

std::string PrinterOutput()
{
    ORV_GDI_LOCK;
    if (Printer().outputSet)
        return Printer().output;
    const char* env = std::getenv("ORV_PRINTER_OUTPUT");
    return env && *env ? env : "print-%d.pdf";
}

void SetDefaultPrinterPresent(bool present)
{
    ORV_GDI_LOCK;
    Printer().presentSet = true;
    Printer().present = present;
}

bool DefaultPrinterPresent()
{
    ORV_GDI_LOCK;
    if (Printer().presentSet)
        return Printer().present;
    const char* env = std::getenv("ORV_PRINTER");
    return !(env && std::string(env) == "none");
}

void SetPrinterRefusesJobs(bool refuse)
{
    ORV_GDI_LOCK;
    Printer().refuse = refuse;
}

const char* DefaultPrinterName() { return "PDF Printer"; }

HDC CreatePrinterDC(const std::string& output)
{
    ORV_GDI_LOCK;
    // A given output bypasses the check for a default printer.
    if (output.empty() && !DefaultPrinterPresent())
        return nullptr;
    auto dc = NewDC(DCKind::Printer);
    dc->printerOutput = output;
    return RegisterDC(std::move(dc));
}

std::vector<PrintJobRecord> PrintJobs()
{
    ORV_GDI_LOCK;
    return Printer().jobs;
}

void ClearPrintJobs()
{
    ORV_GDI_LOCK;
    // Serials keep rising across clears: after three jobs are cleared base is 3, and the next job
    // gets serial 3. The size must be added before the list is emptied.
    Printer().base += Printer().jobs.size();
    Printer().jobs.clear();
}

}  // namespace orvplat

int StartDoc(HDC hdc, const DOCINFO* info)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DCKind::Printer || dc->doc || !info || Printer().refuse)
        return SP_ERROR;
    std::string path = OutputPath(info->lpszOutput, dc->printerOutput);
    if (!EnsureFolder(path))
        return SP_ERROR;
    auto doc = std::make_unique<PrintDoc>();
    // PDF sizes are in points of 1/72 inch: 4960 pixels at 600 dots per inch give 595.2 points.
    doc->surface = cairo_pdf_surface_create_for_stream(Append, &doc->pdf, dc->caps.physWidth * 72.0 / dc->caps.dpiX,
                                                       dc->caps.physHeight * 72.0 / dc->caps.dpiY);
    if (cairo_surface_status(doc->surface) != CAIRO_STATUS_SUCCESS)
        return SP_ERROR;
    // Content cairo cannot express as PDF vectors is rasterised at this resolution.
    cairo_surface_set_fallback_resolution(doc->surface, dc->caps.dpiX, dc->caps.dpiY);
    std::string name = info->lpszDocName ? info->lpszDocName : "";
    cairo_pdf_surface_set_metadata(doc->surface, CAIRO_PDF_METADATA_TITLE, ValidUtf8(name.c_str(), -1).c_str());
    PrintJobRecord rec;
    rec.docName = name;
    Printer().jobs.push_back(rec);
    doc->job = Printer().base + Printer().jobs.size() - 1;
    doc->path = path;
    dc->doc = std::move(doc);
    Record(*dc, "StartDoc", {}, name);
    // Serials start at 0, so one is added to give the first job a positive id.
    return static_cast<int>(dc->doc->job + 1);
}

int StartPage(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !dc->doc)
        return SP_ERROR;
    dc->inPage = true;
    Record(*dc, "StartPage", {});
    return 1;
}

int EndPage(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !dc->doc || !dc->inPage)
        return SP_ERROR;
    // Emits the page and leaves the surface ready for the next one.
    cairo_surface_show_page(dc->doc->surface);
    dc->doc->pages += 1;
    dc->inPage = false;
    Record(*dc, "EndPage", {});
    return 1;
}

int EndDoc(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !dc->doc)
        return SP_ERROR;
    // A page left open is ended first, so its drawing is counted and printed.
    if (dc->inPage)
        EndPage(hdc);
    Record(*dc, "EndDoc", {});
    PrintDoc& doc = *dc->doc;
    std::string path = doc.path;
    if (doc.pages == 0) {
        CloseJob(*dc, true, {});  // nothing to print, nothing written
        return 1;
    }
    // Finishing makes cairo stream the rest of the PDF through Append; before that the string is
    // incomplete. A surface error skips the write, and either failure is recorded as an aborted
    // job.
    cairo_surface_finish(doc.surface);
    bool ok = cairo_surface_status(doc.surface) == CAIRO_STATUS_SUCCESS && WriteFileAtomic(path, doc.pdf);
    CloseJob(*dc, ok, path);
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    ORV_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !dc->doc)
        return SP_ERROR;
    Record(*dc, "AbortDoc", {});
    // The pages collected so far are dropped, but the record keeps their count.
    CloseJob(*dc, false, {});
    return 1;
}

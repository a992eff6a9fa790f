// The trend view's files with five curves of 10^4 and 10^5 samples: saving what the chart
// holds, loading it back into the chart and exporting it as text, on the page with its chart
// and the product's satellite. items_per_second counts samples (a stamp and five values), so
// the time per sample stays flat when it is the same at both sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/pages/TrendViewPage.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/fdtmodule.h"
#include "framework/resources/resourcemanager.h"
#include "platform/com/atlmodule.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/module.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

constexpr int kCurves = 5;
// Times are in days, so one second is 1 / 86400.
constexpr double kJan1 = 46023.0;  // 2026-01-01 00:00 UTC

// The page shown standalone, its chart holding five curves of n samples, in a folder of its own.
class TrendPage {
public:
    // Sets up the module, document, windows and curves. A failed step leaves m_ready false instead
    // of throwing, so callers check Ready() before using the page.
    explicit TrendPage(int n)
    {
        char tmpl[] = "/tmp/benchtrend-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        ::setenv("ORVPLAT_REGISTRY", (m_dir + "/registry.reg").c_str(), 1);
        ::setenv("ORVPLAT_PROFILE_DIR", m_dir.c_str(), 1);
        m_com.m_hInst = m_module;
        OrvFDT::SetProductFolder(m_module, ORV_PRODUCT_DIR);
        // Each step runs only if the ones before it succeeded: the dialog, for one, is created
        // only once the satellite, the device description and the host window are there.
        m_ready = OrvFDT::Init(m_module) && m_satellites.Add("orvfdtqlm730", &m_com, true, true) &&
                  m_satellites.Load(LANG_ENGLISH) &&
                  m_doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml") &&
                  m_host.CreateEx(0, "static", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr) &&
                  m_page.Create(CTrendViewPage::kDialogId, &m_host) && m_page.GetTrendViewer();
        if (!m_ready)
            return;
        // The five curves, from a file with their records and no samples.
        CFile header;
        header.Open(Path("curves.trd").c_str(), CFile::modeCreate | CFile::modeWrite);
        {
            // The archive must be destroyed before the file is closed, since its destructor
            // flushes what it still buffers; hence the inner block.
            CArchive ar(&header, CArchive::store);
            // The end time lies n seconds after the start: 10000 samples span 2 h 46 min 40 s.
            ar << WORD(1) << WORD(2) << CString("bench.tag") << CString("bench") << WORD(kCurves) << kJan1
               << kJan1 + n / 86400.0;
            for (int i = 0; i < kCurves; ++i)
                ar << CString("Curve") << 0.0 << 100.0 << 1;
            ar << DWORD(0);
        }
        header.Close();
        m_ready = Load("curves.trd");
        for (int i = 0; m_ready && i < kCurves; ++i) {
            CTrendCurve curve(m_page.GetTrendViewer()->GetCurve(static_cast<short>(i)));
            CTrendData data(curve.GetData());
            for (int k = 0; k < n; ++k) {
                // The curves share their time stamps, so only the first one sets them, one second
                // apart.
                if (i == 0)
                    data.SetXValue(kJan1 + k / 86400.0);
                // A sawtooth of 100 samples, lifted by 1 per curve: values run from 50 on the
                // first curve to 54 + 99 * 0.25 = 78.75 on the fifth.
                data.SetYValue(50.0 + i + (k % 100) * 0.25);
            }
        }
    }
    // Undoes the setup in reverse: the page goes before its host, both windows before the
    // satellites are unloaded, and the folder last. The handles are checked because the setup may
    // have stopped before creating them.
    ~TrendPage()
    {
        if (m_page.m_hWnd)
            m_page.DestroyWindow();
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
        m_satellites.Unload();
        OrvFDT::SetProductFolder(m_module, "");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    bool Ready() const { return m_ready; }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    bool Save(const char* name)
    {
        return Write(name, [this](CFile& f) { m_page.SaveTrendFile(f); });
    }
    bool Export(const char* name)
    {
        return Write(name, [this](CFile& f) { m_page.ExportTrendFile(f); });
    }
    bool Load(const char* name)
    {
        CFile file;
        if (!file.Open(Path(name).c_str(), CFile::modeRead))
            return false;
        // Starts as refused, so an exception from the load also ends in false.
        UINT refused = 1;
        try {
            refused = m_page.LoadTrendFile(file);
        } catch (CException* e) {
            e->Delete();
        }
        // Closes the file without throwing, whether the load succeeded or not.
        file.Abort();
        return refused == 0;
    }

private:
    // Creates or truncates the file and lets the callback fill it. Close stays inside the try
    // because it can throw as well; after an exception Abort closes the file quietly and the
    // caller sees false.
    template <class F>
    bool Write(const char* name, F write)
    {
        CFile file;
        if (!file.Open(Path(name).c_str(), CFile::modeCreate | CFile::modeWrite))
            return false;
        try {
            write(file);
            file.Close();
            return true;
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            return false;
        }
    }

    std::string m_dir;
    // The member order matters: the module state is switched before the objects below are
    // constructed and restored after they are destroyed. m_page comes after m_doc, whose address
    // it takes.
    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};
    HINSTANCE m_module = ORV_THIS_MODULE();
    CAtlModule m_com;
    OrvFDT::DTMResourceDLLList m_satellites;
    OrvFDT::FDTXmtrDoc m_doc;
    CWnd m_host;
    CTrendViewPage m_page{&m_doc};
    bool m_ready = false;
};

void BM_TrendSave(benchmark::State& state)
{
    // The page is built and filled before the loop, so its setup is not timed.
    TrendPage page(static_cast<int>(state.range(0)));
    if (!page.Ready()) {
        state.SkipWithError("the page cannot be set up");
        return;
    }
    for (auto _ : state)
        if (!page.Save("out.trd"))
            state.SkipWithError("the file cannot be written");
    // Counts samples, not files: ten passes over 10000 samples are 100000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TrendLoad(benchmark::State& state)
{
    TrendPage page(static_cast<int>(state.range(0)));
    // The file to load is written by the same page, so it holds the full n samples in the format
    // the load expects.
    if (!page.Ready() || !page.Save("in.trd")) {
        state.SkipWithError("the page cannot be set up");
        return;
    }
    for (auto _ : state)
        if (!page.Load("in.trd"))
            state.SkipWithError("the file cannot be read");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TrendExport(benchmark::State& state)
{
    TrendPage page(static_cast<int>(state.range(0)));
    if (!page.Ready()) {
        state.SkipWithError("the page cannot be set up");
        return;
    }
    for (auto _ : state)
        if (!page.Export("out.txt"))
            state.SkipWithError("the file cannot be written");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_TrendSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

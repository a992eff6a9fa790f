// Reading and fitting a fingerprint of five temperature points and two branches of 30
// linearity points each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fingerprint/fp.h"

namespace {

// Appends the line's check number: each character, taken as signed, times its position from 1.
// "AB" gives 65 + 2 * 66 = 197 and "BA" 196, so swapped characters show. A negative sum is printed
// as its unsigned 32-bit value.
std::string Signed(const std::string& text)
{
    int32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
        sum += static_cast<signed char>(text[i]) * static_cast<int32_t>(i + 1);
    return text + " " + std::to_string(static_cast<uint32_t>(sum)) + "\n";
}

// Output of a slightly non-linear cell at position x (percent).
double Output(double x)
{
    // x * |x| keeps the sign of x, so both branches bend away from the line alike. The output is
    // 10 at 0, about 106.8 at 100 and about -86.8 at -100.
    return 10.0 + 0.93 * x + 0.0004 * x * std::fabs(x) + 0.5 * std::sin(x / 17.0);
}

// Thirty evenly spaced points from 0 to 100 percent, both ends included; sign -1 mirrors them.
// Both branches therefore contain the point at 0.
std::vector<FpLinPoint> Branch(double sign)
{
    std::vector<FpLinPoint> points;
    for (int i = 0; i < 30; ++i) {
        const double x = sign * i * 100.0 / 29;
        points.push_back({x, Output(x), 0.0});
    }
    return points;
}

// Owns a temporary folder with one calibration file of five TEMP and sixty LIN lines. The file
// goes with the object, which must outlive every read of Path().
class CalFile {
public:
    CalFile()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench_fp.XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so m_folder is taken from the
        // buffer afterwards.
        if (!mkdtemp(tmpl.data()))
            std::abort();
        m_folder = tmpl;
        // Only the data lines carry a check number; the remark, BEGIN and END stand without one.
        std::string text = "# bench\nBEGIN\n" + Signed("SENSOR_IDENT BENCH");
        const double temps[5] = {-40.0, 0.0, 25.0, 85.0, 125.0};
        for (const double t : temps) {
            // Resistance from a quadratic in the temperature: 100 at 0 degrees, and 100 * (1 +
            // 0.137125 + 0.00415625) = 114.1281 at 25.
            const double r = 100.0 * (1.0 + 5.485e-3 * t + 6.65e-6 * t * t);
            char buf[160];
            std::snprintf(buf, sizeof buf, "TEMP %.1f %.4f 1.0 %.6f %.6f %.6f", t, r, -0.0021 - t * 1e-6,
                          0.0001 + t * 1e-7, 0.0023 + t * 1e-6);
            text += Signed(buf);
        }
        // Positive branch from +100 down to 0, then the negative one from 0 to -100.
        auto pos = Branch(1.0), neg = Branch(-1.0);
        for (auto it = pos.rbegin(); it != pos.rend(); ++it)
            text += Line(*it);
        for (const auto& p : neg)
            text += Line(p);
        text += "END\n";
        m_path = (m_folder / "bench.cal").string();
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
            std::abort();
        std::fclose(f);
    }
    ~CalFile()
    {
        // The error code form does not throw on a failed removal, which a destructor must not let
        // out.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    static std::string Line(const FpLinPoint& p)
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "LIN %.10g %.6f", p.x, p.y);
        return Signed(buf);
    }

    std::filesystem::path m_folder;
    std::string m_path;
};

void BM_ReadFingerprint(benchmark::State& state)
{
    const CalFile cal;
    for (auto _ : state) {
        unsigned char* image = nullptr;
        int line = 0;
        const int result = fp_read_fingerprint(cal.Path().c_str(), nullptr, &image, FP_TYPE_FLOAT_2, &line);
        if (result != FP_OK)
            state.SkipWithError("the fingerprint does not read");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ReadFingerprint);

void BM_FitBranches(benchmark::State& state)
{
    const auto pos = Branch(1.0), neg = Branch(-1.0);
    for (auto _ : state) {
        double k[4][4];
        for (const auto* branch : {&pos, &neg}) {
            // A fresh copy for each pass, because the merge and the fits get writable points;
            // otherwise later passes could work on changed data.
            auto points = *branch;
            int n = static_cast<int>(points.size());
            // Takes the count by address; both fits use the count it leaves.
            fp_merge_points(&n, points.data());
            if (fp_fit_linearity(n, points.data(), k[0]) != 0 || fp_fit_error(n, points.data(), k[1]) != 0)
                state.SkipWithError("the branch does not fit");
        }
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(BM_FitBranches);

}  // namespace

// The list model under a log of 60 001 rows: appending with the oldest row dropped, and
// walking the whole list by position.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/mfc/collections.h"

namespace {

constexpr int kRows = 60001;

CStringList FullLog()
{
    CStringList log;
    for (int i = 0; i < kRows; ++i)
        log.AddTail(CString("message " + std::to_string(i)));
    return log;
}

void BM_LogAppendDropOldest(benchmark::State& state)
{
    CStringList log = FullLog();
    const CString row("a new log message of ordinary length");
    for (auto _ : state) {
        // Removing before adding keeps the list at kRows in every pass, so the time does not drift
        // with the number of iterations.
        log.RemoveHead();
        log.AddTail(row);
    }
    benchmark::DoNotOptimize(log.GetCount());
}
BENCHMARK(BM_LogAppendDropOldest);

void BM_LogWalk(benchmark::State& state)
{
    const CStringList log = FullLog();
    for (auto _ : state) {
        size_t bytes = 0;
        // GetNext returns the element and moves pos on; a null position ends the walk.
        for (POSITION pos = log.GetHeadPosition(); pos;)
            bytes += log.GetNext(pos).GetByteLength();
        // Uses the sum, so that the compiler cannot drop the walk.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_LogWalk);

void BM_LogCopyByValue(benchmark::State& state)
{
    const CStringList log = FullLog();
    for (auto _ : state) {
        // The copy also dies inside the loop: the time covers making and freeing it.
        CStringList copy = log;
        benchmark::DoNotOptimize(copy.GetCount());
    }
}
BENCHMARK(BM_LogCopyByValue);

}  // namespace

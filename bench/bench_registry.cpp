// Writing the registry file: one value changed in a registry of N keys, as chains 512 levels
// deep (the deepest the registry allows) or as one flat level. The time per write grows with N
// alone, whatever the depth (Complexity: oN).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/registry.h"

namespace {

// A registry file of its own, filled with n keys in chains of the given depth.
class BenchRegistry {
public:
    BenchRegistry(int keys, int depth)
    {
        char tmpl[] = "/tmp/orvbench-reg-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        ::setenv("ORVPLAT_REGISTRY", (m_dir + "/registry.reg").c_str(), 1);
        orvplat::RegistryTransaction tx;
        for (int made = 0, chain = 0; made < keys; ++chain) {
            std::string path = "Chain" + std::to_string(chain);
            for (int level = 0; level < depth && made < keys; ++level, ++made) {
                orvplat::RegWriteString(HKEY_CURRENT_USER, path.c_str(), "value", "some text of a key");
                path += "\\level";
            }
        }
        tx.Commit();
    }
    ~BenchRegistry()
    {
        ::unsetenv("ORVPLAT_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

void WriteOneValue(benchmark::State& state, int depth)
{
    const int keys = static_cast<int>(state.range(0));
    BenchRegistry reg(keys, depth);
    int n = 0;
    for (auto _ : state)
        orvplat::RegWriteString(HKEY_CURRENT_USER, "Chain0", "counter", std::to_string(++n).c_str());
    state.SetComplexityN(keys);
}

void BM_RegistryWriteDeep(benchmark::State& state) { WriteOneValue(state, 512); }
void BM_RegistryWriteFlat(benchmark::State& state) { WriteOneValue(state, 1); }
BENCHMARK(BM_RegistryWriteDeep)->RangeMultiplier(4)->Range(512, 8192)->Complexity(benchmark::oN);
BENCHMARK(BM_RegistryWriteFlat)->RangeMultiplier(4)->Range(512, 8192)->Complexity(benchmark::oN);

}  // namespace

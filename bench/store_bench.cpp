// Cost of the key-value store: in-memory reads and writes, and a save (one durable commit).
#include "engine/store/kvstore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class BenchDir {
public:
    BenchDir()
        : path_(std::filesystem::temp_directory_path() / ("fl_store_bench_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void BM_SetGetInt(benchmark::State& state) {
    BenchDir dir;
    eng::KeyValueStore store(dir.path());
    int i = 0;
    for (auto _ : state) {
        store.setInt("totalCoins", ++i);
        benchmark::DoNotOptimize(store.getInt("totalCoins", 0));
    }
}
BENCHMARK(BM_SetGetInt);

// A save as the game does it at a fight start: a couple of changed keys in a store of ~20.
void BM_Save(benchmark::State& state) {
    BenchDir dir;
    eng::KeyValueStore store(dir.path());
    for (int k = 2; k <= 15; ++k)
        store.setString("Wolve" + std::to_string(k), "not");
    store.save();
    int i = 0;
    for (auto _ : state) {
        store.setInt("TotalFightPlayed", ++i);
        store.setInt("issuspended", 0);
        if (!store.save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

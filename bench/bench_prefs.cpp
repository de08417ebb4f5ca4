// Compares one frame's commit of the preference store with the cheapest durable write the
// device can do: 4 KiB plus fsync. Both run in the same folder, on the same disk.
//
// The folder is $MB_BENCH_DIR, or the current directory: the temp folder can be a RAM disk, where
// fsync costs nothing and the ratio means nothing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "BenchSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using bench::BenchDir;
using bench::RemoveWithCompanions;
using platform::prefs::PrefStore;
using platform::prefs::SqlitePrefStore;

constexpr int kFrameKeys = 200;
constexpr std::string_view kCommitName = "BM_CommitFrame";
constexpr std::string_view kFsyncName = "BM_WriteAndFsync4KiB";

void BM_CommitFrame(benchmark::State& state) {
  const fs::path file = BenchDir() / "bench_prefs.db";
  RemoveWithCompanions(file);
  {
    const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(file).store;
    if (!store || !store->IsPersistent()) {
      state.SkipWithError("the store was refused or fell back to memory");
      return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < kFrameKeys; ++i)
      keys.push_back("KRU_merge_" + std::to_string(i) + "_money");
    int frame = 0;
    for (auto _ : state) {
      ++frame;
      for (int i = 0; i < kFrameKeys; ++i) store->SetInt(keys[i], frame + i);
      store->Commit();
      if (store->HasPending()) {
        state.SkipWithError("commit failed");
        break;
      }
    }
  }
  RemoveWithCompanions(file);
}
BENCHMARK(BM_CommitFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WriteAndFsync4KiB(benchmark::State& state) { bench::WriteAndFsync4KiB(state); }
BENCHMARK(BM_WriteAndFsync4KiB)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  fs::create_directories(BenchDir(), ec);
  std::printf("bench folder: %s\n", BenchDir().string().c_str());

  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double commit = reporter.Seconds(kCommitName);
  const double fsync_time = reporter.Seconds(kFsyncName);
  if (commit > 0.0 && fsync_time > 0.0) {
    std::printf("frame commit %.1f us, 4 KiB write+fsync %.1f us, ratio %.2f (target <= 3)\n",
                commit * 1e6, fsync_time * 1e6, commit / fsync_time);
  }
  return 0;
}

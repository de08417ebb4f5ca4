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

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using platform::prefs::PrefStore;
using platform::prefs::SqlitePrefStore;

constexpr int kFrameKeys = 200;
constexpr std::size_t kBlockBytes = 4096;
constexpr std::string_view kCommitName = "BM_CommitFrame";
constexpr std::string_view kFsyncName = "BM_WriteAndFsync4KiB";

fs::path BenchDir() {
  const char* dir = std::getenv("MB_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::current_path();
}

void RemoveWithCompanions(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path companion = file;
    companion += suffix;
    fs::remove(companion, ec);
  }
}

void BM_CommitFrame(benchmark::State& state) {
  const fs::path file = BenchDir() / "bench_prefs.db";
  RemoveWithCompanions(file);
  {
    const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(file);
    if (!store->IsPersistent()) {
      state.SkipWithError("the store fell back to memory");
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

void BM_WriteAndFsync4KiB(benchmark::State& state) {
  const fs::path file = BenchDir() / "bench_prefs_fsync.bin";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  std::array<char, kBlockBytes> block{};
  unsigned char counter = 0;
  for (auto _ : state) {
    block[0] = static_cast<char>(++counter);
    if (pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) ||
        fsync(fd) != 0) {
      state.SkipWithError("write or fsync failed");
      break;
    }
  }
  close(fd);
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_WriteAndFsync4KiB)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's real time per iteration (the median when
// repetitions are asked for) for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs stay readable.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      seconds_[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }

  double Seconds(std::string_view name) const {
    const auto it = seconds_.find(std::string(name));
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  fs::create_directories(BenchDir(), ec);
  std::printf("bench folder: %s\n", BenchDir().string().c_str());

  RatioReporter reporter;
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

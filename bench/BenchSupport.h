#pragma once

// What the storage benchmarks share: the folder they write in, the cheapest durable write of the
// device as a yardstick, and a reporter that keeps each result for a ratio line.
//
// The folder is $MB_BENCH_DIR, or the current directory: the temp folder can be a RAM disk, where
// fsync costs nothing and a ratio against it means nothing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

constexpr std::size_t kBlockBytes = 4096;

inline fs::path BenchDir() {
  const char* dir = std::getenv("MB_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::current_path();
}

inline void RemoveWithCompanions(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
    fs::path companion = file;
    companion += suffix;
    fs::remove(companion, ec);
  }
}

// 4 KiB written over the start of one file and fsync'ed, once per iteration.
inline void WriteAndFsync4KiB(benchmark::State& state) {
  const fs::path file = BenchDir() / "bench_fsync.bin";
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

// The run a summary line quotes: a plain run, or the median when repetitions are asked for.
inline bool IsFigureOf(const benchmark::BenchmarkReporter::Run& run) {
  using Run = benchmark::BenchmarkReporter::Run;
  if (run.error_occurred) return false;
  return run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
}

// Prints as usual and keeps each benchmark's real time per iteration (the median when
// repetitions are asked for) for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so logs stay readable.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!IsFigureOf(run)) continue;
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

}  // namespace bench

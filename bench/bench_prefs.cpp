// Compares one frame's commit of the preference store with the cheapest durable write the
// device can do: 4 KiB plus fsync. Both run in the same folder, on the same disk. Then what the
// player waits for at start: opening a save, and the two checks SQLite offers for its file.
//
// The folder is $MB_BENCH_DIR, or the current directory: the temp folder can be a RAM disk, where
// fsync costs nothing and the ratio means nothing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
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
constexpr std::string_view kOpenName = "BM_OpenSave";
constexpr std::string_view kQuickName = "BM_QuickCheck";
constexpr std::string_view kIntegrityName = "BM_IntegrityCheck";
// A save with every statistic of every body tuned, well above what plain play writes (~35 keys).
constexpr int kSaveKeys = 200;

fs::path SaveFile() { return BenchDir() / "bench_prefs_save.db"; }

// Written once and closed, so it is checkpointed: a save as the next start finds it.
bool MakeSave() {
  RemoveWithCompanions(SaveFile());
  const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(SaveFile()).value();
  if (!store || !store->IsPersistent()) return false;
  for (int i = 0; i < kSaveKeys; ++i) store->SetInt("KRU_merge_096_stat_" + std::to_string(i), i);
  store->Commit();
  return !store->HasPending();
}

void BM_CommitFrame(benchmark::State& state) {
  const fs::path file = BenchDir() / "bench_prefs.db";
  RemoveWithCompanions(file);
  {
    const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(file).value();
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

// The whole start of the store: lock, look, check, load every value.
void BM_OpenSave(benchmark::State& state) {
  if (!MakeSave()) {
    state.SkipWithError("the save could not be made");
    return;
  }
  for (auto _ : state) {
    const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(SaveFile()).value();
    if (!store ||
        store->GetInt("KRU_merge_096_stat_" + std::to_string(kSaveKeys - 1)) != kSaveKeys - 1) {
      state.SkipWithError("the save did not open with its values");
      break;
    }
  }
}

// One check on a fresh connection, as at start; it must find the file sound.
void RunCheck(benchmark::State& state, const char* pragma) {
  if (!MakeSave()) {
    state.SkipWithError("the save could not be made");
    return;
  }
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(SaveFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
    const bool ok =
        sqlite3_step(statement) == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!ok) {
      state.SkipWithError("the check did not find the save sound");
      break;
    }
  }
}

void BM_QuickCheck(benchmark::State& state) { RunCheck(state, "PRAGMA quick_check"); }
void BM_IntegrityCheck(benchmark::State& state) { RunCheck(state, "PRAGMA integrity_check"); }
BENCHMARK(BM_OpenSave)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickCheck)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntegrityCheck)->UseRealTime()->Unit(benchmark::kMicrosecond);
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
  const double open = reporter.Seconds(kOpenName);
  const double quick = reporter.Seconds(kQuickName);
  const double integrity = reporter.Seconds(kIntegrityName);
  std::error_code size_error;
  const auto save_bytes = fs::file_size(SaveFile(), size_error);
  if (open > 0.0 && quick > 0.0 && integrity > 0.0 && !size_error) {
    std::printf(
        "save of %d keys, %ju bytes: opening it %.1f us; quick_check %.1f us, integrity_check "
        "%.1f us (%+.1f us at start)\n",
        kSaveKeys, static_cast<std::uintmax_t>(save_bytes), open * 1e6, quick * 1e6,
        integrity * 1e6, (integrity - quick) * 1e6);
  }
  RemoveWithCompanions(SaveFile());
  return 0;
}

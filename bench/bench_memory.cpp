// Resident memory over a long autoplay on the shipped content and the durable store, as a
// release `--headless --autoplay` runs it: what the game keeps must not grow with the levels
// played. The heap's bytes in use tell what is kept from what the allocator holds on to.
//
// The store's file is in $MB_BENCH_DIR, or the current directory.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchSupport.h"
#include "app/AutoplayBot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSettledLevel = 30;
constexpr int kLastLevel = 300;

struct Memory {
  double resident = 0;     // all of it, the program's own code and libraries' included
  double anonymous = 0;    // what the program allocated: its heap, stacks and maps
  double heap_in_use = 0;  // of the heap, what is allocated now
};

// A "Name:   123 kB" line of /proc/self/status, in bytes; 0 when absent.
double StatusBytes(const std::string& status, const std::string& name) {
  const auto at = status.find(name + ":");
  return at == std::string::npos ? 0 : std::stod(status.substr(at + name.size() + 1)) * 1024;
}

Memory Measure() {
  std::ifstream file("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  return {StatusBytes(status, "VmRSS"), StatusBytes(status, "RssAnon"),
          static_cast<double>(mallinfo2().uordblks)};
}

double GrowthPercent(double from, double to) { return from > 0 ? (to - from) / from * 100 : 0; }

void BM_AutoplayResidentMemory(benchmark::State& state) {
  const auto file = bench::BenchDir() / "bench_memory.db";
  for (auto _ : state) {
    bench::RemoveWithCompanions(file);
    platform::core::Log::SetStderrEnabled(false);
    platform::core::Random::Seed(1);
    auto prefs = platform::prefs::SqlitePrefStore::Open(file).store;
    if (!prefs) {
      state.SkipWithError("the store was refused");
      break;
    }
    Memory settled;
    Memory last;
    {
      scene::GameSession session(scene::LoadContent(MB_ASSETS_DIR).value(), *prefs);
      app::AutoplayBot bot(session, kDt);
      for (int level = 1; level <= kLastLevel; ++level) {
        if (!bot.PlayLevel()) {
          state.SkipWithError(("stuck: " + bot.stuck_reason()).c_str());
          break;
        }
        if (level == kSettledLevel) settled = Measure();
      }
      last = Measure();
    }
    state.counters["rss_level_30_MB"] = settled.resident / 1e6;
    state.counters["rss_level_300_MB"] = last.resident / 1e6;
    state.counters["rss_growth_percent"] = GrowthPercent(settled.resident, last.resident);
    state.counters["anon_level_30_MB"] = settled.anonymous / 1e6;
    state.counters["anon_level_300_MB"] = last.anonymous / 1e6;
    state.counters["anon_growth_percent"] = GrowthPercent(settled.anonymous, last.anonymous);
    state.counters["heap_growth_percent"] = GrowthPercent(settled.heap_in_use, last.heap_in_use);
  }
  bench::RemoveWithCompanions(file);
}
BENCHMARK(BM_AutoplayResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

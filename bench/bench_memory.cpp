// Resident memory over a long autoplay on the shipped content and the durable store, as a
// release `--headless --autoplay` runs it: what the game keeps must not grow with the levels
// played. The heap's bytes in use tell what is kept from what the allocator holds on to.
//
// Growth is measured from level 100. Until then the game itself grows: the player's line-up
// goes from 10 fighters at level 30 to 12 or 13 by level 60, and each fighter is about a hundred
// engine objects with their bodies. From then on the fighters stay between 12 and 14, and what
// remains is the high-water mark of the largest battle so far. The level-30 figures are still
// printed, to show that climb. Memory is sampled every ten levels, and the largest growth over
// any sample counts as well as the growth at the last level.
//
// The store's file is in $MB_BENCH_DIR, or the current directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "MemorySupport.h"
#include "app/AutoplayBot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kEarlyLevel = 30;
constexpr int kSettledLevel = 100;
constexpr int kLastLevel = 300;
constexpr int kSampleEvery = 10;

using bench::GrowthPercent;
using bench::Max;
using bench::Measure;
using bench::Memory;

void BM_AutoplayResidentMemory(benchmark::State& state) {
  const auto file = bench::BenchDir() / "bench_memory.db";
  for (auto _ : state) {
    bench::RemoveWithCompanions(file);
    platform::core::Log::SetStderrEnabled(false);
    platform::core::Random::Seed(1);
    auto prefs = platform::prefs::SqlitePrefStore::Open(file).value();
    if (!prefs) {
      state.SkipWithError("the store was refused");
      break;
    }
    Memory early;
    Memory settled;
    Memory highest;
    Memory last;
    {
      scene::GameSession session(scene::LoadContent(MB_ASSETS_DIR).value(), *prefs);
      app::AutoplayBot bot(session, kDt);
      for (int level = 1; level <= kLastLevel; ++level) {
        if (!bot.PlayLevel()) {
          state.SkipWithError(("stuck: " + bot.stuck_reason()).c_str());
          break;
        }
        if (level % kSampleEvery != 0) continue;
        const Memory now = Measure();
        if (level == kEarlyLevel) early = now;
        if (level == kSettledLevel) settled = now;
        if (level >= kSettledLevel) highest = Max(highest, now);
      }
      last = Measure();
    }
    state.counters["rss_level_30_MB"] = early.resident / 1e6;
    state.counters["rss_level_100_MB"] = settled.resident / 1e6;
    state.counters["rss_level_300_MB"] = last.resident / 1e6;
    state.counters["rss_growth_percent"] = GrowthPercent(settled.resident, last.resident);
    state.counters["rss_max_growth_percent"] = GrowthPercent(settled.resident, highest.resident);
    state.counters["anon_level_30_MB"] = early.anonymous / 1e6;
    state.counters["anon_level_100_MB"] = settled.anonymous / 1e6;
    state.counters["anon_level_300_MB"] = last.anonymous / 1e6;
    state.counters["anon_growth_percent"] = GrowthPercent(settled.anonymous, last.anonymous);
    state.counters["heap_level_30_MB"] = early.heap_in_use / 1e6;
    state.counters["heap_level_100_MB"] = settled.heap_in_use / 1e6;
    state.counters["heap_level_300_MB"] = last.heap_in_use / 1e6;
    state.counters["heap_growth_percent"] = GrowthPercent(settled.heap_in_use, last.heap_in_use);
    state.counters["heap_max_growth_percent"] =
        GrowthPercent(settled.heap_in_use, highest.heap_in_use);
    state.counters["mapped_level_100_MB"] = settled.mapped / 1e6;
    state.counters["mapped_level_300_MB"] = last.mapped / 1e6;
  }
  bench::RemoveWithCompanions(file);
}
BENCHMARK(BM_AutoplayResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

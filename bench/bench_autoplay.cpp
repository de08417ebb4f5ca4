// The bot's speed: 20 levels of autoplay from a new player, and whole simulated games per
// second on one thread and on every core (each thread plays its own games).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "app/AutoplayBot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Plays `levels` levels of a new game; returns how many it got through.
int PlayNewGame(int levels, std::uint64_t seed) {
  platform::core::Log::SetStderrEnabled(false);
  platform::core::Random::Seed(seed);
  platform::prefs::MemoryPrefStore store;
  scene::GameSession session(scene::LoadContent(MB_ASSETS_DIR).value(), store);
  app::AutoplayBot bot(session, kDt);
  int played = 0;
  while (played < levels && bot.PlayLevel()) ++played;
  return played;
}

void BM_Autoplay20Levels(benchmark::State& state) {
  std::uint64_t seed = 1;
  int levels = 0;
  for (auto _ : state) levels += PlayNewGame(20, seed++);
  state.counters["levels_per_second"] =
      benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Autoplay20Levels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A simulated game: the first ten levels of a new player.
void BM_SimulatedGames(benchmark::State& state) {
  std::uint64_t seed = 1000 + static_cast<std::uint64_t>(state.thread_index()) * 1000;
  for (auto _ : state) benchmark::DoNotOptimize(PlayNewGame(10, seed++));
  state.counters["runs_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedGames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4)
    ->Threads(1);
BENCHMARK(BM_SimulatedGames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

}  // namespace

BENCHMARK_MAIN();

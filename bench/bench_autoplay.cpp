// The bot's speed: 20 levels of autoplay from a new player against real time, and whole
// simulated games per second on one thread and on every core (each thread plays its own games).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/AutoplayBot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGamesPerThread = 2;

using Clock = std::chrono::steady_clock;

struct Played {
  int levels = 0;
  std::int64_t frames = 0;  // game time, in frames of kDt
};

// Plays `levels` levels of a new game.
Played PlayNewGame(int levels, std::uint64_t seed) {
  platform::core::Log::SetStderrEnabled(false);
  platform::core::Random::Seed(seed);
  platform::prefs::MemoryPrefStore store;
  scene::GameSession session(scene::LoadContent(MB_ASSETS_DIR).value(), store);
  app::AutoplayBot bot(session, kDt);
  Played played;
  while (played.levels < levels && bot.PlayLevel()) ++played.levels;
  played.frames = platform::core::Time::frame_count();
  return played;
}

// Game time over wall time: how many times faster than a player the bot plays.
void BM_Autoplay20Levels(benchmark::State& state) {
  std::uint64_t seed = 1;
  int levels = 0;
  double game_seconds = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const Played played = PlayNewGame(20, seed++);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    levels += played.levels;
    game_seconds += static_cast<double>(played.frames) * kDt;
  }
  state.counters["levels_per_second"] = static_cast<double>(levels) / wall;
  state.counters["x_real_time"] = game_seconds / wall;
}
BENCHMARK(BM_Autoplay20Levels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A simulated game: the first ten levels of a new player. Each iteration starts `threads`
// threads that play kGamesPerThread games each and times the batch by the wall clock; "Time" is
// then one batch, games_per_second all threads' games over it, games_per_second_per_thread that
// shared out over the threads and seconds_per_game how long one game keeps its thread busy.
void BM_SimulatedGames(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  std::uint64_t seed = 1000;
  double wall = 0;
  std::int64_t games = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([first = seed + static_cast<std::uint64_t>(t) * kGamesPerThread] {
        for (int g = 0; g < kGamesPerThread; ++g) PlayNewGame(10, first + g);
      });
    }
    for (std::thread& thread : pool) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    wall += seconds;
    games += static_cast<std::int64_t>(threads) * kGamesPerThread;
    seed += static_cast<std::uint64_t>(threads) * kGamesPerThread;
  }
  state.counters["threads"] = threads;
  state.counters["games_per_second"] = static_cast<double>(games) / wall;
  state.counters["games_per_second_per_thread"] = static_cast<double>(games) / wall / threads;
  state.counters["seconds_per_game"] = wall * threads / static_cast<double>(games);
}
BENCHMARK(BM_SimulatedGames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

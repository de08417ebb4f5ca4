// Whole battles, from the battle button to the outcome, the rag dolls' falls included: the
// shipped 15 v 15 board (30 fighters), and larger boards to show how the cost grows with the
// crowd, over whole battles and over their crowded openings.
//
// Only the battle is timed: building the board is set-up. Each counter is over every frame of
// every battle run; the cost per fighter is per fighter still standing in the frame, as the
// crowd thins while the battle goes on.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CountingNew.h"
#include "GameBoard.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Totals {
  double seconds = 0;
  long long frames = 0;
  long long allocations = 0;     // heap allocations of the game's frames
  long long fighter_frames = 0;  // fighters still standing, summed over the frames
  int battles = 0;
};

// One battle on a fresh board, whole or its first `frames`; false when a whole one never ended.
bool TimeOneBattle(benchmark::State& state, bench::GridSize grid, Totals& totals, int frames = 0) {
  platform::prefs::MemoryPrefStore prefs;
  bench::FullBoard board(prefs, totals.battles % bench::kBodyTypes, grid);
  const long long allocations = bench::Allocations();
  const auto start = Clock::now();
  const bench::FullBoard::Battle battle = frames > 0 ? board.Fight(frames) : board.Fight();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  totals.allocations += bench::Allocations() - allocations;
  if (frames == 0 && !battle.ended) {
    state.SkipWithError("the battle never ended");
    return false;
  }
  state.SetIterationTime(seconds);
  totals.seconds += seconds;
  totals.frames += battle.frames;
  totals.fighter_frames += battle.fighter_frames;
  ++totals.battles;
  return true;
}

void SetCounters(benchmark::State& state, const Totals& totals) {
  if (totals.frames == 0) return;
  const double us_per_frame = totals.seconds * 1e6 / static_cast<double>(totals.frames);
  const double standing =
      static_cast<double>(totals.fighter_frames) / static_cast<double>(totals.frames);
  state.counters["frames_per_battle"] =
      static_cast<double>(totals.frames) / static_cast<double>(totals.battles);
  state.counters["standing"] = standing;
  state.counters["us_per_frame"] = us_per_frame;
  state.counters["us_per_fighter_frame"] = us_per_frame / standing;
  state.counters["x_real_time"] = static_cast<double>(totals.frames) * bench::kDt / totals.seconds;
  state.counters["allocations_per_frame"] =
      static_cast<double>(totals.allocations) / static_cast<double>(totals.frames);
}

// Both halves of `fighters / 2` cells; the grid grows alternately in depth and width, so the
// crowd keeps the shipped board's density.
bench::GridSize GridFor(int fighters) {
  switch (fighters) {
    case 30:
      return {};  // the shipped 15 v 15 board
    case 60:
      return {5, 6};
    case 120:
      return {10, 6};
    default:
      return {10, 12};
  }
}

void CrowdSizes(benchmark::internal::Benchmark* family) {
  family->ArgName("fighters")->Arg(30)->Arg(60)->Arg(120)->Arg(240);
  family->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_BattleGrowth(benchmark::State& state) {
  const int fighters = static_cast<int>(state.range(0));
  Totals totals;
  for (auto _ : state) {
    if (!TimeOneBattle(state, GridFor(fighters), totals)) break;
  }
  SetCounters(state, totals);
  state.counters["fighters"] = fighters;
}
BENCHMARK(BM_BattleGrowth)->Apply(CrowdSizes)->MinTime(2.0);

// The crowded opening alone, the first 4 s from the button, where nearly all are standing:
// what a crowd costs before it thins.
void BM_BattleOpeningGrowth(benchmark::State& state) {
  constexpr int kOpeningFrames = 240;
  const int fighters = static_cast<int>(state.range(0));
  Totals totals;
  for (auto _ : state) TimeOneBattle(state, GridFor(fighters), totals, kOpeningFrames);
  SetCounters(state, totals);
  state.counters["fighters"] = fighters;
}
BENCHMARK(BM_BattleOpeningGrowth)->Apply(CrowdSizes)->MinTime(1.0);

// Prints as usual and keeps each run's counters for the summary lines (the median when
// repetitions are asked for).
class CounterReporter : public benchmark::ConsoleReporter {
 public:
  CounterReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!bench::IsFigureOf(run)) continue;
      const std::string& name = run.run_name.function_name;
      if (name == "BM_BattleGrowth" || name == "BM_BattleOpeningGrowth") {
        tables_[name][static_cast<int>(run.counters.at("fighters").value + 0.5)] = run.counters;
      }
    }
  }

  void PrintSummary() const {
    const auto whole = tables_.find("BM_BattleGrowth");
    if (whole != tables_.end() && whole->second.count(30) != 0) {
      const benchmark::UserCounters& shipped = whole->second.at(30);
      std::printf("whole 15 v 15 battle: %.1f us a frame, %.0f x real time\n",
                  shipped.at("us_per_frame").value, shipped.at("x_real_time").value);
    }
    for (const auto& [name, table] : tables_) PrintTable(name, table);
  }

 private:
  using Table = std::map<int, benchmark::UserCounters>;

  static void PrintTable(const std::string& name, const Table& table) {
    const auto base = table.find(30);
    if (base == table.end()) return;
    const double base_per_fighter = base->second.at("us_per_fighter_frame").value;
    std::printf("%s\n%8s %9s %13s %21s %15s\n", name.c_str(), "fighters", "standing",
                "us per frame", "us per fighter frame", "vs 30 fighters");
    for (const auto& [fighters, counters] : table) {
      const double per_fighter = counters.at("us_per_fighter_frame").value;
      std::printf("%8d %9.1f %13.1f %21.3f %14.2fx\n", fighters, counters.at("standing").value,
                  counters.at("us_per_frame").value, per_fighter, per_fighter / base_per_fighter);
    }
  }

  std::map<std::string, Table> tables_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintSummary();
  return 0;
}

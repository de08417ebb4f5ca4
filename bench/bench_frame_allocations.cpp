// Heap allocations of the drawn game's frames, offscreen at the phone's 540 x 960: the shop
// standing over the full shipped board, the 15 v 15 battle's crowded opening, the whole battle to
// its outcome, and the result screen counting up to its close button. A frame is the game's step
// (its fighters, HUD, texts, money pops, tweens, SDK calls and the draw) and the swap, as the
// window runs it.
//
// Steady play must not allocate: what a frame needs is pooled or kept from earlier frames. So
// the game first plays two whole rounds on the same scene (pools and lists grow to what a battle
// needs, and the software GL driver compiles every state it meets), then each benchmark refills
// the board, which is a level start and not counted, and counts every frame of its stretch. A
// count above zero is an error, and so is a stretch that did not play what it names.
//
// What is counted is operator new, which the game and the engine allocate through; the GL
// driver allocates with malloc, which is not counted. With BENCH_ALLOCATION_STACKS set in
// the environment, each allocation counted prints its size and call stack on stderr.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "CountingNew.h"
#include "DrawnSetup.h"
#include "GameBoard.h"
#include "app/DrawnGame.h"
#include "app/ScriptRunner.h"
#include "game/flow/Names.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace {

constexpr int kWarmUpRounds = 2;
constexpr int kShoppingFrames = 120;
constexpr int kLevelStartFrames = 60;
constexpr int kOpeningFrames = 240;  // the first 4 s from the button
constexpr int kMaxScreenFrames = 1200;

// What a stretch of frames allocated, and whether it played what it names.
struct Count {
  long long frames = 0;
  long long allocations = 0;
  bool done = false;
};

// The full board played in a window's frames, round after round.
class PlayedGame {
 public:
  PlayedGame() {
    board_ = std::make_unique<bench::FullBoard>(prefs_, 0, bench::GridSize{}, setup_.Session());
    options_.offscreen = true;
    drawn_ = std::make_unique<app::DrawnGame>(board_->session(), *setup_.window,
                                              bench::RendererOrExit(board_->session()), options_,
                                              std::filesystem::path());
    for (int round = 0; round < kWarmUpRounds; ++round) {
      Shop(kShoppingFrames);
      Fight(bench::kMaxBattleFrames);
      CloseResult();
      Refill();
    }
  }

  // Frames of the shop standing still, the board full.
  Count Shop(int frames) {
    Count count;
    while (count.frames < frames) Frame(count);
    count.done = in_shop();
    return count;
  }

  // From the battle button, `max_frames` frames or to the outcome.
  Count Fight(int max_frames) {
    Count count;
    const auto& refs = board_->session().refs();
    const long long before = bench::Allocations();
    refs.main->OnStartBattle();
    count.allocations += bench::Allocations() - before;
    while (in_battle() && count.frames < max_frames) Frame(count);
    return count;
  }

  // Frames from the outcome until the result screen's close button can be pressed.
  Count ResultScreen() {
    Count count;
    const char* close = CloseButton();
    const app::ScriptRunner runner(board_->session(), bench::kDt, nullptr);
    while (!runner.IsPressable(close) && count.frames < kMaxScreenFrames) Frame(count);
    count.done = runner.IsPressable(close);
    return count;
  }

  // Ends the battle in progress, if any, waits for the result screen and closes it: the next
  // level starts. Then fills the board again in the shop, as at the start.
  void Refill() {
    if (in_battle()) Fight(bench::kMaxBattleFrames);
    if (!in_shop()) CloseResult();
    board_->Refill(0);
    // The level start's frames: the new fighters wake, start and take their first pose.
    Count ignored;
    while (ignored.frames < kLevelStartFrames) Frame(ignored);
  }

  bool in_shop() const { return board_->session().refs().state->Stage() == Stages::run; }
  bool in_battle() const { return board_->session().refs().state->Stage() == Stages::battle; }

 private:
  void Frame(Count& count) {
    const long long before = bench::Allocations();
    drawn_->Frame(bench::kDt);
    count.allocations += bench::Allocations() - before;
    ++count.frames;
  }

  const char* CloseButton() const {
    return board_->session().refs().state->Stage() == Stages::win ? names::kWinCloseButton
                                                                  : names::kFailCloseButton;
  }

  void CloseResult() {
    ResultScreen();
    const char* close = CloseButton();
    app::ScriptRunner runner(board_->session(), bench::kDt, nullptr);
    if (!runner.Press(close).ok()) {
      std::fprintf(stderr, "bench_frame_allocations: no %s button to press\n", close);
      std::exit(2);
    }
  }

  bench::DrawnSetup setup_;
  platform::prefs::MemoryPrefStore prefs_;
  std::unique_ptr<bench::FullBoard> board_;
  app::RunOptions options_;
  std::unique_ptr<app::DrawnGame> drawn_;
};

// Made on first use and ended before the program's static objects are (the scene needs them).
std::unique_ptr<PlayedGame> g_game;

PlayedGame& Game() {
  if (!g_game) g_game = std::make_unique<PlayedGame>();
  return *g_game;
}

// A counted stretch of play: what leads to it (not counted), then its frames, every one counted.
struct Stretch {
  const char* name;
  const char* what;        // as the output names it
  const char* not_played;  // the error when it did not play what it names
  void (*lead_in)(PlayedGame& game);
  Count (*play)(PlayedGame& game);
};

const Stretch kStretches[] = {
    {"BM_ShoppingFrames", "the shop", "the shop was left",
     [](PlayedGame& game) {
       if (!game.in_shop()) game.Refill();
     },
     [](PlayedGame& game) { return game.Shop(kShoppingFrames); }},
    {"BM_BattleOpeningFrames", "the battle's opening", "the battle ended within its opening",
     [](PlayedGame& game) { game.Refill(); },
     [](PlayedGame& game) {
       Count count = game.Fight(kOpeningFrames);
       count.done = count.frames == kOpeningFrames && game.in_battle();
       return count;
     }},
    {"BM_WholeBattleFrames", "the battle", "the battle did not reach its outcome",
     [](PlayedGame& game) { game.Refill(); },
     [](PlayedGame& game) {
       Count count = game.Fight(bench::kMaxBattleFrames);
       count.done = !game.in_battle();
       return count;
     }},
    // Straight after a whole battle: the win or fail effects, the count-up and the pay-out.
    {"BM_ResultScreenFrames", "the result screen", "the close button never became pressable",
     [](PlayedGame& game) {
       game.Refill();
       game.Fight(bench::kMaxBattleFrames);
     },
     [](PlayedGame& game) { return game.ResultScreen(); }},
};

void Report(benchmark::State& state, const Count& count, const Stretch& stretch) {
  const double frames = static_cast<double>(count.frames > 0 ? count.frames : 1);
  state.counters["frames"] = static_cast<double>(count.frames);
  state.counters["allocations"] = static_cast<double>(count.allocations);
  state.counters["allocations_per_frame"] = static_cast<double>(count.allocations) / frames;
  // Printed as well: a run skipped with an error shows no counters.
  std::printf(
      "%s: %.2f allocations a frame (%lld over %lld frames; the GL driver's mallocs not counted)\n",
      stretch.what, static_cast<double>(count.allocations) / frames, count.allocations,
      count.frames);
  if (count.frames == 0 || !count.done) {
    state.SkipWithError((std::string(stretch.what) + ": " + stretch.not_played).c_str());
  } else if (count.allocations != 0) {
    state.SkipWithError(
        (std::string(stretch.what) + " allocated on the heap after warm-up").c_str());
  }
}

void PlayStretch(benchmark::State& state, const Stretch& stretch) {
  PlayedGame& game = Game();
  Count count;
  for (auto _ : state) {
    stretch.lead_in(game);
    const bench::AllocationStacks stacks;
    count = stretch.play(game);
  }
  Report(state, count, stretch);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Stretch& stretch : kStretches) {
    benchmark::RegisterBenchmark(stretch.name, PlayStretch, stretch)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_game.reset();
  return 0;
}

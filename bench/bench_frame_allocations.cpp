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
// count above zero is an error.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "CountingNew.h"
#include "GameBoard.h"
#include "OrExit.h"
#include "app/DrawnGame.h"
#include "app/ScriptRunner.h"
#include "game/flow/Names.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/SdlWindow.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "scene/Content.h"
#include "scene/FigureSet.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kWarmUpRounds = 2;
constexpr int kShoppingFrames = 120;
constexpr int kLevelStartFrames = 60;
constexpr int kOpeningFrames = 240;  // the first 4 s from the button
constexpr int kMaxScreenFrames = 1200;

// What a stretch of frames allocated.
struct Count {
  long long frames = 0;
  long long allocations = 0;
};

// The full board played in a window's frames, round after round.
class PlayedGame {
 public:
  PlayedGame() {
    platform::render::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    window_ = bench::OrExit(platform::render::OpenSdlWindow(options));
    fonts_ = bench::OrExit(platform::render::FontSet::Load(MB_ASSETS_DIR "/fonts"));
    figures_ = bench::OrExit(
        scene::LoadFigures(MB_FIGURES_DIR, *bench::OrExit(scene::LoadContent(MB_ASSETS_DIR))));
    scene::SessionOptions session;
    session.screen_width = kWidth;
    session.screen_height = kHeight;
    session.drawn = true;
    session.fonts = fonts_.get();
    session.figures = figures_.get();
    board_ = std::make_unique<bench::FullBoard>(prefs_, 0, bench::GridSize{}, session);
    auto& renderer = board_->session().scene().Service<platform::render::GlRenderer>();
    if (!renderer.status()) {
      std::fprintf(stderr, "bench_frame_allocations: %s\n",
                   renderer.status().error().Text().c_str());
      std::exit(2);
    }
    options_.offscreen = true;
    drawn_ = std::make_unique<app::DrawnGame>(board_->session(), *window_, renderer, options_,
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
    return count;
  }

  // From the battle button, `max_frames` frames or to the outcome.
  Count Fight(int max_frames) {
    Count count;
    const auto& refs = board_->session().refs();
    const long long before = bench::Allocations();
    refs.main->OnStartBattle();
    count.allocations += bench::Allocations() - before;
    while (refs.state->Stage() == Stages::battle && count.frames < max_frames) Frame(count);
    return count;
  }

  // Frames from the outcome until the result screen's close button can be pressed.
  Count ResultScreen() {
    Count count;
    const char* close = CloseButton();
    const app::ScriptRunner runner(board_->session(), bench::kDt, nullptr);
    while (!runner.IsPressable(close) && count.frames < kMaxScreenFrames) Frame(count);
    return count;
  }

  // Ends the battle in progress, if any, waits for the result screen and closes it: the next
  // level starts. Then fills the board again in the shop, as at the start.
  void Refill() {
    const auto& refs = board_->session().refs();
    if (refs.state->Stage() == Stages::battle) Fight(bench::kMaxBattleFrames);
    if (refs.state->Stage() != Stages::run) CloseResult();
    board_->Refill(0);
    // The level start's frames: the new fighters wake, start and take their first pose.
    Count ignored;
    while (ignored.frames < kLevelStartFrames) Frame(ignored);
  }

  bool in_shop() const { return board_->session().refs().state->Stage() == Stages::run; }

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

  std::unique_ptr<platform::render::Window> window_;
  platform::prefs::MemoryPrefStore prefs_;
  std::unique_ptr<platform::render::FontSet> fonts_;
  std::unique_ptr<scene::FigureSet> figures_;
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

void Report(benchmark::State& state, const Count& count, const char* what) {
  const double frames = static_cast<double>(count.frames > 0 ? count.frames : 1);
  state.counters["frames"] = static_cast<double>(count.frames);
  state.counters["allocations"] = static_cast<double>(count.allocations);
  state.counters["allocations_per_frame"] = static_cast<double>(count.allocations) / frames;
  // Printed as well: a run skipped with an error shows no counters.
  std::printf("%s: %.2f allocations a frame (%lld over %lld frames)\n", what,
              static_cast<double>(count.allocations) / frames, count.allocations, count.frames);
  if (count.frames == 0) {
    state.SkipWithError((std::string(what) + ": no frame was played").c_str());
  } else if (count.allocations != 0) {
    state.SkipWithError((std::string(what) + " allocated on the heap after warm-up").c_str());
  }
}

void BM_ShoppingFrames(benchmark::State& state) {
  PlayedGame& game = Game();
  Count count;
  for (auto _ : state) {
    if (!game.in_shop()) game.Refill();
    count = game.Shop(kShoppingFrames);
  }
  Report(state, count, "the shop");
}
BENCHMARK(BM_ShoppingFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BattleOpeningFrames(benchmark::State& state) {
  PlayedGame& game = Game();
  Count count;
  for (auto _ : state) {
    game.Refill();
    count = game.Fight(kOpeningFrames);
  }
  Report(state, count, "the battle's opening");
}
BENCHMARK(BM_BattleOpeningFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeBattleFrames(benchmark::State& state) {
  PlayedGame& game = Game();
  Count count;
  for (auto _ : state) {
    game.Refill();
    count = game.Fight(bench::kMaxBattleFrames);
  }
  Report(state, count, "the battle");
}
BENCHMARK(BM_WholeBattleFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Straight after a whole battle: the win or fail effects, the count-up and the pay-out.
void BM_ResultScreenFrames(benchmark::State& state) {
  PlayedGame& game = Game();
  Count count;
  for (auto _ : state) {
    game.Refill();
    game.Fight(bench::kMaxBattleFrames);
    count = game.ResultScreen();
  }
  Report(state, count, "the result screen");
}
BENCHMARK(BM_ResultScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_game.reset();
  return 0;
}

// Frames of a stored game drawn offscreen on this machine's software GL, the way the page in the
// browser draws the same store (web/frame-figures.sh runs both): a frame in the shop with the
// whole HUD, then a frame of the battle from its button. The game is launched as
// `merge_battle --offscreen --screen WxH --prefs COPY` would launch it, on a copy of the store.
//
// Each frame is the game's step at the fixed frame time, its draw, its swap and the GPU's work
// until finished: what a player waits for. The figure is the median frame.
//
// usage: bench_saved_frames STORE [WIDTHxHEIGHT] [benchmark flags]   (default 1170x2532)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DrawnGame.h"
#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "app/ScriptRunner.h"
#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "scene/GameSession.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kShopFrames = 300;
// The battle is timed from 2 s after its button (the camera has moved, the crowd closes in)
// to 8 s, as the page's figure is.
constexpr int kBattleSkipFrames = 120;
constexpr int kBattleFrames = 360;

std::string g_store;
int g_width = 1170;
int g_height = 2532;

struct SavedGame {
  app::RunOptions options;
  std::unique_ptr<app::LaunchedGame> game;
  std::unique_ptr<app::DrawnGame> drawn;
  std::unique_ptr<app::ScriptRunner> runner;
  platform::render::GlRenderer* renderer = nullptr;
  fs::path folder;

  SavedGame() {
    folder = fs::temp_directory_path() / ("bench_saved_frames." + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(g_store, folder / "prefs.db", fs::copy_options::overwrite_existing);
    options.offscreen = true;
    options.dt = kDt;
    options.prefs_path = (folder / "prefs.db").string();
    options.assets_dir = MB_ASSETS_DIR;
    options.screen_width = g_width;
    options.screen_height = g_height;
    int code = 0;
    game = app::LaunchGame(options, code);
    if (!game) std::exit(code);
    renderer = &game->session->scene().Service<platform::render::GlRenderer>();
    if (!renderer->status()) {
      std::fprintf(stderr, "bench_saved_frames: %s\n", renderer->status().error().Text().c_str());
      std::exit(2);
    }
    drawn = std::make_unique<app::DrawnGame>(*game->session, *game->window, *renderer, options,
                                             folder / "screenshots");
    runner = std::make_unique<app::ScriptRunner>(*game->session, kDt, nullptr);
    runner->SetDrawing({[this](float dt) { drawn->Frame(dt); }, nullptr});
    // The first frames load the level and pose its fighters.
    runner->Frames(2);
  }
  ~SavedGame() {
    drawn->Finish();
    game->Finish(0);
    game.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  int fighters() const { return game->session->refs().field->GetUnitsCount(); }
  Stages stage() const { return game->session->refs().state->Stage(); }
};

std::unique_ptr<SavedGame> g_game;

SavedGame& Game() {
  if (!g_game) g_game = std::make_unique<SavedGame>();
  return *g_game;
}

// Times `state`'s iterations, one drawn frame each; the median goes into the counters.
void TimeFrames(benchmark::State& state, SavedGame& game) {
  std::vector<double> ms;
  const int fighters_before = game.fighters();
  for (auto _ : state) {
    const auto begun = Clock::now();
    game.drawn->Frame(kDt);
    game.renderer->Finish();
    const std::chrono::duration<double> took = Clock::now() - begun;
    state.SetIterationTime(took.count());
    ms.push_back(took.count() * 1e3);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["fighters_first"] = fighters_before;
  state.counters["fighters_last"] = game.fighters();
  state.counters["draw_calls"] = game.renderer->draw_calls();
}

void BM_SavedShopFrame(benchmark::State& state) {
  SavedGame& game = Game();
  if (game.stage() != Stages::run) {
    state.SkipWithError("the store is not in the shop: run this one first");
    return;
  }
  TimeFrames(state, game);
}
BENCHMARK(BM_SavedShopFrame)
    ->Iterations(kShopFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SavedBattleFrame(benchmark::State& state) {
  SavedGame& game = Game();
  if (game.stage() == Stages::run) {
    if (const auto pressed = game.runner->Press("Battle"); !pressed) {
      state.SkipWithError(pressed.error().Text().c_str());
      return;
    }
    if (const auto reached = game.runner->Until(Stages::battle, 600); !reached) {
      state.SkipWithError(reached.error().Text().c_str());
      return;
    }
    game.runner->Frames(kBattleSkipFrames);
  }
  if (game.stage() != Stages::battle) {
    state.SkipWithError("the battle did not start or has ended");
    return;
  }
  TimeFrames(state, game);
}
BENCHMARK(BM_SavedBattleFrame)
    ->Iterations(kBattleFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2 || argc > 3 ||
      (argc == 3 && std::sscanf(argv[2], "%dx%d", &g_width, &g_height) != 2)) {
    std::fprintf(stderr, "usage: bench_saved_frames STORE [WIDTHxHEIGHT] [benchmark flags]\n");
    return 2;
  }
  g_store = argv[1];
  if (!fs::is_regular_file(g_store)) {
    std::fprintf(stderr, "bench_saved_frames: no store at %s\n", g_store.c_str());
    return 2;
  }
  platform::core::Log::SetStderrEnabled(false);
  benchmark::RunSpecifiedBenchmarks();
  g_game.reset();
  benchmark::Shutdown();
  return 0;
}

// Drawing offscreen on this machine's software GL, at the phone's 540 x 960 and at a dense
// phone's 1080 x 1920: a shopping frame with the whole HUD over the full board and its 30
// fighters (its time and the interface's draw calls), a frame of the shipped 15 v 15 battle (the
// draw alone, and the whole frame with the game's step), its draw calls and the renderer's heap
// allocations per frame once the battle runs, the figures' portraits (the shop's four at start,
// and every body at every level), and the time from starting the game to its first drawn frame.
//
// Every frame is timed by the wall clock up to its swap and until the rasteriser's threads have
// finished it: the time a player waits for it, not the main thread's share.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "CountingNew.h"
#include "GameBoard.h"
#include "platform/core/SceneSystem.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/PortraitPass.h"
#include "platform/gles/SdlWindow.h"
#include "platform/gles/SkinnedPass.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "platform/widgets/TextList.h"
#include "scene/Content.h"
#include "scene/FigurePortrait.h"
#include "scene/FigureSet.h"

namespace {

// CPU seconds of the whole process so far, the rasteriser's threads included.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The shipped board, both halves full.
constexpr int kFighters = 30;
// Into the battle, where the crowd has closed in.
constexpr int kBattleFrames = 120;

struct DrawnBattle {
  std::unique_ptr<platform::render::Window> window;
  platform::prefs::MemoryPrefStore prefs;
  std::unique_ptr<platform::render::FontSet> fonts;
  std::unique_ptr<scene::FigureSet> figures;
  std::unique_ptr<bench::FullBoard> board;
  platform::render::GlRenderer* renderer = nullptr;

  DrawnBattle(int width, int height) : width(width), height(height) {
    platform::render::WindowOptions options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    auto opened = platform::render::OpenSdlWindow(options);
    if (!opened) {
      std::fprintf(stderr, "bench_render: %s\n", opened.error().Text().c_str());
      std::exit(2);
    }
    window = std::move(opened).value();
    auto loaded = platform::render::FontSet::Load(MB_ASSETS_DIR "/fonts");
    if (!loaded) {
      std::fprintf(stderr, "bench_render: %s\n", loaded.error().Text().c_str());
      std::exit(2);
    }
    fonts = std::move(loaded).value();
    scene::SessionOptions session;
    session.fonts = fonts.get();
    session.screen_width = width;
    session.screen_height = height;
    session.drawn = true;
    auto read = scene::LoadFigures(MB_FIGURES_DIR, *scene::LoadContent(MB_ASSETS_DIR).value());
    if (!read) {
      std::fprintf(stderr, "bench_render: %s\n", read.error().Text().c_str());
      std::exit(2);
    }
    figures = std::move(read).value();
    session.figures = figures.get();
    board = std::make_unique<bench::FullBoard>(prefs, 0, bench::GridSize{}, session);
    renderer = &board->session().scene().Service<platform::render::GlRenderer>();
    // The board was filled after its first step: one more poses the new fighters.
    board->session().Step(bench::kDt);
    window->Swap();
  }

  // One drawn frame as a player waits for it: drawn, swapped and finished.
  void DrawFrame() {
    renderer->Run(platform::core::FramePhase::kRender);
    window->Swap();
    renderer->Finish();
  }

  // The board as it stands before its battle, in the shopping stage; false once fought.
  bool shopping() const { return !fought; }
  const int width;
  const int height;

  struct Opening {
    int frames = 0;
    long long allocations = 0;  // of the game's steps, the draws in them included
  };
  // The battle's first kBattleFrames frames from its button, each stepped (and so drawn) and
  // swapped; nothing once fought.
  Opening FightOnce() {
    Opening opening;
    if (fought) return opening;
    fought = true;
    board->session().refs().main->OnStartBattle();
    for (; opening.frames < kBattleFrames; ++opening.frames) {
      const long long before = bench::Allocations();
      board->session().Step(bench::kDt);
      opening.allocations += bench::Allocations() - before;
      window->Swap();
    }
    renderer->Finish();
    return opening;
  }

 private:
  bool fought = false;
};

// Made on first use, again for another screen size, and ended before the program's static
// objects are (the scene needs them).
std::unique_ptr<DrawnBattle> g_battle;

// The board drawn at the benchmark's screen size (its two arguments).
DrawnBattle& Board(const benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  if (g_battle && (g_battle->width != width || g_battle->height != height)) g_battle.reset();
  if (!g_battle) g_battle = std::make_unique<DrawnBattle>(width, height);
  return *g_battle;
}

DrawnBattle& Battle(const benchmark::State& state) {
  Board(state).FightOnce();
  return *g_battle;
}

void PhoneScreens(benchmark::internal::Benchmark* family) {
  family->ArgNames({"width", "height"})->Args({540, 960})->Args({1080, 1920});
  family->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The draw of a frame while shopping: the board, the shop, the money, the battle and the
// statistics buttons. Registered first, as the battle's benchmarks fight on the same board.
// The draw alone, frame after frame of one scene: its time, its draw calls and the heap
// allocations it makes per frame.
void TimeDraws(benchmark::State& state, DrawnBattle& drawn) {
  drawn.DrawFrame();
  long long allocations = 0;
  const double cpu_before = ProcessCpuSeconds();
  for (auto _ : state) {
    const long long before = bench::Allocations();
    drawn.renderer->Run(platform::core::FramePhase::kRender);
    allocations += bench::Allocations() - before;
    drawn.window->Swap();
    drawn.renderer->Finish();
  }
  state.counters["process_cpu_ms_per_frame"] =
      (ProcessCpuSeconds() - cpu_before) * 1e3 / static_cast<double>(state.iterations());
  state.counters["draw_calls"] = drawn.renderer->draw_calls();
  state.counters["figure_draw_calls"] = drawn.renderer->figure_draw_calls();
  state.counters["ui_draw_calls"] = drawn.renderer->ui_draw_calls();
  state.counters["figure_triangles"] = drawn.renderer->figure_triangles();
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_DrawShoppingFrameWithHud(benchmark::State& state) {
  DrawnBattle& shop = Board(state);
  if (!shop.shopping()) {
    state.SkipWithError("the board has fought already: run this one first");
    return;
  }
  TimeDraws(state, shop);
  // A frame without its fighters would time the board alone.
  if (shop.renderer->figure_draw_calls() < kFighters) {
    state.SkipWithError("the shopping frame did not draw all its fighters");
  }
}
BENCHMARK(BM_DrawShoppingFrameWithHud)->Apply(PhoneScreens)->MinTime(2.0);

// The battle's opening as the window runs it, from the battle button: the fighters set off,
// meet and start their blows. Its heap allocations per frame, game and draw together.
void BM_DrawnBattleOpening15v15(benchmark::State& state) {
  DrawnBattle& drawn = Board(state);
  if (!drawn.shopping()) {
    state.SkipWithError("the board has fought already: run this one before the battle's");
    return;
  }
  DrawnBattle::Opening opening;
  for (auto _ : state) opening = drawn.FightOnce();
  const double frames = std::max(opening.frames, 1);
  state.counters["frames"] = frames;
  // The software GL driver compiles shaders as new states show up, and allocates as it does.
  state.counters["allocations_per_frame_driver_included"] =
      static_cast<double>(opening.allocations) / frames;
}
BENCHMARK(BM_DrawnBattleOpening15v15)
    ->ArgNames({"width", "height"})
    ->Args({540, 960})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_DrawBattleFrame15v15(benchmark::State& state) {
  DrawnBattle& battle = Battle(state);
  TimeDraws(state, battle);
  state.counters["texts"] = static_cast<double>(
      battle.board->session().scene().Service<platform::ui::TextList>().labels().size());
}
BENCHMARK(BM_DrawBattleFrame15v15)->Apply(PhoneScreens)->MinTime(2.0);

// The game's step and the draw together, as a battle frame runs in the window.
void BM_WholeBattleFrame15v15(benchmark::State& state) {
  DrawnBattle& battle = Battle(state);
  const double cpu_before = ProcessCpuSeconds();
  long long ui_draw_calls = 0;
  for (auto _ : state) {
    battle.board->session().Step(bench::kDt);
    battle.window->Swap();
    battle.renderer->Finish();
    ui_draw_calls += battle.renderer->ui_draw_calls();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["process_cpu_ms_per_frame"] = (ProcessCpuSeconds() - cpu_before) * 1e3 / frames;
  state.counters["ui_draw_calls_per_frame"] = static_cast<double>(ui_draw_calls) / frames;
  state.counters["fighters"] = battle.board->field().GetUnitsCount();
}
BENCHMARK(BM_WholeBattleFrame15v15)->Apply(PhoneScreens)->Iterations(300);

// Portraits from nothing, as a game starts: the passes built, the figures uploaded, then the
// first `range(2)` looks (body after body, level after level) drawn and finished.
void BM_DrawPortraits(benchmark::State& state) {
  DrawnBattle& battle = Battle(state);
  const auto& bodies = battle.board->session().content().player.bodies;
  std::vector<platform::render::PortraitLook> looks;
  for (std::size_t level = 0; level < 4; ++level) {
    for (std::size_t type = 0; type < bodies.size(); ++type) {
      if (level < bodies[type].stats.size()) {
        looks.push_back(scene::WomanPortraitLook(*battle.figures->Find(false, type),
                                                 *bodies[type].stats[level].woman_preset));
      }
    }
  }
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(state.range(2)), looks.size());
  for (auto _ : state) {
    platform::render::SkinnedPass skinned;
    platform::render::PortraitPass portraits;
    if (!skinned.Build() || !portraits.Build()) {
      state.SkipWithError("the portrait passes did not build");
      break;
    }
    for (std::size_t i = 0; i < count; ++i) portraits.Draw(looks[i], skinned);
    battle.renderer->Finish();
  }
  state.counters["portraits"] = static_cast<double>(count);
}
BENCHMARK(BM_DrawPortraits)
    ->ArgNames({"width", "height", "portraits"})
    ->Args({540, 960, 4})
    ->Args({540, 960, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// The whole program: start, load, open the offscreen surface, build, draw one frame, exit.
void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  // A store of its own in the temporary folder, so the run leaves nothing where it was started.
  const std::filesystem::path store =
      std::filesystem::temp_directory_path() / "merge_battle_bench_start.db";
  const std::string command = std::string("\"") + MB_GAME + "\" --offscreen --frames 1 --prefs \"" +
                              store.string() + "\" >/dev/null 2>&1";
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the game did not draw its first frame");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_battle.reset();
  return 0;
}

// Drawing offscreen at the phone's 540 x 960 on this machine's software GL: a shopping frame
// with the whole HUD over the full board (its time and the interface's draw calls), a frame of
// the shipped 15 v 15 battle (the draw alone, and the whole frame with the game's step), its draw
// calls and the renderer's heap allocations per frame once the battle runs, the figures'
// portraits (the shop's four at start, and every body at every level), and the time from
// starting the game to its first drawn frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "GameBoard.h"
#include "platform/core/SceneSystem.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "platform/render/gles/GlRenderer.h"
#include "platform/render/gles/PortraitPass.h"
#include "platform/render/gles/SdlWindow.h"
#include "platform/render/gles/SkinnedPass.h"
#include "platform/ui/TextList.h"
#include "scene/Content.h"
#include "scene/FigurePortrait.h"
#include "scene/FigureSet.h"

namespace {

// Every heap allocation of the process, to show the renderer makes none per frame.
std::atomic<long long> g_allocations{0};

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Into the battle, where the crowd has closed in.
constexpr int kBattleFrames = 120;

struct DrawnBattle {
  std::unique_ptr<platform::render::Window> window;
  platform::prefs::MemoryPrefStore prefs;
  std::unique_ptr<platform::render::FontSet> fonts;
  std::unique_ptr<scene::FigureSet> figures;
  std::unique_ptr<bench::FullBoard> board;
  platform::render::GlRenderer* renderer = nullptr;

  DrawnBattle() {
    platform::render::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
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
    session.screen_width = kWidth;
    session.screen_height = kHeight;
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
  }

  // The board as it stands before its battle, in the shopping stage; false once fought.
  bool shopping() const { return !fought; }
  void FightOnce() {
    if (fought) return;
    fought = true;
    board->Fight(kBattleFrames);
  }

 private:
  bool fought = false;
};

// Made on first use and ended before the program's static objects are (the scene needs them).
std::unique_ptr<DrawnBattle> g_battle;

DrawnBattle& Board() {
  if (!g_battle) g_battle = std::make_unique<DrawnBattle>();
  return *g_battle;
}

DrawnBattle& Battle() {
  Board().FightOnce();
  return *g_battle;
}

// The draw of a frame while shopping: the board, the shop, the money, the battle and the
// statistics buttons. Registered first, as the battle's benchmarks fight on the same board.
// The draw alone, frame after frame of one scene: its time, its draw calls and the heap
// allocations it makes per frame.
void TimeDraws(benchmark::State& state, DrawnBattle& drawn) {
  drawn.renderer->Run(platform::core::FramePhase::kRender);
  drawn.renderer->Finish();
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    drawn.renderer->Run(platform::core::FramePhase::kRender);
    allocations += g_allocations.load() - before;
    drawn.renderer->Finish();
  }
  state.counters["draw_calls"] = drawn.renderer->draw_calls();
  state.counters["ui_draw_calls"] = drawn.renderer->ui_draw_calls();
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_DrawShoppingFrameWithHud(benchmark::State& state) {
  DrawnBattle& shop = Board();
  if (!shop.shopping()) {
    state.SkipWithError("the board has fought already: run this one first");
    return;
  }
  TimeDraws(state, shop);
}
BENCHMARK(BM_DrawShoppingFrameWithHud)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DrawBattleFrame15v15(benchmark::State& state) {
  DrawnBattle& battle = Battle();
  TimeDraws(state, battle);
  state.counters["texts"] = static_cast<double>(
      battle.board->session().scene().Service<platform::ui::TextList>().labels().size());
}
BENCHMARK(BM_DrawBattleFrame15v15)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The game's step and the draw together, as a battle frame runs in the window.
void BM_WholeBattleFrame15v15(benchmark::State& state) {
  DrawnBattle& battle = Battle();
  for (auto _ : state) {
    battle.board->session().Step(bench::kDt);
    battle.renderer->Finish();
  }
  state.counters["fighters"] = battle.board->field().GetUnitsCount();
}
BENCHMARK(BM_WholeBattleFrame15v15)->Unit(benchmark::kMillisecond)->Iterations(300);

// Portraits from nothing, as a game starts: the passes built, the figures uploaded, then the
// first `range(0)` looks (body after body, level after level) drawn and finished.
void BM_DrawPortraits(benchmark::State& state) {
  DrawnBattle& battle = Battle();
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
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(state.range(0)), looks.size());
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
BENCHMARK(BM_DrawPortraits)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

// g++ takes free() in a replaced operator delete for a mismatch with the operator new it pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_battle.reset();
  return 0;
}

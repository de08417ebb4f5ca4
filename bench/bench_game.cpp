// Game figures: target choice on a full board, saving the player's half against the cheapest
// durable write of the device, and one shopping frame with a fighter under the finger.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "field/KRU_Field.h"
#include "field/KRU_Level.h"
#include "flow/KRU_Main.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/Camera.h"
#include "scene/Content.h"
#include "scene/GameSession.h"
#include "units/KRU_Unit.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTutorialDone = 7;

// A game on the shipped content with every cell of both halves taken (15 fighters a side).
struct FullBoard {
  explicit FullBoard(platform::prefs::PrefStore& prefs, int variant = 0) {
    platform::core::Log::SetStderrEnabled(false);
    platform::core::Random::Seed(1);
    prefs.SetInt("KRU_merge_096__tutor", kTutorialDone);
    session =
        std::make_unique<scene::GameSession>(scene::LoadContent(MB_ASSETS_DIR).value(), prefs);
    session->Step(kDt);
    Fill(variant);
  }
  void Fill(int variant) {
    KRU_Level level;
    for (auto* row : {&level.types_0, &level.types_1, &level.types_2, &level.my_types_0,
                      &level.my_types_1, &level.my_types_2}) {
      for (int x = 0; x < 5; ++x) (*row)[x] = (x + variant) % 4;
    }
    for (auto* row : {&level.my_levels_0, &level.my_levels_1, &level.my_levels_2}) {
      for (int x = 0; x < 5; ++x) (*row)[x] = (x + variant) % 4;
    }
    field().InitLevel(level);
  }
  KRU_Field& field() { return *session->refs().field; }

  std::unique_ptr<scene::GameSession> session;
};

void BM_GetTarget(benchmark::State& state) {
  platform::prefs::MemoryPrefStore prefs;
  FullBoard board(prefs);
  // A heavy chooser measures the distance scan, a light one the random pick.
  const bool heavy = state.range(0) != 0;
  KRU_Unit* chooser = nullptr;
  for (const auto& unit : board.field().units_stack()) {
    if (!unit->enemy && (unit->type() >= 2) == heavy) chooser = unit.get();
  }
  for (auto _ : state) benchmark::DoNotOptimize(board.field().GetTarget(chooser));
}
BENCHMARK(BM_GetTarget)->Arg(1)->Arg(0)->ArgName("heavy")->Unit(benchmark::kNanosecond);

// The store at `file`, or null once the benchmark is marked skipped.
std::unique_ptr<platform::prefs::PrefStore> OpenStoreOrSkip(benchmark::State& state,
                                                            const std::filesystem::path& file) {
  auto store = platform::prefs::SqlitePrefStore::Open(file).store;
  if (!store) state.SkipWithError("the store was refused");
  return store;
}

// Every record changes: each fighter takes another type, level (so life) and cell between saves,
// so all 91 keys are written and committed. The cells only rotate in the fighters' own fields,
// which is all a save reads.
void BM_SaveLevelAllChanged(benchmark::State& state) {
  const auto file = bench::BenchDir() / "bench_game.db";
  bench::RemoveWithCompanions(file);
  {
    const auto prefs = OpenStoreOrSkip(state, file);
    if (!prefs) return;
    FullBoard board(*prefs);
    std::vector<KRU_Unit*> mine;
    for (const auto& unit : board.field().units_stack()) {
      if (!unit->enemy) mine.push_back(unit.get());
    }
    board.field().SaveLevel();
    prefs->Commit();
    for (auto _ : state) {
      state.PauseTiming();
      for (KRU_Unit* unit : mine) {
        unit->set_type((unit->type() + 1) % 4);
        unit->set_level((unit->level() + 1) % 4);
        unit->map_x = (unit->map_x + 1) % 5;
        unit->map_z = (unit->map_z + 1) % 3;
      }
      state.ResumeTiming();
      board.field().SaveLevel();
      prefs->Commit();
    }
  }
  bench::RemoveWithCompanions(file);
}
BENCHMARK(BM_SaveLevelAllChanged)->UseRealTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// The usual case: one fighter moved since the last save.
void BM_SaveLevelAfterDrag(benchmark::State& state) {
  const auto file = bench::BenchDir() / "bench_game_drag.db";
  bench::RemoveWithCompanions(file);
  {
    const auto prefs = OpenStoreOrSkip(state, file);
    if (!prefs) return;
    FullBoard board(*prefs);
    board.field().SaveLevel();
    prefs->Commit();
    KRU_Unit* a = board.field().MapAt(0, 0, false);
    KRU_Unit* b = board.field().MapAt(4, 2, false);
    for (auto _ : state) {
      std::swap(a->map_x, b->map_x);
      std::swap(a->map_z, b->map_z);
      board.field().SaveLevel();
      prefs->Commit();
    }
  }
  bench::RemoveWithCompanions(file);
}
BENCHMARK(BM_SaveLevelAfterDrag)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WriteAndFsync4KiB(benchmark::State& state) { bench::WriteAndFsync4KiB(state); }
BENCHMARK(BM_WriteAndFsync4KiB)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One whole frame in the shopping stage with 30 fighters and a finger dragging one of them: the
// ray cast, the marker, every fighter's and health bar's update, the end-of-frame commit.
void BM_ShoppingFrame(benchmark::State& state) {
  platform::prefs::MemoryPrefStore prefs;
  FullBoard board(prefs);
  auto& scene = board.session->scene();
  auto* camera = platform::render::Camera::main(scene);
  auto& touches = scene.Service<platform::input::TouchInput>();
  const glm::vec3 grab = board.field().CellCenter(2, 1, false) + glm::vec3(0, 3, 0);
  const glm::vec3 p = camera->WorldToScreenPoint(grab);
  touches.Down({p.x, p.y});
  board.session->Step(kDt);
  if (!board.session->refs().main->held_unit()) state.SkipWithError("nothing picked up");
  float wobble = 0;
  for (auto _ : state) {
    wobble = wobble > 40 ? 0 : wobble + 1;
    touches.Move({p.x + wobble, p.y});
    board.session->Step(kDt);
  }
}
BENCHMARK(BM_ShoppingFrame)->Unit(benchmark::kMicrosecond);

// One whole battle frame with 15 fighters a side: behaviour, targeting, walking and contacts,
// attacks, projectiles, deaths, animation, physics steps. A fresh board every 4 s of battle so
// the figure covers the crowded start of a fight rather than its thinning end.
void BM_BattleFrame(benchmark::State& state) {
  constexpr int kFramesPerBoard = 240;
  platform::prefs::MemoryPrefStore prefs;
  std::unique_ptr<FullBoard> board;
  int frame = kFramesPerBoard;
  for (auto _ : state) {
    if (frame == kFramesPerBoard) {
      state.PauseTiming();
      board.reset();
      board = std::make_unique<FullBoard>(prefs);
      board->session->refs().main->OnStartBattle();
      frame = 0;
      state.ResumeTiming();
    }
    board->session->Step(kDt);
    ++frame;
  }
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::error_code ec;
  std::filesystem::create_directories(bench::BenchDir(), ec);
  std::printf("bench folder: %s\n", bench::BenchDir().string().c_str());

  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double fsync_time = reporter.Seconds("BM_WriteAndFsync4KiB");
  for (const char* name : {"BM_SaveLevelAllChanged", "BM_SaveLevelAfterDrag"}) {
    const double save = reporter.Seconds(name);
    if (save > 0.0 && fsync_time > 0.0) {
      std::printf("%s %.1f us, 4 KiB write+fsync %.1f us, ratio %.2f (target <= 3)\n", name,
                  save * 1e6, fsync_time * 1e6, save / fsync_time);
    }
  }
  for (const auto& [name, what] :
       {std::pair{"BM_ShoppingFrame", "shopping frame with 30 fighters"},
        std::pair{"BM_BattleFrame", "battle frame with 15 fighters a side"}}) {
    const double frame = reporter.Seconds(name);
    if (frame > 0.0) {
      std::printf("%s %.1f us, %.2f %% of a 16.67 ms frame\n", what, frame * 1e6,
                  frame / (1.0 / 60.0) * 100.0);
    }
  }
  return 0;
}

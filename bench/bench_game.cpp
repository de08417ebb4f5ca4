// Game figures: target choice on a full board, saving the player's half against the cheapest
// durable write of the device, and one shopping frame with a fighter under the finger. Battles
// are in bench_battle.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "GameBoard.h"
#include "game/flow/KRU_Main.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/Camera.h"

namespace {

using bench::FullBoard;
using bench::kDt;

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
  auto store = platform::prefs::SqlitePrefStore::Open(file).value();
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
// ray cast, the marker, every fighter's and health bar's update, and the end-of-frame commit of
// the durable store. Dragging writes nothing until the drop, so "wal_bytes_written" should read 0:
// the commit is the check that finds nothing pending.
void BM_ShoppingFrame(benchmark::State& state) {
  const auto file = bench::BenchDir() / "bench_game_shop.db";
  bench::RemoveWithCompanions(file);
  {
    const auto prefs = OpenStoreOrSkip(state, file);
    if (!prefs) return;
    FullBoard board(*prefs);
    prefs->Commit();
    const auto wal = file.string() + "-wal";
    std::error_code ec;
    const auto wal_before = std::filesystem::file_size(wal, ec);
    auto& scene = board.session().scene();
    auto* camera = platform::render::Camera::main(scene);
    auto& touches = scene.Service<platform::input::TouchInput>();
    const glm::vec3 grab = board.field().CellCenter(2, 1, false) + glm::vec3(0, 3, 0);
    const glm::vec3 p = camera->WorldToScreenPoint(grab);
    touches.Down({p.x, p.y});
    board.session().Step(kDt);
    if (!board.session().refs().main->held_unit()) state.SkipWithError("nothing picked up");
    float wobble = 0;
    for (auto _ : state) {
      wobble = wobble > 40 ? 0 : wobble + 1;
      touches.Move({p.x + wobble, p.y});
      board.session().Step(kDt);
    }
    state.counters["wal_bytes_written"] =
        static_cast<double>(std::filesystem::file_size(wal, ec)) - static_cast<double>(wal_before);
  }
  bench::RemoveWithCompanions(file);
}
BENCHMARK(BM_ShoppingFrame)->Unit(benchmark::kMicrosecond);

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
  const double frame = reporter.Seconds("BM_ShoppingFrame");
  if (frame > 0.0) {
    std::printf("shopping frame with 30 fighters %.1f us, %.2f %% of a 16.67 ms frame\n",
                frame * 1e6, frame / (1.0 / 60.0) * 100.0);
  }
  return 0;
}

// Resident memory of the drawn game over 50 levels the bot plays offscreen at the phone's
// 540 x 960, on this machine's software GL: what the game, the renderer and the GL driver keep
// must not grow with the levels played. The store is in memory.
//
// The game itself grows over its first hundred levels (the line-up gets longer, each fighter
// about a hundred objects; see bench_memory), so the bot first plays 100 levels undrawn, then
// 50 drawn, and growth is measured from the fifth drawn level: the first drawn levels make the
// GPU's meshes, glyphs, portraits and buffers.
//
// 50 levels are about 100,000 frames, nearly all battle; at some 12 ms a drawn frame that is
// 20 minutes, so only every 4th frame is drawn and the others run the game as usual.
// Memory is still covered: the GPU's buffers and textures are made when an object is first drawn,
// and what lives only a few frames (bursts of particles, floating texts) lives at least 4.
// Memory is sampled every five levels, and the largest growth over any sample counts as well as
// the growth at the last level.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "DrawnSetup.h"
#include "MemorySupport.h"
#include "app/AutoplayBot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/GameSession.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kUndrawnLevels = 100;
constexpr int kWarmLevel = kUndrawnLevels + 5;
constexpr int kLastLevel = kUndrawnLevels + 50;
constexpr int kSampleEvery = 5;
constexpr long long kDrawEvery = 4;

void BM_DrawnAutoplayResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    platform::core::Log::SetStderrEnabled(false);
    platform::core::Random::Seed(1);
    bench::DrawnSetup setup;
    platform::prefs::MemoryPrefStore prefs;
    bench::Memory warm;
    bench::Memory highest;
    bench::Memory last;
    long long frames = 0;
    bool settled = false;
    double gl_compiler_code = 0;
    {
      scene::GameSession session(std::move(setup.content), prefs, setup.Session());
      auto& renderer = bench::RendererOrExit(session);
      app::AutoplayBot bot(session, kDt);
      bot.SetDrawing({[&](float dt) {
                        const bool drawn = settled && frames++ % kDrawEvery == 0;
                        renderer.set_drawing(drawn);
                        session.Step(dt);
                        if (drawn) setup.window->Swap();
                      },
                      nullptr});
      for (int level = 1; level <= kLastLevel; ++level) {
        if (!bot.PlayLevel()) {
          state.SkipWithError(("stuck: " + bot.stuck_reason()).c_str());
          break;
        }
        settled = level >= kUndrawnLevels;
        if (level % kSampleEvery != 0) continue;
        const bench::Memory now = bench::Measure();
        if (level == kWarmLevel) warm = now;
        if (level >= kWarmLevel) highest = bench::Max(highest, now);
      }
      last = bench::Measure();
      gl_compiler_code = bench::MappedFileResident("libLLVM");
    }
    state.counters["frames_of_drawn_levels"] = static_cast<double>(frames);
    state.counters["drawn_frames"] = static_cast<double>((frames + kDrawEvery - 1) / kDrawEvery);
    state.counters["rss_drawn_level_5_MB"] = warm.resident / 1e6;
    state.counters["rss_drawn_level_50_MB"] = last.resident / 1e6;
    state.counters["rss_growth_percent"] = bench::GrowthPercent(warm.resident, last.resident);
    state.counters["rss_max_growth_percent"] =
        bench::GrowthPercent(warm.resident, highest.resident);
    // Mesa's software rasterizer compiles its shaders with LLVM, whose code is resident too.
    state.counters["rss_of_llvm_code_MB"] = gl_compiler_code / 1e6;
    state.counters["rss_without_llvm_code_MB"] = (last.resident - gl_compiler_code) / 1e6;
    state.counters["rss_peak_MB"] = last.peak_resident / 1e6;
    state.counters["anon_drawn_level_5_MB"] = warm.anonymous / 1e6;
    state.counters["anon_drawn_level_50_MB"] = last.anonymous / 1e6;
    state.counters["heap_drawn_level_5_MB"] = warm.heap_in_use / 1e6;
    state.counters["heap_drawn_level_50_MB"] = last.heap_in_use / 1e6;
    state.counters["heap_max_growth_percent"] =
        bench::GrowthPercent(warm.heap_in_use, highest.heap_in_use);
    state.counters["mapped_drawn_level_50_MB"] = last.mapped / 1e6;
  }
}
BENCHMARK(BM_DrawnAutoplayResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

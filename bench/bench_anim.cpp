// Animation figures: one frame of a field's worth of players, each in the middle of a
// cross-fade from a looping idle to a run with footstep events.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Scene.h"

namespace anim = platform::anim;
namespace core = platform::core;

namespace {

constexpr int kPlayers = 30;
constexpr int kFrames = 100000;
// Long enough that no fade ends within kFrames frames, so every frame blends two states.
constexpr float kFadeSeconds = 10000.0f;
constexpr const char* kFrameName = "BM_AnimationFrame";

struct Listener {
  int events = 0;
  void OnEvent(const anim::ClipEvent&) { ++events; }
};

void BM_AnimationFrame(benchmark::State& state) {
  const anim::AnimationClip idle{"idle", 1.2f, true, {{0.6f, "Blink", 0}}};
  const anim::AnimationClip run{"run", 0.8f, true, {{0.1f, "Step", 0}, {0.5f, "Step", 1}}};
  core::Scene scene;
  Listener listener;
  std::vector<anim::AnimationPlayer*> players;
  for (int i = 0; i < kPlayers; ++i) {
    auto& player =
        scene.CreateObject("Figure" + std::to_string(i)).AddComponent<anim::AnimationPlayer>();
    player.on_clip_event().Add(&listener, &Listener::OnEvent);
    player.Play(idle, 0).SetTime(0.04f * static_cast<float>(i));
    player.Play(run, kFadeSeconds);
    players.push_back(&player);
  }
  scene.Step(1.0f / 60.0f);  // sets the frame time the system reads
  auto& system = scene.Service<anim::AnimationSystem>();
  for (auto _ : state) system.Run(core::FramePhase::kAnimation);

  int states = 0;
  for (const auto* player : players) states += player->state_count();
  state.counters["states_per_player"] = static_cast<double>(states) / kPlayers;
  state.counters["events"] = listener.events;
}
BENCHMARK(BM_AnimationFrame)->Iterations(kFrames)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double frame = reporter.Seconds(kFrameName);
  if (frame > 0.0) {
    std::printf("animation frame: %.1f ns per player (%d players, 2 states each)\n",
                frame * 1e9 / kPlayers, kPlayers);
  }
  return 0;
}

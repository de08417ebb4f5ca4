// Engine core figures: event fire, routine resumption, an empty frame.
#include <benchmark/benchmark.h>

#include "platform/core/Event.h"
#include "platform/core/Scene.h"

namespace core = platform::core;

namespace {

struct Counter {
  int calls = 0;
  void OnFire() { ++calls; }
};

void BM_EventFireFourListeners(benchmark::State& state) {
  Counter counters[4];
  core::Event<> event;
  for (Counter& counter : counters) event.Add(&counter, &Counter::OnFire);
  for (auto _ : state) event.Fire();
  benchmark::DoNotOptimize(counters[0].calls);
}
BENCHMARK(BM_EventFireFourListeners);

class Waiter : public core::Behaviour<Waiter> {
 public:
  core::Routine WaitForever() {
    for (;;) co_await core::NextFrame{};
  }
};

void BM_FrameResumingWaitingRoutines(benchmark::State& state) {
  core::Scene scene;
  auto& waiter = scene.CreateObject("Waiter").AddComponent<Waiter>();
  scene.Begin();
  for (int64_t i = 0; i < state.range(0); ++i) waiter.StartCoroutine(waiter.WaitForever());
  for (auto _ : state) scene.Step(1.0f / 60.0f);
  state.counters["routines"] = static_cast<double>(scene.routines().active());
}
BENCHMARK(BM_FrameResumingWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EmptySceneFrame(benchmark::State& state) {
  core::Scene scene;
  scene.Begin();
  for (auto _ : state) scene.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptySceneFrame);

}  // namespace

BENCHMARK_MAIN();

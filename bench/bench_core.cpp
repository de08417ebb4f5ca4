// Engine core figures: event fire, routine resumption, an empty frame, references and
// template copies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

class Gauge : public core::Behaviour<Gauge> {
 public:
  int value = 0;
  core::ObjRef<core::GameObject> part;
  std::vector<core::ObjRef<core::GameObject>> parts;
};

// The checked dereference of a live reference.
void BM_ObjRefArrow(benchmark::State& state) {
  core::Scene scene;
  core::ObjRef<Gauge> ref = &scene.CreateObject("Gauge").AddComponent<Gauge>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref);
    benchmark::DoNotOptimize(ref->value);
  }
}
BENCHMARK(BM_ObjRefArrow);

// Copies of references outside a template copy, as containers of them are copied at run time.
void BM_ObjRefVectorCopy(benchmark::State& state) {
  core::Scene scene;
  std::vector<core::ObjRef<core::GameObject>> refs(64, &scene.CreateObject("Target"));
  for (auto _ : state) {
    std::vector<core::ObjRef<core::GameObject>> copy = refs;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_ObjRefVectorCopy);

// A fighter-sized template: a root and 20 parts, each with references to its neighbours and a
// list of all parts; copied and destroyed again each round.
void BM_InstantiateTemplateWithReferences(benchmark::State& state) {
  core::Scene scene;
  core::GameObject& root = scene.CreateTemplate("Unit");
  std::vector<core::ObjRef<core::GameObject>> all;
  for (int i = 0; i < 20; ++i)
    all.emplace_back(&scene.CreateObject("Part" + std::to_string(i), &root));
  for (int i = 0; i < 20; ++i) {
    auto& gauge = all[i]->AddComponent<Gauge>();
    gauge.part = all[(i + 1) % 20];
    gauge.parts = all;
  }
  scene.Begin();
  for (auto _ : state) {
    core::GameObject& copy = scene.Instantiate(root);
    scene.Destroy(copy);
    scene.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_InstantiateTemplateWithReferences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

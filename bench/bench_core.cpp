// Engine core figures: event fire, routine resumption, frames with idle, sleeping and short-lived
// components, world placement in a chain of objects, references and template copies.
#include <benchmark/benchmark.h>

#include <deque>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"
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

// The checked dereference of live references, one after another over many targets: each
// access resolves its handle anew, as the reference itself is unknown to the compiler.
void BM_ObjRefArrow(benchmark::State& state) {
  constexpr std::size_t kTargets = 64;
  core::Scene scene;
  std::vector<core::ObjRef<Gauge>> refs;
  for (std::size_t i = 0; i < kTargets; ++i) {
    refs.emplace_back(&scene.CreateObject("Gauge").AddComponent<Gauge>());
  }
  std::size_t at = 0;
  long long sum = 0;
  for (auto _ : state) {
    core::ObjRef<Gauge> ref = refs[at];
    at = (at + 1) % kTargets;
    benchmark::DoNotOptimize(ref);
    sum += ref->value;
    benchmark::DoNotOptimize(sum);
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

class Ticker : public core::Behaviour<Ticker> {
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
  void LateUpdate() override { ++ticks; }
};

// A crowd of which only one object in `range(1)` is active: the sleeping ones should cost nothing.
void BM_FrameWithSleepingComponents(benchmark::State& state) {
  core::Scene scene;
  const int64_t count = state.range(0);
  const int64_t awake_every = state.range(1);
  for (int64_t i = 0; i < count; ++i) {
    core::GameObject& object = scene.CreateObject("Crowd");
    object.AddComponent<Ticker>();
    object.AddComponent<Ticker>();
    if (i % awake_every != 0) object.SetActive(false);
  }
  scene.Step(1.0f / 60.0f);
  for (auto _ : state) scene.Step(1.0f / 60.0f);
  state.counters["components"] = static_cast<double>(2 * count);
}
BENCHMARK(BM_FrameWithSleepingComponents)
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 10})
    ->Unit(benchmark::kMicrosecond);

// A steady crowd and, every frame, one short-lived copy made and an older one destroyed, as
// floating texts and projectiles come and go in a battle.
void BM_FrameCreatingAndDestroying(benchmark::State& state) {
  core::Scene scene;
  for (int64_t i = 0; i < state.range(0); ++i) {
    scene.CreateObject("Crowd").AddComponent<Ticker>();
  }
  core::GameObject& original = scene.CreateTemplate("Spark");
  original.AddComponent<Ticker>();
  scene.CreateObject("Trail", &original).AddComponent<Ticker>();
  std::deque<core::ObjRef<core::GameObject>> alive;
  scene.Step(1.0f / 60.0f);
  for (auto _ : state) {
    alive.push_back(&scene.Instantiate(original));
    if (alive.size() > 20) {
      if (core::GameObject* oldest = alive.front().get()) scene.Destroy(*oldest);
      alive.pop_front();
    }
    scene.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_FrameCreatingAndDestroying)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A chain of `range(0)` objects, each turned and offset from its parent.
core::Transform& BuildChain(core::Scene& scene, int64_t depth) {
  core::GameObject* object = &scene.CreateObject("Link");
  for (int64_t i = 1; i < depth; ++i) {
    object->transform().SetLocalPosition({0.5f, 1.0f, 0.25f});
    object->transform().SetLocalEulerAngles({5.0f, 20.0f, 0.0f});
    object = &scene.CreateObject("Link", object);
  }
  return object->transform();
}

// The leaf's world placement read after its root moved, so it is worked out through the chain
// and not read from what the last read left.
void BM_WorldPlacementReadInChain(benchmark::State& state) {
  core::Scene scene;
  core::Transform& leaf = BuildChain(scene, state.range(0));
  core::Transform& root = scene.roots().front()->transform();
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 10.0f ? 0.0f : x + 0.01f;
    root.SetLocalPosition({x, 0.0f, 0.0f});
    benchmark::DoNotOptimize(leaf.position());
    benchmark::DoNotOptimize(leaf.rotation());
  }
}
BENCHMARK(BM_WorldPlacementReadInChain)->Arg(2)->Arg(8);

// The root moves, then the leaf is read and turned to a point, as a fighter's body is each frame.
void BM_LookAtAfterRootMovesInChain(benchmark::State& state) {
  core::Scene scene;
  core::Transform& leaf = BuildChain(scene, state.range(0));
  core::Transform& root = scene.roots().front()->transform();
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 10.0f ? 0.0f : x + 0.01f;
    root.SetLocalPosition({x, 0.0f, 0.0f});
    leaf.LookAt(glm::vec3(3.0f, 0.0f, 5.0f));
    benchmark::DoNotOptimize(leaf.forward());
  }
}
BENCHMARK(BM_LookAtAfterRootMovesInChain)->Arg(2)->Arg(8);

}  // namespace

BENCHMARK_MAIN();

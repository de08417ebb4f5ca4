// Physics figures for the battle: one fighter's Move in a crowd of 30 and of 240, and a fixed
// step over the fighters' rag dolls (90 kinematic bodies) beside one awake box and with one doll
// falling; a touch raycast through the same board.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace core = platform::core;
namespace physics = platform::physics;

namespace {

constexpr int kFighters = 30;
constexpr int kColumns = 6;
constexpr float kSpacing = 1.5f;

struct Hit {
  int count = 0;
  void OnHit(physics::CharacterController&) { ++count; }
};

// Fighters in rows of 6, 1.5 apart, as a crowded battle has them; their capsules are for
// touches only, as the game's are.
struct Battle {
  core::Scene scene;
  std::vector<core::GameObject*> fighters;
  std::vector<std::vector<physics::RigidBody*>> dolls;

  explicit Battle(bool with_dolls, int count = kFighters) {
    for (float z : {-5.0f, 5.0f}) {
      core::GameObject& half = scene.CreateObject("BoardHalf");
      half.transform().SetPosition({0, -0.5f, z});
      half.AddComponent<physics::BoxCollider>().size = {10, 1, 10};
    }
    for (int i = 0; i < count; ++i) {
      core::GameObject& root = scene.CreateObject("Fighter" + std::to_string(i));
      root.transform().SetPosition({-3.75f + kSpacing * static_cast<float>(i % kColumns), 0,
                                    -3 + kSpacing * static_cast<float>(i / kColumns)});
      auto& capsule = root.AddComponent<physics::CapsuleCollider>();
      capsule.radius = 0.5f;
      capsule.center = {0, 1, 0};
      capsule.set_solid(false);
      root.AddComponent<physics::CharacterController>();
      fighters.push_back(&root);
      if (with_dolls) AddDoll(root);
    }
    scene.Begin();
  }

  // Hips, chest and head under the figure, joined in a chain, kinematic while alive.
  void AddDoll(core::GameObject& root) {
    core::GameObject& figure = scene.CreateObject("Figure", &root);
    figure.transform().SetLocalScale(glm::vec3(0.25f));
    const struct {
      const char* name;
      float y;
      glm::vec3 size;
    } parts[] = {
        {"Hips", 3, {3, 2, 2}}, {"Chest", 5.5f, {3.4f, 3, 2}}, {"Head", 8, {1.8f, 1.8f, 1.8f}}};
    std::vector<physics::RigidBody*> doll;
    for (const auto& part : parts) {
      core::GameObject& bone = scene.CreateObject(part.name, &figure);
      bone.transform().SetLocalPosition({0, part.y, 0});
      bone.AddComponent<physics::BoxCollider>().size = part.size;
      auto& body = bone.AddComponent<physics::RigidBody>();
      body.SetKinematic(true);
      if (!doll.empty()) {
        auto& joint = bone.AddComponent<physics::Joint>();
        joint.connected_body = doll.back();
        joint.anchor = {0, -part.size.y * 0.5f, 0};
      }
      doll.push_back(&body);
    }
    dolls.push_back(doll);
  }

  // As the game does: the fighter's own capsule goes, its doll falls.
  void Kill(int fighter, float push) {
    fighters[static_cast<std::size_t>(fighter)]->GetComponent<physics::Collider>()->set_enabled(
        false);
    for (physics::RigidBody* body : dolls[static_cast<std::size_t>(fighter)]) {
      body->SetKinematic(false);
      body->AddForce({push, 0, push * 0.5f});
    }
  }
};

// A fighter in the middle of the crowd walks to and fro, each way up against a neighbour: the
// neighbours are in reach of every move, and each move stops at one. The crowd's size must not
// change the figure.
void BM_ControllerMoveInCrowd(benchmark::State& state) {
  Battle battle(false, static_cast<int>(state.range(0)));
  auto& mover = *battle.fighters[14]->GetComponent<physics::CharacterController>();
  Hit hits;
  mover.on_controller_hit().Add(&hits, &Hit::OnHit);
  float direction = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mover.Move({kSpacing * direction, -0.3f, 0}));
    direction = -direction;
  }
  state.counters["hits/move"] =
      benchmark::Counter(static_cast<double>(hits.count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ControllerMoveInCrowd)->ArgName("fighters")->Arg(30)->Arg(240);

void BM_ControllerPressingAmong30(benchmark::State& state) {
  Battle battle(false);
  // Pushing into its neighbour every move: the stop, the slide and a report each time.
  auto& mover = *battle.fighters[14]->GetComponent<physics::CharacterController>();
  Hit hits;
  mover.on_controller_hit().Add(&hits, &Hit::OnHit);
  for (auto _ : state) benchmark::DoNotOptimize(mover.Move({0.1f, -0.3f, 0.02f}));
  state.counters["hits/move"] =
      benchmark::Counter(static_cast<double>(hits.count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ControllerPressingAmong30);

// What the crowd's 90 kinematic bodies and 30 capsules add to a step that runs: one box on the
// board, away from the crowd, kept awake by a nudge every step, is all the step simulates.
void BM_FixedStep90KinematicBodiesOneBoxAwake(benchmark::State& state) {
  Battle battle(true);
  core::GameObject& box = battle.scene.CreateObject("Box");
  box.transform().SetPosition({0, 0.5f, 8});
  box.AddComponent<physics::BoxCollider>();
  auto& body = box.AddComponent<physics::RigidBody>();
  auto& world = battle.scene.Service<physics::PhysicsWorld>();
  for (int step = 0; step < 60; ++step) world.Run(core::FramePhase::kFixedStep);
  for (auto _ : state) {
    body.AddForce({0, 0, 1e-3f});
    world.Run(core::FramePhase::kFixedStep);
  }
  state.counters["bodies"] = world.body_count();
  state.counters["dynamic"] = world.dynamic_body_count();
}
BENCHMARK(BM_FixedStep90KinematicBodiesOneBoxAwake)->Unit(benchmark::kMicrosecond);

void BM_FixedStep90KinematicBodiesOneDollFalling(benchmark::State& state) {
  Battle battle(true);
  auto& world = battle.scene.Service<physics::PhysicsWorld>();
  int steps = 0;
  for (auto _ : state) {
    // Killed again every second, so the doll is always in the air or tumbling, never asleep.
    if (steps++ % 60 == 0) {
      for (physics::RigidBody* body : battle.dolls[14]) body->SetKinematic(true);
      battle.Kill(14, 40);
    }
    world.Run(core::FramePhase::kFixedStep);
  }
  state.counters["dynamic"] = world.dynamic_body_count();
}
BENCHMARK(BM_FixedStep90KinematicBodiesOneDollFalling)->Unit(benchmark::kMicrosecond);

void BM_TouchRaycastThroughTheBattle(benchmark::State& state) {
  Battle battle(true);
  const core::Ray ray{{0, 12, -9}, {0, -12, 10}};
  for (auto _ : state) benchmark::DoNotOptimize(physics::RaycastAll(battle.scene, ray, 1000.0f));
}
BENCHMARK(BM_TouchRaycastThroughTheBattle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

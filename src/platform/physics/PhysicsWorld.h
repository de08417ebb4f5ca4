#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Ray.h"
#include "platform/core/SceneSystem.h"

class btCollisionWorld;

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core

namespace platform::physics {

class Collider;
class Joint;
class RigidBody;

/// One collider a ray met. The pointers stay valid until the end of the frame at least.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin side
  float distance = 0.0f;   // from the ray's origin to `point`
  Collider* collider = nullptr;
  core::GameObject* game_object = nullptr;
};

/// The scene's collision world and simulation (scene.Service<PhysicsWorld>()): every active,
/// enabled collider, rigid body and joint. Each engine fixed step is one simulation step of
/// Time::fixed_delta_time() for the dynamic bodies, so a given seed and input always give the same
/// motion. Without dynamic bodies awake nothing can move and the step costs nothing.
class PhysicsWorld : public core::SceneSystem {
 public:
  /// Three times the Earth's: the board is small and falls must read at a glance.
  static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f * 3.0f, 0.0f};

  explicit PhysicsWorld(core::Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Run(core::FramePhase phase) override;

  /// Every collider the ray meets within `max_distance`, nearest first, one hit each. Colliders
  /// are placed where their objects are now (dynamic bodies where the last step left them);
  /// those on objects marked for destruction are skipped. A ray that starts inside a collider
  /// does not hit that collider.
  std::vector<RaycastHit> RaycastAll(const core::Ray& ray, float max_distance);

  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(glm::vec3 gravity);

  /// Above one, the dynamic bodies are simulated once every `steps` fixed steps, over all their
  /// time at once: coarser, for bodies that only need to look right. A force still changes
  /// velocity by force / mass * fixed step.
  void SetStepsPerSimulation(int steps);

  /// Colliders currently in the world, with or without a rigid body.
  int collider_count() const { return static_cast<int>(colliders_.size()); }
  /// Rigid bodies that have their collider, kinematic or dynamic.
  int body_count() const;
  /// Dynamic bodies: those the steps simulate.
  int dynamic_body_count() const { return static_cast<int>(dynamic_.size()); }

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Joint;

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  void Add(Joint& joint);
  void Remove(Joint& joint);

  void ReserveLists();
  void Link(RigidBody& body, Collider& collider);
  void Unlink(RigidBody& body);
  void Leave(Collider& collider);
  void Enter(Collider& collider);
  void Reconfigure(RigidBody& body);
  void Refilter(Collider& collider);
  void Simulate(RigidBody& body);
  void Launch(RigidBody& body);
  void Pin(RigidBody& body);
  void Unpin(RigidBody& body);
  void SetMass(RigidBody& body);

  void Sync(Collider& collider);
  // The Bullet world holding the collider's plain object.
  btCollisionWorld& HomeOf(const Collider& collider);
  void SyncColliders();
  void SyncJoints();
  void FollowKinematic(Joint& joint);
  void Connect(Joint& joint, RigidBody& a, RigidBody& b);
  void Disconnect(Joint& joint);
  void DisconnectAll(const RigidBody& body);
  void Step(float dt);
  void HurryRest(float dt);
  void MarkTouching();
  void WriteBack();

  struct Bullet;
  std::unique_ptr<Bullet> bullet_;
  std::vector<Collider*> colliders_;
  std::vector<Collider*> solid_statics_;  // in the world without a body: what dynamic ones hit
  std::vector<RigidBody*> bodies_;        // registered, with their collider or waiting for it
  std::vector<RigidBody*> dynamic_;       // simulated
  std::vector<Joint*> joints_;
  std::vector<std::tuple<int, std::size_t, RigidBody*>> write_order_;  // scratch of WriteBack
  // Something a joint depends on came or went since the joints were last looked at.
  bool joints_stale_ = true;
  int touch_stamp_ = 0;
  int steps_per_simulation_ = 1;
  int steps_waited_ = 0;      // fixed steps since the last simulation step
  float time_waited_ = 0.0f;  // marks, in their user index, the objects touching after a step
  glm::vec3 gravity_ = kDefaultGravity;
};

/// scene.Service<PhysicsWorld>().RaycastAll(ray, max_distance).
std::vector<RaycastHit> RaycastAll(core::Scene& scene, const core::Ray& ray, float max_distance);

}  // namespace platform::physics

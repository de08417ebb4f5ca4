#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/Ray.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core

namespace platform::physics {

class Collider;

/// One collider a ray met. The pointers stay valid until the end of the frame at least.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin side
  float distance = 0.0f;   // from the ray's origin to `point`
  Collider* collider = nullptr;
  core::GameObject* gameObject = nullptr;
};

/// The scene's collision world: every active, enabled collider (scene.Service<PhysicsWorld>()).
/// A dynamics world underneath so rigid bodies can join later.
class PhysicsWorld : public core::SceneSystem {
 public:
  explicit PhysicsWorld(core::Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Run(core::FramePhase phase) override;

  /// Every collider the ray meets within `max_distance`, nearest first, one hit each. Colliders
  /// are placed where their objects are now; those on objects marked for destruction are
  /// skipped. A ray that starts inside a collider does not hit that collider.
  std::vector<RaycastHit> RaycastAll(const core::Ray& ray, float max_distance);

  /// Colliders currently in the world.
  int colliderCount() const { return static_cast<int>(colliders_.size()); }

 private:
  friend class Collider;

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void SyncColliders();

  struct Bullet;
  std::unique_ptr<Bullet> bullet_;
  std::vector<Collider*> colliders_;
};

/// scene.Service<PhysicsWorld>().RaycastAll(ray, max_distance).
std::vector<RaycastHit> RaycastAll(core::Scene& scene, const core::Ray& ray, float max_distance);

}  // namespace platform::physics

#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "platform/core/Component.h"

class btCollisionObject;
class btCollisionShape;

namespace platform::physics {

class PhysicsWorld;
class RigidBody;

/// A shape rays can hit, placed by its object's transform. It is in the scene's PhysicsWorld
/// while it is active and enabled: a static shape that dynamic bodies land on (unless it is not
/// solid), or, with a RigidBody on the same object, that body's shape. Its Bullet objects are
/// built on first enable and never copied, so a collider on a template gives every instance a
/// body of its own.
class Collider : public core::Component {
 public:
  ~Collider() override;

  /// Offset of the shape's centre in the object's local space.
  glm::vec3 center{0.0f};

  /// A collider that is not solid is there for rays only: dynamic bodies pass through it, and
  /// moving it costs the fixed steps nothing (it is placed when a ray is cast). Meant for what
  /// is only touched or picked, such as a walking fighter's capsule. The collider of a dynamic
  /// body collides whatever this says.
  bool solid() const { return solid_; }
  void set_solid(bool solid);

 protected:
  // Out of line: the Bullet members are incomplete here.
  Collider();
  Collider(const Collider& other);  // settings only, never the Bullet objects

  void OnEnable() override;
  void OnDisable() override;

  /// The shape's size in world units under the object's lossy scale; the shape is rebuilt
  /// whenever this changes.
  virtual glm::vec3 WorldDimensions(glm::vec3 lossy_scale) const = 0;
  virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 dimensions) const = 0;

 private:
  friend class PhysicsWorld;

  /// Builds the shape on first use and again whenever the object's lossy scale changed it.
  void SyncShape();
  /// The static object that stands for this collider unless its rigid body is dynamic.
  btCollisionObject& PlainBody();

  PhysicsWorld* world_ = nullptr;    // set while registered
  RigidBody* rigid_body_ = nullptr;  // the RigidBody giving this collider a body, if any
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> body_;
  glm::vec3 shape_dimensions_{0.0f};
  bool solid_ = true;
  bool ray_only_ = false;  // where its plain object went: the world only rays look at
};

/// An axis-aligned box in the object's local space.
class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& other) = default;

  std::unique_ptr<core::Component> Clone() const override;

  /// Full edge lengths, local.
  glm::vec3 size{1.0f};

 protected:
  glm::vec3 WorldDimensions(glm::vec3 lossy_scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 dimensions) const override;
};

/// A capsule along the object's local Y axis. `height` is end to end, caps included; a height
/// below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(const CapsuleCollider& other) = default;

  std::unique_ptr<core::Component> Clone() const override;

  float radius = 0.5f;
  float height = 2.0f;

 protected:
  glm::vec3 WorldDimensions(glm::vec3 lossy_scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 dimensions) const override;
};

}  // namespace platform::physics

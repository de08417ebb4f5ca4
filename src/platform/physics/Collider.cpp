/*
 * Builds Bullet shapes for box and capsule colliders and registers them with the scene's
 * PhysicsWorld while enabled. SyncShape passes a subclass's WorldDimensions to its MakeShape, so
 * the two must agree on what x, y and z mean. Scale is baked into the shape; placement is left to
 * PhysicsWorld.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <glm/common.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {

Collider::Collider() = default;

Collider::Collider(const Collider& other)
    : Component(other), center(other.center), solid_(other.solid_) {}

Collider::~Collider() {
  // The scene disables components before freeing them; this only guards odd teardown orders.
  if (world_) world_->Remove(*this);
}

void Collider::OnEnable() { scene().Service<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Collider::set_solid(bool solid) {
  if (solid_ == solid) return;
  solid_ = solid;
  // The Bullet world and filters are chosen on entry, so a registered collider must leave and
  // enter again.
  if (world_) world_->Refilter(*this);
}

void Collider::SyncShape() {
  const glm::vec3 dimensions = WorldDimensions(transform().lossy_scale());
  if (shape_ && dimensions == shape_dimensions_) return;
  // Frees the old shape, which a Bullet object may still point to; the caller must set the new one
  // before Bullet uses that object.
  shape_ = MakeShape(dimensions);
  shape_dimensions_ = dimensions;
}

btCollisionObject& Collider::PlainBody() {
  if (!body_) {
    body_ = std::make_unique<btCollisionObject>();
    // RaycastAll gets from a hit back to its collider through this.
    body_->setUserPointer(this);
  }
  return *body_;
}

std::unique_ptr<core::Component> BoxCollider::Clone() const {
  return std::make_unique<BoxCollider>(*this);
}

glm::vec3 BoxCollider::WorldDimensions(glm::vec3 lossy_scale) const {
  return glm::abs(size * lossy_scale) * 0.5f;
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 half_extents) const {
  return std::make_unique<btBoxShape>(btVector3(half_extents.x, half_extents.y, half_extents.z));
}

std::unique_ptr<core::Component> CapsuleCollider::Clone() const {
  return std::make_unique<CapsuleCollider>(*this);
}

glm::vec3 CapsuleCollider::WorldDimensions(glm::vec3 lossy_scale) const {
  const glm::vec3 scale = glm::abs(lossy_scale);
  // Radius 0.5 and height 2 under scale (1, 2, 3) give radius 1.5, height 4 and a straight part of
  // 1.
  const float world_radius = std::abs(radius) * std::max(scale.x, scale.z);
  const float world_height = std::abs(height) * scale.y;
  // x: radius, y: length of the straight part between the cap centres.
  return {world_radius, std::max(world_height - 2.0f * world_radius, 0.0f), 0.0f};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(glm::vec3 dimensions) const {
  return std::make_unique<btCapsuleShape>(dimensions.x, dimensions.y);
}

}  // namespace platform::physics

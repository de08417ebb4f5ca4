#pragma once

// Conversions between our math and Bullet's, for this library's sources only: Bullet stays out
// of the public headers.

#include <LinearMath/btTransform.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Transform.h"

namespace platform::physics {

inline btVector3 ToBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBullet(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat FromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

/// Where a shape centred at `center` (local to the object) sits in the world: TransformPoint
/// and rotation() in one walk up the parents, without the matrices (this runs for every
/// kinematic body every step).
inline btTransform ShapeTransform(const core::Transform& placement, glm::vec3 center) {
  glm::vec3 position = center;
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  for (const core::Transform* t = &placement; t; t = t->parent()) {
    position = t->local_rotation() * (t->local_scale() * position) + t->local_position();
    rotation = t->local_rotation() * rotation;
  }
  return btTransform(ToBullet(rotation), ToBullet(position));
}

}  // namespace platform::physics

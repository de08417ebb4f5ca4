#include "platform/core/Transform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <type_traits>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform::core {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative number can land exactly on 360 after the add.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Bit for bit, so a cached result is only reused for exactly the inputs that made it (and a
// write of the value already held changes nothing).
// In eight-byte words and a four-byte tail, loaded and compared inline: a look compares four
// of these on every call, and a call to memcmp for each costs more than the loads.
template <typename T>
bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(std::uint32_t) == 0 && std::is_trivially_copyable_v<T>);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  std::uint64_t differ = 0;
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= sizeof(T); at += sizeof(std::uint64_t)) {
    std::uint64_t wa;
    std::uint64_t wb;
    std::memcpy(&wa, pa + at, sizeof wa);
    std::memcpy(&wb, pb + at, sizeof wb);
    differ |= wa ^ wb;
  }
  if (at < sizeof(T)) {
    std::uint32_t wa;
    std::uint32_t wb;
    std::memcpy(&wa, pa + at, sizeof wa);
    std::memcpy(&wb, pb + at, sizeof wb);
    differ |= wa ^ wb;
  }
  return differ == 0;
}

}  // namespace

Transform* Transform::parent() const {
  GameObject* parent = owner_->parent_;
  return parent ? &parent->transform() : nullptr;
}

int Transform::child_count() const { return static_cast<int>(owner_->children_.size()); }

Transform& Transform::GetChild(int index) const {
  MB_ASSERT(index >= 0 && index < child_count(), "child index out of range");
  return owner_->children_[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const auto& child : current->owner_->children_) {
      if (child->name() == name) {
        next = &child->transform();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* new_parent, bool world_position_stays) {
  MB_ASSERT(!new_parent || !new_parent->IsChildOf(*this), "a transform cannot parent its ancestor");
  if (new_parent == parent()) return;
  const glm::vec3 world_position = position();
  const glm::quat world_rotation = rotation();
  const glm::vec3 world_scale = lossy_scale();
  // Before the move: waking or sleeping components may read the new placement.
  InvalidateSubtree(kAllWorld);
  owner_->scene().Reparent(*owner_, new_parent ? &new_parent->game_object() : nullptr);
  if (!world_position_stays) return;
  SetPosition(world_position);
  SetRotation(world_rotation);
  const glm::vec3 parent_scale = new_parent ? new_parent->lossy_scale() : glm::vec3(1.0f);
  glm::vec3 local_scale;
  for (int axis = 0; axis < 3; ++axis) {
    local_scale[axis] =
        parent_scale[axis] != 0.0f ? world_scale[axis] / parent_scale[axis] : world_scale[axis];
  }
  SetLocalScale(local_scale);
}

// ---------------------------------------------------------------------------------------------
// Keeping world values

void Transform::Invalidate(std::uint8_t here, std::uint8_t below) {
  // What is already out of date here is out of date below as well.
  InvalidateChildren(below & world_valid_);
  world_valid_ &= static_cast<std::uint8_t>(~here);
}

void Transform::InvalidateChildren(std::uint8_t stale) {
  if (stale == 0) return;
  for (const auto& child : owner_->children_) child->transform_.InvalidateSubtree(stale);
}

void Transform::InvalidateSubtree(std::uint8_t stale) {
  const std::uint8_t still_valid = world_valid_ & stale;
  if (still_valid == 0) return;
  world_valid_ &= static_cast<std::uint8_t>(~still_valid);
  InvalidateChildren(still_valid);
}

void Transform::SetLocalPosition(glm::vec3 position) {
  if (SameBits(position, local_position_)) return;
  local_position_ = position;
  Invalidate(kWorldPosition | kWorldMatrix, kWorldPosition | kWorldMatrix);
}

void Transform::AssignLocalRotation(glm::quat rotation) {
  if (SameBits(rotation, local_rotation_)) return;
  local_rotation_ = rotation;
  Invalidate(kWorldRotation | kWorldMatrix, kWorldPosition | kWorldRotation | kWorldMatrix);
}

void Transform::SetLocalScale(glm::vec3 scale) {
  if (SameBits(scale, local_scale_)) return;
  local_scale_ = scale;
  Invalidate(kWorldScale | kWorldMatrix, kWorldPosition | kWorldScale | kWorldMatrix);
}

// Each world value is worked out from the parent's exactly as it would be without keeping it,
// so keeping changes no result. A value only becomes valid after the parent's, which is what lets
// a change stop spreading at the first out-of-date transform.

glm::mat4 Transform::local_to_world_matrix() const {
  if ((world_valid_ & kWorldMatrix) == 0) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) *
                      glm::mat4_cast(local_rotation_) * glm::scale(glm::mat4(1.0f), local_scale_);
    const Transform* p = parent();
    world_matrix_ = p ? p->local_to_world_matrix() * local : local;
    world_valid_ |= kWorldMatrix;
  }
  return world_matrix_;
}

glm::vec3 Transform::RefreshPosition() const {
  const Transform* p = parent();
  if (p) p->position();  // validates the chain above first
  world_position_ = p ? p->TransformPoint(local_position_) : local_position_;
  world_valid_ |= kWorldPosition;
  return world_position_;
}

void Transform::SetPosition(glm::vec3 world_position) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world_position) : world_position);
}

glm::quat Transform::RefreshRotation() const {
  const Transform* p = parent();
  world_rotation_ = p ? p->rotation() * local_rotation_ : local_rotation_;
  world_valid_ |= kWorldRotation;
  return world_rotation_;
}

void Transform::SetRotation(glm::quat world_rotation) {
  AssignLocalRotation(LocalFromWorld(world_rotation));
}

glm::quat Transform::LocalFromWorld(glm::quat world_rotation) const {
  const Transform* p = parent();
  return LocalFromWorld(world_rotation, p,
                        p ? glm::inverse(p->rotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

glm::quat Transform::LocalFromWorld(glm::quat world_rotation, const Transform* parent,
                                    glm::quat parent_inverse) {
  return glm::normalize(parent ? parent_inverse * world_rotation : world_rotation);
}

glm::vec3 Transform::RefreshScale() const {
  const Transform* p = parent();
  world_scale_ = p ? p->lossy_scale() * local_scale_ : local_scale_;
  world_valid_ |= kWorldScale;
  return world_scale_;
}

void Transform::LookAt(glm::vec3 world_point, glm::vec3 world_up) {
  LookAlong(world_point - position(), world_up);
}

void Transform::LookAlong(glm::vec3 direction, glm::vec3 world_up) {
  if (glm::dot(direction, direction) < 1e-12f) return;
  const Transform* p = parent();
  const glm::quat parent_rotation = p ? p->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const bool same_parent = last_look_.valid && last_look_.had_parent == (p != nullptr) &&
                           SameBits(last_look_.parent_rotation, parent_rotation);
  // A bar faces the camera the same way while the fighter carrying it turns: the look itself is
  // kept apart from what the parent makes of it.
  const bool same_look = last_look_.valid && SameBits(last_look_.direction, direction) &&
                         SameBits(last_look_.up, world_up);
  if (!same_parent || !same_look) {
    // A fighter turns every frame while what carries it does not: the inverse is kept too.
    const glm::quat parent_inverse = same_parent    ? last_look_.parent_inverse
                                     : p != nullptr ? glm::inverse(parent_rotation)
                                                    : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat world_rotation =
        same_look ? last_look_.world_rotation : WorldLookRotation(direction, world_up);
    last_look_ = {true,
                  p != nullptr,
                  direction,
                  world_up,
                  parent_rotation,
                  parent_inverse,
                  world_rotation,
                  LocalFromWorld(world_rotation, p, parent_inverse)};
  }
  AssignLocalRotation(last_look_.local_rotation);
}

// The world rotation looking along `direction`.
glm::quat Transform::WorldLookRotation(glm::vec3 direction, glm::vec3 world_up) {
  const glm::vec3 forward = glm::normalize(direction);
  glm::vec3 up = world_up;
  // Looking straight along the up vector: any roll works, pick a stable one.
  if (glm::length(glm::cross(up, forward)) < 1e-6f) up = glm::vec3(0, 0, 1);
  return glm::quatLookAtLH(forward, up);
}

// Applied level by level rather than through 4x4 matrices: the same maps, at a fraction of the
// cost, and fighters ask for world positions many times a frame.
glm::vec3 Transform::TransformPoint(glm::vec3 local_point) const {
  glm::vec3 p = local_point;
  for (const Transform* t = this; t; t = t->parent()) {
    p = t->local_position_ + t->local_rotation_ * (t->local_scale_ * p);
  }
  return p;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world_point) const {
  const Transform* p = parent();
  const glm::vec3 in_parent = p ? p->InverseTransformPoint(world_point) : world_point;
  return (glm::conjugate(local_rotation_) * (in_parent - local_position_)) / local_scale_;
}

void Transform::CopyLocalFrom(const Transform& other) {
  local_position_ = other.local_position_;
  local_rotation_ = other.local_rotation_;
  local_scale_ = other.local_scale_;
  InvalidateSubtree(kAllWorld);
}

glm::quat Transform::QuatFromEuler(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::EulerFromQuat(glm::quat rotation) {
  // m[column][row] of R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float sin_x = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sin_x);
  float y;
  float z;
  if (std::abs(sin_x) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: roll folds into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

const Object* ObjRefTraits<Transform>::ToObject(const Transform* target) {
  return &target->game_object();
}

Transform* ObjRefTraits<Transform>::FromObject(Object* object) {
  return &static_cast<GameObject*>(object)->transform();
}

}  // namespace platform::core

#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "platform/core/ObjRef.h"

namespace platform::core {

class GameObject;

/// Placement of a game object: local position, rotation and scale relative to the parent.
/// Axes: +X right, +Y up, +Z forward. Euler angles are in degrees and apply Z, then X, then Y
/// (yaw outermost), and read back in [0, 360).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return *owner_; }
  Transform* parent() const;
  int child_count() const;
  /// Precondition: 0 <= index < child_count().
  Transform& GetChild(int index) const;
  /// A descendant by slash-separated child names ("Body/Head"), or nullptr.
  Transform* Find(std::string_view path) const;
  /// Re-parents under `parent` (nullptr = scene root). With `world_position_stays`, the world
  /// position, rotation and scale are kept; otherwise the local values are.
  /// Precondition: `parent` is not this transform or one of its descendants.
  void SetParent(Transform* parent, bool world_position_stays = true);
  bool IsChildOf(const Transform& ancestor) const;

  glm::vec3 local_position() const { return local_position_; }
  void SetLocalPosition(glm::vec3 position);
  glm::quat local_rotation() const { return local_rotation_; }
  void SetLocalRotation(glm::quat rotation) { AssignLocalRotation(glm::normalize(rotation)); }
  glm::vec3 local_euler_angles() const { return EulerFromQuat(local_rotation_); }
  void SetLocalEulerAngles(glm::vec3 degrees) { AssignLocalRotation(QuatFromEuler(degrees)); }
  glm::vec3 local_scale() const { return local_scale_; }
  void SetLocalScale(glm::vec3 scale);

  glm::vec3 position() const {
    return (world_valid_ & kWorldPosition) ? world_position_ : RefreshPosition();
  }
  void SetPosition(glm::vec3 position);
  glm::quat rotation() const {
    return (world_valid_ & kWorldRotation) ? world_rotation_ : RefreshRotation();
  }
  void SetRotation(glm::quat rotation);
  glm::vec3 euler_angles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(glm::vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  /// World placement is kept from one read to the next until this transform, an ancestor or the
  /// parent chain changes, so repeated reads cost nothing.
  /// World scale as the product of the local scales up the chain (rotation skew ignored).
  glm::vec3 lossy_scale() const {
    return (world_valid_ & kWorldScale) ? world_scale_ : RefreshScale();
  }

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  /// Turns +Z towards `world_point`, keeping +Y as close to `world_up` as possible. Does nothing
  /// when the point is the transform's own position.
  void LookAt(glm::vec3 world_point, glm::vec3 world_up = glm::vec3(0, 1, 0));
  void LookAt(const Transform& target, glm::vec3 world_up = glm::vec3(0, 1, 0)) {
    LookAt(target.position(), world_up);
  }
  /// Turns +Z along the world `direction`, as a look at a point that far ahead would. A
  /// billboard turned along the camera's view this way costs nothing while nothing turns.
  void LookAlong(glm::vec3 direction, glm::vec3 world_up = glm::vec3(0, 1, 0));

  glm::mat4 local_to_world_matrix() const;
  glm::mat4 world_to_local_matrix() const { return glm::inverse(local_to_world_matrix()); }
  glm::vec3 TransformPoint(glm::vec3 local_point) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world_point) const;
  glm::vec3 TransformDirection(glm::vec3 local_direction) const {
    return rotation() * local_direction;
  }

  /// Copies the local placement (not the hierarchy) from another transform.
  void CopyLocalFrom(const Transform& other);

  static glm::quat QuatFromEuler(glm::vec3 degrees);
  static glm::vec3 EulerFromQuat(glm::quat rotation);

 private:
  // Which world values are up to date. A value out of date here is out of date in the whole
  // subtree too, so a change stops spreading where it meets one.
  static constexpr std::uint8_t kWorldPosition = 1;
  static constexpr std::uint8_t kWorldRotation = 2;
  static constexpr std::uint8_t kWorldScale = 4;
  static constexpr std::uint8_t kWorldMatrix = 8;
  static constexpr std::uint8_t kAllWorld = 15;

  glm::vec3 RefreshPosition() const;
  glm::quat RefreshRotation() const;
  glm::vec3 RefreshScale() const;
  void AssignLocalRotation(glm::quat rotation);
  // After a local change: the world values it puts out of date here, and those it puts out of
  // date in the subtree.
  void Invalidate(std::uint8_t here, std::uint8_t below);
  void InvalidateChildren(std::uint8_t stale);
  void InvalidateSubtree(std::uint8_t stale);
  glm::quat LocalFromWorld(glm::quat world_rotation) const;
  static glm::quat LocalFromWorld(glm::quat world_rotation, const Transform* parent,
                                  glm::quat parent_inverse);
  static glm::quat WorldLookRotation(glm::vec3 direction, glm::vec3 world_up);

  // The inputs and result of the last LookAt: fighters and bars often turn the same way again.
  struct LastLook {
    bool valid = false;
    bool had_parent = false;
    glm::vec3 direction{0.0f};
    glm::vec3 up{0.0f};
    glm::quat parent_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat parent_inverse{1.0f, 0.0f, 0.0f, 0.0f};  // of parent_rotation
    glm::quat world_rotation{1.0f, 0.0f, 0.0f, 0.0f};  // along direction, before the parent's
    glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  GameObject* owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  mutable std::uint8_t world_valid_ = 0;
  mutable glm::vec3 world_position_{0.0f};
  mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 world_scale_{1.0f};
  mutable glm::mat4 world_matrix_{1.0f};
  LastLook last_look_;
};

// A reference to a transform lives as long as its game object.
template <>
struct ObjRefTraits<Transform> {
  static const Object* ToObject(const Transform* target);
  static Transform* FromObject(Object* object);
};

}  // namespace platform::core

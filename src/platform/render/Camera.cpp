/*
 * Projects world points to the screen, turns screen points into rays, and builds the view and
 * projection matrices for a perspective camera looking along its local +z. Enabling a camera adds
 * it to a per-scene list, disabling removes it, and the main-camera lookup picks from that list.
 * Both projection directions and the matrix widen the field of view by the same rule on narrow
 * screens, so drawn picture, projected points and rays agree.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Screen.h"

namespace platform::render {
namespace {

// Points this close to the camera plane are treated as just in front of (or behind) it, so
// their screen position stays finite.
constexpr float kMinDepth = 1e-6f;

/// The scene's enabled cameras in the order they were enabled.
class CameraRegistry : public core::SceneSystem {
 public:
  explicit CameraRegistry(core::Scene&) {}

  void Add(Camera& camera) { cameras_.push_back(&camera); }
  void Remove(Camera& camera) { std::erase(cameras_, &camera); }
  const std::vector<Camera*>& cameras() const { return cameras_; }

  void Run(core::FramePhase) override {}

 private:
  // Not owned: a camera must be removed before it dies, or main() would follow a dangling pointer.
  std::vector<Camera*> cameras_;
};

float TanHalf(float degrees) { return std::tan(glm::radians(degrees) * 0.5f); }

// At least the framed aspect, nothing changes: that screen's picture stays exactly as it was.
bool Widened(float framed_aspect, float aspect) {
  // A framed aspect of zero or less turns widening off.
  return framed_aspect > 0 && aspect < framed_aspect;
}

}  // namespace

// The first enabled camera tagged MainCamera wins, otherwise the first one not awaiting
// destruction; null when there is neither.
Camera* Camera::main(core::Scene& scene) {
  const CameraRegistry* registry = scene.FindService<CameraRegistry>();
  if (!registry) return nullptr;
  Camera* fallback = nullptr;
  for (Camera* camera : registry->cameras()) {
    if (camera->destroy_pending()) continue;
    if (camera->game_object().CompareTag("MainCamera")) return camera;
    if (!fallback) fallback = camera;
  }
  return fallback;
}

float Camera::aspect() const {
  const Screen& screen = scene().Service<Screen>();
  return static_cast<float>(screen.width()) / static_cast<float>(screen.height());
}

float Camera::vertical_field_of_view() const {
  const float now = aspect();
  if (!Widened(framed_aspect, now)) return field_of_view;
  // Keeps the framed width visible by growing the height: 60 degrees framed at 16:9 becomes about
  // 75.2 on a 4:3 screen.
  return glm::degrees(2.0f * std::atan(TanHalf(field_of_view) * framed_aspect / now));
}

float Camera::TanHalfVertical() const {
  const float now = aspect();
  const float tan_half = TanHalf(field_of_view);
  return Widened(framed_aspect, now) ? tan_half * framed_aspect / now : tan_half;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  const core::Transform& placement = transform();
  const glm::vec3 local = glm::inverse(placement.rotation()) * (world - placement.position());
  // Keeps the sign, so points behind the camera still divide by a negative depth and come out
  // mirrored; callers can tell them by the returned z, which is not clamped.
  const float depth = std::abs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
  const float tan_half = TanHalfVertical();
  const float ndc_x = local.x / (depth * tan_half * aspect());
  const float ndc_y = local.y / (depth * tan_half);
  const Screen& screen = scene().Service<Screen>();
  return {(ndc_x + 1.0f) * 0.5f * static_cast<float>(screen.width()),
          (ndc_y + 1.0f) * 0.5f * static_cast<float>(screen.height()), local.z};
}

// Ignores the point's z; the ray starts at the camera position, not at the near plane.
core::Ray Camera::ScreenPointToRay(glm::vec3 screen_point) const {
  const Screen& screen = scene().Service<Screen>();
  const float ndc_x = 2.0f * screen_point.x / static_cast<float>(screen.width()) - 1.0f;
  const float ndc_y = 2.0f * screen_point.y / static_cast<float>(screen.height()) - 1.0f;
  const float tan_half = TanHalfVertical();
  const glm::vec3 local(ndc_x * tan_half * aspect(), ndc_y * tan_half, 1.0f);
  const core::Transform& placement = transform();
  return {placement.position(), glm::normalize(placement.rotation() * local)};
}

glm::mat4 Camera::view_matrix() const {
  const core::Transform& placement = transform();
  const glm::mat4 camera_to_world =
      glm::translate(glm::mat4(1.0f), placement.position()) * glm::mat4_cast(placement.rotation());
  // The flip comes last because the projection expects the view along -z; it also reverses
  // triangle winding.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix() const {
  return glm::perspectiveRH_NO(glm::radians(vertical_field_of_view()), aspect(), near_clip_plane,
                               far_clip_plane);
}

void Camera::OnEnable() { scene().Service<CameraRegistry>().Add(*this); }

void Camera::OnDisable() {
  // Tolerates a scene that has no registry.
  if (auto* registry = scene().FindService<CameraRegistry>()) registry->Remove(*this);
}

}  // namespace platform::render

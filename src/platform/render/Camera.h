#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ray.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

/// A perspective camera looking along its transform's +Z with +Y up, sized by the scene's
/// Screen. Screen points are pixels from the bottom-left corner.
class Camera : public core::Behaviour<Camera> {
 public:
  /// Vertical, in degrees, on a screen at least `framed_aspect` wide.
  float field_of_view = 60.0f;
  /// Width over height of the screen the view is framed for; 0 for none. A narrower screen
  /// widens the vertical field of view so the horizontal one stays what it is there: what fits
  /// across that screen fits across any taller one.
  float framed_aspect = 0.0f;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000.0f;

  /// The first active, enabled camera tagged "MainCamera"; else the first active, enabled
  /// camera; else nullptr. First means first enabled.
  static Camera* main(core::Scene& scene);

  /// Width over height of the scene's Screen.
  float aspect() const;
  /// The vertical field of view on the scene's Screen now, in degrees.
  float vertical_field_of_view() const;

  /// x, y in screen pixels; z is the distance in front of the camera along its forward axis,
  /// negative behind it (where x and y come out mirrored, as a pinhole would put them).
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  /// From the camera's position through the pixel (screen.x, screen.y); screen.z is ignored.
  core::Ray ScreenPointToRay(glm::vec3 screen) const;

  /// For the renderer, in GL conventions: the view matrix maps the world into right-handed eye
  /// space looking down -Z (our +Z forward flipped); the projection maps eye space to clip space
  /// with depth in [-1, 1]. Their product sends a world point to the same place on screen as
  /// WorldToScreenPoint. The camera's scale is ignored.
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float TanHalfVertical() const;
};

}  // namespace platform::render

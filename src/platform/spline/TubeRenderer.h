#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform::spline {

class Spline;

/// Draw data for a tube swept along the Spline on the same object. Drawn by the renderer.
class TubeRenderer : public core::Behaviour<TubeRenderer> {
 public:
  const render::Material* material = nullptr;
  float radius = 0.05f;
  /// Corners of the tube's cross-section.
  int sides = 8;

  void SetMaterial(const render::Material* new_material) { material = new_material; }
  /// The Spline on this renderer's object, or nullptr when it has none.
  Spline* spline() const;
};

}  // namespace platform::spline

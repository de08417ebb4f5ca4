#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform::spline {

class Spline;

/// One vertex of a swept tube, in world space; `along` runs from 0 at the root to 1 at the tip.
struct TubeVertex {
  glm::vec3 position;
  glm::vec3 normal;
  float along;
};

/// A tube's triangles, rebuilt in place each frame it is drawn (the vectors keep their capacity).
struct TubeMesh {
  std::vector<TubeVertex> vertices;
  std::vector<std::uint16_t> indices;
};

/// Draw data for a tube swept along the Spline on the same object. Drawn by the renderer.
class TubeRenderer : public core::Behaviour<TubeRenderer> {
 public:
  const render::Material* material = nullptr;
  float radius = 0.05f;
  /// Corners of the tube's cross-section.
  int sides = 8;

  void SetMaterial(const render::Material* new_material) { material = new_material; }
  /// Rings along the curve; the more, the smoother a bend.
  int rings = 24;
  /// The tip's radius as a share of `radius`: a strand thins toward its end.
  float tip_scale = 0.35f;

  /// The Spline on this renderer's object, or nullptr when it has none.
  Spline* spline() const;

  /// Sweeps the cross-section along this object's spline into `mesh`, with a cap at the tip.
  /// Empty without a spline of at least two points. The rings turn with the curve without
  /// twisting (each ring's frame is the last one carried along), so the tube never pinches.
  void BuildMesh(TubeMesh& mesh) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform::spline

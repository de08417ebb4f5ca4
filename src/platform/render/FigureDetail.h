#pragma once

#include <glm/mat4x4.hpp>

namespace platform::figure {
struct FigureMesh;
}

namespace platform::render {

/// How big the world looks on the target it is drawn into.
struct ViewScale {
  glm::mat4 view_projection{1};
  /// Pixels per world unit at a clip depth (w) of 1: half the target's height times the
  /// projection's vertical scale.
  float pixels_per_unit = 0;
};

/// Figures seen shorter than this are drawn with their far mesh: its facets stay under a pixel.
inline constexpr float kFarBelowPixels = 150.0f;

/// About how many pixels tall a thing `height` world units tall looks, standing at `at`; 0 at
/// or behind the camera.
float PixelHeight(const ViewScale& view, glm::vec3 at, float height);

/// `mesh`, or its far mesh when it has one and a figure `pixels` tall would show no more of it.
const figure::FigureMesh& MeshForHeight(const figure::FigureMesh& mesh, float pixels);

}  // namespace platform::render

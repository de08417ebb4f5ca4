/*
 * Estimates a figure's height in pixels by dividing by the clip-space w where it stands, and swaps
 * in the far mesh below kFarBelowPixels.
 */
#include "platform/render/FigureDetail.h"

#include "platform/figure/FigureAsset.h"

namespace platform::render {

float PixelHeight(const ViewScale& view, glm::vec3 at, float height) {
  const float w = (view.view_projection * glm::vec4(at, 1)).w;
  return w > 0 ? height * view.pixels_per_unit / w : 0.0f;
}

const figure::FigureMesh& MeshForHeight(const figure::FigureMesh& mesh, float pixels) {
  return mesh.far && pixels < kFarBelowPixels ? *mesh.far : mesh;
}

}  // namespace platform::render

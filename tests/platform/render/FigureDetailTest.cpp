#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/figure/FigureAsset.h"
#include "platform/render/FigureDetail.h"

using platform::figure::FigureMesh;
using platform::render::kFarBelowPixels;
using platform::render::MeshForHeight;
using platform::render::PixelHeight;
using platform::render::ViewScale;

namespace {

// A 90-degree camera at the origin looking down -z onto a 1000-pixel-tall target: a thing 2
// units tall at distance d fills 1000 / d pixels.
ViewScale Camera() {
  const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
  return {projection, 0.5f * 1000 * projection[1][1]};
}

TEST(FigureDetail, HeightOnScreenFallsWithDistanceAndIsNoneBehind) {
  const struct {
    glm::vec3 at;
    float pixels;
  } cases[] = {
      {{0, 0, -1}, 1000},  {{0, 0, -10}, 100},
      {{3, -2, -10}, 100},  // off the axis, at the same depth
      {{0, 0, 0}, 0},       // at the camera
      {{0, 0, 5}, 0},       // behind it
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PixelHeight(Camera(), c.at, 2), c.pixels, 0.01f) << c.at.z;
  }
}

TEST(FigureDetail, ASmallFigureIsDrawnWithItsFarMesh) {
  FigureMesh near_only;
  FigureMesh with_far;
  with_far.far = std::make_shared<FigureMesh>();
  EXPECT_EQ(&MeshForHeight(with_far, kFarBelowPixels - 1), with_far.far.get());
  EXPECT_EQ(&MeshForHeight(with_far, 0), with_far.far.get());
  EXPECT_EQ(&MeshForHeight(with_far, kFarBelowPixels), &with_far);
  EXPECT_EQ(&MeshForHeight(with_far, 1000), &with_far);
  EXPECT_EQ(&MeshForHeight(near_only, 10), &near_only);
}

}  // namespace

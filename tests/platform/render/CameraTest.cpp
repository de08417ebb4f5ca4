/*
 * Checks a camera's projection in three forms against each other: world point to pixel, pixel to
 * ray, and the view and projection matrices. The fixture builds a scene with one camera, which
 * sits unrotated at the origin until a test tilts it. Tests then resize the scene's Screen service
 * or change the camera's lens fields and project again, so a result cached from an earlier size or
 * lens would fail. A last test, without the fixture, follows which camera counts as the main one
 * while objects are tagged, disabled, deactivated and destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

using platform::core::GameObject;
using platform::core::Ray;
using platform::core::Scene;
using platform::render::Camera;
using platform::render::Screen;

namespace {

// Looser than kEps because floats near 1920 are about 0.00012 apart, so a tolerance of 1e-4 would
// be finer than one rounding step of a pixel coordinate.
constexpr float kPixelEps = 1e-2f;
constexpr float kEps = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, eps)))
      << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class CameraTest : public testing::Test {
 protected:
  // Binding the reference in the initialiser list relies on scene being declared above
  // camera_object, since members are constructed in declaration order.
  CameraTest() : camera_object(scene.CreateObject("Camera")) {
    camera = &camera_object.AddComponent<Camera>();
    scene.Begin();
  }

  // Somewhere off the origin, looking down and to the side, slightly rolled.
  void Tilt() {
    camera_object.transform().SetPosition({3, 10, -7});
    camera_object.transform().SetEulerAngles({35, -20, 5});
  }

  Scene scene;
  GameObject& camera_object;
  Camera* camera;
};

TEST_F(CameraTest, PointsStraightAheadLandAtTheScreenCentre) {
  Tilt();
  const glm::vec3 position = camera_object.transform().position();
  const glm::vec3 forward = camera_object.transform().forward();
  const glm::ivec2 sizes[] = {{Screen::kDefaultWidth, Screen::kDefaultHeight}, {800, 600}};
  for (glm::ivec2 size : sizes) {
    scene.Service<Screen>().SetSize(size.x, size.y);
    const glm::vec2 centre = glm::vec2(size) * 0.5f;
    // x and y are pixels, while z is the distance along the camera's forward axis in world units,
    // so it stays 7 at either screen size.
    ExpectNear(camera->WorldToScreenPoint(position + forward * 7.0f), {centre, 7.0f}, kPixelEps);
    // A point behind the camera keeps a signed depth instead of being clamped or rejected, so
    // callers can tell it apart by its negative z.
    EXPECT_NEAR(camera->WorldToScreenPoint(position - forward * 3.0f).z, -3.0f, kEps);
  }
}

TEST_F(CameraTest, FrustumEdgesLandOnScreenEdgesCountedFromTheBottomLeft) {
  const float tan30 = std::tan(glm::radians(30.0f));
  const float aspect = 1080.0f / 1920.0f;
  // The camera looks along +Z here and field_of_view is the vertical angle: at depth 10 and 60
  // degrees the top edge is 10 * tan30 up. In the fourth case the point is 2 * tan30 up at depth
  // 4, half of the 4 * tan30 there, so y = (0.5 + 1) / 2 * 1920 = 1440 and x = 0.75 * 1080 = 810.
  const struct {
    float field_of_view;
    glm::vec3 world;
    glm::vec3 screen;
  } cases[] = {
      {60, {0, 10 * tan30, 10}, {540, 1920, 10}},                // top
      {60, {10 * tan30 * aspect, 0, 10}, {1080, 960, 10}},       // right
      {60, {-5 * tan30 * aspect, -5 * tan30, 5}, {0, 0, 5}},     // bottom-left corner
      {60, {2 * tan30 * aspect, 2 * tan30, 4}, {810, 1440, 4}},  // halfway up and right
      {90, {0, 3, 3}, {540, 1920, 3}},                           // wider lens, same edge
  };
  for (const auto& c : cases) {
    camera->field_of_view = c.field_of_view;
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, kPixelEps);
  }
}

TEST_F(CameraTest, RayThroughAPointsScreenPositionPassesThroughThePoint) {
  Tilt();
  const glm::vec3 position = camera_object.transform().position();
  const glm::vec3 points[] = {{0, 0, 0}, {4, 1, 2}, {-2, 0.5f, 6}, {3.5f, 8, -4}};
  for (glm::vec3 point : points) {
    const glm::vec3 screen = camera->WorldToScreenPoint(point);
    // The round trip holds just for points in front of the camera, because the ray leaves it
    // forwards.
    ASSERT_GT(screen.z, 0.0f);
    const Ray ray = camera->ScreenPointToRay(screen);
    ExpectNear(ray.origin, position, kEps);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, kEps);
    // With a unit direction the ray parameter is a plain distance, so going as far as the point
    // lies from the camera must land on it.
    ExpectNear(ray.GetPoint(glm::distance(point, position)), point, 1e-3f);
  }
  // The depth of 123 has no bearing on the ray; the middle pixel of the 1080x1920 screen gives the
  // forward direction.
  const Ray centre = camera->ScreenPointToRay({540, 960, 123});
  ExpectNear(centre.direction, camera_object.transform().forward(), kEps);
}

TEST_F(CameraTest, MatricesPutPointsWhereWorldToScreenPointDoes) {
  Tilt();
  scene.Service<Screen>().SetSize(800, 600);
  const glm::mat4 view = camera->view_matrix();
  // GLM multiplies column vectors, so the view matrix on the right is applied first.
  const glm::mat4 clip_from_world = camera->projection_matrix() * view;
  const glm::vec3 position = camera_object.transform().position();
  const glm::vec3 forward = camera_object.transform().forward();
  for (glm::vec3 point : {glm::vec3(0, 0, 0), glm::vec3(4, 1, 2), glm::vec3(-2, 0.5f, 6)}) {
    const glm::vec3 expected = camera->WorldToScreenPoint(point);
    // Right-handed eye space: in front of the camera is -Z.
    EXPECT_NEAR((view * glm::vec4(point, 1)).z, -expected.z, kEps);
    const glm::vec4 clip = clip_from_world * glm::vec4(point, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to 0..size with no vertical flip, as pixels count from the bottom: an x of 0.5
    // becomes 1.5 * 0.5 * 800 = 600.
    const glm::vec2 screen = (ndc + 1.0f) * 0.5f * glm::vec2(800, 600);
    EXPECT_NEAR(screen.x, expected.x, kPixelEps);
    EXPECT_NEAR(screen.y, expected.y, kPixelEps);
  }
  // Depth after the perspective divide runs from -1 at the near plane to 1 at the far plane, the
  // OpenGL convention.
  const auto depth = [&](float distance) {
    const glm::vec4 clip = clip_from_world * glm::vec4(position + forward * distance, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(depth(camera->near_clip_plane), -1.0f, 1e-3f);
  EXPECT_NEAR(depth(camera->far_clip_plane), 1.0f, 1e-3f);
}

// Framed for 9:16: a point on the left edge of that screen stays on the left edge of any
// taller one, a point on the top edge stays on the top edge of any wider one, and the matrices
// and rays follow.
TEST_F(CameraTest, AFramedViewKeepsItsWidthOnTallerScreensAndItsHeightOnWiderOnes) {
  Tilt();
  camera->field_of_view = 58;
  camera->framed_aspect = 9.0f / 16;
  scene.Service<Screen>().SetSize(900, 1600);
  const auto at = [&](glm::vec2 pixel) {
    return camera->ScreenPointToRay({pixel, 0}).GetPoint(20);
  };
  // Both world points are taken 20 units along edge rays at 900x1600, exactly 9:16, and serve as
  // fixed references for the other sizes.
  const glm::vec3 left = at({0, 800}), top = at({450, 1600});
  struct Case {
    glm::ivec2 size;
    float vertical;  // degrees
  };
  // At 900x2000 the aspect is 0.45, and 0.5625 / 0.45 = 1.25. Keeping the width therefore scales
  // the tangent of the 29 degree half angle by 1.25, giving about 69.4 degrees in all.
  const float widened = glm::degrees(2 * std::atan(std::tan(glm::radians(29.0f)) * 1.25f));
  for (const Case c : {Case{{900, 1600}, 58}, Case{{900, 2000}, widened}, Case{{1200, 1600}, 58},
                       Case{{1920, 1080}, 58}}) {
    scene.Service<Screen>().SetSize(c.size.x, c.size.y);
    const std::string where = std::to_string(c.size.x) + "x" + std::to_string(c.size.y);
    EXPECT_NEAR(camera->vertical_field_of_view(), c.vertical, 1e-3f) << where;
    // Cross-multiplied to compare with 9:16 in whole numbers. 900x1600 gives 14400 on both sides,
    // so the exact ratio counts as not taller and is checked by its top edge.
    const bool taller = c.size.y * 9 > c.size.x * 16;
    const glm::vec3 kept = camera->WorldToScreenPoint(taller ? left : top);
    EXPECT_NEAR(taller ? kept.x : kept.y, taller ? 0.0f : static_cast<float>(c.size.y), 0.05f)
        << where;
    ExpectNear(camera->ScreenPointToRay(kept).GetPoint(20), taller ? left : top, 1e-3f);
    const glm::vec4 clip =
        camera->projection_matrix() * camera->view_matrix() * glm::vec4(taller ? left : top, 1);
    EXPECT_NEAR(taller ? clip.x / clip.w : clip.y / clip.w, taller ? -1.0f : 1.0f, 1e-4f) << where;
  }
  scene.Service<Screen>().SetSize(450, 800);
  const glm::mat4 framed = camera->projection_matrix();
  camera->framed_aspect = 0;
  // A framed_aspect of 0 turns framing off. The comparison is exact, so framing at its own ratio
  // may not add even a rounding error.
  EXPECT_EQ(camera->projection_matrix(), framed) << "9:16 draws exactly as without the framing";
}

TEST(MainCamera, PrefersTheTaggedOneThenTheFirstEnabled) {
  Scene scene;
  EXPECT_EQ(Camera::main(scene), nullptr);
  // A camera on a template is never the main one, even with the tag: the first camera is chosen
  // below while this one exists.
  scene.CreateTemplate("Template").AddComponent<Camera>().game_object().set_tag("MainCamera");
  GameObject& first = scene.CreateObject("First");
  GameObject& second = scene.CreateObject("Second");
  GameObject& tagged = scene.CreateObject("Tagged");
  tagged.set_tag("MainCamera");
  Camera& first_camera = first.AddComponent<Camera>();
  Camera& second_camera = second.AddComponent<Camera>();
  scene.Begin();
  EXPECT_EQ(Camera::main(scene), &first_camera);

  // Added after Begin, yet found at once, and its tag outranks the two cameras that were there
  // earlier.
  Camera& tagged_camera = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(scene), &tagged_camera);
  tagged_camera.set_enabled(false);
  EXPECT_EQ(Camera::main(scene), &first_camera);
  first.SetActive(false);
  EXPECT_EQ(Camera::main(scene), &second_camera);
  tagged.SetActive(false);
  tagged_camera.set_enabled(true);  // enabled, but its object is inactive
  EXPECT_EQ(Camera::main(scene), &second_camera);

  // The destroyed camera must drop out immediately, before the next Step; the other two sit on
  // inactive objects, so nothing is left to choose.
  scene.Destroy(second);
  EXPECT_EQ(Camera::main(scene), nullptr);
  first.SetActive(true);
  scene.Step(1.0f / 60.0f);
  EXPECT_EQ(Camera::main(scene), &first_camera);
}

}  // namespace

/*
 * Checks the timed lash of KRU_Hair, whose reach follows a half sine: 0 at the start, 1 at half
 * time, 0 again at the end. Rig wires up a figure by hand, and the tests call StartHair, advance
 * time with Scene::Step and compare the strand with a curve they compute themselves. With a mesh
 * set, the same timing drives a blend shape instead of the strand. The rig is built before
 * Scene::Begin, and a lash is started before the steps that move it.
 */
#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <string>

#include "game/visuals/KRU_Hair.h"
#include "game/visuals/KRU_Segment.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/TubeRenderer.h"

namespace {

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Transform;
using platform::render::Material;
using platform::render::SkinnedMeshRenderer;
using platform::spline::Spline;
using platform::spline::TubeRenderer;

// The spline has two points more than there are segments: point 0 at the head, 1 to 5 at the
// segments and 6 at the tip.
constexpr int kSegments = 5;
constexpr float kTolerance = 1e-4f;

// Within kTolerance on every axis.
testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected) {
  // A NaN on any axis fails too, since comparing it with the tolerance is false.
  const glm::vec3 diff = glm::abs(actual - expected);
  if (diff.x <= kTolerance && diff.y <= kTolerance && diff.z <= kTolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
         << ", " << expected.y << ", " << expected.z << ")";
}

GameObject& Child(Scene& scene, GameObject& parent, std::string name, glm::vec3 local) {
  GameObject& child = scene.CreateObject(std::move(name), &parent);
  child.transform().SetLocalPosition(local);
  return child;
}

// A figure whose head lashes a strand of five segments at a separate target. The strand starts
// hidden; the segments' cubes start off their origin so that a missing reset shows.
struct Rig {
  explicit Rig(Scene& scene, GameObject& figure) {
    hair = &Child(scene, figure, "Head", {0, 2, 0}).AddComponent<KRU_Hair>();
    bend = &Child(scene, figure, "Bend", {1, 4, 0}).transform();
    GameObject& strand = Child(scene, figure, "Strand", {});
    spline = &strand.AddComponent<Spline>();
    spline->SetPointCount(kSegments + 2);
    tube = &strand.AddComponent<TubeRenderer>();
    strand.SetActive(false);
    for (int i = 0; i < kSegments; ++i) {
      GameObject& object = Child(scene, figure, "Segment" + std::to_string(i), {});
      auto& segment = object.AddComponent<KRU_Segment>();
      segment._ROT = &Child(scene, object, "Rot", {}).transform();
      segment._CUBE = &Child(scene, object, "Cube", {0, 0, 0.5f}).transform();
      hair->_SEGMENTS.emplace_back(&segment);
    }
    hair->_SPLINE = spline;
    hair->_FIRST_STEP = bend;
    // Lifts the strand's end above the target: a target at (6, 0, 2) gives an end at (6, 1, 2).
    // Curve and HairReach repeat this 1 in their own sums.
    hair->_DY = 1;
  }

  KRU_Segment& segment(int i) const { return *hair->_SEGMENTS[static_cast<std::size_t>(i)]; }
  bool shown() const { return spline->game_object().active_self(); }
  glm::vec3 tip() const { return spline->GetPoint(kSegments + 1); }

  KRU_Hair* hair;
  Transform* bend;
  Spline* spline;
  TubeRenderer* tube;
};

class Hair : public testing::Test {
 protected:
  Hair() {
    target.transform().SetPosition({6, 0, 2});
    scene.Begin();
  }

  // The quadratic curve from the head through the bend to _DY above the target, from the
  // positions the objects have now.
  glm::vec3 Curve(float p) const {
    // With the starting positions, p = 0.5 gives 0.25 * (0, 2, 0) + 0.5 * (1, 4, 0) + 0.25 * (6,
    // 1, 2) = (2, 2.75, 0.5).
    const glm::vec3 start = rig.hair->transform().position();
    const glm::vec3 end = target.transform().position() + glm::vec3(0, 1, 0);
    return (1 - p) * (1 - p) * start + 2 * p * (1 - p) * rig.bend->position() + p * p * end;
  }
  void Start(const Material* mat, float time = 0.3f) {
    rig.hair->StartHair(mat, &target.transform(), time);
  }

  // Declared before the scene so that they outlive the tube, which keeps a pointer to its
  // material.
  Material red{"red"}, blue{"blue"};
  // The order of these members matters: figure and target are created from scene, and rig needs
  // both scene and figure.
  Scene scene;
  GameObject& figure = scene.CreateObject("Figure");
  GameObject& target = scene.CreateObject("Target");
  Rig rig{scene, figure};
};

TEST_F(Hair, LashesOutAndBackWithinItsTimeThenHides) {
  Start(&red);
  EXPECT_TRUE(rig.shown());
  EXPECT_TRUE(rig.hair->hair_fire());
  EXPECT_EQ(rig.tube->material, &red);
  EXPECT_TRUE(Near(rig.tip(), Curve(0))) << "reach 0 at the start";

  scene.Step(0.15f);
  EXPECT_TRUE(Near(rig.tip(), Curve(1))) << "full reach at half time";
  EXPECT_TRUE(Near(rig.tip(), glm::vec3(6, 1, 2)));

  scene.Step(0.15f);
  EXPECT_TRUE(Near(rig.tip(), Curve(0))) << "back at the head when the time is up";
  EXPECT_TRUE(rig.shown());

  // At 0.3 s the reach is back to 0 but the strand still shows; hiding it and clearing hair_fire
  // take one more step.
  scene.Step(0.15f);
  EXPECT_FALSE(rig.shown());
  EXPECT_FALSE(rig.hair->hair_fire());
}

TEST(HairReach, SegmentsSitAtSixthsOfTheReachAndLookAlongTheCurve) {
  struct Case {
    float elapsed, reach;
  };
  // sin(pi * 0.05 / 0.3) = 0.5
  for (const Case& c : {Case{0.15f, 1}, Case{0.05f, 0.5f}}) {
    SCOPED_TRACE(c.reach);
    // A fresh rig for each case puts the cubes off their origin again, so the reset is tested both
    // times.
    Scene scene;
    GameObject& target = scene.CreateObject("Target");
    target.transform().SetPosition({6, 0, 2});
    Rig rig(scene, scene.CreateObject("Figure"));
    scene.Begin();
    const glm::vec3 head = rig.hair->transform().position();
    const glm::vec3 bend = rig.bend->position();
    const glm::vec3 end = glm::vec3(6, 1, 2);
    auto curve = [&](float p) {
      return (1 - p) * (1 - p) * head + 2 * p * (1 - p) * bend + p * p * end;
    };
    rig.hair->StartHair(nullptr, &target.transform(), 0.3f);
    scene.Step(c.elapsed);

    for (int i = 0; i < kSegments; ++i) {
      SCOPED_TRACE(i);
      // The 6 is kSegments + 1, as the tip takes the last sixth. At reach 0.5 the third segment (i
      // = 2) sits at p = 0.5 * 3 / 6 = 0.25.
      const float p = c.reach * (i + 1) / 6;
      const KRU_Segment& segment = rig.segment(i);
      EXPECT_TRUE(Near(segment.transform().position(), curve(p)));
      // The expected direction is the chord to a point 0.01 further along the curve, not the exact
      // tangent.
      EXPECT_TRUE(Near(segment.transform().forward(), glm::normalize(curve(p + 0.01f) - curve(p))));
      EXPECT_EQ(segment._CUBE->local_position(), glm::vec3(0));
      EXPECT_TRUE(Near(rig.spline->GetPoint(i + 1), segment.GetPosition()));
    }
    EXPECT_TRUE(Near(rig.spline->GetPoint(0), head));
    EXPECT_TRUE(Near(rig.tip(), curve(c.reach)));
  }
}

TEST_F(Hair, StartWhileOutIsIgnoredAndAStartAfterwardsWorks) {
  GameObject& other = scene.CreateObject("Other");
  Start(&red);
  scene.Step(0.15f);
  // Material, target and time all differ from the first call, so whichever of them leaked through
  // would show in the checks below.
  rig.hair->StartHair(&blue, &other.transform(), 5);
  EXPECT_EQ(rig.tube->material, &red);
  EXPECT_EQ(rig.hair->target(), &target.transform());
  EXPECT_TRUE(Near(rig.tip(), Curve(1))) << "the restart did not reset the reach";

  scene.Step(0.15f);
  scene.Step(0.15f);
  EXPECT_FALSE(rig.shown()) << "hidden at the first lash's end, not after 5 s";

  Start(&blue);
  EXPECT_TRUE(rig.shown());
  EXPECT_EQ(rig.tube->material, &blue);
}

TEST_F(Hair, StrandFollowsMovingObjects) {
  Start(&red);
  scene.Step(0.1f);
  target.transform().SetPosition({-3, 1, 4});
  rig.bend->SetPosition({0, 5, 3});
  scene.Step(0.05f);  // half time: full reach
  EXPECT_TRUE(Near(rig.tip(), glm::vec3(-3, 2, 4)));
  // Curve reads the moved positions. The third segment is at p = 3 / 6, which gives (-0.75, 3.5,
  // 2.5).
  EXPECT_TRUE(Near(rig.segment(2).transform().position(), Curve(0.5f)));
}

TEST_F(Hair, CutShortByStopOrByDeactivation) {
  Start(&red);
  scene.Step(0.05f);
  rig.hair->StopHair();
  EXPECT_TRUE(rig.shown()) << "hidden by the routine, at its next step";
  scene.Step(0.05f);
  EXPECT_FALSE(rig.shown());

  // Deactivation kills the routine; the strand must not stay out for good.
  Start(&red);
  scene.Step(0.05f);
  rig.hair->game_object().SetActive(false);
  // No step runs in between, so SetActive(false) itself must hide the strand and clear hair_fire,
  // unlike StopHair, which waits for the routine.
  EXPECT_FALSE(rig.shown());
  EXPECT_FALSE(rig.hair->hair_fire());
  rig.hair->game_object().SetActive(true);
  Start(&blue);
  EXPECT_TRUE(rig.shown());
  EXPECT_TRUE(rig.hair->hair_fire());
}

// Whether the scene shows the spline object when the lash starts.
class HairBlendShape : public Hair, public testing::WithParamInterface<bool> {};

TEST_P(HairBlendShape, SwellsTheMeshAndOnlyEverHidesTheSpline) {
  auto& mesh = scene.CreateObject("Mesh", &figure).AddComponent<SkinnedMeshRenderer>();
  mesh.SetBlendShapeCount(3);
  rig.hair->_MESH = &mesh;
  const bool shown_before = GetParam();
  rig.spline->game_object().SetActive(shown_before);

  Start(&red);
  EXPECT_EQ(rig.shown(), shown_before);
  EXPECT_EQ(rig.tube->material, nullptr);
  EXPECT_NEAR(mesh.GetBlendShapeWeight(2), 0, kTolerance);

  scene.Step(0.15f);
  // The weight peaks at 50 at half time, where the strand would have full reach, and returns to 0
  // at 0.3 s.
  EXPECT_NEAR(mesh.GetBlendShapeWeight(2), 50, kTolerance);
  EXPECT_EQ(mesh.GetBlendShapeWeight(0), 0);
  EXPECT_EQ(rig.shown(), shown_before);
  EXPECT_EQ(rig.tip(), glm::vec3(0)) << "the spline's points are not placed";

  scene.Step(0.15f);
  EXPECT_NEAR(mesh.GetBlendShapeWeight(2), 0, kTolerance);
  scene.Step(0.15f);
  // The end of the lash hides the spline object even if it was showing before, although the start
  // left it as it was.
  EXPECT_FALSE(rig.shown());
  EXPECT_FALSE(rig.hair->hair_fire());
}

INSTANTIATE_TEST_SUITE_P(SplineShownOrNot, HairBlendShape, testing::Bool());

TEST(HairTemplate, CopyPointsIntoItsOwnTree) {
  Scene scene;
  GameObject& original = scene.CreateTemplate("Figure");
  Rig rig(scene, original);
  auto& mesh = scene.CreateObject("Mesh", &original).AddComponent<SkinnedMeshRenderer>();
  rig.hair->_MESH = &mesh;

  GameObject& copy = scene.Instantiate(original);
  auto* hair = copy.GetComponentInChildren<KRU_Hair>(true);
  ASSERT_NE(hair, nullptr);
  ASSERT_NE(hair, rig.hair);
  // A reference still pointing into the original fails here, as the original's objects do not lie
  // under the copy. A null one fails as well.
  auto in_copy = [&](const Transform* t) { return t && t->IsChildOf(copy.transform()); };
  EXPECT_TRUE(in_copy(&hair->_SPLINE->transform()));
  EXPECT_TRUE(in_copy(hair->_FIRST_STEP.get()));
  EXPECT_TRUE(in_copy(&hair->_MESH->transform()));
  // Stops the test on a wrong count, so the loop below cannot pass by running over an empty list.
  ASSERT_EQ(hair->_SEGMENTS.size(), static_cast<std::size_t>(kSegments));
  for (const auto& segment : hair->_SEGMENTS) {
    EXPECT_TRUE(in_copy(&segment->transform()));
    // Stricter than in_copy: a part belonging to another segment of the same copy would fail.
    EXPECT_TRUE(segment->_ROT->IsChildOf(segment->transform()));
    EXPECT_TRUE(segment->_CUBE->IsChildOf(segment->transform()));
  }
}

}  // namespace

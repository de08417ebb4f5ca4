/*
 * Checks the spline curve and the tube mesh built around it. The spline tests set world-space
 * points and evaluate the curve at parameters from 0 to 1 and outside that range. The tube tests
 * attach a TubeRenderer to the same object, where it finds the spline by itself, and then check
 * the vertices, the triangles and the direction they face. One further test checks that a tube
 * copied from a template follows the copy's spline.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/spline/Spline.h"
#include "platform/spline/TubeRenderer.h"

namespace {

using platform::core::GameObject;
using platform::core::Scene;
using platform::spline::Spline;
using platform::spline::TubeRenderer;

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  // The tolerance allows for float rounding in evaluated positions; points that are only stored
  // and read back are compared exactly.
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class SplineTest : public testing::Test {
 protected:
  // The order of these members matters: each one is initialised from the one above it.
  Scene scene;
  GameObject& object = scene.CreateObject("Strand");
  Spline& spline = object.AddComponent<Spline>();
};

TEST_F(SplineTest, PointsOutsideTheCountReadZeroAndIgnoreWrites) {
  spline.SetPointCount(2);
  spline.SetPoint(1, {1, 2, 3});
  // -1 and 2 lie just outside a count of 2, and the int limits catch index arithmetic that would
  // overflow before the range check.
  for (int index : {-1, 2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    spline.SetPoint(index, {9, 9, 9});
    EXPECT_EQ(spline.GetPoint(index), glm::vec3(0)) << index;
  }
  // The points inside the count must have kept their values through all the ignored writes.
  EXPECT_EQ(spline.GetPoint(0), glm::vec3(0));
  EXPECT_EQ(spline.GetPoint(1), glm::vec3(1, 2, 3));

  // Growing keeps the points; shrinking drops the tail, and a negative count empties it.
  spline.SetPointCount(3);
  EXPECT_EQ(spline.GetPoint(1), glm::vec3(1, 2, 3));
  EXPECT_EQ(spline.GetPoint(2), glm::vec3(0));
  spline.SetPointCount(1);
  // Index 1 is now outside the count, so it reads zero like any other index out of range.
  EXPECT_EQ(spline.GetPoint(1), glm::vec3(0));
  spline.SetPointCount(-4);
  EXPECT_EQ(spline.point_count(), 0);
}

TEST_F(SplineTest, PointsAreInWorldSpace) {
  object.transform().SetPosition({10, 0, 0});
  spline.SetPointCount(2);
  spline.SetPoint(0, {1, 0, 0});
  spline.SetPoint(1, {2, 0, 0});
  // The object stands at x = 10, yet the curve starts at 1 and not 11: its transform is not
  // applied to the points.
  ExpectNear(spline.Evaluate(0), {1, 0, 0});
  ExpectNear(spline.Evaluate(1), {2, 0, 0});
}

TEST_F(SplineTest, CurvePassesThroughEveryPointAtEqualSteps) {
  const glm::vec3 points[] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 5}, {6, 1, 1}};
  spline.SetPointCount(5);
  for (int i = 0; i < 5; ++i) spline.SetPoint(i, points[i]);
  // Five points leave four equal steps, so point i lies at t = i / 4, whatever the distance
  // between the points.
  for (int i = 0; i < 5; ++i) ExpectNear(spline.Evaluate(i / 4.0f), points[i]);
  // Between points it is a smooth curve, not the straight line.
  const glm::vec3 between = spline.Evaluate(0.125f);
  EXPECT_NE(between, (points[0] + points[1]) * 0.5f);
}

TEST_F(SplineTest, CollinearEvenlySpacedPointsGiveAStraightEvenCurve) {
  spline.SetPointCount(4);
  for (int i = 0; i < 4; ++i) spline.SetPoint(i, {3.0f * i, 0, 0});
  // The points run from x = 0 to 9, so t = 0.5 must give 4.5. This fails if the curve slows down
  // or bends near its ends.
  for (float t : {0.1f, 0.5f, 0.77f}) ExpectNear(spline.Evaluate(t), {9 * t, 0, 0});
}

TEST_F(SplineTest, EvaluateClampsItsParameterAndCopesWithFewPoints) {
  EXPECT_EQ(spline.Evaluate(0.5f), glm::vec3(0)) << "no points";
  spline.SetPointCount(1);
  spline.SetPoint(0, {4, 5, 6});
  EXPECT_EQ(spline.Evaluate(0.5f), glm::vec3(4, 5, 6));

  spline.SetPointCount(2);
  spline.SetPoint(1, {8, 5, 6});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float t;
    glm::vec3 expected;
  };
  // Values below the range and NaN give the first point, values above it the last. NaN needs its
  // own case because every ordered comparison with it is false.
  for (const Case& c : {Case{-1, {4, 5, 6}}, Case{-inf, {4, 5, 6}}, Case{nan, {4, 5, 6}},
                        Case{2, {8, 5, 6}}, Case{inf, {8, 5, 6}}}) {
    ExpectNear(spline.Evaluate(c.t), c.expected);
  }
}

TEST(TubeRendererTest, DrawsTheSplineOfItsObjectAndCopiesWithATemplate) {
  Scene scene;
  GameObject& strand = scene.CreateTemplate("Strand");
  auto& spline = strand.AddComponent<Spline>();
  spline.SetPointCount(2);
  spline.SetPoint(1, {0, 1, 0});
  auto& tube = strand.AddComponent<TubeRenderer>();
  const platform::render::Material hair{"hair", glm::vec4(1, 0, 0, 1)};
  tube.SetMaterial(&hair);
  tube.radius = 0.2f;
  EXPECT_EQ(tube.spline(), &spline);

  GameObject& copy = scene.Instantiate(strand);
  auto* copy_tube = copy.GetComponent<TubeRenderer>();
  ASSERT_NE(copy_tube, nullptr);
  // The copy has to find the spline on its own object. A pointer copied from the template would
  // make it draw the template's curve.
  EXPECT_EQ(copy_tube->spline(), copy.GetComponent<Spline>());
  EXPECT_NE(copy_tube->spline(), &spline);
  // The material is shared by pointer, so it must outlive both tubes, while the radius is copied
  // by value.
  EXPECT_EQ(copy_tube->material, &hair);
  EXPECT_FLOAT_EQ(copy_tube->radius, 0.2f);
  EXPECT_EQ(copy_tube->spline()->GetPoint(1), glm::vec3(0, 1, 0));

  GameObject& bare = scene.CreateObject("Bare");
  EXPECT_EQ(bare.AddComponent<TubeRenderer>().spline(), nullptr);
}

}  // namespace

namespace {

using platform::spline::TubeMesh;

// Every triangle of the tube faces away from the curve (counter-clockwise seen from outside).
void ExpectFacesOutward(const TubeMesh& mesh, glm::vec3 inside_of(glm::vec3)) {
  // Adding 2 to i, not subtracting it from the unsigned size, keeps an empty mesh from wrapping
  // round to a huge limit.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
    const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
    const glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
    const glm::vec3 middle = (a + b + c) / 3.0f;
    // The cross product is the triangle's normal when its corners run counter-clockwise, and the
    // second vector points from the curve to the triangle. A triangle without area gives zero and
    // fails too.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), middle - inside_of(middle)), 0.0f)
        << "triangle " << i / 3;
  }
}

TEST_F(SplineTest, ATubeTapersRoundItsCurveAndFacesOutward) {
  auto& tube = object.AddComponent<TubeRenderer>();
  TubeMesh mesh;
  tube.BuildMesh(mesh);
  EXPECT_TRUE(mesh.vertices.empty()) << "no curve yet";

  spline.SetPointCount(3);
  spline.SetPoint(0, {0, 0, 0});
  spline.SetPoint(1, {5, 0, 0});
  spline.SetPoint(2, {10, 0, 0});
  tube.radius = 0.5f;
  tube.tip_scale = 0.2f;
  tube.rings = 6;
  tube.sides = 8;
  tube.BuildMesh(mesh);
  // Six rings of eight corners make 48 vertices, and the point of the cap makes 49.
  ASSERT_EQ(mesh.vertices.size(), 6u * 8u + 1u);
  // Five bands between rings have eight quads of two triangles each, 240 indices, and the cap adds
  // eight triangles, 24 more. The start of the tube has no cap.
  EXPECT_EQ(mesh.indices.size(), 5u * 8u * 6u + 8u * 3u);
  for (std::size_t i = 0; i + 1 < mesh.vertices.size(); ++i) {  // the last is the tip's
    const auto& v = mesh.vertices[i];
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    const float radius = glm::length(glm::vec2(v.position.y, v.position.z));
    // The radius falls evenly from 0.5 at the start to 0.1 at the end, which is 0.5 times the tip
    // scale of 0.2.
    EXPECT_NEAR(radius, 0.5f * (1.0f - 0.8f * v.along), 1e-4f);
    EXPECT_NEAR(v.position.x, 10.0f * v.along, 1e-3f);
  }
  // The point lies 0.1 beyond the curve's end at x = 10, a distance equal to the radius there.
  ExpectNear(mesh.vertices.back().position, {10.1f, 0, 0});  // the cap's point
  // The curve runs along the x axis, so the point inside the tube is found by dropping y and z.
  // The lambda captures nothing and can therefore be passed as a plain function.
  ExpectFacesOutward(mesh, [](glm::vec3 p) { return glm::vec3(p.x, 0, 0); });
}

TEST_F(SplineTest, ATubeThroughAHairpinTurnNeverPinches) {
  auto& tube = object.AddComponent<TubeRenderer>();
  spline.SetPointCount(4);
  spline.SetPoint(0, {0, 0, 0});
  spline.SetPoint(1, {0, 6, 0});
  spline.SetPoint(2, {2, 6, 0});
  spline.SetPoint(3, {2, 0, 0});
  // Without a taper, all rings have the same radius.
  tube.tip_scale = 1.0f;
  TubeMesh mesh;
  tube.BuildMesh(mesh);
  const int sides = tube.sides;
  for (int ring = 0; ring + 1 < tube.rings; ++ring) {
    // The same corner of two neighbouring rings points nearly the same way: no twist.
    const glm::vec3 here = mesh.vertices[static_cast<std::size_t>(ring * sides)].normal;
    const glm::vec3 next = mesh.vertices[static_cast<std::size_t>((ring + 1) * sides)].normal;
    // A dot product of 0.7 allows about 45 degrees between neighbouring rings, enough for the bend
    // but not for a frame that flips over.
    EXPECT_GT(glm::dot(here, next), 0.7f) << "ring " << ring;
  }
}

}  // namespace

/*
 * Casts rays into small scenes and checks which colliders come back, in what order and with what
 * points, normals and distances. Each test places boxes or capsules, calls Begin on the scene and
 * then queries it, through RaycastAll for full hits or through HitNames when only names and order
 * matter. Several tests then move, switch or destroy objects and query again, so the results must
 * follow the scene as it is at that moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

using platform::core::GameObject;
using platform::core::Ray;
using platform::core::Scene;
using platform::physics::BoxCollider;
using platform::physics::CapsuleCollider;
using platform::physics::PhysicsWorld;
using platform::physics::RaycastAll;
using platform::physics::RaycastHit;

namespace {

// Bullet converges onto curved surfaces to within a fraction of a millimetre.
constexpr float kEps = 1e-3f;
constexpr float kFrame = 1.0f / 60.0f;
// With a unit direction from the origin, a hit's distance equals its z, so expected distances can
// be read straight off the box faces.
constexpr Ray kAlongZ{{0, 0, 0}, {0, 0, 1}};

// Compares per axis, so kEps bounds each component's error and not the length of the difference.
void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, kEps)))
      << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The position is in world space even under a parent. Size is the full edge length, so the default
// box at z = 5 has its near face at z = 4.
GameObject& AddBox(Scene& scene, std::string name, glm::vec3 position, glm::vec3 size = {2, 2, 2},
                   GameObject* parent = nullptr) {
  GameObject& object = scene.CreateObject(std::move(name), parent);
  object.transform().SetPosition(position);
  object.AddComponent<BoxCollider>().size = size;
  return object;
}

GameObject& AddCapsule(Scene& scene, std::string name, glm::vec3 position, float radius,
                       float height) {
  GameObject& object = scene.CreateObject(std::move(name));
  object.transform().SetPosition(position);
  auto& capsule = object.AddComponent<CapsuleCollider>();
  capsule.radius = radius;
  capsule.height = height;
  return object;
}

// Keeps the order RaycastAll returned, so comparing against a list of names checks the sorting as
// well as the set of hits.
std::vector<std::string> HitNames(Scene& scene, const Ray& ray = kAlongZ,
                                  float max_distance = 1000.0f) {
  std::vector<std::string> names;
  for (const RaycastHit& hit : RaycastAll(scene, ray, max_distance)) {
    names.push_back(hit.game_object->name());
  }
  return names;
}

TEST(Raycast, ReturnsEveryColliderNearestFirstWithSurfacePoints) {
  Scene scene;
  // Created far to near, so only sorting puts them in order.
  AddBox(scene, "far", {0, 0, 20});
  AddCapsule(scene, "capsule", {0.3f, 0, 12}, 0.5f, 2.0f);
  AddBox(scene, "near", {0, 0, 5});
  // Spans x from 4 to 6, so the ray along x = 0 must miss it.
  AddBox(scene, "aside", {5, 0, 8});
  scene.Begin();

  const std::vector<RaycastHit> hits = RaycastAll(scene, kAlongZ, 1000.0f);
  // An assertion that stops the test, because the loop below indexes the three expected entries by
  // hits.size().
  ASSERT_EQ(hits.size(), 3u);
  // The ray passes 0.3 beside the axis of a capsule of radius 0.5, so it meets the surface
  // sqrt(0.25 - 0.09) = 0.4 before the centre, at z = 11.6. The normal there is (-0.3, 0, -0.4) /
  // 0.5 = (-0.6, 0, -0.8), which tells a true surface normal from the reversed ray direction.
  const float capsule_z = 12.0f - std::sqrt(0.25f - 0.09f);
  const struct {
    const char* name;
    glm::vec3 point;
    glm::vec3 normal;
  } expected[] = {
      {"near", {0, 0, 4}, {0, 0, -1}},
      {"capsule", {0, 0, capsule_z}, {-0.6f, 0, -0.8f}},
      {"far", {0, 0, 19}, {0, 0, -1}},
  };
  for (std::size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(hits[i].game_object->name(), expected[i].name);
    EXPECT_EQ(hits[i].collider, hits[i].game_object->GetComponent<platform::physics::Collider>());
    ExpectNear(hits[i].point, expected[i].point);
    ExpectNear(hits[i].normal, expected[i].normal);
    EXPECT_NEAR(hits[i].distance, expected[i].point.z, kEps);
  }
}

// One collider setup and one ray. The point is compared only when a hit is expected.
struct ShapeCase {
  const char* name;
  std::function<void(Scene&)> build;
  Ray ray;
  bool hit;
  glm::vec3 point;
};

TEST(Raycast, ShapesFollowRotationScaleAndCenter) {
  const ShapeCase cases[] = {
      {"rotation turns the long side across the ray",
       [](Scene& scene) {
         // Turned about x, the side of 4 lies along y and reaches y = 2, so the ray at 1.5 hits at
         // z = 10 - 0.5. Unturned, the box would end at y = 0.5 and be missed.
         AddBox(scene, "box", {0, 0, 10}, {1, 1, 4}).transform().SetEulerAngles({90, 0, 0});
       },
       {{0, 1.5f, 0}, {0, 0, 1}},
       true,
       {0, 1.5f, 9.5f}},
      {"parent scale grows the box",
       [](Scene& scene) {
         GameObject& parent = scene.CreateObject("parent");
         // The child's half width of 0.5 becomes 1.5 through the parent alone, which puts the face
         // at x = -1.5.
         parent.transform().SetLocalScale({3, 1, 1});
         AddBox(scene, "box", {0, 0, 0}, {1, 1, 1}, &parent);
       },
       {{-10, 0, 0}, {1, 0, 0}},
       true,
       {-1.5f, 0, 0}},
      {"center is a local offset, turned with the object",
       [](Scene& scene) {
         GameObject& box = AddBox(scene, "box", {0, 0, 10}, {1, 1, 1});
         box.transform().SetEulerAngles({0, 90, 0});
         // A quarter turn about y carries the offset from +z to +x, so the box sits around x = 3
         // with its face at z = 9.5. An offset left unturned would be missed by this ray.
         box.GetComponent<BoxCollider>()->center = {0, 0, 3};
       },
       {{3, 0, 0}, {0, 0, 1}},
       true,
       {3, 0, 9.5f}},
      {"capsule height includes the caps",
       [](Scene& scene) {
         // Total height 3 puts the top cap's centre at y = 1. The ray at 1.2 meets the round cap,
         // 0.2 above that centre, and so goes deeper than the 9.5 a straight side would give.
         AddCapsule(scene, "capsule", {0, 0, 10}, 0.5f, 3.0f);
       },
       {{0, 1.2f, 0}, {0, 0, 1}},
       true,
       {0, 1.2f, 10.0f - std::sqrt(0.25f - 0.04f)}},
      {"nothing above the capsule's top",
       [](Scene& scene) {
         // The top is at 1.5. If the caps were added on top of the height, it would be at 2 and
         // this ray would hit.
         AddCapsule(scene, "capsule", {0, 0, 10}, 0.5f, 3.0f);
       },
       {{0, 1.6f, 0}, {0, 0, 1}},
       false,
       {}},
      {"capsule shorter than its width is a sphere",
       [](Scene& scene) {
         // The radius wins over the height: at y = 0.6 a unit sphere is sqrt(1 - 0.36) = 0.8 deep.
         AddCapsule(scene, "capsule", {0, 0, 10}, 1.0f, 0.5f);
       },
       {{0, 0.6f, 0}, {0, 0, 1}},
       true,
       {0, 0.6f, 10.0f - 0.8f}},
      {"capsule radius takes the wider horizontal scale",
       [](Scene& scene) {
         // Scales of 1 in x and 2 in z give a radius of 0.5 * 2 = 1, hence the hit at z = 9.
         AddCapsule(scene, "capsule", {0, 0, 10}, 0.5f, 2.0f).transform().SetLocalScale({1, 1, 2});
       },
       {{0, 0, 0}, {0, 0, 1}},
       true,
       {0, 0, 9}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.build(scene);
    scene.Begin();
    const std::vector<RaycastHit> hits = RaycastAll(scene, c.ray, 100.0f);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    if (c.hit) ExpectNear(hits[0].point, c.point);
  }
}

TEST(Raycast, ObjectsMovedSinceTheLastQueryAreHitWhereTheyAreNow) {
  Scene scene;
  GameObject& box = AddBox(scene, "box", {0, 0, 5});
  GameObject& parent = scene.CreateObject("parent");
  AddBox(scene, "child", {0, 0, 0}, {2, 2, 2}, &parent);
  // Takes the child along to x = 30, clear of the ray, so that only the box is hit at first.
  parent.transform().SetPosition({30, 0, 0});
  scene.Begin();
  ASSERT_EQ(HitNames(scene), std::vector<std::string>{"box"});

  box.transform().SetPosition({0, 0, 8});
  std::vector<RaycastHit> hits = RaycastAll(scene, kAlongZ, 1000.0f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 7.0f, kEps);

  // Half the depth grows from 1 to 2, moving the near face from z = 7 to z = 6 with the position
  // unchanged.
  box.transform().SetLocalScale({2, 2, 2});
  hits = RaycastAll(scene, kAlongZ, 1000.0f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 6.0f, kEps);

  // Behind the ray's origin the box no longer counts. The child comes into range although only its
  // parent's transform is touched.
  box.transform().SetPosition({0, 0, -20});
  parent.transform().SetPosition({0, 0, 15});
  EXPECT_EQ(HitNames(scene), std::vector<std::string>{"child"});
}

TEST(Raycast, InactiveDisabledAndDestroyedCollidersAreNeverHit) {
  Scene scene;
  GameObject& inactive = AddBox(scene, "inactive", {0, 0, 5});
  GameObject& disabled = AddBox(scene, "disabled", {0, 0, 10});
  GameObject& destroyed = AddBox(scene, "destroyed", {0, 0, 15});
  GameObject& parent = scene.CreateObject("parent");
  AddBox(scene, "under inactive parent", {0, 0, 20}, {2, 2, 2}, &parent);
  GameObject& lost_collider = AddBox(scene, "collider destroyed", {0, 0, 25});
  AddBox(scene, "live", {0, 0, 30});
  // Switched off before Begin, while the others below go after it, so both paths are covered.
  inactive.SetActive(false);
  scene.Begin();
  auto& world = scene.Service<PhysicsWorld>();

  disabled.GetComponent<BoxCollider>()->set_enabled(false);
  parent.SetActive(false);
  scene.Destroy(destroyed);
  scene.Destroy(*lost_collider.GetComponent<BoxCollider>());
  // Still in the scene until the end of the frame, but already out of reach.
  EXPECT_EQ(HitNames(scene), std::vector<std::string>{"live"});
  scene.Step(kFrame);
  EXPECT_EQ(HitNames(scene), std::vector<std::string>{"live"});
  // Only the live box is counted: colliders that are switched off are taken out of the world, not
  // just filtered from the hits.
  EXPECT_EQ(world.collider_count(), 1);

  // What was switched off comes back without a step, in order of distance, while the two destroyed
  // colliders stay gone.
  inactive.SetActive(true);
  disabled.GetComponent<BoxCollider>()->set_enabled(true);
  parent.SetActive(true);
  EXPECT_EQ(HitNames(scene),
            (std::vector<std::string>{"inactive", "disabled", "under inactive parent", "live"}));
}

TEST(Raycast, EveryInstanceOfATemplateHasItsOwnBody) {
  Scene scene;
  GameObject& original = scene.CreateTemplate("fighter");
  original.AddComponent<CapsuleCollider>().radius = 0.25f;
  scene.Begin();
  EXPECT_TRUE(HitNames(scene).empty());

  // Created after Begin and hit at once, with no step between. The quaternion takes w first, so
  // this is no rotation.
  GameObject& first = scene.Instantiate(original, {0, 0, 10}, glm::quat(1, 0, 0, 0));
  GameObject& second = scene.Instantiate(original, {0, 0, 20}, glm::quat(1, 0, 0, 0));
  std::vector<RaycastHit> hits = RaycastAll(scene, kAlongZ, 1000.0f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &first);
  EXPECT_EQ(hits[1].game_object, &second);
  EXPECT_NEAR(hits[0].distance, 9.75f, kEps);  // the template's radius came along

  scene.Destroy(first);
  scene.Step(kFrame);
  hits = RaycastAll(scene, kAlongZ, 1000.0f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].game_object, &second);
}

TEST(Raycast, MaxDistanceCutsTheRay) {
  Scene scene;
  AddBox(scene, "near", {0, 0, 5});
  AddBox(scene, "far", {0, 0, 20});
  scene.Begin();
  // Near faces lie at z = 4 and z = 19, and the limits fall 0.1 short of or beyond them. Zero and
  // negative lengths give no hits.
  const struct {
    float max_distance;
    std::vector<std::string> hits;
  } cases[] = {
      {3.9f, {}}, {4.1f, {"near"}}, {18.9f, {"near"}}, {19.1f, {"near", "far"}},
      {0.0f, {}}, {-5.0f, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HitNames(scene, kAlongZ, c.max_distance), c.hits) << "max " << c.max_distance;
  }
}

TEST(Raycast, ARayStartingInsideAColliderSkipsIt) {
  Scene scene;
  // Encloses the ray's origin, and its exit face at z = 1 must not be reported either.
  AddBox(scene, "around", {0, 0, 0});
  AddBox(scene, "ahead", {0, 0, 10});
  scene.Begin();
  EXPECT_EQ(HitNames(scene), std::vector<std::string>{"ahead"});
}

}  // namespace

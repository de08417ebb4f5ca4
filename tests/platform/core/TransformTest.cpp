/*
 * Checks how transforms turn angles into rotations, combine local values with those of their
 * parents, and keep world values up to date between reads. The first tests compare against worked
 * numbers within a tolerance. The later ones compare for exact equality with a new chain of
 * objects that has the same local values but has never been read, so a stale world value shows up
 * as a difference. FreshChainLike builds that chain and ExpectSameWorldAsFresh does the
 * comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <random>
#include <vector>

#include "platform/core/Scene.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Transform;

namespace {

// Allowed difference per component, absolute and not relative, so it suits the small coordinates
// used here.
constexpr float kEps = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, kEps)))
      << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

struct EulerCase {
  glm::vec3 degrees;
  glm::vec3 forward;  // where +Z ends up
};

// The last case fixes the order of the turns: pitch 30 takes +Z to (0, -0.5, 0.866), then yaw 45
// splits 0.866 evenly into x and z, 0.612 each. Yaw before pitch would give another vector.
TEST(Transform, EulerAnglesTurnAxesAndReadBack) {
  const EulerCase cases[] = {
      {{0, 90, 0}, {1, 0, 0}},  // yaw right
      {{0, -90, 0}, {-1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},  // pitch down
      {{0, 0, 90}, {0, 0, 1}},   // roll keeps forward
      {{30, 45, 0}, {0.612372f, -0.5f, 0.612372f}},
  };
  for (const EulerCase& c : cases) {
    const glm::quat q = Transform::QuatFromEuler(c.degrees);
    ExpectNear(q * glm::vec3(0, 0, 1), c.forward);
    // Different angles can describe the same rotation, above all at a pitch of 90, so the way back
    // is judged by where forward and up end up and not by the angles.
    const glm::quat back = Transform::QuatFromEuler(Transform::EulerFromQuat(q));
    ExpectNear(back * glm::vec3(0, 0, 1), q * glm::vec3(0, 0, 1));
    ExpectNear(back * glm::vec3(0, 1, 0), q * glm::vec3(0, 1, 0));
  }
  ExpectNear(Transform::EulerFromQuat(Transform::QuatFromEuler({10, 200, 30})), {10, 200, 30});
  // Angles are read back in the range from 0 to 360, so -30 returns as 330, while the 200 above
  // stays as it is.
  ExpectNear(Transform::EulerFromQuat(Transform::QuatFromEuler({-30, 0, 0})), {330, 0, 0});
}

TEST(Transform, WorldPlacementComposesParentPoseAndScale) {
  Scene scene;
  GameObject& parent = scene.CreateObject("Parent");
  GameObject& child = scene.CreateObject("Child", &parent);
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0) and moved
  // by the parent's 10 to (12, 0, 0).
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossy_scale(), {2, 2, 2});

  child.transform().SetPosition({10, 4, 0});
  // The way back runs in reverse: (10, 4, 0) less the parent's position is (0, 4, 0), which the
  // yaw leaves alone and the scale of 2 halves.
  ExpectNear(child.transform().local_position(), {0, 2, 0});
  ExpectNear(child.transform().InverseTransformPoint(child.transform().position()), {0, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPlacementUnlessAskedNotTo) {
  Scene scene;
  GameObject& holder = scene.CreateObject("Holder");
  holder.transform().SetLocalPosition({0, 5, 0});
  holder.transform().SetLocalEulerAngles({0, 180, 0});
  holder.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  GameObject& item = scene.CreateObject("Item");
  item.transform().SetLocalPosition({1, 2, 3});

  // Keeping the world placement means new local values: under a holder of scale 0.5 the item needs
  // a local scale of 2 to stay at 1.
  item.transform().SetParent(&holder.transform());
  EXPECT_EQ(item.parent(), &holder);
  ExpectNear(item.transform().position(), {1, 2, 3});
  ExpectNear(item.transform().forward(), {0, 0, 1});
  ExpectNear(item.transform().lossy_scale(), {1, 1, 1});

  item.transform().SetParent(nullptr);
  // An item that loses its parent is appended to the scene's roots, so it is expected last.
  EXPECT_EQ(scene.roots().back().get(), &item);
  ExpectNear(item.transform().position(), {1, 2, 3});

  item.transform().SetParent(&holder.transform(), false);
  ExpectNear(item.transform().local_position(), {1, 2, 3});
  // The local (1, 2, 3) now counts from the holder: halved, turned by 180 and raised by 5 it
  // becomes (-0.5, 6, -1.5).
  ExpectNear(item.transform().position(), holder.transform().TransformPoint({1, 2, 3}));
}

TEST(Transform, LookAtPointsForwardAndKeepsUpright) {
  Scene scene;
  Transform& eye = scene.CreateObject("Eye").transform();
  eye.SetPosition({0, 0, 0});
  eye.LookAt(glm::vec3(3, 0, 3));
  ExpectNear(eye.forward(), glm::normalize(glm::vec3(1, 0, 1)));
  ExpectNear(eye.up(), {0, 1, 0});
  ExpectNear(eye.euler_angles(), {0, 45, 0});

  // Forward is parallel to the up axis here, so upright has no meaning and the rotation needs
  // another reference; a bad one would show as a forward that is not (0, -1, 0).
  eye.LookAt(glm::vec3(0, -5, 0));  // straight down: still a valid rotation
  ExpectNear(eye.forward(), {0, -1, 0});
  const glm::quat before = eye.rotation();
  // The direction has length zero and cannot be normalized, so the old rotation must survive
  // exactly.
  eye.LookAt(eye.position());  // nowhere to look: unchanged
  EXPECT_EQ(eye.rotation(), before);
}

// A new chain of objects with the same local values as `t` and its ancestors: its world values
// are worked out from scratch.
Transform& FreshChainLike(Scene& scene, const Transform& t) {
  std::vector<const Transform*> chain;
  for (const Transform* link = &t; link; link = link->parent()) chain.push_back(link);
  GameObject* parent = nullptr;
  // The chain was collected from the leaf upwards, so it is walked backwards: each new object
  // needs its parent to exist already, and the first gets none and becomes a root.
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    parent = &scene.CreateObject("Fresh", parent);
    parent->transform().CopyLocalFrom(**link);
  }
  return parent->transform();
}

// Equality is exact on purpose: a kept value has to match one worked out anew, not merely come
// close to it.
void ExpectSameWorldAsFresh(Scene& fresh_scene, const Transform& t) {
  const Transform& fresh = FreshChainLike(fresh_scene, t);
  EXPECT_EQ(t.position(), fresh.position()) << t.game_object().name();
  EXPECT_EQ(t.rotation(), fresh.rotation()) << t.game_object().name();
  EXPECT_EQ(t.lossy_scale(), fresh.lossy_scale()) << t.game_object().name();
  EXPECT_EQ(t.local_to_world_matrix(), fresh.local_to_world_matrix()) << t.game_object().name();
}

// The leaf is read while the middle is not, so a change at the root has to reach the leaf through
// a node whose world values nobody has asked for. The expected points follow the offset (0, 1, 2):
// yaw 90 makes it (2, 1, 0), scale 3 makes it (6, 3, 0), and the move adds 10 to z.
TEST(Transform, ReadOfAGrandchildAloneStillSeesAGrandparentMoveLater) {
  Scene scene;
  GameObject& root = scene.CreateObject("Root");
  GameObject& middle = scene.CreateObject("Middle", &root);
  GameObject& leaf = scene.CreateObject("Leaf", &middle);
  middle.transform().SetLocalPosition({0, 1, 0});
  leaf.transform().SetLocalPosition({0, 0, 2});
  ExpectNear(leaf.transform().position(), {0, 1, 2});  // the middle is never read

  root.transform().SetLocalEulerAngles({0, 90, 0});
  ExpectNear(leaf.transform().position(), {2, 1, 0});
  root.transform().SetLocalScale({3, 3, 3});
  ExpectNear(leaf.transform().position(), {6, 3, 0});
  ExpectNear(leaf.transform().lossy_scale(), {3, 3, 3});
  root.transform().SetPosition({0, 0, 10});
  ExpectNear(leaf.transform().position(), {6, 3, 10});
  ExpectNear(leaf.transform().forward(), {1, 0, 0});
}

// World values are kept between reads; whatever moves in between, a read must give exactly what
// a freshly built tree with the same local values gives.
TEST(Transform, KeptWorldPlacementMatchesAFreshTreeAfterAnyChange) {
  Scene scene;
  Scene fresh_scene;
  std::vector<Transform*> nodes;
  auto add = [&](const char* name, int parent) {
    GameObject* up = parent < 0 ? nullptr : &nodes[static_cast<size_t>(parent)]->game_object();
    nodes.push_back(&scene.CreateObject(name, up).transform());
  };
  // Starts as a chain A, B, C, D with a second branch E, F below A and a separate root G. Parents
  // are given by index and so must be added first.
  add("A", -1);
  add("B", 0);
  add("C", 1);
  add("D", 2);
  add("E", 0);
  add("F", 4);
  add("G", -1);

  // The fixed seed repeats the same changes on each run of a build, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  auto pick = [&](size_t count) { return static_cast<size_t>(rng() % count); };
  auto any = [&](float range) { return std::uniform_real_distribution<float>(-range, range)(rng); };
  auto vec = [&](float range) { return glm::vec3(any(range), any(range), any(range)); };
  for (int step = 0; step < 400; ++step) {
    Transform& t = *nodes[pick(nodes.size())];
    switch (pick(9)) {
      case 0:
        t.SetLocalPosition(vec(5));
        break;
      case 1:
        t.SetLocalEulerAngles(vec(180));
        break;
      case 2:
        // Each axis lies between 0.5 and 2.5, so no scale is zero and world values can be turned
        // back into local ones.
        t.SetLocalScale(glm::vec3(0.5f) + glm::abs(vec(2)));
        break;
      case 3:
        t.SetPosition(vec(5));
        break;
      case 4:
        t.SetRotation(Transform::QuatFromEuler(vec(180)));
        break;
      case 5:
        t.LookAt(vec(10));
        break;
      case 6: {
        Transform* parent = nodes[pick(nodes.size())];
        // Hanging t below one of its own descendants would close a loop in the tree, so t becomes
        // a root instead.
        if (parent->IsChildOf(t)) parent = nullptr;
        t.SetParent(parent, pick(2) == 0);
        break;
      }
      case 7:
        t.CopyLocalFrom(*nodes[pick(nodes.size())]);
        break;
      default: {
        // Reads in between, so that some values are kept and some are not.
        const Transform& read = *nodes[pick(nodes.size())];
        const size_t what = pick(4);
        if (what == 0) read.position();
        if (what == 1) read.rotation();
        if (what == 2) read.lossy_scale();
        if (what == 3) read.local_to_world_matrix();
      }
    }
    // Checking reads the world values of each node. Doing so after each step would leave nothing
    // unread, so ten steps pass between checks to let changes pile up on a mix of read and unread
    // nodes.
    if (step % 10 == 9) {
      for (const Transform* node : nodes) ExpectSameWorldAsFresh(fresh_scene, *node);
    }
  }
}

// A look with the inputs of the one before may reuse its result; anything that changes an input
// in between must give what a first look from the same placement gives.
TEST(Transform, LookingAgainMatchesAFirstLookAfterEachChange) {
  Scene scene;
  Scene fresh_scene;
  GameObject& root = scene.CreateObject("Root");
  Transform& eye = scene.CreateObject("Eye", &root).transform();
  root.transform().SetLocalPosition({1, 0, 2});  // turning the root does not move the eye
  const glm::vec3 point{4, 1, -3};
  // The changes add up in this order. Empty entries repeat the look with unchanged inputs, where a
  // kept result may be used; the others alter the eye, its parent or the link between them first.
  const std::vector<std::function<void()>> changes = {
      [] {},
      [&] {
        // The eye sits at the root's origin, so its position stays the same, but the parent's
        // rotation changes and with it the local rotation that faces the point.
        root.transform().SetLocalEulerAngles({0, 30, 10});
      },
      [] {},
      [&] {
        eye.SetLocalPosition({-2, 1, 0});
      },
      [&] {
        eye.SetLocalEulerAngles({40, 0, 0});
      },  // the own rotation is not an input
      [&] {
        // By now the eye is away from the root's origin, so scaling the root moves it and changes
        // the direction to the point.
        root.transform().SetLocalScale({2, 2, 2});
      },
      [&] { eye.SetParent(nullptr); },
      [] {},
      [&] { eye.SetParent(&root.transform(), false); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    eye.LookAt(point);
    // The copy takes over the eye's current local values but has never looked before, so its
    // LookAt cannot reuse an earlier result.
    Transform& fresh = FreshChainLike(fresh_scene, eye);
    fresh.LookAt(point);
    EXPECT_EQ(eye.local_rotation(), fresh.local_rotation()) << "change " << i;
    ExpectSameWorldAsFresh(fresh_scene, eye);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/Scene.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Transform;

namespace {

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
    const glm::quat back = Transform::QuatFromEuler(Transform::EulerFromQuat(q));
    ExpectNear(back * glm::vec3(0, 0, 1), q * glm::vec3(0, 0, 1));
    ExpectNear(back * glm::vec3(0, 1, 0), q * glm::vec3(0, 1, 0));
  }
  ExpectNear(Transform::EulerFromQuat(Transform::QuatFromEuler({10, 200, 30})), {10, 200, 30});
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
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});

  child.transform().SetPosition({10, 4, 0});
  ExpectNear(child.transform().localPosition(), {0, 2, 0});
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

  item.transform().SetParent(&holder.transform());
  EXPECT_EQ(item.parent(), &holder);
  ExpectNear(item.transform().position(), {1, 2, 3});
  ExpectNear(item.transform().forward(), {0, 0, 1});
  ExpectNear(item.transform().lossyScale(), {1, 1, 1});

  item.transform().SetParent(nullptr);
  EXPECT_EQ(scene.roots().back().get(), &item);
  ExpectNear(item.transform().position(), {1, 2, 3});

  item.transform().SetParent(&holder.transform(), false);
  ExpectNear(item.transform().localPosition(), {1, 2, 3});
  ExpectNear(item.transform().position(), holder.transform().TransformPoint({1, 2, 3}));
}

TEST(Transform, LookAtPointsForwardAndKeepsUpright) {
  Scene scene;
  Transform& eye = scene.CreateObject("Eye").transform();
  eye.SetPosition({0, 0, 0});
  eye.LookAt(glm::vec3(3, 0, 3));
  ExpectNear(eye.forward(), glm::normalize(glm::vec3(1, 0, 1)));
  ExpectNear(eye.up(), {0, 1, 0});
  ExpectNear(eye.eulerAngles(), {0, 45, 0});

  eye.LookAt(glm::vec3(0, -5, 0));  // straight down: still a valid rotation
  ExpectNear(eye.forward(), {0, -1, 0});
  const glm::quat before = eye.rotation();
  eye.LookAt(eye.position());  // nowhere to look: unchanged
  EXPECT_EQ(eye.rotation(), before);
}

}  // namespace

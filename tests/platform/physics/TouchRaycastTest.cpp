/*
 * Checks that a screen touch turned into a world ray finds the nearest object first. A camera
 * above the board looks down at it, the fighter's centre is projected to the screen and pressed as
 * a touch, and the touch position is turned back into a ray. Since that undoes the projection, the
 * ray passes through the fighter's centre and then meets the board.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::input::TouchInput;
using platform::physics::BoxCollider;
using platform::physics::CapsuleCollider;
using platform::physics::RaycastAll;
using platform::physics::RaycastHit;
using platform::render::Camera;

namespace {

TEST(TouchRaycast, AFingerOnAFighterHitsItBeforeTheBoardUnderIt) {
  Scene scene;
  GameObject& camera_object = scene.CreateObject("Camera");
  camera_object.set_tag("MainCamera");
  camera_object.transform().SetPosition({0, 12, -9});
  camera_object.transform().LookAt({0, 0, 1});
  camera_object.AddComponent<Camera>();

  GameObject& board = scene.CreateObject("Board");
  board.set_tag("platform");
  board.transform().SetPosition({0, -0.25f, 0});
  // Half of the 0.5 thickness above -0.25 puts the top face at y = 0, level with the capsule's
  // lower end: centre 1 minus half of height 2.
  board.AddComponent<BoxCollider>().size = {6, 0.5f, 10};

  GameObject& fighter = scene.CreateObject("Fighter");
  fighter.transform().SetPosition({1.5f, 1, 2});  // feet on the board
  auto& body = fighter.AddComponent<CapsuleCollider>();
  body.radius = 0.4f;
  body.height = 2;
  scene.Begin();

  Camera* camera = Camera::main(scene);
  ASSERT_EQ(camera, camera_object.GetComponent<Camera>());
  auto& touches = scene.Service<TouchInput>();
  touches.Down(glm::vec2(camera->WorldToScreenPoint(fighter.transform().position())));
  ASSERT_EQ(touches.touch_count(), 1);

  const glm::vec2 finger = touches.GetTouchPosition(0);
  // The line from (0, 12, -9) through (1.5, 1, 2) reaches y = 0 near (1.64, 0, 3), inside the 6 by
  // 10 board, so both objects are hit.
  const std::vector<RaycastHit> hits =
      RaycastAll(scene, camera->ScreenPointToRay(glm::vec3(finger, 0)), 1000.0f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &fighter);
  EXPECT_EQ(hits[0].collider, &body);
  EXPECT_TRUE(hits[1].game_object->CompareTag("platform"));
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_NEAR(hits[1].point.y, 0.0f, 1e-4f);  // the board's top face
}

}  // namespace

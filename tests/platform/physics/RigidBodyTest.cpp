#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

using platform::core::GameObject;
using platform::core::LogCapture;
using platform::core::Ray;
using platform::core::Scene;
using platform::core::Time;
using platform::physics::BoxCollider;
using platform::physics::Joint;
using platform::physics::PhysicsWorld;
using platform::physics::RaycastAll;
using platform::physics::RaycastHit;
using platform::physics::RigidBody;

namespace {

// One fixed step per frame at the default fixed step.
constexpr float kFrame = 1.0f / 60.0f;
// Bullet lets resting boxes sink into what holds them by a few millimetres.
constexpr float kRestEps = 0.03f;

// The tolerance is a parameter because the cases differ widely, from 1e-6 for a body that must not
// move to kRestEps for one that has landed.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, eps)))
      << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A static box whose top face is y = 0.
void AddBoard(Scene& scene) {
  // Without a RigidBody it is not counted as a body. A unit box that lands on it rests with its
  // centre at y = 0.5, the height many checks below expect.
  GameObject& board = scene.CreateObject("board");
  board.transform().SetPosition({0, -0.5f, 0});
  board.AddComponent<BoxCollider>().size = {40, 1, 40};
}

// Gives each body a box as well, since a body without a collider stays out of the simulation. The
// position is in world space, also under a parent.
GameObject& AddBody(Scene& scene, std::string name, glm::vec3 position, bool kinematic,
                    glm::vec3 size = {1, 1, 1}, GameObject* parent = nullptr) {
  GameObject& object = scene.CreateObject(std::move(name), parent);
  object.transform().SetPosition(position);
  object.AddComponent<BoxCollider>().size = size;
  object.AddComponent<RigidBody>().SetKinematic(kinematic);
  return object;
}

// The object must have a RigidBody: the pointer is dereferenced without a check.
RigidBody& BodyOf(const GameObject& object) { return *object.GetComponent<RigidBody>(); }

// At one fixed step per frame, 60 frames are one simulated second.
void StepFrames(Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) scene.Step(kFrame);
}

// A part that meets no bodies, lying still on the board of a begun scene: pinned there.
GameObject& PinOnBoard(Scene& scene) {
  AddBoard(scene);
  GameObject& part = AddBody(scene, "part", {0, 0.5f, 0}, false);
  BodyOf(part).hits_bodies = false;
  scene.Begin();
  StepFrames(scene, 30);
  return part;
}

// Starts at y = 50 and reaches down to y = -50, past the board. Hits come nearest first, so the
// first one is the topmost collider.
std::vector<RaycastHit> CastDown(Scene& scene, float x, float z) {
  return RaycastAll(scene, Ray{{x, 50, z}, {0, -1, 0}}, 100.0f);
}

// A box hanging from `anchor` by a ball joint at the anchor's bottom face.
Joint& HangBelow(GameObject& bob, GameObject& anchor) {
  // Both objects must already be in place, because the pivot is converted from world space into
  // the bob's local space here. With the anchor at y = 6 and the bob at 4.5, the pivot is at world
  // y = 5.5, which is (0, 1, 0) for the bob. The offset of 0.5 fits an unscaled anchor one unit
  // high.
  auto& joint = bob.AddComponent<Joint>();
  joint.connected_body = &BodyOf(anchor);
  joint.anchor =
      bob.transform().InverseTransformPoint(anchor.transform().position() - glm::vec3(0, 0.5f, 0));
  return joint;
}

TEST(RigidBody, RaycastsSeeBodiesWhereTheyAreOnce) {
  Scene scene;
  AddBoard(scene);
  GameObject& platform = AddBody(scene, "platform", {0, 0.5f, 0}, true, {4, 1, 4});
  GameObject& crate = AddBody(scene, "crate", {5, 8, 0}, false);
  scene.Begin();
  auto& world = scene.Service<PhysicsWorld>();
  // The board counts as a collider but not as a body.
  EXPECT_EQ(world.collider_count(), 3);
  EXPECT_EQ(world.body_count(), 2);

  // Kinematic: wherever its object is now, no step needed.
  platform.transform().SetPosition({0, 3, 0});
  std::vector<RaycastHit> hits = CastDown(scene, 0, 0);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &platform);
  EXPECT_NEAR(hits[0].point.y, 3.5f, 1e-3f);

  // Dynamic: where the simulation has it, which is where its object was put.
  StepFrames(scene, 20);
  const float crate_y = crate.transform().position().y;
  // Having dropped more than a unit from y = 8, the crate can't be hit at its starting top of 8.5,
  // so the ray check below would notice a stale pose.
  EXPECT_LT(crate_y, 7.0f);
  hits = CastDown(scene, 5, 0);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &crate);
  EXPECT_NEAR(hits[0].point.y, crate_y + 0.5f, 1e-3f);
}

TEST(RigidBody, DynamicBodiesPassThroughKinematicOnesButNotStaticColliders) {
  Scene scene;
  AddBoard(scene);
  // Same size and height as the shelf, so the RigidBody is the only difference between the two
  // landings: on the board at 0.5, or on the shelf at 2 + 0.5 + 0.5 = 3.
  GameObject& platform = AddBody(scene, "platform", {0, 2, 0}, true, {4, 1, 4});
  GameObject& shelf = scene.CreateObject("shelf");  // a static collider: no body
  shelf.transform().SetPosition({6, 2, 0});
  shelf.AddComponent<BoxCollider>().size = {4, 1, 4};
  GameObject& on_platform = AddBody(scene, "on platform", {0, 4, 0}, false);
  GameObject& on_shelf = AddBody(scene, "on shelf", {6, 4, 0}, false);
  scene.Begin();
  StepFrames(scene, 90);
  EXPECT_NEAR(on_platform.transform().position().y, 0.5f, kRestEps);
  EXPECT_NEAR(on_shelf.transform().position().y, 3.0f, kRestEps);
  ExpectNear(platform.transform().position(), {0, 2, 0}, 1e-6f);  // never moved by the steps
}

// A body that hits only the static world falls through a dynamic one onto the board, wherever
// it starts the step, and rays still meet it; one that hits bodies lands on the other.
TEST(RigidBody, ABodyThatHitsNoBodiesLandsOnlyOnStaticColliders) {
  for (const bool hits_bodies : {true, false}) {
    SCOPED_TRACE(hits_bodies);
    Scene scene;
    AddBoard(scene);
    AddBody(scene, "below", {0, 0.5f, 0}, false);
    GameObject& above = AddBody(scene, "above", {0, 3, 0}, true);
    BodyOf(above).hits_bodies = hits_bodies;
    scene.Begin();
    BodyOf(above).SetKinematic(false);
    StepFrames(scene, 90);
    EXPECT_NEAR(above.transform().position().y, hits_bodies ? 1.5f : 0.5f, kRestEps);
    const std::vector<RaycastHit> hits = CastDown(scene, 0, 0);
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(),
                            [&](const RaycastHit& hit) { return hit.game_object == &above; }));
    EXPECT_EQ(static_cast<RigidBody*>(BodyOf(above).Clone().get())->hits_bodies, hits_bodies);
  }
}

TEST(RigidBody, ANonSolidColliderTakesRaysButLetsBodiesThrough) {
  Scene scene;
  AddBoard(scene);
  GameObject& ghost = scene.CreateObject("ghost");
  ghost.transform().SetPosition({0, 2, 0});
  auto& shelf = ghost.AddComponent<BoxCollider>();
  shelf.size = {4, 1, 4};
  // Bodies ignore it from now on, so the box dropped from y = 4 ends on the board and not at y =
  // 3.
  shelf.set_solid(false);
  GameObject& falling = AddBody(scene, "falling", {0, 4, 0}, false);
  scene.Begin();
  StepFrames(scene, 90);
  EXPECT_NEAR(falling.transform().position().y, 0.5f, kRestEps);

  // Moved while bodies fall, it is still hit where it is now.
  ghost.transform().SetPosition({5, 2, 0});
  StepFrames(scene, 2);
  std::vector<RaycastHit> hits = CastDown(scene, 5, 0);
  // The ghost's top and the board. The fallen box lies at x = 0, out of this ray's way.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &ghost);
  EXPECT_NEAR(hits[0].point.y, 2.5f, 1e-3f);

  // Made solid again, it holds what falls on it; copies keep the setting.
  shelf.set_solid(true);
  GameObject& caught = AddBody(scene, "caught", {5, 4, 0}, false);
  StepFrames(scene, 90);
  EXPECT_NEAR(caught.transform().position().y, 3.0f, kRestEps);
  // Set to the value that isn't the default, so a clone that lost the setting would come out solid
  // and fail the check.
  shelf.set_solid(false);
  EXPECT_FALSE(static_cast<BoxCollider*>(shelf.Clone().get())->solid());
}

// A fallen rag doll lies on the board for a few seconds only: it must stop costing the steps
// well within them. One that meets no other bodies is pinned where it lies instead of asleep.
TEST(RigidBody, ABodyAtRestFallsAsleepWithinASecondAndWakesWhenPushed) {
  for (const bool hits_bodies : {true, false}) {
    SCOPED_TRACE(hits_bodies);
    Scene scene;
    AddBoard(scene);
    GameObject& box = AddBody(scene, "box", {0, 1.5f, 0}, false);
    BodyOf(box).hits_bodies = hits_bodies;
    scene.Begin();
    StepFrames(scene, 75);
    const glm::vec3 resting = box.transform().position();
    EXPECT_NEAR(resting.y, 0.5f, kRestEps);
    StepFrames(scene, 30);
    EXPECT_EQ(box.transform().position(), resting);
    EXPECT_EQ(BodyOf(box).velocity(), glm::vec3(0));

    BodyOf(box).AddForce({0, 0, 600});
    StepFrames(scene, 30);
    EXPECT_GT(box.transform().position().z, resting.z + 1);
    StepFrames(scene, 120);
    EXPECT_NEAR(box.transform().position().y, 0.5f, kRestEps) << "lands again";
  }
}

// The hips of a fallen doll lie still while its head still swings: the joint holds on, and the
// swinging part comes down and to rest beside them.
TEST(RigidBody, APartLyingStillStillHoldsThePartJoinedToIt) {
  Scene scene;
  AddBoard(scene);
  GameObject& base = AddBody(scene, "base", {0, 0.5f, 0}, false);
  GameObject& top = AddBody(scene, "top", {0, 1.5f, 0}, false);
  auto& joint = top.AddComponent<Joint>();
  joint.connected_body = &BodyOf(base);
  joint.anchor = {0, -0.5f, 0};
  for (GameObject* part : {&base, &top}) BodyOf(*part).hits_bodies = false;
  scene.Begin();
  StepFrames(scene, 10);
  BodyOf(top).AddForce({300, 0, 0});  // topples it
  StepFrames(scene, 240);
  EXPECT_TRUE(joint.connected());
  const glm::vec3 pivot_on_base = base.transform().TransformPoint({0, 0.5f, 0});
  ExpectNear(top.transform().TransformPoint(joint.anchor), pivot_on_base, 0.05f);
  EXPECT_LT(top.transform().position().y, 1.0f) << "came down";
  for (GameObject* part : {&base, &top}) {
    SCOPED_TRACE(part->name());
    EXPECT_EQ(BodyOf(*part).velocity(), glm::vec3(0)) << "at rest";
    EXPECT_GT(part->transform().position().y, 0.0f) << "on the board";
  }
}

// A doll part pinned at rest and then made kinematic is kinematic only: losing a joint later
// does not set it falling.
TEST(RigidBody, APinnedBodyTurnedKinematicStaysKinematicWhenAJointGoes) {
  Scene scene;
  GameObject& part = PinOnBoard(scene);
  BodyOf(part).SetKinematic(true);
  part.transform().SetPosition({0, 5, 0});
  GameObject& hanging = AddBody(scene, "hanging", {0, 3.5f, 0}, false);
  HangBelow(hanging, part);
  StepFrames(scene, 10);
  scene.Destroy(hanging);
  StepFrames(scene, 60);
  EXPECT_EQ(part.transform().position(), glm::vec3(0, 5, 0));
  const std::vector<RaycastHit> hits = CastDown(scene, 0, 0);
  EXPECT_EQ(std::count_if(hits.begin(), hits.end(),
                          [&](const RaycastHit& hit) { return hit.game_object == &part; }),
            1);
  EXPECT_NEAR(hits.front().point.y, 5.5f, 1e-3f) << "where it was put";
}

// Slow for a moment at the top of a throw, a body is not at rest: only lying on something is.
TEST(RigidBody, ABodyThrownUpDoesNotFallAsleepAtTheTopButLandsAndSleeps) {
  Scene scene;
  AddBoard(scene);
  GameObject& box = AddBody(scene, "box", {0, 0.5f, 0}, false);
  scene.Begin();
  StepFrames(scene, 30);
  BodyOf(box).AddForce({0, 1200, 0});  // 20 m/s up: about 1.4 s in the air
  float top = 0;
  for (int frame = 0; frame < 150; ++frame) {
    StepFrames(scene, 1);
    top = std::max(top, box.transform().position().y);
  }
  EXPECT_GT(top, 6.0f);
  EXPECT_NEAR(box.transform().position().y, 0.5f, kRestEps);
  EXPECT_EQ(BodyOf(box).velocity(), glm::vec3(0)) << "asleep on the board";
}

// A part that meets no bodies, still sliding on the board 0.6 s after its push, is pinned.
TEST(RigidBody, APartStillSlidingOnTheBoardSoonAfterItsPushIsPinnedWhereItIs) {
  Scene scene;
  GameObject& box = PinOnBoard(scene);
  BodyOf(box).AddForce({600, 0, 0});  // 10 m/s along the board: a slide of nearly two seconds
  StepFrames(scene, 30);
  EXPECT_GT(BodyOf(box).velocity().x, 5.0f) << "still sliding after half a second";
  StepFrames(scene, 10);
  EXPECT_EQ(BodyOf(box).velocity(), glm::vec3(0)) << "pinned";
  const glm::vec3 pinned = box.transform().position();
  EXPECT_NEAR(pinned.y, 0.5f, kRestEps);
  StepFrames(scene, 10);
  EXPECT_EQ(box.transform().position(), pinned);
}

// The parent's placement, the box's local position and the collider's offset together decide where
// the object ends up. The yaw is in degrees.
struct FallCase {
  const char* name;
  glm::vec3 parent_position;
  float parent_yaw;
  float parent_scale;
  glm::vec3 local_position;
  glm::vec3 center;
  glm::vec3 landed;  // world position of the object
};

TEST(RigidBody, SwitchedToDynamicItFallsOntoTheBoard) {
  // In the second case the box starts at y = 2 + 2 * 1.5 = 5 and is two units high, so it lands
  // with its centre at 1. In the third the collider's centre is 0.5 above the object, so the
  // object itself comes down to y = 0.
  const FallCase cases[] = {
      {"a root", {0, 0, 0}, 0, 1, {2, 5, 1}, {0, 0, 0}, {2, 0.5f, 1}},
      {"under a turned, scaled parent", {3, 2, 1}, 90, 2, {0, 1.5f, 0}, {0, 0, 0}, {3, 1, 1}},
      {"with an offset centre", {0, 0, 0}, 0, 1, {-2, 5, 0}, {0, 0.5f, 0}, {-2, 0, 0}},
  };
  for (const FallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    AddBoard(scene);
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetPosition(c.parent_position);
    parent.transform().SetEulerAngles({0, c.parent_yaw, 0});
    parent.transform().SetLocalScale(glm::vec3(c.parent_scale));
    GameObject& box = AddBody(scene, "box", {0, 0, 0}, true, {1, 1, 1}, &parent);
    // Set in local space, so the parent's turn and scale apply to it, unlike the world position
    // given to AddBody.
    box.transform().SetLocalPosition(c.local_position);
    box.GetComponent<BoxCollider>()->center = c.center;
    scene.Begin();
    const glm::vec3 start = box.transform().position();
    // Kept to show later that neither the switch to dynamic nor the landing changed the rotation,
    // including the one inherited from the parent.
    const glm::quat turn = box.transform().rotation();

    StepFrames(scene, 30);
    EXPECT_EQ(box.transform().position(), start);  // kinematic: stays where it is put

    BodyOf(box).SetKinematic(false);
    StepFrames(scene, 120);
    ExpectNear(box.transform().position(), c.landed, kRestEps);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(box.transform().rotation(), turn)), 1.0f, 1e-3f);  // flat
    EXPECT_LT(glm::length(BodyOf(box).velocity()), 0.05f);
  }
}

// A simulated pose is a world pose, but moving a parent's transform moves its children as well. If
// the child were written first, the parent's drop would then be added to the child's own, and the
// heights would drift apart.
TEST(RigidBody, ChildrenAreWrittenBackAfterTheirParents) {
  Scene scene;
  GameObject& parent = AddBody(scene, "parent", {0, 10, 0}, true);
  GameObject& child = AddBody(scene, "child", {3, 10, 0}, true, {1, 1, 1}, &parent);
  scene.Begin();
  // The child turns dynamic first, so it comes first in the simulation's own order.
  BodyOf(child).SetKinematic(false);
  BodyOf(parent).SetKinematic(false);
  StepFrames(scene, 20);
  // Both fall freely from rest: the same drop, unless the parent's move carried the child.
  EXPECT_LT(parent.transform().position().y, 9.5f);
  EXPECT_NEAR(child.transform().position().y, parent.transform().position().y, 1e-4f);
  EXPECT_NEAR(child.transform().position().x, 3.0f, 1e-4f);
}

// The last field still has to be multiplied by the fixed step. For the heavy case (0, 12, -8) / 4
// = (0, 3, -2), which at 1/60 second gives a velocity of about (0, 0.05, -0.033).
struct ForceCase {
  const char* name;
  float mass;
  std::vector<glm::vec3> forces;
  glm::vec3 velocity_per_step;  // sum of forces / mass
};

TEST(RigidBody, AddForceChangesVelocityByForceOverMassForOneFixedStep) {
  const ForceCase cases[] = {
      {"unit mass", 1, {{6, 0, 0}}, {6, 0, 0}},
      {"heavy", 4, {{0, 12, -8}}, {0, 3, -2}},
      {"forces add up", 0.5f, {{1, 0, 0}, {0, 0, 2}}, {2, 0, 4}},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    GameObject& box = AddBody(scene, "box", {0, 5, 0}, false);
    BodyOf(box).mass = c.mass;
    // Without gravity the forces are the only thing that can change the velocity.
    scene.Service<PhysicsWorld>().SetGravity({0, 0, 0});
    scene.Begin();
    auto& body = BodyOf(box);
    // Added one by one before the step, so several forces must add up and not replace each other.
    for (const glm::vec3& force : c.forces) body.AddForce(force);

    scene.Step(kFrame);
    const glm::vec3 expected = c.velocity_per_step * Time::fixed_delta_time();
    ExpectNear(body.velocity(), expected, 1e-5f);
    scene.Step(kFrame);  // the force was for one step only
    ExpectNear(body.velocity(), expected, 1e-5f);
  }
}

// Simulated every other fixed step: nothing moves in between, then the body moves by both steps'
// time, and a push changes its velocity as much as at every step.
TEST(RigidBody, SimulatedEveryOtherStepABodyMovesByBothStepsWithTheSamePush) {
  Scene scene;
  GameObject& box = AddBody(scene, "box", {0, 5, 0}, false);
  auto& world = scene.Service<PhysicsWorld>();
  world.SetGravity({0, 0, 0});
  world.SetStepsPerSimulation(2);
  scene.Begin();
  auto& body = BodyOf(box);
  body.AddForce({6, 0, 0});
  const float step = Time::fixed_delta_time();

  scene.Step(kFrame);
  EXPECT_EQ(body.velocity(), glm::vec3(0)) << "waits for the second step";
  EXPECT_EQ(box.transform().position(), glm::vec3(0, 5, 0));
  scene.Step(kFrame);
  ExpectNear(body.velocity(), {6 * step, 0, 0}, 1e-5f);
  ExpectNear(box.transform().position(), {6 * step * 2 * step, 5, 0}, 1e-6f);
  StepFrames(scene, 2);
  ExpectNear(box.transform().position(), {6 * step * 4 * step, 5, 0}, 1e-6f);
}

TEST(RigidBody, KinematicBodiesIgnoreForcesAndGravity) {
  Scene scene;
  GameObject& box = AddBody(scene, "box", {0, 5, 0}, true);
  AddBody(scene, "other", {9, 5, 0}, false);  // something dynamic, so steps run
  scene.Begin();
  BodyOf(box).AddForce({100, 0, 0});
  StepFrames(scene, 10);
  EXPECT_EQ(box.transform().position(), glm::vec3(0, 5, 0));

  // Nothing left over either when it turns dynamic.
  scene.Service<PhysicsWorld>().SetGravity({0, 0, 0});
  // With gravity off, any velocity after the switch could only come from the earlier force or from
  // gravity built up while kinematic, hence the exact zero.
  BodyOf(box).SetKinematic(false);
  StepFrames(scene, 1);
  EXPECT_EQ(BodyOf(box).velocity(), glm::vec3(0));
}

TEST(RigidBody, AJointHoldsAHangingBodyUntilItsPartnerGoes) {
  Scene scene;
  AddBoard(scene);
  GameObject& anchor = AddBody(scene, "anchor", {0, 6, 0}, true);
  GameObject& bob = AddBody(scene, "bob", {0, 4.5f, 0}, false);
  Joint& joint = HangBelow(bob, anchor);
  GameObject& loose = AddBody(scene, "loose", {5, 4.5f, 0}, false);  // same, without a joint
  scene.Begin();
  // Sets the bob swinging, so the joint has to hold a moving body and not just one hanging
  // straight down.
  BodyOf(bob).AddForce({150, 0, 0});

  StepFrames(scene, 120);
  EXPECT_TRUE(joint.connected());
  // However far the bob has swung or turned, its pivot must stay at the anchor's bottom face, 6 -
  // 0.5 = 5.5.
  ExpectNear(bob.transform().TransformPoint(joint.anchor), {0, 5.5f, 0}, 0.02f);
  // The centre is one unit from the pivot and so can't get much below 4.5 while the joint holds.
  EXPECT_GT(bob.transform().position().y, 4.0f);  // hangs
  EXPECT_NEAR(loose.transform().position().y, 0.5f, kRestEps);

  // Removing the partner must release the joint and leave the bob free to fall, not keep it
  // hanging from a body that is gone.
  scene.Destroy(anchor);
  scene.Step(kFrame);
  EXPECT_FALSE(joint.connected());
  StepFrames(scene, 120);
  EXPECT_NEAR(bob.transform().position().y, 0.5f, kRestEps);
}

TEST(RigidBody, AJointConnectsOnlyWhileSomethingCanMove) {
  Scene scene;
  GameObject& a = AddBody(scene, "a", {0, 6, 0}, true);
  GameObject& b = AddBody(scene, "b", {0, 4.5f, 0}, true);
  Joint& joint = HangBelow(b, a);
  GameObject& unbound = AddBody(scene, "unbound", {5, 5, 0}, false);
  Joint& late = unbound.AddComponent<Joint>();  // no partner: nothing to do, nothing to break
  scene.Begin();
  StepFrames(scene, 2);
  EXPECT_FALSE(joint.connected());  // two kinematic bodies

  BodyOf(b).SetKinematic(false);
  StepFrames(scene, 1);
  EXPECT_TRUE(joint.connected());

  joint.set_enabled(false);
  EXPECT_FALSE(joint.connected());
  BodyOf(a).set_enabled(false);
  joint.set_enabled(true);
  StepFrames(scene, 1);
  EXPECT_FALSE(joint.connected());
  BodyOf(a).set_enabled(true);
  StepFrames(scene, 1);
  EXPECT_TRUE(joint.connected());

  // A partner given while nothing else changes is joined at the next step.
  EXPECT_FALSE(late.connected());
  late.connected_body = &BodyOf(a);
  StepFrames(scene, 1);
  EXPECT_TRUE(late.connected());
}

TEST(RigidBody, TemplateInstancesGetBodiesAndJointsOfTheirOwn) {
  Scene scene;
  AddBoard(scene);
  GameObject& doll = scene.CreateTemplate("doll");
  GameObject& anchor = AddBody(scene, "anchor", {0, 6, 0}, true, {1, 1, 1}, &doll);
  GameObject& bob = AddBody(scene, "bob", {0, 4.5f, 0}, false, {1, 1, 1}, &doll);
  BodyOf(bob).mass = 3;
  // The joint refers to the template's own anchor, so instantiating has to redirect that reference
  // inside each copy.
  HangBelow(bob, anchor);
  scene.Begin();
  // A template's bodies stay out of the simulation, so the count of 4 below is two for each
  // instance.
  EXPECT_EQ(scene.Service<PhysicsWorld>().body_count(), 0);

  GameObject& first = scene.Instantiate(doll, {-4, 0, 0}, glm::quat(1, 0, 0, 0));
  GameObject& second = scene.Instantiate(doll, {4, 0, 0}, glm::quat(1, 0, 0, 0));
  StepFrames(scene, 60);
  EXPECT_EQ(scene.Service<PhysicsWorld>().body_count(), 4);
  for (GameObject* copy : {&first, &second}) {
    GameObject& copy_bob = copy->transform().Find("bob")->game_object();
    EXPECT_EQ(BodyOf(copy_bob).mass, 3.0f);
    EXPECT_FALSE(BodyOf(copy_bob).is_kinematic());
    const Joint& joint = *copy_bob.GetComponent<Joint>();
    EXPECT_TRUE(joint.connected());
    // A reference copied as it stands would still lead to the template's anchor, or both copies
    // could share one. Each joint has to end at the anchor beside it.
    EXPECT_EQ(&joint.connected_body->game_object(),
              &copy->transform().Find("anchor")->game_object());
    // With no push, the bob hangs straight below its pivot and keeps its place 4.5 above the
    // instance's origin.
    ExpectNear(copy_bob.transform().position(),
               copy->transform().position() + glm::vec3(0, 4.5f, 0), 0.02f);
  }
}

TEST(RigidBody, ABodyIsInTheSimulationOnlyWithItsCollider) {
  // Declared before the scene so that it is already listening when Begin reports the lack of a
  // collider.
  LogCapture log;
  Scene scene;
  GameObject& bare = scene.CreateObject("bare");
  bare.transform().SetPosition({0, 5, 0});
  auto& body = bare.AddComponent<RigidBody>();
  scene.Begin();
  EXPECT_TRUE(log.Contains("RigidBody on \"bare\" needs a Collider"));
  auto& world = scene.Service<PhysicsWorld>();
  StepFrames(scene, 10);
  EXPECT_EQ(world.body_count(), 0);
  EXPECT_EQ(bare.transform().position(), glm::vec3(0, 5, 0));
  // Gravity must not build up speed in a body that isn't simulated, or it would shoot off once the
  // collider arrives.
  EXPECT_EQ(body.velocity(), glm::vec3(0));

  auto& collider = bare.AddComponent<BoxCollider>();
  // Adding the collider is enough to bring the body in, before any step.
  EXPECT_EQ(world.body_count(), 1);
  StepFrames(scene, 10);
  EXPECT_LT(bare.transform().position().y, 5.0f);

  // Without its collider the body leaves; the collider alone is a plain static shape again.
  collider.set_enabled(false);
  EXPECT_EQ(world.body_count(), 0);
  EXPECT_TRUE(CastDown(scene, 0, 0).empty());
  // The body goes off before the collider comes back, so the collider returns as a static shape:
  // rays hit it, but it doesn't fall.
  body.set_enabled(false);
  collider.set_enabled(true);
  const float y = bare.transform().position().y;
  StepFrames(scene, 10);
  EXPECT_EQ(bare.transform().position().y, y);
  EXPECT_EQ(CastDown(scene, 0, 0).size(), 1u);
  // The static shape must give way to the body's. If both stayed, the ray would report the object
  // twice.
  body.set_enabled(true);
  EXPECT_EQ(CastDown(scene, 0, 0).size(), 1u);
  StepFrames(scene, 10);
  EXPECT_LT(bare.transform().position().y, y);
}

// Hips, chest and head joined at the waist and the neck, kinematic until pushed over.
struct Doll {
  // Ordered from the bottom up. The scene owns the objects, so the pointers are good only as long
  // as it lives.
  std::vector<GameObject*> parts;
  std::vector<glm::vec3> pivots;  // each joint's pivot, local to the part it hangs on
};

Doll BuildDoll(Scene& scene) {
  AddBoard(scene);
  GameObject& figure = scene.CreateObject("figure");
  // Placed off the origin and turned, so mixing up local and world space would show in the pivots.
  figure.transform().SetPosition({1, 0, 2});
  figure.transform().SetEulerAngles({0, 30, 0});
  // Heights and sizes are chosen so that the parts touch: the hips end at 1 + 0.3 = 1.3, where the
  // chest starts, and the chest ends at 1.8 + 0.5 = 2.3, where the head starts.
  const struct {
    const char* name;
    float y;
    glm::vec3 size;
    float mass;
  } parts[] = {{"hips", 1, {1, 0.6f, 0.6f}, 3},
               {"chest", 1.8f, {1.2f, 1, 0.6f}, 4},
               {"head", 2.6f, {0.6f, 0.6f, 0.6f}, 1}};
  Doll doll;
  for (const auto& part : parts) {
    GameObject& bone = AddBody(scene, part.name, {0, 0, 0}, true, part.size, &figure);
    bone.transform().SetLocalPosition({0, part.y, 0});
    BodyOf(bone).mass = part.mass;
    // The hips come first and have nothing below them, so there is one pivot fewer than there are
    // parts.
    if (!doll.parts.empty()) {
      auto& joint = bone.AddComponent<Joint>();
      joint.connected_body = &BodyOf(*doll.parts.back());
      joint.anchor = {0, -part.size.y * 0.5f, 0};
      // The same point as the anchor, but as the lower part sees it: the waist is (0, -0.5, 0) for
      // the chest and (0, 0.3, 0) for the hips. FallOver uses the two to measure whether the joint
      // has come apart.
      doll.pivots.push_back(doll.parts.back()->transform().InverseTransformPoint(
          bone.transform().TransformPoint(joint.anchor)));
    }
    // Added only after the joint is made, because until then the last entry has to be the part
    // below.
    doll.parts.push_back(&bone);
  }
  return doll;
}

// The comparison is exact in every component, with no tolerance.
struct Pose {
  glm::vec3 position;
  glm::quat rotation;
  bool operator==(const Pose&) const = default;
};

// Builds a new scene for each call, so nothing carries over from one run to the next. The poses
// are copied out because the scene ends with the function.
std::vector<Pose> FallOver(glm::vec3 push) {
  Scene scene;
  Doll doll = BuildDoll(scene);
  StepFrames(scene, 5);
  for (GameObject* part : doll.parts) {
    // Must come before the force, which a kinematic body would ignore. The same force on unequal
    // masses pushes the light head hardest: before the joints act, 900 / 60 is a speed change of
    // 15 for the head but 3.75 for the chest.
    BodyOf(*part).SetKinematic(false);
    BodyOf(*part).AddForce(push);
  }
  StepFrames(scene, 150);
  std::vector<Pose> poses;
  for (GameObject* part : doll.parts) {
    poses.push_back({part->transform().position(), part->transform().rotation()});
  }
  // Still joined after the fall: each pivot is one point in both parts.
  for (std::size_t i = 1; i < doll.parts.size(); ++i) {
    const Joint& joint = *doll.parts[i]->GetComponent<Joint>();
    EXPECT_TRUE(joint.connected());
    const glm::vec3 pivot = doll.parts[i]->transform().TransformPoint(joint.anchor);
    // Pivot i - 1 is stored in the space of part i - 1, the lower side of joint i.
    const glm::vec3 below = doll.parts[i - 1]->transform().TransformPoint(doll.pivots[i - 1]);
    EXPECT_LT(glm::distance(pivot, below), 0.03f) << doll.parts[i]->name();
  }
  return poses;
}

TEST(RigidBody, TheSameFallTwiceEndsInTheSamePoses) {
  const glm::vec3 push{900, 0, 500};
  const std::vector<Pose> first = FallOver(push);
  const std::vector<Pose> second = FallOver(push);
  // Compared bit for bit: the simulation must be repeatable, not merely similar.
  EXPECT_TRUE(first == second);
  // Upright, the centres are at 1, 1.8 and 2.6, so each part has to end lower than the hips stood.
  for (const Pose& pose : first) EXPECT_LT(pose.position.y, 1.0f);  // it fell

  // Guards the equality above: it would also hold if the push had no effect on the poses.
  const std::vector<Pose> other = FallOver({-900, 0, 0});
  EXPECT_FALSE(first == other);
}

}  // namespace

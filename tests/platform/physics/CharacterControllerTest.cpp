/*
 * Moves upright capsules among each other and checks where they stop, how they slide, which flags
 * Move returns and which controllers it reports to listeners. Scenes are built from fighters with
 * a CharacterController and begun before the first Move. Most expected positions follow from one
 * rule: two capsules touch when their centres are as far apart, seen from above, as their radii
 * added up, which is 1.0 for the default fighters here. The later tests change who takes part, by
 * disabling, destroying, moving by hand or instantiating.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::physics::CharacterController;
using platform::physics::CollisionFlags;
using platform::physics::HasAny;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

GameObject& AddFighter(Scene& scene, std::string name, glm::vec3 position, float radius = 0.5f) {
  GameObject& object = scene.CreateObject(std::move(name));
  object.transform().SetPosition(position);
  object.AddComponent<CharacterController>().radius = radius;
  return object;
}

// The object must have a controller, since the pointer is dereferenced unchecked.
CharacterController& ControllerOf(GameObject& object) {
  return *object.GetComponent<CharacterController>();
}

// Leaves y out, because upright capsules on the same level touch by their distance in x and z
// alone.
float FlatDistance(const GameObject& a, const GameObject& b) {
  const glm::vec3 d = a.transform().position() - b.transform().position();
  return std::sqrt(d.x * d.x + d.z * d.z);
}

// Names of the controllers a mover reports, in order.
struct Contacts {
  // Grows with each hit and is not emptied by a new Move, so tests clear it before a move they
  // want to look at alone.
  std::vector<std::string> names;
  void OnHit(CharacterController& other) { names.push_back(other.game_object().name()); }
};

struct StopCase {
  const char* name;
  std::vector<glm::vec3> others;  // radius 0.5 each
  glm::vec3 start;
  glm::vec3 motion;
  glm::vec3 end;
  bool sides;
};

TEST(CharacterController, StopsAtTheFirstCapsuleInTheWay) {
  // Where the mover sticks between capsules at x = -0.9 and 0.9: touching means a distance of 1.0
  // from both, so z = -sqrt(1 - 0.81), about -0.436.
  const float wedge_z = -std::sqrt(1.0f - 0.9f * 0.9f);
  // A head-on mover ends at z = -1, the two radii of 0.5 short of the obstacle. The gap between
  // centres at x = -1.1 and 1.1 lets it through because 1.1 is more than 1.0, and 1.2 passes
  // beside for the same reason. Starting 0.5 apart, it may move out but gets no closer. In the
  // last two cases the extreme obstacle must not hide the ordinary one at the origin, which still
  // stops the mover at -1.
  const StopCase cases[] = {
      {"head on", {{0, 0, 0}}, {0, 0, -3}, {0, 0, 5}, {0, 0, -1}, true},
      {"the nearest of two", {{0, 0, 4}, {0, 0, 0}}, {0, 0, -3}, {0, 0, 10}, {0, 0, -1}, true},
      {"a long move does not pass through",
       {{0, 0, 0}},
       {0, 0, -50},
       {0, 0, 100},
       {0, 0, -1},
       true},
      {"a gap narrower than the mover",
       {{-0.9f, 0, 0}, {0.9f, 0, 0}},
       {0, 0, -3},
       {0, 0, 5},
       {0, 0, wedge_z},
       true},
      {"a gap wider than the mover",
       {{-1.1f, 0, 0}, {1.1f, 0, 0}},
       {0, 0, -3},
       {0, 0, 5},
       {0, 0, 2},
       false},
      {"moving away from a touching one", {{0, 0, 0}}, {0, 0, -1}, {0, 0, -2}, {0, 0, -3}, false},
      {"passing beside", {{0, 0, 0}}, {1.2f, 0, -3}, {0, 0, 6}, {1.2f, 0, 3}, false},
      {"overlapping: leaving is free", {{0, 0, 0}}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, false},
      {"overlapping: no deeper", {{0, 0, 0}}, {0.5f, 0, 0}, {-0.3f, 0, 0}, {0.5f, 0, 0}, true},
      {"with one far out of any cell",
       {{1e30f, 0, 0}, {0, 0, 0}},
       {0, 0, -3},
       {0, 0, 5},
       {0, 0, -1},
       true},
      {"with one placed nowhere",
       {{NAN, 0, 0}, {0, 0, 0}},
       {0, 0, -3},
       {0, 0, 5},
       {0, 0, -1},
       true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    for (std::size_t i = 0; i < c.others.size(); ++i) {
      AddFighter(scene, "other " + std::to_string(i), c.others[i]);
    }
    GameObject& mover = AddFighter(scene, "mover", c.start);
    scene.Begin();
    const CollisionFlags flags = ControllerOf(mover).Move(c.motion);
    const glm::vec3 end = mover.transform().position();
    EXPECT_NEAR(end.x, c.end.x, 1e-3f);
    EXPECT_NEAR(end.z, c.end.z, 1e-3f);
    EXPECT_EQ(HasAny(flags, CollisionFlags::kSides), c.sides);
  }
}

// A capsule's place and size come from the transform's scale and the controller's center as well
// as from the object's position.
TEST(CharacterController, CapsulesFollowTheirObjectsScaleAndCenter) {
  Scene scene;
  GameObject& big = AddFighter(scene, "big", {0, 0, 0});
  big.transform().SetLocalScale({1, 1, 3});  // the wider of x and z counts
  GameObject& offset = AddFighter(scene, "offset", {10, 0, 0});
  ControllerOf(offset).center = {0, 1, 2};
  GameObject& mover = AddFighter(scene, "mover", {0, 0, -5});
  scene.Begin();

  ControllerOf(mover).Move({0, 0, 5});
  // The scaled radius is 0.5 * 3 = 1.5, and with the mover's 0.5 that makes 2.
  EXPECT_NEAR(mover.transform().position().z, -2.0f, 1e-3f);

  // Placed by hand, the mover starts its next Move from the new place without a step in between.
  mover.transform().SetPosition({10, 0, -5});
  ControllerOf(mover).Move({0, 0, 10});
  // The center offset puts the other capsule at z = 2, so contact comes at 2 - 1 = 1.
  EXPECT_NEAR(mover.transform().position().z, 1.0f, 1e-3f);
}

TEST(CharacterController, SlidesRoundACapsuleToReachWhatIsBehindIt) {
  Scene scene;
  GameObject& standing = AddFighter(scene, "standing", {0, 0, 0});
  GameObject& mover = AddFighter(scene, "mover", {0.2f, 0, -3});
  scene.Begin();
  auto& controller = ControllerOf(mover);

  // Blocked, the rest of the motion goes along the obstacle, away from the side it came in on.
  controller.Move({0, 0, 4});
  const glm::vec3 after_slide = mover.transform().position();
  EXPECT_GT(after_slide.x, 0.3f);
  // First contact is at x = 0.2, z = -sqrt(1 - 0.04), about -0.98. Being beyond it on both axes
  // shows that the motion went on after the hit.
  EXPECT_GT(after_slide.z, -0.98f);
  EXPECT_GE(FlatDistance(mover, standing), 1.0f);

  // Walking at a target behind the obstacle, a step at a time, as fighters do.
  const glm::vec3 target{0, 0, 3};
  // The limit of 200 steps makes a mover that gets stuck fail the last check instead of looping
  // forever.
  for (int step = 0; step < 200; ++step) {
    const glm::vec3 to_target = target - mover.transform().position();
    // Stopping here also keeps normalize away from a vector of zero length, which has no
    // direction.
    if (glm::length(to_target) < 0.05f) break;
    controller.Move(glm::normalize(to_target) * 0.05f);
    // There is no tolerance here: rounding in Move may leave a sliver of space but no overlap.
    ASSERT_GE(FlatDistance(mover, standing), 1.0f) << "step " << step;
  }
  EXPECT_LT(glm::distance(mover.transform().position(), target), 0.05f);
}

// A small crowd is looked over as a flat list, a large one through the grid: both must hold.
TEST(CharacterController, ACrowdNeverEndsUpOverlapping) {
  // A small crowd, one filling the flat list to its last place, and one filed in the grid.
  for (const int size : {30, 64, 90}) {
    SCOPED_TRACE(size);
    Scene scene;
    std::vector<GameObject*> crowd;
    // Gives rows of 6, 12 and 18 fighters for the three sizes.
    const int row = size / 5;
    for (int i = 0; i < size; ++i) {
      const glm::vec3 place{static_cast<float>(i % row) * 1.2f, 0,
                            static_cast<float>(i / row) * 1.2f};
      // Radii run from 0.40 to 0.48, so two neighbours need at most 0.96 of the 1.2 between them.
      // The crowd must start free of overlap, because Move does not push apart those that already
      // overlap.
      crowd.push_back(&AddFighter(scene, std::to_string(i), place, 0.4f + 0.02f * (i % 5)));
    }
    scene.Begin();

    // The fixed seed repeats the same moves on each run, so a failing move number can be found
    // again.
    std::minstd_rand random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, size - 1);
    // Half a row's width in x, and the third row in z.
    const glm::vec3 middle{0.6f * static_cast<float>(row), 0, 2.4f};
    for (int move = 0; move < 3000; ++move) {
      GameObject& mover = *crowd[static_cast<std::size_t>(pick(random))];
      // Mostly steps towards the middle, so the crowd packs; now and then a long dash.
      const glm::vec3 to_middle = middle - mover.transform().position();
      const float reach = move % 50 == 0 ? 8.0f : 0.15f;
      const glm::vec3 motion = glm::vec3(unit(random), 0, unit(random)) * reach + to_middle * 0.05f;
      ControllerOf(mover).Move(motion);
      // One fighter moves per turn, so checking it against the others is enough to find a new
      // overlap.
      for (GameObject* other : crowd) {
        if (other == &mover || !ControllerOf(*other).enabled()) continue;
        if (!ControllerOf(mover).enabled()) break;  // fallen: neither moves nor blocks
        const float touching = ControllerOf(mover).radius + ControllerOf(*other).radius;
        ASSERT_GE(FlatDistance(mover, *other), touching)
            << "move " << move << ": "
            << "fighter " << mover.name() << " into " << other->name();
      }
      // A death now and then: the rest are filed anew.
      if (move % 500 == 499)
        ControllerOf(*crowd[static_cast<std::size_t>(move / 500)]).set_enabled(false);
    }
  }
}

// Here end_y is the height of the object, not of the capsule's bottom, which lies at y + scale *
// (center.y - height / 2) unless the capsule is shorter than it is wide.
struct GroundCase {
  const char* name;
  float start_y;
  glm::vec3 motion;
  glm::vec3 scale;
  glm::vec3 center;
  float height;
  float end_y;
  bool below;
};

TEST(CharacterController, TheCapsulesBottomStopsAtTheBoard) {
  // With the centre at the feet and height 2, the bottom is 1 below the object, so it comes to
  // rest at y = 1. Scaled by 2 with center 1, the bottom is at 2 * (1 - 1) = 0 and the object
  // rests at 0. A height of 0.5 is less than the width of 1, so the radius counts and it rests at
  // 0.5. The last case starts below 0 and is lifted to it by a purely sideways move.
  const GroundCase cases[] = {
      {"falling onto the board", 0.5f, {0, -2, 0}, {1, 1, 1}, {0, 1, 0}, 2, 0, true},
      {"standing on it", 0, {0, -0.1f, 0}, {1, 1, 1}, {0, 1, 0}, 2, 0, true},
      {"lifting off", 0, {0, 0.5f, 0}, {1, 1, 1}, {0, 1, 0}, 2, 0.5f, false},
      {"in the air", 3, {0, -1, 0}, {1, 1, 1}, {0, 1, 0}, 2, 2, false},
      {"centre at the feet", 3, {0, -5, 0}, {1, 1, 1}, {0, 0, 0}, 2, 1, true},
      {"scaled up", 1, {0, -5, 0}, {2, 2, 2}, {0, 1, 0}, 2, 0, true},
      {"shorter than wide is a sphere", 3, {0, -5, 0}, {1, 1, 1}, {0, 0, 0}, 0.5f, 0.5f, true},
      {"placed under the board", -1, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, 2, 0, true},
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene holds no board object: Move itself keeps the capsule above y = 0.
    Scene scene;
    GameObject& mover = AddFighter(scene, "mover", {0, c.start_y, 0});
    mover.transform().SetLocalScale(c.scale);
    auto& controller = ControllerOf(mover);
    controller.center = c.center;
    controller.height = c.height;
    scene.Begin();
    const CollisionFlags flags = controller.Move(c.motion);
    EXPECT_NEAR(mover.transform().position().y, c.end_y, 1e-5f);
    EXPECT_EQ(HasAny(flags, CollisionFlags::kBelow), c.below);
    // Meeting the floor must not look like running into another fighter.
    EXPECT_FALSE(HasAny(flags, CollisionFlags::kSides));
  }
}

TEST(CharacterController, ReportsEachTouchedControllerOncePerMoveInOrder) {
  Scene scene;
  // Too close for the mover to pass between: it hits "first" and slides along it into
  // "second". "beside" is passed at a distance.
  AddFighter(scene, "second", {1.5f, 0, -1.2f});
  AddFighter(scene, "first", {0, 0, 0});
  AddFighter(scene, "beside", {-3, 0, 0});
  GameObject& mover = AddFighter(scene, "mover", {0.2f, 0, -3});
  scene.Begin();
  Contacts contacts;
  auto& controller = ControllerOf(mover);
  controller.on_controller_hit().Add(&contacts, &Contacts::OnHit);

  controller.Move({0, 0, 6});
  // Since "second" was added before "first", this order can come only from the path of the move.
  EXPECT_EQ(contacts.names, (std::vector<std::string>{"first", "second"}));

  // Pressing on: every move reports both again, once each.
  for (int i = 0; i < 3; ++i) {
    contacts.names.clear();
    controller.Move({0, 0, 0.05f});
    // Sorted because this part checks who is reported and how often, not the order.
    std::sort(contacts.names.begin(), contacts.names.end());
    EXPECT_EQ(contacts.names, (std::vector<std::string>{"first", "second"})) << "press " << i;
  }
  // Wedged where it touches both.
  EXPECT_NEAR(mover.transform().position().x, 0.576f, 1e-3f);
  // This point is 1.0 from both centres: 0.576² + 0.818² and 0.924² + 0.382² both come to about 1.
  EXPECT_NEAR(mover.transform().position().z, -0.818f, 1e-3f);

  // Walking away touches nothing.
  contacts.names.clear();
  // This direction leads away from both capsules at once, so neither counts as touched although
  // the move starts in contact.
  const CollisionFlags flags = controller.Move({-1, 0, -1.3f});
  EXPECT_TRUE(contacts.names.empty());
  EXPECT_FALSE(HasAny(flags, CollisionFlags::kSides));
}

TEST(CharacterController, StandingStillAgainstAnotherStillReportsIt) {
  Scene scene;
  AddFighter(scene, "standing", {0, 0, 0});
  GameObject& mover = AddFighter(scene, "mover", {0, 0, -3});
  scene.Begin();
  Contacts contacts;
  auto& controller = ControllerOf(mover);
  controller.on_controller_hit().Add(&contacts, &Contacts::OnHit);
  controller.Move({0, 0, 5});
  contacts.names.clear();

  // Zero motion still looks for contacts, so a fighter pressed against another keeps being told of
  // it.
  const CollisionFlags flags = controller.Move({0, 0, 0});
  EXPECT_EQ(contacts.names, std::vector<std::string>{"standing"});
  EXPECT_TRUE(HasAny(flags, CollisionFlags::kSides));
}

TEST(CharacterController, TouchesAreReportedInTheOrderTheControllersWereEnabled) {
  Scene scene;
  // All four touch the mover at once, each from another side (and another cell).
  AddFighter(scene, "a", {1, 0, 0});
  AddFighter(scene, "b", {0, 0, -1});
  GameObject& c = AddFighter(scene, "c", {-1, 0, 0});
  AddFighter(scene, "d", {0, 0, 1});
  GameObject& mover = AddFighter(scene, "mover", {0, 0, 0});
  scene.Begin();
  Contacts contacts;
  ControllerOf(mover).on_controller_hit().Add(&contacts, &Contacts::OnHit);

  ControllerOf(mover).Move({0, 0, 0});
  // All four are at distance 1.0 and no motion ranks them, so the order of enabling decides.
  EXPECT_EQ(contacts.names, (std::vector<std::string>{"a", "b", "c", "d"}));

  // Enabled again, it comes last.
  ControllerOf(c).set_enabled(false);
  ControllerOf(c).set_enabled(true);
  contacts.names.clear();
  ControllerOf(mover).Move({0, 0, 0});
  EXPECT_EQ(contacts.names, (std::vector<std::string>{"a", "b", "d", "c"}));
}

TEST(CharacterController, AControllerPlacedByHandBlocksWhereItIsFromTheNextFrame) {
  Scene scene;
  GameObject& standing = AddFighter(scene, "standing", {20, 0, 0});
  GameObject& mover = AddFighter(scene, "mover", {0, 0, -3});
  // Out of the mover's reach at z = 50, these just add to the controllers that have to be looked
  // over.
  for (int i = 0; i < 60; ++i) AddFighter(scene, "far", {2.0f * static_cast<float>(i), 0, 50});
  scene.Begin();
  ControllerOf(mover).Move({0, 0, 0.5f});  // the crowd has been looked at where it was

  standing.transform().SetPosition({0, 0, 0});
  standing.transform().SetLocalScale(glm::vec3(2));  // and grown: radius 1
  // A change made by hand to another controller's transform is relied on only after a step, unlike
  // the mover's own position, which Move reads at once.
  scene.Step(kFrame);
  // Sixty steps add up to 3, enough to get from -2.5 to 0.5 if nothing were in the way. Contact is
  // at 1 + 0.5 = 1.5.
  for (int step = 0; step < 60; ++step) ControllerOf(mover).Move({0, 0, 0.05f});
  EXPECT_NEAR(mover.transform().position().z, -1.5f, 1e-3f);

  // Walking a long way round it through many cells, it never steps into it.
  for (int step = 0; step < 400; ++step) {
    // 400 steps of 0.02 make 8 radians, more than a full turn.
    const float angle = 0.02f * static_cast<float>(step);
    // A circle 0.1 outside contact, beginning at z = -1.6 close to where the mover was stopped.
    const glm::vec3 there{1.6f * std::sin(angle), 0, -1.6f * std::cos(angle)};
    ControllerOf(mover).Move(there - mover.transform().position());
    ASSERT_GE(FlatDistance(mover, standing), 1.5f - 1e-4f) << "step " << step;
  }
}

TEST(CharacterController, DisabledInactiveAndDestroyedControllersNeitherBlockNorReport) {
  const struct {
    const char* name;
    // Takes the object out of play after Begin. No step follows before the mover's Move, so the
    // change has to count at once.
    void (*leave)(Scene&, GameObject&);
  } cases[] = {
      {"controller disabled", [](Scene&, GameObject& o) { ControllerOf(o).set_enabled(false); }},
      {"object inactive", [](Scene&, GameObject& o) { o.SetActive(false); }},
      {"parent inactive",
       [](Scene& s, GameObject& o) {
         // The object's own active flag is left alone; it goes inactive through its parent.
         GameObject& parent = s.CreateObject("parent");
         o.transform().SetParent(&parent.transform());
         parent.SetActive(false);
       }},
      {"object destroyed this frame", [](Scene& s, GameObject& o) { s.Destroy(o); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    GameObject& gone = AddFighter(scene, "gone", {0, 0, 0});
    GameObject& mover = AddFighter(scene, "mover", {0, 0, -3});
    scene.Begin();
    Contacts contacts;
    ControllerOf(mover).on_controller_hit().Add(&contacts, &Contacts::OnHit);
    c.leave(scene, gone);

    ControllerOf(mover).Move({0, 0, 6});
    // The full 6 units from -3, straight through the place where the other stood.
    EXPECT_NEAR(mover.transform().position().z, 3.0f, 1e-5f);
    EXPECT_TRUE(contacts.names.empty());
  }
}

TEST(CharacterController, ADisabledMoverStaysAndComesBackWhenEnabled) {
  Scene scene;
  AddFighter(scene, "standing", {0, 0, 0});
  GameObject& mover = AddFighter(scene, "mover", {0, 0, -3});
  scene.Begin();
  auto& controller = ControllerOf(mover);
  Contacts contacts;
  controller.on_controller_hit().Add(&contacts, &Contacts::OnHit);

  controller.set_enabled(false);
  EXPECT_EQ(controller.Move({0, 0, 5}), CollisionFlags::kNone);
  // Compared exactly, since a disabled Move must not write even a rounded position.
  EXPECT_EQ(mover.transform().position(), glm::vec3(0, 0, -3));

  controller.set_enabled(true);
  controller.Move({0, 0, 5});
  EXPECT_NEAR(mover.transform().position().z, -1.0f, 1e-3f);
  // The list was not cleared, so a single name also shows that the disabled Move reported nothing.
  EXPECT_EQ(contacts.names, std::vector<std::string>{"standing"});
}

TEST(CharacterController, InstancesOfATemplateCarryItsSettingsNotItsListeners) {
  Scene scene;
  GameObject& original = scene.CreateTemplate("fighter");
  auto& template_controller = original.AddComponent<CharacterController>();
  template_controller.radius = 1.0f;
  template_controller.center = {0, 2, 0};
  Contacts template_contacts;
  template_controller.on_controller_hit().Add(&template_contacts, &Contacts::OnHit);
  scene.Begin();

  GameObject& a = scene.Instantiate(original, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  GameObject& b = scene.Instantiate(original, {0, 0, -5}, glm::quat(1, 0, 0, 0));
  b.set_name("b");
  auto& controller_b = ControllerOf(b);
  EXPECT_EQ(controller_b.radius, 1.0f);
  EXPECT_EQ(controller_b.center, glm::vec3(0, 2, 0));
  Contacts contacts;
  controller_b.on_controller_hit().Add(&contacts, &Contacts::OnHit);

  controller_b.Move({0, -1, 5});
  // Both instances carry the template's radius of 1, so they touch at a distance of 2. The drop in
  // y is carried out in full by the same Move.
  EXPECT_NEAR(b.transform().position().z, -2.0f, 1e-3f);
  EXPECT_NEAR(b.transform().position().y, -1.0f, 1e-5f);  // bottom at 2 - 1 - 1 = 0
  EXPECT_EQ(contacts.names.size(), 1u);
  EXPECT_TRUE(template_contacts.names.empty());

  contacts.names.clear();
  ControllerOf(a).Move({0, 0, -1});  // a's own listeners: none
  // Here a runs into b, which is 2 away, but b's listener hears nothing: hits go to the listeners
  // of the controller that moves.
  EXPECT_TRUE(contacts.names.empty());
  EXPECT_NEAR(a.transform().position().z, 0.0f, 1e-3f);
  scene.Step(kFrame);
}

}  // namespace

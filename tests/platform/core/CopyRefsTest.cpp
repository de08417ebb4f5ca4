#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;
using platform::core::Transform;

namespace {

class Marker : public Behaviour<Marker> {};

// References the way game components hold them: plain fields, inside a nested struct, in a
// vector, to its own tree and to objects outside it.
class Holder : public Behaviour<Holder> {
 public:
  struct Part {
    std::string name;
    ObjRef<Transform> where;
    ObjRef<Marker> marker;
  };

  ObjRef<GameObject> head;
  ObjRef<Holder> self;
  Part part;
  std::vector<ObjRef<GameObject>> limbs;
  ObjRef<GameObject> outside;
  ObjRef<Marker> outside_marker;
  ObjRef<GameObject> gone;
};

// Builds its copy's list one push at a time, so the copy's references move while the tree is
// copied and temporaries come and go, and assigns its anchor in the body, twice.
class Grower : public Behaviour<Grower> {
 public:
  Grower() = default;
  Grower(const Grower& other) : Behaviour(other) {
    for (const ObjRef<GameObject>& ref : other.refs) {
      ObjRef<GameObject> temporary = ref;
      refs.push_back(temporary);
    }
    anchor = other.refs.front();
    anchor = other.anchor;
  }
  std::vector<ObjRef<GameObject>> refs;
  ObjRef<GameObject> anchor;
};

class CopyRefs : public testing::Test {
 protected:
  CopyRefs()
      : outside_(scene_.CreateObject("Outside")),
        outside_marker_(outside_.AddComponent<Marker>()),
        unit_(scene_.CreateTemplate("Unit")),
        head_(scene_.CreateObject("Head", &unit_)),
        arm_(scene_.CreateObject("Arm", &unit_)),
        hand_(scene_.CreateObject("Hand", &arm_)),
        hand_marker_(hand_.AddComponent<Marker>()),
        holder_(unit_.AddComponent<Holder>()) {
    holder_.head = &head_;
    holder_.self = &holder_;
    holder_.part = {"hand", &hand_.transform(), &hand_marker_};
    holder_.limbs = {&arm_, &hand_, &outside_};
    holder_.outside = &outside_;
    holder_.outside_marker = &outside_marker_;
  }

  static GameObject& In(GameObject& root, const char* path) {
    Transform* found = root.transform().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found->game_object();
  }

  Scene scene_;
  GameObject& outside_;
  Marker& outside_marker_;
  GameObject& unit_;
  GameObject& head_;
  GameObject& arm_;
  GameObject& hand_;
  Marker& hand_marker_;
  Holder& holder_;
};

TEST_F(CopyRefs, ReferencesIntoTheTreePointIntoTheCopyAndOthersStay) {
  Holder& copy = scene_.Instantiate(holder_);
  GameObject& root = copy.game_object();
  GameObject& hand = In(root, "Arm/Hand");

  EXPECT_EQ(copy.head.get(), &In(root, "Head"));
  EXPECT_EQ(copy.self.get(), &copy);
  EXPECT_EQ(copy.part.name, "hand");
  EXPECT_EQ(copy.part.where.get(), &hand.transform());
  EXPECT_EQ(copy.part.marker.get(), hand.GetComponent<Marker>());
  EXPECT_EQ(copy.limbs, (std::vector<ObjRef<GameObject>>{&In(root, "Arm"), &hand, &outside_}));
  EXPECT_EQ(copy.outside.get(), &outside_);
  EXPECT_EQ(copy.outside_marker.get(), &outside_marker_);

  // The template keeps pointing into itself.
  EXPECT_EQ(holder_.self.get(), &holder_);
  EXPECT_EQ(holder_.part.marker.get(), &hand_marker_);
  EXPECT_EQ(holder_.limbs[0].get(), &arm_);
}

TEST_F(CopyRefs, ADeadReferenceStaysDeadWhenItsSlotNowHoldsAnObjectOfTheTree) {
  GameObject& doomed = scene_.CreateObject("Doomed");
  holder_.gone = &doomed;
  scene_.Destroy(doomed);
  scene_.Step(0.1f);
  // The freed slot goes to the next object made, here one inside the template.
  GameObject& reused = scene_.CreateObject("Reused", &unit_);
  ASSERT_EQ(reused.handle().index, holder_.gone.handle().index);

  Holder& copy = scene_.Instantiate(holder_);
  EXPECT_FALSE(copy.gone);
  EXPECT_FALSE(holder_.gone);
}

TEST_F(CopyRefs, ReferencesThatMoveOrComeAndGoDuringTheCopyAreFollowed) {
  auto& grower = unit_.AddComponent<Grower>();
  for (int i = 0; i < 20; ++i) grower.refs.emplace_back(i % 2 ? &hand_ : &outside_);
  grower.anchor = &arm_;

  Grower& copy = *scene_.Instantiate(unit_).GetComponent<Grower>();
  GameObject& hand = In(copy.game_object(), "Arm/Hand");
  ASSERT_EQ(copy.refs.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(copy.refs[i].get(), i % 2 ? &hand : &outside_) << i;
  EXPECT_EQ(copy.anchor.get(), &In(copy.game_object(), "Arm"));
}

TEST_F(CopyRefs, ACopyOfACopyPointsIntoItself) {
  scene_.Begin();
  Holder& first = scene_.Instantiate(holder_);
  Holder& second = scene_.Instantiate(first);
  EXPECT_EQ(second.self.get(), &second);
  EXPECT_EQ(second.head.get(), &In(second.game_object(), "Head"));
  EXPECT_EQ(first.self.get(), &first);
}

TEST_F(CopyRefs, ReferencesCopiedAfterACopyAreLeftAlone) {
  Holder& copy = scene_.Instantiate(holder_);
  // Nothing records once the copy is done: a later copy of a template reference stays one.
  ObjRef<GameObject> later = holder_.head;
  copy.head = holder_.head;
  scene_.Instantiate(unit_);
  EXPECT_EQ(later.get(), &head_);
  EXPECT_EQ(copy.head.get(), &head_);
}

}  // namespace

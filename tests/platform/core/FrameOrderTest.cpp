/*
 * Pins down which components an Update pass calls when the set of running components changes in
 * the middle of it. An actor placed between recorders runs one action inside its Update, and the
 * journal of that frame and of the next is compared with the exact expected order. The order
 * depends on where a component was created, not on when it was last switched on. A last test
 * checks this across several frames of switching, creating and destroying.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::Scene;
using test_support::Journal;
using test_support::Recorder;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs `act` inside its next Update.
class Actor : public Behaviour<Actor> {
 public:
  explicit Actor(Journal* journal) : journal_(journal) {}
  std::function<void()> act;

 protected:
  void Update() override {
    journal_->push_back("actor.Update");
    // The action is taken out of the field before it is called, so it runs in one frame and does
    // not repeat in the next.
    if (act) std::exchange(act, nullptr)();
  }

 private:
  Journal* journal_;
};

// Four components in creation order: early, actor, late, tail. The actor changes the others in
// the middle of an Update pass; a running component behind it must be called in the same pass,
// one before it only in the next frame.
class MidPass : public ::testing::Test {
 protected:
  // The members are initialised in the order they are declared, which makes that the creation
  // order of the components. The step at the end gets Awake, OnEnable, Start and a first Update
  // out of the way, so the tests see just what their own action causes.
  MidPass()
      : early(Add("early")),
        actor(scene.CreateObject("Actor").AddComponent<Actor>(&journal)),
        late(Add("late")),
        tail(Add("tail")) {
    scene.Step(kFrame);
  }
  Recorder& Add(const char* label) {
    return scene.CreateObject(label).AddComponent<Recorder>(&journal, label);
  }
  // A few quiet frames, so that what left the lists is swept out of them.
  void Settle() {
    for (int i = 0; i < 3; ++i) scene.Step(kFrame);
  }
  void ExpectFrames(const Journal& this_frame, const Journal& next_frame) {
    journal.clear();
    scene.Step(kFrame);
    EXPECT_EQ(journal, this_frame);
    journal.clear();
    scene.Step(kFrame);
    EXPECT_EQ(journal, next_frame);
  }

  // Declared before the scene because the components keep a pointer to it: it must exist when they
  // are created and outlive them when the scene goes.
  Journal journal;
  Scene scene;
  Recorder& early;
  Actor& actor;
  Recorder& late;
  Recorder& tail;
};

TEST_F(MidPass, DisablingALaterComponentSkipsIt) {
  // OnDisable runs at once, inside the actor's Update, which is why it stands before tail.Update.
  actor.act = [&] { late.set_enabled(false); };
  ExpectFrames({"early.Update", "actor.Update", "late.OnDisable", "tail.Update"},
               {"early.Update", "actor.Update", "tail.Update"});
}

TEST_F(MidPass, DestroyingALaterComponentSkipsIt) {
  // The doomed component misses its Update straight away, but its OnDisable and OnDestroy wait
  // until the pass is over.
  actor.act = [&] { scene.Destroy(late.game_object()); };
  ExpectFrames({"early.Update", "actor.Update", "tail.Update", "late.OnDisable", "late.OnDestroy"},
               {"early.Update", "actor.Update", "tail.Update"});
}

TEST_F(MidPass, ReenablingAStartedLaterComponentCallsItInTheSamePass) {
  late.set_enabled(false);
  Settle();
  // There is no Start in the expected frames, since the component already started in the fixture's
  // first step.
  actor.act = [&] { late.set_enabled(true); };
  ExpectFrames({"early.Update", "actor.Update", "late.OnEnable", "late.Update", "tail.Update"},
               {"early.Update", "actor.Update", "late.Update", "tail.Update"});
}

TEST_F(MidPass, ReenablingAStartedEarlierComponentWaitsForTheNextFrame) {
  early.set_enabled(false);
  Settle();
  actor.act = [&] { early.set_enabled(true); };
  ExpectFrames({"actor.Update", "early.OnEnable", "late.Update", "tail.Update"},
               {"early.Update", "actor.Update", "late.Update", "tail.Update"});
}

TEST_F(MidPass, SwitchingALaterObjectOffAndOnAgainStillCallsIt) {
  // No quiet frames come before this, so the component leaves and returns within one pass. It must
  // neither be lost nor be called twice.
  actor.act = [&] {
    late.game_object().SetActive(false);
    late.game_object().SetActive(true);
  };
  ExpectFrames({"early.Update", "actor.Update", "late.OnDisable", "late.OnEnable", "late.Update",
                "tail.Update"},
               {"early.Update", "actor.Update", "late.Update", "tail.Update"});
}

TEST_F(MidPass, AComponentSwitchingItselfOffAndOnIsCalledOnce) {
  // Coming back must not count as a new turn in the same pass. The actor does not log OnDisable or
  // OnEnable, so just its Update shows.
  actor.act = [&] {
    actor.set_enabled(false);
    actor.set_enabled(true);
  };
  ExpectFrames({"early.Update", "actor.Update", "late.Update", "tail.Update"},
               {"early.Update", "actor.Update", "late.Update", "tail.Update"});
}

TEST_F(MidPass, ObjectsCreatedMidPassStartNextFrameAfterTheOlderOnes) {
  // Awake and OnEnable run inside the call that adds the component. Start comes at the head of the
  // next frame, before the older components update, while its own Update comes last.
  actor.act = [&] { Add("new"); };
  ExpectFrames(
      {"early.Update", "actor.Update", "new.Awake", "new.OnEnable", "late.Update", "tail.Update"},
      {"new.Start", "early.Update", "actor.Update", "late.Update", "tail.Update", "new.Update"});
}

// A component that comes back takes its old place among the running ones, whatever was created
// or destroyed meanwhile.
TEST(FrameOrder, ComponentsComingBackTakeTheirCreationPlace) {
  Journal journal;
  Scene scene;
  auto add = [&](const char* label) -> Recorder& {
    return scene.CreateObject(label).AddComponent<Recorder>(&journal, label);
  };
  Recorder& a = add("a");
  add("b");
  Recorder& c = add("c");
  scene.Step(kFrame);

  a.game_object().SetActive(false);
  c.set_enabled(false);
  Recorder& d = add("d");
  scene.Step(kFrame);
  scene.Destroy(d);
  add("e");
  scene.Step(kFrame);
  // Switched back on in the reverse of their creation order, one by component and one by object.
  // Appending them to the running list would give b, e, c, a instead of a, b, c, e.
  c.set_enabled(true);
  a.game_object().SetActive(true);
  journal.clear();
  scene.Step(kFrame);
  EXPECT_EQ(journal, (Journal{"a.Update", "b.Update", "c.Update", "e.Update"}));
}

}  // namespace

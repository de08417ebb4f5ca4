#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/core/Subscription.h"

using platform::core::Behaviour;
using platform::core::Event;
using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Subscription;

namespace {

using Calls = std::vector<std::string>;

struct Listener {
  Listener(Calls* c, std::string n) : calls(c), name(std::move(n)) {}

  Calls* calls;
  std::string name;
  Subscription subscription;

  void OnFire(int n) { calls->push_back(name + " " + std::to_string(n)); }
  // Leaves in the middle of a fire, as a fighter does from the death of the foe it aimed at.
  void OnFireLeave(int n) {
    OnFire(n);
    subscription.Reset();
  }
};

TEST(Subscription, LeavesItsEventWhenItOrItsOwnerGoes) {
  Calls calls;
  Event<int> event;
  Listener kept{&calls, "kept"};
  auto owner = std::make_unique<Listener>(&calls, "owner");
  Listener reset{&calls, "reset"};
  kept.subscription = event.Subscribe(&kept, &Listener::OnFire);
  owner->subscription = event.Subscribe(owner.get(), &Listener::OnFire);
  reset.subscription = event.Subscribe(&reset, &Listener::OnFire);
  {
    Listener scoped{&calls, "scoped"};
    Subscription handle = event.Subscribe(&scoped, &Listener::OnFire);
    event.Fire(1);
  }
  owner.reset();
  reset.subscription.Reset();
  EXPECT_FALSE(reset.subscription.active());
  reset.subscription.Reset();  // a second leave does nothing
  event.Fire(2);
  EXPECT_EQ(calls, (Calls{"kept 1", "owner 1", "reset 1", "scoped 1", "kept 2"}));
  EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(Subscription, AMoveHandsThePlaceOnAndAssigningOverAHandleLeavesItsEvent) {
  Calls calls;
  Event<int> first, second;
  Listener a{&calls, "a"};
  Subscription moved_from = first.Subscribe(&a, &Listener::OnFire);
  Subscription held(std::move(moved_from));
  EXPECT_FALSE(moved_from.active());
  EXPECT_TRUE(held.active());
  moved_from = Subscription{};  // the empty source leaves nothing
  EXPECT_EQ(first.ListenerCount(), 1u);

  held = second.Subscribe(&a, &Listener::OnFire);
  EXPECT_EQ(first.ListenerCount(), 0u) << "the handle assigned over left its event";
  EXPECT_EQ(second.ListenerCount(), 1u);

  // A copy (of a component, say) holds no place of its own.
  Subscription copy(held);
  EXPECT_FALSE(copy.active());
  copy = held;
  EXPECT_FALSE(copy.active());
  EXPECT_EQ(second.ListenerCount(), 1u);
  first.Fire(1);
  second.Fire(2);
  EXPECT_EQ(calls, (Calls{"a 2"}));
}

TEST(Subscription, LeavingDuringAFireIsCalledInThatFireOnly) {
  Calls calls;
  Event<int> event;
  Listener leaver{&calls, "leaver"}, after{&calls, "after"};
  leaver.subscription = event.Subscribe(&leaver, &Listener::OnFireLeave);
  after.subscription = event.Subscribe(&after, &Listener::OnFire);
  event.Fire(1);
  event.Fire(2);
  EXPECT_EQ(calls, (Calls{"leaver 1", "after 1", "after 2"}));
}

// Sends in its own teardown, as a controller whose objects go may still report.
class Sender : public Behaviour<Sender> {
 public:
  Event<int> evt_sent;

 protected:
  void OnDisable() override { evt_sent.Fire(1); }
  void OnDestroy() override { evt_sent.Fire(2); }
};

// Listens while enabled, as the game's components do to each other.
class Watcher : public Behaviour<Watcher> {
 public:
  Watcher(Calls* calls, std::string name, Sender* sender)
      : calls_(calls), name_(std::move(name)), sender_(sender) {}

 protected:
  void OnEnable() override { subscription_ = sender_->evt_sent.Subscribe(this, &Watcher::On); }
  void OnDisable() override { subscription_.Reset(); }

 private:
  void On(int n) { calls_->push_back(name_ + " " + std::to_string(n)); }

  Calls* calls_;
  std::string name_;
  Sender* sender_;
  Subscription subscription_;
};

TEST(Subscription, EventsFiredWhileTheSceneIsTornDownReachOnlyListenersStillThere) {
  Calls calls;
  {
    Scene scene;
    GameObject& before = scene.CreateObject("Before");
    GameObject& hub = scene.CreateObject("Hub");
    auto& sender = hub.AddComponent<Sender>();
    auto& beside = hub.AddComponent<Watcher>(&calls, "beside", &sender);
    (void)beside;
    before.AddComponent<Watcher>(&calls, "before", &sender);
    scene.CreateObject("After").AddComponent<Watcher>(&calls, "after", &sender);
    scene.Begin();
    sender.evt_sent.Fire(0);
  }
  // The watcher made before the hub has gone when the hub sends; the one beside its sender goes
  // after it, so it still hears the sender's OnDisable; nobody listens at OnDestroy.
  EXPECT_EQ(calls, (Calls{"before 0", "beside 0", "after 0", "beside 1", "after 1"}));
}

}  // namespace

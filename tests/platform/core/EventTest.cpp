#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "platform/core/Event.h"

using platform::core::Delegate;
using platform::core::Event;

namespace {

struct Listener {
  std::vector<std::string>* calls;
  std::string name;
  Event<>* event = nullptr;
  Listener* victim = nullptr;

  void OnFire() { calls->push_back(name); }
  void OnOther() { calls->push_back(name + " other"); }
  void OnFireRemoveVictim() {
    calls->push_back(name);
    event->Remove(victim, &Listener::OnFire);
  }
  // Unsubscribes itself, as a fighter does from the death of the foe it aimed at.
  void OnFireLeave() {
    calls->push_back(name);
    event->Remove(this, &Listener::OnFireLeave);
  }
  // Changes the list three times while it fires: a list replaced on the way gets reused.
  void OnFireChurn() {
    calls->push_back(name);
    event->Remove(victim, &Listener::OnFire);
    event->Add(victim, &Listener::OnOther);
    event->Remove(victim, &Listener::OnOther);
  }
};

// A free function has no object to carry the list, so the test must set this pointer before it
// fires.
std::vector<std::string>* g_static_calls = nullptr;
void StaticHandler(int reward) { g_static_calls->push_back("static " + std::to_string(reward)); }

TEST(Event, FiresInSubscriptionOrderAndNothingWithoutListeners) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"};
  Event<> event;
  event.Fire();
  EXPECT_FALSE(event.HasListeners());
  event.Add(&b, &Listener::OnFire);
  event.Add(&a, &Listener::OnFire);
  event.Add(&c, &Listener::OnFire);
  event.Add(&a, &Listener::OnOther);
  event.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "c", "a other"}));
}

TEST(Event, RemoveTakesOneOccurrenceOfTheSameObjectAndMethod) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"}, b{&calls, "b"};
  Event<> event;
  event.Add(&a, &Listener::OnFire);
  event.Add(&b, &Listener::OnFire);
  event.Add(&a, &Listener::OnFire);
  event.Remove(&a, &Listener::OnOther);  // another method: not a match
  event.Remove(&b, &Listener::OnOther);
  // The list is a, b, a here. Dropping the last entry leaves a, b, while dropping the first would
  // leave b, a, so the order of the calls below tells which one went.
  event.Remove(&a, &Listener::OnFire);  // the later of the two goes
  event.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  calls.clear();
  event.Remove(&a, &Listener::OnFire);
  event.Remove(&a, &Listener::OnFire);  // absent: nothing happens
  event.Fire();
  EXPECT_EQ(calls, std::vector<std::string>{"b"});
  event.Remove(&b, &Listener::OnFire);
  EXPECT_FALSE(event.HasListeners());
}

TEST(Event, ListenerRemovedDuringAFireIsStillCalledInThatFire) {
  std::vector<std::string> calls;
  Event<> event;
  Listener second{&calls, "second"};
  Listener first{&calls, "first", &event, &second};
  event.Add(&first, &Listener::OnFireRemoveVictim);
  event.Add(&second, &Listener::OnFire);
  // The first listener removes the second before its turn comes. The fire under way still works
  // through the listeners it began with, and the removal shows from the next fire on.
  event.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  event.Fire();
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// The list a fire walks is never rebuilt under it, however often it is replaced meanwhile; the
// lists replaced are then reused and still hold what each change left.
TEST(Event, ChangesDuringAFireLeaveItsSnapshotWhole) {
  std::vector<std::string> calls;
  Event<> event;
  Listener second{&calls, "second"};
  Listener first{&calls, "first", &event, &second};
  event.Add(&first, &Listener::OnFireChurn);
  for (int round = 0; round < 3; ++round) {
    event.Add(&second, &Listener::OnFire);
    calls.clear();
    event.Fire();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
  }
  calls.clear();
  event.Fire();
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(Event, CarriesArgumentsToFreeFunctions) {
  std::vector<std::string> calls;
  g_static_calls = &calls;
  Event<int> event;
  event.Add(Delegate<int>(&StaticHandler));
  event.Fire(3);
  // This delegate is a new one, so removal has to match by the function it points to and not by
  // identity.
  event.Remove(Delegate<int>(&StaticHandler));
  event.Fire(4);
  EXPECT_EQ(calls, std::vector<std::string>{"static 3"});
}

TEST(Event, CopyHasNoListeners) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"};
  Event<> original;
  original.Add(&a, &Listener::OnFire);
  Event<> copy = original;
  copy.Fire();
  EXPECT_TRUE(calls.empty());
}

// A fighter subscribes when it picks a target and unsubscribes when it loses it, many times a
// battle: once both of its lists have grown, no change allocates.
TEST(Event, SubscribingAndUnsubscribingOverAndOverAllocatesNothing) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  std::vector<std::string> calls;
  calls.reserve(32);  // the listeners' own record must not count
  Listener a{&calls, "a"}, b{&calls, "b"};
  for (int listeners_kept : {0, 1}) {
    Event<> event;
    if (listeners_kept == 1) event.Add(&b, &Listener::OnFire);
    long long steady = 0;
    for (int round = 0; round < 6; ++round) {
      const long long before = bench::Allocations();
      event.Add(&a, &Listener::OnFire);
      event.Fire();
      event.Remove(&a, &Listener::OnFire);
      if (round >= 2) steady += bench::Allocations() - before;
    }
    EXPECT_EQ(steady, 0) << listeners_kept << " kept";
  }
  // Room made beforehand: the first subscriptions allocate nothing either.
  Event<> reserved;
  reserved.Reserve(3);
  const long long before = bench::Allocations();
  reserved.Add(&a, &Listener::OnFire);
  reserved.Add(&b, &Listener::OnFire);
  reserved.Remove(&a, &Listener::OnFire);
  reserved.Remove(&b, &Listener::OnFire);
  EXPECT_EQ(bench::Allocations() - before, 0) << "reserved";
  // Every listener leaving in the fire that calls it, while that fire holds its list.
  Listener leavers[] = {
      {&calls, "x", &reserved}, {&calls, "y", &reserved}, {&calls, "z", &reserved}};
  for (Listener& leaver : leavers) reserved.Add(&leaver, &Listener::OnFireLeave);
  const long long before_fire = bench::Allocations();
  reserved.Fire();
  EXPECT_EQ(bench::Allocations() - before_fire, 0) << "leaving in a fire";
  EXPECT_FALSE(reserved.HasListeners());
}

TEST(Event, ConcurrentAddsAndRemovesLoseNothing) {
  std::vector<std::string> calls;
  constexpr int kPerThread = 500;
  // Sized in full before the threads start, because the event holds addresses of the elements and
  // a growing vector would move them.
  std::vector<Listener> listeners(2 * kPerThread, Listener{&calls, "x"});
  Event<> event;
  auto work = [&](int first) {
    for (int i = first; i < first + kPerThread; ++i) event.Add(&listeners[i], &Listener::OnFire);
    for (int i = first; i < first + kPerThread; i += 2) {
      event.Remove(&listeners[i], &Listener::OnFire);
    }
  };
  std::thread one(work, 0);
  std::thread two(work, kPerThread);
  one.join();
  two.join();
  // Each thread adds 500 listeners and removes every second one, 250, so 2 * 250 = 500 remain. The
  // event is not fired, so the unguarded list of calls is not touched by the threads.
  EXPECT_EQ(event.ListenerCount(), static_cast<std::size_t>(kPerThread));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "platform/core/BlockPool.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::NextFrame;
using platform::core::Routine;
using platform::core::RoutineId;
using platform::core::Scene;
using platform::core::Time;
using platform::core::WaitSeconds;

namespace {

// Sets a flag when a routine's frame is destroyed, resumed or not.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

class Runner : public Behaviour<Runner> {
 public:
  std::vector<std::string> steps;
  // Stays -1 while a routine is still running, which is what the stepping loops below test for;
  // frame 0 is a real result.
  std::int64_t end_frame = -1;
  bool frame_destroyed = false;

  Routine Countdown(float time) {
    steps.push_back("first step");
    while (time > 0.0f) {
      time -= Time::delta_time();
      if (time < 0.0f) time = 0.0f;
      co_await NextFrame{};
    }
    end_frame = Time::frame_count();
  }

  Routine Wait(float seconds) {
    co_await WaitSeconds{seconds};
    end_frame = Time::frame_count();
  }

  // Counts into and flags outside storage, so it can be checked after the runner is gone.
  Routine Forever(int* ticks, bool* destroyed) {
    // The loop has no exit, so the guard's destructor can run only when the suspended frame itself
    // is destroyed.
    Guard guard{destroyed};
    for (;;) {
      ++*ticks;
      co_await NextFrame{};
    }
  }

  Routine Child() {
    steps.push_back("child begins");
    co_await NextFrame{};
    steps.push_back("child ends");
  }

  Routine Parent() {
    steps.push_back("parent begins");
    // The child is awaited rather than started, so its own NextFrame suspends the parent with it.
    co_await Child();
    steps.push_back("parent resumes");
    co_await NextFrame{};
    steps.push_back("parent ends");
  }

  // Nests `depth` routines that never wait, then waits one frame at the bottom.
  Routine Nest(int depth) {
    if (depth == 0) {
      co_await NextFrame{};
      steps.push_back("bottom");
      co_return;
    }
    co_await Nest(depth - 1);
    if (depth % 1000 == 0) steps.push_back("back at " + std::to_string(depth));
  }

  Routine StopsItself() {
    Guard guard{&frame_destroyed};
    co_await NextFrame{};
    // The routine stops itself while it is running, so its frame has to stay alive until the next
    // co_await; "after stop" is still recorded and "never" is not.
    StopAllCoroutines();
    steps.push_back("after stop");
    co_await NextFrame{};
    steps.push_back("never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = &scene.CreateObject("Runner").AddComponent<Runner>();
    scene.Begin();
  }
  // Steps until `frame` (inclusive) is done.
  void StepTo(std::int64_t frame, float delta) {
    while (Time::frame_count() < frame) scene.Step(delta);
  }

  // Outlive the scene, whose teardown destroys the routines that point at them.
  int ticks = 0;
  bool destroyed = false;
  Scene scene;
  Runner* runner = nullptr;
};

// No Step is called here, so the entry can only come from StartCoroutine itself.
TEST_F(RoutineTest, FirstStepRunsInsideStartCoroutine) {
  runner->StartCoroutine(runner->Countdown(1.0f));
  EXPECT_EQ(runner->steps, std::vector<std::string>{"first step"});
}

struct CountdownCase {
  float time;
  float delta;
  std::int64_t end_frame;  // started before frame 1
};

TEST_F(RoutineTest, CountdownLoopEndsInThePredictedFrame) {
  // Frame time 0.25 lowers 1.0 to 0 over frames 0 (the first step) to 3; frame 4 sees 0.
  // Started in frame 0, whose frame time is 0: 1.0 at 0.25 per frame reaches 0 in frame 4 and
  // the loop sees it in frame 5.
  const CountdownCase cases[] = {
      {1.0f, 0.25f, 5}, {0.25f, 0.25f, 2}, {0.1f, 0.25f, 2}, {0.0f, 0.25f, 0}, {0.5f, 0.125f, 5}};
  for (const CountdownCase& c : cases) {
    // Time is static, yet the expected frames count from each scene's own start, so a newly begun
    // scene has to be back at frame 0. The fourth case needs this most: with a time of 0 the loop
    // is never entered and the routine ends in frame 0.
    Scene scene_for_case;
    auto& r = scene_for_case.CreateObject("R").AddComponent<Runner>();
    scene_for_case.Begin();
    r.StartCoroutine(r.Countdown(c.time));
    while (Time::frame_count() < 20 && r.end_frame < 0) scene_for_case.Step(c.delta);
    // For 0.1 at 0.25 per frame, frame 1 goes below zero and is clamped to 0, and frame 2 sees the
    // 0 and ends. A routine that never ends leaves -1 here, because the stepping gives up at frame
    // 20.
    EXPECT_EQ(r.end_frame, c.end_frame) << "time " << c.time << " delta " << c.delta;
  }
}

struct WaitCase {
  float seconds;
  float delta;
  float scale;
  std::int64_t end_frame;  // awaited in frame 0
};

// A wait ends in the first frame where the scaled time has reached it. With scale 0.5, frames of
// 0.25 count as 0.125, so 1 second takes 8 frames. A wait of 0 still suspends and resumes in frame
// 1, and rounding in ten steps of 0.1 must not cost an extra frame.
TEST_F(RoutineTest, WaitSecondsResumesInThePredictedFrame) {
  const WaitCase cases[] = {{0.5f, 1.0f / 60.0f, 1.0f, 30}, {1.0f, 0.1f, 1.0f, 10},
                            {0.25f, 0.25f, 1.0f, 1},        {0.0f, 0.25f, 1.0f, 1},
                            {1.0f, 0.25f, 0.5f, 8},         {1.5f, 1.0f / 60.0f, 1.0f, 90}};
  for (const WaitCase& c : cases) {
    Scene scene_for_case;
    auto& r = scene_for_case.CreateObject("R").AddComponent<Runner>();
    scene_for_case.Begin();
    Time::SetTimeScale(c.scale);
    r.StartCoroutine(r.Wait(c.seconds));
    while (Time::frame_count() < 200 && r.end_frame < 0) scene_for_case.Step(c.delta);
    EXPECT_EQ(r.end_frame, c.end_frame) << "seconds " << c.seconds << " delta " << c.delta;
  }
  // The scale is set through a static call and not on a scene, so it is put back to 1 whichever
  // case ran last.
  Time::SetTimeScale(1.0f);
}

// A routine every blow and every death: once the first ones have ended, starting, waiting in and
// ending more allocates nothing, their frames included.
TEST_F(RoutineTest, RoutinesStartedOverAndOverAllocateNothing) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  if (!platform::core::kBlocksKept)
    GTEST_SKIP() << "sanitized builds take every frame from the heap";
  long long steady = 0;
  for (int round = 0; round < 4; ++round) {
    const long long before = bench::Allocations();
    runner->StartCoroutine(runner->Wait(0.5f));
    runner->StartCoroutine(runner->Countdown(0.25f));
    runner->steps.clear();
    for (int frame = 0; frame < 4; ++frame) scene.Step(0.25f);
    if (round > 0) steady += bench::Allocations() - before;
  }
  EXPECT_EQ(steady, 0);
}

// A battle's deaths start their routines in the frames they happen, more at once than ran before:
// room made at the level start keeps those frames from allocating.
TEST(RoutineRoom, StartingAsManyAsReservedAllocatesNothing) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  if (!platform::core::kBlocksKept)
    GTEST_SKIP() << "sanitized builds take every frame from the heap";
  constexpr int kAtOnce = 40;
  {
    // The coroutine frames' pool is the thread's: this fills it, and this scene's room goes.
    Scene earlier;
    auto& r = earlier.CreateObject("R").AddComponent<Runner>();
    earlier.Begin();
    for (int i = 0; i < kAtOnce; ++i) r.StartCoroutine(r.Wait(0.1f));
    earlier.Step(0.25f);
  }
  Scene scene;
  auto& r = scene.CreateObject("R").AddComponent<Runner>();
  scene.Begin();
  scene.routines().Reserve(kAtOnce);
  const long long before = bench::Allocations();
  for (int i = 0; i < kAtOnce; ++i) r.StartCoroutine(r.Wait(1.0f));
  EXPECT_EQ(bench::Allocations() - before, 0);
  EXPECT_EQ(scene.routines().active(), static_cast<std::size_t>(kAtOnce));
}

// Frame 3 is already done when the routine starts: its first step makes ticks 1 at once, and the
// second comes with frame 4.
TEST_F(RoutineTest, StartedDuringAFrameWaitsForTheNextOne) {
  StepTo(3, 0.25f);
  runner->StartCoroutine(runner->Forever(&ticks, &destroyed));
  EXPECT_EQ(ticks, 1);
  scene.Step(0.25f);
  EXPECT_EQ(ticks, 2);
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndInsideTheParent) {
  runner->StartCoroutine(runner->Parent());
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent begins", "child begins"}));
  // One step both finishes the child and resumes the parent, so awaiting a routine costs no frame
  // beyond the child's own waits.
  scene.Step(0.25f);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                                     "parent resumes"}));
  scene.Step(0.25f);
  EXPECT_EQ(runner->steps.back(), "parent ends");
  EXPECT_EQ(scene.routines().active(), 0u);
}

// Thousands of nested starts and ends in one step pass control without deepening the stack.
TEST_F(RoutineTest, DeeplyNestedRoutinesEndInOneStep) {
  runner->StartCoroutine(runner->Nest(3000));
  EXPECT_TRUE(runner->steps.empty());
  scene.Step(0.25f);
  EXPECT_EQ(runner->steps,
            (std::vector<std::string>{"bottom", "back at 1000", "back at 2000", "back at 3000"}));
  EXPECT_EQ(scene.routines().active(), 0u);
}

TEST_F(RoutineTest, RoutineDiesWithItsObjectWithoutResuming) {
  runner->StartCoroutine(runner->Forever(&ticks, &destroyed));
  scene.Step(0.25f);
  ASSERT_EQ(ticks, 2);
  scene.Destroy(runner->game_object());
  scene.Step(0.25f);  // marked for destruction: no step, gone at the end of the frame
  // A further frame shows that the routine is not resumed after its object has gone.
  scene.Step(0.25f);
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(scene.routines().active(), 0u);
}

// Switching the object off destroys the routine's frame at once, with no Step in between, and
// switching it on again does not restart it: ticks stays at the 1 from the start.
TEST_F(RoutineTest, DeactivationStopsRoutinesForGood) {
  runner->StartCoroutine(runner->Forever(&ticks, &destroyed));
  runner->game_object().SetActive(false);
  EXPECT_TRUE(destroyed);
  runner->game_object().SetActive(true);
  scene.Step(0.25f);
  EXPECT_EQ(ticks, 1);
}

TEST_F(RoutineTest, RoutineStoppingItselfFinishesTheCurrentStepOnly) {
  runner->StartCoroutine(runner->StopsItself());
  scene.Step(0.25f);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"after stop"});
  EXPECT_TRUE(runner->frame_destroyed);
  scene.Step(0.25f);
  EXPECT_EQ(runner->steps, std::vector<std::string>{"after stop"});
}

TEST_F(RoutineTest, StopCoroutineById) {
  const RoutineId id = runner->StartCoroutine(runner->Forever(&ticks, &destroyed));
  const RoutineId other = runner->StartCoroutine(runner->Countdown(10.0f));
  // Ids are compared with 0 because a started routine must not get that value.
  ASSERT_NE(id, 0u);
  ASSERT_NE(other, 0u);
  runner->StopCoroutine(id);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(scene.routines().active(), 1u);
}

TEST_F(RoutineTest, DelayedCallFiresInThePredictedFrameAndDiesWithItsOwner) {
  std::vector<std::int64_t> fired;
  // At 60 frames a second 0.5 s is due in frame 30, while the 10 s call is still far off when
  // stepping stops at frame 40.
  runner->Invoke([&] { fired.push_back(Time::frame_count()); }, 0.5f);
  runner->Invoke([&] { fired.push_back(-1); }, 10.0f);
  StepTo(40, 1.0f / 60.0f);
  EXPECT_EQ(fired, std::vector<std::int64_t>{30});

  GameObject& doomed = scene.CreateObject("Doomed");
  auto& doomed_runner = doomed.AddComponent<Runner>();
  // Due about six frames later, well before frame 80, so a missing -2 shows that the call went
  // with its owner.
  doomed_runner.Invoke([&] { fired.push_back(-2); }, 0.1f);
  scene.Destroy(doomed);
  StepTo(80, 1.0f / 60.0f);
  EXPECT_EQ(fired, std::vector<std::int64_t>{30});
  runner->CancelInvoke();
  // The one left is the cancelled 10 s call, so the doomed object's call must already have been
  // removed.
  EXPECT_EQ(scene.delayed_calls().pending(), 1u) << "cancelled calls leave on the next tick";
  scene.Step(1.0f);
  EXPECT_EQ(scene.delayed_calls().pending(), 0u);
}

}  // namespace

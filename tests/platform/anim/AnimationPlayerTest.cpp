/*
 * Checks how AnimationPlayer blends, advances and reports clips by stepping whole scene frames
 * instead of updating the player directly. Most tests start a clip, step the scene, then read
 * weights and times off the states or compare the lines in the event log. Log lines end in the
 * frame number, so one list comparison checks both order and timing. Cases that must each begin at
 * frame one build their own Scene. The last test covers MemoryClipSource without any scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "CountingNew.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using platform::anim::AnimationClip;
using platform::anim::AnimationPlayer;
using platform::anim::AnimationState;
using platform::anim::AnimationSystem;
using platform::anim::ClipEvent;
using platform::anim::ClipTransition;
using platform::anim::MemoryClipSource;
using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Time;

namespace {

// Frames of an exact binary fraction, so weights and times compare exactly.
constexpr float kFrame = 0.25f;

// Logs every clip event as "function:parameter@frame".
struct EventLog {
  std::vector<std::string> lines;
  void OnEvent(const ClipEvent& event) {
    lines.push_back(event.function + ":" + std::to_string(event.int_parameter) + "@" +
                    std::to_string(Time::frame_count()));
  }
};

class AnimationPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    figure = &scene.CreateObject("Figure");
    player = &figure->AddComponent<AnimationPlayer>();
    player->on_clip_event().Add(&log, &EventLog::OnEvent);
    scene.Begin();
  }
  // With the default step four frames make one second, which is one full pass of walk or wave.
  void Frames(int count, float delta = kFrame) {
    for (int i = 0; i < count; ++i) scene.Step(delta);
  }
  // Uses the same "@frame" ending as OnEvent, so callbacks and clip events can be checked for
  // order in one list.
  void Mark(const std::string& text) {
    log.lines.push_back(text + "@" + std::to_string(Time::frame_count()));
  }
  // Matches the clip by address, not by name, and gives null once the state has been removed. Two
  // states can share a clip when one was played through a transition; the first one found is
  // returned.
  const AnimationState* StateOf(const AnimationClip& clip) const {
    for (const auto& state : player->states()) {
      if (&state->clip() == &clip) return state.get();
    }
    return nullptr;
  }

  Scene scene;
  GameObject* figure = nullptr;
  AnimationPlayer* player = nullptr;
  EventLog log;
  // Tests change loop and events on these before playing them; the fixture is built anew for each
  // test, so no change carries over.
  AnimationClip walk{"walk", 1, true, {}};
  AnimationClip wave{"wave", 1, true, {}};
};

TEST_F(AnimationPlayerTest, FadeMovesWeightsAtAFixedRateAndRemovesWhatFadesOut) {
  player->Play(walk, 1);
  Frames(1);
  EXPECT_EQ(StateOf(walk)->weight(), 0.25f);  // from nothing it fades in too
  Frames(3);
  EXPECT_EQ(StateOf(walk)->weight(), 1.0f);

  player->Play(wave, 1);
  // A one-second fade moves weights by 0.25 a frame: wave climbs 0, 0.25, 0.5 while walk drops 1,
  // 0.75, 0.5.
  Frames(2);
  EXPECT_EQ(StateOf(wave)->weight(), 0.5f);
  EXPECT_EQ(StateOf(walk)->weight(), 0.5f);

  // Back to walk from halfway: the same rate covers the remaining half in half the time.
  const AnimationState* walk_state = StateOf(walk);
  AnimationState& again = player->Play(walk, 1);
  EXPECT_EQ(&again, walk_state);
  EXPECT_EQ(again.weight(), 0.5f);
  // Walk has played six frames, 1.5 s in a one-second loop, which wraps to 0.5.
  EXPECT_EQ(again.time(), 0.5f);  // reused: it went on playing while fading out
  Frames(1);
  EXPECT_EQ(again.weight(), 0.75f);
  EXPECT_EQ(StateOf(wave)->weight(), 0.25f);
  Frames(1);
  EXPECT_EQ(again.weight(), 1.0f);
  EXPECT_EQ(StateOf(wave), nullptr);
  EXPECT_EQ(player->state_count(), 1);

  // A fade of zero takes effect inside Play: walk is gone and wave has full weight before any
  // frame runs.
  player->Play(wave, 0);
  EXPECT_EQ(player->state_count(), 1);
  EXPECT_EQ(player->current()->weight(), 1.0f);
  EXPECT_EQ(&player->current()->clip(), &wave);
}

// A figure made as a fighter is: from its very first clip, playing, cross-fading three clips at
// once and ending them through a callback that holds a live-checked reference allocate nothing.
TEST_F(AnimationPlayerTest, AFreshPlayerPlaysAndCrossFadesWithoutAllocating) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  AnimationClip jump{"jump", 0.5f, false, {}};
  int ends = 0;
  const platform::core::ObjRef<AnimationPlayer> self = player;
  Frames(1);  // the scene's first frame sets up the scene's own lists
  // Counting starts after the warm-up frame but before the first Play, so creating the states is
  // measured too.
  const long long before = bench::Allocations();
  for (const AnimationClip* clip : {&walk, &wave, &jump, &walk, &jump}) {
    player->Play(*clip, 0.5f).SetEndCallback([self, &ends] { ends += self ? 1 : 0; });
    Frames(1);
  }
  // The first four clips each got one 0.25 s frame, less than their length, before the next Play
  // replaced them. Only the last jump, 0.5 s long, reaches its end here, hence a single end.
  Frames(4);
  EXPECT_EQ(bench::Allocations() - before, 0);
  EXPECT_EQ(ends, 1);
}

// Eighteen float steps of 1/60 need not add up to exactly 0.3. The fade must still finish on the
// 18th frame with weight exactly 1, not leave a sliver of walk for a 19th.
TEST_F(AnimationPlayerTest, UnevenFramesStillEndTheFadeExactly) {
  player->Play(walk, 0);
  player->Play(wave, 0.3f);
  for (int i = 0; i < 17; ++i) scene.Step(1.0f / 60.0f);
  EXPECT_EQ(player->state_count(), 2);
  scene.Step(1.0f / 60.0f);  // 18 frames = 0.3 s
  EXPECT_EQ(player->state_count(), 1);
  EXPECT_EQ(player->current()->weight(), 1.0f);
}

TEST_F(AnimationPlayerTest, TransitionHasItsOwnStateSpeedAndEvents) {
  walk.events = {{0.5f, "Step", 1}};
  const ClipTransition fast{&walk, 2, {{0.25f, "Stomp", 2}}};
  AnimationState& plain = player->Play(walk, 0);
  EXPECT_EQ(plain.speed(), 1.0f);
  AnimationState& stretched = player->Play(fast, 0);
  // A transition gets a state of its own even though it plays the same clip.
  EXPECT_NE(&plain, &stretched);
  EXPECT_EQ(stretched.speed(), 2.0f);
  // Length stays in clip time; speed does not shorten it.
  EXPECT_EQ(stretched.length(), 1.0f);
  stretched.SetSpeed(1);
  EXPECT_EQ(&player->Play(fast, 0), &stretched);
  EXPECT_EQ(stretched.speed(), 1.0f);  // kept on reuse
  Frames(2);
  // At speed 1 the two frames reach 0.25 and 0.5. Stomp fires at 0.25, but the clip's own Step at
  // 0.5 stays silent because the transition's events stand in for it.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Stomp:2@1"}));
}

TEST_F(AnimationPlayerTest, EventsFireAsTheCurrentStateCrossesThem) {
  // Listed out of time order on purpose. At 0.25 s a frame, Mid is reached on frames 2 and 6, and
  // the wrap on frame 4 brings Start again.
  walk.events = {{0.5f, "Mid", 0}, {0, "Start", 0}};
  wave.events = {{0.25f, "Wave", 0}};
  AnimationState& state = player->Play(walk, 0);
  Frames(6);  // the event at 0 fires from the start and again on each loop
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Start:0@1", "Mid:0@2", "Start:0@4", "Mid:0@6"}));

  log.lines.clear();
  // Rewinding to 0 makes the event at 0 due again on the next frame.
  state.SetTime(0);
  Frames(1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Start:0@7"}));

  // Walk fades out for a second from here and fires nothing meanwhile.
  log.lines.clear();
  // Walk stands at 0.25, so while fading it passes Mid on frame 8 and wraps on frame 10; neither
  // may be logged, since only the current state fires.
  player->Play(wave, 1);
  Frames(4);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Wave:0@8"}));
}

TEST_F(AnimationPlayerTest, ALongFrameFiresEveryCrossedEventInOrderThenTheEnd) {
  struct Case {
    const char* name;
    bool loop;
    float delta;
    std::vector<std::string> expected;
  };
  // 2.5 s is two laps and a half: the third lap stops at 0.5, past A at 0.2 but short of B at 0.6.
  // The end comes once, after all the events of the frame, even though the first lap finished
  // earlier.
  const std::vector<Case> cases = {
      {"one-shot", false, 5.0f, {"A:1@1", "B:2@1", "C:3@1", "end@1"}},
      {"loop, two and a half laps",
       true,
       2.5f,
       {"A:1@1", "B:2@1", "C:3@1", "A:1@1", "B:2@1", "C:3@1", "A:1@1", "end@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case makes its single step frame 1, as the expected lines need.
    Scene fresh;
    auto& fresh_player = fresh.CreateObject("Figure").AddComponent<AnimationPlayer>();
    fresh_player.on_clip_event().Add(&log, &EventLog::OnEvent);
    log.lines.clear();
    const AnimationClip clip{"combo", 1, c.loop, {{0.9f, "C", 3}, {0.2f, "A", 1}, {0.6f, "B", 2}}};
    fresh_player.Play(clip, 0).SetEndCallback([&] { Mark("end"); });
    fresh.Step(c.delta);
    EXPECT_EQ(log.lines, c.expected);
  }
}

TEST_F(AnimationPlayerTest, DisabledPlayerHoldsStillAndFiresNothing) {
  walk.loop = false;
  walk.events = {{0.5f, "Mid", 0}};
  int ends = 0;
  AnimationState& state = player->Play(walk, 0);
  state.SetEndCallback([&] { ++ends; });
  Frames(1);
  player->set_enabled(false);
  // The scene's frame count goes on while the player is disabled, so the next frame is the tenth.
  Frames(8);
  EXPECT_EQ(state.time(), 0.25f);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(ends, 0);

  player->set_enabled(true);
  // Resumes from 0.25 without catching up: 0.5 on frame 10 fires Mid, and 1.0 on frame 12 ends the
  // clip.
  Frames(3);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Mid:0@10"}));
  EXPECT_EQ(ends, 1);

  // A destroyed player leaves the system; the next frames must not touch it.
  scene.Destroy(*figure);
  Frames(2);
  EXPECT_EQ(scene.Service<AnimationSystem>().player_count(), 0u);
}

TEST_F(AnimationPlayerTest, EndCallbackRunsOnceAndEveryPlayClearsIt) {
  struct Case {
    const char* name;
    bool loop;
  };
  for (const Case c : {Case{"one-shot", false}, Case{"loop", true}}) {
    SCOPED_TRACE(c.name);
    walk.loop = c.loop;
    player->Play(wave, 0);  // drop the previous case's state
    int ends = 0;
    AnimationState& state = player->Play(walk, 0);
    state.SetEndCallback([&] { ++ends; });
    Frames(3);
    EXPECT_EQ(ends, 0);
    Frames(1);
    EXPECT_EQ(ends, 1);
    Frames(8);
    EXPECT_EQ(ends, 1);
    // Twelve frames are three seconds: a loop has just wrapped to 0, a one-shot is held at its
    // length.
    EXPECT_EQ(state.time(), c.loop ? 0.0f : 1.0f);

    state.SetEndCallback([&] { ++ends; });
    // Playing the clip again drops the callback just set. The rewind and two more seconds would
    // expose it if it had survived.
    player->Play(walk, 0);
    state.SetTime(0);
    Frames(8);
    EXPECT_EQ(ends, 1);
  }
}

TEST_F(AnimationPlayerTest, EndCallbackSetOnAOneShotHeldAtItsEndRunsNextUpdate) {
  walk.loop = false;
  AnimationState& state = player->Play(walk, 0);
  Frames(5);
  int ends = 0;
  // The reused state is already at its end, so no later frame can cross the end; the callback has
  // to run all the same.
  player->Play(walk, 0.25f).SetEndCallback([&] { ++ends; });
  EXPECT_EQ(state.time(), 1.0f);
  Frames(1);
  EXPECT_EQ(ends, 1);
}

TEST_F(AnimationPlayerTest, TimeAdvancesByScaledFrameTime) {
  AnimationState& state = player->Play(walk, 0);
  Time::SetTimeScale(0.5f);
  Frames(1);
  // Half of a 0.25 s frame.
  EXPECT_EQ(state.time(), 0.125f);
}

// A restarting idle: its end callback plays it again and sets a new callback.
struct Idler {
  AnimationPlayer* player;
  const AnimationClip* clip;
  int restarts = 0;
  void Restart() {
    AnimationState& state = player->Play(*clip, 0.25f);
    // Play reuses the state and keeps its time, so the clip has to be rewound here.
    state.SetTime(0);
    // Must come after Play, which clears the callback.
    state.SetEndCallback([this] {
      ++restarts;
      // Replaces the callback that is running at this moment, which is the reentry under test.
      Restart();
    });
  }
};

TEST_F(AnimationPlayerTest, PlayFromCallbacksIsSafe) {
  Idler idler{player, &walk};
  idler.Restart();
  Frames(12);  // three loops of one second
  EXPECT_EQ(idler.restarts, 3);
  EXPECT_EQ(player->state_count(), 1);

  // A listener that switches at once drops the old state mid-walk: its remaining events must
  // not fire and nothing may touch it after it is gone.
  struct Switcher {
    AnimationPlayer* player;
    const AnimationClip* to;
    void OnEvent(const ClipEvent& event) {
      // With no fade this removes the very state whose event is being delivered.
      if (event.function == "Switch") player->Play(*to, 0);
    }
  } switcher{player, &wave};
  walk.events = {{0.1f, "Switch", 0}, {0.2f, "Late", 0}};
  wave.events = {{0.1f, "Wave", 0}};
  player->on_clip_event().Add(&switcher, &Switcher::OnEvent);
  // Takes a copy of the events under another clip, so the run starts from a new state and not from
  // the one Idler left.
  AnimationClip stride{"stride", 1, true, walk.events};
  int ends = 0;
  AnimationState& state = player->Play(stride, 0);
  state.SetEndCallback([&] { ++ends; });
  log.lines.clear();
  // One second crosses Switch, Late and the end of stride, but only Switch may be seen. Wave
  // starts moving on the next frame, hence its event at 14.
  Frames(1, 1.0f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Switch:0@13"}));
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(player->state_count(), 1);
  Frames(1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Switch:0@13", "Wave:0@14"}));
}

TEST_F(AnimationPlayerTest, DisablingFromAnEventStopsTheRestOfTheFrame) {
  struct Killer {
    AnimationPlayer* player;
    void OnEvent(const ClipEvent& event) {
      if (event.function == "Die") player->set_enabled(false);
    }
  } killer{player};
  player->on_clip_event().Add(&killer, &Killer::OnEvent);
  walk.loop = false;
  walk.events = {{0.1f, "Die", 0}, {0.2f, "After", 0}};
  int ends = 0;
  player->Play(walk, 0).SetEndCallback([&] { ++ends; });
  // Two seconds would cross both events and the end; disabling at the first must hold back the
  // other two.
  Frames(1, 2.0f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Die:0@1"}));
  EXPECT_EQ(ends, 0);
}

// The attack plays a clip of any length stretched to 1.5 s: its hit must land at the same
// share of the 1.5 s, to the frame, and its end at 1.5 s.
TEST_F(AnimationPlayerTest, StretchedAttackHitsAndEndsOnTime) {
  struct Case {
    float length;
    float hit;
  };
  constexpr float kFrame60 = 1.0f / 60.0f;
  constexpr double kAttack = 1.5;
  // Absorbs rounding in the summed frame times, yet is far smaller than a 1/60 s frame, so it
  // cannot hide a hit that lands a frame off.
  constexpr double kSlack = 1e-4;
  for (const Case c : {Case{0.9f, 0.45f}, Case{0.9f, 0.2f}, Case{0.9f, 0.0f}, Case{3.0f, 1.0f},
                       Case{3.0f, 2.2f}, Case{3.0f, 0.07f}, Case{3.0f, 3.0f}}) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " hit " + std::to_string(c.hit));
    Scene fresh;
    auto& fresh_player = fresh.CreateObject("Figure").AddComponent<AnimationPlayer>();
    const AnimationClip clip{"attack", c.length, false, {{c.hit, "OnHitFire", 0}}};
    const ClipTransition attack{&clip, 1, clip.events};
    int hit_frame = 0;
    int end_frame = 0;
    int frame = 0;
    struct HitLog {
      int* hit_frame;
      int* frame;
      void OnEvent(const ClipEvent&) {
        // Fails if the hit fires twice, as hit_frame is then already set.
        EXPECT_EQ(*hit_frame, 0);
        *hit_frame = *frame;
      }
    } hits{&hit_frame, &frame};
    fresh_player.on_clip_event().Add(&hits, &HitLog::OnEvent);
    AnimationState& state = fresh_player.Play(attack, 0.25f);
    state.SetEndCallback([&] {
      EXPECT_EQ(end_frame, 0);
      end_frame = frame;
    });
    // Clip seconds per real second: 0.9 / 1.5 = 0.6 slows the short clip, 3.0 / 1.5 = 2 hurries
    // the long one.
    state.SetSpeed(state.length() / static_cast<float>(kAttack));

    // The hit in real time: 0.45 of a 0.9 s clip gives 0.75 s, frame 45. A hit at 0 is expected on
    // frame 1.
    const double hit_at = c.hit * kAttack / c.length;
    double elapsed = 0;
    int expected_hit = 0;
    int expected_end = 0;
    // The callbacks read this same counter, so it must hold the current frame during Step. Running
    // 30 frames past the end at frame 90 would catch a second hit or end.
    for (frame = 1; frame <= 120; ++frame) {
      fresh.Step(kFrame60);
      elapsed += kFrame60;
      if (!expected_hit && elapsed >= hit_at - kSlack) expected_hit = frame;
      if (!expected_end && elapsed >= kAttack - kSlack) expected_end = frame;
    }
    EXPECT_EQ(hit_frame, expected_hit);
    EXPECT_EQ(end_frame, expected_end);
    EXPECT_EQ(end_frame, 90);
    EXPECT_EQ(state.time(), c.length);
  }
}

TEST_F(AnimationPlayerTest, CopyFromATemplateStartsWithoutStatesOrListeners) {
  GameObject& original = scene.CreateTemplate("Figure");
  auto& template_player = original.AddComponent<AnimationPlayer>();
  template_player.on_clip_event().Add(&log, &EventLog::OnEvent);
  template_player.Play(walk, 0);
  wave.events = {{0.1f, "Wave", 0}};

  // The template has a playing state and a listener at this point; the copy must take over
  // neither.
  auto& copy = scene.Instantiate(template_player);
  EXPECT_EQ(copy.state_count(), 0);
  EXPECT_EQ(copy.current(), nullptr);
  EventLog copy_log;
  copy.on_clip_event().Add(&copy_log, &EventLog::OnEvent);
  AnimationState& own = copy.Play(wave, 0);
  Frames(1);
  EXPECT_EQ(own.time(), 0.25f);
  EXPECT_EQ(template_player.state_count(), 1);
  EXPECT_EQ(&template_player.current()->clip(), &walk);
  EXPECT_EQ(template_player.current()->time(), 0.0f);  // templates never run
  EXPECT_EQ(copy_log.lines, (std::vector<std::string>{"Wave:0@1"}));
  // The copy's event went to its own listener only, not to the one added on the template.
  EXPECT_TRUE(log.lines.empty());
}

TEST(MemoryClipSource, FindsByNameAndKeepsAddressesAcrossAdds) {
  platform::core::LogCapture capture;
  MemoryClipSource source;
  const AnimationClip& first = source.Add({"idle", 2, true, {}});
  // Enough adds to make a container grow; one that moved its elements would leave the reference to
  // the first clip dangling.
  for (int i = 0; i < 100; ++i) source.Add({"clip" + std::to_string(i), 1, false, {}});
  EXPECT_EQ(source.Find("idle"), &first);
  EXPECT_EQ(source.Find("none"), nullptr);

  // Breaks two rules at once: the name is taken, and the event at 4 lies past the length of 3. The
  // newer clip wins the lookup while the older one stays alive.
  const AnimationClip& second = source.Add({"idle", 3, true, {{4, "Late", 0}}});
  EXPECT_EQ(source.Find("idle"), &second);
  EXPECT_EQ(first.length, 2.0f);  // still alive for whoever plays it
  EXPECT_TRUE(capture.Contains("added twice"));
  EXPECT_TRUE(capture.Contains("outside the clip"));
}

}  // namespace

/*
 * Runs tweens on a real scene and checks the values they leave on transforms, images, labels and
 * rects. The fixture puts one component of each kind on a single object, begins the scene and
 * steps it by fixed frames; a tween made between steps gets its first share of time in the next
 * one. The tests cover end values, easing, delays, order of completion, killing, destruction of
 * the target and allocation. The scene's Tweens service tells how many are still running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountingNew.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweening.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::core::Time;
using platform::tween::Ease;
using platform::tween::Tweens;
namespace tw = platform::tween;
namespace ui = platform::ui;

namespace {

// A quarter second is exact in binary, so durations such as 0.5 and 1 s end on a whole frame with
// no rounding to allow for.
constexpr float kFrame = 0.25f;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointers are owned by the scene and are set before Begin, so each test starts with a
    // scene already running.
    object = &scene.CreateObject("Object");
    image = &object->AddComponent<ui::Image>();
    label = &object->AddComponent<ui::TextLabel>();
    rect = &object->AddComponent<ui::LayoutRect>();
    scene.Begin();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Step(kFrame);
  }

  Scene scene;
  GameObject* object = nullptr;
  ui::Image* image = nullptr;
  ui::TextLabel* label = nullptr;
  ui::LayoutRect* rect = nullptr;
};

// A money pop every blow: a move, then a fade whose completion destroys the object, each with a
// callback holding a live-checked reference. Once a first round has run, no round allocates.
TEST_F(TweenTest, SteadyTweeningAllocatesNothing) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  int completions = 0;
  long long steady = 0;
  for (int round = 0; round < 4; ++round) {
    const long long before = bench::Allocations();
    // Taken by value into both callbacks, since the inner one runs a frame after the outer one has
    // finished.
    const platform::core::ObjRef<ui::TextLabel> ref = label;
    tw::LocalRotate(object->transform(), {0, 90.0f * static_cast<float>(round), 0}, 0.5f);
    tw::Move(object->transform(), {1, 2, 3}, 0.5f).OnComplete([ref, &completions] {
      tw::Fade(*ref, 0.0f, 0.25f).OnComplete([ref, &completions] { completions += ref ? 1 : 0; });
    });
    // The move ends in the second frame, the fade it starts ends in the third, and the fourth is
    // spare, so no tween is left over for the next round.
    Frames(4);
    // The first round is left out because it may still grow storage that later rounds reuse.
    if (round > 0) steady += bench::Allocations() - before;
  }
  EXPECT_EQ(completions, 4);
  EXPECT_EQ(steady, 0);
}

TEST_F(TweenTest, EveryKindReachesItsEndValue) {
  auto& t = object->transform();
  GameObject& holder = scene.CreateObject("Holder");
  // Turning the parent makes the child's world and local positions differ, so the check on
  // position() shows that Move aims at a world position.
  holder.transform().SetLocalEulerAngles({0, 90, 0});
  GameObject& child = scene.CreateObject("Child", &holder);
  t.SetLocalPosition({1, 0, 0});
  tw::Move(child.transform(), {5, 5, 5}, 1.0f);
  tw::LocalMove(t, {0, 2, 0}, 1.0f);
  tw::LocalRotate(t, {0, 350, 0}, 1.0f);
  tw::Scale(t, 3.0f, 0.5f);
  tw::AnchorMove(*rect, {540, 960}, 1.0f);
  tw::Fade(*image, 0.0f, 1.0f);
  tw::Fade(*label, 0.25f, 0.75f);
  // One second in all. The scale and the label's fade end earlier, so they must also hold their
  // end values afterwards.
  Frames(4);
  EXPECT_EQ(t.local_position(), glm::vec3(0, 2, 0));
  // Compared with a tolerance, as are the angles, because the value goes through a conversion;
  // values that are set directly must match exactly.
  EXPECT_NEAR(glm::distance(child.transform().position(), glm::vec3(5, 5, 5)), 0.0f, 1e-5f);
  EXPECT_NEAR(t.local_euler_angles().y, 350.0f, 1e-3f);
  EXPECT_EQ(t.local_scale(), glm::vec3(3.0f));
  EXPECT_EQ(rect->anchored_position(), glm::vec2(540, 960));
  EXPECT_EQ(image->alpha(), 0.0f);
  EXPECT_EQ(label->alpha(), 0.25f);
  EXPECT_EQ(scene.Service<Tweens>().running(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndRotationTakesTheShortWay) {
  tw::Fade(*image, 0.0f, 1.0f);
  tw::LocalRotate(object->transform(), {0, 350, 0}, 1.0f).SetEase(Ease::kLinear);
  Frames(1);  // created before frame 1, which runs its first quarter
  EXPECT_FLOAT_EQ(image->alpha(), 1.0f - 0.4375f);  // OutQuad(0.25) = 0.4375
  // From 0 to 350 the short way is -10 degrees: a quarter of it is -2.5 = 357.5.
  EXPECT_NEAR(object->transform().local_euler_angles().y, 357.5f, 1e-3f);
}

TEST_F(TweenTest, CompletionCallbacksRunInOrderAndAChainedFadeStartsNextFrame) {
  std::vector<std::string> events;
  tw::Fade(*image, 0.0f, 0.5f).OnComplete([&] {
    events.push_back("image faded in frame " + std::to_string(Time::frame_count()));
    tw::Fade(*label, 0.0f, 0.5f).OnComplete([&] {
      events.push_back("label faded in frame " + std::to_string(Time::frame_count()));
    });
  });
  // Ends in the same frame as the image's fade but was created after it, so its callback comes
  // second.
  tw::AnchorMove(*rect, {1, 1}, 0.5f).OnComplete([&] {
    events.push_back("rect moved in frame " + std::to_string(Time::frame_count()));
  });
  Frames(6);
  // Created before frame 1: 0.5 s at 0.25 s per frame ends in frame 2; the label's fade is
  // created in frame 2 and ends in frame 4.
  EXPECT_EQ(events, (std::vector<std::string>{"image faded in frame 2", "rect moved in frame 2",
                                              "label faded in frame 4"}));
}

TEST_F(TweenTest, KillStopsWhereItStandsWithoutCompleting) {
  bool completed = false;
  tw::Fade(*image, 0.0f, 1.0f).SetEase(Ease::kLinear).OnComplete([&] { completed = true; });
  tw::Fade(*label, 0.0f, 1.0f);
  Frames(1);
  // Returns how many tweens it stopped. The label sits on the same object but is a target of its
  // own, so its fade is not counted and runs on.
  EXPECT_EQ(tw::Kill(*image), 1);
  Frames(4);
  EXPECT_FALSE(completed);
  EXPECT_FLOAT_EQ(image->alpha(), 0.75f);
  EXPECT_EQ(label->alpha(), 0.0f) << "other targets keep running";
  EXPECT_EQ(tw::Kill(*image), 0);
}

TEST_F(TweenTest, TweensDieWithTheirObject) {
  bool completed = false;
  tw::LocalMove(object->transform(), {9, 9, 9}, 1.0f).OnComplete([&] { completed = true; });
  tw::Fade(*image, 0.0f, 1.0f);
  Frames(1);
  scene.Destroy(*object);
  // More frames than the second the tweens had left to run, so a late completion would show.
  Frames(6);
  EXPECT_FALSE(completed);
  EXPECT_EQ(scene.Service<Tweens>().running(), 0u);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItRuns) {
  tw::Fade(*image, 0.0f, 0.25f).SetDelay(0.5f);
  Frames(1);
  image->SetAlpha(0.5f);  // the start value is read when the tween starts running
  Frames(1);
  // Two frames use up the 0.5 s delay. A start value read at creation would have no way of knowing
  // about the 0.5 set in between.
  EXPECT_EQ(image->alpha(), 0.5f) << "delay just ended";
  Frames(1);
  EXPECT_EQ(image->alpha(), 0.0f);
}

}  // namespace

/*
 * Feeds finger events to the touch service of a bare scene and reads back which touches it reports
 * and where. Down, Move and Up act as a single pointer, while SetTouches replaces the whole set at
 * once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"

using platform::core::Scene;
using platform::input::TouchInput;

namespace {

// Copies the touches in index order, so one comparison covers both their number and their places.
std::vector<glm::vec2> Touches(const TouchInput& input) {
  std::vector<glm::vec2> positions;
  for (int i = 0; i < input.touch_count(); ++i) positions.push_back(input.GetTouchPosition(i));
  return positions;
}

TEST(TouchInput, OneFingerGoesDownMovesAndLifts) {
  Scene scene;
  auto& input = scene.Service<TouchInput>();
  EXPECT_EQ(input.touch_count(), 0);
  input.Move({5, 5});  // no finger to move
  EXPECT_EQ(input.touch_count(), 0);

  input.Down({100, 200});
  EXPECT_EQ(Touches(input), (std::vector<glm::vec2>{{100, 200}}));
  input.Move({110, 180});
  EXPECT_EQ(Touches(input), (std::vector<glm::vec2>{{110, 180}}));
  scene.Step(1.0f / 60.0f);  // a held finger stays down across frames
  EXPECT_EQ(Touches(input), (std::vector<glm::vec2>{{110, 180}}));
  input.Up();
  EXPECT_EQ(input.touch_count(), 0);
}

TEST(TouchInput, SeveralFingersKeepTheirOrderAndDownStartsOver) {
  Scene scene;
  auto& input = scene.Service<TouchInput>();
  input.SetTouches({{1, 2}, {3, 4}, {5, 6}});
  input.Move({7, 8});
  // Move shifts only the first finger; the others stay.
  EXPECT_EQ(Touches(input), (std::vector<glm::vec2>{{7, 8}, {3, 4}, {5, 6}}));
  input.Down({9, 9});
  EXPECT_EQ(Touches(input), (std::vector<glm::vec2>{{9, 9}}));
  input.SetTouches({{1, 1}, {2, 2}});
  input.Up();
  // Up lifts both fingers, not just the first.
  EXPECT_EQ(input.touch_count(), 0);
}

}  // namespace

/*
 * Plays finger events into Fingers and checks which touches TouchInput then shows the game. The
 * cases are tables of frames, pairing the events of one poll with the touches expected after it.
 * One Fingers and one TouchInput last through a whole case, so a tap that comes down and lifts in
 * one frame can be shown in that frame and be gone in the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/Fingers.h"
#include "platform/input/TouchInput.h"

using platform::input::Fingers;
using platform::input::TouchInput;

namespace {

struct Event {
  char kind;  // 'd'own, 'm'ove, 'u'p
  int id;
  glm::vec2 pixel = {};
};

// One window poll: its events, then the touches the game sees in that frame.
struct Frame {
  std::vector<Event> events;
  std::vector<glm::vec2> touches;
};

struct Case {
  std::string name;
  std::vector<Frame> frames;
};

constexpr glm::vec2 kA{10, 20};
constexpr glm::vec2 kB{30, 40};
constexpr glm::vec2 kC{50, 60};

// Copies the touches in index order, so one comparison checks their count, order and positions.
std::vector<glm::vec2> Touches(const TouchInput& input) {
  std::vector<glm::vec2> positions;
  for (int i = 0; i < input.touch_count(); ++i) positions.push_back(input.GetTouchPosition(i));
  return positions;
}

// What a drawn game does each frame: hand the fingers over after events, or while a tap lifts.
TEST(Fingers, EveryTapIsSeenDownForOneFrameEvenWhenItLiftsInTheFrameItCameDown) {
  const std::vector<Case> cases = {
      {"quick tap", {{{{'d', 1, kA}, {'u', 1}}, {kA}}, {{}, {}}, {{}, {}}}},
      {"held finger lifts at once", {{{{'d', 1, kA}}, {kA}}, {{{'u', 1}}, {}}}},
      {"quick tap beside a held finger",
       {{{{'d', 1, kA}}, {kA}}, {{{'d', 2, kB}, {'u', 2}}, {kA, kB}}, {{}, {kA}}}},
      {"down, up and down again stays down",
       {{{{'d', 1, kA}, {'u', 1}, {'d', 1, kB}}, {kB}}, {{}, {kB}}}},
      {"a move after the quick lift is ignored",
       {{{{'d', 1, kA}, {'u', 1}, {'m', 1, kC}}, {kA}}, {{}, {}}}},
  };
  for (const Case& c : cases) {
    platform::core::Scene scene;
    auto& input = scene.Service<TouchInput>();
    Fingers fingers;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      const Frame& frame = c.frames[f];
      for (const Event& e : frame.events) {
        if (e.kind == 'd') fingers.Down(e.id, e.pixel);
        if (e.kind == 'm') fingers.Move(e.id, e.pixel);
        if (e.kind == 'u') fingers.Up(e.id);
      }
      // A quick tap depends on lifting(): its second frame has no events, yet the hand-over must
      // still run to take the touch away. When neither condition holds, the input keeps the
      // touches of the frame before.
      if (!frame.events.empty() || fingers.lifting()) fingers.ApplyTo(input);
      EXPECT_EQ(Touches(input), frame.touches) << c.name << ", frame " << f;
    }
  }
}

}  // namespace

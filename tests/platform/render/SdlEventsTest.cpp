/*
 * Checks the translation of SDL's events into the platform's window events, and from there into
 * the game's touches. Small builders make an SDL event with just the fields a test cares about,
 * and Translate runs it against one fixed window scale. The last test carries the results on
 * through Fingers into the scene's TouchInput. SDL counts y from the top and the results count it
 * from the bottom, so most expected positions are flipped.
 */
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/gles/SdlEvents.h"
#include "platform/input/Fingers.h"
#include "platform/input/TouchInput.h"

namespace platform::render {
namespace {

using Kind = WindowEvent::Kind;

// A window of 540 x 960 points drawn at twice the density.
const WindowScale kScale{{540, 960}, {1080, 1920}};

// An event of `type` with every field but its type zero.
SDL_Event Blank(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, with the origin at the top
// left. Device and finger number together identify a finger.
SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
  SDL_Event event = Blank(type);
  event.tfinger.touchId = touch;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// Unlike fingers, mouse positions are in window points. `which` names the mouse, and
// SDL_TOUCH_MOUSEID there marks a click that SDL derived from a touch.
SDL_Event Button(Uint8 button, Uint32 which, int x, int y) {
  SDL_Event event = Blank(SDL_MOUSEBUTTONDOWN);
  event.button.button = button;
  event.button.which = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event WindowChange(Uint8 change) {
  SDL_Event event = Blank(SDL_WINDOWEVENT);
  event.window.event = change;
  return event;
}

// An empty result means the event was ignored. Tests that index [0] directly count on at least one
// window event coming out.
std::vector<WindowEvent> Translate(const SDL_Event& event) {
  std::vector<WindowEvent> out;
  TranslateSdlEvent(event, kScale, out);
  return out;
}

TEST(SdlEvents, FingersBecomeTouchesInDrawablePixelsFromTheBottom) {
  const auto down = Translate(Finger(SDL_FINGERDOWN, 3, 7, 0.25f, 0.25f));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, Kind::kTouchDown);
  // 0.25 of 1080 pixels is 270; a quarter down from the top leaves 0.75 * 1920 = 1440 from the
  // bottom.
  EXPECT_FLOAT_EQ(down[0].pixel.x, 270);
  EXPECT_FLOAT_EQ(down[0].pixel.y, 1440);
  EXPECT_EQ(Translate(Finger(SDL_FINGERMOTION, 3, 7, 0.5f, 0.5f))[0].kind, Kind::kTouchMove);
  const auto up = Translate(Finger(SDL_FINGERUP, 3, 7, 0.5f, 1.0f));
  EXPECT_EQ(up[0].kind, Kind::kTouchUp);
  EXPECT_EQ(up[0].finger, down[0].finger);
  EXPECT_FLOAT_EQ(up[0].pixel.y, 0);
  // The same finger number on another device is another finger.
  EXPECT_NE(Translate(Finger(SDL_FINGERDOWN, 4, 7, 0, 0))[0].finger, down[0].finger);
}

TEST(SdlEvents, OnlyTheRightButtonOfARealMouseIsAClick) {
  const auto right = Translate(Button(SDL_BUTTON_RIGHT, 0, 100, 960));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].kind, Kind::kSecondaryClick);
  // 100 points are 200 pixels at double density, and 960 points down is the window's bottom edge,
  // hence y 0.
  EXPECT_FLOAT_EQ(right[0].pixel.x, 200);
  EXPECT_FLOAT_EQ(right[0].pixel.y, 0);
  // The left button arrives as a finger; a touch's made-up mouse click would count twice.
  EXPECT_TRUE(Translate(Button(SDL_BUTTON_LEFT, 0, 10, 10)).empty());
  EXPECT_TRUE(Translate(Button(SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID, 10, 10)).empty());
}

TEST(SdlEvents, WindowChangesBecomeOurs) {
  const struct {
    Uint8 change;
    Kind kind;
  } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, Kind::kBackground},
               {SDL_WINDOWEVENT_RESTORED, Kind::kForeground},
               {SDL_WINDOWEVENT_CLOSE, Kind::kQuit},
               {SDL_WINDOWEVENT_SIZE_CHANGED, Kind::kResized}};
  for (const auto& c : cases) {
    const auto out = Translate(WindowChange(c.change));
    ASSERT_EQ(out.size(), 1u) << int(c.change);
    EXPECT_EQ(out[0].kind, c.kind) << int(c.change);
  }
  // The SDL event was built without a size, so the size reported can only come from the window
  // scale.
  EXPECT_EQ(Translate(WindowChange(SDL_WINDOWEVENT_SIZE_CHANGED))[0].size, kScale.pixels);
  SDL_Event background{};
  // The app-wide notice, sent on mobile systems, must have the same effect as minimizing a window.
  background.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_EQ(Translate(background)[0].kind, Kind::kBackground);
  EXPECT_TRUE(Translate(WindowChange(SDL_WINDOWEVENT_MOVED)).empty());
}

// From SDL's events to the game's touches: the first finger down stays the first touch.
TEST(SdlEvents, FingersFeedTheGamesTouchesInTheOrderTheyCameDown) {
  core::Scene scene;
  auto& touches = scene.Service<input::TouchInput>();
  input::Fingers fingers;
  // Applies the fingers after every SDL event, as if each came in a frame of its own, even when
  // the translation yields nothing.
  auto feed = [&](const SDL_Event& event) {
    for (const WindowEvent& e : Translate(event)) {
      if (e.kind == Kind::kTouchDown) fingers.Down(e.finger, e.pixel);
      if (e.kind == Kind::kTouchMove) fingers.Move(e.finger, e.pixel);
      if (e.kind == Kind::kTouchUp) fingers.Up(e.finger);
    }
    fingers.ApplyTo(touches);
  };
  feed(Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f));
  feed(Finger(SDL_FINGERDOWN, 1, 2, 0.0f, 1.0f));
  feed(Finger(SDL_FINGERMOTION, 1, 1, 1.0f, 0.0f));
  feed(Finger(SDL_FINGERMOTION, 1, 9, 0.1f, 0.1f));  // never down: ignored
  ASSERT_EQ(touches.touch_count(), 2);
  // The first finger moved after the second came down and still holds index 0. Its place at the
  // top right, (1, 0) in SDL's terms, is (1080, 1920) in pixels from the bottom.
  EXPECT_EQ(touches.GetTouchPosition(0), glm::vec2(1080, 1920));
  EXPECT_EQ(touches.GetTouchPosition(1), glm::vec2(0, 0));
  feed(Finger(SDL_FINGERUP, 1, 1, 1.0f, 0.0f));
  ASSERT_EQ(touches.touch_count(), 1);
  // Once the first finger lifts, the second moves up from index 1 to 0 with its position
  // unchanged.
  EXPECT_EQ(touches.GetTouchPosition(0), glm::vec2(0, 0));
  feed(Finger(SDL_FINGERUP, 1, 2, 0, 0));
  EXPECT_EQ(touches.touch_count(), 0);
}

}  // namespace
}  // namespace platform::render

#pragma once

#include "platform/input/Fingers.h"
#include "platform/render/Window.h"

namespace scene {
class GameSession;
}

namespace app {

// What a window's input does to the game, apart from the window itself: fingers by id, resizes,
// going to the background and back. A drawn game feeds it the window's events, a replay the
// recorded ones, so both hand the game the same touches.
class WindowInput {
 public:
  explicit WindowInput(scene::GameSession& session) : session_(session) {}

  // Takes one touch, resize, background or foreground event (others are the window's own).
  // Returns whether the fingers changed.
  bool Handle(const platform::render::WindowEvent& event);
  // A quick tap was handed over and still has to lift: hand the touches over again.
  bool lifting() const { return fingers_.lifting(); }
  // Gives the game the fingers down now.
  void HandTouches();
  bool paused() const { return paused_; }

 private:
  void CommitStore();

  scene::GameSession& session_;
  platform::input::Fingers fingers_;
  bool paused_ = false;
};

}  // namespace app

#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::render {

/// What the window reports, in our own terms. Pixels are drawable pixels from the bottom-left
/// corner, like the touches the game reads.
struct WindowEvent {
  enum class Kind {
    kQuit,
    kBackground,  // minimised, or the app was sent away
    kForeground,
    kResized,  // `size` is the new drawable size
    kTouchDown,
    kTouchMove,
    kTouchUp,
    kSecondaryClick,  // the right mouse button: the left one is the finger
  };
  Kind kind = Kind::kQuit;
  std::int64_t finger = 0;
  glm::vec2 pixel{0};
  glm::ivec2 size{0};
};

struct WindowOptions {
  std::string title = "Merge Battle";
  int width = 540;
  int height = 960;
  /// Draws into an offscreen surface: no display needed.
  bool offscreen = false;
};

/// A window with a current OpenGL ES 3.0 context, or an offscreen surface with one.
class Window {
 public:
  virtual ~Window() = default;

  /// Appends what happened since the last poll to `events`.
  virtual void PollEvents(std::vector<WindowEvent>& events) = 0;
  /// Shows the frame drawn (waits for the display's refresh in a window).
  virtual void Swap() = 0;
  virtual glm::ivec2 drawable_size() const = 0;
};

}  // namespace platform::render

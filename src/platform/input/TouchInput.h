#pragma once

#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::input {

/// The fingers on the screen now, in screen pixels from the bottom-left corner
/// (scene.Service<TouchInput>()). The window backend, tests and scripts all feed it through the
/// same calls.
class TouchInput : public core::SceneSystem {
 public:
  explicit TouchInput(core::Scene&) {}

  int touch_count() const { return static_cast<int>(touches_.size()); }
  /// Precondition: 0 <= index < touch_count().
  glm::vec2 GetTouchPosition(int index) const;

  /// Replaces every finger; an empty list lifts them all.
  void SetTouches(std::vector<glm::vec2> positions) { touches_ = std::move(positions); }

  /// One-finger helpers. Down puts a single finger at `position`; Move slides the first finger
  /// and does nothing while none is down; Up lifts every finger.
  void Down(glm::vec2 position) { touches_.assign(1, position); }
  void Move(glm::vec2 position);
  void Up() { touches_.clear(); }

  void Run(core::FramePhase) override {}

 private:
  std::vector<glm::vec2> touches_;
};

}  // namespace platform::input

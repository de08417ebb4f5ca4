#pragma once

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

/// The drawable area in pixels (scene.Service<Screen>()). Headless runs keep the portrait phone
/// default; the window backend sets the real size.
class Screen : public core::SceneSystem {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  explicit Screen(core::Scene&) {}

  int width() const { return width_; }
  int height() const { return height_; }
  /// Sizes below one pixel are raised to one, so aspect ratios stay finite.
  void SetSize(int width, int height);

  void Run(core::FramePhase) override {}

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace platform::render

#pragma once

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::haptics {

/// The phone's vibration patterns (scene.Service<Haptics>()). Headless there is no motor, so
/// each pattern only counts its plays, which tests and scripts read back.
class Haptics : public core::SceneSystem {
 public:
  explicit Haptics(core::Scene&) {}

  /// Plays the short, soft-impact pattern once.
  void SoftImpact();
  int soft_impact_count() const { return soft_impact_count_; }

  void Run(core::FramePhase) override {}

 private:
  int soft_impact_count_ = 0;
};

}  // namespace platform::haptics

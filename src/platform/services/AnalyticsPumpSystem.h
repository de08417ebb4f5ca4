#pragma once

#include "platform/core/SceneSystem.h"
#include "platform/services/GameAnalyticsSdk.h"

namespace platform::core {
class Scene;
}

namespace platform::sdk {

/// Pumps this thread's analytics backend once per frame, at the end of the frame.
/// Register with scene.Service<AnalyticsPumpSystem>().
class AnalyticsPumpSystem : public core::SceneSystem {
 public:
  explicit AnalyticsPumpSystem(core::Scene&) {}

  void Run(core::FramePhase phase) override {
    if (phase == core::FramePhase::kEndOfFrame) Analytics().Pump();
  }
};

}  // namespace platform::sdk

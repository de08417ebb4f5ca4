#pragma once

#include "platform/core/SceneSystem.h"
#include "platform/core/Time.h"
#include "platform/services/AdMediationSdk.h"
#include "platform/services/AttributionSdk.h"

namespace platform::core {
class Scene;
}

namespace platform::sdk {

/// Pumps this thread's ad and attribution backends once per frame, at the end of the frame, by
/// the frame's unscaled length: ads keep their pace while the game is slowed or paused.
class SdkPumpSystem : public core::SceneSystem {
 public:
  explicit SdkPumpSystem(core::Scene&) {}

  void Run(core::FramePhase phase) override {
    if (phase != core::FramePhase::kEndOfFrame) return;
    Ads().Pump(core::Time::unscaled_delta_time());
    Attribution().Pump(core::Time::unscaled_delta_time());
  }
};

}  // namespace platform::sdk

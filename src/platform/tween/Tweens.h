#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/ObjRef.h"
#include "platform/core/SceneSystem.h"
#include "platform/tween/Ease.h"

namespace platform::tween {

/// One running tween. Options are set right after creation, while the reference is certainly
/// valid (it stays valid until the tween ends or is killed).
class Tween {
 public:
  Tween& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  /// Called once, after the end value has been applied; not called when the tween is killed.
  Tween& OnComplete(std::function<void()> on_complete) {
    on_complete_ = std::move(on_complete);
    return *this;
  }
  Tween& SetDelay(float seconds) {
    elapsed_ = -seconds;
    return *this;
  }
  float duration() const { return duration_; }

 private:
  friend class Tweens;
  // Reads the start value when the tween first runs and returns the setter for eased progress.
  using Starter = std::function<std::function<void(float)>()>;

  const void* target_ = nullptr;
  core::ObjRef<core::Object> life_;
  Starter start_;
  std::function<void(float)> apply_;
  std::function<void()> on_complete_;
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  Ease ease_ = Ease::kOutQuad;
  std::int64_t created_frame_ = 0;
  bool dead_ = false;
};

/// The scene's tweens, run in the tween phase in creation order. A tween created during a frame
/// first advances in the next one and ends in the first frame by which its duration has
/// passed. It dies, without completing, when the object it animates is destroyed.
class Tweens : public core::SceneSystem {
 public:
  explicit Tweens(core::Scene& /*scene*/) {}
  void Run(core::FramePhase phase) override;

  /// `target` identifies the tween for Kill; `life` is the object whose destruction ends it.
  Tween& Add(const void* target, core::ObjRef<core::Object> life, float duration,
             Tween::Starter start);
  /// Stops every tween of `target` where it stands, without completing it. Returns how many.
  int Kill(const void* target);
  int CountFor(const void* target) const;
  std::size_t running() const;

 private:
  void Advance(Tween& tween, float delta);

  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace platform::tween

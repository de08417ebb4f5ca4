#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/InplaceFunction.h"
#include "platform/core/ObjRef.h"
#include "platform/core/SceneSystem.h"
#include "platform/tween/Ease.h"

namespace platform::tween {

/// One running tween. Options are set right after creation, while the reference is certainly
/// valid (it stays valid until the tween ends or is killed).
class Tween {
 public:
  using OnCompleteFunction = core::InplaceFunction<void(), 48>;
  /// Sets the eased progress; the first call reads the start value.
  using Apply = core::InplaceFunction<void(float), 64>;

  Tween& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  /// Called once, after the end value has been applied; not called when the tween is killed.
  Tween& OnComplete(OnCompleteFunction on_complete) {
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

  const void* target_ = nullptr;
  core::ObjRef<core::Object> life_;
  Apply apply_;
  OnCompleteFunction on_complete_;
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  Ease ease_ = Ease::kOutQuad;
  std::int64_t created_frame_ = 0;
  bool dead_ = false;
};

/// The scene's tweens, run in the tween phase in creation order. A tween created during a frame
/// first advances in the next one and ends in the first frame by which its duration has
/// passed. It dies, without completing, when the object it animates is destroyed. A tween that
/// ended is kept for the next one made, so steady tweening allocates nothing.
class Tweens : public core::SceneSystem {
 public:
  explicit Tweens(core::Scene& /*scene*/) {}
  void Run(core::FramePhase phase) override;

  /// `target` identifies the tween for Kill; `life` is the object whose destruction ends it.
  Tween& Add(const void* target, core::ObjRef<core::Object> life, float duration,
             Tween::Apply apply);
  /// Stops every tween of `target` where it stands, without completing it. Returns how many.
  int Kill(const void* target);
  int CountFor(const void* target) const;
  std::size_t running() const;

 private:
  void Advance(Tween& tween, float delta);
  // Moves the dead tweens to spare_, the living keeping their order.
  void Sweep();

  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> spare_;
};

}  // namespace platform::tween

#pragma once

#include "platform/core/SceneSystem.h"
#include "platform/prefs/PrefStore.h"

namespace platform::core {
class Scene;
}

namespace platform::prefs {

/// Gives a scene its preference store and commits the store at the end of every frame, so a
/// frame's writes land together or not at all.
class PrefsCommitSystem : public core::SceneSystem {
 public:
  explicit PrefsCommitSystem(core::Scene&) {}

  /// Precondition: `store` outlives the scene (or is detached with nullptr first).
  void Attach(PrefStore* store) { store_ = store; }
  /// The attached store, or nullptr.
  PrefStore* store() const { return store_; }

  void Run(core::FramePhase phase) override {
    if (phase == core::FramePhase::kEndOfFrame && store_) store_->Commit();
  }

 private:
  PrefStore* store_ = nullptr;
};

}  // namespace platform::prefs

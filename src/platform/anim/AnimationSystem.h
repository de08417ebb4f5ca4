#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::anim {

class AnimationPlayer;

/// Advances the scene's enabled players once per frame, in the animation phase, by the scaled
/// frame time. Players join on enable and leave on disable; a player enabled while the phase
/// runs first advances in the next frame.
class AnimationSystem : public core::SceneSystem {
 public:
  explicit AnimationSystem(core::Scene& scene) { (void)scene; }
  void Run(core::FramePhase phase) override;
  std::size_t player_count() const;

 private:
  friend class AnimationPlayer;
  void Add(AnimationPlayer& player);
  void Remove(AnimationPlayer& player);

  std::vector<AnimationPlayer*> players_;  // null where one left during Run
  bool running_ = false;
};

}  // namespace platform::anim

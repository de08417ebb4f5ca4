/*
 * Holds the enabled players in joining order and advances them in the animation phase. Leaving
 * during Run only nulls the slot, which keeps the loop's indices right; the nulls are erased once
 * the loop is done.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Time.h"

namespace platform::anim {

void AnimationSystem::Run(core::FramePhase phase) {
  if (phase != core::FramePhase::kAnimation) return;
  const float delta = core::Time::delta_time();
  running_ = true;
  // Index loop: callbacks may enable or disable players.
  const std::size_t count = players_.size();
  for (std::size_t i = 0; i < count; ++i) {
    AnimationPlayer* player = players_[i];
    // A listener of an earlier player may have taken this one out or made it inactive.
    if (player && player->is_active_and_enabled()) player->Advance(delta);
  }
  running_ = false;
  std::erase(players_, nullptr);
}

// Slots nulled during Run are not counted.
std::size_t AnimationSystem::player_count() const {
  return static_cast<std::size_t>(
      std::count_if(players_.begin(), players_.end(), [](const AnimationPlayer* p) { return p; }));
}

void AnimationSystem::Add(AnimationPlayer& player) { players_.push_back(&player); }

void AnimationSystem::Remove(AnimationPlayer& player) {
  auto it = std::find(players_.begin(), players_.end(), &player);
  if (it == players_.end()) return;
  if (running_) {
    *it = nullptr;
  } else {
    players_.erase(it);
  }
}

}  // namespace platform::anim

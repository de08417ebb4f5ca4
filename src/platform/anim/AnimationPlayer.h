#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/InplaceFunction.h"

namespace platform::anim {

class AnimationSystem;

/// One clip (or transition) playing on a player: its time, speed and blend weight. Made by
/// AnimationPlayer::Play.
class AnimationState {
 public:
  AnimationState(const AnimationClip& clip, const ClipTransition* transition);
  /// A blank state with room for a clip's events, for a player's spares: reset before use.
  AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  const AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length; }
  float speed() const { return speed_; }
  /// Time only runs forward: a speed below 0 holds the state like 0.
  void SetSpeed(float speed) { speed_ = speed; }
  float time() const { return time_; }
  /// Wrapped into a looping clip, clamped into a one-shot. A restart: events at `time` itself
  /// fire when time next moves on.
  void SetTime(float time);
  float weight() const { return weight_; }
  /// Called once in the first update in which this state is current and its time has reached
  /// its length (for a looping state: passed it), after that update's events; then cleared.
  /// Every Play of the state clears it too.
  using EndCallback = core::InplaceFunction<void()>;
  void SetEndCallback(EndCallback on_end) { on_end_ = std::move(on_end); }

 private:
  friend class AnimationPlayer;

  // What one update covered, in clip seconds: from `from` to the end of the clip, `laps` times
  // round from 0 to the end, then from 0 to `to`; or just from `from` to `to` when no lap.
  struct Pass {
    bool moved = false;
    bool ended = false;
    bool from_inclusive = false;
    int laps = 0;
    float from = 0;
    float to = 0;
  };

  bool Loops() const { return clip_->loop && clip_->length > 0; }
  bool Matches(const AnimationClip* clip, const ClipTransition* transition) const {
    return clip_ == clip && transition_ == transition;
  }
  Pass Advance(float delta);
  // As if made anew for `clip`, reusing the storage of its events; its restarts go on counting,
  // so nothing that watched it before takes it for the same play.
  void Reset(const AnimationClip& clip, const ClipTransition* transition);

  const AnimationClip* clip_ = nullptr;
  const ClipTransition* transition_ = nullptr;  // identity only, never read after construction
  std::vector<ClipEvent> events_;               // sorted by time, inside the clip
  EndCallback on_end_;
  float speed_ = 1;
  float time_ = 0;
  float weight_ = 0;
  float cursor_ = 0;  // events up to here have been passed
  bool cursor_inclusive_ = true;
  std::uint32_t restarts_ = 0;
};

/// Plays clips on one figure with fixed-speed cross-fades, and reports their events. Advanced
/// by the scene's AnimationSystem while active and enabled. A copy (from a template) keeps no
/// states and no listeners; states are made by the first Play.
class AnimationPlayer : public core::Behaviour<AnimationPlayer> {
 public:
  AnimationPlayer() = default;
  AnimationPlayer(const AnimationPlayer& other) : Behaviour(other) {}

  /// Fades the played state's weight toward 1 and every other's toward 0, each at 1 /
  /// `fade_duration` per second (at once when `fade_duration` <= 0); a state that fades out to
  /// 0 is removed. A state already made for the clip is reused with its time and weight; a
  /// transition's state is separate from its clip's. The reference stays valid until the state
  /// is removed, so use it right away.
  AnimationState& Play(const AnimationClip& clip, float fade_duration);
  AnimationState& Play(const ClipTransition& transition, float fade_duration);

  /// The state last played, or none before the first Play.
  const AnimationState* current() const { return current_; }
  int state_count() const { return static_cast<int>(states_.size()); }
  /// Every state with its weight, for sampling poses.
  const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

  /// Every event the current state's time passes. Listeners may
  /// Play, set times or disable the player; the rest of that update's events then do not fire.
  core::Event<const ClipEvent&>& on_clip_event() { return on_clip_event_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;

  AnimationState& PlayState(const AnimationClip& clip, const ClipTransition* transition,
                            float fade_duration);
  void Advance(float delta);
  void MoveWeights(float delta);
  void FireEvents(AnimationState& state, const AnimationState::Pass& pass);
  bool StillPlaying(const AnimationState& state, std::uint32_t restarts) const;
  void Remove(std::size_t index);
  void Spare(std::unique_ptr<AnimationState> state);
  // The lists and spare states a figure's cross-fades need, made as the player is first enabled
  // (as the figure is made), not in the frames that play.
  void Prepare();

  std::vector<std::unique_ptr<AnimationState>> states_;
  // Removed while callbacks run: kept alive until the update ends, so the state whose events
  // are being walked is neither freed nor its address reused by a new state meanwhile.
  std::vector<std::unique_ptr<AnimationState>> retired_;
  // States faded out, kept to be reset for the next clip played: playing allocates nothing.
  std::vector<std::unique_ptr<AnimationState>> spare_;
  AnimationState* current_ = nullptr;
  AnimationSystem* system_ = nullptr;
  core::Event<const ClipEvent&> on_clip_event_;
  float fade_rate_ = 0;  // weight per second; 0 after an instant switch
  bool advancing_ = false;
};

}  // namespace platform::anim

/*
 * Plays clips with cross-fades: the current state's weight moves to 1 while the others move to 0
 * and are then dropped. Advance moves the states' times first, then the weights, and fires the
 * current state's events last, because callbacks may call Play and change the list. Dropped states
 * become spares that the next clip reuses; during Advance they wait in `retired_` first, so a
 * state still being read is not reset. The player is registered with the AnimationSystem while
 * enabled.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Assert.h"
#include "platform/core/Scene.h"

namespace platform::anim {
namespace {

// Summed frame steps land a hair short of where exact arithmetic would; a point of the clip
// counts as reached this close to it (relative to the clip's length, at least 1 s).
constexpr float kTimeSlack = 1e-5f;
// The same for fades: a weight that would end this close to its goal is set to it.
constexpr float kWeightSlack = 1e-5f;
// A hitch on a very short looping clip must not fire its events thousands of times.
constexpr int kMaxLapsPerUpdate = 16;
// A figure plays one state and fades out one or two more; a clip has a few events.
constexpr int kPreparedStates = 3;
constexpr std::size_t kReservedEvents = 4;

// A 10 s clip gets 0.0001 s, a 0.2 s clip still 0.00001 s.
float Slack(float length) { return kTimeSlack * std::max(length, 1.0f); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimationState

AnimationState::AnimationState(const AnimationClip& clip, const ClipTransition* transition) {
  Reset(clip, transition);
  restarts_ = 0;
}

AnimationState::AnimationState() { events_.reserve(kReservedEvents); }

void AnimationState::Reset(const AnimationClip& clip, const ClipTransition* transition) {
  clip_ = &clip;
  transition_ = transition;
  // A transition's events replace the clip's own, even when it has none. They are copied, so the
  // clamping and sorting below leave the source untouched.
  const std::vector<ClipEvent>& events = transition ? transition->events : clip.events;
  events_.assign(events.begin(), events.end());
  on_end_ = nullptr;
  speed_ = transition ? transition->speed : 1.0f;
  time_ = 0;
  weight_ = 0;
  cursor_ = 0;
  // Lets an event at time 0 fire on the first step.
  cursor_inclusive_ = true;
  ++restarts_;
  const float length = std::max(clip.length, 0.0f);
  // An event set at 1.2 s in a 1 s clip fires at the clip's end instead of being out of reach.
  for (ClipEvent& event : events_) event.time = std::clamp(event.time, 0.0f, length);
  // Stable and in place: a clip has a handful of events, and a buffered sort would allocate.
  for (std::size_t i = 1; i < events_.size(); ++i) {
    for (std::size_t j = i; j > 0 && events_[j].time < events_[j - 1].time; --j) {
      std::swap(events_[j], events_[j - 1]);
    }
  }
}

void AnimationState::SetTime(float time) {
  const float length = std::max(clip_->length, 0.0f);
  // In a looping 2 s clip, 5 becomes 1 and -0.5 becomes 1.5.
  if (Loops()) {
    time = std::fmod(time, length);
    if (time < 0) time += length;
    if (time >= length) time = 0;  // -tiny + length rounds up to length
  } else {
    time = std::clamp(time, 0.0f, length);
  }
  time_ = time;
  cursor_ = time;
  cursor_inclusive_ = true;
  // Tells FireEvents, if a callback made this jump, to give up the rest of its old pass.
  ++restarts_;
}

// Moves the time and returns the stretch of clip crossed, for FireEvents. In a looping 1 s clip at
// 0.9, a step of 0.3 gives one lap, a time of 0.2 and a stretch from 0.9 round to just past 0.2.
AnimationState::Pass AnimationState::Advance(float delta) {
  const float length = std::max(clip_->length, 0.0f);
  Pass pass;
  const float step = delta * speed_;
  // Time never runs backwards here. A one-shot clip already at its end reports the end again, so
  // an end callback set late still fires.
  if (!(step > 0)) {  // also NaN
    pass.ended = !Loops() && time_ >= length;
    return pass;
  }
  pass.moved = true;
  pass.from = cursor_;
  pass.from_inclusive = cursor_inclusive_;
  const float slack = Slack(length);
  float reached = time_ + step;
  if (Loops()) {
    while (reached + slack >= length && pass.laps < kMaxLapsPerUpdate) {
      reached -= length;
      ++pass.laps;
    }
    // Laps beyond the cap are folded away, and their events do not fire.
    if (reached + slack >= length) reached = std::fmod(reached, length);
    pass.ended = pass.laps > 0;
    time_ = std::clamp(reached, 0.0f, length);
    pass.to = std::min(reached + slack, length);
  } else if (reached + slack >= length) {
    pass.ended = true;
    time_ = length;
    pass.to = length;
  } else {
    time_ = reached;
    pass.to = reached + slack;
  }
  // The cursor runs ahead of `time_` by the slack, and the next pass excludes it, so an event
  // taken slightly early does not fire twice.
  cursor_ = pass.to;
  cursor_inclusive_ = false;
  return pass;
}

// ---------------------------------------------------------------------------------------------
// AnimationPlayer

AnimationState& AnimationPlayer::Play(const AnimationClip& clip, float fade_duration) {
  return PlayState(clip, nullptr, fade_duration);
}

AnimationState& AnimationPlayer::Play(const ClipTransition& transition, float fade_duration) {
  MB_ASSERT(transition.clip != nullptr, "transition without a clip");
  return PlayState(*transition.clip, &transition, fade_duration);
}

AnimationState& AnimationPlayer::PlayState(const AnimationClip& clip,
                                           const ClipTransition* transition, float fade_duration) {
  // A state found here keeps its time and weight: playing the same clip again does not rewind it,
  // which takes SetTime.
  auto it = std::find_if(states_.begin(), states_.end(),
                         [&](const auto& state) { return state->Matches(&clip, transition); });
  if (it == states_.end()) {
    if (spare_.empty()) {
      states_.push_back(std::make_unique<AnimationState>(clip, transition));
    } else {
      states_.push_back(std::move(spare_.back()));
      spare_.pop_back();
      states_.back()->Reset(clip, transition);
    }
    it = std::prev(states_.end());
  }
  AnimationState& state = **it;
  current_ = &state;
  // The end callback belongs to one Play; set it again on the returned state each time.
  state.on_end_ = nullptr;
  if (fade_duration > 0) {
    // Weight per second: a fade of 0.25 s gives 4, so updates of 0.1 s take a new state through
    // 0.4 and 0.8 to 1.
    fade_rate_ = 1.0f / fade_duration;
    return state;
  }
  fade_rate_ = 0;
  state.weight_ = 1;
  // Backwards, because Remove erases the entry and shifts those behind it.
  for (std::size_t i = states_.size(); i-- > 0;) {
    if (states_[i].get() != &state) Remove(i);
  }
  return state;
}

void AnimationPlayer::Remove(std::size_t index) {
  // A callback's Play may drop the very state FireEvents is reading; as a spare it could be reset
  // at once for another clip.
  if (advancing_) {
    retired_.push_back(std::move(states_[index]));
  } else {
    Spare(std::move(states_[index]));
  }
  states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Kept for the next clip, its end callback let go: what it holds goes with it now.
void AnimationPlayer::Spare(std::unique_ptr<AnimationState> state) {
  state->on_end_ = nullptr;
  spare_.push_back(std::move(state));
}

void AnimationPlayer::Prepare() {
  // Room already reserved means this was done on an earlier enable.
  if (states_.capacity() != 0) return;
  states_.reserve(kPreparedStates);
  retired_.reserve(kPreparedStates);
  spare_.reserve(kPreparedStates);
  for (int i = 0; i < kPreparedStates; ++i) {
    spare_.push_back(std::make_unique<AnimationState>());
  }
}

void AnimationPlayer::OnEnable() {
  Prepare();
  system_ = &scene().Service<AnimationSystem>();
  system_->Add(*this);
}

void AnimationPlayer::OnDisable() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

void AnimationPlayer::Advance(float delta) {
  if (states_.empty()) return;
  advancing_ = true;
  // Remembered because a callback may change `current_`; the pass belongs to this state.
  AnimationState* current = current_;
  AnimationState::Pass pass;
  for (const auto& state : states_) {
    const AnimationState::Pass advanced = state->Advance(delta);
    if (state.get() == current) pass = advanced;
  }
  MoveWeights(delta);
  if (current) FireEvents(*current, pass);
  advancing_ = false;
  for (auto& state : retired_) Spare(std::move(state));
  retired_.clear();
}

void AnimationPlayer::MoveWeights(float delta) {
  const float step = fade_rate_ * std::max(delta, 0.0f);
  for (std::size_t i = states_.size(); i-- > 0;) {
    AnimationState& state = *states_[i];
    const float target = &state == current_ ? 1.0f : 0.0f;
    const float gap = target - state.weight_;
    if (std::abs(gap) <= step + kWeightSlack) {
      state.weight_ = target;
    } else {
      state.weight_ += gap > 0 ? step : -step;
    }
    // The current state stays even at weight 0, where a fade-in begins.
    if (&state != current_ && state.weight_ <= 0) Remove(i);
  }
}

// False once a callback has switched clips, jumped in time or disabled the player; the remaining
// events and the end callback are then skipped.
bool AnimationPlayer::StillPlaying(const AnimationState& state, std::uint32_t restarts) const {
  return current_ == &state && state.restarts_ == restarts && is_active_and_enabled();
}

void AnimationPlayer::FireEvents(AnimationState& state, const AnimationState::Pass& pass) {
  const std::uint32_t restarts = state.restarts_;
  if (pass.moved && on_clip_event_.HasListeners()) {
    const float length = std::max(state.clip_->length, 0.0f);
    // A pass from 0.9 over one lap to 0.2 in a 1 s clip is checked as 0.9 to 1, then 0 to 0.2 with
    // an event at 0 included.
    for (int lap = 0; lap <= pass.laps; ++lap) {
      const float from = lap == 0 ? pass.from : 0.0f;
      const bool from_inclusive = lap == 0 ? pass.from_inclusive : true;
      const float to = lap == pass.laps ? pass.to : length;
      for (const ClipEvent& event : state.events_) {
        // Reset sorted the events by time, so the later ones lie beyond the stretch too.
        if (event.time > to) break;
        if (event.time < from || (event.time == from && !from_inclusive)) continue;
        on_clip_event_.Fire(event);
        if (!StillPlaying(state, restarts)) return;
      }
    }
  }
  if (!pass.ended || !state.on_end_) return;
  // Moved out before the call, so it fires once, and a callback that calls Play or sets a new end
  // callback does not destroy the function being run.
  const AnimationState::EndCallback on_end = std::move(state.on_end_);
  state.on_end_ = nullptr;
  on_end();
}

}  // namespace platform::anim

#include "platform/tween/Tweens.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform::tween {
namespace {

bool Alive(const core::ObjRef<core::Object>& life) {
  core::Object* object = life.get();
  if (!object) return false;
  // A pending destroy already counts as gone, though the reference still resolves.
  if (auto* game_object = dynamic_cast<core::GameObject*>(object)) {
    return !game_object->destroy_pending();
  }
  auto* component = dynamic_cast<core::Component*>(object);
  return !component || !component->destroy_pending();
}

}  // namespace

Tween& Tweens::Add(const void* target, core::ObjRef<core::Object> life, float duration,
                   Tween::Apply apply) {
  std::unique_ptr<Tween> tween;
  if (spare_.empty()) {
    tween = std::make_unique<Tween>();
  } else {
    tween = std::move(spare_.back());
    spare_.pop_back();
    *tween = Tween();
  }
  tween->target_ = target;
  tween->life_ = life;
  tween->duration_ = std::max(duration, 0.0f);
  tween->apply_ = std::move(apply);
  tween->created_frame_ = core::Time::frame_count();
  Tween& ref = *tween;
  tweens_.push_back(std::move(tween));
  return ref;
}

void Tweens::Run(core::FramePhase phase) {
  if (phase != core::FramePhase::kTween) return;
  const std::int64_t frame = core::Time::frame_count();
  const float delta = core::Time::delta_time();
  // Completion callbacks may add tweens; those wait for the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween& tween = *tweens_[i];
    if (tween.dead_ || tween.created_frame_ == frame) continue;
    if (!Alive(tween.life_)) {
      tween.dead_ = true;
      continue;
    }
    Advance(tween, delta);
  }
  Sweep();
}

void Tweens::Sweep() {
  std::size_t kept = 0;
  for (auto& tween : tweens_) {
    if (tween->dead_) {
      // What its callables hold goes now, not when the tween is next used.
      *tween = Tween();
      spare_.push_back(std::move(tween));
    } else {
      tweens_[kept++] = std::move(tween);
    }
  }
  tweens_.resize(kept);
}

void Tweens::Advance(Tween& tween, float delta) {
  tween.elapsed_ += delta;
  if (tween.elapsed_ < 0.0f) return;  // still in its delay
  const float t = tween.duration_ > 0.0f ? std::min(tween.elapsed_ / tween.duration_, 1.0f) : 1.0f;
  tween.apply_(t >= 1.0f ? 1.0f : Evaluate(tween.ease_, t));
  if (t < 1.0f) return;
  tween.dead_ = true;
  if (tween.on_complete_) {
    const Tween::OnCompleteFunction on_complete = std::move(tween.on_complete_);
    on_complete();
  }
}

int Tweens::Kill(const void* target) {
  int killed = 0;
  for (auto& tween : tweens_) {
    if (!tween->dead_ && tween->target_ == target) {
      tween->dead_ = true;
      ++killed;
    }
  }
  return killed;
}

int Tweens::CountFor(const void* target) const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& tween) {
    return !tween->dead_ && tween->target_ == target;
  }));
}

std::size_t Tweens::running() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                                [](const auto& tween) { return !tween->dead_; }));
}

}  // namespace platform::tween

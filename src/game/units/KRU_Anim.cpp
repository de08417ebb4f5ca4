#include "game/units/KRU_Anim.h"

#include <cstddef>

#include "game/flow/Names.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

using platform::core::ObjRef;
using platform::core::Random;

namespace {
constexpr float kFade = 0.25f;
constexpr float kAttackSeconds = 1.5f;
constexpr float kRunRhythm = 1.3f;
// A fighter whose blow found no target attacks again before its last attack finished, and then
// listens twice or more until the finish: room for a few.
constexpr std::size_t kAttackListeners = 4;
}  // namespace

// Its fighter subscribes to both at every blow: room for it is made with the figure.
void KRU_Anim::Awake() {
  evt_anim_finish_fire.Reserve(kAttackListeners);
  evt_anim_hit_fire.Reserve(kAttackListeners);
}

void KRU_Anim::OnEnable() { Listen(true); }

void KRU_Anim::OnDisable() { Listen(false); }

void KRU_Anim::Listen(bool on) {
  auto* player = _ANIM_PLAYER.get();
  if (!player || on == listening_) return;
  if (on) {
    player->on_clip_event().Add(this, &KRU_Anim::OnClipEvent);
  } else {
    player->on_clip_event().Remove(this, &KRU_Anim::OnClipEvent);
  }
  listening_ = on;
}

void KRU_Anim::SetAnimPlayer(platform::anim::AnimationPlayer* player) {
  if (player == _ANIM_PLAYER.get()) return;
  Listen(false);
  _ANIM_PLAYER = player;
  if (is_active_and_enabled()) Listen(true);
}

// The player and the clip to play, or none when the figure lacks either.
platform::anim::AnimationPlayer* KRU_Anim::Ready(int type, const void* clip) {
  transform().SetLocalPosition({0, _ANIM_UP_Y, 0});
  if (type < 0 || !clip) return nullptr;
  return _ANIM_PLAYER.get();
}

void KRU_Anim::Idle(int type) {
  ++idle_count_;
  last_idle_type_ = type;
  const Clip* clip = type >= 0 && type < static_cast<int>(_IDLE.size()) ? _IDLE[type] : nullptr;
  auto* player = Ready(type, clip);
  _type = type;
  if (!player) return;
  auto& state = player->Play(*clip, kFade);
  state.SetSpeed(0.5f + Random::Range(0.0f, 0.25f));
  state.SetTime(0);
  state.SetEndCallback([self = ObjRef<KRU_Anim>(this)] {
    if (self) self->OnFinishIdle();
  });
}

void KRU_Anim::OnFinishIdle() { StartCoroutine(CR_Idle(0.1f + Random::Range(0.0f, 0.2f))); }

platform::core::Routine KRU_Anim::CR_Idle(float pause) {
  co_await platform::core::WaitSeconds{pause};
  if (_type >= 0) Idle(_type);
}

void KRU_Anim::Run(int type) {
  const Clip* clip = type >= 0 && type < static_cast<int>(_RUN.size()) ? _RUN[type] : nullptr;
  auto* player = Ready(type, clip);
  _type = -1;
  if (!player) return;
  auto& state = player->Play(*clip, kFade);
  const float r = state.length() / kRunRhythm;
  state.SetSpeed(r > 1 ? r : kRunRhythm);
}

void KRU_Anim::Fire(int type) {
  const bool known = type >= 0 && type < static_cast<int>(_FIRE.size());
  const platform::anim::ClipTransition* attack = known ? &_FIRE[type] : nullptr;
  auto* player = Ready(type, attack && attack->clip ? attack : nullptr);
  _type = -1;
  if (!player) return;
  auto& state = player->Play(*attack, kFade);
  // Back-to-back attacks can find the last one's state still fading out at its end; every
  // attack starts from its beginning, or its hit would never come.
  state.SetTime(0);
  state.SetEndCallback([self = ObjRef<KRU_Anim>(this)] {
    if (self) self->OnFinishFire();
  });
  state.SetSpeed(state.length() / kAttackSeconds);
}

void KRU_Anim::OnHitFire(int type) {
  (void)type;
  evt_anim_hit_fire.Fire();
}

void KRU_Anim::OnFinishFire() { evt_anim_finish_fire.Fire(); }

void KRU_Anim::OnClipEvent(const platform::anim::ClipEvent& event) {
  if (event.id == names::kHitFireEventId) OnHitFire(event.int_parameter);
}

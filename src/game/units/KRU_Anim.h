#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"

// Drives one figure's animations: idles that loop with varied speeds and pauses, a run at a
// fixed rhythm, and an attack that always lasts 1.5 s and reports its hit and its end.
class KRU_Anim : public platform::core::Behaviour<KRU_Anim> {
 public:
  using Clip = platform::anim::AnimationClip;

  float _ANIM_UP_Y = 0;
  platform::core::ObjRef<platform::anim::AnimationPlayer> _ANIM_PLAYER;
  std::vector<const Clip*> _IDLE = std::vector<const Clip*>(4, nullptr);
  std::vector<const Clip*> _RUN = std::vector<const Clip*>(4, nullptr);
  std::vector<platform::anim::ClipTransition> _FIRE =
      std::vector<platform::anim::ClipTransition>(4);

  platform::core::Event<> evt_anim_finish_fire;
  platform::core::Event<> evt_anim_hit_fire;

  void Idle(int type);
  void Run(int type);
  void Fire(int type);
  void OnHitFire(int type);
  void SetAnimPlayer(platform::anim::AnimationPlayer* player);

  int type() const { return _type; }
  int idleCount() const { return idle_count_; }
  int lastIdleType() const { return last_idle_type_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnFinishIdle();
  void OnFinishFire();
  platform::core::Routine CR_Idle(float pause);
  void OnClipEvent(const platform::anim::ClipEvent& event);
  void Listen(bool on);
  platform::anim::AnimationPlayer* Ready(int type, const void* clip);

  int _type = -1;
  int idle_count_ = 0;
  int last_idle_type_ = -1;
  bool listening_ = false;
};

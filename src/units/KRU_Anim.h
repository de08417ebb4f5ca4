/*
 * Keeps a record of idle requests: the type last asked for and how many requests came, repeats
 * included.
 */
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"

// Animation control of a figure: which clip the fighter plays.
class KRU_Anim : public platform::core::Behaviour<KRU_Anim> {
 public:
  platform::core::ObjRef<platform::core::GameObject> _ANIM_PLAYER;

  void Idle(int type) {
    last_idle_type_ = type;
    ++idle_count_;
  }
  void SetAnimPlayer(platform::core::GameObject* player) { _ANIM_PLAYER = player; }

  int lastIdleType() const { return last_idle_type_; }
  int idleCount() const { return idle_count_; }

  // The animation player is the one object reference held here, so it is all there is to remap.
  void RemapRefs(const platform::core::RefRemap& remap) override { remap(_ANIM_PLAYER); }

 private:
  // -1 means no request yet, as type 0 is a real one.
  int last_idle_type_ = -1;
  int idle_count_ = 0;
};

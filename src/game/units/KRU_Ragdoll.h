#pragma once

#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/physics/RigidBody.h"

// The figure's rag doll: kinematic while the fighter lives, so only the animation moves it;
// released once at death to fall under gravity and a random push.
class KRU_Ragdoll : public platform::core::Behaviour<KRU_Ragdoll> {
 public:
  float _DIE_FORCE = 0;

  void Kill();
  bool killed() const { return _killed; }
  const std::vector<platform::core::ObjRef<platform::physics::RigidBody>>& bodies() const {
    return _ragdoll;
  }

 protected:
  void Awake() override;

 private:
  std::vector<platform::core::ObjRef<platform::physics::RigidBody>> _ragdoll;
  std::vector<platform::core::ObjRef<platform::anim::AnimationPlayer>> _anim;
  bool _killed = false;
};

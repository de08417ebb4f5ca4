/*
 * Declares the component that copies a projectile prototype onto a source object and hands the
 * copy to the caller, who later releases it.
 */
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"

class KRU_Bullet;
class KRU_Unit;

// Makes projectiles in a ranged figure's hand.
class KRU_Fire : public platform::core::Behaviour<KRU_Fire> {
 public:
  platform::core::ObjRef<platform::core::GameObject> _FIRE_SRC;
  platform::core::ObjRef<platform::core::GameObject> _BULLET_PROT;

  KRU_Bullet* Fire(KRU_Unit* trg, int earn_per_attack, int earn_per_hit, int attack);
};

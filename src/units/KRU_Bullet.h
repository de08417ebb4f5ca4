#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

// A projectile, held in the thrower's hand until released.
class KRU_Bullet : public platform::core::Behaviour<KRU_Bullet> {
 public:
  void Die() { scene().Destroy(gameObject()); }
};

#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"

class KRU_Unit;

// A thrown projectile: it rides in the thrower's hand until released, then homes in on its
// target, spinning, and deals the blow on arrival. It vanishes if its target dies first.
class KRU_Bullet : public platform::core::Behaviour<KRU_Bullet> {
 public:
  bool free = false;
  int SPEED = 70;

  void SetTarget(KRU_Unit* obj, int earn_per_attack, int earn_per_hit, int attack);
  void Die();

  KRU_Unit* target() const;
  glm::vec3 spin_rate() const { return _q; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Finish();
  void OnTargetDie();
  void Forget();

  platform::core::ObjRef<KRU_Unit> _target;
  int _earn_per_attack = 0;
  int _earn_per_hit = 0;
  int _attack = 0;
  glm::vec3 _rot{0};
  glm::vec3 _q{0};
};

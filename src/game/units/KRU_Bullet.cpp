/*
 * Flies a projectile from release to impact. SetTarget stores the blow's numbers and subscribes to
 * the target's death; Update does nothing until `free` is set, then moves and spins the projectile
 * each frame until Finish lands the blow. Die and OnDestroy both run Forget, so the target keeps
 * no subscription to a destroyed projectile.
 */
#include "game/units/KRU_Bullet.h"

#include <glm/geometric.hpp>

#include "game/units/KRU_Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using platform::core::Random;

KRU_Unit* KRU_Bullet::target() const { return _target.get(); }

void KRU_Bullet::SetTarget(KRU_Unit* obj, int earn_per_attack, int earn_per_hit, int attack) {
  Forget();
  _target = obj;
  _earn_per_attack = earn_per_attack;
  _earn_per_hit = earn_per_hit;
  _attack = attack;
  if (!obj) return;
  obj->evt_die.Add(this, &KRU_Bullet::OnTargetDie);
  // Farther targets, faster tumble, mostly about the x axis.
  const float m = 24 * glm::distance(transform().position(), obj->transform().position());
  const float r1 = Random::Range(0.8f, 1.0f);
  const float r2 = Random::Range(-0.2f, 0.2f);
  const float r3 = Random::Range(-0.2f, 0.2f);
  _q = {m * r1, m * r2, m * r3};
}

void KRU_Bullet::Update() {
  KRU_Unit* target = _target.get();
  if (!target || !free) return;
  const float dt = platform::core::Time::delta_time();
  const glm::vec3 d = target->transform().position() - transform().position();
  const float step = static_cast<float>(SPEED) * dt;
  const float length = glm::length(d);
  // A gap no longer than this frame's travel counts as arrival, or the step would overshoot: at
  // SPEED 70 and dt 0.02 that is 1.4 units. It also keeps a zero length out of the division below.
  if (length <= step) {
    Finish();
    return;
  }
  transform().SetPosition(transform().position() + d / length * step);
  _rot += _q * dt;
  transform().SetRotation(platform::core::Transform::QuatFromEuler(_rot));
}

void KRU_Bullet::Finish() {
  if (KRU_Unit* target = _target.get()) {
    target->evt_die.Remove(this, &KRU_Bullet::OnTargetDie);
    // Unsubscribed and cleared before Hit, because a killing blow fires evt_die and would call
    // OnTargetDie in the middle of Finish.
    _target.reset();
    target->Hit(nullptr, _attack, _earn_per_hit, _earn_per_attack);
  }
  Die();
}

void KRU_Bullet::OnTargetDie() { Die(); }

void KRU_Bullet::Forget() {
  if (KRU_Unit* target = _target.get()) target->evt_die.Remove(this, &KRU_Bullet::OnTargetDie);
  _target.reset();
}

void KRU_Bullet::Die() {
  Forget();
  scene().Destroy(game_object());
}

void KRU_Bullet::OnDestroy() { Forget(); }

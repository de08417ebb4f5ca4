/*
 * Collects the figure's rigid bodies and animation players once in Awake; Kill then switches the
 * players off before handing the bodies to physics.
 */
#include "game/units/KRU_Ragdoll.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

using platform::core::Random;

void KRU_Ragdoll::Awake() {
  for (auto* body : game_object().GetComponentsInChildren<platform::physics::RigidBody>()) {
    body->SetKinematic(true);
    _ragdoll.emplace_back(body);
  }
  for (auto* player : game_object().GetComponentsInChildren<platform::anim::AnimationPlayer>()) {
    _anim.emplace_back(player);
  }
}

void KRU_Ragdoll::Kill() {
  if (_killed) return;
  _killed = true;
  for (auto& player : _anim) {
    if (player) player->set_enabled(false);
  }
  for (auto& ref : _ragdoll) {
    auto* body = ref.get();
    if (!body) continue;
    body->SetKinematic(false);
    // Each axis is drawn separately for each body: a _DIE_FORCE of 100 gives -100 to 100 on each,
    // so the parts scatter.
    const float x = Random::Range(-_DIE_FORCE, _DIE_FORCE);
    const float y = Random::Range(-_DIE_FORCE, _DIE_FORCE);
    const float z = Random::Range(-_DIE_FORCE, _DIE_FORCE);
    body->AddForce({x, y, z});
  }
}

/*
 * Clones the projectile prototype under the source object, at its origin and unrotated, and gives
 * it its target and blow; the clone then rides along until its `free` flag is set.
 */
#include "game/units/KRU_Fire.h"

#include "game/units/KRU_Bullet.h"
#include "platform/core/Scene.h"

KRU_Bullet* KRU_Fire::Fire(KRU_Unit* trg, int earn_per_attack, int earn_per_hit, int attack) {
  const platform::core::GameObject* proto = _BULLET_PROT.get();
  platform::core::GameObject* source = _FIRE_SRC.get();
  if (!proto || !source) return nullptr;
  auto& copy = scene().Instantiate(*proto, &source->transform());
  copy.transform().SetLocalPosition(glm::vec3(0));
  copy.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  auto* bullet = copy.GetComponent<KRU_Bullet>();
  if (bullet) bullet->SetTarget(trg, earn_per_attack, earn_per_hit, attack);
  return bullet;
}

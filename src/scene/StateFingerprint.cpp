#include "scene/StateFingerprint.h"

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace scene {

int CountBodies(const platform::core::Scene& scene) {
  int count = 0;
  for (const auto& root : scene.roots()) {
    if (!root->destroy_pending() && root->GetComponent<KRU_Unit>()) ++count;
  }
  return count;
}

void FoldState(platform::core::Fnv1a& hash, const GameRefs& refs) {
  const KRU_Storage& storage = *refs.storage;
  hash.Add(platform::core::Time::frame_count());
  hash.Add(static_cast<int>(refs.state->Stage()));
  hash.Add(std::string_view(ToString(refs.state->State())));
  for (const int value : {storage.money(), storage.GetUnitCost(0), storage.cost_level(),
                          storage.current_level(), storage.GetLevelEarned(), refs.tutor->step()}) {
    hash.Add(value);
  }
  for (const auto& ref : refs.field->units_stack()) {
    const KRU_Unit* unit = ref.get();
    if (!unit) continue;
    for (const int value :
         {unit->enemy ? 1 : 0, unit->type(), unit->level(), unit->map_x, unit->map_z}) {
      hash.Add(value);
    }
    hash.Add(unit->GetLife());
  }
  const auto lit = refs.field->LitCell();
  hash.Add(lit ? lit->x : -1);
  hash.Add(lit ? lit->y : -1);
}

}  // namespace scene

/*
 * Counts the fighters among a scene's root objects and folds the game state into a running hash.
 * Progress numbers go in first, then two values per fighter on the field, then the lit cell. Each
 * value is mixed into what came before, so two runs match only if they add the same values in the
 * same order.
 */
#include "scene/StateFingerprint.h"

#include <cstdint>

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
    // One word for the small numbers: each Add waits on the one before it.
    const auto field = [](int value, int shift) {
      // The 16-bit cast keeps a negative value out of its neighbours' bits. An enemy of type 1,
      // level 2 at cell (3, 4) packs to 0x8001000200030004.
      return std::uint64_t{static_cast<std::uint16_t>(value)} << shift;
    };
    hash.Add(field(unit->enemy ? 1 : 0, 63) | field(unit->type(), 48) | field(unit->level(), 32) |
             field(unit->map_x, 16) | field(unit->map_z, 0));
    hash.Add(unit->GetLife());
  }
  // With no lit cell, -1 goes in twice, so the number of values stays the same.
  const auto lit = refs.field->LitCell();
  hash.Add(lit ? lit->x : -1);
  hash.Add(lit ? lit->y : -1);
}

}  // namespace scene

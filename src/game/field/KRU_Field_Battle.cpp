// Target choice, the outcome check and calming the board when a battle ends.
#include <glm/geometric.hpp>

#include "game/field/KRU_Field.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Random.h"

namespace {

// Types 2 and up are the ones every fighter would rather go for.
constexpr int kPreferredType = 2;

bool Preferred(const KRU_Unit& unit) { return unit.type() >= kPreferredType; }

}  // namespace

// Counts the opponents first, then makes a second pass to choose one. As soon as one opponent is
// of a preferred type, the others are left out of the choice. Fighters of types 0 and 1 pick at
// random, the rest take the nearest. The result is null when the other side has nobody.
KRU_Unit* KRU_Field::GetTarget(const KRU_Unit* unit) const {
  if (!unit) return nullptr;
  int candidates = 0;
  int preferred = 0;
  for (const auto& ref : _units_stack) {
    const KRU_Unit* other = ref.get();
    if (!other || other->enemy == unit->enemy) continue;
    ++candidates;
    if (Preferred(*other)) ++preferred;
  }
  if (candidates == 0) return nullptr;
  const bool only_preferred = preferred > 0;

  if (unit->type() == 0 || unit->type() == 1) {
    // The upper bound is exclusive, and pick counts down over the same filter the first pass used.
    // With opponents of types 0, 2 and 3, preferred is 2; a pick of 1 passes over type 2 and
    // returns type 3.
    int pick = platform::core::Random::Range(0, only_preferred ? preferred : candidates);
    for (const auto& ref : _units_stack) {
      KRU_Unit* other = ref.get();
      if (!other || other->enemy == unit->enemy) continue;
      if (only_preferred && !Preferred(*other)) continue;
      if (pick-- == 0) return other;
    }
    return nullptr;
  }

  const glm::vec3 from = unit->transform().position();
  KRU_Unit* best = nullptr;
  float best_distance = 0;
  for (const auto& ref : _units_stack) {
    KRU_Unit* other = ref.get();
    if (!other || other->enemy == unit->enemy) continue;
    if (only_preferred && !Preferred(*other)) continue;
    const float distance = glm::distance(from, other->transform().position());
    // The strict comparison keeps the earlier fighter in the list when two are equally far.
    if (!best || distance < best_distance) {
      best = other;
      best_distance = distance;
    }
  }
  return best;
}

// Spawning, dropping and clearing mark the counts stale. A change of a fighter's side alone does
// not, so the side must be set before the next count.
void KRU_Field::CountSides() const {
  if (!sides_dirty_) return;
  any_enemy_ = false;
  any_player_ = false;
  for (const auto& ref : _units_stack) {
    const KRU_Unit* unit = ref.get();
    if (!unit) continue;
    (unit->enemy ? any_enemy_ : any_player_) = true;
  }
  sides_dirty_ = false;
}

void KRU_Field::VerifyUnits() {
  CountSides();
  if (any_enemy_ && any_player_) return;
  // The enemy side is tested first, so a board with nobody left on either side counts as a win.
  if (!any_enemy_) {
    evt_field_win.Fire();
  } else {
    evt_field_fail.Fire();
  }
}

void KRU_Field::RelaxAllUnits() {
  // Over a copy, kept: the outcome's frame must not allocate.
  units_copy_.assign(_units_stack.begin(), _units_stack.end());
  for (const auto& ref : units_copy_) {
    if (auto* unit = ref.get()) unit->Relax();
  }
}

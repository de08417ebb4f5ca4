// The player's half in the preference store: six keys per fighter plus a count.
#include <string>

#include "field/KRU_Field.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "progress/KRU_Storage.h"
#include "units/KRU_Unit.h"

namespace {

std::string RecordKey(const KRU_Storage& storage, const char* field, int n) {
  return storage.Key(std::string(field) + std::to_string(n));
}

}  // namespace

void KRU_Field::SaveLevel() {
  KRU_Storage& storage = *_STORAGE;
  auto& store = storage.prefs();
  int n = 0;
  for (const auto& ref : _units_stack) {
    const KRU_Unit* unit = ref.get();
    if (!unit || unit->GetLife() <= 0 || unit->enemy) continue;
    store.SetInt(RecordKey(storage, "_enemy_", n), 1);
    store.SetInt(RecordKey(storage, "_life_", n), unit->GetLife());
    store.SetInt(RecordKey(storage, "_type_", n), unit->type());
    store.SetInt(RecordKey(storage, "_level_", n), unit->level());
    store.SetInt(RecordKey(storage, "_x_", n), unit->map_x);
    store.SetInt(RecordKey(storage, "_y_", n), unit->map_z);
    ++n;
  }
  store.SetInt(storage.Key("_cnt"), n);
}

void KRU_Field::LoadLevel() {
  KRU_Storage& storage = *_STORAGE;
  const auto& store = storage.prefs();
  const int count = store.GetInt(storage.Key("_cnt"), 0);
  // Both grids together hold at most this many fighters; a larger count is damaged data and
  // must not keep us reading records that could never find a cell.
  const int capacity = 2 * _FIELD_WIDTH * _FIELD_HEIGHT;
  if (count > capacity) {
    platform::core::Log::Warning("Saved layout lists " + std::to_string(count) +
                                 " fighters but the board holds " + std::to_string(capacity) +
                                 "; the rest is skipped");
  }
  for (int n = 0; n < count && n < capacity; ++n) {
    const int d = store.GetInt(RecordKey(storage, "_enemy_", n), 0);
    store.GetInt(RecordKey(storage, "_life_", n), 0);  // kept in the record, never applied
    const int t = store.GetInt(RecordKey(storage, "_type_", n), 0);
    const int l = store.GetInt(RecordKey(storage, "_level_", n), 0);
    const int x = store.GetInt(RecordKey(storage, "_x_", n), 0);
    const int z = store.GetInt(RecordKey(storage, "_y_", n), 0);
    const bool enemy = d == 0;
    // Damaged or foreign data: keep the rest of the line-up rather than stack or lose fighters.
    if (!InGrid(x, z)) {
      platform::core::Log::Warning("Saved fighter " + std::to_string(n) + " skipped: cell (" +
                                   std::to_string(x) + ", " + std::to_string(z) +
                                   ") is outside the grid");
      continue;
    }
    Grid& grid = enemy ? _enemy_map : _map;
    if (Cell(grid, x, z)) {
      platform::core::Log::Warning("Saved fighter " + std::to_string(n) + " skipped: cell (" +
                                   std::to_string(x) + ", " + std::to_string(z) +
                                   ") is already taken");
      continue;
    }
    KRU_Unit& unit = Spawn(storage.GetPrototype(enemy), grid, x, z);
    unit.enemy = enemy;
    unit.set_type(t);
    unit.set_level(l);
    SetPos(unit);
  }
}

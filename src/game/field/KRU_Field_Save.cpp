// The player's half in the preference store: six keys per fighter plus a count.
#include <charconv>
#include <string>

#include "game/field/KRU_Field.h"
#include "game/progress/KRU_Storage.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace {

// One fighter of the saved line-up, as the store keeps it.
struct SavedFighter {
  int side = 0;  // 1 for the player's; 0, or a missing key, reads as the enemy's
  int life = 0;  // kept in the record, never applied
  int type = 0;
  int level = 0;
  int x = 0;
  int z = 0;
};

// Its keys, "<prefix><key><n>", in the order they are written.
constexpr struct {
  const char* key;
  int SavedFighter::*field;
} kSavedFighterKeys[] = {
    {"_enemy_", &SavedFighter::side}, {"_life_", &SavedFighter::life},
    {"_type_", &SavedFighter::type},  {"_level_", &SavedFighter::level},
    {"_x_", &SavedFighter::x},        {"_y_", &SavedFighter::z},
};

// Written into `key`: the battle button saves the half, and its keys are built in the same
// storage every time.
std::string_view RecordKey(const KRU_Storage& storage, const char* field, int n, std::string& key) {
  storage.KeyInto(key, field);
  char digits[16];
  key.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  return key;
}

std::string& KeyBuffer() {
  thread_local std::string key;
  return key;
}

}  // namespace

void KRU_Field::SaveLevel() {
  KRU_Storage& storage = *_STORAGE;
  auto& store = storage.prefs();
  int n = 0;
  for (const auto& ref : _units_stack) {
    const KRU_Unit* unit = ref.get();
    if (!unit || unit->GetLife() <= 0 || unit->enemy) continue;
    const SavedFighter fighter{1,           unit->GetLife(), unit->type(), unit->level(),
                               unit->map_x, unit->map_z};
    for (const auto& [key, field] : kSavedFighterKeys) {
      store.SetInt(RecordKey(storage, key, n, KeyBuffer()), fighter.*field);
    }
    ++n;
  }
  storage.KeyInto(KeyBuffer(), "_cnt");
  store.SetInt(KeyBuffer(), n);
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
    SavedFighter fighter;
    for (const auto& [key, field] : kSavedFighterKeys) {
      fighter.*field = store.GetInt(RecordKey(storage, key, n, KeyBuffer()), 0);
    }
    const int x = fighter.x;
    const int z = fighter.z;
    const bool enemy = fighter.side == 0;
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
    unit.set_type(fighter.type);
    unit.set_level(fighter.level);
    SetPos(unit);
  }
}

// Level set-up and spawning.
#include <cstddef>

#include "game/field/KRU_Field.h"
#include "game/field/KRU_Level.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

using platform::core::GameObject;

namespace {
// The tutorial's first purchase lands next to the fighter the level starts with.
constexpr int kTutorCellX = 2;
constexpr int kTutorCellZ = 2;
// At most a fighter's dying, idling, hair, nails and wave run at once; the screens, the camera
// and the SDK start a few more.
constexpr std::size_t kRoutinesPerFighter = 5;
constexpr std::size_t kOtherRoutines = 16;
}  // namespace

// Both halves are emptied before loading, because LoadLevel skips a saved fighter whose cell is
// taken. The level's own rows then fill only the sides that the save left without fighters.
void KRU_Field::InitLevel(const KRU_Level& lev) {
  ClearEnemy();
  ClearMy();
  LoadLevel();
  bool any_player = false;
  bool any_enemy = false;
  for (const auto& unit : _units_stack) {
    if (!unit) continue;
    (unit->enemy ? any_enemy : any_player) = true;
  }
  // A side with a saved line-up keeps it.
  for (const LevelLine& line : kLevelLines) {
    // The flags were settled before this loop, so a side's first row does not stop its second and
    // third from being filled.
    if (line.enemy ? any_enemy : any_player) continue;
    InitLine(lev.*line.types, lev.*line.levels, line.row, line.enemy);
  }
  evt_field_change_units.Fire();
}

void KRU_Field::ClearEnemy() { Clear(_enemy_map); }

void KRU_Field::ClearMy() { Clear(_map); }

void KRU_Field::Clear(Grid& grid) {
  for (int x = 0; x < _FIELD_WIDTH; ++x) {
    for (int z = 0; z < _FIELD_HEIGHT; ++z) {
      UnitRef& cell = Cell(grid, x, z);
      KRU_Unit* unit = cell.get();
      if (!unit) continue;
      // The list holds both sides, so only the fighter in this cell is taken out. This has to come
      // before the cell is reset, since the cell's value is what the search matches.
      std::erase(_units_stack, cell);
      sides_dirty_ = true;
      scene().Destroy(unit->game_object());
      cell.reset();
    }
  }
  evt_field_change_units.Fire();
}

// Registers the new fighter in its cell and in the common list. It does not check the cell, so
// callers pass one that is inside the grid and free. They then set the side, type and level, place
// the fighter, and announce the change once it is complete.
KRU_Unit& KRU_Field::Spawn(const GameObject& proto, Grid& grid, int x, int z) {
  GameObject& copy = scene().Instantiate(proto, transform().parent());
  KRU_Unit& unit = *copy.GetComponent<KRU_Unit>();
  unit.Init(_STORAGE.get(), this);
  unit.map_x = x;
  unit.map_z = z;
  Cell(grid, x, z) = &unit;
  _units_stack.emplace_back(unit);
  sides_dirty_ = true;
  // Room for routines grows with the board: 10 fighters ask for 16 + 5 * 10 = 66.
  scene().routines().Reserve(kOtherRoutines + kRoutinesPerFighter * _units_stack.size());
  return unit;
}

// The index in the list is the column and id is the row. Types {-1, 2, -1, 0, -1} put fighters in
// columns 1 and 3 only. Entries past the grid's width are ignored, and a missing level counts as
// 0.
void KRU_Field::InitLine(const std::vector<int>& types, const std::vector<int>& levels, int id,
                         bool enemy) {
  Grid& grid = enemy ? _enemy_map : _map;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i] < 0 || !InGrid(static_cast<int>(i), id)) continue;
    KRU_Unit& unit = Spawn(_STORAGE->GetPrototype(enemy), grid, static_cast<int>(i), id);
    unit.enemy = enemy;
    unit.set_type(types[i]);
    unit.set_level(i < levels.size() ? levels[i] : 0);
    SetPos(unit);
  }
}

KRU_Unit* KRU_Field::Born(const GameObject& proto, Grid& grid) {
  std::vector<std::pair<int, int>> free;
  for (int x = 0; x < _FIELD_WIDTH; ++x) {
    for (int z = 0; z < _FIELD_HEIGHT; ++z) {
      if (!Cell(grid, x, z)) free.emplace_back(x, z);
    }
  }
  // A full half ends here, before a random index is asked of an empty list.
  if (free.empty()) return nullptr;
  auto [x, z] = free[platform::core::Random::Range(0, static_cast<int>(free.size()))];
  // The tutorial's cell only when it is free: two fighters never share a cell.
  const bool tutor_cell_free =
      InGrid(kTutorCellX, kTutorCellZ) && !Cell(grid, kTutorCellX, kTutorCellZ);
  // During the tutorial's first step its own cell replaces the random choice.
  if (_TUTOR->step() == 1 && tutor_cell_free) {
    x = kTutorCellX;
    z = kTutorCellZ;
  }
  return &Spawn(proto, grid, x, z);
}

// False means the half is full and nothing changed; OnBuyUnit relies on that to take money only
// for a fighter that was placed.
bool KRU_Field::BornUnit(int type) {
  KRU_Unit* unit = Born(_STORAGE->GetPrototype(false), _map);
  if (!unit) return false;
  unit->enemy = false;
  unit->set_type(type);
  unit->set_level(kBornLevel);
  SetPos(*unit);
  evt_field_change_units.Fire();
  return true;
}

// Does nothing when the enemy half is full.
void KRU_Field::BornEnemy(int type) {
  KRU_Unit* unit = Born(_STORAGE->GetPrototype(true), _enemy_map);
  if (!unit) return;
  unit->enemy = true;
  unit->set_type(type);
  unit->set_level(kBornLevel);
  SetPos(*unit);
  evt_field_change_units.Fire();
}

// Placing a released fighter, merging, and taking fighters off the board.
#include <cmath>

#include "game/field/KRU_Field.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Scene.h"

void KRU_Field::PutIt(KRU_Unit* unit) {
  if (!unit) return;
  HideCells();
  const glm::vec3 p = unit->transform().position();
  float x = p.x;
  // A drop at or past the edge is pulled one unit inside, so it lands in the border column. With a
  // _limit_x of 6.25 and a pitch of 2.5, x = 9 becomes 5.25 and gives floor(11.5 / 2.5) = 4.
  if (x >= _limit_x) x = _limit_x - 1;
  if (x <= -_limit_x) x = 1 - _limit_x;
  const int column = static_cast<int>(std::floor((_limit_x + x) / (_CELL_WIDTH + _CELL_DX)));
  int row = 0;
  if (!unit->enemy) {
    // The player's rows run towards negative z, so a drop beyond the middle line counts as row 0.
    float z = std::min(p.z, 0.0f);
    if (z <= -_limit_z) z = 1 - _limit_z;
    row = static_cast<int>(std::floor(-z / (_CELL_HEIGHT + _CELL_DY)));
  } else {
    float z = std::max(p.z, 0.0f);
    if (z >= _limit_z) z = _limit_z - 1;
    row = static_cast<int>(std::floor(z / (_CELL_HEIGHT + _CELL_DY)));
  }
  Grid& grid = GridOf(*unit);
  if (!InGrid(column, row)) {
    SetPos(*unit);
    return;
  }
  KRU_Unit* occupant = Cell(grid, column, row).get();
  if (!occupant || occupant == unit) {
    // The old cell is emptied before the new one is written: they may be the same cell, and the
    // other order would erase the fighter just placed.
    if (InGrid(unit->map_x, unit->map_z)) Cell(grid, unit->map_x, unit->map_z).reset();
    unit->map_x = column;
    unit->map_z = row;
    SetPos(*unit);
    Cell(grid, column, row) = unit;
    unit->StartBornPart();
    return;
  }
  if (occupant->Merge(unit)) {
    DropUnit(unit, true);
    if (!unit->enemy) evt_field_merge.Fire();
  } else {
    SetPos(*unit);
    unit->StartBornPart();
  }
}

void KRU_Field::DropUnit(KRU_Unit* unit, bool dest) {
  if (!unit) return;
  Grid& grid = GridOf(*unit);
  if (InGrid(unit->map_x, unit->map_z)) {
    UnitRef& cell = Cell(grid, unit->map_x, unit->map_z);
    // The cell is emptied only if it still holds this fighter, not another that took its place.
    if (cell == unit) cell.reset();
  }
  std::erase(_units_stack, UnitRef(unit));
  sides_dirty_ = true;
  if (dest) scene().Destroy(unit->game_object());
  evt_field_change_units.Fire();
}

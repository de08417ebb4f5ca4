/*
 * Lays out two mirrored grids, the player's towards negative z and the enemy's towards positive z,
 * and converts between positions and cells. Awake must run first, as it sizes the grids, sets the
 * limits and creates the markers. The lit marker is itself the record of the chosen cell:
 * ConvertPosition lights it and LitCell reads it back.
 */
#include "game/field/KRU_Field.h"

#include <cmath>

#include "game/ui/KRU_Stat.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

using platform::core::GameObject;

void KRU_Field::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_TUTOR", _TUTOR},
                                      {"_STAT", _STAT},
                                      {"_CELL_PROTO", _CELL_PROTO},
                                      {"_FINGER", _FINGER}});
  _fing = _FINGER->GetComponent<platform::ui::LayoutRect>();
  const int w = _FIELD_WIDTH;
  const int h = _FIELD_HEIGHT;
  _map.assign(static_cast<std::size_t>(w * h), UnitRef());
  _enemy_map.assign(static_cast<std::size_t>(w * h), UnitRef());
  // The grid is centred on x = 0, so `_limit_x` is half its width, while `_limit_z` is the full
  // depth from z = 0. Five columns 2 wide with gaps of 0.5 give (2 + 10) / 2 = 6.
  _limit_x = (_CELL_DX * static_cast<float>(w - 1) + _CELL_WIDTH * static_cast<float>(w)) * 0.5f;
  _limit_z = _CELL_DY * static_cast<float>(h - 1) + _CELL_HEIGHT * static_cast<float>(h);
  const GameObject& proto = *_CELL_PROTO;
  for (int x = 0; x < w; ++x) {
    const float left = -_limit_x + static_cast<float>(x) * (_CELL_WIDTH + _CELL_DX);
    // Rows run inside columns, so a marker's index is x * h + z. ShowCell and LitCell depend on
    // this order.
    for (int z = 0; z < h; ++z) {
      const float d = static_cast<float>(z) * (_CELL_HEIGHT + _CELL_DY);
      GameObject& mine = scene().Instantiate(proto, &transform());
      mine.transform().SetLocalPosition(
          {left + _CELL_WIDTH * 0.5f, 0.1f, -d - _CELL_HEIGHT * 0.5f});
      mine.SetActive(false);
      _my_cells_stack.emplace_back(mine);
      GameObject& theirs = scene().Instantiate(proto, &transform());
      theirs.transform().SetLocalPosition({left + _CELL_WIDTH * 0.5f, 0, d + _CELL_HEIGHT * 0.5f});
      theirs.SetActive(false);
      _enemy_cells_stack.emplace_back(theirs);
    }
  }
}

void KRU_Field::OnEnable() { _STAT->evt_stat_change.Add(this, &KRU_Field::RefreshStats); }

void KRU_Field::OnDisable() {
  // The stat object may already be gone at this point, so it is checked before use.
  if (auto* stat = _STAT.get()) stat->evt_stat_change.Remove(this, &KRU_Field::RefreshStats);
}

bool KRU_Field::InGrid(int x, int z) const {
  return x >= 0 && x < _FIELD_WIDTH && z >= 0 && z < _FIELD_HEIGHT;
}

KRU_Unit* KRU_Field::MapAt(int x, int z, bool enemy) const {
  if (!InGrid(x, z)) return nullptr;
  return Cell(enemy ? _enemy_map : _map, x, z).get();
}

KRU_Field::Grid& KRU_Field::GridOf(const KRU_Unit& unit) { return unit.enemy ? _enemy_map : _map; }

// Uses the same spacing as the markers in Awake; change both together.
glm::vec3 KRU_Field::CellCenter(int x, int z, bool enemy) const {
  const float cx = (_CELL_WIDTH + _CELL_DX) * static_cast<float>(x) - _limit_x + _CELL_WIDTH * 0.5f;
  const float row = (_CELL_HEIGHT + _CELL_DY) * static_cast<float>(z) + _CELL_HEIGHT * 0.5f;
  return {cx, 0, enemy ? row : -row};
}

// Reads `map_x`, `map_z` and `enemy`, so set these first.
void KRU_Field::SetPos(KRU_Unit& unit) const {
  unit.transform().SetPosition(CellCenter(unit.map_x, unit.map_z, unit.enemy));
  // Player fighters face +z, enemies face back at them.
  unit.transform().SetRotation(
      platform::core::Transform::QuatFromEuler({0, unit.enemy ? 180.0f : 0.0f, 0}));
}

glm::vec3 KRU_Field::ConvertPosition(glm::vec3 pos) {
  float x = pos.x;
  float z = pos.z;
  // A position past an edge is pulled back to one unit inside it.
  if (x > _limit_x) x = _limit_x - 1;
  if (x < 1 - _limit_x) x = 1 - _limit_x;
  // A gap counts towards the column before it. With the limit at 6 and a pitch of 2.5, x = 0.5
  // gives 2.6, hence column 2.
  const int column = static_cast<int>(std::floor((_limit_x + x) / (_CELL_WIDTH + _CELL_DX)));
  if (z > 0) z = 0;
  if (z <= -_limit_z) z = 1 - _limit_z;
  const int row = static_cast<int>(std::floor(-z / (_CELL_HEIGHT + _CELL_DY)));
  ShowCell(column, row);
  // The position is clamped but not snapped to the cell's centre.
  return {x, 0, z};
}

void KRU_Field::ShowCell(int x, int y) {
  // The wider type keeps the product from overflowing an int.
  const long long lit = static_cast<long long>(x) * _FIELD_HEIGHT + y;
  for (std::size_t i = 0; i < _my_cells_stack.size(); ++i) {
    if (auto* marker = _my_cells_stack[i].get()) {
      marker->SetActive(static_cast<long long>(i) == lit);
    }
  }
}

// On a board of up to 1000 columns this index lies past the last marker, so all go dark.
void KRU_Field::HideCells() { ShowCell(1000, 1000); }

std::optional<glm::ivec2> KRU_Field::LitCell() const {
  for (std::size_t i = 0; i < _my_cells_stack.size(); ++i) {
    const auto* marker = _my_cells_stack[i].get();
    if (marker && marker->active_self()) {
      const int index = static_cast<int>(i);
      // Reverses the index from Awake: with three rows, 7 is column 2, row 1.
      return glm::ivec2(index / _FIELD_HEIGHT, index % _FIELD_HEIGHT);
    }
  }
  return std::nullopt;
}

void KRU_Field::RefreshStats() {
  // Walking a copy keeps the loop valid even if a refresh changes `_units_stack`.
  units_copy_.assign(_units_stack.begin(), _units_stack.end());
  for (const auto& unit : units_copy_) {
    if (unit) unit->RefreshStats();
  }
}

#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/widgets/LayoutRect.h"

struct KRU_Level;
class KRU_Stat;
class KRU_Storage;
class KRU_Tutor;
class KRU_Unit;

// The battlefield: the player's and the enemy's grids, every fighter on the board, the cell
// markers under a dragged fighter, level set-up, placing and merging, the saved layout of the
// player's half, target choice and the outcome check. The field sits at the world origin.
class KRU_Field : public platform::core::Behaviour<KRU_Field> {
 public:
  using UnitRef = platform::core::ObjRef<KRU_Unit>;
  using ObjectRef = platform::core::ObjRef<platform::core::GameObject>;

  platform::core::ObjRef<KRU_Storage> _STORAGE;
  platform::core::ObjRef<KRU_Tutor> _TUTOR;
  platform::core::ObjRef<KRU_Stat> _STAT;
  int _FIELD_WIDTH = 5;
  int _FIELD_HEIGHT = 3;
  float _CELL_WIDTH = 2;
  float _CELL_HEIGHT = 2;
  float _CELL_DX = 0.5f;
  float _CELL_DY = 0.5f;
  ObjectRef _CELL_PROTO;
  ObjectRef _FINGER;

  platform::core::Event<> evt_field_win;
  platform::core::Event<> evt_field_fail;
  platform::core::Event<> evt_field_merge;
  platform::core::Event<> evt_field_change_units;
  // A blow landed on a fighter of either side.
  platform::core::Event<> evt_field_hit;

  glm::vec3 ConvertPosition(glm::vec3 pos);
  int GetUnitsCount() const { return static_cast<int>(_units_stack.size()); }
  void RefreshStats();

  void InitLevel(const KRU_Level& lev);
  // The level a bought or taken fighter starts at (the shop's portraits show it too).
  static constexpr int kBornLevel = 0;
  bool BornUnit(int type);
  void BornEnemy(int type);

  // Puts down a fighter the finger let go: it takes the free cell under it, merges with the
  // fighter there when it can, or goes back to its own cell.
  void PutIt(KRU_Unit* unit);
  // The finger left the board: no cell marker stays lit.
  void HideCells();
  // The player's cell whose marker is lit, as (map_x, map_z); none when every marker is off.
  std::optional<glm::ivec2> LitCell() const;
  void DropUnit(KRU_Unit* unit, bool dest);

  void SaveLevel();
  void LoadLevel();

  KRU_Unit* GetTarget(const KRU_Unit* unit) const;
  void VerifyUnits();
  void RelaxAllUnits();

  // The tutorial's pointing finger, looping between two points of the board.
  void StartTutorFirst();
  void StartTutorNext();

  const std::vector<UnitRef>& units_stack() const { return _units_stack; }
  const std::vector<ObjectRef>& my_cells_stack() const { return _my_cells_stack; }
  KRU_Unit* MapAt(int x, int z, bool enemy) const;
  float limit_x() const { return _limit_x; }
  float limit_z() const { return _limit_z; }
  // World centre of a cell of either half.
  glm::vec3 CellCenter(int x, int z, bool enemy) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  using Grid = std::vector<UnitRef>;

  void SetPos(KRU_Unit& unit) const;
  void StartMove(glm::vec2 start, glm::vec2 fin);
  bool LayoutPoint(glm::vec3 world, glm::vec2& out);
  void ShowCell(int x, int y);
  void ClearEnemy();
  void ClearMy();
  void Clear(Grid& grid);
  void InitLine(const std::vector<int>& types, const std::vector<int>& levels, int id, bool enemy);
  KRU_Unit* Born(const platform::core::GameObject& proto, Grid& grid);
  KRU_Unit& Spawn(const platform::core::GameObject& proto, Grid& grid, int x, int z);
  UnitRef& Cell(Grid& grid, int x, int z) { return grid[x * _FIELD_HEIGHT + z]; }
  const UnitRef& Cell(const Grid& grid, int x, int z) const { return grid[x * _FIELD_HEIGHT + z]; }
  bool InGrid(int x, int z) const;
  Grid& GridOf(const KRU_Unit& unit);

  std::vector<ObjectRef> _my_cells_stack;
  std::vector<ObjectRef> _enemy_cells_stack;
  std::vector<UnitRef> _units_stack;
  // What a pass over every fighter walks, copied: the fighters it calls may leave the list.
  std::vector<UnitRef> units_copy_;
  // Every fighter checks the outcome every battle frame: the sides' counts are kept until the
  // list changes.
  mutable bool sides_dirty_ = true;
  mutable bool any_enemy_ = false;
  mutable bool any_player_ = false;
  void CountSides() const;
  float _limit_x = 0;
  float _limit_z = 0;
  Grid _map;
  Grid _enemy_map;
  platform::core::ObjRef<platform::ui::LayoutRect> _fing;
};

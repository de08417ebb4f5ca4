/*
 * Drops fighters onto cells of the board and checks what a drop does: merge, move, return or
 * clamp, and what then reaches the saved records. Layouts and preferences are written first, then
 * the game is started, because starting is what reads them. A drop places the transform and hands
 * the fighter to the field, and the outcome is read back through the cells, the field's events and
 * the stored keys. Fighters are looked up afresh after a start, since a new start loads new ones.
 */
#include "GameFixture.h"
#include "game/visuals/KRU_Woman_View.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"

namespace {

// Puts a player fighter of `type` and `level` into cell (x, z) through a saved layout.
class Merging : public GameFixture {
 protected:
  // A record reads type, level, x, z, so {0, 1, 1, 0} is a type 0 fighter of level 1 in cell (1,
  // 0).
  void StartWith(const std::vector<Record>& records) {
    SaveLayout(records);
    SetPref(Saved::tutor, 7);
    StartAndRun();
  }
  // Releases `unit` over the centre of cell (x, z).
  void DropOn(KRU_Unit* unit, int x, int z) {
    // PutIt gets no cell, so the position set here is what decides where the fighter lands.
    unit->transform().SetPosition(field().CellCenter(x, z, false));
    field().PutIt(unit);
  }
  // Returns how often the event fired while the action ran. Calls can be nested to watch two
  // events over one action.
  int Count(platform::core::Event<>& event, auto action) {
    int fired = 0;
    struct Counter {
      int* count;
      void On() { ++*count; }
    } counter{&fired};
    event.Add(&counter, &Counter::On);
    action();
    // The listener is a local, so it has to be unsubscribed before the return ends its life.
    event.Remove(&counter, &Counter::On);
    return fired;
  }
};

TEST_F(Merging, EqualFightersMergeIntoTheTargetCell) {
  StartWith({{0, 0, 0, 0}, {0, 0, 1, 0}});
  KRU_Unit* dragged = At(0, 0);
  KRU_Unit* occupant = At(1, 0);
  // Starting from 10 life tells a refill to 200 apart from life that was merely carried over.
  occupant->SetLife(10);
  int changes = 0;
  const int merges = Count(field().evt_field_merge, [&] {
    changes = Count(field().evt_field_change_units, [&] { DropOn(dragged, 1, 0); });
  });
  EXPECT_EQ(merges, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(occupant->level(), 1);
  EXPECT_EQ(occupant->GetLife(), 200) << "full life of the new level";
  EXPECT_EQ(At(0, 0), nullptr);
  // The dragged fighter has already left the field's list although its object is still waiting to
  // be destroyed.
  EXPECT_EQ(Units(false).size(), 1u);
  EXPECT_TRUE(dragged->game_object().destroy_pending());
  Frames(1);
  EXPECT_EQ(Units(false)[0], occupant);
}

TEST_F(Merging, UnequalFightersGoBackToTheirOwnCells) {
  struct Case {
    const char* what;
    std::vector<Record> board;
  };
  // A merge needs equal type, equal level and a further level to grow into. Type 0 has none after
  // level 1, and type 1 has none after level 0, so the last two rows fail although their pairs are
  // equal.
  const Case cases[] = {
      {"different levels", {{0, 0, 0, 0}, {0, 1, 1, 0}}},
      {"different types", {{0, 0, 0, 0}, {1, 0, 1, 0}}},
      {"no specification beyond this level", {{0, 1, 0, 0}, {0, 1, 1, 0}}},
      {"single-level body", {{1, 0, 0, 0}, {1, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    StartWith(c.board);
    KRU_Unit* dragged = At(0, 0);
    KRU_Unit* occupant = At(1, 0);
    const int level = occupant->level();
    DropOn(dragged, 1, 0);
    EXPECT_EQ(At(0, 0), dragged) << c.what;
    EXPECT_EQ(At(1, 0), occupant) << c.what;
    EXPECT_EQ(occupant->level(), level) << c.what;
    EXPECT_FLOAT_EQ(dragged->transform().position().x, field().CellCenter(0, 0, false).x) << c.what;
  }
}

TEST_F(Merging, DropsMoveToFreeCellsAndClampIntoTheOwnHalf) {
  StartWith({{0, 0, 0, 0}});
  KRU_Unit* unit = At(0, 0);
  DropOn(unit, 2, 1);
  EXPECT_EQ(At(0, 0), nullptr);
  EXPECT_EQ(At(2, 1), unit);
  EXPECT_EQ(unit->map_x, 2);
  EXPECT_EQ(unit->map_z, 1);

  // Over the enemy's half: the front row of the player's half, same column.
  unit->transform().SetPosition(field().CellCenter(3, 2, true));
  field().PutIt(unit);
  EXPECT_EQ(At(3, 0), unit);

  // Dropped back on its own cell: it stays and settles again.
  DropOn(unit, 3, 0);
  EXPECT_EQ(At(3, 0), unit);
}

TEST_F(Merging, MergeStartsTheFiguresWave) {
  StartWith({{0, 0, 0, 0}, {0, 0, 1, 0}});
  KRU_Unit* occupant = At(1, 0);
  auto* view = occupant->game_object().GetComponentInChildren<KRU_Woman_View>();
  ASSERT_NE(view, nullptr);
  DropOn(At(0, 0), 1, 0);
  const KRU_Woman_Presets* now = view->current_view;
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now, storage().GetSpecification(0, 1, false).woman_preset);
}

TEST_F(Merging, SavedRecordsFollowBuysDragsAndMerges) {
  SetPref(Saved::tutor, 7);
  // A level without a starting fighter of the player's.
  SetPref(Saved::current_level, 1);
  StartAndRun();
  ASSERT_TRUE(Units(false).empty());
  storage().set_money(1000);
  std::vector<int> counts;
  main().OnBuyUnit(0);
  counts.push_back(Pref("_cnt"));
  main().OnBuyUnit(0);
  counts.push_back(Pref("_cnt"));
  KRU_Unit* first = Units(false)[0];
  KRU_Unit* second = Units(false)[1];
  // Drag the first to a free cell through the field and the controller's save.
  int free_x = 0, free_z = 0;
  // The scan has no early exit, so the last empty cell wins: (3, 2) if it is free, otherwise the
  // nearest one before it in scan order.
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 3; ++z)
      if (!At(x, z)) free_x = x, free_z = z;
  DropOn(first, free_x, free_z);
  field().SaveLevel();
  counts.push_back(Pref("_cnt"));
  // One record after the first purchase, two after the second, and still two after the drag, which
  // rewrites a record and adds none.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(Pref("_x_0"), free_x);
  EXPECT_EQ(Pref("_y_0"), free_z);
  EXPECT_EQ(Pref("_x_1"), second->map_x);
  // Here 1 marks the player's side. A record with nothing stored loads as an enemy, as the huge
  // count below shows.
  EXPECT_EQ(Pref("_enemy_1"), 1);
  EXPECT_EQ(Pref("_life_1"), 100);

  // A merge leaves one record; the stale second one stays in the store, unread.
  DropOn(first, second->map_x, second->map_z);
  field().SaveLevel();
  EXPECT_EQ(Pref("_cnt"), 1);
  EXPECT_EQ(Pref("_level_0"), 1);
  EXPECT_TRUE(HasPref("_type_1"));
  Frames(1);
  StartAndRun();
  EXPECT_EQ(Units(false).size(), 1u);
}

TEST_F(Merging, DamagedSavedRecordsAreSkippedAndTheRestLoad) {
  // Record 0 lies outside the grid, record 2 wants the cell record 1 has just taken, and record 3
  // has z at -1. Records 1 and 4 remain, so of two claims to a cell the earlier wins.
  StartWith({{0, 0, 9, 0}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 0, 0, -1}, {1, 0, 2, 2}});
  EXPECT_EQ(Units(false).size(), 2u);
  EXPECT_EQ(At(1, 1)->type(), 0);
  EXPECT_EQ(At(2, 2)->type(), 1);
  EXPECT_TRUE(log.Contains("Saved fighter 0 skipped: cell (9, 0) is outside the grid"));
  EXPECT_TRUE(log.Contains("Saved fighter 2 skipped: cell (1, 1) is already taken"));
  EXPECT_TRUE(log.Contains("Saved fighter 3 skipped"));
  // Nothing is rewritten until the next save.
  EXPECT_EQ(Pref("_cnt"), 5);
  EXPECT_EQ(Pref("_x_0"), 9);
}

TEST_F(Merging, AHugeSavedCountStopsOnceTheBoardIsFull) {
  // Just the count is stored, so the records behind it read as defaults. Walking it to the end
  // would take over two billion turns.
  SetPref("_cnt", std::numeric_limits<int>::max());
  StartAndRun();
  EXPECT_EQ(field().GetUnitsCount(), 2) << "an enemy from the all-default record and the layout's "
                                           "player fighter";
  EXPECT_TRUE(log.Contains("the rest is skipped"));
}

}  // namespace

/*
 * Checks how the field maps cells to world positions, fills both halves from a level layout or a
 * save, and takes in new fighters. The tests run a whole game through the fixture: preferences
 * must be set before StartAndRun, because the starting board is built from them then. After that
 * they act through the field or through main's purchase handlers, and read results back from the
 * unit list, the cell lookup At, the stored money and the saved preferences. The expected numbers
 * rest on the fixture's small level of 4 by 3 cells per side.
 */
#include <cmath>

#include "GameFixture.h"
#include "game/field/KRU_Level.h"

namespace {

using Field = GameFixture;

// Returns the index of the single active marker, -1 when none is active and -2 when several are,
// so comparing with an index also proves that no other marker is lit.
int LitMarker(KRU_Field& field) {
  int lit = -1;
  const auto& markers = field.my_cells_stack();
  for (int i = 0; i < static_cast<int>(markers.size()); ++i) {
    if (markers[i]->active_self()) {
      if (lit != -1) return -2;  // more than one
      lit = i;
    }
  }
  return lit;
}

TEST_F(Field, GridGeometryFollowsTheCellSizes) {
  StartAndRun();
  // Tiny grid: 4 columns of 9 with gaps of 1, 3 rows of 9 with gaps of 1.
  EXPECT_FLOAT_EQ(field().limit_x(), 19.5f);
  // The board is centred on x, so limit_x is half the width, (4 * 9 + 3 * 1) / 2 = 19.5, while
  // limit_z is the full depth of one side, 3 * 9 + 2 * 1 = 29.
  EXPECT_FLOAT_EQ(field().limit_z(), 29.0f);
  ASSERT_EQ(field().my_cells_stack().size(), 12u);
  // Marker of cell (x, z) sits at index x * H + z, on the cell's centre.
  const glm::vec3 marker = field().my_cells_stack()[2 * 3 + 1]->transform().position();
  const glm::vec3 centre = field().CellCenter(2, 1, false);
  EXPECT_FLOAT_EQ(marker.x, centre.x);
  EXPECT_FLOAT_EQ(marker.z, centre.z);
  EXPECT_FLOAT_EQ(marker.y, 0.1f);
  // Cells repeat every 10 units: x = -19.5 + 2 * 10 + 4.5 = 5, and z = -(1 * 10 + 4.5) = -14.5,
  // since the player's rows run from the centre line towards -z.
  EXPECT_FLOAT_EQ(centre.x, 5.0f);
  EXPECT_FLOAT_EQ(centre.z, -14.5f);
  EXPECT_EQ(LitMarker(field()), -1);
}

TEST_F(Field, ConvertPositionClampsIntoThePlayersHalfAndLightsOneMarker) {
  StartAndRun();
  struct Case {
    glm::vec3 in;
    glm::vec3 out;
    int marker;
  };
  const Case cases[] = {
      {{100, 5, -5}, {18.5f, 0, -5}, 3 * 3 + 0},    // past the right edge: one unit inside
      {{-100, 0, -5}, {-18.5f, 0, -5}, 0 * 3 + 0},  // past the left edge
      {{0, 0, 40}, {0, 0, 0}, 1 * 3 + 0},           // enemy half: the centre line, row 0
      {{0, 0, -29}, {0, 0, -28}, 1 * 3 + 2},        // on the back edge: inside the back row
      {{-12, 0, -15}, {-12, 0, -15}, 0 * 3 + 1},
  };
  // The cases share one field, so each pass also proves that the marker lit by the previous case
  // went out.
  for (const Case& c : cases) {
    const glm::vec3 out = field().ConvertPosition(c.in);
    EXPECT_FLOAT_EQ(out.x, c.out.x);
    EXPECT_FLOAT_EQ(out.y, 0);
    EXPECT_FLOAT_EQ(out.z, c.out.z);
    EXPECT_EQ(LitMarker(field()), c.marker);
  }
}

TEST_F(Field, NewGameLaysOutBothSidesEnemiesFirst) {
  StartAndRun();
  const auto& stack = field().units_stack();
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_TRUE(stack[0]->enemy);
  EXPECT_TRUE(stack[1]->enemy);
  EXPECT_FALSE(stack[2]->enemy);
  EXPECT_EQ(At(3, 2), stack[2].get());
  EXPECT_EQ(At(1, 0, true), stack[0].get());
  // Player fighters face +z from their cell centre; enemies face back.
  const glm::vec3 p = stack[2]->transform().position();
  EXPECT_FLOAT_EQ(p.z, -24.5f);
  EXPECT_NEAR(stack[2]->transform().forward().z, 1, 1e-5);
  EXPECT_NEAR(stack[0]->transform().forward().z, -1, 1e-5);
}

TEST_F(Field, SavedFightersReplaceTheLayoutsPlayerRows) {
  SetPref("_cnt", 1);
  SetPref("_enemy_0", 1);
  // A value of 1 here marks a player's fighter and 0 an enemy, the reverse of what the key
  // suggests.
  SetPref("_type_0", 1);
  SetPref("_level_0", 0);
  SetPref("_x_0", 0);
  SetPref("_y_0", 1);
  SetPref("_life_0", 40);
  StartAndRun();
  ASSERT_EQ(Units(false).size(), 1u);
  KRU_Unit* restored = At(0, 1);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->type(), 1);
  EXPECT_EQ(restored->GetLife(), 90) << "comes back with full life";
  EXPECT_EQ(Units(true).size(), 2u);
}

// Each side is filled on its own: the saved enemy displaces the layout's two, while the player's
// side, with no record, still comes from the layout.
TEST_F(Field, SavedEnemyRecordOnlyAddsThePlayersRows) {
  SetPref("_cnt", 1);
  SetPref("_enemy_0", 0);
  SetPref("_type_0", 1);
  SetPref("_x_0", 3);
  SetPref("_y_0", 2);
  StartAndRun();
  ASSERT_EQ(Units(true).size(), 1u);
  EXPECT_EQ(At(3, 2, true)->type(), 1) << "type read from the enemy's bodies";
  EXPECT_NE(At(3, 2, false), nullptr) << "the layout's player fighter";
}

TEST_F(Field, LayoutRowsClampLevelsAndSkipEmptyCells) {
  StartAndRun();
  KRU_Level level;
  // A type of -1 leaves its column empty, so only columns 1 and 3 get a fighter; the level 7 asked
  // for in column 3 is cut to 1.
  level.types_0 = {-1, 0, -1, 0};
  level.levels_0 = {0, 1, 0, 7};
  field().InitLevel(level);
  const auto enemies = Units(true);
  ASSERT_EQ(enemies.size(), 2u);
  EXPECT_EQ(enemies[0]->map_x, 1);
  EXPECT_EQ(enemies[0]->level(), 1);
  EXPECT_EQ(enemies[1]->map_x, 3);
  EXPECT_EQ(enemies[1]->level(), 1) << "the body has two levels";
}

TEST_F(Field, BuyingNeedsThePriceAndAFreeCell) {
  StartAndRun();
  storage().set_money(3);
  main().OnBuyUnit(0);
  EXPECT_EQ(Units(false).size(), 1u);
  EXPECT_EQ(storage().money(), 3);
  EXPECT_EQ(storage().GetUnitCost(0), 4);
  EXPECT_FALSE(HasPref("_cnt"));

  // Money equal to the price is enough, and the purchase is saved at once: the count of 2 covers
  // the layout's fighter and the new one, not the enemies.
  storage().set_money(4);
  main().OnBuyUnit(1);
  ASSERT_EQ(Units(false).size(), 2u);
  EXPECT_EQ(storage().money(), 0);
  EXPECT_EQ(Units(false)[1]->type(), 1);
  EXPECT_EQ(Units(false)[1]->level(), 0);
  EXPECT_EQ(Pref("_cnt"), 2);
  EXPECT_TRUE(log.Contains("Buy unit"));

  // Fill the half, then a purchase changes nothing.
  storage().set_money(1'000'000);
  // Two of the 12 cells are taken, so ten purchases fill the half and the other ten are refused
  // despite ample money.
  for (int i = 0; i < 20; ++i) main().OnBuyUnit(0);
  EXPECT_EQ(Units(false).size(), 12u);
  const int money = storage().money();
  const int price = storage().GetUnitCost(0);
  int bought = 0;
  struct Counter {
    int* count;
    void On() { ++*count; }
  } counter{&bought};
  main().evt_main_unit_buyed.Add(&counter, &Counter::On);
  main().OnBuyUnit(0);
  // The subscription was made with the address of a local, so it ends before that local goes out
  // of scope.
  main().evt_main_unit_buyed.Remove(&counter, &Counter::On);
  EXPECT_EQ(storage().money(), money);
  EXPECT_EQ(storage().GetUnitCost(0), price);
  EXPECT_EQ(bought, 0);
}

TEST_F(Field, EnemiesAreAddedFreeOfCharge) {
  StartAndRun();
  main().OnBuyEnemy(1);
  EXPECT_EQ(Units(true).size(), 3u);
  EXPECT_EQ(Units(true)[2]->type(), 1);
  EXPECT_EQ(storage().money(), 0);
  EXPECT_TRUE(log.Contains("Take enemy"));
}

TEST_F(Field, TutorialPurchaseGoesToItsCellOnlyWhenThatIsFree) {
  SetPref(Saved::tutor, 1);
  StartAndRun();
  ASSERT_EQ(tutor().step(), 1);
  field().BornUnit(0);
  EXPECT_NE(At(2, 2), nullptr);
  // With (2, 2) taken the drawn cell is used instead of stacking two fighters.
  field().BornUnit(0);
  EXPECT_EQ(Units(false).size(), 3u);
  // Counts occupied cells rather than units: two fighters sharing a cell would give 2 here
  // although the list holds 3.
  int placed = 0;
  for (int x = 0; x < 4; ++x) {
    for (int z = 0; z < 3; ++z) placed += At(x, z) != nullptr;
  }
  EXPECT_EQ(placed, 3);
}

}  // namespace

#include <map>

#include "GameFixture.h"
#include "game/field/KRU_Level.h"
#include "game/units/KRU_Anim.h"

namespace {

// Real content: four body types per side, so the preferred types (2 and 3) exist.
class Targeting : public GameFixture {
 protected:
  void SetUp() override {
    SetPref(Saved::tutor, 7);
    StartAndRun(AssetsDir());
  }
  // Lays out the front rows of both sides; nothing else stands on the board.
  void Layout(std::vector<int> enemy_front, std::vector<int> player_front) {
    KRU_Level level;
    level.types_0 = std::move(enemy_front);
    level.my_types_0 = std::move(player_front);
    field().InitLevel(level);
  }
  KRU_Unit* Player(int x) { return At(x, 0, false); }
  KRU_Unit* Enemy(int x) { return At(x, 0, true); }
};

TEST_F(Targeting, LightTypesAlwaysGoForAPreferredOpponent) {
  Layout({0, 1, 3, -1, -1}, {0, 1, -1, -1, -1});
  for (int x : {0, 1}) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(field().GetTarget(Player(x)), Enemy(2));
  }
}

TEST_F(Targeting, WithoutPreferredOpponentsLightTypesPickAtRandom) {
  Layout({0, 1, -1, 0, -1}, {1, -1, -1, -1, -1});
  std::map<KRU_Unit*, int> picks;
  for (int i = 0; i < 300; ++i) ++picks[field().GetTarget(Player(0))];
  ASSERT_EQ(picks.size(), 3u) << "every enemy can be drawn";
  for (auto [unit, count] : picks) {
    EXPECT_TRUE(unit->enemy);
    EXPECT_GT(count, 60);
  }
}

TEST_F(Targeting, HeavyTypesTakeTheNearestAndTiesGoToTheEarlierArrival) {
  // Player type 2 in column 2; enemies of light types only, two equally far at columns 1 and 3.
  Layout({0, 1, -1, 0, -1}, {-1, -1, 2, -1, -1});
  EXPECT_EQ(field().GetTarget(Player(2)), Enemy(1)) << "arrived before column 3";
  // Moved nearer, column 3 wins outright.
  Enemy(3)->transform().SetPosition(Player(2)->transform().position() + glm::vec3(1, 0, 1));
  EXPECT_EQ(field().GetTarget(Player(2)), Enemy(3));
  // A preferred opponent beats any nearer light one.
  main().OnBuyEnemy(3);
  KRU_Unit* heavy = Units(true).back();
  EXPECT_EQ(field().GetTarget(Player(2)), heavy);
}

TEST_F(Targeting, NoOpponentMeansNoTarget) {
  Layout({-1, -1, -1, -1, -1}, {0, 2, -1, -1, -1});
  EXPECT_EQ(field().GetTarget(Player(0)), nullptr);
  EXPECT_EQ(field().GetTarget(Player(1)), nullptr);
}

// The outcome check runs in every fighter's frame while the battle lasts.
class Outcome : public GameFixture {
 protected:
  void SetUp() override {
    SetPref(Saved::tutor, 7);
    StartAndRun();
    main().OnStartBattle();
  }
  void Kill(KRU_Unit* unit) {
    unit->SetLife(0);
    field().DropUnit(unit, false);  // the body stays for its death delay
  }
};

TEST_F(Outcome, LastEnemyGoneWinsOnTheNextFrame) {
  for (KRU_Unit* enemy : Units(true)) Kill(enemy);
  EXPECT_EQ(state().Stage(), Stages::battle);
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::win);
}

TEST_F(Outcome, LastPlayerFighterGoneFails) {
  Kill(Units(false)[0]);
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::fail);
}

TEST_F(Outcome, BothSidesGoneInOneFrameIsAWin) {
  for (KRU_Unit* unit : Units(true)) Kill(unit);
  for (KRU_Unit* unit : Units(false)) Kill(unit);
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::win) << "the dying bodies check an empty board";
  EXPECT_EQ(field().GetUnitsCount(), 0);
}

TEST_F(Outcome, FightersRelaxWhenTheBattleEnds) {
  KRU_Unit* mine = Units(false)[0];
  const int idles = mine->anim()->idleCount();
  for (KRU_Unit* enemy : Units(true)) Kill(enemy);
  Frames(1);
  EXPECT_EQ(mine->anim()->idleCount(), idles + 1);
  EXPECT_EQ(mine->target(), nullptr);
  EXPECT_EQ(mine->second_to_attack(), 0);
}

TEST_F(Outcome, AStraySignalAfterTheEndChangesNothing) {
  field().evt_field_win.Fire();
  ASSERT_EQ(state().Stage(), Stages::win);
  // A stray fail signal after the win changes nothing.
  field().evt_field_fail.Fire();
  EXPECT_EQ(state().Stage(), Stages::win);
}

}  // namespace

namespace {

// A level no board can beat would stop every player for good.
class ShippedLevels : public GameFixture {
 protected:
  // The strongest board a player can field: every cell holds a top-level fighter.
  void SaveFullBoardOfTopFighters(const scene::Content& content) {
    const auto& bodies = content.player.bodies;
    std::vector<Record> board;
    for (int x = 0; x < content.scene.field.width; ++x) {
      for (int z = 0; z < content.scene.field.height; ++z) {
        const int type = static_cast<int>(board.size() % bodies.size());
        board.push_back({type, static_cast<int>(bodies[type].stats.size()) - 1, x, z});
      }
    }
    SaveLayout(board);
  }
};

TEST_F(ShippedLevels, EveryLevelFallsToAFullBoardOfTopFighters) {
  const auto content = test_support::LoadedContent(AssetsDir());
  const auto cells =
      static_cast<std::size_t>(content->scene.field.width * content->scene.field.height);
  for (int level = 1; level < static_cast<int>(content->levels.size()); ++level) {
    SetPref(Saved::tutor, 7);
    SetPref(Saved::current_level, level);
    SaveFullBoardOfTopFighters(*content);
    StartAndRun(AssetsDir());
    ASSERT_EQ(Units(false).size(), cells);
    main().OnStartBattle();
    for (int frame = 0; frame < 36'000 && state().Stage() == Stages::battle; ++frame) Frames(1);
    EXPECT_EQ(state().Stage(), Stages::win) << "level " << level;
  }
}

}  // namespace

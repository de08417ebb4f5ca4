#include <functional>
#include <memory>
#include <optional>

#include "GameFixture.h"
#include "platform/haptics/Haptics.h"
#include "platform/physics/Collider.h"
#include "platform/render/Outline.h"
#include "platform/services/SimulatedAnalytics.h"
#include "platform/widgets/Selection.h"

namespace {

using Flow = GameFixture;

// Turns the recorded progression calls into short lines in the order they were made: status, level
// and, where one was sent, the score. A won first level without earnings reads "Complete 0 0", a
// start has no score and reads "Start 0". Other analytics calls are skipped.
std::vector<std::string> Progressions(scene::GameSession& session) {
  std::vector<std::string> out;
  for (const auto& call : session.analytics().calls()) {
    if (call.value("call", "") != "AddProgressionEvent") continue;
    std::string line = call["status"].get<std::string>();
    line += ' ';
    line += call["progression"].get<std::string>();
    if (call.contains("score")) {
      line += ' ';
      line += std::to_string(call["score"].get<int>());
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(Flow, StageStartsBeforeTheFirstFrameAndRunsAfterIt) {
  Start();
  EXPECT_EQ(state().Stage(), Stages::start);
  EXPECT_EQ(state().State(), SubState::not_begun);
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::run);
  EXPECT_EQ(state().State(), SubState::playing);
  EXPECT_EQ(Progressions(session()), (std::vector<std::string>{"Start 0"}));
  EXPECT_TRUE(log.Contains("Start level 0"));
  EXPECT_TRUE(log.Contains("Level started"));
}

TEST_F(Flow, StatisticsPanelPausesWithoutChangingTheStage) {
  StartAndRun();
  main().OnOpenStats();
  EXPECT_EQ(state().Stage(), Stages::run);
  EXPECT_EQ(state().State(), SubState::paused);
  main().OnCloseStats();
  EXPECT_EQ(state().State(), SubState::playing);
}

TEST_F(Flow, TwoOutcomeSignalsInOneFrameEndTheBattleOnce) {
  StartAndRun();
  main().OnStartBattle();
  EXPECT_EQ(state().Stage(), Stages::battle);
  Frames(200);  // the camera reaches the battle view
  auto& pivot = *main()._CAM_0;
  // 345 degrees is the same turn as -15, since Euler angles are reported from 0 to 360.
  EXPECT_NEAR(pivot.local_euler_angles().y, 345, 1e-3);
  const int earned = storage().GetLevelEarned();
  // All three arrive before another frame runs. The first one settles the outcome; the others must
  // not report again, advance the level twice or turn the win into a fail.
  field().evt_field_win.Fire();
  field().evt_field_win.Fire();
  field().evt_field_fail.Fire();
  EXPECT_EQ(state().Stage(), Stages::win);
  EXPECT_EQ(Progressions(session()), (std::vector<std::string>{"Start 0", "Complete 0 0"}));
  EXPECT_EQ(storage().current_level(), 1);
  // A win multiplies the level's earnings by ten.
  EXPECT_EQ(storage().GetLevelEarned(), earned * 10);
  Frames(100);
  EXPECT_NEAR(pivot.local_euler_angles().y, 0, 1e-3);
  EXPECT_NEAR(main()._CAM_1->local_position().x, 0, 1e-4);
}

TEST_F(Flow, ABattleWithoutEnemiesIsWonOnItsFirstFrameAndPaysOut) {
  StartAndRun();
  storage().set_money(4);
  main().OnBuyUnit(0);
  field().InitLevel(KRU_Level{});  // the saved player fighters come back, no enemies
  ASSERT_TRUE(Units(true).empty());
  ASSERT_FALSE(Units(false).empty());
  storage().Earn(3);
  main().OnStartBattle();
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::win);
  EXPECT_EQ(storage().current_level(), 1);
  // The win screen counts the earnings up and pays them; its close button starts the next level.
  Frames(150);
  gui().OnFinishWin();
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::run);
  EXPECT_EQ(storage().money(), 30);
  EXPECT_EQ(Pref(Saved::money), 30);
  EXPECT_EQ(Pref(Saved::current_level), 1);
  EXPECT_EQ(Progressions(session()),
            (std::vector<std::string>{"Start 0", "Complete 0 0", "Start 1"}));
}

TEST_F(Flow, AFailReplaysTheLevelWithTheLineUpOfTheBattleStart) {
  SetPref(Saved::tutor, 7);
  StartAndRun();
  KRU_Unit* mine = At(3, 2);
  main().OnStartBattle();
  // The player's fighter falls in battle: it leaves the board, only enemies remain.
  mine->SetLife(0);
  field().DropUnit(mine, true);
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::fail);
  EXPECT_EQ(storage().current_level(), 0);
  Frames(70);
  gui().OnFinishFail();
  Frames(1);
  EXPECT_EQ(state().Stage(), Stages::run);
  EXPECT_NE(At(3, 2), nullptr) << "saved when the battle started";
  EXPECT_EQ(Progressions(session()), (std::vector<std::string>{"Start 0", "Fail 0 0", "Start 0"}));
}

// In a battle, the win pause or on the fail screen the battle button and the shop are gone, and
// neither starting a battle, buying nor closing the tuning panel may touch the level or the save.
TEST_F(Flow, OutsideShoppingBattleBuyingAndThePanelChangeNothing) {
  SetPref(Saved::tutor, 7);
  SetPref(Saved::money, 1000);
  for (const Stages stage : {Stages::battle, Stages::win, Stages::fail}) {
    SCOPED_TRACE(static_cast<int>(stage));
    StartAndRun();
    main().OnStartBattle();
    if (stage != Stages::battle) {
      for (KRU_Unit* unit : Units(stage == Stages::win)) unit->Hit(nullptr, 1 << 20, 0, 0);
    }
    Frames(1);
    ASSERT_EQ(state().Stage(), stage);
    const int level = storage().current_level();
    const int earned = storage().GetLevelEarned();
    const int money = storage().money();
    const int saved = Pref("_cnt");
    const size_t reports = Progressions(session()).size();
    const size_t fighters = field().units_stack().size();

    main().OnStartBattle();
    main().OnBuyUnit(0);
    main().OnOpenStats();
    main().OnCloseStats();
    Frames(1);
    EXPECT_EQ(state().Stage(), stage);
    EXPECT_EQ(storage().current_level(), level);
    EXPECT_EQ(storage().GetLevelEarned(), earned);
    EXPECT_EQ(storage().money(), money);
    EXPECT_EQ(Pref("_cnt"), saved);
    EXPECT_EQ(Progressions(session()).size(), reports);
    EXPECT_EQ(field().units_stack().size(), fighters);
    EXPECT_FALSE(gui()._BTN_BATTLE->active_in_hierarchy());
    EXPECT_FALSE(gui()._SHOP->active_in_hierarchy());
  }
}

TEST_F(Flow, ClosingThePanelWhileShoppingBringsTheShopAndTheBattleButtonBack) {
  SetPref(Saved::tutor, 7);
  StartAndRun();
  main().OnOpenStats();
  EXPECT_FALSE(gui()._SHOP->active_in_hierarchy());
  main().OnCloseStats();
  EXPECT_TRUE(gui()._SHOP->active_in_hierarchy());
  EXPECT_TRUE(gui()._BTN_BATTLE->active_in_hierarchy());
}

TEST_F(Flow, WinningTheLastLevelPlaysItAgain) {
  SetPref(Saved::current_level, 2);
  StartAndRun();
  storage().NextLevel();
  EXPECT_EQ(storage().current_level(), 2);
}

class Dragging : public GameFixture {
 protected:
  void SetUp() override {
    SetPref(Saved::tutor, 7);
    StartAndRun();
  }
  glm::vec2 FighterPoint(int x, int z) {
    return Screen(field().CellCenter(x, z, false) + glm::vec3(0, 3, 0));
  }
  glm::vec2 DropPoint(int x, int z) {
    return Screen(field().CellCenter(x, z, false) - glm::vec3(0, 0, main()._FINGER_UNIT_UP));
  }
  int Pulses() {
    return session().scene().Service<platform::haptics::Haptics>().soft_impact_count();
  }
};

TEST_F(Dragging, TouchPicksUpFollowsTheFingerAndDropsOnACell) {
  KRU_Unit* unit = At(3, 2);
  ASSERT_NE(unit, nullptr);
  touch().Down(FighterPoint(3, 2));
  Frames(1);
  ASSERT_EQ(main().held_unit(), unit);
  EXPECT_TRUE(unit->outline()->enabled());
  EXPECT_EQ(Pulses(), 1);
  touch().Move(DropPoint(1, 0));
  Frames(1);
  const glm::vec3 held = unit->transform().position();
  EXPECT_NEAR(held.x, field().CellCenter(1, 0, false).x, 0.05f);
  EXPECT_NEAR(held.z, field().CellCenter(1, 0, false).z, 0.05f);
  EXPECT_EQ(At(3, 2), unit) << "the grid changes only on release";
  touch().Up();
  Frames(1);
  EXPECT_EQ(main().held_unit(), nullptr);
  EXPECT_EQ(At(1, 0), unit);
  EXPECT_EQ(At(3, 2), nullptr);
  EXPECT_FALSE(unit->outline()->enabled());
  EXPECT_EQ(Pulses(), 2);
  // The release writes the new cell to the save as well, without a purchase or a battle.
  EXPECT_EQ(Pref("_x_0"), 1);
  EXPECT_EQ(Pref("_y_0"), 0);
}

// Each game reads its own stage and tutorial: a second game on the same thread, new (its
// tutorial at the first step, which ignores touches) and then gone, leaves the first one playing.
TEST_F(Dragging, ASecondGameOnTheThreadLeavesTheFirstItsStageAndTutorial) {
  auto pick_up_and_drop = [&] {
    KRU_Unit* unit = At(3, 2);
    touch().Down(FighterPoint(3, 2));
    Frames(1);
    const bool held = unit && main().held_unit() == unit;
    touch().Up();
    Frames(1);
    return held;
  };
  auto other_prefs = std::make_unique<platform::prefs::MemoryPrefStore>();
  auto other =
      std::make_unique<scene::GameSession>(test_support::LoadedContent(TinyDir()), *other_prefs);
  other->Step(kDt);
  EXPECT_TRUE(pick_up_and_drop()) << "while the other game runs";
  other.reset();
  EXPECT_TRUE(pick_up_and_drop()) << "once the other game is gone";
}

// A finger lifted where it came down leaves the fighter in its cell, wherever on the figure it
// landed. The board is full of equal fighters, so any stray move would show as a merge.
TEST_F(Dragging, ATapAnywhereOnAFigureLeavesTheBoardAsItWas) {
  // The shipped camera: the tiny set's frames the back row behind the battle button.
  const auto content = test_support::LoadedContent(AssetsDir());
  std::vector<Record> board;
  for (int x = 0; x < content->scene.field.width; ++x) {
    for (int z = 0; z < content->scene.field.height; ++z) board.push_back({0, 0, x, z});
  }
  SaveLayout(board);
  StartAndRun(AssetsDir());
  // Each cell's level, '-' for an empty one.
  auto levels = [&] {
    std::string out;
    // One character per cell in a fixed order. A merge would raise one digit and leave a '-'
    // behind, so comparing strings finds it wherever it happens.
    for (const Record& r : board) out += At(r.x, r.z) ? char('0' + At(r.x, r.z)->level()) : '-';
    return out;
  };
  const std::string before = levels();
  for (const Record& r : board) {
    KRU_Unit* unit = At(r.x, r.z);
    const auto& capsule = *unit->game_object().GetComponent<platform::physics::CapsuleCollider>();
    for (float share : {0.1f, 0.5f, 0.9f}) {  // feet, middle, head
      // The capsule is measured from its centre: a share of 0.5 gives the centre itself, 0.1 gives
      // 0.4 of the height below it and 0.9 the same distance above.
      const float y = capsule.center.y + capsule.height * (share - 0.5f);
      const std::string where =
          "cell " + std::to_string(r.x) + "," + std::to_string(r.z) + " at " + std::to_string(y);
      touch().Down(Screen(field().CellCenter(r.x, r.z, false) + glm::vec3(0, y, 0)));
      Frames(1);
      EXPECT_EQ(main().held_unit(), unit) << where;
      touch().Up();
      Frames(1);
      // Stops at the first stray move, because the later cells could no longer be compared once
      // the board has changed.
      ASSERT_EQ(levels(), before) << where;
    }
  }
}

TEST_F(Dragging, EnemiesAndEmptyBoardHoldNothingUntilTheFingerSlidesOntoAFighter) {
  touch().Down(Screen(field().CellCenter(1, 0, true) + glm::vec3(0, 3, 0)));  // an enemy
  Frames(2);
  EXPECT_EQ(main().held_unit(), nullptr);
  touch().Move(Screen(field().CellCenter(0, 0, false)));  // empty board
  Frames(2);
  EXPECT_EQ(main().held_unit(), nullptr);
  // The finger has stayed down since the first touch, so the pick-up does not depend on where the
  // touch began.
  touch().Move(FighterPoint(3, 2));
  Frames(1);
  EXPECT_EQ(main().held_unit(), At(3, 2));
}

TEST_F(Dragging, OverTheSkyTheFighterStaysWhereItWas) {
  touch().Down(FighterPoint(3, 2));
  Frames(1);
  const glm::vec3 before = main().held_unit()->transform().position();
  // A point near the top edge of the screen, where the finger no longer points at the board and so
  // gives no place to move to.
  touch().Move({540, 1919});
  Frames(1);
  const glm::vec3 after = main().held_unit()->transform().position();
  EXPECT_FLOAT_EQ(before.x, after.x);
  EXPECT_FLOAT_EQ(before.z, after.z);
}

TEST_F(Dragging, ASelectedUiElementHidesTouchesReleasesIncluded) {
  touch().Down(FighterPoint(3, 2));
  Frames(1);
  ASSERT_NE(main().held_unit(), nullptr);
  auto& selection = session().scene().Service<platform::ui::UiSelection>();
  auto& button = session().scene().CreateObject("Button");
  selection.Select(button);
  // The finger is lifted while the button is selected, so the game does not see the release and
  // goes on holding the fighter. Once the selection is cleared, the next frame finds no finger and
  // lets go.
  touch().Up();
  Frames(3);
  EXPECT_NE(main().held_unit(), nullptr);
  selection.Clear();
  Frames(1);
  EXPECT_EQ(main().held_unit(), nullptr);
}

// The tutorial's merge unlocks a card at once but moves on when the card has slid in: a game
// closed in between must not come back to a merge step with nothing left to merge.
TEST_F(Dragging, AGameClosedBeforeTheTutorialsCardSlidInGoesOnAfterTheMerge) {
  SetPref(Saved::tutor, 1);
  SetPref(Saved::money, 1000);
  StartAndRun();
  main().OnBuyUnit(0);
  ASSERT_EQ(tutor().step(), 2);
  ASSERT_NE(At(2, 2), nullptr);
  touch().Down(FighterPoint(2, 2));
  Frames(1);
  touch().Move(DropPoint(3, 2));
  Frames(1);
  touch().Up();
  Frames(5);
  ASSERT_EQ(At(3, 2)->level(), 1) << "merged";
  ASSERT_EQ(tutor().step(), 2) << "the card is still on its way";
  StartAndRun();
  EXPECT_EQ(tutor().step(), 3);
  EXPECT_EQ(Pref(Saved::tutor), 3);
}

TEST_F(Dragging, TouchesDoNothingInTheTutorialsFirstSteps) {
  SetPref(Saved::tutor, 1);
  StartAndRun();
  touch().Down(FighterPoint(3, 2));
  Frames(3);
  EXPECT_EQ(main().held_unit(), nullptr);
}

// A second finger can hold a fighter while the battle starts. The battle saved the half with it
// in its cell; the release after fighters fell must neither shrink that save nor seat the fallen.
TEST_F(Dragging, AFighterHeldAcrossTheBattleStartLeavesTheBattlesLineUpOnRelease) {
  storage().set_money(1000);
  main().OnBuyUnit(0);
  ASSERT_EQ(Units(false).size(), 2u);
  // The bought fighter's cell is drawn, so it is found as the one that is not at (3, 2).
  const KRU_Unit* bought = Units(false)[0] == At(3, 2) ? Units(false)[1] : Units(false)[0];
  // The cell is copied because the restarts below replace the fighters, while the saved positions
  // stay the same.
  const glm::ivec2 other_cell{bought->map_x, bought->map_z};
  for (const bool held_falls : {false, true}) {
    SCOPED_TRACE(held_falls ? "the held fighter falls" : "another fighter falls");
    StartAndRun();
    KRU_Unit* held = At(3, 2);
    KRU_Unit* other = At(other_cell.x, other_cell.y);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(other, nullptr);
    touch().Down(FighterPoint(3, 2));
    Frames(1);
    ASSERT_EQ(main().held_unit(), held);
    touch().Move(DropPoint(0, 1));
    Frames(1);
    // The battle starts with the finger still down. The save must hold both fighters, the held one
    // in its old cell, since the grid changes only on release.
    main().OnStartBattle();
    ASSERT_EQ(Pref("_cnt"), 2);
    KRU_Unit* fallen = held_falls ? held : other;
    // The blow comes while the fighter is held, so in the second pass the finger lets go of one
    // that is already dead.
    fallen->Hit(Units(true)[0], 1 << 20, 0, 0);
    Frames(1);
    touch().Up();
    Frames(1);
    EXPECT_EQ(main().held_unit(), nullptr);
    EXPECT_EQ(Pref("_cnt"), 2) << "the line-up that went into the battle";
    EXPECT_EQ(At(0, 1), nullptr);
    for (int x = 0; x < field()._FIELD_WIDTH; ++x) {
      // Every cell is searched, since a wrong release could put the fallen fighter back in its old
      // cell just as well as under the finger.
      for (int z = 0; z < field()._FIELD_HEIGHT; ++z) EXPECT_NE(At(x, z), fallen);
    }
  }
}

// The marker under a held fighter goes out on every release, whatever becomes of the fighter.
TEST_F(Dragging, EveryReleasePutsTheCellMarkerOut) {
  struct Case {
    const char* what;
    std::function<void()> before_release;
  };
  const Case cases[] = {
      {"dropped while shopping", [] {}},
      {"released in the battle", [&] { main().OnStartBattle(); }},
      {"its level restarted under the finger", [&] { gui().OnFinishFail(); }},
      {"gone with a restarted level",
       [&] {
         gui().OnFinishFail();
         Frames(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveLayout({{0, 0, 3, 2}});
    StartAndRun();
    EXPECT_EQ(field().LitCell(), std::nullopt);
    touch().Down(FighterPoint(3, 2));
    Frames(1);
    touch().Move(DropPoint(0, 1));
    Frames(1);
    ASSERT_EQ(field().LitCell(), glm::ivec2(0, 1));
    c.before_release();
    touch().Up();
    Frames(1);
    EXPECT_EQ(main().held_unit(), nullptr);
    EXPECT_EQ(field().LitCell(), std::nullopt);
  }
}

}  // namespace

#include <limits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/ui/KRU_Stat.h"
#include "game/ui/KRU_Stat_Element.h"
#include "platform/core/Scene.h"
#include "platform/widgets/TextLabel.h"

namespace {

using platform::ui::TextLabel;

// Tiny content: player bodies Brawler (2 levels) and Lasher (1), enemy bodies Thug (2) and
// Thrower (1); combined types 0 to 3.
class Tuning : public GameFixture {
 protected:
  struct Row {
    KRU_Stat_Element* element;
    TextLabel* val;
    TextLabel* comment;
  };

  static constexpr const char* kRowNames[] = {"name",      "level",       "life",
                                              "attack",    "reload time", "punch price",
                                              "hit price", "cost",        "bogus"};

  // A scene with the panel wired to the store and one row per name under it, as the real scene
  // will have; the first frame starts the rows and the level.
  void StartPanel() {
    Start();
    rows_.clear();
    auto& scene = session().scene();
    stat()._STORAGE = &storage();
    stat()._ELEMENTS.clear();
    for (const char* name : kRowNames) {
      auto& object = scene.CreateObject(name, &stat().game_object());
      object.SetActive(false);  // the row wakes once it is wired
      auto& element = object.AddComponent<KRU_Stat_Element>();
      auto& val = scene.CreateObject("Val", &object).AddComponent<TextLabel>();
      auto& comment = scene.CreateObject("Comment", &object).AddComponent<TextLabel>();
      element._STATS = &stat();
      element._NAME = name;
      element._VAL = &val;
      element._COMMENT = &comment;
      stat()._ELEMENTS.emplace_back(element);
      rows_.push_back({&element, &val, &comment});
      object.SetActive(true);
    }
    Frames(1);
    // The HUD hides the panel when it starts; its rows start when it is first opened.
    main().OnOpenStats();
    Frames(1);
  }

  KRU_Stat& stat() { return *session().refs().stat; }
  Row& row(const std::string& name) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (name == kRowNames[i]) return rows_[i];
    }
    ADD_FAILURE() << "no row " << name;
    return rows_.front();
  }
  std::string Shown(const std::string& name) { return row(name).val->text(); }
  KRU_Unit_Specification& Spec(int type, int level) {
    return storage().GetSpecification(type)[level];
  }

  struct Counter {
    int fired = 0;
    void Changed() { ++fired; }
  };

 private:
  std::vector<Row> rows_;
};

TEST_F(Tuning, RowsShowTheirColumnsWhenTheyStart) {
  StartPanel();
  struct Case {
    const char* name;
    const char* val;
    const char* comment;
  };
  const Case cases[] = {
      {"name", "Brawler", ""},
      {"level", "merge 0", "level"},
      {"life", "100", "life"},
      {"attack", "10", "attack"},
      {"reload time", "1.5", "reload time"},
      {"punch price", "2", "punch price"},
      {"hit price", "1", "hit price"},
      {"cost", "4 $", ""},
      {"bogus", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(c.name), c.val) << c.name;
    EXPECT_EQ(row(c.name).comment->text(), c.comment) << c.name;
  }
}

TEST_F(Tuning, SelectionWrapsOverTypesAndClampsLevels) {
  StartPanel();
  struct Case {
    const char* row;
    bool plus;
    int type, level;
  };
  // The level is raised first, so every type step shows that it goes back to 0.
  const Case steps[] = {
      {"level", true, 0, 1},  {"level", true, 0, 1},  // Brawler's last level holds
      {"name", false, 3, 0},                          // below the first type: the last one
      {"level", true, 3, 0},                          // Thrower has one level
      {"name", true, 0, 0},                           // past the last type: the first one
      {"level", false, 0, 0}, {"level", true, 0, 1},  //
      {"name", true, 1, 0},   {"name", true, 2, 0},   // into the enemy's bodies
      {"level", true, 2, 1},  {"name", false, 1, 0},
  };
  for (const Case& c : steps) {
    auto& element = *row(c.row).element;
    c.plus ? element.OnAdd() : element.OnDel();
    SCOPED_TRACE(std::string(c.row) + (c.plus ? " +" : " -"));
    ASSERT_EQ(stat().type(), c.type);
    ASSERT_EQ(stat().level(), c.level);
    // Every row follows the selection, not only the pressed one.
    EXPECT_EQ(Shown("name"), storage().GetUnitName(c.type));
    EXPECT_EQ(Shown("level"), "merge " + std::to_string(c.level));
    EXPECT_EQ(Shown("life"), std::to_string(Spec(c.type, c.level).life));
  }
}

TEST_F(Tuning, ReloadTimeIsShownInSecondsInSinglePrecision) {
  StartPanel();
  struct Case {
    int tenths;
    const char* shown;
  };
  const Case cases[] = {{15, "1.5"}, {10, "1"},  {84, "8.400001"},
                        {0, "0"},    {1, "0.1"}, {123456789, "12345680"}};
  for (const Case& c : cases) {
    Spec(0, 0).second_to_attack = c.tenths;
    EXPECT_EQ(stat().GetVal("reload time"), c.shown) << c.tenths;
  }
}

// Life and attack stop at 1: a fighter without life can never fall, and a board where nobody
// strikes never ends its battle. The money rates and the reload stop at 0.
TEST_F(Tuning, StatisticsStepByOneStopAtTheirEndsAndAreSaved) {
  StartPanel();
  struct Case {
    const char* row;
    int KRU_Unit_Specification::*field;
    const char* key;
    int before;
    bool plus;
    int after;
  };
  const Case cases[] = {
      {"life", &KRU_Unit_Specification::life, "_life_", 100, true, 101},
      {"life", &KRU_Unit_Specification::life, "_life_", 1, false, 1},
      {"life", &KRU_Unit_Specification::life, "_life_", 2, false, 1},
      {"attack", &KRU_Unit_Specification::attack, "_attack_", 1, false, 1},
      {"attack", &KRU_Unit_Specification::attack, "_attack_", 100000, true, 100000},
      {"reload time", &KRU_Unit_Specification::second_to_attack, "_second_to_attack_", 600, true,
       600},
      {"reload time", &KRU_Unit_Specification::second_to_attack, "_second_to_attack_", 15, false,
       14},
      {"reload time", &KRU_Unit_Specification::second_to_attack, "_second_to_attack_", 0, false, 0},
      {"punch price", &KRU_Unit_Specification::earn_per_attack, "_earn_per_attack_", 2, true, 3},
      {"hit price", &KRU_Unit_Specification::earn_per_hit, "_earn_per_hit_", 0, false, 0},
  };
  // The first enemy body at its second level: the statistics keys use the combined index.
  row("name").element->OnAdd();
  row("name").element->OnAdd();
  row("level").element->OnAdd();
  ASSERT_EQ(stat().type(), 2);
  ASSERT_EQ(stat().level(), 1);
  Counter counter;
  stat().evt_stat_change.Add(&counter, &Counter::Changed);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + (c.plus ? " +" : " -") + " from " + std::to_string(c.before));
    Spec(2, 1).*c.field = c.before;
    const int fired = counter.fired;
    c.plus ? row(c.row).element->OnAdd() : row(c.row).element->OnDel();
    EXPECT_EQ(Spec(2, 1).*c.field, c.after);
    EXPECT_EQ(counter.fired, fired + 1);
    EXPECT_EQ(Shown(c.row), stat().GetVal(c.row));
    // Saved even when the value held at 0.
    EXPECT_EQ(Pref(std::string(c.key) + "2_1"), c.after);
    EXPECT_EQ(Pref("_life_2_1"), Spec(2, 1).life) << "the whole specification is written";
  }
  stat().evt_stat_change.Remove(&counter, &Counter::Changed);
}

TEST_F(Tuning, CostRowSavesForPlayerTypesAndIsUnusedForEnemies) {
  StartPanel();
  Counter counter;
  stat().evt_stat_change.Add(&counter, &Counter::Changed);

  EXPECT_EQ(stat().Add("cost"), "4 $");
  EXPECT_EQ(Pref("_cost_0"), 4);
  EXPECT_EQ(Pref("_attack_0_0"), 10);

  row("name").element->OnDel();  // the last enemy body
  EXPECT_EQ(Shown("cost"), "not use");
  for (auto press : {&KRU_Stat_Element::OnAdd, &KRU_Stat_Element::OnDel}) {
    (row("cost").element->*press)();
    EXPECT_EQ(Shown("cost"), "not use");
  }
  EXPECT_FALSE(HasPref("_cost_3"));
  EXPECT_FALSE(HasPref("_attack_3_0"));

  // Rows that change nothing still announce a change.
  stat().Add("bogus");
  EXPECT_EQ(counter.fired, 5);
  stat().evt_stat_change.Remove(&counter, &Counter::Changed);
}

TEST_F(Tuning, TunedValueSurvivesARestartAndTheSelectionDoesNot) {
  StartPanel();
  row("name").element->OnDel();  // Thrower, combined type 3
  row("attack").element->OnAdd();
  row("attack").element->OnAdd();
  ASSERT_EQ(Spec(3, 0).attack, 12);

  StartPanel();
  EXPECT_EQ(Spec(3, 0).attack, 12);
  EXPECT_EQ(storage().GetSpecification(1, 0, true).attack, 12);
  EXPECT_EQ(Spec(2, 0).attack, 9) << "untouched statistics keep the content's values";
  EXPECT_EQ(stat().type(), 0);
  EXPECT_EQ(stat().level(), 0);
  EXPECT_EQ(Shown("name"), "Brawler");
}

TEST_F(Tuning, ChangesReachTheFightersOnTheField) {
  StartPanel();
  const std::vector<KRU_Unit*> players = Units(false);
  const std::vector<KRU_Unit*> enemies = Units(true);
  ASSERT_FALSE(players.empty());
  ASSERT_FALSE(enemies.empty());
  ASSERT_EQ(players.front()->type(), 0);
  ASSERT_EQ(enemies.front()->type(), 0);

  stat().Add("life");
  EXPECT_EQ(players.front()->my_stats().life, 101);
  EXPECT_EQ(players.front()->GetLife(), 101);
  EXPECT_EQ(enemies.front()->my_stats().life, 90) << "player type 0 is not enemy type 0";

  stat().Add("name");
  stat().Add("name");  // the first enemy body
  stat().Del("attack");
  for (KRU_Unit* enemy : enemies) EXPECT_EQ(enemy->my_stats().attack, 8);
}

// The price rises while the panel is closed; opening it again shows the price of now.
TEST_F(Tuning, ReopenedPanelShowsTheCurrentPrice) {
  StartPanel();
  ASSERT_EQ(Shown("cost"), "4 $");
  main().OnCloseStats();
  storage().set_money(1000);
  main().OnBuyUnit(0);
  ASSERT_EQ(storage().GetUnitCost(0), 160);
  main().OnOpenStats();
  EXPECT_EQ(Shown("cost"), "160 $");
}

}  // namespace

/*
 * Checks single fighters made beside the board: how type and level are kept in range, how
 * statistics come from the specification table and the level counter, and how the body, bar,
 * outline and animation follow. Spawn copies a side's template and sets it up; the tests then
 * change the fighter through its own methods and read the result. Some tests use the small test
 * content and others the real assets, and the expected numbers hold for the one they start.
 */
#include <cmath>

#include "GameFixture.h"
#include "game/units/KRU_Anim.h"
#include "game/units/KRU_Health.h"
#include "game/visuals/KRU_Man_Presets.h"
#include "game/visuals/KRU_Woman_View.h"
#include "platform/core/Scene.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

class Fighters : public GameFixture {
 protected:
  // A fresh fighter off the side's template, as the field makes them (not put on the board).
  KRU_Unit& Spawn(bool enemy, int type = 0, int level = 0) {
    auto& copy = session().scene().Instantiate(storage().GetPrototype(enemy));
    auto& unit = *copy.GetComponent<KRU_Unit>();
    // The storage and field are given before the setters, which need the content to know how many
    // types and levels there are.
    unit.Init(&storage(), &field());
    // The side is set before the type because specifications are looked up per side: enemy type 0
    // is not player type 0.
    unit.enemy = enemy;
    unit.set_type(type);
    // The level comes last so that it is limited by the levels of the final type. With real
    // assets, type 2 and level 7 end at level 3.
    unit.set_level(level);
    return unit;
  }
  static KRU_Health& Bar(KRU_Unit& unit) { return *unit._PROGRESS; }
};

TEST_F(Fighters, ATypeWithFewerLevelsPullsTheLevelDownWithIt) {
  StartAndRun();
  KRU_Unit& unit = Spawn(false, 0, 1);  // tiny: the Brawler has two levels, the Lasher one
  ASSERT_EQ(unit.level(), 1);
  unit.set_type(1);
  EXPECT_EQ(unit.type(), 1);
  EXPECT_EQ(unit.level(), 0);
  // A change of type reloads the statistics too: 90 belongs to the new type, while the Brawler
  // starts with 100.
  EXPECT_EQ(unit.GetLife(), 90);
}

TEST_F(Fighters, TypeAndLevelStayInsideTheTemplate) {
  struct Case {
    const char* what;
    bool real_assets;
    int type, level;
    int want_type, want_level;
  };
  const Case cases[] = {
      {"negative type", true, -2, 0, 0, 0},
      {"type past the bodies", true, 9, 0, 3, 0},
      {"negative level", true, 1, -4, 1, 0},
      {"level past a four-level body", true, 2, 7, 2, 3},
      {"level past a two-level body", false, 0, 3, 0, 1},
      {"single-level body", false, 1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    c.real_assets ? StartAndRun(AssetsDir()) : StartAndRun();
    for (bool enemy : {false, true}) {
      if (!c.real_assets && enemy) continue;  // the tiny sides differ in names only
      KRU_Unit& unit = Spawn(enemy, c.type, c.level);
      EXPECT_EQ(unit.type(), c.want_type) << c.what << (enemy ? " (enemy)" : "");
      EXPECT_EQ(unit.level(), c.want_level) << c.what << (enemy ? " (enemy)" : "");
    }
  }
}

TEST_F(Fighters, SizeGrowsWithLevelAndTheBarKeepsItsOwn) {
  StartAndRun(AssetsDir());
  for (int level : {0, 2, 3}) {
    KRU_Unit& unit = Spawn(false, 0, level);
    // Each level adds a quarter: level 2 gives 1.5 and level 3 gives 1.75. The bar hangs below the
    // fighter and takes the inverse, so at level 2 its world size is 1.5 x 0.667 = 1.
    const float size = 1 + 0.25f * static_cast<float>(level);
    const glm::vec3 scale = unit.transform().local_scale();
    EXPECT_FLOAT_EQ(scale.x, size) << level;
    EXPECT_FLOAT_EQ(scale.y, size) << level;
    EXPECT_FLOAT_EQ(scale.z, size) << level;
    EXPECT_FLOAT_EQ(Bar(unit).transform().local_scale().y, 1 / size) << level;
    // The bar's world size is the same at every level.
    EXPECT_NEAR(Bar(unit).transform().lossy_scale().x, 1, 1e-6) << level;
  }
  EXPECT_FLOAT_EQ(Spawn(false, 0, 2).transform().local_scale().x, 1.5f);
}

TEST_F(Fighters, StatsFollowTheLevelCounter) {
  // Real assets, enemy "Brute" level 0: life 180, earn 2 per blow and 3 per point, reload 20;
  // player "Brawler" level 0: earn 1 and 1, reload 15.
  struct Case {
    int counter;
    bool enemy;
    int type;
    int earn_per_attack, earn_per_hit;
    float second_to_hit;
  };
  const Case cases[] = {
      {0, true, 2, 2, 3, 0.20f},
      {2, true, 2, 5, 7, 0.20f},  // 2.5 x 3 = 7.5 rounds down
      {4, true, 2, 8, 12, 0.20f},
      {2, false, 0, 2, 2, 0.15f},
  };
  for (const Case& c : cases) {
    // The counter is stored before the start, which is when the game reads it.
    SetPref(Saved::current_level, c.counter);
    StartAndRun(AssetsDir());
    ASSERT_EQ(storage().current_level(), c.counter);
    KRU_Unit& unit = Spawn(c.enemy, c.type, 0);
    const KRU_Unit_Specification& table = storage().GetSpecification(c.type, 0, c.enemy);
    const KRU_Unit_Specification& got = unit.my_stats();
    // The cases fit a factor of 1 at counter 0, 2.5 at 2 and 4 at 4, with the fraction cut: the
    // Brawler's 1 becomes 2.5 and is paid as 2.
    EXPECT_EQ(got.earn_per_attack, c.earn_per_attack) << c.counter;
    EXPECT_EQ(got.earn_per_hit, c.earn_per_hit) << c.counter;
    EXPECT_EQ(got.attack, table.attack);
    EXPECT_EQ(got.life, table.life);
    EXPECT_EQ(got.second_to_attack, table.second_to_attack);
    EXPECT_EQ(unit.GetLife(), table.life);
    // The table's reload is in tenths of a second, and the blow lands after a tenth of the reload:
    // 20 means 2 s and gives 0.20 s.
    EXPECT_FLOAT_EQ(unit.second_to_hit(), c.second_to_hit);

    // For the Brute this is 45 of 180, a quarter of the bar. RefreshStats must then fill the life
    // up again, not just reread the table.
    unit.SetLife(table.life / 4);
    EXPECT_FLOAT_EQ(Bar(unit).progress(), 0.25f);
    unit.RefreshStats();
    EXPECT_EQ(unit.GetLife(), table.life) << "healed";
    EXPECT_FLOAT_EQ(Bar(unit).progress(), 1);
  }
}

TEST_F(Fighters, EnemyShowsOnlyTheFigureOfItsTypeInItsLevelsLook) {
  StartAndRun(AssetsDir());
  KRU_Unit& unit = Spawn(true, 2, 2);
  // Collecting every active index, and not just testing the expected one, also catches a second
  // figure left visible.
  const auto shown = [&] {
    std::vector<int> active;
    for (int i = 0; i < static_cast<int>(unit.GetBodyes().size()); ++i) {
      if (unit.GetBodyes()[i].body->active_self()) active.push_back(i);
    }
    return active;
  };
  for (int type : {2, 0}) {
    // The first pass checks the fighter as spawned; the second goes through set_type, which must
    // hide the old figure.
    if (type != unit.type()) unit.set_type(type);
    EXPECT_EQ(shown(), std::vector<int>{type});
    platform::core::GameObject* figure = unit.GetBodyes()[type].body.get();
    EXPECT_EQ(unit.current_body(), figure);
    // The animation driven is the shown figure's own.
    ASSERT_NE(unit.anim(), nullptr);
    EXPECT_EQ(unit.anim(), figure->GetComponent<KRU_Anim>());
    EXPECT_EQ(unit.anim()->lastIdleType(), type);
    // The level is read after the type change, since that may have lowered it.
    const KRU_Man_Presets* look = storage().GetSpecification(type, unit.level(), true).man_preset;
    ASSERT_NE(look, nullptr);
    const auto* mesh = figure->GetComponentInChildren<platform::render::SkinnedMeshRenderer>();
    EXPECT_EQ(mesh->GetBlendShapeWeight(0), look->val);
    EXPECT_EQ(mesh->shared_materials(), look->materials);
  }
}

TEST_F(Fighters, BodyWithoutLifeShowsAnEmptyBar) {
  StartAndRun();
  KRU_Unit& unit = Spawn(false);
  ASSERT_FLOAT_EQ(Bar(unit).progress(), 1);
  // This edits the table itself; the fighter takes it over at the next RefreshStats. A plain
  // division would then give 0 / 0, not a number, and 5 / 0, infinite, yet both must show an empty
  // bar.
  storage().GetSpecification(0, 0, false).life = 0;
  for (int life : {0, 5}) {
    unit.RefreshStats();
    unit.SetLife(life);
    EXPECT_EQ(Bar(unit).progress(), 0) << life;
    EXPECT_FALSE(std::isnan(Bar(unit)._PROGRESS->local_scale().x)) << life;
    EXPECT_FLOAT_EQ(Bar(unit)._PROGRESS->local_scale().x, 0) << life;
  }
}

TEST_F(Fighters, OnlyPlayerFightersHaveASelectionOutline) {
  StartAndRun();
  KRU_Unit& mine = Spawn(false);
  ASSERT_NE(mine.outline(), nullptr);
  EXPECT_FALSE(mine.outline()->enabled()) << "off when born";
  mine.Select();
  EXPECT_TRUE(mine.outline()->enabled());
  mine.Select();
  EXPECT_TRUE(mine.outline()->enabled());
  mine.DeSelect();
  EXPECT_FALSE(mine.outline()->enabled());

  KRU_Unit& enemy = Spawn(true);
  EXPECT_EQ(enemy.outline(), nullptr);
  // Enemies have no outline, so both calls must cope with a null one, and the search below shows
  // that neither created it.
  enemy.Select();
  enemy.DeSelect();
  EXPECT_EQ(enemy.game_object().GetComponentInChildren<platform::render::Outline>(true), nullptr);
}

TEST_F(Fighters, RelaxIdlesAndStopsTheNails) {
  StartAndRun(AssetsDir());
  KRU_Unit& talon = Spawn(false, 1);
  ASSERT_NE(talon.anim(), nullptr);
  KRU_Woman_View& view = *talon._WOMAN_BODY;
  view.StartNails(1, 100);
  ASSERT_TRUE(view.nail_fire());
  // The start-up may already have played idles, so the count is compared with this one rather than
  // with a fixed number.
  const int idles = talon.anim()->idleCount();
  talon.Relax();
  EXPECT_EQ(talon.anim()->idleCount(), idles + 1);
  EXPECT_EQ(talon.anim()->lastIdleType(), 1);
  EXPECT_EQ(talon.second_to_attack(), 0);
  EXPECT_EQ(talon.target(), nullptr);
  // The nails stop on the frame after Relax, not inside it, and the hands then return to the
  // weight of the current preset.
  Frames(1);
  EXPECT_FALSE(view.nail_fire());
  EXPECT_FLOAT_EQ(view.skinnedMeshRenderer->GetBlendShapeWeight(3), view.current_view->hands);
}

}  // namespace

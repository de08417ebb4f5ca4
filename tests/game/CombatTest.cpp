/*
 * Tests fighting on the tiny content, from single blows up to whole battles. Most tests set up a
 * board with Layout, then either call Hit, Fire or OnUnitTouch directly or start the battle and
 * advance it frame by frame, reading life, money, pulses, targets and the stage. Timing checks
 * count frames at 60 per second, so an extra Frames call shifts their numbers. A raw unit or
 * projectile pointer is good only while its object exists, so tests that wait for a removal hold
 * an ObjRef. The last suite fights battles from extreme stored statistics.
 */
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCount.h"
#include "GameFixture.h"
#include "game/field/KRU_Level.h"
#include "game/units/KRU_Anim.h"
#include "game/units/KRU_Bullet.h"
#include "game/units/KRU_Fire.h"
#include "game/units/KRU_Text_Particle.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/haptics/Haptics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/widgets/TextLabel.h"

namespace {

// Negating this value overflows int, which makes it the harshest attack to subtract from a life.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Tiny content: player Brawler (life 100, attack 10, reload 15, attack clip 1.2 s with its hit at
// 0.55 s) and Lasher; enemy Thug (life 90, attack 9) and Thrower (ranged).
class Combat : public GameFixture {
 protected:
  // The tutorial step must be stored before the session starts and reads it.
  void SetUp() override {
    SetPref(Saved::tutor, 7);
    StartAndRun();
  }
  // The index is the column and the value a body type; -1 leaves the cell empty. Some tests call
  // it again to get a fresh board for their next case.
  void Layout(std::vector<int> enemy_front, std::vector<int> player_front,
              std::vector<int> player_back = {-1, -1, -1, -1}) {
    KRU_Level level;
    level.types_0 = std::move(enemy_front);
    level.my_types_0 = std::move(player_front);
    level.my_types_2 = std::move(player_back);
    field().InitLevel(level);
  }
  // A running total for the session, so tests compare it with a value taken just before the blow.
  int Pulses() {
    return session().scene().Service<platform::haptics::Haptics>().soft_impact_count();
  }
  // Looks at root objects only and keeps their order; the money test relies on the newest text
  // being the last.
  std::vector<std::string> MoneyTexts() {
    std::vector<std::string> texts;
    for (const auto& root : session().scene().roots()) {
      if (root->GetComponent<KRU_Text_Particle>()) {
        texts.push_back(root->GetComponent<platform::ui::TextLabel>()->text());
      }
    }
    return texts;
  }
};

// The reload of 15 tenths is 1.5 s, and a tenth of it is 0.15 s or 9 frames: nothing after 8
// frames, a target after the ninth.
TEST_F(Combat, AFighterChoosesItsFirstTargetATenthOfItsReloadIntoTheBattle) {
  Layout({0, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* mine = At(0, 0);
  EXPECT_FLOAT_EQ(mine->second_to_hit(), 0.15f);
  main().OnStartBattle();
  Frames(8);
  EXPECT_FALSE(mine->have_started());
  Frames(1);
  EXPECT_TRUE(mine->have_started());
  EXPECT_EQ(mine->target(), At(0, 0, true));
}

TEST_F(Combat, BlowsOnEnemiesPayTheAttackerAndLethalOnesPayForTheLifeLeft) {
  struct Case {
    int life, attack;
    int damage, life_after, earned;
    bool dies;
  };
  // Pay is 2 for the blow and 3 for each point of life taken. An attack of 5 on a life of 12
  // leaves 7 and pays 2 + 15 = 17; on a life of 4 only 4 points count, which pays 2 + 12 = 14.
  const Case cases[] = {{12, 5, 5, 7, 2 + 5 * 3, false}, {4, 5, 4, 0, 2 + 4 * 3, true}};
  for (const Case& c : cases) {
    Layout({0, -1, -1, -1}, {0, -1, -1, -1});
    Frames(1);
    KRU_Unit* enemy = At(0, 0, true);
    enemy->SetLife(c.life);
    // Earnings and pulses carry on from case to case, so only the differences are checked.
    const int earned = storage().GetLevelEarned();
    const int pulses = Pulses();
    EXPECT_EQ(enemy->Hit(At(0, 0), c.attack, 3, 2), c.damage);
    EXPECT_EQ(enemy->GetLife(), c.life_after);
    EXPECT_EQ(storage().GetLevelEarned() - earned, c.earned);
    EXPECT_EQ(Pulses(), pulses + 1);
    EXPECT_EQ(MoneyTexts().back(), "+ " + std::to_string(c.earned) + "  $");
    EXPECT_EQ(At(0, 0, true) == nullptr, c.dies) << "a dead fighter leaves its cell at once";
  }
}

TEST_F(Combat, BlowsOnThePlayerPayNothingAndTheDeadTakeNoBlows) {
  Layout({0, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* mine = At(0, 0);
  const int pulses = Pulses();
  // The money rates of 5 are given on purpose: they must pay nothing when the victim is the
  // player's.
  EXPECT_EQ(mine->Hit(At(0, 0, true), 9, 5, 5), 9);
  EXPECT_EQ(mine->GetLife(), 91);
  EXPECT_EQ(storage().GetLevelEarned(), 0);
  EXPECT_TRUE(MoneyTexts().empty());
  EXPECT_EQ(Pulses(), pulses + 1);

  // A blow may come without an attacker. The pointer stays usable afterwards because the body
  // remains for its death delay.
  mine->Hit(nullptr, 1000, 0, 0);
  const int after_death = Pulses();
  EXPECT_EQ(mine->Hit(nullptr, 10, 1, 1), 0);
  EXPECT_EQ(Pulses(), after_death) << "no pulse for a blow on the dead";
}

TEST_F(Combat, ABlowNeverWrapsTheLifeRound) {
  struct Case {
    int life, attack;
    int life_after;
  };
  // Taking kMin from 100, or -1 from kMax, would pass the top of int, so life stops at kMax. The
  // other two rows are plain subtraction at the edge, leaving 1 and 0.
  const Case cases[] = {{100, kMin, kMax}, {kMax, -1, kMax}, {kMax, kMax - 1, 1}, {kMax, kMax, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.life) + " hit by " + std::to_string(c.attack));
    Layout({-1, -1, -1, -1}, {0, -1, -1, -1});
    KRU_Unit* mine = At(0, 0);
    mine->SetLife(c.life);
    mine->Hit(nullptr, c.attack, 0, 0);
    EXPECT_EQ(mine->GetLife(), c.life_after);
  }
}

TEST_F(Combat, TheBodyGoesItsDeathDelayAfterTheFrameOfDeath) {
  Layout({0, 0, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* slow = At(0, 0, true);
  KRU_Unit* quick = At(1, 0, true);
  quick->_DIE_DESTROY = 0;
  // These turn false once the unit is destroyed, whereas the raw pointers would dangle.
  const platform::core::ObjRef<KRU_Unit> slow_ref(slow), quick_ref(quick);
  slow->Hit(nullptr, 1000, 0, 0);
  quick->Hit(nullptr, 1000, 0, 0);
  // Both dead are off the board at once, though their bodies are still there; only the player's
  // fighter counts.
  EXPECT_EQ(field().GetUnitsCount(), 1);
  Frames(1);
  EXPECT_FALSE(quick_ref) << "a delay of 0 removes the body in the frame of death";
  // 3 s at 60 frames per second, counted from the frame of death.
  Frames(178);
  // 1 + 178 = 179 frames, one short of 3 s. Three more frames make 182, safely past it.
  EXPECT_TRUE(slow_ref);
  Frames(3);
  EXPECT_FALSE(slow_ref);
}

// The fall is thrown with the figure's own force; well before the body goes it lies still on the
// board, costing the physics steps nothing.
TEST_F(Combat, AFallenFighterComesToRestOnTheBoardBeforeItsBodyGoes) {
  Layout({0, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* fallen = At(0, 0, true);
  const auto parts = fallen->game_object().GetComponentsInChildren<platform::physics::RigidBody>();
  ASSERT_EQ(parts.size(), 3u);
  // The head is the last of the three parts. Its height is taken while the figure stands, so that
  // the fall can be judged against it.
  const float head_standing = parts.back()->transform().position().y;
  fallen->Hit(nullptr, 1000, 0, 0);
  EXPECT_EQ(fallen->_DIE_PARTS->play_count(), 1) << "dust where it fell";
  Frames(150);  // 2.5 s of its 3
  EXPECT_EQ(fallen->_GONE_PARTS->play_count(), 0) << "the puff waits for the body to go";
  auto& world = session().scene().Service<platform::physics::PhysicsWorld>();
  // The standing player's fighter adds nothing to this count, so exactly the three fallen parts
  // are dynamic.
  EXPECT_EQ(world.dynamic_body_count(), 3) << "the three parts fell";
  for (const auto* part : parts) {
    SCOPED_TRACE(part->game_object().name());
    EXPECT_EQ(part->velocity(), glm::vec3(0)) << "asleep";
    EXPECT_GT(part->transform().position().y, 0.0f) << "on the board, not through it";
  }
  EXPECT_LT(parts.back()->transform().position().y, 0.5f * head_standing) << "the head fell";
}

TEST_F(Combat, TheAttackLandsAtItsHitMomentAndLastsOneAndAHalfSeconds) {
  Layout({-1, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Anim& anim = *At(0, 0)->anim();
  // The loop raises frames after each frame has run, so an event records the zero-based index of
  // its frame. Starting at -1 tells an event that never came from one in frame 0.
  struct Counter {
    int frames = 0, hit = -1, end = -1;
    void Hit() { hit = frames; }
    void End() { end = frames; }
  } counter;
  anim.evt_anim_hit_fire.Add(&counter, &Counter::Hit);
  anim.evt_anim_finish_fire.Add(&counter, &Counter::End);
  anim.Fire(0);
  // The 1.2 s clip is stretched over 1.5 s, a speed of 0.8, which also delays the hit: 0.55 / 0.8
  // = 0.6875 s.
  EXPECT_FLOAT_EQ(anim._ANIM_PLAYER->current()->speed(), 1.2f / 1.5f);
  for (; counter.frames < 120; ++counter.frames) Frames(1);
  // The counter is a local and the figure lives on, so it must leave both events before the test
  // ends.
  anim.evt_anim_hit_fire.Remove(&counter, &Counter::Hit);
  anim.evt_anim_finish_fire.Remove(&counter, &Counter::End);
  // The hit at 0.55 of 1.2 clip seconds lands after 0.6875 s: in frame 42 (index 41).
  EXPECT_EQ(counter.hit, 41);
  // 1.5 s are 90 frames, so the finish falls in the one with index 89.
  EXPECT_EQ(counter.end, 89);
}

// A fighter whose blow found no target attacks again before its last attack finished and listens
// to its figure's blow events once more each time, then leaves them one by one in the fire that
// calls it: none of that may allocate in a battle frame.
TEST_F(Combat, AFigureHasRoomForAFighterListeningToItsBlowsSeveralTimes) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  Layout({-1, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Anim& anim = *At(0, 0)->anim();
  // Removes itself from inside the fire that is calling it, so the listener list changes while the
  // event walks through it.
  struct Leaver {
    platform::core::Event<>* event = nullptr;
    int heard = 0;
    void Hear() {
      ++heard;
      event->Remove(this, &Leaver::Hear);
    }
  };
  Leaver leavers[3];
  // Taken when the board and the leavers already exist, so only adding, firing and removing are
  // counted.
  const long long before = bench::Allocations();
  for (auto* event : {&anim.evt_anim_hit_fire, &anim.evt_anim_finish_fire}) {
    for (Leaver& leaver : leavers) {
      leaver.event = event;
      event->Add(&leaver, &Leaver::Hear);
    }
    event->Fire();
  }
  EXPECT_EQ(bench::Allocations() - before, 0);
  // Once for each of the two events: a removal during the fire must neither skip the next listener
  // nor call one twice.
  for (const Leaver& leaver : leavers) EXPECT_EQ(leaver.heard, 2);
  EXPECT_FALSE(anim.evt_anim_finish_fire.HasListeners());
}

TEST_F(Combat, IdlesVaryTheirSpeedAndRunsKeepTheirRhythm) {
  Layout({-1, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Anim& anim = *At(0, 0)->anim();
  // The speed differs from call to call, so many calls are checked against the range.
  for (int i = 0; i < 50; ++i) {
    anim.Idle(0);
    const float speed = anim._ANIM_PLAYER->current()->speed();
    EXPECT_GE(speed, 0.5f);
    EXPECT_LE(speed, 0.75f);
  }
  anim.Run(0);  // a 0.8 s run clip plays 1.3 times faster
  EXPECT_FLOAT_EQ(anim._ANIM_PLAYER->current()->speed(), 1.3f);
  EXPECT_EQ(anim.type(), -1);
}

TEST_F(Combat, AProjectileHomesInAndArrivesInItsTwelfthFlightFrameFromThirteenUnits) {
  Layout({1, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* thrower = At(0, 0, true);
  KRU_Unit* target = At(0, 0);
  KRU_Bullet* bullet = thrower->fire()->Fire(target, 2, 3, 10);
  ASSERT_NE(bullet, nullptr);
  const platform::core::ObjRef<KRU_Bullet> ref(bullet);
  // Detached from the thrower, so that its movements cannot shift the 13 units set next.
  bullet->transform().SetParent(nullptr, true);
  bullet->transform().SetPosition(target->transform().position() + glm::vec3(0, 0, 13));
  Frames(5);
  EXPECT_TRUE(ref) << "a held projectile never moves";
  // Until this flag is set the projectile stays where it is, so flight frames are counted from
  // here.
  bullet->free = true;
  Frames(11);
  EXPECT_TRUE(ref);
  EXPECT_EQ(target->GetLife(), 100);
  // The twelfth flight frame both removes the projectile and lands its attack: 100 - 10 = 90.
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(target->GetLife(), 90);
}

TEST_F(Combat, AProjectileSpinsFasterForFartherTargets) {
  Layout({1, -1, -1, -1}, {0, -1, -1, -1});
  KRU_Unit* target = At(0, 0);
  KRU_Fire& fire = *At(0, 0, true)->fire();
  // The fire source sits ten units from the target.
  fire._FIRE_SRC->transform().SetPosition(target->transform().position() + glm::vec3(0, 0, 10));
  for (int i = 0; i < 20; ++i) {
    KRU_Bullet* bullet = fire.Fire(target, 0, 0, 1);
    // The spin varies from throw to throw, so twenty are tried. At ten units the x rate lies
    // between 192 and 240 and the y rate within 48 either way; the small margin absorbs float
    // rounding.
    EXPECT_GE(bullet->spin_rate().x, 192 - 1e-3);
    EXPECT_LE(bullet->spin_rate().x, 240 + 1e-3);
    EXPECT_LE(std::abs(bullet->spin_rate().y), 48 + 1e-3);
    bullet->Die();
  }
}

TEST_F(Combat, AReleasedProjectileOutlivesItsThrowerButNotItsTarget) {
  Layout({1, -1, -1, -1}, {0, 0, -1, -1});
  KRU_Unit* thrower = At(0, 0, true);
  KRU_Unit* first = At(0, 0);
  KRU_Unit* second = At(1, 0);
  KRU_Bullet* to_first = thrower->fire()->Fire(first, 0, 0, 10);
  KRU_Bullet* to_second = thrower->fire()->Fire(second, 0, 0, 10);
  const platform::core::ObjRef<KRU_Bullet> second_ref(to_second);
  for (KRU_Bullet* bullet : {to_first, to_second}) {
    // Released and detached before the blows fall, so neither projectile hangs on the thrower any
    // more.
    bullet->free = true;
    bullet->transform().SetParent(nullptr, true);
  }
  thrower->Hit(nullptr, 1000, 0, 0);
  second->Hit(nullptr, 1000, 0, 0);
  Frames(1);
  EXPECT_FALSE(second_ref) << "vanishes with its target";
  Frames(120);
  EXPECT_EQ(first->GetLife(), 90) << "still lands after the thrower fell";
}

TEST_F(Combat, AThrowerLosesItsHeldProjectileWhenTheTargetDiesBeforeTheRelease) {
  // The extra fighter in the back row keeps the battle going when the target dies. Without it the
  // player's side could be empty and the battle would end, which might hide why the projectile
  // went.
  Layout({1, -1, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, 0});
  KRU_Unit* thrower = At(0, 0, true);
  main().OnStartBattle();
  // Waits for the attack to begin, but no longer than 600 frames, or ten seconds.
  int frames = 0;
  while (!thrower->bullet() && frames++ < 600) Frames(1);
  ASSERT_NE(thrower->bullet(), nullptr) << "the thrower started an attack";
  const platform::core::ObjRef<KRU_Bullet> held(thrower->bullet());
  KRU_Unit* target = thrower->target();
  ASSERT_NE(target, nullptr);
  target->Hit(nullptr, 1000, 0, 0);
  // The thrower lets go of its pointer within the blow; the object itself is checked a frame
  // later.
  EXPECT_EQ(thrower->bullet(), nullptr);
  Frames(1);
  EXPECT_FALSE(held);
}

TEST_F(Combat, ContactsRedirectUnlessAnAttackIsRunning) {
  Layout({0, -1, -1, -1}, {0, 0, -1, -1});
  KRU_Unit* enemy = At(0, 0, true);
  KRU_Unit* a = At(0, 0);
  KRU_Unit* b = At(1, 0);
  // The enemy walks into `a`: `a` turns to it, the enemy takes `a` as its target, nobody strikes.
  a->OnUnitTouch(enemy);
  EXPECT_EQ(a->target(), enemy);
  EXPECT_EQ(enemy->target(), a);
  EXPECT_EQ(a->GetLife(), 100);
  a->OnUnitTouch(a);  // the same side: nothing
  EXPECT_EQ(a->target(), enemy);

  main().OnStartBattle();
  // While an attack runs, second_to_attack stands at 100'000 or more, which serves here as the
  // sign that the enemy is in the middle of one.
  int frames = 0;
  while (enemy->second_to_attack() < 100'000 && frames++ < 1200) Frames(1);
  ASSERT_GE(enemy->second_to_attack(), 100'000) << "the enemy attacks";
  // The tolerance is a little over one frame, 1/60 s or about 0.017 s, since the value may already
  // have counted down once.
  EXPECT_NEAR(enemy->second_to_hit(), 1.5f, 0.02f) << "the reload, 15 tenths, starts with it";
  KRU_Unit* fought = enemy->target();
  KRU_Unit* other = fought == a ? b : a;
  enemy->OnUnitTouch(other);
  EXPECT_EQ(enemy->target(), fought) << "in the middle of an attack a touch does not redirect";
}

TEST_F(Combat, BattlesEndByThemselves) {
  // One Brawler against one Thug wins; the tutorial line-up (one Brawler against two) fails.
  struct Case {
    std::vector<int> enemies;
    Stages outcome;
  };
  const Case cases[] = {{{0, -1, -1, -1}, Stages::win}, {{-1, 0, 0, -1}, Stages::fail}};
  for (const Case& c : cases) {
    // The battle of the case before has ended in a win or a fail, so each case starts the session
    // anew.
    StartAndRun();
    Layout(c.enemies, {-1, 0, -1, -1});
    main().OnStartBattle();
    int frames = 0;
    // Two minutes of frames at most, so a battle that never ends fails the test and does not hang
    // it.
    while (state().Stage() == Stages::battle && frames < 60 * 120) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(state().Stage(), c.outcome);
    EXPECT_GT(frames, 60 * 5) << "a real fight, not an instant one";
  }
}

// A hit effect is optional in a template: fighters without one are born, take blows and fight
// a battle to its end.
TEST_F(Combat, FightersWithoutAHitEffectFightAsUsual) {
  // Cleared on the templates before Layout, because the fighters are made from them; the check on
  // the new fighter confirms that it has no effect either.
  storage()._WOMAN->_HIT_PARTS.reset();
  storage()._ENEMY->_HIT_PARTS.reset();
  Layout({0, -1, -1, -1}, {-1, 0, -1, -1});
  KRU_Unit* mine = At(1, 0);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->_HIT_PARTS, nullptr);
  EXPECT_EQ(mine->Hit(At(0, 0, true), 9, 0, 0), 9);
  EXPECT_EQ(mine->GetLife(), 91);
  main().OnStartBattle();
  for (int frames = 0; state().Stage() == Stages::battle && frames < 60 * 120; ++frames) Frames(1);
  EXPECT_EQ(state().Stage(), Stages::win);
}

// Statistics a damaged store may hold, under the keys of the player's Brawler (combined type 0)
// and the enemy's Thug (type 2), level 0.
struct StoredExtremes {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // A key is made of the statistic, the combined type and the level: "_life_2_0" is the Thug's
  // life at level 0.
  std::vector<std::pair<const char*, int>> stored;
};

// Each row replaces only the values it lists. Even the row with an attack of 0 on both sides must
// come to an end, which subtracting 0 from a life of 3 could never bring about.
const StoredExtremes kStoredExtremes[] = {
    {"NoLifeOnEitherSide", {{"_life_0_0", 0}, {"_life_2_0", 0}}},
    {"NegativeLife", {{"_life_0_0", -5}}},
    {"NobodyStrikes", {{"_attack_0_0", 0}, {"_attack_2_0", 0}, {"_life_0_0", 3}, {"_life_2_0", 3}}},
    {"TheSmallestAttack", {{"_attack_0_0", kMin}, {"_life_2_0", 3}}},
    {"TheLargestValues",
     {{"_attack_0_0", kMax},
      {"_life_0_0", kMax},
      {"_life_2_0", kMax},
      {"_earn_per_hit_0_0", kMax},
      {"_earn_per_attack_0_0", kMax}}},
    {"EndlessReloads",
     {{"_second_to_attack_0_0", kMax},
      {"_second_to_attack_2_0", kMax},
      {"_life_0_0", 1},
      {"_life_2_0", 1}}},
    {"NegativeMoneyRatesAndReloads",
     {{"_earn_per_hit_0_0", kMin},
      {"_earn_per_attack_0_0", -7},
      {"_second_to_attack_0_0", -100},
      {"_second_to_attack_2_0", kMin}}},
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct; it
// prints the case name where the default would dump bytes.
void PrintTo(const StoredExtremes& c, std::ostream* os) { *os << c.name; }

// One case per fixture, so every case starts from a store holding only its own values.
class ExtremeBattle : public GameFixture, public ::testing::WithParamInterface<StoredExtremes> {};

TEST_P(ExtremeBattle, EndsWithinTwoMinutesAndEarnsNoDebt) {
  SetPref(Saved::tutor, 7);
  // Stored before StartAndRun, so the session loads the extreme values as it would from a damaged
  // store.
  for (auto [key, value] : GetParam().stored) SetPref(key, value);
  StartAndRun();
  KRU_Level level;
  level.types_0 = {0, -1, -1, -1};
  level.my_types_0 = {-1, 0, -1, -1};
  field().InitLevel(level);
  main().OnStartBattle();
  for (int frame = 0; frame < 60 * 120 && state().Stage() == Stages::battle; ++frame) Frames(1);
  // Either outcome will do; what counts is that the battle ended within the limit.
  EXPECT_TRUE(state().Stage() == Stages::win || state().Stage() == Stages::fail);
  // Negative rates may pay nothing, but they must not push the level's earnings below zero.
  EXPECT_GE(storage().GetLevelEarned(), 0);
}

INSTANTIATE_TEST_SUITE_P(Combat, ExtremeBattle, ::testing::ValuesIn(kStoredExtremes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Reloads the scene in the middle of a game and compares what came back with what was there
 * before: money, price count, level, fighters, draw lists and root objects. The comparison runs
 * once without drawing and once with it. Weak references and a component kept across loads show
 * which objects went and which stayed. A second suite follows the device identifier through a new
 * start and the end of the session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "GameFixture.h"
#include "platform/core/Application.h"
#include "platform/render/DrawList.h"
#include "platform/render/ParticleSystem.h"
#include "platform/widgets/TextList.h"

namespace {

// Stands in for an SDK manager: keeps its object and counts its frames.
class KeptCounter : public platform::core::Behaviour<KeptCounter> {
 public:
  int awakes = 0;
  int updates = 0;

 protected:
  void Awake() override {
    ++awakes;
    // Marked while waking, so the object is already exempt when a reload clears the scene. A count
    // of one awake afterwards shows that it was kept and not built again.
    scene().KeepAcrossLoads(game_object());
  }
  void Update() override { ++updates; }
};

using Fighter = std::tuple<bool, int, int, int, int>;  // side, type, level, x, z

class GameReload : public GameFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The tutorial step has to be in the store before the start reads it.
    SetPref(Saved::tutor, 7);
    scene::SessionOptions options;
    options.drawn = GetParam();
    Start(TinyDir(), options);
    Frames(2);
  }
  std::vector<Fighter> Fighters() {
    std::vector<Fighter> fighters;
    for (bool enemy : {false, true}) {
      for (KRU_Unit* unit : Units(enemy)) {
        fighters.emplace_back(enemy, unit->type(), unit->level(), unit->map_x, unit->map_z);
      }
    }
    // Sorted, so that two boards compare equal whatever order the field lists its fighters in.
    std::sort(fighters.begin(), fighters.end());
    return fighters;
  }
  std::array<std::size_t, 5> Drawn() {
    auto* list = session().scene().FindService<platform::render::DrawList>();
    // Without a draw list the result is five zeros, the root count included. That is why the
    // comparison after the reload adds the kept object only if the old root count is not zero.
    if (!list) return {};
    return {list->meshes().size(), list->shadows().size(), list->outlines().size(),
            list->skinned().size(), session().scene().roots().size()};
  }
};

TEST_P(GameReload, MidShoppingKeepsWhatIsStoredAndBuildsTheSceneOnceMore) {
  storage().set_money(1000);
  main().OnBuyUnit(0);
  main().OnBuyUnit(0);
  Frames(1);
  const int money = storage().money();
  const int cost_level = storage().cost_level();
  const int level = storage().current_level();
  const auto fighters = Fighters();
  const auto drawn = Drawn();
  // Taken before the kept object is created, so one more root is expected after the reload.
  const std::size_t roots = session().scene().roots().size();
  ASSERT_EQ(Units(false).size(), 3u);

  auto& kept = session().scene().CreateObject("Kept").AddComponent<KeptCounter>();
  // These references turn false once their object is destroyed, so they can be tested after the
  // reload, where plain pointers would dangle.
  platform::core::ObjRef<KeptCounter> kept_ref = &kept;
  platform::core::ObjRef<KRU_Main> old_main = &main();
  platform::core::ObjRef<KRU_Unit> old_fighter = Units(false).front();
  Frames(1);
  // Emptied so that the "Start level 0" line found later must come from the reloaded scene.
  log.Clear();

  session().ReloadScene();
  EXPECT_FALSE(prefs.HasPending()) << "what both scenes wrote is committed";
  EXPECT_FALSE(old_main);
  EXPECT_FALSE(old_fighter);
  ASSERT_TRUE(kept_ref);
  EXPECT_EQ(session().scene().FindObjectOfType<KRU_Main>(), &main());
  EXPECT_EQ(session().scene().FindObjectOfType<KeptCounter>(), &kept);
  Frames(2);

  EXPECT_TRUE(log.Contains("Start level 0"));
  EXPECT_EQ(state().Stage(), Stages::run);
  EXPECT_EQ(storage().money(), money);
  EXPECT_EQ(storage().cost_level(), cost_level);
  EXPECT_EQ(storage().current_level(), level);
  EXPECT_EQ(Fighters(), fighters) << "the saved half and the layout come back as they were";
  EXPECT_EQ(session().scene().roots().size(), roots + 1) << "nothing left over or doubled";
  EXPECT_EQ(Drawn(), (std::array<std::size_t, 5>{drawn[0], drawn[1], drawn[2], drawn[3],
                                                 drawn[4] ? drawn[4] + 1 : 0}));
  EXPECT_EQ(kept.awakes, 1);
  // One frame before the reload and two after it.
  EXPECT_EQ(kept.updates, 3);
  if (auto* particles = session().scene().FindService<platform::render::ParticleSystem>()) {
    EXPECT_EQ(particles->live_count(), 0u);
  }

  // The new scene plays: a battle runs to its end.
  main().OnStartBattle();
  // Bounded at 3600 turns, so a battle that never ends fails the check below and does not hang the
  // run.
  for (int frame = 0; frame < 60 * 60 && state().Stage() == Stages::battle; ++frame) Frames();
  EXPECT_TRUE(state().Stage() == Stages::win || state().Stage() == Stages::fail);
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndDrawn, GameReload, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Drawn" : "Headless"; });

using DeviceIdentifier = GameFixture;

TEST_F(DeviceIdentifier, IsTheInstallsOwnAndLivesWithTheSession) {
  StartAndRun();
  const std::string id = platform::core::Application::device_unique_identifier();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(platform::core::Application::device_unique_identifier(), id);
  Start();
  EXPECT_EQ(platform::core::Application::device_unique_identifier(), id) << "kept in the store";
  // Called by hand to end the session inside the test. The framework calls it again afterwards, so
  // the fixture has to bear a second run.
  TearDown();
  EXPECT_EQ(platform::core::Application::device_unique_identifier(), "");
}

}  // namespace

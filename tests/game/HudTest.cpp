#include "GameFixture.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGeometry.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/Selection.h"
#include "platform/ui/TextLabel.h"
#include "ui/KRU_Stat.h"

namespace {

class Hud : public GameFixture {
 protected:
  // The first object of that name, depth first.
  platform::core::GameObject* Find(const std::string& name) {
    platform::core::GameObject* found = nullptr;
    ForEachObject([&](platform::core::GameObject& object) {
      if (!found && object.name() == name) found = &object;
    });
    return found;
  }
  // A finger on the button's middle, lifted a frame later: the UI path of a real tap.
  void Tap(const std::string& name) {
    auto* button = Find(name);
    ASSERT_NE(button, nullptr) << name;
    const glm::vec2 layout =
        platform::ui::LayoutPosition(*button->GetComponent<platform::ui::LayoutRect>());
    touch().Down(layout);  // the default screen is the 1080 x 1920 layout itself
    Frames(1);
    touch().Up();
    Frames(1);
  }
  template <typename Visit>
  void ForEachObject(Visit visit) {
    for (const auto& root : session().scene().roots()) Walk(*root, visit);
  }
  template <typename Visit>
  static void Walk(platform::core::GameObject& object, Visit& visit) {
    visit(object);
    for (const auto& child : object.children()) Walk(*child, visit);
  }
  std::vector<platform::ui::TextLabel*> Costs() {
    std::vector<platform::ui::TextLabel*> labels;
    for (auto& label : gui()._COSTS) labels.push_back(label.get());
    labels.push_back(gui()._TUTOR_COSTS.get());
    return labels;
  }
};

TEST_F(Hud, PricesTurnRedWhenTheMoneyIsShort) {
  SetPref("_tutor", 7);
  SetPref("_cost", 160);
  SetPref("_cost_level", 1);
  struct Case {
    int money;
    platform::ui::Color color;
  };
  for (const Case& c : {Case{159, {1, 0, 0, 1}}, Case{160, {1, 1, 1, 1}}}) {
    SetPref("_money", c.money);
    StartAndRun();
    EXPECT_EQ(gui()._MONEY->text(), std::to_string(c.money) + " ");
    for (auto* label : Costs()) {
      EXPECT_EQ(label->text(), "160 ");
      EXPECT_EQ(label->color(), c.color) << c.money;
    }
  }
}

TEST_F(Hud, APurchaseRefreshesTheLabelsTwiceAndSaves) {
  SetPref("_tutor", 7);
  SetPref("_money", 1000);
  StartAndRun();
  std::vector<std::string> seen;
  struct Watcher {
    KRU_GUI* gui;
    std::vector<std::string>* seen;
    void Changed() { seen->push_back(gui->_COSTS[0]->text()); }
  } watcher{&gui(), &seen};
  // Listening after the HUD: each refresh is seen as it left the label.
  storage().evt_storag_change_money.Add(&watcher, &Watcher::Changed);
  main().OnBuyUnit(0);
  storage().evt_storag_change_money.Remove(&watcher, &Watcher::Changed);
  EXPECT_EQ(seen, (std::vector<std::string>{"4 ", "160 "}));
  EXPECT_EQ(gui()._MONEY->text(), "996 ");
  EXPECT_EQ(Pref("_money"), 996);
}

TEST_F(Hud, TheHudTakesTheBattleButtonOverAtStepFive) {
  for (int step : {4, 5}) {
    SetPref("_tutor", step);
    StartAndRun();
    platform::core::GameObject& battle = *gui()._BTN_BATTLE;
    const bool before = battle.activeSelf();
    field().InitLevel(KRU_Level{});  // an empty board
    if (step == 4) {
      EXPECT_EQ(battle.activeSelf(), before) << "the tutorial's lists decide";
    } else {
      EXPECT_FALSE(battle.activeSelf());
      storage().set_money(4);
      main().OnBuyUnit(0);
      EXPECT_TRUE(battle.activeSelf());
    }
  }
}

TEST_F(Hud, ButtonsWorkThroughRealTaps) {
  SetPref("_tutor", 7);
  SetPref("_money", 4);
  StartAndRun();
  const std::size_t fighters = Units(false).size();
  Tap("Buy 1");
  EXPECT_EQ(Units(false).size(), fighters + 1);
  EXPECT_EQ(Units(false).back()->type(), 1);
  EXPECT_NE(session().scene().Service<platform::ui::UiSelection>().current(), nullptr);
  Tap("Stats");
  EXPECT_EQ(state().State(), "pause");
  EXPECT_TRUE(gui()._STATS->gameObject().activeSelf());
  Tap("Stats Close");
  EXPECT_EQ(state().State(), "start");
  Tap("Battle");
  EXPECT_EQ(state().Stage(), Stages::battle);
}

// A button over a fighter takes the touch that should pick the fighter up.
TEST_F(Hud, NoButtonCoversAPlayerCellWhileShopping) {
  for (int step : {1, 5, 7}) {
    SetPref("_tutor", step);
    Start(AssetsDir());
    Frames(2);
    std::vector<const platform::core::GameObject*> buttons;
    ForEachObject([&](platform::core::GameObject& object) {
      if (object.activeInHierarchy() && object.GetComponent<platform::ui::Button>()) {
        buttons.push_back(&object);
      }
    });
    ASSERT_FALSE(buttons.empty());
    const auto& screen = session().scene().Service<platform::render::Screen>();
    for (int x = 0; x < field()._FIELD_WIDTH; ++x) {
      for (int z = 0; z < field()._FIELD_HEIGHT; ++z) {
        for (float height : {0.0f, 3.0f}) {
          const glm::vec2 pixel = Screen(field().CellCenter(x, z, false) + glm::vec3(0, height, 0));
          EXPECT_GE(pixel.x, 0) << x << "," << z;
          EXPECT_LE(pixel.x, 1080) << x << "," << z;
          const glm::vec2 point = platform::ui::ScreenToLayout(screen, pixel);
          for (const auto* button : buttons) {
            EXPECT_FALSE(
                platform::ui::Contains(*button->GetComponent<platform::ui::LayoutRect>(), point))
                << button->name() << " covers cell " << x << "," << z << " at step " << step;
          }
        }
      }
    }
  }
}

TEST_F(Hud, ANewPlayerSeesOnlyTheBattleButtonAndItsHint) {
  StartAndRun();
  EXPECT_TRUE(Find("Battle")->activeSelf());
  EXPECT_TRUE(Find("Hint Battle")->activeSelf());
  EXPECT_FALSE(Find("Shop")->activeSelf());
  EXPECT_FALSE(Find("Buy Tutorial")->activeSelf());
}

// The tutorial's lists decide what its steps show: reaching a step through a fail and a new
// level start must look the same as starting the game at that stored step.
TEST_F(Hud, ATutorialStepLooksTheSameAfterALevelStartAsAfterARestart) {
  auto shown = [this] {
    std::vector<std::string> names;
    ForEachObject([&](platform::core::GameObject& object) {
      if (object.activeInHierarchy() && object.GetComponent<platform::ui::LayoutRect>())
        names.push_back(object.name());
    });
    return names;
  };
  for (int step : {1, 2, 3}) {
    SCOPED_TRACE(step);
    SetPref("_tutor", step);
    StartAndRun();
    const std::vector<std::string> restarted = shown();
    main().OnStartBattle();
    for (KRU_Unit* unit : Units(false)) unit->Hit(nullptr, 1 << 20, 0, 0);
    Frames(70);
    ASSERT_EQ(state().Stage(), Stages::fail);
    gui().OnFinishFail();
    Frames(1);
    ASSERT_EQ(state().Stage(), Stages::run);
    ASSERT_EQ(tutor().step(), step);
    EXPECT_EQ(shown(), restarted);
    EXPECT_FALSE(gui()._SHOP->activeSelf());
  }
}

}  // namespace

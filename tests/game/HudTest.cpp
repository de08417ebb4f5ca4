#include <limits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Cards.h"
#include "game/ui/KRU_Stat.h"
#include "game/ui/KRU_Stat_Element.h"
#include "platform/render/Screen.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/Selection.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/UiInput.h"
#include "support/ScreenShapes.h"

namespace {

using test_support::kScreenShapes;
using test_support::ScreenShape;

class Hud : public GameFixture {
 protected:
  // The shipped game on a screen of that shape at a stored tutorial step, its level started.
  void StartOn(ScreenShape shape, int step) {
    SetPref(Saved::tutor, step);
    scene::SessionOptions options;
    options.screen_width = shape.width;
    options.screen_height = shape.height;
    Start(AssetsDir(), options);
    Frames(2);
  }
  const platform::render::Screen& screen() {
    return session().scene().Service<platform::render::Screen>();
  }
  bool OnTheScreen(glm::vec2 pixel) {
    return pixel.x >= 0 && pixel.y >= 0 && pixel.x <= static_cast<float>(screen().width()) &&
           pixel.y <= static_cast<float>(screen().height());
  }
  platform::ui::ScreenRect Shown(const platform::core::GameObject& object) {
    return platform::ui::OnScreen(screen(), *object.GetComponent<platform::ui::LayoutRect>());
  }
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
    touch().Down(Shown(*button).center);
    Frames(1);
    touch().Up();
    Frames(1);
  }
  static bool Inside(const platform::core::GameObject& object,
                     const platform::core::GameObject& ancestor) {
    for (const auto* t = &object.transform(); t; t = t->parent()) {
      if (&t->game_object() == &ancestor) return true;
    }
    return false;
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
  SetPref(Saved::tutor, 7);
  SetPref(Saved::cost, 160);
  SetPref(Saved::cost_level, 1);
  struct Case {
    int money;
    platform::ui::Color color;
  };
  for (const Case& c : {Case{159, {1, 0, 0, 1}}, Case{160, {1, 1, 1, 1}}}) {
    SetPref(Saved::money, c.money);
    StartAndRun();
    EXPECT_EQ(gui()._MONEY->text(), std::to_string(c.money) + " ");
    for (auto* label : Costs()) {
      EXPECT_EQ(label->text(), "160 ");
      EXPECT_EQ(label->color(), c.color) << c.money;
    }
  }
}

TEST_F(Hud, APurchaseRefreshesTheLabelsTwiceAndSaves) {
  SetPref(Saved::tutor, 7);
  SetPref(Saved::money, 1000);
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
  EXPECT_EQ(Pref(Saved::money), 996);
}

TEST_F(Hud, TheHudTakesTheBattleButtonOverAtStepFive) {
  for (int step : {4, 5}) {
    SetPref(Saved::tutor, step);
    StartAndRun();
    platform::core::GameObject& battle = *gui()._BTN_BATTLE;
    const bool before = battle.active_self();
    field().InitLevel(KRU_Level{});  // an empty board
    if (step == 4) {
      EXPECT_EQ(battle.active_self(), before) << "the tutorial's lists decide";
    } else {
      EXPECT_FALSE(battle.active_self());
      storage().set_money(4);
      main().OnBuyUnit(0);
      EXPECT_TRUE(battle.active_self());
    }
  }
}

TEST_F(Hud, ButtonsWorkThroughRealTaps) {
  for (const ScreenShape shape : kScreenShapes) {
    SetPref(Saved::money, 1'000'000);  // the price rises with each shape's purchase
    StartOn(shape, 7);
    const std::size_t fighters = Units(false).size();
    Tap(names::BuyButton(1));
    EXPECT_EQ(Units(false).size(), fighters + 1) << shape.name();
    EXPECT_EQ(Units(false).back()->type(), 1) << shape.name();
    EXPECT_NE(session().scene().Service<platform::ui::UiSelection>().current(), nullptr);
    Tap(names::kStatsButton);
    EXPECT_EQ(state().State(), SubState::paused) << shape.name();
    EXPECT_TRUE(gui()._STATS->game_object().active_self()) << shape.name();
    Tap(names::kStatsCloseButton);
    EXPECT_EQ(state().State(), SubState::playing) << shape.name();
    Tap(names::kBattleButton);
    EXPECT_EQ(state().Stage(), Stages::battle) << shape.name();
  }
}

// The tuning panel's rows top to bottom, each with its value showing and its plus button
// tapped through the real UI.
TEST_F(Hud, TheTuningPanelListsEveryRowTopToBottom) {
  SetPref(Saved::tutor, 7);
  StartAndRun();
  Tap("Stats");
  const std::vector<std::string> expected = {"name",   "level",       "cost",        "life",
                                             "attack", "reload time", "punch price", "hit price"};
  std::vector<std::string> names;
  float above = std::numeric_limits<float>::infinity();
  for (const auto& ref : session().refs().stat->_ELEMENTS) {
    ASSERT_TRUE(ref);
    names.push_back(ref->_NAME);
    const float y =
        ref->game_object().GetComponent<platform::ui::LayoutRect>()->anchored_position().y;
    EXPECT_LT(y, above) << ref->_NAME;
    above = y;
    EXPECT_NE(ref->_VAL->text(), "") << ref->_NAME;
  }
  EXPECT_EQ(names, expected);
  const int life = storage().GetSpecification(0)[0].life;
  Tap("Plus life");
  EXPECT_EQ(storage().GetSpecification(0)[0].life, life + 1);
  EXPECT_EQ(Pref("_life_0_0"), life + 1);
}

// A button or a panel over a fighter takes the touch that should pick the fighter up; the
// tutorial's hints and finger over the board let it through.
TEST_F(Hud, NothingTakesTheTouchesOnAPlayerCellWhileShopping) {
  for (const ScreenShape shape : kScreenShapes) {
    for (int step : {1, 2, 3, 5, 7}) {
      StartOn(shape, step);
      const auto& ui = session().scene().Service<platform::ui::UiInput>();
      for (int x = 0; x < field()._FIELD_WIDTH; ++x) {
        for (int z = 0; z < field()._FIELD_HEIGHT; ++z) {
          for (float height : {0.0f, 3.0f}) {
            const glm::vec2 pixel =
                Screen(field().CellCenter(x, z, false) + glm::vec3(0, height, 0));
            const std::string where = "cell " + std::to_string(x) + "," + std::to_string(z) +
                                      " at step " + std::to_string(step) + " on " + shape.name();
            EXPECT_TRUE(OnTheScreen(pixel)) << where;
            const auto* taker = ui.HitTest(pixel);
            EXPECT_EQ(taker, nullptr) << taker->game_object().name() << " covers " << where;
          }
        }
      }
    }
  }
}

// The board's four outer corners, the back corners of both halves, in the shopping view, and the
// stats button where a tap finds it: on a game started on that screen, and on one whose window
// was resized to it.
TEST_F(Hud, TheWholeBoardIsOnEveryScreen) {
  for (const ScreenShape shape : kScreenShapes) {
    for (const bool resized : {false, true}) {
      StartOn(resized ? kScreenShapes[0] : shape, 7);
      session().scene().Service<platform::render::Screen>().SetSize(shape.width, shape.height);
      const std::string where = shape.name() + (resized ? " after a resize" : "");
      EXPECT_FALSE(log.Contains("to anchor")) << "every top-level element has its anchor";
      const int back = field()._FIELD_HEIGHT - 1;
      const glm::vec3 half(field()._CELL_WIDTH / 2, 0, field()._CELL_HEIGHT / 2);
      for (const bool enemy : {false, true}) {
        for (const int x : {0, field()._FIELD_WIDTH - 1}) {
          const glm::vec3 out(x == 0 ? -1 : 1, 0, enemy ? 1 : -1);
          EXPECT_TRUE(OnTheScreen(Screen(field().CellCenter(x, back, enemy) + out * half)))
              << (enemy ? "enemy" : "player") << " corner " << x << " on " << where;
        }
      }
      const platform::core::GameObject& stats = *Find(names::kStatsButton);
      const glm::vec2 middle = Shown(stats).center;
      EXPECT_TRUE(OnTheScreen(middle)) << where;
      const auto* hit = session().scene().Service<platform::ui::UiInput>().HitTest(middle);
      EXPECT_EQ(hit, stats.GetComponent<platform::ui::Button>()) << where;
    }
  }
}

// A panel or window takes the touches on its empty part: the buttons behind it and the
// board below it never see them.
TEST_F(Hud, OpenPanelsTakeTheTouchesOnTheirEmptyPart) {
  struct Case {
    const char* panel;
    std::function<void()> open;
    bool over_battle;  // the panel reaches down over the battle button
  };
  const Case cases[] = {
      {"Stat", [&] { main().OnOpenStats(); }, true},
      {"Win",
       [&] {
         main().OnStartBattle();
         field().evt_field_win.Fire();
         for (int frame = 0; frame < 600 && !Find("Win")->active_self(); ++frame) Frames(1);
       },
       true},
      {"Fail",
       [&] {
         main().OnStartBattle();
         field().evt_field_fail.Fire();
       },
       false},
      {"Card",
       [&] {
         storage()._CARDS->ShowCard(0, 1, 200, 20);
         storage()._CARDS->StartShow();
         Frames(60);  // the card slides in
       },
       false},
      {"Type Page",
       [&] {
         storage()._CARDS->ShowType(0);
         Frames(60);
       },
       false},
  };
  for (const Case& c : cases) {
    SetPref(Saved::tutor, 7);
    Start(AssetsDir());
    Frames(2);
    c.open();
    Frames(1);
    platform::core::GameObject* panel = Find(c.panel);
    ASSERT_TRUE(panel && panel->active_in_hierarchy()) << c.panel;
    int presses = 0;
    struct Counter {
      int* count;
      void On() { ++*count; }
    } counter{&presses};
    ForEachObject([&](platform::core::GameObject& object) {
      if (auto* button = object.GetComponent<platform::ui::Button>()) {
        button->on_press().Add(&counter, &Counter::On);
      }
    });
    // The back-row fighter's middle, and the battle button's lower part.
    std::vector<glm::vec2> points{Screen(field().CellCenter(3, 2, false) + glm::vec3(0, 4.5f, 0))};
    if (c.over_battle) points.emplace_back(540, 400);
    for (glm::vec2 point : points) {
      const std::string where =
          std::string(c.panel) + " at " + std::to_string(point.x) + "," + std::to_string(point.y);
      ASSERT_TRUE(platform::ui::Contains(*panel->GetComponent<platform::ui::LayoutRect>(), point))
          << where;
      const Stages stage = state().Stage();
      touch().Down(point);
      Frames(1);
      EXPECT_EQ(main().held_unit(), nullptr) << where;
      const platform::core::GameObject* taker =
          session().scene().Service<platform::ui::UiSelection>().current();
      while (taker && taker != panel) taker = taker->parent();
      EXPECT_EQ(taker, panel) << where << ": the panel or a part of it takes the touch";
      touch().Up();
      Frames(1);
      EXPECT_EQ(presses, 0) << where;
      EXPECT_EQ(state().Stage(), stage) << where;
    }
  }
}

// A tap on the middle of any button the player can press reaches that button: no other button
// lies over it, and all of it is on the screen, whatever its shape. A window in front may hide a
// button behind it, but never another button.
TEST_F(Hud, EveryPressableButtonTakesATapOnItsMiddle) {
  struct Case {
    std::string state;
    int step;
    std::function<void()> enter;
    int settle = 60;  // cards slide in, counts run
  };
  auto win = [&] {
    main().OnStartBattle();
    field().evt_field_win.Fire();
    for (int frame = 0; frame < 600 && !Find("Win")->active_self(); ++frame) Frames(1);
  };
  std::vector<Case> cases = {
      {"shopping", 7, [] {}},
      {"stats open", 7, [&] { main().OnOpenStats(); }},
      {"win window", 7, win},
      {"fail window", 7,
       [&] {
         main().OnStartBattle();
         field().evt_field_fail.Fire();
       }},
      {"card open", 7,
       [&] {
         storage()._CARDS->ShowCard(0, 1, 200, 20);
         storage()._CARDS->StartShow();
       }},
      {"type page", 7, [&] { storage()._CARDS->ShowType(0); }},
      {"battle", 7, [&] { main().OnStartBattle(); }},
  };
  // The tuning panel opens over any window.
  for (std::size_t i = 2; i <= 5; ++i) {
    const auto enter = cases[i].enter;
    cases.push_back({"stats over " + cases[i].state, 7, [this, enter] {
                       enter();
                       Frames(60);
                       main().OnOpenStats();
                     }});
  }
  cases.push_back({"win counting", 7, win, 5});
  cases.push_back({"win counted", 7, win, 180});
  for (int step = 0; step < 7; ++step) {
    cases.push_back({"tutorial step " + std::to_string(step), step, [] {}});
  }
  for (const ScreenShape shape : kScreenShapes) {
    for (const Case& c : cases) {
      StartOn(shape, c.step);
      c.enter();
      Frames(c.settle);
      const std::string where = c.state + " on " + shape.name();
      const auto& ui = session().scene().Service<platform::ui::UiInput>();
      int checked = 0;
      ForEachObject([&](platform::core::GameObject& object) {
        const auto* button = object.GetComponent<platform::ui::Button>();
        const auto* rect = object.GetComponent<platform::ui::LayoutRect>();
        if (!button || !rect || !button->is_active_and_enabled() || !button->interactable) return;
        ++checked;
        // The middle and the corners: a window in front hides a button whole or not at all, and
        // nothing else may cover any of it.
        const platform::ui::ScreenRect shown = Shown(object);
        const glm::vec2 half = shown.size * 0.5f - 1.0f;
        int own = 0;
        for (const glm::vec2 corner :
             {glm::vec2(0), half, -half, {half.x, -half.y}, {-half.x, half.y}}) {
          EXPECT_TRUE(OnTheScreen(shown.center + corner)) << where << ": " << object.name();
          const platform::core::Component* hit = ui.HitTest(shown.center + corner);
          const auto* window = dynamic_cast<const platform::ui::Image*>(hit);
          own += hit == button;
          EXPECT_TRUE(hit == button || (window && window->raycast_target))
              << where << ": " << (hit ? hit->game_object().name() : "nothing") << " covers "
              << object.name();
        }
        EXPECT_TRUE(own == 0 || own == 5) << where << ": " << object.name() << " partly hidden";
        // The tuning panel is the last window opened, whatever it opened over.
        if (Inside(object, gui()._STATS->game_object())) {
          EXPECT_EQ(own, 5) << where << ": " << object.name() << " is under another window";
        }
      });
      EXPECT_GT(checked, 0) << where;
    }
  }
}

TEST_F(Hud, ANewPlayerSeesOnlyTheBattleButtonAndItsHint) {
  StartAndRun();
  EXPECT_TRUE(Find(names::kBattleButton)->active_self());
  EXPECT_TRUE(Find("Hint Battle")->active_self());
  EXPECT_FALSE(Find("Shop")->active_self());
  EXPECT_FALSE(Find(names::kBuyTutorialButton)->active_self());
}

// The tutorial's lists decide what its steps show: reaching a step through a fail and a new
// level start must look the same as starting the game at that stored step.
TEST_F(Hud, ATutorialStepLooksTheSameAfterALevelStartAsAfterARestart) {
  auto shown = [this] {
    std::vector<std::string> names;
    ForEachObject([&](platform::core::GameObject& object) {
      if (object.active_in_hierarchy() && object.GetComponent<platform::ui::LayoutRect>())
        names.push_back(object.name());
    });
    return names;
  };
  for (int step : {1, 2, 3}) {
    SCOPED_TRACE(step);
    SetPref(Saved::tutor, step);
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
    EXPECT_FALSE(gui()._SHOP->active_self());
  }
}

}  // namespace

/*
 * Runs the win and fail screens in a hand-built scene, without the rest of the game, and checks
 * how earnings are counted up, when they are paid, and how the item bar advances. ScreenStage owns
 * the scene, the store and both screens, and steps time in frames of a fixed length. A test puts
 * earnings into the storage, shows a screen, then steps and reads labels, money and the exit
 * button. Showing already counts the first frame, so labels are read once before any step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/KRU_Cards.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_GUI_fail.h"
#include "game/ui/KRU_GUI_win.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"

using platform::core::GameObject;

namespace {

// Both screens, inactive as in the scene, with their windows active inside them, and the store,
// built by hand in a bare scene stepped at `frame` seconds.
struct ScreenStage {
  explicit ScreenStage(float frame_time) : frame(frame_time) {
    // The store is attached before the storage component is created, so the storage finds it in
    // place.
    scene.Service<platform::prefs::PrefsCommitSystem>().Attach(&store);
    storage = &scene.CreateObject("Storage").AddComponent<KRU_Storage>();
    WireStorage();

    win_root = &scene.CreateObject("Win");
    win = &win_root->AddComponent<KRU_GUI_win>();
    win->_STORAGE = storage;
    win->_ITEM_OPEN_WND = &scene.CreateObject("Item", win_root);
    win->_BAR_PROGRESS =
        &scene.CreateObject("Bar", win->_ITEM_OPEN_WND.get()).AddComponent<platform::ui::Image>();
    win->_TXT_PERCENT = &Label("Percent", win->_ITEM_OPEN_WND.get());
    win->_PARTS =
        &scene.CreateObject("Parts", win_root).AddComponent<platform::render::ParticleEffect>();
    win->_EARN_WND = &scene.CreateObject("Earn", win_root);
    win->_TXT_EARNED = &Label("Earned", win->_EARN_WND.get());
    win->_BTN_EXIT = &scene.CreateObject("Exit", win_root);
    win->evt_item_opened.Add(this, &ScreenStage::OnItemOpened);
    // Just the root is switched off. The windows below keep their own active flag, which the
    // screens depend on: with a window off, its counting is skipped.
    win_root->SetActive(false);

    fail_root = &scene.CreateObject("Fail");
    fail = &fail_root->AddComponent<KRU_GUI_fail>();
    fail->_STORAGE = storage;
    fail->_EARN_WND = &scene.CreateObject("Earn", fail_root);
    fail->_TXT_EARNED = &Label("Earned", fail->_EARN_WND.get());
    fail->_BTN_EXIT = &scene.CreateObject("Exit", fail_root);
    fail_root->SetActive(false);

    // Screens open from a routine of the HUD, inside a frame of this length.
    scene.Step(frame);
  }

  // The store's fighter templates and card presenter, which the screens never use.
  void WireStorage() {
    storage->_WOMAN = &scene.CreateTemplate("Woman").AddComponent<KRU_Unit>();
    storage->_ENEMY = &scene.CreateTemplate("Man").AddComponent<KRU_Unit>();
    GameObject& cards = scene.CreateObject("Cards");
    cards.SetActive(false);
    storage->_CARDS = &cards.AddComponent<KRU_Cards>();
  }

  platform::ui::TextLabel& Label(const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent).AddComponent<platform::ui::TextLabel>();
  }
  void Step() { scene.Step(frame); }
  void OnItemOpened() { ++items_opened; }

  // Shows the win screen and runs it until its close button is back.
  std::vector<std::string> Win(int earned) {
    // Collects the percent label once after Show and once after each step. The loop relies on Show
    // hiding the exit button and on the payment bringing it back, so it needs the earnings window
    // active.
    storage->Earn(earned);
    win->Show();
    std::vector<std::string> percents{win->_TXT_PERCENT->text()};
    while (!win->_BTN_EXIT->active_self()) {
      Step();
      percents.push_back(win->_TXT_PERCENT->text());
    }
    win->Hide();
    return percents;
  }

  float frame;
  platform::core::LogCapture log;
  // Declared before the scene and so destroyed after it, because the commit system inside the
  // scene holds a pointer to this store.
  platform::prefs::MemoryPrefStore store;
  platform::core::Scene scene;
  KRU_Storage* storage = nullptr;
  GameObject* win_root = nullptr;
  KRU_GUI_win* win = nullptr;
  GameObject* fail_root = nullptr;
  KRU_GUI_fail* fail = nullptr;
  int items_opened = 0;
};

TEST(Screens, EarningsCountUpOverOneSecondAndArePaidTheFrameAfter) {
  struct Case {
    bool win;
    float frame;
    std::vector<std::string> labels;
  };
  // Quarters of 1234 with the fraction dropped: 308.5 shows as 308, then 617, then 925.5 as 925.
  // The full amount is past a thousand and shows as 1.2 K.
  const std::vector<std::string> quarters{"+ 308 ", "+ 617 ", "+ 925 ", "+ 1.2 K"};
  const Case cases[] = {
      {true, 0.25f, quarters},
      {false, 0.25f, quarters},
      {true, 1.5f, {"+ 1.2 K"}},
      {false, 1.5f, {"+ 1.2 K"}},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::string(c.win ? "win" : "fail") + " at frames of " + std::to_string(c.frame);
    ScreenStage s(c.frame);
    s.storage->set_money(100);
    s.storage->Earn(1234);
    GameObject& exit = c.win ? *s.win->_BTN_EXIT : *s.fail->_BTN_EXIT;
    platform::ui::TextLabel& label = c.win ? *s.win->_TXT_EARNED : *s.fail->_TXT_EARNED;
    if (c.win) {
      s.win->Show();
    } else {
      s.fail->Show();
    }
    EXPECT_TRUE((c.win ? s.win_root : s.fail_root)->active_self()) << what;
    std::vector<std::string> labels{label.text()};
    // Starts at 1 because Show has already produced the first label. A frame of 1.5 seconds covers
    // the whole count, so that case has no step here.
    for (std::size_t n = 1; n < c.labels.size(); ++n) {
      EXPECT_FALSE(exit.active_self()) << what;
      s.Step();
      labels.push_back(label.text());
    }
    EXPECT_EQ(labels, c.labels) << what;
    EXPECT_EQ(s.storage->money(), 100) << what << ": nothing paid while counting";
    EXPECT_FALSE(exit.active_self()) << what;
    // The full amount stays on screen for a frame, and this further step pays it and brings the
    // button back.
    s.Step();
    EXPECT_EQ(s.storage->money(), 100 + 1234) << what << ": paid once and as earned";
    EXPECT_EQ(s.storage->GetLevelEarned(), 0) << what;
    EXPECT_TRUE(exit.active_self()) << what;
    EXPECT_EQ(label.text(), c.labels.back()) << what;
    // More steps after the payment must not pay a second time.
    for (int n = 0; n < 4; ++n) s.Step();
    EXPECT_EQ(s.storage->money(), 100 + 1234) << what;
  }
}

TEST(Screens, EveryFourthWinOpensAnItemAndTheBarStartsOver) {
  ScreenStage s(0.25f);
  std::vector<std::string> ends;
  std::vector<int> opened;
  for (int n = 0; n < 4; ++n) {
    // The last label is where the bar stops. Each win adds a quarter, and the fourth fills it and
    // opens the item.
    ends.push_back(s.Win(10).back());
    opened.push_back(s.items_opened);
  }
  EXPECT_EQ(ends, (std::vector<std::string>{"25 %", "50 %", "75 %", "100 %"}));
  EXPECT_EQ(opened, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(s.win->_PARTS->play_count(), 1);
  // A full bar goes back to 0, so the next win counts up from the beginning.
  EXPECT_EQ(s.win->start_percent(), 0.0f);
  EXPECT_EQ(s.storage->money(), 40);

  const std::vector<std::string> fifth = s.Win(10);
  // The bar moves a quarter of 25 % per frame: 6.25, 12.5, 18.75 and 25, shown without their
  // fractions. The second 25 % comes from the frame that pays.
  EXPECT_EQ(fifth, (std::vector<std::string>{"6 %", "12 %", "18 %", "25 %", "25 %"}));
  EXPECT_FLOAT_EQ(s.win->_BAR_PROGRESS->fill_amount(), 0.25f);
  EXPECT_EQ(s.items_opened, 1);
  int item_lines = 0;
  // Adds 1 for each matching line, so the message is also checked for not being repeated by the
  // fifth win.
  for (const auto& line : s.log.Texts()) item_lines += line == "New item opened";
  EXPECT_EQ(item_lines, 1);
}

TEST(Screens, AFailWithoutEarningsShowsZeroAndPaysNothing) {
  ScreenStage s(0.25f);
  s.storage->set_money(7);
  s.fail->Show();
  for (int n = 0; n < 5; ++n) s.Step();
  // With nothing earned the count still runs and ends, so the label shows a zero and the exit
  // button comes back.
  EXPECT_EQ(s.fail->_TXT_EARNED->text(), "+ 0 ");
  EXPECT_EQ(s.storage->money(), 7);
  EXPECT_TRUE(s.fail->_BTN_EXIT->active_self());
  s.fail->Hide();
  EXPECT_FALSE(s.fail_root->active_self());
}

TEST(Screens, WithoutAnActiveWindowNothingCountsButTheEarningsArePaidAtOnce) {
  for (const bool win : {true, false}) {
    SCOPED_TRACE(win ? "win" : "fail");
    ScreenStage s(0.25f);
    // With the windows off there is no count to wait for, so Show pays the 50 itself, before any
    // step.
    s.win->_EARN_WND->SetActive(false);
    s.win->_ITEM_OPEN_WND->SetActive(false);
    s.fail->_EARN_WND->SetActive(false);
    s.storage->set_money(100);
    s.storage->Earn(50);
    if (win) {
      s.win->Show();
    } else {
      s.fail->Show();
    }
    EXPECT_EQ(s.storage->money(), 150);
    EXPECT_EQ(s.storage->GetLevelEarned(), 0);
    for (int n = 0; n < 6; ++n) s.Step();
    // The steps in between would reveal a late payment from a count that had started after all.
    EXPECT_EQ(s.storage->money(), 150) << "paid once";
    GameObject& exit = win ? *s.win->_BTN_EXIT : *s.fail->_BTN_EXIT;
    EXPECT_TRUE(exit.active_self()) << "the button keeps its visibility";
    EXPECT_EQ((win ? *s.win->_TXT_EARNED : *s.fail->_TXT_EARNED).text(), "") << "nothing counted";
    EXPECT_EQ(s.win->start_percent(), 0.0f);
  }
}

}  // namespace

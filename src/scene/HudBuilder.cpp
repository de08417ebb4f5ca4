#include "scene/HudBuilder.h"

#include <string>
#include <string_view>
#include <utility>

#include "field/KRU_Field.h"
#include "flow/KRU_Btn.h"
#include "flow/KRU_Main.h"
#include "flow/Names.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "progress/KRU_Cards.h"
#include "progress/KRU_Storage.h"
#include "progress/StatFields.h"
#include "scene/Content.h"
#include "scene/HudAction.h"
#include "ui/KRU_GUI.h"
#include "ui/KRU_GUI_fail.h"
#include "ui/KRU_GUI_win.h"
#include "ui/KRU_Sound.h"
#include "ui/KRU_Stat.h"
#include "ui/KRU_Stat_Element.h"
#include "ui/KRU_Tutor.h"

namespace scene {

using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;
using platform::ui::Color;

namespace {

const Color kPanel{0.08f, 0.09f, 0.16f, 0.85f};
const Color kButton{0.98f, 0.62f, 0.18f, 1};
const Color kHint{1, 1, 1, 0.9f};

GameObject& Rect(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                 glm::vec2 size) {
  GameObject& object = scene.CreateObject(name, parent);
  auto& rect = object.AddComponent<platform::ui::LayoutRect>();
  rect.SetAnchoredPosition(position);
  rect.SetSize(size);
  return object;
}

platform::ui::TextLabel& Label(Scene& scene, GameObject* parent, const std::string& name,
                               glm::vec2 position, const std::string& text) {
  auto& label =
      Rect(scene, parent, name, position, {400, 80}).AddComponent<platform::ui::TextLabel>();
  label.SetText(text);
  return label;
}

// A button with press feedback whose click runs `action`.
GameObject& Button(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size, std::function<void()> action) {
  GameObject& object = Rect(scene, parent, name, position, size);
  object.AddComponent<platform::ui::Image>().SetColor(kButton);
  auto& button = object.AddComponent<platform::ui::Button>();
  auto& feedback = object.AddComponent<KRU_Btn>();
  auto& run = object.AddComponent<HudAction>();
  run.action = std::move(action);
  button.on_press().Add(&feedback, &KRU_Btn::OnPress);
  button.on_release().Add(&feedback, &KRU_Btn::OnRelease);
  button.on_click().Add(&run, &HudAction::Run);
  return object;
}

GameObject& Hint(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                 const std::string& text) {
  GameObject& object = Rect(scene, parent, name, position, {900, 120});
  object.AddComponent<platform::ui::Image>().SetColor(kHint);
  object.AddComponent<platform::ui::TextLabel>().SetText(text);
  object.SetActive(false);
  return object;
}

// A panel's background: it takes the touches on its empty part, so neither the buttons behind
// it nor the board below see them.
platform::ui::Image& Backdrop(GameObject& object, Color color = kPanel) {
  auto& image = object.AddComponent<platform::ui::Image>();
  image.SetColor(color);
  image.raycast_target = true;
  return image;
}

// One row of the tuning panel: its name, value and comment, and the minus and plus buttons.
void AddTuningRow(Scene& scene, GameObject& panel, KRU_Stat& stat, std::string_view row_name,
                  float y) {
  const std::string name(row_name);
  GameObject& row = Rect(scene, &panel, "Row " + name, {0, y}, {960, 120});
  auto& element = row.AddComponent<KRU_Stat_Element>();
  element._STATS = &stat;
  element._NAME = name;
  Label(scene, &row, "Name", {-330, 0}, name);
  element._VAL = &Label(scene, &row, "Value", {40, 0}, "");
  element._COMMENT = &Label(scene, &row, "Comment", {40, -40}, "");
  const ObjRef<KRU_Stat_Element> target(element);
  Button(scene, &row, names::MinusButton(name), {300, 0}, {100, 100}, [target] {
    if (target) target->OnDel();
  });
  Button(scene, &row, names::PlusButton(name), {420, 0}, {100, 100}, [target] {
    if (target) target->OnAdd();
  });
  stat._ELEMENTS.emplace_back(element);
}

void BuildTuningPanel(Scene& scene, GameObject& canvas, GameRefs& refs) {
  KRU_Stat& stat = *refs.stat;
  stat._STORAGE = refs.storage;
  GameObject& panel = stat.game_object();
  panel.transform().SetParent(&canvas.transform(), false);
  auto& rect = panel.AddComponent<platform::ui::LayoutRect>();
  // Down to below the battle button, which it hides whole rather than leave a strip to tap.
  rect.SetAnchoredPosition({540, 985});
  rect.SetSize({1000, 1310});
  Backdrop(panel);
  // The rows start below the close button in the top corner, so it covers none of them.
  constexpr float kRowStep = 140;
  float y = 470;
  for (const std::string_view name :
       {KRU_Stat::kNameRow, KRU_Stat::kLevelRow, KRU_Stat::kCostRow}) {
    AddTuningRow(scene, panel, stat, name, y);
    y -= kRowStep;
  }
  for (const StatField& field : kStatFields) {
    AddTuningRow(scene, panel, stat, field.row, y);
    y -= kRowStep;
  }
  const ObjRef<KRU_Main> main(refs.main);
  Button(scene, &panel, names::kStatsCloseButton, {420, 590}, {120, 120}, [main] {
    if (main) main->OnCloseStats();
  });
}

// Step k's lists show the hints of step k and hide those of the step before. The battle button
// belongs to the lists until the HUD takes it over at step 5.
void BuildTutorialSteps(Scene& scene, GameObject& canvas, GameRefs& refs, GameObject& shop,
                        GameObject& battle, GameObject& buy_tutor) {
  KRU_Tutor& tutor = *refs.tutor;
  GameObject& fight = Hint(scene, &canvas, "Hint Battle", {540, 780}, "Start the battle!");
  GameObject& buy = Hint(scene, &canvas, "Hint Buy", {540, 600}, "Buy a fighter");
  GameObject& merge =
      Hint(scene, &canvas, "Hint Merge", {540, 1500}, "Drag to merge equal fighters");
  GameObject& move = Hint(scene, &canvas, "Hint Move", {540, 1500}, "Drag a fighter to the front");
  GameObject& again = Hint(scene, &canvas, "Hint Battle Again", {540, 780}, "Now fight!");
  GameObject& grow =
      Hint(scene, &canvas, "Hint Grow", {540, 1500}, "Buy and merge to grow your squad");
  GameObject& top =
      Hint(scene, &canvas, "Hint Top", {540, 1500}, "Merge a fighter to its top level");
  GameObject& finger = *refs.field->_FINGER;
  finger.transform().SetParent(&canvas.transform(), false);

  auto add = [](KRU_Tutor::List& list, std::initializer_list<GameObject*> objects) {
    for (GameObject* object : objects) list.emplace_back(*object);
  };
  add(tutor._STEP_0_TO_SHOW, {&fight, &battle});
  add(tutor._STEP_0_TO_HIDE, {&shop, &buy_tutor, &finger});
  add(tutor._STEP_1_TO_SHOW, {&buy, &buy_tutor});
  add(tutor._STEP_1_TO_HIDE, {&fight, &battle});
  add(tutor._STEP_2_TO_SHOW, {&merge, &finger});
  add(tutor._STEP_2_TO_HIDE, {&buy, &buy_tutor});
  add(tutor._STEP_3_TO_SHOW, {&move, &finger});
  add(tutor._STEP_3_TO_HIDE, {&merge});
  add(tutor._STEP_4_TO_SHOW, {&again, &battle});
  add(tutor._STEP_4_TO_HIDE, {&move, &finger});
  add(tutor._STEP_5_TO_SHOW, {&shop, &grow});
  add(tutor._STEP_5_TO_HIDE, {&again});
  add(tutor._STEP_6_TO_SHOW, {&top});
  add(tutor._STEP_6_TO_HIDE, {&grow});
  add(tutor._STEP_7_TO_HIDE, {&top, &grow});
}

GameObject& Window(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size) {
  GameObject& object = Rect(scene, parent, name, position, size);
  Backdrop(object);
  return object;
}

// The win and fail screens: the earnings counting up, the unlock progress bar of the win, and
// the close buttons that start the next level or replay this one.
void BuildScreens(Scene& scene, GameObject& canvas, GameRefs& refs) {
  KRU_GUI& gui = *refs.gui;
  const ObjRef<KRU_GUI> hud(gui);

  GameObject& win_object = Window(scene, &canvas, "Win", {540, 960}, {1000, 1200});
  auto& win = win_object.AddComponent<KRU_GUI_win>();
  win._STORAGE = refs.storage;
  GameObject& items = Rect(scene, &win_object, "Item Window", {0, 250}, {900, 300});
  auto& bar =
      Rect(scene, &items, "Item Bar", {0, 0}, {800, 60}).AddComponent<platform::ui::Image>();
  bar.SetFillAmount(0);
  win._ITEM_OPEN_WND = &items;
  win._BAR_PROGRESS = &bar;
  win._TXT_PERCENT = &Label(scene, &items, "Item Percent", {0, 90}, "0 %");
  win._PARTS =
      &scene.CreateObject("Item Parts", &items).AddComponent<platform::render::ParticleEffect>();
  GameObject& earned = Rect(scene, &win_object, "Win Earn Window", {0, -50}, {900, 200});
  win._EARN_WND = &earned;
  win._TXT_EARNED = &Label(scene, &earned, "Win Earned", {0, 0}, "");
  GameObject& win_close =
      Button(scene, &win_object, names::kWinCloseButton, {0, -420}, {420, 170}, [hud] {
        if (hud) hud->OnFinishWin();
      });
  win._BTN_EXIT = &win_close;
  win_object.SetActive(false);
  gui._WIN = &win;
  for (int i = 0; i < 2; ++i) {
    gui._WIN_PARTS.emplace_back(&scene.CreateObject("Win Parts " + std::to_string(i), &canvas)
                                     .AddComponent<platform::render::ParticleEffect>());
  }

  GameObject& fail_object = Window(scene, &canvas, "Fail", {540, 960}, {1000, 900});
  auto& fail = fail_object.AddComponent<KRU_GUI_fail>();
  fail._STORAGE = refs.storage;
  GameObject& fail_earned = Rect(scene, &fail_object, "Fail Earn Window", {0, 100}, {900, 200});
  fail._EARN_WND = &fail_earned;
  fail._TXT_EARNED = &Label(scene, &fail_earned, "Fail Earned", {0, 0}, "");
  fail._BTN_EXIT =
      &Button(scene, &fail_object, names::kFailCloseButton, {0, -280}, {420, 170}, [hud] {
        if (hud) hud->OnFinishFail();
      });
  fail_object.SetActive(false);
  gui._FAIL = &fail;
}

// The unlock card: one picture per player body type and level 1 to 3, life and strength, and a
// second page for the top levels of some types.
void BuildCards(Scene& scene, GameObject& canvas, GameRefs& refs, int player_bodies) {
  GameObject& presenter = Rect(scene, &canvas, "Cards", {0, 0}, {0, 0});
  auto& cards = presenter.AddComponent<KRU_Cards>();
  cards._STORAGE = refs.storage;
  // Like the tuning panel, the card hides the battle button whole; its close button sits above it.
  GameObject& frame = Window(scene, &presenter, "Card", {540, 960}, {900, 1300});
  cards._CARD_MAIN = frame.GetComponent<platform::ui::LayoutRect>();
  KRU_Cards::ObjectList* lists[4] = {&cards._CARDS_0, &cards._CARDS_1, &cards._CARDS_2,
                                     &cards._CARDS_3};
  for (int type = 0; type < 4; ++type) {
    for (int level = 1; level <= 3; ++level) {
      const std::string name = names::CardPicture(type, level);
      GameObject& picture = Rect(scene, &frame, name, {0, 250}, {600, 600});
      picture.AddComponent<platform::ui::Image>();
      picture.SetActive(false);
      if (type < player_bodies || type == 0) lists[type]->emplace_back(picture);
    }
  }
  GameObject& card_page = Rect(scene, &frame, "Card Page", {0, -250}, {800, 300});
  cards._TXT_LIFE = &Label(scene, &card_page, "Card Life", {-200, 0}, "");
  cards._TXT_STRANGE = &Label(scene, &card_page, "Card Strength", {200, 0}, "");
  cards._CARD_OBJECTS.emplace_back(card_page);
  GameObject& type_page = Rect(scene, &frame, "Type Page", {0, 0}, {800, 900});
  type_page.SetActive(false);
  cards._TYPE_OBJECTS.emplace_back(type_page);
  for (const char* name : {"Type Panel", "Type Panel Lasher"}) {
    GameObject& panel = Rect(scene, &type_page, name, {0, 0}, {800, 800});
    Backdrop(panel, Color(1));
    cards._TYPES.emplace_back(panel);
  }
  const ObjRef<KRU_Cards> presenter_ref(cards);
  Button(scene, &frame, names::kCardCloseButton, {0, -370}, {420, 150}, [presenter_ref] {
    if (presenter_ref) presenter_ref->Close();
  });
  presenter.SetActive(false);
  refs.storage->_CARDS = &cards;
}

// Where the top-level elements stay on a screen of another shape than the layout's 9:16: the
// money and the stats button at the top edge, the shop, the battle button and their hints at
// the bottom, the win and fail windows in the middle. The tuning panel and the card reach down
// over the battle button, so they keep to the bottom too. Hints over the board stay in the
// middle with it.
void AnchorToScreen(GameObject& canvas) {
  using namespace platform::ui;
  const std::pair<std::string_view, glm::vec2> anchors[] = {
      {"Money", kAnchorTop},          {names::kStatsButton, kAnchorTopRight},
      {"Shop", kAnchorBottom},        {"Setka", kAnchorBottom},
      {"Hint Battle", kAnchorBottom}, {"Hint Battle Again", kAnchorBottom},
      {"Hint Buy", kAnchorBottom},    {"Win", kAnchorMiddle},
      {"Fail", kAnchorMiddle},        {"Cards", kAnchorBottom},
      {"Stat", kAnchorBottom},
  };
  for (const auto& [name, anchor] : anchors) {
    bool found = false;
    for (const auto& child : canvas.children()) {
      auto* rect = child->GetComponent<LayoutRect>();
      if (!rect || child->name() != name) continue;
      rect->SetAnchor(anchor);
      found = true;
    }
    // A renamed element would sit in the middle of a tall phone, unnoticed on 9:16.
    if (!found)
      platform::core::Log::Error("HUD: no top-level element '" + std::string(name) + "' to anchor");
  }
}

}  // namespace

void BuildHud(Scene& scene, const Content& content, GameRefs& refs) {
  KRU_GUI& gui = *refs.gui;
  const ObjRef<KRU_Main> main(refs.main);
  GameObject& canvas = Rect(scene, nullptr, "HUD", {0, 0}, {1080, 1920});

  gui._MONEY = &Label(scene, &canvas, "Money", {540, 1820}, "0 ");
  Button(scene, &canvas, names::kStatsButton, {990, 1820}, {120, 120}, [main] {
    if (main) main->OnOpenStats();
  });
  // The sound switch, left of the statistics button; KRU_Sound keeps it, the store and the audio.
  GameObject& sound = Rect(scene, &canvas, names::kSoundToggle, {850, 1820}, {120, 120});
  auto& sounds = scene.CreateObject("Sounds").AddComponent<KRU_Sound>();
  sounds._ICON = &sound.AddComponent<platform::ui::Image>();
  sounds._ICON->SetColor(kButton);
  sounds._TOGGLE = &sound.AddComponent<platform::ui::Toggle>();
  sounds._MAIN = refs.main;
  sounds._FIELD = refs.field;
  sounds._STORAGE = refs.storage;

  GameObject& shop = Rect(scene, &canvas, "Shop", {0, 0}, {0, 0});
  const int bodies = static_cast<int>(content.player.bodies.size());
  gui._COSTS.clear();
  for (int type = 0; type < bodies; ++type) {
    const std::string name = names::BuyButton(type);
    const float x = 1080.0f * (static_cast<float>(type) + 0.5f) / static_cast<float>(bodies);
    GameObject& buy = Button(scene, &shop, name, {x, 170}, {240, 220}, [main, type] {
      if (main) main->OnBuyUnit(type);
    });
    Label(scene, &buy, "Name", {0, 60}, content.player.bodies[type].name);
    Rect(scene, &buy, names::kPortrait, {0, 30}, {150, 150}).AddComponent<platform::ui::Image>();
    gui._COSTS.emplace_back(&Label(scene, &buy, "Cost", {0, -50}, ""));
  }
  gui._SHOP = &shop;
  // Only the shopping stage shows it: the grid over the player's half, and the battle and the
  // tutorial's buy buttons, whose own visibility the tutorial and the HUD decide.
  GameObject& shopping = Rect(scene, &canvas, "Setka", {0, 0}, {0, 0});
  gui._SETKA = &shopping;

  GameObject& battle =
      Button(scene, &shopping, names::kBattleButton, {540, 420}, {420, 170}, [main] {
        if (main) main->OnStartBattle();
      });
  Label(scene, &battle, "Text", {0, 0}, "BATTLE");
  gui._BTN_BATTLE = &battle;

  GameObject& buy_tutor =
      Button(scene, &shopping, names::kBuyTutorialButton, {540, 420}, {300, 220}, [main] {
        if (main) main->OnBuyUnit(0);
      });
  gui._TUTOR_COSTS = &Label(scene, &buy_tutor, "Cost", {0, -50}, "");
  buy_tutor.SetActive(false);

  BuildScreens(scene, canvas, refs);
  BuildCards(scene, canvas, refs, bodies);
  // Last of the windows, so it lies over the screens and the card it can be opened on.
  BuildTuningPanel(scene, canvas, refs);
  gui._STATS = refs.stat;
  BuildTutorialSteps(scene, canvas, refs, shop, battle, buy_tutor);
  AnchorToScreen(canvas);
}

}  // namespace scene

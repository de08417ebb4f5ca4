#include "scene/HudBuilder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Btn.h"
#include "game/flow/KRU_Main.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Cards.h"
#include "game/progress/KRU_Storage.h"
#include "game/progress/StatFields.h"
#include "game/ui/KRU_GUI.h"
#include "game/ui/KRU_GUI_fail.h"
#include "game/ui/KRU_GUI_win.h"
#include "game/ui/KRU_Sound.h"
#include "game/ui/KRU_Stat.h"
#include "game/ui/KRU_Stat_Element.h"
#include "game/ui/KRU_Tutor.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleEffect.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/Toggle.h"
#include "scene/Content.h"
#include "scene/HudAction.h"
#include "scene/HudLooks.h"
#include "scene/PlaceRect.h"

namespace scene {

using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;
using platform::ui::Color;
using platform::ui::Shape;
namespace colors = hud_colors;

namespace {

// Each body type's colour, for its portrait's tile until the portrait is drawn.
const Color kTypeColors[] = {{1.0f, 0.48f, 0.36f, 1},
                             {0.68f, 0.46f, 1.0f, 1},
                             {0.2f, 0.8f, 0.72f, 1},
                             {1.0f, 0.76f, 0.22f, 1}};
constexpr float kHintTextSize = 46;

Color TypeColor(int type) { return kTypeColors[static_cast<unsigned>(type) % 4]; }

// Confetti over the board as a level is won, and at an unlock.
constexpr platform::render::ParticleBurst kConfetti{
    .count = 70,
    .lifetime = 1.6f,
    .speed_min = 18,
    .speed_max = 40,
    .spread_degrees = 40,
    .gravity = -30,
    .drag = 1.2f,
    .size_start = 3.5f,
    .size_end = 2.0f,
    .color_start = {1.0f, 0.86f, 0.25f, 1.0f},
    .color_end = {1.0f, 0.35f, 0.6f, 0.0f},
    .spin = 10,
    .shape = platform::render::ParticleShape::kStar};

platform::ui::TextLabel& Label(Scene& scene, GameObject* parent, const std::string& name,
                               glm::vec2 position, const std::string& text, float size = 48,
                               Color color = colors::kWhite) {
  auto& label =
      PlaceRect(scene, parent, name, position, {400, 80}).AddComponent<platform::ui::TextLabel>();
  label.SetText(text);
  StyleText(label, size, color);
  return label;
}

platform::ui::Image& Icon(Scene& scene, GameObject* parent, const std::string& name,
                          glm::vec2 position, float size, Shape shape,
                          Color color = colors::kWhite) {
  auto& image =
      PlaceRect(scene, parent, name, position, {size, size}).AddComponent<platform::ui::Image>();
  StyleIcon(image, shape, color);
  return image;
}

// A button with press feedback whose click runs `action`.
GameObject& Button(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size, std::function<void()> action, Color color = colors::kOrange) {
  GameObject& object = PlaceRect(scene, parent, name, position, size);
  StyleButtonFace(object.AddComponent<platform::ui::Image>(), color,
                  0.3f * std::min(size.x, size.y));
  auto& button = object.AddComponent<platform::ui::Button>();
  auto& feedback = object.AddComponent<KRU_Btn>();
  auto& run = object.AddComponent<HudAction>();
  run.action = std::move(action);
  button.on_press().Add(&feedback, &KRU_Btn::OnPress);
  button.on_release().Add(&feedback, &KRU_Btn::OnRelease);
  button.on_click().Add(&run, &HudAction::Run);
  return object;
}

// A round button showing only an icon.
GameObject& IconButton(Scene& scene, GameObject* parent, const std::string& name,
                       glm::vec2 position, float size, Shape shape, Color color,
                       std::function<void()> action) {
  GameObject& object =
      Button(scene, parent, name, position, {size, size}, std::move(action), color);
  object.GetComponent<platform::ui::Image>()->look.corner_radius = size / 2;
  Icon(scene, &object, "Icon", {0, 0}, size * 0.62f, shape);
  return object;
}

GameObject& Hint(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                 const std::string& text) {
  GameObject& object = PlaceRect(scene, parent, name, position, {940, 124});
  auto& panel = object.AddComponent<platform::ui::Image>();
  StyleButtonFace(panel, {1, 1, 1, 0.96f}, 62);
  panel.look.outline = colors::kGold;
  panel.look.gloss = 0;
  StyleInk(object.AddComponent<platform::ui::TextLabel>(), kHintTextSize);
  object.GetComponent<platform::ui::TextLabel>()->SetText(text);
  object.SetActive(false);
  return object;
}

// A panel's background: it takes the touches on its empty part, so neither the buttons behind
// it nor the board below see them.
platform::ui::Image& Backdrop(GameObject& object) {
  auto& image = object.AddComponent<platform::ui::Image>();
  StyleWindow(image);
  image.raycast_target = true;
  return image;
}

// One row of the tuning panel: its name, value and comment, and the minus and plus buttons.
void AddTuningRow(Scene& scene, GameObject& panel, KRU_Stat& stat, std::string_view row_name,
                  float y, bool striped) {
  const std::string name(row_name);
  GameObject& row = PlaceRect(scene, &panel, "Row " + name, {0, y}, {940, 124});
  StyleFlat(row.AddComponent<platform::ui::Image>(),
            striped ? Color{1, 1, 1, 0.12f} : Color{0, 0, 0, 0.16f}, 28);
  auto& element = row.AddComponent<KRU_Stat_Element>();
  element._STATS = &stat;
  element._NAME = name;
  auto& title = Label(scene, &row, "Name", {-440, 0}, name, 40);
  title.horizontal = platform::render::HorizontalAlign::kLeft;
  element._VAL = &Label(scene, &row, "Value", {60, 14}, "", 48, colors::kGold);
  element._COMMENT = &Label(scene, &row, "Comment", {60, -36}, "", 28, {0.85f, 0.82f, 1, 1});
  const ObjRef<KRU_Stat_Element> target(element);
  IconButton(scene, &row, names::MinusButton(name), {290, 0}, 100, Shape::kMinus, colors::kRed,
             [target] {
               if (target) target->OnDel();
             });
  IconButton(scene, &row, names::PlusButton(name), {410, 0}, 100, Shape::kPlus, colors::kGreen,
             [target] {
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
  Label(scene, &panel, "Title", {-60, 585}, "TUNING", 64, colors::kGold);
  // The rows start below the close button in the top corner, so it covers none of them.
  constexpr float kRowStep = 140;
  float y = 470;
  bool striped = true;
  for (const std::string_view name :
       {KRU_Stat::kNameRow, KRU_Stat::kLevelRow, KRU_Stat::kCostRow}) {
    AddTuningRow(scene, panel, stat, name, y, striped);
    y -= kRowStep;
    striped = !striped;
  }
  for (const StatField& field : kStatFields) {
    AddTuningRow(scene, panel, stat, field.row, y, striped);
    y -= kRowStep;
    striped = !striped;
  }
  const ObjRef<KRU_Main> main(refs.main);
  IconButton(scene, &panel, names::kStatsCloseButton, {420, 590}, 110, Shape::kClose, colors::kRed,
             [main] {
               if (main) main->OnCloseStats();
             });
}

// Step k's lists show the hints of step k and hide those of the step before. The battle button
// belongs to the lists until the HUD takes it over at step 5. The hints keep off the board: the
// ones about the board sit above it, those about buttons between the board and the buttons.
void BuildTutorialSteps(Scene& scene, GameObject& canvas, GameRefs& refs, GameObject& shop,
                        GameObject& battle, GameObject& buy_tutor) {
  constexpr float kAboveBoard = 1660;
  constexpr float kBelowBoard = 650;
  KRU_Tutor& tutor = *refs.tutor;
  GameObject& fight = Hint(scene, &canvas, "Hint Battle", {540, kBelowBoard}, "Start the battle!");
  GameObject& buy = Hint(scene, &canvas, "Hint Buy", {540, kBelowBoard}, "Buy a fighter");
  GameObject& merge =
      Hint(scene, &canvas, "Hint Merge", {540, kAboveBoard}, "Drag to merge equal fighters");
  GameObject& move =
      Hint(scene, &canvas, "Hint Move", {540, kAboveBoard}, "Drag a fighter to the front");
  GameObject& again = Hint(scene, &canvas, "Hint Battle Again", {540, kBelowBoard}, "Now fight!");
  GameObject& grow =
      Hint(scene, &canvas, "Hint Grow", {540, kAboveBoard}, "Buy and merge to grow your squad");
  GameObject& top =
      Hint(scene, &canvas, "Hint Top", {540, kAboveBoard}, "Merge a fighter to its top level");
  GameObject& finger = *refs.field->_FINGER;
  finger.transform().SetParent(&canvas.transform(), false);
  finger.GetComponent<platform::ui::LayoutRect>()->SetSize({150, 150});
  if (auto* hand = finger.GetComponent<platform::ui::Image>()) {
    StyleIcon(*hand, Shape::kHand, colors::kWhite, 7);
    hand->look.shadow = {0, 0, 0, 0.35f};
    hand->look.shadow_offset = {10, -12};
    // The fingertip on the point the tutorial moves it to, the hand below it.
    hand->look.offset = {20, -68};
  }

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
  GameObject& object = PlaceRect(scene, parent, name, position, size);
  Backdrop(object);
  return object;
}

// A window's title on a ribbon across its top edge.
void Title(Scene& scene, GameObject& window, const std::string& text, float y, Color ribbon) {
  GameObject& band = PlaceRect(scene, &window, "Title", {0, y}, {760, 170});
  StyleButtonFace(band.AddComponent<platform::ui::Image>(), ribbon, 60);
  auto& label = band.AddComponent<platform::ui::TextLabel>();
  StyleText(label, 100);
  label.SetText(text);
}

// What a level paid: a coin and the counted amount.
platform::ui::TextLabel& Earnings(Scene& scene, GameObject& window, const std::string& label_name) {
  Label(scene, &window, "Caption", {0, 95}, "EARNED", 40, {0.85f, 0.82f, 1, 1});
  GameObject& plate = PlaceRect(scene, &window, "Plate", {0, 0}, {620, 130});
  StyleFlat(plate.AddComponent<platform::ui::Image>(), {0, 0, 0, 0.28f}, 65);
  Icon(scene, &plate, "Coin", {-230, 0}, 100, Shape::kCoin, colors::kGold);
  return Label(scene, &window, label_name, {30, 0}, "", 84, colors::kGold);
}

GameObject& CloseButton(Scene& scene, GameObject& window, const std::string& name, float y,
                        const std::string& text, Color color, std::function<void()> action) {
  GameObject& button = Button(scene, &window, name, {0, y}, {460, 170}, std::move(action), color);
  button.AddComponent<platform::ui::TextLabel>().SetText(text);
  StyleText(*button.GetComponent<platform::ui::TextLabel>(), 68);
  return button;
}

void PlaceConfetti(platform::render::ParticleEffect& effect, glm::vec3 at) {
  effect.burst = kConfetti;
  // In the world, over the board in front of the camera, as the windows lie over it.
  effect.transform().SetLocalPosition(at);
}

// The win and fail screens: the earnings counting up, the unlock progress bar of the win, and
// the close buttons that start the next level or replay this one.
void BuildScreens(Scene& scene, GameObject& canvas, GameRefs& refs) {
  KRU_GUI& gui = *refs.gui;
  const ObjRef<KRU_GUI> hud(gui);

  GameObject& win_object = Window(scene, &canvas, "Win", {540, 960}, {1000, 1200});
  auto& win = win_object.AddComponent<KRU_GUI_win>();
  win._STORAGE = refs.storage;
  Title(scene, win_object, "VICTORY!", 570, colors::kGreen);
  for (int side = -1; side <= 1; ++side) {
    const float x = 150.0f * static_cast<float>(side);
    Icon(scene, &win_object, "Star", {x, side == 0 ? 440.0f : 425.0f}, side == 0 ? 130 : 100,
         Shape::kStar, colors::kGold);
  }
  GameObject& items = PlaceRect(scene, &win_object, "Item Window", {0, 250}, {900, 300});
  Label(scene, &items, "Item Caption", {0, 90}, "NEXT FIGHTER", 40, {0.85f, 0.82f, 1, 1});
  GameObject& track = PlaceRect(scene, &items, "Item Track", {0, 0}, {820, 80});
  StyleFlat(track.AddComponent<platform::ui::Image>(), {0.08f, 0.05f, 0.18f, 0.9f}, 40);
  track.GetComponent<platform::ui::Image>()->look.outline = colors::kWhite;
  track.GetComponent<platform::ui::Image>()->look.outline_width = 5;
  auto& bar =
      PlaceRect(scene, &items, "Item Bar", {0, 0}, {800, 60}).AddComponent<platform::ui::Image>();
  StyleFlat(bar, colors::kGold, 30);
  bar.look.gloss = 1;
  bar.SetFillAmount(0);
  win._ITEM_OPEN_WND = &items;
  win._BAR_PROGRESS = &bar;
  win._TXT_PERCENT = &Label(scene, &items, "Item Percent", {0, 0}, "0 %", 48);
  win._PARTS =
      &scene.CreateObject("Item Parts", &items).AddComponent<platform::render::ParticleEffect>();
  PlaceConfetti(*win._PARTS, {0, 25, -12});
  GameObject& earned = PlaceRect(scene, &win_object, "Win Earn Window", {0, -50}, {900, 200});
  win._EARN_WND = &earned;
  win._TXT_EARNED = &Earnings(scene, earned, "Win Earned");
  GameObject& win_close =
      CloseButton(scene, win_object, names::kWinCloseButton, -420, "NEXT", colors::kGreen, [hud] {
        if (hud) hud->OnFinishWin();
      });
  win._BTN_EXIT = &win_close;
  win_object.SetActive(false);
  gui._WIN = &win;
  for (int i = 0; i < 2; ++i) {
    auto& parts = scene.CreateObject("Win Parts " + std::to_string(i), &canvas)
                      .AddComponent<platform::render::ParticleEffect>();
    PlaceConfetti(parts, {i == 0 ? -12.0f : 12.0f, 18, -22});
    parts.burst.color_start = i == 0 ? Color{1.0f, 0.86f, 0.25f, 1} : Color{0.4f, 0.9f, 1.0f, 1};
    gui._WIN_PARTS.emplace_back(&parts);
  }

  GameObject& fail_object = Window(scene, &canvas, "Fail", {540, 960}, {1000, 900});
  auto& fail = fail_object.AddComponent<KRU_GUI_fail>();
  fail._STORAGE = refs.storage;
  Title(scene, fail_object, "DEFEAT", 450, colors::kRed);
  Label(scene, &fail_object, "Advice", {0, 290}, "Merge stronger fighters!", 44,
        {0.85f, 0.82f, 1, 1});
  GameObject& fail_earned =
      PlaceRect(scene, &fail_object, "Fail Earn Window", {0, 100}, {900, 200});
  fail._EARN_WND = &fail_earned;
  fail._TXT_EARNED = &Earnings(scene, fail_earned, "Fail Earned");
  fail._BTN_EXIT = &CloseButton(scene, fail_object, names::kFailCloseButton, -280, "TRY AGAIN",
                                colors::kOrange, [hud] {
                                  if (hud) hud->OnFinishFail();
                                });
  fail_object.SetActive(false);
  gui._FAIL = &fail;
}

// A placeholder-backed picture of a fighter: its type's tile with a silhouette until the
// portrait is drawn into its texture.
platform::ui::Image& Picture(GameObject& object, int type, float radius) {
  auto& image = object.AddComponent<platform::ui::Image>();
  image.look.corner_radius = radius;
  image.look.outline = colors::kInk;
  image.look.outline_width = 5;
  image.look.placeholder = true;
  image.look.placeholder_color = {1, 1, 1, 0.85f};
  image.look.gloss = 0.4f;
  image.look.placeholder_tile = TypeColor(type);
  return image;
}

// A statistic on the card: its icon over its value.
platform::ui::TextLabel& CardStat(Scene& scene, GameObject& page, const std::string& name, float x,
                                  Shape icon, Color color) {
  auto& value = Label(scene, &page, name, {x, 60}, "", 72);
  Icon(scene, &value.game_object(), "Icon", {0, 100}, 110, icon, color);
  return value;
}

// The unlock card: one picture per player body type and level 1 to 3, life and strength, and a
// second page for the top levels of some types.
void BuildCards(Scene& scene, GameObject& canvas, GameRefs& refs, int player_bodies) {
  GameObject& presenter = PlaceRect(scene, &canvas, "Cards", {0, 0}, {0, 0});
  auto& cards = presenter.AddComponent<KRU_Cards>();
  cards._STORAGE = refs.storage;
  // Like the tuning panel, the card hides the battle button whole; its close button sits above it.
  GameObject& frame = Window(scene, &presenter, "Card", {540, 960}, {900, 1300});
  cards._CARD_MAIN = frame.GetComponent<platform::ui::LayoutRect>();
  Title(scene, frame, "NEW FIGHTER!", 650, colors::kOrange);
  KRU_Cards::ObjectList* lists[4] = {&cards._CARDS_0, &cards._CARDS_1, &cards._CARDS_2,
                                     &cards._CARDS_3};
  for (int type = 0; type < 4; ++type) {
    for (int level = 1; level <= 3; ++level) {
      const std::string name = names::CardPicture(type, level);
      GameObject& picture = PlaceRect(scene, &frame, name, {0, 325}, {460, 460});
      Picture(picture, type, 48);
      for (int star = 0; star < level; ++star) {
        const float x = 80.0f * (static_cast<float>(star) - 0.5f * static_cast<float>(level - 1));
        Icon(scene, &picture, "Level Star", {x, -215}, 76, Shape::kStar, colors::kGold);
      }
      picture.SetActive(false);
      if (type < player_bodies || type == 0) lists[type]->emplace_back(picture);
    }
  }
  GameObject& card_page = PlaceRect(scene, &frame, "Card Page", {0, -250}, {800, 300});
  cards._TXT_LIFE = &CardStat(scene, card_page, "Card Life", -200, Shape::kHeart, colors::kRed);
  cards._TXT_STRANGE =
      &CardStat(scene, card_page, "Card Strength", 200, Shape::kSword, {0.8f, 0.92f, 1, 1});
  cards._CARD_OBJECTS.emplace_back(card_page);
  GameObject& type_page = PlaceRect(scene, &frame, "Type Page", {0, 0}, {800, 900});
  type_page.SetActive(false);
  cards._TYPE_OBJECTS.emplace_back(type_page);
  const struct {
    const char* name;
    const char* text;
    int type;
  } panels[] = {{"Type Panel", "A new kind of fighter!", 1},
                {"Type Panel Lasher", "The Lasher!", 2}};
  for (const auto& entry : panels) {
    GameObject& panel = PlaceRect(scene, &type_page, entry.name, {0, 40}, {760, 760});
    Picture(panel, entry.type, 60).raycast_target = true;
    Label(scene, &panel, "Text", {0, -300}, entry.text, 56);
    cards._TYPES.emplace_back(panel);
  }
  const ObjRef<KRU_Cards> presenter_ref(cards);
  CloseButton(scene, frame, names::kCardCloseButton, -360, "GREAT!", colors::kGreen,
              [presenter_ref] {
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
      {"Money Bar", kAnchorTop},
      {names::kStatsButton, kAnchorTopRight},
      {names::kSoundToggle, kAnchorTopRight},
      {"Shop", kAnchorBottom},
      {"Setka", kAnchorBottom},
      {"Hint Battle", kAnchorBottom},
      {"Hint Battle Again", kAnchorBottom},
      {"Hint Buy", kAnchorBottom},
      {"Win", kAnchorMiddle},
      {"Fail", kAnchorMiddle},
      {"Cards", kAnchorBottom},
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

// One buy button of the shop: the body's name, its portrait, the price with a coin.
GameObject& BuyButton(Scene& scene, GameObject& shop, const std::string& name, int type, float x,
                      const std::string& body, std::function<void()> action) {
  GameObject& buy =
      Button(scene, &shop, name, {x, 165}, {250, 280}, std::move(action), colors::kBlue);
  Label(scene, &buy, "Name", {0, 104}, body, 38);
  GameObject& portrait = PlaceRect(scene, &buy, "Portrait", {0, 10}, {150, 150});
  Picture(portrait, type, 30);
  Icon(scene, &buy, "Coin", {-70, -92}, 58, Shape::kCoin, colors::kGold);
  return buy;
}

}  // namespace

void BuildHud(Scene& scene, const Content& content, GameRefs& refs) {
  KRU_GUI& gui = *refs.gui;
  const ObjRef<KRU_Main> main(refs.main);
  GameObject& canvas = PlaceRect(scene, nullptr, "HUD", {0, 0}, {1080, 1920});

  GameObject& money_bar = PlaceRect(scene, &canvas, "Money Bar", {540, 1820}, {400, 110});
  StyleFlat(money_bar.AddComponent<platform::ui::Image>(), {0.1f, 0.06f, 0.22f, 0.7f}, 55);
  money_bar.GetComponent<platform::ui::Image>()->look.outline = colors::kGold;
  money_bar.GetComponent<platform::ui::Image>()->look.outline_width = 5;
  Icon(scene, &money_bar, "Coin", {-145, 0}, 92, Shape::kCoin, colors::kGold);
  gui._MONEY = &Label(scene, &money_bar, "Money", {30, 0}, "0 ", 64, colors::kGold);
  IconButton(scene, &canvas, names::kStatsButton, {990, 1820}, 120, Shape::kGear,
             {0.62f, 0.4f, 1.0f, 1}, [main] {
               if (main) main->OnOpenStats();
             });
  // The sound switch, left of the statistics button; KRU_Sound keeps it, the store and the audio.
  GameObject& sound = PlaceRect(scene, &canvas, names::kSoundToggle, {850, 1820}, {120, 120});
  StyleButtonFace(sound.AddComponent<platform::ui::Image>(), {0.2f, 0.75f, 0.85f, 1}, 60);
  auto& sounds = scene.CreateObject("Sounds").AddComponent<KRU_Sound>();
  sounds._ICON = &Icon(scene, &sound, "Icon", {0, 0}, 120 * 0.62f, Shape::kSoundOn);
  sounds._TOGGLE = &sound.AddComponent<platform::ui::Toggle>();
  sounds._MAIN = refs.main;
  sounds._FIELD = refs.field;
  sounds._STORAGE = refs.storage;

  GameObject& shop = PlaceRect(scene, &canvas, "Shop", {0, 0}, {0, 0});
  const int bodies = static_cast<int>(content.player.bodies.size());
  gui._COSTS.clear();
  for (int type = 0; type < bodies; ++type) {
    const std::string name = names::BuyButton(type);
    const float x = 1080.0f * (static_cast<float>(type) + 0.5f) / static_cast<float>(bodies);
    GameObject& buy =
        BuyButton(scene, shop, name, type, x, content.player.bodies[type].name, [main, type] {
          if (main) main->OnBuyUnit(type);
        });
    gui._COSTS.emplace_back(&Label(scene, &buy, "Cost", {20, -92}, "", 46));
  }
  gui._SHOP = &shop;
  // Only the shopping stage shows it: the grid over the player's half, and the battle and the
  // tutorial's buy buttons, whose own visibility the tutorial and the HUD decide.
  GameObject& shopping = PlaceRect(scene, &canvas, "Setka", {0, 0}, {0, 0});
  gui._SETKA = &shopping;

  GameObject& battle = Button(
      scene, &shopping, names::kBattleButton, {540, 430}, {460, 160},
      [main] {
        if (main) main->OnStartBattle();
      },
      colors::kGreen);
  Icon(scene, &battle, "Icon", {-170, 0}, 92, Shape::kSword, colors::kWhite);
  Label(scene, &battle, "Text", {48, 0}, "BATTLE!", 74);
  gui._BTN_BATTLE = &battle;

  GameObject& buy_tutor = Button(
      scene, &shopping, names::kBuyTutorialButton, {540, 420}, {300, 260},
      [main] {
        if (main) main->OnBuyUnit(0);
      },
      colors::kBlue);
  Label(scene, &buy_tutor, "Text", {0, 95}, "BUY", 48);
  Picture(PlaceRect(scene, &buy_tutor, "Tutorial Portrait", {0, 5}, {120, 120}), 0, 26);
  Icon(scene, &buy_tutor, "Coin", {-70, -85}, 58, Shape::kCoin, colors::kGold);
  gui._TUTOR_COSTS = &Label(scene, &buy_tutor, "Cost", {20, -85}, "", 46);
  buy_tutor.SetActive(false);

  // The hints and the finger before the windows, which cover them.
  BuildTutorialSteps(scene, canvas, refs, shop, battle, buy_tutor);
  BuildScreens(scene, canvas, refs);
  BuildCards(scene, canvas, refs, bodies);
  // Last of the windows, so it lies over the screens and the card it can be opened on.
  BuildTuningPanel(scene, canvas, refs);
  gui._STATS = refs.stat;
  AnchorToScreen(canvas);
}

}  // namespace scene

/*
 * Drives the UI through simulated touches and checks which element takes a touch, what gets
 * selected and which events fire. The fixture creates the input and selection services in one
 * scene; a test adds elements at layout positions, feeds the touch service and steps the scene,
 * and UiInput turns the touch into hit test, selection, press and release. A change to the touch
 * does not reach the UI until the next step, so the helpers pair the two. Recorders log button
 * events as strings, and a probe reads the selection from an Update to show that the UI runs first
 * in a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Screen.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/Selection.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UiInput.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::input::TouchInput;
using platform::render::Screen;
using platform::ui::Button;
using platform::ui::Image;
using platform::ui::LayoutRect;
using platform::ui::Toggle;
using platform::ui::UiInput;
using platform::ui::UiSelection;

namespace {

// Records a button's events in order, tagged with the button's name.
struct Recorder {
  // Not owned. Several recorders may share one log, which then keeps the order of events between
  // buttons.
  std::vector<std::string>* log;
  std::string name;
  void Pressed() { log->push_back(name + " press"); }
  void Released() { log->push_back(name + " release"); }
  void Clicked() { log->push_back(name + " click"); }
  // Registers this recorder's address with the button, so the recorder must stay where it is for
  // as long as the button can fire. A copy made after Watch would receive nothing.
  void Watch(Button& button) {
    button.on_press().Add(this, &Recorder::Pressed);
    button.on_release().Add(this, &Recorder::Released);
    button.on_click().Add(this, &Recorder::Clicked);
  }
};

struct ValueLog {
  std::vector<bool> values;
  void Changed(bool on) { values.push_back(on); }
};

// What the game sees: the selection as read from an Update.
class SelectionProbe : public platform::core::Behaviour<SelectionProbe> {
 public:
  // The value from the latest Update. Null means either nothing selected or no Update yet, so read
  // it after a step.
  GameObject* seen = nullptr;

 protected:
  void Update() override { seen = scene().Service<UiSelection>().current(); }
};

class UiInputTest : public ::testing::Test {
 protected:
  // By now the member initialisers have run, so the touch and selection services exist before
  // UiInput is first asked for.
  UiInputTest() { scene.Service<UiInput>(); }

  // An element centred on `position` in a default 1080 x 1920 screen, where pixels are layout
  // units.
  template <class Element>
  Element& Add(const std::string& name, glm::vec2 position, glm::vec2 size = {200, 100},
               GameObject* parent = nullptr) {
    GameObject& object = scene.CreateObject(name, parent);
    auto& rect = object.AddComponent<LayoutRect>();
    rect.SetAnchoredPosition(position);
    rect.SetSize(size);
    return object.AddComponent<Element>();
  }

  void Step() { scene.Step(1.0f / 60.0f); }
  void Down(glm::vec2 at) {
    // Setting the touch alone leaves the UI as it was; the step is the frame in which UiInput acts
    // on it. Down and Up take one frame each, so a Tap spans two.
    touch.Down(at);
    Step();
  }
  void Up() {
    touch.Up();
    Step();
  }
  void Tap(glm::vec2 at) {
    Down(at);
    Up();
  }
  GameObject* selected() const { return selection.current(); }

  Scene scene;
  TouchInput& touch = scene.Service<TouchInput>();
  UiSelection& selection = scene.Service<UiSelection>();
  std::vector<std::string> log;
};

TEST_F(UiInputTest, TheTopmostRunningElementUnderTheTouchTakesIt) {
  // All overlap at (500, 500). Scene order: back, back/front, later.
  Button& back = Add<Button>("Back", {500, 500}, {600, 600});
  Toggle& front = Add<Toggle>("Front", {0, 0}, {100, 100}, &back.game_object());
  Button& later = Add<Button>("Later", {520, 500});
  GameObject& bystander = scene.CreateObject("NoRect");  // a button without a rect is never hit
  bystander.AddComponent<Button>();

  struct Case {
    std::string name;
    std::function<void()> change;
    GameObject* expected;
  };
  // The changes add up from case to case. Later spans x 420 to 620 and so covers the touch at 500;
  // switched off in the second case, it stays off until the last, where it is active again but
  // already marked for destruction. Back is still inactive by then, so nothing is left to hit.
  const Case cases[] = {
      {"a later root beats an earlier root's child", [] {}, &later.game_object()},
      {"an inactive object is skipped", [&] { later.game_object().SetActive(false); },
       &front.game_object()},
      {"a disabled element is skipped", [&] { front.set_enabled(false); }, &back.game_object()},
      {"a child beats its parent", [&] { front.set_enabled(true); }, &front.game_object()},
      {"an inactive parent hides its children", [&] { back.game_object().SetActive(false); },
       nullptr},
      {"a destroyed element is skipped on its last frame",
       [&] {
         later.game_object().SetActive(true);
         scene.Destroy(later.game_object());
       },
       nullptr},
  };
  for (const Case& c : cases) {
    c.change();
    Tap({500, 500});
    EXPECT_EQ(selected(), c.expected) << c.name;
  }
}

TEST_F(UiInputTest, ARaycastTargetImageTakesTheTouchFromWhatLiesBehindIt) {
  Button& behind = Add<Button>("Behind", {500, 500});
  Image& panel = Add<Image>("Panel", {500, 500}, {800, 800});
  Recorder recorder{&log, "behind"};
  recorder.Watch(behind);
  auto& probe = scene.CreateObject("Game").AddComponent<SelectionProbe>();
  Button* on_panel = nullptr;

  struct Case {
    std::string name;
    std::function<void()> change;
    // A function, not a pointer, because on_panel is still null when the table is built; it is
    // called after the row's change has created the button.
    std::function<GameObject*()> taker;
    bool behind_clicked;
  };
  // Rows build on each other: raycast_target is set in the second and stays set, so the third
  // shows that disabling the image is enough to let the touch through again.
  const Case cases[] = {
      {"a plain picture lets the touch through", [] {}, [&] { return &behind.game_object(); },
       true},
      {"a raycast target takes it", [&] { panel.raycast_target = true; },
       [&] { return &panel.game_object(); }, false},
      {"a disabled one lets it through", [&] { panel.set_enabled(false); },
       [&] { return &behind.game_object(); }, true},
      {"a button on the panel takes it",
       [&] {
         panel.set_enabled(true);
         on_panel = &Add<Button>("Close", {0, 0}, {100, 100}, &panel.game_object());
       },
       [&] { return &on_panel->game_object(); }, false},
      {"a button on the image's own object comes first",
       [&] {
         on_panel->game_object().SetActive(false);
         panel.game_object().AddComponent<Button>();
       },
       [&] { return &panel.game_object(); }, false},
  };
  for (const Case& c : cases) {
    c.change();
    // Cleared for each row, so a non-empty log after Up means the button behind got events from
    // this touch.
    log.clear();
    Down({500, 500});
    EXPECT_EQ(probe.seen, c.taker()) << c.name << ": the game sees the UI's touch";
    EXPECT_EQ(&scene.Service<UiInput>().HitTest({500, 500})->game_object(), c.taker()) << c.name;
    Up();
    EXPECT_EQ(!log.empty(), c.behind_clicked) << c.name;
  }
}

TEST_F(UiInputTest, APressSelectsBeforeTheGamesUpdateInTheSameFrame) {
  Button& button = Add<Button>("Buy", {300, 300});
  auto& probe = scene.CreateObject("Game").AddComponent<SelectionProbe>();
  Recorder recorder{&log, "buy"};
  recorder.Watch(button);

  Down({300, 300});
  EXPECT_EQ(probe.seen, &button.game_object());
  EXPECT_EQ(log, (std::vector<std::string>{"buy press"}));
  EXPECT_EQ(scene.Service<UiInput>().pressed(), &button);

  // While held nothing changes, not even when the finger slides onto another element.
  Button& other = Add<Button>("Other", {800, 300});
  touch.Move({800, 300});
  Step();
  EXPECT_EQ(selected(), &button.game_object());
  EXPECT_FALSE(other.pressed());

  // The selection outlives the release; a press elsewhere clears it, before Update again.
  touch.Move({300, 300});
  Up();
  EXPECT_EQ(selected(), &button.game_object());
  // Nothing lies at this point, so the press clears the selection and leaves no element pressed.
  Down({50, 1800});
  EXPECT_EQ(probe.seen, nullptr);
  EXPECT_EQ(scene.Service<UiInput>().pressed(), nullptr);
  Up();
  Tap({800, 300});
  EXPECT_EQ(selected(), &other.game_object());
}

TEST_F(UiInputTest, ClicksOnlyWhenTheLastTouchIsInsideAndTheButtonStillTakesIt) {
  struct Case {
    std::string name;
    std::vector<glm::vec2> moves;  // one frame each while held
    std::function<void(Button&)> mid_hold;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> click = {"b press", "b release", "b click"};
  const std::vector<std::string> no_click = {"b press", "b release"};
  // The button covers x 400 to 600 and y 450 to 550, edges included: (600, 550) still clicks,
  // (601, 500) does not. Only the last position counts, so sliding out and back clicks. A button
  // switched off mid-hold still gets its release, which keeps press and release paired.
  const Case cases[] = {
      {"released in place", {}, {}, click},
      {"slid to the edge", {{600, 550}}, {}, click},
      {"slid off", {{601, 500}}, {}, no_click},
      {"slid off and back", {{900, 900}, {450, 480}}, {}, click},
      {"made non-interactable", {}, [](Button& b) { b.interactable = false; }, no_click},
      {"deactivated", {}, [](Button& b) { b.game_object().SetActive(false); }, no_click},
      {"disabled", {}, [](Button& b) { b.set_enabled(false); }, no_click},
  };
  for (const Case& c : cases) {
    Scene fresh;  // each case gets its own button
    auto& touch_input = fresh.Service<TouchInput>();
    fresh.Service<UiInput>();
    GameObject& object = fresh.CreateObject("B");
    auto& rect = object.AddComponent<LayoutRect>();
    rect.SetAnchoredPosition({500, 500});
    rect.SetSize({200, 100});  // x in [400, 600], y in [450, 550]
    Button& button = object.AddComponent<Button>();
    std::vector<std::string> events;
    Recorder recorder{&events, "b"};
    recorder.Watch(button);

    touch_input.Down({500, 500});
    fresh.Step(0.1f);
    // Rows that give no function leave it empty, and calling an empty std::function throws. The
    // change falls between the press frame and the first move.
    if (c.mid_hold) c.mid_hold(button);
    for (glm::vec2 at : c.moves) {
      touch_input.Move(at);
      fresh.Step(0.1f);
    }
    touch_input.Up();
    fresh.Step(0.1f);
    EXPECT_EQ(events, c.expected) << c.name;
    EXPECT_FALSE(button.pressed()) << c.name;
  }
}

TEST_F(UiInputTest, ANonInteractableButtonSwallowsTheTouchWithoutFiring) {
  Button& below = Add<Button>("Below", {500, 500});
  Button& blocker = Add<Button>("Blocker", {500, 500});
  Recorder below_recorder{&log, "below"};
  Recorder blocker_recorder{&log, "blocker"};
  below_recorder.Watch(below);
  blocker_recorder.Watch(blocker);
  blocker.interactable = false;

  Down({500, 500});
  EXPECT_EQ(selected(), &blocker.game_object());
  // The blocker holds the touch although it fired no press event, which is why the button below
  // stays silent too.
  EXPECT_EQ(scene.Service<UiInput>().pressed(), &blocker);
  blocker.interactable = true;  // becoming interactable mid-hold does not make this a click
  Up();
  EXPECT_TRUE(log.empty());

  Tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"blocker press", "blocker release", "blocker click"}));
}

TEST_F(UiInputTest, AToggleFlipsOnClickAndNotifiesOncePerChange) {
  Toggle& toggle = Add<Toggle>("Sound", {500, 500});
  ValueLog changes;
  toggle.on_value_changed().Add(&changes, &ValueLog::Changed);

  Tap({500, 500});
  EXPECT_TRUE(toggle.is_on());
  toggle.SetIsOn(true);  // no change, no notice
  Down({500, 500});
  touch.Move({900, 900});
  Step();
  Up();  // released outside: no flip
  EXPECT_TRUE(toggle.is_on());
  Tap({500, 500});
  EXPECT_FALSE(toggle.is_on());

  toggle.interactable = false;
  Tap({500, 500});
  EXPECT_EQ(selected(), &toggle.game_object());
  EXPECT_FALSE(toggle.is_on());
  toggle.SetIsOn(true);  // code may still set it
  // The first tap gives true, the repeated set and the release outside add nothing, the second tap
  // gives false, and the set from code gives true.
  EXPECT_EQ(changes.values, (std::vector<bool>{true, false, true}));
}

TEST_F(UiInputTest, ACopyFromATemplateHasNoListenersOfItsOwnOriginal) {
  GameObject& prefab = scene.CreateTemplate("Prefab");
  auto& rect = prefab.AddComponent<LayoutRect>();
  rect.SetAnchoredPosition({500, 500});
  Button& template_button = prefab.AddComponent<Button>();
  Toggle& template_toggle = prefab.AddComponent<Toggle>();
  // Set before the listener is added, so this change does not end up in the log below.
  template_toggle.SetIsOn(true);
  template_button.interactable = false;
  Recorder recorder{&log, "template"};
  recorder.Watch(template_button);
  ValueLog changes;
  template_toggle.on_value_changed().Add(&changes, &ValueLog::Changed);

  GameObject& copy = scene.Instantiate(prefab);
  Button& button = *copy.GetComponent<Button>();
  Toggle& toggle = *copy.GetComponent<Toggle>();
  EXPECT_FALSE(button.interactable);
  EXPECT_TRUE(toggle.is_on());
  EXPECT_FALSE(button.on_press().HasListeners());
  EXPECT_FALSE(button.on_release().HasListeners());
  EXPECT_FALSE(button.on_click().HasListeners());
  EXPECT_FALSE(toggle.on_value_changed().HasListeners());

  button.interactable = true;
  // Called directly, without touch or layout, to run the copy's event path; a listener carried
  // over from the template would show up in the logs.
  button.Press();
  button.Release(true);
  toggle.SetIsOn(false);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(changes.values.empty());
  EXPECT_TRUE(template_toggle.is_on());
}

TEST_F(UiInputTest, ACopyOfAHeldButtonIsNotHeld) {
  Button& button = Add<Button>("Buy", {500, 500});
  Down({500, 500});
  // Copied in mid-hold: the copy must start unpressed, so its Release below has no press to end
  // and fires nothing, even when called with true.
  Button& copy = scene.Instantiate(button);
  Recorder recorder{&log, "copy"};
  recorder.Watch(copy);
  copy.Release(true);  // a release without a press of its own
  Up();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(button.pressed());
}

}  // namespace

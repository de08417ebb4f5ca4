/*
 * Builds the privacy dialog as a template: a dimming backdrop and three panels for consent, data
 * settings and confirmation, all hidden at first. Small helpers place the text, buttons and
 * switches, and a single manager component on the root receives pointers to the panels and
 * toggles. Buttons carry that manager and one of its member functions, so the manager has to exist
 * before the panels are filled. The finished root is registered under the manager's template path
 * as the last step.
 */
#include "scene/PrivacyScreen.h"

#include <string>

#include "game/sdk/QuorvanePrivacyUIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/Toggle.h"
#include "scene/HudLooks.h"
#include "scene/PlaceRect.h"

namespace scene {

namespace {

using platform::core::GameObject;
using platform::core::Scene;
using platform::ui::Color;
using QuorvaneSDK::QuorvanePrivacyButton;
using QuorvaneSDK::QuorvanePrivacyUIManager;
namespace colors = hud_colors;
namespace names = privacy_names;

// Half of the 1080 x 1920 root, since positions of the root's children count from its bottom-left
// corner. A panel 940 wide centred here leaves 70 units free on either side.
constexpr glm::vec2 kMiddle{540, 960};
constexpr glm::vec2 kPanelSize{940, 1180};
constexpr Color kDim{0.03f, 0.02f, 0.08f, 0.8f};

// `y` counts from the panel's centre. The 860 width leaves a margin of 40 on both sides of a 940
// wide panel.
void Line(Scene& scene, GameObject& panel, float y, const std::string& text, float size,
          Color color = colors::kSoftText) {
  auto& label = PlaceLabel(scene, panel, "Text", {0, y}, 860, size);
  StyleText(label, size, color);
  label.SetText(text);
}

// A panel with its title ribbon and lines of text from the top down, hidden until shown.
GameObject& Panel(Scene& scene, GameObject& root, const char* name, const std::string& title,
                  std::initializer_list<const char*> lines) {
  GameObject& panel = PlaceRect(scene, &root, name, kMiddle, kPanelSize);
  auto& back = panel.AddComponent<platform::ui::Image>();
  StyleWindow(back);
  back.raycast_target = true;
  // The ribbon spans 440 to 600 above the panel's centre while the panel ends at 590, so it sticks
  // out by 10 at the top.
  GameObject& ribbon = PlaceRect(scene, &panel, "Title", {0, 520}, {780, 160});
  StyleButtonFace(ribbon.AddComponent<platform::ui::Image>(), colors::kBlue, 60);
  auto& heading = ribbon.AddComponent<platform::ui::TextLabel>();
  StyleText(heading, 76);
  heading.SetText(title);
  // Every entry moves down by 70, whatever its text. Six lines sit at 360, 290, 220, 150, 80 and
  // 10, which still clears a button centred at -230, whose top edge is at -155. More or longer
  // lists need the buttons moved too.
  float y = 360;
  for (const char* line : lines) {
    Line(scene, panel, y, line, 46);
    y -= 70;
  }
  panel.SetActive(false);
  return panel;
}

// Adds a button whose target is stored as data: the QuorvanePrivacyButton beside it holds the
// manager and the member function, and no listener is added here. Buttons are 150 high, so the
// pairs at -230 and -420 stand 40 apart.
void Action(Scene& scene, GameObject& panel, const char* name, float y, const std::string& text,
            Color color, QuorvanePrivacyUIManager& screen, QuorvanePrivacyButton::Handler handler) {
  GameObject& object = PlaceRect(scene, &panel, name, {0, y}, {700, 150});
  auto& face = object.AddComponent<platform::ui::Image>();
  StyleButtonFace(face, color, 48);
  face.raycast_target = true;
  object.AddComponent<platform::ui::Button>();
  auto& link = object.AddComponent<QuorvanePrivacyButton>();
  link.screen = &screen;
  link.handler = handler;
  auto& label = object.AddComponent<platform::ui::TextLabel>();
  StyleText(label, 60);
  label.SetText(text);
}

// Shows the check mark while its toggle is on.
class PrivacyCheck : public platform::core::Behaviour<PrivacyCheck> {
 public:
  platform::core::ObjRef<platform::ui::Toggle> toggle;
  platform::core::ObjRef<GameObject> mark;
  // Polls the toggle on each update instead of listening for changes, so a state set from code
  // shows up as well. Nothing happens while either reference is empty.
  void Update() override {
    if (toggle && mark) mark->SetActive(toggle->is_on());
  }
};

// Builds a row with a caption on the left and the toggle box on the right. `name` goes to the box,
// which carries the Toggle, and not to the row. The caption spans -390 to 170 and the box 240 to
// 360, both inside the row's 410 on either side. The returned toggle belongs to the box object.
platform::ui::Toggle& Switch(Scene& scene, GameObject& panel, const char* name, float y,
                             const std::string& text) {
  GameObject& row = PlaceRect(scene, &panel, "Row", {0, y}, {820, 150});
  StyleFlat(row.AddComponent<platform::ui::Image>(), {0, 0, 0, 0.3f}, 40);
  auto& label =
      PlaceRect(scene, &row, "Label", {-110, 0}, {560, 80}).AddComponent<platform::ui::TextLabel>();
  StyleText(label, 52);
  label.SetText(text);
  GameObject& box = PlaceRect(scene, &row, name, {300, 0}, {120, 120});
  StyleButtonFace(box.AddComponent<platform::ui::Image>(), colors::kWhite, 28);
  // The box is made the touch target here, not the row behind it, so the caption is not part of
  // the switch.
  box.GetComponent<platform::ui::Image>()->raycast_target = true;
  auto& toggle = box.AddComponent<platform::ui::Toggle>();
  // Both switches start on in the template.
  toggle.SetIsOn(true);
  GameObject& mark = PlaceRect(scene, &box, "Check", {0, 0}, {90, 90});
  StyleIcon(mark.AddComponent<platform::ui::Image>(), platform::ui::Shape::kCheck, colors::kGreen);
  // Sits on the box and not on the mark, so hiding the mark never deactivates the object that
  // carries this component.
  auto& check = box.AddComponent<PrivacyCheck>();
  check.toggle = &toggle;
  check.mark = &mark;
  return toggle;
}

}  // namespace

void BuildPrivacyScreenTemplate(Scene& scene) {
  GameObject& root = scene.CreateTemplate(names::kRoot);
  auto& rect = root.AddComponent<platform::ui::LayoutRect>();
  rect.SetAnchoredPosition({0, 0});
  rect.SetSize({1080, 1920});
  // Added before any panel, because each Action call below stores this component's address.
  auto& screen = root.AddComponent<QuorvanePrivacyUIManager>();

  GameObject& backdrop = PlaceRect(scene, &root, "BG", kMiddle, {1080, 1920});
  auto& dim = backdrop.AddComponent<platform::ui::Image>();
  StyleFlat(dim, kDim, 0);
  // Covers the whole reference area, so touches beside a panel land on the backdrop.
  dim.raycast_target = true;
  backdrop.SetActive(false);
  screen.BG = &backdrop;

  GameObject& consent = Panel(scene, root, "ConsentForm", "YOUR PRIVACY",
                              {"We use your data to show you", "ads that suit you and to learn",
                               "how players enjoy the game.", "", "You can change your mind",
                               "at any time in the settings."});
  Action(scene, consent, names::kAccept, -230, "ACCEPT", colors::kGreen, screen,
         &QuorvanePrivacyUIManager::AcceptInitialConsent);
  Action(scene, consent, names::kOpenSettings, -420, "SETTINGS", colors::kOrange, screen,
         &QuorvanePrivacyUIManager::OnOpenSettings);
  screen.ConsentForm = &consent;

  GameObject& settings = Panel(scene, root, "ManageDataSettings", "DATA SETTINGS",
                               {"Choose what we may use.", "Tap a box to switch it."});
  // Rows 150 high at 130 and -50 leave a gap of 30. The manager gets the toggles themselves, so it
  // can read or set them without looking them up by name.
  screen.analyticsToggle = &Switch(scene, settings, names::kAnalyticsToggle, 130, "Game analytics");
  screen.advertisingToggle =
      &Switch(scene, settings, names::kAdvertisingToggle, -50, "Personal ads");
  Action(scene, settings, names::kCloseSettings, -380, "DONE", colors::kGreen, screen,
         &QuorvanePrivacyUIManager::OnCloseSettings);
  screen.ManageDataSettings = &settings;

  GameObject& fix = Panel(scene, root, "FixSettings", "ARE YOU SURE?",
                          {"With tracking off, the ads", "you see will suit you less",
                           "and we cannot tell what to", "make better in the game."});
  Action(scene, fix, names::kAcceptTracking, -230, "ALLOW ALL", colors::kGreen, screen,
         &QuorvanePrivacyUIManager::OnAcceptTracking);
  Action(scene, fix, names::kFinalSettings, -420, "KEEP MY CHOICES", colors::kOrange, screen,
         &QuorvanePrivacyUIManager::OnSetFinalSettings);
  screen.FixSettings = &fix;

  // Registered last, once the manager's backdrop, panel and toggle pointers are all set, so the
  // template is complete when it becomes available.
  platform::core::Resources::Register(QuorvanePrivacyUIManager::kTemplatePath, root);
}

}  // namespace scene

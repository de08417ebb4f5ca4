/*
 * Puts a test screen for the SDK layer over the game, with a readable log under its buttons. Each
 * button's action calls one method of the QuorvaneSampleManager on the screen's root, and the
 * manager is handed a label that holds the log as marked-up text. SampleStatusView compares that
 * label with its last copy on every update and, on a change, splits the text and fills a fixed set
 * of rows with the newest lines. Showing the screen again finds the manager in the scene and
 * raises its root instead of building a second one.
 */
#include "scene/SampleScreen.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/sdk/QuorvaneSampleManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/TextLabel.h"
#include "scene/HudAction.h"
#include "scene/HudLooks.h"
#include "scene/PlaceRect.h"

namespace scene {

namespace {

using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;
using platform::ui::Color;
using platform::ui::TextLabel;
using QuorvaneSDK::QuorvaneSampleManager;
namespace colors = hud_colors;
namespace names = sample_names;

constexpr glm::vec2 kMiddle{540, 960};
constexpr Color kBackdrop{0.13f, 0.09f, 0.3f, 1.0f};
constexpr Color kLogPanel{0.05f, 0.03f, 0.14f, 0.92f};
constexpr Color kAnalyticsTag{0.4f, 0.85f, 1.0f, 1.0f};
constexpr glm::vec2 kButtonSize{470, 118};
// The columns sit 255 either side of the middle at 540. Buttons 470 wide then cover 50 to 520 and
// 560 to 1030, which leaves 40 between them and 50 at each edge.
constexpr float kLeftColumn = 285;
constexpr float kRightColumn = 795;
// Centred at 625 and 870 tall, the panel covers 190 to 1060, just below the lowest button row,
// whose faces end at 1140 - 59 = 1081.
constexpr glm::vec2 kLogPosition{540, 625};
constexpr glm::vec2 kLogSize{1000, 870};
// Rows are 72 tall, so this step leaves 4 between them. From the first row at 325 above the
// panel's middle, ten rows fit; an eleventh would be centred on the panel's lower edge.
constexpr float kRowHeight = 76;

TextLabel& Label(Scene& scene, GameObject& parent, const char* name, glm::vec2 position,
                 float width, float size) {
  auto& label = PlaceLabel(scene, parent, name, position, width, size);
  StyleText(label, size);
  return label;
}

platform::ui::Button& Action(Scene& scene, GameObject& root, const char* name, glm::vec2 position,
                             const char* text, Color color, std::function<void()> action) {
  // PlaceTouchable has to leave an Image and a Button on the object, since both are fetched and
  // dereferenced here.
  GameObject& object = PlaceTouchable(scene, &root, name, position, kButtonSize, std::move(action));
  StyleButtonFace(*object.GetComponent<platform::ui::Image>(), color, 46);
  auto& label = object.AddComponent<TextLabel>();
  StyleText(label, 40);
  label.SetText(text);
  return *object.GetComponent<platform::ui::Button>();
}

// One status line as written, "\n<b> TAG: </b> message", split into its tag and message.
std::pair<std::string_view, std::string_view> SplitLine(std::string_view line) {
  constexpr std::string_view kOpen = "<b>";
  constexpr std::string_view kClose = "</b>";
  const auto trim = [](std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  };
  // "<b> ADVERTISING: </b> ready" gives the tag "ADVERTISING:", colon kept, and the message
  // "ready". Both are views into the caller's text and last only as long as it does.
  const std::size_t close = line.find(kClose);
  // A line without the full markup is all message. Once the line is known to open with the tag,
  // the closing one can't start before index 3, so the length below can't go negative.
  if (!line.starts_with(kOpen) || close == std::string_view::npos) return {{}, trim(line)};
  return {trim(line.substr(kOpen.size(), close - kOpen.size())),
          trim(line.substr(close + kClose.size()))};
}

// Draws the status text's lines, oldest at the top, each as a coloured tag over its message;
// the text itself stays as written and undrawn.
class SampleStatusView : public platform::core::Behaviour<SampleStatusView> {
 public:
  struct Row {
    ObjRef<TextLabel> tag;
    ObjRef<TextLabel> message;
  };
  ObjRef<TextLabel> source;
  std::vector<Row> rows;

  void Update() override {
    // An unchanged log costs one comparison per frame.
    if (!source || source->text() == shown_) return;
    // The lines are views, so the copy is taken first and must stay untouched until the loop has
    // filled the rows.
    shown_ = source->text();
    const std::vector<std::string_view> lines = QuorvaneSampleManager::SplitStatus(shown_);
    const std::size_t first = lines.size() > rows.size() ? lines.size() - rows.size() : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t at = first + i;
      // Rows past the last line get empty strings, which clears whatever they showed before.
      const auto [tag, message] = at < lines.size()
                                      ? SplitLine(lines[at])
                                      : std::pair<std::string_view, std::string_view>{};
      Show(rows[i], tag, message);
    }
  }

 private:
  static void Show(Row& row, std::string_view tag, std::string_view message) {
    if (!row.tag || !row.message) return;
    row.tag->SetText(std::string(tag));
    // Set on every redraw, because a row takes over another line, perhaps with another tag, as the
    // log scrolls. Any tag but an advertising one gets the analytics colour.
    row.tag->SetColor(tag.starts_with("ADVERTISING") ? colors::kOrange : kAnalyticsTag);
    row.message->SetText(std::string(message));
  }
  std::string shown_;
};

void BuildStatusLog(Scene& scene, GameObject& root, QuorvaneSampleManager& sample) {
  GameObject& panel = PlaceRect(scene, &root, "Sample Status", kLogPosition, kLogSize);
  StyleFlat(panel.AddComponent<platform::ui::Image>(), kLogPanel, 40);
  panel.GetComponent<platform::ui::Image>()->look.outline = colors::kWindowRim;
  panel.GetComponent<platform::ui::Image>()->look.outline_width = 6;
  Label(scene, panel, "Sample Status Title", {0, kLogSize.y / 2 - 44}, 900, 40).SetText("STATUS");
  // The log as written, markup included, for the manager and `ui`; the view draws it.
  auto& text = Label(scene, panel, names::kStatusText, {0, 0}, 900, 30);
  text.set_enabled(false);
  sample.StatusText = &text;

  auto& view = panel.AddComponent<SampleStatusView>();
  view.source = &text;
  // The row is 940 wide and centred on the panel, so -500 + 30 = -470 is its own left edge.
  const float left = -kLogSize.x / 2 + 30;
  float y = kLogSize.y / 2 - 110;
  for (std::size_t i = 0; i < QuorvaneSampleManager::kStatusLines; ++i, y -= kRowHeight) {
    GameObject& row = PlaceRect(scene, &panel, "Sample Status Line", {0, y}, {kLogSize.x - 60, 72});
    auto& tag = Label(scene, row, "Tag", {left, 18}, 940, 22);
    tag.horizontal = platform::render::HorizontalAlign::kLeft;
    auto& message = Label(scene, row, "Message", {left, -14}, 940, 31);
    message.horizontal = platform::render::HorizontalAlign::kLeft;
    message.face = platform::render::FontFace::kBold;
    message.SetColor(colors::kSoftText);
    // Pushed from the top down; Update relies on this order to put the oldest line first.
    view.rows.push_back({&tag, &message});
  }
}

}  // namespace

void BuildSampleScreen(Scene& scene) {
  GameObject& root = PlaceRect(scene, nullptr, names::kRoot, {0, 0}, {1080, 1920});
  auto& sample = root.AddComponent<QuorvaneSampleManager>();

  // Far larger than any screen, so the game behind neither shows nor takes a touch.
  GameObject& backdrop = PlaceRect(scene, &root, "Sample BG", kMiddle, {8000, 8000});
  auto& back = backdrop.AddComponent<platform::ui::Image>();
  StyleFlat(back, kBackdrop, 0);
  back.raycast_target = true;

  GameObject& ribbon = PlaceRect(scene, &root, "Sample Title", {540, 1790}, {820, 150});
  StyleButtonFace(ribbon.AddComponent<platform::ui::Image>(), colors::kBlue, 60);
  StyleText(ribbon.AddComponent<TextLabel>(), 72);
  ribbon.GetComponent<TextLabel>()->SetText("SDK SAMPLE");
  auto& hint = Label(scene, root, "Sample Hint", {540, 1670}, 1000, 36);
  hint.SetColor(colors::kSoftText);
  hint.SetText("Ads, analytics events and privacy, as game code uses them");

  // The actions keep this plain pointer, so the manager must live as long as the buttons; it sits
  // on the root they hang from.
  QuorvaneSampleManager* s = &sample;
  Action(scene, root, names::kFullScreenAd, {kLeftColumn, 1545}, "FULLSCREEN AD", colors::kOrange,
         [s] { s->ShowFullScreenAdButton(); });
  sample.RewardedVideoButton =
      &Action(scene, root, names::kRewardedVideo, {kRightColumn, 1545}, "REWARDED VIDEO",
              colors::kOrange, [s] { s->ShowRewardedVideoAdButtonExtraCoins(); });
  Action(scene, root, names::kShowBanner, {kLeftColumn, 1410}, "SHOW BANNER", colors::kGold,
         [s] { s->ShowBannerAdsButton(); });
  Action(scene, root, names::kHideBanner, {kRightColumn, 1410}, "HIDE BANNER", colors::kGold,
         [s] { s->DisableBannerAdsButton(); });
  Action(scene, root, names::kLevelStart, {kLeftColumn, 1275}, "LEVEL START", colors::kGreen,
         [s] { s->SendLevelStartEvent(); });
  Action(scene, root, names::kLevelComplete, {kRightColumn, 1275}, "LEVEL COMPLETE", colors::kGreen,
         [s] { s->SendLevelCompletedEvent(); });
  Action(scene, root, names::kLevelFail, {kLeftColumn, 1140}, "LEVEL FAIL", colors::kRed,
         [s] { s->SendLevelFailedEvent(); });
  Action(scene, root, names::kPrivacy, {kRightColumn, 1140}, "PRIVACY", colors::kBlue,
         [s] { s->ShowPrivacySettings(); });

  BuildStatusLog(scene, root, sample);
}

void ShowSampleScreen(Scene& scene) {
  if (auto* kept = scene.FindObjectOfType<QuorvaneSampleManager>())
    scene.SetAsLastRoot(kept->game_object());
  else
    BuildSampleScreen(scene);
  // Set on each call, not just when the screen is built, because a rebuilt scene's ad manager
  // takes this flag from content again. There is no ad manager when the content has no ads
  // section.
  if (auto* ads = scene.FindObjectOfType<QuorvaneSDK::QuorvaneAdvertisingManager>())
    ads->ShouldShowBannerAds = true;
}

}  // namespace scene
